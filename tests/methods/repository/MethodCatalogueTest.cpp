// The project method catalogue and the project repository on a copy of the
// fixture project: listing with attributes and stable identifiers, the
// attributes cache, edits written back into the method files, trash and
// duplicate names, the editor settings files and the compiled-code map.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "MethodsTestSupport.h"
#include "project/V8ZProject.h"
#include "language/tokens/V8ZTokens.h"
#include "methods/V8ZRepository.h"
#include "methods/VMethodList_json.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VRefPtr.h"

using namespace ovak;
using namespace methods_test;

namespace {

// Gives "error" when writing fails, a text that none of the expected JSON strings can equal, so a
// failure shows up in the comparison.
std::string JSON(const VJSONObject* inObject)
{
    VString text;
    VJSONWriter writer;
    if (writer.StringifyObject(inObject, text) != VE_OK)
        return "error";
    return text.ToStdString();
}

// Returns null both for text that is not JSON and for JSON whose top value is not an object.
// Callers that depend on the content check the pointer first.
VRefPtr<VJSONObject> Parse(const char* inText)
{
    VJSONValue value;
    if (VJSONImporter::ParseString(VString(inText), value) != VE_OK || value.GetObject() == nullptr)
        return nullptr;
    // The object belongs to the local value, which is destroyed on return. The pointer therefore
    // takes a reference of its own through the plain constructor; AdoptRef would claim one that is
    // not ours to take.
    return VRefPtr<VJSONObject>(value.GetObject());
}

// Holds one project copy for the length of a test, with a repository and a method list opened on
// it. A test can call Open again to see what a later session would read, since only the files on
// disk carry over.
class MethodCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnglishLanguage();
        Open();
    }
    // Lets go of the old list and repository, then builds the chain again: project, repository
    // from the project, list from the repository. The ASSERT macros need a void function and leave
    // only this one, not the calling test.
    void Open()
    {
        // The list goes first because it was made by the repository that the next line releases.
        fList.reset();
        fRepository = nullptr;
        VFile projectFile(fProject.Path("Project/Invoices.8ZProject"));
        VRefPtr<V8ZProject> project = AdoptRef(V8ZProject::Create(&projectFile, nullptr));
        ASSERT_TRUE(project);
        // The last argument chooses a compiled opening; false here and in the list call below
        // means that the method files are read.
        fRepository = AdoptRef(V8ZRepository_file::Create(nullptr, project.Get(), false));
        ASSERT_TRUE(fRepository);
        fList.reset(fRepository->CreateProjectMethodList(false));
        ASSERT_TRUE(fList);
    }
    // The relative path of a file of the user preferences folder.
    std::string UserFile(const char* inName) const
    {
        const std::string root = fProject.GetPackage().GetPath().ToStdString();
        // Searches the whole package by file name, so tests need not know the name of the user's
        // own folder. The root is cut off the match because fProject.Read takes a path inside the
        // package.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            if (entry.path().filename() == inName)
                return entry.path().string().substr(root.size());
        return "<missing>";
    }
    std::string NameOf(int32_t inID)
    {
        VString name;
        return fList->GetMethodName(inID, name) ? name.ToStdString() : "<none>";
    }
    std::string AttributesOf(const char* inName)
    {
        VRefPtr<VMethodInfo> info = AdoptRef(fList->RetainMethodInfo(VString(inName)));
        if (!info)
            return "<none>";
        VRefPtr<VJSONObject> attributes = AdoptRef(info->RetainAttributes());
        return JSON(attributes.Get());
    }

    // The order matters at destruction, which runs backwards: the list goes before the repository,
    // and both before the project folder they work on.
    TempProject fProject{"Invoices"};
    VRefPtr<V8ZRepository_file> fRepository;
    std::unique_ptr<VMethodList_json> fList;
};

