// brindle: the key-map editor. "brindle [KEYMAP]" edits the key map named (the sequencer's
// "Keymap Editor" passes its "current.kbm"); without one it starts from the program folder's
// "current.kbm", untitled. It plays the keys through its own output ports and hands them to the
// sequencer when the user switches there.

#include <QApplication>
#include <QSettings>

#include "apps/brindle/BrindleContext.h"
#include "apps/brindle/KeyMapForm.h"
#include "apps/widgets/SessionAdapter.h"
#include "apps/widgets/WindowPlace.h"
#include "platform/ProgramFolder.h"
#include "platform/qt/QtPortExchange.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Larkspur Sound Works");
    QApplication::setApplicationName("Brindle");
    // The sequencer's settings: the SoundFont of the built-in synthesizer and how notes end.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Larkspur Sound Works",
                       "Cadenzo");
    cadenzo::TOutputDeviceOptions devices;
    devices.SoundFont = settings.value("Synthesizer/SoundFont").toString().toStdString();
    cadenzo::TBrindleContext context(devices, cadenzo::OutputSettingsPath(),
                                     std::make_unique<cadenzo::TQtPortExchange>("brindle"));

    cadenzo::TKeyMapForm form(context, QString::fromStdString(cadenzo::ProgramFolder().string()));
    form.ReleaseStyle.UseNoteOff =
        settings.value("Note Editor Options/Use Note Off", false).toBool();
    form.ReleaseStyle.OffVelocity =
        settings.value("Note Editor Options/New Off Velocity", 64).toInt();
    const QStringList args = QCoreApplication::arguments().mid(1);
    // The window first: taking the ports may ask the other programs, which can take a while.
    cadenzo::TWindowPlace::Restore(form, settings, "Brindle");
    form.show();
    form.Start(args.isEmpty() ? QString() : args.front());
    const auto session =
        cadenzo::TSessionAdapter::Join(form, "Brindle", qEnvironmentVariable("NSM_URL"));
    const int result = QApplication::exec();
    cadenzo::TWindowPlace::Save(form, settings, "Brindle");
    return result;
}
