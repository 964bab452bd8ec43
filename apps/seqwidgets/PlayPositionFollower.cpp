/*
 * Throttles the transport's position reports for one view: a follower object parented to the owner
 * subscribes, and passes a tick to show only once 40 ms have passed since the last tick it showed.
 */
#include "apps/seqwidgets/PlayPositionFollower.h"

#include <QElapsedTimer>
#include <QObject>

#include "seq/Transport.h"

namespace cadenzo {

namespace {

constexpr qint64 ShownEveryMs = 40;

// Lives as a child of the view, so that the subscription ends with it.
class TPositionFollower final : public QObject {
public:
    TPositionFollower(TTransport& transport, QObject* owner, std::function<void(int32_t)> show)
        : QObject(owner), show_(std::move(show)) {
        subscription_ = transport.PositionChanged.Subscribe([this](int32_t tick) {
            // The timer starts invalid, so the first report always shows; reports that come inside
            // the gap are dropped, not delayed.
            if (shown_.isValid() && shown_.elapsed() < ShownEveryMs) return;
            shown_.start();
            show_(tick);
        });
    }

private:
    std::function<void(int32_t)> show_;
    QElapsedTimer shown_;
    TListenerSubscription subscription_;
};

}  // namespace

void FollowPlayPosition(TTransport& transport, QObject* owner,
                        std::function<void(int32_t tick)> show) {
    new TPositionFollower(transport, owner, std::move(show));
}

}  // namespace cadenzo
