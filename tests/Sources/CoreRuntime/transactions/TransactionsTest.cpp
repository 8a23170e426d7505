// The transaction commands run as method text on a real engine base:
// levels with and without the nesting setting, validation and cancellation
// closing one or every level, OK after validation, and records saved in a
// cancelled transaction disappearing. Nesting is switched by the database's
// own setting, on a settings layer given to the fixture's database.
#include <gtest/gtest.h>

#include "../support/DataFixture.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseSettingKeys.h"
#include "toolbox/tasks/VPreferences.h"
#include "platform/core/VRefPtr.h"

namespace datatest {
namespace {

class TransactionsTest : public DataFixture {
protected:
    void TearDown() override
    {
        fDatabase.Get()->SetDatabaseSettings(nullptr);
        DataFixture::TearDown();
    }
    // Writes the nesting setting the way the database's settings hold it.
    void AllowNested(bool inAllowed)
    {
        const ovak::VDatabaseSettingKeys keys = ovak::db_GetSettingKeys();
        ASSERT_NE(keys.fAllowNestedTransactions, nullptr);
        if (fSettings.Get() == nullptr)
            fSettings = ovak::AdoptRef(new ovak::VPreferences());
        fSettings->SetValue(*keys.fAllowNestedTransactions, inAllowed);
        fDatabase.Get()->SetDatabaseSettings(fSettings.Get());
    }
    int Run(const char* inText) { return fHarness->Run(inText); }
    double Var(const char* inName) { return fHarness->Real(inName); }
    ovak::VRefPtr<ovak::VPreferences> fSettings;
};

TEST_F(TransactionsTest, WithoutNestingOneLevelClosedAtOnce)
{
    ASSERT_EQ(Run("Start transaction\n"
                  "Start transaction\n"
                  "vLevel:=Transaction level\n"
                  "vIn:=In transaction\n"
                  "OK:=0\n"
                  "Commit transaction\n"
                  "vOK:=OK\n"
                  "vAfter:=Transaction level\n"
                  "vOut:=In transaction\n"),
              0);
    EXPECT_EQ(Var("vLevel"), 1);
    EXPECT_TRUE(fHarness->Bool("vIn"));
    EXPECT_EQ(Var("vOK"), 1);
    EXPECT_EQ(Var("vAfter"), 0);
    EXPECT_FALSE(fHarness->Bool("vOut"));
}

TEST_F(TransactionsTest, WithNestingEachCallOneLevel)
{
    AllowNested(true);
    ASSERT_EQ(Run("Start transaction\n"
                  "Start transaction\n"
                  "vTwo:=Transaction level\n"
                  "Commit transaction\n"
                  "vOne:=Transaction level\n"
                  "Roll back transaction\n"
                  "vZero:=Transaction level\n"),
              0);
    EXPECT_EQ(Var("vTwo"), 2);
    EXPECT_EQ(Var("vOne"), 1);
    EXPECT_EQ(Var("vZero"), 0);
}

TEST_F(TransactionsTest, CancelWithoutNestingClosesEveryLevel)
{
    AllowNested(true);
    ASSERT_EQ(Run("Start transaction\nStart transaction\nStart transaction\n"), 0);
    EXPECT_EQ(fProcess->GetTransactionLevel(), 3);
    AllowNested(false);
    ASSERT_EQ(Run("Roll back transaction\nvLevel:=Transaction level\n"), 0);
    EXPECT_EQ(Var("vLevel"), 0);
}

TEST_F(TransactionsTest, ValidateOutsideTransactionSetsOK)
{
    ASSERT_EQ(Run("OK:=0\nCommit transaction\nvOK:=OK\nRoll back transaction\nvLevel:=Transaction level\n"), 0);
    EXPECT_EQ(Var("vOK"), 1);
    EXPECT_EQ(Var("vLevel"), 0);
}

TEST_F(TransactionsTest, CancelledRecordsAreGone)
{
    AddClient("Kept", 1, 1);
    ASSERT_EQ(Run("Start transaction\n"), 0);
    AddClient("Dropped", 2, 2);
    EXPECT_EQ(Table(kClients)->CountRecords(), 2);
    ASSERT_EQ(Run("vActive:=Current trans active\nRoll back transaction\n"), 0);
    EXPECT_TRUE(fHarness->Bool("vActive"));
    EXPECT_EQ(Table(kClients)->CountRecords(), 1);

    ASSERT_EQ(Run("Start transaction\n"), 0);
    AddClient("Committed", 3, 3);
    ASSERT_EQ(Run("Commit transaction\n"), 0);
    EXPECT_EQ(Table(kClients)->CountRecords(), 2);
}

}  // namespace
}  // namespace datatest
