// How long the sequencer's window takes to show a song: from the start of the program (and, again
// and again, from making its objects) to the window drawn with the demo song, and from opening
// the largest corpus file to its event list drawn. Runs offscreen unless QT_QPA_PLATFORM says
// otherwise; the figures made again and again are the medians of five runs.

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "apps/cadenzo/CadenzoContext.h"
#include "apps/cadenzo/CadenzoForm.h"
#include "bench/CorpusFiles.h"

using namespace cadenzo;

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Draws the window now, as the screen would.
void drawn(QWidget& window) {
    QApplication::processEvents();
    window.grab();
}

}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    double firstStart = 0;
    QTemporaryDir dir;
    const QString demo = QString(CADENZO_DEMO_DIR) + "/demo-song.mid";
    const QString largest =
        QString::fromStdString(bench::LargestMidiFile(bench::CorpusValidFolder()).string());

    TOutputDeviceOptions devices;
    devices.Synthesizer = false;
    devices.SystemPorts = false;
    std::vector<double> starts, opens;
    for (int run = 0; run < 5; ++run) {
        QSettings store(dir.filePath("settings.ini"), QSettings::IniFormat);
        QElapsedTimer timer;
        timer.start();
        TCadenzoContext context(devices, {}, std::make_unique<TMemoryClipboard>());
        TCadenzoForm form(context, store);
        form.Start(demo);
        form.show();
        drawn(form);
        starts.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (run == 0) firstStart = static_cast<double>(sinceStart.nsecsElapsed()) / 1e6;
        if (largest.isEmpty()) continue;
        timer.restart();
        form.OpenFile(largest);
        drawn(form);
        opens.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::printf(
        "program start (the application object included) to the window drawn with the "
        "demo song: %.1f ms\n",
        firstStart);
    std::printf(
        "making the program's objects to the window drawn with the demo song: %.1f ms "
        "(median of 5)\n",
        median(starts));
    if (opens.empty())
        std::printf("no corpus file (set CADENZO_CORPUS_DIR): opening not measured\n");
    else
        std::printf("opening %s to its event list drawn: %.1f ms (median of 5)\n",
                    largest.toStdString().c_str(), median(opens));
    return 0;
}
