// The project form editor's context menus and standard actions: the two
// menu definitions (the form's, with nothing selected, and the objects'),
// the tags and item states set from the selection before a menu shows,
// what each chosen item does, and the eight standard editing actions the
// editor answers.
#include <algorithm>
#include <string>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBFieldMenus.h"
#include "database/dbdefinition.h"
#include "project/V8ZProject.h"
#include "designlists/VDesignLists.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/detail/VLayoutDocumentProps.h"
#include "formeditor/detail/VLayoutNamedSelection.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "formeditor/layoutDialogs/detail/DefaultValuesDelegate.h"
#include "formeditor/widgets/detail/VJsonWidgetInput.h"
#include "formeditor/widgets/detail/VJsonWidgetSubform.h"
#include "formeditor/widgets/listbox/detail/VJsonWidgetListBox.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "forms/actions/V8ZActionManager.h"
#include "forms/records/VFormInfo.h"
#include "opening/menus/V8ZActionUIState.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VMenu.h"
#include "platform/gui/VSound.h"
#include "platform/gui/VWindowServer.h"

namespace ovak {

namespace {

// Builds the form editor's two context menus, shows the one that fits the selection and carries
// out the chosen item, and answers the standard editing actions. The static tables are registered
// once as named definitions; each right click then adds tags, checks, disabled items and submenus
// for the current selection. Items are known by their identifier text alone, which links the
// tables, HandleRightClick and DoContextMenuChoice, so a changed identifier must change in each of
// them. Edits of a property open an undo step and record the old value before setting the new one.
constexpr const char* kFormMenuName = "CMLayoutEditorForms_JSON";
constexpr const char* kObjectMenuName = "CMLayoutEditorObjects";
constexpr const char* kCustomAction = "custom_layouteditorAction";
constexpr const char* kActionItem = "layouteditorAction";
constexpr const char* kFieldPrefix = "layoutEditorField";
constexpr const char* kColorPrefix = "layouteditorColorChooser";
constexpr const char* kChoicePrefix = "layoutEditorChoice";
// A list's name is added to this to make a JSON pointer into the lists file, for example
// "/SOURCES/lists.json#/Cities".
constexpr const char* kChoiceListPointer = "/SOURCES/lists.json#/";
// Where a widget handles both choice list properties, 630 is taken before 277. The two also store
// a list differently, as DoContextMenuChoice shows.
constexpr ::LayoutObject::ObjectProperty kPropAction = 614, kPropChoiceList = 630, kPropOldChoiceList = 277,
                                         kPropDefaultValues = 280, kPropDataSource = 241;

// One item of a menu definition: its title, command identifier and the tag
// it needs (empty: always there); "-" a separator, a placeholder id
// receives a submenu.
struct MenuItemDef {
    const char* fTitle;
    const char* fID;
    const char* fTag;
};

// No item here needs a tag, so what changes from click to click is only which ones are checked or
// disabled. Identifiers that DoContextMenuChoice doesn't name itself go on to HandleMenuCommandID.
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
    {"-", "", ""},
    {"Run Form", "layouteditorRunForm", ""},
};

// The tags in the third column must match, letter for letter, those HandleRightClick adds. The two
// SubMenu identifiers are placeholders, filled on each click because their contents depend on the
// project and on the form's table.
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
    {"Edit Picture...", "layouteditorEditPict", "editPict"},
    {"Attached Field", "layouteditorSubMenuAttachedField", "attachedField"},
    {"Edit Subform", "layouteditorEditForm", "editSubForm"},
    {"-", "", ""},
    {"Text Colour...", "layouteditorColorChooserFore", ""},
    {"Background Colour...", "layouteditorColorChooserBack", ""},
    {"Alternate Background Colour...", "layouteditorColorChooserAltBack", "canAltBackColor"},
    {"-", "", ""},
    {"Select Similar Objects", "layouteditorSimilarObjects", ""},
    {"Save as Template", "layouteditorAsTemplate", ""},
    {"Automatic Action", kActionItem, ""},
    {"Action", kCustomAction, kCustomAction},
};

// The automatic actions by legacy code, as the object menu offers them.
struct ActionItem {
    int fCode;
    const char* fName;   // the item's id after "layouteditorAction"
    const char* fTitle;
};

