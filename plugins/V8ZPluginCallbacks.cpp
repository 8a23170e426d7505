// The two callback entries through which a plug-in calls the application:
// the short form with its legacy block (Pascal strings, 80-bit reals) and
// the extended form with its UTF-16 block, the in-place real conversions of
// the short form, and the thread rule that keeps services that are not
// thread-safe out of preemptive processes. Each row of the selector tables
// reaches its service by the row's name: the process, environment and
// system services (V8ZPluginSystemCallbacks.cpp) and those of
// plugins/callbacks/ (records, fields and selections; variables, arrays
// and pointers; tokens, formulas and methods; structure and values;
// resources). A row whose service has not landed answers -1 ("service not
// available") and changes nothing else.
#include <atomic>
#include <algorithm>
#include <cassert>
#include <climits>
#include <array>
#include <string>
#include <mutex>
#include <deque>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "database/VDBVirtualNames.h"
#include "interpreter/processes/V8ZSemaphore.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDebugLogger.h"
#include "platform/core/VUUID.h"
#include "platform/ipc/VTask.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "toolbox/VInlineString.h"
#include "language/definition/VLegacyLanguage.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/V8ZPlugins.h"
#include "plugins/callbacks/detail/LanguageCallbacks.h"
#include "plugins/callbacks/detail/DataCallbacks.h"
#include "plugins/callbacks/detail/ResourceCallbacks.h"
#include "plugins/callbacks/detail/StructureCallbacks.h"
#include "plugins/callbacks/detail/TokenCallbacks.h"
#include "plugins/callbacks/detail/ValueCallbacks.h"
#include "plugins/callbacks/detail/VariableCallbacks.h"
#include "plugins/detail/CallbackSelectors.h"
#include "plugins/detail/SystemCallbacks.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "values/LegacyForms.h"
#include "values/ProcessNumbers8Z.h"

