/*
 * Tests TMidiOutputs. It takes devices from a list or a finder, orders them into ports by their
 * saved port numbers and puts a mapper driver in front of the device drivers. It opens drivers as
 * the mapper mode says, and sends short, long and queued messages with pacing. RecordingDevice
 * logs each message as its device name and the packed message in hex, so the tests can see which
 * device a port reaches. Most tests call Rebuild before OpenAll and the sends. Settings come
 * either from parsed text or from an ini file named through SetSources, which SaveSettings writes
 * and later rebuilds read back.
 */
#include "play/MidiOutputs.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/Errors.h"
#include "core/FileIO.h"

namespace cadenzo {
namespace {

// A device that keeps what it is sent, counts how often it was opened, and can be told to
// refuse opening.
class RecordingDevice final : public TMidiDevice {
public:
    // With opens false, Open fails with "no such device" and the device stays closed; the
    // technology decides how the mapper treats the device.
    RecordingDevice(std::string name, std::vector<std::string>* log, bool opens = true,
                    TMidiTechnology technology = TMidiTechnology::Port)
        : name_(std::move(name)), log_(log), opens_(opens), technology_(technology) {}
    std::string Name() const override { return name_; }
    // Empty while the device opens; otherwise the text stored in Unavailable, which the outputs
    // report as the reason.
    std::string UnavailableReason() const override { return opens_ ? "" : Unavailable; }
    TMidiTechnology Technology() const override { return technology_; }
    bool Open(std::string& error) override {
        // Counted even when opening fails, so tests can see how many times the outputs tried.
        ++Opens;
        if (!opens_) error = "no such device";
        open_ = opens_;
        return opens_;
    }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    // Logged as the name and six hex digits of the packed message: 0x643C90 sent to A becomes "A
    // 643c90". A send while closed logs nothing and returns false.
    bool SendShort(uint32_t packed, std::string& error) override {
        if (!open_) {
            error = "not open";
            return false;
        }
        char text[32];
        std::snprintf(text, sizeof text, "%s %06x", name_.c_str(), packed);
        log_->push_back(text);
        return true;
    }
    // Logs the byte count whether or not the device is open, so an empty log shows the outputs
    // never called it.
    bool SendLong(std::span<const uint8_t> bytes, std::string&) override {
        log_->push_back(name_ + " sysex " + std::to_string(bytes.size()));
        return true;
    }
    int Opens = 0;
    std::string Unavailable;  // said when it fails to open

private:
    std::string name_;
    std::vector<std::string>* log_;
    bool opens_;
    TMidiTechnology technology_;
    bool open_ = false;
};

class ManualClock final : public TMonotonicClock {
public:
    // Tests set ms by hand; starting at 1000 ms, NowMicroseconds reports 1,000,000.
    int64_t NowMicroseconds() const override { return ms * 1000; }
    int64_t ms = 1000;
};

// Makes one RecordingDevice per name, all sharing the log. Because && short-circuits, ++i runs
// only when lastFails is set, and then only the last name, where i reaches names.size(), is made
// to refuse opening.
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
    // A and C both ask for 2 and B asks for 0, so B comes first and A stays ahead of C by list
    // order.
    TOutputSettings settings =
        TOutputSettings::Parse("[A]\nPort Number=2\n[B]\nPort Number=0\n[C]\nPort Number=2\n");
    TMidiOutputs outputs;
    int reordered = 0;
    const auto subscription = outputs.PortsReordered.Subscribe([&] { ++reordered; });
    outputs.Rebuild(devices(&log, {"A", "B", "C"}), settings);
    ASSERT_EQ(outputs.PortCount(), 3);
    EXPECT_EQ(outputs.PortDisplayName(0), "B");
    EXPECT_EQ(outputs.PortDisplayName(1), "A");  // equal numbers keep their order
    EXPECT_EQ(outputs.PortDisplayName(2), "C");
    // The first rebuild changed the device order, so PortsReordered fired once.
    EXPECT_EQ(reordered, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(outputs.Port(i).Settings.PortNumber, i);  // numbered anew, from 0
    // The drivers keep the devices' order behind the mapper.
    EXPECT_EQ(outputs.DriverNames(), (std::vector<std::string>{"MIDI Mapper", "A", "B", "C"}));
    // Port order, unlike the driver list: B, A, C.
    EXPECT_EQ(outputs.PortDeviceNames(), (std::vector<std::string>{"B", "A", "C"}));
    // Port 0 is B, the second device, so counting devices from 0 its id is 1.
    EXPECT_EQ(outputs.Port(0).DeviceId(), 1);
    // Only ports 0 to 2 exist, so port 3 throws EListError.
    EXPECT_THROW(outputs.PortDriver(3), EListError);
    // Name lookup ignores case: "c" finds C at port 2.
    EXPECT_EQ(outputs.PortByName("c"), 2);
    EXPECT_EQ(outputs.PortOfEvent(7), 0);
    ASSERT_TRUE(outputs.OpenAll());
    outputs.SendShort(4, 0x643C90);  // direct sends count modulo the ports
    // Port 4 modulo 3 is port 1, which is A after the reorder.
    EXPECT_EQ(log, (std::vector<std::string>{"A 643c90"}));

    // Ports already in order are not reported as reordered.
    reordered = 0;
    // Two devices with default settings keep their list order, so no reorder is reported.
    outputs.Rebuild(devices(&log, {"A", "B"}), TOutputSettings());
    EXPECT_EQ(reordered, 0);
}

// The pause a module needs after a message while a song plays: a reset's, whichever reset the
// port itself sends; none after other messages.
TEST(MidiOutputs, ResetsAskForTheirPacingPauseAndNothingElseDoes) {
    std::vector<std::string> log;
    TMidiOutputs outputs;
    outputs.Rebuild(devices(&log, {"A"}), TOutputSettings());
    const struct {
        std::vector<uint8_t> message;
        int pause;
    } cases[] = {
        {{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, 200},                               // GM On
        {{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}, 50},              // XG System On
        {{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}, 50},  // GS reset
        {{0xF0, 0x43, 0x10, 0x4C, 0x08, 0x00, 0x0B, 0x64, 0xF7}, 0},               // a parameter
    };
    // A failing case is labelled by its second byte so the log shows which one broke.
    for (const auto& c : cases)
        EXPECT_EQ(outputs.ResetPause(0, c.message), c.pause) << int(c.message[1]);
}

TEST(MidiOutputs, WithoutDevicesOnlyTheBogusMapperIsThereAndOpeningSucceeds) {
    // Whatever the mapper mode, with no devices the bogus mapper is the only driver and it has no
    // menu.
    for (int mode : {0, 1, 2}) {
        TMidiOutputs outputs;
        TOutputSettings settings;
        settings.MapperMode = mode;
        outputs.Rebuild({}, settings);
        EXPECT_EQ(outputs.PortCount(), 0);
        EXPECT_EQ(outputs.DriverNames(), (std::vector<std::string>{"The Bogus MIDI Mapper"}));
        EXPECT_TRUE(outputs.Driver(0).Bogus());
        EXPECT_TRUE(outputs.Driver(0).IsMapper());
        EXPECT_TRUE(outputs.DriverMenu().empty());
        // With nothing to open, opening counts as success; StreamPort stays -1 because no port
        // streams.
        EXPECT_TRUE(outputs.OpenAll());
        EXPECT_TRUE(outputs.IsOpen());
        EXPECT_EQ(outputs.OpenState(), TMidiOutputs::osOpen);
        EXPECT_EQ(outputs.StreamPort(), -1);
        outputs.CloseAll();
        EXPECT_EQ(outputs.OpenState(), TMidiOutputs::osClosed);
    }
}

TEST(MidiOutputs, WithoutDevicesNothingOpensAndNothingIsSent) {
    // No Rebuild at all: a fresh object already has the single mapper driver and no ports.
    TMidiOutputs outputs;
    EXPECT_EQ(outputs.PortCount(), 0);
    EXPECT_EQ(outputs.DriverCount(), 1);
    EXPECT_TRUE(outputs.OpenAll());
    outputs.SendShort(0, 0x643C90);
    // Queued for a port that does not exist; the queues stay empty afterwards.
    outputs.Queue(3, *TTrackEvent::CreatePacked(0, 0x79B0));
    outputs.PumpQueues();
    outputs.AllNotesOff();
    EXPECT_TRUE(outputs.QueuesEmpty());
}

TEST(MidiOutputs, AFailedOpenClosesEverythingAndSaysWhy) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        std::vector<std::string> log;
        TMidiOutputs outputs;
        int changes = 0;
        const auto subscription = outputs.Changed.Subscribe([&] { ++changes; });
        TOutputSettings settings;
        settings.MapperMode = mode;
        // Synth opens first and must be closed again; in mode 1 the mapper plays through the
        // first system port, the broken one.
        std::vector<std::unique_ptr<TMidiDevice>> list;
        list.push_back(
            std::make_unique<RecordingDevice>("Synth", &log, true, TMidiTechnology::Synthesizer));
        list.push_back(std::make_unique<RecordingDevice>("Broken", &log, false));
        outputs.Rebuild(std::move(list), settings);
        EXPECT_FALSE(outputs.OpenAll());
        EXPECT_FALSE(outputs.IsOpen());
        EXPECT_EQ(outputs.OpenState(), TMidiOutputs::osOpenFailed);
        // Changed fires once for the whole failed open, not once per device closed again.
        EXPECT_EQ(changes, 1);
        for (int i = 0; i < outputs.PortCount(); ++i) {
            EXPECT_FALSE(outputs.Port(i).Device().IsOpen());
            // After the failure no port keeps a device handle.
            EXPECT_EQ(outputs.PortHandle(i), nullptr);
        }
        for (int i = 0; i < outputs.DriverCount(); ++i)
            EXPECT_FALSE(outputs.Driver(i).IsOpen());
        EXPECT_FALSE(outputs.LastError().Show);  // open failures are told by the caller
        // The text names whichever driver failed to open: Broken itself in mode 0, the mapper
        // playing through Broken in mode 1.
        EXPECT_EQ(outputs.ErrorText(outputs.LastError()),
                  mode == 0 ? "Device : Broken no such device , Open"
                            : "Device : MIDI Mapper no such device , Open");
        // Nothing goes anywhere, and that is recorded as a send without a handle.
        outputs.SendShort(0, 0x643C90);
        EXPECT_TRUE(log.empty());
        // Without a device and without a context, only the operation is named.
        EXPECT_EQ(outputs.ErrorText(outputs.LastError()), "Short Message");
    }
}

// A synthesizer without audio output is left out; the other ports play.
TEST(MidiOutputs, AnUnavailableDeviceIsLeftOutAndTheOthersOpen) {
    std::vector<std::string> log;
    // Synth refuses to open and gives "no audio output" as its reason.
    auto synth =
        std::make_unique<RecordingDevice>("Synth", &log, false, TMidiTechnology::Synthesizer);
    synth->Unavailable = "no audio output";
    std::vector<std::unique_ptr<TMidiDevice>> list;
    list.push_back(std::move(synth));
    list.push_back(std::make_unique<RecordingDevice>("Port", &log));
    TMidiOutputs outputs;
    outputs.Rebuild(std::move(list), TOutputSettings{});
    // OpenAll still succeeds because Port opens; port 0 just has no handle.
    ASSERT_TRUE(outputs.OpenAll());
    EXPECT_EQ(outputs.OpenState(), TMidiOutputs::osOpen);
    EXPECT_EQ(outputs.PortHandle(0), nullptr);
    EXPECT_NE(outputs.PortHandle(1), nullptr);
    EXPECT_EQ(outputs.Port(0).Unavailable(), "no audio output");
    EXPECT_EQ(outputs.UnavailableText(), "Synth cannot play: no audio output.");
    // Port 0 has no handle, so only Port's message reaches the log.
    outputs.SendShort(0, 0x643C90);
    outputs.SendShort(1, 0x643C90);
    EXPECT_EQ(log, (std::vector<std::string>{"Port 643c90"}));
    // The menu carries each driver's unavailable reason; in this mode its first entry is Synth,
    // not a mapper.
    const auto menu = outputs.DriverMenu();
    EXPECT_EQ(menu[0].Unavailable, "no audio output");
    EXPECT_EQ(menu[1].Unavailable, "");
    outputs.CloseAll();
    // The reason is still reported after CloseAll.
    EXPECT_EQ(outputs.UnavailableText(), "Synth cannot play: no audio output.");

    // With nothing else to play on, opening fails and says why.
    std::vector<std::unique_ptr<TMidiDevice>> alone;
    alone.push_back(std::make_unique<RecordingDevice>("Synth", &log, false));
    static_cast<RecordingDevice&>(*alone.back()).Unavailable = "no audio output";
    outputs.Rebuild(std::move(alone), TOutputSettings{});
    // The only device cannot play, so opening fails even though the device is a plain port.
    EXPECT_FALSE(outputs.OpenAll());
    EXPECT_EQ(outputs.OpenState(), TMidiOutputs::osOpenFailed);
    EXPECT_EQ(outputs.UnavailableText(), "Synth cannot play: no audio output.");
}

TEST(MidiOutputs, ErrorTextsNameTheDeviceTheSystemTextTheOperationAndTheContext) {
    std::vector<std::string> log;
    TMidiOutputs outputs;
    outputs.Rebuild(devices(&log, {"Synth", "Keys"}), TOutputSettings());
    const struct {
        TMMError error;
        const char* text;
    } cases[] = {
        {{1, 1, false, opOpen, ecNone, "busy"}, "Device : Keys busy , Open"},
        {{1, 255, false, opClose, ecNone, "busy"}, "Device : MIDI Mapper busy , Close"},
        {{5, NoHandleDevice, false, opShortMessage, ecOutputData, "not open"},
         "Short Message in OutputData : "},
        {{1, ForeignHandleDevice, true, opMapperStreamOutput, ecDoStreamBufferReady, "full"},
         "full , Mapper Stream Output in DoStreamBufferReady : "},
        {{1, 0, true, opInternal, ecRealIterator, "oops"},
         "Device : Synth oops , Internal in Real Iterator : "},
    };
    // Devices 0 and 1 name Synth and Keys, and 255 names the MIDI Mapper. NoHandleDevice and
    // ForeignHandleDevice drop the "Device :" part, and ecNone drops the " in ... : " context.
    for (const auto& c : cases)
        EXPECT_EQ(outputs.ErrorText(c.error), c.text);
}

TEST(MidiOutputs, ReportingKeepsLogsAndTellsOnlyWhatIsToBeShown) {
    TMidiOutputs outputs;
    std::vector<std::string> told;
    const auto subscription = outputs.ErrorReported.Subscribe(
        [&](const TMMError& e) { told.push_back(outputs.ErrorText(e)); });
    outputs.Logging = true;
    // Not flagged to be shown: it goes to the log only.
    outputs.ReportError({1, NoHandleDevice, false, opShortMessage, ecOutputData, "x"});
    outputs.ReportError({1, NoHandleDevice, true, opPrepareHeader, ecNone, "y"});
    // Only the report flagged to be shown reaches ErrorReported. With Logging on, both reports are
    // kept, and the latest one becomes LastError.
    EXPECT_EQ(told, (std::vector<std::string>{"Prepare Header"}));
    EXPECT_EQ(outputs.ErrorLog().size(), 2u);
    EXPECT_EQ(outputs.LastError().SystemText, "y");
}

TEST(MidiOutputs, PacesQueuedMessagesByTheDelayOfTheOneBefore) {
    std::vector<std::string> log;
    ManualClock clock;
    TMidiOutputs outputs(clock);
    outputs.Rebuild(devices(&log, {"Synth"}), TOutputSettings());
    ASSERT_TRUE(outputs.OpenAll());
    outputs.Reset(0);  // GM System On (200 ms), then 16 controller resets
    // The first pump sends only the GM sysex; the controller resets wait out its 200 ms pause,
    // counted from 1000 ms.
    outputs.PumpQueues();
    EXPECT_EQ(log, (std::vector<std::string>{"Synth sysex 6"}));  // one system exclusive a pump
    // 1199 ms is one short of 1000 + 200, so nothing goes.
    clock.ms = 1199;
    outputs.PumpQueues();
    EXPECT_EQ(log.size(), 1u);
    // At 1200 the pause is over and the reset for channel 0 (0x79B0) goes out alone.
    clock.ms = 1200;
    outputs.PumpQueues();
    EXPECT_EQ(log.back(), "Synth 0079b0");
    EXPECT_EQ(log.size(), 2u);
    // By 1300 the other fifteen resets have gone, ending with channel 15 (0x79BF), and the queue
    // is empty.
    clock.ms = 1300;
    outputs.PumpQueues();
    EXPECT_EQ(log.size(), 17u);
    EXPECT_EQ(log.back(), "Synth 0079bf");
    EXPECT_TRUE(outputs.QueuesEmpty());

    // Two system exclusives due at once go one per pump.
    outputs.Queue(0, TSysExEvent::XGSystemOn());
    outputs.Queue(0, TSysExEvent::GSReset());
    // 5000 ms is well past any pause, so only the one-sysex-per-pump rule holds the GS reset back
    // until the next pump.
    clock.ms = 5000;
    outputs.PumpQueues();
    EXPECT_EQ(log.size(), 18u);
    outputs.PumpQueues();
    EXPECT_EQ(log.size(), 19u);
}

TEST(MidiOutputs, ACustomResetThatIsEmptySendsOnlyTheControllerResets) {
    std::vector<std::string> log;
    TMidiOutputs outputs;
    // The test treats Device Type=3 as the custom reset; with no message stored, PortResetMessage
    // gives null.
    outputs.Rebuild(devices(&log, {"Module"}), TOutputSettings::Parse("[Module]\nDevice Type=3\n"));
    ASSERT_TRUE(outputs.OpenAll());
    EXPECT_EQ(outputs.PortResetMessage(0), nullptr);
    outputs.Reset(0);
    outputs.PumpQueues();
    // Without a reset message, the queue starts directly with the controller reset for channel 0.
    EXPECT_EQ(log.front(), "Module 0079b0");
}

TEST(MidiOutputs, EveryStopReleasesOneStrikeOfEachSoundingKey) {
    std::vector<std::string> log;
    TMidiOutputs outputs;
    outputs.Rebuild(devices(&log, {"Synth"}), TOutputSettings());
    ASSERT_TRUE(outputs.OpenAll());
    // Three strikes of key 0x3C on channel 1 (status 0x91), velocity 0x64.
    for (int i = 0; i < 3; ++i)
        outputs.SendShort(0, 0x643C91);
    for (int stop = 0; stop < 3; ++stop) {
        log.clear();
        outputs.AllNotesOff();
        ASSERT_EQ(log.size(), 33u);  // 16 times pedals 64 and 69 up, one note-off
        // Each channel gets pedal 64 up and pedal 69 up, then its note-offs. Channel 1's block
        // starts at index 2, and its single note-off, velocity 0x40, is at index 4.
        EXPECT_EQ(log[2], "Synth 0040b1");
        EXPECT_EQ(log[4], "Synth 403c81");
    }
    log.clear();
    outputs.AllNotesOff();
    // Three stops released the three strikes, so only the 32 pedal messages remain.
    EXPECT_EQ(log.size(), 32u);
}

// Three devices: the built-in synthesizer, a system port and a capture file. The mapper plays
// through the system port "Keys".
struct MapperFixture {
    std::vector<std::string> log;
    RecordingDevice *synth, *keys, *capture;
    TMidiOutputs outputs;

