/*
 * Imports note names from instrument-definition text. Parse splits the text into lines, keeps only
 * those inside the ".Note Names" part and groups them under their "[Name]" lines as sections,
 * indexing the sections by name so that names used twice can be found. Import then resolves one
 * section: its own "number=name" lines and the rows of every section it names with "BasedOn=".
 * Bases are resolved recursively, each only once, checked for circles and depth, and lines that
 * cannot be used are counted. The resulting note-to-name rows, in first-named order, become the
 * rows of a TKit.
 */
#include "kit/InsImport.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <utility>

#include "core/FileIO.h"

namespace cadenzo {
namespace {

bool isSpace(char c) {
    // Line breaks never reach here, since Parse splits on them; the other control blanks are
    // trimmed like spaces.
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

char lower(char c) {
    // ASCII letters only; other bytes compare as they are.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

bool containsNoCase(std::string_view text, std::string_view word) {
    if (word.size() > text.size()) return false;
    // Tries every start position, so "BasedOn" is found anywhere in the key and in any case.
    for (size_t i = 0; i + word.size() <= text.size(); ++i)
        if (equalsNoCase(text.substr(i, word.size()), word)) return true;
    return false;
}

// The name in a "[Name]" line (or after "BasedOn="), without its brackets.
std::string sectionName(std::string_view s) {
    s = trimmed(s);
    if (!s.empty() && s.front() == '[') {
        s.remove_prefix(1);
        const size_t close = s.find(']');
        // Without a closing bracket the rest of the line is the name; text after "]" is dropped,
        // so "[Drums] ; kit" gives "Drums".
        if (close != std::string_view::npos) s = s.substr(0, close);
    }
    return std::string(trimmed(s));
}

// The rows of one section after its bases: notes in the order they were first named.
struct SectionRows {
    std::vector<std::pair<int, std::string>> Rows;
    std::array<int, 128> IndexOfNote{};  // index into Rows, -1 for none

    SectionRows() { IndexOfNote.fill(-1); }

    // A note named again keeps its first place and takes the new name: naming 36, 38 and then 36
    // again leaves the order 36, 38 with the later name for 36. note must be 0..127.
    void Name(int note, std::string name) {
        int& index = IndexOfNote[static_cast<size_t>(note)];
        if (index >= 0) {
            Rows[static_cast<size_t>(index)].second = std::move(name);
        } else {
            index = static_cast<int>(Rows.size());
            Rows.emplace_back(note, std::move(name));
        }
    }
};

std::string quoted(const std::string& name) {
    return "\"" + name + "\"";
}

}  // namespace

std::string TInsSkippedLines::Text() const {
    if (Total() == 0) return {};
    std::vector<std::string> parts;
    // Singular or plural by count: 1 gives "1 line ...", 2 gives "2 lines ...".
    auto count = [](int n, const char* what) {
        return std::to_string(n) + (n == 1 ? " line " : " lines ") + what;
    };
    if (OutOfRange > 0) parts.push_back(count(OutOfRange, "with a note number outside 0 to 127"));
    if (NotANumber > 0) parts.push_back(count(NotANumber, "without a whole number before \"=\""));
    if (WithoutEquals > 0) parts.push_back(count(WithoutEquals, "without \"=\""));
    std::string text = "Skipped ";
    for (size_t i = 0; i < parts.size(); ++i) {
        // Joins the parts as "A", "A and B" or "A, B and C".
        if (i > 0) text += i + 1 == parts.size() ? " and " : ", ";
        text += parts[i];
    }
    return text + ".";
}

TInsFile TInsFile::Parse(std::string_view text) {
    TInsFile file;
    bool inNoteNames = false;
    bool sawNoteNames = false;
    int lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        // Lines end in "\n", "\r\n" or a lone "\r".
        size_t end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        const std::string_view raw = text.substr(start, end - start);
        start = end;
        // A "\r\n" pair is consumed as one line ending, so it adds no empty line.
        if (start < text.size() && text[start] == '\r') ++start;
        if (start < text.size() && text[start] == '\n') ++start;
        // Every line of the text is counted, in every part, so the stored section lines match the
        // file.
        ++lineNumber;

        const std::string_view line = trimmed(raw);
        // Any line starting with '.' opens a new part; only ".Note Names", in any case, turns
        // collection on, and every other part turns it off again.
        if (!line.empty() && line.front() == '.') {
            inNoteNames = equalsNoCase(line, ".Note Names");
            sawNoteNames = sawNoteNames || inNoteNames;
            continue;
        }
        if (!inNoteNames) continue;
        // Section names keep their case, and lookups by name are exact.
        if (!line.empty() && line.front() == '[') {
            Section section;
            section.Name = sectionName(line);
            section.Line = lineNumber;
            file.sections_.push_back(std::move(section));
            continue;
        }
        // Lines of the note-names part before its first section are dropped; stored lines are
        // already trimmed, which Import relies on when it tests their first character.
        if (!file.sections_.empty()) file.sections_.back().Lines.emplace_back(line);
    }
    // Both errors come only after the whole text is read, so a ".Note Names" part anywhere in the
    // file counts.
    if (!sawNoteNames) throw EInsReadError("The file has no \".Note Names\" part");
    if (file.sections_.empty())
        throw EInsReadError("The \".Note Names\" part of the file has no sections");
    // names_ gets each name at its first section, in file order; sectionsNamed_ keeps every index
    // for that name, so duplicates are reported later rather than rejected here.
    for (size_t i = 0; i < file.sections_.size(); ++i) {
        std::vector<int>& named = file.sectionsNamed_[file.sections_[i].Name];
        if (named.empty()) file.names_.push_back(file.sections_[i].Name);
        named.push_back(static_cast<int>(i));
    }
    return file;
}

TInsFile TInsFile::Read(const std::string& path) {
    std::error_code error;
    // The error-code form does not throw: when the size cannot be found, the limit check is
    // skipped and the file is read anyway.
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > MaxFileBytes)
        throw ECadenzoError("Cannot import " + path + ": " + std::to_string(size) +
                            " bytes is too large for an instrument-definition file");
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    // The bytes are taken as chars with no decoding.
    return Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::vector<std::string> TInsFile::DuplicateNames() const {
    std::vector<std::string> duplicates;
    for (const std::string& name : names_)
        if (sectionsNamed_.at(name).size() > 1) duplicates.push_back(name);
    return duplicates;
}

int TInsFile::find(const std::string& name) const {
    const auto named = sectionsNamed_.find(name);
    if (named == sectionsNamed_.end()) return -1;
    const std::vector<int>& indices = named->second;
    // A name given to two sections is ambiguous, so it is refused both as the imported section and
    // as a base, quoting the first two lines that use it.
    if (indices.size() > 1)
        throw EInsReadError("Section " + quoted(name) + " is named twice in the file (lines " +
                            std::to_string(sections_[static_cast<size_t>(indices[0])].Line) +
                            " and " +
                            std::to_string(sections_[static_cast<size_t>(indices[1])].Line) + ")");
    return indices[0];
}

TInsImport TInsFile::Import(const std::string& section, uint8_t kitType) const {
    const int first = find(section);
    if (first < 0) throw EInsReadError("The file has no section " + quoted(section));

    TInsImport result;
    // Each section is resolved once, however many sections are based on it, so that a file
    // of sections based many times on one another costs time in proportion to its size.
    std::vector<std::optional<SectionRows>> resolved(sections_.size());
    std::vector<int> path;  // the sections being resolved, each based on the one before

    // A generic lambda cannot name itself, so it receives itself as self to recurse into bases.
    // resolved is sized once above and never resized, so the references returned stay valid across
    // the recursive calls.
    auto resolve = [&](auto& self, int index) -> const SectionRows& {
        auto& done = resolved[static_cast<size_t>(index)];
        if (done) return *done;
        const Section& s = sections_[static_cast<size_t>(index)];
        // A section still on the path is being resolved further up: A based on B based on A
        // reaches A again with path A, B and reports "A -> B -> A".
        const auto onPath = std::find(path.begin(), path.end(), index);
        if (onPath != path.end()) {
            std::string circle;
            for (auto i = onPath; i != path.end(); ++i)
                circle += sections_[static_cast<size_t>(*i)].Name + " -> ";
            throw EInsReadError("Section " + quoted(s.Name) + " is based on itself: " + circle +
                                s.Name);
        }
        // The depth error names the section being imported, not the one where the limit was
        // reached.
        if (static_cast<int>(path.size()) >= MaxBaseDepth)
            throw EInsReadError("Section " + quoted(sections_[static_cast<size_t>(first)].Name) +
                                " is based on sections nested more than " +
                                std::to_string(MaxBaseDepth) + " deep");
        path.push_back(index);
        SectionRows rows;
        for (const std::string& line : s.Lines) {
            // Lines are stored trimmed, so a leading ';' marks a whole comment line.
            if (line.empty() || line.front() == ';') continue;
            const size_t equals = line.find('=');
            // A line counts as a note line when it starts with a digit, or with a minus followed
            // by a digit; anything else is either a BasedOn line or passed over.
            const bool numbered =
                isDigit(line.front()) || (line.size() > 1 && line[0] == '-' && isDigit(line[1]));
            if (numbered) {
                if (equals == std::string::npos) {
                    ++result.Skipped.WithoutEquals;
                    continue;
                }
                const std::string_view number = trimmed(std::string_view(line).substr(0, equals));
                const bool negative = number.front() == '-';
                const std::string_view digits = number.substr(negative ? 1 : 0);
                // A blank inside the number, as in "12 3=x", makes it no whole number.
                if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit)) {
                    ++result.Skipped.NotANumber;
                    continue;
                }
                int note = 0;
                for (char c : digits) {
                    note = note * 10 + (c - '0');
                    // Stops once past 127 so long digit strings cannot overflow: "99999=x" stops
                    // at 999 and counts as out of range.
                    if (note > 127) break;
                }
                // Every negative number, "-0" included, is out of range.
                if (negative || note > 127) {
                    ++result.Skipped.OutOfRange;
                    continue;
                }
                // The name is the trimmed rest of the line and may be empty.
                rows.Name(note, std::string(trimmed(std::string_view(line).substr(equals + 1))));
            } else if (equals != std::string::npos &&
                       containsNoCase(std::string_view(line).substr(0, equals), "BasedOn")) {
                // Later lines win: a BasedOn after the section's own "36=Kick" gives 36 the base's
                // name, while 36 keeps its first place.
                const std::string baseName = sectionName(std::string_view(line).substr(equals + 1));
                const int base = find(baseName);
                if (base < 0)
                    throw EInsReadError("Section " + quoted(s.Name) + " is based on " +
                                        quoted(baseName) + ", which the file does not have");
                // The base's rows are copied in the base's own order.
                for (const auto& [note, name] : self(self, base).Rows)
                    rows.Name(note, name);
            } else if (equals == std::string::npos) {
                // A line with neither a leading number nor "=" is counted; one with "=" but no
                // BasedOn key is passed over uncounted.
                ++result.Skipped.WithoutEquals;
            }
        }
        path.pop_back();
        // Since each section is resolved once, its skipped lines are counted once even when
        // several sections are based on it.
        done = std::move(rows);
        return *done;
    };

    const SectionRows& rows = resolve(resolve, first);
    std::vector<TKitRow> kitRows;
    kitRows.reserve(rows.Rows.size());
    // One kit row per named note, in the order the notes were first named, with the other fields
    // left at their defaults.
    for (const auto& [note, name] : rows.Rows) {
        TKitRow row;
        row.Value = note;
        row.Name = name;
        kitRows.push_back(std::move(row));
    }
    result.Kit.Type = kitType;
    // Drum kits get the same flags as DefaultDrumKit, and any other type gets those of the default
    // note kit.
    result.Kit.Flags =
        kitType == ktDrums ? uint8_t{kfNoKeyboardLines | kfDraw3D} : uint8_t{kfDrawKeyboard};
    result.Kit.SetRows(std::move(kitRows));
    // Section "Standard", for example, suggests "Standard.kit".
    result.FileName = section + ".kit";
    return result;
}

}  // namespace cadenzo
