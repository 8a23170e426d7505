// The subform widget: its slots, the table and forms it names, the inner
// form loaded under the host's document (never one already showing it),
// its preview, best size, form drops and the undo of its form's names.
#include "formeditor/widgets/detail/VJsonWidgetSubform.h"

#include <algorithm>

#include "prefs/V8ZSettingsHelpers.h"
#include "database/IDBResourceStore.h"
#include "database/V8ZDatabase.h"
#include "database/VFormList.h"
#include "database/VDB8ZTableProxy.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/widgets/detail/VJsonWidgetDrawing.h"
#include "formeditor/widgets/detail/VJsonWidgetMoverScrap.h"
#include "forms/drawing/GCVI_Handler.h"
#include "forms/drawing/VIObj.h"
#include "forms/drawing/VI_ThemeTables.h"
#include "forms/model/VJSONFormKeys.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/records/VFormInfo.h"
#include "platform/core/VBlob.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VWindowAlignment.h"
#include "values/VLocalizedStrings.h"
#include "formeditor/widgets/detail/VJsonWidgets.h"

namespace ovak {

namespace {
namespace K = VJSONFormKeys;
constexpr unsigned char kSubformTypeUndefined = 5;
// The undo label of a form dropped on a subform.
constexpr ::LayoutObject::ObjectProperty kSubformDropUndoLabel = 41;
// The message shown for a detail form its table does not have.
constexpr int kSubformMessages = 8021, kSubformNoTableMessage = 46, kSubformNoFormMessage = 47;
// The form kinds of list forms, for the screen and for the printer.
constexpr int16_t kListFormScreen = 2, kListFormPrinter = 4;
// The markers of a form's header and body.
constexpr int kHeaderMarker = 1, kBodyMarker = 2;

// A null info or a form without a table is never a list form, so a project form counts as a detail
// form whatever its type is.
bool IsListForm(const VFormInfo* inInfo)
{
    return inInfo != nullptr && inInfo->GetTable() != nullptr &&
           (inInfo->GetType() == kListFormScreen || inInfo->GetType() == kListFormPrinter);
}
}   // namespace

namespace subformdrawing {

// Returns 0 when the form can be found, else the number of the message to show. With inDetailOnly
// only the detail name is looked up, and the table rules are passed over. Otherwise a null table,
// or the host's own table, gives 46 before any name is looked up, and a name missing from the
// table's list gives 47.
int NoFormMessage(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, VDB8ZTableProxy* inHostTable, bool inDetailOnly,
                  const VString& inListForm, const VString& inDetailForm)
{
    const VFormList* list = inDatabase != nullptr ? inDatabase->GetFormListOf(inTable) : nullptr;
    auto exists = [list](const VString& inName) {
        // The list's name search takes "@" as a wildcard: the form found
        // must have the very name asked for.
        const int32_t id = list != nullptr && !inName.IsEmpty() ? list->GetFormIDFromName(inName) : 0;
        VString found;
        // The found ID is turned back into a name and compared with the request. Asking for "Inv@"
        // may find the ID of "Invoice", but the names differ, so the form counts as missing. A
        // null list or an empty name gives ID 0 and stops here too.
        return id != 0 && list->GetFormNameFromID(id, found) && found.EqualToString(inName, false);
    };
    if (inDetailOnly)
        return exists(inDetailForm) ? 0 : kSubformNoFormMessage;
    if (inTable == nullptr || inTable == inHostTable)
        return kSubformNoTableMessage;
    // The list form's name goes first here; the detail name is checked only when there is no list
    // name.
    return exists(!inListForm.IsEmpty() ? inListForm : inDetailForm) ? 0 : kSubformNoFormMessage;
}

// Message 0 leaves the text empty, so only the outline is drawn, if asked for. The context's font
// is put back only when it was replaced; with no message font the text uses the current one.
void DrawNoFormMessage(VGraphicContext& ioContext, const VRect& inBox, int inMessage, bool inOutline,
                       V8ZDatabase* inDatabase)
{
    VString text;
    if (inMessage != 0)
        gs(text, kSubformMessages, inMessage);
    if (!text.IsEmpty()) {
        const VRefPtr<const VFont> previous(ioContext.GetFont());
        const VRefPtr<VFont> font(
            SettingsGeneral::RetainMessageFont(inDatabase != nullptr ? inDatabase->GetDatabaseSettings() : nullptr,
                                               kFontFaceNormal),
            false);
        if (font)
            ioContext.SetFont(font.Get());
        GCVI_Handler::DrawText(ioContext, text, inBox, AL_DEFAULT, AL_DEFAULT, 0x110, 0, nullptr);
        if (font)
            ioContext.SetFont(previous.Get());
    }
    if (inOutline) {
        ioContext.SetLineColor(VColor(0, 0, 0));
        ioContext.FrameRect(inBox);
    }
}

// The bars lie outside inRect, along its right and bottom edges, and the result is the rectangle
// that takes them in. With a bar size of 15 and a right edge at 200, the vertical bar covers 200
// to 215 and the result's right edge is 215.
Rect DrawFakeScrollBars(VGraphicContext& ioContext, const Rect& inRect, bool inVertical, bool inHorizontal)
{
    const short bar = vitheme::GetScrollBarSize();
    VRect box;
    MacRectToVRect(inRect, box);
    // Without a handler no bar is drawn, but the result still grows, so the frame keeps the same
    // size either way.
    GCVI_Handler* handler = VI_Manager::GetScreenHandler();
    Rect out = inRect;
    if (inVertical) {
        if (handler != nullptr) {
            VRect v{box.GetRight(), box.y, double(bar), box.height};
            handler->DrawFakeScrollBar(&ioContext, v);
        }
        out.right = int16_t(out.right + bar);
    }
    if (inHorizontal) {
        if (handler != nullptr) {
            // Measured from the original box, not from the grown result: with both bars shown, the
            // horizontal one stops where the vertical one begins and the corner between them stays
            // empty.
            VRect h{box.x, box.GetBottom(), box.width, double(bar)};
            handler->DrawFakeScrollBar(&ioContext, h);
        }
        out.bottom = int16_t(out.bottom + bar);
    }
    return out;
}

}   // namespace subformdrawing

VJsonWidgetSubform::VJsonWidgetSubform(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonLayoutObject(inDocument, inJSON)
{
    // Called by each constructor itself: while the base constructor runs, this class's slots do
    // not exist yet, so the base cannot set them up.
    _InitProperties();
}

VJsonWidgetSubform::VJsonWidgetSubform(VJSONLayoutDocument* inDocument)
    : VJsonLayoutObject(inDocument, VString("subform"))
{
    _InitProperties();
}

VJsonWidgetSubform::~VJsonWidgetSubform()
{
    // The inner form leaves its view before either goes.
    UnloadSubform();
    // The preview goes last. DetachDocument, which UnloadSubform runs, does nothing without a
    // preview, and the inner form would then keep a pointer to a view that is gone.
    fPreview.reset();
}

void VJsonWidgetSubform::_InitProperties()
{
    // The base slots come first, then each slot of this class gets its default and its JSON key. A
    // slot must pass through here before DoReadFromJson loads it.
    VJsonLayoutObject::_InitProperties();
    InitProp(fEvents, VJSONValue(), &K::events, true);
    InitProp(fTypeHint, kSubformTypeUndefined, &K::dataSourceTypeHint, true);
    InitProp(fDataSource, VString(), &K::dataSource, true);
    InitProp(fMethod, VString(), &K::method, true);
    InitProp(fFocusable, false, &K::focusable, true);
    InitProp(fHideFocusRing, false, &K::hideFocusRing, true);
    InitProp(fScrollbarHorizontal, e_sb_hidden, &K::scrollbarHorizontal, true);
    InitProp(fScrollbarVertical, e_sb_hidden, &K::scrollbarVertical, true);
    InitProp(fBorderStyle, e_border_none, &K::borderStyle, true);
    InitProp(fPrintFrame, VString("fixed"), &K::printFrame, true);
    InitProp(fDoubleClickInEmptyAreaAction, VJSONValue(VString()), &K::doubleClickInEmptyAreaAction, true);
    InitProp(fDoubleClickInRowAction, VJSONValue(VString()), &K::doubleClickInRowAction, true);
    InitProp(fEnterableInList, false, &K::enterableInList, true);
    InitProp(fSelectionMode, VString("none"), &K::selectionMode, true);
    InitProp(fListForm, VString(), &K::listForm, true);
    InitProp(fDetailForm, VString(), &K::detailForm, true);
    InitProp(fDeletableInList, false, &K::deletableInList, true);
    // The table is a JSON value because it may be a name or a number. The empty string is the
    // default, and GetCritRoot reads it as no table.
    InitProp(fTable, VJSONValue(VString()), &K::table, true);
}

// Only the properties are read here. The inner form they name is loaded later, by DoPageOpened, by
// the first DrawObject or by BestSize.
void VJsonWidgetSubform::DoReadFromJson()
{
    VJsonLayoutObject::DoReadFromJson();
    VJSONFormPropsAccessor& a = GetAccessor();
    for (VJSONLayoutProp* slot :
         {(VJSONLayoutProp*)&fTypeHint, (VJSONLayoutProp*)&fBorderStyle, (VJSONLayoutProp*)&fScrollbarVertical,
          (VJSONLayoutProp*)&fScrollbarHorizontal, (VJSONLayoutProp*)&fPrintFrame, (VJSONLayoutProp*)&fHideFocusRing,
          (VJSONLayoutProp*)&fFocusable, (VJSONLayoutProp*)&fDoubleClickInEmptyAreaAction,
          (VJSONLayoutProp*)&fDoubleClickInRowAction, (VJSONLayoutProp*)&fEnterableInList,
          (VJSONLayoutProp*)&fSelectionMode, (VJSONLayoutProp*)&fDeletableInList})
        slot->Load(a);
    widgetdrawing::LoadEvents(fEvents, a);
    // The formula context must be in place before the data source is loaded, which is why this
    // slot stands apart from the loops. Without a document both parts of the context are null.
    fDataSource.SetFormulaContext(GetDocument() != nullptr ? GetDocument()->GetDatabase() : nullptr,
                                  GetDocument() != nullptr ? GetDocument()->GetCritRoot() : nullptr);
    fDataSource.Load(a);
    for (VJSONLayoutProp* slot : {(VJSONLayoutProp*)&fMethod, (VJSONLayoutProp*)&fListForm,
                                  (VJSONLayoutProp*)&fDetailForm, (VJSONLayoutProp*)&fTable})
        slot->Load(a);
}

// ---- The table and the forms

VDB8ZTableProxy* VJsonWidgetSubform::GetCritRoot() const
{
    V8ZDatabase* database = GetDocument() != nullptr ? GetDocument()->GetDatabase() : nullptr;
    if (database == nullptr)
        return nullptr;
    const VJSONValue& value = fTable.Get();
    short table = 0;
    if (const VString* name = value.GetStringPtr()) {
        if (name->IsEmpty())
            return nullptr;
        table = database->FindTableNoByName(*name);
    } else if (value.IsNumber()) {
        // Clamped before the conversion, since turning a double that does not fit into a short is
        // undefined. 70000 becomes 32767, 3.7 becomes 3, and -5 becomes -1, which the test below
        // turns into no table.
        table = short(std::clamp(value.GetNumber(), -1.0, 32767.0));
    }
    return table >= 1 ? database->GetCritHandle(table) : nullptr;
}

void VJsonWidgetSubform::GetFormNameForDisplay(VString& outName) const
{
    // The detail form is the one shown, with the list form as fallback. The name may come out
    // empty; RetainNamedForm then returns null.
    outName = !fDetailForm.Get().IsEmpty() ? fDetailForm.Get() : fListForm.Get();
}

// Looks the name up in the forms of the current table, so the result depends on fTable as it
// stands at the call. The caller owns the returned reference and takes it with AdoptRef. An empty
// name, a missing database or a missing list gives null.
VFormInfo* VJsonWidgetSubform::RetainNamedForm(const VString& inName) const
{
    V8ZDatabase* database = GetDocument() != nullptr ? GetDocument()->GetDatabase() : nullptr;
    if (inName.IsEmpty() || database == nullptr)
        return nullptr;
    const VFormList* list = database->GetFormListOf(GetCritRoot());
    return list != nullptr ? list->RetainFormInfo(inName) : nullptr;
}

VFormInfo* VJsonWidgetSubform::RetainFormInfo() const
{
    VString name;
    GetFormNameForDisplay(name);
    return RetainNamedForm(name);
}

VFormInfo* VJsonWidgetSubform::RetainDetailFormInfo() const { return RetainNamedForm(fDetailForm.Get()); }

VFormInfo* VJsonWidgetSubform::RetainListFormInfo() const { return RetainNamedForm(fListForm.Get()); }

// A list form name counts only while the table resolves. Whether the form exists is not checked
// here; NoFormMessage does that when drawing.
bool VJsonWidgetSubform::HasListForm() const { return GetCritRoot() != nullptr && !fListForm.Get().IsEmpty(); }

bool VJsonWidgetSubform::IsFormEditable() const
{
    VRefPtr<VFormInfo> info = AdoptRef(RetainDetailFormInfo());
    // The list form is tried when the detail form is not named or not found. Either way the form
    // must belong to the host's own database, and a locked host document rules out editing.
    if (!info)
        info = AdoptRef(RetainListFormInfo());
    if (!info || GetDocument() == nullptr || info->GetDatabase() != GetDocument()->GetDatabase())
        return false;
    return !GetDocument()->IsLocked();
}

void VJsonWidgetSubform::SetDroppedForm(short inTable, const VString& inName)
{
    // The slots are set with a null command: the undo of a drop is recorded by HandleDrop before
    // it calls this.
    VJSONFormPropsAccessor& a = GetAccessor();
    // Table 0 stands for a project form. It can only be a detail form, so the table and the list
    // form go back to their defaults.
    if (inTable == 0) {
        fTable.Default(a);
        fListForm.Default(a);
        fDetailForm.Set(inName, a, nullptr);
        return;
    }
    // The table must be set before the form is looked up, because RetainNamedForm searches the
    // table that fTable names. In the other order the name would be sought among the old table's
    // forms and its kind could come out wrong.
    fTable.Set(VJSONValue(double(inTable)), a, nullptr);
    VRefPtr<VFormInfo> info = AdoptRef(RetainNamedForm(inName));
    if (IsListForm(info.Get()))
        fListForm.Set(inName, a, nullptr);
    else
        fDetailForm.Set(inName, a, nullptr);
}

// ---- The inner form

bool VJsonWidgetSubform::LoadSubform()
{
    // True means that this call loaded a form. False covers both a form already loaded and nothing
    // to load, so callers that only want the form present ignore the result.
    if (HasLoadedForm())
        return false;
    // Set before any check can fail, so that DrawObject does not search for a missing form again
    // at every drawing. UnloadSubform clears it to allow a new try.
    fLoadTried = true;
    VJSONLayoutDocument* host = GetDocument();
    VRefPtr<VFormInfo> info = AdoptRef(RetainFormInfo());
    if (host == nullptr || !info || info->GetFormID() == 0)
        return false;
    // A form showing itself, or shown by a form it shows, would never end.
    for (const VJSONLayoutDocument* document = host; document != nullptr; document = document->GetParentDocument())
        if (document->GetDatabase() == host->GetDatabase() && document->GetCritRoot() == info->GetTable() &&
            document->GetResourceID() == info->GetFormID())
            return false;
    // The loop check above covers both kinds of form. If form A shows B and B names A, the walk
    // from B goes up to its parent A, finds the same table and ID, and stops. A database without a
    // project keeps its forms as binary resources; otherwise the form is read as a JSON document.
    V8ZDatabase* database = host->GetDatabase();
    if (database != nullptr && database->GetProject() == nullptr)
        return LoadBinaryForm(*info);
    // The document stays local until it has been read, so a failed read leaves fLoaded empty and
    // drops the half-read form.
    auto inner = std::make_unique<VJSONLayoutDocument>(info->GetTable(), info->GetFormID(), database);
    inner->SetShowAlertOnParsingError(false);
    // The parent is set before the layout is read, so that a subform within the inner form can
    // walk up to this host when it checks for a loop.
    inner->SetParentDocument(host);
    if (!inner->ReadLayout(unsigned(-1), true))
        return false;
    fLoaded = std::move(inner);
    return true;
}

bool VJsonWidgetSubform::LoadBinaryForm(const VFormInfo& inInfo)
{
    // Neither the document nor the database is checked here: LoadSubform has made sure that both
    // exist.
    V8ZDatabase* database = GetDocument()->GetDatabase();
    IDBResourceStore* store = database->GetFirstResourceStore();
    if (store == nullptr)
        return false;
    VBlobWithPtr bytes;
    bool swap = false;
    StErrorDrop quiet;   // a form that does not read shows nothing
    if (store->GetResBlob(kFormResourceTypeFO8Z, inInfo.GetFormID(), false, bytes, &swap) != 0)
        return false;
    auto inner = std::make_unique<::VIFFLayoutContent>();
    // Both the resource call and this read report success as 0. On any other result fLoadedBinary
    // is left as it was.
    if (inner->ReadLayout(static_cast<const uint8_t*>(bytes.GetDataPtr()), size_t(bytes.GetSize())) != 0)
        return false;
    fLoadedBinary = std::move(inner);
    return true;
}

void VJsonWidgetSubform::UnloadSubform()
{
    // Detaching comes first because it needs the inner form and the preview alive. The preview
    // itself stays, ready for another form.
    DetachDocument();
    fLoaded.reset();
    fLoadedBinary.reset();
    fLoadTried = false;
}

void VJsonWidgetSubform::ReloadSubform()
{
    UnloadSubform();
    (void)LoadSubform();   // nothing to show is a state, not an error
    // Runs even when nothing was loaded: AttachDocument then clears the preview's document.
    AttachDocument();
}

void VJsonWidgetSubform::AttachDocument()
{
    if (!fPreview)
        return;
    // A binary form also ends here, since it lives in fLoadedBinary and has no document for the
    // view. DrawObject paints it directly.
    if (!fLoaded) {
        fPreview->SetDocument(nullptr);
        return;
    }
    // View and document are linked both ways before the layout objects are attached.
    // DetachDocument keeps the reverse order, so the objects leave while the link still stands.
    fLoaded->SetDocumentView(fPreview.get());
    fPreview->SetDocument(fLoaded.get());
    fLoaded->AttachLayoutObject(0);
    fLoaded->AttachLayoutObject(-1);
}

void VJsonWidgetSubform::DetachDocument()
{
    // The test on the preview's document makes a second call harmless: after the first one the
    // preview no longer shows fLoaded.
    if (!fLoaded || !fPreview || fPreview->GetDocument() != fLoaded.get())
        return;
    fLoaded->DetachLayoutObject(0);
    fLoaded->DetachLayoutObject(-1);
    fLoaded->SetDocumentView(nullptr);
    fPreview->SetDocument(nullptr);
}

// ---- The page

void VJsonWidgetSubform::DoPageOpened(short)
{
    if (fPreview)
        return;   // open already
    (void)LoadSubform();
    // The form may have been loaded already by a drawing before the page opened; AttachDocument
    // below links it to the new preview all the same.
    const Rect& b = GetBounds();
    VView* host = GetDocument() != nullptr ? GetDocument()->GetDocumentView() : nullptr;
    // The edges become an origin and a size: left 10, top 20, right 110, bottom 70 give x 10, y
    // 20, width 100, height 50.
    fPreview = std::make_unique<VJsonSubformView>(
        VRect{double(b.left), double(b.top), double(b.right - b.left), double(b.bottom - b.top)}, host);
    fPreview->SetVisible(true);
    AttachDocument();
}

void VJsonWidgetSubform::DoPageClosed(short)
{
    // The form is unloaded while the preview still exists, as in the destructor. A later drawing
    // without the page open loads it afresh and leaves it without a view.
    UnloadSubform();
    fPreview.reset();
}

void VJsonWidgetSubform::DoBoundsChanged(const Rect&)
{
    if (!fPreview)
        return;
    const Rect& b = GetBounds();
    // Only the view moves. The inner form does not depend on the widget's bounds, so it is not
    // loaded again.
    fPreview->SetBounds(VRect{double(b.left), double(b.top), double(b.right - b.left), double(b.bottom - b.top)},
                        false);
}

// ---- The property list

int VJsonWidgetSubform::DoCanHandleProperty(ObjectProperty inID)
{
    const int base = VJsonLayoutObject::DoCanHandleProperty(inID);
    // Any answer of the base class other than 1 is final; the rules below can only narrow a
    // property it accepts.
    if (base != 1)
        return base;
    switch (inID) {
        case kProp_HideFocusRing:
            return fFocusable.Get() ? 1 : -1;
        case kProp_PrintFrame:
        case kProp_SelectionMode:
        case kProp_EnterableInList:
        case kProp_DoubleClickInRowAction:
        case kProp_DoubleClickInEmptyAreaAction:
        case kProp_DeletableInList:
            // The properties build on one another: the list form needs a table, and these need a
            // list form. Clearing the table therefore turns off all of them at once.
            return HasListForm() ? 1 : 0;
        case kProp_ListForm:
            return GetCritRoot() != nullptr ? 1 : 0;
        default:
            return 1;
    }
}

// DoSetProperty uses the result without a null check, so each ID it passes here must have its
// case. The method and the events have no entry.
VJSONLayoutProp* VJsonWidgetSubform::GetOwnSlot(ObjectProperty inID)
{
    switch (inID) {
        case kProp_DataSourceTypeHint:
            return &fTypeHint;
        case kProp_ScrollbarVertical:
            return &fScrollbarVertical;
        case kProp_DataSource:
            return &fDataSource;
        case kProp_Focusable:
            return &fFocusable;
        case kProp_HideFocusRing:
            return &fHideFocusRing;
        case kProp_PrintFrame:
            return &fPrintFrame;
        case kProp_Table:
            return &fTable;
        case kProp_ListForm:
            return &fListForm;
        case kProp_DetailForm:
            return &fDetailForm;
        case kProp_SelectionMode:
            return &fSelectionMode;
        case kProp_EnterableInList:
            return &fEnterableInList;
        case kProp_DoubleClickInRowAction:
            return &fDoubleClickInRowAction;
        case kProp_DoubleClickInEmptyAreaAction:
            return &fDoubleClickInEmptyAreaAction;
        case kProp_DeletableInList:
            return &fDeletableInList;
        case kProp_ScrollbarHorizontal:
            return &fScrollbarHorizontal;
        case kProp_BorderStyle:
            return &fBorderStyle;
        default:
            return nullptr;
    }
}

void VJsonWidgetSubform::OwnSlotChanged(ObjectProperty inID)
{
    switch (inID) {
        case kProp_Focusable:
            AddOrRemoveFromEntryOrder();
            break;
        case kProp_Table:
        case kProp_ListForm:
        case kProp_DetailForm:
            // Only unloads. The next drawing loads the form that the new values name, since
            // unloading also clears fLoadTried.
            UnloadSubform();
            break;
        default:
            break;
    }
    VJsonLayoutObject::OwnSlotChanged(inID);
}

// Adds the properties that have to be saved along with inID, because changing it changes them or
// makes them stop applying. The detail form has no companions.
void VJsonWidgetSubform::GetUndoCompanions(ObjectProperty inID, std::vector<ObjectProperty>& ioIDs)
{
    const ObjectProperty kListProperties[] = {kProp_SelectionMode,
                                              kProp_EnterableInList,
                                              kProp_DeletableInList,
                                              kProp_DoubleClickInRowAction,
                                              kProp_DoubleClickInEmptyAreaAction,
                                              kProp_PrintFrame};
    switch (inID) {
        case kProp_Table:
            // A new table clears both names, the list form's even when no
            // table made it count: the undo brings both back.
            ioIDs.push_back(kProp_DetailForm);
            ioIDs.push_back(kProp_ListForm);
            // Without a table the list properties do not apply, as DoCanHandleProperty shows, so
            // there is nothing more to save.
            if (GetCritRoot() != nullptr)
                ioIDs.insert(ioIDs.end(), std::begin(kListProperties), std::end(kListProperties));
            break;
        case kProp_ListForm:
            ioIDs.insert(ioIDs.end(), std::begin(kListProperties), std::end(kListProperties));
            break;
        default:
            break;
    }
}

bool VJsonWidgetSubform::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                       bool& outRelayout)
{
    VJSONFormPropsAccessor& a = GetAccessor();
    switch (inID) {
        case kProp_DataSource: {
            fDataSource.Set(*ioCommand, a);
            SetDirtyForCompiler();
            outRefreshList = outRelayout = true;
            return ioCommand->GetError() == 0;
        }
        case kProp_ScrollbarVertical:
        case kProp_ScrollbarHorizontal:
            GetOwnSlot(inID)->Set(*ioCommand, a);
            outRefreshList = outRelayout = true;
            return true;
        case kProp_Focusable:
            fFocusable.Set(*ioCommand, a);
            // Called after the slot is set, so that the entry order follows the new value.
            AddOrRemoveFromEntryOrder();
            outRefreshList = outRelayout = true;
            return true;
        case kProp_Table: {
            // A boolean or any value that is no name or number is refused.
            const VJSONValue value = ioCommand->GetJSONValue();
            if (!value.IsString() && !value.IsNumber()) {
                // The refusal comes before any slot is touched: a value of true sets error 1 and
                // leaves the table and both names as they were.
                ioCommand->SetError(1);
                return true;
            }
            fTable.Set(value, a, ioCommand);
            // Form names belong to a table, so the old ones mean nothing under the new one. They
            // are cleared without the command, which carries the table's change alone.
            fListForm.Set(VString(), a, nullptr);
            fDetailForm.Set(VString(), a, nullptr);
            // Both names are empty by now, so this loads nothing: it takes the old form out of the
            // preview.
            ReloadSubform();
            outRefreshList = outRelayout = true;
            return true;
        }
        case kProp_ListForm:
        case kProp_DetailForm:
            GetOwnSlot(inID)->Set(*ioCommand, a);
            ReloadSubform();
            outRefreshList = outRelayout = true;
            return true;
        case kProp_DoubleClickInRowAction:
        case kProp_DoubleClickInEmptyAreaAction:
            // The cast holds because both IDs map to slots that carry a JSON value. Any other ID
            // added to this case must have a slot of the same type.
            static_cast<VJSONLayoutProp_VJSONValue*>(GetOwnSlot(inID))->Set(ioCommand->GetJSONValue(), a, ioCommand);
            return true;
        case kProp_DataSourceTypeHint:
        case kProp_HideFocusRing:
        case kProp_PrintFrame:
        case kProp_SelectionMode:
        case kProp_EnterableInList:
        case kProp_DeletableInList:
        case kProp_BorderStyle:
            GetOwnSlot(inID)->Set(*ioCommand, a);
            return true;
        default:
            return VJsonLayoutObject::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
    }
}

bool VJsonWidgetSubform::DoApplyUndoCommand(VJSONUndo_JSONProp& ioRecord)
{
    // The base class puts the old value back first; the reload below must see it. When a table and
    // its form names are undone in several records, each one reloads, and the last finds all the
    // values in place.
    const bool applied = VJsonLayoutObject::DoApplyUndoCommand(ioRecord);
    switch (ioRecord.GetID()) {
        case kProp_Table:
        case kProp_ListForm:
        case kProp_DetailForm:
            ReloadSubform();
            break;
        default:
            break;
    }
    return applied;
}

void VJsonWidgetSubform::DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    using Globals = LayoutEditor_Globals_JSONForm;
    switch (inID) {
        case kProp_DataSourceTypeHint:
            _UpdateChoiceList(ioCommand, VString("subform::dataSourceTypeHint"),
                              VJSONLayoutCommand::eChoiceList_Positions);
            return;
        case kProp_Table:
        case kProp_ListForm:
        case kProp_DetailForm: {
            // The forms of the subform's table, or the project forms.
            Globals* globals = GetContext();
            if (globals == nullptr || GetDocument() == nullptr || ioCommand == nullptr)
                return;
            VDB8ZTableProxy* table = GetCritRoot();
            // The lists fetched below depend on the table last given to the globals, so this must
            // come first. 0 stands for no table and so for the project forms.
            globals->Synchronize_SubformTable(table != nullptr ? table->GetTableNumber() : 0, *GetDocument());
            if (inID == kProp_Table) {
                VJsonLayoutObject::DoUpdateChoiceList(inID, ioCommand);
                return;
            }
            // A list form is chosen from the list forms alone. A detail form comes from the
            // table's forms, or from the project forms when there is no table.
            const char* list = inID == kProp_ListForm ? Globals::kSubformListForms
                               : table != nullptr     ? Globals::kSubformDetailForms
                                                      : Globals::kSubformProjectForms;
            ioCommand->SetChoiceListEx(globals->GetChoiceListEx(VString(list)), VJSONLayoutCommand::eChoiceList_Values,
                                       true, false);
            return;
        }
        default:
            VJsonLayoutObject::DoUpdateChoiceList(inID, ioCommand);
    }
}

