// The engine base and data file of the host database: the project catalog
// read from the project folder or the packed project, stable UUIDs for the
// catalog's elements, the private structure file of a project's base, the
// binary structure's base, the data file, and the processes' contexts.
#include "opening/host/V8ZHostEngineBase.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "database/VDBBaseContext_db8z.h"
#include "database/VDBDatabaseContext.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/run/V8ZTaskLanguageBridge.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/host/detail/V8ZCatalogCheck.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZApplicationIntf.h"
#include "platform/zip/VZipArchive.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

namespace {

using Key = StPackedDictionaryKey;
const Key kTableKey("table"), kFieldKey("field"), kIndexKey("index"), kRelationKey("relation"), kUuidKey("uuid"),
    kNameKey("name"), kIdKey("id");

constexpr const char* kCatalogName = "catalog.8ZCatalog";
// A catalog is a small XML text; a bigger entry is not one of ours.
constexpr uint64_t kCatalogLimit = 64u << 20;

// Where in the catalog a fault lies, kept in the error's bag beside its
// text ("path", "line", "table", "field").
struct CatalogPlace {
    VString fPath;
    int64_t fLine = 0;
    VString fTable, fField;
};

void PushHostError(VError inCode, const std::string& inMessage, const VString& inDatabaseName, const VString* inPath,
                   const CatalogPlace* inPlace = nullptr)
{
    auto* err = new VErrorBase(inCode);
    err->SetMessage(VString(inMessage.c_str()));
    err->SetString("database_name", inDatabaseName);
    if (inPath != nullptr)
        err->SetString("path", *inPath);
    if (inPlace != nullptr) {
        err->SetString("path", inPlace->fPath);
        if (inPlace->fLine > 0)
            err->SetLong("line", int32_t(inPlace->fLine));
        if (!inPlace->fTable.IsEmpty())
            err->SetString("table", inPlace->fTable);
        if (!inPlace->fField.IsEmpty())
            err->SetString("field", inPlace->fField);
    }
    _PushRetainedError(err);
}

// "<path>, line 12, table "Customer", field "Mail"": the place of a
// catalog's fault in the words of an error message.
std::string DescribePlace(const CatalogPlace& inPlace)
{
    std::string text = inPlace.fPath.ToStdString();
    if (inPlace.fLine > 0)
        text += ", line " + std::to_string(inPlace.fLine);
    if (!inPlace.fTable.IsEmpty())
        text += ", table \"" + inPlace.fTable.ToStdString() + "\"";
    if (!inPlace.fField.IsEmpty())
        text += ", field \"" + inPlace.fField.ToStdString() + "\"";
    return text;
}

// The engine's own words for the error inCode among those pushed since
// inMark (its message, then its detail): what an opening's error adds to
// say why the engine refused.
std::string EngineReason(const StErrorMark& inMark, VError inCode)
{
    const size_t first = inMark.GetFirstPushedIndex();
    VErrorContext& stack = VErrorContext::Current();
    for (size_t i = first; first != 0 && i <= stack.GetCount(); ++i) {
        VErrorBase* e = stack.GetNth(i);
        if (e == nullptr || e->GetError() != inCode)
            continue;
        std::string text = e->GetMessage().ToStdString();
        VString detail;
        if (e->GetString("detail", detail) && !detail.IsEmpty())
            text += (text.empty() ? "" : " ") + ("(" + detail.ToStdString() + ")");
        return text;
    }
    return std::string();
}

bool EndsWith(const std::string& inText, const std::string& inEnd)
{
    return inText.size() >= inEnd.size() && inText.compare(inText.size() - inEnd.size(), inEnd.size(), inEnd) == 0;
}

// The catalog entry of a packed project: "Sources/catalog.8ZCatalog" beside
// the project file's folder; 0 found, 1 absent, -1 unreadable archive.
// outShownPath: the archive's path and the entry's name.
int ReadPackedCatalog(const std::string& inArchive, std::string& outText, std::string& outShownPath)
{
    outShownPath = inArchive + "/Sources/" + kCatalogName;
    StErrorDrop drop;   // an unreadable archive is an answer here
    VRefPtr<VZipArchive> zip = AdoptRef(VZipArchive::Open(VFilePath(VString(inArchive)), VString()));
    if (zip == nullptr)
        return -1;
    const std::string wanted = std::string("Sources/").append(kCatalogName);
    for (const VZipEntryInfo& e : zip->GetEntries()) {
        const std::string entry = e.fName.ToStdString();
        if (e.fIsFolder || (entry != wanted && !EndsWith(entry, "/" + wanted)))
            continue;
        // The CRC-32 is checked as the entry is read.
        VMemoryBuffer<> content;
        outShownPath = inArchive + "/" + entry;
        if (zip->ReadEntry(e, content, kCatalogLimit) != VE_OK)
            return -1;
        outText.assign(static_cast<const char*>(content.GetDataPtr()), content.GetDataSize());
        return 0;
    }
    return 1;
}

// 0 found, 1 absent, -1 unreadable.
int ReadFolderCatalog(const VFile& inProjectFile, std::string& outText, std::string& outShownPath)
{
    VFilePath folder;
    if (!inProjectFile.GetPath().GetFolder(folder))
        return -1;
    std::filesystem::path path(folder.GetPath().ToStdString());
    path /= "Sources";
    path /= kCatalogName;
    outShownPath = path.string();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return 1;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kCatalogLimit)
        return -1;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return -1;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return -1;
    outText = text.str();
    return 0;
}

