/*
 * Reads and writes patch lists in both file formats and finds patches by bank and program.
 * LoadFromBytes chooses the format by the "CZPF" mark and parses into a new vector. It assigns
 * entries_ only on success, so a failed load leaves the list unchanged. Every count and size read
 * from the image is checked against the bytes remaining before memory is reserved. PatchName goes
 * through PatchIndex and Matches over the entries in order, so the first match wins.
 */
#include "patches/PatchList.h"

#include <cstring>
#include <system_error>

#include "core/ByteStream.h"
#include "core/FileIO.h"

namespace cadenzo {
namespace {

constexpr char kMark[4] = {'C', 'Z', 'P', 'F'};
// 13 bytes = mark 4 + zero byte 1 + count 4 + block size 4; an old record is key 4 + length 1 + 80
// name bytes = 85.
constexpr size_t kHeaderSize = 13;
constexpr size_t kOldRecordSize = 85;
constexpr size_t kOldNameLength = 80;

// A bank byte as the file stores it: the low eight bits as a signed byte (255 and -1: none).
int signedByte(int value) {
    // For example, 255 gives -1, 127 gives 127 and 128 gives -128; bits above the low eight are
    // dropped.
    return static_cast<int8_t>(static_cast<uint8_t>(value & 0xFF));
}

std::vector<TPatchEntry> readCurrentFormat(TByteReader& in) {
    // The mark, already compared by the caller, and the zero byte are skipped unread.
    in.Skip(5);
    const auto count = static_cast<int32_t>(in.ReadLittleEndian32());
    const auto blockSize = static_cast<int32_t>(in.ReadLittleEndian32());
    if (count < 0)
        throw EPatchReadError("Patch file: negative entry count " + std::to_string(count));
    if (blockSize < 0)
        throw EPatchReadError("Patch file: negative name block size " + std::to_string(blockSize));
    // Checked before ReadBytes, so a false block size cannot make it allocate.
    if (static_cast<size_t>(blockSize) > in.Remaining())
        throw EPatchReadError("Patch file: the name block (" + std::to_string(blockSize) +
                              " bytes) runs past the end of the file");
    const auto block = in.ReadBytes(static_cast<size_t>(blockSize));
    // Done in 64 bits so count * 4 cannot overflow; 1000 entries need 4000 bytes after the block.
    // The check also bounds the reserve below.
    if (static_cast<uint64_t>(count) * 4 > in.Remaining())
        throw EPatchReadError("Patch file: " + std::to_string(count) +
                              " entries announced, the file ends before their keys");

    // The names, one per line; a line ends with CR LF (a lone CR or LF is taken as an end too,
    // as a text editor would leave it).
    std::vector<TPatchEntry> entries;
    entries.reserve(static_cast<size_t>(count));
    std::string line;
    size_t i = 0;
    bool open = false;
    for (; i < block.size(); ++i) {
        const auto c = static_cast<char>(block[i]);
        // A block of A, CR LF, B gives names A and B, B taken from the open line after the loop;
        // A, CR LF, CR LF gives A and an empty name.
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < block.size() && block[i + 1] == '\n') ++i;
            entries.push_back({std::move(line), 0});
            line.clear();
            open = false;
        } else {
            line.push_back(c);
            open = true;
        }
        // Stops one name past the count, so a block of line breaks cannot grow the vector beyond
        // what was checked.
        if (entries.size() > static_cast<size_t>(count)) break;
    }
    if (open) entries.push_back({std::move(line), 0});
    if (entries.size() != static_cast<size_t>(count))
        throw EPatchReadError(
            "Patch file: the name block holds " +
            std::string(entries.size() > static_cast<size_t>(count) ? "more" : "fewer") +
            " names than the " + std::to_string(count) + " entries announced");
    // The key bytes were checked above; keys pair with names by position.
    for (auto& entry : entries)
        entry.Key = in.ReadLittleEndian32();
    return entries;
}

