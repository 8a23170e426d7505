// The clipboard of binary forms and their previews: copied objects go on
// the scrap as an "OBJS" form with the source's identity and a picture (a
// single picture object's own, else a preview of the copy); pasting reads
// them back, asks once about layers that cannot be selected, and names
// them uniquely. Previews draw a page or the selection into a bitmap and
// give it as a PNG picture.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>

#include "database/IDBResourceStore.h"
#include "database/V8ZDatabase.h"
#include "formeditor/objects/VLayoutTabulon.h"
#include "formeditor/objects/VLayoutWrite.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"
#include "forms/binary/VIFFDescriptionBags.h"
#include "forms/drawing/VIObj.h"
#include "forms/model/VLayoutObjectDrawingSpec.h"
#include "forms/model/VLayoutObjectFontSpec.h"
#include "forms/objects/VFormObject_Shape.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/objects/framed/VFromObject_StaticPicture.h"
#include "forms/records/VFormRecords.h"
#include "forms/runtime/VFormDragDrop.h"
#include "language/tokens/V8ZTokens.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/core/VBlob.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VValueBag.h"
#include "platform/engine/DB8Z.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VPictureData.h"
#include "platform/graphics/VPictureDrawSettings.h"
#include "platform/graphics/VTextLayout.h"
#include "platform/gui/VAlert.h"
#include "platform/gui/VScrap.h"
#include "platform/mac/IFFChunks.h"
#include "values/VLocalizedStrings.h"

