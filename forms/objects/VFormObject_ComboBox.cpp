// The combo box: a text entry (element 0 of an array, or a plain value)
// with a list window of proposed values opened by its arrow or the down
// arrow key; a chosen item becomes the text and the value, and typed text
// is parsed by the array's kind (text arrays may take it as a new item).
#include <algorithm>
#include "forms/objects/VFormEventCodes.h"
#include <cmath>

#include "forms/actions/detail/StdActionURL.h"
#include "forms/drawing/GCVI_Handler.h"
#include "forms/drawing/VIObj.h"
#include "forms/objects/detail/VFilter.h"
#include "forms/objects/detail/VFormObject_ListControls.h"
#include "forms/drawing/VI_Manager.h"
#include "platform/graphics/VFont.h"
#include "opening/menus/V8ZActionUIState.h"
#include "platform/gui/VAlert.h"
#include "platform/gui/VPasteboard.h"
#include "platform/gui/VTickClock.h"
#include "values/ChampVar.h"
#include "values/DateTime8Z.h"
#include "values/EntryAttributes8Z.h"
#include "values/NumberFormat8Z.h"
#include "values/datasources/VDataSourceProxy.h"
#include "values/context/VFormContext.h"
#include "forms/objects/VFormObjectKindList.h"
#include "forms/records/VControlKinds.h"

using namespace ovak;

namespace {

// Marks fPendingClickEvent as holding no event to send.
constexpr int32_t kNoEvent = 255;
using formevent::kEvent_AfterEdit;
using formevent::kEvent_BeforeKeystroke;
using formevent::kEvent_Click;
using formevent::kEvent_DataChange;
using formevent::kEvent_DoubleClick;
constexpr uint16_t kCode_Return = 36, kCode_Escape = 53, kCode_Enter = 76, kCode_Up = 126, kCode_Down = 125;
constexpr double kArrowWidth = 16;

// Gives 0 for "not an array", which callers use as a test: a null pointer, the null data source
// and a plain value all give it.
uint8_t ArrayKindOf(VDataSource* inSource)
{
    if (inSource == nullptr || dynamic_cast<VDataSource_null*>(inSource) != nullptr)
        return 0;
    int16_t length = 0;
    const uint8_t kind = inSource->GetValueKind(length);
    return IsArrayKind(kind) ? kind : 0;
}

// Looks for ASCII digits only. SetArrayElementFromText uses it so that a text such as "abc" is not
// evaluated and stored as a number.
bool HasDigit(const VString& inText)
{
    for (VIndex i = 0; i < inText.GetLength(); ++i)
        if (inText[i] >= '0' && inText[i] <= '9')
            return true;
    return false;
}

}   // namespace

VFormObject_ComboBox::~VFormObject_ComboBox() = default;

VWindow VFormObject_ComboBox::IDDL_GetParentWindow()
{
    saisierec* entry = GetZ();
    return entry != nullptr ? entry->GetWindow() : VWindow();
}

bool VFormObject_ComboBox::IsArraySource() const { return ArrayKindOf(GetDataSource()) != 0; }

bool VFormObject_ComboBox::GetTextValueForInput(VString& outText)
{
    if (!IsArraySource())
        return VFormObject_TextEdit::GetTextValueForInput(outText);
    // The entry's text is element 0 of the array, not its current element. The output is cleared
    // first, so a failed load returns false with an empty text.
    outText.Clear();
    VDataSource_array array(GetDataSource());
    return array._LoadArray() && array.GetString(0, outText) == kDS_OK;
}

bool VFormObject_ComboBox::GetTextValueForDisplay(VString& outText, int32_t* outJustification)
{
    if (!IsArraySource())
        return VFormObject_TextEdit::GetTextValueForDisplay(outText, outJustification);
    if (outJustification != nullptr)
        *outJustification = 0;
    return GetTextValueForInput(outText);
}

void VFormObject_ComboBox::DoFormLoaded(bool inNewRecord)
{
    VFormObject_TextEdit::DoFormLoaded(inNewRecord);
    // The choice list of an array-bound combo box gives the array's items.
    VTree* list = GetChoiceList(GetActiveRecord());
    if (list == nullptr || !IsArraySource())
        return;
    VDataSource_array array(GetDataSource());
    if (!array._LoadArray())
        return;
    // The array takes the size of the list. List children count from 0 and array items from 1, so
    // a list of 3 fills elements 1 to 3 from children 0 to 2; the loop does not write element 0,
    // the entry's text.
    const int32_t count = int32_t(list->GetChildCount());
    if (array.ResizeForKind(count, CV_Text, 0, false) != kDS_OK)
        return;
    for (int32_t i = 1; i <= count; ++i)
        (void)array.SetString(i, list->GetChildAt(size_t(i - 1))->GetText());
    (void)array.Flush();
}