TEST_F(MethodCatalogueTest, ListsEveryMethodFileWithItsAttributes)
{
    // Rows stand in the order in which the list gives its methods, with the trashed one last,
    // because the loop below compares them by position.
    struct Expected {
        const char* fName;
        const char* fAttributes;
        bool fTrashed;
    } expected[] = {
        {"Broken", "{}", false},   // a broken attributes line gives an empty object
        {"Compute", "{\"shared\":true,\"preemptive\":\"capable\"}", false},
        {"KeyOnly", "{}", false},
        {"Plain", "{}", false},
        {"Spaced", "{\"invisible\":true}", false},
        {"(Old_2)", "{}", true},
    };
    std::vector<std::string> names;
    // GetCurrent is valid right after construction and gives null at the end, so it serves as the
    // loop condition and _Next as the step.
    for (VMethodListIterator it(fList.get()); it.GetCurrent() != nullptr; it._Next()) {
        VString name;
        it.GetCurrent()->GetName(name);
        names.push_back(name.ToStdString());
    }
    // "x+y" (not one identifier) and notes.txt are left out.
    ASSERT_EQ(names.size(), std::size(expected)) << ::testing::PrintToString(names);
    // Indexing expected by i is within bounds because the sizes were asserted equal just before;
    // an EXPECT there would let a longer list run past the table.
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(expected[i].fName);
        EXPECT_EQ(names[i], expected[i].fName);
        EXPECT_EQ(AttributesOf(expected[i].fName), expected[i].fAttributes);
        VRefPtr<VMethodInfo> info = AdoptRef(fList->RetainMethodInfo(VString(expected[i].fName)));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->IsTrashed(), expected[i].fTrashed);
        // The lookup by name and the info must agree on one identifier, for the trashed method
        // too.
        EXPECT_EQ(fList->GetMethodIDFromName(VString(expected[i].fName)), info->GetID());
    }
    VRefPtr<VMethodInfo> compute = AdoptRef(fList->RetainMethodInfo(VString("compute")));   // case ignored
    ASSERT_TRUE(compute);
    EXPECT_TRUE(compute->IsExported());
    EXPECT_EQ(compute->GetThreadSafety(), eMethodThread_Capable);
    VRefPtr<VMethodInfo> spaced = AdoptRef(fList->RetainMethodInfo(VString("Spaced")));
    // The argument asks for invisible methods to be counted in: this one is hidden with false and
    // shown with true.
    EXPECT_FALSE(spaced->IsVisible(false));
    EXPECT_TRUE(spaced->IsVisible(true));
    EXPECT_EQ(spaced->GetIconID(), 618);
    EXPECT_TRUE(fList->HasAtLeastOneExportedMethod());

    // A broken first line is left as it was on disk.
    EXPECT_EQ(fProject.Read(kMethods + "Broken.8zm"), "//%attributes = {\"shared\":true\nx:=5\n");
}

TEST_F(MethodCatalogueTest, IdentifiersAreStableAndFileBound)
{
    const int32_t compute = fList->GetMethodIDFromName(VString("Compute"));
    ASSERT_NE(compute, 0);
    // The list gives the identifier, but the file repository beneath it knows which file it stands
    // for; this checks that both speak of the same method.
    VRefPtr<VFile> file = AdoptRef(fRepository->GetMethodFileRepository()->RetainMethodFile(compute));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetPath().GetPath().ToStdString(), fProject.Path(kMethods + "Compute.8zm").GetPath().ToStdString());
    // Reloading the catalogue on the same repository keeps every identifier.
    std::unique_ptr<VMethodList_json> again(fRepository->CreateProjectMethodList(false));
    // Identifiers belong to the repository and not to the list, so a second list on the same
    // repository finds the ones already given.
    EXPECT_EQ(again->GetMethodIDFromName(VString("Compute")), compute);
    EXPECT_EQ(again->GetCount(), fList->GetCount());
}

TEST_F(MethodCatalogueTest, CacheIsTrustedOnlyForAnUnchangedFile)
{
    const std::string cachePath = "Project/DerivedData/methodAttributes.json";
    // Opening the catalogue in SetUp wrote this file; the test has not changed anything yet.
    ASSERT_TRUE(fProject.Exists(cachePath));
    const std::string cache = fProject.Read(cachePath);
    // An empty attributes object gives an entry with its time stamp only.
    VRefPtr<VJSONObject> root = Parse(cache.c_str());
    ASSERT_TRUE(root);
    // The plain pointers taken from here on point into the tree held by root, which must stay
    // alive while they are used.
    VJSONObject* methods = root->GetProperty(VString("methods")).GetObject();
    ASSERT_NE(methods, nullptr);
    VJSONObject* plain = methods->GetProperty(VString("Plain")).GetObject();
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->HasProperty(VString("timeStamp")));
    EXPECT_FALSE(plain->HasProperty(VString("attributes")));

    // A cache entry that matches the file's time wins over the file's line.
    VJSONObject* compute = methods->GetProperty(VString("Compute")).GetObject();
    ASSERT_NE(compute, nullptr);
    VRefPtr<VJSONObject> cached = Parse("{\"invisible\":true}");
    // Changes the entry in place, inside root, and leaves its time stamp alone, so after the
    // rewrite it still matches the method file.
    ASSERT_TRUE(compute->SetProperty(VString("attributes"), VJSONValue(cached.Get())));
    VString text;
    VJSONWriter writer;
    ASSERT_EQ(writer.StringifyObject(root.Get(), text), VE_OK);
    fProject.Write(cachePath, text.ToStdString());
    Open();
    // The file's own line says shared and preemptive, so this value can have come from the cache
    // alone.
    EXPECT_EQ(AttributesOf("Compute"), "{\"invisible\":true}");

    // Touching the file makes the next load read its line again.
    std::filesystem::last_write_time(fProject.Path(kMethods + "Compute.8zm").GetPath().ToStdString(),
                                     std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
    // The file time was set five seconds ahead, which makes it differ from the cached stamp even
    // where file times are coarse.
    Open();
    EXPECT_EQ(AttributesOf("Compute"), "{\"shared\":true,\"preemptive\":\"capable\"}");
}

