/*
 * Turns the four keyboard switches, held as outside bools, into checkable Options items. Each item
 * writes its bool on click, except the keyboard item, which goes through the program's callback.
 * Every item is rechecked whenever the menu opens.
 */
#include "apps/widgets/KeyboardSwitchItems.h"

#include <QAction>
#include <QMenu>

namespace cadenzo {

TKeyboardSwitchItems::TKeyboardSwitchItems(QMenu* menu, const TSwitches& switches,
                                           std::function<void(bool)> setKeyboardEnabled,
                                           const QString& transposeCaption)
    : QObject(menu), switches_(switches) {
    // No target: the program switches the keyboard itself and may refuse, so after the callback
    // the item is checked again from the switch.
    keyboard_ = add(menu, "optionsKeyboard", "&Keyboard Enabled", nullptr);
    connect(keyboard_, &QAction::triggered, this,
            [this, set = std::move(setKeyboardEnabled)](bool on) {
                set(on);
                keyboard_->setChecked(*switches_.KeyboardEnabled);
            });
    channelOverride_ =
        add(menu, "optionsChannelOverride", "Keyboard Channel Override", switches.ChannelOverride);
    transpose_ = add(menu, "optionsTranspose", transposeCaption, switches.TransposeEnabled);
    transposeSync_ =
        add(menu, "optionsTransposeSync", "Transpose Sync Enabled", switches.TransposeSync);
    // The switches also change outside the menu, so the checks are refreshed each time it opens.
    connect(menu, &QMenu::aboutToShow, this, &TKeyboardSwitchItems::Show);
    Show();
}

QAction* TKeyboardSwitchItems::add(QMenu* menu, const char* name, const QString& caption,
                                   bool* target) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    action->setCheckable(true);
    // The pointed-to bools must outlive the menu, which owns this object.
    if (target) connect(action, &QAction::triggered, this, [target](bool on) { *target = on; });
    return action;
}

void TKeyboardSwitchItems::Show() {
    keyboard_->setChecked(*switches_.KeyboardEnabled);
    channelOverride_->setChecked(*switches_.ChannelOverride);
    transpose_->setChecked(*switches_.TransposeEnabled);
    transposeSync_->setChecked(*switches_.TransposeSync);
}

}  // namespace cadenzo
