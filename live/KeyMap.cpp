/*
 * Implements the key map: naming keys and entries, keeping key-to-clip indices right as clips are
 * taken, moved or replaced, reading and writing ".kbm" bytes, and turning key presses into
 * messages or clip starts. Read clears the map, then fills Press, Release and ClipIndex from the
 * tables and appends the clips; any index naming a clip that did not arrive is reset to -1.
 * LoadKeyMap remembers the path and its write time, so RefreshKeyMap can reload a changed file and
 * rescale the clips from 768 ticks to the sequence's division. KeyDown and KeyUp use held_ so each
 * press acts once, and sounding_ keeps the player's clip id so a release, StopReleasedClips or
 * StopAllClips can stop it.
 */
#include "live/KeyMap.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/ByteStream.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "seq/Track.h"

namespace cadenzo {
namespace {

// The current layout starts with these four bytes; bytes without them are read as the old
// two-table layout.
constexpr char Magic[4] = {'s', 'q', 'm', 'p'};
// One 32-bit entry per key code: 256 × 4 = 1024 bytes per table.
constexpr size_t TableBytes = KeyCodeCount * 4;

int64_t fileAge(const std::string& path) {
    std::error_code error;
    const auto time = std::filesystem::last_write_time(path, error);
    // 0 when the time cannot be read; the value is only compared for equality with the one taken
    // at load.
    return error ? 0 : static_cast<int64_t>(time.time_since_epoch().count());
}

// Reads as many whole entries of a table as the bytes hold; true when the table was whole.
bool readTable(TByteReader& in, std::array<uint32_t, KeyCodeCount>& table) {
    for (uint32_t& entry : table) {
        // A short table keeps what was read; the entries after it keep their earlier values (0
        // after Clear, -1 in Read's clip table).
        if (in.Remaining() < 4) return false;
        entry = in.ReadLittleEndian32();
    }
    return true;
}

bool isLetter(int key) {
    return key >= 'A' && key <= 'Z';
}

bool isDigit(int key) {
    return key >= '0' && key <= '9';
}

}  // namespace

bool LetterCaptureTakes(int key, bool down) {
    // Digits are taken only when they come up.
    return isLetter(key) || (!down && isDigit(key));
}

std::string KeyCodeName(int code) {
    if (isLetter(code) || isDigit(code)) return std::string(1, char(code));
    // 0x70..0x87 are F1..F24; for example 0x74 - 0x6F gives "F5".
    if (code >= 0x70 && code <= 0x87) return "F" + std::to_string(code - 0x6F);
    if (code >= 0x60 && code <= 0x69) return "Num " + std::to_string(code - 0x60);
    static const std::pair<int, const char*> names[] = {
        {0x08, "Backspace"}, {0x09, "Tab"},      {0x0D, "Enter"},       {0x10, "Shift"},
        {0x11, "Ctrl"},      {0x12, "Alt"},      {0x13, "Pause"},       {0x14, "Caps Lock"},
        {0x1B, "Esc"},       {0x20, "Space"},    {0x21, "Page Up"},     {0x22, "Page Down"},
        {0x23, "End"},       {0x24, "Home"},     {0x25, "Left"},        {0x26, "Up"},
        {0x27, "Right"},     {0x28, "Down"},     {0x2D, "Insert"},      {0x2E, "Delete"},
        {0x6A, "Num *"},     {0x6B, "Num +"},    {0x6D, "Num -"},       {0x6E, "Num ."},
        {0x6F, "Num /"},     {0x90, "Num Lock"}, {0x91, "Scroll Lock"}, {0xBA, ";"},
        {0xBB, "="},         {0xBC, ","},        {0xBD, "-"},           {0xBE, "."},
        {0xBF, "/"},         {0xC0, "`"},        {0xDB, "["},           {0xDC, "\\"},
        {0xDD, "]"},         {0xDE, "'"},        {0xE2, "<"},
    };
    for (const auto& [value, name] : names)
        if (value == code) return name;
    char text[8];
    // Masking to the low byte keeps the text at "0x" and two digits, which fits the buffer of 8.
    std::snprintf(text, sizeof text, "0x%02X", code & 0xFF);
    return text;
}

std::string KeyEntryText(uint32_t entry) {
    switch (KeyEntryType(entry)) {
        case ketMessage: {
            // A message with status byte 0 counts as empty; otherwise the bytes print in wire
            // order, so KeyEntry(0x90, 0x3C, 0x64) gives "90 3C 64".
            if ((entry & 0xFF) == 0) return "";
            char text[16];
            std::snprintf(text, sizeof text, "%02X %02X %02X", entry & 0xFF, entry >> 8 & 0xFF,
                          entry >> 16 & 0xFF);
            return text;
        }
        case ketClipSelector:
            return "clip selector";
        case ketClipTrigger:
            return "clip trigger";
        default:
            return "type " + std::to_string(KeyEntryType(entry));
    }
}

TKeyMap::TKeyMap(const TMidiEnvironment& env) : env_(&env) {
    Clear();
}

TKeyMap::~TKeyMap() = default;

int TKeyMap::AddClip(std::unique_ptr<TTrack> clip) {
    // A clip writes its settings (the reference note of transposed play) with its events.
    clip->States |= tsKeyMap;
    // Appending puts the clip at the end, so no key's ClipIndex changes.
    clips_.push_back(std::move(clip));
    return ClipCount() - 1;
}

int ClipIndexAfterTake(int index, int taken) {
    // Example: taking clip 2 turns index 2 into -1, 3 into 2, and leaves 1 and -1 as they were.
    if (index == taken) return -1;
    return index > taken ? index - 1 : index;
}

int ClipIndexAfterMove(int index, int from, int to) {
    if (index < 0) return index;
    if (index == from) return to;
    // Example: moving 1 to 3 shifts clips 2 and 3 down to 1 and 2.
    if (from < to && index > from && index <= to) return index - 1;
    // Example: moving 3 to 1 shifts clips 1 and 2 up to 2 and 3.
    if (to < from && index >= to && index < from) return index + 1;
    return index;
}

std::unique_ptr<TTrack> TKeyMap::TakeClip(int index) {
    // An index outside the list returns nullptr and changes nothing.
    if (index < 0 || index >= ClipCount()) return nullptr;
    auto clip = std::move(clips_[size_t(index)]);
    clips_.erase(clips_.begin() + index);
    // Only clip indices are renumbered; sounding_ holds the player's ids, not clip indices.
    for (int32_t& named : ClipIndex)
        named = ClipIndexAfterTake(named, index);
    CurrentClip = ClipIndexAfterTake(CurrentClip, index);
    return clip;
}

void TKeyMap::MoveClip(int from, int to) {
    if (from < 0 || from >= ClipCount() || to < 0 || to >= ClipCount() || from == to) return;
    auto clip = std::move(clips_[size_t(from)]);
    // After the erase, inserting at to leaves the clip at final position to whichever way it
    // moved.
    clips_.erase(clips_.begin() + from);
    clips_.insert(clips_.begin() + to, std::move(clip));
    for (int32_t& named : ClipIndex)
        named = ClipIndexAfterMove(named, from, to);
    CurrentClip = ClipIndexAfterMove(CurrentClip, from, to);
}

void TKeyMap::ReplaceClip(int index, std::unique_ptr<TTrack> clip) {
    // The position is unchanged, so ClipIndex needs no update.
    if (index < 0 || index >= ClipCount() || !clip) return;
    clip->States |= tsKeyMap;
    clips_[size_t(index)] = std::move(clip);
}

void TKeyMap::Clear() {
    // held_ is left alone; ClearKeyState resets it.
    Press.fill(0);
    Release.fill(0);
    ClipIndex.fill(-1);
    sounding_.fill(-1);
    clips_.clear();
    CurrentClip = -1;
    TimeBase = KeyMapTimeBase;
}

// --- files -----------------------------------------------------------------------------------

// The clips after the tables; a chunk that is not all there ends them.
void TKeyMap::readClips(TByteReader& in, std::span<const uint8_t> bytes,
                        std::vector<std::string>& problems) {
    // 12 bytes: two reserved words plus the clip count.
    if (in.Remaining() < 12) return;  // no clips: the reserved words and the count are missing
    in.Skip(8);                       // two reserved words
    const uint32_t count = in.ReadLittleEndian32();
    for (uint32_t clip = 0; clip < count; ++clip) {
        // Each clip is a whole track chunk; a chunk that is not all there ends the clips.
        if (in.Remaining() < 8) {
            problems.push_back("The file ends after " + std::to_string(clip) + " of " +
                               std::to_string(count) + " clips.");
            break;
        }
        // A chunk is a 4-byte tag and a big-endian length followed by that many bytes, so it spans
        // 8 + length bytes from start.
        const size_t start = in.Position();
        in.Skip(4);
        const uint32_t length = in.ReadBigEndian32();
        // Checking the length first keeps the chunk's subspan inside the bytes.
        if (length > in.Remaining()) {
            problems.push_back("Clip " + std::to_string(clip) + " is cut short; it and the " +
                               "clips after it are left out.");
            break;
        }
        in.Skip(length);
        auto track = std::make_unique<TTrack>(*env_);
        try {
            // The track parses its own reader over just this chunk, so a failing chunk cannot move
            // in, which is already past it.
            TByteReader chunk(bytes.subspan(start, 8 + size_t(length)));
            track->ReadChunk(chunk, *env_);
            track->LinkNotes();
        } catch (const ECadenzoError& e) {
            problems.push_back("Clip " + std::to_string(clip) + " cannot be read (" + e.what() +
                               "); it is left empty.");
            // An empty track keeps this clip's place, so later clips keep the indices the keys
            // name.
            track = std::make_unique<TTrack>(*env_);
        }
        track->States |= tsKeyMap;
        clips_.push_back(std::move(track));
    }
}

std::vector<std::string> TKeyMap::Read(std::span<const uint8_t> bytes) {
    Clear();
    std::vector<std::string> problems;
    TByteReader in(bytes);
    const bool current = bytes.size() >= 4 && std::equal(Magic, Magic + 4, bytes.begin());
    if (!current) {
        // The old layout: the press and release tables only, every entry a message.
        const bool whole = readTable(in, Press) && readTable(in, Release);
        // The type byte is cleared, so every old entry becomes a message.
        for (auto* table : {&Press, &Release})
            for (uint32_t& entry : *table)
                entry &= 0x00FFFFFF;
        if (!whole) problems.push_back("The key tables end early; the missing keys send nothing.");
        return problems;
    }
    in.Skip(4);
    std::array<uint32_t, KeyCodeCount> clipTable{};
    // Filled with -1 so the keys after the end of a short clip table name no clip.
    clipTable.fill(uint32_t(-1));
    // The reads stop at the first short table: if Press ends early, Release and the clip table
    // keep their earlier values.
    if (!readTable(in, Press) || !readTable(in, Release) || !readTable(in, clipTable)) {
        problems.push_back("The key tables end early; the missing keys send nothing.");
    }
    for (int key = 0; key < KeyCodeCount; ++key)
        ClipIndex[key] = static_cast<int32_t>(clipTable[key]);
    // After a short table fewer than 12 bytes remain, so no clips are read.
    readClips(in, bytes, problems);
    // A key naming a clip that is not there has none.
    int lost = 0;
    // Values other than -1 below zero (for example 0xFFFFFFFE, read as -2) also count as lost.
    for (int32_t& index : ClipIndex)
        if (index != -1 && (index < 0 || index >= ClipCount())) {
            index = -1;
            ++lost;
        }
    if (lost == 1)
        problems.push_back("1 key names a clip the file does not hold.");
    else if (lost > 1)
        problems.push_back(std::to_string(lost) + " keys name clips the file does not hold.");
    return problems;
}

// The layout Read expects: magic, the three tables, two zero reserved words, the count, then each
// clip's chunk.
std::vector<uint8_t> TKeyMap::Write() const {
    TByteWriter out;
    for (char c : Magic)
        out.WriteByte(static_cast<uint8_t>(c));
    for (const auto* table : {&Press, &Release})
        for (uint32_t entry : *table)
            out.WriteLittleEndian32(entry);
    for (int32_t index : ClipIndex)
        out.WriteLittleEndian32(static_cast<uint32_t>(index));
    out.WriteLittleEndian32(0);
    out.WriteLittleEndian32(0);
    out.WriteLittleEndian32(static_cast<uint32_t>(ClipCount()));
    for (const auto& clip : clips_)
        clip->WriteChunk(out);
    return out.TakeBytes();
}

bool TKeyMap::LoadKeyMap(const std::string& path) {
    std::error_code error;
    // A missing path returns false with the map and problems_ unchanged.
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::vector<uint8_t> bytes;
    try {
        bytes = ReadWholeFile(path);
    } catch (const ECadenzoError& e) {
        // An unreadable file keeps the map but replaces the problems.
        problems_ = {e.what()};
        return false;
    }
    // Read clears the map first, so TimeBase is back to 768.
    problems_ = Read(bytes);
    fileName_ = path;
    fileAge_ = fileAge(path);
    return true;
}

void TKeyMap::SaveKeyMap(const std::string& path) const {
    WriteFileAtomically(path, Write());
}

void TKeyMap::RefreshKeyMap(int division) {
    // Reloading a changed file also puts TimeBase back to 768.
    if (!fileName_.empty() && fileAge(fileName_) != fileAge_) LoadKeyMap(fileName_);
    // Nothing more to do when already at division, or when division is not positive.
    if (division == TimeBase || division <= 0) return;
    // The clips are rescaled from the file's time base only, never twice.
    if (!fileName_.empty() && (division == KeyMapTimeBase || TimeBase != KeyMapTimeBase))
        LoadKeyMap(fileName_);
    // Without a remembered file, clips held at another base stay there, and so does TimeBase.
    if (division == KeyMapTimeBase || TimeBase != KeyMapTimeBase) return;
    for (const auto& clip : clips_)
        clip->RescaleTimes(KeyMapTimeBase, division);
    TimeBase = division;
}

// --- playing ---------------------------------------------------------------------------------

uint32_t TKeyMap::withChannel(uint32_t entry, const TKeyContext& context) const {
    const uint32_t status = entry & 0xFF;
    // An empty entry stays empty, and a system message has no channel to change.
    if (!context.ChannelOverride || KeyEntryType(entry) != ketMessage || status < 0x80 ||
        status > 0xEF)
        return entry;
    // Only the channel nibble changes: status 0x93 with Channel 5 becomes 0x95.
    return (entry & ~0x0Fu) | uint32_t(context.Channel & 0x0F);
}

bool TKeyMap::KeyDown(int key, const TKeyContext& context, TKeyboardOutput& out) {
    if (key < 0 || key >= KeyCodeCount) return false;
    const uint32_t entry = withChannel(Press[key], context);
    // Runs on every down, repeats included; for a clip selector this is its whole effect.
    if (ClipIndex[key] != -1) CurrentClip = ClipIndex[key];
    // Auto-repeated downs while the key is held send and start nothing.
    if (!held_[key]) {
        held_[key] = true;
        const int status = int(entry & 0xFF);
        switch (KeyEntryType(entry)) {
            case ketMessage: {
                // A status of 126 or below sends nothing, so an empty entry is silent.
                if (status <= 126) break;
                const bool noteOn = (status & 0xF0) == 0x90;
                // Data 1, the note, becomes the pitch the clip is transposed to.
                if (TransposeEnabled && noteOn && CurrentClip >= 0 && CurrentClip < ClipCount()) {
                    // A clip this key still sounds is stopped first, so each key holds at most one
                    // id.
                    if (sounding_[key] >= 0) stopClip(key, out);
                    sounding_[key] = out.StartClip(Clip(CurrentClip), int(entry >> 8 & 0x7F));
                } else {
                    // With transposition on but no clip chosen yet the key still plays.
                    out.Send(entry & 0x00FFFFFF);
                }
                break;
            }
            case ketClipTrigger:
                if (ClipIndex[key] >= 0 && ClipIndex[key] < ClipCount()) {
                    if (sounding_[key] >= 0) stopClip(key, out);
                    sounding_[key] = out.StartClip(Clip(ClipIndex[key]), -1);
                }
                break;
            default:  // clip selectors and unknown types send nothing
                break;
        }
    }
    // Messages and clips are handled before this, so Ctrl or Alt only decide whether the key also
    // reaches the focused control.
    if (context.CtrlOrAlt) return false;
    // Uses the stored Press entry, not the one with the channel changed.
    return Press[key] != 0 || (context.LetterCapture && LetterCaptureTakes(key, true));
}

bool TKeyMap::KeyUp(int key, const TKeyContext& context, TKeyboardOutput& out) {
    if (key < 0 || key >= KeyCodeCount) return false;
    if (held_[key]) {
        held_[key] = false;
        const uint32_t entry = withChannel(Release[key], context);
        // Only entries with a real status byte (0x80 or above) are sent on release.
        if (KeyEntryType(entry) == ketMessage && (entry & 0xFF) >= 0x80)
            out.Send(entry & 0x00FFFFFF);
        // The key's clip stops on release, whether a note key or a trigger started it.
        if (sounding_[key] >= 0) stopClip(key, out);
    }
    if (context.CtrlOrAlt) return false;
    return Release[key] != 0 || (context.LetterCapture && LetterCaptureTakes(key, false));
}

void TKeyMap::stopClip(int key, TKeyboardOutput& out) {
    out.StopClip(sounding_[key]);
    sounding_[key] = -1;
}

void TKeyMap::StopAllClips(TKeyboardOutput& out) {
    for (int key = 0; key < KeyCodeCount; ++key)
        if (sounding_[key] >= 0) stopClip(key, out);
}

// --- the shipped map -------------------------------------------------------------------------

void TKeyMap::MakeDefault(TKeyMap& map) {
    map.Clear();
    // The lower row plays from C3, the upper row from C4, as on a piano: white keys on the
    // letter rows, black keys on the rows above them. Codes are virtual-key codes: letters and
    // digits are their capitals; 0xBC "," 0xBE "." 0xBF "/" 0xBA ";" 0xDB "[" 0xBB "=" 0xDD "]".
    const auto row = [&map](int firstNote, std::initializer_list<int> keys) {
        int note = firstNote;
        for (int key : keys) {
            // A negative key is skipped but still takes a note, leaving a gap in the row.
            if (key >= 0) {
                // Note on with velocity 100; the release sends note off with velocity 64.
                map.Press[key] = KeyEntry(0x90, uint8_t(note), 100);
                map.Release[key] = KeyEntry(0x80, uint8_t(note), 64);
            }
            ++note;
        }
    };
    // Z plays C3 (48) up to 0xBF "/" at 64.
    row(48,
        {'Z', 'S', 'X', 'D', 'C', 'V', 'G', 'B', 'H', 'N', 'J', 'M', 0xBC, 'L', 0xBE, 0xBA, 0xBF});
    // Q plays C4 (60) up to 0xDD "]" at 79.
    row(60, {'Q', '2', 'W', '3', 'E', 'R', '5', 'T',  '6',  'Y',
             '7', 'U', 'I', '9', 'O', '0', 'P', 0xDB, 0xBB, 0xDD});
    // F1-F12: the first instrument of each General MIDI family, piano to synth pad.
    for (int family = 0; family < 12; ++family)
        map.Press[0x70 + family] = KeyEntry(0xC0, uint8_t(family * 8), 0);
}

}  // namespace cadenzo
