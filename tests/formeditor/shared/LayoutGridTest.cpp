// List boxes of binary forms in the editor's document: a form of list
// boxes of every data kind packs, reads back and packs again to the same
// bytes; an independent writer's twin of it in either byte order reads to
// the same objects; older list boxes read to the run-time reader's
// settings and pack as current ones; the run-time loader and the editor's
// own record agree; damaged chunks are refused without reading past them.
// A project form's list box description comes through the chunks unchanged.
// Columns stay in step with their sub-objects; properties, clicks and the
// column menu's commands change them, each change one undo step; one paint
// matches its golden log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "database/V8ZDatabase.h"
#include "designlists/VDesignLists.h"
#include "designlists/VTipRef.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/shared/detail/layoutPropertyList_Utils.h"
#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VLayoutObjectFontSpec.h"
#include "forms/records/VFormRecords.h"
#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridData.h"
#include "listbox/VGridDataExpression.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridFooter.h"
#include "listbox/VGridFormat.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridRowsHeights.h"
#include "listbox/VGridView.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/gui/VFrame.h"
#include "platform/mac/IFFChunks.h"
#include "tests/forms/support/BinaryFormChunks.h"
#include "tests/forms/support/BinaryFormRecords.h"
#include "tests/forms/support/FormJSON.h"
#include "toolbox/VDescription.h"
#include "values/VTree.h"

using binaryformtest::PString;
using gridtest::Writer;
using ovak::VString;
using ovak::VValueBag;

namespace {

using Bytes = std::vector<uint8_t>;

// Expectations compare std::string values, so a failing one prints readable text and a string
// literal can stand on the other side.
std::string lgText(const VString& inText) { return inText.ToStdString(); }

// The root element is called "listbox" whatever bag comes in, even when the bag is the view
// element taken out of a larger one. Two dumps can therefore be compared as text without the
// element's own name getting in the way.
std::string lgBagXML(const VValueBag& inBag)
{
    std::string xml;
    inBag.DumpXML(xml, VString("listbox"), false);
    return xml;
}

// The list box's settings as text, taken through SaveToBag, the route the twin writer also uses
// for its settings chunk. The checks are EXPECT because an ASSERT cannot stand in a function that
// returns a value: a failed save is reported and the comparison goes on with whatever the bag
// holds.
std::string lgGridBagXML(const VLayoutGrid& inGrid)
{
    VValueBag bag;
    VString element;
    EXPECT_TRUE(inGrid.SaveToBag(bag, element));
    EXPECT_EQ(lgText(element), "listbox");
    return lgBagXML(bag);
}

// ---- The fixture: one list box of each data kind on page 1

struct LgGridSpec {
    // Also the stem of the parts' names: lgNewGrid turns "people" into c_people1, h_people1,
    // f_people1 and, for arrays, a_people1. The lines looked for in the dumps depend on these
    // names.
    const char* name;
    const char* variable;   // "<>" first: interprocess
    EGridKind kind;
    // Column positions count from 1, so 3 here means columns 1, 2 and 3.
    int columns;
};

// Three columns, so that lgBuildFixture can give columns 2 and 3 a method while column 1 stays
// without one.
const LgGridSpec kLgArrays{"people", "<>aPeople", kGrid_Array, 3};
const LgGridSpec kLgCurrent{"invoices", "lbInvoices", kGrid_CurrentSelection, 2};
const LgGridSpec kLgNamed{"picked", "lbPicked", kGrid_NamedSelection, 1};
const LgGridSpec kLgCollection{"items", "lbItems", kGrid_Collection, 2};
// A second array list box. lgBuildFixture gives this one the object-level settings that the other
// four leave at their defaults, such as visibility, look, layer and link group.
const LgGridSpec kLgDragged{"basket", "aBasket", kGrid_Array, 1};

// Makes a list box 90 high and 300 wide whose parts and arrays have names that follow from the
// spec. It belongs to no document yet: callers hand it to AppendObject. A part can be named once
// its column exists, so the columns are inserted before the loop runs.
VLayoutGrid* lgNewGrid(const LgGridSpec& inSpec, int inTop)
{
    auto* grid = new VLayoutGrid();
    // Rect takes top, left, bottom, right. A top of 10 gives 10,10,100,310, the bounds the round
    // trip test looks for in the dump.
    grid->SetBounds(Rect{int16_t(inTop), 10, int16_t(inTop + 90), 310});
    grid->SetName(VString(inSpec.name));
    grid->SetVariableName(VString(inSpec.variable), 10);
    grid->SetDataKind(inSpec.kind);
    grid->InsertColumns(1, inSpec.columns);
    for (int p = 1; p <= inSpec.columns; ++p) {
        const std::string n = std::string(inSpec.name) + std::to_string(p);
        // The second argument of _GetSubObject is the part's kind: 1 the column, 2 its header, 3
        // its footer. ClickPart and the "kind@position" text of the dumps use the same numbers.
        grid->_GetSubObject(p, 1)->SetName(VString(("c_" + n).c_str()));
        grid->_GetSubObject(p, 2)->SetName(VString(("h_" + n).c_str()));
        grid->_GetSubObject(p, 3)->SetName(VString(("f_" + n).c_str()));
        if (inSpec.kind == kGrid_Array) {
            VGridData* array = VGridData::CreateGridDataArray(VString(("a_" + n).c_str()), 10);
            grid->GetGridView()->GetColumn(p)->SetDataSource(array);
            // The column goes on using the array afterwards, so SetDataSource must have taken a
            // reference of its own before this one is given up.
            array->Release();
        }
    }
    return grid;
}

// The tops go up by 100 while a list box is 90 high, so none of them overlap. The order of the
// AppendObject calls counts: the run-time test pairs the i-th record of page 1 with the i-th
// object, and lgTwinRun writes its chunks in this order.
void lgBuildFixture(VIFFLayoutContent& ioDoc)
{
    VLayoutGrid* arrays = lgNewGrid(kLgArrays, 10);
    arrays->fSelectWithElem0 = true;
    arrays->fExtendsSingleColumn = true;
    arrays->GetGridView()->SetHierarchical(true);
    // The method belongs to the column part alone. The dump is expected to show 501 on sub-object
    // 1@2, and method 0 on the header of column 3 although that column has method 502.
    arrays->SetColumnProc(2, 501);   // a column method
    arrays->SetColumnProc(3, 502);
    arrays->fNumProc = 500;
    ioDoc.AppendObject(1, arrays);

    VLayoutGrid* current = lgNewGrid(kLgCurrent, 110);
    current->SetSourceTable(2);
    current->fSetName = VString("$invoices");
    current->fDetailForm = VString("Entry");
    // Code and name belong together: BagDefaultsAndDerivedValues loads code 12 without a name and
    // gets editSubrecord, the same pair as here.
    current->fDoubleClickAction = 12;
    current->fDoubleClickActionName = VString("editSubrecord");
    current->fSingleClickEdit = true;
    ioDoc.AppendObject(1, current);

    VLayoutGrid* named = lgNewGrid(kLgNamed, 210);
    named->fSelectionName = VString("mySelection");
    named->fHideEmptyRows = true;
    named->fHighlightMode = false;
    ioDoc.AppendObject(1, named);

    VLayoutGrid* collection = lgNewGrid(kLgCollection, 310);
    collection->fCollectionExpr = VString("Form.items");
    collection->fCurrentItemExpr = VString("$item");
    collection->fCurrentItemPosExpr = VString("$pos");
    collection->fSelectedItemsExpr = VString("$selected");
    ioDoc.AppendObject(1, collection);

    VLayoutGrid* dragged = lgNewGrid(kLgDragged, 410);
    dragged->fDraggable = dragged->fDroppable = true;
    dragged->fDragColumn = true;
    dragged->fNumProc = 77;
    // Bits 1 and 40 give 0x10000000002, which the dump prints as 10000000002. Bit 40 lies above
    // the low 32 bits, so flags cut to 32 bits anywhere on the way would lose it. The shifts need
    // a 64-bit operand for the same reason.
    dragged->fScriptFlags = (uint64_t(1) << 1) | (uint64_t(1) << 40);
    dragged->SetInvisible(true);
    dragged->fVisibilityMode = 1;
    dragged->fDialect = 3;
    dragged->SetLinkGroup(4);
    dragged->fHideFocusRing = true;
    dragged->SetLook(6);
    dragged->SetAppearance(2);
    dragged->SetResizing(10);
    dragged->SetLayer(3);
    ioDoc.AppendObject(1, dragged);
}

// Writes the state of a whole form as text, so that two forms can be compared with one EXPECT_EQ:
// a line for a list box's frame and object settings, a line for each of its parts, then its
// settings bag as XML. What is missing from this text goes unnoticed by tests that compare dumps
// alone, so a new stored value outside the bag needs a place here.
std::string lgDump(const VIFFLayoutContent& inDoc)
{
    std::ostringstream out;
    // GetLastPage is a page number and not a count, so the loop includes it. Page 0 is visited as
    // well.
    for (int16_t page = 0; page <= inDoc.GetLastPage(); ++page) {
        for (::LayoutObject* o = inDoc.GetFirstObject(page); o != nullptr; o = o->GetNextObject()) {
            const auto* grid = dynamic_cast<const VLayoutGrid*>(o);
            if (grid == nullptr) {
                // Objects of other types give their type and name, enough to see that reading a
                // list box did not swallow or reorder its neighbours.
                out << page << " other " << o->GetObjectType() << ' ' << lgText(o->GetName()) << '\n';
                continue;
            }
            const Rect& b = grid->GetBounds();
            // std::hex stays in force on a stream until it is changed, so std::dec has to follow
            // the event flags or the link group would come out in hexadecimal. The resizing value
            // is cast to int because a type one byte wide would be streamed as a character.
            out << page << " grid " << lgText(grid->GetName()) << ' ' << b.top << ',' << b.left << ',' << b.bottom
                << ',' << b.right << " var " << lgText(grid->GetVarName()) << " kind " << grid->GetDataKind()
                << " columns " << grid->GetColumnCount() << " look " << grid->GetLook() << " app "
                << grid->GetAppearance() << " rs " << int(grid->GetResizing()) << " layer " << grid->GetLayer()
                << " inv " << grid->IsInvisible() << " method " << grid->fNumProc << " events " << std::hex
                << grid->fScriptFlags << std::dec << " link " << grid->GetLinkGroup() << '\n';
            for (::LayoutObject* s = grid->GetFirst(); s != nullptr; s = s->GetNextObject()) {
                // The cast is unchecked: it relies on the list box keeping nothing but
                // VGridSubObject parts in its child list.
                const auto* sub = static_cast<const VGridSubObject*>(s);
                out << "  sub " << sub->GetSubObjectKind() << '@' << sub->GetPos() << ' ' << lgText(sub->GetName())
                    << " method " << sub->fNumProc << '\n';
            }
            out << "  " << lgGridBagXML(*grid) << '\n';
        }
    }
    return out.str();
}

// Hands back the reader's error code instead of checking it, because the test of damaged chunks
// expects codes other than kIFFOkay.
int32_t lgRead(const Bytes& inBytes, VIFFLayoutContent& outDoc)
{
    return outDoc.ReadLayout(inBytes.data(), inBytes.size());
}

// ---- An independent writer of the same list boxes, in either byte order

void lgBagChunk(Writer& ioWriter, const char (&inTag)[5], const VValueBag& inBag)
{
    // The stream's byte order has to be chosen before anything is written, so that the numbers in
    // the bag come out in the same order as the rest of the chunk run.
    ovak::VPtrStream stream;
    if (ioWriter.big)
        stream.SetBigEndian();
    else
        stream.SetLittleEndian();
    // A failing ASSERT leaves this helper and not the test that called it: no chunk is added and
    // the caller goes on with its run.
    ASSERT_EQ(stream.OpenWriting(), ovak::VE_OK);
    ASSERT_EQ(inBag.WriteToStream(&stream), ovak::VE_OK);
    ASSERT_EQ(stream.CloseWriting(), ovak::VE_OK);
    Writer data{ioWriter.big, {}};
    // The chunk's data is a count of four bytes in the run's byte order, then that many bytes of
    // the bag. The test of damaged chunks makes its broken settings from this layout.
    data.N(uint32_t(stream.GetDataSize()), 4);
    const auto* bytes = static_cast<const uint8_t*>(stream.GetDataPtr());
    data.b.insert(data.b.end(), bytes, bytes + stream.GetDataSize());
    // The tag parameter is a reference to an array of five characters, four letters and the
    // closing NUL, so a literal of another length does not compile.
    ioWriter.Chunk(inTag, data);
}

// Lays out the data of a GDTL chunk field by field from the object's getters, without calling the
// code that packs a form. That independence makes the twin a check on the reader: an error shared
// by packing and reading would cancel out in a round trip and not show there.
Writer lgFrameChunk(bool inBig, const VLayoutGrid& inGrid)
{
    Writer w{inBig, {}};
    const Rect& b = inGrid.GetBounds();
    binaryformtest::Bounds(w, b.top, b.left, b.bottom, b.right);
    PString(w, lgText(inGrid.GetName()));
    // Look, appearance, resizing and layer go out as unsigned numbers of two, two, one and one
    // bytes. For the basket list box they are 6, 2, 10 and 3.
    w.N(uint16_t(inGrid.GetLook()), 2);
    w.N(uint16_t(inGrid.GetAppearance()), 2);
    w.N(inGrid.GetResizing(), 1);
    w.N(uint8_t(inGrid.GetLayer()), 1);
    std::string variable = lgText(inGrid.GetVarName());
    // rfind with start 0 can match at the very beginning alone, so this tests for a prefix.
    // "<>aPeople" is written as "aPeople" followed by 2, "lbInvoices" as it stands followed by 1.
    // The reader has to put the prefix back for the dumps to agree.
    const bool interprocess = variable.rfind("<>", 0) == 0;
    w.Str(interprocess ? variable.substr(2) : variable);
    w.N(interprocess ? 2 : 1, 1);
    return w;
}

// The chunks of the fixture's list boxes, their settings written from the
// bags the objects give. inChunks, when given, writes each list box's
// chunks in place of the frame and settings chunks (it gets the frame
// chunk's data).
Writer lgTwinRun(bool inBig, const VIFFLayoutContent& inBuilt,
                 const std::function<void(Writer&, const VLayoutGrid&, Writer&)>& inChunks = nullptr)
{
    // Walks the objects of page 1 and writes a GDTL chunk and then an LBOX chunk for each. The
    // frame holds no kind, columns, method, event flags or link group, so the reader must find
    // these in the settings bag for the dumps to come out equal.
    Writer run{inBig, {}};
    for (::LayoutObject* o = inBuilt.GetFirstObject(1); o != nullptr; o = o->GetNextObject()) {
        // Unchecked cast: the forms given to this function hold nothing but list boxes on page 1.
        const auto& grid = *static_cast<const VLayoutGrid*>(o);
        Writer frame = lgFrameChunk(inBig, grid);
        if (inChunks) {
            // The callback gets the frame's data and decides what goes into the run. A list box
            // handled this way gets no LBOX chunk unless the callback writes one.
            inChunks(run, grid, frame);
            continue;
        }
        run.Chunk("GDTL", frame);
        VValueBag bag;
        VString element;
        EXPECT_TRUE(grid.SaveToBag(bag, element));
        lgBagChunk(run, "LBOX", bag);
    }
    return run;
}

// A form whose page 1, after an empty page 0, holds that run of chunks.
Bytes lgFormOfRun(const Writer& inRun)
{
    // The run's bytes are copied in unchanged below, so the chunks around it must use the byte
    // order it was written with. Taking the order from the run keeps the two from differing.
    const bool big = inRun.big;
    Writer body{big, {}};
    // The form's data opens with the bare identifier LAYO; the chunks follow it inside the same
    // FORM chunk.
    body.Id("LAYO");
    Writer vers{big, {}};
    vers.N(6, 2);
    vers.N(0, 4);
    vers.N(15, 2);
    body.Chunk("Vers", vers);
    Writer pages{big, {}};
    pages.N(1, 2);
    body.Chunk("PAG#", pages);
    // A PAGE chunk closes a page and does not open it. The one with number 0 comes before the
    // first object, so page 0 stays empty; the objects after it belong to page 1, whose closing
    // chunk follows them.
    Writer end0{big, {}};
    end0.N(0, 2);
    body.Chunk("PAGE", end0);
    body.b.insert(body.b.end(), inRun.b.begin(), inRun.b.end());
    Writer end1{big, {}};
    end1.N(1, 2);
    body.Chunk("PAGE", end1);
    // The outer chunk comes last because Chunk takes data that is already complete.
    Writer doc{big, {}};
    doc.Chunk("FORM", body);
    return doc.b;
}

Bytes lgTwinForm(bool inBig, const VIFFLayoutContent& inBuilt,
                 const std::function<void(Writer&, const VLayoutGrid&, Writer&)>& inChunks = nullptr)
{
    return lgFormOfRun(lgTwinRun(inBig, inBuilt, inChunks));
}

// Gives null when the page holds no list box, so callers check the result with ASSERT_NE before
// using it. The object stays the document's, and the pointer is good while that document lives.
VLayoutGrid* lgFirstGrid(const VIFFLayoutContent& inDoc, int16_t inPage)
{
    for (::LayoutObject* o = inDoc.GetFirstObject(inPage); o != nullptr; o = o->GetNextObject())
        if (auto* grid = dynamic_cast<VLayoutGrid*>(o))
            return grid;
    return nullptr;
}

// ---- Round trips

TEST(LayoutGrid, ListBoxesOfEveryKindPackReadAndPackAgainToTheSameBytes)
{
    // Equal dumps show that the reader rebuilt the objects; equal bytes after the second packing
    // cover stored values the dump leaves out. When this test fails, the dump comparison is the
    // one that tells which object differs.
    VIFFLayoutContent built;
    lgBuildFixture(built);
    Bytes packed;
    ASSERT_EQ(built.PackFormat(packed), kIFFOkay);
    VIFFLayoutContent read;
    ASSERT_EQ(lgRead(packed, read), kIFFOkay);
    // Two dumps can also agree on a value that is missing from both, so the settings made in
    // lgBuildFixture are looked for by their text in this one further down.
    const std::string dump = lgDump(built);
    EXPECT_EQ(lgDump(read), dump);
    Bytes again;
    ASSERT_EQ(read.PackFormat(again), kIFFOkay);
    EXPECT_EQ(again, packed);

    // What each kind keeps, as the bag gives it.
    for (const char* part :
         {"1 grid people 10,10,100,310 var <>aPeople kind 0 columns 3", "sub 1@2 c_people2 method 501",
          "sub 2@3 h_people3 method 0", "sub 3@1 f_people1", "select_with_elem0=\"1\"", "table=\"2\"",
          "set_name=\"$invoices\"", "inputform_name=\"Entry\"", "doubleclic_action=\"12\"",
          "selection_name=\"mySelection\"", "collection_expr=\"Form.items\"", "multisel_expr=\"$selected\"",
          "1 grid basket 410,10,500,310 var aBasket kind 0 columns 1 look 6 app 2 rs 10 layer 3 inv 1 method 77 "
          "events 10000000002 link 4",
          "visibility_mode=\"1\"", "dialect=\"3\"", "hide_focus_ring=\"1\"", "highlight_mode=\"0\""})
        EXPECT_NE(dump.find(part), std::string::npos) << part << '\n' << dump;
}

namespace {

// A list box with the parts the fixture leaves plain: an expression
// column, a variable column, header titles, icons and tips, footer tips,
// data styles of the view and of a column, automatic row heights with
// their array, and a hierarchy.
VLayoutGrid* lgStyledGrid()
{
    // The top of 510 follows the fixture's last list box. lgNewGrid has already given arrays to
    // the four columns; columns 2 and 3 have theirs replaced below, while columns 1 and 4 keep
    // a_styled1 and a_styled4.
    VLayoutGrid* grid = lgNewGrid(LgGridSpec{"styled", "aStyled", kGrid_Array, 4}, 510);
    VGridView* view = grid->GetGridView();
    view->SetHierarchical(true);
    auto* expression = new VGridDataExpression(VString("String(Current date)"), 2);
    view->GetColumn(2)->SetDataSource(expression);
    expression->Release();
    auto* variable = new VGridDataVariable();
    view->GetColumn(3)->SetDataSource(variable);
    variable->Release();
    for (int p = 1; p <= 4; ++p) {
        VGridHeader* header = view->GetColumn(p)->GetHeader();
        if (header == nullptr)
            continue;   // the test below finds the titles missing
        header->SetTitle(VString(("Title " + std::to_string(p)).c_str()));
        // Columns 2 and 4 get an icon and a named tip, so the stored form holds headers with and
        // without them.
        if (p % 2 == 0) {
            header->SetIconNameId(VString("#images/sort.png"));
            // The temporary VRefPtr lives until the end of this statement, so the header has to
            // keep the tip by itself afterwards. The settings test looks for sortTip in a form
            // read back much later.
            header->SetHelpTip(
                ovak::VRefPtr<ovak::VTipRef>(ovak::VTipRef::CreateNamedTipRef(VString("sortTip")), false).Get());
        }
        if (p == 3)
            view->GetColumn(p)->GetFooter()->SetHelpTip(
                ovak::VRefPtr<ovak::VTipRef>(ovak::VTipRef::CreateOldTipRef(12), false).Get());
    }
    // One expression object serves twice, as a data style of the view and as one of column 1. Both
    // must hold their own reference, since the local one is released right after. Index 2 of the
    // view's styles is the row formula that property 459 names.
    auto* style = new VGridDataExpression(VString("Form.rowColour"), 1);
    view->SetDataStyle(2, style);
    view->GetColumn(1)->SetDataStyle(0, style);
    style->Release();
    grid->SetRowsHeightsArray(VString("aHeights"));
    return grid;
}

// The settings written straight to bytes by SaveDescription, with no VValueBag built in between.
// The bytes are there once Finish has run, so the description has to be complete by then.
std::vector<uint8_t> lgStreamBytes(const VLayoutGrid& inGrid)
{
    ovak::VBagStreamDescriptionWriter writer;
    VString element;
    EXPECT_TRUE(inGrid.SaveDescription(writer.Root(), element));
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(writer.Finish(bytes));
    return bytes;
}

}   // namespace

// Four ways lead between a list box and its stored settings: SaveToBag and SaveDescription out,
// LoadFromBag and LoadDescription in. The test demands that both ways out give the same bytes and
// both ways in the same object, so a setting added to one of them has to be added to its
// counterpart, and in the same place.
TEST(LayoutGrid, TheSettingsChunkIsWrittenAndReadWithoutTheBagAndAgreesWithIt)
{
    VIFFLayoutContent built;
    lgBuildFixture(built);
    built.AppendObject(1, lgStyledGrid());
    int grids = 0;
    for (::LayoutObject* o = built.GetFirstObject(1); o != nullptr; o = o->GetNextObject()) {
        const auto* grid = dynamic_cast<const VLayoutGrid*>(o);
        if (grid == nullptr)
            continue;
        ++grids;
        SCOPED_TRACE(lgText(grid->GetName()));
        VValueBag bag;
        VString element;
        ASSERT_TRUE(grid->SaveToBag(bag, element));
        std::vector<uint8_t> bagBytes;
        ASSERT_TRUE(bag.WriteToBytes(bagBytes));
        std::vector<uint8_t> bytes = lgStreamBytes(*grid);
        EXPECT_EQ(bytes, bagBytes);

        // Read from the bytes and from the bag they make: the same list box.
        // (Name, variable and bounds come from the frame chunk.)
        auto withFrame = [&](VLayoutGrid& ioGrid) {
            // Resizing, look and appearance are frame data as well: lgFrameChunk writes them
            // beside the name and the bounds. The fresh list boxes get them first, in the order of
            // a stored form, frame before settings.
            ioGrid.SetBounds(grid->GetBounds());
            ioGrid.SetName(grid->GetName());
            ioGrid.SetVariableName(grid->GetVarName(), 10);
            ioGrid.SetResizing(grid->GetResizing());
            ioGrid.SetLook(grid->GetLook());
            ioGrid.SetAppearance(grid->GetAppearance());
        };
        const std::string expected = lgGridBagXML(*grid);
        VValueBag read;
        ASSERT_TRUE(read.ReadFromBytes(bagBytes.data(), bagBytes.size()));
        VLayoutGrid fromBag;
        withFrame(fromBag);
        fromBag.LoadFromBag(read);
        EXPECT_EQ(lgGridBagXML(fromBag), expected);
        ovak::VBagStreamDescriptionReader reader;
        ASSERT_TRUE(reader.Parse(bytes.data(), bytes.size(), false));
        VLayoutGrid fromBytes;
        withFrame(fromBytes);
        fromBytes.LoadDescription(reader.Root());
        EXPECT_EQ(lgGridBagXML(fromBytes), expected);
        // One more step out: what LoadDescription made must stream to the very bytes it was read
        // from, so loading may not add, drop or reorder a setting.
        EXPECT_EQ(lgStreamBytes(fromBytes), bagBytes);
    }
    // Five list boxes of the fixture and the styled one. The count guards the skip at the top of
    // the loop, which could otherwise let the test pass with nothing checked.
    EXPECT_EQ(grids, 6);
    // The styled list box keeps what it was given through the stored form.
    Bytes packed;
    ASSERT_EQ(built.PackFormat(packed), kIFFOkay);
    VIFFLayoutContent read;
    ASSERT_EQ(lgRead(packed, read), kIFFOkay);
    EXPECT_EQ(lgDump(read), lgDump(built));
    // The texts are looked for in the form read back and not in the one built, so they must have
    // gone through the packed bytes.
    const std::string styled = lgDump(read);
    for (const char* part : {"String(Current date)", "Title 4", "#images/sort.png", "sortTip", "help_tip id=\"12\"",
                             "Form.rowColour", "aHeights", "hierarchical=\"1\""})
        EXPECT_NE(styled.find(part), std::string::npos) << part << '\n' << styled;
}

// The frames of the twins are laid out by hand while their settings come from the built objects'
// own bags. What is on trial here is therefore the frame's layout and the handling of byte order
// in both chunks, less the choice of what the bag contains.
TEST(LayoutGrid, TheTwinOfEitherByteOrderReadsToTheSameObjects)
{
    VIFFLayoutContent built;
    lgBuildFixture(built);
    VIFFLayoutContent little, big;
    ASSERT_EQ(lgRead(lgTwinForm(false, built), little), kIFFOkay);
    ASSERT_EQ(lgRead(lgTwinForm(true, built), big), kIFFOkay);
    EXPECT_EQ(lgDump(little), lgDump(built));
    EXPECT_EQ(lgDump(big), lgDump(built));
    Bytes fromLittle, fromBig;
    ASSERT_EQ(little.PackFormat(fromLittle), kIFFOkay);
    ASSERT_EQ(big.PackFormat(fromBig), kIFFOkay);
    // A form read from big-endian bytes packs to the same bytes as one read from little-endian
    // ones: the order of the source leaves no trace in the objects.
    EXPECT_EQ(fromBig, fromLittle);

    // The fuzz target of list box chunk runs starts from these runs: its
    // first byte gives the byte order.
    if (std::getenv("OVAK_UPDATE_SEEDS") != nullptr) {
        // Files are written when the environment variable is set, whatever its value; an ordinary
        // run leaves the source tree alone.
        const std::string dir = std::string(OVAK_SOURCE_DIR) + "/fuzz/seeds/layout_listbox/";
        std::filesystem::create_directories(dir);
        // For the length of this loop the name hides the document called big above.
        for (bool big : {false, true}) {
            const Writer run = lgTwinRun(big, built);
            std::ofstream out(dir + (big ? "current_big_endian" : "current_little_endian"), std::ios::binary);
            out.put(big ? 1 : 0);
            // After the order byte comes the bare run of GDTL and LBOX chunks, without the FORM,
            // Vers and PAGE chunks that lgFormOfRun puts around it.
            out.write(reinterpret_cast<const char*>(run.b.data()), std::streamsize(run.b.size()));
        }
    }
}

// The list box built has a column and is of the named selection kind, yet the one read shows
// neither. Both are kept in the settings, while the frame gives name, variable, bounds and looks.
// What is left are the reader's defaults: an array list box with one row.
TEST(LayoutGrid, AFrameWithoutSettingsIsAListBoxOfOneRowAndNoColumn)
{
    VIFFLayoutContent built;
    built.AppendObject(1, lgNewGrid(kLgNamed, 10));
    VIFFLayoutContent read;
    auto frameOnly = [](Writer& ioBody, const VLayoutGrid&, Writer& inFrame) { ioBody.Chunk("GDTL", inFrame); };
    ASSERT_EQ(lgRead(lgTwinForm(false, built, frameOnly), read), kIFFOkay);
    VLayoutGrid* grid = lgFirstGrid(read, 1);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetColumnCount(), 0u);
    EXPECT_EQ(grid->GetFirst(), nullptr);
    EXPECT_EQ(grid->GetGridView()->GetRowCount(), 1);
    EXPECT_EQ(lgText(grid->GetName()), "picked");
    EXPECT_EQ(grid->GetDataKind(), kGrid_Array);
}

