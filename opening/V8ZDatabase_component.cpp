// Opening a component database from its project file (the project object
// over the file) or its binary structure (its engine base and resource
// store, read-only), with its method repository and method catalogue; and
// the loading of a host's component folders in their order.
#include "opening/detail/V8ZDatabase_component.h"

#include "project/V8ZFileExtensions.h"
#include "project/V8ZProject.h"
#include "methods/V8ZDatabaseRepository.h"
#include "methods/V8ZRepository.h"
#include "database/V8ZDatabaseParameters.h"
#include "database/VFormList.h"
#include "methods/VMethodList_json.h"
#include "methods/VMethodList_resource.h"
#include "opening/host/V8ZHostEngineBase.h"
#include "opening/localization/detail/V8ZCommonLocalization.h"
#include "platform/core/VFolder.h"
#include "platform/core/VBlob.h"
#include "resources/CPseudoResDB8Z.h"
#include "opening/chain/detail/V8ZOpeningDecisions.h"
#include "opening/folders/V8ZFolders.h"
#include "opening/host/detail/V8ZDatabaseSettingsInit.h"
#include "opening/host/detail/V8ZProjectSources.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFileError.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace {
// Neither code is used raw: PushComponentError passes both through LanguageErrorCode first.
constexpr int32_t kComponentNotUnicode = -10522;
constexpr int32_t kComponentBadParameters = -10523;

// The error carries the component's name without extension, so a reader can tell which of the
// host's components was refused. GetName can answer here because Open sets the file name and the
// structure file before any step that may call this.
void PushComponentError(V8ZDatabase& inComponent, int32_t inCode)
{
    auto* e = new VErrorBase(LanguageErrorCode(inCode));
    VString name;
    inComponent.GetName(name, true);
    e->SetString("database_name", name);
    _PushRetainedError(e);
}

// A free function with the plain signature a function pointer needs; db_InstallComponentOpener
// registers it, and component loading reaches Open through it.
V8ZDatabase* dbcomp_OpenComponent(V8ZDatabase* inHost, int32_t inKind, const VFilePath& inFile, int32_t inIndex)
{
    return V8ZDatabase_component::Open(inHost, inKind, inFile, inIndex);
}
}  // namespace

// Both forms run source, repository, parameters, settings and Unicode check in that order, then
// load the lists and the localization. The new component sits in a VRefPtr, so every early return
// after its creation releases it and runs the destructor on whatever was opened so far. Success
// hands the single reference to the caller through Forget; null means failure.
V8ZDatabase_component* V8ZDatabase_component::Open(V8ZDatabase* inHost, int32_t inKind, const VFilePath& inFile,
                                                   int32_t inIndex)
{
    (void)inKind;   // the host notes the folder kind once the component is loaded
    if (inHost == nullptr || !inFile.IsValid()) {
        vThrowError(VE_INVALID_PARAMETER);
        return nullptr;
    }
    VRefPtr<VFile> file = AdoptRef(new VFile(inFile));
    // The extension alone chooses the path; the content is not looked at until the steps below
    // open the file.
    const bool packed = file->MatchExtension(k8ZPackedProjectExtension);
    const bool binary =
        file->MatchExtension(k8ZStructureFileExtension) || file->MatchExtension(k8ZCompiledStructureFileExtension);
    if (!packed && !binary && !file->MatchExtension(k8ZProjectExtension)) {
        (void)vThrowFileError(inFile, VE_UNIMPLEMENTED);
        return nullptr;
    }
    VRefPtr<V8ZDatabase_component> component = AdoptRef(new V8ZDatabase_component(inHost, inIndex));
    // The component takes its host's mode. The same value goes to the repository and, for a
    // project, to the method list, so they agree with each other.
    const bool compiled = inHost->IsCompiled();
    component->SetCompiled(compiled);
    inFile.GetFileName(component->fFileName, true);
    // This stays the file the caller named, even for a packed project, whose extracted project
    // file is held only in projectFile.
    component->fStructureFile = file;
    if (binary) {
        // The short-circuit fixes the order: the engine base and store are opened first, the
        // parameters are read before the settings, and a failed step keeps the later ones from
        // running.
        if (!component->_OpenDB8Z_resource() || !InitDatabaseRepository(*component, compiled) ||
            !component->_Init_Param() || !InitDatabaseSettings(*component, true))
            return nullptr;
        if (!component->WithUnicodeLanguageAtNextRelaunch()) {
            PushComponentError(*component, kComponentNotUnicode);
            return nullptr;
        }
        // Its method list and project form list (none when its parameters
        // name none).
        VMethodList* list = VMethodList_resource::LoadProjectMethodList(component.Get(), component->fStore, 0);
        if (list == nullptr) {
            (void)vThrowFileError(inFile, VE_FILE_CANNOT_READ);
            return nullptr;
        }
        component->SetProjectMethodList(list);
        component->_Init_Localization_Manager();
        const int32_t forms = db_GetParamLong(component->GetParamBlock(), kParamOffset_ProjectFormList);
        if (forms != 0)
            component->SetProjectFormList(VFormList_resource::LoadProjectFormList(component.Get(), forms));
        return component.Forget();
    }
    VRefPtr<VFile> projectFile = file;
    if (packed) {
        VString name;
        inFile.GetFileName(name, false);
        // The unpacking is given fUnpackedFolder, which the destructor passes to
        // opening_RemoveUnpackedFolder. An opening that fails further down therefore removes the
        // copy too.
        projectFile = AdoptRef(opening_UnpackHostProject(*file, name, component->fUnpackedFolder));
        if (!projectFile)
            return nullptr;
    }
    if (!component->_Init_Project(projectFile.Get()))
        return nullptr;
    if (packed) {
        // The project was opened from the extracted copy, so it is told here of the packed file it
        // came from.
        if (V8ZProject* project = component->GetProject())
            project->MarkPacked(file.Get());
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
        PushComponentError(*component, kComponentNotUnicode);
        return nullptr;
    }
    component->_Init_Localization_Manager();
    // The cast gives null for a repository of another type; the list is then null as well and the
    // opening fails.
    auto* repository = dynamic_cast<V8ZRepository_file*>(component->GetRepository());
    VMethodList_json* list = repository != nullptr ? repository->CreateProjectMethodList(compiled) : nullptr;
    if (list == nullptr)
        return nullptr;
    component->SetProjectMethodList(list);
    return component.Forget();
}

