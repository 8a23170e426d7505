// Built-in dialogs of a window of their own (the modeless ones, a form
// wizard's pages, a tool bar's): the form laid out from the dialog's
// objects with its pages, pop-ups and list views, the data entry that runs
// it beside the process's other windows, the events its modal loop plays,
// and the presenter that chooses between them and the modal window.
#include "app/dialogs/detail/V8ZDialogWindow.h"
#include "app/dialogs/detail/V8ZDialogWindowShared.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Sources/CoreRuntime/VProcessWindowStacks.h"
#include "forms/drawing/ATreeView_Mac.h"
#include "forms/model/VJSONForm.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/objects/framed/VFormObject_Chooser.h"
#include "forms/objects/framed/VFormObject_Tree.h"
#include "forms/objects/VFormObject_listView.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/objects/VFormObject_runtime.h"
#include "forms/objects/framed/VFormGeometry.h"
#include "forms/runtime/VFormDragDrop.h"
#include "forms/runtime/VFormWindows.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "language/definition/VLegacyLanguage.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VFolder.h"
#include "opening/windows/VWindowStack.h"
#include "platform/core/VJSONValue.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VMenu.h"
#include "platform/gui/VTickClock.h"

namespace ovak {

namespace {

constexpr double kWindowFormWidth = 640;
// The height of an area that shows a text the dialog gives under its
// name (a code view, a list drawn by its delegate).
constexpr double kAreaHeight = 220;
constexpr double kListAreaHeight = 110;
// The plug-in area kind of the forms' list views.
constexpr const char* kListViewAreaKind = "com.eightz.listview";
// The height of a thumbnail chooser: two rows of large cells.
constexpr double kChooserAreaHeight = 280;
// The height of an object a library above the forms makes for the
// dialog (a form editor's editing area): the rest of a tall window.
constexpr double kHostedAreaHeight = 420;
// The height of a hierarchical list showing the list of a variable.
constexpr double kTreeListHeight = 150;
// Window types: a document window, and the floating palette.
constexpr int32_t kEditorWindowType = 8;
constexpr int32_t kPaletteWindowType = 1984;
// The prefix of the actions the window's buttons fire: the rest is the
// index of the dialog's object in the window's action table.
constexpr const char* kDialogActionPrefix = "dialogObject";
// The same for the buttons that open a pop-up menu: the index in the
// window's pop-up table follows.
constexpr const char* kDialogPopupPrefix = "dialogPopup";
// The name suffix of a pop-up menu's button (the text beside it takes the
// object's name).
constexpr const char* kPopupButtonSuffix = ".choose";
constexpr double kPopupButtonWidth = 32;
// The compact tool bar of a dialog that asks for it: tight rows of small
// controls of fixed widths over an area that takes the rest of the window.
constexpr double kToolMargin = 4;
constexpr double kToolGap = 2;
constexpr double kToolHeight = 22;
constexpr double kToolButtonWidth = 60;
// A button's text fits when its characters at about this width, and the
// button's insets, do.
constexpr double kToolCharWidth = 7;
constexpr double kToolButtonInsets = 8;
constexpr double kToolPopupWidth = 84;
constexpr double kToolPopupButtonWidth = 18;
constexpr double kToolTextWidth = 58;
// A tool bar button that shows a picture: square, its name as its tip.
constexpr double kToolIconWidth = 26;
// The prefix of the actions of a tool bar pop-up's choices shown as
// buttons of their own: the index in the window's table of them follows.
constexpr const char* kDialogToolPrefix = "dialogTool";
// The least height of the area under a tool bar.
constexpr double kToolAreaLeastHeight = 100;

class DialogWindowEntry;

// A list box of the dialog's arrays as a list view its window runs: a row
// for each element of its first column's array, the second column's
// element as the row's value, the rows selected as the list box's array of
// booleans says. A list box whose "hiddenRows" attribute names an array of
// booleans shows only the rows whose element there is not true; the rows
// are shown again whenever what they show changes. A selection the user changes goes into that array and
// fires the list box's object; a row pressed and moved starts the list
// box's drag when the dialog made it draggable, as the window's other
// objects do.
class ArrayListView final : public IListViewDelegate {
public:
    ArrayListView(V8ZDialog* inDialog, const VString& inObject, const VString& inSelection,
                  std::vector<VString> inColumns)
        : fDialog(inDialog), fObject(inObject), fSelection(inSelection), fColumns(std::move(inColumns))
    {}
    ~ArrayListView() = default;

    void DoPageOpened(VFormObject_listView* inView) override
    {
        fView = inView;
        Reload();
    }
    void DoPageClosed(VFormObject_listView* inView) override
    {
        if (inView == fView)
            fView = nullptr;
    }
    // The rows show the arrays as they are now: a delegate changes them
    // outside any event of the window (a refresh of its own), and the
    // list draws them again only when told.
    void Follow(VFormObject_listView* inView)
    {
        if (DoSynchronize(inView))
            inView->Inval(false, true);
    }
    const VString& GetObjectName() const { return fObject; }
    bool DoMouseDown(VFormObject_listView* inView, double inX, double inY) override
    {
        fView = inView;
        fPress = VPoint{inX, inY};
        return false;
    }
    bool DoSynchronize(VFormObject_listView* inView) override
    {
        fView = inView;
        if (Elements(0) != fShown || Elements(1) != fShownValues || HiddenRows() != fShownHidden) {
            Reload();
            return true;
        }
        TakeSelection();
        return false;
    }
    void DoDoubleClic(VFormObject_listView*, double, double) override {}
    // The rows show the arrays; they are not edited in place.
    bool DoTVCallBack(VFormObject_listView*, TVMessage inMessage, TVMessageData*) override
    {
        return inMessage == kTVMsg_EditLabel || inMessage == kTVMsg_EditValue;
    }
    void DoDragCurrentListItem(VFormObject_listView* inView, const VWindow&, const VMouseEvent&) override
    {
        fView = inView;
        TakeSelection();
        auto* entry = dynamic_cast<saisierec_runtime*>(inView->GetZ());
        ATreeView_Mac* tree = inView->GetTreeView();
        if (entry == nullptr || tree == nullptr || !fDialog->IsObjectDraggable(fObject))
            return;
        TVItemInfo info;
        const int32_t item = TVGetNextItem(tree, -1, 0);
        const int32_t row = item != -1 && TVGetItemInfo(tree, item, &info) ? int32_t(info.refCon) : 0;
        (void)entry->BeginObjectDrag(inView, fPress, row);
    }

private:
    // The elements of a column's array as texts.
    std::vector<VString> Elements(size_t inColumn) const
    {
        std::vector<VString> texts;
        if (inColumn >= fColumns.size() || fDialog->GetTextArray(fColumns[inColumn], texts))
            return texts;
        std::vector<double> numbers;
        if (fDialog->GetNumberArray(fColumns[inColumn], numbers))
            for (double number : numbers) {
                char text[32];
                (void)std::snprintf(text, sizeof text, "%.15g", number);
                texts.emplace_back(text);
            }
        return texts;
    }
    // The rows the list box hides (true elements of its hidden array).
    std::vector<bool> HiddenRows() const
    {
        std::vector<bool> hidden;
        VJSONValue name, value;
        if (!fDialog->GetObjectAttribute(fObject, false, VString("hiddenRows"), name) || name.GetStringPtr() == nullptr)
            return hidden;
        const int32_t size = fDialog->GetArraySize(*name.GetStringPtr());
        for (int32_t i = 1; i <= size; ++i)
            hidden.push_back(fDialog->GetArrayElement(*name.GetStringPtr(), i, value) && value.IsTrue());
        return hidden;
    }
    std::vector<double> SelectedRows(ATreeView_Mac* inTree) const
    {
        std::vector<double> rows(fShown.size(), 0);
        for (int32_t item = TVGetNextItem(inTree, -1, 0); item != -1; item = TVGetNextItem(inTree, item, 0)) {
            TVItemInfo info;
            if (TVGetItemInfo(inTree, item, &info) && info.refCon >= 1 && size_t(info.refCon) <= rows.size())
                rows[size_t(info.refCon - 1)] = 1;
        }
        return rows;
    }
    void Reload()
    {
        ATreeView_Mac* tree = fView != nullptr ? fView->GetTreeView() : nullptr;
        fShown = Elements(0);
        fShownValues = Elements(1);
        fShownHidden = HiddenRows();
        if (tree == nullptr)
            return;
        const std::vector<VString>& values = fShownValues;
        std::vector<double> selected;
        (void)fDialog->GetNumberArray(fSelection, selected);
        // The rows shown again keep the list where the user scrolled it (a
        // row's value edited refills the arrays).
        const double scrolled = tree->GetScrollOffset();
        TVSetRedraw(tree, false);
        for (int32_t row = TVGetNextItem(tree, -1, 1); row != -1; row = TVGetNextItem(tree, -1, 1))
            TVDeleteItem(tree, row);
        int32_t last = -1;
        bool any = false;
        for (size_t i = 0; i < fShown.size(); ++i) {
            if (i < fShownHidden.size() && fShownHidden[i])
                continue;
            VString label = fShown[i];
            VString value = i < values.size() ? values[i] : VString();
            TVItemInfo info;
            info.label = &label;
            info.value = &value;
            info.refCon = int64_t(i + 1);
            last = TVInsertItem(tree, -1, last, &info);
            if (last != -1 && i < selected.size() && selected[i] != 0) {
                (void)tree->SelectItem(last, any, false);
                any = true;
            }
        }
        TVSetRedraw(tree, true);
        if (scrolled > 0 && tree->GetRowHeight() > 0) {
            tree->AdjustScrollBars(false);
            tree->ScrollV(int32_t(std::lround((scrolled - tree->GetScrollOffset()) / tree->GetRowHeight())));
        }
        fShownSelection = SelectedRows(tree);
    }
    void TakeSelection()
    {
        ATreeView_Mac* tree = fView != nullptr ? fView->GetTreeView() : nullptr;
        if (tree == nullptr)
            return;
        std::vector<double> now = SelectedRows(tree);
        if (now == fShownSelection)
            return;
        fShownSelection = now;
        VRefPtr<V8ZDialog> keep(fDialog);
        fDialog->SetNumberArray(fSelection, now);
        fDialog->DoObjectAction(fObject);
    }

