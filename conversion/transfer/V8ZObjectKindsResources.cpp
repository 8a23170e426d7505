// The transfer objects' smaller kinds: entry filters, display formats and
// help tips, tables and their triggers, style sheets, library pictures,
// menu bars, folders, fields and picture files; their payloads, checks,
// saves into a target and the undoing of a save. Also the target's names
// of every kind, which the transfer dialog offers.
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
#include "database/V8ZDatabase_engine.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDesignNotices.h"
#include "database/V8ZUserLockManager.h"
#include "designlists/VDesignLists.h"
#include "designlists/VTipRef.h"
#include "designlists/VTipsManager.h"
#include "designlists/VTreeMenu.h"
#include "designlists/filters/VFilterManager.h"
#include "designlists/stylesheets/VStyleSheet.h"
#include "language/tokens/V8ZTokens.h"
#include "methods/GroupMgr.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/folders/V8ZFolderDatabases.h"
#include "platform/core/VFolder.h"
#include "platform/core/VUUID.h"
#include "platform/engine/DB8Z.h"
#include "pictures/VPictureLibrary.h"
#include "platform/core/VStream.h"
#include "values/VTree.h"

namespace ovak {

// ---------------------------------------------------------------------------
// Entry filters, display formats and help tips

namespace {

// The keys of the payload bags. kTipText is written and read by V8ZTip below; kFilterValue is only
// read here, out of the bag that VFilter::SaveToBag fills, so it has to stay the key used there.
const VValueBag::StKey kTipText{"text"};
const VValueBag::StKey kFilterValue{"value"};

// Gives the tips manager that the database already has, or else builds one over its resources. The
// result is null when there is no database, or when it has neither a manager nor a resource store,
// so callers test it first. AdoptRef takes over the reference that comes with the pointer.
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

// Finds a tip's number by name, with 0 for "no such tip". A linear search over the manager's whole
// list, and the first match wins.
int32_t small_TipNumber(const VTipsManager& inTips, const VString& inName)
{
    std::vector<VString> names;
    std::vector<int32_t> numbers;
    inTips.DoGetOldTipsList(names, numbers);
    // Names and numbers come back as two parallel lists; the loop stops at the shorter one, so
    // neither is read past its end.
    for (size_t i = 0; i < names.size() && i < numbers.size(); ++i)
        if (names[i] == inName)
            return numbers[i];
    return 0;
}

// Reads a payload back into a bag. An empty payload is a failure here, not an empty bag, which is
// why the checks built on it refuse an object that was never loaded.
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

// The counterpart of small_BagOf. The payload is cleared before the bag is turned into bytes, so a
// failure never leaves old data in it.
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

// The payload is the filter's own bag. It has to hold a name and a "value", since CheckPayload
// asks for the first and SaveData reads the second.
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

// With no target given, the question is put to the object's own database; the other kinds follow
// the same rule. Index 0 means that no filter has the name.
bool V8ZFilter::AlreadyExists(V8ZDatabase* inTarget)
{
    VRefPtr<VFilterManager> filters = small_Filters(inTarget != nullptr ? inTarget : fDatabase);
    return filters && filters->FindIndex(fName) != 0;
}

// Tries names derived from fName against the target's filters until the lambda reports one as
// free. An empty result is passed on as failure. The lambda holds a raw pointer to the manager,
// which the local reference keeps alive during the search.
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

// Writes the filter in this order: settle the target, stop if an existing filter is to be used,
// check the payload, delete the old filter on a replace, find a free name, add and store. The
// payload is checked before the deletion, so bad data cannot cost the target its filter.
bool V8ZFilter::SaveData(V8ZDatabase* inTarget, bool, bool)
{
    V8ZDatabase* target = nullptr;
    // _SaveEndsEarly fills in the target and says whether there is nothing left to do; `ended` is
    // then the result to hand back. Past this point target is used without a null test.
    if (bool ended = false; _SaveEndsEarly(inTarget, target, ended))
        return ended;
    const int32_t action = int32_t(fActionType);
    VRefPtr<VFilterManager> filters = small_Filters(target);
    if (!filters)
        return false;
    // Nothing is written in this case: the object only takes the number of the target's filter,
    // and fSaved stays as it was, so there is nothing to undo.
    if (_UsesExisting()) {
        fID = filters->FindIndex(fName);
        return fSaved;
    }
    VValueBag bag;
    VString value;
    if (!CheckPayload() || !small_BagOf(fPayload, bag))
        return false;
    (void)bag.GetString(kFilterValue, value);
    // The old filter goes before GetUniqueName runs, as its name would otherwise still count as
    // taken.
    if (action == mover_action::kReplace)
        filters->DeleteFilter(fName);
    VString name;
    if (!GetUniqueName(name, target))
        return false;
    const int32_t id = filters->AddFilter(name, value);
    // The new filter has to be stored as well as added. When storing fails, it is taken out of the
    // manager again, so that the manager does not show a filter that was never saved.
    if (id <= 0 || !filters->Save()) {
        if (id > 0)
            filters->DeleteFilter(name);
        return false;
    }
    _MarkSavedInto(target, id, name);
    return true;
}

// Deletes by name, not by number, so fName has to be the name the filter was added under, which
// SaveData handed to _MarkSavedInto. The deletion takes effect only with the Save that follows.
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
    // Text without the pattern is left as it is, so callers can try several patterns in a row.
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

// Makes a tip from a reference, not from a number. The reference is kept even when the body
// returns early; the name then stays empty and LoadData refuses the object.
V8ZTip::V8ZTip(V8ZDatabase* inDatabase, VTipRef* inTip)
    : V8ZObject(VString(DBMOVER_SCRAP_KIND_TOOLBOX_TIP), inDatabase, -1), fTipRef(inTip)
{
    VRefPtr<VTipsManager> tips = small_Tips(inDatabase);
    if (!tips || inTip == nullptr || !tip_HasNumbered(*tips))
        return;
    VString name;
    if (tips->GetRawName(*inTip, name)) {
        // The raw name is rewritten with plain prefixes and separators. ":15000,3" becomes
        // "L_15000,3" and then "L_15000_3"; ":xliff:save" becomes "X_save". The longer pattern
        // goes first, because replacing the single colon first would break ":xliff:" apart.
        tip_ReplaceFirst(name, ":xliff:", "X_");
        tip_ReplaceFirst(name, ":", "L_");
        tip_ReplaceFirst(name, ",", "_");
    } else {
        (void)tips->DoGetOldTipName(inTip->GetNumber(), name);
    }
    fName = name;
    fID = inTip->GetNumber();
}

// Builds the payload by one of two routes, through the reference or through the tip's number. Both
// end in the same bag of name and text, so SaveData need not know where the tip came from.
bool V8ZTip::LoadData(VMoverPayload& outPayload)
{
    VRefPtr<VTipsManager> tips = small_Tips(fDatabase);
    VString name, text;
    if (!tips)
        return false;
    // A reference with no name, list or number points at nothing, so such a tip is read by its
    // number instead.
    if (fTipRef && (!fTipRef->GetName().IsEmpty() || fTipRef->GetList() != 0 || fTipRef->GetNumber() != 0)) {
        // A reference's tip: its name as made, its text as the reference
        // shows it.
        name = fName;
        if (name.IsEmpty())
            return false;
        (void)tips->GetHelpText(*fTipRef, text, nullptr);
    } else {
        // A tip needs a name but not a text: the result of reading the text is ignored, and a tip
        // without one is carried with an empty string.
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

// Follows the same steps as the filter's save. The tips manager is not asked to store anything
// separately, so adding and removing are single calls here.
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
        // A replace with no tip of that name in the target simply adds one. When the old tip
        // cannot be removed, the save stops there, before a second tip is made beside it.
        const int32_t existing = small_TipNumber(*tips, fName);
        if (existing != 0 && !tips->RemoveOldTip(existing, nullptr))
            return false;
    }
    VString name;
    if (!GetUniqueName(name, target))
        return false;
    const int32_t number = tips->CreateOldTip(name, text, nullptr);
    // Only a negative number means failure here.
    if (number < 0)
        return false;
    _MarkSavedInto(target, number, name);
    return true;
}

// Removes the tip by fID, which since the save is the number in the target and no longer the one
// in the source.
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

// Keys of the structure definition's bags: a definition holds "table" elements, and a table holds
// "field" elements, each with a "type". LoadData and SaveData of V8ZTable walk them.
const VValueBag::StKey kTableUUID{"uuid"};
const VValueBag::StKey kTableField{"field"};
const VValueBag::StKey kTableFieldType{"type"};
const VValueBag::StKey kTableElement{"table"};
// How far a pasted table is moved right and down in the structure editor, so that it does not lie
// exactly on the table it was copied from.
constexpr int32_t kEditorShift = 30;
constexpr int32_t kTypeSubTable = 15, kTypeSubTableKey = 16, kTypeLong = 4;

CDB8ZBase* tables_Base(V8ZDatabase* inDatabase) { return inDatabase != nullptr ? inDatabase->GetDB8ZBase() : nullptr; }

}   // namespace

// fSaved becomes true only in SaveAsTriggerOf, which V8ZTable::SaveData calls once the new table
// exists. Called before that, this returns false.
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

// Writes the trigger's code as the trigger method of table inTable. It splits the payload,
// rebuilds the tokens, reads the table map stored behind the comment, points references at the new
// table, renumbers the tokens and creates the method. The table must already be in the target, as
// its handle is needed. An action of kNothing ends it before anything is read.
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
    // The stream reads straight from the payload's memory, starting at the comment's offset, so
    // the payload must not be cleared until the map has been read.
    VConstPtrStream rest(static_cast<const uint8_t*>(fPayload.GetDataPtr()) + parts.fCommentAt,
                         fPayload.GetDataSize() - parts.fCommentAt);
    if (rest.OpenReading() == VE_OK) {
        (void)rest.GetLong();
        // A long is read and dropped, then comes the length of a block to step over, and the table
        // map starts right behind it. The length is checked against what is left in the stream
        // before the position moves. If anything fails, the map is emptied and the trigger is
        // written without it.
        const int32_t count = rest.GetLong();
        if (rest.GetLastError() != VE_OK || count < 0 || count > rest.GetRemaining() ||
            rest.SetPos(rest.GetPos() + count) != VE_OK || !RestoreTableMapFromStream(rest))
            fTableMap.clear();
    }
    // References to the trigger's own table follow it to the new table.
    for (const auto& [key, name] : fTableMap) {
        // A key whose second part is not 0 stands for a field, so its table has to be split off
        // the name first. fName is the source table's name, given to the trigger by
        // BuildDependenciesList. For example, when "Invoices" is copied beside an "Invoices" that
        // is already table 3, and the copy becomes table 12, the trigger's references go to 12,
        // where a search by name would find 3.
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
    // From here on fID is the number of the method in the target; V8ZTable::UndoSave uses it to
    // delete that method.
    fID = id;
    fDatabase = inTarget;
    fPayload.Clear();
    fSaved = true;
    return true;
}

// Without a database, a positive number or such a table, the object keeps an empty name and no
// trigger.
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

// The trigger's number is reset first, so a bag that lacks it gives 0, meaning no trigger, and not
// a value left from before.
void V8ZTable::FromValueBag(const VValueBag& inBag)
{
    V8ZObject::FromValueBag(inBag);
    fTriggerID = 0;
    (void)inBag.GetLong(MoverBagKeys::trigger_id, fTriggerID);
}

// Makes the trigger the table's first dependency. SaveData and UndoSave look for it at index 0, so
// nothing may be put in front of it. The trigger takes the table's name because SaveAsTriggerOf
// compares that name with the names in its table map.
void V8ZTable::BuildDependenciesList()
{
    if (fDatabase == nullptr || fTriggerID == 0)
        return;
    GetOrCreateDependencies()->clear();
    V8ZObject* trigger = new V8ZTrigger(fDatabase, fTriggerID);
    trigger->SetName(fName);
    AddDependency(trigger);
}

// Takes the definition of the whole structure and picks out the table by name, not by number. The
// bag arrays count from 1. The stored element brings its fields along with it.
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

// Drops the table that SaveData created, found by its name in the target, then deletes its trigger
// method and brings the database's table list up to date. Once the table is dropped, the outcome
// of deleting the method no longer changes the result.
bool V8ZTable::UndoSave()
{
    if (!fSaved || fWrittenInto == nullptr)
        return false;
    CDB8ZBase* base = tables_Base(fWrittenInto);
    auto* engine = dynamic_cast<V8ZDatabase_engine*>(fWrittenInto);
    VRefPtr<CDB8ZTable> table = AdoptRef(base != nullptr ? base->RetainTableByName(fName) : nullptr);
    // The flag is dropped before the attempt, so the undo is tried only once, whatever comes of
    // it.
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
    // The engine caches the structure, so it has to be told that the table is gone, just as
    // SaveData tells it that one was added.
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

// Adds the payload's definition to the target as a new table, under a free name and with its own
// UUID, then fills in its trigger. Only kCopy writes. With an existing table the object just takes
// that table's number, and any other action returns without touching the structure.
bool V8ZTable::SaveData(V8ZDatabase* inTarget, bool, bool)
{
    const int32_t action = int32_t(fActionType);
    if (action == mover_action::kNothing)
        return false;
    V8ZDatabase* target = inTarget != nullptr ? inTarget : fDatabase;
    if (target == nullptr || fSaved)
        return fSaved;
    // Keeps the source table's number before fID is overwritten with the target's. fSourceID is
    // preferred when it is set, and fID serves otherwise.
    fAttributes = fSourceID != 0 ? fSourceID : fID;
    V8ZTrigger* trigger = nullptr;
    if (fDependencies != nullptr && !fDependencies->empty())
        trigger = dynamic_cast<V8ZTrigger*>((*fDependencies)[0]);
    // When the target's own table stands in, its trigger has to stay as it is too, so the trigger
    // is set to do nothing.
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
    // The copy may go into the very database it came from, so it cannot keep the UUID of its
    // source.
    VUUID uuid(true);
    VString uuidText;
    uuid.GetString(uuidText);
    (void)table.SetString(kTableUUID, uuidText);
    static const VValueBag::StKey kExtraPath[] = {
        VValueBag::StKey("table_extra"), VValueBag::StKey("editor_table_info"), VValueBag::StKey("coordinates")};
    // Shifts the table's place in the editor: left 100 and top 40 become 130 and 70. A coordinate
    // that the payload lacks is not added.
    if (VValueBag* at = table.GetUniqueElementByPath({kExtraPath[0], kExtraPath[1], kExtraPath[2]})) {
        int32_t left = 0, top = 0;
        if (at->GetLong(VValueBag::StKey("left"), left))
            (void)at->SetLong(VValueBag::StKey("left"), left + kEditorShift);
        if (at->GetLong(VValueBag::StKey("top"), top))
            (void)at->SetLong(VValueBag::StKey("top"), top + kEditorShift);
    }
    if (VBagArray* fields = table.GetElements(kTableField)) {
        // Fields of type 15 or 16, the subtable kinds, become type 4, a long, since the copy
        // brings no subtable with it. The other types stay, while the UUID is removed from every
        // field.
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
    // AddStructureFromDefinition expects a whole structure, so the table is wrapped as the only
    // "table" element of a new definition.
    VRefPtr<VValueBag> element = AdoptRef(table.Clone());
    if (!definition.AddElement(kTableElement, element.Get()) || base->AddStructureFromDefinition(definition) != VE_OK)
        return false;
    // The table was added underneath the engine. FindTableNoByName can find its number only after
    // this synchronisation, so the two lines must keep this order.
    engine->SynchronizeFromDB8ZStructure(true, nullptr);
    const short number = target->FindTableNoByName(name);
    if (number <= 0)
        return false;
    _MarkSavedInto(target, number, name);
    UpdateFieldInList(target, target->GetCritHandle(number));
    // The trigger's code goes into the new table's trigger.
    if (trigger != nullptr && fTriggerID != 0)
        (void)trigger->SaveAsTriggerOf(target, number);
    // The save stands once the table is there. A trigger that could not be written keeps its own
    // fSaved false, and UndoSave then leaves it out.
    return true;
}

// ---------------------------------------------------------------------------
// Style sheets

namespace {

// Reads the database's style sheets into a manager of its own for every call; the caller owns it.
// Two managers for the same database do not share changes, so each method here works with one it
// has just read. Null means no database, no resource store or unreadable style sheets.
std::unique_ptr<VStyleSheetManager_resource> sheets_Manager(V8ZDatabase* inDatabase)
{
    if (inDatabase == nullptr || inDatabase->GetFirstResourceStore() == nullptr)
        return nullptr;
    auto sheets = std::make_unique<VStyleSheetManager_resource>(inDatabase);
    if (!sheets->InitFromPseudoResource())
        return nullptr;
    return sheets;
}

// Returns -1 when no sheet has the name. Unlike with filters and tips, 0 is a valid number here,
// so callers test for >= 0.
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

// The sheet's pointer comes from the manager, so `sheets` has to live until the bag has been
// filled.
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

// Any readable bag will do: a style sheet's payload is not asked for a name, as the name comes
// from fName when it is saved.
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

// Unlike the filter's replace, a replace here updates the existing sheet in place, so its number
// stays and whatever refers to it by number still finds it. In the other cases a sheet is added
// under a free name.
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
        // A sheet that is not found gives -1, which becomes 0 so that fID never turns negative.
        fID = std::max(sheets_IDOfName(*sheets, fName), 0);
        return fSaved;
    }
    VValueBag bag;
    if (!small_BagOf(fPayload, bag))
        return false;
    VRefPtr<VStyleSheet> read = AdoptRef(new VStyleSheet(bag));
    VStyleSheet_mutable description;
    // -1 stands for "add a new sheet". It is also the result when a replace finds no sheet of that
    // name in the target.
    const int32_t existing = action == mover_action::kReplace ? sheets_IDOfName(*sheets, fName) : -1;
    if (existing < 0) {
        if (!GetUniqueName(description.fName, target))
            return false;
    } else {
        description.fName = fName;
    }
    // Copies font, size and face for each platform. The loop steps through the enumeration's
    // values from kPlatform_Win2000 to kPlatform_Vista, so those have to stay consecutive.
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
    // The state of a finished save is set by hand here, with fUpdated in addition. The payload is
    // cleared last because it is no longer needed; the description has already been written.
    fID = id;
    fName = description.fName;
    fDatabase = target;
    fWrittenInto = target;
    // Remembers that a sheet of the target was overwritten. Its earlier content is not kept, so
    // UndoSave declines to act in that case and does not delete a sheet that was there before the
    // transfer.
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
    // The deletion changes only this manager's copy; SaveToPseudoResource is what writes it back
    // to the database.
    sheets->DeleteOneStyleSheet(fID);
    return sheets->SaveToPseudoResource();
}

// ---------------------------------------------------------------------------
// Pictures of the picture library

namespace {

// Reads a picture from the payload's bytes. A stream that can be read but yields an empty picture
// counts as a failure too, in line with LoadData, which does not store such a picture.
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

// The picture travels in its own stream format, not in a bag. The stream is closed before its
// memory is copied into the payload.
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

// Compares number and name together. If the source's picture 12 is "Logo", and in the target 12 is
// "Banner" while 40 is "Logo", the answer is false. Name clashes under other numbers are dealt
// with by GetUniqueName.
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

// Keeps the picture's number where it can. The payload is decoded before a replace deletes
// anything, so an unreadable picture leaves the target's library as it was.
bool V8ZPict::SaveData(V8ZDatabase* inTarget, bool, bool)
{
    V8ZDatabase* target = nullptr;
    if (bool ended = false; _SaveEndsEarly(inTarget, target, ended))
        return ended;
    const int32_t action = int32_t(fActionType);
    VPictureLibrary library(target);
    if (_UsesExisting()) {
        int32_t id = 0;
        // 0 tells that the target has no picture of that name after all.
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
    // The source's number is kept if it is free in the target; otherwise the library gives a new
    // one. The test comes after the replace's deletion: if the old picture was number 12 and so is
    // this one, 12 is free again and is reused.
    int32_t id = fID;
    if (id < 1 || library.Exist(id))
        id = library.GetUniqueID();
    if (library.AddPicture(nullptr, id, name, picture, VPictureLibrary::kAddNewID) != VE_OK)
        return false;
    _MarkSavedInto(target, id, name);
    return true;
}

// The flags are cleared before the deletion, so a second call does nothing. fID is the number the
// picture was added under.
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

// Element and attribute names of the menu bag: a "MenuBar" holds a "CustomData" element, whose
// "DistantName" is the bar's name.
const VValueBag::StKey kMenuBarElement{"MenuBar"};
const VValueBag::StKey kMenuCustomData{"CustomData"};
const VValueBag::StKey kMenuDistantName{"DistantName"};

// The number of the database's menu bar of that name (0: none).
int32_t mbar_NumberOfName(V8ZDatabase* inDatabase, const VString& inName)
{
    // Menus are reached in two steps: the database's menu list turns a name or number into a
    // reference string, and the tree menu manager turns that string into the menu. An empty
    // reference means that there is no such bar, and the second step is then skipped.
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

// SaveToBag reports no result, so the presence of a "MenuBar" element is what shows that the bar
// was written to the bag.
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

// Exactly one menu bar is required, because SaveData renames and imports the first one only.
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

// Imports the bar into the target's menus. A replace deletes the old bar under a lock of its own,
// then the list is loaded again, the name is written into the payload's bag and the bag is
// imported under the design lock. The payload is checked before anything is deleted.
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
    // This block has a scope of its own so that its lock and menu list are let go before the list
    // is loaded again and the design lock is asked for below.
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
    // Without a lock manager, or when the lock is not granted, the save fails before any import.
    // After a replace the old bar has already been deleted by then.
    VRefPtr<V8ZUserLock> lock = AdoptRef(locks != nullptr ? locks->AcquireMenu(0, nullptr) : nullptr);
    if (!lock || !menus)
        return false;
    VString name;
    if (!GetUniqueName(name, target))
        return false;
    VValueBag* bar = bag.GetElements(kMenuBarElement)->GetNth(1);
    // The bar's name lives in its custom data, so that is where the new name has to go. A bar
    // without this element is given one, and it is fetched again from the bar, so that the name
    // lands in the bag that is imported.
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
    // The design lock is given up before the menu bars are reloaded, not at the end of the method.
    // UndoSave keeps the same order.
    lock = nullptr;
    (void)ReloadMenuBars(target);
    _MarkSavedInto(target, number, name);
    return true;
}

// Deletes the imported bar by the number it got in the target. The menus are reloaded and the
// flags cleared even when no lock was granted or the bar is already gone; only the result tells
// the difference.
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

// Maps an object to the group manager's kind. 0 means that folders do not hold such an object, and
// mover_FileInParentFolder then leaves it alone.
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

// A folder's payload is only its number and name. What it holds travels as its dependencies.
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

// The name alone is not enough: the target's folder must have the same number too, because
// contents are filed by that number after a save. Project databases have no group manager to ask
// here, so the answer for them is false.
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

// There are dependencies only when the mover is set to copy them, a switch shared by all objects,
// and the folder holds something.
bool V8ZFolder::CheckDependencies() const
{
    GroupMgr* groups = fDatabase != nullptr && !fDatabase->IsProject() ? GroupMgr::GetGroupManager(fDatabase) : nullptr;
    Object8ZGroup* group = groups != nullptr ? groups->GetGroup(fID) : nullptr;
    return VDBMover::sCopyDependencies && group != nullptr && group->GetCount() > 0;
}

// Wraps each member of the folder in a transfer object of its kind and makes this folder its
// parent. The members are only listed by number here; their payloads are loaded elsewhere.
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
                    // A folder listed as its own member is passed over, as it would otherwise
                    // build itself again as its own dependency. The continue goes on with the next
                    // member of the outer loop.
                    if (member->GetID() == fID)
                        continue;
                    object = new V8ZFolder(fDatabase, member->GetID());
                    break;
            }
            // mover_FileInParentFolder later uses this link to find the folder that the saved
            // object belongs in.
            object->SetParentFolder(this);
            AddDependency(object);
        }
    }
}

