// What sits around a database's structure: the component databases it
// loaded, in load order, and the project method patches that bind method
// names to native handlers while built-in dialogs are loaded.
#include <algorithm>

#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/V8ZDatabaseFromID.h"
#include "database/detail/VDatabaseAccess_db8z.h"
#include "database/detail/VDatabaseLanguageNames.h"
#include "database/VInterpreterDatabaseCalls.h"
#include "language/definition/V8ZPluginList.h"
#include "platform/core/VJSONValue.h"
#include "values/context/VApplicationDatabases.h"
#include "values/context/VMethodInfo.h"

namespace ovak {

// The language resolves names against database objects through the names
// this layer installs.
V8ZDatabase::V8ZDatabase()
{
    InstallDatabaseLanguageNames();
    db_InstallInterpreterCalls();
    db_InstallDatabaseAccess();
}

V8ZDatabase::~V8ZDatabase()
{
    ReleasePictureManagers();
    _UnloadComponents();
    _ReleaseProject();
    _ReleaseFileSystems();
    _ReleaseSignals();
    _ReleaseSettings();
    if (fStorageObject != nullptr)
        fStorageObject->Release();
}

void V8ZDatabase::GetComponents(std::vector<V8ZDatabase*>& outComponents) const
{
    outComponents = fComponents;
}

VMethodInfo* V8ZDatabase::RetainExportedMethodInfo(const VString& inName) const
{
    const int32_t id = GetMethodIDFromName(inName);
    VMethodInfo* info = id > 0 ? RetainMethodInfo(id) : nullptr;
    if (info != nullptr && !info->IsExported()) {
        info->Release();
        info = nullptr;
    }
    return info;
}

VMethodInfo* V8ZDatabase::RetainComponentExportedMethodInfo(const VString& inName) const
{
    for (V8ZDatabase* component : fComponents)
        if (VMethodInfo* info = component->RetainExportedMethodInfo(inName))
            return info;
    return nullptr;
}

VMethodInfo* V8ZDatabase::RetainRunnableMethodInfo(const VString& inName) const
{
    const int32_t id = GetMethodIDFromName(inName);
    if (VMethodInfo* own = id > 0 ? RetainMethodInfo(id) : nullptr)
        return own;
    return RetainComponentExportedMethodInfo(inName);
}

V8ZDatabase* V8ZDatabase::GetComponent(const VString& inName) const
{
    // By its file name, or by its name without the extension, the one
    // callers look a component up by ("8Z Tabulon" for a component whose
    // file is "8Z Tabulon.8ZProject").
    for (V8ZDatabase* component : fComponents) {
        VString name, bare;
        component->GetName(name, false);
        component->GetName(bare, true);
        if (name.EqualToString(inName, false) || bare.EqualToString(inName, false))
            return component;
    }
    return nullptr;
}

V8ZDatabase* db_GetDatabaseFromID(const VString& inID)
{
    V8ZDatabase* host = db_GetHostDatabase();
    if (inID.IsEmpty())
        return host;
    if (inID == VString("/dial8Z"))
        return GetDialogsDatabase();
    if (host == nullptr)
        return nullptr;
    VString hostID;
    host->GetID(hostID);
    if (hostID == inID)
        return host;
    return host->GetComponent(inID);
}

V8ZDatabase* V8ZDatabase::GetNthComponent(int32_t inIndex) const
{
    if (inIndex < 1 || size_t(inIndex) > fComponents.size())
        return nullptr;
    return fComponents[size_t(inIndex) - 1];
}

int32_t V8ZDatabase::CountPlugins() const { return fPlugins ? fPlugins->GetPluginCount() : 0; }

const V8ZPluginInfo* V8ZDatabase::GetNthPlugin(int32_t inIndex) const
{
    if (!fPlugins || inIndex < 1 || inIndex > fPlugins->GetPluginCount())
        return nullptr;
    return fPlugins->GetPlugin(inIndex - 1);
}

void V8ZDatabase::ReleasePlugins()
{
    for (auto component = fComponents.rbegin(); component != fComponents.rend(); ++component)
        (*component)->ReleasePlugins();
    fPlugins.reset();
}

bool V8ZDatabase::_AddLoadedComponent(V8ZDatabase* inComponent)
{
    if (inComponent == nullptr || inComponent == this ||
        std::find(fComponents.begin(), fComponents.end(), inComponent) != fComponents.end())
        return false;
    VString name;
    inComponent->GetName(name, false);
    if (GetComponent(name) != nullptr)
        return false;
    inComponent->Retain();
    fComponents.push_back(inComponent);
    return true;
}

void V8ZDatabase::_UnloadComponents()
{
    while (!fComponents.empty()) {
        V8ZDatabase* last = fComponents.back();
        fComponents.pop_back();
        last->Release();
    }
}

void V8ZDatabase::RegisterProjectMethodPatch(const VString& inName, ProjectMethodPatch inHandler)
{
    std::string key = inName.ToStdString();
    if (inHandler == nullptr)
        fPatches.erase(key);
    else
        fPatches[key] = inHandler;
}

V8ZDatabase::ProjectMethodPatch V8ZDatabase::GetProjectMethodPatch(const VString& inName) const
{
    auto it = fPatches.find(inName.ToStdString());
    return it != fPatches.end() ? it->second : nullptr;
}

}  // namespace ovak
