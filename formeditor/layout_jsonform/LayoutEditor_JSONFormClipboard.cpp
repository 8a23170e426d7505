// The project form editor's clipboard and drops: copy, cut, paste and clear
// through the form document (whose copies carry the objects as JSON with
// their method files and the files they reference), a picture pasted as a
// static picture widget, and what a drop creates: the objects of another
// project form, a subform for a form folder dragged from the Explorer,
// inputs for dragged fields, a picture or a text object.
#include <algorithm>
#include <filesystem>
#include <vector>

#include "project/V8ZProject.h"
#include "project/VFileNameEncoding.h"
#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/detail/VLayoutClipboard.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "formeditor/widgets/detail/VJsonWidgetInput.h"
#include "formeditor/widgets/detail/VJsonWidgetMoverScrap.h"
#include "formeditor/widgets/detail/VJsonWidgetStaticPicture.h"
#include "formeditor/widgets/detail/VJsonWidgetSubform.h"
#include "forms/runtime/VFormDragDrop.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/core/VFolder.h"
#include "platform/core/VValueBag.h"
#include "platform/gui/VScrap.h"
#include "platform/gui/VSound.h"

namespace ovak {

namespace {

namespace fs = std::filesystem;

constexpr VUndoLayout::UndoSTRID kUndoClear = 1, kUndoCut = 2, kUndoPaste = 4;
// Tool kinds are translated by ObjectKindFromToolKind before they reach CreateNewObject; an object
// kind such as kKindPicture is handed to it directly.
constexpr int kToolSubform = 60, kToolText = 20;
constexpr int kKindPicture = 5, kKindText = 7;

// A null scrap stands for the public scrap, so the menu commands and a caller with its own scrap
// share the same code.
VScrap& ScrapOr(VScrap* inScrap) { return inScrap != nullptr ? *inScrap : VScrap::GetPublicScrap(); }
const VScrap& ScrapOr(const VScrap* inScrap) { return inScrap != nullptr ? *inScrap : VScrap::GetPublicScrap(); }

// A form copy of either editor carries its editor bag.
bool HasEditorBag(const VScrap& inScrap) { return inScrap.IsDataAvailable(VString(kLayoutScrapKindEditor)); }

bool HasJSONObjects(const VScrap& inScrap) { return inScrap.IsDataAvailable(VString(kLayoutScrapKindObjectJSON)); }

// The canonical text of a folder, empty when it does not exist.
std::string CanonicalFolder(const std::string& inPath)
{
    // The error_code overload reports a missing folder instead of throwing. Symbolic links and dot
    // segments are resolved, so two spellings of one folder compare equal as text.
    std::error_code ec;
    fs::path path = fs::canonical(inPath, ec);
    return ec ? std::string() : path.lexically_normal().string();
}

// The input widget's value kind and provisional height for a field kind.
void DroppedFieldKind(unsigned char inFieldKind, int& outTypeKind, short& outHeight)
{
    // A height of 10 holds unless the case below raises it, and a type of -1 tells the caller to
    // leave the widget's own value kind alone. Field kind 2 gives type 33 and height 10; field
    // kind 3 gives type 10 and height 150.
    outHeight = 10;
    switch (inFieldKind) {
        case 0:
        case 2:
        case 33:
            outTypeKind = 33;
            break;
        case 1:
        case 35:
            outTypeKind = 1;
            break;
        case 3:
        case 10:
            outTypeKind = 10;
            outHeight = 150;
            break;
        case 4:
        case 6:
        case 11:
        case 38:
            outTypeKind = inFieldKind;
            break;
        case 8:
        case 9:
        case 25:
            outTypeKind = 9;
            break;
        default:
            outTypeKind = -1;
            break;
    }
}

// Gives the object its best size with its top-left corner at the given form point. Rect takes top,
// left, bottom, right: left 20, top 30 and a best size of 100 by 15 give Rect{30, 20, 45, 120}.
// Content that affects the size has to be set before this call.
void BestSizeAt(VJsonLayoutObject& ioObject, short inLeft, short inTop)
{
    short width = 0, height = 0;
    ioObject.BestSize(width, height);
    ioObject.SetBounds(Rect{inTop, inLeft, short(inTop + height), short(inLeft + width)});
    ioObject.Bounds2Props();
}

}   // namespace

// ---- Clipboard

bool LayoutEditor_JSONForm::CanPaste(const VScrap* inScrap) const
{
    const VScrap& scrap = ScrapOr(inScrap);
    if (HasJSONObjects(scrap))
        return true;
    // A form copy without object JSON is refused here even when it also offers a picture, the same
    // rule that DoPaste applies.
    return scrap.IsPictureAvailable() && !HasEditorBag(scrap);
}

bool LayoutEditor_JSONForm::DoCopy(VScrap* inScrap, bool)
{
    if (fDocument == nullptr)
        return false;
    VScrap& scrap = ScrapOr(inScrap);
    return fDocument->CopyLayoutObjectToScrap(&scrap, true);
}

// The copy comes first, and a failed copy stops the cut, so nothing is deleted that did not reach
// the scrap. On a locked form the copy is still made, but the objects stay and the result is
// false.
bool LayoutEditor_JSONForm::DoCut(bool)
{
    if (fDocument == nullptr || !DoCopy(nullptr))
        return false;
    if (IsLocked())
        return false;
    return DelObjects(kUndoCut);
}

bool LayoutEditor_JSONForm::DoClear()
{
    if (IsLocked())
        return false;
    return DelObjects(kUndoClear);
}

// Shared by cut and clear, which differ in the undo title they pass. The host and the menus are
// refreshed after a successful deletion, because the selection they show has gone.
bool LayoutEditor_JSONForm::DelObjects(int inUndoTitle)
{
    if (fDocument == nullptr || IsLocked())
        return false;
    // Objects still being built are finished before the deletion, which also clears fBuilding and
    // fBuiltObject; otherwise these would go on pointing at objects taken out of the form.
    if (fBuilding != nullptr && fBuilding->IsSelected())
        FinishLayoutBuilding(fBuilding);
    if (fBuiltObject != nullptr && fBuiltObject->IsSelected())
        FinishObjectBuilding();
    CancelTracking();
    if (!fDocument->DelObjects(inUndoTitle))
        return false;
    DocumentChanged();
    if (fHost != nullptr)
        fHost->UpdateFromSelection();
    UpdateMenusAndTools();
    return true;
}

// Puts one object at a time into building mode. The refusals come before FinishObjectBuilding, so
// a request for a null, locked or unsuitable object leaves the current one in building mode, and a
// second request for the same object does nothing.
void LayoutEditor_JSONForm::BeginObjectBuilding(VJsonLayoutObject* inObject, Point inFormPoint)
{
    if (inObject == nullptr || inObject == fBuiltObject || IsLocked() || !inObject->IsLayoutBuildable(this))
        return;
    FinishObjectBuilding();
    fBuiltObject = inObject;
    inObject->BeginLayoutBuilding(this, &inFormPoint);
    RedrawContent(false);
}

void LayoutEditor_JSONForm::FinishObjectBuilding()
{
    // The field is cleared before the object is told to finish, so a nested call finds nothing
    // left to do. An object that has already left building mode is just forgotten.
    VJsonLayoutObject* built = fBuiltObject;
    fBuiltObject = nullptr;
    if (built == nullptr || !built->IsBeingBuilt())
        return;
    built->FinishLayoutBuilding(this);
    RedrawContent(false);
}

// Acts on the object held in fBuilding and ignores any other, so a late or repeated call is
// harmless. This is separate from fBuiltObject, which FinishObjectBuilding handles.
void LayoutEditor_JSONForm::FinishLayoutBuilding(VJsonLayoutObject* inObject)
{
    if (inObject == nullptr || inObject != fBuilding)
        return;
    fBuilding = nullptr;
    inObject->Bounds2Props();
    InvalObject(inObject, 4);
}

void LayoutEditor_JSONForm::DoSelectAll(bool)
{
    if (fDocument == nullptr)
        return;
    fDocument->SelectAll();
    RedrawContent(false);
    if (fHost != nullptr)
        fHost->UpdateFromSelection();
}

// Tries the document's own paste first and falls back to a picture widget when that fails. The
// result is true once something has been pasted, and a locked form is left untouched.
bool LayoutEditor_JSONForm::DoPaste(VScrap* inScrap, bool)
{
    if (fDocument == nullptr || IsLocked())
        return false;
    VScrap& scrap = ScrapOr(inScrap);
    CancelTracking();
    if (fDocument->DoPaste(&scrap, nullptr)) {
        DocumentChanged();
        Intf_Update();
        return true;
    }
    // A form copy never turns into a picture here, even when its objects
    // could not be pasted.
    const bool picture = (scrap.IsPictureAvailable() && !HasEditorBag(scrap)) ||
                         scrap.IsDataAvailable(VString(SCRAP_KIND_VPICTURE_PROXY));
    if (!picture)
        return false;
    // The widget comes back at the form's origin in its best size, so its bounds serve here just
    // to supply width and height.
    VJsonLayoutObject* widget = CreateStaticPictureWidgetFromScrap(scrap);
    if (widget == nullptr)
        return false;
    // In the middle of the visible part of the form.
    const Rect bounds = widget->GetBounds();
    const short width = short(bounds.right - bounds.left), height = short(bounds.bottom - bounds.top);
    // The visible area is in screen coordinates and has to be converted before it is compared with
    // form coordinates.
    Rect visible{int16_t(fContent.y), int16_t(fContent.x), int16_t(fContent.GetBottom()), int16_t(fContent.GetRight())};
    ScreenToForm(&visible);
    // Twice the centre minus the width, halved, gives the left edge: visible 100 to 700 and width
    // 200 give (800 - 200) / 2 = 300, so the widget spans 300 to 500. A widget larger than the
    // view could land at a negative position, which the maximum turns into 0.
    const short left = short(std::max<int>(0, (visible.left + visible.right - width) / 2));
    const short top = short(std::max<int>(0, (visible.top + visible.bottom - height) / 2));
    widget->SetBounds(Rect{top, left, short(top + height), short(left + width)});
    widget->Bounds2Props();
    fDocument->PasteLayoutObjects(widget, false);
    DocumentChanged();
    Intf_Update();
    return true;
}

// Builds the widget without choosing its final place: DoPaste centres it in the view and
// CreateDroppedObjects centres it on the mouse. Null means that no widget could be made.
VJsonLayoutObject* LayoutEditor_JSONForm::CreateStaticPictureWidgetFromScrap(VScrap& ioScrap)
{
    if (fDocument == nullptr)
        return nullptr;
    VRefPtr<V8ZPictureProxy> proxy(V8ZPictureProxy::CreateFromScrap(ioScrap, fDocument->GetDatabase(), true), false);
    if (!proxy)
        return nullptr;
    const bool byReference = proxy->GetKind() == V8ZPictureProxy::kKind_Path;
    // A proxy of the path kind is enough by itself, since the widget will refer to it by URL. Any
    // other kind needs actual picture data, and this is checked before the widget is created so
    // that a refusal leaves no widget behind.
    if (!byReference && !VJsonLayoutObject::ScrapHasPicture(ioScrap))
        return nullptr;
    auto* widget =
        dynamic_cast<VJsonWidgetStaticPicture*>(fDocument->CreateNewObject(kKindPicture, Point{0, 0}, false, false));
    if (widget == nullptr)
        return nullptr;
    if (byReference) {
        widget->SetPictureProxyURL(proxy->GetURL());
    } else {
        // Stored as a file of the form named after the widget; without it
        // the widget stays without a picture.
        VString path;
        if (widget->CreateLocalPictureFromScrap(ioScrap, widget->GetName(), path))
            widget->SetPictureFileSystemURL(path);
    }
    // Sized after the picture is assigned, so that BestSize can take it into account.
    BestSizeAt(*widget, 0, 0);
    return widget;
}

// Pastes objects given directly as JSON, without going through a scrap. Nothing changes, and the
// form is not marked dirty, when the JSON yields no objects.
void LayoutEditor_JSONForm::cmd_PasteLayoutObjects(VJSONObject* inObjects, VJSONObject* inSecond)
{
    if (fDocument == nullptr || inObjects == nullptr || inSecond == nullptr || IsLocked())
        return;
    ::LayoutObject* chain = fDocument->GetLayoutObjectsFromJSON(inObjects, true, true);
    if (chain == nullptr)
        return;
    fDocument->PasteLayoutObjects(chain, true);
    SetDirty(true);
    RedrawContent(false);
}

// ---- Drops

bool LayoutEditor_JSONForm::GetFormFromScrap(V8ZDatabase* inDatabase, const VScrap* inScrap, VDB8ZTableProxy** outTable,
                                             VString* outName)
{
    // Reduces the first dragged file to a form folder, then looks for the forms folder that holds
    // it. For Forms/Invoice/form.8ZForm the folder is Invoice and its parent Forms is compared
    // with the forms folder of table 0 and then of each table. Further files in the scrap are
    // ignored.
    VFilePath first;
    if (inDatabase == nullptr || inScrap == nullptr || inDatabase->GetProject() == nullptr ||
        !inScrap->GetFirstFilePath(first))
        return false;
    std::string path = first.GetPath().ToStdString();
    // A path ending in a slash has an empty file name in std::filesystem, so trailing slashes go
    // first; the root path itself is kept.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) {
        if (fs::path(path).extension() != ".8ZForm")
            return false;
        path = fs::path(path).parent_path().string();
    }
    if (!fs::is_directory(path, ec))
        return false;
    const std::string folder = CanonicalFolder(path);
    if (folder.empty())
        return false;
    const fs::path form(folder);
    const std::string parent = form.parent_path().string();
    V8ZProject* project = inDatabase->GetProject();
    // A forms folder that does not exist gives an empty text, which cannot equal the parent of a
    // canonical path. AdoptRef takes over the retained reference and releases it at the end of
    // each call.
    auto matches = [&](int16_t inTable) {
        VRefPtr<VFolder> forms = AdoptRef(project->RetainFormsFolder(inTable, eCheckNone));
        return forms && CanonicalFolder(forms->GetPath().GetPath().ToStdString()) == parent;
    };
    VDB8ZTableProxy* table = nullptr;
    bool found = matches(0);
    // Table 0, the project forms, has been tried already, so the loop starts at 1 and stops at the
    // first match. Numbers without a table proxy are skipped.
    for (short t = 1; !found && t <= inDatabase->GetLastTableNo(); ++t) {
        VDB8ZTableProxy* proxy = inDatabase->GetCritHandle(t);
        if (proxy != nullptr && matches(t)) {
            found = true;
            table = proxy;
        }
    }
    if (!found)
        return false;
    // The outputs are written on success alone. A null table with a true result means a project
    // form, not a failure.
    if (outTable != nullptr)
        *outTable = table;
    if (outName != nullptr)
        *outName = DecodeReservedFileCharacters(VString(form.filename().string().c_str()));
    return true;
}

