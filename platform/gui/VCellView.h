// Cell views: a grid of cells in rows under named columns of given widths.
// A cell owns a list of frames drawn at the cell's place (they are not in
// the view tree); a cell scrolled view is the scroll view of such a grid,
// whose column operations its subclasses define.
// Thread rule: main task only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gui/VScrollView.h"
#include "toolbox/VList.h"

namespace ovak {

class VCellColumn {
public:
    VCellColumn() = default;
    VCellColumn(int16_t inWidth, const VString& inName) : fWidth(inWidth), fName(inName) {}
    int16_t GetWidth() const { return fWidth; }
    void SetWidth(int16_t inWidth) { fWidth = inWidth; }
    const VString& GetName() const { return fName; }
    void SetName(const VString& inName) { fName = inName; }

private:
    int16_t fWidth = 0;
    VString fName;
};

// A cell: the frames it shows (owned), in drawing order.
class VCell : public VObject {
public:
    VCell() = default;
    VCell(const VCell& inSource);   // clones the frames
    VCell& operator=(const VCell&) = delete;
    ~VCell() override = default;

    VFrame* AddFrame(std::unique_ptr<VFrame> inFrame);
    VIndex GetFrameCount() const { return fFrames.GetCount(); }
    VListPtrOf<VFrame*>& GetFrames() { return fFrames; }
    const VListPtrOf<VFrame*>& GetFrames() const { return fFrames; }
    // Draws the frames at their bounds in the cell (the context is in the
    // cell's coordinates).
    void Draw(VGraphicContext& ioContext, const VRegion& inRegion) const;

private:
    VListPtrOf<VFrame*> fFrames;
};

class VCellView : public VFrame {
public:
    explicit VCellView(const VRect& inBounds, double inRowHeight = 17);
    VCellView(const VCellView& inSource);   // columns and cells (copied) too
    [[nodiscard]] std::unique_ptr<VView> Clone() const override { return VFrameCloner<VCellView>::Clone(*this); }

    size_t GetColumnCount() const { return fColumns.size(); }
    VCellColumn* GetColumn(size_t inIndex) { return inIndex < fColumns.size() ? &fColumns[inIndex] : nullptr; }
    void AddColumn(const VCellColumn& inColumn);
    size_t GetRowCount() const { return fRows.size(); }
    // Appends a row of empty cells (one per column); its index.
    size_t AddRow();
    VCell* GetCell(size_t inRow, size_t inColumn) const;
    double GetRowHeight() const { return fRowHeight; }
    // The cell's rectangle (local); empty outside the grid.
    VRect GetCellRect(size_t inRow, size_t inColumn) const;
    // The cell under the point; false outside every cell.
    bool FindCell(const VPoint& inLocal, size_t& outRow, size_t& outColumn) const;

    void DrawSelf(VGraphicContext& ioContext, const VRegion& inRegion) override;

    // Settings that subclasses make before the view lays its frames out:
    // each raises a pending flag that the layout applies, so a description
    // read before finalisation keeps what it said.
    enum : uint32_t {
        kCellPending_HasColHeaders = 0x01,
        kCellPending_HasColFooters = 0x02,
        kCellPending_HasRowHeaders = 0x04,
        kCellPending_ShowHScrollBar = 0x08,
        kCellPending_ShowVScrollBar = 0x10,
    };
    uint32_t GetPendingFlags() const { return fSettings.fPending; }
    bool HasPendingFlag(uint32_t inFlag) const { return (fSettings.fPending & inFlag) != 0; }
    void SetPendingFlag(uint32_t inFlag, bool inOn)
    {
        fSettings.fPending = inOn ? (fSettings.fPending | inFlag) : (fSettings.fPending & ~inFlag);
    }

    void SetDefaultRowHeight(double inHeight) { fRowHeight = inHeight; }
    int32_t GetCellSelectionMode() const { return fSettings.fSelectionMode; }
    void SetCellSelectionMode(int32_t inMode) { fSettings.fSelectionMode = inMode; }
    bool HasColHeaders() const { return fSettings.fHasColHeaders; }
    void SetHasColHeaders(bool inOn) { fSettings.fHasColHeaders = inOn; }
    bool IsColHeadersShown() const { return fSettings.fShowColHeaders; }
    void ShowColHeaders(bool inOn) { fSettings.fShowColHeaders = inOn; }
    bool HasColFooters() const { return fSettings.fHasColFooters; }
    void SetHasColFooters(bool inOn) { fSettings.fHasColFooters = inOn; }
    bool IsColFootersShown() const { return fSettings.fShowColFooters; }
    void ShowColFooters(bool inOn) { fSettings.fShowColFooters = inOn; }
    bool HasRowHeaders() const { return fSettings.fHasRowHeaders; }
    void SetHasRowHeaders(bool inOn) { fSettings.fHasRowHeaders = inOn; }
    bool IsRowHeadersShown() const { return fSettings.fShowRowHeaders; }
    void ShowRowHeaders(bool inOn) { fSettings.fShowRowHeaders = inOn; }
    double GetColHeadersHeight() const { return fSettings.fColHeadersHeight; }
    void SetColHeadersHeight(double inHeight) { fSettings.fColHeadersHeight = inHeight; }
    double GetColFootersHeight() const { return fSettings.fColFootersHeight; }
    void SetColFootersHeight(double inHeight) { fSettings.fColFootersHeight = inHeight; }

private:
    std::vector<VCellColumn> fColumns;
    std::vector<std::vector<std::unique_ptr<VCell>>> fRows;
    double fRowHeight;
    struct Settings {
        uint32_t fPending = 0;
        int32_t fSelectionMode = 3;
        bool fHasColHeaders = true;
        bool fShowColHeaders = true;
        bool fHasColFooters = false;
        bool fShowColFooters = true;
        bool fHasRowHeaders = false;
        bool fShowRowHeaders = false;
        double fColHeadersHeight = 17;
        double fColFootersHeight = 17;
    } fSettings;
};

// The scroll view of a cell grid. The column operations do nothing here:
// subclasses that manage columns define them.
class VCellScrolledView : public VScrollView {
public:
    explicit VCellScrolledView(const VRect& inBounds) : VScrollView(inBounds) {}
    VCellScrolledView(const VCellScrolledView&) = default;
    [[nodiscard]] std::unique_ptr<VView> Clone() const override
    {
        return VFrameCloner<VCellScrolledView>::Clone(*this);
    }

    virtual void SetColumnWidth(size_t, int16_t) {}
    virtual void SetColumnVisible(size_t, bool) {}
    virtual void InsertColumn(size_t, const VCellColumn&) {}
    virtual void DeleteColumn(size_t) {}
    virtual void MoveColumn(size_t, size_t) {}
    virtual bool CanDrag() const { return true; }
};

}  // namespace ovak
