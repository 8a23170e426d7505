// The binary form editor's copies in rows and columns: the duplicate-many
// dialog's grid or a matrix's cells, with the copies' names and variables
// numbered by cell, the confirmation of a large grid and its progress
// window, all one undo step.
#include <algorithm>
#include <string>
#include <vector>

#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/layoutDialogs/detail/DuplicateManyDelegate.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/shared/detail/VLayoutNames.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "opening/progress/V8ZProgressIndicator.h"
#include "platform/gui/XMacEvent.h"
#include "platform/mac/IFFChunks.h"
#include "platform/ipc/VTask.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

// Copies the selected objects of the current page into a grid of cells, where the cell at column
// 1, row 1 is the original itself. DuplicateMany takes the grid from the static settings of
// DuplicateManyDelegate and runs DuplicateCell for each original through WalkCells.
// DuplicateOnMatrix fills those same settings from a matrix object, calls DuplicateMany and then
// puts them back. The packed form of the current original is kept between cells in fDupBytes, with
// fDupBytesOf telling whose bytes they are.
constexpr VUndoLayout::UndoSTRID kLydu_UndoDuplicate = 9, kLydu_UndoDuplicateOnMatrix = 18;

bool lydu_IsMatrix(const ::LayoutObject* inObject) { return dynamic_cast<const MatrixObject*>(inObject) != nullptr; }

}   // namespace

LayoutEditor::ProgressMaker LayoutEditor::sProgressMaker = nullptr;

// Makes the copy for one cell, shifted by the given distances. A false result goes back through
// WalkCells and makes DuplicateMany undo the whole command.
bool LayoutEditor::DuplicateCell(int16_t inColumn, int16_t inRow, int16_t inRows, int16_t inColumns, int16_t inDH,
                                 int16_t inDV, bool inColumnOrder, bool inNumbering, ::LayoutObject* inOriginal)
{
    if (inColumn == 1 && inRow == 1)
        return true;
    if (fDocument == nullptr || inOriginal == nullptr)
        return false;
    // The original is packed once and each copy read back from it.
    if (fDupBytesOf != inOriginal) {
        fDupBytes.clear();
        // Cleared before packing, so that a failed pack cannot leave incomplete bytes marked as
        // belonging to an object.
        fDupBytesOf = nullptr;
        if (VIFFPackObjectForm({inOriginal}, IFF_MakeID("OBJS"), fDupBytes) != kIFFOkay)
            return false;
        fDupBytesOf = inOriginal;
    }
    ::LayoutObject* copy = nullptr;
    const int32_t read =
        VIFFReadObjectForm(fDupBytes.data(), fDupBytes.size(), IFF_MakeID("OBJS"), [&copy](::LayoutObject* inObject) {
            if (copy == nullptr)
                copy = inObject;
            else
                VIFFDeleteChain(inObject);
        });
    // The copy is not in the form yet, so whatever was read must be deleted here.
    if (read != kIFFOkay || copy == nullptr) {
        VIFFDeleteChain(copy);
        return false;
    }
    Rect bounds = copy->GetBounds();
    bounds.left = int16_t(bounds.left + inDH);
    bounds.right = int16_t(bounds.right + inDH);
    bounds.top = int16_t(bounds.top + inDV);
    bounds.bottom = int16_t(bounds.bottom + inDV);
    copy->SetBounds(bounds);
    if (inNumbering) {
        // Numbers start at 1 with the original's cell. With 3 rows and 4 columns, column 2, row 3
        // gets 3 + 3 * 1 = 6 in column order and 2 + 4 * 2 = 10 otherwise.
        const int number = inColumnOrder ? inRow + inRows * (inColumn - 1) : inColumn + inColumns * (inRow - 1);
        if (auto* var = dynamic_cast<VarObject*>(copy))
            MakeNewName(var->fVariable, number);
        VString name = inOriginal->GetName();
        MakeNewName(name, number);
        copy->SetName(name);
    } else {
        // Without numbering the copy takes a name of its own in the form.
        VString name = inOriginal->GetName();
        copy->SetName(VString());
        fDocument->AcceptObjectName(name, copy);
    }
    fDocument->InsertObjectAfter(copy, inOriginal);
    copy->SelectObject();
    return true;
}