// A 128-bit digest of a text (two FNV-1a passes with different seeds),
// shaped as a version-4-looking UUID so that it never reads as null.
VUUID DerivedUUID(const std::string& inText)
{
    auto fnv = [&](uint64_t inSeed) {
        uint64_t h = inSeed;
        for (unsigned char c : inText) {
            h ^= c;
            h *= 0x100000001b3ull;
        }
        return h;
    };
    uint64_t a = fnv(0xcbf29ce484222325ull), b = fnv(0x84222325cbf29ce4ull ^ uint64_t(inText.size()));
    uint8_t bytes[16];
    for (int i = 0; i < 8; ++i) {
        bytes[i] = uint8_t(a >> (8 * i));
        bytes[8 + i] = uint8_t(b >> (8 * i));
    }
    bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x40);
    bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80);
    VUUID id;
    id.FromBuffer(bytes);
    return id;
}

bool HasUUID(const VValueBag& inBag)
{
    VString s;
    VUUID id;
    return inBag.GetString(kUuidKey, s) && id.FromHexString(s) && !id.IsNullUUID();
}

bool GiveUUID(VValueBag& ioBag, const std::string& inSeed)
{
    if (HasUUID(ioBag))
        return false;
    VString text;
    DerivedUUID(inSeed).GetString(text);
    (void)ioBag.SetString(kUuidKey, text);
    return true;
}

std::string NameOf(const VValueBag& inBag)
{
    VString s;
    (void)inBag.GetString(kNameKey, s);
    return s.ToStdString();
}

// The XML form of a definition writes its switches as "true" / "false";
// the engine reads them as booleans.
const Key kBooleanKeys[] = {Key("unique"),         Key("not_null"),       Key("autosequence"),
                            Key("unique_keys"),    Key("auto_load_Nto1"), Key("auto_load_1toN"),
                            Key("trigger_insert"), Key("trigger_update"), Key("trigger_delete"),
                            Key("trigger_load")};
const Key kTableExtraKey("table_extra");

void BooleansOf(VValueBag& ioBag)
{
    for (const Key& key : kBooleanKeys) {
        const VValueSingle* value = ioBag.GetAttribute(key);
        if (value == nullptr || value->GetValueKind() != VK_STRING)
            continue;
        VString text;
        value->GetString(text);
        const std::string t = text.ToStdString();
        if (t == "true" || t == "True" || t == "TRUE" || t == "1")
            (void)ioBag.SetBool(key, true);
        else if (t == "false" || t == "False" || t == "FALSE" || t == "0" || t.empty())
            (void)ioBag.SetBool(key, false);
    }
}

}  // namespace

void opening_NormalizeDefinitionBooleans(VValueBag& ioDefinition)
{
    for (const Key* kind : {&kTableKey, &kIndexKey, &kRelationKey}) {
        VBagArray* list = ioDefinition.GetElements(*kind);
        for (VIndex i = 1; list != nullptr && i <= list->GetCount(); ++i) {
            VValueBag* element = list->GetNth(i);
            BooleansOf(*element);
            if (VValueBag* extra = kind == &kTableKey ? element->GetUniqueElement(kTableExtraKey) : nullptr)
                BooleansOf(*extra);
            VBagArray* fields = kind == &kTableKey ? element->GetElements(kFieldKey) : nullptr;
            for (VIndex f = 1; fields != nullptr && f <= fields->GetCount(); ++f)
                BooleansOf(*fields->GetNth(f));
        }
    }
}

