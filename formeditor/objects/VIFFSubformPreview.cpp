// A binary form's subform in the editor: the form it shows, found in the
// host form's database, loaded as a document of its own under the host
// (never a form that is the host or encloses it), reloaded when its stored
// form changes, drawn clipped into the object, and the sizes it proposes.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "database/IDBResourceStore.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/widgets/detail/VJsonWidgetSubform.h"
#include "forms/drawing/GCVI_Handler.h"
#include "forms/drawing/VIObj.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/drawing/VI_ThemeTables.h"
#include "forms/records/VFormInfo.h"
#include "opening/library/V8ZDatabase_Library.h"
#include "platform/core/VBlob.h"
#include "platform/core/VError.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VFrame.h"

using ovak::AdoptRef;
using ovak::IDBResourceStore;
using ovak::kFormResourceTypeFO8Z;
using ovak::V8ZDatabase;
using ovak::VBlobWithPtr;
using ovak::VDB8ZTableProxy;
using ovak::VFormInfo;
using ovak::VFormList;
using ovak::VGraphicContext;
using ovak::VRect;
using ovak::VRefPtr;
using ovak::VString;

namespace {

// The form kinds of list forms, for the screen and for the printer.
constexpr int16_t kLsub_ListScreen = 2, kLsub_ListPrinter = 4;

// Null when the host has no database or its table number is not positive, so callers have to test
// the result.
VDB8ZTableProxy* lsub_HostTable(const VIFFLayoutContent& inHost)
{
    V8ZDatabase* database = inHost.GetDatabase();
    return database != nullptr && inHost.GetFormTable() > 0 ? database->GetCritHandle(inHost.GetFormTable()) : nullptr;
}

// The form of that very name in the list (its name search takes "@" as a
// wildcard), retained; null for none.
VFormInfo* lsub_RetainNamed(const VFormList* inList, const VString& inName)
{
    if (inList == nullptr || inName.IsEmpty())
        return nullptr;
    VRefPtr<VFormInfo> info = AdoptRef(inList->RetainFormInfo(inName));
    // A pattern such as "In@" could bring back a form called "Input"; comparing the names rejects
    // it. A form with ID 0 counts as not found.
    if (!info || info->GetFormID() == 0 || !info->GetName().EqualToString(inName, false))
        return nullptr;
    // The reference passes to the caller, who has to adopt or release it; the earlier returns drop
    // it through the smart pointer.
    return info.Forget();
}

// The store of the database holding a stored form, null for none.
IDBResourceStore* lsub_StoreOf(V8ZDatabase* inDatabase, int32_t inFormID)
{
    // Walks the chain of stores in order, so the first one that holds the form wins.
    for (IDBResourceStore* store = inDatabase != nullptr ? inDatabase->GetFirstResourceStore() : nullptr;
         store != nullptr; store = store->GetNextStore())
        if (store->FindID(kFormResourceTypeFO8Z, inFormID))
            return store;
    return nullptr;
}

// The stamp of a stored form, 0 when there is none.
uint32_t lsub_FormStamp(V8ZDatabase* inDatabase, int32_t inFormID)
{
    uint32_t stamp = 0;
    IDBResourceStore* store = lsub_StoreOf(inDatabase, inFormID);
    // A failed read also answers 0, which ReloadSubformIfNecessary takes as a reason to load
    // again.
    if (store == nullptr || store->GetResStamp(kFormResourceTypeFO8Z, inFormID, stamp) != 0)
        return 0;
    return stamp;
}

}   // namespace

SubformObject::SubformObject() = default;
SubformObject::~SubformObject() = default;

// The sign of fTable tells how to read it: a positive number is a subtable field of the host's
// table, a negative one is a table number negated (-5 is table 5), and 0 is no table.
VDB8ZTableProxy* SubformObject::GetCritRoot(const VIFFLayoutContent& inHost) const
{
    V8ZDatabase* database = inHost.GetDatabase();
    if (database == nullptr || fTable == 0)
        return nullptr;
    if (fTable > 0) {
        // A subtable field of the host form's table.
        VDB8ZTableProxy* host = lsub_HostTable(inHost);
        return host != nullptr ? host->GetSubTable(fTable) : nullptr;
    }
    // INT16_MIN is refused because its negation, 32768, does not fit in an int16_t.
    return fTable == INT16_MIN ? nullptr : database->GetCritHandle(int16_t(-fTable));
}