std::vector<TPatchEntry> readOldFormat(TByteReader& in) {
    // The image must be whole records; an empty one gives an empty list.
    if (in.Size() % kOldRecordSize != 0)
        throw EPatchReadError("Patch file: the last record is cut short (" +
                              std::to_string(in.Size() % kOldRecordSize) + " of " +
                              std::to_string(kOldRecordSize) + " bytes)");
    std::vector<TPatchEntry> entries;
    entries.reserve(in.Size() / kOldRecordSize);
    while (!in.AtEnd()) {
        const uint32_t key = in.ReadLittleEndian32();
        const uint8_t length = in.ReadByte();
        const auto name = in.ReadBytes(kOldNameLength);
        // The length is checked after its 80 bytes are read; name bytes past it are dropped.
        if (length > kOldNameLength)
            throw EPatchReadError("Patch file: record " + std::to_string(entries.size() + 1) +
                                  " has a name of " + std::to_string(length) +
                                  " characters (at most 80)");
        entries.push_back({std::string(reinterpret_cast<const char*>(name.data()), length), key});
    }
    return entries;
}

}  // namespace

uint32_t patchkey::Make(int level, bool drum, int program, int bankMsb, int bankLsb) {
    // A bank outside 0..127 becomes FF, which reads back as -1; level and program keep seven bits.
    // For example, Make(1, false, 5, 0, -1) = 0xFF000501.
    auto bank = [](int v) { return static_cast<uint32_t>(v >= 0 && v <= 127 ? v : 0xFF); };
    return (static_cast<uint32_t>(level) & 0x7F) | (drum ? DrumFlag : 0) |
           ((static_cast<uint32_t>(program) & 0x7F) << 8) | (bank(bankMsb) << 16) |
           (bank(bankLsb) << 24);
}

const TPatchEntry& TPatchList::Entry(int index) const {
    if (index < 0 || index >= Count()) throw EListError("Patch List Index Out of Range");
    return entries_[static_cast<size_t>(index)];
}

bool TPatchList::Matches(uint32_t key, int program, int bankMsb, int bankLsb, bool drum) {
    if (!patchkey::IsPatch(key)) return false;
    if (patchkey::Program(key) != program || patchkey::Drum(key) != drum) return false;
    // Asked bank bytes are folded to signed, so 255 and -1 ask the same. An asked MSB of -1
    // matches an entry MSB of 0 or -1, but an asked LSB of 0 matches only an entry LSB of 0.
    const int askedMsb = signedByte(bankMsb), askedLsb = signedByte(bankLsb);
    const int msb = patchkey::BankMsb(key), lsb = patchkey::BankLsb(key);
    const bool msbMatches = msb == askedMsb || (askedMsb <= 0 && msb <= 0);
    const bool lsbMatches = lsb == askedLsb || (askedLsb <= 0 && lsb == 0);
    return msbMatches && lsbMatches;
}

int TPatchList::PatchIndex(int program, int bankMsb, int bankLsb, bool drum) const {
    if (program < 0 || program > 127) return -1;
    for (int i = 0; i < Count(); ++i)
        if (Matches(entries_[static_cast<size_t>(i)].Key, program, bankMsb, bankLsb, drum))
            return i;
    return -1;
}

std::string TPatchList::PatchName(int program, int bankMsb, int bankLsb, bool drum) const {
    if (program < 0) return "-";
    const int index = PatchIndex(program, bankMsb, bankLsb, drum);
    if (index >= 0) return entries_[static_cast<size_t>(index)].Name;
    // Here program and drum agree but the bank does not. Folder headings are left out, and a
    // program above 127 reaches "?" since no patch key holds one.
    for (const auto& entry : entries_)
        if (patchkey::IsPatch(entry.Key) && patchkey::Program(entry.Key) == program &&
            patchkey::Drum(entry.Key) == drum)
            return "? " + entry.Name;
    return "?";
}

