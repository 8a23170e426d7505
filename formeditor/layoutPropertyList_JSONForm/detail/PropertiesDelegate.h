// PropertiesDelegate: a property list window of the binary form
// editors, on the built-in dialog of design forms ("New_Property_List", the
// project forms' one too) or of user forms ("New_Property_List_EF"),
// floating over the editors; the binary editors' manager makes, keeps and
// closes them. It shows the list of the editor it is given (LayoutPropertyList: the rows of its selection with
// their values), follows that editor's selection and every change of its
// form, and gives the values the user types back to the editor, each one
// undo step. The object pop-up names the form's objects; choosing one
// selects it in the editor.
// On a display the grid "propList" is an outline of the window: the themes
// as rows holding their properties, each with its value beside it, edited
// in place. The dialog's arrays hold the same rows ("array_theme",
// "array_property", "array_value" as texts, "disabled_value").
// Thread rule: the task of the user interface.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "formeditor/layoutPropertyList_JSONForm/detail/PropertyOutlineHost.h"
#include "forms/objects/VFormObject_listView.h"
#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

class LayoutObject;

namespace ovak {

class LayoutEditor;
class VJSONLayoutCommand;

class PropertiesDelegate : public VObject, public I8ZDialogDelegate, public PropertyOutlineHost {
public:
    // Told as the window closes (the manager forgets it).
    using ClosedHook = std::function<void(PropertiesDelegate*)>;
    // Makes and shows the window on the built-in dialog of that name; null
    // when it cannot be made or shown (no dialogs, a headless run).
    static PropertiesDelegate* Create(const VString& inDialogName, ClosedHook inClosed);

    ~PropertiesDelegate() override;

    V8ZDialog* GetDialog() const { return fDialog.Get(); }
    // The editor whose list shows (null: none).
    LayoutEditor* GetEditor() const { return fEditor; }
    LayoutEditor* GetLayout() const { return fEditor; }
    // Selects the row of the property; false when none shows it (or it is
    // the selected one already).
    bool SetCurrentSelectedProp(int32_t inProperty);
    void BringToFront();
    // The window is drawn again.
    void Redraw();
    // The rows shown, from 1: the property of each (0 for none).
    int32_t GetRowCount() const { return int32_t(fShown.size()); }
    int32_t GetRowProperty(int32_t inRow) const;
    // The row showing the property (0: none).
    int32_t FindRow(int32_t inProperty) const;
    // The value of a row as the window shows it (empty when the selected
    // objects differ).
    VString GetValueText(int32_t inProperty) const;
    // Text typed into the value of the property's row: read as the row's
    // kind of value and given to the editor as one undo step. False, with
    // a beep and nothing changed, for a row not shown or disabled, a text
    // that is no value of the row's kind, or an edit the editor refuses.
    bool EditValue(int32_t inProperty, const VString& inText);
    // The property of the outline's selected row (-1: none).
    int32_t GetSelectedProperty() const;
    // Pops up the choices of the property's row at a point of the window
    // (the choice is made as if typed); false when the row offers none or
    // the user cancelled.
    bool ChooseValue(int32_t inProperty, const VPoint& inWhere = VPoint());
    // The object pop-up's entries: the form first, then the objects.
    const std::vector<VString>& GetPopupNames() const { return fPopupNames; }
    // Closes the window as its close box does.
    void CloseWindow();

    // ---- The dialog's events
    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoDialogWillClose(V8ZDialog* inDialog) override;
    void DoDialogClosed(V8ZDialog* inDialog) override;
    void DoDialogDestroyed(V8ZDialog* inDialog) override;
    void DoUserCloseWindow(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;
    void DoObjectDataChanged(V8ZDialog* inDialog, VFormObject* inObject) override;
    void DoDialogDelegateTimer(V8ZDialog* inDialog) override;
    bool DoObjectUndo(V8ZDialog* inDialog, VFormObject* inObject) override;
    bool DoObjectRedo(V8ZDialog* inDialog, VFormObject* inObject) override;
    IListViewDelegate* GetListViewDelegate(V8ZDialog* inDialog, const VString& inObject, uint32_t& outOptions) override;

    // ---- The outline of the window (IListViewDelegate)
    // A double click on a row that offers choices pops them up.
    void DoDoubleClic(VFormObject_listView* inView, double inX, double inY) override;
    bool DoTVCallBack(VFormObject_listView* inView, TVMessage inMessage, TVMessageData* ioData) override;

    // ---- What the editors tell (through the installed window)
    void Follow(LayoutEditor* inEditor);
    void Refresh();

private:
    PropertiesDelegate() = default;
    void _FillArrays();
    void _RebuildPopup();
    void _PopupChosen();
    void _ReloadOutline() override;
    // The outline shows the rows now, or at the next timer when it cannot.
    void _ScheduleOutline();

    VRefPtr<V8ZDialog> fDialog;
    LayoutEditor* fEditor = nullptr;
    bool fClosing = false;
    ClosedHook fClosed;
    // The properties of the rows shown, in order.
    std::vector<int32_t> fShown;
    // The object pop-up: names, and the objects they stand for (null for
    // the form and separators).
    std::vector<VString> fPopupNames;
    std::vector<::LayoutObject*> fPopupObjects;
    // The outline while the window shows it; its rows are read again at
    // the next synchronization after a change.
    bool fInOutlineCall = false;
};

}   // namespace ovak
