// The run-time reader of binary forms. A stored form is a chunk document: a
// FORM of kind "LAYO" holding the form-level chunks ("Vers", "FLAG",
// "PAG#"), then for each page the chunks of its objects and a "PAGE" chunk
// that ends the page. An object group is a "GRUP" chunk followed by a
// nested FORM of kind "OBJG" with its members. "draw" and "font" chunks
// carry the drawing and font descriptions that the objects after them take.
// At run time the records of a page form one chain: a group's record comes
// first and its members' records follow it. The chunks that the form
// editor's document reads too are parsed by the shared chunk readers
// (VIFFObjectChunks); the records are built here from what they give.
#include "forms/binary/VIFFFormReader.h"
#include "forms/binary/VIFFFontHeights.h"
#include "forms/binary/VIFFDescriptionBags.h"
#include "forms/binary/VIFFEntryAttributes.h"
#include "forms/binary/VIFFLegacyRecords.h"
#include "forms/binary/VIFFObjectChunks.h"
#include "forms/binary/VIFFOlderListBox.h"
#include "forms/binary/VIFFVariableData.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>
#include <utility>

#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "database/IDBResourceStore.h"
#include "database/VIFFLayoutDocument.h"
#include "Sources/CoreRuntime/detail/FormulaHelpers8Z.h"
#include "designlists/VDesignLists.h"
#include "forms/model/detail/VLegacyPatterns.h"
#include "forms/model/VLegacyPrintRecord.h"
#include "forms/records/VFormInfo.h"
#include "forms/records/VDisplayFormat.h"
#include "forms/records/VFormRecords.h"
#include "forms/model/VKeyNames.h"
#include "language/streams/TokenStreams.h"
#include "listbox/GridBagKeys.h"
#include "listbox/VGridColumn.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/core/VBlob.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "platform/gui/MacLegacyTypes.h"
#include "platform/mac/IFFChunks.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "values/EntryAttributes8Z.h"
#include "values/LegacyForms.h"
#include "forms/records/VControlKinds.h"

namespace ovak {

namespace {

using binaryform::DataTypeOfKind;
using binaryform::GuessDataType;
using binaryform::LegacyShortcutModifiers;
using binaryform::ReadBounds;
using binaryform::ReadByteIfAny;
using binaryform::ReadEventFlags;
using binaryform::ReadLookAndAppearance;
using binaryform::ReadObjectName;
using binaryform::ReadTrailingBytes;
using binaryform::VariableKind;
using CommonFields = binaryform::ObjectFrame;

constexpr int32_t kErr_NoMemory = -36;
// Nested groups deeper than this are refused as damaged.
constexpr int kMaxGroupDepth = 32;

constexpr int32_t kForm_LAYO = IFF_MakeID("LAYO");
constexpr int32_t kForm_OBJG = IFF_MakeID("OBJG");
constexpr int32_t kChunk_Vers = IFF_MakeID("Vers");
constexpr int32_t kChunk_FLAG = IFF_MakeID("FLAG");
constexpr int32_t kChunk_PAGn = IFF_MakeID("PAG#");
constexpr int32_t kChunk_PAGE = IFF_MakeID("PAGE");
constexpr int32_t kChunk_draw = IFF_MakeID("draw");
constexpr int32_t kChunk_DRAW = IFF_MakeID("DRAW");
constexpr int32_t kChunk_font = IFF_MakeID("font");
constexpr int32_t kChunk_FONT = IFF_MakeID("FONT");
constexpr int32_t kChunk_RECT = IFF_MakeID("RECT");
constexpr int32_t kChunk_RRCT = IFF_MakeID("RRCT");
constexpr int32_t kChunk_OVAL = IFF_MakeID("OVAL");
constexpr int32_t kChunk_LINE = IFF_MakeID("LINE");
constexpr int32_t kChunk_TEXT = IFF_MakeID("TEXT");
constexpr int32_t kChunk_GRPB = IFF_MakeID("GRPB");
constexpr int32_t kChunk_GRUP = IFF_MakeID("GRUP");
constexpr int32_t kChunk_FILD = IFF_MakeID("FILD");
constexpr int32_t kChunk_VAR = IFF_MakeID("VAR ");
constexpr int32_t kChunk_DfSt = IFF_MakeID("DfSt");
constexpr int32_t kChunk_DfPr = IFF_MakeID("DfPr");
constexpr int32_t kChunk_MULT = IFF_MakeID("MULT");
constexpr int32_t kChunk_PICT = IFF_MakeID("PICT");
constexpr int32_t kChunk_SPIC = IFF_MakeID("SPIC");
constexpr int32_t kChunk_GDTL = IFF_MakeID("GDTL");
constexpr int32_t kChunk_SATT = IFF_MakeID("SATT");
constexpr int32_t kChunk_Calc = IFF_MakeID("Calc");
constexpr int32_t kChunk_LBOX = IFF_MakeID("LBOX");
constexpr int32_t kChunk_GRID = IFF_MakeID("GRID");
constexpr int32_t kChunk_WEBV = IFF_MakeID("WEBV");
constexpr int32_t kChunk_WBVW = IFF_MakeID("WBVW");
constexpr int32_t kChunk_WRIT = IFF_MakeID("WRIT");
constexpr int32_t kChunk_WRIP = IFF_MakeID("WRIP");
constexpr int32_t kChunk_VIEW = IFF_MakeID("VIEW");
constexpr int32_t kChunk_view = IFF_MakeID("view");

// The look a dialog form and its objects draw with.
constexpr int16_t kDialogLook = 6;

// The reading state; the frame comes first so that the chunk reader's
// callbacks find it through the group context.
struct RuntimeReader {
    CustomClientFrame frame;
    bool dialog = false;
    binaryform::FormFlagsChunk settings;   // of "FLAG", its look the dialog look in a dialog form
    obj** form = nullptr;
    int32_t page = 0;   // the page whose chain is being read
    uint32_t linkSerial = 0;
    int depth = 0;
    VLayoutObjectDrawingSpec drawing;
    // The same description without its patterns (both modes drawn, the
    // fill unmixed), which entry objects draw with.
    VLayoutObjectDrawingSpec plainDrawing;
    // A patterned fill of an older form whose colours were automatic when
    // read: the objects that take it mix them, with this weight.
    bool fillNeedsMixing = false;
    int16_t fillMixingAlpha = 0;
    VLayoutObjectFontSpec font;
    std::vector<VBinaryFormObject>* objects = nullptr;   // what the structure check asks for
    bool complete = true;                                // no object chunk was skipped
    int16_t fieldTable = 0, fieldNumber = 0;             // of the field object read last
    int32_t fieldMethodOffset = -1;                      // where its method number lies, -1 none
    V8ZDatabase* database = nullptr;                     // resolves the fields of field objects
    VDB8ZTableProxy* table = nullptr;                    // the form's table, null for a project form
    bool lastWasVariable = false;                        // the record read last is a variable object's
    int32_t pending = 0;                                 // the chunk that may follow the last object's
    int32_t held = 0;   // a chunk whose header an object's reader read and left to the loop
    // The entry attributes of a "SATT" chunk, with its default value and
    // entry filter, for the next entry object; where its data lies.
    saisieatt** attributes = nullptr;
    VString attributesDefault, attributesFilter;
    int32_t attributesOffset = -1;
    int32_t givenAttributesOffset = -1;   // of the attributes the object read last took
    // The line heights of the form's style sheet and automatic fonts,
    // measured once each (made at the first).
    std::unique_ptr<binaryform::VSheetFontHeights> sheetHeights;
    // The members of the groups read so far (a group's end claims those
    // no inner group claimed), and the group number (from 1) of each
    // direct member of a group that holds scroll areas run as list boxes.
    std::unordered_set<obj**> grouped;
    std::unordered_map<obj**, uint32_t> scrollGroupOf;
    uint32_t scrollGroups = 0;

    RuntimeReader() = default;
    RuntimeReader(const RuntimeReader&) = delete;
    RuntimeReader& operator=(const RuntimeReader&) = delete;
    ~RuntimeReader()
    {
        if (attributes != nullptr)
            delsatt(&attributes);
    }
    // Gives the pending entry attributes to an entry record (its own are
    // replaced); true when there were some.
    bool GiveAttributes(lienobj* ioRecord)
    {
        if (attributes == nullptr)
            return false;
        if (ioRecord->entryAttributes != nullptr)
            delsatt(&ioRecord->entryAttributes);
        ioRecord->entryAttributes = std::exchange(attributes, nullptr);
        givenAttributesOffset = attributesOffset;
        return true;
    }
    // Then the default value and filter that its own chunk did not give.
    void GiveAttributeTexts(lienobj* ioRecord)
    {
        if (ioRecord->entryFilter.IsEmpty() && !attributesFilter.IsEmpty())
            ioRecord->entryFilter = attributesFilter;
        if (ioRecord->defaultValue.IsEmpty() && !attributesDefault.IsEmpty())
            ioRecord->defaultValue = attributesDefault;
        attributesFilter.Clear();
        attributesDefault.Clear();
    }
    bool pictureKept = false;    // a kept picture in a format no codec reads
    int16_t pictureNumber = 0;   // of the library picture read last
    VString pictureURL;

