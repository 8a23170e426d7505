// Resource file commands: opening legacy resource files into the resource
// chain of the current database, and reading typed, numbered resources from
// one file of it or from the whole chain (-1, or 0): lists of types and of
// resources, pictures, texts, strings, string lists, raw bytes, names and
// attributes. The chain of each database lives here, created on first use
// and released with the database (ReleaseDatabaseResourceChain). String
// commands without a file fall back on the database's localized strings.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Sources/CoreRuntime/VResourceCommands.h"
#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/SystemCmdsSupport.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "database/V8ZDatabase.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VFile.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VString.h"
#include "resources/VClassicResourceFile.h"
#include "resources/VResourceChain.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace {

constexpr int16_t res_kMsgOpen = 75;
constexpr int16_t res_kMsgBadRef = 110;
constexpr int32_t res_kErrBadRef = -38;
constexpr int32_t res_kErrNotResourceFile = -39;

constexpr uint32_t res_kSTRList = 0x53545223;   // 'STR#'
constexpr uint32_t res_kSTR = 0x53545220;       // 'STR '
constexpr uint32_t res_kTEXT = 0x54455854;      // 'TEXT'
constexpr uint32_t res_kPICT = 0x50494354;      // 'PICT'

// The chains by database. One lock guards every chain: the commands of all
// processes share them. It is recursive since an error raised under it may
// run an error method that reads resources again.
struct res_Registry {
    std::recursive_mutex fLock;
    std::map<const V8ZDatabase*, std::unique_ptr<VResourceChain>> fChains;
};

res_Registry& res_Chains()
{
    static res_Registry* sRegistry = new res_Registry();   // lives as long as the process
    return *sRegistry;
}

// The chain of the command's database, under the registry lock for as long
// as the object lives.
class res_ChainAccess {
public:
    explicit res_ChainAccess(runtime8zLink* inLink) : fGuard(res_Chains().fLock)
    {
        std::unique_ptr<VResourceChain>& chain = res_Chains().fChains[tableparams::Database(inLink)];
        if (!chain)
            chain = std::make_unique<VResourceChain>();
        fChain = chain.get();
    }
    VResourceChain& Chain() { return *fChain; }

private:
    std::lock_guard<std::recursive_mutex> fGuard;
    VResourceChain* fChain = nullptr;
};

// A four-character type from the first four characters of a text
// parameter; false for a shorter text.
bool res_TypeParam(runtime8zLink* inLink, int inNumber, uint32_t& outType)
{
    VString text;
    std::string bytes;
    if (!GetStringParam(inLink, inNumber, text) || text.GetLength() < 4)
        return false;
    text.Truncate(4);
    if (!text.ToBlock(bytes, VTC_MacOSAnsi) || bytes.size() < 4)
        return false;
    outType = 0;
    for (size_t i = 0; i < 4; ++i)
        outType = (outType << 8) | uint8_t(bytes[i]);
    return true;
}

VString res_TypeText(uint32_t inType)
{
    const char bytes[4] = {char(inType >> 24), char(inType >> 16), char(inType >> 8), char(inType)};
    VString text;
    (void)text.FromBlock(bytes, 4, VTC_MacOSAnsi);
    return text;
}

VString res_MacText(const uint8_t* inBytes, size_t inCount)
{
    VString text;
    if (inCount > 0)
        (void)text.FromBlock(inBytes, VSize(inCount), VTC_MacOSAnsi);
    return text;
}

// The files a lookup sees: the one referenced, or the whole chain for -1
// and 0 (the last added first).
std::vector<int16_t> res_Files(const VResourceChain& inChain, int16_t inRef)
{
    if (inRef > 0)
        return {inRef};
    return {inChain.GetRefs().rbegin(), inChain.GetRefs().rend()};
}

struct res_Found {
    std::shared_ptr<VClassicResourceFile> fFile;
    const VClassicResourceFile::Reference* fReference = nullptr;
};

res_Found res_Find(const VResourceChain& inChain, int16_t inRef, uint32_t inType, int16_t inID)
{
    for (int16_t ref : res_Files(inChain, inRef)) {
        std::shared_ptr<VClassicResourceFile> file = VMacResourceMgr::Get()->GetContents(ref);
        if (const VClassicResourceFile::Reference* r = file ? file->Find(inType, inID) : nullptr)
            return {file, r};
    }
    return {};
}

// The bytes of a resource; false when it is absent or damaged.
bool res_Read(const VResourceChain& inChain, int16_t inRef, uint32_t inType, int16_t inID,
              std::vector<uint8_t>& outData)
{
    const res_Found found = res_Find(inChain, inRef, inType, inID);
    return found.fReference != nullptr && found.fFile->ReadData(inType, *found.fReference, outData);
}

