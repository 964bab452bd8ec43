/*
 * Keeps a kit: a list of stored rows, each giving a value (a note number or a control kind) a
 * name, colours and behaviour, plus extra rows shown on demand for the notes no stored row names.
 * Every change to the stored rows ends in rebuildLookup, which refreshes the value-to-row table,
 * the test for a run of consecutive values and the extra rows, so all three stay in step with
 * rows_. Shown row numbers run over the stored rows and then the extras, mirrored unless
 * TopToBottom. Save and Load use a fixed binary layout, and the Default functions build the
 * built-in note, drum and control kits.
 */
#include "kit/Kit.h"

#include "core/ByteStream.h"
#include "core/ControlKinds.h"
#include "core/Errors.h"
#include "core/TrackEvent.h"

namespace cadenzo {
namespace {

// 4 tag bytes, type, flags, 3 zero bytes and the 32-bit row count.
constexpr size_t kHeaderSize = 13;
// Per row: two 32-bit colours, flags, change type, a 16-bit default and a 32-bit value; the name
// is stored separately.
constexpr size_t kRowSize = 16;

// The General MIDI percussion names for notes 35 to 81, indexed by note - 35.
const char* const gmDrumNames[] = {"Acoustic Bass Drum",
                                   "Bass Drum 1",
                                   "Side Stick",
                                   "Acoustic Snare",
                                   "Hand Clap",
                                   "Electric Snare",
                                   "Low Floor Tom",
                                   "Closed Hi Hat",
                                   "High Floor Tom",
                                   "Pedal Hi Hat",
                                   "Low Tom",
                                   "Open Hi Hat",
                                   "Low-Mid Tom",
                                   "Hi-Mid Tom",
                                   "Crash Cymbal 1",
                                   "High Tom",
                                   "Ride Cymbal 1",
                                   "Chinese Cymbal",
                                   "Ride Bell",
                                   "Tambourine",
                                   "Splash Cymbal",
                                   "Cowbell",
                                   "Crash Cymbal 2",
                                   "Vibraslap",
                                   "Ride Cymbal 2",
                                   "Hi Bongo",
                                   "Low Bongo",
                                   "Mute Hi Conga",
                                   "Open Hi Conga",
                                   "Low Conga",
                                   "High Timbale",
                                   "Low Timbale",
                                   "High Agogo",
                                   "Low Agogo",
                                   "Cabasa",
                                   "Maracas",
                                   "Short Whistle",
                                   "Long Whistle",
                                   "Short Guiro",
                                   "Long Guiro",
                                   "Claves",
                                   "Hi Wood Block",
                                   "Low Wood Block",
                                   "Mute Cuica",
                                   "Open Cuica",
                                   "Mute Triangle",
                                   "Open Triangle"};

[[noreturn]] void kitError(const std::string& text) {
    throw EKitReadError(text);
}

}  // namespace

const char* GMDrumName(int note) {
    // Outside 35..81 the result is null, which DefaultDrumKit uses to skip notes.
    return note >= 35 && note <= 81 ? gmDrumNames[note - 35] : nullptr;
}

std::string ControlKindName(int kind) {
    // Kinds 0..127 are controller numbers; the kinds above them are named after their
    // channel-message status byte (0xA0 key pressure, 0xC0 program change, 0xD0 channel pressure,
    // 0xE0 pitch bend).
    if (kind >= 0 && kind < 128) return ControllerName(kind);
    switch (kind) {
        case ckKeyPressure:
            return StatusName(0xA0);
        case ckProgramChange:
            return StatusName(0xC0);
        case ckChannelPressure:
            return StatusName(0xD0);
        case ckPitchBend:
            return StatusName(0xE0);
        default:
            // An unknown kind gives empty text, which DefaultControlKit takes as a kind to leave
            // out.
            return {};
    }
}

// --- rows as shown ------------------------------------------------------------------------

int TKit::RowCount() const {
    // Stored rows first, then the extra rows that show-all adds.
    return static_cast<int>(rows_.size() + shownExtra_.size());
}

int TKit::storedIndex(int row) const {
    // Mirrored unless TopToBottom: with 5 rows, shown row 0 is stored row 4. The same formula maps
    // both ways.
    return TopToBottom ? row : RowCount() - 1 - row;
}

TKitRow TKit::Row(int row) const {
    const int i = storedIndex(row);
    // A row outside the list gives a default TKitRow, so RowValue and RowName need no check.
    if (i < 0 || i >= RowCount()) return {};
    const size_t index = static_cast<size_t>(i);
    // Combined indices past the stored rows fall into shownExtra_.
    return index < rows_.size() ? rows_[index] : shownExtra_[index - rows_.size()];
}

int TKit::RowValue(int row) const {
    return Row(row).Value;
}

std::string TKit::RowName(int row) const {
    return Row(row).Name;
}

int TKit::RowOfValue(int value) const {
    int stored = -1;
    // When several stored rows hold one value, lookup_ points at the last of them.
    if (value >= 0 && value < static_cast<int>(lookup_.size())) stored = lookup_[value];
    if (stored < 0) {
        // Extra rows have no lookup_ entry and are searched one by one; each holds a different
        // note.
        for (size_t i = 0; i < shownExtra_.size(); ++i)
            if (shownExtra_[i].Value == value) stored = static_cast<int>(rows_.size() + i);
    }
    if (stored < 0) return -1;
    // Turned into a shown row by the same mirror as storedIndex.
    return TopToBottom ? stored : RowCount() - 1 - stored;
}

void TKit::SetRow(int row, const TKitRow& record) {
    const int i = storedIndex(row);
    // Only stored rows can be changed; an extra row or a row outside the list leaves the kit as it
    // is.
    if (i < 0 || i >= static_cast<int>(rows_.size())) return;
    rows_[static_cast<size_t>(i)] = record;
    rebuildLookup();
}

void TKit::SetShowAll(bool on, const TDisplaySettings& display) {
    showAll_ = on;
    // The settings are kept so the extra rows can be named again whenever the stored rows change.
    showAllDisplay_ = display;
    rebuildShown();
}

void TKit::rebuildShown() {
    shownExtra_.clear();
    if (!showAll_) return;
    // Adds every note from 127 down to 0 that no stored row names; note 60 reads "C5 (60)" with
    // default settings. With show-all off the extras stay empty.
    for (int note = 127; note >= 0; --note) {
        if (lookup_[note] >= 0) continue;
        TKitRow row;
        row.Value = note;
        row.Name = showAllDisplay_.NoteName(note) + " (" + std::to_string(note) + ")";
        shownExtra_.push_back(std::move(row));
    }
}

// --- stored rows --------------------------------------------------------------------------

void TKit::SetRows(std::vector<TKitRow> rows) {
    rows_ = std::move(rows);
    rebuildLookup();
}

void TKit::AddRow(TKitRow row) {
    rows_.push_back(std::move(row));
    rebuildLookup();
}

void TKit::Clear() {
    SetRows({});
}

void TKit::CopyFrom(const TKit& other) {
    Type = other.Type;
    Flags = other.Flags;
    // Copies only type, flags and rows; the show-all state stays as this kit had it.
    SetRows(other.rows_);
}

void TKit::rebuildLookup() {
    // A value outside the table gets no entry, so RowOfValue finds it only among the extras.
    lookup_.fill(-1);
    for (size_t i = 0; i < rows_.size(); ++i) {
        const int value = rows_[i].Value;
        if (value >= 0 && value < static_cast<int>(lookup_.size()))
            lookup_[value] = static_cast<int>(i);
    }
    // Values come from files and may be anything: differences are taken in 64 bits.
    auto step = [this](size_t i) { return int64_t{rows_[i].Value} - rows_[i - 1].Value; };
    // linear_ holds when there are at least two rows and every value differs from the one before
    // by the same step of +1 or -1: 127, 126, 125 is linear with direction -1, and 60, 61, 63 is
    // not. direction_ is 0 when the first step is not +1 or -1.
    linear_ = rows_.size() >= 2 && (step(1) == 1 || step(1) == -1);
    direction_ = linear_ ? static_cast<int>(step(1)) : 0;
    for (size_t i = 2; linear_ && i < rows_.size(); ++i)
        linear_ = step(i) == direction_;
    // The extras depend on lookup_, so they are rebuilt after it.
    rebuildShown();
}

// --- value behaviour ----------------------------------------------------------------------

int TKit::ChangeTypeOf(int value) const {
    // A stored row holding the value sets its behaviour; otherwise the built-in control kind does,
    // and a value neither knows is continuous, with default 0 and not centred.
    const int row = value >= 0 && value < 134 ? lookup_[value] : -1;
    if (row >= 0) return rows_[static_cast<size_t>(row)].ChangeType;
    return value >= 0 && value < ControlKindCount ? ControlKindInfo(value).ChangeType
                                                  : int{ctContinuous};
}

int TKit::DefaultOf(int value) const {
    const int row = value >= 0 && value < 134 ? lookup_[value] : -1;
    if (row >= 0) return rows_[static_cast<size_t>(row)].Default;
    return value >= 0 && value < ControlKindCount ? ControlKindInfo(value).Default : 0;
}

bool TKit::IsCentred(int value) const {
    const int row = value >= 0 && value < 134 ? lookup_[value] : -1;
    // rfCentred is tested in the row flags, which ControlRow fills from the control-kind flags.
    if (row >= 0) return rows_[static_cast<size_t>(row)].Flags & rfCentred;
    return value >= 0 && value < ControlKindCount && (ControlKindInfo(value).Flags & cfCentred);
}

// --- files --------------------------------------------------------------------------------

std::vector<uint8_t> TKit::Save() const {
    TByteWriter out;
    // The 4-byte tag opens the header, and Load skips over it.
    out.WriteBytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("SQ2K"), 4));
    out.WriteByte(Type);
    out.WriteByte(Flags);
    // Three zero bytes complete the 13-byte header.
    for (int i = 0; i < 3; ++i)
        out.WriteByte(0);
    out.WriteLittleEndian32(static_cast<uint32_t>(rows_.size()));
    for (const TKitRow& row : rows_) {
        out.WriteLittleEndian32(row.Background);
        out.WriteLittleEndian32(row.TextColour);
        out.WriteByte(row.Flags);
        out.WriteByte(row.ChangeType);
        // Default is stored as 16 bits, low byte first; any higher bits are not kept.
        out.WriteByte(static_cast<uint8_t>(row.Default));
        out.WriteByte(static_cast<uint8_t>(row.Default >> 8));
        out.WriteLittleEndian32(static_cast<uint32_t>(row.Value));
    }
    // Names come after all records so that each record keeps its fixed 16 bytes; each name is a
    // 32-bit length and then its bytes, with no terminator.
    for (const TKitRow& row : rows_) {
        out.WriteLittleEndian32(static_cast<uint32_t>(row.Name.size()));
        out.WriteBytes({reinterpret_cast<const uint8_t*>(row.Name.data()), row.Name.size()});
    }
    return out.TakeBytes();
}

