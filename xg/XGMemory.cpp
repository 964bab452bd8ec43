/*
 * Keeps an image of an XG module's parameter memory, one byte array per block and instance. The
 * byte 0xFF marks positions never set, and reads of such positions fall back to computed defaults.
 * Edits store bytes, send a parameter change through the sender and announce what they touched.
 * Load and Receive decode parameter changes and bulk dumps without sending or announcing one by
 * one. Messages, Updated, Replaces and ChangedParameters go the other way: they write out only
 * values that differ from their defaults, for the instances the port's capabilities allow. Drum
 * setup defaults depend on a kit, either chosen explicitly or found from the parts that play the
 * setup.
 */
#include "xg/XGMemory.h"

#include <algorithm>
#include <optional>
#include <span>

#include "core/TrackEvent.h"

namespace cadenzo {
namespace {

// Data bytes are below 0x80, so 0xFF can never be a received value and safely marks "unset".
constexpr uint8_t notSet = 0xFF;

bool isEffectBlock(TXGParamTables block) {
    return block == xteffect1 || block == xteffect2;
}

// The bytes of a value of the kind, as a message carries them.
std::vector<uint8_t> valueBytes(int value, int kind) {
    // Values are encoded the way a message carries them, by the kind's size. For example, 300 as
    // two bytes is 02 2C, and 0x5A as a nibble pair is 05 0A.
    switch (XGKindSize(static_cast<uint8_t>(kind))) {
        case 2:
            if (kind == xkNibblePair)
                return {static_cast<uint8_t>((value >> 4) & 0x0F),
                        static_cast<uint8_t>(value & 0x0F)};
            return {static_cast<uint8_t>((value >> 7) & 0x7F), static_cast<uint8_t>(value & 0x7F)};
        case 4:
            // A 16-bit number, one nibble a byte, high first.
            return {static_cast<uint8_t>((value >> 12) & 0x0F),
                    static_cast<uint8_t>((value >> 8) & 0x0F),
                    static_cast<uint8_t>((value >> 4) & 0x0F), static_cast<uint8_t>(value & 0x0F)};
        default:
            // One-byte values keep only their low 7 bits.
            return {static_cast<uint8_t>(value & 0x7F)};
    }
}

}  // namespace

bool TXGChange::Touches(TXGParamTables block, int instance, int note, int position) const {
    if (Everything()) return true;
    if (Block != block) return false;
    // A negative instance or note in the change means any.
    if (Instance >= 0 && Instance != instance) return false;
    if (Note >= 0 && Note != note) return false;
    // A value may start before the changed bytes (the second byte of a two-byte value).
    return Position < 0 || (position + 3 >= Position && position < Position + std::max(Size, 1));
}

TXGMemory::TXGMemory(TSender sender) : sender_(std::move(sender)) {
    // The insertion and A/D part arrays start empty; only ReadPortCapabilities sizes them.
    caps_.DrumSetups = MaxDrumSetups;
    resetMemory();
}

TXGMemory::~TXGMemory() = default;

// --- the port ---------------------------------------------------------------------------------

void TXGMemory::SetPort(int port, const TXGCapabilities& capabilities) {
    // A negative port becomes 0.
    port_ = std::max(0, port);
    ReadPortCapabilities(capabilities);
}

void TXGMemory::announce(const TXGChange& change) const {
    // While loading, each store stays silent; Load and Receive announce the whole memory once at
    // the end.
    if (!loading_) listeners_.Announce(change);
}

void TXGMemory::ReadPortCapabilities(const TXGCapabilities& capabilities) {
    // Values are clamped so that the array sizes and instance loops below stay bounded.
    caps_.Parts = std::clamp(capabilities.Parts, 0, MaxParts);
    caps_.ADParts = std::clamp(capabilities.ADParts, 0, 128);
    caps_.DrumSetups = std::clamp(capabilities.DrumSetups, 0, MaxDrumSetups);
    caps_.Effects = std::clamp(capabilities.Effects, 0, 128);
    caps_.Extensions = std::clamp(capabilities.Extensions, 0, 255);
    // Resizing keeps the existing insertion blocks, gives new ones their defaults and drops the
    // tail when the count shrinks.
    if (static_cast<int>(insertions_.size()) != caps_.Effects) {
        const size_t old = insertions_.size();
        insertions_.resize(static_cast<size_t>(caps_.Effects));
        for (size_t i = old; i < insertions_.size(); ++i)
            resetBlockToDefaults(xteffect2, insertions_[i].data());
    }
    if (static_cast<int>(adParts_.size()) != caps_.ADParts) {
        const size_t old = adParts_.size();
        adParts_.resize(static_cast<size_t>(caps_.ADParts));
        for (size_t i = old; i < adParts_.size(); ++i)
            resetBlockToDefaults(xtadpart, adParts_[i].data());
    }
    // The empty change stands for the whole memory.
    announce({});
}

// --- the memory -------------------------------------------------------------------------------

int TXGMemory::instanceLimit(TXGParamTables block) const {
    // This is the number of storage slots. Parts and drum setups use the fixed maximums whatever
    // the port has; writtenInstances is what limits output.
    switch (block) {
        case xteffect2:
            return static_cast<int>(insertions_.size());
        case xtmultipart:
        case xtmultipartvl:
        case xtmultipartadd:
            return MaxParts;
        case xtadpart:
            return static_cast<int>(adParts_.size());
        case xtdrumsetup:
            return MaxDrumSetups;
        case xtunknown:
            return 0;
        default:
            return 1;
    }
}

bool TXGMemory::validInstance(TXGParamTables block, int instance, int note) const {
    if (instance < 0 || instance >= instanceLimit(block)) return false;
    return block != xtdrumsetup || (note >= XGFirstDrumNote && note <= XGLastDrumNote);
}

// Only these instances are written out. VL part blocks need extension level 1, and the additional
// part blocks need level 2.
int TXGMemory::writtenInstances(TXGParamTables block) const {
    switch (block) {
        case xtmultipart:
            return caps_.Parts;
        case xtmultipartvl:
            return caps_.Extensions >= 1 ? caps_.Parts : 0;
        case xtmultipartadd:
            return caps_.Extensions >= 2 ? caps_.Parts : 0;
        case xtdrumsetup:
            return caps_.DrumSetups;
        default:
            return instanceLimit(block);
    }
}

// The fixed blocks always exist. Part and drum-note blocks are allocated only when create is set,
// and they start all unset so that reads give defaults. An invalid instance or note, or an
// unallocated slot without create, gives null.
uint8_t* TXGMemory::BlockMemory(TXGParamTables block, int instance, bool create, int note) {
    if (!validInstance(block, instance, note)) return nullptr;
    const auto i = static_cast<size_t>(instance);
    auto make = [create](auto& slot) -> uint8_t* {
        if (!slot && create) {
            slot = std::make_unique<typename std::decay_t<decltype(slot)>::element_type>();
            slot->fill(notSet);
        }
        return slot ? slot->data() : nullptr;
    };
    switch (block) {
        case xtsystem:
            return system_.data();
        case xteffect1:
            return effect1_.data();
        case xtmultieq:
            return multiEq_.data();
        case xtadsetup:
            return adSetup_.data();
        case xteffect2:
            return insertions_[i].data();
        case xtadpart:
            return adParts_[i].data();
        case xtmultipart:
            return make(parts_[i]);
        case xtmultipartvl:
            return make(vlParts_[i]);
        case xtmultipartadd:
            return make(addParts_[i]);
        case xtdrumsetup:
            return make(drums_[i][static_cast<size_t>(note - XGFirstDrumNote)]);
        default:
            return nullptr;
    }
}

const uint8_t* TXGMemory::BlockBytes(TXGParamTables block, int instance, int note) const {
    // With create false nothing is allocated, so this const view changes no state.
    return const_cast<TXGMemory*>(this)->BlockMemory(block, instance, false, note);
}

// This is the byte a fixed block starts with. An unknown position gives 0.
int TXGMemory::recordDefaultByte(TXGParamTables block, int position) const {
    const XGParamInfo* param = XGParam(block, position);
    if (!param) return 0;
    // Effect parameters start as the initial type of their effect has them.
    const XGParamInfo* owner = param;
    // The low byte of a two-byte effect parameter takes its effect data from the position before
    // it.
    if (param->Kind == xkEffectParamLSB) owner = XGParam(block, position - 1);
    if (owner->Kind != xkEffectParam && owner->Kind != xkEffectParam2) return param->Default;
    // EffectRef packs the effect in its low byte and the 1-based parameter number n in the next
    // byte.
    const TEffectType effect = static_cast<TEffectType>(owner->EffectRef & 0xFF);
    const int n = static_cast<int>((owner->EffectRef >> 8) & 0xFF);
    const XGEffectInfo& info = XGEffect(effect);
    const int value = XGEffectDefaults(
        static_cast<int>(info.Types[info.InitialType].DefaultsRow))[static_cast<size_t>(n - 1)];
    // A two-byte default is split into 7-bit halves. For example, 200 stores 0x01 at the
    // xkEffectParam2 position and 0x48 after it.
    if (param->Kind == xkEffectParam) return value & 0x7F;
    if (param->Kind == xkEffectParam2) return (value >> 7) & 0x7F;
    return value & 0x7F;
}

void TXGMemory::resetBlockToDefaults(TXGParamTables block, uint8_t* memory) const {
    const XGBlockInfo& info = XGBlock(block);
    // Block positions First to Last map to memory indexes starting at 0.
    for (int p = info.First; p <= info.Last; ++p)
        memory[p - info.First] = static_cast<uint8_t>(recordDefaultByte(block, p));
}

void TXGMemory::resetMemory() {
    // Chosen kits are forgotten, and the on-demand blocks are dropped so that they read as
    // defaults again.
    kitTypes_.fill(notSet);
    for (auto& part : parts_)
        part.reset();
    for (auto& part : vlParts_)
        part.reset();
    for (auto& part : addParts_)
        part.reset();
    for (auto& setup : drums_)
        for (auto& note : setup)
            note.reset();
    // Filling first leaves any array byte that the defaults pass does not reach unset.
    system_.fill(notSet);
    effect1_.fill(notSet);
    multiEq_.fill(notSet);
    adSetup_.fill(notSet);
    resetBlockToDefaults(xtsystem, system_.data());
    resetBlockToDefaults(xteffect1, effect1_.data());
    resetBlockToDefaults(xtmultieq, multiEq_.data());
    resetBlockToDefaults(xtadsetup, adSetup_.data());
    for (auto& effect : insertions_)
        resetBlockToDefaults(xteffect2, effect.data());
    for (auto& part : adParts_)
        resetBlockToDefaults(xtadpart, part.data());
}

int TXGMemory::GetDefault(TXGParamTables block, int position, int note, int instance) const {
    const XGParamInfo* param = XGParam(block, position);
    // A result of -1 means no known default. differs() then treats any stored value as changed, so
    // the song's value is kept.
    if (!param) return -1;
    const XGParamInfo* next = XGParam(block, position + 1);
    switch (param->Kind) {
        case xkTwoByte:
        case xkEffectType:
            // The default is the MSB default times 128 plus the next position's default; for
            // example, 0x40 and 0x00 give 8192.
            return param->Default * 128 + (next ? next->Default : 0);
        case xkEffectParam:
        case xkEffectParam2: {
            // A type the tables do not know exactly has no known defaults: every value the song
            // sets is kept.
            const TEffectType effect = static_cast<TEffectType>(param->EffectRef & 0xFF);
            const int n = static_cast<int>((param->EffectRef >> 8) & 0xFF);
            const int type = exactEffectType(effect, instance);
            if (type < 0) return -1;
            return XGEffectDefaults(static_cast<int>(
                XGEffect(effect).Types[type].DefaultsRow))[static_cast<size_t>(n - 1)];
        }
        case xkFourNibbles:
            return MasterTuneCentre;
        case xkReceiveChannel:
            // Each part receives on its own index as channel by default.
            return instance;
        case xkPartDefault:
            // Index 9 is the tenth part, which has a default of its own.
            return instance == 9 ? param->Part10Default : param->Default;
        case xkDrumSetup: {
            // Unknown when no part, or parts of different kits, play the setup: the song's
            // values are then kept.
            const int kit = KitTypeForDefaultData(instance);
            return kit < 0 ? -1 : XGDrumDefault(kit, note, position);
        }
        case xkEqBand: {
            const int type = GetValue(xtmultieq, 0);
            if (type < 0 || type > 4) return -1;
            // The EQ type sits at position 0, so band position p reads preset entry p-1. Only
            // types 0-4 have presets.
            return XGEqPreset(type)[static_cast<size_t>(position - 1)];
        }
        case xkNibblePair:
            // For example, defaults 5 and 10 give 0x5A.
            return (param->Default & 0x0F) * 16 + (next ? next->Default & 0x0F : 0);
        case xkPlain:
        case xkPlain10:
        case xkPlain11:
        case xkEqType:
        case xkProgram:
            return param->Default;
        default:
            return -1;
    }
}

int TXGMemory::GetValue(TXGParamTables block, int position, int note, int instance) const {
    const XGParamInfo* param = XGParam(block, position);
    if (!param) return -1;
    // The result is the stored value if every byte of it is set. It is the default if the block is
    // missing, if the value would run past the block's end, or if any byte is unset.
    const uint8_t* memory = BlockBytes(block, instance, note);
    const int size = XGKindSize(param->Kind);
    if (!memory || position + size - 1 > XGBlock(block).Last)
        return GetDefault(block, position, note, instance);
    const uint8_t* bytes = memory + (position - XGBlock(block).First);
    for (int i = 0; i < size; ++i)
        if (bytes[i] == notSet) return GetDefault(block, position, note, instance);
    if (param->Kind == xkNibblePair) return (bytes[0] & 0x0F) * 16 + (bytes[1] & 0x0F);
    // For example, stored bytes 01 10 give 144.
    if (size == 2) return bytes[0] * 128 + bytes[1];
    if (size == 4)
        return (bytes[0] & 0x0F) << 12 | (bytes[1] & 0x0F) << 8 | (bytes[2] & 0x0F) << 4 |
               (bytes[3] & 0x0F);
    return bytes[0];
}

bool TXGMemory::SetValue(int value, TXGParamTables block, int note, int instance, int size,
                         int position) {
    const XGParamInfo* param = XGParam(block, position);
    // A position unknown to the tables, or an invalid instance or note, changes nothing and
    // returns false.
    if (!param || !validInstance(block, instance, note)) return false;
    std::vector<uint8_t> bytes;
    // Detune is stored as a nibble pair whatever size the caller asks for.
    if (block == xtmultipart && position == 0x09)
        bytes = valueBytes(value, xkNibblePair);  // Detune: the byte as two nibbles
    else if (size == 2)
        bytes = valueBytes(value, xkTwoByte);
    else if (size == 4)
        bytes = valueBytes(value, xkFourNibbles);
    else
        bytes = valueBytes(value, xkPlain);
    // A value that would overrun the block's last position is refused before anything is
    // allocated.
    if (position + static_cast<int>(bytes.size()) - 1 > XGBlock(block).Last) return false;
    uint8_t* memory = BlockMemory(block, instance, true, note);
    if (!memory) return false;
    uint8_t* at = memory + (position - XGBlock(block).First);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // modified_ is set only when a byte actually changes; the message is sent and announced
        // either way.
        if (at[i] != bytes[i]) modified_ = true;
        at[i] = bytes[i];
    }
    // The sender is empty while receiving, so stores made during Load and Receive send nothing.
    send(buildMessage(block, instance, note, position, bytes.data(),
                      static_cast<int>(bytes.size())));
    announce({block, instance, block == xtdrumsetup ? note : -1, position,
              static_cast<int>(bytes.size())});
    return true;
}

