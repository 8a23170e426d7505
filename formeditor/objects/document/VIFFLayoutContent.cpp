// Reading a stored binary form into the editor's document and packing the
// document again. The reader walks the chunks itself: form-level chunks
// fill the header, "PAG#" makes the page list, each "PAGE" closes the
// chain read since the last one, a "GRUP" chunk takes the members of the
// "OBJG" form right after it, and chunks without a reader here are kept
// in the chain where they stood.
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"
#include "formeditor/objects/VLayoutTabulon.h"
#include "formeditor/objects/VLayoutWrite.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <new>
#include <utility>

#include "forms/binary/VIFFDescriptionBags.h"
#include "forms/binary/VIFFEntryAttributes.h"
#include "forms/binary/VIFFFontHeights.h"
#include "forms/binary/VIFFObjectChunks.h"
#include "forms/model/VLayoutObjectDrawingSpec.h"
#include "forms/binary/VIFFOlderListBox.h"
#include "forms/model/VLegacyPrintRecord.h"
#include "forms/model/VKeyNames.h"
#include "platform/mac/IFFChunks.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "platform/mac/MacHandles.h"
#include "values/EntryAttributes8Z.h"

namespace {

constexpr int32_t kLcnt_LAYO = IFF_MakeID("LAYO");
constexpr int32_t kLcnt_OBJG = IFF_MakeID("OBJG");
constexpr int32_t kLcnt_Vers = IFF_MakeID("Vers");
constexpr int32_t kLcnt_KhPr = IFF_MakeID("KhPr");
constexpr int32_t kLcnt_Namn = IFF_MakeID("Nam#");
constexpr int32_t kLcnt_FLAG = IFF_MakeID("FLAG");
constexpr int32_t kLcnt_PAGn = IFF_MakeID("PAG#");
constexpr int32_t kLcnt_PAGE = IFF_MakeID("PAGE");
constexpr int32_t kLcnt_Layr = IFF_MakeID("Layr");
constexpr int32_t kLcnt_Rfor = IFF_MakeID("Rfor");
constexpr int32_t kLcnt_Thmn = IFF_MakeID("Thm#");
constexpr int32_t kLcnt_draw = IFF_MakeID("draw");
constexpr int32_t kLcnt_GDTL = IFF_MakeID("GDTL");
constexpr int32_t kLcnt_LBOX = IFF_MakeID("LBOX");
constexpr int32_t kLcnt_font = IFF_MakeID("font");
constexpr int32_t kLcnt_SATT = IFF_MakeID("SATT");
constexpr int32_t kLcnt_WBVW = IFF_MakeID("WBVW");
constexpr int32_t kLcnt_WRIP = IFF_MakeID("WRIP");
constexpr int32_t kLcnt_view = IFF_MakeID("view");

// Bits of the string-encoding flags.
constexpr uint16_t kLcnt_SizeAnchorUTF8 = 4, kLcnt_WindowTitleUTF8 = 2;
// Groups nested deeper than this are refused.
constexpr int kLcnt_MaxDepth = 32;
// The inherited form name holds at most this many characters.
constexpr int32_t kLcnt_MaxInheritedName = 31;
// Cleared when a form of format 4 or older is read for the editor.
constexpr unsigned kLcnt_OldFormatEvent = 59;

bool lcnt_IsGroupTag(int32_t inId)
{
    return inId == kIFF_FORM || inId == kIFF_LIST || inId == kIFF_CAT || inId == kIFF_PROP;
}

// A new object of a class whose chunk is read here; null for other tags.
LayoutObject* lcnt_NewObject(int32_t inId)
{
    if (inId == IFF_MakeID("RECT"))
        return new RectObject();
    if (inId == IFF_MakeID("RRCT"))
        return new RoundRectObject();
    if (inId == IFF_MakeID("OVAL"))
        return new OvalObject();
    if (inId == IFF_MakeID("LINE"))
        return new LineObject();
    if (inId == IFF_MakeID("GRUP"))
        return new GroupObject();
    if (inId == IFF_MakeID("FILD"))
        return new FieldObject();
    if (inId == IFF_MakeID("TEXT"))
        return new TextObject();
    if (inId == IFF_MakeID("GRPB"))
        return new GroupBoxObj();
    if (inId == IFF_MakeID("VAR "))
        return new VarObject();
    if (inId == IFF_MakeID("MULT"))
        return new SubformObject();
    if (inId == IFF_MakeID("GRID"))
        return new MatrixObject();
    if (inId == IFF_MakeID("PICT"))
        return new ImageObject();
    if (inId == IFF_MakeID("SPIC"))
        return new LibraryImageObject();
    if (inId == IFF_MakeID("WEBV"))
        return new VLayoutWebView();
    if (inId == IFF_MakeID("WRIT"))
        return new VLayoutWrite();
    if (inId == IFF_MakeID("VIEW"))
        return new VLayoutTabulon();
    return nullptr;
}

// The integer keys of the form properties' bag and the fields they fill.
constexpr const char* kLcnt_BagLongs[] = {"menubarID", "leftMargin",  "rightMargin", "modifpass",
                                          "codepass",  "labelMargin", "helpID"};
constexpr int32_t VIFFFormProperties::*kLcnt_BagFields[] = {
    &VIFFFormProperties::menubarID, &VIFFFormProperties::leftMargin, &VIFFFormProperties::rightMargin,
    &VIFFFormProperties::modifpass, &VIFFFormProperties::codepass,   &VIFFFormProperties::labelMargin,
    &VIFFFormProperties::helpID};
constexpr const char* kLcnt_BagSwitches[] = {"showRulers", "showMaster", "showGrid",  "showTaquets",
                                             "showLabels", "showLimits", "showPaper", "showInheritedForm"};

// Sets the fields that the bag gives; a missing key reads as its default.
void lcnt_PropertiesFromBag(const ovak::VValueBag& inBag, VIFFFormProperties& ioProps)
{
    using Key = ovak::VValueBag::StKey;
    auto longOf = [&inBag](const char* inKey) {
        int32_t value = 0;
        (void)inBag.GetLong(Key(inKey), value);
        return value;
    };
    auto boolOf = [&inBag](const char* inKey) {
        bool value = false;
        (void)inBag.GetBool(Key(inKey), value);
        return value;
    };
    for (size_t i = 0; i < std::size(kLcnt_BagLongs); ++i)
        ioProps.*kLcnt_BagFields[i] = longOf(kLcnt_BagLongs[i]);
    const int32_t echelon = longOf("typeEchel");
    ioProps.typeEchel = uint8_t(echelon == 1 || echelon == 2 ? echelon : 0);
    ioProps.hiliteMode = uint8_t(longOf("hiliteMode"));
    ioProps.formKind = int16_t(longOf("formKind"));
    ioProps.exported = boolOf("exported");
    for (size_t i = 0; i < VIFFFormProperties::kSwitches; ++i)
        ioProps.switches[i] = boolOf(kLcnt_BagSwitches[i]) ? 1 : 0;
    ioProps.hautenbas = boolOf("hautenbas") ? 1 : 0;
    ioProps.breakCount = longOf("breakCount");
    ioProps.headerCount = longOf("headerCount");
    if (const ovak::VBagArray* lines = inBag.GetElements(Key("lineArray")); lines != nullptr) {
        ioProps.lineArray.fill(0);
        for (ovak::VIndex i = 1; i <= lines->GetCount(); ++i) {
            const ovak::VValueBag* line = lines->GetNth(i);
            int32_t index = 0, value = 0;
            if (line != nullptr && line->GetLong(Key("index"), index) && line->GetLong(Key("value"), value) &&
                uint32_t(index) < VIFFFormProperties::kLines)
                ioProps.lineArray[size_t(index)] = int16_t(value);
        }
    }
}

// The bag of the properties; false when memory ran out.
bool lcnt_PropertiesToBag(const VIFFFormProperties& inProps, bool inEntryOrderByHand, ovak::VValueBag& outBag)
{
    using Key = ovak::VValueBag::StKey;
    bool ok = outBag.SetLong(Key("infoVersion"), 1);   // 1 in the bag whatever the record's version
    for (size_t i = 0; i < std::size(kLcnt_BagLongs); ++i)
        ok = ok && outBag.SetLong(Key(kLcnt_BagLongs[i]), inProps.*kLcnt_BagFields[i]);
    ok = ok && outBag.SetLong(Key("typeEchel"), inProps.typeEchel) &&
         outBag.SetLong(Key("hiliteMode"), inProps.hiliteMode) && outBag.SetLong(Key("formKind"), inProps.formKind) &&
         outBag.SetBool(Key("exported"), inProps.exported);
    for (size_t i = 0; i < VIFFFormProperties::kSwitches; ++i)
        ok = ok && outBag.SetBool(Key(kLcnt_BagSwitches[i]), inProps.switches[i] != 0);
    ok = ok && outBag.SetBool(Key("hautenbas"), !inEntryOrderByHand) &&
         outBag.SetLong(Key("breakCount"), inProps.breakCount) &&
         outBag.SetLong(Key("headerCount"), inProps.headerCount);
    for (size_t i = 0; i < VIFFFormProperties::kLines && ok; ++i) {
        auto* line = new (std::nothrow) ovak::VValueBag();
        ok = line != nullptr && line->SetLong(Key("index"), int32_t(i)) &&
             line->SetLong(Key("value"), inProps.lineArray[i]) && outBag.AddElement(Key("lineArray"), line);
        if (line != nullptr)
            line->Release();
    }
    return ok;
}

int32_t lcnt_WritePString(_GroupContext* ioContext, bool inUTF8, const ovak::VString& inText)
{
    return inUTF8 ? IFFWriteUTF8PString(ioContext, inText) : IFFWriteMacPString(ioContext, inText);
}

}   // namespace

