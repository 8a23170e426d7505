// The drop-down list object and what the list controls share: the items of
// an array or a choice list, the list window opened by a click or a key,
// the value written from the chosen item, and the events reported.
#include <algorithm>
#include "forms/objects/VFormEventCodes.h"

#include "forms/actions/detail/StdActionURL.h"
#include "forms/model/V8ZActionNames.h"
#include "forms/actions/VTreeCommands.h"
#include "forms/drawing/VIObj.h"
#include "forms/objects/detail/VFormObject_ListControls.h"
#include "database/V8ZDatabase.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/graphics/VFont.h"
#include "platform/gui/VTickClock.h"
#include "platform/gui/VWindowMgr.h"
#include "values/ChampVar.h"
#include "values/EntryAttributes8Z.h"
#include "values/NumberFormat8Z.h"
#include "values/datasources/VDataSourceProxy.h"
#include "values/datasources/VDataSources.h"
#include "values/context/VFormContext.h"
#include "forms/records/VControlKinds.h"
#include "forms/objects/VFormObjectKindList.h"

using namespace ovak;

namespace {

// Marks that no press is waiting to be reported. IDDL_Select puts it back after each use and reads
// it as a plain click.
constexpr int32_t kDropDownNoEvent = 255;
using formevent::kEvent_Click;
using formevent::kEvent_DataChange;
// DoListWindowKey compares these with the key code and, for Tab, Return, Enter and Escape, also
// tests the character, so either one is enough to recognise the key.
constexpr uint16_t kDropDownCode_Return = 36, kDropDownCode_Tab = 48, kDropDownCode_Escape = 53,
                   kDropDownCode_Enter = 76, kDropDownCode_Up = 126, kDropDownCode_Down = 125;

// The record holds a pointer to a pointer, and either level may be null. Both cases come back as
// null, so callers test one pointer only. The attributes stay the record's.
const saisieatt* Attributes(const lienobj* inRecord)
{
    return inRecord != nullptr && inRecord->entryAttributes != nullptr ? *inRecord->entryAttributes : nullptr;
}

// Decides between the two ways the controls here store a choice: as the current element of an
// array, or as a value matched against a list. A null source and a VDataSource_null both count as
// no array. The length is only there because GetValueKind asks for it.
bool IsArraySource(VDataSource* inSource)
{
    if (inSource == nullptr || dynamic_cast<VDataSource_null*>(inSource) != nullptr)
        return false;
    int16_t length = 0;
    return IsArrayKind(inSource->GetValueKind(length));
}

}   // namespace

// ---- What the list controls share

std::vector<VString> VFormObject_ListControlBase::DefaultValueItems(const lienobj* inRecord)
{
    // Splits the default values at CR, LF or CR LF. "a\r\nb" gives "a" and "b", and "a\n\nb" gives
    // "a", "" and "b": empty lines inside the text stay as items because positions are counted
    // over them.
    std::vector<VString> items;
    if (inRecord == nullptr || inRecord->defaultValues.IsEmpty())
        return items;
    const VString& text = inRecord->defaultValues;
    VString line;
    for (VIndex i = 0; i < text.GetLength(); ++i) {
        const UniChar c = text[i];
        if (c == '\r' || c == '\n') {
            // A CR LF pair is one line end. Without this skip the LF would add an empty item after
            // each line.
            if (c == '\r' && i + 1 < text.GetLength() && text[i + 1] == '\n')
                ++i;
            items.push_back(line);
            line.Clear();
        } else {
            line.AppendUniChar(c);
        }
    }
    // Text after the last line end is an item too, but a final line end does not add an empty one:
    // "a\n" gives just "a".
    if (!line.IsEmpty())
        items.push_back(line);
    return items;
}

