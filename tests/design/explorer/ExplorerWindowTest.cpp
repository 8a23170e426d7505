// The Explorer window over the shipped built-in dialogs and a real engine
// structure: opening fills the window from the shared lists; each page's
// New and Delete enabling, the preview toggles and the detail object
// follow the page rules (the read-only structure rule included); a field's
// preview is drawn; comments load locked, are saved when the selection
// moves; closing keeps the page and the expanded state for the next
// opening; copy and duplicate; form and method updates keep the
// selection, go to the Design process as "UPFL" from other processes, and
// tell the server on a remote client.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "prefs/V8ZIUPrefsKeys.h"
#include "project/V8ZProject.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/V8ZDatabase_engine.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBStructureNotices.h"
#include "database/VDBVirtualNames.h"
#include "database/VDesignNotices.h"
#include "database/VFormList.h"
#include "database/dbdefinition.h"
#include "design/explorer/VExplorer.h"
#include "design/explorer/VExplorerUpdates.h"
#include "design/explorer/detail/VObjectsLists.h"
#include "design/explorer/detail/VSearchVocabulary.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "forms/model/V8ZActionNames.h"
#include "forms/runtime/VDial8Z.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "language/definition/V8ZConstantsManager.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/tips/VCompletionTips.h"
#include "methods/VCommentManager.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/host/V8ZProjectFormLists.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VIntlMgr.h"
#include "platform/engine/DB8Z.h"
#include "resources/CPseudoResContainer.h"
#include "tests/support/ApplicationStrings.h"
#include "toolbox/tasks/VPreferences.h"

namespace ovak {
namespace {

// Shortens the table definitions in SetUp; the length matters for the string field and stays 0 for
// the others.
DB8ZFieldDef ExplorerField(const char* inName, int16_t inType, int32_t inLength = 0)
{
    DB8ZFieldDef d;
    d.fName = VString(inName);
    d.fType = inType;
    d.fLimitingLength = inLength;
    return d;
}

std::string Utf8(const VString& inText) { return inText.ToStdString(); }
VString V(const char* inText) { return VString(inText); }

// A table's form list kept in a map that the tests edit directly. An edit alone changes nothing in
// the Explorer: the trees follow once one of the update functions is called. Iteration goes by
// ascending ID, so the forms are reported in that order.
class ExplorerForms : public VFormList {
public:
    std::map<int32_t, std::string> fForms;
    bool GetFormNameFromID(int32_t inID, VString& outName) const override
    {
        // An unknown ID empties outName and returns false, so a name left in it by the caller does
        // not survive.
        auto found = fForms.find(inID);
        outName = found != fForms.end() ? VString(found->second.c_str()) : VString();
        return found != fForms.end();
    }
    void GetFormInfos(std::vector<VFormInfoMinimal>& outInfos, uint32_t) const override
    {
        for (const auto& [id, name] : fForms)
            outInfos.emplace_back(VString(name.c_str()), id, int16_t(0));
    }
};

// A host whose remoteness the test decides.
class TestHost : public V8ZDatabase_engine {
public:
    TestHost(CDB8ZBase* inBase) : V8ZDatabase_engine(inBase, true) {}
    // Read at each call, so a test can turn the host into a remote client halfway through.
    bool IsRemote() const override { return fRemote; }
    const V8ZConstantsManager* GetConstantsManager() const override { return &fConstants; }
    bool fRemote = false;
    V8ZConstantsManager fConstants;
};

// Collects what the sender installed by SetUp receives. The sender captures nothing, so the vector
// has to be reachable without the fixture; it outlives each test and is cleared in SetUp.
std::vector<VStructInfo>& SentNotices()
{
    static std::vector<VStructInfo> sSent;
    return sSent;
}

// The process number reported as the Design process. The tests use -1 for none, theprocessid for
// the calling process, and another number for a Design process elsewhere.
int32_t sDesignProcess = -1;

class ExplorerWindowTest : public ::testing::Test {
protected:
    // Builds from the bottom up: the engine base and its tables, the host over them, the forms,
    // the built-in dialogs, then the shared lists and the Explorer, both of which take the host.
    // Opening the window is left to each test.
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable string and holds
        // the real path afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "explorerXXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fDir = pattern;
        VError err = VE_OK;
        fBase = AdoptRef(CDB8ZManager::Get()->CreateBase(VString((fDir + "/s.8zb").c_str()), nullptr, err));
        ASSERT_TRUE(fBase) << err;
        ASSERT_EQ(fBase->CreateDataFile(VString((fDir + "/d.8zd").c_str())), VE_OK);
        // The order matters: Clients becomes table 1, the one the tests reach with
        // GetCritHandle(1), and Orders follows it.
        for (const char* name : {"Clients", "Orders"}) {
            VRefPtr<CDB8ZTable> table =
                AdoptRef(fBase->CreateTable(VString(name),
                                            {ExplorerField("Name", DB8Z_String, 40), ExplorerField("Code", DB8Z_Long),
                                             ExplorerField("Notes", DB8Z_Text)},
                                            err));
            ASSERT_TRUE(table) << err;
        }
        fHost = AdoptRef(new TestHost(fBase.Get()));
        ASSERT_TRUE(fHost->_Init_CritHandles());
        fHost->SetStructureWritable(true);
        db_SetHostDatabase(fHost.Get());
        fForms = new ExplorerForms();
        // The IDs are relied on by the tests, for example 5 for Other and 6 for Zeta. Entry and
        // List become the default input and output forms below, which leaves Other and Zeta as the
        // ones that can be deleted.
        fForms->fForms = {{3, "Entry"}, {4, "List"}, {5, "Other"}, {6, "Zeta"}};
        fHost->GetCritHandle(1)->_SetFormList(fForms);
        const VString output("List"), input("Entry");
        ASSERT_TRUE(SetTableDefaultFormNames(fHost->GetCritHandle(1), &output, &input));

