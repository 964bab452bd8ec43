#pragma once
// The QS300 voice store: the 32 user-voice slots of a song, each empty or holding the bytes of
// one voice bulk dump, the voice being edited, and the edits of the "QS300 Normal Voice"
// window. Every edit keeps the dump's checksum right and marks the voice unsent; the caller
// sends it (SendVoice, or SendPending on releasing a control), through the sender given at
// construction, which knows the port. The store knows no sequence: loading from a song hands
// it the song's dumps (AttachVoice), writing back reads the slots (VoiceDump, Modified).
// One exists per program, beside the XG parameter memory.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Listeners.h"
#include "xg/QS300Tables.h"

namespace cadenzo {

class TQS300Edit;

// What an announced change touched.
struct TQS300Change {
    // Bit s: slot s was made, emptied, loaded, renamed or edited.
    uint32_t Slots = 0;
    // Another voice or element is current (its bytes are to be shown anew).
    bool Selection = false;

    bool Has(int slot) const { return (Slots >> slot) & 1; }
};

class TQS300Edit {
public:
    // Hears each whole dump that is sent (392 bytes, checksum right).
    using TSender = std::function<void(std::span<const uint8_t> message)>;
    using TListener = std::function<void(const TQS300Edit& voices, const TQS300Change& change)>;

    explicit TQS300Edit(TSender sender = {});
    TQS300Edit(const TQS300Edit&) = delete;
    TQS300Edit& operator=(const TQS300Edit&) = delete;

    [[nodiscard]] TListenerSubscription Subscribe(TListener listener) {
        return listeners_.Subscribe(std::move(listener));
    }

    // --- slots ----------------------------------------------------------------------------------
    // Makes slot 0-31 current (false, changing nothing, outside). An empty slot shows the
    // new-voice template, and stays empty until its first edit.
    bool SelectVoice(int slot);
    int CurrentSlot() const { return current_; }
    // The slot's bytes as stored, or nullptr when the slot is empty or outside 0-31.
    const TQS300Dump* Voice(int slot) const;
    bool HasVoice(int slot) const { return Voice(slot) != nullptr; }
    // The slot's dump as it goes into a song or a file: byte 7 the slot, the checksum right.
    std::optional<TQS300Dump> VoiceDump(int slot) const;
    // The dump being edited: the current slot's, or the template while that slot is empty.
    const TQS300Dump& CurrentDump() const;
    // "5 - SevenCh": the slot number from 1 and the voice name (blanks at its end left off);
    // "7 - None" for an empty slot.
    std::string SlotLabel(int slot) const;
    std::vector<std::string> SlotLabels() const;
    // The first empty slot, or -1 when all are taken.
    int FirstEmptySlot() const;

    // --- the current voice --------------------------------------------------------------------
    std::string VoiceName() const { return QS300VoiceName(CurrentDump()); }
    bool ElementEnabled(int element) const { return QS300ElementEnabled(CurrentDump(), element); }
    int VoiceLevel() const { return QS300VoiceLevel(CurrentDump()); }
    // Element 1-4 becomes current (false, changing nothing, for any other).
    bool SelectElement(int element);
    // 0 until an element is selected.
    int CurrentElement() const { return element_; }
    // The current element's 80 bytes; the element defaults while none is selected.
    std::span<const uint8_t, QS300ElementSize> ElementBytes() const;
    std::span<const uint8_t, QS300ElementSize> ElementBytes(int element) const;
    int ElementWave(int element) const { return QS300ElementWave(ElementBytes(element)); }

    // --- editing ------------------------------------------------------------------------------
    // Each edit changes the current voice; an empty current slot first gets its own dump from
    // the template. An edit that leaves the bytes as they are changes nothing. While read-only
    // they return false and change nothing; a value the voice cannot take (an element outside
    // 1-4, a parameter outside 0-79, a value outside its range, a name of more than 10
    // characters or with other characters than printable ASCII) throws ECadenzoError saying why.
    bool SetElementParam(int element, int param, int value);
    // Consecutive parameters from first, as the envelope controls write them.
    bool SetElementParams(int element, int first, std::span<const int> values);
    // The wave number w (0-16383) as element bytes 0 and 1: w div 128, w mod 128.
    bool SetWave(int element, int waveNumber);
    bool SetElementEnabled(int element, bool on);
    bool SetVoiceLevel(int level);
    // Ten characters at most, filled up with blanks to 11 bytes.
    bool SetVoiceName(std::string_view name);

