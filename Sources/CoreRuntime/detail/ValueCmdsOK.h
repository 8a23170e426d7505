// The OK system variable written inline, for the handlers run most often
// (valuecmds::SetOK is the same body out of line), and the interpreted
// context of a call behind it.
// Thread rule: runs in the language process of the call.
#pragma once

#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "values/calling/Runtime8zLink.h"
#include "values/context/VCalcBlock.h"

namespace ovak::valuecmds {

// runtime8zLink::GetLanguageContext, inline (null for a null link).
[[gnu::always_inline]] inline VDBLanguageContext* LanguageContextInline(runtime8zLink* inLink)
{
    return inLink != nullptr && inLink->fBlock != nullptr ? inLink->fBlock->GetLanguageContext() : nullptr;
}

// The interpreted context of a language context found before (null for
// none).
[[gnu::always_inline]] inline VDBLanguageContext_interpreted* InterpretedInline(VDBLanguageContext* inContext)
{
    return inContext != nullptr ? VDBLanguageContext_interpreted::From(inContext) : nullptr;
}

// valuecmds::Interpreted, inline.
[[gnu::always_inline]] inline VDBLanguageContext_interpreted* InterpretedInline(runtime8zLink* inLink)
{
    return InterpretedInline(LanguageContextInline(inLink));
}

// SetOKInline through the context InterpretedInline found (null: no
// interpreted context, nothing written). A handler that finds it first
// has the loads that reach it run beside its own work rather than after.
[[gnu::always_inline]] inline void SetOKInline(VDBLanguageContext_interpreted* inContext, bool inOK)
{
    if (inContext == nullptr)
        return;
    // OK keeps its frozen kind (an integer): writing it as a boolean made a
    // later "OK:=1" in the method fail with a type mismatch.
    inContext->SetOKVariable(inOK);
}

// valuecmds::SetOK, inline.
[[gnu::always_inline]] inline void SetOKInline(runtime8zLink* inLink, bool inOK)
{
    SetOKInline(InterpretedInline(inLink), inOK);
}

}   // namespace ovak::valuecmds
