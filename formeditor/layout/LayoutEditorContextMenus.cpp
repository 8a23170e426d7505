// The binary form editor's context menus: the form's ("CMLayoutEditorForms",
// nothing selected) and the objects' ("CMLayoutEditorObjects", the menu
// definition the form editors share), the tags and item states set from
// the selection before the menu shows, and what the chosen item does.
#include <string>

#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseParameters.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "designlists/VDesignLists.h"
#include "formeditor/detail/VEditInPlace.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/layout/LayoutEditor.h"

#include <algorithm>
#include "formeditor/layout/detail/LayerPalette.h"
#include "formeditor/layoutDialogs/detail/DefaultValuesDelegate.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "forms/records/VFormInfo.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/objects/document/detail/VIFFObjectTemplates.h"
#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"
#include "platform/gui/VEvent.h"
#include "forms/model/V8ZActionCodes.h"
#include "platform/core/VComponentManager.h"
#include "platform/gui/VMenu.h"
#include "platform/gui/VSound.h"
#include "pictures/V8ZPictureProxy.h"

namespace ovak {

namespace {

// Turns a right click in the form editor into a menu and then into one command. HandleRightClick
// reads the selection, refreshes the menu status, marks up a registered menu definition, shows it,
// and sends the chosen id either to a method here or to the editor's general command handlers.
// Numbers travel inside item ids: the items for fields and choice lists are a prefix plus a
// number, which is read back after the choice. The methods that change objects test the document
// and its lock themselves, return early when nothing would change, and only then open an undo
// step, write, redraw and mark the document dirty.
constexpr const char* kLycm_FormMenu = "CMLayoutEditorForms";
constexpr const char* kLycm_ObjectMenu = "CMLayoutEditorObjects";
constexpr const char* kLycm_BorderPrefix = "layouteditorBorder";
constexpr VUndoLayout::UndoSTRID kLycm_UndoAppearance = 24;
constexpr VUndoLayout::UndoSTRID kLycm_UndoField = 241, kLycm_UndoAction = 40, kLycm_UndoAddColumn = 42;
// This is both the id of the whole action item, which gets disabled, and the prefix by which a
// chosen action is recognised.
constexpr const char* kLycm_ActionItem = "layouteditorAction";
constexpr const char* kLycm_FieldPrefix = "layoutEditorField";
constexpr const char* kLycm_ColorPrefix = "layouteditorColorChooser";
// Two fixed ids, "layoutEditorChoiceNone" and "layoutEditorChoiceEditor", share this prefix with
// the numbered lists, so they have to be told apart by their full id before a number is used.
constexpr const char* kLycm_ChoicePrefix = "layoutEditorChoice";
constexpr VUndoLayout::UndoSTRID kLycm_UndoChoiceList = 273, kLycm_UndoDefaultValues = 276;
// These property numbers serve twice: to ask an object whether it offers the property, and, for
// the choice list, to read and write the object's list number.
constexpr ::LayoutObject::ObjectProperty kLycm_ChoiceList = 277, kLycm_DefaultValues = 280,
                                         kLycm_PictureReference = 352;

// What an automatic action can do on a variable object.
enum class lycm_Capability { kNone, kAction, kActionAndPage };

// Looks the subtype up in two fixed sets that do not overlap, so the order of the loops does not
// matter. Subtype 7 gives kAction, 16 gives kActionAndPage, and a subtype in neither set, such as
// 3, gives kNone. The menu and SetActionOfSelection both rely on this one answer, so a subtype
// added here changes what is offered and what is written together.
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

// Builds the id that HandleRightClick later takes apart: field 12 becomes "layoutEditorField12".
// Building and reading must keep the same prefix, with the number directly behind it.
VString lycm_FieldItem(int inField)
{
    VString id(kLycm_FieldPrefix);
    id.AppendLong(inField);
    return id;
}

// The counterpart of lycm_FieldItem for choice lists: list 5 becomes "layoutEditorChoice5". The
// same id is used to append the item and to check it, so the two always match.
VString lycm_ChoiceItem(int inList)
{
    VString id(kLycm_ChoicePrefix);
    id.AppendLong(inList);
    return id;
}

// The table of a field object: its own, or the form's for table 0.
VDB8ZTableProxy* lycm_TableOf(const VIFFLayoutContent& inDocument, const FieldObject& inField)
{
    V8ZDatabase* database = inDocument.GetDatabase();
    // An object with table 0 on a form of table 5 resolves to table 5. If the result is still zero
    // or negative, or there is no database, the caller gets null and must test for it.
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
    // The definition is registered under a fixed name, so a second right click finds it and builds
    // nothing. RetainDefinition hands over a reference, which AdoptRef takes so that it is
    // released on return.
    VRefPtr<VMenu> existing = AdoptRef(VMenuManager::RetainDefinition(VString(kLycm_FormMenu)));
    if (existing)
        return;
    VRefPtr<VMenu> menu = AdoptRef(new VMenu(VString(kLycm_FormMenu)));
    // Separators pass through the same loop and simply get an empty command id.
    for (const auto& [title, id] : kLycm_FormItems)
        menu->Append(VMenuItem(VString(title))).SetCommandID(VString(id));
    VMenuManager::RegisterDefinition(VString(kLycm_FormMenu), menu.Get());
}

// Whether the object offers a property of the property list.
bool lycm_Handles(const ::LayoutObject* inObject, ::LayoutObject::ObjectProperty inID)
{
    // TextObject is asked before EditableObject, and the first cast that succeeds decides. Only an
    // answer of exactly 1 counts as offered; an object of neither type offers nothing.
    if (const auto* text = dynamic_cast<const TextObject*>(inObject))
        return text->CanHandleProperty(inID) == 1;
    if (const auto* editable = dynamic_cast<const EditableObject*>(inObject))
        return editable->CanHandleProperty(inID) == 1;
    return false;
}

}   // namespace

// Works in two passes over the current page: first it collects the objects whose appearance
// differs, then it changes them. Objects that already have the style are left alone and do not
// enlarge the redrawn area.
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
    // The area starts from a real object, not from an empty rectangle, which would pull the union
    // towards the origin.
    Rect area = changed.front()->GetBounds();
    for (::LayoutObject* o : changed) {
        o->SetAppearance(inAppearance);
        const Rect& b = o->GetBounds();
        // Both edges go into each minimum and maximum because an object's bounds may be stored
        // reversed. Bounds with top 60 and bottom 20 still yield an area from 20 to 60, and the
        // first object is corrected too, since the loop visits it again.
        area = Rect{std::min({area.top, b.top, b.bottom}), std::min({area.left, b.left, b.right}),
                    std::max({area.bottom, b.top, b.bottom}), std::max({area.right, b.left, b.right})};
    }
    UpdateContentInBitMapWithMargins(area, true, false);
    // The stamp rises once for the whole command, however many objects changed.
    ++fDocument->GetHeader().geometryStamp;
    fDocument->SetDirty(true);
}