uint32_t opening_LocalOpenOptions(int32_t inConversionMode, bool inIsCatalogFile)
{
    uint32_t options = inConversionMode == 2 ? 0x22u : 2u;
    if (inIsCatalogFile)
        options |= 0x180u;
    return options;
}

bool opening_ReadProjectCatalog(const VFile& inProjectFile, const VString& inDatabaseName,
                                VRefPtr<VValueBag>& outDefinition)
{
    outDefinition = AdoptRef(new VValueBag);
    const VFilePath& path = inProjectFile.GetPath();
    std::string text, shown;
    const int found = path.MatchExtension(VString("8ZZ")) ? ReadPackedCatalog(path.GetPath().ToStdString(), text, shown)
                                                          : ReadFolderCatalog(inProjectFile, text, shown);
    if (found == 1)
        return true;   // a project without tables
    CatalogPlace place;
    place.fPath = VString(shown.c_str());
    if (found < 0) {
        PushHostError(VE_FILE_CANNOT_READ, "The catalog of the project cannot be read: " + shown + ".", inDatabaseName,
                      nullptr, &place);
        return false;
    }
    VString root;
    VError err = VE_OK;
    std::string why;
    {
        StErrorDrop drop;
        err = outDefinition->LoadFromXML(text.data(), text.size(), &root);
        // The XML reader's words: its message begins with the line.
        if (VErrorBase* parse = err != VE_OK ? drop.GetFirstPushed() : nullptr) {
            why = parse->GetMessage().ToStdString();
            int32_t line = 0;
            if (const VValueBag* bag = parse->GetBagIfAny();
                bag != nullptr && bag->GetLong(StPackedDictionaryKey("line"), line))
                place.fLine = line;
            // The place says the line.
            const std::string prefix = "line " + std::to_string(line) + ": ";
            if (line > 0 && why.compare(0, prefix.size(), prefix) == 0)
                why.erase(0, prefix.size());
        }
    }
    if (err == VE_OK && !root.EqualToString(VString("base"), true))
        why = "the root element is <" + root.ToStdString() + ">, not <base>";
    if (err != VE_OK || !root.EqualToString(VString("base"), true)) {
        outDefinition = nullptr;
        PushHostError(VE_STREAM_BAD_DATA,
                      "The catalog of the project is not a valid structure definition: " + DescribePlace(place) +
                          (why.empty() ? "" : ": " + why) + (why.empty() || why.back() == '.' ? "" : "."),
                      inDatabaseName, nullptr, &place);
        return false;
    }
    // What the engine would refuse without saying where.
    VCatalogProblem problem;
    if (!opening_CheckCatalogText(text, problem)) {
        outDefinition = nullptr;
        place.fLine = problem.fLine;
        place.fTable = problem.fTable;
        place.fField = problem.fField;
        PushHostError(VE_STREAM_BAD_DATA,
                      "The catalog of the project does not make a valid structure: " + DescribePlace(place) + ": " +
                          problem.fWhat + ".",
                      inDatabaseName, nullptr, &place);
        return false;
    }
    // Two tables of one number would share one table of the data file.
    std::map<std::string, std::string> byID;
    if (const VBagArray* tables = outDefinition->GetElements(kTableKey)) {
        for (VIndex t = 1; t <= tables->GetCount(); ++t) {
            VString id;
            if (!tables->GetNth(t)->GetString(kIdKey, id) || id.IsEmpty())
                continue;
            const std::string name = NameOf(*tables->GetNth(t));
            const auto [it, added] = byID.emplace(id.ToStdString(), name);
            if (added)
                continue;
            outDefinition = nullptr;
            PushHostError(VE_STREAM_BAD_DATA,
                          "The catalog of the project gives the tables \"" + it->second + "\" and \"" + name +
                              "\" the same number " + id.ToStdString() + ".",
                          inDatabaseName, nullptr);
            return false;
        }
    }
    return true;
}

