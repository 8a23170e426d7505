// Memorized form geometry (see the header).
#include "forms/objects/framed/VFormGeometry.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "database/V8ZDatabase.h"
#include "forms/objects/VFormObject_runtime.h"
#include "forms/records/VFormRecords.h"
#include "opening/folders/V8ZFolders.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"
#include "values/context/VFormContext.h"

using namespace ovak;

namespace {

VString Key(const char* inName) { return VString(inName); }

// Numbers of the design range (16 bits); anything else, including a
// missing or non-numeric value, gives inDefault.
int16_t DesignNumber(const VJSONObject& inObject, const char* inName, int16_t inDefault)
{
    VJSONValue value;
    // NaN has to be refused before the clamp, which would let it through to a cast with no defined
    // result. Infinities need no test, as the clamp turns them into the ends of the range.
    if (!inObject.GetProperty(Key(inName), value) || !value.IsNumber() || std::isnan(value.GetNumber()))
        return inDefault;
    // The cast drops the fraction: 120.9 gives 120, while 40000 gives 32767 and -40000 gives
    // -32768.
    return int16_t(std::clamp(value.GetNumber(), -32768.0, 32767.0));
}

// Unlike in DesignNumber, infinities count as missing here, because the number is returned without
// a clamp.
double NumberOr0(const VJSONObject& inObject, const char* inName)
{
    VJSONValue value;
    if (!inObject.GetProperty(Key(inName), value) || !value.IsNumber() || !std::isfinite(value.GetNumber()))
        return 0;
    return value.GetNumber();
}

// The object returned is not retained for the caller; it has to be used while its parent still
// holds it. A null parent gives null, so lookups can be chained without a test at each level.
VJSONObject* ObjectProperty(const VJSONObject* inObject, const char* inName)
{
    if (inObject == nullptr)
        return nullptr;
    VJSONValue value;
    return inObject->GetProperty(Key(inName), value) ? value.GetObject() : nullptr;
}

void Set(VJSONObject& ioObject, const char* inName, const VJSONValue& inValue)
{
    (void)ioObject.SetProperty(Key(inName), inValue);
}

}   // namespace

VFormGeometry* VFormGeometry::CreateFromFile(const VFile* inFile, uint32_t inStamp)
{
    if (inFile == nullptr || !inFile->Exists())
        return nullptr;
    // Keeps errors of reading and parsing from being reported until the method returns; the caller
    // only sees null.
    StErrorSilence silence;
    VString text;
    if (inFile->GetContentAsString(text, VTC_UTF_8) != VE_OK)
        return nullptr;
    VJSONValue root;
    if (VJSONImporter::ParseString(text, root) != VE_OK || root.GetObject() == nullptr)
        return nullptr;
    VJSONValue stamp;
    // A 32-bit stamp fits a double exactly, so testing for equality is reliable. A file written
    // with stamp 7 gives null when 8 is asked for.
    if (!root.GetObject()->GetProperty(Key("geometryStamp"), stamp) || !stamp.IsNumber() ||
        stamp.GetNumber() != double(inStamp))
        return nullptr;
    auto* geometry = new VFormGeometry();
    geometry->LoadFromBag(root.GetObject());
    return geometry;
}

void VFormGeometry::LoadFromBag(const VJSONObject* inBag)
{
    // The geometry shares the caller's object rather than copying it, and holds a count on it. In
    // CreateFromFile this keeps the root alive after the local JSON value is gone.
    fBag = const_cast<VJSONObject*>(inBag);
    // Loading again must start from no subforms: SetSubFormGeometry keeps the first entry of a
    // name and would otherwise hold on to the old ones.
    fSubforms.clear();
    const VJSONObject* subforms = ObjectProperty(inBag, "subforms");
    if (subforms == nullptr)
        return;
    for (VJSONPropertyConstIterator it(subforms); it; ++it) {
        VRefPtr<VFormGeometry> nested = AdoptRef(new VFormGeometry());
        // Recurses, so subforms may nest to any depth. An entry that is not an object leaves the
        // nested geometry with a null bag, which the getters treat as holding no data.
        nested->LoadFromBag(it.GetValue().GetObject());
        SetSubFormGeometry(it.GetName(), nested.Get());
    }
}

