// Reading the Explorer groups of a project file without its database (as
// the conversion into a project does): a sub-group that would close a loop
// (a group in itself, or in one of its own descendants) or give a group a
// second parent is dropped, so the groups read always form a tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "project/V8ZProject.h"
#include "database/V8ZDatabase.h"
#include "methods/GroupMgr.h"
#include "platform/core/VFile.h"

using namespace ovak;

namespace {

// Each group as "name[sub-groups]", in identifier (file) order.
std::string Describe(const GroupMgr& inGroups)
{
    std::string out;
    for (const Object8ZGroup* group : inGroups.GetGroups()) {
        std::vector<VString> subs;
        group->GetMemberNames(eGroupObj_Group, subs);
        std::string names;
        for (const VString& name : subs)
            names += (names.empty() ? "" : ",") + name.ToStdString();
        out += group->GetName().ToStdString() + "[" + names + "] ";
    }
    return out;
}

TEST(FolderMembership, ReadingKeepsTheGroupsATree)
{
    struct Case {
        const char* what;
        const char* file;
        std::string read;
    } cases[] = {
        {"members without a database are not kept", R"({"A": {"methods": ["m1"], "tables": ["T"]}})", "A[] "},
        {"a group in itself", R"({"A": {"groups": ["A", "B"]}, "B": {}})", "A[B] B[] "},
        {"two groups in each other", R"({"A": {"groups": ["B"]}, "B": {"groups": ["A"]}})", "A[B] B[] "},
        {"a loop of three", R"({"A": {"groups": ["B"]}, "B": {"groups": ["C"]}, "C": {"groups": ["A"]}})",
         "A[B] B[C] C[] "},
        {"a group with two parents", R"({"A": {"groups": ["C"]}, "B": {"groups": ["C"]}, "C": {}})", "A[C] B[] C[] "},
        {"a name matched exactly", R"({"A": {"groups": ["b"]}, "B": {}})", "A[] B[] "},
    };
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("folders-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "P" / "Sources");
    std::ofstream(root / "P" / "P.8ZProject") << "{}";
    for (const Case& c : cases) {
        std::ofstream(root / "P" / "Sources" / "folders.json") << c.file;
        V8ZDatabase database;
        VFile project(VFilePath(VString((root / "P" / "P.8ZProject").string().c_str())));
        ASSERT_TRUE(database._Init_Project(&project));
        GroupMgr groups(database.GetProject());
        EXPECT_EQ(Describe(groups), c.read) << c.what;
    }
    std::filesystem::remove_all(root);
}

}   // namespace
