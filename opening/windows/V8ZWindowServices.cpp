// The main window change, direct drawing and growing of form windows, and
// the cursor over a window.
#include "opening/windows/V8ZWindowServices.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "interpreter/processes/V8ZScheduler.h"
#include "opening/menus/VMenuBarControllers.h"
#include "opening/windows/V8ZWindowManager.h"
#include "opening/windows/V8ZWindows.h"
#include "platform/gui/VDragAndDrop.h"
#include "platform/gui/VWindowServer.h"
#include "platform/ipc/VMessage.h"
#include "values/context/VFormContext.h"

namespace ovak {

namespace {

VWindow sLastMain;
int32_t sMainChanges = 0;
bool sChangingMain = false;
VApplicationMenuBarController* sMenuBarController = nullptr;

class VDirectDrawMessage;

// The drawings posted to a form's process and not yet gone: a form that
// ends clears itself from them.
std::mutex sDirectDrawsMutex;
std::vector<VDirectDrawMessage*> sDirectDraws;

// The drawing of a form's region, run in the form's own process. The
// process takes its turn where it was parked, and may end the form (a
// page that replaced itself) before it serves the message: the form is
// then forgotten and nothing is drawn.
class VDirectDrawMessage : public VMessage {
public:
    VDirectDrawMessage(saisierec* inContext, VGraphicContext* inPort, const VRegion& inRegion)
        : fContext(inContext), fPort(inPort), fRegion(inRegion)
    {
        std::lock_guard<std::mutex> lock(sDirectDrawsMutex);
        sDirectDraws.push_back(this);
    }
    ~VDirectDrawMessage() override
    {
        std::lock_guard<std::mutex> lock(sDirectDrawsMutex);
        sDirectDraws.erase(std::remove(sDirectDraws.begin(), sDirectDraws.end(), this), sDirectDraws.end());
    }
    void Forget(const saisierec* inContext)
    {
        if (fContext == inContext)
            fContext = nullptr;
    }

protected:
    void DoExecute() override
    {
        saisierec* context = nullptr;
        {
            std::lock_guard<std::mutex> lock(sDirectDrawsMutex);
            context = fContext;
        }
        // The form can only end in its own process, which runs this.
        CallSaisieRecDrawRegion(context, fPort, fRegion);
    }

private:
    saisierec* fContext;   // guarded by sDirectDrawsMutex
    VGraphicContext* fPort;
    VRegion fRegion;
};

// The new layout of a form after its window's size changed, run in the
// form's own process.
class VDirectGrowMessage : public VMessage {
public:
    explicit VDirectGrowMessage(const VWindow& inWindow) : fWindow(inWindow) {}

protected:
    void DoExecute() override
    {
        if (V8ZWindowState* state = Get8ZWindowState(fWindow); state != nullptr && state->fContext != nullptr)
            state->fContext->AfterGrow();
    }

private:
    VWindow fWindow;
};

}   // namespace

void MainWindowHasChanged(const VWindow& inWindow)
{
    if (V8ZScheduler::Get() == nullptr || sChangingMain || inWindow == sLastMain)
        return;
    sChangingMain = true;
    sLastMain = inWindow;
    ++sMainChanges;
    // No main window: the process recorded for that case.
    int32_t process = inWindow.IsNull() ? -1 : getprocessid(inWindow);
    if (process >= 0 && process != frontProcess) {
        frontProcess = process;
        if (sMenuBarController != nullptr)
            sMenuBarController->OnFrontProcessChanged(process);
    }
    sChangingMain = false;
}

VWindow GetLastMainWindow() { return sLastMain; }
int32_t GetMainWindowChangeCount() { return sMainChanges; }
void SetApplicationMenuBarController(VApplicationMenuBarController* inController) { sMenuBarController = inController; }
VApplicationMenuBarController* GetApplicationMenuBarController() { return sMenuBarController; }

void CallSaisieRecDrawRegion(saisierec* inContext, VGraphicContext* inPort, const VRegion& inRegion)
{
    if (inContext == nullptr || inPort == nullptr)
        return;
    V8ZWindowState* state = Get8ZWindowState(inContext->GetWindow());
    if (state == nullptr)
        return;
    ++state->fDrawingCounter;
    ++state->fFrameCount;
    inContext->DrawRegion(*inPort, inRegion);
    // The state may have gone with its window while the form drew.
    if (V8ZWindowState* still = Get8ZWindowState(inContext->GetWindow()))
        --still->fDrawingCounter;
}

bool DirectDrawForZ(saisierec* inContext, VGraphicContext* inPort, const VRegion& inRegion)
{
    if (inContext == nullptr || inPort == nullptr || noDirectUpdate != 0)
        return false;
    V8ZWindowState* state = Get8ZWindowState(inContext->GetWindow());
    if (state == nullptr || state->fDrawingCounter != 0)
        return false;
    int32_t owner = inContext->GetProcess8ZID();
    // The caller runs the form's process (or the main task a form of its own).
    if (owner == theprocessid && (owner != 0 || VTask::IsCurrentMain())) {
        CallSaisieRecDrawRegion(inContext, inPort, inRegion);
        return true;
    }
    if (!VTask::IsCurrentMain() || !FreeForDirectUpdate(owner, false))
        return false;
    auto message = AdoptRef(new VDirectDrawMessage(inContext, inPort, inRegion));
    return RunDirectMessageInProcess(owner, message.Get());
}

void ForgetDirectDrawsOf(const saisierec* inContext)
{
    if (inContext == nullptr)
        return;
    std::lock_guard<std::mutex> lock(sDirectDrawsMutex);
    for (VDirectDrawMessage* message : sDirectDraws)
        message->Forget(inContext);
}

void DirectGrowForWindow(const VWindow& inWindow)
{
    V8ZWindowState* state = Get8ZWindowState(inWindow);
    if (state == nullptr || state->fContext == nullptr)
        return;
    V8ZScheduler* scheduler = V8ZScheduler::Get();
    if (scheduler == nullptr)
        return;
    const int32_t owner = state->fProcess;
    // The owner itself (or the main task for a form of its own) lays out now.
    if (owner == theprocessid && (owner != 0 || VTask::IsCurrentMain())) {
        if (state->fUpdateDisableCounter == 0)
            state->fContext->AfterGrow();
        return;
    }
    // A third process does nothing; the main task hands the work to the
    // owner, which does it at its next yield even while busy in a loop.
    if (!VTask::IsCurrentMain() || IsProcessEncoursUpdateOrGrow(owner))
        return;
    scheduler->SetSystemEventPolling(false);
    SetDirectUpdate(owner, false);
    auto message = AdoptRef(new VDirectGrowMessage(inWindow));
    const bool ran = RunDirectMessageInProcess(owner, message.Get());
    SetDirectUpdate(owner, true);
    // Otherwise the form takes the new size at its next idle pass.
    if (!ran)
        scheduler->WakeUpFiberEventQueue(owner);
    scheduler->SetSystemEventPolling(true);
}

void mySetCursor(VCursorKind inKind, const VWindow& inWindow)
{
    VWindowServer& server = VWindowServer::Get();
    if (!server.IsApplicationActive() || VDragAndDrop::Get().IsDragging())
        return;
    VWindow under = server.FindWindowAt(server.GetMousePosition());
    if (inWindow.IsNull() ? !under.IsNull()
                          : !(under == inWindow) || !inWindow.GetContentRect().Contains(server.GetMousePosition()))
        return;
    VCursorManager::Get().SetCurrent(inKind);
}

}   // namespace ovak
