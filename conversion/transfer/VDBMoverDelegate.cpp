// The transfer dialog's delegate: the rows of its two pages built from the
// objects and the choices kept for them, the action menus and their
// position <-> action maps per kind, the proposals of unique names, the
// check of the names before validation, and the choices handed back to
// the objects when it is validated.
#include "conversion/transfer/detail/VDBMoverDelegate.h"

#include <algorithm>
#include <numeric>

#include "conversion/transfer/detail/V8ZObjectKinds.h"
#include "conversion/transfer/VDBMover.h"
#include "database/V8ZDatabase.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VValueBag.h"
#include "platform/gui/XMacEvent.h"
#include "values/IntegerText8Z.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

// Filled by the first dialog that loads and kept for the later ones. Entry n - 1 holds the name of
// menu entry n, as _SetActionTypes reads it.
std::vector<VString> VDBMoverDelegate::sActionNames;
// The static list box callbacks reach the open dialog's delegate through this pointer; the
// constructor sets it and the destructor clears it.
VDBMoverDelegate* VDBMoverDelegate::sCurrent = nullptr;
// Reset when a delegate is built and again when WasCanceled reads it.
bool VDBMoverDelegate::sCanceled = false;

// These eight arrays are parallel: element n of each belongs to row n, counted from 1. An element
// added to or dropped from one alone would shift its values onto the wrong rows.
const char* const VDBMoverArrays::kNames = "MOV_C_arrObjectNames";
const char* const VDBMoverArrays::kKinds = "MOV_C_arrObjectTypes";
const char* const VDBMoverArrays::kHandled = "MOV_C_arrHandleObject";
const char* const VDBMoverArrays::kPositions = "MOV_C_arrMovingType";
const char* const VDBMoverArrays::kAlternates = "MOV_C_arrAlternateObjects";
const char* const VDBMoverArrays::kKeys = "MOV_C_arrV8ZObjectPtr";
const char* const VDBMoverArrays::kColors = "MOV_C_arrColors";
const char* const VDBMoverArrays::kStyles = "MOV_C_arrStyles";

namespace {

// The objects of the form.
const char kListBox1[] = "MOV_C_ListBox";
// Page 2's list box, although its name ends in 1; page 1's has no number.
const char kListBox2[] = "MOV_C_ListBox1";
// The same name as VDBMoverArrays::kPositions: the column shows that array, so a choice made in
// the cell is read back through GetPosition.
const char kActionColumn[] = "MOV_C_arrMovingType";
const char kAlternateColumn[] = "MOV_C_arrAlternateObjects2";
const char kMessage[] = "MOV_C_Message";
const char kPrevious[] = "btn_C_Previous";
const char kNext[] = "btn_C_Next";
// The column of page 2's list box that holds the action.
constexpr int32_t kActionColumnIndex = 4;

// The application's strings of the transfer.
constexpr int kMoverStrings = 682;
constexpr int kString_Page1 = 7;
constexpr int kString_Page2 = 8;
constexpr int kString_Conflicts = 14;
constexpr int kString_Dependencies = 18;
constexpr int kString_Existing = 19;

constexpr int32_t kConflictColor = 0xFF0000;
// The search for a free name gives up after this many tries.
constexpr int32_t kMaxNameTries = 100000;

// Fixed names of the action types 1 to 6, for an application without its strings.
const char* const kFallbackActionNames[] = {
    "Use the existing object", "Copy", "Replace", "Copy under a new name", "Use another object", "Use another table"};

// The kinds that share one menu layout. _SetActionTypes, _GetActionType and
// _GetIndexFromActionType all test it, so a kind added here changes its menu and both mappings
// together.
bool delegate_IsToolboxKind(const V8ZObject& inObject)
{
    return inObject.IsList() || inObject.IsStyleSheet() || inObject.IsFilter() || inObject.IsFormat() ||
           inObject.IsPicture() || inObject.IsTip();
}

// The text starts out empty, and callers can test for that to put their own words in place, as
// DoDialogCanValidate does.
VString delegate_String(int inIndex)
{
    VString text;
    gs(text, kMoverStrings, inIndex);
    return text;
}

// A null dialog gives a default value, and a failed read is not reported; the callers turn what
// comes back into 0, an empty text or -1.
VJSONValue delegate_Element(V8ZDialog* inDialog, const char* inArray, int32_t inRow)
{
    VJSONValue value;
    if (inDialog != nullptr)
        (void)inDialog->GetArrayElement(VString(inArray), inRow, value);
    return value;
}

int32_t delegate_Number(const VJSONValue& inValue)
{
    const double n = inValue.GetNumber();
    // The range is tested before the cast because converting a double outside int32_t is
    // undefined. NaN fails both comparisons and gives 0 as well; a fraction is cut, so 3.9 becomes
    // 3.
    return n >= -2147483648.0 && n <= 2147483647.0 ? int32_t(n) : 0;
}

VString delegate_Text(const VJSONValue& inValue)
{
    VString text;
    if (inValue.IsString())
        inValue.GetString(text);
    return text;
}

// Gives 0 for a missing dialog or attribute. Rows count from 1, so DoObjectDataChanged takes that
// 0 as no cell.
int32_t delegate_Attribute(V8ZDialog* inDialog, const char* inObject, const char* inKey)
{
    VJSONValue value;
    if (inDialog == nullptr || !inDialog->GetObjectAttribute(VString(inObject), false, VString(inKey), value))
        return 0;
    return delegate_Number(value);
}

}   // namespace

// ---------------------------------------------------------------------------
// The row arrays

void VDBMoverArrays::Init(V8ZDialog* inDialog)
{
    // Creates the arrays anew, so rows not copied elsewhere beforehand are lost. SortByNames and
    // _InitPageVariables rely on this to start from nothing.
    fDialog = inDialog;
    if (fDialog == nullptr)
        return;
    for (const char* name : {kNames, kKinds, kHandled, kPositions, kAlternates, kKeys, kColors, kStyles})
        fDialog->NewArray(VString(name));
}

