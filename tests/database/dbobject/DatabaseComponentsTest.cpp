// Components and project method patches of the database object: lookups by
// name and index, refused duplicates, release order on unload, and patches
// registered, replaced and removed; the named file-system roots of a binary
// database and paths resolved through them; components loaded from a
// folder (order, packages, duplicates, failures).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/V8ZDatabaseFromID.h"
#include "platform/core/VError.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VFileSystem.h"
#include "platform/core/VRefPtr.h"
#include "values/context/VApplicationDatabases.h"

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

// A component named as an opened one is: its file name with the
// extension, its name without it.
class FileNamedDatabase : public V8ZDatabase {
public:
    explicit FileNamedDatabase(const char* inFile) : fFile(inFile) {}
    void GetName(VString& outName, bool inWithoutExtension) const override
    {
        const std::string file = fFile.ToStdString();
        outName = inWithoutExtension ? VString(file.substr(0, file.rfind('.')).c_str()) : fFile;
    }
    VString fFile;
};

// A component is found by its name without the extension too (the name a
// form area looks its component up by), and by its file name as before.
TEST(DatabaseComponents, LookupFindsAComponentByItsNameWithoutExtension)
{
    V8ZDatabase host;
    auto* sheet = new FileNamedDatabase("8Z Tabulon.8ZProject");
    ASSERT_TRUE(host._AddLoadedComponent(sheet));
    sheet->Release();
    for (const char* name : {"8Z Tabulon", "8z tabulon", "8Z Tabulon.8ZProject"})
        EXPECT_EQ(host.GetComponent(VString(name)), sheet) << name;
    for (const char* name : {"8Z Tab", "Tabulon", "8Z Tabulon.8ZB"})
        EXPECT_EQ(host.GetComponent(VString(name)), nullptr) << name;
}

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

class IdentifiedDatabase : public NamedDatabase {
public:
    using NamedDatabase::NamedDatabase;
    void GetID(VString& outID) const override { (outID = fName) += ".id"; }
};

V8ZDatabase* sDialogs = nullptr;

