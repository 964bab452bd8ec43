#pragma once
// The bound controls besides the track bar: a check box (1 ticked, 0 cleared), a number
// field with up-down buttons and the value text beside it, a list box and a radio group of
// named values, TXGPartBox (the port's parts, A/D parts and "Off") and TXGEffectBox (an
// effect's types, those that need an extended module on the button face). Each refreshes
// itself from its source's notices and stores (and so sends) what the user chooses, through
// TParamBinding. MakeXGControl builds the control of a row of the control tables.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QWidget>

#include "apps/cadenzo/xg/ParamBinding.h"
#include "apps/cadenzo/xg/XGControlTables.h"

class QButtonGroup;
class QLabel;
class QSpinBox;

namespace cadenzo {

class TXGEditorState;
class TXGTrackBar;

// The property of the widgets that take "d" for putting back the default, so that the key does
// not also play while the computer keyboard plays in the editors.
constexpr const char* TakesDefaultKey = "takesDefaultKey";

// Hides a control the module lacks (and disables it); shows it again once it sits in a window,
// so that a control not yet placed never opens as a window of its own.
void ShowIfAvailable(QWidget* control, bool available);

class TXGCheckBox : public QCheckBox {
    Q_OBJECT
public:
    TXGCheckBox(TValueSource& source, const TBoundParam& bound, const QString& caption,
                QWidget* parent = nullptr);
    TParamBinding& Binding() { return binding_; }
    void Refresh();

private:
    TParamBinding binding_;
    TListenerSubscription changes_;
};

// A number field: shows the value plus an offset (programs and channels from 1); typed values
// are taken on Enter, the arrow keys and the buttons step at once.
class TXGSpinBox : public QWidget {
    Q_OBJECT
public:
    TXGSpinBox(TValueSource& source, const TBoundParam& bound, const QString& caption,
               int shown = 0, bool showText = false, QWidget* parent = nullptr);
    TParamBinding& Binding() { return binding_; }
    QSpinBox* Spin() const { return spin_; }
    QLabel* ValueLabel() const { return text_; }
    void Rebind(const TParamAddress& address);
    void Refresh();

signals:
    void Stored(int value);

private:
    TParamBinding binding_;
    int shown_;
    QSpinBox* spin_;
    QLabel* caption_ = nullptr;
    QLabel* text_ = nullptr;
    TListenerSubscription changes_;
};

// A list box of named values; an empty entry shows a value that is none of them.
class TXGChoiceBox : public QComboBox {
    Q_OBJECT
public:
    TXGChoiceBox(TValueSource& source, const TBoundParam& bound,
                 const std::vector<std::pair<int, std::string>>& choices,
                 QWidget* parent = nullptr);
    TParamBinding& Binding() { return binding_; }
    void Refresh();

signals:
    void Stored(int value);

protected:
    // Fills the list anew (the part box: after the port changed); keeps the binding's choices.
    void setChoices(const std::vector<std::pair<int, std::string>>& choices);

private:
    QString otherText(int value) const;

    TParamBinding binding_;
    TListenerSubscription changes_;
};

class TXGRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TXGRadioGroup(TValueSource& source, const TBoundParam& bound, const QString& caption,
                  const std::vector<std::pair<int, std::string>>& choices,
                  Qt::Orientation orientation = Qt::Vertical, QWidget* parent = nullptr);
    TParamBinding& Binding() { return binding_; }
    QButtonGroup* Buttons() const { return buttons_; }
    void Refresh();

private:
    TParamBinding binding_;
    QButtonGroup* buttons_;
    TListenerSubscription changes_;
};

// The targets of an effect: "Part 1".. for each part of the port (the part index), "A/D Part
// 1".. for each A/D part (64 + index), and "Off" (127).
class TXGPartBox : public TXGChoiceBox {
    Q_OBJECT
public:
    TXGPartBox(TValueSource& source, const TBoundParam& bound, TXGEditorState& state,
               QWidget* parent = nullptr);
    // The port's parts by name ("Part 1 - Grand Piano"), its A/D parts and "Off".
    static std::vector<std::pair<int, std::string>> Targets(const TXGEditorState& state);

private:
    TXGEditorState& state_;
    TListenerSubscription portChanges_, voiceChanges_;
};

// An effect's types by name, in list order, each storing its MSB*128+LSB (choosing one gives
// its parameters the type's defaults). Types that need an extended module are drawn on the
// button face.
class TXGEffectBox : public TXGChoiceBox {
    Q_OBJECT
public:
    TXGEffectBox(TValueSource& source, TEffectType effect, QWidget* parent = nullptr);
    TEffectType EffectType() const { return effect_; }
    static std::vector<std::pair<int, std::string>> Types(TEffectType effect);

private:
    TEffectType effect_;
};

// A pan bar with "Random": pan 0 is random. Ticking "Random" stores 0, clearing it stores 1;
// moving the bar to 0 ticks it.
class TXGPanControl : public QWidget {
    Q_OBJECT
public:
    TXGPanControl(TValueSource& source, const TXGControlRow& row, QWidget* parent = nullptr);
    TXGTrackBar* Bar() const { return bar_; }
    QCheckBox* RandomBox() const { return random_; }
    void Refresh();

private:
    TValueSource& source_;
    TXGTrackBar* bar_;
    QCheckBox* random_;
    TListenerSubscription changes_;
};

// A part's receive channel: "Enabled" and a channel 1-16. The field stores channel - 1;
// clearing "Enabled" stores 127 (off), ticking it the part's own channel. While the stored
// value is no channel the box shows cleared and the field the part's number, greyed.
class TXGReceiveChannelBox : public QWidget {
    Q_OBJECT
public:
    // shownPart: the part it shows (a mixer strip's), -1 for the chosen one; caption: the label
    // before it (empty: none).
    TXGReceiveChannelBox(TValueSource& source, TXGEditorState& state, int shownPart = -1,
                         const QString& caption = "Receive Channel", QWidget* parent = nullptr);
    QCheckBox* EnabledBox() const { return enabled_; }
    QSpinBox* ChannelField() const { return channel_; }
    void Refresh();

private:
    TParamAddress address() const;
    int part() const;

    TValueSource& source_;
    TXGEditorState& state_;
    int part_;
    QCheckBox* enabled_;
    QSpinBox* channel_;
    bool refreshing_ = false;
    TListenerSubscription changes_;
};

// A row of a caption and a control (list boxes and number fields carry no caption of their
// own), the caption the control's buddy. The row shows and hides with the control.
QWidget* Labelled(const QString& caption, QWidget* control);

// The control of a row of the control tables, named by it (the part box needs the state).
QWidget* MakeXGControl(TValueSource& source, const TXGControlRow& row, TXGEditorState& state,
                       Qt::Orientation orientation = Qt::Horizontal);

}  // namespace cadenzo
