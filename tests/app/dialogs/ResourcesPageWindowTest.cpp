// The toolbox's Resources page in its window, run by a process of its own
// and played by the test driver: a click on a folder of the folder list
// shows its files, a press on a folder moved past the drag threshold drags
// that folder (its path, the page as sender and the folder's reference on
// the drag's pasteboard) without counting as a click, and the folder
// dropped on the thumbnails is copied into the folder they show, unless
// that is the dragged folder itself. In the list view the list box's rows
// are the files, their selection the page's, and rows dragged out carry
// the files as the page copies them.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "app/dialogs/detail/V8ZDialogWindow.h"
#include "forms/drawing/ATreeView_Mac.h"
#include "forms/objects/VAdvancedChooser.h"
#include "forms/objects/VFormObject_listView.h"
#include "forms/objects/framed/VFormObject_Chooser.h"
#include "forms/objects/framed/VFormObject_Tree.h"
#include "forms/objects/framed/VTreeViewArea.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "opening/windows/V8ZWindowManager.h"
#include "opening/windows/V8ZWindows.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VDragAndDrop.h"
#include "platform/gui/detail/VWindowBackend.h"
#include "platform/gui/VWindowServer.h"
#include "platform/gui/gtk/VGtkWindowBackend.h"
#include "platform/ipc/VTask.h"
#include "tests/design/toolkit/ToolKitFixture.h"
#include "tests/platform/gui/gtk/XvfbSupport.h"

namespace ovak {
namespace {

using namespace toolkit_test;
namespace fs = std::filesystem;

// Every dialog shows in a window of its process, over the fixture's
// built-in dialogs.
class ResourcesWindowPresenter : public VDialogWindowPresenter {
public:
    explicit ResourcesWindowPresenter(V8ZDatabase_dial8z* inBase) : fBase(inBase), fPrevious(Current())
    {
        Current() = this;
    }
    ~ResourcesWindowPresenter() override { Current() = fPrevious; }
    V8ZDialog* Create(const VString& inName, I8ZDialogDelegate* inDelegate, VJSONObject* inDescription, bool) override
    {
        return V8ZDialog::Create(fBase, inName, inDelegate, inDescription);
    }
    bool InterceptDialog(const VString&) override { return false; }

protected:
    bool ShowsOnDisplay() const override { return true; }

private:
    V8ZDatabase_dial8z* fBase;
    I8ZDialogPresenter* fPrevious;
};

std::atomic<bool> sQuitPage{false};
std::atomic<bool> sPageDone{false};
std::atomic<V8ZDialog*> sPageDialog{nullptr};

// The Design process's part: the page shown until the test lets it go.
void ResourcesPageProcess(V8ZTaskConcrete*, IRefCountable*)
{
    V8ZDialog* dialog = ToolKit::Show(kToolKitPage_Resources, nullptr);
    if (dialog != nullptr) {
        sPageDialog = dialog;
        while (!sQuitPage && !dialog->IsDone() && dialog->PlayNextEvent()) {
        }
        sPageDialog = nullptr;
        dialog->Close(false);
        dialog->Release();
    }
    sPageDone = true;
}

class ResourcesPageWindow : public ToolKitWindowTest {
protected:
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(false);
        InstallFormRuntimeCommands();
        InstallFormRuntime();
    }
    void SetUp() override
    {
        sServeDisplay = false;
        ToolKitWindowTest::SetUp();
        fRes = fs::path(fDir) / "Resources";
        fs::create_directories(fRes / "Images" / "Deep");
        fs::create_directories(fRes / "Sounds");
        std::ofstream(fRes / "a.txt") << "a";
        std::ofstream(fRes / "Images" / "b.txt") << "bb";
        std::ofstream(fRes / "Sounds" / "s.wav") << "sss";
        VWindowServer::Get().Reset();
        fManager = std::make_unique<V8ZWindowManager>();
        V8ZWindowManager::SetApplicationManager(fManager.get());
        VWindowServer::Get().SetEventDispatcher(&fDispatcher);
        fHarness = std::make_unique<interp_test::Harness>();
        fWindowPresenter = std::make_unique<ResourcesWindowPresenter>(fDialogs.Get());
        sQuitPage = false;
        sPageDone = false;
    }
    void TearDown() override
    {
        sQuitPage = true;
        (void)RunUntil([] { return sPageDone.load() && !HasActive8ZTasks(); });
        if (fOnDisplay)
            SetPreferredWindowBackend(EWindowBackendKind::kHeadless);
        fWindowPresenter.reset();
        fHarness.reset();
        VDragAndDrop::Get().Reset();
        VWindowServer::Get().SetEventDispatcher(nullptr);
        V8ZWindowManager::SetApplicationManager(nullptr);
        fManager.reset();
        VWindowServer::Get().Reset();
        ToolKitWindowTest::TearDown();
    }

