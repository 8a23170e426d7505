// The transfer objects' kinds, methods and choice lists: their payloads,
// their checks before a paste writes anything, their saves into a target
// database under each action type and the undoing of a save when a later
// one fails, and the renumbering of a pasted method's table and field
// references. The forms are in V8ZObjectKindsForms.cpp, the other kinds
// (filters, tips, tables, style sheets, pictures, menu bars, folders) and
// the target's names in V8ZObjectKindsResources.cpp.
#include "conversion/transfer/detail/V8ZObjectKinds.h"
#include "conversion/transfer/detail/V8ZObjectKindsShared.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

#include "conversion/transfer/VDBMover.h"
#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDesignNotices.h"
#include "designlists/VDesignLists.h"
#include "language/tokens/V8ZTokens.h"
#include "methods/V8ZRepository_resource.h"
#include "methods/VCommentManager.h"
#include "methods/VMethodList_resource.h"
#include "platform/engine/DB8Z.h"
#include "platform/core/VStream.h"
#include "values/VTree.h"
namespace ovak {

namespace {

// The record travels as raw bytes: LoadData writes this many and _ReadPayload expects the same, so
// a change to the layout of procrec changes the payload format.
constexpr size_t kRecordSize = sizeof(procrec);

// The cast yields null when the project method list is of another class. The callers test for that
// and either fail or go without the catalogue.
VMethodList_resource* kinds_Catalogue(V8ZDatabase* inDatabase)
{
    return inDatabase != nullptr ? dynamic_cast<VMethodList_resource*>(inDatabase->GetProjectMethodList()) : nullptr;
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
            // getchampWithComment moves pos past the token it reads, so the place where the token
            // begins must be kept first.
            const short start = pos;
            getchampWithComment(line, &token, &pos);
            // The second test ends the line when a read did not advance, which would otherwise
            // loop here for ever.
            if (token.kind == plusrien || pos <= start)
                break;
            if (token.kind != xcritere)
                continue;
            int16_t field = 0, table = 0;
            // The payload holds the field number first, then the table number, two bytes each.
            std::memcpy(&field, token.payload, 2);
            std::memcpy(&table, token.payload + 2, 2);
            // This is the token's first byte in the line itself, not in the copy held by token, so
            // that a visitor can change the code in place. A token starting at 10 lies 10 bytes
            // after the line's header. A visitor must keep the token's length, since the walk goes
            // on from pos.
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

// Fills fTableMap with the names behind the numbers in the code, while the source database is at
// hand to give them. A reference to table 5 alone becomes the entry {5, 0} with the table's name;
// one to its field 3 becomes {5, 3} with the decorated field name. The result is also false for a
// method that was read but names no table.
bool VAbstract8ZMethod::LoadTableMap()
{
    V8ZRepository_resource* repository = kinds_Repository(fDatabase);
    if (repository == nullptr || fID == 0)
        return false;
    int16_t err = 0;
    VRefPtr<V8ZTokens> tokens = AdoptRef(repository->RetainTokensByID(fID, &err));
    if (!tokens)
        return false;
    // The old map is dropped only once the code could be read, so a failed load leaves it as it
    // was.
    fTableMap.clear();
    kinds_ForEachFieldToken(*tokens, [this](int32_t inTable, int32_t inField, uint8_t*) {
        VDB8ZTableProxy* table = fDatabase->GetCritHandle(short(inTable));
        // A table the database lacks gets no entry, and a pair already noted is not looked up
        // again.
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
    // Only entries with field 0 bring their table along: {5, 0} adds table 5, whereas {5, 3} on
    // its own adds nothing.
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

// Writes one byte, 0 or 1, and after a 1 a bag with one element per entry.
// RestoreTableMapFromStream reads the same layout, so the two must change together.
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

// A payload that ends before the flag byte counts as one with an empty map and succeeds. Failure
// is kept for a flag that announces a bag which cannot be read.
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
        // These stay 0 when the bag element lacks the number, so a missing field number reads as a
        // reference to the table itself.
        int32_t table = 0, field = 0;
        VString name;
        (void)entry->GetLong(MoverBagKeys::id, table);
        (void)entry->GetLong(MoverBagKeys::field_id, field);
        (void)entry->GetString(MoverBagKeys::name, name);
        fTableMap.emplace(std::make_pair(table, field), name);
    }
    return true;
}

// Builds the payload in the order _ReadPayload takes it apart: the tag, the record (project
// methods only), the length of the code, the code, then the comment and the table map.
bool VAbstract8ZMethod::LoadData(VMoverPayload& outPayload)
{
    V8ZRepository_resource* repository = kinds_Repository(fDatabase);
    if (repository == nullptr)
        return false;
    procrec record;
    // Without legacy information the record is still written for a project method, so it must hold
    // zeros rather than whatever the stack held.
    std::memset(&record, 0, sizeof record);
    if (IsProjectMethod()) {
        VMethodList_resource* catalogue = kinds_Catalogue(fDatabase);
        VRefPtr<VMethodInfo> info = AdoptRef(catalogue != nullptr ? catalogue->RetainMethodInfo(fID) : nullptr);
        if (auto* legacy = dynamic_cast<VMethodInfo_resource*>(info.Get())) {
            legacy->GetLegacyInfo(record);
            if (fName.IsEmpty())
                legacy->GetName(fName);
            // A component gives away only its exported methods.
            if (fDatabase->IsComponent() && !legacy->IsExported())
                return false;
        }
    }
    int16_t err = 0;
    VRefPtr<V8ZTokens> tokens = AdoptRef(repository->RetainTokensByID(fID, &err));
    VMemoryBuffer<> code;
    // The length is written as a signed 32-bit number, so larger code is refused here instead of
    // being cut.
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
    // The single writes above are not checked; an error in one of them is expected to show here,
    // and the payload then stays empty.
    return stream.GetLastError() == VE_OK && outPayload.AddData(stream.GetDataPtr(), stream.GetDataSize());
}

// Checks and splits the payload up to the end of the code. The comment and the table map are not
// read, only the place where they start is noted, so a success says nothing about them.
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
    // The length is checked against what is left before the buffer is sized by it, so a damaged
    // number cannot ask for a huge allocation.
    if (stream.GetLastError() != VE_OK || length <= 0 || int64_t(length) > stream.GetRemaining())
        return false;
    outParts.fCode.resize(size_t(length));
    if (stream.GetData(outParts.fCode.data(), outParts.fCode.size()) != VE_OK)
        return false;
    // For a method that is not a project method, with 100 bytes of code, this is 4 + 4 + 100 =
    // 108; a project method adds kRecordSize.
    outParts.fCommentAt = size_t(stream.GetPos());
    return true;
}

// Builds the tokens only to see whether it works, then lets them go. It needs no database:
// V8ZForm::CheckPayload runs it on a method made with a null one.
bool VAbstract8ZMethod::CheckPayload() const
{
    Parts parts;
    if (!_ReadPayload(parts))
        return false;
    short err = 0;
    VRefPtr<V8ZTokens> tokens = AdoptRef(V8ZTokens::CreateTokens(parts.fCode.data(), parts.fCode.size(), &err));
    return tokens && err == 0;
}

// Decodes the payload, removes a method to be replaced, renumbers the code, then stores it under a
// new number and, for a project method, lists it in the catalogue. A failure after the number was
// created deletes that number again. On success the object stands for the target's method, with
// its number, name and database.
bool VAbstract8ZMethod::SaveData(V8ZDatabase* inTarget, bool inWithDependencies, bool)
{
    V8ZDatabase* target = nullptr;
    if (bool ended = false; _SaveEndsEarly(inTarget, target, ended))
        return ended;
    VMethodList_resource* catalogue = kinds_Catalogue(target);
    V8ZRepository_resource* repository = kinds_Repository(target);
    const int32_t action = int32_t(fActionType);
    // Nothing is written here. fID takes the number of the target's method of that name, or 0 when
    // there is none, so that whoever refers to this method can be pointed at it.
    if (IsProjectMethod() && (_UsesExisting())) {
        fID = catalogue != nullptr ? catalogue->GetMethodIDFromName(fName) : 0;
        return fSaved;
    }
    if (repository == nullptr || (IsProjectMethod() && catalogue == nullptr))
        return false;
    Parts parts;
    if (!_ReadPayload(parts))
        return false;
    // The tokens are built before the Replace step, so that undecodable code is refused while the
    // target's own method is still there.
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
            // The comment part is a number, a byte count and that many bytes. With a count of 20
            // the position after both numbers is 8, and the table map starts at 28. If this part
            // makes no sense the map is emptied, and no reference is then renumbered by name.
            const int32_t count = skip.GetLong();
            if (skip.GetLastError() != VE_OK || count < 0 || count > skip.GetRemaining() ||
                skip.SetPos(skip.GetPos() + count) != VE_OK || !RestoreTableMapFromStream(skip))
                fTableMap.clear();
        }
    }
    if (inWithDependencies) {
        // The tables go first, because _Renumber needs the numbers they got. Its result is
        // ignored: false also means that there was nothing to change.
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
    // Other methods, such as those of forms and form objects, are stored code without a catalogue
    // entry, so they need neither a unique name nor a record.
    if (IsProjectMethod()) {
        VString name;
        // The name is sought after the Replace step, when the replaced method no longer holds it.
        if (!GetUniqueName(name, target) || name.IsEmpty()) {
            (void)repository->DeleteMethod(id);
            return false;
        }
        procrec record;
        // The record starts as the source's, which keeps its other fields; the name and number are
        // then set for the target.
        std::memcpy(&record, parts.fRecord, kRecordSize);
        std::string legacy;
        if (!name.ToBlock(legacy, VTC_MacOSAnsi))
            legacy = name.ToStdString();
        // The record's name field has a fixed size, so a longer legacy name is cut to fit and
        // nameLength gives the length after the cut.
        legacy.resize(std::min<size_t>(legacy.size(), sizeof record.name));
        record.nameLength = uint8_t(legacy.size());
        // Without this a shorter name would leave the end of the old one behind it: "Sum" written
        // over "SumAll" would still be followed by "All".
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
    // UndoSave works from this pointer and fID, so both must describe the written method before
    // the save reports success.
    fWrittenInto = target;
    V8ZDatabase* source = fDatabase;
    fDatabase = target;
    VConstPtrStream comment(rest, restSize);
    if (comment.OpenReading() == VE_OK)
        (void)ImportCommentFromStream(comment, VCommentManager::kMethodComment, id);
    (void)source;
    // The payload can go only now, since rest and the comment stream point into it.
    fPayload.Clear();
    fSaved = true;
    return fSaved;
}

// Removes what SaveData wrote, working on fWrittenInto. The marks are reset even when a removal
// failed, so a second call returns false and touches nothing.
bool VAbstract8ZMethod::UndoSave()
{
    if (!fSaved || fWrittenInto == nullptr)
        return false;
    V8ZRepository_resource* repository = kinds_Repository(fWrittenInto);
    VMethodList_resource* catalogue = kinds_Catalogue(fWrittenInto);
    bool ok = repository != nullptr && repository->DeleteMethod(fID) == 0;
    // The removal stands before ok in the test so that it runs even when deleting the code failed.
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
        // A table saved in an earlier pass is not saved twice. The result is not tested, as the
        // number the table ends up with decides below.
        if (!dependency->IsSaved())
            (void)dependency->SaveData(inTarget, false, false);
        // Notes source number to target number: table 3 saved as table 8 gives fTablesInTarget[3]
        // = 8. Action types up to kUseExisting make no entry, and _Renumber then finds such a
        // table by its name.
        if (dependency->GetID() > 0 && int32_t(dependency->GetActionType()) > mover_action::kUseExisting)
            fTablesInTarget[dependency->GetSourceID()] = dependency->GetID();
    }
}

// Renumbers a method that is already stored in the target, so it must run after SaveData has set
// fID to the number there. It returns false when no reference changed.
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
    // The order matters: the code is written back only if _Renumber changed it.
    return tokens && _Renumber(*tokens, inTarget) && repository->SaveMethod(fID, tokens.Get()) == 0;
}

// Turns source numbers into target numbers through the names in fTableMap and the tables in
// fTablesInTarget. Say {3, 2} was noted with its table and field names, table 3 was saved as 8,
// and the field is number 5 there: the token ends up naming table 8, field 5.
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
        // The table's own entry is the fallback, for a reference without a field or a field name
        // that could not be split.
        if (tableName.IsEmpty() && tableEntry != fTableMap.end())
            tableName = tableEntry->second;
        const auto moved = fTablesInTarget.find(inTable);
        if (tableName.IsEmpty() && moved == fTablesInTarget.end())
            return;   // a reference the source could not name keeps its numbers
        // A table that came along wins over a search by name, because it may have taken another
        // name in the target.
        const short newTable =
            moved != fTablesInTarget.end() ? short(moved->second) : inTarget->FindTableNoByName(tableName);
        if (newTable <= 0)
            return;
        // The field keeps its number unless the target table has a field of the noted name.
        int16_t newField = int16_t(inField);
        if (inField > 0 && !fieldPart.IsEmpty()) {
            VDB8ZTableProxy* proxy = inTarget->GetCritHandle(newTable);
            const short found = proxy != nullptr ? proxy->FindFieldNoByName(fieldPart) : 0;
            if (found > 0)
                newField = found;
        }
        // In the stored token the field is at offset 2 and the table at offset 4, the order
        // kinds_ForEachFieldToken reads them in. Equal numbers are not written, so changed tells
        // whether the code really differs.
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
    // With number 0 there is nothing to look up and the name stays for the caller to set.
    VMethodList_resource* catalogue = kinds_Catalogue(inDatabase);
    if (catalogue != nullptr && inID != 0)
        (void)catalogue->GetMethodName(inID, fName);
}

