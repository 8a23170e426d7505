// The binary form editor's context menus: the form's ("CMLayoutEditorForms",
// nothing selected) and the objects' ("CMLayoutEditorObjects", the menu
// definition the form editors share), the tags and item states set from
// the selection before the menu shows, and what the chosen item does.
#include <string>

#include "formeditor/VEditInPlace.h"
#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/layout/LayerPalette.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/objects/document/VIFFObjectTemplates.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VMenu.h"

namespace ovak {

namespace {

constexpr const char* kLycm_FormMenu = "CMLayoutEditorForms";
constexpr const char* kLycm_ObjectMenu = "CMLayoutEditorObjects";
constexpr const char* kLycm_BorderPrefix = "layouteditorBorder";
constexpr VUndoLayout::UndoSTRID kLycm_UndoAppearance = 24;

// The form's menu: its titles and item ids ("-" a separator).
constexpr std::pair<const char*, const char*> kLycm_FormItems[] = {
    {"Paste", "layouteditorPaste"},
    {"Undo", "layouteditorUndo"},
    {"Redo", "layouteditorRedo"},
    {"-", ""},
    {"Property List", "layouteditorPropertyList"},
    {"Form Method", "layouteditorMethod"},
    {"List", "layouteditorList"},
    {"Magnetic Grid", "layouteditorGrid"},
    {"-", ""},
    {"Inherited Form", "layouteditorInheritedForm"},
    {"Page 0", "layouteditorPage0"},
    {"Paper", "layouteditorPaper"},
    {"Rulers", "layouteditorRulers"},
    {"Markers", "layouteditorMarkers"},
    {"Marker Labels", "layouteditorMarkersLabels"},
    {"Limits", "layouteditorLimits"},
};

// The border items by style number (0 none to 6 system).
constexpr const char* kLycm_BorderItems[] = {
    "layouteditorBorderNone",   "layouteditorBorderPlain",  "layouteditorBorderDotted", "layouteditorBorderRaised",
    "layouteditorBorderSunken", "layouteditorBorderDouble", "layouteditorBorderSystem"};

void lycm_RegisterFormMenu()
{
    VRefPtr<VMenu> existing = AdoptRef(VMenuManager::RetainDefinition(VString(kLycm_FormMenu)));
    if (existing)
        return;
    VRefPtr<VMenu> menu = AdoptRef(new VMenu(VString(kLycm_FormMenu)));
    for (const auto& [title, id] : kLycm_FormItems)
        menu->Append(VMenuItem(VString(title))).SetCommandID(VString(id));
    VMenuManager::RegisterDefinition(VString(kLycm_FormMenu), menu.Get());
}

// Whether the object offers a property of the property list.
bool lycm_Handles(const ::LayoutObject* inObject, ::LayoutObject::ObjectProperty inID)
{
    if (const auto* text = dynamic_cast<const TextObject*>(inObject))
        return text->CanHandleProperty(inID) == 1;
    if (const auto* editable = dynamic_cast<const EditableObject*>(inObject))
        return editable->CanHandleProperty(inID) == 1;
    return false;
}

}   // namespace

void LayoutEditor::ChangeAppearance(int16_t inAppearance)
{
    if (fDocument == nullptr || !IsUnlocked())
        return;
    std::vector<::LayoutObject*> changed;
    for (::LayoutObjectIterator it(fDocument->GetFirstObject(fDocument->GetCurrentPage()), true, true, false);
         ::LayoutObject* o = it.GetCurrent(); it.Advance())
        if (o->GetAppearance() != inAppearance)
            changed.push_back(o);
    // Nothing to change leaves no step behind.
    if (changed.empty())
        return;
    fDocument->StartUndoCommand(kLycm_UndoAppearance);
    for (::LayoutObject* o : changed) {
        o->SetAppearance(inAppearance);
        InvalObject(o, 0);
    }
    ++fDocument->GetHeader().geometryStamp;
    fDocument->SetDirty(true);
}

bool LayoutEditor::HandleRightClick(const VMouseEvent& inEvent, bool)
{
    if (fDocument == nullptr)
        return false;
    const bool locked = !IsUnlocked();
    const bool canPaste = CanPaste(nullptr);
    if (!inEvent.IsContextualClick() && inEvent.GetButton() != 2)
        return false;
    fMenuStatus.Recompute(++fMenuStamp, fDocument->GetFirstObject(fDocument->GetCurrentPage()), *this);
    const std::vector<::LayoutObject*> selected = fDocument->GetSelection();
    const bool hasSelection = !selected.empty();
    if (hasSelection)
        RedrawContent();
    layouteditor_RegisterContextMenus();
    lycm_RegisterFormMenu();
    VRefPtr<VContextualMenu> menu =
        AdoptRef(new VContextualMenu(VString(hasSelection ? kLycm_ObjectMenu : kLycm_FormMenu)));
    const bool userEdited = fDocument->IsUserFormMode() && fUserFormCounter != 0;
    if (userEdited)
        menu->AddTag(VString("userEdited"));
    if (locked) {
        menu->AddTag(VString("isLocked"));
        menu->AddTag(VString("objectMethodIsLocked"));
    }
    if (LayerPalette::IsActive())
        menu->AddCheckedItem(VString("layouteditorList"));
    if (!fDocument->GetUndo().CanUndo())
        menu->AddDisabledItem(VString("layouteditorUndo"));
    if (!fDocument->GetUndo().CanRedo())
        menu->AddDisabledItem(VString("layouteditorRedo"));
    if (locked || !canPaste)
        menu->AddDisabledItem(VString("layouteditorPaste"));
    layouteditor_CheckDisplayItems(*menu, fInheritedForm, fShowPage0, fPaper, fRulers, fMarkers, fMarkerLabels,
                                   fLimits);
    ::LayoutObject* object = hasSelection ? selected.front() : nullptr;
    if (!hasSelection) {
        if (g_magneticGrid)
            menu->AddCheckedItem(VString("layouteditorGrid"));
        if (locked)
            menu->AddHiddenItem(VString("layouteditorMethod"));
    } else {
        const bool single = selected.size() == 1;
        if (single && dynamic_cast<VarObject*>(object) == nullptr && dynamic_cast<SubformObject*>(object) != nullptr)
            menu->AddTag(VString("cannotColor"));
        const int16_t border = object->GetAppearance();
        if (border >= 0 && border < int16_t(std::size(kLycm_BorderItems)))
            menu->AddCheckedItem(VString(kLycm_BorderItems[border]));
        if (!lycm_Handles(object, 517)) {
            menu->AddTag(VString("noBorder2004"));
            if (!lycm_Handles(object, 221))
                menu->AddTag(VString("noBorder"));
        }
        if (object->GetObjectType() == 22) {
            menu->AddTag(VString("isListBox"));
            menu->AddTag(VString("canAltBackColor"));
        }
        if (fMenuStatus.canResize)
            menu->AddTag(VString("canResize"));
        if (!fMenuStatus.moveFront) {
            menu->AddDisabledItem(VString("layouteditorMoveFront"));
            menu->AddDisabledItem(VString("layouteditorMoveUp"));
        }
        if (!fMenuStatus.moveBack) {
            menu->AddDisabledItem(VString("layouteditorMoveBack"));
            menu->AddDisabledItem(VString("layouteditorMoveDown"));
        }
        if (userEdited) {
            if (!fMenuStatus.align)
                menu->AddTag(VString("cannotAlign"));
            if (!fMenuStatus.distribute)
                menu->AddTag(VString("cannotDistribute"));
        }
        // Automatic actions are not offered by this editor's menu.
        menu->AddTag(VString("cannotGoto"));
        menu->AddTag(VString("cannotAction"));
        if (fEditView != nullptr) {
            int32_t start = 0, end = 0;
            fEditView->GetSelection(start, end);
            if (start == end) {
                menu->AddDisabledItem(VString("layouteditorCut"));
                menu->AddDisabledItem(VString("layouteditorCopy"));
            }
        } else if (!fMenuStatus.cut) {
            menu->AddDisabledItem(VString("layouteditorCut"));
        }
        if (!single) {
            menu->AddTag(VString("multiSelect"));
        } else if (!userEdited && VIFFMethodOf(object) == nullptr) {
            menu->AddDisabledItem(VString("layouteditorMethod"));
        }
    }
    const VString chosen = menu->Show(inEvent, -1) ? menu->GetSelectedCommandID() : VString();
    uint8_t update = 1;
    auto is = [&](const char* inID) { return chosen.EqualToString(VString(inID), true); };
    if (is("layouteditorPropertyList")) {
        ShowProperties(true);
    } else if (is("layouteditorMethod")) {
        if (object != nullptr)
            EditScript(object);
        else
            EditFormMethod();
    } else if (is("layouteditorList")) {
        (void)Handle8ZCommand(FourCC("foVL"), &update, 0, 0);
    } else if (!hasSelection && is("layouteditorGrid")) {
        (void)Handle8ZCommand(FourCC("foMG"), &update, 0, 0);
    } else if (hasSelection && is("layouteditorSimilarObjects")) {
        if (SelectSameObject(object))
            UpdateMenusAndTools();
    } else if (hasSelection && !locked && is("layouteditorAutosize")) {
        AutoResizeObject(object);
    } else if (hasSelection && is("layouteditorAsTemplate")) {
        if (VIFFObjectTemplates::UseAsTemplate(*object))
            (void)SetObjectsTemplate();
    } else if (hasSelection && chosen.BeginsWith(VString(kLycm_BorderPrefix), true)) {
        int16_t style = 0;
        for (size_t i = 0; i < std::size(kLycm_BorderItems); ++i)
            if (is(kLycm_BorderItems[i]))
                style = int16_t(i);
        ChangeAppearance(style);
    } else if (hasSelection && !locked && is("layouteditorMoveFront")) {
        MoveToFront();
    } else if (hasSelection && !locked && is("layouteditorMoveBack")) {
        MoveToBack();
    } else if (hasSelection && !locked && is("layouteditorMoveUp")) {
        UpOneLevel();
    } else if (hasSelection && !locked && is("layouteditorMoveDown")) {
        BackOneLevel();
    } else {
        (void)HandleMenuCommandID(chosen, &update);
    }
    RedrawContent();
    return true;
}

}   // namespace ovak