// Gives the selected variable objects that can carry an automatic action the action of inCode;
// code 0 removes it. Other selected objects are skipped without stopping the command, and if no
// object is left to change there is no undo step.
void LayoutEditor::SetActionOfSelection(int inCode)
{
    if (fDocument == nullptr || !IsUnlocked())
        return;
    VString name;
    // The name is resolved once, before any object is touched, so a code without an action ends
    // the call with the selection unchanged. Code 0 skips the lookup and leaves the name empty.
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
        // Comparing codes alone is not enough when clearing: an object may hold code 0 and still
        // have an action name. With inCode 0 such an object counts as changed, so its name is
        // removed as well.
        if (code != inCode || (inCode == 0 && !action.IsNull()))
            changed.push_back(var);
    }
    if (changed.empty())
        return;
    fDocument->StartUndoCommand(kLycm_UndoAction);
    for (VarObject* var : changed) {
        // Code and name are two records of the same action and have to be written together.
        var->fCommand = inCode;
        var->fAction = name;
        // For no action the name must be null, not merely empty, because null is what the test
        // above takes for a cleared action.
        if (inCode == 0)
            var->fAction.SetNull(true);
        InvalObject(var, 0);
    }
    fDocument->SetDirty(true);
    UpdateMenusAndTools();
}