// Makes the folder ready to receive its contents and saves its sub-folders, without writing a
// folder. With inWithDependencies every dependency is saved at once, otherwise only the
// sub-folders.
bool V8ZFolder::SaveData(V8ZDatabase* inTarget, bool inWithDependencies, bool)
{
    V8ZDatabase* target = inTarget != nullptr ? inTarget : fDatabase;
    if (target == nullptr || fPayload.IsEmpty() || fSaved)
        return fSaved;
    VValueBag bag;
    if (!small_BagOf(fPayload, bag))
        return false;
    // The number is taken from the payload, while the name comes from it only if none is set. Both
    // have to be right before the calls below, as filing the contents compares them with the
    // target's folder.
    fID = 0;
    (void)bag.GetLong(MoverBagKeys::id, fID);
    if (fName.IsEmpty())
        (void)bag.GetString(MoverBagKeys::name, fName);
    // No folder is made in the target: the folder keeps its number, and
    // what it holds is filed in the target's folder of that number when
    // that folder has its name.
    fDatabase = target;
    // Set before the sub-folders are saved, so a further call on this object ends at the first
    // test.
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

// Puts a saved object into the target's folder that matches its parent folder. It has to run after
// the save, as inSaved's number must already be the one in the target. Objects without a parent,
// kinds that folders do not hold, and project databases are left alone.
void mover_FileInParentFolder(V8ZDatabase* inTarget, V8ZObject& inSaved)
{
    V8ZObject* folder = inSaved.GetParentFolder();
    const int32_t kind = folders_GroupKindOf(inSaved);
    GroupMgr* groups = inTarget != nullptr && !inTarget->IsProject() ? GroupMgr::GetGroupManager(inTarget) : nullptr;
    if (folder == nullptr || kind == 0 || groups == nullptr || inSaved.GetID() <= 0)
        return;
    // Number and name must both match. If the parent is folder 7 "Reports" and the target's folder
    // 7 is "Invoices", nothing is filed, since the same number then stands for another folder.
    Object8ZGroup* group = groups->GetGroup(folder->GetID());
    if (group == nullptr || group->GetName() != folder->GetName())
        return;
    // A folder cannot be put into itself.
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
            // A table number above 0 marks a table form, which the manager can learn of only
            // through the table's handle. If that table is not in the target, the form is not
            // registered and so is not filed.
            VDB8ZTableProxy* table =
                form->GetTableNumber() > 0 ? inTarget->GetCritHandle(short(form->GetTableNumber())) : nullptr;
            if (table != nullptr)
                groups->AddTableForm(table, inSaved.GetID(), false);
            else if (form->GetTableNumber() <= 0)
                groups->AddProjectForm(inSaved.GetID(), false);
        }
        // Looked up again, because the calls above do not hand back the object they made; it can
        // still be null.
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
    // fName is set only when the field number lies between 1 and the table's field count. The name
    // carries both table and field, and the methods below split it again.
    VDB8ZTableProxy* table = inDatabase != nullptr && inTable > 0 ? inDatabase->GetCritHandle(short(inTable)) : nullptr;
    if (table != nullptr && inField > 0 && inField <= table->GetFieldCount())
        fName = kinds_DecoratedFieldName(table, int16_t(inField));
}

