#pragma once
// What every XG editor window has: the button bar that opens the other editors (and the
// port the editors work on, and "Close"), the box that chooses the part, drum setup,
// insertion effect or A/D part the window shows, and a body of controls bound to the XG memory
// through the window's own value source. A window tells its manager when it comes to the
// front and when it closes; it adapts to the port (its counts and extension level) whenever
// the port changes. Each window is made on first use and then only shown and hidden.

#include <QWidget>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>

#include "apps/cadenzo/xg/XGControlTables.h"
#include "apps/cadenzo/xg/XGEditorState.h"
#include "apps/cadenzo/xg/XGValueSource.h"

class QBoxLayout;
class QComboBox;
class QGroupBox;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace cadenzo {

struct TDisplaySettings;

// What the windows share, given by their manager.
struct TXGEditorEnvironment {
    TXGEditorState& State;
    const TDisplaySettings* Display = nullptr;
    // The names of the output ports, for the port box.
    std::function<QStringList()> PortNames;
    // The QS300 voice library: the "QS300" folder in the program's folder.
    std::filesystem::path QS300Library = {};
};

class TXGEditorWindow : public QWidget {
    Q_OBJECT
public:
    TXGEditorWindow(TXGEditorKind kind, TXGEditorEnvironment& environment,
                    QWidget* parent = nullptr);
    ~TXGEditorWindow() override;

    TXGEditorKind Kind() const { return kind_; }
    TXGEditorState& State() const { return environment_.State; }
    TXGValueSource& Source() const { return *source_; }
    // A bound control of the window by its object name (made by the window), or nullptr.
    template <class T = QWidget>
    T* Control(const char* name) const {
        return findChild<T*>(QString::fromUtf8(name));
    }
    QComboBox* SelectionBox() const { return selectionBox_; }
    QComboBox* PortBox() const { return portBox_; }
    QToolButton* BarButton(TXGEditorKind kind) const;
    // The window anew for the port: its boxes, the pages the module has, every control.
    virtual void AdaptToPort();

signals:
    // A bar button asks for another editor.
    void EditorRequested(int kind);
    void Activated(int kind);
    void Closed(int kind);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // Where the window's controls go (below the bar and the selection box).
    QVBoxLayout* Body() const { return body_; }
    // Makes the bound control of a row of the window's control table.
    QWidget* MakeControl(const char* name, Qt::Orientation orientation = Qt::Horizontal);
    // A group box of the named controls: horizontal bars one under the other, vertical bars
    // side by side.
    QGroupBox* MakeGroup(const QString& title, std::initializer_list<const char*> names,
                         Qt::Orientation bars = Qt::Horizontal);

private:
    // What the window says instead of its controls when the port has none of what it edits
    // (a module without insertion effects or A/D inputs); empty to show the controls.
    QString nothingToEdit() const;
    void buildBar();
    void fillSelectionBox();
    void fillPortBox();

    TXGEditorKind kind_;
    TXGEditorEnvironment& environment_;
    std::unique_ptr<TXGValueSource> source_;
    QWidget* bodyWidget_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    QLabel* nothing_ = nullptr;
    QComboBox* portBox_ = nullptr;
    QComboBox* selectionBox_ = nullptr;
    QLabel* selectionLabel_ = nullptr;
    QToolButton* barButtons_[XGEditorKindCount] = {};
    TListenerSubscription stateChanges_, voiceChanges_;
};

}  // namespace cadenzo
