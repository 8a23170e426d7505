// The project form editor's copies in rows and columns: the grid of the
// duplicate-many dialog, the copies' data sources numbered by cell when
// they are plain variables, the method-file question asked once for all,
// the confirmation of a large grid and its progress window, all one undo
// step that a stop takes back whole. And the data sources of the selection
// numbered in a row through the rename-variables dialog.
#include <set>
#include <string>
#include <vector>

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/detail/VJsonLayoutObjectProps_Formula.h"
#include "formeditor/layoutDialogs/detail/DuplicateManyDelegate.h"
#include "formeditor/layoutDialogs/detail/RenameVariablesDelegate.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "formeditor/shared/detail/VLayoutNames.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "opening/progress/V8ZProgressIndicator.h"
#include "platform/ipc/VTask.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

// Fills a grid with copies of the selected widgets, and numbers the data sources of a selection.
// DuplicateMany collects the originals, asks for the grid and has DuplicateCell make one copy per
// cell, then numbers the original itself last. The undo step is opened before the first copy, so a
// stopped run can be undone in one go and its copies deleted. RenameVariables walks the selection
// in document order and appends a number to each name. Both paths ask NumberedDataSource which
// sources may be renamed, so fields and expressions keep their text.
constexpr VUndoLayout::UndoSTRID kUndoDuplicate = 9;
constexpr ::LayoutObject::ObjectProperty kDataSource = 241;

using DataSourceFormula = _VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString>;

// The widget's data source when numbering renames it: a plain variable
// (formula kind 2) with a text.
bool NumberedDataSource(VJSONLayoutDocument& inDocument, VJsonLayoutObject& inObject, VString& outText)
{
    if (!inObject.CanHandleFormula(0))
        return false;
    inObject.GetFormula(0, outText);
    if (outText.IsEmpty())
        return false;
    // A scratch formula classifies the text, so the widget itself is not touched. It is given the
    // widget's database and source table before the text, as the kind is judged in that context.
    DataSourceFormula probe;
    probe.SetFormulaContext(inDocument.GetDatabase(), inObject.GetSourceTable());
    probe._SetTextForAnalysis(outText);
    return probe.GetFormulaKind() == DataSourceFormula::kFormula_Variable;
}

}   // namespace

// Null until something sets it; DuplicateMany passes it on to ConfirmMany as it stands.
LayoutEditor_JSONForm::ProgressMaker LayoutEditor_JSONForm::sProgressMaker = nullptr;

// Makes the copy for one cell, counted from 1. A false result means that no copy could be made,
// and DuplicateMany treats a walk that ends in false as stopped. The offsets are distances from
// the original, not from the neighbouring cell.
bool LayoutEditor_JSONForm::DuplicateCell(short inColumn, short inRow, short inRows, short inColumns, short inDH,
                                          short inDV, unsigned char inColumnOrder, unsigned char inNumbering,
                                          VJsonLayoutObject* inOriginal, UserActionRequestCtx& ioContext)
{
    // The first cell is the original's own place, so there is nothing to copy and the walk goes
    // on. DuplicateMany gives the original its number 1 afterwards.
    if (inColumn == 1 && inRow == 1)
        return true;
    if (fDocument == nullptr || inOriginal == nullptr)
        return false;
    VError err = VE_OK;
    VJsonLayoutObject* copy = inOriginal->Duplicate(true, ioContext, &err);
    if (copy == nullptr)
        return false;
    copy->Move(inDH, inDV);
    copy->Bounds2Props();
    if (inNumbering != 0) {
        VString source;
        if (NumberedDataSource(*fDocument, *copy, source)) {
            // Cells are numbered down the columns or along the rows, from 1. With 3 rows, column 2
            // row 1 in column order gives 1 + 3 * 1 = 4; with 4 columns, column 2 row 3 in row
            // order gives 2 + 4 * 2 = 10.
            const int number =
                inColumnOrder != 0 ? inRow + inRows * (inColumn - 1) : inColumn + inColumns * (inRow - 1);
            MakeNewName(source, number);
            copy->SetFormula(0, source);
        }
    }
    fDocument->InsertObjectAfter(copy, inOriginal);
    copy->SelectObject(nullptr, true);
    return true;
}