void V8ZField::ToValueBag(VValueBag& ioBag)
{
    V8ZObject::ToValueBag(ioBag);
    (void)ioBag.SetLong(MoverBagKeys::table_id, fTable);
}

// The table read from the bag is the source's table, so it is kept twice: fTable may later change
// to the target's number, while fSourceTable holds the original.
void V8ZField::FromValueBag(const VValueBag& inBag)
{
    V8ZObject::FromValueBag(inBag);
    fTable = 0;
    (void)inBag.GetLong(MoverBagKeys::table_id, fTable);
    fSourceTable = fTable;
}

// Table and field are both looked up by name, as their numbers may differ between the two
// databases.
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

// Fields are never created. This finds the field of the target that will stand for the source's,
// and stores its table and number in the object for those who refer to it.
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
    // Without a field of that name, the same number is used if the table has it, or else the
    // table's last field. In a table of 5 fields, number 3 stays 3 and number 8 becomes 5. The
    // count was found to be at least 1 above, so there always is a last field.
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
    // symlink_status looks at the link itself, so a link whose goal is missing still counts as
    // something at that path. Plain exists would follow the link and call the place free.
    std::error_code error;
    return fs::exists(fs::symlink_status(inPath, error));
}

// Compares whole path parts. From root "/db/Resources", "/db/Resources/Images/a.png" gives
// "Images/a.png" and is inside, while "/db/Resources2/a.png" gives "../Resources2/a.png" and is
// not, though it starts with the same letters. Links are not followed here, so both paths have to
// be resolved before.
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

