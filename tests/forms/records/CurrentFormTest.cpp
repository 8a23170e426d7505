// A form designation on a project of plain folders: its change stamp, the
// descriptor it holds, and the names, identifiers and descriptors it finds
// through the database's form lists.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "database/V8ZDatabase.h"
#include "database/VCurrentForm.h"
#include "database/VDB8ZTableProxy.h"
#include "forms/model/VJSONForm.h"
#include "forms/records/VFormInfo.h"
#include "opening/host/V8ZProjectFormLists.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONValue.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

// Builds a throwaway project with two forms, Entry and List, in a temporary folder, opens a
// database on it and gives that database a project form list. The tests then designate forms by
// name, by identifier or by descriptor and read back what the designation answers. Names and
// identifiers are resolved through the list that the set-up attached, so that list has to be in
// place before a lookup. Descriptors built by the static helper stay outside the list, which lets
// a test tell a held descriptor from one that was looked up.
class CurrentForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallFormInfoProcs();
        std::string pattern = (fs::temp_directory_path() / "currentformXXXXXX").string();
        // mkdtemp rewrites the trailing X characters in place, so pattern holds the real folder
        // name only after this call and fRoot must be set from it afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fRoot = pattern;
        fs::create_directories(fRoot / "Project");
        std::ofstream(fRoot / "Project" / "Shop.8ZProject") << "{}";
        for (const char* name : {"Entry", "List"}) {
            fs::create_directories(fRoot / "Project" / "Sources" / "Forms" / name);
            std::ofstream(fRoot / "Project" / "Sources" / "Forms" / name / "form.8ZForm") << R"({"pages":[null]})";
        }
        fDatabase = AdoptRef(new V8ZDatabase);
        VFile project(VFilePath(VString((fRoot / "Project" / "Shop.8ZProject").c_str())));
        ASSERT_TRUE(fDatabase->_Init_Project(&project));
        fList = VFormList_json::Create(fDatabase.Get(), 0);
        fDatabase->SetProjectFormList(fList);
    }
    void TearDown() override
    {
        // The list is detached while the database still exists; once the next line drops the
        // reference there is nothing left to call this on.
        fDatabase->SetProjectFormList(nullptr);
        fDatabase = nullptr;
        std::error_code ec;
        // The overload with an error code does not throw for a file system error, so a folder that
        // cannot be removed does not fail the test.
        fs::remove_all(fRoot, ec);
    }
    // A descriptor of a form held as an object, outside the lists.
    static VRefPtr<VFormInfo> Described(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, const char* inName,
                                        int32_t inID)
    {
        VRefPtr<VJSONObject> object(new VJSONObject, false);
        VRefPtr<VJSONForm> form(new VJSONForm(inDatabase, inTable, VString(inName), nullptr, object.Get()), false);
        // The local references to the object and the form end with this call; the caller owns just
        // the descriptor. inID becomes the identifier that a designation holding it reports.
        return AdoptRef(form->CreateFormInfo(inID, false));
    }
    fs::path fRoot;
    VRefPtr<V8ZDatabase> fDatabase;
    VFormList_json* fList = nullptr;
};

TEST_F(CurrentForm, EveryChangeOfDesignationMovesTheStampAndTheStampIsNeverCopied)
{
    VDB8ZTableProxy table(fDatabase.Get(), nullptr);
    VCurrentForm form(&table);
    EXPECT_EQ(form.GetDatabase(), fDatabase.Get());   // the table's database
    EXPECT_EQ(form.GetCritRoot(), &table);
    EXPECT_EQ(form.GetStamp(), 0);
    VRefPtr<VFormInfo> info = Described(fDatabase.Get(), &table, "Held", 0);
    const VString user("Mine");
    form.UseFormByName(VString("Entry"));
    form.UseFormByResourceID(3, &user);
    form.UseForm(info.Get());
    form.SetCritRoot(&table);
    // Four designating calls were made since the stamp read 0, and each moved it by one, the table
    // change included.
    EXPECT_EQ(form.GetStamp(), 4);

    const VCurrentForm& self = form;
    form = self;
    // Self-assignment is no change: the stamp stays at 4 and the held descriptor survives.
    EXPECT_EQ(form.GetStamp(), 4);
    VCurrentForm other(fDatabase.Get());
    other = form;
    // The target counts its own changes, going from 0 to 1 instead of taking over the 4. Stamps
    // are therefore comparable only between two readings of the same object.
    EXPECT_EQ(other.GetStamp(), 1);
    EXPECT_EQ(other.GetCritRoot(), &table);
    EXPECT_EQ(other.GetFormName().ToStdString(), "Held");
    VCurrentForm copy(form);
    // Copy construction is a beginning, not a change, so the stamp is 0 although the designation
    // came along.
    EXPECT_EQ(copy.GetStamp(), 0);
    EXPECT_EQ(copy.GetFormName().ToStdString(), "Held");

    // Another form of the same table is taken; another table or another
    // database changes nothing.
    VCurrentForm same(&table);
    same.UseFormByName(VString("List"));
    form.FromOtherSameTable(same);
    EXPECT_EQ(form.GetStamp(), 5);
    EXPECT_EQ(form.GetFormName().ToStdString(), "List");
    // Built from the same arguments as table, yet it counts as a different table.
    VDB8ZTableProxy otherTable(fDatabase.Get(), nullptr);
    VCurrentForm elsewhere(&otherTable);
    elsewhere.UseFormByName(VString("Entry"));
    // Same database but no table, which is refused just as another table is.
    VCurrentForm project(fDatabase.Get());
    project.UseFormByName(VString("Entry"));
    for (const VCurrentForm* refused : {&elsewhere, &project}) {
        form.FromOtherSameTable(*refused);
        EXPECT_EQ(form.GetStamp(), 5);
        EXPECT_EQ(form.GetFormName().ToStdString(), "List");
    }
}

