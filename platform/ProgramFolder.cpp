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
    const fs::path folder = error ? fs::current_path(error) : executable.parent_path();
    const bool writable = access(folder.c_str(), W_OK) == 0;
    const fs::path chosen =
        ChooseProgramFolder(folder, writable, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    // A failure shows later, when a file is saved there, with its reason.
    if (chosen != folder) fs::create_directories(chosen, error);
    return chosen;
}

}  // namespace cadenzo
