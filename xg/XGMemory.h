#pragma once
// The XG parameter memory of one output port: the sound module's set-up (system, effects, multi
// EQ, parts, drum setups, A/D inputs) as the module holds it, loaded from XG parameter changes in
// the order a module receives them, edited value by value (each change sent to the port at
// once), and given back as the smallest set of messages: only values that differ from their
// defaults. It knows no song: reading it from a song and writing it back is the sequence's
// (seq/XGSong.h). One exists per program; the XG editor windows sit on it.
//
// Invariant: a memory byte of FF means "not set" and reads as the parameter's default; stored
// bytes are always 7-bit. Two-byte values are two 7-bit bytes, high first (value = high * 128 +
// low); four-byte values (Master Tune) are four nibbles, high first, of one 16-bit number.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Listeners.h"
#include "xg/XGCapabilities.h"
#include "xg/XGTables.h"

namespace cadenzo {

class TSysExEvent;

// One parameter position of one block instance.
struct TXGParamRef {
    TXGParamTables Block = xtunknown;
    int Instance = 0;  // part, insertion effect, A/D part or drum setup, from 0
    int Note = 0;      // drum setups only: 13-91
    int Position = 0;  // the address low byte
};

// What a stored change touched, as the memory announces it. Block xtunknown: anything may have
// changed (the memory was loaded, or the port and its counts are new). Instance, Note or
// Position -1: every instance, note or position of the block.
struct TXGChange {
    TXGParamTables Block = xtunknown;
    int Instance = -1;
    int Note = -1;
    int Position = -1;
    int Size = 0;  // bytes from Position

    bool Everything() const { return Block == xtunknown; }
    // Whether the change may have touched the value at a position of a block instance.
    bool Touches(TXGParamTables block, int instance, int note, int position) const;
};

// What reading messages into the memory met: how many bulk dumps it read, and which it skipped
// because their checksum is wrong (their indexes among the messages read).
struct TXGReadReport {
    int BulkDumps = 0;
    std::vector<size_t> BadChecksums;
};

// Whether an XG bulk dump's checksum is right: its bytes from the byte count to the checksum
// add up to a multiple of 128.
bool XGBulkDumpChecksumRight(const TSysExEvent& dump);

class TXGMemory {
public:
    // Hears every parameter change that is sent (the port is in the event's port byte).
    using TSender = std::function<void(const TSysExEvent& message)>;
    using TListener = std::function<void(const TXGChange& change)>;

    static constexpr int MaxParts = 128;
    static constexpr int MaxDrumSetups = 8;
    // Master Tune is a 16-bit number sent as four nibbles: 0-2047, -102.4 to +102.3 cents.
    static constexpr int MasterTuneCentre = 1024;
    static constexpr int MasterTuneHighest = 2047;

    explicit TXGMemory(TSender sender = {});
    ~TXGMemory();
    TXGMemory(const TXGMemory&) = delete;
    TXGMemory& operator=(const TXGMemory&) = delete;

    // Hears each change of what the memory holds, once it is stored: every SetValue (also one
    // that stores the same value again), a load, an EQ preset, a drum setup's kit type for
    // default data, a new port. Editors refresh from these notices.
    [[nodiscard]] TListenerSubscription Subscribe(TListener listener) {
        return listeners_.Subscribe(std::move(listener));
    }

    // --- the port --------------------------------------------------------------------------
    // The port the memory stands for (its messages carry it) and what its module has.
    void SetPort(int port, const TXGCapabilities& capabilities);
    int Port() const { return port_; }
    // Reallocates the insertion and A/D memories when their counts change and keeps every
    // current selection within its count.
    void ReadPortCapabilities(const TXGCapabilities& capabilities);
    const TXGCapabilities& Capabilities() const { return caps_; }
    int ExtensionLevel() const { return caps_.Extensions; }

