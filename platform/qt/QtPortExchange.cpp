#include "platform/qt/QtPortExchange.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <functional>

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

// The longest request or reply a line may be ("release", "666"); a peer that sends more
// without ending the line is dropped.
constexpr qint64 kMaxLine = 64;

// A folder only this user may enter: others could otherwise plant sockets there, or see
// this program's.
bool isPrivateFolder(const QString& folder) {
    struct stat info {};
    return !folder.isEmpty() && QDir::isAbsolutePath(folder) &&
           ::stat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

// Runs the event loop, without user input, until done() or the deadline: the windows keep
// painting and the peers' requests are answered meanwhile.
bool waitUntil(QLocalSocket& socket, const std::function<bool()>& done,
               const QDeadlineTimer& deadline) {
    if (done()) return true;
    if (deadline.hasExpired() || socket.state() == QLocalSocket::UnconnectedState) return false;
    QEventLoop loop;
    const auto check = [&] {
        if (done() || socket.state() == QLocalSocket::UnconnectedState) loop.quit();
    };
    QObject::connect(&socket, &QLocalSocket::connected, &loop, check);
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, check);
    QObject::connect(&socket, &QLocalSocket::bytesWritten, &loop, check);
    QObject::connect(&socket, &QLocalSocket::stateChanged, &loop, check);
    QTimer::singleShot(static_cast<int>(deadline.remainingTime()), &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return done();
}

}  // namespace

TQtPortExchange::TQtPortExchange(const QString& program, const QString& folder)
    : folder_(folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                               : folder) {
    if (!isPrivateFolder(folder_)) {
        std::fprintf(stderr,
                     "%s: there is no private runtime folder (\"%s\"): the output ports are not "
                     "handed over between the programs\n",
                     program.toLocal8Bit().constData(), folder_.toLocal8Bit().constData());
        folder_.clear();
        return;
    }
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
        peer->setReadBufferSize(kMaxLine);
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
            if (!peer->canReadLine()) {
                if (peer->bytesAvailable() >= kMaxLine) peer->abort();
                return;
            }
            const QByteArray request = peer->readLine(kMaxLine).trimmed();
            // While this program asks, it keeps its ports: answering would open and close
            // them in the middle of opening them.
            const bool released =
                !asking_ && request == "release" && OnReleaseRequested && OnReleaseRequested();
            peer->write(QByteArray::number(released ? PortsReleasedReply : 0) + '\n');
            peer->flush();
            peer->disconnectFromServer();
        });
    }
}

bool TQtPortExchange::AskPeersToRelease() {
    if (folder_.isEmpty()) return false;
    const QString own = SocketPath();
    const QStringList names =
        QDir(folder_).entryList({socketPrefix() + '*'}, QDir::System | QDir::Files, QDir::Name);
    // One deadline for every peer together: however many hang or trickle, asking ends in time.
    const QDeadlineTimer deadline(TimeoutMs);
    asking_ = true;
    bool released = false;
    for (const QString& name : names) {
        if (released || deadline.hasExpired()) break;
        const QString path = QDir(folder_).filePath(name);
        if (path == own || !takesPart(name)) continue;
        QLocalSocket peer;
        peer.setReadBufferSize(kMaxLine);
        peer.connectToServer(path);
        if (!waitUntil(
                peer, [&] { return peer.state() == QLocalSocket::ConnectedState; }, deadline)) {
            // Nobody listens there any more: the program that made it has gone.
            if (peer.error() == QLocalSocket::ConnectionRefusedError ||
                peer.error() == QLocalSocket::ServerNotFoundError)
                QLocalServer::removeServer(path);
            continue;
        }
        peer.write("release\n");
        if (!waitUntil(
                peer, [&] { return peer.canReadLine() || peer.bytesAvailable() >= kMaxLine; },
                deadline))
            continue;
        released =
            peer.canReadLine() && peer.readLine(kMaxLine).trimmed().toInt() == PortsReleasedReply;
        peer.abort();
    }
    asking_ = false;
    return released;
}

}  // namespace cadenzo
