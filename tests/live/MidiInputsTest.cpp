// MIDI input ports: what arrives on a port's thread is heard on the keyboard's port and channel
// and recorded while the song records.

#include "live/MidiInputs.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/Dispatcher.h"
#include "tests/seq/PlayRig.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

// An input that plays what the test tells it to, from a thread of its own.
class TFakeInput final : public TMidiInputDevice {
public:
    explicit TFakeInput(std::string name) : name_(std::move(name)) {}
    std::string Name() const override { return name_; }
    bool Open(TReceiver receiver, std::string&) override {
        receiver_ = std::move(receiver);
        return true;
    }
    void Close() override { receiver_ = nullptr; }
    bool IsOpen() const override { return receiver_ != nullptr; }
    void Play(uint32_t message) {
        std::thread([this, message] {
            receiver_(message, TMonotonicClock::System().NowMicroseconds());
        }).join();
    }

private:
    std::string name_;
    TReceiver receiver_;
};

TEST(MidiInputs, WhatArrivesIsHeardOnTheKeyboardsPortAndChannelAndRecorded) {
    test::TPlayRig rig("inputs", 2);
    test::TSong song(480);
    song.On(1).Note(0, 60, 7680);
    song.LoadInto(*rig.Seq);
    rig.Seq->KeyboardTrack().Channel = 4;
    rig.Seq->KeyboardTrack().Port = 1;
    TManualDispatcher dispatcher;
    TMidiInputs inputs(rig.Outputs, *rig.Transport, rig.Seq->KeyboardTrack(), dispatcher,
                       TMonotonicClock::System());
    TFakeInput* keyboard = nullptr;
    inputs.SetFinder([&keyboard] {
        std::vector<std::unique_ptr<TMidiInputDevice>> found;
        auto input = std::make_unique<TFakeInput>("ALSA: Keys");
        keyboard = input.get();
        found.push_back(std::move(input));
        return found;
    });
    EXPECT_EQ(inputs.Find(), std::vector<std::string>{"ALSA: Keys"});
    std::string error;
    EXPECT_FALSE(inputs.Open("ALSA: Pads", error));
    EXPECT_EQ(error, "The input \"ALSA: Pads\" is not there");
    ASSERT_TRUE(inputs.Open("ALSA: Keys", error)) << error;
    EXPECT_EQ(inputs.OpenNames(), std::vector<std::string>{"ALSA: Keys"});

    const int tracks = rig.Seq->TrackCount();
    rig.Transport->Record();
    rig.Driver->Run(500);
    keyboard->Play(0x643C90);
    keyboard->Play(0xF8);             // clock: not a channel message
    EXPECT_EQ(dispatcher.Pump(), 1);  // one delivery for what arrived together
    rig.Driver->Run(250);
    keyboard->Play(0x003C90);
    dispatcher.Pump();
    rig.Transport->Stop();

    const auto heard = [&rig](int port) {
        int count = 0;
        for (const test::TSent& m : rig.Sent(port))
            count += m.Status() == 0x94 && m.Bytes[1] == 60;
        return count;
    };
    EXPECT_EQ(heard(1), 2);  // its note-on and its note-off, moved to channel 5
    EXPECT_EQ(heard(0), 0);
    ASSERT_EQ(rig.Seq->TrackCount(), tracks + 1);
    const TTrack& take = rig.Seq->Track(tracks);
    EXPECT_EQ(take.Channel, 4);
    EXPECT_EQ(take.Port, 1);
    const TTrackEvent* on = nullptr;
    for (const TTrackEvent* e : take)
        if (e->IsNoteOn()) on = e;
    ASSERT_NE(on, nullptr);
    EXPECT_NEAR(on->Time, 480, 48);

    inputs.Close("ALSA: Keys");
    EXPECT_TRUE(inputs.OpenNames().empty());
}

}  // namespace
}  // namespace cadenzo