// Turns a picture's path into one relative to the Resources folder, with "/" between its parts.
// Absolute paths, paths with a null character, paths that lead above the folder and paths without
// a file name are refused, and outRelative is then not to be used. It works on the text alone and
// does not look at the disk.
bool V8ZPictureFile::NormalisePath(const VString& inPath, std::string& outRelative)
{
    outRelative.clear();
    std::string path = inPath.ToStdString();
    if (path.empty() || path[0] == '/' || path.find('\0') != std::string::npos)
        return false;
    // Colons are taken as separators only if the path has no slash: ":Images:logo.png" becomes
    // "/Images/logo.png", and the leading slash is dropped next. In "Images/a:b.png" the colon
    // belongs to the name and stays.
    if (path.find('/') == std::string::npos)
        std::replace(path.begin(), path.end(), ':', '/');
    while (!path.empty() && path[0] == '/')
        path.erase(0, 1);
    // Normalising first resolves the steps that stay inside: "Images/../logo.png" becomes
    // "logo.png". Any ".." still left afterwards leads out of the folder, and that is what the
    // loop below refuses.
    const fs::path normal = fs::path(path).lexically_normal();
    if (normal.empty() || normal.is_absolute() || !normal.has_filename())
        return false;
    for (const fs::path& part : normal)
        if (part == fs::path(".."))
            return false;
    outRelative = normal.generic_string();
    return !outRelative.empty() && outRelative != ".";
}

