// Opening a library database from a project or a packed project (the
// project over the file, an unpacked copy for a packed one, and an engine
// base made from its catalog in a private folder) or from a binary
// structure (its own engine base and resource store); then its repository,
// parameters, settings, strings, table mirrors with their form lists, its
// project methods and its design lists.
#include "opening/library/V8ZDatabase_Library.h"

#include <algorithm>

#include "project/V8ZFileExtensions.h"
#include "project/V8ZProject.h"
#include "database/V8ZDatabaseParameters.h"
#include "methods/V8ZDatabaseRepository.h"
#include "methods/V8ZRepository.h"
#include "methods/VMethodList_json.h"
#include "methods/VMethodList_resource.h"
#include "opening/detail/V8ZDatabase_component.h"
#include "opening/chain/detail/V8ZOpeningDecisions.h"
#include "opening/host/detail/V8ZDatabaseConstants.h"
#include "opening/host/detail/V8ZDatabaseSettingsInit.h"
#include "opening/host/V8ZHostEngineBase.h"
#include "opening/host/V8ZProjectFormLists.h"
#include "opening/host/detail/V8ZProjectSources.h"
#include "opening/host/detail/V8ZResourceFormLists.h"
#include "opening/localization/detail/V8ZCommonLocalization.h"
#include "platform/core/VError.h"
#include "platform/core/VFileError.h"
#include "platform/core/VFolder.h"
#include "platform/engine/DB8Z.h"
#include "resources/CPseudoResDB8Z.h"

