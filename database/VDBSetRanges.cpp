// The ranges of named sets and selections, the registry of their lists per
// process and per language root, and the operations called by name. Remote
// bases are not served yet: every range is kept locally.
#include "database/VDBSetRanges.h"

#include <mutex>
#include <unordered_map>

#include "database/VDB8ZTableProxy.h"
#include "database/VDBBaseContext.h"
#include "database/VDBDatabaseContext.h"
#include "database/VDBTableContext.h"
#include "values/context/VDBLanguageContext.h"
#include "interpreter/context/VContextDatabaseCalls.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "language/definition/VLegacyLanguage.h"
#include "platform/engine/DB8Z.h"

using namespace ovak;

namespace {

constexpr UniChar kLozenge = 0x25CA;

struct dbsets_Lists {
    VRefPtr<VNamedSetList> fSets;
    VRefPtr<VNamedSelectionList> fSelections;
};

// Process lists by process context, interprocess lists by language root
// (contexts without root share one list of the application).
struct dbsets_Registry {
    std::mutex fMutex;
    std::unordered_map<const void*, dbsets_Lists> fProcess;
    std::unordered_map<const void*, dbsets_Lists> fShared;
};

// The registry, made once: from then on the language contexts and roots
// let their lists go when they end.
dbsets_Registry* dbsets_NewRegistry()
{
    VNamedListCalls calls;
    calls.fForgetProcessLists = &ens_ForgetProcessLists;
    calls.fForgetRootLists = &ens_ForgetRootLists;
    SetNamedListCalls(calls);
    return new dbsets_Registry;
}

dbsets_Registry& dbsets_GetRegistry()
{
    static dbsets_Registry* registry = dbsets_NewRegistry();   // lives as long as the program
    return *registry;
}

const void* dbsets_KeyOf(VDBLanguageContext* inContext, short inRange)
{
    if (inRange == eNamedSetRange_Interprocess)
        return inContext != nullptr ? VDBLanguageRoot::GetRootOf(inContext->GetParentOwner()) : nullptr;
    return inContext != nullptr ? inContext->GetParentOwner() : nullptr;
}

dbsets_Lists* dbsets_Find(VDBLanguageContext* inContext, short inRange, bool inCreate)
{
    if (inContext == nullptr)
        return nullptr;
    dbsets_Registry& registry = dbsets_GetRegistry();
    auto& map = inRange == eNamedSetRange_Interprocess ? registry.fShared : registry.fProcess;
    const void* key = dbsets_KeyOf(inContext, inRange);
    auto it = map.find(key);
    if (it != map.end())
        return &it->second;
    return inCreate ? &map[key] : nullptr;
}

// The current record of a table in the process: the loaded one, or, for
// none and a new record, the one at the current position.
int32_t dbsets_CurrentRecordOf(VDBTableContext* inTable)
{
    if (inTable == nullptr)
        return -1;
    int32_t record = inTable->GetCurrentLoadedRecordNumber();
    if (record == -1 || record == -3)
        record = inTable->GetRecordNumber(inTable->GetCurrentSelectedRecordNumber());
    return record;
}

void dbsets_GotoPosition(VDBTableContext* inTable, int inPosition)
{
    (void)inTable->GotoSelectedRecord(inPosition < 1 ? 0 : inPosition, 0);
}

template <typename Range>
Range dbsets_Decode(bool inRemote, const VString& inName, VString* outBare, bool inSets)
{
    VString bare(inName);
    Range range = Range(1);
    if (inName.GetLength() == 0) {
        range = Range(1);
    } else if (inRemote && inName.GetUniChar(1) == '$') {
        range = Range(3);
        bare.Remove(1, 1);
    } else if (inName.GetUniChar(1) == kLozenge) {
        range = Range(2);
        bare.Remove(1, 1);
    } else if (inName.GetLength() >= 2 && inName.GetUniChar(1) == '<' && inName.GetUniChar(2) == '>') {
        range = Range(2);
        bare.Remove(1, 2);
    } else if (inSets && inName.EqualToStringRaw(VUserSet::Name())) {
        range = Range(3);
    }
    if (outBare != nullptr)
        *outBare = bare;
    return range;
}

void dbsets_Decorate(short inRange, const VString& inBare, VString& outName, bool inSets)
{
    switch (inRange) {
        case 1:
            outName = inBare;
            break;
        case 2:
            outName = VString(VLegacyLanguage::stglobglob);
            outName += inBare;
            break;
        case 3:
            if (inSets && inBare.EqualToStringRaw(VUserSet::Name())) {
                outName = inBare;
            } else {
                outName = VString("$");
                outName += inBare;
            }
            break;
        default:
            break;
    }
}

// The set of a name and its range, and the checks most set functions share.
short dbsets_FindForTable(VDBLanguageContext* inContext, const VString& inName, short inTable,
                          VRefPtr<VNamedSet>& outSet)
{
    outSet = ens_GetNamedSet(inContext, inName);
    if (!outSet)
        return kNamedSetErr_NoSuchSet;
    if (outSet->GetTableNumber() != inTable)
        return kNamedSetErr_OtherTable;
    return 0;
}

}  // namespace