    V8ZDialog* fDialog;
    VString fObject, fSelection;
    std::vector<VString> fColumns;
    VFormObject_listView* fView = nullptr;
    std::vector<VString> fShown, fShownValues;
    std::vector<bool> fShownHidden;
    std::vector<double> fShownSelection;
    VPoint fPress;
};

// The variables of the columns that follow a list box in its form.
std::vector<VString> ColumnsOf(const VDialogFormInfo& inForm, const VString& inListBox)
{
    std::vector<VString> columns;
    const std::vector<VDialogFormInfo::Object>& objects = inForm.GetObjects();
    size_t i = 0;
    while (i < objects.size() && !objects[i].fName.EqualToString(inListBox, true))
        ++i;
    for (++i; i < objects.size() && objects[i].fType.EqualToString(VString("column"), false); ++i)
        if (!objects[i].fVariable.IsEmpty())
            columns.push_back(objects[i].fVariable);
    return columns;
}

// A dialog shown in a window of its own.
struct ModelessDialogWindow {
    V8ZDialog* fDialog = nullptr;   // held by its own window while shown
    VWindow fWindow;
    VRefPtr<VJSONForm> fForm;
    DialogWindowEntry* fEntry = nullptr;
    // Objects showing a variable of the dialog: object, variable, and the
    // text shown last.
    struct LiveText {
        VString fObject, fVariable, fShown;
        bool fSet = false;
        // The variable is a text array: the element it has chosen shows.
        bool fChosenElement = false;
        // The characters of a line it is wrapped at (0: shown as it is).
        size_t fWrapAt = 0;
    };
    std::vector<LiveText> fTexts;
    // Objects showing a picture variable of the dialog, and the picture
    // shown last (redrawn when the variable holds another).
    struct LivePicture {
        VString fObject, fVariable;
        VPicture fShown;
    };
    std::vector<LivePicture> fPictures;
    std::vector<std::pair<VString, VString>> fEntries;
    std::vector<std::pair<VString, VString>> fChecks;
    // The dialog's objects that the window's buttons fire.
    std::vector<VString> fActions;
    // Lists shown as list views: object, its delegate, the outline's options.
    struct ListView {
        VString fObject;
        IListViewDelegate* fDelegate = nullptr;
        uint32_t fOptions = 0;
    };
    std::vector<ListView> fLists;
    // Pop-up menus of a text array: the dialog's object and its array,
    // chosen from by the window's buttons of the pop-up action prefix.
    std::vector<std::pair<VString, VString>> fPopups;
    // The choices of tool bar pop-ups shown as buttons: the button, the
    // dialog's object and array, the choice's position from 1.
    struct ToolChoice {
        VString fButton, fObject, fArray;
        int32_t fChoice = 0;
    };
    std::vector<ToolChoice> fToolChoices;
    // The objects the dialog's delegate drives once the window made them:
    // its thumbnail choosers, and the objects of a kind a library above
    // the forms registered under their name (a form editor's area).
    std::vector<VString> fDelegateObjects;
    // Hierarchical lists showing the list a variable of the dialog refers
    // to: object, variable, and the list reference shown.
    struct TreeList {
        VString fObject, fVariable;
        int32_t fShown = 0;
        // A list whose lines the dialog gives as a text ("<variable>Items")
        // and whose variable holds the chosen line's number: the window's
        // own list of those lines.
        VRefPtr<VTree> fLines;
    };
    std::vector<TreeList> fTrees;
    // The lists' change stamp when the window last looked.
    uint64_t fTreeStamp = 0;
    // The list views the window runs for the dialog's list boxes.
    std::vector<std::unique_ptr<ArrayListView>> fArrayLists;
    int32_t fPage = 1;
};

std::vector<std::unique_ptr<ModelessDialogWindow>>& ModelessWindows()
{
    static std::vector<std::unique_ptr<ModelessDialogWindow>> sWindows;
    return sWindows;
}

ModelessDialogWindow* FindModelessWindow(const V8ZDialog* inDialog)
{
    for (const auto& window : ModelessWindows())
        if (window->fDialog == inDialog && inDialog != nullptr)
            return window.get();
    return nullptr;
}

void ForgetModelessWindow(const ModelessDialogWindow* inWindow)
{
    std::erase_if(ModelessWindows(), [inWindow](const auto& inEntry) { return inEntry.get() == inWindow; });
}

// A language context of the dialogs' base of its own, for a window opened
// by a process that runs no code.
struct OwnLanguageContext {
    std::unique_ptr<VDBLanguageRoot> fRoot;
    std::unique_ptr<VDBLanguageContext_interpreted> fContext;
    VDBLanguageContext* Use(VDBLanguageContext* inGiven)
    {
        if (inGiven != nullptr)
            return inGiven;
        VLegacyLanguage* language = VLegacyLanguage::GetCurrent();
        if (language == nullptr)
            language = &VLegacyLanguage::sInstance;
        fRoot = std::make_unique<VDBLanguageRoot>(language);
        fRoot->SetDatabase(gDatabase_dial8z);
        fContext = std::make_unique<VDBLanguageContext_interpreted>(fRoot.get());
        return fContext.get();
    }
};

void WriteLiveTexts(ModelessDialogWindow& ioWindow, saisierec_runtime& ioEntry);
void DetachListViews(const ModelessDialogWindow& inWindow, saisierec_runtime& ioEntry);
void FollowTreeLists(ModelessDialogWindow& ioWindow, saisierec_runtime& ioEntry);

// The element a text array of the dialog has chosen (empty for none).
VString ChosenElement(const V8ZDialog& inDialog, const VString& inArray)
{
    std::vector<VString> elements;
    const int32_t chosen = inDialog.GetArraySelection(inArray);
    if (!inDialog.GetTextArray(inArray, elements) || chosen < 1 || size_t(chosen) > elements.size())
        return VString();
    return elements[size_t(chosen - 1)];
}

// A pop-up menu of the dialog's text array under its button: the choice
// becomes the array's chosen element and fires the dialog's object. False
// when nothing was chosen.
bool ChooseFromPopup(V8ZDialog& ioDialog, const VString& inObject, const VString& inArray, const VWindow& inWindow,
                     const VPoint& inLocal)
{
    std::vector<VString> elements;
    if (!ioDialog.GetTextArray(inArray, elements) || elements.empty())
        return false;
    const int32_t chosen = ioDialog.GetArraySelection(inArray);
    VRefPtr<VMenu> menu = AdoptRef(new (std::nothrow) VMenu(inObject));
    if (!menu)
        return false;
    for (size_t i = 0; i < elements.size(); ++i) {
        VMenuItem& item = menu->Append(VMenuItem(elements[i]));
        item.SetValue(int32_t(i) + 1);
        item.SetChecked(int32_t(i) + 1 == chosen);
    }
    VMenuItem* item = menu->TrackPopUp(inWindow.LocalToGlobal(inLocal), inWindow, chosen - 1);
    if (item == nullptr || !item->IsChoosable())
        return false;
    ioDialog.SetArraySelection(inArray, item->GetValue());
    ioDialog.DoObjectAction(inObject);
    return true;
}

// The data entry of such a window: the buttons fire the dialog's objects,
// each idle pass shows what the dialog's variables hold and runs its
// timers, and the window going away tells the dialog. The context it may
// own goes after the data entry.
class DialogWindowEntry : private OwnLanguageContext, public saisierec_runtime {
public:
    DialogWindowEntry(ModelessDialogWindow* inWindow, VDBLanguageContext* inContext, const VWindow& inFrame)
        : saisierec_runtime(gDatabase_dial8z, nullptr, Use(inContext), inFrame), fShown(inWindow)
    {}
    ~DialogWindowEntry() override
    {
        ModelessDialogWindow* shown = fShown;
        fShown = nullptr;
        if (shown == nullptr)
            return;
        // Closed by the user (its close box) or with its process.
        shown->fEntry = nullptr;
        VRefPtr<V8ZDialog> dialog(shown->fDialog);
        // The list views the window runs go with it, before its objects.
        DetachListViews(*shown, *this);
        ForgetModelessWindow(shown);
        V8ZTaskConcrete* process = GetCurrent8ZTask();
        const bool dying = process != nullptr && process->GetTask() != nullptr && process->GetTask()->IsDying();
        if (dialog)
            dialog->DoWindowClosed(!dying);
    }
    DialogWindowEntry(const DialogWindowEntry&) = delete;
    DialogWindowEntry& operator=(const DialogWindowEntry&) = delete;

    // The window no longer belongs to a dialog (it closes it itself).
    void Detach() { fShown = nullptr; }
    bool IsBuiltInDialogWindow() const override { return true; }
    bool MayCloseByUser() override
    {
        // The delegate asked about unsaved changes sees what the entries
        // hold now.
        if (fShown != nullptr && fShown->fDialog != nullptr)
            for (const auto& [name, variable] : fShown->fEntries)
                fShown->fDialog->SetString(variable, GetObjectValueText(FindObjectByName(name)), true);
        V8ZDialog* dialog = fShown != nullptr ? fShown->fDialog : nullptr;
        I8ZDialogDelegate* delegate = dialog != nullptr ? dialog->GetDelegate() : nullptr;
        return delegate == nullptr || delegate->DoDialogMayClose(dialog);
    }
    bool IsDispatching() const { return fDispatching > 0; }

