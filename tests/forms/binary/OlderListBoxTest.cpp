// List boxes of the older layout in binary forms: their settings at the end
// of the frame chunk, their view and their column chunks become the
// description a current list box keeps, the same in either byte order; the
// grid loaded from that description has the columns with their headers,
// footers, fonts, formats, backgrounds and arrays; columns that end short
// and a list box without view leave the objects after them in place; the
// structure check sees their methods; damaged chunks refuse the form.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "forms/binary/VIFFFormReader.h"
#include "forms/records/VFormRecords.h"
#include "listbox/GridBagKeys.h"
#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridData.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridFooter.h"
#include "listbox/VGridFormat.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridView.h"
#include "platform/core/VValueBag.h"
#include "platform/mac/IFFChunks.h"
#include "tests/forms/support/BinaryFormChunks.h"
#include "tests/forms/support/BinaryFormRecords.h"

using namespace ovak;
using namespace binaryformtest;
namespace G = GridBagKeys;

namespace {

obj** Named(const std::vector<obj**>& inChain, const char* inName)
{
    for (obj** r : inChain)
        if ((*r)->name.ToStdString() == inName)
            return r;
    return nullptr;
}

std::string Xml(const VValueBag& inBag)
{
    std::string text;
    inBag.DumpXML(text, VString("listbox"), false);
    return text;
}

std::string ArrayName(const VGridColumn& inColumn)
{
    VString name;
    if (auto* data = dynamic_cast<const VGridDataArray*>(inColumn.GetDataSource()))
        data->GetName(name, 0);
    return name.ToStdString();
}

// The grid of a description, as the running list box builds it.
struct LoadedGrid {
    VGridModel model{nullptr};
    VGridView view{nullptr, &model};
    explicit LoadedGrid(const VValueBag& inListBox)
    {
        const VValueBag* element = G::ExactlyOneElement(inListBox, G::view);
        EXPECT_NE(element, nullptr);
        if (element != nullptr) {
            EXPECT_EQ(view.LoadFromBag(*element), VE_OK);
        }
    }
};

}   // namespace

