/*
 * Builds, once, the control tables of the XG editor windows. For each form it makes a list of rows
 * giving a control's name, caption, kind, memory table, offset, size, value-text rule and range,
 * or its list of choices. Small builder functions fill in each kind's usual values, one function
 * per form assembles that form's list, and XGControlRows indexes the lists by editor kind. Name
 * lookups, the entries a list control offers and the offsets of the controller and control-depth
 * parameters are all computed from this same data.
 */
#include "apps/cadenzo/xg/XGControlTables.h"

#include <algorithm>

namespace cadenzo {
namespace {

// Value-text rules by name.
enum : int {
    // The values are fixed and not in ascending order. Each name is the rule number passed on to
    // the value-text functions, so changing a value changes how every row using that name is
    // worded.
    pxn = 0,
    pxdw = 11,
    pxm12 = 14,
    pxpan = 24,
    pxpart = 26,
    pxatten = 27,
    pxpm40 = 28,
    pxoffon = 32,
    pxpmcent = 33,
    pxpmsemi = 34,
    pxpartpan = 39,
    pxfiltcent = 44,
    pxdetune = 45,
    pxpmpercent = 47,
    pxpmmastertune = 48,
    pxoffn = 49,
    pxshape = 50,
    pxeqtype = 51,
    pxig = 52,
    pxadrc = 53,
    pxka = 54,
    pxvlcn = 55,
    pxvlnf = 56,
    pxos = 57,
    pxfreq = 3,
    pxtenths = 13,
    pxms = 19,
    pxvc = 25,
    pxm63 = 10,
    pxnote = 29,
};

// Makes a track-bar row. Unless given otherwise, the range is 0..127 over one byte, the row is not
// inverted, its shown field is 0 and it has no choices.
TXGControlRow bar(const char* name, const char* caption, TXGParamTables block, int position,
                  int rule, int min = 0, int max = 127, int size = 1) {
    return {name, caption, xcBar, block, position, size, rule, min, max, false, 0, {}};
}

// Same as bar but with Invert set. LowestValue and HighestValue then mirror the range about 127,
// so Min 51 and Max 75 report 52 and 76.
TXGControlRow inverted(const char* name, const char* caption, TXGParamTables block, int position,
                       int rule, int min, int max) {
    TXGControlRow row = bar(name, caption, block, position, rule, min, max);
    row.Invert = true;
    return row;
}

// A one-byte on/off box with the fixed range 0..1 and the off/on text rule.
TXGControlRow check(const char* name, const char* caption, TXGParamTables block, int position) {
    return {name, caption, xcCheck, block, position, 1, pxoffon, 0, 1, false, 0, {}};
}

// The last argument fills the row's shown field. In these tables only the two ProgramEdit rows set
// it, to 1.
TXGControlRow spin(const char* name, const char* caption, TXGParamTables block, int position,
                   int min, int max, int rule = pxn, int shown = 0) {
    return {name, caption, xcSpin, block, position, 1, rule, min, max, false, shown, {}};
}

TXGControlRow choice(const char* name, const char* caption, TXGParamTables block, int position,
                     int rule, std::vector<TXGChoice> choices, TXGControlKind kind = xcChoice) {
    // The range is the lowest and highest choice value: the NoteFilterBox list of 0..15 plus 127
    // gives 0..127. An empty list would leave min 127 above max 0, but every call in this file
    // passes choices.
    int min = 127, max = 0;
    for (const TXGChoice& c : choices) {
        min = std::min(min, c.Value);
        max = std::max(max, c.Value);
    }
    return {name, caption, kind, block, position, 1, rule, min, max, false, 0, std::move(choices)};
}

// A list control with no fixed choices. XGRuleChoices fills it with every value from min to max,
// each worded by the rule.
TXGControlRow ruleChoice(const char* name, const char* caption, TXGParamTables block, int position,
                         int rule, int min, int max) {
    return {name, caption, xcChoice, block, position, 1, rule, min, max, false, 0, {}};
}

// Part chooser over one byte with the range 0..127, worded by the part rule.
TXGControlRow partBox(const char* name, const char* caption, TXGParamTables block, int position) {
    return {name, caption, xcPartBox, block, position, 1, pxpart, 0, 127, false, 0, {}};
}

TXGControlRow effectType(const char* name, const char* caption, TEffectType effect) {
    const XGEffectInfo& info = XGEffect(effect);
    // The rule number is 40 plus the effect's enumerator, so each effect kind has its own type
    // wording.
    const int rule = 40 + effect;
    // The type spans two bytes at the position XGEffect gives for the effect's block, with values
    // 0..0x3FFF.
    return {name, caption, xcEffectType, info.Block, info.TypePosition, 2, rule, 0, 0x3FFF, false,
            0,    {}};
}

const std::vector<TXGChoice> offOn = {{0, "Off"}, {1, "On"}};

std::vector<TXGControlRow> systemControls() {
    // Master tune takes four bytes from offset 0x00, which is why master volume sits at 0x04.
    TXGControlRow tune = bar("MasterTuneBar", "Tune", xtsystem, 0x00, pxpmmastertune, 0, 2047, 4);
    // The number box is a copy of the bar with a different name, caption and kind, so both bind
    // the same four bytes and range.
    TXGControlRow tuneNumber = tune;
    tuneNumber.Name = "MasterTuneEdit";
    tuneNumber.Caption = "Number";
    tuneNumber.Kind = xcSpin;
    return {
        tune,
        tuneNumber,
        bar("MasterVolumeBar", "Master Volume", xtsystem, 0x04, pxn),
        bar("AttenBar", "Master Attenuator", xtsystem, 0x05, pxn),
        bar("TransposeBar", "Transpose", xtsystem, 0x06, pxpmsemi, 40, 88),
        check("DrumPartProtectBox", "Drum Part Protect Mode", xtsystem, 0x07),
    };
}

std::vector<TXGControlRow> multiEqControls() {
    const std::vector<TXGChoice> shapes = {{0, "Shelving"}, {1, "Peaking"}};
    std::vector<TXGControlRow> rows = {
        choice("EqTypeBox", "EQ Type", xtmultieq, 0x00, pxeqtype,
               {{0, "Flat"}, {1, "Jazz"}, {2, "Pops"}, {3, "Rock"}, {4, "Concert"}})};
    static const char* const gains[5] = {"Gain1Bar", "Gain2Bar", "Gain3Bar", "Gain4Bar",
                                         "Gain5Bar"};
    static const char* const frequencies[5] = {"Freq1Edit", "Freq2Edit", "Freq3Edit", "Freq4Edit",
                                               "Freq5Edit"};
    static const char* const qs[5] = {"Q1Edit", "Q2Edit", "Q3Edit", "Q4Edit", "Q5Edit"};
    // The module's frequency ranges: the low band from 32 Hz, the high band up to 16 kHz.
    const int lowest[5] = {4, 14, 14, 14, 28}, highest[5] = {40, 54, 54, 54, 58};
    for (int band = 0; band < 5; ++band) {
        // Each band takes four bytes from offset 1. Band 0 has gain at 0x01, frequency at 0x02, Q
        // at 0x03 and shape at 0x04; band 4 starts at 0x11, so its shape is at 0x14.
        const int base = 1 + band * 4;
        rows.push_back(inverted(gains[band], "Gain", xtmultieq, base, pxm12, 51, 75));
        rows.push_back(spin(frequencies[band], "Frequency", xtmultieq, base + 1, lowest[band],
                            highest[band], pxfreq));
        rows.push_back(spin(qs[band], "Q", xtmultieq, base + 2, 1, 120, pxtenths));
    }
    // Only the outer bands get a shape row; the fourth byte of bands 1 to 3 (0x08, 0x0C, 0x10) has
    // no control here.
    rows.push_back(choice("Shape1Box", "Shape", xtmultieq, 0x04, pxshape, shapes));
    rows.push_back(choice("Shape5Box", "Shape", xtmultieq, 0x14, pxshape, shapes));
    return rows;
}

// The five control depths of the control dialogue, read as offsets from 64.
void addControlDepths(std::vector<TXGControlRow>& rows, TEffectType effect,
                      const char* const (&names)[XGControlDepthCount]) {
    // Appends one bar per depth, in caption order, at the offsets XGControlDepthPosition computes:
    // from 0x5C for the variation effect and from 0x0D for insertion.
    for (int depth = 0; depth < XGControlDepthCount; ++depth)
        rows.push_back(bar(names[depth], XGControlDepthCaptions[depth], XGEffect(effect).Block,
                           XGControlDepthPosition(effect, depth), pxm63));
}

std::vector<TXGControlRow> effect1Controls() {
    // The three type rows take their block and offset from XGEffect rather than naming xteffect1
    // directly.
    std::vector<TXGControlRow> rows = {
        effectType("ReverbTypeBox", "Reverb Type", e1reverb),
        effectType("ChorusTypeBox", "Chorus Type", e1chorus),
        effectType("VariationTypeBox", "Variation Type", e1variation),
        bar("TrackBar9", "Return", xteffect1, 0x0C, pxn),
        bar("TrackBar8", "Pan", xteffect1, 0x0D, pxpan),
        bar("TrackBar2", "Return", xteffect1, 0x2C, pxn),
        bar("TrackBar1", "Pan", xteffect1, 0x2D, pxpan),
        bar("TrackBar6", "Chorus->Reverb", xteffect1, 0x2E, pxn),
        bar("TrackBar10", "Dry/Wet", xteffect1, 0x54, pxdw, 1, 127, 2),
        bar("TrackBar4", "Return", xteffect1, 0x56, pxn),
        bar("TrackBar3", "Pan", xteffect1, 0x57, pxpan),
        bar("TrackBar7", "Variation->Reverb", xteffect1, 0x58, pxn),
        bar("TrackBar5", "Variation->Chorus", xteffect1, 0x59, pxn),
        choice("VariationConnection", "Connection", xteffect1, 0x5A, pxvc,
               {{0, "Insertion"}, {1, "System"}}, xcRadio),
        partBox("VariationPartBox", "Variation Part", xteffect1, 0x5B),
    };
    static const char* const depths[XGControlDepthCount] = {
        "VariationControl1", "VariationControl2", "VariationControl3", "VariationControl4",
        "VariationControl5"};
    // The variation depths follow the connection at 0x5A and the part at 0x5B, so they occupy 0x5C
    // onward.
    addControlDepths(rows, e1variation, depths);
    return rows;
}

std::vector<TXGControlRow> effect2Controls() {
    std::vector<TXGControlRow> rows = {
        effectType("EffectTypeBox", "Type", e2insertion),
        partBox("PartBox", "Part", xteffect2, 0x0C),
    };
    static const char* const depths[XGControlDepthCount] = {
        "InsertionControl1", "InsertionControl2", "InsertionControl3", "InsertionControl4",
        "InsertionControl5"};
    // The insertion depths follow the part box at 0x0C, so they occupy 0x0D onward.
    addControlDepths(rows, e2insertion, depths);
    return rows;
}

std::vector<TXGControlRow> multipartControls() {
    // Rows are grouped by the page that shows them. Names such as BankMSBEdit also occur in other
    // forms' tables, which is harmless because lookups are made per form. VolumeBar and VolumeBar2
    // bind the same byte, 0x0B, so two controls on different pages show one value.
    std::vector<TXGControlRow> rows = {
        // Setup
        spin("BankMSBEdit", "Bank MSB", xtmultipart, 0x01, 0, 127),
        spin("BankLSBEdit", "Bank LSB", xtmultipart, 0x02, 0, 127),
        spin("ProgramEdit", "Program", xtmultipart, 0x03, 0, 127, pxn, 1),
        choice("PartModeGroup", "Part Mode", xtmultipart, 0x07, pxn,
               {{0, "Normal"},
                {1, "Drum"},
                {2, "Drums 1"},
                {3, "Drums 2"},
                {4, "Drums 3"},
                {5, "Drums 4"}},
               xcRadio),
        choice("MonoPolyBox", "Mono/Poly", xtmultipart, 0x05, pxn, {{0, "Mono"}, {1, "Poly"}}),
        choice("SameNoteBox", "Same Note Key On Assign", xtmultipart, 0x06, pxn,
               {{0, "Single"}, {1, "Multi"}, {2, "Inst (drums)"}}),
        spin("ElementReserveEdit", "Element Reserve", xtmultipart, 0x00, 0, 32),
        check("PortamentoBox", "Portamento", xtmultipart, 0x67),
        bar("PortamentoTimeBar", "Portamento Time", xtmultipart, 0x68, pxn),
        ruleChoice("OutputSelectBox", "Output Select", xtmultipartadd, 0x10, pxos, 0, 103),
        bar("VolumeBar", "Volume", xtmultipart, 0x0B, pxn),
        // Mix
        bar("VolumeBar2", "Volume", xtmultipart, 0x0B, pxn),
        bar("PanBar", "Pan", xtmultipart, 0x0E, pxpartpan),
        bar("DryBar", "Dry Level", xtmultipart, 0x11, pxn),
        bar("ChorusBar", "Chorus Send", xtmultipart, 0x12, pxn),
        bar("ReverbBar", "Reverb Send", xtmultipart, 0x13, pxn),
        bar("VariationBar", "Variation Send", xtmultipart, 0x14, pxn),
        bar("VSDBar", "Velocity Sense Depth", xtmultipart, 0x0C, pxn),
        bar("VSOBar", "Velocity Sense Offset", xtmultipart, 0x0D, pxn),
        // Sound
        bar("VibratoRateBar", "Vibrato Rate", xtmultipart, 0x15, pxpm40),
        bar("VibratoDepthBar", "Vibrato Depth", xtmultipart, 0x16, pxpm40),
        bar("VibratoDelayBar", "Vibrato Delay", xtmultipart, 0x17, pxpm40),
        bar("CutoffBar", "Filter Cutoff", xtmultipart, 0x18, pxpm40),
        bar("ResonanceBar", "Filter Resonance", xtmultipart, 0x19, pxpm40),
        bar("FEGDBar", "Filter EG Depth", xtmultipart, 0x71, pxpm40),
        // Limits and tuning
        bar("NoteLowBar", "Note Limit Low", xtmultipart, 0x0F, pxnote, 0, 127),
        bar("NoteHighBar", "Note Limit High", xtmultipart, 0x10, pxnote, 0, 127),
        bar("VelocityLowBar", "Velocity Limit Low", xtmultipart, 0x6D, pxn, 1, 127),
        bar("VelocityHighBar", "Velocity Limit High", xtmultipart, 0x6E, pxn, 1, 127),
        bar("NoteShiftBar", "Note Shift", xtmultipart, 0x08, pxpmsemi, 40, 88),
        bar("DetuneBar", "Detune", xtmultipart, 0x09, pxdetune, 0, 255, 2),
        // Controllers (bound to the modulation wheel until another source is chosen)
        bar("PCTrackBar", "Pitch Control", xtmultipart, 0x1D, pxpmsemi, 40, 88),
        bar("FCTrackBar", "Filter Control", xtmultipart, 0x1E, pxfiltcent),
        bar("ACTrackBar", "Amplitude Control", xtmultipart, 0x1F, pxpmpercent),
        bar("LFOPMODBar", "LFO PMOD Depth", xtmultipart, 0x20, pxn),
        bar("LFOFMODBar", "LFO FMOD Depth", xtmultipart, 0x21, pxn),
        bar("LFOAMODBar", "LFO AMOD Depth", xtmultipart, 0x22, pxn),
        bar("HPFCDBar", "HPF Control Depth", xtmultipartadd, 0x22, pxpm40),
        bar("BendLowBar", "Bend Pitch Low Control", xtmultipart, 0x70, pxpmsemi, 40, 88),
        spin("AC1NumberEdit", "AC1 Controller Number", xtmultipart, 0x59, 0, 95),
        spin("AC2NumberEdit", "AC2 Controller Number", xtmultipart, 0x60, 0, 95),
        // High pass
        bar("HPFCutoffBar", "Cutoff", xtmultipartadd, 0x20, pxpm40),
        bar("HPFResBar", "Resonance", xtmultipartadd, 0x21, pxpm40),
        // EQ: bass, treble, mid-bass and mid-treble bands
        inverted("Gain1Bar", "Gain", xtmultipart, 0x72, pxpm40, 0, 127),
        inverted("Gain5Bar", "Gain", xtmultipart, 0x73, pxpm40, 0, 127),
        inverted("Gain2Bar", "Gain", xtmultipart, 0x74, pxpm40, 0, 127),
        inverted("Gain4Bar", "Gain", xtmultipart, 0x75, pxpm40, 0, 127),
        spin("BassFreqEdit", "Frequency", xtmultipart, 0x76, 4, 40, pxfreq),
        spin("TrebleFreqEdit", "Frequency", xtmultipart, 0x77, 28, 58, pxfreq),
        spin("MidBassFreqEdit", "Frequency", xtmultipart, 0x78, 14, 54, pxfreq),
        spin("MidTrebleFreqEdit", "Frequency", xtmultipart, 0x79, 14, 54, pxfreq),
        spin("BassQEdit", "Q", xtmultipart, 0x7A, 1, 120, pxtenths),
        spin("TrebleQEdit", "Q", xtmultipart, 0x7B, 1, 120, pxtenths),
        spin("MidBassQEdit", "Q", xtmultipart, 0x7C, 1, 120, pxtenths),
        spin("MidTrebleQEdit", "Q", xtmultipart, 0x7D, 1, 120, pxtenths),
        choice("BassShapeBox", "Shape", xtmultipart, 0x7E, pxshape,
               {{0, "Shelving"}, {1, "Peaking"}}),
        choice("TrebleShapeBox", "Shape", xtmultipart, 0x7F, pxshape,
               {{0, "Shelving"}, {1, "Peaking"}}),
        // VL
        check("NoteAssignBox", "Note Assign", xtmultipartvl, 0x00),
        choice("NoteFilterBox", "Note Filter", xtmultipartvl, 0x02, pxvlnf,
               [] {
                   // Channels 1 to 16 take values 0..15 and Thru takes 127, which gives 17
                   // choices.
                   std::vector<TXGChoice> channels;
                   static const char* const names[16] = {
                       "Channel 1",  "Channel 2",  "Channel 3",  "Channel 4",
                       "Channel 5",  "Channel 6",  "Channel 7",  "Channel 8",
                       "Channel 9",  "Channel 10", "Channel 11", "Channel 12",
                       "Channel 13", "Channel 14", "Channel 15", "Channel 16"};
                   for (int c = 0; c < 16; ++c)
                       channels.push_back({c, names[c]});
                   channels.push_back({127, "Thru"});
                   return channels;
               }()),
    };
    // The VL controls: controller number and depth of each.
    struct TVL {
        const char* number;
        const char* depth;
        const char* caption;
        int position;
    };
    static const TVL vl[] = {
        {"XGPressureNoBar", "XGPressureDepthBar", "Pressure", 0x03},
        {"EmbCNBar", "EmbDBar", "Embouchure", 0x05},
        {"TongCNBar", "TongDBar", "Tonguing", 0x07},
        {"ScreamCNBar", "ScreamDBar", "Scream", 0x09},
        {"BreathCNBar", "BreathDBar", "Breath", 0x0B},
        {"GrowlCNBar", "GrowlDBar", "Growl", 0x0D},
        {"ThroatCNBar", "ThroatDBar", "Throat Formant", 0x0F},
        {"HarCNBar", "HarDBar", "Harmonic Enhancer", 0x11},
        {"DampCNBar", "DampDBar", "Damping", 0x13},
        {"ABCNBar", "ABDBar", "Absorption", 0x15},
    };
    // Each entry makes two bars: the controller number at its position (0..98) and the depth at
    // the next byte. Pressure uses 0x03 and 0x04, and Absorption uses 0x15 and 0x16.
    for (const TVL& v : vl) {
        rows.push_back(bar(v.number, v.caption, xtmultipartvl, v.position, pxvlcn, 0, 98));
        rows.push_back(bar(v.depth, v.caption, xtmultipartvl, v.position + 1, pxpm40));
    }
    static const char* const scale[12][2] = {
        {"ScaleCBar", "C"},   {"ScaleCSBar", "C#"}, {"ScaleDBar", "D"},   {"ScaleDSBar", "D#"},
        {"ScaleEBar", "E"},   {"ScaleFBar", "F"},   {"ScaleFSBar", "F#"}, {"ScaleGBar", "G"},
        {"ScaleGSBar", "G#"}, {"ScaleABar", "A"},   {"ScaleASBar", "A#"}, {"ScaleBBar", "B"}};
    // The twelve scale tuning bars take consecutive bytes from 0x41 (C) to 0x4C (B).
    for (int note = 0; note < 12; ++note)
        rows.push_back(bar(scale[note][0], scale[note][1], xtmultipart, 0x41 + note, pxpmcent));
    // The receive switches, one check box per message kind.
    static const char* const receive[17][2] = {
        {"RcvPitchBendBox", "Pitch Bend"},
        {"RcvChAftertouchBox", "Channel Aftertouch"},
        {"RcvProgramChangeBox", "Program Change"},
        {"RcvControlChangeBox", "Control Change"},
        {"RcvPolyAftertouchBox", "Poly Aftertouch"},
        {"RcvNoteMessageBox", "Note Message"},
        {"RcvRPNBox", "RPN"},
        {"RcvNRPNBox", "NRPN"},
        {"RcvModulationBox", "Modulation"},
        {"RcvVolumeBox", "Volume"},
        {"RcvPanBox", "Pan"},
        {"RcvExpressionBox", "Expression"},
        {"RcvHold1Box", "Hold 1"},
        {"RcvPortamentoBox", "Portamento"},
        {"RcvSostenutoBox", "Sostenuto"},
        {"RcvSoftPedalBox", "Soft Pedal"},
        {"RcvBankSelectBox", "Bank Select"},
    };
    // Switch i sits at 0x30 + i, from pitch bend at 0x30 to bank select at 0x40. The A/D part
    // table uses the same offsets for its subset, for example program change at 0x32.
    for (int i = 0; i < 17; ++i)
        rows.push_back(check(receive[i][0], receive[i][1], xtmultipart, 0x30 + i));
    return rows;
}

std::vector<TXGControlRow> adPartControls() {
    // The stereo mode is the only row in this list that reads the A/D setup table rather than the
    // A/D part table.
    return {
        choice("InputGainGroup", "Input Gain", xtadpart, 0x00, pxig, {{0, "Line"}, {1, "Mic"}},
               xcRadio),
        choice("StereoModeGroup", "A/D 1 && 2 MONO/STEREO MODE", xtadsetup, 0x00, pxms,
               {{0, "Mono"}, {1, "Stereo"}}, xcRadio),
        spin("BankMSBEdit", "Bank MSB", xtadpart, 0x01, 0, 127),
        spin("BankLSBEdit", "Bank LSB", xtadpart, 0x02, 0, 127),
        spin("ProgramEdit", "Program", xtadpart, 0x03, 0, 127, pxn, 1),
        choice("ReceiveChannelBox", "Receive Channel", xtadpart, 0x04, pxadrc,
               [] {
                   // Off (127) comes first in the list, then A1..A16 as 0..15 and B1..B16 as
                   // 16..31; choice still reports the range as 0..127.
                   std::vector<TXGChoice> channels = {{127, "Off"}};
                   static const char* const names[32] = {
                       "A1",  "A2",  "A3",  "A4",  "A5",  "A6",  "A7",  "A8",  "A9",  "A10", "A11",
                       "A12", "A13", "A14", "A15", "A16", "B1",  "B2",  "B3",  "B4",  "B5",  "B6",
                       "B7",  "B8",  "B9",  "B10", "B11", "B12", "B13", "B14", "B15", "B16"};
                   for (int c = 0; c < 32; ++c)
                       channels.push_back({c, names[c]});
                   return channels;
               }()),
        check("RcvProgramChangeBox", "Program Change", xtadpart, 0x32),
        check("RcvControlChangeBox", "Control Change", xtadpart, 0x33),
        check("RcvVolumeBox", "Volume", xtadpart, 0x39),
        check("RcvPanBox", "Pan", xtadpart, 0x3A),
        check("RcvExpressionBox", "Expression", xtadpart, 0x3B),
        check("RcvBankSelectBox", "Bank Select", xtadpart, 0x40),
        spin("AC1NumberEdit", "AC1 Controller Number", xtadpart, 0x59, 0, 95),
        spin("AC2NumberEdit", "AC2 Controller Number", xtadpart, 0x60, 0, 95),
        bar("VolumeBar", "Volume", xtadpart, 0x0B, pxn),
        bar("PanBar", "Pan", xtadpart, 0x0E, pxpartpan, 1, 127),
        bar("DryBar", "Dry Level", xtadpart, 0x11, pxn),
        bar("ChorusBar", "Chorus Send", xtadpart, 0x12, pxn),
        bar("ReverbBar", "Reverb Send", xtadpart, 0x13, pxn),
        bar("VariationBar", "Variation Send", xtadpart, 0x14, pxn),
    };
}

std::vector<TXGControlRow> drumSetupControls() {
    // Thirteen rows at consecutive offsets 0x00 to 0x0C of the drum setup table.
    return {
        bar("CoarseBar", "Pitch Coarse", xtdrumsetup, 0x00, pxpm40),
        bar("FineBar", "Pitch Fine", xtdrumsetup, 0x01, pxpmcent),
        bar("LevelBar", "Level", xtdrumsetup, 0x02, pxn),
        bar("AlternateBar", "Alternate Group", xtdrumsetup, 0x03, pxoffn),
        bar("PanBar", "Pan", xtdrumsetup, 0x04, pxpartpan),
        bar("ChorusBar", "Chorus Send", xtdrumsetup, 0x05, pxn),
        bar("ReverbBar", "Reverb Send", xtdrumsetup, 0x06, pxn),
        bar("VariationBar", "Variation Send", xtdrumsetup, 0x07, pxn),
        choice("KeyAssignGroup", "Key Assign", xtdrumsetup, 0x08, pxka,
               {{0, "Single"}, {1, "Multi"}}, xcRadio),
        check("RcvNoteOffBox", "Receive Note Off", xtdrumsetup, 0x09),
        check("RcvNoteOnBox", "Receive Note On", xtdrumsetup, 0x0A),
        bar("CutoffBar", "Filter Cutoff", xtdrumsetup, 0x0B, pxpm40),
        bar("ResonanceBar", "Filter Resonance", xtdrumsetup, 0x0C, pxpm40),
    };
}

}  // namespace

// Listed in the order the multipart rows place them, 0x1D to 0x22, which is also the depth order
// XGControllerDepthPosition counts in.
const char* const XGControllerDepthBars[XGControllerDepthCount] = {
    "PCTrackBar", "FCTrackBar", "ACTrackBar", "LFOPMODBar", "LFOFMODBar", "LFOAMODBar"};

// Indexed by depth: entry d captions the bar at XGControlDepthPosition(effect, d).
const char* const XGControlDepthCaptions[XGControlDepthCount] = {
    "Modulation Wheel Variation Control Depth", "Pitch Bend Variation Control Depth",
    "Channel \"Aftertouch\" Variation Control Depth",
    "Assignable Controller 1 Variation Control Depth",
    "Assignable Controller 2 Variation Control Depth"};

// A choice row reports its smallest choice value whatever the list's order. An inverted row
// mirrors its range, so 51..75 gives 52 here.
int TXGControlRow::LowestValue() const {
    if (!Choices.empty())
        return std::min_element(
                   Choices.begin(), Choices.end(),
                   [](const TXGChoice& a, const TXGChoice& b) { return a.Value < b.Value; })
            ->Value;
    return Invert ? 127 - Max : Min;
}

// The counterpart of LowestValue: the largest choice value, or 127 - Min when inverted (127 - 51 =
// 76 for the multi EQ gains).
int TXGControlRow::HighestValue() const {
    if (!Choices.empty())
        return std::max_element(
                   Choices.begin(), Choices.end(),
                   [](const TXGChoice& a, const TXGChoice& b) { return a.Value < b.Value; })
            ->Value;
    return Invert ? 127 - Min : Max;
}

// One strip of the mixer: the mix and sound bars of the multipart window, and the envelope
// times that window sets with its envelope. The captions are short: they head the columns.
std::vector<TXGControlRow> mixerControls() {
    // Each mixer row is copied from the multipart table by name, so it keeps that row's address,
    // range and rule, and only its caption is shortened.
    const std::vector<TXGControlRow> multipart = multipartControls();
    const std::pair<const char*, const char*> taken[] = {
        {"VolumeBar", "Volume"},       {"PanBar", "Pan"},
        {"ReverbBar", "Reverb"},       {"ChorusBar", "Chorus"},
        {"VariationBar", "Variation"}, {"CutoffBar", "Cutoff"},
        {"ResonanceBar", "Resonance"}};
    std::vector<TXGControlRow> rows;
    for (const auto& [name, caption] : taken) {
        const std::string wanted = name;
        // find_if takes the first row with the wanted name; VolumeBar therefore binds 0x0B, the
        // same byte as VolumeBar2.
        rows.push_back(
            *std::find_if(multipart.begin(), multipart.end(),
                          [&wanted](const TXGControlRow& row) { return row.Name == wanted; }));
        rows.back().Caption = caption;
    }
    // Attack and release have no rows in the multipart table, so they are built here at 0x1A and
    // 0x1C.
    rows.push_back(bar("AttackBar", "Attack", xtmultipart, 0x1A, pxpm40));
    rows.push_back(bar("ReleaseBar", "Release", xtmultipart, 0x1C, pxpm40));
    return rows;
}

const std::vector<TXGControlRow>& XGControlRows(TXGEditorKind form) {
    static const std::vector<TXGControlRow> none;
    // Built on the first call and kept for the rest of the program, so the references and pointers
    // handed out stay valid. Slots 0 and 8 are empty, and the mixer strip sits at index 9.
    static const std::vector<TXGControlRow> tables[XGEditorKindCount + 1] = {
        {},
        systemControls(),
        multiEqControls(),
        effect1Controls(),
        effect2Controls(),
        multipartControls(),
        adPartControls(),
        drumSetupControls(),
        {},
        mixerControls(),
    };
    // Kinds from 0 to XGEditorKindCount inclusive index the array; any other value gets the empty
    // table.
    return form >= 0 && form <= XGEditorKindCount ? tables[form] : none;
}

// Linear search by name in the form's table. The first match wins, and nullptr means the form has
// no such control.
const TXGControlRow* FindXGControl(TXGEditorKind form, const std::string& name) {
    for (const TXGControlRow& row : XGControlRows(form))
        if (name == row.Name) return &row;
    return nullptr;
}

std::vector<std::pair<int, std::string>> XGRuleChoices(const TXGControlRow& row) {
    std::vector<std::pair<int, std::string>> choices;
    // Listed choices are returned as they stand, in table order.
    if (!row.Choices.empty()) {
        for (const TXGChoice& c : row.Choices)
            choices.emplace_back(c.Value, c.Text);
        return choices;
    }
    // Otherwise every value from Min to Max gets an entry, so OutputSelectBox (0..103) yields 104
    // entries and a row with Min above Max yields none.
    for (int value = row.Min; value <= row.Max; ++value)
        choices.emplace_back(value, XGValueText(value, row.Rule));
    return choices;
}

const char* XGControllerSourceName(TXGControllerSource source) {
    static const char* const names[XGControllerSourceCount] = {"MW",  "BEND", "CAT",
                                                               "PAT", "AC1",  "AC2"};
    // A source outside the table gives an empty name.
    return source >= 0 && source < XGControllerSourceCount ? names[source] : "";
}

int XGControllerDepthPosition(TXGControllerSource source, int depth) {
    // Each source's depth bytes start at its own offset and run in the order of
    // XGControllerDepthBars. Source 0 with depth 3 gives 0x1D + 3 = 0x20, the LFOPMODBar byte.
    static const int first[XGControllerSourceCount] = {0x1D, 0x23, 0x4D, 0x53, 0x5A, 0x61};
    if (source < 0 || source >= XGControllerSourceCount || depth < 0 ||
        depth >= XGControllerDepthCount)
        return -1;
    return first[source] + depth;
}

int XGControllerHPFPosition(TXGControllerSource source) {
    // Source 0 gives 0x22, the byte of HPFCDBar in the additional multipart table, and each later
    // source takes the next byte; an invalid source gives -1.
    return source >= 0 && source < XGControllerSourceCount ? 0x22 + source : -1;
}

int XGControllerNumberPosition(TXGControllerSource source) {
    // Only the two assignable-controller sources have a number byte, 0x59 and 0x60, the same bytes
    // as AC1NumberEdit and AC2NumberEdit; every other source gives -1.
    return source == xcsAC1 ? 0x59 : source == xcsAC2 ? 0x60 : -1;
}

int XGControlDepthPosition(TEffectType effect, int depth) {
    if (depth < 0 || depth >= XGControlDepthCount) return -1;
    // Every effect other than e2insertion counts from 0x5C, the first variation depth byte in
    // effect1Controls.
    return (effect == e2insertion ? 0x0D : 0x5C) + depth;
}

}  // namespace cadenzo
