// The internal dialog interface: the system's own code shows a form of the
// built-in dialogs' database (or of one of its components), exchanges
// values with it by variable name, adjusts its objects, and runs its modal
// loop one user action at a time. A Dial8ZRec holds the dialog (V8ZDialog,
// whose window side is the application's presenter), its opening
// parameters, its palette procedure and its external-area registry.
// Thread rule: a record is used by the process that made it; the palette
// list is the application's and is only touched by processes holding the
// run token.
#pragma once

#include <cstdint>
#include <vector>

#include "opening/events/V8ZApplicationEvents.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"
#include "platform/core/VRefPtr.h"
#include "values/ChampVar.h"

class V8ZDialog;
class VDBLanguageContext;
class VFormObject_runtime;
class Dial8ZRec;

namespace ovak {
class V8ZColor;
class V8ZDatabase;
class VPicture;
class VWindow;
}

// The event callback of the modal loop: the record, the current legacy
// event record (null when none), the object's name (empty for a form
// event), the form event code and whether the object was modified.
using Dial8ZEventProcPtr = int32_t (*)(Dial8ZRec* inRecord, ovak::Event8ZRecord* inEvent,
                                       const ovak::VString& inObjectName, int32_t inFormEvent, bool inModified);
// The palette procedure: called with an application event, or with none
// for idle time; its answer says whether it handled the event.
using Dial8ZPaletteProcPtr = int32_t (*)(Dial8ZRec* inRecord, ovak::Event8ZRecord* inEvent);
// The procedure of an external area, in its two calling modes: 0 for the
// area's name as a length-prefixed 8-bit string, 1 for a Unicode name.
using Dial8ZAreaProcPtr = void (*)(ovak::Event8ZRecord* ioEvent, void* ioData);

// How the window of an internal dialog is made, as the opening computed it
// (the presenter reads it).
struct Dial8ZWindowSpec {
    ovak::VRect fBounds;
    ovak::VString fTitle;
    int32_t fKind = 0;
    int32_t fLevel = 0;
    uint32_t fOptions = 0;
    int32_t fExtra = 0;
    bool fRememberedBounds = false;
};

// The default placement of an internal dialog (7, 7, no minimum) and its
// default size (0: the form's).
struct Dial8ZPlacement {
    int16_t fHorizontal = 7;
    int16_t fVertical = 7;
    int32_t fMinWidth = 0;
    int32_t fMinHeight = 0;
    int32_t fDefaultWidth = 0;
    int32_t fDefaultHeight = 0;
};

class Dial8ZRec : public ovak::VObject {
public:
    Dial8ZRec(const Dial8ZRec&) = delete;
    Dial8ZRec& operator=(const Dial8ZRec&) = delete;
    ~Dial8ZRec() override;

    V8ZDialog* GetDialog() const { return fDialog; }
    ovak::V8ZDatabase* GetDatabase() const { return fDatabase; }
    VDBLanguageContext* GetLanguageContext() const { return fLanguageContext; }
    const ovak::VString& GetFormName() const { return fFormName; }
    bool IsClosed() const { return fClosed != 0; }
    int16_t GetDialogType() const { return fDialogType; }
    int16_t GetMarkCount() const { return fMarkCount; }
    int32_t GetProcess() const { return fProcess; }
    const Dial8ZWindowSpec& GetWindowSpec() const { return fWindowSpec; }
    uint32_t GetRedisplayCount() const { return fRedisplayCount; }
    ovak::Event8ZRecord* GetCurrentEvent() const { return fCurrentEvent; }
    void SetGeometryFlag(bool inRemember) { fGeometry = inRemember ? 1 : 0; }
    void SetDisableMenuBar(bool inDisable) { fDisableMenuBar = inDisable ? 1 : 0; }
    bool IsMenuBarPushed() const { return fMenuBarPushed != 0; }
    // The external area procedure a handle stands for (null when unknown).
    Dial8ZAreaProcPtr GetExternalAreaProc(int64_t inHandle, void** outData = nullptr, int32_t* outMode = nullptr) const;

