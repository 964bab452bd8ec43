/*
 * Implements the bound controls declared in XGControls.h. Each widget owns a TParamBinding and
 * talks to it the same way: a user action goes through Moved, and when that returns false the
 * widget refreshes to show the stored value again. Notices from the source arrive through OnChange
 * and call Refresh, which checks availability first and then lets the binding hand a position back
 * to the widget. List boxes and radio groups give the binding their values with SetChoices, so a
 * position is an index into the list. The pan and receive-channel controls store straight into the
 * source, and MakeXGControl picks a widget by the row's kind.
 */
#include "apps/cadenzo/xg/XGControls.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QEvent>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

#include "apps/cadenzo/xg/XGEditorState.h"
#include "apps/cadenzo/xg/XGTrackBar.h"
#include "xg/XGMemory.h"

namespace cadenzo {
namespace {

// Keeps only the values, in list order, so that index i of a list box or radio group stands for
// values[i] in the binding.
std::vector<int> valuesOf(const std::vector<std::pair<int, std::string>>& choices) {
    std::vector<int> values;
    for (const auto& choice : choices)
        values.push_back(choice.first);
    return values;
}

// Shows and hides a widget with another: a captioned row with its control, which hides itself
// on a module that lacks its parameter.
class TVisibilityFollower : public QObject {
public:
    // The follower is the QObject parent of the filter, so the filter is deleted together with the
    // captioned row.
    explicit TVisibilityFollower(QWidget* follower) : QObject(follower), follower_(follower) {}

protected:
    // ShowToParent and HideToParent arrive only when the control itself is shown or hidden, not
    // when its window is, so the row follows the control's own availability. Returning false lets
    // the control still handle the event.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ShowToParent) follower_->show();
        if (event->type() == QEvent::HideToParent) follower_->hide();
        return false;
    }

private:
    QWidget* follower_;
};

}  // namespace

// Each Refresh stops right after this call when the control is disabled, so a control the module
// lacks keeps its last display and reads nothing from the binding.
void ShowIfAvailable(QWidget* control, bool available) {
    control->setEnabled(available);
    if (!available)
        control->hide();
    else if (control->parentWidget())
        control->show();
}

// --- check box ---------------------------------------------------------------------------------

TXGCheckBox::TXGCheckBox(TValueSource& source, const TBoundParam& bound, const QString& caption,
                         QWidget* parent)
    : QCheckBox(caption, parent), binding_(source, bound) {
    // toggled also fires on the setChecked inside Refresh; the Refreshing guard keeps the shown
    // value from being stored again. A rejected store refreshes, which unticks or reticks the box
    // to match the stored value.
    connect(this, &QCheckBox::toggled, this, [this](bool on) {
        if (binding_.Refreshing()) return;
        if (!binding_.Moved(on ? 1 : 0)) Refresh();
    });
    changes_ = binding_.OnChange([this] { Refresh(); });
    Refresh();
}

void TXGCheckBox::Refresh() {
    ShowIfAvailable(this, binding_.Available());
    if (!isEnabled()) return;
    // The position is ignored; any nonzero stored value ticks the box.
    binding_.Refresh([this](int) { setChecked(binding_.Value() != 0); });
}

// --- number field ------------------------------------------------------------------------------

TXGSpinBox::TXGSpinBox(TValueSource& source, const TBoundParam& bound, const QString& caption,
                       int shown, bool showText, QWidget* parent)
    : QWidget(parent), binding_(source, bound), shown_(shown), spin_(new QSpinBox) {
    spin_->setObjectName("spin");
    // The field's range is shifted by the offset, and a typed number has the offset taken off
    // before it is stored. For example, with Min 0, Max 127 and shown 1 the field runs 1..128, and
    // typing 1 stores 0.
    spin_->setRange(bound.Min + shown, bound.Max + shown);
    spin_->setKeyboardTracking(false);  // a typed number counts once it is complete
    spin_->setAccelerated(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!caption.isEmpty()) {
        caption_ = new QLabel(caption);
        caption_->setBuddy(spin_);
        layout->addWidget(caption_);
    }
    layout->addWidget(spin_);
    if (showText) {
        text_ = new QLabel;
        text_->setObjectName("valueText");
        text_->setMinimumWidth(text_->fontMetrics().horizontalAdvance("20.0 kHz  "));
        layout->addWidget(text_);
    }
    layout->addStretch(1);
    setFocusProxy(spin_);
    // valueChanged also fires for the setValue in Refresh, hence the guard. Stored is emitted only
    // after a successful store, and it carries the stored value, not the shown one.
    connect(spin_, &QSpinBox::valueChanged, this, [this](int value) {
        if (binding_.Refreshing()) return;
        if (!binding_.Moved(value - shown_)) {
            Refresh();
            return;
        }
        if (text_) text_->setText(QString::fromStdString(binding_.Text()));
        emit Stored(value - shown_);
    });
    changes_ = binding_.OnChange([this] { Refresh(); });
    Refresh();
}