    // --- the memory --------------------------------------------------------------------------
    // The bytes of one block instance (index 0 is the block's first position), or nullptr when
    // it has none or is outside the limits. Part, VL, additional and drum setup blocks are made
    // (filled with FF) only with create.
    uint8_t* BlockMemory(TXGParamTables block, int instance, bool create, int note = 0);
    // The same for reading: never makes a block.
    const uint8_t* BlockBytes(TXGParamTables block, int instance, int note = 0) const;
    // The value (see the class comment); the default when not set; -1 outside the block.
    int GetValue(TXGParamTables block, int position, int note = 0, int instance = 0) const;
    int GetDefault(TXGParamTables block, int position, int note = 0, int instance = 0) const;
    // Stores the value of size 1, 2 or 4 bytes at the position and sends it to the port as
    // one parameter change (also when it did not change). Detune (part position 09) takes the
    // byte and stores its two nibbles. False, changing nothing, outside the limits.
    bool SetValue(int value, TXGParamTables block, int note, int instance, int size, int position);
    bool SetValue(const TXGParamRef& at, int value);
    // As an editor sets a parameter: an effect type (MSB*128+LSB) through SetEffectType, so
    // that its parameters take the new type's defaults; anything else through SetValue. False
    // for a value the parameter cannot take.
    bool EditValue(const TXGParamRef& at, int value);
    // Whether the port's module has the parameter (true outside the block).
    bool IsAvailable(TXGParamTables block, int position) const;

    // --- effects and EQ ---------------------------------------------------------------------
    // The index of the effect's current type in its list (see FindXGEffectType).
    int FindEffectType(TEffectType effect, int instance = 0) const;
    struct TSlot {
        int Position;
        int Size;
    };
    // Where parameter n (1-16) of the effect's current type lives.
    TSlot EffectParamSlot(TEffectType effect, int instance, int n) const;
    // Chooses a type by its list index and gives its 16 parameters their defaults (each sent).
    void SetEffectType(TEffectType effect, int instance, int typeIndex);
    void ResetEffectParams(TEffectType effect, int instance);
    // Copies the preset of EQ type 0-4 (others: type 0) into positions 01-14, sending nothing.
    void LoadEqPreset(int type);

    // --- loading and writing ----------------------------------------------------------------
    // The memory anew from parameter changes and bulk dumps in the order a module receives
    // them (the last of two for one parameter wins; an effect type resets its effect's
    // parameters and an EQ type its bands, as on the module, and the values after them in the
    // same dump are stored over those). Loading sends nothing and leaves the memory unmodified.
    // Parameter changes of another length than 9, 10 or 12 bytes, messages that address an
    // instance, note or position outside the limits and bulk dumps whose checksum is wrong
    // (reported) are ignored; a dump's bytes past its block's end too.
    TXGReadReport Load(const std::vector<const TSysExEvent*>& messages);
    // The same on top of what the memory holds (a set-up read from a file): the memory counts
    // as modified when a value changed, so that it is written back. Nothing is sent.
    TXGReadReport Receive(const std::vector<const TSysExEvent*>& messages);
    // Whether a message sets only values the memory writes back (so that writing the memory
    // replaces it): a parameter change of an instance the port declares, of positions written
    // now, or a bulk dump with a right checksum of such an instance within its block.
    bool Replaces(const TSysExEvent& message) const;
    // A message the memory reads but does not replace (it also sets bytes the memory does not
    // write back) with the values the memory holds put in the bytes it does write back, so that
    // it agrees with the memory wherever it stands; nothing when it agrees already or the memory
    // does not read it.
    std::optional<std::vector<uint8_t>> Updated(const TSysExEvent& message) const;
    // The messages of every value that differs from its default, in write-back order: system,
    // effect 1, multi EQ, insertion effects, parts (VL and additional parts at their extension
    // levels), A/D parts, A/D system, drum setups.
    std::vector<std::vector<uint8_t>> Messages() const;
    bool Modified() const { return modified_; }
    void ClearModified() { modified_ = false; }

    // Every parameter whose value differs from its default, as the song would be written:
    // in write-back order.
    std::vector<TXGParamRef> ChangedParameters() const;
    // Finds a parameter of a block instance by its name (for effect parameters the slot the
    // current type uses); Block is xtunknown when there is none.
    TXGParamRef FindParam(TXGParamTables block, int instance, int note,
                          const std::string& name) const;
    // Whether the parameter may take the value: effect parameters within the current type's
    // range, effect types one of their list's MSB*128+LSB, others within their size.
    bool IsValidValue(const TXGParamRef& at, int value) const;
    // The lowest and highest value (for effect types the range of MSB*128+LSB); false when the
    // position holds no parameter that is written now.
    bool ValueRange(const TXGParamRef& at, int& low, int& high) const;
    // The instances of a block that are written back: the port's parts, insertion effects, A/D
    // parts and drum setups (VL and additional parts only at their extension levels).
    int InstanceCount(TXGParamTables block) const { return writtenInstances(block); }
    // The value text of a parameter (effect parameters by the current type's rule).
    std::string ValueText(const TXGParamRef& at, const TDisplaySettings& display = {}) const;
    // The display name (effect parameters by the current type's parameter name when known).
    std::string ParamName(const TXGParamRef& at) const;

