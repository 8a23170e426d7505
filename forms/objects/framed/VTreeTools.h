// Lookups over hierarchical lists: the ND_ functions work on the list
// alone (every item, pre-order: an item, its children, its next sibling);
// the DD_ functions on the list as its default display link shows it (the
// list view of the form context, else the first view of any form), with
// that view's collapsed state and selection, and fall back on the list
// alone when no view shows it. All walks are iterative.
// Thread rule: main task only.
#pragma once

#include <cstdint>

#include "values/VTree.h"

class VFormContext;
namespace ovak {
class IMenuDelegate;
class VMenu;
}   // namespace ovak
class VTreeViewArea;
struct VTreeViewRectContext;

namespace VTreeTools {

// The view that shows the list: among the views of inContext, the one most
// plainly before the user (4 for its page shown, 2 for not hidden, 1 for the
// focus; the first of equal scores, none at 0); with inSameFormOnly false,
// else the first view of any form. Null when none.
VTreeViewArea* GetDefaultDisplayLink(const ovak::VTree* inList, bool inSameFormOnly, VFormContext* inContext);

// The view a list command means: with an object name, the view of the
// hierarchical list object of that name among the list's displays (in
// inContext when given), none when no view of the list has that name (a
// tab control or pop-up menu so named is no view); without a name, the
// default display link as above.
VTreeViewArea* GetTreeViewArea(const ovak::VTree* inList, const ovak::VString& inObjectName, bool inSameFormOnly,
                               VFormContext* inContext);
// The list's view found by the name of its object or, with inByVariable, of
// the variable its object is bound to, in any form; none otherwise.
VTreeViewArea* VTreeViewAreaFinder(const ovak::VTree* inList, const ovak::VString& inName, bool inByVariable);

// inUseDefaultState: the children of items collapsed by default are skipped.
ovak::VTreeItem* ND_GetItemByPosition(const ovak::VTree* inList, int32_t inPosition, bool inUseDefaultState);
int32_t ND_GetItemPosition(const ovak::VTree* inList, const ovak::VTreeItem* inItem, bool inUseDefaultState);
int32_t ND_CountItems(const ovak::VTree* inList, bool inIncludeCollapsed);
ovak::VTreeItem* ND_GetItemByTreeItemRef(const ovak::VTree* inList, int32_t inReference);
// The index (from 1) of the item among the list's own items, 0 when absent.
int32_t ND_GetItemDirectChildPosition(const ovak::VTree* inList, const ovak::VTreeItem* inItem);
// The first item whose object pointer is inData.
ovak::VTreeItem* ND_GetItemByAnonymousData(const ovak::VTree* inList, const void* inData);
// The first item whose object pointer is inData and whose custom "X" value
// is inX; with inWildcard, an inX of kAnyX takes any X.
inline constexpr int32_t kAnyX = -32744;
ovak::VTreeItem* ND_GetItemByXAndData(const ovak::VTree* inList, const void* inData, int32_t inX, bool inWildcard);
// The items above the item are no longer collapsed by default.
void ND_MakeItemVisible(const ovak::VTree* inList, const ovak::VTreeItem* inItem);

int32_t DD_UsingState_GetItemPosition(const ovak::VTree* inList, const ovak::VTreeItem* inItem, bool inFlag,
                                      VFormContext* inContext);
// The displayed rows, or the top-level items without a view.
int32_t DD_UsingState_GetItemCount(const ovak::VTree* inList, bool inFlag, VFormContext* inContext);
bool DD_UsingState_IsItemPositionValid(const ovak::VTree* inList, int32_t inPosition, bool inFlag,
                                       VFormContext* inContext);
ovak::VTreeItem* DD_UsingState_GetItemByPosition(const ovak::VTree* inList, int32_t inPosition, bool inFlag,
                                                 VFormContext* inContext);
void DD_SetItemCollapsed(ovak::VTree* inList, ovak::VTreeItem* inItem, bool inCollapsed, bool inFlag,
                         VFormContext* inContext);
bool DD_IsItemCollapsed(const ovak::VTree* inList, const ovak::VTreeItem* inItem, bool inFlag, VFormContext* inContext);
void DD_DeSelectAllItems(const ovak::VTree* inList, bool inFlag, VFormContext* inContext);
// Without a view (and inFlag false) the item's reference is recorded on
// the list as selected before a view attaches.
void DD_SelectItem(ovak::VTree* inList, const ovak::VTreeItem* inItem, bool inFlag, VFormContext* inContext,
                   bool inSelect);
ovak::VTreeItem* DD_GetNthSelectedItem(const ovak::VTree* inList, int32_t inIndex, bool inFlag,
                                       VFormContext* inContext);
int32_t DD_GetSelectedItemCount(const ovak::VTree* inList, bool inFlag, VFormContext* inContext);
// The first selected item: its default view's, else (no view shows the
// list yet) the first recorded as selected; null when none is.
ovak::VTreeItem* GetFirstSelectedItem(const ovak::VTree* inList);
// The n-th top-level item of the list of that reference joins its view's
// selection (nothing without a view or such an item).
void DD_SelectNthItem(int32_t inReference, int32_t inIndex, bool inFlag, VFormContext* inContext);
// The item its view shows at the window height inY (null without a view or
// a row there); outRow, when given, receives the row's geometry.
ovak::VTreeItem* DD_GetItemForClicInWindow(const ovak::VTree* inList, double inY, bool inFlag, VFormContext* inContext,
                                           VTreeViewRectContext* outRow);

// A menu of the list (one reference for the caller): an item for each
// list item, a sub-menu for each sub-list down to inMaxDepth levels (-1:
// no limit; the items of deeper sub-lists are not shown but keep their
// numbers), each item's command identifier inCommandPrefix followed by its
// pre-order position from 1 (as ND_GetItemPosition counts), its value that
// position and its font style the item's. The menus tell inDelegate.
ovak::VMenu* CreateVMenuFromVTree(const ovak::VTree* inList, const ovak::VString& inFontName, double inFontSize,
                                  const ovak::VString& inCommandPrefix, ovak::IMenuDelegate* inDelegate,
                                  int32_t inMaxDepth);

}   // namespace VTreeTools
