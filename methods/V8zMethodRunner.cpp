// The method runner (see V8zMethodRunner.h): method look-up through the
// host database and its components, and the run through the database code
// runner in the calling process's language context (a component's nested
// context for a component method).
#include "methods/V8zMethodRunner.h"

#include <vector>

#include "database/V8ZDatabaseAccess.h"
#include "database/services/CB8ZMethodExecutor.h"
#include "database/VDatabaseCodeRunner.h"
#include "interpreter/processes/V8ZTask.h"
#include "values/Conversions.h"
#include "values/calling/VLanguageParameterList.h"
#include "values/context/VMethodInfo.h"

using namespace ovak;

namespace {

// Finds a method by name or by database method number and runs it in the language context of the
// calling process. A name is looked up in the host database first and then in its components, and
// what was found stays in the runner as a method, a number and a component ID. One of the set
// calls therefore has to come before ExecuteMethod, which reads that state. The bridge class wraps
// one runner, turns value objects into language cells and the result cell back into a value, and
// reaches its callers through the factory registered at the end.
VMethodInfo* mr_RetainMethod(V8ZDatabase* inDatabase, const VString& inName)
{
    if (inDatabase == nullptr)
        return nullptr;
    const int32_t id = db_GetMethodIDFromName(inDatabase, inName);
    return id > 0 ? db_RetainMethodInfo(inDatabase, id) : nullptr;
}

// Null when the host is null or no component carries the ID. The comma expression fetches the
// component's ID into the local string before comparing it.
V8ZDatabase* mr_FindComponent(V8ZDatabase* inHost, const VString& inID)
{
    if (inHost == nullptr)
        return nullptr;
    std::vector<V8ZDatabase*> components;
    db_GetComponents(inHost, components);
    for (V8ZDatabase* component : components) {
        VString id;
        if (component != nullptr && (db_GetID(component, id), id == inID))
            return component;
    }
    return nullptr;
}

// Null when there is no current task; ExecuteMethod then refuses to run.
VDBLanguageContext* mr_ProcessContext()
{
    V8ZTaskConcrete* task = GetCurrent8ZTask();
    return task != nullptr ? task->GetLanguageContext() : nullptr;
}

}  // namespace

_8zMethodRunner::~_8zMethodRunner() = default;

void _8zMethodRunner::SetDatabaseID(const VString& inID) { fDatabaseID = inID; }

// Resets the database method number because ExecuteMethod prefers a nonzero number to a named
// method. A failed look-up also replaces the method found earlier with null.
bool _8zMethodRunner::SetMethodName(const VString& inName)
{
    fDatabaseMethod = 0;
    fMethodName = inName;
    V8ZDatabase* host = db_GetHostDatabase();
    VRefPtr<VMethodInfo> found(mr_RetainMethod(host, inName), false);
    if (found) {
        // An empty ID makes ExecuteMethod use the host's context, so an ID left by an earlier
        // look-up has to go.
        fDatabaseID.Clear();
    } else if (!fDatabaseID.IsEmpty()) {
        // A kept ID limits the search to that component, even if an earlier call to this method
        // stored it.
        found = VRefPtr<VMethodInfo>(mr_RetainMethod(mr_FindComponent(host, fDatabaseID), inName), false);
    } else if (host != nullptr) {
        std::vector<V8ZDatabase*> components;
        db_GetComponents(host, components);
        for (V8ZDatabase* component : components) {
            found = VRefPtr<VMethodInfo>(mr_RetainMethod(component, inName), false);
            if (found) {
                // ExecuteMethod needs this ID to find the component again and get its context.
                // With the same name in several components, the first in the list wins.
                db_GetID(component, fDatabaseID);
                break;
            }
        }
    }
    fMethod = found;
    return bool(fMethod);
}

// The number is kept even when the result is false. A method set by name stays in place too, and
// number 0 makes ExecuteMethod use it again.
bool _8zMethodRunner::SetDatabaseMethod(short inNumber)
{
    fDatabaseMethod = inNumber;
    V8ZDatabase* host = db_GetHostDatabase();
    return inNumber != 0 && host != nullptr && db_IsDatabaseMethodDefined(host, inNumber);
}