// A chain being read: its ends, and the group whose "OBJG" may come next.
struct VIFFLayoutReadChain {
    LayoutObject* first = nullptr;
    LayoutObject* last = nullptr;
    GroupObject* openGroup = nullptr;

    void Append(LayoutObject* inObject)
    {
        inObject->SetPreviousObject(last);
        inObject->SetNextObject(nullptr);
        if (last != nullptr)
            last->SetNextObject(inObject);
        else
            first = inObject;
        last = inObject;
    }
    void RemoveLast()
    {
        LayoutObject* gone = last;
        last = gone->GetPreviousObject();
        if (last != nullptr)
            last->SetNextObject(nullptr);
        else
            first = nullptr;
        delete gone;
    }
    // Hands the chain over and starts an empty one.
    LayoutObject* Take()
    {
        LayoutObject* out = first;
        first = last = nullptr;
        openGroup = nullptr;
        return out;
    }
};

void VIFFDeleteChain(LayoutObject* inFirst)
{
    while (inFirst != nullptr) {
        LayoutObject* next = inFirst->GetNextObject();
        delete inFirst;
        inFirst = next;
    }
}

// The reading state: the frame first, where the object readers find the
// format version and string flags through the chunk contexts.
struct VIFFLayoutReading {
    CustomClientFrame frame;
    VIFFLayoutContent* doc = nullptr;
    bool havePages = false;
    size_t page = 0;   // the page the chain being read belongs to
    int depth = 0;
    // The descriptions in force for the next object, whatever its page or
    // group, as the run-time reader keeps them; set when one was read since
    // the last object, so that a run of kept chunks ends there.
    ovak::VRefPtr<ovak::VValueBag> drawing, font;
    bool descriptionsChanged = false;
    // The entry attributes of a "SATT" chunk not taken yet, with the default
    // value and entry filter that older forms keep there.
    saisieatt** attributes = nullptr;
    ovak::VString attributesDefault, attributesFilter;
    // Given, the method chunks ("CC8Z", "CCOM") of a form of objects go
    // to it with the object read last (null: none); else they are kept.
    VIFFMethodChunkReceiver methodChunk;

    VIFFLayoutReading() = default;
    VIFFLayoutReading(const VIFFLayoutReading&) = delete;
    VIFFLayoutReading& operator=(const VIFFLayoutReading&) = delete;
    ~VIFFLayoutReading()
    {
        if (attributes != nullptr)
            delsatt(&attributes);
    }
    int32_t ReadDescription(_GroupContext* ioContext, bool inFormLevel);
    int32_t ReadAttributes(_GroupContext* ioContext);
    // Gives the descriptions in force and the pending entry attributes to
    // an object just read.
    void GiveDescriptions(LayoutObject* ioObject);

    int32_t ReadVers(_GroupContext* ioContext);
    int32_t ReadLayers(_GroupContext* ioContext);
    int32_t ReadRForm(_GroupContext* ioContext);
    int32_t ReadFLAG(_GroupContext* ioContext);
    int32_t ReadChain(_GroupContext* ioContext, bool inTop, VIFFLayoutReadChain& ioChain);
    int32_t ReadGroupMembers(_GroupContext* ioContext, VIFFLayoutReadChain& ioChain);
    int32_t KeepChunk(_GroupContext* ioContext, bool inFormLevel, VIFFLayoutReadChain& ioChain);
    // The chain read since the last "PAGE" goes to the page counted now;
    // beyond page N it is dropped.
    void ClosePage(VIFFLayoutReadChain& ioChain)
    {
        LayoutObject* first = ioChain.Take();
        if (page < doc->fPages.size() && first != nullptr) {
            VIFFDeleteChain(doc->fPages[page]);
            doc->fPages[page] = first;
        } else {
            VIFFDeleteChain(first);
        }
        ++page;
    }
};

namespace {

// The bytes of a stored form copied into a memory file and opened down to
// the group of its "FORM" of type inFormType; the file is closed and its
// memory freed with the object.
class lcnt_StoredForm {
public:
    lcnt_StoredForm() = default;
    lcnt_StoredForm(const lcnt_StoredForm&) = delete;
    lcnt_StoredForm& operator=(const lcnt_StoredForm&) = delete;
    ~lcnt_StoredForm()
    {
        if (fFile != nullptr)
            FClose(fFile);
        if (fHandle != nullptr)
            effhandle(fHandle);
    }

    // -36 when memory is short, else the chunk layer's answer; the caller
    // checked the size.
    int32_t Open(const uint8_t* inData, size_t inSize, int32_t inFormType, _ClientFrame* ioFrame)
    {
        fHandle = nouvhandle(int32_t(inSize));
        if (fHandle == nullptr)
            return -36;
        std::memcpy(*fHandle, inData, inSize);
        fFile = MemoryOpen(fHandle, 0);
        if (fFile == nullptr)
            return -36;
        int32_t err = OpenRIFF(fFile, &fWhole, ioFrame);
        if (err == kIFFOkay) {
            const int32_t id = GetChunkHdr(&fWhole);
            err = id < 0 ? id : id != kIFF_FORM || fWhole.subtype != inFormType ? kIFFBadForm : kIFFOkay;
        }
        if (err == kIFFOkay)
            err = OpenRGroup(&fWhole, &fForm);
        return err;
    }
    _GroupContext* Form() { return &fForm; }

private:
    char** fHandle = nullptr;
    IOFile* fFile = nullptr;
    _GroupContext fWhole, fForm;
};

}   // namespace

int32_t VIFFLayoutReading::ReadVers(_GroupContext* ioContext)
{
    ovak::binaryform::VersionChunk chunk;
    const int32_t err = ovak::binaryform::ReadVersionChunk(ioContext, chunk);
    if (err != kIFFOkay)
        return err;
    VIFFLayoutHeader& h = doc->fHeader;
    h.formatVersion = chunk.formatVersion;
    h.editStamp = chunk.editStamp;
    frame.version = chunk.formatVersion;
    frame.stringFlags = chunk.stringFlags;
    return kIFFOkay;
}

