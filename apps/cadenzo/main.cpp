// cadenzo: the sequencer. "cadenzo [--play] [--capture FILE] [--page PAGE] [--xg-editor KIND]
// [SONG]" opens the song at start (and plays it); --capture plays into FILE instead of the
// ports: every message with its time; --page opens on a page (notes, controls, tracks, events,
// measures, tempo, sysex), --xg-editor an XG editor window (system, multi-eq, effect1, effect2,
// multipart, ad-part, drum-setup, qs300), for scripts and screenshots.

#include <QApplication>
#include <QSettings>
#include <cstdio>

#include "apps/cadenzo/CadenzoContext.h"
#include "apps/cadenzo/CadenzoForm.h"
#include "apps/cadenzo/xg/XGEditors.h"
#include "platform/ProgramFolder.h"
#include "platform/qt/QtPortExchange.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Larkspur Sound Works");
    QApplication::setApplicationName("Cadenzo");
    QApplication::setApplicationVersion("0.1");
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Larkspur Sound Works",
                       "Cadenzo");

    QStringList args = QCoreApplication::arguments().mid(1);
    const bool play = args.removeAll("--play") > 0;
    cadenzo::TOutputDeviceOptions devices;
    devices.SoundFont = settings.value("Synthesizer/SoundFont").toString().toStdString();
    if (const qsizetype at = args.indexOf("--capture"); at >= 0 && at + 1 < args.size()) {
        // Then only into the file: what was sent can be read back exactly.
        devices.CaptureFile = args[at + 1].toStdString();
        devices.Synthesizer = false;
        devices.SystemPorts = false;
        args.remove(at, 2);
    }
    QString page;
    if (const qsizetype at = args.indexOf("--page"); at >= 0) {
        if (at + 1 >= args.size()) {
            std::fprintf(stderr, "cadenzo: --page needs a page: %s\n",
                         qPrintable(cadenzo::TCadenzoForm::PageNames().join(", ")));
            return 2;
        }
        page = args[at + 1].toLower();
        args.remove(at, 2);
        if (!cadenzo::TCadenzoForm::PageNames().contains(page)) {
            std::fprintf(stderr, "cadenzo: unknown page \"%s\"; the pages are %s\n",
                         qPrintable(page),
                         qPrintable(cadenzo::TCadenzoForm::PageNames().join(", ")));
            return 2;
        }
    }
    cadenzo::TXGEditorKind xgEditor = cadenzo::xeMain;
    if (const qsizetype at = args.indexOf("--xg-editor"); at >= 0) {
        const char* const kinds =
            "system, multi-eq, effect1, effect2, multipart, ad-part, drum-setup, qs300";
        if (at + 1 >= args.size()) {
            std::fprintf(stderr, "cadenzo: --xg-editor needs a window: %s\n", kinds);
            return 2;
        }
        xgEditor = cadenzo::XGEditorKindOfName(args[at + 1].toLower().toStdString());
        if (xgEditor == cadenzo::xeMain) {
            std::fprintf(stderr, "cadenzo: unknown XG editor \"%s\"; the editors are %s\n",
                         qPrintable(args[at + 1]), kinds);
            return 2;
        }
        args.remove(at, 2);
    }
    // An installed program's folder gets the default patch list and column set at first start.
    cadenzo::CopyDefaultFiles(cadenzo::ProgramFolder(), cadenzo::SharedDataFolder(),
                              {"vpp.dfl", "tcs.dfl"});
    // Captured into a file, the program holds no device another program could need.
    std::unique_ptr<cadenzo::TPortExchange> exchange;
    if (devices.CaptureFile.empty())
        exchange = std::make_unique<cadenzo::TQtPortExchange>("cadenzo");
    cadenzo::TCadenzoContext context(devices, cadenzo::OutputSettingsPath(), nullptr,
                                     std::move(exchange));

    cadenzo::TCadenzoForm form(context, settings);
    form.Start(args.isEmpty() ? QString() : args.front());
    if (!page.isEmpty()) {
        if (form.PageAvailable(page)) {
            form.ShowPage(page);
        } else {
            std::fprintf(stderr,
                         "cadenzo: the %s page is not available yet; showing the events "
                         "page\n",
                         qPrintable(page));
            form.ShowPage("events");
        }
    }
    form.show();
    if (xgEditor != cadenzo::xeMain) form.XGEditors().ShowEditor(xgEditor);
    if (play) form.PlayAtStart();
    return QApplication::exec();
}
