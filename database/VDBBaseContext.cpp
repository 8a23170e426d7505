// The database context of a process: the registry of its table contexts,
// the read-only states of tables and their stream form, the trigger stack
// and the running of one trigger with the record made current; and the
// table context without data.
#include "database/VDBBaseContext.h"

#include <new>

#include "database/V8ZDatabaseAccess.h"
#include "database/VDB8ZTableProxy.h"
#include "values/context/VCalcBlock.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "values/Conversions.h"

using namespace ovak;

namespace {
// The language error of a trigger that replaced the record it runs for.
constexpr int kDBErr_TriggerChangedRecord = -9938;
}  // namespace

VDBBaseContext::VDBBaseContext(V8ZDatabase* inDatabase) : fDatabase(inDatabase) { fContexts.max_load_factor(1.0f); }

// The derived part is already gone at this point, so this class's own version is named. After an
// earlier release it finds an empty registry and does nothing.
VDBBaseContext::~VDBBaseContext() { VDBBaseContext::ReleaseDependencies(); }

void VDBBaseContext::SetLanguageContext(VDBLanguageContext* inContext)
{
    VDBLanguageContext* old = fLanguageContext;
    fLanguageContext = inContext;
    // The hook runs after the new context is stored: it reads the new one through
    // GetLanguageContext and receives the old one as argument. Setting the same context again does
    // not call it.
    if (old != inContext)
        DidChangeLanguageContext(old);
}

void VDBBaseContext::PopAllRecords()
{
    for (VDBTableContext* context : fOrder)
        context->PopAllRecords();
}

void VDBBaseContext::SetForcedLinksAuto(bool inManyToOne, bool inOneToMany)
{
    fForcedManyToOne = inManyToOne;
    fForcedOneToMany = inOneToMany;
}

void VDBBaseContext::ReleaseDependencies()
{
    // One by one: a context's own release may reach back into the registry.
    while (!fOrder.empty()) {
        // Contexts go in reverse order of registration. A master table's context is registered
        // before those of its subtables, so the subtables are released first.
        VDBTableContext* context = fOrder.back();
        fOrder.pop_back();
        VRefPtr<VDBTableContext> held;
        for (auto it = fContexts.begin(); it != fContexts.end(); ++it) {
            if (it->second.Get() == context) {
                // The map owns the context and fOrder has only a bare pointer. Without this extra
                // reference the erase could destroy the context before its own release has run.
                held = it->second;
                fContexts.erase(it);
                break;
            }
        }
        // By now the context is in neither container, so a lookup made during its release does not
        // find it. One registered meanwhile lands in fOrder and is taken by the outer loop.
        if (held)
            held->ReleaseDependencies();
    }
    fContexts.clear();
    fCommandStates.clear();
}

void VDBBaseContext::SetCommandState(int inKey, IRefCountable* inState)
{
    // Setting null is how a state is removed; setting another one under the same key lets go of
    // the reference to the previous one.
    if (inState == nullptr)
        fCommandStates.erase(inKey);
    else
        fCommandStates[inKey] = VRefPtr<IRefCountable>(inState);
}

IRefCountable* VDBBaseContext::GetCommandState(int inKey) const
{
    // The pointer is not retained for the caller. It must not be used after the key is set again
    // or the dependencies are released, unless the caller holds its own reference.
    auto it = fCommandStates.find(inKey);
    return it != fCommandStates.end() ? it->second.Get() : nullptr;
}

void VDBBaseContext::_Register(VDB8ZTableProxy* inProxy, VDBTableContext* inContext)
{
    // Both containers have to change together: the map finds and owns the context, fOrder gives
    // the order that the loops and the release rely on.
    fContexts[inProxy] = VRefPtr<VDBTableContext>(inContext, false);
    fOrder.push_back(inContext);
    // The highest number seen so far sets the size of the bitmap in StreamTableReadOnlyStates.
    if (inProxy->GetTableNumber() > fHighestTable)
        fHighestTable = inProxy->GetTableNumber();
}

VDBTableContext* VDBBaseContext::GetTableContext(VDB8ZTableProxy* inProxy, bool inCreate)
{
    if (inProxy == nullptr)
        return nullptr;
    auto it = fContexts.find(inProxy);
    if (it != fContexts.end())
        return it->second.Get();
    if (!inCreate)
        return nullptr;
    VDBTableContext* made = nullptr;
    // A subtable's context is made by the context of its master table, so the master's is fetched
    // or made first through this same method. If there is no master, made stays null and the
    // fallback below applies.
    if (inProxy->IsSubTableProxy()) {
        short field = 0;
        VDB8ZTableProxy* master = GetMasterCritHandle(inProxy, &field);
        VDBTableContext* masterContext = GetTableContext(master, true);
        if (masterContext != nullptr)
            made = masterContext->CreateSubTableContext(inProxy, field);
    } else {
        made = DoCreateTableContext(inProxy);
    }
    // The fallback is registered like any other context, so later calls return it at once and the
    // engine is not asked again for that table.
    if (made == nullptr)
        made = new (std::nothrow) VDBTableContext_void(this, inProxy);
    if (made == nullptr)
        return nullptr;
    _Register(inProxy, made);
    return made;
}

