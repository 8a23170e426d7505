// Reading the Explorer folders of a project: a member named by two folders
// stays in the first only, and a sub-folder that would close a loop (a
// folder in itself, or in one of its own descendants) is dropped, so the
// folders read always form a tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "database/V8ZDatabase.h"
#include "methods/GroupMgr.h"
#include "platform/core/VFile.h"

using namespace ovak;

namespace {

std::string Join(const std::vector<VString>& inNames)
{
    std::string out;
    for (const VString& name : inNames)
        out += (out.empty() ? "" : ",") + name.ToStdString();
    return out;
}

// Each folder as "name[methods|tables|forms|groups]".
std::string Describe(const GroupMgr& inGroups)
{
    std::string out;
    for (const Object8ZGroup& group : inGroups.GetGroups())
        out += group.fName.ToStdString() + "[" + Join(group.fMethods) + "|" + Join(group.fTables) + "|" +
               Join(group.fForms) + "|" + Join(group.fGroups) + "] ";
    return out;
}

TEST(FolderMembership, ReadingKeepsEachMemberInOneFolderAndNoLoop)
{
    struct Case {
        const char* what;
        const char* file;
        std::string read;
    } cases[] = {
        {"a method and a table in two folders",
         R"({"A": {"methods": ["m1", "m2"], "tables": ["T"]}, "B": {"methods": ["M1", "m3"], "tables": ["T"]}})",
         "A[m1,m2|T||] B[m3|||] "},
        {"a folder in itself", R"({"A": {"groups": ["A", "B"]}, "B": {}})", "A[|||B] B[|||] "},
        {"two folders in each other", R"({"A": {"groups": ["B"]}, "B": {"groups": ["A"]}})", "A[|||B] B[|||] "},
        {"a loop of three", R"({"A": {"groups": ["B"]}, "B": {"groups": ["C"]}, "C": {"groups": ["A"]}})",
         "A[|||B] B[|||C] C[|||] "},
        {"a folder with two parents", R"({"A": {"groups": ["C"]}, "B": {"groups": ["C"]}, "C": {}})",
         "A[|||C] B[|||] C[|||] "},
        {"a form twice in one folder", R"({"A": {"forms": ["F", "F"]}})", "A[||F|] "},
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
