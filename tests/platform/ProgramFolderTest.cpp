/*
 * Tests how the program's data folder is chosen and how shipped default files are copied into it.
 * The folder is the executable's own when it is writable; otherwise cadenzo under the xdg value,
 * then under the home folder's .local/share, and with neither the executable's folder again.
 * Default files are copied only where the program folder lacks them.
 */
#include "platform/ProgramFolder.h"

#include <fstream>

#include <gtest/gtest.h>

namespace cadenzo {
namespace {

TEST(ProgramFolder, IsTheExecutablesFolderWhenWritableElseTheUsersDataFolder) {
    struct Case {
        bool writable;
        const char* xdg;
        const char* home;
        const char* folder;
    } cases[] = {
        {true, "/data", "/home/me", "/opt/cadenzo/bin"},
        {false, "/data", "/home/me", "/data/cadenzo"},
        {false, "", "/home/me", "/home/me/.local/share/cadenzo"},
        {false, nullptr, "/home/me", "/home/me/.local/share/cadenzo"},
        {false, nullptr, nullptr, "/opt/cadenzo/bin"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseProgramFolder("/opt/cadenzo/bin", c.writable, c.xdg, c.home),
                  std::filesystem::path(c.folder))
            << c.writable << " " << (c.xdg ? c.xdg : "(unset)");
}

}  // namespace
}  // namespace cadenzo

namespace cadenzo {
namespace {

TEST(ProgramFolder, DefaultFilesAreCopiedOnlyWhereMissing) {
    namespace fs = std::filesystem;
    const fs::path root =
        fs::temp_directory_path() /
        ("default-files-" + std::to_string(testing::UnitTest::GetInstance()->random_seed()));
    const fs::path shared = root / "share", program = root / "program";
    fs::create_directories(shared);
    fs::create_directories(program);
    auto write = [](const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    };
    auto read = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    write(shared / "vpp.dfl", "shipped list");
    write(shared / "tcs.dfl", "shipped columns");
    write(program / "tcs.dfl", "the user's columns");
    // Only vpp.dfl is copied: tcs.dfl already exists in the program folder and absent.dfl is not
    // shipped; the result lists just the copied names.
    EXPECT_EQ(CopyDefaultFiles(program, shared, {"vpp.dfl", "tcs.dfl", "absent.dfl"}),
              std::vector<std::string>{"vpp.dfl"});
    EXPECT_EQ(read(program / "vpp.dfl"), "shipped list");
    EXPECT_EQ(read(program / "tcs.dfl"), "the user's columns");
    EXPECT_FALSE(fs::exists(program / "absent.dfl"));
    fs::remove_all(root);
}

}  // namespace
}  // namespace cadenzo
