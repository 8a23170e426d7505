// The array list box's rows and columns changed by the language, the
// names of new sub-objects, and the references to the list box and its
// columns, headers and footers (see the header).
#include <algorithm>
#include <string>

#include "Sources/CoreRuntime/params/VFormParams.h"
#include "forms/listbox/VFormListBox.h"
#include "forms/runtime/VTextFormulas.h"
#include "platform/gui/VToolTip.h"
#include "listbox/VGridRowsHeights.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridFooter.h"
#include "listbox/VGridFormat.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridView.h"
#include "values/context/V8ZPointer.h"
#include "values/context/VFormContext.h"
#include "values/datasources/VDataSourceProxy.h"

using namespace ovak;

// ---------------------------------------------------------------------------
// References

VGridItemIterator::VGridItemIterator(const VFormListBox* inGrid, const VFormObjectRef* inReference, bool inListBox,
                                     bool inColumns, bool inHeaders, bool inFooters)
    : fGrid(inGrid), fReference(inReference), fListBox(inListBox), fColumns(inColumns), fHeaders(inHeaders),
      fFooters(inFooters)
{}

// Gives the next match on each call, going on from the column where the last call stopped. A pass
// is over when its flag is cleared, so an iterator serves for one walk and cannot be restarted.
bool VGridItemIterator::FindNextItem(int8_t& outKind, int32_t& outColumn, int32_t& outVariable)
{
    outKind = kGridItem_None;
    outColumn = 0;
    outVariable = 0;
    if (fGrid == nullptr || fReference == nullptr)
        return false;
    if (fListBox) {
        // Cleared before the test, so the list box is tried once whether it matches or not.
        fListBox = false;
        if (fGrid->_MatchCandidate(*fReference, fGrid->GetName(),
                                   fGrid->GetSelectionArray() ? fGrid->GetSelectionArray()->GetDataSource(0)
                                                              : nullptr)) {
            outKind = kGridItem_ListBox;
            return true;
        }
    }
    const int32_t count = fGrid->GetColumnCount();
    struct Walk {
        // A reference to the iterator's own flag. Clearing it through the copied Walk must reach
        // the member, or a finished pass would start again on the next call.
        bool& flag;
        int8_t kind;
    };
    for (Walk walk :
         {Walk{fColumns, kGridItem_Column}, Walk{fHeaders, kGridItem_Header}, Walk{fFooters, kGridItem_Footer}}) {
        if (!walk.flag)
            continue;
        while (fColumn < count) {
            ++fColumn;
            const VGridColumn* column = fGrid->GetColumn(fColumn);
            VString name;
            VDataSource* source = nullptr;
            if (walk.kind == kGridItem_Column) {
                name = column->GetName();
                source = column->GetDataSource() != nullptr ? column->GetDataSource()->GetDataSource(0) : nullptr;
            } else {
                const VGridHeaderFooter* item = walk.kind == kGridItem_Header
                                                    ? static_cast<const VGridHeaderFooter*>(column->GetHeader())
                                                    : static_cast<const VGridHeaderFooter*>(column->GetFooter());
                // A column without a header or footer is skipped, since it has neither name nor
                // variable to match.
                if (item == nullptr)
                    continue;
                name = item->GetName();
                source = item->GetVariable() != nullptr ? item->GetVariable()->GetDataSource() : nullptr;
            }
            if (fGrid->_MatchCandidate(*fReference, name, source)) {
                outKind = walk.kind;
                outColumn = fColumn;
                // Columns are matched on their first data source, hence variable 1, which LevelOf
                // turns into level 0. Headers and footers report 0.
                outVariable = walk.kind == kGridItem_Column ? 1 : 0;
                // A match in the last column also ends the pass. With 3 columns and a match in the
                // third, the next call starts the header pass at column 1.
                if (fColumn >= count) {
                    walk.flag = false;
                    fColumn = 0;
                }
                return true;
            }
        }
        // No match was left in this pass, so the next one has to begin again from the first
        // column.
        walk.flag = false;
        fColumn = 0;
    }
    return false;
}

// Offers the reference both the name and a pointer to the data source. Without a source the
// pointer is null, and without a form context so is the language context.
bool VFormListBox::_MatchCandidate(const VFormObjectRef& inReference, const VString& inName,
                                   VDataSource* inSource) const
{
    VRefPtr<V8ZPointer> pointer;
    if (inSource != nullptr)
        pointer = AdoptRef(inSource->RetainSourcePointer());
    VFormContext* context = GetFormContext();
    return inReference.MatchForReference(context != nullptr ? context->GetLanguageContext() : nullptr, nullptr, inName,
                                         pointer.Get());
}

