#include "play/MidiOutputs.h"

#include <gtest/gtest.h>

namespace cadenzo {
namespace {

// A device that keeps what it is sent, and can be told to refuse opening.
class RecordingDevice final : public TMidiDevice {
public:
    RecordingDevice(std::string name, std::vector<std::string>* log, bool opens = true)
        : name_(std::move(name)), log_(log), opens_(opens) {}
    std::string Name() const override { return name_; }
    bool Open(std::string& error) override {
        if (!opens_) error = "no such device";
        open_ = opens_;
        return opens_;
    }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    bool SendShort(uint32_t packed, std::string&) override {
        char text[32];
        std::snprintf(text, sizeof text, "%s %06x", name_.c_str(), packed);
        log_->push_back(text);
        return true;
    }
    bool SendLong(std::span<const uint8_t> bytes, std::string&) override {
        log_->push_back(name_ + " sysex " + std::to_string(bytes.size()));
        return true;
    }

private:
    std::string name_;
    std::vector<std::string>* log_;
    bool opens_;
    bool open_ = false;
};

class ManualClock final : public TMonotonicClock {
public:
    int64_t NowMicroseconds() const override { return ms * 1000; }
    int64_t ms = 1000;
};

std::vector<std::unique_ptr<TMidiDevice>> devices(std::vector<std::string>* log,
                                                  std::initializer_list<const char*> names,
                                                  bool lastFails = false) {
    std::vector<std::unique_ptr<TMidiDevice>> list;
    size_t i = 0;
    for (const char* name : names)
        list.push_back(
            std::make_unique<RecordingDevice>(name, log, !(lastFails && ++i == names.size())));
    return list;
}

TEST(MidiOutputs, OrdersPortsByTheirNumbersAndAddressesThem) {
    std::vector<std::string> log;
    TOutputSettings settings =
        TOutputSettings::Parse("[A]\nPort Number=2\n[B]\nPort Number=0\n[C]\nPort Number=2\n");
    TMidiOutputs outputs;
    outputs.Rebuild(devices(&log, {"A", "B", "C"}), settings);
    ASSERT_EQ(outputs.PortCount(), 3);
    EXPECT_EQ(outputs.PortDisplayName(0), "B");
    EXPECT_EQ(outputs.PortDisplayName(1), "A");  // equal numbers keep their order
    EXPECT_EQ(outputs.PortDisplayName(2), "C");
    EXPECT_EQ(outputs.PortByName("c"), 2);
    EXPECT_EQ(outputs.PortOfEvent(7), 0);
    ASSERT_TRUE(outputs.OpenAll());
    outputs.SendShort(4, 0x643C90);  // direct sends count modulo the ports
    EXPECT_EQ(log, (std::vector<std::string>{"A 643c90"}));
}

TEST(MidiOutputs, WithoutDevicesNothingOpensAndNothingIsSent) {
    TMidiOutputs outputs;
    EXPECT_EQ(outputs.PortCount(), 0);
    EXPECT_TRUE(outputs.OpenAll());
    outputs.SendShort(0, 0x643C90);
    outputs.Queue(3, *TTrackEvent::CreatePacked(0, 0x79B0));
    outputs.PumpQueues();
    outputs.AllNotesOff();
    EXPECT_TRUE(outputs.QueuesEmpty());
}

TEST(MidiOutputs, AFailedOpenClosesEverythingAndSaysWhy) {
    std::vector<std::string> log;
    TMidiOutputs outputs;
    outputs.Rebuild(devices(&log, {"Synth", "Broken"}, true), TOutputSettings());
    EXPECT_FALSE(outputs.OpenAll());
    EXPECT_FALSE(outputs.Port(0).Device().IsOpen());
    EXPECT_EQ(outputs.ErrorText(outputs.LastError()), "Device : Broken no such device , Open");
}

TEST(MidiOutputs, PacesQueuedMessagesByTheDelayOfTheOneBefore) {
    std::vector<std::string> log;
    ManualClock clock;
    TMidiOutputs outputs(clock);
    outputs.Rebuild(devices(&log, {"Synth"}), TOutputSettings());
    ASSERT_TRUE(outputs.OpenAll());
    outputs.Reset(0);  // GM System On (200 ms), then 16 controller resets
    outputs.PumpQueues();
    EXPECT_EQ(log, (std::vector<std::string>{"Synth sysex 6"}));  // one system exclusive a pump
    clock.ms = 1199;
    outputs.PumpQueues();
    EXPECT_EQ(log.size(), 1u);
    clock.ms = 1200;
    outputs.PumpQueues();
    EXPECT_EQ(log.back(), "Synth 0079b0");
    EXPECT_EQ(log.size(), 2u);
    clock.ms = 1300;
    outputs.PumpQueues();
    EXPECT_EQ(log.size(), 17u);
    EXPECT_EQ(log.back(), "Synth 0079bf");
    EXPECT_TRUE(outputs.QueuesEmpty());

    // Two system exclusives due at once go one per pump.
    outputs.Queue(0, TSysExEvent::XGSystemOn());
    outputs.Queue(0, TSysExEvent::GSReset());
    clock.ms = 5000;
    outputs.PumpQueues();
    EXPECT_EQ(log.size(), 18u);
    outputs.PumpQueues();
    EXPECT_EQ(log.size(), 19u);
}

TEST(MidiOutputs, ACustomResetThatIsEmptySendsOnlyTheControllerResets) {
    std::vector<std::string> log;
    TMidiOutputs outputs;
    outputs.Rebuild(devices(&log, {"Module"}), TOutputSettings::Parse("[Module]\nDevice Type=3\n"));
    ASSERT_TRUE(outputs.OpenAll());
    EXPECT_EQ(outputs.PortResetMessage(0), nullptr);
    outputs.Reset(0);
    outputs.PumpQueues();
    EXPECT_EQ(log.front(), "Module 0079b0");
}

TEST(MidiOutputs, EveryStopReleasesOneStrikeOfEachSoundingKey) {
    std::vector<std::string> log;
    TMidiOutputs outputs;
    outputs.Rebuild(devices(&log, {"Synth"}), TOutputSettings());
    ASSERT_TRUE(outputs.OpenAll());
    for (int i = 0; i < 3; ++i)
        outputs.SendShort(0, 0x643C91);
    for (int stop = 0; stop < 3; ++stop) {
        log.clear();
        outputs.AllNotesOff();
        ASSERT_EQ(log.size(), 33u);  // 16 times pedals 64 and 69 up, one note-off
        EXPECT_EQ(log[2], "Synth 0040b1");
        EXPECT_EQ(log[4], "Synth 403c81");
    }
    log.clear();
    outputs.AllNotesOff();
    EXPECT_EQ(log.size(), 32u);
}

}  // namespace
}  // namespace cadenzo
