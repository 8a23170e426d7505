// Forms stored before the chunk format, as the editor's document reads
// them: a form of several pages (first byte 13) and a form that is the
// list of page 1, their groups, the records they hold taken into objects
// that pack in the current format, and damaged forms refused whole with
// the document left as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "forms/binary/VIFFDescriptionBags.h"
#include "forms/model/VLayoutObjectFontSpec.h"
#include "platform/mac/IFFChunks.h"
#include "tests/forms/support/LegacyRecords.h"
#include "values/EntryAttributes8Z.h"

using legacytest::Bytes;

namespace {

// The type codes of a chain, a group's members in braces.
std::string Types(LayoutObject* inFirst)
{
    std::string out;
    for (LayoutObject* o = inFirst; o != nullptr; o = o->GetNextObject()) {
        if (!out.empty())
            out += ' ';
        out += std::to_string(o->GetObjectType());
        if (o->IsGroup())
            out += '{' + Types(o->GetFirst()) + '}';
    }
    return out;
}

// Page 1: a variable, a group of a rectangle and a text, a field; page 2:
// a subform, a matrix and a picture.
Bytes TwoPageLists()
{
    Bytes lists;
    legacytest::AppendRecord(lists, 9, legacytest::VariableRecord("vTotal", 12, "###", 5, true, "&9"));
    legacytest::AppendRecord(lists, 18, legacytest::GroupRecord());
    legacytest::AppendRecord(lists, 2, legacytest::ShapeRecord(10, 10));
    legacytest::AppendRecord(lists, 5, legacytest::TextRecord("Title"));
    legacytest::AppendEnd(lists);
    legacytest::AppendRecord(lists, 1, legacytest::FieldRecord(1, 1, "", false));
    legacytest::AppendEnd(lists);
    legacytest::AppendRecord(lists, 11, legacytest::SubformRecord(0x1800, "List", "Detail"));
    legacytest::AppendRecord(lists, 19, legacytest::MatrixRecord(3, 2));
    legacytest::AppendRecord(lists, 10, legacytest::PictureRecord({1, 2, 3, 4}));
    legacytest::AppendEnd(lists);
    return lists;
}

}   // namespace

