#pragma once
// A patch list: the voices, patches and drum kits of one instrument, grouped in folders, as a
// musician picks them by name. Each output port names a patch file; the track grid and the
// voice chooser turn a track's bank select and program into a name through it, and the
// voice/patch/preset editor edits it. Plain data: the list is read from and written to bytes in
// memory, and a path-level load keeps the list as it was when the file cannot be read.
//
// Files: the current format starts with "CZPF", a zero byte, the entry count and the size of
// the name block (both little-endian int32), then the names one per line (each ended by CR LF)
// and the keys (int32 each) in entry order. The older format is a run of 85-byte records: the
// key (int32) and the name as a length byte with up to 80 characters (81 bytes in all).

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "core/Errors.h"

namespace cadenzo {

// A patch file that cannot be read; the text names the file (when there is one) and the fault.
class EPatchReadError : public ECadenzoError {
public:
    using ECadenzoError::ECadenzoError;
};

// The 32-bit key of an entry:
//   bits 0-6   tree level (1 = top level; one deeper than the entry before: its child)
//   bit 7      drum kit
//   bits 8-15  program 0-127
//   bits 16-23 bank select MSB as a signed byte, -1 (FF) = none
//   bits 24-31 bank select LSB as a signed byte, -1 (FF) = none
// A key with bit 15 set or a bank byte below -1 is a folder heading: it selects nothing.
namespace patchkey {
constexpr uint32_t DrumFlag = 0x80;
constexpr int Level(uint32_t key) {
    return static_cast<int>(key & 0x7F);
}
constexpr bool Drum(uint32_t key) {
    return (key & DrumFlag) != 0;
}
constexpr int Program(uint32_t key) {
    return static_cast<int>((key >> 8) & 0xFF);
}
constexpr int BankMsb(uint32_t key) {
    return static_cast<int8_t>((key >> 16) & 0xFF);
}
constexpr int BankLsb(uint32_t key) {
    return static_cast<int8_t>((key >> 24) & 0xFF);
}
constexpr bool IsPatch(uint32_t key) {
    return (key & 0x8000) == 0 && BankMsb(key) >= -1 && BankLsb(key) >= -1;
}
// A key from its parts; a bank byte of -1 (or anything outside 0..127) means none.
uint32_t Make(int level, bool drum, int program, int bankMsb, int bankLsb);
// A folder heading at a level.
constexpr uint32_t Folder(int level) {
    return 0x8000u | (static_cast<uint32_t>(level) & 0x7F);
}
}  // namespace patchkey

// The name of the default patch list in the program's folder; used when a port names no patch
// file or one that does not exist.
constexpr const char* DefaultPatchFileName = "vpp.dfl";

struct TPatchEntry {
    std::string Name;  // the bytes of the file (shown through FileTextToUtf8)
    uint32_t Key = 0;
    bool operator==(const TPatchEntry&) const = default;
};

class TPatchList {
public:
    int Count() const { return static_cast<int>(entries_.size()); }
    bool Empty() const { return entries_.empty(); }
    // Throws EListError "Patch List Index Out of Range" outside 0..Count()-1.
    const TPatchEntry& Entry(int index) const;
    const std::vector<TPatchEntry>& Entries() const { return entries_; }
    void Add(std::string name, uint32_t key) { entries_.push_back({std::move(name), key}); }
    void Clear() { entries_.clear(); }
    bool operator==(const TPatchList&) const = default;

    // --- names and indexes --------------------------------------------------------------------
    // The name of a patch (program, bank MSB and LSB; -1 or 255 in a bank byte: none). drum
    // comes from the port's drum channels. A program below 0 gives "-". Otherwise the first
    // entry whose key matches gives its name; failing that, the first with the same program and
    // drum flag gives "? " and its name; failing that, "?".
    std::string PatchName(int program, int bankMsb, int bankLsb, bool drum) const;
    // The first entry that matches, -1 for a program outside 0..127 or no match.
    int PatchIndex(int program, int bankMsb, int bankLsb, bool drum) const;
    // A key matches when program and drum flag are equal, the bank MSB is equal or both the
    // asked one and the entry's are 0 or less (none), and the bank LSB is equal or the asked one
    // is 0 or less and the entry's is 0. Folder headings never match.
    static bool Matches(uint32_t key, int program, int bankMsb, int bankLsb, bool drum);

    // --- files ----------------------------------------------------------------------------
    // Both formats; the "CZPF" mark decides. Throws EPatchReadError (the list unchanged) for a
    // truncated or corrupt image; never allocates more than the image holds.
    void LoadFromBytes(std::span<const uint8_t> bytes);
    // The "CZPF" format. A line break inside a name would split the entry; it is written as a
    // blank.
    std::vector<uint8_t> SaveToBytes() const;
    // The older record format; a name is cut at 80 bytes and padded with zeros.
    std::vector<uint8_t> SaveToOldFormatBytes() const;

    // Reads the file; when path is empty or names no file, "vpp.dfl" in programFolder is read
    // instead, and when that does not exist either the list stays as it was. Returns the file
    // read (empty when none). Throws EPatchReadError naming the file when it cannot be read; the
    // list then stays as it was.
    std::string LoadFromFile(const std::string& path, const std::filesystem::path& programFolder);
    // Written atomically; throws ECadenzoError when it cannot be.
    void SaveToFile(const std::string& path) const;

private:
    std::vector<TPatchEntry> entries_;
};

}  // namespace cadenzo
