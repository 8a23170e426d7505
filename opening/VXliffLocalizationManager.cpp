// Reading the application's XLIFF string files into lists and keys.
#include "opening/VXliffLocalizationManager.h"

#include <cstdio>
#include <dirent.h>
#include <mutex>
#include <new>
#include <vector>

#include "platform/mac/MacRoman.h"
#include "platform/xml/VXMLReader.h"

namespace ovak {

namespace {

const char16_t* Attr(const VXMLEventHandler::Attributes& inAttributes, const char* inName)
{
    VString name(inName);
    for (const auto& a : inAttributes) {
        if (a.first.EqualToString(name, true))
            return reinterpret_cast<const char16_t*>(a.second.GetCPointer());
    }
    return nullptr;
}

bool ParseInt(const char16_t* inText, int& outValue)
{
    if (inText == nullptr || *inText == 0)
        return false;
    long long v = 0;
    bool negative = *inText == u'-';
    if (negative)
        ++inText;
    if (*inText == 0)
        return false;
    for (; *inText != 0; ++inText) {
        if (*inText < u'0' || *inText > u'9' || v > 100000000)
            return false;
        v = v * 10 + (*inText - u'0');
    }
    outValue = int(negative ? -v : v);
    return true;
}

// Collects trans-units: inside an "x-STR#" group by list and index, else by key.
class XliffHandler : public VXMLEventHandler {
public:
    std::vector<std::pair<std::pair<int, int>, VString>> fListItems;
    std::vector<std::pair<std::u16string, VString>> fKeyItems;

    void StartElement(const VString& inName, const Attributes& inAttributes) override
    {
        std::string name = inName.ToStdString();
        if (name == "group") {
            int list = 0;
            const char16_t* restype = Attr(inAttributes, "restype");
            bool isList = restype != nullptr && std::u16string(restype) == u"x-STR#" &&
                          ParseInt(Attr(inAttributes, "resname"), list);
            fGroups.push_back(isList ? list : kNoList);
        } else if (name == "trans-unit") {
            fInUnit = true;
            fHasTarget = false;
            fSource.Clear();
            fTarget.Clear();
            const char16_t* resname = Attr(inAttributes, "resname");
            if (resname == nullptr)
                resname = Attr(inAttributes, "id");
            fResname = resname != nullptr ? std::u16string(resname) : std::u16string();
        } else if (fInUnit && (name == "source" || name == "target")) {
            fText = name == "source" ? &fSource : &fTarget;
            fHasTarget = fHasTarget || name == "target";
        }
    }

    void EndElement(const VString& inName) override
    {
        std::string name = inName.ToStdString();
        if (name == "group") {
            if (!fGroups.empty())
                fGroups.pop_back();
        } else if (name == "source" || name == "target") {
            fText = nullptr;
        } else if (name == "trans-unit" && fInUnit) {
            fInUnit = false;
            const VString& text = fHasTarget ? fTarget : fSource;
            int list = fGroups.empty() ? kNoList : fGroups.back();
            int index = 0;
            if (list != kNoList && ParseInt(fResname.c_str(), index))
                fListItems.push_back({{list, index}, text});
            else if (!fResname.empty())
                fKeyItems.push_back({fResname, text});
        }
    }

    void Characters(const UniChar* inText, size_t inLength) override
    {
        if (fText != nullptr)
            fText->AppendUniChars(inText, VIndex(inLength));
    }

private:
    static constexpr int kNoList = -2147483647;
    std::vector<int> fGroups;
    bool fInUnit = false;
    bool fHasTarget = false;
    std::u16string fResname;
    VString fSource;
    VString fTarget;
    VString* fText = nullptr;
};

std::mutex sAppMutex;
V8ZLocalizationManager* sAppManager = nullptr;

}  // namespace

VXliffLocalizationManager* VXliffLocalizationManager::Create(const std::string& inPosixFolder, uint32_t inDialect)
{
    DIR* dir = ::opendir(inPosixFolder.c_str());
    if (dir == nullptr)
        return nullptr;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir)) {
        std::string n = e->d_name;
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".xlf") == 0)
            names.push_back(n);
    }
    ::closedir(dir);
    VXliffLocalizationManager* mgr = new (std::nothrow) VXliffLocalizationManager(inDialect);
    if (mgr == nullptr)
        return nullptr;
    for (const std::string& n : names) {
        std::FILE* f = std::fopen((inPosixFolder + "/" + n).c_str(), "rb");
        if (f == nullptr)
            continue;
        std::string bytes;
        char chunk[16384];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            bytes.append(chunk, got);
        std::fclose(f);
        (void)mgr->AddDocument(bytes.data(), bytes.size());
    }
    return mgr;
}

bool VXliffLocalizationManager::AddDocument(const void* inBytes, size_t inLength)
{
    XliffHandler handler;
    if (VXMLReader::Parse(inBytes, inLength, handler) != VE_OK)
        return false;
    for (auto& item : handler.fListItems)
        fLists.emplace(item.first, item.second);   // the first file read wins
    for (auto& item : handler.fKeyItems)
        fKeys.emplace(item.first, item.second);
    return true;
}

bool VXliffLocalizationManager::LocalizeGroupOfStringsWithAStrSharpID(int inList, std::vector<VString>& outStrings) const
{
    outStrings.clear();
    for (auto it = fLists.lower_bound({inList, -2147483647}); it != fLists.end() && it->first.first == inList; ++it)
        outStrings.push_back(it->second);
    return !outStrings.empty();
}

bool VXliffLocalizationManager::LocalizeStrSharpCode(int inList, int inIndex, VString& outText) const
{
    auto it = fLists.find({inList, inIndex});
    if (it == fLists.end()) {
        outText.Clear();
        return false;
    }
    outText = it->second;
    return true;
}

bool VXliffLocalizationManager::LocalizeStringWithKey(const VString& inKey, VString& outText) const
{
    // Keys may come with the ":xliff:" mark of localizable texts.
    std::u16string key = inKey.ToU16String();
    if (key.rfind(u":xliff:", 0) == 0)
        key.erase(0, 7);
    auto it = fKeys.find(key);
    if (it == fKeys.end()) {
        outText.Clear();
        return false;
    }
    outText = it->second;
    return true;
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
    if (mgr != nullptr)
        (void)mgr->LocalizeStrSharpCode(inList, inIndex, outText);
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