// What a bag leaves out keeps what the object had or reads as its default.
TEST(LayoutGrid, BagDefaultsAndDerivedValues)
{
    // A case fills a bag, the loop loads it into a fresh list box, and seen turns the fields of
    // interest into one text, so that several fields can be checked with a single comparison.
    struct Case {
        const char* label;
        std::function<void(VValueBag&)> bag;
        std::function<std::string(const VLayoutGrid&)> seen;
        std::string expected;
    };
    // The returned pointer stays good after Release because the bag holds the element. It may be
    // used while ioBag lives, which is all the cases do with it.
    auto database = [](VValueBag& ioBag, int inKind) {
        (void)ioBag.SetLong(VValueBag::StKey("data_kind"), inKind);
        VValueBag* element = new VValueBag();
        ioBag.AddElement(VValueBag::StKey("database"), element);
        element->Release();
        return element;
    };
    const Case cases[] = {
        {"a missing set name keeps the object's",
         [&](VValueBag& ioBag) { (void)database(ioBag, 1)->SetLong(VValueBag::StKey("table"), 3); },
         [](const VLayoutGrid& inGrid) {
             // fSetName is "$kept" before the load and the bag names just the table. "$kept 3"
             // shows that the name stayed while the table was taken.
             return lgText(inGrid.fSetName) + ' ' + std::to_string(inGrid.GetSourceTable());
         },
         "$kept 3"},
        {"a missing action name comes from the action's code",
         [&](VValueBag& ioBag) { (void)database(ioBag, 2)->SetLong(VValueBag::StKey("doubleclic_action"), 12); },
         [](const VLayoutGrid& inGrid) {
             // The bag has no name for the action, so the text has to be worked out from code 12.
             return std::to_string(inGrid.fDoubleClickAction) + ' ' + lgText(inGrid.fDoubleClickActionName);
         },
         "12 editSubrecord"},
        {"an unknown data kind is the array kind",
         [](VValueBag& ioBag) { (void)ioBag.SetLong(VValueBag::StKey("data_kind"), 9); },
         [](const VLayoutGrid& inGrid) { return std::to_string(inGrid.GetDataKind()); }, "0"},
        {"select with element 0, one extended column and column dragging make a converted scroll area",
         [](VValueBag& ioBag) {
             // The three flags sit in two elements, two in common and one in arrays. The bag holds
             // no value for fFromScrollArea itself, so it has to follow from the flags, and that
             // needs both elements to have been read.
             VValueBag* common = new VValueBag();
             (void)common->SetBool(VValueBag::StKey("extends_single_col_vis"), true);
             (void)common->SetBool(VValueBag::StKey("drag_column"), true);
             ioBag.AddElement(VValueBag::StKey("common"), common);
             common->Release();
             VValueBag* arrays = new VValueBag();
             (void)arrays->SetBool(VValueBag::StKey("select_with_elem0"), true);
             ioBag.AddElement(VValueBag::StKey("arrays"), arrays);
             arrays->Release();
         },
         [](const VLayoutGrid& inGrid) { return std::to_string(inGrid.fFromScrollArea); }, "1"},
        {"without object properties the object stays visible with no link", [](VValueBag&) {},
         [](const VLayoutGrid& inGrid) {
             // The expected "0 -1 1" reads: not invisible, link group -1, which stands for no
             // link, and highlight on.
             return std::to_string(inGrid.IsInvisible()) + ' ' + std::to_string(inGrid.GetLinkGroup()) + ' ' +
                    std::to_string(inGrid.fHighlightMode);
         },
         "0 -1 1"},
    };
    for (const Case& c : cases) {
        VLayoutGrid grid;
        // Set for each case, though the first is the one that looks at it. None of the bags
        // contains this text, so it shows whether loading overwrites the field.
        grid.fSetName = VString("$kept");
        VValueBag bag;
        c.bag(bag);
        grid.LoadFromBag(bag);
        EXPECT_EQ(c.seen(grid), c.expected) << c.label;
    }
}

// ---- Older list boxes

// The records of a stored form's first page, by name, as the run-time
// loader makes them.
std::string lgRuntimeViewXML(const Bytes& inForm, const char* inName)
{
    // Answers with a short text instead of failing, so that a missing form, record, bag or view
    // appears in the message of the caller's comparison. The holder keeps the loaded form for as
    // long as its records are looked at.
    binaryformtest::FormHolder holder{binaryformtest::Read(inForm)};
    if (holder.form == nullptr)
        return "no form";
    for (int16_t page = 0; page <= ObjRecord<debut>(holder.form)->lastPage; ++page)
        for (obj** r : binaryformtest::Chain(holder.form, page)) {
            // Type 22 is the list box, as GetObjectType gives it for a new one. The name alone
            // would not do, because the record is read as a listboxobj next.
            if ((*r)->name.ToStdString() != inName || (*r)->type != 22)
                continue;
            const listboxobj& grid = *ObjRecord<listboxobj>(r);
            if (grid.gridBag == nullptr)
                return "no bag";
            // The comparison is limited to the view element, the part of the bag that holds the
            // columns and their footers.
            const VValueBag* view = GridBagKeys::FirstElement(*grid.gridBag, GridBagKeys::view);
            return view != nullptr ? lgBagXML(*view) : "no view";
        }
    return "no record";
}

// The counterpart of lgRuntimeViewXML for the editor's objects. A missing list box gives "no
// object" here and "no record" there, so two failures do not pass for agreement. A missing view
// gives the same text in both.
std::string lgEditorViewXML(const VIFFLayoutContent& inDoc, const char* inName)
{
    for (int16_t page = 0; page <= inDoc.GetLastPage(); ++page)
        for (::LayoutObject* o = inDoc.GetFirstObject(page); o != nullptr; o = o->GetNextObject())
            if (auto* grid = dynamic_cast<VLayoutGrid*>(o); grid != nullptr && lgText(grid->GetName()) == inName) {
                VValueBag bag;
                VString element;
                EXPECT_TRUE(grid->SaveToBag(bag, element));
                const VValueBag* view = GridBagKeys::FirstElement(bag, GridBagKeys::view);
                return view != nullptr ? lgBagXML(*view) : "no view";
            }
    return "no object";
}

// The same older form goes to the editor's reader in both byte orders and to the run-time loader.
// The editor's result is then packed, which makes a current form of it. The run-time loader's view
// of the older form is the reference for both halves of the test.
TEST(LayoutGrid, OlderListBoxesReadToTheRuntimeSettingsAndPackAsCurrentOnes)
{
    const Bytes older = binaryformtest::OlderListBoxForm(false);
    VIFFLayoutContent little, big;
    // Both byte orders are read and compared first; the rest of the test can then go on with the
    // little-endian document alone.
    ASSERT_EQ(lgRead(older, little), kIFFOkay);
    ASSERT_EQ(lgRead(binaryformtest::OlderListBoxForm(true), big), kIFFOkay);
    EXPECT_EQ(lgDump(big), lgDump(little));
    // The objects after each list box are still there, in their order.
    const std::string dump = lgDump(little);
    // An older list box is spread over several chunks. A reader that took one too many or too few
    // would lose or misplace the object that comes after it, which this list of names would show.
    std::string order;
    for (::LayoutObject* o = little.GetFirstObject(1); o != nullptr; o = o->GetNextObject())
        order += lgText(o->GetName()) + ' ';
    EXPECT_EQ(order, "people after short caption bare ring ") << dump;
    // Older forms name no footer: the editor names them, unique in the form;
    // the rest is the run-time reader's.
    auto unnamedFooters = [](std::string inXML) {
        // Blanks the value and keeps the attribute: object_name="Footer1" becomes object_name="".
        // The position moves past the opening quote before the erasing, so the next search starts
        // behind the attribute just handled and the loop comes to an end.
        for (size_t at = 0; (at = inXML.find("<footer object_name=\"", at)) != std::string::npos;) {
            at += std::strlen("<footer object_name=\"");
            inXML.erase(at, inXML.find('"', at) - at);
        }
        return inXML;
    };
    // "bare" is left out of this comparison: the run-time loader finds no view for it in the older
    // form, which the last lines of the test check by themselves.
    for (const char* name : {"people", "short"})
        EXPECT_EQ(unnamedFooters(lgEditorViewXML(little, name)), lgRuntimeViewXML(older, name)) << name;
    VLayoutGrid* people = lgFirstGrid(little, 1);
    ASSERT_NE(people, nullptr);
    EXPECT_EQ(people->GetColumnCount(), 2u);
    EXPECT_EQ(lgText(people->_GetSubObject(1, 1)->GetName()), "cName");
    EXPECT_EQ(lgText(people->_GetSubObject(1, 2)->GetName()), "hName");
    // Method numbers 70001 and 70002 do not fit in 16 bits, whose unsigned limit is 65535. Cut to
    // 16 bits they would read as 4465 and 4466, so these two values show that the full number is
    // kept.
    EXPECT_EQ(people->_GetSubObject(1, 1)->fNumProc, 70002) << "the column's method";
    EXPECT_EQ(people->fNumProc, 70001);
    EXPECT_TRUE(people->fDraggable);
    EXPECT_EQ(people->fVisibilityMode, 2);
    EXPECT_EQ(lgText(people->_GetSubObject(1, 3)->GetName()), "Footer1");
    EXPECT_EQ(lgText(people->_GetSubObject(2, 3)->GetName()), "Footer2");

    // Packed, they are current list boxes that read back the same.
    Bytes packed;
    ASSERT_EQ(little.PackFormat(packed), kIFFOkay);
    // The packed bytes are searched as one string. Built from a pair of iterators, a std::string
    // takes the NUL bytes among them as ordinary characters, so the search reaches the end of the
    // form.
    const std::string tags(packed.begin(), packed.end());
    EXPECT_EQ(tags.find("MLCG"), std::string::npos) << "no older column chunk is written";
    VIFFLayoutContent current;
    ASSERT_EQ(lgRead(packed, current), kIFFOkay);
    EXPECT_EQ(lgDump(current), dump);
    // An older list box without a view is one of no columns.
    for (const char* name : {"people", "short"})
        EXPECT_EQ(unnamedFooters(lgRuntimeViewXML(packed, name)), lgRuntimeViewXML(older, name)) << name;
    EXPECT_EQ(lgRuntimeViewXML(older, "bare"), "no view");
    // After packing, the same list box does have a view, one with a column count of 0. The test of
    // equality used for the other two would therefore fail for this one.
    EXPECT_NE(lgRuntimeViewXML(packed, "bare").find("columns=\"0\""), std::string::npos);
}

// ---- The run-time record

