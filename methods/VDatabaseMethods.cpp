// The registry of the databases' method sources and the project
// repository's source (see VDatabaseMethods.h).
#include "methods/VDatabaseMethods.h"

#include <map>
#include <mutex>

#include "methods/V8ZRepository_resource.h"
#include "methods/V8ZRepository.h"
#include "methods/VMethodList_json.h"

namespace ovak {

namespace {

std::mutex sMethodsLock;
std::map<const V8ZDatabase*, IDatabaseMethods*>& dbm_Map()
{
    static std::map<const V8ZDatabase*, IDatabaseMethods*> sMap;
    return sMap;
}

}  // namespace

void SetDatabaseMethods(const V8ZDatabase* inDatabase, IDatabaseMethods* inMethods)
{
    if (inDatabase == nullptr)
        return;
    std::lock_guard<std::mutex> lock(sMethodsLock);
    if (inMethods == nullptr)
        dbm_Map().erase(inDatabase);
    else
        dbm_Map()[inDatabase] = inMethods;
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
