#pragma once
// The computer keyboard's switches as checkable items of a program's Options menu, for every
// program that plays a key map: "&Keyboard Enabled", "Keyboard Channel Override" and the two
// transpose switches. The switches are also set elsewhere (the keyboard track's properties,
// the options dialog), so the items show them again each time the menu opens.

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QMenu;

namespace cadenzo {

class TKeyboardSwitchItems : public QObject {
    Q_OBJECT
public:
    struct TSwitches {
        bool* KeyboardEnabled;
        bool* ChannelOverride;
        bool* TransposeEnabled;
        bool* TransposeSync;
    };
    // Switching the keyboard itself on or off is the program's (it takes or gives the ports);
    // the item shows what the switch is afterwards. transposeCaption: the program's caption of
    // the transpose item.
    TKeyboardSwitchItems(QMenu* menu, const TSwitches& switches,
                         std::function<void(bool)> setKeyboardEnabled,
                         const QString& transposeCaption);
    // Checks the items as the switches are now.
    void Show();

private:
    QAction* add(QMenu* menu, const char* name, const QString& caption, bool* target);

    TSwitches switches_;
    QAction* keyboard_;
    QAction* channelOverride_;
    QAction* transpose_;
    QAction* transposeSync_;
};

}  // namespace cadenzo
