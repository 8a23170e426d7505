// The plug-in area: a rectangle of a form whose drawing and input belong
// to a plug-in's area command. Each time something happens to the area the
// object fills a 20-byte event record (plugins/sdk/8ZPluginAPI.h), calls
// the command found by the area's kind with the record, the rectangle, the
// variable's name, the private value, an int32 and the object's name, and
// reads the plug-in's answer back from the record: initialisation and its
// end, focus and selection, menus, mouse, keys (one event per UTF-16 unit),
// the wheel, idle turns, drawing through the cairo context of the form's
// graphic context, and the editing actions. A kind that names no plug-in
// command gets 4444 in the record and no call.
// Thread rule: used on the process that runs its form.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "forms/actions/V8ZActionManager.h"
#include "forms/objects/VFormObject_Passive.h"
#include "forms/objects/VFormPluginArea.h"
#include "forms/objects/VFormObject_runtime.h"
#include "plugins/detail/V8ZPreparedCommand.h"
#include "plugins/sdk/8ZPluginAPI.h"

class calcblock;
class VDBLanguageContext;

namespace ovak {
class V8ZLoadedPluginList;
class VPlugInNotifierList;
struct VPluginNotifierArea;
class VGraphicContext;
struct Event8ZRecord;
}   // namespace ovak

