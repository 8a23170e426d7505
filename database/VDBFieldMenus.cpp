// The field pop-up menus: the fields menu of a table built from the fields
// offered to the user, the menu of tables with their fields menus, and the
// showing of either at a mouse event through the installed procedure.
#include "database/VDBFieldMenus.h"

#include <atomic>
#include <string>
#include <vector>

#include "database/V8ZDatabaseAccess.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBVirtualNames.h"
#include "database/VDBVirtualStructure.h"
#include "database/dbdefinition.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VMenu.h"
#include "platform/core/VRefPtr.h"

using namespace ovak;

namespace {

// Language kinds the menus look at.
constexpr unsigned char kMenuKindPicture = 3;
constexpr unsigned char kMenuKindSubTable = 7;
constexpr unsigned char kMenuKindBlob = 30;
constexpr unsigned char kMenuKindObject = 38;

// The menu shown where the click was, as every pop-up of the application
// is: on a display the user chooses, headless the scripted answer does
// (none: nothing is chosen).
const VMenuItem* fm_TrackMenu(VMenu& inMenu, const VMouseEvent& inEvent, const VWindow& inWindow)
{
    // The event position is taken as local to the window and converted to global; with a null
    // window it is used as it stands.
    const VPoint where = inWindow.IsNull() ? inEvent.GetPosition() : inWindow.LocalToGlobal(inEvent.GetPosition());
    return inMenu.TrackPopUp(where, inWindow);
}

std::atomic<dbfm_detail::PopUpMenuProc> sPopUp{nullptr};

const VMenuItem* fm_Show(VMenu& inMenu, const VMouseEvent& inEvent, const VWindow& inWindow)
{
    // The pointer is read once, so the null test and the call see the same procedure even if
    // another thread replaces it in between.
    dbfm_detail::PopUpMenuProc proc = sPopUp.load();
    return (proc != nullptr ? proc : &fm_TrackMenu)(inMenu, inEvent, inWindow);
}

const VVirtualStructure* fm_Structure(bool inUseTitles)
{
    return inUseTitles ? db_GetHostVirtualStructure(false) : nullptr;
}

VDB8ZTableProxy* fm_Table(V8ZDatabase* inDatabase, short inTable)
{
    // Without a database the number is looked up by the overload that takes the number alone.
    return inDatabase != nullptr ? GetCritHandle(inDatabase, inTable) : GetCritHandle(inTable);
}

}  // namespace

namespace dbfm_detail {
// Installing null brings back the default, fm_TrackMenu.
void SetPopUpMenuProc(PopUpMenuProc inProc) { sPopUp = inProc; }
}  // namespace dbfm_detail

// The caller receives a new menu and must take over its reference, as both callers here do with
// AdoptRef, or null when the table has no visible field.
VMenu* CreateFieldsMenu(V8ZDatabase* /*inDatabase*/, VDB8ZTableProxy* inTable, bool inUseTitles, bool inWithPictures,
                        const VString& inCommandID)
{
    std::vector<short> visible;
    GetVisibleFields(inTable, visible, inUseTitles);
    if (visible.empty())
        return nullptr;
    auto* menu = new VMenu(VString());
    const short tableNo = inTable->GetTableNumber();
    for (VVirtualFieldIterator it(inTable, fm_Structure(inUseTitles)); it.GetField() != 0; ++it) {
        const short field = it.GetField();
        if (inUseTitles && !IsFieldVisible(inTable, field))
            continue;
        const unsigned char kind = VDB8ZTableProxy::GetFieldKind(inTable, field, nullptr, false);
        // Pictures depend on the caller's choice, while subtables, blobs and objects are left out
        // regardless.
        if ((kind == kMenuKindPicture && !inWithPictures) || kind == kMenuKindSubTable || kind == kMenuKindBlob ||
            kind == kMenuKindObject)
            continue;
        VString name;
        it.GetFieldName(name);
        VMenuItem item(name);
        item.SetCommandID(inCommandID);
        // The value carries both numbers, because getpopupmenuall has nothing else to tell it
        // which table's submenu was used. It splits the value by 65536, so field 5 of table 3 must
        // be 196613.
        item.SetValue(db_FieldMenuValue(tableNo, field));
        menu->Append(item);
    }
    return menu;
}

