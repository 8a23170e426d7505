// The property list window of binary forms: opened by the editors, it
// shows the list of the editor in front, its object pop-up selects in the
// editor, and values typed in its outline go back as undo steps.
#include "formeditor/layoutPropertyList_JSONForm/detail/PropertiesDelegate.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/layout/detail/LayoutPropertyList.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "forms/drawing/ATreeView_Mac.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "platform/core/VJSONValue.h"
#include "platform/gui/VMenu.h"
#include "platform/gui/VSound.h"
#include "platform/gui/VWindow.h"
#include "platform/gui/VWindowServer.h"
#include "values/VLocalizedStrings.h"
#include "values/calling/VDialogPresenter.h"

namespace ovak {

namespace {

// Shows the property rows of the binary form editor in front and sends typed or chosen values back
// to it. Follow and Refresh take the editor's row list and rebuild the object pop-up, the dialog's
// arrays and, through a stamp and the dialog's timer, the outline. An edit goes the other way: an
// outline callback or a choice menu reaches EditValue, which reads the text by the kind of the
// present value and hands a command to the editor. Closing the dialog deletes this delegate, so
// nothing of it may be read after a close.
const VString kPLI_Grid("propList"), kPLI_Drop("dropObject"), kPLI_DropRef("dropObjRef"), kPLI_Tabs("onglet_domaine"),
    kPLI_Themes("array_theme"), kPLI_Properties("array_property"), kPLI_Values("array_value"),
    kPLI_Disabled("disabled_value");

// The outline: two columns, rows selected and their values edited.
constexpr uint32_t kPLI_OutlineStyle = kTVStyle_TwoColumns | kTVStyle_Selectable | kTVStyle_Editable | kTVStyle_Icons;

// The pointer leads into the editor's own list and lasts until that list is read again, so callers
// look the row up for each operation and do not keep it. A missing editor, list or property gives
// null.
const LayoutPropertyList::Row* PLI_FindRow(const LayoutEditor* inEditor, int32_t inProperty)
{
    const LayoutPropertyList* list = inEditor != nullptr ? inEditor->GetPropertyList() : nullptr;
    return list != nullptr ? list->FindRow(inProperty) : nullptr;
}

// This text is shown in the outline and also compared with the choices of a row to mark the
// current one, so both uses depend on the same format. Kinds other than string, boolean and number
// give an empty text.
VString PLI_ValueText(const LayoutPropertyList::Row& inRow)
{
    // Selected objects that differ have no common value to show, so the cell stays empty.
    if (inRow.mixed)
        return VString();
    const VJSONValue& value = inRow.value.GetJSONValue();
    if (value.IsString())
        return *value.GetStringPtr();
    if (value.IsBool())
        return VString(value.IsTrue() ? "true" : "false");
    if (value.IsNumber()) {
        const double number = value.GetNumber();
        char text[64];
        // Whole numbers are written without a decimal point or exponent: 134.0 gives "134", while
        // 0.5 goes to the other branch and gives "0.5". The 1e15 bound keeps the cast inside the
        // range of long long and within what a double holds exactly.
        if (std::floor(number) == number && std::fabs(number) < 1e15)
            std::snprintf(text, sizeof text, "%lld", static_cast<long long>(number));
        else
            std::snprintf(text, sizeof text, "%g", number);
        return VString(text);
    }
    return VString();
}

// The text read as a value of the row's kind; false when it is none.
bool PLI_ReadValue(const LayoutPropertyList::Row& inRow, const VString& inText, VJSONLayoutCommand& outCommand)
{
    // The kind of the present value decides how the text is read, so a number row cannot turn into
    // a string row through typing.
    const VJSONValue& current = inRow.value.GetJSONValue();
    const std::string text = inText.ToStdString();
    if (current.IsNumber()) {
        // A whole number, as every number the binary properties hold.
        const char* begin = text.c_str();
        // Spaces around the number are accepted: " 12 " gives 12.
        while (*begin == ' ')
            ++begin;
        char* end = nullptr;
        const long long number = std::strtoll(begin, &end, 10);
        while (end != nullptr && *end == ' ')
            ++end;
        // Refuses an empty text, trailing characters such as "12a", and numbers beyond 32 bits.
        // "3000000000" fits in long long but not in int32_t; a text too long even for strtoll
        // comes back as its largest or smallest value and fails the same test.
        if (*begin == 0 || end == nullptr || *end != 0 || number < INT32_MIN || number > INT32_MAX)
            return false;
        outCommand.SetLong(int32_t(number), false);
        return true;
    }
    if (current.IsBool()) {
        // The words are compared exactly, so "True" is refused. They match what PLI_ValueText
        // writes, which lets a shown value be read back.
        if (text == "true" || text == "1")
            outCommand.SetBool(true, false);
        else if (text == "false" || text == "0")
            outCommand.SetBool(false, false);
        else
            return false;
        return true;
    }
    // Any other kind, a null value included, takes the text as it stands, even when it is empty.
    outCommand.SetString(inText, false);
    return true;
}

}   // namespace

// Returns null when no window could be shown. Otherwise the dialog's life governs the returned
// object: it is deleted by the dialog's closing, and the caller learns of that through the hook
// instead of deleting it.
PropertiesDelegate* PropertiesDelegate::Create(const VString& inDialogName, ClosedHook inClosed)
{
    // A headless run shows no palette.
    I8ZDialogPresenter* presenter = I8ZDialogPresenter::Current();
    if (gDatabase_dial8z == nullptr || presenter == nullptr || presenter->IsHeadless())
        return nullptr;
    auto* window = new PropertiesDelegate();
    V8ZDialog* dialog = V8ZDialog::Create(gDatabase_dial8z, inDialogName, window, nullptr);
    if (dialog == nullptr) {
        // No dialog exists to delete the delegate here, so it is deleted by hand.
        delete window;
        return nullptr;
    }
    // The smart pointer takes its own reference, then the one that came from Create is given back.
    // From here on fDialog keeps the dialog.
    window->fDialog = VRefPtr<V8ZDialog>(dialog);
    dialog->Release();
    if (!dialog->Show(V8ZDialog::kWindow_Palette, 0) || dialog->IsDone()) {
        // Nobody sees it: it is not kept. Closing it deletes the window.
        VRefPtr<V8ZDialog> keep(dialog);
        // The close runs DoDialogClosed, which drops fDialog and deletes the delegate; the local
        // reference keeps the dialog alive through that. The window pointer must not be used after
        // this line.
        dialog->Close(false);
        return nullptr;
    }
    // Told from now on: a window that did not show was never the caller's.
    window->fClosed = std::move(inClosed);
    return window;
}

PropertiesDelegate::~PropertiesDelegate()
{
    // Covers a delegate that goes without passing through DoDialogWillClose. In the failed paths
    // of Create the hook is not set yet, so nobody is told of a window they never got.
    if (fClosed) {
        const ClosedHook closed = std::move(fClosed);
        closed(this);
    }
}

// Rows count from 1, as in the dialog's arrays. With fShown holding 60 and 170, row 2 gives 170,
// while rows 0 and 3 give 0.
int32_t PropertiesDelegate::GetRowProperty(int32_t inRow) const
{
    return inRow >= 1 && size_t(inRow) <= fShown.size() ? fShown[size_t(inRow - 1)] : 0;
}

// The inverse of GetRowProperty: the row from 1, or 0 when the property is not shown, which the
// other methods use as their test.
int32_t PropertiesDelegate::FindRow(int32_t inProperty) const
{
    for (size_t i = 0; i < fShown.size(); ++i)
        if (fShown[i] == inProperty)
            return int32_t(i + 1);
    return 0;
}

VString PropertiesDelegate::GetValueText(int32_t inProperty) const
{
    // The property must be among the rows last shown and also still be in the editor's present
    // list; otherwise the text is empty.
    const LayoutPropertyList::Row* row = FindRow(inProperty) != 0 ? PLI_FindRow(fEditor, inProperty) : nullptr;
    return row != nullptr ? PLI_ValueText(*row) : VString();
}

// Both typed values and menu choices end here, so the row is checked and the text is read in one
// place. A true result means that the editor took the value.
bool PropertiesDelegate::EditValue(int32_t inProperty, const VString& inText)
{
    const LayoutPropertyList::Row* row = FindRow(inProperty) != 0 ? PLI_FindRow(fEditor, inProperty) : nullptr;
    VJSONLayoutCommand command(inProperty);
    // Only a row in state 1 takes values. A missing row, another state or an unreadable text beeps
    // and leaves the form as it is. Once past this test fEditor is not null, because the row was
    // found through it.
    if (row == nullptr || row->state != 1 || !PLI_ReadValue(*row, inText, command)) {
        VSound::Beep();
        return false;
    }
    // The editor beeps itself when it refuses; it reads its list again
    // and this window follows.
    return fEditor->SetPropertyValue(inProperty, command);
}

// Three cases: a row with neither choices nor value hands an empty command to the editor, a row
// with a value but no choices has nothing to offer, and a row with choices opens a menu. Each
// choice must read as the row's kind, since it is parsed like typed text.
bool PropertiesDelegate::ChooseValue(int32_t inProperty, const VPoint& inWhere)
{
    const LayoutPropertyList::Row* row = FindRow(inProperty) != 0 ? PLI_FindRow(fEditor, inProperty) : nullptr;
    if (row == nullptr || row->state != 1)
        return false;
    // A row without a value of its own opens its editor (the formula
    // editor, the key capture dialog, a plug-in's properties).
    if (row->choices.empty() && row->value.IsNull())
        return fEditor->SetPropertyValue(inProperty, VJSONLayoutCommand(inProperty));
    if (row->choices.empty())
        return false;
    VMenu menu(VString("choices"));
    // Stays -1 when no choice equals the shown text, for instance when the selected objects differ
    // and the shown text is empty.
    int32_t current = -1;
    const VString shown = PLI_ValueText(*row);
    for (size_t i = 0; i < row->choices.size(); ++i) {
        menu.Append(VMenuItem(row->choices[i]));
        if (row->choices[i].EqualToStringRaw(shown))
            current = int32_t(i);
    }
    const VWindow window = fDialog ? fDialog->GetAttachedWindow() : VWindow();
    // The click is in the window's own coordinates but the menu wants global ones. Without a
    // window the point is used as it came.
    const VPoint global = window.IsNull() ? inWhere : window.LocalToGlobal(inWhere);
    VMenuItem* chosen = menu.TrackPopUp(global, window, current);
    if (chosen == nullptr)
        return false;
    // Copied: the row goes when the list is read again.
    const VString text = chosen->GetTitle();
    // EditValue looks the row up again, so the row pointer above is not needed once the menu has
    // run.
    return EditValue(inProperty, text);
}

void PropertiesDelegate::DoDoubleClic(VFormObject_listView* inView, double inX, double inY)
{
    const int64_t property = _RowReferenceAt(inView, inX, inY);
    // A theme row is inserted without a property number, so a double click on it opens nothing.
    if (property == 0)
        return;
    (void)ChooseValue(int32_t(property), VPoint{inX, inY});
}

// Gives -1, not 0, when there is no outline, no selected row, or a theme row is selected.
int32_t PropertiesDelegate::GetSelectedProperty() const
{
    ATreeView_Mac* tree = fView != nullptr ? fView->GetTreeView() : nullptr;
    const int32_t row = tree != nullptr ? TVGetNextItem(tree, -1, 0) : -1;
    TVItemInfo info;
    if (row == -1 || !TVGetItemInfo(tree, row, &info) || info.refCon == 0)
        return -1;
    return int32_t(info.refCon);
}

bool PropertiesDelegate::SetCurrentSelectedProp(int32_t inProperty)
{
    // False means that nothing changed, which covers both a property that is not shown and one
    // already selected.
    if (FindRow(inProperty) == 0 || GetSelectedProperty() == inProperty)
        return false;
    // The outline's row of the property, when the outline shows.
    ATreeView_Mac* tree = fView != nullptr ? fView->GetTreeView() : nullptr;
    for (int32_t row = tree != nullptr ? tree->GetNextItem(-1) : -1; row != -1; row = tree->GetNextItem(row)) {
        TVItemInfo info;
        if (TVGetItemInfo(tree, row, &info) && info.refCon == inProperty) {
            (void)tree->SelectItem(row, false, false);
            break;
        }
    }
    // True is returned even when the outline is not there yet, since the property itself is among
    // those shown.
    return true;
}

void PropertiesDelegate::BringToFront()
{
    const VWindow window = fDialog ? fDialog->GetAttachedWindow() : VWindow();
    if (!window.IsNull())
        VWindowServer::Get().BringToFront(window);
}

void PropertiesDelegate::Redraw()
{
    const VWindow window = fDialog ? fDialog->GetAttachedWindow() : VWindow();
    if (!window.IsNull())
        VWindowServer::Get().Invalidate(window, VRegion(window.GetLocalContentRect()));
}

void PropertiesDelegate::CloseWindow()
{
    if (!fDialog)
        return;
    // Closing drops fDialog and deletes this object, so a local reference carries the dialog
    // through the call.
    VRefPtr<V8ZDialog> dialog = fDialog;
    DoUserCloseWindow(dialog.Get());
}

// ---- Following the editors

void PropertiesDelegate::Follow(LayoutEditor* inEditor)
{
    // While closing, the editor is told to hide its properties and may call back; the window must
    // not take up an editor again.
    if (fClosing)
        return;
    if (inEditor != fEditor) {
        fEditor = inEditor;
        _RebuildPopup();
    }
    Refresh();
}

void PropertiesDelegate::Refresh()
{
    if (!fDialog || fClosing)
        return;
    // Objects come and go with the form's changes.
    _RebuildPopup();
    _FillArrays();
    // The new stamp marks the outline as out of date. It must change before _ScheduleOutline,
    // which does nothing when the two stamps are equal.
    ++fStamp;
    _ScheduleOutline();
    fDialog->AskSynchronize();
}

void PropertiesDelegate::_ScheduleOutline()
{
    ATreeView_Mac* tree = fView != nullptr ? fView->GetTreeView() : nullptr;
    // Until the outline's first callback there is no view to fill. Equal stamps mean that it
    // already shows the present rows, so several requests end in one reload.
    if (tree == nullptr || fOutlineStamp == fStamp)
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

void PropertiesDelegate::DoDialogDelegateTimer(V8ZDialog* inDialog)
{
    // Stopped before the outline is scheduled: if a cell is still being edited, _ScheduleOutline
    // starts the timer again, and a stop after it would lose the reload.
    inDialog->StopDelegateTimer();
    _ScheduleOutline();
}

// The four arrays and fShown run in parallel, one element for each row, so an index means the same
// property in all of them. Without an editor they become empty.
void PropertiesDelegate::_FillArrays()
{
    fShown.clear();
    std::vector<VString> themes, properties, values;
    std::vector<double> disabled;
    const LayoutPropertyList* list = fEditor != nullptr ? fEditor->GetPropertyList() : nullptr;
    const bool locked = fEditor == nullptr || !fEditor->IsUnlocked();
    if (list != nullptr)
        for (const LayoutPropertyList::Row& row : list->GetRows()) {
            fShown.push_back(row.id);
            themes.push_back(row.theme);
            properties.push_back(row.name);
            values.push_back(PLI_ValueText(row));
            // The row is enabled with 0 and disabled with 2. A locked form disables every row
            // whatever its own state.
            disabled.push_back(row.state == 1 && !locked ? 0 : 2);
        }
    fDialog->SetTextArray(kPLI_Themes, themes);
    fDialog->SetTextArray(kPLI_Properties, properties);
    fDialog->SetTextArray(kPLI_Values, values);
    fDialog->SetNumberArray(kPLI_Disabled, disabled);
}

// Builds fPopupNames and fPopupObjects side by side: entry 1 is the form, then a separator if
// there are objects, then the objects. The form and the separator both have a null object, and
// their position tells them apart.
void PropertiesDelegate::_RebuildPopup()
{
    if (!fDialog)
        return;
    fPopupNames.clear();
    fPopupObjects.clear();
    VIFFLayoutContent* document = fEditor != nullptr ? fEditor->GetDocument() : nullptr;
    if (document == nullptr) {
        fDialog->SetTextArray(kPLI_Drop, {});
        fDialog->SetTextArray(kPLI_DropRef, {});
        return;
    }
    VString form;
    gs(form, 36, 3);
    // "Form: " names the form's own entry.
    while (!form.IsEmpty() && (form[form.GetLength() - 1] == ' ' || form[form.GetLength() - 1] == ':'))
        form.Truncate(form.GetLength() - 1);
    fPopupNames.push_back(form);
    fPopupObjects.push_back(nullptr);
    // The objects the user can select: those of page 0 and of the page
    // shown.
    std::vector<int16_t> pages{0};
    // Page 0 is not added twice when it is the page shown.
    if (document->GetCurrentPage() != 0)
        pages.push_back(document->GetCurrentPage());
    bool separated = false;
    ::LayoutObject* single = nullptr;
    int selected = 0;
    for (int16_t page : pages)
        for (::LayoutObject* o = document->GetFirstObject(page); o != nullptr; o = o->GetNextObject()) {
            if (!separated) {
                fPopupNames.push_back(VString("-"));
                fPopupObjects.push_back(nullptr);
                separated = true;
            }
            fPopupNames.push_back(o->GetName());
            fPopupObjects.push_back(o);
            if (o->IsSelected()) {
                single = o;
                ++selected;
            }
        }
    // The pop-up works by position here, so each reference is the same "0".
    std::vector<VString> refs(fPopupNames.size(), VString("0"));
    fDialog->SetTextArray(kPLI_Drop, fPopupNames);
    fDialog->SetTextArray(kPLI_DropRef, refs);
    // The entry of the selection: the form for none, no entry for several.
    int32_t chosen = selected == 0 ? 1 : 0;
    // Entries count from 1: with the form, a separator, A and B, a selected B is at index 3 and
    // gives 4.
    for (size_t i = 0; selected == 1 && i < fPopupObjects.size(); ++i)
        if (fPopupObjects[i] == single)
            chosen = int32_t(i + 1);
    fDialog->SetArraySelection(kPLI_Drop, chosen);
}

void PropertiesDelegate::_PopupChosen()
{
    if (!fDialog || fEditor == nullptr)
        return;
    const int32_t index = fDialog->GetArraySelection(kPLI_Drop);
    if (index < 1 || size_t(index) > fPopupNames.size())
        return;
    ::LayoutObject* object = fPopupObjects[size_t(index - 1)];
    if (index != 1 && object == nullptr)
        return;   // a separator
    // The entry names an object the form still has (an undo reads the form
    // back into new objects).
    bool present = object == nullptr;
    VIFFLayoutContent* document = fEditor->GetDocument();
    // The pointer may belong to an object that is gone, so it is only compared with the objects
    // the document has now and not followed until one matches. All pages are searched, from 0 to
    // the last.
    for (int16_t page = 0; !present && document != nullptr && page <= document->GetLastPage(); ++page)
        for (::LayoutObject* o = document->GetFirstObject(page); !present && o != nullptr; o = o->GetNextObject())
            present = o == object;
    if (!present)
        return;
    // The old selection goes first, so the chosen object ends up alone. For the form's own entry
    // nothing is selected afterwards, which is what shows the form's properties.
    fEditor->DeselectObjects(nullptr);
    if (object != nullptr)
        fEditor->SelectObject(object);
    // The editor reads its list again and this window follows.
    fEditor->UpdateMenusAndTools();
}

// ---- The dialog's events

void PropertiesDelegate::DoDialogLoaded(V8ZDialog* inDialog)
{
    // One page of every property: the binary description has no domains.
    inDialog->SetTextArray(kPLI_Tabs, {});
    inDialog->SetTextArray(kPLI_Drop, {});
    inDialog->SetTextArray(kPLI_DropRef, {});
    inDialog->SetTextArray(kPLI_Themes, {});
    inDialog->SetTextArray(kPLI_Properties, {});
    inDialog->SetTextArray(kPLI_Values, {});
    inDialog->SetNumberArray(kPLI_Disabled, {});
}

void PropertiesDelegate::DoDialogWillShow(V8ZDialog*) {}

void PropertiesDelegate::DoUserCloseWindow(V8ZDialog* inDialog)
{
    // Close leads to DoDialogClosed, which drops this delegate's reference, so the dialog is held
    // until the call has returned.
    VRefPtr<V8ZDialog> keep(inDialog);
    inDialog->Close(false);
}

void PropertiesDelegate::DoDialogWillClose(V8ZDialog*)
{
    // The editor shown closes its list: the window no longer shows it.
    fClosing = true;
    if (fClosed) {
        // The hook is moved to a local before it runs, so the call does not work on a member of
        // the window.
        const ClosedHook closed = std::move(fClosed);
        closed(this);
    }
    LayoutEditor* editor = fEditor;
    // Cleared before the editor is told, so a call that comes back from ShowProperties finds no
    // editor here.
    fEditor = nullptr;
    if (editor != nullptr)
        editor->ShowProperties(false);
}

void PropertiesDelegate::DoDialogClosed(V8ZDialog* inDialog)
{
    // Detached first, so that the dialog does not call a deleted delegate or reach the second
    // delete in DoDialogDestroyed. The delete comes last because no member may be touched after
    // it.
    inDialog->DetachDelegate();
    fDialog = VRefPtr<V8ZDialog>();
    delete this;
}

void PropertiesDelegate::DoDialogDestroyed(V8ZDialog*) { delete this; }

void PropertiesDelegate::DoUserAction(V8ZDialog*, VFormObject*, const VString& inActionName)
{
    // The pop-up's choice can arrive as an action or as a data change in DoObjectDataChanged.
    // Running both for one choice just selects the same object again.
    if (inActionName.EqualToStringRaw(kPLI_Drop))
        _PopupChosen();
}

void PropertiesDelegate::DoObjectDataChanged(V8ZDialog* inDialog, VFormObject*)
{
    if (inDialog->GetLastObjectName().EqualToStringRaw(kPLI_Drop))
        _PopupChosen();
}

bool PropertiesDelegate::DoObjectUndo(V8ZDialog*, VFormObject*)
{
    // False leaves the request unhandled when there is no editor or the form is locked; otherwise
    // the form's own undo takes it.
    if (fEditor == nullptr || !fEditor->IsUnlocked())
        return false;
    fEditor->DoUndo(true);
    return true;
}

bool PropertiesDelegate::DoObjectRedo(V8ZDialog*, VFormObject*)
{
    if (fEditor == nullptr || !fEditor->IsUnlocked())
        return false;
    fEditor->DoUndo(false);
    return true;
}

IListViewDelegate* PropertiesDelegate::GetListViewDelegate(V8ZDialog*, const VString& inObject, uint32_t& outOptions)
{
    // Only the property grid is drawn as an outline by this delegate; the options are left
    // untouched for other objects.
    if (!inObject.EqualToStringRaw(kPLI_Grid))
        return nullptr;
    outOptions = kPLI_OutlineStyle;
    return this;
}

// ---- The outline

void PropertiesDelegate::_ReloadOutline()
{
    ATreeView_Mac* tree = fView != nullptr ? fView->GetTreeView() : nullptr;
    if (tree == nullptr)
        return;
    // Recorded before the rows are built, so a Refresh that comes later makes the stamps differ
    // again.
    fOutlineStamp = fStamp;
    TVSetRedraw(tree, false);
    // The first row is asked for again after each deletion, because the deleted row cannot be used
    // to find the next.
    for (int32_t row = TVGetNextItem(tree, -1, 1); row != -1; row = TVGetNextItem(tree, -1, 1))
        TVDeleteItem(tree, row);
    const LayoutPropertyList* list = fEditor != nullptr ? fEditor->GetPropertyList() : nullptr;
    // last is the latest top row and lastChild the latest row under the current theme; each
    // insertion goes after its own one, which keeps the list's order.
    int32_t last = -1, themeRow = -1, lastChild = -1;
    VString theme;
    std::vector<int32_t> themeRows;
    for (size_t i = 0; list != nullptr && i < list->GetRows().size(); ++i) {
        const LayoutPropertyList::Row& row = list->GetRows()[i];
        // Each theme is a row holding its properties; the name stands
        // alone at the top.
        if (!row.theme.IsEmpty() && (themeRow == -1 || !row.theme.EqualToStringRaw(theme))) {
            theme = row.theme;
            VString label(theme);
            TVItemInfo info;
            info.label = &label;
            // The theme shows its icon, a picture of the application's resources.
            if (const VString* icon = list->GetThemeIconPath(theme))
                info.icon = info.expandedIcon = tree->RegisterIconFile(*icon);
            themeRow = TVInsertItem(tree, -1, last, &info);
            last = themeRow;
            lastChild = -1;
            themeRows.push_back(themeRow);
        }
        VString label(row.name), value(PLI_ValueText(row));
        TVItemInfo info;
        info.label = &label;
        info.value = &value;
        info.refCon = row.id;
        // A row without a theme goes to the top level and leaves the current theme as it was, so a
        // following row of that same theme still joins it.
        if (row.theme.IsEmpty()) {
            last = TVInsertItem(tree, -1, last, &info);
        } else {
            lastChild = TVInsertItem(tree, themeRow, lastChild, &info);
        }
    }
    // Expanded after the loop, when each theme has all its children.
    for (int32_t row : themeRows)
        tree->ExpandItem(row);
    TVSetRedraw(tree, true);
}

bool PropertiesDelegate::DoTVCallBack(VFormObject_listView* inView, TVMessage inMessage, TVMessageData* ioData)
{
    // The outline introduces itself through its callbacks; fView is learned here and used by every
    // method that reaches the tree.
    if (inView != nullptr && inView->GetTreeView() != nullptr)
        fView = inView;
    struct InCall {
        bool& fFlag;
        bool fWas;
        // The former value is restored, not simply cleared, so a nested callback does not end the
        // protection of the outer one.
        explicit InCall(bool& ioFlag) : fFlag(ioFlag), fWas(ioFlag) { fFlag = true; }
        ~InCall() { fFlag = fWas; }
    } inCall(fInOutlineCall);
    if (ioData == nullptr)
        return false;
    const int32_t property = int32_t(ioData->info.refCon);
    switch (inMessage) {
        case kTVMsg_EditLabel:
            // True refuses: names are the description's.
            return true;
        case kTVMsg_EditValue: {
            TVItemInfo info;
            ATreeView_Mac* tree = fView != nullptr ? fView->GetTreeView() : nullptr;
            const int32_t id = tree != nullptr && TVGetItemInfo(tree, ioData->item, &info) ? int32_t(info.refCon) : 0;
            const LayoutPropertyList::Row* row = id != 0 ? PLI_FindRow(fEditor, id) : nullptr;
            // True refuses the edit here too: theme rows, rows not in state 1 and locked forms
            // cannot be typed into.
            return row == nullptr || row->state != 1 || !fEditor->IsUnlocked();
        }
        case kTVMsg_SetText: {
            if (ioData->info.value == nullptr)
                return true;
            ATreeView_Mac* tree = fView != nullptr ? fView->GetTreeView() : nullptr;
            TVItemInfo info;
            // The tree's own record of the item is preferred; the number in the message serves
            // when the tree cannot give it.
            const int32_t id =
                tree != nullptr && TVGetItemInfo(tree, ioData->item, &info) ? int32_t(info.refCon) : property;
            if (id != 0)
                (void)EditValue(id, *ioData->info.value);
            // The row shows the value as the form has it now, once the
            // cell closed.
            ++fStamp;
            (void)fDialog->StartDelegateTimer(1);
            return true;
        }
        default:
            return false;
    }
}

}   // namespace ovak
