// PropertiesDelegate_JSONForm: the one property list window of the project
// form editors (the built-in dialog "New_Property_List"). It shows the
// properties of the selected objects of the form in front, or the form's
// own when nothing is selected, as rows grouped by themes and filtered by
// the domain tab chosen; each row's value cell is the control of its
// property command, and every edit goes back to the form's editor as one
// undo step. The object pop-up chooses what is selected; colour, line
// width and line dash pop-ups, the space bar and the colour panel change
// values too.
// The grid "propList" is the dialog's row arrays ("array_theme",
// "array_property", "array_value", "disabled_value", "array_linecolor",
// "array_fontstyle", "array_textcolor"); the window side keeps the cell it
// acts on in the grid's attributes "row" and "column" (from 1), the keys
// held with a click in "modifiers", and "editing" while a cell is edited.
// On a display the grid is an outline of the window: each theme a row with
// its icon (a picture of the application's resources) holding its
// properties, each with its value beside it; a value is typed in place, a
// double click chooses from the row's list or opens the row's pop-up, as
// a click in the grid's value cell does.
// Thread rule: the task of the user interface.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/shared/detail/layoutPropertyList_Utils.h"
#include "formeditor/layoutPropertyList_JSONForm/detail/PropertyOutlineHost.h"
#include "forms/objects/VFormObject_listView.h"
#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VObject.h"
#include "platform/graphics/VColor.h"
#include "platform/gui/VMenu.h"
#include "platform/gui/VPanels.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class LayoutEditor_JSONForm;
class V8ZDatabase;
class VJSONLayoutCommand;
class VJSONLayoutCommandMgr;
class VJSONLayoutDocument;
class VJsonLayoutObject;