    bool IAH_InvokeAction(const VString& inAction) override
    {
        const std::string action = inAction.ToStdString();
        const std::string prefix(kDialogActionPrefix), popup(kDialogPopupPrefix), tool(kDialogToolPrefix);
        if (fShown != nullptr && action.compare(0, tool.size(), tool) == 0) {
            // A pop-up's choice on a button of its own: chosen, then the
            // pop-up's object fires as a choice from its menu does.
            const long index = std::strtol(action.c_str() + tool.size(), nullptr, 10);
            if (index < 0 || size_t(index) >= fShown->fToolChoices.size())
                return true;
            VRefPtr<V8ZDialog> dialog(fShown->fDialog);
            const ModelessDialogWindow::ToolChoice choice = fShown->fToolChoices[size_t(index)];
            ++fDispatching;
            dialog->SetArraySelection(choice.fArray, choice.fChoice);
            dialog->DoObjectAction(choice.fObject);
            --fDispatching;
            if (fShown != nullptr)
                WriteLiveTexts(*fShown, *this);
            return true;
        }
        if (fShown != nullptr && action.compare(0, popup.size(), popup) == 0) {
            const long index = std::strtol(action.c_str() + popup.size(), nullptr, 10);
            if (index < 0 || size_t(index) >= fShown->fPopups.size())
                return true;
            VRefPtr<V8ZDialog> dialog(fShown->fDialog);
            const auto [object, array] = fShown->fPopups[size_t(index)];
            VString buttonName(object);
            buttonName.AppendString(VString(kPopupButtonSuffix));
            VFormObject_runtime* button = FindObjectByName(buttonName);
            const VRect r = button != nullptr ? button->GetViewRect() : VRect{};
            ++fDispatching;
            (void)ChooseFromPopup(*dialog, object, array, GetWindow(), VPoint{r.x, r.y + r.height});
            --fDispatching;
            if (fShown != nullptr)
                WriteLiveTexts(*fShown, *this);
            return true;
        }
        if (fShown == nullptr || action.compare(0, prefix.size(), prefix) != 0)
            return saisierec_runtime::IAH_InvokeAction(inAction);
        const long index = std::strtol(action.c_str() + prefix.size(), nullptr, 10);
        if (index < 0 || size_t(index) >= fShown->fActions.size())
            return true;
        VRefPtr<V8ZDialog> dialog(fShown->fDialog);
        const VString object = fShown->fActions[size_t(index)];
        ++fDispatching;
        TakeChosenLines();
        // What the user left in the entries and check boxes is the
        // dialog's before its object fires.
        for (const auto& [name, variable] : fShown->fEntries) {
            const VString typed = GetObjectValueText(FindObjectByName(name));
            dialog->SetString(variable, typed, true);
            // The entry shows what was typed: a value the delegate gives it
            // next (an entry emptied once its text was taken) is written
            // into it, even one it showed before.
            for (ModelessDialogWindow::LiveText& text : fShown->fTexts)
                if (text.fObject.EqualToString(name, true)) {
                    text.fShown = typed;
                    text.fSet = true;
                }
        }
        for (const auto& [name, variable] : fShown->fChecks)
            dialog->SetLong(variable, CheckBoxValue(*this, name));
        dialog->DoObjectAction(object);
        --fDispatching;
        if (fShown != nullptr)
            WriteLiveTexts(*fShown, *this);
        return true;
    }

    // The form events of the window's objects are the dialog's too: a
    // click or double-click on a list, or on a check box that fires no
    // action, is a hit of its object, and a key typed into an entry its
    // keystroke cycle. A loop that runs the dialog cycle by cycle (the
    // wizards') hears them so; the buttons' actions come through
    // IAH_InvokeAction.
    bool CallCycle(int32_t inEvent, VFormObject* inObject, bool inFlag, int32_t* outResult) override
    {
        const bool ran = saisierec_runtime::CallCycle(inEvent, inObject, inFlag, outResult);
        auto* object = dynamic_cast<VFormObject_runtime*>(inObject);
        if (object != nullptr && fShown != nullptr && fShown->fDialog != nullptr)
            TellDialog(inEvent, object->GetName());
        return ran;
    }

    // A key pressed while no entry has the focus goes to the dialog's
    // delegate first (the debugger's stepping keys).
    bool HandleRowsEvent(VEvent& inEvent, const VPoint& inLocal) override
    {
        if (auto* mouse = dynamic_cast<VMouseEvent*>(&inEvent))
            NoteListPress(*mouse, inLocal);
        auto* key = dynamic_cast<VKeyEvent*>(&inEvent);
        if (key == nullptr || fShown == nullptr || fShown->fDialog == nullptr)
            return saisierec_runtime::HandleRowsEvent(inEvent, inLocal);
        VRefPtr<V8ZDialog> dialog(fShown->fDialog);
        ++fDispatching;
        const bool taken = dialog->DoKeyDown(*key);
        --fDispatching;
        if (taken && fShown != nullptr)
            WriteLiveTexts(*fShown, *this);
        return taken;
    }

    // A drag that starts from an object the dialog made draggable carries
    // what the dialog's delegate puts on the drag's pasteboard, and only
    // that: nothing put there, no drag.
    int32_t RunBeginDragEvent(VFormObject_runtime* inObject, const VPoint& inPressLocal) override
    {
        const int32_t result = saisierec_runtime::RunBeginDragEvent(inObject, inPressLocal);
        if (result != 0 || fShown == nullptr || fShown->fDialog == nullptr || inObject == nullptr ||
            !fShown->fDialog->IsObjectDraggable(inObject->GetName()))
            return result;
        // A press that turned into a drag is no click of the list.
        fPendingPress.reset();
        VFormDragContext* drag = GetCurrentFormDragContext();
        if (drag == nullptr)
            return 1;
        drag->GetScrap().ClearAllData();
        VRefPtr<V8ZDialog> dialog(fShown->fDialog);
        const VMouseEvent* pending = GetPendingMouseEvent();
        const VMouseEvent press(kEventSub_MouseDown, GetWindow(), VTickClock::GetTicks(),
                                GetWindow().LocalToGlobal(inPressLocal),
                                pending != nullptr ? pending->GetModifiers() : 0);
        ++fDispatching;
        dialog->DoObjectBeginDrag(inObject->GetName(), inObject, press);
        --fDispatching;
        return IsDone() || drag->GetScrap().GetKinds().empty() ? 1 : 0;
    }

    void IdleRows(uint32_t inNow) override
    {
        saisierec_runtime::IdleRows(inNow);
        // A press on a list that cannot turn into a drag is its click.
        if (fPendingPress && GetDragCandidate() == nullptr) {
            PendingPress press = std::move(*fPendingPress);
            fPendingPress.reset();
            DeliverListClick(press.fObject, *press.fPress);
        }
        if (fShown == nullptr || fShown->fDialog == nullptr)
            return;
        VRefPtr<V8ZDialog> dialog(fShown->fDialog);
        // A dialog that its timer ends closes its window after this pass.
        ++fDispatching;
        dialog->Idle();
        --fDispatching;
        if (fShown != nullptr)
            WriteLiveTexts(*fShown, *this);
    }

    // The window coming to the front, or leaving it, is the dialog's
    // activation or deactivation.
    void WindowActivated(bool inActive) override
    {
        if (fShown == nullptr || fShown->fDialog == nullptr)
            return;
        VRefPtr<V8ZDialog> dialog(fShown->fDialog);
        ++fDispatching;
        (void)dialog->DoCycle(inActive ? kFormEvent_Activate : kFormEvent_Deactivate);
        --fDispatching;
        if (fShown != nullptr)
            WriteLiveTexts(*fShown, *this);
    }

    // The press on a row of a list that could start a drag is its click
    // once released without a drag.
    void DragCandidateReleased(VFormObject_runtime* inPressed) override
    {
        std::optional<PendingPress> press = std::move(fPendingPress);
        fPendingPress.reset();
        if (press && inPressed != nullptr && inPressed->GetName().EqualToString(press->fObject, true))
            DeliverListClick(press->fObject, *press->fPress);
    }

private:
    // A press on a hierarchical list of the dialog, told to the dialog's
    // delegate once the list took it (its selection is the clicked item's):
    // at the next idle pass, or for a press on a row that may start a drag
    // at its release, unless it turned into a drag.
    struct PendingPress {
        VString fObject;
        VRefPtr<VMouseEvent> fPress;
    };

    void NoteListPress(const VMouseEvent& inMouse, const VPoint& inLocal)
    {
        if (inMouse.GetSubKind() != kEventSub_MouseDown || fShown == nullptr)
            return;
        VFormObject_runtime* object = HitTest(inLocal);
        // A contextual click on a thumbnail chooser is the delegate's too
        // (the object library's context menu), once the chooser took it.
        if (dynamic_cast<VFormObject_Chooser*>(object) != nullptr && inMouse.IsContextualClick()) {
            auto press = AdoptRef(new VMouseEvent(kEventSub_MouseDown, inMouse.GetWindow(), inMouse.GetTicks(),
                                                  inMouse.GetPosition(), inMouse.GetModifiers(), true));
            press->SetButton(inMouse.GetButton());
            press->SetClickCount(inMouse.GetClickCount());
            fPendingPress = PendingPress{object->GetName(), press};
            return;
        }
        if (dynamic_cast<VFormObject_Tree*>(object) == nullptr)
            return;
        for (const ModelessDialogWindow::TreeList& tree : fShown->fTrees)
            if (tree.fObject.EqualToString(object->GetName(), true)) {
                auto press = AdoptRef(new VMouseEvent(kEventSub_MouseDown, inMouse.GetWindow(), inMouse.GetTicks(),
                                                      inMouse.GetPosition(), inMouse.GetModifiers(),
                                                      inMouse.IsContextualClick()));
                press->SetButton(inMouse.GetButton());
                press->SetClickCount(inMouse.GetClickCount());
                fPendingPress = PendingPress{tree.fObject, press};
                return;
            }
    }

