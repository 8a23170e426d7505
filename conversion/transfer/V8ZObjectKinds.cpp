// The transfer objects' kinds: their payloads, their checks before a paste
// writes anything, their saves into a target database under each action
// type and the undoing of a save when a later one fails, and the
// renumbering of a pasted method's table and field references. One
// section a kind: methods, choice lists, forms, filters and tips, tables
// and triggers, style sheets.
#include "conversion/transfer/detail/V8ZObjectKinds.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

#include "conversion/transfer/VDBMover.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabase_engine.h"
#include "database/IDBResourceStore.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDesignNotices.h"
#include "database/VFormList.h"
#include "database/V8ZUserLockManager.h"
#include "database/rform.h"
#include "designlists/VDesignLists.h"
#include "designlists/VTipRef.h"
#include "designlists/VTipsManager.h"
#include "designlists/VTreeMenu.h"
#include "designlists/filters/VFilterManager.h"
#include "designlists/stylesheets/VStyleSheet.h"
#include "formeditor/LayoutObject.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "forms/binary/VIFFFormReader.h"
#include "platform/mac/IFFChunks.h"
#include "language/tokens/V8ZTokens.h"
#include "methods/GroupMgr.h"
#include "methods/V8ZRepository_resource.h"
#include "methods/VCommentManager.h"
#include "methods/VMethodList_resource.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/folders/V8ZFolderDatabases.h"
#include "opening/folders/V8ZFolders.h"
#include "platform/core/VFolder.h"
#include "platform/core/VUUID.h"
#include "platform/engine/DB8Z.h"
#include "pictures/V8ZPictureProxy.h"
#include "pictures/VPictureLibrary.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VStream.h"
#include "values/EntryAttributes8Z.h"
#include "values/VTree.h"
#include "values/tokens/TokenFormat.h"

namespace ovak {

namespace {

constexpr uint32_t kMethodTag = 0x4343385A;   // "CC8Z"

VRefPtr<VFilterManager> small_Filters(V8ZDatabase* inDatabase)
{
    if (inDatabase == nullptr)
        return nullptr;
    VRefPtr<VFilterManager> manager = VFilterManager::GetFilterManager(inDatabase);
    if (manager)
        return manager;
    return AdoptRef<VFilterManager>(VFilterManager_resource::Create(inDatabase));
}

// The action types under which a save writes.
bool mover_IsWritingAction(int32_t inAction)
{
    return inAction == mover_action::kCopy || inAction == mover_action::kReplace ||
           inAction == mover_action::kCopyNoTable;
}
constexpr size_t kRecordSize = sizeof(procrec);

V8ZRepository_resource* kinds_Repository(V8ZDatabase* inDatabase)
{
    if (inDatabase == nullptr || inDatabase->GetFirstResourceContainer() == nullptr)
        return nullptr;
    return dynamic_cast<V8ZRepository_resource*>(inDatabase->GetRepository());
}

VMethodList_resource* kinds_Catalogue(V8ZDatabase* inDatabase)
{
    return inDatabase != nullptr ? dynamic_cast<VMethodList_resource*>(inDatabase->GetProjectMethodList()) : nullptr;
}

// The "[Table]Field" name of a field.
VString kinds_DecoratedFieldName(VDB8ZTableProxy* inTable, int16_t inField)
{
    VString table, field;
    VDB8ZTableProxy::GetName(inTable, table);
    VDB8ZTableProxy::GetFieldName(inTable, inField, field);
    VString out("[");
    out.AppendString(table).AppendString(VString("]")).AppendString(field);
    return out;
}

// The table and field parts of "[Table]Field"; false when it is not one.
bool kinds_SplitDecorated(const VString& inName, VString& outTable, VString& outField)
{
    const std::string text = inName.ToStdString();
    if (text.size() < 2 || text[0] != '[')
        return false;
    const size_t close = text.find(']', 1);
    if (close == std::string::npos)
        return false;
    outTable.FromStdString(text.substr(1, close - 1));
    outField.FromStdString(text.substr(close + 1));
    return !outTable.IsEmpty();
}

// Visits every field-reference token of the method: inVisit(T, F, bytes of
// the stored token) for each.
template <typename Visit>
void kinds_ForEachFieldToken(const V8ZTokens& inTokens, Visit inVisit)
{
    for (int n = 1; n <= inTokens.GetCount(); ++n) {
        calcrec** line = inTokens.GetLine(n);
        if (line == nullptr || *line == nullptr)
            continue;
        champoper token;
        short pos = 0;
        for (;;) {
            const short start = pos;
            getchampWithComment(line, &token, &pos);
            if (token.kind == plusrien || pos <= start)
                break;
            if (token.kind != xcritere)
                continue;
            int16_t field = 0, table = 0;
            std::memcpy(&field, token.payload, 2);
            std::memcpy(&table, token.payload + 2, 2);
            uint8_t* stored = reinterpret_cast<uint8_t*>(*line) + kCalcHeaderSize + start;
            inVisit(int32_t(table), int32_t(field), stored);
        }
    }
}

}   // namespace

// ---------------------------------------------------------------------------
// Methods

VAbstract8ZMethod::VAbstract8ZMethod(V8ZDatabase* inDatabase, int32_t inID, const VString& inKind)
    : V8ZObject(inKind, inDatabase, inID)
{
    (void)LoadTableMap();
}

bool VAbstract8ZMethod::LoadTableMap()
{
    V8ZRepository_resource* repository = kinds_Repository(fDatabase);
    if (repository == nullptr || fID == 0)
        return false;
    int16_t err = 0;
    VRefPtr<V8ZTokens> tokens = AdoptRef(repository->RetainTokensByID(fID, &err));
    if (!tokens)
        return false;
    fTableMap.clear();
    kinds_ForEachFieldToken(*tokens, [this](int32_t inTable, int32_t inField, uint8_t*) {
        VDB8ZTableProxy* table = fDatabase->GetCritHandle(short(inTable));
        if (table == nullptr || fTableMap.count({inTable, inField}) != 0)
            return;
        VString name;
        if (inField == 0)
            VDB8ZTableProxy::GetName(table, name);
        else
            name = kinds_DecoratedFieldName(table, int16_t(inField));
        fTableMap.emplace(std::make_pair(inTable, inField), name);
    });
    return !fTableMap.empty();
}

bool VAbstract8ZMethod::CheckDependencies() const { return VDBMover::sCopyDependencies && !fTableMap.empty(); }

void VAbstract8ZMethod::BuildDependenciesList()
{
    if (fDatabase == nullptr)
        return;
    // The objects listed before belong to the shared registry, which frees them.
    GetOrCreateDependencies()->clear();
    // The tables the method names (not through one of their fields).
    for (const auto& [key, name] : fTableMap) {
        if (key.second != 0 || fDatabase->GetCritHandle(short(key.first)) == nullptr)
            continue;
        V8ZObject* table = new V8ZTable(fDatabase, key.first);
        AddDependency(table);
    }
}

bool VAbstract8ZMethod::SaveTableMapToStream(VStream& ioStream) const
{
    const uint8_t flag = fTableMap.empty() ? 0 : 1;
    if (ioStream.PutData(&flag, 1) != VE_OK)
        return false;
    if (flag == 0)
        return true;
    VValueBag bag;
    for (const auto& [key, name] : fTableMap) {
        VRefPtr<VValueBag> entry = AdoptRef(new VValueBag);
        (void)entry->SetLong(MoverBagKeys::id, key.first);
        (void)entry->SetLong(MoverBagKeys::field_id, key.second);
        (void)entry->SetString(MoverBagKeys::name, name);
        (void)bag.AddElement(MoverBagKeys::table_map, entry.Get());
    }
    return bag.WriteToStream(&ioStream) == VE_OK;
}

bool VAbstract8ZMethod::RestoreTableMapFromStream(VStream& ioStream)
{
    fTableMap.clear();
    uint8_t flag = 0;
    if (ioStream.GetData(&flag, 1) != VE_OK || flag == 0)
        return true;
    VValueBag bag;
    if (bag.ReadFromStream(&ioStream) != VE_OK)
        return false;
    const VBagArray* entries = bag.GetElements(MoverBagKeys::table_map);
    for (VIndex i = 1; entries != nullptr && i <= entries->GetCount(); ++i) {
        const VValueBag* entry = entries->GetNth(i);
        int32_t table = 0, field = 0;
        VString name;
        (void)entry->GetLong(MoverBagKeys::id, table);
        (void)entry->GetLong(MoverBagKeys::field_id, field);
        (void)entry->GetString(MoverBagKeys::name, name);
        fTableMap.emplace(std::make_pair(table, field), name);
    }
    return true;
}

bool VAbstract8ZMethod::LoadData(VMoverPayload& outPayload)
{
    V8ZRepository_resource* repository = kinds_Repository(fDatabase);
    if (repository == nullptr)
        return false;
    procrec record;
    std::memset(&record, 0, sizeof record);
    if (IsProjectMethod()) {
        VMethodList_resource* catalogue = kinds_Catalogue(fDatabase);
        VRefPtr<VMethodInfo> info = AdoptRef(catalogue != nullptr ? catalogue->RetainMethodInfo(fID) : nullptr);
        if (auto* legacy = dynamic_cast<VMethodInfo_resource*>(info.Get())) {
            legacy->GetLegacyInfo(record);
            if (fName.IsEmpty())
                legacy->GetName(fName);
            if (fDatabase->IsComponent() && !legacy->IsExported())
                return false;
        }
    }
    int16_t err = 0;
    VRefPtr<V8ZTokens> tokens = AdoptRef(repository->RetainTokensByID(fID, &err));
    VMemoryBuffer<> code;
    if (!tokens || !tokens->Pack(code, true, false) || code.GetDataSize() > size_t(INT32_MAX))
        return false;
    VPtrStream stream;
    if (stream.OpenWriting() != VE_OK)
        return false;
    (void)stream.PutLong(int32_t(kMethodTag));
    if (IsProjectMethod())
        (void)stream.PutData(&record, kRecordSize);
    (void)stream.PutLong(int32_t(code.GetDataSize()));
    (void)stream.PutData(code.GetDataPtr(), code.GetDataSize());
    (void)ExportCommentToStream(VCommentManager::kMethodComment, fID, stream);
    (void)SaveTableMapToStream(stream);
    (void)stream.CloseWriting();
    outPayload.Clear();
    return stream.GetLastError() == VE_OK && outPayload.AddData(stream.GetDataPtr(), stream.GetDataSize());
}

bool VAbstract8ZMethod::_ReadPayload(Parts& outParts) const
{
    VConstPtrStream stream(fPayload.GetDataPtr(), fPayload.GetDataSize());
    if (fPayload.IsEmpty() || stream.OpenReading() != VE_OK)
        return false;
    if (uint32_t(stream.GetLong()) != kMethodTag || stream.GetLastError() != VE_OK)
        return false;
    if (IsProjectMethod()) {
        if (stream.GetRemaining() < int64_t(kRecordSize) || stream.GetData(outParts.fRecord, kRecordSize) != VE_OK)
            return false;
        outParts.fHasRecord = true;
    }
    const int32_t length = stream.GetLong();
    if (stream.GetLastError() != VE_OK || length <= 0 || int64_t(length) > stream.GetRemaining())
        return false;
    outParts.fCode.resize(size_t(length));
    if (stream.GetData(outParts.fCode.data(), outParts.fCode.size()) != VE_OK)
        return false;
    outParts.fCommentAt = size_t(stream.GetPos());
    return true;
}

bool VAbstract8ZMethod::CheckPayload() const
{
    Parts parts;
    if (!_ReadPayload(parts))
        return false;
    short err = 0;
    VRefPtr<V8ZTokens> tokens = AdoptRef(V8ZTokens::CreateTokens(parts.fCode.data(), parts.fCode.size(), &err));
    return tokens && err == 0;
}

bool VAbstract8ZMethod::SaveData(V8ZDatabase* inTarget, bool inWithDependencies, bool)
{
    V8ZDatabase* target = nullptr;
    if (bool ended = false; _SaveEndsEarly(inTarget, target, ended))
        return ended;
    VMethodList_resource* catalogue = kinds_Catalogue(target);
    V8ZRepository_resource* repository = kinds_Repository(target);
    const int32_t action = int32_t(fActionType);
    if (IsProjectMethod() && (_UsesExisting())) {
        fID = catalogue != nullptr ? catalogue->GetMethodIDFromName(fName) : 0;
        return fSaved;
    }
    if (repository == nullptr || (IsProjectMethod() && catalogue == nullptr))
        return false;
    Parts parts;
    if (!_ReadPayload(parts))
        return false;
    short tokenError = 0;
    VRefPtr<V8ZTokens> tokens = AdoptRef(V8ZTokens::CreateTokens(parts.fCode.data(), parts.fCode.size(), &tokenError));
    if (!tokens || tokenError != 0)
        return false;
    // Replace: the target's method of that name goes first.
    if (IsProjectMethod() && action == mover_action::kReplace) {
        const int32_t existing = catalogue->GetMethodIDFromName(fName);
        if (existing != 0) {
            if (repository->DeleteMethod(existing) != 0 || !catalogue->Remove(existing, nullptr))
                return false;
        }
    }
    // The table map follows the comment: read it now, so that the
    // references are renumbered before the code is written once.
    const uint8_t* rest = static_cast<const uint8_t*>(fPayload.GetDataPtr()) + parts.fCommentAt;
    const size_t restSize = fPayload.GetDataSize() - parts.fCommentAt;
    {
        VConstPtrStream skip(rest, restSize);
        if (skip.OpenReading() == VE_OK) {
            (void)skip.GetLong();
            const int32_t count = skip.GetLong();
            if (skip.GetLastError() != VE_OK || count < 0 || count > skip.GetRemaining() ||
                skip.SetPos(skip.GetPos() + count) != VE_OK || !RestoreTableMapFromStream(skip))
                fTableMap.clear();
        }
    }
    if (inWithDependencies) {
        _SaveTableDependencies(target);
        (void)_Renumber(*tokens, target);
    }
    int32_t id = 0;
    if (repository->CreateProjectMethod(id) != 0 || id == 0)
        return false;
    if (repository->SaveMethod(id, tokens.Get()) != 0) {
        (void)repository->DeleteMethod(id);
        return false;
    }
    if (IsProjectMethod()) {
        VString name;
        if (!GetUniqueName(name, target) || name.IsEmpty()) {
            (void)repository->DeleteMethod(id);
            return false;
        }
        procrec record;
        std::memcpy(&record, parts.fRecord, kRecordSize);
        std::string legacy;
        if (!name.ToBlock(legacy, VTC_MacOSAnsi))
            legacy = name.ToStdString();
        legacy.resize(std::min<size_t>(legacy.size(), sizeof record.name));
        record.nameLength = uint8_t(legacy.size());
        std::memset(record.name, 0, sizeof record.name);
        std::memcpy(record.name, legacy.data(), legacy.size());
        record.id = id;
        if (!catalogue->AddMethodWithLegacyInfo(id, record, nullptr)) {
            (void)repository->DeleteMethod(id);
            return false;
        }
        fName = name;
        // The Explorer's method lists show the new method.
        UpdateProcInList(id, 1, 0, 0);
    }
    fID = id;
    fWrittenInto = target;
    V8ZDatabase* source = fDatabase;
    fDatabase = target;
    VConstPtrStream comment(rest, restSize);
    if (comment.OpenReading() == VE_OK)
        (void)ImportCommentFromStream(comment, VCommentManager::kMethodComment, id);
    (void)source;
    fPayload.Clear();
    fSaved = true;
    return fSaved;
}

bool VAbstract8ZMethod::UndoSave()
{
    if (!fSaved || fWrittenInto == nullptr)
        return false;
    V8ZRepository_resource* repository = kinds_Repository(fWrittenInto);
    VMethodList_resource* catalogue = kinds_Catalogue(fWrittenInto);
    bool ok = repository != nullptr && repository->DeleteMethod(fID) == 0;
    if (IsProjectMethod() && catalogue != nullptr)
        ok = catalogue->Remove(fID, nullptr) && ok;
    fSaved = false;
    fWrittenInto = nullptr;
    return ok;
}

void VAbstract8ZMethod::_SaveTableDependencies(V8ZDatabase* inTarget)
{
    if (fDependencies == nullptr)
        return;
    for (V8ZObject* dependency : *fDependencies) {
        if (!dependency->IsTable())
            continue;
        if (!dependency->IsSaved())
            (void)dependency->SaveData(inTarget, false, false);
        if (dependency->GetID() > 0 && int32_t(dependency->GetActionType()) > mover_action::kUseExisting)
            fTablesInTarget[dependency->GetSourceID()] = dependency->GetID();
    }
}

bool VAbstract8ZMethod::SaveDependenciesData(V8ZDatabase* inTarget)
{
    if (inTarget == nullptr)
        return false;
    _SaveTableDependencies(inTarget);
    if (fDependencies == nullptr && fTableMap.empty())
        return false;
    V8ZRepository_resource* repository = kinds_Repository(inTarget);
    if (repository == nullptr)
        return false;
    int16_t err = 0;
    VRefPtr<V8ZTokens> tokens = AdoptRef(repository->RetainTokensByID(fID, &err));
    return tokens && _Renumber(*tokens, inTarget) && repository->SaveMethod(fID, tokens.Get()) == 0;
}

bool VAbstract8ZMethod::_Renumber(V8ZTokens& ioTokens, V8ZDatabase* inTarget) const
{
    if (fTableMap.empty() || inTarget == nullptr)
        return false;
    bool changed = false;
    kinds_ForEachFieldToken(ioTokens, [&](int32_t inTable, int32_t inField, uint8_t* ioStored) {
        VString tableName;
        const auto tableEntry = fTableMap.find({inTable, 0});
        const auto fieldEntry = fTableMap.find({inTable, inField});
        VString fieldPart;
        if (inField > 0 && fieldEntry != fTableMap.end()) {
            if (!kinds_SplitDecorated(fieldEntry->second, tableName, fieldPart))
                tableName.Clear();
        }
        if (tableName.IsEmpty() && tableEntry != fTableMap.end())
            tableName = tableEntry->second;
        const auto moved = fTablesInTarget.find(inTable);
        if (tableName.IsEmpty() && moved == fTablesInTarget.end())
            return;   // a reference the source could not name keeps its numbers
        const short newTable =
            moved != fTablesInTarget.end() ? short(moved->second) : inTarget->FindTableNoByName(tableName);
        if (newTable <= 0)
            return;
        int16_t newField = int16_t(inField);
        if (inField > 0 && !fieldPart.IsEmpty()) {
            VDB8ZTableProxy* proxy = inTarget->GetCritHandle(newTable);
            const short found = proxy != nullptr ? proxy->FindFieldNoByName(fieldPart) : 0;
            if (found > 0)
                newField = found;
        }
        if (newTable != inTable) {
            const int16_t value = newTable;
            std::memcpy(ioStored + 4, &value, 2);
            changed = true;
        }
        if (newField != inField) {
            std::memcpy(ioStored + 2, &newField, 2);
            changed = true;
        }
    });
    return changed;
}

V8ZProjectMethod::V8ZProjectMethod(V8ZDatabase* inDatabase, int32_t inID)
    : VAbstract8ZMethod(inDatabase, inID, VString(DBMOVER_SCRAP_KIND_EDITOR_METHOD))
{
    VMethodList_resource* catalogue = kinds_Catalogue(inDatabase);
    if (catalogue != nullptr && inID != 0)
        (void)catalogue->GetMethodName(inID, fName);
}

bool V8ZProjectMethod::AlreadyExists(V8ZDatabase* inTarget)
{
    VMethodList_resource* catalogue = kinds_Catalogue(inTarget != nullptr ? inTarget : fDatabase);
    return catalogue != nullptr && catalogue->GetMethodIDFromName(fName) != 0;
}

bool V8ZProjectMethod::GetUniqueName(VString& outName, V8ZDatabase* inTarget)
{
    VMethodList_resource* catalogue = kinds_Catalogue(inTarget != nullptr ? inTarget : fDatabase);
    if (catalogue == nullptr)
        return false;
    outName = mover_UniqueName(fName, kMoverNameLimit_Method, [catalogue](const VString& inName) {
        return catalogue->GetMethodIDFromName(inName) != 0;
    });
    return !outName.IsEmpty();
}

// ---------------------------------------------------------------------------
// Choice lists

VEnumManager* mover_RetainListManager(V8ZDatabase* inDatabase)
{
    if (inDatabase == nullptr)
        return nullptr;
    if (VEnumManager* manager = VEnumManager::RetainManager(inDatabase))
        return manager;
    return VEnumManager_resource::Create(inDatabase);
}

V8ZList::V8ZList(V8ZDatabase* inDatabase, int32_t inID)
    : V8ZObject(VString(DBMOVER_SCRAP_KIND_TOOLBOX_LIST), inDatabase, inID)
{
    if (inDatabase == nullptr || inID <= 0)
        return;
    VRefPtr<VEnumManager> lists = AdoptRef(mover_RetainListManager(inDatabase));
    if (lists)
        (void)lists->FindByID(inID, fName);
}

bool V8ZList::LoadData(VMoverPayload& outPayload)
{
    VRefPtr<VEnumManager> lists = AdoptRef(mover_RetainListManager(fDatabase));
    if (!lists)
        return false;
    VRefPtr<VTree> tree = AdoptRef(lists->CreateVTreeFromEnum(fID));
    if (!tree)
        return false;
    VValueBag bag;
    tree->SaveToBag_v11(bag);
    std::vector<uint8_t> bytes;
    outPayload.Clear();
    return bag.WriteToBytes(bytes) && outPayload.AddData(bytes.data(), bytes.size());
}

bool V8ZList::CheckPayload() const
{
    VValueBag bag;
    VRefPtr<VTree> tree = AdoptRef(new VTree);
    return !fPayload.IsEmpty() && bag.ReadFromBytes(fPayload.GetDataPtr(), fPayload.GetDataSize()) &&
           tree->LoadFromBag_v11(bag);
}

bool V8ZList::AlreadyExists(V8ZDatabase* inTarget)
{
    VRefPtr<VEnumManager> lists = AdoptRef(mover_RetainListManager(inTarget != nullptr ? inTarget : fDatabase));
    int number = 0;
    return lists && lists->FindByName(fName, &number);
}

bool V8ZList::GetUniqueName(VString& outName, V8ZDatabase* inTarget)
{
    VRefPtr<VEnumManager> lists = AdoptRef(mover_RetainListManager(inTarget != nullptr ? inTarget : fDatabase));
    if (!lists)
        return false;
    VEnumManager* manager = lists.Get();
    outName = mover_UniqueName(fName, kMoverNameLimit_List, [manager](const VString& inName) {
        int number = 0;
        return manager->FindByName(inName, &number);
    });
    return !outName.IsEmpty();
}

bool V8ZList::SaveData(V8ZDatabase* inTarget, bool, bool)
{
    V8ZDatabase* target = nullptr;
    if (bool ended = false; _SaveEndsEarly(inTarget, target, ended))
        return ended;
    const int32_t action = int32_t(fActionType);
    VRefPtr<VEnumManager> lists = AdoptRef(mover_RetainListManager(target));
    if (!lists)
        return false;
    if (_UsesExisting()) {
        int number = 0;
        fID = lists->FindByName(fName, &number) ? number : 0;
        return fSaved;
    }
    VValueBag bag;
    VRefPtr<VTree> tree = AdoptRef(new VTree);
    if (!bag.ReadFromBytes(fPayload.GetDataPtr(), fPayload.GetDataSize()) || !tree->LoadFromBag_v11(bag))
        return false;
    if (action == mover_action::kReplace) {
        int existing = 0;
        if (lists->FindByName(fName, &existing) && !lists->Delete(existing, nullptr))
            return false;
    }
    VString name;
    if (!GetUniqueName(name, target))
        return false;
    int number = -1;
    if (lists->SaveByName(tree.Get(), name, nullptr, &number) != 0 || number <= 0)
        return false;
    fName = name;
    fID = number;
    fDatabase = target;
    fWrittenInto = target;
    UpdateListsInList(number, false);
    fPayload.Clear();
    fSaved = true;
    return true;
}

bool V8ZList::UndoSave()
{
    if (!fSaved || fWrittenInto == nullptr)
        return false;
    VRefPtr<VEnumManager> lists = AdoptRef(mover_RetainListManager(fWrittenInto));
    const bool ok = lists && lists->Delete(fID, nullptr);
    fSaved = false;
    fWrittenInto = nullptr;
    return ok;
}

// ---------------------------------------------------------------------------
// Forms

namespace {

constexpr uint32_t kFormTag = 0x464F385A;   // "FO8Z"
constexpr size_t kFormRecordSize = sizeof(rform);

// The binary form list of a table (0: the project's), or null.
VFormList_resource* forms_List(V8ZDatabase* inDatabase, int32_t inTable)
{
    if (inDatabase == nullptr)
        return nullptr;
    if (inTable <= 0)
        return dynamic_cast<VFormList_resource*>(inDatabase->GetProjectFormList());
    VDB8ZTableProxy* table = inDatabase->GetCritHandle(short(inTable));
    return table != nullptr ? dynamic_cast<VFormList_resource*>(table->GetFormList()) : nullptr;
}

// The position (from 1) of the form of that number, 0 when absent.
int32_t forms_PositionOf(const VFormList_resource& inList, int32_t inID)
{
    for (int32_t n = 1; n <= inList.GetCount(); ++n)
        if (inList.GetNthFormID(n) == inID)
            return n;
    return 0;
}

// The number of the form of exactly that name (no wildcard), 0 when absent.
int32_t forms_IDOfName(const VFormList_resource& inList, const VString& inName)
{
    for (int32_t n = 1; n <= inList.GetCount(); ++n)
        if (inList.GetNthFormName(n) == inName)
            return inList.GetNthFormID(n);
    return 0;
}

// The target table of a form whose source table had that name: the
// target's table of the same name, 0 (a project form) when it has none.
int32_t forms_TargetTable(V8ZDatabase* inTarget, int32_t inSourceTable, const VString& inTableName)
{
    if (inSourceTable <= 0 || inTableName.IsEmpty())
        return 0;
    const short found = inTarget->FindTableNoByName(inTableName);
    return found > 0 ? int32_t(found) : 0;
}

// The objects a walk visits: each start object and what follows it in
// the walk up to its stop (null: the end of its chain): the pages of a
// document, or form objects copied from one, each with its contents.
struct forms_Chains {
    std::vector<std::pair<::LayoutObject*, ::LayoutObject*>> fStarts;