void LayoutEditor_JSONForm::DuplicateMany(unsigned char)
{
    if (fDocument == nullptr || IsLocked())
        return;
    // Despite its name this is a yes or no: the loops end at the first widget with a non-empty
    // data source of any kind. Page 0 is looked at too, and the last page is included.
    int variables = 0;
    for (int page = 0; page <= fDocument->GetPageCount() && variables == 0; ++page) {
        VJsonLayoutObjectIterator it(fDocument->GetFirstOfPage(page), false, true, true);
        for (::LayoutObject* o = it.GetCurrent(); o != nullptr && variables == 0; o = it.Advance()) {
            VString source;
            if (auto* json = dynamic_cast<VJsonLayoutObject*>(o); json != nullptr && json->CanHandleFormula(0)) {
                json->GetFormula(0, source);
                variables += source.IsEmpty() ? 0 : 1;
            }
        }
    }
    if (!DuplicateManyDelegate::Show(variables > 0))
        return;
    const short columns = DuplicateManyDelegate::sHCopies, rows = DuplicateManyDelegate::sVCopies;
    // Columns and rows count the original's cell, so 1 by 1 (sum 2) would copy nothing, while 1 by
    // 2 (sum 3) is the smallest grid that does.
    if (columns + rows < 3 || columns < 1 || rows < 1)
        return;
    std::vector<VJsonLayoutObject*> originals;
    for (::LayoutObject* o = fDocument->GetFirstObject(); o != nullptr; o = o->GetNextObject())
        if (o->IsSelected())
            if (auto* json = dynamic_cast<VJsonLayoutObject*>(o))
                originals.push_back(json);
    if (originals.empty())
        return;
    // Widened to 64 bits before multiplying. The original cells are included: 3 columns by 4 rows
    // with 2 widgets gives 24.
    const int64_t copies = int64_t(columns) * int64_t(rows) * int64_t(originals.size());
    VRefPtr<VProgressIndicator> progress;
    // Asked before the undo step opens, so a refusal leaves no empty step behind.
    if (!DuplicateManyDelegate::ConfirmMany(copies, int64_t(columns) * rows, sProgressMaker, progress))
        return;
    // The widgets' order and the entry order are all a copy changes besides
    // its own method file: no creation record per copy.
    const std::vector<::LayoutObject*> before = fDocument->SaveObjectZOrder();
    fDocument->StartUndoCommand(kUndoDuplicate);
    (void)fDocument->GetUndoLayout().AddCmd(new VJSONUndo_ObjZOrder(fDocument));
    (void)fDocument->GetUndoLayout().AddCmd(new VJSONUndo_EntryOrder(fDocument));
    // One context serves every cell of every original, which lets an answer given for one copy
    // hold for the rest.
    UserActionRequestCtx context;
    context.fOfferApplyToAll = originals.size() > 1;
    const short mode = DuplicateManyDelegate::sNumMode;
    const bool numbering = mode != 0;
    bool stopped = false;
    int64_t lastYield = VProgressIndicator::NowMs();
    // From the last widget back, so that copies never meet the walk.
    for (auto it = originals.rbegin(); it != originals.rend() && !stopped; ++it) {
        VJsonLayoutObject* original = *it;
        stopped = !DuplicateManyDelegate::WalkCells(
            progress.Get(), lastYield, [&](int16_t inColumn, int16_t inRow, bool inColumnOrder) {
                return DuplicateCell(
                    inColumn, inRow, rows, columns, short((inColumn - 1) * DuplicateManyDelegate::sHOffset),
                    short((inRow - 1) * DuplicateManyDelegate::sVOffset), inColumnOrder, numbering, original, context);
            });
        // Renamed only after its copies exist: they take their base name from the original, and a
        // number already in it would end up in theirs.
        VString source;
        if (!stopped && numbering && NumberedDataSource(*fDocument, *original, source)) {
            (void)fDocument->GetUndoLayout().AddCmd(new VJSONUndo_VarNameCmd(original));
            MakeNewName(source, 1);
            original->SetFormula(0, source);
        }
    }
    if (progress)
        progress->EndSession();
    if (stopped) {
        // Nothing of a stopped duplication stays, nor a step to redo it:
        // the copies the undo took off the page go too.
        const std::vector<::LayoutObject*> made = fDocument->SaveObjectZOrder();
        (void)fDocument->GetUndoLayout().Undo(false);
        // Whatever is in the order saved just before the undo but not in the one saved at the
        // start was made by this run, and only that is deleted.
        const std::set<::LayoutObject*> kept(before.begin(), before.end());
        for (::LayoutObject* o : made)
            if (kept.count(o) == 0)
                delete o;
        RedrawContent(false);
    } else {
        DocumentChanged();
    }
    UpdateProperties(true, true);
    UpdateMenusAndTools();
}

// False means there was nothing to rename: no document, a locked form or no selected widget with a
// plain variable. A cancelled dialog still returns true, since the command was answered.
bool LayoutEditor_JSONForm::RenameVariables()
{
    if (fDocument == nullptr || IsLocked())
        return false;
    std::vector<VJsonLayoutObject*> named;
    for (::LayoutObject* o = fDocument->GetFirstObject(); o != nullptr; o = o->GetNextObject()) {
        VString source;
        if (auto* json = dynamic_cast<VJsonLayoutObject*>(o); json != nullptr && o->IsSelected() &&
                                                              json->CanHandleProperty(kDataSource) == 1 &&
                                                              NumberedDataSource(*fDocument, *json, source))
            named.push_back(json);
    }
    if (named.empty())
        return false;
    int16_t first = 1, increment = 1;
    if (!RenameVariablesDelegate::Ask(first, increment))
        return true;
    fDocument->GetUndoLayout().StartCmd(VString("Rename Variables"));
    for (size_t k = 0; k < named.size(); ++k) {
        VString source;
        if (!NumberedDataSource(*fDocument, *named[k], source))
            continue;
        (void)fDocument->GetUndoLayout().AddCmd(new VJSONUndo_VarNameCmd(named[k]));
        // The number depends on the position k in the selection, counted from 0, and is added to
        // the end of the present name. The undo record above is taken first, while the widget
        // still has the old one.
        source.AppendString(
            VString(std::to_string(RenameVariablesDelegate::NumberOf(first, increment, int(k))).c_str()));
        named[k]->SetFormula(0, source);
    }
    DocumentChanged();
    UpdateProperties(false, false);
    return true;
}

}   // namespace ovak