namespace {

VIFFLayoutContent::TransferHooks& lclp_TransferHooks()
{
    static VIFFLayoutContent::TransferHooks sHooks;
    return sHooks;
}

constexpr ovak::VUndoLayout::UndoSTRID kLclp_UndoPaste = 4;
constexpr int kLclp_MaxPreviewWidth = 4000;
constexpr char kLclp_LegacyKind[] = "OB8Z";

// Calls inVisit on every object and the objects inside it; false as soon
// as inVisit answers false.
template <class Visit>
bool lclp_Walk(LayoutObject* inFirst, Visit inVisit)
{
    for (LayoutObjectIterator it(inFirst, false, true, true); it.GetCurrent() != nullptr; it.Advance())
        if (!inVisit(it.GetCurrent()))
            return false;
    return true;
}

bool lclp_HasMethod(LayoutObject* inObject)
{
    const auto* editable = dynamic_cast<const EditableObject*>(inObject);
    return editable != nullptr && editable->fNumProc != 0;
}

// The method numbers of pasted objects: the methods are not carried on the
// clipboard, and a number of the source names another method (or none)
// where the objects land.
void lclp_ForgetMethods(LayoutObject* inFirst)
{
    (void)lclp_Walk(inFirst, [](LayoutObject* inObject) {
        if (int32_t* method = VIFFMethodOf(inObject))
            *method = 0;
        return true;
    });
}

constexpr uint32_t kLclp_MethodType = uint32_t('C') << 24 | uint32_t('C') << 16 | uint32_t('8') << 8 | 'Z';

// Writes the method of a copied object as a "CC8Z" chunk after it, read
// from the database's method resources; nothing when it has none, or the
// method cannot be read in this machine's byte order.
int32_t lclp_WriteMethod(ovak::V8ZDatabase* inDatabase, _GroupContext* ioContext, LayoutObject* inObject)
{
    const int32_t* method = VIFFMethodOf(inObject);
    if (inDatabase == nullptr || method == nullptr || *method == 0)
        return kIFFOkay;
    ovak::IDBResourceStore* store = inDatabase->GetFirstResourceStore();
    ovak::VBlobWithPtr blob;
    bool swap = false;
    if (store == nullptr || store->GetResBlob(kLclp_MethodType, *method, false, blob, &swap) != 0 || swap ||
        blob.GetSize() == 0 || blob.GetSize() > size_t(INT32_MAX))
        return kIFFOkay;
    return PutCk(ioContext, IFF_MakeID("CC8Z"), int32_t(blob.GetSize()), blob.GetDataPtr());
}

// Kept chunks a pasted chain may hold: the objects of classes that have no
// reader here yet, in this machine's byte order. Anything else the form
// held (chunks of no known object) is not pasted.
bool lclp_KeepsPastedChunks(const VIFFKeptChunks& inKept)
{
    if (inKept.IsForeignOrder() || inKept.GetChunks().empty())
        return false;
    const int32_t first = inKept.GetChunks().front().id;
    return first == IFF_MakeID("GDTL");
}

Rect lclp_Ordered(const Rect& inRect)
{
    return Rect{std::min(inRect.top, inRect.bottom), std::min(inRect.left, inRect.right),
                std::max(inRect.top, inRect.bottom), std::max(inRect.left, inRect.right)};
}

ovak::VRect lclp_VRect(const Rect& inRect, int inDH, int inDV)
{
    const Rect r = lclp_Ordered(inRect);
    return ovak::VRect{double(r.left + inDH), double(r.top + inDV), double(r.right - r.left), double(r.bottom - r.top)};
}

// A static text as the running form draws a label: its background when it
// is filled, then its text in its font, colour and justification (top,
// middle or bottom of the object), turned by its rotation about the
// object's centre.
void lclp_DrawText(ovak::VGraphicContext& ioContext, const TextObject& inText, const ovak::VRect& inRect)
{
    ovak::VLayoutObjectDrawingSpec drawing;
    ovak::binaryform::DrawingSpecFromBag(
        inText.fDescriptions.drawing ? *inText.fDescriptions.drawing : ovak::VValueBag(), drawing);
    ovak::VLayoutObjectFontSpec spec;
    ovak::binaryform::FontSpecFromBag(inText.fDescriptions.font ? *inText.fDescriptions.font : ovak::VValueBag(), spec);
    ovak::VColor text, back;
    drawing.GetLineColor().ResolveColor(text, nullptr, false, kAutoStyleSheet_None);
    drawing.GetFillColor().ResolveColor(back, nullptr, false, kAutoStyleSheet_None);
    ioContext.SaveContext();
    const bool opaque =
        !inText.IsTransparent() && drawing.GetFillMode() != 0 && !drawing.GetFillColor().IsTransparent();
    if (opaque) {
        ioContext.SetFillColor(back);
        ioContext.FillRect(inRect);
    }
    const double size = spec.GetSize() > 0 ? spec.GetSize() : 12;
    const ovak::VString& name = spec.GetFontName().IsEmpty() ? ovak::VFontMgr::GetStdFontName() : spec.GetFontName();
    ovak::VRefPtr<ovak::VFont> font =
        ovak::AdoptRef(ovak::VFontMgr::RetainFont(name, ovak::VFontFace(spec.GetVFontFace()), size, 72));
    ovak::VTextLayout layout(inText.GetText(), font.Get(), text);
    layout.SetAlignment(ovak::VLayoutObjectFontSpec::AlignmentOf(spec.GetJustification()));
    const ovak::AlignStyle vertical = ovak::VLayoutObjectFontSpec::AlignmentOf(spec.GetVJustification());
    const int16_t angle = inText.GetRotation();
    if (angle == 0) {
        layout.SetMaxWidth(inRect.width);
        ioContext.DrawTextLayoutInBox(layout, inRect, vertical);
    } else {
        const bool sideways = angle == 90 || angle == 270;
        const double width = sideways ? inRect.height : inRect.width;
        const double height = sideways ? inRect.width : inRect.height;
        ioContext.Translate(inRect.x + inRect.width / 2, inRect.y + inRect.height / 2);
        ioContext.Rotate(angle);
        layout.SetMaxWidth(width);
        ioContext.DrawTextLayoutInBox(layout, ovak::VRect{-width / 2, -height / 2, width, height}, vertical);
    }
    (void)ioContext.RestoreContext();   // saved above
}

// A group box: its frame and title drawn by the look handler of the
// screen, in its font and colours.
void lclp_DrawGroupBox(ovak::VGraphicContext& ioContext, const GroupBoxObj& inBox, const Rect& inBounds)
{
    ovak::VLayoutObjectDrawingSpec drawing;
    ovak::binaryform::DrawingSpecFromBag(inBox.fDescriptions.drawing ? *inBox.fDescriptions.drawing : ovak::VValueBag(),
                                         drawing);
    ovak::VLayoutObjectFontSpec font;
    ovak::binaryform::FontSpecFromBag(inBox.fDescriptions.font ? *inBox.fDescriptions.font : ovak::VValueBag(), font);
    VIObj vi;
    vi.fKind = kVI_GroupBox;
    vi.fInEditor = true;
    vi.SetColors(drawing);
    vi.SetFont(font);
    vi.SetRect(inBounds);
    vi.fTitle = inBox.GetText();
    vi.fFlags |= kVI_FlagEnabled;
    vi.fHandler = VI_Manager::GetScreenHandler();
    ioContext.SaveContext();
    ioContext.SetTextRenderingMode(ovak::kTextRenderingGrayscale);
    vi.VIDraw(&ioContext, 1);
    (void)ioContext.RestoreContext();   // saved above
}

// The placeholder of a picture whose data no codec here reads, as the
// running form shows it: white, framed in black, the message in red.
void lclp_DrawMissingPicture(ovak::VGraphicContext& ioContext, const ovak::VRect& inRect)
{
    ioContext.SaveClipping();
    ioContext.ClipRect(inRect);
    ioContext.SetFillColor(ovak::VColor(255, 255, 255));
    ioContext.FillRect(inRect);
    ioContext.SetLineColor(ovak::VColor(0, 0, 0));
    ioContext.SetLineWidth(1);
    ioContext.FrameRect(inRect);
    ovak::VString message;
    gs(message, 679, 1);
    ioContext.SetTextColor(ovak::VColor(255, 0, 0));
    ioContext.DrawTextBox(message, inRect, ovak::AL_CENTER, true, ovak::AL_CENTER);
    (void)ioContext.RestoreClipping();   // saved just above
}

// A picture in the display mode of its object, clipped to the object (a
// scaled SVG may draw beyond it, as at run time); false when the picture
// does not decode.
bool lclp_DrawPictureData(ovak::VGraphicContext& ioContext, const ovak::VPicture& inPicture, uint8_t inMode,
                          const ovak::VRect& inRect)
{
    ovak::VRefPtr<ovak::VPictureData> data;
    if (inPicture.IsPictEmpty() || ovak::VPictureData::CreateFromPicture(inPicture, data) != ovak::VE_OK || !data)
        return false;
    ovak::VPictureDrawSettings settings(&inPicture);
    settings.fDisplayMode = VFromObject_StaticPicture::DisplayKindOfMode(inMode);
    const bool svg = data->GetKind().EqualToString(ovak::VString("image/svg+xml"), false);
    settings.fClipToRect = inMode == 0 && svg ? 0 : 1;
    data->Draw(ioContext, inRect, &settings);
    return true;
}

// A static picture: its own picture, the placeholder for legacy data.
// A library picture: the picture its number names in the database's
// library, or the file its URL names. Without a picture, the frame (with
// the name for a library picture).
void lclp_DrawPicture(ovak::VGraphicContext& ioContext, const ImageObject& inImage, const ovak::VRect& inRect,
                      ovak::V8ZDatabase* inDatabase)
{
    if (inImage.IsLegacyPicture()) {
        lclp_DrawMissingPicture(ioContext, inRect);
        return;
    }
    const auto* library = dynamic_cast<const LibraryImageObject*>(&inImage);
    bool drawn = false;
    if (library == nullptr) {
        ovak::VPicture picture;
        drawn =
            inImage.GetPicture(picture) && lclp_DrawPictureData(ioContext, picture, inImage.GetDisplayFormat(), inRect);
    } else if (inDatabase != nullptr) {
        // Resolved as the running form resolves it.
        ovak::VRefPtr<V8ZPictureProxy> proxy;
        short prefix = 0;
        const ovak::VString& url = library->GetPictName();
        if (!url.IsEmpty() && V8ZPictureProxy::GetProxyKindFromURL(url, prefix) == V8ZPictureProxy::kKind_ResourceFile)
            proxy = ovak::AdoptRef(V8ZPictureProxy::CreateFromPictureURL(inDatabase, nullptr, url));
        else if (library->GetPictID() >= 0)
            proxy = ovak::AdoptRef(V8ZPictureProxy::CreatePictureLibProxy(inDatabase, library->GetPictID()));
        drawn = proxy && lclp_DrawPictureData(ioContext, proxy->GetPicture(), inImage.GetDisplayFormat(), inRect);
    }
    if (drawn)
        return;
    ioContext.SetLineColor(ovak::VColor(0, 0, 0));
    ioContext.SetLineWidth(1);
    ioContext.FrameRect(inRect);
    if (library != nullptr) {
        ioContext.SetFillColor(ovak::VColor(0, 0, 0));
        ioContext.DrawTextBox(inImage.GetName(), inRect.Inset(2, 2));
    }
}

// What a preview shows of an object: variable objects and spreadsheet
// areas as the editor draws them; shapes, matrices, texts, group boxes and
// static pictures as the running form draws them; a group's members; and
// the frame of any other object with its name.
void lclp_DrawObject(ovak::VGraphicContext& ioContext, LayoutObject* inObject, int inDH, int inDV,
                     ovak::V8ZDatabase* inDatabase, const VIFFLayoutContent* inHost)
{
    if (inObject->IsGroup() || inObject->IsInvisible() || dynamic_cast<VIFFKeptChunks*>(inObject) != nullptr)
        return;   // a group draws through its members
    if (const auto* grid = dynamic_cast<const VLayoutGrid*>(inObject)) {
        grid->DrawObject(ioContext, inDH, inDV);
        return;
    }
    if (const auto* var = dynamic_cast<const VarObject*>(inObject)) {
        var->DrawObject(ioContext, nullptr, inDH, inDV, false, inHost);
        return;
    }
    if (const auto* area = dynamic_cast<const VLayoutTabulon*>(inObject)) {
        area->DrawObject(ioContext, nullptr, inDH, inDV);
        return;
    }
    if (const auto* area = dynamic_cast<const VLayoutWrite*>(inObject)) {
        area->DrawObject(ioContext, nullptr, inDH, inDV);
        return;
    }
    // Shapes draw as the running form draws them, with their own fill
    // and line.
    if (const auto* shape = dynamic_cast<const VIFFFramedObject*>(inObject)) {
        const int16_t type = shape->GetObjectType();
        if (type == 2 || type == 3 || type == 4 || type == 6) {
            rectobj part;
            if (shape->fDescriptions.drawing)
                ovak::binaryform::DrawingSpecFromBag(*shape->fDescriptions.drawing, part.drawing);
            part.cornerRadius = part.drawing.GetCornerRadius();
            const Rect& b = shape->GetBounds();
            if (type == 6 && ((b.right < b.left) != (b.bottom < b.top)))
                part.lineDirection = kLine_FromBottomLeft;
            const ovak::VRect r = lclp_VRect(b, inDH, inDV);
            if (type == 2)
                VFormObject_Shape::DrawRect(ioContext, r, part);
            else if (type == 3)
                VFormObject_Shape::DrawRoundRect(ioContext, r, part);
            else if (type == 4)
                VFormObject_Shape::DrawOval(ioContext, r, part);
            else
                VFormObject_Shape::DrawLine(ioContext, r, part);
            return;
        }
    }
    // Matrices as the running form draws them: filled, framed and divided
    // into their columns and rows.
    if (const auto* matrix = dynamic_cast<const MatrixObject*>(inObject)) {
        grillobj part;
        if (matrix->fDescriptions.drawing)
            ovak::binaryform::DrawingSpecFromBag(*matrix->fDescriptions.drawing, part.drawing);
        part.rows = matrix->GetRows();
        part.columns = matrix->GetColumns();
        VFormObject_Shape::DrawMatrix(ioContext, lclp_VRect(matrix->GetBounds(), inDH, inDV), part);
        return;
    }
    if (auto* subform = dynamic_cast<SubformObject*>(inObject); subform != nullptr && inHost != nullptr) {
        subform->DrawObject(ioContext, inHost, inDH, inDV);
        return;
    }
    if (const auto* box = dynamic_cast<const GroupBoxObj*>(inObject)) {
        Rect b = lclp_Ordered(box->GetBounds());
        b.left = int16_t(b.left + inDH);
        b.right = int16_t(b.right + inDH);
        b.top = int16_t(b.top + inDV);
        b.bottom = int16_t(b.bottom + inDV);
        lclp_DrawGroupBox(ioContext, *box, b);
        return;
    }
    if (const auto* text = dynamic_cast<const TextObject*>(inObject)) {
        lclp_DrawText(ioContext, *text, lclp_VRect(text->GetBounds(), inDH, inDV));
        return;
    }
    if (const auto* image = dynamic_cast<const ImageObject*>(inObject)) {
        lclp_DrawPicture(ioContext, *image, lclp_VRect(image->GetBounds(), inDH, inDV), inDatabase);
        return;
    }
    const ovak::VRect r = lclp_VRect(inObject->GetBounds(), inDH, inDV);
    const int16_t width = VIFFLineWidthOf(inObject);
    ioContext.SetLineWidth(width > 0 ? width : 1);
    ioContext.SetLineColor(ovak::VColor(0, 0, 0));
    switch (inObject->GetObjectType()) {
        case 2:
            ioContext.FrameRect(r);
            return;
        case 3:
            ioContext.FrameRoundRect(r, 10, 10);
            return;
        case 4:
            ioContext.FrameOval(r);
            return;
        case 6: {
            const Rect& b = inObject->GetBounds();
            ioContext.DrawLine(ovak::VPoint{double(b.left + inDH), double(b.top + inDV)},
                               ovak::VPoint{double(b.right + inDH), double(b.bottom + inDV)});
            return;
        }
        default:
            ioContext.FrameRect(r);
            ioContext.SetFillColor(ovak::VColor(0, 0, 0));
            ioContext.DrawTextBox(inObject->GetName(), r.Inset(2, 2));
            return;
    }
}

}   // namespace