bool TXGMemory::SetValue(const TXGParamRef& at, int value) {
    const XGParamInfo* param = XGParam(at.Block, at.Position);
    if (!param) return false;
    // The size comes from the parameter's kind.
    return SetValue(value, at.Block, at.Note, at.Instance, XGKindSize(param->Kind), at.Position);
}

bool TXGMemory::EditValue(const TXGParamRef& at, int value) {
    // The value must lie in ValueRange and, for most kinds, have a name under its rule.
    if (!IsValidValue(at, value) || !validInstance(at.Block, at.Instance, at.Note)) return false;
    if (XGParam(at.Block, at.Position)->Kind == xkEffectType) {
        const TEffectType effect = effectAt(at.Block, at.Position);
        // Changing the type also resets every parameter of the effect to the new type's defaults,
        // and each of those is sent.
        SetEffectType(effect, at.Instance, FindXGEffectType(effect, value >> 7, value & 0x7F));
        return true;
    }
    if (XGParam(at.Block, at.Position)->Kind == xkEqType) {
        // The bands take the type's preset, as the module does; only the type is sent. The
        // same type again still resets bands that were set on their own.
        const auto preset = XGEqPreset(value);
        // Only this comparison can mark the bands modified, because LoadEqPreset writes them
        // without going through SetValue.
        if (!std::equal(preset.begin(), preset.end(), multiEq_.begin() + 1)) modified_ = true;
        LoadEqPreset(value);
        return SetValue(at, value);
    }
    return SetValue(at, value);
}