bool getpopupmenuall(V8ZDatabase* inDatabase, bool inUseTitles, bool inWithPictures, const VMouseEvent& inEvent,
                     const VWindow& inWindow, short* outTable, short* outField, VString& outName)
{
    if (inDatabase != nullptr)
        db_ReloadParam(inDatabase);
    const bool design = db_IsRunningInDesignProcess();
    VRefPtr<VMenu> tables;
    for (VVirtualTableIterator it(fm_Structure(inUseTitles)); it.GetTable() != nullptr; ++it) {
        VDB8ZTableProxy* table = it.GetTable();
        // In the design process every table is offered; elsewhere hidden tables are left out even
        // when titles are not used.
        if (!design && !IsVirtualTableVisible(table, true))
            continue;
        VRefPtr<VMenu> fields = AdoptRef(CreateFieldsMenu(inDatabase, table, inUseTitles, inWithPictures,
                                                          VString("field")));
        if (!fields)
            continue;
        // The outer menu is made with the first table that has fields, so when none has, it stays
        // null and nothing is shown.
        if (!tables)
            tables = AdoptRef(new VMenu(VString("tables")));
        VString name;
        it.GetTableName(name);
        VMenuItem entry(name);
        entry.SetSubMenu(fields.Get());
        tables->Append(entry);
    }
    const VMenuItem* chosen = tables ? fm_Show(*tables, inEvent, inWindow) : nullptr;
    // No choice gives 0, which splits into table 0 and field 0 and so takes the failure path
    // below. A value of 196613 gives 196613 / 65536 = 3 and a remainder of 5.
    const int32_t value = chosen != nullptr ? chosen->GetValue() : 0;
    const short table = short(value / 65536);
    const short field = short(value % 65536);
    VDB8ZTableProxy* proxy = field > 0 ? fm_Table(inDatabase, table) : nullptr;
    // This one branch covers an empty menu, a cancelled choice and a table that can no longer be
    // found; all outputs are reset in each case.
    if (proxy == nullptr) {
        outName.Clear();
        *outTable = 0;
        *outField = 0;
        return false;
    }
    if (inUseTitles)
        GetVirtualDecoratedFieldName(proxy, field, outName, false);
    else
        GetDecoratedFieldName(proxy, field, outName);
    *outField = field;
    *outTable = table;
    return true;
}

bool getpopupmenufile(V8ZDatabase* inDatabase, short inTable, bool inUseTitles, bool inWithPictures,
                      const VMouseEvent& inEvent, const VWindow& inWindow, short* outField, VString& outName)
{
    *outField = 0;
    VDB8ZTableProxy* proxy = fm_Table(inDatabase, inTable);
    // On this early return outField is already 0 and outName is left as the caller passed it.
    if (proxy == nullptr)
        return false;
    VRefPtr<VMenu> fields = AdoptRef(CreateFieldsMenu(inDatabase, proxy, inUseTitles, inWithPictures,
                                                      VString("field")));
    const VMenuItem* chosen = nullptr;
    // This is declared outside the block because chosen can point to an item of this menu and is
    // read after the block ends.
    VRefPtr<VMenu> shown;
    if (fields) {
        shown = AdoptRef(new VMenu(VString("fields")));
        for (size_t i = 0; i < fields->GetCount(); ++i)
            shown->Append(*fields->GetItem(i));
        chosen = fm_Show(*shown, inEvent, inWindow);
    }
    // The table is already known, so only the low 16 bits are used: 196613 gives 5. Low bits above
    // 32767 turn negative as a short and are refused by the next test.
    const short field = chosen != nullptr ? short(chosen->GetValue() & 0xFFFF) : 0;
    if (field <= 0) {
        outName.Clear();
        return false;
    }
    *outField = field;
    // The plain field name is returned here, where the caller named the table, while
    // getpopupmenuall returns the decorated one.
    if (inUseTitles)
        GetVirtualFieldName(proxy, field, outName, false);
    else
        VDB8ZTableProxy::GetFieldName(proxy, field, outName);
    return true;
}