int32_t VDBMoverArrays::GetCount() const
{
    // The key array decides how many rows there are, which keeps the count right while ClearMarks
    // has emptied the colours and styles. A negative size counts as no rows.
    return fDialog != nullptr ? std::max(0, fDialog->GetArraySize(VString(kKeys))) : 0;
}

// Index -1 adds at the end. The eight arrays must grow together, or the same index would no longer
// reach the same row in each.
void VDBMoverArrays::Append(const Row& inRow)
{
    if (fDialog == nullptr)
        return;
    fDialog->SetArrayElement(VString(kNames), -1, VJSONValue(inRow.fName));
    fDialog->SetArrayElement(VString(kKinds), -1, VJSONValue(inRow.fKind));
    fDialog->SetArrayElement(VString(kHandled), -1, VJSONValue::Bool(inRow.fHandled));
    fDialog->SetArrayElement(VString(kPositions), -1, VJSONValue(double(inRow.fPosition)));
    fDialog->SetArrayElement(VString(kAlternates), -1, VJSONValue(inRow.fAlternate));
    fDialog->SetArrayElement(VString(kKeys), -1, VJSONValue(double(inRow.fKey)));
    fDialog->SetArrayElement(VString(kColors), -1, VJSONValue(double(inRow.fColor)));
    fDialog->SetArrayElement(VString(kStyles), -1, VJSONValue(double(inRow.fStyle)));
}

// A row outside 1 to GetCount returns false and leaves outRow as it was.
bool VDBMoverArrays::GetRow(int32_t inRow, Row& outRow) const
{
    if (inRow < 1 || inRow > GetCount())
        return false;
    outRow.fName = GetName(inRow);
    outRow.fKind = GetKind(inRow);
    outRow.fHandled = GetHandled(inRow);
    outRow.fPosition = GetPosition(inRow);
    outRow.fAlternate = GetAlternate(inRow);
    outRow.fKey = GetKey(inRow);
    outRow.fColor = delegate_Number(delegate_Element(fDialog, kColors, inRow));
    outRow.fStyle = delegate_Number(delegate_Element(fDialog, kStyles, inRow));
    return true;
}

// The failure value is -1 and not 0, because _KeyOf gives 0 to the first object. GetObjectOfKey
// finds nothing under -1 and answers null.
int32_t VDBMoverArrays::GetKey(int32_t inRow) const
{
    const VJSONValue v = delegate_Element(fDialog, kKeys, inRow);
    return v.IsNumber() ? delegate_Number(v) : -1;
}

bool VDBMoverArrays::GetHandled(int32_t inRow) const
{
    const VJSONValue v = delegate_Element(fDialog, kHandled, inRow);
    return v.IsBool() ? v.GetBool() : v.GetNumber() != 0;
}

void VDBMoverArrays::SetHandled(int32_t inRow, bool inHandled)
{
    // The range test matters beyond reading past the end: -1 would append an element to this array
    // alone and put it out of step with the others. SetPosition and SetAlternate hold to the same
    // rule.
    if (fDialog != nullptr && inRow >= 1 && inRow <= GetCount())
        fDialog->SetArrayElement(VString(kHandled), inRow, VJSONValue::Bool(inHandled));
}

int32_t VDBMoverArrays::GetPosition(int32_t inRow) const
{
    return delegate_Number(delegate_Element(fDialog, kPositions, inRow));
}

void VDBMoverArrays::SetPosition(int32_t inRow, int32_t inPosition)
{
    if (fDialog != nullptr && inRow >= 1 && inRow <= GetCount())
        fDialog->SetArrayElement(VString(kPositions), inRow, VJSONValue(double(inPosition)));
}

VString VDBMoverArrays::GetAlternate(int32_t inRow) const
{
    return delegate_Text(delegate_Element(fDialog, kAlternates, inRow));
}

void VDBMoverArrays::SetAlternate(int32_t inRow, const VString& inName)
{
    if (fDialog != nullptr && inRow >= 1 && inRow <= GetCount())
        fDialog->SetArrayElement(VString(kAlternates), inRow, VJSONValue(inName));
}

VString VDBMoverArrays::GetName(int32_t inRow) const { return delegate_Text(delegate_Element(fDialog, kNames, inRow)); }

VString VDBMoverArrays::GetKind(int32_t inRow) const { return delegate_Text(delegate_Element(fDialog, kKinds, inRow)); }

// Empties colours and styles only. The caller must follow with one AppendMarks for each row, in
// row order, to bring the two arrays back in step with the rest.
void VDBMoverArrays::ClearMarks()
{
    if (fDialog == nullptr)
        return;
    fDialog->NewArray(VString(kColors));
    fDialog->NewArray(VString(kStyles));
}

void VDBMoverArrays::AppendMarks(int32_t inColor, int32_t inStyle)
{
    if (fDialog == nullptr)
        return;
    fDialog->SetArrayElement(VString(kColors), -1, VJSONValue(double(inColor)));
    fDialog->SetArrayElement(VString(kStyles), -1, VJSONValue(double(inStyle)));
}

// Takes the rows out, sorts them and writes them back, so a row number held from before the call
// may then point at another object. The key moves with its row and still finds the right one. Rows
// of equal name keep their order, as the sort is stable.
void VDBMoverArrays::SortByNames()
{
    const int32_t count = GetCount();
    std::vector<Row> rows(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        (void)GetRow(i + 1, rows[size_t(i)]);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.fName.CompareToString(b.fName, false) == CR_SMALLER; });
    // Init empties the arrays, which is why the rows were copied out first.
    Init(fDialog);
    for (const Row& row : rows)
        Append(row);
}

