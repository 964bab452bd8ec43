#pragma once
// The columns of the track grid: each TTrackControl shows and edits one property of every
// track (its type, name, port, channel, voice, mute, solo, a controller's initial value) in one way
// (text, drop-down list, slider, spinner, on/off button). A column set is kept in a file
// ("current.tcs" in the program's folder) as one streamed component record per column. Plain
// data without Qt, so that cadenzo-cli lists and writes column sets too; the grid owns the
// columns and draws them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/Errors.h"

namespace cadenzo {

// How a cell shows and edits its value.
enum TControlDisplayType : uint8_t {
    dtText,
    dtcombo,
    dtSlider,
    dtSpinner,
    dtOnOff,
    dtCheckBox,
    dtOneShot,
};
constexpr int ControlDisplayTypeCount = 7;

// Which track property a column shows.
enum TTrackControlType : uint8_t {
    tctracktype,
    tcname,
    tcchannel,
    tcdevice,
    tcpatch,
    tccontrol,
    tcrpn,
    tcmute,
    tcsolo,  // on for the current track while the song plays it alone
    tcnumber,
};
constexpr int TrackControlTypeCount = 10;

// Columns whose cells switch a state of the track's playing on and off: mute and solo.
constexpr bool IsPlaySwitch(TTrackControlType type) {
    return type == tcmute || type == tcsolo;
}

// "dtSlider", "tccontrol": the identifiers of the file.
const char* DisplayTypeIdentifier(int type);
const char* ControlTypeIdentifier(int type);
// "Slider", "Midi Control": the names of the column dialog ("" outside the range; the number
// column has no name, it is not offered).
const char* DisplayTypeName(int type);
const char* ControlTypeName(int type);
// The display types a control type allows, the first one preselected.
std::vector<TControlDisplayType> AllowedDisplayTypes(TTrackControlType type);
// The controllers a tccontrol column can show, in the dialog's order: the named control-change
// numbers 0-127, then key pressure (128), program change (130), channel pressure (131) and
// pitch bend (132).
std::vector<int> OfferedControllers();
// "CC #7 - Channel Volume MSB"; for 128 upwards the channel message's name.
std::string ControllerChoiceName(int index);

struct TTrackControl {
    TControlDisplayType DisplayType = dtText;
    int32_t ColumnNumber = 0;  // the position in the column list
    TTrackControlType ControlType = tcnumber;
    // tccontrol: the controller index (0-127 control change, 128 key pressure, 130 program,
    // 131 channel pressure, 132 pitch bend); tcrpn: the parameter.
    int32_t ControlIndex = 0;
    std::string Caption;      // UTF-8
    int32_t ColumnWidth = 0;  // pixels; 0: computed from the content

    bool operator==(const TTrackControl&) const = default;
};

// A column-set file that cannot be read; the text is the reader's.
class EColumnSetReadError : public ECadenzoError {
public:
    using ECadenzoError::ECadenzoError;
};

// A column list as read: a record whose column number lies beyond the end is placed there,
// the slots between left empty.
using TColumnSlots = std::vector<std::optional<TTrackControl>>;

// The twelve columns used when there is no "current.tcs".
std::vector<TTrackControl> DefaultTrackControls();

// Every column as one record, in list order; empty slots are not written.
std::vector<uint8_t> WriteColumnSet(const TColumnSlots& columns);
std::vector<uint8_t> WriteColumnSet(const std::vector<TTrackControl>& columns);
// Reads records until the end of the image into columns (emptied first). A truncated or corrupt
// record throws EColumnSetReadError and leaves the columns read before it. A column number
// beyond 1023 is refused as corrupt rather than padded.
void ReadColumnSet(std::span<const uint8_t> bytes, TColumnSlots& columns);
// The columns without the empty slots, numbered by their place.
std::vector<TTrackControl> CompactColumns(const TColumnSlots& columns);

// The file names beside the program.
constexpr const char* CurrentColumnSetFileName = "current.tcs";
constexpr const char* DefaultColumnSetFileName = "tcs.dfl";

}  // namespace cadenzo
