/*
 * Tests importing note names from an instrument definition text into a kit. TInsFile::Parse reads
 * the whole text and refuses it when it has no ".Note Names" part. Import then resolves one
 * section, following its BasedOn lines, into a TInsImport that holds the kit, the counts of
 * skipped lines and a suggested file name. Table cases run through one parameterised test: each
 * gives either the expected rows or part of the refusal message. Separate tests cover files
 * without note names, the section listing, the kit type, the limit on base depth and the wording
 * of the skipped-lines sentence.
 */
#include "kit/InsImport.h"

#include <gtest/gtest.h>

#include <string>

namespace cadenzo {
namespace {

// The kit's rows as "note=name" joined by "|", in row order.
std::string rowsText(const TKit& kit) {
    // Builds one string so that a whole kit compares in a single EXPECT_EQ, for example rows 36
    // Kick and 38 Snare give "36=Kick|38=Snare". An empty kit gives "".
    std::string text;
    for (const TKitRow& row : kit.StoredRows()) {
        if (!text.empty()) text += "|";
        text += std::to_string(row.Value) + "=" + row.Name;
    }
    return text;
}

// Rows being nullptr selects the refusal path. Skipped defaults to 0 so that cases which skip
// nothing can leave it out.
struct ImportCase {
    const char* Title;
    const char* Text;
    const char* Section;
    const char* Rows;   // expected rows, or nullptr when the import is refused
    const char* Error;  // a part of the expected message when refused
    int Skipped = 0;
};

// gtest finds this overload by argument-dependent lookup and prints a failing parameter by its
// title.
void PrintTo(const ImportCase& c, std::ostream* out) {
    *out << c.Title;
}

class InsImportCases : public testing::TestWithParam<ImportCase> {};

TEST_P(InsImportCases, GiveTheRowsOrTheMessage) {
    const ImportCase& c = GetParam();
    // Parse and Import both sit inside the try, so a refusal from either one passes. The message
    // only has to contain Error as a substring.
    if (c.Rows == nullptr) {
        try {
            TInsFile::Parse(c.Text).Import(c.Section);
            FAIL() << "the import was not refused";
        } catch (const EInsReadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Error), std::string::npos) << e.what();
        }
        return;
    }
    const TInsImport result = TInsFile::Parse(c.Text).Import(c.Section);
    EXPECT_EQ(rowsText(result.Kit), c.Rows);
    EXPECT_EQ(result.Skipped.Total(), c.Skipped) << result.Skipped.Text();
    EXPECT_EQ(result.Kit.Type, ktNotes);
}

// A number named again renames its existing row in place, so the row keeps its first position.
// That is why Top, based on L and then R, gives "1=r|2=l". The skipped count of 6 covers 128, -1,
// the huge number, "61 Kick", "6x=Bad" and "Name only".
const ImportCase importCases[] = {
    {"plain section, other parts and sections ignored",
     ".Patch Names\n[Piano]\n0=Grand\n"
     ".Note Names\n; a comment\n[Drums]\n36=Kick\r\n38=Snare\n\n[Other]\n40=Tom\n"
     ".Controller Names\n[Drums]\n1=Mod\n",
     "Drums", "36=Kick|38=Snare", nullptr},
    {"a number already named only renames its row",
     ".Note Names\n[A]\n36=Kick\n38=Snare\n36=Big Kick\n", "A", "36=Big Kick|38=Snare", nullptr},
    {"based on another section, its own names winning",
     ".Note Names\n[Base]\n36=Kick\n38=Snare\n[Mine]\nBasedOn=Base\n38=Rim\n40=Tom\n", "Mine",
     "36=Kick|38=Rim|40=Tom", nullptr},
    {"a base named after earlier lines overrides them",
     ".Note Names\n[Base]\n36=Kick\n[Mine]\n36=Mine\nBasedOn=Base\n", "Mine", "36=Kick", nullptr},
    {"nested bases, a base given in brackets",
     ".Note Names\n[GM]\n35=A\n36=B\n[XG]\nBasedOn=GM\n36=XG B\n[Mine]\nBasedOn=[XG]\n35=Mine "
     "A\n",
     "Mine", "35=Mine A|36=XG B", nullptr},
    {"one base reached twice is taken twice",
     ".Note "
     "Names\n[B]\n1=b\n[L]\nBasedOn=B\n2=l\n[R]\nBasedOn=B\n1=r\n[Top]\nBasedOn=L\nBasedOn=R\n",
     "Top", "1=r|2=l", nullptr},
    {"numbers outside 0 to 127 and lines without '=' are skipped and counted",
     ".Note Names\n[A]\n128=High\n-1=Low\n99999999999999999999=Huge\n60=Middle\n61 Kick\n6x=Bad\n"
     "Name only\n",
     "A", "60=Middle", nullptr, 6},
    {"Windows line ends and a lone CR", ".Note Names\r\n[A]\r\n60=C\r61=C#\r\n", "A", "60=C|61=C#",
     nullptr},
    {"the part ends at the next '.' line",
     ".Note Names\n[A]\n60=C\n.Instrument Definitions\n61=Not a note\n", "A", "60=C", nullptr},
    {"missing base", ".Note Names\n[A]\nBasedOn=Gone\n", "A", nullptr,
     "Section \"A\" is based on \"Gone\", which the file does not have"},
    {"a section based on itself", ".Note Names\n[A]\nBasedOn=A\n", "A", nullptr,
     "based on itself: A -> A"},
    {"a cycle of sections",
     ".Note Names\n[A]\nBasedOn=B\n[B]\nBasedOn=C\n[C]\nBasedOn=A\n[D]\nBasedOn=A\n", "D", nullptr,
     "\"A\" is based on itself: A -> B -> C -> A"},
    {"a section named twice", ".Note Names\n[A]\n1=a\n[B]\n[A]\n2=b\n", "A", nullptr,
     "Section \"A\" is named twice in the file (lines 2 and 5)"},
    {"a base named twice", ".Note Names\n[A]\n1=a\n[A]\n[B]\nBasedOn=A\n", "B", nullptr,
     "named twice"},
    {"a section the file does not have", ".Note Names\n[A]\n", "B", nullptr,
     "The file has no section \"B\""},
};

