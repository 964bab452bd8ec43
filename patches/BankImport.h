#pragma once
// A sound bank's instruments as a patch list: the presets of a SoundFont 2 bank or the
// instruments of a DLS level 1 collection, each an entry at the top level named as the bank
// names it, with the bank select MSB, LSB and program that choose it. The voice/patch/preset
// editor imports banks through this, and so does the built-in synthesizer's port, which names
// its voices from the SoundFont it plays.

#include <cstdint>
#include <optional>
#include <string>

#include "patches/PatchList.h"

namespace cadenzo {

class TMMIO;
class TSoundFont;

enum class TBankKind { SoundFont, Dls };

// By the file name's extension, ignoring case: ".sf2" or ".dls"; none for any other.
std::optional<TBankKind> BankKindOfFileName(const std::string& fileName);

// The key of a SoundFont preset: program = the preset number, MSB = (bank div 128) mod 128,
// LSB = bank mod 128, drum only for bank 128; level 1.
uint32_t SoundFontPatchKey(int preset, int bank);
// The key of a DLS instrument: LSB = bits 0-6 of the bank word, MSB = bits 8-14, program = the
// low byte of the instrument number, drum only when bit 31 alone is set; level 1.
uint32_t DlsPatchKey(uint32_t bankWord, uint32_t instrument);
// A name as the bank gives it, without its trailing blanks; a name of blanks keeps one.
std::string TrimmedBankName(std::string name);

// The presets of a loaded SoundFont in file order, leaving out the terminal record and any
// preset numbered 255; none when the bank has no presets (the list to stay as it was).
std::optional<TPatchList> ImportSoundFont(const TSoundFont& font);
// The named instruments of the DLS collection the reader has open, in file order; an empty list
// when it holds no instrument list. An instrument without a header or a name is left out.
// Throws ERiffReadError when the file holds no RIFF chunk or is damaged.
TPatchList ImportDls(TMMIO& mmio);

// Orders imported entries as the editor shows them: voices before drum kits, then by program,
// bank MSB and bank LSB; entries that agree keep their order.
void SortImportedPatches(TPatchList& list);

// Reads the bank named (its kind by its extension), imports and sorts it. None when the bank
// holds no presets to import. Throws ECadenzoError with a clear text when the extension is
// neither ".sf2" nor ".dls"; ERiffReadError when the file cannot be read, holds no RIFF chunk or
// is damaged; EListError ("Sound Fount Instrument List index out of range", ...) when a zone
// names what the bank does not have.
std::optional<TPatchList> ImportBankFile(const std::string& fileName);
// The same for a bank already open in a reader.
std::optional<TPatchList> ImportBank(TMMIO& mmio, TBankKind kind);
// The same for a bank whose kind its RIFF form tells ("sfbk" or "DLS "), whatever its name: the
// SoundFont a synthesizer was given. Throws ERiffReadError for a file of another form.
std::optional<TPatchList> ImportBankByForm(const std::string& fileName);

}  // namespace cadenzo
