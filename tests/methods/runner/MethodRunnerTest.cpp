// The method runner: project methods found in the host database before its
// components (a kept component id narrows the search), database methods by
// number, and no run outside a language process.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "database/V8ZDatabase.h"
#include "methods/V8zMethodRunner.h"
#include "values/context/VMethodInfo.h"
#include "values/ChampVar.h"
#include "values/calling/VLanguageParameterList.h"

using namespace ovak;

namespace {

class NamedMethod : public VMethodInfo {
public:
    void GetName(VString& outName) const override { outName = VString("m"); }
    bool IsVisible(bool) const override { return true; }
    bool Is8ZActionAllowed() const override { return true; }
};

// A database with a fixed method list and database method 3 defined.
class MethodsDatabase : public V8ZDatabase {
public:
    MethodsDatabase(const char* inID, std::map<std::string, int32_t> inMethods) : fID(inID), fMethods(inMethods) {}
    void GetID(VString& outID) const override { outID = VString(fID.c_str()); }
    void GetName(VString& outName, bool) const override { outName = VString(fID.c_str()); }
    int32_t GetMethodIDFromName(const VString& inName) const override
    {
        auto it = fMethods.find(inName.ToStdString());
        return it != fMethods.end() ? it->second : 0;
    }
    VMethodInfo* RetainMethodInfo(int32_t inID) const override
    {
        for (const auto& [name, id] : fMethods)
            if (id == inID) {
                auto* info = new NamedMethod();
                fMade.push_back(info);
                return info;
            }
        return nullptr;
    }
    bool IsDatabaseMethodDefined(short inIndex) const override { return inIndex == 3; }
    std::string fID;
    std::map<std::string, int32_t> fMethods;
    mutable std::vector<VMethodInfo*> fMade;
};

}  // namespace

TEST(MethodRunner, FindsMethodsInTheHostThenInComponents)
{
    V8ZDatabase* previous = db_GetHostDatabase();
    VRefPtr<MethodsDatabase> host(new MethodsDatabase("host", {{"Shared", 1}, {"Own", 2}}), false);
    VRefPtr<MethodsDatabase> first(new MethodsDatabase("c1", {{"Shared", 5}, {"Tool", 6}}), false);
    VRefPtr<MethodsDatabase> second(new MethodsDatabase("c2", {{"Tool", 7}, {"Last", 8}}), false);
    ASSERT_TRUE(host->_AddLoadedComponent(first.Get()));
    ASSERT_TRUE(host->_AddLoadedComponent(second.Get()));
    db_SetHostDatabase(host.Get());

    _8zMethodRunner runner;
    // The host's method wins and clears a component id.
    runner.SetDatabaseID(VString("c2"));
    EXPECT_TRUE(runner.SetMethodName(VString("Shared")));
    EXPECT_TRUE(runner.GetDatabaseID().IsEmpty());
    EXPECT_EQ(runner.GetMethod(), host->fMade.back());
    // Not in the host: the first component that has it, whose id is kept.
    EXPECT_TRUE(runner.SetMethodName(VString("Tool")));
    EXPECT_EQ(runner.GetDatabaseID().ToStdString(), "c1");
    EXPECT_EQ(runner.GetMethod(), first->fMade.back());
    // With an id, only that component is asked.
    runner.SetDatabaseID(VString("c2"));
    EXPECT_TRUE(runner.SetMethodName(VString("Tool")));
    EXPECT_EQ(runner.GetMethod(), second->fMade.back());
    runner.SetDatabaseID(VString("c1"));
    EXPECT_FALSE(runner.SetMethodName(VString("Last")));
    EXPECT_EQ(runner.GetMethod(), nullptr);
    runner.SetDatabaseID(VString("nowhere"));
    EXPECT_FALSE(runner.SetMethodName(VString("Tool")));
    runner.SetDatabaseID(VString());
    EXPECT_FALSE(runner.SetMethodName(VString("Missing")));

    // Database methods: defined or not; nothing to run outside a process.
    EXPECT_TRUE(runner.SetDatabaseMethod(3));
    EXPECT_FALSE(runner.SetDatabaseMethod(4));
    EXPECT_FALSE(runner.SetDatabaseMethod(0));
    VLanguageParameterList list(2, CV_Undefined);
    EXPECT_FALSE(runner.ExecuteMethod(list));
    _8zMethodRunner empty;
    EXPECT_FALSE(empty.ExecuteMethod(list));

    db_SetHostDatabase(previous);
    host->_UnloadComponents();
}
