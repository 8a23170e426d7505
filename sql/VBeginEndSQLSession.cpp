// The process's SQL session object and its slots in the outermost language
// context.
#include "sql/detail/VBeginEndSQLSession.h"
#include "sql/detail/VSQLCommandLinks.h"

#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "platform/engine/DB8Z.h"
#include "sql/remote/detail/SQL8ZConnector.h"

// Keeps SQL session objects and the current SQL base in slots reached through a language context,
// and hands them out again. The retain functions add a reference that the caller must release,
// while the getters of the base and its context return plain pointers without retaining them. When
// a context has no slots, reading gives null and setting does nothing.
VBeginEndSQLSession::~VBeginEndSQLSession() { SetConnection(nullptr); }

void VBeginEndSQLSession::SetConnection(CSQL8ZConnection* inConnection)
{
    // The new connection is retained before the old one is released, so setting the connection
    // already held cannot drop its count to zero in between. Null just lets the old one go.
    if (inConnection != nullptr)
        inConnection->Retain();
    if (fConnection != nullptr)
        fConnection->Release();
    fConnection = inConnection;
}

namespace {

using sqlcmd::Slots;

VBeginEndSQLSession* RetainSlot(ovak::VRefPtr<ovak::IRefCountable>& inSlot)
{
    // The slot holds the general ref-counted interface; an object of another class comes out of
    // the cast as null and is not retained.
    auto* s = dynamic_cast<VBeginEndSQLSession*>(inSlot.Get());
    if (s != nullptr)
        s->Retain(nullptr);
    return s;
}

}  // namespace

VBeginEndSQLSession* sql_RetainBeginEndSQLSession(VDBLanguageContext* inContext)
{
    auto* slots = Slots(inContext);
    return slots != nullptr ? RetainSlot(slots->fBeginEndSQLSession) : nullptr;
}

void sql_SetBeginEndSQLSession(VDBLanguageContext* inContext, VBeginEndSQLSession* inSession)
{
    if (auto* slots = Slots(inContext))
        slots->fBeginEndSQLSession = ovak::VRefPtr<ovak::IRefCountable>(inSession);
}

VBeginEndSQLSession* sql_RetainQueryBySQLSession(VDBLanguageContext* inContext)
{
    auto* slots = Slots(inContext);
    return slots != nullptr ? RetainSlot(slots->fQueryBySQLSession) : nullptr;
}

void sql_SetQueryBySQLSession(VDBLanguageContext* inContext, VBeginEndSQLSession* inSession)
{
    if (auto* slots = Slots(inContext))
        slots->fQueryBySQLSession = ovak::VRefPtr<ovak::IRefCountable>(inSession);
}

ovak::CDB8ZBase* sql_GetCurrentSQLBase(VDBLanguageContext* inContext)
{
    auto* slots = Slots(inContext);
    return slots != nullptr ? dynamic_cast<ovak::CDB8ZBase*>(slots->fCurrentSQLBase.Get()) : nullptr;
}

ovak::CDB8ZBaseContext* sql_GetCurrentSQLBaseContext(VDBLanguageContext* inContext)
{
    auto* slots = Slots(inContext);
    return slots != nullptr ? dynamic_cast<ovak::CDB8ZBaseContext*>(slots->fCurrentSQLBaseContext.Get()) : nullptr;
}

void sql_SetCurrentSQLBase(VDBLanguageContext* inContext, ovak::CDB8ZBase* inBase,
                           ovak::CDB8ZBaseContext* inBaseContext)
{
    auto* slots = Slots(inContext);
    if (slots == nullptr)
        return;
    slots->fCurrentSQLBase = ovak::VRefPtr<ovak::IRefCountable>(inBase);
    slots->fCurrentSQLBaseContext = ovak::VRefPtr<ovak::IRefCountable>(inBaseContext);
}
