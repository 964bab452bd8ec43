#pragma once
// Whole files to and from memory, and the one way the suite writes a file. Writing is atomic:
// the bytes go to a temporary file in the target's folder, which then replaces the target, so
// a failure, a full disk or a killed program never leaves half a file under the target's name.
// Saving over an existing file keeps what the user set up around it: a symbolic link is written
// through to the file it names, the file keeps its mode (and its owner and group where the
// system permits), and a file the user may not write is refused.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace cadenzo {

// Throws ECadenzoError with the system's reason when the file cannot be read.
std::vector<uint8_t> ReadWholeFile(const std::string& path);

// A file read in pieces where they lie, for formats whose few interesting bytes sit among many
// that are not (the names of a sound bank beside megabytes of samples). The size is taken when
// the file opens; reads never go past it.
class TFileReader {
public:
    // Throws ECadenzoError with the system's reason when the file cannot be opened, or when it
    // is not a regular file.
    explicit TFileReader(const std::string& path);
    ~TFileReader();
    TFileReader(const TFileReader&) = delete;
    TFileReader& operator=(const TFileReader&) = delete;

    uint64_t Size() const { return size_; }
    const std::string& Path() const { return path_; }
    // Reads up to buffer.size() bytes from offset; fewer only where the file ends (none at or
    // beyond it). Throws ECadenzoError when the system fails to read.
    size_t ReadAt(uint64_t offset, std::span<uint8_t> buffer) const;

private:
    std::string path_;
    int fd_ = -1;
    uint64_t size_ = 0;
};

// Writes a file in pieces and puts it in place at Commit; destroyed without Commit, it leaves
// the target as it was and nothing beside it.
//
// - Symbolic links are followed to the file they name; that file is replaced, the links stay.
// - An existing target must be a regular file that the user may write and that has a write
//   permission bit (a file marked read-only is refused even for the superuser). The new file
//   gets its mode, and its owner and group when the system permits (the set-user-ID and
//   set-group-ID bits only when both could be kept).
// - Hard links: the other names of the target in the same folder are replaced too, each in one
//   step, so they stay one file and every name holds a whole file at every moment. Names in
//   other folders cannot be found; they keep the old contents.
// - The temporary file has no name while it is written where the system supports that (Linux:
//   O_TMPFILE), so even SIGKILL leaves nothing behind; it is linked into place at the end. Where
//   it is not supported a named temporary file is used, and SIGHUP, SIGINT, SIGQUIT and SIGTERM,
//   when they would end the program, first remove it.
// - A file that is not yet in place bears the target's name, ".cadenzo-" and six letters or
//   digits, and its writer holds it locked. Such a file of the user's that nobody holds is what
//   a killed save left (SIGKILL between linking and renaming, or on a named temporary file):
//   every save removes those of its folder.
//
// Every failure throws ECadenzoError naming the file and the reason; the target is then
// untouched.
class TAtomicFile {
public:
    enum class TTemporary {
        Unnamed,  // an unnamed file where the file system supports it, else a named one
        Named,    // always a named file (the fallback, chosen by tests)
    };

    explicit TAtomicFile(const std::string& path, TTemporary temporary = TTemporary::Unnamed);
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    void Write(std::span<const uint8_t> bytes);
    // Writes over bytes already written (a header whose sizes are known at the end); Write goes
    // on where it was.
    void WriteAt(uint64_t offset, std::span<const uint8_t> bytes);
    // The bytes the file may still grow by on its file system, as the user may use them.
    uint64_t FreeSpace() const;
    // Flushes the file to disk and puts it in place of the target; at most once.
    void Commit();
    // Puts the file in place only as a new file: false, leaving everything as it was, when a
    // file of the target's name exists (also one made meanwhile by someone else). At most
    // once, instead of Commit.
    bool CommitAsNew();

    // The file that is replaced: the path given, with symbolic links followed.
    const std::string& Target() const;
    // True when the temporary file has no name (the system supports unnamed files there).
    bool IsUnnamed() const;

private:
    struct TState;
    std::unique_ptr<TState> state_;
};

// One TAtomicFile holding the bytes. Throws ECadenzoError when the file cannot be written; the
// target is then untouched.
void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);
// Writes the bytes as a new file, never over an existing one: false, writing nothing, when
// something of that name exists (a dangling symbolic link too). Throws ECadenzoError when the
// file cannot be written.
bool WriteNewFileAtomically(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace cadenzo
