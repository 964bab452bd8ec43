#pragma once
// The dialog of one key signature: the key by name (15 major and 15 minor keys), or as a count
// of sharps or flats with the mode. The two views follow each other; a count beyond seven has
// no name.

#include "apps/cadenzo/dialogs/EventDlgBase.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace cadenzo {

class TMetaEvent;

class TKeyEventDlg : public TEventDlgBase {
    Q_OBJECT
public:
    explicit TKeyEventDlg(const TMidiSeq& seq, QWidget* parent = nullptr);
    ~TKeyEventDlg() override;

    QComboBox* KeyNameBox() const { return keyName_; }
    QLineEdit* CountEdit() const { return count_; }
    QRadioButton* SharpsButton() const { return sharpsButton_; }
    QRadioButton* FlatsButton() const { return flatsButton_; }
    QCheckBox* MinorBox() const { return minor_; }
    // Sharps above 0, flats below.
    int Sharps() const;
    bool IsMinor() const;

protected:
    void showFields() override;

private:
    void keyChosen(int index);
    void countTyped(const QString& text);
    void signChosen(bool flats);
    void setKey(int sharps, bool minor);
    void showGroup(bool keepSignAtZero);
    void showKeyName();

    std::unique_ptr<TMetaEvent> event_;
    QComboBox* keyName_;
    QLineEdit* count_;
    QRadioButton* sharpsButton_;
    QRadioButton* flatsButton_;
    QCheckBox* minor_;
    bool typingCount_ = false;
};

}  // namespace cadenzo