// ---------------------------------------------------------------------------
// Life

VDBMoverDelegate::VDBMoverDelegate(V8ZDatabase* inDatabase, V8ZObjectList* inList, VValueBag* inBag)
    : fBag(inBag), fList(inList), fDatabase(inDatabase)
{
    sCanceled = false;
    // The latest delegate built is the one the list box callbacks speak to.
    sCurrent = this;
}

VDBMoverDelegate::~VDBMoverDelegate()
{
    // Cleared only when it still points here, so that a delegate built later keeps its place when
    // this one goes.
    if (sCurrent == this)
        sCurrent = nullptr;
}

// Runs the dialog to its end and returns true only when it was validated. False covers both a
// cancelled dialog and one that could not be created; outMade tells them apart, being true once
// the dialog exists, so a caller can fall back on defaults in the second case.
bool VDBMoverDelegate::Show(V8ZDatabase* inDatabase, V8ZObjectList* inList, VValueBag* inBag, bool* outMade)
{
    if (outMade != nullptr)
        *outMade = false;
    VDBMoverDelegate delegate(inDatabase, inList, inBag);
    V8ZDialog* dialog = gDatabase_dial8z != nullptr
                            ? V8ZDialog::Create(gDatabase_dial8z, VString(kFormName), &delegate, nullptr)
                            : nullptr;
    if (dialog == nullptr)
        return false;
    if (outMade != nullptr)
        *outMade = true;
    bool validated = false;
    if (dialog->Show(V8ZDialog::kWindow_Modal, 0)) {
        dialog->RunEventLoop();
        validated = dialog->IsValidated();
    }
    // A dialog that could not show is done as cancelled: nothing applies.
    if (!validated)
        dialog->Cancel();
    dialog->Close(false);
    // The delegate is a local of this function, so the dialog must let go of it before the return
    // ends its life.
    dialog->DetachDelegate();
    V8ZDialog::CloseAndRelease(dialog, false);
    return validated;
}

// Reading consumes the answer: a second call gives false until the flag is set again.
bool VDBMoverDelegate::WasCanceled()
{
    const bool canceled = sCanceled;
    sCanceled = false;
    return canceled;
}

V8ZObject* VDBMoverDelegate::GetObjectOfKey(int32_t inKey) const
{
    auto it = fObjectByKey.find(inKey);
    return it != fObjectByKey.end() ? it->second : nullptr;
}

// Gives an object a number the arrays can hold in place of its pointer. Numbers run 0, 1, 2 in the
// order of first display, and an object met again, after a page change for instance, gets the
// number it had.
int32_t VDBMoverDelegate::_KeyOf(V8ZObject* inObject)
{
    auto it = fObjectKeys.find(inObject);
    if (it != fObjectKeys.end())
        return it->second;
    // Taken before the insertion, because adding the entry makes the map grow and would change the
    // number.
    const int32_t key = int32_t(fObjectKeys.size());
    fObjectKeys[inObject] = key;
    fObjectByKey[key] = inObject;
    return key;
}

// Without a target database nothing counts as existing, so the menus and proposals are those for
// new objects.
bool VDBMoverDelegate::_Exists(V8ZObject& inObject)
{
    return fDatabase != nullptr && inObject.AlreadyExists(fDatabase);
}

// ---------------------------------------------------------------------------
// Dialog events

void VDBMoverDelegate::DoDialogLoaded(V8ZDialog* inDialog)
{
    fDialog = inDialog;
    inDialog->NewArray(VString(kListBox1));
    inDialog->NewArray(VString(kListBox2));
    // The names come from the dialog database, then from the application's strings, then from the
    // fixed list. A source with fewer than six names is passed over whole, since _SetActionTypes
    // asks for entries up to 6.
    if (sActionNames.empty()) {
        std::vector<VString> names;
        const VString group("MoverDefaultActions");
        if (gDatabase_dial8z == nullptr || !gDatabase_dial8z->GetOrderedStringsOfGroup(group, names) ||
            names.size() < std::size(kFallbackActionNames)) {
            V8ZLocalizationManager* strings = GetApplicationLocalizationManager();
            // Drops what a too short first group may have left, so that names of two sources do
            // not mix.
            names.clear();
            if (strings == nullptr || !strings->GetOrderedStringsOfGroup(group, names) ||
                names.size() < std::size(kFallbackActionNames)) {
                names.clear();
                for (const char* name : kFallbackActionNames)
                    names.emplace_back(name);
            }
        }
        sActionNames = names;
    }
    // The target's names must be known before the first page is built: the proposals and the menu
    // positions of tables depend on these sets.
    _InitAlternateObjectsArrays();
    inDialog->SetString(VString(kMessage), VString(), false);
    fArrays.Init(inDialog);
}

// Fills page 1 before the dialog appears, then sorts it; the sort works on rows that
// _InitPageVariables has just written.
void VDBMoverDelegate::DoDialogWillShow(V8ZDialog* inDialog)
{
    _InitPageVariables(1);
    _SetListBoxSortColumn(1);
    inDialog->AskSynchronize();
}

