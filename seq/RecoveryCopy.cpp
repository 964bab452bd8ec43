/*
 * Saves the sequence as a time-named MIDI file in a folder and writes a notice file naming it. On
 * a later run, TakeRecoveryNotice reads and deletes that notice to find the copy. The copy is
 * written before the notice, so a notice comes only after its copy.
 */
#include "seq/RecoveryCopy.h"

#include <ctime>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "core/FileIO.h"
#include "seq/MidiSeq.h"

namespace cadenzo {
namespace {

constexpr const char* kNoticeName = "recovered.txt";

}  // namespace

std::filesystem::path KeepRecoveryCopy(TMidiSeq& seq, const std::filesystem::path& folder) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[64];
    // The name carries local time to the second.
    std::strftime(name, sizeof name, "Recovered %Y-%m-%d %H.%M.%S.mid", &local);
    const std::filesystem::path path = folder / name;
    WriteFileAtomically(path.string(), seq.SaveBytes());
    const std::string notice = path.string() + "\n";
    WriteFileAtomically((folder / kNoticeName).string(),
                        std::vector<uint8_t>(notice.begin(), notice.end()));
    return path;
}

std::optional<std::filesystem::path> TakeRecoveryNotice(const std::filesystem::path& folder) {
    const std::filesystem::path notice = folder / kNoticeName;
    std::error_code error;
    // A missing notice, or an error checking it, gives nothing.
    if (!std::filesystem::is_regular_file(notice, error)) return std::nullopt;
    std::string text;
    try {
        const std::vector<uint8_t> bytes = ReadWholeFile(notice.string());
        text.assign(bytes.begin(), bytes.end());
    } catch (const ECadenzoError&) {
        // An unreadable notice gives nothing and stays in place.
        return std::nullopt;
    }
    // The notice is removed once read, so a copy is offered once; a failed removal is ignored.
    std::filesystem::remove(notice, error);
    // The line break written by KeepRecoveryCopy is stripped.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    // A copy that no longer exists gives nothing.
    if (text.empty() || !std::filesystem::exists(text, error)) return std::nullopt;
    return std::filesystem::path(text);
}

}  // namespace cadenzo