TEST_F(MethodCatalogueTest, SettingAttributesRewritesTheFirstLineOnly)
{
    const int32_t id = fList->GetMethodIDFromName(VString("Compute"));
    VRefPtr<VMethodInfo> before = AdoptRef(fList->RetainMethodInfo(id));
    VRefPtr<VJSONObject> attributes = Parse("{\"publishedWeb\":true}");
    ASSERT_TRUE(fList->SetMethodAttributes(id, attributes.Get(), nullptr));
    // The given object replaces the line whole: "shared" and "preemptive" disappear, and the code
    // below is untouched.
    EXPECT_EQ(fProject.Read(kMethods + "Compute.8zm"), "//%attributes = {\"publishedWeb\":true}\nx:=1\ny:=2\n");
    // An info handed out earlier keeps the attributes it was built with.
    EXPECT_TRUE(before->IsExported());
    // The new attributes allow the action, but this info is a snapshot from before the edit.
    EXPECT_FALSE(before->Is8ZActionAllowed());
    Open();
    EXPECT_EQ(AttributesOf("Compute"), "{\"publishedWeb\":true}");

    // Identifier 0, an identifier that is not listed and null attributes are all refused. The file
    // repository's SaveMethodAttributes, by contrast, takes null and writes an empty object.
    EXPECT_FALSE(fList->SetMethodAttributes(0, attributes.Get(), nullptr));
    EXPECT_FALSE(fList->SetMethodAttributes(12345, attributes.Get(), nullptr));
    EXPECT_FALSE(fList->SetMethodAttributes(id, nullptr, nullptr));
}

// The info asked again after each edit describes the method as it now
// stands; the one handed out before is left as it was.
TEST_F(MethodCatalogueTest, InfosAskedAgainFollowEachEdit)
{
    const int32_t id = fList->GetMethodIDFromName(VString("Compute"));
    // Retains a new info at each call; keeping one in a variable would only repeat the state it
    // was built with.
    auto info = [&] { return AdoptRef(fList->RetainMethodInfo(id)); };
    auto name = [](const VRefPtr<VMethodInfo>& inInfo) {
        VString text;
        inInfo->GetName(text);
        return text.ToStdString();
    };
    VRefPtr<VMethodInfo> first = info();
    ASSERT_TRUE(first);
    EXPECT_FALSE(info()->Is8ZActionAllowed());

    VRefPtr<VJSONObject> on = Parse("{\"publishedWeb\":true}");
    ASSERT_TRUE(fList->SetMethodAttributes(id, on.Get(), nullptr));
    EXPECT_TRUE(info()->Is8ZActionAllowed());
    // The lookup by name must follow the edit just like the lookup by identifier, so neither path
    // may give an info kept from before.
    EXPECT_TRUE(AdoptRef(fList->RetainMethodInfo(VString("Compute")))->Is8ZActionAllowed());
    // Here the key is present with the value false, which must count the same as the absent key
    // checked at the start.
    VRefPtr<VJSONObject> off = Parse("{\"publishedWeb\":false}");
    ASSERT_TRUE(fList->SetMethodAttributes(id, off.Get(), nullptr));
    EXPECT_FALSE(info()->Is8ZActionAllowed());

    ASSERT_TRUE(fList->SetMethodName(id, VString("Counted"), nullptr));
    EXPECT_EQ(name(info()), "Counted");
    VString trashName;
    // With true the call turns a method name into a trash name that is free; with false it goes
    // the other way.
    ASSERT_TRUE(fRepository->GetMethodNameForTrash(VString("Counted"), trashName, true));
    ASSERT_TRUE(fList->SetMethodTrashed(id, trashName, true, nullptr));
    EXPECT_TRUE(info()->IsTrashed());
    EXPECT_EQ(name(info()), trashName.ToStdString());
    // Restoring takes the name to use as an argument, so the method comes back as Compute although
    // it was called Counted when it was trashed.
    ASSERT_TRUE(fList->SetMethodTrashed(id, VString("Compute"), false, nullptr));
    EXPECT_FALSE(info()->IsTrashed());
    EXPECT_EQ(name(info()), "Compute");

    EXPECT_EQ(name(first), "Compute");
    EXPECT_FALSE(first->Is8ZActionAllowed());
    EXPECT_TRUE(first->IsExported());
    // The first edit replaced all attributes and so removed "shared"; the info taken before that
    // edit still has it.
    EXPECT_FALSE(info()->IsExported());
}