// Reads the array into display texts. False means the source is no array or could not be loaded,
// which _BuildItems takes as its cue to try the choice list. outCurrent is written only on
// success.
bool VFormObject_ListControlBase::ArrayItems(VDataSource* inSource, std::vector<VString>& outItems, int32_t* outCurrent)
{
    outItems.clear();
    if (!IsArraySource(inSource))
        return false;
    VDataSource_array array(inSource);
    if (!array._LoadArray())
        return false;
    const int32_t count = array.GetCount();
    // A negative count must not reach size_t, where it would become a huge reservation.
    outItems.reserve(size_t(std::max(count, 0)));
    // Array elements count from 1 and the vector from 0, so element 3 lands in outItems[2]. A text
    // is pushed for each element whatever GetString answers, which keeps the two numberings in
    // step.
    for (int32_t i = 1; i <= count; ++i) {
        VString text;
        (void)array.GetString(i, text);
        outItems.push_back(text);
    }
    if (outCurrent != nullptr)
        *outCurrent = array.GetCurrentIndex();
    return true;
}

VTree* VFormObject_ListControlBase::GetChoiceList(const lienobj* inRecord)
{
    const saisieatt* attributes = Attributes(inRecord);
    return attributes != nullptr ? attributes->choiceTree : nullptr;
}

// Tells whether this press is the second of a double click. The unsigned subtraction stays right
// when the tick counter wraps: a press at 0xFFFFFFF0 followed by one at 0x10 is 32 ticks apart.
bool VFormObject_ListControlBase::CountClick(uint32_t inTicks)
{
    const bool second = fHasPressed && inTicks - fLastPressTicks < VWindowMgr::Get().GetDoubleClickTicks();
    fHasPressed = !second;   // a third press starts again
    fLastPressTicks = inTicks;
    return second;
}

// A null source is accepted. Any other must be a variable, and with inArrayOnly one that holds an
// array.
bool VFormObject_ListControlBase::AcceptsDuplicateSource(VDataSource* inSource, bool inArrayOnly)
{
    if (inSource == nullptr)
        return true;
    return dynamic_cast<VDataSource_variable*>(inSource) != nullptr && (!inArrayOnly || IsArraySource(inSource));
}

// Fills an array source with the first-level items of the record's choice
// list (the list the form built), leaving no element current. Without a
// list the array is left as it is, or emptied when inClear.
// Copies the list's top-level items into the object's array and selects
// an element: inElement capped by the count (0 becomes 1 for a drop-down
// list), or none when inElement is negative.
static void FillArrayFromChoiceList(VFormObject_Control& inObject, VTree* inList, bool inClear = false,
                                    int32_t inElement = -1)
{
    // With inClear a null list gets through here and gives a count of 0. The array is then resized
    // to nothing and the loop never touches the null list.
    if ((inList == nullptr && !inClear) || !IsArraySource(inObject.GetDataSource()))
        return;
    VDataSource_array array(inObject.GetDataSource());
    if (!array._LoadArray())
        return;
    const int32_t count = inList != nullptr ? int32_t(inList->GetChildCount()) : 0;
    if (array.ResizeForKind(count, CV_Text, 0, false) != kDS_OK)
        return;
    for (int32_t i = 1; i <= count; ++i)
        (void)array.SetString(i, inList->GetChildAt(size_t(i - 1))->GetText());
    // Element 0 means none is current. With 3 items, a requested 7 becomes 3, a requested 0
    // becomes 1 for a drop-down list, and -1 leaves 0. With an empty list the cap brings the
    // forced 1 back to 0.
    int32_t element = 0;
    if (inElement >= 0) {
        const lienobj* record = inObject.GetActiveRecord();
        const bool dropDownList = record != nullptr && (record->controlKind == kControlKind_DropDownList ||
                                                        record->controlKind == kControlKind_DropDown);
        element = std::min(inElement == 0 && dropDownList ? 1 : inElement, count);
    }
    array.SetCurrentIndex(element);
    (void)array.Flush();
}