    // The windows go to the program's private Xvfb through GTK; false
    // (the test skipped) without Xvfb or xdotool.
    // The display programs are there (scripts/install-deps.sh installs
    // them): only without them is a test on a display skipped.
    static bool HasDisplayPrograms()
    {
        return xvfb::HasProgram("/usr/bin/Xvfb") && xvfb::HasProgram("/usr/bin/xdotool");
    }
    // False when the display did not start or the windows are not on it.
    bool UseSharedDisplay()
    {
        if (!xvfb::SharedProgramDisplay().IsStarted())
            return false;
        // The program's one display, which other tests of the program use too.
        ::setenv("DISPLAY", xvfb::SharedProgramDisplay().GetDisplay().c_str(), 1);
        ::setenv("GDK_BACKEND", "x11", 1);
        SetPreferredWindowBackend(EWindowBackendKind::kGtk);
        VWindowServer& server = VWindowServer::Get();
        server.Reset();
        fOnDisplay = sServeDisplay = server.IsOnDisplay();
        V8ZWindowManager::SetApplicationManager(fManager.get());
        server.SetEventDispatcher(&fDispatcher);
        return fOnDisplay;
    }
    // One round of the display: its events, the windows' drawing, and a
    // round trip so that what was drawn has reached it.
    static void ServeDisplay()
    {
        if (!sServeDisplay)
            return;
        VWindowServer& server = VWindowServer::Get();
        (void)server.ServePlatformEvents();
        server.UpdateAll();
        SyncGtkDisplay();
    }
    // xdotool run while the processes and the display go on.
    static bool Xdotool(const std::vector<std::string>& inArgs)
    {
        std::vector<std::string> args{"xdotool"};
        args.insert(args.end(), inArgs.begin(), inArgs.end());
        std::string out;
        return xvfb::RunServing(
            args,
            [] {
                scanprocess(true, true);
                ServeDisplay();
                return false;
            },
            out);
    }
    static std::string Coordinate(double inValue) { return std::to_string(int(inValue)); }

    // Runs the processes (and the display, on one) until inCondition
    // holds; false after 10 s.
    static bool RunUntil(const std::function<bool()>& inCondition)
    {
        const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
        while (!inCondition()) {
            if (VTaskMgr::GetMilliseconds() > deadline)
                return false;
            scanprocess(true, true);
            ServeDisplay();
        }
        return true;
    }
    // A few turns of the processes, for what the driver posted.
    static void Pass()
    {
        const int64_t deadline = VTaskMgr::GetMilliseconds() + 100;
        while (VTaskMgr::GetMilliseconds() < deadline) {
            scanprocess(true, true);
            ServeDisplay();
        }
    }