TEST_F(MethodCatalogueTest, FlagsOnAPatternChangeOnlyThatKey)
{
    // The @ sign is a wildcard, so this pattern takes names with a p anywhere, in either case:
    // Compute, Plain and Spaced, but not Broken or KeyOnly.
    ASSERT_TRUE(fList->ApplyFlagsToAllMethodsStartingWith(eMethodProperty_Shared, true, VString("@p@"), nullptr));
    EXPECT_EQ(AttributesOf("Compute"), "{\"shared\":true,\"preemptive\":\"capable\"}");
    // The new key joins the existing ones, unlike SetMethodAttributes, which replaces the whole
    // object.
    EXPECT_EQ(AttributesOf("Spaced"), "{\"invisible\":true,\"shared\":true}");
    EXPECT_EQ(AttributesOf("Plain"), "{\"shared\":true}");
    EXPECT_EQ(AttributesOf("Broken"), "{}");
    EXPECT_EQ(fProject.Read(kMethods + "Plain.8zm"), "//%attributes = {\"shared\":true}\nx:=3\n");
    ASSERT_TRUE(fList->ApplyFlagsToAllMethodsStartingWith(eMethodProperty_Shared, false, VString("Compute"), nullptr));
    // Clearing a flag removes its key and does not store false; the other key stays.
    EXPECT_EQ(AttributesOf("Compute"), "{\"preemptive\":\"capable\"}");
    EXPECT_FALSE(fList->ApplyFlagsToAllMethodsStartingWith(6, true, VString("@"), nullptr));   // no key
    // A pattern that matches no method is reported as a failure.
    EXPECT_FALSE(fList->ApplyFlagsToAllMethodsStartingWith(eMethodProperty_Shared, true, VString("Zz@"), nullptr));
}

TEST_F(MethodCatalogueTest, AddRemoveAndWildcardLookups)
{
    int32_t id = 0;
    // Success is 0 and the identifier comes back through the second argument. This creates the
    // file and its identifier; the method joins the list with AddMethod below.
    ASSERT_EQ(fRepository->CreateProjectMethod(VString("Fresh"), id), 0);
    ASSERT_NE(id, 0);
    EXPECT_TRUE(fProject.Exists(kMethods + "Fresh.8zm"));
    VRefPtr<VJSONObject> attributes = Parse("{\"executedOnServer\":true}");
    // Adding also writes the attributes line into the file that was just created.
    ASSERT_TRUE(fList->AddMethod(id, VString("Fresh"), attributes.Get(), nullptr));
    EXPECT_EQ(fProject.Read(kMethods + "Fresh.8zm"), "//%attributes = {\"executedOnServer\":true}\n");
    std::vector<int32_t> remote;
    fList->GetRemoteMethods(remote);
    EXPECT_EQ(remote, std::vector<int32_t>{id});
    // An identifier listed under another name is refused.
    const int32_t compute = fList->GetMethodIDFromName(VString("Compute"));
    EXPECT_FALSE(fList->AddMethod(compute, VString("Other"), attributes.Get(), nullptr));
    // An empty name is refused even for an identifier that is already listed.
    EXPECT_FALSE(fList->AddMethod(id, VString(""), attributes.Get(), nullptr));

    EXPECT_EQ(fList->GetMethodIDFromName(VString("K@")), fList->GetMethodIDFromName(VString("KeyOnly")));
    // The first match in name order: Broken before Fresh.
    EXPECT_EQ(fList->GetMethodIDFromName(VString("@e@")), fList->GetMethodIDFromName(VString("Broken")));
    EXPECT_EQ(fList->GetMethodIDFromName(VString("Nothing@")), 0);

    const int32_t count = fList->GetCount();
    const int32_t plain = fList->GetMethodIDFromName(VString("Plain"));
    ASSERT_TRUE(fList->Remove(plain, nullptr));
    // GetCount does not shrink: the removed entry keeps its place in the count. The iterator
    // passes over it, so the walk below sees one method fewer, and code that needs the methods
    // themselves should use the iterator.
    EXPECT_EQ(fList->GetCount(), count);
    EXPECT_EQ(fList->RetainMethodInfo(plain), nullptr);
    EXPECT_EQ(fList->GetMethodIDFromName(VString("Plain")), 0);
    int32_t seen = 0;
    for (VMethodListIterator it(fList.get()); it.GetCurrent() != nullptr; it._Next()) {
        ++seen;
        EXPECT_NE(it.GetCurrent()->GetID(), plain);
    }
    EXPECT_EQ(seen, count - 1);
    EXPECT_TRUE(fProject.Exists(kMethods + "Plain.8zm"));   // the file stays
    EXPECT_FALSE(fList->Remove(plain, nullptr));
}