bool VIFFLayoutContent::CopyLayoutObjectToScrap(ovak::VScrap* ioScrap, bool inSelectedOnly)
{
    std::vector<LayoutObject*> objects;
    for (LayoutObject* o = GetFirstObject(fCurrentPage); o != nullptr; o = o->GetNextObject())
        if (!inSelectedOnly || o->IsSelected())
            objects.push_back(o);
    if (objects.empty())
        return false;
    // In a user form, objects with methods are not copied.
    if (fUserFormMode) {
        for (LayoutObject* o : objects)
            if (lclp_HasMethod(o) ||
                !lclp_Walk(o->GetFirst(), [](LayoutObject* inObject) { return !lclp_HasMethod(inObject); })) {
                ovak::VString message;
                gs(message, 809, 2);
                ovak::VAlert::Alert(message);
                return false;
            }
    }
    std::vector<uint8_t> form;
    ovak::V8ZDatabase* database = fDatabase;
    auto writeMethod = [database](_GroupContext* ioContext, LayoutObject* inObject) {
        int32_t err = lclp_WriteMethod(database, ioContext, inObject);
        // A list box's columns follow it, each with its method.
        if (err != kIFFOkay || dynamic_cast<VLayoutGrid*>(inObject) == nullptr)
            return err;
        for (LayoutObject* sub = inObject->GetFirst(); sub != nullptr && err == kIFFOkay; sub = sub->GetNextObject()) {
            if (sub->GetSubObjectKind() != 1)
                continue;
            err = sub->WriteObject(ioContext);
            if (err == kIFFOkay)
                err = lclp_WriteMethod(database, ioContext, sub);
        }
        return err;
    };
    if (VIFFPackObjectForm(objects, IFF_MakeID("OBJS"), form, &fHeader, writeMethod) != kIFFOkay)
        return false;
    ovak::VScrap& scrap = ioScrap != nullptr ? *ioScrap : ovak::VScrap::GetPublicScrap();
    if (ioScrap == nullptr)
        scrap.ClearAllData();
    ovak::VValueBag source;
    (void)source.SetLong(ovak::VValueBag::StKey("form_fo8z_id"), fFormID);
    // The database the objects come from, by its engine base's UUID: a
    // library refuses its own objects dropped back on it.
    if (fDatabase != nullptr && fDatabase->GetDB8ZBase() != nullptr) {
        ovak::VString uuid;
        fDatabase->GetDB8ZBase()->GetUUID().GetString(uuid);
        (void)source.SetString(ovak::VValueBag::StKey("source_database_uuid"), uuid);
    }
    (void)scrap.PutBag(ovak::VString(SCRAP_KIND_LAYOUT_EDITOR), source);
    if (!scrap.PutData(ovak::VString(SCRAP_KIND_LAYOUT_OBJECT), form))
        return false;
    if (lclp_TransferHooks().fCopyDependencies)
        lclp_TransferHooks().fCopyDependencies(*this, scrap, inSelectedOnly);
    // A single picture object gives its own picture, the rest a preview.
    ovak::VPicture picture;
    auto* image = objects.size() == 1 ? dynamic_cast<ImageObject*>(objects.front()) : nullptr;
    if (image != nullptr && dynamic_cast<LibraryImageObject*>(image) == nullptr && image->GetPicture(picture)) {
        (void)scrap.PutPicture(picture);
    } else {
        std::vector<uint8_t> png;
        if (BuildPreview(inSelectedOnly, -1, false, nullptr, 0, png))
            (void)scrap.PutPictureData(ovak::VString(ovak::SCRAP_KIND_PNG), png);
    }
    return true;
}

