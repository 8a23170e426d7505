// The list box form objects as the grid sees them: the grid only asks
// which kind its controller is (any list box, a list box on arrays, a list
// box on a selection or a collection) and the few calls below.
// Thread rule: main task only.
#pragma once

#include <cstdint>

#include "listbox/IGridViewController.h"

class VDataSource;
struct calcrec;

class VFormGrid : public IGridViewController {
public:
    ~VFormGrid() override = default;

    // What linked list boxes exchange: the row height in pixels, the row
    // count and the vertical scroll position of the rows in pixels.
    struct LbLinkedParameters {
        int32_t fRowHeight = 0;
        int32_t fRowCount = 0;
        double fVerticalPosition = 0;
    };
    // The linked counterparts the form's link manager calls on every list
    // box of its group; none by default.
    virtual void GetLinkedParameters(LbLinkedParameters& /*outParameters*/) const {}
    virtual void SetLinkedParameters(const LbLinkedParameters& /*inParameters*/) {}
    // Scrolls by amounts of the unit (a positive vertical amount goes down).
    virtual void ScrollLinked(ovak::EScrollUnit /*inUnit*/, int32_t /*inHorizontal*/, int32_t /*inVertical*/) {}
    // Shows a row; whether the rows moved.
    virtual bool ShowRowLinked(int32_t /*inRow*/) { return false; }
    virtual void SelectRowLinked(int32_t /*inRow*/) {}
    virtual void SetElem0Linked(int32_t /*inPosition*/) {}

    // A temporary (unnamed) variable of a language type in the form's
    // context, owned by the caller; null where the list box has no context.
    virtual VDataSource* CreateDynamicDataSourceVariable(uint8_t /*inType*/, bool /*inArray*/) { return nullptr; }
    // A data source for the named variable of that range (0 local, 1
    // process, 2 interprocess) in the form's context, owned by the caller;
    // null where the list box has no context.
    virtual VDataSource* CreateDataSourceVariable(uint8_t /*inRange*/, const ovak::VString& /*inName*/)
    {
        return nullptr;
    }
    // A data source evaluating the tokenized expression (which stays the
    // caller's) in the form's context, owned by the caller; null where the
    // list box has no context.
    virtual VDataSource* CreateDataSourceFromExpression(calcrec** /*inFormula*/) { return nullptr; }
    // The tokens of an expression text in the form's database and language,
    // a new handle for the caller (DisposeFormula); null when it does not
    // tokenize or the list box has no context.
    virtual calcrec** TokenizeExpression(const ovak::VString& /*inText*/) { return nullptr; }
    // Whether the rows come from a selection, an entity selection or a
    // collection rather than from arrays.
    virtual bool IsOverRecords() const { return false; }
};

// A list box on arrays.
class VFormGrid_Array : public VFormGrid {
public:
    // Turns a view cell position into the data cell position of a
    // hierarchical list box; unchanged otherwise.
    virtual void GetDataCellPosition(int32_t& /*ioRow*/, int32_t& /*ioColumn*/) {}
};

// A list box on a selection, an entity selection or a collection.
class VFormGrid_Field : public VFormGrid {
public:
    bool IsOverRecords() const override { return true; }
    // Marks the row data cache as stale.
    void TouchDataCache() override { ++fDataCacheTouches; }
    int32_t GetDataCacheTouches() const { return fDataCacheTouches; }

private:
    int32_t fDataCacheTouches = 0;
};