// Turns a relative picture path into a full path in the database's Resources folder, and fails if
// links would lead out of it. The file itself need not exist. The path returned is the root joined
// with the relative path, so a link in it is not replaced by its goal.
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
    // canonical fails on a path that does not exist, so the Resources folder is made first when
    // the caller is about to write. An error in making it shows up in the canonical call that
    // follows.
    if (inCreateFolder)
        fs::create_directories(given, error);
    const fs::path root = fs::canonical(given, error);
    if (error)
        return false;
    const fs::path file = root / relative;
    // The deepest part of the path that exists, links followed, must be
    // inside the folder; what is made below it will be too.
    fs::path existing = file;
    // Climbs until something exists. For "Images/New/logo.png" where only "Images" is there, it
    // stops at "Images". If "Images" is a link to a folder elsewhere, the resolved path lies
    // outside the root and the path is refused.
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

// Reads the whole file into the payload. The path is resolved first, so a file that is reached
// through a link out of the Resources folder is not read.
bool V8ZPictureFile::LoadData(VMoverPayload& outPayload)
{
    std::string file;
    std::error_code error;
    if (!ResolvePath(fDatabase, fName, false, file) || !fs::is_regular_file(file, error))
        return false;
    const uintmax_t size = fs::file_size(file, error);
    // Empty files are refused, as CheckPayload would turn down an empty payload anyway. The upper
    // limit is 67,108,864 bytes, and it is tested before the buffer is allocated.
    if (error || size == 0 || size > kMaxPictureFileBytes)
        return false;
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes(static_cast<size_t>(size));
    // A read that brings fewer bytes than the size found above fails as a whole, so no partly
    // filled buffer gets into the payload.
    if (!in.read(bytes.data(), std::streamsize(bytes.size())))
        return false;
    return outPayload.AddData(bytes.data(), bytes.size());
}

