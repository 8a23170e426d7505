// The standard actions invoked from buttons, menus and the language: the
// action manager hands an action to the handler that serves it (the data
// entry of a form first), which answers whether it took it.
// Thread rule: used in the process that runs the form.
#pragma once

#include "platform/core/VString.h"

class saisierec;

namespace ovak {

// What serves standard actions: a data entry performs the actions of its
// form (accept, cancel, records, pages).
class I8ZActionHandler {
public:
    virtual ~I8ZActionHandler() = default;
    // Performs the action; false when it is not one of this handler's.
    virtual bool IAH_InvokeAction(const VString& inAction) = 0;
};

class V8ZActionManager {
public:
    static V8ZActionManager& Get();
    // The action for a data entry (a null one, or one that serves no
    // actions, takes none); false when nothing took it.
    bool InvokeAction(const VString& inAction, saisierec* inEntry);
    bool InvokeAction(const VString& inAction, I8ZActionHandler* inHandler);
};

}   // namespace ovak
