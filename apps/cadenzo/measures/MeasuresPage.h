#pragma once
// The main window's "Measures" page: the paste-type chooser and the measure operations on a
// tool bar above the measure grid. The same operations fill the Edit menu's "Measures"
// submenu; the window hands the page the play position and reads its selection for "Loop
// Selected Measures".

#include <QWidget>
#include "apps/cadenzo/MainPage.h"

class QComboBox;
class QMenu;
class QToolBar;

namespace cadenzo {

class TClipboard;
class TMeasureEdit;
class TMidiSeq;

class TMeasuresPage : public QWidget, public TMainPage {
    Q_OBJECT
public:
    TMeasuresPage(TMidiSeq& seq, TClipboard& clipboard, QWidget* parent = nullptr);

    TMeasureEdit& Editor() const { return *edit_; }
    // 0 "Replace", 1 "Insert", 2 "Merge" ("Measure Editor Options"/"Paste Type").
    int PasteType() const;
    void SetPasteType(int type);

    // Asks for the count, start and signature and inserts the measures.
    void InsertMeasures();
    // Asks for the count and start (preset to the selection) and removes the measures.
    void RemoveMeasures();

    // The main window's page (TMainPage).
    void FillEditMenu(QMenu* menu) override;
    TViewMode ViewMode() const override { return vmMeasures; }
signals:
    void statusText(const QString& text);
    // Properties on the grid: the dialog of the current row's track (1 and up).
    void trackPropertiesRequested(int track);

private:
    void offerCommands();
    TMidiSeq& seq_;
    TMeasureEdit* edit_;
    QComboBox* pasteType_;
    QToolBar* tools_;
};

}  // namespace cadenzo
