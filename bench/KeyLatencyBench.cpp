// Latency of the computer keyboard: from a key event reaching the sequencer's window to its MIDI
// message reaching the output device.
//
// The main window runs offscreen with the capture device as its only port and the shipped key
// map. A typist thread posts key presses and releases (Z, X, C, ... in turn) to the window at
// irregular intervals of 2 to 8 ms and notes when each was posted; the main thread sleeps in
// its event loop as it does while a musician plays. Every key event gives one message, which
// the capture device stamps as it arrives; the latency is the stamp less the posting time.
// Beside it a reference thread sleeps to absolute 1 ms deadlines and records its own lateness:
// the machine's pauses show in both, so the program is judged by what it adds. Prints the
// median, 99th percentile and maximum of both, in milliseconds.
//
// Usage: key_latency_bench [--keys N]   (N key events, 4000 by default)

#include <time.h>

#include <QApplication>
#include <QInputDevice>
#include <QKeyEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "apps/cadenzo/CadenzoContext.h"
#include "apps/cadenzo/CadenzoForm.h"
#include "platform/Clipboard.h"
#include "platform/midi/MidiDevice.h"

using namespace cadenzo;

namespace {

struct TFigures {
    double Median = 0, P99 = 0, Max = 0;
};

TFigures figures(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    const auto at = [&v](double p) {
        return v[std::min(v.size() - 1, static_cast<size_t>(p * double(v.size() - 1) + 0.5))];
    };
    return {at(0.5), at(0.99), v.back()};
}

int64_t nowUs() {
    return TMonotonicClock::System().NowMicroseconds();
}

}  // namespace

int main(int argc, char** argv) {
    int keys = 4000;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--keys") == 0) keys = std::max(2, std::atoi(argv[i + 1]));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QSettings store(dir.filePath("settings.ini"), QSettings::IniFormat);
    TOutputDeviceOptions devices;
    devices.Synthesizer = false;
    devices.SystemPorts = false;
    const QString capture = dir.filePath("sent.txt");
    devices.CaptureFile = capture.toStdString();
    TCadenzoContext context(devices, {}, std::make_unique<TMemoryClipboard>());
    TCadenzoForm form(context, store);
    form.Start();
    form.show();
    QApplication::setActiveWindow(&form);
    if (!context.Outputs.OpenAll()) {
        std::fprintf(stderr, "key_latency_bench: the capture device cannot be opened\n");
        return 1;
    }
    QWidget* target = form.centralWidget();
    QInputDevice::primaryKeyboard();  // made here, not by the first key event in the typist

    std::atomic<bool> stop{false};
    std::vector<double> reference;
    std::thread referenceThread([&] {
        timespec next{};
        clock_gettime(CLOCK_MONOTONIC, &next);
        while (!stop) {
            next.tv_nsec += 1000000;
            if (next.tv_nsec >= 1000000000) {
                next.tv_nsec -= 1000000000;
                ++next.tv_sec;
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            reference.push_back(static_cast<double>(now.tv_sec - next.tv_sec) * 1000 +
                                static_cast<double>(now.tv_nsec - next.tv_nsec) / 1e6);
        }
    });

    // The lower row's letters in turn, each pressed and released.
    static const Qt::Key row[] = {Qt::Key_Z, Qt::Key_X, Qt::Key_C, Qt::Key_V,
                                  Qt::Key_B, Qt::Key_N, Qt::Key_M};
    std::vector<int64_t> posted(static_cast<size_t>(keys));
    std::atomic<bool> typed{false};
    std::thread typist([&] {
        std::mt19937 random(7);
        std::uniform_int_distribution<int> pause(2000, 8000);
        for (int i = 0; i < keys; ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
            const Qt::Key key = row[(i / 2) % 7];
            const QEvent::Type type = i % 2 == 0 ? QEvent::KeyPress : QEvent::KeyRelease;
            posted[static_cast<size_t>(i)] = nowUs();
            QCoreApplication::postEvent(target, new QKeyEvent(type, key, Qt::NoModifier));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        typed = true;
    });
    QTimer done;
    QObject::connect(&done, &QTimer::timeout, &app, [&typed] {
        if (typed) QCoreApplication::quit();
    });
    done.start(20);
    QApplication::exec();
    typist.join();
    stop = true;
    referenceThread.join();

    // The capture's lines: "<microseconds> <bytes...>", one per key event.
    std::vector<double> latency;
    std::ifstream in(capture.toStdString());
    std::string line;
    size_t index = 0;
    while (std::getline(in, line) && index < posted.size()) {
        std::istringstream words(line);
        int64_t us = 0;
        words >> us;
        latency.push_back(double(us - posted[index++]) / 1000.0);
    }
    if (latency.size() != posted.size()) {
        std::fprintf(stderr, "key_latency_bench: %zu messages for %zu key events\n", latency.size(),
                     posted.size());
        return 1;
    }
    const TFigures keysFigures = figures(latency);
    const TFigures referenceFigures = figures(reference);
    std::printf("key events                 %d\n", keys);
    std::printf("key to device (ms)         median %.3f  p99 %.3f  max %.3f\n", keysFigures.Median,
                keysFigures.P99, keysFigures.Max);
    std::printf("reference lateness (ms)    median %.3f  p99 %.3f  max %.3f\n",
                referenceFigures.Median, referenceFigures.P99, referenceFigures.Max);
    std::printf("p99 above the reference    %.3f ms (target: under 2 ms)\n",
                keysFigures.P99 - referenceFigures.P99);
    return 0;
}