    // The bytes of the current dump for an edit of the caller's own, or nullptr while
    // read-only. Makes the current slot's dump first if it is empty; marks the voice modified
    // and unsent. Edits made through the pointer are not announced and leave the checksum to
    // be made right when the dump is sent or handed out; the setters above do both.
    TQS300Dump* BeginEdit();
    // Gives an empty slot its own dump from the template (byte 7 the slot). False while
    // read-only or outside 0-31.
    bool MaterialiseVoice(int slot);

    // --- sending ------------------------------------------------------------------------------
    // Sends the current dump (byte 7 the current slot, checksum right) and clears the unsent
    // state.
    void SendVoice();
    // As a control is released: sends when the voice is unsent and the store not read-only.
    bool SendPending();
    bool Unsent() const { return unsent_; }
    // Sends a dump that is no slot's (a library voice being tried out), checksum made right.
    void Send(const TQS300Dump& dump) const;

    // --- loading and storing whole voices ---------------------------------------------------
    // Reads a voice file into slot 0-31 (-1: the current slot) with byte 7 set to the slot,
    // makes that slot current and sends it. A file that is not a voice dump throws
    // ECadenzoError before anything changes. False while read-only.
    bool LoadVoiceFile(const std::filesystem::path& file, int slot = -1);
    // Stores a whole dump into slot 0-31 (byte 7 set to the slot), sending nothing. False
    // while read-only or outside 0-31.
    bool PutVoice(int slot, const TQS300Dump& dump);
    // A song's dump for voice number 0-31, kept as it is; neither modifies nor sends. False
    // (storing nothing) for another number or bytes that are no voice dump.
    bool AttachVoice(int voiceNumber, std::span<const uint8_t> dump);
    // Empties all 32 slots and clears the modified and unsent states.
    void Reset();

    // A second voice from elements 3 and 4 of the current one: the whole current dump is
    // copied into the target slot, element 1 takes element 3 and element 2 element 4 (each
    // switched on when its source was, else off), elements 3 and 4 are switched off, the name
    // gets a "B" (in place of the tenth character of a name longer than 9, else appended);
    // the target becomes current and is sent. False, changing nothing, when the target is the
    // current slot or outside 0-31, or while read-only.
    bool CopyElements(int target);

    // --- state --------------------------------------------------------------------------------
    // Set by every change of a slot since the voices were attached from the song or last
    // written back.
    bool Modified() const { return modified_; }
    void ClearModified() { modified_ = false; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

private:
    TQS300Dump& current();
    bool validElement(int element) const { return element >= 1 && element <= QS300ElementCount; }
    void checkElement(int element) const;
    void checkParam(int param, int value) const;
    // Writes bytes at an offset of the current dump as one edit.
    bool edit(int offset, std::span<const uint8_t> bytes);
    void announce(uint32_t slots, bool selection);

    TSender sender_;
    std::array<std::optional<TQS300Dump>, QS300SlotCount> slots_;
    TQS300Dump scratch_;
    int current_ = 0;
    int element_ = 0;
    bool unsent_ = false;
    bool modified_ = false;
    bool readOnly_ = false;
    TListeners<const TQS300Edit&, const TQS300Change&> listeners_;
};

// What assigning a voice to a part means in the XG multi-part block: bank select MSB 63, LSB
// 0, program number the voice's slot and the receive channel; the positions of the block with
// their values, in the order they are to be set.
struct TQS300PartValue {
    int Part;      // from 0
    int Position;  // multi-part block position
    int Value;
};
// For "Assign Voices to Two Parts and Channel" after copying elements: the first part plays the
// source slot, the second the target slot, both on the channel (0-15).
std::vector<TQS300PartValue> QS300TwoPartAssignment(int sourceSlot, int targetSlot, int firstPart,
                                                    int secondPart, int channel);

}  // namespace cadenzo
