// The data file, log file and cache commands of the language: the paths of
// the data file and of the journal, the choice of the next journal (or none),
// the flush of the engine's cache, its size and the cache weights of tables,
// BLOBs and indexes, the cache statistics, where the values of fields are
// kept outside the data file, and the engine's own test entry.
#include "maintenance/detail/VJournalCommands.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Sources/CoreRuntime/detail/SystemCmdsSupport.h"
#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBBaseContext.h"
#include "database/VDBDatabaseContext.h"
#include "database/VDBTableContext.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "maintenance/detail/VMaintenanceLanguage.h"
#include "opening/folders/V8ZFolders.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/chain/V8ZOpeningChain.h"
#include "opening/chain/V8ZOpeningHost.h"
#include "opening/chain/V8ZOpeningServices.h"
#include "opening/host/V8ZJournalOpening.h"
#include "project/V8ZFileExtensions.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "values/context/VLanguageErrors.h"
#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONValue.h"
#include "platform/engine/DB8Z.h"
#include "platform/core/VRefPtr.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"

namespace ovak {

namespace {

constexpr int32_t kWeightBase = 1500;

CDB8ZBase* BaseOf(V8ZDatabase* inDatabase) { return inDatabase != nullptr ? inDatabase->GetDB8ZBase() : nullptr; }

VString DataPathOf(V8ZDatabase* inDatabase)
{
    CDB8ZBase* base = BaseOf(inDatabase);
    return base != nullptr && base->IsDataFileOpen() ? VString(base->_GetDataPath()) : VString();
}

bool IsStarAt(runtime8zLink* inLink, int inNumber)
{
    return inLink->fParameterCount >= inNumber && IsStarParam(inLink, inNumber);
}

// 490: an optional Long first (it changes nothing); "*" next takes the host
// database instead of the calling one (a component). A calling database
// without a data file gives the host's.
void do_DataFile(runtime8zLink* inLink)
{
    int next = 1;
    if (inLink->fParameterCount >= 1 && !IsStarParam(inLink, 1))
        next = 2;
    V8ZDatabase* host = db_GetHostDatabase();
    V8ZDatabase* calling = IsStarAt(inLink, next) ? host : tableparams::Database(inLink);
    VString path = DataPathOf(calling);
    if (path.IsEmpty() && calling != host)
        path = DataPathOf(host);
    returnString(inLink, path);
}

// 527: the data file path as the one element of a text array (none without
// a data file); "*" second takes the host database.
void do_DataSegmentsList(runtime8zLink* inLink)
{
    V8ZDatabase* db = IsStarAt(inLink, 2) ? db_GetHostDatabase() : tableparams::Database(inLink);
    const VString path = DataPathOf(db);
    std::vector<VString> texts;
    if (!path.IsEmpty())
        texts.push_back(path);
    (void)systemcmds::SetTextArrayParam(inLink, 1, texts);
}

// 928: the current journal's path; OK when there is one.
void do_LogFile(runtime8zLink* inLink)
{
    CDB8ZBase* base = BaseOf(db_GetHostDatabase());
    const bool has = base != nullptr && base->HasJournal();
    returnString(inLink, has ? base->GetJournalPath() : VString());
    maintenance_SetOK(inLink, has);
}

// 345: "*" stops the journal; a document becomes the host database's
// journal from now on, recorded in the data file so that the next opening
// finds it linked. A journal of another data file or a damaged one is
// refused by the engine (its error, OK 0) and the current journal goes on.
void do_setlogfile(runtime8zLink* inLink)
{
    V8ZDatabase* host = db_GetHostDatabase();
    CDB8ZBase* base = BaseOf(host);
    if (base == nullptr || !base->IsDataFileOpen()) {
        maintenance_SetOK(inLink, false);
        return;
    }
    const VFilePath data(VString(base->_GetDataPath()));
    if (IsStarAt(inLink, 1)) {
        base->CloseJournal();
        maintenance_SetOK(inLink, opening_RecordJournal(base, data, VFilePath()) == VE_OK);
        return;
    }
    VString text;
    if (!GetStringParam(inLink, 1, text))
        return;
    // An empty name would ask for the file in a save dialog: headless, no
    // file is obtained.
    VFilePath journal;
    if (!text.IsEmpty())
        GetVFilePathFromLanguagePath(Get8ZApplicationFolderDatabase(), text, journal, false);
    if (journal.IsEmpty() || journal.IsFolder()) {
        maintenance_SetOK(inLink, false);
        return;
    }
    VError err = VE_OK;
    if (base->HasJournal()) {
        if (VFilePath(base->GetJournalPath()) != journal)
            err = base->SwitchJournal(journal.GetPath(), true);
    } else {
        err = base->OpenJournal(journal.GetPath(), true);
    }
    if (err == VE_OK)
        err = opening_RecordJournal(base, data, journal);
    maintenance_SetDocument(inLink, err == VE_OK ? journal.GetPath() : VString());
    maintenance_SetOK(inLink, err == VE_OK);
}

// 312 (open) and 313 (create): the application restarts on that data file;
// an empty name takes the data file of the current start-up parameters.
void do_OpenDatafile(runtime8zLink* inLink)
{
    const bool create = inLink->GetCommandNumber() == kCmd_CreateDataFile;
    auto* app = dynamic_cast<V8ZDatabase_application*>(db_GetHostDatabase());
    if (app == nullptr || app->IsRemote()) {
        (void)ThrowError8Z(inLink->fBlock, 33);
        maintenance_SetOK(inLink, false);
        return;
    }
    VString text;
    if (!GetStringParam(inLink, 1, text))
        return;
    VDatabaseStartupParameters* current = app->GetStartupParameters();
    VRefPtr<VFile> file;
    if (text.IsEmpty()) {
        if (current != nullptr && current->GetDataFile() != nullptr)
            file = VRefPtr<VFile>(current->GetDataFile());
    } else {
        VFile* found = nullptr;
        const bool ok = RetainVFileParam(inLink, 1, !create, found);
        file = VRefPtr<VFile>(found, false);
        if (!ok)
            file = nullptr;
    }
    if (!file || current == nullptr) {
        maintenance_SetOK(inLink, false);
        return;
    }
    VString name;
    file->GetPath().GetFileName(name);
    if (!file->GetPath().MatchExtension(k8ZDataFileExtension)) {
        (void)procerr5(inLink->fBlock, 1, -37, name);
        maintenance_SetOK(inLink, false);
        return;
    }
    if (create && file->Exists()) {
        (void)procerr5(inLink->fBlock, 1, -48, name);
        maintenance_SetOK(inLink, false);
        return;
    }
    VRefPtr<VDatabaseStartupParameters> restart(current->CloneForRestart(), false);
    if (!restart) {
        maintenance_SetOK(inLink, false);
        return;
    }
    restart->SetDataFileToOpen(file.Get(), create);
    VString user;
    if (auto* interpreted = VDBLanguageContext_interpreted::From(runtime8zLink::LanguageContextOf(inLink));
        interpreted != nullptr && interpreted->GetRoot() != nullptr)
        user = interpreted->GetRoot()->GetNextRestartUserParam();
    restart->SetUserParam(user);
    maintenance_SetOK(inLink, opening_Restart(restart.Get()));
}

// 1321: the application restarts on another database: a link, structure
// or project file, or a database package folder.
void do_OpenDatabase(runtime8zLink* inLink)
{
    VString text;
    if (!GetStringParam(inLink, 1, text))
        return;
    VFilePath path;
    GetVFilePathFromLanguagePath(Get8ZApplicationFolderDatabase(), text, path, false);
    if (!path.IsEmpty() && !path.IsFolder()) {
        // A folder named without its final slash is still a folder.
        VString folder = path.GetPath();
        folder += "/";
        if (VFolder(VFilePath(folder)).Exists())
            path = VFilePath(folder);
    }
    if (path.IsFile()) {
        VFile file(path);
        if (!file.Exists()) {
            (void)procerr5(inLink->fBlock, 1, -43, text);
            return;
        }
        bool known = false;
        for (const VString* kind : {&k8ZLinkFileKind, &k8ZInterpretedStructureFileKind, &k8ZCompiledStructureFileKind,
                                    &k8ZProjectFileKind, &k8ZPackedProjectFileKind})
            known = known || file.ConformsTo(*kind);
        if (!known) {
            (void)procerr5(inLink->fBlock, 1, -37, text);
            return;
        }
    } else if (path.IsFolder()) {
        if (!VFolder(path).Exists()) {
            (void)procerr5(inLink->fBlock, 1, -120, text);
            return;
        }
        if (!path.MatchExtension(k8ZPackageExtension)) {
            (void)procerr5(inLink->fBlock, 1, -37, text);
            return;
        }
    } else {
        (void)procerr5(inLink->fBlock, 1, -37, text);
        return;
    }
    // The application takes no new database while it quits or already
    // restarts on another.
    if (!opening_IsQuitting() && !opening_IsRestartPending()) {
        VRefPtr<VDatabaseStartupParameters> params(new VDatabaseStartupParameters(), false);
        if (opening_StartupParametersForPath(path, params.Get()) &&
            (params->GetStructureFile() != nullptr || params->IsRemote())) {
            if (auto* interpreted = VDBLanguageContext_interpreted::From(runtime8zLink::LanguageContextOf(inLink));
                interpreted != nullptr && interpreted->GetRoot() != nullptr &&
                !interpreted->GetRoot()->GetNextRestartUserParam().IsEmpty())
                params->SetUserParam(interpreted->GetRoot()->GetNextRestartUserParam());
            if (opening_Restart(params.Get()))
                return;
        }
    }
    PushOpeningFailure(text);
}

// 1125: the tables the data file holds that the structure lacks.
void do_GetListOfTablesToBeResurected(runtime8zLink* inLink)
{
    std::vector<VString> names;
    (void)systemcmds::SetTextArrayParam(inLink, 1, names);
    CDB8ZBase* base = BaseOf(db_GetHostDatabase());
    if (db_GetBaseContext(runtime8zLink::LanguageContextOf(inLink)) == nullptr || base == nullptr ||
        !base->IsDataFileOpen())
        return;
    if (base->GetTablesToResurrect(names) == VE_OK)
        (void)systemcmds::SetTextArrayParam(inLink, 1, names);
}

// 1126: one of them taken up again by the structure, with its records.
void do_ResurectTable(runtime8zLink* inLink)
{
    VString name;
    if (!GetStringParam(inLink, 1, name))
        return;
    CDB8ZBase* base = BaseOf(db_GetHostDatabase());
    if (db_GetBaseContext(runtime8zLink::LanguageContextOf(inLink)) == nullptr || base == nullptr ||
        !base->IsDataFileOpen())
        return;
    if (base->ResurrectTable(name) == VE_OK)
        db_CheckForStructureUpdate();
}

// "$GENERATE STRUCTURE FROM DATA": parameter 1 the structure file to make,
// parameter 2 the data file whose table definitions it is made from (both
// full native paths).
void do_RebuildMissingStructure(runtime8zLink* inLink)
{
    VString structure, data;
    if (!GetStringParam(inLink, 1, structure) || !GetStringParam(inLink, 2, data))
        return;
    (void)CDB8ZManager::Get()->RebuildStructureFromData(data, structure);
}

// 297: a number (not 0) or "*" waits for the whole cache to be written.
void do_flushbuff(runtime8zLink* inLink)
{
    bool wait = false;
    if (IsStarAt(inLink, 1))
        wait = true;
    else if (inLink->fParameterCount >= 1)
        wait = uint64_t(GetRealParam(inLink, 1)) != 0;
    CDB8ZManager::Get()->FlushAll(wait);
}

uint64_t SizeParam(runtime8zLink* inLink, int inNumber)
{
    const double v = GetRealParam(inLink, inNumber);
    return v > 0 ? uint64_t(v) : 0;
}

// 1399: the size, then the reserve (a tenth of the size without it).
void do_SetCacheSize(runtime8zLink* inLink)
{
    const uint64_t size = SizeParam(inLink, 1);
    const uint64_t reserve = inLink->fParameterCount >= 2 ? SizeParam(inLink, 2) : size / 10;
    CDB8ZManager::SetCacheSetting(size, reserve);
}

// 1432: the size set, else what the open connections hold.
void do_GetCacheSize(runtime8zLink* inLink)
{
    const uint64_t set = CDB8ZManager::GetCacheSetting();
    returnReal(inLink, double(set != 0 ? set : CDB8ZManager::GetCacheSize()));
}

VRefPtr<CDB8ZTable> EngineTable(runtime8zLink* inLink, int16_t inTable)
{
    VDB8ZTableProxy* proxy = inTable > 0 ? tableparams::TableProxy(inLink, inTable) : nullptr;
    return VRefPtr<CDB8ZTable>(proxy != nullptr ? proxy->RetainDB8ZTable() : nullptr, false);
}

// The table weights (1400, 1425, 1429, 1431, 1426, 1428): the table first
// (the default table when omitted), then the weight.
void do_TableWeights(runtime8zLink* inLink)
{
    const int32_t number = inLink->GetCommandNumber();
    const bool reading = number == kCmd_GetTableCacheWeight || number == kCmd_GetBlobsCacheWeight;
    int16_t table = 0;
    const int next = ParseFirstTableParam(inLink, table, !reading);
    const int32_t weight = reading ? 0 : GetLongParam(inLink, next);
    VRefPtr<CDB8ZTable> t = EngineTable(inLink, table);
    if (!t) {
        if (reading)
            returnLong(inLink, 0);
        return;
    }
    const int32_t stored = weight == -1 ? 0 : weight + kWeightBase;
    switch (number) {
        case kCmd_SetTableCacheWeight:
            t->SetCacheWeight(stored);
            break;
        case kCmd_SetBlobsCacheWeight:
            t->SetBlobsCacheWeight(stored);
            break;
        case kCmd_AdjustTableCacheWeight:
            t->AdjustCacheWeight(weight);
            break;
        case kCmd_AdjustBlobsCacheWeight:
            t->AdjustBlobsCacheWeight(weight);
            break;
        case kCmd_GetTableCacheWeight:
            returnLong(inLink, t->GetCacheWeight());
            break;
        case kCmd_GetBlobsCacheWeight:
            returnLong(inLink, t->GetBlobsCacheWeight());
            break;
        default:
            break;
    }
}

// The index weights (1401, 1430, 1427): the field first, then the weight.
void do_IndexWeights(runtime8zLink* inLink)
{
    const int32_t number = inLink->GetCommandNumber();
    VDB8ZTableProxy* proxy = nullptr;
    int16_t field = 0;
    const bool found = GetFieldParam(inLink, 1, proxy, field, true);
    const int32_t weight = number == kCmd_GetIndexCacheWeight ? 0 : GetLongParam(inLink, 2);
    VRefPtr<CDB8ZTable> t(found && proxy != nullptr ? proxy->RetainDB8ZTable() : nullptr, false);
    CDB8ZField* f = t ? t->GetField(field) : nullptr;
    if (f == nullptr) {
        if (number == kCmd_GetIndexCacheWeight)
            returnLong(inLink, 0);
        return;
    }
    if (number == kCmd_SetIndexCacheWeight)
        f->SetIndexCacheWeight(weight == -1 ? 0 : weight + kWeightBase);
    else if (number == kCmd_AdjustIndexCacheWeight)
        f->AdjustIndexCacheWeight(weight);
    else
        returnLong(inLink, f->GetIndexCacheWeight());
}

// 1127: the percentage of deleted record numbers among those used so far
// (0 for a table that never had a record deleted, or is empty).
void do_GetTableFragmentation(runtime8zLink* inLink)
{
    int16_t table = 0;
    (void)ParseFirstTableParam(inLink, table, true);
    VRefPtr<CDB8ZTable> t = EngineTable(inLink, table);
    VDBBaseContext* context = db_GetBaseContext(runtime8zLink::LanguageContextOf(inLink));
    CDB8ZBaseContext* engine = context != nullptr ? context->GetDB8ZBaseContext() : nullptr;
    int64_t slots = 0;
    int64_t holes = 0;
    if (!t || engine == nullptr || t->GetFragmentationCounts(engine, slots, holes) != VE_OK || slots == 0) {
        returnReal(inLink, 0);
        return;
    }
    returnReal(inLink, double(holes) / double(slots) * 100);
}

// The process's engine context, or null.
CDB8ZBaseContext* ProcessEngineContext(runtime8zLink* inLink)
{
    VDBBaseContext* context = db_GetBaseContext(runtime8zLink::LanguageContextOf(inLink));
    return context != nullptr ? context->GetDB8ZBaseContext() : nullptr;
}

// 1044: the queries of the process are described from now on, or no more.
void do_DescribreQueryExecution(runtime8zLink* inLink)
{
    const bool on = GetBoolParam(inLink, 1);
    if (CDB8ZBaseContext* engine = ProcessEngineContext(inLink))
        engine->SetDescribeQueries(on);
}

// 1045 and 1046: the path and the plan of the last query described, as
// text (0) or XML (1).
void do_GetLastQueryPathOrPlan(runtime8zLink* inLink)
{
    const int32_t format = GetLongParam(inLink, 1);
    CDB8ZBaseContext* engine = ProcessEngineContext(inLink);
    if (engine == nullptr) {
        returnString(inLink, VString());
        return;
    }
    returnString(inLink, inLink->GetCommandNumber() == kCmd_GetLastQueryPath ? engine->GetLastQueryPath(format)
                                                                             : engine->GetLastQueryPlan(format));
}

// 1314: the measures of the process's database: its data file and size, its
// journal and the number of operations recorded, and for each table its
// records and fragmentation. The object parameter is read for nothing yet.
void do_GetMeasures(runtime8zLink* inLink)
{
    VDBBaseContext* context = db_GetBaseContext(runtime8zLink::LanguageContextOf(inLink));
    CDB8ZBaseContext* engine = context != nullptr ? context->GetDB8ZBaseContext() : nullptr;
    CDB8ZBase* base = engine != nullptr ? BaseOf(tableparams::Database(inLink)) : nullptr;
    if (base == nullptr)
        return;
    VRefPtr<VJSONObject> measures(new VJSONObject(), false);
    const VString data = base->IsDataFileOpen() ? VString(base->_GetDataPath()) : VString();
    (void)measures->SetPropertyAsString(VString("dataFile"), data);
    VFile dataFile{VFilePath(data)};
    int64_t size = 0;
    if (!data.IsEmpty() && dataFile.GetSize(size) != VE_OK)
        size = 0;
    (void)measures->SetProperty(VString("dataSize"), VJSONValue(double(size)));
    (void)measures->SetPropertyAsString(VString("journal"), base->HasJournal() ? base->GetJournalPath() : VString());
    const int64_t next = base->GetJournalNextOperation();
    (void)measures->SetProperty(VString("journalOperations"), VJSONValue(double(next > 0 ? next - 1 : 0)));
    VRefPtr<VJSONArray> tables(new VJSONArray(), false);
    for (int16_t n = 1; n <= base->CountTables(); ++n) {
        VRefPtr<CDB8ZTable> table(base->RetainTable(n), false);
        if (!table)
            continue;
        VError err = VE_OK;
        const int32_t records = table->CountRecords(engine, err);
        int64_t slots = 0;
        int64_t holes = 0;
        (void)table->GetFragmentationCounts(engine, slots, holes);
        VRefPtr<VJSONObject> one(new VJSONObject(), false);
        (void)one->SetPropertyAsString(VString("name"), table->GetName());
        (void)one->SetProperty(VString("number"), VJSONValue(double(n)));
        (void)one->SetProperty(VString("records"), VJSONValue(double(err == VE_OK ? records : 0)));
        (void)one->SetProperty(VString("fragmentation"),
                               VJSONValue(slots > 0 ? double(holes) / double(slots) * 100 : 0.0));
        (void)tables->Push(VJSONValue(one.Get()));
    }
    (void)measures->SetProperty(VString("tables"), VJSONValue(tables.Get()));
    returnJSONObject(inLink, measures.Get());
}

// 1402: the cache statistics, of the host database's base, or of every open
// base when the object's "dbFilter" is "all" (unless "dumpMem" is an object).
void do_CacheInfo(runtime8zLink* inLink)
{
    VRefPtr<VJSONObject> options;
    if (inLink->fParameterCount >= 1)
        options = VRefPtr<VJSONObject>(RetainJSONObjectParam(inLink, 1, true), false);
    bool all = false;
    if (options) {
        VString filter;
        all = options->GetPropertyAsString(VString("dbFilter"), filter) && filter == VString("all") &&
              !options->GetProperty(VString("dumpMem")).IsObject();
    }
    VRefPtr<VJSONObject> info(new VJSONObject(), false);
    const uint64_t set = CDB8ZManager::GetCacheSetting();
    (void)info->SetProperty(VString("cacheSize"), VJSONValue(double(set != 0 ? set : CDB8ZManager::GetCacheSize())));
    (void)info->SetProperty(VString("usedMem"), VJSONValue(double(CDB8ZManager::GetCacheSize())));
    (void)info->SetProperty(VString("reserve"), VJSONValue(double(CDB8ZManager::GetCacheReserve())));
    (void)info->SetPropertyAsString(VString("dbFilter"), all ? VString("all") : VString("host"));
    if (!all) {
        CDB8ZBase* base = BaseOf(db_GetHostDatabase());
        (void)info->SetPropertyAsString(VString("dataFile"),
                                        base != nullptr ? VString(base->_GetDataPath()) : VString());
    }
    returnJSONObject(inLink, info.Get());
}

// The engine record of the current record of the field's table (with the
// field), or null; the field parameter is required.
VDBRecord* OutsideFieldRecord(runtime8zLink* inLink, int16_t& outField, CDB8ZRecord*& outEngine)
{
    int16_t table = 0;
    outField = 0;
    outEngine = nullptr;
    if (!tableparams::GetTableFieldParam(inLink, 1, true, &table, &outField))
        return nullptr;
    VDBTableContext* context = inLink->GetTableContext(table);
    VDBRecord* record = context != nullptr ? context->GetCurrentRecord() : nullptr;
    outEngine = record != nullptr ? record->GetDB8ZRecord() : nullptr;
    return outEngine != nullptr ? record : nullptr;
}

void MarkOutsideFieldModified(VDBRecord* inRecord, int16_t inField)
{
    inRecord->SetFieldModified(inField);
    inRecord->TouchField(inField);
}

// 1133: the full path of the file that keeps the field's value outside the
// data file; empty inside it.
void do_GetOutsidePath(runtime8zLink* inLink)
{
    int16_t field = 0;
    CDB8ZRecord* engine = nullptr;
    VDBRecord* record = OutsideFieldRecord(inLink, field, engine);
    returnString(inLink, record != nullptr ? engine->GetFieldOutsideFile(field) : VString());
}

// 1134: 0 keeps the value inside the data file, 1 outside where the engine
// chooses; a text names the file (relative to the data file's folder when
// it starts with ".."), which must exist unless relative, and the value is
// read from it.
void do_SetOutsidePath(runtime8zLink* inLink)
{
    int16_t field = 0;
    CDB8ZRecord* engine = nullptr;
    VDBRecord* record = OutsideFieldRecord(inLink, field, engine);
    if (record == nullptr)
        return;
    const uint8_t kind = GetParamKind(inLink, 2);
    const bool text = kind == CV_Alpha || kind == CV_Text || kind == CV_StrVar || kind == CV_StrUnicode;
    if (!text) {
        const uint32_t choice = uint32_t(GetLongParam(inLink, 2));
        if (choice > 1) {
            SyntaxError(inLink->fBlock, 48);
            return;
        }
        if (engine->SetFieldOutsidePath(field, VString(choice == 0 ? "" : "*")) == VE_OK)
            MarkOutsideFieldModified(record, field);
        return;
    }
    VString path;
    if (!GetStringParam(inLink, 2, path))
        return;
    const bool relative = path.GetLength() > 2 && path.GetUniChar(1) == '.' && path.GetUniChar(2) == '.';
    const std::string native = path.ToStdString();
    std::error_code ec;
    if (!path.IsEmpty() && !relative && std::filesystem::is_directory(native, ec)) {
        (void)procerr5(inLink->fBlock, 104, -37, path);
        return;
    }
    if (!path.IsEmpty() && !relative && !std::filesystem::is_regular_file(native, ec)) {
        (void)procerr5(inLink->fBlock, 104, -43, path);
        return;
    }
    if (engine->SetFieldOutsidePath(field, path) == VE_OK && engine->ReloadFieldFromOutsidePath(field) == VE_OK)
        MarkOutsideFieldModified(record, field);
}

// 1135: the field's value read again from its outside file.
void do_ReloadFromOutsidePath(runtime8zLink* inLink)
{
    int16_t field = 0;
    CDB8ZRecord* engine = nullptr;
    VDBRecord* record = OutsideFieldRecord(inLink, field, engine);
    if (record != nullptr && engine->ReloadFieldFromOutsidePath(field) == VE_OK)
        MarkOutsideFieldModified(record, field);
}

// 933: the text goes to the engine's test entry, whose answer is the result.
void do_TestDB8Z(runtime8zLink* inLink)
{
    VString text;
    if (GetStringParam(inLink, 1, text))
        returnString(inLink, CDB8ZManager::Get()->RunTest(text));
}

// Private command 1398: a figure of the engine's cache, in kilobytes.
void do_TestCache(runtime8zLink* inLink)
{
    returnLong(inLink, CDB8ZManager::Get()->TestCache(GetLongParam(inLink, 1)));
}

// Private command 1436: the engine's open bases and what each holds.
void do_ObjectTrackerInfo(runtime8zLink* inLink)
{
    VRefPtr<VJSONObject> description = AdoptRef(CDB8ZManager::Get()->RetainObjectsDescription());
    returnJSONObject(inLink, description.Get());
}

}   // namespace

void maintenance_InstallDataFileCommands()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_DataFile, &do_DataFile},
        {kCmd_DataSegmentsList, &do_DataSegmentsList},
        {kCmd_LogFile, &do_LogFile},
        {kCmd_SelectLogFile, &do_setlogfile},
        {kCmd_FlushCache, &do_flushbuff},
        {kCmd_SetCacheSize, &do_SetCacheSize},
        {kCmd_GetCacheSize, &do_GetCacheSize},
        {kCmd_SetTableCacheWeight, &do_TableWeights},
        {kCmd_SetBlobsCacheWeight, &do_TableWeights},
        {kCmd_AdjustTableCacheWeight, &do_TableWeights},
        {kCmd_AdjustBlobsCacheWeight, &do_TableWeights},
        {kCmd_GetTableCacheWeight, &do_TableWeights},
        {kCmd_GetBlobsCacheWeight, &do_TableWeights},
        {kCmd_SetIndexCacheWeight, &do_IndexWeights},
        {kCmd_AdjustIndexCacheWeight, &do_IndexWeights},
        {kCmd_GetIndexCacheWeight, &do_IndexWeights},
        {kCmd_CacheInfo, &do_CacheInfo},
        {kCmd_GetTableFragmentation, &do_GetTableFragmentation},
        {kCmd_OpenDatafile, &do_OpenDatafile},
        {kCmd_OpenDatabase, &do_OpenDatabase},
        {kCmd_GetMeasures, &do_GetMeasures},
        {kCmd_CreateDataFile, &do_OpenDatafile},
        {kCmd_GetListOfTablesToBeResurected, &do_GetListOfTablesToBeResurected},
        {kCmd_ResurrectTable, &do_ResurectTable},
        {kCmd_DescribreQueryExecution, &do_DescribreQueryExecution},
        {kCmd_GetLastQueryPath, &do_GetLastQueryPathOrPlan},
        {kCmd_GetLastQueryPlan, &do_GetLastQueryPathOrPlan},
        {kCmd_GetOutsidePath, &do_GetOutsidePath},
        {kCmd_SetOutsidePath, &do_SetOutsidePath},
        {kCmd_ReloadFromOutsidePath, &do_ReloadFromOutsidePath},
        {kCmd_TestDb8z, &do_TestDB8Z},
    };
    AddCommandHandlers(kHandlers);
    static const VCommandHandlerEntry kPrivateHandlers[] = {
        {kPrivateCmd_TestCache, &do_TestCache},
        {kPrivateCmd_Db8zObjects, &do_ObjectTrackerInfo},
    };
    AddPrivateCommandHandlers(kPrivateHandlers);
    VOpeningServices services = opening_GetServices();
    services.fRebuildStructureFromData = &do_RebuildMissingStructure;
    opening_SetServices(services);
}

}   // namespace ovak
