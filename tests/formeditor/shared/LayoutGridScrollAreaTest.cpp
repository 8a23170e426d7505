// Scroll areas of older binary forms become list boxes: a form holding
// scroll areas is packed and read back into the editor's document, where
// each area (but one whose name ends with "sa#") is a one-column list box
// with the area's array, font, colours, formats, events, method and
// default values, its sub-objects named in the form, a group of areas
// linked; the list box made for running names nothing, and the run-time
// reader runs the areas as those list boxes, a group's linked as in the
// editor; pasted areas become list boxes too; linking list boxes leaves
// one vertical scroll bar.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"
#include "forms/binary/VIFFDescriptionBags.h"
#include "forms/model/VLayoutObjectDrawingSpec.h"
#include "forms/records/VDisplayFormat.h"
#include "forms/records/VFormRecords.h"
#include "listbox/GridBagKeys.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridData.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridFormat.h"
#include "listbox/VGridView.h"
#include "platform/graphics/VWindowAlignment.h"
#include "platform/gui/VScrap.h"
#include "platform/mac/IFFChunks.h"
#include "tests/forms/support/BinaryFormChunks.h"
#include "tests/forms/support/BinaryFormRecords.h"

using ovak::VString;
using ovak::VValueBag;

namespace {

using Bytes = std::vector<uint8_t>;

std::string saText(const VString& inText) { return inText.ToStdString(); }

// A scroll area showing inArray in Helvetica 10 bold italic, right
// aligned, red on yellow, with a number format, events 1 and 4, method 7,
// two default values and the page action.
VarObject* saArea(const char* inName, const char* inArray, Rect inBounds)
{
    auto* area = new VarObject();
    area->SetBounds(inBounds);
    area->SetName(VString(inName));
    area->fSubType = 6;
    area->fVariable = VString(inArray);
    area->fDescriptions.font = ovak::AdoptRef(new VValueBag());
    ovak::binaryform::PlainFontToBag(VString("Helvetica"), 10, 1 | 2, 9, *area->fDescriptions.font);
    ovak::VLayoutObjectDrawingSpec spec;
    ovak::V8ZColor line, fill;
    line.SetColor(ovak::VColor(255, 0, 0, 255));
    fill.SetColor(ovak::VColor(255, 255, 0, 255));
    spec.SetLineColor(line);
    spec.SetFillColor(fill);
    area->fDescriptions.drawing = ovak::AdoptRef(new VValueBag());
    ovak::binaryform::DrawingSpecToBag(spec, *area->fDescriptions.drawing);
    VStringToDisplayFormat(VString("###0"), area->fFormat);
    area->fNumProc = 7;
    area->fScriptFlags = (uint64_t(1) << 1) | (uint64_t(1) << 4);
    area->fDefaultValues = VString("One\rTwo");
    area->fAction = VString("gotoPage");
    return area;
}

// Page 1: the area "Items", a rectangle already named "Items_Column1", the
// area "keptsa#" that stays one, and a group of two areas side by side
// that scroll together.
Bytes saForm()
{
    VIFFLayoutContent doc;
    doc.AppendObject(1, saArea("Items", "aNames", Rect{10, 10, 110, 110}));
    auto* taken = new RectObject();
    taken->SetBounds(Rect{120, 10, 140, 40});
    taken->SetName(VString("Items_Column1"));
    doc.AppendObject(1, taken);
    doc.AppendObject(1, saArea("keptsa#", "aKept", Rect{150, 10, 250, 110}));
    auto* group = new GroupObject();
    VarObject* left = saArea("Left", "aLeft", Rect{260, 10, 360, 60});
    VarObject* right = saArea("Right", "aRight", Rect{260, 60, 360, 110});
    left->SetNextObject(right);
    right->SetPreviousObject(left);
    group->SetFirst(left);
    group->ConnectScrollBars();
    group->UpdateGroupBounds();
    doc.AppendObject(1, group);
    Bytes bytes;
    EXPECT_EQ(doc.PackFormat(bytes), kIFFOkay);
    return bytes;
}

// Page 1: the list box "Box", linked alone (link group 1), and a group of
// the areas A, B and C, whose right edges are 100, 300 and 200, with the
// list box "Inner": the areas scroll together, B drawing the scroll bar.
Bytes saLinkedForm()
{
    VIFFLayoutContent doc;
    auto* box = new VLayoutGrid();
    box->SetBounds(Rect{10, 10, 100, 200});
    box->SetName(VString("Box"));
    box->SetLinkGroup(1);
    doc.AppendObject(1, box);
    auto* group = new GroupObject();
    VarObject* a = saArea("A", "aA", Rect{200, 0, 300, 100});
    VarObject* b = saArea("B", "aB", Rect{200, 200, 300, 300});
    VarObject* c = saArea("C", "aC", Rect{200, 100, 300, 200});
    auto* inner = new VLayoutGrid();
    inner->SetBounds(Rect{320, 0, 400, 300});
    inner->SetName(VString("Inner"));
    ::LayoutObject* members[] = {a, b, c, inner};
    for (size_t i = 1; i < std::size(members); ++i) {
        members[i - 1]->SetNextObject(members[i]);
        members[i]->SetPreviousObject(members[i - 1]);
    }
    group->SetFirst(a);
    group->ConnectScrollBars();
    group->UpdateGroupBounds();
    doc.AppendObject(1, group);
    Bytes bytes;
    EXPECT_EQ(doc.PackFormat(bytes), kIFFOkay);
    return bytes;
}

std::vector<::LayoutObject*> saChain(::LayoutObject* inFirst)
{
    std::vector<::LayoutObject*> out;
    for (::LayoutObject* o = inFirst; o != nullptr; o = o->GetNextObject())
        out.push_back(o);
    return out;
}

std::string saSubObjects(const VLayoutGrid& inGrid)
{
    std::string out;
    for (::LayoutObject* s = inGrid.GetFirst(); s != nullptr; s = s->GetNextObject()) {
        const auto* sub = static_cast<const VGridSubObject*>(s);
        out += std::to_string(sub->GetSubObjectKind()) + '@' + std::to_string(sub->GetPos()) + ' ' +
               saText(sub->GetName()) + ' ';
    }
    return out;
}

std::string saArrayOf(const VGridColumn& inColumn)
{
    VString name;
    if (VGridData* data = inColumn.GetDataSource())
        data->GetExpression(name);
    return saText(name);
}

}   // namespace

