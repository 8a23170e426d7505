/*
 * Keeps up to three lists of values for a column and turns the one that applies into text for
 * display and entry. Setters clear a list first, then store a number, a reference or a callback.
 * Readers test the reference, then the callback, then the inline defaults, and the required list
 * goes before the choice list. A tree is looked up by its reference at each read, so a list with a
 * number but no reference has no tree to read until LoadByNumber succeeds. Vectors are built anew
 * or taken over from a callback, so the caller can delete them.
 */
#include "listbox/VGridListDataProvider.h"

#include <memory>

#include "listbox/GridBagKeys.h"
#include "listbox/IGridViewController.h"
#include "listbox/VGridCellValue.h"
#include "listbox/VGridFormat.h"
#include "listbox/VGridView.h"
#include "platform/core/VValueBag.h"
#include "values/NumberFormat8Z.h"
#include "values/datasources/VDataSourceProxy.h"

namespace G = GridBagKeys;
using ovak::VString;
using ovak::VTree;

namespace {

IGridViewController* ControllerOf(const VGridView* inView)
{
    return inView != nullptr ? inView->GetController() : nullptr;
}

// Gives null when there is no view or controller, or when the controller does not answer
// kGridCtl_Done. The tree lookups then run with a null database.
ovak::V8ZDatabase* DatabaseOf(const VGridView* inView)
{
    ovak::V8ZDatabase* database = nullptr;
    IGridViewController* controller = ControllerOf(inView);
    if (controller == nullptr || controller->GetControllerDatabase(database) != kGridCtl_Done)
        return nullptr;
    return database;
}

// Hands out a callback's vector: its own when it gave it away, else a copy.
VGridListDataProvider::Values* TakeOrCopy(VGridListDataProvider::Values* inValues, bool inOwned)
{
    // Null passes through, so a callback without values for the row stays different from one with
    // an empty vector.
    if (inValues == nullptr || inOwned)
        return inValues;
    return new VGridListDataProvider::Values(*inValues);
}

}   // namespace

// ---------------------------------------------------------------------------
// The three lists

bool VGridListDataProvider::HasChoiceList() const
{
    // A number alone does not count: a list whose number could not be loaded still has reference 0
    // and reports false here.
    return fChoice.fReference != 0 || fChoice.fCallback != nullptr || UsesDefaults(kUsage_ChoiceList);
}

bool VGridListDataProvider::HasRequiredList() const
{
    return fRequired.fReference != 0 || fRequired.fCallback != nullptr || UsesDefaults(kUsage_RequiredList);
}

// No callback test here, because only the choice and the required list have a setter for one.
bool VGridListDataProvider::HasUnitsList() const { return fUnits.fReference != 0 || UsesDefaults(kUsage_UnitsList); }

bool VGridListDataProvider::HasValues() const
{
    return HasChoiceList() || HasRequiredList() || HasUnitsList() || !fDefaultValues.empty();
}

// Puts the list back to its unset state, where -1 means no number and 0 no reference. The setters
// call it before storing a new form, which keeps the forms from mixing.
void VGridListDataProvider::Forget(List& ioList)
{
    ioList.fNumber = -1;
    ioList.fCallback = nullptr;
    ioList.fTree = nullptr;
    ioList.fReference = 0;
}

// On failure the list keeps its number with reference 0. That is the state SetupLists looks for,
// so the load can be tried again later, for example once the view has a controller.
void VGridListDataProvider::LoadByNumber(List& ioList, VGridView* inView)
{
    IGridViewController* controller = ControllerOf(inView);
    VTree* tree = nullptr;
    if (controller == nullptr || controller->RetainVTreeByID(ioList.fNumber, tree) != kGridCtl_Done || tree == nullptr)
        return;
    // The tree arrives already retained, so the pointer takes over that reference instead of
    // adding one.
    ioList.fTree = ovak::VRefPtr<VTree>(tree, false);
    ioList.fReference = tree->GetTreeRef();
}

void VGridListDataProvider::SetID(List& ioList, VGridView* inView, int16_t inNumber)
{
    // The same number again does nothing, not even a new load; SetupLists does the retry for a
    // list that is still without a tree.
    if (inNumber == ioList.fNumber)
        return;
    Forget(ioList);
    ioList.fNumber = inNumber;
    LoadByNumber(ioList, inView);
}

