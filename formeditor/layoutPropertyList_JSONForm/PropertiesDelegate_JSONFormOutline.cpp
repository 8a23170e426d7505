// The property list window of project forms on a display: its grid is an
// outline of the window, each theme a row with its icon holding the rows of
// its properties, each with the text of its value beside it. Values typed
// there, chosen from a row's list or from its pop-up by a double click go
// to the form's editor as one undo step each, as the grid's cells do.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/layoutPropertyList_JSONForm/detail/PropertiesDelegate_JSONForm.h"
#include "forms/drawing/ATreeView_Mac.h"
#include "platform/core/VJSONValue.h"
#include "platform/gui/VMenu.h"
#include "platform/gui/VSound.h"

namespace ovak {

namespace {

const VString kPLO_Grid("propList"), kPLO_Value("value"), kPLO_ValueType("valueType"),
    kPLO_RequiredList("requiredList"), kPLO_ChoiceList("choiceList"), kPLO_SaveAs("saveAs");

constexpr int32_t kPLO_LineDash = 225, kPLO_LineWidth = 226;

// The outline: two columns, rows selected and their values edited, the
// themes' icons.
constexpr uint32_t kPLO_OutlineStyle = kTVStyle_TwoColumns | kTVStyle_Selectable | kTVStyle_Editable | kTVStyle_Icons;

// Property rows carry their row number (from 1), theme rows minus their
// place among the themes, from 1.
int64_t PLO_ThemeRef(size_t inIndex) { return -int64_t(inIndex + 1); }

VString PLO_Text(const VJSONObject* inObject, const VString& inKey)
{
    VString text;
    if (inObject != nullptr)
        (void)inObject->GetPropertyAsString(inKey, text);
    return text;
}

VString PLO_Number(double inNumber)
{
    char text[64];
    if (std::floor(inNumber) == inNumber && std::fabs(inNumber) < 1e15)
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(inNumber));
    else
        std::snprintf(text, sizeof text, "%g", inNumber);
    return VString(text);
}

// The list a row chooses from: its required list, else its suggestions
// (null: none, or an empty one).
const VJSONArray* PLO_List(const VJSONObject* inControl, bool* outRequired = nullptr)
{
    if (inControl == nullptr)
        return nullptr;
    const bool required = inControl->HasProperty(kPLO_RequiredList);
    if (outRequired != nullptr)
        *outRequired = required;
    const VJSONArray* list = inControl->GetProperty(required ? kPLO_RequiredList : kPLO_ChoiceList).GetArray();
    return list != nullptr && list->GetCount() > 0 ? list : nullptr;
}

bool PLO_ByReference(const VJSONObject* inControl)
{
    return PLO_Text(inControl, kPLO_SaveAs).EqualToStringRaw(VString("reference"));
}

// Rows whose value a pop-up or a dialog gives: colours, events, the line
// width and dash, the shortcut.
bool PLO_IsPopUpRow(const VJSONLayoutCommand& inCommand)
{
    const VString type = PLO_Text(inCommand.GetJSONObject(), kPLO_ValueType);
    uint32_t kind = 0;
    int32_t id = 0;
    inCommand.GetControlInfo(kind, id);
    return type.EqualToString(VString("color"), false) || type.EqualToString(VString("event"), false) ||
           inCommand.GetCommand() == kPLO_LineDash || inCommand.GetCommand() == kPLO_LineWidth ||
           kind == FourCC("KSED");
}

VString PLO_ElementText(const VJSONValue& inValue)
{
    if (inValue.IsString())
        return *inValue.GetStringPtr();
    if (inValue.IsNumber())
        return PLO_Number(inValue.GetNumber());
    return VString();
}

}   // namespace

IListViewDelegate* PropertiesDelegate_JSONForm::GetListViewDelegate(V8ZDialog*, const VString& inObject,
                                                                    uint32_t& outOptions)
{
    if (!inObject.EqualToStringRaw(kPLO_Grid))
        return nullptr;
    outOptions = kPLO_OutlineStyle;
    return this;
}

VString PropertiesDelegate_JSONForm::GetRowText(int32_t inRow) const
{
    const VJSONLayoutCommand* command = GetRowCommand(inRow);
    if (command == nullptr)
        return VString();
    const VJSONObject* control = command->GetJSONObject();
    if (control == nullptr)
        return command->GetString();
    const VJSONValue value = control->GetProperty(kPLO_Value);
    if (const VJSONArray* list = PLO_List(control); list != nullptr && PLO_ByReference(control)) {
        // The value is the place of the entry shown.
        const int64_t index = value.IsNumber() ? int64_t(value.GetNumber()) : 0;
        return index >= 1 && size_t(index) <= list->GetCount() ? PLO_ElementText(list->GetAt(size_t(index - 1)))
                                                               : VString();
    }
    if (command->GetJSONValueKind() == 1) {
        // A check box: 2 stands for selected objects that differ.
        if (!value.IsNumber() || value.GetNumber() == 2)
            return VString();
        return VString(value.GetNumber() != 0 ? "true" : "false");
    }
    return PLO_ElementText(value);
}

