// The runtime explorer's items of the database's life (see AWatchRuntime.h):
// their labels and values, read from the watched process and the
// database, and their stored forms.
#include "design/debugger/watch/detail/AWatchRuntime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "database/V8ZDatabase.h"
#include "database/VDBBaseContext.h"
#include "forms/drawing/ATreeView_Mac.h"
#include "database/VDBDatabaseContext.h"
#include "database/VDBNamedSelections.h"
#include "design/debugger/watch/detail/AWatchCategories.h"
#include "database/VDBNamedSets.h"
#include "database/VDBSetRanges.h"
#include "Sources/CoreRuntime/VProcessServerRequests.h"
#include "Sources/CoreRuntime/detail/FormulaHelpers8Z.h"
#include "Sources/CoreRuntime/VQueryState.h"
#include "database/VQueryLines.h"
#include "values/context/V8ZPointer.h"
#include "interpreter/processes/V8ZSemaphore.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZTaskStates.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "language/definition/VLegacyLanguage.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VStream.h"
#include "platform/ipc/VTask.h"
#include "platform/gui/VTickClock.h"
#include "platform/ipc/VTimingCounters.h"
#include "values/DateTime8Z.h"
#include "web/VWebServerInfos.h"
#include "values/VLocalizedStrings.h"
#include "values/tokens/V8ZFormulaBuilder.h"
#include "values/tokens/TokenFormat.h"
#include "toolbox/VStr.h"

using namespace ovak;

namespace {

// The words of these items: the application's string lists first, these
// English texts when none is installed (keep both in step with
// app_resources/en.lproj/debugger.xlf).
struct RuntimeWord {
    // The list and index pair is the key that RW_Word looks up; no two rows share a pair, so row
    // order has no effect on the result.
    int16_t fList;
    int16_t fIndex;
    const char* fText;
};
// Several texts carry blanks at their ends because callers append them directly: " records in "
// goes between a count and a table name, and "Owner: " stands before a process name. Dropping a
// blank would run the parts together.
constexpr RuntimeWord kRuntimeWords[] = {
    {50, 7, "True"},
    {50, 8, "False"},
    {852, 6, " records"},
    {852, 7, "Owner: "},
    {852, 8, " records in "},
    {852, 25, "Current selection"},
    {852, 26, "Set "},
    {852, 27, "Named selection "},
    {852, 28, "Variable "},
    {852, 55, "Locked records in "},
    {856, 4, "In transaction"},
    {856, 6, "Default table"},
    {856, 7, "Automatic relations (many to one)"},
    {856, 8, "Automatic relations (one to many)"},
    {856, 9, "Query destination"},
    {856, 10, "Trigger level"},
    {856, 11, "Web file to send"},
    {856, 12, "Query limit"},
    {856, 15, "Web cache"},
    {856, 16, "Web server running for"},
    {856, 17, "Web hits"},
    {856, 18, "Web processes"},
    {205, 1, "Running"},
    {205, 2, "Delayed"},
    {205, 3, "Waiting for user event"},
    {205, 4, "Waiting for input/output"},
    {205, 5, "Waiting for internal flag"},
    {205, 6, "Paused"},
};

VString RW_Word(int16_t inList, int16_t inIndex)
{
    VString text;
    gs(text, inList, inIndex);
    // An empty answer counts as "no list installed", so a string that is installed but empty also
    // falls through to the English table.
    if (!text.IsEmpty())
        return text;
    for (const RuntimeWord& word : kRuntimeWords)
        if (word.fList == inList && word.fIndex == inIndex)
            return VString(word.fText);
    // The text is still empty here: a pair found neither in the lists nor in the table shows as
    // nothing instead of failing.
    return text;
}

VString RW_LegacyText(const VStr<4>& inText) { return VString(inText); }

VString RW_Number(int64_t inValue) { return VString(std::to_string(inValue).c_str()); }

// The decorated name of a table (its name in the language's brackets).
VString RW_TableText(int16_t inTable)
{
    // Table numbers start at 1, so 0 and negative numbers give an empty text before any formula is
    // built.
    if (inTable <= 0)
        return VString();
    // The name comes from a one-token formula: field 0 of a table stands for the table itself, and
    // turning the token back into text yields the name as the language writes it.
    V8ZFormulaBuilder builder;
    VString text;
    if (!builder.PutField(inTable, 0))
        return text;
    calcrec** formula = builder.Create();
    (void)wDetokenize(nullptr, formula, text, false);
    // The formula belongs to this function and is disposed of once the text has been made from it;
    // the text outlives it.
    if (formula != nullptr)
        DisposeFormula(formula);
    return text;
}

// Reads a whole number from a JSON property. On a false return outNumber is untouched, so callers
// may pass a field directly. Callers that store 16 bits check the narrower range themselves.
bool RW_ReadNumber(const VJSONObject* inObject, const char* inKey, int32_t& outNumber)
{
    const VJSONValue value = inObject->GetProperty(VString(inKey));
    if (!value.IsNumber())
        return false;
    const double number = value.GetNumber();
    // The test is written as "not inside the range" so that NaN, for which both comparisons are
    // false, is refused too. Converting a double outside the int32_t range would be undefined
    // behaviour.
    if (!(number >= -2147483648.0 && number <= 2147483647.0))
        return false;
    // The conversion drops any fraction: 3.7 is read as 3.
    outNumber = int32_t(number);
    return true;
}

// Digits in groups of three, separated by a blank ("### ##0").
std::string RW_Grouped(int64_t inValue)
{
    // Room enough for the 19 digits of the largest 64-bit value and the terminating zero; the sign
    // is added separately and never takes part in the grouping.
    char digits[32];
    const int count =
        std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(inValue < 0 ? -inValue : inValue));
    std::string text;
    if (inValue < 0)
        text.push_back('-');
    for (int i = 0; i < count; ++i) {
        // A blank goes in front of a digit when the number of digits left, this one included, is a
        // multiple of three. For 1234567 the count is 7, so blanks come before i = 1 and i = 4,
        // giving "1 234 567"; i > 0 prevents a leading blank in "123".
        if (i > 0 && (count - i) % 3 == 0)
            text.push_back(' ');
        text.push_back(digits[i]);
    }
    return text;
}