// ---- Drawing and size

void VJsonWidgetSubform::InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                                     const VString* inTitle) const
{
    VJsonLayoutObject::InitVIParms(ioObj, inKind, inRect, inFormat, inTitle);
    // Set after the base call so that the subform's own border style is the one that stays.
    ioObj.fStyle = uint16_t(fBorderStyle.Get());
}

void VJsonWidgetSubform::DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY)
{
    // Drawn without its page open (a preview or a print of another page),
    // or after a drop: the first drawing loads the form.
    if (!HasLoadedForm() && !fLoadTried) {
        (void)LoadSubform();
        AttachDocument();
    }
    Rect rect = GetScreenRect(inEditor, inDX, inDY);
    GCSetupDrawing(ioContext);
    VRect box;
    MacRectToVRect(rect, box);
    ioContext.SaveContext();
    // The inner form may be larger than the widget; the clip cuts it at the widget's edges.
    ioContext.ClipRect(box);
    if (fLoaded) {
        fLoaded->DrawPreview(ioContext, false, 1, true, false, rect, rect.left, rect.top, nullptr);
    } else if (fLoadedBinary) {
        fLoadedBinary->DrawPreview(ioContext, false, 1, true, nullptr, rect, rect.left, rect.top);
    } else {
        V8ZDatabase* database = GetDocument() != nullptr ? GetDocument()->GetDatabase() : nullptr;
        const int message = subformdrawing::NoFormMessage(
            database, GetCritRoot(), GetDocument() != nullptr ? GetDocument()->GetCritRoot() : nullptr, !HasListForm(),
            fListForm.Get(), fDetailForm.Get());
        // The plain outline is asked for only when the widget has no border of its own, since the
        // border drawn further down would otherwise double it.
        subformdrawing::DrawNoFormMessage(ioContext, box, message, fBorderStyle == e_border_none, database);
    }
    (void)ioContext.RestoreContext();
    // Drawn after the context is restored: the bars lie outside the widget's rectangle, and the
    // clip would have cut them off.
    const Rect framed = subformdrawing::DrawFakeScrollBars(ioContext, rect, fScrollbarVertical == e_sb_visible,
                                                           fScrollbarHorizontal == e_sb_visible);
    if (fBorderStyle != e_border_none) {
        // With a border the rectangle grows to take in the bars, and the drag highlight below
        // follows it. Without one, both keep to the widget's own bounds.
        rect = framed;
        VIObj frame;
        frame.Set8ZObjectType(23, false);
        InitVIParms(frame, kVI_Area, rect, nullptr, nullptr);
        frame.fStyle = uint16_t(fBorderStyle.Get());
        frame.fForeColor = V8ZColor::sBlackColor;
        frame.VIDraw(&ioContext, 1);
    }
    GCRestoreDrawing(ioContext);
    if (IsDragHilited())
        DrawDragHilite(ioContext, inEditor, rect);
}