// Attaches the field object to another field of the table it already resolves to. Valid numbers
// run from 1 to the table's field count; a number outside that range, the present number, a
// missing table or a locked form leaves everything as it is. The table number is not written here,
// so an object with table 0 is still looked up through the form's table.
void LayoutEditor::SetFieldOfObject(FieldObject& ioField, int16_t inField)
{
    VDB8ZTableProxy* table = fDocument != nullptr ? lycm_TableOf(*fDocument, ioField) : nullptr;
    if (table == nullptr || !IsUnlocked() || inField < 1 || inField > table->GetFieldCount() ||
        inField == ioField.fFieldNumber)
        return;
    fDocument->StartUndoCommand(kLycm_UndoField);
    ioField.fFieldNumber = inField;
    // The structure is set after the new field number is in place, so it is worked out for the new
    // field and not for the previous one.
    ioField.SetStructure(table);
    InvalObject(&ioField, 0);
    ++fDocument->GetHeader().geometryStamp;
    fDocument->SetDirty(true);
}

// Null until a picture editor is plugged in; while it is null, EditPicture beeps and reports
// failure.
LayoutEditor::PictureOpener LayoutEditor::sPictureOpener = nullptr;

// Returns true only when the object's list really changed. False covers a locked form, an unknown
// list, a list the object already has and a refused write, so callers cannot tell these apart.
bool LayoutEditor::SetChoiceListOfObject(EditableObject& ioObject, int16_t inList)
{
    if (fDocument == nullptr || !IsUnlocked())
        return false;
    // Zero and negative numbers all become -1, the value for no list. That gives "none" a single
    // form, and the comparison with the present list further down depends on it.
    const int16_t list = inList > 0 ? inList : int16_t(-1);
    // A real list must exist in the database's list manager, so without a database no list can be
    // set. Removing the list skips this test and works even then.
    if (list != -1) {
        VRefPtr<VEnumManager> enums;
        if (fDocument->GetDatabase() != nullptr)
            enums = AdoptRef(VEnumManager::RetainManager(fDocument->GetDatabase()));
        VString name;
        if (!enums || !enums->FindByID(list, name))
            return false;
    }
    if (VIFFLayoutContent::GetObjectList(ioObject, kLycm_ChoiceList) == list)
        return false;
    fDocument->StartUndoCommand(kLycm_UndoChoiceList);
    // The undo step is already open when the write is tried. If the object refuses the list, the
    // step is undone so that a failed call does not leave a change behind.
    if (!VIFFLayoutContent::SetObjectList(ioObject, kLycm_ChoiceList, list)) {
        (void)fDocument->Undo();
        return false;
    }
    InvalObject(&ioObject, 0);
    fDocument->SetDirty(true);
    return true;
}