TEST(OlderListBoxes, ReadIntoTheDescriptionOfACurrentListBoxInEitherByteOrder)
{
    std::vector<std::string> described;
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        int32_t error = 1;
        FormHolder holder{Read(OlderListBoxForm(big), &error)};
        ASSERT_NE(holder.form, nullptr) << error;
        const std::vector<obj**> chain = Chain(holder.form, 1);
        std::vector<std::string> names;
        for (obj** r : chain)
            names.push_back((*r)->name.ToStdString());
        // The objects after a list box whose columns end short, or that has
        // no view, are read as they come.
        EXPECT_EQ(names, (std::vector<std::string>{"people", "after", "short", "caption", "bare", "ring"}));

        obj** people = Named(chain, "people");
        ASSERT_NE(people, nullptr);
        ASSERT_EQ((*people)->type, kObjType_Listbox);
        const listboxobj& record = *ObjRecord<listboxobj>(people);
        EXPECT_EQ(record.variant, 34);   // an array list box
        EXPECT_EQ(record.dataSource.ToStdString(), "aSel");
        EXPECT_EQ(record.methodID, 70001);   // the 32-bit number replaces the 16-bit one
        EXPECT_TRUE(record.events.IsSet(1) && record.events.IsSet(33));
        EXPECT_FALSE(record.events.IsSet(2));
        EXPECT_EQ(record.flags & kObjFlag_Hidden, 0);
        ASSERT_NE(record.dragDrop, nullptr);
        EXPECT_EQ(record.dragDrop->fDraggable, 1);
        EXPECT_EQ(record.dragDrop->fDroppable, 0);

        ASSERT_NE(record.gridBag, nullptr);
        const VValueBag& bag = *record.gridBag;
        described.push_back(Xml(bag));
        int32_t value = 0;
        VString text;
        EXPECT_TRUE(bag.GetString(G::object_name, text));
        EXPECT_EQ(text.ToStdString(), "people");
        EXPECT_TRUE(bag.GetLong(G::data_kind.GetKey(), value));
        EXPECT_EQ(value, 0);
        const VValueBag* properties = bag.GetUniqueElement(VValueBag::StKey("object_properties"));
        ASSERT_NE(properties, nullptr);
        EXPECT_TRUE(properties->GetLong(VValueBag::StKey("visibility_mode"), value));
        EXPECT_EQ(value, 2);
        EXPECT_TRUE(properties->GetLong(VValueBag::StKey("linkID"), value));
        EXPECT_EQ(value, -1);
        int32_t dialect = 0;
        std::memcpy(&dialect, "dial", 4);   // raw, as stored
        EXPECT_TRUE(properties->GetLong(VValueBag::StKey("dialect"), value));
        EXPECT_EQ(value, dialect);
        const VValueBag* resizing = bag.GetUniqueElement(VValueBag::StKey("resizing"));
        ASSERT_NE(resizing, nullptr);
        EXPECT_TRUE(resizing->GetLong(VValueBag::StKey("horizontal"), value) && value == 1);
        EXPECT_TRUE(resizing->GetLong(VValueBag::StKey("vertical"), value) && value == 1);

        LoadedGrid grid(bag);
        VGridView& view = grid.view;
        ASSERT_EQ(view.GetColumnCount(), 2);
        EXPECT_EQ(view.GetFixedColumnCount(), 1);   // as stored, not grown by the columns read
        EXPECT_EQ(view.GetRowsDynamicHeight(kGridHeight_Pixels), 22);
        EXPECT_EQ(view.GetCellSelectionMode(), 2);
        EXPECT_FALSE(view.CanSortColumns());
        EXPECT_EQ(view.GetGridFont().GetSize(), 13);
        EXPECT_EQ(VGridDynamicColor::ToRGBA(view.GetBackgroundColor().GetOddColor()) & 0xFFFFFFu, 0xEEEEEEu);
        ASSERT_NE(view.GetDataStyle(kGridStyle_BackColor), nullptr);

        // Each font goes to what follows it: the header, the footer, then
        // the column.
        const VGridColumn& name = *view.GetColumn(1);
        EXPECT_EQ(name.GetName().ToStdString(), "cName");
        EXPECT_EQ(name.GetWidth(), 120);
        EXPECT_EQ(name.GetScript(), 70002);
        EXPECT_TRUE(name.GetScriptFlags().IsSet(1));
        EXPECT_EQ(ArrayName(name), "aNames");
        ASSERT_NE(name.GetHeader(), nullptr);
        EXPECT_EQ(name.GetHeader()->GetTitle().ToStdString(), "Name");
        EXPECT_EQ(name.GetHeader()->GetName().ToStdString(), "hName");
        VGridFont font;
        name.GetHeader()->GetFont(font);
        EXPECT_EQ(font.GetSize(), 10);
        EXPECT_TRUE(font.IsBold());
        ASSERT_NE(name.GetFooter(), nullptr);
        name.GetFooter()->GetFont(font);
        EXPECT_EQ(font.GetSize(), 11);
        name.GetFont(font, 0);
        EXPECT_EQ(font.GetSize(), 12);
        VGridFormat format;
        name.GetFormat(format, 0);
        EXPECT_EQ(format.GetNumericFormat().ToStdString(), "###0");
        VGridColor back;
        name.GetBackColor(back, 0);
        EXPECT_EQ(VGridDynamicColor::ToRGBA(back.GetEvenColor()) & 0xFFFFFFu, 0xAABBCCu);   // stored as BGR
        // Its choice and required list numbers.
        ASSERT_NE(name.GetMainCellDisplayer(), nullptr);
        EXPECT_EQ(name.GetMainCellDisplayer()->GetChoiceListID(), 5);
        EXPECT_EQ(name.GetMainCellDisplayer()->GetRequiredListID(), 6);

        // The second column takes nothing of the first one's parts.
        const VGridColumn& age = *view.GetColumn(2);
        EXPECT_EQ(age.GetName().ToStdString(), "cAge");
        EXPECT_EQ(age.GetWidth(), 60);
        EXPECT_EQ(ArrayName(age), "aAges");
        ASSERT_NE(age.GetHeader(), nullptr);
        EXPECT_TRUE(age.GetHeader()->GetTitle().IsEmpty());
        age.GetFont(font, 0);
        EXPECT_NE(font.GetSize(), 12);
        age.GetFooter()->GetFont(font);
        EXPECT_NE(font.GetSize(), 11);

        // Columns that end short keep those read; a list box without view
        // has no columns.
        const listboxobj& shortRecord = *ObjRecord<listboxobj>(Named(chain, "short"));
        ASSERT_NE(shortRecord.gridBag, nullptr);
        LoadedGrid shortGrid(*shortRecord.gridBag);
        ASSERT_EQ(shortGrid.view.GetColumnCount(), 1);
        EXPECT_EQ(shortGrid.view.GetColumn(1)->GetName().ToStdString(), "cOnly");
        EXPECT_EQ(ArrayName(*shortGrid.view.GetColumn(1)), "aNames");
        EXPECT_EQ(shortGrid.view.GetGridFont().GetSize(), 9);
        EXPECT_EQ(shortRecord.methodID, 0);
        const listboxobj& bare = *ObjRecord<listboxobj>(Named(chain, "bare"));
        ASSERT_NE(bare.gridBag, nullptr);
        EXPECT_EQ(G::ExactlyOneElement(*bare.gridBag, G::view), nullptr);
        ASSERT_NE(bare.dragDrop, nullptr);
        EXPECT_EQ(bare.dragDrop->fDraggable, 1);
    }
    ASSERT_EQ(described.size(), 2u);
    EXPECT_EQ(described[0], described[1]);
}