// The order is that of the menu, not of the codes: 15 follows 11, and 31 stands between 17 and 18.
// Some codes, such as 28 to 30, are absent. Lookups therefore search by fCode and must not use a
// code as an index.
constexpr ActionItem kActionItems[] = {
    {0, "No", "No Action"},
    {1, "Cancel", "Cancel"},
    {2, "Accept", "Accept"},
    {3, "NextRec", "Next Record"},
    {4, "PrevRec", "Previous Record"},
    {5, "FirstRec", "First Record"},
    {6, "LastRec", "Last Record"},
    {7, "DelRec", "Delete Record"},
    {8, "NextPage", "Next Page"},
    {9, "PrevPage", "Previous Page"},
    {10, "FirstPage", "First Page"},
    {11, "LastPage", "Last Page"},
    {15, "GotoPage", "Go to Page"},
    {12, "EditSubRec", "Edit Subrecord"},
    {13, "DelSubRec", "Delete Subrecord"},
    {14, "AddSubRec", "Add Subrecord"},
    {16, "AutoSplit", "Automatic Splitter"},
    {17, "Undo", "Undo"},
    {31, "Redo", "Redo"},
    {18, "Cut", "Cut"},
    {19, "Copy", "Copy"},
    {20, "Paste", "Paste"},
    {21, "Clear", "Clear"},
    {22, "SelectAll", "Select All"},
    {23, "ShowClipbd", "Show Clipboard"},
    {24, "Design", "Design Mode"},
    {25, "User", "User Mode"},
    {26, "Application", "Application Mode"},
    {35, "ReturnToDesign", "Return to Design Mode"},
    {32, "DBSettings", "Database Settings"},
    {36, "MSC", "Maintenance Window"},
    {27, "Quit", "Quit"},
    {37, "BackURL", "Previous Web Page"},
    {38, "NextURL", "Next Web Page"},
    {39, "RefreshURL", "Reload Web Page"},
    {40, "StopURL", "Stop Loading Web Page"},
};

// The border item ids by style number (0 none to 6 system).
constexpr const char* kBorderItems[] = {
    "layouteditorBorderNone",   "layouteditorBorderPlain",  "layouteditorBorderDotted", "layouteditorBorderRaised",
    "layouteditorBorderSunken", "layouteditorBorderDouble", "layouteditorBorderSystem"};

// Turns a table into a menu registered under a name. It may be called on every click, because a
// name already registered returns at once and keeps its first definition.
void RegisterMenu(const char* inName, const MenuItemDef* inItems, size_t inCount)
{
    VRefPtr<VMenu> existing = AdoptRef(VMenuManager::RetainDefinition(VString(inName)));
    if (existing)
        return;
    VRefPtr<VMenu> menu = AdoptRef(new VMenu(VString(inName)));
    for (size_t i = 0; i < inCount; ++i) {
        // A separator gets neither identifier nor tag, so the rest of the loop is skipped for it.
        if (std::string(inItems[i].fTitle) == "-") {
            menu->Append(VMenuItem(VString("-")));
            continue;
        }
        VMenuItem& item = menu->Append(VMenuItem(VString(inItems[i].fTitle)));
        item.SetCommandID(VString(inItems[i].fID));
        if (inItems[i].fTag[0] != 0)
            item.SetTag(VString(inItems[i].fTag));
        if (std::string(inItems[i].fID) == kActionItem) {
            // The actions: those that go to a page only for objects that can,
            // the web area's only with a web area component.
            VRefPtr<VMenu> actions = AdoptRef(new VMenu(VString(inItems[i].fTitle)));
            for (const ActionItem& action : kActionItems) {
                VMenuItem& entry = actions->Append(VMenuItem(VString(action.fTitle)));
                // The identifier comes from the same function that later checks the current action
                // and decodes the chosen one, so the three agree.
                entry.SetCommandID(layouteditor_ActionItemOfCode(action.fCode));
                if (layouteditor_IsPageAction(action.fCode))
                    entry.SetTag(VString("canGoto"));
                else if (layouteditor_IsWebAction(action.fCode))
                    entry.SetTag(VString("webComponent"));
                else if (action.fCode == 24 || action.fCode == 25)
                    entry.SetTag(VString("isOldDatabase"));   // the Design and User modes of older databases
            }
            item.SetSubMenu(actions.Get());
        }
    }
    // Registered last, when the items and the action submenu are complete.
    VMenuManager::RegisterDefinition(VString(inName), menu.Get());
}

bool Begins(const VString& inText, const char* inPrefix) { return inText.BeginsWith(VString(inPrefix), false); }

// What an automatic action can do on a widget, by its kind.
enum class ActionCapability { kNone, kAction, kActionAndPage };

// Says how far an action menu makes sense for a widget kind: actions without page changes, actions
// with them, or none. A kind not listed here has its action item disabled.
ActionCapability CapabilityOfKind(int inKind)
{
    switch (inKind) {
        case 14:
        case 18:
        case 20:
        case 29:
            return ActionCapability::kAction;
        case 19:
        case 28:
        case 31:
        case 37:
            return ActionCapability::kActionAndPage;
        default:
            return ActionCapability::kNone;
    }
}

