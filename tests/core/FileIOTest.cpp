// Writing files: the atomic replace keeps what the user set up around the file (links, mode,
// owner), refuses what may not be written, and leaves nothing behind when it is interrupted.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "core/FileIO.h"

namespace cadenzo {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using testing::ElementsAre;
using testing::HasSubstr;

const Bytes kOld{'o', 'l', 'd'};
const Bytes kNew{'n', 'e', 'w', ' ', 's', 'o', 'n', 'g'};

struct stat statOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// Runs `body` in a child process and returns its wait status; the child's return value is
// its exit status.
int runInChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

class AtomicFileTest : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("cadenzo-file-") + info->name();
        for (char& c : name)
            if (c == '/') c = '-';
        dir_ = fs::temp_directory_path() / name;
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path at(const std::string& name) const { return dir_ / name; }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
};

TEST_F(AtomicFileTest, SavingOverAFileKeepsItsMode) {
    for (const mode_t mode : {0600, 0640, 0664, 0755}) {
        const fs::path song = at("song.mid");
        WriteFileAtomically(song, kOld);
        ASSERT_EQ(::chmod(song.c_str(), mode), 0);
        WriteFileAtomically(song, kNew);
        EXPECT_EQ(ReadWholeFile(song), kNew);
        EXPECT_EQ(statOf(song).st_mode & 07777, mode) << std::oct << mode;
    }
}

TEST_F(AtomicFileTest, ANewFileHasTheModeTheUmaskGives) {
    for (const auto temporary :
         {TAtomicFile::TTemporary::Unnamed, TAtomicFile::TTemporary::Named}) {
        const fs::path song = at("new.mid");
        fs::remove(song);
        const mode_t mask = ::umask(027);
        TAtomicFile file(song, temporary);
        file.Write(kNew);
        file.Commit();
        ::umask(mask);
        EXPECT_EQ(ReadWholeFile(song), kNew);
        EXPECT_EQ(statOf(song).st_mode & 07777, 0640u);
        EXPECT_THAT(entries(), ElementsAre("new.mid"));
    }
}

TEST_F(AtomicFileTest, SymbolicLinksAreWrittenThroughAndStayLinks) {
    fs::create_directories(at("songs"));
    const fs::path song = at("songs/song.mid");
    WriteFileAtomically(song, kOld);
    fs::create_symlink("songs/song.mid", at("relative.mid"));
    fs::create_symlink(song, at("absolute.mid"));
    fs::create_symlink("relative.mid", at("chain.mid"));
    Bytes content = kNew;
    for (const char* link : {"relative.mid", "absolute.mid", "chain.mid"}) {
        content.push_back('!');
        TAtomicFile file(at(link));
        EXPECT_TRUE(fs::equivalent(file.Target(), song)) << link;
        file.Write(content);
        file.Commit();
        EXPECT_TRUE(fs::is_symlink(at(link))) << link;
        EXPECT_EQ(ReadWholeFile(song), content) << link;
    }
    EXPECT_TRUE(fs::is_symlink(at("chain.mid")));
    EXPECT_EQ(fs::read_symlink(at("chain.mid")), "relative.mid");
}

TEST_F(AtomicFileTest, ALinkToAMissingFileCreatesIt) {
    fs::create_symlink("later.mid", at("link.mid"));
    WriteFileAtomically(at("link.mid"), kNew);
    EXPECT_TRUE(fs::is_symlink(at("link.mid")));
    EXPECT_EQ(ReadWholeFile(at("later.mid")), kNew);
}

TEST_F(AtomicFileTest, ANewFileNeverTakesTheNameOfAnotherOne) {
    // Nothing there: written, and nothing beside it.
    EXPECT_TRUE(WriteNewFileAtomically(at("voice.syx"), kNew));
    EXPECT_EQ(ReadWholeFile(at("voice.syx")), kNew);
    // A file, or a link to a file that does not exist yet: left as it is.
    EXPECT_FALSE(WriteNewFileAtomically(at("voice.syx"), kOld));
    EXPECT_EQ(ReadWholeFile(at("voice.syx")), kNew);
    fs::create_symlink("later.syx", at("link.syx"));
    EXPECT_FALSE(WriteNewFileAtomically(at("link.syx"), kOld));
    EXPECT_FALSE(fs::exists(at("later.syx")));
    EXPECT_THAT(entries(), ElementsAre("link.syx", "voice.syx"));

    // A file made by someone else while ours is being written is not replaced either.
    for (const auto temporary :
         {TAtomicFile::TTemporary::Unnamed, TAtomicFile::TTemporary::Named}) {
        fs::remove(at("raced.syx"));
        TAtomicFile file(at("raced.syx"), temporary);
        file.Write(kNew);
        WriteFileAtomically(at("raced.syx"), kOld);
        EXPECT_FALSE(file.CommitAsNew());
        EXPECT_EQ(ReadWholeFile(at("raced.syx")), kOld);
    }
    EXPECT_THAT(entries(), ElementsAre("link.syx", "raced.syx", "voice.syx"));
}