    // Shows the variables' values again (counted).
    void Redisplay();

    // The record's fields, kept by the interface's functions.
    Dial8ZRec() = default;
    struct ExternalArea {
        Dial8ZAreaProcPtr fProc = nullptr;
        void* fData = nullptr;
        int32_t fMode = 0;
    };

    V8ZDialog* fDialog = nullptr;   // owned (one reference)
    ovak::V8ZDatabase* fDatabase = nullptr;
    VDBLanguageContext* fLanguageContext = nullptr;
    Dial8ZPaletteProcPtr fPaletteProc = nullptr;
    Dial8ZRec* fNextPalette = nullptr;
    Dial8ZRec* fPreviousPalette = nullptr;
    Dial8ZEventProcPtr fEventProc = nullptr;
    ovak::Event8ZRecord* fCurrentEvent = nullptr;
    int16_t fDialogType = 0;
    uint8_t fClosed = 1;
    uint8_t fDisableMenuBar = 1;
    uint8_t fMenuBarPushed = 0;
    int16_t fMarkCount = 0;
    ovak::VString fFormName;
    uint8_t fGeometry = 0;
    bool fOpened = false;
    int32_t fProcess = 0;
    int32_t fStartPage = 0;
    uint32_t fRedisplayCount = 0;
    Dial8ZWindowSpec fWindowSpec;
    std::vector<ExternalArea> fAreas;
    // The text arrays made with a fixed element length, and that length.
    std::vector<std::pair<ovak::VString, int32_t>> fFixedArrays;
    // The object of the system's own code that runs the dialog (not owned;
    // null when none): its event callback finds it here.
    ovak::VObject* fOwner = nullptr;
};

// Records.
// A new record on the database (the built-in dialogs' base when null).
Dial8ZRec* NewEmptyDial8Z(ovak::V8ZDatabase* inDatabase, VDBLanguageContext* inContext);
// A new record on the first component of the built-in dialogs' base that
// holds a form of that name, with the form loaded; null when none has it.
Dial8ZRec* NewEmptyDial8ZForComponent(const ovak::VString& inFormName);

// The record of the internal dialog shown in that window, or null.
Dial8ZRec* Dial8ZFromWindow(const ovak::VWindow& inWindow);

// Opening: the record (the given one or a new one on the built-in dialogs'
// base), or null when there is no base. A record whose form is not found
// comes back unopened.
Dial8ZRec* NewDial8ZStrWithTitle(const ovak::VString& inFormName, const ovak::VString& inTitle,
                                 const ovak::VRect& inRect, int16_t inDialogType, int32_t inWindowKind,
                                 uint32_t inWindowOptions, const Dial8ZPlacement* inPlacement, Dial8ZRec* inRecord,
                                 bool inInvisible, int32_t inWindowLevel);
Dial8ZRec* NewDial8Zstr(const ovak::VString& inFormName, const ovak::VRect& inRect, int16_t inDialogType,
                        int32_t inWindowKind, uint32_t inWindowOptions, const Dial8ZPlacement* inPlacement,
                        Dial8ZRec* inRecord, bool inInvisible, int32_t inWindowLevel);

// Geometry. The bounds (a global content rectangle) where the user left
// the window of the record's form, as its database's user geometry file
// for that form remembers them; false when it remembers none. A form that
// does not resize keeps its own width and height there: only the place
// is remembered.
bool Dial8ZGetDefaultWindowBounds(Dial8ZRec* inRecord, ovak::VRect& outBounds, bool* outMaximized = nullptr,
                                  double* outMaximizedX = nullptr, double* outMaximizedY = nullptr);
