// Field values in their stored form: cells copied and moved (as when the
// rows of a replication batch grow) keep their bytes, short texts included,
// and bind the same text they were made with; a value bound without its
// cell binds what its cell would.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/VBlob.h"
#include "platform/core/VError.h"
#include "platform/core/VTime.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/detail/DB8ZSql.h"

namespace ovak::test {
namespace {

using db8z::Cell;

Cell TextCell(const std::u16string& inText)
{
    Cell cell;
    cell.fKind = Cell::kText16;
    cell.Own(inText.data(), inText.size() * 2);
    return cell;
}

std::u16string TextOf(const Cell& inCell)
{
    return std::u16string(static_cast<const char16_t*>(inCell.Data()), inCell.fSize / 2);
}

// What SQLite holds once the cell is bound: SELECT ? gives it back.
std::string Bound(sqlite3* inDB, const Cell& inCell)
{
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(inDB, "SELECT ?", -1, &st, nullptr), SQLITE_OK);
    EXPECT_EQ(db8z::BindCell(st, 1, inCell), VE_OK);
    std::string out;
    if (sqlite3_step(st) == SQLITE_ROW) {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(st, 0));
        out.assign(bytes != nullptr ? bytes : "", size_t(sqlite3_column_bytes(st, 0)));
    }
    sqlite3_finalize(st);
    return out;
}

TEST(EngineCells, CellsInAGrowingVectorKeepTheirShortAndLongTexts)
{
    // Texts from one unit up to well past the size kept inside a string
    // object, each cell pushed into a vector that grows (no reserve), then
    // the whole vector copied and moved.
    std::vector<std::u16string> texts;
    for (size_t n = 1; n <= 24; ++n)
        texts.push_back(std::u16string(n, char16_t(u'a' + n % 26)));
    texts.push_back(u"Cy");
    texts.push_back(u"\u00e9t\u00e9");   // not ASCII: bound as UTF-16
    std::vector<Cell> cells;
    for (const auto& t : texts)
        cells.push_back(TextCell(t));
    std::vector<Cell> copied = cells;
    std::vector<Cell> moved = std::move(cells);
    Cell assigned;
    assigned = copied[1];
    Cell taken(std::move(copied[2]));

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(TextOf(moved[i]), texts[i]);
        if (i != 2) {
            EXPECT_EQ(TextOf(copied[i]), texts[i]);
        }
        std::string utf8;
        for (char16_t u : texts[i])
            utf8 += u < 0x80 ? std::string(1, char(u)) : u == u'\u00e9' ? std::string("\xc3\xa9") : std::string("?");
        EXPECT_EQ(Bound(db, moved[i]), utf8);
    }
    EXPECT_EQ(TextOf(assigned), texts[1]);
    EXPECT_EQ(TextOf(taken), texts[2]);
    sqlite3_close(db);
}

TEST(EngineCells, ACellOfATextInPlaceReadsTheTextItDoesNotOwn)
{
    const std::u16string text = u"Anna";
    Cell cell;
    cell.fKind = Cell::kText16;
    cell.fInPlace = text.data();
    cell.fSize = text.size() * 2;
    EXPECT_FALSE(cell.OwnsData());
    Cell copy = cell;   // still the caller's text
    EXPECT_EQ(copy.Data(), text.data());
    copy.Own(u"Bob", 6);
    EXPECT_TRUE(copy.OwnsData());
    EXPECT_EQ(TextOf(copy), u"Bob");
    EXPECT_EQ(TextOf(cell), u"Anna");
}

