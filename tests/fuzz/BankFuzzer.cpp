// Fuzz target: arbitrary bytes as a sound bank. The RIFF reader walks every chunk; the bytes
// are loaded as a SoundFont and scanned as a DLS collection, and what imports is filed into
// the General MIDI families and taken back. Broken input may only ever end in ERiffReadError or
// the lists' index errors, and a SoundFont that fails to load must be left empty.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "patches/BankImport.h"
#include "patches/MMIO.h"
#include "patches/PatchTree.h"
#include "patches/SoundFont.h"

namespace {

using namespace cadenzo;

[[noreturn]] void failCheck(const char* what) {
    std::fprintf(stderr, "bank_fuzzer: %s\n", what);
    std::abort();
}

// Every chunk the reader finds, lists walked into, with its own stack of parents.
void walk(std::span<const uint8_t> bytes) {
    TMMIO mmio;
    mmio.OpenBytes(bytes);
    try {
        if (!mmio.DescendRiff()) return;
        std::vector<TChunkInfo> parents{mmio.RiffChunk()};
        while (!parents.empty()) {
            TChunkInfo child;
            if (!mmio.Descend(child, &parents.back(), dfFindChunk)) {
                mmio.Ascend(parents.back());
                parents.pop_back();
                continue;
            }
            const TChunkInfo& parent = parents.back();
            if (uint64_t{child.DataOffset} + child.Size > uint64_t{parent.DataOffset} + parent.Size)
                failCheck("a chunk reaches beyond its parent");
            if (child.Id == FourCC("LIST")) {
                parents.push_back(child);
                continue;
            }
            mmio.Ascend(child);
        }
    } catch (const ERiffReadError&) {
    }
}

void checkCategories(const TPatchList& list) {
    TPatchTree tree(list);
    const int before = tree.Count();
    tree.GeneralMidiCategories();
    if (tree.Count() < before || tree.Count() > before + 16)
        failCheck("General Midi Categories lost entries or made too many folders");
    int previous = 0;
    for (const TPatchEntry& entry : tree.List().Entries()) {
        const int level = patchkey::Level(entry.Key);
        if (level < 1 || level > previous + 1) failCheck("a level the tree cannot show");
        previous = level;
    }
    if (tree.CanUndo()) {
        tree.Undo();
        if (tree.Count() != before) failCheck("undo did not bring the list back");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    walk(bytes);

    TSoundFont font;
    TMMIO mmio;
    mmio.OpenBytes(bytes);
    try {
        if (font.Load(mmio)) {
            for (int p = 0; p < font.Presets.Count(); ++p)
                for (int z = 0; z < font.Presets.Preset(p).ZoneCount(); ++z)
                    if (const TSFInstrument* target = font.Presets.Preset(p).Zone(z).Instrument) {
                        bool found = false;
                        for (int i = 0; i < font.Instruments.Count() && !found; ++i)
                            found = &font.Instruments.Instrument(i) == target;
                        if (!found) failCheck("a zone plays an instrument the bank does not have");
                    }
            if (auto list = ImportSoundFont(font)) {
                if (list->Count() >= font.Presets.Count()) failCheck("more entries than presets");
                SortImportedPatches(*list);
                checkCategories(*list);
            }
        }
    } catch (const ERiffReadError&) {
        if (font.Presets.Count() || font.Instruments.Count() || font.Samples.Count())
            failCheck("a bank that failed to load left presets behind");
    } catch (const EListError&) {
        if (font.Presets.Count() || font.Instruments.Count() || font.Samples.Count())
            failCheck("a bank that failed to link left presets behind");
    }

    TMMIO dls;
    dls.OpenBytes(bytes);
    try {
        TPatchList list = ImportDls(dls);
        for (const TPatchEntry& entry : list.Entries())
            if (entry.Name.empty() || patchkey::Level(entry.Key) != 1)
                failCheck("a DLS entry without a name or off the top level");
        SortImportedPatches(list);
        checkCategories(list);
    } catch (const ERiffReadError&) {
    }
    return 0;
}