// Builds the list window from the first source that answers: the array's elements, then the choice
// list, then the record's default values. fItems keeps the order shown, so that _SetValueFromDD
// can find a chosen item by its position.
void VFormObject_ComboBox::_CreateDropDown()
{
    fItems.clear();
    const lienobj* record = GetActiveRecord();
    if (!ArrayItems(GetDataSource(), fItems, nullptr)) {
        if (VTree* list = GetChoiceList(record)) {
            for (const VTreeItem& item : list->GetItems())
                fItems.push_back(item.GetText());
        } else if (record != nullptr) {
            fItems = DefaultValueItems(record);
        }
    }
    // While the text is edited, the view holds what was typed last, which may not be stored yet.
    const VString current = HasTextEdit() ? GetVFrameTextEdit()->GetText() : GetEditedText();
    const VRect view = GetViewRect(-1);
    const VWindow window = IDDL_GetParentWindow();
    const VPoint origin = window.IsNull() ? VPoint{view.x, view.y} : window.LocalToGlobal(VPoint{view.x, view.y});
    fDropDown =
        std::make_unique<VDropDown>(this, fItems, current, VRect{origin.x, origin.y, view.width, view.height}, false);
    VRefPtr<VFont> font;
    // The record's font serves only with a name and a size above 0. Otherwise, or if it cannot be
    // obtained, the standard font is asked for.
    if (record != nullptr && !record->font.GetFontName().IsEmpty() && record->font.GetSize() > 0)
        font = AdoptRef(VFontMgr::RetainFont(record->font.GetFontName(), VFontFace(0), record->font.GetSize()));
    if (!font)
        font = AdoptRef(VFontMgr::RetainStdFont(2));
    fDropDown->SetFont(font.Get());
    VIObj description(*this);
    VColor fore, back;
    description.VIGetColor(fore, back);
    fDropDown->SetTextColor(fore);
    fDropDown->SetSuggestItem(true);
    fDropDown->SetCurrentValue(current);
    const int32_t justification = record != nullptr ? record->font.GetJustification() : 0;
    // Converts the record's justification to the list's own codes: 9 gives 2, 11 gives 1, and
    // anything else, or no record, gives 0.
    fDropDown->SetAlignment(justification == 9 ? 2 : justification == 11 ? 1 : 0);
    fDestroyRequest = false;
}

void VFormObject_ComboBox::DoTrackCombo(const VPoint& inGlobal)
{
    // A list that exists but is closed is shown again with its present items; one already open is
    // left alone.
    if (!fDropDown)
        _CreateDropDown();
    else if (fDropDown->IsDropped())
        return;
    DoSelectAll();
    // A choice or a cancel only raises fDestroyRequest. The list is destroyed here, once the call
    // into it has returned.
    if (fDropDown->Show(inGlobal, -1) && fDestroyRequest)
        _DestroyControl();
}

VRect VFormObject_ComboBox::GetTextRect() const
{
    VIObj description(*const_cast<VFormObject_ComboBox*>(this));
    description.SetVRect(GetViewRect(-1));
    VRect text;
    description.VIGetComboTERect(text, GetLookHandler());
    if (text.IsEmpty()) {
        // No look to ask: the text takes the frame but for the arrow.
        text = GetViewRect(-1);
        // The width stops at 0: a view of 100 leaves 84 for the text, and one of 10 leaves 0, not
        // -6.
        text.width = std::max(0.0, text.width - kArrowWidth);
    }
    return text;
}

bool VFormObject_ComboBox::InArrowZone(const VPoint& inLocal) const
{
    const VRect view = GetViewRect(-1);
    const double right = view.x + view.width;
    const short look = VI_Manager::GetLookFromHandler(GetLookHandler());
    if (look == 4 || look == 5) {
        // From the right edge of the text area to the object's, both excluded.
        const VRect text = GetTextRect();
        return inLocal.x > text.x + text.width && inLocal.x < right;
    }
    // Only the horizontal position is tested. For a view at x 10 with width 100, the zone runs
    // from 94 up to, but not including, 110.
    return inLocal.x >= right - kArrowWidth && inLocal.x < right;
}

