// The list boxes of older binary forms, read into the description of a
// current list box (see VIFFOlderListBox.h). The view and its columns are
// built as grid objects from their own chunk readers, then described by the
// view's own bag writer, so that the running list box gets them exactly as
// it gets those of a current form.
#include "forms/binary/VIFFOlderListBox.h"

#include <algorithm>
#include <iterator>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "listbox/GridBagKeys.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridData.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridFooter.h"
#include "listbox/VGridFormat.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridView.h"
#include "platform/core/VError.h"
#include "platform/mac/IFFChunks.h"

namespace ovak::binaryform {

int32_t ReadEventFlags(_GroupContext* ioContext, uint64_t& outFlags, bool* outBadLength)
{
    outFlags = 0;
    if (outBadLength != nullptr)
        *outBadLength = false;
    int32_t length = 0;
    int32_t err = IFF_ReadInt32(ioContext, length);
    if (err != kIFFOkay)
        return err;
    if (length < 0 || length > ioContext->Remaining()) {
        if (outBadLength != nullptr)
            *outBadLength = true;
        return kIFFBadIFF;
    }
    uint32_t words[2] = {0, 0};
    const int32_t kept = length < 8 ? length & ~3 : 8;
    if ((err = IFFReadLongs(ioContext, words, kept)) != kIFFOkay)
        return err;
    std::vector<uint8_t> rest(size_t(length - kept));
    if (!rest.empty() && (err = IFFReadBytes(ioContext, rest.data(), int32_t(rest.size()))) != kIFFOkay)
        return err;
    outFlags = uint64_t(words[0]) | (uint64_t(words[1]) << 32);
    return kIFFOkay;
}

namespace {

namespace G = GridBagKeys;

constexpr int32_t kChunk_GRID = IFF_MakeID("GRID");
constexpr int32_t kChunk_GFON = IFF_MakeID("GFON");
constexpr int32_t kChunk_GFOR = IFF_MakeID("GFOR");
constexpr int32_t kChunk_GCLR = IFF_MakeID("GCLR");
constexpr int32_t kChunk_GVDT = IFF_MakeID("GVDT");
constexpr int32_t kChunk_GHDR = IFF_MakeID("GHDR");
constexpr int32_t kChunk_GFTR = IFF_MakeID("GFTR");
constexpr int32_t kChunk_GCLM = IFF_MakeID("GCLM");

// The settings at the end of an older "GDTL" chunk, each present only while
// the chunk has bytes left.
struct Tail {
    uint8_t draggable = 0, droppable = 0, visibilityMode = 0, hidden = 0;
    uint64_t events = 0;
    int32_t method = 0;
    bool hasDialect = false;
    int32_t dialect = 0;
};

int32_t ReadTail(_GroupContext* ioContext, Tail& outTail)
{
    int32_t err = kIFFOkay;
    for (uint8_t* byte : {&outTail.draggable, &outTail.droppable, &outTail.visibilityMode}) {
        if (ioContext->Remaining() == 0)
            return kIFFOkay;
        if ((err = IFF_ReadInt8(ioContext, *byte)) != kIFFOkay)
            return err;
    }
    if (ioContext->Remaining() == 0)
        return kIFFOkay;
    if ((err = ReadEventFlags(ioContext, outTail.events)) != kIFFOkay)
        return err;
    if (ioContext->Remaining() == 0)
        return kIFFOkay;
    int16_t method16 = 0;
    if ((err = IFF_ReadInt16(ioContext, method16)) != kIFFOkay)
        return err;
    outTail.method = method16;
    if (ioContext->Remaining() == 0)
        return kIFFOkay;
    if ((err = IFF_ReadInt8(ioContext, outTail.hidden)) != kIFFOkay)
        return err;
    if (ioContext->Remaining() == 0)
        return kIFFOkay;
    // The dialect is kept as the writing machine stored it.
    uint8_t raw[4] = {};
    if ((err = IFFReadBytes(ioContext, raw, 4)) != kIFFOkay)
        return err;
    std::memcpy(&outTail.dialect, raw, 4);
    outTail.hasDialect = true;
    if (ioContext->Remaining() == 0)
        return kIFFOkay;
    int32_t method32 = 0;
    if ((err = IFF_ReadInt32(ioContext, method32)) != kIFFOkay)
        return err;
    outTail.method = method32;
    return kIFFOkay;
}

// The parts read for the column whose "GCLM" chunk has not come yet.
struct KeptParts {
    std::unique_ptr<VGridFont> font;
    std::unique_ptr<VGridFormat> format;
    std::unique_ptr<VGridColor> color;
    VRefPtr<VGridDataArray> data;
    std::unique_ptr<VGridHeader> header;
    std::unique_ptr<VGridFont> footerFont;   // of the footer kept with the header or read since
};

// "GCLM": a column with what was kept for it; the kept parts are used up.
int32_t ReadColumn(VGridView& ioView, _GroupContext* ioContext, KeptParts& ioKept)
{
    const int32_t at = ioView.GetColumnCount() + 1;
    ioView.InsertColumns(at, 1);
    VGridColumn* column = ioView.GetColumn(at);
    if (column == nullptr)
        return kIFFBadIFF;
    int32_t err = column->ReadFromIFF(nullptr, ioContext);
    if (err != kIFFOkay)
        return err;
    // The data first, so that the look reaches every level it has.
    if (ioKept.data)
        column->SetDataSource(ioKept.data.Get());
    if (ioKept.font)
        column->SetFont(*ioKept.font, uint32_t(-1), 0);
    if (ioKept.format)
        column->SetFormat(&ioView, *ioKept.format, kGridFormat_All, 0);
    if (ioKept.color)
        column->SetBackColor(*ioKept.color, 255, 0);
    // A column that came without a header keeps the empty one every new
    // column has.
    if (ioKept.header)
        column->SetHeader(std::move(ioKept.header));
    if (ioKept.footerFont && column->GetFooter() != nullptr)
        column->GetFooter()->SetFont(*ioKept.footerFont, uint32_t(-1));
    ioKept = KeptParts();
    return kIFFOkay;
}

// The chunks of the columns, until the view has as many as its "GRID" chunk
// announced or the list box's chunks end. inFirst is a chunk whose header
// is already read (0: none).
int32_t ReadColumns(VGridView& ioView, _GroupContext* ioGroup, int32_t inFirst, bool (*inEndsListBox)(int32_t),
                    int32_t& outHeld)
{
    const int32_t wanted = ioView.GetChunkColumnCount();
    KeptParts kept;
    int32_t read = 0;
    int32_t id = inFirst;
    while (read < wanted) {
        if (id == 0)
            id = GetChunkHdr(ioGroup);
        if (id == kIFFEndMark)
            return kIFFOkay;
        if (id < 0)
            return id;
        int32_t err = kIFFOkay;
        if (id == kChunk_GFON) {
            kept.font = std::make_unique<VGridFont>();
            err = kept.font->ReadFromIFF(nullptr, ioGroup);
        } else if (id == kChunk_GFOR) {
            kept.format = std::make_unique<VGridFormat>();
            err = kept.format->ReadFromIFF(nullptr, ioGroup);
        } else if (id == kChunk_GCLR) {
            kept.color = std::make_unique<VGridColor>();
            err = kept.color->ReadFromIFF(nullptr, ioGroup);
        } else if (id == kChunk_GVDT) {
            kept.data = VRefPtr<VGridDataArray>(VGridData::CreateGridDataArray(), false);
            err = kept.data->ReadFromIFF(nullptr, ioGroup);
        } else if (id == kChunk_GHDR) {
            // The font read before the header is the header's; the footer
            // starts anew.
            kept.header = std::make_unique<VGridHeader>(nullptr);
            err = kept.header->ReadFromIFF(nullptr, ioGroup);
            if (kept.font)
                kept.header->SetFont(*kept.font, -1);
            kept.font.reset();
            kept.footerFont.reset();
        } else if (id == kChunk_GFTR) {
            kept.footerFont = kept.font ? std::make_unique<VGridFont>(*kept.font, -1) : nullptr;
        } else if (id == kChunk_GCLM) {
            err = ReadColumn(ioView, ioGroup, kept);
            ++read;
        } else if (inEndsListBox(id)) {
            // The columns end short: what follows is not the list box's.
            outHeld = id;
            return kIFFOkay;
        }
        if (err != kIFFOkay)
            return err;
        id = 0;
    }
    return kIFFOkay;
}

void SetBool(VValueBag& ioBag, const StPackedDictionaryKey& inKey, bool inValue)
{
    (void)ioBag.SetBool(inKey, inValue);
}
void SetLong(VValueBag& ioBag, const StPackedDictionaryKey& inKey, int32_t inValue)
{
    (void)ioBag.SetLong(inKey, inValue);
}

// The description of an array list box with the frame's and the tail's
// settings, in the order a current list box writes them.
bool DescribeListBox(VValueBag& ioBag, const OlderListBoxFrame& inFrame, const Tail& inTail)
{
    if (!ioBag.SetString(G::object_name, inFrame.name))
        return false;
    G::SetForced(&ioBag, G::data_kind, int(kGrid_Array));
    SetLong(ioBag, G::version, 1);
    VValueBag* variable = G::AddChildElement(ioBag, G::variable);
    VValueBag* common = G::AddChildElement(ioBag, G::common);
    VValueBag* arrays = G::AddChildElement(ioBag, G::arrays);
    VValueBag* dimension = G::AddChildElement(ioBag, G::dimension);
    VValueBag* resizing = G::AddChildElement(ioBag, G::resizing);
    VValueBag* dragAndDrop = G::AddChildElement(ioBag, G::drag_and_drop);
    VValueBag* language = G::AddChildElement(ioBag, G::language);
    VValueBag* properties = G::AddChildElement(ioBag, G::object_properties);
    if (variable == nullptr || common == nullptr || arrays == nullptr || dimension == nullptr || resizing == nullptr ||
        dragAndDrop == nullptr || language == nullptr || properties == nullptr)
        return false;
    (void)variable->SetString(G::name, inFrame.variable);
    for (const StPackedDictionaryKey* flag :
         {&G::extends_single_col_vis.GetKey(), &G::draw_scrollbar_when_linked.GetKey(), &G::drag_column.GetKey(),
          &G::from_scrollarea.GetKey(), &G::single_click_edit.GetKey(), &G::hide_empty_rows.GetKey()})
        SetBool(*common, *flag, false);
    SetBool(*arrays, G::select_with_elem0, false);
    SetLong(*dimension, G::left, inFrame.bounds.left);
    SetLong(*dimension, G::top, inFrame.bounds.top);
    SetLong(*dimension, G::right, inFrame.bounds.right);
    SetLong(*dimension, G::bottom, inFrame.bounds.bottom);
    SetLong(*resizing, G::horizontal, (inFrame.resizing & 2) != 0 ? 1 : 0);
    SetLong(*resizing, G::vertical, (inFrame.resizing & 8) != 0 ? 1 : 0);
    G::SetForced(dragAndDrop, G::draggable, inTail.draggable != 0);
    G::SetForced(dragAndDrop, G::droppable, inTail.droppable != 0);
    (void)language->SetLong(G::script, inTail.method);
    VBitField<64> events;
    for (size_t bit = 0; bit < 64; ++bit)
        if ((inTail.events >> bit) & 1u)
            events.Set(bit);
    VString flags;
    ScriptFlagsToVString(events, flags);
    (void)language->SetString(G::script_flags, flags);
    SetBool(*properties, G::visible, inTail.hidden == 0);
    SetLong(*properties, G::platform, inFrame.look);
    SetLong(*properties, G::border_style, inFrame.appearance);
    SetLong(*properties, G::visibility_mode, inTail.visibilityMode);
    if (inTail.hasDialect)
        SetLong(*properties, G::dialect, inTail.dialect);
    SetBool(*properties, G::hide_focus_ring, false);
    SetLong(*properties, G::linkID, -1);
    return true;
}

}   // namespace

bool EndsOlderListBox(int32_t inTag)
{
    static const int32_t kTags[] = {
        kIFF_FORM,          IFF_MakeID("Vers"), IFF_MakeID("FLAG"), IFF_MakeID("PAG#"), IFF_MakeID("PAGE"),
        IFF_MakeID("draw"), IFF_MakeID("DRAW"), IFF_MakeID("font"), IFF_MakeID("FONT"), IFF_MakeID("RECT"),
        IFF_MakeID("RRCT"), IFF_MakeID("OVAL"), IFF_MakeID("LINE"), IFF_MakeID("TEXT"), IFF_MakeID("GRPB"),
        IFF_MakeID("GRUP"), IFF_MakeID("FILD"), IFF_MakeID("VAR "), IFF_MakeID("MULT"), IFF_MakeID("PICT"),
        IFF_MakeID("SPIC"), IFF_MakeID("Calc"), IFF_MakeID("SATT"), IFF_MakeID("DfSt"), IFF_MakeID("DfPr"),
        IFF_MakeID("GDTL"), IFF_MakeID("WEBV"), IFF_MakeID("WRIT"), kChunk_GRID,        IFF_MakeID("VIEW")};
    return std::find(std::begin(kTags), std::end(kTags), inTag) != std::end(kTags);
}

int32_t ReadOlderListBox(_GroupContext* ioGroup, const OlderListBoxFrame& inFrame, bool (*inEndsListBox)(int32_t),
                         VRefPtr<VValueBag>& outBag, int32_t& outHeld)
{
    outBag = nullptr;
    outHeld = 0;
    Tail tail;
    int32_t err = ReadTail(ioGroup, tail);
    if (err != kIFFOkay)
        return err;
    auto bag = AdoptRef(new (std::nothrow) VValueBag());
    if (!bag || !DescribeListBox(*bag, inFrame, tail))
        return -36;

    // Without its view the list box is one with no columns.
    const int32_t id = GetChunkHdr(ioGroup);
    if (id < 0 && id != kIFFEndMark)
        return id;
    if (id != kChunk_GRID) {
        if (id != kIFFEndMark)
            outHeld = id;
        G::SetForced(bag.Get(), G::highlight_mode, true);
        outBag = bag;
        return kIFFOkay;
    }
    VGridModel model(nullptr);
    VGridView view(nullptr, &model);
    if ((err = view.ReadFromIFF(nullptr, ioGroup)) != kIFFOkay)
        return err;
    // The view may have gone on to the chunk after its font chunks: one it
    // did not take is the first of the columns.
    int32_t first = 0;
    if (ioGroup->chunkId != kChunk_GRID && ioGroup->bytesDone == 0)
        first = ioGroup->chunkId;
    if (first == kIFFEndMark) {
        first = 0;
    } else if (view.GetChunkColumnCount() == 0) {
        outHeld = first;
    } else {
        // Columns join the fixed block as they are inserted: the stored
        // count stays the one the view gave.
        const int32_t fixed = view.GetFixedColumnCount();
        if ((err = ReadColumns(view, ioGroup, first, inEndsListBox, outHeld)) != kIFFOkay)
            return err;
        view.SetFixedColumnCount(fixed);
    }

    VValueBag* viewBag = G::AddChildElement(*bag, G::view);
    VString kind;
    if (viewBag == nullptr || view.SaveToBag(*viewBag, kind) != VE_OK)
        return -36;
    G::SetForced(bag.Get(), G::highlight_mode, true);
    outBag = bag;
    return kIFFOkay;
}

}   // namespace ovak::binaryform
