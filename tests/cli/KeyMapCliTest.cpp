// cadenzo-cli keymap: the shipped default written and listed, and a damaged file.

#include <gtest/gtest.h>

#include <fstream>

#include "core/FileIO.h"
#include "tests/cli/CliTestSupport.h"

namespace cadenzo {
namespace {

class KeyMapCli : public test::TTempFolderTest {};

TEST_F(KeyMapCli, WritesTheDefaultAndListsItsKeys) {
    const std::string file = path("current.kbm");
    ASSERT_EQ(test::RunCommandLine({"keymap", "--default", file}).Status, 0);
    const test::TCliRun run = test::RunCommandLine({"keymap", file});
    EXPECT_EQ(run.Status, 0) << run.Err;
    // Z plays C3; "," (0xBC) plays C4; F1 chooses the piano.
    EXPECT_NE(run.Out.find("90\tZ\t90 30 64\t80 30 40\t\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("188\t,\t90 3C 64\t80 3C 40\t\n"), std::string::npos);
    EXPECT_NE(run.Out.find("112\tF1\tC0 00 00\t\t\n"), std::string::npos);
}

TEST_F(KeyMapCli, ADamagedFileListsWhatItHoldsAndItsProblemsAndFails) {
    const std::string file = path("cut.kbm");
    ASSERT_EQ(test::RunCommandLine({"keymap", "--default", file}).Status, 0);
    std::vector<uint8_t> bytes = ReadWholeFile(file);
    bytes.resize(1500);  // inside the release table
    WriteFileAtomically(file, bytes);
    const test::TCliRun run = test::RunCommandLine({"keymap", file});
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Out.find("\tZ\t90 30 64\t"), std::string::npos);
    EXPECT_NE(run.Out.find("problem\tThe key tables end early"), std::string::npos);
    EXPECT_NE(test::RunCommandLine({"keymap", path("none.kbm")}).Status, 0);
}

}  // namespace
}  // namespace cadenzo
