// The list box of binary forms in the form document: its frame chunk, its
// value bag ("LBOX", or the older settings converted by the run-time
// reader's older list box reader), the column, header and footer
// sub-objects kept in step with the grid view's columns, the data kind and
// the run-time record made from the same bag as the run-time reader's.
#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

#include "Sources/CoreRuntime/detail/FormulaHelpers8Z.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/shared/detail/VGridColumnMenu.h"
#include "forms/actions/V8ZActionManager.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/binary/VIFFDescriptionBags.h"
#include "forms/binary/VIFFObjectChunks.h"
#include "forms/binary/VIFFOlderListBox.h"
#include "language/formulas/FormulaTokenize.h"
#include "listbox/GridFormulaBag.h"
#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridData.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridFooter.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridRowsHeights.h"
#include "listbox/VGridView.h"
#include "designlists/VTipRef.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VMenu.h"
#include "platform/gui/VPanels.h"
#include "platform/mac/IFFChunks.h"
#include "values/tokens/TokenFormat.h"

namespace G = GridBagKeys;
using ovak::VString;
using ovak::VValueBag;

namespace {

constexpr int32_t kLgrd_GDTL = IFF_MakeID("GDTL");
constexpr int32_t kLgrd_LBOX = IFF_MakeID("LBOX");
constexpr int32_t kLgrd_GCOL = IFF_MakeID("GCOL");
constexpr int32_t kLgrd_GHDR = IFF_MakeID("GHDR");
constexpr int32_t kLgrd_GFTR = IFF_MakeID("GFTR");

bool lgrd_Bool(const ovak::VDescriptionReader* inBag, const ovak::StBagKeyWithDefault<bool, ovak::VBoolean>& inKey,
               bool inOld)
{
    bool value = inOld;
    if (inBag != nullptr)
        (void)inBag->GetBool(inKey.GetKey(), value);
    return value;
}

void lgrd_String(const ovak::VDescriptionReader* inBag, const ovak::StPackedDictionaryKey& inKey, VString& ioValue)
{
    VString value;
    if (inBag != nullptr && inBag->GetString(inKey, value))
        ioValue = value;
}

// The tokens of a collection expression go with its text (under number
// 25), when it is not empty and tokenizes.
constexpr int32_t kLgrd_ExpressionTokens = 25;

calcrec** lgrd_Tokenize(const VString& inExpression)
{
    return inExpression.IsEmpty() ? nullptr : wTokenize(nullptr, inExpression, nullptr, false, false);
}

// The text stored beside the tokens: the one they read back as, which the
// reader takes over the text (the tokenizer drops what it does not read, a
// NUL character and what follows it, spaces), so that an expression read
// from a text alone packs the same once read again; the text itself when
// the tokens read as nothing.
VString lgrd_StoredText(calcrec** inFormula, const VString& inExpression)
{
    if (inFormula == nullptr)
        return inExpression;
    VString text;
    (void)wDetokenize(nullptr, inFormula, text, false);
    return text.IsEmpty() ? inExpression : text;
}

void lgrd_SaveTokens(ovak::VDescriptionWriter& ioElement, calcrec** inFormula)
{
    if (inFormula != nullptr && SaveCalcHandleToBag(ioElement, inFormula, kLgrd_ExpressionTokens) != ovak::VE_OK)
        ovak::VErrorContext::Current().Clear();
}

// A collection expression: the text rebuilt from its tokens when they
// read, else the text stored.
void lgrd_Expression(const ovak::VDescriptionReader* inElement, const ovak::StPackedDictionaryKey& inKey,
                     VString& ioValue)
{
    lgrd_String(inElement, inKey, ioValue);
    if (inElement == nullptr)
        return;
    calcrec** formula = nullptr;
    if (LoadCalcHandleFromBag(*inElement, &formula, nullptr) != ovak::VE_OK) {
        ovak::VErrorContext::Current().Clear();
        if (formula != nullptr)
            DisposeFormula(formula);
        return;
    }
    if (formula == nullptr)
        return;
    VString text;
    (void)wDetokenize(nullptr, formula, text, false);
    DisposeFormula(formula);
    if (!text.IsEmpty())
        ioValue = text;
}

VString lgrd_ScriptFlagsText(uint64_t inFlags)
{
    ovak::VBitField<64> bits;
    for (size_t bit = 0; bit < 64; ++bit)
        if ((inFlags >> bit) & 1u)
            bits.Set(bit);
    VString text;
    ScriptFlagsToVString(bits, text);
    return text;
}

uint64_t lgrd_ScriptFlags(const VString& inText)
{
    ovak::VBitField<64> bits;
    VStringToScriptFlags(inText, bits);
    uint64_t flags = 0;
    for (size_t bit = 0; bit < 64; ++bit)
        if (bits.IsSet(bit))
            flags |= uint64_t(1) << bit;
    return flags;
}

}   // namespace

// ---- Sub-objects

void VGridSubObject::SetName(const VString& inName)
{
    VarObject::SetName(inName);
    NameElement(inName);
}

int32_t VGridSubObject::TagOfKind(int inKind)
{
    return inKind == 1 ? kLgrd_GCOL : inKind == 2 ? kLgrd_GHDR : inKind == 3 ? kLgrd_GFTR : 0;
}

int VGridSubObject::KindOfTag(int32_t inTag)
{
    return inTag == kLgrd_GCOL ? 1 : inTag == kLgrd_GHDR ? 2 : inTag == kLgrd_GFTR ? 3 : 0;
}

int32_t VGridSubObject::WriteObject(_GroupContext* ioContext)
{
    int32_t err = PutCkHdr(ioContext, TagOfKind(GetSubObjectKind()), kIFFSizeUnknown);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &fPosition, sizeof fPosition);
    if (err == kIFFOkay)
        err = PutCkEnd(ioContext);
    return err;
}

VGridColumn* VGridSubObjectColumn::GetGridColumn() const
{
    VGridView* view = GetGrid() != nullptr ? GetGrid()->GetGridView() : nullptr;
    return view != nullptr && view->IsValidColumn(GetPos()) ? view->GetColumn(GetPos()) : nullptr;
}

int16_t VGridSubObjectColumn::GetListNumber(ObjectProperty inID) const
{
    const VGridColumn* column = GetGridColumn();
    const VGridCellDisplayer* cells = column != nullptr ? column->GetMainCellDisplayer() : nullptr;
    if (cells == nullptr)
        return -1;
    const int16_t number = inID == 277   ? cells->GetChoiceListID()
                           : inID == 278 ? cells->GetRequiredListID()
                                         : column->GetExcludedListID();
    return number > 0 ? number : int16_t(-1);
}

void VGridSubObjectColumn::SetListNumber(ObjectProperty inID, int16_t inNumber)
{
    VGridColumn* column = GetGridColumn();
    VGridCellDisplayer* cells = column != nullptr ? column->GetMainCellDisplayer() : nullptr;
    if (cells == nullptr)
        return;
    VGridView* view = GetGrid()->GetGridView();
    const int16_t number = inNumber > 0 ? inNumber : int16_t(-1);
    if (inID == 277)
        cells->SetChoiceListID(view, number);
    else if (inID == 278)
        cells->SetRequiredListID(view, number);
    else
        column->SetExcludedListID(view, number);
}

void VGridSubObjectColumn::NameElement(const VString& inName)
{
    if (VGridColumn* column = GetGridColumn())
        column->SetName(inName);
}

VGridHeader* VGridSubObjectHeader::GetGridHeader() const
{
    VGridView* view = GetGrid() != nullptr ? GetGrid()->GetGridView() : nullptr;
    VGridColumn* column = view != nullptr && view->IsValidColumn(GetPos()) ? view->GetColumn(GetPos()) : nullptr;
    return column != nullptr ? column->GetHeader() : nullptr;
}

VGridHeaderFooter* VGridSubObjectHeader::GetHeaderFooter() const { return GetGridHeader(); }

void VGridSubObjectHeader::NameElement(const VString& inName)
{
    if (VGridHeader* header = GetGridHeader())
        header->SetName(inName);
}

VGridFooter* VGridSubObjectFooter::GetGridFooter() const
{
    VGridView* view = GetGrid() != nullptr ? GetGrid()->GetGridView() : nullptr;
    VGridColumn* column = view != nullptr && view->IsValidColumn(GetPos()) ? view->GetColumn(GetPos()) : nullptr;
    return column != nullptr ? column->GetFooter() : nullptr;
}

VGridHeaderFooter* VGridSubObjectFooter::GetHeaderFooter() const { return GetGridFooter(); }

