// The object library window, headless with the dialogs' scripted user: the
// standard library opens read-only in its window, lists its items by
// category in the chooser's order, builds one thumbnail per timer tick of
// a test clock (the library's preview picture, or a preview of the form,
// checked by their pixels), copies items with the library's UUID, and
// refuses every change; a writable library pastes, deletes with the Delete
// key after the confirmation, renames through the prompt, and refuses
// objects dropped from itself.
#include <cairo.h>

#include "InterpreterHarness.h"
#include "ObjectLibFixture.h"

#include "formeditor/objectlib/VObjectLibWindowDelegate.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/library/V8ZDatabase_Library.h"
#include "database/V8ZDatabaseAccess.h"
#include "forms/drawing/VI_Manager.h"
#include "platform/engine/DB8Z.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/gui/VScrap.h"
#include "platform/gui/VTickClock.h"
#include "values/VLocalizedStrings.h"

namespace objlibtest {
namespace {

using ovak::VObjectLibDoc;
using ovak::VObjectLibManager;
using ovak::VObjectLibWindowDelegate;
using ovak::VString;

// The colour of a thumbnail's pixel (x, y).
uint32_t PixelOf(ovak::VPictureData& inPicture, int inX, int inY)
{
    cairo_surface_t* surface = inPicture.RetainSurface();
    if (surface == nullptr)
        return 0;
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    uint32_t pixel = 0;
    if (data != nullptr && inX < cairo_image_surface_get_width(surface) &&
        inY < cairo_image_surface_get_height(surface))
        std::memcpy(&pixel, data + inY * stride + inX * 4, 4);
    cairo_surface_destroy(surface);
    return pixel & 0x00FFFFFF;
}

bool Near(uint32_t inA, uint32_t inB, int inTolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((inA >> shift) & 0xFF) - int((inB >> shift) & 0xFF)) > inTolerance)
            return false;
    return true;
}

class ObjectLibWindow : public ObjectLibTest {
protected:
    // The standard library: a packed project in the application's
    // resources folder.
    fs::path MakeStandardLibrary()
    {
        const fs::path project = MakeProject("ObjectLib");
        const fs::path archive = fRoot / "app/Resources/ObjectLib.8ZLibrary/ObjectLib.8ZZ";
        PackWithZip(project.parent_path(), archive);
        return archive;
    }
    VObjectLibWindowDelegate* OpenWindow(const fs::path& inPath, bool inReadOnly)
    {
        if (!VObjectLibManager::Open(Text(inPath), inReadOnly))
            return nullptr;
        VObjectLibDoc* doc = VObjectLibManager::Find(VObjectLibManager::ResolveLibraryPath(Text(inPath)));
        return doc != nullptr ? VObjectLibWindowDelegate::FromDialog(doc->GetWindow()) : nullptr;
    }
    static std::vector<std::string> Titles(VObjectLibWindowDelegate& inWindow)
    {
        std::vector<std::string> out;
        for (VAdvancedChooserItem* item : inWindow.GetList())
            out.push_back(inWindow.IAdvancedChooser_GetTitle(inWindow.GetChooser(), item).ToStdString());
        return out;
    }
    static int CountThumbnails(VObjectLibWindowDelegate& inWindow)
    {
        int count = 0;
        for (VAdvancedChooserItem* item : inWindow.GetList())
            count += item->GetCachedThumbnail() != nullptr ? 1 : 0;
        return count;
    }

    // A point inside the cell of an item.
    static ovak::VPoint InCell(VObjectLibWindowDelegate& inWindow, int32_t inIndex)
    {
        const ovak::VRect cell = inWindow.GetChooser()->GetCellRect(inIndex);
        return ovak::VPoint{cell.GetLeft() + 2, cell.GetTop() + 2};
    }

    ovak::VManualTickClock fClock{1000};
};

