// The QS300 voice store: voices are made at their first edit, edits keep to the parameter
// ranges and are refused while read-only, what is sent carries the slot and a right checksum,
// and Copy Elements builds the second voice from elements 3 and 4.

#include "xg/QS300Edit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/Errors.h"

namespace cadenzo {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;

using Message = std::vector<uint8_t>;

// The byte of a parameter of element n in a dump.
uint8_t elementByte(const TQS300Dump& dump, int element, int param) {
    // Goes through QS300ElementOffset, so the same parameter index lands on a different byte for
    // each element; every call in this file passes an element from 1 to 4.
    return dump[static_cast<size_t>(QS300ElementOffset(element) + param)];
}

// A voice as it might come from a song: a name, some elements switched on, each element with
// a level of its own so that moved elements can be told apart. The checksum is left 00, as
// older programs stored it.
TQS300Dump songVoice(int number, const char* name, uint8_t switches) {
    // Starts from the new-voice template so the header, the closing byte and the element defaults
    // are already valid, and only the fields these tests look at are overwritten.
    TQS300Dump dump = QS300Template();
    dump[QS300VoiceNumberOffset] = static_cast<uint8_t>(number);
    for (int i = 0; i < QS300NameFieldLength; ++i)
        dump[static_cast<size_t>(QS300NameOffset + i)] = ' ';
    std::copy(name, name + std::strlen(name), dump.begin() + QS300NameOffset);
    dump[QS300SwitchesOffset] = switches;
    // Levels 10, 20, 30 and 40 for elements 1 to 4 let the Copy Elements cases tell which source
    // element ended up in which place.
    for (int element = 1; element <= 4; ++element)
        dump[static_cast<size_t>(QS300ElementOffset(element) + qeElementLevel)] =
            static_cast<uint8_t>(10 * element);
    // With the checksum byte left at 0, the checks that Voice keeps the attached bytes as given
    // and that VoiceDump hands out a right checksum test two different things.
    dump[QS300ChecksumOffset] = 0;
    return dump;
}

class QS300EditTest : public testing::Test {
protected:
    // Every message the editor sends is copied into sent_ and every change notice into changes_,
    // so tests can count both; notices arrive until subscription_ is reset.
    QS300EditTest()
        : voices_([this](std::span<const uint8_t> message) {
              sent_.emplace_back(message.begin(), message.end());
          }) {
        subscription_ = voices_.Subscribe(
            [this](const TQS300Edit&, const TQS300Change& change) { changes_.push_back(change); });
    }

    TQS300Edit voices_;
    std::vector<Message> sent_;
    std::vector<TQS300Change> changes_;
    TListenerSubscription subscription_;
};

TEST_F(QS300EditTest, AnEmptySlotIsMadeOnlyAtItsFirstEdit) {
    // Selecting an empty slot succeeds but makes no voice: CurrentDump shows the template, and the
    // label numbers the slot from 1 and reads None.
    ASSERT_TRUE(voices_.SelectVoice(4));
    EXPECT_FALSE(voices_.HasVoice(4));
    EXPECT_EQ(voices_.CurrentDump(), QS300Template());
    EXPECT_EQ(voices_.SlotLabel(4), "5 - None");
    // Setting what the template already shows changes nothing either.
    EXPECT_TRUE(voices_.SetVoiceLevel(80));
    EXPECT_TRUE(voices_.SetElementParam(1, qeElementLevel, 100));
    EXPECT_FALSE(voices_.HasVoice(4));
    EXPECT_FALSE(voices_.Modified());
    EXPECT_FALSE(voices_.Unsent());
    EXPECT_FALSE(voices_.SendPending());
    EXPECT_TRUE(sent_.empty());

    // A value that differs is the first real edit: it creates slot 4's voice with its number byte
    // set to 4, marks it modified and unsent, and notifies with slot 4 named.
    EXPECT_TRUE(voices_.SetVoiceLevel(90));
    ASSERT_TRUE(voices_.HasVoice(4));
    EXPECT_EQ((*voices_.Voice(4))[QS300VoiceNumberOffset], 4);
    EXPECT_EQ(voices_.VoiceLevel(), 90);
    EXPECT_TRUE(voices_.Modified());
    EXPECT_TRUE(voices_.Unsent());
    EXPECT_TRUE(changes_.back().Has(4));

    // SendPending sends the unsent voice as a 392-byte dump carrying the slot number, the new
    // level and a right checksum; the second call finds nothing left to send.
    EXPECT_TRUE(voices_.SendPending());
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].size(), 392u);
    EXPECT_EQ(sent_[0][QS300VoiceNumberOffset], 4);
    EXPECT_EQ(sent_[0][QS300LevelOffset], 90);
    EXPECT_TRUE(HasValidQS300Checksum(std::span<const uint8_t, 392>(sent_[0].data(), 392)));
    EXPECT_FALSE(voices_.Unsent());
    EXPECT_FALSE(voices_.SendPending());
    EXPECT_EQ(sent_.size(), 1u);
    // Other slots stay empty.
    EXPECT_EQ(voices_.FirstEmptySlot(), 0);
    EXPECT_FALSE(voices_.HasVoice(0));
}