void VGridSubObjectFooter::NameElement(const VString& inName)
{
    if (VGridFooter* footer = GetGridFooter())
        footer->SetName(inName);
}

// ---- The list box

VLayoutGrid::VLayoutGrid()
{
    fModel = std::make_unique<VGridModel>(this);
    // The grid view is the live view the editor hosts for the list box; it
    // follows the list box's bounds, its columns keeping their widths.
    auto view = std::make_unique<VGridView>(this, fModel.get());
    fView = view.get();
    fModel->SetGridView(fView);
    fView->SetUserFrameSizeFixed(true);
    fView->SetUserFrameSize(0, 0);
    SetFrameControl(std::move(view));
}

VLayoutGrid::~VLayoutGrid()
{
    // The sub-objects name the view: they go first; then the view, which
    // works on the model and on this list box as its controller.
    RemoveAllSubObjects();
    SetFrameControl(nullptr);
    fView = nullptr;
}

void VLayoutGrid::SetGridModel(VGridModel* inModel)
{
    if (inModel != fModel.get())
        fModel.reset(inModel);
}

std::vector<VGridSubObject*> VLayoutGrid::SubObjects() const
{
    std::vector<VGridSubObject*> out;
    for (LayoutObject* o = GetFirst(); o != nullptr; o = o->GetNextObject())
        if (auto* sub = dynamic_cast<VGridSubObject*>(o))
            out.push_back(sub);
    return out;
}

void VLayoutGrid::SetSubObjects(const std::vector<VGridSubObject*>& inSubs)
{
    (void)TakeChildren();   // the same objects come back in the new order
    LayoutObject* previous = nullptr;
    for (VGridSubObject* sub : inSubs) {
        sub->SetPreviousObject(previous);
        sub->SetNextObject(nullptr);
        if (previous != nullptr)
            previous->SetNextObject(sub);
        previous = sub;
    }
    SetFirst(inSubs.empty() ? nullptr : inSubs.front());
}

void VLayoutGrid::SetSubObjectsInOrder(std::vector<VGridSubObject*> inSubs)
{
    // The list stays in position order: column, header, footer.
    std::stable_sort(inSubs.begin(), inSubs.end(), [](const VGridSubObject* inA, const VGridSubObject* inB) {
        return inA->GetPos() != inB->GetPos() ? inA->GetPos() < inB->GetPos()
                                              : inA->GetSubObjectKind() < inB->GetSubObjectKind();
    });
    SetSubObjects(inSubs);
}

void VLayoutGrid::RemoveAllSubObjects()
{
    LayoutObject* first = TakeChildren();
    while (first != nullptr) {
        LayoutObject* next = first->GetNextObject();
        delete first;
        first = next;
    }
}

int32_t VLayoutGrid::GetGridColumnCount() const { return fView != nullptr ? fView->GetColumnCount() : 0; }

VGridSubObject* VLayoutGrid::_GetSubObject(int32_t inPosition, int inKind) const
{
    for (LayoutObject* o = GetFirst(); o != nullptr; o = o->GetNextObject())
        if (auto* sub = dynamic_cast<VGridSubObject*>(o);
            sub != nullptr && sub->GetPos() == inPosition && sub->GetSubObjectKind() == inKind)
            return sub;
    return nullptr;
}

void VLayoutGrid::_BuildSelectionArrays()
{
    fColumnCount = uint32_t(std::max(0, GetGridColumnCount()));
    fColumnSelection.assign(fColumnCount, false);
    fHeaderSelection.assign(fColumnCount, false);
    fFooterSelection.assign(fColumnCount, false);
    fAnchorColumn = 1;
}

void VLayoutGrid::_BuildSubObjectsList()
{
    RemoveAllSubObjects();
    const int32_t count = GetGridColumnCount();
    std::vector<VGridSubObject*> subs;
    subs.reserve(size_t(std::max(0, count)) * 3);
    for (int32_t p = 1; p <= count; ++p) {
        VGridColumn* column = fView->GetColumn(p);
        auto* c = new VGridSubObjectColumn(this, p);
        c->LayoutObject::SetName(column->GetName());
        c->fNumProc = column->GetScript();
        subs.push_back(c);
        auto* h = new VGridSubObjectHeader(this, p);
        if (column->GetHeader() != nullptr)
            h->LayoutObject::SetName(column->GetHeader()->GetName());
        subs.push_back(h);
        auto* f = new VGridSubObjectFooter(this, p);
        if (column->GetFooter() != nullptr)
            f->LayoutObject::SetName(column->GetFooter()->GetName());
        subs.push_back(f);
    }
    SetSubObjects(subs);
}

void VLayoutGrid::SetColumnProc(int32_t inPosition, int32_t inMethod)
{
    if (fView != nullptr && fView->IsValidColumn(inPosition))
        fView->GetColumn(inPosition)->SetScript(inMethod);
    if (VGridSubObject* column = _GetSubObject(inPosition, 1))
        column->fNumProc = inMethod;
}

void VLayoutGrid::InsertColumns(int32_t inPosition, int32_t inCount)
{
    if (fView == nullptr)
        return;
    fView->InsertColumns(inPosition, inCount);
    SetDirty();
}

void VLayoutGrid::RemoveColumns(int32_t inPosition, int32_t inCount)
{
    if (fView == nullptr)
        return;
    fView->RemoveColumns(inPosition, inCount);
    SetDirty();
}

void VLayoutGrid::ScaleColumns(int16_t inPercent)
{
    VGridView* view = GetGridView();
    if (view == nullptr)
        return;
    int32_t extended = -1;
    int16_t extendedWidth = -1;
    int16_t currentWidth = -1;
    view->GetExtendedColumnInfo(extended, extendedWidth, currentWidth);
    const int32_t count = std::min<int32_t>(int32_t(fColumnCount), view->GetColumnCount());
    for (int32_t c = 1; c <= count; ++c) {
        const VGridColumn* column = view->GetColumn(c);
        if (column == nullptr)
            continue;
        const int16_t width = c == extended && extendedWidth >= 0 ? extendedWidth : column->GetWidth();
        (void)view->SetColumnWidth(c, int16_t(int32_t(inPercent) * int32_t(width) / 100), false, true);
    }
    SetDirty();
}

void VLayoutGrid::MoveColumn(int32_t inFrom, int32_t inTo)
{
    if (fView == nullptr)
        return;
    fView->MoveColumn(inFrom, inTo);
    SetDirty();
}

int32_t VLayoutGrid::DoInsertColumns(int32_t inPosition, int32_t inCount)
{
    if (fColumnOperation)
        return 0;
    if (fView == nullptr || inPosition <= 0 || inCount <= 0)
        return 1;
    std::vector<VGridSubObject*> subs = SubObjects();
    for (VGridSubObject* sub : subs)
        if (sub->GetPos() >= inPosition)
            sub->SetPos(sub->GetPos() + inCount);
    for (int32_t i = 0; i < inCount; ++i) {
        const int32_t p = inPosition + i;
        VGridColumn* column = fView->IsValidColumn(p) ? fView->GetColumn(p) : nullptr;
        auto* c = new VGridSubObjectColumn(this, p);
        if (column != nullptr) {
            c->LayoutObject::SetName(column->GetName());
            c->fNumProc = column->GetScript();
        }
        subs.push_back(c);
        subs.push_back(new VGridSubObjectHeader(this, p));
        subs.push_back(new VGridSubObjectFooter(this, p));
    }
    SetSubObjectsInOrder(subs);
    const size_t at = size_t(std::min<int32_t>(inPosition - 1, int32_t(fColumnSelection.size())));
    for (std::vector<bool>* selection : {&fColumnSelection, &fHeaderSelection, &fFooterSelection})
        selection->insert(selection->begin() + std::ptrdiff_t(at), size_t(inCount), false);
    fColumnCount += uint32_t(inCount);
    return 1;
}