TEST_F(ObjectLibWindow, TheStandardLibraryShowsItsItemsReadOnly)
{
    const fs::path standard = MakeStandardLibrary();
    VObjectLibWindowDelegate* window = OpenWindow(standard, false);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(std::count(fUser->fShown.begin(), fUser->fShown.end(), "ObjectLibrary_User"), 1);
    V8ZDialog* dialog = window->GetDialog();
    EXPECT_EQ(dialog->GetWindowTitle().ToStdString(), gs("OL_ObjectLibrary", "").ToStdString());
    ASSERT_TRUE(window->GetDocument()->IsStandard());
    EXPECT_FALSE(window->GetDocument()->IsModifiable());

    // By full name within categories, else by raw name; the form with an
    // object method is not offered.
    EXPECT_EQ(Titles(*window), (std::vector<std::string>{"Cancel", "OK", "Box", "Plain"}));
    std::vector<VString> categories;
    ASSERT_TRUE(dialog->GetTextArray(VString("C_CategoryList"), categories));
    ASSERT_EQ(categories.size(), 3u);
    EXPECT_EQ(categories[1].ToStdString(), "Buttons");
    EXPECT_EQ(categories[2].ToStdString(), "Shapes");

    // One thumbnail per timer tick, then the timer stops.
    EXPECT_EQ(CountThumbnails(*window), 0);
    for (int tick = 1; tick <= 4; ++tick) {
        fClock.Advance(2);
        dialog->Idle();
        EXPECT_EQ(CountThumbnails(*window), tick);
    }
    fClock.Advance(2);
    dialog->Idle();
    EXPECT_EQ(window->GetCurrentChooserItem(), -1);
    int32_t width = 0, height = 0;
    window->GetChooser()->GetThumbSizes(width, height);
    ovak::VPictureData* thumbnail = window->GetList()[2]->GetCachedThumbnail();   // the box
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->GetWidth(), width);
    EXPECT_EQ(thumbnail->GetHeight(), height);
    // The form's preview is drawn over the flat window background.
    EXPECT_TRUE(Near(PixelOf(*thumbnail, 0, 0), 0xECECEC, 3));

    // Copy: the items and the library's UUID.
    window->GetChooser()->DoSelectAll();
    ovak::VScrap scrap;
    ASSERT_TRUE(window->GetChooser()->DoCopy(&scrap));
    std::vector<uint8_t> uuid;
    ASSERT_TRUE(scrap.GetData(VString(ovak::kObjLibScrapKind_ObjectLibrary), uuid));
    VString own;
    window->GetDocument()->GetDatabase()->GetDB8ZBase()->GetUUID().GetString(own);
    EXPECT_EQ(std::string(uuid.begin(), uuid.end()), own.ToStdString());
    EXPECT_TRUE(scrap.IsDataAvailable(VString(ovak::kObjLibScrapKind_LayoutObjectJSON)));

    // Read-only: copy only; Delete does nothing and asks nothing; a drop
    // and renaming are refused.
    const uint32_t status = window->GetChooser()->GetEditCommandStatus();
    EXPECT_EQ(status, uint32_t(VAdvancedChooser::kStatus_Copy));
    fUser->fAlerts.clear();
    EXPECT_FALSE(window->IAdvancedChooser_DoKey(window->GetChooser(), _VChooser::kKey_Delete, 0));
    EXPECT_TRUE(fUser->fAlerts.empty());
    EXPECT_EQ(window->GetList().size(), 4u);
    EXPECT_FALSE(window->IAdvancedChooser_AcceptDrop(window->GetChooser(), scrap));
    window->DoRenameSelectedItem();
    EXPECT_EQ(Titles(*window), (std::vector<std::string>{"Cancel", "OK", "Box", "Plain"}));

    // The categories filter the items.
    window->ExecuteMenuCommand(VString("cat_3"));
    EXPECT_EQ(Titles(*window), std::vector<std::string>{"Box"});
    EXPECT_EQ(window->GetCurrentCategory().ToStdString(), "Shapes");
    dialog->SetArraySelection(VString("C_CategoryList"), 1);
    window->DoUserAction(dialog, nullptr, VString("C_CategoryList"));
    EXPECT_EQ(window->GetList().size(), 4u);

    // The context menu: a disabled command (cut in a read-only library)
    // does nothing; a category filters.
    ovak::VScriptedAnswers::Get().Push(ovak::VScriptedAnswer::MenuItemAt(1));
    window->DoContextMenu();
    EXPECT_EQ(window->GetList().size(), 4u);
    ovak::VScriptedAnswers::Get().Push(ovak::VScriptedAnswer::MenuItemAt(6 + 1));   // the separator, "All", "Buttons"
    window->DoContextMenu();
    EXPECT_EQ(Titles(*window), (std::vector<std::string>{"Cancel", "OK"}));
    window->ExecuteMenuCommand(VString("cat_1"));

    // Another thumbnail size: filtering marks every item dirty and the
    // timer builds them again at that size.
    window->GetChooser()->SetImagetteSize(32, 24);
    window->_FilterListByCategory(dialog, VString());
    EXPECT_EQ(CountThumbnails(*window), 0);
    for (int tick = 0; tick <= 4; ++tick) {
        fClock.Advance(2);
        dialog->Idle();
    }
    ASSERT_EQ(CountThumbnails(*window), 4);
    window->GetChooser()->GetThumbSizes(width, height);
    EXPECT_EQ(window->GetList()[0]->GetCachedThumbnail()->GetWidth(), width);
    EXPECT_EQ(window->GetList()[0]->GetCachedThumbnail()->GetHeight(), height);

    // Opened again: the same window, no second library.
    ASSERT_EQ(OpenWindow(standard, true), window);
    EXPECT_EQ(VObjectLibManager::GetLibraries().size(), 1u);
    EXPECT_EQ(std::count(fUser->fShown.begin(), fUser->fShown.end(), "ObjectLibrary_User"), 1);
    VObjectLibManager::Close(Text(standard));
    EXPECT_TRUE(VObjectLibManager::GetLibraries().empty());
}

