/*
 * Picks the installation's folder starting from the executable's location, read through
 * /proc/self/exe. When that folder cannot be written it falls back to the user's data folders.
 * Default files missing from the chosen folder are copied in from the shared data folder.
 * ChooseProgramFolder makes the decision from its arguments alone and touches nothing on disk.
 */
#include "platform/ProgramFolder.h"

#include <unistd.h>

#include <cstdlib>

namespace cadenzo {

namespace fs = std::filesystem;

fs::path ChooseProgramFolder(const fs::path& executableFolder, bool executableFolderWritable,
                             const char* xdgDataHome, const char* home) {
    if (executableFolderWritable) return executableFolder;
    if (xdgDataHome && *xdgDataHome) return fs::path(xdgDataHome) / "cadenzo";
    if (home && *home) return fs::path(home) / ".local" / "share" / "cadenzo";
    return executableFolder;
}

fs::path ProgramFolder() {
    std::error_code error;
    fs::path executable = fs::read_symlink("/proc/self/exe", error);
    // When the link cannot be read, the current working folder is used instead.
    const fs::path folder = error ? fs::current_path(error) : executable.parent_path();
    // access checks write permission for the real user id.
    const bool writable = access(folder.c_str(), W_OK) == 0;
    const fs::path chosen =
        ChooseProgramFolder(folder, writable, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    // A failure shows later, when a file is saved there, with its reason.
    if (chosen != folder) fs::create_directories(chosen, error);
    return chosen;
}

std::vector<std::string> CopyDefaultFiles(const fs::path& programFolder,
                                          const fs::path& sharedDataFolder,
                                          const std::vector<std::string>& names) {
    std::vector<std::string> copied;
    for (const std::string& name : names) {
        std::error_code error;
        const fs::path target = programFolder / name;
        // An existing target is never overwritten, and a source that is missing or is not a
        // regular file is skipped.
        if (fs::exists(target, error) || !fs::is_regular_file(sharedDataFolder / name, error))
            continue;
        // A name is listed only when copy_file reports a copy and sets no error.
        if (fs::copy_file(sharedDataFolder / name, target, error) && !error) copied.push_back(name);
    }
    return copied;
}

fs::path SharedDataFolder() {
    std::error_code error;
    // When the link cannot be read the path is empty, and the result becomes the relative path
    // share/cadenzo.
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    return executable.parent_path().parent_path() / "share" / "cadenzo";
}

}  // namespace cadenzo
