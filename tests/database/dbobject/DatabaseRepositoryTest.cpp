// The database object over the repository of its methods as it sees it
// (VDBMethodRepository): the catalogue the repository edits through follows
// the database's method list, deletions of method code and forms go
// through it, and a repository that keeps no forms refuses to delete one.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/VDBMethodRepository.h"
#include "database/VFormList.h"
#include "database/VMethodList.h"
#include "platform/core/VError.h"
#include "platform/core/VRefPtr.h"

using namespace ovak;

namespace {

class PlainDatabase : public V8ZDatabase {};

// A repository of a binary kind: database methods by index, code deletions
// answered with a chosen error, no forms; it notes the catalogues given.
class NotingRepository : public VDBMethodRepository {
public:
    int32_t GetDatabaseMethodIDOfIndex(int16_t inIndex) override { return inIndex == 1 ? 41 : 0; }
    int16_t DeleteMethodCode(int32_t inID) override
    {
        fDeleted.push_back(inID);
        return fDeleteError;
    }
    void AttachMethodList(VMethodList* inList) override { fAttached.push_back(inList); }

    int16_t fDeleteError = 0;
    std::vector<int32_t> fDeleted;
    std::vector<VMethodList*> fAttached;
};

// A catalogue of named methods by ID; only what the database asks answers.
class NamedMethods : public VMethodList {
public:
    explicit NamedMethods(std::map<int32_t, std::string> inNames) : VMethodList(nullptr, true), fNames(inNames) {}
    VMethodInfo* RetainMethodInfo(int32_t) const override { return nullptr; }
    VMethodInfo* RetainMethodInfo(const VString&) const override { return nullptr; }
    int32_t GetMethodIDFromName(const VString& inName) const override
    {
        for (const auto& [id, name] : fNames)
            if (inName.ToStdString() == name)
                return id;
        return 0;
    }
    int32_t GetCount() const override { return int32_t(fNames.size()); }
    bool Remove(int32_t inID, V8ZUserLock*) override { return fNames.erase(inID) == 1; }
    bool GetMethodName(int32_t inID, VString& outName) const override
    {
        auto it = fNames.find(inID);
        if (it == fNames.end())
            return false;
        outName = VString(it->second.c_str());
        return true;
    }
    bool SetMethodName(int32_t, const VString&, V8ZUserLock*) override { return false; }
    bool AddMethod(int32_t, const VString&, VJSONObject*, V8ZUserLock*) override { return false; }
    bool SetMethodAttributes(int32_t, VJSONObject*, V8ZUserLock*) override { return false; }
    bool SetMethodTrashed(int32_t, const VString&, bool, V8ZUserLock*) override { return false; }
    void GetCompilerMethods(std::vector<int32_t>& outIDs) const override { outIDs.clear(); }
    bool ApplyFlagsToAllMethodsStartingWith(int32_t, bool, const VString&, std::vector<int32_t>*) override
    {
        return false;
    }
    bool HasAtLeastOneExportedMethod() const override { return false; }
    void GetRemoteMethods(std::vector<int32_t>& outIDs) const override { outIDs.clear(); }
    void GetRESTMethods(int16_t, std::vector<VMethodInfo*>& outInfos) const override { outInfos.clear(); }
    bool ClearRESTForTable(int16_t) override { return false; }
    void _Save() override {}
    VMethodInfo* RetainNthMethodInfo(int32_t) const override { return nullptr; }
    VMethodInfo* RetainExportedMethodInfo(int32_t&) const override { return nullptr; }

    std::map<int32_t, std::string> fNames;
};

class OneForm : public VFormList {
public:
    bool GetFormNameFromID(int32_t inID, VString& outName) const override
    {
        if (inID != 3)
            return false;
        outName = VString("Entry");
        return true;
    }
};

}  // namespace

TEST(DatabaseRepository, TheCatalogueFollowsTheMethodListAndIsForgottenFirst)
{
    VRefPtr<NotingRepository> repository = AdoptRef(new NotingRepository);
    auto* first = new NamedMethods({{1, "Alpha"}});
    auto* second = new NamedMethods({{2, "Beta"}});
    {
        PlainDatabase db;
        EXPECT_EQ(db.GetDatabaseMethodID(1), 0);   // no repository yet
        db.SetRepository(repository.Get());
        EXPECT_EQ(db.GetRepository(), repository.Get());
        EXPECT_EQ(db.GetDatabaseMethodID(1), 41);
        EXPECT_EQ(db.GetDatabaseMethodID(2), 0);
        EXPECT_EQ(db.GetTriggerMethodID(nullptr), 0);

        db.SetProjectMethodList(first);
        db.SetProjectMethodList(second);   // the first is deleted meanwhile
        EXPECT_EQ(db.GetMethodIDFromName(VString("Beta")), 2);
        EXPECT_EQ(repository->fAttached, (std::vector<VMethodList*>{nullptr, first, nullptr, second}));
    }
    // The database let go of its list and of the repository.
    EXPECT_EQ(repository->fAttached.back(), nullptr);
    EXPECT_EQ(repository->GetRefCount(), 1);
}

TEST(DatabaseRepository, DeletionsGoThroughTheRepository)
{
    VRefPtr<NotingRepository> repository = AdoptRef(new NotingRepository);
    PlainDatabase db;
    db.SetRepository(repository.Get());
    db.SetProjectMethodList(new NamedMethods({{1, "Alpha"}, {2, "Beta"}}));
    db.SetProjectFormList(new OneForm);

    // Code that cannot be deleted keeps the method listed.
    repository->fDeleteError = -1;
    EXPECT_FALSE(db.DeleteProjectMethod(1));
    EXPECT_EQ(db.GetMethodIDFromName(VString("Alpha")), 1);
    repository->fDeleteError = 0;
    EXPECT_TRUE(db.DeleteProjectMethod(1));
    EXPECT_EQ(db.GetMethodIDFromName(VString("Alpha")), 0);
    EXPECT_EQ(repository->fDeleted, (std::vector<int32_t>{1, 1}));
    EXPECT_FALSE(db.DeleteProjectMethod(5));   // not listed: the repository is not asked
    EXPECT_EQ(repository->fDeleted.size(), 2u);

    // Forms that the repository does not keep are refused once locked.
    VErrorContext& errors = VErrorContext::Current();
    errors.Clear();
    EXPECT_FALSE(db.DeleteForm(nullptr, 3));
    ASSERT_EQ(errors.GetCount(), 1u);
    EXPECT_EQ(errors.GetNth(1)->GetError(), VE_UNIMPLEMENTED);
    errors.Clear();
    EXPECT_FALSE(db.DeleteForm(nullptr, 4));   // not listed: nothing raised
    EXPECT_TRUE(errors.IsEmpty());
}