// Picks the name to show, then looks it up in the form list of the subform's table, or among the
// project forms when there is no table and only a detail form is used. The caller owns the
// returned reference.
VFormInfo* SubformObject::RetainFormInfo(const VIFFLayoutContent& inHost, bool inForceDetail) const
{
    V8ZDatabase* database = inHost.GetDatabase();
    const bool detailOnly = (fSubformFlags & kFlag_DetailOnly) != 0;
    // The list form is used only when it has a name and nothing asks for the detail form. With
    // list "Out" and detail "In", the answer is "Out" unless the detail-only flag or inForceDetail
    // is set.
    const VString& name = detailOnly || inForceDetail || fListForm.IsEmpty() ? fDetailForm : fListForm;
    if (database == nullptr || name.IsEmpty())
        return nullptr;
    VFormInfo* found = nullptr;
    // Once a table is found, a name missing from its list does not fall back to this database's
    // project forms.
    if (VDB8ZTableProxy* table = GetCritRoot(inHost))
        found = lsub_RetainNamed(database->GetFormListOf(table), name);
    else if (detailOnly)
        found = lsub_RetainNamed(database->GetFormListOf(nullptr), name);
    // A form of a component database (an object library) shows the
    // project form of that name of the application's database instead.
    if (found == nullptr && dynamic_cast<ovak::V8ZDatabase_Library*>(database) != nullptr)
        if (V8ZDatabase* application = ovak::db_GetHostDatabase(); application != nullptr && application != database)
            found = lsub_RetainNamed(application->GetFormListOf(nullptr), name);
    return found;
}

// Returns true only when this call loaded a document. An already loaded subform gives false, as a
// failure does, so callers that only want it loaded ignore the result and look at fLoaded and
// fLoadedProject. At most one of the two is set.
bool SubformObject::LoadSubform(const VIFFLayoutContent& inHost)
{
    if (fLoaded || fLoadedProject)
        return false;
    VRefPtr<VFormInfo> info = AdoptRef(RetainFormInfo(inHost, false));
    // The form's own database: the host's, or the application's for a
    // component's form.
    V8ZDatabase* database = info && info->GetDatabase() != nullptr ? info->GetDatabase() : inHost.GetDatabase();
    if (!info || database == nullptr)
        return false;
    // The walk up the parents below compares database and form ID together, since the same ID in
    // another database is a different form. If A shows B and B shows A, the inner A is refused and
    // draws a message instead.
    const int32_t id = info->GetFormID();
    // A form showing itself, or shown by a form it shows, would never end.
    for (const VIFFLayoutContent* document = &inHost; document != nullptr; document = document->GetParentDocument())
        if (document->GetDatabase() == database && document->GetFormID() == id)
            return false;
    ovak::StErrorDrop quiet;   // a form that does not read shows the message
    if (database->IsProject()) {
        // A project form, read from its form file.
        auto inner = std::make_unique<ovak::VJSONLayoutDocument>(info->GetTable(), id, database);
        inner->SetShowAlertOnParsingError(false);
        if (!inner->ReadLayout(unsigned(-1), true))
            return false;
        // Changes to a project form are detected through the document's own time stamp check, so
        // the resource stamp is not used.
        fLoadedStamp = 0;
        fLoadedProject = std::move(inner);
        // When the page is already open, DoPageOpened has run without a document, so the pages are
        // opened here. The document has to be stored in its member first, because OpenInnerPages
        // works on the members.
        if (fInnerView.IsShown())
            OpenInnerPages(true);
        return true;
    }
    IDBResourceStore* store = lsub_StoreOf(database, id);
    if (store == nullptr)
        return false;
    VBlobWithPtr bytes;
    bool swap = false;
    if (store->GetResBlob(kFormResourceTypeFO8Z, id, false, bytes, &swap) != 0 || bytes.GetSize() == 0)
        return false;
    auto inner = std::make_unique<VIFFLayoutContent>();
    inner->SetFormID(id);
    // This link is what lets a subform nested in the inner form see its enclosing forms and stop
    // an endless nesting. The inner document refers to the host, which must therefore outlive it.
    inner->SetParentDocument(&inHost);
    VDB8ZTableProxy* table = info->GetTable();
    inner->SetFormTable(table != nullptr ? int16_t(table->GetTableNumber()) : 0);
    if (inner->ReadLayout(static_cast<const uint8_t*>(bytes.GetDataPtr()), size_t(bytes.GetSize())) != 0)
        return false;
    // The inner form's own subforms are looked up through this database, and the check for
    // enclosing forms compares it.
    inner->SetDatabase(database);
    // Cleared first because the result of the stamp call is ignored: the stamp of an earlier form
    // must not remain if none can be read.
    fLoadedStamp = 0;
    (void)store->GetResStamp(kFormResourceTypeFO8Z, id, fLoadedStamp);
    fLoaded = std::move(inner);
    if (fInnerView.IsShown())
        OpenInnerPages(true);
    return true;
}