// Method files another program writes into the folder join the list at a
// reload, with their attributes, under a name asked before (and found
// missing then); files that are no method, and methods listed already, are
// left as they are, and a reload with nothing new answers false. A file
// found so keeps its bytes: its author's lines are not moved by an
// attributes line the list would write at its top.
TEST_F(MethodCatalogueTest, AReloadTakesTheNewMethodFilesOnly)
{
    // Asked before the file exists so that the name is remembered as missing; the reload has to
    // clear that memory for the later lookup to succeed.
    EXPECT_EQ(fList->GetMethodIDFromName(VString("Later")), 0);
    const int32_t count = fList->GetCount();
    const int32_t compute = fList->GetMethodIDFromName(VString("Compute"));
    EXPECT_FALSE(fList->Reload()) << "nothing new";
    fProject.Write(kMethods + "Later.8zm", "//%attributes = {\"invisible\":true}\nx:=1\n");
    // The hyphen keeps this from being one identifier, so the file is passed over in spite of its
    // extension.
    fProject.Write(kMethods + "a-b.8zm", "x:=2\n");
    fProject.Write(kMethods + "readme.txt", "not a method\n");
    fProject.Write(kMethods + "Bare.8zm", "x:=3\ny:=4\n");
    ASSERT_TRUE(fList->Reload());
    // Two of the four new files are methods: Later and Bare.
    EXPECT_EQ(fList->GetCount(), count + 2);
    EXPECT_EQ(fProject.Read(kMethods + "Bare.8zm"), "x:=3\ny:=4\n");
    EXPECT_EQ(fProject.Read(kMethods + "Later.8zm"), "//%attributes = {\"invisible\":true}\nx:=1\n");
    EXPECT_NE(fList->GetMethodIDFromName(VString("Later")), 0);
    EXPECT_EQ(AttributesOf("Later"), "{\"invisible\":true}");
    EXPECT_EQ(fList->GetMethodIDFromName(VString("Compute")), compute) << "a listed method keeps its identifier";
    // The answer tells whether the list changed, not whether the reload worked.
    EXPECT_FALSE(fList->Reload()) << "the new file is listed already";
    EXPECT_EQ(fList->GetCount(), count + 2);
    EXPECT_EQ(fProject.Read(kMethods + "Bare.8zm"), "x:=3\ny:=4\n");
}

// A method whose file another program removed leaves the list at a
// reload; the trashed method, whose file lies in the trash, stays.
TEST_F(MethodCatalogueTest, AReloadDropsTheMethodsWhoseFilesWent)
{
    const int32_t compute = fList->GetMethodIDFromName(VString("Compute"));
    // Removed straight from the disk, so neither the list nor the repository hears of it before
    // the reload.
    std::filesystem::remove(fProject.Path(kMethods + "Plain.8zm").GetPath().ToStdString());
    ASSERT_TRUE(fList->Reload());
    EXPECT_EQ(fList->GetMethodIDFromName(VString("Plain")), 0);
    EXPECT_EQ(AdoptRef(fList->RetainMethodInfo(VString("Plain"))), nullptr);
    // Dropping one method must not change the identifiers of those that remain.
    EXPECT_EQ(fList->GetMethodIDFromName(VString("Compute")), compute);
    VRefPtr<VMethodInfo> trashed = AdoptRef(fList->RetainMethodInfo(VString("(Old_2)")));
    ASSERT_TRUE(trashed);
    EXPECT_TRUE(trashed->IsTrashed());
    // The dropped method is not counted as a change a second time.
    EXPECT_FALSE(fList->Reload()) << "followed already";
}

// Names as written are found without the collation and names found
// missing are remembered: each edit of the list must show through both.
TEST_F(MethodCatalogueTest, NamesAskedBeforeAnEditFollowIt)
{
    // Asks the same spelling twice, with another case in between, so that the last call can be
    // answered from the remembered miss.
    for (const char* name : {"Fresh", "FRESH", "Fresh"})
        EXPECT_EQ(fList->GetMethodIDFromName(VString(name)), 0) << name;
    EXPECT_EQ(fList->RetainMethodInfo(VString("Fresh")), nullptr);
    int32_t id = 0;
    ASSERT_EQ(fRepository->CreateProjectMethod(VString("Fresh"), id), 0);
    VRefPtr<VJSONObject> attributes = Parse("{}");
    ASSERT_TRUE(fList->AddMethod(id, VString("Fresh"), attributes.Get(), nullptr));
    // Each spelling that could have been remembered as missing must now find the method, and a new
    // one, "fresh", must match without regard to case.
    for (const char* name : {"Fresh", "FRESH", "fresh"})
        EXPECT_EQ(fList->GetMethodIDFromName(VString(name)), id) << name;

    const int32_t compute = fList->GetMethodIDFromName(VString("Compute"));
    ASSERT_NE(compute, 0);
    // Records a miss for the new name before the renaming, which then has to undo it.
    EXPECT_EQ(fList->GetMethodIDFromName(VString("Counted")), 0);
    ASSERT_TRUE(fList->SetMethodName(compute, VString("Counted"), nullptr));
    // The old name must be gone from both ways of finding it: as written, and through the
    // comparison that ignores case.
    EXPECT_EQ(fList->GetMethodIDFromName(VString("Compute")), 0);
    EXPECT_EQ(fList->GetMethodIDFromName(VString("compute")), 0);
    EXPECT_EQ(fList->GetMethodIDFromName(VString("Counted")), compute);
    VRefPtr<VMethodInfo> renamed = AdoptRef(fList->RetainMethodInfo(VString("COUNTED")));
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->GetID(), compute);

    // Removal is the opposite case: names that were found a moment ago must no longer answer.
    ASSERT_TRUE(fList->Remove(id, nullptr));
    for (const char* name : {"Fresh", "fresh"})
        EXPECT_EQ(fList->GetMethodIDFromName(VString(name)), 0) << name;
}