TEST(LayoutGridScrollArea, OnlyScrollAreasNotMarkedKeptBecomeListBoxes)
{
    const struct {
        const char* name;
        int32_t subtype;
        bool converted;
    } cases[] = {
        {"Items", 6, true}, {"keptsa#", 6, false}, {"sa#", 6, false},    {"sa", 6, true},
        {"", 6, true},      {"Items", 0, false},   {"Items", 23, false},
    };
    for (const auto& c : cases) {
        VarObject area;
        area.SetName(VString(c.name));
        area.fSubType = c.subtype;
        EXPECT_EQ(VLayoutGrid::IsConvertedScrollArea(area), c.converted) << c.name << ' ' << c.subtype;
    }
    RectObject shape;
    EXPECT_FALSE(VLayoutGrid::IsConvertedScrollArea(shape));
}

TEST(LayoutGridScrollArea, AReadFormTurnsItsScrollAreasIntoListBoxes)
{
    const Bytes stored = saForm();
    VIFFLayoutContent doc;
    ASSERT_EQ(doc.ReadLayout(stored.data(), stored.size()), kIFFOkay);
    const std::vector<::LayoutObject*> page = saChain(doc.GetFirstObject(1));
    ASSERT_EQ(page.size(), 4u);

    auto* items = dynamic_cast<VLayoutGrid*>(page[0]);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->GetObjectType(), 22);
    EXPECT_EQ(saText(items->GetName()), "Items");
    EXPECT_EQ(items->GetBounds().bottom, 110);
    // The area's method is the list box's; its column has none.
    EXPECT_EQ(items->fNumProc, 7);
    EXPECT_EQ(items->fScriptFlags, (uint64_t(1) << 1) | (uint64_t(1) << 4));
    EXPECT_EQ(saText(items->GetVarName()), "");
    EXPECT_EQ(items->GetDataKind(), kGrid_Array);
    EXPECT_TRUE(items->GetScrollAreaCompatibilityMode());
    EXPECT_TRUE(items->fDrawScrollBarWhenLinked);
    // The column sub-object is named after the area, made unique in the form.
    EXPECT_EQ(saSubObjects(*items), "1@1 Items_Column2 2@1 Header1 3@1 Footer1 ");

    const VGridView& view = *items->GetGridView();
    EXPECT_EQ(view.GetColumnCount(), 1);
    EXPECT_EQ(view.GetVScrollBarMode(), kGridScrollBar_Shown);
    EXPECT_FALSE(view.IsHGridVisible());
    EXPECT_FALSE(view.IsVGridVisible());
    EXPECT_FALSE(view.GetRowsMovable());
    EXPECT_FALSE(view.IsFocusable());
    EXPECT_FALSE(view.HasColHeaders());
    EXPECT_TRUE(view.GetGotoPage());
    EXPECT_EQ(view.GetCellSelectionMode(), 1);
    EXPECT_EQ(view.GetRowsDynamicHeightUnit(), kGridHeight_Lines);
    EXPECT_EQ(view.GetRowsDynamicHeight(kGridHeight_Lines), 1);
    EXPECT_EQ(view.GetRowCount(), 1);

    const VGridColumn& column = *view.GetColumn(1);
    EXPECT_EQ(saArrayOf(column), "aNames");
    EXPECT_FALSE(column.IsEnterable());
    EXPECT_EQ(column.GetScript(), 0);
    EXPECT_TRUE(column.GetScriptFlags().IsSet(1));
    EXPECT_TRUE(column.GetScriptFlags().IsSet(4));
    EXPECT_FALSE(column.GetScriptFlags().IsSet(2));
    VGridFont font;
    column.GetFont(font, 0);
    EXPECT_EQ(saText(font.GetFontName()), "Helvetica");
    EXPECT_EQ(font.GetSize(), 10);
    EXPECT_TRUE(font.IsBold());
    EXPECT_TRUE(font.IsItalic());
    EXPECT_FALSE(font.IsUnderline());
    EXPECT_EQ(font.GetHAlignment(), ovak::AL_RIGHT);
    EXPECT_EQ(font.GetRGBAColor(), view.GetGridFont().GetRGBAColor());
    VGridFormat format;
    column.GetFormat(format, 0);
    EXPECT_EQ(saText(format.GetAlphaFormat()), "###0");
    EXPECT_EQ(saText(format.GetNumericFormat()), "###0");
    ASSERT_EQ(column.GetDefaultValuesList().size(), 2u);
    EXPECT_EQ(saText(column.GetDefaultValuesList()[0]), "One");
    EXPECT_EQ(saText(column.GetDefaultValuesList()[1]), "Two");

    // The marked area stays a scroll area.
    auto* kept = dynamic_cast<VarObject*>(page[2]);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->fSubType, 6);
    EXPECT_EQ(saText(kept->GetName()), "keptsa#");

    // The areas of a group become linked list boxes: only the one that
    // kept its scroll bars draws it.
    ASSERT_TRUE(page[3]->IsGroup());
    const std::vector<::LayoutObject*> members = saChain(page[3]->GetFirst());
    ASSERT_EQ(members.size(), 2u);
    auto* left = dynamic_cast<VLayoutGrid*>(members[0]);
    auto* right = dynamic_cast<VLayoutGrid*>(members[1]);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->GetParent(), page[3]);
    EXPECT_NE(left->GetLinkGroup(), -1);
    EXPECT_EQ(left->GetLinkGroup(), right->GetLinkGroup());
    EXPECT_FALSE(left->fDrawScrollBarWhenLinked);
    EXPECT_TRUE(right->fDrawScrollBarWhenLinked);
    EXPECT_EQ(left->GetGridView()->GetVScrollBarMode(), kGridScrollBar_Hidden);
    EXPECT_EQ(right->GetGridView()->GetVScrollBarMode(), kGridScrollBar_Shown);
    EXPECT_EQ(saSubObjects(*left), "1@1 Left_Column1 2@1 Header2 3@1 Footer2 ");
    EXPECT_EQ(saArrayOf(*right->GetGridView()->GetColumn(1)), "aRight");

    // Packed, the list boxes read back as list boxes with the same
    // settings, and pack to the same bytes again.
    Bytes packed;
    ASSERT_EQ(doc.PackFormat(packed), kIFFOkay);
    VIFFLayoutContent again;
    ASSERT_EQ(again.ReadLayout(packed.data(), packed.size()), kIFFOkay);
    auto* reread = dynamic_cast<VLayoutGrid*>(again.GetFirstObject(1));
    ASSERT_NE(reread, nullptr);
    EXPECT_TRUE(reread->GetScrollAreaCompatibilityMode());
    EXPECT_EQ(saSubObjects(*reread), saSubObjects(*items));
    EXPECT_EQ(saArrayOf(*reread->GetGridView()->GetColumn(1)), "aNames");
    Bytes repacked;
    ASSERT_EQ(again.PackFormat(repacked), kIFFOkay);
    EXPECT_EQ(repacked, packed);
}

