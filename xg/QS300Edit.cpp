/*
 * Keeps the user-voice slots of a song as optional dumps, plus a scratch template shown while the
 * current slot is empty, and applies edits, loads and sends to them. Every setter validates its
 * input, then goes through edit(), which skips unchanged bytes, materialises the empty slot via
 * BeginEdit, writes, restamps the checksum and announces the slot's bit. Whole dumps enter via
 * PutVoice (marks modified) or AttachVoice (kept as given), and leave through VoiceDump or Send,
 * which set byte 7 or the checksum on a copy. Listeners hear a slot bitmask and a selection flag
 * after each change.
 */
#include "xg/QS300Edit.h"

#include <algorithm>

#include "core/Errors.h"
#include "xg/QS300Library.h"

namespace cadenzo {
namespace {

// Every bit set, so TQS300Change::Has is true for any slot; Reset announces with it.
constexpr uint32_t allSlots = 0xFFFFFFFFu;

uint32_t slotBit(int slot) {
    // The slot must already be checked with validSlot; callers only pass slots that passed it.
    return 1u << slot;
}

bool validSlot(int slot) {
    return slot >= 0 && slot < QS300SlotCount;
}

// Element 1 takes element 3 and element 2 element 4, each switched on only when its source
// was; 3 and 4 end switched off.
void moveUpperElementsDown(TQS300Dump& dump) {
    uint8_t switches = dump[QS300SwitchesOffset];
    // Example: switches 0x05 (elements 1 and 3 on): element 3 is copied into 1 and bit 0x01 stays
    // set, element 4 is off so bit 0x02 is cleared, then bits 0x0C are cleared, leaving 0x01.
    for (int to = 1; to <= 2; ++to) {
        const int from = to + 2;
        const uint8_t toBit = static_cast<uint8_t>(1u << (to - 1));
        if (switches & (1u << (from - 1))) {
            std::copy_n(dump.begin() + QS300ElementOffset(from), QS300ElementSize,
                        dump.begin() + QS300ElementOffset(to));
            switches |= toBit;
        } else {
            // Element 2 keeps its own bytes here; only its switch is cleared.
            switches &= static_cast<uint8_t>(~toBit);
        }
    }
    // The mask clears only elements 3 and 4; bits above 0x08 pass through unchanged.
    dump[QS300SwitchesOffset] = switches & static_cast<uint8_t>(~0x0Cu);
}

// The name field for a name of at most 10 characters: the name, then blanks up to 11 bytes.
std::array<uint8_t, QS300NameFieldLength> nameField(std::string_view name) {
    std::array<uint8_t, QS300NameFieldLength> field;
    field.fill(' ');
    std::copy(name.begin(), name.end(), field.begin());
    return field;
}

// The second voice's name: "B" in place of the tenth character of a name longer than 9,
// else appended. Blanks at the end of the stored name do not count.
std::string secondVoiceName(std::string name) {
    // Example: "PIANO" padded with blanks becomes "PIANOB"; a ten-character "STRINGS123" becomes
    // "STRINGS12B", so the length never grows past 10.
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    if (name.size() > 9)
        name[9] = 'B';
    else
        name += 'B';
    return name;
}

}  // namespace

// Starting from the template lets CurrentDump return bytes before any slot holds a voice.
TQS300Edit::TQS300Edit(TSender sender) : sender_(std::move(sender)), scratch_(QS300Template()) {}

// --- slots ------------------------------------------------------------------------------------

bool TQS300Edit::SelectVoice(int slot) {
    if (!validSlot(slot)) return false;
    current_ = slot;
    // SendVoice writes byte 7 into scratch_ while the slot is empty, so a fresh template is taken
    // each time an empty slot is selected.
    if (!slots_[static_cast<size_t>(slot)]) scratch_ = QS300Template();
    // No slot bit is set: only what is shown changes, not any stored bytes.
    announce(0, true);
    return true;
}

const TQS300Dump* TQS300Edit::Voice(int slot) const {
    if (!validSlot(slot)) return nullptr;
    const auto& voice = slots_[static_cast<size_t>(slot)];
    return voice ? &*voice : nullptr;
}

std::optional<TQS300Dump> TQS300Edit::VoiceDump(int slot) const {
    const TQS300Dump* voice = Voice(slot);
    if (!voice) return std::nullopt;
    TQS300Dump dump = *voice;
    // Byte 7 is set on the copy because attached dumps are kept as given; the checksum is
    // restamped because both that write and BeginEdit edits can leave it stale.
    dump[QS300VoiceNumberOffset] = static_cast<uint8_t>(slot);
    StampQS300Checksum(dump);
    return dump;
}

const TQS300Dump& TQS300Edit::CurrentDump() const {
    // current_ is only set after validSlot, so indexing here stays in range.
    const auto& voice = slots_[static_cast<size_t>(current_)];
    return voice ? *voice : scratch_;
}

TQS300Dump& TQS300Edit::current() {
    auto& voice = slots_[static_cast<size_t>(current_)];
    return voice ? *voice : scratch_;
}

std::string TQS300Edit::SlotLabel(int slot) const {
    const std::string number = std::to_string(slot + 1) + " - ";
    const TQS300Dump* voice = Voice(slot);
    if (!voice) return number + "None";
    std::string name = QS300VoiceName(*voice);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return number + name;
}

std::vector<std::string> TQS300Edit::SlotLabels() const {
    std::vector<std::string> labels;
    for (int slot = 0; slot < QS300SlotCount; ++slot)
        labels.push_back(SlotLabel(slot));
    return labels;
}

int TQS300Edit::FirstEmptySlot() const {
    for (int slot = 0; slot < QS300SlotCount; ++slot)
        if (!slots_[static_cast<size_t>(slot)]) return slot;
    return -1;
}

// --- the current voice ------------------------------------------------------------------------

bool TQS300Edit::SelectElement(int element) {
    if (!validElement(element)) return false;
    element_ = element;
    announce(0, true);
    return true;
}

std::span<const uint8_t, QS300ElementSize> TQS300Edit::ElementBytes() const {
    // element_ is 0 until SelectElement succeeds, so the defaults are shown until then.
    if (!validElement(element_)) return QS300ElementDefaults();
    return ElementBytes(element_);
}

std::span<const uint8_t, QS300ElementSize> TQS300Edit::ElementBytes(int element) const {
    if (!validElement(element)) return QS300ElementDefaults();
    return QS300Element(CurrentDump(), element);
}

// --- editing ----------------------------------------------------------------------------------

void TQS300Edit::checkElement(int element) const {
    if (!validElement(element))
        throw ECadenzoError("There is no element " + std::to_string(element) +
                            "; a voice has elements 1 to 4");
}

void TQS300Edit::checkParam(int param, int value) const {
    if (param < 0 || param >= QS300ElementParamCount)
        throw ECadenzoError("There is no element parameter " + std::to_string(param) +
                            "; they are numbered 0 to 79");
    const QS300ElementParamInfo& info = QS300ElementParam(param);
    // Min and Max come from the parameter's table entry, so each parameter has its own range.
    if (value < info.Min || value > info.Max)
        throw ECadenzoError("\"" + std::string(info.Name) + "\" takes values from " +
                            std::to_string(info.Min) + " to " + std::to_string(info.Max) +
                            ", not " + std::to_string(value));
}

bool TQS300Edit::edit(int offset, std::span<const uint8_t> bytes) {
    // Read-only is checked before the comparison, so a matching value still returns false while
    // read-only.
    if (readOnly_) return false;
    // Nothing changes for the value shown already; in particular an empty slot is not made.
    if (std::equal(bytes.begin(), bytes.end(), CurrentDump().begin() + offset)) return true;
    // Never null here, since read-only was rejected above.
    TQS300Dump* dump = BeginEdit();
    std::copy(bytes.begin(), bytes.end(), dump->begin() + offset);
    StampQS300Checksum(*dump);
    // Only the current slot's bit is announced; the selection is unchanged.
    announce(slotBit(current_), false);
    return true;
}

bool TQS300Edit::SetElementParam(int element, int param, int value) {
    checkElement(element);
    checkParam(param, value);
    const uint8_t byte = static_cast<uint8_t>(value);
    return edit(QS300ElementOffset(element) + param, {&byte, 1});
}

bool TQS300Edit::SetElementParams(int element, int first, std::span<const int> values) {
    checkElement(element);
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < values.size(); ++i) {
        // All values are checked before edit is called, so one bad value (or a run past the last
        // parameter) throws and writes nothing.
        checkParam(first + static_cast<int>(i), values[i]);
        bytes.push_back(static_cast<uint8_t>(values[i]));
    }
    // An empty run writes nothing but reports what edit would: success unless read-only.
    if (bytes.empty()) return !readOnly_;
    return edit(QS300ElementOffset(element) + first, bytes);
}

