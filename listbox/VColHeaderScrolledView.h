// The header strip of a column group of the grid (0 locked, 1 scrolling):
// a list header control (a child of the strip) with one item per column of
// the group, and one for the filler column in the group that holds it
// (the scrolling one). Each column keeps its item's identifier. The strip
// keeps the items in step with the columns: titles, widths and limits,
// resizable and visible flags, movable beyond the fixed columns, and the
// look of each item from its header (sort indicator, title resolved by the
// controller, font, colour and alignments).
// Thread rule: main task only, as the grid.
#pragma once

#include <cstdint>

#include "platform/gui/VCellView.h"

namespace ovak {
class VListHeader;
}   // namespace ovak

class VGridColumn;
class VGridHeader;
class VGridView;

class VColHeaderScrolledView : public ovak::VCellScrolledView {
public:
    VColHeaderScrolledView(VGridView* inView, int32_t inGroup);
    [[nodiscard]] std::unique_ptr<ovak::VView> Clone() const override { return nullptr; }

    int32_t GetGroup() const { return fGroup; }
    // Creates the list header and its items (once).
    void DoFinalizeInit();
    ovak::VListHeader* GetListHeader() const { return fListHeader; }

    // With inRebuild every item is made again (each column keeping its new
    // identifier); without, each column's item is found and set again.
    void Synchronize(bool inRebuild);
    // Columns inserted behind the fixed and locked blocks: their items are
    // inserted where they go and the others stand; anything else (or items
    // out of step with the columns) rebuilds every item.
    void SynchronizeInserted(int32_t inAt, int32_t inCount);
    // Column n's item set again from its column (nothing when another
    // strip holds it).
    void SynchronizeColumn(int32_t inColumn);
    // The look of column n's item from its header; nothing for the filler.
    void UpdateItem(int32_t inColumn, const VGridHeader* inHeader, bool inShowSort, bool inState);

    // After the toolbox work the list header follows the strip's virtual
    // size and position.
    void SetVirtualSizeBy(double inDw, double inDh, bool inRedraw) override;
    void SetVirtualPosBy(double inDx, double inDy, bool inRedraw) override;
    void SetCoordsBy(double inDx, double inDy, double inDw, double inDh, bool inRedraw) override;

    // Column changes (absolute column numbers); a column of another group
    // is not this strip's.
    void SetColumnWidth(size_t inColumn, int16_t inWidth) override;
    void SetColumnVisible(size_t inColumn, bool inVisible) override;
    // A new item for the column at the 0-based place of the strip.
    void InsertColumnItem(size_t inPlace, VGridColumn* inColumn);
    void DeleteColumnItem(const VGridColumn* inColumn);
    void MoveColumnItem(const VGridColumn* inColumn, size_t inPlace);

private:
    void PlaceListHeader();
    bool Holds(int32_t inColumn) const;
    int32_t AppendColumnItem(int32_t inColumn, VGridColumn* inColumn_, size_t inPlace);
    void SetFromColumn(int32_t inColumn, const VGridColumn& inObject);

    VGridView* fGridView;
    int32_t fGroup;
    ovak::VListHeader* fListHeader = nullptr;   // a child of the strip
};
