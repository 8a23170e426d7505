// VGridPropertiesList: the list box properties that the grid reads through
// its model (boolean properties by number, and per column).
// Thread rule: main task only.
#pragma once

#include <cstdint>

class VGridModel;

enum EGridProperty : int32_t {
    // True when the list box hides the system highlight.
    kGridProp_HideSystemHighlight = 16,
    // True when the list box (or a column) has the automatic row height.
    kGridProp_AutomaticRowHeight = 31,
};

class VGridPropertiesList {
public:
    VGridPropertiesList(VGridModel* inModel, bool inHighlightMode) : fModel(inModel), fHighlightMode(inHighlightMode)
    {
    }

    bool GetBoolProperty(EGridProperty inProperty) const;
    // The column is 1-based.
    bool GetColumnBoolProperty(EGridProperty inProperty, int32_t inColumn) const;

    // The flag that the list box bag stores as "highlight_mode".
    bool GetHighlightMode() const { return fHighlightMode; }
    void SetHighlightMode(bool inOn) { fHighlightMode = inOn; }

private:
    VGridModel* fModel;
    bool fHighlightMode;
};
