/*
 * Tests TTrackEvent and its subclasses. It checks the order SortsAfter gives to events at one
 * tick, and the queries and value accessors of channel messages. It checks categories, the flag
 * byte shared with the reference count, and cloning. It checks system exclusive recognition, .syx
 * files and port resets, tempo and time signature arithmetic, and the suite's sequencer-specific
 * settings events. Ordering is checked by inserting a reversed list with InsertSorted and
 * comparing the result with the expected sequence.
 */
#include "core/TrackEvent.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/Errors.h"
#include "core/FileIO.h"
#include "tests/core/EventBuilders.h"

namespace cadenzo {
namespace {

using namespace test;

const TMidiEnvironment& env() {
    return TMidiEnvironment::Default();
}

// Sorting a shuffled set must give the expected order whatever the starting order.
void expectSortedOrder(std::vector<TTrackEvent*> expected) {
    std::vector<TTrackEvent*> shuffled = expected;
    std::reverse(shuffled.begin(), shuffled.end());
    TEventList list;
    for (TTrackEvent* e : shuffled)
        list.InsertSorted(e);
    EXPECT_EQ(std::vector<TTrackEvent*>(list.begin(), list.end()), expected);
}

TEST(SortsAfter, PutsBankSelectBeforeProgramChangeBeforeVolume) {
    // All four share the time and channel, so only the message kind decides: controller 0,
    // controller 32, program change, then controller 7.
    auto msb = Control(0, 0, 0, 1), lsb = Control(0, 0, 32, 2), program = Program(0, 0, 5),
         volume = Control(0, 0, 7, 100);
    expectSortedOrder({msb.get(), lsb.get(), program.get(), volume.get()});
}

TEST(SortsAfter, PutsNoteOffBeforeNoteOnAndControlsBeforeNotes) {
    auto pan = Control(10, 1, 10, 64), off = NoteOff(10, 1, 60, 64), on = NoteOn(10, 1, 62);
    expectSortedOrder({pan.get(), off.get(), on.get()});
    // A note-on with velocity 0 is a note-off too.
    auto zero = NoteOn(10, 1, 64, 0);
    // So the velocity-0 note-on sorts before the ordinary note-on, as a note-off does.
    EXPECT_TRUE(SortsAfter(*on, *zero, env()));
}

// At tick 5 the tempo comes first, then the system exclusive, then the channel messages with
// channel 0 before channel 1, and the end of track last. The tick-4 note comes before all of them,
// whatever its channel.
TEST(SortsAfter, OrdersKindsAndChannelsAndPutsEndOfTrackLast) {
    auto end = EndOfTrack(5);
    auto tempo = Tempo(5, 500000);
    auto sysex = SysEx(5, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
    auto channel1 = NoteOn(5, 0, 60), channel2 = Control(5, 1, 7, 1);
    auto earlier = NoteOn(4, 15, 1);
    expectSortedOrder(
        {earlier.get(), tempo.get(), sysex.get(), channel1.get(), channel2.get(), end.get()});
}

// Events are ordered by reset rank first and then by address. The last two carry neither, and
// neither sorts after the other.
TEST(SortsAfter, OrdersSystemExclusiveByResetRankThenXGAddress) {
    auto xgOn = SysEx(0, {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7});
    auto gs = SysEx(0, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});
    auto gm = SysEx(0, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
    auto reverb = SysEx(0, {0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x00, 0x01, 0x00, 0xF7});
    auto part = SysEx(0, {0xF0, 0x43, 0x11, 0x4C, 0x08, 0x00, 0x13, 0x28, 0xF7});
    expectSortedOrder({gm.get(), gs.get(), xgOn.get(), reverb.get(), part.get()});
    auto roland = SysEx(0, {0xF0, 0x41, 0x01, 0xF7}), korg = SysEx(0, {0xF0, 0x42, 0x01, 0xF7});
    EXPECT_FALSE(SortsAfter(*roland, *korg, env()));
    EXPECT_FALSE(SortsAfter(*korg, *roland, env()));
}

TEST(SortsAfter, EndsOverlappingStrikesOfOneKeyInTheOrderTheyBegan) {
    TTestList list;
    auto* first = list.Add(NoteOn(0, 0, 60));
    auto* second = list.Add(NoteOn(10, 0, 60));
    auto* offA = list.Add(NoteOff(20, 0, 60));
    auto* offB = list.Add(NoteOff(20, 0, 60));
    // LinkNotes pairs each note-off with a note-on, the first off with the first on.
    list.LinkNotes();
    ASSERT_EQ(offA->Partner(), first);
    ASSERT_EQ(offB->Partner(), second);
    // Both offs fall at tick 20, so their partners decide: the off of the later strike sorts after
    // the off of the earlier one.
    EXPECT_TRUE(SortsAfter(*offB, *offA, env()));
    EXPECT_FALSE(SortsAfter(*offA, *offB, env()));
}

TEST(TrackEvent, AnswersTheQueriesOfItsMessage) {
    auto on = NoteOn(0, 3, 60, 100), zero = NoteOn(0, 3, 60, 0), off = NoteOff(0, 3, 60);
    auto pressure = KeyPressure(0, 3, 60, 5), portamento = Control(0, 3, 84, 60);
    // NoteClass numbers the kinds: 0 note-on, 1 note-off, 2 velocity-0 note-on, 3 key pressure, 4
    // the controller-84 event.
    EXPECT_EQ(on->NoteClass(), 0);
    EXPECT_EQ(off->NoteClass(), 1);
    EXPECT_EQ(zero->NoteClass(), 2);
    EXPECT_EQ(pressure->NoteClass(), 3);
    EXPECT_EQ(portamento->NoteClass(), 4);
    EXPECT_EQ(on->GetChannel(), 3);
    // IsNote counts key pressure as a note message too.
    EXPECT_TRUE(pressure->IsNote());
    EXPECT_FALSE(zero->IsNoteOn());

    int kind = -1;
    // A note-on has no control row; key pressure and pitch bend each have one.
    EXPECT_FALSE(on->ControlIndex(kind));
    EXPECT_TRUE(pressure->ControlIndex(kind));
    EXPECT_EQ(kind, ckKeyPressure);
    auto bend = PitchBend(0, 0, 8192 + 300);
    EXPECT_TRUE(bend->ControlIndex(kind));
    EXPECT_EQ(kind, ckPitchBend);
    // The bend value spans both data bytes, 14 bits: 8192 + 300 = 8492, and 16383 sets both bytes
    // to 0x7F.
    EXPECT_EQ(bend->GetControlValue(), 8492);
    bend->SetControlValue(16383);
    EXPECT_EQ(bend->Data1, 0x7F);
    EXPECT_EQ(bend->Data2, 0x7F);
    auto program = Program(0, 0, 12);
    EXPECT_EQ(program->GetControlValue(), 12);
    program->SetControlValue(40);
    EXPECT_EQ(program->Data1, 40);
    EXPECT_EQ(Control(0, 0, 126, 1)->ValueRange(), 17);
    EXPECT_EQ(bend->ValueCenter(), 8192);
    // Packed puts the status in the low byte, then Data1, then Data2: 0x93, 0x3C (60), 0x64 (100).
    // CreatePacked reads the same layout back.
    EXPECT_EQ(on->Packed(), 0x643C93u);
    auto packed = TTrackEvent::CreatePacked(7, 0x7F07B2);
    EXPECT_EQ(packed->Status, 0xB2);
    EXPECT_EQ(packed->Data1, 7);
    EXPECT_EQ(packed->Data2, 0x7F);
}

// Controllers 6 and 101 fall under parameter numbers while controller 7 stays with controls. For
// string events, the meta type picks header text, other or port binding.
TEST(TrackEvent, SortsIntoCategories) {
    EXPECT_EQ(NoteOff(0, 0, 1)->Category(), catNotes);
    EXPECT_EQ(KeyPressure(0, 0, 1, 1)->Category(), catControls);
    EXPECT_EQ(Control(0, 0, 7, 1)->Category(), catControls);
    EXPECT_EQ(Control(0, 0, 6, 1)->Category(), catParameterNumbers);
    EXPECT_EQ(Control(0, 0, 101, 1)->Category(), catParameterNumbers);
    EXPECT_EQ(PitchBend(0, 0, 1)->Category(), catControls);
    EXPECT_EQ(Tempo(0, 1)->Category(), catTempo);
    EXPECT_EQ(TMetroEvent().Category(), catTimeSignature);
    EXPECT_EQ(SysEx(0, {0xF0, 0xF7})->Category(), catSysEx);
    EXPECT_EQ(TStringEvent(mtTrackName, "x").Category(), catHeaderText);
    EXPECT_EQ(TStringEvent(mtLyric, "x").Category(), catOther);
    EXPECT_EQ(TStringEvent(mtDeviceName, "x").Category(), catPortBinding);
    EXPECT_EQ(TMetaEvent(mtChannelPrefix).Category(), catChannelPrefix);
    EXPECT_EQ(EndOfTrack(0)->Category(), catEndOfTrack);
}

// The reference count shares the Flags byte with the selected and enabled bits. Setting either bit
// leaves the count alone, and counting leaves the bits alone.
TEST(TrackEvent, FlagsKeepTheReferenceCountApartFromTheOtherBits) {
    auto e = NoteOn(0, 0, 60);
    e->SetSelected(true);
    e->IncRef();
    e->IncRef();
    EXPECT_EQ(e->RefCount(), 2);
    EXPECT_TRUE(e->IsSelected());
    // DecRef returns the count left after it.
    EXPECT_EQ(e->DecRef(), 1);
    e->SetEnabled(false);
    EXPECT_FALSE(e->IsEnabled());
    EXPECT_EQ(e->RefCount(), 1);
    // A port meta event is marked; a tempo event is not.
    EXPECT_TRUE(TMetaEvent(mtPort).IsMarked());
    EXPECT_FALSE(TMetaEvent(mtTempo).IsMarked());
}

// Clone builds the source's own class and copies its fields, but the copy's reference count starts
// at 0.
TEST(TrackEvent, CloneMakesTheSameClassAndKeepsItsOwnCount) {
    // The text holds a zero byte, so it is built with an explicit length of 5, and the clone must
    // keep all five bytes.
    TStringEvent lyric(mtLyric, std::string("la\0la", 5), 96);
    lyric.SetRefCount(3);
    auto copy = TTrackEvent::Clone(lyric);
    auto* text = dynamic_cast<TStringEvent*>(copy.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text, lyric.Text);
    EXPECT_EQ(text->Time, 96);
    EXPECT_EQ(text->RefCount(), 0);

    auto tempo = Tempo(0, 400000);
    // With a tempo scale of 480000, 400000 microseconds per quarter gives 480000 / 400000 = 1.2
    // ticks per millisecond; the clone keeps this derived value.
    tempo->SetTempoScale(480 * 1000.0);
    auto tempoCopy = TTrackEvent::Clone(*tempo);
    auto* t = dynamic_cast<TTempoEvent*>(tempoCopy.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->MicrosecondsPerQuarter(), 400000u);
    EXPECT_DOUBLE_EQ(t->TicksPerMs, 1.2);
    EXPECT_NE(dynamic_cast<TMetroEvent*>(TTrackEvent::Clone(TMetroEvent()).get()), nullptr);
}

TEST(SysExEvent, ClonesOwnTheirDataAndTemplatesAreNeverFreed) {
    auto original = SysEx(0, {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7});
    auto copy = TTrackEvent::Clone(*original);
    auto* sysex = static_cast<TSysExEvent*>(copy.get());
    // The clone gets its own buffer, so writing into it leaves the original's byte 2 alone.
    ASSERT_NE(sysex->SysExData, original->SysExData);
    sysex->SysExData[2] = 0x1F;
    EXPECT_EQ(original->SysExData[2], 0x10);
    EXPECT_TRUE(sysex->SameData(*original) == false);
    // MatchesTemplate still accepts the copy whose byte 2 was changed, while SameData does not.
    EXPECT_TRUE(sysex->MatchesTemplate(*original));

    {
        auto fromTemplate = TTrackEvent::Clone(TSysExEvent::GMReset());
        // A clone of the shared GMReset template has SharedData 0, so destroying it leaves the
        // template's bytes in place.
        EXPECT_EQ(static_cast<TSysExEvent&>(*fromTemplate).SharedData, 0);
    }
    // The template still holds its bytes after its clone is gone.
    EXPECT_TRUE(TSysExEvent::GMReset().IsComplete());
    EXPECT_EQ(TSysExEvent::GMReset().SysExLength, 5);
    EXPECT_EQ(TSysExEvent::GSReset().SysExLength, 10);
    EXPECT_EQ(TSysExEvent::XGSystemOn().SysExLength, 8);
}

TEST(SysExEvent, RecognisesItsKinds) {
    auto gm = SysEx(0, {0xF0, 0x7E, 0x00, 0x09, 0x01, 0xF7});
    // IsGMReset ignores the device byte; DelayClass picks the class from the message kind and its
    // length.
    EXPECT_TRUE(gm->IsGMReset());  // device number ignored
    EXPECT_EQ(gm->DelayClass(env()), dlgmreset);
    auto shortOne = SysEx(0, {0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x00, 0x01, 0x00, 0xF7});
    EXPECT_EQ(shortOne->DelayClass(env()), dlsysexshort);
    EXPECT_TRUE(shortOne->IsYamahaXG());
    TSysExEvent longOne;
    longOne.SetSize(20);
    // A 20-byte buffer made by SetSize alone counts as long but not complete.
    EXPECT_EQ(longOne.DelayClass(env()), dlsysexlong);
    EXPECT_FALSE(longOne.IsComplete());

    // Bulk dump: byte count 0 1 announces one byte of data (length = count + 10).
    auto bulk = SysEx(0, {0xF0, 0x43, 0x00, 0x4C, 0x00, 0x01, 0x00, 0x00, 0x00, 0x05, 0x7B, 0xF7});
    EXPECT_TRUE(bulk->IsXGBulkDump());
    EXPECT_FALSE(shortOne->IsXGBulkDump());

    TSysExEvent voice;
    // Only the size and the bytes the voice check reads are filled in; SetVoiceNumber and
    // VoiceNumber round-trip.
    voice.SetSize(391);
    voice.SysExData[1] = 0x43;
    voice.SysExData[3] = 0x4B;
    voice.SetVoiceNumber(7);
    EXPECT_TRUE(voice.IsQS300VoiceBulk());
    EXPECT_EQ(voice.VoiceNumber(), 7);

    const uint8_t mask[13] = {0x04};  // skip byte 2
    const uint8_t templ[] = {0xF0, 0x43, 0x99, 0x4C};
    // The mask holds a bit per byte, low bit first. With no bit set, byte 2 must match, and 0x10
    // against 0x99 fails.
    EXPECT_TRUE(shortOne->MatchesMasked(templ, mask, 4));
    const uint8_t noMask[13] = {};
    EXPECT_FALSE(shortOne->MatchesMasked(templ, noMask, 4));
    // An empty event describes itself as None.
    EXPECT_EQ(TSysExEvent().Description(env()), "None");
}

// The file is written to the test's temporary folder and read back. A file that is not system
// exclusive and a missing file both throw, and the event read before is left as it was.
TEST(SysExEvent, SavesAndLoadsSyxFiles) {
    const std::string path = testing::TempDir() + "/cadenzo-sysex-test.syx";
    auto original = SysEx(0, {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7});
    original->SaveToFile(path);
    TSysExEvent read;
    read.LoadFromFile(path);
    EXPECT_TRUE(read.SameData(*original));
    EXPECT_EQ(read.SysExLength, 8);
    const std::string notSysEx = testing::TempDir() + "/cadenzo-not-sysex.syx";
    WriteFileAtomically(notSysEx, {0x90, 0x3C, 0x40});
    EXPECT_THROW(read.LoadFromFile(notSysEx), ECadenzoError);
    EXPECT_THROW(read.LoadFromFile(testing::TempDir() + "/no-such-file.syx"), ECadenzoError);
    EXPECT_TRUE(read.SameData(*original));
    std::remove(path.c_str());
    std::remove(notSysEx.c_str());
}

// Two ports, only port 1 with a reset message. The same bytes therefore count as a device reset
// only when the event is on that port.
class ResetPorts final : public TPortDirectory {
public:
    explicit ResetPorts(const TSysExEvent* reset) : reset_(reset) {}
    int PortCount() const override { return 2; }
    std::string PortDisplayName(int port) const override { return port ? "Synth B" : "Synth A"; }
    const TSysExEvent* PortResetMessage(int port) const override {
        return port == 1 ? reset_ : nullptr;
    }

private:
    const TSysExEvent* reset_;
};

TEST(SysExEvent, KnowsTheResetItsPortSends) {
    auto custom = SysEx(0, {0xF0, 0x41, 0x10, 0x16, 0x12, 0x7F, 0x00, 0x00, 0x01, 0xF7});
    ResetPorts ports(custom.get());
    TMidiEnvironment environment;
    environment.Ports = &ports;
    auto sent = SysEx(0, {0xF0, 0x41, 0x10, 0x16, 0x12, 0x7F, 0x00, 0x00, 0x01, 0xF7});
    EXPECT_FALSE(sent->IsDeviceReset(environment));  // port 0 sends no reset
    sent->Port = 1;
    EXPECT_TRUE(sent->IsDeviceReset(environment));
    EXPECT_EQ(sent->DelayClass(environment), dldevicereset);
    // A device reset has rank 3, and an event on the same port with other bytes sorts after it.
    EXPECT_EQ(SysExRank(*sent, environment), 3);
    auto other = SysEx(0, {0xF0, 0x41, 0x10, 0x16, 0x12, 0x7F, 0x00, 0x00, 0x02, 0xF7});
    other->Port = 1;
    EXPECT_TRUE(SortsAfter(*other, *sent, environment));
}

// The default of 500000 microseconds per quarter is 120 BPM. SetBPM(90) gives 60000000 / 90 =
// 666666.67, stored rounded as 666667.
TEST(TempoEvent, ConvertsBeatsPerMinute) {
    TTempoEvent tempo;
    EXPECT_EQ(tempo.MicrosecondsPerQuarter(), 500000u);
    EXPECT_EQ(tempo.GetBPM(), 120);
    tempo.SetBPM(90);
    EXPECT_EQ(tempo.MicrosecondsPerQuarter(), 666667u);
    EXPECT_EQ(tempo.GetBPM(), 90);
    tempo.SetTempoScale(768 * 1000.0);
    // Seconds per tick is the seconds per quarter spread over the 768 ticks the scale gives.
    EXPECT_NEAR(tempo.SecondsPerTick, 0.666667 / 768, 1e-9);
    EXPECT_EQ(tempo.EditText(), "90");
    tempo.SetMicrosecondsPerQuarter(0);
    EXPECT_EQ(tempo.GetBPM(), 0);  // never a division by zero
}

// 6/8 at 480 per quarter: an eighth is 240 ticks and a measure is 6 × 240 = 1440. 36 clocks per
// click at 24 clocks a quarter is 1.5 × 480 = 720.
TEST(MetroEvent, ComputesMeasureArithmetic) {
    TMetroEvent sig;
    sig.SetNumerator(6);
    sig.SetDenominator(8);
    sig.SetClocksPerClick(36);
    sig.Recompute(480);
    EXPECT_EQ(sig.Denominator, 8);
    EXPECT_EQ(sig.DenominatorPower(), 3);
    EXPECT_EQ(sig.BeatTicks, 240);
    EXPECT_EQ(sig.MeasureTicks, 1440);
    EXPECT_EQ(sig.ClickTicks, 720);
    EXPECT_EQ(sig.EditText(), "6/8");

    TMusicalPosition position{2, 5, 200};
    sig.AddToPosition(position, 100);  // 300 ticks: one beat and 60
    // Beat 5 is the sixth and last of the measure, so one more beat moves into measure 3 at beat
    // 0.
    EXPECT_EQ(position.Measure, 3);
    EXPECT_EQ(position.Beat, 0);
    EXPECT_EQ(position.Tick, 60);
    sig.StartMeasure = 3;
    // Positions are compared with the signature's start, measure 3 beat 0 tick 0: a later position
    // gives 1, an equal one 0, an earlier one -1.
    EXPECT_EQ(sig.ComparePosition(position), 1);
    EXPECT_EQ(sig.ComparePosition({3, 0, 0}), 0);
    EXPECT_EQ(sig.ComparePosition({2, 9, 9}), -1);

    TMetroEvent zero;
    zero.SetNumerator(0);
    zero.Recompute(96);
    // A numerator of 0 falls back to 4 on Recompute.
    EXPECT_EQ(zero.Numerator(), 4);
}

// MakeTrackValue writes five bytes whose last two hold the value big-endian (960 = 0x03C0).
// ReadTrackValue gives it back, but it is not read as the snap setting. A foreign prefix or a
// three-byte payload is not a track setting.
TEST(TrackSettings, BuildAndReadTheSuitesOwnEvents) {
    auto value = MakeTrackValue(960);
    EXPECT_EQ(value->MetaType, mtSequencerSpecific);
    EXPECT_EQ(value->Text, std::string("\x02\x9A\x00\x03\xC0", 5));
    uint16_t read = 0;
    EXPECT_TRUE(ReadTrackValue(*value, read));
    EXPECT_EQ(read, 960);
    std::string_view payload;
    EXPECT_FALSE(ReadTrackSetting(*value, tsSnap, payload));
    TStringEvent foreign(mtSequencerSpecific, std::string("\x00\x00\x41\x01", 4));
    EXPECT_FALSE(IsTrackSetting(foreign));
    TStringEvent tooShort(mtSequencerSpecific, std::string("\x02\x9A\x00", 3));
    EXPECT_FALSE(IsTrackSetting(tooShort));
}

}  // namespace
}  // namespace cadenzo