        const std::string resources = std::string(OVAK_SOURCE_DIR) + "/app_resources/";
        VRefPtr<VFolder> folder = AdoptRef(new VFolder(VFilePath(VString(resources.c_str()))));
        fDialogs = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(folder.Get(), nullptr));
        ASSERT_TRUE(fDialogs);
        // The global is borrowed for the length of the test; TearDown puts the earlier value back.
        fPreviousDialogs = gDatabase_dial8z;
        gDatabase_dial8z = fDialogs.Get();
        (void)VObjectsLists::Create(fHost.Get(), nullptr, VFilePath(VString(resources.c_str())));
        (void)VExplorer::Create(fHost.Get());
        fPrefs = AdoptRef(new VPreferences());
        VExplorer::SetPreferences(fPrefs.Get());
        explorer_Install();
        // Replaces the sending to the server by a recorder; returning true reports each notice as
        // sent.
        VStructInfo::SetSender([](const VStructInfo& inInfo) {
            SentNotices().push_back(inInfo);
            return true;
        });
        SentNotices().clear();
        sDesignProcess = -1;
        db_SetDesignProcessNumberProc([] { return sDesignProcess; });
    }

    // Undoes SetUp from the top down. It also runs when an assertion in SetUp has failed, so it
    // has to cope with members that were never filled.
    void TearDown() override
    {
        db_SetDesignProcessNumberProc(nullptr);
        VStructInfo::SetSender(nullptr);
        db_SetDesignNotices(VDesignNotices());
        // A test may have destroyed the Explorer or closed its window itself, so both are checked.
        // Closing comes before the preferences are taken away, because closing writes the page and
        // the expanded state to them.
        if (VExplorer* explorer = VExplorer::Get(); explorer != nullptr && !explorer->IsClosed())
            explorer->Close();
        VExplorer::SetPreferences(nullptr);
        VExplorer::Destroy();
        VObjectsLists::Destroy();
        gDatabase_dial8z = fPreviousDialogs;
        fDialogs = nullptr;
        db_SetHostDatabase(nullptr);
        fHost = nullptr;
        // Null when creating the base failed in SetUp.
        if (fBase)
            fBase->Close();
        fBase = nullptr;
        VErrorContext::Current().Clear();
        // With an error code, a directory that cannot be removed does not throw out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(fDir, ec);
    }

    // Page 0 names no page: the window then opens on the page the Explorer already has. The check
    // is an EXPECT because the fatal form cannot be used in a function that returns a value.
    VExplorer* Open(int32_t inPage)
    {
        EXPECT_TRUE(explorer_OpenWindow(inPage));
        return VExplorer::Get();
    }
    // The helpers below all read through the open window. GetDialog() is null while the Explorer
    // is closed, so they may be called only between Open and Close.
    V8ZDialog* Dialog() const { return VExplorer::Get()->GetDialog()->GetDialog(); }
    bool Enabled(const char* inVariable) const { return Dialog()->GetEnabled(V(inVariable), true); }
    bool Visible(const char* inObject) const { return Dialog()->GetVisible(V(inObject), false); }
    int32_t Long(const char* inName) const { return Dial8ZGetLong(VExplorer::Get()->GetDialog(), V(inName)); }
    std::string Text(const char* inName) const
    {
        return Utf8(Dial8ZGetString(VExplorer::Get()->GetDialog(), V(inName)));
    }

    // Returns a pointer to the item inside the tree, or null when the text is not there; a null
    // list counts as empty.
    static VTreeItem* Find(VTree* inList, const char* inText)
    {
        if (inList == nullptr)
            return nullptr;
        // Walks with a stack instead of recursion. All items of one level are compared before any
        // sublist is entered, and the sublist pushed last is entered first: with siblings Clients
        // and Orders that both hold a "Name", the one under Orders is found.
        std::vector<VTree*> pending{inList};
        while (!pending.empty()) {
            VTree* list = pending.back();
            pending.pop_back();
            for (VTreeItem& item : list->GetItems()) {
                if (Utf8(item.GetText()) == inText)
                    return &item;
                if (item.fSublist != nullptr)
                    pending.push_back(item.fSublist);
            }
        }
        return nullptr;
    }
    // Selects an item of the current page by its text, through the call that stands for a user's
    // choice, so that enabling, preview and comment saving run as well. A missing item ends only
    // this helper with a failure; the calling test goes on.
    void Pick(const char* inText)
    {
        VExplorer* explorer = VExplorer::Get();
        VTreeItem* item = Find(explorer->GetCurrentList(), inText);
        ASSERT_NE(item, nullptr) << inText;
        explorer->UserSelected(item);
    }

    ApplicationStrings fStrings;
    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<TestHost> fHost;
    ExplorerForms* fForms = nullptr;   // owned by the table's mirror
    VRefPtr<V8ZDatabase_dial8z> fDialogs;
    V8ZDatabase_dial8z* fPreviousDialogs = nullptr;
    VRefPtr<VPreferences> fPrefs;
};