int32_t VLayoutGrid::DoRemoveColumns(int32_t inPosition, int32_t inCount)
{
    if (fColumnOperation)
        return 0;
    if (fView == nullptr || GetFirst() == nullptr || inPosition < 1 || inCount <= 0 ||
        uint32_t(inPosition) > fColumnCount)
        return 1;
    const int32_t end = inPosition + inCount;
    std::vector<VGridSubObject*> kept, removed;
    for (VGridSubObject* sub : SubObjects()) {
        if (sub->GetPos() >= inPosition && sub->GetPos() < end) {
            removed.push_back(sub);
            continue;
        }
        if (sub->GetPos() >= end)
            sub->SetPos(sub->GetPos() - inCount);
        kept.push_back(sub);
    }
    SetSubObjects(kept);
    for (VGridSubObject* sub : removed) {
        sub->SetNextObject(nullptr);
        sub->SetPreviousObject(nullptr);
        delete sub;
    }
    const size_t from = size_t(inPosition - 1);
    const size_t n = std::min(size_t(inCount), fColumnSelection.size() - from);
    for (std::vector<bool>* selection : {&fColumnSelection, &fHeaderSelection, &fFooterSelection})
        if (from < selection->size())
            selection->erase(selection->begin() + std::ptrdiff_t(from),
                             selection->begin() + std::ptrdiff_t(std::min(from + n, selection->size())));
    fColumnCount -= uint32_t(n);
    return 1;
}

int32_t VLayoutGrid::DoMoveColumns(int32_t inFrom, int32_t inTo)
{
    if (fColumnOperation)
        return 0;
    const auto count = int32_t(fColumnCount);
    if (fView == nullptr || inFrom < 1 || inTo < 1 || inFrom > count || inTo > count || inFrom == inTo)
        return 1;
    const std::vector<VGridSubObject*> subs = SubObjects();
    for (VGridSubObject* sub : subs) {
        const int32_t p = sub->GetPos();
        if (p == inFrom)
            sub->SetPos(inTo);
        else if (inFrom < inTo && p > inFrom && p <= inTo)
            sub->SetPos(p - 1);
        else if (inFrom > inTo && p >= inTo && p < inFrom)
            sub->SetPos(p + 1);
    }
    SetSubObjectsInOrder(subs);
    for (std::vector<bool>* selection : {&fColumnSelection, &fHeaderSelection, &fFooterSelection}) {
        if (size_t(count) > selection->size())
            continue;
        const bool flag = (*selection)[size_t(inFrom - 1)];
        selection->erase(selection->begin() + (inFrom - 1));
        selection->insert(selection->begin() + (inTo - 1), flag);
    }
    return 1;
}

// ---- Data kind

void VLayoutGrid::SetDataKind(EGridKind inKind)
{
    if (inKind == fDataKind || inKind < kGrid_Array || inKind > kGrid_Collection)
        return;
    const EGridKind previous = fDataKind;
    if (inKind == kGrid_Array) {
        fView->SetRowsMovable(true);
    } else if (previous == kGrid_Array) {
        fView->SetRowsMovable(false);
    }
    for (int32_t p = 1; p <= fView->GetColumnCount(); ++p) {
        VGridColumn* column = fView->GetColumn(p);
        if (inKind == kGrid_Array) {
            VGridData* array = VGridData::CreateGridDataArray(column->GetName(), 10);
            if (array != nullptr)
                array->SetDesignKind(1);
            column->SetDataSource(array);
            if (array != nullptr)
                array->Release();
        } else if (previous == kGrid_Array) {
            column->SetDataSource(nullptr);
        }
    }
    fDataKind = inKind;
}

void VLayoutGrid::DefaultObject()
{
    fSetName = VString("$ListboxSet");
    SetAppearance(6);
    if (fView == nullptr)
        return;
    fView->SetHasColHeaders(true);
    fView->ShowColHeaders(true);
    fView->SetHasColFooters(false);
    fView->ShowColFooters(true);
    if (fView->GetColumnCount() == 0)
        InsertColumns(1, 1);
}

// ---- The value bag

bool VLayoutGrid::SaveToBag(VValueBag& ioBag, VString& outElementName) const
{
    ovak::VBagDescriptionWriter writer(ioBag);
    return SaveDescription(writer.Root(), outElementName);
}

bool VLayoutGrid::SaveDescription(ovak::VDescriptionWriter& ioBag, VString& outElementName) const
{
    outElementName = VString("listbox");
    // The grid columns carry the column methods into the bag.
    for (LayoutObject* o = GetFirst(); o != nullptr; o = o->GetNextObject())
        if (o->GetSubObjectKind() == 1) {
            auto* sub = static_cast<VGridSubObjectColumn*>(o);
            if (VGridColumn* column = sub->GetGridColumn())
                column->SetScript(sub->fNumProc);
        }
    auto setLong = [](ovak::VDescriptionWriter* ioTo, const ovak::StPackedDictionaryKey& inKey, int32_t inValue) {
        return ioTo != nullptr && ioTo->SetLong(inKey, inValue);
    };
    auto setBool = [](ovak::VDescriptionWriter* ioTo, const ovak::StPackedDictionaryKey& inKey, bool inValue) {
        return ioTo != nullptr && ioTo->SetBool(inKey, inValue);
    };
    auto setString = [](ovak::VDescriptionWriter* ioTo, const ovak::StPackedDictionaryKey& inKey,
                        const VString& inValue) { return ioTo != nullptr && ioTo->SetString(inKey, inValue); };
    bool ok = setString(&ioBag, G::object_name, fName) && setLong(&ioBag, G::data_kind.GetKey(), fDataKind) &&
              setLong(&ioBag, G::version, 1);
    ok = ok && setString(G::AddChildElement(ioBag, G::variable), G::name, GetVarName());
    if (ovak::VDescriptionWriter* common = G::AddChildElement(ioBag, G::common)) {
        ok = ok && setBool(common, G::extends_single_col_vis.GetKey(), fExtendsSingleColumn) &&
             setBool(common, G::draw_scrollbar_when_linked.GetKey(), fDrawScrollBarWhenLinked) &&
             setBool(common, G::drag_column.GetKey(), fDragColumn) &&
             setBool(common, G::from_scrollarea.GetKey(), fFromScrollArea) &&
             setBool(common, G::single_click_edit.GetKey(), fSingleClickEdit) &&
             setBool(common, G::hide_empty_rows.GetKey(), fHideEmptyRows);
    } else {
        ok = false;
    }
    if (fDataKind == kGrid_CurrentSelection || fDataKind == kGrid_NamedSelection) {
        ovak::VDescriptionWriter* database = G::AddChildElement(ioBag, G::database);
        ok = ok && (fDataKind == kGrid_CurrentSelection ? setLong(database, G::table, fSourceTable)
                                                        : setString(database, G::selection_name, fSelectionName));
        ok = ok && setString(database, G::set_name, fSetName) && setString(database, G::inputform_name, fDetailForm) &&
             setLong(database, G::doubleclic_action.GetKey(), fDoubleClickAction) &&
             setString(database, G::doubleclic_action_name, fDoubleClickActionName);
    } else if (fDataKind == kGrid_Collection) {
        const std::pair<const ovak::StPackedDictionaryKey*, const VString*> expressions[] = {
            {&G::collection, &fCollectionExpr},
            {&G::selected_expr, &fCurrentItemExpr},
            {&G::selected_pos_expr, &fCurrentItemPosExpr},
            {&G::multisel_expr, &fSelectedItemsExpr}};
        const ovak::StPackedDictionaryKey* texts[] = {&G::collection_expr, &G::selected_expr, &G::selected_pos_expr,
                                                      &G::multisel_expr};
        for (size_t i = 0; i < std::size(expressions); ++i) {
            ovak::VDescriptionWriter* element = G::AddChildElement(ioBag, *expressions[i].first);
            calcrec** formula = lgrd_Tokenize(*expressions[i].second);
            ok = ok && setString(element, *texts[i], lgrd_StoredText(formula, *expressions[i].second));
            if (ok)
                lgrd_SaveTokens(*element, formula);
            if (formula != nullptr)
                DisposeFormula(formula);
        }
    } else {
        ok = ok && setBool(G::AddChildElement(ioBag, G::arrays), G::select_with_elem0.GetKey(), fSelectWithElem0);
    }
    if (ovak::VDescriptionWriter* dimension = G::AddChildElement(ioBag, G::dimension)) {
        ok = ok && setLong(dimension, G::left, fBounds.left) && setLong(dimension, G::top, fBounds.top) &&
             setLong(dimension, G::right, fBounds.right) && setLong(dimension, G::bottom, fBounds.bottom);
    } else {
        ok = false;
    }
    if (ovak::VDescriptionWriter* resizing = G::AddChildElement(ioBag, G::resizing)) {
        ok = ok && setLong(resizing, G::horizontal.GetKey(), (fResizing & 2) != 0 ? 1 : 0) &&
             setLong(resizing, G::vertical.GetKey(), (fResizing & 8) != 0 ? 1 : 0);
    } else {
        ok = false;
    }
    if (ovak::VDescriptionWriter* dnd = G::AddChildElement(ioBag, G::drag_and_drop)) {
        ok = ok && setBool(dnd, G::draggable.GetKey(), fDraggable) && setBool(dnd, G::droppable.GetKey(), fDroppable);
    } else {
        ok = false;
    }
    if (ovak::VDescriptionWriter* language = G::AddChildElement(ioBag, G::language)) {
        ok = ok && setLong(language, G::script, fNumProc) &&
             setString(language, G::script_flags, lgrd_ScriptFlagsText(fScriptFlags));
    } else {
        ok = false;
    }
    if (ovak::VDescriptionWriter* properties = G::AddChildElement(ioBag, G::object_properties)) {
        ok = ok && setBool(properties, G::visible.GetKey(), !fInvisible) &&
             setLong(properties, G::platform.GetKey(), fLook) &&
             setLong(properties, G::border_style.GetKey(), fAppearance) &&
             setLong(properties, G::visibility_mode.GetKey(), fVisibilityMode) &&
             setLong(properties, G::dialect, fDialect) &&
             setBool(properties, G::hide_focus_ring.GetKey(), fHideFocusRing) &&
             setLong(properties, G::linkID.GetKey(), fLinkGroup);
    } else {
        ok = false;
    }
    VString kind;
    ovak::VDescriptionWriter* view = G::AddChildElement(ioBag, G::view);
    ok = ok && view != nullptr && fView->SaveDescription(*view, kind) == ovak::VE_OK;
    if (fRowsHeightsArray) {
        ok = ok && ioBag.AddBag(G::rows_heights_array, *fRowsHeightsArray);
    }
    ok = ok && fModel->GetRowsHeights()->SaveDescription(ioBag, kind) == ovak::VE_OK;
    G::SetForced(&ioBag, G::highlight_mode, fHighlightMode);
    return ok;
}