bool TXGMemory::IsAvailable(TXGParamTables block, int position) const {
    const XGParamInfo* param = XGParam(block, position);
    // A position the tables do not know counts as available.
    return !param || caps_.Extensions >= param->Level;
}

// Builds F0 43 1F 4C hh mm ll, the data bytes, then F7. For example, drum setup 1, note 36,
// position 1 with value 64 gives F0 43 1F 4C 31 24 01 40 F7.
std::vector<uint8_t> TXGMemory::buildMessage(TXGParamTables block, int instance, int note,
                                             int position, const uint8_t* bytes, int size) const {
    const XGBlockInfo& info = XGBlock(block);
    uint8_t high = info.High, mid = info.Mid;
    const auto low = static_cast<uint8_t>(position);
    switch (info.Mode) {
        case 1:
            // Mode 1 blocks carry the instance in the mid byte.
            mid = static_cast<uint8_t>(instance);
            break;
        case 3:
            high = static_cast<uint8_t>(0x30 + instance);
            mid = static_cast<uint8_t>(note);
            break;
        default:
            // The A/D system block has one instance: its positions are the low byte.
            break;
    }
    std::vector<uint8_t> message;
    message.reserve(static_cast<size_t>(size) + 8);
    for (uint8_t b : {uint8_t{0xF0}, uint8_t{0x43}, uint8_t{0x1F}, uint8_t{0x4C}, high, mid, low})
        message.push_back(b);
    for (int i = 0; i < size; ++i)
        message.push_back(bytes[i]);
    message.push_back(0xF7);
    return message;
}