// The pages are closed before the documents go, because closing them walks the objects of the
// loaded document. The view's frame is kept for the next load.
void SubformObject::UnloadSubform()
{
    OpenInnerPages(false);
    fLoaded.reset();
    fLoadedProject.reset();
}

// ---- The live view

void SubformObject::OpenInnerPages(bool inOpen)
{
    // Keeps opening and closing paired: a second request for the same state does nothing, so no
    // object is opened or closed twice.
    if (inOpen == fInnerPagesOpen)
        return;
    if (fLoadedProject) {
        // A project form opens its pages in the view as its editor would.
        fLoadedProject->SetDocumentView(inOpen ? fInnerView.Get() : nullptr);
        for (int page : {0, -1}) {
            if (inOpen)
                fLoadedProject->AttachLayoutObject(page);
            else
                fLoadedProject->DetachLayoutObject(page);
        }
    } else if (fLoaded) {
        // Page 0 lies beneath the current one, as in the form's own editor.
        const int16_t current = fLoaded->GetCurrentPage();
        // A form whose current page is 0 gets that page once only; with current page 2 the list is
        // 0 and 2.
        std::vector<int16_t> pages{0};
        if (current > 0)
            pages.push_back(current);
        for (const int16_t page : pages)
            for (LayoutObjectIterator it(fLoaded->GetFirstObject(page), false, true, false); it.GetCurrent() != nullptr;
                 it.Advance()) {
                if (inOpen)
                    it.GetCurrent()->DoPageOpened(page);
                else
                    it.GetCurrent()->DoPageClosed(page);
            }
    } else {
        return;   // nothing loaded: nothing to open
    }
    // Reached only when a document was there to open or close. With nothing loaded the flag stays
    // false, so a later LoadSubform can still open the pages.
    fInnerPagesOpen = inOpen;
}

// The frame is made once, at the first opening, and reused afterwards. The view is opened before
// the inner pages, which may be attached to it.
void SubformObject::DoPageOpened(short)
{
    if (fInnerView.Get() == nullptr) {
        const Rect& b = GetBounds();
        fInnerView.Set(std::make_unique<ovak::VFrame>(
                           VRect{double(b.left), double(b.top), double(b.right - b.left), double(b.bottom - b.top)}),
                       b);
    }
    fInnerView.PageOpened(nullptr, GetBounds());
    OpenInnerPages(true);
}

// Undoes DoPageOpened in reverse order, inner pages first, while the view they were opened in is
// still there.
void SubformObject::DoPageClosed(short)
{
    OpenInnerPages(false);
    fInnerView.PageClosed();
}

// The live view has a frame of its own, so it is moved along once the base class has taken the new
// bounds.
void SubformObject::SetBounds(const Rect& inBounds)
{
    LayoutObject::SetBounds(inBounds);
    fInnerView.FollowBounds(GetBounds());
}

// True means that the object has to be drawn again, not that a form was loaded: if the reload
// fails, the next drawing shows the message in its place.
bool SubformObject::ReloadSubformIfNecessary(const VIFFLayoutContent& inHost)
{
    if (fLoadedProject) {
        // A project form: when its form file was written since.
        if (!fLoadedProject->CheckDocumentTimeStamp())
            return false;
        UnloadSubform();
        (void)LoadSubform(inHost);
        return true;
    }
    if (!fLoaded)
        return true;   // drawn again, which tries to load it
    V8ZDatabase* database = fLoaded->GetDatabase() != nullptr ? fLoaded->GetDatabase() : inHost.GetDatabase();
    const uint32_t now = lsub_FormStamp(database, fLoaded->GetFormID());
    // Stamp 0 means the form is gone or cannot be read, and never counts as unchanged. With 7
    // loaded, 7 keeps the document, while 8 or 0 drops it and tries to load again.
    if (now == fLoadedStamp && now != 0)
        return false;
    UnloadSubform();
    (void)LoadSubform(inHost);
    return true;
}