// Points the same field at another address, then shows that address's value.
void TXGSpinBox::Rebind(const TParamAddress& address) {
    binding_.Rebind(address);
    Refresh();
}

void TXGSpinBox::Refresh() {
    ShowIfAvailable(this, binding_.Available());
    if (!isEnabled()) return;
    binding_.Refresh([this](int position) { spin_->setValue(position + shown_); });
    const QString text = QString::fromStdString(binding_.Text());
    if (text_) text_->setText(text);
    // The tooltip carries the value text even when no text label was asked for.
    spin_->setToolTip(text);
}

// --- list box ----------------------------------------------------------------------------------

TXGChoiceBox::TXGChoiceBox(TValueSource& source, const TBoundParam& bound,
                           const std::vector<std::pair<int, std::string>>& choices, QWidget* parent)
    : QComboBox(parent), binding_(source, bound) {
    setChoices(choices);
    // Only what the user chooses is stored: filling and refreshing the list store nothing.
    connect(this, &QComboBox::activated, this, [this](int index) {
        // The binding receives the list index and maps it through the values that setChoices
        // handed it.
        if (!binding_.Moved(index)) {
            Refresh();
            return;
        }
        // Emits the value stored for the chosen entry, not its index.
        emit Stored(binding_.ValueAt(index));
    });
    changes_ = binding_.OnChange([this] { Refresh(); });
    Refresh();
}

void TXGChoiceBox::setChoices(const std::vector<std::pair<int, std::string>>& choices) {
    // Blocks the box's signals while the list is cleared and filled, so the index changes this
    // causes reach no handler.
    const QSignalBlocker quiet(this);
    clear();
    for (const auto& [value, text] : choices)
        addItem(QString::fromStdString(text), value);
    // The binding's values must be replaced together with the entries, or an index would map to
    // the wrong value.
    binding_.SetChoices(valuesOf(choices));
}

void TXGChoiceBox::Refresh() {
    ShowIfAvailable(this, binding_.Available());
    if (!isEnabled()) return;
    binding_.Refresh([this](int position) { setCurrentIndex(position); });
    setToolTip(QString::fromStdString(binding_.Text()));
    // A value that is none of the choices (a type only a larger module has) is named, not
    // shown as an empty box.
    if (currentIndex() < 0) setPlaceholderText(otherText(binding_.Value()));
}

// A negative value gets no text. A two-byte value is split into two 7-bit halves shown as two
// uppercase hex digits each; for example 4226 = 33*128 + 2 gives "Other type (MSB 21, LSB 02)".
// Any other value is shown in decimal, as in "Other (5)".
QString TXGChoiceBox::otherText(int value) const {
    if (value < 0) return {};
    const auto hex = [](int byte) { return QString("%1").arg(byte, 2, 16, QChar('0')).toUpper(); };
    if (binding_.Bound().Address.Size == 2)
        return QString("Other type (MSB %1, LSB %2)")
            .arg(hex(value >> 7 & 0x7F), hex(value & 0x7F));
    return QString("Other (%1)").arg(value);
}

// --- radio group -------------------------------------------------------------------------------

TXGRadioGroup::TXGRadioGroup(TValueSource& source, const TBoundParam& bound, const QString& caption,
                             const std::vector<std::pair<int, std::string>>& choices,
                             Qt::Orientation orientation, QWidget* parent)
    : QGroupBox(caption, parent), binding_(source, bound), buttons_(new QButtonGroup(this)) {
    auto* layout = orientation == Qt::Vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(this))
                                               : new QHBoxLayout(this);
    for (size_t i = 0; i < choices.size(); ++i) {
        auto* button = new QRadioButton(QString::fromStdString(choices[i].second));
        // Each button's id is its index in choices, so idClicked hands the binding a position, as
        // the list box does.
        buttons_->addButton(button, static_cast<int>(i));
        layout->addWidget(button);
    }
    // The trailing stretch keeps horizontal buttons packed to the left.
    if (orientation == Qt::Horizontal) layout->addStretch(1);
    binding_.SetChoices(valuesOf(choices));
    connect(buttons_, &QButtonGroup::idClicked, this, [this](int index) {
        if (!binding_.Moved(index)) Refresh();
    });
    changes_ = binding_.OnChange([this] { Refresh(); });
    Refresh();
}

void TXGRadioGroup::Refresh() {
    ShowIfAvailable(this, binding_.Available());
    if (!isEnabled()) return;
    binding_.Refresh([this](int position) {
        // A value that is none of the choices shows no button pressed.
        buttons_->setExclusive(false);
        for (QAbstractButton* button : buttons_->buttons())
            button->setChecked(buttons_->id(button) == position);
        buttons_->setExclusive(true);
    });
}