int32_t VIFFLayoutReading::ReadLayers(_GroupContext* ioContext)
{
    // The count is always 10 and ignored: ten entries follow whatever it
    // says.
    VIFFLayoutHeader& h = doc->fHeader;
    int16_t count = 0;
    uint8_t active = 0;
    int32_t err = IFF_ReadInt16(ioContext, count);
    if (err == kIFFOkay)
        err = IFF_ReadInt8(ioContext, active);
    for (size_t i = 0; i < VIFFLayoutHeader::kLayers && err == kIFFOkay; ++i) {
        if ((err = IFF_ReadInt8(ioContext, h.layerVisible[i])) == kIFFOkay &&
            (err = IFF_ReadInt8(ioContext, h.layerSelectable[i])) == kIFFOkay)
            err = IFFReadMacPString(ioContext, h.layerNames[i], 255);
    }
    if (err != kIFFOkay)
        return err;
    h.activeLayer = active < VIFFLayoutHeader::kLayers ? active : 0;
    return kIFFOkay;
}

int32_t VIFFLayoutReading::ReadRForm(_GroupContext* ioContext)
{
    VIFFFormProperties& p = doc->fHeader.properties;
    int32_t err = IFF_ReadInt32(ioContext, p.infoVersion);
    if (err != kIFFOkay)
        return err;
    // A version of another kind leaves the rest of the chunk unread, and
    // the form without known properties: packing it again writes no chunk
    // of made-up values.
    if (p.infoVersion != 1 && p.infoVersion != 2) {
        p.infoVersion = 0;
        return kIFFOkay;
    }
    if (p.infoVersion == 2) {
        int32_t length = 0;
        if ((err = IFF_ReadInt32(ioContext, length)) != kIFFOkay)
            return err;
        if (length < 0 || length > ioContext->Remaining())
            return kIFFShortChunk;
        std::vector<uint8_t> bytes(size_t(length), 0);
        if (length > 0 && (err = IFFReadBytes(ioContext, bytes.data(), length)) != kIFFOkay)
            return err;
        // The bag is little-endian whatever the form's order; one that does
        // not read leaves the fields it would have given.
        ovak::VConstPtrStream stream(bytes.data(), ovak::VSize(bytes.size()));
        stream.SetLittleEndian();
        ovak::VValueBag bag;
        if (stream.OpenReading() == ovak::VE_OK && bag.ReadFromStream(&stream) == ovak::VE_OK)
            lcnt_PropertiesFromBag(bag, p);
        else
            ovak::VErrorContext::Current().Clear();
        (void)stream.CloseReading();
    } else {
        int32_t longs[7] = {0, 0, 0, 0, 0, 0, 0};
        uint8_t bytes[2] = {0, 0};
        if ((err = IFFReadLongs(ioContext, longs, sizeof longs)) != kIFFOkay ||
            (err = IFF_ReadInt16(ioContext, p.formKind)) != kIFFOkay ||
            (err = IFFReadBytes(ioContext, bytes, sizeof bytes)) != kIFFOkay)
            return err;
        for (size_t i = 0; i < std::size(longs); ++i)
            p.*kLcnt_BagFields[i] = longs[i];
        p.hiliteMode = bytes[0];
        // The same rule as the bag's: a kind other than 1 or 2 is none, so
        // that the form packs and reads back alike.
        p.typeEchel = bytes[1] == 1 || bytes[1] == 2 ? bytes[1] : 0;
    }
    int32_t extension = 0;
    if ((err = IFFReadBytes(ioContext, p.printRecord.data(), int32_t(p.printRecord.size()))) != kIFFOkay ||
        (err = IFF_ReadInt32(ioContext, extension)) != kIFFOkay)
        return err;
    // The length is checked before anything is allocated for it.
    if (extension < 0 || extension > ioContext->Remaining())
        return kIFFShortChunk;
    if (extension > 0) {
        p.printExtension.assign(size_t(extension), 0);
        if ((err = IFFReadBytes(ioContext, p.printExtension.data(), extension)) != kIFFOkay)
            return err;
    }
    // The print record and its extension are in the writer's order: their
    // fields are converted to this machine's. An extension too short for
    // the record it claims stays as stored, and such a form is not packed.
    if (ioContext->swapped) {
        ovak::SwapTPrintRecord(p.printRecord.data());
        if (extension > 0 &&
            !ovak::ByteSwapPrintRecordWithExtendedInfo(p.printExtension.data(), p.printExtension.size()))
            doc->fForeignKept = true;
    }
    if (p.infoVersion == 2)
        return kIFFOkay;
    uint8_t switches[VIFFFormProperties::kSwitches + 1];
    int32_t counts[2] = {0, 0};
    if ((err = IFFReadBytes(ioContext, switches, sizeof switches)) != kIFFOkay ||
        (err = IFFReadLongs(ioContext, counts, sizeof counts)) != kIFFOkay ||
        (err = IFFReadWords(ioContext, p.lineArray.data(), int32_t(sizeof(int16_t) * p.lineArray.size()))) != kIFFOkay)
        return err;
    std::copy(switches, switches + VIFFFormProperties::kSwitches, p.switches.begin());
    p.hautenbas = switches[VIFFFormProperties::kSwitches];
    p.breakCount = counts[0];
    p.headerCount = counts[1];
    return kIFFOkay;
}

int32_t VIFFLayoutReading::ReadFLAG(_GroupContext* ioContext)
{
    ovak::binaryform::FormFlagsChunk c;
    const int32_t err = ovak::binaryform::ReadFormFlagsChunk(ioContext, c);
    if (err != kIFFOkay)
        return err;
    VIFFLayoutHeader& h = doc->fHeader;
    h.entryOrderByHand = c.entryOrderByHand;
    h.events = c.events;
    h.minWidth = c.minWidth;
    h.maxWidth = c.maxWidth;
    h.minHeight = c.minHeight;
    h.maxHeight = c.maxHeight;
    h.sizeX = c.sizeX;
    h.sizeY = c.sizeY;
    h.fixedWidth = c.fixedWidth;
    h.fixedHeight = c.fixedHeight;
    h.sizeDynamicOff = c.sizeDynamicOff;
    h.constraintsOff = c.constraintsOff;
    h.sizeAnchor = c.sizeAnchor;
    h.windowTitle = c.windowTitle;
    h.look = c.look;
    h.inheritedFormTable = c.inheritedFormTable;
    h.inheritedFormName = c.inheritedFormName;
    // A chunk ending at the extra byte names no inherited form but by its
    // table.
    if (c.endsAtExtraByte && c.inheritedFormTable == 0)
        h.inheritedFormName.Clear();
    h.extraByte = c.extraByte;
    h.flagA = c.flagA;
    h.flagB = c.flagB;
    h.memorizeGeometry = c.memorizeGeometry;
    h.geometryStamp = c.geometryStamp;
    return kIFFOkay;
}

int32_t VIFFLayoutReading::ReadDescription(_GroupContext* ioContext, bool inFormLevel)
{
    const bool isDrawing = ioContext->chunkId == kLcnt_draw;
    ovak::VRefPtr<ovak::VValueBag> bag;
    const int32_t err = ovak::binaryform::ReadDescriptionBag(ioContext, bag);
    // An empty or unreadable description leaves the one in force.
    if (err != kIFFOkay || !bag)
        return err;
    (isDrawing ? drawing : font) = bag;
    if (inFormLevel)
        (isDrawing ? doc->fHeader.drawing : doc->fHeader.font) = bag;
    descriptionsChanged = true;
    return kIFFOkay;
}

int32_t VIFFLayoutReading::ReadAttributes(_GroupContext* ioContext)
{
    if (attributes != nullptr)
        delsatt(&attributes);
    attributesDefault.Clear();
    attributesFilter.Clear();
    const int32_t err = ovak::binaryform::ReadSaisieAtt(ioContext, attributes, attributesDefault, attributesFilter);
    descriptionsChanged = true;
    return err;
}

void VIFFLayoutReading::GiveDescriptions(LayoutObject* ioObject)
{
    descriptionsChanged = false;
    VIFFDescriptions* d = VIFFDescriptionsOf(ioObject);
    if (d == nullptr)
        return;
    d->drawing = drawing;
    d->font = font;
    if (attributes == nullptr)
        return;
    d->SetAttributes(std::exchange(attributes, nullptr));
    // Older forms keep the default value and entry filter with the
    // attributes; the object's own chunk holds them since.
    if (auto* editable = dynamic_cast<EditableObject*>(ioObject)) {
        if (editable->fDefaultValue.IsEmpty())
            editable->fDefaultValue = attributesDefault;
        if (editable->fEntryFilter.IsEmpty())
            editable->fEntryFilter = attributesFilter;
    }
}

