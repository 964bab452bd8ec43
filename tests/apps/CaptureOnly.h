#pragma once
// Output devices for the window tests: no synthesizer and no system ports, and at most a capture
// device that writes what the program sends, one message a line, into a file.

#include <QString>

#include "play/OutputDevices.h"

namespace cadenzo::test {

inline TOutputDeviceOptions NoOutputDevices() {
    TOutputDeviceOptions options;
    options.Synthesizer = false;
    options.SystemPorts = false;
    return options;
}

inline TOutputDeviceOptions CaptureOnly(const QString& file) {
    TOutputDeviceOptions options = NoOutputDevices();
    options.CaptureFile = file.toStdString();
    return options;
}

}  // namespace cadenzo::test