bool opening_CompleteDefinitionUUIDs(VValueBag& ioDefinition)
{
    VString baseUUID;
    std::string base = ioDefinition.GetString(kUuidKey, baseUUID) ? baseUUID.ToStdString() : NameOf(ioDefinition);
    bool changed = false;
    if (VBagArray* tables = ioDefinition.GetElements(kTableKey)) {
        for (VIndex t = 1; t <= tables->GetCount(); ++t) {
            VValueBag* table = tables->GetNth(t);
            const std::string tableSeed = base + "\x1ftable\x1f" + NameOf(*table);
            changed |= GiveUUID(*table, tableSeed);
            VBagArray* fields = table->GetElements(kFieldKey);
            for (VIndex f = 1; fields != nullptr && f <= fields->GetCount(); ++f)
                changed |= GiveUUID(*fields->GetNth(f), tableSeed + "\x1f" "field\x1f" + NameOf(*fields->GetNth(f)));
        }
    }
    // Indexes and relations have no name of their own that is required:
    // their position and name make the seed.
    for (const Key* kind : {&kIndexKey, &kRelationKey}) {
        VBagArray* list = ioDefinition.GetElements(*kind);
        for (VIndex i = 1; list != nullptr && i <= list->GetCount(); ++i)
            changed |= GiveUUID(*list->GetNth(i), base + "\x1f" + std::string(kind == &kIndexKey ? "index" : "relation") +
                                                      "\x1f" + std::to_string(i) + "\x1f" + NameOf(*list->GetNth(i)));
    }
    return changed;
}