void VGridListDataProvider::SetRef(List& ioList, VGridView* inView, int32_t inReference)
{
    // Reference 0 clears whatever form the list had (a callback or a
    // number has reference 0 too).
    if (inReference != 0 && inReference == ioList.fReference)
        return;
    // Clearing comes before the lookup, so a reference that finds no tree leaves the list empty
    // rather than with its former content.
    Forget(ioList);
    if (inReference == 0)
        return;
    VTree* tree = VTree::GetVTree(inReference, DatabaseOf(inView));
    if (tree == nullptr)
        return;
    ioList.fTree = ovak::VRefPtr<VTree>(tree, false);
    ioList.fReference = inReference;
}

void VGridListDataProvider::SetCallback(List& ioList, GridListCallback inCallback)
{
    if (inCallback == ioList.fCallback)
        return;
    Forget(ioList);
    ioList.fCallback = inCallback;
}

void VGridListDataProvider::CallbackValues(const List& inList, int32_t inRow, Values*& outValues)
{
    outValues = nullptr;
    if (inList.fCallback == nullptr)
        return;
    Values* values = nullptr;
    // The flag starts as true, so a callback that sets a vector and leaves the flag alone gives
    // the vector away.
    bool owned = true;
    inList.fCallback(inRow, values, owned);
    outValues = TakeOrCopy(values, owned);
}

// The caller must have checked that the callback is set. The callback computes its whole vector
// for the row even though one value is taken, and outValue is untouched when the result is false.
bool VGridListDataProvider::CallbackNthValue(const List& inList, int32_t inRow, int32_t inN, VString& outValue)
{
    Values* values = nullptr;
    bool owned = true;
    inList.fCallback(inRow, values, owned);
    // Frees a handed over vector on both ways out. The value is copied into outValue before that
    // happens.
    std::unique_ptr<Values> mine(owned ? values : nullptr);
    if (inN < 1 || values == nullptr || size_t(inN) > values->size())
        return false;
    outValue = (*values)[size_t(inN - 1)];
    return true;
}

// Goes by the reference and not by fTree, because LoadDescription sets a reference and leaves
// fTree null. The result belongs to the caller, who wraps it in a pointer that takes it over.
VTree* VGridListDataProvider::RetainTree(const List& inList, VGridView* inView)
{
    if (inList.fReference == 0)
        return nullptr;
    return VTree::GetVTree(inList.fReference, DatabaseOf(inView));
}

// Never returns null: without a tree the vector is empty. GetDropDownValues therefore hands out an
// empty list when a reference no longer resolves, and does not move on to another source.
VGridListDataProvider::Values* VGridListDataProvider::TreeValues(const List& inList, VGridView* inView,
                                                                 const VGridFormat& inFormat)
{
    auto* values = new Values();
    ovak::VRefPtr<VTree> tree(RetainTree(inList, inView), false);
    if (tree.Get() == nullptr)
        return values;
    VGridFormat format(inFormat);
    VString alpha;
    format.GetTranslatedAlphaFormat(inView, alpha);
    IGridViewController* controller = ControllerOf(inView);
    ovak::VTreeItemIterator items(tree.Get());
    while (const ovak::VTreeItem* item = items.Next()) {
        VString text = item->GetText();
        VString resolved;
        // The resource name has to be resolved before the alpha format is applied, since
        // formatting would alter the name. Text that does not resolve is kept as it is.
        if (controller != nullptr && controller->ResolveStringResource(text, resolved) == kGridCtl_Done)
            text = resolved;
        if (!alpha.IsEmpty())
            TextTransUsing(text, alpha);
        values->push_back(text);
    }
    return values;
}

// Gives the item's own text, without the resource lookup and alpha format that TreeValues applies.
bool VGridListDataProvider::TreeNthValue(const List& inList, VGridView* inView, int32_t inN, VString& outValue)
{
    ovak::VRefPtr<VTree> tree(RetainTree(inList, inView), false);
    if (tree.Get() == nullptr || inN < 1)
        return false;
    // Positions count from 1 for callers and from 0 in the tree, so value 1 is child 0. The test
    // for inN < 1 above keeps the subtraction from wrapping to a huge unsigned index.
    const ovak::VTreeItem* item = tree->GetChildAt(size_t(inN - 1));
    if (item == nullptr)
        return false;
    outValue = item->GetText();
    return true;
}

bool VGridListDataProvider::DefaultNthValue(int32_t inN, VString& outValue) const
{
    if (inN < 1 || size_t(inN) > fDefaultValues.size())
        return false;
    outValue = fDefaultValues[size_t(inN - 1)];
    return true;
}

// ---------------------------------------------------------------------------
// Values for display and entry

void VGridListDataProvider::ClearDefaultValues()
{
    fDefaultValues.clear();
    fUsage = kUsage_ChoiceList;
}