void TXGMemory::send(const std::vector<uint8_t>& message) {
    if (!sender_) return;
    // The bytes travel as a system-exclusive event on the memory's port.
    TSysExEvent event(message);
    event.Port = static_cast<uint8_t>(port_);
    sender_(event);
}

// --- effects and EQ -------------------------------------------------------------------------

int TXGMemory::exactEffectType(TEffectType effect, int instance) const {
    const XGEffectInfo& info = XGEffect(effect);
    const int value = GetValue(info.Block, info.TypePosition, 0, instance);
    const int type = FindEffectType(effect, instance);
    if (type < 0) return -1;
    const XGEffectTypeInfo& found = info.Types[type];
    return found.MSB * 128 + found.LSB == value ? type : -1;
}

// Looks up the stored type value among the effect's listed types. An unset value with no default
// gives -1.
int TXGMemory::FindEffectType(TEffectType effect, int instance) const {
    const XGEffectInfo& info = XGEffect(effect);
    const int value = GetValue(info.Block, info.TypePosition, 0, instance);
    if (value < 0) return -1;
    return FindXGEffectType(effect, value >> 7, value & 0x7F);
}

// Gives parameter n's position and size. n is clamped to 1-16. Variation parameters 1-10 are two
// bytes at the one-byte positions. Insertion parameters 1-10 move to their two-byte positions only
// when the current type is a two-byte type.
TXGMemory::TSlot TXGMemory::EffectParamSlot(TEffectType effect, int instance, int n) const {
    const XGEffectInfo& info = XGEffect(effect);
    n = std::clamp(n, 1, 16);
    TSlot slot{info.OneBytePositions[n - 1], 1};
    if (n <= 10 && effect == e1variation) slot.Size = 2;
    if (n <= 10 && effect == e2insertion) {
        const int type = FindEffectType(effect, instance);
        if (type >= 0 && info.Types[type].TwoByte) slot = {info.TwoBytePositions[n - 1], 2};
    }
    return slot;
}

void TXGMemory::SetEffectType(TEffectType effect, int instance, int typeIndex) {
    const XGEffectInfo& info = XGEffect(effect);
    // A type index outside the list, or an invalid instance, is ignored.
    if (typeIndex < 0 || typeIndex > info.LastType || !validInstance(info.Block, instance, 0))
        return;
    // modified_ is set even when the same type is chosen again, because the reset can still change
    // parameters.
    modified_ = true;
    const XGEffectTypeInfo& type = info.Types[typeIndex];
    SetValue(type.MSB * 128 + type.LSB, info.Block, 0, instance, 2, info.TypePosition);
    ResetEffectParams(effect, instance);
}

void TXGMemory::ResetEffectParams(TEffectType effect, int instance) {
    const XGEffectInfo& info = XGEffect(effect);
    const int type = exactEffectType(effect, instance);
    // With an unknown type, only bytes that already exist are cleared. BlockMemory is called
    // without create, so nothing is allocated.
    if (type < 0) {
        // What an unknown type's parameters start as is not known: they are left unset, so that
        // only what the song sets is kept.
        uint8_t* memory = BlockMemory(info.Block, instance, false);
        if (!memory) return;
        const XGBlockInfo& block = XGBlock(info.Block);
        for (int p = block.First; p <= block.Last; ++p) {
            const XGParamInfo& param = block.Params[p - block.First];
            const XGParamInfo& owner =
                param.Kind == xkEffectParamLSB ? block.Params[p - 1 - block.First] : param;
            // Both bytes of a two-byte parameter are cleared, because the LSB byte is judged by
            // its owner.
            if ((owner.Kind == xkEffectParam || owner.Kind == xkEffectParam2) &&
                static_cast<TEffectType>(owner.EffectRef & 0xFF) == effect)
                memory[p - block.First] = notSet;
        }
        return;
    }
    const auto defaults = XGEffectDefaults(static_cast<int>(info.Types[type].DefaultsRow));
    // All sixteen parameters are stored through SetValue, so while editing each one is sent and
    // announced.
    for (int n = 1; n <= 16; ++n) {
        const TSlot slot = EffectParamSlot(effect, instance, n);
        SetValue(defaults[static_cast<size_t>(n - 1)], info.Block, 0, instance, slot.Size,
                 slot.Position);
    }
}

