#pragma once
// The main window's XG pop-up: a tool-bar button whose menu opens the XG editor windows by their
// tag (1 System, 2 Multi Eq, 3 Effect 1, 4 Effect 2, 5 MultiPart, 6 A/D Part, 7 Drum Setup,
// 8 QS300, 9 Mixer), "Send XG Set-up" (xgSendSetup) and "Load XG Set-up from .syx..."
// (xgLoadSetup), which the window connects, "Save Voices to Library" while the QS300 window is in
// front, and "Close".

#include <functional>

class QToolButton;

namespace cadenzo {

// close: what "Close" does (closes the window in front); open: opens the editor of a tag.
QToolButton* MakeXGPopUp(std::function<void()> close, std::function<void(int tag)> open);

}  // namespace cadenzo
