#pragma once
// Output devices for the window tests: no synthesizer and no system ports, only a capture
// device that writes what the program sends, one message a line, into a file.

#include <QString>

#include "play/OutputDevices.h"

namespace cadenzo::test {

inline TOutputDeviceOptions CaptureOnly(const QString& file) {
    TOutputDeviceOptions options;
    options.Synthesizer = false;
    options.SystemPorts = false;
    options.CaptureFile = file.toStdString();
    return options;
}

}  // namespace cadenzo::test
