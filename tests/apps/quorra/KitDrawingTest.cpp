// The drawing of kit rows that the editors and the kit editor share: colour numbers, the
// keyboard picture and lines by the kit's flags, the width of the names.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "apps/widgets/KitDrawing.h"

namespace cadenzo {
namespace {

// The three numbers with the top byte 0xFF name palette roles and are looked up in the palette
// passed in, and a role the drawing does not know falls back to the button face. Any other number
// holds red in its low byte, then green, then blue. So 0x00336699 gives red 0x99, green 0x66 and
// blue 0x33, and KitColourNumber packs that colour back into the same number.
TEST(KitDrawing, SystemColourNumbersFollowThePaletteAndPlainOnesHoldRedGreenBlue) {
    QPalette palette;
    palette.setColor(QPalette::Button, QColor(1, 2, 3));
    palette.setColor(QPalette::ButtonText, QColor(4, 5, 6));
    palette.setColor(QPalette::Highlight, QColor(7, 8, 9));
    EXPECT_EQ(KitColour(ButtonFaceColour, palette), QColor(1, 2, 3));
    EXPECT_EQ(KitColour(ButtonTextColour, palette), QColor(4, 5, 6));
    EXPECT_EQ(KitColour(0xFF00000D, palette), QColor(7, 8, 9));
    EXPECT_EQ(KitColour(0xFF0000F0, palette), QColor(1, 2, 3));  // unknown: the button face
    EXPECT_EQ(KitColour(0x00336699, palette), QColor(0x99, 0x66, 0x33));
    EXPECT_EQ(KitColourNumber(QColor(0x99, 0x66, 0x33)), 0x00336699u);
}

// Each case pairs a kit with whether it shows keys and keyboard lines. The control kit gets
// neither, even with the keyboard flag. The drum kit gets keys from the flag but no lines, even
// with kfNoKeyboardLines cleared.
TEST(KitDrawing, KeysAndLinesFollowTheKitsFlags) {
    struct Case {
        TKit Kit;
        bool Keys, Lines;
    };
    TKit notesWithoutLines = TKit::DefaultNoteKit({});
    // Setting the no-lines flag keeps the keys and drops only the lines.
    notesWithoutLines.Flags = kfDrawKeyboard | kfNoKeyboardLines;
    TKit drumsWithKeys = TKit::DefaultDrumKit();
    drumsWithKeys.Flags |= kfDrawKeyboard;
    drumsWithKeys.Flags &= ~kfNoKeyboardLines;
    TKit controls = TKit::DefaultControlKit();
    controls.Flags = kfDrawKeyboard;
    TKit scattered;  // a note kit whose values do not run in steps of one
    scattered.SetRows({TKitRow{.Value = 60, .Name = "E"}, TKitRow{.Value = 64, .Name = "G"}});
    const Case cases[] = {
        {TKit::DefaultNoteKit({}), true, true},
        {notesWithoutLines, true, false},
        {TKit::DefaultDrumKit(), false, false},
        {drumsWithKeys, true, false},
        {controls, false, false},
        {scattered, false, false},
    };
    const QPalette palette;
    for (const Case& c : cases) {
        const TKitDrawing drawing(c.Kit, palette, QFont());
        // The failure message prints the kit's type and flags so a failing case can be told apart.
        EXPECT_EQ(drawing.DrawsKeys(), c.Keys) << int{c.Kit.Type} << " " << int{c.Kit.Flags};
        EXPECT_EQ(drawing.DrawsKeyboardLines(), c.Lines) << int{c.Kit.Type};
    }
}

// The drawing is built before TopToBottom changes and still follows it, so it must see the kit
// itself and not a copy made at construction. The kit therefore has to outlive the drawing.
TEST(KitDrawing, TheOctaveLineLiesBetweenBAndCInEitherRowOrder) {
    TKit kit = TKit::DefaultNoteKit({});  // 127 at the top
    const TKitDrawing drawing(kit, QPalette(), QFont());
    // With 127 at the top, row 60 (a C) lies just above 59 (its B), so the octave line is drawn at
    // the bottom of row 60.
    EXPECT_TRUE(drawing.LineAtBottom(60));
    EXPECT_FALSE(drawing.LineAtTop(60));
    EXPECT_FALSE(drawing.LineAtBottom(59));
    kit.TopToBottom = false;  // 0 at the top: C lies below B
    EXPECT_TRUE(drawing.LineAtTop(60));
    EXPECT_FALSE(drawing.LineAtBottom(60));
}

// A one-letter name measures narrower than MinNameWidth, so the minimum is returned. Forty W's are
// wider, so their own width in the font's metrics is returned.
TEST(KitDrawing, TheWidestNameIsMeasuredAndAtLeastFiftyPixels) {
    TKit kit;
    kit.SetRows({TKitRow{.Value = 1, .Name = "a"}});
    const QFont font;
    EXPECT_EQ(TKitDrawing(kit, QPalette(), font).WidestName(), TKitDrawing::MinNameWidth);
    const std::string longName(40, 'W');
    kit.AddRow(TKitRow{.Value = 2, .Name = longName});
    EXPECT_EQ(TKitDrawing(kit, QPalette(), font).WidestName(),
              QFontMetrics(font).horizontalAdvance(QString::fromStdString(longName)));
}

TEST(KitDrawing, ARowHeadShowsTheRowsColourAndItsKey) {
    TKit kit;
    kit.Flags = kfDrawKeyboard;
    TKitRow sharp{.Background = 0x000000FF, .Value = 61, .Name = ""};    // red
    TKitRow natural{.Background = 0x00FF0000, .Value = 60, .Name = ""};  // blue
    kit.SetRows({sharp, natural});
    const TKitDrawing drawing(kit, QPalette(), QFont());
    // The image starts green, so any pixel the head does not paint would show up as green.
    QImage image(100, 20, QImage::Format_RGB32);
    image.fill(Qt::green);
    {
        // The painter is kept in its own scope so that its painting has ended before the pixels
        // are read.
        QPainter painter(&image);
        drawing.PaintRowHead(painter, QRect(0, 0, 100, 10), 0, false);
        drawing.PaintRowHead(painter, QRect(0, 10, 100, 10), 1, false);
    }
    // The key picture takes the rightmost KeyWidth pixels of the 100-pixel row. Two pixels into
    // it, row 0 (61) shows the black key and pixel 98 the white key beside it, while row 1 (60) is
    // white there.
    const int keyLeft = 100 - TKitDrawing::KeyWidth;
    EXPECT_EQ(QColor(image.pixel(20, 5)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(image.pixel(20, 15)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(image.pixel(keyLeft + 2, 5)), QColor(40, 40, 40));  // the black key
    EXPECT_EQ(QColor(image.pixel(98, 5)), QColor(250, 250, 250));        // the white key beside
    EXPECT_EQ(QColor(image.pixel(keyLeft + 2, 15)), QColor(250, 250, 250));
    // Without the keyboard flag the name fills the row.
    kit.Flags = 0;
    QPainter painter(&image);
    TKitDrawing(kit, QPalette(), QFont()).PaintRowHead(painter, QRect(0, 0, 100, 10), 0, false);
    // The same pixel now holds the row's red background where the black key was.
    EXPECT_EQ(QColor(image.pixel(keyLeft + 2, 5)), QColor(255, 0, 0));
}

}  // namespace
}  // namespace cadenzo
