// The grid view's stored forms: the "view" element saved, loaded into a new
// grid and saved again; the loading rules of older and partial
// descriptions; the "GRID" chunk in both byte orders, cut short or damaged;
// the copy of another grid's settings and the user's column geometry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../support/ChunkWriter.h"
#include "../support/RecordingController.h"
#include "listbox/GridBagKeys.h"
#include "listbox/VGridData.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridView.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VValueBag.h"
#include "platform/mac/IFFChunks.h"
#include "platform/mac/MacHandles.h"

using namespace gridtest;
using ovak::VRefPtr;
using ovak::VString;
using ovak::VValueBag;
namespace G = GridBagKeys;

namespace {

// Turns a bag into text so that two descriptions can be compared as a whole, and a mismatch prints
// both in readable form.
std::string Xml(const VValueBag& inBag)
{
    std::string text;
    inBag.DumpXML(text, VString("view"), false);
    return text;
}

// Counts the requests for post-initialisation, which loading makes for a description without a
// version and must not make for one that has it.
class PostInitController : public ArrayController {
public:
    int32_t SetNeedsPostInit() override
    {
        ++fPostInits;
        return 0;
    }
    int32_t fPostInits = 0;
};

// The order of the members matters: the model is built on the controller, and the view on both.
// Destruction runs the other way, so the view goes while the other two still exist.
struct DescribedGrid {
    PostInitController controller;
    VGridModel model{&controller};
    VGridView view{&controller, &model};
};

// Appends a column and ties it to a process-range array named after it, so "Name" gets the source
// "aName". Columns count from 1, which makes the new count the index of the column just added.
void AddNamedColumn(VGridView& ioView, const char* inName, int16_t inWidth)
{
    ioView.InsertColumns(ioView.GetColumnCount() + 1, 1);
    VGridColumn* column = ioView.GetColumn(ioView.GetColumnCount());
    column->SetName(VString(inName));
    column->SetWidth(inWidth);
    // The false makes the pointer take over the reference it is given without adding one. That
    // reference is released on return, so the column has to hold its own.
    VRefPtr<VGridDataArray> data(VGridData::CreateGridDataArray(VString(std::string("a") + inName), 1), false);
    column->SetDataSource(data.Get());
}

// Each key's text is its name; a typed key read from a bag without it gives
// its default, and a stored value wins over the default.
TEST(GridBagVocabulary, KeysAreNamedByTheirTextAndReadTheirDefaults)
{
    // The key is held by reference because its text is compared later, whereas the default is read
    // once, while the table is being built. The empty bag must therefore be declared before the
    // table.
    struct IntCase {
        const char* fText;
        int fRead;   // from an empty bag
        const ovak::StPackedDictionaryKey& fKey;
    };
    const VValueBag empty;
    const IntCase cases[] = {
        {"width", G::width.Get(&empty), G::width.GetKey()},
        {"linkID", G::linkID.Get(&empty), G::linkID.GetKey()},
        {"horizontal", G::horizontal.Get(&empty), G::horizontal.GetKey()},
        {"vertical", G::vertical.Get(&empty), G::vertical.GetKey()},
        {"doubleclic_action", G::doubleclic_action.Get(&empty), G::doubleclic_action.GetKey()},
        {"platform", G::platform.Get(&empty), G::platform.GetKey()},
        {"visibility_mode", G::visibility_mode.Get(&empty), G::visibility_mode.GetKey()},
        {"style_sheet", G::style_sheet.Get(&empty), G::style_sheet.GetKey()},
        {"drag_column", G::drag_column.Get(&empty), G::drag_column.GetKey()},
        {"select_with_elem0", G::select_with_elem0.Get(&empty), G::select_with_elem0.GetKey()},
        {"hide_focus_ring", G::hide_focus_ring.Get(&empty), G::hide_focus_ring.GetKey()},
        {"headers_custom", G::headers_custom.Get(&empty), G::headers_custom.GetKey()},
        {"saCompabilityMode", G::saCompabilityMode.Get(&empty), G::saCompabilityMode.GetKey()},
    };
    // Runs parallel to the table above, entry by entry. A key added there needs its default at the
    // same place here; linkID and style_sheet are the two that give -1.
    const int expected[] = {120, -1, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].fText);
        // The spelling of a key is part of the stored form. Changing the text, even to tidy it,
        // would leave existing descriptions unread.
        EXPECT_STREQ(cases[i].fKey.GetKeyUTF8(), cases[i].fText);
        EXPECT_EQ(cases[i].fRead, expected[i]);
    }
    const std::pair<const ovak::StPackedDictionaryKey*, const char*> plain[] = {
        {&G::arrays, "arrays"},
        {&G::object_properties, "object_properties"},
        {&G::dimension, "dimension"},
        {&G::resizing, "resizing"},
        {&G::listbox, "listbox"},
        {&G::associated_var, "associated_var"},
        {&G::attribute, "attribute"},
        {&G::dialect, "dialect"},
        {&G::left, "left"},
        {&G::bottom, "bottom"},
        {&G::rh_defaultHeight, "rh_defaultHeight"}};
    for (const auto& [key, text] : plain)
        EXPECT_STREQ(key->GetKeyUTF8(), text);
    VValueBag stored;
    // 7 differs from the default of -1, so reading it back shows that the stored value was used.
    G::SetForced(&stored, G::linkID, 7);
    EXPECT_EQ(G::linkID.Get(&stored), 7);
}

