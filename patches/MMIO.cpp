/*
 * Reads RIFF files through one position over a byte source, either a span in memory or a file read
 * at offsets. Descend walks chunk headers from that position to the end of the parent's data or of
 * the file. It checks each claimed size against the bytes left before using it, and stops at the
 * first chunk asked for with the position at its data. DescendRiff fills riff_, the parent
 * DescendList searches in, and Ascend moves past a chunk. Close, called by both opens, resets
 * every field.
 */
#include "patches/MMIO.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "core/FileIO.h"

namespace cadenzo {
namespace {

constexpr uint32_t kRiff = FourCC("RIFF");
constexpr uint32_t kList = FourCC("LIST");
constexpr uint64_t kHeaderSize = 8;

// Byte 0 is the lowest, as in FourCC, so an id read from the file compares equal to
// FourCC("RIFF").
uint32_t littleEndian32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

}  // namespace

// The low byte is the first character; a byte outside space to tilde keeps its '?'.
std::string FourCCText(uint32_t id) {
    std::string text(4, '?');
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<char>((id >> (8 * i)) & 0xFF);
        if (c >= ' ' && c <= '~') text[static_cast<size_t>(i)] = c;
    }
    return text;
}

// Where the bytes come from: the reader asks for pieces at an offset.
class TMMIO::TSource {
public:
    virtual ~TSource() = default;
    virtual uint64_t Size() const = 0;
    // Up to buffer.size() bytes from offset; fewer only at the end.
    virtual size_t ReadAt(uint64_t offset, std::span<uint8_t> buffer) const = 0;
};

class TMMIO::TMemorySource final : public TSource {
public:
    explicit TMemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint64_t Size() const override { return bytes_.size(); }
    size_t ReadAt(uint64_t offset, std::span<uint8_t> buffer) const override {
        // For example, 10 bytes, offset 8 and a 4-byte buffer give min(4, 2) = 2 bytes copied.
        if (offset >= bytes_.size()) return 0;
        const size_t count = std::min<size_t>(buffer.size(), bytes_.size() - offset);
        if (count > 0) std::memcpy(buffer.data(), bytes_.data() + offset, count);
        return count;
    }

private:
    std::span<const uint8_t> bytes_;
};

class TMMIO::TFileSource final : public TSource {
public:
    explicit TFileSource(const std::string& path) : file_(path) {}
    uint64_t Size() const override { return file_.Size(); }
    size_t ReadAt(uint64_t offset, std::span<uint8_t> buffer) const override {
        // Rethrown as ERiffReadError with the same text, so the reader's callers catch one error
        // type for a bank that cannot be read.
        try {
            return file_.ReadAt(offset, buffer);
        } catch (const ECadenzoError& e) {
            throw ERiffReadError(e.what());
        }
    }

private:
    TFileReader file_;
};

TMMIO::TMMIO() = default;
TMMIO::~TMMIO() = default;

// A failed open leaves source_ null and the reason in LastError, while fileName_ stays set for
// messages.
int TMMIO::Open(const std::string& fileName) {
    Close();
    fileName_ = fileName;
    try {
        source_ = std::make_unique<TFileSource>(fileName);
    } catch (const ECadenzoError& e) {
        result_ = mmioCannotOpen;
        error_ = e.what();
        return result_;
    }
    return result_;
}

void TMMIO::OpenBytes(std::span<const uint8_t> bytes) {
    Close();
    source_ = std::make_unique<TMemorySource>(bytes);
}

void TMMIO::Close() {
    source_.reset();
    fileName_.clear();
    position_ = 0;
    result_ = mmioNoError;
    error_.clear();
    riff_ = {};
    list_ = {};
}

uint64_t TMMIO::Size() const {
    return source_ ? source_->Size() : 0;
}

std::string TMMIO::SourceName() const {
    return fileName_.empty() ? std::string("The bank") : fileName_;
}

void TMMIO::Damaged(const std::string& what) const {
    throw ERiffReadError(SourceName() + " is damaged: " + what);
}

// The mark is checked first, so a file not beginning with "RIFF" gives false; riff_ then has Id
// "RIFF" and size 0, so DescendList finds nothing. Otherwise Descend with flags 0 takes the header
// at byte 0 as it is and checks its size against the file.
bool TMMIO::DescendRiff() {
    riff_ = {};
    riff_.Id = kRiff;
    Seek(0, soBeginning);
    uint8_t mark[4] = {};
    if (Read(mark, 4) < 4 || littleEndian32(mark) != kRiff) {
        result_ = mmioChunkNotFound;
        Seek(0, soBeginning);
        return false;
    }
    Seek(0, soBeginning);
    return Descend(riff_, nullptr, 0);
}

// Chunks that do not match are skipped whole, so only lists at the reader's level are found; after
// Ascend the same call finds the next one.
bool TMMIO::DescendList(uint32_t listType) {
    list_ = {};
    list_.Type = listType;
    return Descend(list_, riff_.Id == kRiff ? &riff_ : nullptr, dfFindList);
}

