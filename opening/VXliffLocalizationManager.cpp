// The manager over one folder of XLIFF files, the application's current
// manager and the legacy lookups built on it.
#include "opening/VXliffLocalizationManager.h"

#include <dirent.h>

#include <cstdio>
#include <mutex>
#include <new>

#include "platform/mac/MacRoman.h"

namespace ovak {

namespace {

std::mutex sAppMutex;
V8ZLocalizationManager* sAppManager = nullptr;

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
    }
    if (old != nullptr)
        old->Release();
}

}  // namespace ovak

void gs(ovak::VString& outText, int inList, int inIndex)
{
    outText.Clear();
    ovak::V8ZLocalizationManager* mgr = ovak::GetApplicationLocalizationManager();
    if (mgr != nullptr && !mgr->LocalizeStrSharpCode(inList, inIndex, outText))
        outText.Clear();
}

ovak::VString gs(const char* inKey, const char* inDefault)
{
    ovak::VString text;
    ovak::V8ZLocalizationManager* mgr = ovak::GetApplicationLocalizationManager();
    if (inKey != nullptr && mgr != nullptr && mgr->LocalizeStringWithKey(ovak::VString(inKey), text))
        return text;
    text.Clear();
    if (inDefault != nullptr)
        text = ovak::VString(inDefault);
    return text;
}

void gs(unsigned char* outPString, int inList, int inIndex)
{
    if (outPString == nullptr)
        return;
    outPString[0] = 0;
    if (ovak::GetApplicationLocalizationManager() == nullptr)
        return;
    ovak::VString text;
    gs(text, inList, inIndex);
    (void)VStringToMacPString(text, outPString, 256);
}

void Localize8ZString(const ovak::VString& inKey, ovak::VString& outText)
{
    ovak::VString key(":xliff:");
    key += inKey;
    ovak::V8ZLocalizationManager* mgr = ovak::GetApplicationLocalizationManager();
    if (mgr != nullptr && mgr->LocalizeStringWithKey(key, outText))
        return;
    outText = key;
}

void Localize8ZString(const char* inKey, ovak::VString& outText)
{
    Localize8ZString(ovak::VString(inKey != nullptr ? inKey : ""), outText);
}

void Localize8ZString(int inList, int inIndex, ovak::VString& outText)
{
    ovak::V8ZLocalizationManager* mgr = ovak::GetApplicationLocalizationManager();
    if (mgr != nullptr && mgr->LocalizeStrSharpCode(inList, inIndex, outText))
        return;
    if (outText.IsEmpty()) {
        char text[40];
        std::snprintf(text, sizeof text, "STR# %d,%d", inList, inIndex);
        outText = text;
    }
}

void FormatLocalizedParameter(ovak::VString& ioText, const ovak::VString& inName, const ovak::VString& inValue)
{
    if (inName.IsEmpty())
        return;
    ovak::VString placeholder("{");
    (placeholder += inName) += "}";
    ioText.ExchangeAll(placeholder, inValue, true);
}

void FormatLocalizedParameter(ovak::VString& ioText, const ovak::VString& inName, int32_t inValue)
{
    ovak::VString value;
    value.AppendLong(inValue);
    FormatLocalizedParameter(ioText, inName, value);
}