TEST_F(QS300EditTest, EditsWriteTheirBytesAndKeepTheChecksumRight) {
    voices_.SelectVoice(2);
    // A wave number is stored in two seven-bit bytes: 172 = 1 × 128 + 44, giving high 1 and low
    // 44.
    EXPECT_TRUE(voices_.SetWave(2, 172));
    // Element n is switch bit n - 1, so enabling 1 and 3 and then disabling 1 leaves 0x04.
    EXPECT_TRUE(voices_.SetElementEnabled(1, true));
    EXPECT_TRUE(voices_.SetElementEnabled(3, true));
    EXPECT_TRUE(voices_.SetElementEnabled(1, false));
    const int envelope[] = {1, 2, 3, 4, 5, 6, 7};
    // Seven values go to the seven consecutive parameters from AEG Key On Delay (0x46) to 0x4C,
    // one value each, in order.
    EXPECT_TRUE(voices_.SetElementParams(4, qeAEGKeyOnDelay, envelope));
    EXPECT_TRUE(voices_.SetElementParam(3, qeNoteShift, 32));
    EXPECT_TRUE(voices_.SetVoiceName("SevenCh"));

    const TQS300Dump& dump = *voices_.Voice(2);
    EXPECT_EQ(elementByte(dump, 2, qeWaveNumberHigh), 1);
    EXPECT_EQ(elementByte(dump, 2, qeWaveNumberLow), 44);
    EXPECT_EQ(voices_.ElementWave(2), 172);
    EXPECT_EQ(dump[QS300SwitchesOffset], 0x04);
    EXPECT_FALSE(voices_.ElementEnabled(1));
    EXPECT_TRUE(voices_.ElementEnabled(3));
    // Element 9 does not exist; the query answers false rather than refusing.
    EXPECT_FALSE(voices_.ElementEnabled(9));
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(elementByte(dump, 4, qeAEGKeyOnDelay + i), i + 1);
    EXPECT_EQ(elementByte(dump, 3, qeNoteShift), 32);
    // Bytes 9 to 19 hold the seven letters and four spaces; VoiceName returns ten characters of
    // that, and SlotLabel the trimmed name after the slot number counted from 1.
    EXPECT_EQ(std::string(dump.begin() + 9, dump.begin() + 20), "SevenCh    ");
    EXPECT_EQ(voices_.VoiceName(), "SevenCh   ");
    EXPECT_EQ(voices_.SlotLabel(2), "3 - SevenCh");
    EXPECT_EQ(voices_.SlotLabel(6), "7 - None");
    // The stored checksum is kept right by each edit, even though nothing has been sent.
    EXPECT_TRUE(HasValidQS300Checksum(dump));
    // Nothing is sent until the caller sends.
    EXPECT_TRUE(sent_.empty());

    // The current element's bytes; the defaults while none is selected.
    EXPECT_EQ(voices_.CurrentElement(), 0);
    // With no element selected, ElementBytes shows the parameter defaults rather than any element
    // of the voice.
    EXPECT_TRUE(std::ranges::equal(voices_.ElementBytes(), QS300ElementDefaults()));
    // Only elements 1 to 4 can be selected; 0 and 5 are refused.
    EXPECT_FALSE(voices_.SelectElement(0));
    EXPECT_FALSE(voices_.SelectElement(5));
    ASSERT_TRUE(voices_.SelectElement(4));
    // AEG Release Rate, 0x4A, is the fifth of the seven bytes written above, so it holds 5.
    EXPECT_EQ(voices_.ElementBytes()[qeAEGReleaseRate], 5);
}

