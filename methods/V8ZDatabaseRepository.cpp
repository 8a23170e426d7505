// Making the method repository of an open database (the project kind or
// the resource kind) and handing it to the database object.
#include "methods/V8ZDatabaseRepository.h"

#include "database/V8ZDatabase.h"
#include "methods/V8ZRepository.h"
#include "methods/V8ZRepository_resource.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

bool InitDatabaseRepository(V8ZDatabase& ioDatabase, bool inCompiledMode)
{
    if (ioDatabase.GetRepository() == nullptr) {
        VRefPtr<V8ZRepository> repository;
        if (V8ZProject* project = ioDatabase.GetProject())
            repository = AdoptRef<V8ZRepository>(V8ZRepository_file::Create(&ioDatabase, project, inCompiledMode));
        else
            repository = AdoptRef<V8ZRepository>(V8ZRepository_resource::Create(&ioDatabase, inCompiledMode));
        ioDatabase.SetRepository(repository.Get());
    }
    return ioDatabase.GetRepository() != nullptr;
}

}  // namespace ovak
