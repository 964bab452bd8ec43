// The sequencer made to end by a signal while it plays: every note it started is ended on the
// port before it goes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <csignal>

#include "tests/seq/PlayRig.h"

namespace cadenzo {
namespace {

using test::ReadCapture;
using test::SoundingNotes;

// True when at least one captured message is a note-on; used both to wait for playback to begin
// and to confirm that it did.
bool anyNoteOn(const std::vector<test::TSent>& sent) {
    return std::any_of(sent.begin(), sent.end(), [](const test::TSent& m) { return m.IsNoteOn(); });
}

TEST(QuitOnSignal, EachSignalThatEndsThePlayingProgramLeavesNothingSounding) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        // The capture name includes the process id and the signal, so each of the three runs gets
        // its own file, and it is removed first so that a file left from an earlier run cannot end
        // the wait early.
        const std::string capture = testing::TempDir() + "/cadenzo-signal-" +
                                    std::to_string(getpid()) + "-" + std::to_string(signal) +
                                    ".txt";
        std::remove(capture.c_str());
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(CADENZO_PROGRAM, {"--play", "--capture", QString::fromStdString(capture),
                                        CADENZO_DEMO_DIR "/demo-song.mid"});
        ASSERT_TRUE(program.waitForStarted(5000));
        QElapsedTimer waited;
        waited.start();
        // Polls every 50 ms for up to 20 seconds until the program has sent its first note.
        while (!anyNoteOn(ReadCapture(capture)) && waited.elapsed() < 20000)
            QThread::msleep(50);
        ASSERT_TRUE(anyNoteOn(ReadCapture(capture))) << "the song never started";
        QThread::msleep(300);  // in the middle of notes
        ::kill(static_cast<pid_t>(program.processId()), signal);
        ASSERT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        // Exit code 128 plus the signal number, with a normal exit status, means the program
        // caught the signal and ended on its own; SIGTERM (15), for example, must give 143.
        EXPECT_EQ(program.exitCode(), 128 + signal);
        // Zero sounding notes means every note-on in the capture was later ended on the port.
        EXPECT_EQ(SoundingNotes(ReadCapture(capture)), 0);
        std::remove(capture.c_str());
    }
}

}  // namespace
}  // namespace cadenzo