TEST_F(AtomicFileTest, HardLinksInTheFolderStayOneFile) {
    fs::create_directories(at("elsewhere"));
    WriteFileAtomically(at("song.mid"), kOld);
    fs::create_hard_link(at("song.mid"), at("backup.mid"));
    fs::create_hard_link(at("song.mid"), at("elsewhere/song.mid"));
    WriteFileAtomically(at("song.mid"), kNew);

    EXPECT_EQ(ReadWholeFile(at("backup.mid")), kNew);
    EXPECT_EQ(statOf(at("backup.mid")).st_ino, statOf(at("song.mid")).st_ino);
    EXPECT_EQ(statOf(at("song.mid")).st_nlink, 2u);
    // A name in another folder cannot be found: it keeps the old file.
    EXPECT_EQ(ReadWholeFile(at("elsewhere/song.mid")), kOld);
    EXPECT_THAT(entries(), ElementsAre("backup.mid", "elsewhere", "song.mid"));
}

TEST_F(AtomicFileTest, WhatMayNotBeWrittenIsRefusedAndLeftAsItWas) {
    WriteFileAtomically(at("read-only.mid"), kOld);
    ASSERT_EQ(::chmod(at("read-only.mid").c_str(), 0444), 0);
    fs::create_directories(at("folder.mid"));
    ASSERT_EQ(::mkfifo(at("pipe.mid").c_str(), 0644), 0);
    struct TCase {
        const char* name;
        const char* reason;
    };
    for (const TCase& c :
         {TCase{"read-only.mid", "the file is read-only"}, TCase{"folder.mid", "Is a directory"},
          TCase{"pipe.mid", "not a regular file"},
          TCase{"missing/song.mid", "No such file or directory"}}) {
        try {
            WriteFileAtomically(at(c.name), kNew);
            ADD_FAILURE() << c.name << " was written";
        } catch (const ECadenzoError& error) {
            EXPECT_THAT(error.what(),
                        HasSubstr("Cannot write \"" + at(c.name).string() + "\": " + c.reason));
        }
    }
    EXPECT_EQ(ReadWholeFile(at("read-only.mid")), kOld);
    EXPECT_EQ(statOf(at("read-only.mid")).st_mode & 07777, 0444u);
    EXPECT_TRUE(S_ISFIFO(statOf(at("pipe.mid")).st_mode));
    EXPECT_THAT(entries(), ElementsAre("folder.mid", "pipe.mid", "read-only.mid"));
}

// Owners can only be tried by the superuser, who can give files away and act as another user.
class AtomicFileOwnerTest : public AtomicFileTest {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser";
        AtomicFileTest::SetUp();
        ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);  // every user may add files here
    }
    static constexpr uid_t kOther = 65534;  // nobody

    // Saves kNew over `song` acting as the other user: "" when it was written, else the error.
    static std::string saveAsOtherUser(const fs::path& song) {
        int report[2];
        if (::pipe(report) != 0) return "no pipe";
        const int status = runInChild([&] {
            std::string said;
            if (::setgid(kOther) != 0 || ::setuid(kOther) != 0) said = "cannot act as nobody";
            try {
                if (said.empty()) WriteFileAtomically(song, kNew);
            } catch (const ECadenzoError& error) {
                said = error.what();
            }
            return ::write(report[1], said.data(), said.size()) < 0 ? 1 : 0;
        });
        ::close(report[1]);
        std::string said(4096, '\0');
        const ssize_t n = ::read(report[0], said.data(), said.size());
        ::close(report[0]);
        said.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return WIFEXITED(status) ? said : "the child failed";
    }
};

TEST_F(AtomicFileOwnerTest, SavingOverAnotherUsersFileKeepsItsOwnerAndGroup) {
    const fs::path song = at("song.mid");
    WriteFileAtomically(song, kOld);
    ASSERT_EQ(::chown(song.c_str(), kOther, kOther), 0);
    ASSERT_EQ(::chmod(song.c_str(), 02660), 0);
    WriteFileAtomically(song, kNew);
    EXPECT_EQ(statOf(song).st_uid, kOther);
    EXPECT_EQ(statOf(song).st_gid, kOther);
    EXPECT_EQ(statOf(song).st_mode & 07777, 02660u);
}

TEST_F(AtomicFileOwnerTest, AUserCannotReplaceAFileTheyMayNotWrite) {
    const fs::path song = at("song.mid");
    WriteFileAtomically(song, kOld);
    ASSERT_EQ(::chmod(song.c_str(), 0644), 0);
    EXPECT_EQ(saveAsOtherUser(song), "Cannot write \"" + song.string() + "\": Permission denied");
    EXPECT_EQ(ReadWholeFile(song), kOld);
    EXPECT_EQ(statOf(song).st_uid, 0u);
}