// The strings of a string list in order (the count stays big-endian: lists
// are not converted by type); false when the list is absent.
bool res_StringList(const VResourceChain& inChain, int16_t inRef, int16_t inID, std::vector<VString>& outStrings)
{
    std::vector<uint8_t> bytes;
    if (!res_Read(inChain, inRef, res_kSTRList, inID, bytes))
        return false;
    const int32_t count = bytes.size() >= 2 ? int16_t((bytes[0] << 8) | bytes[1]) : 0;
    size_t at = 2;
    for (int32_t i = 0; i < count && at < bytes.size(); ++i) {
        const size_t length = bytes[at];
        if (length + 1 > bytes.size() - at)
            break;   // a string cut short ends the list
        outStrings.push_back(res_MacText(bytes.data() + at + 1, length));
        at += length + 1;
    }
    return true;
}

// The identifier parameter: a 16-bit integer (error 53 beyond that range).
bool res_IDParam(runtime8zLink* inLink, int inNumber, int16_t& outID)
{
    const int32_t value = GetLongParam(inLink, inNumber);
    if (value < -32768 || value > 32767) {
        SyntaxError(inLink->fBlock, 53);
        return false;
    }
    outID = int16_t(value);
    return true;
}

V8ZLocalizationManager* res_Localization(runtime8zLink* inLink)
{
    V8ZDatabase* database = tableparams::Database(inLink);
    return database != nullptr ? database->GetLocalizationManager() : nullptr;
}

}   // namespace

// The reference parameter at inPosition: -1 when the command has fewer
// parameters; else a 16-bit time value that is -1, 0 or a file of the chain.
// Any other raises error -38 and answers false.
bool ParseResFileParam(runtime8zLink* inLink, int inPosition, int16_t& outRef, const VResourceChain& inChain)
{
    outRef = -1;
    if (inLink->fParameterCount < inPosition)
        return true;
    // A reference is handed out as a time value; a number names one too.
    const double value = GetParamKind(inLink, inPosition) == CV_Time ? double(GetTimeParam(inLink, inPosition))
                                                                     : GetRealParam(inLink, inPosition);
    if (value >= -32768 && value <= 32767 && value == double(int32_t(value))) {
        const int16_t ref = int16_t(value);
        if (ref == -1 || ref == 0 || inChain.GoodRef(ref, nullptr)) {
            outRef = ref;
            return true;
        }
    }
    (void)procerr(inLink->fBlock, res_kMsgBadRef, res_kErrBadRef);
    return false;
}

void ReleaseDatabaseResourceChain(const V8ZDatabase* inDatabase)
{
    std::unique_ptr<VResourceChain> chain;
    {
        std::lock_guard<std::recursive_mutex> guard(res_Chains().fLock);
        auto it = res_Chains().fChains.find(inDatabase);
        if (it == res_Chains().fChains.end())
            return;
        chain = std::move(it->second);
        res_Chains().fChains.erase(it);
    }
    // The chain closes the files it opened.
}