VDBTableContext* VDBBaseContext::GetTableContext(int16_t inTableNumber, bool inCreate)
{
    VDB8ZTableProxy* proxy = fDatabase != nullptr ? db_GetTableProxy(fDatabase, inTableNumber) : nullptr;
    return GetTableContext(proxy, inCreate);
}

VDBTableContext* VDBBaseContext::RetainTableContext(VDB8ZTableProxy* inProxy)
{
    return RetainRefCountable(GetTableContext(inProxy, true));
}

void VDBBaseContext::SetAllTablesReadOnly(bool inReadOnly)
{
    // The two directions differ: switching off visits the existing contexts only, while switching
    // on creates a context for every table number, because the state is kept in the context.
    if (!inReadOnly) {
        for (VDBTableContext* context : fOrder)
            context->SetReadOnly(false);
        return;
    }
    if (fDatabase == nullptr)
        return;
    short last = db_GetLastTableNo(fDatabase);
    for (short t = 1; t <= last; ++t) {
        if (VDBTableContext* context = GetTableContext(t, true))
            context->SetReadOnly(true);
    }
}

// Each call counts as a change, even one that sets the state a table already had.
// StreamTableReadOnlyStatesIfNecessary compares this counter with its value at the last streaming.
void VDBBaseContext::DidSetTableReadOnly(int16_t /*inTable*/, bool /*inReadOnly*/) { ++fReadOnlyChanges; }

VError VDBBaseContext::FillTableReadOnlyStates(std::vector<uint8_t>& outStates) const
{
    outStates.clear();
    // While the engine runs formulas the list comes back empty with success. A caller must not
    // read the empty list as a database without tables.
    if (fEngineFormulaDepth > 0)
        return VE_OK;
    short last = fDatabase != nullptr ? db_GetLastTableNo(fDatabase) : 0;
    try {
        // Every table starts as 1, so one that has no context yet is reported as read-write.
        outStates.assign(size_t(last > 0 ? last : 0), 1);
    } catch (const std::bad_alloc&) {
        return vThrowError(MakeError(kCOMPONENT_TOOLBOX, 100));
    }
    for (VDBTableContext* context : fOrder) {
        int16_t t = context->GetTableNumber();
        // The number is checked against the list's size before it serves as an index; table t is
        // at t - 1, so table 3 is the third byte. Subtables have no entry of their own.
        if (context->IsSubTable() || t < 1 || size_t(t) > outStates.size())
            continue;
        // Exclusion is tested first and hides the read-only state: a table that is both gets 255.
        if (context->IsExcludedFromAutoLinkActivation())
            outStates[size_t(t) - 1] = 255;
        else if (context->IsReadOnly())
            outStates[size_t(t) - 1] = 0;
    }
    return VE_OK;
}

void VDBBaseContext::StreamTableReadOnlyStates(VStream* ioStream)
{
    if (ioStream == nullptr)
        return;
    std::vector<uint8_t> bitmap;
    try {
        // Rounded up to whole bytes: 8 tables need one byte, 9 need two.
        bitmap.assign(size_t(fHighestTable + 7) / 8, 0);
    } catch (const std::bad_alloc&) {
        (void)ioStream->Put<int32_t>(0);
        return;
    }
    for (VDBTableContext* context : fOrder) {
        int16_t t = context->GetTableNumber();
        // Here a set bit means read-only, the reverse of FillTableReadOnlyStates, where read-only
        // is 0. Exclusion from automatic relations is not part of this form.
        if (context->IsSubTable() || t < 1 || t > fHighestTable || !context->IsReadOnly())
            continue;
        // Table 10 sets bit 1 of byte 1: 9 / 8 is 1 and 9 % 8 is 1.
        bitmap[size_t(t - 1) / 8] |= uint8_t(1u << ((t - 1) % 8));
    }
    (void)ioStream->Put<int32_t>(int32_t(bitmap.size()));
    if (!bitmap.empty())
        (void)ioStream->PutData(bitmap.data(), bitmap.size());
}

bool VDBBaseContext::StreamTableReadOnlyStatesIfNecessary(VStream* ioStream)
{
    if (fReadOnlyChanges == fLastStreamedChanges) {
        // A count is written even without changes, so that whoever reads the stream finds an int32
        // at this place in either case.
        if (ioStream != nullptr)
            (void)ioStream->Put<int32_t>(0);
        return false;
    }
    StreamTableReadOnlyStates(ioStream);
    fLastStreamedChanges = fReadOnlyChanges;
    return true;
}

