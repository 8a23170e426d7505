// What the SQL commands read of the calling process: its language context,
// its OK variable and its process slots; and the SQL server's error of a
// number. Internal to sql/.
#pragma once

#include <cstdint>

#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "platform/engine/DB8ZSQLServer.h"
#include "values/calling/Runtime8zLink.h"

namespace sqlcmd {

inline VDBLanguageContext* ContextOf(ovak::runtime8zLink* inLink)
{
    return ovak::runtime8zLink::LanguageContextOf(inLink);
}

inline void SetOK(ovak::runtime8zLink* inLink, bool inOK)
{
    if (auto* c = VDBLanguageContext_interpreted::From(ContextOf(inLink)))
        c->SetOKVariable(inOK);
}

inline VDBLanguageContext_interpreted::ProcessSlots* Slots(VDBLanguageContext* inContext)
{
    auto* c = inContext != nullptr ? VDBLanguageContext_interpreted::From(inContext->GetParentOwner()) : nullptr;
    return c != nullptr ? &c->GetProcessSlots() : nullptr;
}

inline ovak::VError Code(uint32_t inNumber) { return ovak::MakeSQLSError(inNumber); }

}   // namespace sqlcmd