// The first source that is set decides, even when it yields nothing. The flag is only ever raised,
// never lowered, so the caller must start it as false.
void VGridListDataProvider::GetDropDownValues(VGridView* inView, const VGridFormat& inFormat, int32_t inValueType,
                                              int32_t inRow, Values*& outValues, bool& outHandedOver) const
{
    outValues = nullptr;
    if (fRequired.fReference != 0) {
        outValues = TreeValues(fRequired, inView, inFormat);
    } else if (fRequired.fCallback != nullptr) {
        // Row 0 stands for no particular row, so the callback is not asked. The inline values are
        // used instead, whatever list their usage names.
        if (inRow != 0)
            CallbackValues(fRequired, inRow, outValues);
        else if (!fDefaultValues.empty())
            outValues = new Values(fDefaultValues);
    } else if (UsesDefaults(kUsage_RequiredList)) {
        outValues = new Values(fDefaultValues);
    } else if (fChoice.fReference != 0) {
        outValues = TreeValues(fChoice, inView, inFormat);
    } else if (fChoice.fCallback != nullptr) {
        CallbackValues(fChoice, inRow, outValues);
    } else if (UsesDefaults(kUsage_ChoiceList)) {
        outValues = new Values(fDefaultValues);
    } else {
        return;
    }
    if (outValues == nullptr)
        return;
    outHandedOver = true;
    if (inValueType == kLBValue_Real) {
        // Shown in the application's real format whatever the list holds.
        for (VString& text : *outValues) {
            // The text is read with a period as the decimal separator and written back in place,
            // so the vector keeps its size and order.
            const double value = EvalReal(text, '.');
            strreel(nullptr, value, text, false);
        }
    }
}

// There is no required or choice fallback here. As with the drop-down values, the flag changes
// only when a vector is handed out.
void VGridListDataProvider::GetUnitValues(VGridView* inView, const VGridFormat& inFormat, Values*& outValues,
                                          bool& outHandedOver) const
{
    outValues = nullptr;
    if (fUnits.fReference != 0)
        outValues = TreeValues(fUnits, inView, inFormat);
    else if (UsesDefaults(kUsage_UnitsList))
        outValues = new Values(fDefaultValues);
    if (outValues != nullptr)
        outHandedOver = true;
}

// Tests the sources in the same order as GetDropDownValues. A position outside the chosen source
// gives false and does not try the next one: with 3 required values, n = 4 fails even if the
// choice list has 10.
bool VGridListDataProvider::GetDropDownNthValue(int32_t inN, VString& outValue, VGridView* inView, int32_t inRow) const
{
    if (fRequired.fReference != 0)
        return TreeNthValue(fRequired, inView, inN, outValue);
    if (fRequired.fCallback != nullptr)
        return inRow != 0 ? CallbackNthValue(fRequired, inRow, inN, outValue) : DefaultNthValue(inN, outValue);
    if (UsesDefaults(kUsage_RequiredList))
        return DefaultNthValue(inN, outValue);
    if (fChoice.fReference != 0)
        return TreeNthValue(fChoice, inView, inN, outValue);
    if (fChoice.fCallback != nullptr)
        return inRow != 0 ? CallbackNthValue(fChoice, inRow, inN, outValue) : DefaultNthValue(inN, outValue);
    if (UsesDefaults(kUsage_ChoiceList))
        return DefaultNthValue(inN, outValue);
    return false;
}

void VGridListDataProvider::SetupDefaultValues(VDataSource* inArray) const
{
    if (inArray == nullptr)
        return;
    int16_t length = 0;
    // An array that already has a kind is left alone when there are no default values. An
    // undefined one goes on and becomes an empty text array.
    if (inArray->GetValueKind(length) != CV_Undefined && fDefaultValues.empty())
        return;
    VDataSource_array array(inArray);
    // Read before the array is emptied, because the current index has to be restored after the
    // refill.
    const int32_t current = array.GetCurrentIndex();
    // Emptying the array as text is tried first, and redefining it is the second attempt. If both
    // fail, nothing is added.
    if (array.ResizeForKind(0, CV_StrUnicodeArray, 0, false) != kDS_OK &&
        array.Redefine(CV_StrUnicodeArray, 0) != kDS_OK)
        return;
    for (const VString& value : fDefaultValues) {
        if (array.AddString(value) != kDS_OK)
            break;
    }
    const int32_t count = array.GetCount();
    // The former index is kept if it still exists, else the first element is taken, or 0 for an
    // empty array. With 3 elements, index 2 stays 2 and index 5 becomes 1.
    array.SetCurrentIndex(current <= count ? current : (count > 0 ? 1 : 0));
    (void)array.Flush();
}