TEST_F(ExplorerWindowTest, OpeningBindsThePageListsOfTheSharedLists)
{
    VExplorer* explorer = VExplorer::Get();
    ASSERT_NE(explorer, nullptr);
    EXPECT_TRUE(explorer->IsClosed());
    // A new Explorer starts on the forms page with no preview mode, and opening with 0 leaves that
    // page in place.
    EXPECT_EQ(explorer->GetPage(), kExplorerPage_Forms);
    EXPECT_EQ(explorer->GetPreviewMode(), VExplorer::kMode_None);
    Open(0);
    ASSERT_NE(explorer->GetDialog(), nullptr);
    EXPECT_FALSE(explorer->IsClosed());
    VObjectsLists* lists = VObjectsLists::Get();
    // Compares pointers, not contents: the window must show the shared tree itself, so that a
    // change to the shared lists reaches it without copying.
    EXPECT_EQ(explorer->GetPageList(kExplorerPage_Forms), lists->GetSharedTree(kObjectsList_TablesForms)->GetTree());
    EXPECT_EQ(explorer->GetPageList(kExplorerPage_Tables), lists->GetSharedTree(kObjectsList_TablesFields)->GetTree());
    // The dialog's list variables hold the tree's reference number, which ties the visible list to
    // the same tree.
    EXPECT_EQ(Long("explo_lh_form"), explorer->GetPageList(kExplorerPage_Forms)->GetTreeRef());
    EXPECT_EQ(Long("explo_lh_file"), explorer->GetPageList(kExplorerPage_Tables)->GetTreeRef());
    // Zeta comes from the form list and Notes from the engine table, so both sources have been
    // read into the trees.
    EXPECT_NE(Find(explorer->GetCurrentList(), "Zeta"), nullptr);
    EXPECT_NE(Find(explorer->GetPageList(kExplorerPage_Tables), "Notes"), nullptr);
}

TEST_F(ExplorerWindowTest, PageCommandsOfTheMenu)
{
    VExplorer* explorer = Open(0);
    // Each page with the menu command it answers to. Pages 6 and 10 have none and give 0, while
    // page 11 shares its code with page 1.
    const std::pair<int32_t, OsType> pages[] = {
        {1, FourCC("EXPT")},  {2, FourCC("EXPF")},
        {3, FourCC("EXPM")},  {4, FourCC("EXPO")},
        {5, FourCC("EXPC")},  {6, 0},
        {7, FourCC("EXPP")},  {8, FourCC("EXPH")},
        {9, FourCC("EXPA")},  {10, 0},
        {11, FourCC("EXPT")},
    };
    for (const auto& [page, code] : pages) {
        explorer->SetPage(page);
        EXPECT_EQ(Get8ZCommandForExplorerMenu(), code) << page;
    }
    // Without an Explorer the function must still answer, and falls back on the code of the tables
    // page.
    VExplorer::Destroy();
    EXPECT_EQ(Get8ZCommandForExplorerMenu(), FourCC("EXPT"));
}

TEST_F(ExplorerWindowTest, FormsPageEnablingFollowsDefaultFormsAndTheReadOnlyStructure)
{
    Open(kExplorerPage_Forms);
    // The item to pick and whether Delete must be enabled for it; New and the action button are
    // expected to be enabled for each of them.
    struct Case {
        const char* fPick;
        bool fDelete;
    };
    // The default input and output forms cannot be deleted.
    for (const Case& c : {Case{"Entry", false}, Case{"List", false}, Case{"Other", true}, Case{"Clients", false}}) {
        Pick(c.fPick);
        EXPECT_TRUE(Enabled(explo::kNew)) << c.fPick;
        EXPECT_EQ(Enabled(explo::kDelete), c.fDelete) << c.fPick;
        EXPECT_TRUE(Enabled(explo::kAction)) << c.fPick;
    }
    // A form item shows the toggles; a table item does not.
    Pick("Other");
    EXPECT_TRUE(Visible(explo::kShowPreview));
    // This variable holds the name of the detail object that is shown, here the preview.
    EXPECT_EQ(Text(explo::kItemVisible), "explo_preview");
    EXPECT_TRUE(Visible(explo::kPreview));
    Pick("Clients");
    EXPECT_FALSE(Visible(explo::kShowPreview));

    // Read-only structure: New and Delete off everywhere, the action button
    // on the forms page only.
    fHost->SetStructureWritable(false);
    Pick("Other");
    EXPECT_FALSE(Enabled(explo::kNew));
    EXPECT_FALSE(Enabled(explo::kDelete));
    EXPECT_FALSE(Enabled(explo::kAction));
    VExplorer::Get()->SetPage(kExplorerPage_Tables);
    Pick("Clients");
    EXPECT_FALSE(Enabled(explo::kNew));
    EXPECT_FALSE(Enabled(explo::kDelete));
}

TEST_F(ExplorerWindowTest, OtherPagesEnablingAndDetailObjects)
{
    VExplorer* explorer = Open(kExplorerPage_Tables);
    Pick("Clients");
    EXPECT_FALSE(Enabled(explo::kNew)) << "the tables page makes no table";
    EXPECT_FALSE(Enabled(explo::kDelete));
    // A table in preview mode shows the table preview beside the picture.
    EXPECT_TRUE(Visible(explo::kPreview));
    EXPECT_TRUE(Visible(explo::kTablePreview));
    // These free functions answer from the Explorer's current page and selection, with no dialog
    // passed in.
    EXPECT_TRUE(IsTableSelected());
    EXPECT_FALSE(IsMethodSelected());
    // Commands must stay last: the checks after the loop are about the page it leaves current.
    for (int32_t page : {kExplorerPage_Constants, kExplorerPage_Home, kExplorerPage_Commands}) {
        explorer->SetPage(page);
        EXPECT_FALSE(Enabled(explo::kNew)) << page;
        EXPECT_FALSE(Enabled(explo::kDelete)) << page;
        EXPECT_FALSE(Visible(explo::kShowPreview)) << page;
    }
    // The commands page always shows the preview.
    EXPECT_TRUE(Visible(explo::kPreview));
    EXPECT_EQ(Text(explo::kItemVisible), "explo_preview");
    // Methods page: New makes nothing there, so it is off; nothing
    // selected gives no Delete and no toggles.
    explorer->SetPage(kExplorerPage_Methods);
    EXPECT_FALSE(Enabled(explo::kNew)) << "the methods page makes no method";
    EXPECT_FALSE(Enabled(explo::kDelete));
    EXPECT_FALSE(Visible(explo::kShowComment));
}