// The object's font for its list window.
static VFont* RetainObjectFont(const lienobj* inRecord)
{
    // The object's own font needs both a name and a positive size. If either is lacking, or the
    // font manager returns none, the standard font is used. The caller must release the reference
    // in each case.
    if (inRecord != nullptr && !inRecord->font.GetFontName().IsEmpty() && inRecord->font.GetSize() > 0)
        if (VFont* font = VFontMgr::RetainFont(inRecord->font.GetFontName(), VFontFace(0), inRecord->font.GetSize()))
            return font;
    return VFontMgr::RetainStdFont(2);
}

// Turns the record's justification into the list window's alignment. The results are not those of
// EightZJustToVMultiStyleTextEditJust, which gives 3 for 11 where this gives 1, so the two cannot
// stand in for each other.
static int32_t AlignmentOf(const lienobj* inRecord)
{
    const int32_t justification = inRecord != nullptr ? inRecord->font.GetJustification() : 0;
    return justification == 9 ? 2 : justification == 11 ? 1 : 0;
}

// ---- The drop-down list

VFormObject_DropDown::~VFormObject_DropDown() = default;

// Null while the object has no data entry. The callers then use the local coordinates unconverted.
VWindow VFormObject_DropDown::IDDL_GetParentWindow()
{
    saisierec* entry = GetZ();
    return entry != nullptr ? entry->GetWindow() : VWindow();
}

// The order matters: the standard actions may supply the choice list, so they must be in place
// before GetChoiceList is read to fill the array.
void VFormObject_DropDown::DoFormLoaded(bool inNewRecord)
{
    VFormObject_Control::DoFormLoaded(inNewRecord);
    // The element memorized with the form's geometry is selected again
    // once the list has filled the array.
    const VJSONValue memorized = GetInitialValueFromGeometry();
    // The memorized number is clamped before the cast, since converting a double outside the
    // int32_t range is undefined. A stored -5 becomes 0, while a geometry without a number gives
    // -1, which selects no element.
    const int32_t element = memorized.IsNumber() ? int32_t(std::clamp(memorized.GetNumber(), 0.0, 2147483647.0)) : -1;
    FillArrayWithStandardActions();
    FillArrayFromChoiceList(*this, GetChoiceList(GetActiveRecord()), false, element);
}

VTree* VFormObject_DropDown::CreateStdActionsTree() { return VFormObject_ListControlBase::CreateStdActionsTree(*this); }

// Builds a choice list from the sub-items of the object's action. Null means no record, no action
// or no sub-items. When there are sub-items but none sets a value, the result is a list without
// entries, not null. The caller takes over the reference.
VTree* VFormObject_ListControlBase::CreateStdActionsTree(VFormObject_Control& inObject)
{
    const lienobj* record = inObject.GetActiveRecord();
    if (record == nullptr || record->action.IsEmpty())
        return nullptr;
    VString title;
    VTEActionItems items;
    if (!V8ZActionManager::GetActionItems(StdActionURL::GetActionName(record->action), title, items, inObject.GetZ(),
                                          false) ||
        items.empty())
        return nullptr;
    VTree* list = VTreeCommands::RetainVTree(VTreeCommands::NewVTree(inObject.GetDatabase()));
    if (list == nullptr)
        return nullptr;
    // The list is marked as one a control made for its action.
    (void)list->GetOrCreateListCustomData()->SetString(VValueBag::StKey("name"),
                                                       VString(V8ZActionNames::Constants::_8Z_Action_Tree_ID_Name));
    // Only the sub-items that set a value become entries: separators and
    // the items that open a list or a dialog of their own are left out.
    for (const VTEActionItem& item : items) {
        VString value;
        if (!StdActionURL::GetValueParameter(item.fAction, value))
            continue;
        // The entry shows the display name and carries the full action in its custom data.
        // IDDL_Select looks it up under the same key, so the two strings must stay identical.
        VTreeItem* entry = list->NewChild(item.fDisplayName, 0, nullptr);
        (void)entry->GetOrCreateCustomData()->SetString(VValueBag::StKey("8Z_standard_action_name"), item.fAction);
    }
    return list;
}