TEST_F(ObjectLibWindow, TheShippedStandardLibraryListsItsCategoriesAndThumbnails)
{
    const fs::path shipped = fs::path(OVAK_GENERATED_RESOURCES) / "ObjectLib.8ZLibrary/ObjectLib.8ZZ";
    ASSERT_TRUE(fs::exists(shipped));
    const fs::path standard = fRoot / "app/Resources/ObjectLib.8ZLibrary/ObjectLib.8ZZ";
    fs::create_directories(standard.parent_path());
    fs::copy_file(shipped, standard);
    // The package path, as the editors' object library action gives it.
    VObjectLibWindowDelegate* window = OpenWindow(standard.parent_path(), false);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->GetDocument()->IsStandard());
    EXPECT_FALSE(window->GetDocument()->IsModifiable());
    EXPECT_EQ(window->GetDocument()->GetCategories(),
              (std::vector<VString>{VString("Buttons"), VString("Fields"), VString("Shapes")}));
    EXPECT_EQ(Titles(*window), (std::vector<std::string>{"Cancel", "Check box", "OK", "Group box", "Label and input",
                                                         "Line", "Oval", "Rectangle"}));
    for (size_t tick = 0; tick <= window->GetList().size(); ++tick) {
        fClock.Advance(2);
        window->GetDialog()->Idle();
    }
    EXPECT_EQ(CountThumbnails(*window), int(window->GetList().size()));
}

TEST_F(ObjectLibWindow, APreviewPictureOfTheLibraryStandsForItsItem)
{
    const fs::path project = MakeProject("Lib");
    // A red picture as the preview of "OK".
    ovak::VImageGraphicContext red(20, 10);
    red.SetFillColor(ovak::VColor(0xFF, 0, 0));
    red.FillRect(ovak::VRect{0, 0, 20, 10});
    VObjectLibWindowDelegate* window = nullptr;
    {
        ovak::VRefPtr<ovak::V8ZDatabase_Library> probe =
            ovak::AdoptRef(ovak::V8ZDatabase_Library::Open(ovak::VFile(ovak::VFilePath(Text(project))), true));
        ASSERT_TRUE(probe);
        ovak::VRefPtr<ovak::VFolder> resources = ovak::AdoptRef(probe->RetainResourcesFolder());
        ASSERT_TRUE(resources);
        VString folder;
        resources->GetPath().GetPosixPath(folder);
        fs::create_directories(fs::path(folder.ToStdString()) / "Images/Previews");
        ASSERT_TRUE(red.SaveAsPNG(fs::path(folder.ToStdString()) / "Images/Previews/OK.png"));
    }
    window = OpenWindow(project, true);
    ASSERT_NE(window, nullptr);
    V8ZDialog* dialog = window->GetDialog();
    for (int tick = 0; tick < 5; ++tick) {
        fClock.Advance(2);
        dialog->Idle();
    }
    ASSERT_EQ(Titles(*window)[1], "OK");
    ovak::VPictureData* thumbnail = window->GetList()[1]->GetCachedThumbnail();
    ASSERT_NE(thumbnail, nullptr);
    int32_t width = 0, height = 0;
    window->GetChooser()->GetThumbSizes(width, height);
    // Fitted in the middle on white.
    EXPECT_TRUE(Near(PixelOf(*thumbnail, width / 2, height / 2), 0xFF0000, 8));
    EXPECT_TRUE(Near(PixelOf(*thumbnail, 0, 0), 0xFFFFFF, 3));
}