    // The line chosen in each list of the dialog's lines becomes its
    // variable's value (the first chosen, 0 for none).
    void TakeChosenLines()
    {
        if (fShown == nullptr || fShown->fDialog == nullptr)
            return;
        for (const ModelessDialogWindow::TreeList& tree : fShown->fTrees) {
            if (!tree.fLines)
                continue;
            const std::vector<int32_t> chosen = SelectedItemRefs(*this, tree.fObject);
            fShown->fDialog->SetLong(tree.fVariable, chosen.empty() ? 0 : chosen.front());
        }
    }

    void TellDialog(int32_t inEvent, const VString& inObject)
    {
        const bool click = inEvent == kFormEvent_Click || inEvent == kFormEvent_DoubleClick;
        if (!click && inEvent != kFormEvent_BeforeKeystroke)
            return;
        const auto named = [&](const std::pair<VString, VString>& inPair) {
            return inPair.first.EqualToString(inObject, true);
        };
        const bool list = std::any_of(
            fShown->fTrees.begin(), fShown->fTrees.end(),
            [&](const ModelessDialogWindow::TreeList& inTree) { return inTree.fObject.EqualToString(inObject, true); });
        const bool action = std::any_of(fShown->fActions.begin(), fShown->fActions.end(), [&](const VString& inAction) {
            return inAction.EqualToString(inObject, true);
        });
        const auto check = std::find_if(fShown->fChecks.begin(), fShown->fChecks.end(), named);
        const auto entry = std::find_if(fShown->fEntries.begin(), fShown->fEntries.end(), named);
        VRefPtr<V8ZDialog> dialog(fShown->fDialog);
        ++fDispatching;
        if (click && list) {
            TakeChosenLines();
            dialog->DoObjectClicked(inObject, inEvent);
        } else if (inEvent == kFormEvent_Click && !action && check != fShown->fChecks.end()) {
            dialog->SetLong(check->second, CheckBoxValue(*this, inObject));
            dialog->DoObjectClicked(inObject, inEvent);
        } else if (inEvent == kFormEvent_BeforeKeystroke && entry != fShown->fEntries.end()) {
            (void)dialog->DoCycle(kFormEvent_BeforeKeystroke, entry->second);
        } else {
            --fDispatching;
            return;
        }
        --fDispatching;
        if (fShown != nullptr)
            WriteLiveTexts(*fShown, *this);
    }

    void DeliverListClick(const VString& inObject, VMouseEvent& ioPress)
    {

        if (fShown == nullptr || fShown->fDialog == nullptr)
            return;
        VRefPtr<V8ZDialog> dialog(fShown->fDialog);
        I8ZDialogDelegate* delegate = dialog->GetDelegate();
        if (delegate == nullptr)
            return;
        ++fDispatching;
        delegate->DoObjectMouseEvent(dialog.Get(), FindObjectByName(inObject), ioPress);
        --fDispatching;
        if (fShown != nullptr)
            WriteLiveTexts(*fShown, *this);
    }