// An editor bag decides the answer by itself; the tests for form folders, pictures and text are
// reached when there is none.
bool LayoutEditor_JSONForm::DoCanAcceptDrag(const VScrap* inScrap) const
{
    if (fDocument == nullptr || inScrap == nullptr)
        return false;
    VValueBag bag;
    if (inScrap->IsDataAvailable(VString(kLayoutScrapKindEditor))) {
        if (!inScrap->GetBag(VString(kLayoutScrapKindEditor), bag))
            return false;
        VString source;
        // Objects dragged from this very document are refused, so the drop code handles objects of
        // other forms. A bag without a source path is accepted if it comes from an object library.
        if (bag.GetString(VValueBag::StKey("form_json_filepath"), source))
            return !source.EqualToStringRaw(fDocument->GetDocumentPath().GetPath()) && HasJSONObjects(*inScrap);
        return inScrap->IsDataAvailable(VString(SCRAP_KIND_OBJECT_LIBRARY)) && HasJSONObjects(*inScrap);
    }
    VDB8ZTableProxy* table = nullptr;
    VString name;
    if (GetFormFromScrap(fDocument->GetDatabase(), inScrap, &table, &name)) {
        // A form is not accepted as a subform of itself. In that case the picture and text tests
        // below still have their say.
        if (table != fDocument->GetCritRoot() || !name.EqualToString(fDocument->GetName(), true))
            return true;
    }
    return inScrap->IsPictureAvailable() || inScrap->IsTextAvailable();
}