int32_t VIFFLayoutReading::KeepChunk(_GroupContext* ioContext, bool inFormLevel, VIFFLayoutReadChain& ioChain)
{
    // The chunk layer has checked the size against what the file holds.
    VIFFKeptChunk chunk;
    chunk.id = ioContext->chunkId;
    chunk.data.resize(size_t(ioContext->chunkSize));
    if (!chunk.data.empty()) {
        const int32_t err = IFFReadBytes(ioContext, chunk.data.data(), ioContext->chunkSize);
        if (err != kIFFOkay)
            return err;
    }
    if (ioContext->swapped)
        doc->fForeignKept = true;
    if (inFormLevel) {
        doc->fKeptChunks.push_back(std::move(chunk));
        return kIFFOkay;
    }
    // A description read since the run's last chunk starts a new run, so
    // that it is written back where it was.
    auto* kept = dynamic_cast<VIFFKeptChunks*>(ioChain.last);
    if (kept == nullptr || descriptionsChanged) {
        kept = new VIFFKeptChunks(ioContext->swapped);
        GiveDescriptions(kept);
        ioChain.Append(kept);
    }
    kept->GetChunks().push_back(std::move(chunk));
    return kIFFOkay;
}

int32_t VIFFLayoutReading::ReadGroupMembers(_GroupContext* ioContext, VIFFLayoutReadChain& ioChain)
{
    GroupObject* group = std::exchange(ioChain.openGroup, nullptr);
    if (depth >= kLcnt_MaxDepth)
        return kIFFClientError;
    _GroupContext inner;
    int32_t err = OpenRGroup(ioContext, &inner);
    if (err != kIFFOkay)
        return err;
    VIFFLayoutReadChain members;
    ++depth;
    err = ReadChain(&inner, false, members);
    --depth;
    (void)CloseRGroup(&inner);   // only hands the position back
    if (err != kIFFOkay) {
        VIFFDeleteChain(members.Take());
        return err;
    }
    // An empty group leaves the chain.
    if (members.first == nullptr) {
        if (ioChain.last == group)
            ioChain.RemoveLast();
        return kIFFOkay;
    }
    group->SetFirst(members.Take());
    return kIFFOkay;
}

int32_t VIFFLayoutReading::ReadChain(_GroupContext* ioContext, bool inTop, VIFFLayoutReadChain& ioChain)
{
    // A chunk whose header an older list box read and left to the loop.
    int32_t held = 0;
    // The list box sub-object a "GCOL", "GHDR" or "GFTR" chunk named: the
    // method chunk after it is its own.
    LayoutObject* subObject = nullptr;
    for (;;) {
        const int32_t id = held != 0 ? std::exchange(held, 0) : GetChunkHdr(ioContext);
        if (id == kIFFEndMark)
            return kIFFOkay;
        if (id < 0)
            return id;
        int32_t err = kIFFOkay;
        if (lcnt_IsGroupTag(id)) {
            // Only the "OBJG" form right after a group's chunk is read; any
            // other nested group is skipped.
            if (id == kIFF_FORM && ioContext->subtype == kLcnt_OBJG && ioChain.openGroup != nullptr)
                err = ReadGroupMembers(ioContext, ioChain);
            ioChain.openGroup = nullptr;
            if (err != kIFFOkay)
                return err;
            continue;
        }
        ioChain.openGroup = nullptr;
        const bool formLevel = inTop && !havePages;
        if (id == kLcnt_PAGn || id == kLcnt_PAGE) {
            if (!inTop)
                return kIFFBadForm;   // page chunks belong to the form, not to a group
            if (id == kLcnt_PAGE) {
                if (!havePages)
                    return kIFFBadForm;
                ClosePage(ioChain);
                continue;
            }
            int16_t last = 0;
            if (havePages)
                return kIFFBadForm;   // one page table a form
            if ((err = IFF_ReadInt16(ioContext, last)) != kIFFOkay)
                return err;
            if (last < 0 || last > VIFFLayoutContent::kMaxPage)
                return kIFFBadForm;
            // A form has pages 0 and 1 at least.
            doc->SetLastPage(std::max<int16_t>(last, 1));
            havePages = true;
            page = 0;
            continue;
        }
        if (formLevel && id == kLcnt_Vers) {
            err = ReadVers(ioContext);
        } else if (formLevel && id == kLcnt_FLAG) {
            err = ReadFLAG(ioContext);
        } else if (formLevel && id == kLcnt_Rfor) {
            err = ReadRForm(ioContext);
        } else if (formLevel && id == kLcnt_Layr) {
            err = ReadLayers(ioContext);
        } else if (formLevel && id == kLcnt_KhPr) {
            int16_t values[6] = {0, 0, 0, 0, 0, 0};
            if ((err = IFFReadWords(ioContext, values, sizeof values)) == kIFFOkay) {
                VIFFLayoutHeader& h = doc->fHeader;
                h.printResolutionH = values[0];
                h.printResolutionV = values[1];
                h.printablePage = Rect{values[2], values[3], values[4], values[5]};
            }
        } else if (formLevel && id == kLcnt_Namn) {
            // A longer chunk gives its first 27 counters only.
            auto& counters = doc->fNameCounters;
            counters.fill(0);
            const int32_t bytes = std::min<int32_t>(ioContext->Remaining(), int32_t(sizeof counters)) & ~3;
            err = IFFReadLongs(ioContext, counters.data(), bytes);
        } else if (id == kLcnt_draw || id == kLcnt_font) {
            err = ReadDescription(ioContext, formLevel);
        } else if (id == kLcnt_SATT) {
            err = ReadAttributes(ioContext);
        } else if (id == kLcnt_Thmn && !formLevel && dynamic_cast<VIFFKeptChunks*>(ioChain.last) == nullptr) {
            // The themes of the object read last; before any object of its
            // group the form is refused.
            if (ioChain.last == nullptr)
                return kIFFBadForm;
            err = VIFFReadThemes(ioContext, ioChain.last);
        } else if (id == kLcnt_WBVW && !formLevel) {
            // The settings of the web area read just before; after any other
            // object, or after a web area chunk that ends at its resizing
            // byte, they are not applied (and not kept: packing writes each
            // web area's own).
            auto* web = dynamic_cast<VLayoutWebView*>(ioChain.last);
            if (web != nullptr && web->TakesSettings())
                err = web->ReadSettings(ioContext);
        } else if (id == kLcnt_view && !formLevel && dynamic_cast<VLayoutTabulon*>(ioChain.last) != nullptr) {
            // The settings of the spreadsheet area read just before, unless
            // its chunk ended at its resizing byte; never kept: packing
            // writes each area's own.
            if (auto* area = static_cast<VLayoutTabulon*>(ioChain.last); area->TakesSettings())
                err = area->ReadSettings(ioContext);
        } else if (id == kLcnt_WRIP && !formLevel && dynamic_cast<VLayoutWrite*>(ioChain.last) != nullptr) {
            // The settings of the styled-document area read just before.
            err = static_cast<VLayoutWrite*>(ioChain.last)->ReadSettings(ioContext);
        } else if (id == kLcnt_LBOX && !formLevel && dynamic_cast<VLayoutGrid*>(ioChain.last) != nullptr) {
            // The settings of the list box read just before; after an
            // older list box, whose settings were in its own chunk, they
            // are not applied.
            if (auto* grid = static_cast<VLayoutGrid*>(ioChain.last); grid->TakesSettings())
                err = grid->ReadSettings(ioContext);
        } else if (VGridSubObject::KindOfTag(id) != 0 && !formLevel &&
                   dynamic_cast<VLayoutGrid*>(ioChain.last) != nullptr) {
            subObject = static_cast<VLayoutGrid*>(ioChain.last)->ReadSubObject(ioContext, err);
        } else if (methodChunk && !formLevel && (id == IFF_MakeID("CC8Z") || id == IFF_MakeID("CCOM"))) {
            std::vector<uint8_t> data(size_t(ioContext->chunkSize));
            if (!data.empty() && (err = IFFReadBytes(ioContext, data.data(), ioContext->chunkSize)) != kIFFOkay)
                return err;
            methodChunk(subObject != nullptr ? subObject : ioChain.last, std::move(data), ioContext->swapped);
            subObject = nullptr;
        } else if (id == kLcnt_GDTL) {
            if (formLevel)
                return kIFFBadForm;   // objects come after the page table
            auto* grid = new VLayoutGrid();
            if ((err = grid->ReadObjectHolding(ioContext, held)) != kIFFOkay) {
                delete grid;
                return err;
            }
            subObject = nullptr;
            GiveDescriptions(grid);
            VIFFLayoutContent::NameObject(grid->GetObjectType(), grid, doc->fNameCounters);
            ioChain.Append(grid);
        } else if (auto* var = dynamic_cast<VarObject*>(ioChain.last);
                   var != nullptr && VarObject::TakesDataChunk(id)) {
            // The data chunks of the variable object read last.
            err = var->ReadDataChunk(ioContext);
        } else if (LayoutObject* object = lcnt_NewObject(id); object != nullptr) {
            if (formLevel) {
                delete object;
                return kIFFBadForm;   // objects come after the page table
            }
            if ((err = object->ReadObject(&frame, ioContext)) != kIFFOkay) {
                delete object;
                return err;
            }
            subObject = nullptr;
            GiveDescriptions(object);
            // An object stored without a name gets the default one of its
            // type, numbered by the form's counters.
            VIFFLayoutContent::NameObject(object->GetObjectType(), object, doc->fNameCounters);
            ioChain.Append(object);
            if (object->IsGroup())
                ioChain.openGroup = static_cast<GroupObject*>(object);
        } else {
            err = KeepChunk(ioContext, formLevel, ioChain);
        }
        if (err != kIFFOkay)
            return err;
    }
}

