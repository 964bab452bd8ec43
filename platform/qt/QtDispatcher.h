#pragma once
// The main loop of a Qt program as the model's dispatcher: posted work runs as a queued call on
// the application's thread, synchronised calls block until it ran there. Needs a running
// QCoreApplication.

#include "platform/Dispatcher.h"

namespace cadenzo {

class TQtDispatcher final : public TDispatcher {
public:
    void Post(std::function<void()> work) override;
    // From the application's own thread the work runs at once (waiting for itself would hang).
    void CallSync(std::function<void()> work) override;
};

}  // namespace cadenzo