TEST_F(QS300EditTest, ValuesTheVoiceCannotTakeAreRefusedWithAReason) {
    voices_.SelectVoice(1);
    struct Case {
        std::function<void()> edit;
        const char* reason;
    };
    // Each case pairs a refused edit with part of its error text; ranges come from the element
    // table, e.g. Note Shift 32–96 and Pan 0–15, indices run 0 to 79, and a wave number in two
    // seven-bit bytes stops at 16383, so 16384 = 128 × 128 is one past it.
    const Case cases[] = {
        {[&] { voices_.SetElementParam(1, qeNoteShift, 31); },
         "\"Note Shift\" takes values from 32 to 96, not 31"},
        {[&] { voices_.SetElementParam(1, qeVelocityLimitLow, 0); }, "from 1 to 127"},
        {[&] { voices_.SetElementParam(1, qePan, 16); }, "\"Pan\""},
        {[&] { voices_.SetElementParam(1, 80, 0); }, "no element parameter 80"},
        {[&] { voices_.SetElementParam(5, qePan, 7); }, "no element 5"},
        {[&] { voices_.SetElementParam(0, qePan, 7); }, "no element 0"},
        {[&] {
             const int values[] = {1, 64};  // the second is past the attack rate's 63
             voices_.SetElementParams(1, qeAEGKeyOnDelay, values);
         },
         "\"AEG Attack Rate\""},
        {[&] { voices_.SetWave(1, 16384); }, "16384"},
        {[&] { voices_.SetWave(1, -1); }, "-1"},
        {[&] { voices_.SetElementEnabled(5, true); }, "no element 5"},
        {[&] { voices_.SetVoiceLevel(128); }, "voice level"},
        {[&] { voices_.SetVoiceName("ElevenChars"); }, "longer than 10"},
        {[&] { voices_.SetVoiceName("Caf\xC3\xA9"); }, "ASCII"},
        {[&] { voices_.SetVoiceName("Tab\there"); }, "ASCII"},
    };
    // Every refusal must throw ECadenzoError; a case that returns normally is reported as
    // accepted.
    for (const Case& c : cases) {
        try {
            c.edit();
            ADD_FAILURE() << "accepted; expected: " << c.reason;
        } catch (const ECadenzoError& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.reason));
        }
    }
    EXPECT_FALSE(voices_.HasVoice(1));
    EXPECT_FALSE(voices_.Modified());
    // Selecting slot 1 may send a notice naming no slots; a notice naming a slot would mean a
    // refused edit still changed something.
    EXPECT_TRUE(changes_.empty() || !changes_.back().Slots);
}