    // replaced: the device the mapper stands in for in mode 2, or "".
    MapperFixture(int mode, const std::string& replaced, bool streamCapability) {
        // Mapper mode and stream capability go in the outputs' own section; the replaced device
        // gets a section of its own.
        std::string text = "[Cadenzo Outputs]\nMapper Mode=" + std::to_string(mode) +
                           "\nMapper Stream Out=" + (streamCapability ? "1" : "0") + "\n";
        if (!replaced.empty()) text += "[" + replaced + "]\nMapper Instead Of=1\n";
        std::vector<std::unique_ptr<TMidiDevice>> list;
        // Returns the raw pointer so the tests can still read Opens and IsOpen after the list has
        // been moved into Rebuild.
        auto add = [&](const char* name, TMidiTechnology technology) {
            auto device = std::make_unique<RecordingDevice>(name, &log, true, technology);
            RecordingDevice* raw = device.get();
            list.push_back(std::move(device));
            return raw;
        };
        synth = add("Synth", TMidiTechnology::Synthesizer);
        keys = add("Keys", TMidiTechnology::Port);
        capture = add("Capture", TMidiTechnology::Capture);
        outputs.Rebuild(std::move(list), TOutputSettings::Parse(text));
    }

    // The device each port's messages reach.
    std::vector<std::string> destinations() {
        // Sends controller 0x79 on channel 0 to every port and keeps the first word of each log
        // line, the device name. A port that reaches no device adds no line.
        log.clear();
        for (int port = 0; port < outputs.PortCount(); ++port)
            outputs.SendShort(port, 0x79B0);
        std::vector<std::string> names;
        for (const std::string& line : log)
            names.push_back(line.substr(0, line.find(' ')));
        return names;
    }
};

TEST(MidiOutputs, PortNamesShowHowTheMapperStandsIn) {
    const struct {
        int mode;
        const char* replaced;
        bool stream;
        std::vector<std::string> names;
    } cases[] = {
        {0, "", false, {"Synth", "Keys", "Capture"}},
        {0, "Synth", true, {"Synth", "Keys", "Capture"}},  // replacing matters in mode 2 only
        {1,
         "",
         false,
         {"The \"MIDI Mapper\" as Synth", "The \"MIDI Mapper\" as Keys",
          "The \"MIDI Mapper\" as Capture"}},
        {2, "Capture", false, {"Synth", "Keys", "The \"MIDI Mapper\" as Capture"}},
        {2, "Capture", true, {"Synth", "Keys", "MidiStreamOut as Capture"}},
        {2, "", true, {"Synth", "Keys", "Capture"}},
        {7, "", false, {"Synth", "Keys", "Capture"}},  // an unknown mode means 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.replaced + (c.stream ? " stream" : ""));
        MapperFixture f(c.mode, c.replaced, c.stream);
        EXPECT_EQ(f.outputs.PortDisplayNames(), c.names);
        // The displayed name is also accepted for lookup, mapper wording included.
        EXPECT_EQ(f.outputs.PortByName(c.names[2]), 2);
    }
}

TEST(MidiOutputs, OpensEachPortAsTheMapperModeSays) {
    const struct {
        int mode;
        const char* replaced;
        bool stream;
        std::vector<int> opens;  // Synth, Keys, Capture
        std::vector<std::string> destinations;
        int streamPort;
        std::vector<std::string> menu;
    } cases[] = {
        {0,
         "",
         false,
         {1, 1, 1},
         {"Synth", "Keys", "Capture"},
         -1,
         {"Synth...", "Keys...", "Capture..."}},
        // All ports share the mapper, opened once; the devices' own drivers stay closed.
        {1, "", false, {0, 1, 0}, {"Keys", "Keys", "Keys"}, -1, {}},
        // The mapper plays through Keys, which is also open as itself: one device, one open.
        {2, "Synth", false, {0, 1, 1}, {"Keys", "Keys", "Capture"}, -1, {"Keys...", "Capture..."}},
        {2,
         "Synth",
         true,
         {1, 1, 1},
         {"Synth", "Keys", "Capture"},
         0,
         {"S Synth...", "Keys...", "Capture..."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.replaced + (c.stream ? " stream" : ""));
        MapperFixture f(c.mode, c.replaced, c.stream);
        ASSERT_TRUE(f.outputs.OpenAll());
        ASSERT_TRUE(f.outputs.OpenAll());  // already open: nothing opens again
        EXPECT_EQ((std::vector<int>{f.synth->Opens, f.keys->Opens, f.capture->Opens}), c.opens);
        EXPECT_EQ(f.destinations(), c.destinations);
        // Only the stream case has a stream port: Synth, port 0, is the replaced device and
        // streams.
        EXPECT_EQ(f.outputs.StreamPort(), c.streamPort);
        std::vector<std::string> checked;
        for (const auto& item : f.outputs.DriverMenu())
            if (item.Checked) checked.push_back(item.Caption);
        EXPECT_EQ(checked, c.menu);
        // Driver 0 is the mapper. It is open in mode 1, and in mode 2 only without stream
        // capability, when the replaced port plays through it.
        EXPECT_EQ(f.outputs.Driver(0).IsOpen(), c.mode == 1 || (c.mode == 2 && !c.stream));

        f.outputs.CloseAll();
        EXPECT_FALSE(f.synth->IsOpen() || f.keys->IsOpen() || f.capture->IsOpen());
        EXPECT_EQ(f.outputs.StreamPort(), -1);
        for (int i = 0; i < f.outputs.DriverCount(); ++i)
            EXPECT_FALSE(f.outputs.Driver(i).IsOpen() || f.outputs.Driver(i).StreamOpened());
        // After CloseAll no port reaches any device.
        EXPECT_TRUE(f.destinations().empty());
    }
}

TEST(MidiOutputs, TheMapperPlaysThroughTheFirstSystemPortElseTheSynthesizer) {
    using T = TMidiTechnology;
    const struct {
        std::vector<T> technologies;
        int target;  // driver entry
    } cases[] = {
        {{T::Synthesizer, T::Through, T::Port, T::Port}, 3},
        {{T::Through, T::Capture, T::Synthesizer}, 3},
        {{T::Capture, T::Through}, 1},
        {{}, 0},
    };
    // Driver entries count the mapper as 0, so device i is entry i + 1. In the first case the
    // first Port is D2, entry 3. With no Port the Synthesizer is chosen (D2, entry 3). With
    // neither, the first device is chosen (D0, entry 1), and with no devices the mapper itself
    // (entry 0).
    for (const auto& c : cases) {
        std::vector<std::string> log;
        std::vector<std::unique_ptr<TMidiDevice>> list;
        for (T technology : c.technologies)
            list.push_back(std::make_unique<RecordingDevice>("D" + std::to_string(list.size()),
                                                             &log, true, technology));
        TMidiOutputs outputs;
        outputs.Rebuild(std::move(list), TOutputSettings());
        EXPECT_EQ(outputs.MapperTarget(), c.target);
    }
}

TEST(MidiOutputs, TheLastDeviceMarkedAsReplacedWins) {
    std::vector<std::string> log;
    TMidiOutputs outputs;
    outputs.Rebuild(devices(&log, {"A", "B", "C"}),
                    TOutputSettings::Parse("[A]\nMapper Instead Of=1\n[B]\nMapper Instead Of=1\n"));
    // A and B both ask to be replaced; B, the later one, wins and A's flag is cleared.
    EXPECT_EQ(outputs.ReplacedPort(), 1);
    EXPECT_FALSE(outputs.Port(0).Settings.MapperInsteadOf);
    outputs.SetReplacedPort(2);
    EXPECT_EQ(outputs.ReplacedPort(), 2);
    // -1 means that no port is replaced.
    outputs.SetReplacedPort(-1);
    EXPECT_EQ(outputs.ReplacedPort(), -1);
}

TEST(MidiOutputs, ClosedPortsSendNothingAndStopsSkipThem) {
    std::vector<std::string> log;
    TMidiOutputs outputs;
    outputs.Rebuild(devices(&log, {"Synth"}), TOutputSettings());
    // Without OpenAll the port is closed, so the sends reach nothing and are recorded as errors
    // without a handle.
    outputs.SendShort(0, 0x643C90);
    outputs.SendLong(0, TSysExEvent::GMReset());
    outputs.AllNotesOff();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(outputs.LastError().Device, NoHandleDevice);
    EXPECT_EQ(outputs.Port(0).Sounding[0][0x3C], 0);  // what did not go out does not sound
}

TEST(MidiOutputs, StopsOnAPortOutsideTheListSilencePortZero) {
    std::vector<std::string> log;
    TMidiOutputs outputs;
    outputs.Rebuild(devices(&log, {"A", "B", "C"}), TOutputSettings());
    ASSERT_TRUE(outputs.OpenAll());
    // Note-on of key 0x3C on port 1 (B), channel 0.
    outputs.SendShort(1, 0x643C90);
    log.clear();
    outputs.AllNotesOff(4);  // not 4 modulo 3
    // Only port 0's pedal messages: 16 channels times two pedals, with no note-offs since A sounds
    // nothing.
    ASSERT_EQ(log.size(), 32u);
    EXPECT_EQ(log.front(), "A 0040b0");
    // Port 1 was never stopped, so its key still counts as sounding.
    EXPECT_EQ(outputs.Port(1).Sounding[0][0x3C], 1);
}

// A folder of its own for each test that writes files.
class MidiOutputsFiles : public testing::Test {
protected:
    void SetUp() override {
        // Named after the running test so tests never share files; cleared first in case an
        // earlier run left it behind.
        dir_ = std::filesystem::path(testing::TempDir()) /
               ("cadenzo-outputs-" +
                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    // Goes through WriteFileAtomically, the same writer the outputs use for their settings.
    void write(const std::string& file, const std::string& text) const {
        WriteFileAtomically(file, std::vector<uint8_t>(text.begin(), text.end()));
    }
    std::filesystem::path dir_;
};

TEST_F(MidiOutputsFiles, SavedSettingsComeBackInAnotherProgram) {
    const std::string ini = path("midioutputs.ini");
    // A device that is absent today keeps its section.
    write(ini, "[Cadenzo Outputs]\nMapper Mode=0\n[Old Module]\nPort Number=5\n");
    std::vector<std::string> log;
    // Each Rebuild calls the finder for fresh devices, so both objects see A and B.
    auto finder = [&log] { return devices(&log, {"A", "B"}); };
    TMidiOutputs first;
    // SetSources names the device finder and the settings file; Rebuild without arguments then
    // reads both.
    first.SetSources(finder, ini);
    first.Rebuild();
    ASSERT_EQ(first.PortCount(), 2);
    first.SetMapperMode(mmMapperInsteadOf);
    first.SetReplacedPort(1);
    first.SetStreamCapability(true);
    first.SetKeepPorts(true);
    first.Port(0).Settings.DeviceType = dtXG;
    first.SaveSettings();
    // After saving, the in-memory settings match the file, so no change is reported.
    EXPECT_FALSE(first.SettingsChanged());

    TMidiOutputs second;
    second.SetSources(finder, ini);
    second.Rebuild();
    EXPECT_EQ(second.MapperMode(), mmMapperInsteadOf);
    EXPECT_EQ(second.ReplacedPort(), 1);
    EXPECT_TRUE(second.StreamCapability());
    EXPECT_TRUE(second.KeepPorts());
    EXPECT_EQ(second.Port(0).Settings.DeviceType, dtXG);
    // B is the replaced port and stream capability is on, so B is shown as streamed.
    EXPECT_EQ(second.PortDisplayName(1), "MidiStreamOut as B");
    const TOutputSettings saved = second.CurrentSettings();
    // Old Module has no device, but its section survived the save with Port Number 5, after A and
    // B.
    ASSERT_EQ(saved.Devices.size(), 3u);
    EXPECT_EQ(saved.Devices[2].first, "Old Module");
    EXPECT_EQ(saved.Devices[2].second.PortNumber, 5);

    // The second program changes the order; the first notices and builds its ports again.
    second.Port(1).Settings.PortNumber = -1;
    second.SaveSettings();
    // The sections follow the new port order; the absent device's comes last.
    const std::vector<uint8_t> bytes = ReadWholeFile(ini);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_LT(text.find("[B]"), text.find("[A]"));
    EXPECT_LT(text.find("[A]"), text.find("[Old Module]"));
    // Moves the modification time five seconds ahead, so first sees a newer file even if both
    // writes land within one tick of the file system clock.
    std::filesystem::last_write_time(
        ini, std::filesystem::last_write_time(ini) + std::chrono::seconds(5));
    EXPECT_TRUE(first.SettingsChanged());
    EXPECT_TRUE(first.RebuildIfSettingsChanged());
    // The first call rebuilt from the file, so the second finds nothing new.
    EXPECT_FALSE(first.RebuildIfSettingsChanged());
    EXPECT_EQ(first.PortDeviceNames(), (std::vector<std::string>{"B", "A"}));
}

TEST_F(MidiOutputsFiles, TakingThePortsPicksUpWhatAnotherProgramSaved) {
    const std::string ini = path("midioutputs.ini");
    std::vector<std::string> log;
    TMidiOutputs outputs;
    outputs.SetSources([&log] { return devices(&log, {"A", "B"}); }, ini);
    outputs.Rebuild();
    ASSERT_EQ(outputs.Port(0).Settings.DeviceType, dtGeneralMidi);
    // Another program's file: B first, and A with Device Type 2, which the later check reads as
    // dtXG.
    write(ini, "[A]\nDevice Type=2\nPort Number=1\n[B]\nPort Number=0\n");
    std::filesystem::last_write_time(
        ini, std::filesystem::last_write_time(ini) + std::chrono::seconds(5));
    // Opening picks up the newer file first, so B becomes port 0 and A, now port 1, carries the XG
    // type.
    ASSERT_TRUE(outputs.OpenAll());
    EXPECT_EQ(outputs.PortDeviceNames(), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(outputs.Port(1).Settings.DeviceType, dtXG);
    EXPECT_FALSE(outputs.SettingsChanged());
}

TEST_F(MidiOutputsFiles, KitsComeFromFilesThatExistAndTheDefaultsStandIn) {
    TKit controls;
    controls.Type = ktControls;
    TKitRow parameter = TKit::ControlRow(7);
    // Slot 7 is marked as a parameter slot and slot 84 is not, which lets the kit's own marks be
    // told apart from the defaults.
    parameter.Flags |= rfParameterSlot;
    TKitRow plain = TKit::ControlRow(84);
    plain.Flags &= static_cast<uint8_t>(~rfParameterSlot);
    controls.SetRows({parameter, plain});
    const std::vector<uint8_t> bytes = controls.Save();
    WriteFileAtomically(path("mine.ckt"), bytes);
    // An unparsable drum kit, a note kit that does not exist and an empty patch file, each handled
    // differently below.
    write(path("broken.dkt"), "no kit");
    write(path("voices.vpp"), "");
    const std::string text = "[A]\nControl Kit=" + path("mine.ckt") +
                             "\nDrum Kit=" + path("broken.dkt") + "\nNote Kit=" + path("gone.nkt") +
                             "\nPatch File=" + path("voices.vpp") +
                             "\n[B]\nPatch File=" + path("gone.vpp") + "\n";
    std::vector<std::string> log;
    TDefaultKits defaults;
    TMidiOutputs outputs(TMonotonicClock::System(), &defaults);
    outputs.Rebuild(devices(&log, {"A", "B"}), TOutputSettings::Parse(text));

    const TMidiOut& a = outputs.Port(0);
    EXPECT_TRUE(a.HasOwnKit(ktControls));
    EXPECT_EQ(a.Kit(ktControls).StoredRows().size(), 2u);
    EXPECT_FALSE(a.HasOwnKit(ktDrums));
    // A kit that cannot be loaded falls back to the shared default object, compared by address.
    EXPECT_EQ(&a.Kit(ktDrums), &defaults.Drums);
    EXPECT_EQ(&a.Kit(ktNotes), &defaults.Notes);
    EXPECT_EQ(&outputs.Port(1).Kit(ktControls), &defaults.Controls);
    // Only the unparsable file is reported; a missing kit file is not counted as a problem.
    ASSERT_EQ(outputs.RebuildProblems().size(), 1u);
    EXPECT_NE(outputs.RebuildProblems()[0].find("broken.dkt"), std::string::npos);
    EXPECT_EQ(a.Settings.PatchFile, path("voices.vpp"));
    EXPECT_EQ(outputs.Port(1).Settings.PatchFile, "");  // forgotten: the file is gone

    // The kit's own marks and the kinds without a default that it has no row for.
    const struct {
        int slot;
        bool ownKit, defaultKit;
    } slots[] = {{6, true, true},   {7, true, false},  {10, false, false},
                 {84, false, true}, {96, true, true},  {128, true, true},
                 {129, true, true}, {133, true, true}, {135, false, false}};
    // Port 0 uses its own kit's marks and port 1 the defaults. Slots 7 and 84 show the own kit
    // overriding the defaults both ways, while 6, 96, 128, 129 and 133 count for both ports
    // although the own kit has no rows for them.
    for (const auto& s : slots) {
        EXPECT_EQ(a.IsParameterSlot(s.slot), s.ownKit) << s.slot;
        EXPECT_EQ(outputs.Port(1).IsParameterSlot(s.slot), s.defaultKit) << s.slot;
    }

    // Only kit files that exist are written back.
    const TDeviceSettings saved = outputs.CurrentSettings().DeviceOr("A", 0);
    EXPECT_EQ(saved.ControlKit, path("mine.ckt"));
    EXPECT_EQ(saved.DrumKit, path("broken.dkt"));
    // The note kit file never existed, so it is not written back; the broken drum kit file exists
    // and is kept.
    EXPECT_EQ(saved.NoteKit, "");
}

}  // namespace
}  // namespace cadenzo