TEST(LayoutGridScrollArea, TheListBoxMadeForRunningNamesNothing)
{
    std::unique_ptr<VarObject> area(saArea("Items", "aNames", Rect{10, 10, 110, 110}));
    VLayoutGrid grid(*area);
    EXPECT_TRUE(grid.HasPendingScrollArea());
    EXPECT_EQ(grid.GetGridColumnCount(), 0);
    // The default values read after the area replace the area's own.
    grid.SetDefaultValues(VString("Red\rGreen\rBlue"));
    grid.PostInitialize(~VLayoutGrid::kPostInit_Naming);
    EXPECT_FALSE(grid.HasPendingScrollArea());
    EXPECT_EQ(saSubObjects(grid), "1@1  2@1  3@1  ");
    const VGridColumn& column = *grid.GetGridView()->GetColumn(1);
    EXPECT_EQ(saArrayOf(column), "aNames");
    EXPECT_EQ(column.GetDefaultValuesList().size(), 3u);
    // Once applied, default values go to column 1.
    grid.SetDefaultValues(VString("Only"));
    ASSERT_EQ(column.GetDefaultValuesList().size(), 1u);
    EXPECT_EQ(saText(column.GetDefaultValuesList()[0]), "Only");
    // A second post-initialisation adds no column.
    grid.PostInitialize(VLayoutGrid::kPostInit_Naming);
    EXPECT_EQ(grid.GetGridColumnCount(), 1);

    obj** record = grid.Convert2Obj();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ((*record)->type, 22);
    const listboxobj& box = *ObjRecord<listboxobj>(record);
    EXPECT_EQ(saText(box.name), "Items");
    EXPECT_EQ(box.variant, 34);
    ASSERT_NE(box.gridBag, nullptr);
    DisposeObjHandle(record);
}

