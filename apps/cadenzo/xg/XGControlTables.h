#pragma once
// The bound controls of the XG editor windows as data: for each window, every control that
// edits one parameter, by its object name, with the parameter's block and position, its size,
// the value-text rule shown beside it and the range the control offers. The windows build
// their controls from these rows; a test checks every row against the parameter tables.
// Qt-free.

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "apps/cadenzo/xg/ParamBinding.h"
#include "apps/cadenzo/xg/XGEditorState.h"
#include "xg/XGTables.h"

namespace cadenzo {

enum TXGControlKind : int {
    xcBar,         // a track bar with its value text
    xcCheck,       // a check box: 1 ticked, 0 cleared
    xcSpin,        // a number field with up-down buttons
    xcChoice,      // a list box of named values
    xcRadio,       // radio buttons of named values
    xcPartBox,     // the parts and A/D parts of the port, and "Off"
    xcEffectType,  // the effect's types (MSB*128+LSB)
};

struct TXGChoice {
    int Value;
    const char* Text;
};

struct TXGControlRow {
    const char* Name;     // the control's object name
    const char* Caption;  // what the musician reads beside it
    TXGControlKind Kind;
    TXGParamTables Block;
    int Position;
    int Size;  // 1, 2 or 4 bytes
    int Rule;  // the value-text rule
    int Min, Max;
    bool Invert;
    int Shown;  // a number field shows the value plus this (programs and channels from 1)
    // The choices of a list box or radio buttons; empty: Min..Max, named by the rule.
    std::vector<TXGChoice> Choices;

    TBoundParam Binding() const {
        return {{static_cast<int>(Block), Position, Size}, Rule, Min, Max, Invert, false};
    }
    // The values the control can store (the choices', else Min..Max, inverted where it is).
    int LowestValue() const;
    int HighestValue() const;
};

// Every bound control of a window (the dialogues' with the window that opens them).
const std::vector<TXGControlRow>& XGControlRows(TXGEditorKind form);
// The row of a control by its object name; nullptr when the window has none.
const TXGControlRow* FindXGControl(TXGEditorKind form, const std::string& name);

// The rows of a list box or radio group: its choices, or Min..Max named by the rule.
std::vector<std::pair<int, std::string>> XGRuleChoices(const TXGControlRow& row);

// --- the multi part's controller page -------------------------------------------------------
// The controller whose depths the page shows: modulation wheel, pitch bend, channel
// aftertouch, polyphonic aftertouch, assignable controllers 1 and 2.
enum TXGControllerSource : int { xcsMW, xcsBend, xcsCAT, xcsPAT, xcsAC1, xcsAC2 };
constexpr int XGControllerSourceCount = 6;
const char* XGControllerSourceName(TXGControllerSource source);  // "MW", "BEND", ...
// The depth bars of the page, in the order of their positions (pitch, filter, amplitude,
// LFO PMOD, FMOD, AMOD), and the HPF depth bar.
constexpr int XGControllerDepthCount = 6;
extern const char* const XGControllerDepthBars[XGControllerDepthCount];
constexpr const char* XGControllerHPFBar = "HPFCDBar";
// The multi-part position of a depth (0-5) of the source; the additional-part position of its
// HPF depth.
int XGControllerDepthPosition(TXGControllerSource source, int depth);
int XGControllerHPFPosition(TXGControllerSource source);
// The multi-part position of the source's controller number (AC1, AC2), else -1.
int XGControllerNumberPosition(TXGControllerSource source);

// --- the variation control dialogue --------------------------------------------------------
// The five control depths (modulation wheel, bend, channel aftertouch, AC1, AC2) of the
// variation effect (xteffect1 5C-60) or of an insertion effect (xteffect2 0D-11).
constexpr int XGControlDepthCount = 5;
extern const char* const XGControlDepthCaptions[XGControlDepthCount];
int XGControlDepthPosition(TEffectType effect, int depth);

}  // namespace cadenzo
