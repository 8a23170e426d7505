// VGridColumn: one column of a list box grid as the grid view holds it:
// its width, whether it shows, its column model and the mark that tells
// the automatic row heights to measure its cells again.
// Thread rule: main task only.
#pragma once

#include <cstdint>

class VGridColumnModel;

class VGridColumn {
public:
    explicit VGridColumn(VGridColumnModel* inModel = nullptr) : fModel(inModel) {}

    VGridColumnModel* GetColumnModel() const { return fModel; }
    void SetColumnModel(VGridColumnModel* inModel) { fModel = inModel; }
    int16_t GetWidth() const { return fWidth; }
    void SetWidth(int16_t inWidth)
    {
        if (inWidth != fWidth)
            fNeedsRowHeightUpdate = true;
        fWidth = inWidth;
    }
    bool IsHidden() const { return fHidden; }
    void SetHidden(bool inHidden)
    {
        if (inHidden != fHidden)
            fNeedsRowHeightUpdate = true;
        fHidden = inHidden;
    }
    // Set when the column's cells may need another height.
    bool NeedsRowHeightUpdate() const { return fNeedsRowHeightUpdate; }
    void SetNeedsRowHeightUpdate(bool inOn) { fNeedsRowHeightUpdate = inOn; }

private:
    VGridColumnModel* fModel;
    int16_t fWidth = 120;
    bool fHidden = false;
    bool fNeedsRowHeightUpdate = true;
};
