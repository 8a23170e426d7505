// The forms of library items: reading a binary form from its "FO8Z"
// resource (either byte order) or a project form from its file, copying
// page 1's objects to a pasteboard and pasting a pasteboard's objects into
// it as one undo step, saving, and previews.
#include "formeditor/objectlib/detail/VObjectLibForms.h"

#include <algorithm>
#include <cstring>

#include "database/IDBResourceStore.h"
#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONLayoutPageList.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "forms/runtime/VFormDragDrop.h"
#include "platform/core/VBlob.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValueBag.h"
#include "platform/engine/DB8Z.h"
#include "platform/graphics/VColor.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/gui/VScrap.h"
#include "platform/mac/IFFChunks.h"

namespace ovak::objlib_detail {

namespace {

// The undo text of a paste, as the form editors name it.
constexpr VUndoLayout::UndoSTRID kObjLibUndoPaste = 4;
// A pasteboard's JSON objects beyond this many are refused whole.
constexpr VIndex kObjLibMaxPastedObjects = 10000;

// The key of the source bag that names the database objects come from.
constexpr char kObjLibSourceUUIDKey[] = "source_database_uuid";

}   // namespace

VString DatabaseUUIDText(const V8ZDatabase* inDatabase)
{
    VString text;
    if (inDatabase == nullptr || inDatabase->GetDB8ZBase() == nullptr)
        return text;
    inDatabase->GetDB8ZBase()->GetUUID().GetString(text);
    return text;
}

void FillSourceBag(const V8ZDatabase* inDatabase, VValueBag& ioBag)
{
    (void)ioBag.SetString(VValueBag::StKey(kObjLibSourceUUIDKey), DatabaseUUIDText(inDatabase));
}

bool ScrapHasFormObjects(const V8ZDatabase* inDatabase, const VScrap& inScrap)
{
    if (inDatabase == nullptr)
        return false;
    return inScrap.IsDataAvailable(
        VString(inDatabase->IsProject() ? SCRAP_KIND_LAYOUT_OBJECT_JSON : SCRAP_KIND_LAYOUT_OBJECT));
}

FormDocument::~FormDocument() = default;

std::unique_ptr<FormDocument> FormDocument::OpenJSON(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable,
                                                     int32_t inFormID)
{
    // The library answers a form that does not read by leaving it out, and
    // a form that reads needs nothing reported: what its reading pushed
    // (widget defaults missing, an object that does not load) goes.
    StErrorDrop drop;
    std::unique_ptr<FormDocument> doc(new FormDocument);
    doc->fDatabase = inDatabase;
    doc->fFormID = inFormID;
    doc->fJSON = std::make_unique<VJSONLayoutDocument>(inTable, inFormID, inDatabase);
    doc->fJSON->SetShowAlertOnParsingError(false);
    if (!doc->fJSON->ReadLayout() || doc->fJSON->GetPageCount() < 1)
        return nullptr;
    doc->fJSON->SetCurrentPage(1);
    return doc;
}

std::unique_ptr<FormDocument> FormDocument::Open(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, int32_t inFormID)
{
    StErrorDrop drop;   // as for a project form: read or left out, nothing reported
    if (inDatabase == nullptr)
        return nullptr;
    if (inDatabase->IsProject())
        return OpenJSON(inDatabase, inTable, inFormID);
    IDBResourceStore* store = inDatabase->GetFirstResourceStore();
    if (store == nullptr)
        return nullptr;
    VBlobWithPtr bytes;
    bool swap = false;
    if (store->GetResBlob(kFormResourceTypeFO8Z, inFormID, false, bytes, &swap) != 0)
        return nullptr;
    std::unique_ptr<FormDocument> doc(new FormDocument);
    doc->fDatabase = inDatabase;
    doc->fFormID = inFormID;
    doc->fBinary = std::make_unique<VIFFLayoutContent>();
    // The reader takes a form in either byte order from its own header.
    if (doc->fBinary->ReadLayout(static_cast<const uint8_t*>(bytes.GetDataPtr()), bytes.GetSize()) != kIFFOkay)
        return nullptr;
    doc->fBinary->SetDatabase(inDatabase);
    doc->fBinary->SetFormID(inFormID);
    doc->fBinary->SetFormTable(inTable != nullptr ? int16_t(inTable->GetTableNumber()) : int16_t(0));
    doc->fBinary->SetCurrentPage(1);
    return doc;
}

std::unique_ptr<FormDocument> FormDocument::NewBinary(V8ZDatabase* inDatabase, int32_t inFormID)
{
    std::unique_ptr<FormDocument> doc(new FormDocument);
    doc->fDatabase = inDatabase;
    doc->fFormID = inFormID;
    doc->fBinary = std::make_unique<VIFFLayoutContent>();
    doc->fBinary->GetHeader().look = -1;
    doc->fBinary->SetDatabase(inDatabase);
    doc->fBinary->SetFormID(inFormID);
    doc->fBinary->SetCurrentPage(1);
    return doc;
}

::LayoutObject* FormDocument::GetFirstObject() const
{
    if (fJSON != nullptr)
        return fJSON->GetFirstOfPage(1);
    return fBinary != nullptr ? fBinary->GetFirstObject(1) : nullptr;
}

bool FormDocument::CopyToScrap(VScrap& ioScrap)
{
    if (fJSON != nullptr)
        return CopyJSONObjectsToScrap(*fJSON, ioScrap);
    if (fBinary == nullptr || fBinary->GetFirstObject(1) == nullptr)
        return false;
    fBinary->SetCurrentPage(1);
    return fBinary->CopyLayoutObjectToScrap(&ioScrap, false);
}

bool FormDocument::PasteFromScrap(VScrap& ioScrap)
{
    if (fJSON != nullptr)
        return PasteJSONObjectsFromScrap(*fJSON, ioScrap) > 0;
    if (fBinary == nullptr)
        return false;
    fBinary->SetCurrentPage(1);
    return fBinary->PasteLayoutObjectFromScrap(&ioScrap);
}

bool FormDocument::Save()
{
    if (fJSON != nullptr)
        return fJSON->Save();
    if (fBinary == nullptr || fDatabase == nullptr || fDatabase->GetFirstResourceStore() == nullptr)
        return false;
    std::vector<uint8_t> bytes;
    if (fBinary->PackFormat(bytes) != kIFFOkay || bytes.empty() || bytes.size() > size_t(INT32_MAX))
        return false;
    IDBResourceStore* store = fDatabase->GetFirstResourceStore();
    if (store->FindID(kFormResourceTypeFO8Z, fFormID))
        (void)store->RemoveResource(kFormResourceTypeFO8Z, fFormID);   // replaced just below
    return store->AddResData(bytes.data(), int32_t(bytes.size()), kFormResourceTypeFO8Z, fFormID, nullptr, nullptr,
                             true) == 0;
}

bool FormDocument::BuildPreview(const VColor& inBackground, std::vector<uint8_t>& outPNG)
{
    outPNG.clear();
    if (fBinary != nullptr) {
        fBinary->SetCurrentPage(1);
        return fBinary->BuildPreview(false, 1, false, &inBackground, 0, outPNG);
    }
    if (fJSON == nullptr || fJSON->GetFirstOfPage(1) == nullptr)
        return false;
    fJSON->SetCurrentPage(1);
    Rect bounds{0, 0, 0, 0};
    fJSON->GetPreviewBounds(false, 1, false, &bounds);
    // A line has no height (or width): the preview keeps one pixel of it.
    const int width = std::clamp(bounds.right - bounds.left, 1, 4000);
    const int height = std::clamp(bounds.bottom - bounds.top, 1, 4000);
    VImageGraphicContext context(width, height);
    context.SetFillColor(inBackground);
    context.FillRect(VRect{0, 0, double(width), double(height)});
    for (::LayoutObject* o = fJSON->GetFirstOfPage(1); o != nullptr; o = o->GetNextObject())
        if (auto* object = dynamic_cast<VJsonLayoutObject*>(o))
            object->DrawObject(context, nullptr, short(-bounds.left), short(-bounds.top));
    return context.GetPNGBytes(outPNG);
}

bool CopyJSONObjectsToScrap(VJSONLayoutDocument& inDocument, VScrap& ioScrap)
{
    VJSONValue form;
    if (inDocument.GetFirstOfPage(1) == nullptr || !inDocument.SaveToJson(form) || !form.IsObject())
        return false;
    VJSONValue pages = form.GetObject()->GetProperty(VString("pages"));
    if (!pages.IsArray() || pages.GetArray()->GetCount() < 2)
        return false;
    VJSONValue page = pages.GetArray()->GetAt(1);
    VJSONValue objects = page.IsObject() ? page.GetObject()->GetProperty(VString("objects")) : VJSONValue();
    if (!objects.IsObject() || objects.GetObject()->IsEmpty())
        return false;
    // The clipboard document of project forms: the objects by name, and
    // the texts of their method files, by reference.
    VRefPtr<VJSONObject> payload = AdoptRef(new VJSONObject);
    VRefPtr<VJSONObject> methods = AdoptRef(new VJSONObject);
    for (::LayoutObject* o = inDocument.GetFirstOfPage(1); o != nullptr; o = o->GetNextObject())
        if (auto* object = dynamic_cast<VJsonLayoutObject*>(o))
            inDocument.CollectObjectMethods(object, *methods);
    if (!payload->SetProperty(VString("objects"), objects) ||
        !payload->SetProperty(VString("methods"), VJSONValue(methods.Get())))
        return false;
    VString text;
    VJSONWriter writer;
    if (writer.StringifyObject(payload.Get(), text) != VE_OK)
        return false;
    // UTF-16 code units of this machine's order, ended by a zero unit.
    std::vector<uint8_t> units(size_t(text.GetLength() + 1) * sizeof(UniChar), 0);
    std::memcpy(units.data(), text.GetCPointer(), size_t(text.GetLength()) * sizeof(UniChar));
    VValueBag source;
    FillSourceBag(inDocument.GetDatabase(), source);
    VString formFile;
    inDocument.GetDocumentPath().GetPosixPath(formFile);
    (void)source.SetString(VValueBag::StKey("form_json_filepath"), formFile);
    if (!ioScrap.PutBag(VString(SCRAP_KIND_LAYOUT_EDITOR), source))
        return false;
    return ioScrap.PutData(VString(SCRAP_KIND_LAYOUT_OBJECT_JSON), units);
}

int32_t PasteJSONObjectsFromScrap(VJSONLayoutDocument& ioDocument, const VScrap& inScrap)
{
    std::vector<uint8_t> bytes;
    if (ioDocument.IsLocked() || ioDocument.GetPageCount() < 1 ||
        !inScrap.GetData(VString(SCRAP_KIND_LAYOUT_OBJECT_JSON), bytes))
        return 0;
    // UTF-16 code units up to the first zero unit or the end; an odd last
    // byte is no unit.
    VString text;
    const size_t count = bytes.size() / sizeof(UniChar);
    for (size_t i = 0; i < count; ++i) {
        UniChar unit = 0;
        std::memcpy(&unit, bytes.data() + i * sizeof(UniChar), sizeof unit);
        if (unit == 0)
            break;
        text.AppendUniChar(unit);
    }
    VJSONValue payload;
    if (VJSONImporter::ParseString(text, payload) != VE_OK || !payload.IsObject())
        return 0;
    VJSONValue objects = payload.GetObject()->GetProperty(VString("objects"));
    if (!objects.IsObject() || objects.GetObject()->GetCount() > kObjLibMaxPastedObjects)
        return 0;
    // Every object is built before one joins the page: a definition that
    // does not build refuses the whole paste.
    std::vector<VJsonLayoutObject*> built;
    const auto dropBuilt = [&built] {
        for (VJsonLayoutObject* o : built)
            delete o;
    };
    const VJSONObject* definitions = objects.GetObject();
    for (VIndex i = 0; i < definitions->GetCount(); ++i) {
        VJsonLayoutObject* object = nullptr;
        if (!definitions->GetNthValue(i)->IsObject() ||
            !VJsonLayoutObject::CreateFromJSON(*definitions->GetNthName(i), *definitions->GetNthValue(i), &ioDocument,
                                               object) ||
            object == nullptr) {
            dropBuilt();
            return 0;
        }
        built.push_back(object);
    }
    if (built.empty())
        return 0;
    // Names and method files by the rule of every paste into a form (the
    // form editor's question when a kept reference's file is there). A
    // method that cannot be written refuses the paste (the reason on the
    // error stack) rather than leave an object whose method is lost: the
    // files written before it go again.
    VJSONValue methodsValue = payload.GetObject()->GetProperty(VString("methods"));
    std::vector<std::unique_ptr<VUndoCmd>> files;
    VPasteMethodsState state;
    for (VJsonLayoutObject* object : built)
        if (ioDocument.PasteObjectMethods(object, methodsValue.GetObject(), state, files) != VE_OK) {
            for (auto record = files.rbegin(); record != files.rend(); ++record)
                delete (*record)->Run();
            dropBuilt();
            return 0;
        }
    ioDocument.SetCurrentPage(1);
    ioDocument.DeselectAll();
    // One undo step: undone, the objects and the method files the paste
    // wrote go; redone, both come back.
    ioDocument.StartUndoCommand(kObjLibUndoPaste);
    for (std::unique_ptr<VUndoCmd>& record : files)
        ioDocument.AddUndoCommand(record.release());
    for (VJsonLayoutObject* object : built) {
        ioDocument.AddObject(object);
        ioDocument.AppendToEntryOrder(object);
        object->SelectObject();
        ioDocument.AddUndoCommand(new VJSONUndo_CreateWidgetCmd(&ioDocument, object));
    }
    ioDocument.TouchGeometryStamp();
    ioDocument.SetDirty(true);
    return int32_t(built.size());
}

}   // namespace ovak::objlib_detail
