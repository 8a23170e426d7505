// The flat object records of the packed lists of older forms, byte by
// byte: what each reader takes at its offsets, how many bytes it answers
// for whole, short and cut records, and that lengths stored in a record
// (format, tip, entry attributes, filter, text, picture) never take the
// reader past the bytes it was given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "designlists/VTipRef.h"
#include "forms/binary/VIFFLegacyRecords.h"
#include "forms/model/VKeyNames.h"
#include "forms/model/VLayoutObjectDrawingSpec.h"
#include "forms/records/VDisplayFormat.h"
#include "tests/forms/support/LegacyRecords.h"
#include "values/EntryAttributes8Z.h"

namespace bf = ovak::binaryform;
using legacytest::Bytes;

namespace {

std::string FormatText(const BinaryUnion& inFormat)
{
    ovak::VString text;
    DisplayFormatToVString(inFormat, text);
    return text.ToStdString();
}

double BoundAsDouble(const borne& inBound)
{
    double value = 0;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&inBound) + 2, sizeof value);
    return value;
}

}   // namespace

// A 3D button's settings are the thirteen fields of its format, padded
// as the form packed from the record pads them when it is read: a record
// read once, packed and read again keeps its bytes.
TEST(LegacyRecords, A3DButtonRecordTakesTheThirteenFieldsOfItsSettings)
{
    const struct {
        int subtype;
        const char* format;
        const char* read;
    } cases[] = {
        {18, "", ";0;0;0;0;0;1;0;0;0;0;0;0"},
        {19, "Go", "Go;0;0;0;0;0;1;0;0;0;0;0;0"},
        {20, "Go;1;2", "Go;1;2;0;0;0;0;0;0;0;0;0;0"},
        {0, "###", "###"},   // not a 3D button: as stored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subtype);
        Bytes r = legacytest::VariableRecord("vButton", 10, c.format, 0, false);
        r[32] = uint8_t(c.subtype);
        bf::VariableChunk chunk;
        bf::LegacyEntry entry;
        ASSERT_EQ(bf::ReadLegacyVariable(r.data(), int32_t(r.size()), chunk, entry), int32_t(r.size()));
        EXPECT_EQ(FormatText(chunk.format), c.read);
        BinaryUnion again = chunk.format;
        bf::Pad3DButtonFormat(again);
        if (c.subtype != 0)
            EXPECT_EQ(FormatText(again), c.read) << "padded once for all";
    }
}

TEST(LegacyRecords, AVariableRecordGivesItsFieldsTipAttributesAndFilter)
{
    const Bytes r = legacytest::VariableRecord("vName", -10, "###", 12, true, "&9");
    bf::VariableChunk chunk;
    bf::LegacyEntry entry;
    ASSERT_EQ(bf::ReadLegacyVariable(r.data(), int32_t(r.size()), chunk, entry), int32_t(r.size()));
    EXPECT_EQ(chunk.frame.bounds.top, 10);
    EXPECT_EQ(chunk.frame.bounds.right, 120);
    EXPECT_EQ(chunk.variable.ToStdString(), "<>vName") << "a negative size marks an interprocess variable";
    EXPECT_EQ(entry.font.size, 10);
    EXPECT_EQ(entry.font.face, 1);
    EXPECT_EQ(entry.font.just, 1);
    EXPECT_FALSE(entry.font.name.IsEmpty());
    EXPECT_EQ(entry.foreground, 2);
    EXPECT_EQ(entry.background, 3);
    EXPECT_EQ(chunk.spellCheck, 1);
    EXPECT_EQ(chunk.methodNumber, 17);
    EXPECT_FALSE(chunk.current) << "the method number is the head's";
    EXPECT_EQ(chunk.fixedPrintFrame, 1);
    EXPECT_EQ(chunk.shortcutText.ToStdString(), "k");
    EXPECT_EQ(chunk.shortcutKey, int32_t(MacKeyCodeToKeyCode(40)));
    EXPECT_EQ(FormatText(chunk.format), "###");
    ASSERT_TRUE(chunk.tip);
    EXPECT_EQ(chunk.tip->GetNumber(), 12);
    EXPECT_EQ(chunk.events, uint64_t(DfltScriptFlags(0, 1)));
    EXPECT_EQ(chunk.events, 0x9801F0u) << "selector 0";
    EXPECT_EQ(chunk.entryFilter.ToStdString(), "&9");
    EXPECT_EQ(chunk.defaultValue.ToStdString(), "dflt");
    ASSERT_NE(entry.attributes, nullptr);
    const saisieatt& a = **entry.attributes;
    EXPECT_EQ(a.choiceList, 7);
    EXPECT_EQ(a.requiredList, 3);
    EXPECT_EQ(a.excludedList, 4);
    EXPECT_EQ(a.enterable, 1);
    EXPECT_EQ(a.verticalScrollBar, 0) << "byte 7 is cleared";
    EXPECT_DOUBLE_EQ(BoundAsDouble(a.maximum), 42.5) << "the 80-bit real becomes a double";
    int16_t year = 0;
    std::memcpy(&year, reinterpret_cast<const uint8_t*>(&a.minimum) + 2, 2);
    EXPECT_EQ(year, 1999) << "a date bound is kept as stored";
}