// When nothing matches, found is false, kind is kGridItem_None and the column is 0, so callers may
// switch on the kind without testing found.
VGridFoundItem VFormListBox::_FindFirstItem(const VFormObjectRef* inReference, bool inListBox, bool inColumns,
                                            bool inHeaders, bool inFooters) const
{
    VGridFoundItem item;
    VGridItemIterator iterator(this, inReference, inListBox, inColumns, inHeaders, inFooters);
    item.found = iterator.FindNextItem(item.kind, item.column, item.variable);
    return item;
}

bool VFormListBox::_MatchForReference(const VFormObjectRef* inReference, bool inListBox, bool inColumns, bool inHeaders,
                                      bool inFooters) const
{
    return _FindFirstItem(inReference, inListBox, inColumns, inHeaders, inFooters).found;
}

// Null for the list box, for a column and for an unmatched item, as well as for a column that
// lacks the part.
VGridHeaderFooter* VFormListBox::GetHeaderOrFooter(const VGridFoundItem& inItem) const
{
    const VGridColumn* column = GetColumn(inItem.column);
    if (column == nullptr)
        return nullptr;
    if (inItem.kind == kGridItem_Header)
        return column->GetHeader();
    if (inItem.kind == kGridItem_Footer)
        return column->GetFooter();
    return nullptr;
}

bool VFormListBox::MatchForReference(const VFormObjectRef& inReference) const
{
    return _MatchForReference(&inReference, true, true, true, true);
}

// A reference that matches nothing gets 7, the same answer as the list box itself.
int32_t VFormListBox::GetUserType(const VFormObjectRef* inReference) const
{
    switch (_FindFirstItem(inReference, true, true, true, true).kind) {
        case kGridItem_Column:
            return 9;
        case kGridItem_Header:
            return 8;
        case kGridItem_Footer:
            return 10;
        default:
            return 7;
    }
}

bool VFormListBox::IsHidden(const VFormObjectRef* inReference) const
{
    if (inReference == nullptr)
        return VFormObject_runtime::IsHidden();
    const VGridFoundItem item = _FindFirstItem(inReference, true, true, true, true);
    switch (item.kind) {
        case kGridItem_ListBox:
            return VFormObject_runtime::IsHidden();
        case kGridItem_Column:
            return GetColumn(item.column)->IsHidden();
        case kGridItem_Header:
            // Headers share one switch on the view, so the answer is the same for whichever header
            // the reference names. Footers work likewise.
            return !fView->IsColHeadersShown();
        case kGridItem_Footer:
            return !fView->IsColFootersShown();
        default:
            return false;
    }
}

// Changes every match, not only the first. Hiding one header hides the whole header strip, because
// the view holds a single switch for it, and the same goes for footers.
void VFormListBox::SetHidden(bool inHidden, const VFormObjectRef* inReference)
{
    if (inReference == nullptr) {
        VFormObject_runtime::SetHidden(inHidden);
        return;
    }
    VGridItemIterator iterator(this, inReference, true, true, true, true);
    int8_t kind = 0;
    int32_t column = 0, variable = 0;
    while (iterator.FindNextItem(kind, column, variable)) {
        switch (kind) {
            case kGridItem_ListBox:
                VFormObject_runtime::SetHidden(inHidden);
                break;
            case kGridItem_Column:
                GetColumn(column)->SetHidden(inHidden);
                // The only column of a list box that extends its
                // visibility hides or shows the list box too.
                if (fExtendsSingleColVis && GetColumnCount() == 1)
                    VFormObject_runtime::SetHidden(inHidden);
                break;
            case kGridItem_Header:
                fView->ShowColHeaders(!inHidden);
                break;
            case kGridItem_Footer:
                fView->ShowColFooters(!inHidden);
                break;
            default:
                break;
        }
    }
    RequestInval(false);
}

