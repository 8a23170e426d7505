// Reading structure definitions, choosing the international settings of a
// new database, and creating a new binary structure: the engine base from
// the definition, then its resources store with the initial resources, the
// settings or the imported resources.
#include "opening/structure/V8ZStructureDefinition.h"

#include <atomic>
#include <cctype>
#include <cstring>
#include <string>

#include "resources/VDBSettingsDelegate.h"
#include "database/DB8ZBagKeys.h"
#include "methods/VMethodList_resource.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VIntlMgr.h"
#include "platform/engine/DB8Z.h"
#include "platform/mac/MacHandles.h"
#include "resources/CPseudoResDB8Z.h"
#include "resources/CPseudoResManager.h"
#include "resources/detail/ResAlerts.h"

namespace ovak {

namespace {

// Atomic, so that it can be replaced while another thread is about to raise an alert.
std::atomic<structdetail::AlertProc> sAlertProc{nullptr};

void Alert(const char* inKey)
{
    // Loaded once, so the pointer tested is the pointer called even when SetAlertProc replaces it
    // in between.
    structdetail::AlertProc proc = sAlertProc.load();
    if (proc != nullptr)
        proc(inKey);
    else
        resdetail::ShowAlert(inKey);
}

// Packs a four-character resource type with the first character in the high byte: "PR8Z" gives
// 0x5052385A. The step through uint8_t keeps a character above 0x7F from spreading its sign bit
// into the other bytes.
constexpr uint32_t Type(const char (&s)[5])
{
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}

// Falls back to "en" when the toolbox names no language for the dialect, so there is a code to
// build a manager from.
std::string LanguageOfDialect(int32_t inDialect)
{
    const char* language = VIntlMgr::GetLanguageOfPrimaryDialect(inDialect);
    return language != nullptr ? language : "en";
}

}  // namespace

void structdetail::SetAlertProc(AlertProc inProc) { sAlertProc.store(inProc); }

std::vector<uint8_t> structdetail::NewParametersBlock()
{
    // Bytes not set below stay zero. The four-byte numbers are copied in native byte order, and
    // the last of them fills bytes 60 to 63, just before the first single byte set at 64. A new
    // offset has to stay within the 94 bytes, as nothing here checks it.
    std::vector<uint8_t> block(94, 0);
    auto put = [&](size_t inOffset, int32_t inValue) { std::memcpy(block.data() + inOffset, &inValue, 4); };
    put(0, 4444);
    put(4, 25);
    put(8, 25);
    put(60, 8080);
    for (size_t i : {64, 65, 78, 79, 80, 81, 87})
        block[i] = 1;
    return block;
}

// The caller takes over the reference to the new bag. A null or missing file gives null without an
// alert; a file that cannot be read or parsed, or whose root is not "base", gives null after one.
VValueBag* CreateBagFromFromXMLDefinitionFile(VFile* inFile)
{
    if (inFile == nullptr || !inFile->Exists())
        return nullptr;
    VMemoryBuffer<> content;
    VValueBag* bag = new VValueBag;
    VString root;
    VError err = VE_OK;
    {
        // The silence ends with this block: errors of reading and parsing stay quiet, and the
        // alert below speaks for them.
        StErrorSilence silent;
        err = inFile->GetContent(content);
        if (err == VE_OK)
            err = bag->LoadFromXML(content.GetDataPtr(), content.GetDataSize(), &root);
    }
    if (err != VE_OK || !root.EqualToString(VString("base"), true)) {
        Alert("XmlStruct_FailedToParseDefinition");
        bag->Release();
        return nullptr;
    }
    return bag;
}

int32_t structdetail::DialectFromLanguageCode(const VString& inCode)
{
    return VIntlMgr::GetPrimaryDialectOfLanguage(inCode.ToStdString());
}

void structdetail::ComputeDatabaseIntlSettings(const VValueBag* inDefinition, int32_t inPreferredDialect,
                                               int32_t& outDialect, uint8_t& outOptions)
{
    outDialect = inPreferredDialect;
    outOptions = 1;
    if (inDefinition != nullptr) {
        VString locale;
        if (inDefinition->GetString(DB8ZBagKeys::collation_locale, locale) && !locale.IsEmpty()) {
            int32_t dialect = structdetail::DialectFromLanguageCode(locale);
            // An unknown locale gives 0 and leaves the preferred dialect in place.
            if (dialect != 0)
                outDialect = dialect;
        }
        if (DB8ZBagKeys::collator_ignores_middle_wildchar.Get(inDefinition))
            outOptions |= 2;
        if (DB8ZBagKeys::consider_only_dead_chars_for_keywords.Get(inDefinition))
            outOptions |= 32;
    }
    // Tested once the locale is resolved, so it applies whether 1041 came from the definition or
    // from the preference. With the middle-wildcard key also true, the options are 1 | 2 | 0x5c =
    // 0x5f.
    if (outDialect == 1041)
        outOptions |= 0x5c;
}

VIntlMgr* CreateIntlMgrForDatabase(const VValueBag* inDefinition)
{
    int32_t dialect = 0;
    uint8_t options = 0;
    structdetail::ComputeDatabaseIntlSettings(inDefinition, 1033, dialect, options);
    // The toolbox's managers take a locale; the collation options are the
    // engine's to apply.
    VIntlMgr* mgr = VIntlMgr::Create(LanguageOfDialect(dialect).c_str());
    if (mgr != nullptr)
        return mgr;
    // The default manager is shared, so it is retained here: on either path the caller gets a
    // reference to give back, or null when there is no default manager.
    VIntlMgr* current = VIntlMgr::GetDefaultMgr();
    if (current != nullptr)
        current->Retain();
    return current;
}

bool SetNewBasePrefs(CPseudoResContainer* inContainer)
{
    if (inContainer == nullptr)
        return true;
    struct Initial {
        uint32_t fType;
        std::vector<uint8_t> fBytes;
    };
    const Initial initial[] = {
        {Type("PR8Z"), structdetail::NewParametersBlock()},
        {Type("LIBA"), std::vector<uint8_t>(4, 0)},
        {Type("OLGV"), std::vector<uint8_t>(3, 0)},
        {Type("LiHe"), std::vector<uint8_t>(1, 0)},
    };
    // A resource whose handle cannot be allocated or added is left out; the others are still tried
    // and the result stays true.
    for (const Initial& r : initial) {
        char** handle = nouvhandle(int32_t(r.fBytes.size()));
        if (handle == nullptr)
            continue;
        std::memcpy(*handle, r.fBytes.data(), r.fBytes.size());
        // Once added, the handle belongs to the container; a result other than 0 leaves it here to
        // be disposed of.
        if (inContainer->AddResHandle(handle, r.fType, 0, nullptr, true) != 0)
            effhandle(handle);
    }
    // An empty list of project methods.
    char** methods = VMethodList_resource::CreateNewMethodListResourceHandle();
    if (methods != nullptr && inContainer->AddResHandle(methods, Type("TP8Z"), 0, nullptr, true) != 0)
        effhandle(methods);
    return true;
}

namespace {

// Every "field_extra" of every "field" of every "table" gets "enumeration_id" -1.
void ResetEnumerations(VValueBag& ioBag)
{
    // Bag arrays count from 1, and a null array ends its loop at once. The bag is changed in
    // place, so this has to run before the definition is given to CreateBase.
    VBagArray* tables = ioBag.GetElements(DB8ZBagKeys::table);
    for (VIndex t = 1; tables != nullptr && t <= tables->GetCount(); ++t) {
        VBagArray* fields = tables->GetNth(t)->GetElements(DB8ZBagKeys::field);
        for (VIndex f = 1; fields != nullptr && f <= fields->GetCount(); ++f) {
            VBagArray* extras = fields->GetNth(f)->GetElements(DB8ZBagKeys::field_extra);
            for (VIndex e = 1; extras != nullptr && e <= extras->GetCount(); ++e)
                (void)extras->GetNth(e)->SetLong(DB8ZBagKeys::enumeration_id, -1);
        }
    }
}

}  // namespace

// Reads the definition, creates the base, opens the resources store on it and fills the store from
// one of three sources. Without a base there is nothing to close and the function leaves early;
// after that, success or failure, it runs through the closing steps at the end.
bool CreateDatabaseStructureFromDefinition(VFile* inStructureFile, VFile* inDefinitionFile,
                                           VFile* inSettingsOrResourcesFile, bool inFlag)
{
    (void)inFlag;
    CDB8ZManager* manager = CDB8ZManager::Get();
    if (manager == nullptr || inStructureFile == nullptr)
        return false;
    bool result = false;
    VRefPtr<VValueBag> definition;
    if (inDefinitionFile != nullptr) {
        definition = AdoptRef(CreateBagFromFromXMLDefinitionFile(inDefinitionFile));
        if (definition) {
            ResetEnumerations(*definition);
            result = true;
        }
    }
    VRefPtr<VIntlMgr> intl = AdoptRef(CreateIntlMgrForDatabase(definition.Get()));

    VError err = VE_OK;
    VRefPtr<CDB8ZBase> base;
    {
        StErrorSilence silent;
        base = AdoptRef(manager->CreateBase(inStructureFile->GetPath().GetPath(), definition.Get(), err));
    }
    if (!base) {
        if (definition)
            Alert("XmlStruct_FailedToCreateElements");
        return false;
    }

    // A temporary manager: the new store is nobody's chain.
    CPseudoResManager resManager;
    CPseudoResDB8Z* store = resManager.OpenDB8Z(inStructureFile, base.Get(), false);
    if (store == nullptr) {
        result = false;
    } else if (inSettingsOrResourcesFile == nullptr) {
        result = SetNewBasePrefs(store);
    } else if (inSettingsOrResourcesFile->MatchExtension(VString("8ZSettings"))) {
        VMemoryBuffer<> content;
        VRefPtr<VValueBag> settings = AdoptRef(new VValueBag);
        VString root;
        bool readable = inSettingsOrResourcesFile->GetContent(content) == VE_OK &&
                        settings->LoadFromXML(content.GetDataPtr(), content.GetDataSize(), &root) == VE_OK &&
                        root.EqualToString(VString("preferences"), true);
        if (!readable) {
            result = false;
        } else if (store->CountRes() <= 1) {
            (void)SetNewBasePrefs(store);
            // The initial resources go in first, so that the settings are written over the
            // defaults and not the reverse.
            result = VDBSettingsDelegate::WritePreferences(store, *settings);
        } else if (result) {
            // A store that already holds more than one resource gets no initial ones, and takes
            // the settings only when a definition was read.
            result = VDBSettingsDelegate::WritePreferences(store, *settings);
        }
    } else {
        result = store->Import(inSettingsOrResourcesFile);
    }
    if (store != nullptr)
        store->Close(true);
    // The store is closed before the base it was opened on, and the manager is flushed both before
    // and after the base closes.
    manager->FlushAll(true);
    base->Close();
    manager->FlushAll(true);
    return result;
}

}  // namespace ovak
