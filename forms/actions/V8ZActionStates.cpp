// The states of standard actions: asked along handler chains, from the
// process that owns the window in question, and handed back to the menu
// bar, the forms and the application (see V8ZActionManager.h).
#include "forms/actions/V8ZActionManager.h"

#include <atomic>

#include "forms/actions/IActionEntry.h"
#include "values/context/VFormContext.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/menus/VMenuBarControllers.h"
#include "opening/windows/V8ZWindows.h"
#include "values/ProcessNumbers8Z.h"

namespace ovak {

namespace {

// Atomic because SetStateMessageWait may change the wait in one process while another is about to
// send a message with it.
std::atomic<int32_t> sStateMessageWaitMs{V8ZActionManager::kDefaultStateMessageWaitMs};

bool AcceptsUserInteraction(IActionEntry* inEntry) { return inEntry != nullptr && inEntry->TakesUserActions(); }

}   // namespace

VActionStateMessage::VActionStateMessage(const V8ZActionUIStateCollection& inStates)
    : fStates(std::make_shared<V8ZActionUIStateCollection>())
{
    (void)fStates->Insert(inStates.Begin(), inStates.End());
}

void VActionStateMessage::DoExecute()
{
    if (fWindow.IsNull())
        return;
    // When the window has no data entry the collection stays as it was asked. Passing a non-null
    // entry matters: the actions that do not follow the focus are then answered here instead of
    // being posted to another window.
    if (saisierec* entry = GetZFromWindow(fWindow))
        V8ZActionManager::Get().GetActionsStatus(*fStates, entry);
}

void V8ZActionManager::GetActionsStatus(V8ZActionUIStateCollection& ioStates, saisierec* inEntry)
{
    // Focus actions belong to the window with the keyboard focus, the others to inEntry or the
    // front document window. The two sets can need different processes, so each is asked on its
    // own and merged back at the end.
    V8ZActionUIStateCollection focus, others;
    for (auto it = ioStates.Begin(); it != ioStates.End(); ++it)
        (void)(it->second.IsActionForFocus() ? focus : others).Insert(it->second);
    if (!focus.Empty()) {
        const VWindow window = GetKeyboardFocus8Z();
        if (!window.IsNull()) {
            if (inEntry != nullptr && inEntry->GetWindow() == window)
                _GetActionStatus(focus, GetStartHandler(inEntry));
            else
                _PostActionStateMessage(window, focus);
        }
    }
    if (!others.Empty()) {
        if (inEntry != nullptr) {
            _GetActionStatus(others, GetStartHandler(inEntry));
            if (!others.GotAllStatuses())
                if (I8ZActionHandler* application = GetApplicationHandler())
                    application->IAH_GetActionsStatus(others);
        } else {
            const VWindow front = GetFrontDocument8ZWindow();
            if (!front.IsNull())
                _PostActionStateMessage(front, others);
        }
    }
    (void)ioStates.Insert(focus.Begin(), focus.End());
    (void)ioStates.Insert(others.Begin(), others.End());
}

void V8ZActionManager::_GetActionStatus(V8ZActionUIStateCollection& ioStates, I8ZActionHandler* inHandler)
{
    // The step limit ends the walk when handlers are chained in a loop.
    int32_t steps = 0;
    for (I8ZActionHandler* handler = inHandler; handler != nullptr && steps < 4096;
         handler = handler->IAH_GetNextActionHandler(), ++steps) {
        handler->IAH_GetActionsStatus(ioStates);
        // Handlers are asked from the most specific on, and the more general ones are left out
        // once nothing remains open.
        if (ioStates.GotAllStatuses())
            return;
    }
}

void V8ZActionManager::_PostActionStateMessage(const VWindow& inWindow, V8ZActionUIStateCollection& ioStates)
{
    VRefPtr<V8ZTaskConcrete> process = AdoptRef(Get8ZTask(getprocessid(inWindow)));   // Get8ZTask retains
    VTask* task = process ? process->GetTask() : nullptr;
    // A process that is gone or does not respond is not waited for. The collection then keeps the
    // entries it came with, whereas a timeout below empties it.
    if (task == nullptr || !process->IsAlive() || !task->IsResponding())
        return;
    VRefPtr<VActionStateMessage> message = AdoptRef(new VActionStateMessage(ioStates));
    message->SetTargetWindow(inWindow);
    if (!message->SendTo(task, sStateMessageWaitMs.load())) {
        // No answer in time: these actions get no states. A message that
        // still runs later writes only into its own copy.
        ioStates.Clear();
        return;
    }
    const std::shared_ptr<V8ZActionUIStateCollection> answer = message->GetStates();
    (void)ioStates.Insert(answer->Begin(), answer->End());
}

void V8ZActionManager::SetStateMessageWait(int32_t inMs) { sStateMessageWaitMs.store(inMs); }

void V8ZActionManager::GetExposedActions(V8ZActionUIStateCollection& ioStates)
{
    // Gathering starts from the menu bar of the front process, while UpdateExposedActions
    // refreshes the bar of the calling process.
    if (VTaskMenuBarController* bar = VTaskMenuBarController::FindForProcess(frontProcess))
        bar->IAH_GetExposedActions(ioStates);
    std::vector<saisierec*> forms;
    GetAllFormsInCurrentProcess(forms);
    for (saisierec* form : forms) {
        auto* entry = dynamic_cast<IActionEntry*>(form);
        if (entry == nullptr || !AcceptsUserInteraction(entry))
            continue;
        // A form adds its actions while its window is highlighted or holds the keyboard focus;
        // forms behind it add nothing. The update has a wider reach and goes to visible forms too.
        if (entry->IsActionWindowHilited() || HasKeyboardFocus8Z(form->GetWindow()))
            entry->IAH_GetExposedActions(ioStates);
    }
    if (I8ZActionHandler* application = GetApplicationHandler())
        application->IAH_GetExposedActions(ioStates);
}

bool V8ZActionManager::UpdateExposedActions(const V8ZActionUIStateCollection& inStates)
{
    bool changed = false;
    // The call stands to the left of the || so that it runs even when something has already
    // changed. With changed first, the evaluation would stop there and the remaining bars, forms
    // and the application would keep old states.
    if (VTaskMenuBarController* bar = VTaskMenuBarController::FindForProcess(processid()))
        changed = bar->IAH_UpdateExposedActions(inStates) || changed;
    std::vector<saisierec*> forms;
    GetAllFormsInCurrentProcess(forms);
    for (saisierec* form : forms) {
        auto* entry = dynamic_cast<IActionEntry*>(form);
        if (entry != nullptr && form->GetWindow().IsVisible() && AcceptsUserInteraction(entry))
            changed = entry->IAH_UpdateExposedActions(inStates) || changed;
    }
    if (I8ZActionHandler* application = GetApplicationHandler())
        changed = application->IAH_UpdateExposedActions(inStates) || changed;
    return changed;
}

}   // namespace ovak
