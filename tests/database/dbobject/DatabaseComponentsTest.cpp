// Components and project method patches of the database object: lookups by
// name and index, refused duplicates, release order on unload, and patches
// registered, replaced and removed; the named file-system roots of a binary
// database and paths resolved through them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/V8ZDatabase.h"
#include "platform/core/VError.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VFileSystem.h"
#include "toolbox/VRefPtr.h"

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
