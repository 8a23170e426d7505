// VGridPropertiesList: the list box properties that the grid reads through
// its model (boolean properties by number, and per column).
// Thread rule: main task only.
#pragma once

#include <cstdint>

class VGridColumn;
class VGridModel;

namespace ovak {
class VValueSingle;
}

// The property numbers, the language's too.
enum EGridProperty : int32_t {
    kGridProp_HeadersShown = 0,
    kGridProp_HeaderHeight = 1,
    kGridProp_FootersShown = 8,
    kGridProp_FooterHeight = 9,
    kGridProp_SelectionMode = 10,
    kGridProp_ColumnResizingMode = 11,
    kGridProp_TruncateWithEllipsis = 12,
    kGridProp_WordWrap = 14,
    kGridProp_ColumnResizable = 15,
    // True when the list box hides the system highlight.
    kGridProp_HideSystemHighlight = 16,
    kGridProp_DoubleClickAction = 18,
    kGridProp_Sortable = 20,
    kGridProp_DisplayType = 21,
    kGridProp_BackgroundColorExpression = 22,
    kGridProp_FontColorExpression = 23,
    kGridProp_FontStyleExpression = 24,
    kGridProp_ColumnMinWidth = 25,
    kGridProp_ColumnMaxWidth = 26,
    kGridProp_MultiStyle = 30,
    // True when the list box (or a column) has the automatic row height.
    kGridProp_AutomaticRowHeight = 31,
    kGridProp_MetaInfoExpression = 32,
    kGridProp_Last = 32,
};

class VGridPropertiesList {
public:
    VGridPropertiesList(VGridModel* inModel, bool inHighlightMode) : fModel(inModel), fHighlightMode(inHighlightMode)
    {
    }

    bool GetBoolProperty(EGridProperty inProperty) const;
    // The column is 1-based.
    bool GetColumnBoolProperty(EGridProperty inProperty, int32_t inColumn) const;

    // The list box level reading: a new value for the caller (a number as
    // a long integer, booleans 0 or 1; a text property as a text), -1 for
    // a number above the last; null for a property with no value here.
    [[nodiscard]] ovak::VValueSingle* GetProperty(EGridProperty inProperty) const;
    // The list box level setting; ignored for a number above the last, a
    // property that cannot be set, and a boolean other than 0 or 1.
    void SetProperty(EGridProperty inProperty, const ovak::VValueSingle* inValue);
    // One column's reading (-1 for a number that is no column property).
    [[nodiscard]] ovak::VValueSingle* GetColumnProperty(EGridProperty inProperty, const VGridColumn* inColumn) const;
    void SetColumnProperty(EGridProperty inProperty, VGridColumn* inColumn, const ovak::VValueSingle* inValue);

    // The flag that the list box bag stores as "highlight_mode".
    bool GetHighlightMode() const { return fHighlightMode; }
    void SetHighlightMode(bool inOn) { fHighlightMode = inOn; }

private:
    // Whether any column of the view has the boolean column property.
    bool _GetAllColumnBoolProperty(EGridProperty inProperty) const;
    // The column property set on every column of the view.
    void _SetAllColumnProperty(EGridProperty inProperty, const ovak::VValueSingle* inValue);

    VGridModel* fModel;
    bool fHighlightMode;
};