// Fills a grid with settings, saves it, loads the bag into a fresh grid and saves that one. Single
// settings are checked on the loaded grid, then the two saved texts are compared.
TEST(GridViewBag, SavedLoadedAndSavedAgainIsEqual)
{
    DescribedGrid first;
    VGridView& view = first.view;
    AddNamedColumn(view, "Name", 150);
    AddNamedColumn(view, "City", 90);
    AddNamedColumn(view, "Zip", 60);
    view.SetLockedColumnCount(1);
    view.SetFixedColumnCount(2);
    view.SetCellSelectionMode(2);
    view.SetColumnsSortable(false);
    view.SetRowsMovable(false);
    view.SetGotoPage(true);
    view.SetMemorizeValue(true);
    view.SetRowsDynamicHeight(3, kGridHeight_Lines);
    view.SetHasColFooters(true);
    view.ShowColHeaders(false);
    view.SetFootersDynamicHeight(2, kGridHeight_Lines);
    view.SetHScrollBarsMode(kGridScrollBar_Auto, true, false);
    view.SetVScrollBarsMode(kGridScrollBar_Shown, true, false);
    view.SetHGridVisible(false);
    // The low byte of a BGR value is red, so 0x0000FF is pure red.
    view.GetVGridColor().FromAutoOrBGRValue(0x0000FF);
    view.GetGridFont().SetFontName(VString("DejaVu Sans"));
    view.GetGridFont().SetSize(14);
    view.GetGridFont().SetBold(true);
    view.GetBackgroundColor().Odd().FromAutoOrBGRValue(0xEEEEEE);
    view.SetTransparentBack(true);
    view.SetColumnResizing(kColumnResizing_Proportional);
    VRefPtr<VGridDataArray> colors(VGridData::CreateGridDataArray(VString("aColors"), 10), false);
    // Just the font colour style is set. The other styles stay empty, which lets the loaded grid
    // show that no style slipped into a neighbour's place.
    view.SetDataStyle(kGridStyle_FontColor, colors.Get());
    VRefPtr<VGridDataArray> controls(VGridData::CreateGridDataArray(VString("aControls"), 10), false);
    view.SetExtraProperties(controls.Get());

    VValueBag bag;
    VString kind;
    ASSERT_EQ(view.SaveToBag(bag, kind), ovak::VE_OK);
    EXPECT_EQ(kind.ToStdString(), "view");
    int32_t version = 0, columns = 0;
    // The version written here is what keeps the second grid from asking for post-initialisation.
    EXPECT_TRUE(bag.GetLong(G::bag_version, version));
    EXPECT_EQ(version, 1);
    EXPECT_TRUE(bag.GetLong(G::columns, columns));
    EXPECT_EQ(columns, 3);
    // Defaults are left out.
    EXPECT_EQ(bag.GetAttribute(G::focusable.GetKey()), nullptr);
    EXPECT_EQ(bag.GetAttribute(G::hierarchical.GetKey()), nullptr);

    // It has its own controller, so its counter starts at zero and counts this load alone.
    DescribedGrid second;
    ASSERT_EQ(second.view.LoadFromBag(bag), ovak::VE_OK);
    EXPECT_EQ(second.controller.fPostInits, 0);
    ASSERT_EQ(second.view.GetColumnCount(), 3);
    EXPECT_EQ(second.view.GetColumn(1)->GetName().ToStdString(), "Name");
    EXPECT_EQ(second.view.GetColumn(3)->GetName().ToStdString(), "Zip");
    EXPECT_EQ(second.view.GetColumn(2)->GetWidth(), 90);
    // Loading must create the model side of the columns as well as the view side, and the two
    // counts have to agree.
    EXPECT_EQ(second.model.GetColumnModelCount(), 3);
    EXPECT_EQ(second.view.GetLockedColumnCount(), 1);
    // Nothing above sets row headers directly; they are expected along with the locked column.
    EXPECT_TRUE(second.view.HasRowHeaders());
    EXPECT_EQ(second.view.GetFixedColumnCount(), 2);
    EXPECT_EQ(second.view.GetCellSelectionMode(), 2);
    EXPECT_FALSE(second.view.CanSortColumns());
    EXPECT_EQ(second.view.GetRowsDynamicHeightUnit(), kGridHeight_Lines);
    EXPECT_TRUE(second.view.HasColFooters());
    EXPECT_FALSE(second.view.IsColHeadersShown());
    EXPECT_EQ(second.view.GetHScrollBarMode(), kGridScrollBar_Auto);
    EXPECT_FALSE(second.view.IsHGridVisible());
    EXPECT_EQ(second.view.GetVGridColor().GetAutoOrBGRValue(), 0x0000FF);
    EXPECT_TRUE(second.view.GetGridFont().IsBold());
    EXPECT_EQ(second.view.GetGridFont().GetSize(), 14);
    EXPECT_EQ(second.view.GetBackgroundColor().Odd().GetAutoOrBGRValue(), 0xEEEEEE);
    EXPECT_TRUE(second.view.IsTransparentBack());
    EXPECT_EQ(second.view.GetColumnResizing(), kColumnResizing_Proportional);
    ASSERT_NE(second.view.GetDataStyle(kGridStyle_FontColor), nullptr);
    EXPECT_EQ(second.view.GetDataStyle(kGridStyle_FontFace), nullptr);
    EXPECT_NE(second.view.GetExtraProperties(), nullptr);

    VValueBag again;
    ASSERT_EQ(second.view.SaveToBag(again, kind), ovak::VE_OK);
    // Covers settings without a check of their own, such as the go-to-page flag: one that is saved
    // but lost in loading makes the texts differ. A setting that saving leaves out would be absent
    // from both texts, so a new setting also needs a direct check above.
    EXPECT_EQ(Xml(again), Xml(bag));
}