// Sets the record's choice list from the object's action; the array itself is filled afterwards by
// FillArrayFromChoiceList. An existing choice list or default values take precedence. As a list
// already present stops the method, a second call does not replace, and so leak, the first one.
void VFormObject_DropDown::FillArrayWithStandardActions()
{
    lienobj* record = GetActiveRecord();
    if (record == nullptr || record->entryAttributes == nullptr || *record->entryAttributes == nullptr ||
        (*record->entryAttributes)->choiceTree != nullptr || !record->defaultValues.IsEmpty())
        return;
    (*record->entryAttributes)->choiceTree = CreateStdActionsTree();   // owned by the record
}

// Passing inClear makes a removed list empty the array instead of leaving the old items in it. No
// element is current afterwards, as no index is given.
void VFormObject_DropDown::ChoiceListChanged()
{
    FillArrayFromChoiceList(*this, GetChoiceList(GetActiveRecord()), true);
    RequestInval();
}

// Falls back to the text it was given when there is no database, no localization manager or no
// translation, so the caller always has something to show.
VString VFormObject_DropDown::Localized(const VString& inText) const
{
    // ":xliff:" texts through the localization of the form's database.
    V8ZDatabase* database = GetDatabase();
    if (database == nullptr || !inText.BeginsWith(VString(":xliff:"), true))
        return inText;
    const V8ZLocalizationManager* localization = database->GetLocalizationManager();
    VString text;
    if (localization == nullptr || !localization->LocalizeString(inText, nullptr, nullptr, text))
        return inText;
    return text;
}

// Collects the items and the current one from the first source that applies: the array, then the
// choice list, then the default values. outCurrent stays empty when an array has no current
// element or when no item of the choice list matches the value.
void VFormObject_DropDown::_BuildItems(std::vector<VString>& outItems, VString& outCurrent, bool inForRebuild)
{
    outItems.clear();
    outCurrent.Clear();
    int32_t current = 0;
    if (ArrayItems(GetDataSource(), outItems, &current)) {
        // The current index may be 0 for none, so it is checked before the shift to the vector's
        // numbering: index 2 reads outItems[1].
        if (current >= 1 && size_t(current) <= outItems.size())
            outCurrent = outItems[size_t(current - 1)];
        (void)inForRebuild;
        return;
    }
    const lienobj* record = GetActiveRecord();
    const saisieatt* attributes = Attributes(record);
    VString text;
    (void)GetTextValue(text);
    if (VTree* list = GetChoiceList(record)) {
        // Starts at 0, which the comparison below refuses as a reference. An unset value therefore
        // selects no item, even one whose reference is 0.
        int32_t number = 0;
        (void)GetLongValue(number);
        const int32_t mode = attributes != nullptr ? attributes->choiceSaveMode : 0;
        // The items show through the object's display format for texts.
        VString format = GetFormatText();
        VFormContext* context = GetFormContext();
        transformat(context != nullptr ? context->GetLanguageContext() : nullptr, format, 5);
        // An empty format or a lone "!" leaves the item texts as they are.
        const bool formatted = !format.IsEmpty() && !format.EqualToStringRaw(VString("!"));
        bool found = false;
        VTreeItemIterator items(list);
        while (const VTreeItem* item = items.Next()) {
            VString shown = item->GetText();
            if (formatted)
                TextTransUsing(shown, format);
            outItems.push_back(Localized(shown));
            // The first match wins, but the loop must go on because the remaining items still have
            // to be listed.
            if (found)
                continue;
            // The item shown as current is the one the value names (by its
            // reference or its raw text), as the list shows it.
            if ((mode == 2 && item->GetTreeItemRef() == number && number != 0) ||
                (mode == 1 && item->GetText().EqualToString(text, false))) {
                // Takes the text as listed, after format and localization, because the window is
                // given these same texts as its items. The raw item text could differ from all of
                // them.
                outCurrent = outItems.back();
                found = true;
            }
        }
        return;
    }
    outItems = DefaultValueItems(record);
    // Here the value's own text is current, whether or not it is among the default values.
    outCurrent = text;
}