// Opens the engine base, then the resource store that reads through it. On failure the members
// already set are left in place, since the destructor closes them when Open drops the component.
bool V8ZDatabase_component::_OpenDB8Z_resource()
{
    bool writable = false;
    fBase = AdoptRef(opening_OpenLocalBase(*fStructureFile, opening_LocalOpenOptions(0, false), writable, false));
    if (!fBase) {
        (void)vThrowFileError(fStructureFile->GetPath(), VE_FILE_CANNOT_READ);
        return false;
    }
    // The structure is marked read-only whatever the opening reported in writable.
    SetStructureWritable(false);
    fResources = std::make_unique<CPseudoResManager>();
    fStore = fResources->OpenDB8Z(fStructureFile.Get(), fBase.Get(), true);
    if (fStore == nullptr) {
        (void)vThrowFileError(fStructureFile->GetPath(), VE_FILE_CANNOT_READ);
        return false;
    }
    // From here the database holds a plain pointer to the store, which the destructor must clear
    // before closing it.
    SetFirstResourceContainer(fStore);
    return true;
}

// Both version bounds are inclusive: a version equal to the oldest or the newest readable one
// passes, and one below or above is refused with an error naming the component.
bool V8ZDatabase_component::_Init_Param()
{
    if (!db_ReadStoredParam(*this))
        return false;
    const int32_t version = db_GetParamLong(GetParamBlock(), kParamOffset_StructureVersion);
    if (version < kParamOldestReadableVersion || version > kParamNewestReadableVersion) {
        PushComponentError(*this, kComponentBadParameters);
        return false;
    }
    return true;
}

// A binary component must have its store open by now, as fStore is passed along. Open calls this
// only after the Unicode check has passed.
void V8ZDatabase_component::_Init_Localization_Manager()
{
    fLocalization = AdoptRef(CreateDatabaseLocalization(*this, fStore));
}

V8ZDatabase_component::~V8ZDatabase_component()
{
    // The store goes before the engine base it reads.
    if (fStore != nullptr) {
        // The database lets go of the store before it is closed, so it never points to a closed
        // container.
        SetFirstResourceContainer(nullptr);
        fStore->Close(false);
        fStore = nullptr;
    }
    if (fBase)
        fBase->Close();
    // Nothing reads the unpacked copy of a packed project once the
    // component goes: the design lists are read at opening.
    opening_RemoveUnpackedFolder(fUnpackedFolder);
}

// The first match wins: the component's own methods, then the methods the host exports, then those
// exported by the host's components. A component method thus hides a host method of the same name.
// The caller receives a retained reference, or null when no place knows the name.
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

// With the extension, the answer is the file name noted at opening. Without it, an unpacked
// project gives its own name, and a packed project or a binary structure gives the name of its
// file. The last branch works from the noted name alone when no file is set.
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
    if (fStructureFile)
        fStructureFile->GetNameWithoutExtension(outName);
    else
        VFilePath(fFileName).GetFileName(outName, false);
}

// The identifier is just the name without extension, so renaming a binary component's file changes
// it.
void V8ZDatabase_component::GetID(VString& outID) const { GetName(outID, true); }

void db_InstallComponentOpener()
{
    // An opener already installed is kept, which makes repeated calls harmless.
    if (V8ZDatabase::GetComponentOpener() == nullptr)
        V8ZDatabase::SetComponentOpener(&dbcomp_OpenComponent);
}

void db_LoadHostComponents(V8ZDatabase& ioHost, const VFilePath& inInternalUserComponents,
                           const VFilePath& inComponents)
{
    // The opener has to be in place before the first folder is loaded, because loading opens each
    // component through it.
    db_InstallComponentOpener();
    ioHost._LoadComponents(eFolder_InternalUserComponents, inInternalUserComponents, true);
    ioHost._LoadComponents(eFolder_DatabaseComponents, inComponents, false);
}

}  // namespace ovak