// Checks only that there are bytes and that the path is usable; whether the bytes are a picture is
// not looked at.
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

// Finds a free path in the target, in the same folder and with the same extension. The path itself
// is used, in its normalised form, when nothing is there yet.
bool V8ZPictureFile::GetUniqueName(VString& outName, V8ZDatabase* inTarget)
{
    V8ZDatabase* target = inTarget != nullptr ? inTarget : fDatabase;
    std::string relative;
    if (!NormalisePath(fName, relative))
        return false;
    const fs::path path(relative);
    // A path that cannot be resolved counts as taken, so the search never offers a name that
    // SaveData would then have to refuse.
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
        // The number goes between the stem and the last extension only: "logo.v2.png" gives
        // "logo.v21.png".
        const std::string candidate = folder + path.stem().string() + std::to_string(n) + path.extension().string();
        if (!taken(candidate)) {
            outName = VString(candidate.c_str());
            return true;
        }
    }
    return false;
}

// Writes the payload as a file in the target's Resources folder. Except on a replace, the file
// goes to a free path, so no existing file is overwritten. The path is resolved both before and
// after the folders are made.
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
    // Has to be asked before the file is opened, because opening creates it.
    const bool existed = pictfile_Exists(file);
    fs::create_directories(fs::path(file).parent_path(), error);
    // The folders made must not have let the path out either.
    std::string checked;
    if (error || !ResolvePath(target, name, false, checked) || checked != file)
        return false;
    {
        // The stream lives in a block of its own, so the file is closed before the object is
        // marked as saved. trunc drops the old content on a replace.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        if (!out.write(static_cast<const char*>(fPayload.GetDataPtr()), std::streamsize(fPayload.GetDataSize())))
            return false;
    }
    fName = name;
    fDatabase = target;
    // The path is remembered only for a file that this save created. After a replace it stays
    // empty, and UndoSave then keeps its hands off the file, as the earlier content is not kept
    // anywhere.
    fWrittenFile = existed ? std::string() : file;
    fPayload.Clear();
    fSaved = true;
    return true;
}