void VDBMoverDelegate::DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inObjectName)
{
    if (inObjectName == VString(kListBox1)) {
        if (XMacEvent::IsCurrentAlternateKeyDown()) {
            // Option-click: every row takes the opposite of the current row's flag.
            const int32_t current = inDialog->GetArraySelection(VString(VDBMoverArrays::kNames));
            if (current >= 1 && current <= fArrays.GetCount()) {
                // Read once before the loop, which changes the current row too. With the current
                // row ticked, the flag is false and every row ends up unticked.
                const bool flag = !fArrays.GetHandled(current);
                for (int32_t row = 1; row <= fArrays.GetCount(); ++row)
                    fArrays.SetHandled(row, flag);
            }
        }
        _UpdateObjectActionType();
    } else if (inObjectName == VString(kListBox2)) {
        if (inDialog->GetObjectType(VString(kListBox2), false) == VString("listbox")) {
            const int32_t current = inDialog->GetArraySelection(VString(VDBMoverArrays::kNames));
            V8ZObject* object = GetObjectOfKey(fArrays.GetKey(current));
            auto saved = object != nullptr ? fSavedOptions.find(object) : fSavedOptions.end();
            if (saved != fSavedOptions.end()) {
                // The page arrays are rebuilt on each page change, so the choice is also kept in
                // fSavedOptions, from which _ProcessObject restores it.
                saved->second.fAlternateName = fArrays.GetAlternate(current);
                saved->second.fAction = _GetActionType(*object, fArrays.GetPosition(current));
            }
        }
    } else if (inObjectName == VString(kPrevious)) {
        _InitPageVariables(1);
        _SetListBoxSortColumn(1);
    } else if (inObjectName == VString(kNext)) {
        // The ticks must reach the objects before page 2 is built, because _InitPageVariables(2)
        // leaves out objects whose action is kNothing.
        _UpdateObjectActionType();
        _InitPageVariables(2);
        _SetListBoxSortColumn(2);
        (void)_ListBoxSetup();
    }
    inDialog->AskSynchronize();
}

// Stores what was edited on page 2. A new action in the current row is carried to the other
// selected rows of its kind; any other edit concerns the current row alone. Every row touched then
// has its choice saved.
void VDBMoverDelegate::DoObjectDataChanged(V8ZDialog* inDialog, VFormObject*)
{
    if (inDialog->GetLastObjectName() != VString(kListBox2))
        return;
    const int32_t current = inDialog->GetArraySelection(VString(VDBMoverArrays::kNames));
    const int32_t cellRow = delegate_Attribute(inDialog, kListBox2, "row");
    const int32_t cellColumn = delegate_Attribute(inDialog, kListBox2, "column");
    std::vector<int32_t> changed;
    if (cellRow >= 1 && cellRow == current && cellColumn == kActionColumnIndex) {
        const int32_t position = fArrays.GetPosition(current);
        const VString kind = fArrays.GetKind(current);
        _UpdateLBValues(current, position);
        changed.push_back(current);
        // The same choice for the other selected rows of that kind.
        for (int32_t row = 1; row <= fArrays.GetCount(); ++row) {
            // Only rows of the same kind take part, as a menu position has its meaning within one
            // kind's menu.
            if (row == current || fArrays.GetKind(row) != kind)
                continue;
            // The list box's own array holds one boolean per row, true where the row is selected.
            if (!delegate_Element(inDialog, kListBox2, row).GetBool())
                continue;
            _UpdateLBValues(row, position);
            changed.push_back(row);
        }
    } else {
        changed.push_back(current);
    }
    // The rows keep their choices across page changes.
    for (int32_t row : changed) {
        V8ZObject* object = GetObjectOfKey(fArrays.GetKey(row));
        auto saved = object != nullptr ? fSavedOptions.find(object) : fSavedOptions.end();
        if (saved == fSavedOptions.end())
            continue;
        saved->second.fAlternateName = fArrays.GetAlternate(row);
        saved->second.fAction = _GetActionType(*object, fArrays.GetPosition(row));
    }
    inDialog->AskSynchronize();
}

// Checks the alternate names of the rows, marks the ones that cannot be used and returns false
// while one remains. The marks are collected first and written in one go after the loop.
bool VDBMoverDelegate::DoDialogCanValidate(V8ZDialog* inDialog)
{
    const int32_t count = fArrays.GetCount();
    std::vector<std::pair<int32_t, int32_t>> marks;
    int32_t conflicts = 0;
    for (int32_t row = 1; row <= count; ++row) {
        V8ZObject* object = GetObjectOfKey(fArrays.GetKey(row));
        const int32_t action = object != nullptr ? _GetActionType(*object, fArrays.GetPosition(row)) : 0;
        // Rows left unticked (validated from page 1) name nothing.
        if (object == nullptr || !fArrays.GetHandled(row) || action < mover_action::kCopy || object->IsScript() ||
            object->IsField()) {
            marks.emplace_back(0, 0);
            continue;
        }
        const VString alternate = fArrays.GetAlternate(row);
        // An empty alternate is accepted: the object then keeps its own name.
        bool valid = alternate.IsEmpty();
        // A name given to several rows passes only in the first. If rows 2 and 5 both hold Blue,
        // _RowOfAlternate answers 2, so row 5 is marked and row 2 goes on to the next test.
        if (!valid && _RowOfAlternate(alternate) == row) {
            const bool designates = _FindInAlternateObjectNames(*object, alternate);
            // A row that uses another object must name one the target has, while a copy needs a
            // name that is still free there.
            valid = action == mover_action::kUseLogged ? designates : !designates;
        }
        if (valid) {
            marks.emplace_back(0, 0);
        } else {
            marks.emplace_back(kConflictColor, 1);
            ++conflicts;
        }
    }
    // The list holds one mark per row, valid rows included, so the colour and style arrays come
    // out as long as the others.
    fArrays.ClearMarks();
    for (const auto& [color, style] : marks)
        fArrays.AppendMarks(color, style);
    inDialog->AskSynchronize();
    if (conflicts == 0)
        return true;
    // A check that arrives while the alert is still open finds the flag set and returns false
    // without opening a second one.
    if (!fAlertShown) {
        VString text = delegate_String(kString_Conflicts);
        if (text.IsEmpty())
            text = VString("{number} names cannot be used.");
        FormatLocalizedParameter(text, VString("number"), conflicts);
        fAlertShown = true;
        attention(text, nullptr);
        fAlertShown = false;
    }
    return false;
}