// The kind and the quoted form of what a statement's two parameters hold,
// or the error number of the binding that failed.
std::string BothBound(sqlite3* inDB, int16_t inType, const VValueSingle* inValue, size_t inRoom)
{
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(inDB, "SELECT typeof(?1) || ':' || quote(?1), typeof(?2) || ':' || quote(?2)", -1, &st,
                                 nullptr),
              SQLITE_OK);
    std::vector<char> bytesA(inRoom + 1), bytesB(inRoom + 1);
    db8z::TextRoom roomA{bytesA.data(), inRoom}, roomB{bytesB.data(), inRoom};
    Cell made, spare;
    VError viaCell = db8z::MakeCell(inType, inValue, true, made);
    if (viaCell == VE_OK)
        viaCell = db8z::BindCell(st, 1, made, &roomA);
    const VError direct = db8z::BindFieldValue(st, 2, inType, inValue, &roomB, spare);
    std::string out;
    if (viaCell != VE_OK || direct != VE_OK) {
        out = "error " + std::to_string(ErrorNumber(viaCell)) + " / " + std::to_string(ErrorNumber(direct));
    } else if (sqlite3_step(st) == SQLITE_ROW) {
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        out += " | ";
        out += reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    }
    sqlite3_finalize(st);
    VErrorContext::Current().Clear();
    return out;
}

TEST(EngineCells, AValueBoundWithoutItsCellBindsWhatItsCellWould)
{
    // Every field type with a value of its kind, nulls, texts that fit the
    // room, do not, or are not ASCII, and values of another kind than the
    // field's (turned as the cell turns them, or refused alike).
    auto nullLong = std::make_unique<VLong>(0);
    nullLong->SetNull(true);
    const std::string longText(40, 'x');
    const unsigned char blobBytes[] = {0, 1, 2, 0xFF};
    struct Case {
        int16_t type;
        std::unique_ptr<VValueSingle> value;
        std::string expected;   // what both bind
    };
    std::vector<Case> cases;
    auto add = [&](int16_t inType, VValueSingle* inValue, std::string inExpected) {
        cases.push_back(Case{inType, std::unique_ptr<VValueSingle>(inValue), std::move(inExpected)});
    };
    add(DB8Z_Bool, new VBoolean(true), "integer:1");
    add(DB8Z_Bool, new VBoolean(false), "integer:0");
    add(DB8Z_Byte, new VByte(200), "integer:200");
    add(DB8Z_Word, new VWord(-7), "integer:-7");
    add(DB8Z_Long, new VLong(123456), "integer:123456");
    add(DB8Z_Long8, new VLong8(int64_t(1) << 40), "integer:1099511627776");
    add(DB8Z_SubTableKey, new VLong(9), "integer:9");
    add(DB8Z_Real, new VReal(2.5), "real:2.5");
    add(DB8Z_Float, new VFloat(0.25f), "real:0.25");
    add(DB8Z_Real, new VLong(3), "real:3.0");
    add(DB8Z_Time, new VTime(86400000), "integer:86400000");
    add(DB8Z_Duration, new VDuration(1500), "integer:1500");
    add(DB8Z_String, new VString("Anna"), "text:'Anna'");
    add(DB8Z_Text, new VString(longText.c_str()), "text:'" + longText + "'");
    add(DB8Z_String, new VString(u"\u00e9t\u00e9"), "text:'\xc3\xa9t\xc3\xa9'");
    add(DB8Z_String, new VString(""), "text:''");
    add(DB8Z_String, new VLong(42), "text:'42'");
    add(DB8Z_Blob, new VBlobWithPtr(blobBytes, sizeof blobBytes), "blob:X'000102FF'");
    add(DB8Z_Blob, new VBlobWithPtr(), "null:NULL");
    add(DB8Z_Blob, new VLong(1),
        "error " + std::to_string(DB8Z_ERR_VALUE_KIND) + " / " + std::to_string(DB8Z_ERR_VALUE_KIND));
    add(DB8Z_Object, new VString("{}"), "blob:X'7B7D'");
    add(DB8Z_Long, nullLong.release(), "null:NULL");
    add(int16_t(999), new VLong(1),
        "error " + std::to_string(DB8Z_ERR_INVALID_FIELD_TYPE) + " / " + std::to_string(DB8Z_ERR_INVALID_FIELD_TYPE));
    add(DB8Z_Long, nullptr, "null:NULL");

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    for (size_t room : {size_t(0), size_t(8), size_t(512)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.expected + ", room " + std::to_string(room));
            const std::string both = c.expected.rfind("error", 0) == 0 ? c.expected : c.expected + " | " + c.expected;
            EXPECT_EQ(BothBound(db, c.type, c.value.get(), room), both);
        }
    }
    sqlite3_close(db);
}

}  // namespace
}  // namespace ovak::test
