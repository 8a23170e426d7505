// Opening a component database from its project file: the project object
// over the file, its method repository and its method catalogue; and the
// loading of a host's component folders in their order.
#include "opening/V8ZDatabase_component.h"

#include "app/project/V8ZFileExtensions.h"
#include "app/project/V8ZProject.h"
#include "methods/V8ZDatabaseRepository.h"
#include "methods/V8ZRepository.h"
#include "methods/VMethodList_json.h"
#include "opening/chain/V8ZOpeningDecisions.h"
#include "opening/folders/V8ZFolders.h"
#include "opening/host/V8ZDatabaseSettingsInit.h"
#include "opening/host/V8ZProjectSources.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFileError.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace {
constexpr int32_t kComponentNotUnicode = -10522;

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
    VRefPtr<VFile> file = AdoptRef(new VFile(inFile));
    const bool packed = file->MatchExtension(k8ZPackedProjectExtension);
    // Binary structures need an engine base and a resource store of their
    // own: they are not opened as components yet.
    if (!packed && !file->MatchExtension(k8ZProjectExtension)) {
        (void)vThrowFileError(inFile, VE_UNIMPLEMENTED);
        return nullptr;
    }
    VRefPtr<V8ZDatabase_component> component = AdoptRef(new V8ZDatabase_component(inHost, inIndex));
    const bool compiled = inHost->IsCompiled();
    component->SetCompiled(compiled);
    inFile.GetFileName(component->fFileName, true);
    component->fStructureFile = file;
    VRefPtr<VFile> projectFile = file;
    if (packed) {
        VString name;
        inFile.GetFileName(name, false);
        projectFile = AdoptRef(opening_UnpackHostProject(*file, name, component->fUnpackedFolder));
        if (!projectFile)
            return nullptr;
    }
    if (!component->_Init_Project(projectFile.Get()))
        return nullptr;
    if (packed) {
        if (V8ZProject* project = component->GetProject())
            project->MarkPacked();
        component->SetStructureWritable(false);
    }
    if (!InitDatabaseRepository(*component, compiled))
        return nullptr;
    // Its parameters (a project keeps none: the defaults) and settings; its
    // code runs only in Unicode mode.
    component->SetParamBlock(opening_DefaultParamRecord());
    if (!InitDatabaseSettings(*component, true))
        return nullptr;
    if (!component->WithUnicodeLanguageAtNextRelaunch()) {
        auto* e = new VErrorBase(LanguageErrorCode(kComponentNotUnicode));
        VString name;
        component->GetName(name, true);
        e->SetString("database_name", name);
        _PushRetainedError(e);
        return nullptr;
    }
    auto* repository = dynamic_cast<V8ZRepository_file*>(component->GetRepository());
    VMethodList_json* list = repository != nullptr ? repository->CreateProjectMethodList(compiled) : nullptr;
    if (list == nullptr)
        return nullptr;
    component->SetProjectMethodList(list);
    return component.Forget();
}

V8ZDatabase_component::~V8ZDatabase_component()
{
    // Nothing reads the unpacked copy of a packed project once the
    // component goes: the design lists are read at opening.
    opening_RemoveUnpackedFolder(fUnpackedFolder);
}

VMethodInfo* V8ZDatabase_component::RetainRunnableMethodInfo(const VString& inName) const
{
    if (VMethodInfo* own = V8ZDatabase::RetainRunnableMethodInfo(inName))
        return own;
    if (fHost == nullptr)
        return nullptr;
    if (VMethodInfo* host = fHost->RetainExportedMethodInfo(inName))
        return host;
    return fHost->RetainComponentExportedMethodInfo(inName);
}

void V8ZDatabase_component::GetName(VString& outName, bool inWithoutExtension) const
{
    if (!inWithoutExtension) {
        outName = fFileName;
        return;
    }
    if (GetProject() != nullptr && !IsPacked()) {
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