void VLayoutGrid::LoadFromBag(const VValueBag& inBag)
{
    ovak::VBagDescriptionReader reader(inBag);
    LoadDescription(reader.Root());
}

void VLayoutGrid::LoadDescription(const ovak::VDescriptionReader& inBag)
{
    int32_t value = 0;
    if (inBag.GetLong(G::data_kind.GetKey(), value) && value >= kGrid_Array && value <= kGrid_Collection)
        fDataKind = EGridKind(value);
    else
        fDataKind = kGrid_Array;   // an unknown kind is the default one
    const ovak::VDescriptionReader* common = G::FirstElement(inBag, G::common);
    fExtendsSingleColumn = lgrd_Bool(common, G::extends_single_col_vis, false);
    fDrawScrollBarWhenLinked = lgrd_Bool(common, G::draw_scrollbar_when_linked, false);
    fDragColumn = lgrd_Bool(common, G::drag_column, false);
    fFromScrollArea = lgrd_Bool(common, G::from_scrollarea, false);
    fSingleClickEdit = lgrd_Bool(common, G::single_click_edit, false);
    fHideEmptyRows = lgrd_Bool(common, G::hide_empty_rows, false);
    if (fDataKind == kGrid_CurrentSelection || fDataKind == kGrid_NamedSelection) {
        if (const ovak::VDescriptionReader* database = G::FirstElement(inBag, G::database)) {
            if (fDataKind == kGrid_NamedSelection)
                lgrd_String(database, G::selection_name, fSelectionName);
            else if (database->GetLong(G::table, value))
                fSourceTable = value;
            lgrd_String(database, G::set_name, fSetName);
            lgrd_String(database, G::inputform_name, fDetailForm);
            value = 0;
            (void)database->GetLong(G::doubleclic_action.GetKey(), value);
            fDoubleClickAction = uint8_t(value);
            VString name;
            if (database->GetString(G::doubleclic_action_name, name))
                fDoubleClickActionName = name;
            else if (!ovak::V8ZActionManager::MapCommandToAction(fDoubleClickAction, fDoubleClickActionName))
                fDoubleClickActionName.Clear();
        }
    } else if (fDataKind == kGrid_Collection) {
        lgrd_Expression(G::FirstElement(inBag, G::collection), G::collection_expr, fCollectionExpr);
        lgrd_Expression(G::FirstElement(inBag, G::selected_expr), G::selected_expr, fCurrentItemExpr);
        lgrd_Expression(G::FirstElement(inBag, G::selected_pos_expr), G::selected_pos_expr, fCurrentItemPosExpr);
        lgrd_Expression(G::FirstElement(inBag, G::multisel_expr), G::multisel_expr, fSelectedItemsExpr);
    } else {
        fSelectWithElem0 = lgrd_Bool(G::FirstElement(inBag, G::arrays), G::select_with_elem0, false);
    }
    if (fSelectWithElem0 && fExtendsSingleColumn && fDragColumn)
        fFromScrollArea = true;
    if (const ovak::VDescriptionReader* dnd = G::FirstElement(inBag, G::drag_and_drop)) {
        fDraggable = lgrd_Bool(dnd, G::draggable, false);
        fDroppable = lgrd_Bool(dnd, G::droppable, false);
    }
    if (const ovak::VDescriptionReader* language = G::FirstElement(inBag, G::language)) {
        if (language->GetLong(G::script, value))
            fNumProc = value;
        VString flags;
        if (language->GetString(G::script_flags, flags))
            fScriptFlags = lgrd_ScriptFlags(flags);
    }
    if (const ovak::VDescriptionReader* properties = G::FirstElement(inBag, G::object_properties)) {
        fInvisible = !lgrd_Bool(properties, G::visible, true);
        value = 0;
        (void)properties->GetLong(G::visibility_mode.GetKey(), value);
        fVisibilityMode = uint8_t(value);
        if (properties->GetLong(G::dialect, value))
            fDialect = value;
        fHideFocusRing = lgrd_Bool(properties, G::hide_focus_ring, false);
        value = -1;
        (void)properties->GetLong(G::linkID.GetKey(), value);
        fLinkGroup = value;
    }
    // The view makes its columns without telling the sub-objects: they are
    // built once it is loaded.
    fColumnOperation = true;
    if (const ovak::VDescriptionReader* view = G::FirstElement(inBag, G::view)) {
        if (fView->LoadDescription(*view) == ovak::VE_OK)
            fFocusable = fView->IsFocusable();
        else
            ovak::VErrorContext::Current().Clear();
    }
    fColumnOperation = false;
    fRowsHeightsArray = nullptr;
    VGridData* heights = VGridData::CreateDataFromBagElement(G::rows_heights_array, inBag);
    if (heights != nullptr) {
        VString name;
        heights->GetExpression(name);
        if (heights->GetDataKind() == kGridData_Array && !name.IsEmpty())
            if (const ovak::VDescriptionReader* element = inBag.GetUniqueElement(G::rows_heights_array))
                fRowsHeightsArray = ovak::AdoptRef(element->CloneBag());
        heights->Release();
    }
    if (fModel->GetRowsHeights()->LoadDescription(inBag) != ovak::VE_OK)
        ovak::VErrorContext::Current().Clear();
    fHighlightMode = G::highlight_mode.Get(&inBag);
    _BuildSelectionArrays();
    _BuildSubObjectsList();
    if (fView->GetRowCount() == 0)
        fView->SetRowCount(1);
    SetDirty();
}

VGridData* VLayoutGrid::CreateRowsHeightsData() const
{
    if (!fRowsHeightsArray)
        return nullptr;
    VValueBag holder;
    if (!holder.AddElement(G::rows_heights_array, fRowsHeightsArray.Get()))
        return nullptr;
    return VGridData::CreateDataFromBagElement(G::rows_heights_array, holder);
}

VString VLayoutGrid::GetRowsHeightsArrayName() const
{
    VString name;
    if (VGridData* heights = CreateRowsHeightsData()) {
        if (heights->GetDataKind() == kGridData_Array)
            static_cast<VGridDataArray*>(heights)->GetFullName(name, 0);
        heights->Release();
    }
    return name;
}

void VLayoutGrid::SetRowsHeightsArray(const VString& inName)
{
    fRowsHeightsArray = nullptr;
    if (inName.IsEmpty())
        return;
    VGridData* array = VGridData::CreateGridDataArray(inName, 10);
    if (array == nullptr)
        return;
    VValueBag holder;
    if (VGridData::SaveDataToBagElement(array, G::rows_heights_array, holder) == ovak::VE_OK) {
        if (const VValueBag* element = holder.GetUniqueElement(G::rows_heights_array))
            fRowsHeightsArray = ovak::AdoptRef(element->Clone());
    } else {
        ovak::VErrorContext::Current().Clear();
    }
    array->Release();
}

// ---- Stored form

