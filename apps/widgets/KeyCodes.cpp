/*
 * Turns Qt key events into the virtual-key codes that key-map files store. On X11 and Wayland the
 * native scan code is looked up in a table of physical US key positions, so the same keys play
 * whatever the layout; elsewhere, or when the table has no entry, the key is mapped by what Qt
 * says it means. TypingFocus lets callers skip playing keys while a text field has focus.
 */
#include "apps/widgets/KeyCodes.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <array>

namespace cadenzo {
namespace {

// Virtual-key codes beyond letters and digits.
enum : int {
    vkBack = 0x08,
    vkTab = 0x09,
    vkReturn = 0x0D,
    vkShift = 0x10,
    vkControl = 0x11,
    vkMenu = 0x12,
    vkPause = 0x13,
    vkCapital = 0x14,
    vkEscape = 0x1B,
    vkSpace = 0x20,
    vkPrior = 0x21,
    vkNext = 0x22,
    vkEnd = 0x23,
    vkHome = 0x24,
    vkLeft = 0x25,
    vkUp = 0x26,
    vkRight = 0x27,
    vkDown = 0x28,
    vkInsert = 0x2D,
    vkDelete = 0x2E,
    vkNumpad0 = 0x60,
    vkMultiply = 0x6A,
    vkAdd = 0x6B,
    vkSubtract = 0x6D,
    vkDecimal = 0x6E,
    vkDivide = 0x6F,
    vkF1 = 0x70,
    vkNumLock = 0x90,
    vkScroll = 0x91,
    vkSemicolon = 0xBA,
    vkEquals = 0xBB,
    vkComma = 0xBC,
    vkMinus = 0xBD,
    vkPeriod = 0xBE,
    vkSlash = 0xBF,
    vkGrave = 0xC0,
    vkLeftBracket = 0xDB,
    vkBackslash = 0xDC,
    vkRightBracket = 0xDD,
    vkQuote = 0xDE,
    vkBetweenShiftAndZ = 0xE2,
};

// By Linux input code (the X11 and Wayland key code less 8), the key of a US keyboard there.
constexpr std::array<int, 120> physicalKeys = [] {
    // Zero-initialised, so any code not set below maps to 0, meaning "no key".
    std::array<int, 120> keys{};
    // Letters and digits are their own codes, so a row of keys is a string of characters.
    const auto row = [&keys](int first, const char* letters) {
        for (int i = 0; letters[i]; ++i)
            keys[size_t(first + i)] = letters[i];
    };
    keys[1] = vkEscape;
    // Example: X11 code 10 is input code 2, which gets '1'; X11 code 38 is input code 30, which
    // gets 'A'.
    row(2, "1234567890");
    keys[12] = vkMinus;
    keys[13] = vkEquals;
    keys[14] = vkBack;
    keys[15] = vkTab;
    row(16, "QWERTYUIOP");
    keys[26] = vkLeftBracket;
    keys[27] = vkRightBracket;
    keys[28] = vkReturn;
    keys[29] = vkControl;
    row(30, "ASDFGHJKL");
    keys[39] = vkSemicolon;
    keys[40] = vkQuote;
    keys[41] = vkGrave;
    keys[42] = vkShift;
    keys[43] = vkBackslash;
    row(44, "ZXCVBNM");
    keys[51] = vkComma;
    keys[52] = vkPeriod;
    keys[53] = vkSlash;
    keys[54] = vkShift;
    keys[55] = vkMultiply;
    keys[56] = vkMenu;
    keys[57] = vkSpace;
    keys[58] = vkCapital;
    // F1 to F10 sit at input codes 59 to 68, while F11 and F12 come later, at 87 and 88.
    for (int i = 0; i < 10; ++i)
        keys[size_t(59 + i)] = vkF1 + i;
    keys[69] = vkNumLock;
    keys[70] = vkScroll;
    // Keypad layout from input code 71: 7 8 9, minus, 4 5 6, plus, 1 2 3, 0. -1 marks the minus
    // key and -2 the plus key, so 74 gives vkSubtract and 78 gives vkAdd.
    const int keypad[] = {7, 8, 9, -1, 4, 5, 6, -2, 1, 2, 3, 0};
    for (int i = 0; i < 12; ++i)
        keys[size_t(71 + i)] = keypad[i] >= 0    ? vkNumpad0 + keypad[i]
                               : keypad[i] == -1 ? vkSubtract
                                                 : vkAdd;
    keys[83] = vkDecimal;
    keys[86] = vkBetweenShiftAndZ;
    keys[87] = vkF1 + 10;
    keys[88] = vkF1 + 11;
    // These codes, from 96 on, are the second copies of keys (right Ctrl, right Alt, keypad Enter
    // and so on) and the cursor block; each gets the same code as its counterpart.
    keys[96] = vkReturn;
    keys[97] = vkControl;
    keys[98] = vkDivide;
    keys[100] = vkMenu;
    keys[102] = vkHome;
    keys[103] = vkUp;
    keys[104] = vkPrior;
    keys[105] = vkLeft;
    keys[106] = vkRight;
    keys[107] = vkEnd;
    keys[108] = vkDown;
    keys[109] = vkNext;
    keys[110] = vkInsert;
    keys[111] = vkDelete;
    keys[119] = vkPause;
    return keys;
}();

}  // namespace

bool TypingFocus() {
    QWidget* focus = QApplication::focusWidget();
    // A combo box takes typing only when editable. No focus widget makes every cast null, so the
    // result is false.
    if (auto* box = qobject_cast<QComboBox*>(focus)) return box->isEditable();
    return qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus) ||
           qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus);
}