bool _8zMethodRunner::ExecuteMethod(VLanguageParameterList& ioList)
{
    V8ZDatabase* host = db_GetHostDatabase();
    VDBLanguageContext* hostContext = mr_ProcessContext();
    if (host == nullptr || hostContext == nullptr)
        return false;
    V8ZDatabase* component = nullptr;
    if (!fDatabaseID.IsEmpty()) {
        // Looked up anew on each run, and before the database method case, so an ID that matches
        // no component fails both kinds of call.
        component = mr_FindComponent(host, fDatabaseID);
        if (component == nullptr)
            return false;
    }
    // Cell 0 is for the result: a list of 4 cells passes a count of 3, while the pointer still
    // starts at cell 0.
    const int32_t count = ioList.GetCount() - 1;
    champvar_template<256>* cells = ioList.GetCells();
    // Runs in the host and its context, whatever component was found above.
    if (fDatabaseMethod != 0)
        return db_ExecuteDatabaseMethod(host, hostContext, fDatabaseMethod, count, cells) == 0;
    IDatabaseCodeRunner* runner = db_GetCodeRunner();
    if (!fMethod || runner == nullptr)
        return false;
    VDBLanguageContext* context =
        component != nullptr ? runner->GetLanguageContextForDatabase(hostContext, component) : hostContext;
    if (context == nullptr)
        return false;
    return runner->ExecuteProjectMethod(context, fMethod.Get(), count, cells, nullptr, nullptr, 0, 0) == 0;
}

// ---- the runner the bridges' method calls are given (the SQL server, the
// engine, the SQL authentication)

namespace {

// The cell kind $0 starts with for the value kind of a call's result type.
uint8_t mr_CellKindFor(ValueKind inKind)
{
    // The names cross here: VK_TIME gives a date cell, and VK_DURATION gives a time cell.
    switch (inKind) {
        case VK_REAL:
            return CV_Real;
        case VK_TIME:
            return CV_Date;
        case VK_DURATION:
            return CV_Time;
        case VK_BOOLEAN:
            return CV_Bool;
        case VK_BYTE:
        case VK_LONG:
            return CV_Long;
        case VK_BLOB:
            return CV_Blob;
        case VK_IMAGE:
            return CV_Picture;
        default:
            return CV_StrUnicode;   // the text kinds of the SQL server
    }
}

// Adapts the runner to the bridges' interface. The two permission questions answer false until
// SetMethodName has found a method; a database method number alone does not change that.
class VB8ZMethodRunner_language : public VB8ZMethodRunner {
public:
    void SetDatabaseID(const VString& inID) override { fRunner.SetDatabaseID(inID); }
    bool SetDatabaseMethod(int16_t inMethod) override { return fRunner.SetDatabaseMethod(inMethod); }
    bool SetMethodName(const VString& inName) override { return fRunner.SetMethodName(inName); }
    bool IsSQLCallable() const override
    {
        return fRunner.GetMethod() != nullptr && fRunner.GetMethod()->IsSQLCallable();
    }
    bool Is8ZActionAllowed() const override
    {
        return fRunner.GetMethod() != nullptr && fRunner.GetMethod()->Is8ZActionAllowed();
    }
    bool ExecuteMethod(const std::vector<VValueSingle*>& inParameters, ValueKind inResultKind,
                       VValueSingle*& outResult) override
    {
        // Cleared first, so that a caller finds null after any early return.
        outResult = nullptr;
        VLanguageParameterList list(int(inParameters.size()) + 1, mr_CellKindFor(inResultKind));
        if (list.GetCount() != int32_t(inParameters.size()) + 1)
            return false;
        // Parameter i goes into cell i + 1, past the result cell. A null or refused parameter ends
        // the call before the method runs.
        for (size_t i = 0; i < inParameters.size(); ++i)
            if (inParameters[i] == nullptr || list.SetVValue(int(i + 1), *inParameters[i]) != VE_OK)
                return false;
        if (!fRunner.ExecuteMethod(list))
            return false;
        fRan = true;
        const VValueSingle* result = nullptr;
        const champvar_template<256>* cells = list.GetCells();
        // An undefined or unconvertible result does not fail the call: it returns true and
        // outResult stays null.
        if (cells != nullptr && cells[0].fKind != CV_Undefined && CVToVValue(cells[0], &result) == 0)
            outResult = const_cast<VValueSingle*>(result);
        return true;
    }
    // The SQL authentication method answers by its result, which its
    // caller reads: a run that ended without error took the login up.
    bool IsLoginAccepted() const override { return fRan; }
    // Asks the host directly, so a number can be tested without replacing what the runner holds.
    bool IsDatabaseMethodDefined(int16_t inMethod) const override
    {
        V8ZDatabase* host = db_GetHostDatabase();
        return inMethod != 0 && host != nullptr && db_IsDatabaseMethodDefined(host, inMethod);
    }

private:
    _8zMethodRunner fRunner;
    bool fRan = false;
};

VB8ZMethodRunner* mr_NewRunner() { return new VB8ZMethodRunner_language(); }

}  // namespace

void methods_Install() { (void)SetB8ZMethodRunnerFactory(&mr_NewRunner); }