// The rule behind the table: without surrounding parentheses a name is left alone; otherwise they
// go, and then one ending made of an underscore and digits. "(a_b_3)" loses just "_3". "(Foo_)"
// has no digits to cut, and "(_1)" keeps its text because cutting would leave an empty name.
TEST(TrashNames, UntrashedNames)
{
    struct Case {
        const char* fIn;
        const char* fOut;
    } cases[] = {
        {"(Foo_2)", "Foo"}, {"(Foo_12)", "Foo"}, {"(Foo_bar)", "Foo_bar"}, {"(_1)", "_1"},
        {"(Foo)", "Foo"},   {"Foo_2", "Foo_2"},  {"(Foo_)", "Foo_"},        {"(a_b_3)", "a_b"},
    };
    for (const auto& c : cases) {
        VString out;
        V8ZRepository::GetUntrashedName(VString(c.fIn), out);
        EXPECT_EQ(out.ToStdString(), c.fOut) << c.fIn;
    }
}

TEST_F(MethodCatalogueTest, TrashingTakesTheFirstFreeTrashName)
{
    // Takes the first two candidates. The search tries (Compute), then (Compute_1), and stops at
    // (Compute_2).
    fProject.Write("Project/Trash/Methods/(Compute).8zm", "");
    fProject.Write("Project/Trash/Methods/(Compute_1).8zm", "");
    VString name;
    ASSERT_TRUE(fRepository->GetMethodNameForTrash(VString("Compute"), name, true));
    EXPECT_EQ(name.ToStdString(), "(Compute_2)");
    ASSERT_TRUE(fRepository->GetMethodNameForTrash(VString("(Compute_2)"), name, false));
    EXPECT_EQ(name.ToStdString(), "Compute");

    const int32_t id = fList->GetMethodIDFromName(VString("Compute"));
    // Asked again because the call with false has overwritten name with "Compute". Asking alone
    // reserves nothing, so the same number comes back.
    ASSERT_TRUE(fRepository->GetMethodNameForTrash(VString("Compute"), name, true));
    // Moves the file into the trash folder as well as marking the entry; the identifier stays the
    // same.
    ASSERT_TRUE(fList->SetMethodTrashed(id, name, true, nullptr));
    EXPECT_TRUE(fProject.Exists("Project/Trash/Methods/(Compute_2).8zm"));
    EXPECT_FALSE(fProject.Exists(kMethods + "Compute.8zm"));
    std::vector<int32_t> trashed;
    fList->GetTrashedMethods(trashed);
    EXPECT_NE(std::find(trashed.begin(), trashed.end(), id), trashed.end());
    EXPECT_EQ(fList->GetMethodIDFromName(VString("(Compute_2)")), id);
    EXPECT_FALSE(fList->HasAtLeastOneExportedMethod());   // the one shared method is trashed
    // Its attributes line came along.
    EXPECT_EQ(fProject.Read("Project/Trash/Methods/(Compute_2).8zm").rfind("//%attributes = {\"shared\":true", 0), 0u);

    // Back out of the trash, and a reload lists it under its own name.
    ASSERT_TRUE(fList->SetMethodTrashed(id, VString("Compute"), false, nullptr));
    EXPECT_TRUE(fProject.Exists(kMethods + "Compute.8zm"));
    // Reopening proves that the restored state is on disk and not just in the list.
    Open();
    VRefPtr<VMethodInfo> info = AdoptRef(fList->RetainMethodInfo(VString("Compute")));
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->IsTrashed());
}

