// The binary form editor's menu state: what the selection of the current
// page allows (the menu status record), and the enabled, checked and title
// states of the application's menu commands that follow it.
#include <string>

#include "formeditor/detail/VEditInPlace.h"
#include "formeditor/layout/LayoutEditor.h"
#include "opening/windows/V8ZDesignWindows.h"
#include "formeditor/layout/detail/LayerPalette.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/menus/V8ZStandardMenus.h"
#include "opening/menus/VMenuBarControllers.h"
#include "platform/gui/VScrap.h"

namespace ovak {

namespace {

// Looks the service up at the moment of the call and does nothing when it is not set, so the
// callers can run with no menu bar attached. The two helpers below work the same way.
void lymn_Enable(OsType inCode, bool inEnabled)
{
    if (const auto set = formeditor_GetMenuServices().fSetEnabled)
        set(inCode, inEnabled);
}

void lymn_Check(OsType inCode, bool inChecked)
{
    if (const auto set = formeditor_GetMenuServices().fSetChecked)
        set(inCode, inChecked);
}

void lymn_Title(OsType inCode, const VString& inTitle)
{
    if (const auto set = formeditor_GetMenuServices().fSetTitle)
        set(inCode, inTitle);
}

// The cast gives null for a null pointer and for objects of other classes, so both answer false; a
// VarObject answers true once its variable name is not empty.
bool lymn_HasVariableName(::LayoutObject* inObject)
{
    if (const auto* var = dynamic_cast<const VarObject*>(inObject))
        return !var->fVariable.IsEmpty();
    return false;
}

}   // namespace

// Works in three passes: the page's own chain gives the selection counts, an iterator that enters
// groups finds methods and variable names, and the lock then clears what a locked form does not
// allow. The flags are a cache keyed by the stamp, so they hold for the state of the form at that
// stamp.
void LayoutEditor::MenuStatus::Recompute(uint32_t inStamp, ::LayoutObject* inFirst, const LayoutEditor& inEditor)
{
    // A repeated stamp returns the earlier answers unread. A caller that changed the selection or
    // the lock must therefore pass a new stamp, as the two callers here do by incrementing
    // fMenuStamp first.
    if (stamp == inStamp)
        return;
    *this = MenuStatus();
    // Set after the reset, which would otherwise wipe it.
    stamp = inStamp;
    int selected = 0, linked = 0;
    ::LayoutObject* last = nullptr;
    ::LayoutObject* firstSelected = nullptr;
    for (::LayoutObject* o = inFirst; o != nullptr; o = o->GetNextObject()) {
        hasObjects = true;
        // Ends as the last object of the chain, the topmost one, which the test for moving to the
        // front needs.
        last = o;
        if (!o->IsSelected())
            continue;
        ++selected;
        if (firstSelected == nullptr)
            firstSelected = o;
        ungroup = ungroup || o->IsGroup();
        // A link group of -1 means not linked. The count is used just as a yes or no for
        // unlinking.
        if (o->GetLinkGroup() != -1)
            ++linked;
    }
    // Methods and variables are looked for into groups.
    for (::LayoutObjectIterator it(inFirst, true, true, false); ::LayoutObject* o = it.GetCurrent(); it.Advance()) {
        // A null pointer means the object can have no method at all. A method value of 0 still
        // allows editing, but gives nothing to clear: with a single object whose value is 0,
        // editMethod is true and clearMethods false.
        if (const int32_t* method = VIFFMethodOf(o)) {
            editMethod = true;
            clearMethods = clearMethods || *method != 0;
        }
        renameVariables = renameVariables || lymn_HasVariableName(o);
    }
    copy = cut = selected > 0;
    group = align = selected >= 2;
    distribute = selected >= 3;
    duplicate = duplicateMany = selected > 0;
    // Looks at the end of the chain alone: in a chain A, B, C the command is on with B selected,
    // and off as soon as C is. Moving back mirrors this with the first object.
    moveFront = selected > 0 && last != nullptr && !last->IsSelected();
    moveBack = selected > 0 && inFirst != nullptr && !inFirst->IsSelected();
    link = selected >= 2;
    unlink = linked > 0;
    // Follows the first selected object of the chain; the others are not asked.
    canResize = firstSelected != nullptr && !firstSelected->IsSubObject();
    // A model object and a frame enclosing it make a matrix.
    if (selected == 2) {
        ::LayoutObject* second = firstSelected->GetNextObject();
        // The count of two was made on this same chain, so the loop stops on an object and second
        // is not null when its bounds are read.
        while (second != nullptr && !second->IsSelected())
            second = second->GetNextObject();
        const Rect a = firstSelected->GetBounds(), b = second->GetBounds();
        auto encloses = [](const Rect& inOuter, const Rect& inInner) {
            // Shared edges are allowed, but the outer rectangle must be larger in width or height,
            // so two equal rectangles do not enclose each other. A frame of 100 by 100 encloses an
            // object of 100 by 50 placed in its top left corner.
            return inOuter.left <= inInner.left && inOuter.top <= inInner.top && inOuter.right >= inInner.right &&
                   inOuter.bottom >= inInner.bottom &&
                   (inOuter.right - inOuter.left > inInner.right - inInner.left ||
                    inOuter.bottom - inOuter.top > inInner.bottom - inInner.top);
        };
        duplicateOnMatrix = encloses(a, b) || encloses(b, a);
    }
    const VIFFLayoutContent* document = inEditor.GetDocument();
    dirty = document != nullptr && document->IsDirty();
    // On a locked form the record starts again from its defaults and takes back just the flags
    // listed here. A flag added to MenuStatus is thus reset by the lock unless it is copied back
    // too.
    if (!inEditor.IsUnlocked()) {
        const MenuStatus kept = *this;
        *this = MenuStatus();
        // Kept so that a second call with the same stamp is still recognised as already answered.
        stamp = kept.stamp;
        copy = kept.copy;
        canResize = kept.canResize;
        hasObjects = kept.hasObjects;
        dirty = kept.dirty;
        link = kept.link;
        unlink = kept.unlink;
    }
}

void LayoutEditor::UpdatePropertyList(bool)
{
    if (fDocument == nullptr || fPropertyList == nullptr)
        return;
    // The list is brought up to date before the window hears of it, so that the window reads the
    // new content.
    fPropertyList->Update(*fDocument, this);
    if (ILayoutPropertyWindow* window = ILayoutPropertyWindow::Get())
        window->ListChanged(*this);
}

namespace {

// The window's dialog serves the requests at its next outside call.
void AskWindowOutsideCall(VFormEditorDialogDelegate* inWindow)
{
    if (V8ZDialog* dialog = inWindow != nullptr ? inWindow->Get8ZDialog() : nullptr)
        dialog->AskOutsideCall();
}

}   // namespace

// Stores the request; setting it also asks the window for an outside call, while clearing it with
// false asks for nothing. The dirty state request below follows the same pattern.
void LayoutEditor::SetNeedsUpdatateAfterDrop(bool inNeeds)
{
    fNeedsUpdateAfterDrop = inNeeds;
    if (inNeeds)
        AskWindowOutsideCall(fDialogDelegate);
}

void LayoutEditor::SetNeedsWindowDirtyStateUpdate(bool inNeeds)
{
    fNeedsWindowDirtyStateUpdate = inNeeds;
    if (inNeeds)
        AskWindowOutsideCall(fDialogDelegate);
}

// To be called after a change of selection, page, lock or content. The status record is renewed
// first because the property list and the menu code after it work from the current state; the
// early returns further down skip menu states, not this first part.
void LayoutEditor::UpdateMenusAndTools()
{
    if (fDocument == nullptr)
        return;
    // The increment is what forces Recompute to read the objects again.
    ++fMenuStamp;
    fMenuStatus.Recompute(fMenuStamp, fDocument->GetFirstObject(fDocument->GetCurrentPage()), *this);
    // The window marks the form's unsaved changes, in a user form's editor
    // too.
    SetNeedsWindowDirtyStateUpdate(true);
    // The property list follows the selection and every change.
    UpdatePropertyList(false);
    if (!fDesignMode) {
        UpdateMenuUndoRedo();
        return;
    }
    // A modal dialog that disabled the menus keeps them as they are.
    if (V8ZTaskConcrete* process = GetCurrent8ZTask())
        if (VTaskMenuBarController* controller = VTaskMenuBarController::FindForProcess(process->GetNumber()))
            if (controller->HasDisabledStates() ||
                (controller->GetMenuBarModel() == nullptr && VTaskMenuBarController::fHasDisabledStandardMenuBar))
                return;
    // The lock is tested here for the commands that do not come from the status record; those that
    // do had it applied in Recompute.
    const bool locked = !IsUnlocked();
    const MenuStatus& status = fMenuStatus;
    UpdateMenuEdit();
    lymn_Enable(FourCC("PGST"), true);
    lymn_Enable(FourCC("PRNT"), true);
    // Finding serves a property list with the keyboard focus, which binary
    // forms have not: the find commands are off.
    DisableFindMenu([](OsType inCode, bool inEnabled, bool&) { lymn_Enable(inCode, inEnabled); });
    UpdateMenuUndoRedo();
    for (OsType code : {FourCC("SAVE"), FourCC("sALL"), FourCC("REVT")})
        lymn_Enable(code, status.dirty);
    lymn_Enable(FourCC("DUPL"), status.duplicate);
    lymn_Check(FourCC("fDPa"), fPaper);
    lymn_Check(FourCC("fDRu"), fRulers);
    lymn_Check(FourCC("fDMa"), fMarkers);
    lymn_Check(FourCC("fDML"), fMarkerLabels);
    lymn_Check(FourCC("fDLi"), fLimits);
    lymn_Check(FourCC("fDP0"), fShowPage0);
    lymn_Check(FourCC("fDIF"), fInheritedForm);
    lymn_Check(FourCC("foEO"), fCurrentTool == kTool_EntryOrder);
    lymn_Enable(FourCC("foEO"), !locked);
    const ILayoutPropertyWindow* propertyWindow = ILayoutPropertyWindow::Get();
    lymn_Check(FourCC("foPL"), propertyWindow != nullptr && propertyWindow->IsOpen());
    // A binary form's method is a resource of its own, not one the document
    // names: the form method command follows the lock alone.
    lymn_Enable(FourCC("foFM"), !locked);
    // Form > Run Form serves the project form editors: a binary form runs
    // from its own tool bar.
    lymn_Enable(FourCC("foRF"), false);
    lymn_Check(FourCC("foVL"), LayerPalette::IsActive());
    lymn_Enable(FourCC("foFS"), !locked);
    lymn_Enable(FourCC("foRD"), !locked);
    lymn_Check(FourCC("foMG"), g_magneticGrid);
    lymn_Enable(FourCC("foAP"), !locked);
    const int16_t page = fDocument->GetCurrentPage();
    // Page 0 can be neither inserted before nor deleted through these commands. Deleting also
    // needs a last page of 2 or more: on page 1 of a form whose last page is 1 the command is off,
    // so one numbered page stays.
    lymn_Enable(FourCC("foIP"), page >= 1 && !locked);
    lymn_Enable(FourCC("foDP"), page >= 1 && fDocument->GetLastPage() >= 2 && !locked);
    // Several commands share one flag, and no lock test is needed here since Recompute has already
    // cleared these flags on a locked form, apart from link and unlink, which it keeps.
    const std::pair<OsType, bool> fromStatus[] = {
        {FourCC("oMvF"), status.moveFront},
        {FourCC("oMvB"), status.moveBack},
        {FourCC("oUOL"), status.moveFront},
        {FourCC("oDOL"), status.moveBack},
        {FourCC("oGrp"), status.group},
        {FourCC("oUng"), status.ungroup},
        {FourCC("oCon"), status.link},
        {FourCC("oDis"), status.unlink},
        {FourCC("oDMx"), status.duplicateOnMatrix},
        {FourCC("oDMy"), status.duplicateMany},
        {FourCC("oIVN"), status.renameVariables},
        {FourCC("oMet"), status.editMethod},
        {FourCC("oClM"), status.clearMethods},
        {FourCC("oAlL"), status.align},
        {FourCC("oAlR"), status.align},
        {FourCC("oAlT"), status.align},
        {FourCC("oAlB"), status.align},
        {FourCC("oCeV"), status.align},
        {FourCC("oCeH"), status.align},
        {FourCC("oDiV"), status.distribute},
        {FourCC("oDiH"), status.distribute},
        {FourCC("oAli"), status.align},
    };
    for (const auto& [code, on] : fromStatus)
        lymn_Enable(code, on);
    // One of the three items is checked for modes 0 to 2; another value leaves them unchecked.
    const int mode = fDocument->GetVarDrawingMode();
    lymn_Check(FourCC("oSFt"), mode == 0);
    lymn_Check(FourCC("oSRs"), mode == 1);
    lymn_Check(FourCC("oSNm"), mode == 2);
    UpdatePagesMenu(fDocument->GetCurrentPage(), fDocument->GetLastPage());
    // Comes last, so that the bar is refreshed with the complete set of states.
    if (const auto update = formeditor_GetMenuServices().fUpdateMenuBar)
        update();
}

// Reads fMenuStatus as it stands and does not renew it, so Recompute must have run for the current
// selection. While a text is edited in place, the text's selection replaces the object selection
// for copying.
void LayoutEditor::UpdateMenuEdit()
{
    if (fDocument == nullptr)
        return;
    const bool locked = !IsUnlocked();
    const MenuStatus& status = fMenuStatus;
    bool copyAllowed = status.copy;
    if (fEditView != nullptr) {
        int32_t start = 0, end = 0;
        fEditView->GetSelection(start, end);
        // Equal ends are a mere caret: 3 to 3 selects nothing and copying is off, 3 to 7 turns it
        // on.
        copyAllowed = start != end;
    }
    lymn_Enable(FourCC("UNDO"), fDocument->GetUndo().CanUndo());
    lymn_Enable(FourCC("REDO"), fDocument->GetUndo().CanRedo());
    lymn_Enable(FourCC("CUT "), status.cut);
    lymn_Enable(FourCC("COPY"), copyAllowed);
    lymn_Enable(FourCC("PAST"), CanPaste(nullptr) && !locked);
    lymn_Enable(FourCC("DUPL"), copyAllowed && !locked);
    // Needs both something to copy and the right to cut, the second being false on a locked form.
    lymn_Enable(FourCC("CLER"), copyAllowed && status.cut);
    lymn_Enable(FourCC("SLAL"), fEditView != nullptr ? !fEditView->GetText().IsEmpty() : status.hasObjects);
}

// The titles belong to the application's shared menu, so they are written just by an editor whose
// window reports that it holds the focus; with no such callback nothing is written.
void LayoutEditor::UpdateMenuUndoRedo()
{
    if (!fDesignMode || fDocument == nullptr)
        return;
    if (!fWindow.fHoldsFocus || !fWindow.fHoldsFocus())
        return;
    lymn_Title(FourCC("UNDO"), GetUndoTitle(false));
    lymn_Title(FourCC("REDO"), GetUndoTitle(true));
}

// ---- Standard actions

bool LayoutEditor::IAH_InvokeAction(const VString& inAction)
{
    struct Action {
        const char* fName;
        OsType fCode;
    };
    // The actions run as their menu commands do ("duplicate" and the
    // others check the lock as those do).
    static constexpr Action kActions[] = {
        {"undo", FourCC("UNDO")},  {"redo", FourCC("REDO")},      {"copy", FourCC("COPY")},
        {"cut", FourCC("CUT ")},   {"paste", FourCC("PAST")},     {"duplicate", FourCC("DUPL")},
        {"clear", FourCC("CLER")}, {"selectAll", FourCC("SLAL")},
    };
    // A known name gives true even when its command had nothing to do, since the command's result
    // is dropped. True therefore means that the name was recognised, not that the form changed.
    for (const Action& action : kActions)
        if (inAction.EqualToString(VString(action.fName), true)) {
            uint8_t update = 1;
            (void)Handle8ZCommand(action.fCode, &update, 0, 0);
            return true;
        }
    return false;
}

// The counterpart of UpdateMenuEdit for the standard actions. It renews the status record itself,
// because it may be asked at a moment when no menu update has followed the last change.
void LayoutEditor::IAH_GetActionsStatus(V8ZActionUIStateCollection& ioActions)
{
    if (fDocument == nullptr)
        return;
    const bool locked = !IsUnlocked();
    fMenuStatus.Recompute(++fMenuStamp, fDocument->GetFirstObject(fDocument->GetCurrentPage()), *this);
    const MenuStatus& status = fMenuStatus;
    const bool inPlace = fEditView != nullptr;
    bool copyAllowed = status.copy;
    if (inPlace) {
        int32_t start = 0, end = 0;
        fEditView->GetSelection(start, end);
        copyAllowed = start != end;
    }
    // In a text, cutting depends on the lock rather than on the object flag: with characters
    // selected on an unlocked form it is on even if status.cut is false. An empty selection turns
    // it off in both cases.
    const bool cut = copyAllowed && (status.cut || (inPlace && !locked));
    // While a text is being typed, undo and redo speak for the typing; otherwise they speak for
    // the document.
    ioActions.SetActionStateEnabled(VString("undo"),
                                    inPlace ? fEditView->CanUndo() && !locked : fDocument->GetUndo().CanUndo());
    ioActions.SetActionStateEnabled(VString("redo"),
                                    inPlace ? fEditView->CanRedo() && !locked : fDocument->GetUndo().CanRedo());
    ioActions.SetActionStateEnabled(VString("copy"), copyAllowed);
    ioActions.SetActionStateEnabled(VString("cut"), cut);
    ioActions.SetActionStateEnabled(VString("paste"), CanPaste(nullptr) && !locked);
    ioActions.SetActionStateEnabled(VString("duplicate"), copyAllowed && !locked);
    ioActions.SetActionStateEnabled(VString("clear"), cut);
    ioActions.SetActionStateEnabled(VString("selectAll"),
                                    inPlace ? !fEditView->GetText().IsEmpty() : status.hasObjects);
}

}   // namespace ovak
