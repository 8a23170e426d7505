// The error descriptions a server sends with status -10005: a bag of
// "error" elements, each with its "code" (64-bit) and its "message".
#pragma once

#include "platform/core/VString.h"
#include "platform/core/VTypes.h"

namespace ovak {

class VValueBag;

void V8ZErrorBag_Add(VValueBag& ioBag, VError inCode, const VString& inMessage);
// Pushes each described error onto the current task's error stack, in order.
void V8ZErrorBag_PushErrors(const VValueBag& inBag);

}   // namespace ovak