int VirtualKeyOfScanCode(uint32_t scanCode) {
    // The < 8 test must come first: scanCode is unsigned, so scanCode - 8 would wrap around for
    // small codes.
    if (scanCode < 8 || scanCode - 8 >= physicalKeys.size()) return 0;
    return physicalKeys[scanCode - 8];
}

int VirtualKeyOfQtKey(int key) {
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key;  // the same codes
    // Qt numbers F1 to F24 consecutively, so F13 gives vkF1 + 12.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return vkF1 + (key - Qt::Key_F1);
    // Shifted punctuation maps to its unshifted key on a US layout; for example, Key_Plus gives
    // vkEquals and Key_Less gives vkComma.
    switch (key) {
        case Qt::Key_Backspace:
            return vkBack;
        case Qt::Key_Tab:
            return vkTab;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return vkReturn;
        case Qt::Key_Shift:
            return vkShift;
        case Qt::Key_Control:
            return vkControl;
        case Qt::Key_Alt:
            return vkMenu;
        case Qt::Key_Pause:
            return vkPause;
        case Qt::Key_CapsLock:
            return vkCapital;
        case Qt::Key_Escape:
            return vkEscape;
        case Qt::Key_Space:
            return vkSpace;
        case Qt::Key_PageUp:
            return vkPrior;
        case Qt::Key_PageDown:
            return vkNext;
        case Qt::Key_End:
            return vkEnd;
        case Qt::Key_Home:
            return vkHome;
        case Qt::Key_Left:
            return vkLeft;
        case Qt::Key_Up:
            return vkUp;
        case Qt::Key_Right:
            return vkRight;
        case Qt::Key_Down:
            return vkDown;
        case Qt::Key_Insert:
            return vkInsert;
        case Qt::Key_Delete:
            return vkDelete;
        case Qt::Key_NumLock:
            return vkNumLock;
        case Qt::Key_ScrollLock:
            return vkScroll;
        case Qt::Key_Semicolon:
        case Qt::Key_Colon:
            return vkSemicolon;
        case Qt::Key_Equal:
        case Qt::Key_Plus:
            return vkEquals;
        case Qt::Key_Comma:
        case Qt::Key_Less:
            return vkComma;
        case Qt::Key_Minus:
        case Qt::Key_Underscore:
            return vkMinus;
        case Qt::Key_Period:
        case Qt::Key_Greater:
            return vkPeriod;
        case Qt::Key_Slash:
        case Qt::Key_Question:
            return vkSlash;
        case Qt::Key_QuoteLeft:
        case Qt::Key_AsciiTilde:
            return vkGrave;
        case Qt::Key_BracketLeft:
        case Qt::Key_BraceLeft:
            return vkLeftBracket;
        case Qt::Key_Backslash:
        case Qt::Key_Bar:
            return vkBackslash;
        case Qt::Key_BracketRight:
        case Qt::Key_BraceRight:
            return vkRightBracket;
        case Qt::Key_Apostrophe:
        case Qt::Key_QuoteDbl:
            return vkQuote;
        // With Shift the digits say what they print.
        case Qt::Key_Exclam:
            return '1';
        case Qt::Key_At:
            return '2';
        case Qt::Key_NumberSign:
            return '3';
        case Qt::Key_Dollar:
            return '4';
        case Qt::Key_Percent:
            return '5';
        case Qt::Key_AsciiCircum:
            return '6';
        case Qt::Key_Ampersand:
            return '7';
        case Qt::Key_Asterisk:
            return '8';
        case Qt::Key_ParenLeft:
            return '9';
        case Qt::Key_ParenRight:
            return '0';
        default:
            return 0;
    }
}

int VirtualKeyOf(const QKeyEvent& event) {
    // Worked out once, on the first call, since the platform does not change while the program
    // runs.
    static const bool physical = QGuiApplication::platformName() == "xcb" ||
                                 QGuiApplication::platformName().startsWith("wayland");
    if (physical) {
        const int code = VirtualKeyOfScanCode(event.nativeScanCode());
        // A scan code missing from the table falls through to the meaning-based mapping.
        if (code != 0) return code;
    }
    // The keypad's digits are keys of their own.
    if (event.modifiers() & Qt::KeypadModifier && event.key() >= Qt::Key_0 &&
        event.key() <= Qt::Key_9)
        return vkNumpad0 + (event.key() - Qt::Key_0);
    // Gives 0 for any key that none of the mappings cover.
    return VirtualKeyOfQtKey(event.key());
}

}  // namespace cadenzo
