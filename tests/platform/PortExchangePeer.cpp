// The other program of the hand-over tests: takes part as "brindle" with its socket in the folder
// given, says "ready" once it listens, answers requests with the answer given ("yes": it let
// its ports go, "no": it kept them, "hang": it never answers), and quits after the first
// request or after ten seconds.

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "platform/qt/QtPortExchange.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) return 2;
    const char* reply = argv[2];
    cadenzo::TQtPortExchange exchange("brindle", argv[1]);
    exchange.OnReleaseRequested = [&] {
        if (std::strcmp(reply, "hang") == 0) QThread::sleep(5);
        QTimer::singleShot(100, &app, &QCoreApplication::quit);
        return std::strcmp(reply, "yes") == 0;
    };
    QTimer::singleShot(10000, &app, &QCoreApplication::quit);
    std::printf("%s\n", exchange.SocketPath().isEmpty() ? "failed" : "ready");
    std::fflush(stdout);
    return app.exec();
}