// The preview picture's dark pixels in the text's row band.
int DarkPixels(const VPicture& inPicture)
{
    // A read position over the PNG bytes in memory. cairo asks for the data piece by piece, and
    // each call moves the position on.
    struct Reader {
        const uint8_t* fData;
        size_t fLeft;
    } reader{inPicture.GetDataPtr(), size_t(inPicture.GetDataSize())};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(
        [](void* ioReader, unsigned char* outData, unsigned int inLength) {
            auto* r = static_cast<Reader*>(ioReader);
            // A picture that ends too early becomes a read error, which cairo reports through the
            // surface's status, instead of a read past the end.
            if (inLength > r->fLeft)
                return CAIRO_STATUS_READ_ERROR;
            std::memcpy(outData, r->fData, inLength);
            r->fData += inLength;
            r->fLeft -= inLength;
            return CAIRO_STATUS_SUCCESS;
        },
        &reader);
    // cairo returns a surface even on failure, so its status is tested rather than the pointer,
    // and it still has to be destroyed. The -1 tells an unreadable picture from a readable one
    // without dark pixels, and fails the lower bounds used by the tests.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return -1;
    }
    int dark = 0;
    // The stride is the length of a row in bytes and may be more than four times the width, so
    // rows are found with it and not with the width.
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    for (int y = 0; y < cairo_image_surface_get_height(surface); ++y)
        for (int x = 0; x < cairo_image_surface_get_width(surface); ++x) {
            const uint32_t p = *reinterpret_cast<const uint32_t*>(pixels + y * stride + x * 4);
            // A pixel counts when its three colour bytes are all below 100, so the darker part of
            // smoothed text edges counts and light grey does not.
            if ((p & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100 && ((p >> 16) & 0xFF) < 100)
                ++dark;
        }
    cairo_surface_destroy(surface);
    return dark;
}

TEST_F(ExplorerWindowTest, FieldPreviewIsDrawnAndCommentsLoadLockedAndSave)
{
    VExplorer* explorer = Open(kExplorerPage_Tables);
    Pick("Name");
    // The preview mode was none before the first pick; picking a field turns it to the preview.
    EXPECT_EQ(explorer->GetPreviewMode(), VExplorer::kMode_Preview);
    ASSERT_FALSE(explorer->GetPreviewPicture().IsPictEmpty());
    EXPECT_EQ(Utf8(explorer->GetPreviewPicture().GetKindText()), "image/png");
    // "Name : <kind> 40" in black on white: a text's worth of dark pixels.
    const int dark = DarkPixels(explorer->GetPreviewPicture());
    // The lower bound rules out a blank picture. The upper one, 300 * 200 / 4 = 15000, is a
    // quarter of a 300 by 200 area and rules out one filled with black.
    EXPECT_GT(dark, 100);
    EXPECT_LT(dark, 300 * 200 / 4);
    // In preview mode no comment is loaded, so there is nothing to save when the selection moves.
    EXPECT_EQ(explorer->GetCurrentComment(), nullptr);

    // The comment of the table loads for editing and is saved when the
    // selection moves.
    explorer->ChoosePreviewMode(VExplorer::kMode_Comment);
    Pick("Clients");
    EXPECT_EQ(Text(explo::kItemVisible), "explo_comment");
    EXPECT_TRUE(Visible(explo::kComment));
    ASSERT_NE(explorer->GetCurrentComment(), nullptr);
    EXPECT_TRUE(explorer->GetCurrentComment()->IsWritable());
    // Stands for the user's typing: the text goes into the dialog variable only, and the Explorer
    // has to fetch it from there when it saves.
    Dial8ZSetString(explorer->GetDialog(), V(explo::kComment),
                    V("<span>Our best <span style=\"font-weight:bold\">customers</span></span>"));
    // No explicit save is made; leaving Clients must be enough.
    Pick("Orders");
    // Read back through the comment manager for table 1, not from the Explorer, so the check
    // proves that the text was stored.
    VRefPtr<VComment> stored =
        AdoptRef(VCommentManager::LoadTableComment(fHost.Get(), fHost->GetCritHandle(1), true, 0));
    ASSERT_TRUE(stored);
    VString plain;
    stored->Export(plain, VComment::kFormat_Plain);
    // The plain export drops the styled spans and keeps their text, so the nested bold part joins
    // the rest of the sentence.
    EXPECT_EQ(Utf8(plain), "Our best customers");
    // Back to the preview: the comment is saved and released.
    explorer->ChoosePreviewMode(VExplorer::kMode_Preview);
    EXPECT_EQ(explorer->GetCurrentComment(), nullptr);
}