int32_t VLayoutGrid::ReadObject(CustomClientFrame*, _GroupContext* ioContext)
{
    int32_t held = 0;
    const int32_t err = ReadObjectHolding(ioContext, held);
    // A reader that cannot go on from a held chunk has no older list box.
    return err == kIFFOkay && held != 0 ? kIFFBadForm : err;
}

int32_t VLayoutGrid::ReadObjectHolding(_GroupContext* ioContext, int32_t& outHeld)
{
    outHeld = 0;
    int32_t err = ReadFrameHead(ioContext);
    if (err != kIFFOkay)
        return err;
    fTakesSettings = ioContext->Remaining() <= 0;
    if (fTakesSettings) {
        _BuildSelectionArrays();
        _BuildSubObjectsList();
        if (fView->GetRowCount() == 0)
            fView->SetRowCount(1);
        return kIFFOkay;
    }
    ovak::binaryform::OlderListBoxFrame frame;
    frame.bounds = fBounds;
    frame.name = fName;
    frame.variable = GetVarName();
    frame.look = fLook;
    frame.appearance = fAppearance;
    frame.resizing = fResizing;
    ovak::VRefPtr<VValueBag> bag;
    err = ovak::binaryform::ReadOlderListBox(ioContext, frame, ovak::binaryform::EndsOlderListBox, bag, outHeld);
    if (err != kIFFOkay)
        return err;
    if (bag)
        LoadFromBag(*bag);
    // Older forms stored no footer names: the document names them.
    fFooterNamesPending = true;
    return kIFFOkay;
}

int32_t VLayoutGrid::ReadSettings(_GroupContext* ioContext)
{
    // Read straight from the chunk's bag stream, checked whole first.
    std::vector<uint8_t> bytes;
    ovak::VBagStreamDescriptionReader reader;
    bool parsed = false;
    const int32_t err = ovak::binaryform::ReadDescription(ioContext, bytes, reader, parsed, INT32_MAX);
    if (err == -36)
        return kIFFOkay;   // memory: the list box keeps its defaults
    if (err == kIFFOkay && parsed)
        LoadDescription(reader.Root());
    return err;
}

int32_t VLayoutGrid::WriteObject(_GroupContext* ioContext)
{
    int32_t err = WriteFrameHead(ioContext, kLgrd_GDTL);
    if (err == kIFFOkay)
        err = PutCkEnd(ioContext);
    if (err != kIFFOkay)
        return err;
    // The description goes straight into its bag stream form.
    ovak::VBagStreamDescriptionWriter writer;
    VString element;
    std::vector<uint8_t> bytes;
    if (!SaveDescription(writer.Root(), element) || !writer.Finish(bytes))
        return -36;
    return ovak::binaryform::WriteDescriptionBytes(ioContext, kLgrd_LBOX, bytes.data(), int32_t(bytes.size()));
}

VGridSubObject* VLayoutGrid::ReadSubObject(_GroupContext* ioContext, int32_t& outError)
{
    const int kind = VGridSubObject::KindOfTag(ioContext->chunkId);
    int32_t position = 0;
    outError = IFF_ReadInt32(ioContext, position);
    if (outError != kIFFOkay || kind == 0)
        return nullptr;
    return _GetSubObject(position, kind);
}

obj** VLayoutGrid::Convert2Obj() const
{
    ovak::binaryform::ObjectFrame frame;
    frame.bounds = fBounds;
    frame.name = fName;
    frame.look = fLook;
    frame.appearance = fAppearance;
    frame.resizing = fResizing;
    frame.layer = uint8_t(fLayer);
    frame.listRowVisibility = fListRowVisibility;
    frame.invisible = fInvisible ? 1 : 0;
    auto bag = ovak::AdoptRef(new (std::nothrow) VValueBag());
    VString element;
    if (!bag || !SaveToBag(*bag, element))
        return nullptr;
    return ovak::binaryform::NewListBoxRecord(frame, GetVarName(), bag);
}

// ---- IGridViewController: the grid's own painting and clicks

int32_t VLayoutGrid::DoPaintCellBackground(Region*, Frame*, int32_t, int32_t, Rect&, bool, int16_t)
{
    return kGridCtl_NotHandled;
}
int32_t VLayoutGrid::DoPaintCellContent(Region*, Frame*, int32_t, int32_t, Rect&, bool, int16_t)
{
    return kGridCtl_NotHandled;
}
int32_t VLayoutGrid::DoPaintColHeaderBackground(Region*, Frame*, int32_t, int32_t, Rect&, int16_t)
{
    return kGridCtl_NotHandled;
}
int32_t VLayoutGrid::DoPaintColHeaderContent(Region*, Frame*, int32_t, int32_t, Rect&, int16_t)
{
    return kGridCtl_NotHandled;
}
int32_t VLayoutGrid::DoPaintColFooterBackground(Region*, Frame*, int32_t, int32_t, Rect&, int16_t)
{
    return kGridCtl_NotHandled;
}
int32_t VLayoutGrid::DoPaintColFooterContent(Region*, Frame*, int32_t, int32_t, Rect&, int16_t)
{
    return kGridCtl_NotHandled;
}
int32_t VLayoutGrid::DoPaintForeColHeader(Region*, Frame*, int32_t, int32_t, Rect&, bool, int16_t)
{
    return kGridCtl_NotHandled;
}
int32_t VLayoutGrid::DoPaintForeColFooter(Region*, Frame*, int32_t, int32_t, Rect&, bool, int16_t)
{
    return kGridCtl_NotHandled;
}
int32_t VLayoutGrid::DoPaintRowHeaderBackground(Region*, Frame*, int32_t, int32_t, Rect&, int16_t)
{
    return kGridCtl_NotHandled;
}
int32_t VLayoutGrid::DoPaintRowHeaderContent(Region*, Frame*, int32_t, int32_t, Rect&, int16_t)
{
    return kGridCtl_NotHandled;
}
int32_t VLayoutGrid::DoMouseDownInCell(Scrolled*, int32_t, int32_t, const Mouse&, Point&)
{
    return kGridCtl_NotHandled;
}
int32_t VLayoutGrid::DoMouseDownInColHeader(Scrolled*, int32_t, int32_t, const Mouse&, Point&)
{
    return kGridCtl_NotHandled;
}
int32_t VLayoutGrid::DoMouseDownInRowHeader(Scrolled*, int32_t, int32_t, const Mouse&, Point&)
{
    return kGridCtl_NotHandled;
}
int32_t VLayoutGrid::DoMouseDownInColFooter(Scrolled*, int32_t, int32_t, const Mouse&, Point&)
{
    return kGridCtl_NotHandled;
}
int32_t VLayoutGrid::DoMouseDownInForeColFooter(Scrolled*, int32_t, int32_t, const Mouse&, Point&)
{
    return kGridCtl_NotHandled;
}

int32_t VLayoutGrid::AllowsMultistyle(bool& outAllows)
{
    outAllows = false;
    return 1;
}

int32_t VLayoutGrid::DoFrameMessage(const ovak::VFrameMessage& inMessage)
{
    return RunColumnCommand(int32_t(inMessage)) ? kGridCtl_Done : kGridCtl_NotHandled;
}

int32_t VLayoutGrid::GetVisibleGridViewRect(Rect& outRect)
{
    outRect = Rect{double(fBounds.left), double(fBounds.top), double(fBounds.right - fBounds.left),
                   double(fBounds.bottom - fBounds.top)};
    return 1;
}

int32_t VLayoutGrid::ResolveStringResource(const VString& inText, VString& outText) const
{
    outText = inText;
    return kGridCtl_NotHandled;
}

int32_t VLayoutGrid::GetStyleInfo(const VGridFont&, VString&, double&, int32_t&) { return kGridCtl_NotHandled; }

int32_t VLayoutGrid::GetControllerDatabase(ovak::V8ZDatabase*& outDatabase)
{
    outDatabase = fDatabase;
    return 1;
}

int32_t VLayoutGrid::SetTransparentBack(bool inOn)
{
    if (fView != nullptr)
        fView->SetTransparentBack(inOn);
    return 1;
}

// ---- Drawing

namespace {

// A grid colour as the editor paints it: an automatic one in the default
// given.
ovak::VColor lgrd_Painted(const VGridDynamicColor& inColor, const ovak::VColor& inAutomatic)
{
    return inColor.NeedsUpdate() ? inAutomatic : inColor.GetStaticValue();
}

}   // namespace

