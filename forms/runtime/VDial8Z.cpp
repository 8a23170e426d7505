// The internal dialog interface over the built-in dialogs (V8ZDialog):
// making a record on a form of the built-in dialogs' base, opening it
// (window kind, level and options by dialog type), the modal loop that
// returns after each user action, palettes, the menu-bar state, closing,
// and the accessors of the dialog's variables and objects.
#include "forms/runtime/VDial8Z.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>

#include "forms/objects/detail/VFormObjectStyles.h"
#include "forms/model/V8ZColor.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/objects/framed/VTreeTools.h"
#include "forms/runtime/VFormDragDrop.h"
#include "forms/objects/framed/VFormGeometry.h"
#include "forms/runtime/VDataEntry.h"
#include "interpreter/processes/V8ZEventQueue.h"
#include "interpreter/processes/V8ZTask.h"
#include "language/definition/V8ZProcessStatus.h"
#include "opening/VXliffLocalizationManager.h"
#include "platform/core/VTime.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/folders/V8ZFolders.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "opening/menus/VMenuBarControllers.h"
#include "opening/windows/V8ZWindows.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONPicture.h"
#include "platform/core/VPictureValue.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "platform/text/VStyledText.h"
#include "platform/gui/XMacEvent.h"
#include "values/VTree.h"
#include "values/calling/VDialogPresenter.h"

using namespace ovak;

namespace {

// The application's palettes: a doubly linked list with a change stamp.
Dial8ZRec* sPaletteHead = nullptr;
// Goes up by one each time a palette joins or leaves the list, so a caller that kept an earlier
// value can tell that the list has changed by comparing. Adding a palette that is already listed
// replaces its procedure and leaves the stamp alone.
uint32_t sPaletteStamp = 0;

// Every record alive, for finding one from its window.
std::mutex& RecordsMutex()
{
    // Guards the vector of records, not the records themselves: it is held for a push, an erase or
    // a search, and released before a dialog is closed. It is not recursive, so code that holds it
    // must not call anything that takes it again, such as Dial8ZFromWindow.
    static std::mutex sMutex;
    return sMutex;
}
std::vector<Dial8ZRec*>& Records()
{
    // Allocated once and not deleted, so the vector is still there for a record destroyed late,
    // while the program's static objects are going away.
    static auto* sRecords = new std::vector<Dial8ZRec*>;
    return *sRecords;
}

// Gives 0 outside any task. A record made there carries 0 as its process and is matched by palette
// calls that are also made outside a task.
int32_t CurrentProcessNumber()
{
    V8ZTaskConcrete* task = GetCurrent8ZTask();
    return task != nullptr ? task->GetNumber() : 0;
}

// The form of that name in a database: in its own forms when it is a
// component of built-in dialogs, else in its components.
VDialogFormInfo* RetainDialogForm(V8ZDatabase* inDatabase, const VString& inFormName)
{
    // The cast also fails for a null database, which then goes to V8ZDialog::RetainFormInfo with
    // the rest. Either way the result carries a reference for the caller, which LoadForm adopts.
    if (auto* component = dynamic_cast<VDialogFormsComponent*>(inDatabase))
        return component->RetainForm(inFormName);
    return V8ZDialog::RetainFormInfo(inDatabase, inFormName);
}

// Gives the record a new dialog made from the named form. The new dialog is created before the old
// one is closed, so when the form is not found or the dialog cannot be made, the record keeps the
// dialog and form name it had.
bool LoadForm(Dial8ZRec* ioRecord, const VString& inFormName)
{
    VRefPtr<VDialogFormInfo> form = AdoptRef(RetainDialogForm(ioRecord->fDatabase, inFormName));
    if (!form)
        return false;
    V8ZDialog* dialog = V8ZDialog::CreateWithForm(form.Get(), nullptr, nullptr);
    if (dialog == nullptr)
        return false;
    if (ioRecord->fDialog != nullptr)
        V8ZDialog::CloseAndRelease(ioRecord->fDialog, false);
    ioRecord->fDialog = dialog;
    // The name comes from the form that was found, not from the argument. The geometry file and a
    // later reopening with an empty name both use it.
    ioRecord->fFormName = form->GetName();
    return true;
}

// A negative size means that the name is no array, while an empty array has size 0 and still
// counts as one. The get and set functions of the variables use this to choose between the array's
// selection and a plain value.
bool IsArray(V8ZDialog* inDialog, const VString& inName) { return inDialog->GetArraySize(inName) >= 0; }

VString Truncated(const VString& inText, VIndex inLength)
{
    // Works on a copy, so the caller's string keeps its full length. A text exactly at the limit
    // is left whole: with a limit of 255, one of 255 characters passes unchanged and one of 256
    // loses its last.
    VString text(inText);
    if (text.GetLength() > inLength)
        text.Truncate(inLength);
    return text;
}

// Static texts and pictures only show; the other objects take the user's
// actions.
bool IsActiveObject(V8ZDialog* inDialog, const VString& inName)
{
    // The true argument looks the object up by the variable it shows. An empty type means that no
    // object shows it, which also answers false, so callers need no separate test for an unknown
    // name.
    const VString type = inDialog->GetObjectType(inName, true);
    return !type.IsEmpty() && !type.EqualToString(VString("text")) && !type.EqualToString(VString("picture"));
}

// Sets one attribute on what shows the variable inName, not on an object of that name. It ignores
// a null record or one without a dialog, so the short setters further down pass their arguments
// straight on.
void SetAttribute(Dial8ZRec* inRecord, const VString& inName, const char* inKey, const VJSONValue& inValue)
{
    if (inRecord != nullptr && inRecord->fDialog != nullptr)
        inRecord->fDialog->SetObjectAttribute(inName, true, VString(inKey), inValue);
}

}   // namespace

Dial8ZRec::~Dial8ZRec()
{
    {
        // The record leaves the registry before its dialog is released, so Dial8ZFromWindow cannot
        // return one that is being destroyed. The inner block drops the lock before
        // CloseAndRelease: closing a dialog may lead back to a search of the registry, which would
        // block on the same mutex.
        std::lock_guard<std::mutex> lock(RecordsMutex());
        std::erase(Records(), this);
    }
    if (fDialog != nullptr)
        V8ZDialog::CloseAndRelease(fDialog, false);
}

Dial8ZAreaProcPtr Dial8ZRec::GetExternalAreaProc(int64_t inHandle, void** outData, int32_t* outMode) const
{
    // A handle is a position in fAreas counted from 1, as Dial8ZSetExternalArea hands it out:
    // handle 1 is fAreas[0], and with two areas both 0 and 3 give null. On null the two outputs
    // are not written, so a caller must test the result before reading them.
    if (inHandle < 1 || inHandle > int64_t(fAreas.size()))
        return nullptr;
    const ExternalArea& area = fAreas[size_t(inHandle - 1)];
    if (outData != nullptr)
        *outData = area.fData;
    if (outMode != nullptr)
        *outMode = area.fMode;
    return area.fProc;
}

void Dial8ZRec::Redisplay()
{
    // Counts the request even when there is no dialog to synchronize.
    ++fRedisplayCount;
    if (fDialog != nullptr)
        fDialog->AskSynchronize();
}

// ---------------------------------------------------------------------------
// Records

Dial8ZRec* NewEmptyDial8Z(V8ZDatabase* inDatabase, VDBLanguageContext* inContext)
{
    // The built-in dialogs' base stands in when no database is given. With neither there is
    // nothing to look forms up in, and the result is null.
    V8ZDatabase* database = inDatabase != nullptr ? inDatabase : gDatabase_dial8z;
    if (database == nullptr)
        return nullptr;
    Dial8ZRec* record = new (std::nothrow) Dial8ZRec;
    if (record == nullptr)
        return nullptr;
    record->fDatabase = database;
    V8ZTaskConcrete* task = GetCurrent8ZTask();
    // The context given wins, then that of the current task, else none. A null context is allowed:
    // IsContextAborting then answers false, and the modal loop watches the task alone.
    record->fLanguageContext = inContext != nullptr ? inContext
                               : task != nullptr    ? task->GetLanguageContext()
                                                    : nullptr;
    // Ties the record to the process that makes it. The palette calls pick records by this number,
    // and the menu-bar functions find their controller with it, so a record used from another
    // process still acts on the menu bar of its maker.
    record->fProcess = CurrentProcessNumber();
    // The record enters the registry last, with its database, context and process already set, so
    // a search from another thread does not meet one half filled.
    std::lock_guard<std::mutex> lock(RecordsMutex());
    Records().push_back(record);
    return record;
}

Dial8ZRec* Dial8ZFromWindow(const VWindow& inWindow)
{
    // Holding a reference to the dialog during the search keeps its address from being reused by
    // another, which would make the pointer comparison match the wrong record. The record returned
    // is not owned by the caller.
    VRefPtr<V8ZDialog> dialog = AdoptRef(V8ZDialog::RetainDialogByWindow(inWindow));
    if (!dialog)
        return nullptr;
    std::lock_guard<std::mutex> lock(RecordsMutex());
    for (Dial8ZRec* record : Records())
        if (record->fDialog == dialog.Get())
            return record;
    return nullptr;
}

namespace {

// The first component of the built-in dialogs' base that holds a form of
// that name, or null.
V8ZDatabase* ComponentHoldingForm(const VString& inFormName)
{
    // RetainForm serves here as a test of existence, and the reference it gives is dropped at once
    // by the smart pointer. When two components hold a form of the same name, the first in the
    // order of GetComponents wins. Components of another class are passed over.
    if (gDatabase_dial8z == nullptr)
        return nullptr;
    std::vector<V8ZDatabase*> components;
    gDatabase_dial8z->GetComponents(components);
    for (V8ZDatabase* component : components) {
        auto* forms = dynamic_cast<VDialogFormsComponent*>(component);
        if (forms == nullptr)
            continue;
        VRefPtr<VDialogFormInfo> form = AdoptRef(forms->RetainForm(inFormName));
        if (form)
            return component;
    }
    return nullptr;
}

}   // namespace

Dial8ZRec* NewEmptyDial8ZForComponent(const VString& inFormName)
{
    V8ZDatabase* component = ComponentHoldingForm(inFormName);
    if (component == nullptr)
        return nullptr;
    // The record is made on the component itself rather than on the whole base, so later form
    // lookups go straight to that component's own forms.
    Dial8ZRec* record = NewEmptyDial8Z(component, nullptr);
    if (record != nullptr && !LoadForm(record, inFormName)) {
        // Nobody else has been handed the record yet, so it can be deleted here, and its
        // destructor takes it out of the registry again.
        delete record;
        return nullptr;
    }
    return record;
}

// ---------------------------------------------------------------------------
// Opening