void TPatchList::LoadFromBytes(std::span<const uint8_t> bytes) {
    TByteReader in(bytes);
    const bool current = bytes.size() >= 4 && std::memcmp(bytes.data(), kMark, 4) == 0;
    // Errors other than EPatchReadError, such as the byte reader running out, become
    // EPatchReadError prefixed "Patch file: ", the prefix LoadFromFile strips.
    auto read = [](TByteReader& reader, bool marked) {
        try {
            if (marked && reader.Size() < kHeaderSize)
                throw EPatchReadError("Patch file: the header is cut short");
            return marked ? readCurrentFormat(reader) : readOldFormat(reader);
        } catch (const EPatchReadError&) {
            throw;
        } catch (const ECadenzoError& e) {
            throw EPatchReadError(std::string("Patch file: ") + e.what());
        }
    };
    if (!current) {
        entries_ = read(in, false);
        return;
    }
    try {
        entries_ = read(in, true);
    } catch (const EPatchReadError& marked) {
        // An older file whose first key happens to spell the mark: whole records read as such.
        if (bytes.size() % kOldRecordSize != 0) throw;
        // Retried as old records only when the size allows; if that fails too, the error of the
        // marked reading is the one thrown.
        TByteReader old(bytes);
        try {
            entries_ = read(old, false);
        } catch (const EPatchReadError&) {
            throw marked;
        }
    }
}

std::vector<uint8_t> TPatchList::SaveToBytes() const {
    // Every name ends with CR LF, so the block holds one line per entry and reads back to the same
    // count; an empty list writes an empty block.
    std::string block;
    for (const auto& entry : entries_) {
        for (char c : entry.Name)
            block.push_back(c == '\r' || c == '\n' ? ' ' : c);
        block += "\r\n";
    }
    TByteWriter out;
    out.Reserve(kHeaderSize + block.size() + 4 * entries_.size());
    out.WriteBytes({reinterpret_cast<const uint8_t*>(kMark), 4});
    out.WriteByte(0);
    out.WriteLittleEndian32(static_cast<uint32_t>(entries_.size()));
    out.WriteLittleEndian32(static_cast<uint32_t>(block.size()));
    out.WriteBytes({reinterpret_cast<const uint8_t*>(block.data()), block.size()});
    for (const auto& entry : entries_)
        out.WriteLittleEndian32(entry.Key);
    return out.TakeBytes();
}

std::vector<uint8_t> TPatchList::SaveToOldFormatBytes() const {
    TByteWriter out;
    // Each record is exactly 85 bytes, so the image passes readOldFormat's size check.
    out.Reserve(kOldRecordSize * entries_.size());
    for (const auto& entry : entries_) {
        out.WriteLittleEndian32(entry.Key);
        const size_t length = std::min(entry.Name.size(), kOldNameLength);
        out.WriteByte(static_cast<uint8_t>(length));
        out.WriteBytes({reinterpret_cast<const uint8_t*>(entry.Name.data()), length});
        for (size_t i = length; i < kOldNameLength; ++i)
            out.WriteByte(0);
    }
    return out.TakeBytes();
}

std::string TPatchList::LoadFromFile(const std::string& path,
                                     const std::filesystem::path& programFolder) {
    std::error_code error;
    std::string chosen = path;
    // The error_code forms keep a missing or unreadable path from throwing. The path then falls
    // back to the default file, and when that is missing too nothing is read and the list is kept.
    if (chosen.empty() || !std::filesystem::is_regular_file(chosen, error)) {
        chosen = (programFolder / DefaultPatchFileName).string();
        if (!std::filesystem::exists(chosen, error)) return {};
    }
    std::vector<uint8_t> bytes;
    try {
        bytes = ReadWholeFile(chosen);
        LoadFromBytes(bytes);
    } catch (const ECadenzoError& e) {
        std::string reason = e.what();
        // Strips the 12-character "Patch file: " prefix so the message reads as the path, a colon
        // and the fault.
        if (reason.rfind("Patch file: ", 0) == 0) reason = reason.substr(12);
        throw EPatchReadError(chosen + ": " + reason);
    }
    return chosen;
}

void TPatchList::SaveToFile(const std::string& path) const {
    // Writes the "CZPF" format.
    WriteFileAtomically(path, SaveToBytes());
}

}  // namespace cadenzo
