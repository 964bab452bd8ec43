// cadenzo: the sequencer. "cadenzo [--play] [--capture FILE] [--page PAGE] [--xg-editor KIND]
// [SONG]" opens the song at start (and plays it); --capture plays into FILE instead of the
// ports: every message with its time; --page opens on a page (notes, controls, tracks, events,
// measures, tempo, sysex), --xg-editor an XG editor window (system, multi-eq, effect1, effect2,
// multipart, ad-part, drum-setup, qs300), for scripts and screenshots.

#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include "apps/cadenzo/CadenzoContext.h"
#include "apps/cadenzo/CadenzoForm.h"
#include "apps/cadenzo/xg/XGEditors.h"
#include "apps/widgets/SessionAdapter.h"
#include "platform/ProgramFolder.h"
#include "platform/qt/QtPortExchange.h"
#include "platform/qt/QtQuitSignals.h"
#include "seq/MidiSeq.h"
#include "seq/RecoveryCopy.h"
#include "seq/Transport.h"

namespace {

// The terminal's answer to saving the changes: true only for yes; a terminal that hung up
// gives none.
bool terminalSaysSave(const std::string& name) {
    if (!isatty(STDIN_FILENO)) return false;
    std::cerr << "cadenzo: save the changes to " << name << "? [y/N] " << std::flush;
    std::string answer;
    return static_cast<bool>(std::getline(std::cin, answer)) && !answer.empty() &&
           (answer[0] == 'y' || answer[0] == 'Y');
}

// A signal ends the program as closing it would, without asking through a window: the ports
// fall silent, the changes of the XG editors go into the song, a song not saved is saved when
// a terminal says so (SIGHUP) or else kept as a recovery copy, and the program ends in order
// (its hand-over socket goes with it).
void quitOnSignal(int signal, cadenzo::TCadenzoContext& context, cadenzo::TCadenzoForm& form) {
    context.Transport->Shutdown();
    form.XGEditors().WriteBack();
    cadenzo::TMidiSeq& seq = *context.Seq;
    if (seq.Modified) {
        try {
            if (signal == SIGHUP && !seq.FileName.empty() && terminalSaysSave(seq.FileName)) {
                seq.SaveFile(seq.FileName);
            } else {
                const auto kept = cadenzo::KeepRecoveryCopy(seq, cadenzo::ProgramFolder());
                std::fprintf(stderr, "cadenzo: the song was not saved; it is kept as %s\n",
                             kept.c_str());
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "cadenzo: the unsaved song could not be kept: %s\n", e.what());
        }
    }
    QCoreApplication::exit(128 + signal);
}

// Tells of the song a former session kept when it was made to end.
void tellOfRecoveryCopy(QWidget* window) {
    const auto kept = cadenzo::TakeRecoveryNotice(cadenzo::ProgramFolder());
    if (!kept) return;
    auto* box = new QMessageBox(QMessageBox::Information, "Cadenzo",
                                "The program was ended while a song was not saved. It was kept "
                                "as:\n" +
                                    QString::fromStdString(kept->string()),
                                QMessageBox::Ok, window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

}  // namespace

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
        std::string kindList;
        for (int kind = 1; kind <= cadenzo::XGEditorKindCount; ++kind)
            kindList += (kind > 1 ? ", " : "") +
                        cadenzo::XGEditorName(static_cast<cadenzo::TXGEditorKind>(kind));
        const char* const kinds = kindList.c_str();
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
    const auto session =
        cadenzo::TSessionAdapter::Join(form, "Cadenzo", qEnvironmentVariable("NSM_URL"));
    cadenzo::TQtQuitSignals quitSignals;
    QObject::connect(&quitSignals, &cadenzo::TQtQuitSignals::Received,
                     [&](int signal) { quitOnSignal(signal, context, form); });
    QTimer::singleShot(0, &form, [&form] { tellOfRecoveryCopy(&form); });
    return QApplication::exec();
}