namespace ovak {

namespace {
V8ZDatabase_Library::DesignHook sLoadDesign = nullptr;
V8ZDatabase_Library::DesignHook sDropDesign = nullptr;
}   // namespace

void V8ZDatabase_Library::SetDesignHooks(DesignHook inLoad, DesignHook inDrop)
{
    sLoadDesign = inLoad;
    sDropDesign = inDrop;
}

V8ZDatabase_Library* V8ZDatabase_Library::Open(const VFile& inFile, bool inReadOnly)
{
    const bool packed = inFile.MatchExtension(k8ZPackedProjectExtension);
    // An object library file (".8QL") is a binary structure too.
    const bool binary = inFile.MatchExtension(k8ZStructureFileExtension) ||
                        inFile.MatchExtension(k8ZCompiledStructureFileExtension) ||
                        inFile.MatchExtension(k8ZLibraryFileExtension);
    if (!packed && !binary && !inFile.MatchExtension(k8ZProjectExtension)) {
        (void)vThrowFileError(inFile.GetPath(), VE_UNIMPLEMENTED);
        return nullptr;
    }
    VRefPtr<V8ZDatabase_Library> library = AdoptRef(new V8ZDatabase_Library);
    library->fStructureFile = AdoptRef(new VFile(inFile.GetPath()));
    VString name;
    inFile.GetPath().GetFileName(name, false);
    if (binary ? !library->_OpenBinary(inReadOnly) : !library->_Open(inReadOnly || packed, name))
        return nullptr;
    library->fLocalization = AdoptRef(CreateDatabaseLocalization(*library, library->fStore));
    if (sLoadDesign != nullptr) {
        sLoadDesign(library.Get());
        library->fDesignLoaded = true;
    }
    return library.Forget();
}

const V8ZConstantsManager* V8ZDatabase_Library::GetConstantsManager() const
{
    if (fConstants == nullptr) {
        VRefPtr<VFolder> resources = AdoptRef(RetainResourcesFolder());
        fConstants = opening_NewDatabaseConstants(resources.Get(), fStore, fConstantsLocalization);
    }
    return fConstants.get();
}

bool V8ZDatabase_Library::_OpenBinary(bool inReadOnly)
{
    // Read-write when it may be, else read-only; the engine errors of a
    // refused read-write attempt are not the caller's.
    _SetIsProject(false);
    bool writable = false;
    VRefPtr<CDB8ZBase> base(
        opening_OpenLocalBase(*fStructureFile, opening_LocalOpenOptions(0, false), writable, !inReadOnly), false);
    if (!base) {
        (void)vThrowFileError(fStructureFile->GetPath(), VE_FILE_CANNOT_READ);
        return false;
    }
    _SetDB8ZBase(base.Get());
    SetStructureWritable(writable);
    fResources = std::make_unique<CPseudoResManager>();
    fStore = fResources->OpenDB8Z(fStructureFile.Get(), base.Get(), !writable);
    if (fStore == nullptr) {
        (void)vThrowFileError(fStructureFile->GetPath(), VE_FILE_CANNOT_READ);
        return false;
    }
    SetFirstResourceContainer(fStore);
    if (!InitDatabaseRepository(*this, false) || !db_ReadStoredParam(*this))
        return false;
    const int32_t version = db_GetParamLong(GetParamBlock(), kParamOffset_StructureVersion);
    if (version < kParamOldestReadableVersion || version > kParamNewestReadableVersion) {
        (void)vThrowFileError(fStructureFile->GetPath(), VE_STREAM_BAD_DATA);
        return false;
    }
    if (!InitDatabaseSettings(*this, true) || !_Init_CritHandles() || !_FitParamToTables())
        return false;
    if (writable && !_WriteParam())
        return false;
    VMethodList* methods = VMethodList_resource::LoadProjectMethodList(this, fStore, 0);
    if (methods == nullptr) {
        (void)vThrowFileError(fStructureFile->GetPath(), VE_FILE_CANNOT_READ);
        return false;
    }
    SetProjectMethodList(methods);
    bool stored = false;
    return opening_LoadResourceFormLists(*this, writable, stored);
}

bool V8ZDatabase_Library::_Open(bool inReadOnly, const VString& inName)
{
    // The project over the file.
    VRefPtr<VFile> projectFile = fStructureFile;
    if (fStructureFile->MatchExtension(k8ZPackedProjectExtension)) {
        projectFile = AdoptRef(opening_UnpackHostProject(*fStructureFile, inName, fUnpackedFolder));
        if (!projectFile)
            return false;
    }
    if (!_Init_Project(projectFile.Get()) || GetProject() == nullptr)
        return false;
    if (!fUnpackedFolder.empty())
        GetProject()->MarkPacked(fStructureFile.Get());
    // Its engine base, from the catalog; no data file.
    VRefPtr<VValueBag> definition;
    if (!opening_ReadProjectCatalog(*fStructureFile, inName, definition))
        return false;
    opening_NormalizeDefinitionBooleans(*definition);
    (void)opening_CompleteDefinitionUUIDs(*definition);
    VRefPtr<CDB8ZBase> base(opening_CreateProjectBase(*definition, inName, fBaseFolder), false);
    if (!base)
        return false;
    _SetDB8ZBase(base.Get());
    if (inReadOnly)
        SetStructureWritable(false);
    // Repository, parameters and settings, then the tables, methods and
    // forms.
    if (!InitDatabaseRepository(*this, false))
        return false;
    SetParamBlock(opening_DefaultParamRecord());
    if (!InitDatabaseSettings(*this, true) || !_Init_CritHandles() || !_FitParamToTables())
        return false;
    auto* repository = dynamic_cast<V8ZRepository_file*>(GetRepository());
    VMethodList_json* methods = repository != nullptr ? repository->CreateProjectMethodList(false) : nullptr;
    if (methods == nullptr)
        return false;
    SetProjectMethodList(methods);
    fMethodSource = std::make_unique<VRepositoryDatabaseMethods>(repository);
    SetDatabaseMethods(this, fMethodSource.get());
    SetProjectFormList(VFormList_json::Create(this, 0));
    return true;
}

// The parameters record holds one entry per table slot; a record listing
// more tables than there are is refused.
bool V8ZDatabase_Library::_FitParamToTables()
{
    std::vector<uint8_t> record = GetParamBlock();
    if (!db_IsValidParamBlock(record))
        return false;
    const int16_t slots = GetLastTableNo();
    const int16_t listed = db_GetParamWord(record, kParamOffset_TableCount);
    if (listed > slots)
        return false;
    const size_t size = kParamHeaderSize + kParamTableEntrySize * size_t(slots);
    if (record.size() < size)
        record.resize(size, 0);
    std::copy_n(reinterpret_cast<const uint8_t*>(&slots), sizeof(slots), record.begin() + kParamOffset_TableCount);
    SetParamBlock(std::move(record));
    return true;
}

V8ZDatabase_Library::~V8ZDatabase_Library()
{
    if (fDesignLoaded && sDropDesign != nullptr)
        sDropDesign(this);
    // Nobody reaches the method files through the registry once it goes.
    SetDatabaseMethods(this, nullptr);
    fMethodSource.reset();
    // The store goes before the engine base it reads.
    if (fStore != nullptr) {
        SetFirstResourceContainer(nullptr);
        fStore->Close(false);
        fStore = nullptr;
    }
    if (CDB8ZBase* base = GetDB8ZBase())
        base->Close();
    opening_RemoveBaseFolder(fBaseFolder);
    opening_RemoveUnpackedFolder(fUnpackedFolder);
}

void V8ZDatabase_Library::GetName(VString& outName, bool inWithoutExtension) const
{
    outName.Clear();
    if (fStructureFile)
        fStructureFile->GetPath().GetFileName(outName, !inWithoutExtension);
}

VFormList* V8ZDatabase_Library::_CreateTableFormList(VDB8ZTableProxy* inProxy)
{
    if (inProxy == nullptr)
        return nullptr;
    // A binary structure's lists are loaded from its resources afterwards.
    if (GetProject() == nullptr)
        return V8ZDatabase_engine::_CreateTableFormList(inProxy);
    return VFormList_json::Create(this, inProxy->GetTableNumber());
}

bool V8ZDatabase_Library::FindFormByID(int32_t inID, VString& outName, int16_t* outTable) const
{
    outName.Clear();
    if (outTable != nullptr)
        *outTable = 0;
    if (GetProjectFormList() != nullptr && GetProjectFormList()->GetFormNameFromID(inID, outName))
        return true;
    for (short n = GetNextTableNo(0); n > 0; n = GetNextTableNo(n)) {
        VFormList* forms = GetTableFormList(GetCritHandle(n));
        if (forms != nullptr && forms->GetFormNameFromID(inID, outName)) {
            if (outTable != nullptr)
                *outTable = n;
            return true;
        }
    }
    return false;
}

bool V8ZDatabase_Library::LoadOneComponent(int32_t inKind, const VFilePath& inFile)
{
    // A library may load components before any host has opened its own.
    db_InstallComponentOpener();
    return _LoadOneComponent(inKind, inFile, false);
}

}   // namespace ovak