// The form's virtual size as its window shows it: its width and height,
// a side it does not set (not positive) being that of the objects of its
// current page. False (both 0) when nobody lays the form out: headless.
bool CalculDial8ZWindowRect(Dial8ZRec* inRecord, int32_t& outWidth, int32_t& outHeight);
// The bounds a dialog opens at when none are remembered: the placement's
// default width and height where it has them, else the form's size.
void Dial8ZGetDefaultWindowBoundsFromPlacement(Dial8ZRec* inRecord, const Dial8ZPlacement& inPlacement,
                                               ovak::VRect& outBounds);
// Remembers where the dialog's window is (or was when it went) for the
// next opening of its form; nothing for a dialog that never had a window.
void Dial8ZSavePos(Dial8ZRec* inRecord);

// When the dialog is open: its form is laid out again for its window's
// new size (the resize cycle, which the modal loop reports as "+++").
void Dial8ZCheckWindowSize(Dial8ZRec* inRecord);
// The limits within which the user may resize the dialog's window:
// minimum and maximum content width and height as the form shown there
// allows them; false (all 0) for a dialog without a window.
bool Dial8ZGetWindowLimits(Dial8ZRec* inRecord, int16_t& outMinWidth, int16_t& outMaxWidth, int16_t& outMinHeight,
                           int16_t& outMaxHeight);
// Resizes the window the dialog shows in (content width and height, from
// 1) and lays its form out again; nothing for a dialog without a window.
void Dial8ZSetWindowSize(Dial8ZRec* inRecord, int32_t inWidth, int32_t inHeight);

// Running. The modal loop returns each time the user did something (the
// object's name in outLastObject, "+++" for a window resize) and when the
// dialog ended; the result is the done flag.
bool ModalDial8ZWithProcPtr(Dial8ZRec* inRecord, ovak::VString& outLastObject, bool& outCancelled,
                            Dial8ZEventProcPtr inEventProc);
// One application event for the dialog (none: idle time); true when the
// dialog took it.
bool Dial8ZEventComplet(Dial8ZRec* inRecord, ovak::Event8ZRecord* inEvent, ovak::VString& outLastObject, bool& outHit,
                        Dial8ZEventProcPtr inEventProc);
void AddDial8ZPalette(Dial8ZRec* inRecord, Dial8ZPaletteProcPtr inProc);
void DelDial8ZPalette(Dial8ZRec* inRecord);
bool FindDial8ZPalette(Dial8ZRec* inRecord);
uint32_t GetDial8ZPaletteStamp();
int32_t Dial8ZCall8ZEventProc(Dial8ZRec* inRecord, ovak::Event8ZRecord* inEvent);
void IdleDial8ZPalettes();
// The palette showing that window, or null.
Dial8ZRec* FindDial8ZPalette(const ovak::VWindow& inWindow);
// An event for a window (a window event or an update, which name it) goes
// to the palette of the current process showing that window; any other
// is offered to the process's palettes in turn (each while it is still
// listed). True when a palette's procedure took it.
bool EventDial8ZPalette(ovak::Event8ZRecord* inEvent);
void Dial8ZPushMenuBarState(Dial8ZRec* inRecord);
void Dial8ZPopMenuBarState(Dial8ZRec* inRecord);

// Closing.
void DeinitDial8Z(Dial8ZRec* inRecord);
void CloseDial8ZWindow(Dial8ZRec* inRecord);
void CloseDial8Z(Dial8ZRec* inRecord, bool inKeepWindow);

