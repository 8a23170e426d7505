// The standard menus: the Window menu's order and groups, the Open Recent
// index mapping, the Find commands and the throttled refresh of the
// standard menu commands, and the menu items enabled from action states.
#include "opening/menus/V8ZStandardMenus.h"

#include <algorithm>
#include <cstdlib>

namespace ovak {

std::vector<int32_t> gWindowMenuIDs;

namespace menus_detail {

int32_t sWindowListModificationStamp = -1;
int32_t sLastFrontWindowID = -1;
bool sWindowMenuBuilt = false;
uint32_t sLastUpdate = 0;

bool StartsGroup(OsType inKind)
{
    switch (inKind) {
    case FourCC("FORM"):
    case FourCC("JSFO"):
    case FourCC("ObjL"):
    case FourCC("PROC"):
    case FourCC("SRCH"):
    case FourCC("USER"):
        return true;
    default:
        return false;
    }
}

}  // namespace menus_detail

int32_t VWindowMenuInfo::WindowKindToMenuPos(OsType inKind)
{
    switch (inKind) {
    case FourCC("NSTR"): return 1;
    case FourCC("EXPL"): return 2;
    case FourCC("TlKt"): return 3;
    case FourCC("CmpW"): return 4;
    case FourCC("RtEx"): return 5;
    case FourCC("USER"): return 6;
    case FourCC("CLIP"): return 7;
    case FourCC("ABOU"): return 8;
    case FourCC("FORM"):
    case FourCC("JSFO"): return 9;
    case FourCC("PROC"): return 10;
    case FourCC("ObjL"): return 11;
    case FourCC("SRCH"): return 12;
    default: return 13;
    }
}

bool VWindowMenuInfo::operator<(const VWindowMenuInfo& inOther) const
{
    if (fKind == inOther.fKind)
        return fTitle.CompareToString(inOther.fTitle) == CR_SMALLER;
    return WindowKindToMenuPos(fKind) < WindowKindToMenuPos(inOther.fKind);
}

std::vector<VWindowMenuEntry> BuildWindowMenuEntries(std::vector<VWindowMenuInfo> ioLines)
{
    std::stable_sort(ioLines.begin(), ioLines.end());
    // Cleared before the empty test, so that an empty window list leaves no numbers of closed
    // windows behind.
    gWindowMenuIDs.clear();
    std::vector<VWindowMenuEntry> entries;
    if (ioLines.empty())
        return entries;
    VWindowMenuEntry head;
    head.fSeparator = true;
    head.fCommandID = VString("SelWndSeparator");
    entries.push_back(head);
    for (size_t k = 0; k < ioLines.size(); ++k) {
        const VWindowMenuInfo& line = ioLines[k];
        // Neighbours are compared after the sort. Lines of kinds NSTR, USER, USER give the head
        // separator, SelectWindow0, a separator, SelectWindow1 and SelectWindow2: NSTR starts no
        // group, and the second USER continues one.
        bool newKind = k == 0 || ioLines[k - 1].fKind != line.fKind;
        if (newKind && menus_detail::StartsGroup(line.fKind)) {
            VWindowMenuEntry separator;
            separator.fSeparator = true;
            entries.push_back(separator);
        }
        VWindowMenuEntry item;
        item.fCommandID = VString("SelectWindow");
        item.fCommandID.AppendLong(int32_t(k));
        item.fTitle = line.fTitle;
        item.fCollapsedMark = line.fCollapsed;
        entries.push_back(item);
        // Pushed once per line and not for separators, which keeps the k in "SelectWindow<k>"
        // equal to the index of its window number here.
        gWindowMenuIDs.push_back(line.fWindowNumber);
    }
    return entries;
}

bool WindowMenuNeedsRebuild(int32_t inWindowListStamp, int32_t inFrontWindow)
{
    using namespace menus_detail;
    // The built flag makes the first call answer true whatever values it gets, even -1 for both.
    if (sWindowMenuBuilt && inWindowListStamp == sWindowListModificationStamp && inFrontWindow == sLastFrontWindowID)
        return false;
    // The new values are remembered before the caller has rebuilt anything. A caller that gets
    // true must do the rebuild, since the next call with the same values answers false.
    sWindowMenuBuilt = true;
    sWindowListModificationStamp = inWindowListStamp;
    sLastFrontWindowID = inFrontWindow;
    return true;
}

void ResetWindowMenuState()
{
    // Clearing this flag is enough to force a rebuild; the remembered stamp and front window are
    // then not looked at.
    menus_detail::sWindowMenuBuilt = false;
    gWindowMenuIDs.clear();
}

bool GetPathFromOpenRecentMenuWithIndex(IOpenRecentSource& ioSource, int32_t inIndex, VFilePath& outPath)
{
    // Menu indexes count from 0 through both lists, entries from 1 within each. With 3 local and 2
    // remote databases, index 1 is local entry 2, index 4 is remote entry 2 (4 - 3 + 1), and index
    // 5 has no entry and leads to the menu update.
    int32_t local = ioSource.GetLocalCount();
    int32_t remote = ioSource.GetRemoteCount();
    bool found = false;
    if (inIndex >= 0 && inIndex < local)
        found = ioSource._GetNthFavoritePath(false, inIndex + 1, outPath);
    else if (inIndex >= local && inIndex < local + remote)
        found = ioSource._GetNthFavoritePath(true, inIndex - local + 1, outPath);
    if (!found)
        ioSource.DoUpdateOpenRecentMenu();
    return found;
}

const std::vector<OsType>& GetFindMenuCommands()
{
    static const std::vector<OsType> sCodes = {
        FourCC("mFND"), FourCC("mFNT"), FourCC("mFPR"), FourCC("mFSN"), FourCC("mFSP"),
        FourCC("mBAL"), FourCC("mREP"), FourCC("mRNX"), FourCC("mRPR"), FourCC("mRAL"),
    };
    return sCodes;
}

void DisableFindMenu(void (*inSetEnable)(OsType, bool, bool&))
{
    bool changed = false;
    for (OsType code : GetFindMenuCommands())
        inSetEnable(code, false, changed);
}

bool UpdateStandardMenuCommandsIfNecessary(bool inIsFrontProcess, bool inMenusDisabled, uint32_t inNowTicks,
                                           void (*inRefresh)())
{
    // A refusal here leaves sLastUpdate alone, so the time spent in the background or with
    // disabled menus counts towards the gap.
    if (!inIsFrontProcess || inMenusDisabled)
        return false;
    // Widened to 64 bits so that a tick count lower than the last one gives a true distance
    // instead of wrapping. After an update at 100, tick 120 is refused and tick 121 runs; tick 10
    // runs too, with a gap of 90.
    int64_t gap = std::llabs(int64_t(inNowTicks) - int64_t(menus_detail::sLastUpdate));
    if (gap < 21)
        return false;
    // Stored before the refresh runs, so a nested call made by inRefresh in the same ticks is
    // refused instead of recursing.
    menus_detail::sLastUpdate = inNowTicks;
    if (inRefresh != nullptr)
        inRefresh();
    return true;
}

void ResetStandardMenuCommandsTicks(uint32_t inTicks)
{
    menus_detail::sLastUpdate = inTicks;
}

bool SetMenu8ZActionEnableWithArray(const V8ZActionUIStateCollection& inStates, VTaskMenuBarController* inController)
{
    auto toAction = VActionNameQueries::Get().fGet8ZActionFromMenuCommand;
    if (inController == nullptr || toAction == nullptr || inStates.Empty())
        return false;
    bool changed = false;
    // A lambda cannot name itself, so it receives itself as inSelf to descend into submenus. An
    // item that owns a submenu is not changed itself, only the items below it.
    auto visit = [&](auto&& inSelf, VMenu* inMenu) -> void {
        for (size_t i = 0; i < inMenu->GetCount(); ++i) {
            VMenuItem* item = inMenu->GetItem(i);
            if (item->GetSubMenu() != nullptr) {
                inSelf(inSelf, item->GetSubMenu());
                continue;
            }
            VString action;
            if (!toAction(item->GetCommand(), action) || action.IsEmpty())
                continue;
            // An action without an entry leaves its item as it is; absence is not read as
            // disabled.
            auto it = inStates.Find(action);
            if (it == inStates.End() || it->second.IsActionDeactivable())
                continue;
            const bool enabled = it->second.State().IsEnabled();
            // Compared first, so that the result is true only when some item really switched, not
            // whenever an action matched.
            if (item->IsEnabled() != enabled) {
                item->SetEnabled(enabled);
                changed = true;
            }
        }
    };
    VMenuBar* bar = inController->GetMenuBarView();
    for (size_t m = 0; bar != nullptr && m < bar->GetCount(); ++m)
        visit(visit, bar->GetMenu(m));
    return changed;
}

}  // namespace ovak
