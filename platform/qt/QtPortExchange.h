#pragma once
// The port hand-over through local sockets: each program that takes part listens on a socket of
// its own in the user's runtime folder, named after the request and the program
// ("pjifsff-xbrxyfg-nrlfnqf-cttwzoh.cadenzo.<process id>"). Asking means connecting to every
// other such socket of the sequencer or the key-map editor in turn, sending "release" and
// waiting for the reply ("666" when the ports were let go). A socket left behind by a program
// that crashed refuses the connection; it is removed and skipped. One deadline covers every
// peer asked, and the event loop runs (without user input) while they answer. Without a
// runtime folder that only the user may enter there is no hand-over (said once on stderr).
// Needs a running QCoreApplication.

#include <QLocalServer>
#include <QObject>
#include <QString>

#include "platform/PortExchange.h"

namespace cadenzo {

class TQtPortExchange final : public QObject, public TPortExchange {
    Q_OBJECT
public:
    // program: "cadenzo" or "brindle"; folder: where the sockets live (empty: the user's
    // runtime folder).
    explicit TQtPortExchange(const QString& program, const QString& folder = {});
    ~TQtPortExchange() override;

    bool AskPeersToRelease() override;
    // The path of this program's own socket; empty when it could not listen.
    QString SocketPath() const;
    // How long the peers together may take to connect and to answer.
    int TimeoutMs = 3000;

private:
    void answer();

    bool asking_ = false;
    QString folder_;
    QLocalServer server_;
};

}  // namespace cadenzo
