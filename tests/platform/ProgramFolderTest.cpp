#include "platform/ProgramFolder.h"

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