// Creates the list window without opening it. Its bounds are in global coordinates when there is a
// parent window, hence the conversion of the view's corner.
void VFormObject_DropDown::_CreateDropDown()
{
    std::vector<VString> items;
    VString current;
    _BuildItems(items, current, false);
    const VRect view = GetViewRect(-1);
    const VWindow window = IDDL_GetParentWindow();
    const VPoint origin = window.IsNull() ? VPoint{view.x, view.y} : window.LocalToGlobal(VPoint{view.x, view.y});
    fDropDown =
        std::make_unique<VDropDown>(this, items, current, VRect{origin.x, origin.y, view.width, view.height}, true);
    fSelectedIndex = fDropDown->GetCurrentIndex();
    // Remembers which state of the data the items were built from. _DoSynchronizeData compares
    // against it and rebuilds only when the stamp has moved.
    fDataStamp = int32_t(GetDataSource() != nullptr ? GetDataSource()->GetStamp() : 0);
    fDestroyRequest = false;
}

// Needs an existing fDropDown. It runs before each opening because the window is kept between
// openings, while the object may have moved or changed its font or colours meanwhile.
void VFormObject_DropDown::_PrepareDDForDisplay()
{
    const lienobj* record = GetActiveRecord();
    const VRect view = GetViewRect(-1);
    const VWindow window = IDDL_GetParentWindow();
    const VPoint origin = window.IsNull() ? VPoint{view.x, view.y} : window.LocalToGlobal(VPoint{view.x, view.y});
    fDropDown->SetBounds(VRect{origin.x, origin.y, view.width, view.height});
    // The adopted reference lasts until the end of this statement, which balances the retain made
    // by RetainObjectFont.
    fDropDown->SetFont(AdoptRef(RetainObjectFont(record)).Get());
    VIObj description(*this);
    VColor fore, back;
    description.VIGetColor(fore, back);
    fDropDown->SetTextColor(fore);
    fDropDown->SetAlignment(AlignmentOf(record));
}

// Opens the list window, creating it first if needed. False means only that it was already open;
// whether anything was chosen comes through IDDL_Select and IDDL_Cancel.
bool VFormObject_DropDown::_TrackDropDown(const VPoint& inLocal)
{
    if (!fDropDown)
        _CreateDropDown();
    else if (fDropDown->IsDropped())
        return false;
    _PrepareDDForDisplay();
    const VWindow window = IDDL_GetParentWindow();
    const VPoint global = window.IsNull() ? inLocal : window.LocalToGlobal(inLocal);
    Inval(false, true);
    // The callbacks only set fDestroyRequest, since deleting the window from inside one of its own
    // calls would pull the object away under running code. The deletion happens here, once Show
    // has returned.
    if (fDropDown->Show(global, fSelectedIndex) && fDestroyRequest)
        _DestroyControl();
    return true;
}

bool VFormObject_DropDown::DoMouseDown(const VPoint& inLocal, bool inDoubleClick, bool inSecondaryButton)
{
    // CountClick stands first so that each press is counted. Behind inDoubleClick the short
    // circuit would skip it, and its record of the last press would go stale.
    const bool doubleClick = CountClick(VTickClock::GetTicks()) || inDoubleClick;
    // Kept in a field because the item is chosen later, in IDDL_Select, which reports this event
    // and then clears it.
    fPendingClickEvent = doubleClick ? 13 : kEvent_Click;
    if (inSecondaryButton) {
        fPendingClickEvent = kDropDownNoEvent;   // the context menu's, never the list's
        return true;
    }
    if (IsDimmed())
        return true;
    (void)_TrackDropDown(inLocal);
    return true;
}