bool ens_IsRemoteClient(VDBLanguageContext* /*inContext*/)
{
    return false;   // no remote bases yet
}

ENamedSetRange ens_GetRangeFromDecoratedName(bool inRemote, const VString& inName, VString* outBare)
{
    return dbsets_Decode<ENamedSetRange>(inRemote, inName, outBare, true);
}

ENamedSetRange ens_GetRangeFromDecoratedName(VDBLanguageContext* inContext, const VString& inName, VString* outBare)
{
    return ens_GetRangeFromDecoratedName(ens_IsRemoteClient(inContext), inName, outBare);
}

ENamedSelectionRange sel_GetRangeFromDecoratedName(bool inRemote, const VString& inName, VString* outBare)
{
    return dbsets_Decode<ENamedSelectionRange>(inRemote, inName, outBare, false);
}

ENamedSelectionRange sel_GetRangeFromDecoratedName(VDBLanguageContext* inContext, const VString& inName,
                                                   VString* outBare)
{
    return sel_GetRangeFromDecoratedName(ens_IsRemoteClient(inContext), inName, outBare);
}

void ens_GetDecoratedName(short inRange, const VString& inBare, VString& outName)
{
    dbsets_Decorate(inRange, inBare, outName, true);
}

void sel_GetDecoratedName(short inRange, const VString& inBare, VString& outName)
{
    dbsets_Decorate(inRange, inBare, outName, false);
}

void ens_GetInterprocessNames(const VDBLanguageRoot* inRoot, bool inSelections, std::vector<VString>& outNames)
{
    outNames.clear();
    std::lock_guard<std::mutex> lock(dbsets_GetRegistry().fMutex);
    auto& shared = dbsets_GetRegistry().fShared;
    const auto found = shared.find(inRoot);
    if (found == shared.end())
        return;
    if (inSelections) {
        if (found->second.fSelections)
            found->second.fSelections->GetNames(outNames);
    } else if (found->second.fSets) {
        found->second.fSets->GetNames(outNames);
    }
}

VNamedSetList* ens_GetNamedSetList(VDBLanguageContext* inContext, short inRange, bool inCreate)
{
    std::lock_guard<std::mutex> lock(dbsets_GetRegistry().fMutex);
    dbsets_Lists* lists = dbsets_Find(inContext, inRange, inCreate);
    if (lists == nullptr)
        return nullptr;
    if (!lists->fSets && inCreate)
        lists->fSets = VRefPtr<VNamedSetList>(new VNamedSetList(inRange == eNamedSetRange_Interprocess), false);
    return lists->fSets.Get();
}

VNamedSelectionList* sel_GetNamedSelectionList(VDBLanguageContext* inContext, short inRange, bool inCreate)
{
    std::lock_guard<std::mutex> lock(dbsets_GetRegistry().fMutex);
    dbsets_Lists* lists = dbsets_Find(inContext, inRange, inCreate);
    if (lists == nullptr)
        return nullptr;
    if (!lists->fSelections && inCreate)
        lists->fSelections = VRefPtr<VNamedSelectionList>(new VNamedSelectionList, false);
    return lists->fSelections.Get();
}

void ens_ForgetProcessLists(VDBLanguageContext* inContext)
{
    dbsets_Lists dropped;   // released outside the lock
    dbsets_Registry& registry = dbsets_GetRegistry();
    std::lock_guard<std::mutex> lock(registry.fMutex);
    auto it = registry.fProcess.find(dbsets_KeyOf(inContext, eNamedSetRange_Process));
    if (it == registry.fProcess.end())
        return;
    dropped = std::move(it->second);
    registry.fProcess.erase(it);
}