// Scalar variables (a name that designates nothing reads as 0 or empty).
int32_t Dial8ZGetLong(Dial8ZRec* inRecord, const ovak::VString& inName);
void Dial8ZSetLong(Dial8ZRec* inRecord, const ovak::VString& inName, int32_t inValue);
void Dial8ZSetLong8(Dial8ZRec* inRecord, const ovak::VString& inName, int64_t inValue);
double Dial8ZGetReal(Dial8ZRec* inRecord, const ovak::VString& inName);
void Dial8ZSetReal(Dial8ZRec* inRecord, const ovak::VString& inName, double inValue);
ovak::VString Dial8ZGetString(Dial8ZRec* inRecord, const ovak::VString& inName);
void Dial8ZSetString(Dial8ZRec* inRecord, const ovak::VString& inName, const ovak::VString& inValue);
// The same as length-prefixed strings: 255 characters at most.
ovak::VString Dial8ZGetStr(Dial8ZRec* inRecord, const ovak::VString& inName);
void Dial8ZSetStr(Dial8ZRec* inRecord, const ovak::VString& inName, const ovak::VString& inValue);
// Dates are kept as date values (all three fields 0: the empty date, as
// is anything that is not a date); times as their number of seconds.
datum Dial8ZGetDate(Dial8ZRec* inRecord, const ovak::VString& inName);
void Dial8ZSetDate(Dial8ZRec* inRecord, const ovak::VString& inName, const datum& inDate);
int32_t Dial8ZGetTime(Dial8ZRec* inRecord, const ovak::VString& inName);
void Dial8ZSetTime(Dial8ZRec* inRecord, const ovak::VString& inName, int32_t inSeconds);
// Pictures (null: an empty picture). BLOBs travel as legacy handles: the
// handle given stays the caller's, the one read back is a new handle the
// caller disposes of (null when the variable holds no BLOB).
void Dial8ZSetPict(Dial8ZRec* inRecord, const ovak::VString& inName, const ovak::VPicture* inPicture);
char** Dial8ZGetBlob(Dial8ZRec* inRecord, const ovak::VString& inName);
void Dial8ZSetBlob(Dial8ZRec* inRecord, const ovak::VString& inName, char** inHandle);
bool Dial8ZGetVar(Dial8ZRec* inRecord, const ovak::VString& inName, ovak::VJSONValue& outValue);
void Dial8ZSetVar(Dial8ZRec* inRecord, const ovak::VString& inName, const ovak::VJSONValue& inValue, bool inCreate);
int32_t Dial8ZGetArrayCurrentIndex(Dial8ZRec* inRecord, const ovak::VString& inName);

// Arrays (valid indexes run from 0 to the size; others append).
void Dial8ZNewArrayString(Dial8ZRec* inRecord, const ovak::VString& inName);
void Dial8ZNewArrayLong(Dial8ZRec* inRecord, const ovak::VString& inName);
void Dial8ZNewArrayReal(Dial8ZRec* inRecord, const ovak::VString& inName);
void Dial8ZNewArrayBoolean(Dial8ZRec* inRecord, const ovak::VString& inName);
void Dial8ZSetArrayString(Dial8ZRec* inRecord, const ovak::VString& inName, int32_t inIndex,
                          const ovak::VString& inValue);
void Dial8ZSetArrayLong(Dial8ZRec* inRecord, const ovak::VString& inName, int32_t inIndex, int32_t inValue);
void Dial8ZSetArrayReal(Dial8ZRec* inRecord, const ovak::VString& inName, int32_t inIndex, double inValue);
void Dial8ZSetArrayBoolean(Dial8ZRec* inRecord, const ovak::VString& inName, int32_t inIndex, bool inValue);
void Dial8ZNewArrayDate(Dial8ZRec* inRecord, const ovak::VString& inName);
// Text arrays: of Unicode texts, of strings of 255 characters at most, and
// of strings of at most inLength characters (what is set is cut to it).
void Dial8ZNewArrayUnicode(Dial8ZRec* inRecord, const ovak::VString& inName);
void Dial8ZNewArrayStr(Dial8ZRec* inRecord, const ovak::VString& inName);
void Dial8ZNewArrayStrFix(Dial8ZRec* inRecord, const ovak::VString& inName, int32_t inLength);
void Dial8ZSetArrayStr(Dial8ZRec* inRecord, const ovak::VString& inName, int32_t inIndex, const ovak::VString& inValue);
void Dial8ZNewArrayPict(Dial8ZRec* inRecord, const ovak::VString& inName);
void Dial8ZSetArrayPict(Dial8ZRec* inRecord, const ovak::VString& inName, int32_t inIndex,
                        const ovak::VPicture* inPicture);