INSTANTIATE_TEST_SUITE_P(InsImport, InsImportCases, testing::ValuesIn(importCases));

// Parse refuses empty text, text whose only part is some other part, and a section with no part
// line before it, all with the same message.
TEST(InsImport, RefusesFilesWithoutNoteNameSections) {
    for (const char* text : {"", ".Patch Names\n[A]\n0=Piano\n", "[A]\n60=C\n"}) {
        try {
            TInsFile::Parse(text);
            FAIL() << "accepted: " << text;
        } catch (const EInsReadError& e) {
            EXPECT_STREQ(e.what(), "The file has no \".Note Names\" part");
        }
    }
    // Names before any [section] header are refused as well; the message is not checked here.
    EXPECT_THROW(TInsFile::Parse(".Note Names\n60=C\n"), EInsReadError);
}

// Sections are listed once each, in order of first appearance. [C] follows ".Other", so it belongs
// to another part and is not listed. A duplicate name is reported once.
TEST(InsImport, ListsEachSectionOnceInFileOrder) {
    const TInsFile file = TInsFile::Parse(".Note Names\n[B]\n[A]\n[B]\n.Other\n[C]\n");
    EXPECT_EQ(file.SectionNames(), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(file.DuplicateNames(), std::vector<std::string>{"B"});
}

TEST(InsImport, SuggestsTheSectionNameAsFileNameAndTakesTheKitType) {
    const TInsFile file = TInsFile::Parse(".Note Names\n[Rock Kit]\n36=Kick\n");
    const TInsImport drums = file.Import("Rock Kit", ktDrums);
    // The suggested file name is the section name followed by ".kit".
    EXPECT_EQ(drums.FileName, "Rock Kit.kit");
    EXPECT_EQ(drums.Kit.Type, ktDrums);
    EXPECT_EQ(drums.Kit.RowOfValue(36), 0);
}

// The chain runs S0 -> S1 -> ... -> S(MaxBaseDepth+1). Starting at S0 takes MaxBaseDepth+1 BasedOn
// steps to reach the named row and is refused. Starting at S2 takes two steps fewer and is
// accepted.
TEST(InsImport, RefusesBasesNestedTooDeep) {
    std::string text = ".Note Names\n";
    const int sections = TInsFile::MaxBaseDepth + 1;
    for (int i = 0; i < sections; ++i)
        text += "[S" + std::to_string(i) + "]\nBasedOn=S" + std::to_string(i + 1) + "\n";
    text += "[S" + std::to_string(sections) + "]\n1=deepest\n";
    EXPECT_THROW(TInsFile::Parse(text).Import("S0"), EInsReadError);
    EXPECT_EQ(rowsText(TInsFile::Parse(text).Import("S2").Kit), "1=deepest");
}

TEST(InsImport, SkippedLinesAreNamedInOneSentence) {
    TInsSkippedLines skipped;
    // Nothing skipped gives an empty sentence. A count of 1 uses "line" rather than "lines".
    EXPECT_EQ(skipped.Text(), "");
    skipped.OutOfRange = 2;
    skipped.WithoutEquals = 1;
    EXPECT_EQ(skipped.Text(),
              "Skipped 2 lines with a note number outside 0 to 127 and 1 line without \"=\".");
}

}  // namespace
}  // namespace cadenzo