bool VFormObject_ComboBox::DoMouseDown(const VPoint& inLocal, bool inDoubleClick, bool inSecondaryButton)
{
    // CountClick stands first so that it sees each click; placed after inDoubleClick, it would be
    // skipped whenever that is true.
    const bool doubleClick = CountClick(VTickClock::GetTicks()) || inDoubleClick;
    // Set before the list opens, because IDDL_Select sends this event when an item is chosen.
    fPendingClickEvent = doubleClick ? kEvent_DoubleClick : kEvent_Click;
    if (!IsHidden() && !inSecondaryButton && InArrowZone(inLocal)) {
        const VWindow window = IDDL_GetParentWindow();
        DoTrackCombo(window.IsNull() ? inLocal : window.LocalToGlobal(inLocal));
    }
    Inval(false, true);
    return true;
}

// The index counts from 0, whereas _SetValueFromDD counts from 1. The value is stored before the
// events, so their handlers find it. The list is not destroyed here but by the code that called
// into it, which checks fDestroyRequest afterwards.
void VFormObject_ComboBox::IDDL_Select(int32_t inIndex)
{
    fDestroyRequest = true;
    Inval(false, true);
    _SetValueFromDD(inIndex + 1);
    if (fPendingClickEvent != kNoEvent) {
        // The pending event is cleared before it is sent, so a choice made from within its handler
        // does not send it again.
        const int32_t event = fPendingClickEvent;
        fPendingClickEvent = kNoEvent;
        Invoke(event);
    }
    (void)CallCycle(kEvent_AfterEdit);
}

void VFormObject_ComboBox::IDDL_Cancel()
{
    fDestroyRequest = true;
    Inval(false, true);
}

// Drops the items together with the window, so the next opening reads them again from their
// source.
void VFormObject_ComboBox::_DestroyControl()
{
    fDropDown.reset();
    fItems.clear();
    fDestroyRequest = false;
}

void VFormObject_ComboBox::_SetValueFromDD(int32_t inPosition)
{
    if (!HasTextEdit() || !GetEnterable())
        return;
    // Text typed before the choice stays to be validated: the choice
    // cleaned the text, but the entry is still edited.
    struct StillEdited {
        VFormObject_ComboBox& fObject;
        const bool fWasDirty;
        // Runs at each return below. It can only put back a dirty state read before the choice; an
        // entry that was not dirty is not made so here.
        ~StillEdited()
        {
            if (fWasDirty && !fObject.IsEditedTextDirty())
                fObject.SetEditedTextDirty(true);
        }
    } stillEdited{*this, IsEditedTextDirty()};
    if (IsArraySource()) {
        // The item is read from the array and not from fItems, so an array that has shrunk since
        // the list was built is caught by the count test.
        VDataSource_array array(GetDataSource());
        VString text;
        if (array._LoadArray() && inPosition >= 1 && inPosition <= array.GetCount() &&
            array.GetString(inPosition, text) == kDS_OK) {
            (void)array.SetString(0, text);   // the current element stays
            (void)array.Flush();
        }
        SetCurEditText(true);
        Inval(false, true);
        return;
    }
    // Position 0 would pass the size test and then index with size_t(-1), far out of range, so it
    // is refused separately.
    if (inPosition < 1 || size_t(inPosition) > fItems.size())
        return;
    SetArrayElementFromText(fItems[size_t(inPosition - 1)]);
    SetCurEditText(true);
    Inval(false, true);
}