void TKit::Load(std::span<const uint8_t> bytes) {
    // Only the header is checked here; the records rely on the row count check below.
    if (bytes.size() < kHeaderSize) kitError("The kit file is too short to hold a kit header");
    TByteReader in(bytes);
    in.Skip(4);
    const uint8_t type = in.ReadByte();
    const uint8_t flags = in.ReadByte();
    in.Skip(3);
    const auto count = static_cast<int32_t>(in.ReadLittleEndian32());
    // Every row takes at least its record and a name length: a count the file cannot hold is
    // rejected before anything is allocated.
    if (count < 0 || static_cast<uint64_t>(count) * (kRowSize + 4) > in.Remaining())
        kitError("The kit file announces " + std::to_string(count) + " rows but cannot hold them");
    // With 3 rows, at least 3 * 20 = 60 bytes must follow the header.
    std::vector<TKitRow> rows(static_cast<size_t>(count));
    for (TKitRow& row : rows) {
        row.Background = in.ReadLittleEndian32();
        row.TextColour = in.ReadLittleEndian32();
        row.Flags = in.ReadByte();
        row.ChangeType = in.ReadByte();
        const uint8_t low = in.ReadByte();
        // Rebuilt from the low and high bytes as Save wrote them.
        row.Default = static_cast<uint16_t>(low | (in.ReadByte() << 8));
        row.Value = static_cast<int32_t>(in.ReadLittleEndian32());
    }
    for (TKitRow& row : rows) {
        // Each name needs its 4-byte length and then that many bytes, and a short file fails with
        // a message saying which part was cut off.
        if (in.Remaining() < 4) kitError("The kit file ends before the name of every row");
        const uint32_t length = in.ReadLittleEndian32();
        if (length > in.Remaining()) kitError("The kit file ends inside a row name");
        const auto name = in.ReadBytes(length);
        row.Name.assign(reinterpret_cast<const char*>(name.data()), name.size());
    }
    // Type, flags and rows change only once the whole file has been read, so a Load that throws
    // leaves the kit as it was.
    Type = type;
    Flags = flags;
    SetRows(std::move(rows));
}