void ens_ForgetInterprocessLists(VDBLanguageContext* inContextOfRoot)
{
    ens_ForgetRootLists(
        static_cast<const VDBLanguageRoot*>(dbsets_KeyOf(inContextOfRoot, eNamedSetRange_Interprocess)));
}

void ens_ForgetRootLists(const VDBLanguageRoot* inRoot)
{
    dbsets_Lists dropped;
    dbsets_Registry& registry = dbsets_GetRegistry();
    std::lock_guard<std::mutex> lock(registry.fMutex);
    auto it = registry.fShared.find(static_cast<const void*>(inRoot));
    if (it == registry.fShared.end())
        return;
    dropped = std::move(it->second);
    registry.fShared.erase(it);
}

// --- Sets -------------------------------------------------------------------

VRefPtr<VNamedSet> ens_GetLocalNamedSet(VDBLanguageContext* inContext, short inRange, const VString& inBare)
{
    VNamedSetList* list = ens_GetNamedSetList(inContext, inRange, false);
    return list != nullptr ? list->GetNamedSet(inBare) : nullptr;
}

void ens_SetLocalNamedSet(VDBLanguageContext* inContext, short inRange, const VRefPtr<VNamedSet>& inSet)
{
    VNamedSetList* list = ens_GetNamedSetList(inContext, inRange, true);
    if (list != nullptr)
        list->SetNamedSet(inSet);
}

short ens_DeleteNamedSet(VDBLanguageContext* inContext, short inRange, const VString& inBare)
{
    VNamedSetList* list = ens_GetNamedSetList(inContext, inRange, false);
    return list != nullptr && list->DeleteNamedSet(inBare) ? 0 : kNamedSetErr_NoSuchSet;
}

VRefPtr<VNamedSet> ens_GetNamedSet(VDBLanguageContext* inContext, const VString& inName)
{
    VString bare;
    ENamedSetRange range = ens_GetRangeFromDecoratedName(inContext, inName, &bare);
    return ens_GetLocalNamedSet(inContext, range, bare);
}

short ens_cardinal(VDBLanguageContext* inContext, const VString& inName, int* outCount)
{
    VRefPtr<VNamedSet> set = ens_GetNamedSet(inContext, inName);
    if (outCount != nullptr)
        *outCount = set ? set->Count() : 0;
    return set ? 0 : kNamedSetErr_NoSuchSet;
}

short ens_isdedans_currentrecord(VDBLanguageContext* inContext, const VString& inName, bool* outIn)
{
    if (outIn != nullptr)
        *outIn = false;
    VRefPtr<VNamedSet> set = ens_GetNamedSet(inContext, inName);
    if (!set)
        return kNamedSetErr_NoSuchSet;
    int32_t record = dbsets_CurrentRecordOf(db_GetTableContext(inContext, set->GetTableNumber(), true));
    if (outIn != nullptr && record >= 0)
        *outIn = set->IsSelected(record);
    return 0;
}

short ens_createset(VDBLanguageContext* inContext, const VString& inName, short inTable, CDB8ZSet* inSet,
                    int inRecord, int inPosition)
{
    VString bare;
    ENamedSetRange range = ens_GetRangeFromDecoratedName(inContext, inName, &bare);
    VRefPtr<CDB8ZSet> engineSet(inSet);
    if (!engineSet)
        engineSet = VRefPtr<CDB8ZSet>(VDB8ZTableProxy::CreateSet(GetCritHandle(inTable)), false);
    VRefPtr<VNamedSet> set = VNamedSet::Create(inTable, bare, engineSet.Get(), inRecord, inPosition);
    if (!set) {
        (void)ens_DeleteNamedSet(inContext, range, bare);
        return 0;
    }
    ens_SetLocalNamedSet(inContext, range, set);
    return 0;
}