TEST(LayoutGrid, TheRuntimeLoaderAndTheEditorsRecordAgree)
{
    // Compares two makers of the same run-time record: the loader that reads the packed form, and
    // Convert2Obj, which starts from the editor's object with no bytes in between.
    VIFFLayoutContent built;
    lgBuildFixture(built);
    Bytes packed;
    ASSERT_EQ(built.PackFormat(packed), kIFFOkay);
    binaryformtest::FormHolder holder{binaryformtest::Read(packed)};
    ASSERT_NE(holder.form, nullptr);
    const std::vector<obj**> chain = binaryformtest::Chain(holder.form, 1);
    // One record for each list box of the fixture. The loop below indexes the chain in step with
    // the objects, so the size is asserted before it starts.
    ASSERT_EQ(chain.size(), 5u);
    size_t i = 0;
    for (::LayoutObject* o = built.GetFirstObject(1); o != nullptr; o = o->GetNextObject(), ++i) {
        const auto& grid = *static_cast<const VLayoutGrid*>(o);
        SCOPED_TRACE(lgText(grid.GetName()));
        ASSERT_EQ((*chain[i])->type, 22);
        // This record belongs to the test, which disposes of it at the end of the loop body. The
        // loaded ones stay with the holder.
        obj** own = grid.Convert2Obj();
        ASSERT_NE(own, nullptr);
        const listboxobj& loaded = *ObjRecord<listboxobj>(chain[i]);
        const listboxobj& made = *ObjRecord<listboxobj>(own);
        for (const listboxobj* record : {&loaded, &made}) {
            EXPECT_EQ(record->name.ToStdString(), lgText(grid.GetName()));
            EXPECT_EQ(record->dataSource.ToStdString(), lgText(grid.GetVarName()));
            // Variant 34 is the record of an array list box, 35 that of the other three kinds.
            // Both records are held against the object and not just against each other, so an
            // error the two makers share is still found.
            EXPECT_EQ(record->variant, grid.GetDataKind() == kGrid_Array ? 34 : 35);
            EXPECT_EQ(record->methodID, grid.fNumProc);
            EXPECT_EQ((record->flags & kObjFlag_Hidden) != 0, grid.IsInvisible());
            EXPECT_EQ(record->dragDrop != nullptr, grid.fDraggable || grid.fDroppable);
            // Among the fixture's list boxes the basket alone has bit 40 set, so the other four
            // check that the bit reads as clear.
            EXPECT_EQ(record->events.IsSet(40), (grid.fScriptFlags >> 40) & 1u);
            ASSERT_NE(record->gridBag, nullptr);
        }
        EXPECT_EQ(lgBagXML(*made.gridBag), lgBagXML(*loaded.gridBag));
        EXPECT_EQ(made.bounds.top, loaded.bounds.top);
        DisposeObjHandle(own);
    }
}

// ---- Damaged chunks

TEST(LayoutGrid, DamagedListBoxChunksAreRefusedOrIgnored)
{
    // The undamaged list box has two columns. That is the count expected where the settings are
    // whole and just a chunk after them is out of the ordinary.
    VIFFLayoutContent built;
    built.AppendObject(1, lgNewGrid(kLgCollection, 10));
    using Chunks = std::function<void(Writer&, const VLayoutGrid&, Writer&)>;
    // Puts raw bytes in the place of a sound LBOX chunk, behind a frame that is correct. The bytes
    // are captured by value because the callback runs long after the braces they came from are
    // gone.
    auto settings = [](const std::vector<uint8_t>& inData) {
        return [inData](Writer& ioBody, const VLayoutGrid&, Writer& inFrame) {
            ioBody.Chunk("GDTL", inFrame);
            ioBody.Chunk("LBOX", Writer{ioBody.big, inData});
        };
    };
    // Writes a correct list box and lets inAfter add a chunk behind it, so that the damage lies in
    // the added chunk alone.
    auto withSettings = [](const std::function<void(Writer&, const VLayoutGrid&)>& inAfter) {
        return [inAfter](Writer& ioBody, const VLayoutGrid& inGrid, Writer& inFrame) {
            ioBody.Chunk("GDTL", inFrame);
            VValueBag bag;
            VString element;
            EXPECT_TRUE(inGrid.SaveToBag(bag, element));
            lgBagChunk(ioBody, "LBOX", bag);
            inAfter(ioBody, inGrid);
        };
    };
    // Writes a position of four bytes, then cuts the data to inBytes: 4 leaves the field whole, 2
    // leaves half of it.
    auto position = [](Writer& ioBody, const char(&inTag)[5], int inBytes, uint32_t inPosition) {
        Writer w{ioBody.big, {}};
        w.N(inPosition, 4);
        w.b.resize(size_t(inBytes));
        ioBody.Chunk(inTag, w);
    };
    struct Case {
        const char* label;
        Chunks chunks;
        int32_t error;
        uint32_t columns;   // of the list box read, when read
    };
    // The raw settings begin with their count, low byte first. {0, 0, 0x10, 0} claims 0x100000,
    // that is 1048576 bytes, where four follow; four times 0xFF is -1 as a signed number. A count
    // beyond the chunk refuses the form, while a negative one, or content that is no bag, leaves a
    // list box without columns.
    const Case cases[] = {
        {"a frame cut in its variable name",
         [](Writer& ioBody, const VLayoutGrid&, Writer& inFrame) {
             // The frame ends with the variable's text and its scope byte, so taking four bytes
             // off the end removes the scope byte and reaches into the text.
             Writer cut{ioBody.big, std::vector<uint8_t>(inFrame.b.begin(), inFrame.b.end() - 4)};
             ioBody.Chunk("GDTL", cut);
         },
         kIFFShortChunk, 0},
        {"settings claiming more bytes than the chunk holds", settings({0, 0, 0x10, 0, 1, 2, 3, 4}), kIFFShortChunk, 0},
        {"settings claiming a negative count", settings({0xFF, 0xFF, 0xFF, 0xFF}), kIFFOkay, 0},
        {"settings that are not a bag", settings({4, 0, 0, 0, 'j', 'u', 'n', 'k'}), kIFFOkay, 0},
        {"settings cut in their count", settings({4, 0}), kIFFShortChunk, 0},
        {"a column chunk naming no column",
         withSettings([&](Writer& ioBody, const VLayoutGrid&) { position(ioBody, "GCOL", 4, 9); }), kIFFOkay, 2},
        {"a header chunk cut in its position",
         withSettings([&](Writer& ioBody, const VLayoutGrid&) { position(ioBody, "GHDR", 2, 1); }), kIFFShortChunk, 0},
        {"an older list box whose event flags run past its chunk",
         [](Writer& ioBody, const VLayoutGrid&, Writer&) {
             // A count of 4000 is put behind an older chunk and nothing follows it, so what it
             // announces lies outside the chunk.
             Writer overrun = binaryformtest::OlderListBoxChunk(ioBody.big, "lb", "a", 3);
             overrun.N(4000, 4);
             ioBody.Chunk("GDTL", overrun);
         },
         kIFFBadIFF, 0},
        {"an older view announcing columns that never come",
         [](Writer& ioBody, const VLayoutGrid&, Writer&) {
             // The older view speaks of 40 columns, but no column chunk comes after it. The form
             // is still read, with the columns that did come: none.
             ioBody.Chunk("GDTL", binaryformtest::OlderListBoxChunk(ioBody.big, "lb", "a", -1));
             ioBody.Chunk("GRID", binaryformtest::OlderGrid(ioBody.big, 40, false));
         },
         kIFFOkay, 0},
    };
    for (bool big : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (big ? " (big-endian)" : ""));
            // The chunk data as given is little-endian: the count fields
            // are read in the form's order, so the big twin swaps them.
            Chunks chunks = c.chunks;
            VIFFLayoutContent doc;
            doc.AppendObject(1, new RectObject());   // what a refused form must leave
            const int32_t error = lgRead(lgTwinForm(big, built, chunks), doc);
            // The read above has run by now, so the damaged bytes are tried in the big-endian form
            // too, just without a fixed outcome. The choice goes by the word "settings" in the
            // label, so the wording matters when a case is added or renamed.
            if (big && (std::string(c.label).find("settings") != std::string::npos))
                continue;   // the raw counts above are little-endian bytes
            EXPECT_EQ(error, c.error);
            if (error != kIFFOkay) {
                EXPECT_NE(dynamic_cast<RectObject*>(doc.GetFirstObject(1)), nullptr) << "the document is kept";
                continue;
            }
            VLayoutGrid* grid = lgFirstGrid(doc, 1);
            ASSERT_NE(grid, nullptr);
            EXPECT_EQ(grid->GetColumnCount(), c.columns);
        }
}

}   // namespace

namespace {

// ---- Columns and their sub-objects

// The sub-objects as "kind@position name" in list order.
std::string lgSubObjects(const VLayoutGrid& inGrid)
{
    // An entry ends in a space, and a part without a name leaves two spaces in a row, as in "1@1
    // 2@1  " for columns just inserted. The parts of one position come as column, header, footer,
    // and this order is part of what the tests check.
    std::string out;
    for (::LayoutObject* s = inGrid.GetFirst(); s != nullptr; s = s->GetNextObject()) {
        const auto* sub = static_cast<const VGridSubObject*>(s);
        out += std::to_string(sub->GetSubObjectKind()) + '@' + std::to_string(sub->GetPos()) + ' ' +
               lgText(sub->GetName()) + ' ';
    }
    return out;
}

TEST(LayoutGrid, ANewListBoxHasOneNamedColumnAndItsDefaults)
{
    VIFFLayoutContent doc;
    // 37 is the kind of object asked for, and 22 the type the object then has. The point gives the
    // vertical place before the horizontal one, so 20 is the top and 30 the left edge.
    auto* grid = dynamic_cast<VLayoutGrid*>(doc.CreateNewObject(37, Point{20, 30}, true, true));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetObjectType(), 22);
    EXPECT_EQ(grid->GetObjectKind(), 37);
    EXPECT_EQ(grid->GetColumnCount(), 1u);
    EXPECT_EQ(lgSubObjects(*grid), "1@1 Column1 2@1 Header1 3@1 Footer1 ");
    EXPECT_EQ(lgText(grid->fSetName), "$ListboxSet");
    EXPECT_EQ(grid->GetAppearance(), 6);
    EXPECT_TRUE(grid->GetGridView()->HasColHeaders());
    // Footer1 exists as a part all the same, as the list of sub-objects above shows. Having
    // footers on display is a setting of the view and does not decide whether the parts are made.
    EXPECT_FALSE(grid->GetGridView()->HasColFooters());
    // The sub-object's name is its grid element's.
    EXPECT_EQ(lgText(grid->GetGridView()->GetColumn(1)->GetName()), "Column1");
    EXPECT_EQ(lgText(grid->GetGridView()->GetColumn(1)->GetHeader()->GetName()), "Header1");
    // One undo step takes it away again.
    EXPECT_TRUE(doc.Undo());
    EXPECT_EQ(doc.GetFirstObject(doc.GetCurrentPage()), nullptr);
}

// The list box hosts its grid view as the live view the editor shows: the
// view keeps the list box's bounds, each resizing and each change of its
// columns counts until the list box is drawn outside in-object editing,
// and the view shows while the list box's page is open (shown the first
// time only; the list box is deselected when the page closes).
TEST(LayoutGrid, TheListBoxHostsItsGridViewAsItsLiveView)
{
    (void)VI_Manager::Init();
    VIFFLayoutContent doc;
    auto* grid = dynamic_cast<VLayoutGrid*>(doc.CreateNewObject(37, Point{20, 30}, true, true));
    ASSERT_NE(grid, nullptr);
    ovak::VFrame* view = grid->GetFrameControl();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view, static_cast<ovak::VFrame*>(grid->GetGridView()));
    // Drawing is what clears the change count, so this helper runs wherever the test needs to
    // start from zero or to see whether the count is cleared.
    const auto drawn = [&] {
        ovak::VRecordingGraphicContext recording;
        VIFFDrawLayoutObject(recording, grid, 0, 0);
    };
    // Creating the list box may already have counted as a change. The first drawing makes the
    // checks below start from zero.
    drawn();
    EXPECT_EQ(grid->GetChangeCount(), 0);

    grid->SetBounds(Rect{20, 10, 120, 210});   // top, left, bottom, right
    // Rect holds edges, VRect a corner and a size: top 20, left 10, bottom 120 and right 210
    // become x 10, y 20, width 200 and height 100.
    EXPECT_EQ(view->GetBounds(), (ovak::VRect{10, 20, 200, 100}));
    EXPECT_EQ(grid->GetChangeCount(), 1);
    grid->InsertColumns(2, 1);
    EXPECT_EQ(grid->GetChangeCount(), 2) << "a column more";
    drawn();
    EXPECT_EQ(grid->GetChangeCount(), 0);
    // While its columns are edited, the changes wait for the drawing after.
    grid->BeginLayoutBuilding(nullptr, nullptr);
    // One change while the columns are being edited. The drawing that follows leaves the count at
    // 1, and the drawing after FinishLayoutBuilding brings it to 0.
    grid->MoveColumn(1, 2);
    drawn();
    EXPECT_EQ(grid->GetChangeCount(), 1);
    grid->FinishLayoutBuilding(nullptr);
    drawn();
    EXPECT_EQ(grid->GetChangeCount(), 0);

    EXPECT_FALSE(grid->IsFrameShown());
    grid->DoPageOpened(1);
    EXPECT_TRUE(grid->IsFrameShown());
    EXPECT_TRUE(grid->IsFrameInitialized());
    EXPECT_TRUE(view->IsVisible());
    grid->SelectObject();
    // Hidden by hand so that the second opening of the page can be told from the first:
    // IsFrameShown comes back with it, the view's own visibility does not.
    view->SetVisible(false);
    grid->DoPageClosed(1);
    EXPECT_FALSE(grid->IsSelected());
    EXPECT_FALSE(grid->IsFrameShown());
    grid->DoPageOpened(1);
    EXPECT_TRUE(grid->IsFrameShown());
    EXPECT_FALSE(view->IsVisible()) << "shown once";
    EXPECT_EQ(grid->GetFrameControl(), view) << "the same view all along";
}

// After a change of the view's columns several records must agree: the list of sub-objects,
// GetColumnCount, GetGridColumnCount and the length of the selection. Positions run from 1 without
// gaps, while names travel with their column. A request outside the columns, such as moving column
// 1 to place 7 of 3, changes nothing.
TEST(LayoutGrid, ColumnChangesOfTheViewKeepTheSubObjectsInStep)
{
    struct Case {
        const char* label;
        std::function<void(VLayoutGrid&)> change;
        std::string expected;
        uint32_t columns;
    };
    const Case cases[] = {
        {"two inserted in front", [](VLayoutGrid& ioGrid) { ioGrid.InsertColumns(1, 2); },
         "1@1  2@1  3@1  1@2  2@2  3@2  1@3 c1 2@3 h1 3@3 f1 1@4 c2 2@4 h2 3@4 f2 1@5 c3 2@5 h3 3@5 f3 ", 5},
        {"one removed in the middle", [](VLayoutGrid& ioGrid) { ioGrid.RemoveColumns(2, 1); },
         "1@1 c1 2@1 h1 3@1 f1 1@2 c3 2@2 h3 3@2 f3 ", 2},
        {"the first moved last", [](VLayoutGrid& ioGrid) { ioGrid.MoveColumn(1, 3); },
         "1@1 c2 2@1 h2 3@1 f2 1@2 c3 2@2 h3 3@2 f3 1@3 c1 2@3 h1 3@3 f1 ", 3},
        {"the last moved first", [](VLayoutGrid& ioGrid) { ioGrid.MoveColumn(3, 1); },
         "1@1 c3 2@1 h3 3@1 f3 1@2 c1 2@2 h1 3@2 f1 1@3 c2 2@3 h2 3@3 f2 ", 3},
        {"a move beyond the columns", [](VLayoutGrid& ioGrid) { ioGrid.MoveColumn(1, 7); },
         "1@1 c1 2@1 h1 3@1 f1 1@2 c2 2@2 h2 3@2 f2 1@3 c3 2@3 h3 3@3 f3 ", 3},
        {"a removal past the last column", [](VLayoutGrid& ioGrid) { ioGrid.RemoveColumns(4, 1); },
         "1@1 c1 2@1 h1 3@1 f1 1@2 c2 2@2 h2 3@2 f2 1@3 c3 2@3 h3 3@3 f3 ", 3},
        {"a negative count", [](VLayoutGrid& ioGrid) { ioGrid.InsertColumns(1, -2); },
         "1@1 c1 2@1 h1 3@1 f1 1@2 c2 2@2 h2 3@2 f2 1@3 c3 2@3 h3 3@3 f3 ", 3},
    };
    for (const Case& c : cases) {
        VLayoutGrid grid;
        grid.InsertColumns(1, 3);
        // "chf"[kind - 1] picks c, h or f, so the nine parts are called c1, h1, f1 up to c3, h3,
        // f3 and can be followed through a change.
        for (int p = 1; p <= 3; ++p)
            for (int kind = 1; kind <= 3; ++kind)
                grid._GetSubObject(p, kind)->SetName(
                    VString((std::string(1, "chf"[kind - 1]) + std::to_string(p)).c_str()));
        c.change(grid);
        EXPECT_EQ(lgSubObjects(grid), c.expected) << c.label;
        EXPECT_EQ(grid.GetColumnCount(), c.columns) << c.label;
        EXPECT_EQ(uint32_t(grid.GetGridColumnCount()), c.columns) << c.label;
        EXPECT_EQ(grid._GetColumnsSelection().size(), c.columns) << c.label;
        // The sub-objects still name their own grid elements.
        for (int p = 1; p <= int(c.columns); ++p)
            EXPECT_EQ(lgText(grid.GetGridView()->GetColumn(p)->GetName()), lgText(grid._GetSubObject(p, 1)->GetName()))
                << c.label << ' ' << p;
    }
}

// Going over to the current selection takes away the column's data source and the movable rows.
// Going back to arrays makes a new array for the column, named after it: the name "first" was
// given to the part beforehand and turns up as the array's name.
TEST(LayoutGrid, ADataKindChangeGivesOrTakesTheColumnsArrays)
{
    VLayoutGrid grid;
    grid.InsertColumns(1, 2);
    grid._GetSubObject(1, 1)->SetName(VString("first"));
    grid.SetDataKind(kGrid_CurrentSelection);
    EXPECT_FALSE(grid.GetGridView()->GetRowsMovable());
    EXPECT_EQ(grid.GetGridView()->GetColumn(1)->GetDataSource(), nullptr);
    grid.SetDataKind(kGrid_Array);
    EXPECT_TRUE(grid.GetGridView()->GetRowsMovable());
    auto* array = dynamic_cast<const VGridDataArray*>(grid.GetGridView()->GetColumn(1)->GetDataSource());
    ASSERT_NE(array, nullptr);
    VString name;
    array->GetName(name, 0);
    EXPECT_EQ(lgText(name), "first");
    grid.SetDataKind(EGridKind(7));   // no such kind: nothing changes
    EXPECT_EQ(grid.GetDataKind(), kGrid_Array);
}

}   // namespace