TEST_F(ObjectLibWindow, AWritableLibraryPastesDeletesAndRenamesItsItems)
{
    const fs::path project = MakeProject("Lib");
    const fs::path other = MakeProject("Other");
    VObjectLibWindowDelegate* window = OpenWindow(project, false);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->GetDocument()->IsModifiable());
    EXPECT_EQ(window->GetDialog()->GetWindowTitle().ToStdString(), gs("OL_ObjectLibrary", "").ToStdString() + " : Lib");
    EXPECT_EQ(window->GetList().size(), 5u);

    // Objects of the library itself are not dropped back on it; objects of
    // another database are, and the paste adds an item.
    ovak::VScrap own;
    window->GetChooser()->SetCurrentByIndex(0, false);
    window->GetChooser()->DoLeftMouse(InCell(*window, 0), 0);
    ASSERT_TRUE(window->GetChooser()->DoCopy(&own));
    EXPECT_FALSE(window->IAdvancedChooser_AcceptDrop(window->GetChooser(), own));
    ovak::VScrap foreign;
    {
        VObjectLibDoc* otherDoc = nullptr;
        ASSERT_TRUE(VObjectLibManager::Open(Text(other), true));
        otherDoc = VObjectLibManager::Find(Text(other));
        ASSERT_NE(otherDoc, nullptr);
        ASSERT_TRUE(otherDoc->GetItems().front()->CopyToScrap(foreign));
    }
    EXPECT_TRUE(window->IAdvancedChooser_AcceptDrop(window->GetChooser(), foreign));
    window->IAdvancedChooser_DoPaste(window->GetChooser(), &foreign);
    ASSERT_EQ(window->GetList().size(), 6u);
    VAdvancedChooserItem* current = window->GetChooser()->GetCurrentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(window->IAdvancedChooser_GetTitle(window->GetChooser(), current).ToStdString(), "Object 6");

    // Renamed through the prompt.
    window->GetChooser()->DeselectAll();
    window->GetChooser()->DoLeftMouse(InCell(*window, window->GetChooser()->GetCurrent()), 0);
    fUser->Then("REQUEST", [](V8ZDialog* d) {
        d->SetString(VString("response"), VString("Wide"), false);
        d->DoObjectAction(VString("bOK"));
    });
    window->DoRenameSelectedItem();
    EXPECT_NE(std::find(Titles(*window).begin(), Titles(*window).end(), "Wide"), Titles(*window).end());
    EXPECT_TRUE(fs::exists(project.parent_path() / "Sources/Forms/Wide/form.8ZForm"));

    // Delete asks, then removes the selected item.
    fUser->fAlerts.clear();
    EXPECT_FALSE(window->IAdvancedChooser_DoKey(window->GetChooser(), _VChooser::kKey_Delete, 0));
    EXPECT_EQ(fUser->fAlerts.size(), 1u);
    EXPECT_EQ(window->GetList().size(), 5u);
    EXPECT_FALSE(fs::exists(project.parent_path() / "Sources/Forms/Wide"));
    const uint32_t status = window->GetChooser()->GetEditCommandStatus();
    EXPECT_EQ(status & VAdvancedChooser::kStatus_Cut, 0u) << "nothing selected";
}