    // Opens the page in its process; the window's data entry once it runs.
    saisierec_runtime* OpenPage()
    {
        int32_t process = 0;
        EXPECT_TRUE(New8ZTask(&ResourcesPageProcess, 0, VString("Design"), 4, nullptr, nullptr, &process));
        saisierec_runtime* entry = nullptr;
        EXPECT_TRUE(RunUntil([&] {
            V8ZDialog* dialog = sPageDialog;
            const VWindow window = dialog != nullptr ? dialog->GetAttachedWindow() : VWindow();
            entry = window.IsNull() ? nullptr : dynamic_cast<saisierec_runtime*>(GetZFromWindow(window));
            return entry != nullptr && entry->GetIdlePasses() > 0;
        }));
        if (entry != nullptr) {
            fWindow = entry->GetWindow();
            VWindowServer::Get().MakeKey(fWindow);
            Pass();
        }
        return entry;
    }
    ToolKitResourceUpdater* Page() const
    {
        return ToolKit::CurrentPage<ToolKitResourceUpdater>(kToolKitPage_Resources);
    }
    VResourceFolderItem* Folder(const char* inRelative) const
    {
        return Page()->GetModel()->FindFolderByPath(inRelative);
    }
    // The row of the folder list that shows a folder (0: none).
    static int32_t RowOf(VFormObject_Tree& inTree, const char* inTitle)
    {
        VTreeViewArea* area = inTree.GetTreeViewArea();
        for (int32_t row = 1; area != nullptr && row <= 20; ++row)
            if (VTreeItem* item = area->GetItemByPosition(row);
                item != nullptr && item->GetText().ToStdString() == inTitle)
                return row;
        return 0;
    }
    // A point (window coordinates) on the text of the row of a folder.
    static VPoint RowPoint(VFormObject_Tree& inTree, const char* inTitle)
    {
        const int32_t inRow = RowOf(inTree, inTitle);
        const VRect rect = inTree.GetViewRect(-1);
        const double y = rect.y + 18 * (inRow - 1) + 9;
        for (double x = rect.x + 2; x < rect.x + rect.width; x += 2)
            if (inTree.GetDragRow(VPoint{x, y}) == inRow)
                return VPoint{x + 2, y};
        ADD_FAILURE() << "no text on row " << inRow;
        return VPoint{rect.x, y};
    }
    // The point of the row of a list view that shows a label (window
    // coordinates), scrolled into sight.
    static VPoint ListRowPoint(ATreeView_Mac* inTree, const char* inLabel)
    {
        for (int32_t r = TVGetNextItem(inTree, -1, 1); r != -1; r = TVGetNextItem(inTree, r, 4)) {
            VString label;
            inTree->GetItemLabel(r, &label, nullptr, nullptr, false);
            if (label.ToStdString() != inLabel)
                continue;
            TVEnsureVisible(inTree, r, false);
            VRect rect;
            EXPECT_TRUE(inTree->GetItemRect(r, rect));
            return VPoint{rect.x + rect.width * 0.25, rect.y + rect.height / 2};
        }
        ADD_FAILURE() << "no row " << inLabel;
        return VPoint{-100, -100};
    }
    static std::vector<std::string> ListLabels(ATreeView_Mac* inTree)
    {
        std::vector<std::string> labels;
        for (int32_t r = TVGetNextItem(inTree, -1, 1); r != -1; r = TVGetNextItem(inTree, r, 4)) {
            VString label;
            inTree->GetItemLabel(r, &label, nullptr, nullptr, false);
            labels.push_back(label.ToStdString());
        }
        return labels;
    }
    // The middle of the cell of the chooser's item at inIndex (window
    // coordinates).
    static VPoint CellPoint(VFormObject_Chooser& inObject, int32_t inIndex)
    {
        const VRect area = inObject.GetViewRect(-1);
        const VRect cell = inObject.GetChooser()->GetCellRect(inIndex);
        return VPoint{area.x + cell.x + cell.width / 2, area.y + cell.y + cell.height / 2};
    }
    // Presses at inFrom and moves the held mouse to inTo in three steps,
    // followed at the process's idle passes; the button stays down.
    void PressAndMove(const VPoint& inFrom, const VPoint& inTo)
    {
        ASSERT_TRUE(fDriver.MouseDown(fWindow, inFrom));
        Pass();
        for (int step = 1; step <= 3; ++step) {
            fDriver.GetClock().Advance(2);
            VWindowServer::Get().SetMouse(fWindow.LocalToGlobal(VPoint{inFrom.x + (inTo.x - inFrom.x) * step / 3,
                                                                       inFrom.y + (inTo.y - inFrom.y) * step / 3}),
                                          true);
            Pass();
        }
    }
    static VPoint Center(VFormObject_runtime& inObject)
    {
        const VRect r = inObject.GetViewRect(-1);
        return VPoint{r.x + r.width / 2, r.y + r.height / 2};
    }

    fs::path fRes;
    std::unique_ptr<V8ZWindowManager> fManager;
    V8ZEventDispatcher fDispatcher;
    std::unique_ptr<interp_test::Harness> fHarness;
    std::unique_ptr<ResourcesWindowPresenter> fWindowPresenter;
    VWindow fWindow;
    bool fOnDisplay = false;
    static inline bool sServeDisplay = false;
};

}   // namespace