    // The drum kit (0-36) whose per-note defaults a drum setup (0-7) uses: the one chosen for
    // it, else the kit of the parts that play it (by their bank and program); -1 when not known
    // (no part plays the setup, or parts of different kits), and then every value the song set
    // is kept.
    int KitTypeForDefaultData(int setup) const;
    int KitOfSetup(int setup) const;
    // The kit a drum part (part mode not 0) plays by its bank and program; -1 for a normal
    // part or a bank and program of no kit.
    int KitOfPart(int part) const;
    // Chooses the kit of a drum setup (-1: by its parts again). Loading forgets the choice.
    void SetKitTypeForDefaultData(int setup, int kit);

private:
    int instanceLimit(TXGParamTables block) const;
    bool validInstance(TXGParamTables block, int instance, int note) const;
    int recordDefaultByte(TXGParamTables block, int position) const;
    void resetMemory();
    void resetBlockToDefaults(TXGParamTables block, uint8_t* memory) const;
    // Whether a position's value is written back now (kind, extension level, effect layout).
    bool isWritten(TXGParamTables block, int instance, int note, int position) const;
    bool differs(TXGParamTables block, int instance, int note, int position) const;
    // Whether a byte at the position belongs to a value that write-back writes, so that a
    // message setting it may be replaced.
    bool isCarried(TXGParamTables block, int instance, int position) const;
    int writtenInstances(TXGParamTables block) const;
    // The block, instance, note and position a parameter change addresses, if the memory can
    // hold it.
    bool decode(const TSysExEvent& message, TXGParamRef& at, int& size) const;
    // The same for a bulk dump, whatever its checksum: size is its count of data bytes.
    bool decodeBulkDump(const TSysExEvent& message, TXGParamRef& at, int& size) const;
    // The block instance an address (high, mid, low) of the area names.
    TXGParamRef addressed(TXGParamTables block, int high, int mid, int low) const;
    // Reads the messages as a module receives them; true in changed when a stored byte did.
    TXGReadReport receiveAll(const std::vector<const TSysExEvent*>& messages, bool& changed);
    // Stores received bytes from a position on, with what the module does on an EQ type or
    // an effect type; bytes past the block's end are dropped.
    bool storeReceived(const TXGParamRef& at, const uint8_t* bytes, int size);
    // Message bytes for a value held in memory bytes.
    std::vector<uint8_t> buildMessage(TXGParamTables block, int instance, int note, int position,
                                      const uint8_t* bytes, int size) const;
    void send(const std::vector<uint8_t>& message);
    TEffectType effectAt(TXGParamTables block, int position) const;
    // The index of the effect's current type when the tables list it exactly, else -1.
    int exactEffectType(TEffectType effect, int instance) const;
    const XGEffectParamInfo* effectParamInfo(const TXGParamRef& at) const;

    void announce(const TXGChange& change) const;

    TSender sender_;
    TListeners<const TXGChange&> listeners_;
    bool loading_ = false;  // a load announces once, when it is done
    int port_ = 0;
    TXGCapabilities caps_;
    std::array<uint8_t, 8> kitTypes_{};
    std::array<uint8_t, 21> multiEq_{};
    std::array<uint8_t, 16> system_{};
    std::array<uint8_t, 64> adSetup_{};
    std::array<uint8_t, 118> effect1_{};
    std::array<std::unique_ptr<std::array<uint8_t, 128>>, MaxParts> parts_;
    std::array<std::unique_ptr<std::array<uint8_t, 23>>, MaxParts> vlParts_;
    std::array<std::unique_ptr<std::array<uint8_t, 24>>, MaxParts> addParts_;
    std::array<std::array<std::unique_ptr<std::array<uint8_t, 16>>, XGDrumNoteCount>, MaxDrumSetups>
        drums_;
    std::vector<std::array<uint8_t, 68>> insertions_;
    std::vector<std::array<uint8_t, 97>> adParts_;
    bool modified_ = false;
    // The bytes of the value at a position as write-back writes them: a byte never set is the
    // default's.
    std::vector<uint8_t> valueBytesAt(TXGParamTables block, int instance, int note,
                                      int position) const;
    // The messages of one block instance's values that differ from their defaults.
    void collectBlock(TXGParamTables block, int instance, int note,
                      std::vector<std::vector<uint8_t>>& messages) const;
};

}  // namespace cadenzo