namespace {
// Declared ahead because the opening code needs both functions, while their bodies stand further
// down with the window and geometry code.
saisierec_runtime* EntryOf(const Dial8ZRec* inRecord);
VFile* RetainGeometryFile(Dial8ZRec* inRecord);
constexpr uint32_t kDialogGeometryStamp = 0;

// The maximized state the geometry file of the dialog's form remembers.
std::optional<V8ZDialog::MaximizedWindow> RememberedMaximized(Dial8ZRec* inRecord)
{
    // Gives nothing when there is no readable geometry or when the window was not left maximized.
    // The file only describes the state; NewDial8ZStrWithTitle hands it to the dialog before the
    // window is shown.
    VRefPtr<VFile> file = AdoptRef(RetainGeometryFile(inRecord));
    VRefPtr<VFormGeometry> geometry = AdoptRef(VFormGeometry::CreateFromFile(file.Get(), kDialogGeometryStamp));
    VFormGeometry::Maximized remembered;
    if (!geometry || !geometry->GetMaximized(remembered))
        return std::nullopt;
    V8ZDialog::MaximizedWindow maximized;
    maximized.fPosition = VPoint{remembered.fX, remembered.fY};
    maximized.fMinWidth = remembered.fMinWidth;
    maximized.fMaxWidth = remembered.fMaxWidth;
    maximized.fMinHeight = remembered.fMinHeight;
    maximized.fMaxHeight = remembered.fMaxHeight;
    return maximized;
}
}   // namespace

// Opens a dialog on a new record or on the one passed in. It loads the form if there is no live
// dialog, works out the window's bounds, title, kind, level and options once, then shows or hides
// the window. Null means no database or no memory. When the form cannot be loaded the record still
// comes back, so a caller must look at fOpened and not only at the pointer.
Dial8ZRec* NewDial8ZStrWithTitle(const VString& inFormName, const VString& inTitle, const VRect& inRect,
                                 int16_t inDialogType, int32_t inWindowKind, uint32_t inWindowOptions,
                                 const Dial8ZPlacement* inPlacement, Dial8ZRec* inRecord, bool inInvisible,
                                 int32_t inWindowLevel)
{
    V8ZDatabase* database =
        inRecord != nullptr && inRecord->fDatabase != nullptr ? inRecord->fDatabase : gDatabase_dial8z;
    if (database == nullptr)
        return nullptr;
    // A record created here belongs to the caller, even when the form fails to load, and must be
    // given back through CloseDial8Z.
    Dial8ZRec* record = inRecord != nullptr ? inRecord : NewEmptyDial8Z(database, nullptr);
    if (record == nullptr)
        return nullptr;
    // A record whose window was closed shows its form afresh.
    if ((record->fDialog == nullptr || record->fDialog->IsClosed()) &&
        !LoadForm(record, record->fDialog != nullptr && inFormName.IsEmpty() ? record->fFormName : inFormName))
        return record;
    V8ZDialog* dialog = record->fDialog;
    // Prepares a used record for another run: batches left unfinished are forgotten, and clearing
    // fClosed undoes what DeinitDial8Z set when the record was closed.
    record->fMarkCount = 0;
    record->fDialogType = inDialogType;
    record->fClosed = 0;

    Dial8ZWindowSpec& spec = record->fWindowSpec;
    // The window is worked out only while the record is not open. A second call on an open record
    // keeps the stored specification and just shows or hides the window, so a new rectangle,
    // title, kind or level has no effect until CloseDial8ZWindow has cleared fOpened.
    if (!record->fOpened) {
        Dial8ZPlacement placement;
        if (inPlacement != nullptr)
            placement = *inPlacement;
        VRect bounds = inRect;
        spec.fRememberedBounds = false;
        if (bounds.IsEmpty()) {
            // Where the user left the form's window last time, unless shift
            // is held (without the shortcut key) to open it afresh; else the
            // placement's size, else the form's own.
            const bool afresh = XMacEvent::IsCurrentShiftKeyDown() && !XMacEvent::IsCurrentCommandKeyDown();
            VRect remembered;
            if (!afresh && Dial8ZGetDefaultWindowBounds(record, remembered)) {
                bounds = remembered;
                spec.fRememberedBounds = true;
            } else {
                // Writes only the width and height. The position stays that of inRect.
                Dial8ZGetDefaultWindowBoundsFromPlacement(record, placement, bounds);
            }
        }
        // The minimum applies wherever the size came from. A window remembered at 300 wide with a
        // minimum of 400 gets 400, while a minimum of 0 changes nothing.
        if (placement.fMinWidth > bounds.width)
            bounds.width = placement.fMinWidth;
        if (placement.fMinHeight > bounds.height)
            bounds.height = placement.fMinHeight;
        spec.fBounds = bounds;
        // A title set in the form wins over the one the caller passes, which only serves a form
        // that has none.
        spec.fTitle = dialog->GetWindowTitle().IsEmpty() ? inTitle : dialog->GetWindowTitle();
        int32_t kind = inWindowKind;
        // Kinds 720 to 735 are replaced by 2 for dialog type 3 and by 1984 for the others. Kind
        // 720 also drops the title, whatever its source: type 1 with 720 becomes 1984 without a
        // title, and type 1 with 725 becomes 1984 with its title kept. This must come before the
        // switch, which tests the replaced kind.
        if (kind >= 720 && kind <= 735) {
            if (kind == 720)
                spec.fTitle.Clear();
            kind = inDialogType == 3 ? 2 : 1984;
        }
        int32_t level = inWindowLevel;
        uint32_t options = inDialogType == 3 ? 2 : 1;
        spec.fExtra = 0;
        // Each type sets a floor for the level and never lowers what the caller asked: type 2 with
        // level 0 gets 3, and with level 5 keeps 5. For type 1 the floor of 4 holds only for kinds
        // 0, 5 and 8, so a kind just turned into 1984 keeps its level. The result matters again at
        // the end, where level 4 exactly takes the menu bar.
        switch (inDialogType) {
            case 1:
                if ((kind == 0 || kind == 5 || kind == 8) && level < 4)
                    level = 4;
                break;
            case 2:
                if (level < 3)
                    level = 3;
                break;
            case 3:
                if (level < 2)
                    level = 2;
                break;
            case 4:
                if (level < 7)
                    level = 7;
                spec.fExtra = -1111;
                break;
            default:
                break;
        }
        spec.fKind = kind;
        spec.fLevel = level;
        // The base option, the caller's options and 8 are combined bit by bit, so the caller can
        // add options but not remove these. Type 3 with a caller's 4 gives 2 | 4 | 8 = 14, and
        // type 1 with none gives 1 | 8 = 9.
        spec.fOptions = options | inWindowOptions | 8;
        // Title, bounds, placement, maximized state and geometry are all handed to the dialog
        // before Show, which opens the window from them.
        dialog->SetWindowTitle(spec.fTitle);
        dialog->SetWindowBounds(spec.fRememberedBounds ? bounds : VRect());
        // With nothing remembered (nor a rectangle asked), the window goes
        // where the placement asks, at its default size.
        std::optional<V8ZWindowPlacement> placed;
        if (!spec.fRememberedBounds && inRect.IsEmpty()) {
            placed.emplace(AlignStyle(placement.fHorizontal), AlignStyle(placement.fVertical), 0, 0);
            // Each dimension is optional by itself. A default of 0 or less is passed as null, so a
            // placement with width 400 and height 0 asks for a width and leaves the height open.
            const double width = placement.fDefaultWidth, height = placement.fDefaultHeight;
            placed->SetDefaultWidth(placement.fDefaultWidth > 0 ? &width : nullptr);
            placed->SetDefaultHeight(placement.fDefaultHeight > 0 ? &height : nullptr);
        }
        // Called even when nothing was placed, so that a reused dialog does not keep the placement
        // of an earlier opening. The two calls for the maximized state and the initial geometry
        // pass an empty value for the same reason.
        dialog->SetWindowPlacement(placed);
        dialog->SetWindowMaximized(spec.fRememberedBounds ? RememberedMaximized(record) : std::nullopt);
        // A dialog that remembers its geometry opens with its objects where
        // they were when its window went.
        VRefPtr<VJSONObject> geometry;
        // Objects are put back only together with the window: without remembered bounds the saved
        // places would belong to another window size. With the shift key held the remembered
        // geometry is therefore skipped as well.
        if (spec.fRememberedBounds && record->fGeometry != 0) {
            VRefPtr<VFile> file = AdoptRef(RetainGeometryFile(record));
            VRefPtr<VFormGeometry> remembered =
                AdoptRef(VFormGeometry::CreateFromFile(file.Get(), kDialogGeometryStamp));
            if (remembered)
                geometry = const_cast<VJSONObject*>(remembered->GetBag());
        }
        dialog->SetInitialGeometry(geometry.Get());
        // Type 3 opens as a palette and type 2 as a floating window. The others, type 4 and
        // unknown values included, open as modal windows.
        const V8ZDialog::WindowKind shown = inDialogType == 3   ? V8ZDialog::kWindow_Palette
                                            : inDialogType == 2 ? V8ZDialog::kWindow_Floating
                                                                : V8ZDialog::kWindow_Modal;
        // Show decides whether the record counts as open, and what follows depends on it. The
        // start page kept by Dial8ZGotoPage is applied just after. It stays stored, so a record
        // that is reopened goes to that page again.
        record->fOpened = dialog->Show(shown, spec.fOptions);
        if (record->fStartPage > 0)
            dialog->GotoPage(record->fStartPage);
    }
    // Runs on every call, not just the first, so calling again with the same record is how a
    // hidden dialog is brought back or an open one is hidden.
    if (record->fOpened) {
        if (inInvisible)
            (void)dialog->Hide();
        else
            (void)dialog->Show();
    }
    // Only a modal window holds the menu bar.
    if (spec.fLevel == 4)
        Dial8ZPushMenuBarState(record);
    return record;
}

Dial8ZRec* NewDial8Zstr(const VString& inFormName, const VRect& inRect, int16_t inDialogType, int32_t inWindowKind,
                        uint32_t inWindowOptions, const Dial8ZPlacement* inPlacement, Dial8ZRec* inRecord,
                        bool inInvisible, int32_t inWindowLevel)
{
    return NewDial8ZStrWithTitle(inFormName, VString(), inRect, inDialogType, inWindowKind, inWindowOptions,
                                 inPlacement, inRecord, inInvisible, inWindowLevel);
}

// ---------------------------------------------------------------------------
// Running