::LayoutObject* LayoutEditor_JSONForm::CreateDroppedObjects(Point inScreenPoint, const VScrap& inScrap, bool inPreview)
{
    // Returns the head of a chain of new objects, which DoReceiveDrag then hands to
    // PasteLayoutObjects. The kinds are tried in a fixed order, JSON objects, form folder, fields,
    // picture, text, and the first that yields something wins.
    if (fDocument == nullptr || IsLocked())
        return nullptr;
    Point at = inScreenPoint;
    ScreenToForm(&at);
    if (HasJSONObjects(inScrap) && !(inPreview && inScrap.IsDataAvailable(VString(SCRAP_KIND_OBJECT_LIBRARY)))) {
        ::LayoutObject* chain = fDocument->GetLayoutObjectsFromScrap(inScrap);
        return chain;
    }
    VDB8ZTableProxy* table = nullptr;
    VString name;
    if (inScrap.IsFileAvailable() && GetFormFromScrap(fDocument->GetDatabase(), &inScrap, &table, &name)) {
        auto* subform = dynamic_cast<VJsonWidgetSubform*>(
            fDocument->CreateNewObject(ObjectKindFromToolKind(kToolSubform), at, false, false));
        if (subform == nullptr)
            return nullptr;
        subform->SetDroppedForm(table != nullptr ? table->GetTableNo() : 0, name);
        (void)layouteditor_SetBorderStyle(*subform, VJsonLayoutObject::e_border_sunken, false);
        // These 100 by 100 bounds are provisional: BestSizeAt replaces them but keeps the drop
        // point as the corner.
        subform->SetBounds(Rect{at.v, at.h, short(at.v + 100), short(at.h + 100)});
        BestSizeAt(*subform, at.h, at.v);
        return subform;
    }
    if (widgetscrap::HasDraggedFields(inScrap)) {
        std::vector<int> tables, fields;
        widgetscrap::GetDraggedFields(inScrap, tables, fields);
        ::LayoutObject* first = nullptr;
        ::LayoutObject* last = nullptr;
        // The top is counted from the drop point, and each input starts 10 below the previous one.
        // With a drop at 200 and a first input 20 high, that input spans 200 to 220; the next top
        // is 220 - 200 + 10 = 30, so it starts at 230.
        short top = 0;
        V8ZDatabase* database = fDocument->GetDatabase();
        for (size_t i = 0; i < tables.size(); ++i) {
            // A field whose table or widget cannot be had is skipped without leaving a gap,
            // because the spacing and the chain follow the last input that was made.
            VDB8ZTableProxy* proxy = database != nullptr ? database->GetCritHandle(short(tables[i])) : nullptr;
            if (proxy == nullptr)
                continue;
            auto* input = dynamic_cast<VJsonWidgetInput*>(fDocument->CreateNewObject(13, Point{0, 0}, false, false));
            if (input == nullptr)
                continue;
            VString tableName, fieldName;
            VDB8ZTableProxy::GetName(proxy, tableName);
            VDB8ZTableProxy::GetFieldName(proxy, short(fields[i]), fieldName);
            // The data source has the form [Table]Field, for example [Orders]Total.
            VString source("[");
            source.AppendString(tableName);
            source.AppendCString("]");
            source.AppendString(fieldName);
            input->SetDataSource(source);
            int typeKind = -1;
            short height = 10;
            DroppedFieldKind(VDB8ZTableProxy::GetFieldKind(proxy, short(fields[i]), nullptr, false), typeKind, height);
            if (typeKind >= 0)
                input->SetDataSourceTypeKind((unsigned char)typeKind);
            if (last != nullptr)
                top = short(last->GetBounds().bottom - at.v + 10);
            // The width of 150 and the height for the field kind are in place before BestSize is
            // asked; the drop point is added when the final bounds are set.
            input->SetBounds(Rect{top, 0, short(top + height), 150});
            short width = 0, best = 0;
            input->BestSize(width, best);
            input->SetBounds(Rect{short(top + at.v), at.h, short(top + best + at.v), short(at.h + width)});
            input->Bounds2Props();
            if (last == nullptr)
                first = input;
            else
                last->SetNextObject(input);
            last = input;
        }
        // When not one input could be made, the drop goes on to the picture and text cases.
        if (first != nullptr)
            return first;
    }
    // A preview ends here, since making a picture widget can store a file in the form, which must
    // not happen while the mouse is still moving.
    if (inPreview)
        return nullptr;
    if (VJsonLayoutObject::ScrapHasPicture(inScrap)) {
        // The picture method takes a scrap it may change, so it gets a copy of the constant one.
        VScrap copy(inScrap);
        VJsonLayoutObject* widget = CreateStaticPictureWidgetFromScrap(copy);
        if (widget != nullptr) {
            const Rect b = widget->GetBounds();
            const short width = short(b.right - b.left), height = short(b.bottom - b.top);
            // The widget is centred on the mouse. At 300 with a width of 101, half the width is 50
            // in integers, so it spans 250 to 351.
            const short left = short(at.h - width / 2), top = short(at.v - height / 2);
            widget->SetBounds(Rect{top, left, short(top + height), short(left + width)});
            widget->Bounds2Props();
            return widget;
        }
    }
    VString text;
    if (inScrap.GetText(text) && !text.IsEmpty()) {
        VJsonLayoutObject* object = fDocument->CreateNewObject(ObjectKindFromToolKind(kToolText), at, false, false);
        if (object == nullptr)
            return nullptr;
        constexpr ::LayoutObject::ObjectProperty kTextProperty = 242;
        VJSONLayoutCommand title(kTextProperty);
        // The text is set before BestSizeAt so that the object is measured with its content.
        title.SetValue(VJSONValue(text), true);
        bool refresh = false, relayout = false;
        (void)object->SetProperty(kTextProperty, &title, refresh, relayout);
        BestSizeAt(*object, at.h, at.v);
        return object;
    }
    return nullptr;
}

