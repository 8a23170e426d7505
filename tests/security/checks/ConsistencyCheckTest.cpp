// The consistency check of the two sets: each problem of the table (users
// 1 and 2 missing, IDs out of their ranges, names in both sets, members that
// are the group itself or nobody) is reported as an error when checking and
// as a warning once repaired, with its two names; a repaired set checks
// clean. Renaming clears names that have a meaning of their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "opening/chain/V8ZMaintenanceServices.h"
#include "security/VSecurityManager.h"

using namespace ovak;

namespace {

struct Report {
    int32_t fKind;
    int32_t fItem;
    std::string fName, fName2;
    bool operator==(const Report&) const = default;
};

class RecordingTools : public GenericDataTools {
public:
    void ReportProblem(EProblemKind inKind, int32_t inList, int32_t inItem,
                       const std::vector<VString>& inValues) override
    {
        EXPECT_EQ(inList, 8020);
        fReports.push_back({inKind, inItem, inValues.size() > 0 ? inValues[0].ToStdString() : "",
                            inValues.size() > 1 ? inValues[1].ToStdString() : ""});
    }
    std::vector<Report> fReports;
};

// A binary database's sets with one of each problem.
VRefPtr<VSecurityManager> Broken()
{
    auto manager = AdoptRef(new VSecurityManager(false));
    manager->_CreateDefaultUsersIfNeeded();
    EXPECT_TRUE(manager->_AddUser(3, VString("Ann"), VString(), 0));
    EXPECT_TRUE(manager->_AddUser(-12, VString("ann"), VString(), 0));   // the same name in both sets
    EXPECT_TRUE(manager->_AddUser(-5, VString("Low"), VString(), 0));    // above -11
    EXPECT_TRUE(manager->_AddGroup(15001, VString("Sales"), {3, 15001, 77}));
    manager->GetDesignProvider()->GetUsers()->RemoveAndRelease(2);
    return manager;
}

TEST(ConsistencyCheck, EachProblemIsReportedThenRepaired)
{
    VRefPtr<VSecurityManager> manager = Broken();
    RecordingTools check;
    EXPECT_EQ(manager->SanityCheck(false, &check), 1);
    const std::string admin = VSecurityManager::GetDefaultUserName(2).ToStdString();
    const std::vector<Report> errors = {
        {1, 2, admin, ""},     {1, 11, "-5", "Low>-11"}, {1, 4, "-12", "3"},
        {1, 6, "77", "15001"}, {1, 6, "15001", "15001"},
    };
    for (const Report& r : errors)
        EXPECT_NE(std::find(check.fReports.begin(), check.fReports.end(), r), check.fReports.end())
            << r.fItem << " " << r.fName << " " << r.fName2;
    EXPECT_EQ(check.fReports.size(), errors.size());
    // Nothing changed by the check alone.
    EXPECT_TRUE(manager->Exists(-12));

    RecordingTools repair;
    EXPECT_EQ(manager->SanityCheck(true, &repair), 1);
    EXPECT_EQ(repair.fReports.size(), errors.size());
    for (const Report& r : repair.fReports)
        EXPECT_EQ(r.fKind, GenericDataTools::kProblem_Warning);
    EXPECT_NE(std::find(repair.fReports.begin(), repair.fReports.end(), Report{0, 7, admin, ""}),
              repair.fReports.end());
    EXPECT_TRUE(manager->Exists(2));
    EXPECT_FALSE(manager->Exists(-12));
    EXPECT_FALSE(manager->Exists(-5));
    std::set<int32_t> members;
    (void)manager->GetGroupMembers(15001, members);
    EXPECT_EQ(members, (std::set<int32_t>{3}));
    RecordingTools again;
    EXPECT_EQ(manager->SanityCheck(false, &again), 0);
    EXPECT_TRUE(again.fReports.empty());
    // Without a design set the check answers -1.
    EXPECT_EQ(VSecurityManager::ConsistencyCheck(nullptr, nullptr, false, &again), -1);
    EXPECT_EQ(VSecurityManager::ConsistencyCheck(manager->GetAdminProvider(), nullptr, false, nullptr), -1);
}

TEST(ConsistencyCheck, NamesOfTheirOwnMeaningAreRenamed)
{
    auto manager = AdoptRef(new VSecurityManager(true));
    manager->_CreateDefaultUsersIfNeeded();
    ASSERT_TRUE(manager->_AddGroup(15001, VString("*"), {}));
    ASSERT_TRUE(manager->_AddUser(5, VString("designer_1"), VString(), 0));
    ASSERT_TRUE(manager->_AddUser(6, VString("x"), VString(), 0));
    // User 1 goes by an alias; another user took the keyword's name.
    ASSERT_TRUE(manager->GetDesignProvider()->GetUsers()->Rename(1, VString("Boss")));
    ASSERT_TRUE(manager->GetDesignProvider()->GetUsers()->Rename(6, VString("Designer")));
    EXPECT_TRUE(manager->RenameBadStuff());
    VString name;
    ASSERT_TRUE(manager->GetGroupNameByID(15001, name));
    EXPECT_EQ(name.ToStdString(), "star_1");
    ASSERT_TRUE(manager->GetUserNameByID(6, name));
    EXPECT_EQ(name.ToStdString(), "designer_2");   // designer_1 is taken
    ASSERT_TRUE(manager->GetUserNameByID(1, name));
    EXPECT_EQ(name.ToStdString(), "Boss");
    EXPECT_FALSE(manager->RenameBadStuff());
}

}   // namespace