namespace {

// ---- Properties

std::string lgGet(const VLayoutGrid& inGrid, ::LayoutObject::ObjectProperty inID, bool inText = false)
{
    // A property the object does not answer for gives "(none)", which cannot be mistaken for a
    // number or an empty text. The caller has to know whether the property is a text or a number
    // and ask for the right one.
    ovak::VJSONLayoutCommand command;
    if (!inGrid.GetProperty(inID, &command))
        return "(none)";
    return inText ? lgText(command.GetString()) : std::to_string(command.GetLong());
}

// The document applies a property to what is selected, so the test drives the whole path: select,
// set, read back from the object, pack, read again, undo. The form packed before the change is the
// measure for the undo.
TEST(LayoutGrid, PropertiesThroughTheDocumentEachOneUndoStep)
{
    struct Case {
        const char* label;
        ::LayoutObject::ObjectProperty id;
        int32_t value;          // or the text below
        const char* text;       // null: the number
        std::string expected;   // the value read back
        std::function<std::string(const VLayoutGrid&)> seen;
        std::string expectedSeen;
        // The kind of the list box before the change. Properties 594 and 450 belong to the
        // selection kinds, so their cases do not start from the array kind.
        EGridKind start = kGrid_Array;
    };
    auto columns = [](const VLayoutGrid& inGrid) { return lgSubObjects(inGrid); };
    auto kind = [](const VLayoutGrid& inGrid) {
        // Kind, variable and expression are shown side by side, because a change of kind keeps one
        // of the two texts and drops the other.
        return std::to_string(inGrid.GetDataKind()) + " '" + lgText(inGrid.GetVarName()) + "' '" +
               lgText(inGrid.fCollectionExpr) + "'";
    };
    // Choices of the property list count from 1 while the stored values count from 0: choice 4 of
    // property 441 gives kind 3 and reads back as 4. A choice outside the list falls back: 9 for
    // 441 gives kind 0, read back as 1, and 7 for 444 gives mode 1, read back as 2.
    const Case cases[] = {
        {"columns grow at the end", 434, 3, nullptr, "3", columns,
         "1@1 Column1 2@1 Header1 3@1 Footer1 1@2 Column2 2@2 Header2 3@2 Footer2 1@3 Column3 2@3 Header3 3@3 "
         "Footer3 "},
        {"no column left", 434, 0, nullptr, "0", columns, ""},
        {"a negative column count is refused", 434, -2, nullptr, "1", columns, "1@1 Column1 2@1 Header1 3@1 Footer1 "},
        {"a collection loses its variable", 441, 4, nullptr, "4", kind, "3 '' 'Form.list'"},
        {"a named selection loses the expressions", 441, 3, nullptr, "3", kind, "2 'lb' ''"},
        {"an unknown kind choice is the array kind", 441, 9, nullptr, "1", kind, "0 'lb' ''"},
        {"selection mode none", 444, 1, nullptr, "1",
         [](const VLayoutGrid& inGrid) { return std::to_string(inGrid.GetGridView()->GetCellSelectionMode()); }, "0"},
        {"an unknown selection choice is single", 444, 7, nullptr, "2",
         [](const VLayoutGrid& inGrid) { return std::to_string(inGrid.GetGridView()->GetCellSelectionMode()); }, "1"},
        {"display the record on a double click", 594, 3, nullptr, "3",
         [](const VLayoutGrid& inGrid) {
             // Choice 3 of property 594 stands for action 30 and its name, so the choice and the
             // stored code are different numbers here.
             return std::to_string(inGrid.fDoubleClickAction) + ' ' + lgText(inGrid.fDoubleClickActionName);
         },
         "30 displaySubrecord", kGrid_CurrentSelection},
        {"static columns beyond the columns are refused", 448, 5, nullptr, "0",
         [](const VLayoutGrid& inGrid) { return std::to_string(inGrid.GetGridView()->GetFixedColumnCount()); }, "0"},
        {"hidden headers", 567, 1, nullptr, "1",
         [](const VLayoutGrid& inGrid) { return std::to_string(inGrid.GetGridView()->IsColHeadersShown()); }, "0"},
        {"the highlight set", 450, 0, "$chosen", "$chosen",
         [](const VLayoutGrid& inGrid) { return lgText(inGrid.fSetName); }, "$chosen", kGrid_NamedSelection},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        VIFFLayoutContent doc;
        auto* grid = dynamic_cast<VLayoutGrid*>(doc.CreateNewObject(37, Point{10, 10}, true, true));
        ASSERT_NE(grid, nullptr);
        // Variable and expression both get a value before the kind changes, so the cases of
        // property 441 have something to lose: a collection keeps the expression, the other kinds
        // keep the variable.
        grid->SetVariableName(VString("lb"), 10);
        grid->fCollectionExpr = VString("Form.list");
        grid->SetDataKind(c.start);
        Bytes before;
        ASSERT_EQ(doc.PackFormat(before), kIFFOkay);
        doc.DeselectAll();
        grid->SelectObject();
        ovak::VJSONLayoutCommand command;
        if (c.text != nullptr)
            command.SetString(VString(c.text), false);
        else
            command.SetLong(c.value, false);
        // SetProperty answers true even for a refused value such as -2 columns. Whether something
        // changed shows in the value read back and in the packed bytes.
        EXPECT_TRUE(doc.SetProperty(c.id, &command));
        EXPECT_EQ(lgGet(*grid, c.id, c.text != nullptr), c.expected);
        EXPECT_EQ(c.seen(*grid), c.expectedSeen);
        // The change reads back from the packed form, and one undo gives
        // the form before it; a refused value leaves no step.
        Bytes after;
        ASSERT_EQ(doc.PackFormat(after), kIFFOkay);
        VIFFLayoutContent read;
        ASSERT_EQ(lgRead(after, read), kIFFOkay);
        ASSERT_NE(lgFirstGrid(read, doc.GetCurrentPage()), nullptr);
        EXPECT_EQ(lgGet(*lgFirstGrid(read, doc.GetCurrentPage()), c.id, c.text != nullptr), c.expected);
        // When the bytes are the same there is no step to undo. An Undo would then take back the
        // step before, which is the creation of the list box itself.
        if (after != before) {
            EXPECT_TRUE(doc.Undo());
            Bytes undone;
            ASSERT_EQ(doc.PackFormat(undone), kIFFOkay);
            EXPECT_EQ(undone, before);
        }
    }
}

// The list box's switches and names: each reads back as set, from the
// object and from its packed form, and one undo gives the form before it.
TEST(LayoutGrid, SwitchesAndNamesReadBackAsSetAndUndoInOneStep)
{
    struct Case {
        ::LayoutObject::ObjectProperty id;
        EGridKind kind;
        int32_t value;      // a switch's value
        const char* text;   // or a name
        std::string expected;
    };
    // Each switch is tried with zero and with another value, so one of the two differs from what
    // it had. A value other than zero turns into 1: 437 set to 7, 568 set to 3 and 598 set to 2
    // read back as 1. Property 615 is a choice and gives 2 back as 2.
    const Case cases[] = {
        {431, kGrid_Array, 1, nullptr, "1"},
        {431, kGrid_Array, 0, nullptr, "0"},
        {437, kGrid_Array, 0, nullptr, "0"},
        {437, kGrid_Array, 7, nullptr, "1"},
        {439, kGrid_Array, 0, nullptr, "0"},
        {439, kGrid_Array, 1, nullptr, "1"},
        {498, kGrid_Array, 1, nullptr, "1"},
        {498, kGrid_Array, 0, nullptr, "0"},
        {567, kGrid_Array, 1, nullptr, "1"},
        {567, kGrid_Array, 0, nullptr, "0"},
        {568, kGrid_Array, 3, nullptr, "1"},
        {568, kGrid_Array, 0, nullptr, "0"},
        {582, kGrid_Array, 0, nullptr, "0"},
        {582, kGrid_Array, 1, nullptr, "1"},
        {583, kGrid_Array, 0, nullptr, "0"},
        {583, kGrid_Array, 1, nullptr, "1"},
        {597, kGrid_Array, 1, nullptr, "1"},
        {597, kGrid_Array, 0, nullptr, "0"},
        {598, kGrid_Array, 2, nullptr, "1"},
        {598, kGrid_Array, 0, nullptr, "0"},
        {613, kGrid_Array, 1, nullptr, "1"},
        {613, kGrid_Array, 0, nullptr, "0"},
        {247, kGrid_Array, 0, nullptr, "0"},
        {247, kGrid_Array, 1, nullptr, "1"},
        {615, kGrid_Array, 2, nullptr, "2"},
        {615, kGrid_Array, 1, nullptr, "1"},
        {449, kGrid_NamedSelection, 0, "Chosen", "Chosen"},
        {450, kGrid_CurrentSelection, 0, "$set", "$set"},
        {595, kGrid_CurrentSelection, 0, "Detail", "Detail"},
        {616, kGrid_Collection, 0, "Form.items", "Form.items"},
        {617, kGrid_Collection, 0, "This.item", "This.item"},
        {618, kGrid_Collection, 0, "$pos", "$pos"},
        {619, kGrid_Collection, 0, "$selected", "$selected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " = " + (c.text != nullptr ? c.text : std::to_string(c.value)));
        VIFFLayoutContent doc;
        auto* grid = dynamic_cast<VLayoutGrid*>(doc.CreateNewObject(37, Point{10, 10}, true, true));
        ASSERT_NE(grid, nullptr);
        grid->SetVariableName(VString("lb"), 10);
        grid->SetDataKind(c.kind);
        Bytes before;
        ASSERT_EQ(doc.PackFormat(before), kIFFOkay);
        doc.DeselectAll();
        grid->SelectObject();
        ovak::VJSONLayoutCommand command;
        if (c.text != nullptr)
            command.SetString(VString(c.text), false);
        else
            command.SetLong(c.value, false);
        EXPECT_TRUE(doc.SetProperty(c.id, &command));
        EXPECT_EQ(lgGet(*grid, c.id, c.text != nullptr), c.expected);
        Bytes after;
        ASSERT_EQ(doc.PackFormat(after), kIFFOkay);
        VIFFLayoutContent read;
        ASSERT_EQ(lgRead(after, read), kIFFOkay);
        ASSERT_NE(lgFirstGrid(read, doc.GetCurrentPage()), nullptr);
        EXPECT_EQ(lgGet(*lgFirstGrid(read, doc.GetCurrentPage()), c.id, c.text != nullptr), c.expected);
        // Cases that set the value already in force end with the same bytes and skip the undo,
        // which would otherwise remove the list box.
        if (after != before) {
            EXPECT_TRUE(doc.Undo());
            Bytes undone;
            ASSERT_EQ(doc.PackFormat(undone), kIFFOkay);
            EXPECT_EQ(undone, before);
        }
    }
}

TEST(LayoutGrid, WhichPropertiesApplyFollowsTheKindAndTheParts)
{
    struct Case {
        ::LayoutObject::ObjectProperty id;
        EGridKind kind;
        // What CanHandleProperty answers: 1 where the property applies. For one that does not
        // there are two answers, 0 and -1, and the table keeps them apart; cases for the parts
        // further down speak of -1 as disabled.
        int expected;
    };
    const Case cases[] = {
        {241, kGrid_Array, 1},
        {241, kGrid_Collection, 0},
        {244, kGrid_Array, 0},
        {449, kGrid_NamedSelection, 1},
        {449, kGrid_CurrentSelection, -1},
        {450, kGrid_CurrentSelection, 1},
        {450, kGrid_Array, -1},
        {594, kGrid_Collection, -1},
        {545, kGrid_Array, 1},
        {545, kGrid_Collection, -1},
        {498, kGrid_Array, 1},
        {498, kGrid_NamedSelection, -1},
        {616, kGrid_Collection, 1},
        {619, kGrid_Array, -1},
        {581, kGrid_Array, 0},
        {568, kGrid_Array, -1},
        {567, kGrid_Array, 1},
        {434, kGrid_Array, 1},
    };
    for (const Case& c : cases) {
        VLayoutGrid grid;
        // DefaultObject gives the list box the settings of a new one without needing a document.
        // The kind is changed after that, so the answers are those of a finished list box whose
        // kind was switched.
        grid.DefaultObject();
        grid.SetDataKind(c.kind);
        EXPECT_EQ(grid.CanHandleProperty(c.id), c.expected) << c.id << " kind " << c.kind;
    }
    // Hierarchical arrays move no rows.
    VLayoutGrid grid;
    // In the table above, 498 applies to the array kind. This list box is of that kind too, and
    // being hierarchical it answers -1.
    grid.GetGridView()->SetHierarchical(true);
    EXPECT_EQ(grid.CanHandleProperty(498), -1);
}

}   // namespace

namespace {

// ---- One list box description for project and binary forms

// A view element as the grid gives it once loaded.
std::string lgGridViewXML(const VValueBag& inView)
{
    // Loads a view element into a bare grid view and saves it again. Both sides of a comparison
    // then carry the defaults and the order the view itself writes, so a description that leaves a
    // default out can equal one that spells it out. The model is declared first because the view
    // points to it and has to be destroyed before it.
    VGridModel model(nullptr);
    VGridView view(nullptr, &model);
    EXPECT_EQ(view.LoadFromBag(inView), ovak::VE_OK);
    VValueBag saved;
    VString kind;
    EXPECT_EQ(view.SaveToBag(saved, kind), ovak::VE_OK);
    return lgBagXML(saved);
}

TEST(LayoutGrid, AProjectFormListBoxDescriptionGoesThroughTheBinaryChunksUnchanged)
{
    // These settings come back in the checks further down: hideExtraBlankRows as fHideEmptyRows,
    // hideSystemHighlight as a false fHighlightMode, dragging "custom" as fDraggable, and the
    // names of both columns' parts in the text of lgSubObjects.
    const char* kListbox = R"({"type":"listbox","listboxType":"namedSelection","fontFamily":"DejaVu Sans",
        "fontSize":14,"hideExtraBlankRows":true,"hideSystemHighlight":true,"dragging":"custom",
        "columns":[{"name":"cName","dataSource":"[People]Name","width":120,
                    "header":{"name":"hName","text":"Name"},"footer":{"name":"fName"}},
                   {"name":"cAge","dataSource":"[People]Age","textAlign":"right",
                    "header":{"name":"hAge","text":"Age"},"footer":{"name":"fAge","variableCalculation":"sum"}}]})";
    ovak::VRefPtr<ovak::VJSONObject> json = formstest::Parse(kListbox);
    // The form is needed for its CreateObjGridBag, which turns the JSON description into a
    // settings bag of the sort LoadFromBag takes.
    ovak::VRefPtr<ovak::VJSONForm> form(new ovak::VJSONForm(nullptr, nullptr, VString("F"), nullptr, json.Get()),
                                        false);
    // Filled in by CreateObjGridBag. At the end it is compared with the variant of the record that
    // the run-time loader makes from the packed form, so both roads must lead to the same kind of
    // list box.
    unsigned char variant = 0;
    std::map<intptr_t, ovak::VRefPtr<ovak::VTree>> trees;
    ovak::VRefPtr<VValueBag> bag;
    // The result of CreateObjGridBag is handed over to the pointer, so the test has no Release of
    // its own for it.
    bag.Adopt(form->CreateObjGridBag(VString("people"), json.Get(), variant, trees));
    ASSERT_TRUE(bag);

    VIFFLayoutContent built;
    auto* grid = new VLayoutGrid();
    grid->SetBounds(Rect{10, 10, 200, 300});
    grid->SetName(VString("people"));
    // The bag brings the settings. Bounds and name are frame data, so they are set on the object
    // separately.
    grid->LoadFromBag(*bag);
    built.AppendObject(1, grid);
    Bytes packed;
    ASSERT_EQ(built.PackFormat(packed), kIFFOkay);
    VIFFLayoutContent read;
    ASSERT_EQ(lgRead(packed, read), kIFFOkay);
    VLayoutGrid* back = lgFirstGrid(read, 1);
    ASSERT_NE(back, nullptr);
    VValueBag chunk;
    VString element;
    ASSERT_TRUE(back->SaveToBag(chunk, element));

    // The settings the list box keeps are the description's.
    const VValueBag* view = GridBagKeys::FirstElement(*bag, GridBagKeys::view);
    const VValueBag* chunkView = GridBagKeys::FirstElement(chunk, GridBagKeys::view);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(chunkView, nullptr);
    EXPECT_EQ(lgGridViewXML(*chunkView), lgGridViewXML(*view));
    EXPECT_EQ(back->GetDataKind(), kGrid_NamedSelection);
    EXPECT_TRUE(back->fHideEmptyRows);
    EXPECT_FALSE(back->fHighlightMode);
    EXPECT_TRUE(back->fDraggable);
    EXPECT_EQ(lgSubObjects(*back), "1@1 cName 2@1 hName 3@1 fName 1@2 cAge 2@2 hAge 3@2 fAge ");
    // And the running list box's record reads the same view from the chunk.
    binaryformtest::FormHolder holder{binaryformtest::Read(packed)};
    ASSERT_NE(holder.form, nullptr);
    const std::vector<obj**> chain = binaryformtest::Chain(holder.form, 1);
    ASSERT_EQ(chain.size(), 1u);
    const listboxobj& record = *ObjRecord<listboxobj>(chain[0]);
    EXPECT_EQ(record.variant, variant);
    ASSERT_NE(record.gridBag, nullptr);
    // This view comes from the packed bytes by way of the run-time loader and not the editor's
    // reader, so the comparison covers the second reader of the same chunk.
    const VValueBag* recordView = GridBagKeys::FirstElement(*record.gridBag, GridBagKeys::view);
    ASSERT_NE(recordView, nullptr);
    EXPECT_EQ(lgGridViewXML(*recordView), lgGridViewXML(*view));
}

}   // namespace

namespace {

// ---- Painting

TEST(LayoutGrid, OnePaintMatchesItsGoldenLog)
{
    // The appearance's frame is drawn by the screen's drawing handler.
    (void)VI_Manager::Init();
    VIFFLayoutContent doc;
    auto* grid = dynamic_cast<VLayoutGrid*>(doc.CreateNewObject(37, Point{20, 30}, true, true));
    ASSERT_NE(grid, nullptr);
    grid->InsertColumns(2, 1);
    // Columns inserted through the list box come without names. The document gives them the next
    // free ones, such as Column2 and Header2, which the log is searched for.
    doc.NameNewSubObjects(grid);
    // A new list box shows no footers. Without this call Footer1 would not be painted and the
    // search below would not find it.
    grid->GetGridView()->SetHasColFooters(true);
    VGridView& view = *grid->GetGridView();
    view.GetColumn(1)->GetHeader()->SetTitle(VString("Name"));
    // Column 1 gets an array while column 2 keeps what the insertion gave it, so the log shows
    // cells labelled in two ways: by the array's name, aNames, and by the column's own, Column2.
    VGridData* array = VGridData::CreateGridDataArray(VString("aNames"), 10);
    view.GetColumn(1)->SetDataSource(array);
    array->Release();
    ovak::VRecordingGraphicContext recording;
    // Drawn with offsets of 5 and 7, so an element that left one of them out, or exchanged the
    // two, would stand at other coordinates in the log.
    VIFFDrawLayoutObject(recording, grid, 5, 7);
    const std::string log = recording.GetLog();
    // What a reader of the log must find whatever the golden file says.
    for (const char* part : {"Name", "aNames", "Column2", "Header2", "Footer1"})
        EXPECT_NE(log.find(part), std::string::npos) << part << '\n' << log;
    const std::string golden = std::string(OVAK_TEST_DATA_DIR) + "/listbox-paint.txt";
    // With the variable set, the file is written before it is read, so the comparison at the end
    // holds by itself in that run. The search for the five texts above is then the check that
    // still counts. Binary mode keeps the line ends as they are, which an exact comparison needs.
    if (std::getenv("OVAK_UPDATE_GOLDEN") != nullptr)
        std::ofstream(golden, std::ios::binary) << log;
    std::ifstream in(golden, std::ios::binary);
    ASSERT_TRUE(in.good()) << golden;
    std::ostringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(log, expected.str());
}

}   // namespace