TEST_F(QS300EditTest, ReadOnlyVoicesRefuseEveryChange) {
    // The voice is attached before read-only is set, so slot 0 has a voice to keep and to copy
    // from.
    voices_.AttachVoice(0, songVoice(0, "Piano", 0x01));
    voices_.SetReadOnly(true);
    voices_.SelectVoice(3);
    // A valid template file, so LoadVoiceFile can only be refused for read-only, not for a bad
    // file.
    const fs::path file = fs::temp_directory_path() / "cadenzo-qs300-readonly.syx";
    {
        const TQS300Dump dump = QS300Template();
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(dump.data()), dump.size());
    }
    // While read-only, BeginEdit gives no edit and each changing call below returns false instead
    // of throwing.
    EXPECT_EQ(voices_.BeginEdit(), nullptr);
    EXPECT_FALSE(voices_.MaterialiseVoice(3));
    EXPECT_FALSE(voices_.SetVoiceLevel(1));
    EXPECT_FALSE(voices_.SetWave(1, 37));
    EXPECT_FALSE(voices_.SetElementEnabled(1, true));
    EXPECT_FALSE(voices_.SetVoiceName("X"));
    EXPECT_FALSE(voices_.LoadVoiceFile(file, 3));
    EXPECT_FALSE(voices_.PutVoice(3, QS300Template()));
    // Slot 0 holds a voice, so CopyElements is refused for read-only and not for an empty source.
    voices_.SelectVoice(0);
    EXPECT_FALSE(voices_.CopyElements(3));
    fs::remove(file);

    EXPECT_FALSE(voices_.HasVoice(3));
    // Slot 0 is current again and its name is unchanged, still padded to ten characters by
    // songVoice.
    EXPECT_EQ(voices_.VoiceName(), "Piano     ");
    EXPECT_FALSE(voices_.Modified());
    EXPECT_TRUE(sent_.empty());
}

TEST_F(QS300EditTest, SongVoicesAreKeptAsTheyAreUntilWrittenOut) {
    const TQS300Dump piano = songVoice(3, "Piano", 0x03);
    EXPECT_TRUE(voices_.AttachVoice(3, piano));
    // Slot 32 is out of range, a 391-byte span is one byte short of a dump, and byte 3 changed
    // from the template's 4B to 4C is another model; all three are refused.
    EXPECT_FALSE(voices_.AttachVoice(32, piano));
    EXPECT_FALSE(voices_.AttachVoice(4, std::span(piano).first(391)));
    std::vector<uint8_t> otherModel(piano.begin(), piano.end());
    otherModel[3] = 0x4C;
    EXPECT_FALSE(voices_.AttachVoice(4, otherModel));

    // Attaching keeps the bytes exactly, zero checksum included, marks nothing modified and sends
    // nothing, yet still tells listeners about slot 3.
    EXPECT_EQ(*voices_.Voice(3), piano);
    EXPECT_FALSE(voices_.Modified());
    EXPECT_TRUE(sent_.empty());
    EXPECT_TRUE(changes_.back().Has(3));
    // Handed out for a song or a file with the checksum made right.
    const auto out = voices_.VoiceDump(3);
    ASSERT_TRUE(out);
    EXPECT_TRUE(HasValidQS300Checksum(*out));
    // Bytes 0 to 389 are the attached ones; byte 390, the checksum, is left out because VoiceDump
    // stamps it.
    EXPECT_TRUE(std::equal(out->begin(), out->begin() + 390, piano.begin()));
    // An empty slot has no dump to hand out.
    EXPECT_FALSE(voices_.VoiceDump(4));

    voices_.SelectVoice(3);
    voices_.SetVoiceLevel(70);
    EXPECT_TRUE(voices_.Modified());
    // ClearModified drops the flag without undoing the edit.
    voices_.ClearModified();
    EXPECT_FALSE(voices_.Modified());

    // Reset empties every slot, clears both flags, shows the template again and sends one notice
    // with every bit of the slot mask set.
    voices_.Reset();
    for (int slot = 0; slot < QS300SlotCount; ++slot)
        EXPECT_FALSE(voices_.HasVoice(slot)) << slot;
    EXPECT_FALSE(voices_.Modified());
    EXPECT_FALSE(voices_.Unsent());
    EXPECT_EQ(voices_.CurrentDump(), QS300Template());
    EXPECT_EQ(changes_.back().Slots, 0xFFFFFFFFu);
}