void VLayoutGrid::DrawObject(ovak::VGraphicContext& ioContext, int inDH, int inDV) const
{
    const double left = std::min(fBounds.left, fBounds.right) + inDH;
    const double top = std::min(fBounds.top, fBounds.bottom) + inDV;
    const double width = std::abs(fBounds.right - fBounds.left), height = std::abs(fBounds.bottom - fBounds.top);
    const ovak::VRect box{left, top, width, height};
    const VGridView& view = *fView;
    const bool headers = view.HasColHeaders() && view.IsColHeadersShown();
    const bool footers = view.HasColFooters() && view.IsColFootersShown();
    const double headerHeight = headers ? std::max(view.GetColHeadersHeight(), 17.0) : 0;
    const double footerHeight = footers ? std::max(view.GetColFootersHeight(), 17.0) : 0;
    const double rowHeight = 17;
    const double bodyTop = top + headerHeight, bodyBottom = box.GetBottom() - footerHeight;
    const ovak::VColor selection(0xB5, 0xD5, 0xFF), strip(0xE8, 0xE8, 0xE8), white(255, 255, 255), black(0, 0, 0);
    const ovak::VColor vLine = lgrd_Painted(view.GetVGridColor(), ovak::VColor(0xAA, 0xAA, 0xAA));
    const ovak::VColor hLine = lgrd_Painted(view.GetHGridColor(), ovak::VColor(0xAA, 0xAA, 0xAA));
    ioContext.SaveContext();
    ioContext.ClipRect(box);
    if (!view.IsTransparentBack()) {
        ioContext.SetFillColor(lgrd_Painted(view.GetBackgroundColor().Even(), white));
        ioContext.FillRect(box);
    }
    double x = left;
    for (int32_t p = 1; p <= view.GetColumnCount() && x < box.GetRight(); ++p) {
        const VGridColumn* column = view.GetColumn(p);
        if (column->IsHidden() || column->GetWidth() <= 0)
            continue;
        const double w = column->GetWidth();
        const size_t i = size_t(p - 1);
        // A part in its background (the selection colour when selected),
        // framed, its text in its font's colour.
        auto cell = [&](double inTop, double inHeight, bool inSelected, const ovak::VColor& inBack,
                        const ovak::VColor& inText, const VString& inShown) {
            const ovak::VRect r{x, inTop, w, inHeight};
            ioContext.SetFillColor(inSelected ? selection : inBack);
            ioContext.FillRect(r);
            ioContext.SetLineColor(hLine);
            ioContext.FrameRect(r);
            if (!inShown.IsEmpty()) {
                ioContext.SetTextColor(inText);
                ioContext.DrawTextBox(inShown, r.Inset(2, 1), ovak::AL_LEFT, false);
            }
        };
        if (headers) {
            const VGridHeader* header = column->GetHeader();
            VString title = header != nullptr ? header->GetTitle() : VString();
            if (title.IsEmpty() && header != nullptr)
                title = header->GetName();
            VGridFont font;
            if (header != nullptr)
                header->GetFont(font);
            cell(top, headerHeight, i < fHeaderSelection.size() && fHeaderSelection[i], strip,
                 lgrd_Painted(font.GetDynamicColor(), black), title);
        }
        // The first row shows what the column shows: its array, or its name.
        VString shown;
        if (const VGridData* data = column->GetDataSource())
            data->GetExpression(shown);
        if (shown.IsEmpty())
            shown = column->GetName();
        const bool selected = i < fColumnSelection.size() && fColumnSelection[i];
        VGridFont font;
        column->GetFont(font, 0);
        VGridColor back;
        column->GetBackColor(back, 0);
        cell(bodyTop, std::min(rowHeight, bodyBottom - bodyTop), selected, lgrd_Painted(back.Even(), white),
             lgrd_Painted(font.GetDynamicColor(), black), shown);
        if (selected && bodyBottom - bodyTop > rowHeight) {
            ioContext.SetFillColor(selection);
            ioContext.FillRect(ovak::VRect{x, bodyTop + rowHeight, w, bodyBottom - bodyTop - rowHeight});
        }
        if (view.IsVGridVisible()) {
            ioContext.SetLineColor(vLine);
            ioContext.DrawLine(ovak::VPoint{x + w, bodyTop}, ovak::VPoint{x + w, bodyBottom});
        }
        if (footers) {
            const VGridFooter* footer = column->GetFooter();
            VGridFont footerFont;
            VGridColor footerBack;
            if (footer != nullptr) {
                footer->GetFont(footerFont);
                footer->GetBackColor(footerBack);
            }
            cell(bodyBottom, footerHeight, i < fFooterSelection.size() && fFooterSelection[i],
                 footer != nullptr ? lgrd_Painted(footerBack.Even(), strip) : strip,
                 lgrd_Painted(footerFont.GetDynamicColor(), black), footer != nullptr ? footer->GetName() : VString());
        }
        x += w;
    }
    (void)ioContext.RestoreContext();
    // The border: the list box's appearance as running forms draw it
    // (with headers, the control's frame takes two points around them),
    // else (no appearance, or no drawing of appearances) a plain line.
    ::Rect frame{int16_t(top), int16_t(left), int16_t(top + height), int16_t(left + width)};
    if (fAppearance == 6 && headers)
        frame = ::Rect{int16_t(frame.top - 2), int16_t(frame.left - 2), int16_t(frame.bottom + 2),
                       int16_t(frame.right + 4)};
    if (fAppearance != 0 && VI_Manager::GetScreenHandler() != nullptr) {
        VIFFDrawAppearanceFrame(ioContext, frame, fAppearance, fDescriptions, GetObjectType());
    } else {
        ioContext.SetLineColor(ovak::VColor(0x80, 0x80, 0x80));
        ioContext.FrameRect(box);
    }
    // What the grid view showed is drawn now.
    const_cast<VLayoutGrid*>(this)->NoteFrameDrawn();
}