    forms_Chains(VIFFLayoutContent& inDocument)   // NOLINT: a document is its pages
    {
        for (int16_t page = 0; page <= inDocument.GetLastPage(); ++page)
            fStarts.emplace_back(inDocument.GetFirstObject(page), nullptr);
    }
    explicit forms_Chains(::LayoutObject* inFirst) { fStarts.emplace_back(inFirst, nullptr); }
    explicit forms_Chains(const std::vector<::LayoutObject*>& inObjects)
    {
        for (::LayoutObject* object : inObjects)
            fStarts.emplace_back(object, object->GetNextObject());
    }

    template <typename Visit>
    void ForEach(Visit inVisit) const
    {
        for (const auto& [start, stop] : fStarts)
            for (LayoutObjectIterator it(start, false, true, true);
                 it.GetCurrent() != nullptr && it.GetCurrent() != stop; it.Advance())
                inVisit(it.GetCurrent());
    }
};

// Visits the object method number of every object of a stored form that
// has one (inVisit may change it).
template <typename Visit>
void forms_ForEachObjectMethod(const forms_Chains& inChains, Visit inVisit)
{
    inChains.ForEach([&](::LayoutObject* inObject) {
        if (int32_t* method = VIFFMethodOf(inObject); method != nullptr && *method != 0)
            inVisit(*method);
    });
}

// Visits the named entry filter ("|" and the filter's name) of every
// entry object of a stored form (inVisit may change the name).
template <typename Visit>
void forms_ForEachNamedFilter(const forms_Chains& inChains, Visit inVisit)
{
    inChains.ForEach([&](::LayoutObject* inObject) {
        auto* editable = dynamic_cast<EditableObject*>(inObject);
        if (editable == nullptr || editable->fEntryFilter.GetLength() < 2 ||
            editable->fEntryFilter.GetUniChar(1) != '|')
            return;
        VString name;
        editable->fEntryFilter.GetSubString(2, editable->fEntryFilter.GetLength() - 1, name);
        if (inVisit(name)) {
            VString changed("|");
            changed.AppendString(name);
            editable->fEntryFilter = changed;
        }
    });
}

// Visits the help tip of every entry object of a stored form that names a
// numbered tip (inVisit may change the number).
template <typename Visit>
void forms_ForEachNumberedTip(const forms_Chains& inChains, Visit inVisit)
{
    inChains.ForEach([&](::LayoutObject* inObject) {
        auto* editable = dynamic_cast<EditableObject*>(inObject);
        if (editable == nullptr || !editable->fHelpTip || editable->fHelpTip->GetList() != 0 ||
            editable->fHelpTip->GetNumber() < 1)
            return;
        int32_t number = editable->fHelpTip->GetNumber();
        if (inVisit(number))
            editable->fHelpTip = AdoptRef(VTipRef::CreateOldTipRef(number));
    });
}

const VValueBag::StKey kFontStyleSheet{"font_stylesheet"};

// Visits the style sheet every object's font names (inVisit may change
// the number; the object then gets a font description of its own, since
// objects read from one stored form may share theirs).
template <typename Visit>
void forms_ForEachStyleSheet(const forms_Chains& inChains, Visit inVisit)
{
    inChains.ForEach([&](::LayoutObject* inObject) {
        VIFFDescriptions* descriptions = VIFFDescriptionsOf(inObject);
        int32_t sheet = -1;
        if (descriptions == nullptr || !descriptions->font || !descriptions->font->GetLong(kFontStyleSheet, sheet) ||
            sheet < 0)
            return;
        if (!inVisit(sheet))
            return;
        VRefPtr<VValueBag> own = AdoptRef(descriptions->font->Clone());
        (void)own->SetLong(kFontStyleSheet, sheet);
        descriptions->font = own;
    });
}

// Visits the choice, required and excluded lists of every entry object's
// attributes (inVisit may change each number).
template <typename Visit>
void forms_ForEachChoiceList(const forms_Chains& inChains, Visit inVisit)
{
    inChains.ForEach([&](::LayoutObject* inObject) {
        VIFFDescriptions* descriptions = VIFFDescriptionsOf(inObject);
        saisieatt** attributes = descriptions != nullptr ? descriptions->GetAttributes() : nullptr;
        if (attributes == nullptr || *attributes == nullptr)
            return;
        for (int16_t* list : {&(*attributes)->choiceList, &(*attributes)->requiredList, &(*attributes)->excludedList}) {
            int32_t number = *list;
            if (number > 0 && inVisit(number))
                *list = int16_t(number);
        }
    });
}

// Visits the library picture number of every library picture object of a
// stored form (inVisit may change the number and the name).
template <typename Visit>
void forms_ForEachLibraryPicture(const forms_Chains& inChains, Visit inVisit)
{
    inChains.ForEach([&](::LayoutObject* inObject) {
        auto* image = dynamic_cast<LibraryImageObject*>(inObject);
        if (image == nullptr || image->IsURL() || image->GetPictID() < 1)
            return;
        int32_t number = image->GetPictID();
        VString name = image->GetPictName();
        if (inVisit(number, name)) {
            image->SetPictID(int16_t(number));
            image->SetPictName(name);
        }
    });
}

// Visits the named display format ("|" and the format's name) of every
// variable and field object (inVisit may change the name).
template <typename Visit>
void forms_ForEachNamedFormat(const forms_Chains& inChains, Visit inVisit)
{
    inChains.ForEach([&](::LayoutObject* inObject) {
        auto* editable = dynamic_cast<EditableObject*>(inObject);
        if (editable == nullptr ||
            (dynamic_cast<VarObject*>(inObject) == nullptr && dynamic_cast<FieldObject*>(inObject) == nullptr) ||
            !DisplayFormatIsString(editable->fFormat))
            return;
        VString text;
        DisplayFormatToVString(editable->fFormat, text);
        if (text.GetLength() < 2 || text.GetUniChar(1) != '|')
            return;
        VString name;
        text.GetSubString(2, text.GetLength() - 1, name);
        if (inVisit(name)) {
            VString changed("|");
            changed.AppendString(name);
            VStringToDisplayFormat(changed, editable->fFormat);
        }
    });
}

// Visits the picture file of the Resources folder that the format of
// every picture button, 3D button, check box and radio button and picture
// pop-up menu names (inVisit may change its path).
template <typename Visit>
void forms_ForEachPictureFile(const forms_Chains& inChains, Visit inVisit)
{
    inChains.ForEach([&](::LayoutObject* inObject) {
        auto* editable = dynamic_cast<EditableObject*>(inObject);
        if (editable == nullptr || !DisplayFormatIsString(editable->fFormat))
            return;
        int element = 0;
        switch (inObject->GetObjectKind()) {
            case 15:
            case 21:
            case 23:
                element = 2;
                break;
            case 18:
            case 29:
                element = 3;
                break;
            default:
                return;
        }
        const VString reference = editable->GetFormatNthString(element);
        short prefix = 0;
        if (reference.GetLength() < 2 ||
            V8ZPictureProxy::GetProxyKindFromURL(reference, prefix) != V8ZPictureProxy::kKind_ResourceFile ||
            V8ZPictureProxy::Is8ZRessourceFolderURL(reference))
            return;
        VString path = reference;
        if (!V8ZPictureProxy::RemoveURLTag(path) || path.IsEmpty())
            return;
        if (inVisit(path))
            editable->SetFormatNthString(
                V8ZPictureProxy::MakePictureProxyURL(V8ZPictureProxy::kKind_ResourceFile, path, prefix == 1), element,
                element, VString());
    });
}

// The design objects form objects use, each once: their object methods
// (with inWithMethods, named inMethodsName) and, when dependencies are
// copied, the entry filters and display formats they name, their numbered
// help tips, choice lists, library pictures and style sheets.
void forms_CollectDependencies(const forms_Chains& inChains, V8ZDatabase* inDatabase, bool inWithMethods,
                               const VString& inMethodsName, const std::function<void(V8ZObject*)>& inAdd)
{
    auto once = [](std::vector<int32_t>& ioSeen, int32_t inValue) {
        if (std::find(ioSeen.begin(), ioSeen.end(), inValue) != ioSeen.end())
            return false;
        ioSeen.push_back(inValue);
        return true;
    };
    if (inWithMethods) {
        std::vector<int32_t> methods;
        forms_ForEachObjectMethod(inChains, [&](int32_t& ioMethod) { (void)once(methods, ioMethod); });
        for (int32_t id : methods) {
            V8ZObject* method = new V8ZMethod(inDatabase, id);
            method->SetName(inMethodsName);
            inAdd(method);
        }
    }
    if (!VDBMover::sCopyDependencies)
        return;
    VRefPtr<VFilterManager> filters = small_Filters(inDatabase);
    std::vector<int32_t> used, formats;
    forms_ForEachNamedFilter(inChains, [&](VString& ioName) {
        const int32_t id = filters ? filters->FindIndex(ioName) : 0;
        if (id > 0)
            (void)once(used, id);
        return false;
    });
    forms_ForEachNamedFormat(inChains, [&](VString& ioName) {
        const int32_t id = filters ? filters->FindIndex(ioName) : 0;
        if (id > 0)
            (void)once(formats, id);
        return false;
    });
    for (int32_t id : used)
        inAdd(new V8ZFilter(VString(DBMOVER_SCRAP_KIND_TOOLBOX_FILTER), inDatabase, id));
    for (int32_t id : formats)
        inAdd(new V8ZFormat(inDatabase, id));
    // A numbered tip once, built from the first reference to it.
    std::vector<int32_t> tips;
    inChains.ForEach([&](::LayoutObject* inObject) {
        auto* editable = dynamic_cast<EditableObject*>(inObject);
        if (editable == nullptr || !editable->fHelpTip || editable->fHelpTip->GetList() != 0 ||
            editable->fHelpTip->GetNumber() < 1 || !once(tips, editable->fHelpTip->GetNumber()))
            return;
        inAdd(new V8ZTip(inDatabase, editable->fHelpTip.Get()));
    });
    // Numbers no object of the kind has bring nothing.
    auto addNamed = [&inAdd](V8ZObject* inObject) {
        if (inObject->GetName().IsEmpty())
            delete inObject;
        else
            inAdd(inObject);
    };
    std::vector<int32_t> lists;
    forms_ForEachChoiceList(inChains, [&](int32_t& ioList) {
        (void)once(lists, ioList);
        return false;
    });
    for (int32_t number : lists)
        addNamed(new V8ZList(inDatabase, number));
    std::vector<int32_t> pictures;
    forms_ForEachLibraryPicture(inChains, [&](int32_t& ioNumber, VString&) {
        (void)once(pictures, ioNumber);
        return false;
    });
    for (int32_t number : pictures)
        addNamed(new V8ZPict(inDatabase, number));
    std::vector<int32_t> sheets;
    forms_ForEachStyleSheet(inChains, [&](int32_t& ioSheet) {
        (void)once(sheets, ioSheet);
        return false;
    });
    for (int32_t id : sheets)
        addNamed(new V8ZStyleSheet(inDatabase, id));
    // The fields that field objects show, by their names.
    std::vector<std::pair<int32_t, int32_t>> fields;
    inChains.ForEach([&](::LayoutObject* inObject) {
        auto* field = dynamic_cast<FieldObject*>(inObject);
        if (field == nullptr || field->fTableNumber <= 0 || field->fFieldNumber <= 0)
            return;
        const std::pair<int32_t, int32_t> key{field->fTableNumber, field->fFieldNumber};
        if (std::find(fields.begin(), fields.end(), key) == fields.end())
            fields.push_back(key);
    });
    for (const auto& [table, field] : fields)
        addNamed(new V8ZField(inDatabase, table, field));
    std::vector<std::string> files;
    forms_ForEachPictureFile(inChains, [&](VString& ioPath) {
        std::string relative;
        if (V8ZPictureFile::NormalisePath(ioPath, relative) &&
            std::find(files.begin(), files.end(), relative) == files.end())
            files.push_back(relative);
        return false;
    });
    for (const std::string& path : files)
        addNamed(new V8ZPictureFile(inDatabase, VString(path.c_str())));
}

// What the saves of form objects' dependencies changed: the numbers and
// names the pasted objects must name instead of the source's.
struct forms_Renames {
    std::map<int32_t, int32_t> fMethods;
    std::map<std::string, VString> fFilters;   // source name to target name
    std::map<std::string, VString> fFormats;
    std::map<int32_t, int32_t> fTips, fSheets, fLists;
    std::map<int32_t, std::pair<int32_t, VString>> fPictures;                     // number and name
    std::map<std::string, VString> fPictureFiles;                                 // source path to target path
    std::map<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>> fFields;   // table and field

