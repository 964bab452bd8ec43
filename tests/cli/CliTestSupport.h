#pragma once
// What the command-line tests share: the demo song, running a command line in the test's
// process, and a fresh folder for each test's files.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "apps/cli/CliCommands.h"

namespace cadenzo::test {

inline const std::string& DemoSong() {
    static const std::string path = std::string(CADENZO_DEMO_DIR) + "/demo-song.mid";
    return path;
}

// What a command line printed and returned.
struct TCliRun {
    int Status;
    std::string Out, Err;
};

inline TCliRun RunCommandLine(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = RunCli(args, out, err);
    return {status, out.str(), err.str()};
}

// Each test gets an empty folder of its own, removed afterwards.
class TTempFolderTest : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               ("cadenzo-test-" + std::to_string(testing::UnitTest::GetInstance()->random_seed()) +
                "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

}  // namespace cadenzo::test