// Lets the user edit the default values of one variable object on the current page. The object is
// the first match of the iterator, not one handed in by the caller; objects of kind 100 are passed
// over. Returns true only if the dialog was confirmed and the text differs.
bool LayoutEditor::EditDfltArray()
{
    if (fDocument == nullptr || !IsUnlocked())
        return false;
    VarObject* var = nullptr;
    for (::LayoutObjectIterator it(fDocument->GetFirstObject(fDocument->GetCurrentPage()), true, true, true);
         var == nullptr && it.GetCurrent() != nullptr; it.Advance()) {
        auto* candidate = dynamic_cast<VarObject*>(it.GetCurrent());
        if (candidate != nullptr && candidate->GetObjectKind() != 100)
            var = candidate;
    }
    if (var == nullptr)
        return false;
    // The form keeps the values joined by carriage returns.
    std::vector<VString> lines = DefaultValuesDelegate::SplitLines(var->fDefaultValues);
    // The dialog edits the lines in place, but they are a split copy, so leaving it without
    // confirming does not touch the object.
    if (!DefaultValuesDelegate::Ask(lines))
        return false;
    VString values;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The separator goes between lines and not after the last one: "a" and "b" are joined as
        // "a\rb". A trailing return would make unchanged values look different in the comparison
        // that follows.
        if (i > 0)
            values.AppendUniChar('\r');
        values.AppendString(lines[i]);
    }
    // The joined text is compared before the undo step opens, so confirming the dialog without an
    // edit does not mark the form as changed.
    if (values.EqualToStringRaw(var->fDefaultValues))
        return false;
    fDocument->StartUndoCommand(kLycm_UndoDefaultValues);
    var->fDefaultValues = values;
    InvalObject(var, 0);
    fDocument->SetDirty(true);
    return true;
}

// Finds the number of the library picture an object shows, or -1 if it shows none. A library image
// object answers from its own picture number and never falls through to the format string; other
// editable objects are read from their third format string. Zero counts as a valid number, so
// callers must test for >= 0.
int32_t LayoutEditor::LibraryPictureOf(const ::LayoutObject& inObject)
{
    if (const auto* picture = dynamic_cast<const LibraryImageObject*>(&inObject))
        return picture->IsURL() || picture->GetPictID() < 0 ? -1 : picture->GetPictID();
    const auto* editable = dynamic_cast<const EditableObject*>(&inObject);
    if (editable == nullptr)
        return -1;
    // A picture reference of the library ("<tag>12"), or the number alone
    // older forms keep.
    VString reference = editable->GetFormatNthString(3);
    short prefix = 0;
    const int kind = V8ZPictureProxy::GetProxyKindFromURL(reference, prefix);
    // With the library's tag removed, "<tag>12" leaves "12". Kind 0 means no tag was recognised
    // and the text is tried as a bare number; any other kind points outside the library and is
    // refused.
    if (kind == V8ZPictureProxy::kKind_PictureLibrary)
        (void)V8ZPictureProxy::RemoveURLTag(reference);
    else if (kind != 0)
        return -1;
    const std::string digits = reference.ToStdString();
    // The digits are checked before conversion so that stol cannot throw. Nine digits at most,
    // 999999999, also fit in 32 bits. A sign or a blank is refused: "-3" gives -1, while "007"
    // gives 7.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return int32_t(std::stol(digits));
}

bool LayoutEditor::EditPicture(const ::LayoutObject& inObject)
{
    const int32_t picture = LibraryPictureOf(inObject);
    // The conditions run from left to right, so the opener is called only with a valid number, a
    // database and a registered function. Any failure, including the opener's own, ends in the
    // same beep.
    const bool opened = picture >= 0 && fDocument != nullptr && fDocument->GetDatabase() != nullptr &&
                        sPictureOpener != nullptr && sPictureOpener(fDocument->GetDatabase(), picture);
    if (!opened)
        VSound::Beep();
    return opened;
}

// Opens the form a subform shows in its own editor. inDetail is passed on to choose which form of
// the subform is meant. The form being edited is not changed, so the lock is not tested.
bool LayoutEditor::EditSubform(const SubformObject& inSubform, bool inDetail)
{
    if (fDocument == nullptr)
        return false;
    // Only a form of this form's database opens here.
    VRefPtr<VFormInfo> info = AdoptRef(inSubform.RetainFormInfo(*fDocument, inDetail));
    // The manager may be absent, and this is tested together with the form before use. The result
    // is that of EditBinaryForm, or false if any earlier condition fails.
    VFormEditorMgr_JSON* manager = VFormEditorMgr_JSON::Get();
    return info && info->GetDatabase() == fDocument->GetDatabase() && manager != nullptr &&
           manager->EditBinaryForm(info.Get());
}