// Each block uses its own grid and a bag holding little more than the rule needs, so what is read
// back is either that rule or a default.
TEST(GridViewBag, LoadingRulesOfOlderAndPartialDescriptions)
{
    {
        SCOPED_TRACE("no bag_version: post-initialisation, one header line, legacy row height");
        DescribedGrid grid;
        VValueBag bag;
        // The bag has this one key and no version, which is what marks the description as an older
        // one. The plain number is taken as pixels.
        ASSERT_TRUE(bag.SetLong(G::row_height, 22));
        ASSERT_EQ(grid.view.LoadFromBag(bag), ovak::VE_OK);
        EXPECT_EQ(grid.controller.fPostInits, 1);
        EXPECT_EQ(grid.view.GetRowsDynamicHeight(kGridHeight_Pixels), 22);
        EXPECT_EQ(grid.view.GetRowsDynamicHeightUnit(), kGridHeight_Pixels);
        EXPECT_EQ(grid.view.GetHeadersDynamicHeightObject().GetUnit(), kGridHeight_Lines);
        EXPECT_EQ(grid.view.GetHeadersDynamicHeightObject().GetValue(kGridHeight_Lines), 1);
        // The selection mode read when the bag has none.
        EXPECT_EQ(grid.view.GetCellSelectionMode(), 3);
    }
    struct ScrollCase {
        bool shown;
        int32_t mode;   // -1: no mode key
        EGridScrollBarMode expected;
    };
    // Without a mode, the flag decides between hidden and shown. With a mode, the flag is ignored:
    // shown with mode 2 gives automatic, and not shown with mode 1 still gives a visible bar.
    for (ScrollCase c : {ScrollCase{false, -1, kGridScrollBar_Hidden}, ScrollCase{true, -1, kGridScrollBar_Shown},
                         ScrollCase{true, 2, kGridScrollBar_Auto}, ScrollCase{false, 1, kGridScrollBar_Shown}}) {
        SCOPED_TRACE(testing::Message() << "shown " << c.shown << " mode " << c.mode);
        DescribedGrid grid;
        VValueBag bag;
        // The version keeps the older-description rules out of these cases, which the count of 0
        // below confirms.
        ASSERT_TRUE(bag.SetLong(G::bag_version, 1));
        VValueBag* display = G::AddChildElement(bag, G::display);
        ASSERT_TRUE(display->SetBool(G::show_v_scrollbar.GetKey(), c.shown));
        // The key is left out altogether for -1, since a stored number would count as a mode.
        if (c.mode >= 0) {
            ASSERT_TRUE(display->SetLong(G::v_scrollbar_mode, c.mode));
        }
        ASSERT_EQ(grid.view.LoadFromBag(bag), ovak::VE_OK);
        EXPECT_EQ(grid.view.GetVScrollBarMode(), c.expected);
        EXPECT_EQ(grid.controller.fPostInits, 0);
    }
    {
        SCOPED_TRACE("repeated elements that must be alone are ignored");
        DescribedGrid grid;
        // Three sizes tell the outcomes apart: 30 if the font were left alone, 9 if an element
        // were loaded, and the default column size for the reset that is expected.
        grid.view.GetGridFont().SetSize(30);
        VValueBag bag;
        for (int i = 0; i < 2; ++i) {
            VValueBag* font = G::AddChildElement(bag, G::font);
            ASSERT_TRUE(font->SetLong(G::size, 9));
            VValueBag* grid_ = G::AddChildElement(bag, G::grid);
            // Both elements ask for hidden lines, so lines that remain visible mean that neither
            // was applied.
            VValueBag* h = G::AddChildElement(*grid_, G::h_grid_ovak);
            ASSERT_TRUE(h->SetBool(G::visible.GetKey(), false));
        }
        ASSERT_EQ(grid.view.LoadFromBag(bag), ovak::VE_OK);
        // Reset to the default column font, not loaded from either element.
        EXPECT_EQ(grid.view.GetGridFont().GetSize(), VGridFont::sDefaultColumnFont.GetSize());
        EXPECT_TRUE(grid.view.IsHGridVisible());
    }
    {
        SCOPED_TRACE("legacy grid lines");
        DescribedGrid grid;
        VValueBag bag;
        VValueBag* lines = G::AddChildElement(bag, G::grid);
        VValueBag* v = G::AddChildElement(*lines, G::v_grid);
        ASSERT_TRUE(v->SetBool(G::visible.GetKey(), false));
        // A toolbox colour whose RGBA value is the BGR value 0x0000FF: red.
        VString kind;
        ovak::VColor bgr(0, 0, 0xFF, 0);
        // The colour is saved into the grid line element itself, next to its visible flag, as the
        // older form has it.
        ASSERT_EQ(bgr.SaveToBag(*v, kind), ovak::VE_OK);
        ASSERT_EQ(grid.view.LoadFromBag(bag), ovak::VE_OK);
        EXPECT_FALSE(grid.view.IsVGridVisible());
        // The colour went in with blue at 0xFF and red at 0. Loading takes the number as BGR, so
        // the 0xFF ends up in red.
        EXPECT_EQ(grid.view.GetVGridColor().GetStaticValue().GetRed(), 0xFF);
    }
}