// The run-time reader, once the editor has installed its maker, gives the
// scroll areas of a form the list box records made of them, in the page
// and in groups; an area marked kept, and every area without the maker,
// stays an active record.
TEST(LayoutGridScrollArea, RunningFormsShowTheirScrollAreasAsListBoxes)
{
    const Bytes stored = saForm();
    auto kinds = [&stored] {
        binaryformtest::FormHolder holder{binaryformtest::Read(stored)};
        std::string out;
        if (holder.form == nullptr)
            return out;
        for (obj** r : binaryformtest::Chain(holder.form, 1)) {
            out += saText((*r)->name) + ':' + std::to_string((*r)->type);
            if ((*r)->type == kObjType_Listbox) {
                const listboxobj& box = *ObjRecord<listboxobj>(r);
                std::string xml;
                if (box.gridBag != nullptr)
                    box.gridBag->DumpXML(xml, VString("listbox"), false);
                const bool shows = xml.find("<variable name=\"aNames\"/>") != std::string::npos ||
                                   xml.find("<variable name=\"aLeft\"/>") != std::string::npos ||
                                   xml.find("<variable name=\"aRight\"/>") != std::string::npos;
                out += " method " + std::to_string(box.methodID) + (shows ? " array" : " no array") +
                       (xml.find("object_name=\"Items_Column") == std::string::npos ? " unnamed" : " named");
            }
            out += ", ";
        }
        return out;
    };
    EXPECT_EQ(kinds(), "Items:9, Items_Column1:2, keptsa#:9, :18, Left:9, Right:9, ");
    InstallBinaryFormDocument();
    const std::string converted = kinds();
    ovak::SetScrollAreaRecordMaker(nullptr);
    EXPECT_EQ(converted, "Items:22 method 7 array unnamed, Items_Column1:2, keptsa#:9, :18, Left:22 method 7 array "
                         "unnamed, Right:22 method 7 array unnamed, ");
}