    ModelessDialogWindow* fShown;
    int32_t fDispatching = 0;
    std::optional<PendingPress> fPendingPress;
};

// The focus the dialog asked for goes to the object of the window that
// shows the variable; the range asked for is selected in the focused text.
void TakeFocusRequests(const ModelessDialogWindow& inWindow, V8ZDialog& ioDialog, saisierec_runtime& ioEntry)
{
    VString variable;
    if (ioDialog.TakeFocusRequest(variable)) {
        VFormObject_runtime* target = nullptr;
        for (const ModelessDialogWindow::LiveText& text : inWindow.fTexts)
            if (text.fVariable.EqualToString(variable, true)) {
                target = ioEntry.FindObjectByName(text.fObject);
                break;
            }
        if (target != nullptr)
            (void)ioEntry.MoveFocus(target);
    }
    int32_t start = 0, end = 0;
    if (ioDialog.TakeTextSelectionRequest(start, end))
        if (auto* text = dynamic_cast<VFormObject_TextEdit*>(ioEntry.GetFocus()))
            text->Select(start, end);
}

// The hierarchical lists show the list their variable refers to now.
void FollowTreeLists(ModelessDialogWindow& ioWindow, saisierec_runtime& ioEntry)
{
    for (const std::unique_ptr<ArrayListView>& list : ioWindow.fArrayLists) {
        auto* view = dynamic_cast<VFormObject_listView*>(ioEntry.FindObjectByName(list->GetObjectName()));
        if (view != nullptr && view->GetDelegate() == list.get() && view->GetTreeView() != nullptr)
            list->Follow(view);
    }
    // A list the dialog changed outside the window's events (a field moved
    // from one list to the other) takes its new rows: the list measures
    // them again (its view is as tall as its rows, so a list that was
    // empty when shown would stay blank) and is drawn again.
    const uint64_t stamp = VTree::GetChangeStamp();
    const bool changed = stamp != ioWindow.fTreeStamp;
    ioWindow.fTreeStamp = stamp;
    for (ModelessDialogWindow::TreeList& tree : ioWindow.fTrees) {
        auto* list = dynamic_cast<VFormObject_Tree*>(ioEntry.FindObjectByName(tree.fObject));
        if (list == nullptr)
            continue;
        const int32_t reference = tree.fLines ? tree.fLines->GetTreeRef() : ioWindow.fDialog->GetLong(tree.fVariable);
        if (reference != tree.fShown) {
            list->SetupObjectFinale(reference, true);
            tree.fShown = reference;
        } else if (changed) {
            list->ObjectTouched();
            list->Synchronize();
        }
    }
}

void WriteLiveTexts(ModelessDialogWindow& ioWindow, saisierec_runtime& ioEntry)
{
    V8ZDialog* dialog = ioWindow.fDialog;
    if (dialog == nullptr || ioEntry.IsDone())
        return;
    for (ModelessDialogWindow::LiveText& text : ioWindow.fTexts) {
        VString now;
        if (text.fChosenElement)
            now = ChosenElement(*dialog, text.fVariable);
        else
            (void)dialog->GetString(text.fVariable, now);
        if (text.fSet && now.EqualToString(text.fShown, true))
            continue;
        text.fShown = now;
        text.fSet = true;
        SetEntryText(ioEntry, text.fObject, text.fWrapAt > 0 ? WrapText(now, text.fWrapAt) : now);
    }
    for (ModelessDialogWindow::LivePicture& picture : ioWindow.fPictures) {
        VPicture now;
        (void)dialog->GetPicture(picture.fVariable, now);
        if (now.SharesDataWith(picture.fShown) || (now.IsPictEmpty() && picture.fShown.IsPictEmpty()))
            continue;
        picture.fShown = now;
        SetPictureValue(ioEntry, picture.fObject, now);
    }
    FollowTreeLists(ioWindow, ioEntry);
    // The buttons and check boxes are enabled as the dialog has them now:
    // its cycles enable a button once what it acts on is chosen.
    const auto followEnabled = [&](const VString& inName) {
        VFormObject_runtime* object = ioEntry.FindObjectByName(inName);
        const bool enabled = dialog->GetEnabled(inName, false);
        if (object != nullptr && object->IsEnabled() != enabled)
            object->SetEnabled(enabled);
    };
    for (const VString& name : ioWindow.fActions)
        followEnabled(name);
    for (const auto& check : ioWindow.fChecks)
        followEnabled(check.first);
    for (const ModelessDialogWindow::ToolChoice& choice : ioWindow.fToolChoices) {
        VFormObject_runtime* object = ioEntry.FindObjectByName(choice.fButton);
        const bool enabled = dialog->GetEnabled(choice.fObject, false);
        if (object != nullptr && object->IsEnabled() != enabled)
            object->SetEnabled(enabled);
    }
    const int32_t page = std::max<int32_t>(1, dialog->GetPage());
    if (page != ioWindow.fPage && page <= std::max<int32_t>(1, ioEntry.GetPageCount())) {
        ioWindow.fPage = page;
        (void)ioEntry.ShowPage(page);
    }
    TakeFocusRequests(ioWindow, *dialog, ioEntry);
}

// The delegate of a list of the dialog, a list box or a plug-in area that
// its delegate runs as a list view, null for other objects (a list whose
// variable names the list it shows shows it so when the delegate runs it).
IListViewDelegate* ListViewDelegateOf(V8ZDialog& ioDialog, const VDialogFormInfo::Object& inObject,
                                      uint32_t& outOptions)
{
    const bool list = inObject.fType.EqualToString(VString("list"), false);
    // A list box shows only when its delegate runs it as a list view.
    const bool listBox = inObject.fType.EqualToString(VString("listbox"), false);
    if (!list && !listBox && !inObject.fType.EqualToString(VString("plugin"), false))
        return nullptr;
    I8ZDialogDelegate* delegate = ioDialog.GetDelegate();
    outOptions = 0;
    return delegate != nullptr ? delegate->GetListViewDelegate(&ioDialog, inObject.fName, outOptions) : nullptr;
}

// The list views get their delegates and options once the form is loaded;
// one that the loading already opened opens again, with its outline made
// for them.
void AttachListViews(const ModelessDialogWindow& inWindow, saisierec_runtime& ioEntry)
{
    for (const ModelessDialogWindow::ListView& list : inWindow.fLists) {
        auto* view = dynamic_cast<VFormObject_listView*>(ioEntry.FindObjectByName(list.fObject));
        if (view == nullptr)
            continue;
        view->SetDelegate(list.fDelegate);
        view->SetOptions(list.fOptions);
        if (view->IsPageOpened()) {
            const int32_t page = ioEntry.GetCurrentPage();
            view->PageClosed(page);
            view->PageOpened(page);
        }
    }
}

// The list views let go of their delegates, which get their rows back now:
// the window may close after the dialog and its delegate went.
void DetachListViews(const ModelessDialogWindow& inWindow, saisierec_runtime& ioEntry)
{
    for (const ModelessDialogWindow::ListView& list : inWindow.fLists) {
        auto* view = dynamic_cast<VFormObject_listView*>(ioEntry.FindObjectByName(list.fObject));
        if (view == nullptr || view->GetDelegate() != list.fDelegate)
            continue;
        if (view->GetTreeView() != nullptr)
            list.fDelegate->DoPageClosed(view);
        view->SetDelegate(nullptr);
    }
}

// The width of a button for its title.
double ButtonWidthFor(const VString& inTitle) { return std::max(kButtonWidth, 8.0 * double(inTitle.GetLength()) + 24); }

// The full path of a picture of the application's resources folder, as a
// form's picture reference; empty when the file is not there.
VString ResourcePictureReference(const VString& inRelative)
{
    VRefPtr<VFolder> resources = AdoptRef(V8ZLocalizationManager::RetainApplicationResourcesFolder());
    if (!resources || inRelative.IsEmpty())
        return VString();
    std::string path = resources->GetPath().GetPath().ToStdString();
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += inRelative.ToStdString();
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) ? VString(path.c_str()) : VString();
}

// A tool bar button that shows a picture, its name as its tip.
void PictureToolButton(VJSONObject& ioObject, const VString& inPicture, const VString& inTip)
{
    (void)ioObject.SetProperty(VString("type"), VJSONValue(VString("button")));
    (void)ioObject.SetProperty(VString("style"), VJSONValue(VString("bevel")));
    (void)ioObject.SetProperty(VString("icon"), VJSONValue(inPicture));
    (void)ioObject.SetProperty(VString("textPlacement"), VJSONValue(VString("center")));
    (void)ioObject.SetProperty(VString("text"), VJSONValue(VString()));
    (void)ioObject.SetProperty(VString("tooltip"), VJSONValue(inTip));
    (void)ioObject.SetProperty(VString("focusable"), VJSONValue::Bool(false));
}

// The width of a tool bar button that shows its whole title.
double ToolButtonWidthFor(const VString& inTitle)
{
    return std::max(kToolButtonWidth, std::ceil(double(inTitle.GetLength()) * kToolCharWidth + kToolButtonInsets));
}

// The measures a window's form is laid out with: the usual rows of the
// window's width, or the compact tool bar at the dialog's least size.
struct FlowMeasures {
    bool fToolbar = false;
    double fFormWidth = kWindowFormWidth;
    // The height of the whole form in a tool bar layout (0: the tool bar
    // and an area of the usual height).
    double fFormHeight = 0;
    double fMargin = kMargin;
    double fGap = kGap;
    double fRowHeight = kButtonHeight;
};

FlowMeasures MeasuresFor(const V8ZDialog& inDialog, const VDialogFormInfo& inInfo)
{
    FlowMeasures m;
    if (!inInfo.IsToolbarLayout())
        return m;
    m.fToolbar = true;
    if (inDialog.GetWindowLeastWidth() > 0)
        m.fFormWidth = inDialog.GetWindowLeastWidth();
    m.fFormHeight = std::max(0.0, inDialog.GetWindowLeastHeight());
    m.fMargin = kToolMargin;
    m.fGap = kToolGap;
    m.fRowHeight = kToolHeight;
    return m;
}

// The colours and font the dialog's code gave an object, on the window's
// object (where the window's layout did not set them itself).
void CopyObjectStyle(const V8ZDialog& inDialog, const VString& inName, VJSONObject& ioObject)
{
    static const char* const kKeys[] = {"stroke",     "fill",      "fontFamily",    "fontSize",
                                        "fontWeight", "fontStyle", "textDecoration"};
    for (const char* key : kKeys) {
        VJSONValue value;
        if (!ioObject.HasProperty(VString(key)) && inDialog.GetObjectAttribute(inName, false, VString(key), value))
            (void)ioObject.SetProperty(VString(key), value);
    }
}

// The form of a dialog in a window of its own: on each page (and on all,
// page 0) its buttons, radio buttons and check boxes in rows, its texts,
// entries, its pop-up menus of a text array (the chosen element and a
// button that shows the menu), its list views, and the areas that show a
// text its delegate gives under the area's name, one under the other.
// A dialog laid out as a tool bar has its buttons, pop-ups and texts in
// tight rows of small controls, and its hosted areas under them taking
// the rest of the window at its least size.
// Objects the window cannot show (decorating pictures, lists of arrays) are left out;
// null when that leaves nothing.
// The last list of a page grows with the window, down and across; what
// lies below it on the page moves down with its bottom, and the objects as
// wide as the window grow across with it.
void GrowWithTheWindow(VJSONObject& ioList, VJSONObject& ioPage, double inWidth)
{
    double listTop = 0, listHeight = 0;
    (void)ioList.GetPropertyAsNumber(VString("top"), listTop);
    (void)ioList.GetPropertyAsNumber(VString("height"), listHeight);
    (void)ioPage.ForEachProperty([&](const VString&, const VJSONValue& inObject) {
        VJSONObject* object = inObject.GetObject();
        if (object == nullptr)
            return true;
        double top = 0, width = 0;
        (void)object->GetPropertyAsNumber(VString("top"), top);
        (void)object->GetPropertyAsNumber(VString("width"), width);
        if (width >= inWidth)
            (void)object->SetProperty(VString("sizingX"), VJSONValue(VString("grow")));
        if (object != &ioList && top >= listTop + listHeight)
            (void)object->SetProperty(VString("sizingY"), VJSONValue(VString("move")));
        return true;
    });
    (void)ioList.SetProperty(VString("sizingX"), VJSONValue(VString("grow")));
    (void)ioList.SetProperty(VString("sizingY"), VJSONValue(VString("grow")));
}

VRefPtr<VJSONObject> LayOutWindowForm(V8ZDialog& ioDialog, ModelessDialogWindow& ioWindow)
{
    const VDialogFormInfo* info = ioDialog.GetFormInfo();
    if (info == nullptr)
        return nullptr;
    const int32_t pageCount = std::max<int32_t>(1, info->GetPageCount());
    std::vector<VRefPtr<VJSONObject>> pageObjects;
    for (int32_t page = 0; page <= pageCount; ++page) {
        pageObjects.push_back(AdoptRef(new (std::nothrow) VJSONObject));
        if (!pageObjects.back())
            return nullptr;
    }
    const FlowMeasures m = MeasuresFor(ioDialog, *info);
    const double margin = m.fMargin, gap = m.fGap;
    const double width = m.fFormWidth - 2 * margin;
    double commonTop = margin, bottom = margin;
    int32_t shownCount = 0;
    uint32_t options = 0;
    // The hosted areas of a tool bar layout, placed once the rows are.
    std::vector<VRefPtr<VJSONObject>> areasUnderBar;
    // The lists of each page, in their order: the last one grows with the
    // window.
    std::vector<VRefPtr<VJSONObject>> pageLists;
    for (int32_t page = 0; page <= pageCount; ++page) {
        pageLists.clear();
        double top = page == 0 ? margin : commonTop;
        double rowLeft = margin;   // the next control of a row; margin: none yet
        auto endRow = [&] {
            if (rowLeft > margin)
                top += m.fRowHeight + gap;
            rowLeft = margin;
        };
        // Where the next control of a row of this width goes: on a new row
        // when the current one has no room left.
        auto placeInRow = [&](double inWidth, double inSlack) {
            if (rowLeft > margin && rowLeft + inWidth > margin + width + inSlack)
                endRow();
        };
        for (const VDialogFormInfo::Object& o : info->GetObjects()) {
            if (o.fPage != page || !ioDialog.GetVisible(o.fName, false))
                continue;
            auto object = AdoptRef(new (std::nothrow) VJSONObject);
            if (!object)
                return nullptr;
            const bool isButton = o.fType.EqualToString(VString("button"), false);
            const bool isRadio = o.fType.EqualToString(VString("radio"), false);
            const bool isCheck = o.fType.EqualToString(VString("checkbox"), false);
            const VString picture = m.fToolbar ? ResourcePictureReference(o.fIcon) : VString();
            if (isButton && !picture.IsEmpty()) {
                VString title;
                (void)ioDialog.GetTitle(o.fName, false, title);
                if (title.IsEmpty())
                    title = o.fTitle;
                placeInRow(kToolIconWidth, 0);
                PictureToolButton(*object, picture, title);
                if (!ioDialog.GetEnabled(o.fName, false))
                    (void)object->SetProperty(VString("enabled"), VJSONValue::Bool(false));
                VString action(kDialogActionPrefix);
                action.AppendString(VString(std::to_string(ioWindow.fActions.size()).c_str()));
                (void)object->SetProperty(VString("action"), VJSONValue(action));
                ioWindow.fActions.push_back(o.fName);
                SetBox(*object, rowLeft, top, kToolIconWidth, m.fRowHeight);
                rowLeft += kToolIconWidth + gap;
            } else if (m.fToolbar && o.fType.EqualToString(VString("popup"), false) && !o.fIcons.empty() &&
                       !o.fVariable.IsEmpty()) {
                // A tool bar's pop-up of tools: each choice a button of its
                // own, with its picture and its name as its tip; a click
                // chooses it.
                std::vector<VString> elements;
                (void)ioDialog.GetTextArray(o.fVariable, elements);
                const bool enabled = ioDialog.GetEnabled(o.fName, false);
                for (size_t n = 0; n < elements.size() && n < o.fIcons.size(); ++n) {
                    // No picture named: a choice without a button; a
                    // picture the resources lack: its name on the button.
                    if (o.fIcons[n].IsEmpty())
                        continue;
                    const VString choicePicture = ResourcePictureReference(o.fIcons[n]);
                    auto button = AdoptRef(new (std::nothrow) VJSONObject);
                    if (!button)
                        return nullptr;
                    const double buttonWidth =
                        choicePicture.IsEmpty() ? ToolButtonWidthFor(elements[n]) : kToolIconWidth;
                    placeInRow(buttonWidth, 0);
                    if (choicePicture.IsEmpty()) {
                        (void)button->SetProperty(VString("type"), VJSONValue(VString("button")));
                        (void)button->SetProperty(VString("text"), VJSONValue(elements[n]));
                        (void)button->SetProperty(VString("focusable"), VJSONValue::Bool(false));
                    } else {
                        PictureToolButton(*button, choicePicture, elements[n]);
                    }
                    if (!enabled)
                        (void)button->SetProperty(VString("enabled"), VJSONValue::Bool(false));
                    VString action(kDialogToolPrefix);
                    action.AppendString(VString(std::to_string(ioWindow.fToolChoices.size()).c_str()));
                    (void)button->SetProperty(VString("action"), VJSONValue(action));
                    VString buttonName(o.fName);
                    buttonName.AppendString(VString(("." + std::to_string(n + 1)).c_str()));
                    ioWindow.fToolChoices.push_back({buttonName, o.fName, o.fVariable, int32_t(n + 1)});
                    SetBox(*button, rowLeft, top, buttonWidth, m.fRowHeight);
                    (void)pageObjects[size_t(pageCount == 1 ? 1 : page)]->SetProperty(buttonName,
                                                                                      VJSONValue(button.Get()));
                    rowLeft += buttonWidth + gap;
                }
                ++shownCount;
                continue;
            } else if (isButton || ((isRadio || isCheck) && !o.fVariable.IsEmpty())) {
                VString title;
                (void)ioDialog.GetTitle(o.fName, false, title);
                if (title.IsEmpty())
                    title = o.fName;
                // A tool bar's button as wide as its whole title.
                const double w = m.fToolbar ? ToolButtonWidthFor(title) : ButtonWidthFor(title);
                placeInRow(w, 0);
                (void)object->SetProperty(VString("type"), VJSONValue(o.fType));
                (void)object->SetProperty(VString("text"), VJSONValue(title));
                (void)object->SetProperty(VString("focusable"), VJSONValue::Bool(false));
                if (isRadio)
                    (void)object->SetProperty(VString("radioGroup"), VJSONValue(RadioGroupOf(o)));
                if (!ioDialog.GetEnabled(o.fName, false))
                    (void)object->SetProperty(VString("enabled"), VJSONValue::Bool(false));
                if (isButton || !o.fAction.IsEmpty()) {
                    VString action(kDialogActionPrefix);
                    action.AppendString(VString(std::to_string(ioWindow.fActions.size()).c_str()));
                    (void)object->SetProperty(VString("action"), VJSONValue(action));
                    ioWindow.fActions.push_back(o.fName);
                }
                if (!isButton)
                    ioWindow.fChecks.emplace_back(o.fName, o.fVariable);
                SetBox(*object, rowLeft, top, w, m.fRowHeight);
                rowLeft += w + gap;
            } else if (m.fToolbar && o.fType.EqualToString(VString("text"), false)) {
                // A text of the tool bar: one line in a cell of the row.
                placeInRow(kToolTextWidth, 0);
                if (o.fVariable.IsEmpty()) {
                    VString text;
                    (void)ioDialog.GetTitle(o.fName, false, text);
                    if (text.IsEmpty())
                        continue;
                    (void)object->SetProperty(VString("type"), VJSONValue(VString("text")));
                    (void)object->SetProperty(VString("text"), VJSONValue(text));
                } else {
                    (void)object->SetProperty(VString("type"), VJSONValue(VString("input")));
                    (void)object->SetProperty(VString("enterable"), VJSONValue::Bool(false));
                    (void)object->SetProperty(VString("focusable"), VJSONValue::Bool(false));
                    (void)object->SetProperty(VString("borderStyle"), VJSONValue(VString("none")));
                    ioWindow.fTexts.push_back({o.fName, o.fVariable, VString(), false});
                }
                SetBox(*object, rowLeft, top, kToolTextWidth, m.fRowHeight);
                rowLeft += kToolTextWidth + gap;
            } else if (o.fType.EqualToString(VString("text"), false)) {
                endRow();
                if (o.fVariable.IsEmpty()) {
                    VString text;
                    (void)ioDialog.GetTitle(o.fName, false, text);
                    if (text.IsEmpty())
                        continue;
                    const double height = kTextLineHeight * LineCount(text);
                    (void)object->SetProperty(VString("type"), VJSONValue(VString("text")));
                    (void)object->SetProperty(VString("text"), VJSONValue(text));
                    SetBox(*object, margin, top, width, height);
                    top += height + gap;
                } else {
                    // Its text follows the variable, wrapped at the
                    // window's width: as tall as the text it holds when
                    // the window opens (an error's message) needs.
                    VString now;
                    (void)ioDialog.GetString(o.fVariable, now);
                    const size_t wrapAt = CharactersAtWidth(width);
                    const int32_t lines = std::max(1, LineCount(WrapText(now, wrapAt), 0));
                    const double height = lines > 1 ? kTextLineHeight * lines + 5 : kEntryHeight;
                    (void)object->SetProperty(VString("type"), VJSONValue(VString("input")));
                    (void)object->SetProperty(VString("enterable"), VJSONValue::Bool(false));
                    (void)object->SetProperty(VString("focusable"), VJSONValue::Bool(false));
                    (void)object->SetProperty(VString("borderStyle"), VJSONValue(VString("none")));
                    if (lines > 1)
                        (void)object->SetProperty(VString("multiline"), VJSONValue(VString("yes")));
                    SetBox(*object, margin, top, width, height);
                    top += height + gap;
                    ioWindow.fTexts.push_back({o.fName, o.fVariable, VString(), false, false, wrapAt});
                }
            } else if (o.fType.EqualToString(VString("picture"), false) && !o.fVariable.IsEmpty()) {
                // A picture variable; the pictures without one only
                // decorate the dialog.
                endRow();
                PictureObject(*object, margin, top);
                top += kPictureSide + gap;
                ioWindow.fPictures.push_back({o.fName, o.fVariable, VPicture()});
            } else if (VFormObject_Chooser::IsChooserName(o.fName)) {
                // A thumbnail chooser the dialog's delegate fills: the
                // width of the window, no text of its own.
                endRow();
                (void)object->SetProperty(VString("type"), VJSONValue(VString("input")));
                SetBox(*object, margin, top, width, kChooserAreaHeight);
                top += kChooserAreaHeight + gap;
                ioWindow.fDelegateObjects.push_back(o.fName);
            } else if (VFormObject_Control::FindDialogObjectMaker(o.fName) != nullptr) {
                // An object whose kind a library above the forms registered
                // under its name: an area the width of the window, which
                // the form runtime builds as that kind, and which grows
                // with the window.
                endRow();
                (void)object->SetProperty(VString("type"), VJSONValue(VString("input")));
                (void)object->SetProperty(VString("sizingX"), VJSONValue(VString("grow")));
                (void)object->SetProperty(VString("sizingY"), VJSONValue(VString("grow")));
                if (m.fToolbar) {
                    areasUnderBar.push_back(object);
                } else {
                    // The height its form asks for, as tall as an editing
                    // area otherwise.
                    const double height = o.fHeight > 0 ? o.fHeight : kHostedAreaHeight;
                    SetBox(*object, margin, top, width, height);
                    top += height + gap;
                }
                ioWindow.fDelegateObjects.push_back(o.fName);
            } else if ((o.fType.EqualToString(VString("input"), false) ||
                        o.fType.EqualToString(VString("password"), false)) &&
                       !o.fVariable.IsEmpty()) {
                endRow();
                // One line, unless the form asks for several: a text of
                // many lines (a method's code) that grows with the window.
                const bool multiline = o.fMultiline && !o.fType.EqualToString(VString("password"), false);
                (void)object->SetProperty(VString("type"), VJSONValue(VString("input")));
                (void)object->SetProperty(VString("multiline"), VJSONValue(VString(multiline ? "yes" : "no")));
                if (o.fType.EqualToString(VString("password"), false))
                    (void)object->SetProperty(VString("fontFamily"), VJSONValue(VString("%password")));
                if (multiline) {
                    (void)object->SetProperty(VString("scrollbarVertical"), VJSONValue(VString("automatic")));
                    (void)object->SetProperty(VString("sizingX"), VJSONValue(VString("grow")));
                    (void)object->SetProperty(VString("sizingY"), VJSONValue(VString("grow")));
                }
                const double height = multiline ? kWindowMultilineEntryHeight : kEntryHeight;
                SetBox(*object, margin, top, width, height);
                top += height + gap;
                ioWindow.fEntries.emplace_back(o.fName, o.fVariable);
                ioWindow.fTexts.push_back({o.fName, o.fVariable, VString(), false});
            } else if (o.fType.EqualToString(VString("popup"), false) && !o.fVariable.IsEmpty()) {
                // The chosen element, and the button beside it that shows
                // the menu of the array's elements: three to a row, as the
                // buttons go.
                const VString title("\u2026");
                const double w = m.fToolbar ? kToolPopupButtonWidth : kPopupButtonWidth;
                double block = m.fToolbar ? kToolPopupWidth : std::floor((width - 2 * gap) / 3);
                if (m.fToolbar) {
                    // Wide enough for its longest choice.
                    std::vector<VString> elements;
                    (void)ioDialog.GetTextArray(o.fVariable, elements);
                    for (const VString& element : elements)
                        block = std::max(block, ToolButtonWidthFor(element) + w + 1);
                }
                placeInRow(block, 0.5);
                (void)object->SetProperty(VString("type"), VJSONValue(VString("input")));
                (void)object->SetProperty(VString("enterable"), VJSONValue::Bool(false));
                (void)object->SetProperty(VString("focusable"), VJSONValue::Bool(false));
                SetBox(*object, rowLeft, top, block - w - (m.fToolbar ? 1 : 4), kEntryHeight);
                ioWindow.fTexts.push_back({o.fName, o.fVariable, VString(), false, true});
                auto button = AdoptRef(new (std::nothrow) VJSONObject);
                if (!button)
                    return nullptr;
                VString action(kDialogPopupPrefix);
                action.AppendString(VString(std::to_string(ioWindow.fPopups.size()).c_str()));
                ioWindow.fPopups.emplace_back(o.fName, o.fVariable);
                (void)button->SetProperty(VString("type"), VJSONValue(VString("button")));
                (void)button->SetProperty(VString("text"), VJSONValue(title));
                (void)button->SetProperty(VString("focusable"), VJSONValue::Bool(false));
                (void)button->SetProperty(VString("action"), VJSONValue(action));
                if (!ioDialog.GetEnabled(o.fName, false))
                    (void)button->SetProperty(VString("enabled"), VJSONValue::Bool(false));
                SetBox(*button, rowLeft + block - w, top, w, m.fRowHeight);
                VString buttonName(o.fName);
                buttonName.AppendString(VString(kPopupButtonSuffix));
                (void)pageObjects[size_t(pageCount == 1 ? 1 : page)]->SetProperty(buttonName, VJSONValue(button.Get()));
                rowLeft += block + gap;
            } else if (o.fType.EqualToString(VString("plugin"), false) && !o.fAreaKind.IsEmpty() &&
                       ListViewDelegateOf(ioDialog, o, options) == nullptr) {
                // A plug-in area of a kind the form runtime builds (the
                // administration's graphs): the width of the window, which
                // the dialog's delegate drives once the window made it.
                endRow();
                (void)object->SetProperty(VString("type"), VJSONValue(VString("plugin")));
                (void)object->SetProperty(VString("pluginAreaKind"), VJSONValue(o.fAreaKind));
                SetBox(*object, margin, top, width, kAreaHeight);
                top += kAreaHeight + gap;
                ioWindow.fDelegateObjects.push_back(o.fName);
            } else if (IListViewDelegate* list = ListViewDelegateOf(ioDialog, o, options)) {
                // A list view whose outline the list's delegate fills and
                // runs.
                endRow();
                (void)object->SetProperty(VString("type"), VJSONValue(VString("plugin")));
                (void)object->SetProperty(VString("pluginAreaKind"), VJSONValue(VString(kListViewAreaKind)));
                SetBox(*object, margin, top, width, kListAreaHeight);
                top += kListAreaHeight + gap;
                ioWindow.fLists.push_back({o.fName, list, options});
                pageLists.push_back(object);
            } else if (o.fType.EqualToString(VString("listbox"), false) && !o.fVariable.IsEmpty() &&
                       !ColumnsOf(*info, o.fName).empty()) {
                // A list box of the dialog's arrays, as a list view the
                // window runs.
                endRow();
                auto view = std::make_unique<ArrayListView>(&ioDialog, o.fName, o.fVariable, ColumnsOf(*info, o.fName));
                (void)object->SetProperty(VString("type"), VJSONValue(VString("plugin")));
                (void)object->SetProperty(VString("pluginAreaKind"), VJSONValue(VString(kListViewAreaKind)));
                SetBox(*object, margin, top, width, kTreeListHeight);
                top += kTreeListHeight + gap;
                pageLists.push_back(object);
                ioWindow.fLists.push_back(
                    {o.fName, view.get(),
                     uint32_t(kTVStyle_Selectable | kTVStyle_MultipleSelection | kTVStyle_TwoColumns)});
                ioWindow.fArrayLists.push_back(std::move(view));
            } else if (o.fType.EqualToString(VString("list"), false) && !o.fVariable.IsEmpty() &&
                       ioDialog.GetArraySize(o.fVariable) < 0) {
                // The list the dialog's variable refers to, set once the form
                // is open; its clicks go to the dialog's delegate, and an
                // object the dialog made draggable drags its rows.
                endRow();
                (void)object->SetProperty(VString("type"), VJSONValue(VString("list")));
                if (ioDialog.IsObjectDraggable(o.fName))
                    (void)object->SetProperty(VString("dragging"), VJSONValue(VString("custom")));
                SetBox(*object, margin, top, width, kTreeListHeight);
                top += kTreeListHeight + gap;
                pageLists.push_back(object);
                VRefPtr<VTree> lines;
                if (!ItemLinesOf(ioDialog, o.fVariable, lines))
                    return nullptr;
                ioWindow.fTrees.push_back({o.fName, o.fVariable, 0, lines});
            } else if ((o.fType.EqualToString(VString("list"), false) && o.fVariable.IsEmpty()) ||
                       o.fType.EqualToString(VString("plugin"), false)) {
                // The text its delegate gives under the area's name, read
                // only and scrolled.
                endRow();
                const double height = o.fType.EqualToString(VString("plugin"), false) ? kAreaHeight : kListAreaHeight;
                (void)object->SetProperty(VString("type"), VJSONValue(VString("input")));
                (void)object->SetProperty(VString("enterable"), VJSONValue::Bool(false));
                (void)object->SetProperty(VString("focusable"), VJSONValue::Bool(false));
                (void)object->SetProperty(VString("multiline"), VJSONValue(VString("yes")));
                (void)object->SetProperty(VString("scrollbarVertical"), VJSONValue(VString("automatic")));
                SetBox(*object, margin, top, width, height);
                top += height + gap;
                ioWindow.fTexts.push_back({o.fName, o.fName, VString(), false});
            } else {
                continue;
            }
            CopyObjectStyle(ioDialog, o.fName, *object);
            // A dialog of one page has all its objects on it.
            (void)pageObjects[size_t(pageCount == 1 ? 1 : page)]->SetProperty(o.fName, VJSONValue(object.Get()));
            ++shownCount;
        }
        endRow();
        if (page == 0)
            commonTop = top;
        bottom = std::max(bottom, top);
        if (!pageLists.empty() && !m.fToolbar)
            GrowWithTheWindow(*pageLists.back(), *pageObjects[size_t(pageCount == 1 ? 1 : page)], width);
    }
    // The hosted areas under the tool bar, one under the other, share what
    // the least size leaves them (the usual height each without one).
    if (!areasUnderBar.empty()) {
        const double count = double(areasUnderBar.size());
        const double rest =
            m.fFormHeight > 0 ? m.fFormHeight - margin - bottom - gap * (count - 1) : count * kHostedAreaHeight;
        const double height = std::max(kToolAreaLeastHeight, std::floor(rest / count));
        for (const VRefPtr<VJSONObject>& area : areasUnderBar) {
            SetBox(*area, margin, bottom, width, height);
            bottom += height + gap;
        }
    }
    // A window with nothing the user could see or use is not opened.
    if (shownCount == 0)
        return nullptr;
    auto pages = AdoptRef(new (std::nothrow) VJSONArray);
    auto form = AdoptRef(new (std::nothrow) VJSONObject);
    if (!pages || !form)
        return nullptr;
    for (int32_t page = 0; page <= pageCount; ++page) {
        auto holder = AdoptRef(new (std::nothrow) VJSONObject);
        if (!holder || !holder->SetProperty(VString("objects"), VJSONValue(pageObjects[size_t(page)].Get())) ||
            !pages->Push(VJSONValue(holder.Get())))
            return nullptr;
    }
    (void)form->SetProperty(VString("width"), VJSONValue(m.fFormWidth));
    (void)form->SetProperty(VString("height"), VJSONValue(bottom + margin - gap));
    (void)form->SetProperty(VString("windowTitle"), VJSONValue(ioDialog.GetWindowTitle()));
    (void)form->SetProperty(VString("pages"), VJSONValue(pages.Get()));
    return form;
}

}   // namespace