void VFormListBox::GetTipText(VString& outText, const VFormObjectRef* inReference) const
{
    // The list box's own tip: the one a method set, else its help tip.
    const VGridFoundItem found =
        inReference != nullptr ? _FindFirstItem(inReference, true, false, true, true) : VGridFoundItem{};
    // Columns are left out of the search, so a reference to a column gets the list box's tip, as a
    // null reference does.
    if (found.kind == kGridItem_Header) {
        _GetHeaderTipText(found.column, outText);
        return;
    }
    if (found.kind == kGridItem_Footer) {
        _GetFooterTipText(found.column, outText);
        return;
    }
    // The flag decides, not the text: a tip set to an empty string still replaces the inherited
    // help tip.
    if (fTipSet)
        outText = fTip;
    else
        VFormObject_runtime::GetTipText(outText, nullptr);
}

// A column reference matches nothing here and leaves all tips unchanged. The 512-character limit
// is applied only to the list box's own tip.
void VFormListBox::SetTipText(const VString& inText, const VFormObjectRef* inReference)
{
    if (inReference == nullptr)
        return;
    const VGridFoundItem found = _FindFirstItem(inReference, true, false, true, true);
    if (found.kind == kGridItem_ListBox) {
        // The object's own tip keeps at most 512 characters.
        fTip = inText;
        fTipSet = true;
        if (fTip.GetLength() > 512)
            fTip.Truncate(512);
    } else if (VGridHeaderFooter* item = GetHeaderOrFooter(found)) {
        item->SetTipText(inText);
    }
}

void VFormListBox::_GetCellTipText(const VGridHeaderFooter* inCell, VString& outText) const
{
    outText.Clear();
    if (inCell == nullptr)
        return;
    // A tip set on the header or footer wins over its help tip and is returned as it stands, with
    // no expressions evaluated.
    inCell->GetTipText(outText);   // the text a method set
    if (!outText.IsEmpty() || inCell->GetHelpTip() == nullptr)
        return;
    GetHelpTipText(*inCell->GetHelpTip(), outText);
    // Help tips may hold expressions between "<" and ">".
    VFormContext* context = GetFormContext();
    // Expressions need a language context, so without a form context the text is returned with
    // them unevaluated.
    if (context != nullptr && NeedsInsertVal(outText))
        InsertVal(context->GetLanguageContext(), outText, nullptr);
}

void VFormListBox::_GetHeaderTipText(int32_t inColumn, VString& outText) const
{
    const VGridColumn* column = GetColumn(inColumn);
    _GetCellTipText(column != nullptr ? column->GetHeader() : nullptr, outText);
}

void VFormListBox::_GetFooterTipText(int32_t inColumn, VString& outText) const
{
    const VGridColumn* column = GetColumn(inColumn);
    _GetCellTipText(column != nullptr ? column->GetFooter() : nullptr, outText);
}

const void* VFormListBox::ShowTip(const VPoint& inLocal, const VPoint& inGlobal)
{
    // Over a header or a footer its tip, each header or footer a tip of its
    // own; elsewhere the list box's tip.
    const void* item = this;
    VString text;
    int32_t column = 0, row = 0;
    // FindCell can report positions outside the columns, so the range test comes before the column
    // is used.
    if (fView && FindCell(inLocal, column, row) && column >= 1 && column <= GetColumnCount()) {
        const VGridColumn* object = GetColumn(column);
        // The footer strip is tested by position and comes first; a header is recognized by row
        // -1.
        if (IsInFooterStrip(inLocal)) {
            _GetFooterTipText(column, text);
            item = object->GetFooter();
        } else if (row == -1) {
            _GetHeaderTipText(column, text);
            item = object->GetHeader();
        }
    }
    // A header or footer without a tip falls back to the list box's. The item goes back to the
    // list box too, so that moving between such headers counts as staying on one item.
    if (text.IsEmpty()) {
        item = this;
        GetTipText(text, nullptr);
    }
    // The pointer passed here identifies what the mouse is over, and the same pointer is returned
    // to the caller.
    VToolTipManager::Get().MouseOverItem(item, text, inGlobal);
    return item;
}

// Gives 0 unless the reference matches the list box itself, so a column reference also yields 0.
int32_t VFormListBox::GetColumnsCount(const VFormObjectRef* inReference) const
{
    return _MatchForReference(inReference, true, false, false, false) ? GetColumnCount() : 0;
}

int32_t VFormListBox::GetRowsCount(const VFormObjectRef* inReference) const
{
    return _MatchForReference(inReference, true, false, false, false) ? _GetRowsCount() : 0;
}

// ---------------------------------------------------------------------------
// Names