namespace {

// Routes the dialog's cycles to the event callback of the running loop.
void InstallEventProc(Dial8ZRec* ioRecord, Dial8ZEventProcPtr inEventProc)
{
    // The callback is stored in the record and read again at each cycle, not captured by the hook.
    // Clearing it is enough to stop the calls, and the hook is emptied as well.
    ioRecord->fEventProc = inEventProc;
    if (inEventProc == nullptr) {
        ioRecord->fDialog->SetCycleHook({});
        return;
    }
    // The hook captures the bare pointer to the record, so it must not outlive it.
    // ModalDial8ZWithProcPtr removes it each time its loop ends. The callback's result is not
    // used, and its last argument is true for a data change only.
    ioRecord->fDialog->SetCycleHook([ioRecord](int32_t inFormEvent, const VString& inObjectName) {
        if (ioRecord->fEventProc != nullptr)
            (void)ioRecord->fEventProc(ioRecord, ioRecord->fCurrentEvent, inObjectName, inFormEvent,
                                       inFormEvent == kFormEvent_DataChange);
    });
}

bool IsProcessEnding()
{
    // Outside any task there is nothing to abort, and the answer is false.
    V8ZTaskConcrete* task = GetCurrent8ZTask();
    return task != nullptr && task->IsAbortRequested();
}

bool IsContextAborting(Dial8ZRec* inRecord)
{
    IV8ZProcessStatus* status = GetProcessStatus();
    return inRecord->fLanguageContext != nullptr && status != nullptr && status->IsAborting(inRecord->fLanguageContext);
}

}   // namespace

// Runs the dialog until one user action has taken effect or the dialog is over. True means over,
// with outCancelled telling how. False means that the caller should act on outLastObject and call
// again, so a dialog normally lives through many calls.
bool ModalDial8ZWithProcPtr(Dial8ZRec* inRecord, VString& outLastObject, bool& outCancelled,
                            Dial8ZEventProcPtr inEventProc)
{
    outLastObject.Clear();
    // Set beforehand so that the early returns, for a record that is not open or when nobody can
    // answer, all read as a cancelled dialog.
    outCancelled = true;
    if (inRecord == nullptr || inRecord->fDialog == nullptr || !inRecord->fOpened || inRecord->IsClosed())
        return true;
    I8ZDialogPresenter* presenter = I8ZDialogPresenter::Current();
    // Headless, nobody sees the dialog: it ends at once, cancelled.
    if (presenter == nullptr || presenter->IsHeadless())
        return true;
    V8ZDialog* dialog = inRecord->fDialog;
    // The callback and the dialog's own code may release the dialog while an event plays. This
    // reference keeps the object alive until the function returns. The record has no such
    // protection and must outlive the loop, which uses it again afterwards.
    VRefPtr<V8ZDialog> keep(dialog);
    // Has an effect only if the record has not pushed yet, so the repeated calls for one dialog
    // save the menu bar once. The matching pop waits for the call in which the dialog is done.
    Dial8ZPushMenuBarState(inRecord);
    dialog->ResetCanceled();
    // Decided on entry. If the process is already ending but its code is not being aborted, the
    // check is off and a dialog shown during the shutdown can still be answered. In the other
    // cases it is on, so an abort that arrives while the dialog is up cancels it.
    const bool abortCheck = !(IsProcessEnding() && !IsContextAborting(inRecord));
    InstallEventProc(inRecord, inEventProc);
    for (;;) {
        // Both counters are read before the event and compared after it, which shows whether the
        // event did anything for the caller. Events that change neither keep the loop going.
        const uint32_t hits = dialog->GetHitCount();
        const uint32_t resizes = dialog->GetResizeCount();
        // One user action; nobody to answer ends the dialog cancelled.
        if (!dialog->PlayNextEvent() && !dialog->IsDone())
            dialog->Cancel();
        bool happened = hits != dialog->GetHitCount();
        if (happened)
            outLastObject = dialog->GetLastObjectName();
        // A resize is reported to the caller like a click, with the name "+++" when no object was
        // hit. If the same event also hit an object, that object's name is kept.
        if (resizes != dialog->GetResizeCount()) {
            happened = true;
            if (outLastObject.IsEmpty())
                outLastObject = VString("+++");
        }
        // Tested after each event, so an abort takes effect at the next event played, and the
        // dialog then ends cancelled through the ordinary exit of the loop.
        if (abortCheck && (IsProcessEnding() || IsContextAborting(inRecord)))
            dialog->Cancel();
        if (happened || dialog->IsDone())
            break;
    }
    // Between two calls the dialog has no callback, since a procedure may be valid only for the
    // duration of the caller's call.
    InstallEventProc(inRecord, nullptr);
    // While the dialog goes on, the menu bar stays as it was pushed, so it does not change back
    // and forth between actions.
    if (dialog->IsDone())
        Dial8ZPopMenuBarState(inRecord);
    outCancelled = dialog->IsCanceled();
    return dialog->IsDone();
}

bool Dial8ZEventComplet(Dial8ZRec* inRecord, Event8ZRecord* inEvent, VString& outLastObject, bool& outHit,
                        Dial8ZEventProcPtr inEventProc)
{
    outLastObject.Clear();
    outHit = false;
    if (inRecord == nullptr || inRecord->fDialog == nullptr)
        return false;
    V8ZDialog* dialog = inRecord->fDialog;
    // No event means an idle call: the dialog gets its idle time unless it is closed, and the
    // answer is true in both cases. With an event the answer is false. outHit stays false on all
    // paths.
    if (inEvent == nullptr) {
        if (!inRecord->IsClosed())
            dialog->Idle();
        return true;
    }
    // The dialog's window side is the presenter's, which plays the user's
    // actions itself: an application event is not the dialog's and goes to
    // the caller's own dispatch.
    (void)inEventProc;
    return false;
}

void AddDial8ZPalette(Dial8ZRec* inRecord, Dial8ZPaletteProcPtr inProc)
{
    if (inRecord == nullptr)
        return;
    // Replaces the procedure even when the record is already listed, so calling again is the way
    // to change it. Linking the record a second time must be avoided: if it were the head, its
    // next pointer would point to itself and each walk of the list would run for ever.
    inRecord->fPaletteProc = inProc;
    if (FindDial8ZPalette(inRecord))
        return;
    inRecord->fPreviousPalette = nullptr;
    // New palettes go to the head, so the latest one added is the first to be offered an event.
    inRecord->fNextPalette = sPaletteHead;
    if (sPaletteHead != nullptr)
        sPaletteHead->fPreviousPalette = inRecord;
    sPaletteHead = inRecord;
    ++sPaletteStamp;
}

void DelDial8ZPalette(Dial8ZRec* inRecord)
{
    // Also covers a null record and one that was never added, since neither is found. DeinitDial8Z
    // can therefore call this for dialogs of every type.
    if (!FindDial8ZPalette(inRecord))
        return;
    // Closes the gap from both sides. In a list A, B, C, removing B joins A to C, and removing A
    // makes B the head with no previous palette.
    if (inRecord->fPreviousPalette != nullptr)
        inRecord->fPreviousPalette->fNextPalette = inRecord->fNextPalette;
    else
        sPaletteHead = inRecord->fNextPalette;
    if (inRecord->fNextPalette != nullptr)
        inRecord->fNextPalette->fPreviousPalette = inRecord->fPreviousPalette;
    // Leaves no links to neighbours that may be deleted later, and lets the record be added again.
    inRecord->fNextPalette = inRecord->fPreviousPalette = nullptr;
    ++sPaletteStamp;
}

bool FindDial8ZPalette(Dial8ZRec* inRecord)
{
    // Compares addresses and never reads through inRecord, so it can be asked about a record that
    // may have been deleted meanwhile. IdleDial8ZPalettes and EventDial8ZPalette depend on this,
    // and on closing having taken the record out of the list.
    for (Dial8ZRec* r = sPaletteHead; r != nullptr; r = r->fNextPalette)
        if (r == inRecord)
            return true;
    return false;
}

uint32_t GetDial8ZPaletteStamp() { return sPaletteStamp; }

int32_t Dial8ZCall8ZEventProc(Dial8ZRec* inRecord, Event8ZRecord* inEvent)
{
    // 0 means that the event was not handled, and that is also the answer without a procedure. A
    // null event is passed on as it is, because that is how IdleDial8ZPalettes asks for idle work.
    if (inRecord == nullptr || inRecord->fPaletteProc == nullptr)
        return 0;
    return inRecord->fPaletteProc(inRecord, inEvent);
}

void IdleDial8ZPalettes()
{
    const int32_t process = CurrentProcessNumber();
    // A copy of the list is walked because a procedure may unlink the very record whose next
    // pointer would be needed. Palettes added during the walk wait for the next idle call.
    std::vector<Dial8ZRec*> mine;
    for (Dial8ZRec* r = sPaletteHead; r != nullptr; r = r->fNextPalette)
        if (r->fProcess == process)
            mine.push_back(r);
    // A procedure may close other palettes: each is called only while it
    // is still in the list.
    for (Dial8ZRec* r : mine)
        if (FindDial8ZPalette(r))
            (void)Dial8ZCall8ZEventProc(r, nullptr);
}

Dial8ZRec* FindDial8ZPalette(const VWindow& inWindow)
{
    // A window may well show a dialog that is not a palette, and the answer is then null.
    Dial8ZRec* record = Dial8ZFromWindow(inWindow);
    return record != nullptr && FindDial8ZPalette(record) ? record : nullptr;
}

namespace {

// The window an event is for, when it names one: window events and
// updates carry its number.
VWindow WindowOfEvent(const Event8ZRecord& inEvent)
{
    // Stays null for other kinds of event, for number 0 and for a number that matches no window.
    // Numbers above INT32_MAX are refused because the cast would turn them into a different window
    // number.
    VWindow window;
    if ((inEvent.what == kWhat_WindowEvent || inEvent.what == kWhat_Update) && inEvent.message != 0 &&
        inEvent.message <= uint64_t(INT32_MAX))
        Find8ZWindowByID(int32_t(inEvent.message), window);
    return window;
}

}   // namespace

bool EventDial8ZPalette(Event8ZRecord* inEvent)
{
    const int32_t process = CurrentProcessNumber();
    // An event for a window goes to the palette showing it, if any.
    const VWindow window = inEvent != nullptr ? WindowOfEvent(*inEvent) : VWindow();
    // An event that names a window stops here. If the window is not a palette, or is one of
    // another process, the answer is false and no other palette sees the event.
    if (!window.IsNull()) {
        Dial8ZRec* palette = FindDial8ZPalette(window);
        return palette != nullptr && palette->fProcess == process && Dial8ZCall8ZEventProc(palette, inEvent) != 0;
    }
    // Any other event is offered to the palettes of the process in turn.
    std::vector<Dial8ZRec*> mine;
    for (Dial8ZRec* r = sPaletteHead; r != nullptr; r = r->fNextPalette)
        if (r->fProcess == process)
            mine.push_back(r);
    // The first procedure that returns something other than 0 takes the event and the rest are not
    // asked. Each is looked up again just before its turn, since an earlier procedure may have
    // closed it.
    for (Dial8ZRec* r : mine)
        if (FindDial8ZPalette(r) && Dial8ZCall8ZEventProc(r, inEvent) != 0)
            return true;
    return false;
}