// Parses the text by the array's kind and stores it in element 0; a source that is no array takes
// it as plain text. Element 0 is written only when the new value differs or the old one cannot be
// read, and only such a write marks the entry dirty.
void VFormObject_ComboBox::SetArrayElementFromText(const VString& inText)
{
    VDataSource* source = GetDataSource();
    const uint8_t kind = ArrayKindOf(source);
    if (kind == 0) {
        (void)SetTextValue(inText);
        return;
    }
    VDataSource_array array(source);
    if (!array._LoadArray())
        return;
    // The entry filter's mask, if there is one, produces the cleaned text used by the number and
    // text kinds. Dates and times are parsed from the text as typed.
    VRefPtr<VEntryFilterMask> mask = AdoptRef(RetainEntryFilterMask());
    VString cleaned;
    if (mask)
        (void)VEntryFilterMask::AnalyseText(mask.Get(), inText, cleaned);
    else
        cleaned = inText;
    bool written = false;
    switch (kind) {
        case 14:
        case 15:
        case 16: {
            if (!HasDigit(cleaned))
                break;   // not a number: nothing is written
            const double number = EvalReal(cleaned);
            double old = 0;
            const bool known = array.GetReal(0, old) == kDS_OK;
            // A NaN on either side counts as a change.
            if (!known || std::isnan(number) || std::isnan(old) || number != old)
                written = array.SetReal(0, number) == kDS_OK;
            break;
        }
        case 17: {
            datum date{};
            EvalDate(inText, &date);
            // An invalid date is dropped unless the text is empty; an empty text goes on to the
            // comparison, so that clearing the entry can reach the array.
            if (!bonnedate(date) && !inText.IsEmpty())
                break;
            datum old{};
            if (array.GetDate(0, old) != kDS_OK || !egald(date, old))
                written = array.SetDate(0, date) == kDS_OK;
            break;
        }
        case 32: {
            int32_t seconds = 0;
            if (!EvalTime(inText, &seconds))
                break;
            int32_t old = 0;
            if (array.GetTime(0, old) != kDS_OK || old != seconds)
                written = array.SetTime(0, seconds) == kDS_OK;
            break;
        }
        case 18:
        case 21:
        case 34: {
            VString old;
            if (array.GetString(0, old) != kDS_OK || !old.EqualToStringRaw(cleaned))
                written = array.SetString(0, cleaned) == kDS_OK;
            const lienobj* record = GetActiveRecord();
            const saisieatt* attributes =
                record != nullptr && record->entryAttributes != nullptr ? *record->entryAttributes : nullptr;
            // Automatic insertion appends a new, non-empty text once.
            if (attributes != nullptr && attributes->automaticInsertion != 0 && !cleaned.IsEmpty()) {
                // The search starts at 1, because element 0 may just have received this very text
                // and would match. With 3 items and no match, a fourth is inserted and filled.
                int32_t found = 0;
                const bool known = array.FindString(cleaned, 1, found) == kDS_OK && found > 0;
                if (!known) {
                    const int32_t count = array.GetCount();
                    if (array.InsertElements(count + 1, 1) == kDS_OK)
                        (void)array.SetString(count + 1, cleaned);
                }
            }
            break;
        }
        default:
            break;
    }
    if (written)
        VFormObject_Control::SetEditedTextDirty(true);
    // After typed text, element 0 stands for the value, so the current index is moved to 0 even
    // when nothing was written. A choice from an array's list does not pass here and keeps its
    // index.
    if (array.GetCurrentIndex() != 0)
        array.SetCurrentIndex(0);
    (void)array.Flush();
}

// An untouched text passes without being parsed. A plain source is left to ValidateTextInput; a
// text for an array is first held against the entry's lists and only then stored.
bool VFormObject_ComboBox::DoValidateInput()
{
    if (!HasTextEdit() || !IsEditedTextDirty())
        return true;
    if (!IsArraySource())
        return ValidateTextInput(false, true);
    // A text the entry's lists refuse stays typed, with the alert.
    const VString typed = GetVFrameTextEdit()->GetText();
    VString message;
    if (IsRefusedByLists(typed, message)) {
        saisierec* entry = GetZ();
        VAlert::Alert(message, VString(), entry != nullptr ? entry->GetWindow() : VWindow());
        return false;
    }
    SetArrayElementFromText(typed);
    // Cleared after the storing, because SetArrayElementFromText marks the entry dirty when it
    // writes.
    SetEditedTextDirty(false);
    if (IsFocused())
        (void)CallCycle(kEvent_DataChange);
    return true;
}

bool VFormObject_ComboBox::DoIsFocusable(int32_t inMode) const
{
    saisierec* entry = GetZ();
    if (entry != nullptr && entry->IsQueryByExample())
        return false;
    VDataSource* source = GetDataSource();
    if (source == nullptr || source->IsDimmed())
        return false;
    // Its list is an array's elements: text, number or date arrays only.
    int16_t length = 0;
    // The kind is tested before the base class is asked, so a combo box on a plain value takes no
    // focus.
    switch (source->GetValueKind(length)) {
        case CV_RealArray:
        case CV_ShortArray:
        case CV_LongArray:
        case CV_DateArray:
        case CV_StrArray:
        case CV_StrFixArray:
        case CV_StrUnicodeArray:
            break;
        default:
            return false;
    }
    return VFormObject_TextEdit::DoIsFocusable(inMode);
}