// --- part box ----------------------------------------------------------------------------------

std::vector<std::pair<int, std::string>> TXGPartBox::Targets(const TXGEditorState& state) {
    std::vector<std::pair<int, std::string>> targets;
    // Parts are capped at 64 (values 0-63) and A/D parts at 63 (values 64-126), so neither reaches
    // 127, the value of "Off". With 32 parts and 2 A/D parts the values are 0..31, 64, 65, 127.
    for (int part = 0; part < std::min(state.Count(xsPart), 64); ++part)
        targets.emplace_back(part, state.PartName(part));
    for (int part = 0; part < std::min(state.Count(xsADPart), 63); ++part)
        targets.emplace_back(64 + part, "A/D Part " + std::to_string(part + 1));
    targets.emplace_back(127, "Off");
    return targets;
}

TXGPartBox::TXGPartBox(TValueSource& source, const TBoundParam& bound, TXGEditorState& state,
                       QWidget* parent)
    : TXGChoiceBox(source, bound, Targets(state), parent), state_(state) {
    // setChoices clears the list, so Refresh must follow to select the stored value again among
    // the new entries.
    auto renew = [this] {
        setChoices(Targets(state_));
        Refresh();
    };
    // A change of port changes how many parts and A/D parts there are.
    portChanges_ = state.Subscribe([renew](const TXGStateChange& c) {
        if (c.Port) renew();
    });
    // The parts are named by what they play.
    voiceChanges_ = state.Memory().Subscribe([renew](const TXGChange& change) {
        // Part names include the voice, so a voice change renames the entries.
        if (XGPartVoiceChanged(change)) renew();
    });
}

// --- effect type box ---------------------------------------------------------------------------

std::vector<std::pair<int, std::string>> TXGEffectBox::Types(TEffectType effect) {
    const XGEffectInfo& info = XGEffect(effect);
    std::vector<std::pair<int, std::string>> types;
    // Types run from 0 through LastType inclusive, each stored as MSB*128+LSB; MSB 1, LSB 0 stores
    // 128.
    for (int i = 0; i <= info.LastType; ++i)
        types.emplace_back(info.Types[i].MSB * 128 + info.Types[i].LSB, info.Types[i].Name);
    return types;
}

// The type is a two-byte parameter at the effect's type position. Its range 0..0x3FFF holds two
// 7-bit bytes, and its rule 40 + effect is turned back into the effect by MakeXGControl.
TXGEffectBox::TXGEffectBox(TValueSource& source, TEffectType effect, QWidget* parent)
    : TXGChoiceBox(source,
                   {{XGEffect(effect).Block, XGEffect(effect).TypePosition, 2},
                    40 + effect,
                    0,
                    0x3FFF,
                    false,
                    false},
                   Types(effect), parent),
      effect_(effect) {
    const XGEffectInfo& info = XGEffect(effect);
    // The entries were added in the same order from index 0, so index i here is list entry i.
    for (int i = 0; i <= info.LastType; ++i) {
        if (!info.Types[i].Extended) continue;
        // Types that need an extended module take the button's colours and a tooltip that says so.
        setItemData(i, palette().button(), Qt::BackgroundRole);
        setItemData(i, palette().buttonText(), Qt::ForegroundRole);
        setItemData(i, "Needs an XG module with extensions", Qt::ToolTipRole);
    }
    setMaxVisibleItems(20);
}

// --- pan with "Random" -------------------------------------------------------------------------

TXGPanControl::TXGPanControl(TValueSource& source, const TXGControlRow& row, QWidget* parent)
    : QWidget(parent),
      source_(source),
      bar_(new TXGTrackBar(source, row.Binding(), QString::fromUtf8(row.Caption))),
      random_(new QCheckBox("Random")) {
    // The bar takes the row's object name so it can be found like a bar built from the tables.
    bar_->setObjectName(row.Name);
    random_->setObjectName("RandomBox");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar_, 1);
    layout->addWidget(random_);
    // Stores straight into the source at the bar's address: 0 when ticked, 1 when cleared. The bar
    // learns of the change from the source. During the bar's own refresh the guard skips the
    // setChecked that this Refresh performs.
    connect(random_, &QCheckBox::toggled, this, [this](bool on) {
        if (bar_->Binding().Refreshing()) return;
        if (!source_.Store(bar_->Binding().Bound().Address, on ? 0 : 1)) Refresh();
    });
    changes_ = bar_->Binding().OnChange([this] { Refresh(); });
    Refresh();
}

void TXGPanControl::Refresh() {
    // Only the box is hidden here; the bar handles its own availability.
    ShowIfAvailable(random_, bar_->Binding().Available());
    bar_->Binding().Refresh([this](int) { random_->setChecked(bar_->Binding().Value() == 0); });
}