namespace ovak {

namespace {

// Both entries store this in the error field when MayServe or PassesCommandThreadRule says no. The
// test comes before the dispatch, so no service has run and no log entry has been opened by then.
constexpr int16_t kErrRefusedByThreadRule = -10530;
// The answer for a selector outside the tables, a row whose service was not found under its name,
// and a semaphore call that has no list to work on.
constexpr int16_t kErrNoService = -1;
// Tied to the size of the thread table: 730 entries give the indexes 0 to 729. If one changes the
// other must follow, since MayServe uses this limit to decide whether it may index the table.
constexpr int kLastThreadRuleSelector = 729;

// Selectors a preemptive process may use (118 and 636 are decided by the
// method or command they name: refused until those services exist). Run in
// main process (663, and 687 which goes through it) is how a preemptive
// process reaches the other services, so it passes too.
constexpr std::array<uint8_t, 730> MakeThreadSafeTable()
{
    // Value-initialised, so a selector missing from the list below is 0, meaning refused in a
    // preemptive process. A new service is therefore closed to those processes until its number is
    // added.
    std::array<uint8_t, 730> table{};
    for (int selector :
         {30,  31,  56,  87,  89,  91,  93,  94,  95,  122, 130, 158, 249, 410, 411, 424, 427, 434, 506, 507, 508, 585,
          586, 602, 603, 604, 611, 612, 613, 614, 615, 617, 620, 637, 654, 663, 671, 675, 687, 701, 702, 703, 720})
        table[size_t(selector)] = 1;
    return table;
}
// Being constexpr, the table is computed by the compiler. A number of 730 or more in the list
// would be an out-of-range access inside a constant expression and would stop the build rather
// than write past the array.
constexpr std::array<uint8_t, 730> sThreadSafeEntryPoint = MakeThreadSafeTable();

// The thread rule: callers that are not toolbox tasks are refused; a
// preemptive process other than the main task gets only the thread-safe
// selectors (selectors above the table always pass).
bool MayServe(int inSelector)
{
    // The current task is asked for at the time of the call, so the same plug-in can be served in
    // one process and refused in another.
    const VTask* task = VTask::GetCurrent();
    if (task == nullptr)
        return false;
    // The order matters: the table is reached only by a preemptive task that is not the main one,
    // and only with a selector of at most 729. For such a task 602 passes because it is marked,
    // 605 is refused because it is not, and 730 passes without a lookup.
    if (!task->IsPreemptive() || task->IsMain() || inSelector > kLastThreadRuleSelector)
        return true;
    // The lower bound is tested before the conversion to size_t, because a negative number would
    // turn into a huge index.
    return inSelector >= 0 && sThreadSafeEntryPoint[size_t(inSelector)] != 0;
}

// Running a language command by number (636) in a preemptive process needs
// a command the language declares thread-safe, whatever the table says.
bool PassesCommandThreadRule(int inSelector, const parm& inBlock)
{
    // Other selectors are settled by MayServe alone. The entries ask MayServe first and then this
    // function, and both must agree.
    if (inSelector != cbRunCommand)
        return true;
    const VTask* task = VTask::GetCurrent();
    // A missing task is let through here only because MayServe has already refused it. Used
    // without MayServe, this function would admit callers that are not toolbox tasks.
    if (task == nullptr || !task->IsPreemptive() || task->IsMain())
        return true;
    // The range is tested before the cast, so a number too large for 32 bits cannot be cut down to
    // the number of another command. For example 4294967297 is refused instead of being looked up
    // as 1.
    return inBlock.value1 >= 1 && inBlock.value1 <= INT32_MAX &&
           VLegacyLanguage::sInstance.IsCommandThreadSafe(int(inBlock.value1));
}

// Counted in UTF-16 units, terminator included. It must match the uniName fields of parmex, since
// UniField reads up to this many units and ServeCreateUuidEx writes over twice as many.
constexpr size_t kUniNameCapacity = 256;

// The text of a UTF-16 field: up to its first NUL, or its whole size when
// it has none.
VString UniField(const uint16_t* inUnits, size_t inCapacity)
{
    size_t length = 0;
    // The capacity is tested before the unit is read, so a field filled to the end without a NUL
    // is never read past its last unit.
    while (length < inCapacity && inUnits[length] != 0)
        ++length;
    return VString(reinterpret_cast<const UniChar*>(inUnits), VIndex(length));
}

// Gives back an inline text of the application's and leaves it empty.
void ReleaseInlineText(EightZInlineString& ioText)
{
    // The block holds the plug-in interface's own record type. Its bytes are copied into a
    // VInlineString, worked on there and copied back, which needs the two types to have the same
    // layout.
    VInlineString record;
    std::memcpy(&record, &ioText, sizeof record);
    record.ReleaseBuffer();
    // After the buffer is released the record is rebuilt with zero lengths, a null pointer and a
    // new tag. Without this the block would still point at the released buffer, and a second
    // release would free it again.
    record = VInlineString{0, nullptr, 0, VInlineString::NextTag()};
    std::memcpy(&ioText, &record, sizeof record);
}

// A text into UTF-16 units of a field of inCapacity units, NUL-terminated
// (cut to inCapacity - 1 units).
void SetUniField(const VString& inText, uint16_t* outUnits, size_t inCapacity)
{
    // The capacity must be at least 1, or the subtraction wraps round. With a capacity of 256, a
    // text of 300 units is cut to 255 and the NUL goes to index 255; a text of 32 units is kept
    // whole with its NUL at index 32.
    const size_t length = std::min(size_t(inText.GetLength()), inCapacity - 1);
    // An empty text copies nothing, so its character pointer is not used and need not be valid;
    // the NUL below is still written.
    if (length > 0)
        std::memcpy(outUnits, inText.GetCPointer(), length * sizeof(uint16_t));
    outUnits[length] = 0;
}

// The semaphores of the calling process's database: the language root of
// the plug-in call's context; null outside a call with a language context.
V8ZSemaphoreList* CallerSemaphores()
{
    const V8ZPluginContext* context = V8ZPluginContext::GetCurrent();
    // Either step may yield null: there may be no plug-in call, or one without an interpreted
    // language context. Both end in a null list, which ServeSemaphore turns into an error answer.
    VDBLanguageContext_interpreted* language =
        context != nullptr ? VDBLanguageContext_interpreted::From(context->fLanguageContext) : nullptr;
    return language != nullptr ? V8ZSemaphoreList::GetForRoot(language->GetRoot()) : nullptr;
}

// The process on whose behalf a semaphore is taken: the given number, or
// the current process for 0 (code outside any process counts as the first,
// as for the language's semaphore commands); 0 when the number is no
// process.
int32_t SemaphoreOwner(int64_t inGiven)
{
    if (inGiven == 0) {
        const V8ZTaskConcrete* task = GetCurrent8ZTask();
        // Outside any process the answer is 1 rather than 0, because 0 is what the caller of this
        // function reads as an invalid owner.
        return task != nullptr ? task->GetNumber() : 1;
    }
    // Sign and size are checked before the cast, so 4294967297 gives 0 and is not mistaken for
    // process 1. A number such as 5 comes back unchanged if IsValidTaskID knows it, and as 0
    // otherwise.
    return inGiven > 0 && inGiven <= INT32_MAX && IsValidTaskID(int32_t(inGiven)) ? int32_t(inGiven) : 0;
}

// 602 to 605 on the semaphore named inName (its decoration decides the
// range, as in the language; a global name is kept locally here).
void ServeSemaphore(int inSelector, const VString& inName, parm& ioBlock)
{
    // The list is looked up again on each call, because it depends on the database behind the
    // plug-in call now running.
    V8ZSemaphoreList* list = CallerSemaphores();
    // The range found from the decoration is dropped; only the stored name is used from here on.
    // Setting, testing and clearing all go through this one conversion, so they agree on the key.
    VString stored;
    (void)sema_GetRangeFromDecoratedName(inName, stored);
    // For these two selectors value1 is the result, with 0 for taken and 1 for not taken. The
    // failing paths below set it to 1 as well, so a plug-in that looks at value1 and not at error
    // does not believe it holds the semaphore.
    const bool take = inSelector == cbSetSemaphore || inSelector == cbSetSemaphoreTimeout;
    if (list == nullptr) {
        ioBlock.error = kErrNoService;
        if (take)
            ioBlock.value1 = 1;
        else if (inSelector == cbTestSemaphore)
            ioBlock.value2 = 0;
        return;
    }
    // Cleared here because both entries can reach this function before they reset the error field
    // themselves; an error left from an earlier call would otherwise look like the answer to this
    // one.
    ioBlock.error = 0;
    // The test is answered before an owner is worked out, because for it value2 is purely a
    // result: the number of the process holding the semaphore, or 0 when nobody does.
    if (inSelector == cbTestSemaphore) {
        int32_t owner = 0;
        ioBlock.value2 = list->GetSemaphoreOwner(stored, owner) ? owner : 0;
        return;
    }
    // For the timed form value2 is the length of the wait, not a process number, so 0 is passed
    // and the owner is the current process. For the plain set and the clear, value2 names the
    // process, with 0 again meaning the current one.
    const int32_t owner = SemaphoreOwner(inSelector == cbSetSemaphoreTimeout ? 0 : ioBlock.value2);
    if (owner == 0) {
        ioBlock.error = -2;
        if (take)
            ioBlock.value1 = 1;
        return;
    }
    // The result of the clear is dropped: error stays 0 whether or not the list had something to
    // clear for this owner.
    if (inSelector == cbClearSemaphore) {
        (void)list->ClearSemaphore(stored, owner);
        return;
    }
    bool taken = false;
    if (inSelector == cbSetSemaphoreTimeout) {
        // The wait arrives in sixtieths of a second and is handed on in milliseconds: 60 gives
        // 1000, 90 gives 1500 and 1 gives 16, the fraction being cut. A negative wait counts as 0,
        // and the result is capped at INT32_MAX so that the cast below keeps its value.
        const int64_t ms = std::min<int64_t>(std::max<int64_t>(int64_t(ioBlock.value2), 0) * 1000 / 60, INT32_MAX);
        taken = list->SetSemaphoreWithTimeout(stored, owner, int32_t(ms));
    } else {
        taken = list->SetSemaphore(stored, owner);
    }
    // The sense is inverted with respect to the list's answer: true from the list becomes 0 in the
    // block.
    ioBlock.value1 = taken ? 0 : 1;
}

// 434, on the short block: the handle services.
void ServeHandles(parm& ioBlock)
{
    char** handle = static_cast<char**>(ioBlock.handle);
    const int64_t size = ioBlock.value2;
    // Computed once for the operations that take a size. The handle functions receive 32 bits, so
    // a negative or larger size is turned away here instead of being cut to some other length.
    const bool sizeFits = size >= 0 && size <= INT32_MAX;
    // The extended entry calls this before it resets the error field, so the reset has to be made
    // here. Of the operations below only the resize then stores an error.
    ioBlock.error = 0;
    // value1 chooses the operation. A number without a case leaves the block as it is, apart from
    // the cleared error.
    switch (ioBlock.value1) {
        case 1:
            // A size that does not fit gives a null handle with error still 0, so the plug-in has
            // to test the handle to see the failure.
            ioBlock.handle = sizeFits ? nouvhandle(int32_t(size)) : nullptr;
            break;
        case 2:
            if (handle != nullptr)
                effhandle(handle);
            break;
        case 3:
            // A null handle or an unfit size answers -108 without reaching sethsize; otherwise the
            // error is whatever sethsize returns.
            ioBlock.error = handle == nullptr || !sizeFits ? int16_t(-108) : sethsize(handle, int32_t(size));
            break;
        case 4:
            ioBlock.value2 = handle != nullptr ? GetHandleSize(handle) : 0;
            break;
        case 5:
            // A handle points to a pointer to its data. This hands out the inner pointer as a
            // 64-bit number in value3, or 0 for a null handle, which must not be dereferenced.
            ioBlock.value3 = handle != nullptr ? int64_t(reinterpret_cast<intptr_t>(*handle)) : 0;
            break;
        case 7:
            ioBlock.value2 = 0;
            break;
        case 9:
            // Unlike operation 1, this one passes 0 as the second argument of nouvhandle instead
            // of leaving it at its default; the size is checked in the same way.
            ioBlock.handle = sizeFits ? nouvhandle(int32_t(size), 0) : nullptr;
            break;
        default:
            break;
    }
}

// 656: a new UUID as 32 hexadecimal digits.
VString NewUUIDText()
{
    // The argument true asks for a freshly made identifier, so two calls give two different texts.
    VUUID uuid(true);
    VString text;
    uuid.GetString(text);
    return text;
}

// Shared by the table's service and by the shortcuts of both entries. It writes value1 and nothing
// else; the shortcuts return before the error field is reset, so that field then keeps what the
// plug-in had in it.
void StoreProcessNumber(parm& ioBlock) { ioBlock.value1 = int64_t(processid()); }

// The services that have landed, by the names of the tables' rows; a row
// whose name is not here answers -1 ("service not available").
struct ShortService {
    // Compared with strcmp against the name of a selector row. The pointer is kept, not the
    // characters, so it must stay valid as long as the record: a literal in the tables here, a
    // string in cb_AddedServices for added services.
    const char* fName;
    void (*fServe)(int inSelector, parm& ioBlock);
};
// An extended-block service learns whether the extended entry called it
// (false: a short row run on the work block).
struct ExtendedService {
    const char* fName;
    // inExtended matters because the two callers treat the block differently: with true it is the
    // plug-in's own block, with false a temporary one whose results go back through the row's
    // mask.
    void (*fServe)(int inSelector, parmex& ioBlock, bool inExtended);
};

// Gives StoreProcessNumber the signature the table needs; the selector is not used.
void ServeProcessNumber(int, parm& ioBlock) { StoreProcessNumber(ioBlock); }

// Null until plugins_SetWindowServices supplies the function. The layer that owns the windows is
// thus called through a pointer, and this file does not depend on it.
std::atomic<int64_t (*)(const VString&, const int16_t*, const VString&)> sOpenExternalWindow{nullptr};
std::atomic<bool (*)(int64_t)> sCloseExternalWindow{nullptr};

VString PascalText(const unsigned char* inPascal, size_t inCapacity)
{
    VString text;
    // The first byte is the length and may claim more than the field holds, so it is limited to
    // the bytes that follow it. In a field of 32 bytes a length byte of 200 gives 31 characters.
    const size_t length = std::min<size_t>(inPascal[0], inCapacity - 1);
    // A text that cannot be converted comes out empty, not half converted.
    if (!MacStringToVString(inPascal + 1, int(length), text))
        text.Clear();
    return text;
}

// 67: an external window for the area command named in shortString, its
// classic rectangle in the 8 bytes of value1, its title in name; handle
// receives the reference of its area (0: no window).
void ServeOpenExternalWindow(int, parm& ioBlock)
{
    int16_t rect[4];
    // The rectangle is four 16-bit numbers packed into the 8 bytes of value1. Copying the bytes
    // keeps their order in memory, which shifting the 64-bit value apart would not do on every
    // byte order.
    std::memcpy(rect, &ioBlock.value1, sizeof rect);
    // Loaded once into a local, so that the pointer tested is the pointer called even if another
    // thread replaces it in between.
    const auto open = sOpenExternalWindow.load();
    const int64_t reference = open != nullptr ? open(PascalText(ioBlock.shortString, sizeof ioBlock.shortString), rect,
                                                     PascalText(ioBlock.name, sizeof ioBlock.name))
                                              : 0;
    // When no function is installed or no window was made, the reference is 0 and handle becomes
    // null. The error field is not touched, so a null handle is the sign of failure.
    ioBlock.handle = reinterpret_cast<void*>(intptr_t(reference));
}

// 68: closes the external window of the area whose reference is in handle.
void ServeCloseExternalWindow(int, parm& ioBlock)
{
    const auto close = sCloseExternalWindow.load();
    // The reference is the number that opening stored in handle, turned back from a pointer.
    // Having no close function counts as a failure, just like a close function that answers false;
    // success leaves the error the entry cleared.
    if (close == nullptr || !close(int64_t(reinterpret_cast<intptr_t>(ioBlock.handle))))
        ioBlock.error = -1;
}

// 687, run in the main process: the extended service, given value1 and
// value2 in its object slots.
void ServeRunInMainProcessShort(int, parm& ioBlock)
{
    // A separate extended block is needed because the short one has no object slots. make_unique
    // value-initialises it, so the service does not receive leftovers in the fields that are not
    // set here.
    auto work = std::make_unique<parmex>();
    work->object = reinterpret_cast<void*>(intptr_t(ioBlock.value1));
    work->object2 = reinterpret_cast<void*>(intptr_t(ioBlock.value2));
    // This goes through the public extended entry, so the thread rule is applied a second time,
    // now to the other selector. Both numbers must therefore be marked in the thread table for the
    // call to work from a preemptive process. The minus sign has no effect there, as that entry
    // drops it.
    entreeexterneex(-cbRunInMainProcessEx, work.get());
    // Only the error comes back; whatever else the service wrote in the work block is lost with
    // it.
    ioBlock.error = work->shortBlock.error;
}
void ServeHandlesSelector(int, parm& ioBlock) { ServeHandles(ioBlock); }
// The name is read from uniName, so a caller holding a short block must first convert its Pascal
// name, as entreeexterne does. The answers go to the short block inside. The flag is not needed,
// since both callers want the same treatment.
void ServeSemaphoreEx(int inSelector, parmex& ioBlock, bool)
{
    ServeSemaphore(inSelector, UniField(ioBlock.uniName, kUniNameCapacity), ioBlock.shortBlock);
}
void ServeCreateUuidEx(int, parmex& ioBlock, bool)
{
    // Up to 511 units over uniName and uniName2 together.
    SetUniField(NewUUIDText(), ioBlock.uniName, 2 * kUniNameCapacity);
    ioBlock.shortBlock.error = 0;
}

// A name must equal the fName of its selector row character for character, or the row answers -1.
// The order of the entries has no effect unless a name is repeated, when the first wins. Several
// rows may share a function, which tells them apart by the selector it receives. Some names, such
// as cbFormatNumber, also stand in the extended table; the kind of the row decides which of the
// two is used.
constexpr ShortService kShortServices[] = {
    {"cbProcessNumber", &ServeProcessNumber},
    {"cbOpenExternalWindow", &ServeOpenExternalWindow},
    {"cbCloseExternalWindow", &ServeCloseExternalWindow},
    {"cbHandles", &ServeHandlesSelector},
    {"cbCurrentMode", &plugins_detail::sys_ServeCurrentMode},
    {"cbDatabaseParameter", &plugins_detail::sys_ServeDatabaseParameter},
    {"cbBackupCompress", &plugins_detail::sys_ServeBackupCompress},
    {"cbServerModuleGet", &plugins_detail::sys_ServeServerModule},
    {"cbServerModulePut", &plugins_detail::sys_ServeServerModule},
    {"cbRunInMainProcess", &ServeRunInMainProcessShort},
    {"cbQuitApplication", &plugins_detail::sys_ServeQuitApplication},
    {"cbCheckStack", &plugins_detail::sys_ServeCheckStack},
    {"cbFileMd5", &plugins_detail::sys_ServeFileMd5},
    {"cbPaletteWindows", &plugins_detail::sys_ServePaletteWindows},
    {"cbPaletteWindowsKind", &plugins_detail::sys_ServePaletteWindows},
    {"cbSetWindowProcess", &plugins_detail::sys_ServeNullWindow},
    {"cbDisposeWindow", &plugins_detail::sys_ServeNullWindow},
    {"cbSetKeyboardFocusable", &plugins_detail::sys_ServeNullWindow},
    {"cbWindowFocusState", &plugins_detail::sys_ServeNullWindow},
    {"cbKeyboardFocus", &plugins_detail::sys_ServeNullWindow},
    {"cbSetKeyboardFocus", &plugins_detail::sys_ServeNullWindow},
    {"cbWindowFocusState2", &plugins_detail::sys_ServeNullWindow},
    {"cbSetWindowHidden", &plugins_detail::sys_ServeNullWindow},
    {"cbSelectWindow", &plugins_detail::sys_ServeNullWindow},
    {"cbShowWindow", &plugins_detail::sys_ServeNullWindow},
    {"cbHideWindow", &plugins_detail::sys_ServeNullWindow},
    {"cbBringWindowToFront", &plugins_detail::sys_ServeNullWindow},
    {"cbSetWindowPosition", &plugins_detail::sys_ServeNullWindow},
    {"cbSetWindowSize", &plugins_detail::sys_ServeNullWindow},
    {"cbWebContext", &plugins_detail::sys_ServeShortOddities},
    {"cbSetSpellerEntry", &plugins_detail::sys_ServeShortOddities},
    {"cbGetSpellerEntry", &plugins_detail::sys_ServeShortOddities},
    {"cbBagToXml", &plugins_detail::sys_ServeBagToXml},
    {"cbNetworkInterfaces", &plugins_detail::sys_ServeNetworkInterfaces},
    {"cbPreferencesFile", &plugins_detail::sys_ServePreferencesFile},
    {"cbCurrentPluginId", &plugins_detail::sys_ServeProcessControl},
    {"cbCurrentUserId", &plugins_detail::sys_ServeCurrentUserId},
    {"cbToolbarInfo", &plugins_detail::sys_ServeToolbar},
    {"cbShowHideToolbar", &plugins_detail::sys_ServeToolbar},
    {"cbTipsEnabled", &plugins_detail::sys_ServeTips},
    {"cbEnableTips", &plugins_detail::sys_ServeTips},
    {"cbClearEvent", &plugins_detail::sys_ServeClearEvent},
    {"cbFreezeProcess", &plugins_detail::sys_ServeProcessControl},
    {"cbResumeProcess", &plugins_detail::sys_ServeProcessControl},
    {"cbDelayProcess", &plugins_detail::sys_ServeProcessControl},
    {"cbYield", &plugins_detail::sys_ServeProcessControl},
    {"cbYieldNow", &plugins_detail::sys_ServeProcessControl},
    {"cbProcessCounts", &plugins_detail::sys_ServeProcessControl},
    {"cbBringProcessToFront", &plugins_detail::sys_ServeProcessControl},
    {"cbIsProcessDying", &plugins_detail::sys_ServeProcessControl},
    {"cbResetBlock", &plugins_detail::sys_ServeProcessControl},
    {"cbFirstFormPage", &plugins_detail::sys_ServeProcessControl},
    {"cbCurrentFormPage", &plugins_detail::sys_ServeProcessControl},
    {"cbPluginById", &plugins_detail::sys_ServeProcessControl},
    {"cbSetRecordReal", &plugins_detail::sys_ServeProcessControl},
    {"cbGetRecordReal", &plugins_detail::sys_ServeProcessControl},
    {"cbShowProgress", &plugins_detail::sys_ServeProcessControl},
    {"cbPriorityEvent", &plugins_detail::sys_ServeProcessControl},
    {"cbSwapWindowKinds", &plugins_detail::sys_ServeProcessControl},
    {"cbWindowProcess", &plugins_detail::sys_ServeProcessControl},
    {"cbPostEvent", &plugins_detail::sys_ServeProcessControl},
    {"cbEndTrap", &plugins_detail::sys_ServeProcessControl},
    {"cbTrapAndYieldNow", &plugins_detail::sys_ServeProcessControl},
    {"cbNextEvent", &plugins_detail::sys_ServeProcessControl},
    {"cbCreateRecord", &plugins_detail::data_ServeRecordCommand},
    {"cbSaveRecord", &plugins_detail::data_ServeRecordCommand},
    {"cbNextRecord", &plugins_detail::data_ServeRecordCommand},
    {"cbPreviousRecord", &plugins_detail::data_ServeRecordCommand},
    {"cbGotoSelectedRecord", &plugins_detail::data_ServeRecordCommand},
    {"cbRecordsInSelection", &plugins_detail::data_ServeRecordCommand},
    {"cbDeleteSelection", &plugins_detail::data_ServeRecordCommand},
    {"cbFirstRecord", &plugins_detail::data_ServeRecordCommand},
    {"cbBeforeSelection", &plugins_detail::data_ServeRecordCommand},
    {"cbEndSelection", &plugins_detail::data_ServeRecordCommand},
    {"cbIsReadOnly", &plugins_detail::data_ServeRecordCommand},
    {"cbSetReadOnly", &plugins_detail::data_ServeRecordCommand},
    {"cbReloadRecord", &plugins_detail::data_ServeRecordCommand},
    {"cbRelateOne", &plugins_detail::data_ServeRecordCommand},
    {"cbRelateMany", &plugins_detail::data_ServeRecordCommand},
    {"cbSelectedRecordNumber", &plugins_detail::data_ServeRecordCommand},
    {"cbRecordNumber", &plugins_detail::data_ServeRecordCommand},
    {"cbGotoRecord", &plugins_detail::data_ServeRecordCommand},
    {"cbCanAccessTable", &plugins_detail::data_ServeCanAccessTable},
    {"cbQuery", &plugins_detail::data_ServeQuery},
    {"cbPackRecord", &plugins_detail::data_ServePackRecord},
    {"cbUnpackRecord", &plugins_detail::data_ServePackRecord},
    {"cbSubselectionToArray", &plugins_detail::data_ServeSubselectionToArray},
    {"cbWatchVariable", &plugins_detail::data_ServeWatch},
    {"cbWatchField", &plugins_detail::data_ServeWatch},
    {"cbWatchSelection", &plugins_detail::data_ServeWatch},
    {"cbRemoveNotifier", &plugins_detail::data_ServeNotifierById},
    {"cbSyncNotifier", &plugins_detail::data_ServeNotifierById},
    {"cbGetPointer", &plugins_detail::var_ServeGetPointer},
    {"cbSortArrays", &plugins_detail::var_ServeSortArrays},
    {"cbSortDialogArrays", &plugins_detail::var_ServeSortArrays},
    {"cbGetPointerValue", &plugins_detail::var_ServePointerValue},
    {"cbSetPointerValue", &plugins_detail::var_ServePointerValue},
    {"cbRedrawVariable", &plugins_detail::var_ServeFormVariable},
    {"cbGotoArea", &plugins_detail::var_ServeFormVariable},
    {"cbPointerValueProperties", &plugins_detail::var_ServePointerValueProperties},
    {"cbIsDeprecatedPicture", &plugins_detail::var_ServeIsDeprecatedPicture},
    {"cbPictureToGif", &plugins_detail::pic_ServePictureToGif},
    {"cbNormalizeVariableName", &plugins_detail::var_ServeNormalizeVariableName},
    {"cbSwapTokens", &plugins_detail::tok_ServeSwapTokens},
    {"cbExecuteLine", &plugins_detail::tok_ServeExecuteLine},
    {"cbCommandId", &plugins_detail::tok_ServeCommandId},
    {"cbCommandName", &plugins_detail::tok_ServeCommandName},
    {"cbCountTables", &plugins_detail::str_ServeCountTables},
    {"cbCountFields", &plugins_detail::str_ServeCountFields},
    {"cbCountFieldsVisible", &plugins_detail::str_ServeCountFields},
    {"cbIsVirtualStructure", &plugins_detail::str_ServeIsVirtualStructure},
    {"cbFieldRelationTarget", &plugins_detail::str_ServeFieldRelationTarget},
    {"cbDefaultTable", &plugins_detail::str_ServeDefaultTable},
    {"cbAutoRelations", &plugins_detail::str_ServeAutoRelations},
    {"cbSort", &plugins_detail::str_ServeSort},
    {"cbRealSize", &plugins_detail::str_ServeRealSize},
    {"cbArrayRealsToExtended", &plugins_detail::str_ServeArrayReals},
    {"cbArrayRealsToDouble", &plugins_detail::str_ServeArrayReals},
    {"cbCreateRelation", &plugins_detail::str_ServeCreateRelation},
    {"cbRelateOneSelection", &plugins_detail::str_ServeRelateOneSelection},
    {"cbRelateManySelection", &plugins_detail::str_ServeRelateManySelection},
    {"cbStatistics", &plugins_detail::str_ServeStatistics},
    {"cbFromVirtualTable", &plugins_detail::str_ServeVirtualNumbers},
    {"cbFromVirtualField", &plugins_detail::str_ServeVirtualNumbers},
    {"cbToVirtualTable", &plugins_detail::str_ServeVirtualNumbers},
    {"cbToVirtualField", &plugins_detail::str_ServeVirtualNumbers},
    {"cbTableNumberByName", &plugins_detail::str_ServeTableNumberByName},
    {"cbFieldNumberByName", &plugins_detail::str_ServeFieldNumberByName},
    {"cbGetResource", &plugins_detail::res_ServeGetResource},
    {"cbGetIndexedResource", &plugins_detail::res_ServeGetResource},
    {"cbCountResources", &plugins_detail::res_ServeCountResources},
    {"cbResourceIdList", &plugins_detail::res_ServeResourceIdList},
    {"cbResourceNameList", &plugins_detail::res_ServeResourceNameList},
    {"cbResourceTimeStamp", &plugins_detail::res_ServeResourceTimeStamp},
    {"cbLoadResource", &plugins_detail::res_ServeLoadResource},
    {"cbDetachResource", &plugins_detail::res_ServeHandleToFile},
    {"cbWriteResource", &plugins_detail::res_ServeHandleToFile},
    {"cbResourceFileStamp", &plugins_detail::res_ServeResourceFileTypes},
    {"cbResourceFileInfo", &plugins_detail::res_ServeResourceFileTypes},
    {"cbResourceFileCall", &plugins_detail::res_ServeResourceFileTypes},
    {"cbResourceTypeList", &plugins_detail::res_ServeResourceFileTypes},
    {"cbResourceFileReady", &plugins_detail::res_ServeResourceFileReady},
    {"cbCloseResourceFile", &plugins_detail::res_ServeCloseResourceFile},
    {"cbResourceFileNumbers", &plugins_detail::res_ServeResourceFileNumbers},
    {"cbUniqueResourceId", &plugins_detail::res_ServeUniqueResourceId},
    {"cbTouchResourceFile", &plugins_detail::res_ServeTouchResourceFile},
    {"cbConvertText", &plugins_detail::val_ServeConvertText},
    {"cbSetVariableKind", &plugins_detail::val_ServeSetVariableKind},
    {"cbFormatNumber", &plugins_detail::val_ServeFormatNumber},
    {"cbEvaluateNumber", &plugins_detail::val_ServeEvaluateNumber},
    {"cbDateTimeFunctions", &plugins_detail::val_ServeDateTimeFunctions},
    {"cbLanguageSymbol", &plugins_detail::val_ServeLanguageSymbol},
    {"cbCenturyPivot", &plugins_detail::val_ServeCenturyPivot},
    {"cbCompareStrings", &plugins_detail::val_ServeCompareStrings},
    {"cbLegacyCharsetData", &plugins_detail::val_ServeLegacyCharsetData},
    {"cbResizeArray", &plugins_detail::val_ServeResizeArray},
    {"cbConvertToCharSet", &plugins_detail::val_ServeConvertCharSet},
    {"cbConvertFromCharSet", &plugins_detail::val_ServeConvertCharSet},
    {"cbExportMethods", &plugins_detail::tok_ServeExportMethods},
};
// Used in two ways: for rows of the extended table, on the plug-in's own block, and for short rows
// of kind kRow_ExtendedService, on a work block converted from the short one. A function listed
// here must cope with both if its name appears in both selector tables.
constexpr ExtendedService kExtendedServices[] = {
    {"cbSetSemaphore", &ServeSemaphoreEx},
    {"cbClearSemaphore", &ServeSemaphoreEx},
    {"cbTestSemaphore", &ServeSemaphoreEx},
    {"cbSetSemaphoreTimeout", &ServeSemaphoreEx},
    {"cbCreateUuid", &ServeCreateUuidEx},
    {"cbNewProcess", &plugins_detail::sys_ServeNewProcess},
    {"cbNewProcessNative", &plugins_detail::sys_ServeNewProcess},
    {"cbProcessState", &plugins_detail::sys_ServeProcessState},
    {"cbEnvironment", &plugins_detail::sys_ServeEnvironment},
    {"cbUnicodeBuffer", &plugins_detail::sys_ServeUnicodeBuffer},
    {"cbReadServerFile", &plugins_detail::sys_ServeServerFile},
    {"cbWriteServerFile", &plugins_detail::sys_ServeServerFile},
    {"cbFileExists", &plugins_detail::sys_ServeFileExists},
    {"cbPreferences", &plugins_detail::sys_ServePreferencesPath},
    {"cbApplicationPath", &plugins_detail::sys_ServeApplicationPath},
    {"cbStructurePath", &plugins_detail::sys_ServeStructurePath},
    {"cbRovEzidiz", &plugins_detail::sys_ServeRovEzidiz},
    {"cbSystemFolderPath", &plugins_detail::sys_ServeSystemFolderPath},
    {"cbUserName", &plugins_detail::sys_ServeUserName},
    {"cbColorPicker", &plugins_detail::sys_ServeColorPicker},
    {"cbPluginResourceFiles", &plugins_detail::sys_ServePluginResourceFiles},
    {"cbCurrentEvent", &plugins_detail::sys_ServeCurrentEvent},
    {"cbProcessEvent", &plugins_detail::sys_ServeCurrentEvent},
    {"cbReleaseEvent", &plugins_detail::sys_ServeReleaseEvent},
    {"cbConvertCharSet", &plugins_detail::sys_ServeConvertCharSet},
    {"cbPluginInfo", &plugins_detail::sys_ServePluginInfo},
    {"cbUserList", &plugins_detail::sys_ServeUserOrGroupList},
    {"cbGroupList", &plugins_detail::sys_ServeUserOrGroupList},
    {"cbRunInMainProcessEx", &plugins_detail::sys_ServeRunInMainProcess},
    {"cbGetFieldValue", &plugins_detail::data_ServeFieldValue},
    {"cbSetFieldValue", &plugins_detail::data_ServeFieldValue},
    {"cbFieldValueOfRecord", &plugins_detail::data_ServeFieldValueOfRecord},
    {"cbFieldAttributes", &plugins_detail::data_ServeFieldAttributes},
    {"cbRelations", &plugins_detail::data_ServeRelations},
    {"cbTableName", &plugins_detail::data_ServeTableName},
    {"cbCountSelected", &plugins_detail::data_ServeCountSelected},
    {"cbCreateSet", &plugins_detail::data_ServeSets},
    {"cbUseSet", &plugins_detail::data_ServeSets},
    {"cbCreateEmptySet", &plugins_detail::data_ServeSets},
    {"cbDeleteSet", &plugins_detail::data_ServeSets},
    {"cbAddToSet", &plugins_detail::data_ServeSets},
    {"cbCopyNamedSelection", &plugins_detail::data_ServeNamedSelections},
    {"cbUseNamedSelection", &plugins_detail::data_ServeNamedSelections},
    {"cbClearNamedSelection", &plugins_detail::data_ServeNamedSelections},
    {"cbSelectionToArray", &plugins_detail::data_ServeSelectionToArray},
    {"cbGetVariable", &plugins_detail::var_ServeVariable},
    {"cbSetVariable", &plugins_detail::var_ServeVariable},
    {"cbGetInterprocessVariable", &plugins_detail::var_ServeVariable},
    {"cbSetInterprocessVariable", &plugins_detail::var_ServeVariable},
    {"cbCopyVariableValue", &plugins_detail::var_ServeCopyVariableValue},
    {"cbTokenize", &plugins_detail::tok_ServeTokenize},
    {"cbTokenizeUnicode", &plugins_detail::tok_ServeTokenize},
    {"cbDetokenize", &plugins_detail::tok_ServeDetokenize},
    {"cbDetokenizeAlt", &plugins_detail::tok_ServeDetokenize},
    {"cbDetokenizeUnicode", &plugins_detail::tok_ServeDetokenize},
    {"cbExecuteTokens", &plugins_detail::tok_ServeExecuteTokens},
    {"cbExecute", &plugins_detail::tok_ServeExecute},
    {"cbExecuteFunction", &plugins_detail::tok_ServeExecute},
    {"cbCallMethod", &plugins_detail::tok_ServeCallMethod},
    {"cbCallMethodNative", &plugins_detail::tok_ServeCallMethod},
    {"cbFindMethod", &plugins_detail::tok_ServeMethodId},
    {"cbMethodId", &plugins_detail::tok_ServeMethodId},
    {"cbMethodName", &plugins_detail::tok_ServeMethodName},
    {"cbAddFile", &plugins_detail::str_ServeAddFile},
    {"cbCreateElementsFromXml", &plugins_detail::str_ServeCreateElementsFromXml},
    {"cbCreateResource", &plugins_detail::res_ServeCreateResource},
    {"cbDeleteResource", &plugins_detail::res_ServeDeleteResource},
    {"cbResourceInfo", &plugins_detail::res_ServeResourceInfo},
    {"cbSetResourceName", &plugins_detail::res_ServeSetResourceName},
    {"cbResourceIdList", &plugins_detail::res_ServeResourceIdListEx},
    {"cbResourceTimeStamp", &plugins_detail::res_ServeResourceTimeStampEx},
    {"cbOpenDatabase", &plugins_detail::res_ServeOpenDatabase},
    {"cbCreateEmptyDatabase", &plugins_detail::res_ServeCreateEmptyDatabase},
    {"cbFormatNumber", &plugins_detail::val_ServeFormatNumberEx},
    {"cbExportMethods", &plugins_detail::tok_ServeExportMethodsEx},
    {"cbFieldName", &plugins_detail::str_ServeFieldName},
    {"cbTextFromString", &plugins_detail::lang_ServeTextFromString},
    {"cbTextAndUnicodeMode", &plugins_detail::lang_ServeTextAndUnicodeMode},
    {"cbReleaseText", &plugins_detail::lang_ServeReleaseText},
    {"cbValueToText", &plugins_detail::lang_ServeValueToText},
    {"cbRunCommand", &plugins_detail::lang_ServeRunCommand},
    {"cbRunCommandNoBlock", &plugins_detail::lang_ServeRunCommandNoBlock},
    {"cbObjectCall", &plugins_detail::lang_ServeObjectCall},
    {"cbObjectSet", &plugins_detail::lang_ServeObjectSet},
    {"cbObjectGet", &plugins_detail::lang_ServeObjectGet},
    {"cbCopyValue", &plugins_detail::lang_ServeCopyValue},
    {"cbClearValue", &plugins_detail::lang_ServeClearValue},
    {"cbLocalizeString", &plugins_detail::lang_ServeLocalizeString},
    {"cbAreaVariableValue", &plugins_detail::lang_ServeAreaVariableValue},
    {"cbPublicPasteboard", &plugins_detail::pb_ServePublicPasteboard},
    {"cbClearPasteboard", &plugins_detail::pb_ServeClearPasteboard},
    {"cbPasteboardHasData", &plugins_detail::pb_ServePasteboardData},
    {"cbPasteboardGetData", &plugins_detail::pb_ServePasteboardData},
    {"cbPasteboardDataSize", &plugins_detail::pb_ServePasteboardData},
    {"cbPasteboardPutData", &plugins_detail::pb_ServePasteboardData},
    {"cbDeletePicture", &plugins_detail::pic_ServePictureSlot},
    {"cbClearPicture", &plugins_detail::pic_ServePictureSlot},
    {"cbPictureValueOrCopy", &plugins_detail::pic_ServePictureSlot},
    {"cbPictureFromData", &plugins_detail::pic_ServePictureSlot},
    {"cbNativePictureForScreen", &plugins_detail::pic_ServePictureSlot},
    {"cbPictureForPrinting", &plugins_detail::pic_ServePictureSlot},
    {"cbPictureToHandle", &plugins_detail::pic_ServePictureSlot},
    {"cbPictureReadData", &plugins_detail::pic_ServePictureSlot},
    {"cbPictureSize", &plugins_detail::pic_ServePictureSlot},
    {"cbDrawPicture", &plugins_detail::pic_ServePictureSlot},
    {"cbPictureToPict", &plugins_detail::pic_ServePictureSlot},
    {"cbPictureFromHandle", &plugins_detail::pic_ServePictureSlot},
    {"cbRetainPictureValue", &plugins_detail::pic_ServePictureSlot},
    {"cbSetPictureExtraData", &plugins_detail::pic_ServePictureSlot},
    {"cbGetPictureExtraData", &plugins_detail::pic_ServePictureSlot},
    {"cbPictureForRtf", &plugins_detail::pic_ServePictureSlot},
    {"cbEncodePictureToFile", &plugins_detail::pic_ServePictureSlot},
    {"cbPictureData", &plugins_detail::pic_ServePictureSlot},
    {"cbPasteboardPicture", &plugins_detail::pb_ServePasteboardPicture},
    {"cbPasteboardPutPicture", &plugins_detail::pb_ServePasteboardPicture},
    {"cbPopupMenuFiles", &plugins_detail::str_ServePopupMenu},
    {"cbPopupMenuAll", &plugins_detail::str_ServePopupMenu},
    {"cbMemory", &plugins_detail::mem_ServeMemory},
    {"cbClearHandle", &plugins_detail::mem_ServeClearHandle},
};

// A plain search from the start, returning a pointer into the constant table, or null. Its cost
// does not weigh on callbacks, since it runs while the index is built or when HasService is asked.
template <typename Service, size_t N>
const Service* FindService(const Service (&inServices)[N], const char* inName)
{
    for (const Service& service : inServices)
        if (std::strcmp(service.fName, inName) == 0)
            return &service;
    return nullptr;
}

// The services added by the layers above, kept for the life of the
// application (the index points into them).
struct cb_AddedServices {
    // Guards the three deques below and the building of the index that walks them. The generation
    // counter is atomic instead, so that a callback can check it without taking the lock.
    std::mutex fMutex;
    // A deque because adding at its end does not move the elements already there. The index keeps
    // pointers to them, which a growing vector would break.
    std::deque<ShortService> fShort;
    std::deque<ExtendedService> fExtended;
    // Private copies of the names, so a caller of plugins_AddCallbackService may free its own. The
    // records hold pointers into these strings, and the deque keeps the strings, with any short
    // text stored inside them, in place.
    std::deque<std::string> fNames;
    // Raised after a service has been added. ServiceIndex compares it with the value its index was
    // built for and builds again when they differ.
    std::atomic<uint32_t> fGeneration{0};
};
// Allocated on first use and never deleted, so it does not depend on the order in which static
// objects are set up or destroyed. Initialisation of a local static is done once even if several
// threads arrive together.
cb_AddedServices& AddedServices()
{
    static cb_AddedServices* sAdded = new cb_AddedServices;
    return *sAdded;
}

// The caller must hold the mutex of cb_AddedServices, since another thread could be adding to the
// deque during the walk.
template <typename Service>
const Service* FindAddedService(const std::deque<Service>& inServices, const char* inName)
{
    for (const Service& service : inServices)
        if (std::strcmp(service.fName, inName) == 0)
            return &service;
    return nullptr;
}

// The services of every selector, found by their rows' names once: a
// plug-in calling in a loop pays one index per call.
struct cb_ServiceIndex {
    // The selector itself is the index, hence the extra element; slot 0 stays null. Null means
    // that there is no such row or no service under its name, and the dispatchers answer -1 for
    // both.
    std::array<const ShortService*, kLastExtendedSelector + 1> fShort{};                // short rows
    // Short rows are looked up among the extended services too, whatever their kind; the
    // dispatcher then reads this array or fShort according to the row's kind.
    std::array<const ExtendedService*, kLastExtendedSelector + 1> fExtendedOfShort{};   // short rows
    std::array<const ExtendedService*, kLastExtendedSelector + 1> fExtended{};          // extended rows
};

// The built-in table is searched first, so a service added under a built-in name is stored but not
// found. The mutex of cb_AddedServices must be held, because the second search walks a deque.
const ShortService* FindShortServiceByName(const char* inName)
{
    if (const ShortService* service = FindService(kShortServices, inName))
        return service;
    return FindAddedService(AddedServices().fShort, inName);
}
// The same precedence and the same need for the lock as for the short services.
const ExtendedService* FindExtendedServiceByName(const char* inName)
{
    if (const ExtendedService* service = FindService(kExtendedServices, inName))
        return service;
    return FindAddedService(AddedServices().fExtended, inName);
}

// Must run with the mutex held. It returns a new object that nobody deletes, because calls in
// progress may keep using an older index.
cb_ServiceIndex* BuildServiceIndex()
{
    auto* index = new cb_ServiceIndex;
    // One loop serves both selector tables, so short rows are looked up as far as the last
    // extended number. Selectors without a row keep their null pointers.
    for (int selector = 1; selector <= kLastExtendedSelector; ++selector) {
        if (const VCallbackSelectorRow* row = plugins_detail::FindShortSelector(selector)) {
            index->fShort[size_t(selector)] = FindShortServiceByName(row->fName);
            index->fExtendedOfShort[size_t(selector)] = FindExtendedServiceByName(row->fName);
        }
        if (const VCallbackSelectorRow* row = plugins_detail::FindExtendedSelector(selector))
            index->fExtended[size_t(selector)] = FindExtendedServiceByName(row->fName);
    }
    return index;
}

// Built again when services were added since (at start-up only); an index
// replaced stays alive, since a call may still be reading it.
const cb_ServiceIndex& ServiceIndex()
{
    static std::atomic<cb_ServiceIndex*> sIndex{nullptr};
    // Starts at a value the counter does not have at start-up, so the first call cannot take an
    // index for current before one has been built.
    static std::atomic<uint32_t> sBuiltFor{~0u};
    cb_AddedServices& added = AddedServices();
    // Read before the lock is taken. If a service is added while this thread waits, the new index
    // is stamped with the older number, and a later call simply builds once more instead of
    // missing the addition.
    const uint32_t generation = added.fGeneration.load(std::memory_order_acquire);
    cb_ServiceIndex* index = sIndex.load(std::memory_order_acquire);
    // The usual path: three atomic loads and no lock.
    if (index != nullptr && sBuiltFor.load(std::memory_order_acquire) == generation)
        return *index;
    // The same mutex that additions take, so the deques stand still during the build. Two threads
    // that both find the index out of date build one after the other, which costs memory but gives
    // equal contents.
    std::lock_guard<std::mutex> lock(added.fMutex);
    index = BuildServiceIndex();
    sIndex.store(index, std::memory_order_release);
    sBuiltFor.store(generation, std::memory_order_release);
    return *index;
}

const ShortService* ShortServiceOf(int inSelector)
{
    // The bounds are checked before the index is touched, so an unknown number gives null instead
    // of a read outside the array.
    return inSelector >= 1 && inSelector <= kLastExtendedSelector ? ServiceIndex().fShort[size_t(inSelector)] : nullptr;
}
const ExtendedService* ExtendedServiceOfShortRow(int inSelector)
{
    // Reads the entry found under the short row's name. It can differ from ExtendedServiceOf for
    // the same selector, because the two tables may give one number different names.
    return inSelector >= 1 && inSelector <= kLastExtendedSelector ? ServiceIndex().fExtendedOfShort[size_t(inSelector)]
                                                                  : nullptr;
}
const ExtendedService* ExtendedServiceOf(int inSelector)
{
    return inSelector >= 1 && inSelector <= kLastExtendedSelector ? ServiceIndex().fExtended[size_t(inSelector)]
                                                                  : nullptr;
}

// The Design process is the application's: the one number the data-access
// layer also asks.
bool InDesignProcess() { return db_IsRunningInDesignProcess(); }

// The fixed answers of the short table.
void FixedAnswer(int inSelector, parm& ioBlock)
{
    // Both entries have set error to 0 before this runs, so a case that does not mention error
    // reports success. Fields a case leaves out keep what the plug-in passed in.
    switch (inSelector) {
        case 24:
        case 25:
        case 69:
        case 163:
        case 561:
            ioBlock.handle = nullptr;
            ioBlock.error = -1;
            break;
        case 46:
            // The error is stored outside the Design process; inside it the call succeeds without
            // further effect.
            if (!InDesignProcess())
                ioBlock.error = -1;
            break;
        case 81:
        case 129:
            ioBlock.handle = nullptr;
            break;
        case 113:
            ioBlock.handle = nullptr;
            ioBlock.value1 = ioBlock.value2 = 0;
            ioBlock.error = -1;
            break;
        case 119:
            ioBlock.error = -1;
            ioBlock.value2 = 10000;
            break;
        case 164:
            ioBlock.value1 = -1;
            break;
        case 168:
            ioBlock.error = -2;
            break;
        case 300:
            ioBlock.wordValue = 0;
            break;
        case 334:
        case 719:
            ioBlock.value1 = 0;
            ioBlock.error = -1;
            break;
        // Listed although it does nothing: without its case the selector would fall to the default
        // and answer -1 instead of success.
        case 379:
            break;
        case 386:
        case 387:
        case 388:
        case 389:
        case 390:
        case 391:
        case 404:
        case 440:
        case 584:
            ioBlock.error = 1;
            break;
        case 423:
        case 564:
            ioBlock.error = -1;
            break;
        case 432:
        case 550:
            ioBlock.value1 = 0;
            break;
        case 563:
            ioBlock.error = -1;
            // The length byte of a Pascal string, so this makes the name empty.
            ioBlock.name[0] = 0;
            break;
        case 593:
            ioBlock.error = -108;
            break;
        case 682:
        case 685:
        case 686:
            ioBlock.longValue = 0;
            break;
        case 683:
            ioBlock.flagA = 0;
            break;
        default:
            // A row marked as fixed in the selector table needs a case here. A debug build stops
            // on a forgotten one; with NDEBUG defined the assertion vanishes and the plug-in gets
            // -1.
            assert(false && "a fixed-answer row without its answer");
            ioBlock.error = kErrNoService;
            break;
    }
}

}   // namespace

namespace plugins_detail {

bool HasService(const char* inName)
{
    // The lock is needed for the added services that both searches may walk. A true answer means
    // that the name is known in at least one of the two forms, not which one.
    std::lock_guard<std::mutex> lock(AddedServices().fMutex);
    return FindShortServiceByName(inName) != nullptr || FindExtendedServiceByName(inName) != nullptr;
}

}   // namespace plugins_detail

// The short selectors, on the caller's block (ioLink.params); ioWork holds
// the extended block of the services written for it.
void entreeexterne_sub(entreeexterneLink& ioLink, entreeexterneLinkex& ioWork)
{
    parm& block = *ioLink.params;
    const int selector = ioLink.selector;
    // Checked first, before the selector is used for any table lookup. Extended-only numbers above
    // the short range end here when they arrive through the short form.
    if (selector < 1 || selector > kLastShortSelector) {
        block.error = kErrNoService;
        return;
    }
    // An accepted selector needs no work: the block stays as it is and the error the entry cleared
    // reads as success.
    if (plugins_detail::IsAcceptedShort(selector))
        return;
    const VCallbackSelectorRow* row = plugins_detail::FindShortSelector(selector);
    if (row == nullptr) {
        block.error = kErrNoService;
        return;
    }
    // The same silent success as for an accepted selector: in the Design process the service is
    // skipped, but the plug-in sees error 0.
    if (plugins_detail::IsRefusedInDesignShort(selector) && InDesignProcess())
        return;
    switch (row->fKind) {
        case kRow_Fixed:
            FixedAnswer(selector, block);
            return;
        case kRow_ShortService:
            if (const ShortService* service = ShortServiceOf(selector))
                service->fServe(selector, block);
            else
                block.error = kErrNoService;
            return;
        case kRow_ExtendedService: {
            const ExtendedService* service = ExtendedServiceOfShortRow(selector);
            if (service == nullptr) {
                block.error = kErrNoService;
                return;
            }
            // Fills the work block from the short one; the row's mask says which fields need
            // converting, such as a Pascal name to UTF-16. The service then works on ioWork and
            // does not touch the plug-in's block.
            linktolinkex(ioLink, ioWork, row->fInMask);
            service->fServe(selector, *ioWork.params, false);
            // The link fields are taken back because the conversion or the service may have
            // changed them in the work link.
            ioLink.selector = ioWork.selector;
            ioLink.pluginNumber = ioWork.pluginNumber;
            ioLink.execBlock = ioWork.execBlock;
            // The whole short block goes back first and the converted fields follow. In the
            // opposite order this copy would overwrite the results of the conversion with the work
            // block's unconverted short fields.
            std::memcpy(&block, &ioWork.params->shortBlock, sizeof(parm));
            if (row->fBackMask != 0)
                convertparmextoparm(&block, ioWork.params, row->fBackMask);
            // The text made from the short block's handle was this call's
            // own: the short form has no place to hand it to.
            if ((row->fInMask & (convText | convHandleText)) != 0 && (row->fBackMask & convReleaseText) == 0)
                ReleaseInlineText(ioWork.params->uniText);
            return;
        }
        default:
            block.error = kErrNoService;
            return;
    }
}

// The extended selectors, on the extended block (ioLinkex.params).
void entreeexterne_subex(entreeexterneLinkex& ioLinkex)
{
    parmex& block = *ioLinkex.params;
    const int selector = ioLinkex.selector;
    if (plugins_detail::IsAcceptedExtended(selector))
        return;
    const VCallbackSelectorRow* row = plugins_detail::FindExtendedSelector(selector);
    // The refusal applies to selectors that have an extended row. The others go on to the short
    // dispatcher, which makes the corresponding test with its own table.
    if (row != nullptr && plugins_detail::IsRefusedInDesignExtended(selector) && InDesignProcess())
        return;
    // These two kinds have a service written for the extended block. It gets the plug-in's block
    // itself, so nothing has to be converted or copied back.
    if (row != nullptr && (row->fKind == kRow_Variant || row->fKind == kRow_ExtendedOnly)) {
        if (const ExtendedService* service = ExtendedServiceOf(selector))
            service->fServe(selector, block, true);
        else
            block.shortBlock.error = kErrNoService;
        return;
    }
    // Points at the short block inside the plug-in's extended block, so what a short service
    // writes is in its final place at once.
    entreeexterneLink link{&block.shortBlock, ioLinkex.selector, ioLinkex.pluginNumber, ioLinkex.execBlock};
    if (row != nullptr && row->fKind == kRow_InPlace) {
        const VCallbackSelectorRow* shortRow = plugins_detail::FindShortSelector(selector);
        // An in-place row has no function of its own: it runs the service of the short row with
        // the same number. If that row or its service is missing, the answer is -1 and no
        // conversion has been made.
        const ShortService* service = shortRow != nullptr ? ShortServiceOf(selector) : nullptr;
        if (service == nullptr) {
            block.shortBlock.error = kErrNoService;
            return;
        }
        // The extended fields named by the mask are converted into the short block before the
        // service reads it; convInPlace is added because source and destination lie in the same
        // parmex.
        linkextolink(link, ioLinkex, row->fInMask | convInPlace);
        // The service reads the extended entry's forms of its lines.
        const bool wasExtended = plugins_detail::data_IsExtendedCall();
        // The previous value is saved and put back, not just set to false, because a service can
        // lead to another callback. After the inner call returns, the outer one still finds its
        // own setting.
        plugins_detail::data_SetExtendedCall(true);
        service->fServe(selector, *link.params);
        plugins_detail::data_SetExtendedCall(wasExtended);
        // Results that have an extended form are converted back out of the short block; with an
        // empty mask the service's direct writes are all there is.
        if (row->fBackMask != 0)
            linktolinkex(link, ioLinkex, row->fBackMask);
        return;
    }
    // Every other selector: the short dispatcher, in place on shortBlock.
    linkextolink(link, ioLinkex, convInPlace);
    // The short dispatcher needs a work block for rows of kind kRow_ExtendedService. It must be a
    // separate one, since the conversion would otherwise write over the extended block the plug-in
    // passed.
    auto work = std::make_unique<parmex>();
    entreeexterneLinkex workLink{work.get(), link.selector, link.pluginNumber, link.execBlock};
    entreeexterne_sub(link, workLink);
}

namespace {

// The call records of the calling plug-in: its number when the task is
// inside a plug-in call, and the execution block of that call.
// The debug log's entry around a callback served to the plug-in being
// called, while a log is active for the process that called it.
class cb_LoggedCallback {
public:
    explicit cb_LoggedCallback(int inRoutine)
    {
        const V8ZPluginContext* current = V8ZPluginContext::GetCurrent();
        VDBLanguageContext_interpreted* context =
            current != nullptr ? VDBLanguageContext_interpreted::From(current->fLanguageContext) : nullptr;
        // The context is remembered only if the logger reports that it opened an entry. The
        // destructor can then close exactly what was opened, even if logging is switched on while
        // the service runs.
        if (context != nullptr && context->HasActiveDebugLogger() &&
            VDebugLogger::GlobalLogExternCall(context, GetApplicationPluginList(), current->fPluginIndex, inRoutine))
            fContext = context;
    }
    ~cb_LoggedCallback()
    {
        // Runs on every way out of the scope, so an entry that was opened is closed after the
        // service returns.
        if (fContext != nullptr)
            VDebugLogger::GlobalEndLog(fContext);
    }
    // Copying is forbidden because two objects with the same context would close one log entry
    // twice.
    cb_LoggedCallback(const cb_LoggedCallback&) = delete;
    cb_LoggedCallback& operator=(const cb_LoggedCallback&) = delete;

private:
    VDBLanguageContext_interpreted* fContext = nullptr;
};

// Fills separate references instead of a link, because the short and the extended link are
// different types with these three fields in common. Outside a plug-in call the plug-in number is
// 0 and the block null. The entries pass a selector whose sign has already been removed.
void FillLink(int inSelector, int16_t& outSelector, int16_t& outPlugin, calcblock*& outBlock)
{
    outSelector = int16_t(inSelector);
    const V8ZPluginContext* context = V8ZPluginContext::GetCurrent();
    outPlugin = context != nullptr ? int16_t(context->fPluginIndex) : 0;
    outBlock = context != nullptr ? context->fBlock : nullptr;
}

}   // namespace

namespace {
// Null until a maker is installed, so whoever reads it has to allow for null.
std::atomic<VPluginDefaultFormsMaker> sDefaultFormsMaker{nullptr};
}   // namespace

void plugins_SetDefaultFormsMaker(VPluginDefaultFormsMaker inMaker) { sDefaultFormsMaker = inMaker; }
VPluginDefaultFormsMaker plugins_GetDefaultFormsMaker() { return sDefaultFormsMaker.load(); }

// Both forms of a service must be given in the same call. A second call with the same name is
// ignored even if it brings the form the first one lacked, because the name is looked for in both
// deques.
void plugins_AddCallbackService(const char* inRowName, VPluginShortService inShort, VPluginExtendedService inExtended)
{
    if (inRowName == nullptr)
        return;
    cb_AddedServices& added = AddedServices();
    {
        std::lock_guard<std::mutex> lock(added.fMutex);
        // Added once: installing twice changes nothing.
        if (FindAddedService(added.fShort, inRowName) != nullptr ||
            FindAddedService(added.fExtended, inRowName) != nullptr)
            return;
        // The copy is made before the records, which share its pointer. Either function may be
        // null; that form is then not recorded and stays unavailable.
        const char* name = added.fNames.emplace_back(inRowName).c_str();
        if (inShort != nullptr)
            added.fShort.push_back(ShortService{name, inShort});
        if (inExtended != nullptr)
            added.fExtended.push_back(ExtendedService{name, inExtended});
    }
    // Raised after the records are in place. If it came first, a callback could build an index
    // without the new service and stamp it as current. A repeated name returns earlier and causes
    // no rebuild.
    added.fGeneration.fetch_add(1, std::memory_order_acq_rel);
}

void plugins_SetWindowServices(const V8ZPluginWindowServices& inServices)
{
    // The two pointers are stored one after the other, not as a pair, so a callback running
    // meanwhile may see one new and one old. Passing null for either puts that service back to its
    // failure answer.
    sOpenExternalWindow = inServices.fOpen;
    sCloseExternalWindow = inServices.fClose;
}

void entreeexterne(int inSelector, parm* ioBlock)
{
    if (ioBlock == nullptr)
        return;
    // Tested on the full number, before it is cut to 16 bits, and for both signs. The shortcut
    // avoids the thread rule, the log and the real conversions.
    if (inSelector == cbProcessNumber || inSelector == -cbProcessNumber) {
        StoreProcessNumber(*ioBlock);
        return;
    }
    // Only the positive numbers take this path; the negative forms and the timed set go on to the
    // general dispatch. The thread rule and the conversion of reals are skipped, so realValue
    // passes through as the plug-in gave it.
    if (inSelector >= cbSetSemaphore && inSelector <= cbTestSemaphore) {
        auto local = std::make_unique<parmex>();
        // convName turns the Pascal name into uniName, where ServeSemaphoreEx looks for it.
        // Afterwards the short part alone is copied back, so the UTF-16 name does not reach the
        // plug-in.
        parmtoparmex(ioBlock, local.get(), convName);
        ServeSemaphoreEx(inSelector, *local, false);
        std::memcpy(ioBlock, &local->shortBlock, sizeof(parm));
        return;
    }
    // Only the low 16 bits count, so 65538 is served as 2. The sign says which form the reals
    // have. The negation below is done in int, so even -32768 does not overflow; it becomes 32768,
    // which the short dispatcher refuses.
    int selector = int16_t(inSelector);
    if (selector < 0) {
        // The plug-in passes doubles: realValue is never converted.
        ioBlock->nativeReals = 1;
        selector = -selector;
    } else {
        ioBlock->nativeReals = 0;
        // The 80-bit real is replaced by a double in the same field, so the services see doubles
        // whichever way they were called. cbDoubleToExtended is left out because its input already
        // is a double; the conversion on the way out then produces its result.
        if (selector != 56 && selector != cbDoubleToExtended)
            Convert10To8(ioBlock->realValue, ioBlock->realValue);
    }
    // Services generally write this field on failure and leave it alone on success, so it has to
    // start from 0 here.
    ioBlock->error = 0;
    // The short form keeps the thread rule of the extended one: a service
    // that is not thread-safe never runs in a preemptive process.
    if (MayServe(selector) && PassesCommandThreadRule(selector, *ioBlock)) {
        // Lives to the end of this branch: the log entry is closed before the real is converted
        // back below, and a refused call is not logged.
        const cb_LoggedCallback logged(selector);
        entreeexterneLink link{ioBlock, 0, 0, nullptr};
        FillLink(selector, link.selector, link.pluginNumber, link.execBlock);
        // Handed over empty; the dispatcher fills it if the row runs an extended service, and
        // leaves it unused otherwise.
        auto work = std::make_unique<parmex>();
        entreeexterneLinkex workLink{work.get(), link.selector, link.pluginNumber, link.execBlock};
        entreeexterne_sub(link, workLink);
    } else {
        ioBlock->error = kErrRefusedByThreadRule;
    }
    // Also done after a refusal, since the real was already converted on the way in. The flag is
    // read from the block again, so a service that sets nativeReals to 1 keeps its double.
    // cbExtendedToDouble is left out for the same purpose: the conversion on the way in has
    // already made its result.
    if (ioBlock->nativeReals != 1 && selector != 56 && selector != cbExtendedToDouble)
        Convert8To10(ioBlock->realValue, ioBlock->realValue);
}

void entreeexterneex(int inSelector, parmex* ioBlock)
{
    if (ioBlock == nullptr)
        return;
    // The sign is dropped, because in this form the reals are doubles either way: 67 and -67 do
    // the same.
    int selector = int16_t(inSelector);
    if (selector < 0)
        selector = -selector;
    // Served at once, without the thread rule.
    if (selector == cbProcessNumber) {
        StoreProcessNumber(ioBlock->shortBlock);
        return;
    }
    if (selector == cbHandles) {
        // On a copy of the short block, copied back with nothing converted:
        // the extended strings come back empty.
        parm copy = ioBlock->shortBlock;
        // Like the process number above, this is answered ahead of the thread rule, the log and
        // the general reset of the error, which is why ServeHandles resets the error itself.
        ServeHandles(copy);
        ioBlock->shortBlock = copy;
        ioBlock->uniName[0] = 0;
        ioBlock->uniName2[0] = 0;
        ioBlock->uniText.fLength = 0;
        ioBlock->uniText.fString = nullptr;
        ioBlock->uniText.fMaxLength = 0;
        ioBlock->uniText.fTag = VInlineString::NextTag();
        return;
    }
    // The range goes one selector further than in the short entry: the timed set is served here
    // directly, also without the thread rule. The name is already UTF-16, so the plug-in's own
    // block is used without a copy.
    if (selector >= cbSetSemaphore && selector <= cbSetSemaphoreTimeout) {
        ServeSemaphoreEx(selector, *ioBlock, true);
        return;
    }
    if (selector >= 625 && selector <= 629) {
        ioBlock->shortBlock.error = kErrNoService;   // the engine objects' services have not landed
        return;
    }
    ioBlock->shortBlock.error = 0;
    // Services shared with the short form look at this flag to tell how reals are stored. It is
    // set before the dispatch, so they treat the block's reals as doubles whatever the plug-in had
    // left there.
    ioBlock->shortBlock.nativeReals = 1;
    // Asked after the error was reset, so the refusal is not wiped out, and before the log object
    // is made, so refused calls leave no entry.
    if (!MayServe(selector) || !PassesCommandThreadRule(selector, ioBlock->shortBlock)) {
        ioBlock->shortBlock.error = kErrRefusedByThreadRule;
        return;
    }
    const cb_LoggedCallback logged(selector);
    entreeexterneLinkex link{ioBlock, 0, 0, nullptr};
    // Adds what the plug-in did not pass: its number and the execution block of the call it is in.
    // This has to be done before the dispatch, which copies these fields into the short link.
    FillLink(selector, link.selector, link.pluginNumber, link.execBlock);
    entreeexterne_subex(link);
}

}   // namespace ovak
