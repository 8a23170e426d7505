// Preference layers: fallback to the parent and to the key's default, the
// only-if-different write, attribute queries per layer, the change signal,
// and loading and saving a layer as an XML preferences file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/VError.h"
#include "toolbox/tasks/VPreferences.h"
#include "platform/ipc/VTask.h"

namespace ovak {
namespace {

// The defaults (15, true and "default name") belong to the keys, not to a layer. The tests store
// other values to tell a stored value from a default, or store the default itself to show that it
// counts as stored.
const StBagKeyWithDefault<int, VLong> kDelay("cache", "flush_delay", 15);
const StBagKeyWithDefault<bool, VBoolean> kTabs("editor/method", "use_tabs", true);
const StBagKeyWithDefault<VString, VString> kName("general", "name", VString("default name"));

// The members are built in the order they are declared, so root must stay ahead of child, which
// takes it as its parent. AdoptRef takes over the reference that comes with new, so a fresh layer
// starts with a count of 1; the signal test relies on this for child.
struct Layers {
    VRefPtr<VPreferences> root = AdoptRef(new VPreferences());
    VRefPtr<VPreferences> child = AdoptRef(new VPreferences(root));
};

TEST(Preferences, LookupFallsBackToParentThenDefault)
{
    Layers l;
    EXPECT_EQ(l.root->GetValue(kDelay), 15);
    EXPECT_EQ(l.child->GetValue(kDelay), 15);
    // The variable starts as "junk" to show that the call writes the key's default into it even
    // while returning false. The result tells whether some layer stores the value, not whether the
    // output was set.
    VString name("junk");
    EXPECT_FALSE(l.child->GetValue(kName, name));
    EXPECT_EQ(name.ToStdString(), "default name");

    l.root->SetValue(kDelay, 30);
    l.root->SetValue(kName, VString("root name"));
    EXPECT_EQ(l.child->GetValue(kDelay), 30);
    EXPECT_TRUE(l.child->GetValue(kName, name));
    EXPECT_EQ(name.ToStdString(), "root name");

    // The child's 45 hides the root's 30 for readers of the child only, and the write never
    // travels up to the parent.
    l.child->SetValue(kDelay, 45);
    EXPECT_EQ(l.child->GetValue(kDelay), 45);
    EXPECT_EQ(l.root->GetValue(kDelay), 30);
    EXPECT_TRUE(l.child->IsModified());
}

TEST(Preferences, OnlyIfDifferentComparesWithTheInheritedValue)
{
    Layers l;
    l.root->SetValue(kDelay, 30);
    // The flag is cleared first so that the later IsModified check speaks only of the conditional
    // write.
    l.child->SetModified(false);
    // The third argument asks for a write only if the value differs. The child would already read
    // 30 from the root, so nothing is stored and the layer does not count as modified.
    l.child->SetValue(kDelay, 30, true);
    EXPECT_FALSE(l.child->HasAttribute(kDelay, true));
    EXPECT_FALSE(l.child->IsModified());

    l.child->SetValue(kDelay, 60, true);
    EXPECT_TRUE(l.child->HasAttribute(kDelay, true));
    // Equal to the parent again: the child's older value stays.
    l.child->SetValue(kDelay, 30, true);
    // The skipped write neither stores 30 nor removes 60, so asking for the parent's value in this
    // mode does not make the child inherit again.
    EXPECT_EQ(l.child->GetValue(kDelay), 60);

    // Strings compare without regard to case.
    l.root->SetValue(kName, VString("Alpha"));
    l.child->SetValue(kName, VString("ALPHA"), true);
    EXPECT_FALSE(l.child->HasAttribute(kName, true));

    // At the root the flag does not apply; the default is stored as well.
    l.root->SetValue(kTabs, true, true);
    EXPECT_TRUE(l.root->HasAttribute(kTabs, true));
}

TEST(Preferences, AttributeQueriesPerLayer)
{
    Layers l;
    // A key's default does not count as an attribute. Without the second argument the query also
    // searches the parents; with true it looks at this layer alone.
    EXPECT_FALSE(l.child->HasAttribute(kTabs));
    l.root->SetValue(kTabs, false);
    EXPECT_TRUE(l.child->HasAttribute(kTabs));
    EXPECT_FALSE(l.child->HasAttribute(kTabs, true));
    // A value stored only in the root is not specialized, whether the root itself or a layer that
    // inherits from it is asked. It needs a store in some layer below the root.
    EXPECT_FALSE(l.root->HasSpecializedAttribute(kTabs));
    EXPECT_FALSE(l.child->HasSpecializedAttribute(kTabs));
    l.child->SetValue(kTabs, true);   // the key's default, still stored
    EXPECT_TRUE(l.child->HasAttribute(kTabs, true));
    EXPECT_TRUE(l.child->HasSpecializedAttribute(kTabs));
    VRefPtr<VPreferences> grandChild = AdoptRef(new VPreferences(l.child));
    EXPECT_TRUE(grandChild->HasSpecializedAttribute(kTabs));
    // The grandchild stores nothing. If the child's true were passed over, the search would reach
    // the root's false, so this result can only come from the child.
    EXPECT_TRUE(grandChild->GetValue(kTabs));
}

class ChangeListener : public VObject {
public:
    void OnChanged(VRefPtr<VPreferences const> inPrefs)
    {
        ++fCalls;
        // Only a plain pointer is kept, for comparing identity. A reference held here would upset
        // the count of 1 that the test expects after the call.
        fLast = inPrefs.Get();
        // The count has to be read inside the handler, because the references held for the call
        // are gone once it returns.
        fCountDuringCall = inPrefs->GetRefCount();
    }
    int fCalls = 0;
    const VPreferences* fLast = nullptr;
    int32_t fCountDuringCall = 0;
};

TEST(Preferences, TellPrefsHaveChangedSignalsWithAReference)
{
    ASSERT_TRUE(VTaskMgr::Init());
    Layers l;
    ChangeListener listener;
    l.child->GetSignalChanged().Connect(&listener, VTask::GetCurrent(), &ChangeListener::OnChanged);
    l.child->TellPrefsHaveChanged();
    // The count is already 1 here with no waiting in between: for a listener connected with the
    // current task, the handler has run before TellPrefsHaveChanged returns.
    EXPECT_EQ(listener.fCalls, 1);
    EXPECT_EQ(listener.fLast, l.child.Get());
    EXPECT_GT(listener.fCountDuringCall, 1);
    EXPECT_EQ(l.child->GetRefCount(), 1);   // the signal released its reference
    // The listener is declared after the layers and so is destroyed before them, which is why it
    // is disconnected while both still exist.
    l.child->GetSignalChanged().Disconnect(&listener);
    l.child->TellPrefsHaveChanged();
    EXPECT_EQ(listener.fCalls, 1);
    EXPECT_TRUE(VTaskMgr::DeInit(5000));
}

class PreferencesFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string templ = (std::filesystem::temp_directory_path() / "prefs-test-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs the string's writable buffer,
        // and templ holds the real directory name afterwards.
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        fDir = templ;
    }
    void TearDown() override { std::filesystem::remove_all(fDir); }
    VFilePath PathOf(const char* inName) { return VFilePath(VString((fDir + "/" + inName).c_str())); }
    std::string fDir;
};

TEST_F(PreferencesFiles, SaveAndLoadALayer)
{
    Layers l;
    l.child->SetValue(kDelay, 99);
    // The name holds characters that XML must escape, so the reload also shows that saving and
    // parsing undo each other.
    l.child->SetValue(kName, VString("<&> name"));
    l.child->SetValue(kTabs, false);
    ASSERT_EQ(l.child->SaveToFile(PathOf("user.8ZPreferences")), VE_OK);
    EXPECT_FALSE(l.child->IsModified());

    // The root stores nothing in this test, so values that differ from the defaults can only have
    // come from the file.
    VRefPtr<VPreferences> loaded = AdoptRef(new VPreferences(l.root));
    ASSERT_EQ(loaded->LoadFromFile(PathOf("user.8ZPreferences")), VE_OK);
    EXPECT_EQ(loaded->GetValue(kDelay), 99);
    EXPECT_FALSE(loaded->GetValue(kTabs));
    EXPECT_EQ(loaded->GetValue(kName).ToStdString(), "<&> name");
    EXPECT_TRUE(loaded->HasAttribute(kDelay, true));

    // The depth is noted so that the end of the test can cut the error context back and leave none
    // of the errors of the two failing loads behind.
    size_t depth = VErrorContext::Current().GetDepth();
    EXPECT_EQ(loaded->LoadFromFile(PathOf("missing.8ZPreferences")), VE_FILE_NOT_FOUND);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the load. Its flush_delay of 1 would replace the 99 if a partly parsed file were applied.
    std::ofstream(fDir + "/broken.8ZPreferences") << "<preferences><cache flush_delay=\"1\">";
    EXPECT_EQ(loaded->LoadFromFile(PathOf("broken.8ZPreferences")), VE_XML_PARSE);
    // A failed load leaves the layer as it was.
    EXPECT_EQ(loaded->GetValue(kDelay), 99);
    VErrorContext::Current().TruncateTo(depth);
}

}  // namespace
}  // namespace ovak
