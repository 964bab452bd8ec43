#include "apps/cadenzo/sysex/XGPopUp.h"

#include <QMenu>
#include <QToolButton>

namespace cadenzo {

QToolButton* MakeXGPopUp(std::function<void()> close, std::function<void(int tag)> open) {
    auto* button = new QToolButton;
    button->setObjectName("xgButton");
    button->setText("XG");
    button->setToolTip("XG editors");
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    menu->setObjectName("xgMenu");
    const char* const windows[] = {"System",    "Multi Eq", "Effect 1",   "Effect 2",
                                   "MultiPart", "A/D Part", "Drum Setup", "QS300"};
    for (int tag = 1; tag <= 8; ++tag) {
        QAction* item = menu->addAction(windows[tag - 1]);
        item->setObjectName(QString("xgWindow%1").arg(tag));
        item->setData(tag);
        QObject::connect(item, &QAction::triggered, button, [open, tag] {
            if (open) open(tag);
        });
    }
    menu->addSeparator();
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
