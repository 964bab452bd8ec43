#pragma once
// The program's own folder, where the files of one installation live ("midioutputs.ini" and
// the other settings files): the folder of the executable when it can be written (a build tree
// or a portable install), otherwise the user's data folder for the suite, so that an installed
// program can still keep its settings. Every program of the suite, cadenzo-cli included, finds
// it the same way.

#include <filesystem>

namespace cadenzo {

// The folder for this process; the user's data folder is made when it does not exist yet.
std::filesystem::path ProgramFolder();

// The choice behind it: the executable's folder when writable, else $XDG_DATA_HOME/cadenzo,
// else $HOME/.local/share/cadenzo (an unset or empty variable counts as absent), else the
// executable's folder after all.
std::filesystem::path ChooseProgramFolder(const std::filesystem::path& executableFolder,
                                          bool executableFolderWritable, const char* xdgDataHome,
                                          const char* home);

}  // namespace cadenzo