namespace coreruntime {

namespace {

void do_OpenResourceFile(runtime8zLink* inLink)
{
    VMacResourceMgr* manager = VMacResourceMgr::Get();
    const int16_t current = manager->CurResFile();
    VString kind;
    if (inLink->fParameterCount >= 2 && !GetStringParam(inLink, 2, kind))
        return;
    if (kind.GetLength() > 0 && kind.GetUniChar(1) == '.')
        kind.Remove(1, 1);
    VFile* raw = nullptr;
    // A missing file is reported below, with the message of this command.
    (void)RetainVFileParam_WithGetDialog(inLink, 1, kind, false, raw, false, false);
    VRefPtr<VFile> file = AdoptRef(raw);
    int16_t ref = 0;
    bool opened = false;
    if (file) {
        bool alreadyOpen = false;
        int16_t got = -1;
        const VError err = OpenVFileResourceFork(*file, 1, &got, &alreadyOpen);
        if (err == VE_OK && got > 0) {
            res_ChainAccess access(inLink);
            access.Chain().AddRef(got, !alreadyOpen);
            ref = got;
            opened = true;
        } else {
            VErrorContext::Current().Clear();
            const int32_t number = err == VE_FILE_NOT_FOUND ? -43 : res_kErrNotResourceFile;
            (void)procerr5(inLink->fBlock, res_kMsgOpen, number, file->GetPath().GetPath());
        }
    }
    manager->UseResFile(current);
    returnTime(inLink, ref);
    valuecmds::SetOK(inLink, opened);
}

void do_CloseResourceFile(runtime8zLink* inLink)
{
    res_ChainAccess access(inLink);
    int16_t ref = -1;
    if (ParseResFileParam(inLink, 1, ref, access.Chain()) && ref > 0)
        access.Chain().CloseResFile(ref);
}

void do_ResourceTypeList(runtime8zLink* inLink)
{
    res_ChainAccess access(inLink);
    int16_t ref = -1;
    if (!ParseResFileParam(inLink, 2, ref, access.Chain()))
        return;
    std::vector<VString> types;
    if (ref > 0) {
        if (std::shared_ptr<VClassicResourceFile> file = VMacResourceMgr::Get()->GetContents(ref))
            for (int16_t i = 1; i <= file->CountTypes(); ++i)
                types.push_back(res_TypeText(file->GetIndType(i)));
    } else {
        const VResourceChain& chain = access.Chain();
        for (int16_t i = 1; i <= chain.CountTypes(); ++i) {
            uint32_t type = 0;
            (void)chain.GetIndType(&type, i);
            types.push_back(res_TypeText(type));
        }
    }
    (void)systemcmds::SetTextArrayParam(inLink, 1, types);
}

void do_ResourceList(runtime8zLink* inLink)
{
    res_ChainAccess access(inLink);
    int16_t ref = -1;
    if (!ParseResFileParam(inLink, 4, ref, access.Chain()))
        return;
    uint32_t type = 0;
    if (!res_TypeParam(inLink, 1, type))
        return;
    std::vector<int32_t> ids;
    std::vector<VString> names;
    for (int16_t file : res_Files(access.Chain(), ref)) {
        std::shared_ptr<VClassicResourceFile> contents = VMacResourceMgr::Get()->GetContents(file);
        for (int16_t i = 1; contents && i <= contents->CountResources(type); ++i) {
            const VClassicResourceFile::Reference* r = contents->FindIndex(type, i);
            ids.push_back(r != nullptr ? r->fID : 0);
            names.push_back(r != nullptr
                                ? res_MacText(reinterpret_cast<const uint8_t*>(r->fName.data()), r->fName.size())
                                : VString());
        }
    }
    if (systemcmds::SetLongArrayParam(inLink, 2, ids))
        (void)systemcmds::SetTextArrayParam(inLink, 3, names);
}

void do_GetPictureResource(runtime8zLink* inLink)
{
    int16_t id = 0;
    if (!res_IDParam(inLink, 1, id))
        return;
    std::vector<uint8_t> bytes;
    bool ok = false;
    {
        res_ChainAccess access(inLink);
        int16_t ref = -1;
        if (!ParseResFileParam(inLink, 3, ref, access.Chain()))
            return;
        ok = res_Read(access.Chain(), ref, res_kPICT, id, bytes);
    }
    VPicture picture;
    if (ok)
        ok = picture.FromPtr(bytes.data(), VSize(bytes.size()), VString("image/pict")) == VE_OK &&
             SetVPictureParam(inLink, 2, picture);
    valuecmds::SetOK(inLink, ok);
}

// A "TEXT" or "STR " resource as text; empty when it is missing.
void res_TextResource(runtime8zLink* inLink, uint32_t inType)
{
    int16_t id = 0;
    if (!res_IDParam(inLink, 1, id))
        return;
    res_ChainAccess access(inLink);
    int16_t ref = -1;
    if (!ParseResFileParam(inLink, 2, ref, access.Chain())) {
        returnString(inLink, VString());
        return;
    }
    std::vector<uint8_t> bytes;
    VString text;
    if (res_Read(access.Chain(), ref, inType, id, bytes) && !bytes.empty()) {
        if (inType == res_kSTR)
            text = res_MacText(bytes.data() + 1, std::min<size_t>(bytes[0], bytes.size() - 1));
        else
            text = res_MacText(bytes.data(), bytes.size());
    }
    returnString(inLink, text);
    valuecmds::SetOK(inLink, true);
}

void do_GetTextResource(runtime8zLink* inLink) { res_TextResource(inLink, res_kTEXT); }

void do_GetStringResource(runtime8zLink* inLink) { res_TextResource(inLink, res_kSTR); }

void do_GetResource(runtime8zLink* inLink)
{
    uint32_t type = 0;
    int16_t id = 0;
    if (!res_IDParam(inLink, 2, id))
        return;
    std::vector<uint8_t> bytes;
    bool found = false;
    {
        res_ChainAccess access(inLink);
        int16_t ref = -1;
        if (!ParseResFileParam(inLink, 4, ref, access.Chain())) {
            valuecmds::SetOK(inLink, false);
            return;
        }
        found = res_TypeParam(inLink, 1, type) && res_Read(access.Chain(), ref, type, id, bytes);
    }
    valuecmds::SetOK(inLink, found && SetBlobParam(inLink, 3, bytes.data(), int64_t(bytes.size())));
}

void do_GetIndexedString(runtime8zLink* inLink)
{
    int16_t id = 0;
    if (!res_IDParam(inLink, 1, id))
        return;
    const int32_t index = GetLongParam(inLink, 2);
    VString text;
    bool ok = false;
    {
        res_ChainAccess access(inLink);
        int16_t ref = -1;
        if (!ParseResFileParam(inLink, 3, ref, access.Chain())) {
            returnString(inLink, text);
            return;
        }
        if (ref != -1) {
            std::vector<VString> strings;
            if (res_StringList(access.Chain(), ref, id, strings) && index >= 1 && size_t(index) <= strings.size())
                text = strings[size_t(index) - 1];
            ok = true;
        }
    }
    if (!ok && index >= 1) {
        if (V8ZLocalizationManager* localization = res_Localization(inLink))
            ok = localization->LocalizeStrSharpCode(id, index, text);
        if (!ok)
            text.Clear();
    }
    returnString(inLink, text);
    valuecmds::SetOK(inLink, ok);
}

void do_StringListToArray(runtime8zLink* inLink)
{
    int16_t id = 0;
    if (!res_IDParam(inLink, 1, id))
        return;
    std::vector<VString> strings;
    bool fromFile = false, found = false;
    {
        res_ChainAccess access(inLink);
        int16_t ref = -1;
        if (!ParseResFileParam(inLink, 3, ref, access.Chain())) {
            valuecmds::SetOK(inLink, false);
            return;
        }
        if (ref != -1) {
            fromFile = true;
            found = res_StringList(access.Chain(), ref, id, strings);
        }
    }
    if (!fromFile) {
        V8ZLocalizationManager* localization = res_Localization(inLink);
        found = localization != nullptr && localization->LocalizeGroupOfStringsWithAStrSharpID(id, strings) &&
                !strings.empty();
    }
    bool ok = fromFile;
    if (found)
        ok = systemcmds::SetTextArrayParam(inLink, 2, strings);
    valuecmds::SetOK(inLink, ok);
}

// The name (inName) or the attributes of a resource.
void res_Info(runtime8zLink* inLink, bool inName)
{
    uint32_t type = 0;
    int16_t id = 0;
    if (!res_IDParam(inLink, 2, id))
        return;
    VString name;
    int32_t attributes = 0;
    bool ok = false;
    {
        res_ChainAccess access(inLink);
        int16_t ref = -1;
        if (ParseResFileParam(inLink, 3, ref, access.Chain()) && res_TypeParam(inLink, 1, type)) {
            const res_Found found = res_Find(access.Chain(), ref, type, id);
            if (found.fReference != nullptr) {
                name = res_MacText(reinterpret_cast<const uint8_t*>(found.fReference->fName.data()),
                                   found.fReference->fName.size());
                attributes = int16_t(found.fReference->fAttributes);
            }
            ok = true;
        }
    }
    if (inName)
        returnString(inLink, name);
    else
        returnLong(inLink, attributes);
    valuecmds::SetOK(inLink, ok);
}

void do_GetResName(runtime8zLink* inLink) { res_Info(inLink, true); }

void do_GetResAttrs(runtime8zLink* inLink) { res_Info(inLink, false); }

}   // namespace

void InstallCommands_resources()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_OpenResourceFile, &do_OpenResourceFile},
        {kCmd_CloseResourceFile, &do_CloseResourceFile},
        {kCmd_ResourceTypeList, &do_ResourceTypeList},
        {kCmd_ResourceList, &do_ResourceList},
        {kCmd_GetPictureResource, &do_GetPictureResource},
        {kCmd_GetTextResource, &do_GetTextResource},
        {kCmd_GetStringResource, &do_GetStringResource},
        {kCmd_GetResource, &do_GetResource},
        {kCmd_GetIndexedString, &do_GetIndexedString},
        {kCmd_StringListToArray, &do_StringListToArray},
        {kCmd_GetResourceName, &do_GetResName},
        {kCmd_GetResourceAttrs, &do_GetResAttrs},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace coreruntime

}   // namespace ovak