bool TQS300Edit::SetWave(int element, int waveNumber) {
    checkElement(element);
    if (waveNumber < 0 || waveNumber > 16383)
        throw ECadenzoError("Wave number " + std::to_string(waveNumber) + " is outside 0 to 16383");
    // Example: wave 1000 gives bytes 7 and 104, since 7 * 128 + 104 = 1000.
    const uint8_t bytes[2] = {static_cast<uint8_t>(waveNumber / 128),
                              static_cast<uint8_t>(waveNumber % 128)};
    return edit(QS300ElementOffset(element) + qeWaveNumberHigh, bytes);
}

bool TQS300Edit::SetElementEnabled(int element, bool on) {
    checkElement(element);
    uint8_t switches = CurrentDump()[QS300SwitchesOffset];
    // Element 1 is bit 0x01, element 4 bit 0x08.
    const uint8_t bit = static_cast<uint8_t>(1u << (element - 1));
    switches = on ? (switches | bit) : (switches & static_cast<uint8_t>(~bit));
    return edit(QS300SwitchesOffset, {&switches, 1});
}

bool TQS300Edit::SetVoiceLevel(int level) {
    if (level < 0 || level > 127)
        throw ECadenzoError("The voice level takes values from 0 to 127, not " +
                            std::to_string(level));
    const uint8_t byte = static_cast<uint8_t>(level);
    return edit(QS300LevelOffset, {&byte, 1});
}

