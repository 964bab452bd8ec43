#pragma once
// The rows of the QS300 window's element grid: the parameters of the element shown, either all
// 80 (each value followed by its byte in hexadecimal, as the dump holds it) or only those that
// have no control of their own on the element page. Stores go through the window's value
// source, so they edit and send the voice as its other controls do. Qt-free.

#include <vector>

#include "apps/cadenzo/xg/GridRows.h"

namespace cadenzo {

class TQS300ValueSource;

class TElementRows final : public TGridRows {
public:
    explicit TElementRows(TQS300ValueSource& source);

    // All parameters, or only those edited nowhere but in the grid.
    void ShowAll(bool all);
    bool ShowsAll() const { return all_; }
    // The element parameter a row shows.
    int Param(int row) const { return params_[static_cast<size_t>(row)]; }

    int Count() const override { return static_cast<int>(params_.size()); }
    std::string Name(int row) const override;
    int Min(int row) const override;
    int Max(int row) const override;
    int Value(int row) const override;
    int Default(int row) const override;
    std::string Text(int row) const override;
    bool Store(int row, int value) override;
    [[nodiscard]] TListenerSubscription Subscribe(std::function<void()> changed) override;

private:
    TQS300ValueSource& source_;
    bool all_ = false;
    std::vector<int> params_;
    TListeners<> listeners_;
    TListenerSubscription sourceChanges_;
};

}  // namespace cadenzo