// A number at the end of the name is raised by one, so 9 gives 10; without one, counting starts at
// 1. A lone 0 is not taken as a number to raise, so Method0 gives Method01. Rows depend on their
// order: the last finds Method1 taken by the first and moves on to Method2.
TEST_F(MethodCatalogueTest, DuplicatesTakeTheNextFreeNumber)
{
    struct Case {
        const char* fSource;
        const char* fCopy;
    } cases[] = {
        {"Method", "Method1"},
        {"Method9", "Method10"},
        {"Method0", "Method01"},
        {"Method", "Method2"},   // Method1 now exists
    };
    for (const auto& c : cases) {
        // Writes the source unless an earlier row left it there. The list was loaded before these
        // files existed, so duplication works from the files and does not need a listed method.
        if (!fProject.Exists(kMethods + c.fSource + ".8zm"))
            fProject.Write(kMethods + c.fSource + ".8zm", std::string("x:=") + c.fSource + "\n");
        VString copy;
        ASSERT_TRUE(fRepository->DuplicateProjectMethod(VString(c.fSource), &copy)) << c.fSource;
        EXPECT_EQ(copy.ToStdString(), c.fCopy);
        // The copy has the same content as its source, with no attributes line added.
        EXPECT_EQ(fProject.Read(kMethods + c.fCopy + ".8zm"), std::string("x:=") + c.fSource + "\n");
    }
    EXPECT_FALSE(fRepository->DuplicateProjectMethod(VString("Missing"), nullptr));
}

TEST_F(MethodCatalogueTest, EditorSettingsFollowTheMethodFile)
{
    const int32_t id = fList->GetMethodIDFromName(VString("Compute"));
    VRefPtr<VJSONObject> prefs = Parse("{\"fold\":[1,2]}");
    fRepository->SetMethodPreferences(id, VJSONValue(prefs.Get()));
    // The fields are left, top, width and height, as the checks after the renaming show: fTop
    // reads 20 and fWidth 300.
    V8ZMethodWindowRect rect{10, 20, 300, 400};
    fRepository->SetMethodWindowPosition(id, rect);
    VJSONValue value;
    // True means that the method file has not changed since the preferences were stored.
    EXPECT_TRUE(fRepository->GetMethodPreferences(id, value));
    ASSERT_NE(value.GetObject(), nullptr);
    EXPECT_TRUE(value.GetObject()->HasProperty(VString("fold")));

    // The file changed since: stale, but the stored value is still given.
    std::filesystem::last_write_time(fProject.Path(kMethods + "Compute.8zm").GetPath().ToStdString(),
                                     std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
    // False does not mean that value is empty: callers get the old preferences and decide for
    // themselves whether stale ones are of use.
    EXPECT_FALSE(fRepository->GetMethodPreferences(id, value));
    EXPECT_NE(value.GetObject(), nullptr);

    // Renaming carries both entries to the new key.
    ASSERT_TRUE(fList->SetMethodName(id, VString("Renamed"), nullptr));
    EXPECT_TRUE(fProject.Exists(kMethods + "Renamed.8zm"));
    V8ZMethodWindowRect read;
    // Entries are stored under the method's file path, so renaming would lose them if they were
    // not moved to the new path.
    EXPECT_TRUE(fRepository->GetMethodWindowPosition(id, read));
    EXPECT_EQ(read.fWidth, 300);
    EXPECT_EQ(read.fTop, 20);
    (void)fRepository->GetMethodPreferences(id, value);
    ASSERT_NE(value.GetObject(), nullptr);

    // Deleting removes the preferences entry, not the window position.
    ASSERT_EQ(fRepository->DeleteMethod(id), 0);
    EXPECT_FALSE(fRepository->GetMethodWindowPosition(id, read));   // no file: no key
    // Read from the stored file because the call above can no longer reach the entry once the
    // method file is gone.
    const std::string positions = fProject.Read(UserFile("methodWindowPositions.json"));
    EXPECT_NE(positions.find("Sources/Methods/Renamed.8zm"), std::string::npos) << positions;
    const std::string preferences = fProject.Read(UserFile("methodPreferences.json"));
    EXPECT_EQ(preferences.find("Renamed"), std::string::npos) << preferences;
}

TEST_F(MethodCatalogueTest, CompiledInfoAndItsInvalidation)
{
    EXPECT_FALSE(fRepository->ContainsValidCompiledCode(1));
    ASSERT_EQ(fRepository->WriteCompiledInfo(true, false), VE_OK);
    // Argument 0 accepts the compiled code just recorded, while 1 and 2 ask for something the
    // record does not have.
    EXPECT_TRUE(fRepository->ContainsValidCompiledCode(0));
    EXPECT_FALSE(fRepository->ContainsValidCompiledCode(1));   // no "arch64"
    EXPECT_FALSE(fRepository->ContainsValidCompiledCode(2));
    const std::string mapPath = "Project/DerivedData/CompiledCode/map.json";
    ASSERT_TRUE(fProject.Exists(mapPath));

    // A compiled opening takes the identifiers of the map.
    const int32_t compute = fList->GetMethodIDFromName(VString("Compute"));
    VFile projectFile(fProject.Path("Project/Invoices.8ZProject"));
    VRefPtr<V8ZProject> project = AdoptRef(V8ZProject::Create(&projectFile, nullptr));
    VRefPtr<V8ZRepository_file> compiled = AdoptRef(V8ZRepository_file::Create(nullptr, project.Get(), true));
    // Passing true here too makes the list of a compiled opening, on a repository of its own that
    // shares just the files with fRepository.
    std::unique_ptr<VMethodList_json> list(compiled->CreateProjectMethodList(true));
    EXPECT_EQ(list->GetMethodIDFromName(VString("Compute")), compute);
    EXPECT_EQ(AttributesOf("Compute"), "{\"shared\":true,\"preemptive\":\"capable\"}");

    // Changing thread safety makes compiled code stale.
    VRefPtr<VJSONObject> attributes = Parse("{\"preemptive\":\"incapable\"}");
    ASSERT_TRUE(fList->SetMethodAttributes(compute, attributes.Get(), nullptr));
    // The change from capable to incapable removes the map file itself, so a later opening cannot
    // take the old compiled code for valid either.
    EXPECT_FALSE(fProject.Exists(mapPath));
    EXPECT_FALSE(fRepository->ContainsValidCompiledCode(0));
}

}  // namespace

