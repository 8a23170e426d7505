// The conversion of older object libraries: the checks of the legacy
// parameters, the backup folder, the new base built from the legacy
// structure's catalog, the resources copied through the conversion filter
// with the resources only a converted library gets, and the moves that
// put the converted library in the legacy file's place.
// On this platform a structure is a file with its resource store beside
// it ("<file>-resources" and its data file): they move together. There
// are no resource forks: the fork split finds nothing to split, and a
// companion "RSR" file of the legacy library stays where it is, beside
// the converted library of the same name.
#include "conversion/legacy/VLibraryConversion.h"

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "project/V8ZFileExtensions.h"
#include "conversion/legacy/detail/VConversionResourceFilter.h"
#include "conversion/legacy/detail/VDatabaseConverter2004.h"
#include "database/DB8ZBagKeys.h"
#include "database/VDBStructureExport.h"
#include "database/conversion/Legacy8ZRecord.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "opening/folders/V8ZSettingsDocuments.h"
#include "opening/progress/V8ZProgressIndicator.h"
#include "pictures/VPictureLibrary.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VValueBag.h"
#include "platform/engine/DB8Z.h"
#include "platform/mac/MacHandles.h"
#include "resources/CPseudoResDB8Z.h"
#include "resources/CPseudoResFile.h"
#include "resources/CPseudoResManager.h"
#include "resources/VPrefRecords.h"
#include "resources/VSwapResource.h"
#include "security/VSecurityManager.h"
#include "values/VLocalizedStrings.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace {

namespace fs = std::filesystem;

constexpr int kProgressStrings = 1202;
constexpr int16_t kLibraryConversionError = 126;
const char* const kTemporaryDatabaseName = "temporary_converted_db";
const char* const kTemporaryCatalogName = "temporary_catalog.xml";

// The cache settings written for libraries of version 14 and below, in
// this order.
constexpr std::pair<int16_t, int32_t> kOldLibraryCache[] = {
    {-8, 1}, {-5, 134217728}, {-6, 50}, {-2, 104857600}, {-3, 33554432},
};

VString ProgressText(int inIndex)
{
    VString text;
    Localize8ZString(kProgressStrings, inIndex, text);
    return text;
}

// The files a structure at inPath is made of here: the structure, its
// resource store and that store's data file.
std::vector<fs::path> StructureFiles(const fs::path& inPath)
{
    const VString resources = CPseudoResDB8Z::ResourceBasePathOf(VString(inPath.c_str()));
    const VString data = CPseudoResDB8Z::DataPathOf(resources);
    return {inPath, fs::path(resources.ToStdString()), fs::path(data.ToStdString())};
}

void RemoveStructure(const fs::path& inPath)
{
    std::error_code error;
    for (const fs::path& file : StructureFiles(inPath))
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            fs::remove(file.string() + suffix, error);
}

// Moves a structure with its companions; false when a file that exists
// did not move.
bool MoveStructure(const fs::path& inFrom, const fs::path& inTo)
{
    const std::vector<fs::path> from = StructureFiles(inFrom), to = StructureFiles(inTo);
    bool moved = true;
    for (size_t k = 0; k < from.size(); ++k) {
        std::error_code error;
        if (!fs::exists(from[k], error))
            continue;
        fs::rename(from[k], to[k], error);
        moved = moved && !error;
    }
    return moved;
}

fs::path WithExtension(const fs::path& inPath, const VString& inExtension)
{
    fs::path path = inPath;
    path.replace_extension("." + inExtension.ToStdString());
    return path;
}

// The legacy container's parameters: true for a structure of the expected
// kind, with its versions.
bool ReadLegacyVersions(CPseudoResContainer* inContainer, uint8_t& outVersion, uint8_t& outSecondVersion)
{
    int16_t error = 0;
    char** params = inContainer->GetRes(FourCC("PR8Z"), 0, &error);
    if (params == nullptr || *params == nullptr || GetHandleSize(params) < 78)
        return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*params);
    int16_t mark = 0;
    std::memcpy(&mark, bytes + 10, 2);
    if (mark != 4444)
        return false;
    outVersion = bytes[4];
    outSecondVersion = bytes[5] >= 10 ? bytes[5] : bytes[4];
    return true;
}