namespace {

// ---- Clicks inside the list box

// The selected parts as "c2 h1 ..." and the anchor.
std::string lgSelected(const VLayoutGrid& inGrid)
{
    // Parts are listed by kind first and then by position, so the text does not depend on the
    // order of the clicks. Where the list box reports a part as selected, the part's own flag is
    // checked too, because the two records of the selection have to agree.
    std::string out;
    for (int kind = 1; kind <= 3; ++kind)
        for (int32_t p = 1; p <= int32_t(inGrid.GetColumnCount()); ++p)
            if (inGrid._IsSubObjectSelected(p, kind)) {
                out += std::string(1, "chf"[kind - 1]) + std::to_string(p) + ' ';
                EXPECT_TRUE(inGrid._GetSubObject(p, kind)->IsSelected()) << out;
            }
    return out + "anchor " + std::to_string(inGrid.GetAnchorColumn());
}

TEST(LayoutGrid, ClicksSelectColumnsHeadersAndFootersWithTheirModifiers)
{
    struct Click {
        int kind;
        int32_t position;
        uint32_t modifiers;   // 1 command, 2 shift
    };
    struct Case {
        const char* label;
        // Run in order on one list box, so a later click builds on the selection and the anchor
        // that the earlier ones left.
        std::vector<Click> clicks;
        std::string expected;
    };
    // A shift click selects from the anchor to the place clicked and leaves the anchor: 2, then
    // shift 5, gives 2 to 5 with anchor 2. A command click turns one part on or off and moves the
    // anchor there. The selection holds one kind of part at a time: a header click drops the
    // columns, and a shift click on headers after columns starts from 1, as the old anchor was a
    // column's.
    const Case cases[] = {
        {"a plain click", {{1, 3, 0}}, "c3 anchor 3"},
        {"a shift click after it", {{1, 2, 0}, {1, 5, 2}}, "c2 c3 c4 c5 anchor 2"},
        {"then a command click", {{1, 2, 0}, {1, 5, 2}, {1, 3, 1}}, "c2 c4 c5 anchor 3"},
        {"a shift click back before the anchor", {{1, 4, 0}, {1, 2, 2}}, "c2 c3 c4 anchor 4"},
        {"a header deselects the columns", {{1, 4, 0}, {2, 2, 0}}, "h2 anchor 2"},
        {"a shift click on headers starts from 1 after columns", {{1, 4, 0}, {2, 3, 2}}, "h1 h2 h3 anchor 1"},
        {"command clicks on footers toggle", {{3, 1, 1}, {3, 4, 1}, {3, 1, 1}}, "f4 anchor 1"},
        {"a position beyond the columns changes nothing", {{1, 2, 0}, {1, 9, 0}}, "c2 anchor 2"},
    };
    for (const Case& c : cases) {
        VLayoutGrid grid;
        grid.InsertColumns(1, 5);
        for (const Click& click : c.clicks)
            (void)grid.ClickPart(click.kind, click.position, click.modifiers, 1);
        EXPECT_EQ(lgSelected(grid), c.expected) << c.label;
    }
}

TEST(LayoutGrid, APointFindsThePartUnderIt)
{
    VLayoutGrid grid;
    grid.DefaultObject();
    grid.InsertColumns(2, 1);
    grid.GetGridView()->SetHasColFooters(true);
    grid.SetBounds(Rect{100, 50, 200, 400});
    // Read from the view and not written as a number, so the point in the second column moves
    // along if the default width changes.
    const int32_t width = grid.GetGridView()->GetColumn(1)->GetWidth();
    struct Case {
        // Vertical before horizontal, the order Point takes them in.
        int16_t v, h;
        int kind;
        int32_t position;
    };
    // The list box spans 100 to 200 down and 50 to 400 across. 101 lies in the header row, 199 in
    // the footer row and 99 above the box. 51 plus the width of column 1 is one point into column
    // 2, and 399 is still inside the box but to the right of its two columns.
    const Case cases[] = {
        {101, 51, 2, 1},                    // the first header
        {150, int16_t(51 + width), 1, 2},   // the second column's cells
        {199, 51, 3, 1},                    // the first footer
        {150, 399, 0, 0},                   // right of the columns
        {99, 51, 0, 0},                     // above the list box
    };
    for (const Case& c : cases) {
        // Started at -1, so a miss has to be written as 0 and 0 by PartAt and cannot pass because
        // nothing was touched.
        int kind = -1;
        int32_t position = -1;
        EXPECT_EQ(grid.PartAt(Point{c.v, c.h}, kind, position), c.kind != 0) << c.v << ',' << c.h;
        EXPECT_EQ(kind, c.kind) << c.v << ',' << c.h;
        EXPECT_EQ(position, c.position) << c.v << ',' << c.h;
    }
}

}   // namespace

