#pragma once
// Keys as the key maps know them: the virtual-key codes their files store. A key is known by
// where it sits on the keyboard when the platform says so (X11 and Wayland give the physical
// key), so that a German or French layout plays the same keys as a US one; otherwise by what
// it means (a letter, a digit, a function key).

#include <cstdint>

class QKeyEvent;

namespace cadenzo {

// True when the focused widget takes typed text (a field, a number, a text box): keys typed
// there are not played.
bool TypingFocus();
// The virtual-key code of a key event, 0 for a key without one.
int VirtualKeyOf(const QKeyEvent& event);
// The code of the physical key an X11 or Wayland key code (the Linux input code + 8) names.
int VirtualKeyOfScanCode(uint32_t scanCode);
// The code of a Qt key (Qt::Key), by its meaning on a US layout.
int VirtualKeyOfQtKey(int key);

}  // namespace cadenzo