// --- the built-in kits --------------------------------------------------------------------

TKitRow TKit::ControlRow(int kind) {
    const TControlKind& info = ControlKindInfo(kind);
    TKitRow row;
    row.Value = kind;
    row.Name = ControlKindName(kind);
    row.ChangeType = info.ChangeType;
    row.Default = info.Default;
    // The row flags share their bits with the control-kind flags.
    row.Flags = info.Flags;
    return row;
}

TKit TKit::DefaultNoteKit(const TDisplaySettings& display) {
    TKit kit;
    kit.Type = ktNotes;
    kit.Flags = kfDrawKeyboard;
    std::vector<TKitRow> rows(128);
    for (int i = 0; i < 128; ++i) {
        // Highest note first: stored row 0 is note 127 and row 127 is note 0, named by the given
        // settings, so the rows are linear with direction -1.
        rows[static_cast<size_t>(i)].Value = 127 - i;
        rows[static_cast<size_t>(i)].Name = display.NoteName(127 - i);
    }
    kit.SetRows(std::move(rows));
    return kit;
}

TKit TKit::DefaultDrumKit() {
    TKit kit;
    kit.Type = ktDrums;
    kit.Flags = kfNoKeyboardLines | kfDraw3D;
    std::vector<TKitRow> rows;
    // Descending from 127, so the kit holds the 47 named drums from 81 down to 35.
    for (int note = 127; note >= 0; --note) {
        if (const char* name = GMDrumName(note)) {
            TKitRow row;
            row.Value = note;
            row.Name = name;
            rows.push_back(std::move(row));
        }
    }
    kit.SetRows(std::move(rows));
    return kit;
}

TKit TKit::DefaultControlKit() {
    // The controls in the order they stand at one tick; undefined controller numbers and the
    // two kinds no message produces are left out.
    std::array<int, ControlKindCount> byPriority{};
    // Inverts SortPriority into a list of kinds in priority order, which relies on each kind
    // having a different priority in 0..ControlKindCount-1.
    for (int kind = 0; kind < ControlKindCount; ++kind)
        byPriority[ControlKindInfo(kind).SortPriority] = kind;
    TKit kit;
    kit.Type = ktControls;
    kit.Flags = kfDraw3D;
    std::vector<TKitRow> rows;
    for (int kind : byPriority) {
        const std::string name = ControlKindName(kind);
        // An empty name or the name "Undefined" drops the kind; each kind kept takes its change
        // type, default and flags from ControlRow.
        if (name.empty() || name == "Undefined") continue;
        rows.push_back(ControlRow(kind));
    }
    kit.SetRows(std::move(rows));
    return kit;
}

}  // namespace cadenzo
