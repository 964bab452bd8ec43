#include "apps/widgets/KitDrawing.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "core/FileText.h"

namespace cadenzo {
namespace {

// The palette role of each system colour number (the low byte of a number whose high byte is
// set), in the numbering the kit files use.
QPalette::ColorRole systemRole(uint32_t index) {
    static constexpr QPalette::ColorRole roles[] = {
        QPalette::Button,           // 0 scroll bar
        QPalette::Window,           // 1 desktop
        QPalette::Highlight,        // 2 active caption
        QPalette::Mid,              // 3 inactive caption
        QPalette::Window,           // 4 menu
        QPalette::Base,             // 5 window
        QPalette::Shadow,           // 6 window frame
        QPalette::WindowText,       // 7 menu text
        QPalette::Text,             // 8 window text
        QPalette::HighlightedText,  // 9 caption text
        QPalette::Mid,              // 10 active border
        QPalette::Mid,              // 11 inactive border
        QPalette::Dark,             // 12 application workspace
        QPalette::Highlight,        // 13 highlight
        QPalette::HighlightedText,  // 14 highlighted text
        QPalette::Button,           // 15 button face
        QPalette::Dark,             // 16 button shadow
        QPalette::PlaceholderText,  // 17 grey text
        QPalette::ButtonText,       // 18 button text
        QPalette::WindowText,       // 19 inactive caption text
        QPalette::Light,            // 20 button highlight
        QPalette::Shadow,           // 21 dark shadow
        QPalette::Midlight,         // 22 light
        QPalette::ToolTipText,      // 23 tool tip text
        QPalette::ToolTipBase,      // 24 tool tip
    };
    return index < std::size(roles) ? roles[index] : QPalette::Button;
}

}  // namespace

QColor KitColour(uint32_t colour, const QPalette& palette) {
    if (colour & 0xFF000000u) return palette.color(systemRole(colour & 0xFFu));
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

uint32_t KitColourNumber(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return static_cast<uint32_t>(rgb.red()) | static_cast<uint32_t>(rgb.green()) << 8 |
           static_cast<uint32_t>(rgb.blue()) << 16;
}

bool IsBlackKey(int note) {
    static constexpr bool black[12] = {false, true,  false, true,  false, false,
                                       true,  false, true,  false, true,  false};
    return note >= 0 && black[note % 12];
}

TKitDrawing::TKitDrawing(const TKit& kit, const QPalette& palette, const QFont& font)
    : kit_(kit), palette_(palette), font_(font) {}

int TKitDrawing::WidestName() const {
    const QFontMetrics metrics(font_);
    int widest = 0;
    for (int row = 0; row < kit_.RowCount(); ++row)
        widest = std::max(widest, metrics.horizontalAdvance(
                                      QString::fromStdString(FileTextToUtf8(kit_.RowName(row)))));
    return std::max(MinNameWidth, widest);
}

bool TKitDrawing::DrawsKeys() const {
    return kit_.Type != ktControls && (kit_.Flags & kfDrawKeyboard);
}

bool TKitDrawing::DrawsKeyboardLines() const {
    return kit_.Type == ktNotes && kit_.IsLinear() && !(kit_.Flags & kfNoKeyboardLines);
}

// With TopToBottom off the rows are shown in reverse, which turns the direction round.
bool TKitDrawing::LineAtTop(int note) const {
    const int direction = kit_.TopToBottom ? kit_.Direction() : -kit_.Direction();
    return DrawsKeyboardLines() && note >= 0 && note % 12 == 0 && direction > 0;
}

bool TKitDrawing::LineAtBottom(int note) const {
    const int direction = kit_.TopToBottom ? kit_.Direction() : -kit_.Direction();
    return DrawsKeyboardLines() && note >= 0 && note % 12 == 0 && direction < 0;
}

QColor TKitDrawing::Background(int row) const {
    return KitColour(kit_.Row(row).Background, palette_);
}

QColor TKitDrawing::Text(int row) const {
    return KitColour(kit_.Row(row).TextColour, palette_);
}

QRect TKitDrawing::NameRect(const QRect& rowHead) const {
    return DrawsKeys() ? rowHead.adjusted(0, 0, -KeyWidth, 0) : rowHead;
}

void TKitDrawing::PaintRowHead(QPainter& painter, const QRect& rect, int row,
                               bool highlighted) const {
    painter.save();
    const QRect name = NameRect(rect);
    painter.fillRect(name, Background(row));
    if (kit_.Flags & kfDraw3D) {
        painter.setPen(palette_.color(QPalette::Light));
        painter.drawLine(name.topLeft(), name.topRight());
        painter.drawLine(name.topLeft(), name.bottomLeft());
        painter.setPen(palette_.color(QPalette::Dark));
        painter.drawLine(name.bottomLeft(), name.bottomRight());
        painter.drawLine(name.topRight(), name.bottomRight());
    }
    if (DrawsKeys())
        PaintKey(painter, QRect(name.right() + 1, rect.top(), KeyWidth, rect.height()),
                 kit_.RowValue(row), highlighted);
    else if (highlighted)
        painter.fillRect(QRect(rect.right() - 5, rect.top() + 1, 5, rect.height() - 1),
                         QColor(255, 170, 60));
    painter.restore();
}

void TKitDrawing::PaintRowText(QPainter& painter, const QRect& rect, int row) const {
    const QRect name = NameRect(rect);
    const int textHeight = QFontMetrics(font_).height();
    painter.save();
    painter.setFont(font_);
    painter.setPen(Text(row));
    painter.drawText(QRect(name.left() + 3, name.center().y() - textHeight / 2 + 1,
                           name.width() - 5, textHeight),
                     Qt::AlignVCenter | Qt::AlignLeft,
                     QString::fromStdString(FileTextToUtf8(kit_.RowName(row))));
    painter.restore();
}

// A black key is shorter than the white keys around it and lies on them, towards the names;
// a line parts each white key from the one above.
void TKitDrawing::PaintKey(QPainter& painter, const QRect& rect, int note, bool highlighted) const {
    const QColor white(250, 250, 250), black(40, 40, 40), edge(170, 170, 170);
    const QColor sounding(255, 170, 60);
    painter.fillRect(rect, white);
    if (kit_.Type != ktControls && IsBlackKey(note)) {
        const QRect key(rect.left(), rect.top(), rect.width() * 3 / 5, rect.height());
        painter.fillRect(key, highlighted ? sounding.darker(140) : black);
        if (highlighted) painter.fillRect(rect.adjusted(key.width(), 1, -1, 0), sounding);
        return;
    }
    if (highlighted) painter.fillRect(rect.adjusted(1, 1, -1, 0), sounding);
    painter.setPen(edge);
    painter.drawLine(rect.topLeft(), rect.topRight());
}

}  // namespace cadenzo