    bool IsEmpty() const
    {
        return fMethods.empty() && fFilters.empty() && fFormats.empty() && fTips.empty() && fSheets.empty() &&
               fLists.empty() && fPictures.empty() && fPictureFiles.empty() && fFields.empty();
    }
    // Notes what the saved (or standing-in) dependency is called in the target.
    void Note(const V8ZObject& inSaved)
    {
        const int32_t id = inSaved.GetID(), source = inSaved.GetSourceID();
        if (const auto* field = dynamic_cast<const V8ZField*>(&inSaved)) {
            if (field->GetTableNumber() > 0 && id > 0 &&
                (field->GetTableNumber() != field->GetSourceTable() || id != source))
                fFields[{field->GetSourceTable(), source}] = {field->GetTableNumber(), id};
        } else if (inSaved.GetKind() == VString(DBMOVER_SCRAP_KIND_PICTURE_FILE)) {
            std::string path;
            if (inSaved.GetName() != inSaved.GetSourceName() &&
                V8ZPictureFile::NormalisePath(inSaved.GetSourceName(), path))
                fPictureFiles[path] = inSaved.GetName();
        } else if (inSaved.IsPicture()) {
            if (id > 0 && (id != source || inSaved.GetName() != inSaved.GetSourceName()))
                fPictures[source] = {id, inSaved.GetName()};
        } else if (inSaved.IsTip() || inSaved.IsStyleSheet() || inSaved.IsList()) {
            std::map<int32_t, int32_t>& numbers = inSaved.IsTip() ? fTips : inSaved.IsList() ? fLists : fSheets;
            if (id >= 0 && id != source)
                numbers[source] = id;
        } else if (inSaved.IsFilter()) {
            if (inSaved.GetName() != inSaved.GetSourceName())
                (inSaved.IsFormat() ? fFormats : fFilters)[inSaved.GetSourceName().ToStdString()] = inSaved.GetName();
        } else if (inSaved.IsScript()) {
            fMethods[source] = id;
        }
    }
};

// Points the form objects at the numbers and names of the target.
void forms_Rewrite(const forms_Chains& inChains, const forms_Renames& inRenames)
{
    forms_ForEachObjectMethod(inChains, [&inRenames](int32_t& ioMethod) {
        if (const auto found = inRenames.fMethods.find(ioMethod); found != inRenames.fMethods.end())
            ioMethod = found->second;
    });
    auto rename = [](const std::map<std::string, VString>& inNames) {
        return [&inNames](VString& ioName) {
            const auto found = inNames.find(ioName.ToStdString());
            if (found == inNames.end())
                return false;
            ioName = found->second;
            return true;
        };
    };
    forms_ForEachNamedFilter(inChains, rename(inRenames.fFilters));
    forms_ForEachNamedFormat(inChains, rename(inRenames.fFormats));
    // A number of the source given its number in the target.
    auto renumber = [](const std::map<int32_t, int32_t>& inNumbers) {
        return [&inNumbers](int32_t& ioNumber) {
            const auto found = inNumbers.find(ioNumber);
            if (found == inNumbers.end())
                return false;
            ioNumber = found->second;
            return true;
        };
    };
    forms_ForEachNumberedTip(inChains, renumber(inRenames.fTips));
    forms_ForEachStyleSheet(inChains, renumber(inRenames.fSheets));
    forms_ForEachChoiceList(inChains, renumber(inRenames.fLists));
    inChains.ForEach([&inRenames](::LayoutObject* inObject) {
        auto* field = dynamic_cast<FieldObject*>(inObject);
        if (field == nullptr)
            return;
        const auto found = inRenames.fFields.find({field->fTableNumber, field->fFieldNumber});
        if (found == inRenames.fFields.end())
            return;
        field->fTableNumber = int16_t(found->second.first);
        field->fFieldNumber = int16_t(found->second.second);
    });
    forms_ForEachPictureFile(inChains, [&inRenames](VString& ioPath) {
        std::string path;
        if (!V8ZPictureFile::NormalisePath(ioPath, path))
            return false;
        const auto found = inRenames.fPictureFiles.find(path);
        if (found == inRenames.fPictureFiles.end())
            return false;
        ioPath = found->second;
        return true;
    });
    forms_ForEachLibraryPicture(inChains, [&inRenames](int32_t& ioNumber, VString& ioName) {
        const auto found = inRenames.fPictures.find(ioNumber);
        if (found == inRenames.fPictures.end())
            return false;
        ioNumber = found->second.first;
        ioName = found->second.second;
        return true;
    });
}

}   // namespace

struct V8ZForm::Parts {
    int32_t fTable = 0;
    VString fTableName;
    rform fRecord{};
    size_t fDocumentAt = 0;
    size_t fDocumentSize = 0;
    size_t fMethodAt = 0;   // the form method's payload, when it has one
    size_t fMethodSize = 0;
    size_t fCommentAt = 0;
};

V8ZForm::V8ZForm(V8ZDatabase* inDatabase, int32_t inID)
    : V8ZObject(VString(DBMOVER_SCRAP_KIND_EDITOR_FORM), inDatabase, inID)
{
    if (inDatabase == nullptr || inID == 0)
        return;
    std::vector<int32_t> tables{0};
    for (VTableIterator it(inDatabase); it.IsValid(); ++it)
        tables.push_back(it.GetCurrent());
    for (int32_t table : tables) {
        VFormList_resource* list = forms_List(inDatabase, table);
        const int32_t position = list != nullptr ? forms_PositionOf(*list, inID) : 0;
        rform record;
        if (position == 0 || !list->GetNthLegacyInfo(position, record))
            continue;
        fName = list->GetNthFormName(position);
        fTable = table;
        fMethodID = record.methodID;
        fMenuBar = record.menubarID;
        if (table > 0) {
            if (list->GetDefaultInputFormID() == inID)
                fAttributes |= 1;
            if (list->GetDefaultOutputFormID() == inID)
                fAttributes |= 2;
        }
        return;
    }
}

bool V8ZForm::CheckDependencies() const
{
    // Its table when dependencies are copied, and its object methods always.
    return fDatabase != nullptr && !fDatabase->IsProject();
}

void V8ZForm::BuildDependenciesList()
{
    if (fDatabase == nullptr || fDatabase->IsProject())
        return;
    GetOrCreateDependencies();
    if (VDBMover::sCopyDependencies && fTable > 0 && fDatabase->GetCritHandle(short(fTable)) != nullptr) {
        V8ZObject* table = new V8ZTable(fDatabase, fTable);
        AddDependency(table);
    }
    // Its menu bar (a project form's number is negative).
    if (VDBMover::sCopyDependencies && fMenuBar != 0) {
        V8ZObject* bar = new V8ZMBar(fDatabase, fMenuBar < 0 ? -fMenuBar : fMenuBar);
        if (bar->GetName().IsEmpty())
            delete bar;   // a number no bar has: nothing to bring
        else
            AddDependency(bar);
    }
    // The object methods go with the form, in a copy as in a duplicate;
    // the rest when dependencies are copied.
    IDBResourceStore* store = fDatabase->GetFirstResourceStore();
    VBlobWithPtr stored;
    VIFFLayoutContent document;
    if (store == nullptr || store->GetResBlob(kFormResourceTypeFO8Z, fID, false, stored, nullptr) != 0 ||
        document.ReadLayout(static_cast<const uint8_t*>(stored.GetDataPtr()), stored.GetSize()) != kIFFOkay)
        return;
    forms_CollectDependencies(document, fDatabase, true, fName,
                              [this](V8ZObject* inObject) { AddDependency(inObject); });
}

void V8ZForm::ToValueBag(VValueBag& ioBag)
{
    V8ZObject::ToValueBag(ioBag);
    (void)ioBag.SetLong(MoverBagKeys::table_id, fTable);
    (void)ioBag.SetLong(MoverBagKeys::menu_bar, fMenuBar);
}

void V8ZForm::FromValueBag(const VValueBag& inBag)
{
    V8ZObject::FromValueBag(inBag);
    fTable = 0;
    fMenuBar = 0;
    (void)inBag.GetLong(MoverBagKeys::table_id, fTable);
    (void)inBag.GetLong(MoverBagKeys::menu_bar, fMenuBar);
}

bool V8ZForm::LoadData(VMoverPayload& outPayload)
{
    IDBResourceStore* store = fDatabase != nullptr ? fDatabase->GetFirstResourceStore() : nullptr;
    VFormList_resource* list = forms_List(fDatabase, fTable);
    const int32_t position = list != nullptr ? forms_PositionOf(*list, fID) : 0;
    rform record;
    if (store == nullptr || position == 0 || !list->GetNthLegacyInfo(position, record))
        return false;
    if (fName.IsEmpty())
        fName = list->GetNthFormName(position);
    VBlobWithPtr document;
    if (store->GetResBlob(kFormResourceTypeFO8Z, fID, false, document, nullptr) != 0 ||
        document.GetSize() > size_t(INT32_MAX))
        return false;
    VPtrStream stream;
    if (stream.OpenWriting() != VE_OK)
        return false;
    (void)stream.PutLong(int32_t(kFormTag));
    (void)stream.PutLong(fTable);
    if (fTable > 0) {
        uint8_t pascal[32] = {};
        VString tableName;
        VDB8ZTableProxy::GetName(fDatabase->GetCritHandle(short(fTable)), tableName);
        std::string legacy;
        if (!tableName.ToBlock(legacy, VTC_MacOSAnsi))
            legacy = tableName.ToStdString();
        legacy.resize(std::min<size_t>(legacy.size(), 31));
        pascal[0] = uint8_t(legacy.size());
        std::memcpy(pascal + 1, legacy.data(), legacy.size());
        (void)stream.PutData(pascal, sizeof pascal);
    }
    (void)stream.PutData(&record, kFormRecordSize);
    (void)stream.PutLong(int32_t(document.GetSize()));
    (void)stream.PutData(document.GetDataPtr(), document.GetSize());
    // The form method travels in the form's payload.
    (void)stream.PutLong(int32_t(kMethodTag));
    (void)stream.PutLong(fMethodID);
    VMoverPayload method;
    if (fMethodID != 0) {
        V8ZMethod formMethod(fDatabase, fMethodID);
        (void)formMethod.LoadData(method);
    }
    if (method.IsEmpty() || method.GetDataSize() > size_t(INT32_MAX)) {
        (void)stream.PutLong(0);
    } else {
        (void)stream.PutLong(int32_t(method.GetDataSize()));
        (void)stream.PutLong(int32_t(method.GetDataSize()));
        (void)stream.PutData(method.GetDataPtr(), method.GetDataSize());
    }
    (void)ExportCommentToStream(VCommentManager::kFormComment, fID, stream);
    (void)stream.CloseWriting();
    outPayload.Clear();
    return stream.GetLastError() == VE_OK && outPayload.AddData(stream.GetDataPtr(), stream.GetDataSize());
}

bool V8ZForm::_ReadPayload(Parts& outParts) const
{
    VConstPtrStream stream(fPayload.GetDataPtr(), fPayload.GetDataSize());
    if (fPayload.IsEmpty() || stream.OpenReading() != VE_OK)
        return false;
    if (uint32_t(stream.GetLong()) != kFormTag)
        return false;
    outParts.fTable = stream.GetLong();
    if (stream.GetLastError() != VE_OK)
        return false;
    if (outParts.fTable > 0) {
        uint8_t pascal[32];
        if (stream.GetRemaining() < 32 || stream.GetData(pascal, sizeof pascal) != VE_OK || pascal[0] > 31)
            return false;
        outParts.fTableName.FromBlock(pascal + 1, pascal[0], VTC_MacOSAnsi);
    }
    if (stream.GetRemaining() < int64_t(kFormRecordSize) || stream.GetData(&outParts.fRecord, kFormRecordSize) != VE_OK)
        return false;
    const int32_t length = stream.GetLong();
    if (stream.GetLastError() != VE_OK || length <= 0 || int64_t(length) > stream.GetRemaining())
        return false;
    outParts.fDocumentAt = size_t(stream.GetPos());
    outParts.fDocumentSize = size_t(length);
    if (stream.SetPos(stream.GetPos() + length) != VE_OK)
        return false;
    // The method part: its tag, its number, then a count, the count again
    // and the method's payload (a count of 0 alone: no method).
    const uint32_t methodTag = uint32_t(stream.GetLong());
    (void)stream.GetLong();
    const int32_t count = stream.GetLong();
    if (stream.GetLastError() != VE_OK || count < 0)
        return false;
    if (count > 0) {
        const int32_t again = stream.GetLong();
        if (stream.GetLastError() != VE_OK || methodTag != kMethodTag || again != count ||
            int64_t(count) > stream.GetRemaining())
            return false;
        outParts.fMethodAt = size_t(stream.GetPos());
        outParts.fMethodSize = size_t(count);
        if (stream.SetPos(stream.GetPos() + count) != VE_OK)
            return false;
    }
    outParts.fCommentAt = size_t(stream.GetPos());
    return true;
}

bool V8ZForm::CheckPayload() const
{
    Parts parts;
    if (!_ReadPayload(parts))
        return false;
    std::vector<VBinaryFormObject> objects;
    bool complete = false;
    const uint8_t* document = static_cast<const uint8_t*>(fPayload.GetDataPtr()) + parts.fDocumentAt;
    if (!ReadBinaryFormObjects(document, parts.fDocumentSize, nullptr, nullptr, objects, complete) || !complete)
        return false;
    if (parts.fMethodSize == 0)
        return true;
    V8ZMethod method(nullptr, 0);
    const uint8_t* code = static_cast<const uint8_t*>(fPayload.GetDataPtr()) + parts.fMethodAt;
    return method.GetPayload().AddData(code, parts.fMethodSize) && method.CheckPayload();
}

bool V8ZForm::AlreadyExists(V8ZDatabase* inTarget)
{
    V8ZDatabase* target = inTarget != nullptr ? inTarget : fDatabase;
    if (target == nullptr)
        return false;
    // A pasted form names its table in its payload; a form of the
    // database itself has its number.
    Parts parts;
    const int32_t table = _ReadPayload(parts) ? forms_TargetTable(target, parts.fTable, parts.fTableName) : fTable;
    VFormList_resource* list = forms_List(target, table);
    return list != nullptr && forms_IDOfName(*list, fName) != 0;
}

bool V8ZForm::GetUniqueName(VString& outName, V8ZDatabase* inTarget)
{
    VFormList_resource* list = forms_List(inTarget != nullptr ? inTarget : fDatabase, fTable);
    if (list == nullptr)
        return false;
    outName = mover_UniqueName(fName, kMoverNameLimit_Form,
                               [list](const VString& inName) { return forms_IDOfName(*list, inName) != 0; });
    return !outName.IsEmpty();
}

bool V8ZForm::SaveData(V8ZDatabase* inTarget, bool, bool)
{
    V8ZDatabase* target = nullptr;
    if (bool ended = false; _SaveEndsEarly(inTarget, target, ended))
        return ended;
    const int32_t action = int32_t(fActionType);
    Parts parts;
    if (!_ReadPayload(parts))
        return false;
    int32_t table = forms_TargetTable(target, parts.fTable, parts.fTableName);
    // A table that travelled with the form (saved in the pass before) is
    // where it goes, whatever name the table took.
    for (V8ZObject* dependency : fDependencies != nullptr ? *fDependencies : V8ZObjectList()) {
        if (dependency->IsTable() && dependency->GetSourceID() == parts.fTable && dependency->GetID() > 0 &&
            dependency->IsSaved())
            table = dependency->GetID();
    }
    VFormList_resource* list = forms_List(target, table);
    if (_UsesExisting()) {
        fID = list != nullptr ? forms_IDOfName(*list, fName) : 0;
        return fSaved;
    }
    IDBResourceStore* store = target->GetFirstResourceStore();
    if (list == nullptr || store == nullptr || !CheckPayload())
        return false;
    fTable = table;
    if (action == mover_action::kReplace) {
        if (fName != fSourceName && !fSourceName.IsEmpty())
            fName = fSourceName;
        const int32_t existing = forms_IDOfName(*list, fName);
        if (existing != 0 &&
            (!list->Remove(existing, nullptr) || store->RemoveResource(kFormResourceTypeFO8Z, existing) != 0))
            return false;
    }
    VString name;
    if (!GetUniqueName(name, target))
        return false;
    // The object methods that travelled with the form get numbers of their
    // own, and the document names those.
    const uint8_t* document = static_cast<const uint8_t*>(fPayload.GetDataPtr()) + parts.fDocumentAt;
    size_t documentSize = parts.fDocumentSize;
    std::vector<uint8_t> rewritten;
    forms_Renames renames;
    fWrittenObjectMethods.clear();
    auto undoMethods = [this] {
        for (V8ZObject* method : fWrittenObjectMethods)
            (void)method->UndoSave();
        fWrittenObjectMethods.clear();
    };
    for (V8ZObject* dependency : fDependencies != nullptr ? *fDependencies : V8ZObjectList()) {
        // The objects the form refers to by name, written first (an undone
        // form takes them back with it).
        const bool named = dependency->IsPicture() || dependency->IsTip() || dependency->IsStyleSheet() ||
                           dependency->IsList() || dependency->IsMenuBar() || dependency->IsFilter();
        if (named && int32_t(dependency->GetActionType()) != mover_action::kNothing) {
            if (!dependency->IsSaved()) {
                dependency->SetDatabase(target);
                const bool wasWriting = mover_IsWritingAction(int32_t(dependency->GetActionType()));
                if (!dependency->SaveData(target, true, false) && wasWriting) {
                    undoMethods();
                    return false;
                }
                if (dependency->IsSaved())
                    fWrittenObjectMethods.push_back(dependency);
            }
            renames.Note(*dependency);
            continue;
        }
        if (dependency->IsField()) {
            // The field objects show the target's fields of those names.
            dependency->SetDatabase(target);
            (void)dependency->SaveData(target, true, false);
            if (dependency->GetID() > 0)
                renames.Note(*dependency);
            continue;
        }
        auto* method = dynamic_cast<V8ZMethod*>(dependency);
        if (method == nullptr || int32_t(method->GetActionType()) == mover_action::kNothing)
            continue;
        if (!method->IsSaved()) {
            if (table > 0 && parts.fTable > 0)
                method->SetTableNumberInTarget(parts.fTable, table);
            method->SetDatabase(target);
            if (!method->SaveData(target, true, false)) {
                undoMethods();
                return false;
            }
            fWrittenObjectMethods.push_back(method);
        }
        renames.Note(*method);
    }
    if (!renames.IsEmpty()) {
        VIFFLayoutContent content;
        const bool read = content.ReadLayout(document, documentSize) == kIFFOkay;
        if (read)
            forms_Rewrite(content, renames);
        if (!read || content.PackFormat(rewritten) != kIFFOkay || rewritten.empty()) {
            undoMethods();
            return false;
        }
        document = rewritten.data();
        documentSize = rewritten.size();
    }
    int16_t err = 0;
    const int32_t id = store->UniqueID32(kFormResourceTypeFO8Z, &err);
    if (err != 0 || id == 0 ||
        store->AddResData(document, int32_t(documentSize), kFormResourceTypeFO8Z, id, nullptr, nullptr, true) != 0) {
        undoMethods();
        return false;
    }
    // The form method, under a new number.
    int32_t methodID = 0;
    std::unique_ptr<V8ZMethod> method;
    if (parts.fMethodSize > 0) {
        method = std::make_unique<V8ZMethod>(target, 0);
        method->SetName(fName);
        if (table > 0 && parts.fTable > 0)
            method->SetTableNumberInTarget(parts.fTable, table);
        const uint8_t* code = static_cast<const uint8_t*>(fPayload.GetDataPtr()) + parts.fMethodAt;
        if (!method->GetPayload().AddData(code, parts.fMethodSize) || !method->SaveData(target, true, false)) {
            (void)store->RemoveResource(kFormResourceTypeFO8Z, id);
            undoMethods();
            return false;
        }
        methodID = method->GetID();
    }
    rform record = parts.fRecord;
    VFormList_resource::SetLegacyName(record, name);
    record.formID = id;
    record.methodID = methodID;
    // The menu bar that travelled with it (or the target's that stands in)
    // under its number in the target; none otherwise.
    const int32_t sourceBar = parts.fRecord.menubarID;
    record.menubarID = 0;
    for (V8ZObject* dependency : fDependencies != nullptr ? *fDependencies : V8ZObjectList())
        if (sourceBar != 0 && dependency->IsMenuBar() && dependency->GetID() > 0 &&
            dependency->GetSourceID() == (sourceBar < 0 ? -sourceBar : sourceBar))
            record.menubarID = sourceBar < 0 ? -dependency->GetID() : dependency->GetID();
    if (!list->AddFormWithLegacyInfo(id, record, nullptr)) {
        // The document goes again: a stored form no list names would be an orphan.
        (void)store->RemoveResource(kFormResourceTypeFO8Z, id);
        if (method)
            (void)method->UndoSave();
        undoMethods();
        return false;
    }
    fMethodID = methodID;
    fWrittenMethod = methodID;
    fID = id;
    fName = name;
    fDatabase = target;
    fWrittenInto = target;
    fWrittenTable = table;
    UpdateFormInList(table > 0 ? target->GetCritHandle(short(table)) : nullptr, id, 1, 0, 0);
    VConstPtrStream comment(static_cast<const uint8_t*>(fPayload.GetDataPtr()) + parts.fCommentAt,
                            fPayload.GetDataSize() - parts.fCommentAt);
    if (comment.OpenReading() == VE_OK)
        (void)ImportCommentFromStream(comment, VCommentManager::kFormComment, id);
    fPayload.Clear();
    fSaved = true;
    return true;
}

bool V8ZForm::UndoSave()
{
    if (!fSaved || fWrittenInto == nullptr)
        return false;
    VFormList_resource* list = forms_List(fWrittenInto, fWrittenTable);
    IDBResourceStore* store = fWrittenInto->GetFirstResourceStore();
    bool ok = list != nullptr && list->Remove(fID, nullptr);
    ok = store != nullptr && store->RemoveResource(kFormResourceTypeFO8Z, fID) == 0 && ok;
    V8ZRepository_resource* repository = kinds_Repository(fWrittenInto);
    if (fWrittenMethod != 0)
        ok = repository != nullptr && repository->DeleteMethod(fWrittenMethod) == 0 && ok;
    fWrittenMethod = 0;
    for (V8ZObject* method : fWrittenObjectMethods)
        ok = method->UndoSave() && ok;
    fWrittenObjectMethods.clear();
    fSaved = false;
    fWrittenInto = nullptr;
    return ok;
}

// ---------------------------------------------------------------------------
// Entry filters, display formats and help tips

namespace {

const VValueBag::StKey kTipText{"text"};
const VValueBag::StKey kFilterValue{"value"};

VRefPtr<VTipsManager> small_Tips(V8ZDatabase* inDatabase)
{
    if (inDatabase == nullptr)
        return nullptr;
    if (VTipsManager* manager = VTipsManager::RetainManager(inDatabase))
        return AdoptRef(manager);
    if (inDatabase->GetFirstResourceStore() == nullptr)
        return nullptr;
    return AdoptRef<VTipsManager>(new VTipsManager_resource(inDatabase));
}

int32_t small_TipNumber(const VTipsManager& inTips, const VString& inName)
{
    std::vector<VString> names;
    std::vector<int32_t> numbers;
    inTips.DoGetOldTipsList(names, numbers);
    for (size_t i = 0; i < names.size() && i < numbers.size(); ++i)
        if (names[i] == inName)
            return numbers[i];
    return 0;
}

bool small_BagOf(const VMoverPayload& inPayload, VValueBag& outBag)
{
    return !inPayload.IsEmpty() && outBag.ReadFromBytes(inPayload.GetDataPtr(), inPayload.GetDataSize());
}

// A payload of a bag that names its object.
bool small_HasNamedBag(const VMoverPayload& inPayload)
{
    VValueBag bag;
    VString name;
    return small_BagOf(inPayload, bag) && bag.GetString(MoverBagKeys::name, name) && !name.IsEmpty();
}

bool small_Store(const VValueBag& inBag, VMoverPayload& outPayload)
{
    std::vector<uint8_t> bytes;
    outPayload.Clear();
    return inBag.WriteToBytes(bytes) && outPayload.AddData(bytes.data(), bytes.size());
}

}   // namespace

V8ZFilter::V8ZFilter(const VString& inKind, V8ZDatabase* inDatabase, int32_t inID) : V8ZObject(inKind, inDatabase, inID)
{
    VRefPtr<VFilterManager> filters = small_Filters(inDatabase);
    if (filters && inID > 0)
        (void)filters->FindName(inID, fName);
}

bool V8ZFilter::LoadData(VMoverPayload& outPayload)
{
    VRefPtr<VFilterManager> filters = small_Filters(fDatabase);
    VFilter* filter = filters ? filters->FindByIndex(fID) : nullptr;
    if (filter == nullptr)
        return false;
    VValueBag bag;
    filter->SaveToBag(bag);
    return small_Store(bag, outPayload);
}

bool V8ZFilter::CheckPayload() const { return small_HasNamedBag(fPayload); }

bool V8ZFilter::AlreadyExists(V8ZDatabase* inTarget)
{
    VRefPtr<VFilterManager> filters = small_Filters(inTarget != nullptr ? inTarget : fDatabase);
    return filters && filters->FindIndex(fName) != 0;
}

bool V8ZFilter::GetUniqueName(VString& outName, V8ZDatabase* inTarget)
{
    VRefPtr<VFilterManager> filters = small_Filters(inTarget != nullptr ? inTarget : fDatabase);
    if (!filters)
        return false;
    VFilterManager* manager = filters.Get();
    outName = mover_UniqueName(fName, kMoverNameLimit_List,
                               [manager](const VString& inName) { return manager->FindIndex(inName) != 0; });
    return !outName.IsEmpty();
}

bool V8ZFilter::SaveData(V8ZDatabase* inTarget, bool, bool)
{
    V8ZDatabase* target = nullptr;
    if (bool ended = false; _SaveEndsEarly(inTarget, target, ended))
        return ended;
    const int32_t action = int32_t(fActionType);
    VRefPtr<VFilterManager> filters = small_Filters(target);
    if (!filters)
        return false;
    if (_UsesExisting()) {
        fID = filters->FindIndex(fName);
        return fSaved;
    }
    VValueBag bag;
    VString value;
    if (!CheckPayload() || !small_BagOf(fPayload, bag))
        return false;
    (void)bag.GetString(kFilterValue, value);
    if (action == mover_action::kReplace)
        filters->DeleteFilter(fName);
    VString name;
    if (!GetUniqueName(name, target))
        return false;
    const int32_t id = filters->AddFilter(name, value);
    if (id <= 0 || !filters->Save()) {
        if (id > 0)
            filters->DeleteFilter(name);
        return false;
    }
    _MarkSavedInto(target, id, name);
    return true;
}

bool V8ZFilter::UndoSave()
{
    V8ZDatabase* target = _TakeWrittenInto();
    if (target == nullptr)
        return false;
    VRefPtr<VFilterManager> filters = small_Filters(target);
    if (!filters)
        return false;
    filters->DeleteFilter(fName);
    return filters->Save();
}

V8ZTip::V8ZTip(V8ZDatabase* inDatabase, int32_t inID)
    : V8ZObject(VString(DBMOVER_SCRAP_KIND_TOOLBOX_TIP), inDatabase, inID)
{
    VRefPtr<VTipsManager> tips = small_Tips(inDatabase);
    if (tips && inID > 0)
        (void)tips->DoGetOldTipName(inID, fName);
}

namespace {

// The first inFrom of ioText made inTo.
void tip_ReplaceFirst(VString& ioText, const char* inFrom, const char* inTo)
{
    std::string text = ioText.ToStdString();
    const size_t at = text.find(inFrom);
    if (at == std::string::npos)
        return;
    text.replace(at, std::strlen(inFrom), inTo);
    ioText = VString(text.c_str());
}

// Whether the manager keeps tips by number (and has some).
bool tip_HasNumbered(const VTipsManager& inTips)
{
    std::vector<VString> names;
    std::vector<int32_t> numbers;
    inTips.DoGetOldTipsList(names, numbers);
    return !numbers.empty();
}

}   // namespace

V8ZTip::V8ZTip(V8ZDatabase* inDatabase, VTipRef* inTip)
    : V8ZObject(VString(DBMOVER_SCRAP_KIND_TOOLBOX_TIP), inDatabase, -1), fTipRef(inTip)
{
    VRefPtr<VTipsManager> tips = small_Tips(inDatabase);
    if (!tips || inTip == nullptr || !tip_HasNumbered(*tips))
        return;
    VString name;
    if (tips->GetRawName(*inTip, name)) {
        tip_ReplaceFirst(name, ":xliff:", "X_");
        tip_ReplaceFirst(name, ":", "L_");
        tip_ReplaceFirst(name, ",", "_");
    } else {
        (void)tips->DoGetOldTipName(inTip->GetNumber(), name);
    }
    fName = name;
    fID = inTip->GetNumber();
}

bool V8ZTip::LoadData(VMoverPayload& outPayload)
{
    VRefPtr<VTipsManager> tips = small_Tips(fDatabase);
    VString name, text;
    if (!tips)
        return false;
    if (fTipRef && (!fTipRef->GetName().IsEmpty() || fTipRef->GetList() != 0 || fTipRef->GetNumber() != 0)) {
        // A reference's tip: its name as made, its text as the reference
        // shows it.
        name = fName;
        if (name.IsEmpty())
            return false;
        (void)tips->GetHelpText(*fTipRef, text, nullptr);
    } else {
        if (!tips->DoGetOldTipName(fID, name) || name.IsEmpty())
            return false;
        (void)tips->DoGetOldTipText(fID, text, false);
    }
    VValueBag bag;
    (void)bag.SetString(MoverBagKeys::name, name);
    (void)bag.SetString(kTipText, text);
    return small_Store(bag, outPayload);
}

bool V8ZTip::CheckPayload() const { return small_HasNamedBag(fPayload); }

bool V8ZTip::AlreadyExists(V8ZDatabase* inTarget)
{
    VRefPtr<VTipsManager> tips = small_Tips(inTarget != nullptr ? inTarget : fDatabase);
    return tips && small_TipNumber(*tips, fName) != 0;
}

bool V8ZTip::GetUniqueName(VString& outName, V8ZDatabase* inTarget)
{
    VRefPtr<VTipsManager> tips = small_Tips(inTarget != nullptr ? inTarget : fDatabase);
    if (!tips)
        return false;
    VTipsManager* manager = tips.Get();
    outName = mover_UniqueName(fName, kMoverNameLimit_Tip,
                               [manager](const VString& inName) { return small_TipNumber(*manager, inName) != 0; });
    return !outName.IsEmpty();
}

bool V8ZTip::SaveData(V8ZDatabase* inTarget, bool, bool)
{
    V8ZDatabase* target = nullptr;
    if (bool ended = false; _SaveEndsEarly(inTarget, target, ended))
        return ended;
    const int32_t action = int32_t(fActionType);
    VRefPtr<VTipsManager> tips = small_Tips(target);
    if (!tips)
        return false;
    if (_UsesExisting()) {
        fID = small_TipNumber(*tips, fName);
        return fSaved;
    }
    VValueBag bag;
    VString text;
    if (!CheckPayload() || !small_BagOf(fPayload, bag))
        return false;
    (void)bag.GetString(kTipText, text);
    if (action == mover_action::kReplace) {
        const int32_t existing = small_TipNumber(*tips, fName);
        if (existing != 0 && !tips->RemoveOldTip(existing, nullptr))
            return false;
    }
    VString name;
    if (!GetUniqueName(name, target))
        return false;
    const int32_t number = tips->CreateOldTip(name, text, nullptr);
    if (number < 0)
        return false;
    _MarkSavedInto(target, number, name);
    return true;
}

bool V8ZTip::UndoSave()
{
    V8ZDatabase* target = _TakeWrittenInto();
    if (target == nullptr)
        return false;
    VRefPtr<VTipsManager> tips = small_Tips(target);
    return tips && tips->RemoveOldTip(fID, nullptr);
}

// ---------------------------------------------------------------------------
// Tables and triggers

namespace {

const VValueBag::StKey kTableUUID{"uuid"};
const VValueBag::StKey kTableField{"field"};
const VValueBag::StKey kTableFieldType{"type"};
const VValueBag::StKey kTableElement{"table"};
constexpr int32_t kEditorShift = 30;
constexpr int32_t kTypeSubTable = 15, kTypeSubTableKey = 16, kTypeLong = 4;

CDB8ZBase* tables_Base(V8ZDatabase* inDatabase) { return inDatabase != nullptr ? inDatabase->GetDB8ZBase() : nullptr; }

}   // namespace

bool V8ZTrigger::SaveData(V8ZDatabase*, bool, bool)
{
    // Written by its table's save; on its own it writes nothing.
    return fSaved;
}

bool V8ZTrigger::UndoSave()
{
    // The trigger goes with its table (see V8ZTable::UndoSave).
    return false;
}

bool V8ZTrigger::SaveAsTriggerOf(V8ZDatabase* inTarget, int16_t inTable)
{
    auto* application = dynamic_cast<V8ZDatabase_application*>(inTarget);
    VDB8ZTableProxy* table = inTarget != nullptr ? inTarget->GetCritHandle(inTable) : nullptr;
    if (application == nullptr || table == nullptr || int32_t(fActionType) == mover_action::kNothing)
        return false;
    Parts parts;
    if (!_ReadPayload(parts))
        return false;
    short err = 0;
    VRefPtr<V8ZTokens> tokens = AdoptRef(V8ZTokens::CreateTokens(parts.fCode.data(), parts.fCode.size(), &err));
    if (!tokens || err != 0)
        return false;
    VConstPtrStream rest(static_cast<const uint8_t*>(fPayload.GetDataPtr()) + parts.fCommentAt,
                         fPayload.GetDataSize() - parts.fCommentAt);
    if (rest.OpenReading() == VE_OK) {
        (void)rest.GetLong();
        const int32_t count = rest.GetLong();
        if (rest.GetLastError() != VE_OK || count < 0 || count > rest.GetRemaining() ||
            rest.SetPos(rest.GetPos() + count) != VE_OK || !RestoreTableMapFromStream(rest))
            fTableMap.clear();
    }
    // References to the trigger's own table follow it to the new table.
    for (const auto& [key, name] : fTableMap) {
        VString tableName = name, fieldPart;
        if (key.second != 0 && !kinds_SplitDecorated(name, tableName, fieldPart))
            continue;
        if (tableName == fName)
            fTablesInTarget[key.first] = inTable;
    }
    (void)_Renumber(*tokens, inTarget);
    const int32_t id = application->CreateTriggerMethod(table, tokens.Get());
    if (id == 0)
        return false;
    fID = id;
    fDatabase = inTarget;
    fPayload.Clear();
    fSaved = true;
    return true;
}

V8ZTable::V8ZTable(V8ZDatabase* inDatabase, int32_t inID)
    : V8ZObject(VString(DBMOVER_SCRAP_KIND_EDITOR_STRUCTURE), inDatabase, inID)
{
    VDB8ZTableProxy* table = inDatabase != nullptr && inID > 0 ? inDatabase->GetCritHandle(short(inID)) : nullptr;
    if (table == nullptr)
        return;
    VDB8ZTableProxy::GetName(table, fName);
    fTriggerID = inDatabase->GetTriggerMethodID(table);
}

void V8ZTable::ToValueBag(VValueBag& ioBag)
{
    V8ZObject::ToValueBag(ioBag);
    (void)ioBag.SetLong(MoverBagKeys::trigger_id, fTriggerID);
}

void V8ZTable::FromValueBag(const VValueBag& inBag)
{
    V8ZObject::FromValueBag(inBag);
    fTriggerID = 0;
    (void)inBag.GetLong(MoverBagKeys::trigger_id, fTriggerID);
}

void V8ZTable::BuildDependenciesList()
{
    if (fDatabase == nullptr || fTriggerID == 0)
        return;
    GetOrCreateDependencies()->clear();
    V8ZObject* trigger = new V8ZTrigger(fDatabase, fTriggerID);
    trigger->SetName(fName);
    AddDependency(trigger);
}

bool V8ZTable::LoadData(VMoverPayload& outPayload)
{
    CDB8ZBase* base = tables_Base(fDatabase);
    if (base == nullptr)
        return false;
    VRefPtr<VValueBag> definition = AdoptRef(base->RetainStructureDefinition());
    const VBagArray* tables = definition ? definition->GetElements(kTableElement) : nullptr;
    for (VIndex i = 1; tables != nullptr && i <= tables->GetCount(); ++i) {
        VString name;
        if (tables->GetNth(i)->GetString(MoverBagKeys::name, name) && name.EqualToStringRaw(fName))
            return small_Store(*tables->GetNth(i), outPayload);
    }
    return false;
}

bool V8ZTable::UndoSave()
{
    if (!fSaved || fWrittenInto == nullptr)
        return false;
    CDB8ZBase* base = tables_Base(fWrittenInto);
    auto* engine = dynamic_cast<V8ZDatabase_engine*>(fWrittenInto);
    VRefPtr<CDB8ZTable> table = AdoptRef(base != nullptr ? base->RetainTableByName(fName) : nullptr);
    fSaved = false;
    if (!table || engine == nullptr || base->DropTable(table.Get()) != VE_OK)
        return false;
    // Its trigger method goes with it.
    if (V8ZTrigger* trigger = fDependencies != nullptr && !fDependencies->empty()
                                  ? dynamic_cast<V8ZTrigger*>((*fDependencies)[0])
                                  : nullptr;
        trigger != nullptr && trigger->IsSaved()) {
        if (auto* repository = kinds_Repository(fWrittenInto))
            (void)repository->DeleteMethod(trigger->GetID());
    }
    engine->SynchronizeFromDB8ZStructure(true, nullptr);
    fWrittenInto = nullptr;
    return true;
}

bool V8ZTable::CheckPayload() const { return small_HasNamedBag(fPayload); }

bool V8ZTable::AlreadyExists(V8ZDatabase* inTarget)
{
    V8ZDatabase* target = inTarget != nullptr ? inTarget : fDatabase;
    return target != nullptr && target->FindTableNoByName(fName) > 0;
}

bool V8ZTable::GetUniqueName(VString& outName, V8ZDatabase* inTarget)
{
    V8ZDatabase* target = inTarget != nullptr ? inTarget : fDatabase;
    if (target == nullptr)
        return false;
    outName = mover_UniqueName(fName, kMoverNameLimit_Table,
                               [target](const VString& inName) { return target->FindTableNoByName(inName) > 0; });
    return !outName.IsEmpty();
}

bool V8ZTable::SaveData(V8ZDatabase* inTarget, bool, bool)
{
    const int32_t action = int32_t(fActionType);
    if (action == mover_action::kNothing)
        return false;
    V8ZDatabase* target = inTarget != nullptr ? inTarget : fDatabase;
    if (target == nullptr || fSaved)
        return fSaved;
    fAttributes = fSourceID != 0 ? fSourceID : fID;
    V8ZTrigger* trigger = nullptr;
    if (fDependencies != nullptr && !fDependencies->empty())
        trigger = dynamic_cast<V8ZTrigger*>((*fDependencies)[0]);
    if (_UsesExisting() || action == mover_action::kUseTable) {
        fID = target->FindTableNoByName(fName);
        if (trigger != nullptr)
            trigger->SetActionType(ActionType(mover_action::kNothing));
        return fSaved;
    }
    if (action != mover_action::kCopy || fPayload.IsEmpty())
        return fSaved;
    CDB8ZBase* base = tables_Base(target);
    auto* engine = dynamic_cast<V8ZDatabase_engine*>(target);
    VValueBag table;
    if (base == nullptr || engine == nullptr || !small_BagOf(fPayload, table))
        return false;
    VString name;
    if (!GetUniqueName(name, target))
        return false;
    (void)table.SetString(MoverBagKeys::name, name);
    VUUID uuid(true);
    VString uuidText;
    uuid.GetString(uuidText);
    (void)table.SetString(kTableUUID, uuidText);
    static const VValueBag::StKey kExtraPath[] = {
        VValueBag::StKey("table_extra"), VValueBag::StKey("editor_table_info"), VValueBag::StKey("coordinates")};
    if (VValueBag* at = table.GetUniqueElementByPath({kExtraPath[0], kExtraPath[1], kExtraPath[2]})) {
        int32_t left = 0, top = 0;
        if (at->GetLong(VValueBag::StKey("left"), left))
            (void)at->SetLong(VValueBag::StKey("left"), left + kEditorShift);
        if (at->GetLong(VValueBag::StKey("top"), top))
            (void)at->SetLong(VValueBag::StKey("top"), top + kEditorShift);
    }
    if (VBagArray* fields = table.GetElements(kTableField)) {
        for (VIndex i = 1; i <= fields->GetCount(); ++i) {
            VValueBag* field = fields->GetNth(i);
            int32_t type = 0;
            if (field->GetLong(kTableFieldType, type) && (type == kTypeSubTable || type == kTypeSubTableKey))
                (void)field->SetLong(kTableFieldType, kTypeLong);
            // The engine gives field UUIDs of their own in the new table.
            field->RemoveAttribute(kTableUUID);
        }
    }
    VValueBag definition;
    VRefPtr<VValueBag> element = AdoptRef(table.Clone());
    if (!definition.AddElement(kTableElement, element.Get()) || base->AddStructureFromDefinition(definition) != VE_OK)
        return false;
    engine->SynchronizeFromDB8ZStructure(true, nullptr);
    const short number = target->FindTableNoByName(name);
    if (number <= 0)
        return false;
    _MarkSavedInto(target, number, name);
    UpdateFieldInList(target, target->GetCritHandle(number));
    // The trigger's code goes into the new table's trigger.
    if (trigger != nullptr && fTriggerID != 0)
        (void)trigger->SaveAsTriggerOf(target, number);
    return true;
}

// ---------------------------------------------------------------------------
// Style sheets

namespace {

std::unique_ptr<VStyleSheetManager_resource> sheets_Manager(V8ZDatabase* inDatabase)
{
    if (inDatabase == nullptr || inDatabase->GetFirstResourceStore() == nullptr)
        return nullptr;
    auto sheets = std::make_unique<VStyleSheetManager_resource>(inDatabase);
    if (!sheets->InitFromPseudoResource())
        return nullptr;
    return sheets;
}

int32_t sheets_IDOfName(const VStyleSheetManager& inSheets, const VString& inName)
{
    for (const auto& [id, sheet] : inSheets.GetStyleSheets())
        if (sheet && sheet->GetName() == inName)
            return id;
    return -1;
}

}   // namespace

V8ZStyleSheet::V8ZStyleSheet(V8ZDatabase* inDatabase, int32_t inID)
    : V8ZObject(VString(DBMOVER_SCRAP_KIND_TOOLBOX_STYLESHEET), inDatabase, inID)
{
    auto sheets = sheets_Manager(inDatabase);
    VStyleSheet* sheet = sheets ? sheets->GetStyleSheetById(inID) : nullptr;
    if (sheet != nullptr)
        fName = sheet->GetName();
}

bool V8ZStyleSheet::LoadData(VMoverPayload& outPayload)
{
    auto sheets = sheets_Manager(fDatabase);
    VStyleSheet* sheet = sheets ? sheets->GetStyleSheetById(fID) : nullptr;
    if (sheet == nullptr)
        return false;
    VValueBag bag;
    sheet->SaveToBag(bag);
    return small_Store(bag, outPayload);
}

bool V8ZStyleSheet::CheckPayload() const
{
    VValueBag bag;
    return small_BagOf(fPayload, bag);
}

bool V8ZStyleSheet::AlreadyExists(V8ZDatabase* inTarget)
{
    auto sheets = sheets_Manager(inTarget != nullptr ? inTarget : fDatabase);
    return sheets && sheets_IDOfName(*sheets, fName) >= 0;
}

bool V8ZStyleSheet::GetUniqueName(VString& outName, V8ZDatabase* inTarget)
{
    auto sheets = sheets_Manager(inTarget != nullptr ? inTarget : fDatabase);
    if (!sheets)
        return false;
    VStyleSheetManager* manager = sheets.get();
    outName = mover_UniqueName(fName, kMoverNameLimit_List,
                               [manager](const VString& inName) { return sheets_IDOfName(*manager, inName) >= 0; });
    return !outName.IsEmpty();
}

bool V8ZStyleSheet::SaveData(V8ZDatabase* inTarget, bool, bool)
{
    V8ZDatabase* target = nullptr;
    if (bool ended = false; _SaveEndsEarly(inTarget, target, ended))
        return ended;
    const int32_t action = int32_t(fActionType);
    auto sheets = sheets_Manager(target);
    if (!sheets)
        return false;
    if (_UsesExisting()) {
        fID = std::max(sheets_IDOfName(*sheets, fName), 0);
        return fSaved;
    }
    VValueBag bag;
    if (!small_BagOf(fPayload, bag))
        return false;
    VRefPtr<VStyleSheet> read = AdoptRef(new VStyleSheet(bag));
    VStyleSheet_mutable description;
    const int32_t existing = action == mover_action::kReplace ? sheets_IDOfName(*sheets, fName) : -1;
    if (existing < 0) {
        if (!GetUniqueName(description.fName, target))
            return false;
    } else {
        description.fName = fName;
    }
    for (int32_t platform = VStyleSheet::kPlatform_Win2000; platform <= VStyleSheet::kPlatform_Vista; ++platform) {
        const auto p = VStyleSheet::StyleSheetPlatform(platform);
        VString font;
        read->GetFontNameForPlatform(p, &font);
        description.SetPlatformInfo(p, font, read->GetSizeForPlatform(p), read->GetFaceForPlatform(p), true);
    }
    int32_t id = existing;
    const bool ok =
        existing >= 0 ? sheets->UpdateStyleSheet(existing, description) : sheets->AddStyleSheet(description, &id);
    if (!ok)
        return false;
    fID = id;
    fName = description.fName;
    fDatabase = target;
    fWrittenInto = target;
    fUpdated = existing >= 0;
    fPayload.Clear();
    fSaved = true;
    (void)ReloadStyleSheets(target);
    return true;
}

bool V8ZStyleSheet::UndoSave()
{
    if (!fSaved || fWrittenInto == nullptr || fUpdated)
        return false;
    auto sheets = sheets_Manager(fWrittenInto);
    fSaved = false;
    fWrittenInto = nullptr;
    if (!sheets)
        return false;
    sheets->DeleteOneStyleSheet(fID);
    return sheets->SaveToPseudoResource();
}

// ---------------------------------------------------------------------------
// Pictures of the picture library

namespace {

bool pict_Read(const VMoverPayload& inPayload, VPicture& outPicture)
{
    if (inPayload.IsEmpty())
        return false;
    VConstPtrStream stream(inPayload.GetDataPtr(), inPayload.GetDataSize());
    return stream.OpenReading() == VE_OK && outPicture.ReadFromStream(&stream) == VE_OK && !outPicture.IsPictEmpty();
}

}   // namespace

V8ZPict::V8ZPict(V8ZDatabase* inDatabase, int32_t inID)
    : V8ZObject(VString(DBMOVER_SCRAP_KIND_TOOLBOX_PICTURE), inDatabase, inID)
{
    fAttributes = 6;   // the picture kind: a library picture
    if (inDatabase == nullptr || inID <= 0)
        return;
    VPictureLibrary library(inDatabase);
    (void)library.GetPictureName(inID, fName);
}

bool V8ZPict::LoadData(VMoverPayload& outPayload)
{
    if (fDatabase == nullptr)
        return false;
    VPictureLibrary library(fDatabase);
    VPicture picture;
    if (!library.GetPicture(fID, picture) || picture.IsPictEmpty())
        return false;
    VPtrStream stream;
    if (stream.OpenWriting() != VE_OK || picture.WriteToStream(&stream) != VE_OK)
        return false;
    (void)stream.CloseWriting();
    outPayload.Clear();
    return outPayload.AddData(stream.GetDataPtr(), stream.GetDataSize());
}

bool V8ZPict::CheckPayload() const
{
    VPicture picture;
    return pict_Read(fPayload, picture);
}

bool V8ZPict::AlreadyExists(V8ZDatabase* inTarget)
{
    V8ZDatabase* target = inTarget != nullptr ? inTarget : fDatabase;
    if (target == nullptr)
        return false;
    VPictureLibrary library(target);
    VString name;
    return library.GetPictureName(fID, name) && name == fName;
}

bool V8ZPict::GetUniqueName(VString& outName, V8ZDatabase* inTarget)
{
    V8ZDatabase* target = inTarget != nullptr ? inTarget : fDatabase;
    if (target == nullptr)
        return false;
    VPictureLibrary library(target);
    outName = mover_UniqueName(fName, kMoverNameLimit_List, [&library](const VString& inName) {
        int32_t id = 0;
        return library.GetIDFromName(inName, id);
    });
    return !outName.IsEmpty();
}

bool V8ZPict::SaveData(V8ZDatabase* inTarget, bool, bool)
{
    V8ZDatabase* target = nullptr;
    if (bool ended = false; _SaveEndsEarly(inTarget, target, ended))
        return ended;
    const int32_t action = int32_t(fActionType);
    VPictureLibrary library(target);
    if (_UsesExisting()) {
        int32_t id = 0;
        fID = library.GetIDFromName(fName, id) ? id : 0;
        return fSaved;
    }
    VPicture picture;
    if (!pict_Read(fPayload, picture))
        return false;
    if (action == mover_action::kReplace) {
        int32_t existing = 0;
        if (library.GetIDFromName(fName, existing) && library.DeletePicture(nullptr, nullptr, existing) != VE_OK)
            return false;
    }
    VString name;
    if (!GetUniqueName(name, target))
        return false;
    int32_t id = fID;
    if (id < 1 || library.Exist(id))
        id = library.GetUniqueID();
    if (library.AddPicture(nullptr, id, name, picture, VPictureLibrary::kAddNewID) != VE_OK)
        return false;
    _MarkSavedInto(target, id, name);
    return true;
}

bool V8ZPict::UndoSave()
{
    if (!fSaved || fWrittenInto == nullptr)
        return false;
    VPictureLibrary library(fWrittenInto);
    fSaved = false;
    fWrittenInto = nullptr;
    return library.DeletePicture(nullptr, nullptr, fID) == VE_OK;
}

// ---------------------------------------------------------------------------
// Menu bars

namespace {

const VValueBag::StKey kMenuBarElement{"MenuBar"};
const VValueBag::StKey kMenuCustomData{"CustomData"};
const VValueBag::StKey kMenuDistantName{"DistantName"};

// The number of the database's menu bar of that name (0: none).
int32_t mbar_NumberOfName(V8ZDatabase* inDatabase, const VString& inName)
{
    VRefPtr<VMenuList> menus = AdoptRef(inDatabase != nullptr ? VMenuList::RetainMenuList(inDatabase) : nullptr);
    const VString reference = menus ? menus->FindMenuBar(inName) : VString();
    VRefPtr<VTreeMenu> menu =
        AdoptRef(reference.IsEmpty() ? nullptr : VTreeMenuManager::GetTreeMenuManager()->GetVTreeMenu(reference));
    return menu ? menu->Get8ZID() : 0;
}

}   // namespace

V8ZMBar::V8ZMBar(V8ZDatabase* inDatabase, int32_t inID)
    : V8ZObject(VString(DBMOVER_SCRAP_KIND_TOOLBOX_MENUBAR), inDatabase, inID)
{
    VRefPtr<VMenuList> menus =
        AdoptRef(inDatabase != nullptr && inID > 0 ? VMenuList::RetainMenuList(inDatabase) : nullptr);
    const VString reference = menus ? menus->GetTreeMenuRefFrom8ZID(inID) : VString();
    VRefPtr<VTreeMenu> menu =
        AdoptRef(reference.IsEmpty() ? nullptr : VTreeMenuManager::GetTreeMenuManager()->GetVTreeMenu(reference));
    if (menu)
        fName = menu->GetMenuDistantName();
}

bool V8ZMBar::LoadData(VMoverPayload& outPayload)
{
    VRefPtr<VMenuList> menus = AdoptRef(fDatabase != nullptr ? VMenuList::RetainMenuList(fDatabase) : nullptr);
    const VString reference = menus ? menus->GetTreeMenuRefFrom8ZID(fID) : VString();
    if (reference.IsEmpty())
        return false;
    VValueBag bag;
    menus->SaveToBag(reference, bag);
    return bag.GetElements(kMenuBarElement) != nullptr && small_Store(bag, outPayload);
}

bool V8ZMBar::CheckPayload() const
{
    VValueBag bag;
    const VBagArray* bars = small_BagOf(fPayload, bag) ? bag.GetElements(kMenuBarElement) : nullptr;
    return bars != nullptr && bars->GetCount() == 1;
}

bool V8ZMBar::AlreadyExists(V8ZDatabase* inTarget)
{
    VRefPtr<VMenuList> menus = AdoptRef(VMenuList::RetainMenuList(inTarget != nullptr ? inTarget : fDatabase));
    return menus && !menus->FindMenuBar(fName).IsEmpty();
}

bool V8ZMBar::GetUniqueName(VString& outName, V8ZDatabase* inTarget)
{
    VRefPtr<VMenuList> menus = AdoptRef(VMenuList::RetainMenuList(inTarget != nullptr ? inTarget : fDatabase));
    if (!menus)
        return false;
    VMenuList* list = menus.Get();
    outName = mover_UniqueName(fName, kMoverNameLimit_List,
                               [list](const VString& inName) { return !list->FindMenuBar(inName).IsEmpty(); });
    return !outName.IsEmpty();
}

bool V8ZMBar::SaveData(V8ZDatabase* inTarget, bool, bool)
{
    V8ZDatabase* target = nullptr;
    if (bool ended = false; _SaveEndsEarly(inTarget, target, ended))
        return ended;
    const int32_t action = int32_t(fActionType);
    if (_UsesExisting()) {
        fID = mbar_NumberOfName(target, fName);
        return fSaved;
    }
    VValueBag bag;
    if (!CheckPayload() || !small_BagOf(fPayload, bag))
        return false;
    if (action == mover_action::kReplace) {
        // The target's bar of that name goes first, under the menus' lock.
        VRefPtr<V8ZUserLock> editing = AdoptRef(LoadMenuList(target, false));
        VRefPtr<VMenuList> menus = AdoptRef(VMenuList::RetainMenuList(target));
        if (!editing || !menus)
            return false;
        const VString existing = menus->FindMenuBar(fName);
        if (!existing.IsEmpty())
            menus->DeleteMenuBarResource(existing);
    }
    // The list is read again as it is stored, and the bar imported under
    // the menus' design lock.
    VRefPtr<V8ZUserLock> read = AdoptRef(LoadMenuList(target, true));
    VRefPtr<VMenuList> menus = AdoptRef(VMenuList::RetainMenuList(target));
    V8ZUserLockManager* locks = target->GetUserLockManager();
    VRefPtr<V8ZUserLock> lock = AdoptRef(locks != nullptr ? locks->AcquireMenu(0, nullptr) : nullptr);
    if (!lock || !menus)
        return false;
    VString name;
    if (!GetUniqueName(name, target))
        return false;
    VValueBag* bar = bag.GetElements(kMenuBarElement)->GetNth(1);
    VValueBag* custom = bar->GetUniqueElement(kMenuCustomData);
    if (custom == nullptr) {
        VRefPtr<VValueBag> made = AdoptRef(new VValueBag);
        (void)bar->AddElement(kMenuCustomData, made.Get());
        custom = bar->GetUniqueElement(kMenuCustomData);
    }
    if (custom == nullptr)
        return false;
    (void)custom->SetString(kMenuDistantName, name);
    int32_t number = 0;
    if (!menus->ImportMenuBar(bag, &number, lock.Get()) || number <= 0)
        return false;
    lock = nullptr;
    (void)ReloadMenuBars(target);
    _MarkSavedInto(target, number, name);
    return true;
}

bool V8ZMBar::UndoSave()
{
    if (!fSaved || fWrittenInto == nullptr)
        return false;
    VRefPtr<V8ZUserLock> lock = AdoptRef(LoadMenuList(fWrittenInto, false));
    VRefPtr<VMenuList> menus = AdoptRef(VMenuList::RetainMenuList(fWrittenInto));
    const VString reference = menus && lock ? menus->GetTreeMenuRefFrom8ZID(fID) : VString();
    if (lock && !reference.IsEmpty())
        menus->DeleteMenuBarResource(reference);
    lock = nullptr;
    (void)ReloadMenuBars(fWrittenInto);
    fSaved = false;
    fWrittenInto = nullptr;
    return !reference.IsEmpty();
}

// ---------------------------------------------------------------------------
// Folders

namespace {

int32_t folders_GroupKindOf(const V8ZObject& inObject)
{
    if (inObject.IsTable())
        return eGroupObj_Table;
    if (inObject.IsProjectMethod())
        return eGroupObj_Method;
    if (inObject.IsLayout())
        return eGroupObj_Form;
    if (inObject.IsFolder())
        return eGroupObj_Group;
    return 0;
}

}   // namespace

V8ZFolder::V8ZFolder(V8ZDatabase* inDatabase, int32_t inID)
    : V8ZObject(VString(DBMOVER_SCRAP_KIND_FOLDER), inDatabase, inID)
{
    GroupMgr* groups = inDatabase != nullptr ? GroupMgr::GetGroupManager(inDatabase) : nullptr;
    if (Object8ZGroup* group = groups != nullptr && inID > 0 ? groups->GetGroup(inID) : nullptr)
        fName = group->GetName();
}

bool V8ZFolder::LoadData(VMoverPayload& outPayload)
{
    if (fDatabase == nullptr)
        return false;
    VValueBag bag;
    (void)bag.SetLong(MoverBagKeys::id, fID);
    (void)bag.SetString(MoverBagKeys::name, fName);
    return small_Store(bag, outPayload);
}

bool V8ZFolder::CheckPayload() const
{
    VValueBag bag;
    return small_BagOf(fPayload, bag);
}

bool V8ZFolder::AlreadyExists(V8ZDatabase* inTarget)
{
    V8ZDatabase* target = inTarget != nullptr ? inTarget : fDatabase;
    GroupMgr* groups = target != nullptr && !target->IsProject() ? GroupMgr::GetGroupManager(target) : nullptr;
    Object8ZGroup* group = groups != nullptr ? groups->FindGroupByName(fName) : nullptr;
    return group != nullptr && group->GetID() == fID;
}

bool V8ZFolder::GetUniqueName(VString& outName, V8ZDatabase* inTarget)
{
    V8ZDatabase* target = inTarget != nullptr ? inTarget : fDatabase;
    GroupMgr* groups = target != nullptr && !target->IsProject() ? GroupMgr::GetGroupManager(target) : nullptr;
    outName.Clear();
    if (groups != nullptr)
        (void)groups->GetUniqueName(eGroupObj_Group, fName, outName);
    return !outName.IsEmpty();
}

bool V8ZFolder::CheckDependencies() const
{
    GroupMgr* groups = fDatabase != nullptr && !fDatabase->IsProject() ? GroupMgr::GetGroupManager(fDatabase) : nullptr;
    Object8ZGroup* group = groups != nullptr ? groups->GetGroup(fID) : nullptr;
    return VDBMover::sCopyDependencies && group != nullptr && group->GetCount() > 0;
}

void V8ZFolder::BuildDependenciesList()
{
    GroupMgr* groups = fDatabase != nullptr && !fDatabase->IsProject() ? GroupMgr::GetGroupManager(fDatabase) : nullptr;
    Object8ZGroup* group = groups != nullptr ? groups->GetGroup(fID) : nullptr;
    if (group == nullptr || group->GetCount() == 0)
        return;
    GetOrCreateDependencies();
    // Tables first, then forms, project methods and folders.
    for (int32_t kind :
         {int32_t(eGroupObj_Table), int32_t(eGroupObj_Form), int32_t(eGroupObj_Method), int32_t(eGroupObj_Group)}) {
        const Object8ZList* list = group->GetList(kind);
        std::vector<Object8Z*> members;
        if (list != nullptr)
            list->GetObjects(members);
        for (Object8Z* member : members) {
            if (member == nullptr || member->GetObjType() != kind)
                continue;
            V8ZObject* object = nullptr;
            switch (kind) {
                case eGroupObj_Table:
                    object = new V8ZTable(fDatabase, member->GetID());
                    break;
                case eGroupObj_Form:
                    object = new V8ZForm(fDatabase, member->GetID());
                    break;
                case eGroupObj_Method:
                    object = new V8ZProjectMethod(fDatabase, member->GetID());
                    break;
                default:
                    if (member->GetID() == fID)
                        continue;
                    object = new V8ZFolder(fDatabase, member->GetID());
                    break;
            }
            object->SetParentFolder(this);
            AddDependency(object);
        }
    }
}

bool V8ZFolder::SaveData(V8ZDatabase* inTarget, bool inWithDependencies, bool)
{
    V8ZDatabase* target = inTarget != nullptr ? inTarget : fDatabase;
    if (target == nullptr || fPayload.IsEmpty() || fSaved)
        return fSaved;
    VValueBag bag;
    if (!small_BagOf(fPayload, bag))
        return false;
    fID = 0;
    (void)bag.GetLong(MoverBagKeys::id, fID);
    if (fName.IsEmpty())
        (void)bag.GetString(MoverBagKeys::name, fName);
    // No folder is made in the target: the folder keeps its number, and
    // what it holds is filed in the target's folder of that number when
    // that folder has its name.
    fDatabase = target;
    fSaved = true;
    mover_FileInParentFolder(target, *this);
    // Its sub-folders now; the rest comes with the passes of their kinds.
    for (V8ZObject* dependency : fDependencies != nullptr ? *fDependencies : V8ZObjectList()) {
        if (dependency == nullptr || (!inWithDependencies && !dependency->IsFolder()))
            continue;
        dependency->SetDatabase(target);
        (void)dependency->SaveData(target, inWithDependencies, false);
    }
    return true;
}

void mover_FileInParentFolder(V8ZDatabase* inTarget, V8ZObject& inSaved)
{
    V8ZObject* folder = inSaved.GetParentFolder();
    const int32_t kind = folders_GroupKindOf(inSaved);
    GroupMgr* groups = inTarget != nullptr && !inTarget->IsProject() ? GroupMgr::GetGroupManager(inTarget) : nullptr;
    if (folder == nullptr || kind == 0 || groups == nullptr || inSaved.GetID() <= 0)
        return;
    Object8ZGroup* group = groups->GetGroup(folder->GetID());
    if (group == nullptr || group->GetName() != folder->GetName())
        return;
    if (kind == eGroupObj_Group && inSaved.GetID() == group->GetID())
        return;
    Object8Z* object = groups->GetObjFromObjType(kind, inSaved.GetID());
    if (object == nullptr) {
        // The manager learns of the object the paste just made.
        if (kind == eGroupObj_Method) {
            groups->AddMethod(inSaved.GetID(), false);
        } else if (kind == eGroupObj_Table) {
            groups->AddTable(int16_t(inSaved.GetID()));
        } else if (const auto* form = dynamic_cast<const V8ZForm*>(&inSaved)) {
            VDB8ZTableProxy* table =
                form->GetTableNumber() > 0 ? inTarget->GetCritHandle(short(form->GetTableNumber())) : nullptr;
            if (table != nullptr)
                groups->AddTableForm(table, inSaved.GetID(), false);
            else if (form->GetTableNumber() <= 0)
                groups->AddProjectForm(inSaved.GetID(), false);
        }
        object = groups->GetObjFromObjType(kind, inSaved.GetID());
    }
    if (object != nullptr && object != group)
        (void)groups->Group(object, group, false, true, false);
}

// ---------------------------------------------------------------------------
// Fields

V8ZField::V8ZField(V8ZDatabase* inDatabase, int32_t inTable, int32_t inField)
    : V8ZObject(VString(DBMOVER_SCRAP_KIND_FIELD), inDatabase, inField), fTable(inTable), fSourceTable(inTable)
{
    VDB8ZTableProxy* table = inDatabase != nullptr && inTable > 0 ? inDatabase->GetCritHandle(short(inTable)) : nullptr;
    if (table != nullptr && inField > 0 && inField <= table->GetFieldCount())
        fName = kinds_DecoratedFieldName(table, int16_t(inField));
}

void V8ZField::ToValueBag(VValueBag& ioBag)
{
    V8ZObject::ToValueBag(ioBag);
    (void)ioBag.SetLong(MoverBagKeys::table_id, fTable);
}

void V8ZField::FromValueBag(const VValueBag& inBag)
{
    V8ZObject::FromValueBag(inBag);
    fTable = 0;
    (void)inBag.GetLong(MoverBagKeys::table_id, fTable);
    fSourceTable = fTable;
}

bool V8ZField::AlreadyExists(V8ZDatabase* inTarget)
{
    V8ZDatabase* target = inTarget != nullptr ? inTarget : fDatabase;
    VString table, field;
    if (target == nullptr || !kinds_SplitDecorated(fName, table, field))
        return false;
    const short number = target->FindTableNoByName(table);
    VDB8ZTableProxy* proxy = number > 0 ? target->GetCritHandle(number) : nullptr;
    return proxy != nullptr && proxy->FindFieldNoByName(field) > 0;
}

bool V8ZField::SaveData(V8ZDatabase* inTarget, bool, bool)
{
    V8ZDatabase* target = inTarget != nullptr ? inTarget : fDatabase;
    VString tableName, fieldName;
    if (target == nullptr || int32_t(fActionType) == mover_action::kNothing ||
        !kinds_SplitDecorated(fName, tableName, fieldName))
        return false;
    const short table = target->FindTableNoByName(tableName);
    VDB8ZTableProxy* proxy = table > 0 ? target->GetCritHandle(table) : nullptr;
    if (proxy == nullptr || proxy->GetFieldCount() < 1)
        return false;
    short field = proxy->FindFieldNoByName(fieldName);
    if (field <= 0)
        field = fID > 0 && fID <= proxy->GetFieldCount() ? short(fID) : proxy->GetFieldCount();
    fTable = table;
    fID = field;
    fDatabase = target;
    // Nothing was written: the target's field stands in.
    return false;
}

// ---------------------------------------------------------------------------
// Picture files of the Resources folder

namespace {

namespace fs = std::filesystem;

// Files larger than this are not carried through the pasteboard.
constexpr uintmax_t kMaxPictureFileBytes = 64u * 1024u * 1024u;

// Whether something (a link included) is at that path.
bool pictfile_Exists(const fs::path& inPath)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(inPath, error));
}

