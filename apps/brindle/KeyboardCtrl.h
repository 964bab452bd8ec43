#pragma once
// The on-screen computer keyboard of the key-map editor: the 102 keys of a PC keyboard
// (function row, main block, navigation block and keypad), numbered 1 to 102 from the top left,
// each with its rectangle, caption and virtual-key code. Any number of keys may be selected: a
// click selects one key, Ctrl+click adds or removes one, Shift+click selects the keys numbered
// from the last clicked one to this one, and a drag on empty space selects with a rubber band
// (with Ctrl added to the selection). The key map shown is the caller's; keys that send a
// message show it as a second line (the note name for notes), keys with a clip are tinted.

#include <QRectF>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <vector>

class QRubberBand;

namespace cadenzo {

class TKeyMap;
struct TDisplaySettings;

struct TKeyboardKey {
    int Number = 0;   // 1..102
    QRectF Place;     // in key widths: x from the left, y from the top
    QString Caption;  // what the key is labelled with
    int Code = 0;     // its virtual-key code
};

// The 102 keys in number order.
const std::vector<TKeyboardKey>& KeyboardLayout();
// The second line a key shows for its entry: the note name of a note, "PC 5", "CC 64 127", ...
QString KeyEntryCaption(uint32_t entry, const TDisplaySettings& display);

class TKeyboardCtrl : public QWidget {
    Q_OBJECT
public:
    static constexpr int KeyCount = 102;

    explicit TKeyboardCtrl(const TDisplaySettings& display, QWidget* parent = nullptr);

    // The map whose entries the keys show (press or release table); null: none.
    void ShowMap(const TKeyMap* map, bool pressTable);
    // Redraws after the map changed.
    void MapChanged() { update(); }

    // --- selection (key numbers 1..102) ---------------------------------------------------------
    bool IsSelected(int number) const;
    std::vector<int> Selected() const;
    // The virtual-key codes of the selected keys, each once, in key order.
    std::vector<int> SelectedCodes() const;
    int SelectionCount() const;
    void SetSelected(int number, bool selected);
    void SelectOnly(int number);
    void ClearSelection();
    // The key under a point of the widget, 0 for none.
    int KeyAt(QPointF point) const;
    // Where a key is drawn now, in widget coordinates.
    QRectF KeyRect(int number) const;
    // Marks the keys with this code as held down (played from the computer keyboard).
    void SetHeld(int code, bool held);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void selectionChanged();
    // A plain click (without Ctrl or Shift) on a key; sent after the selection changed.
    void keyClicked(int number);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double scale() const;
    QPointF origin() const;

    const TDisplaySettings& display_;
    const TKeyMap* map_ = nullptr;
    bool pressTable_ = true;
    std::array<bool, KeyCount + 1> selected_{};
    std::array<bool, 256> held_{};
    int anchor_ = 0;  // the last key clicked, for Shift+click
    QPoint bandStart_;
    bool banding_ = false;
    std::array<bool, KeyCount + 1> bandBase_{};  // the selection a Ctrl drag adds to
    QRubberBand* band_ = nullptr;
};

}  // namespace cadenzo