int32_t VFormListBox::_GenUniqueName(const VString& inWanted, VString& outName, std::vector<VString>& ioTaken) const
{
    // A name is taken if the list box knows it or if it was generated earlier in the same
    // operation, before being given to an object.
    auto taken = [&](const VString& inName) {
        return IsNameTaken(inName) || std::find(ioTaken.begin(), ioTaken.end(), inName) != ioTaken.end();
    };
    // A free name is used unchanged and returns 0; no counter moves.
    if (!taken(inWanted)) {
        outName = inWanted;
        return 0;
    }
    VString stem;
    int64_t ignored = 0;
    SplitTrailingNumber(inWanted, stem, ignored);
    // Held by reference, so the new value is stored for the next request with the same stem.
    // Counting on from it avoids trying all the earlier numbers again.
    int32_t& counter = fNameCounters[stem.ToStdString()];
    // With the counter at 4 for the stem "Col", the first try is "Col5". If that is free, the
    // counter becomes 5 and 6 is returned, the next number to try.
    int32_t number = counter + 1;
    constexpr int32_t kMaxTries = 100000;
    for (int32_t i = 0; i < kMaxTries; ++i, ++number) {
        outName = stem;
        outName.AppendString(VString(std::to_string(number).c_str()));
        if (!taken(outName))
            break;
    }
    ioTaken.push_back(outName);
    counter = number;
    return number + 1;
}

// ---------------------------------------------------------------------------
// Rows

bool VFormListBox::_DoChangeRows(int32_t inPosition, int32_t inCount, bool inInsert)
{
    // Every array takes the change, even when another refused it; an
    // array bound in several roles changes once. New style elements are
    // "no style" (-255), new row control elements 0.
    bool done = true;
    std::vector<VDataSource*> changed;
    auto change = [&](VGridData* inData, bool inStyle) {
        if (inData == nullptr)
            return;
        // A longer list after the call shows that this call changed an array. One already handled
        // in an earlier role does not grow it, and its new rows are then not overwritten with "no
        // style".
        const size_t before = changed.size();
        if (!(inInsert ? inData->InsertRows(inPosition, inCount, &changed)
                       : inData->RemoveRows(inPosition, inCount, &changed)))
            done = false;
        auto* array = dynamic_cast<VGridDataArray*>(inData);
        if (inInsert && inStyle && array != nullptr && changed.size() > before)
            for (int32_t r = inPosition; r < inPosition + inCount; ++r)
                array->SetRowLongValue(r, VGridColumn::kNoRowStyle);
    };
    for (int32_t c = 1; c <= GetColumnCount(); ++c)
        change(GetColumn(c)->GetDataSource(), false);
    for (int32_t c = 1; c <= GetColumnCount(); ++c)
        for (int32_t kind = 0; kind < 3; ++kind)
            change(GetColumn(c)->GetDataStyle(kind), true);
    // The selection array is changed directly and so needs its own test against the list, or an
    // array that is also a column's data would gain or lose the rows twice.
    if (fSelection && fSelection->GetDataSource(0) != nullptr &&
        std::find(changed.begin(), changed.end(), fSelection->GetDataSource(0)) == changed.end()) {
        VDataSource_array array(fSelection->GetDataSource(0));
        const EDataSourceError err =
            inInsert ? array.InsertElements(inPosition, inCount) : array.DeleteElements(inPosition, inCount);
        if (err != kDS_OK || array.Flush() != kDS_OK)
            done = false;
        // Added even after an error, so that the extra properties, styles and heights that follow
        // do not change it again.
        changed.push_back(fSelection->GetDataSource(0));
    }
    if (fView) {
        change(fView->GetExtraProperties(), false);
        // The list box has four style kinds, one more than a column.
        for (int32_t kind = 0; kind < 4; ++kind)
            change(fView->GetDataStyle(kind), true);
    }
    if (VGridRowsHeights* heights = fModel ? fModel->GetRowsHeights() : nullptr) {
        if (inInsert)
            heights->Insert(inPosition, inCount, &changed);
        else
            heights->Remove(inPosition, inCount, &changed);
    }
    // Runs after all arrays have changed, so the list box never synchronizes with arrays of
    // differing lengths halfway through.
    bool redrawn = false;
    (void)_DoSynchronize(redrawn, false);
    return done;
}