LayoutObject* VIFFLayoutContent::GetLayoutObjectsFromScrap(const ovak::VScrap& inScrap)
{
    std::vector<uint8_t> form;
    if (!inScrap.GetData(ovak::VString(SCRAP_KIND_LAYOUT_OBJECT), form) &&
        !inScrap.GetData(ovak::VString(kLclp_LegacyKind), form))
        return nullptr;
    LayoutObject* first = nullptr;
    LayoutObject* last = nullptr;
    std::vector<std::pair<LayoutObject*, std::vector<uint8_t>>> methods;
    auto takeMethod = [&methods](LayoutObject* inOwner, std::vector<uint8_t>&& inData, bool inSwapped) {
        // A method of the other byte order has no converter here.
        if (inOwner != nullptr && !inSwapped)
            methods.emplace_back(inOwner, std::move(inData));
    };
    const int32_t err = VIFFReadObjectForm(
        form.data(), form.size(), IFF_MakeID("OBJS"),
        [&first, &last, &methods](LayoutObject* inObject) {
            if (auto* kept = dynamic_cast<VIFFKeptChunks*>(inObject);
                kept != nullptr && !lclp_KeepsPastedChunks(*kept)) {
                // A method read for it goes with it.
                std::erase_if(methods, [inObject](const auto& inMethod) { return inMethod.first == inObject; });
                delete inObject;
                return;
            }
            inObject->SetPreviousObject(last);
            if (last != nullptr)
                last->SetNextObject(inObject);
            else
                first = inObject;
            last = inObject;
        },
        takeMethod);
    if (err != kIFFOkay || first == nullptr) {
        VIFFDeleteChain(first);
        return nullptr;
    }
    if (fUserFormMode) {
        if (!lclp_Walk(first, [](LayoutObject* inObject) { return !lclp_HasMethod(inObject); })) {
            ovak::VString message;
            gs(message, 809, 3);
            ovak::VAlert::Alert(message);
            VIFFDeleteChain(first);
            return nullptr;
        }
        (void)lclp_Walk(first, [](LayoutObject* inObject) {
            inObject->SetAsUserObject(true);
            return true;
        });
    }
    // The numbers of the source name nothing here: each carried method
    // that reads as a method becomes a new method resource of this
    // database, given to its object; a method that does not read is
    // refused and its object comes without.
    lclp_ForgetMethods(first);
    // Only the objects pasted take methods: an owner the reader named that
    // is not among them (an object left out) is never looked at.
    std::set<LayoutObject*> pasted;
    (void)lclp_Walk(first, [&pasted](LayoutObject* inObject) {
        pasted.insert(inObject);
        return true;
    });
    for (auto& [owner, data] : methods) {
        if (pasted.count(owner) == 0)
            continue;
        int32_t* method = VIFFMethodOf(owner);
        if (method == nullptr || fDatabase == nullptr)
            continue;
        short error = 0;
        V8ZTokens* tokens = V8ZTokens::CreateTokens(data.data(), data.size(), &error);
        if (tokens == nullptr)
            continue;
        int id = 0;
        if (tokens->AddResource(fDatabase, &id) == 0 && id != 0)
            *method = id;
        tokens->Release();
    }
    // With their methods, scroll areas become list boxes (the area's
    // method the list box's), as in a form read.
    ConvertPastedScrollAreas(first);
    return first;
}

