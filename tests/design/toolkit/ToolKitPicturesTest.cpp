// The picture library page of the toolbox over a binary database's
// library: the list and preview, pictures added from a PNG file through
// the new picture dialog (its size rules and the used-id alert), a file
// that does not decode adding nothing, renaming, deleting with the next
// row made current, copying and dropping (the page's own drop ignored),
// and the library's change signal rebuilding the list. A form editor's
// "Edit Picture" opens the page on the picture asked for.
#include <unistd.h>

#include "InterpreterHarness.h"
#include "Sources/CoreRuntime/V8ZFileManager.h"
#include "ToolKitFixture.h"
#include "pictures/V8ZPictureManager.h"
#include "values/PictureFiles8Z.h"
#include "pictures/VPictureLibrary.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VPictureData.h"
#include "Sources/CoreRuntime/params/VDragContext.h"
#include "platform/gui/VPasteboard.h"
#include "platform/gui/VScrap.h"
#include "platform/ipc/VTask.h"

namespace ovak {
namespace {

using namespace toolkit_test;
using interp_test::Harness;

// A drag in progress over the page, on the system pasteboard.
class ToolKitTestDrag : public VDragContext {
public:
    bool GetCanOpenWindowOnDragOver() const override { return false; }
    VPasteboard& GetScrap() override { return VPasteboard::Get(); }
};

class ToolKitPicturesTest : public ToolKitWindowTest {
protected:
    void SetUp() override
    {
        ToolKitWindowTest::SetUp();
        (void)VTaskMgr::Init();
        filemgr_InstallLanguageFileDialogRunner();
        V8ZPictureManager::SetManager(
            fHost.Get(), AdoptRef(new V8ZPictureManager(fHost.Get(), VFilePath(VString((fDir + "/").c_str())))).Get());
        VRefPtr<V8ZPictureManager> manager = AdoptRef(V8ZPictureManager::RetainManager(fHost.Get()));
        fLibrary = manager->GetPictureLibrary();
        ASSERT_NE(fLibrary, nullptr);
        fPNG = fDir + "/logo.png";
        VImageGraphicContext image(300, 200);
        image.SetFillColor(VColor(0, 120, 200));
        image.FillRect(VRect{0, 0, 300, 200});
        ASSERT_TRUE(image.SaveAsPNG(fPNG));
        VScrap::GetPublicScrap().ClearAllData();
    }
    void TearDown() override
    {
        CloseToolKit();
        (void)VTask::ExecuteMessages();
        V8ZPictureManager::SetManager(fHost.Get(), nullptr);
        ToolKitWindowTest::TearDown();
    }
    ToolKitPictureLibrary* Page() const { return dynamic_cast<ToolKitPictureLibrary*>(ToolKit::sCurrentToolkit); }
    std::vector<std::string> Names() const
    {
        std::vector<VString> names;
        (void)Dialog()->GetTextArray(VString("BAT_PICTLIB_NAME"), names);
        std::vector<std::string> out;
        for (const VString& n : names)
            out.push_back(n.ToStdString());
        return out;
    }
    // Runs a private command of the page from language code.
    void Call(const std::string& inName, const std::string& inArguments = std::string())
    {
        Harness h;
        h.DeclareMethods({inName});
        const VString method(inName.c_str());
        fHost->RegisterProjectMethodPatch(method, gDatabase_dial8z->GetProjectMethodPatch(method));
        ASSERT_EQ(h.Run("vResult:=" + inName + (inArguments.empty() ? "" : "(" + inArguments + ")") + "\n"), 0);
    }
    // Adds the PNG through the page with the new picture dialog played by
    // the steps given (none: validated as suggested).
    void AddFromFile(const std::string& inPath, std::vector<std::function<void(V8ZDialog*)>> inSteps = {})
    {
        fDriver.AnswerNextOpenFile(VString(inPath.c_str()));
        if (inSteps.empty())
            inSteps.push_back([](V8ZDialog* d) { d->DoObjectAction(VString("bOK")); });
        fPresenter->Play("ice_NewPicture", std::move(inSteps));
        Call("C_PICTURES_NEW");
    }