bool OpenBuiltInDialogWindow(V8ZDialog* inDialog)
{
    if (inDialog == nullptr || GetCurrent8ZTask() == nullptr || gDatabase_dial8z == nullptr)
        return false;
    if (FindModelessWindow(inDialog) == nullptr) {
        auto shown = std::make_unique<ModelessDialogWindow>();
        shown->fDialog = inDialog;
        ModelessWindows().push_back(std::move(shown));
    }
    return true;
}

namespace {

// The window of a dialog whose delegate has prepared it: laid out from
// what the dialog shows then. False when none could be made.
bool OpenPendingWindow(ModelessDialogWindow& ioShown)
{
    V8ZDialog* dialog = ioShown.fDialog;
    V8ZTaskConcrete* process = GetCurrent8ZTask();
    if (dialog == nullptr || process == nullptr)
        return false;
    VRefPtr<VJSONObject> description = LayOutWindowForm(*dialog, ioShown);
    VRefPtr<VWindowStack> stack = AdoptRef(RetainProcessWindowStack(process->GetNumber()));
    if (!description || !stack)
        return false;
    ioShown.fForm = AdoptRef(
        new (std::nothrow) VJSONForm(gDatabase_dial8z, nullptr, dialog->GetFormName(), nullptr, description.Get()));
    if (!ioShown.fForm)
        return false;
    const V8ZDialog::WindowKind kind = dialog->GetWindowKind();
    const int32_t type = kind == V8ZDialog::kWindow_Floating || kind == V8ZDialog::kWindow_Palette ? kPaletteWindowType
                                                                                                   : kEditorWindowType;
    OwnLanguageContext sizing;
    VDBLanguageContext* context = sizing.Use(process->GetLanguageContext());
    ioShown.fWindow = NewFormWindowFromLanguage(context, ioShown.fForm.Get(), type, kFormWindow_CenterH,
                                                kFormWindow_CenterV, stack.Get(), VWindow());
    if (ioShown.fWindow.IsNull())
        return false;
    PlaceAtDialogBounds(*dialog, ioShown.fWindow);
    PlaceAsAsked(*dialog, ioShown.fWindow);
    KeepOnScreen(ioShown.fWindow);
    auto* entry = new DialogWindowEntry(&ioShown, process->GetLanguageContext(), ioShown.fWindow);
    ioShown.fEntry = entry;
    // The form's objects where the dialog remembers them.
    if (VJSONObject* remembered = dialog->GetInitialGeometry()) {
        VRefPtr<VFormGeometry> geometry = AdoptRef(new (std::nothrow) VFormGeometry);
        if (geometry) {
            geometry->LoadFromBag(remembered);
            entry->SetInitialGeometry(geometry.Get());
        }
    }
    dialog->AttachWindow(ioShown.fWindow);
    if (!OpenModelessDataEntry(entry, *stack, ioShown.fForm.Get(), [&ioShown](saisierec_runtime& ioLoaded) {
            AttachListViews(ioShown, ioLoaded);
            FollowTreeLists(ioShown, ioLoaded);
        })) {
        // The next idle pass closes the entry with its window.
        entry->Detach();
        ioShown.fEntry = nullptr;
        dialog->AttachWindow(VWindow());
        return false;
    }
    ioShown.fPage = 1;
    SizeAsLeft(*dialog, ioShown.fWindow);
    MaximizeAsLeft(*dialog, ioShown.fWindow);
    WriteLiveTexts(ioShown, *entry);
    // A modal dialog takes the keys and clicks as it opens: the user's
    // first click in it is not spent on bringing it forward.
    if (kind == V8ZDialog::kWindow_Modal)
        (void)SetKeyboardFocus8Z(ioShown.fWindow, false);
    // The delegate takes over the choosers and hosted areas of the open
    // page.
    if (I8ZDialogDelegate* delegate = dialog->GetDelegate())
        for (const VString& name : ioShown.fDelegateObjects)
            if (VFormObject_runtime* object = entry->FindObjectByName(name))
                delegate->DoWindowObjectOpened(dialog, name, object);
    return true;
}

}   // namespace

