/*
 * Tests the kit command's import of note names from an .ins text file: listing its sections,
 * writing one section as a kit whose type follows the output's extension, and refusing bad input
 * with a status and a message. Each test writes its .ins text into its temporary folder with
 * write() and runs whole command lines through RunCommandLine.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/FileIO.h"
#include "kit/Kit.h"
#include "tests/cli/CliTestSupport.h"

namespace cadenzo {
namespace {

using test::RunCommandLine;

class KitImportCli : public test::TTempFolderTest {
protected:
    std::string write(const char* name, const std::string& text) {
        const std::string file = path(name);
        // The stream is a temporary, so it is closed and flushed at the end of this statement,
        // before the path is handed back.
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    std::string ins() {
        return write("drums.ins",
                     ".Note Names\n[Base]\n36=Kick\n38=Snare\n[Mine]\nBasedOn=Base\n38=Rim\n"
                     "200=Too high\n[Mine]\n");
    }
};

TEST_F(KitImportCli, ListsTheSectionsMarkingThoseNamedTwice) {
    const auto r = RunCommandLine({"kit", "--import-ins", ins()});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "Base\nMine\t(named twice: cannot be imported)\n");
}

TEST_F(KitImportCli, WritesASectionAsTheKitTypeOfTheOutputsExtension) {
    const std::string file = write("drums.ins",
                                   ".Note Names\n[Base]\n36=Kick\n38=Snare\n"
                                   "[Mine]\nBasedOn=Base\n38=Rim\n200=Too high\n");
    for (const auto& [name, type] :
         {std::pair{"mine.dkt", ktDrums}, std::pair{"mine.NKT", ktNotes}}) {
        const auto r = RunCommandLine({"kit", "--import-ins", file, "Mine", path(name)});
        ASSERT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(r.Out, "Skipped 1 line with a note number outside 0 to 127.\n");
        TKit kit;
        kit.Load(ReadWholeFile(path(name)));
        EXPECT_EQ(kit.Type, type);
        ASSERT_EQ(kit.StoredRows().size(), 2u);
        EXPECT_EQ(kit.StoredRows()[1].Name, "Rim");
    }
    // The written kit reads back through the kit command.
    const auto shown = RunCommandLine({"kit", path("mine.dkt")});
    EXPECT_NE(shown.Out.find("0\t36\tBass Drum 1\tKick\t"), std::string::npos) << shown.Out;
}

TEST_F(KitImportCli, RefusesInWordsAndWritesNothing) {
    const std::string file = ins();
    struct Case {
        std::vector<std::string> Args;
        int Status;
        const char* Err;
    };
    const Case cases[] = {
        {{"kit", "--import-ins", file, "Mine", path("out.dkt")},
         1,
         "Section \"Mine\" is named twice in the file (lines 5 and 9)\n"},
        {{"kit", "--import-ins", file, "Gone", path("out.dkt")},
         1,
         "The file has no section \"Gone\"\n"},
        {{"kit", "--import-ins", write("none.ins", "[A]\n1=a\n"), "A", path("out.nkt")},
         1,
         "The file has no \".Note Names\" part\n"},
        {{"kit", "--import-ins", file, "Base", path("out.ckt")}, 2, nullptr},
        {{"kit", "--import-ins", file, "Base"}, 2, nullptr},
        {{"kit", "--import-ins", path("missing.ins")}, 1, nullptr},
    };
    for (const Case& c : cases) {
        const auto r = RunCommandLine(c.Args);
        EXPECT_EQ(r.Status, c.Status) << c.Args.back();
        if (c.Err) {
            EXPECT_EQ(r.Err, c.Err);
        } else {
            EXPECT_FALSE(r.Err.empty());
        }
    }
    // Checked once, after all cases, since every refused case aimed at one of these three paths.
    EXPECT_FALSE(std::filesystem::exists(path("out.dkt")));
    EXPECT_FALSE(std::filesystem::exists(path("out.nkt")));
    EXPECT_FALSE(std::filesystem::exists(path("out.ckt")));
}

}  // namespace
}  // namespace cadenzo