TEST(LayoutPacked, AFormOfSeveralPagesReadsItsListsAndPacksInTheCurrentFormat)
{
    const Bytes form = legacytest::MultiPageForm(2, TwoPageLists());
    VIFFLayoutContent doc;
    ASSERT_EQ(doc.ReadLayout(form.data(), form.size()), kIFFOkay);
    EXPECT_EQ(doc.GetLastPage(), 2);
    EXPECT_EQ(Types(doc.GetFirstObject(1)), "9 18{2 5} 1");
    EXPECT_EQ(Types(doc.GetFirstObject(2)), "11 19 10");
    EXPECT_EQ(doc.GetHeader().events, 0x1EBD3DFBu);

    auto* var = dynamic_cast<VarObject*>(doc.GetFirstObject(1));
    ASSERT_NE(var, nullptr);
    EXPECT_EQ(var->fVariable.ToStdString(), "vTotal");
    EXPECT_EQ(var->fNumProc, 17);
    EXPECT_EQ(var->fEntryFilter.ToStdString(), "&9");
    EXPECT_EQ(var->fDefaultValue.ToStdString(), "dflt");
    ASSERT_NE(var->fDescriptions.GetAttributes(), nullptr);
    EXPECT_EQ((*var->fDescriptions.GetAttributes())->choiceList, 7);
    ASSERT_TRUE(var->fDescriptions.font);
    ovak::VLayoutObjectFontSpec font;
    ovak::binaryform::FontSpecFromBag(*var->fDescriptions.font, font);
    EXPECT_EQ(font.GetSize(), 12);
    EXPECT_EQ(font.GetStyleSheetID(), -1);
    // Unnamed objects take the names of their kinds, numbered by the
    // form's counters.
    for (int16_t page = 1; page <= 2; ++page)
        for (LayoutObjectIterator it(doc.GetFirstObject(page), false, true, true); it.GetCurrent() != nullptr;
             it.Advance())
            EXPECT_FALSE(it.GetCurrent()->GetName().IsEmpty());
    for (int type : {1, 2, 5, 9, 10, 11, 18, 19})
        EXPECT_EQ(doc.GetNameCounters()[size_t(type)], 1) << type;

    auto* group = doc.GetFirstObject(1)->GetNextObject();
    EXPECT_EQ(group->GetFirst()->GetParent(), group);
    auto* text = dynamic_cast<TextObject*>(group->GetFirst()->GetNextObject());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText().ToStdString(), "Title");
    auto* subform = dynamic_cast<SubformObject*>(doc.GetFirstObject(2));
    ASSERT_NE(subform, nullptr);
    EXPECT_EQ(subform->fListForm.ToStdString(), "List");
    EXPECT_EQ(subform->fRowAction, 12);
    auto* matrix = dynamic_cast<MatrixObject*>(subform->GetNextObject());
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix->GetRows(), 3);

    // Packed in the current format, the form reads back the same chains.
    Bytes packed;
    ASSERT_EQ(doc.PackFormat(packed), kIFFOkay);
    ASSERT_GE(packed.size(), 4u);
    VIFFLayoutContent again;
    ASSERT_EQ(again.ReadLayout(packed.data(), packed.size()), kIFFOkay);
    EXPECT_EQ(Types(again.GetFirstObject(1)), "9 18{2 5} 1");
    EXPECT_EQ(Types(again.GetFirstObject(2)), "11 19 10");
    Bytes repacked;
    ASSERT_EQ(again.PackFormat(repacked), kIFFOkay);
    EXPECT_EQ(repacked, packed);
}

TEST(LayoutPacked, AnyOtherFirstByteMakesTheWholeFormTheListOfPageOne)
{
    Bytes list;
    legacytest::AppendRecord(list, 4, legacytest::ShapeRecord(0, 0));
    legacytest::AppendRecord(list, 6, legacytest::ShapeRecord(5, 5));
    VIFFLayoutContent doc;
    // Without an end record the list ends with the form.
    ASSERT_EQ(doc.ReadLayout(list.data(), list.size()), kIFFOkay);
    EXPECT_EQ(doc.GetLastPage(), 1);
    EXPECT_EQ(Types(doc.GetFirstObject(1)), "4 6");
    EXPECT_EQ(doc.GetFirstObject(0), nullptr);
    EXPECT_EQ(doc.GetHeader().events, 0u) << "the header is left as it was";
    // Any type code but the objects' ends the list; the form ends there.
    Bytes ended = list;
    legacytest::AppendRecord(ended, 77, {});
    ASSERT_EQ(doc.ReadLayout(ended.data(), ended.size()), kIFFOkay);
    EXPECT_EQ(Types(doc.GetFirstObject(1)), "4 6");
    // Bytes after the end are no packed form: the document stays.
    legacytest::AppendRecord(ended, 2, legacytest::ShapeRecord(9, 9));
    const Bytes junk{'J', 'U', 'N', 'K', 0, 0, 0, 4, 1, 2, 3, 4};
    for (const Bytes* bytes : {static_cast<const Bytes*>(&ended), &junk}) {
        EXPECT_EQ(doc.ReadLayout(bytes->data(), bytes->size()), kIFFNotIFF);
        EXPECT_EQ(Types(doc.GetFirstObject(1)), "4 6");
    }
}