// The position in the array is the slot number that also indexes gTimeInComm and gCallsInComm, so
// a new name has to go at the position of its slot.
constexpr const char* kCommSlotNames[] = {
    "c_Init",
    "c_Idle",
    "c_DeInit",
    "c_Publish",
    "c_unPublish",
    "c_Listen",
    "c_FindAddr",
    "c_Open",
    "c_Close",
    "c_Read",
    "c_Write",
    "c_SetOption",
    "c_GetOption",
    "c_AltListen",
    "c_AltIdle",
    "c_AltClose",
    "c_AltRead",
    "c_AltWrite",
    "c_AltPublish",
    "c_AltUnpublish",
    "c_WriteBegin",
    "c_AltOpen",
    "c_InetInterfaceInfo",
    "c_LoadTCPIPNetworkShortcuts",
    "c_OpenBroadcast",
    "c_CloseBroadcast",
    "c_DoBroadcast",
    "c_ReadBroadcast",
    "c_ReadBroadcastZones",
    "c_ToggleReject",
    "c_AltOpen",
};
// Positions match the slots of gSchedulerTime and gSchedulerCalls in the same way.
constexpr const char* kSchedulerSlotNames[] = {"sch_Scheduler",    "sch_Process", "sch_System",  "sch_Network",
                                               "sch_DirectUpdate", "sch_ToolBar", "sch_KillTask"};
// These checks tie the number of names to the number of counters, which the bounds tests below
// rely on. They can't notice two names that have changed places.
static_assert(std::size(kCommSlotNames) == size_t(kCommTimeSlots));
static_assert(std::size(kSchedulerSlotNames) == size_t(kSchedulerTimeSlots));

}   // namespace

const char* AWatch_CommSlotName(int16_t inSlot)
{
    // Slots come from stored forms that accept other 16-bit values as well, so a slot outside the
    // table is an expected input and gives null, which the label code tests for.
    return inSlot >= 0 && inSlot < kCommTimeSlots ? kCommSlotNames[inSlot] : nullptr;
}

const char* AWatch_SchedulerSlotName(int16_t inSlot)
{
    return inSlot >= 0 && inSlot < kSchedulerTimeSlots ? kSchedulerSlotNames[inSlot] : nullptr;
}

// Turns the totals of one timing slot into a rate per second. Both figures are divided by 3 to get
// from the totals to one second, and the time by a further 1000 to get from microseconds to
// milliseconds.
VString AWatch_TimingText(int64_t inMicroseconds, int64_t inCalls)
{
    // The dash needs both totals to be zero; a slot that was called but took no measurable time
    // still shows its calls.
    if (inMicroseconds == 0 && inCalls == 0)
        return VString("-");
    // Integer division cuts off the remainders: 4500000 microseconds and 7 calls give "1 500 ms/s
    // (2 calls)", and 2 calls show as 0.
    const std::string text = RW_Grouped(inMicroseconds / 3000) + " ms/s (" + std::to_string(inCalls / 3) + " calls)";
    return VString(text.c_str());
}

// ---------------------------------------------------------------- sets and selections

bool AWatchNamedList::IsEqual(const AWatch& inOther, AWatchContext&) const
{
    const auto* other = dynamic_cast<const AWatchNamedList*>(&inOther);
    // Sets and named selections share this class, so the type has to be compared as well;
    // otherwise a set and a selection of the same name would count as one item.
    return other != nullptr && other->GetType() == GetType() && other->fName.EqualToString(fName, false);
}

void AWatchNamedList::GetLabelString(VString& ioText, AWatchContext&, uint32_t) const { ioText = fName; }

void AWatchNamedList::GetValueString(VString& ioText, AWatchContext& ioContext, uint32_t) const
{
    // The method works on copies because it is const: a live lookup is never stored back, and the
    // next call looks the name up again.
    int16_t table = fTable;
    int32_t count = fCount;
    // Table and count both zero mean that the item was built from a name alone, so the values are
    // read from the watched process. An item with either one set shows the figures it was given.
    if (table == 0 && count == 0)
        if (VDBLanguageContext* context = ioContext.GetLanguageContext()) {
            if (GetType() == eWatchType_NamedSet) {
                // The counted reference keeps the set alive while its table and count are read. If
                // no set is found, both stay zero and the text below ends in empty brackets.
                if (VRefPtr<VNamedSet> set = ens_GetNamedSet(context, fName))
                    table = set->GetTableNumber(), count = set->Count();
            } else if (VRefPtr<VNamedSelection> selection = sel_GetNamedSelection(context, fName)) {
                table = selection->GetTableNumber(), count = selection->Count();
            }
        }
    ioText.Clear();
    ioText.AppendLong(count);
    ioText += RW_Word(852, 8);
    // With the English words, 12 records of table People give "12 records in " followed by the
    // decorated table name.
    if (table != 0) {
        ioText += RW_TableText(table);
        return;
    }
    // A set that is gone: empty brackets.
    ioText += RW_LegacyText(VLegacyLanguage::stfileleft);
    ioText += RW_LegacyText(VLegacyLanguage::stfileright);
}

