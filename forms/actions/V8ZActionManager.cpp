// The standard action manager: classification, routing, comparison and
// the legacy codes (see V8ZActionManager.h).
#include "forms/actions/V8ZActionManager.h"
#include "forms/model/V8ZActionCodes.h"
#include "designlists/VTreeMenu.h"

#include <atomic>

#include "forms/actions/detail/StdActionURL.h"
#include "forms/model/V8ZActionNames.h"
#include "forms/actions/detail/VStyledAreaActions.h"
#include "forms/actions/IActionEntry.h"
#include "values/context/VFormContext.h"
#include "values/context/VFormObject.h"
#include "forms/actions/detail/V8ZActionCommands.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/windows/V8ZWindows.h"
#include "platform/core/VCSS.h"
#include "platform/text/VDocProperty.h"

namespace ovak {

std::recursive_mutex V8ZActionManager::sMutexActions;
std::set<std::string> V8ZActionManager::sDynamicActions;

namespace {

std::atomic<V8ZActionManager*> sInstalledManager{nullptr};
std::atomic<I8ZActionHandler*> sApplicationHandler{nullptr};

bool SameAction(const VString& inA, const char* inB) { return inA.EqualToString(VString(inB), false); }

bool ContainsCase(const VString& inText, const char* inPiece)
{
    const std::string text = inText.ToStdString();
    return text.find(inPiece) != std::string::npos;
}

bool ContainsNoCase(const VString& inText, const char* inPiece)
{
    std::string text = inText.ToStdString();
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text.find(inPiece) != std::string::npos;
}

int32_t ExecutionDepthOf(saisierec* inEntry)
{
    auto* entry = dynamic_cast<IActionEntry*>(inEntry);
    return entry != nullptr ? entry->GetActionCycleDepth() : 0;
}

bool PostAction(const VWindow& inWindow, const VString& inAction)
{
    return Post8ZCommandTargetingWindow(Get8ZWindowID(inWindow), FourCC("StdA"), 0, 0, inAction);
}

bool ParseColor(const VString& inText, uint32_t& outColor)
{
    outColor = 0xFF000000;
    return VCSSUtil::ParseColor(inText, outColor);
}

int32_t UnitKind(eCSSUnit inUnit)
{
    switch (inUnit) {
        case kCSSUNIT_PERCENT:
            return 1;
        case kCSSUNIT_EM:
            return 2;
        case kCSSUNIT_EX:
            return 3;
        default:
            return 0;
    }
}

}   // namespace

I8ZActionHandler* V8ZActionManager::GetStartHandler(saisierec* inEntry)
{
    if (inEntry == nullptr)
        return nullptr;
    if (auto* focused = dynamic_cast<I8ZActionHandler*>(inEntry->GetFocusedObject()))
        return focused;
    return dynamic_cast<I8ZActionHandler*>(inEntry);
}

V8ZActionManager& V8ZActionManager::Get()
{
    static V8ZActionManager sManager;
    V8ZActionManager* installed = sInstalledManager.load();
    return installed != nullptr ? *installed : sManager;
}

void V8ZActionManager::Install(V8ZActionManager* inManager, I8ZActionHandler* inApplicationHandler)
{
    sInstalledManager.store(inManager);
    sApplicationHandler.store(inApplicationHandler);
}

I8ZActionHandler* V8ZActionManager::GetApplicationHandler() { return sApplicationHandler.load(); }

bool V8ZActionManager::IsActionForFocus(const VString& inAction)
{
    for (const char* edit :
         {V8ZActionNames::copy, V8ZActionNames::cut, V8ZActionNames::paste, V8ZActionNames::clear,
          V8ZActionNames::selectAll, V8ZActionNames::undo, V8ZActionNames::redo, V8ZActionNames::duplicate})
        if (SameAction(inAction, edit))
            return true;
    if (SameAction(StdActionURL::GetActionName(inAction), V8ZActionNames::gotoPage))
        return false;
    return ContainsCase(inAction, "/") || ContainsCase(inAction, "?");
}

bool V8ZActionManager::IsActionDeactivable(const VString& inAction)
{
    for (const char* name :
         {V8ZActionNames::accept, V8ZActionNames::cancel, V8ZActionNames::msc, V8ZActionNames::databaseSettings,
          V8ZActionNames::design, V8ZActionNames::quit, V8ZActionNames::automaticSplitter,
          V8ZActionNames::refreshCurrentURL, V8ZActionNames::gotoPage})
        if (SameAction(inAction, name))
            return true;
    return false;
}

bool V8ZActionManager::HasDynamicChildActions(const VString& inAction)
{
    std::lock_guard<std::recursive_mutex> lock(sMutexActions);
    if (sDynamicActions.empty()) {
        for (const char* name : {"pageSize", "styleSheet", "paragraph/styleSheet", "image/styleSheet",
                                 "deleteStyleSheet", "paragraph/deleteStyleSheet", "image/deleteStyleSheet",
                                 "newLineStyleSheet", "paragraph/newLineStyleSheet", "bookmark", "anchorPage",
                                 "image/anchorPage", "anchorSection", "image/anchorSection"}) {
            std::string lower = name;
            for (char& c : lower)
                if (c >= 'A' && c <= 'Z')
                    c = char(c - 'A' + 'a');
            sDynamicActions.insert(lower);
        }
    }
    std::string lower = inAction.ToStdString();
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return sDynamicActions.count(lower) != 0;
}

int V8ZActionManager::GetDynamicActionNumberOfChildren(const VString& inAction, saisierec* inEntry)
{
    if (inEntry == nullptr)
        return -1;
    // Page sizes, bookmarks and style sheets come from the text view of a
    // styled-document area; the areas of this build have none to count.
    (void)inAction;
    return 0;
}

bool V8ZActionManager::InvokeAction(const VString& inAction, saisierec* inEntry)
{
    if (IsActionForFocus(inAction)) {
        const VWindow focus = GetKeyboardFocus8Z();
        if (focus.IsNull())
            return false;
        if (inEntry != nullptr && inEntry->GetWindow() == focus)
            return InvokeAction(inAction, GetStartHandler(inEntry));
        (void)PostAction(focus, inAction);
        return false;
    }
    VWindow target;
    if (inEntry != nullptr) {
        if (ExecutionDepthOf(inEntry) == 0) {
            if (InvokeAction(inAction, GetStartHandler(inEntry)))
                return true;
            I8ZActionHandler* application = GetApplicationHandler();
            return application != nullptr && application->IAH_InvokeAction(inAction);
        }
        target = inEntry->GetWindow();
    } else {
        target = GetFrontDocument8ZWindow();
    }
    if (target.IsNull()) {
        I8ZActionHandler* application = GetApplicationHandler();
        return application != nullptr && application->IAH_InvokeAction(inAction);
    }
    (void)PostAction(target, inAction);
    return false;
}

bool V8ZActionManager::InvokeAction(const VString& inAction, I8ZActionHandler* inHandler)
{
    // A chain that loops back on itself ends after a bounded walk.
    int32_t steps = 0;
    for (I8ZActionHandler* handler = inHandler; handler != nullptr && steps < 4096;
         handler = handler->IAH_GetNextActionHandler(), ++steps)
        if (handler->IAH_InvokeAction(inAction))
            return true;
    return false;
}

bool V8ZActionManager::CompareAction(const VString& inA, const VString& inB)
{
    if (!ContainsCase(inA, "?"))
        return inA.EqualToString(inB, false);
    if (!ContainsCase(inB, "?"))
        return false;
    const stCompositeAction a(inA), b(inB);
    if (a.fHasParameter && b.fHasParameter && a.fName.EqualToString(b.fName, false) && a.fTarget == b.fTarget &&
        a.fSide == b.fSide) {
        if (ContainsNoCase(a.fName, "color") && ContainsNoCase(b.fName, "color")) {
            uint32_t colorA = 0, colorB = 0;
            if (ParseColor(a.fValue, colorA) && ParseColor(b.fValue, colorB))
                return colorA == colorB;
        } else if (IsStyledAreaDimensionAction(a) && IsStyledAreaDimensionAction(b)) {
            if (a.fValue.EqualToString(b.fValue, false))
                return true;
            VDimensionCSS dimA, dimB;
            constexpr uint32_t kMask = 240;
            if (!dimA.FromStringCSS(a.fValue, 96, kMask, 0) || !dimB.FromStringCSS(b.fValue, 96, kMask, 0))
                return false;
            if (dimA.GetUnit() == kCSSUNIT_NONE || dimB.GetUnit() == kCSSUNIT_NONE ||
                UnitKind(dimA.GetUnit()) != UnitKind(dimB.GetUnit()))
                return false;
            return dimA.GetIntegerAmount(96) == dimB.GetIntegerAmount(96);
        }
    }
    return inA.EqualToString(inB, false);
}

void V8ZActionManager::_PushActionItem(VTEActionItems& ioItems, const char* inAction, const char* inTitle,
                                       const char* inIconURL, bool inBold)
{
    _PushActionItem(ioItems, VString(inAction != nullptr ? inAction : ""), VString(inTitle != nullptr ? inTitle : ""),
                    inIconURL, inBold);
}

// ---------------------------------------------------------------------------
// Legacy codes

bool V8ZActionManager::MapCommandToAction(uint8_t inCode, VString& outAction)
{
    return actioncodes::MapCommandToAction(inCode, outAction);
}

bool V8ZActionManager::MapActionToCommand(const VString& inAction, uint8_t& outCode)
{
    return actioncodes::MapActionToCommand(inAction, outCode);
}

bool V8ZActionManager::Get8ZActionFromMenuCommandID(const VString& inCommandID, VString& outAction)
{
    static const struct {
        const char* fID;
        const char* fAction;
    } kIDs[] = {{"Undo", V8ZActionNames::undo},           {"Redo", V8ZActionNames::redo},
                {"SelectAll", V8ZActionNames::selectAll}, {"Cut", V8ZActionNames::cut},
                {"Copy", V8ZActionNames::copy},           {"Paste", V8ZActionNames::paste},
                {"Clear", V8ZActionNames::clear},         {"ShowClipboard", V8ZActionNames::showClipboard},
                {"Duplicate", V8ZActionNames::duplicate}};
    for (const auto& entry : kIDs)
        if (inCommandID.EqualToStringRaw(VString(entry.fID))) {
            outAction = VString(entry.fAction);
            return true;
        }
    outAction = VString();
    return false;
}

bool V8ZActionManager::Get8ZActionFromMenuCommand(OsType inCommand, VString& outAction)
{
    if (inCommand == 0)
        return false;
    // The application commands of actions: the one table that also gives
    // the command of an action.
    for (const char* action :
         {V8ZActionNames::quit, V8ZActionNames::databaseSettings, V8ZActionNames::undo, V8ZActionNames::redo,
          V8ZActionNames::cut, V8ZActionNames::copy, V8ZActionNames::paste, V8ZActionNames::clear,
          V8ZActionNames::selectAll, V8ZActionNames::showClipboard, V8ZActionNames::duplicate})
        if (Get8ZCommmandFromAction(VString(action)) == inCommand) {
            outAction = VString(action);
            return true;
        }
    return false;
}

void V8ZActionManager::InstallNameQueries()
{
    VActionNameQueries& queries = VActionNameQueries::Get();
    queries.fIsActionForFocus = &V8ZActionManager::IsActionForFocus;
    queries.fIsActionDeactivable = &V8ZActionManager::IsActionDeactivable;
    queries.fGet8ZActionFromMenuCommand = &V8ZActionManager::Get8ZActionFromMenuCommand;
    queries.fGetLocalizedActionName = &V8ZActionManager::GetLocalizedActionName;
    queries.fMapCommandToAction = &V8ZActionManager::MapCommandToAction;
    queries.fMapActionToCommand = &V8ZActionManager::MapActionToCommand;
}

}   // namespace ovak

ovak::VString GetMenuItemActionName(const ovak::VTreeMenuItem& inItem)
{
    ovak::VString action = inItem.GetText(ovak::kMenuItem_StandardActionName);
    // Items of older structures carry only the number of their action.
    const int64_t legacy = inItem.GetLong(ovak::kMenuItem_StandardAction);
    if (action.IsEmpty() && legacy > 0 && legacy <= 255)
        (void)actioncodes::MapCommandToAction(uint8_t(legacy), action);
    return action;
}
