// Cells, columns and the cell grid: layout by column widths and row
// height, and the drawing of each cell's frames at its place.
#include "platform/gui/VCellView.h"

#include <cmath>

#include "platform/graphics/VGraphicContext.h"

namespace ovak {

VCell::VCell(const VCell& inSource) : VObject()
{
    VListIteratorOf<VFrame*> it(const_cast<VListPtrOf<VFrame*>*>(&inSource.fFrames));
    for (VFrame* f = it.First(); f != nullptr; f = it.Next()) {
        std::unique_ptr<VView> copy = f->Clone();
        if (auto* frame = dynamic_cast<VFrame*>(copy.get())) {
            (void)copy.release();
            AddFrame(std::unique_ptr<VFrame>(frame));
        }
    }
}

VFrame* VCell::AddFrame(std::unique_ptr<VFrame> inFrame)
{
    if (inFrame == nullptr || inFrame->GetParent() != nullptr)
        return nullptr;
    VFrame* frame = inFrame.get();
    if (!fFrames.AddAfterElement(frame, nullptr))
        return nullptr;   // the list keeps nothing: inFrame deletes it
    (void)inFrame.release();
    return frame;
}

void VCell::Draw(VGraphicContext& ioContext, const VRegion& inRegion) const
{
    VListIteratorOf<VFrame*> it(const_cast<VListPtrOf<VFrame*>*>(&fFrames));
    for (VFrame* f = it.First(); f != nullptr; f = it.Next()) {
        if (!inRegion.Overlaps(f->GetBounds()))
            continue;
        ioContext.SaveContext();
        ioContext.Translate(f->GetBounds().x, f->GetBounds().y);
        VRegion r = inRegion;
        r.Offset(-f->GetBounds().x, -f->GetBounds().y);
        f->Draw(ioContext, r);
        (void)ioContext.RestoreContext();
    }
}

VCellView::VCellView(const VRect& inBounds, double inRowHeight)
    : VFrame(inBounds), fRowHeight(inRowHeight > 0 ? inRowHeight : 1)
{
    SetName("cells");
}

VCellView::VCellView(const VCellView& inSource)
    : VFrame(inSource), fColumns(inSource.fColumns), fRowHeight(inSource.fRowHeight), fSettings(inSource.fSettings)
{
    for (const auto& row : inSource.fRows) {
        std::vector<std::unique_ptr<VCell>> copy;
        for (const auto& cell : row)
            copy.push_back(std::make_unique<VCell>(*cell));
        fRows.push_back(std::move(copy));
    }
}

void VCellView::AddColumn(const VCellColumn& inColumn)
{
    fColumns.push_back(inColumn);
    for (auto& row : fRows)
        row.push_back(std::make_unique<VCell>());
    Invalidate();
}

size_t VCellView::AddRow()
{
    std::vector<std::unique_ptr<VCell>> row;
    for (size_t i = 0; i < fColumns.size(); ++i)
        row.push_back(std::make_unique<VCell>());
    fRows.push_back(std::move(row));
    Invalidate(GetCellRect(fRows.size() - 1, 0));
    return fRows.size() - 1;
}

VCell* VCellView::GetCell(size_t inRow, size_t inColumn) const
{
    if (inRow >= fRows.size() || inColumn >= fRows[inRow].size())
        return nullptr;
    return fRows[inRow][inColumn].get();
}

VRect VCellView::GetCellRect(size_t inRow, size_t inColumn) const
{
    if (inRow >= fRows.size() || inColumn >= fColumns.size())
        return {};
    double x = 0;
    for (size_t i = 0; i < inColumn; ++i)
        x += std::max<int16_t>(0, fColumns[i].GetWidth());
    return {x, double(inRow) * fRowHeight, double(std::max<int16_t>(0, fColumns[inColumn].GetWidth())), fRowHeight};
}

bool VCellView::FindCell(const VPoint& inLocal, size_t& outRow, size_t& outColumn) const
{
    if (inLocal.x < 0 || inLocal.y < 0)
        return false;
    auto row = size_t(std::floor(inLocal.y / fRowHeight));
    if (row >= fRows.size())
        return false;
    double x = 0;
    for (size_t c = 0; c < fColumns.size(); ++c) {
        double w = std::max<int16_t>(0, fColumns[c].GetWidth());
        if (inLocal.x >= x && inLocal.x < x + w) {
            outRow = row;
            outColumn = c;
            return true;
        }
        x += w;
    }
    return false;
}

void VCellView::DrawSelf(VGraphicContext& ioContext, const VRegion& inRegion)
{
    for (size_t r = 0; r < fRows.size(); ++r) {
        for (size_t c = 0; c < fColumns.size(); ++c) {
            VRect cell = GetCellRect(r, c);
            if (cell.IsEmpty() || !inRegion.Overlaps(cell))
                continue;
            ioContext.SaveContext();
            ioContext.ClipRect(cell);
            ioContext.Translate(cell.x, cell.y);
            VRegion local = inRegion;
            local.Offset(-cell.x, -cell.y);
            fRows[r][c]->Draw(ioContext, local);
            (void)ioContext.RestoreContext();
        }
    }
}

}  // namespace ovak