// The stream form holds the name and nothing else; table and count are not part of it.
VError AWatchNamedList::ReadFromStream(VStream* ioStream, int32_t) { return ioStream->GetString(fName); }

VError AWatchNamedList::WriteToStream(VStream* ioStream) const { return ioStream->PutString(fName); }

bool AWatchNamedList::DoLoadFromJSON(AWatchContext&, const VJSONObject* inObject)
{
    // The property name depends on the item type and has to be the same one that DoSaveToJSON
    // writes. A property that is absent or not a string fails the load and leaves the name as it
    // was.
    const VJSONValue value =
        inObject->GetProperty(VString(GetType() == eWatchType_NamedSet ? "setName" : "selectionName"));
    if (!value.IsString())
        return false;
    value.GetString(fName);
    return true;
}

bool AWatchNamedList::DoSaveToJSON(AWatchContext&, VJSONObject* ioObject) const
{
    (void)ioObject->SetProperty(VString(GetType() == eWatchType_NamedSet ? "setName" : "selectionName"),
                                VJSONValue(fName));
    return true;
}

// ---------------------------------------------------------------- locked records

bool AWatchLockedRecords::IsEqual(const AWatch& inOther, AWatchContext&) const
{
    const auto* other = dynamic_cast<const AWatchLockedRecords*>(&inOther);
    return other != nullptr && other->fTable == fTable;
}

void AWatchLockedRecords::GetLabelString(VString& ioText, AWatchContext&, uint32_t) const
{
    // The label ends after "Locked records in " when the table number is 0, since RW_TableText
    // then gives an empty text.
    ioText = RW_Word(852, 55);
    ioText += RW_TableText(fTable);
}

void AWatchLockedRecords::GetValueString(VString& ioText, AWatchContext& ioContext, uint32_t) const
{
    ioText.Clear();
    // The records are counted anew on each call and the item keeps no figure, so every refresh of
    // the value pays for a count.
    ioText.AppendLong(AWatch_CountLockedRecords(ioContext, fTable));
}

VError AWatchLockedRecords::ReadFromStream(VStream* ioStream, int32_t)
{
    // GetWord returns the value, not an error, so the outcome has to be asked of the stream
    // afterwards. The field is already overwritten by then, and a caller that gets an error should
    // not use the item.
    fTable = ioStream->GetWord();
    return ioStream->GetLastError();
}

VError AWatchLockedRecords::WriteToStream(VStream* ioStream) const { return ioStream->PutWord(fTable); }

bool AWatchLockedRecords::DoLoadFromJSON(AWatchContext&, const VJSONObject* inObject)
{
    int32_t table = 0;
    // The upper limit makes the conversion to int16_t below lossless; without it 65537 would turn
    // into table 1. Zero is accepted.
    if (!RW_ReadNumber(inObject, "table", table) || table < 0 || table > 32767)
        return false;
    fTable = int16_t(table);
    return true;
}

bool AWatchLockedRecords::DoSaveToJSON(AWatchContext&, VJSONObject* ioObject) const
{
    (void)ioObject->SetProperty(VString("table"), VJSONValue(double(fTable)));
    return true;
}

// ---------------------------------------------------------------- semaphores

bool AWatchSemaphore::IsEqual(const AWatch& inOther, AWatchContext&) const
{
    const auto* other = dynamic_cast<const AWatchSemaphore*>(&inOther);
    // The range is part of the identity: a local and a global semaphore of the same name are two
    // different items.
    return other != nullptr && other->fRange == fRange && other->fName.EqualToString(fName, true);
}

void AWatchSemaphore::GetLabelString(VString& ioText, AWatchContext&, uint32_t) const
{
    ioText.Clear();
    // The language's local prefix is added for display alone. The stored name stays without it,
    // and that bare name is what the owner lookup receives.
    if (fRange == eSemaphoreRange_Local)
        ioText = RW_LegacyText(VLegacyLanguage::stlocalvar);
    ioText += fName;
}

void AWatchSemaphore::GetValueString(VString& ioText, AWatchContext& ioContext, uint32_t) const
{
    // The prefix is always written; when there is no interpreter, no semaphore list or no owner,
    // the value stays at "Owner: " with nothing behind it.
    ioText = RW_Word(852, 7);
    VDBLanguageContext_interpreted* interpreted = ioContext.GetInterpreted();
    // The semaphore list is found through the root of the interpreted context, so without such a
    // context there is nothing to ask.
    V8ZSemaphoreList* list = interpreted != nullptr ? V8ZSemaphoreList::GetForRoot(interpreted->GetRoot()) : nullptr;
    int32_t owner = 0;
    // Owner 0 is treated as no process, even when the lookup itself succeeds.
    if (list != nullptr && list->GetSemaphoreOwner(fName, owner) && owner != 0) {
        VString name;
        GetTaskName(owner, name);
        ioText += name;
    }
}