bool HasData(CPseudoResContainer* inContainer, uint32_t inType) { return inContainer->GetResSize(inType, 0) > 0; }

void Alert(int inList, int inIndex)
{
    VString text;
    Localize8ZString(inList, inIndex, text);
    attention(text, nullptr);
}

}   // namespace

VString libconvdetail::FreeBackupFolderPath(const VString& inFolder, const VString& inName)
{
    const fs::path folder(inFolder.ToStdString());
    const std::string name = inName.ToStdString();
    std::error_code error;
    fs::path candidate = folder / name;
    for (int counter = 1; fs::exists(candidate, error); ++counter)
        candidate = folder / (name + " " + std::to_string(counter));
    return VString(candidate.c_str());
}

bool ConvertLibraryToFP(const VFile* inSource, VFile*& outConverted)
{
    outConverted = nullptr;
    if (inSource == nullptr || !inSource->Exists())
        return false;
    const fs::path legacyPath(inSource->GetPath().GetPath().ToStdString());

    // A manager of our own: the legacy store and the new one are nobody's
    // chain.
    CPseudoResManager resources;
    CPseudoResFile* legacy = nullptr;
    VRefPtr<VFile> legacyFile = AdoptRef(new VFile(inSource->GetPath()));
    if (resources.OpenLegacyFile(legacyFile.Get(), &legacy) != 0 || legacy == nullptr)
        return false;
    legacy->SetSwapProc(&SwapResource_60);

    uint8_t version = 0, secondVersion = 0;
    const auto refuse = [&](int inList, int inIndex) {
        if (inList != 0)
            Alert(inList, inIndex);
        legacy->Close(true);
        return false;
    };
    if (!ReadLegacyVersions(legacy, version, secondVersion))
        return refuse(0, 0);
    if (version <= 9) {
        attention(VString("too old!"), nullptr);
        return refuse(0, 0);
    }
    // Compiled code without its tokenized methods cannot be rebuilt.
    if ((HasData(legacy, FourCC("IPPC")) || HasData(legacy, FourCC("IX86"))) && legacy->CountRes(FourCC("CC8Z")) == 0)
        return refuse(400, 5);
    if (legacy->CountRes(FourCC("MOZ8")) > 0)
        return refuse(1012, 39);

    VString backupName;
    Localize8ZString(1012, 58, backupName);
    const fs::path backup(
        libconvdetail::FreeBackupFolderPath(VString(legacyPath.parent_path().c_str()), backupName).ToStdString());
    std::error_code fsError;
    if (!fs::create_directory(backup, fsError))
        return refuse(0, 0);

    CDB8ZManager* manager = CDB8ZManager::Get();
    if (manager == nullptr)
        return refuse(0, 0);
    BoostCacheSizeForImport(manager);
    VRefPtr<V8ZProgressIndicator> progress = AdoptRef(V8ZProgressIndicator::CreateStdProgress(0, 4));
    progress->BeginSession(-1, VString());

    const fs::path temporaryDatabase = backup / kTemporaryDatabaseName;
    const fs::path temporaryCatalog = backup / kTemporaryCatalogName;
    RemoveStructure(temporaryDatabase);
    fs::remove(temporaryCatalog, fsError);

    bool result = false;
    auto converter = std::make_unique<VDatabaseConverter2004>();
    progress->SetMessage(ProgressText(5));
    if (converter->Load(legacy)) {
        converter->LoadXMLDefinitionFileForUUIDs(nullptr);
        progress->SetMessage(ProgressText(6));
        VRefPtr<VValueBag> catalog = AdoptRef(converter->CreateBag());
        if (catalog) {
            // The catalog goes beside the backup first: the engine builds the
            // new base from it as it creates the base (the base's UUID is the
            // catalog's).
            catalog->SortElements(DB8ZBagKeys::base, DB8ZBagKeys::ordering);
            VFile catalogFile{VFilePath(VString(temporaryCatalog.c_str()))};
            (void)SaveBagToXSLTransformedFile(*catalog, VString("base"), VString(kDBStructureDTDIdentifier), nullptr,
                                              &catalogFile);   // the catalog file is a record, not a need
            progress->SetMessage(ProgressText(7));
            VError error = VE_OK;
            VRefPtr<CDB8ZBase> base;
            {
                StErrorSilence silent;
                base = AdoptRef(manager->CreateBase(VString(temporaryDatabase.c_str()), catalog.Get(), error));
            }
            VFile databaseFile{VFilePath(VString(temporaryDatabase.c_str()))};
            CPseudoResDB8Z* target = base && !progress->IsInterruptionRequested()
                                         ? resources.OpenDB8Z(&databaseFile, base.Get(), false)
                                         : nullptr;
            if (target != nullptr) {
                progress->BeginSession(legacy->CountRes(), ProgressText(8));
                auto filter = std::make_unique<VConversionResourceFilter>(legacy, version, secondVersion,
                                                                          converter.get(), progress.Get());
                result = target->Clone(legacy, filter.get());
                progress->EndSession();
                if (result) {
                    filter->FixupWeb(target);
                    VPictureLibrary::ConvertPictureInLib(target);
                    filter->FixupMenuEdit(target);
                    if (!target->FindID(FourCC("LiHe"), 0)) {
                        const uint8_t zero = 0;
                        result = target->AddResData(&zero, 1, FourCC("LiHe"), 0, nullptr, nullptr, true) == 0;
                    }
                    if (version <= 14)
                        for (const auto& [id, value] : kOldLibraryCache)
                            result = result && SetPrefData(target, FourCC("mem!"), id, &value, 4) == 0;
                    const std::vector<int32_t>& forms = filter->GetOldFormatForms();
                    if (!forms.empty())
                        result = result && target->AddResData(forms.data(), int32_t(forms.size() * 4), FourCC("FOV5"),
                                                              1, nullptr, nullptr, true) == 0;
                    // No resource forks here: nothing to split.
                    result = result && VSecurityManager::ConvertFromOldersPostProcessor(target);
                }
                filter.reset();
                progress->SetMessage(ProgressText(9));
                manager->FlushAll(true);
                target->Close(true);
            }
            manager->FlushAll(true);
            if (base)
                base->Close();
        }
    }
    converter.reset();
    legacy->Close(true);
    const bool stopped = progress->IsInterruptionRequested();
    if (stopped)
        result = false;
    progress->SetMessage(ProgressText(10));

    if (result) {
        fs::rename(legacyPath, backup / legacyPath.filename(), fsError);
        result = !fsError;
        if (result) {
            const fs::path libraryPath = WithExtension(legacyPath, k8ZLibraryFileExtension);
            result = MoveStructure(temporaryDatabase, libraryPath);
            if (fs::exists(libraryPath, fsError))
                outConverted = new VFile(VFilePath(VString(libraryPath.c_str())));
            const fs::path index = WithExtension(temporaryDatabase, k8ZStructureIndexFileExtension);
            if (result && fs::exists(index, fsError)) {
                fs::rename(index, WithExtension(legacyPath, k8ZStructureIndexFileExtension), fsError);
                result = !fsError;
            }
            const fs::path split = WithExtension(temporaryDatabase, VString("RSR"));
            if (result && fs::exists(split, fsError)) {
                fs::rename(split, WithExtension(legacyPath, VString("RSR")), fsError);
                result = !fsError;
            }
        }
    }
    if (!result) {
        RemoveStructure(temporaryDatabase);
        fs::remove(temporaryCatalog, fsError);
    }
    if (!result && outConverted != nullptr) {
        // Kept for the caller only when every move succeeded.
        outConverted->Release();
        outConverted = nullptr;
    }
    if (result || stopped)
        VErrorContext::Current().Clear();
    else
        (void)procerr(nullptr, kLibraryConversionError, -1);
    progress->EndSession();
    return result;
}

}   // namespace ovak
