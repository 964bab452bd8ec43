/*
 * Builds the XG tool button: clicking it opens a menu at once. The menu has one action for each
 * editor kind, with tags from 1 to XGEditorKindCount; each action passes its tag to open. Below a
 * separator come the set-up actions, a hidden voice-saving action, and Close, which calls close.
 * Every action gets an object name, so code elsewhere can find it by name.
 */
#include "apps/cadenzo/sysex/XGPopUp.h"

#include <QMenu>
#include <QToolButton>

#include "apps/cadenzo/xg/XGEditorState.h"

namespace cadenzo {

QToolButton* MakeXGPopUp(std::function<void()> close, std::function<void(int tag)> open) {
    // The button has no parent, so the caller owns it. The menu is parented to the button and goes
    // away with it.
    auto* button = new QToolButton;
    button->setObjectName("xgButton");
    button->setText("XG");
    button->setToolTip("XG editors");
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    menu->setObjectName("xgMenu");
    // Tags start at 1. The loop casts each tag to TXGEditorKind to get the button text.
    for (int tag = 1; tag <= XGEditorKindCount; ++tag) {
        QAction* item = menu->addAction(
            QString::fromStdString(XGEditorButtonText(static_cast<TXGEditorKind>(tag))));
        item->setObjectName(QString("xgWindow%1").arg(tag));
        item->setData(tag);
        // The button is the connection's context, so the connection ends when the button is
        // destroyed. Each lambda holds its own copy of open, and an empty open is ignored.
        QObject::connect(item, &QAction::triggered, button, [open, tag] {
            if (open) open(tag);
        });
    }
    menu->addSeparator();
    // No handler is connected here; the object name is how the action is found later.
    menu->addAction("Send XG Set-up")->setObjectName("xgSendSetup");
    menu->addAction("Load XG Set-up from .syx...")->setObjectName("xgLoadSetup");
    QAction* saveVoices = menu->addAction("Save Voices to Library");
    saveVoices->setObjectName("xgSaveVoices");
    saveVoices->setVisible(false);
    QAction* closeItem = menu->addAction("Close");
    closeItem->setObjectName("xgClose");
    QObject::connect(closeItem, &QAction::triggered, button, [close = std::move(close)] {
        if (close) close();
    });
    button->setMenu(menu);
    return button;
}

}  // namespace cadenzo
