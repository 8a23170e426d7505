// Keeps the language roots' copies of a database's methods in step with
// its stored code.
#include "methods/VMethodRoots.h"

#include <vector>

#include "project/VMethodPath.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VDBMethodRepository.h"
#include "database/VMethodList.h"
#include "database/services/VB8ZTriggerManager.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "language/tokens/V8ZTokens.h"
#include "platform/core/VRefPtr.h"
#include "values/context/VMethodInfo.h"

namespace ovak {

namespace {

// The host's root when it serves the database (a host root names no
// database of its own), then the linked component roots that serve it.
std::vector<VDBLanguageRoot*> mroots_RootsOf(V8ZDatabase* inDatabase)
{
    std::vector<VDBLanguageRoot*> roots;
    // Without a database the list stays empty. A null inDatabase must stop here, because a host
    // root whose own database is null would otherwise compare equal to it below.
    VDBLanguageRoot* host = inDatabase != nullptr ? VDBLanguageRoot::GetHostRoot() : nullptr;
    if (host == nullptr)
        return roots;
    // A host root that names no database counts for the host database alone; for a component's
    // database it is passed over.
    if (host->GetDatabase() == inDatabase || (host->GetDatabase() == nullptr && inDatabase == db_GetHostDatabase()))
        roots.push_back(host);
    // The components are searched even when the host root did not match, since a component's
    // database may be held by its own root only.
    for (VDBLanguageRoot* component : host->GetLinkedComponents())
        if (component->GetDatabase() == inDatabase)
            roots.push_back(component);
    return roots;
}

// A name in parentheses is a method in the trash.
bool mroots_IsTrashName(const VString& inName) { return !inName.IsEmpty() && inName.GetUniChar(1) == '('; }

// The project method of an identifier: its info, retained, or null.
VMethodInfo* mroots_RetainInfo(V8ZDatabase* inDatabase, int32_t inID)
{
    // inDatabase is not checked here, so callers must have ruled out null, either directly or by
    // having found roots for it. The info comes back retained, and callers hand it to AdoptRef.
    VMethodList* list = inDatabase->GetProjectMethodList();
    return list != nullptr ? list->RetainMethodInfo(inID) : nullptr;
}

}   // namespace

bool methodroots_AreHeld(V8ZDatabase* inDatabase) { return !mroots_RootsOf(inDatabase).empty(); }

// The identifier is looked up among the project methods, then the database methods, then the table
// triggers, and the first match decides the answer. outName may hold a name even when the result
// is false, as for a trashed method, so callers must test the result before using it.
bool methodroots_NameOf(V8ZDatabase* inDatabase, int32_t inID, VString& outName)
{
    outName.Clear();
    if (inDatabase == nullptr || inID == 0)
        return false;
    if (VRefPtr<VMethodInfo> info = AdoptRef(mroots_RetainInfo(inDatabase, inID))) {
        info->GetName(outName);
        return !info->IsTrashed() && !mroots_IsTrashName(outName) && !outName.IsEmpty();
    }
    VDBMethodRepository* repository = inDatabase->GetRepository();
    if (repository == nullptr)
        return false;
    VString methodName;
    // Index 0 names nothing, so the walk starts at 1; it ends when the path name lookup fails for
    // the index past the last name.
    for (int16_t index = 1; VMethodPath::GetDatabaseMethodPathName(index, methodName); ++index) {
        if (repository->GetDatabaseMethodIDOfIndex(index) != inID)
            continue;
        // A project method of the same name keeps its name.
        VMethodList* list = inDatabase->GetProjectMethodList();
        // Roots find methods by name alone. If a project method is called "onStartup", the
        // database method of that name gets false here, so its code cannot replace the project
        // method's tokens.
        outName = methodName;
        return list == nullptr || list->GetMethodIDFromName(outName) == 0;
    }
    for (short table = inDatabase->GetNextTableNo(0); table > 0; table = inDatabase->GetNextTableNo(table)) {
        VDB8ZTableProxy* proxy = inDatabase->GetCritHandle(table);
        if (proxy == nullptr || inDatabase->GetTriggerMethodID(proxy) != inID)
            continue;
        VB8ZTriggerManager::GetTriggerMethodName(proxy, outName);
        return !outName.IsEmpty();
    }
    return false;
}

// The name is taken as given, with no check of the trash or of the method list.
void methodroots_Replace(V8ZDatabase* inDatabase, const VString& inName, V8ZTokens* inTokens)
{
    for (VDBLanguageRoot* root : mroots_RootsOf(inDatabase)) {
        if (inTokens != nullptr)
            root->AddMethod(inName, inTokens);
        else
            (void)root->RemoveMethod(inName);
    }
}

void methodroots_CodeWritten(V8ZDatabase* inDatabase, int32_t inID, V8ZTokens* inTokens)
{
    const std::vector<VDBLanguageRoot*> roots = mroots_RootsOf(inDatabase);
    VString name;
    // Null tokens leave the roots untouched here, whereas in methodroots_Replace they remove the
    // method.
    if (roots.empty() || inTokens == nullptr || !methodroots_NameOf(inDatabase, inID, name))
        return;
    // The info is null when the name came from a database method or a trigger; their tokens are
    // still replaced, but no exported flag is set.
    VRefPtr<VMethodInfo> info = AdoptRef(mroots_RetainInfo(inDatabase, inID));
    for (VDBLanguageRoot* root : roots) {
        root->AddMethod(name, inTokens);
        if (info)
            root->SetMethodExported(name, info->IsExported());
    }
}

void methodroots_AttributesChanged(V8ZDatabase* inDatabase, int32_t inID)
{
    const std::vector<VDBLanguageRoot*> roots = mroots_RootsOf(inDatabase);
    VString name;
    if (roots.empty() || !methodroots_NameOf(inDatabase, inID, name))
        return;
    VRefPtr<VMethodInfo> info = AdoptRef(mroots_RetainInfo(inDatabase, inID));
    if (!info)
        return;
    // A root that does not hold the method is skipped, so changing attributes never adds a method
    // to a root.
    for (VDBLanguageRoot* root : roots)
        if (root->HasMethod(name))
            root->SetMethodExported(name, info->IsExported());
}

void methodroots_Renamed(V8ZDatabase* inDatabase, int32_t inID, const VString& inOldName)
{
    const std::vector<VDBLanguageRoot*> roots = mroots_RootsOf(inDatabase);
    if (roots.empty() || inOldName.IsEmpty())
        return;
    VString name;
    // When runs is false, as after a move to the trash or a deletion, the loop below only removes
    // the old name.
    const bool runs = methodroots_NameOf(inDatabase, inID, name);
    if (runs && name.EqualToString(inOldName))
        return;
    VRefPtr<VMethodInfo> info = runs ? AdoptRef(mroots_RetainInfo(inDatabase, inID)) : VRefPtr<VMethodInfo>();
    for (VDBLanguageRoot* root : roots) {
        // The tokens are retained before the removal, because the old name is the only way to
        // reach them in this root. A root that held nothing under that name gets nothing under the
        // new one.
        VRefPtr<V8ZTokens> tokens = AdoptRef(root->RetainMethod(inOldName));
        (void)root->RemoveMethod(inOldName);
        if (runs && tokens) {
            root->AddMethod(name, tokens.Get());
            root->SetMethodExported(name, info && info->IsExported());
        }
    }
}

}   // namespace ovak
