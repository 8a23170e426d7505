/*
 * Saves, closes, finds and retitles design editors by walking the window manager's window states
 * and sending commands to the dialogs shown in those windows. Saving and closing take the windows
 * of the running process, while the finders search the windows of all processes and recognise an
 * editor by the type of its dialog's delegate. Closing ends with the installed closers. Requests
 * for a method editor take another path: they wait in a queue guarded by a mutex while a command
 * is posted to the Design process, which empties the queue and passes the requests to the
 * installed opener.
 */
#include "opening/windows/V8ZDesignWindows.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VDBVirtualNames.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "methods/GroupMgr.h"
#include "opening/menus/V8ZStandardMenus.h"
#include "opening/windows/V8ZWindowManager.h"
#include "opening/windows/V8ZWindows.h"
#include "platform/core/VRefPtr.h"
#include "values/ProcessNumbers8Z.h"

namespace ovak {

namespace {

VDesignWindowClosers& Closers()
{
    static VDesignWindowClosers sClosers;
    return sClosers;
}

// The windows of the running process, in the window manager's order.
std::vector<VWindow> ProcessWindows()
{
    // Collected into a list of its own, because the dialogs that are sent commands may close
    // windows, which must not disturb a walk in progress.
    std::vector<VWindow> windows;
    V8ZWindowManager* manager = V8ZWindowManager::GetApplicationManager();
    if (manager == nullptr)
        return windows;
    const int32_t process = processid();
    V8ZWindowStateIterator it(manager);
    for (V8ZWindowState* state = it.GetState(); state != nullptr; state = it.GetNextState())
        if (state->fProcess == process)
            windows.push_back(state->fWindow);
    return windows;
}

// The first dialog, in window order among all windows, whose delegate is an
// editor of that kind matching inMatch; retained with its editor, or null.
template <class Editor, class Match>
VRefPtr<V8ZDialog> FindEditor(Match inMatch, Editor*& outEditor)
{
    outEditor = nullptr;
    V8ZWindowManager* manager = V8ZWindowManager::GetApplicationManager();
    if (manager == nullptr)
        return nullptr;
    V8ZWindowStateIterator it(manager);
    for (V8ZWindowState* state = it.GetState(); state != nullptr; state = it.GetNextState()) {
        // Each dialog is retained while its delegate is examined and let go at the end of the turn
        // unless it matches. A window without a dialog, or with another kind of delegate, gives a
        // null editor and is passed over.
        VRefPtr<V8ZDialog> dialog = AdoptRef(V8ZDialog::RetainDialogByWindow(state->fWindow));
        auto* editor = dialog ? dynamic_cast<Editor*>(dialog->GetDelegate()) : nullptr;
        if (editor != nullptr && inMatch(*editor)) {
            outEditor = editor;
            return dialog;
        }
    }
    return nullptr;
}

VRefPtr<V8ZDialog> FindMethodEditor(V8ZDatabase* inDatabase, int32_t inID, VObjectMethodEditorDelegate*& outEditor)
{
    return FindEditor<VObjectMethodEditorDelegate>(
        [&](const VObjectMethodEditorDelegate& inEditor) {
            return inEditor.GetEditedMethodID() == inID && inEditor.GetEditedMethodDatabase() == inDatabase;
        },
        outEditor);
}

}   // namespace

void SetDesignWindowClosers(const VDesignWindowClosers& inClosers) { Closers() = inClosers; }

void saveallwind()
{
    for (const VWindow& window : ProcessWindows()) {
        VRefPtr<V8ZDialog> dialog = AdoptRef(V8ZDialog::RetainDialogByWindow(window));
        if (dialog)
            (void)dialog->Send8ZCommand(kDesignCommand_Save, 0, Get8ZWindowID(window));
    }
    // The Explorer's groups of a project are saved with the design windows
    // (a failure keeps them marked for the next save).
    if (GroupMgr* groups = GroupMgr::GetGroupManager(db_GetHostDatabase()))
        (void)groups->SaveGroupsToJSONIfNecessary();
}

void closeallwind()
{
    // A dialog that keeps its window is asked once: the walk goes on past it.
    std::vector<VWindow> asked;
    for (;;) {
        VWindow next;
        // The list is read afresh at every turn, since closing one window may close or open
        // others. With A, B and C open, where A closes and B stays, A is asked, then B, then C,
        // and the next turn finds no new window and ends.
        for (const VWindow& window : ProcessWindows()) {
            if (std::find(asked.begin(), asked.end(), window) == asked.end()) {
                next = window;
                break;
            }
        }
        if (next.IsNull())
            break;
        // Recorded even for a window without a dialog; otherwise the loop would choose that window
        // again for ever.
        asked.push_back(next);
        VRefPtr<V8ZDialog> dialog = AdoptRef(V8ZDialog::RetainDialogByWindow(next));
        if (dialog)
            (void)dialog->Send8ZCommand(kDesignCommand_Close, 0, 0);
    }
    const VDesignWindowClosers closers = Closers();
    if (closers.fCloseFormEditors != nullptr) {
        V8ZDatabase* host = db_GetHostDatabase();
        // Without a host database the closer is told that the forms are binary.
        closers.fCloseFormEditors(host != nullptr && host->IsProject());
    }
    if (closers.fCloseExplorer != nullptr)
        closers.fCloseExplorer();
}

VFormEditorDialogDelegate* FindFormEditorByID(V8ZDatabase* inDatabase, int32_t inID)
{
    VFormEditorDialogDelegate* editor = nullptr;
    (void)FindEditor<VFormEditorDialogDelegate>(
        [&](const VFormEditorDialogDelegate& inEditor) {
            return inEditor.GetID() == inID && inEditor.GetDatabase() == inDatabase;
        },
        editor);
    // The dialog found with the editor is already released here, so nothing in this function keeps
    // the returned pointer alive.
    return editor;
}

VObjectMethodEditorDelegate* FindMethodEditorByID(V8ZDatabase* inDatabase, int32_t inID)
{
    VObjectMethodEditorDelegate* editor = nullptr;
    (void)FindMethodEditor(inDatabase, inID, editor);
    return editor;
}

void UpdateMethodWindowTitle(V8ZDatabase* inDatabase, int32_t inID)
{
    VObjectMethodEditorDelegate* editor = nullptr;
    // Only the editor is used, but the dialog is held until the end so that it is not released
    // while the title changes.
    VRefPtr<V8ZDialog> dialog = FindMethodEditor(inDatabase, inID, editor);
    if (editor == nullptr)
        return;
    editor->UpdateMethodName();
    ResetWindowMenuState();
}

void CloseMethodEditor(V8ZDatabase* inDatabase, int32_t inID)
{
    VObjectMethodEditorDelegate* editor = nullptr;
    VRefPtr<V8ZDialog> dialog = FindMethodEditor(inDatabase, inID, editor);
    // The reference held here keeps the dialog object alive through its own closing.
    if (dialog)
        (void)dialog->Send8ZCommand(kDesignCommand_Close, 0, 0);
}

// ---- The method editor's opener and the requests of other processes

namespace {

struct MethodEditorRequest {
    V8ZDatabase* fDatabase;
    VFilePath fFile;
    int32_t fLine;
};

std::atomic<VMethodEditorOpener> sMethodEditorOpener{nullptr};
std::mutex sRequestsMutex;
std::vector<MethodEditorRequest>& Requests()
{
    static std::vector<MethodEditorRequest> sRequests;
    return sRequests;
}

}   // namespace

void SetMethodEditorOpener(VMethodEditorOpener inOpener) { sMethodEditorOpener.store(inOpener); }

bool HasMethodEditorOpener() { return sMethodEditorOpener.load() != nullptr; }

bool RequestMethodEditor(V8ZDatabase* inDatabase, const VFilePath& inFile, int32_t inLine)
{
    const VMethodEditorOpener opener = sMethodEditorOpener.load();
    const int32_t design = db_GetDesignProcessNumber();
    if (opener == nullptr || inDatabase == nullptr || !inFile.IsValid() || design <= 0)
        return false;
    // Even in the Design process the editor opens at the next turn of its
    // loop: an error dialog asks while the failed method's frames are
    // still being unwound, and the window must not be made in them.
    {
        // The request is queued before the command is posted, so that the command finds it there.
        // The lock covers the queue alone and is released before posting.
        std::lock_guard<std::mutex> lock(sRequestsMutex);
        Requests().push_back({inDatabase, inFile, inLine});
    }
    return Post8ZCommand(design, OsType(kDesignCommand_OpenMethodEditors), 0, 0);
}

void OpenRequestedMethodEditors()
{
    std::vector<MethodEditorRequest> requests;
    {
        // Swapping takes all waiting requests at once and leaves the queue empty: after two
        // requests, the first command serves both and the second finds nothing. The opener runs
        // with the lock released, since one that asked for another editor would otherwise wait for
        // a mutex its own thread holds.
        std::lock_guard<std::mutex> lock(sRequestsMutex);
        requests.swap(Requests());
    }
    const VMethodEditorOpener opener = sMethodEditorOpener.load();
    for (const MethodEditorRequest& request : requests)
        if (opener != nullptr)
            (void)opener(request.fDatabase, request.fFile, request.fLine);
}

}   // namespace ovak
