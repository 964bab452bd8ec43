#include "apps/cadenzo/xg/QS300Form.h"

#include <QBoxLayout>
#include <QLabel>

namespace cadenzo {

TQS300Form::TQS300Form(TXGEditorEnvironment& environment, QWidget* parent)
    : TXGEditorWindow(xeQS300, environment, parent) {
    auto* note = new QLabel("The QS300 voices of the song are edited here in a coming version.");
    note->setObjectName("qs300Frame");
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    Body()->addWidget(note, 1);
    resize(760, 420);
}

}  // namespace cadenzo