bool VDBBaseContext::GetNthTriggerAttributes(int32_t inN, int16_t* outTable, uint8_t* outAction,
                                             int32_t* outRecord) const
{
    // Trigger 1 is the outermost and stands at index 0; the last one is the innermost. Each of the
    // output pointers may be null.
    if (inN < 1 || size_t(inN) > fTriggers.size())
        return false;
    const TriggerInfo& info = fTriggers[size_t(inN) - 1];
    if (outTable != nullptr)
        *outTable = info.fTableNumber;
    if (outAction != nullptr)
        *outAction = info.fAction;
    if (outRecord != nullptr)
        *outRecord = info.fRecordNumber;
    return true;
}

int16_t VDBBaseContext::CallTrigger(VDBLanguageContext* inContext, VDBRecord* inRecord, uint8_t inAction)
{
    VDBTableContext* table = inRecord != nullptr ? inRecord->GetOwnerTableContext() : nullptr;
    VDB8ZTableProxy* proxy = table != nullptr ? table->GetTableProxy() : nullptr;
    // A null record or a record without a table context ends here too, through the null proxy. The
    // answer 0 is the same as that of a trigger that ran and returned 0.
    if (proxy == nullptr || fTriggerServices == nullptr || !proxy->AreTriggersEnabled() ||
        !fTriggerServices->AreAllTriggersEnabled() || !fTriggerServices->IsTriggerDefined(proxy, inAction))
        return 0;
    // Read before the trigger runs, so the stack entry and a later error name the record the
    // trigger was called for.
    int32_t recordNumber = inRecord->GetRecordNumber();
    fTriggers.push_back({recordNumber, inAction, table->GetTableNumber()});
    (void)table->PushCurrentRecordInternally();
    // The push comes first, so that the pull at the end can bring back the record that was current
    // before the trigger.
    table->SetCurrentRecord(inRecord);
    // Taken after the record is made current; otherwise this method's own switch would look like a
    // change made by the trigger.
    uint16_t stamp = table->GetCurrentRecordStamp();

    champvar_template<256> result;
    BuildEmptyCV(CV_Undefined, 0, &result);
    int32_t err = fTriggerServices->ExecuteTrigger(inContext, proxy, inAction, 0, &result);
    int16_t answer = 0;
    // A language error takes precedence over the method's result, which is converted only when the
    // run succeeded.
    if (err != 0) {
        answer = int16_t(err);
    } else {
        short value = 0;
        (void)CVToWord(result, &value, true);
        answer = value;
    }
    effcv(&result);
    // A different stamp means that the trigger's code changed the table's current record. This is
    // checked only for an answer of 0, so a trigger that failed or refused keeps its own code.
    if (answer == 0 && table->GetCurrentRecordStamp() != stamp) {
        VErrorBase* error = new VErrorBase(LanguageErrorCode(kDBErr_TriggerChangedRecord));
        error->SetLong("table", table->GetTableNumber());
        error->SetLong("record", recordNumber);
        VErrorContext::Current().Push(error);
    }
    (void)table->PullCurrentRecordInternally();
    // There is no return between the push and this line, so the depth and the current action are
    // again those of the enclosing trigger.
    fTriggers.pop_back();
    return answer;
}

void VDBBaseContext::Reinit()
{
    fForcedManyToOne = false;
    fForcedOneToMany = false;
    // The depth is set to zero as well, so AreAllTablesReadOnly answers false afterwards. The
    // command states, the language context and the read-only counters are kept.
    fEngineFormulaDepth = 0;
    for (VDBTableContext* context : fOrder)
        context->Reinit();
}

// ====================================================================== context without data

VDBTableContext_void::VDBTableContext_void(VDBBaseContext* inBaseContext, VDB8ZTableProxy* inProxy)
    : VDBTableContext(inBaseContext, inProxy), fBaseContext(inBaseContext)
{
}

uint8_t VDBTableContext_void::GetFieldKind(int16_t inField, int16_t* outLength)
{
    short length = 0;
    // The kind of a field comes from the table's proxy, so it can be answered without any data.
    // The length goes through a local because outLength may be null.
    uint8_t kind = VDB8ZTableProxy::GetFieldKind(fProxy, inField, &length, false);
    if (outLength != nullptr)
        *outLength = length;
    return kind;
}

VDBLanguageContext* VDBTableContext_void::GetLanguageContext()
{
    return fBaseContext != nullptr ? fBaseContext->GetLanguageContext() : nullptr;
}

bool VDBTableContext_void::IsSubTable() const { return fProxy != nullptr && fProxy->IsSubTableProxy(); }