void PropertiesDelegate_JSONForm::_SetGridCell(int32_t inRow, int32_t inColumn, const VPoint& inWhere)
{
    if (!fDialog)
        return;
    fDialog->SetObjectAttribute(kPLO_Grid, false, VString("row"), VJSONValue(double(inRow)));
    fDialog->SetObjectAttribute(kPLO_Grid, false, VString("column"), VJSONValue(double(inColumn)));
    fDialog->SetObjectAttribute(kPLO_Grid, false, VString("modifiers"), VJSONValue(0.0));
    fDialog->SetObjectAttribute(kPLO_Grid, false, VString("left"), VJSONValue(double(int32_t(inWhere.x))));
    fDialog->SetObjectAttribute(kPLO_Grid, false, VString("top"), VJSONValue(double(int32_t(inWhere.y))));
}

// ---- The outline's rows

void PropertiesDelegate_JSONForm::_ScheduleOutline()
{
    ATreeView_Mac* tree = fView != nullptr ? fView->GetTreeView() : nullptr;
    if (tree == nullptr || fOutlineStamp == fStamp || !fDialog)
        return;
    // Not under the outline's own call, nor while a value is typed: at the
    // dialog's next timer then.
    if (fInOutlineCall || tree->GetEditItem() != -1) {
        (void)fDialog->StartDelegateTimer(1);
        return;
    }
    _ReloadOutline();
    if (fView != nullptr)
        fView->Inval(false, true);
}

void PropertiesDelegate_JSONForm::_ReloadOutline()
{
    ATreeView_Mac* tree = fView != nullptr ? fView->GetTreeView() : nullptr;
    if (tree == nullptr)
        return;
    fOutlineStamp = fStamp;
    // The rows' own expanding and collapsing is not the user's.
    const bool wasInCall = fInOutlineCall;
    fInOutlineCall = true;
    TVSetRedraw(tree, false);
    for (int32_t row = TVGetNextItem(tree, -1, 1); row != -1; row = TVGetNextItem(tree, -1, 1))
        TVDeleteItem(tree, row);
    int32_t last = -1, themeRow = -1, lastChild = -1;
    const VLayoutPropertyTheme* theme = nullptr;
    std::vector<int32_t> expanded;
    for (size_t i = 0; i < fRows.size(); ++i) {
        if (fRowThemes[i] != theme) {
            theme = fRowThemes[i];
            VString label(theme->GetName());
            TVItemInfo info;
            info.label = &label;
            for (size_t t = 0; t < fThemes.size(); ++t)
                if (fThemes[t] == theme)
                    info.refCon = PLO_ThemeRef(t);
            // The theme shows its icon, a picture of the application's
            // resources.
            if (!theme->GetIconPath().IsEmpty())
                info.icon = info.expandedIcon = tree->RegisterIconFile(theme->GetIconPath());
            themeRow = TVInsertItem(tree, -1, last, &info);
            last = themeRow;
            lastChild = -1;
            if (!theme->IsCollapsed())
                expanded.push_back(themeRow);
        }
        VString label(fRows[i]->GetName()), value(GetRowText(int32_t(i + 1)));
        TVItemInfo info;
        info.label = &label;
        info.value = &value;
        info.refCon = int64_t(i + 1);
        lastChild = TVInsertItem(tree, themeRow, lastChild, &info);
    }
    for (int32_t row : expanded)
        tree->ExpandItem(row);
    TVSetRedraw(tree, true);
    fInOutlineCall = wasInCall;
}

// ---- Values typed and chosen

bool PropertiesDelegate_JSONForm::_TypedValue(int32_t inRow, const VString& inText)
{
    VJSONLayoutCommand* command = GetRowCommand(inRow);
    VJSONObject* control = command != nullptr ? command->GetJSONObject() : nullptr;
    if (control == nullptr || !command->IsEnabled() || _IsLocked()) {
        VSound::Beep();
        return false;
    }
    VJSONValue value;
    bool required = false;
    const VJSONArray* list = PLO_List(control, &required);
    const int16_t kind = command->GetJSONValueKind();
    if (required) {
        // One of the list's entries, by its text: its place, or the entry
        // as the row's kind of value.
        const bool integer = PLO_Text(control, kPLO_ValueType).EqualToString(VString("integer"), false);
        for (size_t i = 0; list != nullptr && i < list->GetCount() && value.IsUndefined(); ++i)
            if (PLO_ElementText(list->GetAt(i)).EqualToStringRaw(inText))
                value = PLO_ByReference(control) ? VJSONValue(double(i + 1))
                        : integer                ? VJSONValue(double(inText.GetLong()))
                                                 : VJSONValue(inText);
    } else if (kind == 4 || kind == 6) {
        const std::string text = inText.ToStdString();
        char* end = nullptr;
        const double number = std::strtod(text.c_str(), &end);
        while (end != nullptr && *end == ' ')
            ++end;
        if (!text.empty() && end != nullptr && *end == 0 && std::isfinite(number))
            value = VJSONValue(kind == 4 ? std::trunc(number) : number);
    } else if (kind == 10) {
        value = VJSONValue(inText);
    }
    if (value.IsUndefined()) {
        VSound::Beep();
        return false;
    }
    (void)control->SetProperty(kPLO_Value, value);
    _CellEdited(inRow);
    return true;
}