short ens_createset(VDBLanguageContext* inContext, const VString& inName, short inTable, CDB8ZSelection* inSelection,
                    int inRecord, int inPosition)
{
    if (inSelection == nullptr)
        return ens_createset(inContext, inName, inTable, static_cast<CDB8ZSet*>(nullptr), inRecord, inPosition);
    VString bare;
    ENamedSetRange range = ens_GetRangeFromDecoratedName(inContext, inName, &bare);
    VRefPtr<CDB8ZSet> engineSet(inSelection->NewSet(), false);
    VRefPtr<VNamedSet> set = VNamedSet::Create(inTable, bare, engineSet.Get(), inRecord, inPosition);
    if (!set) {
        (void)ens_DeleteNamedSet(inContext, range, bare);
        return kNamedSetErr_NotMade;
    }
    ens_SetLocalNamedSet(inContext, range, set);
    return 0;
}

short ens_createset(VDBLanguageContext* inContext, const VString& inName, short inTable, VNamedSelection* inSelection,
                    int inRecord, int inPosition)
{
    if (inSelection == nullptr)
        return ens_createset(inContext, inName, inTable, static_cast<CDB8ZSet*>(nullptr), inRecord, inPosition);
    VString bare;
    ENamedSetRange range = ens_GetRangeFromDecoratedName(inContext, inName, &bare);
    VRefPtr<CDB8ZSet> engineSet(inSelection->ConvertToSet(nullptr), false);
    VRefPtr<VNamedSet> set = VNamedSet::Create(inTable, bare, engineSet.Get(), inRecord, inPosition);
    if (!set) {
        (void)ens_DeleteNamedSet(inContext, range, bare);
        return kNamedSetErr_NotMade;
    }
    ens_SetLocalNamedSet(inContext, range, set);
    return 0;
}

short ens_createemptyset(VDBLanguageContext* inContext, const VString& inName, short inTable)
{
    VString bare;
    ENamedSetRange range = ens_GetRangeFromDecoratedName(inContext, inName, &bare);
    VRefPtr<VNamedSet> set = VNamedSet::Create(inTable, bare);
    if (set)
        ens_SetLocalNamedSet(inContext, range, set);
    return 0;
}

short ens_addtoset(VDBLanguageContext* inContext, const VString& inName, short inTable, int inRecord, bool inAdd)
{
    VRefPtr<VNamedSet> set;
    short err = dbsets_FindForTable(inContext, inName, inTable, set);
    if (err != 0)
        return err;
    if (inAdd)
        set->Set(inRecord);
    else
        set->Unset(inRecord);
    return 0;
}

short ens_addrangetoset(VDBLanguageContext* inContext, const VString& inName, short inTable,
                        VNamedSelection* inSelection, int inFrom, int inTo)
{
    if (inSelection == nullptr)
        return 0;
    VRefPtr<VNamedSet> set;
    short err = dbsets_FindForTable(inContext, inName, inTable, set);
    if (err != 0)
        return err;
    VRefPtr<CDB8ZSet> range(
        inSelection->GenerateSetFromRecordID(db_GetBaseContext(inContext), inFrom, inTo, nullptr), false);
    if (!range)
        return kNamedSetErr_NotMade;
    return set->Or(range.Get()) == VE_OK ? 0 : kNamedSetErr_NotMade;
}

short ens_removeall(VDBLanguageContext* inContext, const VString& inName, short inTable)
{
    VRefPtr<VNamedSet> set;
    short err = dbsets_FindForTable(inContext, inName, inTable, set);
    if (err != 0)
        return err;
    set->UnsetAll();
    return 0;
}

short ens_deleteset(VDBLanguageContext* inContext, const VString& inName)
{
    VString bare;
    ENamedSetRange range = ens_GetRangeFromDecoratedName(inContext, inName, &bare);
    return ens_DeleteNamedSet(inContext, range, bare);
}

short ens_useset(VDBLanguageContext* inContext, const VString& inName, bool inSetCurrent, short* outTable,
                 int* outPosition)
{
    VRefPtr<VNamedSet> set = ens_GetNamedSet(inContext, inName);
    if (!set)
        return kNamedSetErr_NoSuchSet;
    VDBTableContext* table = db_GetTableContext(inContext, set->GetTableNumber(), true);
    if (table == nullptr)
        return kNamedSetErr_NotMade;
    int position = -1;
    VRefPtr<CDB8ZSelection> selection(set->CreateSelection(table->GetDB8ZBaseContext(), &position), false);
    if (!selection)
        return kNamedSetErr_NotMade;
    table->SetDB8ZSelection(selection.Get());
    if (inSetCurrent)
        dbsets_GotoPosition(table, position);
    if (outTable != nullptr)
        *outTable = set->GetTableNumber();
    if (outPosition != nullptr)
        *outPosition = position;
    return 0;
}

