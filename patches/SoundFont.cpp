/*
 * Reads a SoundFont 2 bank from a RIFF file into flat record arrays, then into presets,
 * instruments and samples. walkChunks visits every chunk, reporting each to OnChunk and passing
 * known ones to storeChunk, which decodes the little-endian records by the chunk's table row. Only
 * after all chunks are read does buildZones cut the bag, generator and modulator arrays into
 * zones, since those chunks may come in any order. linkZones then points zones at instruments and
 * samples through their last generator. If loading throws, everything is cleared before the
 * exception goes on.
 */
#include "patches/SoundFont.h"

#include <algorithm>

namespace cadenzo {
namespace {

constexpr uint32_t kRiff = FourCC("RIFF");
constexpr uint32_t kList = FourCC("LIST");

// Fixed record sizes of the SoundFont 2 preset, instrument, sample header and modulator chunks; a
// record's name takes its first kNameLength bytes.
constexpr size_t kPresetRecord = 38;
constexpr size_t kInstrumentRecord = 22;
constexpr size_t kSampleRecord = 46;
constexpr size_t kModRecord = 10;
constexpr size_t kNameLength = 20;

// The rows follow kChunkTable's order; storeChunk switches on them and relies on crBankName
// through crTools being consecutive to index Info.
enum TChunkRow : int {
    crBank,
    crInfoList,
    crSampleDataList,
    crPresetDataList,
    crVersion,
    crSoundEngine,
    crRomName,
    crRomVersion,
    crBankName,
    crCreationDate,
    crAuthor,
    crProduct,
    crCopyright,
    crComment,
    crTools,
    crSample,
    crPresetHeader,
    crPresetIndex,
    crPresetModulator,
    crPresetGenerator,
    crInstruments,
    crInstrumentIndex,
    crInstrumentModulator,
    crInstrumentGenerator,
    crSampleHeader,
};

// Rows for the RIFF form and the three lists carry a form or list type beside the RIFF or LIST id
// and only match a chunk of that type; the other rows have type 0 and match on the id alone.
constexpr TSFChunkKind kChunkTable[] = {
    {"sfbk", FourCC("sfbk"), kRiff, crBank},
    {"Info List", FourCC("INFO"), kList, crInfoList},
    {"Sample Data List", FourCC("sdta"), kList, crSampleDataList},
    {"Preset Data List", FourCC("pdta"), kList, crPresetDataList},
    {"Version", 0, FourCC("ifil"), crVersion},
    {"Sound Engine", 0, FourCC("isng"), crSoundEngine},
    {"ROM Name", 0, FourCC("irom"), crRomName},
    {"ROM Version", 0, FourCC("iver"), crRomVersion},
    {"Bank Name", 0, FourCC("INAM"), crBankName},
    {"Creation Date", 0, FourCC("ICRD"), crCreationDate},
    {"Author", 0, FourCC("IENG"), crAuthor},
    {"Product", 0, FourCC("IPRD"), crProduct},
    {"Copyright", 0, FourCC("ICOP"), crCopyright},
    {"Comment", 0, FourCC("ICMT"), crComment},
    {"Tools", 0, FourCC("ISFT"), crTools},
    {"Sample", 0, FourCC("smpl"), crSample},
    {"Preset Header", 0, FourCC("phdr"), crPresetHeader},
    {"Preset Index", 0, FourCC("pbag"), crPresetIndex},
    {"Preset Modulator", 0, FourCC("pmod"), crPresetModulator},
    {"Preset Generator", 0, FourCC("pgen"), crPresetGenerator},
    {"Instruments", 0, FourCC("inst"), crInstruments},
    {"Instrument Index", 0, FourCC("ibag"), crInstrumentIndex},
    {"Instrument Modulator", 0, FourCC("imod"), crInstrumentModulator},
    {"Instrument Generator", 0, FourCC("igen"), crInstrumentGenerator},
    {"Sample Header", 0, FourCC("shdr"), crSampleHeader},
};
// One row for each TChunkRow value.
static_assert(std::size(kChunkTable) == 25);

// Little-endian, as RIFF stores numbers: bytes 0x34, 0x12 give 0x1234.
uint16_t word(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t dword(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// A name field: the bytes up to the first zero.
std::string nameField(const uint8_t* p) {
    // Stops at the first zero or after kNameLength bytes, so a name that fills all 20 bytes has no
    // terminator and is still read whole.
    const auto* end = std::find(p, p + kNameLength, 0);
    return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(end - p));
}

// The whole records of a chunk (the bytes of a last partial record are not read).
std::vector<uint8_t> readRecords(TMMIO& mmio, const TChunkInfo& chunk, size_t recordSize) {
    // The size is rounded down to whole records: a 40-byte chunk of 38-byte records reads 38
    // bytes.
    std::vector<uint8_t> bytes(chunk.Size / recordSize * recordSize);
    if (mmio.Read(bytes.data(), bytes.size()) < bytes.size())
        mmio.Damaged("the file ended inside its \"" + FourCCText(chunk.Id) + "\" chunk");
    return bytes;
}

// The records of two 16-bit words (bags, generators) of a chunk, in place of those kept.
template <typename TRecord>
void readWordPairs(TMMIO& mmio, const TChunkInfo& chunk, std::vector<TRecord>& records) {
    const std::vector<uint8_t> bytes = readRecords(mmio, chunk, 4);
    // Clearing first makes a repeated chunk replace the earlier records rather than add to them.
    records.clear();
    records.reserve(bytes.size() / 4);
    for (size_t at = 0; at < bytes.size(); at += 4)
        records.push_back({word(&bytes[at]), word(&bytes[at + 2])});
}

// Zones of the presets (or instruments): header i has the bags from its own first bag index up
// to the next header's; bag j has the generators and modulators from its own indexes up to
// bag j + 1's. The records of a valid bank rise throughout; a bank whose zones would overlap,
// or name records it does not have, is damaged.
void buildZonesOf(const TSFZonedList& headers, const TSFBagArray& bags, const TGenArray& gens,
                  const TModArray& mods, const char* what, const TMMIO& mmio) {
    size_t bagsUsed = 0;  // the bags before this one belong to earlier headers
    // The last header is the terminal record: it only marks where the one before it ends, so it
    // gets no zones.
    for (int i = 0; i + 1 < headers.Count(); ++i) {
        TSFZoneList& header = headers.Zoned(i);
        const size_t first = header.BagIndex;
        const size_t next = headers.Zoned(i + 1).BagIndex;
        // A header with no bags of its own gets no zones and leaves bagsUsed where it was.
        if (next <= first) continue;
        auto fault = [&](const std::string& problem) {
            mmio.Damaged(std::string(what) + " " + std::to_string(i) + " (\"" + header.Name +
                         "\") " + problem);
        };
        if (first < bagsUsed) fault("shares its zones with the one before it");
        // Bag j's records end where bag j + 1's begin, so the bag at next must exist too: headers
        // with bag indexes 0, 2, 3 need at least four bags.
        if (next >= bags.size())
            fault("has zones up to number " + std::to_string(next) + ", the index holds " +
                  std::to_string(bags.size()) + " records with the terminal one");
        for (size_t j = first; j < next; ++j) {
            const size_t gen0 = bags[j].GenIndex, gen1 = bags[j + 1].GenIndex;
            const size_t mod0 = bags[j].ModIndex, mod1 = bags[j + 1].ModIndex;
            if (gen1 < gen0 || mod1 < mod0) fault("has a zone whose records run backwards");
            // The ranges are half-open, so an end equal to the array's size is still valid.
            if (gen1 > gens.size() || mod1 > mods.size())
                fault("has a zone with records beyond the " + std::to_string(gens.size()) +
                      " generators and " + std::to_string(mods.size()) + " modulators");
            TSFZone& zone = header.AddZone();
            zone.Generators.assign(gens.begin() + static_cast<ptrdiff_t>(gen0),
                                   gens.begin() + static_cast<ptrdiff_t>(gen1));
            zone.Modulators.assign(mods.begin() + static_cast<ptrdiff_t>(mod0),
                                   mods.begin() + static_cast<ptrdiff_t>(mod1));
        }
        bagsUsed = next;
    }
}

}  // namespace

// --- lists ----------------------------------------------------------------------------------

namespace {

// The item at index of an owning list, as the type the list holds; the list's own index error
// outside it.
template <typename T, typename Owned>
T& checkedItem(const std::vector<std::unique_ptr<Owned>>& items, int index, const char* error) {
    // Any int is checked, negatives included, before it is converted to size_t.
    if (index < 0 || index >= static_cast<int>(items.size())) throw EListError(error);
    // The cast assumes the list holds items of type T, as its Add method creates them.
    return static_cast<T&>(*items[static_cast<size_t>(index)]);
}

}  // namespace

TSFZone& TSFZoneList::Zone(int index) const {
    return checkedItem<TSFZone>(zones_, index, "Sound Fount Zone List index out of range");
}

// Each zone lives behind a unique_ptr, so the reference returned stays valid as more zones are
// added.
TSFZone& TSFZoneList::AddZone() {
    return *zones_.emplace_back(std::make_unique<TSFZone>());
}

TSFZoneList& TSFZonedList::Zoned(int index) const {
    return checkedItem<TSFZoneList>(items_, index, "Sound Fount Zoned List index out of range");
}

TSFPreset& TSFPresetList::Preset(int index) const {
    return checkedItem<TSFPreset>(items_, index, "Sound Fount Preset List index out of range");
}

TSFPreset& TSFPresetList::Add() {
    return static_cast<TSFPreset&>(*items_.emplace_back(std::make_unique<TSFPreset>()));
}

TSFInstrument& TSFInstrumentList::Instrument(int index) const {
    return checkedItem<TSFInstrument>(items_, index,
                                      "Sound Fount Instrument List index out of range");
}

TSFInstrument& TSFInstrumentList::Add() {
    return static_cast<TSFInstrument&>(*items_.emplace_back(std::make_unique<TSFInstrument>()));
}

TSFSample& TSFSampleList::Sample(int index) const {
    return checkedItem<TSFSample>(items_, index, "Sound Fount Sample List index out of range");
}

TSFSample& TSFSampleList::Add() {
    return *items_.emplace_back(std::make_unique<TSFSample>());
}

// --- the chunk table ------------------------------------------------------------------------

std::span<const TSFChunkKind> SoundFontChunkTable() {
    return kChunkTable;
}

// The first matching row wins. For a RIFF or LIST chunk the type must match too, so a LIST of type
// INFO finds the Info List row and a LIST of an unknown type finds none.
const TSFChunkKind* FindSoundFontChunk(const TChunkInfo& chunk) {
    const bool typed = chunk.Id == kRiff || chunk.Id == kList;
    for (const TSFChunkKind& kind : kChunkTable)
        if (kind.Id == chunk.Id && (!typed || kind.Type == chunk.Type)) return &kind;
    return nullptr;
}

// --- loading --------------------------------------------------------------------------------

void TSoundFont::Clear() {
    FileVersion = {};
    RomVersion = {};
    SoundEngine.clear();
    RomName.clear();
    // The info texts are emptied in place, and the array keeps its size.
    for (std::string& text : Info)
        text.clear();
    Presets.Clear();
    Instruments.Clear();
    Samples.Clear();
    PresetBags.clear();
    InstrumentBags.clear();
    PresetModulators.clear();
    InstrumentModulators.clear();
    PresetGenerators.clear();
    InstrumentGenerators.clear();
}

void TSoundFont::LoadSoundFont(const std::string& fileName) {
    // Cleared before opening, so a file that cannot be opened also leaves the bank empty.
    Clear();
    TMMIO mmio;
    if (mmio.Open(fileName) != mmioNoError) throw ERiffReadError(mmio.LastError());
    if (!Load(mmio)) throw ERiffReadError(fileName + " is not a SoundFont: it holds no RIFF chunk");
}

bool TSoundFont::Load(TMMIO& mmio) {
    // Returning before Clear leaves anything loaded earlier untouched.
    if (!mmio.DescendRiff()) return false;
    Clear();
    try {
        // The order matters: zones need every chunk read, and links need the zones.
        walkChunks(mmio, mmio.RiffChunk());
        buildZones(mmio);
        linkZones();
    } catch (...) {
        // A partly read bank is not kept: the object is emptied before the error reaches the
        // caller.
        Clear();
        throw;
    }
    return true;
}

// The chunks inside the RIFF form, lists walked into whatever their type; the parents of the
// chunk being read are kept on a stack of their own, so that no nesting of lists in a file can
// exhaust the program's.
void TSoundFont::walkChunks(TMMIO& mmio, const TChunkInfo& riff) {
    std::vector<TChunkInfo> parents{riff};
    while (!parents.empty()) {
        TChunkInfo child;  // id 0: any chunk
        // A parent with no chunks left is finished: it leaves the stack and the reader ascends out
        // of it, then goes on in the grandparent.
        if (!mmio.Descend(child, &parents.back(), dfFindChunk)) {
            const TChunkInfo done = parents.back();
            parents.pop_back();
            mmio.Ascend(done);
            continue;
        }
        const TSFChunkKind* kind = FindSoundFontChunk(child);
        // Every chunk is reported, unknown ones with an empty name.
        if (OnChunk) OnChunk(child, kind ? kind->DisplayName : "");
        if (child.Id == kList) {
            // A list is not ascended here; its chunks are walked next, and it is ascended once it
            // runs out.
            parents.push_back(child);
            continue;
        }
        if (kind) storeChunk(mmio, child, *kind);
        // The reader ascends past the chunk whether or not storeChunk read it.
        mmio.Ascend(child);
    }
}

// Only rows with a case below are decoded; the sample data and the list rows fall through to the
// default.
void TSoundFont::storeChunk(TMMIO& mmio, const TChunkInfo& chunk, const TSFChunkKind& kind) {
    auto version = [&](TVersion& into) {
        // A version chunk holds two 16-bit words; fewer than 4 bytes is reported as damage.
        if (chunk.Size < 4)
            mmio.Damaged("its \"" + FourCCText(chunk.Id) + "\" chunk holds " +
                         std::to_string(chunk.Size) + " bytes, 4 are needed");
        const std::vector<uint8_t> bytes = readRecords(mmio, chunk, 4);
        into = {word(bytes.data()), word(bytes.data() + 2)};
    };
    switch (kind.Position) {
        case crVersion:
            version(FileVersion);
            break;
        case crRomVersion:
            version(RomVersion);
            break;
        case crSoundEngine:
            mmio.ReadString(SoundEngine, chunk.Size);
            break;
        case crRomName:
            mmio.ReadString(RomName, chunk.Size);
            break;
        case crBankName:
        case crCreationDate:
        case crAuthor:
        case crProduct:
        case crCopyright:
        case crComment:
        case crTools:
            // Info keeps the seven text chunks in table order: crAuthor, for one, goes to Info[2].
            mmio.ReadString(Info[static_cast<size_t>(kind.Position - crBankName)], chunk.Size);
            break;
        case crPresetHeader: {
            const std::vector<uint8_t> bytes = readRecords(mmio, chunk, kPresetRecord);
            for (size_t at = 0; at < bytes.size(); at += kPresetRecord) {
                TSFPreset& preset = Presets.Add();
                preset.Name = nameField(&bytes[at]);
                // Bytes 20 to 25 of the 38-byte record are the preset number, bank and first bag
                // index; the last 12 bytes are not read.
                preset.Preset = word(&bytes[at + 20]);
                preset.Bank = word(&bytes[at + 22]);
                preset.BagIndex = word(&bytes[at + 24]);
            }
            break;
        }
        case crInstruments: {
            const std::vector<uint8_t> bytes = readRecords(mmio, chunk, kInstrumentRecord);
            for (size_t at = 0; at < bytes.size(); at += kInstrumentRecord) {
                TSFInstrument& instrument = Instruments.Add();
                instrument.Name = nameField(&bytes[at]);
                // The first bag index at byte 20 is the only field read after the name.
                instrument.BagIndex = word(&bytes[at + 20]);
            }
            break;
        }
        case crSampleHeader: {
            const std::vector<uint8_t> bytes = readRecords(mmio, chunk, kSampleRecord);
            for (size_t at = 0; at < bytes.size(); at += kSampleRecord) {
                TSFSample& sample = Samples.Add();
                const uint8_t* p = &bytes[at];
                sample.Name = nameField(p);
                sample.Start = dword(p + 20);
                sample.End = dword(p + 24);
                sample.LoopStart = dword(p + 28);
                sample.LoopEnd = dword(p + 32);
                sample.SampleRate = dword(p + 36);
                // The original pitch is an unsigned byte, while pitch correction is signed, so
                // 0xFF reads as -1.
                sample.OriginalPitch = p[40];
                sample.PitchCorrection = static_cast<int8_t>(p[41]);
                sample.SampleLink = word(p + 42);
                sample.SampleType = word(p + 44);
            }
            break;
        }
        case crPresetIndex:
            readWordPairs(mmio, chunk, PresetBags);
            break;
        case crInstrumentIndex:
            readWordPairs(mmio, chunk, InstrumentBags);
            break;
        case crPresetGenerator:
            readWordPairs(mmio, chunk, PresetGenerators);
            break;
        case crInstrumentGenerator:
            readWordPairs(mmio, chunk, InstrumentGenerators);
            break;
        case crPresetModulator:
        case crInstrumentModulator: {
            const std::vector<uint8_t> bytes = readRecords(mmio, chunk, kModRecord);
            TModArray& mods =
                kind.Position == crPresetModulator ? PresetModulators : InstrumentModulators;
            // Modulators are kept as their raw 10 bytes, one element for each whole record.
            mods.assign(bytes.size() / kModRecord, {});
            for (size_t i = 0; i < mods.size(); ++i)
                std::copy_n(&bytes[i * kModRecord], kModRecord, mods[i].Bytes.begin());
            break;
        }
        default:  // the sample data and the lists
            break;
    }
}

void TSoundFont::buildZones(const TMMIO& mmio) {
    // Presets and instruments share the zone layout, so one routine cuts both and names the kind
    // in its damage reports.
    buildZonesOf(Presets, PresetBags, PresetGenerators, PresetModulators, "preset", mmio);
    buildZonesOf(Instruments, InstrumentBags, InstrumentGenerators, InstrumentModulators,
                 "instrument", mmio);
}

void TSoundFont::linkZones() {
    for (int i = 0; i < Presets.Count(); ++i) {
        const TSFPreset& preset = Presets.Preset(i);
        for (int z = 0; z < preset.ZoneCount(); ++z) {
            TSFZone& zone = preset.Zone(z);
            // Only a last generator of sfgInstrument links a zone; a zone without one keeps no
            // instrument. An index outside the list raises the list's index error, and Load then
            // empties the bank.
            if (!zone.Generators.empty() && zone.Generators.back().Operator == sfgInstrument)
                zone.Instrument = &Instruments.Instrument(zone.Generators.back().Amount);
        }
    }
    for (int i = 0; i < Instruments.Count(); ++i) {
        const TSFInstrument& instrument = Instruments.Instrument(i);
        for (int z = 0; z < instrument.ZoneCount(); ++z) {
            TSFZone& zone = instrument.Zone(z);
            // Samples are linked the same way, through a last generator of sfgSampleId.
            if (!zone.Generators.empty() && zone.Generators.back().Operator == sfgSampleId)
                zone.Sample = &Samples.Sample(zone.Generators.back().Amount);
        }
    }
}

}  // namespace cadenzo
