// Storing a tokenized method as a resource of a binary database: the
// method repository of the database packs and writes it, so that there is
// one packer and one writer of method resources.
#include "database/V8ZDatabase.h"
#include "methods/V8ZRepository_resource.h"
#include "language/tokens/V8ZTokens.h"

using namespace ovak;

namespace {

constexpr int16_t kTokRes_NoStore = -38;

V8ZRepository_resource* tokResourceRepository(V8ZDatabase* inDatabase)
{
    if (inDatabase == nullptr || inDatabase->GetFirstResourceContainer() == nullptr)
        return nullptr;
    return dynamic_cast<V8ZRepository_resource*>(inDatabase->GetRepository());
}

}  // namespace

int16_t V8ZTokens::WriteResource(V8ZDatabase* inDatabase, int inID) const
{
    V8ZRepository_resource* repository = tokResourceRepository(inDatabase);
    if (repository == nullptr)
        return kTokRes_NoStore;
    return repository->SaveMethod(inID, this);
}

int16_t V8ZTokens::AddResource(V8ZDatabase* inDatabase, int* outID) const
{
    if (outID != nullptr)
        *outID = 0;
    V8ZRepository_resource* repository = tokResourceRepository(inDatabase);
    if (repository == nullptr)
        return kTokRes_NoStore;
    // A new number holding an empty method, then this method written over
    // it; when the write fails the new resource is taken away again.
    int32_t id = 0;
    int16_t err = repository->CreateProjectMethod(id);
    if (err != 0)
        return err;
    err = repository->SaveMethod(id, this);
    if (err != 0) {
        (void)repository->DeleteMethod(id);
        return err;
    }
    if (outID != nullptr)
        *outID = id;
    return 0;
}
