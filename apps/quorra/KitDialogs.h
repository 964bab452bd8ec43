#pragma once
// The kit editor's dialogs: "New Kit" (type, start and drawing flags), the item dialog that
// makes a new line or edits one (name, value, colours and, for controls, how the value
// behaves), and the choice of a section when importing an instrument-definition file.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/Kit.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace cadenzo {

// "Notes", "Drums", "Controls".
QString KitTypeName(int type);
// The name of a value in a kit of the type: the note name, the General MIDI drum name (else
// the note name) or the controller's name.
QString KitValueName(int type, int value);
// How the item dialog offers a value: "60 C5", "36 Bass Drum 1", "CC #7 - Volume".
QString KitValueChoice(int type, int value);

// What "New Kit" asks for.
struct TNewKitChoice {
    uint8_t Type = ktNotes;
    bool DefaultKit = true;  // else an empty kit
    uint8_t Flags = kfDrawKeyboard;
};

class TNewKitDlg : public QDialog {
    Q_OBJECT
public:
    explicit TNewKitDlg(QWidget* parent);
    TNewKitChoice Choice() const;

    QRadioButton* TypeButtons[3];
    QRadioButton* DefaultButton;
    QRadioButton* EmptyButton;
    QCheckBox* DrawKeyboardBox;
    QCheckBox* KeyboardLinesBox;
    QCheckBox* Draw3DBox;

private:
    void typeChanged();
};

class TKitItemDlg : public QDialog {
    Q_OBJECT
public:
    // A new item of a kit of the type: the values offered are those no other row uses
    // (usedValues); the item starts with the first of them.
    TKitItemDlg(QWidget* parent, uint8_t kitType, const std::vector<int>& usedValues);
    // An existing item: its value cannot be changed.
    TKitItemDlg(QWidget* parent, uint8_t kitType, const TKitRow& row);

    // The item as edited. The combine flag is kept only for the MSB of a controller pair.
    TKitRow Row() const;
    // Whether there is a value to take (a new item of a full kit has none).
    bool HasValue() const;

    QLineEdit* NameEdit;
    QComboBox* ValueBox;
    QPushButton* BackgroundButton;
    QPushButton* TextColourButton;
    QComboBox* ChangeTypeBox = nullptr;
    QSpinBox* DefaultSpin = nullptr;
    QCheckBox* CentredBox = nullptr;
    QCheckBox* CombineBox = nullptr;
    QPushButton* OkButton;

private:
    void build(const std::vector<int>& values, bool isNew);
    void showControl(const TKitRow& row);
    void valueChanged();
    void updateOk();
    void chooseColour(bool background);
    void showColours();

    uint8_t type_;
    TKitRow row_;        // colours, and the value of an existing item
    QString shownName_;  // an existing item's name as shown
};

// Asks which note-name section of an instrument-definition file to import.
class TImportInsDlg : public QDialog {
    Q_OBJECT
public:
    // sections: the names as the file holds them.
    TImportInsDlg(QWidget* parent, const std::vector<std::string>& sections);
    std::string Section() const;

    QListWidget* Sections;
    QPushButton* OkButton;
};

}  // namespace cadenzo
