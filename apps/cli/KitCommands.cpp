/*
 * Implements the .ins import of the kit command: the instrument-definition file is read once, then
 * either its section names are listed, flagging names that occur twice, or one section is imported
 * as a note or drum kit and saved to OUT.
 */
#include "apps/cli/KitCommands.h"

#include <algorithm>
#include <filesystem>
#include <ostream>

#include "apps/cli/CliSupport.h"
#include "core/FileIO.h"
#include "core/FileText.h"
#include "kit/InsImport.h"

namespace cadenzo {

int RunKitImportIns(const std::vector<std::string>& args, const TMidiEnvironment&,
                    std::ostream& out) {
    // args[0] is "--import-ins" itself, so 2 arguments mean listing and 4 mean importing.
    if (args.size() != 2 && args.size() != 4)
        throw TUsageError("--import-ins takes FILE.ins alone, or FILE.ins SECTION OUT");
    checkInputFile(args[1]);
    const TInsFile file = TInsFile::Read(args[1]);
    if (args.size() == 2) {
        const std::vector<std::string> twice = file.DuplicateNames();
        for (const std::string& name : file.SectionNames()) {
            out << OneLineText(FileTextToUtf8(name));
            if (std::find(twice.begin(), twice.end(), name) != twice.end())
                out << "\t(named twice: cannot be imported)";
            out << '\n';
        }
        return 0;
    }
    std::string extension = std::filesystem::path(args[3]).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Both .nkt and .kit keep note kits; the extension is compared after lowercasing, so ".DKT"
    // also gives a drum kit.
    uint8_t type = ktNotes;
    if (extension == ".dkt")
        type = ktDrums;
    else if (extension != ".nkt" && extension != ".kit")
        throw TUsageError("OUT must end in .nkt (a note kit) or .dkt (a drum kit), not '" +
                          args[3] + "'");
    // Names are printed in UTF-8; a name typed back as printed finds its section.
    std::string section = args[2];
    // When the typed name equals a stored name's UTF-8 form but not the stored bytes, the stored
    // name is used; an exact match is never replaced.
    for (const std::string& name : file.SectionNames())
        if (name != section && FileTextToUtf8(name) == section) section = name;
    const TInsImport result = file.Import(section, type);
    WriteFileAtomically(args[3], result.Kit.Save());
    // Skipped entries are only reported; the exit code stays 0.
    if (result.Skipped.Total() > 0) out << result.Skipped.Text() << '\n';
    return 0;
}

}  // namespace cadenzo