void Dial8ZPushMenuBarState(Dial8ZRec* inRecord)
{
    // The flag allows one push for each record at a time. Opening a dialog at level 4 and starting
    // its modal loop both come here, and without the flag the single pop at the end would leave
    // the menu bar one state too deep.
    if (inRecord == nullptr || inRecord->fMenuBarPushed != 0)
        return;
    inRecord->fMenuBarPushed = 1;
    VTaskMenuBarController* menus = VTaskMenuBarController::FindForProcess(inRecord->fProcess);
    if (menus == nullptr)
        return;
    // The disabling form saves the state too, so one kind of pop undoes both.
    if (inRecord->fDisableMenuBar != 0)
        menus->PushMenuBarStateAndDisable();
    else
        menus->PushMenuBarState();
}

void Dial8ZPopMenuBarState(Dial8ZRec* inRecord)
{
    if (inRecord == nullptr || inRecord->fMenuBarPushed == 0)
        return;
    // Cleared before the pop, so that a second call, made for instance by closing after the modal
    // loop has already popped, does nothing.
    inRecord->fMenuBarPushed = 0;
    if (VTaskMenuBarController* menus = VTaskMenuBarController::FindForProcess(inRecord->fProcess))
        menus->PopMenuBarState();
}

// ---------------------------------------------------------------------------
// Closing

void DeinitDial8Z(Dial8ZRec* inRecord)
{
    // Takes the dialog off the screen without destroying it: the menu bar is given back, the
    // window hidden, the palette unlinked and the record marked closed. The V8ZDialog stays, so
    // variables can still be read afterwards. A second call returns at once.
    if (inRecord == nullptr || inRecord->IsClosed())
        return;
    Dial8ZPopMenuBarState(inRecord);
    if (inRecord->fDialog != nullptr)
        (void)inRecord->fDialog->Hide();
    DelDial8ZPalette(inRecord);
    inRecord->fClosed = 1;
}

void CloseDial8ZWindow(Dial8ZRec* inRecord)
{
    if (inRecord == nullptr)
        return;
    // Closes the window but keeps the record and its dialog object, unlike CloseDial8Z. The values
    // remain readable, and passing the record to NewDial8ZStrWithTitle again loads the form
    // afresh, since the dialog is closed, and works out the window again, since fOpened is
    // cleared.
    DeinitDial8Z(inRecord);
    if (inRecord->fDialog != nullptr && !inRecord->fDialog->IsClosed())
        inRecord->fDialog->Close(false);
    inRecord->fOpened = false;
}

// Ends the record's life: the pointer must not be used after the call. The position is saved first
// because DeinitDial8Z hides the window and marks the record closed, after which the test here
// would refuse to save. A record already closed is therefore not saved again.
void CloseDial8Z(Dial8ZRec* inRecord, bool inKeepWindow)
{
    if (inRecord == nullptr)
        return;
    // A dialog whose window goes remembers where it was; a palette's
    // window does not.
    if (!inKeepWindow && !inRecord->IsClosed() && inRecord->fDialogType != 3 && inRecord->fDialog != nullptr &&
        inRecord->fDialog->GetSaveWindowBounds())
        Dial8ZSavePos(inRecord);
    DeinitDial8Z(inRecord);
    if (inRecord->fDialog != nullptr)
        V8ZDialog::CloseAndRelease(inRecord->fDialog, inKeepWindow);
    delete inRecord;
}

// ---------------------------------------------------------------------------
// Geometry

namespace {

// The built-in dialogs' forms carry no geometry stamp: their files are
// written and read with 0 (kDialogGeometryStamp).

// The user geometry file of the dialog's form, as a project form of the
// component that holds it: each component has its folder in the window
// bounds folder, so a dialog's file never meets a project form of the
// user's database that has the same name.
VFile* RetainGeometryFile(Dial8ZRec* inRecord)
{
    // Finds the file by form name and component, so a record without either has none. The result
    // is null or a retained file, which the callers adopt.
    if (inRecord == nullptr || inRecord->fDatabase == nullptr || inRecord->fFormName.IsEmpty())
        return nullptr;
    V8ZDatabase* component = inRecord->fDatabase;
    // A record made on the base itself does not say which component its form came from, so the
    // form is looked up again. Without this step the file would be filed under the base's name,
    // apart from the one used by a record made on the component.
    if (component == gDatabase_dial8z)
        component = ComponentHoldingForm(inRecord->fFormName);
    if (component == nullptr)
        return nullptr;
    // The same name serves twice, to ask for the window bounds folder and as the subfolder in it.
    // For a component named Tools, the file lies under Tools in that folder.
    St8ZFolderDatabase where;
    component->GetName(where.fName, false);
    VRefPtr<VFolder> bounds = AdoptRef(Retain8ZFolder(eFolder_WindowBounds, true, &where));
    if (!bounds)
        return nullptr;
    // A component is named after its folder: its name is a folder name.
    VFilePath path = bounds->GetPath();
    path.ToSubFolder(where.fName);
    return component->RetainUserGeometryFileForForm(nullptr, inRecord->fFormName, path);
}

}   // namespace

// Reads the bounds the window was left with. Bounds without a positive width and height count as
// none. On false outBounds is untouched, which lets the opening code fall back to the placement,
// and the optional outputs should be read only on true.
bool Dial8ZGetDefaultWindowBounds(Dial8ZRec* inRecord, VRect& outBounds, bool* outMaximized, double* outMaximizedX,
                                  double* outMaximizedY)
{
    VRefPtr<VFile> file = AdoptRef(RetainGeometryFile(inRecord));
    VRefPtr<VFormGeometry> geometry = AdoptRef(VFormGeometry::CreateFromFile(file.Get(), kDialogGeometryStamp));
    VRect bounds;
    if (!geometry || !geometry->GetWindowBounds(bounds, outMaximized, outMaximizedX, outMaximizedY) ||
        bounds.width <= 0 || bounds.height <= 0)
        return false;
    // A form of a fixed size keeps it wherever its window was left.
    const VDialogFormInfo* form = inRecord->fDialog != nullptr ? inRecord->fDialog->GetFormInfo() : nullptr;
    int32_t width = 0, height = 0;
    // Only the size is replaced, not the position. A window saved at 600 by 400 whose fixed-size
    // form now measures 500 by 300 reopens at 500 by 300 in its old place. If the form cannot be
    // measured, the saved size is used.
    if (form != nullptr && !form->IsResizable() && CalculDial8ZWindowRect(inRecord, width, height)) {
        bounds.width = width;
        bounds.height = height;
    }
    outBounds = bounds;
    return true;
}

// Measures the dialog's form through the current presenter, so it fails when there is none. True
// means that both dimensions are above 0. The outputs start at 0 and can hold one usable dimension
// even when the answer is false.
bool CalculDial8ZWindowRect(Dial8ZRec* inRecord, int32_t& outWidth, int32_t& outHeight)
{
    outWidth = outHeight = 0;
    I8ZDialogPresenter* presenter = I8ZDialogPresenter::Current();
    if (inRecord == nullptr || inRecord->fDialog == nullptr || presenter == nullptr)
        return false;
    // Palettes and floating windows lay their forms out as windows of their
    // own; the other dialogs as modal ones.
    const bool modal = inRecord->fDialogType != 2 && inRecord->fDialogType != 3;
    double width = 0, height = 0, objectsWidth = 0, objectsHeight = 0;
    if (!presenter->GetFormSize(inRecord->fDialog, modal, width, height, objectsWidth, objectsHeight))
        return false;
    // A form that gives no size of its own takes the extent of its objects, each dimension
    // separately.
    if (width <= 0)
        width = objectsWidth;
    if (height <= 0)
        height = objectsHeight;
    // Rounds up so that no part of a point is cut off: 320.2 gives 321. The clamp comes before the
    // cast because converting a double outside the range of int32_t is undefined in C++.
    outWidth = int32_t(std::clamp(std::ceil(width), 0.0, double(INT32_MAX)));
    outHeight = int32_t(std::clamp(std::ceil(height), 0.0, double(INT32_MAX)));
    return outWidth > 0 && outHeight > 0;
}

void Dial8ZGetDefaultWindowBoundsFromPlacement(Dial8ZRec* inRecord, const Dial8ZPlacement& inPlacement,
                                               VRect& outBounds)
{
    int32_t width = 0, height = 0;
    // The form is measured only if the placement leaves a dimension open. With a default of 400 by
    // 0 and a form of 320 by 240, the result is 400 by 240. If the measure fails outright, the
    // open dimension becomes 0.
    if (inPlacement.fDefaultWidth <= 0 || inPlacement.fDefaultHeight <= 0)
        (void)CalculDial8ZWindowRect(inRecord, width, height);
    outBounds.width = inPlacement.fDefaultWidth > 0 ? inPlacement.fDefaultWidth : width;
    outBounds.height = inPlacement.fDefaultHeight > 0 ? inPlacement.fDefaultHeight : height;
}

void Dial8ZSavePos(Dial8ZRec* inRecord)
{
    if (inRecord == nullptr || inRecord->fDialog == nullptr)
        return;
    // Where the window is, or was when it went; a maximized one with the
    // bounds it comes back to.
    V8ZDialog* dialog = inRecord->fDialog;
    // Takes the bounds from the window first if there still is one, so that the next line reads
    // where it is now and not where it was at opening.
    dialog->KeepWindowBounds(dialog->GetAttachedWindow());
    const VRect bounds = dialog->GetWindowBounds();
    // Nothing usable to save, so a geometry file from an earlier run is left as it is.
    if (bounds.width <= 0 || bounds.height <= 0)
        return;
    VFormGeometry::Maximized maximized;
    const std::optional<V8ZDialog::MaximizedWindow>& left = dialog->GetWindowMaximized();
    if (left) {
        maximized.fX = left->fPosition.x;
        maximized.fY = left->fPosition.y;
        maximized.fMinWidth = left->fMinWidth;
        maximized.fMaxWidth = left->fMaxWidth;
        maximized.fMinHeight = left->fMinHeight;
        maximized.fMaxHeight = left->fMaxHeight;
    }
    // With the geometry flag, the objects of the form the window shows
    // too (where the dialog's code or the user moved them).
    saisierec_runtime* entry = inRecord->fGeometry != 0 ? EntryOf(inRecord) : nullptr;
    // entry is null without the geometry flag or once the window is gone, and then only the bounds
    // are written, without the objects. The maximized values are passed only if the dialog has
    // any.
    VRefPtr<VFile> file = AdoptRef(RetainGeometryFile(inRecord));
    (void)VFormGeometry::CreateFileFromSaisierec(entry, bounds, entry != nullptr, file.Get(),
                                                 left ? &maximized : nullptr);
}

