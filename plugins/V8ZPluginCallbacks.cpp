// The two callback entries through which a plug-in calls the application:
// the short form with its legacy block (Pascal strings, 80-bit reals) and
// the extended form with its UTF-16 block, the in-place real conversions of
// the short form, and the thread rule that keeps services that are not
// thread-safe out of preemptive processes. The selectors served so far are
// the process number and the real conversions; every other selector
// answers -1 ("service not available") and changes nothing else.
#include <array>
#include <cstring>
#include <initializer_list>

#include "platform/ipc/VTask.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "values/LegacyForms.h"
#include "values/ProcessNumbers8Z.h"

namespace ovak {

namespace {

constexpr int16_t kErrNotThreadSafe = -10530;
constexpr int16_t kErrNoService = -1;
constexpr int kLastThreadRuleSelector = 729;

// Selectors a preemptive process may use (118 and 636 are decided by the
// method or command they name: refused until those services exist).
constexpr std::array<uint8_t, 730> MakeThreadSafeTable()
{
    std::array<uint8_t, 730> table{};
    for (int selector :
         {30,  31,  56,  87,  89,  91,  93,  94,  95,  122, 130, 158, 249, 410, 411, 424, 427, 434, 506, 507, 508,
          585, 586, 602, 603, 604, 611, 612, 613, 614, 615, 617, 620, 637, 654, 671, 675, 701, 702, 703, 720})
        table[size_t(selector)] = 1;
    return table;
}
constexpr std::array<uint8_t, 730> sThreadSafeEntryPoint = MakeThreadSafeTable();

// The thread rule: callers that are not toolbox tasks are refused; a
// preemptive process other than the main task gets only the thread-safe
// selectors (selectors above the table always pass).
bool MayServe(int inSelector)
{
    const VTask* task = VTask::GetCurrent();
    if (task == nullptr)
        return false;
    if (!task->IsPreemptive() || task->IsMain() || inSelector > kLastThreadRuleSelector)
        return true;
    return inSelector >= 0 && sThreadSafeEntryPoint[size_t(inSelector)] != 0;
}

// The short selectors; the real conversions of 154 and 155 are the entry's.
void entreeexterne_sub(int inSelector, parm& ioBlock)
{
    switch (inSelector) {
        case cbDoubleToExtended:
        case cbExtendedToDouble:
            return;
        default:
            ioBlock.error = kErrNoService;
            return;
    }
}

void entreeexterne_subex(int inSelector, parmex& ioBlock)
{
    (void)inSelector;
    ioBlock.shortBlock.error = kErrNoService;
}

void StoreProcessNumber(parm& ioBlock) { ioBlock.value1 = int64_t(processid()); }

}   // namespace

void entreeexterne(int inSelector, parm* ioBlock)
{
    if (ioBlock == nullptr)
        return;
    if (inSelector == cbProcessNumber || inSelector == -cbProcessNumber) {
        StoreProcessNumber(*ioBlock);
        return;
    }
    int selector = int16_t(inSelector);
    if (selector < 0) {
        // The plug-in passes doubles: realValue is never converted.
        ioBlock->nativeReals = 1;
        selector = -selector;
    } else {
        ioBlock->nativeReals = 0;
        if (selector != 56 && selector != cbDoubleToExtended)
            Convert10To8(ioBlock->realValue, ioBlock->realValue);
    }
    ioBlock->error = 0;
    // The short form keeps the thread rule of the extended one: a service
    // that is not thread-safe never runs in a preemptive process.
    if (MayServe(selector))
        entreeexterne_sub(selector, *ioBlock);
    else
        ioBlock->error = kErrNotThreadSafe;
    if (ioBlock->nativeReals != 1 && selector != 56 && selector != cbExtendedToDouble)
        Convert8To10(ioBlock->realValue, ioBlock->realValue);
}

void entreeexterneex(int inSelector, parmex* ioBlock)
{
    if (ioBlock == nullptr)
        return;
    int selector = int16_t(inSelector);
    if (selector < 0)
        selector = -selector;
    if (selector == cbProcessNumber) {
        StoreProcessNumber(ioBlock->shortBlock);
        return;
    }
    ioBlock->shortBlock.error = 0;
    ioBlock->shortBlock.nativeReals = 1;
    if (!MayServe(selector)) {
        ioBlock->shortBlock.error = kErrNotThreadSafe;
        return;
    }
    entreeexterne_subex(selector, *ioBlock);
}

}   // namespace ovak