// The scroll bars lie outside the object's bounds, so the full area is larger: if a bar were 15
// wide, an object 100 wide with a vertical bar would take 115. The vertical bar adds to the right
// side, the horizontal one to the bottom.
Rect SubformObject::GetFullBounds() const
{
    Rect full = fBounds;
    if ((fSubformFlags & (kFlag_VerticalBar | kFlag_HorizontalBar)) == 0)
        return full;
    const int16_t bar = vitheme::GetScrollBarSize();
    if ((fSubformFlags & kFlag_VerticalBar) != 0)
        full.right = int16_t(full.right + bar);
    if ((fSubformFlags & kFlag_HorizontalBar) != 0)
        full.bottom = int16_t(full.bottom + bar);
    return full;
}

// Draws in three layers: the form or a message clipped to the object, then the scroll bars, then
// the frame around both. inDH and inDV shift only the local rectangle, so the stored bounds do not
// change.
void SubformObject::DrawObject(VGraphicContext& ioContext, const VIFFLayoutContent* inHost, int inDH, int inDV)
{
    Rect rect = fBounds;
    rect.left = int16_t(rect.left + inDH);
    rect.right = int16_t(rect.right + inDH);
    rect.top = int16_t(rect.top + inDV);
    rect.bottom = int16_t(rect.bottom + inDV);
    VRect box;
    MacRectToVRect(rect, box);
    // Loading is put off until the first drawing, and a load that failed is tried again at each
    // later one.
    if (inHost != nullptr && !fLoaded && !fLoadedProject)
        (void)LoadSubform(*inHost);
    // The clipping covers only the inner form. It is undone before the bars and the frame are
    // drawn, as these reach beyond the box and would be cut off.
    ioContext.SaveContext();
    ioContext.ClipRect(box);
    if (fLoaded) {
        fLoaded->DrawPreview(ioContext, false, 1, true, nullptr, rect, rect.left, rect.top);
    } else if (fLoadedProject) {
        fLoadedProject->DrawPreview(ioContext, false, 1, true, false, rect, rect.left, rect.top, nullptr);
    } else {
        int message = 0;
        // Without a host there is no database or table from which to choose a message, so 0 is
        // passed on.
        if (inHost != nullptr)
            message = ovak::subformdrawing::NoFormMessage(
                inHost->GetDatabase(), GetCritRoot(*inHost), lsub_HostTable(*inHost),
                (fSubformFlags & kFlag_DetailOnly) != 0, fListForm, fDetailForm);
        ovak::subformdrawing::DrawNoFormMessage(ioContext, box, message, GetAppearance() == 0,
                                                inHost != nullptr ? inHost->GetDatabase() : nullptr);
    }
    (void)ioContext.RestoreContext();
    const Rect framed = ovak::subformdrawing::DrawFakeScrollBars(
        ioContext, rect, (fSubformFlags & kFlag_VerticalBar) != 0, (fSubformFlags & kFlag_HorizontalBar) != 0);
    // Appearance 0 draws no frame. Otherwise the frame takes the rectangle returned by the scroll
    // bar drawing rather than the object's own.
    if (GetAppearance() != 0) {
        VIObj frame;
        frame.Set8ZObjectType(23, false);
        frame.fKind = uint16_t(kVI_Area);
        frame.fInEditor = true;
        frame.SetFlag(kVI_FlagEnabled, true);
        frame.SetRect(framed);
        frame.SetDatabase(inHost != nullptr ? inHost->GetDatabase() : nullptr);
        frame.fHandler = VI_Manager::GetScreenHandler();
        frame.fStyle = uint16_t(GetAppearance());
        frame.VIDraw(&ioContext, 1);
    }
}

