#pragma once
// The kit editor's main window: one kit shown as a list, one line per row (the row's name and
// the name of its value), with the File, Edit, Options and Help menus, the tool bar that sets
// the behaviour and colours of control rows, and the "Test Controls" window. While editing,
// each line owns its row (TKitObject: everything but the name, which is the line's text); the
// kit's rows are rebuilt from the lines, in list order, before every save, leaving out lines
// whose name is blank.

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include "apps/widgets/ReorderList.h"

#include "apps/quorra/KitDialogs.h"
#include "kit/Kit.h"

class QAction;
class QComboBox;
class QPrinter;
class QTextBrowser;

namespace cadenzo {

class TTestControlsForm;

// What a list line carries beside its name.
struct TKitObject {
    uint32_t Background = ButtonFaceColour;
    uint32_t TextColour = ButtonTextColour;
    uint8_t Flags = 0;
    uint8_t ChangeType = 0;
    uint16_t Default = 0;
    int32_t Value = 0;
};

// The list: lines dragged onto another line move there.
class TKitForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TKitForm(QWidget* parent = nullptr);
    ~TKitForm() override;

    // --- what is shown ----------------------------------------------------------------------
    // The kit as the lines make it now, every line included (what the list draws).
    const TKit& Kit() const { return kit_; }
    // The kit as it would be saved: the lines in order, blank names left out.
    TKit KitToSave() const;
    const QString& FileName() const { return fileName_; }
    bool Modified() const { return modified_; }
    QString Caption() const;
    QString SaveQuestion() const;
    TReorderList* List() const { return list_; }
    QAction* Action(const QString& name) const;
    QComboBox* ChangeTypeBox() const { return changeType_; }
    TTestControlsForm* TestControls() const;

    // --- commands (the menus call these) ----------------------------------------------------
    // Replace the kit; none asks to save first (the menu commands do).
    void NewKit(const TNewKitChoice& choice);
    bool OpenFile(const QString& path);  // false, with a message, when it cannot be read
    bool ImportIns(const QString& path, const std::string& section);
    bool SaveToFile(const QString& path);
    // Save, through Save As while untitled; false when cancelled or failed.
    bool Save();
    bool SaveAs();
    // Asks to save a modified kit; false when the user cancels.
    bool AskToSave();

    void AddLine(const TKitRow& row);
    void DeleteSelected();
    void SetRowOfLine(int line, const TKitRow& row);
    TKitRow RowOfLine(int line) const;
    // Every selected line of a control kit.
    void SetChangeTypeOfSelection(int changeType);
    void SetCentredOfSelection(bool centred);
    void SetColourOfSelection(bool background, uint32_t colour);
    // Moves the lines onto target: below it when they came from above, else above it.
    void MoveLines(const std::vector<int>& lines, int target);
    void SetFlag(uint8_t flag, bool on);

    void PrintTo(QPrinter& printer) const;
    void ShowTestControls();

    // --- the questions, replaceable in tests -------------------------------------------------
    std::function<QMessageBox::StandardButton(const QString&)> AskYesNoCancel;
    std::function<QString(const QString& title, const QString& typeName, const QString& extension,
                          const QString& suggested)>
        AskSaveFileName;
    std::function<void(const QString& title, const QString& text)> ShowMessage;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildToolBar();
    void showKit(const TKit& kit);  // fills the list from a kit
    void syncKit();                 // the kit from the lines, then the views
    void setModified(bool modified);
    void updateCaption();
    void updateCommands();
    std::vector<int> selectedLines() const;
    void editLine(int line);
    void changeSelection(const std::function<void(TKitObject&)>& change);

    void newCommand();
    void openCommand();
    void importInsCommand();
    void addCommand();
    void propertiesCommand();
    void printCommand();
    void printSetupCommand();
    void chooseColourCommand(bool background);

    TKit kit_;
    QString fileName_;
    QString suggestedName_;  // for Save As while untitled
    bool modified_ = false;
    TReorderList* list_;
    QToolBar* controlBar_;
    QComboBox* changeType_;
    std::unique_ptr<QPrinter> printer_;
    QPointer<TTestControlsForm> testControls_;
    QPointer<QTextBrowser> help_;
};

}  // namespace cadenzo