// Only the answer 1 counts as handled; other non-zero answers do not. EditDefaultValues is looser
// and accepts any non-zero answer.
bool Handles(VJsonLayoutObject& inObject, ::LayoutObject::ObjectProperty inID)
{
    return inObject.CanHandleProperty(inID) == 1;
}

}   // namespace

// Joins the common prefix and the action's short name: code 8 gives "layouteditorActionNextPage".
// A code missing from the table gives an empty text.
VString layouteditor_ActionItemOfCode(int inCode)
{
    for (const ActionItem& action : kActionItems)
        if (action.fCode == inCode) {
            VString id(kActionItem);
            id.AppendCString(action.fName);
            return id;
        }
    return VString();
}

// The reverse of layouteditor_ActionItemOfCode, found by building each identifier and comparing.
// An unknown identifier gives 0, which is also the code of "No Action", so the result alone can't
// tell the two apart.
int layouteditor_ActionCodeOfItem(const VString& inID)
{
    for (const ActionItem& action : kActionItems)
        if (inID.EqualToString(layouteditor_ActionItemOfCode(action.fCode), true))
            return action.fCode;
    return 0;
}

// Codes 8 to 11 and 15, which RegisterMenu tags "canGoto"; 12 to 14 lie between them but act on
// subrecords.
bool layouteditor_IsPageAction(int inCode) { return (inCode >= 8 && inCode <= 11) || inCode == 15; }

// Codes 37 to 40, which RegisterMenu tags "webComponent".
bool layouteditor_IsWebAction(int inCode) { return inCode >= 37 && inCode <= 40; }

// Sets the check marks of the display switches. It only adds marks, so it expects a menu freshly
// made for this click.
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

