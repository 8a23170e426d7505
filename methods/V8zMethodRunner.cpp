// The method runner (see V8zMethodRunner.h): method look-up through the
// host database and its components, and the run through the database code
// runner in the calling process's language context (a component's nested
// context for a component method).
#include "methods/V8zMethodRunner.h"

#include <vector>

#include "database/V8ZDatabaseAccess.h"
#include "database/VDatabaseCodeRunner.h"
#include "interpreter/V8ZTask.h"
#include "values/calling/VLanguageParameterList.h"
#include "values/context/VMethodInfo.h"

using namespace ovak;

namespace {

VMethodInfo* mr_RetainMethod(V8ZDatabase* inDatabase, const VString& inName)
{
    if (inDatabase == nullptr)
        return nullptr;
    const int32_t id = db_GetMethodIDFromName(inDatabase, inName);
    return id > 0 ? db_RetainMethodInfo(inDatabase, id) : nullptr;
}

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

VDBLanguageContext* mr_ProcessContext()
{
    V8ZTaskConcrete* task = GetCurrent8ZTask();
    return task != nullptr ? task->GetLanguageContext() : nullptr;
}

}  // namespace

_8zMethodRunner::~_8zMethodRunner() = default;

void _8zMethodRunner::SetDatabaseID(const VString& inID) { fDatabaseID = inID; }

bool _8zMethodRunner::SetMethodName(const VString& inName)
{
    fDatabaseMethod = 0;
    fMethodName = inName;
    V8ZDatabase* host = db_GetHostDatabase();
    VRefPtr<VMethodInfo> found(mr_RetainMethod(host, inName), false);
    if (found) {
        fDatabaseID.Clear();
    } else if (!fDatabaseID.IsEmpty()) {
        found = VRefPtr<VMethodInfo>(mr_RetainMethod(mr_FindComponent(host, fDatabaseID), inName), false);
    } else if (host != nullptr) {
        std::vector<V8ZDatabase*> components;
        db_GetComponents(host, components);
        for (V8ZDatabase* component : components) {
            found = VRefPtr<VMethodInfo>(mr_RetainMethod(component, inName), false);
            if (found) {
                db_GetID(component, fDatabaseID);
                break;
            }
        }
    }
    fMethod = found;
    return bool(fMethod);
}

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
        component = mr_FindComponent(host, fDatabaseID);
        if (component == nullptr)
            return false;
    }
    const int32_t count = ioList.GetCount() - 1;
    champvar_template<256>* cells = ioList.GetCells();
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