// Removes the file that the save created; folders made for it stay. The result is false when the
// file was already gone.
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
// The target's names for the transfer dialog

namespace {

// Every file held in a sub-folder of inFolder, at any depth, named by its
// path relative to inResources.
void names_PictureFiles(const std::filesystem::path& inResources, const std::filesystem::path& inFolder,
                        std::vector<VString>& ioNames)
{
    // One error code serves both loops. increment resets it when it succeeds, so trouble inside
    // one sub-folder ends only that sub-folder's walk and the outer loop goes on with the next. A
    // missing inFolder ends the outer loop at once and adds nothing.
    std::error_code error;
    for (std::filesystem::directory_iterator it(inFolder, error), end; !error && it != end; it.increment(error)) {
        // Files lying directly in inFolder are passed over, as are links, so the walk does not
        // leave the folder through them.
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

// Fills outNames with the target's names, one list for each kind. The struct is reset first, so
// names from another target do not linger. A kind whose manager is not available just keeps an
// empty list.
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
    // The picture library is read only for databases that are not projects.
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
            // The walk starts in "Images", but the names are made relative to the Resources
            // folder, as in "Images/Icons/logo.png". That is the form V8ZPictureFile uses for its
            // own names, so the two can be compared.
            names_PictureFiles(root, root / "Images", outNames.fPictureFiles);
        }
    }
    if (VRefPtr<VTipsManager> tips = small_Tips(inDatabase)) {
        std::vector<int32_t> numbers;
        tips->DoGetOldTipsList(outNames.fTips, numbers);
    }
    if (VRefPtr<VMenuList> menus = AdoptRef(VMenuList::RetainMenuList(inDatabase)))
        outNames.fMenuBars = menus->GetMenuBarNames();
    // Table numbers start at 1. The test for table > 0 ends the loop if the short wraps to a
    // negative value after 32767; without it, a last table of that number would keep the loop
    // running.
    for (short table = 1; table > 0 && table <= inDatabase->GetLastTableNo(); ++table) {
        VDB8ZTableProxy* proxy = inDatabase->GetCritHandle(table);
        // Numbers can have gaps or belong to tables in the trash; neither is offered as a name.
        if (proxy == nullptr || proxy->IsTrashed())
            continue;
        VString name;
        VDB8ZTableProxy::GetName(proxy, name);
        if (!name.IsEmpty())
            outNames.fTables.push_back(name);
    }
}

}   // namespace ovak