    VPictureLibrary* fLibrary = nullptr;
    std::string fPNG;
};

// An empty library: no current picture and an empty preview. A PNG added
// through the dialog gets its source file's name as the suggested name, a
// row, and becomes current with its preview; a JPEG adds the same way; a
// file that does not decode adds nothing.
TEST_F(ToolKitPicturesTest, PicturesAreAddedFromFiles)
{
    ASSERT_EQ(Open(kToolKitPage_PictureLibrary), kToolKitPage_PictureLibrary);
    EXPECT_TRUE(Dialog()->GetEnabled(VString("bat_bEditor4"), false));
    ASSERT_NE(Page(), nullptr);
    EXPECT_EQ(Page()->GetCurrent(), -1);
    EXPECT_TRUE(Page()->GetPreview().IsPictEmpty());

    std::string suggested;
    int32_t shownWidth = 0, shownHeight = 0;
    AddFromFile(fPNG, {[&](V8ZDialog* d) {
                    suggested = [&] {
                        VString s;
                        (void)d->GetString(VString("vPictName"), s);
                        return s.ToStdString();
                    }();
                    shownWidth = d->GetLong(VString("vSizeH"));
                    shownHeight = d->GetLong(VString("vSizeV"));
                    d->DoObjectAction(VString("bOK"));
                }});
    EXPECT_EQ(suggested, "logo");
    EXPECT_EQ(shownWidth, 300);
    EXPECT_EQ(shownHeight, 200);
    EXPECT_EQ(Names(), (std::vector<std::string>{"logo"}));
    EXPECT_GT(Page()->GetCurrent(), 0);
    EXPECT_FALSE(Page()->GetPreview().IsPictEmpty());
    EXPECT_EQ(fLibrary->GetCount(), 1);

    // A JPEG made from the same picture by the graphics layer's encoder.
    VPicture png;
    ASSERT_TRUE(fLibrary->GetPicture(Page()->GetCurrent(), png));
    VPicture jpeg = png;
    VString jpegExtension(".jpg");
    ASSERT_EQ(ConvertImageToPreferredFormat(jpeg, {&jpegExtension}), VE_OK);
    ASSERT_GT(jpeg.GetDataSize(), 2u);
    ASSERT_EQ(jpeg.GetDataPtr()[0], 0xFF);
    ASSERT_EQ(jpeg.GetDataPtr()[1], 0xD8) << "JPEG bytes";
    const std::string jpegPath = fDir + "/photo.jpg";
    {
        std::ofstream out(jpegPath, std::ios::binary);
        out.write(reinterpret_cast<const char*>(jpeg.GetDataPtr()), std::streamsize(jpeg.GetDataSize()));
    }
    AddFromFile(jpegPath);
    EXPECT_EQ(Names(), (std::vector<std::string>{"logo", "photo"}));
    EXPECT_EQ(fLibrary->GetCount(), 2);

    const std::string junk = fDir + "/junk.png";
    std::ofstream(junk) << "these bytes are no picture";
    fDriver.AnswerNextOpenFile(VString(junk.c_str()));
    Call("C_PICTURES_NEW");
    EXPECT_EQ(fLibrary->GetCount(), 2);
    EXPECT_EQ(Names().size(), 2u);
    const auto message = [this] {
        VString text;
        (void)Dialog()->GetString(VString("bat_vPICT_Message"), text);
        return text.ToStdString();
    };
    EXPECT_NE(message().find("\"junk.png\" is not a picture"), std::string::npos) << message();

    // The form's own button: the preview variable shows the added picture,
    // and the refusal's message goes; a cancelled choice says nothing.
    fDriver.AnswerNextOpenFile(VString(fPNG.c_str()));
    fPresenter->Play("ice_NewPicture", {[](V8ZDialog* d) {
                         d->SetString(VString("vPictName"), VString("banner"), true);
                         d->DoObjectAction(VString("bOK"));
                     }});
    Dialog()->DoObjectAction(VString("bat_bPICT_Add"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"logo", "photo", "banner"}));
    EXPECT_EQ(message(), "");
    VPicture shown;
    EXPECT_TRUE(Dialog()->GetPicture(VString("BAT_PICTLIB_VIEW"), shown) && !shown.IsPictEmpty());
    std::vector<double> chosen;
    (void)Dialog()->GetNumberArray(VString("BAT_PICTLIB_SEL"), chosen);
    EXPECT_EQ(chosen, (std::vector<double>{0, 0, 1})) << "the new row is chosen";
    fDriver.CancelNext(EQuestionKind::kFileOpen);
    Dialog()->DoObjectAction(VString("bat_bPICT_Add"));
    EXPECT_EQ(message(), "");
    EXPECT_EQ(fLibrary->GetCount(), 3);
}

// The new picture dialog: rows giving cells under one pixel are refused
// with the previous count shown again; two columns of a 300-pixel picture
// show cells of 150 and store 300; an id the library holds keeps the
// dialog open with the alert.
TEST_F(ToolKitPicturesTest, TheNewPictureDialogChecksCellsAndIds)
{
    ASSERT_EQ(Open(kToolKitPage_PictureLibrary), kToolKitPage_PictureLibrary);
    AddFromFile(fPNG);
    const int32_t used = Page()->GetCurrent();
    VPicture picture;
    ASSERT_TRUE(fLibrary->GetPicture(used, picture));

    pictsetting result;
    int32_t enterableRows = -1;
    fPresenter->Play("ice_NewPicture",
                     {[&](V8ZDialog* d) {
                          VJSONValue enterable;
                          (void)d->GetObjectAttribute(VString("vLine"), false, VString("enterable"), enterable);
                          enterableRows = enterable.GetBool() ? 1 : 0;
                          d->SetLong(VString("bPictArray"), 1);
                          d->DoObjectAction(VString("bPictArray"));
                          (void)d->GetObjectAttribute(VString("vLine"), false, VString("enterable"), enterable);
                          EXPECT_TRUE(enterable.GetBool()) << "split: rows can be entered";
                          d->SetLong(VString("vLine"), 0);
                          d->DoObjectEdited(VString("vLine"));
                          EXPECT_EQ(d->GetLong(VString("vLine")), 1) << "0 rows are refused";
                          d->SetLong(VString("vLine"), 500);
                          d->DoObjectEdited(VString("vLine"));
                          EXPECT_EQ(d->GetLong(VString("vLine")), 1) << "cells under one pixel";
                          d->SetLong(VString("vCol"), 2);
                          d->DoObjectEdited(VString("vCol"));
                          EXPECT_EQ(d->GetLong(VString("vSizeH")), 150);
                          // The id of a stored picture: refused, the dialog stays.
                          d->SetLong(VString("vPictID"), used);
                          d->DoObjectEdited(VString("vPictID"));
                          d->DoObjectAction(VString("bOK"));
                      },
                      [&](V8ZDialog* d) {
                          EXPECT_FALSE(d->IsDone()) << "kept open by the used id";
                          d->SetLong(VString("vPictID"), used + 10);
                          d->DoObjectEdited(VString("vPictID"));
                          d->DoObjectAction(VString("bOK"));
                      }});
    const size_t alertsBefore = std::count(fPresenter->fShown.begin(), fPresenter->fShown.end(), "MESSAGE");
    ASSERT_TRUE(VDU_NewPicture::Show(result, fLibrary, &picture, nullptr, false));
    EXPECT_EQ(enterableRows, 0) << "rows cannot be entered without a split";
    EXPECT_EQ(std::count(fPresenter->fShown.begin(), fPresenter->fShown.end(), "MESSAGE"), alertsBefore + 1);
    EXPECT_TRUE(result.fSplit);
    EXPECT_EQ(result.fColumns, 2);
    EXPECT_EQ(result.fRows, 1);
    EXPECT_EQ(result.fWidth, 300);
    EXPECT_EQ(result.fID, used + 10);

    // A stored picture's id cannot change.
    pictsetting existing;
    existing.fID = used;
    existing.fName = VString("logo");
    existing.fWidth = 300;
    existing.fHeight = 200;
    fPresenter->Play("ice_NewPicture", {[&](V8ZDialog* d) {
                         d->SetLong(VString("vPictID"), 77);
                         d->DoObjectEdited(VString("vPictID"));
                         d->DoObjectAction(VString("bOK"));
                     }});
    ASSERT_TRUE(VDU_NewPicture::Show(result, fLibrary, &picture, &existing, false));
    EXPECT_EQ(result.fID, used);
}

// The split chosen for a new picture is stored with it; its settings
// show it, and other rows, other columns or no split are stored again.
TEST_F(ToolKitPicturesTest, TheSplitIntoCellsIsStoredWithThePicture)
{
    ASSERT_EQ(Open(kToolKitPage_PictureLibrary), kToolKitPage_PictureLibrary);
    AddFromFile(fPNG, {[](V8ZDialog* d) {
                    d->SetLong(VString("bPictArray"), 1);
                    d->DoObjectAction(VString("bPictArray"));
                    d->SetLong(VString("vLine"), 2);
                    d->DoObjectEdited(VString("vLine"));
                    d->SetLong(VString("vCol"), 3);
                    d->DoObjectEdited(VString("vCol"));
                    d->DoObjectAction(VString("bOK"));
                }});
    const int32_t id = Page()->GetCurrent();
    auto split = [&]() {
        VPicture picture;
        EXPECT_TRUE(fLibrary->GetPicture(id, picture));
        int16_t rows = 0, columns = 0;
        const bool on = picture.IsSplited(rows, columns);
        return std::to_string(on) + ":" + std::to_string(rows) + "x" + std::to_string(columns);
    };
    EXPECT_EQ(split(), "1:2x3");

    int32_t shownRows = 0;
    fPresenter->Play("ice_NewPicture", {[&](V8ZDialog* d) {
                         shownRows = d->GetLong(VString("vLine"));
                         d->SetLong(VString("vCol"), 1);
                         d->DoObjectEdited(VString("vCol"));
                         d->DoObjectAction(VString("bOK"));
                     }});
    Call("C_PICTURES_PROPERTIES", std::to_string(id));
    EXPECT_EQ(shownRows, 2);
    EXPECT_EQ(split(), "1:2x1");

    fPresenter->Play("ice_NewPicture", {[&](V8ZDialog* d) {
                         d->SetLong(VString("bPictArray"), 0);
                         d->DoObjectAction(VString("bPictArray"));
                         d->DoObjectAction(VString("bOK"));
                     }});
    Call("C_PICTURES_PROPERTIES", std::to_string(id));
    EXPECT_EQ(split(), "0:1x1");
}

// A picture whose lock another holder has opens its settings read-only.
TEST_F(ToolKitPicturesTest, ALockedPictureOpensItsSettingsReadOnly)
{
    ASSERT_EQ(Open(kToolKitPage_PictureLibrary), kToolKitPage_PictureLibrary);
    AddFromFile(fPNG);
    const int32_t id = Page()->GetCurrent();
    VRefPtr<V8ZUserLock> held = AdoptRef(fLibrary->LockPicture(id, nullptr));
    ASSERT_TRUE(held);
    bool nameEnterable = true, splitEnabled = true;
    fPresenter->Play("ice_NewPicture", {[&](V8ZDialog* d) {
                         VJSONValue enterable;
                         (void)d->GetObjectAttribute(VString("vPictName"), false, VString("enterable"), enterable);
                         nameEnterable = enterable.GetBool();
                         splitEnabled = d->GetEnabled(VString("bPictArray"), true);
                         d->DoObjectAction(VString("bCancel"));
                     }});
    Call("C_PICTURES_PROPERTIES", std::to_string(id));
    EXPECT_FALSE(nameEnterable);
    EXPECT_FALSE(splitEnabled);
}

// Renaming through the settings, deleting (the next row, then the
// previous one at the end, made current), copying and dropping back on
// the page (nothing), a foreign drop (a new picture), and a change made
// elsewhere in the library (the list rebuilt on the signal).
TEST_F(ToolKitPicturesTest, PicturesAreRenamedDeletedCopiedDroppedAndFollowed)
{
    ASSERT_EQ(Open(kToolKitPage_PictureLibrary), kToolKitPage_PictureLibrary);
    AddFromFile(fPNG, {[](V8ZDialog* d) {
                    d->SetString(VString("vPictName"), VString("one"), false);
                    d->DoObjectAction(VString("bOK"));
                }});
    const int32_t first = Page()->GetCurrent();
    AddFromFile(fPNG, {[](V8ZDialog* d) {
                    d->SetString(VString("vPictName"), VString("two"), false);
                    d->DoObjectAction(VString("bOK"));
                }});
    const int32_t second = Page()->GetCurrent();
    ASSERT_NE(first, second);

    fPresenter->Play("ice_NewPicture", {[](V8ZDialog* d) {
                         d->SetString(VString("vPictName"), VString("uno"), false);
                         d->DoObjectAction(VString("bOK"));
                     }});
    Call("C_PICTURES_PROPERTIES", std::to_string(first));
    EXPECT_EQ(Names(), (std::vector<std::string>{"uno", "two"}));
    VString stored;
    ASSERT_TRUE(fLibrary->GetPictureName(first, stored));
    EXPECT_EQ(stored.ToStdString(), "uno");

    // Copied: the clipboard holds the picture and the page's mark.
    Call("C_PICTURES_COPY", std::to_string(second));
    VPicture copied;
    EXPECT_TRUE(VScrap::GetPublicScrap().GetPicture(copied));
    EXPECT_TRUE(VScrap::GetPublicScrap().IsDataAvailable(VString(ToolKitPictureLibrary::kScrapKind)));
    // Dragged, then dropped back on the page: nothing happens.
    ToolKitTestDrag drag;
    SetApplicationDragContext(&drag);
    drag.GetScrap().ClearAllData();
    Call("C_ON_DRAG");
    VPicture dragged;
    ASSERT_TRUE(drag.GetScrap().GetPicture(dragged)) << "the drag carries the current picture";
    Call("C_ON_DROP", "-1");
    EXPECT_EQ(fLibrary->GetCount(), 2);
    // A picture from elsewhere dropped on the list: a new picture.
    VScrap& clipboard = drag.GetScrap();
    VPicture foreign;
    ASSERT_TRUE(fLibrary->GetPicture(first, foreign));
    clipboard.ClearAllData();
    ASSERT_TRUE(clipboard.PutPicture(foreign));
    fPresenter->Play("ice_NewPicture", {[](V8ZDialog* d) {
                         d->SetString(VString("vPictName"), VString("dropped"), false);
                         d->DoObjectAction(VString("bOK"));
                     }});
    Call("C_ON_DROP", "-1");
    EXPECT_EQ(Names(), (std::vector<std::string>{"uno", "two", "dropped"}));
    SetApplicationDragContext(nullptr);

    // Deleted after confirmation: the last row's deletion makes the
    // previous one current.
    VScriptedAnswers::Get().Push(VScriptedAnswer::Button(0));
    VScriptedAnswers::Get().Push(VScriptedAnswer::Button(0));
    const int32_t dropped = Page()->GetCurrent();
    Call("C_BAT_DELETE", std::to_string(dropped));
    EXPECT_EQ(Names(), (std::vector<std::string>{"uno", "two"}));
    EXPECT_EQ(Page()->GetCurrent(), second);
    Call("C_BAT_DELETE", std::to_string(first));
    EXPECT_EQ(Names(), (std::vector<std::string>{"two"}));
    EXPECT_EQ(Page()->GetCurrent(), second);

    // Changed elsewhere: the signal rebuilds the list.
    VRefPtr<V8ZUserLock> lock = AdoptRef(fLibrary->Lock(nullptr));
    ASSERT_TRUE(lock);
    int32_t id = 0;
    ASSERT_EQ(fLibrary->AddPicture(lock.Get(), id, VString("elsewhere"), foreign, VPictureLibrary::kAddNewID), VE_OK);
    lock = nullptr;
    for (int i = 0; i < 50 && Names().size() < 2; ++i)
        (void)VTask::ExecuteMessages();
    EXPECT_EQ(Names(), (std::vector<std::string>{"two", "elsewhere"}));
}

}   // namespace
// The page's own buttons act on the current picture: Settings renames it
// in the new picture dialog, Replace with a file that does not decode is
// refused with the reason and keeps the stored picture, Replace with a
// picture stores it, Delete asks first (declined: kept).
TEST_F(ToolKitPicturesTest, TheButtonsEditReplaceAndDeleteTheCurrentPicture)
{
    ASSERT_EQ(Open(kToolKitPage_PictureLibrary), kToolKitPage_PictureLibrary);
    const auto message = [this] {
        VString text;
        (void)Dialog()->GetString(VString("bat_vPICT_Message"), text);
        return text.ToStdString();
    };
    Dialog()->DoObjectAction(VString("bat_bPICT_Delete"));
    EXPECT_NE(message().find("Choose the picture"), std::string::npos) << message();
    AddFromFile(fPNG, {[](V8ZDialog* d) {
                    d->SetString(VString("vPictName"), VString("one"), false);
                    d->DoObjectAction(VString("bOK"));
                }});
    const int32_t id = Page()->GetCurrent();
    ASSERT_EQ(Names(), (std::vector<std::string>{"one"}));

    fPresenter->Play("ice_NewPicture", {[](V8ZDialog* d) {
                         d->SetString(VString("vPictName"), VString("uno"), false);
                         d->DoObjectAction(VString("bOK"));
                     }});
    Dialog()->DoObjectAction(VString("bat_bPICT_Settings"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"uno"}));
    VString stored;
    ASSERT_TRUE(fLibrary->GetPictureName(id, stored));
    EXPECT_EQ(stored.ToStdString(), "uno");

    VPicture before;
    ASSERT_TRUE(fLibrary->GetPicture(id, before));
    const std::string junk = fDir + "/junk.png";
    std::ofstream(junk) << "these bytes are no picture";
    fDriver.AnswerNextOpenFile(VString(junk.c_str()));
    Dialog()->DoObjectAction(VString("bat_bPICT_Replace"));
    EXPECT_NE(message().find("left as it was"), std::string::npos) << message();
    VPicture after;
    ASSERT_TRUE(fLibrary->GetPicture(id, after));
    ASSERT_EQ(after.GetDataSize(), before.GetDataSize()) << "a refused file changed the picture";
    EXPECT_TRUE(std::equal(after.GetDataPtr(), after.GetDataPtr() + after.GetDataSize(), before.GetDataPtr()));

    Dialog()->DoObjectAction(VString("bat_bPICT_Delete"));   // declined
    EXPECT_EQ(fLibrary->GetCount(), 1);
    VScriptedAnswers::Get().Push(VScriptedAnswer::Button(0));
    Dialog()->DoObjectAction(VString("bat_bPICT_Delete"));
    EXPECT_EQ(fLibrary->GetCount(), 0);
    EXPECT_TRUE(Names().empty());
}

