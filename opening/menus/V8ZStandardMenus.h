// The application's standard menus kept in step with the system: the
// lines of the Window menu (open windows ordered by what they show, with
// separators between groups), the entries of the Open Recent menu, the
// Find commands, and the periodic refresh of the standard menu commands.
// Thread rule: the main task or the front process under the scheduler's
// turns; no locks.
#pragma once

#include <cstdint>
#include <vector>

#include "opening/menus/VMenuBarControllers.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VTypes.h"

namespace ovak {

// One line of the Window menu.
class VWindowMenuInfo : public VObject {
public:
    VWindowMenuInfo(const VString& inTitle, int32_t inWindowNumber, OsType inKind, bool inCollapsed = false)
        : fTitle(inTitle), fWindowNumber(inWindowNumber), fKind(inKind), fCollapsed(inCollapsed)
    {
    }
    // The position of a window kind in the menu; 13 for kinds not listed.
    static int32_t WindowKindToMenuPos(OsType inKind);
    bool operator<(const VWindowMenuInfo& inOther) const;

    VString fTitle;
    int32_t fWindowNumber;
    OsType fKind;
    bool fCollapsed;
};

// One item of the rebuilt part of the Window menu.
struct VWindowMenuEntry {
    bool fSeparator = false;
    VString fCommandID;     // "SelWndSeparator", "SelectWindow<k>", or empty
    VString fTitle;
    bool fCollapsedMark = false;
};

// Window numbers of the items "SelectWindow<k>", by k.
extern std::vector<int32_t> gWindowMenuIDs;

// Sorts the lines and builds the items that follow the Window menu's fixed
// part; refills gWindowMenuIDs.
std::vector<VWindowMenuEntry> BuildWindowMenuEntries(std::vector<VWindowMenuInfo> ioLines);

// Whether the Window menu must be rebuilt: true when the window list's
// stamp or the front window changed since the last rebuild (and then both
// are remembered).
bool WindowMenuNeedsRebuild(int32_t inWindowListStamp, int32_t inFrontWindow);
void ResetWindowMenuState();

// The recent databases of the Open Recent menu: local ones first, then
// remote ones (the favorites manager answers, entries from 1).
class IOpenRecentSource {
public:
    virtual ~IOpenRecentSource() = default;
    virtual int32_t GetLocalCount() const = 0;
    virtual int32_t GetRemoteCount() const = 0;
    [[nodiscard]] virtual bool _GetNthFavoritePath(bool inRemote, int32_t inEntry, VFilePath& outPath) const = 0;
    virtual void DoUpdateOpenRecentMenu() = 0;
};

// The path of Open Recent item inIndex (from 0); false, after rebuilding the
// menu, when the index or the entry is not valid.
[[nodiscard]] bool GetPathFromOpenRecentMenuWithIndex(IOpenRecentSource& ioSource, int32_t inIndex,
                                                      VFilePath& outPath);

// The Find menu commands, in the order they are disabled.
const std::vector<OsType>& GetFindMenuCommands();
// Disables them through the application's command enabling.
void DisableFindMenu(void (*inSetEnable)(OsType inCode, bool inEnabled, bool& ioChanged));

// The refresh of the standard menu commands runs at most once per 21
// ticks; true when it ran (inRefresh was called).
bool UpdateStandardMenuCommandsIfNecessary(bool inIsFrontProcess, bool inMenusDisabled, uint32_t inNowTicks,
                                           void (*inRefresh)());
void ResetStandardMenuCommandsTicks(uint32_t inTicks);

// Every item of the menu bar shown by inController (at any depth) whose
// command stands for a standard action present in inStates takes that
// state's enabled value, unless the action is one whose items keep their own
// enabled state. The caller passes the current process's controller, or
// null (nothing happens) when there is no current process, in the Design
// process, or in process 1 while the User environment runs. True when an
// item changed.
bool SetMenu8ZActionEnableWithArray(const V8ZActionUIStateCollection& inStates, VTaskMenuBarController* inController);

}  // namespace ovak