void VJsonWidgetSubform::BestSize(short& outWidth, short& outHeight) const
{
    // The current size is the fallback. If no form can be loaded the width stays as it is, and so
    // does the height unless the list form rule below has already changed it.
    outWidth = GetWidth();
    outHeight = GetHeight();
    bool rows = false;
    VRefPtr<VFormInfo> info = AdoptRef(RetainFormInfo());
    if (IsListForm(info.Get())) {
        // A list form shows whole rows below its header.
        const int header = info->GetMarker(kHeaderMarker), body = info->GetMarker(kBodyMarker);
        const int row = body - header;
        // The height is cut down to the header plus whole rows. With the header at 20, the body at
        // 40 and a current height of 150, a row is 20 high, (150 - 20) % 20 is 10, and the result
        // is 140: the header and six rows. Equal markers give a row of 0, which must not reach the
        // division.
        int height = std::max({int(outHeight), row + 59, body});
        if (row != 0)
            height -= (height - header) % row;
        outHeight = short(std::clamp(height, 0, 32767));
        rows = true;
    }
    // Measuring may have to load the inner form, which changes members although the method is
    // const. The form stays loaded for later drawings.
    auto* self = const_cast<VJsonWidgetSubform*>(this);
    if (!self->HasLoadedForm())
        (void)self->LoadSubform();
    Rect bounds{0, 0, 0, 0};
    if (self->fLoaded)
        self->fLoaded->GetPreviewBounds(false, 1, true, &bounds);
    else if (self->fLoadedBinary)
        bounds = self->fLoadedBinary->GetPreviewBounds(false, 1, true);
    else
        return;
    outWidth = bounds.right;
    // For a list form only the width comes from the inner form; the height keeps its whole rows.
    if (!rows)
        outHeight = bounds.bottom;
}

