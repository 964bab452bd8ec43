#pragma once
// Where a bound control reads, stores and hears its value: the XG memory for the XG editors'
// controls, a QS300 voice for the voice editor's. A control names its value by an address
// (a table, an offset in it and a size in bytes) that only its source interprets, so that the
// same track bar, grid and envelope work over either. Qt-free.

#include <algorithm>
#include <functional>
#include <string>

#include "core/Listeners.h"

namespace cadenzo {

struct TParamAddress {
    int Table = 0;   // the XG memory: TXGParamTables
    int Offset = 0;  // the position in the table
    int Size = 1;    // 1, 2 or 4 bytes
};

// What a source announces: one value changed, or (All) anything may have changed, such as
// another part being chosen or the memory being loaded.
struct TValueChange {
    bool All = true;
    int Table = 0;
    int Offset = -1;  // -1: every offset of the table
    int Size = 0;

    static TValueChange Everything() { return {}; }
    // Whether the change may have touched the value at the address.
    bool Touches(const TParamAddress& address) const {
        if (All) return true;
        if (Table != address.Table) return false;
        return Offset < 0 || (address.Offset < Offset + std::max(Size, 1) &&
                              address.Offset + address.Size > Offset);
    }
};

class TValueSource {
public:
    using TListener = std::function<void(const TValueChange& change)>;

    virtual ~TValueSource() = default;

    // Whether the module has the value (a control for a value it lacks is hidden).
    virtual bool IsAvailable(const TParamAddress& address) const = 0;
    virtual int Value(const TParamAddress& address) const = 0;
    // -1 when the value has none.
    virtual int Default(const TParamAddress& address) const = 0;
    // Stores the value and sends it to the module; false when nothing was stored.
    virtual bool Store(const TParamAddress& address, int value) = 0;
    // Whether stores are taken now (the control's window is the editor in front).
    virtual bool Accepts() const = 0;
    // The value as a musician reads it, by a value-text rule.
    virtual std::string Text(const TParamAddress& address, int value, int rule) const = 0;
    [[nodiscard]] virtual TListenerSubscription Subscribe(TListener listener) = 0;
};

}  // namespace cadenzo