// A scroll area as an independent writer stores it, in either byte
// order: both read to the same list box in the editor and at run time.
TEST(LayoutGridScrollArea, AScrollAreaOfEitherByteOrderReadsToTheSameListBox)
{
    auto stored = [](bool inBig) {
        binaryformtest::VarSpec spec;
        spec.name = "Items";
        spec.variable = "aNames";
        spec.subtype = 6;
        spec.method = 7;
        spec.format = "###0";
        gridtest::Writer layout = binaryformtest::LayoutOfOnePage(inBig);
        layout.Chunk("VAR ", binaryformtest::VarChunk(inBig, spec));
        return binaryformtest::StoredLayout(layout);
    };
    auto editor = [](const Bytes& inForm) {
        VIFFLayoutContent doc;
        EXPECT_EQ(doc.ReadLayout(inForm.data(), inForm.size()), kIFFOkay);
        auto* grid = dynamic_cast<VLayoutGrid*>(doc.GetFirstObject(1));
        if (grid == nullptr)
            return std::string("no list box");
        VValueBag bag;
        VString element;
        EXPECT_TRUE(grid->SaveToBag(bag, element));
        std::string xml;
        bag.DumpXML(xml, element, false);
        return saSubObjects(*grid) + " method " + std::to_string(grid->fNumProc) + ' ' +
               saArrayOf(*grid->GetGridView()->GetColumn(1)) + '\n' + xml;
    };
    auto running = [](const Bytes& inForm) {
        binaryformtest::FormHolder holder{binaryformtest::Read(inForm)};
        if (holder.form == nullptr || binaryformtest::Chain(holder.form, 1).empty())
            return std::string("no record");
        obj** record = binaryformtest::Chain(holder.form, 1).front();
        if ((*record)->type != kObjType_Listbox || ObjRecord<listboxobj>(record)->gridBag == nullptr)
            return std::string("type ") + std::to_string((*record)->type);
        std::string xml;
        ObjRecord<listboxobj>(record)->gridBag->DumpXML(xml, VString("listbox"), false);
        return xml;
    };
    const Bytes big = stored(true), little = stored(false);
    const std::string read = editor(big);
    EXPECT_EQ(read.substr(0, read.find('\n')), "1@1 Items_Column1 2@1 Header1 3@1 Footer1  method 7 aNames");
    EXPECT_EQ(editor(little), read);
    InstallBinaryFormDocument();
    const std::string bigRun = running(big), littleRun = running(little);
    ovak::SetScrollAreaRecordMaker(nullptr);
    EXPECT_NE(bigRun.find("<variable name=\"aNames\"/>"), std::string::npos) << bigRun;
    EXPECT_EQ(littleRun, bigRun);
}