TEST_F(ResourcesPageWindow, AFolderDraggedFromTheFolderListIsCopiedIntoTheShownFolder)
{
    saisierec_runtime* entry = OpenPage();
    ASSERT_NE(entry, nullptr);
    auto* tree = dynamic_cast<VFormObject_Tree*>(entry->FindObjectByName(VString("File.list.zLock")));
    auto* thumbnails = dynamic_cast<VFormObject_Chooser*>(entry->FindObjectByName(VString("ext_ListFile")));
    ASSERT_NE(tree, nullptr) << "the folder list shows in the window";
    ASSERT_NE(thumbnails, nullptr);
    ToolKitResourceUpdater* page = Page();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetChooser(), thumbnails->GetChooser()) << "the window's thumbnails are the page's";
    EXPECT_EQ(page->GetChooserFolder(), Folder(""));
    ASSERT_TRUE(RunUntil([&] { return RowOf(*tree, "Sounds") > 0; })) << "the root shows expanded";
    EXPECT_EQ(RowOf(*tree, "Resources"), 1);

    // A click on Images shows its files (and its subfolders').
    fDriver.GetClock().Advance(120);
    ASSERT_TRUE(fDriver.Click(fWindow, RowPoint(*tree, "Images")));
    ASSERT_TRUE(RunUntil([&] { return page->GetChooserFolder() == Folder("Images"); }));
    EXPECT_EQ(Dialog()->GetLong(VString("BAT_RES_Nb_Files")), 1);

    // Sounds pressed and dragged onto the thumbnails: the drag carries the
    // folder, and the folder is copied into Images, which they still show.
    fDriver.GetClock().Advance(120);
    ASSERT_TRUE(fDriver.Drag(fWindow, RowPoint(*tree, "Sounds"), Center(*thumbnails)));
    ASSERT_TRUE(RunUntil([&] { return fs::exists(fRes / "Images" / "Sounds" / "s.wav"); }));
    EXPECT_TRUE(fs::exists(fRes / "Sounds" / "s.wav")) << "a copy, not a move";
    EXPECT_EQ(page->GetChooserFolder(), Folder("Images")) << "a drag is no click";
    EXPECT_FALSE(VDragAndDrop::Get().IsDragging());
    const VScrap& dragged = VDragAndDrop::Get().GetScrap();
    const std::vector<VFilePath> paths = dragged.GetFilePaths();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(fs::path(paths[0].GetPath().ToStdString()).lexically_normal(), (fRes / "Sounds").lexically_normal());
    std::vector<uint8_t> sender, reference;
    ASSERT_TRUE(dragged.GetData(VString("ulvenstad.private.resourceupdateur_uuid"), sender));
    VString pageID;
    page->GetPageID().GetString(pageID);
    EXPECT_EQ(std::string(sender.begin(), sender.end()), pageID.ToStdString());
    ASSERT_TRUE(dragged.GetData(VString("ulvenstad.private.resourceupdateur_folder_id"), reference));
    ASSERT_EQ(reference.size(), 4u);
    int32_t ref = 0;
    std::memcpy(&ref, reference.data(), 4);
    EXPECT_EQ(ref, Folder("Sounds")->fRef);

    // Images dragged onto the thumbnails that show it: nothing is copied.
    fDriver.GetClock().Advance(120);
    ASSERT_TRUE(fDriver.Drag(fWindow, RowPoint(*tree, "Images"), Center(*thumbnails)));
    Pass();
    ASSERT_TRUE(RunUntil([] { return !VDragAndDrop::Get().IsDragging(); }));
    Pass();
    EXPECT_FALSE(fs::exists(fRes / "Images" / "Images"));
    EXPECT_EQ(Dialog()->GetLong(VString("BAT_RES_Nb_Files")), 2) << "b.txt and the copied s.wav";
}