bool VIFFLayoutContent::PasteLayoutObjectFromScrap(ovak::VScrap* ioScrap)
{
    const ovak::VScrap& scrap = ioScrap != nullptr ? *ioScrap : ovak::VScrap::GetPublicScrap();
    LayoutObject* objects = GetLayoutObjectsFromScrap(scrap);
    if (objects == nullptr)
        return false;
    // The design objects they use come first; a cancelled transfer inserts nothing.
    if (!PasteDependencies(objects, scrap)) {
        VIFFDeleteChain(objects);
        return false;
    }
    PasteLayoutObjects(objects, true);
    return true;
}

void VIFFLayoutContent::SetTransferHooks(const TransferHooks& inHooks) { lclp_TransferHooks() = inHooks; }

bool VIFFLayoutContent::PasteDependencies(LayoutObject* inFirst, const ovak::VScrap& inScrap)
{
    const TransferHooks& hooks = lclp_TransferHooks();
    return !hooks.fPasteDependencies || hooks.fPasteDependencies(*this, inFirst, inScrap);
}

void VIFFLayoutContent::PasteLayoutObjects(LayoutObject* inFirst, bool inAskLayers)
{
    if (inFirst == nullptr)
        return;
    StartUndoCommand(kLclp_UndoPaste);
    DeselectAll();
    fBuilding = inFirst;
    int showLayers = -1;   // not asked yet; then 0 no, 1 yes
    for (LayoutObject* o = inFirst; o != nullptr; o = o->GetNextObject()) {
        const int layer = o->GetLayer();
        const bool inLayer = layer >= 0 && size_t(layer) < VIFFLayoutHeader::kLayers;
        if (!inLayer || fHeader.layerSelectable[size_t(layer)] != 0) {
            o->SelectObject();
        } else {
            if (showLayers < 0 && inAskLayers) {
                ovak::VString question;
                gs(question, 374, 146);
                showLayers = ovak::VAlert::YesNoAlert(question) ? 1 : 0;
            }
            if (showLayers == 1) {
                fHeader.layerSelectable[size_t(layer)] = 1;
                fHeader.layerVisible[size_t(layer)] = 1;
                o->SelectObject();
            }
        }
        (void)lclp_Walk(o, [this, o](LayoutObject* inObject) {
            if (inObject != o && inObject->GetParent() == nullptr)
                return false;   // the walk reached the next pasted object
            ovak::VString name = inObject->GetName();
            AcceptObjectName(name, inObject);
            return true;
        });
    }
    fBuilding = nullptr;
    for (LayoutObject* o = inFirst; o != nullptr;) {
        LayoutObject* next = o->GetNextObject();
        o->SetNextObject(nullptr);
        o->SetPreviousObject(nullptr);
        AppendObject(fCurrentPage, o);
        o = next;
    }
    AttachStructure();
    ++fHeader.geometryStamp;
    Touch(true);
}

