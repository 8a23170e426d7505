// Opening a component database from its project file: the project object
// over the file, its method repository and its method catalogue; and the
// loading of a host's component folders in their order.
#include "opening/V8ZDatabase_component.h"

#include "app/project/V8ZFileExtensions.h"
#include "app/project/V8ZProject.h"
#include "methods/V8ZDatabaseRepository.h"
#include "methods/V8ZRepository.h"
#include "methods/VMethodList_json.h"
#include "opening/folders/V8ZFolders.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFileError.h"

namespace ovak {

namespace {
V8ZDatabase* dbcomp_OpenComponent(V8ZDatabase* inHost, int32_t inKind, const VFilePath& inFile, int32_t inIndex)
{
    return V8ZDatabase_component::Open(inHost, inKind, inFile, inIndex);
}
}  // namespace

V8ZDatabase_component* V8ZDatabase_component::Open(V8ZDatabase* inHost, int32_t inKind, const VFilePath& inFile,
                                                   int32_t inIndex)
{
    (void)inKind;   // the host notes the folder kind once the component is loaded
    if (inHost == nullptr || !inFile.IsValid()) {
        vThrowError(VE_INVALID_PARAMETER);
        return nullptr;
    }
    VFile file(inFile);
    // Binary structures need an engine base of their own and packed
    // projects the archive reader: neither is opened as a component yet.
    if (!file.MatchExtension(k8ZProjectExtension)) {
        (void)vThrowFileError(inFile, VE_UNIMPLEMENTED);
        return nullptr;
    }
    VRefPtr<V8ZDatabase_component> component = AdoptRef(new V8ZDatabase_component(inHost, inIndex));
    const bool compiled = inHost->IsCompiled();
    component->SetCompiled(compiled);
    inFile.GetFileName(component->fFileName, true);
    if (!component->_Init_Project(&file) || !InitDatabaseRepository(*component, compiled))
        return nullptr;
    auto* repository = dynamic_cast<V8ZRepository_file*>(component->GetRepository());
    VMethodList_json* list = repository != nullptr ? repository->CreateProjectMethodList(compiled) : nullptr;
    if (list == nullptr)
        return nullptr;
    component->SetProjectMethodList(list);
    return component.Forget();
}

void V8ZDatabase_component::GetName(VString& outName, bool inWithoutExtension) const
{
    if (!inWithoutExtension) {
        outName = fFileName;
        return;
    }
    if (GetProject() != nullptr) {
        outName = GetProject()->GetName();
        return;
    }
    VFilePath(fFileName).GetFileName(outName, false);
}

void V8ZDatabase_component::GetID(VString& outID) const { GetName(outID, true); }

void db_LoadHostComponents(V8ZDatabase& ioHost, const VFilePath& inInternalUserComponents,
                           const VFilePath& inComponents)
{
    if (V8ZDatabase::GetComponentOpener() == nullptr)
        V8ZDatabase::SetComponentOpener(&dbcomp_OpenComponent);
    ioHost._LoadComponents(eFolder_InternalUserComponents, inInternalUserComponents, true);
    ioHost._LoadComponents(eFolder_DatabaseComponents, inComponents, false);
}

}  // namespace ovak