bool VFormObject_DropDown::DoKey(uint16_t inKeyCode, const VString& inText)
{
    (void)inKeyCode;
    (void)inText;
    return false;   // the list window takes the keys (DoListWindowKey)
}

// Handles keys in three states. Without a window the key is not used; with an open one the window
// gets it and it counts as used whatever HandleKey answers; with a closed one, Up, Down and space
// open the list and other keys may change the item directly. DoTakeFocus creates the window, so a
// focused list has one.
bool VFormObject_DropDown::DoListWindowKey(uint16_t inCode, const VString& inText)
{
    if (!fDropDown)
        return false;
    // Only a text of exactly one character is compared; anything else counts as 0 and matches none
    // of the tests below.
    const UniChar c = inText.GetLength() == 1 ? inText[0] : 0;
    if (fDropDown->IsDropped()) {
        (void)fDropDown->HandleKey(inCode, inText);
        if (fDestroyRequest)
            _DestroyControl();
        return true;
    }
    // Tab, Return, Enter and Escape stay with the data entry while closed.
    if (inCode == kDropDownCode_Tab || inCode == kDropDownCode_Return || inCode == kDropDownCode_Enter ||
        inCode == kDropDownCode_Escape || c == '\t' || c == '\r' || c == 3 || c == 0x1B)
        return false;
    if (inCode == kDropDownCode_Up || inCode == kDropDownCode_Down || (c == ' ' && inText.GetLength() == 1)) {
        // No mouse press came before this opening, so the event to report is set here. Otherwise
        // one left from an earlier press could be sent.
        fPendingClickEvent = kEvent_Click;
        // The list opens from the bottom left corner of the view: with y 20 and height 22, the
        // point is at y 42.
        const VRect view = GetViewRect(-1);
        (void)_TrackDropDown(VPoint{view.x, view.y + view.height});
        return true;
    }
    const bool used = fDropDown->HandleKey(inCode, inText);
    // HandleKey may have run callbacks, so both the window and its closed state are tested again
    // before the new item is stored.
    if (used && fDropDown && !fDropDown->IsDropped()) {
        fSelectedIndex = fDropDown->GetCurrentIndex();
        if (_SetValueFromDD(fSelectedIndex + 1)) {
            (void)CallCycle(kEvent_DataChange);
            Inval(false, true);
        }
    }
    return used;
}

// An open list consumes the click wherever it falls, so the caller does not pass it on to the
// objects beneath.
bool VFormObject_DropDown::DoListWindowClick(const VPoint& inGlobal)
{
    if (!fDropDown || !fDropDown->IsDropped())
        return false;
    fDropDown->HandleClick(inGlobal);
    if (fDestroyRequest)
        _DestroyControl();
    return true;
}

// Brings the items up to date before the window does its idle work, then carries out a deletion
// that a callback may have asked for.
void VFormObject_DropDown::DoListWindowIdle()
{
    if (!fDropDown)
        return;
    (void)_DoSynchronizeData();
    fDropDown->ProcessIdle();
    if (fDestroyRequest)
        _DestroyControl();
}

// Rebuilds the items when the data source has changed since they were last read, and tells whether
// it did. The caller must have checked fDropDown. A null source counts as stamp 0, as in
// _CreateDropDown.
bool VFormObject_DropDown::_DoSynchronizeData()
{
    VDataSource* source = GetDataSource();
    const int32_t stamp = int32_t(source != nullptr ? source->GetStamp() : 0);
    if (stamp == fDataStamp)
        return false;
    std::vector<VString> items;
    VString current;
    _BuildItems(items, current, true);
    fDropDown->SetValueList(items);
    fDropDown->SetCurrentValue(current);
    // The index is read back from the window because the current text may now stand at another
    // position.
    fSelectedIndex = fDropDown->GetCurrentIndex();
    fDataStamp = stamp;
    return true;
}

