// The manager over one folder of XLIFF files and the application's current
// manager, which answers the localized-string lookups of the lower layers.
#include "opening/VXliffLocalizationManager.h"

#include <dirent.h>

#include <mutex>
#include <new>

#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

std::mutex sAppMutex;
V8ZLocalizationManager* sAppManager = nullptr;

// The lookups of values ask the current manager, whichever it is by then.
class VApplicationStringSource : public VLocalizedStringSource {
public:
    bool LocalizeStrSharpCode(int inList, int inIndex, VString& outText) const override
    {
        V8ZLocalizationManager* mgr = GetApplicationLocalizationManager();
        return mgr != nullptr && mgr->LocalizeStrSharpCode(inList, inIndex, outText);
    }
    bool LocalizeStringWithKey(const VString& inKey, VString& outText) const override
    {
        V8ZLocalizationManager* mgr = GetApplicationLocalizationManager();
        return mgr != nullptr && mgr->LocalizeStringWithKey(inKey, outText);
    }
};

// Never destroyed: lookups may run while the application ends.
const VLocalizedStringSource* ApplicationStringSource()
{
    static const VLocalizedStringSource* sSource = new VApplicationStringSource;
    return sSource;
}

}  // namespace

VXliffLocalizationManager* VXliffLocalizationManager::Create(const std::string& inPosixFolder, uint32_t inDialect)
{
    DIR* dir = ::opendir(inPosixFolder.c_str());
    if (dir == nullptr)
        return nullptr;
    ::closedir(dir);
    VXliffLocalizationManager* mgr = new (std::nothrow) VXliffLocalizationManager;
    if (mgr == nullptr)
        return nullptr;
    mgr->SetDefaultDialect(inDialect);
    (void)mgr->LoadFolderIntoDefaultStore(inPosixFolder);
    return mgr;
}

bool VXliffLocalizationManager::AddDocument(const void* inBytes, size_t inLength)
{
    return AddDocumentToDefaultStore(inBytes, inLength);
}

V8ZLocalizationManager* GetApplicationLocalizationManager()
{
    std::lock_guard<std::mutex> lock(sAppMutex);
    return sAppManager;
}

void SetApplicationLocalizationManager(V8ZLocalizationManager* inManager)
{
    if (inManager != nullptr)
        inManager->Retain();
    V8ZLocalizationManager* old;
    {
        std::lock_guard<std::mutex> lock(sAppMutex);
        old = sAppManager;
        sAppManager = inManager;
        SetLocalizedStringSource(inManager != nullptr ? ApplicationStringSource() : nullptr);
    }
    if (old != nullptr)
        old->Release();
}

}  // namespace ovak