VError AWatchSemaphore::ReadFromStream(VStream* ioStream, int32_t)
{
    const int32_t range = ioStream->GetLong();
    // The range is checked for a read error before it is used, so a failed read changes neither
    // the range nor the name.
    if (VError err = ioStream->GetLastError(); err != VE_OK)
        return err;
    // Any number other than the local one becomes global, so the field only ever holds one of the
    // two known ranges whatever the stream contains.
    fRange = range == eSemaphoreRange_Local ? eSemaphoreRange_Local : eSemaphoreRange_Global;
    return ioStream->GetString(fName);
}

VError AWatchSemaphore::WriteToStream(VStream* ioStream) const
{
    // Range first, then name: the order must stay the one ReadFromStream expects, and a failed
    // first write stops before the name.
    if (VError err = ioStream->PutLong(fRange); err != VE_OK)
        return err;
    return ioStream->PutString(fName);
}

bool AWatchSemaphore::DoLoadFromJSON(AWatchContext&, const VJSONObject* inObject)
{
    const VJSONValue value = inObject->GetProperty(VString("semaphoreName"));
    if (!value.IsString())
        return false;
    value.GetString(fName);
    return true;
}

bool AWatchSemaphore::DoSaveToJSON(AWatchContext&, VJSONObject* ioObject) const
{
    (void)ioObject->SetProperty(VString("semaphoreName"), VJSONValue(fName));
    return true;
}

// ---------------------------------------------------------------- processes

bool AWatchProcess::IsEqual(const AWatch& inOther, AWatchContext&) const
{
    const auto* other = dynamic_cast<const AWatchProcess*>(&inOther);
    // The number alone identifies the item, so two items with the same number are equal whatever
    // process it now denotes.
    return other != nullptr && other->fNumber == fNumber;
}

void AWatchProcess::GetLabelString(VString& ioText, AWatchContext&, uint32_t) const
{
    // Builds a label such as "(5) Name". The number is written before the process is looked up, so
    // it also appears when the process has ended.
    ioText = RW_LegacyText(VLegacyLanguage::stleftpar);
    ioText.AppendLong(fNumber);
    ioText += RW_LegacyText(VLegacyLanguage::strightpar);
    ioText += " ";
    // Get8ZTask hands over a reference that this pointer adopts and releases at the end of the
    // method; holding it keeps the process object valid between the IsAlive test and the reading
    // of its name.
    VRefPtr<V8ZTaskConcrete> process = AdoptRef(Get8ZTask(fNumber));
    if (process && process->IsAlive())
        ioText += process->GetName();
    else
        ioText += gs("ProcStateAborted", "Aborted");
}

void AWatchProcess::GetValueString(VString& ioText, AWatchContext&, uint32_t) const
{
    ioText.Clear();
    VRefPtr<V8ZTaskConcrete> process = AdoptRef(Get8ZTask(fNumber));
    // A process that has ended has an empty value; its state is told by the label, which then
    // reads "Aborted".
    if (!process || !process->IsAlive())
        return;
    double user = 0, system = 0;
    if (VTask* task = process->GetTask(); task != nullptr && task->GetCPUTimes(user, system)) {
        // User and system time are added first and then cut to whole seconds: 1.6 and 0.7 give "2s
        // ". The trailing blank separates the time from the state word.
        ioText.AppendLong(int32_t(user + system));
        ioText += "s ";
    }
    // The start value -1 and the test for a negative state keep an unset state from being turned
    // into a string index.
    int32_t state = -1;
    // States count from 0 and the strings from 1: state 0 reads string 1, "Running", and state 5
    // reads string 6, "Paused". A state with no string adds nothing.
    if (Get8ZTaskLanguageState(fNumber, state) && state >= 0)
        ioText += RW_Word(205, int16_t(state + 1));
}

VError AWatchProcess::ReadFromStream(VStream* ioStream, int32_t)
{
    fNumber = ioStream->GetWord();
    return ioStream->GetLastError();
}

VError AWatchProcess::WriteToStream(VStream* ioStream) const
{
    // The stream form keeps 16 bits: a number above 32767 does not survive it.
    return ioStream->PutWord(int16_t(fNumber));
}

bool AWatchProcess::DoLoadFromJSON(AWatchContext&, const VJSONObject* inObject)
{
    // Reading straight into the field is possible because RW_ReadNumber writes only on success.
    // The JSON form takes the full 32-bit range, unlike the stream form.
    return RW_ReadNumber(inObject, "processNumber", fNumber);
}

bool AWatchProcess::DoSaveToJSON(AWatchContext&, VJSONObject* ioObject) const
{
    (void)ioObject->SetProperty(VString("processNumber"), VJSONValue(double(fNumber)));
    return true;
}

// ---------------------------------------------------------------- timings

bool AWatchTiming::IsEqual(const AWatch& inOther, AWatchContext&) const
{
    const auto* other = dynamic_cast<const AWatchTiming*>(&inOther);
    // Slot numbers of the two timing families overlap: slot 2 is c_DeInit in one and sch_System in
    // the other, so the type decides together with the slot.
    return other != nullptr && other->GetType() == GetType() && other->fSlot == fSlot;
}

