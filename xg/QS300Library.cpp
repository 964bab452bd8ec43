/*
 * Reads single voice dumps from ".syx" files, lists a library folder tree and the voice files in
 * one folder, saves the voice store's dumps as new files, and runs the voice-selection dialogue.
 * ReadQS300VoiceFile is the one reader; the dialogue's Select uses it too, then writes the current
 * slot number into the dump before sending it. The listing functions swallow filesystem errors and
 * sort with namedBefore, so the same names always come out in the same order. Saving reports one
 * outcome per voice and throws only when the folder cannot be made.
 */
#include "xg/QS300Library.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <system_error>

#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/FileText.h"
#include "xg/QS300Edit.h"

namespace fs = std::filesystem;

namespace cadenzo {
namespace {

// Quoting in error messages keeps leading or trailing blanks in a path visible.
std::string quoted(const fs::path& path) {
    return "\"" + path.string() + "\"";
}

// Casting through unsigned char keeps bytes above 127 from reaching std::tolower as negative
// values.
std::string lowered(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Alphabetical with letter case ignored; names equal but for case in byte order.
bool namedBefore(const std::string& a, const std::string& b) {
    // The byte-order tie-break gives a strict order: "bass" and "Bass" lower to the same text, so
    // byte order puts "Bass" first.
    const std::string la = lowered(a), lb = lowered(b);
    return la != lb ? la < lb : a < b;
}

// visited holds canonical paths, so a folder reached a second time through a link, or a link
// cycle, returns at once with no children. A folder whose canonical path fails also stays empty.
// An iteration error ends the loop, keeping the children found so far.
void fillFolder(TQS300LibraryFolder& folder, std::set<fs::path>& visited) {
    std::error_code error;
    const fs::path real = fs::canonical(folder.Path, error);
    if (error || !visited.insert(real).second) return;
    for (auto it = fs::directory_iterator(folder.Path,
                                          fs::directory_options::skip_permission_denied, error);
         !error && it != fs::directory_iterator(); it.increment(error)) {
        std::error_code statusError;
        // An entry whose type cannot be read is skipped; the rest of the listing goes on.
        if (!it->is_directory(statusError) || statusError) continue;
        folder.Folders.push_back({it->path(), it->path().filename().string(), {}});
    }
    // Sorting and recursion start only after every push_back, so the child references stay valid
    // while each child fills its own vector.
    std::sort(folder.Folders.begin(), folder.Folders.end(),
              [](const auto& a, const auto& b) { return namedBefore(a.Name, b.Name); });
    for (TQS300LibraryFolder& child : folder.Folders)
        fillFolder(child, visited);
}

}  // namespace

// fs::status reports a missing file both as not_found and in error, so not_found is tested first
// to give the plainer message.
TQS300Dump ReadQS300VoiceFile(const fs::path& file) {
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (status.type() == fs::file_type::not_found)
        throw ECadenzoError("Cannot open " + quoted(file) + ": there is no such file");
    if (error) throw ECadenzoError("Cannot open " + quoted(file) + ": " + error.message());
    if (!fs::is_regular_file(status))
        throw ECadenzoError(quoted(file) + " is not a QS300 voice dump: it is not a file");

    // The unique_ptr closes the file on every throw below.
    std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(file.c_str(), "rb"), std::fclose);
    if (!in) throw ECadenzoError("Cannot open " + quoted(file) + ": " + std::strerror(errno));
    // One byte more than a dump tells a longer file without reading it.
    std::array<uint8_t, QS300DumpSize + 1> bytes{};
    // At most 393 bytes are read. A 392-byte file gives count 392; a 10 kB file stops at 393 and
    // is rejected below.
    const size_t count = std::fread(bytes.data(), 1, bytes.size(), in.get());
    if (std::ferror(in.get()))
        throw ECadenzoError("Cannot read " + quoted(file) + ": " + std::strerror(errno));
    if (count > QS300DumpSize)
        throw ECadenzoError(quoted(file) + " is not a QS300 voice dump: it is longer than " +
                            std::to_string(QS300DumpSize) + " bytes");
    // Only the bytes read are checked, so a short file is reported by its real size.
    const std::string problem = QS300DumpProblem(std::span(bytes).first(count));
    if (!problem.empty())
        throw ECadenzoError(quoted(file) + " is not a QS300 voice dump: " + problem);
    TQS300Dump dump;
    // Reaching here means count is exactly 392, so the spare byte is still zero and is not copied.
    std::copy_n(bytes.begin(), QS300DumpSize, dump.begin());
    return dump;
}

// Only ' ' is trimmed. Example: "  Piano/1 " gives first 2 and last 8, so "Piano/1" becomes
// "Piano_1.syx". An empty or all-blank name returns empty, which SaveVoicesToLibrary reports as
// Unnamed.
std::string QS300LibraryFileName(std::string_view voiceName) {
    const size_t first = voiceName.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const size_t last = voiceName.find_last_not_of(' ');
    std::string name = FileTextToUtf8(std::string(voiceName.substr(first, last - first + 1)));
    std::replace(name.begin(), name.end(), '/', '_');
    return name + ".syx";
}

std::vector<TQS300SavedVoice> SaveVoicesToLibrary(const TQS300Edit& voices,
                                                  const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    // An error is fatal only if the folder is still not a directory afterwards.
    if (error && !fs::is_directory(folder))
        throw ECadenzoError("Cannot make the voice library folder " + quoted(folder) + ": " +
                            error.message());
    std::vector<TQS300SavedVoice> saved;
    for (int slot = 0; slot < QS300SlotCount; ++slot) {
        const std::optional<TQS300Dump> dump = voices.VoiceDump(slot);
        // An empty slot gets no entry, so the result can hold fewer than 32 items.
        if (!dump) continue;
        TQS300SavedVoice result;
        result.Slot = slot;
        const std::string name = QS300LibraryFileName(QS300VoiceName(*dump));
        if (name.empty()) {
            result.Outcome = TQS300SavedVoice::Unnamed;
            saved.push_back(result);
            continue;
        }
        result.File = folder / name;
        // A write failure becomes that voice's Failed outcome, so the later slots are still saved.
        try {
            result.Outcome = WriteNewFileAtomically(result.File.string(), *dump)
                                 ? TQS300SavedVoice::Written
                                 : TQS300SavedVoice::Kept;
        } catch (const ECadenzoError& failure) {
            result.Outcome = TQS300SavedVoice::Failed;
            result.Message = failure.what();
        }
        saved.push_back(result);
    }
    return saved;
}

TQS300LibraryFolder QS300LibraryTree(const fs::path& root) {
    // A root ending in a separator has an empty filename. Example: "/lib/voices/" gets its Name
    // "voices" from the parent path, while Path stays as given.
    const fs::path path = root.has_filename() ? root : root.parent_path();
    TQS300LibraryFolder tree{root, path.filename().string(), {}};
    std::set<fs::path> visited;
    fillFolder(tree, visited);
    return tree;
}

std::vector<TQS300LibraryVoice> QS300LibraryVoices(const fs::path& folder) {
    std::vector<TQS300LibraryVoice> voices;
    std::error_code error;
    for (auto it =
             fs::directory_iterator(folder, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::directory_iterator(); it.increment(error)) {
        const fs::path& file = it->path();
        std::error_code fileError;
        if (!it->is_regular_file(fileError) || fileError) continue;
        if (lowered(file.extension().string()) != ".syx") continue;
        // Only direct entries count, and the extension test ignores case, so "Pad.SYX" is listed
        // as "Pad" with its case kept.
        if (fs::file_size(file, fileError) != QS300DumpSize || fileError) continue;
        voices.push_back({file.stem().string(), file});
    }
    std::sort(voices.begin(), voices.end(),
              [](const auto& a, const auto& b) { return namedBefore(a.Name, b.Name); });
    return voices;
}

// --- the selection dialogue ---------------------------------------------------------------------

TQS300VoiceSelection::TQS300VoiceSelection(TQS300Edit& voices, fs::path root)
    : voices_(voices), root_(std::move(root)) {}

bool TQS300VoiceSelection::Select(const fs::path& file) {
    // Only the same path as the current selection is ignored. After Deselect, the same file is
    // read and sent again.
    if (selected_ && *selected_ == file) return false;
    // Reading throws before any member changes, so a bad file leaves the previous selection and
    // audition in place.
    TQS300Dump dump = ReadQS300VoiceFile(file);
    // The voice-number byte becomes the current slot, so the module plays the voice in that slot's
    // place.
    dump[QS300VoiceNumberOffset] = static_cast<uint8_t>(voices_.CurrentSlot());
    voices_.Send(dump);
    auditioned_ = dump;
    selected_ = file;
    return true;
}

bool TQS300VoiceSelection::Accept() {
    // auditioned_ is kept after Accept, so OK can be pressed again to store the same dump once
    // more.
    if (!auditioned_ || voices_.ReadOnly()) return false;
    const int slot = voices_.CurrentSlot();
    voices_.PutVoice(slot, *auditioned_);
    voices_.SelectVoice(slot);
    return true;
}

void TQS300VoiceSelection::Cancel() {
    // When the current slot is empty, nothing is sent.
    if (const auto own = voices_.VoiceDump(voices_.CurrentSlot())) voices_.Send(*own);
}

}  // namespace cadenzo