void VFormObject_DropDown::GetEntryFilteredKeys(std::vector<uint16_t>& outKeys) const
{
    // While the list is open the key list is emptied, so that the keys the base class names do not
    // apply to it.
    if (fDropDown && fDropDown->IsDropped()) {
        outKeys.clear();
        return;
    }
    VFormObject_Control::GetEntryFilteredKeys(outKeys);
}

// Called by the list window with an index counted from 0. The value is stored before Invoke so
// that the action and the object's method find the new value, and On Data Change follows the click
// event.
void VFormObject_DropDown::IDDL_Select(int32_t inIndex)
{
    if (!IsFocusable(kFocusMode_Keyboard))
        fDestroyRequest = true;   // a focusable list keeps its closed window for the keys
    const bool changed = _SetValueFromDD(inIndex + 1);
    fSelectedIndex = inIndex;
    // The action: a page for "gotoPage", else the item's own action when
    // it belongs to the object's, else the object's.
    const lienobj* record = GetActiveRecord();
    const VString own = record != nullptr ? record->action : VString();
    VString action;
    bool hasAction = false;
    if (StdActionURL::GetActionName(own).EqualToString(VString("gotoPage"), false)) {
        // Pages count from 1: choosing the third item, index 2, gives "gotoPage?value=3".
        action = VString("gotoPage?value=");
        action.AppendString(VString(std::to_string(inIndex + 1).c_str()));
        hasAction = true;
    } else if (VTree* list = GetChoiceList(record); list != nullptr && !own.IsEmpty()) {
        // Only entries made by CreateStdActionsTree carry a stored action. It must begin with the
        // object's own action, so for "fontSize" an entry holding "fontSize?value=12" is run,
        // while an entry of another action falls back to the object's.
        const VTreeItem* item = list->GetChildAt(size_t(inIndex));
        VString stored;
        if (item != nullptr && item->GetCustomData() != nullptr &&
            item->GetCustomData()->GetString(VValueBag::StKey("8Z_standard_action_name"), stored) &&
            !stored.IsEmpty() && stored.BeginsWith(own, false)) {
            action = stored;
            hasAction = true;
        }
    }
    // The pending event serves once. It is cleared before Invoke, so code run from there does not
    // find it still set.
    const int32_t event = fPendingClickEvent == kDropDownNoEvent ? kEvent_Click : fPendingClickEvent;
    fPendingClickEvent = kDropDownNoEvent;
    Invoke(event, hasAction ? &action : nullptr);
    if (changed) {
        (void)CallCycle(kEvent_DataChange);
        Inval(false, true);
    }
}

// Leaves the value as it was. As in IDDL_Select, the window is still running, so its deletion is
// only requested.
void VFormObject_DropDown::IDDL_Cancel()
{
    if (!IsFocusable(kFocusMode_Keyboard))
        fDestroyRequest = true;
    Inval(false, true);
}

// Stores the item at a position counted from 1; callers add 1 to the window's index. True is
// returned only when an array's current element has moved, and that answer is what makes the
// callers report On Data Change.
bool VFormObject_DropDown::_SetValueFromDD(int32_t inPosition)
{
    VDataSource* source = GetDataSource();
    if (IsArraySource(source)) {
        VDataSource_array array(source);
        // Choosing the element that is already current stops here, so it raises no On Data Change.
        // Positions outside the array are refused too.
        if (!array._LoadArray() || inPosition == array.GetCurrentIndex() || inPosition < 1 ||
            inPosition > array.GetCount())
            return false;
        array.SetCurrentIndex(inPosition);
        (void)array.Flush();
        return true;
    }
    const lienobj* record = GetActiveRecord();
    const saisieatt* attributes = Attributes(record);
    if (attributes == nullptr || inPosition < 1)
        return false;
    if (VTree* list = GetChoiceList(record)) {
        const VTreeItem* item = list->GetChildAt(size_t(inPosition - 1));
        if (item == nullptr)
            return false;
        // Must mirror the modes _BuildItems reads: 2 stores the item's reference, 1 its raw text,
        // neither formatted nor localised. Otherwise the stored value would not find its item
        // again. Other modes write nothing.
        if (attributes->choiceSaveMode == 2)
            (void)SetLongValue(item->GetTreeItemRef());
        else if (attributes->choiceSaveMode == 1)
            (void)SetTextValue(item->GetText());
        return false;
    }
    const std::vector<VString> items = DefaultValueItems(record);
    if (size_t(inPosition) <= items.size())
        (void)SetTextValue(items[size_t(inPosition - 1)]);
    return false;
}

