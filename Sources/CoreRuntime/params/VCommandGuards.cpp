// The command guards (a component acting on its host, a remote client) and
// the engine synchronisation, read from the database of the calling code.
#include "Sources/CoreRuntime/params/VCommandGuards.h"

#include "database/V8ZDatabaseAccess.h"
#include "database/VDBBaseContext.h"
#include "database/VDBDatabaseContext.h"
#include "language/definition/VLegacyLanguage.h"
#include "platform/core/VError.h"
#include "platform/engine/DB8Z.h"
#include "values/ProcessNumbers8Z.h"
#include "values/calling/VTableParams.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VDBLanguageContext.h"

namespace ovak {

namespace {

constexpr int32_t kErrForbiddenInComponent = -10511;
constexpr int32_t kErrForbiddenOnRemote = -10513;

// Pushes a language error naming the command of the call.
void cg_RaiseWithCommandName(runtime8zLink* inLink, int32_t inError)
{
    VString name;
    if (VLegacyLanguage* language = VLegacyLanguage::GetCurrent())
        language->GetCommandName(inLink->GetCommandNumber(), name);
    auto* error = new VErrorBase(LanguageErrorCode(inError));
    error->SetString("command_name", name);
    VErrorContext::Current().Push(error);
}

}  // namespace

void SyncThingsToForget(runtime8zLink* inLink)
{
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    VDBBaseContext* base = context != nullptr ? db_GetBaseContext(context->GetParentOwner()) : nullptr;
    CDB8ZBaseContext* engine = base != nullptr ? base->GetDB8ZBaseContext() : nullptr;
    if (engine != nullptr && engine->GetBase() != nullptr)
        engine->GetBase()->SyncThingsToForget(engine);
}

bool CheckForbiddenCommandFromComponent(runtime8zLink* inLink)
{
    V8ZDatabase* database = tableparams::Database(inLink);
    if (database == nullptr || !db_IsComponent(database) || db_IsUnrestrictedAccessToHostFromCommands(database))
        return true;
    cg_RaiseWithCommandName(inLink, kErrForbiddenInComponent);
    return false;
}

bool CheckForbiddenCommandFromRemote(runtime8zLink* inLink)
{
    if (inLink == nullptr || !inLink->IsHostDatabaseRemote())
        return true;
    cg_RaiseWithCommandName(inLink, kErrForbiddenOnRemote);
    return false;
}

}  // namespace ovak