bool TQS300Edit::SetVoiceName(std::string_view name) {
    if (name.size() > QS300NameLength)
        throw ECadenzoError("The voice name \"" + std::string(name) + "\" is longer than " +
                            std::to_string(QS300NameLength) + " characters");
    // Only bytes 0x20 to 0x7E pass, after the length check has already run.
    for (char c : name)
        if (c < 0x20 || c > 0x7E)
            throw ECadenzoError(
                "A voice name may hold only ASCII letters, digits, blanks and "
                "punctuation");
    return edit(QS300NameOffset, nameField(name));
}

TQS300Dump* TQS300Edit::BeginEdit() {
    if (readOnly_) return nullptr;
    // Materialising announces the slot, and the edit that follows announces it again.
    if (!HasVoice(current_)) MaterialiseVoice(current_);
    // Both flags are set before the caller writes anything, even if it then changes no byte.
    modified_ = true;
    unsent_ = true;
    return &current();
}

bool TQS300Edit::MaterialiseVoice(int slot) {
    if (readOnly_ || !validSlot(slot)) return false;
    auto& voice = slots_[static_cast<size_t>(slot)];
    if (voice) return true;
    voice = QS300Template();
    (*voice)[QS300VoiceNumberOffset] = static_cast<uint8_t>(slot);
    StampQS300Checksum(*voice);
    modified_ = true;
    announce(slotBit(slot), false);
    return true;
}

// --- sending ----------------------------------------------------------------------------------

void TQS300Edit::SendVoice() {
    TQS300Dump& dump = current();
    // Written into the stored dump, or into scratch_ while the slot is empty; Send restamps the
    // checksum on its copy.
    dump[QS300VoiceNumberOffset] = static_cast<uint8_t>(current_);
    Send(dump);
    // Cleared even when no sender is set and Send does nothing.
    unsent_ = false;
}