namespace {

TEST_F(MethodCatalogueTest, FormsTrashDuplicateAndDelete)
{
    fProject.Write("Project/Sources/Forms/Main/form.8ZForm", "{}");
    fProject.Write("Project/Sources/Forms/Main/ObjectMethods/ok.8zm", "x:=1\n");
    fProject.Write("Project/Sources/Forms/Main/method.8zm", "x:=2\n");
    // Occupies the plain trash name, so the next free one is (Main_1).
    fProject.Write("Project/Trash/Forms/(Main)/form.8ZForm", "{}");

    VString name;
    ASSERT_TRUE(fRepository->GetFormNameForTrash(0, VString("Main"), name, true));
    EXPECT_EQ(name.ToStdString(), "(Main_1)");

    VString copy;
    // Copies the whole form folder, including the object methods beneath it. The name follows the
    // same numbering as duplicated methods.
    ASSERT_TRUE(fRepository->DuplicateForm(0, VString("Main"), &copy));
    EXPECT_EQ(copy.ToStdString(), "Main1");
    EXPECT_EQ(fProject.Read("Project/Sources/Forms/Main1/ObjectMethods/ok.8zm"), "x:=1\n");
    EXPECT_FALSE(fRepository->DuplicateForm(0, VString("Missing"), nullptr));

    // Only method files already known count as dependencies.
    std::vector<int32_t> ids;
    // Two method files lie in the form's folder, but neither has an identifier yet, and this query
    // does not assign any.
    fRepository->GetFormDependencies(0, VString("Main"), false, ids);
    EXPECT_TRUE(ids.empty());
    int32_t formMethod = 0;
    // Gives the existing method.8zm an identifier, which turns it into a dependency for the next
    // query; ok.8zm still has none and stays out.
    ASSERT_EQ(fRepository->CreateFormMethod(0, VString("Main"), formMethod), 0);
    EXPECT_EQ(fProject.Read("Project/Sources/Forms/Main/method.8zm"), "x:=2\n");   // an existing file is kept
    fRepository->GetFormDependencies(0, VString("Main"), false, ids);
    EXPECT_EQ(ids, std::vector<int32_t>{formMethod});

    ASSERT_EQ(fRepository->DeleteForm(0, VString("Main1"), false), 0);
    EXPECT_FALSE(fProject.Exists("Project/Sources/Forms/Main1"));
    // A form that is already gone is an error here, whereas deleting an unknown method from the
    // file repository succeeds.
    EXPECT_EQ(fRepository->DeleteForm(0, VString("Main1"), false), kMethodRepo_UnknownID);
}

TEST_F(MethodCatalogueTest, DatabaseMethodsAndTriggers)
{
    EXPECT_FALSE(fRepository->IsDatabaseMethodDefined(1));
    int32_t id = 0;
    V8ZTokens* tokens = V8ZTokens::CreateTokens(nullptr, EnglishLanguage(), false, nullptr, VString("x:=1"));
    ASSERT_EQ(fRepository->CreateDatabaseMethod(1, tokens, id), 0);
    // The tokens are written during the call, so the test's reference can go before the file is
    // checked.
    tokens->Release();
    EXPECT_TRUE(fRepository->IsDatabaseMethodDefined(1));
    EXPECT_EQ(fRepository->GetDatabaseMethodID(1), id);
    // Number 1 is stored as onStartup. The file holds the bare code, without an attributes line
    // and without a line end that the tokens did not have.
    EXPECT_EQ(fProject.Read("Project/Sources/DatabaseMethods/onStartup.8zm"), "x:=1");
    // Number 19 is refused with an error code, and no file is asked for by name.
    EXPECT_EQ(fRepository->CreateDatabaseMethod(19, nullptr, id), kMethodRepo_UnknownID);
}

}  // namespace
