// The system variables that the backup and journal commands set.
#pragma once

#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "values/calling/VCommandParams.h"

namespace ovak {

inline void maintenance_SetOK(runtime8zLink* inLink, bool inOK)
{
    if (auto* context = VDBLanguageContext_interpreted::From(runtime8zLink::LanguageContextOf(inLink)))
        context->SetOKVariable(inOK);
}

inline void maintenance_SetDocument(runtime8zLink* inLink, const VString& inPath)
{
    if (auto* context = VDBLanguageContext_interpreted::From(runtime8zLink::LanguageContextOf(inLink)))
        context->SetDocumentVariable(inPath);
}

}   // namespace ovak
