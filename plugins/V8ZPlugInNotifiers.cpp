// The change notifiers of plug-in areas and their registration through
// the callback services.
#include "plugins/detail/V8ZPlugInNotifiers.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "database/VDBTableContext.h"
#include "platform/mac/MacRoman.h"
#include "plugins/V8ZPluginCalls.h"
#include "values/ChampVar.h"
#include "values/ProcessNumbers8Z.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"
#include "values/context/VFormContext.h"

namespace ovak {

namespace {

// Lets a plug-in area learn that a variable, a table's selection or a field of the current record
// has changed. Each notifier remembers a stamp; a pass over the area's list compares it with the
// present one, gathers the IDs whose stamps differ and hands them to the plug-in's callback in one
// call. Synchronize takes over the present stamp without reporting it. Registration reaches the
// area through an installed finder function, creates the area's list with its first notifier and
// appends later ones to it; with no finder installed, it is refused.
std::atomic<VPluginNotifierAreaFinder> sNotifierAreaFinder{nullptr};

constexpr uint8_t kScopeProcess = 1;
constexpr uint8_t kScopeInterprocess = 2;

}   // namespace

PlugInVarChangeNotifier::PlugInVarChangeNotifier(VFormContext* inForm, int32_t inID, int32_t inValue,
                                                 const VString& inName, bool inInterprocess)
    : PlugInNotifier(inID, inValue), fFormContext(inForm), fInterprocess(inInterprocess)
{
    (void)VStringToMacPString(inName, fVarName, sizeof fVarName);
    // The stamp at registration is the baseline, so only changes made after it are reported.
    if (fFormContext != nullptr)
        (void)ReadStamp(fStamp);
}

// Gives false when the form, its language context or the services are absent, and otherwise
// GetVariable's own result. The callers use outStamp only on true, so a variable that can't be
// read keeps its last known stamp.
bool PlugInVarChangeNotifier::ReadStamp(uint32_t& outStamp) const
{
    VDBLanguageContext* context = fFormContext != nullptr ? fFormContext->GetLanguageContext() : nullptr;
    VDBLanguageServices* services = context != nullptr ? context->GetServices() : nullptr;
    if (services == nullptr)
        return false;
    champvar_template<256> value;   // a shallow copy: nothing to dispose
    uint16_t attributes = 0;
    return services->GetVariable(fInterprocess ? kScopeInterprocess : kScopeProcess, fVarName, 0, &value, &attributes,
                                 &outStamp);
}

void PlugInVarChangeNotifier::TestAddNotify(std::vector<int32_t>& ioChangedIDs)
{
    uint32_t stamp = 0;
    if (!ReadStamp(stamp) || stamp == fStamp)
        return;
    // Storing the stamp makes a change count once: with 5 stored and 7 read, the ID is added and 7
    // kept, and the next pass finds 7 again and stays silent. Several changes between two passes
    // give one report.
    fStamp = stamp;
    ioChangedIDs.push_back(fID);
}

void PlugInVarChangeNotifier::Synchronize()
{
    uint32_t stamp = 0;
    if (ReadStamp(stamp))
        fStamp = stamp;
}

PlugInSelChangeNotifier::PlugInSelChangeNotifier(int32_t inID, int32_t inProcess, VDBTableContext* inTableContext)
    : PlugInNotifier(inID, inProcess), fTableContext(inTableContext)
{
    // The table context is retained for the notifier's whole life, balanced by the destructor; a
    // null one leaves a notifier that never reports.
    if (fTableContext != nullptr) {
        fTableContext->Retain();
        fStamp = uint32_t(fTableContext->GetSelectionStamp());
    }
}

PlugInSelChangeNotifier::~PlugInSelChangeNotifier()
{
    if (fTableContext != nullptr)
        fTableContext->Release();
}

void PlugInSelChangeNotifier::TestAddNotify(std::vector<int32_t>& ioChangedIDs)
{
    // In another process the stamp is neither read nor stored, so a change stays pending until a
    // pass runs in fProcess.
    if (fTableContext == nullptr || processid() != fProcess)
        return;
    const auto stamp = uint32_t(fTableContext->GetSelectionStamp());
    if (stamp == fStamp)
        return;
    fStamp = stamp;
    ioChangedIDs.push_back(fID);
}

void PlugInSelChangeNotifier::Synchronize()
{
    // Called from another process this does nothing, and the pending change will still be
    // reported.
    if (fTableContext != nullptr && processid() == fProcess)
        fStamp = uint32_t(fTableContext->GetSelectionStamp());
}

PlugInFieldChangeNotifier::PlugInFieldChangeNotifier(int32_t inID, int32_t inProcess, VDBTableContext* inTableContext,
                                                     int16_t inField)
    : PlugInNotifier(inID, inProcess), fTableContext(inTableContext), fField(inField)
{
    if (fTableContext != nullptr) {
        fTableContext->Retain();
        fStamp = fTableContext->GetCurrentRecordFieldStamp(fField);
    }
}

PlugInFieldChangeNotifier::~PlugInFieldChangeNotifier()
{
    if (fTableContext != nullptr)
        fTableContext->Release();
}

void PlugInFieldChangeNotifier::TestAddNotify(std::vector<int32_t>& ioChangedIDs)
{
    if (fTableContext == nullptr || processid() != fProcess)
        return;
    const uint32_t stamp = fTableContext->GetCurrentRecordFieldStamp(fField);
    if (stamp == fStamp)
        return;
    fStamp = stamp;
    ioChangedIDs.push_back(fID);
}

void PlugInFieldChangeNotifier::Synchronize()
{
    if (fTableContext != nullptr && processid() == fProcess)
        fStamp = fTableContext->GetCurrentRecordFieldStamp(fField);
}

void VPlugInNotifierList::_Notify(VDBLanguageContext* inLanguageContext, VFormContext* inForm, int64_t inAreaData)
{
    // All notifiers are tested before the callback runs, so the plug-in gets one array. Notifiers
    // sharing an ID can each add it, so an ID may occur twice.
    std::vector<int32_t> changed;
    for (const auto& notifier : fNotifiers)
        notifier->TestAddNotify(changed);
    // The stamps have already moved on here: without a callback, these changes are consumed and
    // not reported later.
    if (changed.empty() || fCallback == nullptr)
        return;
    // The context and the block live on the stack until the callback returns. The block is
    // attached only when there is a language context.
    V8ZPluginContext context(fPluginIndex, inLanguageContext);
    calcblock block(inLanguageContext);
    block.fFormContext = inForm;
    if (inLanguageContext != nullptr)
        context.fBlock = &block;
    fCallback(inAreaData, changed.data(), int32_t(changed.size()));
}

void VPlugInNotifierList::RemoveNotifier(int32_t inID)
{
    // Removes every notifier with this ID; an unknown ID changes nothing.
    fNotifiers.erase(std::remove_if(fNotifiers.begin(), fNotifiers.end(),
                                    [inID](const std::unique_ptr<PlugInNotifier>& n) { return n->fID == inID; }),
                     fNotifiers.end());
}

void VPlugInNotifierList::SynchronizeNotifier(int32_t inID)
{
    for (const auto& notifier : fNotifiers)
        if (notifier->fID == inID)
            notifier->Synchronize();
}

void plugins_SetNotifierAreaFinder(VPluginNotifierAreaFinder inFinder) { sNotifierAreaFinder = inFinder; }

VPluginNotifierArea plugins_FindNotifierArea(calcblock* inBlock, int64_t inAreaData)
{
    // Loaded once into a local, so the pointer tested is the one called even if another thread
    // installs a different finder in between.
    const VPluginNotifierAreaFinder finder = sNotifierAreaFinder.load();
    return finder != nullptr ? finder(inBlock, inAreaData) : VPluginNotifierArea();
}

// Takes ownership of the notifier in all cases: on false it is destroyed on return, which also
// releases a table context it retained.
bool ext_AddPlugInNotifier(std::unique_ptr<PlugInNotifier> inNotifier, int64_t inAreaData,
                           V8ZPluginNotifyProc inCallback, int16_t inPluginIndex, calcblock* inBlock)
{
    const VPluginNotifierArea area = plugins_FindNotifierArea(inBlock, inAreaData);
    if (area.fList == nullptr || !inNotifier)
        return false;
    // The list has a single callback for all its notifiers, so a later registration redirects the
    // earlier ones too; the plug-in index stays that of the first.
    if (!*area.fList)
        *area.fList = std::make_unique<VPlugInNotifierList>(inCallback, inPluginIndex);
    else
        (*area.fList)->fCallback = inCallback;
    (*area.fList)->Append(std::move(inNotifier));
    return true;
}

}   // namespace ovak
