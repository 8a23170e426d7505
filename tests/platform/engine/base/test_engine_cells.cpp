// Field values in their stored form: cells copied and moved (as when the
// rows of a replication batch grow) keep their bytes, short texts included,
// and bind the same text they were made with.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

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

}  // namespace
}  // namespace ovak::test