// The identifiers a database is found by: the host's (or none), the built-in
// dialogs' one and a component's name.
TEST(DatabaseComponents, DatabasesAreFoundByTheirIdentifiers)
{
    IdentifiedDatabase host("Host");
    NamedDatabase dialogs("dial8z");
    auto* part = new NamedDatabase("Part");
    ASSERT_TRUE(host._AddLoadedComponent(part));
    part->Release();
    EXPECT_EQ(db_GetDatabaseFromID(VString()), nullptr) << "no host open";
    EXPECT_EQ(db_GetDatabaseFromID(VString("/dial8Z")), nullptr) << "no dialogs database";
    db_SetHostDatabase(&host);
    sDialogs = &dialogs;
    VApplicationDatabaseHooks hooks;
    hooks.fDialogsDatabase = [] { return sDialogs; };
    SetApplicationDatabaseHooks(hooks);
    const struct {
        const char* id;
        V8ZDatabase* expected;
    } cases[] = {
        {"", &host}, {"Host.id", &host}, {"/dial8Z", &dialogs}, {"Part", part}, {"part", part}, {"Other", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db_GetDatabaseFromID(VString(c.id)), c.expected) << c.id;
    SetApplicationDatabaseHooks(VApplicationDatabaseHooks());
    db_SetHostDatabase(nullptr);
    sReleased.clear();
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

TEST(DatabaseFileSystems, TheRootsOfABinaryDatabaseAndTheirParent)
{
    NamedDatabase db("Host");
    VRefPtr<VFileSystemNamespace> application(new VFileSystemNamespace(), false);
    VRefPtr<VFileSystem> desktop(VFileSystem::Create(VString("DESKTOP"), VFilePath(VString("/home/u/Desktop/"))),
                                 false);
    ASSERT_TRUE(desktop && application->RegisterFileSystem(desktop.Get()));
    // A root registered before the opening survives it.
    ASSERT_TRUE(db.RegisterFileSystemRoot(VString("EXTRA"), VFilePath(VString("/srv/extra/"))));

    ASSERT_TRUE(db._Init_FileSystems(VFilePath(VString("/db/Shop/Shop.8ZB")), VFilePath(VString("/db/Shop/Logs/")),
                                     VFilePath(VString("/data/Shop.8ZD")), application.Get()));
    VFileSystemNamespace* roots = db.GetFileSystemNamespace();
    ASSERT_NE(roots, nullptr);
    struct {
        const char* fText;
        const char* fPath;   // "": not resolved
    } cases[] = {
        {"/PROJECT/a.txt", "/db/Shop/a.txt"},
        {"/PACKAGE/", "/db/Shop/"},
        {"/RESOURCES/img/p.png", "/db/Shop/Resources/img/p.png"},
        {"/SOURCES/x", "/db/Shop/Resources/x"},
        {"/LOGS/log.txt", "/db/Shop/Logs/log.txt"},
        {"/DATA/export.csv", "/data/export.csv"},
        {"/EXTRA/f", "/srv/extra/f"},
        {"/DESKTOP/note.txt", "/home/u/Desktop/note.txt"},   // from the application's roots
        {"/DATA/../etc/passwd", ""},                          // leaves its root
        {"/NOWHERE/x", ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.fText);
        VFilePath path;
        VRefPtr<VFileSystem> fs(roots->ParsePathWithFileSystem(VString(c.fText), path), false);
        EXPECT_EQ(fs ? path.GetPath().ToStdString() : std::string(), c.fPath);
        VErrorContext::Current().Clear();
    }
    // Registering a name again replaces its folder.
    ASSERT_TRUE(db.RegisterFileSystemRoot(VString("DATA"), VFilePath(VString("/other/"))));
    VFilePath path;
    VRefPtr<VFileSystem> fs(roots->ParsePathWithFileSystem(VString("/DATA/f"), path), false);
    ASSERT_TRUE(fs);
    EXPECT_EQ(path.GetPath().ToStdString(), "/other/f");
    // No structure file: refused.
    NamedDatabase bare("Bare");
    EXPECT_FALSE(bare._Init_FileSystems(VFilePath(), VFilePath(), VFilePath(), nullptr));
    EXPECT_FALSE(bare.RegisterFileSystemRoot(VString(""), VFilePath(VString("/x/"))));
}

}  // namespace
}  // namespace ovak

