// The registry of the databases' method sources and the project
// repository's source (see VDatabaseMethods.h), and the walk over the
// callable methods of a database's catalogue that the language's completion
// tips make (installed once a source is registered).
#include "methods/VDatabaseMethods.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "database/V8ZDatabaseAccess.h"
#include "language/definition/VLanguageNames.h"
#include "methods/V8ZRepository_resource.h"
#include "methods/V8ZRepository.h"
#include "values/context/VMethodInfo.h"
#include "database/VMethodList.h"
#include "methods/VMethodList_json.h"

namespace ovak {

namespace {

// Keeps one method source per database in a map under a lock, and walks the catalogues that these
// sources give. SetDatabaseMethods also installs dbm_WalkCatalogue, which looks sources up through
// GetDatabaseMethods for the database and for its host or components. The two source classes pass
// requests on to their repository and answer null when they hold none. The map stores plain
// pointers, so a source must be unregistered before it is destroyed.
std::mutex sMethodsLock;
// Callers hold sMethodsLock. Being local to the function, the map is built at its first use,
// whatever the order of static initialisation.
std::map<const V8ZDatabase*, IDatabaseMethods*>& dbm_Map()
{
    static std::map<const V8ZDatabase*, IDatabaseMethods*> sMap;
    return sMap;
}

// The visible methods of a list (with inSharedOnly, the exported ones only);
// false when the visitor asked to stop.
bool dbm_WalkList(VMethodList* inList, bool inSharedOnly, const VMethodNameVisitor& inVisit)
{
    VString name;
    for (VMethodListIterator it(inList); it.GetCurrent() != nullptr; it._Next()) {
        VMethodInfo* info = it.GetCurrent();
        if (!info->IsVisible(true) || (inSharedOnly && !info->IsExported()))
            continue;
        // The one string is refilled for each method, so a visitor that keeps a name needs its own
        // copy.
        info->GetName(name);
        if (!inVisit(name))
            return false;
    }
    return true;
}

// The database's own catalogue, then, for the host database, what each of
// its components shares, and for a component, what the host shares.
bool dbm_WalkCatalogue(const V8ZDatabase& inDatabase, const VMethodNameVisitor& inVisit)
{
    // The lock is taken and freed inside each lookup and not held over the walk: std::mutex is not
    // recursive, and walkShared looks up again.
    IDatabaseMethods* source = GetDatabaseMethods(&inDatabase);
    VMethodList* list = source != nullptr ? source->GetMethodList() : nullptr;
    // False means there is no catalogue to walk; a visitor that stops the walk still gets true.
    if (list == nullptr)
        return false;
    if (!dbm_WalkList(list, false, inVisit))
        return true;
    auto walkShared = [&](const V8ZDatabase* inOther) {
        IDatabaseMethods* shared = GetDatabaseMethods(inOther);
        // A database without a source or catalogue counts as walked, so the next component still
        // gets its turn; only a visitor's stop gives false.
        return shared == nullptr || shared->GetMethodList() == nullptr ||
               dbm_WalkList(shared->GetMethodList(), true, inVisit);
    };
    std::vector<V8ZDatabase*> components;
    V8ZDatabase* host = db_GetHostDatabase();
    // With no host, the database is treated as the host itself. One that is neither the host nor
    // among its components gets only its own methods.
    if (host != nullptr && host != &inDatabase) {
        db_GetComponents(host, components);
        if (std::find(components.begin(), components.end(), &inDatabase) != components.end())
            (void)walkShared(host);
    } else {
        db_GetComponents(&inDatabase, components);
        for (V8ZDatabase* component : components) {
            if (!walkShared(component))
                break;
        }
    }
    return true;
}

}  // namespace

void SetDatabaseMethods(const V8ZDatabase* inDatabase, IDatabaseMethods* inMethods)
{
    if (inDatabase == nullptr)
        return;
    std::lock_guard<std::mutex> lock(sMethodsLock);
    if (inMethods == nullptr) {
        dbm_Map().erase(inDatabase);
    } else {
        dbm_Map()[inDatabase] = inMethods;
        // Removing a source leaves the walker installed; it then returns false for that database.
        SetMethodCatalogueWalker(&dbm_WalkCatalogue);
    }
}

IDatabaseMethods* GetDatabaseMethods(const V8ZDatabase* inDatabase)
{
    if (inDatabase == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(sMethodsLock);
    auto it = dbm_Map().find(inDatabase);
    return it != dbm_Map().end() ? it->second : nullptr;
}

VRepositoryDatabaseMethods::VRepositoryDatabaseMethods(V8ZRepository_file* inRepository)
    : fRepository(inRepository)
{
}

VRepositoryDatabaseMethods::~VRepositoryDatabaseMethods() = default;

VMethodList* VRepositoryDatabaseMethods::GetMethodList() const
{
    return fRepository.Get() != nullptr ? fRepository->GetMethodList() : nullptr;
}

V8ZTokens* VRepositoryDatabaseMethods::RetainTokensByID(int32_t inID, int16_t* outError)
{
    if (fRepository.Get() == nullptr) {
        if (outError != nullptr)
            *outError = -5;
        return nullptr;
    }
    return fRepository->RetainTokensByID(inID, outError);
}

VFileMethodRepository* VRepositoryDatabaseMethods::GetMethodFiles() const
{
    return fRepository.Get() != nullptr ? fRepository->GetMethodFileRepository() : nullptr;
}

// List and repository are independent: without a repository the catalogue is still given, while
// RetainTokensByID fails.
VResourceDatabaseMethods::VResourceDatabaseMethods(V8ZRepository_resource* inRepository, VMethodList* inList)
    : fRepository(inRepository), fList(inList)
{
}

VResourceDatabaseMethods::~VResourceDatabaseMethods() = default;

V8ZTokens* VResourceDatabaseMethods::RetainTokensByID(int32_t inID, int16_t* outError)
{
    if (fRepository.Get() == nullptr) {
        if (outError != nullptr)
            *outError = -5;
        return nullptr;
    }
    return fRepository->RetainTokensByID(inID, outError);
}

}  // namespace ovak
