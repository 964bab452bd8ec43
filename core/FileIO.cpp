#include "core/FileIO.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <string_view>

#include "core/Errors.h"

namespace cadenzo {
namespace {

[[noreturn]] void systemError(const std::string& what, const std::string& path, int error) {
    throw ECadenzoError(what + " \"" + path + "\": " + std::strerror(error));
}

[[noreturn]] void writeError(const std::string& path, const std::string& reason) {
    throw ECadenzoError("Cannot write \"" + path + "\": " + reason);
}

[[noreturn]] void writeError(const std::string& path, int error) {
    systemError("Cannot write", path, error);
}

// Named temporary files are removed when a signal whose default action ends the program
// arrives while they exist. A signal that the program handles or ignores itself does not end
// it, so it is left to the program: the save then finishes as usual.
constexpr std::array<int, 4> kEndingSignals{SIGHUP, SIGINT, SIGQUIT, SIGTERM};
constexpr int kTemporarySlots = 16;
std::atomic<const char*> temporaryNames[kTemporarySlots];
static_assert(std::atomic<const char*>::is_always_lock_free,
              "the signal handler reads the names without a lock");

std::mutex handlerMutex;
int handlerUsers = 0;
bool handlerInstalled[kEndingSignals.size()] = {};

void removeTemporariesAndEnd(int signal) {
    for (auto& slot : temporaryNames)
        if (const char* name = slot.load()) ::unlink(name);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(signal, &byDefault, nullptr);
    // Blocked while this handler runs; delivered with the default action when it returns.
    ::raise(signal);
}

void installHandlers() {
    for (size_t i = 0; i < kEndingSignals.size(); ++i) {
        struct sigaction current {};
        if (::sigaction(kEndingSignals[i], nullptr, &current) != 0) continue;
        if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) continue;
        struct sigaction ours {};
        ours.sa_handler = removeTemporariesAndEnd;
        sigemptyset(&ours.sa_mask);
        for (int other : kEndingSignals)
            sigaddset(&ours.sa_mask, other);
        handlerInstalled[i] = ::sigaction(kEndingSignals[i], &ours, nullptr) == 0;
    }
}

void restoreHandlers() {
    for (size_t i = 0; i < kEndingSignals.size(); ++i) {
        if (!handlerInstalled[i]) continue;
        handlerInstalled[i] = false;
        struct sigaction current {};
        if (::sigaction(kEndingSignals[i], nullptr, &current) != 0) continue;
        if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != removeTemporariesAndEnd)
            continue;  // the program has set its own handler meanwhile
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        sigemptyset(&byDefault.sa_mask);
        ::sigaction(kEndingSignals[i], &byDefault, nullptr);
    }
}

// While it lives, the file named by `name` (a buffer its owner keeps unchanged) is removed if
// an ending signal arrives. Register the name before the file exists, so that no moment is
// left uncovered.
class TRemovedOnSignal {
public:
    explicit TRemovedOnSignal(const char* name) {
        std::lock_guard lock(handlerMutex);
        if (handlerUsers++ == 0) installHandlers();
        for (slot_ = 0; slot_ < kTemporarySlots; ++slot_) {
            const char* empty = nullptr;
            if (temporaryNames[slot_].compare_exchange_strong(empty, name)) return;
        }
        slot_ = -1;  // more files at once than slots: this one is not covered
    }
    ~TRemovedOnSignal() {
        std::lock_guard lock(handlerMutex);
        if (slot_ >= 0) temporaryNames[slot_].store(nullptr);
        if (--handlerUsers == 0) restoreHandlers();
    }
    TRemovedOnSignal(const TRemovedOnSignal&) = delete;
    TRemovedOnSignal& operator=(const TRemovedOnSignal&) = delete;

private:
    int slot_ = -1;
};

// The file a path names, with symbolic links followed (a link to a file that does not exist
// yet gives the path of that file). Relative link targets count from the link's folder.
std::string followLinks(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::string target(256, '\0');
        for (;;) {
            const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
            if (n < 0) writeError(path, errno);
            if (static_cast<size_t>(n) < target.size()) {
                target.resize(static_cast<size_t>(n));
                break;
            }
            target.resize(target.size() * 2);
        }
        if (target.empty()) writeError(path, ENOENT);
        if (target.front() == '/') {
            current = target;
        } else {
            const size_t slash = current.rfind('/');
            current = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) +
                      target;
        }
    }
    writeError(path, ELOOP);
}

mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The names of files a save has not yet put in place: the target's name, this mark and six
// letters or digits. A file of such a name that no writer holds locked is a left-over of a save
// that was killed.
constexpr std::string_view kPartMark = ".cadenzo-";
constexpr std::string_view kLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kPartLetters = 6;

std::string randomSuffix() {
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, kLetters.size() - 1);
    std::string suffix(kPartMark);
    for (size_t i = 0; i < kPartLetters; ++i)
        suffix += kLetters[pick(generator)];
    return suffix;
}

bool isPartName(std::string_view name) {
    if (name.size() <= kPartMark.size() + kPartLetters) return false;
    const std::string_view letters = name.substr(name.size() - kPartLetters);
    return name.substr(name.size() - kPartLetters - kPartMark.size(), kPartMark.size()) ==
               kPartMark &&
           letters.find_first_not_of(kLetters) == std::string_view::npos;
}

// Removes from the folder the parts of saves that were killed before they were put in place:
// the user's own regular files of the program's naming that no living writer holds locked.
void removeLeftOverParts(int folderFd) {
    const int listFd = ::dup(folderFd);
    if (listFd < 0) return;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!isPartName(entry->d_name)) continue;
        struct stat info {};
        if (::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        const int fd = ::openat(folderFd, entry->d_name,
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat opened {};
        if (::fstat(fd, &opened) == 0 && opened.st_ino == info.st_ino &&
            opened.st_dev == info.st_dev && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            (void)::unlinkat(folderFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

}  // namespace

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) systemError("Cannot open", path, errno);
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    const int error = errno;
    const bool failed = std::ferror(file);
    std::fclose(file);
    if (failed) systemError("Cannot read", path, error);
    return bytes;
}

TFileReader::TFileReader(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) systemError("Cannot open", path, errno);
    struct stat status {};
    if (::fstat(fd_, &status) != 0) {
        const int error = errno;
        ::close(fd_);
        systemError("Cannot read", path, error);
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd_);
        systemError("Cannot read", path, S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
    }
    size_ = static_cast<uint64_t>(status.st_size);
}

TFileReader::~TFileReader() {
    ::close(fd_);
}

size_t TFileReader::ReadAt(uint64_t offset, std::span<uint8_t> buffer) const {
    if (offset >= size_) return 0;
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(buffer.size(), size_ - offset));
    size_t done = 0;
    while (done < wanted) {
        const ssize_t n =
            ::pread(fd_, buffer.data() + done, wanted - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) systemError("Cannot read", path_, errno);
        if (n == 0) break;  // the file shrank since it was opened
        done += static_cast<size_t>(n);
    }
    return done;
}

struct TAtomicFile::TState {
    std::string path;    // as given, for messages
    std::string target;  // links followed
    std::string folder;  // of the target
    std::string name;    // of the target within its folder
    bool exists = false;
    struct stat old {};  // of the existing target
    int folderFd = -1;
    int fd = -1;
    bool unnamed = false;
    bool committed = false;
    // A named temporary file (the fallback) and the name of a link being put in place; both
    // full paths, removed when the write is abandoned.
    std::string temporaryPath;
    std::unique_ptr<TRemovedOnSignal> temporaryGuard;
    std::string linkPath;
    std::unique_ptr<TRemovedOnSignal> linkGuard;

    ~TState() {
        if (fd >= 0) ::close(fd);
        if (!temporaryPath.empty()) ::unlink(temporaryPath.c_str());
        if (!linkPath.empty()) ::unlink(linkPath.c_str());
        temporaryGuard.reset();
        linkGuard.reset();
        if (folderFd >= 0) ::close(folderFd);
    }

    std::string inFolder(const std::string& entry) const {
        return folder == "/" ? "/" + entry : folder + "/" + entry;
    }

    void openNamedTemporary() {
        for (;;) {
            temporaryPath = inFolder(name + std::string(kPartMark) + "XXXXXX");
            temporaryGuard = std::make_unique<TRemovedOnSignal>(temporaryPath.c_str());
            fd = ::mkostemp(temporaryPath.data(), O_CLOEXEC);
            if (fd < 0) {
                const int error = errno;
                temporaryGuard.reset();
                temporaryPath.clear();
                writeError(path, error);
            }
            // Locked, the file is known to be in use; another save to the folder may have
            // taken it for a left-over in the moment before.
            if (::flock(fd, LOCK_EX) == 0 && stillNamed()) return;
            ::close(fd);
            fd = -1;
            temporaryGuard.reset();
            temporaryPath.clear();
        }
    }