void Dial8ZCheckWindowSize(Dial8ZRec* inRecord)
{
    if (inRecord == nullptr || inRecord->fDialog == nullptr || !inRecord->fOpened || inRecord->IsClosed())
        return;
    inRecord->fDialog->DoWindowResized();
}

void Dial8ZSetWindowSize(Dial8ZRec* inRecord, int32_t inWidth, int32_t inHeight)
{
    if (inRecord == nullptr || inRecord->fDialog == nullptr || inWidth < 1 || inHeight < 1)
        return;
    const VWindow window = inRecord->fDialog->GetAttachedWindow();
    if (window.IsNull() || window.IsClosed())
        return;
    // The dialog is told about the new size afterwards, so that it follows the window just as it
    // does in Dial8ZCheckWindowSize alone.
    mySetWindowSize(window, inWidth, inHeight, true);
    Dial8ZCheckWindowSize(inRecord);
}

// ---------------------------------------------------------------------------
// Focus and edited text

namespace {

bool IsOpen(const Dial8ZRec* inRecord)
{
    // Both flags are needed: DeinitDial8Z marks a record closed but leaves fOpened set, while
    // CloseDial8ZWindow clears fOpened too.
    return inRecord != nullptr && inRecord->fDialog != nullptr && inRecord->fOpened && !inRecord->IsClosed();
}

}   // namespace

void Dial8ZGotoVar(Dial8ZRec* inRecord, const VString& inName)
{
    if (IsOpen(inRecord) && !inName.IsEmpty())
        inRecord->fDialog->RequestFocus(inName);
}

void Dial8ZHiliteText(Dial8ZRec* inRecord, int32_t inStart, int32_t inEnd)
{
    if (IsOpen(inRecord))
        inRecord->fDialog->RequestTextSelection(inStart, inEnd);
}

namespace {

// The data entry of the form the dialog's window shows, or null.
saisierec_runtime* EntryOf(const Dial8ZRec* inRecord)
{
    // Looks at the window itself rather than at the record's flags, and gives null if the window
    // is absent, closed or shows something other than a data entry form. A result that is not null
    // also proves that the record and its dialog are not null, which ForEachShowing uses.
    if (inRecord == nullptr || inRecord->fDialog == nullptr)
        return nullptr;
    const VWindow window = inRecord->fDialog->GetAttachedWindow();
    if (window.IsNull() || window.IsClosed())
        return nullptr;
    return dynamic_cast<saisierec_runtime*>(GetZFromWindow(window));
}

VFormObject_Control* FocusedControl(const Dial8ZRec* inRecord)
{
    if (!IsOpen(inRecord))
        return nullptr;
    saisierec_runtime* entry = EntryOf(inRecord);
    return entry != nullptr ? dynamic_cast<VFormObject_Control*>(entry->GetFocus()) : nullptr;
}

}   // namespace

bool Dial8ZGetEditedText(Dial8ZRec* inRecord, VString& outText)
{
    // The result tells an empty field from no field: true with an empty text means that a focused
    // control holds nothing, and false that no control has the focus.
    outText.Clear();
    // The text as the user has it now in the focused object of the form
    // the dialog's window shows.
    VFormObject_Control* focus = FocusedControl(inRecord);
    if (focus == nullptr)
        return false;
    outText = focus->GetEditedText();
    return true;
}

// The same text as Mac Roman bytes in a new handle, which the caller must dispose of. There is no
// terminating zero: the length is the handle's size. Null means no focused control or no memory,
// and a text that cannot be converted gives an empty handle.
char** Dial8ZGetEditedText(Dial8ZRec* inRecord)
{
    VString text;
    if (!Dial8ZGetEditedText(inRecord, text))
        return nullptr;
    std::string bytes;
    if (!VStringToMacBytes(text, bytes))
        bytes.clear();
    char** handle = nouvhandle(int32_t(bytes.size()));
    if (handle != nullptr && !bytes.empty())
        std::memcpy(*handle, bytes.data(), bytes.size());
    return handle;
}

// Gives the focused text as RTF from one of three sources: text stored as RTF is returned
// unchanged, span-tagged text is parsed and converted, and text that does not parse is taken plain
// and wrapped without its styles. False means that the focus is not on a styled text.
bool Dial8ZGetEditedRTFText(Dial8ZRec* inRecord, VString& outText)
{
    outText.Clear();
    auto* styled = dynamic_cast<VFormObject_TextEdit_MultiStyle*>(FocusedControl(inRecord));
    if (styled == nullptr || !styled->IsStyledText())
        return false;
    const VString tagged = styled->GetTaggedText();
    if (VStyledText::IsRTF(tagged)) {
        outText = tagged;
        return true;
    }
    VStyledText text;
    if (!VStyledText::ParseSpan(tagged, text))
        text = VStyledText(styled->GetEditedText());
    outText = text.ToRTF();
    return true;
}

void Dial8ZStartCycle(Dial8ZRec* inRecord)
{
    if (!IsOpen(inRecord))
        return;
    // The cycle can run code that closes the dialog, so a reference is held until it returns. The
    // record must still exist afterwards, for the redisplay.
    VRefPtr<V8ZDialog> dialog(inRecord->fDialog);
    (void)dialog->DoCycle(kFormEvent_OutsideCall);
    inRecord->Redisplay();
}

void Dial8ZUpdateMenus(Dial8ZRec* inRecord)
{
    if (saisierec_runtime* entry = IsOpen(inRecord) ? EntryOf(inRecord) : nullptr)
        entry->RefreshActionStates();
}

bool Dial8ZGetWindowLimits(Dial8ZRec* inRecord, int16_t& outMinWidth, int16_t& outMaxWidth, int16_t& outMinHeight,
                           int16_t& outMaxHeight)
{
    // Zeroed first, so that on false, when no window shows the form, the caller has defined
    // values.
    outMinWidth = outMaxWidth = outMinHeight = outMaxHeight = 0;
    saisierec_runtime* entry = EntryOf(inRecord);
    if (entry == nullptr)
        return false;
    entry->GetMinMaxWindowBounds(outMinWidth, outMaxWidth, outMinHeight, outMaxHeight);
    return true;
}

// ---------------------------------------------------------------------------
// Objects of the dialog's window

namespace {

// The name of the dialog's first object that shows the variable (empty
// when none does).
VString ObjectShowing(const Dial8ZRec* inRecord, const VString& inVariable)
{
    const VDialogFormInfo* form =
        inRecord != nullptr && inRecord->fDialog != nullptr ? inRecord->fDialog->GetFormInfo() : nullptr;
    // An empty name is refused because objects that show no variable also have an empty one, and
    // the first of those would match.
    if (form == nullptr || inVariable.IsEmpty())
        return VString();
    // Several objects can show one variable. Only the first in the form's order is named here,
    // whereas ForEachShowing reaches them all.
    for (const VDialogFormInfo::Object& object : form->GetObjects())
        if (object.fVariable.EqualToString(inVariable, false))
            return object.fName;
    return VString();
}

// The variable a dialog's object shows (empty when none).
VString VariableShownBy(const Dial8ZRec* inRecord, const VString& inObjectName)
{
    const VDialogFormInfo* form =
        inRecord != nullptr && inRecord->fDialog != nullptr ? inRecord->fDialog->GetFormInfo() : nullptr;
    if (form == nullptr)
        return VString();
    for (const VDialogFormInfo::Object& object : form->GetObjects())
        if (object.fName.EqualToString(inObjectName, false))
            return object.fVariable;
    return VString();
}

// The window's objects of the dialog's objects that show the variable.
template <class F>
void ForEachShowing(Dial8ZRec* inRecord, const VString& inVariable, F inAction)
{
    // The form description knows which objects show the variable, and the window holds the live
    // objects, so the name links the two. An object of the form that the window does not have is
    // skipped. With no open window nothing happens at all.
    saisierec_runtime* entry = EntryOf(inRecord);
    const VDialogFormInfo* form = entry != nullptr ? inRecord->fDialog->GetFormInfo() : nullptr;
    if (form == nullptr)
        return;
    for (const VDialogFormInfo::Object& object : form->GetObjects())
        if (object.fVariable.EqualToString(inVariable, false))
            if (VFormObject_runtime* shown = entry->FindObjectByName(object.fName))
                inAction(*shown);
}

}   // namespace

VFormObject_runtime* Dial8ZGetObjectByName(Dial8ZRec* inRecord, const VString& inObjectName)
{
    saisierec_runtime* entry = EntryOf(inRecord);
    return entry != nullptr && !inObjectName.IsEmpty() ? entry->FindObjectByName(inObjectName) : nullptr;
}

VRect Dial8ZGetObjRect(Dial8ZRec* inRecord, const VString& inObjectName)
{
    VFormObject_runtime* object = Dial8ZGetObjectByName(inRecord, inObjectName);
    return object != nullptr ? object->GetDesignRect() : VRect();
}

VRect Dial8ZGetVarRect(Dial8ZRec* inRecord, const VString& inName)
{
    // Reads the first object only, although Dial8ZSetVarRect below moves each object that shows
    // the variable to the same rectangle.
    const VString object = ObjectShowing(inRecord, inName);
    return object.IsEmpty() ? VRect() : Dial8ZGetObjRect(inRecord, object);
}

void Dial8ZSetVarRect(Dial8ZRec* inRecord, const VString& inName, const VRect& inRect)
{
    // A negative width or height leaves the objects alone, while 0 is accepted.
    if (inRect.width < 0 || inRect.height < 0)
        return;
    ForEachShowing(inRecord, inName, [&](VFormObject_runtime& ioObject) {
        (void)ioObject.SetDesignRect(inRect, true, kDesignRectReason_Language);
    });
}

namespace {

// A colour as the form descriptions give it ("#RRGGBB", "transparent");
// empty for an automatic colour or one not given.
VString ColorText(const V8ZColor& inColor)
{
    if (inColor.GetKind() == V8ZColor::kKind_Transparent)
        return VString("transparent");
    if (inColor.GetKind() != V8ZColor::kKind_RGB)
        return VString();
    // Room for the "#", six digits and the final zero. The digits are padded with zeros on the
    // left, so the colour 0x00FF80 gives "#00FF80" and not a shorter text.
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", unsigned(inColor.GetRGB()));
    return VString(text);
}

}   // namespace

// Uses the first colour for the stroke and the third for the fill; the other two are not read. A
// colour that is automatic gives an empty text, and the attribute then keeps its earlier value.
// The objects of an open window are given both colours as they are.
void Dial8ZSetVarColor(Dial8ZRec* inRecord, const VString& inName, const V8ZColor (&inColors)[4])
{
    if (inRecord == nullptr || inRecord->fDialog == nullptr)
        return;
    // The window opened later draws the objects in them; the one open
    // now changes at once.
    const VString fore = ColorText(inColors[0]), back = ColorText(inColors[2]);
    if (!fore.IsEmpty())
        SetAttribute(inRecord, inName, "stroke", VJSONValue(fore));
    if (!back.IsEmpty())
        SetAttribute(inRecord, inName, "fill", VJSONValue(back));
    ForEachShowing(inRecord, inName,
                   [&](VFormObject_runtime& ioObject) { SetObjectColors(ioObject, inColors[0], inColors[2]); });
}