TEST_F(QS300EditTest, ListenersHearUntilTheirSubscriptionEnds) {
    voices_.SelectVoice(5);
    // Selecting a voice or an element sends a notice marked Selection.
    EXPECT_TRUE(changes_.back().Selection);
    voices_.SelectElement(2);
    EXPECT_TRUE(changes_.back().Selection);
    const size_t heard = changes_.size();
    voices_.SetVoiceName("Pad");
    // The voice is made (one notice), then renamed (another).
    ASSERT_EQ(changes_.size(), heard + 2);
    // Slot 5 is bit 1 << 5, that is 0x20, in Slots.
    EXPECT_EQ(changes_[heard].Slots, 1u << 5);
    EXPECT_EQ(changes_[heard + 1].Slots, 1u << 5);
    // After the subscription is reset, edits still happen but no further notice reaches changes_.
    subscription_.Reset();
    voices_.SetVoiceLevel(1);
    EXPECT_EQ(changes_.size(), heard + 2);
}

TEST_F(QS300EditTest, LoadingAVoiceFileFillsTheSlotAndSendsIt) {
    const fs::path folder = fs::temp_directory_path() / "cadenzo-qs300-load";
    // The folder is cleared first so files from an earlier run cannot change the result.
    fs::remove_all(folder);
    fs::create_directories(folder);
    auto write = [&](const char* name, std::span<const uint8_t> bytes) {
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return folder / name;
    };
    // The file carries voice number 17; loading must rewrite it to the target slot.
    const TQS300Dump voice = songVoice(17, "Strings", 0x01);
    const fs::path good = write("Strings.syx", voice);
    const fs::path shortFile = write("Short.syx", std::span(voice).first(300));

    voices_.SelectVoice(0);
    // A 300-byte file and a missing one both throw before anything changes: slot 9 stays empty,
    // slot 0 stays current and nothing is sent.
    EXPECT_THROW(voices_.LoadVoiceFile(shortFile, 9), ECadenzoError);
    EXPECT_THROW(voices_.LoadVoiceFile(folder / "missing.syx", 9), ECadenzoError);
    EXPECT_FALSE(voices_.HasVoice(9));
    EXPECT_EQ(voices_.CurrentSlot(), 0);
    EXPECT_TRUE(sent_.empty());

    // A good load fills slot 9, makes it current, sets its number byte to 9, marks the editor
    // modified and sends at once, the sent bytes being those VoiceDump hands out.
    ASSERT_TRUE(voices_.LoadVoiceFile(good, 9));
    EXPECT_EQ(voices_.CurrentSlot(), 9);
    EXPECT_EQ(voices_.VoiceName(), "Strings   ");
    EXPECT_EQ((*voices_.Voice(9))[QS300VoiceNumberOffset], 9);
    EXPECT_TRUE(voices_.Modified());
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0][QS300VoiceNumberOffset], 9);
    const auto dump = voices_.VoiceDump(9);
    EXPECT_EQ(Message(dump->begin(), dump->end()), sent_[0]);

    // Without a slot the file goes into the current one.
    voices_.SelectVoice(12);
    ASSERT_TRUE(voices_.LoadVoiceFile(good));
    EXPECT_TRUE(voices_.HasVoice(12));
    fs::remove_all(folder);
}

// One Copy Elements case: the source's switches and name, and what the second voice must show.
struct CopyCase {
    uint8_t switches;     // of the source
    const char* name;     // of the source
    uint8_t newSwitches;  // of the second voice
    // A level of 10 × n means that element's bytes came from source element n.
    int element1Level;    // 10 * the element it holds
    int element2Level;
    const char* newName;
};

class QS300CopyElementsTest : public testing::TestWithParam<CopyCase> {};