void TXGMemory::LoadEqPreset(int type) {
    const auto preset = XGEqPreset(type);
    // The bands are written straight into memory from position 1, without a message, as the module
    // does on its own.
    std::copy(preset.begin(), preset.end(), multiEq_.begin() + 1);
    announce({xtmultieq, 0, -1, 1, static_cast<int>(preset.size())});
}

TEffectType TXGMemory::effectAt(TXGParamTables block, int position) const {
    if (block == xteffect2) return e2insertion;
    // Positions below 0x20 belong to reverb, 0x20-0x3F to chorus, and 0x40 upward to variation.
    if (position >= 0x40) return e1variation;
    if (position >= 0x20) return e1chorus;
    return e1reverb;
}

// --- the song ---------------------------------------------------------------------------------

TXGParamRef TXGMemory::addressed(TXGParamTables block, int high, int mid, int low) const {
    TXGParamRef at{block, 0, 0, low};
    // Mode 3 blocks carry the setup in the low nibble of the high byte and the note in the mid
    // byte. Other modes use instance 0.
    switch (XGBlock(block).Mode) {
        case 1:
            at.Instance = mid;
            break;
        case 3:
            at.Instance = high & 0x0F;
            at.Note = mid;
            break;
        default:
            break;
    }
    return at;
}

bool TXGMemory::decode(const TSysExEvent& message, TXGParamRef& at, int& size) const {
    // length is the total message size. 9, 10 and 12 bytes carry 1, 2 and 4 data bytes. For
    // example, a 9-byte change to 08 00 07 stores one byte at part 0, position 7.
    const int length = message.SysExLength + 1;
    if (!message.IsYamahaXG() || message.IsXGBulkDump() || !message.IsComplete()) return false;
    if (length != 9 && length != 10 && length != 12) return false;
    // Every address and data byte must be 7-bit.
    for (int i = 4; i < length - 1; ++i)
        if (message.ByteAt(i) & 0x80) return false;
    const XGAddressArea& area = XGArea(FindXGArea(message));
    if (area.Block == xtunknown) return false;
    at = addressed(area.Block, message.ByteAt(4), message.ByteAt(5), message.ByteAt(6));
    size = length == 9 ? 1 : length == 10 ? 2 : 4;
    if (!validInstance(at.Block, at.Instance, at.Note)) return false;
    // Both the first and the last byte of the value must be known positions.
    return XGParam(at.Block, at.Position) && XGParam(at.Block, at.Position + size - 1);
}

// A bulk dump: F0 43 0n 4C bh bl hh mm ll, bh*128+bl data bytes, the checksum, F7.
constexpr int bulkDataOffset = 9;

bool XGBulkDumpChecksumRight(const TSysExEvent& dump) {
    int sum = 0;
    // The sum runs from the byte count through the checksum, stopping at the F7.
    for (int i = 4; i < dump.SysExLength; ++i)
        sum += dump.ByteAt(i);
    return sum % 128 == 0;
}

bool TXGMemory::decodeBulkDump(const TSysExEvent& message, TXGParamRef& at, int& size) const {
    if (!message.IsYamahaXG() || !message.IsXGBulkDump() || !message.IsComplete()) return false;
    for (int i = 4; i < message.SysExLength; ++i)
        if (message.ByteAt(i) & 0x80) return false;
    const XGAddressArea& area = XGArea(FindXGArea(message));
    if (area.Block == xtunknown) return false;
    at = addressed(area.Block, message.ByteAt(6), message.ByteAt(7), message.ByteAt(8));
    // The size comes from the byte count; the data starts at bulkDataOffset.
    size = message.ByteAt(4) * 128 + message.ByteAt(5);
    return validInstance(at.Block, at.Instance, at.Note) && XGParam(at.Block, at.Position);
}

// Bytes past the block's last position are dropped. The result tells whether any stored byte
// changed.
bool TXGMemory::storeReceived(const TXGParamRef& at, const uint8_t* bytes, int size) {
    uint8_t* memory = BlockMemory(at.Block, at.Instance, true, at.Note);
    if (!memory) return false;
    const XGBlockInfo& info = XGBlock(at.Block);
    bool changed = false;
    for (int i = 0; i < size && at.Position + i <= info.Last; ++i) {
        const int p = at.Position + i;
        changed |= memory[p - info.First] != bytes[i];
        memory[p - info.First] = bytes[i];
        // As on the module: an EQ type brings its bands, an effect type (both bytes) its
        // parameters' defaults; what follows in the same message is stored over them.
        if (at.Block == xtmultieq && p == 0) LoadEqPreset(bytes[i]);
        // Only a message that carries both type bytes resets the parameters; a lone type byte
        // leaves them as they are.
        if (i > 0 && isEffectBlock(at.Block) && XGParam(at.Block, p - 1)->Kind == xkEffectType)
            ResetEffectParams(effectAt(at.Block, p - 1), at.Instance);
    }
    return changed;
}

TXGReadReport TXGMemory::receiveAll(const std::vector<const TSysExEvent*>& messages,
                                    bool& changed) {
    // Receiving is not editing: an effect type brings its defaults, but nothing is sent.
    TSender sender = std::move(sender_);
    sender_ = {};
    loading_ = true;
    const bool wasModified = modified_;
    TXGReadReport report;
    changed = false;
    for (size_t m = 0; m < messages.size(); ++m) {
        const TSysExEvent& message = *messages[m];
        TXGParamRef at;
        int size = 0;
        // Messages that decode neither way are skipped without a report.
        if (decode(message, at, size)) {
            changed |= storeReceived(at, message.SysExData + 7, size);
        } else if (decodeBulkDump(message, at, size)) {
            if (!XGBulkDumpChecksumRight(message)) {
                // A dump with a bad checksum is listed by its index and stores nothing.
                report.BadChecksums.push_back(m);
                continue;
            }
            ++report.BulkDumps;
            changed |= storeReceived(at, message.SysExData + bulkDataOffset, size);
        }
    }
    sender_ = std::move(sender);
    loading_ = false;
    // modified_ set along the way by ResetEffectParams is discarded. Only bytes that actually
    // changed mark the memory modified.
    modified_ = wasModified || changed;
    return report;
}

