// velmont: the voice/patch/preset editor. "velmont [FILE]" opens a patch list (".pmp"), or
// imports a SoundFont (".sf2") or DLS collection (".dls") as a new list. The sequencer's
// "Voice/Patch/Preset Editor" command starts it from the sequencer's folder, where the default
// list "vpp.dfl" and the help are.

#include <QApplication>
#include <QSettings>

#include "apps/velmont/VPPForm.h"
#include "apps/widgets/SessionAdapter.h"
#include "patches/BankImport.h"
#include "platform/ProgramFolder.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Larkspur Sound Works");
    QApplication::setApplicationName("Velmont");
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Larkspur Sound Works",
                       "Velmont");
    // An installed program's folder gets the default patch list at first start.
    cadenzo::CopyDefaultFiles(cadenzo::ProgramFolder(), cadenzo::SharedDataFolder(), {"vpp.dfl"});

    cadenzo::TVPPForm form(QString::fromStdString(cadenzo::ProgramFolder().string()), &settings);
    const QStringList args = QApplication::arguments();
    if (args.size() > 1) {
        if (cadenzo::BankKindOfFileName(args[1].toStdString()))
            form.ImportFile(args[1]);
        else
            form.OpenFile(args[1]);
    }
    form.show();
    const auto session =
        cadenzo::TSessionAdapter::Join(form, "Velmont", qEnvironmentVariable("NSM_URL"));
    return QApplication::exec();
}