// On a project the forms page shows the picked form as its editor draws
// it; a form whose file does not read shows nothing.
TEST_F(ExplorerWindowTest, AProjectFormShowsItsPicture)
{
    // The fixture's host starts without a project. An empty JSON object is enough of a project
    // file to give it one and to make form paths available.
    std::filesystem::create_directories(fDir + "/Project");
    std::ofstream(fDir + "/Project/Shop.8ZProject") << "{}";
    VFile projectFile(VFilePath(V((fDir + "/Project/Shop.8ZProject").c_str())));
    ASSERT_TRUE(fHost->_Init_Project(&projectFile));
    // The form's file does not exist yet: the file object is wanted for its path, where the test
    // then writes the form.
    VRefPtr<VFile> form = AdoptRef(fHost->GetProject()->RetainFormFile(1, V("Other"), eCheckNone, false));
    ASSERT_TRUE(form);
    const std::filesystem::path path(form->GetPath().GetPath().ToStdString());
    std::filesystem::create_directories(path.parent_path());
    // Page 0 is null and page 1 holds one black rectangle, whose position and size give the
    // numbers checked below.
    std::ofstream(path) << R"({"pages":[null,{"objects":{"R":{"type":"rectangle","left":10,"top":10,)"
                           R"("width":140,"height":60,"fill":"#000000"}}}]})";

    VExplorer* explorer = Open(kExplorerPage_Forms);
    Pick("Other");
    const VPicture& picture = explorer->GetPreviewPicture();
    ASSERT_FALSE(picture.IsPictEmpty());
    // A PNG starts with an 8 byte signature, then the header chunk's length and type, 4 bytes
    // each. The width is therefore at byte 16 and the height at byte 20, and reading both takes 24
    // bytes.
    ASSERT_GE(picture.GetDataSize(), 24u);
    const uint8_t* png = picture.GetDataPtr();
    // PNG stores its integers with the highest byte first, so they are put together byte by byte
    // whatever the machine's own order.
    const auto be32 = [&](size_t inAt) {
        return (uint32_t(png[inAt]) << 24) | (uint32_t(png[inAt + 1]) << 16) | (uint32_t(png[inAt + 2]) << 8) |
               uint32_t(png[inAt + 3]);
    };
    // The picture runs from the form's origin to the far edges of the rectangle: 10 + 140 = 150
    // wide and 10 + 60 = 70 high.
    EXPECT_EQ(be32(16), 150u);
    EXPECT_EQ(be32(20), 70u);
    // The rectangle covers 140 * 60 = 8400 pixels; asking for more than 6500 leaves room for its
    // edges.
    EXPECT_GT(DarkPixels(picture), 130 * 50) << "the black rectangle";

    // Zeta is in the form list but no file was written for it, so the picture of Other must be
    // cleared and not left standing.
    Pick("Zeta");
    EXPECT_TRUE(explorer->GetPreviewPicture().IsPictEmpty());
}

// The stored forms of a binary database, in memory.
class StoredForms : public CPseudoResContainer {
public:
    // Keeps resources in a map by type and ID, and overrides just the reading and the adding, so
    // that a test can give the host stored forms without a resource file.
    StoredForms() : CPseudoResContainer(nullptr, false, nullptr) {}
    int16_t GetResBlob(uint32_t inType, int32_t inID, bool, VBlob& ioBlob, bool* outSwap) override
    {
        if (outSwap != nullptr)
            *outSwap = false;
        // Both type and ID must match; a missing entry returns kPseudoRes_NotFound and leaves the
        // caller's blob as it was.
        auto it = fData.find({inType, inID});
        if (it == fData.end())
            return kPseudoRes_NotFound;
        // The cast is not checked at run time: the caller has to pass a VBlobWithPtr behind the
        // VBlob reference.
        static_cast<VBlobWithPtr&>(ioBlob) = VBlobWithPtr(it->second.data(), it->second.size());
        return 0;
    }
    int16_t AddResData(const void* inData, int32_t inSize, uint32_t inType, int32_t inID, const VResourceInfo*,
                       uint32_t*, bool) override
    {
        const auto* bytes = static_cast<const uint8_t*>(inData);
        // The bytes are copied, so the caller's buffer may go afterwards. Adding the same type and
        // ID again replaces the earlier data.
        fData[{inType, inID}] = std::vector<uint8_t>(bytes, bytes + inSize);
        return 0;
    }
    std::map<std::pair<uint32_t, int32_t>, std::vector<uint8_t>> fData;
};

// A binary database's form shows the picture of its stored form (its page
// 1 with page 0, as the binary form editor draws it); a form whose stored
// bytes are missing or do not read clears the area.
TEST_F(ExplorerWindowTest, ABinaryDatabasesFormShowsItsPicture)
{
    // Having no project is what sends the preview to the stored forms rather than to form files.
    ASSERT_EQ(fHost->GetProject(), nullptr);
    VIFFLayoutContent form;
    ASSERT_NE(form.CreateNewObject(4, Point{50, 10}, true, true), nullptr);   // a line down from (50, 10)
    std::vector<uint8_t> bytes;
    ASSERT_EQ(form.PackFormat(bytes), kIFFOkay);
    auto store = std::make_unique<StoredForms>();
    // ID 5 is Other in the fixture's form list, so the packed line is what picking Other must
    // draw.
    ASSERT_EQ(store->AddResData(bytes.data(), int32_t(bytes.size()), FourCC("FO8Z"), 5, nullptr, nullptr, true), 0);
    // A FORM header that announces 40 bytes with none behind it, stored as form 6, which is Zeta:
    // the entry is found but cannot be read.
    const uint8_t cut[] = {'F', 'O', 'R', 'M', 0, 0, 0, 40};
    ASSERT_EQ(store->AddResData(cut, int32_t(sizeof cut), FourCC("FO8Z"), 6, nullptr, nullptr, true), 0);
    fHost->SetFirstResourceContainer(store.get());
    // Takes the container away from the host however the test ends, including the early return of
    // a failed ASSERT. It is declared after store and so is destroyed before it; the host never
    // keeps a pointer to a container that is gone.
    struct Forget {
        V8ZDatabase* fHost;
        ~Forget() { fHost->SetFirstResourceContainer(nullptr); }
    } forget{fHost.Get()};

    VExplorer* explorer = Open(kExplorerPage_Forms);
    Pick("Other");
    const VPicture& picture = explorer->GetPreviewPicture();
    ASSERT_FALSE(picture.IsPictEmpty()) << "the stored form drew nothing";
    EXPECT_EQ(Utf8(picture.GetKindText()), "image/png");
    // The line is thin, so a low bound is enough to tell it from an empty page.
    EXPECT_GT(DarkPixels(picture), 50) << "the line";
    // The two ways to have no picture: Zeta's bytes are cut short, and Entry, form 3, has no
    // stored bytes at all. Other was drawn just before, so an old picture left standing would be
    // noticed.
    for (const char* name : {"Zeta", "Entry"}) {
        Pick(name);
        EXPECT_TRUE(explorer->GetPreviewPicture().IsPictEmpty()) << name;
    }
}