VIFFLayoutContent::VIFFLayoutContent() { fPages.assign(2, nullptr); }

VIFFLayoutContent::~VIFFLayoutContent()
{
    for (LayoutObject* first : fPages)
        VIFFDeleteChain(first);
}

void VIFFLayoutContent::swap(VIFFLayoutContent& ioOther) noexcept
{
    std::swap(fHeader, ioOther.fHeader);
    std::swap(fNameCounters, ioOther.fNameCounters);
    fPages.swap(ioOther.fPages);
    fKeptChunks.swap(ioOther.fKeptChunks);
    std::swap(fForeignKept, ioOther.fForeignKept);
    std::swap(fPrintSettingsChanged, ioOther.fPrintSettingsChanged);
}

void VIFFLayoutContent::SetLastPage(int16_t inLastPage)
{
    const size_t count = size_t(std::max<int16_t>(inLastPage, 1)) + 1;
    for (size_t i = count; i < fPages.size(); ++i)
        VIFFDeleteChain(fPages[i]);
    fPages.resize(count, nullptr);
}

LayoutObject* VIFFLayoutContent::GetFirstObject(int16_t inPage) const
{
    return inPage >= 0 && size_t(inPage) < fPages.size() ? fPages[size_t(inPage)] : nullptr;
}

void VIFFLayoutContent::AppendObject(int16_t inPage, LayoutObject* inObject)
{
    if (inObject == nullptr)
        return;
    if (inPage < 0 || size_t(inPage) >= fPages.size()) {
        delete inObject;   // no such page: the caller gave up its object
        return;
    }
    LayoutObject* last = fPages[size_t(inPage)];
    while (last != nullptr && last->GetNextObject() != nullptr)
        last = last->GetNextObject();
    inObject->SetPreviousObject(last);
    inObject->SetNextObject(nullptr);
    if (last != nullptr)
        last->SetNextObject(inObject);
    else
        fPages[size_t(inPage)] = inObject;
}

LayoutObject* VIFFLayoutContent::TakePageObjects(int16_t inPage)
{
    if (inPage < 0 || size_t(inPage) >= fPages.size())
        return nullptr;
    return std::exchange(fPages[size_t(inPage)], nullptr);
}

bool VIFFLayoutContent::HasForeignChunks() const
{
    if (fForeignKept)
        return true;
    // Kept chunks of chains, at any depth of groups.
    for (LayoutObject* first : fPages)
        for (LayoutObjectIterator it(first, false, true, true); it.GetCurrent() != nullptr; it.Advance())
            if (auto* kept = dynamic_cast<const VIFFKeptChunks*>(it.GetCurrent());
                kept != nullptr && kept->IsForeignOrder())
                return true;
    return false;
}

int32_t VIFFLayoutContent::ReadLayout(const uint8_t* inData, size_t inSize, bool inConvertScrollAreas)
{
    if (inData != nullptr && inSize > 0 &&
        (inSize < 4 || (std::memcmp(inData, "FORM", 4) != 0 && std::memcmp(inData, "MROF", 4) != 0)))
        return ReadPackedLayout(inData, inSize);
    if (inData == nullptr || inSize < 8 || inSize > size_t(INT32_MAX))
        return kIFFNotIFF;
    VIFFLayoutContent read;
    // Header fields of absent chunks keep the document's values.
    read.fHeader = fHeader;
    VIFFLayoutReading reading;
    reading.doc = &read;
    int32_t err = kIFFOkay;
    {
        lcnt_StoredForm stored;
        err = stored.Open(inData, inSize, kLcnt_LAYO, &reading.frame.frame);
        VIFFLayoutReadChain chain;
        if (err == kIFFOkay)
            err = reading.ReadChain(stored.Form(), true, chain);
        // Objects after the last "PAGE" belong to the page counted then.
        if (err == kIFFOkay && reading.havePages)
            reading.ClosePage(chain);
        VIFFDeleteChain(chain.Take());
    }
    if (err != kIFFOkay)
        return err;
    if (read.fHeader.formatVersion <= 4)
        read.fHeader.events &= ~(uint64_t(1) << kLcnt_OldFormatEvent);
    swap(read);
    std::vector<LayoutObject*> converted;
    if (inConvertScrollAreas)
        for (LayoutObject*& head : fPages)
            (void)ConvertScrollAreas(head, converted);
    // Field objects take the table and the settings that the structure of
    // the document's database gives them.
    for (LayoutObject* first : fPages)
        for (LayoutObjectIterator it(first, false, true, true); it.GetCurrent() != nullptr; it.Advance())
            if (auto* field = dynamic_cast<FieldObject*>(it.GetCurrent())) {
                ovak::binaryform::FieldSettings settings;
                settings.table = field->fTableNumber;
                settings.field = field->fFieldNumber;
                settings.verticalBar = field->fVerticalScrollBar;
                settings.horizontalBar = field->fHorizontalScrollBar;
                settings.transparent = field->fTransparent;
                settings.autoDrag = field->fAutoDrag;
                settings.autoDrop = field->fAutoDrop;
                settings.current = field->fReadCurrent;
                (void)ovak::binaryform::SettleField(fDatabase, fFormTable, settings);
                field->fTableNumber = settings.table;
                field->fFieldNumber = settings.field;
                field->fTransparent = settings.transparent;
                field->fAutoDrag = settings.autoDrag;
                field->fAutoDrop = settings.autoDrop;
            }
    AttachStructure();
    // In a form that carries its fonts, fonts that follow a style sheet or
    // the automatic font are measured again, and the objects follow them.
    if ((reading.frame.stringFlags & ovak::binaryform::kStrings_WindowTitle) != 0)
        FollowSheetFontHeights();
    PostInitializeListBoxes(converted);
    return kIFFOkay;
}