bool LayoutEditor_JSONForm::DoReceiveDrag(Point inScreenPoint, const VScrap& inScrap)
{
    if (fDocument == nullptr || IsLocked() || !DoCanAcceptDrag(&inScrap))
        return false;
    CancelTracking();
    // Without object JSON the new objects are already placed at the mouse, so they are pasted as
    // they are. Object JSON goes through the document's paste instead, and the pasted objects are
    // moved afterwards.
    if (!HasJSONObjects(inScrap)) {
        ::LayoutObject* chain = CreateDroppedObjects(inScreenPoint, inScrap, false);
        if (chain == nullptr)
            return false;
        fDocument->PasteLayoutObjects(chain, false);
        DocumentChanged();
        Intf_Update();
        return true;
    }
    VScrap scrap(inScrap);
    std::vector<VJsonLayoutObject*> pasted;
    if (fDocument->DoPaste(&scrap, &pasted) && !pasted.empty()) {
        // Finds the top-left corner of the group; the right and bottom edges are not needed for
        // the move.
        Rect all = pasted.front()->GetBounds();
        for (VJsonLayoutObject* object : pasted) {
            const Rect& b = object->GetBounds();
            all.left = std::min(all.left, b.left);
            all.top = std::min(all.top, b.top);
        }
        // Point holds v before h, and the flag of ScreenToForm selects the horizontal axis when
        // true.
        Point at{ScreenToForm(inScreenPoint.v, false), ScreenToForm(inScreenPoint.h, true)};
        // One offset for the whole group keeps the objects' relative positions. Lefts of 40 and 90
        // dropped at 100 give an offset of 60, so they end at 100 and 150.
        const short dh = short(at.h - all.left), dv = short(at.v - all.top);
        if (dh != 0 || dv != 0)
            for (VJsonLayoutObject* object : pasted)
                object->Move(dh, dv);
        DocumentChanged();
        Intf_Update();
        return true;
    }
    RedrawContent(false);
    return false;
}

}   // namespace ovak