bool pictfile_Inside(const fs::path& inRoot, const fs::path& inPath)
{
    const fs::path relative = inPath.lexically_relative(inRoot);
    return !relative.empty() && *relative.begin() != fs::path("..");
}

}   // namespace

V8ZPictureFile::V8ZPictureFile(V8ZDatabase* inDatabase, const VString& inPath)
    : V8ZObject(VString(DBMOVER_SCRAP_KIND_PICTURE_FILE), inDatabase, 0)
{
    fAttributes = 1;   // the picture kind: a file of the Resources folder
    std::string relative;
    if (NormalisePath(inPath, relative))
        fName = VString(relative.c_str());
}

bool V8ZPictureFile::NormalisePath(const VString& inPath, std::string& outRelative)
{
    outRelative.clear();
    std::string path = inPath.ToStdString();
    if (path.empty() || path[0] == '/' || path.find('\0') != std::string::npos)
        return false;
    if (path.find('/') == std::string::npos)
        std::replace(path.begin(), path.end(), ':', '/');
    while (!path.empty() && path[0] == '/')
        path.erase(0, 1);
    const fs::path normal = fs::path(path).lexically_normal();
    if (normal.empty() || normal.is_absolute() || !normal.has_filename())
        return false;
    for (const fs::path& part : normal)
        if (part == fs::path(".."))
            return false;
    outRelative = normal.generic_string();
    return !outRelative.empty() && outRelative != ".";
}

