/*
 * Builds the "Move System Exclusives" dialog and carries out its answer. Both combo boxes list "No
 * change" ahead of the given names, so combo index i+1 stands for port or track i. Choice() turns
 * the two indexes and the checked radio button into a TChoice. SysExEventsOf turns a scope into a
 * list of events taken from the grid or the sequence. MoveSysExEvents checks the choice, gathers
 * those events and hands them to the sequence's MoveSysEx in one call.
 */
#include "apps/cadenzo/sysex/MoveSysExDlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "apps/cadenzo/sysex/SysExGrid.h"
#include "seq/MidiSeq.h"

namespace cadenzo {

TMoveSysExDlg::TMoveSysExDlg(const QStringList& portNames, const QStringList& trackNames,
                             int selectedRows, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Move System Exclusives");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    port_ = new QComboBox;
    port_->setObjectName("moveToPort");
    port_->addItem("No change");
    port_->addItems(portNames);
    track_ = new QComboBox;
    track_->setObjectName("moveToTrack");
    track_->addItem("No change");
    track_->addItems(trackNames);
    track_->setMinimumContentsLength(24);
    form->addRow("To Port", port_);
    form->addRow("To Track", track_);
    layout->addLayout(form);

    auto* group = new QGroupBox("Move ");
    auto* groupLayout = new QVBoxLayout(group);
    scope_ = new QButtonGroup(this);
    const char* captions[] = {"Current Event Only", "Selected Range", "Initial Events",
                              "All Events"};
    // The radio buttons' ids are the TScope values, so the captions must stay in enum order for
    // checkedId() to read back as a scope.
    for (int scope = msCurrentEvent; scope <= msAllEvents; ++scope) {
        auto* button = new QRadioButton(captions[scope]);
        scope_->addButton(button, scope);
        groupLayout->addWidget(button);
    }
    layout->addWidget(group);
    // More than one selected row preselects moving the selection; otherwise only the current row
    // is preselected.
    SetScope(selectedRows > 1 ? msSelectedRange : msCurrentEvent);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

TMoveSysExDlg::TChoice TMoveSysExDlg::Choice() const {
    // Subtracting one turns "No change" at index 0 into -1: the third port entry, index 2, gives
    // port 1. checkedId() is -1 when no button is checked, and max maps that to msCurrentEvent.
    return {port_->currentIndex() - 1, track_->currentIndex() - 1,
            static_cast<TScope>(std::max(0, scope_->checkedId()))};
}

void TMoveSysExDlg::SetScope(TScope scope) {
    scope_->button(scope)->setChecked(true);
}

QRadioButton* TMoveSysExDlg::ScopeButton(TScope scope) const {
    return static_cast<QRadioButton*>(scope_->button(scope));
}

std::vector<TTrackEvent*> SysExEventsOf(TMidiSeq& seq, const TSysExGrid& grid, int port,
                                        TMoveSysExDlg::TScope scope) {
    switch (scope) {
        case TMoveSysExDlg::msCurrentEvent:
            // A grid with no current row gives an empty list, which MoveSysExEvents treats as
            // nothing to do.
            if (TTrackEvent* current = grid.CurrentEvent()) return {current};
            return {};
        case TMoveSysExDlg::msSelectedRange:
            return grid.SelectedEvents();
        case TMoveSysExDlg::msInitialEvents:
            return seq.InitialSysEx(port);
        case TMoveSysExDlg::msAllEvents: {
            TSysExTrack& list = seq.SysExTrackOfPort(port);
            return {list.begin(), list.end()};
        }
    }
    return {};
}

bool MoveSysExEvents(TMidiSeq& seq, const TSysExGrid& grid, int shownPort,
                     const TMoveSysExDlg::TChoice& choice) {
    if (choice.ToPort < 0 && choice.ToTrack < 0) return false;
    // Example: with shown port 2, ToPort 2 and the track left unchanged, the messages would stay
    // where they are, so the call returns false.
    if (choice.ToTrack < 0 && choice.ToPort == shownPort) return false;
    const std::vector<TTrackEvent*> events = SysExEventsOf(seq, grid, shownPort, choice.Scope);
    if (events.empty()) return false;
    seq.MoveSysEx(events, choice.ToPort, choice.ToTrack);
    return true;
}

}  // namespace cadenzo