bool PlayBuiltInDialogWindowEvent(V8ZDialog* inDialog)
{
    ModelessDialogWindow* window = FindModelessWindow(inDialog);
    if (window == nullptr || window->fEntry == nullptr)
        return false;
    // The turn still waits for an event: a loop that goes on after the
    // cancel (the debugger's stop) does not spin.
    if (ModalDialogEnds())
        inDialog->Cancel();
    WriteLiveTexts(*window, *window->fEntry);
    {
        V8ZEventScope scope;
        if (V8ZEvent* event = scope.WaitNext8ZEvent(GetIdlingPeriodForAllFormsInCurrentProcess()))
            (void)drivesaisie(nullptr, event);
    }
    // The process's other dialogs, this one's window among them, get their
    // idle time.
    IdleModelessDialogs();
    return true;
}

bool HasBuiltInDialogWindow(const V8ZDialog* inDialog) { return FindModelessWindow(inDialog) != nullptr; }

void SetBuiltInDialogWindowHidden(V8ZDialog* inDialog, bool inHidden)
{
    ModelessDialogWindow* window = FindModelessWindow(inDialog);
    if (window == nullptr)
        return;
    if (window->fWindow.IsNull()) {
        // The first showing: the window opens.
        if (!inHidden && !OpenPendingWindow(*window)) {
            ForgetModelessWindow(window);
            inDialog->DoWindowClosed(false);
        }
        return;
    }
    if (window->fWindow.IsClosed())
        return;
    if (inHidden)
        myHideWindow(window->fWindow);
    else
        myShowWindow(window->fWindow);
}