bool V8ZPictureFile::ResolvePath(V8ZDatabase* inDatabase, const VString& inPath, bool inCreateFolder,
                                 std::string& outFile)
{
    outFile.clear();
    std::string relative;
    if (inDatabase == nullptr || !NormalisePath(inPath, relative))
        return false;
    VRefPtr<VFolder> folder = AdoptRef(inDatabase->RetainResourcesFolder());
    if (!folder)
        return false;
    std::error_code error;
    const fs::path given(folder->GetPath().GetPath().ToStdString());
    if (inCreateFolder)
        fs::create_directories(given, error);
    const fs::path root = fs::canonical(given, error);
    if (error)
        return false;
    const fs::path file = root / relative;
    // The deepest part of the path that exists, links followed, must be
    // inside the folder; what is made below it will be too.
    fs::path existing = file;
    while (!existing.empty() && existing != root && !pictfile_Exists(existing))
        existing = existing.parent_path();
    const fs::path resolved = fs::canonical(existing, error);
    if (error || (resolved != root && !pictfile_Inside(root, resolved)))
        return false;
    if (pictfile_Exists(file)) {
        const fs::path target = fs::canonical(file, error);
        if (error || !pictfile_Inside(root, target))
            return false;
    }
    outFile = file.string();
    return true;
}