void AWatchTiming::GetLabelString(VString& ioText, AWatchContext&, uint32_t) const
{
    ioText = "Time in: ";
    const char* name = GetType() == eWatchType_CommTime ? AWatch_CommSlotName(fSlot) : AWatch_SchedulerSlotName(fSlot);
    // A slot without a name leaves the label at "Time in: ".
    if (name != nullptr)
        ioText += name;
}

void AWatchTiming::GetValueString(VString& ioText, AWatchContext&, uint32_t) const
{
    // This has to come before the loads below, so that the counters are read after the roll and
    // not before it.
    timing_Roll();
    int64_t time = 0, calls = 0;
    // The bounds are tested before the arrays are indexed, since a loaded slot may hold any 16-bit
    // value. A slot outside its array keeps both totals at zero and therefore shows "-".
    if (GetType() == eWatchType_CommTime && fSlot >= 0 && fSlot < kCommTimeSlots) {
        time = gTimeInComm[fSlot].load();
        calls = gCallsInComm[fSlot].load();
    } else if (GetType() == eWatchType_SchedulerTime && fSlot >= 0 && fSlot < kSchedulerTimeSlots) {
        time = gSchedulerTime[fSlot].load();
        calls = gSchedulerCalls[fSlot].load();
    }
    ioText = AWatch_TimingText(time, calls);
}

VError AWatchTiming::ReadFromStream(VStream* ioStream, int32_t)
{
    fSlot = ioStream->GetWord();
    return ioStream->GetLastError();
}

VError AWatchTiming::WriteToStream(VStream* ioStream) const { return ioStream->PutWord(fSlot); }

bool AWatchSchedulerTime::DoLoadFromJSON(AWatchContext&, const VJSONObject* inObject)
{
    int32_t slot = 0;
    // The limits are those of int16_t and not those of the slot tables; whether a slot exists is
    // decided when its label or value is asked for.
    if (!RW_ReadNumber(inObject, "slot", slot) || slot < -32768 || slot > 32767)
        return false;
    SetSlot(int16_t(slot));
    return true;
}

bool AWatchSchedulerTime::DoSaveToJSON(AWatchContext&, VJSONObject* ioObject) const
{
    (void)ioObject->SetProperty(VString("slot"), VJSONValue(double(GetSlot())));
    return true;
}

// ---------------------------------------------------------------- state items

bool AWatchStateItem::IsStateType(eWatchType inType)
{
    // AWatch_NewRuntimeItem creates a plain state item only for types listed here. A new state
    // type needs an entry here, a string index in GetLabelString and a branch in GetValueString;
    // without the entry here the creator returns null.
    switch (inType) {
        case eWatchType_InTransaction:
        case eWatchType_DefaultTable:
        case eWatchType_AutoAller:
        case eWatchType_AutoRetour:
        case eWatchType_TriggerLevel:
        case eWatchType_SearchDestination:
        case eWatchType_SearchLimit:
        case eWatchType_WebFileToSend:
        case eWatchType_WebCache:
        case eWatchType_WebElapsed:
        case eWatchType_WebHits:
        case eWatchType_WebRunningTasks:
            return true;
        default:
            return false;
    }
}

void AWatchStateItem::GetLabelString(VString& ioText, AWatchContext&, uint32_t) const
{
    // Index 0 means that the type has no label, and the string list is then not consulted at all.
    int16_t index = 0;
    switch (GetType()) {
        case eWatchType_InTransaction:
            index = 4;
            break;
        case eWatchType_DefaultTable:
            index = 6;
            break;
        case eWatchType_AutoAller:
            index = 7;
            break;
        case eWatchType_AutoRetour:
            index = 8;
            break;
        case eWatchType_SearchDestination:
            index = 9;
            break;
        case eWatchType_TriggerLevel:
            index = 10;
            break;
        case eWatchType_WebFileToSend:
            index = 11;
            break;
        case eWatchType_SearchLimit:
            index = 12;
            break;
        case eWatchType_WebCache:
            index = 15;
            break;
        case eWatchType_WebElapsed:
            index = 16;
            break;
        case eWatchType_WebHits:
            index = 17;
            break;
        case eWatchType_WebRunningTasks:
            index = 18;
            break;
        default:
            break;
    }
    ioText = index != 0 ? RW_Word(856, index) : VString();
}