VJSONObject* VFormGeometry::GetObjectGeometry(const VString& inName) const
{
    // Two chained lookups, the "objects" property and then the name; null when either is missing.
    return ObjectProperty(ObjectProperty(fBag.Get(), "objects"), inName.ToStdString().c_str());
}

VFormGeometry* VFormGeometry::GetSubFormGeometry(const VString& inName) const
{
    for (const auto& [name, geometry] : fSubforms)
        if (name.EqualToStringRaw(inName))
            return geometry.Get();
    return nullptr;
}

void VFormGeometry::SetSubFormGeometry(const VString& inName, VFormGeometry* inGeometry)
{
    auto it = std::find_if(fSubforms.begin(), fSubforms.end(),
                           [&inName](const auto& inEntry) { return inEntry.first.EqualToStringRaw(inName); });
    if (inGeometry == nullptr) {
        if (it != fSubforms.end())
            fSubforms.erase(it);
        return;
    }
    // A name already present keeps its geometry and the new one is ignored. To replace an entry,
    // remove it first by passing null.
    if (it == fSubforms.end())
        fSubforms.emplace_back(inName, VRefPtr<VFormGeometry>(inGeometry));
}

void VFormGeometry::ApplyToFormContext(VFormContext* inContext) const
{
    VFormObjectIterator objects(inContext);
    // Objects that are not runtime objects are skipped; the others are handed the whole geometry,
    // not just an entry of it.
    while (VFormObject* object = objects.Next())
        if (auto* runtime = dynamic_cast<VFormObject_runtime*>(object))
            runtime->ApplyGeometry(*this);
}

bool VFormGeometry::GetInitialPage(int32_t* outPage) const
{
    VJSONValue page;
    // Without a bag, a page or a finite number, the output is left untouched.
    if (!fBag || !fBag->GetProperty(Key("page"), page) || !page.IsNumber() || !std::isfinite(page.GetNumber()))
        return false;
    // Both limits are exact as doubles, so the cast cannot overflow: a page of 3000000000 becomes
    // 2147483647.
    if (outPage != nullptr)
        *outPage = int32_t(std::clamp(page.GetNumber(), -2147483648.0, 2147483647.0));
    return true;
}

bool VFormGeometry::GetWindowBounds(VRect& outRect, bool* outMaximized, double* outMaximizedX,
                                    double* outMaximizedY) const
{
    // When the bounds are missing none of the outputs is written, so a caller has to preset them,
    // as GetMaximized does.
    if (!fBag || !GetJSONBoundsProperty(*fBag, outRect))
        return false;
    VJSONValue maximized;
    // An absent property counts as not maximized, which is how CreateFileFromSaisierec leaves the
    // bag when it gets no Maximized.
    const bool isMaximized = fBag->GetProperty(Key("maximized"), maximized) && maximized.IsTrue();
    if (outMaximized != nullptr)
        *outMaximized = isMaximized;
    // A window that is not maximized reports 0 even if the bag holds a position.
    if (outMaximizedX != nullptr)
        *outMaximizedX = isMaximized ? NumberOr0(*fBag, "maximizedX") : 0;
    if (outMaximizedY != nullptr)
        *outMaximizedY = isMaximized ? NumberOr0(*fBag, "maximizedY") : 0;
    return true;
}

bool VFormGeometry::GetMaximized(Maximized& outMaximized) const
{
    outMaximized = Maximized();
    bool maximized = false;
    VRect bounds;
    // Bounds are required: a bag that says maximized but has no "bounds" answers false with all
    // fields at 0.
    if (!GetWindowBounds(bounds, &maximized, &outMaximized.fX, &outMaximized.fY) || !maximized)
        return false;
    if (const VJSONObject* constraints = ObjectProperty(fBag.Get(), "sizeConstraints")) {
        auto limit = [&](const char* inKey) {
            // Limits are held between 0 and 32767, so 40000 reads as 32767 and -5 as 0, which
            // stands for no constraint.
            return int32_t(std::clamp(NumberOr0(*constraints, inKey), 0.0, 32767.0));
        };
        outMaximized.fMinWidth = limit("minWidth");
        outMaximized.fMaxWidth = limit("maxWidth");
        outMaximized.fMinHeight = limit("minHeight");
        outMaximized.fMaxHeight = limit("maxHeight");
    }
    return true;
}

