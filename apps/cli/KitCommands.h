#pragma once
// The kit command's import of instrument-definition (".ins") files: lists the note-name
// sections of a file, or writes one section as a note or drum kit.

#include <iosfwd>
#include <string>
#include <vector>

namespace cadenzo {

struct TMidiEnvironment;

// args: "--import-ins" FILE [SECTION OUT]. The kit type follows OUT's extension (.nkt or .kit
// notes, .dkt drums).
int RunKitImportIns(const std::vector<std::string>& args, const TMidiEnvironment& env,
                    std::ostream& out);

}  // namespace cadenzo