namespace {

// ---- The column menu's commands

TEST(LayoutGrid, ColumnMenuCommandsEachOneUndoStep)
{
    struct Case {
        const char* label;
        // The column clicked before the command runs; the commands that name no other place work
        // from it.
        int32_t anchor;
        int32_t message;
        bool done;
        std::string columns;   // the column sub-objects in order
        std::string selected;
    };
    // The form starts with Column1 and Column2, so a new column is called Column3 wherever it
    // goes. Plain insertion and duplication put it in front of the anchor, 107 behind it, 108 at
    // the start and 109 at the end, and the selection moves to the new column. After the deletion
    // nothing is selected and the anchor goes from 2 to 1.
    const Case cases[] = {
        {"insert at the anchor", 2, 101, true, "Column1 Column3 Column2 ", "c2 anchor 2"},
        {"insert after the anchor", 2, 107, true, "Column1 Column2 Column3 ", "c3 anchor 3"},
        {"insert at 1", 2, 108, true, "Column3 Column1 Column2 ", "c1 anchor 1"},
        {"insert after the last", 1, 109, true, "Column1 Column2 Column3 ", "c3 anchor 3"},
        {"duplicate the anchor", 1, 102, true, "Column3 Column1 Column2 ", "c1 anchor 1"},
        {"delete the anchor", 2, 103, true, "Column1 ", "anchor 1"},
        {"a message of no command", 1, 110, false, "Column1 Column2 ", "c1 anchor 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        VIFFLayoutContent doc;
        auto* grid = dynamic_cast<VLayoutGrid*>(doc.CreateNewObject(37, Point{10, 10}, true, true));
        ASSERT_NE(grid, nullptr);
        grid->InsertColumns(2, 1);
        doc.NameNewSubObjects(grid);
        // A width of its own marks column 1. The duplicate comes out at position 1, in front of
        // its model, and is recognised as a copy by this width.
        grid->GetGridView()->GetColumn(1)->SetWidth(77);
        ASSERT_TRUE(grid->ClickPart(1, c.anchor, 0, 1));
        // Packed after the click and before the command, so what the undo has to give back is the
        // form just as the command found it.
        Bytes before;
        ASSERT_EQ(doc.PackFormat(before), kIFFOkay);
        EXPECT_EQ(doc.RunListBoxColumnCommand(grid, c.message), c.done);
        std::string columns;
        for (int32_t p = 1; p <= int32_t(grid->GetColumnCount()); ++p) {
            columns += lgText(grid->_GetSubObject(p, 1)->GetName()) + ' ';
            // The name of the part and the name of the view's own column have to be the same after
            // the command; if they differ, the parts have fallen out of step with the view.
            EXPECT_EQ(lgText(grid->GetGridView()->GetColumn(p)->GetName()),
                      lgText(grid->_GetSubObject(p, 1)->GetName()));
        }
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(lgSelected(*grid), c.selected);
        if (c.message == 102)
            EXPECT_EQ(grid->GetGridView()->GetColumn(1)->GetWidth(), 77) << "the copy has the column's settings";
        if (!c.done)
            continue;
        EXPECT_TRUE(doc.Undo());
        Bytes undone;
        ASSERT_EQ(doc.PackFormat(undone), kIFFOkay);
        EXPECT_EQ(undone, before);
    }
}

}   // namespace

namespace {

TEST(LayoutGrid, TheColumnMenuFollowsTheKindHierarchyAndSelection)
{
    struct Case {
        const char* label;
        std::function<void(VLayoutGrid&)> setup;
        // Item names in the order GetColumnMenuState lists them, each followed by a space. The
        // order counts in the comparison.
        std::string disabled, checked;
    };
    auto join = [](const std::vector<std::string>& inIDs) {
        std::string out;
        for (const std::string& id : inIDs)
            out += id + ' ';
        return out;
    };
    // Command 104 in the last case switches off the display of invisible columns, which is on in
    // the other three, so gridShowInvisibleCols is no longer among the checked items there.
    const Case cases[] = {
        {"column 1 of arrays", [](VLayoutGrid& ioGrid) { (void)ioGrid.ClickPart(1, 1, 0, 1); },
         "gridCancelHierarchy gridEnableQr gridSingleChooseForeCol ", "gridShowInvisibleCols "},
        {"the hierarchical column",
         [](VLayoutGrid& ioGrid) {
             // Column 1 of a hierarchy holds the levels, so adding, duplicating and deleting are
             // disabled for it. Of the two hierarchy items, cancelling is the one that stays
             // enabled.
             ioGrid.GetGridView()->SetHierarchical(true);
             (void)ioGrid.ClickPart(1, 1, 0, 1);
         },
         "gridAddColumn gridDuplicateColumn gridDeleteColumn gridSetHierarchy gridEnableQr gridSingleChooseForeCol ",
         "gridShowInvisibleCols "},
        {"a header of a selection list box",
         [](VLayoutGrid& ioGrid) {
             // A hierarchy is made of the arrays in column 1, so in a list box of the current
             // selection both hierarchy items are disabled.
             ioGrid.SetDataKind(kGrid_CurrentSelection);
             (void)ioGrid.ClickPart(2, 2, 0, 1);
         },
         "gridSetHierarchy gridCancelHierarchy gridEnableQr gridMultiChooseCol ", "gridShowInvisibleCols "},
        {"a footer, invisible columns hidden",
         [](VLayoutGrid& ioGrid) {
             (void)ioGrid.RunColumnCommand(104);
             (void)ioGrid.ClickPart(3, 2, 0, 1);
         },
         "gridSetHierarchy gridCancelHierarchy gridEnableQr gridSingleChooseForeCol gridChoosealtBackCol ", ""},
    };
    for (const Case& c : cases) {
        VLayoutGrid grid;
        grid.InsertColumns(1, 2);
        c.setup(grid);
        std::vector<std::string> disabled, checked;
        grid.GetColumnMenuState(disabled, checked);
        EXPECT_EQ(join(disabled), c.disabled) << c.label;
        EXPECT_EQ(join(checked), c.checked) << c.label;
    }
}

}   // namespace

namespace {

// The arrays of each column, "|" between levels.
std::string lgArrays(const VLayoutGrid& inGrid)
{
    // A column of two levels gives "aA|aC:100 ", the arrays before the colon and the width after
    // it. A column without an array gives a colon and its width.
    std::string out;
    for (int32_t p = 1; p <= inGrid.GetGridView()->GetColumnCount(); ++p) {
        const VGridColumn* column = inGrid.GetGridView()->GetColumn(p);
        auto* array = dynamic_cast<const VGridDataArray*>(column->GetDataSource());
        for (int32_t i = 0; array != nullptr && i < array->GetVariableCount(); ++i) {
            VString name;
            array->GetName(name, i);
            out += (i > 0 ? "|" : "") + lgText(name);
        }
        out += ':' + std::to_string(column->GetWidth()) + ' ';
    }
    return out;
}

TEST(LayoutGrid, SelectedColumnsMergeIntoAHierarchyAndSplitBack)
{
    // The columns have widths 60, 50 and 40 and arrays aA, aB and aC. Merging 1 and 3 gives column
    // 1 the levels aA and aC and the width 60 + 40 = 100, and leaves aB at 50. Splitting shares
    // the 100 evenly, 50 and 50, so the old widths come back by undo and not by splitting.
    VIFFLayoutContent doc;
    auto* grid = dynamic_cast<VLayoutGrid*>(doc.CreateNewObject(37, Point{10, 10}, true, true));
    ASSERT_NE(grid, nullptr);
    grid->InsertColumns(2, 2);
    doc.NameNewSubObjects(grid);
    const char* arrays[] = {"aA", "aB", "aC"};
    const int16_t widths[] = {60, 50, 40};
    for (int p = 1; p <= 3; ++p) {
        VGridData* array = VGridData::CreateGridDataArray(VString(arrays[p - 1]), 10);
        grid->GetGridView()->GetColumn(p)->SetDataSource(array);
        array->Release();
        grid->GetGridView()->GetColumn(p)->SetWidth(widths[p - 1]);
    }
    // Without column 1 among the selected columns nothing merges.
    (void)grid->ClickPart(1, 3, 0, 1);
    // A click without modifiers has left column 3 alone selected. The command answers false, and
    // the form used as the measure for the undos is packed after this attempt.
    EXPECT_FALSE(doc.RunListBoxColumnCommand(grid, 105));
    (void)grid->ClickPart(1, 1, 0, 1);
    (void)grid->ClickPart(1, 3, 1, 1);
    Bytes before;
    ASSERT_EQ(doc.PackFormat(before), kIFFOkay);
    // Columns 1 and 3 are selected now, the second by a command click. The merge takes just these
    // two and passes over column 2 between them.
    ASSERT_TRUE(doc.RunListBoxColumnCommand(grid, 105));
    EXPECT_EQ(lgArrays(*grid), "aA|aC:100 aB:50 ");
    EXPECT_TRUE(grid->GetGridView()->IsHierarchical());
    EXPECT_EQ(lgSelected(*grid), "c1 anchor 1");
    // The hierarchy reads back from the packed form.
    Bytes merged;
    ASSERT_EQ(doc.PackFormat(merged), kIFFOkay);
    VIFFLayoutContent read;
    ASSERT_EQ(lgRead(merged, read), kIFFOkay);
    ASSERT_NE(lgFirstGrid(read, doc.GetCurrentPage()), nullptr);
    EXPECT_EQ(lgArrays(*lgFirstGrid(read, doc.GetCurrentPage())), "aA|aC:100 aB:50 ");

    // The split puts the levels side by side again: aC becomes column 2 and aB moves on to place
    // 3. The two columns that came out of column 1 are selected afterwards.
    ASSERT_TRUE(doc.RunListBoxColumnCommand(grid, 106));
    EXPECT_EQ(lgArrays(*grid), "aA:50 aC:50 aB:50 ");
    EXPECT_FALSE(grid->GetGridView()->IsHierarchical());
    EXPECT_EQ(lgSelected(*grid), "c1 c2 anchor 1");
    EXPECT_FALSE(grid->_GetSubObject(2, 1)->GetName().IsEmpty()) << "the split column is named";
    // Two undo steps give the columns back.
    EXPECT_TRUE(doc.Undo());
    EXPECT_TRUE(doc.Undo());
    Bytes undone;
    ASSERT_EQ(doc.PackFormat(undone), kIFFOkay);
    EXPECT_EQ(undone, before);
}

}   // namespace

namespace {

// ---- Fonts, colours and heights of the list box, and its parts' own
// properties, each set through the document as one undo step

// A property change of a list box of two columns; the parts listed (kind,
// position) are selected while its columns are edited, none: the list box
// itself. What `seen` shows is checked on the list box changed and on the
// one the packed form reads to; one undo gives the form before.
struct LgChange {
    const char* label;
    ::LayoutObject::ObjectProperty id;
    int32_t value;
    const char* text;   // null: the number
    std::vector<std::pair<int, int32_t>> parts;
    std::function<std::string(const VLayoutGrid&)> seen;
    std::string expected;
    // Runs before the form is packed the first time, so what it sets belongs to the state the undo
    // must return to and not to the change under test.
    std::function<void(VLayoutGrid&)> prepare = nullptr;
};

// Carries one change through the document. The order of the steps is fixed: prepare, pack, select,
// set, then compare. The parts are selected after the list box itself, once the editing of its
// columns has begun.
void lgChangeThroughTheDocument(const LgChange& inChange)
{
    SCOPED_TRACE(inChange.label);
    VIFFLayoutContent doc;
    auto* grid = dynamic_cast<VLayoutGrid*>(doc.CreateNewObject(37, Point{10, 10}, true, true));
    ASSERT_NE(grid, nullptr);
    grid->InsertColumns(2, 1);
    if (inChange.prepare)
        inChange.prepare(*grid);
    Bytes before;
    ASSERT_EQ(doc.PackFormat(before), kIFFOkay);
    doc.DeselectAll();
    grid->SelectObject();
    if (!inChange.parts.empty()) {
        // While its columns are edited, the list box passes a property on to the selected parts.
        // Modifier 1 on the clicks adds a part to those selected before it, which is how a case
        // reaches two columns or two headers at once.
        grid->BeginLayoutBuilding(nullptr, nullptr);
        for (const auto& [kind, position] : inChange.parts)
            (void)grid->ClickPart(kind, position, 1, 1);
    }
    ovak::VJSONLayoutCommand command;
    if (inChange.text != nullptr)
        command.SetString(VString(inChange.text), false);
    else
        command.SetLong(inChange.value, false);
    EXPECT_TRUE(doc.SetProperty(inChange.id, &command));
    EXPECT_EQ(inChange.seen(*grid), inChange.expected);
    Bytes after;
    ASSERT_EQ(doc.PackFormat(after), kIFFOkay);
    VIFFLayoutContent read;
    ASSERT_EQ(lgRead(after, read), kIFFOkay);
    ASSERT_NE(lgFirstGrid(read, doc.GetCurrentPage()), nullptr);
    EXPECT_EQ(inChange.seen(*lgFirstGrid(read, doc.GetCurrentPage())), inChange.expected);
    // A case here must change the packed form, since the undo that follows is not conditional:
    // without a step of its own it would take back an earlier one. That is why several cases use
    // prepare to make the old value differ from the new one.
    EXPECT_NE(after, before);
    EXPECT_TRUE(doc.Undo());
    Bytes undone;
    ASSERT_EQ(doc.PackFormat(undone), kIFFOkay);
    EXPECT_EQ(undone, before);
}

// A property of the list box (kind 0) or of one of its parts, as the
// property list reads it.
std::string lgPart(const VLayoutGrid& inGrid, int inKind, int32_t inPosition, ::LayoutObject::ObjectProperty inID,
                   bool inText = false)
{
    // Kind 0 is no part: the position is ignored and the list box itself answers.
    if (inKind == 0)
        return lgGet(inGrid, inID, inText);
    ovak::VJSONLayoutCommand command;
    if (!inGrid._GetSubObject(inPosition, inKind)->GetProperty(inID, &command))
        return "(none)";
    return inText ? lgText(command.GetString()) : std::to_string(command.GetLong());
}

// The same property of the list box and of its columns, headers and footers.
std::function<std::string(const VLayoutGrid&)> lgEverywhere(::LayoutObject::ObjectProperty inID, bool inText = false)
{
    // Gives seven values in the order list box, columns 1 and 2, headers 1 and 2, footers 1 and 2.
    // The list box must therefore have two columns, as lgChangeThroughTheDocument makes it.
    return [inID, inText](const VLayoutGrid& inGrid) {
        std::string out = lgPart(inGrid, 0, 0, inID, inText);
        for (int kind = 1; kind <= 3; ++kind)
            for (int32_t p = 1; p <= 2; ++p)
                out += ' ' + lgPart(inGrid, kind, p, inID, inText);
        return out;
    };
}

// Shows the value in the height's own unit, so a change of unit is seen as well as a change of
// number.
std::string lgHeight(const VGridDynamicHeight& inHeight)
{
    return std::to_string(inHeight.GetValue(inHeight.GetUnit())) +
           (inHeight.GetUnit() == kGridHeight_Lines ? " lines" : " px");
}

// The value that asks for the automatic colour. As written it is too large for a signed 32-bit
// number, so the cast turns it into -16777215, and that is the text the cases compare.
constexpr int32_t kLgAutomatic = int32_t(0xFF000001u);

TEST(LayoutGrid, FontsColoursAndHeightsOfTheListBoxEachOneUndoStep)
{
    const std::string automatic = std::to_string(kLgAutomatic);
    auto rows = [](const VLayoutGrid& inGrid) { return lgHeight(inGrid.GetGridView()->GetRowsDynamicHeightObject()); };
    // Even rows' colour first and odd rows' second, for the list box and for column 2, then footer
    // 1, which is asked for the first one alone. White reads as 16777215, that is 0xFFFFFF.
    // Setting 442 is expected to reach the footer, while setting 443 leaves the footer white.
    auto backgrounds = [](const VLayoutGrid& inGrid) {
        return lgGet(inGrid, 442) + ' ' + lgGet(inGrid, 443) + " column " + lgPart(inGrid, 1, 2, 442) + ' ' +
               lgPart(inGrid, 1, 2, 443) + " footer " + lgPart(inGrid, 3, 1, 442);
    };
    // Colours are numbers with red in the low byte: 0x0000FF is red and reads back as 255 from
    // each of the seven places. Cases whose value could already be in force bring a prepare
    // function.
    const LgChange changes[] = {
        // Fonts go to every part.
        {"the font name",
         231,
         0,
         "Lucida",
         {},
         lgEverywhere(231, true),
         "Lucida Lucida Lucida Lucida Lucida Lucida Lucida"},
        {"the font size", 232, 15, nullptr, {}, lgEverywhere(232), "15 15 15 15 15 15 15"},
        {"bold", 233, 1, nullptr, {}, lgEverywhere(233), "1 1 1 1 1 1 1"},
        {"underline", 235, 1, nullptr, {}, lgEverywhere(235), "1 1 1 1 1 1 1"},
        {"a font colour, its bytes kept in order",
         236,
         0x0000FF,
         nullptr,
         {},
         lgEverywhere(236),
         "255 255 255 255 255 255 255"},
        {"the automatic font colour",
         236,
         kLgAutomatic,
         nullptr,
         {},
         [](const VLayoutGrid& inGrid) {
             // Looks at the font's own mark beside the property: GetAutomaticValue gives -1 for
             // the font colour, while the vertical grid lines further down give -2.
             return lgGet(inGrid, 236) + ' ' +
                    std::to_string(inGrid.GetGridView()->GetGridFont().GetDynamicColor().GetAutomaticValue());
         },
         automatic + " -1",
         [](VLayoutGrid& ioGrid) {
             // Gives the font a colour of its own first, so that going over to the automatic one
             // is a change that shows in the packed bytes.
             ovak::VJSONLayoutCommand red;
             red.SetLong(0x0000FF, false);
             bool refresh = false, relayout = false;
             (void)ioGrid.SetProperty(236, &red, refresh, relayout);
         }},
        {"centred", 237, 3, nullptr, {}, lgEverywhere(237), "3 3 3 3 3 3 3"},
        {"vertical alignment at the bottom", 580, 4, nullptr, {}, lgEverywhere(580), "4 4 4 4 4 4 4"},
        // Grid lines and backgrounds.
        {"the automatic vertical grid line colour",
         438,
         kLgAutomatic,
         nullptr,
         {},
         [](const VLayoutGrid& inGrid) {
             return lgGet(inGrid, 438) + ' ' +
                    std::to_string(inGrid.GetGridView()->GetVGridColor().GetAutomaticValue());
         },
         automatic + " -2"},
        {"a horizontal grid line colour",
         440,
         0x00FF00,
         nullptr,
         {},
         [](const VLayoutGrid& inGrid) { return lgGet(inGrid, 440); },
         std::to_string(0x00FF00)},
        {"the even rows' background, in every part",
         442,
         0x123456,
         nullptr,
         {},
         backgrounds,
         std::to_string(0x123456) + " 16777215 column " + std::to_string(0x123456) + " 16777215 footer " +
             std::to_string(0x123456)},
        {"the odd rows' background automatic",
         443,
         kLgAutomatic,
         nullptr,
         {},
         backgrounds,
         "16777215 " + automatic + " column 16777215 " + automatic + " footer 16777215"},
        // Heights: a letter gives the unit, none keeps the present one.
        {"rows of three lines", 433, 0, "3l", {}, rows, "3 lines"},
        {"rows of 40 pixels", 433, 0, "40px", {}, rows, "40 px"},
        {"a number alone keeps lines",
         433,
         0,
         "25",
         {},
         rows,
         "25 lines",
         [](VLayoutGrid& ioGrid) { ioGrid.GetGridView()->SetRowsDynamicHeight(2, kGridHeight_Lines); }},
        {"the header height",
         569,
         30,
         nullptr,
         {},
         [](const VLayoutGrid& inGrid) {
             // The property takes a number without a unit and the height keeps the unit it had,
             // which is lines here: 30 gives 30 lines.
             return lgHeight(inGrid.GetGridView()->GetHeadersDynamicHeightObject()) + ' ' + lgGet(inGrid, 569);
         },
         "30 lines 30"},
        {"footers in lines", 578, 2, nullptr, {}, [](const VLayoutGrid& inGrid) { return lgGet(inGrid, 578); }, "2"},
        // Scroll bars, column resizing, page selector and focus.
        {"a horizontal scroll bar always shown",
         537,
         2,
         nullptr,
         {},
         [](const VLayoutGrid& inGrid) {
             // Choices and stored modes are different numbers: choice 2 of the horizontal bar is
             // stored as mode 1, and choice 1 of the vertical bar in the next case as mode 2.
             return lgGet(inGrid, 537) + ' ' + std::to_string(inGrid.GetGridView()->GetHScrollBarMode());
         },
         "2 1"},
        {"an automatic vertical scroll bar",
         538,
         1,
         nullptr,
         {},
         [](const VLayoutGrid& inGrid) {
             return lgGet(inGrid, 538) + ' ' + std::to_string(inGrid.GetGridView()->GetVScrollBarMode());
         },
         "1 2",
         [](VLayoutGrid& ioGrid) { ioGrid.GetGridView()->SetVScrollBarsMode(kGridScrollBar_Hidden, false, false); }},
        {"proportional column resizing",
         600,
         1,
         nullptr,
         {},
         [](const VLayoutGrid& inGrid) {
             // Here choice 1 is stored as 2, so the property and the view's own value are both
             // shown.
             return lgGet(inGrid, 600) + ' ' + std::to_string(inGrid.GetGridView()->GetColumnResizing());
         },
         "1 2"},
        {"the page selector", 615, 2, nullptr, {}, [](const VLayoutGrid& inGrid) { return lgGet(inGrid, 615); }, "2"},
        {"not focusable",
         247,
         0,
         nullptr,
         {},
         [](const VLayoutGrid& inGrid) {
             return lgGet(inGrid, 247) + ' ' + std::to_string(inGrid.GetGridView()->IsFocusable());
         },
         "0 0"},
        {"the row font colour array",
         446,
         0,
         "aColours",
         {},
         [](const VLayoutGrid& inGrid) { return lgGet(inGrid, 446, true) + '/' + lgGet(inGrid, 459, true); },
         "aColours/"},
        {"the rows heights array",
         601,
         0,
         "aHeights",
         {},
         [](const VLayoutGrid& inGrid) { return lgGet(inGrid, 601, true); },
         "aHeights"},
        {"no rows heights array",
         601,
         0,
         "",
         {},
         [](const VLayoutGrid& inGrid) {
             // CreateRowsHeightsData hands a reference to its caller, which gives it up at once.
             // Afterwards the pointer is compared with null and no longer followed. The empty name
             // has to give null, shown as the 1 in "/1".
             VGridData* heights = inGrid.CreateRowsHeightsData();
             if (heights != nullptr)
                 heights->Release();
             return lgGet(inGrid, 601, true) + '/' + std::to_string(heights == nullptr);
         },
         "/1",
         [](VLayoutGrid& ioGrid) { ioGrid.SetRowsHeightsArray(VString("aOld")); }},
        {"the row control array",
         539,
         0,
         "aControl",
         {},
         [](const VLayoutGrid& inGrid) { return lgGet(inGrid, 539, true); },
         "aControl"},
        {"the row background expression of a selection list box",
         459,
         0,
         "vBack",
         {},
         [](const VLayoutGrid& inGrid) { return lgGet(inGrid, 459, true) + '/' + lgGet(inGrid, 447, true); },
         "vBack/",
         [](VLayoutGrid& ioGrid) { ioGrid.SetDataKind(kGrid_CurrentSelection); }},
        {"the meta information expression of a collection",
         625,
         0,
         "This.meta",
         {},
         [](const VLayoutGrid& inGrid) { return lgGet(inGrid, 625, true); },
         "This.meta",
         [](VLayoutGrid& ioGrid) { ioGrid.SetDataKind(kGrid_Collection); }},
        {"the selection highlight hidden",
         613,
         1,
         nullptr,
         {},
         [](const VLayoutGrid& inGrid) { return lgGet(inGrid, 613) + ' ' + std::to_string(inGrid.fHighlightMode); },
         "1 0"},
        {"automatic row heights",
         620,
         1,
         nullptr,
         {},
         [](const VLayoutGrid& inGrid) { return lgGet(inGrid, 620); },
         "1"},
        {"a least automatic row height above the greatest raises it",
         621,
         500,
         nullptr,
         {},
         [](const VLayoutGrid& inGrid) {
             // The least height, the greatest, and the units of the two. The greatest starts at
             // 100 pixels; a least height of 500 raises it to 500 as well, and both units still
             // read as choice 1, pixels.
             return lgGet(inGrid, 621) + ' ' + lgGet(inGrid, 622) + ' ' + lgGet(inGrid, 623) + ' ' + lgGet(inGrid, 624);
         },
         "500 500 1 1",
         [](VLayoutGrid& ioGrid) {
             // Both limits are put in pixels before they are compared, so that 500 and 100 are
             // numbers of the same unit.
             VGridRowsHeights& heights = *ioGrid.GetGridModel()->GetRowsHeights();
             heights.SetMinAutoRowHeightUnit(kGridHeight_Pixels);
             heights.SetMaxAutoRowHeightUnit(kGridHeight_Pixels);
             heights.SetMaxAutoRowHeight(100, kGridHeight_Pixels);
         }},
        {"the unit of the greatest automatic row height",
         624,
         2,
         nullptr,
         {},
         [](const VLayoutGrid& inGrid) { return lgGet(inGrid, 624); },
         "2",
         [](VLayoutGrid& ioGrid) {
             // Pixels first, which read as choice 1, so that choice 2 makes a difference.
             ioGrid.GetGridModel()->GetRowsHeights()->SetMaxAutoRowHeightUnit(kGridHeight_Pixels);
         }},
    };
    for (const LgChange& change : changes)
        lgChangeThroughTheDocument(change);
}

TEST(LayoutGrid, FontsColoursAndHeightsOutOfRangeAreRefused)
{
    struct Case {
        ::LayoutObject::ObjectProperty id;
        int32_t value;
        const char* text;
        std::string expected;   // the command's value given back
    };
    // A refused value is replaced in the command by the one in force: sizes 0, -3 and 40000 give
    // back 12. Property 433 takes a text of digits and a unit; "tall", "0px", "-4l" and "4 rows"
    // all give back the 20 set below.
    const Case cases[] = {
        {232, 0, nullptr, "12"}, {232, -3, nullptr, "12"}, {232, 40000, nullptr, "12"}, {433, 0, "tall", "20"},
        {433, 0, "0px", "20"},   {433, 0, "-4l", "20"},    {433, 0, "4 rows", "20"},    {579, 7, nullptr, "1"},
        {569, -1, nullptr, "0"}, {620, 2, nullptr, "0"},   {623, 0, nullptr, "2"},      {624, 5, nullptr, "2"},
    };
    for (const Case& c : cases) {
        VIFFLayoutContent doc;
        auto* grid = dynamic_cast<VLayoutGrid*>(doc.CreateNewObject(37, Point{10, 10}, true, true));
        ASSERT_NE(grid, nullptr);
        // Known values for the cases to come back to: a font size of 12, rows of 20 pixels and
        // headers of height 0.
        grid->GetGridView()->GetGridFont().SetSize(12);
        grid->GetGridView()->SetRowsDynamicHeight(20, kGridHeight_Pixels);
        grid->GetGridView()->SetHeadersDynamicHeight(0, kGridHeight_Pixels);
        Bytes before;
        ASSERT_EQ(doc.PackFormat(before), kIFFOkay);
        doc.DeselectAll();
        grid->SelectObject();
        ovak::VJSONLayoutCommand command;
        if (c.text != nullptr)
            command.SetString(VString(c.text), false);
        else
            command.SetLong(c.value, false);
        // True means that the command was dealt with and not that its value was taken. The refusal
        // shows in the value given back and in the unchanged bytes.
        EXPECT_TRUE(doc.SetProperty(c.id, &command)) << c.id;
        EXPECT_EQ(std::to_string(command.GetLong()), c.expected) << c.id << ' ' << (c.text ? c.text : "");
        Bytes after;
        ASSERT_EQ(doc.PackFormat(after), kIFFOkay);
        EXPECT_EQ(after, before) << c.id << ' ' << (c.text ? c.text : "");
    }
}

TEST(LayoutGrid, ThePartsSelectedTakeTheirOwnPropertiesEachOneUndoStep)
{
    // Shows the property on the parts of both columns as "first | second", so a case sees that the
    // selected part changed and, in the same text, that the other kept its value. The inner
    // function captures by copy because it outlives the arguments.
    auto both = [](int inKind, ::LayoutObject::ObjectProperty inID, bool inText = false) {
        return [=](const VLayoutGrid& inGrid) {
            return lgPart(inGrid, inKind, 1, inID, inText) + " | " + lgPart(inGrid, inKind, 2, inID, inText);
        };
    };
    // The halves that do not change are what a new column has: a width of 120, a least width of
    // 10, and -1 for a font size that was not set on the column.
    const LgChange changes[] = {
        {"a column's width", 451, 150, nullptr, {{1, 2}}, both(1, 451), "120 | 150"},
        {"the widths of two columns", 451, 60, nullptr, {{1, 1}, {1, 2}}, both(1, 451), "60 | 60"},
        {"a column's least width", 452, 30, nullptr, {{1, 1}}, both(1, 452), "30 | 10"},
        {"a column's font, the others' staying", 232, 18, nullptr, {{1, 1}}, both(1, 232), "18 | -1"},
        {"a column's background",
         443,
         0x00FF00,
         nullptr,
         {{1, 2}},
         both(1, 443),
         "16777215 | " + std::to_string(0x00FF00)},
        {"a column's array renamed", 241, 0, "aNames", {{1, 1}}, both(1, 241, true), "aNames | "},
        {"a column without its array",
         241,
         0,
         "",
         {{1, 2}},
         both(1, 241, true),
         "aList | ",
         [](VLayoutGrid& ioGrid) {
             for (int32_t p = 1; p <= 2; ++p) {
                 // Both columns get an array of the same name, so the result "aList | " shows that
                 // the empty name takes the array from column 2 alone.
                 VGridData* array = VGridData::CreateGridDataArray(VString("aList"), 10);
                 ioGrid.GetGridView()->GetColumn(p)->SetDataSource(array);
                 array->Release();
             }
         }},
        {"a column not entered", 270, 0, nullptr, {{1, 1}}, both(1, 270), "0 | 1"},
        {"a column's entry filter", 273, 0, "&9", {{1, 2}}, both(1, 273, true), " | &9"},
        {"a column hidden in the editor", 184, 1, nullptr, {{1, 2}}, both(1, 184), "0 | 1"},
        {"a column's picture format", 176, 5, nullptr, {{1, 1}}, both(1, 176), "5 | 4"},
        {"a column blank if null, its date format kept",
         183,
         1,
         nullptr,
         {{1, 1}},
         [](const VLayoutGrid& inGrid) { return lgPart(inGrid, 1, 1, 183) + ' ' + lgPart(inGrid, 1, 1, 172); },
         "1 7",
         [](VLayoutGrid& ioGrid) {
             ovak::VJSONLayoutCommand date;
             // Date format 7 is in place before property 183 is switched on. The two are shown
             // together because setting the one must leave the other as it is.
             date.SetLong(7, false);
             bool refresh = false, relayout = false;
             (void)ioGrid._GetSubObject(1, 1)->SetProperty(172, &date, refresh, relayout);
         }},
        {"a column's texts for true", 174, 0, "Yes", {{1, 2}}, both(1, 174, true), " | Yes"},
        {"a column's event", 355 + 13, 1, nullptr, {{1, 2}}, both(1, 355 + 13), "0 | 1"},
        {"a column's row style array", 445, 0, "aStyles", {{1, 1}}, both(1, 445, true), "aStyles | "},
        {"a column's background colour array", 447, 0, "aBacks", {{1, 2}}, both(1, 447, true), " | aBacks"},
        {"a column's context menu", 523, 1, nullptr, {{1, 1}}, both(1, 523), "1 | 0"},
        {"a column's choice list taking new values",
         587,
         1,
         nullptr,
         {{1, 1}},
         both(1, 587),
         "1 | 0",
         [](VLayoutGrid& ioGrid) {
             // The column needs a choice list first: the test of the parts' properties further
             // down shows 587 answered with 0 for a column without one. Property 585 depends on a
             // required list in the same way.
             ioGrid.GetGridView()->GetColumn(1)->GetMainCellDisplayer()->SetChoiceListID(ioGrid.GetGridView(), 3);
         }},
        {"a column's choice list letting values go",
         588,
         1,
         nullptr,
         {{1, 2}},
         both(1, 588),
         "0 | 1",
         [](VLayoutGrid& ioGrid) {
             ioGrid.GetGridView()->GetColumn(2)->GetMainCellDisplayer()->SetChoiceListID(ioGrid.GetGridView(), 3);
         }},
        {"a column's required list saving references",
         585,
         2,
         nullptr,
         {{1, 1}},
         both(1, 585),
         "2 | 1",
         [](VLayoutGrid& ioGrid) {
             ioGrid.GetGridView()->GetColumn(1)->GetMainCellDisplayer()->SetRequiredListID(ioGrid.GetGridView(), 4);
         }},
        {"a selection column's expression",
         455,
         0,
         "vName",
         {{1, 1}},
         both(1, 455, true),
         "vName | ",
         [](VLayoutGrid& ioGrid) { ioGrid.SetDataKind(kGrid_NamedSelection); }},
        {"a selection column's font colour expression",
         458,
         0,
         "vColour",
         {{1, 2}},
         both(1, 458, true),
         " | vColour",
         [](VLayoutGrid& ioGrid) { ioGrid.SetDataKind(kGrid_CurrentSelection); }},
        {"a header's title", 242, 0, "Name", {{2, 1}}, both(2, 242, true), "Name | "},
        {"a header's variable", 241, 0, "<>vSort", {{2, 2}}, both(2, 241, true), " | <>vSort"},
        {"headers in italic", 234, 1, nullptr, {{2, 1}, {2, 2}}, both(2, 234), "1 | 1"},
        {"a header's icon", 352, 0, "sort.png", {{2, 1}}, both(2, 352, true), "sort.png | "},
        {"a footer's sum", 565, 4, nullptr, {{3, 2}}, both(3, 565), "1 | 4"},
        {"a footer's variable type", 204, 4, nullptr, {{3, 1}}, both(3, 204), "4 | 2"},
        {"a footer's background", 442, 0x0000FF, nullptr, {{3, 1}}, both(3, 442), "255 | 16777215"},
    };
    for (const LgChange& change : changes)
        lgChangeThroughTheDocument(change);
}

// Each property a header, a footer or a column is given reads back as it
// was given, through the part itself: the ones headers and footers share
// (fonts, the column's width, the variable), their own, and the format
// parts. What asks for a new layout or a refreshed list says so (a font
// name or size leaves its style sheet: the list refreshes); a value out of
// range is refused and changes nothing.
TEST(LayoutGrid, PartsGiveBackWhatTheirPropertiesWereGiven)
{
    // The cases run one after another on the same list box and build up state. The table of
    // refused values further down relies on what this one has set last, so neither can be
    // reordered without looking at the other.
    VIFFLayoutContent doc;
    auto* grid = dynamic_cast<VLayoutGrid*>(doc.CreateNewObject(37, Point{10, 10}, true, true));
    ASSERT_NE(grid, nullptr);
    grid->InsertColumns(2, 1);
    struct Case {
        int kind;   // 1 column, 2 header, 3 footer
        ::LayoutObject::ObjectProperty id;
        int32_t value;
        const char* text;   // null: the number
        // What SetProperty has to report through its two flags. They are checked for headers and
        // footers and not for columns.
        bool relayout, refresh;
    };
    const Case cases[] = {
        {2, 231, 0, "DejaVu Serif", true, true}, {3, 231, 0, "DejaVu Sans Mono", true, true},
        {2, 232, 14, nullptr, true, true},       {3, 232, 9, nullptr, true, true},
        {2, 233, 1, nullptr, true, false},       {3, 234, 1, nullptr, true, false},
        {3, 235, 1, nullptr, true, false},       {2, 236, 0x0000FF, nullptr, true, false},
        {2, 237, 3, nullptr, true, false},       {3, 580, 4, nullptr, true, false},
        {2, 214, 90, nullptr, true, false},      {3, 214, 75, nullptr, true, false},
        {2, 241, 0, "<>vSort", true, false},     {3, 241, 0, "vTotal", true, false},
        {2, 242, 0, "Amount", true, false},      {2, 352, 0, "sort.png", true, false},
        {2, 460, 3, nullptr, true, false},       {2, 461, 3, nullptr, true, false},
        {2, 590, 1, nullptr, false, false},      {3, 204, 4, nullptr, true, true},
        {3, 565, 4, nullptr, true, true},        {3, 170, 0, "&9", true, false},
        {3, 171, 0, "###,##0.00", true, false},  {3, 172, 4, nullptr, true, false},
        {3, 173, 3, nullptr, true, false},       {3, 176, 5, nullptr, true, false},
        {3, 178, 2, nullptr, true, true},        {3, 183, 1, nullptr, true, false},
        {3, 593, 1, nullptr, true, true},        {3, 599, 0, nullptr, true, true},
        {1, 174, 0, "Yes", true, true},          {1, 175, 0, "No", true, true},
        {1, 514, 0, "Done", true, true},         {1, 559, 1, nullptr, true, true},
        {1, 233, 1, nullptr, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.id));
        // The parts of column 2 take the values, while those of column 1 are left alone for
        // comparison.
        VGridSubObject* part = grid->_GetSubObject(2, c.kind);
        ASSERT_NE(part, nullptr);
        ovak::VJSONLayoutCommand command(c.id);
        if (c.text != nullptr)
            command.SetString(VString(c.text), false);
        else
            command.SetLong(c.value, false);
        // Started as the opposite of what is expected, so SetProperty has to write both flags; one
        // that it left alone would fail the check.
        bool refresh = !c.refresh, relayout = !c.relayout;
        ASSERT_TRUE(part->SetProperty(c.id, &command, refresh, relayout));
        if (c.kind != 1) {
            EXPECT_EQ(relayout, c.relayout);
            EXPECT_EQ(refresh, c.refresh);
        }
        ovak::VJSONLayoutCommand read;
        ASSERT_TRUE(part->GetProperty(c.id, &read));
        if (c.text != nullptr)
            EXPECT_EQ(lgText(read.GetString()), c.text);
        else
            EXPECT_EQ(read.GetLong(), c.value);
        // The other column's part keeps its own.
        ovak::VJSONLayoutCommand other;
        // Passed over when column 1's part does not answer for the property. Where it does, a
        // different value shows that the setting went to one part and not to its neighbour.
        // Numbers are not compared for 214 and 590.
        if (grid->_GetSubObject(1, c.kind)->GetProperty(c.id, &other)) {
            if (c.text != nullptr)
                EXPECT_NE(lgText(other.GetString()), c.text);
            else if (c.id != 214 && c.id != 590)
                EXPECT_NE(other.GetLong(), c.value);
        }
    }

