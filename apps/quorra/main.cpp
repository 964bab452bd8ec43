// The kit editor: makes and edits the note, drum and control kits that name the rows of the
// sequencer's editors. Started by the sequencer's "Kit Editor" command with the program's folder
// as working folder; a kit file named on the command line opens at once.

#include <QApplication>
#include <QSettings>

#include "apps/quorra/KitForm.h"
#include "apps/widgets/SessionAdapter.h"
#include "apps/widgets/WindowPlace.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Larkspur Sound Works");
    QApplication::setApplicationName("Quorra");
    // The suite's settings, which keep where the window was left.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Larkspur Sound Works",
                       "Cadenzo");
    cadenzo::TKitForm form;
    const QStringList args = QApplication::arguments();
    if (args.size() > 1) form.OpenFile(args[1]);
    cadenzo::TWindowPlace::Restore(form, settings, "Quorra");
    form.show();
    const auto session =
        cadenzo::TSessionAdapter::Join(form, "Quorra", qEnvironmentVariable("NSM_URL"));
    const int result = QApplication::exec();
    cadenzo::TWindowPlace::Save(form, settings, "Quorra");
    return result;
}
