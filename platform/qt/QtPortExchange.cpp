#include "platform/qt/QtPortExchange.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace cadenzo {
namespace {

// The request's name as a file name: lower case, words joined by "-".
QString socketPrefix() {
    return QString(ReleaseMessageName).toLower().replace(' ', '-') + '.';
}

// Only the sequencer and the key-map editor hold ports to hand over.
bool takesPart(const QString& fileName) {
    const QString program = fileName.mid(socketPrefix().size()).section('.', 0, 0);
    return program == "cadenzo" || program == "brindle";
}

}  // namespace

TQtPortExchange::TQtPortExchange(const QString& program, const QString& folder)
    : folder_(folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                               : folder) {
    QDir().mkpath(folder_);
    const QString path = QDir(folder_).filePath(
        socketPrefix() + program + '.' + QString::number(QCoreApplication::applicationPid()));
    QLocalServer::removeServer(path);  // a leftover of an earlier process with this id
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (server_.listen(path))
        connect(&server_, &QLocalServer::newConnection, this, &TQtPortExchange::answer);
}

TQtPortExchange::~TQtPortExchange() {
    server_.close();  // removes the socket file
}

QString TQtPortExchange::SocketPath() const {
    return server_.isListening() ? server_.fullServerName() : QString();
}

void TQtPortExchange::answer() {
    while (QLocalSocket* peer = server_.nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
            if (!peer->canReadLine()) return;
            const QByteArray request = peer->readLine().trimmed();
            const bool released =
                request == "release" && OnReleaseRequested && OnReleaseRequested();
            peer->write(QByteArray::number(released ? PortsReleasedReply : 0) + '\n');
            peer->flush();
            peer->disconnectFromServer();
        });
    }
}

bool TQtPortExchange::AskPeersToRelease() {
    const QString own = SocketPath();
    const QStringList names =
        QDir(folder_).entryList({socketPrefix() + '*'}, QDir::System | QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const QString path = QDir(folder_).filePath(name);
        if (path == own || !takesPart(name)) continue;
        QLocalSocket peer;
        peer.connectToServer(path);
        if (!peer.waitForConnected(TimeoutMs)) {
            // Nobody listens there any more: the program that made it has gone.
            if (peer.error() == QLocalSocket::ConnectionRefusedError ||
                peer.error() == QLocalSocket::ServerNotFoundError)
                QLocalServer::removeServer(path);
            continue;
        }
        peer.write("release\n");
        if (!peer.waitForBytesWritten(TimeoutMs)) continue;
        while (!peer.canReadLine() && peer.waitForReadyRead(TimeoutMs)) {
        }
        if (peer.canReadLine() && peer.readLine().trimmed().toInt() == PortsReleasedReply)
            return true;
    }
    return false;
}

}  // namespace cadenzo
