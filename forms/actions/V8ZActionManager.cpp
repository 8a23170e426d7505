// The standard action manager (see V8ZActionManager.h).
#include "forms/actions/V8ZActionManager.h"

#include "values/context/VFormContext.h"

namespace ovak {

V8ZActionManager& V8ZActionManager::Get()
{
    static V8ZActionManager sManager;
    return sManager;
}

bool V8ZActionManager::InvokeAction(const VString& inAction, saisierec* inEntry)
{
    return InvokeAction(inAction, dynamic_cast<I8ZActionHandler*>(inEntry));
}

bool V8ZActionManager::InvokeAction(const VString& inAction, I8ZActionHandler* inHandler)
{
    // "none" (the empty name) does nothing.
    if (inAction.IsEmpty() || inAction.EqualToString(VString("none"), false))
        return false;
    return inHandler != nullptr && inHandler->IAH_InvokeAction(inAction);
}

}   // namespace ovak