// Lets the subforms on page 0 and on the current page load their forms again where needed. Other
// pages are not visited.
void LayoutEditor::UpdateSubforms()
{
    if (fDocument == nullptr)
        return;
    const int16_t current = fDocument->GetCurrentPage();
    // One redraw for every subform that loaded its form again.
    ::ObjectUpdater updater(*this);
    // On page 3 the loop visits pages 0 and 3. When page 0 is itself the current page, the break
    // at the end of the first round keeps its subforms from being handled twice.
    for (int16_t page : {int16_t(0), current}) {
        for (LayoutObjectIterator it(fDocument->GetFirstObject(page), false, true, true); it.GetCurrent() != nullptr;
             it.Advance())
            if (auto* subform = dynamic_cast<SubformObject*>(it.GetCurrent()))
                if (subform->ReloadSubformIfNecessary(*fDocument))
                    updater.AddObject(subform);
        if (current == 0)
            break;
    }
}

// Returns false only if there is no document or the event is not a right click, leaving the event
// to others. Once the menu has been shown the result is true, even if nothing was chosen or the
// command failed.
bool LayoutEditor::HandleRightClick(const VMouseEvent& inEvent, bool)
{
    if (fDocument == nullptr)
        return false;
    const bool locked = !IsUnlocked();
    const bool canPaste = CanPaste(nullptr);
    if (!inEvent.IsContextualClick() && inEvent.GetButton() != 2)
        return false;
    // Each right click raises the stamp, so the status is worked out for the present selection;
    // the tests of fMenuStatus below depend on this having run first.
    fMenuStatus.Recompute(++fMenuStamp, fDocument->GetFirstObject(fDocument->GetCurrentPage()), *this);
    // The selection is held as a copy, so its first object stays the target of the command
    // whatever happens to the selection afterwards.
    const std::vector<::LayoutObject*> selected = fDocument->GetSelection();
    const bool hasSelection = !selected.empty();
    if (hasSelection)
        RedrawContent();
    // Both definitions must be registered before the next statement, which builds the menu from a
    // definition's name.
    layouteditor_RegisterContextMenus();
    lycm_RegisterFormMenu();
    VRefPtr<VContextualMenu> menu =
        AdoptRef(new VContextualMenu(VString(hasSelection ? kLycm_ObjectMenu : kLycm_FormMenu)));
    // True while a user is editing a user form. It narrows the menu below, and it blocks the
    // picture command again when that is carried out.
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
        // Several selected objects leave var null and so get kNone. Conversely, any other
        // capability guarantees that var is not null, which the code reading the stored action
        // relies on without a test of its own.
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
        // The check mark follows the first selected object, even when others have a different
        // border. Style 3 checks "layouteditorBorderRaised"; a style outside 0 to 6 checks
        // nothing.
        const int16_t border = object->GetAppearance();
        if (border >= 0 && border < int16_t(std::size(kLycm_BorderItems)))
            menu->AddCheckedItem(VString(kLycm_BorderItems[border]));
        // The two tags build on each other: an object that offers property 221 but not 517 gets
        // "noBorder2004" alone, and one that offers neither gets both.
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
            // Without a database the version counts as 0, which leads to the old action set.
            // Version 16 still gets "isOldDatabase" and 17 gets "isNewDatabase".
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
        // While text is being edited in place, Cut and Copy concern that text. Equal start and end
        // mean a bare insertion point with nothing to take, so both are disabled; otherwise the
        // object status decides about Cut.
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
        // A user editing a user form is not led into the design
        // environment's picture library.
        const int kind = object->GetObjectKind();
        if (single && !userEdited && (kind == 6 || kind == 18 || kind == 26 || kind == 29))
            menu->AddTag(VString("editPict"));
        if (!single) {
            menu->AddTag(VString("multiSelect"));
        } else if (!userEdited && VIFFMethodOf(object) == nullptr) {
            menu->AddDisabledItem(VString("layouteditorMethod"));
        }
        // A user's form and a static picture offer nothing more.
        if (single && !userEdited && kind != 5) {
            if (VIFFLayoutContent::ObjectCanHandleProperty(*object, kLycm_PictureReference) == 1 ||
                (kind == 6 && dynamic_cast<LibraryImageObject*>(object)->GetPictID() >= 0))
                menu->AddTag(VString("editPict"));
            // The database's choice lists in their order, the object's
            // checked.
            auto* editable = dynamic_cast<EditableObject*>(object);
            if (editable != nullptr && editable->CanHandleProperty(kLycm_ChoiceList) == 1) {
                menu->AddTag(VString("choiceList"));
                VRefPtr<VMenu> lists = AdoptRef(new VMenu(VString("layouteditorSubMenuChoiceList")));
                lists->Append(VMenuItem(VString("None"))).SetCommandID(VString("layoutEditorChoiceNone"));
                VRefPtr<VEnumManager> enums;
                // Without a database the submenu still appears, with "None", the separator and
                // "Edit..." but no lists.
                if (fDocument->GetDatabase() != nullptr)
                    enums = AdoptRef(VEnumManager::RetainManager(fDocument->GetDatabase()));
                if (enums)
                    for (const auto& [number, name] : enums->GetLists())
                        lists->Append(VMenuItem(name)).SetCommandID(lycm_ChoiceItem(number));
                lists->Append(VMenuItem(VString("-")));
                lists->Append(VMenuItem(VString("Edit..."))).SetCommandID(VString("layoutEditorChoiceEditor"));
                menu->AddMenu(VString("layouteditorSubMenuChoiceList"), lists.Get());
                // -1 stands for no list, the same value SetChoiceListOfObject stores, so "None" is
                // checked for it.
                const int16_t list = VIFFLayoutContent::GetObjectList(*editable, kLycm_ChoiceList);
                menu->AddCheckedItem(list == -1 ? VString("layoutEditorChoiceNone") : lycm_ChoiceItem(list));
            }
            if (editable != nullptr && editable->CanHandleProperty(kLycm_DefaultValues) == 1)
                menu->AddTag(VString("defaultValues"));
            // The fields of the field's table (the form's for table 0).
            auto* field = dynamic_cast<FieldObject*>(object);
            VDB8ZTableProxy* table = field != nullptr ? lycm_TableOf(*fDocument, *field) : nullptr;
            if (table != nullptr && table->GetFieldCount() > 0) {
                menu->AddTag(VString("attachedField"));
                VRefPtr<VMenu> fields = AdoptRef(new VMenu(VString("layouteditorSubMenuAttachedField")));
                // Field numbers start at 1 and include the count itself, the same range
                // SetFieldOfObject accepts.
                for (short number = 1; number <= table->GetFieldCount(); ++number) {
                    VString name;
                    VDB8ZTableProxy::GetFieldName(table, number, name);
                    fields->Append(VMenuItem(name)).SetCommandID(lycm_FieldItem(number));
                }
                menu->AddMenu(VString("layouteditorSubMenuAttachedField"), fields.Get());
                menu->AddCheckedItem(lycm_FieldItem(field->fFieldNumber));
            }
            auto* subform = dynamic_cast<SubformObject*>(object);
            if (subform != nullptr && subform->IsFormEditable(*fDocument, locked))
                menu->AddTag(VString("editSubForm"));
        }
    }
    // A menu closed without a choice gives an empty id. It matches none of the branches below and
    // reaches HandleMenuCommandID at the end of the chain.
    const VString chosen = menu->Show(inEvent, -1) ? menu->GetSelectedCommandID() : VString();
    uint8_t update = 1;
    // Compares the whole id. Item families with a varying end are tested with BeginsWith instead.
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
            // The column goes in behind the last one: a grid with 3 columns gets its new one at
            // position 4. This branch does its own undo step, redraw, stamp and dirty mark because
            // no separate method does it.
            grid->InsertColumns(int32_t(grid->GetColumnCount()) + 1, 1);
            InvalObject(grid, 0);
            ++fDocument->GetHeader().geometryStamp;
            fDocument->SetDirty(true);
        }
    } else if (hasSelection && is("layouteditorEditPict")) {
        if (userEdited)
            VSound::Beep();
        else
            (void)EditPicture(*object);
    } else if (hasSelection && !locked && is("layouteditorDefaultValues")) {
        (void)EditDfltArray();
    } else if (hasSelection && !locked && chosen.BeginsWith(VString(kLycm_ChoicePrefix), true)) {
        // The list editor item keeps the list the object has.
        if (auto* editable = dynamic_cast<EditableObject*>(object);
            editable != nullptr && !is("layoutEditorChoiceEditor")) {
            // Remove counts from 1, so it strips exactly the prefix: "layoutEditorChoice5" leaves
            // "5", and list 5 is set. For "None" the remainder is not a number, so that item is
            // tested first and passes -1.
            VString number = chosen;
            number.Remove(1, VString(kLycm_ChoicePrefix).GetLength());
            (void)SetChoiceListOfObject(*editable,
                                        is("layoutEditorChoiceNone") ? int16_t(-1) : int16_t(number.GetLong()));
        }
    } else if (hasSelection && is("layouteditorEditForm")) {
        // Holding Shift during the right click asks for the subform's detail form. The modifiers
        // are those of the click that opened the menu, not of the choice in it.
        if (auto* subform = dynamic_cast<SubformObject*>(object))
            (void)EditSubform(*subform, (inEvent.GetModifiers() & kModifier_Shift) != 0);
    } else if (hasSelection && !locked && chosen.BeginsWith(VString(kLycm_ColorPrefix), true)) {
        // The foreground item opens the panel for property 236 and the background item for 222;
        // other items of the colour family pass 0.
        const ::LayoutObject::ObjectProperty id = is("layouteditorColorChooserFore")   ? 236
                                                  : is("layouteditorColorChooserBack") ? 222
                                                                                       : 0;
        ShowColorPanel(id);
    } else if (hasSelection && !locked && chosen.BeginsWith(VString(kLycm_ActionItem), true)) {
        // The id is turned back into a code, the reverse of layouteditor_ActionItemOfCode, which
        // picked the checked item.
        SetActionOfSelection(layouteditor_ActionCodeOfItem(chosen));
    } else if (hasSelection && !locked && chosen.BeginsWith(VString(kLycm_FieldPrefix), true)) {
        // Decoded like the choice list items: "layoutEditorField12" leaves "12". SetFieldOfObject
        // checks the range, so the number is passed on unchecked.
        VString number = chosen;
        number.Remove(1, VString(kLycm_FieldPrefix).GetLength());
        if (auto* field = dynamic_cast<FieldObject*>(object))
            SetFieldOfObject(*field, int16_t(number.GetLong()));
    } else if (hasSelection && is("layouteditorAsTemplate")) {
        if (VIFFObjectTemplates::UseAsTemplate(*object))
            (void)SetObjectsTemplate();
    } else if (hasSelection && chosen.BeginsWith(VString(kLycm_BorderPrefix), true)) {
        // The style is the item's position in the border table: "layouteditorBorderDouble" is
        // entry 5 and sets style 5. The order of that table must therefore stay in step with the
        // style numbers. The lock is not tested here because ChangeAppearance does so.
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
    // Runs after every outcome, including a menu closed without a choice.
    RedrawContent();
    return true;
}

}   // namespace ovak
