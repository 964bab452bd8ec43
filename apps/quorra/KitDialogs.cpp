/*
 * Builds the kit editor's three dialogs and the helpers that name a kit's values. TNewKitDlg
 * reloads its drawing checkboxes from the chosen type's default kit whenever the type changes, and
 * Choice reads the buttons back into a TNewKitChoice. TKitItemDlg keeps a working row (row_):
 * value changes and colour picks write into it at once, while the name, change type, default and
 * the two control flags stay in widgets until Row merges them in. Both item constructors go
 * through build, which wires the signals and shows the starting state. TImportInsDlg shows section
 * names in UTF-8 but returns them as stored.
 */
#include "apps/quorra/KitDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "apps/widgets/KitDrawing.h"
#include "core/ControlKinds.h"
#include "core/FileText.h"
#include "core/ValueDisplay.h"

namespace cadenzo {

// Any type other than drums or controls is named as notes.
QString KitTypeName(int type) {
    switch (type) {
        case ktDrums:
            return "Drums";
        case ktControls:
            return "Controls";
        default:
            return "Notes";
    }
}

// Controls fall back to the bare number when ControlKindName gives an empty name. Drums fall back
// to the note name when GMDrumName returns null. Notes use a default-constructed TDisplaySettings
// to spell the note.
QString KitValueName(int type, int value) {
    if (type == ktControls) {
        const std::string name = ControlKindName(value);
        return name.empty() ? QString::number(value) : QString::fromStdString(name);
    }
    if (type == ktDrums)
        if (const char* drum = GMDrumName(value)) return drum;
    return QString::fromStdString(TDisplaySettings{}.NoteName(value));
}

// Only control values below 128 are shown as MIDI controller numbers. Control kinds at 128 or
// above, and every note or drum value, show the number followed by KitValueName, e.g. drum 36
// gives "36 " plus its drum name.
QString KitValueChoice(int type, int value) {
    if (type == ktControls && value < 128)
        return QString("CC #%1 - %2").arg(value).arg(ControllerName(value));
    return QString("%1 %2").arg(value).arg(KitValueName(type, value));
}

// --- New Kit ----------------------------------------------------------------------------------

TNewKitDlg::TNewKitDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("New Kit");
    setObjectName("newKitDlg");
    auto* layout = new QVBoxLayout(this);
    auto* type = new QGroupBox("Type");
    auto* typeLayout = new QVBoxLayout(type);
    auto* types = new QButtonGroup(this);
    // The button's index is its QButtonGroup id, and typeChanged and Choice both rely on this
    // order: index 1 is Drums and index 2 is Controls.
    const char* const names[3] = {"Notes", "Drums", "Controls"};
    for (int i = 0; i < 3; ++i) {
        TypeButtons[i] = new QRadioButton(names[i]);
        types->addButton(TypeButtons[i], i);
        typeLayout->addWidget(TypeButtons[i]);
    }
    TypeButtons[0]->setChecked(true);
    auto* start = new QGroupBox("Start With");
    auto* startLayout = new QVBoxLayout(start);
    DefaultButton = new QRadioButton("Default Kit");
    EmptyButton = new QRadioButton("Empty Kit");
    DefaultButton->setChecked(true);
    startLayout->addWidget(DefaultButton);
    startLayout->addWidget(EmptyButton);
    auto* row = new QHBoxLayout;
    row->addWidget(type);
    row->addWidget(start);
    layout->addLayout(row);
    DrawKeyboardBox = new QCheckBox("Draw Keyboard");
    KeyboardLinesBox = new QCheckBox("Draw Keyboard Lines");
    Draw3DBox = new QCheckBox("Draw3d");
    layout->addWidget(DrawKeyboardBox);
    layout->addWidget(KeyboardLinesBox);
    layout->addWidget(Draw3DBox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // idClicked fires only on user clicks, and Notes was checked before this connect. The explicit
    // call below is therefore what first fills the checkboxes.
    connect(types, &QButtonGroup::idClicked, this, [this] { typeChanged(); });
    typeChanged();
}

// Each type starts with the flags of its default kit; the keyboard belongs to notes and drums.
void TNewKitDlg::typeChanged() {
    // The type comes from whichever button is checked, testing Controls before Drums; with neither
    // checked it is notes.
    const int type = TypeButtons[2]->isChecked()   ? ktControls
                     : TypeButtons[1]->isChecked() ? ktDrums
                                                   : ktNotes;
    const TKit defaults = type == ktNotes   ? TKit::DefaultNoteKit({})
                          : type == ktDrums ? TKit::DefaultDrumKit()
                                            : TKit::DefaultControlKit();
    DrawKeyboardBox->setChecked(defaults.Flags & kfDrawKeyboard);
    KeyboardLinesBox->setChecked(!(defaults.Flags & kfNoKeyboardLines));
    Draw3DBox->setChecked(defaults.Flags & kfDraw3D);
    // For controls the keyboard boxes are still set from the defaults but greyed out; Choice
    // ignores them for that type.
    DrawKeyboardBox->setEnabled(type != ktControls);
    KeyboardLinesBox->setEnabled(type != ktControls);
}

TNewKitChoice TNewKitDlg::Choice() const {
    TNewKitChoice choice;
    choice.Type = TypeButtons[2]->isChecked()   ? ktControls
                  : TypeButtons[1]->isChecked() ? ktDrums
                                                : ktNotes;
    choice.DefaultKit = DefaultButton->isChecked();
    uint8_t flags = 0;
    if (Draw3DBox->isChecked()) flags |= kfDraw3D;
    // A control kit can only get kfDraw3D, whatever the greyed keyboard boxes show.
    if (choice.Type != ktControls) {
        if (DrawKeyboardBox->isChecked()) flags |= kfDrawKeyboard;
        if (!KeyboardLinesBox->isChecked()) flags |= kfNoKeyboardLines;
    }
    choice.Flags = flags;
    return choice;
}

// --- the item dialog --------------------------------------------------------------------------

namespace {

// Pitch bend takes 14-bit values (0 to 16383); every other kind runs 0 to 127. The argument is a
// control kind, not a controller number.
int valueRange(int kind) {
    return kind == ckPitchBend ? 16384 : 128;
}

QString itemTitle(uint8_t type, bool isNew) {
    // An existing item of a drum kit also gets "Note Properties", because only controls are told
    // apart here.
    if (!isNew) return type == ktControls ? "Control Properties" : "Note Properties";
    return type == ktControls ? "New Control Item"
           : type == ktDrums  ? "New Drum Item"
                              : "New Note Item";
}

}  // namespace

TKitItemDlg::TKitItemDlg(QWidget* parent, uint8_t kitType, const std::vector<int>& usedValues)
    : QDialog(parent), type_(kitType) {
    // Control kits offer every control kind; note and drum kits offer all 128 values. The free
    // list comes out in ascending order.
    const int count = kitType == ktControls ? ControlKindCount : 128;
    std::vector<int> free;
    for (int value = 0; value < count; ++value)
        if (std::find(usedValues.begin(), usedValues.end(), value) == usedValues.end())
            free.push_back(value);
    if (!free.empty()) {
        // A control item starts from that kind's built-in row, so its change type, default and
        // flags match the first free controller. If no value is free, row_ keeps its defaults, the
        // combo stays empty and HasValue is false.
        if (kitType == ktControls) row_ = TKit::ControlRow(free.front());
        row_.Value = free.front();
    }
    // The name is cleared so a new item starts unnamed, which keeps OK disabled until one is
    // typed.
    row_.Name.clear();
    build(free, true);
}

TKitItemDlg::TKitItemDlg(QWidget* parent, uint8_t kitType, const TKitRow& row)
    : QDialog(parent), type_(kitType), row_(row) {
    // Only the row's own value is offered, and build disables the combo because isNew is false.
    build({row.Value}, false);
    // The trimmed UTF-8 text is kept so Row can tell whether the user changed the name. setText
    // fires textChanged, which reruns updateOk after build ran it with an empty name.
    shownName_ = QString::fromStdString(FileTextToUtf8(row.Name)).trimmed();
    NameEdit->setText(shownName_);
}

void TKitItemDlg::build(const std::vector<int>& values, bool isNew) {
    setWindowTitle(itemTitle(type_, isNew));
    setObjectName("kitItemDlg");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    NameEdit = new QLineEdit;
    NameEdit->setObjectName("name");
    form->addRow("&Name", NameEdit);
    ValueBox = new QComboBox;
    ValueBox->setObjectName("value");
    // Each entry carries its numeric value as item data, which valueChanged reads. These addItem
    // calls run before the currentIndexChanged connection is made, so valueChanged is not
    // triggered here.
    for (int value : values)
        ValueBox->addItem(KitValueChoice(type_, value), value);
    // The enabled state also tells valueChanged whether this is a new item.
    ValueBox->setEnabled(isNew);
    form->addRow(type_ == ktControls ? "&Controller" : "N&ote", ValueBox);
    auto* colours = new QHBoxLayout;
    BackgroundButton = new QPushButton("&Background Color...");
    TextColourButton = new QPushButton("&Text Color...");
    colours->addWidget(BackgroundButton);
    colours->addWidget(TextColourButton);
    form->addRow("Colors", colours);
    // The control widgets exist only for control kits; other kits leave these pointers null.
    // showControl and the control part of Row are reached only for controls.
    if (type_ == ktControls) {
        ChangeTypeBox = new QComboBox;
        ChangeTypeBox->setObjectName("changeType");
        // showControl and Row treat the combo index as the change-type number.
        for (int t = ctContinuous; t <= ctOnOffHalf; ++t)
            ChangeTypeBox->addItem(ChangeTypeName(t));
        form->addRow("Change Type", ChangeTypeBox);
        DefaultSpin = new QSpinBox;
        DefaultSpin->setObjectName("default");
        form->addRow("Default", DefaultSpin);
        CentredBox = new QCheckBox("Control is centered");
        CombineBox = new QCheckBox("Combine Control MSB and LSB");
        form->addRow(CentredBox);
        form->addRow(CombineBox);
    }
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    OkButton = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(NameEdit, &QLineEdit::textChanged, this, [this] { updateOk(); });
    connect(ValueBox, &QComboBox::currentIndexChanged, this, [this] { valueChanged(); });
    connect(BackgroundButton, &QPushButton::clicked, this, [this] { chooseColour(true); });
    connect(TextColourButton, &QPushButton::clicked, this, [this] { chooseColour(false); });
    if (type_ == ktControls) showControl(row_);
    showColours();
    updateOk();
}

bool TKitItemDlg::HasValue() const {
    return ValueBox->currentIndex() >= 0;
}

// A new control item takes the built-in behaviour of the controller chosen.
void TKitItemDlg::valueChanged() {
    // An empty combo (a full kit) has no current index and nothing to take.
    if (!HasValue()) return;
    row_.Value = ValueBox->currentData().toInt();
    // Only a new control item reloads the built-in behaviour; an existing item's value cannot
    // change and its settings are kept.
    if (type_ == ktControls && ValueBox->isEnabled()) {
        const TKitRow defaults = TKit::ControlRow(row_.Value);
        row_.ChangeType = defaults.ChangeType;
        row_.Default = defaults.Default;
        row_.Flags = defaults.Flags;
        showControl(row_);
    }
    updateOk();
}

void TKitItemDlg::showControl(const TKitRow& row) {
    // Combine is offered only when the value is a known kind whose width class is wcMsb. Otherwise
    // the box is disabled and unchecked, and Row then drops the flag.
    const bool pairMsb = row.Value >= 0 && row.Value < ControlKindCount &&
                         ControlKindInfo(row.Value).WidthClass == wcMsb;
    // The clamp keeps a stored change type beyond the list from leaving the combo with no
    // selection; it selects the last entry instead.
    ChangeTypeBox->setCurrentIndex(std::clamp(int{row.ChangeType}, 0, ChangeTypeBox->count() - 1));
    // The range is set before the value so the previous kind's range cannot clamp it. A stored
    // default above the new maximum is clamped by the spin box.
    DefaultSpin->setRange(0, valueRange(row.Value) - 1);
    DefaultSpin->setValue(row.Default);
    CentredBox->setChecked(row.Flags & rfCentred);
    CombineBox->setEnabled(pairMsb);
    CombineBox->setChecked(pairMsb && (row.Flags & rfCombineMsbLsb));
}

void TKitItemDlg::updateOk() {
    OkButton->setEnabled(HasValue() && !NameEdit->text().trimmed().isEmpty());
}

void TKitItemDlg::chooseColour(bool background) {
    // A reference into row_, so the picked colour goes straight into the working row. Cancelling
    // the colour dialog gives an invalid colour and leaves it as it was.
    uint32_t& colour = background ? row_.Background : row_.TextColour;
    const QColor chosen = QColorDialog::getColor(KitColour(colour, palette()), this,
                                                 background ? "Background Color" : "Text Color");
    if (!chosen.isValid()) return;
    colour = KitColourNumber(chosen);
    showColours();
}

void TKitItemDlg::showColours() {
    const QColor background = KitColour(row_.Background, palette());
    const QColor text = KitColour(row_.TextColour, palette());
    // The name field previews the item's colours.
    NameEdit->setStyleSheet(
        QString("QLineEdit { background: %1; color: %2; }").arg(background.name(), text.name()));
}

TKitRow TKitItemDlg::Row() const {
    TKitRow row = row_;
    // A name left as it was keeps its bytes (it may not be UTF-8).
    const QString typed = NameEdit->text().trimmed();
    // New items have an empty shownName_, so they always take the typed text. An edited name is
    // stored as UTF-8.
    row.Name = !shownName_.isEmpty() && typed == shownName_ ? row_.Name : typed.toStdString();
    // Note and drum items return row_'s change type, default and flags untouched.
    if (type_ != ktControls) return row;
    row.ChangeType = static_cast<uint8_t>(ChangeTypeBox->currentIndex());
    row.Default = static_cast<uint16_t>(DefaultSpin->value());
    // Only the two flags this dialog edits are cleared; any other bits in Flags pass through.
    row.Flags = static_cast<uint8_t>(row.Flags & ~(rfCentred | rfCombineMsbLsb));
    if (CentredBox->isChecked()) row.Flags |= rfCentred;
    if (CombineBox->isEnabled() && CombineBox->isChecked()) row.Flags |= rfCombineMsbLsb;
    return row;
}

// --- Import Ins -------------------------------------------------------------------------------

TImportInsDlg::TImportInsDlg(QWidget* parent, const std::vector<std::string>& sections)
    : QDialog(parent) {
    setWindowTitle("Import Ins");
    setObjectName("importInsDlg");
    auto* layout = new QVBoxLayout(this);
    Sections = new QListWidget;
    for (const std::string& name : sections) {
        // The list shows the decoded name, while UserRole keeps the raw bytes that Section
        // returns.
        auto* item = new QListWidgetItem(QString::fromStdString(FileTextToUtf8(name)), Sections);
        item->setData(Qt::UserRole, QByteArray::fromStdString(name));
    }
    layout->addWidget(Sections);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    OkButton = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(Sections, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(Sections, &QListWidget::currentRowChanged, this,
            [this](int row) { OkButton->setEnabled(row >= 0); });
    layout->addWidget(buttons);
    // The first section starts selected; with no sections OK stays disabled.
    if (!sections.empty()) Sections->setCurrentRow(0);
    OkButton->setEnabled(Sections->currentRow() >= 0);
    resize(360, 420);
}

std::string TImportInsDlg::Section() const {
    // Nothing current gives an empty string, which the caller treats as no choice.
    return Sections->currentItem()
               ? Sections->currentItem()->data(Qt::UserRole).toByteArray().toStdString()
               : std::string();
}

}  // namespace cadenzo