// Lists that already have a reference are skipped, so a reference read by LoadDescription wins
// over the number stored beside it.
void VGridListDataProvider::SetupLists(VGridView* inView)
{
    for (List* list : {&fChoice, &fRequired, &fUnits}) {
        if (list->fReference == 0 && list->fNumber != -1)
            LoadByNumber(*list, inView);
    }
}

void VGridListDataProvider::Duplicate(const VGridListDataProvider& inOther)
{
    // Both lists end up sharing the same tree object; its items are not cloned.
    for (auto [mine, theirs] : {std::pair{&fChoice, &inOther.fChoice}, std::pair{&fRequired, &inOther.fRequired},
                                std::pair{&fUnits, &inOther.fUnits}}) {
        mine->fNumber = theirs->fNumber;
        mine->fReference = theirs->fReference;
        mine->fTree = theirs->fTree;
    }
}

// ---------------------------------------------------------------------------
// Value bag

ovak::VError VGridListDataProvider::SaveToBag(ovak::VValueBag& ioBag, VString& outKind) const
{
    ovak::VBagDescriptionWriter writer(ioBag);
    return SaveDescription(writer.Root(), outKind);
}

ovak::VError VGridListDataProvider::SaveDescription(ovak::VDescriptionWriter& ioBag, VString& outKind) const
{
    outKind = G::list_data_provider.GetKeyString();
    G::choice_list.Set(&ioBag, fChoice.fNumber);
    G::required_list.Set(&ioBag, fRequired.fNumber);
    G::choice_list_savemode.Set(&ioBag, int16_t(fSaveMode));
    // Written only when on; the loader reads a missing key as off.
    if (fAutoInsert && !ioBag.SetBool(G::choice_list_autoinsert, true))
        return ovak::VE_MEMORY_FULL;
    G::choice_list_allowdeletion.Set(&ioBag, fAllowsDeletion);
    for (const VString& value : fDefaultValues) {
        ovak::VDescriptionWriter* child = ioBag.AddElement(G::default_values);
        // A failure here ends the save at once, and the elements written so far stay in the
        // description.
        if (child == nullptr || !child->SetString(G::default_value, value))
            return ovak::VE_MEMORY_FULL;
    }
    return ovak::VE_OK;
}

void VGridListDataProvider::LoadFromBag_OldLists(const ovak::VValueBag& inBag)
{
    ovak::VBagDescriptionReader reader(inBag);
    LoadDescription_OldLists(reader.Root());
}

void VGridListDataProvider::LoadDescription_OldLists(const ovak::VDescriptionReader& inBag)
{
    fChoice.fNumber = G::choice_list.Get(&inBag);
    fRequired.fNumber = G::required_list.Get(&inBag);
    const int16_t mode = G::choice_list_savemode.Get(&inBag);
    // Any stored mode other than kChoiceList_SaveReference loads as kChoiceList_SaveValue, so an
    // unknown number such as 7 cannot end up in the enum.
    fSaveMode = mode == kChoiceList_SaveReference ? kChoiceList_SaveReference : kChoiceList_SaveValue;
    bool flag = false;
    fAutoInsert = inBag.GetBool(G::choice_list_autoinsert, flag) && flag;
    fAllowsDeletion = G::choice_list_allowdeletion.Get(&inBag);
}

ovak::VError VGridListDataProvider::LoadFromBag(const ovak::VValueBag& inBag)
{
    ovak::VBagDescriptionReader reader(inBag);
    return LoadDescription(reader.Root());
}

ovak::VError VGridListDataProvider::LoadDescription(const ovak::VDescriptionReader& inBag)
{
    // References of lists that the description's reader made and keeps.
    int64_t reference = 0;
    for (auto [list, key] : {std::pair{&fChoice, &G::choice_list_ref}, std::pair{&fRequired, &G::required_list_ref}}) {
        reference = 0;
        // The stored number has 64 bits and a reference 32. A value that changes when narrowed is
        // ignored: 4294967297 would otherwise turn into reference 1.
        if (inBag.GetLong8(*key, reference) && reference != 0 && reference == int32_t(reference)) {
            list->fTree = nullptr;
            list->fReference = int32_t(reference);
        }
    }
    // Sets numbers and flags only, so the references taken above survive this call.
    LoadDescription_OldLists(inBag);
    if (const ovak::VIndex values = inBag.GetElementsCount(G::default_values); values > 0) {
        // Elements count from 1. One without a readable string still adds an entry, so the later
        // values keep their positions.
        for (ovak::VIndex i = 1; i <= values; ++i) {
            VString text;
            (void)inBag.GetNthElement(G::default_values, i)->GetString(G::default_value, text);
            fDefaultValues.push_back(text);
        }
    }
    return ovak::VE_OK;
}
