#include "seq/RecoveryCopy.h"

#include <gtest/gtest.h>

#include "core/FileIO.h"
#include "seq/MidiSeq.h"
#include "tests/cli/CliTestSupport.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

class RecoveryCopy : public test::TTempFolderTest {};

// The unsaved song is kept whole, and the next start hears of it once.
TEST_F(RecoveryCopy, KeepsTheSongAndIsToldOfOnce) {
    TMidiSeq seq;
    test::TSong song;
    song.Tempo(0, 120).On(1).Note(0, 60, 480);
    ASSERT_TRUE(seq.LoadBytes(song.Bytes()));
    EXPECT_FALSE(TakeRecoveryNotice(dir_));

    const std::filesystem::path kept = KeepRecoveryCopy(seq, dir_);
    EXPECT_EQ(kept.parent_path(), std::filesystem::path(dir_));
    EXPECT_TRUE(kept.filename().string().starts_with("Recovered "));
    EXPECT_EQ(ReadWholeFile(kept.string()), seq.SaveBytes());

    EXPECT_EQ(TakeRecoveryNotice(dir_), kept);
    EXPECT_FALSE(TakeRecoveryNotice(dir_));
    EXPECT_TRUE(std::filesystem::exists(kept));  // the song stays for the user
}

}  // namespace
}  // namespace cadenzo