short ens_melange_local(VDBLanguageContext* /*inContext*/, short inOperation, const VRefPtr<VNamedSet>& inFirst,
                        const VRefPtr<VNamedSet>& inSecond, const VString& inBareResult, VRefPtr<VNamedSet>& ioResult)
{
    if (!inFirst || !inSecond)
        return kNamedSetErr_NoSuchSet;
    if (inFirst->GetTableNumber() != inSecond->GetTableNumber())
        return kNamedSetErr_OtherTable;
    VError err = VE_OK;
    if (ioResult && ioResult.Get() == inFirst.Get()) {
        err = inOperation == 1 ? inFirst->And(inSecond.Get())
              : inOperation == 2 ? inFirst->Or(inSecond.Get())
                                 : inFirst->Minus(inSecond.Get());
    } else if (ioResult && ioResult.Get() == inSecond.Get()) {
        err = inOperation == 1 ? inSecond->And(inFirst.Get())
              : inOperation == 2 ? inSecond->Or(inFirst.Get())
                                 : inSecond->InvertedMinus(inFirst.Get());
        inSecond->_SetCurrentRecord(inFirst->GetCurrentRecord());
    } else {
        VRefPtr<CDB8ZSet> copy(inFirst->CloneDB8ZSet(nullptr), false);
        VRefPtr<VNamedSet> result =
            VNamedSet::Create(inFirst->GetTableNumber(), inBareResult, copy.Get(), inFirst->GetCurrentRecord(), -1);
        if (!result)
            return kNamedSetErr_NotMade;
        ioResult = result;
        err = inOperation == 1 ? result->And(inSecond.Get())
              : inOperation == 2 ? result->Or(inSecond.Get())
                                 : result->Minus(inSecond.Get());
    }
    return err == VE_OK ? 0 : kNamedSetErr_NotMade;
}

short ens_melange(VDBLanguageContext* inContext, short inOperation, const VString& inFirst, const VString& inSecond,
                  const VString& inResult)
{
    VRefPtr<VNamedSet> first = ens_GetNamedSet(inContext, inFirst);
    VRefPtr<VNamedSet> second = ens_GetNamedSet(inContext, inSecond);
    VString bare;
    ENamedSetRange range = ens_GetRangeFromDecoratedName(inContext, inResult, &bare);
    VRefPtr<VNamedSet> result = ens_GetLocalNamedSet(inContext, range, bare);
    short err = ens_melange_local(inContext, inOperation, first, second, bare, result);
    if (err == 0)
        ens_SetLocalNamedSet(inContext, range, result);
    return err;
}

short ens_copyset(VDBLanguageContext* inContext, const VString& inSource, const VString& inTarget)
{
    VRefPtr<VNamedSet> source = ens_GetNamedSet(inContext, inSource);
    if (!source)
        return kNamedSetErr_NoSuchSet;
    return source->CopyToNamedSet(inContext, inTarget);
}

short VNamedSet::CopyToNamedSet(VDBLanguageContext* inContext, const VString& inDecoratedName) const
{
    VString bare;
    ENamedSetRange range = ens_GetRangeFromDecoratedName(inContext, inDecoratedName, &bare);
    VRefPtr<VNamedSet> copy = Clone(bare);
    if (!copy)
        return kNamedSetErr_NotMade;
    ens_SetLocalNamedSet(inContext, range, copy);
    return 0;
}

// --- Selections -------------------------------------------------------------

VRefPtr<VNamedSelection> sel_GetLocalNamedSelection(VDBLanguageContext* inContext, short inRange,
                                                    const VString& inBare)
{
    VNamedSelectionList* list = sel_GetNamedSelectionList(inContext, inRange, false);
    return list != nullptr ? list->GetNamedSelection(inBare) : nullptr;
}

void sel_SetLocalNamedSelection(VDBLanguageContext* inContext, short inRange,
                                const VRefPtr<VNamedSelection>& inSelection)
{
    VNamedSelectionList* list = sel_GetNamedSelectionList(inContext, inRange, true);
    if (list != nullptr)
        list->SetNamedSelection(inSelection);
}