// Paths handed to the editor opener, in order. It is static because the opener lambda captures
// nothing, and the test that uses it clears it first.
std::vector<std::string>& OpenedForms()
{
    static std::vector<std::string> sOpened;
    return sOpened;
}

// The forms page's forms open in their editor (the Edit item and a
// double-click take this road): a table form's file opens; a file that
// does not parse opens nothing and the alert names the file and why; a
// table's row opens nothing. New makes a form file under the first free
// name, lists it and opens it.
TEST_F(ExplorerWindowTest, FormsOpenInTheirEditorAndNewMakesAFormFile)
{
    std::filesystem::create_directories(fDir + "/Project");
    std::ofstream(fDir + "/Project/Shop.8ZProject") << "{}";
    VFile projectFile(VFilePath(V((fDir + "/Project/Shop.8ZProject").c_str())));
    ASSERT_TRUE(fHost->_Init_Project(&projectFile));
    // Number 0 stands for the project's own forms, which belong to no table; the forms made by New
    // are looked up under it below.
    fHost->SetProjectFormList(VFormList_json::Create(fHost.Get(), 0));
    // Gives the path where a form's file belongs, whether or not the file exists, and an empty
    // string when the project returns no file object.
    const auto formFile = [this](int16_t inTable, const char* inName) {
        VRefPtr<VFile> file = AdoptRef(fHost->GetProject()->RetainFormFile(inTable, V(inName), eCheckNone, false));
        return file ? file->GetPath().GetPath().ToStdString() : std::string();
    };
    const std::string other = formFile(1, "Other"), zeta = formFile(1, "Zeta");
    for (const std::string& path : {other, zeta})
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(other) << R"({"pages":[null,{"objects":{}}]})";
    std::ofstream(zeta) << R"({"pages":[null,{"objects":{}}])";
    OpenedForms().clear();
    // Records the path instead of showing an editor; returning true reports the form as opened.
    VFormEditorMgr_JSON::SetEditorOpener([](V8ZDatabase*, const VFilePath& inFile) {
        OpenedForms().push_back(inFile.GetPath().ToStdString());
        return true;
    });
    // The scripted answers are shared by the whole process, so whatever an earlier test left there
    // is dropped first.
    VScriptedAnswers& answers = VScriptedAnswers::Get();
    answers.Reset();

    VExplorer* explorer = Open(kExplorerPage_Forms);
    Pick("Other");
    EXPECT_TRUE(explorer->EditSelectedForm());
    EXPECT_EQ(OpenedForms(), std::vector<std::string>{other});

    Pick("Zeta");
    // The answer has to be queued before the call, because the alert is raised and answered inside
    // EditSelectedForm.
    answers.Push(VScriptedAnswer::Button(0));
    EXPECT_FALSE(explorer->EditSelectedForm());
    // Still the one entry from Other: the broken file never reached the opener.
    EXPECT_EQ(OpenedForms().size(), 1u);
    VScriptedQuestion told;
    ASSERT_TRUE(answers.GetLastQuestion(told));
    EXPECT_NE(Utf8(told.fMessage).find(zeta), std::string::npos) << Utf8(told.fMessage);
    EXPECT_NE(Utf8(told.fDetail).find("line 1, column 31"), std::string::npos) << Utf8(told.fDetail);

    Pick("Clients");
    EXPECT_FALSE(explorer->EditSelectedForm());

    // The table row Clients is still selected here, and New must be available on it.
    ASSERT_TRUE(Enabled(explo::kNew));
    // Each round leaves a file behind, so the second one finds Form1 taken and has to move on to
    // Form2.
    for (const char* name : {"Form1", "Form2"}) {
        Dialog()->DoObjectAction(V(explo::kNew));
        const std::string made = formFile(0, name);
        EXPECT_TRUE(std::filesystem::exists(made)) << made;
        EXPECT_EQ(OpenedForms().back(), made);
        // A form ID other than 0 shows that the form list knows the new form, besides its file
        // being on disk.
        EXPECT_NE(fHost->GetProjectFormList()->GetFormIDFromName(V(name)), 0) << name;
    }
    // One form from Other and two from New; the failed and refused attempts added nothing.
    EXPECT_EQ(OpenedForms().size(), 3u);
    // The opener is not part of the fixture, so TearDown does not reset it and the test has to.
    VFormEditorMgr_JSON::SetEditorOpener(nullptr);
}