// Shows the menu for a right click and runs the choice. It returns false only when there is no
// document; a dismissed menu or pop-up also counts as handled.
bool LayoutEditor_JSONForm::HandleRightClick(Point inScreenPoint, uint32_t inModifiers)
{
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
    // Shift on a single input: the field pop-up of the database in place of
    // the menu; the field chosen becomes the input's data source.
    auto* shiftedInput = selected.size() == 1 && (inModifiers & kModifier_Shift) != 0
                             ? dynamic_cast<VJsonWidgetInput*>(selected.front())
                             : nullptr;
    if (shiftedInput != nullptr) {
        const VMouseEvent event(kEventSub_MouseDown, VWindow(), 0,
                                VPoint{double(inScreenPoint.h), double(inScreenPoint.v)}, inModifiers, true);
        short table = 0, field = 0;
        VString name;
        // The pop-up opens on a locked form too, but its choice is then dropped, because the lock
        // is tested after it returns.
        if (getpopupmenuall(fDocument->GetDatabase(), false, false, event, VWindow(), &table, &field, name) &&
            !name.IsEmpty() && !locked) {
            fDocument->StartUndoCommand(kPropDataSource);
            // Recorded before SetDataSource, since the record has to hold the old source for undo
            // to bring back.
            if (VJSONUndo_JSONProp* record = shiftedInput->CreateUndoCommand(kPropDataSource))
                fDocument->AddUndoCommand(record);
            shiftedInput->SetDataSource(name);
            DocumentChanged();
            Intf_Update();
        }
        // Shift on an input ends here, whether or not a field was chosen; the normal menu does not
        // follow.
        return true;
    }
    // The selection alone decides which definition is used. The form's menu therefore appears
    // wherever the click fell, as long as nothing is selected.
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
    // Disabled on each click, in both lock states.
    menu->AddDisabledItem(VString("layouteditorList"));
    layouteditor_CheckDisplayItems(*menu, fInheritedForm, fShowPage0, fPaper, fRulers, fMarkers, fMarkerLabels,
                                   fLimits);
    // The first selected object stands for the selection wherever an item works on one object, and
    // it is what DoContextMenuChoice receives. Null there means the form's menu.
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
            // Once one object with a method is found, the others are no longer asked.
            anyMethod = anyMethod || (each->GetObjectMethod(path) && !path.IsEmpty());
        }
        if (anyMethod && !locked)
            menu->AddTag(VString("clearScript"));
        // Colours: each object counts by the first of the two properties it
        // handles; the selection can take a colour when all count alike.
        auto commonColor = [&](::LayoutObject::ObjectProperty inFirst, ::LayoutObject::ObjectProperty inSecond) {
            ::LayoutObject::ObjectProperty common = 0;
            for (VJsonLayoutObject* each : selected) {
                const ::LayoutObject::ObjectProperty id = Handles(*each, inFirst)    ? inFirst
                                                          : Handles(*each, inSecond) ? inSecond
                                                                                     : 0;
                // One object that handles neither property, or that counts by the other one, rules
                // the colour out. With one object on 236 and the next only on 224, the result is
                // false.
                if (id == 0 || (common != 0 && id != common))
                    return false;
                common = id;
            }
            return common != 0;
        };
        const bool foreColor = commonColor(236, 224), backColor = commonColor(222, 442);
        // The selection is not empty in this branch, so all_of can't be true merely for lack of
        // objects.
        const bool altBackColor = std::all_of(selected.begin(), selected.end(),
                                              [](VJsonLayoutObject* inEach) { return Handles(*inEach, 443); });
        if (!foreColor) {
            menu->AddTag(VString("cannotColor"));
            menu->AddDisabledItem(VString("layouteditorColorChooserFore"));
        }
        if (!backColor) {
            menu->AddTag(VString("cannotBackColor"));
            menu->AddDisabledItem(VString("layouteditorColorChooserBack"));
        }
        if (altBackColor)
            menu->AddTag(VString("canAltBackColor"));
        if (locked)
            for (const char* item :
                 {"layouteditorColorChooserFore", "layouteditorColorChooserBack", "layouteditorColorChooserAltBack"})
                menu->AddDisabledItem(VString(item));
        // Automatic actions, of one object only.
        const ActionCapability capability =
            selected.size() == 1 ? CapabilityOfKind(object->GetObjectKind()) : ActionCapability::kNone;
        if (capability == ActionCapability::kNone) {
            menu->AddTag(VString("cannotGoto"));
            menu->AddTag(VString("cannotAction"));
            menu->AddDisabledItem(VString(kActionItem));
        } else {
            // These tags meet the ones RegisterMenu put on the action entries: without "canGoto"
            // the page actions are not offered, while "webComponent" lets the web ones appear.
            if (capability == ActionCapability::kAction) {
                menu->AddTag(VString("cannotGoto"));
                menu->AddTag(VString("isNewDatabase"));
                menu->AddTag(VString("webComponent"));
            } else {
                menu->AddTag(VString("canGoto"));
            }
            if (locked)
                menu->AddDisabledItem(VString(kActionItem));
            VJSONLayoutCommand action(kPropAction);
            if (Handles(*object, kPropAction))
                object->GetProperty(kPropAction, &action);
            const VString name = action.GetString();
            // Stays 0 when the object has no action name, which checks "No Action".
            uint8_t code = 0;
            if (name.IsEmpty() || V8ZActionManager::MapActionToCommand(name, code)) {
                menu->AddCheckedItem(layouteditor_ActionItemOfCode(code));
            } else {
                // A name that maps to no standard command is shown through the custom item, which
                // takes the name as its title and gets the check mark.
                menu->AddTag(VString(kCustomAction));
                menu->SetAlternateTitle(VString(kCustomAction), name);
                menu->AddCheckedItem(VString(kCustomAction));
            }
        }
        // Finds the border style the selection shares: -2 before any object has counted, -1 once
        // they differ. Styles 1, 1 and 3 give 1, 1 and then -1, and no later style can bring a
        // shared value back.
        int common = -2;
        bool counted = false, old = false;
        for (VJsonLayoutObject* each : selected) {
            const ::LayoutObject::ObjectProperty id = Handles(*each, 517) ? 517 : Handles(*each, 221) ? 221 : 0;
            // Objects without a border property don't take part, so a mixed selection still shows
            // the border of those that have one.
            if (id == 0)
                continue;
            old = old || id != 517;
            VJSONLayoutCommand command(id);
            each->GetProperty(id, &command);
            // A value of kind 10 is not read as a number but counts as -1, so no border is checked
            // for it.
            const int value = command.GetValueKind() == 10 ? -1 : command.GetLong();
            common = !counted || common == value ? value : -1;
            counted = true;
        }
        // No selected object has a border, so the seven items are hidden rather than disabled.
        if (!counted) {
            menu->AddTag(VString("noBorder"));
            for (const char* item : kBorderItems)
                menu->AddHiddenItem(VString(item));
        } else if (common >= 0 && common < int(std::size(kBorderItems))) {
            // The style number is the index into the table, and the range test keeps -1 and
            // unknown styles from reading outside it.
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
        // A selected group comes first, so Group and Ungroup are not offered together. Without
        // one, at least two objects are needed to form a group.
        if (selectedGroups > 0)
            menu->AddTag(VString("canUngroup"));
        else if (selected.size() >= 2 && !locked)
            menu->AddTag(VString("canGroup"));
        // The items in the other branch concern one object: its method, choice list, default
        // values, field and subform. With several objects selected their tags are not added.
        if (selected.size() > 1) {
            menu->AddTag(VString("multiSelect"));
        } else {
            VString method;
            const bool hasMethod = object->GetObjectMethod(method) && !method.IsEmpty();
            // On a locked form an existing method can still be opened, but one that would first
            // have to be created can't.
            if (!object->IsScriptable() || (!hasMethod && locked))
                menu->AddDisabledItem(VString("layouteditorMethod"));
            // The choice lists of the project, by their place in its lists
            // file.
            const ::LayoutObject::ObjectProperty listID = Handles(*object, kPropChoiceList)      ? kPropChoiceList
                                                          : Handles(*object, kPropOldChoiceList) ? kPropOldChoiceList
                                                                                                 : 0;
            if (listID != 0 && object->GetObjectKind() != 5) {
                menu->AddTag(VString("choiceList"));
                VRefPtr<VMenu> lists = AdoptRef(new VMenu(VString("layouteditorSubMenuChoiceList")));
                lists->Append(VMenuItem(VString("None"))).SetCommandID(VString("layoutEditorChoiceNone"));
                // Only the newer property can hold a list typed directly into the widget, so the
                // older one is not offered this item.
                if (listID == kPropChoiceList) {
                    lists->Append(VMenuItem(VString("Static List")))
                        .SetCommandID(VString("layoutEditorChoiceStaticList"));
                    lists->Append(VMenuItem(VString("-")));
                }
                VRefPtr<VEnumManager> enums = AdoptRef(VEnumManager::RetainManager(fDocument->GetDatabase()));
                if (enums)
                    for (const auto& [number, name] : enums->GetLists()) {
                        (void)number;
                        // The identifier carries the whole reference: "Cities" gives
                        // "layoutEditorChoice/SOURCES/lists.json#/Cities", from which
                        // DoContextMenuChoice cuts the prefix. The slash after the prefix keeps a
                        // list named "None" or "Editor" apart from the fixed items.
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
            // The fields of the form's table, for an input.
            VDB8ZTableProxy* table = fDocument->GetCritRoot();
            if (dynamic_cast<VJsonWidgetInput*>(object) != nullptr && table != nullptr && table->GetFieldCount() > 0) {
                menu->AddTag(VString("attachedField"));
                VRefPtr<VMenu> fields = AdoptRef(new VMenu(VString("layouteditorSubMenuAttachedField")));
                VString source;
                object->GetDataSource(source);
                // Starts as the bare prefix, which no field item has, so nothing is checked when
                // the source matches no field of the table.
                VString checked(kFieldPrefix);
                // Field numbers run from 1 up to and including the count, and become part of the
                // identifier: field 12 is "layoutEditorField12".
                for (short field = 1; field <= table->GetFieldCount(); ++field) {
                    VString name, decorated;
                    VDB8ZTableProxy::GetFieldName(table, field, name);
                    GetDecoratedFieldName(table, field, decorated);
                    VString id(kFieldPrefix);
                    id.AppendLong(field);
                    fields->Append(VMenuItem(name)).SetCommandID(id);
                    // The item shows the plain field name, but the data source is compared with
                    // the decorated one, because that is the form DoContextMenuChoice stores.
                    if (!source.IsEmpty() && source.EqualToString(decorated, false))
                        checked = id;
                }
                menu->AddMenu(VString("layouteditorSubMenuAttachedField"), fields.Get());
                menu->AddCheckedItem(checked);
            }
            auto* subform = dynamic_cast<VJsonWidgetSubform*>(object);
            if (subform != nullptr && subform->IsFormEditable())
                menu->AddTag(VString("editSubForm"));
        }
    }
    // The click's point is the editor's own: on a display the menu opens
    // where the pointer is on the screen.
    VWindowServer& server = VWindowServer::Get();
    const VPoint at =
        server.IsOnDisplay() ? server.GetMousePosition() : VPoint{double(inScreenPoint.h), double(inScreenPoint.v)};
    if (!menu->ShowAt(at))
        return true;
    // The identifier and the first selected object are all that is passed on; tags and checks play
    // no part in carrying out the choice.
    DoContextMenuChoice(menu->GetSelectedCommandID(), object);
    return true;
}

// Carries out a chosen item. The tests run in order and the first match returns: exact identifiers
// come before the prefix families, and what nobody claims goes to HandleMenuCommandID. With no
// object given only the form's items are tried.
void LayoutEditor_JSONForm::DoContextMenuChoice(const VString& inID, VJsonLayoutObject* inObject)
{
    if (fDocument == nullptr || inID.IsEmpty())
        return;
    uint8_t update = 1;
    const bool locked = IsLocked();
    auto is = [&](const char* inText) { return inID.EqualToString(VString(inText), true); };
    if (inObject == nullptr) {
        if (is("layouteditorPropertyList")) {
            ShowProperties(true);
            return;
        }
        // Three items of the form's menu lead to the same place.
        if (is("EditJSONForm") || is("layouteditorList") || is("layouteditorMethod")) {
            EditFormMethod();
            return;
        }
        if (is("ReloadJSONForm")) {
            (void)RevertToSaved();
            return;
        }
        if (is("layouteditorRunForm")) {
            if (fHost != nullptr)
                fHost->RunForm();
            return;
        }
        if (is("layouteditorGrid")) {
            (void)Handle8ZCommand(0x666F4D47 /* foMG */, &update, 0, 0);
            return;
        }
        (void)HandleMenuCommandID(inID, &update);
        // Ends the form's part, so the code below can use inObject without testing it for null.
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
    if (is("layouteditorPropertyList")) {
        ShowProperties(true);
        return;
    }
    if (is("layouteditorList"))
        return;
    if (is("layouteditorSimilarObjects")) {
        // The panels are refreshed only if the selection grew.
        if (SelectSameObject(inObject)) {
            UpdateProperties(false, true);
            UpdateMenusAndTools();
        }
        return;
    }
    if (is("layouteditorEditForm")) {
        if (auto* subform = dynamic_cast<VJsonWidgetSubform*>(inObject))
            (void)EditSubform(*subform);
        return;
    }
    // The position in the table is the style number handed on: "layouteditorBorderDotted" is at 2.
    for (size_t style = 0; style < std::size(kBorderItems); ++style)
        if (is(kBorderItems[style])) {
            (void)ChangeBorderStyle(int(style));
            return;
        }
    // What changes the widgets from here on needs an unlocked form. On a locked one these
    // identifiers pass by the block and reach HandleMenuCommandID at the end.
    if (!locked) {
        // Pairs an identifier with the document method that does the move, so the four moves share
        // one handling of the result.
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
                // The form counts as changed only when the move reports that it did something; an
                // object already in front leaves it as it was.
                if ((fDocument->*order.fMove)())
                    DocumentChanged();
                UpdateMenusAndTools();
                return;
            }
        if (is("layouteditorAutosize")) {
            (void)AutoResizeObject(inObject);
            return;
        }
        if (is("layouteditorDefaultValues")) {
            (void)EditDefaultValues();
            return;
        }
        if (is("layouteditorAddColumn")) {
            if (auto* list = dynamic_cast<VJsonWidgetListBox*>(inObject)) {
                list->AppendColumns(true);
                RedrawContent(false);
                SetDirty(true);
            }
            return;
        }
        if (Begins(inID, kColorPrefix)) {
            // Gives the first of two properties the object handles, or 0 for neither, in which
            // case no colour panel opens.
            const auto handled = [&](::LayoutObject::ObjectProperty inFirst, ::LayoutObject::ObjectProperty inSecond) {
                return Handles(*inObject, inFirst) ? inFirst : Handles(*inObject, inSecond) ? inSecond : 0;
            };
            const ::LayoutObject::ObjectProperty id = is("layouteditorColorChooserFore")      ? handled(224, 236)
                                                      : is("layouteditorColorChooserBack")    ? handled(222, 442)
                                                      : is("layouteditorColorChooserAltBack") ? handled(443, 443)
                                                                                              : 0;
            if (id != 0)
                ShowColorPanel(id);
            return;
        }
        // Takes every identifier beginning with "layouteditorAction". The custom item is not among
        // them, because its identifier starts with "custom_".
        if (Begins(inID, kActionItem)) {
            uint8_t code = uint8_t(layouteditor_ActionCodeOfItem(inID));
            VString name;
            // The code is turned back into the action's name, which is what the property stores.
            // If the object has no action property or the code no name, nothing is changed.
            if (!Handles(*inObject, kPropAction) || !V8ZActionManager::MapCommandToAction(code, name))
                return;
            VJSONLayoutCommand command(kPropAction);
            inObject->GetProperty(kPropAction, &command);
            // Choosing the action already set ends here, so no undo step is made that would undo
            // nothing.
            if (command.GetString().EqualToStringRaw(name))
                return;
            fDocument->StartUndoCommand(kPropAction);
            if (VJSONUndo_JSONProp* record = inObject->CreateUndoCommand(kPropAction))
                fDocument->AddUndoCommand(record);
            inObject->UpdateChoiceList(kPropAction, &command);
            command.SetString(name, true);
            bool refresh = false, relayout = false;
            (void)inObject->SetProperty(kPropAction, &command, refresh, relayout);
            DocumentChanged();
            Intf_Update();
            return;
        }
        if (Begins(inID, kFieldPrefix)) {
            VDB8ZTableProxy* table = fDocument->GetCritRoot();
            auto* input = dynamic_cast<VJsonWidgetInput*>(inObject);
            VString number = inID;
            // Positions in the text count from 1. Removing the 17 characters of the prefix from
            // "layoutEditorField12" leaves "12", read as field 12.
            number.Remove(1, VString(kFieldPrefix).GetLength());
            const short field = short(number.GetLong());
            // The number comes out of a text, so it is checked against the table before use, as is
            // the presence of the table and of an input.
            if (table == nullptr || input == nullptr || field < 1 || field > table->GetFieldCount())
                return;
            VString decorated;
            GetDecoratedFieldName(table, field, decorated);
            fDocument->StartUndoCommand(kPropDataSource);
            if (VJSONUndo_JSONProp* record = input->CreateUndoCommand(kPropDataSource))
                fDocument->AddUndoCommand(record);
            input->SetDataSource(decorated);
            fDocument->TouchGeometryStamp();
            DocumentChanged();
            Intf_Update();
            return;
        }
        if (Begins(inID, kChoicePrefix)) {
            // The same preference as when the submenu was built, so the choice is written to the
            // property the menu was made for.
            const ::LayoutObject::ObjectProperty id =
                Handles(*inObject, kPropChoiceList) ? kPropChoiceList : kPropOldChoiceList;
            if (is("layoutEditorChoiceEditor") || !Handles(*inObject, id))
                return;
            VJSONValue value;   // undefined: no list
            if (is("layoutEditorChoiceStaticList")) {
                if (id != kPropChoiceList)
                    return;
                // The number -2 stands for the typed list in place of a reference, and only the
                // newer property takes it.
                value = VJSONValue(-2.0);
            } else if (!is("layoutEditorChoiceNone")) {
                VString reference = inID;
                reference.Remove(1, VString(kChoicePrefix).GetLength());
                // The newer property stores an object such as {"$ref":
                // "/SOURCES/lists.json#/Cities"}; the older one stores the same reference as plain
                // text.
                if (id == kPropChoiceList) {
                    VRefPtr<VJSONObject> ref(new VJSONObject(), false);
                    (void)ref->SetProperty(VString("$ref"), VJSONValue(reference));
                    value = VJSONValue(ref.Get());
                } else {
                    value = VJSONValue(reference);
                }
            }
            // The list typed in its dialog records its own step, once it is
            // accepted.
            if (!is("layoutEditorChoiceStaticList")) {
                fDocument->StartUndoCommand(id);
                // Taken before SetProperty replaces the list, so that undo has the former one.
                if (VJSONUndo_JSONProp* record = inObject->CreateUndoCommand(id))
                    fDocument->AddUndoCommand(record);
            }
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

// Adds to the selection the objects of the same kind as the given one, and keeps what was
// selected. Already selected objects are skipped, so the result is true only if at least one was
// added.
bool LayoutEditor_JSONForm::SelectSameObject(VJsonLayoutObject* inObject)
{
    if (fDocument == nullptr || inObject == nullptr)
        return false;
    const int kind = inObject->GetObjectKind();
    bool any = false;
    for (::LayoutObject* o = fDocument->GetFirstObject(); o != nullptr; o = o->GetNextObject()) {
        auto* json = dynamic_cast<VJsonLayoutObject*>(o);
        if (json == nullptr || json->IsSelected() || json->GetObjectKind() != kind)
            continue;
        json->SelectObject(this, true);
        any = true;
    }
    if (any)
        RedrawContent(false);
    return any;
}

// Opens the form a subform shows, its detail form if there is one and otherwise its list form.
// False means that no form was found or that it could not be opened.
bool LayoutEditor_JSONForm::EditSubform(VJsonWidgetSubform& inSubform)
{
    V8ZDatabase* database = fDocument != nullptr ? fDocument->GetDatabase() : nullptr;
    VRefPtr<VFormInfo> info = AdoptRef(inSubform.RetainDetailFormInfo());
    if (!info)
        info = AdoptRef(inSubform.RetainListFormInfo());
    VFormEditorMgr_JSON* manager = VFormEditorMgr_JSON::Get();
    // A form belonging to another database is not opened from here.
    if (!info || database == nullptr || info->GetDatabase() != database || manager == nullptr)
        return false;
    // Without a project the form has no file of its own and is opened through its form info
    // instead.
    V8ZProject* project = database->GetProject();
    if (project == nullptr)
        return manager->EditBinaryForm(info.Get());
    // Table number 0 is used for a form that belongs to no table.
    const int16_t table = info->GetTable() != nullptr ? info->GetTable()->GetTableNo() : int16_t(0);
    VRefPtr<VFile> file = AdoptRef(project->RetainFormFile(table, info->GetName(), eCheckExists));
    // A form file that was not found gives false without calling the manager.
    return file && manager->EditForm(database, file->GetPath());
}

namespace {

// The values of a list as the lines the default-values dialog shows: texts,
// numbers, booleans and dates as their text, anything else marked.
std::vector<VString> ValuesAsLines(const VJSONArray* inValues)
{
    std::vector<VString> lines;
    // A null list is treated like an empty one and gives no lines.
    for (size_t i = 0; inValues != nullptr && i < inValues->GetCount(); ++i) {
        const VJSONValue& value = *inValues->GetAtPtr(i);
        VString line;
        const JSONType type = value.GetType();
        if (type == JSON_false || type == JSON_true || type == JSON_string || type == JSON_number || type == JSON_date)
            value.GetString(line);
        else
            line = VString("**** error bad type *****");
        lines.push_back(line);
    }
    return lines;
}

// The lines as a list of texts; false when memory ran out.
bool LinesIntoArray(const std::vector<VString>& inLines, VJSONArray& ioValues)
{
    // The former values go first, so the list ends up with the lines alone, each one a text
    // whatever type it had before.
    ioValues.Clear();
    for (const VString& line : inLines)
        if (!ioValues.Push(VJSONValue(line)))
            return false;
    return true;
}

}   // namespace

// Lets the user edit a list in place and tells whether it changed. A cancelled dialog returns
// false and leaves the list untouched.
bool LayoutEditor_JSONForm::EditDfltArray(VJSONArray& ioValues)
{
    std::vector<VString> lines = ValuesAsLines(&ioValues);
    const std::vector<VString> before = lines;
    // Whether the list held nothing but texts, noted before it is rewritten; an empty list counts
    // as such.
    bool wereTexts = true;
    for (size_t i = 0; i < ioValues.GetCount(); ++i)
        wereTexts = wereTexts && ioValues.GetAtPtr(i)->IsString();
    if (!DefaultValuesDelegate::Ask(lines))
        return false;
    if (!LinesIntoArray(lines, ioValues))
        return false;
    // A list that held other types has changed even if its lines look the same: the numbers 1 and
    // 2 come back as the texts "1" and "2". The sizes are compared before std::equal runs, because
    // it reads as many lines from the old list as the new one has.
    return !wereTexts || lines.size() != before.size() ||
           !std::equal(lines.begin(), lines.end(), before.begin(),
                       [](const VString& inA, const VString& inB) { return inA.EqualToStringRaw(inB); });
}

// Works on the first object the iterator gives that handles default values, not on one passed by
// the caller. It returns true once the values are set, even if they equal the former ones.
bool LayoutEditor_JSONForm::EditDefaultValues()
{
    if (fDocument == nullptr || IsLocked())
        return false;
    VJsonLayoutObject* object = nullptr;
    VJsonLayoutObjectIterator it(fDocument->GetFirstObject(), true, true, true);
    for (::LayoutObject* o = it.GetCurrent(); o != nullptr && object == nullptr; o = it.Advance()) {
        auto* json = dynamic_cast<VJsonLayoutObject*>(o);
        if (json != nullptr && json->CanHandleProperty(kPropDefaultValues) != 0)
            object = json;
    }
    if (object == nullptr)
        return false;
    std::vector<VString> lines = ValuesAsLines(object->GetDefaultValues());
    if (!DefaultValuesDelegate::Ask(lines))
        return false;
    // The lines go into a new list, so the object keeps its values, and no undo step is opened, if
    // filling it fails.
    VRefPtr<VJSONArray> values(new VJSONArray, false);
    if (!LinesIntoArray(lines, *values))
        return false;
    fDocument->StartUndoCommand(kPropDefaultValues);
    if (VJSONUndo_JSONProp* record = object->CreateUndoCommand(kPropDefaultValues))
        fDocument->AddUndoCommand(record);
    // Removing every line clears the property by passing null instead of storing an empty list.
    object->SetDefaultValues(lines.empty() ? nullptr : values.Get());
    DocumentChanged();
    return true;
}

// ---- Standard actions

bool LayoutEditor_JSONForm::IAH_InvokeAction(const VString& inAction)
{
    // While a text is being typed it gets the action first. Copy stays with the text; an action
    // such as undo closes the edit, gets false back and then goes on below to the objects.
    if (fEditObject != nullptr && _EditInPlaceTakesCommand(inAction.ToStdString().c_str()))
        return true;
    const bool locked = IsLocked();
    auto is = [&](const char* inName) { return inAction.EqualToStringRaw(VString(inName)); };
    if (is("undo") || is("redo") || is("paste")) {
        // On a locked form undo, redo and paste only beep, yet they count as answered, so the
        // action is not passed on elsewhere.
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
        // Cutting on a locked form still copies, since that leaves the objects in place.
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
    // An action the editor doesn't know is left for others to answer.
    return false;
}

// Gives the enabled state of the eight actions that IAH_InvokeAction answers, under the same
// names. Without a document the selection and object tests are false, so nothing that needs them
// is enabled.
void LayoutEditor_JSONForm::IAH_GetActionsStatus(V8ZActionUIStateCollection& ioActions)
{
    const bool locked = IsLocked();
    const bool selection = fDocument != nullptr && fDocument->CountSelectedObjects() > 0;
    // Select All looks at the current page only, so it is off on an empty page even when other
    // pages have objects.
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
