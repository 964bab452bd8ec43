#pragma once
// A kit: the ordered rows that the note, drum and controller editors show, each naming one
// value (a note, a drum note or a control kind) with its colours and, for controls, how the
// value behaves. Kits are stored in kit files (.nkt, .dkt, .ckt); without one, a port uses the
// built-in default kit of that type.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/ValueDisplay.h"

namespace cadenzo {

enum TKitType : uint8_t { ktNotes = 0, ktDrums = 1, ktControls = 2 };

// Bits of TKit::Flags.
enum : uint8_t {
    kfNoKeyboardLines = 1,
    kfDrawKeyboard = 2,
    kfDraw3D = 4,
};

// Bits of TKitRow::Flags.
enum : uint8_t {
    rfCentred = 1,
    rfCombineMsbLsb = 4,  // only for the MSB of a controller pair
    rfParameterSlot = 8,  // never chased by its latest value
    rfPairedPedal = 16,
};

// Colours are the platform's colour numbers: a value with the high byte set names a system
// colour (the user interface maps it to a palette role).
constexpr uint32_t ButtonFaceColour = 0xFF00000F;
constexpr uint32_t ButtonTextColour = 0xFF000012;

struct TKitRow {
    uint32_t Background = ButtonFaceColour;
    uint32_t TextColour = ButtonTextColour;
    uint8_t Flags = 0;
    uint8_t ChangeType = 0;
    uint16_t Default = 0;
    int32_t Value = 0;  // note 0..127 or control kind 0..133
    std::string Name;

    bool operator==(const TKitRow&) const = default;
};

class TKit {
public:
    TKit() { rebuildLookup(); }

    uint8_t Type = ktNotes;
    uint8_t Flags = 0;

    // --- rows as the editors see them (show-all and top-to-bottom applied) ----------------
    int RowCount() const;
    int RowValue(int row) const;
    // The row that shows a value, or -1.
    int RowOfValue(int value) const;
    std::string RowName(int row) const;
    TKitRow Row(int row) const;
    void SetRow(int row, const TKitRow& record);

    bool ShowAll() const { return showAll_; }
    void SetShowAll(bool on, const TDisplaySettings& display);
    bool TopToBottom = true;

    // --- stored rows ------------------------------------------------------------------------
    const std::vector<TKitRow>& StoredRows() const { return rows_; }
    void SetRows(std::vector<TKitRow> rows);
    void AddRow(TKitRow row);
    void Clear();
    void CopyFrom(const TKit& other);
    // Stored values run in steps of exactly +1 or -1 (at least two rows).
    bool IsLinear() const { return linear_; }
    // +1 or -1 for a linear kit, else 0.
    int Direction() const { return linear_ ? direction_ : 0; }

    // --- value behaviour (from the row, else the built-in definition of a control) --------
    int ChangeTypeOf(int value) const;
    int DefaultOf(int value) const;
    bool IsCentred(int value) const;

    // --- files --------------------------------------------------------------------------
    std::vector<uint8_t> Save() const;
    // Throws EKitReadError for a short file or an impossible row count; the kit is then
    // unchanged.
    void Load(std::span<const uint8_t> bytes);

    // --- the built-in kits --------------------------------------------------------------
    static TKit DefaultNoteKit(const TDisplaySettings& display);
    static TKit DefaultDrumKit();
    static TKit DefaultControlKit();
    // A new control row for kind, with the built-in definition's behaviour.
    static TKitRow ControlRow(int kind);

private:
    int storedIndex(int row) const;
    void rebuildLookup();
    void rebuildShown();

    std::vector<TKitRow> rows_;
    std::vector<TKitRow> shownExtra_;  // the rows show-all adds
    bool showAll_ = false;
    TDisplaySettings showAllDisplay_;
    std::array<int, 134> lookup_{};  // value -> stored row, -1 for none
    bool linear_ = false;
    int direction_ = 0;
};

// The General MIDI level 1 percussion name of a note (35-81), or nullptr.
const char* GMDrumName(int note);
// The name of a control kind: the controller's name for 0..127, the channel message's name
// for key pressure, program change, channel pressure and pitch bend, "" for 129 and 133.
std::string ControlKindName(int kind);

}  // namespace cadenzo