namespace {

constexpr const char* kPrivatePrefix = "8z-structure-";

// Removes the private folders of runs that ended without closing (killed):
// their names carry the process number, and that process is gone.
void SweepStalePrivateFolders(const std::filesystem::path& inTemp)
{
    std::error_code ec;
    const std::string prefix(kPrivatePrefix);
    for (std::filesystem::directory_iterator it(inTemp, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const size_t dash = name.find('-', prefix.size());
        if (dash == std::string::npos || dash == prefix.size())
            continue;
        const std::string digits = name.substr(prefix.size(), dash - prefix.size());
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = pid_t(std::stol(digits));
        if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        std::error_code ignored;
        std::filesystem::remove_all(it->path(), ignored);
    }
}

// Once a host base exists, every process the language starts gets its
// database context over it, made with its language context and dropped
// before it (the interpreter calls these through its hooks).
void InstallProcessHostContexts()
{
    V8ZProcessContextHooks hooks;
    hooks.fDidCreateContext = [](VDBLanguageContext* inContext) { (void)opening_AttachHostBaseContext(inContext); };
    hooks.fWillReleaseContext = &opening_DetachHostBaseContext;
    SetProcessContextHooks(hooks);
}

}  // namespace

void opening_UseHostBaseInProcesses() { InstallProcessHostContexts(); }

CDB8ZBase* opening_CreateProjectBase(const VValueBag& inDefinition, const VString& inDatabaseName,
                                     std::string& outFolder)
{
    outFolder.clear();
    std::error_code ec;
    std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    if (ec)
        tmp = "/tmp";
    SweepStalePrivateFolders(tmp);
    std::string pattern = (tmp / (std::string(kPrivatePrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        PushHostError(VE_FILE_CANNOT_CREATE, "The structure of the project cannot be made.", inDatabaseName, nullptr);
        return nullptr;
    }
    VError err = VE_OK;
    CDB8ZBase* base = nullptr;
    std::string why;
    {
        StErrorDrop drop;
        base = CDB8ZManager::Get()->CreateBase(VString((pattern + "/structure.8ZB").c_str()), &inDefinition, err);
        if (base == nullptr)
            why = EngineReason(drop, err);
    }
    if (base == nullptr) {
        opening_RemoveBaseFolder(pattern);
        PushHostError(err != VE_OK ? err : VE_STREAM_BAD_DATA,
                      "The catalog of the project does not make a valid structure" + (why.empty() ? "" : ": " + why) +
                          (why.empty() || why.back() == '.' ? "" : "."),
                      inDatabaseName, nullptr);
        return nullptr;
    }
    outFolder = pattern;
    InstallProcessHostContexts();
    return base;
}

void opening_RemoveBaseFolder(const std::string& inFolder)
{
    if (inFolder.empty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(inFolder, ec);
}

CDB8ZBase* opening_OpenLocalBase(const VFile& inStructure, uint32_t inOptions, bool& outWritable,
                                 bool inTryReadWrite)
{
    StErrorDrop drop;
    VString path = inStructure.GetPath().GetPath();
    VError err = VE_OK;
    CDB8ZBase* base = inTryReadWrite ? CDB8ZManager::Get()->OpenBase(path, inOptions, true, err) : nullptr;
    outWritable = base != nullptr;
    if (base == nullptr)
        base = CDB8ZManager::Get()->OpenBase(path, inOptions, false, err);
    if (base != nullptr)
        InstallProcessHostContexts();
    return base;
}

bool opening_AttachDataFile(CDB8ZBase* inBase, const VFile& inData, const VString& inDatabaseName)
{
    if (inBase == nullptr)
        return false;
    const VString path = inData.GetPath().GetPath();
    int64_t size = 0;
    const bool exists = inData.Exists();
    if (exists && inData.GetSize(size) != VE_OK) {
        PushHostError(VE_FILE_CANNOT_READ, "Data file cannot be read: \"" + path.ToStdString() + "\"", inDatabaseName,
                      &path);
        return false;
    }
    VError err = VE_OK;
    std::string why;
    {
        StErrorDrop drop;
        if (!exists || size == 0) {
            // A new data file, or the empty one the opening made or a
            // restore left: the engine writes its own.
            if (exists)
                (void)inData.Delete();
            err = inBase->CreateDataFile(path);
        } else {
            const bool writable = ::access(path.ToStdString().c_str(), W_OK) == 0;
            err = inBase->OpenDataFile(path, writable);
        }
        // A structure change the data cannot follow says which field.
        if (ErrorComponent(err) == kDB8ZComponentSignature && ErrorNumber(err) == DB8Z_ERR_TYPE_CHANGE_LOSES_VALUES)
            why = EngineReason(drop, err);
    }
    if (err == VE_OK)
        return true;
    PushHostError(err, "Data file cannot be opened: \"" + path.ToStdString() + "\"" + (why.empty() ? "" : ": " + why),
                  inDatabaseName, &path);
    return false;
}

bool opening_AttachHostBaseContext(VDBLanguageContext* inContext)
{
    V8ZDatabase_application* host = gDatabase_application;
    if (inContext == nullptr || host == nullptr || host->GetDB8ZBase() == nullptr)
        return false;
    // A process started for an engine context (a web process serving the
    // calls of another process's context) works on that context. The
    // context goes on naming the process that holds it: its triggers and
    // locks stay that process's.
    V8ZTaskConcrete* task = GetCurrent8ZTask();
    VTaskStartupOptions* options = task != nullptr ? task->GetOptions() : nullptr;
    if (options != nullptr && !options->GetContextID().IsNullUUID()) {
        VRefPtr<CDB8ZBaseContext> bound(DB8ZRetainContextWithID(options->GetContextID()), false);
        if (bound) {
            VRefPtr<VDBBaseContext_db8z> process(new VDBBaseContext_db8z(host, nullptr), false);
            db_AttachBaseContext(inContext, process.Get());
            process->BorrowDB8ZBaseContext(bound.Get());
            return true;
        }
    }
    VRefPtr<CDB8ZContext> engine(CDB8ZManager::Get()->NewContext(), false);
    if (!engine)
        return false;
    VRefPtr<VDBBaseContext_db8z> process(new VDBBaseContext_db8z(host, engine.Get()), false);
    // Attaching also names the language context to the engine context, so
    // that triggers and formulas the engine runs find the process.
    db_AttachBaseContext(inContext, process.Get());
    // The engine context names its process (number, name, user alias), so
    // that a record it locks tells who holds it.
    if (task != nullptr)
        VDBBaseContext_db8z::UpdateDB8ZBaseContextExtraData(process->GetDB8ZBaseContext(), host, task->GetNumber(),
                                                            task->GetName(), true);
    return true;
}

void opening_DetachHostBaseContext(VDBLanguageContext* inContext)
{
    if (inContext == nullptr || db_GetBaseContext(inContext) == nullptr)
        return;
    db_AttachBaseContext(inContext, nullptr);
}

}  // namespace ovak