bool V8ZPictureFile::LoadData(VMoverPayload& outPayload)
{
    std::string file;
    std::error_code error;
    if (!ResolvePath(fDatabase, fName, false, file) || !fs::is_regular_file(file, error))
        return false;
    const uintmax_t size = fs::file_size(file, error);
    if (error || size == 0 || size > kMaxPictureFileBytes)
        return false;
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes(static_cast<size_t>(size));
    if (!in.read(bytes.data(), std::streamsize(bytes.size())))
        return false;
    return outPayload.AddData(bytes.data(), bytes.size());
}

bool V8ZPictureFile::CheckPayload() const
{
    std::string relative;
    return !fPayload.IsEmpty() && NormalisePath(fName, relative);
}

bool V8ZPictureFile::AlreadyExists(V8ZDatabase* inTarget)
{
    std::string file;
    return ResolvePath(inTarget != nullptr ? inTarget : fDatabase, fName, false, file) && pictfile_Exists(file);
}

bool V8ZPictureFile::GetUniqueName(VString& outName, V8ZDatabase* inTarget)
{
    V8ZDatabase* target = inTarget != nullptr ? inTarget : fDatabase;
    std::string relative;
    if (!NormalisePath(fName, relative))
        return false;
    const fs::path path(relative);
    auto taken = [target](const std::string& inRelative) {
        std::string file;
        return !ResolvePath(target, VString(inRelative.c_str()), false, file) || pictfile_Exists(file);
    };
    if (!taken(relative)) {
        outName = VString(relative.c_str());
        return true;
    }
    // "Images/logo.png" becomes "Images/logo1.png", then "Images/logo2.png"...
    const std::string folder = path.has_parent_path() ? path.parent_path().generic_string() + "/" : std::string();
    for (int32_t n = 1; n < 100000; ++n) {
        const std::string candidate = folder + path.stem().string() + std::to_string(n) + path.extension().string();
        if (!taken(candidate)) {
            outName = VString(candidate.c_str());
            return true;
        }
    }
    return false;
}