TXGReadReport TXGMemory::Load(const std::vector<const TSysExEvent*>& messages) {
    // The memory starts from defaults, and afterwards the loaded song counts as unmodified.
    resetMemory();
    bool changed = false;
    TXGReadReport report = receiveAll(messages, changed);
    modified_ = false;
    announce({});
    return report;
}

TXGReadReport TXGMemory::Receive(const std::vector<const TSysExEvent*>& messages) {
    // Unlike Load, this keeps the current memory and lets received changes mark it modified.
    bool changed = false;
    TXGReadReport report = receiveAll(messages, changed);
    announce({});
    return report;
}

bool TXGMemory::isWritten(TXGParamTables block, int instance, int note, int position) const {
    (void)note;
    const XGParamInfo* param = XGParam(block, position);
    if (!param) return false;
    // Tails of longer values and reserved positions are never written on their own.
    switch (param->Kind) {
        case xkNone:
        case xkNibbleTail:
        case xkEffectTypeLSB:
        case xkEffectParamLSB:
        case xkTrailOrReserved:
            return false;
        case xkEffectParam:
        case xkEffectParam2:
            // Insertion parameters 1-10 have one-byte and two-byte forms. Only the form that
            // matches the current type is written, and an unknown type counts as one-byte.
            if (block == xteffect2 && ((param->EffectRef >> 8) & 0xFF) <= 10) {
                const int type = FindEffectType(e2insertion, instance);
                const bool twoByte = type >= 0 && XGEffect(e2insertion).Types[type].TwoByte;
                return (param->Kind == xkEffectParam2) == twoByte;
            }
            return true;
        default:
            return true;
    }
}

bool TXGMemory::differs(TXGParamTables block, int instance, int note, int position) const {
    auto changed = [&](int p) {
        return GetValue(block, p, note, instance) != GetDefault(block, p, note, instance);
    };
    if (XGParam(block, position)->Kind == xkProgram)
        return changed(position) || changed(position - 1) || changed(position - 2);
    return changed(position);
}

// Walks the values by their sizes to find the one that covers the position; the position is
// carried if that value is written.
bool TXGMemory::isCarried(TXGParamTables block, int instance, int position) const {
    const XGBlockInfo& info = XGBlock(block);
    for (int p = info.First; p <= info.Last;) {
        const int size = XGKindSize(info.Params[p - info.First].Kind);
        if (position >= p && position < p + size) return isWritten(block, instance, 0, p);
        p += size;
    }
    return false;
}

std::vector<uint8_t> TXGMemory::valueBytesAt(TXGParamTables block, int instance, int note,
                                             int position) const {
    const uint8_t* memory = BlockBytes(block, instance, note);
    const XGBlockInfo& info = XGBlock(block);
    const XGParamInfo& param = info.Params[position - info.First];
    const int size = XGKindSize(param.Kind);
    // Callers pass only blocks that exist.
    std::vector<uint8_t> bytes(memory + (position - info.First),
                               memory + (position - info.First) + size);
    const int fallback = GetDefault(block, position, note, instance);
    // Unset bytes take the default's encoding, and a value with no known default is written as 0.
    const std::vector<uint8_t> defaults = valueBytes(fallback < 0 ? 0 : fallback, param.Kind);
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == notSet) bytes[i] = defaults[i];
    return bytes;
}

void TXGMemory::collectBlock(TXGParamTables block, int instance, int note,
                             std::vector<std::vector<uint8_t>>& messages) const {
    // A block never allocated holds only defaults and yields no messages.
    const uint8_t* memory = BlockBytes(block, instance, note);
    if (!memory) return;
    const XGBlockInfo& info = XGBlock(block);
    for (int p = info.First; p <= info.Last;) {
        const XGParamInfo& param = info.Params[p - info.First];
        const int size = XGKindSize(param.Kind);
        if (isWritten(block, instance, note, p) && differs(block, instance, note, p)) {
            const std::vector<uint8_t> bytes = valueBytesAt(block, instance, note, p);
            messages.push_back(buildMessage(block, instance, note, p, bytes.data(), size));
        }
        p += size;
    }
}

std::vector<std::vector<uint8_t>> TXGMemory::Messages() const {
    std::vector<std::vector<uint8_t>> messages;
    // The output order is system, effect 1, EQ, the per-instance blocks, A/D setup, then drum
    // setups by setup and note. Instances stop at writtenInstances.
    collectBlock(xtsystem, 0, 0, messages);
    collectBlock(xteffect1, 0, 0, messages);
    collectBlock(xtmultieq, 0, 0, messages);
    for (TXGParamTables block : {xteffect2, xtmultipart, xtmultipartvl, xtmultipartadd, xtadpart})
        for (int i = 0; i < writtenInstances(block); ++i)
            collectBlock(block, i, 0, messages);
    collectBlock(xtadsetup, 0, 0, messages);
    for (int setup = 0; setup < writtenInstances(xtdrumsetup); ++setup)
        for (int note = XGFirstDrumNote; note <= XGLastDrumNote; ++note)
            collectBlock(xtdrumsetup, setup, note, messages);
    return messages;
}

// True when the memory's written messages already cover every value the message sets, so the
// message itself can go.
bool TXGMemory::Replaces(const TSysExEvent& message) const {
    TXGParamRef at;
    int size = 0;
    if (decodeBulkDump(message, at, size))
        // The memory holds every value the dump sets; the bytes between them carry nothing.
        return XGBulkDumpChecksumRight(message) && at.Instance < writtenInstances(at.Block) &&
               at.Position + size - 1 <= XGBlock(at.Block).Last;
    // For a parameter change, each byte it sets must belong to a written value.
    if (!decode(message, at, size) || at.Instance >= writtenInstances(at.Block)) return false;
    for (int i = 0; i < size; ++i)
        if (!isCarried(at.Block, at.Instance, at.Position + i)) return false;
    return true;
}