bool PropertiesDelegate_JSONForm::_ChooseFromList(int32_t inRow)
{
    VJSONLayoutCommand* command = GetRowCommand(inRow);
    VJSONObject* control = command != nullptr ? command->GetJSONObject() : nullptr;
    const VJSONArray* list = PLO_List(control);
    if (list == nullptr)
        return false;
    VMenu menu(VString("choices"));
    const VString shown = GetRowText(inRow);
    int32_t current = -1;
    for (size_t i = 0; i < list->GetCount(); ++i) {
        const VString text = PLO_ElementText(list->GetAt(i));
        VMenuItem& item = menu.Append(VMenuItem(text));
        if (current < 0 && text.EqualToStringRaw(shown)) {
            item.SetChecked(true);
            current = int32_t(i);
        }
    }
    const VMenuItem* chosen = _TrackPopUp(menu, current);
    if (chosen == nullptr)
        return false;
    // Copied: the menu goes with this call.
    const VString text = chosen->GetTitle();
    return _TypedValue(inRow, text);
}

void PropertiesDelegate_JSONForm::DoDoubleClic(VFormObject_listView* inView, double inX, double inY)
{
    const int64_t reference = _RowReferenceAt(inView, inX, inY);
    if (reference <= 0 || _Editor() == nullptr)
        return;
    const int32_t row = int32_t(reference);
    VJSONLayoutCommand* command = GetRowCommand(row);
    VJSONObject* control = command != nullptr ? command->GetJSONObject() : nullptr;
    if (control == nullptr || !command->IsEnabled() || _IsLocked())
        return;
    // The pop-ups open under the point, as under the grid's cell.
    _SetGridCell(row, kValueColumn, VPoint{inX, inY});
    if (PLO_List(control) != nullptr && !PLO_IsPopUpRow(*command)) {
        (void)_ChooseFromList(row);
    } else if (command->GetJSONValueKind() == 1) {
        // As the space bar does in the grid.
        _TurnCheckBoxOver(command);
    } else {
        // Colours, line widths and dashes, shortcuts and events: the
        // value cell's own action.
        _CellClicked(row);
    }
}

bool PropertiesDelegate_JSONForm::DoTVCallBack(VFormObject_listView* inView, TVMessage inMessage, TVMessageData* ioData)
{
    if (inView != nullptr && inView->GetTreeView() != nullptr)
        fView = inView;
    if (ioData == nullptr)
        return false;
    const bool reloading = fInOutlineCall;
    struct InCall {
        bool& fFlag;
        bool fWas;
        explicit InCall(bool& ioFlag) : fFlag(ioFlag), fWas(ioFlag) { fFlag = true; }
        ~InCall() { fFlag = fWas; }
    } inCall(fInOutlineCall);
    const int64_t ref = ioData->info.refCon;
    switch (inMessage) {
        case kTVMsg_Collapsed:
        case kTVMsg_Expanding:
            // A theme the user folds stays folded when the rows are read
            // again.
            if (!reloading && ref < 0 && size_t(-ref) <= fThemes.size())
                fThemes[size_t(-ref - 1)]->SetCollapsed(inMessage == kTVMsg_Collapsed);
            return false;
        case kTVMsg_EditLabel:
            // True refuses: names are the description's.
            return true;
        case kTVMsg_EditValue: {
            VJSONLayoutCommand* command = ref > 0 ? GetRowCommand(int32_t(ref)) : nullptr;
            const VJSONObject* control = command != nullptr ? command->GetJSONObject() : nullptr;
            const int16_t kind = command != nullptr ? command->GetJSONValueKind() : -1;
            // Numbers and texts are typed; lists, check boxes, colours,
            // line widths and dashes, shortcuts and events are chosen with a
            // double click.
            const bool typed = control != nullptr && command->IsEnabled() && !_IsLocked() &&
                               PLO_List(control) == nullptr && !PLO_IsPopUpRow(*command) &&
                               (kind == 4 || kind == 6 || kind == 10);
            if (typed)
                _SetGridCell(int32_t(ref), kValueColumn, VPoint());
            return !typed;
        }
        case kTVMsg_SetText: {
            if (ioData->info.value != nullptr && ref > 0)
                (void)_TypedValue(int32_t(ref), *ioData->info.value);
            // The row shows the value as the form has it now, once the
            // cell closed.
            ++fStamp;
            if (fDialog)
                (void)fDialog->StartDelegateTimer(1);
            return true;
        }
        default:
            return false;
    }
}

}   // namespace ovak