TEST_F(ResourcesPageWindow, FilesDraggedFromTheListBoxCarryTheSelectedFiles)
{
    saisierec_runtime* entry = OpenPage();
    ASSERT_NE(entry, nullptr);
    ToolKitResourceUpdater* page = Page();
    ASSERT_NE(page, nullptr);
    auto* tree = dynamic_cast<VFormObject_Tree*>(entry->FindObjectByName(VString("File.list.zLock")));
    ASSERT_NE(tree, nullptr);
    // The list view, as the form's code asks for it; the window turns to
    // the list box's page.
    Dialog()->SetLong(VString("bat_RES_View_Mode"), 1);
    Dialog()->SetLong(VString("bat_RES_File_Action"), 12);
    Dialog()->DoObjectAction(VString("bAction_2"));
    EXPECT_EQ(Dialog()->GetPage(), 2);
    auto* view = dynamic_cast<VFormObject_listView*>(entry->FindObjectByName(VString("fileListbox")));
    ATreeView_Mac* rows = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        view = dynamic_cast<VFormObject_listView*>(entry->FindObjectByName(VString("fileListbox")));
        rows = view != nullptr ? view->GetTreeView() : nullptr;
        return rows != nullptr && ListLabels(rows).size() == 3;
    })) << "the list box shows the files";
    EXPECT_EQ(ListLabels(rows), (std::vector<std::string>{"a.txt", "b.txt", "s.wav"}));

    // A click selects a file: the page's selection follows.
    fDriver.GetClock().Advance(120);
    ASSERT_TRUE(fDriver.Click(fWindow, ListRowPoint(rows, "b.txt")));
    ASSERT_TRUE(RunUntil([&] { return Dialog()->GetLong(VString("bat_RES_File_Number")) == 1; }));
    VString name;
    (void)Dialog()->GetString(VString("bat_RES_File_Name"), name);
    EXPECT_EQ(name.ToStdString(), "b.txt");

    // s.wav pressed and dragged onto the folder list (which takes no
    // drop): the drag carries that file as the page copies files. The
    // held mouse is followed at the process's idle passes.
    fDriver.GetClock().Advance(120);
    const VPoint from = ListRowPoint(rows, "s.wav"), to = RowPoint(*tree, "Images");
    ASSERT_TRUE(fDriver.MouseDown(fWindow, from));
    Pass();
    for (int step = 1; step <= 3; ++step) {
        fDriver.GetClock().Advance(2);
        VWindowServer::Get().SetMouse(
            fWindow.LocalToGlobal(VPoint{from.x + (to.x - from.x) * step / 3, from.y + (to.y - from.y) * step / 3}),
            true);
        Pass();
    }
    (void)fDriver.MouseUp(fWindow, to);
    ASSERT_TRUE(RunUntil([] {
        return !VDragAndDrop::Get().IsDragging() && VDragAndDrop::Get().GetScrap().IsFileAvailable();
    })) << "no drag ran";
    const VScrap& dragged = VDragAndDrop::Get().GetScrap();
    const std::vector<VFilePath> paths = dragged.GetFilePaths();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].GetPath().ToStdString(), (fRes / "Sounds" / "s.wav").string());
    std::vector<uint8_t> sender;
    ASSERT_TRUE(dragged.GetData(VString("ulvenstad.private.resourceupdateur_uuid"), sender));
    VString chooserID;
    page->GetSenderID().GetString(chooserID);
    EXPECT_EQ(std::string(sender.begin(), sender.end()), chooserID.ToStdString());
    VValueBag selection;
    ASSERT_TRUE(dragged.GetBag(VString("ulvenstad.private.resourceupdateur_file_selection"), selection));
    const VBagArray* files = selection.GetElements(VValueBag::StKey("file"));
    ASSERT_TRUE(files != nullptr && files->GetCount() == 1);
    int32_t parent = 0;
    EXPECT_TRUE(files->GetNth(1)->GetLong(VValueBag::StKey("parid"), parent));
    EXPECT_EQ(parent, Folder("Sounds")->fRef);
    EXPECT_EQ(Dialog()->GetLong(VString("bat_RES_File_Number")), 1) << "the dragged row is the selection";
    EXPECT_FALSE(fs::exists(fRes / "Images" / "s.wav")) << "nothing dropped";
}

