#pragma once
// The kit editor's main window: one kit shown as a list, one line per row (the row's name and
// the name of its value), with the File, Edit, Options and Help menus, the tool bar that sets
// the behaviour and colours of control rows, and the "Test Controls" window. While editing,
// each line owns its row (TKitObject: everything but the name, which is the line's text); the
// kit's rows are rebuilt from the lines, in list order, before every save, leaving out lines
// whose name is blank. The kit is its document (TDocumentWindow): the caption, the modified
// mark, the question before changes are lost, Save As and every question to the user go the
// way of the other programs.

#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "apps/quorra/KitDialogs.h"
#include "apps/widgets/DocumentWindow.h"
#include "apps/widgets/ReorderList.h"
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
class TKitForm : public TDocumentWindow {
    Q_OBJECT
public:
    explicit TKitForm(QWidget* parent = nullptr);
    ~TKitForm() override;

    // --- what is shown ----------------------------------------------------------------------
    // The kit as the lines make it now, every line included (what the list draws).
    const TKit& Kit() const { return kit_; }
    // The kit as it would be saved: the lines in order, blank names left out.
    TKit KitToSave() const;
    TReorderList* List() const { return list_; }
    QAction* Action(const QString& name) const;
    QComboBox* ChangeTypeBox() const { return changeType_; }
    TTestControlsForm* TestControls() const;

    // --- commands (the menus call these) ----------------------------------------------------
    // Replace the kit; none asks to save first (the menu commands do).
    void NewKit(const TNewKitChoice& choice);
    bool ImportIns(const QString& path, const std::string& section);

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

protected:
    void ReadDocument(const QString& path) override;
    void WriteDocument(const QString& path) override;
    // An imported kit offers the name its instrument file gave it; each kind of kit saves as
    // its own file type; the caption names the kind.
    QString SuggestedFileName() const override { return suggestedName_; }
    QString SaveTypeName() const override;
    QStringList SaveExtensions() const override;
    QString CaptionDetail() const override;
    void Closing() override;

private:
    void buildMenus();
    void buildToolBar();
    void showKit(const TKit& kit);  // fills the list from a kit
    void syncKit();                 // the kit from the lines, then the views
    void updateCommands();
    std::vector<int> selectedLines() const;
    void editLine(int line);
    void changeSelection(const std::function<void(TKitObject&)>& change);

    void newCommand();
    void importInsCommand();
    void addCommand();
    void propertiesCommand();
    void printCommand();
    void printSetupCommand();
    void chooseColourCommand(bool background);

    TKit kit_;
    QString suggestedName_;  // for Save As while untitled
    TReorderList* list_;
    QToolBar* controlBar_;
    QComboBox* changeType_;
    std::unique_ptr<QPrinter> printer_;
    QPointer<TTestControlsForm> testControls_;
    QPointer<QTextBrowser> help_;
};

}  // namespace cadenzo