// Gives the message with its data replaced by the memory's values. It gives nothing if the message
// does not decode, if its block or instance is not held or not written, or if no byte would
// change.
std::optional<std::vector<uint8_t>> TXGMemory::Updated(const TSysExEvent& message) const {
    TXGParamRef at;
    int size = 0;
    int offset = 7;  // of the first data byte
    if (!decode(message, at, size)) {
        if (!decodeBulkDump(message, at, size) || !XGBulkDumpChecksumRight(message))
            return std::nullopt;
        offset = bulkDataOffset;
    }
    if (!BlockBytes(at.Block, at.Instance, at.Note) || at.Instance >= writtenInstances(at.Block))
        return std::nullopt;
    const std::span<const uint8_t> original = message.Bytes();
    std::vector<uint8_t> bytes(original.begin(), original.end());
    // Data ends at the checksum of a dump, at the closing F7 of a parameter change.
    const size_t dataEnd = bytes.size() - (offset == bulkDataOffset ? 2 : 1);
    const XGBlockInfo& info = XGBlock(at.Block);
    for (int p = info.First; p <= info.Last;) {
        const int valueSize = XGKindSize(info.Params[p - info.First].Kind);
        // Takes every written value that overlaps the message's address range.
        if (p + valueSize > at.Position && p < at.Position + size &&
            isWritten(at.Block, at.Instance, at.Note, p)) {
            const std::vector<uint8_t> value = valueBytesAt(at.Block, at.Instance, at.Note, p);
            for (int i = 0; i < valueSize; ++i) {
                const int inMessage = p + i - at.Position;
                const auto index = static_cast<size_t>(offset + inMessage);
                // Bytes of a value outside the message are left out. An example is a change that
                // begins at the second byte of a two-byte value.
                if (inMessage >= 0 && inMessage < size && index < dataEnd)
                    bytes[index] = value[static_cast<size_t>(i)];
            }
        }
        p += valueSize;
    }
    if (offset == bulkDataOffset) {
        // The checksum makes the sum of the bytes from the byte count on a multiple of 128.
        int sum = 0;
        for (size_t i = 4; i < dataEnd; ++i)
            sum += bytes[i];
        // For example, a sum of 300 leaves 44, so the checksum is 84 and the total becomes 384.
        bytes[dataEnd] = static_cast<uint8_t>((128 - sum % 128) % 128);
    }
    if (std::equal(bytes.begin(), bytes.end(), original.begin(), original.end()))
        return std::nullopt;
    return bytes;
}

// --- listing and checking ---------------------------------------------------------------------

std::vector<TXGParamRef> TXGMemory::ChangedParameters() const {
    std::vector<TXGParamRef> changed;
    auto walk = [&](TXGParamTables block, int instance, int note) {
        if (!BlockBytes(block, instance, note)) return;
        const XGBlockInfo& info = XGBlock(block);
        for (int p = info.First; p <= info.Last;) {
            if (isWritten(block, instance, note, p) && differs(block, instance, note, p))
                changed.push_back({block, instance, note, p});
            p += XGKindSize(info.Params[p - info.First].Kind);
        }
    };
    walk(xtsystem, 0, 0);
    walk(xteffect1, 0, 0);
    walk(xtmultieq, 0, 0);
    for (TXGParamTables block : {xteffect2, xtmultipart, xtmultipartvl, xtmultipartadd, xtadpart})
        for (int i = 0; i < writtenInstances(block); ++i)
            walk(block, i, 0);
    walk(xtadsetup, 0, 0);
    for (int setup = 0; setup < writtenInstances(xtdrumsetup); ++setup)
        for (int note = XGFirstDrumNote; note <= XGLastDrumNote; ++note)
            walk(xtdrumsetup, setup, note);
    return changed;
}

// Prefers a written position with the name, then the first position with it. Otherwise the result
// stays a default TXGParamRef.
TXGParamRef TXGMemory::FindParam(TXGParamTables block, int instance, int note,
                                 const std::string& name) const {
    const XGBlockInfo& info = XGBlock(block);
    TXGParamRef found;
    for (int p = info.First; p <= info.Last;) {
        const XGParamInfo& param = info.Params[p - info.First];
        if (*param.Name && name == param.Name) {
            if (isWritten(block, instance, note, p)) return {block, instance, note, p};
            if (found.Block == xtunknown) found = {block, instance, note, p};
        }
        p += XGKindSize(param.Kind);
    }
    return found;
}

// Gives a result only for a parameter whose effect type matches a listed type exactly.
const XGEffectParamInfo* TXGMemory::effectParamInfo(const TXGParamRef& at) const {
    const XGParamInfo* param = XGParam(at.Block, at.Position);
    if (!param || (param->Kind != xkEffectParam && param->Kind != xkEffectParam2)) return nullptr;
    const auto effect = static_cast<TEffectType>(param->EffectRef & 0xFF);
    const int n = static_cast<int>((param->EffectRef >> 8) & 0xFF);
    const int type = exactEffectType(effect, at.Instance);
    if (type < 0) return nullptr;
    return &XGEffect(effect).Types[type].Params[n - 1];
}