// Deletes the window and forgets the selection; the next _CreateDropDown reads both again from the
// data. It must not be called from IDDL_Select or IDDL_Cancel, which run on behalf of the window.
void VFormObject_DropDown::_DestroyControl()
{
    fDropDown.reset();
    fDestroyRequest = false;
    Inval(false, true);
    fSelectedIndex = -1;
}

// A window that survived gets its pending deletion called off; otherwise a closed one is created,
// because DoListWindowKey ignores keys without it.
bool VFormObject_DropDown::DoTakeFocus()
{
    if (fDropDown)
        fDestroyRequest = false;
    else
        _CreateDropDown();
    return VFormObject_Control::DoTakeFocus();
}

// An open list is cancelled before it is deleted, so it closes without storing a choice. The base
// class ends the focus only after the window is gone.
bool VFormObject_DropDown::DoLoseFocus(bool inValidate)
{
    if (fDropDown) {
        fDestroyRequest = true;
        if (fDropDown->IsDropped())
            fDropDown->Cancel();
        _DestroyControl();
    }
    return VFormObject_Control::DoLoseFocus(inValidate);
}

// A copy is made only for a null source or a variable holding an array; any other source gives
// null.
VFormObject_runtime* VFormObject_DropDown::DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord)
{
    if (!AcceptsDuplicateSource(ioParams.fDataSource.Get(), true))
        return nullptr;
    return VFormObject_Control::DoDuplicate(ioParams, inRecord);
}

void VFormObject_DropDown::DoPaint(VGraphicContext* inContext, bool inPrinting)
{
    (void)inPrinting;
    if (inContext == nullptr || GetActiveRecord() == nullptr)
        return;
    VIObj description(*this);
    // A value chosen from the choice list shows as its item (a reference
    // would show as a number, a localised item as its key).
    if (!IsArraySource(GetDataSource()) && GetChoiceList(GetActiveRecord()) != nullptr &&
        !GetFormatText().EqualToStringRaw(VString("!"))) {
        // The items are built anew at each paint, so the title follows the value even when no list
        // window exists. If no item matches, the title is empty.
        std::vector<VString> items;
        VString current;
        _BuildItems(items, current, false);
        description.fTitle = current;
    }
    if (fDropDown && fDropDown->IsDropped())
        description.fDrawState = 1;
    // The title and the open state must be set before this call, since the handler draws from the
    // description.
    description.VIDraw(inContext, 0, GetLookHandler());
    DrawAppearance(inContext);
}

void ovak::formkind_DropDown()
{
    VFormObjectKinds::Register("DropDown", "dropdown", &BuildFormRecord<&VJSONForm::CreateObjDropdown>,
                               {kControlKind_DropDownList, kControlKind_DropDown},
                               &MakeFormObject<VFormObject_DropDown>);
}

// The pop-up menus of older forms are drop-down lists.
void ovak::formkind_PopUp()
{
    // Registered with neither a type name nor a record builder: this entry only ties the kind to
    // the drop-down class.
    VFormObjectKinds::Register("PopUp", nullptr, nullptr, {kControlKind_PopUp}, &MakeFormObject<VFormObject_DropDown>);
}