// --- receive channel ---------------------------------------------------------------------------

TXGReceiveChannelBox::TXGReceiveChannelBox(TValueSource& source, TXGEditorState& state,
                                           int shownPart, const QString& caption, QWidget* parent)
    : QWidget(parent),
      source_(source),
      state_(state),
      part_(shownPart),
      enabled_(new QCheckBox("Enabled")),
      channel_(new QSpinBox) {
    enabled_->setObjectName("ReceiveEnabledBox");
    channel_->setObjectName("ReceiveChannelEdit");
    // The field shows channels 1-16; the handler below stores channel - 1, that is 0-15.
    channel_->setRange(1, 16);
    channel_->setKeyboardTracking(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!caption.isEmpty()) {
        auto* label = new QLabel(caption);
        label->setBuddy(channel_);
        layout->addWidget(label);
    }
    layout->addWidget(channel_);
    layout->addWidget(enabled_);
    layout->addStretch(1);
    connect(enabled_, &QCheckBox::toggled, this, [this](bool on) {
        // refreshing_ is set while Refresh writes both widgets, so their signals store nothing.
        if (refreshing_) return;
        if (!source_.Store(address(), ReceiveChannelEnabledValue(on, part()))) Refresh();
    });
    connect(channel_, &QSpinBox::valueChanged, this, [this](int channel) {
        if (refreshing_) return;
        if (!source_.Store(address(), channel - 1)) Refresh();
    });
    // Refreshes on any change that touches the receive-channel address.
    changes_ = source.Subscribe([this](const TValueChange& change) {
        if (change.Touches(address())) Refresh();
    });
    Refresh();
}

TParamAddress TXGReceiveChannelBox::address() const {
    return {xtmultipart, 0x04, 1};
}

int TXGReceiveChannelBox::part() const {
    // With -1 the part is looked up on every call, so the box follows the editor's current part
    // selection.
    return part_ >= 0 ? part_ : state_.Selection(xsPart);
}

void TXGReceiveChannelBox::Refresh() {
    refreshing_ = true;
    // ReceiveChannelOf turns the stored byte and the part into a ticked state and a channel to
    // show.
    const TReceiveChannel shown = ReceiveChannelOf(source_.Value(address()), part());
    enabled_->setChecked(shown.Enabled);
    channel_->setValue(shown.Channel);
    // The channel field can only be edited while the box is ticked.
    channel_->setEnabled(shown.Enabled);
    refreshing_ = false;
}

QWidget* Labelled(const QString& caption, QWidget* control) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(caption);
    // The caption focuses the focus proxy when there is one, so for a number field it focuses the
    // spin box inside.
    label->setBuddy(control->focusProxy() ? control->focusProxy() : control);
    layout->addWidget(label);
    layout->addWidget(control);
    layout->addStretch(1);
    // A control already hidden explicitly (for example by ShowIfAvailable) starts with its row
    // hidden, because the filter only sees later show and hide events.
    if (control->isHidden() && control->testAttribute(Qt::WA_WState_ExplicitShowHide)) row->hide();
    control->installEventFilter(new TVisibilityFollower(row));
    return row;
}

// --- from the tables ---------------------------------------------------------------------------

QWidget* MakeXGControl(TValueSource& source, const TXGControlRow& row, TXGEditorState& state,
                       Qt::Orientation orientation) {
    const QString caption = QString::fromUtf8(row.Caption);
    QWidget* control = nullptr;
    switch (row.Kind) {
        case xcBar:
            control = new TXGTrackBar(source, row.Binding(), caption, orientation);
            break;
        case xcCheck:
            control = new TXGCheckBox(source, row.Binding(), caption);
            break;
        case xcSpin:
            // A number field shows value text only when its row has a nonzero rule.
            control = new TXGSpinBox(source, row.Binding(), caption, row.Shown, row.Rule != 0);
            break;
        case xcChoice:
            // List boxes get no caption here; Labelled can add one.
            control = new TXGChoiceBox(source, row.Binding(), XGRuleChoices(row));
            break;
        case xcRadio:
            control =
                new TXGRadioGroup(source, row.Binding(), caption, XGRuleChoices(row), orientation);
            break;
        case xcPartBox:
            control = new TXGPartBox(source, row.Binding(), state);
            break;
        case xcEffectType: {
            // Reverses the 40 + effect rule that TXGEffectBox gives its binding.
            const auto effect = static_cast<TEffectType>(row.Rule - 40);
            control = new TXGEffectBox(source, effect);
            break;
        }
    }
    // Every control, whatever its kind, takes the row's object name, which FindXGControl and the
    // windows look it up by.
    control->setObjectName(row.Name);
    return control;
}

}  // namespace cadenzo
