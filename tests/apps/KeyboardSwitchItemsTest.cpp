// The keyboard's switches in an Options menu: the items set the switches, show changes made
// elsewhere when the menu opens, and leave switching the keyboard itself to the program.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "apps/widgets/KeyboardSwitchItems.h"

namespace cadenzo {
namespace {

TEST(KeyboardSwitchItems, SetTheSwitchesAndShowThemAsTheyAre) {
    bool keyboard = true, override_ = false, transpose = false, sync = true;
    bool portsFree = false;  // the program cannot take the ports: the keyboard stays off
    QMenu menu;
    TKeyboardSwitchItems items(
        &menu, {&keyboard, &override_, &transpose, &sync},
        [&](bool on) { keyboard = on && portsFree; }, "&Transpose Enabled");
    auto item = [&](const char* name) { return menu.findChild<QAction*>(name); };
    ASSERT_TRUE(item("optionsTranspose"));
    EXPECT_EQ(item("optionsTranspose")->text(), "&Transpose Enabled");
    EXPECT_TRUE(item("optionsKeyboard")->isChecked());
    EXPECT_TRUE(item("optionsTransposeSync")->isChecked());

    item("optionsChannelOverride")->trigger();
    item("optionsTranspose")->trigger();
    item("optionsTransposeSync")->trigger();
    EXPECT_TRUE(override_);
    EXPECT_TRUE(transpose);
    EXPECT_FALSE(sync);

    item("optionsKeyboard")->trigger();  // off
    EXPECT_FALSE(keyboard);
    item("optionsKeyboard")->trigger();  // on, refused
    EXPECT_FALSE(keyboard);
    EXPECT_FALSE(item("optionsKeyboard")->isChecked());

    // Set elsewhere (the keyboard track's properties): shown when the menu opens.
    transpose = false;
    portsFree = true;
    keyboard = true;
    emit menu.aboutToShow();
    EXPECT_FALSE(item("optionsTranspose")->isChecked());
    EXPECT_TRUE(item("optionsKeyboard")->isChecked());
}

}  // namespace
}  // namespace cadenzo