void VLayoutGrid::DrawSubObjectBadges(ovak::VGraphicContext& ioContext, const ILayoutEditor* inEditor,
                                      bool inOwnDrawn) const
{
    if (inEditor == nullptr || IsBeingBuilt() || fView == nullptr)
        return;
    const uint32_t shown = inEditor->ExtraDescription();
    if ((shown & 0x1E3) == 0)
        return;
    const V8ZPictureProxy* method = GetBadge(440);
    const int bw = method != nullptr ? int(method->GetWidth()) / 2 : 0x3FFF;
    const int bh = method != nullptr ? int(method->GetHeight()) / 2 : 0x3FFF;
    const VGridView& view = *fView;
    const bool headers = view.HasColHeaders() && view.IsColHeadersShown();
    const bool footers = view.HasColFooters() && view.IsColFootersShown();
    const int left = std::min(fBounds.left, fBounds.right), top = std::min(fBounds.top, fBounds.bottom);
    const int right = std::max(fBounds.left, fBounds.right), bottom = std::max(fBounds.top, fBounds.bottom);
    const int headerBottom = top + (headers ? int(std::max(view.GetColHeadersHeight(), 17.0)) : 0);
    const int footerTop = bottom - (footers ? int(std::max(view.GetColFootersHeight(), 17.0)) : 0);
    ::Rect box{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
    inEditor->FormToScreen(box);
    const int minLeft = box.left + (inOwnDrawn ? 16 : 0);
    auto styled = [](const VGridFont& inFont) { return inFont.GetStyleSheetId() != -1; };
    // One badge in the part (form coordinates), when it fits.
    auto badge = [&](int inTop, int inBottom, int inLeft, int inRight, int16_t inCode) {
        if (inCode == 0 || inRight > right)
            return;
        ::Rect part{int16_t(inTop), int16_t(inLeft), int16_t(std::min(inBottom, bottom)), int16_t(inRight)};
        inEditor->FormToScreen(part);
        if (part.right - part.left < bw || part.bottom - part.top < bh)
            return;
        const int x = std::max(int(part.left), minLeft);
        if (x + bw >= part.right)
            return;
        const V8ZPictureProxy* picture = GetBadge(inCode);
        if (picture == nullptr)
            return;
        picture->Draw(ioContext, ovak::VRect{double(x), double(part.top), double(bw), double(bh)}, false);
    };
    int x = left;
    for (int32_t p = 1; p <= view.GetColumnCount() && x < right; ++p) {
        const VGridColumn* column = view.GetColumn(p);
        if (column->IsHidden() || column->GetWidth() <= 0)
            continue;
        const int w = int(column->GetWidth());
        const VGridHeader* header = column->GetHeader();
        if (footers) {
            int16_t code = 0;
            if (const VGridFooter* footer = column->GetFooter()) {
                VGridFont font;
                footer->GetFont(font);
                if ((shown & 0x20) != 0 && footer->GetContentType() != 0)
                    code = 441;
                else if ((shown & 0x40) != 0 && styled(font))
                    code = 439;
            }
            badge(footerTop, bottom, x, x + w, code);
        }
        if (headers && header != nullptr && (shown & 0x40) != 0) {
            VGridFont font;
            header->GetFont(font);
            if (styled(font))
                badge(top, headerBottom, x, x + w, 439);
        }
        int16_t code = 0;
        const auto* sub = dynamic_cast<const VGridSubObject*>(_GetSubObject(p, 1));
        const auto* headerSub = _GetSubObject(p, 2);
        VGridFont font;
        column->GetFont(font, 0);
        VString filter;
        column->GetEntryFilter(filter);
        if ((shown & 0x1) != 0 && sub != nullptr && sub->fNumProc != 0)
            code = 440;
        else if ((shown & 0x2) != 0 && header != nullptr && header->GetHelpTip() != nullptr &&
                 !header->GetHelpTip()->IsEmpty())
            code = 430;
        else if ((shown & 0x40) != 0 && styled(font))
            code = 439;
        else if ((shown & 0x100) != 0 && headerSub != nullptr && headerSub->IsLocalized())
            code = 429;
        else if ((shown & 0x80) != 0 && !filter.IsEmpty())
            code = 442;
        badge(headerBottom, footerTop, x, x + w, code);
        x += w;
    }
}

// ---- Column editing

namespace {

constexpr double kLgrd_StripHeight = 17;

std::vector<bool>* lgrd_Selection(std::vector<bool>& ioColumns, std::vector<bool>& ioHeaders,
                                  std::vector<bool>& ioFooters, int inKind)
{
    return inKind == 1 ? &ioColumns : inKind == 2 ? &ioHeaders : inKind == 3 ? &ioFooters : nullptr;
}

}   // namespace

bool VLayoutGrid::PartAt(::Point inPoint, int& outKind, int32_t& outPosition) const
{
    outKind = 0;
    outPosition = 0;
    const VGridView& view = *fView;
    const double left = std::min(fBounds.left, fBounds.right), top = std::min(fBounds.top, fBounds.bottom);
    const double right = std::max(fBounds.left, fBounds.right), bottom = std::max(fBounds.top, fBounds.bottom);
    if (inPoint.h < left || inPoint.h >= right || inPoint.v < top || inPoint.v >= bottom)
        return false;
    const bool headers = view.HasColHeaders() && view.IsColHeadersShown();
    const bool footers = view.HasColFooters() && view.IsColFootersShown();
    const double headerBottom = top + (headers ? std::max(view.GetColHeadersHeight(), kLgrd_StripHeight) : 0);
    const double footerTop = bottom - (footers ? std::max(view.GetColFootersHeight(), kLgrd_StripHeight) : 0);
    double x = left;
    for (int32_t p = 1; p <= view.GetColumnCount(); ++p) {
        const VGridColumn* column = view.GetColumn(p);
        if (column->IsHidden() || column->GetWidth() <= 0)
            continue;
        if (inPoint.h >= x && inPoint.h < x + column->GetWidth()) {
            outPosition = p;
            outKind = inPoint.v < headerBottom ? 2 : inPoint.v >= footerTop ? 3 : 1;
            return true;
        }
        x += column->GetWidth();
    }
    return false;
}

bool VLayoutGrid::_IsSubObjectSelected(int32_t inPosition, int inKind) const
{
    const std::vector<bool>* selection = inKind == 1   ? &fColumnSelection
                                         : inKind == 2 ? &fHeaderSelection
                                         : inKind == 3 ? &fFooterSelection
                                                       : nullptr;
    return selection != nullptr && inPosition >= 1 && size_t(inPosition) <= selection->size() &&
           (*selection)[size_t(inPosition - 1)];
}

void VLayoutGrid::_SelectSubObjects(int32_t inFirst, int32_t inCount, int inAction, int inKind)
{
    std::vector<bool>* selection = lgrd_Selection(fColumnSelection, fHeaderSelection, fFooterSelection, inKind);
    if (selection == nullptr)
        return;
    for (size_t i = 0; i < selection->size(); ++i) {
        const auto p = int32_t(i + 1);
        const bool inRange = p >= inFirst && p < inFirst + inCount;
        if (inRange)
            (*selection)[i] = inAction != 2;
        else if (inAction == 0)
            (*selection)[i] = false;
    }
    for (VGridSubObject* sub : SubObjects())
        if (sub->GetSubObjectKind() == inKind) {
            if (_IsSubObjectSelected(sub->GetPos(), inKind))
                sub->SelectObject();
            else
                sub->DeselectObject();
        }
}

void VLayoutGrid::_DeselectAllSubObject(int inKind) { _SelectSubObjects(1, 0, 0, inKind); }

bool VLayoutGrid::IsLayoutBuildable(ILayoutEditor* inEditor) const
{
    return inEditor != nullptr && inEditor->ZoomFactor() == 1.0;
}

void VLayoutGrid::DoBeginLayoutBuilding(ILayoutEditor* inEditor, const ::Point* inFormPoint)
{
    if (inEditor != nullptr)
        SetLayoutEditor(inEditor);
    int kind = 0;
    int32_t position = 0;
    if (inFormPoint != nullptr && PartAt(*inFormPoint, kind, position))
        (void)ClickPart(kind, position, 0, 1);
}

void VLayoutGrid::DoFinishLayoutBuilding(ILayoutEditor* inEditor)
{
    for (int kind = 1; kind <= 3; ++kind)
        _DeselectAllSubObject(kind);
    fAnchorColumn = 1;
    if (inEditor != nullptr)
        inEditor->UpdatePropertyList(false);
}

bool VLayoutGrid::HandleMouseDown(ILayoutEditor* inEditor, ::Point inFormPoint, uint32_t inModifiers, int inClickCount)
{
    if (inEditor != nullptr)
        SetLayoutEditor(inEditor);
    int kind = 0;
    int32_t position = 0;
    if (!PartAt(inFormPoint, kind, position))
        return false;
    (void)ClickPart(kind, position, inModifiers, inClickCount);
    return true;
}

int32_t VLayoutGrid::RunContextualMenu(ILayoutEditor* inEditor, ::Point inFormPoint, const ovak::VMouseEvent& inEvent)
{
    if (inEditor != nullptr)
        SetLayoutEditor(inEditor);
    int kind = 0;
    int32_t position = 0;
    if (PartAt(inFormPoint, kind, position) && !_IsSubObjectSelected(position, kind))
        (void)ClickPart(kind, position, 0, 1);
    ovak::RegisterGridColumnMenu();
    ovak::VRefPtr<ovak::VContextualMenu> menu =
        ovak::AdoptRef(new ovak::VContextualMenu(VString(ovak::kGridColumnMenuName)));
    std::vector<std::string> disabled, checked;
    GetColumnMenuState(disabled, checked);
    for (const std::string& id : disabled)
        menu->AddDisabledItem(VString(id.c_str()));
    for (const std::string& id : checked)
        menu->AddCheckedItem(VString(id.c_str()));
    if (!menu->Show(inEvent))
        return 0;
    return ovak::GridColumnMenuMessage(menu->GetSelectedCommandID());
}

bool VLayoutGrid::ClickPart(int inKind, int32_t inPosition, uint32_t inModifiers, int inClickCount)
{
    if (inKind < 1 || inKind > 3 || inPosition < 1 || uint32_t(inPosition) > fColumnCount)
        return false;
    bool others = false;
    for (int kind = 1; kind <= 3; ++kind) {
        if (kind == inKind)
            continue;
        for (uint32_t p = 1; p <= fColumnCount; ++p)
            others = others || _IsSubObjectSelected(int32_t(p), kind);
        _DeselectAllSubObject(kind);
    }
    if (others)
        fAnchorColumn = 1;
    constexpr uint32_t kCommand = 1, kShift = 2;
    if ((inModifiers & kShift) != 0) {
        const int32_t from = std::min(fAnchorColumn, inPosition), to = std::max(fAnchorColumn, inPosition);
        _SelectSubObjects(from, to - from + 1, 0, inKind);
    } else if ((inModifiers & kCommand) != 0) {
        _SelectSubObjects(inPosition, 1, _IsSubObjectSelected(inPosition, inKind) ? 2 : 1, inKind);
        fAnchorColumn = inPosition;
    } else {
        _SelectSubObjects(inPosition, 1, 0, inKind);
        fAnchorColumn = inPosition;
        if (inClickCount == 2 && fEditor != nullptr)
            fEditor->ShowPropertyList();
    }
    if (fEditor != nullptr) {
        fEditor->UpdatePropertyList(false);
        fEditor->InvalObject(this, 0);
    }
    return true;
}

bool VLayoutGrid::RunColumnCommand(int32_t inMessage)
{
    const auto count = int32_t(fColumnCount);
    const int32_t anchor = std::clamp(fAnchorColumn, 1, std::max(count, 1));
    int32_t inserted = 0;
    switch (inMessage) {
        case 101:
        case 107:
        case 108:
        case 109:
            inserted = inMessage == 101   ? std::min(anchor, count + 1)
                       : inMessage == 107 ? std::min(anchor + 1, count + 1)
                       : inMessage == 108 ? 1
                                          : count + 1;
            InsertColumns(inserted, 1);
            break;
        case 102: {
            if (count == 0)
                return false;
            // The copy takes the column's settings, under names of its own
            // and without its method.
            ovak::VValueBag settings;
            VString kind;
            if (fView->GetColumn(anchor)->SaveToBag(settings, kind) != ovak::VE_OK)
                return false;
            InsertColumns(anchor, 1);
            VGridColumn* copy = fView->GetColumn(anchor);
            (void)copy->LoadFromBag(settings);
            copy->SetScript(0);
            copy->SetName(VString());
            if (copy->GetHeader() != nullptr)
                copy->GetHeader()->SetName(VString());
            if (copy->GetFooter() != nullptr)
                copy->GetFooter()->SetName(VString());
            if (!copy->IsLayoutVisible())
                copy->SetHidden(!fShowInvisibleColumns);
            inserted = anchor;
            break;
        }
        case 103:
            if (count == 0)
                return false;
            RemoveColumns(anchor, 1);
            fAnchorColumn = std::clamp(anchor, 1, std::max(int32_t(fColumnCount), 1));
            return true;
        case 105:
            return MakeHierarchy();
        case 106:
            return CancelHierarchy();
        case 104:
            fShowInvisibleColumns = !fShowInvisibleColumns;
            for (int32_t p = 1; p <= fView->GetColumnCount(); ++p)
                if (VGridColumn* column = fView->GetColumn(p); !column->IsLayoutVisible())
                    column->SetHidden(!fShowInvisibleColumns);
            return true;
        case 110:
        case 111:
        case 112: {
            // The colour panel, opened on white, colours the text (110), the
            // background (111) or the alternate background (112) of every
            // part selected; cancelled, nothing changes.
            const std::vector<VGridSubObject*> selected = SelectedSubObjects();
            ovak::VColor color(255, 255, 255, 255);
            if (selected.empty() || !ovak::VColorPanel::RunModal(color))
                return false;
            ovak::VJSONLayoutCommand command;
            command.SetLong(int32_t(color.GetBlue()) << 16 | int32_t(color.GetGreen()) << 8 | color.GetRed(), false);
            const ObjectProperty id = inMessage == 110 ? 236 : inMessage == 111 ? 442 : 443;
            for (VGridSubObject* sub : selected) {
                bool refresh = false, relayout = false;
                (void)sub->SetProperty(id, &command, refresh, relayout);
            }
            return true;
        }
        case 113:
            fView->SetQRFeaturesEnabled(!fView->AreQRFeaturesEnabled());
            return true;
        default:
            return false;
    }
    _DeselectAllSubObject(2);
    _DeselectAllSubObject(3);
    _SelectSubObjects(inserted, 1, 0, 1);
    fAnchorColumn = inserted;
    return true;
}

void VLayoutGrid::GetColumnMenuState(std::vector<std::string>& outDisabled, std::vector<std::string>& outChecked) const
{
    outDisabled.clear();
    outChecked.clear();
    auto any = [](const std::vector<bool>& inSelection) {
        return std::find(inSelection.begin(), inSelection.end(), true) != inSelection.end();
    };
    const bool hierarchical = fView->IsHierarchical();
    const bool array = fDataKind == kGrid_Array;
    const bool firstSelected = _IsSubObjectSelected(1, 1) || _IsSubObjectSelected(1, 2);
    const auto columns = std::count(fColumnSelection.begin(), fColumnSelection.end(), true);
    const bool headers = any(fHeaderSelection), footers = any(fFooterSelection);
    // The hierarchical column cannot be added before, copied or deleted.
    if (hierarchical && firstSelected)
        outDisabled.insert(outDisabled.end(), {"gridAddColumn", "gridDuplicateColumn", "gridDeleteColumn"});
    if (fShowInvisibleColumns)
        outChecked.emplace_back("gridShowInvisibleCols");
    if (!(array && !hierarchical && _IsSubObjectSelected(1, 1)))
        outDisabled.emplace_back("gridSetHierarchy");
    if (!(array && hierarchical && columns == 1 && fAnchorColumn == 1))
        outDisabled.emplace_back("gridCancelHierarchy");
    outDisabled.emplace_back("gridEnableQr");
    outDisabled.emplace_back(headers ? "gridMultiChooseCol" : "gridSingleChooseForeCol");
    if (!headers && footers)
        outDisabled.emplace_back("gridChoosealtBackCol");
}

bool VLayoutGrid::MakeHierarchy()
{
    VGridColumn* first = fView->GetColumnCount() > 0 ? fView->GetColumn(1) : nullptr;
    auto* levels = first != nullptr ? dynamic_cast<VGridDataArray*>(first->GetDataSource()) : nullptr;
    if (fDataKind != kGrid_Array || fView->IsHierarchical() || levels == nullptr || !_IsSubObjectSelected(1, 1))
        return false;
    // The selected columns' arrays become the levels of column 1, in column
    // order, and the columns go; column 1 is as wide as they all were.
    int32_t width = first->GetWidth();
    std::vector<int32_t> gone;
    for (int32_t p = 2; p <= fView->GetColumnCount(); ++p) {
        if (!_IsSubObjectSelected(p, 1))
            continue;
        VGridColumn* column = fView->GetColumn(p);
        if (auto* array = dynamic_cast<const VGridDataArray*>(column->GetDataSource())) {
            VString name;
            array->GetName(name, 0);
            levels->SetName(name, array->GetRange(0), levels->GetVariableCount());
        }
        width += column->GetWidth();
        gone.push_back(p);
    }
    for (auto it = gone.rbegin(); it != gone.rend(); ++it)
        RemoveColumns(*it, 1);
    levels->SetHierarchical(true);
    levels->Touch();
    fView->SetHierarchical(true);
    first->SetWidth(int16_t(std::min<int32_t>(width, INT16_MAX)));
    _DeselectAllSubObject(2);
    _DeselectAllSubObject(3);
    _SelectSubObjects(1, 1, 0, 1);
    fAnchorColumn = 1;
    return true;
}

bool VLayoutGrid::CancelHierarchy()
{
    const int32_t at = fAnchorColumn;
    const auto selected = std::count(fColumnSelection.begin(), fColumnSelection.end(), true);
    VGridColumn* column = at >= 1 && at <= fView->GetColumnCount() ? fView->GetColumn(at) : nullptr;
    auto* levels = column != nullptr ? dynamic_cast<VGridDataArray*>(column->GetDataSource()) : nullptr;
    if (fDataKind != kGrid_Array || !fView->IsHierarchical() || selected != 1 || at != 1 || levels == nullptr)
        return false;
    // A column a level, sharing the hierarchical column's width.
    const int32_t parts = std::max<int32_t>(levels->GetVariableCount(), 1);
    const auto width = int16_t(column->GetWidth() / parts);
    std::vector<std::pair<VString, uint8_t>> names;
    for (int32_t i = 0; i < parts; ++i) {
        VString name;
        levels->GetName(name, i);
        names.emplace_back(name, levels->GetRange(i));
    }
    fView->SetHierarchical(false);
    VGridDataArray* own = VGridData::CreateGridDataArray(names[0].first, names[0].second);
    own->SetDesignKind(levels->GetDesignKind());
    column->SetDataSource(own);
    own->Release();
    column->SetWidth(width);
    for (int32_t i = 1; i < parts; ++i) {
        InsertColumns(at + i, 1);
        VGridColumn* part = fView->GetColumn(at + i);
        VGridDataArray* array = VGridData::CreateGridDataArray(names[size_t(i)].first, names[size_t(i)].second);
        array->SetDesignKind(own->GetDesignKind());
        part->SetDataSource(array);
        array->Release();
        part->SetWidth(width);
    }
    _DeselectAllSubObject(2);
    _DeselectAllSubObject(3);
    _SelectSubObjects(at, parts, 0, 1);
    return true;
}