void Dial8ZSetArrayDate(Dial8ZRec* inRecord, const ovak::VString& inName, int32_t inIndex, const datum& inDate);
datum Dial8ZGetArrayDate(Dial8ZRec* inRecord, const ovak::VString& inName, int32_t inIndex);
ovak::VString Dial8ZGetArrayString(Dial8ZRec* inRecord, const ovak::VString& inName, int32_t inIndex);
void Dial8ZDeleteArrayElems(Dial8ZRec* inRecord, const ovak::VString& inName, int32_t inStart, int32_t inCount);
// Makes the variable a text array of the ordered strings of a localization
// group (the application's or the database's); when the group gives none,
// strings 1, 2, ... of the numbered list of that number, up to the first
// empty one.
void Dial8ZSetArrayTextFromStrList(Dial8ZRec* inRecord, const ovak::VString& inName, const ovak::VString& inList,
                                   bool inFromApplication);

// Objects, by the variable they show unless said otherwise.
void Dial8ZSetEnable(Dial8ZRec* inRecord, const ovak::VString& inName, bool inEnable);
bool Dial8ZGetEnable(Dial8ZRec* inRecord, const ovak::VString& inName);
void Dial8ZSetEnterable(Dial8ZRec* inRecord, const ovak::VString& inName, bool inEnterable);
void Dial8ZSetMinMaxLimit(Dial8ZRec* inRecord, const ovak::VString& inName, double inBound, bool inIsMinimum);
void Dial8ZSetEntryFilter(Dial8ZRec* inRecord, const ovak::VString& inName, const ovak::VString& inFilter);
void Dial8ZSetDisplayFormat(Dial8ZRec* inRecord, const ovak::VString& inName, const ovak::VString& inFormat);
void Dial8ZShowHideVar(Dial8ZRec* inRecord, const ovak::VString& inName, bool inShow);
void Dial8ZShowHideObj(Dial8ZRec* inRecord, const ovak::VString& inObjectName, bool inShow);
void Dial8ZSetObjectTitle(Dial8ZRec* inRecord, const ovak::VString& inName, bool inByVariable,
                          const ovak::VString& inTitle);
void Dial8ZSet3StateCheckBox(Dial8ZRec* inRecord, const ovak::VString& inName, bool inThreeState);
void Dial8ZSetObjectParms(Dial8ZRec* inRecord, const ovak::VString& inName, int16_t inFirst, int16_t inSecond);
void Dial8ZStopEditInList(Dial8ZRec* inRecord, const ovak::VString& inList);
// The colours of the objects that show the variable: two foregrounds and
// two backgrounds; an object draws with the first of each (a colour of
// kind "not given" keeps what it has).
void Dial8ZSetVarColor(Dial8ZRec* inRecord, const ovak::VString& inName, const ovak::V8ZColor (&inColors)[4]);
// The font of the objects that show the variable: style (bits 1 bold, 2
// italic, 4 underline; -1 keeps it), font name (empty keeps it), size (0
// keeps it). The flag is accepted and changes nothing on the flat look.
void Dial8ZSetFace(Dial8ZRec* inRecord, const ovak::VString& inName, int16_t inStyle, const ovak::VString& inFontName,
                   int16_t inSize, bool inFlag);

// The objects of the form the dialog's window shows (none without a
// window): the first of that object name; its rectangle in the window
// (empty when not found); the rectangle of the object that shows the
// variable, and moving it to a rectangle of the window.
VFormObject_runtime* Dial8ZGetObjectByName(Dial8ZRec* inRecord, const ovak::VString& inObjectName);
ovak::VRect Dial8ZGetObjRect(Dial8ZRec* inRecord, const ovak::VString& inObjectName);
ovak::VRect Dial8ZGetVarRect(Dial8ZRec* inRecord, const ovak::VString& inName);
void Dial8ZSetVarRect(Dial8ZRec* inRecord, const ovak::VString& inName, const ovak::VRect& inRect);