bool VFormObject_ComboBox::DoLoseFocus(bool inValidate)
{
    // The list goes first, whether open or merely kept, so none is left when the text entry loses
    // focus. This holds even if the base class then returns false.
    if (fDropDown) {
        if (fDropDown->IsDropped())
            fDropDown->Cancel();
        _DestroyControl();
    }
    return VFormObject_TextEdit::DoLoseFocus(inValidate);
}

void VFormObject_ComboBox::ReportArrowKey()
{
    Inval(false, true);
    (void)CallCycle(kEvent_BeforeKeystroke);
    (void)CallCycle(kEvent_AfterEdit);
}

// Returns true when the key is used up. Down and Up are taken even while the list is closed, and
// Up then only reports its events; the other keys matter only with an open list.
bool VFormObject_ComboBox::DoListWindowKey(uint16_t inCode, const VString& inText)
{
    const UniChar c = inText.GetLength() == 1 ? inText[0] : 0;
    const bool dropped = fDropDown && fDropDown->IsDropped();
    if (inCode == kCode_Down) {
        if (!dropped) {
            const VRect view = GetViewRect(-1);
            const VWindow window = IDDL_GetParentWindow();
            const VPoint corner{view.x + view.width, view.y + view.height};
            DoTrackCombo(window.IsNull() ? corner : window.LocalToGlobal(corner));
            // A newly opened list without a current item steps to one, while an item already
            // current is kept. fDropDown is tested again because DoTrackCombo can destroy the
            // list.
            if (fDropDown && fDropDown->GetCurrentIndex() < 0)
                fDropDown->OnDownArrow();
        } else {
            fDropDown->OnDownArrow();
        }
        if (fDropDown && fDropDown->GetCurrentIndex() >= 0)
            _SetValueFromDD(fDropDown->GetCurrentIndex() + 1);
        ReportArrowKey();
        return true;
    }
    if (inCode == kCode_Up) {
        if (dropped) {
            fDropDown->OnUpArrow();
            if (fDropDown->GetCurrentIndex() >= 0)
                _SetValueFromDD(fDropDown->GetCurrentIndex() + 1);
        }
        ReportArrowKey();
        return true;
    }
    if (!dropped)
        return false;
    if (inCode == kCode_Escape || c == 0x1B) {
        fDropDown->Cancel();
        _DestroyControl();
        return true;
    }
    if (inCode == kCode_Return || inCode == kCode_Enter || c == '\r' || c == 3) {
        const int32_t index = fDropDown->GetCurrentIndex();
        if (index >= 0) {
            // This event takes the place of the click's, so that IDDL_Select sends the same pair
            // as ReportArrowKey, which serves the case without a current item.
            fPendingClickEvent = kEvent_BeforeKeystroke;
            fDropDown->Select(index);
        } else {
            fDropDown->Cancel();
            ReportArrowKey();
        }
        _DestroyControl();
        return true;
    }
    return false;   // typed into the text; the list follows it at idle
}

bool VFormObject_ComboBox::DoListWindowClick(const VPoint& inGlobal)
{
    if (!fDropDown || !fDropDown->IsDropped())
        return false;
    // An open list takes the click wherever it falls, so the result is true even if no item was
    // chosen.
    fDropDown->HandleClick(inGlobal);
    if (fDestroyRequest)
        _DestroyControl();
    return true;
}

void VFormObject_ComboBox::DoListWindowIdle()
{
    if (!fDropDown)
        return;
    // The list gets the typed text before its idle work, so its current item follows the typing.
    // The destroy request is read last, after the calls into the list.
    if (fDropDown->IsDropped() && HasTextEdit())
        fDropDown->SetCurrentValue(GetVFrameTextEdit()->GetText());
    fDropDown->ProcessIdle();
    if (fDestroyRequest)
        _DestroyControl();
}

VJSONObject* VFormObject_ComboBox::RetainJSONDescription() const
{
    return VFormObject_Control::RetainJSONDescription();
}

void VFormObject_ComboBox::GetEntryFilteredKeys(std::vector<uint16_t>& outKeys) const
{
    outKeys = {9, 3};
    // 13 is the '\r' that DoListWindowKey takes as a choice, so it is added only while no list
    // object exists.
    if (!fDropDown)
        outKeys.push_back(13);
}

