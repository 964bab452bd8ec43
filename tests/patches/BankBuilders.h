#pragma once
// Small RIFF files built in code for the bank tests: chunks and lists, a SoundFont 2 bank with
// presets that each play one instrument, and a DLS collection with named instruments.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace cadenzo::test {

using TBytes = std::vector<uint8_t>;

inline void put16(TBytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void put32(TBytes& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

inline void putText(TBytes& out, const std::string& text, size_t width) {
    for (size_t i = 0; i < width; ++i)
        out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

// A chunk: id, size, data and the pad byte of an odd size.
inline TBytes Chunk(const char* id, const TBytes& data, bool pad = true) {
    TBytes out(id, id + 4);
    put32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (pad && data.size() % 2) out.push_back(0);
    return out;
}

// A "RIFF" or "LIST" chunk of a type holding the chunks given.
inline TBytes List(const char* id, const char* type, const std::vector<TBytes>& children) {
    TBytes data(type, type + 4);
    for (const TBytes& child : children)
        data.insert(data.end(), child.begin(), child.end());
    return Chunk(id, data);
}

inline TBytes Text(const std::string& text) {
    TBytes out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

struct TBankPreset {
    std::string Name;
    int Preset = 0;
    int Bank = 0;
    int Instrument = 0;  // the instrument its one zone plays
};

struct TSoundFontShape {
    int InstrumentCount = 1;   // and the terminal "EOI"; a preset may name one beyond them
    int TerminalPreset = 255;  // the number of the terminal record "EOP"
    size_t PresetSurplus = 0;  // bytes after the last whole record of "phdr"
};

// A SoundFont with the presets and the terminal record, instruments that each play sample 0
// over the whole keyboard, and one sample.
inline TBytes SoundFont(const std::vector<TBankPreset>& presets, TSoundFontShape shape = {}) {
    const int instrumentCount = shape.InstrumentCount;
    const int terminalPreset = shape.TerminalPreset;
    TBytes phdr, pbag, pgen, inst, ibag, igen, shdr;
    uint32_t bag = 0;
    for (const TBankPreset& p : presets) {
        putText(phdr, p.Name, 20);
        put16(phdr, static_cast<uint32_t>(p.Preset));
        put16(phdr, static_cast<uint32_t>(p.Bank));
        put16(phdr, bag);
        put32(phdr, 0);
        put32(phdr, 0);
        put32(phdr, 0);
        put16(pbag, bag);  // one zone: one generator, no modulator
        put16(pbag, 0);
        put16(pgen, 41);
        put16(pgen, static_cast<uint32_t>(p.Instrument));
        ++bag;
    }
    putText(phdr, "EOP", 20);
    put16(phdr, static_cast<uint32_t>(terminalPreset));
    put16(phdr, static_cast<uint32_t>(terminalPreset));
    put16(phdr, bag);
    for (int i = 0; i < 3; ++i)
        put32(phdr, 0);
    phdr.insert(phdr.end(), shape.PresetSurplus, 0xEE);
    put16(pbag, bag);
    put16(pbag, 0);
    put32(pgen, 0);  // the terminal generator
    for (int i = 0; i < instrumentCount; ++i) {
        putText(inst, "Instrument " + std::to_string(i), 20);
        put16(inst, static_cast<uint32_t>(i));
        put16(ibag, static_cast<uint32_t>(2 * i));  // two generators: a key range and the sample
        put16(ibag, 0);
        put16(igen, 43);
        put16(igen, 0x7F00);
        put16(igen, 53);
        put16(igen, 0);
    }
    putText(inst, "EOI", 20);
    put16(inst, static_cast<uint32_t>(instrumentCount));
    put16(ibag, static_cast<uint32_t>(2 * instrumentCount));
    put16(ibag, 0);
    put32(igen, 0);
    for (const char* name : {"Sine", "EOS"}) {
        putText(shdr, name, 20);
        for (uint32_t v : {0u, 32u, 8u, 24u, 44100u})
            put32(shdr, v);
        shdr.push_back(60);
        shdr.push_back(0);
        put16(shdr, 0);
        put16(shdr, 1);
    }
    const TBytes mod(10, 0);
    return List("RIFF", "sfbk",
                {List("LIST", "INFO",
                      {Chunk("ifil", {2, 0, 1, 0}), Chunk("isng", Text("EMU8000")),
                       Chunk("INAM", Text("Test Bank")), Chunk("ICOP", Text("Free"))}),
                 List("LIST", "sdta", {Chunk("smpl", TBytes(96, 0))}),
                 List("LIST", "pdta",
                      {Chunk("phdr", phdr), Chunk("pbag", pbag), Chunk("pmod", mod),
                       Chunk("pgen", pgen), Chunk("inst", inst), Chunk("ibag", ibag),
                       Chunk("imod", mod), Chunk("igen", igen), Chunk("shdr", shdr)})});
}

struct TDlsInstrument {
    std::optional<std::string> Name;  // none: no "INAM" chunk
    uint32_t Bank = 0;
    uint32_t Instrument = 0;
    bool NameBeforeHeader = false;  // the INFO list ahead of "insh"
};

inline TBytes Dls(const std::vector<TDlsInstrument>& instruments, bool withInstrumentList = true) {
    std::vector<TBytes> list;
    for (const TDlsInstrument& i : instruments) {
        TBytes insh;
        put32(insh, 1);
        put32(insh, i.Bank);
        put32(insh, i.Instrument);
        std::vector<TBytes> info;
        if (i.Name) info.push_back(Chunk("INAM", Text(*i.Name)));
        info.push_back(Chunk("ICMT", Text("made in a test")));
        const TBytes header = Chunk("insh", insh);
        const TBytes regions = List("LIST", "lrgn", {});
        const TBytes infoList = List("LIST", "INFO", info);
        list.push_back(i.NameBeforeHeader ? List("LIST", "ins ", {infoList, header, regions})
                                          : List("LIST", "ins ", {header, regions, infoList}));
    }
    TBytes colh;
    put32(colh, static_cast<uint32_t>(instruments.size()));
    std::vector<TBytes> top{Chunk("colh", colh)};
    if (withInstrumentList) top.push_back(List("LIST", "lins", list));
    top.push_back(List("LIST", "wvpl", {}));
    return List("RIFF", "DLS ", top);
}

}  // namespace cadenzo::test