TEST_F(ExplorerWindowTest, ClosingKeepsThePageAndTheExpandedState)
{
    VExplorer* explorer = Open(kExplorerPage_Tables);
    // Setting the variable to 0 closes the detail area, as the user would in the window.
    Dial8ZSetLong(explorer->GetDialog(), V(explo::kExpanded), 0);
    explorer->Close();
    EXPECT_TRUE(explorer->IsClosed());
    // Closing drops the dialog but not the Explorer, so the pointer held by the test stays valid
    // for the second opening.
    EXPECT_EQ(explorer->GetDialog(), nullptr);
    EXPECT_EQ(fPrefs->GetValue(IUPrefs::Explorer::default_page), 1);
    EXPECT_FALSE(fPrefs->GetValue(IUPrefs::Explorer::expanded));
    // With the detail area closed, no preview is computed and the method
    // editor is hidden.
    Open(0);
    EXPECT_EQ(explorer->GetPage(), kExplorerPage_Tables);
    EXPECT_EQ(Long(explo::kExpanded), 0);
    Pick("Name");
    EXPECT_TRUE(explorer->GetPreviewPicture().IsPictEmpty());
    EXPECT_FALSE(Visible(explo::kMethodEditor));
}

TEST_F(ExplorerWindowTest, CopyPasteDuplicateAndClear)
{
    VExplorer* explorer = Open(kExplorerPage_Forms);
    Pick("Other");
    // Each flag starts as the opposite of what is expected, so one that the call leaves untouched
    // fails the test.
    bool copy = true, paste = true, duplicate = false, clear = false;
    explorer->_CanCopyPaste(copy, paste, duplicate, clear);
    // A project: never copy, but duplicate; paste is never enabled.
    EXPECT_FALSE(copy);
    EXPECT_FALSE(paste);
    EXPECT_TRUE(duplicate);
    EXPECT_TRUE(clear);
    // The three actions are accepted as handled even where they are not enabled, and clear removes
    // nothing: Other is still in the list afterwards. An action the Explorer does not know returns
    // false.
    for (const char* action : {V8ZActionNames::paste, V8ZActionNames::clear, V8ZActionNames::copy})
        EXPECT_TRUE(explorer->IAH_InvokeAction(V(action))) << action;
    EXPECT_FALSE(explorer->IAH_InvokeAction(V("selectAll")));
    EXPECT_NE(Find(explorer->GetCurrentList(), "Other"), nullptr);
    Pick("Clients");
    // duplicate is still true from the first call, so the check shows that a table row turns it
    // off.
    explorer->_CanCopyPaste(copy, paste, duplicate, clear);
    EXPECT_FALSE(duplicate);
}

TEST_F(ExplorerWindowTest, FormUpdatesKeepTheSelectionAndReachTheDesignProcess)
{
    VExplorer* explorer = Open(kExplorerPage_Forms);
    VTree* forms = explorer->GetCurrentList();
    // In the Design process: deleting the selected form with "select next"
    // leaves the following form selected.
    sDesignProcess = theprocessid;
    Pick("Other");
    // The form list changes first, and the update call then brings the tree in line with it. The
    // tree pointer taken earlier stays in use, since the same tree is updated.
    fForms->fForms.erase(5);
    UpdateFormInList(fHost->GetCritHandle(1), 5, 1, 1, 1);
    EXPECT_EQ(Find(forms, "Other"), nullptr);
    ASSERT_NE(explorer->GetSelectedItem(forms), nullptr);
    EXPECT_EQ(Utf8(explorer->GetSelectedItem(forms)->GetText()), "Zeta");
    EXPECT_TRUE(SentNotices().empty());   // not a remote client

    // From another process while a Design process exists: only "UPFL" is
    // posted, the lists wait for the Design process.
    sDesignProcess = theprocessid + 1000;
    fForms->fForms[7] = "Later";
    // The host is remote from here on, so the empty list of notices below shows that the server is
    // not told either while the update is merely passed on.
    fHost->fRemote = true;
    UpdateFormInList(fHost->GetCritHandle(1), 7, 0, 0, 1);
    EXPECT_EQ(Find(forms, "Later"), nullptr);
    EXPECT_TRUE(SentNotices().empty());
    // The Design process carries the command out.
    V8ZCommand upfl;
    // The command built by hand as the Design process would receive it: the table in the first
    // parameter and the form in the second.
    upfl.fCode = FourCC("UPFL");
    upfl.fParam1 = 1;
    upfl.fParam2 = 7;
    sDesignProcess = theprocessid;
    EXPECT_TRUE(explorer_ProcessCommand(upfl));
    EXPECT_NE(Find(forms, "Later"), nullptr);

    // Without a Design process: the lists follow and the server is told.
    sDesignProcess = -1;
    // The same ID with another name is a renaming, and the tree must show the new text.
    fForms->fForms[6] = "Omega";
    UpdateFormInList(fHost->GetCritHandle(1), 6, 0, 0, 1);
    EXPECT_NE(Find(forms, "Omega"), nullptr);
    // The notices have not been cleared since SetUp, so a count of exactly one also shows that
    // carrying out UPFL sent nothing.
    ASSERT_EQ(SentNotices().size(), 1u);
    EXPECT_EQ(SentNotices()[0].fAction, 0x30000);
    EXPECT_EQ(SentNotices()[0].fID, 6);
    EXPECT_EQ(SentNotices()[0].fTableID, 1);
    // A method and a list each add one notice, in the order of the calls. The action value differs
    // for forms, methods and lists, which is how the receiver can tell them apart.
    UpdateProcInList(12, 0, 0, 1);
    UpdateListsInList(4, false);
    ASSERT_EQ(SentNotices().size(), 3u);
    EXPECT_EQ(SentNotices()[1].fAction, 0x40000);
    EXPECT_EQ(SentNotices()[1].fParameter, 2);
    EXPECT_EQ(SentNotices()[2].fAction, 0x70004);
    EXPECT_EQ(SentNotices()[2].fID, 4);
}

