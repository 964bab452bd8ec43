#pragma once
// The QS300 voice library on disk: a folder (and its sub-folders) of single voices, each a
// 392-byte voice dump in a ".syx" file named after the voice. Reading a voice file, listing the
// library, saving the store's voices into it (never over an existing file), and the session of
// the "Select QS300 Voice" dialogue, which tries voices out on the module before one is taken.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xg/QS300Tables.h"

namespace cadenzo {

class TQS300Edit;

// The voice dump a file holds. A file that is not one (another size, another kind of message,
// not a file at all) throws ECadenzoError naming the file and the reason; no more than one
// byte beyond a dump is read.
TQS300Dump ReadQS300VoiceFile(const std::filesystem::path& file);

// The library's file name of a voice: its name with blanks trimmed at both ends, and ".syx"; a
// "/" in the name becomes "_". Empty for a voice without a name.
std::string QS300LibraryFileName(std::string_view voiceName);

struct TQS300SavedVoice {
    enum TOutcome {
        Written,  // the voice is in File now
        Kept,     // File existed and was left as it was
        Unnamed,  // the voice has no name to make a file name of
        Failed,   // File could not be written: Message says why
    };
    int Slot = 0;
    std::filesystem::path File;
    TOutcome Outcome = Written;
    std::string Message;
};
// "Save Voices to Library": every voice of the store, in slot order, into the folder (made
// when missing); existing files are never overwritten, so of two voices with the same trimmed
// name only the first is saved. Throws ECadenzoError when the folder cannot be made.
std::vector<TQS300SavedVoice> SaveVoicesToLibrary(const TQS300Edit& voices,
                                                  const std::filesystem::path& folder);

struct TQS300LibraryFolder {
    std::filesystem::path Path;
    std::string Name;
    std::vector<TQS300LibraryFolder> Folders;  // sorted by name
};
// The folder and all its sub-folders as a tree, names sorted alphabetically (letter case
// ignored). Folders that cannot be read show no sub-folders; a folder reached again through a
// link is not entered twice.
TQS300LibraryFolder QS300LibraryTree(const std::filesystem::path& root);

struct TQS300LibraryVoice {
    std::string Name;  // the file name without its extension
    std::filesystem::path File;
};
// The voices directly in a folder: files of exactly 392 bytes whose extension is ".syx" in any
// letter case, sorted by name (letter case ignored).
std::vector<TQS300LibraryVoice> QS300LibraryVoices(const std::filesystem::path& folder);

// The "Select QS300 Voice" dialogue without its face: selecting a voice in the list tries it
// out in the current slot's place on the module; OK takes it into the current slot, Cancel
// gives the module the slot's own voice back.
class TQS300VoiceSelection {
public:
    TQS300VoiceSelection(TQS300Edit& voices, std::filesystem::path root);

    const std::filesystem::path& Root() const { return root_; }
    TQS300LibraryFolder Folders() const { return QS300LibraryTree(root_); }
    std::vector<TQS300LibraryVoice> Voices(const std::filesystem::path& folder) const {
        return QS300LibraryVoices(folder);
    }

    // The list's selection became this file: it is read, given the current slot as voice
    // number and sent. The same file is not sent again while it stays selected (false). A
    // file that cannot be read throws ECadenzoError and changes nothing.
    bool Select(const std::filesystem::path& file);
    // Nothing is selected in the list any more; the file tried last stays the one OK takes.
    void Deselect() { selected_.reset(); }
    // The dump tried out last, if any.
    const std::optional<TQS300Dump>& Auditioned() const { return auditioned_; }

    // OK: the dump tried out last goes into the current slot (made when empty), which is
    // selected again. False, changing nothing, when nothing was tried or while read-only.
    bool Accept();
    // Cancel: sends the current slot's own dump again, if it has one.
    void Cancel();

private:
    TQS300Edit& voices_;
    std::filesystem::path root_;
    std::optional<std::filesystem::path> selected_;
    std::optional<TQS300Dump> auditioned_;
};

}  // namespace cadenzo