// ---- Drops

bool VIFFLayoutContent::AllowDrop(const LayoutObject& inTarget, const ovak::VScrap& inDrag, Point inPoint) const
{
    const auto* text = dynamic_cast<const TextObject*>(&inTarget);
    if (text == nullptr)
        return false;
    if (!inDrag.IsTextAvailable() && !inDrag.IsDataAvailable(ovak::VString(DBMOVER_SCRAP_KIND_FIELD)))
        return false;
    if (inTarget.GetObjectType() != 20)
        return true;
    // A group box takes drops on its title strip only.
    const Rect& b = inTarget.GetBounds();
    return inPoint.h >= b.left + 7 && inPoint.h < b.right - 7 && inPoint.v >= b.top &&
           inPoint.v < b.top + text->GetFontHeight();
}

bool VIFFLayoutContent::HandleDrop(LayoutObject& ioTarget, const ovak::VScrap& inDrag)
{
    auto* text = dynamic_cast<TextObject*>(&ioTarget);
    if (text == nullptr || inDrag.IsDataAvailable(ovak::VString(DBMOVER_SCRAP_KIND_FIELD)))
        return false;   // a dragged field is the editor's to place
    ovak::VString dropped;
    if (!inDrag.GetText(dropped) || dropped.IsEmpty())
        return false;
    StartUndoCommand(20);
    text->_SetText(dropped);
    Touch(false);
    return true;
}