TEST(LayoutPacked, DamagedFormsAreRefusedAndTheDocumentStaysAsItWas)
{
    auto withRecord = [](uint8_t inType, const Bytes& inRecord) {
        Bytes list;
        legacytest::AppendRecord(list, 2, legacytest::ShapeRecord(0, 0));
        legacytest::AppendRecord(list, inType, inRecord);
        legacytest::AppendEnd(list);
        return legacytest::MultiPageForm(1, list);
    };
    Bytes textPastTheEnd = legacytest::TextRecord("abc");
    legacytest::Put16(textPastTheEnd, 28, 400);
    Bytes picturePastTheEnd = legacytest::PictureRecord({1, 2});
    legacytest::Put32(picturePastTheEnd, 8, 0x7FFFFFF0);
    Bytes formatPastTheEnd = legacytest::VariableRecord("v", 12, "", 0, false);
    formatPastTheEnd.resize(43);
    formatPastTheEnd[42] = 200;
    Bytes deepGroups;
    for (int i = 0; i < 40; ++i)
        legacytest::AppendRecord(deepGroups, 18, legacytest::GroupRecord());
    struct Case {
        const char* label;
        Bytes form;
    } cases[] = {
        {"a text longer than the form", withRecord(5, textPastTheEnd)},
        {"a picture longer than the form", withRecord(10, picturePastTheEnd)},
        {"a variable's format past the form", withRecord(9, formatPastTheEnd)},
        {"a shape cut short", legacytest::MultiPageForm(1, Bytes{2, 0, 1, 2, 3, 4})},
        {"groups nested deeper than 32", legacytest::MultiPageForm(1, deepGroups)},
        {"a page count above the limit", legacytest::MultiPageForm(1001, {})},
        {"a page count cut short", Bytes{13, 0, 1}},
    };
    for (const Case& c : cases) {
        VIFFLayoutContent doc;
        auto* kept = new RectObject();
        kept->SetName(ovak::VString("kept"));
        doc.AppendObject(1, kept);
        EXPECT_EQ(doc.ReadLayout(c.form.data(), c.form.size()), kIFFBadForm) << c.label;
        EXPECT_EQ(doc.GetFirstObject(1), kept) << c.label;
        EXPECT_EQ(doc.GetLastPage(), 1) << c.label;
    }
}

// A group of no objects leaves the page, as the chunk reader leaves it:
// else it was packed as a group and read back as none, and the form packed
// differently the second time.
TEST(LayoutPacked, AnEmptyGroupLeavesThePage)
{
    Bytes lists;
    legacytest::AppendRecord(lists, 18, legacytest::GroupRecord());
    legacytest::AppendEnd(lists);
    legacytest::AppendRecord(lists, 2, legacytest::ShapeRecord(10, 10));
    legacytest::AppendEnd(lists);
    const Bytes form = legacytest::MultiPageForm(1, lists);
    VIFFLayoutContent doc;
    ASSERT_EQ(doc.ReadLayout(form.data(), form.size()), kIFFOkay);
    EXPECT_EQ(Types(doc.GetFirstObject(1)), "2");
    Bytes packed, again;
    ASSERT_EQ(doc.PackFormat(packed), kIFFOkay);
    VIFFLayoutContent read;
    ASSERT_EQ(read.ReadLayout(packed.data(), packed.size()), kIFFOkay);
    ASSERT_EQ(read.PackFormat(again), kIFFOkay);
    EXPECT_EQ(again, packed);
}

// The fuzz target's seeds of packed forms read whole, so that a run starts
// from forms the reader takes.
TEST(LayoutPacked, TheFuzzSeedsOfPackedFormsRead)
{
    struct Seed {
        const char* name;
        const char* page1;
    } seeds[] = {{"packed_pages", "9 18{2 5} 1"}, {"packed_list", "4 6 3 9"}};
    for (const Seed& s : seeds) {
        std::ifstream in(std::string(OVAK_SOURCE_DIR) + "/fuzz/seeds/layout_document/" + s.name, std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty()) << s.name;
        VIFFLayoutContent doc;
        ASSERT_EQ(doc.ReadLayout(bytes.data(), bytes.size()), kIFFOkay) << s.name;
        EXPECT_EQ(Types(doc.GetFirstObject(1)), s.page1) << s.name;
    }
}