// A null reference means the call is for this list box and asks for no redraw here. Position 0
// inserts at the top, and one past the end appends.
bool VFormListBox::InsertRows(int32_t inPosition, int32_t inCount, const VFormObjectRef* inReference)
{
    if (inReference != nullptr && !_MatchForReference(inReference, true, false, false, false))
        return false;
    (void)_DoSynchronizeSize();
    if (!fView || inPosition < 0 || inCount < 1)
        return false;
    // Read after _DoSynchronizeSize, which has to run first so that the limits below rest on the
    // current count.
    const int32_t rows = fDataRowCount;
    int32_t position = inPosition == 0 ? 1 : inPosition;
    // With 5 rows, position 9 becomes 6, just after the last row.
    if (position > rows)
        position = rows + 1;
    // The focus stays on the same data: with row 3 focused, inserting 2 rows at 2 moves it to 5.
    // This comes before the change because _DoChangeRows synchronizes the list box.
    if (fFocusedRow != 0 && fFocusedRow >= position)
        fFocusedRow += inCount;
    const bool done = _DoChangeRows(position, inCount, true);
    // The last selected row is shifted in the same way, and its data row is set to the same
    // number.
    if (fLastSelectedRow != 0 && fLastSelectedRow >= position) {
        fLastSelectedRow += inCount;
        fLastSelectedDataRow = fLastSelectedRow;
    }
    if (inReference != nullptr)
        RequestInval(false);
    return done;
}

// Unlike InsertRows, a position outside the existing rows is refused, not adjusted. Only the count
// is cut to what is there.
bool VFormListBox::RemoveRows(int32_t inPosition, int32_t inCount, const VFormObjectRef* inReference)
{
    if (inReference != nullptr && !_MatchForReference(inReference, true, false, false, false))
        return false;
    (void)_DoSynchronizeSize();
    const int32_t rows = fDataRowCount;
    if (!fView || inPosition < 1 || inPosition > rows || inCount < 1)
        return false;
    // With 10 rows, removing 5 from row 8 removes 3.
    const int32_t count = std::min(inCount, rows - inPosition + 1);
    // An edited cell in the removed rows has to give up the focus while its row still exists.
    if (IsCurEdited() && fFocusedRow >= inPosition && fFocusedRow < inPosition + count)
        (void)RemoveFocusFromCol(fFocusedColumn, true, false, true, true);
    const bool done = _DoChangeRows(inPosition, count, false);
    if (fLastSelectedRow != 0 && fLastSelectedRow >= inPosition) {
        // A removed row clears the mark, a later one moves up: after removing rows 4 and 5, 4
        // becomes 0 and 9 becomes 7. Rows before the removed ones keep their number.
        fLastSelectedRow = fLastSelectedRow < inPosition + count ? 0 : fLastSelectedRow - count;
        fLastSelectedDataRow = fLastSelectedRow;
    }
    if (inReference != nullptr)
        RequestInval(false);
    return done;
}

// ---------------------------------------------------------------------------
// Columns

void VFormListBox::InsertColumn(int32_t inPosition, const VString& inColumnName, const VString& inHeaderName,
                                const VString& inFooterName, VGridData* inData, VGridVariable* inHeaderVariable,
                                VGridVariable* inFooterVariable, const VFormObjectRef* inReference)
{
    if (!fView || (inReference != nullptr && !_MatchForReference(inReference, true, false, false, false)))
        return;
    // The position may be one past the last column, which appends. With 3 columns, 0 becomes 1 and
    // 9 becomes 4.
    const int32_t position = std::clamp(inPosition, 1, GetColumnCount() + 1);
    fView->InsertColumns(position, 1);
    VGridColumn* column = GetColumn(position);
    // The header is created before the defaults are applied and the names set, since both the name
    // and a header variable are given to it without a further test.
    if (column->GetHeader() == nullptr)
        column->SetHeader(std::make_unique<VGridHeader>(column));
    InitColumnAsDefault(position);
    InitHeaderAsDefault(position);
    InitFooterAsDefault(position);
    // Shared by the three calls, so a name generated for the column is not generated again for its
    // header or footer.
    std::vector<VString> taken;
    VString name;
    (void)_GenUniqueName(inColumnName, name, taken);
    column->SetName(name);
    (void)_GenUniqueName(inHeaderName, name, taken);
    column->GetHeader()->SetName(name);
    (void)_GenUniqueName(inFooterName.IsEmpty() ? VString(VGridModel::sDefaultFooterName) : inFooterName, name, taken);
    if (column->GetFooter() != nullptr)
        column->GetFooter()->SetName(name);
    // Binding comes after the naming and before the synchronization, which then finds the new
    // column with its data.
    _BindNewColumn(position, inData, inHeaderVariable, inFooterVariable);
    bool redrawn = false;
    (void)_DoSynchronize(redrawn, false);
    RequestInval(false);
}