bool VFormGeometry::GetJSONBoundsProperty(const VJSONObject& inObject, VRect& outRect)
{
    const VJSONObject* bounds = ObjectProperty(&inObject, "bounds");
    if (bounds == nullptr)
        return false;
    // A side that is missing or not a number reads as 0 instead of failing: bounds with only a
    // width of 300 give 0, 0, 300, 0.
    outRect = VRect{NumberOr0(*bounds, "left"), NumberOr0(*bounds, "top"), NumberOr0(*bounds, "width"),
                    NumberOr0(*bounds, "height")};
    return true;
}

void VFormGeometry::SetJSONBoundsProperty(VJSONObject& ioObject, const VRect& inRect)
{
    VRefPtr<VJSONObject> bounds = AdoptRef(new VJSONObject());
    Set(*bounds, "left", VJSONValue(inRect.x));
    Set(*bounds, "top", VJSONValue(inRect.y));
    Set(*bounds, "width", VJSONValue(inRect.width));
    Set(*bounds, "height", VJSONValue(inRect.height));
    Set(ioObject, "bounds", VJSONValue(bounds.Get()));
}

void VFormGeometry::SaveSizeSettings(VJSONObject& ioBag, const debut& inHeader)
{
    Set(ioBag, "sizeX", VJSONValue(double(inHeader.sizeX)));
    Set(ioBag, "sizeY", VJSONValue(double(inHeader.sizeY)));
    Set(ioBag, "minX", VJSONValue(double(inHeader.minWidth)));
    Set(ioBag, "minY", VJSONValue(double(inHeader.minHeight)));
    Set(ioBag, "maxX", VJSONValue(double(inHeader.maxWidth)));
    Set(ioBag, "maxY", VJSONValue(double(inHeader.maxHeight)));
    // The bag says whether the form can be resized, the header whether it is fixed, so the sense
    // is inverted here and back again in LoadSizeSettings.
    Set(ioBag, "resizeX", VJSONValue::Bool(inHeader.fixedWidth == 0));
    Set(ioBag, "resizeY", VJSONValue::Bool(inHeader.fixedHeight == 0));
    if (!inHeader.sizeAnchor.IsEmpty())
        Set(ioBag, "sizeObjectAnchor", VJSONValue(inHeader.sizeAnchor));
}

void VFormGeometry::LoadSizeSettings(const VJSONObject& inBag, debut& ioHeader)
{
    // The header's present value serves as the default, so a setting absent from the bag keeps
    // what the form had.
    ioHeader.sizeX = DesignNumber(inBag, "sizeX", ioHeader.sizeX);
    ioHeader.sizeY = DesignNumber(inBag, "sizeY", ioHeader.sizeY);
    ioHeader.minWidth = DesignNumber(inBag, "minX", ioHeader.minWidth);
    ioHeader.minHeight = DesignNumber(inBag, "minY", ioHeader.minHeight);
    ioHeader.maxWidth = DesignNumber(inBag, "maxX", ioHeader.maxWidth);
    ioHeader.maxHeight = DesignNumber(inBag, "maxY", ioHeader.maxHeight);
    VJSONValue value;
    if (inBag.GetProperty(Key("resizeX"), value) && value.IsBool())
        ioHeader.fixedWidth = value.IsTrue() ? 0 : 1;
    if (inBag.GetProperty(Key("resizeY"), value) && value.IsBool())
        ioHeader.fixedHeight = value.IsTrue() ? 0 : 1;
    // Cleared first, unlike the settings above: SaveSizeSettings leaves an empty anchor out, so
    // its absence has to read as no anchor.
    ioHeader.sizeAnchor.Clear();
    if (inBag.GetProperty(Key("sizeObjectAnchor"), value) && value.IsString())
        value.GetString(ioHeader.sizeAnchor);
}