TEST_F(ExplorerWindowTest, EmptyTrashAndRedisplay)
{
    VExplorer* explorer = Open(kExplorerPage_Forms);
    // Set to 1 first, so that the 0 read below must have been written by SetTrashIcon.
    Dial8ZSetLong(explorer->GetDialog(), V(explo::kTrashState), 1);
    SetTrashIcon();
    EXPECT_EQ(Long(explo::kTrashState), 0);
    // Both the list variable and the selection are cleared, so that the redisplay has to restore
    // each of them: the variable to the tree's reference and the selection to some item.
    Dial8ZSetLong(explorer->GetDialog(), V("explo_lh_form"), 0);
    explorer->DeselectAll(explorer->GetCurrentList());
    RedrawListInExplorer();
    EXPECT_EQ(Long("explo_lh_form"), explorer->GetCurrentList()->GetTreeRef());
    EXPECT_NE(explorer->GetSelectedItem(explorer->GetCurrentList()), nullptr);
}

TEST_F(ExplorerWindowTest, ConstantsShowTheirValueWithTheDecimalSeparatorAndQuotes)
{
    VRefPtr<V8ZConstantList> list = AdoptRef(new V8ZConstantList());
    // Each string holds name, value and type. The type decides the display: R takes the decimal
    // separator of the current language, S is put in quotes, and L is shown as it is.
    list->_LoadFromResourceStrings(1, V("Tests"), {V("Pi:3.5:R"), V("Greeting:hello:S"), V("Count:12:L")});
    fHost->fConstants.Register(list.Get());
    VRefPtr<VIntlMgr> french = AdoptRef(VIntlMgr::Create("fr_FR"));
    VIntlMgr* previous = VIntlMgr::GetDefaultMgr();
    // The extra reference keeps the earlier manager alive while the French one is the default; it
    // is given back after the restoring at the end.
    if (previous != nullptr)
        previous->Retain();
    // French writes a decimal comma, so 3.5 must appear as 3,5. With a language that uses a point
    // the replacement could not be seen.
    VIntlMgr::SetDefaultMgr(french.Get());
    VExplorer* explorer = Open(kExplorerPage_Constants);
    const std::pair<const char*, const char*> cases[] = {
        {"Pi", "Pi : 3,5"}, {"Greeting", "Greeting : \"hello\""}, {"Count", "Count : 12"}};
    for (const auto& [name, shown] : cases) {
        Pick(name);
        EXPECT_EQ(Utf8(explorer->GetPreviewText()), shown) << name;
        EXPECT_FALSE(explorer->GetPreviewPicture().IsPictEmpty()) << name;
    }
    // A group's folder shows nothing.
    Pick("Tests");
    EXPECT_TRUE(explorer->GetPreviewPicture().IsPictEmpty());
    VIntlMgr::SetDefaultMgr(previous);
    if (previous != nullptr)
        previous->Release();
}

TEST_F(ExplorerWindowTest, CommandsShowTheirPrototypeAndDescription)
{
    VLegacyLanguage* saved = VLegacyLanguage::GetCurrent();
    VLegacyLanguage language;
    language.LoadCommandPrototypesFromText("R <== Total : 1 : F\n\nSquare : 1 : L\n", nullptr);
    // The language lives on the test's stack, so the saved one must be put back before the test
    // returns.
    VLegacyLanguage::SetCurrent(&language);
    VExplorer* explorer = Open(kExplorerPage_Commands);
    Pick("Square");
    EXPECT_EQ(Long(explo::kCommandNumber), 3);
    VString prototype, description;
    // The expected text is put together from the same parser, prototype first, then a line break
    // and the description. The test therefore checks how the parts are joined and not their
    // wording.
    CTipsParser::GetCommandProto(&language, 3, &prototype, true);
    CTipsParser::GetCommandDescription(3, description);
    VString expected = prototype;
    expected.AppendUniChar(u'\n');
    expected.AppendString(description);
    EXPECT_EQ(Utf8(explorer->GetPreviewText()), Utf8(expected));
    EXPECT_FALSE(explorer->GetPreviewPicture().IsPictEmpty());
    // The Option key down: no preview.
    explorer->SetOptionKeyDown(true);
    Pick("Total");
    EXPECT_TRUE(explorer->GetPreviewPicture().IsPictEmpty());
    explorer->SetOptionKeyDown(false);
    VLegacyLanguage::SetCurrent(saved);
}

// Uses no fixture, as it reads only constants and static registries. The sizes with the first and
// last entries guard against names being added, dropped or moved at the ends.
TEST(SearchVocabulary, KeysValuesAndRegistries)
{
    EXPECT_STREQ(VSRParams_json::op, "operator");
    EXPECT_EQ(std::size(VSRParams_json::kTypes), 18u);
    EXPECT_STREQ(VSRParams_json::kTypes[0], "formula");
    EXPECT_STREQ(VSRParams_json::kTypes[17], "dependencies");
    EXPECT_EQ(std::size(VSRParams_json::kOperators), 6u);
    EXPECT_EQ(std::size(VSRParams_json::kDateOperators), 4u);
    EXPECT_STREQ(VSRObject_json::results, "results");
    // The registries must start empty. They are static, so an entry left by an earlier test in the
    // same process would fail here too.
    EXPECT_TRUE(VSRReferenceInForm::sPropertyNames.empty());
    EXPECT_TRUE(VSRReferenceInForm::sPropertyNames_JSON.empty());
    EXPECT_TRUE(SearchList_Delegate::sRunningDialogs.empty());
}

}   // namespace
}   // namespace ovak