// Everything that can refuse the command comes before StartUndoCommand, so a cancelled dialog or
// an empty selection leaves no undo step.
void LayoutEditor::DuplicateMany(bool inFromMatrix)
{
    if (fDocument == nullptr || !IsUnlocked())
        return;
    if (!inFromMatrix && !DuplicateManyDelegate::Show(fDocument->CountVars() > 0))
        return;
    const int16_t columns = DuplicateManyDelegate::sHCopies, rows = DuplicateManyDelegate::sVCopies;
    // A grid of 1 by 1 sums to 2 and holds only the original. The separate tests catch pairs such
    // as 0 and 5, whose sum would pass.
    if (columns + rows < 3 || columns < 1 || rows < 1)
        return;
    std::vector<::LayoutObject*> originals;
    // The matrix only describes the grid when the command comes from it, so it is not copied along
    // with the objects.
    for (::LayoutObject* o = fDocument->GetFirstObject(fDocument->GetCurrentPage()); o != nullptr;
         o = o->GetNextObject())
        if (o->IsSelected() && !(inFromMatrix && lydu_IsMatrix(o)))
            originals.push_back(o);
    if (originals.empty())
        return;
    // Counted in 64 bits: 32767 by 32767 cells for 3 objects already exceeds 32 bits.
    const int64_t copies = int64_t(columns) * int64_t(rows) * int64_t(originals.size());
    VRefPtr<VProgressIndicator> progress;
    if (!DuplicateManyDelegate::ConfirmMany(copies, int64_t(columns) * rows, sProgressMaker, progress))
        return;
    // Closing a text edit may start an undo step of its own, so it must happen before the
    // duplication's step begins.
    CloseEdit(true);
    fDocument->StartUndoCommand(inFromMatrix ? kLydu_UndoDuplicateOnMatrix : kLydu_UndoDuplicate);
    const int16_t mode = DuplicateManyDelegate::sNumMode;
    const bool numbering = mode != 0;
    bool stopped = false;
    int64_t lastYield = VProgressIndicator::NowMs();
    // From the last object back, so that copies never meet the walk.
    for (auto it = originals.rbegin(); it != originals.rend() && !stopped; ++it) {
        ::LayoutObject* original = *it;
        stopped = !DuplicateManyDelegate::WalkCells(
            progress.Get(), lastYield, [&](int16_t inColumn, int16_t inRow, bool inColumnOrder) {
                // Offsets count from the original: with a horizontal offset of 50, column 3 lies
                // 100 to the right.
                return DuplicateCell(
                    inColumn, inRow, rows, columns, int16_t((inColumn - 1) * DuplicateManyDelegate::sHOffset),
                    int16_t((inRow - 1) * DuplicateManyDelegate::sVOffset), inColumnOrder, numbering, original);
            });
        // The original's variable takes number 1, that of its own cell, only after its copies are
        // made, since they build their names from the unnumbered one.
        if (!stopped && numbering)
            if (auto* var = dynamic_cast<VarObject*>(original))
                MakeNewName(var->fVariable, 1);
    }
    // The cache is matched by address alone, so bytes kept past this command could be reused for
    // an object that has since changed.
    fDupBytes.clear();
    fDupBytesOf = nullptr;
    if (progress)
        progress->EndSession();
    if (stopped) {
        // Nothing of a stopped duplication stays, nor a step to redo it.
        (void)fDocument->GetUndo().Undo(false);
    } else {
        ++fDocument->GetHeader().geometryStamp;
        fDocument->SetDirty(true);
    }
    RedrawContent();
    UpdateMenusAndTools();
}

void LayoutEditor::DuplicateOnMatrix()
{
    if (fDocument == nullptr)
        return;
    // The dialog shares these settings, so the matrix's values must last only for this call.
    const int16_t saved[] = {DuplicateManyDelegate::sHCopies, DuplicateManyDelegate::sVCopies,
                             DuplicateManyDelegate::sHOffset, DuplicateManyDelegate::sVOffset,
                             DuplicateManyDelegate::sNumMode};
    DuplicateManyDelegate::sNumMode = XMacEvent::IsCurrentShiftKeyDown() ? 2 : 1;
    for (::LayoutObjectIterator it(fDocument->GetFirstObject(fDocument->GetCurrentPage()), true, true, false);
         ::LayoutObject* o = it.GetCurrent(); it.Advance())
        if (const auto* matrix = dynamic_cast<const MatrixObject*>(o)) {
            // At least 1, because both counts are divisors below.
            const int16_t matrixRows = std::max<int16_t>(matrix->GetRows(), 1);
            const int16_t matrixColumns = std::max<int16_t>(matrix->GetColumns(), 1);
            DuplicateManyDelegate::sVCopies = matrixRows;
            DuplicateManyDelegate::sHCopies = matrixColumns;
            // The cell size is the step between copies, in whole units: a width of 203 over 4
            // columns gives 50.
            DuplicateManyDelegate::sHOffset = int16_t(matrix->GetWidth() / matrixColumns);
            DuplicateManyDelegate::sVOffset = int16_t(matrix->GetHeight() / matrixRows);
            break;
        }
    DuplicateMany(true);
    DuplicateManyDelegate::sHCopies = saved[0];
    DuplicateManyDelegate::sVCopies = saved[1];
    DuplicateManyDelegate::sHOffset = saved[2];
    DuplicateManyDelegate::sVOffset = saved[3];
    DuplicateManyDelegate::sNumMode = saved[4];
}

}   // namespace ovak