// ---- Previews

Rect VIFFLayoutContent::GetPreviewBounds(bool inSelectedOnly, int16_t inPage, bool inWithMaster) const
{
    Rect out{0, 0, 0, 0};
    const int16_t page = inPage < 0 ? fCurrentPage : inPage;
    if (page > GetLastPage())
        return out;
    const VIFFLayoutHeader& h = fHeader;
    const bool master = inWithMaster && !inSelectedOnly && page != 0;
    if (GetFirstObject(page) == nullptr && (!master || GetFirstObject(0) == nullptr))
        return out;
    const int16_t absWidth = int16_t(std::abs(h.sizeX)), absHeight = int16_t(std::abs(h.sizeY));
    if (!h.sizeAnchor.IsEmpty()) {
        bool found = false;
        for (int16_t p = 0; p <= GetLastPage() && !found; ++p)
            (void)lclp_Walk(GetFirstObject(p), [&](LayoutObject* inObject) {
                if (!inObject->GetName().EqualToString(h.sizeAnchor))
                    return true;
                const Rect b = lclp_Ordered(inObject->GetBounds());
                out.right = b.right;
                out.bottom = b.bottom;
                found = true;
                return false;
            });
        out.right = int16_t(out.right + absWidth);
        out.bottom = int16_t(out.bottom + absHeight);
    } else if (h.sizeX >= 1) {
        out = Rect{0, 0, absHeight, h.sizeX};
    } else {
        Rect u{32000, 32000, -32000, -32000};
        int16_t lineWidth = 0;
        bool any = false;
        auto take = [&](LayoutObject* inObject) {
            if (inObject->IsGroup())
                return;   // its members give its bounds
            const Rect b = lclp_Ordered(inObject->GetBounds());
            u.top = std::min(u.top, b.top);
            u.left = std::min(u.left, b.left);
            u.bottom = std::max(u.bottom, b.bottom);
            u.right = std::max(u.right, b.right);
            any = true;
        };
        if (master)
            (void)lclp_Walk(GetFirstObject(0), [&](LayoutObject* inObject) {
                take(inObject);
                return true;
            });
        for (LayoutObject* o = GetFirstObject(page); o != nullptr; o = o->GetNextObject()) {
            if (inSelectedOnly && !o->IsSelected())
                continue;
            take(o);
            for (LayoutGroupIterator it(o, true, true); it.GetCurrent() != nullptr; it.Advance())
                take(it.GetCurrent());
            lineWidth = VIFFLineWidthOf(o);
        }
        if (!any)
            return out;
        out = u;
        if (!inSelectedOnly) {
            out.right = int16_t(out.right + absWidth);
            out.bottom = int16_t(out.bottom + absHeight);
        }
        // A line alone is as thick as its pen.
        if (out.left == out.right)
            out.right = int16_t(out.right + lineWidth);
        if (out.top == out.bottom)
            out.bottom = int16_t(out.bottom + lineWidth);
    }
    if (out.right - out.left > kLclp_MaxPreviewWidth)
        out.right = int16_t(out.left + kLclp_MaxPreviewWidth);
    return out;
}