// Collects what the other BestSize overload needs: markers 1 and 2 of the form found, and the
// right edge of its preview. It may load the subform on the way, so it is not a plain query.
void SubformObject::BestSize(const VIFFLayoutContent& inHost, int16_t& outWidth, int16_t& outHeight)
{
    VIFFFormProperties markers;
    // Stays null when no form is found, and is passed on that way; otherwise it points at the
    // local markers, which live until the end of this method.
    const VIFFFormProperties* list = nullptr;
    if (VRefPtr<VFormInfo> info = AdoptRef(RetainFormInfo(inHost, false))) {
        markers.lineArray[1] = info->GetMarker(1);
        markers.lineArray[2] = info->GetMarker(2);
        list = &markers;
    }
    if (!fLoaded && !fLoadedProject)
        (void)LoadSubform(inHost);
    // With nothing loaded the right edge is 0.
    int16_t right = fLoaded ? fLoaded->GetPreviewBounds(false, 1, true).right : 0;
    if (fLoadedProject) {
        Rect bounds{0, 0, 0, 0};
        fLoadedProject->GetPreviewBounds(false, 1, true, &bounds);
        right = bounds.right;
    }
    BestSize(outWidth, outHeight, list, right);
}

// Keeps the top-left corner and moves the right and bottom edges to the proposed size. With
// fAutoSize at 0 the object keeps the size it was given.
void SubformObject::AutoResize(const VIFFLayoutContent& inHost)
{
    if (fAutoSize == 0)
        return;
    int16_t width = GetWidth(), height = GetHeight();
    BestSize(inHost, width, height);
    fBounds.right = int16_t(fBounds.left + width);
    fBounds.bottom = int16_t(fBounds.top + height);
}

// inTable is a plain table number here, 0 for a project form. It is stored negated, as GetCritRoot
// expects: dropping a form of table 5 stores -5.
void SubformObject::SetDroppedForm(const VIFFLayoutContent& inHost, int16_t inTable, const VString& inName)
{
    if (inTable == 0) {
        fTable = 0;
        fDetailForm = inName;
        fSubformFlags = uint16_t(fSubformFlags | kFlag_DetailOnly);
    } else {
        fTable = int16_t(-inTable);
        V8ZDatabase* database = inHost.GetDatabase();
        VDB8ZTableProxy* table = database != nullptr ? database->GetCritHandle(inTable) : nullptr;
        VRefPtr<VFormInfo> info =
            AdoptRef(table != nullptr ? lsub_RetainNamed(database->GetFormListOf(table), inName) : nullptr);
        // A list form fills the list name and clears the detail-only flag; with the flag left set,
        // RetainFormInfo would go on choosing the detail form.
        if (info && (info->GetType() == kLsub_ListScreen || info->GetType() == kLsub_ListPrinter)) {
            fListForm = inName;
            fSubformFlags = uint16_t(fSubformFlags & ~kFlag_DetailOnly);
        } else {
            fDetailForm = inName;
        }
    }
    // The old document must go before anything is measured, because LoadSubform does nothing while
    // one is loaded. AutoResize then loads the new form if the object sizes itself; otherwise the
    // next drawing does.
    UnloadSubform();
    fLoadedStamp = 0;
    AutoResize(inHost);
}

// A form found in another database, such as the application's project form shown for a component,
// can be displayed but not edited from this host.
bool SubformObject::IsFormEditable(const VIFFLayoutContent& inHost, bool inHostLocked, bool inForceDetail) const
{
    VRefPtr<VFormInfo> info = AdoptRef(RetainFormInfo(inHost, inForceDetail));
    return info && inHost.GetDatabase() != nullptr && info->GetDatabase() == inHost.GetDatabase() && !inHostLocked;
}

// inTable uses the signed convention of fTable and is stored as it is, unlike the plain number
// taken by SetDroppedForm. Both form names are cleared because they were chosen among the forms of
// the previous table.
void SubformObject::SetTable(const VIFFLayoutContent& inHost, int16_t inTable)
{
    fTable = inTable;
    fDetailForm.Clear();
    fListForm.Clear();
    UnloadSubform();
    fLoadedStamp = 0;
    AutoResize(inHost);
}

void SubformObject::SetFormName(const VIFFLayoutContent& inHost, bool inList, const VString& inName)
{
    (inList ? fListForm : fDetailForm) = inName;
    // The final LoadSubform is for objects that do not size themselves. Where AutoResize has
    // already loaded the form, that call returns at once.
    UnloadSubform();
    fLoadedStamp = 0;
    AutoResize(inHost);
    (void)LoadSubform(inHost);
}