bool TQS300Edit::SendPending() {
    if (!unsent_ || readOnly_) return false;
    SendVoice();
    return true;
}

void TQS300Edit::Send(const TQS300Dump& dump) const {
    if (!sender_) return;
    // The checksum is stamped on a copy, so the caller's dump stays as it was.
    TQS300Dump message = dump;
    StampQS300Checksum(message);
    sender_(message);
}

// --- loading and storing whole voices -----------------------------------------------------------

bool TQS300Edit::LoadVoiceFile(const std::filesystem::path& file, int slot) {
    // Any negative slot means the current one.
    if (slot < 0) slot = current_;
    if (readOnly_ || !validSlot(slot)) return false;
    // The file is read before any slot changes, so a throw here leaves every slot as it was.
    const TQS300Dump dump = ReadQS300VoiceFile(file);
    PutVoice(slot, dump);
    // PutVoice announced the slot; SelectVoice then announces the selection.
    SelectVoice(slot);
    SendVoice();
    return true;
}

bool TQS300Edit::PutVoice(int slot, const TQS300Dump& dump) {
    if (readOnly_ || !validSlot(slot)) return false;
    // emplace replaces whatever the slot held.
    TQS300Dump& voice = slots_[static_cast<size_t>(slot)].emplace(dump);
    voice[QS300VoiceNumberOffset] = static_cast<uint8_t>(slot);
    StampQS300Checksum(voice);
    modified_ = true;
    announce(slotBit(slot), false);
    return true;
}

bool TQS300Edit::AttachVoice(int voiceNumber, std::span<const uint8_t> dump) {
    // Read-only is not checked and modified_ is not set, since this fills slots from a song.
    if (!validSlot(voiceNumber) || !IsQS300VoiceDump(dump)) return false;
    auto& voice = slots_[static_cast<size_t>(voiceNumber)].emplace();
    std::copy(dump.begin(), dump.end(), voice.begin());
    announce(slotBit(voiceNumber), false);
    return true;
}

void TQS300Edit::Reset() {
    for (auto& voice : slots_)
        voice.reset();
    // current_ and element_ are kept; the current slot is now empty and shows this template.
    scratch_ = QS300Template();
    modified_ = false;
    unsent_ = false;
    announce(allSlots, true);
}

bool TQS300Edit::CopyElements(int target) {
    // Rejecting the current slot keeps the source voice from being overwritten by its own copy.
    if (readOnly_ || !validSlot(target) || target == current_) return false;
    // A copy, so the current voice itself is not changed.
    TQS300Dump dump = CurrentDump();
    moveUpperElementsDown(dump);
    const auto name = nameField(secondVoiceName(QS300VoiceName(dump)));
    std::copy(name.begin(), name.end(), dump.begin() + QS300NameOffset);
    // PutVoice sets byte 7 to the target and stamps the checksum over the new name and elements.
    PutVoice(target, dump);
    SelectVoice(target);
    SendVoice();
    return true;
}

void TQS300Edit::announce(uint32_t slots, bool selection) {
    listeners_.Announce(*this, TQS300Change{slots, selection});
}

// --- parts ------------------------------------------------------------------------------------

std::vector<TQS300PartValue> QS300TwoPartAssignment(int sourceSlot, int targetSlot, int firstPart,
                                                    int secondPart, int channel) {
    // Multi-part positions: 01 bank select MSB, 02 bank select LSB, 03 program number, 04
    // receive channel.
    std::vector<TQS300PartValue> values;
    // Example: source 2, target 5, parts 0 and 1, channel 3 give eight values: part 0 gets bank
    // MSB, bank LSB, program 2, channel 3, then part 1 gets the same with program 5.
    const std::pair<int, int> partSlots[] = {{firstPart, sourceSlot}, {secondPart, targetSlot}};
    for (const auto& [part, slot] : partSlots) {
        values.push_back({part, 0x01, QS300BankMSB});
        values.push_back({part, 0x02, QS300BankLSB});
        values.push_back({part, 0x03, slot});
        values.push_back({part, 0x04, channel});
    }
    return values;
}

}  // namespace cadenzo