bool TXGMemory::ValueRange(const TXGParamRef& at, int& low, int& high) const {
    const XGParamInfo* param = XGParam(at.Block, at.Position);
    if (!param || !isWritten(at.Block, at.Instance, at.Note, at.Position)) return false;
    low = 0;
    if (param->Kind == xkEffectParam || param->Kind == xkEffectParam2) {
        // An effect parameter of a known type, within its range; a parameter the type does not
        // have takes no value, one of an unknown type any value of its size.
        if (const XGEffectParamInfo* info = effectParamInfo(at)) {
            // A Max of 0 means the current type lacks this parameter.
            if (info->Max == 0) return false;
            low = info->Min;
            high = info->Max;
        } else {
            // Under an unknown type, any 7-bit or 14-bit value is allowed.
            high = param->Kind == xkEffectParam2 ? 0x3FFF : 0x7F;
        }
        return true;
    }
    switch (param->Kind) {
        case xkFourNibbles:
            high = MasterTuneHighest;
            return true;
        case xkNibblePair:
            high = 255;
            return true;
        case xkTwoByte:
        case xkEffectType:
            high = 0x3FFF;
            return true;
        default:
            break;
    }
    high = 0x7F;
    // A rule that names its values: from the first to the last it names.
    if (param->Rule != 0) {
        // The range is trimmed to the first and last values that the rule names rather than
        // showing as "?".
        const auto named = [&](int v) { return XGValueText(v, param->Rule) != "?"; };
        while (low < high && !named(low))
            ++low;
        while (high > low && !named(high))
            --high;
    }
    return true;
}

bool TXGMemory::IsValidValue(const TXGParamRef& at, int value) const {
    int low = 0, high = 0;
    if (!ValueRange(at, low, high) || value < low || value > high) return false;
    const XGParamInfo& param = *XGParam(at.Block, at.Position);
    switch (param.Kind) {
        case xkEffectType: {
            // One of the effect's listed types, by its MSB*128+LSB.
            const TEffectType effect = effectAt(at.Block, at.Position);
            const int type = FindXGEffectType(effect, value >> 7, value & 0x7F);
            if (type < 0) return false;
            const XGEffectTypeInfo& info = XGEffect(effect).Types[type];
            // The type must match the value's MSB and LSB exactly, so a nearby listed type does
            // not count.
            return info.MSB * 128 + info.LSB == value;
        }
        case xkPlain:
        case xkPlain10:
        case xkPlain11:
        case xkEqType:
        case xkEqBand:
        case xkPartDefault:
        case xkReceiveChannel:
        case xkDrumSetup:
            // Values between named ones that have no name of their own are not values.
            return param.Rule == 0 || XGValueText(value, param.Rule) != "?";
        default:
            return true;
    }
}

std::string TXGMemory::ValueText(const TXGParamRef& at, const TDisplaySettings& display) const {
    const XGParamInfo* param = XGParam(at.Block, at.Position);
    if (!param) return "?";
    const int value = GetValue(at.Block, at.Position, at.Note, at.Instance);
    // Under a known type, the effect parameter is shown by that type's own rule.
    if (const XGEffectParamInfo* info = effectParamInfo(at); info && info->Max)
        return XGValueText(value, info->Rule, display);
    if (param->Kind == xkFourNibbles) {
        // The rule reads the four bytes as a message carries them.
        const std::vector<uint8_t> bytes = valueBytes(value, xkFourNibbles);
        // For example, 0x0400 becomes 00 04 00 00, which is read as 0x00040000.
        return XGValueText(bytes[0] << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3], param->Rule,
                           display);
    }
    if (param->Kind == xkNibblePair) return XGValueText(value, 45, display);
    return XGValueText(value, param->Rule, display);
}

std::string TXGMemory::ParamName(const TXGParamRef& at) const {
    const XGParamInfo* param = XGParam(at.Block, at.Position);
    if (!param) return {};
    // An effect parameter is named as its current type names it ("Reverb Time").
    if (const XGEffectParamInfo* info = effectParamInfo(at);
        info && info->Max && info->Name && *info->Name)
        return info->Name;
    return param->Name;
}

// --- drum kits -------------------------------------------------------------------------------

int TXGMemory::KitTypeForDefaultData(int setup) const {
    if (setup < 0 || setup >= MaxDrumSetups) return -1;
    const int chosen = kitTypes_[static_cast<size_t>(setup)];
    // A kit chosen explicitly wins; otherwise the kit is worked out from the parts.
    return chosen != notSet ? chosen : KitOfSetup(setup);
}

int TXGMemory::KitOfSetup(int setup) const {
    // The parts that play the setup (part mode 2 is drum setup 1, 3 drum setup 2, ...); the kit
    // their bank and program select, when they agree on one.
    int kit = -1;
    for (int part = 0; part < caps_.Parts; ++part) {
        if (GetValue(xtmultipart, 0x07, 0, part) != setup + 2) continue;
        const int found = KitOfPart(part);
        // No playing part, a part without a kit, or two parts on different kits all give -1.
        if (found < 0 || (kit >= 0 && found != kit)) return -1;
        kit = found;
    }
    return kit;
}

int TXGMemory::KitOfPart(int part) const {
    // A part mode of 0, or an unknown mode, means the part plays no drum setup.
    if (GetValue(xtmultipart, 0x07, 0, part) <= 0) return -1;
    return FindXGDrumKit(GetValue(xtmultipart, 0x01, 0, part), GetValue(xtmultipart, 0x02, 0, part),
                         GetValue(xtmultipart, 0x03, 0, part));
}

void TXGMemory::SetKitTypeForDefaultData(int setup, int kit) {
    // A kit of -1 clears the choice, and out-of-range arguments are ignored.
    if (setup < 0 || setup >= MaxDrumSetups || kit < -1 || kit >= XGDrumKitCount) return;
    const uint8_t stored = kit < 0 ? notSet : static_cast<uint8_t>(kit);
    // Choosing the same kit again announces nothing.
    if (kitTypes_[static_cast<size_t>(setup)] == stored) return;
    kitTypes_[static_cast<size_t>(setup)] = stored;
    announce({xtdrumsetup, setup, -1, -1, 0});  // every default of the setup is new
}

}  // namespace cadenzo