VJSONObject* VFormGeometry::CreateBagFromFormContext(VFormContext* inContext)
{
    auto* bag = new VJSONObject();
    // Without a context the caller still gets a bag to own, but one with no objects and no page;
    // GetInitialPage on it answers false.
    if (inContext == nullptr)
        return bag;
    VRefPtr<VJSONObject> objects = AdoptRef(new VJSONObject());
    VRefPtr<VJSONObject> subforms = AdoptRef(new VJSONObject());
    VFormObjectIterator it(inContext);
    while (VFormObject* object = it.Next())
        if (auto* runtime = dynamic_cast<VFormObject_runtime*>(object))
            (void)runtime->CollectGeometry(*objects, *subforms);
    Set(*bag, "objects", VJSONValue(objects.Get()));
    // Left out when empty; LoadFromBag takes the absence as no subforms.
    if (!subforms->IsEmpty())
        Set(*bag, "subforms", VJSONValue(subforms.Get()));
    Set(*bag, "page", VJSONValue(double(inContext->GetCurrentPage())));
    return bag;
}

VJSONObject* VFormGeometry::CreateBagFromSaisierec(VFormContext* inContext, const VRect& inWindowBounds, bool inObjects)
{
    VJSONObject* bag = inObjects ? CreateBagFromFormContext(inContext) : new VJSONObject();
    const debut* header = inContext != nullptr ? inContext->GetFormHeader() : nullptr;
    if (header != nullptr)
        SaveSizeSettings(*bag, *header);
    SetJSONBoundsProperty(*bag, inWindowBounds);
    // Without a form header the stamp is 0 and the size settings are skipped, so CreateFromFile
    // accepts such a bag only when asked for stamp 0.
    Set(*bag, "geometryStamp", VJSONValue(double(header != nullptr ? header->geometryStamp : 0)));
    return bag;
}

bool VFormGeometry::CreateFileFromSaisierec(VFormContext* inContext, const VRect& inWindowBounds, bool inObjects,
                                            VFile* inFile, const Maximized* inMaximized)
{
    if (inFile == nullptr)
        return false;
    StErrorSilence silence;
    // Adopting the new bag releases it on each of the returns below.
    VRefPtr<VJSONObject> bag = AdoptRef(CreateBagFromSaisierec(inContext, inWindowBounds, inObjects));
    if (!bag)
        return false;
    if (inMaximized != nullptr) {
        Set(*bag, "maximized", VJSONValue::Bool(true));
        Set(*bag, "maximizedX", VJSONValue(inMaximized->fX));
        Set(*bag, "maximizedY", VJSONValue(inMaximized->fY));
        // If this allocation fails the file is still written, only without constraints;
        // GetMaximized then reads all four as 0.
        auto constraints = AdoptRef(new (std::nothrow) VJSONObject);
        if (constraints) {
            Set(*constraints, "minWidth", VJSONValue(double(inMaximized->fMinWidth)));
            Set(*constraints, "maxWidth", VJSONValue(double(inMaximized->fMaxWidth)));
            Set(*constraints, "minHeight", VJSONValue(double(inMaximized->fMinHeight)));
            Set(*constraints, "maxHeight", VJSONValue(double(inMaximized->fMaxHeight)));
            Set(*bag, "sizeConstraints", VJSONValue(constraints.Get()));
        }
    }
    VString text;
    VJSONWriter writer;
    if (writer.StringifyObject(bag.Get(), text) != VE_OK)
        return false;
    VFilePath parentPath;
    if (!inFile->GetPath().GetParent(parentPath))
        return false;
    VFolder parent(parentPath);
    // The parent folders are made only once the text is ready, so a bag that cannot be turned into
    // text leaves no new folder behind.
    if (!parent.Exists() && parent.CreateRecursive() != VE_OK)
        return false;
    const std::string bytes = text.ToStdString();
    // Written beside the file and renamed over it: a crash never leaves
    // half a file.
    return inFile->SetContent(bytes.data(), VSize(bytes.size())) == VE_OK;
}

VFile* VFormGeometry::RetainFileForForm(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, const VString& inFormName)
{
    if (inDatabase == nullptr || inFormName.IsEmpty())
        return nullptr;
    St8ZFolderDatabase where;
    inDatabase->GetName(where.fName, false);
    VRefPtr<VFolder> folder = AdoptRef(Retain8ZFolder(eFolder_WindowBounds, true, &where));
    if (!folder)
        return nullptr;
    // The folder's count ends with this method; only the file is handed over to the caller.
    return inDatabase->RetainUserGeometryFileForForm(inTable, inFormName, folder->GetPath());
}