void VFormListBox::InitColumnAsDefault(int32_t inColumn)
{
    VGridColumn* column = GetColumn(inColumn);
    if (!fView || column == nullptr)
        return;
    column->SetWidth(120);
    column->SetMinWidth(10);
    column->SetMaxWidth(32000);
    column->SetReferenceWidth(120);
    column->SetFormat(fView.get(), VGridFormat::sDefaultFormat, kGridFormat_All, 0);
    // Font and background are taken from the view as they are now, so a later change of the view's
    // font needs its own update of the column.
    column->SetFont(fView->GetGridFont(), uint32_t(-1), 0);
    column->SetBackColor(fView->GetBackgroundColor(), kGridColor_Even | kGridColor_Odd, 0);
}

void VFormListBox::InitHeaderAsDefault(int32_t inColumn)
{
    const VGridColumn* column = GetColumn(inColumn);
    // Does nothing for a column without a header; InsertColumn creates it beforehand.
    if (fView && column != nullptr && column->GetHeader() != nullptr)
        column->GetHeader()->SetFont(fView->GetGridFont(), -1);
}

void VFormListBox::InitFooterAsDefault(int32_t inColumn)
{
    const VGridColumn* column = GetColumn(inColumn);
    if (!fView || column == nullptr || column->GetFooter() == nullptr)
        return;
    column->GetFooter()->SetFont(fView->GetGridFont(), uint32_t(-1));
    column->GetFooter()->SetBackColor(fView->GetBackgroundColor(), kGridColor_Even | kGridColor_Odd);
}

// Attaches the data and variables given and skips those that are null. Callers must have created
// the header first, because it is used here without a test, while a missing footer is tolerated.
void VFormListBox::_BindNewColumn(int32_t inPosition, VGridData* inData, VGridVariable* inHeaderVariable,
                                  VGridVariable* inFooterVariable)
{
    VGridColumn* column = GetColumn(inPosition);
    if (inData != nullptr) {
        column->SetDataSource(inData);
        // The data is attached to the column before its source is created for this list box; the
        // two variables follow the same order.
        inData->DoCreateDataSource(this);
    }
    if (inHeaderVariable != nullptr) {
        column->GetHeader()->SetVariable(inHeaderVariable);
        (void)inHeaderVariable->DoCreateVariable(this);
    }
    if (inFooterVariable != nullptr && column->GetFooter() != nullptr) {
        column->GetFooter()->SetVariable(inFooterVariable);
        (void)inFooterVariable->DoCreateVariable(this);
    }
    fView->DoColsWidthChanged(1);
}