// A list box record's link group and vertical scroll bar mode, as
// "link mode"; "-" for a record of another type.
std::string saRunLink(obj** inRecord)
{
    namespace G = GridBagKeys;
    if ((*inRecord)->type != kObjType_Listbox || ObjRecord<listboxobj>(inRecord)->gridBag == nullptr)
        return "-";
    const VValueBag& bag = *ObjRecord<listboxobj>(inRecord)->gridBag;
    const VValueBag* properties = G::ExactlyOneElement(bag, G::object_properties);
    const VValueBag* view = G::ExactlyOneElement(bag, G::view);
    const VValueBag* display = view != nullptr ? G::ExactlyOneElement(*view, G::display) : nullptr;
    int32_t mode = -1;
    if (display != nullptr)
        (void)display->GetLong(G::v_scrollbar_mode, mode);
    return std::to_string(properties != nullptr ? G::linkID.Get(properties) : -1) + ' ' + std::to_string(mode);
}

// The areas of a group run as list boxes of one link group, above every
// link group the form's list boxes have, with the group's list boxes; the
// area furthest right alone shows its vertical scroll bar. The editor
// makes the same of them.
TEST(LayoutGridScrollArea, AGroupOfScrollAreasRunsAsLinkedListBoxes)
{
    const Bytes stored = saLinkedForm();
    InstallBinaryFormDocument();
    std::string running;
    {
        binaryformtest::FormHolder holder{binaryformtest::Read(stored)};
        ASSERT_NE(holder.form, nullptr);
        for (obj** r : binaryformtest::Chain(holder.form, 1))
            running += saText((*r)->name) + ':' + saRunLink(r) + ", ";
    }
    ovak::SetScrollAreaRecordMaker(nullptr);
    EXPECT_EQ(running, "Box:1 0, :-, A:2 0, B:2 1, C:2 0, Inner:2 0, ");

    VIFFLayoutContent doc;
    ASSERT_EQ(doc.ReadLayout(stored.data(), stored.size()), kIFFOkay);
    const std::vector<::LayoutObject*> page = saChain(doc.GetFirstObject(1));
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0]->GetLinkGroup(), 1);
    std::string edited;
    for (::LayoutObject* m : saChain(page[1]->GetFirst())) {
        auto* grid = dynamic_cast<VLayoutGrid*>(m);
        ASSERT_NE(grid, nullptr);
        edited += saText(m->GetName()) + ':' + std::to_string(m->GetLinkGroup()) + ' ' +
                  std::to_string(int(grid->GetGridView()->GetVScrollBarMode())) + ", ";
    }
    EXPECT_EQ(edited, "A:2 0, B:2 1, C:2 0, Inner:2 0, ");
    // A list box linked later joins none of these groups.
    doc.DeselectAll();
    page[0]->SelectObject();
    doc.Link();
    EXPECT_EQ(page[0]->GetLinkGroup(), 3);
}

