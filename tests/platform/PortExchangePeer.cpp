// The other program of the hand-over tests: takes part as "brindle" with its socket in the folder
// given, says "ready" once it listens, answers requests with the answer given ("yes": it let
// its ports go, "no": it kept them, "hang": it never answers, "trickle": it answers a byte
// every 200 ms and never ends the line), and quits after the first request or after ten
// seconds.

#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "platform/qt/QtPortExchange.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) return 2;
    const char* reply = argv[2];
    QTimer::singleShot(10000, &app, &QCoreApplication::quit);
    if (std::strcmp(reply, "trickle") == 0) {
        // Listens as the key-map editor would, and answers slowly without end.
        QLocalServer server;
        const QString name = QString(cadenzo::ReleaseMessageName).toLower().replace(' ', '-') +
                             ".brindle." + QString::number(QCoreApplication::applicationPid());
        if (!server.listen(QDir(argv[1]).filePath(name))) return 1;
        QObject::connect(&server, &QLocalServer::newConnection, [&server] {
            QLocalSocket* peer = server.nextPendingConnection();
            auto* drip = new QTimer(peer);
            QObject::connect(drip, &QTimer::timeout, peer, [peer] {
                peer->write("6");
                peer->flush();
            });
            drip->start(200);
        });
        std::printf("ready\n");
        std::fflush(stdout);
        return app.exec();
    }
    cadenzo::TQtPortExchange exchange("brindle", argv[1]);
    exchange.OnReleaseRequested = [&] {
        if (std::strcmp(reply, "hang") == 0) QThread::sleep(5);
        QTimer::singleShot(100, &app, &QCoreApplication::quit);
        return std::strcmp(reply, "yes") == 0;
    };
    std::printf("%s\n", exchange.SocketPath().isEmpty() ? "failed" : "ready");
    std::fflush(stdout);
    return app.exec();
}