class VFormObject_Plugin : public VFormObject_runtime,
                           public IFormPluginArea,
                           public IPaintedFormObject,
                           public ovak::I8ZActionHandler {
public:
    VFormObject_Plugin(VFormContext* inContext, obj** inRecord, int16_t inPage,
                       const ovak::VJSONObject* inDefinition = nullptr);
    ~VFormObject_Plugin() override;

    int32_t GetUserType() const override { return 38; }
    // The area's kind: the plug-in command it names.
    ovak::VString GetExternalName() const;
    void SetExternalName(const ovak::VString& inName);

    // Initialisation and its end (modes of IFormPluginArea).
    void CallInit(int32_t inMode) override;
    void CallDeInit(int32_t inMode) override;
    bool IsInitialised() const { return fInitialised; }

    // One call: fills in the rectangle (the view rectangle when null) and
    // sends the record. False, with 4444 in the record's message, when the
    // area has no plug-in to call.
    bool CallPlugin(ovak::Event8ZRecord& ioEvent, bool inRedisplay, const Rect* inRect = nullptr);

    // Input from the data entry.
    void DoMouseDown(const ovak::VMouseEvent& inEvent) override;
    void DoMouseUp(const ovak::VMouseEvent& inEvent) override;
    int32_t DoKey(const ovak::VKeyEvent& inEvent) override;
    // What the data entry offers: every key first while the area has the
    // focus, the mouse while it holds the capture, a release over it.
    EFormKeyAnswer DoFormKey(EFormKeyStage inStage, const ovak::VKeyEvent& inKey) override;
    bool DoFormMouse(EFormMouseStage inStage, const ovak::VMouseEvent& inMouse, const ovak::VPoint& inWindowLocal,
                     const ovak::VPoint& inFormPoint) override;
    bool DoScrollWheel(const ovak::VWheelEvent& inEvent) override;
    bool DoFormScrollWheel(const ovak::VWheelEvent& inWheel, const ovak::VPoint& inFormPoint) override;
    void DoIdle() override;
    // The mouse held down after a press on an area that captures it: its
    // moves (18, also when an idle period finds it elsewhere), the idle
    // periods of the capture (0 with message 1, for a plug-in that asks for
    // them) and the release (2).
    void DoCapturedMouseMove(const ovak::VMouseEvent& inEvent) override;
    void DoMouseCaptureIdle(const ovak::VPoint& inWindowLocal) override;
    // The data entry saves its record: 70 with the save flag, unless the
    // record changed since the plug-in last acknowledged it.
    void SaveIntoField(bool inFlag) override;

    // Menus of the area (40 once, 41) and a chosen item (42).
    void InstallMenu();
    void UninstallMenu();
    void MenuCommand(int32_t inItem);

    // Drawing: the update event with the native context of the form's
    // graphic context, then the appearance. Printed, the area is asked for
    // its height (28) and prints one band of it (29) instead.
    void DoPaint(ovak::VGraphicContext& ioContext, bool inPrinting) override;

    // Printing by bands: the print test (27, answer 104), the height still
    // wanted (28: the view height when the plug-in leaves the answer as it
    // was) and one band (29, the band as the call's rectangle).
    bool TestPrintSize() override;
    int16_t GetPrintSize(ovak::VGraphicContext* inContext) override;
    void PrintBand(const ovak::VRect& inBand, ovak::VGraphicContext* inContext) override;
    bool IsPrintedByBands() const override { return fPrintByBands; }

    // Drag and drop: 80 with the drop information record (accepted with 0
    // or "OK"), the drag over with the drag information record (83: "OK"
    // accepts with the plug-in's own feedback; else 81, the standard
    // highlight with 0), 82 for the drop, 85 before a drag from the area.
    int64_t GetAreaPrivateData() const override { return fPrivateData; }
    bool DragCanAccept(VFormDragContext* inContext) override;
    bool DragPassOver(VFormDragContext* inContext, int16_t inHighlight, bool& outHilite) override;
    void DragReceive(VFormDragContext* inContext) override;
    void DoBeforeDrag(ovak::VScrap& ioScrap, uint32_t& ioAction) override;
    void SetPrintedByBands(bool inByBands) override { fPrintByBands = inByBands; }

    // Editing (30 to 36): whether the area had a plug-in to call.
    bool DoUndo();
    bool DoCut();
    bool DoCopy();
    bool DoPaste();
    bool DoClear();
    bool DoSelectAll();
    bool DoRedo();
    bool IAH_InvokeAction(const ovak::VString& inAction) override;
    // Asks the focused area for the states of the editing actions (43):
    // the bits it writes into the record, or those it gives the edit
    // actions service during the call.
    void IAH_GetActionsStatus(ovak::V8ZActionUIStateCollection& ioActions) override;
    // The states the area is being asked for (null outside its event 43).
    ovak::V8ZActionUIStateCollection* GetAskedActionStates() const { return fAskedActions; }

    int64_t GetPrivateData() const { return fPrivateData; }
    // The area's drag-and-drop settings, made empty when it has none and
    // inCreate is set.
    ovak::VDragDropSettings* GetAreaDragSettings(bool inCreate) const { return _GetDragDropSettings(inCreate); }
    // The area whose private data is given: among the objects of the
    // block's form first, then among the calling task's areas (full-screen
    // copies first with inPreferCopy); null when none.
    static VFormObject_Plugin* FindByPrivateData(calcblock* inBlock, int64_t inAreaData, bool inPreferCopy = false);

    // Full-screen runs: the copy that shows this area alone over its window
    // takes the source's state without the plug-in being initialised again,
    // shares its variable, and ends without telling the plug-in.
    void InitForFullScreen(const VFormObject_Plugin& inSource);
    bool IsFullScreenCopy() const { return fFullScreenCopy; }
    // The next plug-in area the calling task makes becomes a full-screen
    // copy of this one (null: none).
    static void SetNextFullScreenSource(const VFormObject_Plugin* inSource);
    // The next plug-in area the calling task makes fills an external
    // window: it is initialised with table -1 and may paint the whole
    // window.
    static void SetNextExternalWindowArea(bool inOn = true);
    bool IsExternalWindowArea() const { return fExternalWindowArea; }
    // The description of the area: what every object has, its variable,
    // "focusable" and "pluginAreaKind".
    ovak::VJSONObject* RetainOwnJSONDescription() const override;
    // Inside a call of the plug-in for this area (the services that redraw
    // or measure the area serve only then).
    bool IsBeingCalled() const { return fCallDepth > 0; }
    // The notifier list of the area whose private data is given: of the
    // block's form, else among the areas of the calling task.
    static ovak::VPluginNotifierArea FindNotifierArea(calcblock* inBlock, int64_t inAreaData);
    int16_t GetCommand() const { return fCommand; }
    // 1 when the plug-in draws with a native context, 0 when it is never called.
    int32_t GetDrawingMode() const { return fDrawingMode; }
    // What the area took from its command's plug-in record: whether it gets
    // the events of page 0, its drawing mode, and whether it captures the
    // mouse and wants idle calls during a capture.
    bool GetsPageZeroEvents() const { return fPageZeroEvents; }
    bool CapturesMouse() const { return fCapture; }
    bool WantsCaptureIdle() const { return fCaptureIdle; }
    // The plug-in makes its area take the focus or not (as its answer to
    // the focus question does).
    void SetFocusable(bool inFocusable) { fFocusable = inFocusable; }
    // The area the calling task's plug-in call is for (null outside one);
    // its form shows its objects' values again once that call returns.
    static VFormObject_Plugin* GetAreaInCall();
    void RefreshFormAfterCall() { fRefreshAfterCall = true; }
    // The key event the area's events are about (null outside one).
    const ovak::VKeyEvent* GetCurrentKeyEvent() const { return fCurrentKeyEvent; }
    // An option the plug-in sets on its area (kept for it).
    void SetAreaOption(bool inOn) { fAreaOption = inOn; }
    bool GetAreaOption() const { return fAreaOption; }

protected:
    bool DoAcceptClic() const override { return fInitialised; }
    bool DoIsFocusable(int32_t inMode) const override;
    bool DoTakeFocus() override;
    bool DoLoseFocus(bool inValidate) override;
    bool DoValidateInput() override;
    // Synchronisation after each event (72, answer 1 redraws), the pages
    // of the form opening and closing (71) and the area shown or hidden (86).
    bool DoSynchronize(bool inPending) override;
    void DoSynchronizeOffPage() override;
    // The mouse over the area (18) and a new view rectangle (25).
    void DoMouseEnter(const ovak::VPoint& inLocal, int32_t inRow) override;
    void DoMouseMoveOver(const ovak::VPoint& inLocal) override;
    void DoViewRectChanged(const ovak::VRect& inOld, const ovak::VRect& inNew, int32_t inReason) override;
    void DoPageOpened(int32_t inPage) override;
    void DoPageClosed(int32_t inPage) override;
    void DoSetHidden(bool inHidden) override;
    // A copy is a plug-in area of its own over the copied record, with the
    // given data source (else its record's), initialised in this area's
    // mode when this one is.
    VFormObject_runtime* DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord) override;

