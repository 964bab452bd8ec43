#pragma once
// What every page of the main window offers the window: the Edit menu's common commands and
// whether each can run now, its own Edit submenu, what Space does over it, and the view mode
// the sequence keeps while the page is in front. The window asks the page in front and knows
// no page by kind for any of these.

#include <array>
#include <cstdint>
#include <functional>

#include "seq/ViewMode.h"

class QMenu;

namespace cadenzo {

enum class TEditCommand : uint8_t {
    Cut,
    Copy,
    Paste,
    PasteBefore,
    PasteAfter,
    Delete,
    SelectAll,
    Properties,
};

class TMainPage {
public:
    virtual ~TMainPage() = default;
    bool CanRun(TEditCommand command) const {
        const TOffer& offer = offers_[static_cast<size_t>(command)];
        return offer.Run && (!offer.Can || offer.Can());
    }
    // Runs a command the page can run now; others do nothing.
    void Run(TEditCommand command) {
        if (CanRun(command)) offers_[static_cast<size_t>(command)].Run();
    }
    // Space over the page: true when the page took it (a note or a value drawn at the
    // pointer); otherwise Space plays.
    virtual bool TakeSpace() { return false; }
    // The page's own commands in the Edit submenu the window made for it.
    virtual void FillEditMenu(QMenu* /*menu*/) {}
    virtual TViewMode ViewMode() const = 0;

protected:
    // The page takes a command: run does it, can says whether it can now (always without).
    void Offer(TEditCommand command, std::function<void()> run, std::function<bool()> can = {}) {
        offers_[static_cast<size_t>(command)] = {std::move(run), std::move(can)};
    }

private:
    struct TOffer {
        std::function<void()> Run;
        std::function<bool()> Can;
    };
    std::array<TOffer, size_t(TEditCommand::Properties) + 1> offers_;
};

}  // namespace cadenzo