void AWatchStateItem::GetValueString(VString& ioText, AWatchContext& ioContext, uint32_t) const
{
    // The web items read the web server of the watched database; "-" while
    // it does not run.
    V8ZDatabase* database = ioContext.GetDatabase();
    // The value is settled in three stages: web figures, then the database context, then a fixed
    // text. A stage that can answer returns at once; the others fall through to the next.
    const bool web = database != nullptr && WebServerInfos::IsWebServerRunning(database);
    switch (GetType()) {
        case eWatchType_WebCache:
            // The break leaves only this switch. The web types have no branch in the database
            // context stage, so they reach the last switch and show "-".
            if (!web)
                break;
            // The pattern from the string list has a "^" for each figure. Each Exchange fills one
            // marker, so the order of the two calls decides that the element count comes before
            // the percentage.
            ioText = RW_Word(401, 27);
            ioText.Exchange(VString("^"), RW_Number(int64_t(WebServerInfos::GetCachedElementsCount(database))), 1, 1);
            ioText.Exchange(VString("^"), RW_Number(int64_t(WebServerInfos::GetCachePercentUsed(database))), 1, 1);
            return;
        case eWatchType_WebElapsed:
            if (!web)
                break;
            // The duration is built from thousandths of a second, hence the factor: 90 seconds are
            // passed as 90000.
            FormatVDuration(VDuration(WebServerInfos::GetSecondsSinceStart(database) * 1000), 1, ioText);
            return;
        case eWatchType_WebRunningTasks: {
            if (!web)
                break;
            int running = 0, peak = 0;
            WatchCountWebTasks(&running, &peak);
            // With 3 running tasks and a peak of 8 the first Exchange gives "3 : ^" and the second
            // "3 : 8".
            ioText = "^ : ^";
            ioText.Exchange(VString("^"), RW_Number(running), 1, 1);
            ioText.Exchange(VString("^"), RW_Number(peak), 1, 1);
            return;
        }
        default:
            break;
    }
    // The process state items read the watched process's database context.
    if (VDBBaseContext* base = db_GetBaseContext(ioContext.GetLanguageContext())) {
        switch (GetType()) {
            case eWatchType_InTransaction:
                // Strings 7 and 8 of list 50 are "True" and "False"; the two relation items below
                // use the same pair.
                ioText = RW_Word(50, base->InTransaction() ? 7 : 8);
                return;
            case eWatchType_AutoAller:
                ioText = RW_Word(50, base->IsForcedManyToOneAuto() ? 7 : 8);
                return;
            case eWatchType_AutoRetour:
                ioText = RW_Word(50, base->IsForcedOneToManyAuto() ? 7 : 8);
                return;
            case eWatchType_TriggerLevel:
                ioText = RW_Number(base->GetTriggerDepth());
                return;
            case eWatchType_SearchLimit: {
                // A process that never set its query settings has the
                // defaults: no limit, results to the current selection.
                const VQuerySettings* settings = qry_GetProcessQuerySettings(base);
                ioText = RW_Number(settings != nullptr ? settings->GetRecordLimit() : 0);
                return;
            }
            case eWatchType_SearchDestination: {
                const VQuerySettings* settings = qry_GetProcessQuerySettings(base);
                // GetDestination fills the variable pointer and the name. The pointer is only read
                // here and not released, and it stays null if there are no settings.
                V8ZPointer* variable = nullptr;
                VString name;
                // Destination 1 is a set, 2 a named selection and 3 a variable; anything else,
                // including the 0 used without settings, is shown as the current selection.
                // AWatchSearchDestination::Reload uses the same numbers to choose its child.
                const uint8_t destination = settings != nullptr ? settings->GetDestination(&variable, &name) : 0;
                switch (destination) {
                    case 1:
                    case 2:
                        ioText = RW_Word(852, destination == 1 ? 26 : 27);
                        ioText += name;
                        return;
                    case 3: {
                        ioText = RW_Word(852, 28);
                        VString pointer;
                        V8ZPointer::ToString(variable, ioContext.GetLanguageContext(), pointer);
                        ioText += pointer;
                        return;
                    }
                    default:
                        ioText = RW_Word(852, 25);
                        return;
                }
            }
            case eWatchType_DefaultTable: {
                // A pointer to the default table, "->[Table]"; nothing without one.
                const int16_t table = ioContext.GetLanguageContext()->GetDefaultTable(base);
                // Field number 0 makes the pointer refer to the table itself. Table 0 means no
                // default table, which leaves the reference null and the cleared text empty.
                VRefPtr<V8ZPointer> pointer = AdoptRef(table != 0 ? V8ZPointer::CreateFieldPointer(table, 0) : nullptr);
                ioText.Clear();
                if (pointer)
                    pointer->ToString(ioContext.GetLanguageContext(), ioText, true);
                return;
            }
            default:
                break;
        }
    }
    // Without the database context they read, the state items show their
    // second text or 0, and the web items "-" (the file to send: nothing).
    switch (GetType()) {
        case eWatchType_InTransaction:
        case eWatchType_AutoAller:
        case eWatchType_AutoRetour:
            ioText = RW_Word(50, 8);
            break;
        case eWatchType_TriggerLevel:
        case eWatchType_SearchLimit:
            ioText = VString("0");
            break;
        case eWatchType_WebFileToSend:
        case eWatchType_DefaultTable:
        case eWatchType_SearchDestination:
            ioText.Clear();
            break;
        default:
            ioText = VString("-");
            break;
    }
}

namespace {

// The query destination of the watched process: 0 (the current selection)
// without settings or without database context.
uint8_t WatchedDestination(AWatchContext& ioContext, V8ZPointer** outVariable, VString* outName)
{
    const VQuerySettings* settings = qry_GetProcessQuerySettings(db_GetBaseContext(ioContext.GetLanguageContext()));
    // Without settings the output parameters are not touched, so callers that read them must set
    // them beforehand, as Reload does. IsExpandable needs only the number and passes null for
    // both.
    return settings != nullptr ? settings->GetDestination(outVariable, outName) : 0;
}

}   // namespace

bool AWatchSearchDestination::IsExpandable(AWatchContext& ioContext) const
{
    // Only a destination other than the current selection has something to show beneath the row:
    // the set, the named selection or the variable that receives the result.
    return WatchedDestination(ioContext, nullptr, nullptr) != 0;
}

