#pragma once
// SIGINT, SIGTERM and SIGHUP end a program before its windows can close: notes would hang on
// the ports, the hand-over socket would stay and unsaved work would be lost. While an object of
// this class lives, the signals are delivered on the main thread instead, where the program
// silences its ports, keeps what the user made and quits in order. One object at a time.

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace cadenzo {

class TQtQuitSignals final : public QObject {
    Q_OBJECT
public:
    explicit TQtQuitSignals(QObject* parent = nullptr);
    // Gives the signals back to what handled them before.
    ~TQtQuitSignals() override;

signals:
    void Received(int signal);

private:
    void readSignals();

    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace cadenzo