// ---- the "GRID" chunk ------------------------------------------------------

enum class Cut { Full, AfterGridColors, InFirstName };

// Builds a whole document in memory: a FORM of type LBOX holding the GRID chunk and, in the full
// form, the font and colour chunks after it. AfterGridColors matches neither branch below, so its
// record simply stops after the vertical colour.
std::vector<uint8_t> GridDocument(bool inBig, Cut inCut)
{
    Writer grid{inBig, {}};
    grid.N(2, 4);               // columns
    grid.N(22, 2);              // row height
    grid.N(0, 2);               // not used
    grid.N(1, 1);               // headers shown
    grid.N(1, 1);               // horizontal scroll bar
    grid.N(0, 1);               // vertical scroll bar
    grid.N(0, 1);               // not used
    grid.N(0, 1);               // sortable
    grid.N(2, 2);               // selection mode
    grid.N(0, 1);               // horizontal lines
    grid.N(1, 1);               // vertical lines
    // The two colours cover both meanings of the field: an ordinary BGR value here, and a negative
    // number for an automatic colour next.
    grid.N(0x0000FF, 4);        // horizontal colour (BGR: red)
    grid.N(uint32_t(-14), 4);   // vertical colour, automatic
    if (inCut == Cut::InFirstName) {
        grid.N(0, 1);
        // 400 characters of two bytes would need 800 bytes, and the chunk has two left.
        grid.N(400, 4);   // a name longer than the chunk
        grid.N('a', 2);
    } else if (inCut == Cut::Full) {
        grid.N(0, 1);   // rows movable
        // The three names fill the font face, font colour and background colour styles in that
        // order. The empty one must leave its style unset without shifting the third.
        grid.Str("aStyles");
        grid.Str("");
        grid.Str("aBack");
        grid.N(1, 4);   // fixed columns
        // This byte has to agree with the chunks appended below: it is 1 in the full form, the one
        // form that has them.
        grid.N(1, 1);   // font and colour chunks follow
    }
    Writer font{inBig, {}};
    font.N(3, 2);          // style sheet
    font.N(0, 2);          // font number
    font.N(14, 2);         // size
    font.N(1, 1);          // legacy bold
    font.N(0, 1);          // justification
    font.N(0xFF0000, 4);   // BGR: blue
    Writer back{inBig, {}};
    // Two background colours, of which the second is expected as the odd rows' colour. They differ
    // so that an exchange would show.
    back.N(0xFFFFFF, 4);
    back.N(0xEEEEEE, 4);

    Writer body{inBig, {}};
    body.Id("LBOX");
    body.Chunk("GRID", grid);
    // GFON has to come before GCLR, and both directly after GRID, since the grid's own reader goes
    // on to take them.
    if (inCut == Cut::Full) {
        body.Chunk("GFON", font);
        body.Chunk("GCLR", back);
    }
    Writer doc{inBig, {}};
    doc.Chunk("FORM", body);
    return doc.b;
}