// Copies the same source into slot 7, which is empty, and slot 20, which holds a voice; slot 6 is
// reselected each time because a copy makes its target current.
TEST_P(QS300CopyElementsTest, BuildsTheSecondVoiceFromElements3And4) {
    const CopyCase& c = GetParam();
    std::vector<Message> sent;
    TQS300Edit voices([&](std::span<const uint8_t> m) { sent.emplace_back(m.begin(), m.end()); });
    const TQS300Dump source = songVoice(6, c.name, c.switches);
    voices.AttachVoice(6, source);
    voices.AttachVoice(20, songVoice(20, "Old", 0x0F));  // a target that is taken is replaced
    voices.SelectVoice(6);

    // Copying a voice onto its own slot is refused and sends nothing.
    EXPECT_FALSE(voices.CopyElements(6));
    EXPECT_TRUE(sent.empty());
    for (const int target : {7, 20}) {
        voices.SelectVoice(6);
        ASSERT_TRUE(voices.CopyElements(target));
        EXPECT_EQ(voices.CurrentSlot(), target);
        const TQS300Dump& copy = *voices.Voice(target);
        EXPECT_EQ(copy[QS300VoiceNumberOffset], target);
        EXPECT_EQ(copy[QS300SwitchesOffset], c.newSwitches);
        EXPECT_EQ(elementByte(copy, 1, qeElementLevel), c.element1Level);
        EXPECT_EQ(elementByte(copy, 2, qeElementLevel), c.element2Level);
        // Elements 3 and 4 of the copy hold 30 and 40; only elements 1 and 2, the switches and the
        // name are checked against the case.
        EXPECT_EQ(elementByte(copy, 3, qeElementLevel), 30);
        EXPECT_EQ(elementByte(copy, 4, qeElementLevel), 40);
        EXPECT_EQ(voices.VoiceName(), c.newName);
        EXPECT_TRUE(HasValidQS300Checksum(copy));
        ASSERT_FALSE(sent.empty());
        // Each copy is sent at once, as its whole stored dump.
        EXPECT_EQ(sent.back(), Message(copy.begin(), copy.end()));
    }
    // The source voice is left exactly as attached.
    EXPECT_EQ(*voices.Voice(6), source);
    EXPECT_TRUE(voices.Modified());
}

INSTANTIATE_TEST_SUITE_P(
    Switches, QS300CopyElementsTest,
    testing::Values(
        // Element 3 off, 4 on: element 1 off (keeping its bytes), element 2 = old element 4.
        CopyCase{0x0B, "SevenCh", 0x02, 10, 40, "SevenChB  "},
        // Element 3 on, 4 off; a name of 10 characters has its tenth replaced.
        CopyCase{0x04, "TenLetters", 0x01, 30, 20, "TenLetterB"},
        // Both on; a name of 9 characters is not longer than 9: the B is appended.
        CopyCase{0x0C, "NineChars", 0x03, 30, 40, "NineCharsB"},
        // Both off: the second voice is silent; an empty name becomes "B".
        CopyCase{0x03, "", 0x00, 10, 20, "B         "}));

TEST(QS300Edit, TwoPartsAreAssignedTheSourceAndTheTargetVoice) {
    // The arguments 3, 7, 0, 9, 4 come back as positions 1 to 4 for part 0 and again for part 9:
    // positions 1 and 2 get 63 and 0 for both, position 3 gets 3 for part 0 and 7 for part 9, and
    // position 4 gets the last argument, 4.
    const auto values = QS300TwoPartAssignment(3, 7, 0, 9, 4);
    ASSERT_EQ(values.size(), 8u);
    const int expected[8][3] = {{0, 1, 63}, {0, 2, 0}, {0, 3, 3}, {0, 4, 4},
                                {9, 1, 63}, {9, 2, 0}, {9, 3, 7}, {9, 4, 4}};
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i].Part, expected[i][0]) << i;
        EXPECT_EQ(values[i].Position, expected[i][1]) << i;
        EXPECT_EQ(values[i].Value, expected[i][2]) << i;
    }
}

}  // namespace
}  // namespace cadenzo
