// The port hand-over between two real processes: the peer answers, refuses, hangs, or has
// crashed and left its socket behind.

#include "platform/qt/QtPortExchange.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace cadenzo {
namespace {

// Starts the peer program answering as told, and waits until it listens.
std::unique_ptr<QProcess> startPeer(const QString& folder, const char* reply) {
    auto peer = std::make_unique<QProcess>();
    peer->start(CADENZO_PORT_EXCHANGE_PEER, {folder, reply});
    EXPECT_TRUE(peer->waitForStarted(5000));
    EXPECT_TRUE(peer->waitForReadyRead(5000));
    EXPECT_EQ(peer->readLine().trimmed(), "ready");
    return peer;
}

// A socket file nobody listens on: what a program killed while running leaves.
void leaveStaleSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.toLocal8Bit().data());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

TEST(QtPortExchange, APeerThatReleasesAnswersYesAndOneThatKeepsItsPortsNo) {
    QTemporaryDir folder;
    TQtPortExchange own("cadenzo", folder.path());
    ASSERT_FALSE(own.SocketPath().isEmpty());
    EXPECT_FALSE(own.AskPeersToRelease());  // nobody else runs

    auto keeping = startPeer(folder.path(), "no");
    EXPECT_FALSE(own.AskPeersToRelease());
    keeping->waitForFinished(5000);

    auto releasing = startPeer(folder.path(), "yes");
    EXPECT_TRUE(own.AskPeersToRelease());
    releasing->waitForFinished(5000);
}

TEST(QtPortExchange, ACrashedHangingOrTricklingPeerNeverBlocksTheAsker) {
    QTemporaryDir folder;
    TQtPortExchange own("cadenzo", folder.path());
    own.TimeoutMs = 1000;
    const QString stale = QDir(folder.path()).filePath("pjifsff-xbrxyfg-nrlfnqf-cttwzoh.brindle.1");
    leaveStaleSocket(stale);
    // Each would take the whole time alone; together they still get it only once.
    auto hanging = startPeer(folder.path(), "hang");
    auto trickling = startPeer(folder.path(), "trickle");
    auto alsoHanging = startPeer(folder.path(), "hang");
    // The other programs of the suite hold no ports and are never asked.
    leaveStaleSocket(QDir(folder.path()).filePath("pjifsff-xbrxyfg-nrlfnqf-cttwzoh.quorra.2"));

    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(own.AskPeersToRelease());
    EXPECT_LT(timer.elapsed(), 1500);
    EXPECT_FALSE(QFileInfo::exists(stale));  // removed as the crashed program's leftover
    EXPECT_TRUE(QFileInfo::exists(
        QDir(folder.path()).filePath("pjifsff-xbrxyfg-nrlfnqf-cttwzoh.quorra.2")));
    for (auto* peer : {hanging.get(), trickling.get(), alsoHanging.get()}) {
        peer->kill();
        peer->waitForFinished(5000);
    }
}

// A request that never ends its line is not kept in memory: past a few bytes the connection
// goes.
TEST(QtPortExchange, AnEndlessRequestIsCutOff) {
    QTemporaryDir folder;
    TQtPortExchange own("cadenzo", folder.path());
    QLocalSocket flood;
    flood.connectToServer(own.SocketPath());
    ASSERT_TRUE(flood.waitForConnected(1000));
    const QByteArray chunk(64 * 1024, 'x');
    QElapsedTimer timer;
    timer.start();
    while (flood.state() == QLocalSocket::ConnectedState && timer.elapsed() < 3000) {
        flood.write(chunk);
        flood.waitForBytesWritten(10);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(flood.state(), QLocalSocket::UnconnectedState);
}

// Sockets in a folder others may enter could be planted or watched: no hand-over then.
TEST(QtPortExchange, AFolderOthersMayEnterIsNotUsed) {
    QTemporaryDir folder;
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther | QFileDevice::ExeOther);
    TQtPortExchange own("cadenzo", folder.path());
    EXPECT_TRUE(own.SocketPath().isEmpty());
    EXPECT_FALSE(own.AskPeersToRelease());
    EXPECT_TRUE(
        QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot));
}

}  // namespace
}  // namespace cadenzo
