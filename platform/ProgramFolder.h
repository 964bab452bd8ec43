#pragma once
// The program's own folder, where the files of one installation live ("midioutputs.ini" and
// the other settings files): the folder of the executable when it can be written (a build tree
// or a portable install), otherwise the user's data folder for the suite, so that an installed
// program can still keep its settings. Every program of the suite, cadenzo-cli included, finds
// it the same way.

#include <filesystem>
#include <string>
#include <vector>

namespace cadenzo {

// The folder for this process; the user's data folder is made when it does not exist yet.
std::filesystem::path ProgramFolder();

// The choice behind it: the executable's folder when writable, else $XDG_DATA_HOME/cadenzo,
// else $HOME/.local/share/cadenzo (an unset or empty variable counts as absent), else the
// executable's folder after all.
std::filesystem::path ChooseProgramFolder(const std::filesystem::path& executableFolder,
                                          bool executableFolderWritable, const char* xdgDataHome,
                                          const char* home);

// The default files of an installation ("vpp.dfl", "tcs.dfl") are installed beside the other
// shared data (<prefix>/share/cadenzo for <prefix>/bin/cadenzo); a program folder that lacks one
// gets a copy at start, which the user may then replace. Returns the files copied; one that
// cannot be copied is left for the program's own fallback.
std::vector<std::string> CopyDefaultFiles(const std::filesystem::path& programFolder,
                                          const std::filesystem::path& sharedDataFolder,
                                          const std::vector<std::string>& names);
// <folder of the executable>/../share/cadenzo.
std::filesystem::path SharedDataFolder();

}  // namespace cadenzo