    bool stillNamed() const {
        struct stat named {
        }, opened{};
        return ::fstatat(folderFd, temporaryName().c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
               ::fstat(fd, &opened) == 0 && named.st_ino == opened.st_ino &&
               named.st_dev == opened.st_dev;
    }

    // Gives the new file the name `entry` of the folder in one step: the name holds the old
    // file or the new one, whole, at every moment.
    void putInPlace(const std::string& entry, bool last) {
        if (!unnamed && last) {
            // The named temporary file itself takes the last name.
            if (::renameat(folderFd, temporaryName().c_str(), folderFd, entry.c_str()) != 0)
                writeError(path, errno);
            temporaryGuard.reset();
            temporaryPath.clear();
            return;
        }
        if (unnamed && !exists && linkTo(entry)) return;  // a new file: linked straight to its name
        for (int attempt = 0;; ++attempt) {
            const std::string link = entry + randomSuffix();
            linkPath = inFolder(link);
            linkGuard = std::make_unique<TRemovedOnSignal>(linkPath.c_str());
            if (linkTo(link)) break;
            const int error = errno;
            linkGuard.reset();
            linkPath.clear();
            if (error != EEXIST || attempt == 100) writeError(path, error);
        }
        if (::renameat(folderFd, linkName().c_str(), folderFd, entry.c_str()) != 0)
            writeError(path, errno);
        linkGuard.reset();
        linkPath.clear();
    }

    std::string temporaryName() const { return temporaryPath.substr(temporaryPath.rfind('/') + 1); }
    std::string linkName() const { return linkPath.substr(linkPath.rfind('/') + 1); }

    // A new name for the file being written; false with errno set when it cannot be made.
    bool linkTo(const std::string& entry) {
        if (!unnamed)
            return ::linkat(folderFd, temporaryName().c_str(), folderFd, entry.c_str(), 0) == 0;
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        if (::linkat(AT_FDCWD, self.c_str(), folderFd, entry.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != ENOENT) return false;
#ifdef AT_EMPTY_PATH
        // Without /proc; the system may ask for privileges here.
        return ::linkat(fd, "", folderFd, entry.c_str(), AT_EMPTY_PATH) == 0;
#else
        return false;
#endif
    }

    // The other names of the target in its folder (hard links); names in other folders cannot
    // be found.
    std::vector<std::string> otherNamesInFolder() const {
        std::vector<std::string> names;
        const int listFd = ::dup(folderFd);
        if (listFd < 0) return names;
        DIR* dir = ::fdopendir(listFd);
        if (!dir) {
            ::close(listFd);
            return names;
        }
        ::rewinddir(dir);
        while (const dirent* entry = ::readdir(dir)) {
            const std::string entryName = entry->d_name;
            if (entryName == "." || entryName == ".." || entryName == name) continue;
            struct stat info {};
            if (::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                info.st_dev == old.st_dev && info.st_ino == old.st_ino)
                names.push_back(entryName);
        }
        ::closedir(dir);
        return names;
    }

    // The old file's owner and group where the system permits, then its mode.
    void keepOwnerAndMode() {
        struct stat now {};
        if (::fstat(fd, &now) != 0) writeError(path, errno);
        if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
            // Only the superuser gives a file away; a user may still set a group of their own.
            if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, -1, old.st_gid);
            if (::fstat(fd, &now) != 0) writeError(path, errno);
        }
        const bool ownerKept = now.st_uid == old.st_uid && now.st_gid == old.st_gid;
        const mode_t mode = old.st_mode & (ownerKept ? 07777 : 01777);
        if (::fchmod(fd, mode) != 0) writeError(path, errno);
    }
};