// The structure check reads the form whole and finds the list box's and
// its columns' methods.
TEST(OlderListBoxes, TheCheckSeesTheirMethods)
{
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        const std::vector<uint8_t> bytes = OlderListBoxForm(big, 4321);
        std::vector<VBinaryFormObject> objects;
        bool complete = false;
        ASSERT_TRUE(ReadBinaryFormObjects(bytes.data(), bytes.size(), nullptr, nullptr, objects, complete));
        EXPECT_TRUE(complete);
        ASSERT_EQ(objects.size(), 6u);
        EXPECT_EQ(objects[0].name.ToStdString(), "people");
        EXPECT_EQ(objects[0].kind, 37);
        EXPECT_EQ(objects[0].methodID, 70001);
        EXPECT_EQ(objects[0].variable.ToStdString(), "aSel");
        EXPECT_EQ(objects[0].columnMethods, std::vector<int32_t>{4321});
        EXPECT_EQ(objects[2].name.ToStdString(), "short");
        EXPECT_TRUE(objects[2].columnMethods.empty());
    }
}

// Damaged older list boxes refuse the form with the chunk reader's code,
// never reading past their chunk.
TEST(OlderListBoxes, DamagedChunksRefuseTheForm)
{
    auto form = [](bool inBig, const std::function<void(Writer&)>& inObjects) {
        Writer layo{inBig, {}};
        layo.Id("LAYO");
        Writer pages{inBig, {}};
        pages.N(1, 2);
        layo.Chunk("PAG#", pages);
        Writer page{inBig, {}};
        page.N(0, 2);
        layo.Chunk("PAGE", page);
        inObjects(layo);
        layo.Chunk("PAGE", page);
        Writer doc{inBig, {}};
        doc.Chunk("FORM", layo);
        return doc.b;
    };
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        // Event flags longer than the chunk.
        Writer overrun = OlderListBoxChunk(big, "lb", "a", 3);
        overrun.N(4000, 4);
        // A column cut inside its widths.
        Writer column{big, {}};
        column.Str("c");
        column.N(1, 1);
        column.N(0, 1);
        // A header whose title runs past its chunk.
        Writer header{big, {}};
        header.Str("h");
        header.Str("");
        header.N(1, 1);
        header.N(500, 4);
        struct Case {
            const char* what;
            std::vector<uint8_t> bytes;
            int32_t error;
        };
        const Case cases[] = {
            {"event flags overrun", form(big, [&](Writer& f) { f.Chunk("GDTL", overrun); }), kIFFBadIFF},
            {"column cut short",
             form(big,
                  [&](Writer& f) {
                      f.Chunk("GDTL", OlderListBoxChunk(big, "lb", "a", -1));
                      f.Chunk("GRID", OlderGrid(big, 1, false));
                      f.Chunk("GCLM", column);
                  }),
             kIFFShortChunk},
            {"header overrun",
             form(big,
                  [&](Writer& f) {
                      f.Chunk("GDTL", OlderListBoxChunk(big, "lb", "a", -1));
                      f.Chunk("GRID", OlderGrid(big, 1, false));
                      f.Chunk("GHDR", header);
                  }),
             kIFFShortChunk},
        };
        for (const Case& c : cases) {
            int32_t error = 0;
            FormHolder holder{Read(c.bytes, &error)};
            EXPECT_EQ(holder.form, nullptr) << c.what;
            EXPECT_EQ(error, c.error) << c.what;
        }
    }
}
