#pragma once
// TMMIO: the reader of RIFF files (SoundFont 2 banks, DLS collections). It steps through the
// chunks of a file by their four-character identifiers: descending into a chunk (finding one
// of an id, a RIFF form or a LIST of a type inside a parent), ascending out of it, and reading
// bytes where it stands. The bytes come from memory or from a file read piece by piece, so that
// a bank of many megabytes of samples costs only the chunks that are read.
//
// Every chunk header is checked against the bytes really there: a chunk that claims more than
// its parent (or the file) holds is refused with ERiffReadError, so a damaged or hostile file
// is never read past its end and none of its sizes is trusted before it is checked.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/Errors.h"

namespace cadenzo {

// A RIFF file that is damaged or cannot be read; the text says which file and what is wrong.
class ERiffReadError : public ECadenzoError {
public:
    using ECadenzoError::ECadenzoError;
};

// Four characters as a RIFF file stores them: the first in the low byte.
constexpr uint32_t FourCC(const char (&text)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
}
// The four characters of an id for a message; bytes that are not printable show as '?'.
std::string FourCCText(uint32_t id);

// A chunk found by Descend. For "RIFF" and "LIST" chunks the size counts the form or list type,
// and the data offset is where that type starts.
struct TChunkInfo {
    uint32_t Id = 0;
    uint32_t Size = 0;
    uint32_t Type = 0;
    uint32_t DataOffset = 0;
    uint32_t Flags = 0;
};

// How Descend looks for its chunk.
enum TDescendFlags : uint32_t {
    dfFindChunk = 0x10,  // the next chunk with the chunk's id (0: any id)
    dfFindRiff = 0x20,   // the next "RIFF" chunk of the chunk's form type (0: any type)
    dfFindList = 0x40,   // the next "LIST" chunk of the chunk's list type (0: any type)
};

// Result codes of Open and of the last descent.
enum TMMIOResult : int {
    mmioNoError = 0,
    mmioCannotOpen = 1,     // the file cannot be opened or read (LastError says why)
    mmioChunkNotFound = 2,  // no chunk of what was asked for
};

class TMMIO {
public:
    enum TSeekOrigin { soBeginning, soCurrent, soEnd };

    TMMIO();
    ~TMMIO();
    TMMIO(const TMMIO&) = delete;
    TMMIO& operator=(const TMMIO&) = delete;

    // Opens a file; mmioNoError, else mmioCannotOpen with the system's reason in LastError().
    int Open(const std::string& fileName);
    // Reads from bytes in memory, which must outlive the reader (or the next Open or Close).
    void OpenBytes(std::span<const uint8_t> bytes);
    void Close();
    bool IsOpen() const { return source_ != nullptr; }
    // The file's name ("" for bytes in memory), for messages.
    const std::string& FileName() const { return fileName_; }
    uint64_t Size() const;
    // The file's name for messages: "The bank" for bytes in memory.
    std::string SourceName() const;
    // Throws ERiffReadError: "<source> is damaged: <what>".
    [[noreturn]] void Damaged(const std::string& what) const;

    // Descends into the RIFF chunk that begins the file (of any form type); false when the file
    // does not begin with one. Throws ERiffReadError when the chunk claims more bytes than the
    // file holds.
    bool DescendRiff();
    // Descends into the next "LIST" chunk of the type inside the RIFF chunk, from where the
    // reader stands; false when there is none.
    bool DescendList(uint32_t listType);
    // The chunks of the last DescendRiff and DescendList.
    const TChunkInfo& RiffChunk() const { return riff_; }
    const TChunkInfo& ListChunk() const { return list_; }

    // Reads the chunk header where the reader stands (flags 0) or finds the next chunk that
    // flags and chunk's Id or Type ask for, inside parent (null: the whole file). On success the
    // chunk is filled in and the reader stands at its data (past the type of a RIFF or LIST
    // chunk). False when no such chunk is left. Throws ERiffReadError for a chunk that runs past
    // its parent.
    bool Descend(TChunkInfo& chunk, const TChunkInfo* parent, uint32_t flags);
    // Goes to the end of the chunk (past its pad byte when its size is odd).
    void Ascend(const TChunkInfo& chunk);

    // Reads up to count bytes; fewer only where the file ends. Returns the bytes read.
    size_t Read(void* buffer, size_t count);
    // The next count bytes as text; throws ERiffReadError when fewer are left.
    void ReadString(std::string& text, size_t count);
    // The new position.
    uint64_t Seek(int64_t offset, TSeekOrigin origin);
    uint64_t Position() const { return position_; }

    // mmioNoError or the code of the last Open or descent that failed.
    int LastResult() const { return result_; }
    const std::string& LastError() const { return error_; }

private:
    class TSource;
    class TMemorySource;
    class TFileSource;

    std::unique_ptr<TSource> source_;
    std::string fileName_;
    uint64_t position_ = 0;
    int result_ = mmioNoError;
    std::string error_;
    TChunkInfo riff_;
    TChunkInfo list_;
};

}  // namespace cadenzo
