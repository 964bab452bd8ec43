#pragma once
// How a kit's rows look wherever they are drawn: in the note and controller editors' row
// heads and in the kit editor's list. The kit's colour numbers become colours (system colours
// follow the current palette), its flags decide the keyboard picture, the keyboard lines and
// the raised 3D look, and its names decide how wide the row heads are. Holds a reference to
// the kit; build one per paint.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRect>
#include <cstdint>

#include "kit/Kit.h"

class QPainter;

namespace cadenzo {

// A kit colour number as a colour: a number with the high byte set names a system colour,
// which maps to a role of the palette; other numbers hold red, green and blue in their low,
// middle and high bytes.
QColor KitColour(uint32_t colour, const QPalette& palette);
// The colour number of a plain colour (never a system colour).
uint32_t KitColourNumber(const QColor& colour);

bool IsBlackKey(int note);

class TKitDrawing {
public:
    static constexpr int KeyWidth = 28;  // pixels of the keyboard picture
    static constexpr int MinNameWidth = 50;

    TKitDrawing(const TKit& kit, const QPalette& palette, const QFont& font);

    // The widest row name in the font, at least MinNameWidth pixels. Names are shown as they
    // are when they hold UTF-8, else read as the Western Windows code page.
    int WidestName() const;
    // Whether rows carry a keyboard picture: note and drum kits with "draw keyboard" on.
    bool DrawsKeys() const;
    // Whether a line marks each octave: a note kit whose values run in steps of one, with
    // keyboard lines on.
    bool DrawsKeyboardLines() const;
    // Whether the line goes at the top of the row of note (each C; at its bottom when the
    // notes rise down the rows, so the line always lies between B and C).
    bool LineAtTop(int note) const;
    bool LineAtBottom(int note) const;

    QColor Background(int row) const;
    QColor Text(int row) const;

    // A row head is the name cell and, when the kit draws keys, the row's key at its right.
    // PaintRowHead paints the cell in the row's colours (raised when the kit draws in 3D) and
    // the key; highlighted marks the key (or the cell's edge when there are no keys) of a
    // sounding note. The names go on afterwards with PaintRowText, row by row, because a name
    // may be taller than a thin row and reach over its neighbours.
    void PaintRowHead(QPainter& painter, const QRect& rect, int row, bool highlighted) const;
    void PaintRowText(QPainter& painter, const QRect& rect, int row) const;
    QRect NameRect(const QRect& rowHead) const;
    void PaintKey(QPainter& painter, const QRect& rect, int note, bool highlighted) const;

private:
    const TKit& kit_;
    QPalette palette_;
    QFont font_;
};

}  // namespace cadenzo