// Copies a column found by reference to a new position. The names are used as given, without the
// uniqueness check of InsertColumn; only an empty footer name is generated, from the source's
// footer name.
void VFormListBox::DuplicateColumn(int32_t inPosition, const VString& inColumnName, const VString& inHeaderName,
                                   const VString& inFooterName, VGridData* inData, VGridVariable* inHeaderVariable,
                                   VGridVariable* inFooterVariable, const VFormObjectRef* inReference)
{
    if (!fView || inReference == nullptr)
        return;
    const VGridFoundItem found = _FindFirstItem(inReference, false, true, false, false);
    if (!found.found)
        return;
    // The number is kept because the insertion can move the source: copying column 2 to position 2
    // puts the source at 3, while copying it to 4 leaves it at 2.
    const int32_t sourceColumn = found.column;
    const int32_t position = std::clamp(inPosition, 1, GetColumnCount() + 1);
    const VGridColumn* source = GetColumn(sourceColumn);
    // The name is copied before the insertion, since the source pointer is fetched again
    // afterwards.
    const VString sourceFooter = source->GetFooter() != nullptr ? source->GetFooter()->GetName() : VString();
    fView->InsertColumns(position, 1);
    // The source moved right when the copy went before it.
    source = GetColumn(sourceColumn >= position ? sourceColumn + 1 : sourceColumn);
    VGridColumn* column = GetColumn(position);
    column->Duplicate(*source);
    column->SetScript(source->GetScript());
    column->SetScriptFlags(source->GetScriptFlags());
    // Set after Duplicate so that the new name is not replaced by anything copied from the source;
    // the header and footer follow the same order.
    column->SetName(inColumnName);
    if (column->GetHeader() == nullptr)
        column->SetHeader(std::make_unique<VGridHeader>(column));
    if (source->GetHeader() != nullptr)
        column->GetHeader()->Duplicate(*source->GetHeader());
    column->GetHeader()->SetName(inHeaderName);
    if (column->GetFooter() != nullptr) {
        if (source->GetFooter() != nullptr)
            column->GetFooter()->Duplicate(*source->GetFooter());
        VString footer = inFooterName;
        if (footer.IsEmpty()) {
            // The new column and header names are listed as taken, so the generated footer name
            // cannot repeat one of them.
            std::vector<VString> taken{inColumnName, inHeaderName};
            (void)_GenUniqueName(sourceFooter, footer, taken);
        }
        column->GetFooter()->SetName(footer);
    }
    // Has to precede _BindNewColumn, which creates the data source of the new data.
    if (inData != nullptr && source->GetDataSource() != nullptr)
        inData->SetDesignKind(source->GetDataSource()->GetDesignKind());
    _BindNewColumn(position, inData, inHeaderVariable, inFooterVariable);
    // A column with a method runs it once for onLoad.
    if (column->GetScript() != 0)
        (void)_SendColumnEvent(1, column);
    bool redrawn = false;
    (void)_DoSynchronize(redrawn, false);
    RequestInval(false);
}

void VFormListBox::RemoveColumns(int32_t inFirst, int32_t inCount, const VFormObjectRef* inReference)
{
    if (!fView || (inReference != nullptr && !_MatchForReference(inReference, true, false, false, false)))
        return;
    const int32_t count = GetColumnCount();
    if (inFirst < 1 || inFirst > count || inCount < 1)
        return;
    // With 5 columns, removing 4 from column 3 removes 3.
    const int32_t n = std::min(inCount, count - inFirst + 1);
    // Editing in a removed column is ended while the column still exists.
    if (IsCurEdited() && fFocusedColumn >= inFirst && fFocusedColumn < inFirst + n)
        (void)_EndFocusInCell(fFocusedColumn, true, false, true);
    fView->RemoveColumns(inFirst, n);
    // The sorted column follows its new number: after removing columns 2 and 3, 5 becomes 3, while
    // 2 or 3 becomes 0, meaning none.
    if (fLastSortedColumn >= inFirst)
        fLastSortedColumn = fLastSortedColumn < inFirst + n ? 0 : fLastSortedColumn - n;
    bool redrawn = false;
    (void)_DoSynchronize(redrawn, false);
    RequestInval(false);
}

void VFormListBox::MoveColumn(int32_t inPosition, const VFormObjectRef* inReference)
{
    if (!fView || inReference == nullptr)
        return;
    const VGridFoundItem found = _FindFirstItem(inReference, false, true, false, false);
    if (!found.found)
        return;
    // Unlike an insertion, a move cannot go past the last column, so with 4 columns position 9
    // becomes 4.
    _MoveColumnTo(found.column, std::clamp(inPosition, 1, GetColumnCount()));
}

void VFormListBox::_MoveColumnTo(int32_t inFrom, int32_t inTo)
{
    fView->MoveColumn(inFrom, inTo);
    // Kept for GetLastMovedItemPos, which reports the two positions as they were given here.
    fLastMovedColumnFrom = inFrom;
    fLastMovedColumnTo = inTo;
    if (fLastSortedColumn == inFrom)
        fLastSortedColumn = inTo;
    fView->DoColsWidthChanged(1);
    RequestInval(false);
}

// Kind 1 asks for the last column move and kind 2 for the last row move. Another kind, or a
// reference that does not match the list box, gives 0 for both.
void VFormListBox::GetLastMovedItemPos(int32_t inWhich, int32_t& outFrom, int32_t& outTo,
                                       const VFormObjectRef* inReference) const
{
    outFrom = 0;
    outTo = 0;
    if (!_MatchForReference(inReference, true, false, false, false))
        return;
    if (inWhich == 1) {
        outFrom = fLastMovedColumnFrom;
        outTo = fLastMovedColumnTo;
    } else if (inWhich == 2) {
        outFrom = fLastMovedRowFrom;
        outTo = fLastMovedRowTo;
    }
}
