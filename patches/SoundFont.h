#pragma once
// A SoundFont 2 bank as the voice/patch/preset editor reads it: the information texts, the
// presets with their bank and preset numbers, the instruments and samples, and the zones that
// tie them together (a preset zone names an instrument, an instrument zone a sample). The
// sample data itself is never read. TSoundFont owns its lists; the lists own their presets,
// instruments and samples; a preset or instrument owns its zones, which only point at their
// target.
//
// Loading walks every chunk of the file's RIFF form with TMMIO, stores what the chunk table
// knows, builds the zones from the bag, generator and modulator records and links them. A
// damaged file is refused with ERiffReadError; a zone that names an instrument or sample the
// file does not have stops the load with the list's index error (EListError), as the bank
// cannot be used. Either way the model is left empty.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "patches/MMIO.h"

namespace cadenzo {

// One generator record: an operator and its amount.
struct TSFGen {
    uint16_t Operator = 0;
    uint16_t Amount = 0;
    bool operator==(const TSFGen&) const = default;
};
using TGenArray = std::vector<TSFGen>;

// One modulator record (10 bytes), kept as read.
struct TSFMod {
    std::array<uint8_t, 10> Bytes{};
    bool operator==(const TSFMod&) const = default;
};
using TModArray = std::vector<TSFMod>;

// One bag record: where a zone's generators and modulators start.
struct TSFBag {
    uint16_t GenIndex = 0;
    uint16_t ModIndex = 0;
};
using TSFBagArray = std::vector<TSFBag>;

// Generator operators that end a zone by naming its target.
constexpr uint16_t sfgInstrument = 41;
constexpr uint16_t sfgSampleId = 53;

class TSFInstrument;
struct TSFSample;

// A zone: its generators and modulators, and the instrument (of a preset zone) or sample (of
// an instrument zone) it plays; a global zone has none.
struct TSFZone {
    TGenArray Generators;
    TModArray Modulators;
    const TSFInstrument* Instrument = nullptr;
    const TSFSample* Sample = nullptr;
};

// What presets and instruments share: a name (up to 20 characters), the index of the first
// bag of their zones, and the zones.
class TSFZoneList {
public:
    virtual ~TSFZoneList() = default;
    std::string Name;
    uint16_t BagIndex = 0;

    int ZoneCount() const { return static_cast<int>(zones_.size()); }
    // Throws EListError "Sound Fount Zone List index out of range" outside the list.
    TSFZone& Zone(int index) const;
    TSFZone& AddZone();

private:
    std::vector<std::unique_ptr<TSFZone>> zones_;
};

class TSFPreset final : public TSFZoneList {
public:
    uint16_t Preset = 0;  // the program the preset answers to
    uint16_t Bank = 0;    // 128: the percussion bank
};

class TSFInstrument final : public TSFZoneList {};

// The first 44 bytes of a sample header, and the sample type.
struct TSFSample {
    std::string Name;
    uint32_t Start = 0, End = 0, LoopStart = 0, LoopEnd = 0;
    uint32_t SampleRate = 0;
    uint8_t OriginalPitch = 0;
    int8_t PitchCorrection = 0;
    uint16_t SampleLink = 0;
    uint16_t SampleType = 0;
};

// The presets or the instruments, in file order (the terminal record included).
class TSFZonedList {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    // Throws EListError "Sound Fount Zoned List index out of range" outside the list.
    TSFZoneList& Zoned(int index) const;
    void Clear() { items_.clear(); }

protected:
    std::vector<std::unique_ptr<TSFZoneList>> items_;
};

class TSFPresetList final : public TSFZonedList {
public:
    // Throws EListError "Sound Fount Preset List index out of range" outside the list.
    TSFPreset& Preset(int index) const;
    TSFPreset& Add();
};

class TSFInstrumentList final : public TSFZonedList {
public:
    // Throws EListError "Sound Fount Instrument List index out of range" outside the list.
    TSFInstrument& Instrument(int index) const;
    TSFInstrument& Add();
};

class TSFSampleList {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    // Throws EListError "Sound Fount Sample List index out of range" outside the list.
    TSFSample& Sample(int index) const;
    TSFSample& Add();
    void Clear() { items_.clear(); }

private:
    std::vector<std::unique_ptr<TSFSample>> items_;
};

// A row of the chunk table: the chunks the bank reader knows, by id (and for "RIFF" and
// "LIST" chunks by form or list type).
struct TSFChunkKind {
    const char* DisplayName;  // "Preset Header"
    uint32_t Type;            // form or list type; 0 for other chunks
    uint32_t Id;
    int Position;  // the row's number, 0..24
};
// The 25 rows.
std::span<const TSFChunkKind> SoundFontChunkTable();
// The row of a chunk, null for a chunk the table does not know.
const TSFChunkKind* FindSoundFontChunk(const TChunkInfo& chunk);

class TSoundFont {
public:
    struct TVersion {
        uint16_t Major = 0, Minor = 0;
        bool operator==(const TVersion&) const = default;
    };
    // The information texts, in the order of Info.
    enum TInfoText {
        itBankName,      // "INAM"
        itCreationDate,  // "ICRD"
        itAuthor,        // "IENG"
        itProduct,       // "IPRD"
        itCopyright,     // "ICOP"
        itComment,       // "ICMT"
        itTools,         // "ISFT"
    };

    TVersion FileVersion;     // "ifil"
    std::string SoundEngine;  // "isng"; texts hold the chunk's bytes, terminating zeros too
    std::string RomName;      // "irom"
    TVersion RomVersion;      // "iver"
    std::array<std::string, 7> Info;

    TSFPresetList Presets;
    TSFInstrumentList Instruments;
    TSFSampleList Samples;
    TSFBagArray PresetBags, InstrumentBags;
    TModArray PresetModulators, InstrumentModulators;
    TGenArray PresetGenerators, InstrumentGenerators;

    // Called with every chunk the walk meets and its row's display name ("" when the table
    // does not know it).
    std::function<void(const TChunkInfo& chunk, const char* displayName)> OnChunk;

    // Reads the file. Throws ERiffReadError when it cannot be opened, holds no RIFF chunk or is
    // damaged, EListError when a zone names what the bank does not have; the model is then
    // empty.
    void LoadSoundFont(const std::string& fileName);
    // Reads from an open reader; false (the model unchanged) when it holds no RIFF chunk.
    // Throws as LoadSoundFont does.
    bool Load(TMMIO& mmio);
    void Clear();

private:
    void walkChunks(TMMIO& mmio, const TChunkInfo& riff);
    void storeChunk(TMMIO& mmio, const TChunkInfo& chunk, const TSFChunkKind& kind);
    void buildZones(const TMMIO& mmio);
    void linkZones();
};

}  // namespace cadenzo