class PropertiesDelegate_JSONForm : public VObject,
                                    public I8ZDialogDelegate,
                                    public IMenuDelegate,
                                    public IFormPropertyList,
                                    public IColorPanelDelegate,
                                    public IFontPanelDelegate,
                                    public PropertyOutlineHost {
public:
    // The value column of the grid (1 the themes, 2 the property names).
    static constexpr int kValueColumn = 3;
    // Theme row backgrounds while the form's user locks show: a theme users
    // may edit, and one they may not.
    static constexpr int32_t kColorUserEditable = 0xF7FBFE, kColorUserLocked = 0xFFF8F7;
    static constexpr int32_t kColorNone = -255, kColorError = 0xFF0000;

    // Makes the manager open its property list through this window.
    static void Install();
    // A new window, shown; null when no window could be shown (headless
    // runs show none).
    static IFormPropertyList* Make();
    // Forgets the domain tabs and their filters.
    static void DeInit();
    // The window's options, for every window: the object pop-up shows data
    // sources first and sorts its names; the user wants themes.
    static bool sShowDataSource, sSortObjects, sUseThemes;

    ~PropertiesDelegate_JSONForm() override;

    // ---- IFormPropertyList
    void UpdateFromLayout(VJSONLayoutDocument* inDocument, bool inRebuild, bool inSelection) override;
    void DocumentGone(const VJSONLayoutDocument* inDocument) override;
    bool SetCurrentSelectedProp(int32_t inProperty) override;
    VJSONLayoutCommand* FindCommand(int32_t inProperty) const override;
    VJSONLayoutCommandMgr* GetCommandMgr() const override { return fManager.get(); }
    void BuildCommandValues() override;
    void BringToFront() override;
    void Redraw() override;
    void CloseWindow() override;

    // ---- The dialog's events
    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoDialogWillClose(V8ZDialog* inDialog) override;
    void DoDialogClosed(V8ZDialog* inDialog) override;
    void DoDialogDestroyed(V8ZDialog* inDialog) override;
    void DoUserCloseWindow(V8ZDialog* inDialog) override;
    void DoDialogResized(V8ZDialog* inDialog) override;
    void DoDialogDelegateTimer(V8ZDialog* inDialog) override;
    bool DoDialogShortcut(V8ZDialog* inDialog, const VKeyEvent& inEvent) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;
    void DoObjectDataChanged(V8ZDialog* inDialog, VFormObject* inObject) override;
    void DoObjectSelectionChanged(V8ZDialog* inDialog, VFormObject* inObject) override;
    void DoObjectPopupArrow(V8ZDialog* inDialog, VFormObject* inObject) override;
    void DoObjectExpanded(V8ZDialog* inDialog, VFormObject* inObject) override;
    void DoObjectCollapsed(V8ZDialog* inDialog, VFormObject* inObject) override;
    void DoObjectMouseEvent(V8ZDialog* inDialog, VFormObject* inObject, VMouseEvent& ioEvent) override;
    bool DoObjectUndo(V8ZDialog* inDialog, VFormObject* inObject) override;
    bool DoObjectRedo(V8ZDialog* inDialog, VFormObject* inObject) override;
    IListViewDelegate* GetListViewDelegate(V8ZDialog* inDialog, const VString& inObject, uint32_t& outOptions) override;

    // ---- The outline of the window (IListViewDelegate)
    // A double click on a value chooses from the row's list, turns a check
    // box over, or opens the row's pop-up.
    void DoDoubleClic(VFormObject_listView* inView, double inX, double inY) override;
    bool DoTVCallBack(VFormObject_listView* inView, TVMessage inMessage, TVMessageData* ioData) override;
    // The value text a row's outline shows (empty when the selected
    // objects differ).
    VString GetRowText(int32_t inRow) const;

    // A colour of the colour panel, and a foreground colour of the font
    // panel, for the current colour property.
    void DoICPD_ChangeColor(const VColor& inColor);
    void DoIFPD_ChangeForeColor(const VColor& inColor);
    // ---- The panels while the window shows: the colour panel's colour and
    // the font panel's text colour; its fonts and document colours are not
    // the list's.
    void ICPD_ChangeColor(const VColor& inColor) override { DoICPD_ChangeColor(inColor); }
    void IFPD_ChangeFont(const VFont*) override {}
    void IFPD_ChangeForeColor(const VColor& inColor) override { DoIFPD_ChangeForeColor(inColor); }
    void IFPD_ChangeDocumentBackColor(const VColor&) override {}
    // ---- IMenuDelegate: the choice of the pop-up in progress.
    bool DoMenuItemSelected(int32_t inIndex, VMenuItem* inItem) override;

    // ---- What the window shows
    V8ZDialog* GetDialog() const { return fDialog.Get(); }
    VJSONLayoutDocument* GetDocument() const { return fDocument; }
    const std::vector<VLayoutPropertyTheme*>& GetThemes() const { return fThemes; }
    // The rows, from 1: the command of each and its theme.
    int32_t GetRowCount() const { return int32_t(fRows.size()); }
    VJSONLayoutCommand* GetRowCommand(int32_t inRow) const;
    VLayoutPropertyTheme* GetRowTheme(int32_t inRow) const;
    // The row showing the property (0: none).
    int32_t FindRow(int32_t inProperty) const;
    int32_t GetCurrentProperty() const { return fCurrentProperty; }
    // The named colour palettes ("Colors.json") and the built-in one.
    VMenu* GetPalette(const VString& inName) const;
    VMenu* GetDefaultColorMenu() const { return fDefaultColors.Get(); }
    VMenu* GetLineDashMenu() const { return fLineDashes.Get(); }
    // Moves the object pop-up by inStep entries (skipping separators); a
    // step off its ends beeps.
    void ChangeSelectedObject(int32_t inStep);
    // The domain tab shown, from 1.
    int32_t GetCurrentDomain() const { return fDomain; }

private:
    PropertiesDelegate_JSONForm() = default;
    LayoutEditor_JSONForm* _Editor() const;
    bool _IsLocked() const;
    void _InitCommandMgr(V8ZDialog* inDialog);
    void _BuildPropertiesTab(V8ZDialog* inDialog);
    void _RebuildObjectPopup();
    void _SelectPopupEntry();
    void _UpdateStatus();
    void _FillVisiblePropsArray();
    void _UpdateCommandValues();
    // Objects of several kinds offer the choices they all have.
    void _IntersectChoiceLists(VJSONLayoutCommand* ioCommand, const std::vector<VJsonLayoutObject*>& inSelected);
    void _FillJSONObjectArray();
    void _ObjectPopupChosen();
    void _Apply(VJSONLayoutCommand* inCommand, bool inRebuildWhenAsked);
    void _CellEdited(int32_t inRow);
    void _CellClicked(int32_t inRow);
    void _ColorPopup(VJSONLayoutCommand* inCommand, uint32_t inModifiers);
    void _LineWidthPopup(VJSONLayoutCommand* inCommand);
    void _LineDashPopup(VJSONLayoutCommand* inCommand);
    void _UserLockPopup(int32_t inRow);
    void _SetThemeLock(VLayoutPropertyTheme* inTheme, int32_t inState);
    void _SetColor(VJSONLayoutCommand* inCommand, const VColor& inColor);
    // A check box row's value turned over (the space bar, a double click
    // in the outline), applied.
    void _TurnCheckBoxOver(VJSONLayoutCommand* inCommand);
    void _LoadColorMenus();
    int32_t _GridInt(const char* inKey) const;
    // The grid's cell the window side acts on (from 1), and the point a
    // pop-up opens at (window coordinates).
    void _SetGridCell(int32_t inRow, int32_t inColumn, const VPoint& inWhere);
    // The outline shows the rows now, or at the next timer when it cannot.
    void _ScheduleOutline();
    void _ReloadOutline() override;
    // Text typed into a row's value: written into its control as the
    // row's kind of value and applied; false (a beep, nothing changed) for
    // a text that is none.
    bool _TypedValue(int32_t inRow, const VString& inText);
    // The row's list popped up; the choice is applied.
    bool _ChooseFromList(int32_t inRow);
    // The pop-up's answer: the item chosen (null when cancelled) and its
    // index.
    VMenuItem* _TrackPopUp(VMenu& ioMenu, int32_t inCurrent);

    VRefPtr<V8ZDialog> fDialog;
    bool fShown = false;
    VJSONLayoutDocument* fDocument = nullptr;
    std::unique_ptr<VJSONLayoutCommandMgr> fManager;
    std::vector<VLayoutPropertyTheme*> fThemes;
    std::vector<VJSONLayoutCommand*> fRows;
    std::vector<VLayoutPropertyTheme*> fRowThemes;
    int32_t fDomain = 1;
    int32_t fCurrentProperty = -1;
    VLayoutPropertyTheme* fCurrentTheme = nullptr;
    int32_t fPendingSubCommand = 0;
    // The object pop-up: references by their text, the objects they stand
    // for (never read back from the text itself).
    std::vector<VString> fPopupNames, fPopupRefs;
    std::map<std::string, VJsonLayoutObject*> fPopupObjects;
    VRefPtr<VMenu> fDefaultColors, fLineWidths, fLineDashes, fUserLock;
    std::map<std::string, VRefPtr<VMenu>> fPalettes;
    // The database whose palettes were read (not owned).
    const V8ZDatabase* fPaletteDatabase = nullptr;
    int32_t fChosenIndex = -1;
    VMenuItem* fChosenItem = nullptr;
    // The outline while the window shows it; its rows are read again at
    // the next synchronization after a change.
    bool fInOutlineCall = false;
};

}   // namespace ovak
