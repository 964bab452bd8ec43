#pragma once
// Import of note names from instrument-definition (".ins") text files, which instruments and
// other sequencers publish. The file's ".Note Names" part holds named sections of
// "number=name" lines; one section becomes the rows of a kit. A section may start from other
// sections ("BasedOn=Name") and override their names. Works on the text in memory; the
// reading of a file is one small step apart.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Errors.h"
#include "kit/Kit.h"

namespace cadenzo {

// An instrument-definition file or section that cannot be imported; the text says why.
class EInsReadError : public ECadenzoError {
public:
    using ECadenzoError::ECadenzoError;
};

// Lines of the imported sections that were left out, by reason.
struct TInsSkippedLines {
    int OutOfRange = 0;     // a note number outside 0..127
    int NotANumber = 0;     // starts with a digit but is no whole number before the "="
    int WithoutEquals = 0;  // neither a comment nor a section line, and no "="

    int Total() const { return OutOfRange + NotANumber + WithoutEquals; }
    // "" when nothing was skipped, else one sentence naming the counts.
    std::string Text() const;
};

struct TInsImport {
    TKit Kit;
    TInsSkippedLines Skipped;
    std::string FileName;  // the suggested file name: the section's name and ".kit"
};

class TInsFile {
public:
    // Throws EInsReadError when the text has no ".Note Names" part or that part has no
    // section.
    static TInsFile Parse(std::string_view text);
    // Reads and parses a file; ECadenzoError when it cannot be read or is larger than
    // MaxFileBytes (no instrument definition comes near that), EInsReadError as Parse.
    static TInsFile Read(const std::string& path);
    static constexpr uint64_t MaxFileBytes = 64ull << 20;

    // The sections of the note-name part in file order, each name once.
    const std::vector<std::string>& SectionNames() const { return names_; }
    // Names given to more than one section; importing one of them is refused.
    std::vector<std::string> DuplicateNames() const;

    // The section's rows as a kit of the given type (notes by default): every "number=name"
    // line adds a row for that note, or renames the row a note already has; "BasedOn=Other"
    // first takes the rows of the section Other. Throws EInsReadError for a section that does
    // not exist or is named twice (also as a base), for sections based on one another in a
    // circle (the text names the circle) and for bases nested deeper than MaxBaseDepth.
    TInsImport Import(const std::string& section, uint8_t kitType = ktNotes) const;

    static constexpr int MaxBaseDepth = 64;

private:
    struct Section {
        std::string Name;
        int Line = 0;  // 1-based line of its "[" line
        std::vector<std::string> Lines;
    };

    int find(const std::string& name) const;  // index into sections_, -1 when missing

    std::vector<Section> sections_;
    std::vector<std::string> names_;
    std::unordered_map<std::string, std::vector<int>> sectionsNamed_;  // name -> sections_ indices
};

}  // namespace cadenzo
