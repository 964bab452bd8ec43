#pragma once
// The dialogues of the "QS300 Normal Voice" window. "Select QS300 Voice": the library's folders
// on the left, the voices of the chosen folder on the right; choosing a voice plays it in the
// current slot's place on the module, OK (or a double click) takes it into the slot, Cancel
// gives the module the slot's own voice back. "Copy Elements": a second voice from elements 3
// and 4 of the current one, optionally assigned with the first to two parts on one channel.

#include <QDialog>
#include <filesystem>
#include <functional>
#include <memory>

#include "xg/QS300Library.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace cadenzo {

class TQS300Edit;
class TXGEditorState;

class TQS300SelectDialog : public QDialog {
    Q_OBJECT
public:
    TQS300SelectDialog(TQS300Edit& voices, const std::filesystem::path& library,
                       QWidget* parent = nullptr);

    QTreeWidget* Folders() const { return folders_; }
    QListWidget* VoiceList() const { return list_; }
    TQS300VoiceSelection& Selection() { return selection_; }
    // The folders and voices anew (the library may have changed on disk).
    void Reload();

    void accept() override;
    void reject() override;

private:
    void addFolder(QTreeWidgetItem* parent, const TQS300LibraryFolder& folder);
    void showVoices();
    void voiceChosen();

    TQS300Edit& voices_;
    TQS300VoiceSelection selection_;
    QTreeWidget* folders_;
    QListWidget* list_;
    QLabel* message_;
};

class TCopyElementsDialog : public QDialog {
    Q_OBJECT
public:
    // state: the XG memory and the port's part count, for assigning the voices to parts.
    TCopyElementsDialog(TQS300Edit& voices, TXGEditorState& state, QWidget* parent = nullptr);

    QComboBox* TargetBox() const { return target_; }
    QCheckBox* AssignBox() const { return assign_; }
    QSpinBox* FirstPart() const { return firstPart_; }
    QSpinBox* SecondPart() const { return secondPart_; }
    QSpinBox* Channel() const { return channel_; }

    // OK: copies the elements and, when asked, assigns the two voices to the parts.
    void accept() override;

private:
    TQS300Edit& voices_;
    TXGEditorState& state_;
    QComboBox* target_;
    QCheckBox* assign_;
    QSpinBox* firstPart_;
    QSpinBox* secondPart_;
    QSpinBox* channel_;
};

}  // namespace cadenzo