TEST_F(ObjectLibWindow, TheContextMenuMethodsWriteThroughTheirPointers)
{
    const fs::path project = MakeProject("Lib");
    const fs::path other = MakeProject("Other");
    VObjectLibWindowDelegate* window = OpenWindow(project, false);
    ASSERT_NE(window, nullptr);
    // The dialog's code calls the two methods by name.
    interp_test::Harness h;
    const std::vector<std::string> names = {"C_OL_GET_CHOOSER_INFOS", "C_OL_EXECUTE_METHOD"};
    h.DeclareMethods(names);
    for (const std::string& name : names) {
        const VString method(name.c_str());
        ASSERT_NE(ovak::gDatabase_dial8z->GetProjectMethodPatch(method), nullptr) << name;
        h.ApplicationDatabase()->RegisterProjectMethodPatch(method,
                                                            ovak::gDatabase_dial8z->GetProjectMethodPatch(method));
    }
    // The code runs as the host's, which binds the methods to their bodies;
    // its error is the one of the run alone.
    auto run = [&h](const std::string& inText) {
        ovak::VErrorContext::Current().Clear();
        ovak::db_SetHostDatabase(h.ApplicationDatabase());
        const int error = h.Run(inText);
        ovak::db_SetHostDatabase(nullptr);
        return error;
    };
    const std::string infos = "vM:=-1\nvU:=-1\nvN:=-1\nvC:=\"x\"\nvT:=\"x\"\n"
                              "C_OL_GET_CHOOSER_INFOS(->vM;->vU;->vN;->vC;->vT)\n";

    // Writable, an empty pasteboard, the first item selected, all
    // categories.
    ovak::VScrap::GetPublicScrap().ClearAllData();
    window->GetChooser()->DoLeftMouse(InCell(*window, 0), 0);
    ASSERT_EQ(run(infos), 0);
    EXPECT_EQ(h.Real("vM"), 1);
    EXPECT_EQ(h.Real("vU"), 0);
    EXPECT_EQ(h.Real("vN"), 1);
    EXPECT_EQ(h.Text("vC"), "");
    EXPECT_EQ(h.Text("vT"), gs("OL_Categories", "").ToStdString());

    // A category chosen through the other method, everything selected and
    // form objects of another library on the pasteboard.
    ASSERT_EQ(run("C_OL_EXECUTE_METHOD(\"cat_2\")\n"), 0);
    EXPECT_EQ(Titles(*window), (std::vector<std::string>{"Cancel", "OK"}));
    window->GetChooser()->DoSelectAll();
    ASSERT_TRUE(VObjectLibManager::Open(Text(other), true));
    ASSERT_TRUE(VObjectLibManager::Find(Text(other))->GetItems().front()->CopyToScrap(ovak::VScrap::GetPublicScrap()));
    window = OpenWindow(project, false);   // the front window again
    ASSERT_EQ(run(infos), 0);
    EXPECT_EQ(h.Real("vM"), 1);
    EXPECT_EQ(h.Real("vU"), 1);
    EXPECT_EQ(h.Real("vN"), 2);
    EXPECT_EQ(h.Text("vC"), "Buttons");

    // Fewer pointers: only those are written.
    ASSERT_EQ(run("vM:=-1\nvU:=-1\nvN:=-1\nC_OL_GET_CHOOSER_INFOS(->vM;->vU)\n"), 0);
    EXPECT_EQ(h.Real("vM"), 1);
    EXPECT_EQ(h.Real("vU"), 1);
    EXPECT_EQ(h.Real("vN"), -1);

    // A pointer to a variable of another kind: the error of the kind the
    // method writes there (a number for the first, a text for the fourth),
    // and nothing after it is written.
    ASSERT_EQ(run("Declare longint(vLong)\nvLong:=5\nDeclare text(vText)\nvText:=\"t\"\n"), 0);
    EXPECT_EQ(run("vN:=-1\nC_OL_GET_CHOOSER_INFOS(->vText;->vU;->vN)\n"), 7);
    EXPECT_EQ(h.Text("vText"), "t");
    EXPECT_EQ(h.Real("vN"), -1);
    EXPECT_EQ(run("vC:=\"x\"\nC_OL_GET_CHOOSER_INFOS(->vM;->vU;->vN;->vLong;->vC)\n"), 8);
    EXPECT_EQ(h.Real("vLong"), 5);
    EXPECT_EQ(h.Text("vC"), "x");
    ovak::VScrap::GetPublicScrap().ClearAllData();
}