    // Out of range: refused, with the value before kept.
    struct Refused {
        int kind;
        ::LayoutObject::ObjectProperty id;
        int32_t value;
        int32_t kept;
    };
    // Property 214 is the width of the column, shared by its header and footer: the header was
    // given 90 and after it the footer 75, so both now keep 75. 32768 is one above the greatest
    // signed 16-bit number. The other kept values, 3, 3 and 14, are the ones the header took
    // above.
    const Refused refused[] = {
        {2, 214, -1, 75}, {3, 214, 32768, 75}, {2, 460, 0, 3}, {2, 460, 9, 3}, {2, 461, 4, 3}, {2, 232, 0, 14},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(std::to_string(r.kind) + " " + std::to_string(r.id) + " " + std::to_string(r.value));
        VGridSubObject* part = grid->_GetSubObject(2, r.kind);
        ovak::VJSONLayoutCommand command(r.id);
        command.SetLong(r.value, false);
        bool refresh = false, relayout = false;
        // The font size is refused in another way than the rest: SetProperty still answers true,
        // and the value read back is what shows that 0 was not taken.
        if (r.id == 232)
            EXPECT_TRUE(part->SetProperty(r.id, &command, refresh, relayout));
        else
            EXPECT_FALSE(part->SetProperty(r.id, &command, refresh, relayout));
        ovak::VJSONLayoutCommand read;
        ASSERT_TRUE(part->GetProperty(r.id, &read));
        EXPECT_EQ(read.GetLong(), r.kept);
    }

    // Without a command a part is given nothing; a property that is not a
    // header's or a footer's changes nothing and asks for no layout.
    for (int kind = 2; kind <= 3; ++kind) {
        VGridSubObject* part = grid->_GetSubObject(1, kind);
        // Started as true, because SetProperty has to clear both flags even when it is given no
        // command; a flag left standing would ask for a layout or a refresh that nothing calls
        // for.
        bool refresh = true, relayout = true;
        EXPECT_FALSE(part->SetProperty(241, nullptr, refresh, relayout));
        EXPECT_FALSE(refresh || relayout);
        ovak::VJSONLayoutCommand command(999);
        command.SetLong(1, false);
        // The unknown property 999 differs from the missing command in its answer, true instead of
        // false, but the flags have to be cleared in the same way.
        refresh = relayout = true;
        EXPECT_TRUE(part->SetProperty(999, &command, refresh, relayout));
        EXPECT_FALSE(refresh || relayout);
    }
}

// The choice lists of a footer's variable type and calculation and of a
// collection column's kind: each choice is stored as its own value and
// reads back as the choice; a choice outside the list stores the value
// that stands for none, which reads as the first choice.
TEST(LayoutGrid, PartChoicesMapToTheirStoredValues)
{
    struct Case {
        int kind;   // 1 column, 3 footer
        ::LayoutObject::ObjectProperty id;
        int32_t choice;
        // The value as the footer or the data source holds it, read without going through the
        // property, so that two mistakes that cancel each other on the way in and out are found.
        int32_t stored;
        int32_t readBack;
    };
    // The stored numbers do not follow the choices, so the pairs are listed one by one. For 204,
    // choice 1 is stored as 7 and 9, outside the list, as 0, yet both read back as 1. For 565 the
    // first choice is itself stored as 0. For 626 a choice outside the list is stored as 1, like
    // the first one.
    const Case cases[] = {
        // Variable type: 1 alphanumeric, 2 text, 3 real, 4 date, 5 time,
        // 6 picture, 7 Boolean, 8 object.
        {3, 204, 1, 7, 1},
        {3, 204, 2, 1, 2},
        {3, 204, 3, 2, 3},
        {3, 204, 4, 3, 4},
        {3, 204, 5, 4, 5},
        {3, 204, 6, 5, 6},
        {3, 204, 7, 6, 7},
        {3, 204, 8, 8, 8},
        {3, 204, 9, 0, 1},
        {3, 565, 2, 4, 2},
        {3, 565, 3, 3, 3},
        {3, 565, 4, 1, 4},
        {3, 565, 5, 8, 5},
        {3, 565, 6, 2, 6},
        {3, 565, 7, 6, 7},
        {3, 565, 8, 7, 8},
        {3, 565, 9, 5, 9},
        {3, 565, 1, 0, 1},
        {3, 565, 10, 0, 1},
        // A collection column's kind: string, text, number, date, picture,
        // Boolean.
        {1, 626, 1, 1, 1},
        {1, 626, 2, 2, 2},
        {1, 626, 3, 3, 3},
        {1, 626, 4, 4, 4},
        {1, 626, 5, 6, 5},
        {1, 626, 6, 7, 6},
        {1, 626, 7, 1, 1},
        {1, 626, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.choice));
        VLayoutGrid grid;
        // The kind is set before the column is inserted, so the column is made for a collection.
        // For the column of an array list box property 626 is answered with 0.
        grid.SetDataKind(kGrid_Collection);
        grid.InsertColumns(1, 1);
        VGridSubObject* part = grid._GetSubObject(1, c.kind);
        ASSERT_NE(part, nullptr);
        ovak::VJSONLayoutCommand command(c.id);
        command.SetLong(c.choice, false);
        bool refresh = false, relayout = false;
        (void)part->SetProperty(c.id, &command, refresh, relayout);
        VGridColumn* column = grid.GetGridView()->GetColumn(1);
        if (c.id == 204)
            EXPECT_EQ(int32_t(column->GetFooter()->GetValueKind()), c.stored);
        else if (c.id == 565)
            EXPECT_EQ(int32_t(column->GetFooter()->GetContentType()), c.stored);
        else
            EXPECT_EQ(int32_t(column->GetDataSource()->GetDesignKind()), c.stored);
        ovak::VJSONLayoutCommand read;
        ASSERT_TRUE(part->GetProperty(c.id, &read));
        EXPECT_EQ(read.GetLong(), c.readBack);
    }
}

// The parts' valid properties of the property list's definitions, replaced
// while it lives: none (every property let through), or those of the
// description given.
class LgPartDefinitions {
public:
    // Trades the global sets of valid properties for its own and trades them back when destroyed,
    // so a test does not depend on definitions loaded elsewhere. Without a description its own
    // sets are those of a fresh VPropListState. The sets are global: two of these objects alive at
    // once must go in the reverse order of their making, as nested scopes do.
    explicit LgPartDefinitions(const char* inDescription = nullptr)
    {
        if (inDescription != nullptr) {
            ovak::VJSONValue description;
            EXPECT_EQ(ovak::VJSONImporter::ParseUTF8(inDescription, std::strlen(inDescription), description),
                      ovak::VE_OK);
            fState.Build(&description, {});
        }
        Swap();
    }
    ~LgPartDefinitions() { Swap(); }
    // A copy would run the destructor's swap without a swap of its own in a constructor to match
    // it, and would leave the global sets exchanged, so copying is switched off.
    LgPartDefinitions(const LgPartDefinitions&) = delete;
    LgPartDefinitions& operator=(const LgPartDefinitions&) = delete;

private:
    void Swap()
    {
        ovak::VPropListState& global = ovak::PropList_GetState();
        // Swapping twice gives back the first state, which lets the constructor and the destructor
        // share this function. Just the sets of valid properties are exchanged; the rest of the
        // global state stays where it is.
        for (int k = 0; k < ovak::VPropListState::kSubObjectKinds; ++k)
            std::swap(global.fSubObjValidProps[k], fState.fSubObjValidProps[k]);
    }
    ovak::VPropListState fState;
};

TEST(LayoutGrid, WhichPartPropertiesApplyFollowsTheDataAndTheFormats)
{
    {
        // A property the definitions do not give a column is not offered.
        LgPartDefinitions definitions(
            R"J({"formObjects": [{"ID": 1001, "resName": "(Column)", "propertyIDs": [170]}]})J");
        // The description gives the column property 170 alone. 451 is then answered with 0, while
        // 393 still applies although it is not in the list. The braces around this block end the
        // life of the definitions, so the global sets are back in place before the next object
        // swaps them out.
        VLayoutGrid grid;
        grid.InsertColumns(1, 1);
        EXPECT_EQ(grid._GetSubObject(1, 1)->CanHandleProperty(170), 1);
        EXPECT_EQ(grid._GetSubObject(1, 1)->CanHandleProperty(451), 0);
        EXPECT_EQ(grid._GetSubObject(1, 1)->CanHandleProperty(393), 1);
    }
    LgPartDefinitions none;
    VLayoutGrid grid;
    grid.InsertColumns(1, 2);
    // While the columns are edited the list box's own properties are not
    // offered; the part selected answers.
    grid.BeginLayoutBuilding(nullptr, nullptr);
    EXPECT_EQ(grid.CanHandleProperty(434), 0);
    (void)grid.ClickPart(1, 1, 0, 1);
    EXPECT_EQ(grid.CanHandleProperty(451), 1);
    EXPECT_EQ(grid.CanHandleProperty(434), 1);   // not the list box's: the column lets it through
    ovak::VJSONLayoutCommand command;
    ASSERT_TRUE(grid.GetProperty(451, &command));
    // Asked through the list box, the width is that of the selected column: GetProperty goes to
    // the selected part just as CanHandleProperty does.
    EXPECT_EQ(command.GetLong(), grid.GetGridView()->GetColumn(1)->GetWidth());
    grid.FinishLayoutBuilding(nullptr);

    struct Case {
        const char* label;
        int kind;
        int32_t position;
        ::LayoutObject::ObjectProperty id;
        int expected;
        std::function<void(VLayoutGrid&)> prepare;
    };
    auto hierarchical = [](VLayoutGrid& ioGrid) { ioGrid.GetGridView()->SetHierarchical(true); };
    auto pictureFooter = [](VLayoutGrid& ioGrid) { ioGrid.GetGridView()->GetColumn(1)->GetFooter()->SetValueKind(6); };
    auto dateFooter = [](VLayoutGrid& ioGrid) { ioGrid.GetGridView()->GetColumn(1)->GetFooter()->SetValueKind(4); };
    auto transparent = [](VLayoutGrid& ioGrid) { ioGrid.GetGridView()->SetTransparentBack(true); };
    auto wrapped = [](VLayoutGrid& ioGrid) {
        VGridColumn* column = ioGrid.GetGridView()->GetColumn(1);
        VGridFormat format;
        column->GetFormat(format, 0);
        // The format is read from the column first and then written back, so the other settings in
        // it are the column's own and word wrap is the one that differs.
        format.SetAllowWordWrap(true);
        column->SetFormat(ioGrid.GetGridView(), format, 0x800, 0);
    };
    auto nothing = [](VLayoutGrid&) {};
    // The answer 0 is for a property with nothing to act on, such as insertion in a column without
    // a choice list; -1 is for one ruled out by the data, the hierarchy or another setting. Two
    // hierarchy cases belong together: column 1, which holds the levels, has its format disabled,
    // while column 2 keeps it.
    const Case cases[] = {
        {"a text column's alphanumeric format", 1, 1, 170, 1, nothing},
        {"a column without a choice list: no insertion", 1, 1, 587, 0, nothing},
        {"a column without a required list: no save mode", 1, 1, 585, 0, nothing},
        {"an array column's expression disabled", 1, 1, 455, -1, nothing},
        {"an array column's row style expression disabled", 1, 1, 457, -1, nothing},
        {"an array column's row style array", 1, 1, 445, 1, nothing},
        {"column 1 of a hierarchy: its format disabled", 1, 1, 170, -1, hierarchical},
        {"column 2 of a hierarchy: its format", 1, 2, 170, 1, hierarchical},
        {"column 1 of a hierarchy stays shown", 1, 1, 184, -1, hierarchical},
        {"a text column has no date format", 1, 1, 172, -1, nothing},
        {"an array column's array", 1, 1, 241, 1, nothing},
        {"an expression column's kind only in collections", 1, 1, 626, 0, nothing},
        {"backgrounds of a transparent list box", 1, 2, 442, -1, transparent},
        {"ellipsis against word wrap", 1, 1, 599, -1, wrapped},
        {"no hierarchy level on a column", 1, 1, 546, 0, nothing},
        {"a picture footer offers no font", 3, 1, 232, 0, pictureFooter},
        {"a picture footer's picture format", 3, 1, 176, 1, pictureFooter},
        {"a date footer's blank if null", 3, 1, 183, 1, dateFooter},
        {"an alphanumeric footer's date format", 3, 1, 172, -1, nothing},
        {"a footer never offers the format kind", 3, 1, 182, -1, nothing},
        {"a header's title", 2, 1, 242, 1, nothing},
    };
    for (const Case& c : cases) {
        // A fresh list box for each case, so what prepare did for one does not reach the next.
        VLayoutGrid each;
        each.InsertColumns(1, 2);
        c.prepare(each);
        EXPECT_EQ(each._GetSubObject(c.position, c.kind)->CanHandleProperty(c.id), c.expected) << c.label;
    }
}