void AWatchSearchDestination::InitTVItem(TVItemInfo* ioInfo, AWatchContext& ioContext)
{
    AWatchStateItem::InitTVItem(ioInfo, ioContext);
    // The flag is added after the base class has set up the item, so that the base call can't
    // overwrite it. It reflects the destination at that moment.
    if (IsExpandable(ioContext))
        ioInfo->flags |= kWatchRow_Expandable;
}

void AWatchSearchDestination::Collapsed(AWatchContext& ioContext, int32_t inRow)
{
    // The child row is dropped on collapse and not merely hidden; Reload builds a new one from the
    // destination in force at the time.
    TVDeleteChildren(ioContext.GetTree(), inRow);
}

bool AWatchSearchDestination::UpdateContents(AWatchContext& ioContext, int32_t inRow, bool, const TVItemInfo& inInfo)
{
    UpdateContentsAndReloadIfNecessary(ioContext, inRow, inInfo);
    return false;
}

void AWatchSearchDestination::Reload(AWatchContext& ioContext, int32_t inRow)
{
    V8ZPointer* variable = nullptr;
    VString name;
    // At most one child is made. It stays null for the current selection, for a variable
    // destination without a variable, and when the allocation fails.
    AWatch* child = nullptr;
    switch (WatchedDestination(ioContext, &variable, &name)) {
        case 1:
            // The zeros for table and count make the child look up its live figures each time its
            // value is shown.
            child = new (std::nothrow) AWatchSet(name, 0, 0);
            break;
        case 2:
            child = new (std::nothrow) AWatchNamedSelection(name, 0, 0);
            break;
        case 3:
            child = variable != nullptr ? BuildWatchFromPointer(ioContext, variable) : nullptr;
            break;
        default:
            break;
    }
    // The null child and the missing tree share one exit: deleting null does nothing, and a child
    // that was built without a tree to hold it is freed here.
    if (child == nullptr || ioContext.GetTree() == nullptr) {
        delete child;
        return;
    }
    (void)ioContext.AddWatch(inRow, -1, *child);
    // AddWatch receives the child by reference and ownership stays here. As the object is deleted
    // right afterwards, the tree must not keep its address.
    delete child;
}

// Shows the total hits and the rate since the previous call. Although const, the method updates
// the last ticks and hits, so each call starts a new measuring interval and an extra call shortens
// the one the next display uses.
void AWatchWebNumHits::GetValueString(VString& ioText, AWatchContext& ioContext, uint32_t) const
{
    V8ZDatabase* database = ioContext.GetDatabase();
    const bool web = database != nullptr && WebServerInfos::IsWebServerRunning(database);
    const uint32_t now = VTickClock::GetTicks();
    const uint32_t hits = web ? uint32_t(WebServerInfos::GetHitsCount(database)) : 0;
    ioText = VString("-");
    // A rate needs an earlier reading and some time since then. The first call and a second call
    // within the same tick therefore show "-", and the latter test also prevents a division by
    // zero.
    if (web && fLastTicks != 0 && fLastTicks != now) {
        // There are 60 ticks to the second. The unsigned subtraction stays correct when the tick
        // counter wraps around between two calls.
        const double seconds = double(now - fLastTicks) / 60.0;
        ioText = RW_Word(401, 28);
        ioText.Exchange(VString("^"), RW_Number(hits), 1, 1);
        // Both counts are widened to signed 64 bits before subtracting, so a hit count that has
        // dropped gives a negative rate and not a huge one. From 10 to 25 hits in 120 ticks is 15
        // / 2.0 = 7.5, shown as 7.
        ioText.Exchange(VString("^"), RW_Number(int64_t(double(int64_t(hits) - int64_t(fLastHits)) / seconds)), 1, 1);
    }
    // The readings are stored even when the server is down, with 0 hits, so the first rate after a
    // start is measured from zero.
    fLastTicks = now;
    fLastHits = hits;
}

// ---------------------------------------------------------------- creator

AWatch* AWatch_NewRuntimeItem(eWatchType inType)
{
    // The caller owns the new item and must allow for null, which stands for both a failed
    // allocation and a type unknown here. The item is mostly blank and gets its content from one
    // of the load methods.
    switch (inType) {
        case eWatchType_NamedSet:
            return new (std::nothrow) AWatchSet();
        case eWatchType_NamedSelection:
            return new (std::nothrow) AWatchNamedSelection();
        case eWatchType_LockedRecords:
            return new (std::nothrow) AWatchLockedRecords();
        case eWatchType_Semaphore:
            return new (std::nothrow) AWatchSemaphore();
        case eWatchType_Process:
            // The number 1 is a starting value that loading a stored form replaces.
            return new (std::nothrow) AWatchProcess(1);
        case eWatchType_CommTime:
            return new (std::nothrow) AWatchTimeInComm();
        case eWatchType_SchedulerTime:
            return new (std::nothrow) AWatchSchedulerTime();
        case eWatchType_WebHits:
            return new (std::nothrow) AWatchWebNumHits();
        case eWatchType_SearchDestination:
            return new (std::nothrow) AWatchSearchDestination();
        default:
            // This comes last because IsStateType also accepts the web hits and search destination
            // types; their own cases above must win, or they would be created as plain state items
            // without their special behaviour.
            return AWatchStateItem::IsStateType(inType) ? new (std::nothrow) AWatchStateItem(inType) : nullptr;
    }
}

