#pragma once
// The song the user had not saved when the program was made to end (a signal, the terminal
// closing): kept as a file in the program's folder, and told of once at the next start.

#include <filesystem>
#include <optional>

namespace cadenzo {

class TMidiSeq;

// Writes the song as "Recovered <date> <time>.mid" in the folder, and a note of it that
// TakeRecoveryNotice finds; returns the file's path. Throws ECadenzoError when it cannot.
std::filesystem::path KeepRecoveryCopy(TMidiSeq& seq, const std::filesystem::path& folder);
// The copy a former session kept, once: the note is removed as it is read.
std::optional<std::filesystem::path> TakeRecoveryNotice(const std::filesystem::path& folder);

}  // namespace cadenzo