// A choice-list number that its flag says is ignored names no list, as the
// newer attributes record reads it: else it was packed as given and read
// back as none, so a form read and packed twice changed.
TEST(LegacyRecords, AnIgnoredChoiceListNumberNamesNoList)
{
    Bytes r = legacytest::VariableRecord("vName", 10, "###", 12, true);
    const Bytes attributes = legacytest::Attributes(42.5, "dflt");
    const auto at = std::search(r.begin(), r.end(), attributes.begin(), attributes.end());
    ASSERT_NE(at, r.end());
    at[2] = 0;   // the choice list's flag
    bf::VariableChunk chunk;
    bf::LegacyEntry entry;
    ASSERT_EQ(bf::ReadLegacyVariable(r.data(), int32_t(r.size()), chunk, entry), int32_t(r.size()));
    ASSERT_NE(entry.attributes, nullptr);
    EXPECT_EQ((**entry.attributes).hasChoiceList, 0);
    EXPECT_EQ((**entry.attributes).choiceList, -1);
    EXPECT_EQ((**entry.attributes).requiredList, 3) << "the other lists have no flag";
}

// A name ends at a NUL byte, as the name block and the formula of the form
// written from it read it: else a name of NULs was written as such and
// read back as none, and the form packed differently the second time.
TEST(LegacyRecords, AVariableRecordsNameEndsAtANulByte)
{
    const struct {
        std::string fStored;
        const char* fName;
    } cases[] = {{std::string("v\0x", 3), "v"}, {std::string("\0\0", 2), ""}, {"vTotal", "vTotal"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        const Bytes r = legacytest::VariableRecord(c.fStored, 10, "", 0, false);
        bf::VariableChunk chunk;
        bf::LegacyEntry entry;
        ASSERT_GT(bf::ReadLegacyVariable(r.data(), int32_t(r.size()), chunk, entry), 0);
        EXPECT_EQ(chunk.variable.ToStdString(), c.fName);
    }
}

TEST(LegacyRecords, AVariableRecordsNameIsCutToItsFieldAndItsEventsFollowTheSelector)
{
    Bytes r = legacytest::VariableRecord("aVeryLongVariableName", 12, "", 0, false);
    r[37] = 1;   // the other default events
    bf::VariableChunk chunk;
    bf::LegacyEntry entry;
    ASSERT_EQ(bf::ReadLegacyVariable(r.data(), int32_t(r.size()), chunk, entry), int32_t(r.size()));
    EXPECT_EQ(chunk.variable.ToStdString(), "aVeryLongVa");
    EXPECT_EQ(chunk.events, 0x9801FAu);
    EXPECT_EQ(entry.attributes, nullptr) << "the tip's word says none follow";
    EXPECT_FALSE(chunk.tip);
}

// Each record cut where a stored length reaches past the bytes given.
TEST(LegacyRecords, LengthsPastTheRecordAreDamagedAndNothingIsReadBeyond)
{
    const Bytes var = legacytest::VariableRecord("v", 12, "###", 12, true, "&9");
    const Bytes field = legacytest::FieldRecord(1, 1, "##", true);
    struct Case {
        const char* label;
        Bytes bytes;
        size_t keep;   // the bytes the reader is given
        bool isVariable;
    } cases[] = {
        {"a variable's format longer than the record", var, 44, true},
        {"a variable's attributes cut", var, 42 + 4 + 6 + 40, true},
        {"a variable's filter cut", var, var.size() - 3, true},
        {"a field's format longer than the record", field, 29, false},
        {"a field's attributes cut", field, 28 + 4 + 2 + 67, false},
    };
    for (const Case& c : cases) {
        // The bytes past what is given are poison: a reader that looked at
        // them would take them (the sanitizers catch the reads).
        Bytes given(c.bytes.begin(), c.bytes.begin() + std::ptrdiff_t(c.keep));
        int32_t used = 0;
        bf::LegacyEntry entry;
        if (c.isVariable) {
            bf::VariableChunk chunk;
            used = bf::ReadLegacyVariable(given.data(), int32_t(given.size()), chunk, entry);
        } else {
            bf::FieldChunk chunk;
            used = bf::ReadLegacyField(given.data(), int32_t(given.size()), chunk, entry);
        }
        EXPECT_EQ(used, bf::kLegacyDamaged) << c.label;
    }
}

TEST(LegacyRecords, ShortRecordsAnswerTheirSizeAndReadNothing)
{
    const Bytes shape = legacytest::ShapeRecord(10, 10);
    const Bytes var = legacytest::VariableRecord("v", 12, "", 0, false);
    const Bytes field = legacytest::FieldRecord(1, 1, "", false);
    const Bytes text = legacytest::TextRecord("hello");
    const Bytes matrix = legacytest::MatrixRecord(3, 4);
    const Bytes subform = legacytest::SubformRecord(0x0800, "L", "D");
    const Bytes picture = legacytest::PictureRecord({1, 2, 3});
    {
        bf::VariableChunk chunk;
        bf::LegacyEntry entry;
        EXPECT_EQ(bf::ReadLegacyVariable(var.data(), 41, chunk, entry), 41) << "skipped whole";
        EXPECT_EQ(chunk.frame.bounds.bottom, 0);
        EXPECT_TRUE(chunk.variable.IsEmpty());
    }
    {
        bf::FieldChunk chunk;
        bf::LegacyEntry entry;
        EXPECT_EQ(bf::ReadLegacyField(field.data(), 27, chunk, entry), 27) << "skipped whole";
        EXPECT_EQ(chunk.fieldNumber, 0);
    }
    {
        bf::TextChunk chunk;
        bf::LegacyFont font;
        int16_t colors[2];
        EXPECT_EQ(bf::ReadLegacyText(text.data(), 29, chunk, font, colors), 30);
        EXPECT_TRUE(chunk.text.IsEmpty());
    }
    {
        Rect bounds;
        bf::OldDrawing drawing;
        EXPECT_EQ(bf::ReadLegacyShape(shape.data(), 33, bounds, drawing), 34);
        EXPECT_EQ(bounds.bottom, 0);
    }
    {
        bf::MatrixChunk chunk;
        bf::OldDrawing drawing;
        EXPECT_EQ(bf::ReadLegacyMatrix(matrix.data(), 37, chunk, drawing), 38);
        EXPECT_EQ(chunk.rows, 2) << "the default counts stay";
    }
    {
        bf::SubformChunk chunk;
        EXPECT_EQ(bf::ReadLegacySubform(subform.data(), 47, chunk), 48);
        EXPECT_TRUE(chunk.listForm.IsEmpty());
    }
    {
        Rect bounds;
        std::vector<uint8_t> data;
        EXPECT_EQ(bf::ReadLegacyPicture(picture.data(), 11, bounds, data), 12);
        EXPECT_TRUE(data.empty());
    }
    {
        Rect bounds;
        EXPECT_EQ(bf::ReadLegacyGroup(picture.data(), 7, bounds), 8);
    }
}

TEST(LegacyRecords, AFieldRecordGivesItsNumbersFontFormatAndDefaultEvents)
{
    const Bytes r = legacytest::FieldRecord(2, 3, "##", true);
    bf::FieldChunk chunk;
    bf::LegacyEntry entry;
    ASSERT_EQ(bf::ReadLegacyField(r.data(), int32_t(r.size()), chunk, entry), int32_t(r.size()));
    EXPECT_EQ(chunk.frame.bounds.left, 20);
    EXPECT_EQ(chunk.tableNumber, 2);
    EXPECT_EQ(chunk.fieldNumber, 3);
    EXPECT_EQ(chunk.methodNumber, 23);
    EXPECT_EQ(chunk.fixedPrintFrame, 1);
    EXPECT_EQ(entry.font.size, 9);
    EXPECT_EQ(entry.font.face, 2);
    EXPECT_EQ(entry.foreground, 1);
    EXPECT_EQ(FormatText(chunk.format), "##");
    EXPECT_EQ(chunk.events, 0x9801F0u) << "a selector not 0";
    ASSERT_NE(entry.attributes, nullptr);
    EXPECT_DOUBLE_EQ(BoundAsDouble((*entry.attributes)->maximum), 1.25);
}

TEST(LegacyRecords, TextsShapesMatricesPicturesAndSubforms)
{
    {
        const Bytes r = legacytest::TextRecord("Hello");
        bf::TextChunk chunk;
        bf::LegacyFont font;
        int16_t colors[2];
        EXPECT_EQ(bf::ReadLegacyText(r.data(), int32_t(r.size()), chunk, font, colors), 36) << "30 + 5 padded";
        EXPECT_EQ(chunk.text.ToStdString(), "Hello");
        EXPECT_EQ(font.size, 14);
        EXPECT_EQ(font.face, 4);
        EXPECT_EQ(colors[0], 4);
        // A text longer than the record is not read; the answer says how
        // much the record claims, which the list reader refuses.
        Bytes cut(r.begin(), r.begin() + 32);
        EXPECT_EQ(bf::ReadLegacyText(cut.data(), int32_t(cut.size()), chunk, font, colors), 36);
        EXPECT_TRUE(chunk.text.IsEmpty());
        Bytes empty = legacytest::TextRecord("");
        EXPECT_EQ(bf::ReadLegacyText(empty.data(), int32_t(empty.size()), chunk, font, colors), 30);
    }
    {
        const Bytes r = legacytest::ShapeRecord(10, 20);
        Rect bounds;
        bf::OldDrawing drawing;
        EXPECT_EQ(bf::ReadLegacyShape(r.data(), int32_t(r.size()), bounds, drawing), 34);
        EXPECT_EQ(bounds.bottom, 60);
        EXPECT_EQ(drawing.lineWidth, 3);
        ovak::VLayoutObjectDrawingSpec spec;
        (void)bf::ConvertOldDrawing(drawing, false, spec);
        EXPECT_EQ(spec.GetLineWidth(), 3);
        EXPECT_EQ(spec.GetLineMode(), 1) << "a black line pattern";
        EXPECT_EQ(spec.GetFillMode(), 2) << "a black fill pattern";
    }
    {
        const Bytes r = legacytest::MatrixRecord(3, 4);
        bf::MatrixChunk chunk;
        bf::OldDrawing drawing;
        EXPECT_EQ(bf::ReadLegacyMatrix(r.data(), int32_t(r.size()), chunk, drawing), 38);
        EXPECT_EQ(chunk.rows, 3);
        EXPECT_EQ(chunk.columns, 4);
    }
    {
        const Bytes r = legacytest::PictureRecord({9, 8, 7});
        Rect bounds;
        std::vector<uint8_t> data;
        EXPECT_EQ(bf::ReadLegacyPicture(r.data(), int32_t(r.size()), bounds, data), 16);
        EXPECT_EQ(data, (std::vector<uint8_t>{9, 8, 7}));
        Bytes claims = r;
        legacytest::Put32(claims, 8, 1000);
        EXPECT_EQ(bf::ReadLegacyPicture(claims.data(), int32_t(claims.size()), bounds, data), bf::kLegacyDamaged);
        legacytest::Put32(claims, 8, -4);
        EXPECT_EQ(bf::ReadLegacyPicture(claims.data(), int32_t(claims.size()), bounds, data), bf::kLegacyDamaged);
        // The pad byte must lie within the record too.
        Bytes unpadded(r.begin(), r.end() - 1);
        EXPECT_EQ(bf::ReadLegacyPicture(unpadded.data(), int32_t(unpadded.size()), bounds, data), bf::kLegacyDamaged);
    }
    struct SubformCase {
        uint16_t legacy;
        uint16_t flags;
        uint8_t selection, rowAction, emptyAction;
    } subforms[] = {
        {0x1800, 0x1800, 0, 12, 14},   // entered in the list, with the double-click actions
        {0x0800, 0x1800, 0, 0, 0},
        {0x1400, 0x0000, 1, 30, 0},   // selectable, a double click shows the record
        {0xE000, 0xE000, 0, 0, 0},    // the print-frame bits stay
    };
    for (const SubformCase& c : subforms) {
        const Bytes r = legacytest::SubformRecord(c.legacy, "AListFormNameTooLong", "Detail");
        bf::SubformChunk chunk;
        EXPECT_EQ(bf::ReadLegacySubform(r.data(), int32_t(r.size()), chunk), 48);
        EXPECT_EQ(chunk.flags, c.flags) << std::hex << c.legacy;
        EXPECT_EQ(chunk.vertical, 1);
        EXPECT_EQ(chunk.selectionMode, c.selection);
        EXPECT_EQ(chunk.rowAction, c.rowAction);
        EXPECT_EQ(chunk.emptyAreaAction, c.emptyAction);
        EXPECT_EQ(chunk.table, 2);
        EXPECT_EQ(chunk.listForm.ToStdString(), "AListFormNameTo") << "cut to its 15 characters";
        EXPECT_EQ(chunk.detailForm.ToStdString(), "Detail");
    }
}