bool VIFFLayoutContent::GetEmbeddedLegacyPrintSettings(
    const uint8_t* inData, size_t inSize, std::array<uint8_t, VIFFFormProperties::kPrintRecordSize>& outRecord,
    std::vector<uint8_t>& outExtension)
{
    outRecord.fill(0);
    outExtension.clear();
    if (inData == nullptr || inSize < 12 || inSize > size_t(INT32_MAX) ||
        (std::memcmp(inData, "FORM", 4) != 0 && std::memcmp(inData, "MROF", 4) != 0))
        return false;
    VIFFLayoutContent read;
    VIFFLayoutReading reading;
    reading.doc = &read;
    bool found = false;
    {
        lcnt_StoredForm stored;
        int32_t err = stored.Open(inData, inSize, kLcnt_LAYO, &reading.frame.frame);
        // The form properties come before the page table; the reading stops
        // at them, or at the page table of a form without them.
        while (err == kIFFOkay && !found) {
            const int32_t id = GetChunkHdr(stored.Form());
            if (id < 0 || id == kLcnt_PAGn || id == kLcnt_PAGE)
                break;
            if (id == kLcnt_Rfor) {
                err = reading.ReadRForm(stored.Form());
                found = err == kIFFOkay;
            }
        }
    }
    const VIFFFormProperties& p = read.fHeader.properties;
    if (!found || p.infoVersion <= 0)
        return false;
    outRecord = p.printRecord;
    outExtension = p.printExtension;
    return true;
}

bool VIFFLayoutContent::ConvertScrollAreas(LayoutObject*& ioHead, std::vector<LayoutObject*>& ioMade)
{
    bool replaced = false;
    for (LayoutObject* o = ioHead; o != nullptr;) {
        LayoutObject* next = o->GetNextObject();
        if (o->IsGroup()) {
            LayoutObject* members = o->TakeChildren();
            const bool inGroup = ConvertScrollAreas(members, ioMade);
            o->SetFirst(members);
            // Scroll areas of one group scrolled together: their list boxes
            // are linked.
            if (inGroup) {
                const int32_t link = NewLinkGroup();
                for (LayoutObject* m = o->GetFirst(); m != nullptr; m = m->GetNextObject())
                    m->SetLinkGroup(link);
            }
        } else if (VLayoutGrid::IsConvertedScrollArea(*o)) {
            auto* area = static_cast<VarObject*>(o);
            // The area's method becomes the list box's; its column has none.
            const int32_t method = std::exchange(area->fNumProc, 0);
            auto* grid = new VLayoutGrid(*area);
            grid->fNumProc = method;
            grid->SetDatabase(fDatabase);
            LayoutObject* previous = o->GetPreviousObject();
            grid->SetPreviousObject(previous);
            grid->SetNextObject(next);
            if (previous != nullptr)
                previous->SetNextObject(grid);
            else
                ioHead = grid;
            if (next != nullptr)
                next->SetPreviousObject(grid);
            o->SetPreviousObject(nullptr);
            o->SetNextObject(nullptr);
            delete o;
            ioMade.push_back(grid);
            replaced = true;
        }
        o = next;
    }
    return replaced;
}

void VIFFLayoutContent::PostInitializeMadeListBoxes(const std::vector<LayoutObject*>& inMade)
{
    const VLayoutGrid::NameAcceptor accept = [this](ovak::VString& ioName, LayoutObject* ioObject) {
        AcceptObjectName(ioName, ioObject);
    };
    for (LayoutObject* made : inMade) {
        auto* grid = static_cast<VLayoutGrid*>(made);
        grid->PostInitialize(VLayoutGrid::kPostInit_Naming, accept);
        NameNewSubObjects(grid);
    }
}

void VIFFLayoutContent::ConvertPastedScrollAreas(LayoutObject*& ioFirst)
{
    // A group of areas gets a link group that none of the pasted objects
    // has either.
    for (LayoutObjectIterator it(ioFirst, false, true, true); it.GetCurrent() != nullptr; it.Advance())
        fLinkSerial = std::max(fLinkSerial, it.GetCurrent()->GetLinkGroup());
    std::vector<LayoutObject*> made;
    (void)ConvertScrollAreas(ioFirst, made);
    if (made.empty())
        return;
    // The columns are named against the document and the pasted objects.
    LayoutObject* const building = std::exchange(fBuilding, ioFirst);
    PostInitializeMadeListBoxes(made);
    fBuilding = building;
}

void VIFFLayoutContent::PostInitializeListBoxes(const std::vector<LayoutObject*>& inMade)
{
    const VLayoutGrid::NameAcceptor accept = [this](ovak::VString& ioName, LayoutObject* ioObject) {
        AcceptObjectName(ioName, ioObject);
    };
    PostInitializeMadeListBoxes(inMade);
    // Older list boxes name their footers.
    for (LayoutObject* first : fPages)
        for (LayoutObjectIterator it(first, false, true, false); it.GetCurrent() != nullptr; it.Advance())
            if (auto* grid = dynamic_cast<VLayoutGrid*>(it.GetCurrent());
                grid != nullptr && !grid->HasPendingScrollArea() &&
                std::find(inMade.begin(), inMade.end(), grid) == inMade.end())
                grid->PostInitialize(VLayoutGrid::kPostInit_Naming, accept);
}

void VIFFLayoutContent::FollowSheetFontHeights()
{
    ovak::binaryform::VSheetFontHeights heights(fDatabase);
    for (LayoutObject* first : fPages)
        for (LayoutObjectIterator it(first, false, true, true); it.GetCurrent() != nullptr; it.Advance()) {
            LayoutObject* o = it.GetCurrent();
            ovak::binaryform::EFontHeightRule rule = ovak::binaryform::kFontHeight_None;
            if (auto* var = dynamic_cast<VarObject*>(o))
                rule = ovak::binaryform::VariableFontHeightRule(var->fSubType, var->GetLook(),
                                                                var->GetPictureStdFormat() != 0);
            else if (auto* field = dynamic_cast<FieldObject*>(o))
                rule = field->GetDataType() == 6 ? ovak::binaryform::kFontHeight_None
                                                 : ovak::binaryform::kFontHeight_ScaleShort;
            else if (o->GetObjectType() == 5)
                rule = ovak::binaryform::kFontHeight_Scale;
            else if (o->GetObjectType() == 20)
                rule = ovak::binaryform::kFontHeight_None;   // a group box takes the height, not the size
            else
                continue;
            VIFFDescriptions* descriptions = VIFFDescriptionsOf(o);
            const ovak::VValueBag* font = descriptions != nullptr ? descriptions->font.Get() : nullptr;
            if (font == nullptr)
                continue;
            int32_t stored = 0;
            (void)font->GetLong(ovak::VValueBag::StKey("font_height"), stored);
            const int16_t measured = heights.Measure(*font);
            if (measured < 0)
                continue;
            Rect bounds = o->GetBounds();
            bounds.bottom = ovak::binaryform::FontHeightBottom(rule, bounds, int16_t(stored), measured);
            if (bounds.bottom != o->GetBounds().bottom)
                o->SetBounds(bounds);
            // The object's own description takes the height measured; the
            // others that shared it keep theirs until they are measured.
            if (stored != measured) {
                ovak::VRefPtr<ovak::VValueBag> own = ovak::AdoptRef(font->Clone());
                (void)own->SetLong(ovak::VValueBag::StKey("font_height"), measured);
                descriptions->font = own;
            }
        }
}

namespace {

int32_t lcnt_WriteLayers(_GroupContext* ioContext, const VIFFLayoutHeader& inHeader)
{
    const int16_t count = int16_t(VIFFLayoutHeader::kLayers);
    int32_t err = PutCkHdr(ioContext, kLcnt_Layr, kIFFSizeUnknown);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &count, sizeof count);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &inHeader.activeLayer, 1);
    for (size_t i = 0; i < VIFFLayoutHeader::kLayers && err == kIFFOkay; ++i) {
        const uint8_t flags[2] = {inHeader.layerVisible[i], inHeader.layerSelectable[i]};
        if ((err = IFFWriteBytes(ioContext, flags, sizeof flags)) == kIFFOkay)
            err = IFFWriteMacPString(ioContext, inHeader.layerNames[i]);
    }
    if (err == kIFFOkay)
        err = PutCkEnd(ioContext);
    return err;
}