bool VFormObject_ComboBox::IAH_InvokeAction(const VString& inAction)
{
    const VString name = StdActionURL::GetActionName(inAction);
    auto is = [&name](const char* inName) { return name.EqualToString(VString(inName), true); };
    VStyledTextEditView* view = GetVFrameTextEdit();
    // Changing the text needs both a view and an enterable object; copying needs just the view.
    // Since changed can become true only when editing is, the view cannot be null where it is used
    // after a change.
    const bool editing = view != nullptr && GetEnterable();
    bool changed = false;
    if (is("selectAll")) {
        DoSelectAll();
    } else if (is("copy")) {
        if (view != nullptr)
            (void)view->DoCopy();
    } else if (is("cut")) {
        changed = editing && view->DoCut();
    } else if (is("paste")) {
        changed = editing && view->DoPaste();
    } else if (is("clear")) {
        int32_t start = 0, end = 0;
        if (editing)
            view->GetSelection(start, end);
        changed = editing && end > start && view->DeleteBackward();   // the selection only
    } else if (!is("undo") && !is("redo")) {
        return false;   // the view keeps no undo history: both do nothing
    }
    if (changed) {
        // The list's current item follows the text.
        if (fDropDown)
            fDropDown->SetCurrentValue(view->GetText());
        Inval(false, true);
    }
    return true;
}

void VFormObject_ComboBox::IAH_GetActionsStatus(V8ZActionUIStateCollection& ioActions)
{
    if (!IsFocused())
        return;
    const VStyledTextEditView* view = GetVFrameTextEdit();
    int32_t start = 0, end = 0;
    if (view != nullptr)
        view->GetSelection(start, end);
    const bool selection = end > start;
    const bool enterable = GetEnterable();
    // Gives 1 for enabled, 0 for disabled and -1 for a name not handled here, whose state the loop
    // below leaves as it was.
    auto enabled = [&](const VString& inName) -> int {
        auto is = [&inName](const char* inAction) { return inName.EqualToString(VString(inAction), false); };
        if (is("undo"))
            return view != nullptr && view->CanUndo() && enterable;
        if (is("redo"))
            return view != nullptr && view->CanRedo();
        if (is("cut"))
            return enterable && selection;
        if (is("copy"))
            return selection;
        if (is("paste"))
            return enterable && VPasteboard::Get().IsTextAvailable();
        if (is("clear"))
            return enterable;
        if (is("selectAll"))
            return 1;
        return -1;   // not an edit action
    };
    for (auto it = ioActions.Begin(); it != ioActions.End(); ++it) {
        const int state = enabled(StdActionURL::GetActionName(it->second.Action()));
        if (state >= 0)
            it->second.State().SetEnabled(state != 0);
    }
}

VFormObject_runtime* VFormObject_ComboBox::DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord)
{
    if (!AcceptsDuplicateSource(ioParams.fDataSource.Get(), true))
        return nullptr;
    return VFormObject_TextEdit::DoDuplicate(ioParams, inRecord);
}

void VFormObject_ComboBox::DoPaint(VGraphicContext* inContext, bool inPrinting)
{
    (void)inPrinting;
    const lienobj* record = GetActiveRecord();
    if (inContext == nullptr || record == nullptr || IsHidden() || GetFormatText().EqualToStringRaw(VString("!")))
        return;
    VIObj description(*this);
    const bool focused = IsFocused() && HasTextEdit();
    // A row of a list shows its text through the list display view.
    const bool listRow = !focused && IsDrawnInListRow();
    VString title;
    if (focused)
        title = GetVFrameTextEdit()->GetText();
    else if (!listRow)
        (void)GetTextValueForDisplay(title, nullptr);
    description.fTitle = title;
    // An open list wins over the focus: a box that has both is drawn in state 1, unless it is
    // dimmed.
    if (fDropDown && fDropDown->IsDropped() && !IsDimmed())
        description.fDrawState = 1;
    else if (focused)
        description.fDrawState = 3;
    description.VIDraw(inContext, 0, GetLookHandler());
    // The title was left empty for a row, so its text is painted only once, by PaintListItem.
    if (listRow) {
        PaintListItem(*inContext, GetTextRect(), false);
        return;
    }
    if (focused) {
        // The text being typed, with its caret or selection.
        VRect text;
        // The text area is asked of the same description that drew the frame, and the text is
        // drawn after the frame so that it lies on top.
        description.VIGetComboTERect(text, GetLookHandler());
        Draw(*inContext, text, true);
    }
}

void ovak::formkind_Combo()
{
    // Ties the kind to the function that builds its record from JSON and to the one that makes its
    // form object.
    VFormObjectKinds::Register("Combo", "combo", &BuildFormRecord<&VJSONForm::CreateObjCombo>, {kControlKind_Combo},
                               &MakeFormObject<VFormObject_ComboBox>);
}