bool TMMIO::Descend(TChunkInfo& chunk, const TChunkInfo* parent, uint32_t flags) {
    if (!source_) {
        result_ = mmioChunkNotFound;
        return false;
    }
    // Chunks are looked for between here and the end of the parent's data (or of the file).
    const uint64_t fileSize = source_->Size();
    uint64_t limit = fileSize;
    std::string container = "the file";
    if (parent) {
        limit = std::min<uint64_t>(fileSize, uint64_t{parent->DataOffset} + parent->Size);
        container =
            "its \"" +
            FourCCText(parent->Id == kRiff || parent->Id == kList ? parent->Type : parent->Id) +
            "\" chunk";
        const bool parentIsList = parent->Id == kRiff || parent->Id == kList;
        // A reader standing before the parent's first child starts at that child, past the
        // four-byte type of a RIFF or LIST parent.
        const uint64_t first = uint64_t{parent->DataOffset} + (parentIsList ? 4 : 0);
        if (position_ < first) position_ = first;
    }
    // With flags 0 the header where the reader stands is taken whatever its id; a wanted Id or
    // Type of 0 matches any.
    const bool anyId = chunk.Id == 0;
    const uint32_t wantedId = (flags & dfFindRiff)   ? kRiff
                              : (flags & dfFindList) ? kList
                                                     : chunk.Id;
    const bool byType = (flags & (dfFindRiff | dfFindList)) != 0;
    const bool searching = (flags & (dfFindChunk | dfFindRiff | dfFindList)) != 0;
    while (position_ < limit && limit - position_ >= kHeaderSize) {
        const uint64_t start = position_;
        uint8_t header[12] = {};
        Read(header, kHeaderSize);
        TChunkInfo found;
        found.Id = littleEndian32(header);
        found.Size = littleEndian32(header + 4);
        const uint64_t dataOffset = start + kHeaderSize;
        const uint64_t left = limit - dataOffset;
        // With the range ending at 100, a header at 80 leaves 12 bytes after it, so a claimed size
        // of 20 is refused.
        if (found.Size > left)
            Damaged("the \"" + FourCCText(found.Id) + "\" chunk at byte " + std::to_string(start) +
                    " claims " + std::to_string(found.Size) + " bytes, but " + container +
                    " holds only " + std::to_string(left) + " after its header");
        if (dataOffset > std::numeric_limits<uint32_t>::max())
            Damaged("a chunk lies beyond the 4 GiB a RIFF file can address");
        found.DataOffset = static_cast<uint32_t>(dataOffset);
        const bool isList = found.Id == kRiff || found.Id == kList;
        if (isList) {
            // The type is read only once the checked size shows the chunk holds it, so the
            // four-byte read stays inside the range.
            if (found.Size < 4)
                Damaged("the \"" + FourCCText(found.Id) + "\" chunk at byte " +
                        std::to_string(start) + " is too short to hold its type");
            Read(header + 8, 4);
            found.Type = littleEndian32(header + 8);
        }
        const bool matches =
            !searching ||
            (byType ? found.Id == wantedId && (chunk.Type == 0 || found.Type == chunk.Type)
                    : anyId || found.Id == wantedId);
        if (matches) {
            chunk = found;
            position_ = dataOffset + (isList ? 4 : 0);
            result_ = mmioNoError;
            return true;
        }
        // On to the next chunk, past the pad byte of an odd size (which a file may leave out
        // at the very end).
        position_ = std::min(limit, dataOffset + found.Size + (found.Size & 1));
    }
    result_ = mmioChunkNotFound;
    return false;
}

// Clamped to the file size, so a missing final pad byte leaves the reader at the end.
void TMMIO::Ascend(const TChunkInfo& chunk) {
    const uint64_t end = uint64_t{chunk.DataOffset} + chunk.Size + (chunk.Size & 1);
    position_ = std::min<uint64_t>(end, Size());
}

size_t TMMIO::Read(void* buffer, size_t count) {
    if (!source_ || count == 0) return 0;
    const size_t done =
        source_->ReadAt(position_, std::span<uint8_t>(static_cast<uint8_t*>(buffer), count));
    position_ += done;
    return done;
}

void TMMIO::ReadString(std::string& text, size_t count) {
    // Checked before the string is allocated, so a huge count from a damaged field throws rather
    // than allocates.
    const uint64_t left = position_ < Size() ? Size() - position_ : 0;
    if (count > left)
        Damaged(std::to_string(count) + " bytes are to be read at byte " +
                std::to_string(position_) + ", only " + std::to_string(left) + " are left");
    text.assign(count, '\0');
    if (Read(text.data(), count) < count) Damaged("the file ended while it was read");
}

uint64_t TMMIO::Seek(int64_t offset, TSeekOrigin origin) {
    const int64_t base = origin == soBeginning ? 0
                         : origin == soCurrent ? static_cast<int64_t>(position_)
                                               : static_cast<int64_t>(Size());
    int64_t target = 0;
    // Clamped on overflow and below 0, so at 10, soCurrent with -20 gives 0; a position past the
    // end stays, and reads there return 0.
    if (__builtin_add_overflow(base, offset, &target)) target = offset < 0 ? 0 : INT64_MAX;
    position_ = target < 0 ? 0 : static_cast<uint64_t>(target);
    return position_;
}

}  // namespace cadenzo
