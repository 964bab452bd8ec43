// Taking and giving up the ports: asking the other programs only when the ports cannot be
// opened, refusing while the song plays or loops with "Keep Ports", and a loop given up
// playing again when the ports come back.

#include "live/PortSharing.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/PortExchange.h"
#include "tests/live/LiveRig.h"
#include "tests/seq/PlayRig.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

void loadSong(TMidiSeq& seq) {
    test::TSong song(480);
    song.On(1).Note(0, 60, 1800).Note(960, 62, 480);
    song.LoadInto(seq);
}

TEST(PortSharing, AsksTheOtherProgramsOnlyWhenThePortsCannotBeOpenedAndMayAsk) {
    // The capture file's folder does not exist yet: the port cannot open until the other
    // program "lets it go" by making it.
    const std::filesystem::path folder = testing::TempDir() + "/cadenzo-play-sharing";
    std::filesystem::remove_all(folder);
    test::TPlayRig rig("sharing/port");
    test::TFakeExchange exchange;
    exchange.OnAsked = [&] { std::filesystem::create_directories(folder); };
    TPortSharing sharing(rig.Outputs, *rig.Transport, &exchange);
    int taken = 0;
    sharing.OnPortsTaken = [&] { ++taken; };

    EXPECT_FALSE(sharing.AcquirePorts(false));
    EXPECT_EQ(exchange.Asked, 0);
    EXPECT_TRUE(sharing.AcquirePorts(true));
    EXPECT_EQ(exchange.Asked, 1);
    EXPECT_EQ(taken, 1);
    EXPECT_TRUE(sharing.AcquirePorts(true));  // open already: nobody asked
    EXPECT_EQ(exchange.Asked, 1);
    // A request from another program reaches ReleasePorts.
    ASSERT_TRUE(exchange.OnReleaseRequested);
    EXPECT_TRUE(exchange.OnReleaseRequested());
    EXPECT_FALSE(rig.Outputs.IsOpen());
    EXPECT_FALSE(sharing.ReleasePorts());  // closed already
    std::filesystem::remove_all(folder);
}

TEST(PortSharing, KeepsThePortsWhilePlayingAndWhileLoopingWithKeepPorts) {
    test::TPlayRig rig("sharing-loop");
    loadSong(*rig.Seq);
    TPortSharing sharing(rig.Outputs, *rig.Transport, nullptr);
    ASSERT_TRUE(sharing.AcquirePorts(false));

    rig.Transport->Play();
    ASSERT_EQ(rig.Transport->PlayState(), psPlaying);
    EXPECT_FALSE(sharing.ReleasePorts());
    rig.Transport->Stop();

    rig.Transport->Loop(0, 1920);
    ASSERT_EQ(rig.Transport->PlayState(), psLive);
    rig.Driver->Run(500);
    rig.Outputs.SetKeepPorts(true);
    EXPECT_FALSE(sharing.ReleasePorts());
    EXPECT_EQ(rig.Transport->PlayState(), psLive);

    // Without "Keep Ports" the loop stops, its notes end, and it plays again when the ports
    // come back.
    rig.Outputs.SetKeepPorts(false);
    EXPECT_TRUE(sharing.ReleasePorts());
    EXPECT_EQ(rig.Transport->PlayState(), psStopped);
    EXPECT_FALSE(rig.Outputs.IsOpen());
    EXPECT_EQ(test::SoundingNotes(rig.Sent()), 0);
    ASSERT_TRUE(sharing.AcquirePorts(false));
    EXPECT_EQ(rig.Transport->PlayState(), psLive);
    EXPECT_EQ(rig.Transport->RealPlayer().LoopStart, 0);
    EXPECT_EQ(rig.Transport->RealPlayer().LoopLength, 1920);
}

}  // namespace
}  // namespace cadenzo