void Dial8ZSetFace(Dial8ZRec* inRecord, const VString& inName, int16_t inStyle, const VString& inFontName,
                   int16_t inSize, bool)
{
    if (inRecord == nullptr || inRecord->fDialog == nullptr)
        return;
    if (!inFontName.IsEmpty())
        SetAttribute(inRecord, inName, "fontFamily", VJSONValue(inFontName));
    if (inSize > 0)
        SetAttribute(inRecord, inName, "fontSize", VJSONValue(double(inSize)));
    // A negative style leaves the style alone. Otherwise bit 1 is bold, 2 italic and 4 underline,
    // and the bits not set write "normal", so an earlier style is removed: 5 gives bold and
    // underlined, and turns italic off.
    if (inStyle >= 0) {
        SetAttribute(inRecord, inName, "fontWeight", VJSONValue(VString((inStyle & 1) != 0 ? "bold" : "normal")));
        SetAttribute(inRecord, inName, "fontStyle", VJSONValue(VString((inStyle & 2) != 0 ? "italic" : "normal")));
        SetAttribute(inRecord, inName, "textDecoration",
                     VJSONValue(VString((inStyle & 4) != 0 ? "underline" : "normal")));
    }
    // The objects of an open window get the same font, size and style at once, with the values
    // that mean no change passed on as they are.
    ForEachShowing(inRecord, inName,
                   [&](VFormObject_runtime& ioObject) { SetObjectFont(ioObject, inFontName, inSize, inStyle); });
}

// ---------------------------------------------------------------------------
// Hierarchical lists

namespace {

const VTreeItem* FirstSelectedOfList(Dial8ZRec* inRecord, const VString& inName, VRefPtr<VTree>& outList)
{
    if (inRecord == nullptr || inRecord->fDialog == nullptr)
        return nullptr;
    // The variable's number is the reference of the list. The item returned belongs to the list,
    // so the caller's outList must stay in scope for as long as the item is used.
    outList = AdoptRef(VTree::GetVTree(Dial8ZGetLong(inRecord, inName), inRecord->fDatabase));
    return outList ? VTreeTools::GetFirstSelectedItem(outList.Get()) : nullptr;
}

}   // namespace

int32_t Dial8ZGetFirstSelectedItemRef(Dial8ZRec* inRecord, const VString& inName)
{
    VRefPtr<VTree> list;
    const VTreeItem* item = FirstSelectedOfList(inRecord, inName, list);
    return item != nullptr ? item->GetTreeItemRef() : 0;
}

bool Dial8ZGetListHrefEx(Dial8ZRec* inRecord, const VString& inName, Dial8ZListItem& outItem)
{
    // Reset first, so that on false, without a list or a selection, nothing from an earlier call
    // remains. The text is cut to 255 characters.
    outItem = Dial8ZListItem();
    VRefPtr<VTree> list;
    const VTreeItem* item = FirstSelectedOfList(inRecord, inName, list);
    if (item == nullptr)
        return false;
    outItem.fData = item->GetObject();
    outItem.fCustomData = VTreeCustomData::GetCustomDataX(item);
    outItem.fText = Truncated(item->GetText(), 255);
    outItem.fIcon = item->GetPictureIcon();
    outItem.fCustomDataXl = VTreeCustomData::GetCustomDataXl(item);
    return true;
}

// ---------------------------------------------------------------------------
// Drag and drop