bool V8ZPictureFile::SaveData(V8ZDatabase* inTarget, bool, bool)
{
    V8ZDatabase* target = nullptr;
    if (bool ended = false; _SaveEndsEarly(inTarget, target, ended))
        return ended;
    const int32_t action = int32_t(fActionType);
    if (_UsesExisting())
        return fSaved;   // the target's file of that path stands in
    if (!CheckPayload())
        return false;
    VString name = fName;
    if (action != mover_action::kReplace && !GetUniqueName(name, target))
        return false;
    std::string file;
    if (!ResolvePath(target, name, true, file))
        return false;
    std::error_code error;
    const bool existed = pictfile_Exists(file);
    fs::create_directories(fs::path(file).parent_path(), error);
    // The folders made must not have let the path out either.
    std::string checked;
    if (error || !ResolvePath(target, name, false, checked) || checked != file)
        return false;
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        if (!out.write(static_cast<const char*>(fPayload.GetDataPtr()), std::streamsize(fPayload.GetDataSize())))
            return false;
    }
    fName = name;
    fDatabase = target;
    fWrittenFile = existed ? std::string() : file;
    fPayload.Clear();
    fSaved = true;
    return true;
}

bool V8ZPictureFile::UndoSave()
{
    if (!fSaved || fWrittenFile.empty())
        return false;
    std::error_code error;
    const bool removed = fs::remove(fWrittenFile, error);
    fSaved = false;
    fWrittenFile.clear();
    return removed;
}

