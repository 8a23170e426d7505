// The toolbox localization manager over the XLIFF store, and its folder list.
#include "platform/xml/VLocalizationManager.h"

#include <new>
#include <optional>

#include "platform/core/VDefended.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/xml/VXliffStore.h"

namespace ovak {

namespace {

// The error of a failed load: the reader's when it left one, else the
// given one.
VError FailureOf(const StErrorMark& inMark, VError inDefault)
{
    // The mark limits the question to errors raised since it was set, so an older error on the
    // task's stack is not reported as this load's failure.
    if (!inMark.HasErrors())
        return inDefault;
    const VError last = VErrorContext::Current().GetLastErrorCode();
    return last != VE_OK ? last : inDefault;
}

}   // namespace

// 1033 is US English, the value of kDialect_USEnglish.
VLocalizationManager::VLocalizationManager() : VLocalizationManager(1033) {}

VLocalizationManager::VLocalizationManager(uint32_t inDialect)
    : fDialect(inDialect), fStore(AdoptRef(new (std::nothrow) VXliffStore(inDialect)))
{
    // The nothrow allocation can leave the store null, so each method that uses it tests for that:
    // loads answer VE_MEMORY_FULL and lookups answer false.
    if (fStore != nullptr)
        fStore->SetLanguageFilter(true);
}

VLocalizationManager::~VLocalizationManager() = default;

VError VLocalizationManager::LoadFile(const VFile* inFile, bool inSilent)
{
    if (inFile == nullptr)
        return VE_FILE_NOT_FOUND;
    if (OVAK_NEVER(fStore == nullptr))
        return VE_MEMORY_FULL;
    // The optional keeps the silence alive until the function returns; an object declared inside
    // the if would end with that block. Being declared before the mark, it is also destroyed after
    // it.
    std::optional<StErrorSilence> silence;
    if (inSilent)
        silence.emplace();
    StErrorMark mark;
    // A missing file is answered before the store is asked. The caller gets VE_FILE_NOT_FOUND
    // either way, but the error is thrown only when not silent.
    if (!inFile->Exists())
        return inSilent ? VE_FILE_NOT_FOUND : vThrowError(VE_FILE_NOT_FOUND);
    if (fStore->LoadFile(inFile->GetPath().GetPath().ToStdString()))
        return VE_OK;
    return FailureOf(mark, VE_FILE_CANNOT_OPEN);
}

VError VLocalizationManager::ScanAndLoadFolder(const VFolder* inFolder, bool inSilent)
{
    if (inFolder == nullptr)
        return VE_FOLDER_NOT_FOUND;
    if (OVAK_NEVER(fStore == nullptr))
        return VE_MEMORY_FULL;
    std::optional<StErrorSilence> silence;
    if (inSilent)
        silence.emplace();
    StErrorMark mark;
    std::string path = inFolder->GetPath().GetPath().ToStdString();
    // Trailing slashes are cut so the store sees one spelling of a folder: "/a/b//" becomes
    // "/a/b". The size test keeps the root "/" from becoming empty.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (!inFolder->Exists())
        return inSilent ? VE_FOLDER_NOT_FOUND : vThrowError(VE_FOLDER_NOT_FOUND);
    if (fStore->ScanFolder(path))
        return VE_OK;
    return FailureOf(mark, VE_FOLDER_NOT_FOUND);
}

void VLocalizationManager::UpdateIfNeeded()
{
    // A file that no longer parses keeps its error on the task's stack; the
    // others stay readable.
    if (fStore != nullptr)
        (void)fStore->UpdateIfNeeded();
}

bool VLocalizationManager::LocalizeStringWithKey(const VString& inKey, VString& outText) const
{
    return fStore != nullptr && fStore->GetStringWithKey(inKey, outText);
}

bool VLocalizationManager::LocalizeStringWithSTRSharpCodes(const STRSharpCodes& inCodes, VString& outText) const
{
    // List items count from 1; an index of 0 or less gives false without asking the store.
    return fStore != nullptr && inCodes.fIndex >= 1 && fStore->GetListItem(inCodes.fID, inCodes.fIndex, outText);
}

bool VLocalizationManager::GetOrderedStringsOfGroup(const VString& inGroupName, std::vector<VString>& outStrings) const
{
    // Cleared first, so that without a store the caller gets an empty list and not its old
    // contents.
    outStrings.clear();
    return fStore != nullptr && fStore->GetGroup(inGroupName, outStrings);
}

VFolder* VLocalizationManager::GetLocalizationFolder() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    // The folder appended first is the one returned, so the order of AppendLocalizationFolder
    // calls matters. The mutex guards the folder list; calls to the store in this class are made
    // without it.
    return fFolders.empty() ? nullptr : fFolders.front().Get();
}

void VLocalizationManager::AppendLocalizationFolder(VFolder* inFolder)
{
    std::lock_guard<std::mutex> lock(fMutex);
    fFolders.emplace_back(inFolder);
}

std::vector<VRefPtr<VFolder>> VLocalizationManager::GetLocalizationFolders() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    // The copy is made under the lock and holds its own references, so the caller can walk it
    // while others append or clear.
    return fFolders;
}

void VLocalizationManager::ClearLocalizationFolders()
{
    std::lock_guard<std::mutex> lock(fMutex);
    fFolders.clear();
}

}   // namespace ovak
