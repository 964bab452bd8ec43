// The kit editor: makes and edits the note, drum and control kits that name the rows of the
// sequencer's editors. Started by the sequencer's "Kit Editor" command with the program's folder
// as working folder; a kit file named on the command line opens at once.

#include <QApplication>

#include "apps/quorra/KitForm.h"
#include "apps/widgets/SessionAdapter.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Larkspur Sound Works");
    QApplication::setApplicationName("Quorra");
    cadenzo::TKitForm form;
    const QStringList args = QApplication::arguments();
    if (args.size() > 1) form.OpenFile(args[1]);
    form.show();
    const auto session =
        cadenzo::TSessionAdapter::Join(form, "Quorra", qEnvironmentVariable("NSM_URL"));
    return QApplication::exec();
}
