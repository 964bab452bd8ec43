/*
 * Reads SoundFont 2 and DLS sound banks into patch lists keyed by drum flag, program and bank
 * bytes. The kind comes from the file extension or, in ImportBankByForm, from the RIFF form type.
 * ImportBank then reads the presets or instruments and sorts the result by drum, program, bank MSB
 * and bank LSB. Files that cannot be opened or have the wrong form throw; a SoundFont without
 * presets gives no list.
 */
#include "patches/BankImport.h"

#include <algorithm>
#include <tuple>

#include "patches/MMIO.h"
#include "patches/SoundFont.h"

namespace cadenzo {
namespace {

constexpr uint32_t kDrumBank = 0x80000000u;

// The key with the program byte as given (a DLS instrument number may use all eight bits).
uint32_t makeKey(bool drum, int program, int msb, int lsb) {
    // Bit 0 is always set, the program fills bits 8 to 15, MSB 16 to 23 and LSB 24 to 31: program
    // 5, MSB 1, LSB 2 gives 0x02010501, plus the drum flag when set.
    return 1u | (drum ? patchkey::DrumFlag : 0u) | (static_cast<uint32_t>(program & 0xFF) << 8) |
           (static_cast<uint32_t>(msb & 0xFF) << 16) | (static_cast<uint32_t>(lsb & 0xFF) << 24);
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The text of a name chunk: its bytes up to the first zero.
std::string readName(TMMIO& mmio, const TChunkInfo& chunk) {
    std::string text;
    mmio.ReadString(text, chunk.Size);
    if (const size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
    return text;
}

}  // namespace

std::optional<TBankKind> BankKindOfFileName(const std::string& fileName) {
    const size_t dot = fileName.find_last_of('.');
    const size_t slash = fileName.find_last_of('/');
    // A dot inside a directory name, as in dir.v/bank, is not an extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    const std::string extension = lowerCase(fileName.substr(dot));
    if (extension == ".sf2") return TBankKind::SoundFont;
    if (extension == ".dls") return TBankKind::Dls;
    return {};
}

uint32_t SoundFontPatchKey(int preset, int bank) {
    // Only bank 128 is drums; a bank splits into MSB bank/128 and LSB bank%128, so bank 130 gives
    // MSB 1 and LSB 2.
    return makeKey(bank == 128, preset, (bank / 128) % 128, bank % 128);
}

uint32_t DlsPatchKey(uint32_t bankWord, uint32_t instrument) {
    // Only the exact drum word counts as drums; MSB and LSB take seven bits each from bits 8 to 14
    // and 0 to 6, so 0x00000102 gives MSB 1 and LSB 2.
    return makeKey(bankWord == kDrumBank, static_cast<int>(instrument & 0xFF),
                   static_cast<int>((bankWord >> 8) & 0x7F), static_cast<int>(bankWord & 0x7F));
}

std::string TrimmedBankName(std::string name) {
    // One character always stays, so a name of spaces becomes a single space; an empty name stays
    // empty.
    while (name.size() > 1 && name.back() == ' ')
        name.pop_back();
    return name;
}

std::optional<TPatchList> ImportSoundFont(const TSoundFont& font) {
    // The last header only ends the list of presets.
    const int presets = font.Presets.Count() - 1;
    // A font with only the closing header, or none, gives no list rather than an empty one.
    if (presets <= 0) return std::nullopt;
    TPatchList list;
    for (int i = 0; i < presets; ++i) {
        const TSFPreset& preset = font.Presets.Preset(i);
        if (preset.Preset == 255) continue;
        list.Add(TrimmedBankName(preset.Name), SoundFontPatchKey(preset.Preset, preset.Bank));
    }
    return list;
}

TPatchList ImportDls(TMMIO& mmio) {
    if (!mmio.DescendRiff())
        throw ERiffReadError(mmio.SourceName() +
                             " is not a DLS collection: it holds no RIFF chunk");
    TPatchList list;
    // Without a lins list an empty list is returned, not an error.
    if (!mmio.DescendList(FourCC("lins"))) return list;
    const TChunkInfo instruments = mmio.ListChunk();
    TChunkInfo instrument;  // id 0: each chunk of the list in turn
    // instrument is reset after each Ascend so the next Descend matches any chunk id again.
    while (mmio.Descend(instrument, &instruments, dfFindChunk)) {
        if (instrument.Id == FourCC("LIST")) {
            TChunkInfo header;
            header.Id = FourCC("insh");
            if (mmio.Descend(header, &instrument, dfFindChunk)) {
                if (header.Size < 12)
                    mmio.Damaged("an instrument header holds " + std::to_string(header.Size) +
                                 " bytes, 12 are needed");
                uint8_t bytes[12];
                mmio.Read(bytes, sizeof bytes);
                // Both words are little-endian: bytes 4 to 7 give the bank word, 8 to 11 the
                // instrument number.
                const uint32_t bank = static_cast<uint32_t>(bytes[4]) | bytes[5] << 8 |
                                      bytes[6] << 16 | static_cast<uint32_t>(bytes[7]) << 24;
                const uint32_t number = static_cast<uint32_t>(bytes[8]) | bytes[9] << 8 |
                                        bytes[10] << 16 | static_cast<uint32_t>(bytes[11]) << 24;
                mmio.Ascend(header);
                // The name follows the header in the instrument's INFO list.
                TChunkInfo info;
                info.Type = FourCC("INFO");
                TChunkInfo nameChunk;
                nameChunk.Id = FourCC("INAM");
                if (mmio.Descend(info, &instrument, dfFindList) &&
                    mmio.Descend(nameChunk, &info, dfFindChunk)) {
                    const std::string name = TrimmedBankName(readName(mmio, nameChunk));
                    // Instruments without a name are left out.
                    if (!name.empty()) list.Add(name, DlsPatchKey(bank, number));
                }
            }
        }
        // Chunks other than LIST are passed over by ascending out of them.
        mmio.Ascend(instrument);
        instrument = {};
    }
    return list;
}

void SortImportedPatches(TPatchList& list) {
    if (list.Count() <= 1) return;
    std::vector<TPatchEntry> entries = list.Entries();
    auto order = [](const TPatchEntry& e) {
        const uint32_t key = e.Key;
        return std::make_tuple(patchkey::Drum(key), patchkey::Program(key), (key >> 16) & 0xFF,
                               (key >> 24) & 0xFF);
    };
    // A stable sort keeps file order among entries with equal keys.
    std::stable_sort(
        entries.begin(), entries.end(),
        [&](const TPatchEntry& a, const TPatchEntry& b) { return order(a) < order(b); });
    list.Clear();
    for (TPatchEntry& entry : entries)
        list.Add(std::move(entry.Name), entry.Key);
}

std::optional<TPatchList> ImportBank(TMMIO& mmio, TBankKind kind) {
    std::optional<TPatchList> list;
    if (kind == TBankKind::SoundFont) {
        TSoundFont font;
        if (!font.Load(mmio))
            throw ERiffReadError(mmio.SourceName() + " is not a SoundFont: it holds no RIFF chunk");
        list = ImportSoundFont(font);
    } else {
        list = ImportDls(mmio);
    }
    // A DLS list always exists; a SoundFont list is missing when the font has no presets.
    if (list) SortImportedPatches(*list);
    return list;
}

std::optional<TPatchList> ImportBankFile(const std::string& fileName) {
    const std::optional<TBankKind> kind = BankKindOfFileName(fileName);
    if (!kind)
        throw ECadenzoError(fileName +
                            " is not a sound bank: SoundFont 2 banks end in .sf2, DLS "
                            "collections in .dls");
    TMMIO mmio;
    if (mmio.Open(fileName) != mmioNoError) throw ERiffReadError(mmio.LastError());
    return ImportBank(mmio, *kind);
}

std::optional<TPatchList> ImportBankByForm(const std::string& fileName) {
    TMMIO mmio;
    if (mmio.Open(fileName) != mmioNoError) throw ERiffReadError(mmio.LastError());
    const bool riff = mmio.DescendRiff();
    const uint32_t form = mmio.RiffChunk().Type;
    // Only the forms sfbk and DLS are accepted; anything else, or no RIFF chunk, throws.
    if (!riff || (form != FourCC("sfbk") && form != FourCC("DLS ")))
        throw ERiffReadError(fileName + " is neither a SoundFont nor a DLS collection");
    return ImportBank(mmio, form == FourCC("sfbk") ? TBankKind::SoundFont : TBankKind::Dls);
}

}  // namespace cadenzo