// Writes nothing while no properties are known.
int32_t lcnt_WriteRForm(_GroupContext* ioContext, const VIFFLayoutHeader& inHeader)
{
    const VIFFFormProperties& p = inHeader.properties;
    if (p.infoVersion < 1)
        return kIFFOkay;
    ovak::VValueBag bag;
    if (!lcnt_PropertiesToBag(p, inHeader.entryOrderByHand, bag))
        return -36;   // memory
    ovak::VPtrStream stream;
    stream.SetLittleEndian();
    const bool written = stream.OpenWriting() == ovak::VE_OK && bag.WriteToStream(&stream) == ovak::VE_OK;
    if (stream.CloseWriting() != ovak::VE_OK || !written) {
        ovak::VErrorContext::Current().Clear();
        return -36;
    }
    const int32_t version = 2, length = int32_t(stream.GetDataSize()), extension = int32_t(p.printExtension.size());
    int32_t err = PutCkHdr(ioContext, kLcnt_Rfor, kIFFSizeUnknown);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &version, sizeof version);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &length, sizeof length);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, stream.GetDataPtr(), length);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, p.printRecord.data(), int32_t(p.printRecord.size()));
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &extension, sizeof extension);
    if (err == kIFFOkay && extension > 0)
        err = IFFWriteBytes(ioContext, p.printExtension.data(), extension);
    if (err == kIFFOkay)
        err = PutCkEnd(ioContext);
    return err;
}

int32_t lcnt_WriteFLAG(_GroupContext* ioContext, const VIFFLayoutHeader& inHeader, uint16_t inStringFlags)
{
    const VIFFLayoutHeader& h = inHeader;
    const uint8_t byHand = h.entryOrderByHand ? 1 : 0;
    const uint32_t low = uint32_t(h.events);
    const int16_t sizes[6] = {h.minWidth, h.maxWidth, h.minHeight, h.maxHeight, h.sizeX, h.sizeY};
    // Level 0 makes the reader fix both sizes; a form whose sizes are not
    // both fixed and that has neither adjustment off takes level 3, which
    // readers take as neither off with the fixed flags as stored, so that
    // saving a form and opening it again does not fix its size.
    const uint8_t level = h.sizeDynamicOff && h.constraintsOff                    ? 2
                          : h.constraintsOff                                      ? 1
                          : !h.sizeDynamicOff && !(h.fixedWidth && h.fixedHeight) ? 3
                                                                                  : 0;
    const uint8_t fixed[2] = {uint8_t(h.fixedWidth ? 1 : 0), uint8_t(h.fixedHeight ? 1 : 0)};
    const int32_t look = h.look;
    const int32_t eventLength = 8;
    const uint32_t events[2] = {uint32_t(h.events), uint32_t(h.events >> 32)};
    const uint8_t tail[5] = {h.extraByte, uint8_t(h.flagA ? 1 : 0), 0, uint8_t(h.flagB ? 1 : 0),
                             uint8_t(h.memorizeGeometry ? 1 : 0)};
    ovak::VString inherited = h.inheritedFormName;
    if (inherited.GetLength() > kLcnt_MaxInheritedName)
        inherited.Truncate(kLcnt_MaxInheritedName);
    int32_t err = PutCkHdr(ioContext, kLcnt_FLAG, kIFFSizeUnknown);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &byHand, 1);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &low, 4);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, sizes, sizeof sizes);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &level, 1);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, fixed, sizeof fixed);
    if (err == kIFFOkay)
        err = lcnt_WritePString(ioContext, (inStringFlags & kLcnt_SizeAnchorUTF8) != 0, h.sizeAnchor);
    if (err == kIFFOkay)
        err = lcnt_WritePString(ioContext, (inStringFlags & kLcnt_WindowTitleUTF8) != 0, h.windowTitle);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &look, 4);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &h.inheritedFormTable, 2);
    if (err == kIFFOkay)
        err = IFFWriteMacPString(ioContext, inherited);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &eventLength, 4);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, events, sizeof events);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, tail, sizeof tail);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &h.geometryStamp, 4);
    if (err == kIFFOkay)
        err = PutCkEnd(ioContext);
    return err;
}

// The descriptions of objects that have none of their own, as a form whose
// header gives none (a new form) stores them: every setting at the value
// such an object is drawn with.
ovak::VRefPtr<ovak::VValueBag> lcnt_DefaultDrawing()
{
    ovak::VLayoutObjectDrawingSpec spec;
    ovak::binaryform::DrawingSpecFromBag(ovak::VValueBag(), spec);
    ovak::VRefPtr<ovak::VValueBag> bag = ovak::AdoptRef(new ovak::VValueBag());
    ovak::binaryform::DrawingSpecToBag(spec, *bag);
    return bag;
}

ovak::VRefPtr<ovak::VValueBag> lcnt_DefaultFont()
{
    ovak::VRefPtr<ovak::VValueBag> bag = ovak::AdoptRef(new ovak::VValueBag());
    (void)bag->SetLong(ovak::VValueBag::StKey("font_size"), 12);
    (void)bag->SetLong(ovak::VValueBag::StKey("font_face"), 0);
    (void)bag->SetLong(ovak::VValueBag::StKey("font_just"), 0);
    (void)bag->SetLong(ovak::VValueBag::StKey("font_stylesheet"), -1);
    (void)bag->SetLong(ovak::VValueBag::StKey("font_automatic"), 0);
    return bag;
}

int32_t lcnt_WriteChain(_GroupContext* ioContext, LayoutObject* inFirst)
{
    for (LayoutObject* o = inFirst; o != nullptr; o = o->GetNextObject())
        if (const int32_t err = VIFFWriteObjectAndThemes(ioContext, o); err != kIFFOkay)
            return err;
    return kIFFOkay;
}

}   // namespace

int32_t VIFFLayoutContent::PackFormat(std::vector<uint8_t>& outBytes, bool inUnicodeTokens) const
{
    outBytes.clear();
    if (HasForeignChunks())
        return kIFFClientError;
    char** handle = nouvhandle(0);
    if (handle == nullptr)
        return -36;
    IOFile* file = MemoryOpen(handle, 0);
    if (file == nullptr) {
        effhandle(handle);
        return -36;
    }
    VIFFPackFrame pack;
    CustomClientFrame& frame = pack.custom;
    frame.version = 6;
    frame.stringFlags = inUnicodeTokens ? 15 : 8;
    const VIFFLayoutHeader& h = fHeader;
    _GroupContext whole, form;
    int32_t err = OpenWIFF(file, &whole, kIFFSizeUnknown);
    whole.clientFrame = &frame.frame;   // the object writers read the string flags there
    if (err == kIFFOkay)
        err = StartWGroup(&whole, kIFF_FORM, kIFFSizeUnknown, kLcnt_LAYO, &form);
    uint8_t vers[8];
    std::memcpy(vers, &frame.version, 2);
    std::memcpy(vers + 2, &h.editStamp, 4);
    std::memcpy(vers + 6, &frame.stringFlags, 2);
    if (err == kIFFOkay)
        err = PutCk(&form, kLcnt_Vers, sizeof vers, vers);
    const int16_t print[6] = {h.printResolutionH,   h.printResolutionV,     h.printablePage.top,
                              h.printablePage.left, h.printablePage.bottom, h.printablePage.right};
    if (err == kIFFOkay)
        err = PutCk(&form, kLcnt_KhPr, sizeof print, print);
    // The header's own chunks come before the name counters, the default
    // descriptions and any other kept chunk after them.
    if (err == kIFFOkay)
        err = lcnt_WriteLayers(&form, h);
    if (err == kIFFOkay)
        err = lcnt_WriteRForm(&form, h);
    if (err == kIFFOkay)
        err = PutCk(&form, kLcnt_Namn, int32_t(sizeof fNameCounters), fNameCounters.data());
    // The form's default descriptions are those in force for its first
    // objects; a form whose header has none (a new one) stores the
    // descriptions of objects without their own, so that both chunks are
    // always there and read back as what those objects are drawn with.
    const ovak::VRefPtr<ovak::VValueBag> drawing = h.drawing ? h.drawing : lcnt_DefaultDrawing();
    const ovak::VRefPtr<ovak::VValueBag> font = h.font ? h.font : lcnt_DefaultFont();
    if (err == kIFFOkay)
        err = ovak::binaryform::WriteDescriptionBag(&form, kLcnt_draw, *drawing);
    ovak::binaryform::VSheetFontHeights heights(fDatabase);
    pack.fontHeights = &heights;
    if (err == kIFFOkay)
        err = ovak::binaryform::WriteDescriptionBag(&form, kLcnt_font, *heights.Measured(*font));
    pack.drawing = drawing.Get();
    pack.font = font.Get();
    if (err == kIFFOkay)
        err = VIFFWriteKeptChunks(&form, fKeptChunks);
    if (err == kIFFOkay)
        err = lcnt_WriteFLAG(&form, h, frame.stringFlags);
    const int16_t lastPage = GetLastPage();
    if (err == kIFFOkay)
        err = PutCk(&form, kLcnt_PAGn, 2, &lastPage);
    for (int16_t page = 0; page <= lastPage && err == kIFFOkay; ++page) {
        err = lcnt_WriteChain(&form, fPages[size_t(page)]);
        if (err == kIFFOkay)
            err = PutCk(&form, kLcnt_PAGE, 2, &page);
    }
    if (err == kIFFOkay)
        err = EndWGroup(&form);
    if (err == kIFFOkay)
        outBytes.assign(*handle, *handle + file->logicalEnd);
    FClose(file);
    effhandle(handle);
    return err;
}