// Scroll areas pasted into a form become list boxes as those of a form
// read do: the column named after the area, unique in the form, and a
// pasted group's areas linked under a link group the form does not use.
TEST(LayoutGridScrollArea, PastedScrollAreasBecomeListBoxes)
{
    VIFFLayoutContent source;
    source.AppendObject(1, saArea("Items", "aNames", Rect{10, 10, 110, 110}));
    auto* group = new GroupObject();
    VarObject* left = saArea("Left", "aLeft", Rect{260, 10, 360, 60});
    VarObject* right = saArea("Right", "aRight", Rect{260, 60, 360, 110});
    left->SetNextObject(right);
    right->SetPreviousObject(left);
    group->SetFirst(left);
    group->ConnectScrollBars();
    group->UpdateGroupBounds();
    source.AppendObject(1, group);
    for (::LayoutObject* o : saChain(source.GetFirstObject(1)))
        o->SelectObject();
    ovak::VScrap scrap;
    ASSERT_TRUE(source.CopyLayoutObjectToScrap(&scrap, true));

    VIFFLayoutContent target;
    auto* taken = new RectObject();
    taken->SetBounds(Rect{120, 10, 140, 40});
    taken->SetName(VString("Items_Column1"));
    target.AppendObject(1, taken);
    auto* linked = new VLayoutGrid();
    linked->SetBounds(Rect{400, 10, 500, 100});
    linked->SetName(VString("Linked"));
    linked->SetLinkGroup(1);
    target.AppendObject(1, linked);
    Bytes before;
    ASSERT_EQ(target.PackFormat(before), kIFFOkay);
    ASSERT_TRUE(target.PasteLayoutObjectFromScrap(&scrap));

    const std::vector<::LayoutObject*> pasted = target.GetSelection();
    ASSERT_EQ(pasted.size(), 2u);
    auto* items = dynamic_cast<VLayoutGrid*>(pasted[0]);
    ASSERT_NE(items, nullptr);
    EXPECT_TRUE(items->GetScrollAreaCompatibilityMode());
    EXPECT_EQ(saSubObjects(*items), "1@1 Items_Column2 2@1 Header1 3@1 Footer1 ");
    EXPECT_EQ(saArrayOf(*items->GetGridView()->GetColumn(1)), "aNames");
    EXPECT_EQ(items->GetLinkGroup(), -1);
    ASSERT_TRUE(pasted[1]->IsGroup());
    const std::vector<::LayoutObject*> members = saChain(pasted[1]->GetFirst());
    ASSERT_EQ(members.size(), 2u);
    auto* leftBox = dynamic_cast<VLayoutGrid*>(members[0]);
    auto* rightBox = dynamic_cast<VLayoutGrid*>(members[1]);
    ASSERT_NE(leftBox, nullptr);
    ASSERT_NE(rightBox, nullptr);
    EXPECT_EQ(leftBox->GetLinkGroup(), 2);
    EXPECT_EQ(rightBox->GetLinkGroup(), 2);
    EXPECT_EQ(leftBox->GetGridView()->GetVScrollBarMode(), kGridScrollBar_Hidden);
    EXPECT_EQ(rightBox->GetGridView()->GetVScrollBarMode(), kGridScrollBar_Shown);
    EXPECT_EQ(saSubObjects(*leftBox), "1@1 Left_Column1 2@1 Header2 3@1 Footer2 ");

    // The paste is one step.
    ASSERT_TRUE(target.Undo());
    Bytes undone;
    ASSERT_EQ(target.PackFormat(undone), kIFFOkay);
    EXPECT_EQ(undone, before);
}

TEST(LayoutGridScrollArea, LinkedListBoxesShareOneScrollBar)
{
    VIFFLayoutContent doc;
    auto* left = dynamic_cast<VLayoutGrid*>(doc.CreateNewObject(37, Point{20, 20}, true, true));
    auto* right = dynamic_cast<VLayoutGrid*>(doc.CreateNewObject(37, Point{20, 400}, true, true));
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    // A list box drawn in the editor keeps no scroll area's behaviour.
    EXPECT_FALSE(left->GetScrollAreaCompatibilityMode());
    for (VLayoutGrid* grid : {left, right}) {
        grid->GetGridView()->SetVScrollBarsMode(kGridScrollBar_Auto, false, false);
        grid->SelectObject();
    }
    doc.Link();
    EXPECT_NE(left->GetLinkGroup(), -1);
    EXPECT_EQ(left->GetGridView()->GetVScrollBarMode(), kGridScrollBar_Hidden);
    EXPECT_FALSE(left->fDrawScrollBarWhenLinked);
    EXPECT_EQ(right->GetGridView()->GetVScrollBarMode(), kGridScrollBar_Shown);
    EXPECT_TRUE(right->fDrawScrollBarWhenLinked);
    doc.UnLink();
    for (VLayoutGrid* grid : {left, right}) {
        EXPECT_EQ(grid->GetLinkGroup(), -1);
        EXPECT_EQ(grid->GetGridView()->GetVScrollBarMode(), kGridScrollBar_Shown);
        EXPECT_TRUE(grid->fDrawScrollBarWhenLinked);
    }
}