TEST_F(AtomicFileOwnerTest, WhereTheOwnerCannotBeKeptTheModeStillIs) {
    // A file every user may write, saved by another user: it becomes theirs, with its mode.
    const fs::path song = at("song.mid");
    WriteFileAtomically(song, kOld);
    ASSERT_EQ(::chmod(song.c_str(), 06666), 0);
    EXPECT_EQ(saveAsOtherUser(song), "");
    EXPECT_EQ(ReadWholeFile(song), kNew);
    EXPECT_EQ(statOf(song).st_uid, kOther);
    // The set-user-ID and set-group-ID bits never pass to another owner.
    EXPECT_EQ(statOf(song).st_mode & 07777, 0666u);
}

// A save that ends before it is committed: by a signal that ends the program, or by the writer
// being dropped. The target keeps its old contents and nothing is left beside it.
struct TInterruption {
    TAtomicFile::TTemporary Temporary;
    int Signal;  // 0: the writer is dropped without a signal
};

void PrintTo(const TInterruption& c, std::ostream* out) {
    *out << (c.Temporary == TAtomicFile::TTemporary::Unnamed ? "unnamed" : "named")
         << " temporary file, " << (c.Signal ? strsignal(c.Signal) : "dropped");
}

class InterruptedSaveTest : public AtomicFileTest,
                            public testing::WithParamInterface<TInterruption> {};

TEST_P(InterruptedSaveTest, LeavesTheOldFileAndNothingBesideIt) {
    const TInterruption c = GetParam();
    const fs::path song = at("song.mid");
    WriteFileAtomically(song, kOld);
    if (c.Temporary == TAtomicFile::TTemporary::Unnamed && !TAtomicFile(song).IsUnnamed())
        GTEST_SKIP() << "the file system here has no unnamed files";

    const int status = runInChild([&] {
        TAtomicFile file(song, c.Temporary);
        file.Write(Bytes(1 << 20, 0x90));
        if (c.Signal != 0) ::raise(c.Signal);
        return 0;
    });
    if (c.Signal != 0) {
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), c.Signal);
    } else {
        ASSERT_TRUE(WIFEXITED(status));
    }
    EXPECT_THAT(entries(), ElementsAre("song.mid"));
    EXPECT_EQ(ReadWholeFile(song), kOld);
}

INSTANTIATE_TEST_SUITE_P(AtomicFile, InterruptedSaveTest,
                         testing::Values(TInterruption{TAtomicFile::TTemporary::Unnamed, SIGKILL},
                                         TInterruption{TAtomicFile::TTemporary::Unnamed, SIGTERM},
                                         TInterruption{TAtomicFile::TTemporary::Unnamed, 0},
                                         TInterruption{TAtomicFile::TTemporary::Named, SIGINT},
                                         TInterruption{TAtomicFile::TTemporary::Named, SIGTERM},
                                         TInterruption{TAtomicFile::TTemporary::Named, SIGHUP},
                                         TInterruption{TAtomicFile::TTemporary::Named, 0}));

// SIGKILL cannot be caught: a save killed with its new file named but not yet in place leaves
// that file behind. The next save to the folder removes it, and only what is such a left-over.
TEST_F(AtomicFileTest, TheNextSaveToTheFolderRemovesWhatAKilledSaveLeft) {
    const fs::path song = at("song.mid");
    WriteFileAtomically(song, kOld);
    const int status = runInChild([&] {
        TAtomicFile file(song, TAtomicFile::TTemporary::Named);
        file.Write(kNew);
        ::raise(SIGKILL);
        return 0;
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(entries().size(), 2u);
    // The user's own files of like names stay.
    for (const char* name : {"song.mid.bak", "song.mid.cadenzo-notes", "song.mid.cadenzo-ab.cd!"})
        WriteFileAtomically(at(name), kOld);
    // A save going on in the folder meanwhile keeps its file and finishes.
    TAtomicFile living(at("other.mid"), TAtomicFile::TTemporary::Named);
    living.Write(kNew);

    WriteFileAtomically(at("third.mid"), kNew);
    living.Commit();
    EXPECT_THAT(entries(),
                ElementsAre("other.mid", "song.mid", "song.mid.bak", "song.mid.cadenzo-ab.cd!",
                            "song.mid.cadenzo-notes", "third.mid"));
    EXPECT_EQ(ReadWholeFile(song), kOld);
    EXPECT_EQ(ReadWholeFile(at("other.mid")), kNew);
}

TEST_F(AtomicFileTest, ASignalTheProgramHandlesItselfLetsTheSaveFinish) {
    const fs::path song = at("song.mid");
    WriteFileAtomically(song, kOld);
    static volatile sig_atomic_t interrupted = 0;
    const int status = runInChild([&] {
        std::signal(SIGINT, [](int) { interrupted = 1; });
        TAtomicFile file(song, TAtomicFile::TTemporary::Named);
        file.Write(kNew);
        ::raise(SIGINT);
        file.Commit();
        // The program's own handler is still the one in place.
        ::raise(SIGINT);
        return interrupted ? 0 : 1;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_THAT(entries(), ElementsAre("song.mid"));
    EXPECT_EQ(ReadWholeFile(song), kNew);
}

}  // namespace
}  // namespace cadenzo
