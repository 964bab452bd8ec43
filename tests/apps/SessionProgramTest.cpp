// Each program started by a session manager (a stand-in over OSC on the loopback address): it
// announces itself, makes its document at the session's path, saves it there when asked, and
// the session's SIGTERM ends it without a question.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <ostream>

#include "tests/platform/SessionManagerStandIn.h"

namespace cadenzo {
namespace {

struct ProgramCase {
    const char* program;  // the executable
    const char* name;     // as announced
    const char* extension;
};

void PrintTo(const ProgramCase& c, std::ostream* out) {
    *out << c.name;
}

class SessionProgram : public testing::TestWithParam<ProgramCase> {};

TEST_P(SessionProgram, AnnouncesMakesAndSavesItsDocumentAndQuitsOnTheSessionsSignal) {
    const ProgramCase& c = GetParam();
    QTemporaryDir dir;
    test::TSessionManagerStandIn manager;
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("NSM_URL", QString::fromStdString(manager.Url()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    // The sequencer plays into a file rather than take ports.
    program.start(c.program, QString(c.name) == "Cadenzo"
                                 ? QStringList{"--capture", dir.filePath("sent.txt")}
                                 : QStringList{});
    ASSERT_TRUE(program.waitForStarted(5000));

    EXPECT_EQ(manager.Next(), std::string("/nsm/server/announce ") + c.name +
                                  "|:dirty:optional-gui:|" +
                                  QFileInfo(c.program).fileName().toStdString() + "|1|1|" +
                                  std::to_string(program.processId()));
    const QString prefix = dir.filePath("Song/client.nABC");
    const QString document = prefix + "." + c.extension;
    manager.Send("/nsm/client/open", {prefix.toStdString(), c.name, "nABC"});
    EXPECT_EQ(manager.Next(), "/reply /nsm/client/open|Created");
    EXPECT_EQ(manager.Next(), "/nsm/client/gui_is_shown");
    EXPECT_TRUE(QFileInfo(document).isFile());
    QFile::remove(document);
    manager.Send("/nsm/client/save");
    EXPECT_EQ(manager.Next(), "/reply /nsm/client/save|Saved");
    EXPECT_TRUE(QFileInfo(document).isFile());

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    EXPECT_TRUE(program.waitForFinished(10000));
}

INSTANTIATE_TEST_SUITE_P(Programs, SessionProgram,
                         testing::Values(ProgramCase{CADENZO_PROGRAM, "Cadenzo", "mid"},
                                         ProgramCase{BRINDLE_PROGRAM, "Brindle", "kbm"},
                                         ProgramCase{QUORRA_PROGRAM, "Quorra", "nkt"},
                                         ProgramCase{VELMONT_PROGRAM, "Velmont", "pmp"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cadenzo