// The colour commands of the column menu colour the parts selected from
// the colour panel, one undo step each; cancelled, nothing changes.
TEST(LayoutGrid, TheColourCommandsColourThePartsSelected)
{
    struct Case {
        const char* label;
        int32_t message;
        std::vector<std::pair<int, int32_t>> parts;
        std::function<std::string(const VLayoutGrid&)> seen;
        std::string expected;
    };
    // The same blue is given to the panel as red, green, blue and alpha, (0, 0, 255, 255), and
    // read from the property as 0xFF0000, that is 16711680.
    const std::string blue = std::to_string(0xFF0000);   // 0x00BBGGRR
    // Command 110 colours the text, 111 the background and 112 the alternate background. On a
    // footer 112 still counts as done, but the footer's background, property 442, stays white.
    const Case cases[] = {
        {"the text of two headers",
         110,
         {{2, 1}, {2, 2}},
         [](const VLayoutGrid& inGrid) { return lgPart(inGrid, 2, 1, 236) + ' ' + lgPart(inGrid, 2, 2, 236); },
         blue + ' ' + blue},
        {"a column's background",
         111,
         {{1, 2}},
         [](const VLayoutGrid& inGrid) { return lgPart(inGrid, 1, 1, 442) + ' ' + lgPart(inGrid, 1, 2, 442); },
         "16777215 " + blue},
        {"a footer's alternate background leaves it",
         112,
         {{3, 1}},
         [](const VLayoutGrid& inGrid) { return lgPart(inGrid, 3, 1, 442); },
         "16777215"},
        {"a column's alternate background",
         112,
         {{1, 1}},
         [](const VLayoutGrid& inGrid) { return lgPart(inGrid, 1, 1, 443) + ' ' + lgPart(inGrid, 1, 1, 442); },
         blue + " 16777215"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        VIFFLayoutContent doc;
        auto* grid = dynamic_cast<VLayoutGrid*>(doc.CreateNewObject(37, Point{10, 10}, true, true));
        ASSERT_NE(grid, nullptr);
        grid->InsertColumns(2, 1);
        Bytes before;
        ASSERT_EQ(doc.PackFormat(before), kIFFOkay);
        for (const auto& [kind, position] : c.parts)
            (void)grid->ClickPart(kind, position, 1, 1);
        // Cancelled first: nothing.
        ovak::VScriptedAnswers::Get().Reset();
        // The command asks the colour panel while it runs, so its answer has to be waiting
        // beforehand. The first command uses up the cancelled answer, and the colour pushed after
        // it goes to the second.
        ovak::VScriptedAnswers::Get().Push(ovak::VScriptedAnswer::Cancel(ovak::EQuestionKind::kColor));
        EXPECT_FALSE(doc.RunListBoxColumnCommand(grid, c.message));
        ovak::VScriptedAnswers::Get().Push(ovak::VScriptedAnswer::Color(ovak::VColor(0, 0, 255, 255)));
        EXPECT_TRUE(doc.RunListBoxColumnCommand(grid, c.message));
        EXPECT_EQ(c.seen(*grid), c.expected);
        ovak::VScriptedQuestion question;
        ASSERT_TRUE(ovak::VScriptedAnswers::Get().GetLastQuestion(question));
        EXPECT_EQ(lgText(question.fDetail), "#FFFFFFFF") << "the panel opens on white";
        // A single undo gives the first form back, which also shows that the cancelled command
        // left no step behind.
        EXPECT_TRUE(doc.Undo());
        Bytes undone;
        ASSERT_EQ(doc.PackFormat(undone), kIFFOkay);
        EXPECT_EQ(undone, before);
        // Cleared at the end of a case as well, so that no answer or question is left over for
        // whatever asks next.
        ovak::VScriptedAnswers::Get().Reset();
    }
    // Nothing selected: the panel is not opened.
    VLayoutGrid grid;
    grid.InsertColumns(1, 1);
    EXPECT_FALSE(grid.RunColumnCommand(111));
    // The quick report features switch on and off.
    EXPECT_TRUE(grid.RunColumnCommand(113));
    EXPECT_TRUE(grid.GetGridView()->AreQRFeaturesEnabled());
    EXPECT_TRUE(grid.RunColumnCommand(113));
    EXPECT_FALSE(grid.GetGridView()->AreQRFeaturesEnabled());
}

// The editor paints each part in the colours the property list gave it,
// and the border of the list box's appearance (none: a plain line).
TEST(LayoutGrid, ThePaintShowsThePartsColoursAndTheAppearance)
{
    (void)VI_Manager::Init();
    VIFFLayoutContent doc;
    auto* grid = dynamic_cast<VLayoutGrid*>(doc.CreateNewObject(37, Point{20, 30}, true, true));
    ASSERT_NE(grid, nullptr);
    grid->GetGridView()->SetHasColFooters(true);
    // Sets the property on the part itself and not through the document, so nothing has to be
    // selected first. The two flags are required by the call and are not looked at.
    auto set = [](VGridSubObject* ioPart, ::LayoutObject::ObjectProperty inID, int32_t inValue) {
        ovak::VJSONLayoutCommand command;
        command.SetLong(inValue, false);
        bool refresh = false, relayout = false;
        EXPECT_TRUE(ioPart->SetProperty(inID, &command, refresh, relayout));
    };
    set(grid->_GetSubObject(1, 1), 442, 0x0000FF);   // red cells
    set(grid->_GetSubObject(1, 1), 236, 0x00FF00);   // green text
    set(grid->_GetSubObject(1, 2), 236, 0xFF0000);   // a blue title
    set(grid->_GetSubObject(1, 3), 442, 0x00FFFF);   // a yellow footer
    // A fresh recording for each call, so the log of the second appearance contains nothing of the
    // first.
    auto paint = [&] {
        ovak::VRecordingGraphicContext recording;
        VIFFDrawLayoutObject(recording, grid, 0, 0);
        return recording.GetLog();
    };
    const std::string log = paint();
    // The log writes red first and alpha last, while the properties have red in the low byte:
    // 0x0000FF given to the cells appears as #FF0000FF, and 0x00FFFF given to the footer as
    // #FFFF00FF.
    for (const char* seen :
         {"fill-color #FF0000FF", "color=#00FF00FF \"Column1\"", "color=#0000FFFF \"Header1\"", "fill-color #FFFF00FF"})
        EXPECT_NE(log.find(seen), std::string::npos) << seen << '\n' << log;
    // Appearance 6 with headers: the frame two points around the list box.
    EXPECT_NE(log.find("frame-rect 27,17,207,125"), std::string::npos) << log;
    // The plain grey border and the frame of the appearance exclude each other, so with either
    // appearance one of the two is looked for and the other must be absent.
    EXPECT_EQ(log.find("frame-rect 30,20,200,120 color=#808080FF"), std::string::npos) << log;
    grid->SetAppearance(0);
    const std::string plain = paint();
    EXPECT_NE(plain.find("frame-rect 30,20,200,120 color=#808080FF"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("frame-rect 27,17,"), std::string::npos) << plain;
}

// The style sheet of a list box's font: a sheet of the form's database by
// its name, an automatic one by its name, anything else the default font;
// every part takes it, and the name reads back through the document.
TEST(LayoutGrid, TheStyleSheetIsASheetOfTheDatabaseOrAnAutomaticOne)
{
    using ovak::VLayoutObjectFontSpec;
    ovak::V8ZDatabase database;
    ovak::VRefPtr<ovak::VStyleSheetManager> sheets(new ovak::VStyleSheetManager, false);
    // Registered as sheet 4, the number the first case expects back for the name Titles.
    sheets->SetStyleSheet(
        4, ovak::AdoptRef(new ovak::VStyleSheet(VString("Titles"), VString("DejaVu Serif"), 18, 1)).Get());
    ovak::VStyleSheetManager::SetManager(&database, sheets.Get());
    // Asked from the code and not written out, so the test does not depend on the wording of the
    // name. The copy in capitals then shows that the search ignores case, while the name read back
    // has its usual spelling.
    const std::string normal = lgText(VLayoutObjectFontSpec::GetAutomaticStyleSheetName(kAutoStyleSheet_Normal));
    std::string shouted = normal;
    // toupper is defined for the values of an unsigned char. A plain char may be negative, hence
    // the cast before the call.
    for (char& c : shouted)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    struct Case {
        const char* label;
        std::string typed;
        std::string read;   // 230 read back
        int16_t sheet;
        int32_t automatic;
    };
    const Case cases[] = {
        {"a sheet of the database", "Titles", "Titles", 4, 0},
        {"the automatic sheet, whatever the case", shouted, normal, -1, kAutoStyleSheet_Normal},
        {"a name of no sheet: the default font", "Headlines", "", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        VIFFLayoutContent doc;
        doc.SetDatabase(&database);
        auto* grid = dynamic_cast<VLayoutGrid*>(doc.CreateNewObject(37, Point{10, 10}, true, true));
        ASSERT_NE(grid, nullptr);
        // Sheet 4 and a size of 30 come first, so a name that matches no sheet has something to
        // take away: the sheet goes back to -1 and the size to that of a fresh VGridFont.
        grid->GetGridView()->GetGridFont().SetStyleSheetId(4);   // the last case leaves it
        grid->GetGridView()->GetGridFont().SetSize(30);
        Bytes before;
        ASSERT_EQ(doc.PackFormat(before), kIFFOkay);
        doc.DeselectAll();
        grid->SelectObject();
        ovak::VJSONLayoutCommand command;
        command.SetString(VString(c.typed.c_str()), false);
        EXPECT_TRUE(doc.SetProperty(230, &command));
        const VGridFont& font = grid->GetGridView()->GetGridFont();
        EXPECT_EQ(font.GetStyleSheetId(), c.sheet);
        EXPECT_EQ(font.GetAutomaticStyleSheet(), c.automatic);
        // The property was set on the list box; column 1 is asked as well because a font given to
        // the list box has to reach its parts.
        VGridFont column;
        grid->GetGridView()->GetColumn(1)->GetFont(column, 0);
        EXPECT_EQ(column.GetStyleSheetId(), c.sheet);
        EXPECT_EQ(column.GetAutomaticStyleSheet(), c.automatic);
        // An unknown name reads back as empty. The size shows in addition that the font is the
        // default one and not the old font with just its sheet removed.
        if (c.read.empty())
            EXPECT_EQ(font.GetSize(), VGridFont().GetSize());
        ovak::VJSONLayoutCommand read;
        ASSERT_TRUE(doc.GetProperty(230, &read));
        EXPECT_EQ(lgText(read.GetString()), c.read);
        EXPECT_TRUE(doc.Undo());
        Bytes undone;
        ASSERT_EQ(doc.PackFormat(undone), kIFFOkay);
        EXPECT_EQ(undone, before);
    }
    // The database is a local of this test, so its manager is taken away here and none stays
    // registered for an object that is gone.
    ovak::VStyleSheetManager::SetManager(&database, nullptr);

    // Which automatic sheets an object may take, and the names it offers.
    EXPECT_TRUE(VLayoutObjectFontSpec::IsAutoStyleSheetValidForObject(kAutoStyleSheet_Normal, 37));
    // A list box, kind 37, may take the Normal sheet and not the Main one. That fits the single
    // name offered to kind 37 below, where kind 13 is offered three.
    EXPECT_FALSE(VLayoutObjectFontSpec::IsAutoStyleSheetValidForObject(kAutoStyleSheet_Main, 37));
    EXPECT_TRUE(VLayoutObjectFontSpec::IsAutoStyleSheetValidForObject(kAutoStyleSheet_Additional, 12));
    EXPECT_EQ(VLayoutObjectFontSpec::GetAutomaticStyleSheetByName(VString()), kAutoStyleSheet_None);
    EXPECT_EQ(VLayoutObjectFontSpec::GetAutomaticStyleSheetName(EAutoStyleSheetType(4)).GetLength(), 0);
    std::vector<VString> names;
    // With no database given there are no sheets of a form to list, so the names are those of the
    // automatic sheets the object kind may take.
    VLayoutObjectFontSpec::GetOrderedStyleNames(nullptr, names, 37);
    EXPECT_EQ(names.size(), 1u);
    VLayoutObjectFontSpec::GetOrderedStyleNames(nullptr, names, 13);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(VLayoutObjectFontSpec::GetAutomaticStyleSheetByName(names[2]), kAutoStyleSheet_Additional);
}

// A collection list box stores its expressions with their tokens; read
// back, an expression is the text its tokens give, not the text stored.
TEST(LayoutGrid, CollectionExpressionsTravelWithTheirTokens)
{
    VLayoutGrid grid;
    grid.InsertColumns(1, 1);
    grid.SetDataKind(kGrid_Collection);
    grid.fCollectionExpr = VString("Form.list");
    grid.fCurrentItemExpr = VString("Form.current");
    VValueBag bag;
    VString element;
    ASSERT_TRUE(grid.SaveToBag(bag, element));
    namespace G = GridBagKeys;
    // RetainUniqueElement hands out a reference, so both elements fetched in this test are
    // released once they have been changed. The changes are made in the bag itself, which is
    // loaded afterwards.
    VValueBag* collection = bag.RetainUniqueElement(G::collection);
    ASSERT_NE(collection, nullptr);
    // The element keeps the expression twice, as text in an attribute and as tokens in its
    // character data. The next step makes the two disagree, to find out which one the loading goes
    // by.
    EXPECT_TRUE(collection->AttributeExists(VValueBag::CDataAttributeName)) << lgBagXML(bag);
    // The stored text says something else: the tokens win.
    (void)collection->SetString(G::collection_expr, VString("Form.other"));
    collection->Release();
    // An element without tokens keeps its text.
    VValueBag* position = bag.RetainUniqueElement(G::selected_pos_expr);
    ASSERT_NE(position, nullptr);
    // With no tokens in the element, the text written into it next is all that loading has to go
    // by, and "$pos" has to come out as it was put in.
    EXPECT_FALSE(position->AttributeExists(VValueBag::CDataAttributeName)) << "an empty expression has no tokens";
    (void)position->SetString(G::selected_pos_expr, VString("$pos"));
    position->Release();
    VLayoutGrid read;
    read.LoadFromBag(bag);
    EXPECT_EQ(lgText(read.fCollectionExpr), "Form.list");
    EXPECT_EQ(lgText(read.fCurrentItemExpr), "Form.current");
    EXPECT_EQ(lgText(read.fCurrentItemPosExpr), "$pos");
}

// An expression read from a stored text alone (no tokens) packs the same
// once read again, whatever the text holds: a NUL character (which the
// tokenizer does not read), text after it, spaces it drops.
TEST(LayoutGrid, ExpressionsPackTheSameOnceReadAgain)
{
    // Written as lists of units because a NUL would end a C string: the second text is "$s", a NUL
    // and an x, the third a NUL alone. For the same reason the VString is made from a pointer and
    // a length.
    const std::vector<std::vector<ovak::UniChar>> texts = {
        {'$', 's', 0}, {'$', 's', 0, 'x'}, {0}, {0, '$', 's'}, {'$', 's', ' ', ' '}, {'F', 'o', 'r', 'm', '.', 'a'}};
    namespace G = GridBagKeys;
    for (const std::vector<ovak::UniChar>& units : texts) {
        const VString text(units.data(), ovak::VIndex(units.size()));
        SCOPED_TRACE(::testing::PrintToString(units));
        // As a stored form gives it: the text alone (empty expressions
        // have no tokens).
        VLayoutGrid source;
        // Saved while its expressions are still empty, this list box gives a bag whose four
        // expression elements have no tokens and can take the raw text.
        source.InsertColumns(1, 1);
        source.SetDataKind(kGrid_Collection);
        VValueBag stored;
        VString element;
        ASSERT_TRUE(source.SaveToBag(stored, element));
        // For three of the four the element and its text share one key; the collection element
        // keeps its text under collection_expr.
        for (const auto* key : {&G::collection, &G::selected_expr, &G::selected_pos_expr, &G::multisel_expr}) {
            VValueBag* part = stored.RetainUniqueElement(*key);
            ASSERT_NE(part, nullptr);
            (void)part->SetString(key == &G::collection ? G::collection_expr : *key, text);
            part->Release();
        }
        // The first load may tidy the stored text, so the first packing is not compared with the
        // stored bag. What must hold is that a second round of loading and saving changes nothing
        // more.
        VLayoutGrid first;
        first.LoadFromBag(stored);
        VValueBag packed;
        ASSERT_TRUE(first.SaveToBag(packed, element));
        VLayoutGrid second;
        second.LoadFromBag(packed);
        VValueBag again;
        ASSERT_TRUE(second.SaveToBag(again, element));
        EXPECT_EQ(lgBagXML(again), lgBagXML(packed));
    }
}

// The levels of a hierarchical list box are the arrays of its column 1:
// each level's property names one, the next level adds one, an empty name
// takes one away; the levels after the next one are not offered.
TEST(LayoutGrid, TheLevelsOfAHierarchyNameTheirArrays)
{
    // Four levels, properties 546 to 549, each shown as its name, a slash and the answer of
    // CanHandleProperty. "aCountry/1 <>aCity/1 /1 /-1 " reads: two levels are named, the third is
    // empty and offered, the fourth is not offered.
    auto levels = [](const VLayoutGrid& inGrid) {
        std::string out;
        for (::LayoutObject::ObjectProperty id = 546; id <= 549; ++id)
            out += lgGet(inGrid, id, true) + '/' + std::to_string(inGrid.CanHandleProperty(id)) + ' ';
        return out;
    };
    // The hierarchy starts with one level, the array of column 1, so 546 names it and 547 is the
    // next one on offer.
    auto hierarchy = [](VLayoutGrid& ioGrid) {
        ioGrid.GetGridView()->SetHierarchical(true);
        VGridData* array = VGridData::CreateGridDataArray(VString("aCountry"), 10);
        ioGrid.GetGridView()->GetColumn(1)->SetDataSource(array);
        array->Release();
    };
    const LgChange changes[] = {
        {"a second level", 547, 0, "<>aCity", {}, levels, "aCountry/1 <>aCity/1 /1 /-1 ", hierarchy},
        {"the first level renamed", 546, 0, "aRegion", {}, levels, "aRegion/1 /1 /-1 /-1 ", hierarchy},
    };
    for (const LgChange& change : changes)
        lgChangeThroughTheDocument(change);
    // A level past the next one is refused; without a hierarchy none is
    // offered.
    VLayoutGrid grid;
    grid.InsertColumns(1, 1);
    hierarchy(grid);
    ovak::VJSONLayoutCommand command;
    command.SetString(VString("aTown"), false);
    bool refresh = false, relayout = false;
    // With one level named, 547 is the next one and 549 lies beyond it. The name is not stored,
    // although SetProperty answers true.
    EXPECT_TRUE(grid.SetProperty(549, &command, refresh, relayout));
    EXPECT_EQ(levels(grid), "aCountry/1 /1 /-1 /-1 ");
    command.SetString(VString(), false);
    // Taking away the one level there is leaves a hierarchy without arrays. The first level is
    // then the next one to fill, so it alone is offered.
    EXPECT_TRUE(grid.SetProperty(546, &command, refresh, relayout));
    EXPECT_EQ(levels(grid), "/1 /-1 /-1 /-1 ");
    grid.GetGridView()->SetHierarchical(false);
    EXPECT_EQ(grid.CanHandleProperty(546), -1);
}

}   // namespace

// Scaling a list box scales each column's width, the quotient truncated
// toward zero; a grid without columns is left as it is.
TEST(LayoutGrid, ScalingScalesEveryColumnWidth)
{
    struct Case {
        int16_t percent;
        std::vector<int16_t> widths, scaled;
    };
    // The width times the percentage, divided by 100 and cut: 81 at 50 percent is 40.5 and gives
    // 40, 33 at 75 percent is 24.75 and gives 24, and 101 at 75 percent is 75.75 and gives 75.
    const Case cases[] = {
        {50, {120, 81}, {60, 40}},
        {200, {120, 81}, {240, 162}},
        {75, {40, 33, 101}, {30, 24, 75}},
        {100, {55}, {55}},
    };
    for (const Case& c : cases) {
        VLayoutGrid grid;
        grid.InsertColumns(1, int32_t(c.widths.size()));
        for (size_t i = 0; i < c.widths.size(); ++i)
            (void)grid.GetGridView()->SetColumnWidth(int32_t(i) + 1, c.widths[i], false, true);
        grid.ScaleColumns(c.percent);
        for (size_t i = 0; i < c.widths.size(); ++i)
            EXPECT_EQ(grid.GetGridView()->GetColumn(int32_t(i) + 1)->GetWidth(), c.scaled[i])
                << c.percent << "% column " << i + 1;
    }
    VLayoutGrid empty;
    empty.ScaleColumns(50);
    EXPECT_EQ(empty.GetColumnCount(), 0u);
}

// The row formulas by kind are the view's data styles 0 to 3 and the
// properties 457, 458, 459 and 625; other kinds have none.
TEST(LayoutGrid, TheRowFormulasByKindAreTheViewsDataStyles)
{
    VLayoutGrid grid;
    // The texts for kinds 1 to 4 in order. Kinds count from 1 and data styles from 0, so kind 2,
    // "vColour+1", is data style 1.
    const char* texts[] = {"vStyle", "vColour+1", "vBack", "$meta"};
    for (int32_t kind = 1; kind <= 4; ++kind) {
        SCOPED_TRACE(kind);
        grid.SetFormula(kind, VString(texts[kind - 1]));
        VString text;
        grid.GetFormula(kind, text);
        EXPECT_EQ(lgText(text), texts[kind - 1]);
        ASSERT_NE(grid.GetGridView()->GetDataStyle(kind - 1), nullptr);
        EXPECT_EQ(grid.GetGridView()->GetDataStyle(kind - 1)->GetDataKind(), kGridData_Expression);
    }
    // Kinds 0 and 5 lie just outside the range on either side and give -1, which stands for no
    // property.
    const struct {
        int32_t kind;
        LayoutObject::ObjectProperty property;
    } properties[] = {{1, 457}, {2, 458}, {3, 459}, {4, 625}, {0, -1}, {5, -1}};
    for (const auto& p : properties)
        EXPECT_EQ(VLayoutGrid::GetPropertyForFormulaKind(p.kind), p.property) << p.kind;
    // Kinds without a formula change nothing and give nothing.
    grid.SetFormula(5, VString("vOther"));
    // Starts with a text in it, so an empty result shows that GetFormula cleared it and did not
    // merely leave it alone.
    VString none("x");
    grid.GetFormula(5, none);
    EXPECT_TRUE(none.IsEmpty());
    // An empty text takes the formula away.
    grid.SetFormula(2, VString());
    // The data style itself is gone and not just its text. Kind 1, whose formula sits beside it,
    // is read afterwards to show that it kept its own.
    EXPECT_EQ(grid.GetGridView()->GetDataStyle(1), nullptr);
    VString text;
    grid.GetFormula(1, text);
    EXPECT_EQ(lgText(text), "vStyle");
}
