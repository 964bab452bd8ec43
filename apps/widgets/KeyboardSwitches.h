#pragma once
// The key map's switches that the keyboard track's properties edit.

namespace cadenzo {

// Null: none to edit.
struct TKeyboardSwitches {
    bool* TransposeEnabled = nullptr;
    bool* TransposeSync = nullptr;
};

}  // namespace cadenzo
