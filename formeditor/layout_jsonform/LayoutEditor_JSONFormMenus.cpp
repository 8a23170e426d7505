// The project form editor's context menus and standard actions: the two
// menu definitions (the form's, with nothing selected, and the objects'),
// the tags and item states set from the selection before a menu shows,
// what each chosen item does, and the eight standard editing actions the
// editor answers.
#include <algorithm>
#include <string>
#include <vector>

#include "database/V8ZDatabase.h"
#include "design/toolbox/VDesignLists.h"
#include "formeditor/VJSONLayoutCommand.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/VLayoutDocumentProps.h"
#include "formeditor/VLayoutNamedSelection.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "formeditor/widgets/VJsonWidgetSubform.h"
#include "forms/actions/V8ZActionManager.h"
#include "opening/menus/V8ZActionUIState.h"
#include "platform/gui/VMenu.h"
#include "platform/gui/VSound.h"

namespace ovak {

namespace {

constexpr const char* kFormMenuName = "CMLayoutEditorForms_JSON";
constexpr const char* kObjectMenuName = "CMLayoutEditorObjects";
constexpr const char* kCustomAction = "custom_layouteditorAction";
constexpr const char* kChoicePrefix = "layoutEditorChoice";
constexpr const char* kChoiceListPointer = "/SOURCES/lists.json#/";
constexpr ::LayoutObject::ObjectProperty kPropAction = 614, kPropChoiceList = 630, kPropOldChoiceList = 277,
                                         kPropDefaultValues = 280;

// One item of a menu definition: its title, command identifier and the tag
// it needs (empty: always there); "-" a separator, a placeholder id
// receives a submenu.
struct MenuItemDef {
    const char* fTitle;
    const char* fID;
    const char* fTag;
};

constexpr MenuItemDef kFormMenu[] = {
    {"Paste", "layouteditorPaste", ""},
    {"Undo", "layouteditorUndo", ""},
    {"Redo", "layouteditorRedo", ""},
    {"-", "", ""},
    {"Property List", "layouteditorPropertyList", ""},
    {"Form Method", "layouteditorMethod", ""},
    {"List", "layouteditorList", ""},
    {"Magnetic Grid", "layouteditorGrid", ""},
    {"-", "", ""},
    {"Inherited Form", "layouteditorInheritedForm", ""},
    {"Page 0", "layouteditorPage0", ""},
    {"Paper", "layouteditorPaper", ""},
    {"Rulers", "layouteditorRulers", ""},
    {"Markers", "layouteditorMarkers", ""},
    {"Marker Labels", "layouteditorMarkersLabels", ""},
    {"Limits", "layouteditorLimits", ""},
    {"-", "", ""},
    {"Edit Form", "EditJSONForm", ""},
    {"Reload Form", "ReloadJSONForm", ""},
};

constexpr MenuItemDef kObjectMenu[] = {
    {"Cut", "layouteditorCut", ""},
    {"Copy", "layouteditorCopy", ""},
    {"Paste", "layouteditorPaste", ""},
    {"-", "", ""},
    {"Object Method", "layouteditorMethod", ""},
    {"Clear Object Methods", "clearScript", "clearScript"},
    {"Property List", "layouteditorPropertyList", ""},
    {"-", "", ""},
    {"Move to Front", "layouteditorMoveFront", ""},
    {"Move to Back", "layouteditorMoveBack", ""},
    {"Up One Level", "layouteditorMoveUp", ""},
    {"Down One Level", "layouteditorMoveDown", ""},
    {"-", "", ""},
    {"Align Left", "layouteditorLeft", ""},
    {"Align Right", "layouteditorRight", ""},
    {"Align Top", "layouteditorTop", ""},
    {"Align Bottom", "layouteditorBottom", ""},
    {"Centre Horizontally", "layouteditorCenterH", ""},
    {"Centre Vertically", "layouteditorCenterV", ""},
    {"Distribute Horizontally", "layouteditorDistributeH", "multiSelect"},
    {"Distribute Vertically", "layouteditorDistributeV", "multiSelect"},
    {"Alignment...", "layouteditorAlignment", ""},
    {"-", "", ""},
    {"Group", "Group", "canGroup"},
    {"Ungroup", "Ungroup", "canUngroup"},
    {"-", "", ""},
    {"No Border", "layouteditorBorderNone", ""},
    {"Plain Border", "layouteditorBorderPlain", ""},
    {"Dotted Border", "layouteditorBorderDotted", ""},
    {"Raised Border", "layouteditorBorderRaised", ""},
    {"Sunken Border", "layouteditorBorderSunken", ""},
    {"Double Border", "layouteditorBorderDouble", ""},
    {"System Border", "layouteditorBorderSystem", ""},
    {"-", "", ""},
    {"Best Size", "layouteditorAutosize", "canResize"},
    {"Add Column", "layouteditorAddColumn", "isListBox"},
    {"Choice List", "layouteditorSubMenuChoiceList", "choiceList"},
    {"Default Values...", "layouteditorDefaultValues", "defaultValues"},
    {"Attached Field", "layouteditorSubMenuAttachedField", "attachedField"},
    {"Edit Subform", "layouteditorEditForm", "editSubForm"},
    {"Select Similar Objects", "layouteditorSimilarObjects", ""},
    {"Save as Template", "layouteditorAsTemplate", ""},
    {"Action", kCustomAction, kCustomAction},
};

// The border item ids by style number (0 none to 6 system).
constexpr const char* kBorderItems[] = {
    "layouteditorBorderNone",   "layouteditorBorderPlain",  "layouteditorBorderDotted", "layouteditorBorderRaised",
    "layouteditorBorderSunken", "layouteditorBorderDouble", "layouteditorBorderSystem"};

void RegisterMenu(const char* inName, const MenuItemDef* inItems, size_t inCount)
{
    VRefPtr<VMenu> existing = AdoptRef(VMenuManager::RetainDefinition(VString(inName)));
    if (existing)
        return;
    VRefPtr<VMenu> menu = AdoptRef(new VMenu(VString(inName)));
    for (size_t i = 0; i < inCount; ++i) {
        if (std::string(inItems[i].fTitle) == "-") {
            menu->Append(VMenuItem(VString("-")));
            continue;
        }
        VMenuItem& item = menu->Append(VMenuItem(VString(inItems[i].fTitle)));
        item.SetCommandID(VString(inItems[i].fID));
        if (inItems[i].fTag[0] != 0)
            item.SetTag(VString(inItems[i].fTag));
    }
    VMenuManager::RegisterDefinition(VString(inName), menu.Get());
}

bool Begins(const VString& inText, const char* inPrefix) { return inText.BeginsWith(VString(inPrefix), false); }

bool Handles(VJsonLayoutObject& inObject, ::LayoutObject::ObjectProperty inID)
{
    return inObject.CanHandleProperty(inID) == 1;
}

}   // namespace

void layouteditor_CheckDisplayItems(VContextualMenu& ioMenu, bool inInheritedForm, bool inPage0, bool inPaper,
                                    bool inRulers, bool inMarkers, bool inMarkerLabels, bool inLimits)
{
    const std::pair<const char*, bool> display[] = {
        {"layouteditorInheritedForm", inInheritedForm},
        {"layouteditorPage0", inPage0},
        {"layouteditorPaper", inPaper},
        {"layouteditorRulers", inRulers},
        {"layouteditorMarkers", inMarkers},
        {"layouteditorMarkersLabels", inMarkerLabels},
        {"layouteditorLimits", inLimits},
    };
    for (const auto& [id, on] : display)
        if (on)
            ioMenu.AddCheckedItem(VString(id));
}

void layouteditor_RegisterContextMenus()
{
    RegisterMenu(kFormMenuName, kFormMenu, std::size(kFormMenu));
    RegisterMenu(kObjectMenuName, kObjectMenu, std::size(kObjectMenu));
}

bool LayoutEditor_JSONForm::HandleRightClick(Point inScreenPoint, uint32_t inModifiers)
{
    (void)inModifiers;
    if (fDocument == nullptr)
        return false;
    layouteditor_RegisterContextMenus();
    const bool locked = IsLocked();
    std::vector<VJsonLayoutObject*> selected;
    VJsonLayoutObjectIterator it(fDocument->GetFirstObject(), true, false, false);
    for (::LayoutObject* o = it.GetCurrent(); o != nullptr; o = it.Advance())
        if (auto* json = dynamic_cast<VJsonLayoutObject*>(o))
            selected.push_back(json);
    const bool hasSelection = !selected.empty();
    if (hasSelection)
        RedrawContent(true);
    VRefPtr<VContextualMenu> menu =
        AdoptRef(new VContextualMenu(VString(hasSelection ? kObjectMenuName : kFormMenuName)));
    if (locked)
        menu->AddTag(VString("isLocked"));
    if (locked || !fDocument->CanUndo())
        menu->AddDisabledItem(VString("layouteditorUndo"));
    if (locked || !fDocument->CanRedo())
        menu->AddDisabledItem(VString("layouteditorRedo"));
    if (locked || !CanPaste(nullptr))
        menu->AddDisabledItem(VString("layouteditorPaste"));
    menu->AddDisabledItem(VString("layouteditorList"));
    layouteditor_CheckDisplayItems(*menu, fInheritedForm, fShowPage0, fPaper, fRulers, fMarkers, fMarkerLabels,
                                   fLimits);
    VJsonLayoutObject* object = hasSelection ? selected.front() : nullptr;
    if (!hasSelection) {
        if (GetMagneticGrid())
            menu->AddCheckedItem(VString("layouteditorGrid"));
        if (locked)
            menu->AddDisabledItem(VString("layouteditorMethod"));
    } else {
        // Methods, then the borders the selected objects share.
        bool anyMethod = false;
        for (VJsonLayoutObject* each : selected) {
            VString path;
            anyMethod = anyMethod || (each->GetObjectMethod(path) && !path.IsEmpty());
        }
        if (anyMethod && !locked)
            menu->AddTag(VString("clearScript"));
        int common = -2;
        bool counted = false, old = false;
        for (VJsonLayoutObject* each : selected) {
            const ::LayoutObject::ObjectProperty id = Handles(*each, 517) ? 517 : Handles(*each, 221) ? 221 : 0;
            if (id == 0)
                continue;
            old = old || id != 517;
            VJSONLayoutCommand command(id);
            each->GetProperty(id, &command);
            const int value = command.GetValueKind() == 10 ? -1 : command.GetLong();
            common = !counted || common == value ? value : -1;
            counted = true;
        }
        if (!counted) {
            menu->AddTag(VString("noBorder"));
            for (const char* item : kBorderItems)
                menu->AddHiddenItem(VString(item));
        } else if (common >= 0 && common < int(std::size(kBorderItems))) {
            menu->AddCheckedItem(VString(kBorderItems[common]));
        }
        if (old)
            menu->AddTag(VString("noBorder2004"));
        if (object->GetObjectKind() == 37)
            menu->AddTag(VString("isListBox"));
        if (!locked)
            menu->AddTag(VString("canResize"));
        if (locked)
            for (const char* item : {"layouteditorMoveFront", "layouteditorMoveBack", "layouteditorMoveUp",
                                     "layouteditorMoveDown", "layouteditorCut"})
                menu->AddDisabledItem(VString(item));
        menu->AddDisabledItem(VString("layouteditorAsTemplate"));
        // Groups.
        VLayoutNamedSelectionMgr* groups = fDocument->GetNamedSelections(-1);
        int selectedGroups = 0;
        if (groups != nullptr)
            for (const auto& group : groups->GetGroups())
                selectedGroups += group->IsSelected() ? 1 : 0;
        if (selectedGroups > 0)
            menu->AddTag(VString("canUngroup"));
        else if (selected.size() >= 2 && !locked)
            menu->AddTag(VString("canGroup"));
        if (selected.size() > 1) {
            menu->AddTag(VString("multiSelect"));
        } else {
            VString method;
            const bool hasMethod = object->GetObjectMethod(method) && !method.IsEmpty();
            if (!object->IsScriptable() || (!hasMethod && locked))
                menu->AddDisabledItem(VString("layouteditorMethod"));
            // The action the object runs, when it is not a standard one.
            VJSONLayoutCommand action(kPropAction);
            if (Handles(*object, kPropAction)) {
                object->GetProperty(kPropAction, &action);
                uint8_t code = 0;
                const VString name = action.GetString();
                if (!name.IsEmpty() && !V8ZActionManager::MapActionToCommand(name, code)) {
                    menu->AddTag(VString(kCustomAction));
                    menu->SetAlternateTitle(VString(kCustomAction), name);
                    menu->AddCheckedItem(VString(kCustomAction));
                }
            }
            // The choice lists of the project, by their place in its lists
            // file.
            const ::LayoutObject::ObjectProperty listID = Handles(*object, kPropChoiceList)      ? kPropChoiceList
                                                          : Handles(*object, kPropOldChoiceList) ? kPropOldChoiceList
                                                                                                 : 0;
            if (listID != 0 && object->GetObjectKind() != 5) {
                menu->AddTag(VString("choiceList"));
                VRefPtr<VMenu> lists = AdoptRef(new VMenu(VString("layouteditorSubMenuChoiceList")));
                lists->Append(VMenuItem(VString("None"))).SetCommandID(VString("layoutEditorChoiceNone"));
                if (listID == kPropChoiceList) {
                    lists->Append(VMenuItem(VString("Static List")))
                        .SetCommandID(VString("layoutEditorChoiceStaticList"));
                    lists->Append(VMenuItem(VString("-")));
                }
                VRefPtr<VEnumManager> enums = AdoptRef(VEnumManager::RetainManager(fDocument->GetDatabase()));
                if (enums)
                    for (const auto& [number, name] : enums->GetLists()) {
                        (void)number;
                        VString id(kChoicePrefix);
                        id.AppendCString(kChoiceListPointer);
                        id.AppendString(name);
                        lists->Append(VMenuItem(name)).SetCommandID(id);
                    }
                lists->Append(VMenuItem(VString("-")));
                lists->Append(VMenuItem(VString("Edit..."))).SetCommandID(VString("layoutEditorChoiceEditor"));
                menu->AddMenu(VString("layouteditorSubMenuChoiceList"), lists.Get());
            }
            if (Handles(*object, kPropDefaultValues))
                menu->AddTag(VString("defaultValues"));
            if (dynamic_cast<VJsonWidgetSubform*>(object) != nullptr)
                menu->AddTag(VString("editSubForm"));
        }
    }
    if (!menu->ShowAt(VPoint{double(inScreenPoint.h), double(inScreenPoint.v)}))
        return true;
    DoContextMenuChoice(menu->GetSelectedCommandID(), object);
    return true;
}

void LayoutEditor_JSONForm::DoContextMenuChoice(const VString& inID, VJsonLayoutObject* inObject)
{
    if (fDocument == nullptr || inID.IsEmpty())
        return;
    uint8_t update = 1;
    const bool locked = IsLocked();
    auto is = [&](const char* inText) { return inID.EqualToString(VString(inText), true); };
    if (inObject == nullptr) {
        if (is("EditJSONForm") || is("layouteditorList") || is("layouteditorPropertyList") ||
            is("layouteditorMethod")) {
            EditFormMethod();
            return;
        }
        if (is("ReloadJSONForm")) {
            (void)RevertToSaved();
            return;
        }
        if (is("layouteditorGrid")) {
            (void)Handle8ZCommand(0x666F4D47 /* foMG */, &update, 0, 0);
            return;
        }
        (void)HandleMenuCommandID(inID, &update);
        return;
    }
    if (is("clearScript")) {
        ClearScripts(false);
        return;
    }
    if (is("layouteditorMethod")) {
        EditScript(inObject);
        return;
    }
    if (is("layouteditorList") || is("layouteditorPropertyList"))
        return;
    for (size_t style = 0; style < std::size(kBorderItems); ++style)
        if (is(kBorderItems[style])) {
            (void)ChangeBorderStyle(int(style));
            return;
        }
    if (!locked) {
        struct Order {
            const char* fID;
            bool (VJSONLayoutDocument::*fMove)();
        };
        const Order orders[] = {{"layouteditorMoveFront", &VJSONLayoutDocument::MoveToFront},
                                {"layouteditorMoveBack", &VJSONLayoutDocument::MoveToBack},
                                {"layouteditorMoveUp", &VJSONLayoutDocument::UpOneLevel},
                                {"layouteditorMoveDown", &VJSONLayoutDocument::BackOneLevel}};
        for (const Order& order : orders)
            if (is(order.fID)) {
                if ((fDocument->*order.fMove)())
                    DocumentChanged();
                UpdateMenusAndTools();
                return;
            }
        if (is("layouteditorAutosize")) {
            (void)AutoResizeObject(inObject);
            return;
        }
        if (Begins(inID, kChoicePrefix)) {
            const ::LayoutObject::ObjectProperty id =
                Handles(*inObject, kPropChoiceList) ? kPropChoiceList : kPropOldChoiceList;
            if (is("layoutEditorChoiceEditor") || !Handles(*inObject, id))
                return;
            VJSONValue value;   // undefined: no list
            if (is("layoutEditorChoiceStaticList")) {
                if (id != kPropChoiceList)
                    return;
                value = VJSONValue(-2.0);
            } else if (!is("layoutEditorChoiceNone")) {
                VString reference = inID;
                reference.Remove(1, VString(kChoicePrefix).GetLength());
                if (id == kPropChoiceList) {
                    VRefPtr<VJSONObject> ref(new VJSONObject(), false);
                    (void)ref->SetProperty(VString("$ref"), VJSONValue(reference));
                    value = VJSONValue(ref.Get());
                } else {
                    value = VJSONValue(reference);
                }
            }
            fDocument->StartUndoCommand(id);
            if (VJSONUndo_JSONProp* record = inObject->CreateUndoCommand(id))
                fDocument->AddUndoCommand(record);
            VJSONLayoutCommand command(id);
            command.SetValue(value, true);
            bool refresh = false, relayout = false;
            (void)inObject->SetProperty(id, &command, refresh, relayout);
            DocumentChanged();
            Intf_Update();
            return;
        }
    }
    if (is("Group")) {
        (void)Group();
        return;
    }
    if (is("Ungroup")) {
        (void)UnGroup();
        return;
    }
    (void)HandleMenuCommandID(inID, &update);
}

// ---- Standard actions

bool LayoutEditor_JSONForm::IAH_InvokeAction(const VString& inAction)
{
    if (fEditObject != nullptr && _EditInPlaceTakesCommand(inAction.ToStdString().c_str()))
        return true;
    const bool locked = IsLocked();
    auto is = [&](const char* inName) { return inAction.EqualToStringRaw(VString(inName)); };
    if (is("undo") || is("redo") || is("paste")) {
        if (locked)
            VSound::Beep();
        else if (is("paste"))
            (void)DoPaste(nullptr, true);
        else
            DoUndo(is("undo"));
        return true;
    }
    if (is("copy")) {
        (void)DoCopy(nullptr, true);
        return true;
    }
    if (is("cut")) {
        if (locked)
            (void)DoCopy(nullptr, true);
        else
            (void)DoCut(true);
        return true;
    }
    if (is("duplicate")) {
        (void)DuplicateObjects();
        return true;
    }
    if (is("clear")) {
        (void)DoClear();
        return true;
    }
    if (is("selectAll")) {
        DoSelectAll(true);
        return true;
    }
    return false;
}

void LayoutEditor_JSONForm::IAH_GetActionsStatus(V8ZActionUIStateCollection& ioActions)
{
    const bool locked = IsLocked();
    const bool selection = fDocument != nullptr && fDocument->CountSelectedObjects() > 0;
    const bool objects = fDocument != nullptr && fDocument->CountPageObjects(fDocument->GetCurrentPage()) > 0;
    ioActions.SetActionStateEnabled(VString("undo"), fDocument != nullptr && fDocument->CanUndo());
    ioActions.SetActionStateEnabled(VString("redo"), fDocument != nullptr && fDocument->CanRedo());
    ioActions.SetActionStateEnabled(VString("copy"), selection);
    ioActions.SetActionStateEnabled(VString("cut"), selection && !locked);
    ioActions.SetActionStateEnabled(VString("paste"), !locked && CanPaste(nullptr));
    ioActions.SetActionStateEnabled(VString("duplicate"), selection && !locked);
    ioActions.SetActionStateEnabled(VString("clear"), selection && !locked);
    ioActions.SetActionStateEnabled(VString("selectAll"), objects);
}

}   // namespace ovak