// ---- Drops

bool VJsonWidgetSubform::AllowDrop(const VScrap* inScrap, Point, bool) const
{
    int table = 0;
    VString name;
    if (inScrap == nullptr || !widgetscrap::GetDraggedForm(*inScrap, table, name))
        return false;
    // The host form is never its own subform.
    const VJSONLayoutDocument* host = GetDocument();
    if (host == nullptr)
        return true;
    VDB8ZTableProxy* hostTable = host->GetCritRoot();
    V8ZDatabase* database = host->GetDatabase();
    // A project form has table 0 and so a null handle here, which matches a host that has no table
    // either. Dropping the project form "Main" on itself is therefore refused by its name. Longer
    // loops are not looked for here; LoadSubform stops those.
    VDB8ZTableProxy* dropped = table > 0 && database != nullptr ? database->GetCritHandle(short(table)) : nullptr;
    return !(dropped == hostTable && name.EqualToString(host->GetName(), true));
}

bool VJsonWidgetSubform::HandleDrop(const VScrap& inScrap, Point inWhere)
{
    // Comes before the checks, so that a refused drop ends the drag state too.
    DragLeave();
    int table = 0;
    VString name;
    if (!AllowDrop(&inScrap, inWhere, false) || !widgetscrap::GetDraggedForm(inScrap, table, name))
        return false;
    if (VJSONLayoutDocument* document = GetDocument()) {
        document->StartUndoCommand(kSubformDropUndoLabel);
        // Recorded before SetDroppedForm changes the slots, while they still hold the old values.
        // GetUndoCompanions names both forms as companions of the table. Without a document the
        // drop goes ahead with no undo.
        document->AddUndoCommand(CreateUndoCommand(kProp_Table));
    }
    SetDroppedForm(short(table), name);
    UnloadSubform();
    return true;
}

void widgetkind_Subform()
{
    // The name must be the one the document constructor hands to the base class, so that a new
    // widget and one read from JSON are of the same kind.
    VJsonWidgets::RegisterWidget<VJsonWidgetSubform>("subform", 11, 100, VJsonWidgets::kBestSize);
}

}   // namespace ovak
