#pragma once
// The key map's switches that the keyboard track's properties edit, and the program's own way
// of switching the keyboard on and off.

#include <functional>

namespace cadenzo {

// Null: none to edit.
struct TKeyboardSwitches {
    bool* TransposeEnabled = nullptr;
    bool* TransposeSync = nullptr;
    // Switches the keyboard as the program's Options menu does: switching on takes the ports
    // and tells the musician when they cannot be opened.
    std::function<void(bool)> SetKeyboardEnabled = nullptr;
};

}  // namespace cadenzo
