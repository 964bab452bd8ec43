#pragma once
// The message-data control of the channel-message dialog: one packed short message (status,
// data 1, data 2) shown as a function box, a status number, a channel and two data groups
// whose captions, name list and "On" box follow the status and, for a control change, the
// controller. The control refreshes itself after every change and reports each change by the
// user through one of its four change signals. A lock keeps status and channel as they are.

#include <QWidget>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;

namespace cadenzo {

struct TDisplaySettings;
class TNumberSpin;

class TMidiDataEdit : public QWidget {
    Q_OBJECT
public:
    // The settings number and note texts are shown with; they must outlive the control.
    explicit TMidiDataEdit(const TDisplaySettings& display, QWidget* parent = nullptr);

    // status in bits 0-7, data 1 in bits 8-15, data 2 in bits 16-23.
    void SetPacked(uint32_t packed);
    uint32_t Packed() const;
    uint8_t Status() const { return status_; }
    uint8_t Data1() const { return data1_; }
    uint8_t Data2() const { return data2_; }

    // Locked: the function box, the status and the channel cannot be changed.
    void SetLocked(bool locked);
    bool Locked() const { return locked_; }

    // The parts, for tests and for dialogs that look at them.
    QComboBox* FunctionBox() const { return function_; }
    TNumberSpin* StatusSpin() const { return statusSpin_; }
    TNumberSpin* ChannelSpin() const { return channelSpin_; }
    QGroupBox* Data1Group() const { return data1Group_; }
    TNumberSpin* Data1Spin() const { return data1Spin_; }
    QLabel* NameListLabel() const { return nameLabel_; }
    QComboBox* NameList() const { return nameList_; }
    QGroupBox* Data2Group() const { return data2Group_; }
    TNumberSpin* Data2Spin() const { return data2Spin_; }
    QCheckBox* OnBox() const { return onBox_; }

signals:
    void statusChanged();
    void channelChanged();
    void data1Changed();
    void data2Changed();

private:
    enum TNameList : int { nlNone, nlNote, nlController, nlProgram };
    enum TChange : int { chStatus = 1, chChannel = 2, chData1 = 4, chData2 = 8 };

    // Sets the parts that differ, refreshes, then reports what changed.
    void change(int status, int data1, int data2, int reason);
    void refresh();
    void fillNameList(int kind);
    int data1Kind() const;
    int data2Kind() const;

    void functionChosen(int index);
    void statusStepped(int steps);
    void channelStepped(int steps);
    void dataStepped(int which, int steps);
    void statusTyped(const QString& text);
    void dataTyped(int which, const QString& text);

    const TDisplaySettings& display_;
    uint8_t status_ = 0x90;
    uint8_t data1_ = 0;
    uint8_t data2_ = 0;
    bool locked_ = false;
    int listKind_ = -1;

    QComboBox* function_;
    QLabel* statusLabel_;
    TNumberSpin* statusSpin_;
    QLabel* channelLabel_;
    TNumberSpin* channelSpin_;
    QGroupBox* data1Group_;
    TNumberSpin* data1Spin_;
    QLabel* nameLabel_;
    QComboBox* nameList_;
    QGroupBox* data2Group_;
    TNumberSpin* data2Spin_;
    QCheckBox* onBox_;
};

// The caption of data 2 of a control change, by controller number (data 1).
const char* ControllerValueCaption(int controller);

}  // namespace cadenzo
