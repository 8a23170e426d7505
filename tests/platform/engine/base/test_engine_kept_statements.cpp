// A statement a caller keeps between its runs of one text (the change of a
// save run for every record): taken again while the connection's cache
// holds it, prepared again once the cache has finalized statements, and
// never taken by another connection.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "EngineFixture.h"
#include "platform/engine/detail/DB8ZSql.h"

namespace ovak::test {
namespace {

TEST_F(EngineTest, AKeptStatementIsTakenAgainUntilTheCacheFinalizesStatements)
{
    VError err = VE_OK;
    auto conn = db8z::Connection::Open(fDir + "/kept.db", true, true, err);
    ASSERT_TRUE(conn) << err;
    ASSERT_EQ(conn->Exec("CREATE TABLE t (v INTEGER)"), VE_OK);
    const std::string insert = "INSERT INTO t (v) VALUES (?)";
    auto run = [&](db8z::Connection& ioConn, db8z::Connection::Kept& ioKept, int inValue) {
        sqlite3_stmt* st = ioConn.PrepareKept(insert, ioKept, err, false);
        EXPECT_NE(st, nullptr);
        if (st == nullptr)
            return st;
        sqlite3_bind_int(st, 1, inValue);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_reset(st);
        return st;
    };
    db8z::Connection::Kept kept;
    sqlite3_stmt* first = run(*conn, kept, 1);
    const uint64_t stamp = kept.fStamp;
    EXPECT_EQ(kept.fStmt, first);
    EXPECT_FALSE(kept.fRead);
    EXPECT_EQ(run(*conn, kept, 2), first);
    EXPECT_EQ(conn->Prepare(insert, err, false), first) << "the kept statement is the cache's";

    // Enough other texts for the cache to finalize what it holds: the kept
    // statement is prepared again under a new stamp.
    for (int i = 0; i < 300; ++i)
        ASSERT_NE(conn->Prepare("SELECT " + std::to_string(i), err), nullptr);
    run(*conn, kept, 3);
    EXPECT_NE(kept.fStamp, stamp);

    // Another connection does not take it, though its cache holds that text.
    auto other = db8z::Connection::Open(fDir + "/kept.db", true, false, err);
    ASSERT_TRUE(other);
    db8z::Connection::Kept foreign = kept;
    run(*other, foreign, 4);
    EXPECT_NE(foreign.fStamp, kept.fStamp);
    EXPECT_NE(foreign.fStmt, kept.fStmt);
    other.reset();

    sqlite3_stmt* sum = conn->Prepare("SELECT group_concat(v) FROM t", err);
    ASSERT_NE(sum, nullptr);
    ASSERT_EQ(sqlite3_step(sum), SQLITE_ROW);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(sum, 0))), "1,2,3,4");
    sqlite3_reset(sum);
}

}   // namespace
}   // namespace ovak::test