namespace ovak {
namespace {

// Component loading from a folder: a fake opener makes a named database
// for every file except those named "broken", and records what it opened.
std::vector<std::string> sOpened;

V8ZDatabase* OpenFake(V8ZDatabase*, int32_t, const VFilePath& inFile, int32_t inIndex)
{
    VString name;
    inFile.GetFileName(name, false);
    if (name.ToStdString() == "broken")
        return nullptr;
    sOpened.push_back(std::to_string(inIndex) + ":" + inFile.GetPath().ToStdString());
    return new NamedDatabase(name.ToStdString().c_str());
}

struct ComponentFolder {
    ComponentFolder()
    {
        fRoot = std::filesystem::temp_directory_path() /
                ("ovak_components_" + std::to_string(::getpid()) + "_" + std::to_string(sCount++));
        std::filesystem::create_directories(fRoot);
    }
    ~ComponentFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(fRoot, ec);
    }
    void Touch(const std::string& inRelative)
    {
        std::filesystem::path p = fRoot / inRelative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << "x";
    }
    VFilePath Folder() const { return VFilePath(VString((fRoot.string() + "/").c_str())); }
    std::string Rel(const std::string& inOpened) const
    {
        const std::string prefix = fRoot.string() + "/";
        size_t colon = inOpened.find(':');
        std::string path = inOpened.substr(colon + 1);
        return inOpened.substr(0, colon + 1) + (path.rfind(prefix, 0) == 0 ? path.substr(prefix.size()) : path);
    }
    std::filesystem::path fRoot;
    static inline int sCount = 0;
};

std::vector<int32_t> StackNumbers()
{
    std::vector<int32_t> numbers;
    VErrorContext& errors = VErrorContext::Current();
    for (size_t i = 1; i <= errors.GetCount(); ++i)
        numbers.push_back(int32_t(ErrorNumber(errors.GetNth(i)->GetError())));
    errors.Clear();
    return numbers;
}

TEST(DatabaseComponents, FolderLoadingOrderPackagesAndDuplicates)
{
    V8ZDatabase::SetComponentOpener(&OpenFake);
    ComponentFolder folder;
    folder.Touch("Tools.8ZB");
    folder.Touch("Tools.8zbase/Tools.8ZB");          // same name as the loose file: refused
    folder.Touch("Packed.8zbase/Packed.8ZZ");        // the packed project wins
    folder.Touch("Packed.8zbase/Other.8ZB");
    folder.Touch("Both.8zbase/Both.8ZB");
    folder.Touch("Both.8zbase/Both.8ZC");
    folder.Touch("Proj.8zbase/Project/Proj.8ZProject");
    folder.Touch("broken.8ZC");
    folder.Touch("notes.txt");

    VErrorContext::Current().Clear();
    sOpened.clear();
    NamedDatabase host("Host");
    host._LoadComponents(32, folder.Folder(), false);
    std::vector<std::string> opened;
    for (const std::string& o : sOpened)
        opened.push_back(folder.Rel(o));
    // Loose files first (name order), then one file per package.
    EXPECT_EQ(opened, (std::vector<std::string>{"1:Tools.8ZB", "2:Both.8zbase/Both.8ZB",
                                                "3:Packed.8zbase/Packed.8ZZ", "4:Proj.8zbase/Project/Proj.8ZProject"}));
    EXPECT_EQ(host.CountComponents(), 4);
    // broken.8ZC cannot open (-10510), the packaged Tools is a duplicate of
    // the same folder kind (11 of "8zcm").
    std::vector<int32_t> errors = StackNumbers();
    EXPECT_EQ(errors, (std::vector<int32_t>{-10510, 11}));
    EXPECT_FALSE(host.GetNthComponent(1)->IsUnrestrictedAccessToHostFromCommands());
    EXPECT_EQ(host.GetNthComponent(1)->GetComponentFolderKind(), 32);

    // Loading the same folder again loads nothing new; a same-named file of
    // another folder kind is refused silently; an internal folder's
    // components get unrestricted access to their host.
    sOpened.clear();
    host._LoadComponents(32, folder.Folder(), false);
    (void)StackNumbers();
    EXPECT_TRUE(sOpened.empty());
    ComponentFolder internal;
    internal.Touch("Tools.8ZB");
    internal.Touch("Extra.8ZB");
    host._LoadComponents(9, internal.Folder(), true);
    EXPECT_TRUE(StackNumbers().empty());
    EXPECT_EQ(host.CountComponents(), 5);
    ASSERT_NE(host.GetComponent(VString("Extra")), nullptr);
    EXPECT_TRUE(host.GetComponent(VString("Extra"))->IsUnrestrictedAccessToHostFromCommands());

    // A compiled host prefers the compiled structure of a package.
    NamedDatabase compiled("Compiled");
    compiled.SetCompiled(true);
    sOpened.clear();
    ComponentFolder both;
    both.Touch("Both.8zbase/Both.8ZB");
    both.Touch("Both.8zbase/Both.8ZC");
    compiled._LoadComponents(32, both.Folder(), false);
    ASSERT_EQ(sOpened.size(), 1u);
    EXPECT_EQ(both.Rel(sOpened[0]), "1:Both.8zbase/Both.8ZC");
    V8ZDatabase::SetComponentOpener(nullptr);
}

}  // namespace
}  // namespace ovak