bool sel_DeleteNamedSelection(VDBLanguageContext* inContext, short inRange, const VString& inBare, bool inFlag)
{
    VNamedSelectionList* list = sel_GetNamedSelectionList(inContext, inRange, false);
    return list != nullptr && list->DeleteNamedSelection(inBare, inFlag);
}

VRefPtr<VNamedSelection> sel_GetNamedSelection(VDBLanguageContext* inContext, const VString& inName)
{
    VString bare;
    ENamedSelectionRange range = sel_GetRangeFromDecoratedName(inContext, inName, &bare);
    return sel_GetLocalNamedSelection(inContext, range, bare);
}

short sel_supselect(VDBLanguageContext* inContext, const VString& inName)
{
    VString bare;
    ENamedSelectionRange range = sel_GetRangeFromDecoratedName(inContext, inName, &bare);
    return sel_DeleteNamedSelection(inContext, range, bare, false) ? 0 : kNamedSelErr_NoSuchSelectionToClear;
}

short sel_creselect(VDBLanguageContext* inContext, const VString& inName, short inTable, CDB8ZSelection* inSelection,
                    int inPosition, bool inMoved)
{
    if (inSelection == nullptr)
        return kNamedSetErr_NotMade;
    VString bare;
    ENamedSelectionRange range = sel_GetRangeFromDecoratedName(inContext, inName, &bare);
    VRefPtr<VNamedSelection> selection = VNamedSelection::Create(inTable, bare, inSelection, inPosition, inMoved);
    if (!selection)
        return kNamedSetErr_NotMade;
    sel_SetLocalNamedSelection(inContext, range, selection);
    return 0;
}

namespace {

// Stores a table's current selection under a name: a copy, or the
// selection itself taken out of the table.
short dbsets_StoreTableSelection(VDBLanguageContext* inContext, const VString& inName, short inTable, bool inMove)
{
    VDBTableContext* table = db_GetTableContext(inContext, inTable, true);
    if (table == nullptr)
        return 0;
    CDB8ZSelection* current = table->GetDB8ZSelection();
    VRefPtr<CDB8ZSelection> stored;
    if (current != nullptr && !inMove)
        stored = VRefPtr<CDB8ZSelection>(current->Clone(), false);
    else if (current != nullptr)
        stored = VRefPtr<CDB8ZSelection>(current);
    else {
        VRefPtr<CDB8ZSet> empty(VDB8ZTableProxy::CreateSet(GetCritHandle(inTable)), false);
        if (empty)
            stored = VRefPtr<CDB8ZSelection>(empty->NewSelection(), false);
    }
    short err = sel_creselect(inContext, inName, inTable, stored.Get(), table->GetCurrentSelectedRecordNumber(), inMove);
    // The table loses its selection even when it could not be stored.
    if (inMove)
        table->SetDB8ZSelection(nullptr);
    return err;
}

}  // namespace

short sel_creselect(VDBLanguageContext* inContext, const VString& inName, short inTable)
{
    return dbsets_StoreTableSelection(inContext, inName, inTable, false);
}

short sel_moveselect(VDBLanguageContext* inContext, const VString& inName, short inTable)
{
    return dbsets_StoreTableSelection(inContext, inName, inTable, true);
}

short sel_useselect(VDBLanguageContext* inContext, const VString& inName, bool inSetCurrent)
{
    VString bare;
    ENamedSelectionRange range = sel_GetRangeFromDecoratedName(inContext, inName, &bare);
    VRefPtr<VNamedSelection> named = sel_GetLocalNamedSelection(inContext, range, bare);
    if (!named)
        return kNamedSelErr_NoSuchSelectionToUse;
    VDBTableContext* table = db_GetTableContext(inContext, named->GetTableNumber(), true);
    if (table == nullptr)
        return kNamedSetErr_NotMade;
    VRefPtr<CDB8ZSelection> selection;
    if (named->IsMoved()) {
        selection = VRefPtr<CDB8ZSelection>(named->ForgetDB8ZSelection(), false);
        (void)sel_DeleteNamedSelection(inContext, range, bare, false);
    } else {
        selection = VRefPtr<CDB8ZSelection>(named->CloneDB8ZSelection(nullptr), false);
    }
    if (!selection)
        return kNamedSetErr_NotMade;
    table->SetDB8ZSelection(selection.Get());
    if (inSetCurrent)
        dbsets_GotoPosition(table, named->GetCurrentPosition());
    return 0;
}