struct ChunkRead {
    int32_t result = 0;
    int32_t nextId = 0;
};

// Reads the grid and then asks for the next chunk header. The id returned tells how far the reader
// went: the end mark means that nothing was left over.
ChunkRead ReadGrid(const std::vector<uint8_t>& inBytes, VGridView& ioView)
{
    ChunkRead out;
    OpenChunk chunk(inBytes);
    // EXPECT and not ASSERT, because the latter returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(chunk.FirstId(), IFF_MakeID("GRID"));
    out.result = ioView.ReadFromIFF(nullptr, chunk.Context());
    out.nextId = GetChunkHdr(chunk.Context());
    return out;
}

TEST(GridViewChunk, EitherByteOrderLoadsTheSameSettings)
{
    std::vector<std::string> described;
    for (bool big : {true, false}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        DescribedGrid grid;
        ChunkRead read = ReadGrid(GridDocument(big, Cut::Full), grid.view);
        ASSERT_EQ(read.result, kIFFOkay);
        // The end mark here proves that the font and colour chunks were consumed along with GRID.
        EXPECT_EQ(read.nextId, kIFFEndMark);
        VGridView& v = grid.view;
        // The number stored in the record. The document holds no column chunks, so it is kept
        // apart from the count of real columns.
        EXPECT_EQ(v.GetChunkColumnCount(), 2);
        EXPECT_EQ(v.GetRowsDynamicHeight(kGridHeight_Pixels), 22);
        EXPECT_TRUE(v.HasColHeaders());
        EXPECT_TRUE(v.IsColHeadersShown());
        EXPECT_FALSE(v.IsColFootersShown());
        // The chunk's scroll bar bytes are seen here as pending flags: 1 for the horizontal bar
        // sets its flag, 0 for the vertical one leaves it clear.
        EXPECT_TRUE(v.HasPendingFlag(ovak::VCellView::kCellPending_ShowHScrollBar));
        EXPECT_FALSE(v.HasPendingFlag(ovak::VCellView::kCellPending_ShowVScrollBar));
        EXPECT_FALSE(v.CanSortColumns());
        EXPECT_EQ(v.GetCellSelectionMode(), 2);
        EXPECT_FALSE(v.IsHGridVisible());
        EXPECT_TRUE(v.IsVGridVisible());
        EXPECT_EQ(v.GetHGridColor().GetStaticValue().GetRed(), 0xFF);
        // The value was written as an unsigned 32-bit number and must come back negative to be
        // recognised as automatic.
        EXPECT_EQ(v.GetVGridColor().GetAutomaticValue(), -14);
        EXPECT_FALSE(v.GetRowsMovable());
        ASSERT_NE(v.GetDataStyle(kGridStyle_FontFace), nullptr);
        // The empty name gives no data source at all, not a source with an empty name.
        EXPECT_EQ(v.GetDataStyle(kGridStyle_FontColor), nullptr);
        ASSERT_NE(v.GetDataStyle(kGridStyle_BackColor), nullptr);
        VString name;
        v.GetDataStyle(kGridStyle_BackColor)->GetExpression(name);
        EXPECT_EQ(name.ToStdString(), "aBack");
        EXPECT_EQ(v.GetFixedColumnCount(), 1);
        EXPECT_EQ(v.GetGridFont().GetStyleSheetId(), 3);
        EXPECT_EQ(v.GetGridFont().GetSize(), 14);
        EXPECT_TRUE(v.GetGridFont().IsBold());
        EXPECT_EQ(v.GetGridFont().GetDynamicColor().GetStaticValue().GetBlue(), 0xFF);
        EXPECT_EQ(v.GetBackgroundColor().Odd().GetAutoOrBGRValue(), 0xEEEEEE);
        // Both orders describe the same view.
        VValueBag bag;
        VString kind;
        ASSERT_EQ(v.SaveToBag(bag, kind), ovak::VE_OK);
        described.push_back(Xml(bag));
    }
    // A failed ASSERT leaves the test, so both texts are present here. Comparing them also catches
    // byte-order slips in fields that are saved but not checked above.
    EXPECT_EQ(described[0], described[1]);
}