void VIFFDrawLayoutObject(ovak::VGraphicContext& ioContext, LayoutObject* inObject, int inDH, int inDV,
                          ovak::V8ZDatabase* inDatabase, const VIFFLayoutContent* inHost)
{
    lclp_DrawObject(ioContext, inObject, inDH, inDV, inDatabase, inHost);
}

void VIFFLayoutContent::DrawPreview(ovak::VGraphicContext& ioContext, bool inSelectedOnly, int16_t inPage,
                                    bool inWithMaster, const ovak::VColor* inBackground, const Rect& inRect, int inDH,
                                    int inDV) const
{
    const int16_t page = inPage < 0 ? fCurrentPage : inPage;
    if (page > GetLastPage())
        return;
    ioContext.SetFillColor(inBackground != nullptr ? *inBackground : ovak::VColor(255, 255, 255));
    ioContext.FillRect(lclp_VRect(inRect, 0, 0));
    auto drawChain = [&](LayoutObject* inFirst, bool inSelected) {
        for (LayoutObject* o = inFirst; o != nullptr; o = o->GetNextObject()) {
            if (inSelected && !o->IsSelected())
                continue;
            if (int layer = o->GetLayer();
                layer >= 0 && size_t(layer) < VIFFLayoutHeader::kLayers && fHeader.layerVisible[size_t(layer)] == 0)
                continue;
            lclp_DrawObject(ioContext, o, inDH, inDV, fDatabase, this);
            for (LayoutGroupIterator it(o, true, true); it.GetCurrent() != nullptr; it.Advance())
                lclp_DrawObject(ioContext, it.GetCurrent(), inDH, inDV, fDatabase, this);
        }
    };
    if (inWithMaster && !inSelectedOnly && page != 0)
        drawChain(GetFirstObject(0), false);
    drawChain(GetFirstObject(page), inSelectedOnly);
}

bool VIFFLayoutContent::BuildPreview(bool inSelectedOnly, int16_t inPage, bool inWithMaster,
                                     const ovak::VColor* inBackground, int16_t inInset,
                                     std::vector<uint8_t>& outPNG) const
{
    outPNG.clear();
    Rect bounds = GetPreviewBounds(inSelectedOnly, inPage, inWithMaster);
    if (bounds.right - bounds.left > kLclp_MaxPreviewWidth)
        bounds.right = int16_t(bounds.left + kLclp_MaxPreviewWidth);
    int dh = 0, dv = 0;
    Rect picture{0, 0, bounds.bottom, bounds.right};
    if (inSelectedOnly) {
        if (inInset != 0) {
            bounds.top = int16_t(bounds.top + inInset);
            bounds.left = int16_t(bounds.left + inInset);
            bounds.bottom = int16_t(bounds.bottom - inInset);
            bounds.right = int16_t(bounds.right - inInset);
        }
        dh = -bounds.left;
        dv = -bounds.top;
        picture = Rect{0, 0, int16_t(bounds.bottom - bounds.top), int16_t(bounds.right - bounds.left)};
    }
    if (picture.right <= 0 || picture.bottom <= 0)
        return false;   // an empty picture
    ovak::VImageGraphicContext context(picture.right, picture.bottom);
    DrawPreview(context, inSelectedOnly, inPage, inWithMaster, inBackground, picture, dh, dv);
    return context.GetPNGBytes(outPNG);
}

bool VIFFLayoutContent::BuildFormPreview(const uint8_t* inData, size_t inSize, std::vector<uint8_t>& outPNG)
{
    outPNG.clear();
    VIFFLayoutContent form;
    if (form.ReadLayout(inData, inSize) != kIFFOkay)
        return false;
    return form.BuildPreview(false, 1, true, nullptr, 0, outPNG);
}