TEST_F(ResourcesPageWindow, ThumbnailsDragTheSelectedFilesWithTheirPictureAndAreNotDroppedBackOnThemselves)
{
    saisierec_runtime* entry = OpenPage();
    ASSERT_NE(entry, nullptr);
    ToolKitResourceUpdater* page = Page();
    ASSERT_NE(page, nullptr);
    auto* thumbnails = dynamic_cast<VFormObject_Chooser*>(entry->FindObjectByName(VString("ext_ListFile")));
    ASSERT_NE(thumbnails, nullptr);
    VAdvancedChooser* chooser = thumbnails->GetChooser();
    ASSERT_EQ(page->GetChooser(), chooser);
    ASSERT_EQ(chooser->GetCount(), 3) << "a.txt, Images/b.txt and Sounds/s.wav";
    // The area drawn twice, as the window draws it: the thumbnails are made.
    VRecordingGraphicContext first, second;
    chooser->Draw(first);
    chooser->Draw(second);
    ASSERT_GE(chooser->GetThumbnailFetches(), 3) << "the thumbnails were drawn";

    // a.txt, then b.txt with Shift: both selected.
    fDriver.GetClock().Advance(120);
    ASSERT_TRUE(fDriver.Click(fWindow, CellPoint(*thumbnails, 0)));
    fDriver.GetClock().Advance(120);
    ASSERT_TRUE(fDriver.Click(fWindow, CellPoint(*thumbnails, 1), kModifier_Shift));
    ASSERT_TRUE(RunUntil([&] { return chooser->GetSelectedCount() == 2; }));

    // b.txt pressed and moved past the threshold: the selection is dragged,
    // the first file's thumbnail under the mouse.
    fDriver.GetClock().Advance(120);
    const VPoint from = CellPoint(*thumbnails, 1), over = CellPoint(*thumbnails, 2);
    PressAndMove(from, over);
    ASSERT_TRUE(RunUntil([] { return VDragAndDrop::Get().IsDragging(); })) << "no drag started";
    EXPECT_EQ(chooser->GetSelectedCount(), 2) << "the press kept the selection";
    EXPECT_FALSE(VDragAndDrop::Get().GetImageWindow().IsNull()) << "the drag shows the thumbnail";
    const VScrap& dragged = VDragAndDrop::Get().GetScrap();
    const std::vector<VFilePath> paths = dragged.GetFilePaths();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0].GetPath().ToStdString(), (fRes / "a.txt").string());
    EXPECT_EQ(paths[1].GetPath().ToStdString(), (fRes / "Images" / "b.txt").string());
    std::vector<uint8_t> sender;
    ASSERT_TRUE(dragged.GetData(VString("ulvenstad.private.resourceupdateur_uuid"), sender));
    VString chooserID;
    page->GetSenderID().GetString(chooserID);
    EXPECT_EQ(std::string(sender.begin(), sender.end()), chooserID.ToStdString());
    VValueBag selection;
    ASSERT_TRUE(dragged.GetBag(VString("ulvenstad.private.resourceupdateur_file_selection"), selection));
    const VBagArray* files = selection.GetElements(VValueBag::StKey("file"));
    ASSERT_TRUE(files != nullptr && files->GetCount() == 2);
    int32_t parent = 0;
    EXPECT_TRUE(files->GetNth(2)->GetLong(VValueBag::StKey("parid"), parent));
    EXPECT_EQ(parent, Folder("Images")->fRef);
    EXPECT_FALSE(page->IAdvancedChooser_AcceptDrop(chooser, dragged)) << "the thumbnails refuse their own files";

    // Released over the thumbnails themselves: nothing is copied into the
    // shown folder, and the selection stays.
    (void)fDriver.MouseUp(fWindow, over);
    ASSERT_TRUE(RunUntil([] { return !VDragAndDrop::Get().IsDragging(); }));
    Pass();
    Pass();
    size_t count = 0;
    for (const auto& each : fs::recursive_directory_iterator(fRes)) {
        (void)each;
        ++count;
    }
    EXPECT_EQ(count, 6u) << "three files and three folders, as before";
    EXPECT_EQ(Dialog()->GetLong(VString("BAT_RES_Nb_Files")), 3);
    EXPECT_EQ(chooser->GetSelectedCount(), 2);

    // A press on the selection released without a drag selects that file
    // alone.
    fDriver.GetClock().Advance(120);
    ASSERT_TRUE(fDriver.Click(fWindow, CellPoint(*thumbnails, 1)));
    ASSERT_TRUE(RunUntil([&] { return chooser->GetSelectedCount() == 1; }));
    EXPECT_TRUE(chooser->GetList()->at(1)->IsSelected());
}

// The form's view buttons, shown on both of its pages, clicked turn the
// window to the list box's page or back to the thumbnails', also while the
// thumbnails hold the focus.
TEST_F(ResourcesPageWindow, TheViewButtonsShowTheFilesAsAListOrAsThumbnails)
{
    saisierec_runtime* entry = OpenPage();
    ASSERT_NE(entry, nullptr);
    ToolKitResourceUpdater* page = Page();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(entry->FindObjectByName(VString("bat_RES_bList")), nullptr) << "the form shows the list button";
    ASSERT_NE(entry->FindObjectByName(VString("bat_RES_bThumbnails")), nullptr);
    EXPECT_EQ(Dialog()->GetPage(), 1);
    auto* thumbnails = dynamic_cast<VFormObject_Chooser*>(entry->FindObjectByName(VString("ext_ListFile")));
    ASSERT_NE(thumbnails, nullptr);

    // The thumbnails hold the focus: the buttons' clicks reach the dialog
    // all the same.
    fDriver.GetClock().Advance(120);
    ASSERT_TRUE(fDriver.Click(fWindow, CellPoint(*thumbnails, 0)));
    ASSERT_TRUE(RunUntil([&] { return entry->GetFocusedObject() == thumbnails; }));
    fDriver.GetClock().Advance(120);
    ASSERT_TRUE(fDriver.Click(fWindow, Center(*entry->FindObjectByName(VString("bat_RES_bList")))));
    ASSERT_TRUE(RunUntil([&] { return Dialog()->GetLong(VString("bat_RES_View_Mode")) == 1; }));
    EXPECT_EQ(Dialog()->GetPage(), 2);
    ASSERT_TRUE(RunUntil([&] {
        auto* view = dynamic_cast<VFormObject_listView*>(entry->FindObjectByName(VString("fileListbox")));
        ATreeView_Mac* rows = view != nullptr ? view->GetTreeView() : nullptr;
        return rows != nullptr && ListLabels(rows).size() == 3;
    })) << "the list box shows the files";
    EXPECT_NE(entry->FindObjectByName(VString("bat_RES_bThumbnails")), nullptr) << "on the second page too";

    fDriver.GetClock().Advance(120);
    ASSERT_TRUE(fDriver.Click(fWindow, Center(*entry->FindObjectByName(VString("bat_RES_bThumbnails")))));
    ASSERT_TRUE(RunUntil([&] { return Dialog()->GetLong(VString("bat_RES_View_Mode")) == 2; }));
    EXPECT_EQ(Dialog()->GetPage(), 1);
    ASSERT_TRUE(RunUntil([&] {
        auto* shown = dynamic_cast<VFormObject_Chooser*>(entry->FindObjectByName(VString("ext_ListFile")));
        return shown != nullptr && shown->GetChooser() == page->GetChooser();
    }));
    EXPECT_EQ(page->GetChooser()->GetCount(), 3);
}