// Appends the items of one category to outItems without clearing it. The pointers are owned by the
// caller. An item that can't be allocated is left out and the rest of the list still goes on.
void AWatch_GetListCategoryItems(AWatchContext& ioContext, eWatchCategories inCategory, std::vector<AWatch*>& outItems)
{
    VDBLanguageContext* context = ioContext.GetLanguageContext();
    switch (inCategory) {
        case eWatchCategory_Sets:
        case eWatchCategory_Selections: {
            if (context == nullptr)
                return;
            // Sets and named selections take the same path; this flag chooses the class, the list
            // and the name decoration at each step.
            const bool sets = inCategory == eWatchCategory_Sets;
            const bool remote = ens_IsRemoteClient(context);
            auto add = [&](const VString& inName) {
                AWatch* item = sets ? static_cast<AWatch*>(new (std::nothrow) AWatchSet(inName, 0, 0))
                                    : new (std::nothrow) AWatchNamedSelection(inName, 0, 0);
                if (item != nullptr)
                    outItems.push_back(item);
            };
            // The interprocess names first, those of the server on a remote
            // client (as the server names them), then the process's own.
            for (const short range : {short(2), short(remote ? 3 : 1)}) {
                // The server is asked in the second round, so on a remote client its names stand
                // after those of the local range 2 list and before those of range 3.
                if (range != 2 && remote)
                    if (IProcessServerRequests* server = GetProcessServerRequests()) {
                        std::vector<VString> served;
                        // The first argument asks for named selections when true, hence the
                        // negation. The names received are added as they are, without the
                        // decoration applied to local ones below.
                        if (server->GetInterprocessNamesOnServer(!sets, served))
                            for (const VString& name : served)
                                add(name);
                    }
                std::vector<VString> names;
                if (sets) {
                    if (VNamedSetList* list = ens_GetNamedSetList(context, range, false))
                        list->GetNames(names);
                } else if (VNamedSelectionList* list = sel_GetNamedSelectionList(context, range, false)) {
                    list->GetNames(names);
                }
                // Lists hold bare names, while an item finds its set or selection again by the
                // name it stores. The decoration for the range has to be added here, or the later
                // lookup could not tell the ranges apart.
                for (const VString& bare : names) {
                    VString decorated;
                    if (sets)
                        ens_GetDecoratedName(range, bare, decorated);
                    else
                        sel_GetDecoratedName(range, bare, decorated);
                    add(decorated);
                }
            }
            return;
        }
        case eWatchCategory_Fields: {
            // One item a table: in number order, or in name order with the
            // sorting view option.
            V8ZDatabase* database = ioContext.GetDatabase();
            if (database == nullptr)
                return;
            std::vector<std::pair<VString, int16_t>> tables;
            // The test for a positive number ends the loop when the counter passes 32767 and wraps
            // to a negative value; comparing with the last table number alone would then never
            // stop it.
            for (int16_t table = 1; table > 0 && table <= database->GetLastTableNo(); ++table)
                if (database->GetCritHandle(table) != nullptr) {
                    // A temporary item supplies the label, so the sort uses exactly the text that
                    // the row will show.
                    AWatchTable item(table);
                    VString label;
                    item.GetLabelString(label, ioContext, 0);
                    tables.emplace_back(label, table);
                }
            if ((ioContext.GetViewOptions() & kWatchView_SortFields) != 0)
                std::stable_sort(tables.begin(), tables.end(), [](const auto& inA, const auto& inB) {
                    // Only "smaller" counts as true, as a strict ordering requires. The stable
                    // sort leaves tables with equal names in number order.
                    return inA.first.CompareToString(inB.first, false) == CR_SMALLER;
                });
            // The items are created after sorting, so only the label and number pairs are moved
            // about and the labels are dropped at the end.
            for (const auto& [label, table] : tables)
                if (AWatch* item = new (std::nothrow) AWatchTable(table))
                    outItems.push_back(item);
            return;
        }
        case eWatchCategory_Semaphores: {
            VDBLanguageContext_interpreted* interpreted = ioContext.GetInterpreted();
            V8ZSemaphoreList* list =
                interpreted != nullptr ? V8ZSemaphoreList::GetForRoot(interpreted->GetRoot()) : nullptr;
            if (list == nullptr)
                return;
            std::vector<VString> names;
            list->GetSemaphoreNames(names);
            // The names carry no range of their own, so one range applies to the whole list: local
            // on a remote client, global otherwise, including when there is no language context.
            const bool remote = context != nullptr && ens_IsRemoteClient(context);
            for (const VString& name : names)
                if (AWatch* item = new (std::nothrow)
                        AWatchSemaphore(name, remote ? eSemaphoreRange_Local : eSemaphoreRange_Global))
                    outItems.push_back(item);
            return;
        }
        case eWatchCategory_Processes: {
            // The upper limit is read once; a process that gets a higher number during the loop
            // appears with the next refresh of the list.
            const int32_t greatest = GetGreatest8ZTaskID();
            for (int32_t number = 1; number <= greatest; ++number) {
                VRefPtr<V8ZTaskConcrete> process = AdoptRef(Get8ZTask(number));
                // Unused numbers and ended processes are skipped. The item keeps the number and
                // not the reference, so a process may end while it is listed, and its label then
                // turns to "Aborted".
                if (process && process->IsAlive())
                    if (AWatch* item = new (std::nothrow) AWatchProcess(number))
                        outItems.push_back(item);
            }
            return;
        }
        default:
            return;
    }
}
