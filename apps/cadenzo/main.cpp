// cadenzo: the sequencer.

#include <QApplication>

#include "apps/cadenzo/CadenzoContext.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Larkspur Sound Works");
    QApplication::setApplicationName("Cadenzo");
    cadenzo::TCadenzoContext context({}, {});
    return 0;
}