// The page in a real GTK window on a private Xvfb, the mouse moved through
// XTEST (xdotool): a folder dragged from the folder list onto the
// thumbnails is copied into the folder they show; a thumbnail dragged
// carries its file and, released on the thumbnails, is not copied there.
TEST_F(ResourcesPageWindow, OnADisplayFoldersAndThumbnailsAreDraggedWithTheMouse)
{
    if (!HasDisplayPrograms())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    ASSERT_TRUE(UseSharedDisplay()) << "the windows are not on the Xvfb display";
    saisierec_runtime* entry = OpenPage();
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(RunUntil([&] { return GetGtkWindowXID(fWindow) != 0 && GetGtkPaintCount() > 0; }));
    ToolKitResourceUpdater* page = Page();
    ASSERT_NE(page, nullptr);
    auto* tree = dynamic_cast<VFormObject_Tree*>(entry->FindObjectByName(VString("File.list.zLock")));
    auto* thumbnails = dynamic_cast<VFormObject_Chooser*>(entry->FindObjectByName(VString("ext_ListFile")));
    ASSERT_TRUE(tree != nullptr && thumbnails != nullptr);
    ASSERT_TRUE(RunUntil([&] { return RowOf(*tree, "Sounds") > 0; }));
    VAdvancedChooser* chooser = thumbnails->GetChooser();
    ASSERT_EQ(page->GetChooser(), chooser);

    // A click on Images shows its files; Sounds dragged onto them.
    const VPoint images = fWindow.LocalToGlobal(RowPoint(*tree, "Images"));
    ASSERT_TRUE(Xdotool({"mousemove", "--sync", Coordinate(images.x), Coordinate(images.y), "click", "1"}));
    ASSERT_TRUE(RunUntil([&] { return page->GetChooserFolder() == Folder("Images"); }));
    const VPoint sounds = fWindow.LocalToGlobal(RowPoint(*tree, "Sounds"));
    const VPoint area = fWindow.LocalToGlobal(Center(*thumbnails));
    ASSERT_TRUE(Xdotool({"mousemove", "--sync", Coordinate(sounds.x), Coordinate(sounds.y)}));
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    for (int step = 1; step <= 4; ++step)
        ASSERT_TRUE(Xdotool({"mousemove", "--sync", Coordinate(sounds.x + (area.x - sounds.x) * step / 4),
                             Coordinate(sounds.y + (area.y - sounds.y) * step / 4)}));
    Pass();
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    ASSERT_TRUE(RunUntil([&] { return fs::exists(fRes / "Images" / "Sounds" / "s.wav"); }))
        << "the folder was not copied";
    EXPECT_TRUE(RunUntil([&] { return chooser->GetCount() == 2; })) << "the copy shows among the thumbnails";

    // b.txt pressed and dragged over the thumbnails: the drag carries it;
    // released there, it is not copied.
    ASSERT_TRUE(RunUntil([] { return !VDragAndDrop::Get().IsDragging(); }));
    const VPoint file = fWindow.LocalToGlobal(CellPoint(*thumbnails, 0));
    const VPoint over = fWindow.LocalToGlobal(CellPoint(*thumbnails, 1));
    ASSERT_TRUE(Xdotool({"mousemove", "--sync", Coordinate(file.x), Coordinate(file.y)}));
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    for (int step = 1; step <= 4; ++step)
        ASSERT_TRUE(Xdotool({"mousemove", "--sync", Coordinate(file.x + (over.x - file.x) * step / 4),
                             Coordinate(file.y + (over.y - file.y) * step / 4)}));
    EXPECT_TRUE(RunUntil([] { return VDragAndDrop::Get().IsDragging(); })) << "no drag started";
    const std::vector<VFilePath> paths = VDragAndDrop::Get().GetScrap().GetFilePaths();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].GetPath().ToStdString(), (fRes / "Images" / "b.txt").string());
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    ASSERT_TRUE(RunUntil([] { return !VDragAndDrop::Get().IsDragging(); }));
    Pass();
    size_t count = 0;
    for (const auto& each : fs::directory_iterator(fRes / "Images")) {
        (void)each;
        ++count;
    }
    EXPECT_EQ(count, 3u) << "b.txt, Deep and the copied Sounds only";
}