private:
    // Finds the plug-in command of the external name once; true when the
    // area can be called.
    bool CheckHandler()
    {
        if (!fCommandLookedUp)
            LookUpHandler();
        return fCommand > 0 && fPrivateData != -2;
    }
    void LookUpHandler();
    void _CallPlugin(ovak::Event8ZRecord& ioEvent, Rect inRect, void* inVariable, void* inName);
    void CallLegacyPlugin(ovak::Event8ZRecord& ioEvent, const Rect& inRect);
    // The language context of the form, which stays for the form's life.
    void TakeFormLanguage();
    // The form shows its values again, as asked during the call.
    void RefreshFormNow();
    void _CallInit(int32_t inMode, int32_t inSubMode, int16_t inTable, int16_t inObjectIndex);
    void FillExtStruct(InitExternalStruct& outRecord, int32_t inSubMode, int32_t inMode, int16_t inObjectIndex,
                       int16_t inTable) const;
    // The plug-in flags of the command's plug-in.
    void TakePluginFlags();
    int32_t _DoKey(ovak::Event8ZRecord& ioEvent);
    // Event 18 for a position over the area.
    void SendMouseMoved(const ovak::VPoint& inLocal);
    // Event 18 while the area holds the mouse, wherever it is.
    void SendCapturedMove(const ovak::VPoint& inWindowLocal, uint32_t inTicks, uint16_t inModifiers);
    // Event 72; true when the plug-in asks to be drawn again.
    bool NotifySynchronize();
    void SendPageEvent(bool inOpened, int32_t inPage);
    void AreaSelect(uint32_t inWhen, uint64_t inMessage);
    bool AreaDeSelect(uint32_t inWhen, uint64_t inMessage);
    // Sends an event with no argument; false when the area had no plug-in.
    bool SendSimple(int16_t inWhat);
    const ovak::V8ZLoadedPluginList* GetPluginList() const;
    int16_t GetObjectIndex() const;
    // The rectangle of the area in window coordinates (its view
    // rectangle), kept between changes of the view rectangle.
    Rect GetWindowRect() const { return fWindowRectKnown ? fWindowRect : ComputeWindowRect(); }
    Rect ComputeWindowRect() const;
    // Runs "onPluginArea" for the area.
    void RaisePluginAreaEvent();
    // The stamp of the current record of the form's table (0 without).
    uint16_t CurrentRecordStamp() const;
    // 69 when the record changed since the stamp the area keeps; true when
    // it had changed.
    bool NotifyIfRecordChanged();
    // The form's root table number (-1 for an external window's area).
    int16_t InitTableNumber() const;

    std::unique_ptr<ovak::VPlugInNotifierList> fNotifiers;    // the change notifiers of the plug-in
    ovak::VString fVariableName;                              // of the data source, taken at construction
    const ovak::V8ZLoadedPluginList* fPluginList = nullptr;   // found with the command
    ovak::V8ZPreparedCommand fPrepared;                       // the command's row and plug-in
    VDBLanguageContext* fFormLanguage = nullptr;              // of the form, once fFormLanguageKnown
    bool fFormLanguageKnown = false;
    int32_t fMode = kMode_Display;
    bool fInitialised = false;
    bool fRecordChangePending = false;
    bool fMenuInstalled = false;
    bool fSelected = false;
    int16_t fSelectedMark = 0;
    int16_t fCommand = 0;
    bool fCommandLookedUp = false;
    bool fExtendedEntry = false;
    int64_t fPrivateData = 0;
    int32_t fCallDepth = 0;
    bool fPageZeroEvents = false;
    int32_t fDrawingMode = 0;
    bool fCapture = false;
    bool fCaptureIdle = false;
    bool fPainting = false;
    bool fIdleAsked = false;
    bool fFocusable = false;
    bool fRefreshAfterCall = false;   // the form shows its values again once the call returns
    bool fPrintByBands = false;
    bool fFullScreenCopy = false;
    bool fExternalWindowArea = false;
    bool fAreaOption = false;
    const ovak::VKeyEvent* fCurrentKeyEvent = nullptr;
    ovak::V8ZActionUIStateCollection* fAskedActions = nullptr;   // during event 43
    bool fInterprocessVariable = false;
    uint16_t fRecordStamp = 0;    // of the record the plug-in last knew
    ovak::VPoint fCapturePoint;   // where the mouse was last told during a capture
    mutable Rect fWindowRect{};   // GetWindowRect's answer while fWindowRectKnown
    mutable bool fWindowRectKnown = false;
};

// Installs the maker of plug-in areas in the forms, the finder of their
// notifiers, the external windows and the dialog services of plug-ins
// (idempotent).
void plugins_InstallPluginAreas();