TEST_F(ObjectLibWindow, TheShippedPreviewsAreTheThumbnailsTheWindowWouldDraw)
{
    // One preview per item of the standard library, drawn by the build.
    const fs::path shipped = fs::path(OVAK_GENERATED_RESOURCES) / "ObjectLib.8ZLibrary";
    const fs::path previews = shipped / "Resources/Images/Previews";
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(previews))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"Cancel.png", "Check box.png", "Group box.png", "Label and input.png",
                                               "Line.png", "OK.png", "Oval.png", "Rectangle.png"}));

    // The thumbnails the window draws from the forms of the project the
    // library is packed from (a copy: it has no previews), the controls
    // drawn as in the application.
    struct ControlDrawing {
        VI_Manager* fEarlier = VI_Manager::sManager;
        ControlDrawing()
        {
            VI_Manager::sManager = nullptr;
            (void)VI_Manager::Init();
        }
        ~ControlDrawing()
        {
            delete VI_Manager::sManager;
            VI_Manager::sManager = fEarlier;
        }
    } drawing_as_the_application;
    const fs::path source = fRoot / "ObjectLib/Project";
    fs::create_directories(source);
    fs::copy(OVAK_OBJECT_LIBRARY_SOURCE, source, fs::copy_options::recursive);
    VObjectLibWindowDelegate* drawing = OpenWindow(source / "ObjectLib.8ZProject", true);
    ASSERT_NE(drawing, nullptr);
    int32_t width = 0, height = 0;
    drawing->GetChooser()->GetThumbSizes(width, height);
    for (size_t tick = 0; tick <= drawing->GetList().size(); ++tick) {
        fClock.Advance(2);
        drawing->GetDialog()->Idle();
    }
    ASSERT_EQ(CountThumbnails(*drawing), 8);
    for (VAdvancedChooserItem* item : drawing->GetList()) {
        const std::string name = drawing->IAdvancedChooser_GetTitle(drawing->GetChooser(), item).ToStdString();
        std::ifstream in(previews / (name + ".png"), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ovak::VRefPtr<ovak::VPictureData> preview;
        ASSERT_EQ(ovak::VPictureData::Create(bytes.data(), bytes.size(), VString("image/png"), preview), ovak::VE_OK)
            << name;
        EXPECT_EQ(preview->GetWidth(), width) << name;
        EXPECT_EQ(preview->GetHeight(), height) << name;
        ovak::VPictureData* drawn = item->GetCachedThumbnail();
        for (auto [x, y] : {std::pair{0, 0},
                            {width / 2, height / 2},
                            {width / 3, height / 2},
                            {width - 1, height - 1},
                            {width / 2, height / 3}})
            EXPECT_TRUE(Near(PixelOf(*preview, x, y), PixelOf(*drawn, x, y), 8)) << name << " at " << x << "," << y;
        if (name == "OK")
            EXPECT_FALSE(Near(PixelOf(*preview, width / 2, height / 2), 0xECECEC, 3)) << "the button is drawn";
    }
    VObjectLibManager::Close(Text(source / "ObjectLib.8ZProject"));

    // The standard library in the application's resources with its
    // previews: a shipped preview stands for its item (one replaced by a
    // red picture shows red), and an item whose preview is missing is
    // drawn from its form.
    const fs::path standard = fRoot / "app/Resources/ObjectLib.8ZLibrary";
    fs::copy(shipped, standard, fs::copy_options::recursive);
    ovak::VImageGraphicContext red(width, height);
    red.SetFillColor(ovak::VColor(0xFF, 0, 0));
    red.FillRect(ovak::VRect{0, 0, double(width), double(height)});
    ASSERT_TRUE(red.SaveAsPNG(standard / "Resources/Images/Previews/OK.png"));
    fs::remove(standard / "Resources/Images/Previews/Oval.png");
    VObjectLibWindowDelegate* window = OpenWindow(standard, false);
    ASSERT_NE(window, nullptr);
    for (size_t tick = 0; tick <= window->GetList().size(); ++tick) {
        fClock.Advance(2);
        window->GetDialog()->Idle();
    }
    ASSERT_EQ(CountThumbnails(*window), 8);
    for (VAdvancedChooserItem* item : window->GetList()) {
        const std::string name = window->IAdvancedChooser_GetTitle(window->GetChooser(), item).ToStdString();
        ovak::VPictureData* thumbnail = item->GetCachedThumbnail();
        EXPECT_EQ(thumbnail->GetWidth(), width) << name;
        if (name == "OK")
            EXPECT_TRUE(Near(PixelOf(*thumbnail, width / 2, height / 2), 0xFF0000, 8));
        else if (name == "Oval")
            EXPECT_TRUE(Near(PixelOf(*thumbnail, 0, 0), 0xECECEC, 3)) << "drawn on the window background";
    }
}

}   // namespace
}   // namespace objlibtest