// The page on a private Xvfb: a thumbnail dragged with the mouse out of the
// application's windows goes on as a drag of the display, and a window
// that is no window of the application (a plain GTK window standing for a
// file manager) dropped on receives the file's address as text/uri-list.
TEST_F(ResourcesPageWindow, OnADisplayAThumbnailDraggedOutOfTheWindowsGivesItsFileToAnotherWindow)
{
    if (!HasDisplayPrograms())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    ASSERT_TRUE(UseSharedDisplay()) << "the windows are not on the Xvfb display";
    saisierec_runtime* entry = OpenPage();
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(RunUntil([&] { return GetGtkWindowXID(fWindow) != 0 && GetGtkPaintCount() > 0; }));
    auto* thumbnails = dynamic_cast<VFormObject_Chooser*>(entry->FindObjectByName(VString("ext_ListFile")));
    ASSERT_NE(thumbnails, nullptr);
    ASSERT_EQ(thumbnails->GetChooser()->GetCount(), 3);

    // The other window, right of the page's, takes file addresses.
    struct Receiver {
        GtkWidget* fWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        std::vector<std::string> fUris;
        ~Receiver() { gtk_widget_destroy(fWindow); }
    } receiver;
    const VRect page = fWindow.GetContentRect();
    const int left = int(page.GetRight()) + 60, top = int(page.y) + 40;
    gtk_window_set_default_size(GTK_WINDOW(receiver.fWindow), 200, 200);
    gtk_window_move(GTK_WINDOW(receiver.fWindow), left, top);
    gtk_drag_dest_set(receiver.fWindow, GTK_DEST_DEFAULT_ALL, nullptr, 0, GDK_ACTION_COPY);
    gtk_drag_dest_add_uri_targets(receiver.fWindow);
    g_signal_connect(receiver.fWindow, "drag-data-received",
                     G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* inData, guint, guint,
                                    gpointer inReceiver) {
                         gchar** uris = gtk_selection_data_get_uris(inData);
                         for (gchar** u = uris; u != nullptr && *u != nullptr; ++u)
                             static_cast<Receiver*>(inReceiver)->fUris.emplace_back(*u);
                         g_strfreev(uris);
                     }),
                     &receiver);
    gtk_widget_show_all(receiver.fWindow);
    ASSERT_TRUE(RunUntil([&] {
        GdkWindow* shown = gtk_widget_get_window(receiver.fWindow);
        gint x = 0, y = 0;
        if (shown != nullptr)
            gdk_window_get_origin(shown, &x, &y);
        return shown != nullptr && gdk_window_is_viewable(shown) && x >= left - 5;
    }));
    gint x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(receiver.fWindow), &x, &y);
    const VPoint target{double(x + 100), double(y + 100)};

    // a.txt pressed, moved past the threshold inside the page's window,
    // then out of it onto the other window, and released there.
    const VPoint file = fWindow.LocalToGlobal(CellPoint(*thumbnails, 0));
    ASSERT_TRUE(Xdotool({"mousemove", "--sync", Coordinate(file.x), Coordinate(file.y)}));
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    for (int step = 1; step <= 3; ++step)
        ASSERT_TRUE(Xdotool({"mousemove", "--sync", Coordinate(file.x + 8 * step), Coordinate(file.y)}));
    ASSERT_TRUE(RunUntil([] { return VDragAndDrop::Get().IsDragging(); })) << "no drag started";
    for (int step = 1; step <= 6; ++step) {
        ASSERT_TRUE(Xdotool({"mousemove", "--sync", Coordinate(file.x + (target.x - file.x) * step / 6),
                             Coordinate(file.y + (target.y - file.y) * step / 6)}));
        Pass();
    }
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    ASSERT_TRUE(RunUntil([&] { return !receiver.fUris.empty(); })) << "the other window received nothing";
    gchar* uri = g_filename_to_uri((fRes / "a.txt").c_str(), nullptr, nullptr);
    EXPECT_EQ(receiver.fUris, std::vector<std::string>{uri});
    g_free(uri);
    EXPECT_FALSE(VDragAndDrop::Get().IsDragging()) << "the application's own drag ended";
    EXPECT_FALSE(fs::exists(fRes / "Images" / "a.txt"));
}

}   // namespace ovak