    debut* Header() const { return ObjRecord<debut>(form); }
};

RuntimeReader* ReaderOf(_GroupContext* inContext) { return reinterpret_cast<RuntimeReader*>(inContext->clientFrame); }

bool More(const _GroupContext* inContext) { return inContext->Remaining() > 0; }

// The set of events whose bit n is set for event n.
VBitField<64> EventSet(uint64_t inBits)
{
    VBitField<64> events;
    events.SetWord(0, uint32_t(inBits));
    events.SetWord(1, uint32_t(inBits >> 32));
    return events;
}

// ---------------------------------------------------------------------------
// Form-level chunks

int32_t ReadVers(RuntimeReader& ioReader, _GroupContext* ioContext)
{
    binaryform::VersionChunk chunk;
    const int32_t err = binaryform::ReadVersionChunk(ioContext, chunk);
    if (err != kIFFOkay)
        return err;
    // The readers of the object chunks find them in the frame.
    ioReader.frame.version = chunk.formatVersion;
    ioReader.frame.stringFlags = chunk.stringFlags;
    return kIFFOkay;
}

int32_t ReadFLAG(RuntimeReader& ioReader, _GroupContext* ioContext)
{
    binaryform::FormFlagsChunk& s = ioReader.settings;
    const int32_t err = binaryform::ReadFormFlagsChunk(ioContext, s);
    if (err == kIFFOkay && ioReader.dialog)
        s.look = kDialogLook;
    return err;
}

// The header record of pages 0 to inLastPage, with the form's settings.
int32_t MakeFormRecord(RuntimeReader& ioReader, int16_t inLastPage)
{
    ioReader.form = newdebut(inLastPage);
    if (ioReader.form == nullptr)
        return kErr_NoMemory;
    const binaryform::FormFlagsChunk& s = ioReader.settings;
    debut* header = ioReader.Header();
    header->events = EventSet(s.events);
    header->fixedWidth = s.fixedWidth ? 1 : 0;
    header->fixedHeight = s.fixedHeight ? 1 : 0;
    header->sizeDynamic = s.sizeDynamicOff ? 1 : 0;
    header->sizeWithConstraints = s.constraintsOff ? 1 : 0;
    header->flagBeforeMemorize = s.flagB ? 1 : 0;
    header->memorizeGeometry = s.memorizeGeometry ? 1 : 0;
    header->geometryStamp = s.geometryStamp;
    header->windowTitle = s.windowTitle;
    header->sizeAnchor = s.sizeAnchor;
    header->inheritedFormTable = s.inheritedFormTable;
    if (!s.inheritedFormName.IsEmpty())
        header->inheritedFormName = s.inheritedFormName;
    // A form whose settings give no sizes opens with margins of 5 all round.
    constexpr int16_t kMargins = -5;
    const int16_t minWidth = s.hasSizes ? s.minWidth : kMargins, minHeight = s.hasSizes ? s.minHeight : kMargins;
    header->minWidth = minWidth;
    header->minHeight = minHeight;
    header->maxWidth = s.maxWidth < minWidth ? minWidth : s.maxWidth;
    header->maxHeight = s.maxHeight < minHeight ? minHeight : s.maxHeight;
    header->sizeX = s.hasSizes ? s.sizeX : kMargins;
    header->sizeY = s.hasSizes ? s.sizeY : kMargins;
    ioReader.page = 0;
    return kIFFOkay;
}

int32_t ReadPAGn(RuntimeReader& ioReader, _GroupContext* ioContext)
{
    if (ioReader.form != nullptr)
        return kIFFBadForm;   // one page table a form
    int16_t last = 0;
    int32_t err = IFF_ReadInt16(ioContext, last);
    if (err != kIFFOkay)
        return err;
    if (last < 0 || last > kBinaryFormMaxPage)
        return kIFFBadForm;
    // A form has pages 0 and 1 at least.
    return MakeFormRecord(ioReader, last < 1 ? 1 : last);
}

int32_t ReadDraw(RuntimeReader& ioReader, _GroupContext* ioContext)
{
    VRefPtr<VValueBag> bag;
    int32_t err = binaryform::ReadDescriptionBag(ioContext, bag);
    if (err != kIFFOkay || !bag)
        return err;
    VLayoutObjectDrawingSpec& spec = ioReader.drawing;
    binaryform::DrawingSpecFromBag(*bag, spec);
    ioReader.plainDrawing = spec;
    ioReader.plainDrawing.SetLineMode(1);
    ioReader.plainDrawing.SetFillMode(1);
    ioReader.fillNeedsMixing = false;
    return kIFFOkay;
}

using binaryform::ConvertOldDrawing;
using binaryform::OldDrawing;

// "DRAW": the drawing description of older forms: the fill and line
// patterns, the line width, the two colours (long colours in a chunk of 32
// bytes, legacy colour numbers in a shorter one) and the filled, line and
// hairline flags. A record read in part is not taken.
int32_t ReadOldDraw(RuntimeReader& ioReader, _GroupContext* ioContext)
{
    OldDrawing old;
    const bool longColors = ioContext->chunkSize == 32;
    int16_t words[2] = {0, 0};
    int32_t err = IFFReadBytes(ioContext, old.fill.pat, 8);
    if (err == kIFFOkay)
        err = IFFReadBytes(ioContext, old.line.pat, 8);
    if (err == kIFFOkay)
        err = IFFReadWords(ioContext, words, sizeof words);
    if (err == kIFFOkay && longColors) {
        err = IFF_ReadInt32(ioContext, old.foreground);
        if (err == kIFFOkay)
            err = IFF_ReadInt32(ioContext, old.background);
    } else if (err == kIFFOkay) {
        int16_t legacy[2] = {0, 0};
        err = IFFReadWords(ioContext, legacy, sizeof legacy);
        if (err == kIFFOkay)
            OldCol2New(legacy[0], legacy[1], &old.foreground, &old.background);
    }
    uint8_t flags[3] = {0, 0, 0};
    if (err == kIFFOkay)
        err = IFFReadBytes(ioContext, flags, 3);
    if (err != kIFFOkay)
        return err;
    old.lineWidth = words[0];
    old.filled = flags[0];
    old.hasLine = flags[1];
    old.hairline = flags[2];
    for (int32_t* color : {&old.foreground, &old.background})
        if (uint32_t(*color) == 0xFFFF00FFu)
            *color = 0x00FFFFFF;
    ioReader.fillNeedsMixing = ConvertOldDrawing(old, false, ioReader.drawing);
    ioReader.fillMixingAlpha =
        ioReader.fillNeedsMixing ? int16_t(legacypatterns::GetFillColorMergeAlpha(old.fill)) : int16_t(0);
    (void)ConvertOldDrawing(old, true, ioReader.plainDrawing);
    return kIFFOkay;
}

int32_t ReadFont(RuntimeReader& ioReader, _GroupContext* ioContext)
{
    VRefPtr<VValueBag> bag;
    int32_t err = binaryform::ReadDescriptionBag(ioContext, bag);
    if (err != kIFFOkay || !bag)
        return err;
    binaryform::FontSpecFromBag(*bag, ioReader.font);
    // A font that follows a sheet of the database takes the sheet's font,
    // size and face (added to its own); an unknown sheet leaves the font
    // the bag gives.
    if (ioReader.font.GetStyleSheetID() != -1 && ioReader.database != nullptr) {
        VRefPtr<VStyleSheetManager> sheets = AdoptRef(VStyleSheetManager::RetainManager(ioReader.database));
        if (sheets)
            ioReader.font.ApplyStyleSheet(nullptr, sheets.Get(), false);
    }
    return kIFFOkay;
}

// "FONT": the font of older forms, six words: font number, size,
// justification, face, style sheet (only in chunks longer than 8 bytes) and
// line height. A font of a style sheet takes the sheet's size.
int32_t ReadOldFont(RuntimeReader& ioReader, _GroupContext* ioContext)
{
    int16_t words[6] = {0, 12, 0, 0, -1, 0};
    const int32_t size = std::min<int32_t>(ioContext->Remaining(), 12) & ~1;
    if (int32_t err = size > 0 ? IFFReadWords(ioContext, words, size) : kIFFOkay; err != kIFFOkay)
        return err;
    if (size <= 8)
        words[4] = -1;
    if (size < 12)
        words[5] = 0;
    int16_t number = words[0], pointSize = words[1];
    VRefPtr<VStyleSheetManager> sheets;
    if (words[4] != -1 && ioReader.database != nullptr) {
        sheets = AdoptRef(VStyleSheetManager::RetainManager(ioReader.database));
        if (VStyleSheet* sheet = sheets ? sheets->GetStyleSheetById(words[4]) : nullptr) {
            pointSize = sheet->GetSizeForThisPlatform();
            number = 0;
        } else {
            sheets = nullptr;
        }
    }
    VLayoutObjectFontSpec& font = ioReader.font;
    font = VLayoutObjectFontSpec();
    VString name;
    VOldFontUtils::GetQuickDrawFontName(number, pointSize, words[3], name);
    if (!name.IsEmpty())
        font.SetFontName(name);
    font.SetSize(pointSize < 1 && words[4] == -1 ? 12 : pointSize);
    font.SetJustification(words[2] == 10 ? 0 : words[2]);
    font.SetFace(int16_t(words[3] & 7));
    font.SetHeight(words[5]);
    font.SetAutomatic(EAutoStyleSheetType(0));   // before the sheet, which it clears
    font.SetStyleSheetID(words[4]);
    // A sheet the database has gives its font too, not only its size: the
    // text draws in the sheet's font, with the chunk's face added.
    if (sheets)
        font.ApplyStyleSheet(nullptr, sheets.Get(), false);
    return kIFFOkay;
}

// ---------------------------------------------------------------------------
// Objects

// In a form that carries its fonts, a font that follows a style sheet or
// the automatic font is measured again: the object's bottom follows the new
// line height by its rule, and its font takes that height.
void FollowFontHeight(RuntimeReader& ioReader, binaryform::EFontHeightRule inRule, Rect& ioBounds,
                      VLayoutObjectFontSpec& ioFont)
{
    if ((ioReader.frame.stringFlags & binaryform::kStrings_WindowTitle) == 0)
        return;
    if (!ioReader.sheetHeights)
        ioReader.sheetHeights = std::make_unique<binaryform::VSheetFontHeights>(ioReader.database);
    const int16_t measured = ioReader.sheetHeights->Measure(ioFont.GetStyleSheetID(), ioFont.GetAutomatic());
    if (measured < 0)
        return;
    ioBounds.bottom = binaryform::FontHeightBottom(inRule, ioBounds, ioFont.GetHeight(), measured);
    ioFont.SetHeight(measured);
}

void FillCommon(obj* ioRecord, const CommonFields& inFields)
{
    ioRecord->bounds = inFields.bounds;
    ioRecord->name = inFields.name;
    ioRecord->resizeFlags = inFields.resizing;
    ioRecord->listRowVisibility = inFields.listRowVisibility;
    if (inFields.invisible != 0)
        ioRecord->flags |= kObjFlag_Hidden;
    else
        ioRecord->flags &= uint8_t(~kObjFlag_Hidden);
}

// The description to draw with: a fill or line drawn "in the other colour"
// becomes one drawn in its own colour.
VLayoutObjectDrawingSpec ResolvedDrawing(const VLayoutObjectDrawingSpec& inSpec)
{
    VLayoutObjectDrawingSpec out = inSpec;
    constexpr int16_t kNoColor = -16;
    const bool fillColored = out.GetFillColor().GetAutomaticColor() != kNoColor;
    const bool lineColored = out.GetLineColor().GetAutomaticColor() != kNoColor;
    if (fillColored && out.GetFillMode() == 2) {
        if (lineColored && out.GetLineMode() == 2) {
            const V8ZColor line = out.GetLineColor();
            out.SetLineColor(out.GetFillColor());
            out.SetFillColor(line);
            out.SetLineMode(1);
        } else {
            out.SetFillColor(out.GetLineColor());
        }
        out.SetFillMode(1);
    } else if (lineColored && out.GetLineMode() == 2) {
        out.SetLineColor(inSpec.GetFillColor());
        out.SetLineMode(1);
    }
    return out;
}

// The description the reader keeps, to draw with: a fill of an older form
// left to mix is mixed from its colours as they now resolve, then the
// colours drawn "in the other colour" are put in place.
VLayoutObjectDrawingSpec ResolvedDrawing(const RuntimeReader& inReader)
{
    if (!inReader.fillNeedsMixing)
        return ResolvedDrawing(inReader.drawing);
    VLayoutObjectDrawingSpec spec = inReader.drawing;
    VColor line, fill, mixed;
    spec.GetLineColor().ResolveColor(line, nullptr, false, kAutoStyleSheet_None);
    spec.GetFillColor().ResolveColor(fill, nullptr, false, kAutoStyleSheet_None);
    legacypatterns::MakeFillColor(inReader.fillMixingAlpha, line, fill, mixed);
    V8ZColor color;
    color.SetColor(mixed);
    spec.SetFillColor(color);
    return ResolvedDrawing(spec);
}

void SetLook(const RuntimeReader& inReader, CommonFields& ioFields)
{
    if (inReader.settings.look != 0 && ioFields.look == 0)
        ioFields.look = inReader.settings.look;
}

// "RECT", "RRCT", "OVAL", "LINE".
int32_t ReadShape(RuntimeReader& ioReader, _GroupContext* ioContext, int32_t inTag, obj**& outRecord)
{
    CommonFields fields;
    if (int32_t err = binaryform::ReadFramedChunk(ioContext, fields); err != kIFFOkay)
        return err;
    SetLook(ioReader, fields);
    const bool line = inTag == kChunk_LINE;
    VLayoutObjectDrawingSpec spec = ResolvedDrawing(ioReader);
    if (fields.appearance == 2) {
        spec.SetLineMode(VLayoutObjectDrawingSpec::kLine_Dashed);
        if (spec.GetDashIndex() == 0)
            spec.SetDashIndex(7);
    } else if (!line && fields.appearance == 0 && spec.GetLineMode() == 1) {
        fields.appearance = 1;
    }
    if (spec.GetLineColor().GetAutomaticColor() == -1)
        spec.SetLineColor(V8ZColor::sBlackColor);
    if (line) {
        V8ZColor fill = spec.GetFillColor();
        fill.SetKind(-2);
        spec.SetFillColor(fill);
        if (ioReader.frame.version <= 3 && fields.appearance == 1 && !spec.IsHairline())
            spec.SetLineWidth(1);
        if (fields.appearance < 1 || fields.appearance > 5)
            fields.appearance = 1;
    }
    obj** handle = inTag == kChunk_OVAL ? newcerc() : newrect();
    if (handle == nullptr)
        return kErr_NoMemory;
    rectobj* shape = ObjRecord<rectobj>(handle);
    shape->type = inTag == kChunk_RECT   ? kObjType_Rect
                  : inTag == kChunk_RRCT ? kObjType_RoundRect
                  : inTag == kChunk_OVAL ? kObjType_Oval
                                         : kObjType_Line;
    FillCommon(shape, fields);
    Rect& r = shape->bounds;
    if (line)
        shape->lineDirection = ((r.right >= r.left) != (r.bottom >= r.top)) ? 1 : 0;
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    if (line && fields.appearance == 0) {
        // A line of no thickness is widened by its width.
        if (r.left == r.right)
            r.right = int16_t(r.left + spec.GetLineWidth());
        else if (r.top == r.bottom)
            r.bottom = int16_t(r.top + spec.GetLineWidth());
    }
    shape->drawing = spec;
    shape->cornerRadius = spec.GetCornerRadius();
    outRecord = handle;
    return kIFFOkay;
}

// "TEXT" and "GRPB".
int32_t ReadText(RuntimeReader& ioReader, _GroupContext* ioContext, int32_t inTag, obj**& outRecord)
{
    binaryform::TextChunk chunk;
    if (int32_t err = binaryform::ReadTextChunk(ioContext, chunk); err != kIFFOkay)
        return err;
    CommonFields& fields = chunk.frame;
    const VString& text = chunk.text;
    const bool colorsRead = chunk.colorsRead;
    const int32_t* colors = chunk.colors;
    const uint8_t opaque = chunk.opaque;
    const int32_t rotation = chunk.rotation;
    SetLook(ioReader, fields);
    VLayoutObjectDrawingSpec spec;
    if (ioReader.frame.version >= 4) {
        spec = ResolvedDrawing(ioReader);
    } else {
        // Older forms carry their two colours in the chunk, and the opaque
        // flag decides the fill.
        if (colorsRead) {
            V8ZColor line, fill;
            line.From8ZLongColor(colors[0]);
            fill.From8ZLongColor(colors[1]);
            spec.SetLineColor(line);
            spec.SetFillColor(fill);
        }
        spec.SetLineWidth(1);
        if (opaque == 0)
            spec.SetFillMode(0);
    }
    obj** handle = nullptr;
    if (inTag == kChunk_GRPB) {
        handle = NewGroupObj();
        if (handle == nullptr)
            return kErr_NoMemory;
        groupobj* box = ObjRecord<groupobj>(handle);
        // A group box's font takes the height measured now; its frame
        // keeps the size it was drawn with.
        VLayoutObjectFontSpec font = ioReader.font;
        FollowFontHeight(ioReader, binaryform::kFontHeight_None, fields.bounds, font);
        FillCommon(box, fields);
        box->title = text;
        box->drawing = spec;
        box->font = font;
    } else {
        handle = newtexte();
        if (handle == nullptr)
            return kErr_NoMemory;
        texte* record = ObjRecord<texte>(handle);
        VLayoutObjectFontSpec font = ioReader.font;
        FollowFontHeight(ioReader, binaryform::kFontHeight_Scale, fields.bounds, font);
        FillCommon(record, fields);
        record->text = text;
        record->drawing = spec;
        record->font = font;
        record->borderStyle = fields.look != 0 || fields.appearance != 0 ? fields.appearance : 0;
        record->textAngle = rotation;
    }
    outRecord = handle;
    return kIFFOkay;
}

// "GRUP": the group's own record; its members follow in a nested "OBJG".
int32_t ReadGroup(RuntimeReader& ioReader, _GroupContext* ioContext, obj**& outRecord)
{
    CommonFields fields;
    if (int32_t err = binaryform::ReadFramedChunk(ioContext, fields); err != kIFFOkay)
        return err;
    outRecord = newgroup();
    if (outRecord == nullptr)
        return kErr_NoMemory;
    FillCommon(*outRecord, fields);
    return kIFFOkay;
}

// ---------------------------------------------------------------------------
// Field objects

// The drag and drop settings of an object from its flags byte (bit 2
// draggable, bit 3 droppable) and its automatic drag and drop bytes; a
// droppable entry accepts the content kind of objects. Null when it has
// none.
std::unique_ptr<VDragDropSettings> EntryDragDrop(uint8_t inFlags, uint8_t inAutoDrag, uint8_t inAutoDrop,
                                                 bool inAcceptsObjects = true)
{
    const bool draggable = (inFlags & 0x04) != 0, droppable = (inFlags & 0x08) != 0;
    if (!draggable && !droppable && inAutoDrag == 0 && inAutoDrop == 0)
        return nullptr;
    auto settings = std::make_unique<VDragDropSettings>();
    const VString signature("__OBJECT8Z__");
    if (draggable) {
        settings->fDraggable = 1;
        settings->AddDragSignature(signature);
    }
    if (droppable) {
        settings->fDroppable = 1;
        settings->AddDropSignature(signature);
        if (inAcceptsObjects)
            settings->fAcceptedContent = 1024;
    }
    settings->fAutomaticDrag = inAutoDrag;
    settings->fAutomaticDrop = inAutoDrop;
    return settings;
}

// "SATT": the entry attributes of the next entry object, with its default
// value and entry filter. The record's first bytes are the chunk's; its
// numbers are read in the chunk's byte order, its bounds' reals from
// their 80-bit form.
int32_t ReadEntryAttributes(RuntimeReader& ioReader, _GroupContext* ioContext)
{
    if (ioReader.attributes != nullptr)
        delsatt(&ioReader.attributes);
    ioReader.attributesOffset = ioContext->position;
    return binaryform::ReadSaisieAtt(ioContext, ioReader.attributes, ioReader.attributesDefault,
                                     ioReader.attributesFilter);
}

// "FILD": an entry bound to a field of a table.
int32_t ReadField(RuntimeReader& ioReader, _GroupContext* ioContext, obj**& outRecord)
{
    binaryform::FieldChunk c;
    if (int32_t err = binaryform::ReadFieldChunk(ioContext, c); err != kIFFOkay)
        return err;
    CommonFields& fields = c.frame;
    ioReader.fieldMethodOffset = c.methodOffset;
    // An older chunk keeps the method number in its head.
    const int32_t methodID = c.current ? c.methodID : c.methodNumber;
    int16_t fieldNumber = c.fieldNumber, tableNumber = c.tableNumber;
    SetLook(ioReader, fields);

    // The field: table 0 is the form's table; a table past the last one
    // falls back to the form's.
    V8ZDatabase* database = ioReader.database;
    const short formTable = ioReader.table != nullptr ? ioReader.table->GetTableNumber() : 0;
    binaryform::FieldSettings settings;
    settings.table = tableNumber;
    settings.field = fieldNumber;
    settings.verticalBar = c.verticalBar;
    settings.horizontalBar = c.horizontalBar;
    settings.transparent = c.transparent;
    settings.autoDrag = c.autoDrag;
    settings.autoDrop = c.autoDrop;
    settings.current = c.current;
    const uint8_t kind = binaryform::SettleField(database, formTable, settings);
    tableNumber = settings.table;
    fieldNumber = settings.field;
    c.transparent = settings.transparent;
    c.autoDrag = settings.autoDrag;
    c.autoDrop = settings.autoDrop;
    ioReader.fieldTable = tableNumber;
    ioReader.fieldNumber = fieldNumber;
    VDB8ZTableProxy* proxy = database != nullptr && tableNumber > 0 ? database->GetCritHandle(tableNumber) : nullptr;
    const bool resolves = proxy != nullptr && proxy->FieldExists(fieldNumber);

    VLayoutObjectFontSpec font = ioReader.font;
    FollowFontHeight(ioReader, kind == 6 ? binaryform::kFontHeight_None : binaryform::kFontHeight_ScaleShort,
                     fields.bounds, font);
    obj** handle = AttachEntryAttributes(newlien());
    if (handle == nullptr)
        return kErr_NoMemory;
    lienobj* record = ObjRecord<lienobj>(handle);
    FillCommon(record, fields);
    const bool attributed = ioReader.GiveAttributes(record);
    if (resolves) {
        VString table, field;
        VDB8ZTableProxy::GetName(proxy, table);
        VDB8ZTableProxy::GetFieldName(proxy, fieldNumber, field);
        record->dataSource = VString("[");
        record->dataSource.AppendString(table).AppendChar(']').AppendString(field);
    }
    record->valueKind = kind;
    record->controlKind = 0;
    record->font = font;
    // Entry objects draw with both modes of their description on.
    record->drawing = ioReader.plainDrawing;
    record->drawing.SetFillMode(c.transparent != 0 ? 0 : 1);
    record->events = EventSet(c.events);
    record->methodID = methodID;
    record->borderStyle = fields.look != 0 || fields.appearance != 0 ? fields.appearance : 0;
    record->spellCheck = c.spellCheck;
    record->fixedPrintFrame = c.fixedPrintFrame;
    record->keyboardDialect = c.dialect;
    record->focusable = kind == 6 ? (c.flags & 1) : c.focusableText;
    record->hideFocusRing = (c.flags & 0x10) != 0 ? 1 : 0;
    record->clickFocus = 1;
    record->inputMarker = 1;
    const bool texts = kind == 0 || kind == 2 || kind == 24 || kind == 33 || kind == 3 || kind == 10;
    record->styledText = texts ? c.styled : 0;
    record->contextMenu = texts ? c.contextMenu : 0;
    record->storeDefaultStyle = c.storeDefaultStyle;
    record->showSelection = c.showSelection;
    record->multiLine = c.multiLine;
    record->wordWrap = c.wordWrap;
    record->textAngle = c.textAngle;
    record->allowFontColorPicker = c.picker;
    record->tooltip = c.tip;
    if (c.entryFilter.GetLength() > 255)
        c.entryFilter.Truncate(255);
    record->entryFilter = c.entryFilter;
    record->defaultValue = c.defaultValue;
    record->placeholder = c.placeholder;
    if (kind != 2)
        std::memcpy(record->format, c.format.bytes, sizeof record->format);
    saisieatt* attributes = *record->entryAttributes;
    attributes->verticalScrollBar = c.verticalBar;
    attributes->horizontalScrollBar = c.horizontalBar;
    record->dragDrop = EntryDragDrop(c.flags, c.autoDrag, c.autoDrop);
    (void)attributed;   // a field's entry attributes: those of its "SATT" chunk, or the defaults
    ioReader.GiveAttributeTexts(record);
    outRecord = handle;
    return kIFFOkay;
}

// ---------------------------------------------------------------------------
// Variable objects: entries, buttons, check boxes, radio buttons, lists,
// plug-in areas and the other kinds a variable is shown with

// The action a subtype keeps: most kinds run none.
void AdjustAction(int32_t inSubtype, VString& ioAction)
{
    static const int32_t kNone[] = {0, 1, 3, 9, 10, 11, 12, 13, 14, 20, 23, 29, 30, 32, 39};
    if (std::find(std::begin(kNone), std::end(kNone), inSubtype) != std::end(kNone))
        ioAction.Clear();
    else if (inSubtype == 31 && ioAction.EqualToString(VString("gotoPage"), false))
        ioAction.Clear();
}

// The actions on subrecords, which leave the button that runs them out of
// the entry order.
bool IsSubrecordAction(const VString& inAction)
{
    static const VString kActions[] = {VString("editSublist"),      VString("editSubrecord"),
                                       VString("displaySubrecord"), VString("deleteSubrecord"),
                                       VString("addSublist"),       VString("addSubrecord")};
    for (const VString& action : kActions)
        if (inAction.EqualToString(action, false))
            return true;
    return false;
}

// Clears a field of a ';'-separated display format that names picture 0.
void ClearPictureZero(uint8_t (&ioFormat)[256], int inField)
{
    std::string text(reinterpret_cast<const char*>(ioFormat + 1), ioFormat[0]);
    size_t start = 0;
    for (int i = 1; i < inField; ++i) {
        start = text.find(';', start);
        if (start == std::string::npos)
            return;
        ++start;
    }
    const size_t end = text.find(';', start);
    const std::string field = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (field != "!0" && field != "#0" && field != ":0")
        return;
    text.erase(start, field.size());
    ioFormat[0] = uint8_t(text.size());
    std::memcpy(ioFormat + 1, text.data(), text.size());
}

// The record of a plug-in area named by its display format ("!" and the
// area's name).
obj** PluginAreaRecord(const RuntimeReader& ioReader, const binaryform::VariableChunk& inVar)
{
    obj** handle = newpcplugin();
    if (handle == nullptr)
        return nullptr;
    pcplugin* record = ObjRecord<pcplugin>(handle);
    record->type = kObjType_PluginArea24;
    FillCommon(record, inVar.frame);
    record->dataSource = inVar.variable;
    record->drawing = ioReader.drawing;
    record->methodID = inVar.methodID;
    record->events = EventSet(inVar.events);
    const uint8_t* format = inVar.format.bytes;
    if (!MacStringToVString(format + 1, format[0], record->areaKind))
        record->areaKind.Clear();
    const CommonFields& fields = inVar.frame;
    record->borderStyle = fields.look != 0 || fields.appearance != 0 ? fields.appearance : 0;
    return handle;
}

int32_t ReadVariable(RuntimeReader& ioReader, _GroupContext* ioContext, obj**& outRecord)
{
    binaryform::VariableChunk var;
    if (int32_t err = binaryform::ReadVariableChunk(ioContext, var); err != kIFFOkay)
        return err;
    CommonFields& fields = var.frame;
    // An older chunk that ends before its flags byte gives none.
    const uint8_t flags = var.flagsRead ? var.flags : 0;
    SetLook(ioReader, fields);
    ioReader.fieldMethodOffset = var.methodOffset;
    const int32_t s = var.subtype;
    const uint8_t* format = var.format.bytes;
    if (s == 11 && format[0] > 0 && format[1] == '!') {
        outRecord = PluginAreaRecord(ioReader, var);
        return outRecord != nullptr ? kIFFOkay : kErr_NoMemory;
    }
    obj** handle = newlien();
    // Entries keep their entry attributes; other kinds have them only for
    // their scroll bars.
    const bool entry = s == 0 || s == 1;
    if (handle != nullptr && ioReader.attributes == nullptr &&
        (entry || var.verticalBar != 0 || var.horizontalBar != 0))
        handle = AttachEntryAttributes(handle);
    if (handle == nullptr)
        return kErr_NoMemory;
    lienobj* record = ObjRecord<lienobj>(handle);
    VLayoutObjectFontSpec font = ioReader.font;
    const bool pictureFormat = (ioReader.frame.stringFlags & binaryform::kStrings_StaticTexts) != 0 &&
                               DisplayFormatIsCoded(var.format) && var.format.bytes[4] == kDisplayFormat_KindPicture;
    FollowFontHeight(ioReader, binaryform::VariableFontHeightRule(s, fields.look, pictureFormat), fields.bounds, font);
    FillCommon(record, fields);
    const bool attributed = ioReader.GiveAttributes(record);
    if (var.memorize != 0)
        record->flags |= kObjFlag_MemorizeValue;
    record->dataSource = var.variable;
    record->font = font;
    if (VariableKind(s) == 31 && record->font.GetJustification() != 9)
        record->font.SetJustification(0);
    record->drawing = ioReader.plainDrawing;
    record->drawing.SetFillMode(var.transparent != 0 ? 0 : 1);
    record->spellCheck = var.spellCheck;
    record->keyboardDialect = var.dialect;
    record->controlKind = uint8_t(s);
    constexpr char kListView[] = "com.ovak.listview";
    if (s == 11 && format[0] == sizeof kListView - 1 && std::memcmp(format + 1, kListView, format[0]) == 0)
        record->controlKind = 36;
    if (!var.action.IsNull()) {
        AdjustAction(s, var.action);
        record->action = var.action;
    }
    record->methodID = var.methodID;
    record->fixedPrintFrame = s > 1 ? 1 : var.fixedPrintFrame;
    if (!var.shortcutText.IsNull() && !var.shortcutText.IsEmpty())
        record->shortcutText = var.shortcutText;
    record->shortcutKey = var.shortcutKey;
    record->shortcutModifiers = uint8_t(var.shortcutModifiers);
    record->splitterMode = s == 29 ? var.splitterMode : 0;
    record->events = EventSet(var.events);
    record->tooltip = var.tip;
    uint8_t kept[256];
    std::memcpy(kept, format, sizeof kept);
    if (s >= 18 && s <= 20) {
        ClearPictureZero(kept, 2);
        ClearPictureZero(kept, 3);
    }
    std::memcpy(record->format, kept, sizeof record->format);
    record->borderStyle = fields.look != 0 || fields.appearance != 0 ? fields.appearance : 0;
    uint8_t focusable = flags & 1;
    record->hideFocusRing = (flags & 0x10) != 0 ? 1 : 0;
    record->dragDrop = EntryDragDrop(flags, var.autoDrag, var.autoDrop);
    if (s == 4)
        record->threeStates = var.threeStates;
    if (s == 25) {
        focusable = 1;
        record->comboAndList = 1;
    } else if (s == 21 || s == 23 || s == 26) {
        record->comboAndList = focusable;
    } else {
        record->comboAndList = 0;
    }
    if (!record->action.IsEmpty() && IsSubrecordAction(record->action))
        focusable = 0;
    if (record->entryAttributes != nullptr) {
        saisieatt* attributes = *record->entryAttributes;
        if (var.verticalBar != 0)
            attributes->verticalScrollBar = var.verticalBar;
        if (var.horizontalBar != 0)
            attributes->horizontalScrollBar = var.horizontalBar;
        if (entry && !attributed)
            attributes->enterable = s == 0 ? 1 : 0;
    }
    record->multiLine = var.multiLine;
    record->storeDefaultStyle = var.storeDefaultStyle;
    record->showSelection = var.showSelection;
    record->wordWrap = var.wordWrap;
    const bool texts = entry && (var.dataType == 0 || var.dataType == 2 || var.dataType == 3 || var.dataType == 10 ||
                                 var.dataType == 24 || var.dataType == 33);
    record->styledText = texts ? var.styled : 0;
    record->contextMenu = texts ? var.contextMenu : 0;
    record->valueKind = s == 23 || s == 24 ? 9 : s == 17 ? 12 : var.dataType;
    if (entry && var.dataType != 3 && var.dataType != 10)
        record->focusable = var.focusableText;
    else if (s >= 18 && s <= 20)
        record->focusable = 0;
    else
        record->focusable = focusable;
    record->clickFocus = 1;
    record->inputMarker = 1;
    if (!var.entryFilter.IsNull() && !var.entryFilter.IsEmpty()) {
        record->entryFilter = var.entryFilter;
        if (record->entryFilter.GetLength() > 255)
            record->entryFilter.Truncate(255);
    }
    if (!var.defaultValue.IsNull() && !var.defaultValue.IsEmpty()) {
        record->defaultValue = var.defaultValue;
        if (record->defaultValue.GetLength() > 31)
            record->defaultValue.Truncate(31);
    }
    record->textAngle = var.textAngle;
    if (!var.placeholder.IsNull() && !var.placeholder.IsEmpty()) {
        record->placeholder = var.placeholder;
        if (record->placeholder.GetLength() > 255)
            record->placeholder.Truncate(255);
    }
    record->allowFontColorPicker = var.picker;
    ioReader.GiveAttributeTexts(record);
    outRecord = handle;
    return kIFFOkay;
}

// "Calc": the variable of the variable object read last as a formula,
// whose text replaces the name its chunk gave (which holds 255 bytes at
// most). A formula that does not read leaves that name.
int32_t ReadVariableFormula(RuntimeReader& ioReader, _GroupContext* ioContext, obj** inLast)
{
    if (!ioReader.lastWasVariable || inLast == nullptr || (*inLast)->type != kObjType_Active)
        return kIFFOkay;
    return binaryform::ReadFormulaText(ioContext, ioReader.frame.version, ioReader.table,
                                       ObjRecord<lienobj>(inLast)->dataSource);
}

// "DfSt" and "DfPr": data for the variable record read last.
int32_t ReadVariableData(RuntimeReader& ioReader, _GroupContext* ioContext, int32_t inTag, obj** inLast)
{
    lienobj* record = inLast != nullptr && (*inLast)->type == kObjType_Active ? ObjRecord<lienobj>(inLast) : nullptr;
    if (record == nullptr || ioReader.lastWasVariable == false)
        return kIFFOkay;   // skipped
    const int32_t size = ioContext->Remaining();
    std::vector<uint8_t> data;
    try {
        data.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        return kErr_NoMemory;
    }
    int32_t err = size > 0 ? IFFReadBytes(ioContext, data.data(), size) : kIFFOkay;
    if (err != kIFFOkay)
        return err;
    if (inTag == kChunk_DfPr) {
        if (record->controlKind != kControlKind_PluginArea)
            return kIFFOkay;
        char** handle = nouvhandle(size);
        if (handle == nullptr)
            return kErr_NoMemory;
        if (size > 0)
            std::memcpy(*handle, data.data(), size_t(size));
        if (record->customProperties != nullptr)
            effhandle(record->customProperties);
        record->customProperties = handle;
        return kIFFOkay;
    }
    VString values;
    if (binaryform::ReadDefaultValues(data.data(), data.size(), ioContext->swapped, values))
        record->defaultValues = values;
    return kIFFOkay;
}

// ---------------------------------------------------------------------------
// Subforms

// "MULT": a subform, its list and detail forms and its variable.
int32_t ReadSubform(RuntimeReader& ioReader, _GroupContext* ioContext, obj**& outRecord)
{
    binaryform::SubformChunk c;
    if (int32_t err = binaryform::ReadSubformChunk(ioContext, c); err != kIFFOkay)
        return err;
    CommonFields& fields = c.frame;
    ioReader.fieldMethodOffset = c.methodOffset;
    // The running record keeps the rows' direction in bit 9 of its flags.
    const uint16_t subformFlags = uint16_t((c.flags & ~0x0200) | ((c.vertical & 1) ? 0x0200 : 0));
    // A related table that is gone any more becomes table 1.
    int16_t table = c.table;
    if (table < 0 && ioReader.database != nullptr && -table > ioReader.database->GetLastTableNo())
        table = -1;
    const uint8_t row = c.rowAction, empty = c.emptyAreaAction;
    const int32_t selectionMode = c.selectionMode, methodID = c.methodID;
    const VBitField<64> events = EventSet(c.events);
    const uint8_t valueKind = c.valueKind;
    SetLook(ioReader, fields);
    obj** handle = newmulti();
    if (handle == nullptr)
        return kErr_NoMemory;
    multi* record = ObjRecord<multi>(handle);
    FillCommon(record, fields);
    record->subformFlags = subformFlags;
    record->table = table;
    record->doubleClickInRowAction = row;
    record->doubleClickInEmptyAreaAction = empty;
    record->selectionMode = selectionMode;
    record->borderStyle = fields.look != 0 || fields.appearance != 0 ? fields.appearance : 0;
    record->methodID = methodID;
    record->events = events;
    record->valueKind = valueKind;
    if (!c.detailForm.IsEmpty())
        record->detailForm = c.detailForm;
    if (!c.listForm.IsEmpty())
        record->listForm = c.listForm;
    if (!c.variable.IsNull() && !c.variable.IsEmpty())
        record->dataSource = c.variable;
    outRecord = handle;
    return kIFFOkay;
}

// ---------------------------------------------------------------------------
// Static pictures and library pictures

obj** NewPictureRecord(const CommonFields& inFields, const binaryform::PictureTail& inTail)
{
    obj** handle = newpict();
    if (handle == nullptr)
        return nullptr;
    pict* record = ObjRecord<pict>(handle);
    FillCommon(record, inFields);
    record->pictFlag = inTail.transparent != 0 ? 1 : 0;
    record->displayMode = inTail.display <= 3 ? inTail.display : 0;
    record->mirror = inTail.mirror;
    record->signature = GetPictSignature();
    return handle;
}

// "PICT": a picture kept in the form.
int32_t ReadPicture(RuntimeReader& ioReader, _GroupContext* ioContext, obj**& outRecord)
{
    binaryform::PictureChunk chunk;
    if (int32_t err = binaryform::ReadPictureChunk(ioContext, chunk); err != kIFFOkay)
        return err;
    CommonFields& fields = chunk.frame;
    SetLook(ioReader, fields);
    obj** handle = NewPictureRecord(fields, chunk.tail);
    if (handle == nullptr)
        return kErr_NoMemory;
    const std::vector<uint8_t>& data = chunk.data;
    if (!data.empty()) {
        // Pictures in the toolbox's own stream form; the data of a picture
        // kept in an older format that no codec reads leaves no picture.
        VPicture picture;
        VConstPtrStream stream(data.data(), VSize(data.size()));
        bool read = stream.OpenReading() == VE_OK && picture.ReadFromStream(&stream) == VE_OK;
        (void)stream.CloseReading();
        if (read)
            ObjRecord<pict>(handle)->picture = new (std::nothrow) V8ZPictureProxy(picture, nullptr, 0);
        ObjRecord<pict>(handle)->missing = !read;
        if (ioReader.objects != nullptr)
            ioReader.pictureKept = !read;
    }
    outRecord = handle;
    return kIFFOkay;
}

// "SPIC": a picture of the picture library, or of a file named by its URL.
int32_t ReadLibraryPicture(RuntimeReader& ioReader, _GroupContext* ioContext, obj**& outRecord)
{
    binaryform::LibraryPictureChunk chunk;
    if (int32_t err = binaryform::ReadLibraryPictureChunk(ioContext, chunk); err != kIFFOkay)
        return err;
    CommonFields& fields = chunk.frame;
    const int16_t number = chunk.number;
    const VString& url = chunk.url;
    SetLook(ioReader, fields);
    ioReader.pictureNumber = number;
    ioReader.pictureURL = url;
    obj** handle = NewPictureRecord(fields, chunk.tail);
    if (handle == nullptr)
        return kErr_NoMemory;
    // The picture is resolved from the file of its URL, or from the
    // library by its number; a negative number shows none.
    short prefix = 0;
    pict* record = ObjRecord<pict>(handle);
    record->type = kObjType_LibraryPicture;
    record->pictureNumber = number;
    record->pictureName = url;
    if (ioReader.database != nullptr) {
        if (!url.IsEmpty() && V8ZPictureProxy::GetProxyKindFromURL(url, prefix) == V8ZPictureProxy::kKind_ResourceFile)
            record->picture = V8ZPictureProxy::CreateFromPictureURL(ioReader.database, nullptr, url);
        else if (number >= 0)
            record->picture = V8ZPictureProxy::CreatePictureLibProxy(ioReader.database, number);
    }
    outRecord = handle;
    return kIFFOkay;
}

// ---------------------------------------------------------------------------
// List boxes and web areas: a chunk of their frame, then a chunk holding a
// value bag of their settings

// Reads a byte count and that many bytes as a value bag; null when the
// count is 0 or less or the bytes are not a bag. Settings bags have no
// size limit of their own, and memory running out keeps the settings as
// they are.
int32_t ReadCountedBag(_GroupContext* ioContext, VRefPtr<VValueBag>& outBag)
{
    const int32_t err = binaryform::ReadDescriptionBag(ioContext, outBag, INT32_MAX);
    return err == -36 ? kIFFOkay : err;
}

// The settings chunk that follows an object's chunk: its counted bag, and
// the object read just before when it is of the kind the settings are for.
// outRecord stays null when there is nothing to apply them to.
template <class Record>
int32_t ReadSettingsOf(_GroupContext* ioContext, obj** inLast, int inType, VRefPtr<VValueBag>& outBag,
                       Record*& outRecord)
{
    outRecord = nullptr;
    int32_t err = ReadCountedBag(ioContext, outBag);
    if (err == kIFFOkay && outBag && inLast != nullptr && (*inLast)->type == inType)
        outRecord = ObjRecord<Record>(inLast);
    return err;
}

// The fields that open the chunk of an object hosting a view (a list box,
// a styled-document area), with the variable's full name.
int32_t ReadFrameFields(RuntimeReader& ioReader, _GroupContext* ioContext, CommonFields& outFields,
                        VString& outVariable)
{
    binaryform::FrameChunk chunk;
    if (int32_t err = binaryform::ReadFrameChunk(ioContext, chunk); err != kIFFOkay)
        return err;
    outFields = chunk.frame;
    outVariable = binaryform::FrameVariableName(chunk.variable, chunk.kind);
    return kIFFOkay;
}

// The methods of a list box's columns, from the "language" elements of its
// view's columns.
void CollectColumnMethods(const VValueBag& inBag, std::vector<int32_t>& ioMethods, int inDepth = 0)
{
    if (inDepth > 8)
        return;
    for (VIndex i = 1; i <= inBag.GetElementNamesCount(); ++i) {
        VString name;
        const VBagArray* elements = inBag.GetNthElementNames(i, &name);
        if (elements == nullptr)
            continue;
        for (VIndex n = 1; n <= elements->GetCount(); ++n) {
            const VValueBag* element = elements->GetNth(n);
            if (element == nullptr)
                continue;
            int32_t script = 0;
            if (name.EqualToString(VString("language"), true)) {
                if (inDepth > 0 && element->GetLong(GridBagKeys::script, script) && script != 0)
                    ioMethods.push_back(script);
            } else {
                CollectColumnMethods(*element, ioMethods, inDepth + 1);
            }
        }
    }
}

// A list box's description, current or converted from an older form: the
// record takes its kind, method, events, visibility and drag and drop
// settings from it, and keeps it.
void ApplyListBoxSettings(listboxobj* ioGrid, VRefPtr<VValueBag>& ioBag)
{
    namespace G = GridBagKeys;
    int32_t value = 0;
    if (ioBag->GetLong(G::data_kind.GetKey(), value))
        ioGrid->variant = value == kGrid_Array ? 34 : 35;
    if (const VValueBag* language = G::FirstElement(*ioBag, G::language)) {
        if (language->GetLong(G::script, value))
            ioGrid->methodID = value;
        VString flags;
        if (language->GetString(G::script_flags, flags))
            VStringToScriptFlags(flags, ioGrid->events);
    }
    if (const VValueBag* properties = ioBag->GetUniqueElement(G::object_properties)) {
        bool flag = true;
        if (properties->GetBool(G::visible, flag) && !flag)
            ioGrid->flags |= kObjFlag_Hidden;
        flag = false;
        if (properties->GetBool(G::hide_focus_ring, flag))
            ioGrid->hideFocusRing = flag ? 1 : 0;
    }
    if (const VValueBag* dnd = G::FirstElement(*ioBag, G::drag_and_drop)) {
        bool draggable = false, droppable = false;
        (void)dnd->GetBool(G::draggable.GetKey(), draggable);
        (void)dnd->GetBool(G::droppable.GetKey(), droppable);
        // A list box accepts what its drop method decides: no content kind.
        const uint8_t flags = uint8_t((draggable ? 0x04 : 0) | (droppable ? 0x08 : 0));
        if (flags != 0)
            ioGrid->dragDrop = EntryDragDrop(flags, 0, 0, false);
    }
    if (ioGrid->gridBag != nullptr)
        ioGrid->gridBag->Release();
    ioGrid->gridBag = ioBag.Forget();
}

}   // namespace

obj** binaryform::NewListBoxRecord(const ObjectFrame& inFrame, const VString& inVariable, VRefPtr<VValueBag> inBag)
{
    auto* grid = new (std::nothrow) listboxobj();
    if (grid == nullptr)
        return nullptr;
    initNewObjHandle(grid);
    grid->type = kObjType_Listbox;
    obj** handle = MakeObjHandle(grid);
    if (handle == nullptr)
        return nullptr;
    FillCommon(grid, inFrame);
    grid->dataSource = inVariable;
    grid->borderStyle = inFrame.look != 0 || inFrame.appearance != 0 ? inFrame.appearance : 0;
    grid->variant = 34;
    if (inBag)
        ApplyListBoxSettings(grid, inBag);
    return handle;
}

namespace {

// "GDTL": a list box's frame; its settings follow in "LBOX".
int32_t ReadListBox(RuntimeReader& ioReader, _GroupContext* ioContext, obj**& outRecord)
{
    CommonFields fields;
    VString variable;
    if (int32_t err = ReadFrameFields(ioReader, ioContext, fields, variable); err != kIFFOkay)
        return err;
    // An older list box keeps its settings at the end of this chunk and its
    // view and columns in the chunks that follow.
    VRefPtr<VValueBag> older;
    if (More(ioContext)) {
        binaryform::OlderListBoxFrame frame;
        frame.bounds = fields.bounds;
        frame.name = fields.name;
        frame.variable = variable;
        frame.look = fields.look;
        frame.appearance = fields.appearance;
        frame.resizing = fields.resizing;
        if (int32_t err =
                binaryform::ReadOlderListBox(ioContext, frame, binaryform::EndsOlderListBox, older, ioReader.held);
            err != kIFFOkay)
            return err;
    }
    SetLook(ioReader, fields);
    // Until its "LBOX" chunk comes, a current list box has a description
    // of its name only.
    if (!older) {
        older = AdoptRef(new (std::nothrow) VValueBag());
        if (older)
            (void)older->SetString(GridBagKeys::object_name, fields.name);
        ioReader.pending = kChunk_LBOX;
    }
    outRecord = binaryform::NewListBoxRecord(fields, variable, older);
    return outRecord != nullptr ? kIFFOkay : kErr_NoMemory;
}

// "LBOX": the settings of the list box read just before.
int32_t ReadListBoxSettings(RuntimeReader& ioReader, _GroupContext* ioContext, obj** inLast)
{
    VRefPtr<VValueBag> bag;
    listboxobj* grid = nullptr;
    int32_t err = ReadSettingsOf(ioContext, inLast, kObjType_Listbox, bag, grid);
    if (grid == nullptr)
        return err;
    ApplyListBoxSettings(grid, bag);
    if (ioReader.objects != nullptr && !ioReader.objects->empty()) {
        VBinaryFormObject& info = ioReader.objects->back();
        info.methodID = grid->methodID;
        info.methodOffset = -1;   // inside the settings: not patched in place
        CollectColumnMethods(*grid->gridBag, info.columnMethods);
    }
    return kIFFOkay;
}

// "WRIT": a styled-document area's frame; its settings follow in "WRIP".
int32_t ReadStyledArea(RuntimeReader& ioReader, _GroupContext* ioContext, obj**& outRecord)
{
    CommonFields fields;
    VString variable;
    if (int32_t err = ReadFrameFields(ioReader, ioContext, fields, variable); err != kIFFOkay)
        return err;
    SetLook(ioReader, fields);
    auto* area = new (std::nothrow) writeobj();
    if (area == nullptr)
        return kErr_NoMemory;
    initNewObjHandle(area);
    area->type = kObjType_StyledArea;
    obj** handle = MakeObjHandle(area);
    if (handle == nullptr)
        return kErr_NoMemory;
    area->entryAttributes = newsatt();
    if (area->entryAttributes == nullptr) {
        DisposeObjHandle(handle);
        return kErr_NoMemory;
    }
    FillCommon(area, fields);
    area->dataSource = variable;
    area->borderStyle = fields.look != 0 || fields.appearance != 0 ? fields.appearance : 0;
    // The defaults of an area whose settings do not come.
    (*area->entryAttributes)->enterable = 1;
    (*area->entryAttributes)->verticalScrollBar = 2;
    (*area->entryAttributes)->horizontalScrollBar = 2;
    area->focusable = area->showSelection = area->hideFocusRing = area->spellCheck = area->contextMenu = 1;
    area->linkDetection = area->fixedPrintFrame = 1;
    ioReader.pending = kChunk_WRIP;
    outRecord = handle;
    return kIFFOkay;
}

// "WRIP": the settings of the styled-document area read just before.
int32_t ReadStyledAreaSettings(RuntimeReader& ioReader, _GroupContext* ioContext, obj** inLast)
{
    VRefPtr<VValueBag> bag;
    writeobj* area = nullptr;
    int32_t err = ReadSettingsOf(ioContext, inLast, kObjType_StyledArea, bag, area);
    if (area == nullptr)
        return err;
    auto flag = [](const VValueBag* inElement, const char* inKey, bool inDefault) {
        bool value = inDefault;
        if (inElement != nullptr)
            (void)inElement->GetBool(VValueBag::StKey(inKey), value);
        return value;
    };
    auto number = [](const VValueBag* inElement, const char* inKey, int32_t inDefault) {
        int32_t value = inDefault;
        if (inElement != nullptr)
            (void)inElement->GetLong(VValueBag::StKey(inKey), value);
        return value;
    };
    saisieatt* attributes = *area->entryAttributes;
    if (const VValueBag* resizing = bag->GetUniqueElement(VValueBag::StKey("resizing"))) {
        attributes->horizontalScrollBar = uint8_t(number(resizing, "scrollH", 2));
        attributes->verticalScrollBar = uint8_t(number(resizing, "scrollV", 2));
    }
    const VValueBag* dnd = bag->GetUniqueElement(VValueBag::StKey("drag_and_drop"));
    const bool draggable = flag(dnd, "draggable", true), droppable = flag(dnd, "droppable", true);
    if (draggable || droppable) {
        auto settings = std::make_unique<VDragDropSettings>();
        const VString signature("__OBJECT8Z__");
        if (draggable) {
            settings->fDraggable = 1;
            settings->fAutomaticDrag = flag(dnd, "autodrag", true) ? 1 : 0;
            settings->AddDragSignature(signature);
        }
        if (droppable) {
            settings->fDroppable = 1;
            settings->fAutomaticDrop = flag(dnd, "autodrop", true) ? 1 : 0;
            settings->AddDropSignature(signature);
            settings->fAcceptedContent = 1024;
        }
        area->dragDrop = std::move(settings);
    }
    if (const VValueBag* language = bag->GetUniqueElement(VValueBag::StKey("language"))) {
        area->methodID = number(language, "script", 0);
        VString flags;
        if (language->GetString(VValueBag::StKey("script_flags"), flags))
            VStringToScriptFlags(flags, area->events);
    }
    if (const VValueBag* entry = bag->GetUniqueElement(VValueBag::StKey("enterability"))) {
        attributes->enterable = flag(entry, "enterable", true) ? 1 : 0;
        area->focusable = flag(entry, "focusable", true) ? 1 : 0;
        area->hideFocusRing = flag(entry, "hide_focus_ring", false) ? 1 : 0;
        area->contextMenu = flag(entry, "contextualmenu", true) ? 1 : 0;
        area->showSelection = flag(entry, "showselection", true) ? 1 : 0;
        area->spellCheck = flag(entry, "sansfaute", true) ? 1 : 0;
        area->linkDetection = flag(entry, "automaticurl", true) ? 1 : 0;
    }
    // The document settings an area without them has.
    VWriteDocumentStyle& style = area->documentStyle;
    style = VWriteDocumentStyle();
    style.dpi = 0;
    style.layoutPageMode = 2;
    style.rulerStatus = 0;
    if (const VValueBag* properties = bag->GetUniqueElement(VValueBag::StKey("object_properties"))) {
        if (!flag(properties, "visible", true))
            area->flags |= kObjFlag_Hidden;
        area->listRowVisibility = uint8_t(number(properties, "visibility_mode", 0));
        const int32_t look = number(properties, "look", 0), appearance = number(properties, "appearance", 0);
        area->borderStyle = look != 0 || appearance != 0 ? appearance : 0;
        area->fixedPrintFrame = flag(properties, "fixed", true) ? 1 : 0;
        area->keyboardDialect = number(properties, "dialect", area->keyboardDialect);
        style.dpi = number(properties, "dpi", style.dpi);
        style.zoom = number(properties, "zoom", 100);
        style.layoutPageMode = uint8_t(number(properties, "layout_mode", style.layoutPageMode));
        style.showHTMLWysiwyg = flag(properties, "show_html_wysiwyg", false) ? 1 : 0;
        style.showHiddenChars = flag(properties, "show_hidden_chars", false) ? 1 : 0;
        style.showPageFrames = flag(properties, "show_page_frames", false) ? 1 : 0;
        style.showHeaders = flag(properties, "show_headers", true) ? 1 : 0;
        style.showFooters = flag(properties, "show_footers", true) ? 1 : 0;
        style.showBackground = flag(properties, "show_background", true) ? 1 : 0;
        style.showReferences = flag(properties, "show_refs", false) ? 1 : 0;
        style.rulerStatus = uint8_t(number(properties, "ruler_status", style.rulerStatus));
    }
    VString name;
    if (bag->GetString(VValueBag::StKey("varname"), name) && !name.IsEmpty() && area->dataSource.IsEmpty())
        area->dataSource = name;
    if (ioReader.objects != nullptr && !ioReader.objects->empty()) {
        ioReader.objects->back().methodID = area->methodID;
        ioReader.objects->back().methodOffset = -1;
    }
    return kIFFOkay;
}

// The method and events an area's settings give it, which the structure
// check learns too (the number lies inside the settings: not patched in
// place).
void TakeAreaMethod(RuntimeReader& ioReader, pcplugin& ioArea, const VValueBag& inSettings)
{
    int32_t value = 0;
    ioArea.methodID = inSettings.GetLong(VValueBag::StKey("numProc"), value) ? value : 0;
    ioArea.events.ClearAll();
    VString text;
    if (inSettings.GetString(VValueBag::StKey("scriptFlags"), text))
        VStringToScriptFlags(text, ioArea.events);
    if (ioReader.objects != nullptr && !ioReader.objects->empty()) {
        ioReader.objects->back().methodID = ioArea.methodID;
        ioReader.objects->back().methodOffset = -1;
    }
}

// The frame of a web or spreadsheet area: bounds, name and resizing, then,
// when the chunk goes on, its variable, the variable of its URL (web areas
// only), hidden, context menu and border style. The record is a plug-in
// area of that type and kind, its settings bag made with its URL and the
// defaults of a web area; outNamed tells whether a settings chunk follows.
int32_t ReadAreaFrame(RuntimeReader& ioReader, _GroupContext* ioContext, bool inWithURL, uint8_t inType,
                      const char* inKind, obj**& outRecord, bool& outNamed)
{
    binaryform::AreaChunk chunk;
    if (int32_t err = binaryform::ReadAreaChunk(ioContext, inWithURL, chunk); err != kIFFOkay)
        return err;
    CommonFields& fields = chunk.frame;
    const VString& variable = chunk.variable;
    const VString& url = chunk.urlVariable;
    const uint8_t contextMenu = chunk.contextMenu;
    outNamed = chunk.named;
    obj** handle = newpcplugin();
    if (handle == nullptr)
        return kErr_NoMemory;
    pcplugin* area = ObjRecord<pcplugin>(handle);
    area->type = inType;
    FillCommon(area, fields);
    area->dataSource = variable;
    area->contextMenu = contextMenu;
    area->borderStyle = fields.appearance;
    area->areaKind = VString(inKind);
    area->areaBag = new (std::nothrow) VValueBag();
    if (area->areaBag == nullptr) {
        DisposeObjHandle(handle);
        return kErr_NoMemory;
    }
    (void)area->areaBag->SetString(VValueBag::StKey("url"), url);
    (void)area->areaBag->SetString(VValueBag::StKey("progression"), VString());
    (void)area->areaBag->SetLong(VValueBag::StKey("useIntegratedWebkit"), inType == kObjType_PluginArea ? 0 : 1);
    (void)area->areaBag->SetBool(VValueBag::StKey("allowMethodAccess"), false);
    outRecord = handle;
    return kIFFOkay;
}

// "WEBV": a web area; its settings follow in "WBVW".
int32_t ReadWebArea(RuntimeReader& ioReader, _GroupContext* ioContext, obj**& outRecord)
{
    bool named = false;
    int32_t err = ReadAreaFrame(ioReader, ioContext, true, kObjType_PluginArea, "!webv", outRecord, named);
    if (err != kIFFOkay)
        return err;
    ObjRecord<pcplugin>(outRecord)->areaKind = binaryform::WebAreaKind(0);
    ioReader.pending = named ? kChunk_WBVW : 0;
    return kIFFOkay;
}

// "WBVW": the settings of the web area read just before.
int32_t ReadWebAreaSettings(RuntimeReader& ioReader, _GroupContext* ioContext, obj** inLast)
{
    VRefPtr<VValueBag> bag;
    pcplugin* area = nullptr;
    int32_t err = ReadSettingsOf(ioContext, inLast, kObjType_PluginArea, bag, area);
    if (area == nullptr)
        return err;
    binaryform::WebAreaSettings settings;
    int32_t engine = 0;
    bool allowed = false;
    (void)area->areaBag->GetLong(VValueBag::StKey("useIntegratedWebkit"), engine);
    (void)area->areaBag->GetBool(VValueBag::StKey("allowMethodAccess"), allowed);
    settings.engine = engine;
    settings.methodAccess = allowed;
    binaryform::WebAreaSettingsFromBag(*bag, settings);
    (void)area->areaBag->SetString(VValueBag::StKey("url"), settings.urlVariable);
    (void)area->areaBag->SetString(VValueBag::StKey("progression"), settings.progressVariable);
    TakeAreaMethod(ioReader, *area, *bag);
    (void)area->areaBag->SetLong(VValueBag::StKey("useIntegratedWebkit"), settings.engine);
    area->areaKind = binaryform::WebAreaKind(settings.engine);
    (void)area->areaBag->SetBool(VValueBag::StKey("allowMethodAccess"), settings.methodAccess);
    return kIFFOkay;
}

// "VIEW": a spreadsheet area's frame; its settings follow in "view". The
// running form holds it as a plug-in area of the embedded web engine, as it
// holds one of a project form.
int32_t ReadSpreadsheetArea(RuntimeReader& ioReader, _GroupContext* ioContext, obj**& outRecord)
{
    bool named = false;
    int32_t err = ReadAreaFrame(ioReader, ioContext, false, kObjType_PluginArea26, "!webc", outRecord, named);
    if (err != kIFFOkay)
        return err;
    VValueBag* bag = ObjRecord<pcplugin>(outRecord)->areaBag;
    (void)bag->SetString(VValueBag::StKey("userInterface"), VString("none"));
    (void)bag->SetBool(VValueBag::StKey("withFormulaBar"), false);
    // A chunk that ends after its resizing byte has no settings after it.
    ioReader.pending = named ? kChunk_view : 0;
    return kIFFOkay;
}

// "view": the settings of the spreadsheet area read just before.
int32_t ReadSpreadsheetSettings(RuntimeReader& ioReader, _GroupContext* ioContext, obj** inLast)
{
    VRefPtr<VValueBag> bag;
    pcplugin* area = nullptr;
    int32_t err = ReadSettingsOf(ioContext, inLast, kObjType_PluginArea26, bag, area);
    if (area == nullptr)
        return err;
    TakeAreaMethod(ioReader, *area, *bag);
    binaryform::SpreadsheetAreaSettings settings;
    (void)area->areaBag->GetBool(VValueBag::StKey(binaryform::TabulonBagKeys::withFormulaBar), settings.withFormulaBar);
    binaryform::SpreadsheetAreaSettingsFromBag(*bag, settings);
    (void)area->areaBag->SetString(VValueBag::StKey(binaryform::TabulonBagKeys::userInterface), settings.userInterface);
    (void)area->areaBag->SetBool(VValueBag::StKey(binaryform::TabulonBagKeys::withFormulaBar), settings.withFormulaBar);
    return kIFFOkay;
}

// "GRID": a matrix: bounds, name, look and border style, resizing, rows
// and columns, then the trailing bytes; drawn as the last drawing chunk
// says, with the fix-ups of the other shapes.
int32_t ReadMatrix(RuntimeReader& ioReader, _GroupContext* ioContext, obj**& outRecord)
{
    binaryform::MatrixChunk chunk;
    if (int32_t err = binaryform::ReadMatrixChunk(ioContext, chunk); err != kIFFOkay)
        return err;
    CommonFields& fields = chunk.frame;
    const int16_t counts[2] = {chunk.rows, chunk.columns};
    SetLook(ioReader, fields);
    VLayoutObjectDrawingSpec spec = ResolvedDrawing(ioReader);
    if (fields.appearance == 2) {
        spec.SetLineMode(VLayoutObjectDrawingSpec::kLine_Dashed);
        if (spec.GetDashIndex() == 0)
            spec.SetDashIndex(7);
    }
    if (spec.GetLineColor().GetAutomaticColor() == -1)
        spec.SetLineColor(V8ZColor::sBlackColor);
    obj** handle = newgrille();
    if (handle == nullptr)
        return kErr_NoMemory;
    grillobj* matrix = ObjRecord<grillobj>(handle);
    FillCommon(matrix, fields);
    Rect& r = matrix->bounds;
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    // A matrix has at least one row and one column.
    matrix->rows = std::max<int16_t>(counts[0], 1);
    matrix->columns = std::max<int16_t>(counts[1], 1);
    matrix->drawing = spec;
    outRecord = handle;
    return kIFFOkay;
}

int32_t AppendRecord(RuntimeReader& ioReader, obj** inRecord)
{
    // Objects come after the page table, and only on its pages.
    if (ioReader.form == nullptr || !ioReader.Header()->Append(int16_t(ioReader.page), inRecord)) {
        DisposeObjHandle(inRecord);
        return kIFFBadForm;
    }
    return kIFFOkay;
}

int32_t GetFormForRuntime(_GroupContext* ioForm);

int32_t ReadChunks(RuntimeReader& ioReader, _GroupContext* ioGroup)
{
    for (;;) {
        const int32_t id = ioReader.held != 0 ? std::exchange(ioReader.held, 0) : GetChunkHdr(ioGroup);
        if (id == kIFFEndMark)
            return kIFFOkay;
        if (id < 0)
            return id;
        int32_t err = kIFFOkay;
        obj** record = nullptr;
        // The settings chunk of a list box or web area, or the view of an
        // older list box, comes right after the object's chunk.
        const int32_t pending = std::exchange(ioReader.pending, 0);
        obj** last = nullptr;
        if (ioReader.form != nullptr && size_t(ioReader.page) < ioReader.Header()->pages.size())
            last = ioReader.Header()->pages[size_t(ioReader.page)].last;
        if (pending != 0 && id == pending) {
            if (id == kChunk_LBOX)
                err = ReadListBoxSettings(ioReader, ioGroup, last);
            else if (id == kChunk_WBVW)
                err = ReadWebAreaSettings(ioReader, ioGroup, last);
            else if (id == kChunk_WRIP)
                err = ReadStyledAreaSettings(ioReader, ioGroup, last);
            else if (id == kChunk_view)
                err = ReadSpreadsheetSettings(ioReader, ioGroup, last);
            if (err != kIFFOkay)
                return err;
            continue;
        }
        if (id == kIFF_FORM) {
            err = GetFormForRuntime(ioGroup);
        } else if (id == kChunk_Vers) {
            err = ReadVers(ioReader, ioGroup);
        } else if (id == kChunk_FLAG) {
            err = ReadFLAG(ioReader, ioGroup);
        } else if (id == kChunk_PAGn) {
            err = ReadPAGn(ioReader, ioGroup);
        } else if (id == kChunk_PAGE) {
            if (ioReader.form == nullptr || ioReader.page > ioReader.Header()->lastPage)
                return kIFFBadForm;
            ++ioReader.page;
        } else if (id == kChunk_draw) {
            err = ReadDraw(ioReader, ioGroup);
        } else if (id == kChunk_DRAW) {
            err = ReadOldDraw(ioReader, ioGroup);
        } else if (id == kChunk_font) {
            err = ReadFont(ioReader, ioGroup);
        } else if (id == kChunk_FONT) {
            err = ReadOldFont(ioReader, ioGroup);
        } else if (id == kChunk_RECT || id == kChunk_RRCT || id == kChunk_OVAL || id == kChunk_LINE) {
            err = ReadShape(ioReader, ioGroup, id, record);
        } else if (id == kChunk_TEXT || id == kChunk_GRPB) {
            err = ReadText(ioReader, ioGroup, id, record);
        } else if (id == kChunk_GRUP) {
            err = ReadGroup(ioReader, ioGroup, record);
        } else if (id == kChunk_FILD) {
            err = ReadField(ioReader, ioGroup, record);
        } else if (id == kChunk_VAR) {
            err = ReadVariable(ioReader, ioGroup, record);
        } else if (id == kChunk_MULT) {
            ioReader.fieldMethodOffset = -1;
            err = ReadSubform(ioReader, ioGroup, record);
        } else if (id == kChunk_PICT) {
            ioReader.pictureKept = false;
            err = ReadPicture(ioReader, ioGroup, record);
        } else if (id == kChunk_SPIC) {
            err = ReadLibraryPicture(ioReader, ioGroup, record);
        } else if (id == kChunk_Calc) {
            err = ReadVariableFormula(ioReader, ioGroup, last);
        } else if (id == kChunk_SATT) {
            err = ReadEntryAttributes(ioReader, ioGroup);
        } else if (id == kChunk_DfSt || id == kChunk_DfPr) {
            err = ReadVariableData(ioReader, ioGroup, id, last);
        } else if (id == kChunk_GDTL) {
            err = ReadListBox(ioReader, ioGroup, record);
        } else if (id == kChunk_WEBV) {
            err = ReadWebArea(ioReader, ioGroup, record);
        } else if (id == kChunk_WRIT) {
            err = ReadStyledArea(ioReader, ioGroup, record);
        } else if (id == kChunk_VIEW) {
            err = ReadSpreadsheetArea(ioReader, ioGroup, record);
        } else if (id == kChunk_GRID) {
            err = ReadMatrix(ioReader, ioGroup, record);
        }
        // Any other chunk is skipped by the next header read.
        if (err == kIFFOkay && record != nullptr) {
            const int16_t page = int16_t(ioReader.page);
            // What the structure check asks for, only when it asks.
            std::optional<VBinaryFormObject> found;
            if (ioReader.objects != nullptr) {
                VBinaryFormObject& info = found.emplace();
                info.page = page;
                info.name = (*record)->name;
                info.isField = id == kChunk_FILD;
                info.bigEndian = ioGroup->swapped;
                const uint8_t type = (*record)->type;
                if (type == kObjType_Active)
                    info.methodID = ObjRecord<lienobj>(record)->methodID;
                else if (type == kObjType_Subform)
                    info.methodID = ObjRecord<multi>(record)->methodID;
                else if (type == kObjType_PluginArea24 || type == kObjType_PluginArea)
                    info.methodID = ObjRecord<pcplugin>(record)->methodID;
                if (info.methodID != 0)
                    info.methodOffset = ioReader.fieldMethodOffset;
                // The style sheet of a font that names one.
                const VLayoutObjectFontSpec* font = type == kObjType_Active  ? &ObjRecord<lienobj>(record)->font
                                                    : type == kObjType_Text  ? &ObjRecord<texte>(record)->font
                                                    : type == kObjType_Group ? &ObjRecord<groupobj>(record)->font
                                                                             : nullptr;
                if (font != nullptr && int(font->GetAutomatic()) == 0)
                    info.styleSheet = font->GetStyleSheetID();
                if (type == kObjType_Active) {
                    const lienobj* entry = ObjRecord<lienobj>(record);
                    info.entryFilter = entry->entryFilter;
                    if (ioReader.givenAttributesOffset >= 0 && entry->entryAttributes != nullptr) {
                        const saisieatt& a = **entry->entryAttributes;
                        info.choiceList = a.hasChoiceList != 0 ? a.choiceList : -1;
                        info.requiredList = a.requiredList;
                        info.excludedList = a.excludedList;
                        info.attributesOffset = ioReader.givenAttributesOffset;
                    }
                }
                ioReader.givenAttributesOffset = -1;
                if (info.isField) {
                    info.table = ioReader.fieldTable;
                    info.field = ioReader.fieldNumber;
                } else if (id == kChunk_VAR) {
                    info.isVariable = true;
                    const bool area = type == kObjType_PluginArea24;
                    info.variable =
                        area ? ObjRecord<pcplugin>(record)->dataSource : ObjRecord<lienobj>(record)->dataSource;
                    info.kind = area ? 100 : VariableKind(ObjRecord<lienobj>(record)->controlKind);
                    if (!area) {
                        const uint8_t* format = ObjRecord<lienobj>(record)->format;
                        if (!MacStringToVString(format + 1, format[0], info.format))
                            info.format.Clear();
                    }
                } else if (id == kChunk_MULT) {
                    info.kind = 11;
                    info.variable = ObjRecord<multi>(record)->dataSource;
                } else if (id == kChunk_PICT) {
                    info.kind = 5;
                    info.pictureKept = ioReader.pictureKept;
                } else if (id == kChunk_GDTL) {
                    // An older list box comes with its settings; a current
                    // one's follow in its "LBOX" chunk.
                    const listboxobj* grid = ObjRecord<listboxobj>(record);
                    info.kind = 37;
                    info.variable = grid->dataSource;
                    info.methodID = grid->methodID;
                    if (grid->gridBag != nullptr)
                        CollectColumnMethods(*grid->gridBag, info.columnMethods);
                } else if (id == kChunk_WRIT) {
                    info.kind = 42;
                    info.variable = ObjRecord<writeobj>(record)->dataSource;
                } else if (id == kChunk_GRID) {
                    info.kind = 9;
                } else if (id == kChunk_VIEW) {
                    info.kind = 43;
                    info.variable = ObjRecord<pcplugin>(record)->dataSource;
                } else if (id == kChunk_WEBV) {
                    info.kind = 41;
                    info.variable = ObjRecord<pcplugin>(record)->dataSource;
                } else if (id == kChunk_SPIC) {
                    info.kind = 6;
                    info.pictureNumber = ioReader.pictureNumber;
                    info.pictureURL = ioReader.pictureURL;
                }
            }
            ioReader.lastWasVariable = id == kChunk_VAR && (*record)->type == kObjType_Active;
            err = AppendRecord(ioReader, record);
            if (err == kIFFOkay && found)
                ioReader.objects->push_back(std::move(*found));
        }
        if (err != kIFFOkay)
            return err;
    }
}

// The radio buttons of a group form one radio group, named by the group's
// name, or, for a group without one, by "group" and its link-group number:
// a name that stays the same each time the form is read, where the
// record's address would not (and would show a memory address).
void NameRadioGroup(obj** inStart, uint32_t inLinkGroup)
{
    VString group = (*inStart)->name;
    if (group.IsEmpty()) {
        char name[32];
        std::snprintf(name, sizeof name, "group%u", unsigned(inLinkGroup));
        group = VString(name);
    }
    for (obj** r = (*inStart)->next; r != nullptr; r = (*r)->next) {
        if ((*r)->type != kObjType_Active)
            continue;
        lienobj* record = ObjRecord<lienobj>(r);
        if (record->controlKind == kControlKind_Radio || record->controlKind == kControlKind_RadioPicture ||
            record->controlKind == kControlKind_Radio3D)
            record->radioGroup = group;
    }
}

bool IsRunAsListBox(obj** inRecord);

// At the end of a group, its direct members: those after its record that
// no inner group (ended before) claimed. When one is a scroll area that
// runs as a list box, the group's areas and list boxes scroll together.
void NoteGroupMembers(RuntimeReader& ioReader, obj** inStart)
{
    std::vector<obj**> members;
    bool areas = false;
    for (obj** r = (*inStart)->next; r != nullptr; r = (*r)->next) {
        if (!ioReader.grouped.insert(r).second)
            continue;
        members.push_back(r);
        areas = areas || IsRunAsListBox(r);
    }
    if (!areas)
        return;
    ++ioReader.scrollGroups;
    for (obj** r : members)
        if ((*r)->type == kObjType_Listbox || IsRunAsListBox(r))
            ioReader.scrollGroupOf[r] = ioReader.scrollGroups;
}

int32_t GetFormForRuntime(_GroupContext* ioForm)
{
    RuntimeReader& reader = *ReaderOf(ioForm);
    const bool top = ioForm->parent == nullptr;
    // The document is one "LAYO" form; groups nest "OBJG" forms in it. A
    // form of another kind inside is skipped.
    if (top ? ioForm->subtype != kForm_LAYO : ioForm->subtype != kForm_OBJG)
        return top ? kIFFBadForm : kIFFOkay;
    if (reader.depth >= kMaxGroupDepth)
        return kIFFBadForm;
    _GroupContext group;
    int32_t err = OpenRGroup(ioForm, &group);
    if (err != kIFFOkay)
        return err;
    // The members of a group follow the group's record, the last of the
    // chain when the group begins.
    obj** start = nullptr;
    if (!top && reader.form != nullptr && size_t(reader.page) < reader.Header()->pages.size())
        start = reader.Header()->pages[size_t(reader.page)].last;
    ++reader.depth;
    err = ReadChunks(reader, &group);
    --reader.depth;
    (void)CloseRGroup(&group);
    // Every group, even an empty one, takes a link-group number.
    if (err == kIFFOkay && !top) {
        ++reader.linkSerial;
        if (start != nullptr) {
            NameRadioGroup(start, reader.linkSerial);
            NoteGroupMembers(reader, start);
        }
    }
    return err;
}

// The seam the database calls.
obj** LoadForRuntime(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, int32_t /*inFormID*/, int32_t /*inUserFormID*/,
                     const uint8_t* inData, size_t inSize)
{
    return ReadBinaryFormForRuntime(inData, inSize, false, nullptr, inDatabase, inTable);
}

void DisposeRecordsForDatabase(obj** inForm) { ClearForm(&inForm, false); }

}   // namespace

namespace {

// Reads a stored form with the reader's settings; its header record, or
// null with the code in outError.
ScrollAreaRecordMaker gScrollAreaMaker = nullptr;

bool IsRunAsListBox(obj** inRecord)
{
    return (*inRecord)->type == kObjType_Active &&
           ObjRecord<lienobj>(inRecord)->controlKind == kControlKind_ScrollArea &&
           !IsKeptScrollAreaName((*inRecord)->name);
}

int32_t LinkGroupOf(const VValueBag* inGridBag)
{
    const VValueBag* properties =
        inGridBag != nullptr ? GridBagKeys::ExactlyOneElement(*inGridBag, GridBagKeys::object_properties) : nullptr;
    return properties != nullptr ? GridBagKeys::linkID.Get(properties) : -1;
}

// Replaces the scroll areas of the form's chains (group members included:
// they follow their group's record) by the list box records made of them.
// The areas and list boxes of one group that holds areas are linked, under
// a number above every link group of the form's list boxes; of a group's
// areas, the one furthest right (the first of equals) draws the scroll bar.
void ConvertScrollAreas(RuntimeReader& ioReader)
{
    debut* header = ObjRecord<debut>(ioReader.form);
    int32_t base = 0;
    for (VObjPage& page : header->pages)
        for (obj** r = page.first; r != nullptr; r = (*r)->next)
            if ((*r)->type == kObjType_Listbox)
                base = std::max(base, LinkGroupOf(ObjRecord<listboxobj>(r)->gridBag));
    std::unordered_map<uint32_t, obj**> drawsBar;
    for (VObjPage& page : header->pages)
        for (obj** r = page.first; r != nullptr; r = (*r)->next) {
            const auto group = ioReader.scrollGroupOf.find(r);
            if (group == ioReader.scrollGroupOf.end() || !IsRunAsListBox(r))
                continue;
            obj**& furthest = drawsBar[group->second];
            if (furthest == nullptr || (*r)->bounds.right > (*furthest)->bounds.right)
                furthest = r;
        }
    for (VObjPage& page : header->pages) {
        obj** previous = nullptr;
        for (obj** r = page.first; r != nullptr;) {
            obj** next = (*r)->next;
            const auto group = ioReader.scrollGroupOf.find(r);
            const int32_t link = group != ioReader.scrollGroupOf.end() ? base + int32_t(group->second) : -1;
            if ((*r)->type == kObjType_Listbox && link != -1) {
                VValueBag* bag = ObjRecord<listboxobj>(r)->gridBag;
                VValueBag* properties =
                    bag != nullptr ? bag->GetUniqueElement(GridBagKeys::object_properties) : nullptr;
                if (properties == nullptr && bag != nullptr)
                    properties = GridBagKeys::AddChildElement(*bag, GridBagKeys::object_properties);
                if (properties != nullptr)
                    GridBagKeys::linkID.Set(properties, link);
            } else if (IsRunAsListBox(r)) {
                const bool draws = link == -1 || drawsBar[group->second] == r;
                if (obj** made = gScrollAreaMaker(r, link, draws); made != nullptr) {
                    (*made)->next = next;
                    if (previous != nullptr)
                        (*previous)->next = made;
                    else
                        page.first = made;
                    (*r)->next = nullptr;
                    DisposeObjHandle(r);
                    r = made;
                }
            }
            previous = r;
            r = next;
        }
        page.last = previous;
    }
}

obj** RunReader(RuntimeReader& ioReader, const uint8_t* inData, size_t inSize, int32_t& outError)
{
    outError = kIFFNotIFF;
    if (inData == nullptr || inSize < 8 || inSize > size_t(INT32_MAX))
        return nullptr;
    char** handle = nouvhandle(int32_t(inSize));
    if (handle == nullptr) {
        outError = kErr_NoMemory;
        return nullptr;
    }
    std::memcpy(*handle, inData, inSize);
    IOFile* file = MemoryOpen(handle, 0);
    ioReader.frame.frame.getForm = &GetFormForRuntime;
    if (file != nullptr) {
        outError = ReadIFF(file, &ioReader.frame.frame);
        if (outError == kIFFDone)
            outError = kIFFOkay;
        FClose(file);
    } else {
        outError = kErr_NoMemory;
    }
    effhandle(handle);
    // A form without a page table holds no object: it gets its pages 0
    // and 1, empty.
    if (outError == kIFFOkay && ioReader.form == nullptr)
        outError = MakeFormRecord(ioReader, 1);
    if (outError == kIFFOkay && gScrollAreaMaker != nullptr)
        ConvertScrollAreas(ioReader);
    if (outError == kIFFOkay)
        return std::exchange(ioReader.form, nullptr);
    if (ioReader.form != nullptr)
        ClearForm(&ioReader.form, false);
    return nullptr;
}

}   // namespace

void SetScrollAreaRecordMaker(ScrollAreaRecordMaker inMaker) { gScrollAreaMaker = inMaker; }

bool IsKeptScrollAreaName(const VString& inName)
{
    const VString mark("sa#");
    const VIndex length = inName.GetLength();
    return length >= mark.GetLength() &&
           VString(inName.GetCPointer() + (length - mark.GetLength()), mark.GetLength()).EqualToStringRaw(mark);
}

obj** ReadBinaryFormForRuntime(const uint8_t* inData, size_t inSize, bool inDialogForm, int32_t* outError,
                               V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable)
{
    RuntimeReader reader;
    reader.dialog = inDialogForm;
    reader.database = inDatabase;
    reader.table = inTable;
    int32_t error = 0;
    obj** form = RunReader(reader, inData, inSize, error);
    if (outError != nullptr)
        *outError = error;
    return form;
}

bool ReadBinaryFormObjects(const uint8_t* inData, size_t inSize, V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable,
                           std::vector<VBinaryFormObject>& outObjects, bool& outComplete)
{
    outObjects.clear();
    RuntimeReader reader;
    reader.database = inDatabase;
    reader.table = inTable;
    reader.objects = &outObjects;
    int32_t error = 0;
    obj** form = RunReader(reader, inData, inSize, error);
    outComplete = reader.complete;
    if (form == nullptr) {
        outObjects.clear();
        return false;
    }
    ClearForm(&form, false);
    return true;
}

std::vector<uint8_t> MakeEmptyBinaryForm()
{
    std::vector<uint8_t> out;
    char** handle = nouvhandle(0);
    if (handle == nullptr)
        return out;
    IOFile* file = MemoryOpen(handle, 0);
    if (file == nullptr) {
        effhandle(handle);
        return out;
    }
    // "Vers": format 6, no user-edit stamp, every text in UTF-8.
    uint8_t version[8] = {0};
    const int16_t format = 6;
    const uint16_t strings = binaryform::kStrings_ObjectNames | binaryform::kStrings_WindowTitle |
                             binaryform::kStrings_SizeAnchor | binaryform::kStrings_StaticTexts;
    std::memcpy(version, &format, 2);
    std::memcpy(version + 6, &strings, 2);
    const int16_t lastPage = 1;
    _GroupContext whole, form;
    int32_t err = OpenWIFF(file, &whole, kIFFSizeUnknown);
    if (err == kIFFOkay)
        err = StartWGroup(&whole, kIFF_FORM, kIFFSizeUnknown, kForm_LAYO, &form);
    if (err == kIFFOkay)
        err = PutCk(&form, kChunk_Vers, int32_t(sizeof version), version);
    if (err == kIFFOkay)
        err = PutCk(&form, kChunk_PAGn, 2, &lastPage);
    for (int16_t page = 0; page <= lastPage && err == kIFFOkay; ++page)
        err = PutCk(&form, kChunk_PAGE, 2, &page);
    if (err == kIFFOkay)
        err = EndWGroup(&form);
    if (err == kIFFOkay && file->logicalEnd > 0)
        out.assign(*handle, *handle + file->logicalEnd);
    FClose(file);
    effhandle(handle);
    return out;
}

void InstallBinaryFormModel()
{
    if (VIFFLayoutDocument::CanLoadForRuntime())
        return;
    VIFFLayoutDocument::Procs procs;
    procs.fLoadForRuntime = &LoadForRuntime;
    procs.fMakeEmptyForm = &MakeEmptyBinaryForm;
    procs.fDisposeRecords = &DisposeRecordsForDatabase;
    VIFFLayoutDocument::SetRuntimeProcs(procs);
}

// ---------------------------------------------------------------------------
// VIFFForm

VIFFForm::VIFFForm(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, const VString& inName,
                   const VFormList_resource* inList, const rform& inRecord)
    : VJSONForm(inDatabase, inTable, inName, nullptr, AdoptRef(new VJSONObject()).Get()), fList(inList),
      fRecord(inRecord)
{}

VIFFForm* VIFFForm::Create(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, const VString& inName)
{
    if (inDatabase == nullptr || inName.IsEmpty())
        return nullptr;
    VFormList* any = inTable != nullptr ? inDatabase->GetFormListOf(inTable) : inDatabase->GetProjectFormList();
    auto* list = dynamic_cast<VFormList_resource*>(any);
    if (list == nullptr)
        return nullptr;
    const int32_t id = list->GetFormIDFromName(inName);
    if (id == 0 || list->IsFormTrashed(id))
        return nullptr;
    for (int32_t i = 1; i <= list->GetCount(); ++i) {
        rform record;
        if (list->GetNthFormID(i) == id && list->GetNthLegacyInfo(i, record))
            return new VIFFForm(inDatabase, inTable, VFormList_resource::GetLegacyName(record), list, record);
    }
    return nullptr;
}

obj** VIFFForm::CreateObjectList() const
{
    V8ZDatabase* database = GetDatabase();
    obj** form = nullptr;
    if (database == nullptr || database->LoadFormForRuntime(GetTable(), fRecord.formID, 0, &form) != 0)
        return nullptr;
    return form;
}

VFormInfo* VIFFForm::CreateBinaryFormInfo() const { return new VFormInfo(fList, GetTable(), fRecord, this); }

VPrintSettings* VIFFForm::CreatePrintSettings() const
{
    V8ZDatabase* database = GetDatabase();
    IDBResourceStore* store = database != nullptr ? database->GetFirstResourceStore() : nullptr;
    if (store == nullptr || fRecord.formID == 0)
        return nullptr;
    TPrint8Z record;
    std::vector<uint8_t> extension;
    VBlobWithPtr bytes;
    bool swap = false;
    const bool embedded =
        store->GetResBlob(FourCC("FO8Z"), fRecord.formID, false, bytes, &swap) == 0 &&
        VIFFLayoutDocument::GetEmbeddedLegacyPrintSettings(static_cast<const uint8_t*>(bytes.GetDataPtr()),
                                                           size_t(bytes.GetSize()), record.fBytes, extension);
    if (!embedded) {
        std::memcpy(record.fBytes, fRecord.printRecord, TPrint8Z::kSize);
        extension.clear();
        VBlobWithPtr stored;
        swap = false;
        if (store->GetResBlob(kPrintSettingsResType, fRecord.formID, false, stored, &swap) == 0 &&
            stored.GetSize() > 0) {
            const auto* p = static_cast<const uint8_t*>(stored.GetDataPtr());
            extension.assign(p, p + stored.GetSize());
            if (swap)
                store->SwapToMachineOrder(kPrintSettingsResType, extension.data(), int32_t(extension.size()));
        }
    }
    bool given = false;
    VRefPtr<VPrintSettings> settings = LoadLegacyPrintSettings(record, extension, &given);
    return given ? settings.Forget() : nullptr;
}

}   // namespace ovak