bool V8ZProjectMethod::AlreadyExists(V8ZDatabase* inTarget)
{
    // Without a target the question is put to the method's own database.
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
    // The caller owns a reference to the manager either way, found or created, and the callers
    // here take it over with AdoptRef.
    if (VEnumManager* manager = VEnumManager::RetainManager(inDatabase))
        return manager;
    return VEnumManager_resource::Create(inDatabase);
}

V8ZList::V8ZList(V8ZDatabase* inDatabase, int32_t inID)
    : V8ZObject(VString(DBMOVER_SCRAP_KIND_TOOLBOX_LIST), inDatabase, inID)
{
    // The name stays empty if no list has this number; forms_CollectDependencies relies on that to
    // drop such a list.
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
    // Cleared before the bag is written out, so a failed write leaves no earlier content behind.
    outPayload.Clear();
    return bag.WriteToBytes(bytes) && outPayload.AddData(bytes.data(), bytes.size());
}

// Decodes in the same way as SaveData: the bytes into a bag, then the bag into a tree. The bag
// must be filled before the tree loads from it.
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
    // The test below uses a plain pointer; lists keeps the manager alive until the name is found.
    VEnumManager* manager = lists.Get();
    outName = mover_UniqueName(fName, kMoverNameLimit_List, [manager](const VString& inName) {
        int number = 0;
        return manager->FindByName(inName, &number);
    });
    return !outName.IsEmpty();
}

// Both flags are ignored, as a list saves no dependencies. The payload is decoded before a list of
// the same name is deleted for Replace, so a bad payload does not cost the target its list.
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
        // As with methods, the object takes the number of the target's list, or 0, and nothing is
        // written.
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
    // Sought after the deletion above, so that a replaced list's name is free again.
    VString name;
    if (!GetUniqueName(name, target))
        return false;
    // Starts below any accepted number: a save that reports success but gives no positive number
    // counts as failed.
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

// Deletes the list that SaveData created, by its number in fWrittenInto. The marks are cleared
// whether or not that worked, so the undo is tried once.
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

}   // namespace ovak
