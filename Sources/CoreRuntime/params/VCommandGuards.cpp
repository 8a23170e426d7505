// The command guards (a component acting on its host, a remote client) and
// the engine synchronisation, read from the database of the calling code.
#include "Sources/CoreRuntime/params/VCommandGuards.h"

#include "project/V8ZProject.h"
#include "database/V8ZDatabase.h"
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

// A guard returns true and raises nothing when the command may go on; otherwise it pushes one
// error on the current error context and returns false. The three guards share
// cg_RaiseWithCommandName, which finds the command's name through the call link.
// SyncThingsToForget stands apart: it refuses nothing, and hands the engine context to its own
// base.
constexpr int32_t kErrForbiddenInComponent = -10511;
constexpr int32_t kErrForbiddenOnRemote = -10513;
constexpr int32_t kErrDesignNotWritable = -9778;

// Pushes a language error naming the command of the call, with the
// message given (the command's name in front).
void cg_RaiseWithCommandName(runtime8zLink* inLink, int32_t inError, const char* inMessage = nullptr)
{
    // Stays empty when there is no current language; the error is still pushed, with an empty
    // command_name.
    VString name;
    if (VLegacyLanguage* language = VLegacyLanguage::GetCurrent())
        language->GetCommandName(inLink->GetCommandNumber(), name);
    auto* error = new VErrorBase(LanguageErrorCode(inError));
    error->SetString("command_name", name);
    // Without a message only the code and command_name are set here; with one, a command named ABC
    // gets a text starting "ABC: ".
    if (inMessage != nullptr) {
        VString message(name);
        message += ": ";
        message += inMessage;
        error->SetMessage(message);
    }
    VErrorContext::Current().Push(error);
}

}  // namespace

void SyncThingsToForget(runtime8zLink* inLink)
{
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    // A null at one step carries to the next, so the final test covers them all.
    VDBBaseContext* base = context != nullptr ? db_GetBaseContext(context->GetParentOwner()) : nullptr;
    CDB8ZBaseContext* engine = base != nullptr ? base->GetDB8ZBaseContext() : nullptr;
    if (engine != nullptr && engine->GetBase() != nullptr)
        engine->GetBase()->SyncThingsToForget(engine);
}

bool CheckForbiddenCommandFromComponent(runtime8zLink* inLink)
{
    V8ZDatabase* database = tableparams::Database(inLink);
    // Only a component without unrestricted access is refused; having no database counts as
    // allowed, and must be tested before the two queries.
    if (database == nullptr || !db_IsComponent(database) || db_IsUnrestrictedAccessToHostFromCommands(database))
        return true;
    cg_RaiseWithCommandName(inLink, kErrForbiddenInComponent);
    return false;
}

bool CheckDesignWritable(runtime8zLink* inLink, const V8ZDatabase* inDatabase)
{
    const V8ZProject* project = inDatabase != nullptr ? inDatabase->GetProject() : nullptr;
    // No database or no project counts as writable.
    if (project == nullptr || !project->IsPacked())
        return true;
    cg_RaiseWithCommandName(inLink, kErrDesignNotWritable,
                            "the database was opened from a packed project, whose design cannot be saved.");
    return false;
}

bool CheckForbiddenCommandFromRemote(runtime8zLink* inLink)
{
    // A null link passes as not remote.
    if (inLink == nullptr || !inLink->IsHostDatabaseRemote())
        return true;
    cg_RaiseWithCommandName(inLink, kErrForbiddenOnRemote);
    return false;
}

}  // namespace ovak