void VDBMoverDelegate::DoDialogValidated(V8ZDialog*)
{
    // Brings the ticks to the objects first, so that the loop below sees kNothing on each object
    // whose row is unticked.
    _UpdateObjectActionType();
    if (fList == nullptr)
        return;
    for (V8ZObject* object : *fList) {
        if (int32_t(object->GetActionType()) == mover_action::kNothing) {
            // Not handled: the target's object of that name stands in.
            object->SetActionType(ActionType(mover_action::kUseExisting));
            continue;
        }
        // Scripts and fields keep the action they already carry and are not renamed.
        if (object->IsScript() || object->IsField())
            continue;
        auto key = fObjectKeys.find(object);
        if (key == fObjectKeys.end())
            continue;
        for (int32_t row = 1; row <= fArrays.GetCount(); ++row) {
            // The row is looked up by key because sorting has moved the rows away from the order
            // of fList.
            if (fArrays.GetKey(row) != key->second)
                continue;
            const int32_t action = _GetActionType(*object, fArrays.GetPosition(row));
            object->SetActionType(ActionType(action));
            // A name typed for an object the target's own object stands in
            // for, or replaces, would name nothing: it is not taken.
            const VString alternate = fArrays.GetAlternate(row);
            // A row still showing the object's own name as alternate asks for no renaming. When
            // another object is used, the name set is the one chosen for it.
            if (!alternate.IsEmpty() && action != mover_action::kReplace && action != mover_action::kUseExisting &&
                alternate != fArrays.GetName(row))
                object->SetName(alternate);
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// Pages and rows

void VDBMoverDelegate::_InitAlternateObjectsArrays()
{
    // The sets are emptied even when there is no database, so _ShowAlternateObjectsArrays then
    // answers false and no menu offers another object.
    for (VMoverNameSet* set :
         {&fLists, &fStyleSheets, &fFilters, &fPictures, &fPictureFiles, &fTips, &fMenuBars, &fTables})
        set->clear();
    if (fDatabase == nullptr)
        return;
    VMoverTargetNames names;
    mover_CollectTargetNames(fDatabase, names);
    fLists.insert(names.fLists.begin(), names.fLists.end());
    fStyleSheets.insert(names.fStyleSheets.begin(), names.fStyleSheets.end());
    fFilters.insert(names.fFilters.begin(), names.fFilters.end());
    fPictures.insert(names.fPictures.begin(), names.fPictures.end());
    fPictureFiles.insert(names.fPictureFiles.begin(), names.fPictureFiles.end());
    fTips.insert(names.fTips.begin(), names.fTips.end());
    fMenuBars.insert(names.fMenuBars.begin(), names.fMenuBars.end());
    fTables.insert(names.fTables.begin(), names.fTables.end());
}

// Rebuilds the rows of one page from fList. Both pages share the same arrays, so only one page's
// rows exist at a time, and what must outlast the change is held in fSavedOptions.
void VDBMoverDelegate::_InitPageVariables(int32_t inPage)
{
    if (fDialog == nullptr)
        return;
    // A transfer without a bag is treated like one whose copy is not allowed.
    const bool notHandled = fBag == nullptr || !VDBMover::IsCopyAllowed(fDatabase, *fBag);
    fPage = inPage;
    fArrays.Init(fDialog);
    fDialog->NewArray(VString(inPage == 1 ? kListBox1 : kListBox2));
    bool someDependent = false, someExisting = false;
    int32_t position = 0;
    for (size_t i = 0; fList != nullptr && i < fList->size(); ++i) {
        V8ZObject* object = (*fList)[i];
        if (inPage == 2 && int32_t(object->GetActionType()) == mover_action::kNothing) {
            auto saved = fSavedOptions.find(object);
            // An object unticked on page 1 gets no row on page 2. Recording it here makes page 1
            // show it unticked again after Previous.
            if (saved != fSavedOptions.end())
                saved->second.fHandled = false;
            continue;
        }
        // The position counts rows, not list elements: when the first object is skipped, the
        // second gets position 1. _GetUniqueName compares it with row numbers, so the two must
        // agree.
        _ProcessObject(++position, fArrays, *object, notHandled, someDependent, someExisting);
        // One unselected entry for each row, so the selection array is as long as the row arrays.
        fDialog->SetArrayElement(VString(inPage == 1 ? kListBox1 : kListBox2), -1, VJSONValue::Bool(false));
    }
    VString message;
    if (inPage == 1) {
        message = delegate_String(kString_Page1);
        if (someDependent)
            (message += "\n") += delegate_String(kString_Dependencies);
        if (someExisting)
            (message += "\n") += delegate_String(kString_Existing);
    } else {
        message = delegate_String(kString_Page2);
    }
    fDialog->SetString(VString(kMessage), message, false);
    fDialog->SetVisible(VString(kPrevious), false, inPage == 2);
    fDialog->SetVisible(VString(kNext), false, inPage == 1);
    fDialog->GotoPage(inPage);
}

// Builds one row. An object shown for the first time gets the default action and a proposed name;
// one shown before gets back its saved choice. The result goes three ways: into the row, onto the
// object as its action type, and into fSavedOptions for the next page change.
void VDBMoverDelegate::_ProcessObject(int32_t inPosition, VDBMoverArrays& ioArrays, V8ZObject& inObject,
                                      bool inNotHandled, bool& ioSomeDependent, bool& ioSomeExisting)
{
    const bool exists = _Exists(inObject);
    VString alternate;
    int32_t action = 0;
    bool handled = false;
    auto saved = fSavedOptions.find(&inObject);
    if (saved != fSavedOptions.end()) {
        alternate = saved->second.fAlternateName;
        action = saved->second.fAction;
        // Shown on page 2, the object is handled (it was ticked again);
        // a choice it never had gives way to the one it has now.
        handled = saved->second.fHandled || fPage == 2;
        // The action taken over is the default that _UpdateObjectActionType gave the object when
        // it was ticked again.
        if (action == mover_action::kNothing && fPage == 2)
            action = int32_t(inObject.GetActionType());
    } else {
        action = int32_t(VDBMover::GetDefaultActionType(inObject, exists, inNotHandled));
        VString proposal;
        // The object proposes a name first; its own name serves when it has no proposal or there
        // is no database. _GetUniqueName then also avoids the names other rows hold.
        if (fDatabase == nullptr || !inObject.GetUniqueName(proposal, fDatabase))
            proposal = inObject.GetName();
        proposal = _GetUniqueName(inObject, inPosition, proposal);
        // A proposal equal to the object's name is not shown, and an object that replaces one of
        // the target's or gives way to another needs none.
        if (proposal != inObject.GetName() && action != mover_action::kReplace && action != mover_action::kUseLogged)
            alternate = proposal;
        handled = action != mover_action::kNothing;
    }
    inObject.SetActionType(ActionType(action));
    const bool dependent = fList != nullptr && _IsObjectDependent(*fList, &inObject, 1);
    VDBMoverArrays::Row row;
    row.fKind = inObject.GetKindName();
    row.fName = inObject.GetName();
    row.fHandled = handled;
    row.fPosition = _GetIndexFromActionType(inObject, action);
    row.fAlternate = alternate;
    row.fKey = _KeyOf(&inObject);
    // Two flags added up: 1 when the target has the object, 2 when another object of the transfer
    // depends on it, so 3 means both.
    row.fStyle = (exists ? 1 : 0) + (dependent ? 2 : 0);
    ioArrays.Append(row);
    ioSomeExisting = ioSomeExisting || exists;
    ioSomeDependent = ioSomeDependent || dependent;
    VSavedOptions& options = fSavedOptions[&inObject];
    options.fAlternateName = alternate;
    options.fAction = action;
    options.fHandled = handled;
}

// Tells whether the object is found below the top level of the list. With a list holding a form
// that depends on A, and B beside it, A is dependent and B is not. An element with a dependency
// list of its own is searched but not compared itself. The search goes no deeper than level 64, so
// objects that depend on each other cannot make it run on for ever.
bool VDBMoverDelegate::_IsObjectDependent(const V8ZObjectList& inList, const V8ZObject* inObject, int32_t inLevel)
{
    for (const V8ZObject* element : inList) {
        if (element->GetDependencies() != nullptr) {
            if (inLevel < 64 && _IsObjectDependent(*element->GetDependencies(), inObject, inLevel + 1))
                return true;
        } else if (inLevel > 1 && element == inObject) {
            return true;
        }
    }
    return false;
}

// Gives the first row holding that alternate, or 0. An empty name would match the first row
// without an alternate, so callers must rule it out where that matters.
int32_t VDBMoverDelegate::_RowOfAlternate(const VString& inName) const
{
    for (int32_t row = 1; row <= fArrays.GetCount(); ++row)
        if (fArrays.GetAlternate(row) == inName)
            return row;
    return 0;
}

// Finds a name that neither the target nor another row uses, by counting up the number at the end
// of a starting name. For an object the target has, the start is the object's own proposal in
// place of inName, when it gives one.
VString VDBMoverDelegate::_GetUniqueName(V8ZObject& inObject, int32_t inRow, const VString& inName)
{
    VString start = inName;
    if (_Exists(inObject)) {
        VString unique;
        if (inObject.GetUniqueName(unique, fDatabase))
            start = unique;
    }
    VString base;
    int32_t width = 0;
    int32_t number = ExtractLastNumericValueFromString(start, base, &width);
    int32_t limit = kMoverNameLimit_List;
    if (inObject.IsLayout() || inObject.IsProjectMethod() || inObject.IsTable())
        limit = kMoverNameLimit_Form;
    else if (inObject.IsTip())
        limit = kMoverNameLimit_Tip;
    VString name;
    // The first try uses the starting number itself, so a free starting name can be kept. With
    // base Form and number 3, a Form3 already taken leads on to Form4.
    for (int32_t tries = 0; tries < kMaxNameTries; ++tries, ++number) {
        name = base;
        _AppendNumericValueToString(name, number, limit, width);
        // The row's own alternate does not count as taken; otherwise asking again would move the
        // name on each time.
        const int32_t holder = _RowOfAlternate(name);
        if ((holder == 0 || holder == inRow) && !_FindInAlternateObjectNames(inObject, name))
            return name;
    }
    // Reached when no try succeeded: the last name is returned although it is taken, and
    // DoDialogCanValidate checks it again.
    return name;
}

// ---------------------------------------------------------------------------
// Menus

int32_t VDBMoverDelegate::_GetActionType(V8ZObject& inObject, int32_t inPosition)
{
    // Turns a menu position into an action; it must follow the order in which _SetActionTypes
    // lists the entries. A list the target has offers existing, copy under a new name, replace and
    // another, so 3 is a replace and 4 another object. A list it lacks has no replace, and another
    // object moves up to 3.
    if (delegate_IsToolboxKind(inObject)) {
        if (inPosition == 4)
            return mover_action::kUseLogged;
        if (inPosition == 3)
            return _Exists(inObject) ? mover_action::kReplace : mover_action::kUseLogged;
        return inPosition;
    }
    if (inObject.IsMenuBar())
        return inPosition == 3 ? mover_action::kUseLogged : inPosition;
    if (inObject.IsTable()) {
        if (inPosition == 4)
            return mover_action::kUseTable;
        // The entry for another object is left out when the target has no tables, and the one for
        // another table then stands third.
        if (inPosition == 3)
            return fTables.empty() ? mover_action::kUseTable : mover_action::kUseLogged;
        return inPosition;
    }
    return inPosition;
}

// The inverse of _GetActionType, to be changed together with it. For a picture the target has,
// kUseLogged gives 4, which _GetActionType turns back into kUseLogged; for one it lacks, both use
// 3.
int32_t VDBMoverDelegate::_GetIndexFromActionType(V8ZObject& inObject, int32_t inActionType)
{
    if (delegate_IsToolboxKind(inObject)) {
        if (inActionType == mover_action::kUseLogged)
            return _Exists(inObject) ? 4 : 3;
        return inActionType;
    }
    if (inObject.IsMenuBar())
        return inActionType == mover_action::kUseLogged ? 3 : inActionType;
    if (inObject.IsTable()) {
        if (inActionType == mover_action::kUseLogged)
            return 3;
        if (inActionType == mover_action::kUseTable)
            return fTables.empty() ? 3 : 4;
        return inActionType;
    }
    return inActionType;
}

// Lists the menu entries of an object. The numbers are places in sActionNames, not action values:
// entry 4, copy under a new name, stands second and is therefore read back as position 2, just as
// entry 2 is.
void VDBMoverDelegate::_SetActionTypes(V8ZObject& inObject, std::vector<VString>& ioList)
{
    auto name = [](int inType) {
        // Types start at 1; one beyond the loaded names gives an empty entry, which keeps the
        // positions of those after it.
        return size_t(inType) <= sActionNames.size() ? sActionNames[size_t(inType - 1)] : VString();
    };
    const bool exists = _Exists(inObject);
    const bool others = _ShowAlternateObjectsArrays(inObject.GetKind());
    std::vector<int> entries;
    if (delegate_IsToolboxKind(inObject))
        entries = exists ? std::vector<int>{1, 4, 3} : std::vector<int>{1, 2};
    else if (inObject.IsMenuBar() || inObject.IsTable())
        entries = exists ? std::vector<int>{1, 4} : std::vector<int>{1, 2};
    else
        entries = exists ? std::vector<int>{1, 4, 3} : std::vector<int>{1, 2};
    if (others && (delegate_IsToolboxKind(inObject) || inObject.IsMenuBar() || inObject.IsTable()))
        entries.push_back(5);
    // Must come after entry 5, since _GetActionType expects another table behind another object.
    if (inObject.IsTable() && exists)
        entries.push_back(6);
    for (int entry : entries)
        ioList.push_back(name(entry));
}

// True when the target has at least one name to offer for that kind. Filters and formats share a
// set. Kinds without a set, such as forms and methods, give false, so their menus get no entry for
// another object.
bool VDBMoverDelegate::_ShowAlternateObjectsArrays(const VString& inKind) const
{
    const VMoverNameSet* set = nullptr;
    if (inKind == VString(DBMOVER_SCRAP_KIND_TOOLBOX_LIST))
        set = &fLists;
    else if (inKind == VString(DBMOVER_SCRAP_KIND_TOOLBOX_STYLESHEET))
        set = &fStyleSheets;
    else if (inKind == VString(DBMOVER_SCRAP_KIND_TOOLBOX_FILTER) ||
             inKind == VString(DBMOVER_SCRAP_KIND_TOOLBOX_FORMAT))
        set = &fFilters;
    else if (inKind == VString(DBMOVER_SCRAP_KIND_TOOLBOX_PICTURE))
        set = &fPictures;
    else if (inKind == VString(DBMOVER_SCRAP_KIND_PICTURE_FILE))
        set = &fPictureFiles;
    else if (inKind == VString(DBMOVER_SCRAP_KIND_TOOLBOX_TIP))
        set = &fTips;
    else if (inKind == VString(DBMOVER_SCRAP_KIND_TOOLBOX_MENUBAR))
        set = &fMenuBars;
    else if (inKind == VString(DBMOVER_SCRAP_KIND_EDITOR_STRUCTURE))
        set = &fTables;
    return set != nullptr && !set->empty();
}

// The same choice of set as _ShowAlternateObjectsArrays, made from the object. The two must agree:
// one decides whether another object is offered, the other which names are listed. Null means that
// no set is kept for the kind.
const VMoverNameSet* VDBMoverDelegate::_SetOfKind(const V8ZObject& inObject) const
{
    if (inObject.IsList())
        return &fLists;
    if (inObject.IsStyleSheet())
        return &fStyleSheets;
    if (inObject.IsFilter() || inObject.IsFormat())
        return &fFilters;
    if (inObject.IsPicture())
        return inObject.GetKind() == VString(DBMOVER_SCRAP_KIND_PICTURE_FILE) ? &fPictureFiles : &fPictures;
    if (inObject.IsTip())
        return &fTips;
    if (inObject.IsMenuBar())
        return &fMenuBars;
    if (inObject.IsTable())
        return &fTables;
    return nullptr;
}

bool VDBMoverDelegate::_FindInAlternateObjectNames(V8ZObject& inObject, const VString& inName)
{
    if (const VMoverNameSet* set = _SetOfKind(inObject))
        return set->count(inName) != 0;
    if (fDatabase == nullptr)
        return false;
    // Forms, methods and the other kinds: whether the target has an object
    // of the kind under that name (asked of the object itself, renamed for
    // the question).
    const VString name = inObject.GetName();
    inObject.SetName(inName);
    const bool exists = inObject.AlreadyExists(fDatabase);
    // The name must be put back before returning, as the rows and the later renaming read it from
    // the object.
    inObject.SetName(name);
    return exists;
}

bool VDBMoverDelegate::_ListBoxSetup()
{
    if (fDialog == nullptr || !fDialog->HasObject(VString(kListBox2)))
        return false;
    // The action column stores the position of the chosen entry, the
    // alternate-name column the entry's text.
    fDialog->SetObjectAttribute(VString(kActionColumn), false, VString("choiceListSaveMode"), VJSONValue(2.0));
    // The callbacks are given by name as text, so renaming one of the static methods below calls
    // for a change here too.
    fDialog->SetObjectAttribute(VString(kActionColumn), false, VString("requiredListCallback"),
                                VJSONValue(VString("LBActionsCallBack")));
    fDialog->SetObjectAttribute(VString(kAlternateColumn), false, VString("choiceListSaveMode"), VJSONValue(1.0));
    fDialog->SetObjectAttribute(VString(kAlternateColumn), false, VString("choiceListCallback"),
                                VJSONValue(VString("LBAlternateObjectsCallBack")));
    return true;
}

void VDBMoverDelegate::_SetListBoxSortColumn(int32_t inPage)
{
    // Both pages sort by the objects' names (page 1's third column, page
    // 2's second).
    const char* box = inPage == 1 ? kListBox1 : (inPage == 2 ? kListBox2 : nullptr);
    if (box == nullptr || fDialog == nullptr || !fDialog->HasObject(VString(box)))
        return;
    // The list box's own selection array is not reordered with the rows. The callers sort straight
    // after _InitPageVariables, when its entries are all false, so nothing gets mixed up.
    fArrays.SortByNames();
}

// Carries the ticks to the objects: an unticked row sets kNothing, and a ticked one gets the
// default only if it had kNothing, so an action already chosen stays. Objects without a row, those
// left out of page 2, are not touched.
void VDBMoverDelegate::_UpdateObjectActionType()
{
    const bool notHandled = fBag == nullptr || !VDBMover::IsCopyAllowed(fDatabase, *fBag);
    for (int32_t row = 1; row <= fArrays.GetCount(); ++row) {
        V8ZObject* object = GetObjectOfKey(fArrays.GetKey(row));
        if (object == nullptr)
            continue;
        if (!fArrays.GetHandled(row))
            object->SetActionType(ActionType(mover_action::kNothing));
        else if (int32_t(object->GetActionType()) == mover_action::kNothing)
            object->SetActionType(VDBMover::GetDefaultActionType(*object, _Exists(*object), notHandled));
    }
}

// Applies a menu position to one row and adjusts its alternate name to the action that results.
// The position is translated for this row's object, because the same position can mean different
// actions depending on what the target has.
void VDBMoverDelegate::_UpdateLBValues(int32_t inRow, int32_t inPosition)
{
    V8ZObject* object = GetObjectOfKey(fArrays.GetKey(inRow));
    if (object == nullptr)
        return;
    const int32_t action = _GetActionType(*object, inPosition);
    const VString alternate = fArrays.GetAlternate(inRow);
    // Compared by action and not by position, as different positions can lead to the same action.
    if (action != int32_t(object->GetActionType())) {
        fArrays.SetPosition(inRow, inPosition);
        object->SetActionType(ActionType(action));
    }
    if (alternate.IsEmpty() && action != mover_action::kUseExisting && action != mover_action::kUseLogged) {
        // A copy without an alternate gets a free name, shown only if it differs from the object's
        // own. A replace proposes nothing.
        const VString proposal =
            action == mover_action::kReplace ? VString() : _GetUniqueName(*object, inRow, object->GetName());
        if (proposal != object->GetName())
            fArrays.SetAlternate(inRow, proposal);
    }
    // A replace takes place under the object's own name, so a name chosen earlier is removed.
    if (!alternate.IsEmpty() && action == mover_action::kReplace)
        fArrays.SetAlternate(inRow, VString());
}

// ---------------------------------------------------------------------------
// List box callbacks

void VDBMoverDelegate::LBActionsCallBack(int32_t inRow, std::vector<VString>*& ioList, bool& outOffered)
{
    // Set first, so that a call arriving when no delegate is alive reports nothing offered.
    outOffered = false;
    if (sCurrent != nullptr)
        sCurrent->_LBActionsCallBack(inRow, ioList, outOffered);
}

void VDBMoverDelegate::LBAlternateObjectsCallBack(int32_t inRow, std::vector<VString>*& ioList, bool& outOffered)
{
    outOffered = false;
    if (sCurrent != nullptr)
        sCurrent->_LBAlternateObjectsCallBack(inRow, ioList, outOffered);
}

void VDBMoverDelegate::_LBActionsCallBack(int32_t inRow, std::vector<VString>*& ioList, bool& outOffered)
{
    // A list passed in is reused after being emptied; a new one is made only for a null pointer
    // and is left to the caller through the reference.
    if (ioList == nullptr)
        ioList = new std::vector<VString>;
    ioList->clear();
    outOffered = false;
    if (inRow < 1 || inRow > fArrays.GetCount())
        return;
    if (V8ZObject* object = GetObjectOfKey(fArrays.GetKey(inRow)))
        _SetActionTypes(*object, *ioList);
}

void VDBMoverDelegate::_LBAlternateObjectsCallBack(int32_t inRow, std::vector<VString>*& ioList, bool& outOffered)
{
    outOffered = false;
    // The list passed in is freed here, so it must come from new or be null. The pointer is
    // cleared at once, because the early returns below would otherwise hand back a freed list.
    delete ioList;
    ioList = nullptr;
    if (fDatabase == nullptr || inRow < 1 || inRow > fArrays.GetCount())
        return;
    V8ZObject* object = GetObjectOfKey(fArrays.GetKey(inRow));
    if (object == nullptr)
        return;
    const int32_t action = _GetActionType(*object, fArrays.GetPosition(inRow));
    // Names are listed only for a row that uses another object; for the other actions the list
    // stays empty and the name can only be typed.
    const VMoverNameSet* set = action == mover_action::kUseLogged ? _SetOfKind(*object) : nullptr;
    ioList = new std::vector<VString>;
    if (set != nullptr)
        ioList->assign(set->begin(), set->end());
    outOffered = true;
}

}   // namespace ovak
