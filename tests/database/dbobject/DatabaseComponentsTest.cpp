// Components and project method patches of the database object: lookups by
// name and index, refused duplicates, release order on unload, and patches
// registered, replaced and removed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/V8ZDatabase.h"

namespace ovak {
namespace {

std::vector<std::string> sReleased;

class NamedDatabase : public V8ZDatabase {
public:
    explicit NamedDatabase(const char* inName) : fName(inName) {}
    ~NamedDatabase() override { sReleased.push_back(fName.ToStdString()); }
    void GetName(VString& outName, bool) const override { outName = fName; }
    VString fName;
};

TEST(DatabaseComponents, LookupsByNameAndIndex)
{
    sReleased.clear();
    {
        NamedDatabase host("Host");
        auto* a = new NamedDatabase("Alpha");
        auto* b = new NamedDatabase("Beta");
        auto* dup = new NamedDatabase("ALPHA");
        ASSERT_TRUE(host._AddLoadedComponent(a));
        ASSERT_TRUE(host._AddLoadedComponent(b));
        EXPECT_FALSE(host._AddLoadedComponent(dup));   // the same name, another case
        EXPECT_FALSE(host._AddLoadedComponent(a));
        EXPECT_FALSE(host._AddLoadedComponent(&host));
        dup->Release();
        a->Release();
        b->Release();
        EXPECT_EQ(sReleased, std::vector<std::string>{"ALPHA"});

        EXPECT_EQ(host.CountComponents(), 2);
        EXPECT_EQ(host.GetNthComponent(1), a);
        EXPECT_EQ(host.GetNthComponent(2), b);
        EXPECT_EQ(host.GetNthComponent(0), nullptr);
        EXPECT_EQ(host.GetNthComponent(3), nullptr);
        EXPECT_EQ(host.GetComponent(VString("beta")), b);
        EXPECT_EQ(host.GetComponent(VString("Gamma")), nullptr);
        std::vector<V8ZDatabase*> all;
        host.GetComponents(all);
        EXPECT_EQ(all, (std::vector<V8ZDatabase*>{a, b}));
    }
    // Unloaded when the host goes (after its own destructor), the last loaded first.
    EXPECT_EQ(sReleased, (std::vector<std::string>{"ALPHA", "Host", "Beta", "Alpha"}));
}

void PatchA(runtime8zLink*) {}
void PatchB(runtime8zLink*) {}

TEST(DatabaseComponents, ProjectMethodPatches)
{
    NamedDatabase db("Host");
    VString name("$GENERATE STRUCTURE FROM DATA");
    EXPECT_EQ(db.GetProjectMethodPatch(name), nullptr);
    db.RegisterProjectMethodPatch(name, &PatchA);
    EXPECT_EQ(db.GetProjectMethodPatch(name), &PatchA);
    db.RegisterProjectMethodPatch(name, &PatchB);
    EXPECT_EQ(db.GetProjectMethodPatch(name), &PatchB);
    EXPECT_EQ(db.GetProjectMethodPatch(VString("other")), nullptr);
    db.RegisterProjectMethodPatch(name, nullptr);
    EXPECT_EQ(db.GetProjectMethodPatch(name), nullptr);
}

}  // namespace
}  // namespace ovak