TEST(GridViewChunk, RecordsCutShortOrDamaged)
{
    for (bool big : {true, false}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        {
            // An older record ends after the vertical grid colour.
            DescribedGrid grid;
            // These settings are changed beforehand to separate two rules. Fields absent from a
            // short record keep what the view had, here not movable and 4 fixed columns, whereas
            // the font goes back to the default and loses its 40.
            grid.view.SetRowsMovable(false);
            grid.view.SetFixedColumnCount(4);
            grid.view.GetGridFont().SetSize(40);
            ChunkRead read = ReadGrid(GridDocument(big, Cut::AfterGridColors), grid.view);
            EXPECT_EQ(read.result, kIFFOkay);
            EXPECT_FALSE(grid.view.GetRowsMovable());
            EXPECT_EQ(grid.view.GetFixedColumnCount(), 4);
            EXPECT_EQ(grid.view.GetDataStyle(kGridStyle_FontFace), nullptr);
            EXPECT_EQ(grid.view.GetGridFont().GetSize(), VGridFont::sDefaultColumnFont.GetSize());
            // This is the last field of the short record, so it shows that reading went right up
            // to the end.
            EXPECT_EQ(grid.view.GetVGridColor().GetAutomaticValue(), -14);
        }
        {
            // A name longer than its chunk is refused; what came before stays.
            DescribedGrid grid;
            ChunkRead read = ReadGrid(GridDocument(big, Cut::InFirstName), grid.view);
            EXPECT_EQ(read.result, kIFFShortChunk);
            // The fields ahead of the bad name are applied as they are read and are not undone by
            // the failure.
            EXPECT_EQ(grid.view.GetCellSelectionMode(), 2);
            EXPECT_EQ(grid.view.GetVGridColor().GetAutomaticValue(), -14);
            EXPECT_EQ(grid.view.GetDataStyle(kGridStyle_FontFace), nullptr);
            // After the refusal the context can still move on and finds the end of the form, so
            // the failed record does not spoil reading what comes next.
            EXPECT_EQ(read.nextId, kIFFEndMark);
        }
    }
}

