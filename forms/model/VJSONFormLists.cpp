// Choice lists of JSON forms and the objects that show them: drop-down
// lists, combo boxes, hierarchical lists and tab controls.
#include "designlists/VDesignLists.h"
#include "forms/model/VJSONFormBuild.h"
#include "forms/records/VDragDropSettings.h"
#include "values/EntryAttributes8Z.h"
#include "values/VTree.h"
#include "forms/records/VControlKinds.h"

namespace ovak {

using namespace jsonform;
namespace K = VJSONFormKeys;

namespace {

// An active-object record with entry attributes; null (nothing left
// allocated) when memory is short.
obj** NewListObject(const VString& inName, const VJSONObject* inDefinition, uint8_t inControlKind,
                    VJSONForm::RawBounds* outRaw = nullptr)
{
    // The new record goes straight into AttachEntryAttributes, so the builders below need a single
    // null test before they follow record->entryAttributes.
    return AttachEntryAttributes(NewActive(inName, inDefinition, inControlKind, outRaw));
}

// Looking at the top-level items is enough: a deeper item always sits under a top-level one, which
// then has children. A null or empty tree counts as flat.
bool IsHierarchical(const VTree* inTree)
{
    if (inTree == nullptr)
        return false;
    for (const VTreeItem& item : inTree->GetItems())
        if (item.HasChildren())
            return true;
    return false;
}

}  // namespace

// The property may hold a string, which names a list kept in the database, or the list itself,
// written inline. The caller receives a reference it must own; null means the property is absent,
// the name is unknown or the value is no list.
VTree* VJSONForm::CreateTree(const VJSONObject* inDefinition, const VString& inKey) const
{
    VJSONValue value;
    if (inDefinition == nullptr || !inDefinition->GetProperty(inKey, value))
        return nullptr;
    if (const VString* name = value.GetStringPtr()) {
        VRefPtr<VEnumManager> lists;
        lists.Adopt(VEnumManager::RetainManager(fDatabase));
        int id = 0;
        if (!lists || !lists->FindByName(*name, &id))
            return nullptr;
        return lists->CreateVTreeFromEnum(id);
    }
    // The new tree starts with the one reference that is handed to the caller. An array or object
    // is kept even when loading reports a failure, while a value such as 12 fails to load, is
    // neither, and gives null.
    VTree* tree = new VTree(fDatabase);
    // A list nested too deep keeps its upper levels; a value that is no
    // list gives none.
    if (!tree->LoadFromJSON(value) && !value.IsArray() && !value.IsObject()) {
        // Nobody else holds the tree yet, so this gives up its sole reference before null is
        // returned.
        tree->Release();
        return nullptr;
    }
    return tree;
}

// Writes the items of the list and not its name, so CreateTree would later read the property
// through its inline branch. A list ID of 0 means no list, and the early returns leave ioJSON
// untouched.
void VJSONForm::ConvertTreeToJSON(V8ZDatabase* inDatabase, int inListID, VJSONObject* ioJSON, const VString& inKey)
{
    if (inListID == 0 || ioJSON == nullptr)
        return;
    VRefPtr<VEnumManager> lists;
    lists.Adopt(VEnumManager::RetainManager(inDatabase));
    if (!lists)
        return;
    VRefPtr<VTree> tree;
    tree.Adopt(lists->CreateVTreeFromEnum(inListID));
    if (!tree)
        return;
    VJSONValue value;
    tree->SaveToJSON(value);
    (void)ioJSON->SetProperty(inKey, value);
}

// The record starts as control kind 21 and gets its final kind once the data source and the choice
// tree are both known. That is why GetDataSource and CreateTree come before the choice of kind.
obj** VJSONForm::CreateObjDropdown(const VString& inName, const VJSONObject* inDefinition) const
{
    bool display = Bool(inDefinition, K::display, true);
    // These bounds pass through NewListObject and ReadFont to FitToFont at the end, so the three
    // calls must keep that order.
    RawBounds raw{};
    obj** handle = NewListObject(inName, inDefinition, 21, &raw);
    if (handle == nullptr)
        return nullptr;
    lienobj* record = ObjRecord<lienobj>(handle);
    (void)GetDataSource(inDefinition, 18, record->dataSource, &record->valueKind);
    Events(inDefinition, record->events);
    record->methodID = GetMethodID(inDefinition);
    record->drawing = CreateDrawingSpec(inDefinition, V8ZColor::sAutomaticFillColor, V8ZColor::sAutomaticLineColor);
    (void)ReadFont(*this, handle, inDefinition, &raw, record->font);
    record->borderStyle = 0;
    record->clickFocus = 1;
    saisieatt* attributes = *record->entryAttributes;
    attributes->choiceTree = CreateTree(inDefinition, K::choiceList);
    // Without display the result is kind 26 with value kind 9, even for a hierarchical list.
    // Otherwise a hierarchical list forces 24 and 9, and a flat list follows its data source:
    // value kind 9 gives 24, while value kind 2 gives 26 and stays 2. Both fields must be settled
    // here, because the format chosen below reads them.
    if (!display) {
        record->controlKind = 26;
        record->valueKind = 9;
    } else if (IsHierarchical(attributes->choiceTree)) {
        record->controlKind = 24;
        record->valueKind = 9;
    } else {
        record->controlKind = record->valueKind == 9 ? 24 : 26;
    }
    VString* action = &record->action;
    GetAutomaticAction(inDefinition, K::action, &action);
    Memorize(record, inDefinition);
    record->focusable = Bool(inDefinition, K::focusable, true) ? 1 : 0;
    // "value" gives 1 and "reference" gives 2. The fallback 0 leaves choiceSaveMode as it was when
    // the attributes were attached.
    int saveAs = Word(inDefinition, K::saveAs, {{&K::value, 1}, {&K::reference, 2}}, 0);
    if (saveAs != 0)
        attributes->choiceSaveMode = saveAs;
    Tooltip(*this, inDefinition, record->tooltip);
    // A list that shows nothing of its own keeps the one-character format;
    // lists of numbers and hierarchical lists show their items as text.
    if (!display)
        SetFormatText(record, VString("!"));
    else
        SetFormat(
            record, inDefinition,
            (record->controlKind == kControlKind_DropDownHierarchy || record->valueKind == 9) ? 33 : record->valueKind);
    // Comes last because it works from the font stored in the record as well as the bounds
    // collected above.
    FitToFont(*this, handle, inDefinition, record->font, raw, 0, true, true);
    return handle;
}

// Unlike the drop-down list, a combo box keeps the kind it is created with, 25, whatever its list
// or data source holds.
obj** VJSONForm::CreateObjCombo(const VString& inName, const VJSONObject* inDefinition) const
{
    RawBounds raw{};
    obj** handle = NewListObject(inName, inDefinition, 25, &raw);
    if (handle == nullptr)
        return nullptr;
    lienobj* record = ObjRecord<lienobj>(handle);
    (void)GetDataSource(inDefinition, 34, record->dataSource, &record->valueKind);
    Events(inDefinition, record->events);
    record->methodID = GetMethodID(inDefinition);
    record->drawing = CreateDrawingSpec(inDefinition, V8ZColor::sAutomaticFillColor, V8ZColor::sAutomaticLineColor);
    (void)ReadFont(*this, handle, inDefinition, &raw, record->font);
    record->borderStyle = 0;
    // Focus is fixed here: the focusable property of the definition is not consulted, as it is for
    // a drop-down list.
    record->clickFocus = record->focusable = record->comboAndList = 1;
    saisieatt* attributes = *record->entryAttributes;
    // Either tree may be null, which simply means the form gives no such list.
    attributes->choiceTree = CreateTree(inDefinition, K::choiceList);
    attributes->excludedTree = CreateTree(inDefinition, K::excludedList);
    Tooltip(*this, inDefinition, record->tooltip);
    (void)String(inDefinition, K::placeholder, record->placeholder);
    attributes->automaticInsertion = Bool(inDefinition, K::automaticInsertion, false) ? 1 : 0;
    // Value kind 9 is formatted as 33 and other kinds as themselves. The control kind plays no
    // part, since it does not vary here.
    SetFormat(record, inDefinition, record->valueKind == 9 ? 33 : record->valueKind);
    (void)String(inDefinition, K::entryFilter, record->entryFilter);
    record->dragDrop.reset(CreateDragDropSettings(inDefinition, true, true));
    FitToFont(*this, handle, inDefinition, record->font, raw, 0, true, true);
    return handle;
}

// No raw bounds are collected and FitToFont is not called, so the size is not fitted to the font
// as it is for drop-down lists and combo boxes.
obj** VJSONForm::CreateObjList(const VString& inName, const VJSONObject* inDefinition) const
{
    obj** handle = NewListObject(inName, inDefinition, 23);
    if (handle == nullptr)
        return nullptr;
    lienobj* record = ObjRecord<lienobj>(handle);
    (void)GetDataSource(inDefinition, 9, record->dataSource, &record->valueKind);
    Events(inDefinition, record->events);
    record->methodID = GetMethodID(inDefinition);
    record->drawing = CreateDrawingSpec(inDefinition, V8ZColor::sAutomaticFillColor, V8ZColor::sAutomaticLineColor);
    (void)ReadFont(*this, handle, inDefinition, nullptr, record->font);
    record->borderStyle = GetBorderStyle(inDefinition, 6);
    // These are starting values. GetInputCommonAttributes receives the address of focusable, so it
    // must run after this line or its result would be overwritten.
    record->clickFocus = record->focusable = record->comboAndList = 1;
    saisieatt* attributes = *record->entryAttributes;
    // Set before GetInputCommonAttributes for the same reason: that call is given the attributes
    // that hold the scroll bar settings.
    attributes->verticalScrollBar = attributes->horizontalScrollBar = 2;
    GetInputCommonAttributes(inDefinition, record->entryAttributes, &record->focusable, nullptr,
                             &record->hideFocusRing, nullptr, nullptr);
    attributes->choiceTree = CreateTree(inDefinition, K::list);
    // An absent selectionMode, or one other than "multiple", gives 0.
    attributes->multipleSelection = Is(inDefinition, K::selectionMode, K::multiple) ? 1 : 0;
    (void)String(inDefinition, K::entryFilter, record->entryFilter);
    record->dragDrop.reset(CreateDragDropSettings(inDefinition, false, false));
    Tooltip(*this, inDefinition, record->tooltip);
    return handle;
}

// Tab labels are stored as the choice tree, read from the labels property. A labelsPlacement
// property replaces the font's justification, with 9 for "bottom" and 0 for another value, so it
// has to be applied after ReadFont; without the property, the justification from ReadFont stays.
obj** VJSONForm::CreateObjTab(const VString& inName, const VJSONObject* inDefinition) const
{
    obj** handle = NewListObject(inName, inDefinition, 16);
    if (handle == nullptr)
        return nullptr;
    lienobj* record = ObjRecord<lienobj>(handle);
    (void)GetDataSource(inDefinition, 9, record->dataSource, &record->valueKind);
    Events(inDefinition, record->events);
    record->methodID = GetMethodID(inDefinition);
    // A default drawing spec is used, so drawing properties in the definition have no effect on
    // this field.
    record->drawing = VLayoutObjectDrawingSpec();
    (void)ReadFont(*this, handle, inDefinition, nullptr, record->font);
    record->borderStyle = 0;
    (*record->entryAttributes)->choiceTree = CreateTree(inDefinition, K::labels);
    VString* action = &record->action;
    GetAutomaticAction(inDefinition, K::action, &action);
    Tooltip(*this, inDefinition, record->tooltip);
    // The tab control reads where its labels go from the font's alignment.
    if (Has(inDefinition, K::labelsPlacement))
        record->font.SetJustification(Is(inDefinition, K::labelsPlacement, K::bottom) ? 9 : 0);
    Memorize(record, inDefinition);
    return handle;
}

}  // namespace ovak
