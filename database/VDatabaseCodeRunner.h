// What the database object's execution entry points (V8ZDatabase::Execute…)
// ask of the language context of the calling process. The database library
// does not reach into the interpreter: the interpreter installs the runner
// over its interpreted contexts, and every entry point forwards to it.
// Without a runner the entry points run nothing and answer kDBExec_NoRunner.
// Thread rule: installed once at start-up; the calls run in the calling
// process and touch only that process's contexts.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"
#include "values/ChampVar.h"

class VDBLanguageContext;
class VFormContext;
class VFormObject;
class VScriptRef;

namespace ovak {

class V8ZDatabase;
class VDB8ZTableProxy;
class VMethodInfo;
class VCodeDescriptor;

// The answer of an entry point when no runner is installed.
constexpr int32_t kDBExec_NoRunner = -10508;

class IDatabaseCodeRunner {
public:
    virtual ~IDatabaseCodeRunner() = default;

    // Runs a project method in the context. ioCells holds cell 0 (the
    // result) and the parameters 1 to inCount (inCount 0 or -1: none).
    // Gives the run's error code (0 none, -1000 aborted).
    virtual int32_t ExecuteProjectMethod(VDBLanguageContext* inContext, VMethodInfo* inMethod, int32_t inCount,
                                         champvar_template<256>* ioCells, VDB8ZTableProxy* inTable,
                                         VFormContext* inForm, short inTableNo, int32_t inEvent) = 0;
    // Runs the code a descriptor names (same cell convention; null cells:
    // no result wanted). Gives the run's error code; code that does not
    // exist runs nothing and gives 0.
    virtual int32_t Execute(VDBLanguageContext* inContext, VDB8ZTableProxy* inTable, VFormContext* inForm,
                            short inTableNo, int32_t inEvent, int32_t inCount, champvar_template<256>* ioCells,
                            VCodeDescriptor* inCode) = 0;
    // A method the context's language root knows by that name (retained),
    // for databases whose methods live in the root only; null when none.
    virtual VMethodInfo* RetainContextMethodInfo(VDBLanguageContext* inContext, const VString& inName) = 0;
    // Whether the context's language root has that database method (by its
    // path name), for databases whose methods live in the root only.
    virtual bool HasDatabaseMethod(VDBLanguageContext* inContext, short inIndex)
    {
        (void)inContext;
        (void)inIndex;
        return false;
    }
    // The context that runs code of that database for the process (the
    // process's nested context of a component); null when none.
    virtual VDBLanguageContext* GetLanguageContextForDatabase(VDBLanguageContext* inContext,
                                                              V8ZDatabase* inDatabase) = 0;
    virtual void SetError(VDBLanguageContext* inContext, int32_t inError) = 0;
    // Self of the running code (null object: an empty Self).
    virtual void PushSelfPointer(VDBLanguageContext* inContext, VFormObject* inObject, VScriptRef* inScript,
                                 int32_t inEvent) = 0;
    virtual void PopSelfPointer(VDBLanguageContext* inContext) = 0;
    // The database method index the context is running (0: none).
    virtual void SetExecutingDatabaseMethod(VDBLanguageContext* inContext, short inIndex) = 0;

    // The error-handling method: its name (empty: none), the marks that say
    // it runs (and that turn it off so that its own errors do not call it
    // again), the place of the error, the four error variables ("Error",
    // "Error line", "Error method", "Error formula") and the error display.
    virtual void GetOnErrorCallback(VDBLanguageContext* inContext, VString& outName) = 0;
    virtual void SetExecutingOnErrorCallback(VDBLanguageContext* inContext, bool inExecuting, int32_t inError) = 0;
    virtual void GetCurrentMethodName(VDBLanguageContext* inContext, VString& outName, int32_t& outLine) = 0;
    virtual void GetCurrentFormula(VDBLanguageContext* inContext, VString& outFormula) = 0;
    virtual void SetErrorVariables(VDBLanguageContext* inContext, int32_t inError, int32_t inLine,
                                   const VString& inMethod, const VString& inFormula) = 0;
    virtual void DisplayErrors(VDBLanguageContext* inContext) = 0;
};

// Installs the runner (null: none); gives the previous one. Not owned.
IDatabaseCodeRunner* db_SetCodeRunner(IDatabaseCodeRunner* inRunner);
IDatabaseCodeRunner* db_GetCodeRunner();

// What form runs need of the form runtime: the form context of an object,
// its language context, table and root table number, its event stack and
// the last result of a script reference. Installed by the form runtime;
// without it the form entry points run nothing and answer kDBExec_NoRunner.
class IDatabaseFormRunner {
public:
    virtual ~IDatabaseFormRunner() = default;
    virtual VFormContext* GetFormContext(VFormObject* inObject) = 0;
    virtual VDBLanguageContext* GetLanguageContext(VFormContext* inForm) = 0;
    virtual VDB8ZTableProxy* GetTable(VFormContext* inForm) = 0;
    virtual short GetRootTableNo(VFormContext* inForm) = 0;
    virtual void PushFormEvent(VFormContext* inForm, int32_t inEvent, VFormObject* inObject) = 0;
    virtual void PopFormEvent(VFormContext* inForm) = 0;
    virtual void SetScriptLastResult(VScriptRef* inScript, int32_t inResult) = 0;
    // The descriptors of an object method and of a form method (retained).
    virtual VCodeDescriptor* CreateObjectMethodDesc(VFormObject* inObject, VScriptRef* inScript) = 0;
    virtual VCodeDescriptor* CreateFormMethodDesc(VFormContext* inForm) = 0;
};

IDatabaseFormRunner* db_SetFormRunner(IDatabaseFormRunner* inRunner);
IDatabaseFormRunner* db_GetFormRunner();

}  // namespace ovak