// ---- settings copy and user geometry --------------------------------------

TEST(GridViewTemplate, CopiesSettingsNotColumns)
{
    // The source has columns, a style array and a resizing mode precisely because these must not
    // arrive in the copy.
    DescribedGrid model, copy;
    AddNamedColumn(model.view, "A", 50);
    AddNamedColumn(model.view, "B", 50);   // one column always scrolls
    model.view.SetLockedColumnCount(1);
    model.view.SetCellSelectionMode(1);
    model.view.SetRowsDynamicHeight(40, kGridHeight_Pixels);
    model.view.SetVScrollBarsMode(kGridScrollBar_Auto, true, false);
    model.view.SetVGridVisible(false);
    model.view.GetGridFont().SetItalic(true);
    // Row moving is not switched off anywhere here; the copy must refuse it as a result of being
    // hierarchical.
    model.view.SetHierarchical(true);
    model.view.SetColumnResizing(kColumnResizing_Proportional);
    VRefPtr<VGridDataArray> colors(VGridData::CreateGridDataArray(VString("aColors"), 10), false);
    model.view.SetDataStyle(kGridStyle_FontColor, colors.Get());

    copy.view.ApplyTemplate(&model.view);
    // The locked count is copied as a setting even though the copy has no columns yet.
    EXPECT_EQ(copy.view.GetLockedColumnCount(), 1);
    EXPECT_EQ(copy.view.GetCellSelectionMode(), 1);
    EXPECT_EQ(copy.view.GetRowsDynamicHeight(kGridHeight_Pixels), 40);
    EXPECT_EQ(copy.view.GetVScrollBarMode(), kGridScrollBar_Auto);
    EXPECT_FALSE(copy.view.IsVGridVisible());
    EXPECT_TRUE(copy.view.GetGridFont().IsItalic());
    EXPECT_TRUE(copy.view.IsHierarchical());
    EXPECT_FALSE(copy.view.CanMoveRows());   // never while hierarchical
    EXPECT_EQ(copy.view.GetColumnCount(), 0);
    EXPECT_EQ(copy.view.GetDataStyle(kGridStyle_FontColor), nullptr);
    // The source was set to proportional, so finding the legacy mode shows that the resizing mode
    // is not part of a template.
    EXPECT_EQ(copy.view.GetColumnResizing(), kColumnResizing_Legacy);
}

// A parse error is recorded as a test failure and the value is returned anyway, so the caller
// checks for an object before using it.
ovak::VJSONValue Parse(const char* inText)
{
    ovak::VJSONValue value;
    EXPECT_EQ(ovak::VJSONImporter::ParseString(VString(inText), value), ovak::VE_OK);
    return value;
}