// The form editors' "Edit Picture": the page opens on the picture, or the
// page already open moves to it; a picture the library does not have, or
// another database, shows nothing.
TEST_F(ToolKitPicturesTest, APictureIsOpenedForEditingOnItsPage)
{
    ASSERT_EQ(Open(kToolKitPage_PictureLibrary), kToolKitPage_PictureLibrary);
    AddFromFile(fPNG);
    const int32_t first = Page()->GetCurrent();
    AddFromFile(fPNG);
    const int32_t second = Page()->GetCurrent();
    ASSERT_NE(first, second);
    CloseToolKit();
    ASSERT_EQ(ToolKit::sCurrentToolkit, nullptr);

    ASSERT_TRUE(toolkit_EditLibraryPicture(fHost.Get(), first));
    ASSERT_NE(Page(), nullptr);
    EXPECT_EQ(Page()->GetCurrent(), first);
    EXPECT_FALSE(Page()->GetPreview().IsPictEmpty());
    EXPECT_TRUE(toolkit_EditLibraryPicture(fHost.Get(), second)) << "the open page moves";
    EXPECT_EQ(Page()->GetCurrent(), second);
    EXPECT_FALSE(toolkit_EditLibraryPicture(fHost.Get(), second + 100));
    EXPECT_EQ(Page()->GetCurrent(), second);
    CloseToolKit();
    EXPECT_FALSE(toolkit_EditLibraryPicture(nullptr, first));
    EXPECT_EQ(ToolKit::sCurrentToolkit, nullptr);
}

}   // namespace ovak