bool Dial8ZGetDragInfos(Dial8ZRec* inRecord, Dial8ZDragInfos& outInfos)
{
    outInfos = Dial8ZDragInfos();
    VFormDragContext* drag = inRecord != nullptr ? GetCurrentFormDragContext() : nullptr;
    if (drag == nullptr)
        return false;
    int32_t x = 0, y = 0;
    drag->GetMouseLocation(&x, &y);
    outInfos.fMouse = VPoint{double(x), double(y)};
    int32_t second = -1;
    drag->GetDropPosition(outInfos.fDropPosition, second);
    // The objects of a dialog's window are named after the dialog's own:
    // each gives the variable it shows.
    auto variableOf = [](VFormObject_runtime* inObject, Dial8ZRec*& outRecord) {
        // Goes from a live object to its window, then to the record and to the variable in the
        // form description. An object in a window that is not one of these dialogs gives no record
        // and an empty name. Names are cut to 32 characters.
        outRecord = nullptr;
        VFormContext* form = inObject != nullptr ? inObject->GetFormContext() : nullptr;
        saisierec* entry = form != nullptr ? form->GetZ() : nullptr;
        if (entry == nullptr)
            return VString();
        outRecord = Dial8ZFromWindow(entry->GetWindow());
        VString variable = VariableShownBy(outRecord, inObject->GetName());
        if (variable.GetLength() > 32)
            variable.Truncate(32);
        return variable;
    };
    Dial8ZRec* targetRecord = nullptr;
    outInfos.fTarget = variableOf(drag->GetTarget(), targetRecord);
    int16_t process = 0;
    int32_t row = -1;
    // The source can lie in another dialog than the target, so its record is reported along with
    // its variable. When the drag did not start from an object, the source fields keep their
    // initial values.
    VFormObject_runtime* source = drag->GetSourceInfos(&process, &row);
    if (source != nullptr) {
        outInfos.fSourceName = variableOf(source, outInfos.fSource);
        outInfos.fSourceRow = row;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Variables

int32_t Dial8ZGetLong(Dial8ZRec* inRecord, const VString& inName)
{
    if (inRecord == nullptr || inRecord->fDialog == nullptr)
        return 0;
    // For an array the number is the selected index, not an element. Dial8ZSetLong mirrors this
    // and moves the selection, so a list shown from an array is read and set with the same two
    // calls.
    if (IsArray(inRecord->fDialog, inName))
        return inRecord->fDialog->GetArraySelection(inName);
    return inRecord->fDialog->GetLong(inName);
}

void Dial8ZSetLong(Dial8ZRec* inRecord, const VString& inName, int32_t inValue)
{
    if (inRecord == nullptr || inRecord->fDialog == nullptr)
        return;
    if (IsArray(inRecord->fDialog, inName))
        inRecord->fDialog->SetArraySelection(inName, inValue);
    else
        inRecord->fDialog->SetReal(inName, double(inValue), false);
}

void Dial8ZSetLong8(Dial8ZRec* inRecord, const VString& inName, int64_t inValue)
{
    // Unlike Dial8ZSetLong, it leaves an array untouched instead of changing its selection.
    if (inRecord == nullptr || inRecord->fDialog == nullptr || IsArray(inRecord->fDialog, inName))
        return;
    // The value travels as a double, which is exact up to 2 to the power 53. Above that it is
    // rounded: 9007199254740993 becomes 9007199254740992.
    inRecord->fDialog->SetReal(inName, double(inValue), false);
}

double Dial8ZGetReal(Dial8ZRec* inRecord, const VString& inName)
{
    double value = 0;
    if (inRecord != nullptr && inRecord->fDialog != nullptr)
        (void)inRecord->fDialog->GetReal(inName, value);   // unknown: 0
    return value;
}

void Dial8ZSetReal(Dial8ZRec* inRecord, const VString& inName, double inValue)
{
    if (inRecord != nullptr && inRecord->fDialog != nullptr)
        inRecord->fDialog->SetReal(inName, inValue, false);
}

VString Dial8ZGetString(Dial8ZRec* inRecord, const VString& inName)
{
    VString text;
    if (inRecord == nullptr || inRecord->fDialog == nullptr)
        return text;
    V8ZDialog* dialog = inRecord->fDialog;
    // For an array the text is that of the selected element, or empty if there is no such element.
    if (IsArray(dialog, inName))
        return Dial8ZGetArrayString(inRecord, inName, dialog->GetArraySelection(inName));
    (void)dialog->GetString(inName, text);   // unknown: empty
    return text;
}

void Dial8ZSetString(Dial8ZRec* inRecord, const VString& inName, const VString& inValue)
{
    if (inRecord != nullptr && inRecord->fDialog != nullptr)
        inRecord->fDialog->SetString(inName, inValue, false);
}

VString Dial8ZGetStr(Dial8ZRec* inRecord, const VString& inName)
{
    return Truncated(Dial8ZGetString(inRecord, inName), 255);
}

void Dial8ZSetStr(Dial8ZRec* inRecord, const VString& inName, const VString& inValue)
{
    Dial8ZSetString(inRecord, inName, Truncated(inValue, 255));
}

namespace {

VJSONValue DateValue(const datum& inDate)
{
    // The date 0/0/0 stands for no date and becomes a date value without a time, so the variable
    // keeps its type. DateOf turns it back into 0/0/0.
    if (inDate.day == 0 && inDate.month == 0 && inDate.year == 0)
        return VJSONValue(JSON_date);
    VTime time;
    // Dates are written and read in UTC, so the day does not depend on the local time zone. If the
    // start of a day in UTC were read in local time, it would fall on the day before anywhere west
    // of Greenwich.
    time.FromUTCTime(inDate.year, inDate.month, inDate.day);
    return VJSONValue(time);
}

datum DateOf(const VJSONValue& inValue)
{
    datum date{0, 0, 0};
    // A variable that holds something other than a date reads as 0/0/0, just like an empty date.
    if (!inValue.IsDate())
        return date;
    VTime time;
    inValue.GetTime(time);
    if (time.IsNullDate())
        return date;
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    time.GetUTCTime(year, month, day, hour, minute, second, millisecond);
    return datum{int16_t(day), int16_t(month), int16_t(year)};
}

}   // namespace

datum Dial8ZGetDate(Dial8ZRec* inRecord, const VString& inName)
{
    VJSONValue value;
    return Dial8ZGetVar(inRecord, inName, value) ? DateOf(value) : datum{0, 0, 0};
}

void Dial8ZSetDate(Dial8ZRec* inRecord, const VString& inName, const datum& inDate)
{
    if (inRecord != nullptr && inRecord->fDialog != nullptr)
        inRecord->fDialog->SetValue(inName, DateValue(inDate));
}

int32_t Dial8ZGetTime(Dial8ZRec* inRecord, const VString& inName)
{
    VJSONValue value;
    // A time is a plain number of seconds: 3661 stands for 1 hour, 1 minute and 1 second.
    // Fractions are dropped, and a value that is not a number gives 0.
    return Dial8ZGetVar(inRecord, inName, value) && value.IsNumber() ? int32_t(value.GetNumber()) : 0;
}

void Dial8ZSetTime(Dial8ZRec* inRecord, const VString& inName, int32_t inSeconds)
{
    if (inRecord != nullptr && inRecord->fDialog != nullptr)
        inRecord->fDialog->SetValue(inName, VJSONValue(double(inSeconds)));
}

bool Dial8ZGetVar(Dial8ZRec* inRecord, const VString& inName, VJSONValue& outValue)
{
    return inRecord != nullptr && inRecord->fDialog != nullptr && inRecord->fDialog->GetValue(inName, outValue);
}

void Dial8ZSetVar(Dial8ZRec* inRecord, const VString& inName, const VJSONValue& inValue, bool inCreate)
{
    if (inRecord == nullptr || inRecord->fDialog == nullptr)
        return;
    // Without inCreate only a variable the dialog already has is written, so a misspelt name does
    // not add a new one.
    if (!inCreate && !inRecord->fDialog->HasVariable(inName))
        return;
    inRecord->fDialog->SetValue(inName, inValue);
}

namespace {

// A BLOB carried in the dialog's variables: a JSON object around a copy
// of the bytes.
class VDialogBlob : public IJSONObject {
public:
    static VJSONObject* CreateJSONObject(std::string inBytes)
    {
        auto* impl = new (std::nothrow) VDialogBlob(std::move(inBytes));
        if (impl == nullptr)
            return nullptr;
        auto* object = new (std::nothrow) VJSONObject(impl);
        // Drops the creator's reference, leaving the JSON object as the holder. If that object
        // could not be made, the same call frees the bytes' holder. The caller adopts what is
        // returned.
        impl->Release();
        return object;
    }
    static const VDialogBlob* Cast(const VJSONValue& inValue)
    {
        // Tells a BLOB from other objects by its class and gives null for the rest. The pointer is
        // borrowed from inValue, so the value must stay alive while the bytes are read.
        const VJSONObject* object = inValue.GetObject();
        return object != nullptr ? dynamic_cast<const VDialogBlob*>(object->GetImpl()) : nullptr;
    }
    const std::string& GetBytes() const { return fBytes; }
    bool IJSON_IsSharable() const override { return false; }

private:
    explicit VDialogBlob(std::string inBytes) : fBytes(std::move(inBytes)) {}
    std::string fBytes;
};

// A picture as a variable's value: a picture object, or null for none.
VJSONValue PictureValue(const VPicture* inPicture)
{
    // No picture and an empty one are both stored as null, so readers have one case to handle.
    if (inPicture == nullptr || inPicture->IsPictEmpty())
        return VJSONValue(JSON_null);
    VRefPtr<VJSONObject> object = AdoptRef(VJSONPicture::CreateJSONObject(*inPicture));
    return object ? VJSONValue(object.Get()) : VJSONValue(JSON_null);
}

}   // namespace

void Dial8ZSetPict(Dial8ZRec* inRecord, const VString& inName, const VPicture* inPicture)
{
    if (inRecord != nullptr && inRecord->fDialog != nullptr)
        inRecord->fDialog->SetPicture(inName, inPicture != nullptr ? *inPicture : VPicture());
}

char** Dial8ZGetBlob(Dial8ZRec* inRecord, const VString& inName)
{
    VJSONValue value;
    const VDialogBlob* blob = Dial8ZGetVar(inRecord, inName, value) ? VDialogBlob::Cast(value) : nullptr;
    // A handle's size is an int32_t, so a longer BLOB is refused rather than cut. A variable that
    // holds no BLOB also gives null.
    if (blob == nullptr || blob->GetBytes().size() > size_t(INT32_MAX))
        return nullptr;
    // The bytes are copied into a new handle that the caller owns. An empty BLOB gives a handle of
    // size 0, not null.
    char** handle = nouvhandle(int32_t(blob->GetBytes().size()));
    if (handle != nullptr && !blob->GetBytes().empty())
        std::memcpy(*handle, blob->GetBytes().data(), blob->GetBytes().size());
    return handle;
}

void Dial8ZSetBlob(Dial8ZRec* inRecord, const VString& inName, char** inHandle)
{
    if (inRecord == nullptr || inRecord->fDialog == nullptr)
        return;
    // A null handle is stored as an empty BLOB, so reading it back gives an empty handle. The
    // bytes are copied, and inHandle remains the caller's.
    const int32_t size = inHandle != nullptr ? GetHandleSize(inHandle) : 0;
    std::string bytes;
    if (size > 0)
        bytes.assign(*inHandle, size_t(size));
    VRefPtr<VJSONObject> blob = AdoptRef(VDialogBlob::CreateJSONObject(std::move(bytes)));
    if (blob)
        inRecord->fDialog->SetValue(inName, VJSONValue(blob.Get()));
}

int32_t Dial8ZGetArrayCurrentIndex(Dial8ZRec* inRecord, const VString& inName)
{
    if (inRecord == nullptr || inRecord->fDialog == nullptr)
        return 0;
    return inRecord->fDialog->GetArraySelection(inName);
}

// ---------------------------------------------------------------------------
// Arrays

namespace {

// The fixed element length of a text array (0: none), and forgetting it
// when the array is made anew.
int32_t FixedLength(const Dial8ZRec* inRecord, const VString& inName)
{
    // The lengths are kept in the record, next to the dialog's arrays, and are applied when an
    // element is written, not when it is read.
    for (const auto& [name, length] : inRecord->fFixedArrays)
        if (name.EqualToString(inName, true))
            return length;
    return 0;
}
void SetFixedLength(Dial8ZRec* ioRecord, const VString& inName, int32_t inLength)
{
    // The old entry goes first, so a name has at most one and the search above cannot find an
    // outdated length.
    std::erase_if(ioRecord->fFixedArrays,
                  [&](const auto& inEntry) { return inEntry.first.EqualToString(inName, true); });
    if (inLength > 0)
        ioRecord->fFixedArrays.emplace_back(inName, inLength);
}

void NewArray(Dial8ZRec* inRecord, const VString& inName)
{
    if (inRecord == nullptr || inRecord->fDialog == nullptr)
        return;
    inRecord->fDialog->NewArray(inName);
    // An array made anew has no limit. Without this, a length of 10 set earlier under the same
    // name would go on cutting the texts of the new array.
    SetFixedLength(inRecord, inName, 0);
}

void SetElement(Dial8ZRec* inRecord, const VString& inName, int32_t inIndex, const VJSONValue& inValue)
{
    if (inRecord != nullptr && inRecord->fDialog != nullptr)
        inRecord->fDialog->SetArrayElement(inName, inIndex, inValue);
}

}   // namespace

// The arrays of the different types are created alike. The type comes from the values that the
// matching Dial8ZSetArray functions put in.
void Dial8ZNewArrayString(Dial8ZRec* inRecord, const VString& inName) { NewArray(inRecord, inName); }
void Dial8ZNewArrayLong(Dial8ZRec* inRecord, const VString& inName) { NewArray(inRecord, inName); }
void Dial8ZNewArrayReal(Dial8ZRec* inRecord, const VString& inName) { NewArray(inRecord, inName); }
void Dial8ZNewArrayBoolean(Dial8ZRec* inRecord, const VString& inName) { NewArray(inRecord, inName); }

void Dial8ZSetArrayString(Dial8ZRec* inRecord, const VString& inName, int32_t inIndex, const VString& inValue)
{
    // With a fixed length of 10, a text of 14 characters is stored as its first 10. A length of 0
    // stores the text whole.
    const int32_t fixed = inRecord != nullptr ? FixedLength(inRecord, inName) : 0;
    SetElement(inRecord, inName, inIndex, VJSONValue(fixed > 0 ? Truncated(inValue, fixed) : inValue));
}

void Dial8ZSetArrayLong(Dial8ZRec* inRecord, const VString& inName, int32_t inIndex, int32_t inValue)
{
    SetElement(inRecord, inName, inIndex, VJSONValue(double(inValue)));
}

void Dial8ZSetArrayReal(Dial8ZRec* inRecord, const VString& inName, int32_t inIndex, double inValue)
{
    SetElement(inRecord, inName, inIndex, VJSONValue(inValue));
}

void Dial8ZSetArrayBoolean(Dial8ZRec* inRecord, const VString& inName, int32_t inIndex, bool inValue)
{
    SetElement(inRecord, inName, inIndex, VJSONValue::Bool(inValue));
}

void Dial8ZNewArrayDate(Dial8ZRec* inRecord, const VString& inName) { NewArray(inRecord, inName); }

// A length of 0 means no limit here, while Dial8ZNewArrayStr limits each element to 255
// characters.
void Dial8ZNewArrayUnicode(Dial8ZRec* inRecord, const VString& inName) { Dial8ZNewArrayStrFix(inRecord, inName, 0); }
void Dial8ZNewArrayStr(Dial8ZRec* inRecord, const VString& inName) { Dial8ZNewArrayStrFix(inRecord, inName, 255); }

void Dial8ZNewArrayStrFix(Dial8ZRec* inRecord, const VString& inName, int32_t inLength)
{
    if (inRecord == nullptr || inRecord->fDialog == nullptr)
        return;
    NewArray(inRecord, inName);
    // Must follow NewArray, which clears the length. A negative length counts as 0, that is, no
    // limit.
    SetFixedLength(inRecord, inName, std::max<int32_t>(0, inLength));
}

void Dial8ZSetArrayStr(Dial8ZRec* inRecord, const VString& inName, int32_t inIndex, const VString& inValue)
{
    // The cut to 255 comes on top of the array's own limit, so the shorter of the two decides.
    Dial8ZSetArrayString(inRecord, inName, inIndex, Truncated(inValue, 255));
}

void Dial8ZNewArrayPict(Dial8ZRec* inRecord, const VString& inName) { NewArray(inRecord, inName); }

void Dial8ZSetArrayPict(Dial8ZRec* inRecord, const VString& inName, int32_t inIndex, const VPicture* inPicture)
{
    SetElement(inRecord, inName, inIndex, PictureValue(inPicture));
}

void Dial8ZSetArrayDate(Dial8ZRec* inRecord, const VString& inName, int32_t inIndex, const datum& inDate)
{
    SetElement(inRecord, inName, inIndex, DateValue(inDate));
}

datum Dial8ZGetArrayDate(Dial8ZRec* inRecord, const VString& inName, int32_t inIndex)
{
    VJSONValue value;
    if (inRecord != nullptr && inRecord->fDialog != nullptr &&
        inRecord->fDialog->GetArrayElement(inName, inIndex, value))
        return DateOf(value);
    return datum{0, 0, 0};
}

VString Dial8ZGetArrayString(Dial8ZRec* inRecord, const VString& inName, int32_t inIndex)
{
    VString text;
    VJSONValue value;
    if (inRecord != nullptr && inRecord->fDialog != nullptr &&
        inRecord->fDialog->GetArrayElement(inName, inIndex, value))
        value.GetString(text);
    return text;
}

void Dial8ZDeleteArrayElems(Dial8ZRec* inRecord, const VString& inName, int32_t inStart, int32_t inCount)
{
    if (inRecord != nullptr && inRecord->fDialog != nullptr)
        inRecord->fDialog->DeleteArrayElements(inName, inStart, inCount);
}

void Dial8ZSetArrayTextFromStrList(Dial8ZRec* inRecord, const VString& inName, const VString& inList,
                                   bool inFromApplication)
{
    if (inRecord == nullptr || inRecord->fDialog == nullptr)
        return;
    // The array is made anew before any string is looked up, so a list that is not found leaves it
    // empty rather than with its old contents.
    NewArray(inRecord, inName);
    std::vector<VString> strings;
    V8ZLocalizationManager* application = GetApplicationLocalizationManager();
    if (inFromApplication) {
        if (application != nullptr)
            (void)application->GetOrderedStringsOfGroup(inList, strings);   // none: the numbered list
    } else if (inRecord->fDatabase != nullptr) {
        (void)inRecord->fDatabase->GetOrderedStringsOfGroup(inList, strings);
    }
    if (strings.empty() && inRecord->fDatabase != nullptr) {
        // When the group name gave nothing, the name is read as a list number and its strings are
        // taken from the record's database, even if the application's were asked for. They count
        // from 1 up to the first that is absent or empty: with three strings the fourth lookup
        // ends the list. A name that yields no positive number gives none.
        const int32_t list = inList.GetLong();
        for (int index = 1; list > 0; ++index) {
            VString text;
            if (!inRecord->fDatabase->LocalizeStrSharpCode(list, index, text) || text.IsEmpty())
                break;
            strings.push_back(text);
        }
    }
    inRecord->fDialog->SetTextArray(inName, strings);
}

// ---------------------------------------------------------------------------
// Objects

void Dial8ZSetEnable(Dial8ZRec* inRecord, const VString& inName, bool inEnable)
{
    if (inRecord == nullptr || inRecord->fDialog == nullptr)
        return;
    V8ZDialog* dialog = inRecord->fDialog;
    // The disabled state belongs to the variable: written only when it
    // changes.
    if (dialog->GetObjectType(inName, true).IsEmpty() || dialog->GetEnabled(inName, true) == inEnable)
        return;
    // Reached only when an object shows the variable and its state really differs, so calling this
    // repeatedly with the same value causes no redisplay.
    dialog->SetEnabled(inName, true, inEnable);
    inRecord->Redisplay();
}

bool Dial8ZGetEnable(Dial8ZRec* inRecord, const VString& inName)
{
    return inRecord != nullptr && inRecord->fDialog != nullptr && inRecord->fDialog->GetEnabled(inName, true);
}

void Dial8ZSetEnterable(Dial8ZRec* inRecord, const VString& inName, bool inEnterable)
{
    SetAttribute(inRecord, inName, "enterable", VJSONValue::Bool(inEnterable));
}

void Dial8ZSetMinMaxLimit(Dial8ZRec* inRecord, const VString& inName, double inBound, bool inIsMinimum)
{
    if (inRecord == nullptr || inRecord->fDialog == nullptr ||
        !inRecord->fDialog->GetObjectType(inName, true).EqualToString(VString("input")))
        return;
    // Sets one bound per call and leaves the other alone, so a full range takes two calls. Objects
    // of a type other than "input" were turned away above.
    SetAttribute(inRecord, inName, inIsMinimum ? "min" : "max", VJSONValue(inBound));
}

void Dial8ZSetEntryFilter(Dial8ZRec* inRecord, const VString& inName, const VString& inFilter)
{
    SetAttribute(inRecord, inName, "entryFilter", VJSONValue(inFilter));
}

void Dial8ZSetDisplayFormat(Dial8ZRec* inRecord, const VString& inName, const VString& inFormat)
{
    SetAttribute(inRecord, inName, "format", VJSONValue(inFormat));
}

void Dial8ZShowHideVar(Dial8ZRec* inRecord, const VString& inName, bool inShow)
{
    // The true argument finds the objects by variable. Dial8ZShowHideObj passes false and finds an
    // object by its own name.
    if (inRecord != nullptr && inRecord->fDialog != nullptr)
        inRecord->fDialog->SetVisible(inName, true, inShow);
}

void Dial8ZShowHideObj(Dial8ZRec* inRecord, const VString& inObjectName, bool inShow)
{
    if (inRecord != nullptr && inRecord->fDialog != nullptr)
        inRecord->fDialog->SetVisible(inObjectName, false, inShow);
}

void Dial8ZSetObjectTitle(Dial8ZRec* inRecord, const VString& inName, bool inByVariable, const VString& inTitle)
{
    if (inRecord != nullptr && inRecord->fDialog != nullptr)
        inRecord->fDialog->SetTitle(inName, inByVariable, inTitle);
}

void Dial8ZSet3StateCheckBox(Dial8ZRec* inRecord, const VString& inName, bool inThreeState)
{
    // Texts, pictures and names that no object shows are left alone, as they have no state to set.
    if (inRecord == nullptr || inRecord->fDialog == nullptr || !IsActiveObject(inRecord->fDialog, inName))
        return;
    SetAttribute(inRecord, inName, "threeStates", VJSONValue::Bool(inThreeState));
    inRecord->Redisplay();
}

void Dial8ZSetObjectParms(Dial8ZRec* inRecord, const VString& inName, int16_t inFirst, int16_t inSecond)
{
    if (inRecord == nullptr || inRecord->fDialog == nullptr || !IsActiveObject(inRecord->fDialog, inName))
        return;
    SetAttribute(inRecord, inName, "parameter1", VJSONValue(double(inFirst)));
    SetAttribute(inRecord, inName, "parameter2", VJSONValue(double(inSecond)));
}

void Dial8ZStopEditInList(Dial8ZRec*, const VString&) {}

// ---------------------------------------------------------------------------
// Pages, timer, batches

void Dial8ZGotoPage(Dial8ZRec* inRecord, int32_t inPage)
{
    if (inRecord == nullptr)
        return;
    // With an open window the page changes at once. Before the opening, or after closing, the
    // number is kept in fStartPage and NewDial8ZStrWithTitle goes to it once the window is open.
    if (inRecord->fOpened && inRecord->fDialog != nullptr && !inRecord->IsClosed()) {
        inRecord->fDialog->GotoPage(inPage);
        return;
    }
    inRecord->fStartPage = inPage;   // the page the dialog opens on
}

int32_t Dial8ZGetCurrentPage(Dial8ZRec* inRecord)
{
    return inRecord != nullptr && inRecord->fDialog != nullptr ? inRecord->fDialog->GetPage() : 0;
}

VString Dial8ZGetLastObject(Dial8ZRec* inRecord)
{
    return inRecord != nullptr && inRecord->fDialog != nullptr ? inRecord->fDialog->GetLastObjectName() : VString();
}

void Dial8ZStartTimer(Dial8ZRec* inRecord, int32_t inPeriod, uint32_t inStart)
{
    if (inRecord != nullptr && inRecord->fDialog != nullptr)
        inRecord->fDialog->StartTimer(inPeriod, inStart);
}

void Dial8ZMarkVar(Dial8ZRec* inRecord)
{
    // Opens a batch of changes, and batches can be nested. The count does not hold back Redisplay
    // itself; Dial8ZRestoreVarMinUpd is what looks at it.
    if (inRecord != nullptr)
        ++inRecord->fMarkCount;
}

void Dial8ZRestoreVar(Dial8ZRec* inRecord)
{
    if (inRecord == nullptr)
        return;
    // Stops at 0, so a restore without a matching mark does not upset later batches. This version
    // redisplays at every level, even inside an outer batch.
    if (inRecord->fMarkCount > 0)
        --inRecord->fMarkCount;
    inRecord->Redisplay();
}

void Dial8ZRestoreVarMinUpd(Dial8ZRec* inRecord)
{
    if (inRecord == nullptr)
        return;
    if (inRecord->fMarkCount > 0)
        --inRecord->fMarkCount;
    // Redisplays only when the outermost batch ends. After two marks, the first call brings the
    // count to 1 and does nothing more, and the second brings it to 0 and redisplays. A call
    // without any mark redisplays too.
    if (inRecord->fMarkCount == 0)
        inRecord->Redisplay();
}

bool VarSelected(const VString& inLastObject, const VString& inName)
{
    // An empty last object means that nothing was hit, so it matches no name, not even an empty
    // one. A resize reports "+++" and thus does not match an ordinary object.
    return !inLastObject.IsEmpty() && inLastObject.EqualToString(inName, false);
}

// ---------------------------------------------------------------------------
// External areas

bool Dial8ZSetExternalArea(Dial8ZRec* inRecord, const VString& inAreaName, Dial8ZAreaProcPtr inProc, void* inData,
                           int32_t inMode)
{
    // Registers a procedure for an area and publishes its handle in a variable. False does not
    // always mean that nothing happened: without data, or if the object is not a plug-in area, the
    // registration and the variable stay and only the object's attributes are not set.
    if (inRecord == nullptr || inRecord->fDialog == nullptr || inProc == nullptr)
        return false;
    // Any mode other than 0 counts as 1, since the mode picks one of two suffixes and one of two
    // attributes below.
    const int32_t mode = inMode != 0 ? 1 : 0;
    // The variable holds the procedure's place in the record's registry;
    // the address never leaves the record.
    inRecord->fAreas.push_back({inProc, inData, mode});
    // The size after the push is the new entry's place counted from 1, which GetExternalAreaProc
    // expects. Entries are added at the end, so earlier handles keep their meaning, and
    // registering the same area again gives it a new handle.
    const int64_t handle = int64_t(inRecord->fAreas.size());
    // The suffix tells the two modes apart. For an area named Map registered first, mode 0 stores
    // 1 in "Map#" and mode 1 stores 1 in "Map$".
    VString variable(inAreaName);
    variable += VString(mode == 0 ? "#" : "$");
    inRecord->fDialog->SetValue(variable, VJSONValue(double(handle)));
    if (inData == nullptr || !inRecord->fDialog->GetObjectType(inAreaName, false).EqualToString(VString("plugin")))
        return false;
    V8ZDialog* dialog = inRecord->fDialog;
    dialog->SetObjectAttribute(inAreaName, false, VString(mode == 0 ? "procedure" : "procedureUnicode"),
                               VJSONValue(double(handle)));
    // The data attribute carries the same handle as the procedure, not the data pointer. Both are
    // resolved together by GetExternalAreaProc.
    dialog->SetObjectAttribute(inAreaName, false, VString("data"), VJSONValue(double(handle)));
    dialog->SetObjectAttribute(inAreaName, false, VString("callingMode"), VJSONValue(double(mode)));
    return true;
}