namespace {

// Runs a writer on a memory file and gives its bytes.
int32_t lcnt_WriteToBytes(const std::function<int32_t(_GroupContext*)>& inWrite, std::vector<uint8_t>& outBytes)
{
    outBytes.clear();
    char** handle = nouvhandle(0);
    if (handle == nullptr)
        return -36;
    IOFile* file = MemoryOpen(handle, 0);
    if (file == nullptr) {
        effhandle(handle);
        return -36;
    }
    _GroupContext whole;
    int32_t err = OpenWIFF(file, &whole, kIFFSizeUnknown);
    if (err == kIFFOkay)
        err = inWrite(&whole);
    if (err == kIFFOkay)
        outBytes.assign(*handle, *handle + file->logicalEnd);
    FClose(file);
    effhandle(handle);
    return err;
}

}   // namespace

int32_t VIFFPackObjectForm(const std::vector<LayoutObject*>& inObjects, int32_t inFormType,
                           std::vector<uint8_t>& outBytes, const VIFFLayoutHeader* inDefaults,
                           const VIFFAfterObjectWriter& inAfterObject)
{
    return lcnt_WriteToBytes(
        [&](_GroupContext* ioWhole) {
            VIFFPackFrame pack;
            pack.custom.version = 6;
            pack.custom.stringFlags = 15;
            if (inAfterObject)
                pack.afterObject = &inAfterObject;
            ioWhole->clientFrame = &pack.custom.frame;
            _GroupContext form;
            int32_t err = StartWGroup(ioWhole, kIFF_FORM, kIFFSizeUnknown, inFormType, &form);
            if (inDefaults == nullptr) {
                const int16_t vers[2] = {pack.custom.version, int16_t(pack.custom.stringFlags)};
                if (err == kIFFOkay)
                    err = PutCk(&form, kLcnt_Vers, sizeof vers, vers);
            } else {
                // The version, a stamp of 0 and the flags, then the default
                // descriptions the objects are written against.
                uint8_t vers[8] = {};
                std::memcpy(vers, &pack.custom.version, 2);
                std::memcpy(vers + 6, &pack.custom.stringFlags, 2);
                if (err == kIFFOkay)
                    err = PutCk(&form, kLcnt_Vers, sizeof vers, vers);
                if (err == kIFFOkay && inDefaults->drawing)
                    err = ovak::binaryform::WriteDescriptionBag(&form, kLcnt_draw, *inDefaults->drawing);
                if (err == kIFFOkay && inDefaults->font)
                    err = ovak::binaryform::WriteDescriptionBag(&form, kLcnt_font, *inDefaults->font);
                pack.drawing = inDefaults->drawing.Get();
                pack.font = inDefaults->font.Get();
            }
            for (LayoutObject* o : inObjects) {
                if (err == kIFFOkay && o != nullptr)
                    err = VIFFWriteObjectAndThemes(&form, o);
                if (err == kIFFOkay && o != nullptr && inAfterObject)
                    err = inAfterObject(&form, o);
            }
            if (err == kIFFOkay)
                err = EndWGroup(&form);
            return err;
        },
        outBytes);
}

namespace {

// Reads the objects of a form of objects ("Tmpl", "OBJS"): its "Vers"
// chunk, descriptions, objects with their themes and data chunks, groups
// with their members; page chunks are refused. inTake gets each top-level
// object (owned) once it is complete.
int32_t lcnt_ReadObjectForm(const uint8_t* inData, size_t inSize, int32_t inFormType,
                            const std::function<void(LayoutObject*)>& inTake,
                            const VIFFMethodChunkReceiver& inMethodChunk)
{
    if (inData == nullptr || inSize < 12 || inSize > size_t(INT32_MAX))
        return kIFFNotIFF;
    VIFFLayoutContent scratch;
    VIFFLayoutReading reading;
    reading.doc = &scratch;
    reading.havePages = true;   // objects may come at once
    reading.methodChunk = inMethodChunk;
    reading.frame.version = 6;
    lcnt_StoredForm stored;
    int32_t err = stored.Open(inData, inSize, inFormType, &reading.frame.frame);
    _GroupContext& form = *stored.Form();
    // The version chunk comes first; its flags say how names and texts
    // are encoded (a short one: 1 for version 5, else 0).
    if (err == kIFFOkay) {
        const int32_t id = GetChunkHdr(&form);
        if (id != kLcnt_Vers) {
            err = id < 0 && id != kIFFEndMark ? id : kIFFBadForm;
        } else {
            int16_t version = 0;
            err = IFF_ReadInt16(&form, version);
            uint16_t flags = version == 5 ? 1 : 0;
            // The flags follow the version (templates) or a 32-bit stamp
            // (the clipboard's objects).
            if (err == kIFFOkay && form.Remaining() >= 6) {
                int32_t stamp = 0;
                err = IFF_ReadInt32(&form, stamp);
            }
            if (err == kIFFOkay && form.Remaining() >= 2) {
                int16_t word = 0;
                err = IFF_ReadInt16(&form, word);
                flags = uint16_t(word);
            }
            reading.frame.version = version;
            reading.frame.stringFlags = flags;
        }
    }
    VIFFLayoutReadChain chain;
    if (err == kIFFOkay)
        err = reading.ReadChain(&form, false, chain);
    if (err != kIFFOkay) {
        VIFFDeleteChain(chain.Take());
        return err;
    }
    for (LayoutObject* o = chain.Take(); o != nullptr;) {
        LayoutObject* next = o->GetNextObject();
        o->SetNextObject(nullptr);
        o->SetPreviousObject(nullptr);
        inTake(o);
        o = next;
    }
    return kIFFOkay;
}

}   // namespace

int32_t VIFFReadObjectForm(const uint8_t* inData, size_t inSize, int32_t inFormType,
                           const std::function<void(LayoutObject*)>& inTake,
                           const VIFFMethodChunkReceiver& inMethodChunk)
{
    return lcnt_ReadObjectForm(inData, inSize, inFormType, inTake, inMethodChunk);
}

LayoutObject* VIFFLayoutContent::CopyObjects(const std::vector<LayoutObject*>& inObjects)
{
    std::vector<uint8_t> bytes;
    if (VIFFPackObjectForm(inObjects, IFF_MakeID("OBJS"), bytes) != kIFFOkay)
        return nullptr;
    VIFFLayoutReadChain copies;
    if (VIFFReadObjectForm(bytes.data(), bytes.size(), IFF_MakeID("OBJS"),
                           [&copies](LayoutObject* inObject) { copies.Append(inObject); }) != kIFFOkay) {
        VIFFDeleteChain(copies.Take());
        return nullptr;
    }
    return copies.Take();
}
