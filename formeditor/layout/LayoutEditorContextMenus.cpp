// The binary form editor's context menus: the form's ("CMLayoutEditorForms",
// nothing selected) and the objects' ("CMLayoutEditorObjects", the menu
// definition the form editors share), the tags and item states set from
// the selection before the menu shows, and what the chosen item does.
#include <string>

#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseParameters.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "formeditor/VEditInPlace.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/layout/LayerPalette.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "forms/records/VFormInfo.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/objects/document/VIFFObjectTemplates.h"
#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"
#include "platform/gui/VEvent.h"
#include "forms/model/V8ZActionCodes.h"
#include "platform/core/VComponentManager.h"
#include "platform/gui/VMenu.h"

namespace ovak {

namespace {

constexpr const char* kLycm_FormMenu = "CMLayoutEditorForms";
constexpr const char* kLycm_ObjectMenu = "CMLayoutEditorObjects";
constexpr const char* kLycm_BorderPrefix = "layouteditorBorder";
constexpr VUndoLayout::UndoSTRID kLycm_UndoAppearance = 24;
constexpr VUndoLayout::UndoSTRID kLycm_UndoField = 241, kLycm_UndoAction = 40, kLycm_UndoAddColumn = 42;
constexpr const char* kLycm_ActionItem = "layouteditorAction";
constexpr const char* kLycm_FieldPrefix = "layoutEditorField";
constexpr const char* kLycm_ColorPrefix = "layouteditorColorChooser";

// What an automatic action can do on a variable object.
enum class lycm_Capability { kNone, kAction, kActionAndPage };

lycm_Capability lycm_CapabilityOfSubtype(int32_t inSubtype)
{
    for (int32_t subtype : {2, 7, 8, 18, 27, 28, 31})
        if (inSubtype == subtype)
            return lycm_Capability::kAction;
    for (int32_t subtype : {5, 6, 16, 17, 21, 22, 23})
        if (inSubtype == subtype)
            return lycm_Capability::kActionAndPage;
    return lycm_Capability::kNone;
}

VString lycm_FieldItem(int inField)
{
    VString id(kLycm_FieldPrefix);
    id.AppendLong(inField);
    return id;
}

// The table of a field object: its own, or the form's for table 0.
VDB8ZTableProxy* lycm_TableOf(const VIFFLayoutContent& inDocument, const FieldObject& inField)
{
    V8ZDatabase* database = inDocument.GetDatabase();
    const int16_t table = inField.fTableNumber != 0 ? inField.fTableNumber : inDocument.GetFormTable();
    return database != nullptr && table > 0 ? database->GetCritHandle(table) : nullptr;
}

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

void LayoutEditor::SetActionOfSelection(int inCode)
{
    if (fDocument == nullptr || !IsUnlocked())
        return;
    VString name;
    if (inCode != 0 && !actioncodes::MapCommandToAction(uint8_t(inCode), name))
        return;
    std::vector<VarObject*> changed;
    for (::LayoutObject* o : fDocument->GetSelection()) {
        auto* var = dynamic_cast<VarObject*>(o);
        if (var == nullptr || lycm_CapabilityOfSubtype(var->fSubType) == lycm_Capability::kNone)
            continue;
        VString action;
        int32_t code = 0;
        var->GetStoredAction(action, code);
        if (code != inCode || (inCode == 0 && !action.IsNull()))
            changed.push_back(var);
    }
    if (changed.empty())
        return;
    fDocument->StartUndoCommand(kLycm_UndoAction);
    for (VarObject* var : changed) {
        var->fCommand = inCode;
        var->fAction = name;
        if (inCode == 0)
            var->fAction.SetNull(true);
        InvalObject(var, 0);
    }
    fDocument->SetDirty(true);
    UpdateMenusAndTools();
}

void LayoutEditor::SetFieldOfObject(FieldObject& ioField, int16_t inField)
{
    VDB8ZTableProxy* table = fDocument != nullptr ? lycm_TableOf(*fDocument, ioField) : nullptr;
    if (table == nullptr || !IsUnlocked() || inField < 1 || inField > table->GetFieldCount() ||
        inField == ioField.fFieldNumber)
        return;
    fDocument->StartUndoCommand(kLycm_UndoField);
    ioField.fFieldNumber = inField;
    ioField.SetStructure(table);
    InvalObject(&ioField, 0);
    ++fDocument->GetHeader().geometryStamp;
    fDocument->SetDirty(true);
}

bool LayoutEditor::EditSubform(const SubformObject& inSubform, bool inDetail)
{
    if (fDocument == nullptr)
        return false;
    // Only a form of this form's database opens here.
    VRefPtr<VFormInfo> info = AdoptRef(inSubform.RetainFormInfo(*fDocument, inDetail));
    VFormEditorMgr_JSON* manager = VFormEditorMgr_JSON::Get();
    return info && info->GetDatabase() == fDocument->GetDatabase() && manager != nullptr &&
           manager->EditBinaryForm(fDocument->GetDatabase(), info->GetFormID());
}

void LayoutEditor::UpdateSubforms()
{
    if (fDocument == nullptr)
        return;
    const int16_t current = fDocument->GetCurrentPage();
    for (int16_t page : {int16_t(0), current}) {
        for (LayoutObjectIterator it(fDocument->GetFirstObject(page), false, true, true); it.GetCurrent() != nullptr;
             it.Advance())
            if (auto* subform = dynamic_cast<SubformObject*>(it.GetCurrent()))
                if (subform->ReloadSubformIfNecessary(*fDocument))
                    InvalObject(subform, 0);
        if (current == 0)
            break;
    }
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
        // What an automatic action can do on a variable object, by subtype.
        auto* var = single ? dynamic_cast<VarObject*>(object) : nullptr;
        const lycm_Capability capability =
            var != nullptr ? lycm_CapabilityOfSubtype(var->fSubType) : lycm_Capability::kNone;
        if (single && var == nullptr && dynamic_cast<SubformObject*>(object) != nullptr) {
            menu->AddTag(VString("cannotColor"));
            for (const char* item : {"layouteditorColorChooserFore", "layouteditorColorChooserBack"})
                menu->AddDisabledItem(VString(item));
        }
        if (locked)
            for (const char* item :
                 {"layouteditorColorChooserFore", "layouteditorColorChooserBack", "layouteditorColorChooserAltBack"})
                menu->AddDisabledItem(VString(item));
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
        if (capability == lycm_Capability::kNone) {
            menu->AddTag(VString("cannotGoto"));
            menu->AddTag(VString("cannotAction"));
        } else {
            if (capability == lycm_Capability::kAction) {
                menu->AddTag(VString("cannotGoto"));
                if (VComponentManager::IsComponentAvailable(VString("webc")) ||
                    VComponentManager::IsComponentAvailable(VString("webv")))
                    menu->AddTag(VString("webComponent"));
            } else {
                menu->AddTag(VString("canGoto"));
            }
            // Databases of structure version 16 or less still have the
            // Design and User mode actions.
            V8ZDatabase* database = fDocument->GetDatabase();
            const int32_t version =
                database != nullptr ? db_GetParamLong(database->GetParamBlock(), kParamOffset_StructureVersion) : 0;
            menu->AddTag(VString(version > 16 ? "isNewDatabase" : "isOldDatabase"));
            VString name;
            int32_t code = 0;
            var->GetStoredAction(name, code);
            menu->AddCheckedItem(layouteditor_ActionItemOfCode(code));
        }
        if (capability == lycm_Capability::kNone || locked)
            menu->AddDisabledItem(VString(kLycm_ActionItem));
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
        } else {
            if (!userEdited && VIFFMethodOf(object) == nullptr)
                menu->AddDisabledItem(VString("layouteditorMethod"));
            // The fields of the field's table (the form's for table 0).
            auto* field = userEdited ? nullptr : dynamic_cast<FieldObject*>(object);
            VDB8ZTableProxy* table = field != nullptr ? lycm_TableOf(*fDocument, *field) : nullptr;
            if (table != nullptr && table->GetFieldCount() > 0) {
                menu->AddTag(VString("attachedField"));
                VRefPtr<VMenu> fields = AdoptRef(new VMenu(VString("layouteditorSubMenuAttachedField")));
                for (short number = 1; number <= table->GetFieldCount(); ++number) {
                    VString name;
                    VDB8ZTableProxy::GetFieldName(table, number, name);
                    fields->Append(VMenuItem(name)).SetCommandID(lycm_FieldItem(number));
                }
                menu->AddMenu(VString("layouteditorSubMenuAttachedField"), fields.Get());
                menu->AddCheckedItem(lycm_FieldItem(field->fFieldNumber));
            }
            auto* subform = userEdited ? nullptr : dynamic_cast<SubformObject*>(object);
            if (subform != nullptr && subform->IsFormEditable(*fDocument, locked))
                menu->AddTag(VString("editSubForm"));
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
    } else if (hasSelection && !locked && is("layouteditorAddColumn")) {
        if (auto* grid = dynamic_cast<VLayoutGrid*>(object)) {
            fDocument->StartUndoCommand(kLycm_UndoAddColumn);
            grid->InsertColumns(int32_t(grid->GetColumnCount()) + 1, 1);
            InvalObject(grid, 0);
            ++fDocument->GetHeader().geometryStamp;
            fDocument->SetDirty(true);
        }
    } else if (hasSelection && is("layouteditorEditForm")) {
        if (auto* subform = dynamic_cast<SubformObject*>(object))
            (void)EditSubform(*subform, (inEvent.GetModifiers() & kModifier_Shift) != 0);
    } else if (hasSelection && !locked && chosen.BeginsWith(VString(kLycm_ColorPrefix), true)) {
        const ::LayoutObject::ObjectProperty id = is("layouteditorColorChooserFore")   ? 236
                                                  : is("layouteditorColorChooserBack") ? 222
                                                                                       : 0;
        ShowColorPanel(id);
    } else if (hasSelection && !locked && chosen.BeginsWith(VString(kLycm_ActionItem), true)) {
        SetActionOfSelection(layouteditor_ActionCodeOfItem(chosen));
    } else if (hasSelection && !locked && chosen.BeginsWith(VString(kLycm_FieldPrefix), true)) {
        VString number = chosen;
        number.Remove(1, VString(kLycm_FieldPrefix).GetLength());
        if (auto* field = dynamic_cast<FieldObject*>(object))
            SetFieldOfObject(*field, int16_t(number.GetLong()));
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