TAtomicFile::TAtomicFile(const std::string& path, TTemporary temporary)
    : state_(std::make_unique<TState>()) {
    TState& s = *state_;
    s.path = path;
    s.target = followLinks(path);
    const size_t slash = s.target.rfind('/');
    s.folder = slash == std::string::npos ? "." : slash == 0 ? "/" : s.target.substr(0, slash);
    s.name = slash == std::string::npos ? s.target : s.target.substr(slash + 1);
    if (s.name.empty() || s.name == "." || s.name == "..") writeError(path, EISDIR);

    if (::stat(s.target.c_str(), &s.old) == 0) {
        s.exists = true;
        if (S_ISDIR(s.old.st_mode)) writeError(path, EISDIR);
        if (!S_ISREG(s.old.st_mode)) writeError(path, "not a regular file");
        if ((s.old.st_mode & 0222) == 0) writeError(path, "the file is read-only");
        if (::faccessat(AT_FDCWD, s.target.c_str(), W_OK, AT_EACCESS) != 0) writeError(path, errno);
    } else if (errno != ENOENT) {
        writeError(path, errno);
    }

    s.folderFd = ::open(s.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (s.folderFd < 0) writeError(path, errno);
#ifdef O_TMPFILE
    if (temporary == TTemporary::Unnamed) {
        // The mode asked for is narrowed by the umask, as for any new file.
        s.fd = ::openat(s.folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        s.unnamed = s.fd >= 0;
        // Locked before it has a name, so that no name of it ever looks left over.
        if (s.unnamed) (void)::flock(s.fd, LOCK_EX);
    }
#else
    (void)temporary;
#endif
    // Any failure of the unnamed file (a file system without it, an old kernel) falls back to
    // a named one, whose own failure is the one reported.
    if (s.fd < 0) s.openNamedTemporary();
    removeLeftOverParts(s.folderFd);
}

TAtomicFile::~TAtomicFile() = default;

const std::string& TAtomicFile::Target() const {
    return state_->target;
}

bool TAtomicFile::IsUnnamed() const {
    return state_->unnamed;
}

void TAtomicFile::Write(std::span<const uint8_t> bytes) {
    TState& s = *state_;
    assert(!s.committed);
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(s.fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            writeError(s.path, errno);
        }
        written += static_cast<size_t>(n);
    }
}

void TAtomicFile::WriteAt(uint64_t offset, std::span<const uint8_t> bytes) {
    TState& s = *state_;
    assert(!s.committed);
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::pwrite(s.fd, bytes.data() + written, bytes.size() - written,
                                   static_cast<off_t>(offset + written));
        if (n < 0) {
            if (errno == EINTR) continue;
            writeError(s.path, errno);
        }
        written += static_cast<size_t>(n);
    }
}

uint64_t TAtomicFile::FreeSpace() const {
    struct statvfs info {};
    if (::fstatvfs(state_->fd, &info) != 0) writeError(state_->path, errno);
    return uint64_t{info.f_bavail} * info.f_frsize;
}

void TAtomicFile::Commit() {
    TState& s = *state_;
    assert(!s.committed);
    if (s.exists)
        s.keepOwnerAndMode();
    else if (!s.unnamed && ::fchmod(s.fd, 0666 & ~currentUmask()) != 0)
        writeError(s.path, errno);  // a named temporary file starts readable by its owner only
    if (::fsync(s.fd) != 0) writeError(s.path, errno);

    std::vector<std::string> names;
    if (s.exists && s.old.st_nlink > 1) names = s.otherNamesInFolder();
    names.push_back(s.name);
    for (size_t i = 0; i < names.size(); ++i)
        s.putInPlace(names[i], i + 1 == names.size());

    // The new name itself must survive a power failure too.
    (void)::fsync(s.folderFd);
    const int fd = s.fd;
    s.fd = -1;
    s.committed = true;
    ::close(fd);  // the data is already on disk
}

bool TAtomicFile::CommitAsNew() {
    TState& s = *state_;
    assert(!s.committed);
    if (s.exists) return false;
    if (!s.unnamed && ::fchmod(s.fd, 0666 & ~currentUmask()) != 0) writeError(s.path, errno);
    if (::fsync(s.fd) != 0) writeError(s.path, errno);
    // A link never replaces a name that exists, so nobody's file is lost even in a race.
    if (!s.linkTo(s.name)) {
        const int error = errno;
        if (error == EEXIST) return false;
        const bool noLinks = error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
        if (s.unnamed || !noLinks) writeError(s.path, error);
        // A file system without hard links: the name is checked, then taken by renaming.
        struct stat info {};
        if (::fstatat(s.folderFd, s.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return false;
        if (::renameat(s.folderFd, s.temporaryName().c_str(), s.folderFd, s.name.c_str()) != 0)
            writeError(s.path, errno);
    } else if (!s.unnamed) {
        (void)::unlinkat(s.folderFd, s.temporaryName().c_str(), 0);
    }
    s.temporaryGuard.reset();
    s.temporaryPath.clear();
    (void)::fsync(s.folderFd);
    const int fd = s.fd;
    s.fd = -1;
    s.committed = true;
    ::close(fd);
    return true;
}

void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    TAtomicFile file(path);
    file.Write(bytes);
    file.Commit();
}

bool WriteNewFileAtomically(const std::string& path, std::span<const uint8_t> bytes) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) return false;
    if (errno != ENOENT) writeError(path, errno);
    TAtomicFile file(path);
    file.Write(bytes);
    return file.CommitAsNew();
}

}  // namespace cadenzo