// Lists the names in their current order, which turns a check of moved columns into one
// comparison.
std::vector<std::string> Names(const VGridView& inView)
{
    std::vector<std::string> names;
    for (int32_t i = 1; i <= inView.GetColumnCount(); ++i)
        names.push_back(inView.GetColumn(i)->GetName().ToStdString());
    return names;
}

// Collects the geometry of one grid, applies hand-written geometries to fresh grids, and finally
// applies the collected one to its own grid.
TEST(GridViewGeometry, CollectedAndApplied)
{
    DescribedGrid grid;
    AddNamedColumn(grid.view, "A", 50);
    AddNamedColumn(grid.view, "B", 60);
    AddNamedColumn(grid.view, "C", 70);
    ovak::VRefPtr<ovak::VJSONObject> collected(new ovak::VJSONObject, false);
    grid.view.CollectGeometry(*collected);
    // Starts as the opposite of the expected value, so that the false below must come from the
    // property.
    bool hidden = true;
    EXPECT_TRUE(collected->GetPropertyAsBool(VString("lb_headerhidden"), hidden));
    EXPECT_FALSE(hidden);
    const ovak::VJSONArray* list = collected->GetProperty(VString("lb_columns")).GetArray();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 3u);
    double pos = 0;
    EXPECT_TRUE(list->GetAtPtr(2)->GetObject()->GetPropertyAsNumber(VString("lb_colPos"), pos));
    // Array entries count from 0 and column positions from 1, so entry 2 describes the column at
    // position 3.
    EXPECT_EQ(pos, 3);

    struct Case {
        const char* what;
        const char* json;
        std::vector<std::string> order;
        int16_t widthOfA;
        bool headersShown;
    };
    // Entries are applied in turn, each to the order left by the one before. In the second case,
    // moving C to 1 gives C, A, B, and moving it to 2 then gives A, C, B. In the last, A moves to
    // 2 although its width is unusable, while the number 7 and the unknown Z change nothing. Those
    // two still count as entries: three entries match three columns, so the list is not rejected
    // like the shorter one.
    const Case cases[] = {
        {"move, resize, hide headers",
         R"({"lb_columns":[{"lb_colName":"A","lb_colWidth":80,"lb_colPos":3},{"lb_colName":"B"},{"lb_colName":"C"}],
             "lb_headerhidden":true})",
         {"B", "C", "A"},
         80,
         false},
        {"a column named twice moves twice, the second position wins",
         R"({"lb_columns":[{"lb_colName":"C","lb_colPos":1},{"lb_colName":"C","lb_colPos":2},{"lb_colName":"A"}]})",
         {"A", "C", "B"},
         50,
         true},
        {"one column fewer changes no column but still applies the flags",
         R"({"lb_columns":[{"lb_colName":"A","lb_colWidth":99},{"lb_colName":"B"}],"lb_headerhidden":true})",
         {"A", "B", "C"},
         50,
         false},
        {"values of the wrong types are skipped entry by entry",
         R"({"lb_columns":[{"lb_colName":"A","lb_colWidth":"wide","lb_colPos":2},7,{"lb_colName":"Z","lb_colPos":1}]})",
         {"B", "A", "C"},
         50,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh grid for each case, since the moves and widths of one would change the starting
        // order of the next.
        DescribedGrid g;
        AddNamedColumn(g.view, "A", 50);
        AddNamedColumn(g.view, "B", 60);
        AddNamedColumn(g.view, "C", 70);
        ovak::VJSONValue json = Parse(c.json);
        ASSERT_NE(json.GetObject(), nullptr);
        g.view.ApplyGeometry(*json.GetObject());
        EXPECT_EQ(Names(g.view), c.order);
        // Found by name, because A may have moved.
        EXPECT_EQ(g.view.GetColumn(g.view.GetColumnByName(VString("A")))->GetWidth(), c.widthOfA);
        EXPECT_EQ(g.view.IsColHeadersShown(), c.headersShown);
    }
    // Applying what was collected from a grid with headers shows them.
    grid.view.ShowColHeaders(false);
    grid.view.ApplyGeometry(*collected);
    EXPECT_TRUE(grid.view.IsColHeadersShown());
}

}   // namespace