// Hierarchical lists whose variable holds the list's reference: the
// reference of the first selected item (0 when none is selected), and
// what that item holds (false when none is selected): its data, its
// custom data, its text (255 characters at most), its icon and its wide
// custom data.
struct Dial8ZListItem {
    void* fData = nullptr;
    int32_t fCustomData = 0;
    ovak::VString fText;
    int32_t fIcon = 0;
    int32_t fCustomDataXl = 0;
};
int32_t Dial8ZGetFirstSelectedItemRef(Dial8ZRec* inRecord, const ovak::VString& inName);
bool Dial8ZGetListHrefEx(Dial8ZRec* inRecord, const ovak::VString& inName, Dial8ZListItem& outItem);

// Focus and edited text, while the dialog is open: the focus goes to the
// object that shows the variable; a range of the focused object's text
// is selected (from 0, the end excluded); the text being edited in the
// focused object (false, empty, when no object has the focus).
void Dial8ZGotoVar(Dial8ZRec* inRecord, const ovak::VString& inName);
void Dial8ZHiliteText(Dial8ZRec* inRecord, int32_t inStart, int32_t inEnd);
bool Dial8ZGetEditedText(Dial8ZRec* inRecord, ovak::VString& outText);
// The same as a new legacy text handle (the caller's; null when no object
// has the focus).
char** Dial8ZGetEditedText(Dial8ZRec* inRecord);
// The styled text being edited, as RTF, when the focused object is
// multi-style (false, empty, otherwise).
bool Dial8ZGetEditedRTFText(Dial8ZRec* inRecord, ovak::VString& outText);

// Cycles and menus: the form's outside-call event runs at once (the
// dialog's code sees it before this returns) and the values show again;
// the states of the actions the menus show are worked out again.
void Dial8ZStartCycle(Dial8ZRec* inRecord);
void Dial8ZUpdateMenus(Dial8ZRec* inRecord);

// The drag and drop the dialog's form is in: the target object's variable
// (32 characters at most), the mouse in global coordinates, the drop
// position in the target, and the source: its dialog (null when the drag
// comes from no internal dialog), variable and row. Empty, -1 and null
// outside a drag.
struct Dial8ZDragInfos {
    ovak::VString fTarget;
    ovak::VPoint fMouse;
    int32_t fDropPosition = -1;
    Dial8ZRec* fSource = nullptr;
    ovak::VString fSourceName;
    int32_t fSourceRow = -1;
};
bool Dial8ZGetDragInfos(Dial8ZRec* inRecord, Dial8ZDragInfos& outInfos);

// Pages, timer, batches, the last object.
void Dial8ZGotoPage(Dial8ZRec* inRecord, int32_t inPage);
int32_t Dial8ZGetCurrentPage(Dial8ZRec* inRecord);
ovak::VString Dial8ZGetLastObject(Dial8ZRec* inRecord);
void Dial8ZStartTimer(Dial8ZRec* inRecord, int32_t inPeriod, uint32_t inStart);
void Dial8ZMarkVar(Dial8ZRec* inRecord);
void Dial8ZRestoreVar(Dial8ZRec* inRecord);
void Dial8ZRestoreVarMinUpd(Dial8ZRec* inRecord);
// True when the name the modal loop returned is that name.
bool VarSelected(const ovak::VString& inLastObject, const ovak::VString& inName);

// External areas: the procedure is kept in the record; the 64-bit variable
// named after the area and "#" (mode 0) or "$" (mode 1) receives an opaque
// handle for it, never its address. With data, the form's object of that
// name gets the handle, the data's handle and the mode. True when the
// object was set.
bool Dial8ZSetExternalArea(Dial8ZRec* inRecord, const ovak::VString& inAreaName, Dial8ZAreaProcPtr inProc, void* inData,
                           int32_t inMode);