void CloseBuiltInDialogWindow(V8ZDialog* inDialog)
{
    ModelessDialogWindow* window = FindModelessWindow(inDialog);
    if (window == nullptr)
        return;
    DialogWindowEntry* entry = window->fEntry;
    window->fEntry = nullptr;
    if (entry != nullptr)
        DetachListViews(*window, *entry);
    KeepDialogBounds(*inDialog, window->fWindow);
    ForgetModelessWindow(window);
    if (entry == nullptr)
        return;
    entry->Detach();
    entry->Cancel();
    // An entry busy with an event (its button closed the dialog) ends with
    // the process's next idle pass; otherwise now, with its window.
    if (!entry->IsDispatching() && entry->GetCycleDepth() == 0)
        CloseModelessDialog(entry);
}

namespace {

// The extent (right and bottom) of the objects of one page of a laid-out
// form, as far as it reaches.
void ExtendByPage(const VJSONArray& inPages, size_t inPage, double& ioRight, double& ioBottom)
{
    const VJSONValue* page = inPages.GetAtPtr(inPage);
    VJSONValue objects;
    if (page == nullptr || page->GetObject() == nullptr || !page->GetObject()->GetProperty(VString("objects"), objects))
        return;
    const auto extend = [&](const VJSONValue& inObject) {
        const VJSONObject* object = inObject.GetObject();
        double left = 0, top = 0, width = 0, height = 0;
        if (object == nullptr || !object->GetPropertyAsNumber(VString("left"), left) ||
            !object->GetPropertyAsNumber(VString("top"), top))
            return;
        (void)object->GetPropertyAsNumber(VString("width"), width);
        (void)object->GetPropertyAsNumber(VString("height"), height);
        ioRight = std::max(ioRight, left + width);
        ioBottom = std::max(ioBottom, top + height);
    };
    if (const VJSONObject* byName = objects.GetObject()) {
        (void)byName->ForEachProperty([&](const VString&, const VJSONValue& inObject) {
            extend(inObject);
            return true;
        });
    } else if (const VJSONArray* list = objects.GetArray()) {
        for (size_t i = 0; i < list->GetCount(); ++i)
            extend(*list->GetAtPtr(i));
    }
}

}   // namespace

bool VDialogWindowPresenter::GetFormSize(V8ZDialog* inDialog, bool inModal, double& outWidth, double& outHeight,
                                         double& outObjectsWidth, double& outObjectsHeight)
{
    outWidth = outHeight = outObjectsWidth = outObjectsHeight = 0;
    if (!ShowsOnDisplay() || inDialog == nullptr)
        return false;
    // Laid out as its window would be, into a layout of its own.
    VRefPtr<VJSONObject> description;
    if (inModal) {
        DialogWindow layout;
        description = LayOutDialogForm(*inDialog, layout);
    } else {
        ModelessDialogWindow layout;
        layout.fDialog = inDialog;
        description = LayOutWindowForm(*inDialog, layout);
    }
    if (!description)
        return false;
    (void)description->GetPropertyAsNumber(VString("width"), outWidth);
    (void)description->GetPropertyAsNumber(VString("height"), outHeight);
    VJSONValue pages;
    if (description->GetProperty(VString("pages"), pages) && pages.GetArray() != nullptr) {
        // The objects of every page and those of the current one.
        ExtendByPage(*pages.GetArray(), 0, outObjectsWidth, outObjectsHeight);
        ExtendByPage(*pages.GetArray(), size_t(std::max<int16_t>(inDialog->GetPage(), 1)), outObjectsWidth,
                     outObjectsHeight);
    }
    return true;
}

bool VDialogWindowPresenter::OpenWindow(V8ZDialog* inDialog)
{
    if (!ShowsOnDisplay() || inDialog == nullptr)
        return false;
    // A modal dialog of the simple kind (texts, entries, check boxes, OK
    // and Cancel) shows when it runs; one with pages, pop-ups, lists and
    // buttons of its own (the form wizard) gets a window of its own, laid
    // out as a modeless dialog's, whose events its modal loop plays.
    if (inDialog->GetWindowKind() == V8ZDialog::kWindow_Modal && CanShowBuiltInDialog(inDialog))
        return true;
    return OpenBuiltInDialogWindow(inDialog);
}

bool VDialogWindowPresenter::RunModal(V8ZDialog* inDialog)
{
    if (!ShowsOnDisplay())
        return false;
    if (HasBuiltInDialogWindow(inDialog)) {
        // A dialog of its own window runs until it is done.
        while (!inDialog->IsDone() && PlayBuiltInDialogWindowEvent(inDialog)) {
        }
        return inDialog->IsDone();
    }
    return RunBuiltInDialogWindow(inDialog, false);
}

bool VDialogWindowPresenter::PlayNextEvent(V8ZDialog* inDialog)
{
    if (!ShowsOnDisplay())
        return false;
    if (HasBuiltInDialogWindow(inDialog))
        return PlayBuiltInDialogWindowEvent(inDialog);
    // A step of a loop that reads which button was hit: every button shows.
    return RunBuiltInDialogWindow(inDialog, true);
}

void VDialogWindowPresenter::SetWindowHidden(V8ZDialog* inDialog, bool inHidden)
{
    SetBuiltInDialogWindowHidden(inDialog, inHidden);
}

void VDialogWindowPresenter::CloseWindow(V8ZDialog* inDialog) { CloseBuiltInDialogWindow(inDialog); }

}   // namespace ovak