TEST_F(CurrentForm, ADescriptorReplacesTheNamesAndIsHeldWhileUsed)
{
    VDB8ZTableProxy table(fDatabase.Get(), nullptr);
    VCurrentForm form(fDatabase.Get());
    const VString user("Mine");
    form.UseFormByResourceID(8, &user);
    EXPECT_EQ(form.GetUserFormName().ToStdString(), "Mine");
    form.UseFormByName(VString("Entry"));
    // Naming a form also clears the user form name left by the earlier designation.
    EXPECT_TRUE(form.GetUserFormName().IsEmpty());
    {
        VRefPtr<VFormInfo> info = Described(fDatabase.Get(), &table, "Held", 42);
        form.UseForm(info.Get());
        // One reference is the local pointer's, the other the designation's. After this block the
        // designation's alone keeps the descriptor alive for the checks below.
        EXPECT_EQ(info->GetRefCount(), 2);
    }
    // The descriptor's name, identifier and table, not the earlier name.
    EXPECT_EQ(form.GetFormName().ToStdString(), "Held");
    EXPECT_EQ(form.GetResourceID(), 42);
    // The designation was made without a table, so this one can only come from the descriptor.
    EXPECT_EQ(form.GetCritRoot(), &table);
    VRefPtr<VFormInfo> held = AdoptRef(form.RetainFormInfo());
    ASSERT_TRUE(held);
    EXPECT_EQ(held->GetName().ToStdString(), "Held");
    EXPECT_EQ(held->GetRefCount(), 2);   // the form's hold and ours

    // Another designation lets the descriptor go.
    form.UseFormByName(VString("List"));
    // The reference in held keeps the descriptor valid after the designation releases its own, so
    // the count can still be read.
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_EQ(form.GetFormName().ToStdString(), "List");
    form.UseForm(held.Get());
    // A null descriptor empties the designation: the identifier and the table go too, and the
    // earlier name List does not come back.
    form.UseForm(nullptr);
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_EQ(form.GetResourceID(), 0);
    EXPECT_EQ(form.GetCritRoot(), nullptr);
    EXPECT_FALSE(form.IsDefined());
}

TEST_F(CurrentForm, NamesIdentifiersAndDescriptorsComeFromTheDatabaseLists)
{
    const int32_t entry = fList->GetFormIDFromName(VString("Entry"));
    // Zero stands for no identifier here, and the loop below would take a zero fID as a case to
    // designate by name.
    ASSERT_NE(entry, 0);
    VRefPtr<VFormInfo> described = Described(fDatabase.Get(), nullptr, "Held", 0);
    struct Case {
        const char* fWhat;
        bool fDatabase;
        int32_t fID;
        const char* fName;
        bool fDescribed;
        bool fDefined;
        int32_t fResourceID;
        const char* fFormName;   // the name of the descriptor found, or of the form
        bool fFound;
    } cases[] = {
        {"nothing", true, 0, "", false, false, 0, "", false},
        {"by identifier", true, entry, "", false, true, entry, "Entry", true},
        {"by name", true, 0, "Entry", false, true, entry, "Entry", true},
        {"an unknown name", true, 0, "Nowhere", false, true, 0, "Nowhere", false},
        {"an unknown identifier", true, 999, "", false, true, 999, "", false},
        {"a descriptor", true, 0, "", true, true, 0, "Held", true},
        {"a name without database", false, 0, "Entry", false, true, 0, "Entry", false},
        {"a descriptor without database", false, 0, "", true, true, 0, "", false},
    };
    // A descriptor takes precedence over an identifier, and an identifier over a name. The
    // "nothing" case thus passes an empty name, which leaves the designation undefined.
    for (const Case& c : cases) {
        VCurrentForm form(c.fDatabase ? fDatabase.Get() : nullptr);
        if (c.fDescribed)
            form.UseForm(described.Get());
        else if (c.fID != 0)
            form.UseFormByResourceID(c.fID, nullptr);
        else
            form.UseFormByName(VString(c.fName));
        // Defined means that something was designated, not that it exists: "Nowhere" is defined,
        // yet has identifier 0 and no descriptor.
        EXPECT_EQ(form.IsDefined(), c.fDefined) << c.fWhat;
        // A name is turned into its identifier through the list, so "Entry" gives entry with a
        // database and 0 without one. The unknown 999 is returned as it was given.
        EXPECT_EQ(form.GetResourceID(), c.fResourceID) << c.fWhat;
        EXPECT_EQ(form.GetFormName().ToStdString(), c.fFormName) << c.fWhat;
        VRefPtr<VFormInfo> info = AdoptRef(form.RetainFormInfo());
        // Without a database even a held descriptor is not handed out, and its name reads as
        // empty.
        EXPECT_EQ(bool(info), c.fFound) << c.fWhat;
        // The held descriptor was made with identifier 0, so the comparison with entry applies
        // only to descriptors found through the list.
        if (info && !c.fDescribed) {
            EXPECT_EQ(info->GetFormID(), entry) << c.fWhat;
            EXPECT_NE(info->GetJSONForm(), nullptr) << c.fWhat;
        }
        if (c.fDescribed && info) {
            // The very object that was designated comes back, not an equal one built anew.
            EXPECT_EQ(info.Get(), described.Get()) << c.fWhat;
        }
    }
}

}   // namespace