// ---------------------------------------------------------------------------
// Form objects copied and pasted in the form editors

void mover_CollectLayoutDependencies(const std::vector<::LayoutObject*>& inObjects, V8ZDatabase* inDatabase,
                                     V8ZObjectList& ioList)
{
    if (inDatabase == nullptr || inObjects.empty())
        return;
    // Their object methods travel inside the copied objects themselves.
    forms_CollectDependencies(forms_Chains(inObjects), inDatabase, false, VString(),
                              [&ioList](V8ZObject* inObject) { (void)ioList.AddOnce(inObject); });
}

void mover_RewriteLayoutReferences(::LayoutObject* inFirst, const std::vector<V8ZObject*>& inSaved)
{
    if (inFirst == nullptr)
        return;
    forms_Renames renames;
    for (const V8ZObject* object : inSaved)
        renames.Note(*object);
    if (!renames.IsEmpty())
        forms_Rewrite(forms_Chains(inFirst), renames);
}

// ---------------------------------------------------------------------------
// The target's names for the transfer dialog

namespace {

// Every file held in a sub-folder of inFolder, at any depth, named by its
// path relative to inResources.
void names_PictureFiles(const std::filesystem::path& inResources, const std::filesystem::path& inFolder,
                        std::vector<VString>& ioNames)
{
    std::error_code error;
    for (std::filesystem::directory_iterator it(inFolder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_directory(error) || it->is_symlink(error))
            continue;
        for (std::filesystem::recursive_directory_iterator file(it->path(), error), last; !error && file != last;
             file.increment(error)) {
            if (file->is_regular_file(error) && !file->is_symlink(error))
                ioNames.emplace_back(file->path().lexically_relative(inResources).generic_string().c_str());
        }
    }
}

}   // namespace

void mover_CollectTargetNames(V8ZDatabase* inDatabase, VMoverTargetNames& outNames)
{
    outNames = VMoverTargetNames();
    if (inDatabase == nullptr)
        return;
    if (VRefPtr<VEnumManager> lists = AdoptRef(mover_RetainListManager(inDatabase)))
        for (const auto& [number, name] : lists->GetLists())
            outNames.fLists.push_back(name);
    if (auto sheets = sheets_Manager(inDatabase))
        for (const auto& [id, sheet] : sheets->GetStyleSheets())
            outNames.fStyleSheets.push_back(sheet->GetName());
    if (VRefPtr<VFilterManager> filters = small_Filters(inDatabase)) {
        VFilterMap map;
        filters->RetainFilters(map);
        for (const auto& [id, filter] : map)
            outNames.fFilters.push_back(filter->GetName());
    }
    if (!inDatabase->IsProject()) {
        VPictureLibrary library(inDatabase);
        for (const VRefPtr<VPictureLibraryEntry>& entry : library.GetEntryList())
            outNames.fPictures.push_back(entry->GetName());
    }
    if (auto* application = dynamic_cast<V8ZDatabase_application*>(inDatabase)) {
        St8ZFolderDatabase folders;
        Make8ZFolderDatabase(application, folders);
        VRefPtr<VFolder> resources = AdoptRef(Retain8ZFolder(eFolder_DatabaseResources, false, &folders));
        if (resources && resources->Exists()) {
            const std::filesystem::path root(resources->GetPath().GetPath().ToStdString());
            names_PictureFiles(root, root / "Images", outNames.fPictureFiles);
        }
    }
    if (VRefPtr<VTipsManager> tips = small_Tips(inDatabase)) {
        std::vector<int32_t> numbers;
        tips->DoGetOldTipsList(outNames.fTips, numbers);
    }
    if (VRefPtr<VMenuList> menus = AdoptRef(VMenuList::RetainMenuList(inDatabase)))
        outNames.fMenuBars = menus->GetMenuBarNames();
    for (short table = 1; table > 0 && table <= inDatabase->GetLastTableNo(); ++table) {
        VDB8ZTableProxy* proxy = inDatabase->GetCritHandle(table);
        if (proxy == nullptr || proxy->IsTrashed())
            continue;
        VString name;
        VDB8ZTableProxy::GetName(proxy, name);
        if (!name.IsEmpty())
            outNames.fTables.push_back(name);
    }
}

}   // namespace ovak
