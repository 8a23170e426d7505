// The context menu of a styled-document area chosen by simulation: the
// characters' colour submenus with their swatches, the last used fonts,
// the paragraph's style sheets (new, update, delete, with their request
// and alerts) and the removal of a section's header, each change one undo
// step of the area's view; the mixed mark of a selection over two styles.
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/dialogs/DialogScript.h"
#include "InterpreterHarness.h"
#include "WriteTestSupport.h"
#include "forms/actions/V8ZActionManager.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/styleddoc/VFormObjectWriteActionController.h"
#include "forms/styleddoc/VFormObjectWrite_ContextMenu.h"
#include "forms/styleddoc/detail/VFormObject_Write.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/objects/detail/VTextMenuChoices.h"
#include "forms/runtime/VDataEntry.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "opening/menus/V8ZActionUIState.h"
#include "opening/windows/V8ZWindows.h"
#include "platform/core/VFolder.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VMenu.h"
#include "platform/gui/VPanels.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/text/VDocBox.h"
#include "platform/text/VDocText.h"
#include "platform/text/VStyledText.h"
#include "platform/text/VWriteIntf.h"
#include "tests/opening/windows/WindowsFixture.h"
#include "values/calling/VLanguageFileDialog.h"

using namespace ovak;

namespace {

// The file the open-file dialog answers with (empty: cancelled).
std::string sWriteMenuPictureFile;
bool WriteMenuFileDialog(const VLanguageFileDialogRequest&, VFilePath& outPath)
{
    if (sWriteMenuPictureFile.empty())
        return false;
    outPath = VFilePath(VString(sWriteMenuPictureFile.c_str()));
    return true;
}

const char* kMenuForm = R"({"width":400,"height":300,"pages":[null,{"objects":{
 "a":{"type":"write","dataSource":"vDoc","left":0,"top":0,"width":300,"height":100},
 "r":{"type":"write","dataSource":"vLocked","enterable":false,"left":0,"top":110,"width":300,"height":100}
}}]})";

// The application's resources as the running product has them, or none.
class StResourcesFolder {
public:
    explicit StResourcesFolder(const std::string& inFolder)
        : fPrevious(AdoptRef(V8ZLocalizationManager::RetainApplicationResourcesFolder()))
    {
        VRefPtr<VFolder> folder = AdoptRef(new VFolder(VFilePath(VString(inFolder.c_str()))));
        V8ZLocalizationManager::SetApplicationResourcesFolder(folder.Get());
    }
    ~StResourcesFolder() { V8ZLocalizationManager::SetApplicationResourcesFolder(fPrevious.Get()); }
    StResourcesFolder(const StResourcesFolder&) = delete;
    StResourcesFolder& operator=(const StResourcesFolder&) = delete;

private:
    VRefPtr<VFolder> fPrevious;
};

class WriteAreaMenu : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(true);
        (void)VI_Manager::Init();
    }
    // "Hello world" (bold "Hello"), "Second", "Third" of the sheet "Title".
    void SetUp() override
    {
        VScriptedAnswers::Get().Reset();
        VFontMgr::GetLastUsedFontNameMgr().Clear();
        fDoc = NewDocument("vDoc");
        fLocked = NewDocument("vLocked");
        fContext = writetest::OpenForm(h, kMenuForm, fForm);
        ASSERT_NE(fContext, nullptr);
        ASSERT_NE(Area("a"), nullptr);
        ASSERT_TRUE(Area("a")->HasTextEdit());
        VWriteDocumentStyle settings = Area("a")->GetViewSettings();
        settings.layoutPageMode = 1;
        Area("a")->SetViewSettings(settings);
    }
    void TearDown() override
    {
        VFontMgr::GetLastUsedFontNameMgr().Clear();
        VScriptedAnswers::Get().Reset();
        if (VColorPanel::Get()->IsVisible())
            VColorPanel::Get()->Hide();
    }
    VRefPtr<IWriteIntf> NewDocument(const char* inVariable)
    {
        VRefPtr<VDocText> doc(new VDocText(), false);
        doc->EnsureParagraph();
        doc->ReplaceText(0, doc->GetLength(), VString("Hello world\rSecond\rThird"));
        VTextStyle bold;
        bold.fSet = VTextStyle::kBold;
        bold.fBold = true;
        doc->ApplyStyle(0, 5, bold);
        VRefPtr<VDocClassStyle> title(new VDocClassStyle(), false);
        title->SetClass(VString("Title"));
        (void)doc->GetClassStyles().AddOrReplaceClassStyle(title.Get());
        (void)doc->ApplyClassStyle(VString("Title"), 19, 24, kDOC_NODE_TYPE_PARAGRAPH);
        VRefPtr<IWriteIntf> intf = AdoptRef(IWriteIntf::CreateDocument(doc.Get(), nullptr));
        EXPECT_TRUE(writetest::BindDocument(h, inVariable, intf.Get()));
        return intf;
    }
    VFormObject_Write* Area(const char* inName)
    {
        return dynamic_cast<VFormObject_Write*>(fContext->FindObjectByName(VString(inName)));
    }
    VDocText& Doc() { return *fDoc->GetDocument(); }
    VTextStyle StyleAt(int32_t inPos)
    {
        VRefPtr<VTreeTextStyle> styles = AdoptRef(Doc().RetainStyles(inPos, inPos + 1));
        return styles->fUniform;
    }
    std::string ClassAt(int32_t inPos)
    {
        VRefPtr<VDocNode> paragraph = AdoptRef(Doc().RetainNodeAt(inPos, kDOC_NODE_TYPE_PARAGRAPH));
        return paragraph ? paragraph->GetClass().ToStdString() : "?";
    }
    bool HasSheet(const char* inName)
    {
        VRefPtr<VDocClassStyle> sheet =
            AdoptRef(Doc().GetClassStyles().RetainClassStyle(kDOC_NODE_TYPE_PARAGRAPH, VString(inName)));
        return bool(sheet);
    }
    VMenuItem* Item(VMenu& inMenu, const char* inID) { return inMenu.FindItemByCommandID(VString(inID)); }
    // One choice made through the menu, then undone: the document is back.
    void Choose(VFormObject_Write* inArea, const char* inID)
    {
        inArea->SelectContextMenuItemByCommandID(VString(inID));
    }
    std::string Stored(const IWriteIntf& inIntf)
    {
        return VDocHTMLParserSerializer::SerializeDocument(*inIntf.GetDocument()).ToStdString();
    }

    interp_test::Harness h;
    VRefPtr<VJSONForm> fForm;
    VRefPtr<IWriteIntf> fDoc, fLocked;
    std::unique_ptr<VFormContext_runtime> fContext;
};

}   // namespace

// The colour submenus built at start-up wait for their swatches; the page
// of a form opening attaches them from the application's Resources folder
// and empties the lists; a folder without the pictures leaves them out.
TEST_F(WriteAreaMenu, SwatchesAreAttachedWhenAPageOpens)
{
    const StResourcesFolder resources(std::string(OVAK_SOURCE_DIR) + "/app_resources/");
    VFormObjectWrite_ContextMenu::_DeleteMenuCommon();
    VFormObjectWrite_ContextMenu::Init();
    EXPECT_EQ(VFormObjectWrite_ContextMenu::GetDeferredColorMenuCount(), 2u);
    VRefPtr<VJSONForm> form;
    std::unique_ptr<VFormContext_runtime> other = writetest::OpenForm(h, kMenuForm, form);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(VFormObjectWrite_ContextMenu::GetDeferredColorMenuCount(), 0u);
    VFormObjectWrite_ContextMenu::_UpdateDeferredColorMenus();   // nothing left to do
    EXPECT_EQ(VFormObjectWrite_ContextMenu::GetDeferredColorMenuCount(), 0u);
    VRefPtr<VMenu> menu = AdoptRef(Area("a")->GetContextMenu()->RetainMenu(false));
    for (const char* id : {"Color", "BackgroundColor"}) {
        SCOPED_TRACE(id);
        VMenuItem* holder = Item(*menu, id);
        ASSERT_NE(holder, nullptr);
        ASSERT_NE(holder->GetSubMenu(), nullptr);
        VMenu& swatches = *holder->GetSubMenu();
        ASSERT_EQ(swatches.GetCount(), size_t(text_menu_choices::kColorCount));
        for (size_t i = 0; i < swatches.GetCount(); ++i)
            EXPECT_NE(swatches.GetItem(i)->GetIcon(), nullptr) << i;
    }
    // The pictures are read from the Resources folder only.
    const std::filesystem::path empty = std::filesystem::temp_directory_path() / "write-menu-no-resources";
    std::filesystem::create_directories(empty);
    {
        const StResourcesFolder none(empty.string() + "/");
        VFormObjectWrite_ContextMenu::_DeleteMenuCommon();
        VFormObjectWrite_ContextMenu::Init();
        VFormObjectWrite_ContextMenu::_UpdateDeferredColorMenus();
        EXPECT_EQ(VFormObjectWrite_ContextMenu::GetDeferredColorMenuCount(), 0u);
        VRefPtr<VMenu> bare = AdoptRef(Area("a")->GetContextMenu()->RetainMenu(false));
        EXPECT_EQ(Item(*bare, "Color:Color?5")->GetIcon(), nullptr);
    }
    std::filesystem::remove_all(empty);
    VFormObjectWrite_ContextMenu::_DeleteMenuCommon();
}

// A swatch colours the selection's characters or their background as one
// undo step; the first swatch is black text and no background; the last
// opens the colour panel and changes nothing yet.
TEST_F(WriteAreaMenu, SwatchesColourTheSelection)
{
    VFormObject_Write* area = Area("a");
    VStyledTextEditView* view = area->GetVFrameTextEdit();
    struct Case {
        const char* fID;
        bool fBackground;
        uint32_t fExpected;   // ARGB
    };
    const Case cases[] = {
        {"Color:Color?5", false, 0xFF000000 | text_menu_choices::kFontColors[4]},
        {"Color:Color?1", false, 0xFF000000},
        {"BackgroundColor:Color?3", true, 0xFF000000 | text_menu_choices::kBackColors[2]},
    };
    const std::string before = Stored(*fDoc);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fID);
        view->ResetUndoRedo();
        area->Select(6, 11);
        Choose(area, c.fID);
        const VTextStyle style = StyleAt(7);
        const uint32_t bit = c.fBackground ? VTextStyle::kBackColor : VTextStyle::kColor;
        ASSERT_TRUE(style.Has(bit));
        EXPECT_EQ(c.fBackground ? style.fBackColor : style.fColor, c.fExpected);
        EXPECT_FALSE(StyleAt(0).Has(bit));   // outside the selection
        area->SelectContextMenuItemByCommandID(VString("Undo"));
        EXPECT_EQ(Stored(*fDoc), before);
    }
    // The first background swatch takes a background away.
    area->Select(6, 11);
    Choose(area, "BackgroundColor:Color?3");
    Choose(area, "BackgroundColor:Color?1");
    const VTextStyle cleared = StyleAt(7);
    EXPECT_TRUE(!cleared.Has(VTextStyle::kBackColor) || (cleared.fBackColor >> 24) == 0);
    // The last swatch: the panel, no change.
    const std::string coloured = Stored(*fDoc);
    VScriptedAnswers::Get().Push(VScriptedAnswer::Color(VColor(0x12, 0x34, 0x56)));
    Choose(area, "Color:Color?18");
    EXPECT_TRUE(VColorPanel::Get()->IsVisible());
    EXPECT_EQ(Stored(*fDoc), coloured);
    VColorPanel::Get()->Hide();
    // A read-only area has no colour submenu.
    const std::string locked = Stored(*fLocked);
    Area("r")->Select(0, 5);
    Choose(Area("r"), "Color:Color?5");
    EXPECT_EQ(Stored(*fLocked), locked);
}

// The underline, line-through and shadow menus each hold a colour submenu
// of 18 swatches under their own identifier, their pictures attached when
// the menu is assembled. A swatch colours that decoration of the
// selection; the first gives an underline or line-through the text's own
// colour and a shadow grey; the last opens the colour panel and changes
// nothing yet.
TEST_F(WriteAreaMenu, DecorationSwatchesColourTheirDecoration)
{
    const StResourcesFolder resources(std::string(OVAK_SOURCE_DIR) + "/app_resources/");
    VFormObject_Write* area = Area("a");
    VRefPtr<VMenu> menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    EXPECT_EQ(VFormObjectWrite_ContextMenu::GetDeferredColorMenuCount(), 0u);
    for (const char* id : {"Style:Underline:Color", "Style:LineThrough:Color", "Style:Shadow:Color"}) {
        SCOPED_TRACE(id);
        VMenuItem* holder = Item(*menu, id);
        ASSERT_NE(holder, nullptr);
        ASSERT_NE(holder->GetSubMenu(), nullptr);
        VMenu& swatches = *holder->GetSubMenu();
        ASSERT_EQ(swatches.GetCount(), size_t(text_menu_choices::kColorCount));
        for (size_t i = 0; i < swatches.GetCount(); ++i) {
            EXPECT_EQ(swatches.GetItem(i)->GetCommandID().ToStdString(),
                      std::string(id) + ":Color?" + std::to_string(i + 1));
            EXPECT_NE(swatches.GetItem(i)->GetIcon(), nullptr) << i;
        }
    }
    EXPECT_NE(Item(*menu, "#textShadowColor?value=none"), nullptr) << "the shadow's None stays first";

    auto styleOf = [this]() {
        VRefPtr<VTreeTextStyle> styles = AdoptRef(Doc().RetainStyles(6, 11));
        return styles->fUniform;
    };
    struct Case {
        const char* fID;
        uint32_t fBit;
        uint32_t VTextStyle::*fColor;
        uint32_t fExpected;   // ARGB
    };
    const uint32_t fifth = 0xFF000000 | text_menu_choices::kFontColors[4];
    const Case cases[] = {
        {"Style:Underline:Color:Color?5", VTextStyle::kUnderlineColor, &VTextStyle::fUnderlineColor, fifth},
        {"Style:Underline:Color:Color?1", VTextStyle::kUnderlineColor, &VTextStyle::fUnderlineColor, 0},
        {"Style:LineThrough:Color:Color?5", VTextStyle::kStrikeColor, &VTextStyle::fStrikeColor, fifth},
        {"Style:LineThrough:Color:Color?1", VTextStyle::kStrikeColor, &VTextStyle::fStrikeColor, 0},
        {"Style:Shadow:Color:Color?5", VTextStyle::kShadow, &VTextStyle::fShadowColor, fifth},
        {"Style:Shadow:Color:Color?1", VTextStyle::kShadow, &VTextStyle::fShadowColor, 0xFF808080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fID);
        area->Select(6, 11);
        Choose(area, c.fID);
        const VTextStyle style = styleOf();
        ASSERT_TRUE(style.Has(c.fBit));
        EXPECT_EQ(style.*c.fColor, c.fExpected);
        EXPECT_FALSE(StyleAt(0).Has(c.fBit)) << "outside the selection";
        EXPECT_EQ(style.fColor, StyleAt(7).fColor) << "the characters keep their colour";
    }
    // The last swatch: the panel, no change; a caret changes nothing.
    const std::string before = Stored(*fDoc);
    VScriptedAnswers::Get().Push(VScriptedAnswer::Color(VColor(0x12, 0x34, 0x56)));
    Choose(area, "Style:Underline:Color:Color?18");
    EXPECT_TRUE(VColorPanel::Get()->IsVisible());
    EXPECT_EQ(Stored(*fDoc), before);
    VColorPanel::Get()->Hide();
    area->Select(3, 3);
    Choose(area, "Style:Shadow:Color:Color?7");
    EXPECT_EQ(Stored(*fDoc), before);
}

// A last used font is given to the selected characters only, as one undo
// step, and goes to the top of the list; the selection's font is checked.
TEST_F(WriteAreaMenu, ALastUsedFontGoesToTheSelectionAndTopOfTheList)
{
    VFontMgr::AddLastUsedFontName(VString("DejaVu Serif"), false);
    VFontMgr::AddLastUsedFontName(VString("DejaVu Sans Mono"), false);
    VFormObject_Write* area = Area("a");
    area->Select(0, 5);
    VRefPtr<VMenu> menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    ASSERT_NE(Item(*menu, "LastUsedFonts:Font?2"), nullptr);
    EXPECT_EQ(Item(*menu, "LastUsedFonts:Font?2")->GetTitle().ToStdString(), "DejaVu Serif");
    const std::string fontAfter = StyleAt(6).fFont.ToStdString();
    Choose(area, "LastUsedFonts:Font?2");
    EXPECT_EQ(StyleAt(0).fFont.ToStdString(), "DejaVu Serif");
    EXPECT_EQ(StyleAt(4).fFont.ToStdString(), "DejaVu Serif");
    EXPECT_EQ(StyleAt(6).fFont.ToStdString(), fontAfter);
    const std::vector<VString> fonts = VFontMgr::GetLastUsedFontNames();
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(fonts[0].ToStdString(), "DejaVu Serif");
    menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    EXPECT_TRUE(Item(*menu, "LastUsedFonts:Font?1")->IsChecked());
    EXPECT_FALSE(Item(*menu, "LastUsedFonts:Font?2")->IsChecked());
    area->SelectContextMenuItemByCommandID(VString("Undo"));
    EXPECT_NE(StyleAt(0).fFont.ToStdString(), "DejaVu Serif");
    // Without a selection the characters stay as they are.
    area->Select(3, 3);
    const std::string before = Stored(*fDoc);
    Choose(area, "LastUsedFonts:Font?2");
    EXPECT_EQ(Stored(*fDoc), before);
    // A read-only area offers no fonts.
    menu = AdoptRef(Area("r")->GetContextMenu()->RetainMenu(true));
    EXPECT_EQ(Item(*menu, "LastUsedFonts"), nullptr);
}

// A new style sheet is made from the styles at the caret under the name
// the user types and given to the caret's paragraph; an invalid name or
// one a sheet has already is refused with its alert; a cancelled request
// changes nothing.
TEST_F(WriteAreaMenu, ANewStyleSheetAsksItsName)
{
    dialogtest::ScriptedUser user;
    auto answer = [&user](const char* inName) {
        user.Then("REQUEST", [inName](V8ZDialog* d) {
            d->SetString(VString("response"), VString(inName), true);
            d->DoObjectAction(VString("bOK"));
        });
    };
    VFormObject_Write* area = Area("a");
    VStyledTextEditView* view = area->GetVFrameTextEdit();
    const std::string before = Stored(*fDoc);
    struct Refused {
        const char* fName;   // null: cancelled
        size_t fAlerts;
    };
    for (const Refused& r : {Refused{"1bad", 1}, Refused{"Title", 1}, Refused{nullptr, 0}}) {
        SCOPED_TRACE(r.fName != nullptr ? r.fName : "cancelled");
        VScriptedAnswers::Get().Reset();
        if (r.fName != nullptr)
            answer(r.fName);
        else
            user.Click("REQUEST", "bCancel");
        view->ResetUndoRedo();
        area->Select(2, 2);
        Choose(area, "Paragraph:StyleSheet:New");
        EXPECT_EQ(Stored(*fDoc), before);
        EXPECT_FALSE(view->CanUndo());
        size_t alerts = 0;
        for (const VScriptedQuestion& q : VScriptedAnswers::Get().GetQuestions())
            alerts += q.fKind == EQuestionKind::kAlert ? 1 : 0;
        EXPECT_EQ(alerts, r.fAlerts);
    }
    // A valid name: the sheet carries the caret's bold, the paragraph takes it.
    answer("Quote");
    area->Select(2, 2);
    Choose(area, "Paragraph:StyleSheet:New");
    ASSERT_TRUE(HasSheet("Quote"));
    VRefPtr<VDocClassStyle> quote =
        AdoptRef(Doc().GetClassStyles().RetainClassStyle(kDOC_NODE_TYPE_PARAGRAPH, VString("Quote")));
    EXPECT_TRUE(quote->GetTextStyle().Has(VTextStyle::kBold) && quote->GetTextStyle().fBold);
    EXPECT_EQ(ClassAt(2), "Quote");
    EXPECT_NE(ClassAt(14), "Quote");
    area->SelectContextMenuItemByCommandID(VString("Undo"));
    EXPECT_FALSE(HasSheet("Quote"));
    EXPECT_EQ(Stored(*fDoc), before);
}

// Updating the paragraph's sheet asks first; deleting a listed sheet does
// not. Each is one undo step.
TEST_F(WriteAreaMenu, StyleSheetsAreUpdatedAndDeleted)
{
    VFormObject_Write* area = Area("a");
    VStyledTextEditView* view = area->GetVFrameTextEdit();
    // "Third" is of "Title"; its characters are made bold first.
    area->Select(19, 24);
    ASSERT_TRUE(area->IAH_InvokeAction(VString("fontBold")));
    area->Select(20, 20);
    VScriptedAnswers::Get().Push(VScriptedAnswer::Button(1));   // no
    Choose(area, "Paragraph:StyleSheet:Update");
    VRefPtr<VDocClassStyle> title =
        AdoptRef(Doc().GetClassStyles().RetainClassStyle(kDOC_NODE_TYPE_PARAGRAPH, VString("Title")));
    ASSERT_TRUE(title);
    EXPECT_FALSE(title->GetTextStyle().Has(VTextStyle::kBold));
    view->ResetUndoRedo();
    VScriptedAnswers::Get().Push(VScriptedAnswer::Button(0));   // yes
    Choose(area, "Paragraph:StyleSheet:Update");
    title = AdoptRef(Doc().GetClassStyles().RetainClassStyle(kDOC_NODE_TYPE_PARAGRAPH, VString("Title")));
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->GetTextStyle().Has(VTextStyle::kBold) && title->GetTextStyle().fBold);
    EXPECT_TRUE(view->CanUndo());
    // The sheets listed for deletion are numbered by their places.
    VRefPtr<VMenu> menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    VMenuItem* entry = Item(*menu, "Paragraph:StyleSheet:Delete:Class?2");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetTitle().ToStdString(), "Title");
    const std::string before = Stored(*fDoc);
    view->ResetUndoRedo();
    Choose(area, "Paragraph:StyleSheet:Delete:Class?2");
    EXPECT_FALSE(HasSheet("Title"));
    area->SelectContextMenuItemByCommandID(VString("Undo"));
    EXPECT_TRUE(HasSheet("Title"));
    EXPECT_EQ(Stored(*fDoc), before);
    // A number no sheet has does nothing.
    Choose(area, "Paragraph:StyleSheet:Delete:Class?9");
    EXPECT_EQ(Stored(*fDoc), before);
}

// The section's header can be removed from its menu once it has one.
TEST_F(WriteAreaMenu, TheSectionHeaderIsRemoved)
{
    VFormObject_Write* area = Area("a");
    area->Select(2, 2);
    VRefPtr<VMenu> menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    ASSERT_NE(Item(*menu, "Section:RemoveHeader"), nullptr);
    EXPECT_FALSE(Item(*menu, "Section:RemoveHeader")->IsEnabled());
    {
        VRefPtr<VDocContainer> header = AdoptRef(Doc().RetainHeader(1, kPageSection_All, true));
        ASSERT_TRUE(header);
    }
    fDoc->AnnounceChange();
    menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    EXPECT_TRUE(Item(*menu, "Section:RemoveHeader")->IsEnabled());
    EXPECT_FALSE(Item(*menu, "Section:RemoveFooter")->IsEnabled());
    Choose(area, "Section:RemoveHeader");
    VRefPtr<VDocContainer> gone = AdoptRef(Doc().RetainHeader(1, kPageSection_All, false));
    EXPECT_FALSE(gone);
    // The read-only area's item stays disabled.
    menu = AdoptRef(Area("r")->GetContextMenu()->RetainMenu(true));
    EXPECT_FALSE(Item(*menu, "Section:RemoveHeader")->IsEnabled());
}

// A selection over bold and plain characters marks the bold item checked
// and mixed.
TEST_F(WriteAreaMenu, ASelectionOverTwoStylesIsMarkedMixed)
{
    VFormObject_Write* area = Area("a");
    area->Select(3, 8);
    VRefPtr<VMenu> menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    ASSERT_NE(Item(*menu, "#fontBold"), nullptr);
    EXPECT_TRUE(Item(*menu, "#fontBold")->IsMixed());
    EXPECT_FALSE(Item(*menu, "#fontItalic")->IsMixed());
    area->Select(0, 3);
    menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    EXPECT_FALSE(Item(*menu, "#fontBold")->IsMixed());
    EXPECT_TRUE(Item(*menu, "#fontBold")->IsChecked());
}

// A selected picture's width and height: the lengths of the list, checked
// when they are the picture's, and a custom length in whole points from 0
// to 10000; an answer that is no such number, or a cancelled request,
// changes nothing and leaves no undo step.
TEST_F(WriteAreaMenu, APictureTakesItsSizeFromTheMenu)
{
    dialogtest::ScriptedUser user;
    const VString bytes = Doc().AddPictureData(std::string("\x89PNG\r\n\x1a\n", 8));
    VRefPtr<VDocImage> picture = AdoptRef(Doc().InsertInlinePicture(6, 6, bytes));
    ASSERT_TRUE(picture);
    fDoc->AnnounceChange();
    VFormObject_Write* area = Area("a");
    VStyledTextEditView* view = area->GetVFrameTextEdit();
    area->Select(6, 7);
    auto size = [&picture](eDocProperty inProperty) {
        const auto it = picture->GetProperties().find(inProperty);
        return it == picture->GetProperties().end() || it->second.GetNumbers().empty()
                   ? -1.0
                   : it->second.GetNumbers().front();
    };
    VRefPtr<VMenu> menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    ASSERT_NE(Item(*menu, "Image:Width"), nullptr);
    ASSERT_NE(Item(*menu, "#image/width?value=1.5cm"), nullptr);
    EXPECT_EQ(Item(*menu, "#image/width?value=1.5cm")->GetTitle().ToStdString(), "1.50cm");
    EXPECT_NE(Item(*menu, "#image/height?value=5cm"), nullptr);
    Choose(area, "#image/width?value=2cm");
    EXPECT_NEAR(size(kDOC_PROP_WIDTH), 2 / 2.54 * 72, 0.05);
    menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    EXPECT_TRUE(Item(*menu, "#image/width?value=2cm")->IsChecked());
    EXPECT_FALSE(Item(*menu, "#image/width?value=1cm")->IsChecked());
    struct Custom {
        const char* fAnswer;   // null: cancelled
        double fWidth;         // -2: unchanged
    };
    const Custom customs[] = {{"100", 100}, {"10000", 10000}, {"10001", -2}, {"abc", -2}, {"-5", -2}, {nullptr, -2}};
    for (const Custom& c : customs) {
        SCOPED_TRACE(c.fAnswer != nullptr ? c.fAnswer : "cancelled");
        if (c.fAnswer != nullptr)
            user.Then("REQUEST", [&c](V8ZDialog* d) {
                d->SetString(VString("response"), VString(c.fAnswer), true);
                d->DoObjectAction(VString("bOK"));
            });
        else
            user.Click("REQUEST", "bCancel");
        const double before = size(kDOC_PROP_WIDTH);
        view->ResetUndoRedo();
        Choose(area, "Image:Width:Custom");
        EXPECT_EQ(size(kDOC_PROP_WIDTH), c.fWidth == -2 ? before : c.fWidth);
        EXPECT_EQ(view->CanUndo(), c.fWidth != -2);
    }
    // Without a picture there is no image menu.
    area->Select(1, 2);
    menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    EXPECT_EQ(Item(*menu, "Image:Width"), nullptr);
}

// The document's bookmarks are listed at each showing, in the order they
// were made; choosing one selects its range, also where the area cannot be
// entered.
TEST_F(WriteAreaMenu, ABookmarkIsSelectedFromTheDocumentMenu)
{
    VFormObject_Write* area = Area("a");
    area->Select(0, 0);
    VRefPtr<VMenu> menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    ASSERT_NE(Item(*menu, "Document:Bookmarks"), nullptr);
    EXPECT_FALSE(Item(*menu, "Document:Bookmarks")->IsEnabled());
    ASSERT_TRUE(Doc().AddBookmark(VString("second"), 12, 18));
    ASSERT_TRUE(Doc().AddBookmark(VString("hello"), 0, 5));
    fDoc->AnnounceChange();
    menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    EXPECT_TRUE(Item(*menu, "Document:Bookmarks")->IsEnabled());
    ASSERT_NE(Item(*menu, "Document:Bookmarks:BM?2"), nullptr);
    EXPECT_EQ(Item(*menu, "Document:Bookmarks:BM?1")->GetTitle().ToStdString(), "second");
    EXPECT_EQ(Item(*menu, "Document:Bookmarks:BM?2")->GetTitle().ToStdString(), "hello");
    Choose(area, "Document:Bookmarks:BM?1");
    int32_t start = 0, end = 0;
    area->GetHighlightedText(start, end);
    EXPECT_EQ(start, 12);
    EXPECT_EQ(end, 18);
    Choose(area, "Document:Bookmarks:BM?3");   // none: the selection stays
    area->GetHighlightedText(start, end);
    EXPECT_EQ(start, 12);
    EXPECT_EQ(end, 18);
}

// The section menu turns the pages of the selection's section only.
TEST_F(WriteAreaMenu, TheSectionMenuTurnsItsOwnPages)
{
    VFormObject_Write* area = Area("a");
    area->Select(13, 13);
    ASSERT_TRUE(area->IAH_InvokeAction(VString("insertSectionBreak")));
    ASSERT_EQ(Doc().GetSectionCount(), 2);
    area->Select(0, 0);
    Choose(area, "#section/pageOrientation?value=landscape");
    EXPECT_EQ(Doc().GetSectionOrientation(1), 1);
    EXPECT_NE(Doc().GetSectionOrientation(2), 1);
    VRefPtr<VMenu> menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    EXPECT_TRUE(Item(*menu, "#section/pageOrientation?value=landscape")->IsChecked());
    EXPECT_FALSE(Item(*menu, "#section/pageOrientation?value=portrait")->IsChecked());
}

// The breaks are top-level items of the paged views: the page and section
// breaks replace the selection with a paragraph that starts a page or a
// section, one undo step each; the section menu holds none of them, and a
// read-only area offers none.
TEST_F(WriteAreaMenu, TheTopLevelBreaksReplaceTheSelection)
{
    VFormObject_Write* area = Area("a");
    VStyledTextEditView* view = area->GetVFrameTextEdit();
    area->Select(6, 11);
    VRefPtr<VMenu> menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    // After the new picture, in this order.
    std::vector<std::string> top;
    for (size_t i = 0; i < menu->GetCount(); ++i)
        top.push_back(menu->GetItem(i)->GetCommandID().ToStdString());
    const auto image = std::find(top.begin(), top.end(), "InsertImage");
    ASSERT_NE(image, top.end());
    EXPECT_EQ(
        std::vector<std::string>(image, std::min(image + 4, top.end())),
        (std::vector<std::string>{"InsertImage", "InsertPageBreak", "#insertColumnBreak", "InsertPageSectionBreak"}));
    VMenu* section = Item(*menu, "Section")->GetSubMenu();
    ASSERT_NE(section, nullptr);
    for (const char* id : {"#insertPageBreak", "#insertSectionBreak", "#insertColumnBreak"})
        EXPECT_EQ(section->FindItemByCommandID(VString(id)), nullptr) << id;
    const std::string before = Stored(*fDoc);
    view->ResetUndoRedo();
    Choose(area, "InsertPageBreak");
    EXPECT_EQ(Doc().GetPlainText(0, Doc().GetLength()).ToStdString().substr(0, 8), "Hello \r\r");
    EXPECT_EQ(Doc().GetParagraphAt(7).fParagraph->GetBreakBefore(), VDocParagraph::kBreakBefore_Page);
    area->SelectContextMenuItemByCommandID(VString("Undo"));
    EXPECT_EQ(Stored(*fDoc), before);
    area->Select(13, 13);
    Choose(area, "InsertPageSectionBreak");
    EXPECT_EQ(Doc().GetSectionCount(), 2);
    area->SelectContextMenuItemByCommandID(VString("Undo"));
    EXPECT_EQ(Stored(*fDoc), before);
    // Exact HTML rendering has no column break; the embedded view no break.
    VWriteDocumentStyle settings = area->GetViewSettings();
    settings.showHTMLWysiwyg = 1;
    area->SetViewSettings(settings);
    menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    EXPECT_EQ(Item(*menu, "#insertColumnBreak"), nullptr);
    EXPECT_NE(Item(*menu, "InsertPageBreak"), nullptr);
    settings.showHTMLWysiwyg = 0;
    settings.layoutPageMode = 2;
    area->SetViewSettings(settings);
    menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    for (const char* id : {"InsertPageBreak", "#insertColumnBreak", "InsertPageSectionBreak"})
        EXPECT_EQ(Item(*menu, id), nullptr) << id;
    // A read-only area has neither the items nor their effect.
    const std::string locked = Stored(*fLocked);
    Area("r")->Select(6, 11);
    Choose(Area("r"), "InsertPageBreak");
    Choose(Area("r"), "InsertPageSectionBreak");
    EXPECT_EQ(Stored(*fLocked), locked);
}

// The section menu's columns: a choice changes the columns of the section
// of the selection only, and the next showing marks the values it states;
// the rule's colour swatches are attached to the submenu.
TEST_F(WriteAreaMenu, TheColumnsMenuSetsTheSectionsColumns)
{
    VFormObject_Write* area = Area("a");
    area->Select(13, 13);
    ASSERT_TRUE(area->IAH_InvokeAction(VString("insertSectionBreak")));
    ASSERT_EQ(Doc().GetSectionCount(), 2);
    area->Select(0, 0);
    Choose(area, "#section/columnCount?value=3");
    Choose(area, "#section/columnSpacing?value=1cm");
    Choose(area, "#section/columnRuleStyle?value=dotted");
    Choose(area, "#section/columnRuleColor?value=#0051BA");
    Choose(area, "#section/columnRuleWidth?value=2.5pt");
    auto columns = [this](int32_t inSection) {
        VRefPtr<VDocClassStyle> style = AdoptRef(Doc().RetainSection(inSection, kPageSection_All, false));
        if (!style)
            return std::string();
        double count = 0;
        return VDocBox::GetNumber(*style, kDOC_PROP_COLUMN_COUNT, count) ? VDocBox::ToCSS(*style).ToStdString()
                                                                         : std::string();
    };
    EXPECT_EQ(columns(1), "column-count:3;column-gap:1cm;column-rule-style:2;column-rule-color:4278211002;"
                          "column-rule-width:2.5pt");
    EXPECT_EQ(columns(2), "");
    VRefPtr<VMenu> menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    for (const char* id :
         {"#section/columnCount?value=3", "#section/columnSpacing?value=1cm", "#section/columnRuleStyle?value=dotted",
          "#section/columnRuleColor?value=#0051BA", "#section/columnRuleWidth?value=2.5pt"}) {
        ASSERT_NE(Item(*menu, id), nullptr) << id;
        EXPECT_TRUE(Item(*menu, id)->IsChecked()) << id;
    }
    EXPECT_FALSE(Item(*menu, "#section/columnCount?value=1")->IsChecked());
    // In the second section nothing is stated: one column.
    area->Select(20, 20);
    menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    EXPECT_TRUE(Item(*menu, "#section/columnCount?value=1")->IsChecked());
    EXPECT_FALSE(Item(*menu, "#section/columnCount?value=3")->IsChecked());
    // Undone one step at a time, the section has no columns again.
    area->Select(0, 0);
    for (int i = 0; i < 5; ++i)
        area->SelectContextMenuItemByCommandID(VString("Undo"));
    EXPECT_EQ(columns(1), "");
}

// The references item shows the references' expressions, then their values
// again, in the area's view only; it is checked while they show.
TEST_F(WriteAreaMenu, TheReferencesItemTogglesTheirDisplay)
{
    VFormObject_Write* area = Area("r");
    VStyledTextEditView* view = area->GetVFrameTextEdit();
    ASSERT_NE(view, nullptr);
    const std::string before = Stored(*fLocked);
    const uint32_t first = (view->ShowRefs() & 0x2AA) != 0 ? 0x155u : 0x556u;
    Choose(area, "#visibleReferences");
    EXPECT_EQ(view->ShowRefs(), first);
    VRefPtr<VMenu> menu = AdoptRef(area->GetContextMenu()->RetainMenu(true));
    EXPECT_EQ(Item(*menu, "#visibleReferences")->IsChecked(), first == 0x556u);
    Choose(area, "#visibleReferences");
    EXPECT_EQ(view->ShowRefs(), first == 0x556u ? 0x155u : 0x556u);
    EXPECT_EQ(Stored(*fLocked), before);
}

// A picture file chosen in the open-file dialog replaces the selection as
// one undo step, its bytes kept by the document; a cancelled dialog, or a
// file that is no picture, changes nothing.
TEST_F(WriteAreaMenu, InsertImagePutsTheChosenPictureInPlace)
{
    dialogtest::ScriptedUser user;
    SetLanguageFileDialogRunner(&WriteMenuFileDialog);
    VFormObject_Write* area = Area("a");
    VStyledTextEditView* view = area->GetVFrameTextEdit();
    const std::string png = std::string(OVAK_SOURCE_DIR) + "/app_resources/Images/Colors/Color_4.png";
    const std::string before = Stored(*fDoc);
    for (const std::string& file : {std::string(), std::string(OVAK_SOURCE_DIR) + "/README.md"}) {
        SCOPED_TRACE(file);
        sWriteMenuPictureFile = file;
        view->ResetUndoRedo();
        area->Select(6, 11);
        Choose(area, "InsertImage");
        EXPECT_EQ(Stored(*fDoc), before);
        EXPECT_FALSE(view->CanUndo());
    }
    sWriteMenuPictureFile = png;
    area->Select(6, 11);
    Choose(area, "InsertImage");
    ASSERT_EQ(Doc().GetInlineImages().size(), 1u);
    EXPECT_EQ(Doc().GetPlainText(0, 8).ToStdString(), "Hello \xEF\xBF\xBC\r");
    const std::vector<VString> ids = Doc().GetPictureDataIDs();
    ASSERT_EQ(ids.size(), 1u);
    std::ifstream in(png, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_NE(Doc().GetPictureData(ids[0]), nullptr);
    EXPECT_EQ(*Doc().GetPictureData(ids[0]), bytes);
    area->SelectContextMenuItemByCommandID(VString("Undo"));
    EXPECT_EQ(Stored(*fDoc), before);
    // A read-only area offers no insertion.
    const std::string locked = Stored(*fLocked);
    Choose(Area("r"), "InsertImage");
    EXPECT_EQ(Stored(*fLocked), locked);
    sWriteMenuPictureFile.clear();
    SetLanguageFileDialogRunner(nullptr);
}

// A section is named as the user types it, on one line without blanks
// around it; the section menu then carries the name, and the stored
// document keeps it. An unchanged name or a cancelled request leaves no
// undo step.
TEST_F(WriteAreaMenu, ASectionIsRenamed)
{
    dialogtest::ScriptedUser user;
    auto answer = [&user](const char* inName) {
        user.Then("REQUEST", [inName](V8ZDialog* d) {
            d->SetString(VString("response"), VString(inName), true);
            d->DoObjectAction(VString("bOK"));
        });
    };
    VFormObject_Write* area = Area("a");
    VStyledTextEditView* view = area->GetVFrameTextEdit();
    area->Select(2, 2);
    VRefPtr<VMenu> menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    ASSERT_NE(Item(*menu, "Section"), nullptr);
    EXPECT_EQ(Item(*menu, "Section")->GetTitle().ToStdString(), "TE_Section 1");
    answer("  Opening\r words\n ");
    Choose(area, "Section:SectionName");
    EXPECT_EQ(Doc().GetSectionName(1).ToStdString(), "Opening words");
    menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    EXPECT_EQ(Item(*menu, "Section")->GetTitle().ToStdString(), "Opening words");
    VRefPtr<VDocText> read =
        AdoptRef(VDocHTMLParserSerializer::ParseDocument(VDocHTMLParserSerializer::SerializeDocument(Doc())));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetSectionName(1).ToStdString(), "Opening words");
    for (int cancelled = 0; cancelled < 2; ++cancelled) {
        if (cancelled != 0)
            user.Click("REQUEST", "bCancel");
        else
            answer("Opening words ");
        view->ResetUndoRedo();
        Choose(area, "Section:SectionName");
        EXPECT_FALSE(view->CanUndo());
        EXPECT_EQ(Doc().GetSectionName(1).ToStdString(), "Opening words");
    }
    answer("");
    Choose(area, "Section:SectionName");
    EXPECT_TRUE(Doc().GetSectionName(1).IsEmpty());
    area->SelectContextMenuItemByCommandID(VString("Undo"));
    EXPECT_EQ(Doc().GetSectionName(1).ToStdString(), "Opening words");
}

// A selected picture has style sheets of its own: a new one takes its size
// and is given to it, another one is applied through its action, the
// picture's own one is made again from its size, and one is deleted.
TEST_F(WriteAreaMenu, APictureHasStyleSheetsOfItsOwn)
{
    dialogtest::ScriptedUser user;
    const VString bytes = Doc().AddPictureData(std::string("\x89PNG\r\n\x1a\n", 8));
    VRefPtr<VDocImage> picture = AdoptRef(Doc().InsertInlinePicture(6, 6, bytes));
    ASSERT_TRUE(picture);
    VRefPtr<VDocClassStyle> plain(new VDocClassStyle(), false);
    plain->SetClass(VString("Plain"));
    plain->SetTargetType(kDOC_NODE_TYPE_IMAGE);
    (void)Doc().GetClassStyles().AddOrReplaceClassStyle(plain.Get());
    fDoc->AnnounceChange();
    VFormObject_Write* area = Area("a");
    area->Select(6, 7);
    Choose(area, "#image/width?value=1cm");
    auto sheetWidth = [this](const char* inName) {
        VRefPtr<VDocClassStyle> sheet =
            AdoptRef(Doc().GetClassStyles().RetainClassStyle(kDOC_NODE_TYPE_IMAGE, VString(inName)));
        if (!sheet)
            return -2.0;
        const auto it = sheet->GetProperties().find(kDOC_PROP_WIDTH);
        return it == sheet->GetProperties().end() || it->second.GetNumbers().empty() ? -1.0
                                                                                     : it->second.GetNumbers().front();
    };
    user.Then("REQUEST", [](V8ZDialog* d) {
        d->SetString(VString("response"), VString("Framed"), true);
        d->DoObjectAction(VString("bOK"));
    });
    Choose(area, "Image:StyleSheet:New");
    EXPECT_NEAR(sheetWidth("Framed"), 1 / 2.54 * 72, 0.05);
    EXPECT_EQ(picture->GetClass().ToStdString(), "Framed");
    // Listed in their order, the picture's own checked.
    VRefPtr<VMenu> menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    ASSERT_NE(Item(*menu, "#image/styleSheet?index=2"), nullptr);
    EXPECT_EQ(Item(*menu, "#image/styleSheet?index=1")->GetTitle().ToStdString(), "Plain");
    EXPECT_EQ(Item(*menu, "#image/styleSheet?index=2")->GetTitle().ToStdString(), "Framed");
    EXPECT_TRUE(Item(*menu, "#image/styleSheet?index=2")->IsChecked());
    EXPECT_TRUE(Item(*menu, "Image:StyleSheet:Update")->IsEnabled());
    // The picture grows; its sheet follows once the user confirms.
    Choose(area, "#image/width?value=2cm");
    VScriptedAnswers::Get().Push(VScriptedAnswer::Button(0));
    Choose(area, "Image:StyleSheet:Update");
    EXPECT_NEAR(sheetWidth("Framed"), 2 / 2.54 * 72, 0.05);
    Choose(area, "#image/styleSheet?index=1");
    EXPECT_EQ(picture->GetClass().ToStdString(), "Plain");
    Choose(area, "Image:StyleSheet:Delete:Class?2");
    EXPECT_EQ(sheetWidth("Framed"), -2.0);
    EXPECT_EQ(sheetWidth("Plain"), -1.0);   // the other one stays
}

// A size of the size submenu goes to the selection; the menu then checks it.
TEST_F(WriteAreaMenu, ASizeGoesToTheSelection)
{
    VFormObject_Write* area = Area("a");
    area->Select(0, 5);
    Choose(area, "#fontSize?value=24pt");
    EXPECT_EQ(StyleAt(2).fSize, 24);
    EXPECT_NE(StyleAt(7).fSize, 24);
    VRefPtr<VMenu> menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    EXPECT_TRUE(Item(*menu, "#fontSize?value=24pt")->IsChecked());
    EXPECT_FALSE(Item(*menu, "#fontSize?value=12pt")->IsChecked());
}

namespace {

// The declarations of one box property a node states ("margin-top:1cm").
std::string WriteMenuBox(const VDocNode& inNode, const char* inPrefix)
{
    const std::string css = VDocBox::ToCSS(inNode).ToStdString();
    std::string out;
    for (size_t at = 0; at < css.size();) {
        size_t end = css.find(';', at);
        if (end == std::string::npos)
            end = css.size();
        const std::string declaration = css.substr(at, end - at);
        if (declaration.rfind(inPrefix, 0) == 0)
            out += (out.empty() ? "" : ";") + declaration;
        at = end + 1;
    }
    return out;
}

}   // namespace

// The paragraph submenu: line height, direction, indent and lists, the
// selection's values checked ("none" never), the start number and the
// custom indent asked; a refused or cancelled answer leaves no undo step.
TEST_F(WriteAreaMenu, TheParagraphMenuSetsLinesDirectionIndentAndLists)
{
    dialogtest::ScriptedUser user;
    VFormObject_Write* area = Area("a");
    VStyledTextEditView* view = area->GetVFrameTextEdit();
    auto para = [this](size_t inIndex) -> const VDocNode& { return *Doc().GetParagraphs().at(inIndex).fParagraph; };
    area->Select(1, 1);
    VRefPtr<VMenu> menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    for (const char* id :
         {"Paragraph:TextIndent", "Paragraph:LineHeight", "#direction?value=rtl", "#listStyleType?value=hollow-square",
          "Paragraph:OList:StartNumber", "#widowAndOrphanControlEnabled", "#avoidPageBreakInsideEnabled"})
        EXPECT_NE(Item(*menu, id), nullptr) << id;
    EXPECT_TRUE(Item(*menu, "#lineHeight?value=100%")->IsChecked());
    Choose(area, "#lineHeight?value=150%");
    EXPECT_EQ(WriteMenuBox(para(0), "line-height"), "line-height:150%");
    menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    EXPECT_TRUE(Item(*menu, "#lineHeight?value=150%")->IsChecked());
    EXPECT_FALSE(Item(*menu, "#lineHeight?value=100%")->IsChecked());
    // 175 % has no item: none is checked.
    ASSERT_TRUE(area->GetActionController().IAH_InvokeAction(VString("lineHeight?value=175%")));
    menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    for (const char* percent : {"100%", "115%", "120%", "125%", "150%", "200%", "300%", "400%"})
        EXPECT_FALSE(Item(*menu, (std::string("#lineHeight?value=") + percent).c_str())->IsChecked()) << percent;
    Choose(area, "#direction?value=rtl");
    EXPECT_EQ(WriteMenuBox(para(0), "direction"), "direction:1");
    // A list, then none.
    Choose(area, "#listStyleType?value=upper-roman");
    EXPECT_EQ(WriteMenuBox(para(0), "list-style-type"), "list-style-type:13");
    menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    EXPECT_TRUE(Item(*menu, "#listStyleType?value=upper-roman")->IsChecked());
    Choose(area, "#listStyleType?value=none");
    EXPECT_EQ(WriteMenuBox(para(0), "list-style-type"), "list-style-type:0");
    menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    EXPECT_FALSE(Item(*menu, "#listStyleType?value=none")->IsChecked());
    // The start number and the custom indent, as the user answers.
    struct Answer {
        const char* fItem;
        const char* fAnswer;   // null: cancelled
        const char* fProperty;
        const char* fStored;   // null: unchanged
    };
    const Answer answers[] = {
        {"Paragraph:OList:StartNumber", "10000", "list-start", nullptr},
        {"Paragraph:OList:StartNumber", "x", "list-start", nullptr},
        {"Paragraph:OList:StartNumber", nullptr, "list-start", nullptr},
        {"Paragraph:OList:StartNumber", "0", "list-start", "list-start:0"},
        {"Paragraph:OList:StartNumber", "-3", "list-start", "list-start:-3"},
        {"Paragraph:TextIndent:Custom", "20", "text-indent", "text-indent:20pt"},
        {"Paragraph:TextIndent:Custom", "10001", "text-indent", nullptr},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(std::string(a.fItem) + " " + (a.fAnswer != nullptr ? a.fAnswer : "cancelled"));
        if (a.fAnswer != nullptr)
            user.Then("REQUEST", [&a](V8ZDialog* d) {
                d->SetString(VString("response"), VString(a.fAnswer), true);
                d->DoObjectAction(VString("bOK"));
            });
        else
            user.Click("REQUEST", "bCancel");
        const std::string before = WriteMenuBox(para(0), a.fProperty);
        view->ResetUndoRedo();
        Choose(area, a.fItem);
        EXPECT_EQ(WriteMenuBox(para(0), a.fProperty), a.fStored != nullptr ? a.fStored : before);
        EXPECT_EQ(view->CanUndo(), a.fStored != nullptr);
    }
    // Exact HTML rendering has fewer bullet shapes.
    VWriteDocumentStyle settings = area->GetViewSettings();
    settings.showHTMLWysiwyg = 1;
    area->SetViewSettings(settings);
    menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    EXPECT_EQ(Item(*menu, "#listStyleType?value=hollow-square"), nullptr);
    EXPECT_NE(Item(*menu, "#listStyleType?value=disc"), nullptr);
    EXPECT_EQ(Item(*menu, "Paragraph:VAlign"), nullptr);
}

// The box submenus of the paragraph and section menus: one side or all,
// the custom length, the border scope switches (the next showing's border
// items take the scope), each choice one undo step; none in a read-only
// area.
// A border's or a background's colour menu holds the 18 swatches: a
// swatch colours that side or background of the node; the first is no
// border and no paragraph background, but a white document; the last opens
// the colour panel.
TEST_F(WriteAreaMenu, NodeSwatchesColourBordersAndBackgrounds)
{
    VFormObject_Write* area = Area("a");
    auto para = [this]() -> const VDocNode& { return *Doc().GetParagraphs().at(0).fParagraph; };
    area->Select(1, 1);
    VRefPtr<VMenu> menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    for (const char* id : {"Paragraph:Border:Top:Color", "Paragraph:Background:BackgroundColor",
                           "Document:Background:BackgroundColor", "Document:Border:All:Color"}) {
        SCOPED_TRACE(id);
        VMenuItem* holder = Item(*menu, id);
        ASSERT_NE(holder, nullptr);
        ASSERT_NE(holder->GetSubMenu(), nullptr);
        EXPECT_EQ(holder->GetSubMenu()->GetCount(), size_t(text_menu_choices::kColorCount));
    }
    Choose(area, "#paragraph/borderStyleTop?value=solid");
    Choose(area, "Paragraph:Border:Top:Color:Color?5");
    const std::string red = std::to_string(0xFF000000u | text_menu_choices::kFontColors[4]);
    EXPECT_NE(WriteMenuBox(para(), "border").find("border-color-top:" + red), std::string::npos)
        << WriteMenuBox(para(), "border");
    EXPECT_EQ(WriteMenuBox(para(), "border").find("border-color-bottom"), std::string::npos) << "only the side named";
    Choose(area, "Paragraph:Background:BackgroundColor:Color?3");
    const std::string coloured = WriteMenuBox(para(), "background-color");
    EXPECT_EQ(coloured, "background-color:" + std::to_string(0xFF000000u | text_menu_choices::kBackColors[2]));
    Choose(area, "Paragraph:Background:BackgroundColor:Color?1");
    EXPECT_NE(WriteMenuBox(para(), "background-color"), coloured) << "the first swatch takes it away";
    const std::string before = Stored(*fDoc);
    VScriptedAnswers::Get().Push(VScriptedAnswer::Color(VColor(0x12, 0x34, 0x56)));
    Choose(area, "Paragraph:Border:Top:Color:Color?18");
    EXPECT_TRUE(VColorPanel::Get()->IsVisible());
    EXPECT_EQ(Stored(*fDoc), before);
    VColorPanel::Get()->Hide();
}

TEST_F(WriteAreaMenu, BoxMenusSetMarginsPaddingsAndBordersBySide)
{
    dialogtest::ScriptedUser user;
    VFormObject_Write* area = Area("a");
    VStyledTextEditView* view = area->GetVFrameTextEdit();
    auto para = [this](size_t inIndex) -> const VDocNode& { return *Doc().GetParagraphs().at(inIndex).fParagraph; };
    area->Select(1, 1);
    view->ResetUndoRedo();
    Choose(area, "#paragraph/marginTop?value=1.5cm");
    EXPECT_EQ(WriteMenuBox(para(0), "margin"), "margin-top:1.5cm");
    EXPECT_TRUE(view->CanUndo());
    VRefPtr<VMenu> menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    EXPECT_TRUE(Item(*menu, "#paragraph/marginTop?value=1.5cm")->IsChecked());
    EXPECT_FALSE(Item(*menu, "#paragraph/margin?value=1.5cm")->IsChecked());
    EXPECT_TRUE(Item(*menu, "#paragraph/marginBottom?value=0cm")->IsChecked());
    // All four, typed.
    user.Then("REQUEST", [](V8ZDialog* d) {
        d->SetString(VString("response"), VString("10000"), true);
        d->DoObjectAction(VString("bOK"));
    });
    Choose(area, "Paragraph:Padding:All:Custom");
    EXPECT_EQ(WriteMenuBox(para(0), "padding"),
              "padding-left:10000pt;padding-top:10000pt;padding-right:10000pt;padding-bottom:10000pt");
    // The section's margins are its pages'.
    Choose(area, "#section/marginLeft?value=3cm");
    VRefPtr<VDocClassStyle> section = AdoptRef(Doc().RetainSection(1, kPageSection_All, false));
    ASSERT_TRUE(section);
    EXPECT_EQ(WriteMenuBox(*section, "8z-page-margin"), "8z-page-margin-left:3cm");
    // Inside only: between the two paragraphs of the selection.
    Choose(area, "Paragraph:Border:InsideOnly");
    EXPECT_EQ(VFormObjectWrite_ContextMenu::gBordersInsideOutside, 1);
    area->Select(1, 14);
    menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    EXPECT_TRUE(Item(*menu, "Paragraph:Border:InsideOnly")->IsChecked());
    EXPECT_EQ(Item(*menu, "#paragraph/borderStyleTop?value=solid"), nullptr);
    EXPECT_EQ(Item(*menu, "#paragraph/inside/borderStyleLeft?value=solid")->IsEnabled(), false);
    Choose(area, "#paragraph/inside/borderStyleTop?value=solid");
    EXPECT_EQ(WriteMenuBox(para(0), "border-style"), "");
    EXPECT_EQ(WriteMenuBox(para(1), "border-style"), "border-style-top:4");
    Choose(area, "Paragraph:Border:OutsideOnly");
    EXPECT_EQ(VFormObjectWrite_ContextMenu::gBordersInsideOutside, 2);
    Choose(area, "Paragraph:Border:OutsideOnly");
    EXPECT_EQ(VFormObjectWrite_ContextMenu::gBordersInsideOutside, 0);
    Choose(area, "#paragraph/borderWidthBottom?value=2pt");
    EXPECT_EQ(WriteMenuBox(para(1), "border-width"), "border-width-bottom:2pt");
    Choose(area, "#paragraph/borderRadius?value=5pt");
    EXPECT_EQ(WriteMenuBox(para(0), "border-radius-top"), "border-radius-top:5pt");
    // One undo step each: undone in turn, the document is as it was.
    for (int i = 0; i < 6; ++i)
        area->SelectContextMenuItemByCommandID(VString("Undo"));
    EXPECT_FALSE(VDocBox::HasBoxProperties(para(0)));
    EXPECT_FALSE(VDocBox::HasBoxProperties(para(1)));
    // A read-only area has no box menus.
    menu = AdoptRef(Area("r")->GetContextMenu()->RetainMenu(true));
    EXPECT_EQ(Item(*menu, "Paragraph:Margin"), nullptr);
    EXPECT_EQ(Item(*menu, "Section:Margin"), nullptr);
    VFormObjectWrite_ContextMenu::gBordersInsideOutside = 0;
}

// The character submenus: decoration styles, the shadow, superscript and
// the case transforms, marked from the selection; a transform shown
// chosen goes back to none.
TEST_F(WriteAreaMenu, TheStyleMenuSetsDecorationsPositionAndCase)
{
    VFormObject_Write* area = Area("a");
    area->Select(6, 11);
    auto style = [this]() {
        VRefPtr<VTreeTextStyle> styles = AdoptRef(Doc().RetainStyles(6, 11));
        return styles->fUniform;
    };
    Choose(area, "#textUnderlineStyle?value=dotted");
    EXPECT_TRUE(style().fUnderline);
    EXPECT_EQ(style().fUnderlineStyle, VTextStyle::kDecorationDotted);
    VRefPtr<VMenu> menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    EXPECT_TRUE(Item(*menu, "#textUnderlineStyle?value=dotted")->IsChecked());
    EXPECT_FALSE(Item(*menu, "#textUnderlineStyle?value=solid")->IsChecked());
    EXPECT_TRUE(Item(*menu, "#textLinethroughStyle?value=none")->IsChecked());
    Choose(area, "#textUnderlineStyle?value=none");
    EXPECT_FALSE(style().fUnderline);
    Choose(area, "#fontSuperscript");
    menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    EXPECT_TRUE(Item(*menu, "#fontSuperscript")->IsChecked());
    EXPECT_FALSE(Item(*menu, "#fontSubscript")->IsChecked());
    Choose(area, "#textTransform?value=uppercase");
    EXPECT_EQ(style().fTransform, VTextStyle::kTransformUppercase);
    Choose(area, "#textTransform?value=uppercase");   // shown chosen: back to none
    EXPECT_EQ(style().fTransform, VTextStyle::kTransformNone);
    Choose(area, "#textShadowColor?value=none");
    EXPECT_TRUE(style().Has(VTextStyle::kShadow));
    EXPECT_EQ(style().fShadowColor, 0u);
    // Exact HTML rendering has no decoration styles nor small capitals.
    VWriteDocumentStyle settings = area->GetViewSettings();
    settings.showHTMLWysiwyg = 1;
    area->SetViewSettings(settings);
    menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    EXPECT_EQ(Item(*menu, "Style:Underline"), nullptr);
    EXPECT_EQ(Item(*menu, "#textTransform?value=small-uppercase"), nullptr);
    EXPECT_NE(Item(*menu, "#textTransform?value=capitalize"), nullptr);
}

// The document menu's margins outside the embedded view are the pages' of
// every section: all four sides replace what sections state, some sides
// are merged into them; the entries are marked from the first section.
TEST_F(WriteAreaMenu, TheDocumentMarginsGoToEverySectionsPages)
{
    dialogtest::ScriptedUser user;
    VFormObject_Write* area = Area("a");
    VStyledTextEditView* view = area->GetVFrameTextEdit();
    ASSERT_TRUE(Doc().StartSectionAt(12));
    VRefPtr<VDocClassStyle> second = AdoptRef(Doc().RetainSection(2, kPageSection_All, true));
    const VDimensionCSS own[4] = {{1, kCSSUNIT_IN}, {}, {}, {}};
    VDocBox::SetSides(*second, kDOC_PROP_PAGE_MARGIN, own);
    fDoc->AnnounceChange();
    area->Select(1, 1);
    VRefPtr<VMenu> menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    EXPECT_TRUE(Item(*menu, "Document:Margin:All:2cm")->IsChecked());   // the pages' own 2 cm
    view->ResetUndoRedo();
    Choose(area, "Document:Margin:Top:1cm");
    VRefPtr<VDocClassStyle> all = AdoptRef(Doc().RetainSection(0, kPageSection_All, false));
    ASSERT_TRUE(all);
    EXPECT_EQ(WriteMenuBox(*all, "8z-page-margin"), "8z-page-margin-top:1cm");
    EXPECT_EQ(WriteMenuBox(*second, "8z-page-margin"), "8z-page-margin-left:1in;8z-page-margin-top:1cm");
    EXPECT_TRUE(view->CanUndo());
    menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    EXPECT_TRUE(Item(*menu, "Document:Margin:Top:1cm")->IsChecked());
    EXPECT_FALSE(Item(*menu, "Document:Margin:All:2cm")->IsChecked());
    // All four sides, typed: the second section's own margins go.
    user.Then("REQUEST", [](V8ZDialog* d) {
        d->SetString(VString("response"), VString("30"), true);
        d->DoObjectAction(VString("bOK"));
    });
    Choose(area, "Document:Margin:All:Custom");
    EXPECT_EQ(WriteMenuBox(*all, "8z-page-margin"),
              "8z-page-margin-left:30pt;8z-page-margin-top:30pt;8z-page-margin-right:30pt;8z-page-margin-bottom:30pt");
    VRefPtr<VDocClassStyle> secondAfter = AdoptRef(Doc().RetainSection(2, kPageSection_All, false));
    EXPECT_FALSE(secondAfter && secondAfter->GetProperties().count(kDOC_PROP_PAGE_MARGIN) != 0);
    // The stored document keeps the margins of all sections.
    VRefPtr<VDocText> back = AdoptRef(VDocHTMLParserSerializer::ParseDocument(VString(Stored(*fDoc).c_str())));
    ASSERT_TRUE(back);
    VRefPtr<VDocClassStyle> allBack = AdoptRef(back->RetainSection(0, kPageSection_All, false));
    ASSERT_TRUE(allBack);
    EXPECT_EQ(WriteMenuBox(*allBack, "8z-page-margin-left"), "8z-page-margin-left:30pt");
    // A read-only area cannot choose them.
    menu = AdoptRef(Area("r")->GetContextMenu()->RetainMenu(true));
    EXPECT_FALSE(Item(*menu, "Document:Margin:Top:1cm")->IsEnabled());
}

// A list's bullet picture comes from a picture file the user chooses: the
// document keeps its bytes; a cancelled dialog or a file that is no
// picture changes nothing.
TEST_F(WriteAreaMenu, AListBulletPictureIsKeptByTheDocument)
{
    SetLanguageFileDialogRunner(&WriteMenuFileDialog);
    VFormObject_Write* area = Area("a");
    VStyledTextEditView* view = area->GetVFrameTextEdit();
    const std::string png = std::string(OVAK_SOURCE_DIR) + "/app_resources/Images/Colors/Color_4.png";
    area->Select(1, 1);
    const std::string before = Stored(*fDoc);
    for (const std::string& file : {std::string(), std::string(OVAK_SOURCE_DIR) + "/README.md"}) {
        SCOPED_TRACE(file);
        sWriteMenuPictureFile = file;
        view->ResetUndoRedo();
        Choose(area, "#listStyleImage?value=?");
        EXPECT_EQ(Stored(*fDoc), before);
        EXPECT_FALSE(view->CanUndo());
    }
    sWriteMenuPictureFile = png;
    Choose(area, "#listStyleImage?value=?");
    const VDocNode& para = *Doc().GetParagraphs().at(0).fParagraph;
    EXPECT_EQ(WriteMenuBox(para, "list-style-type"), "list-style-type:1");
    const VString id = VDocBox::GetText(para, kDOC_PROP_LIST_STYLE_IMAGE);
    ASSERT_TRUE(VDocImagePictureDataManager::IsUrlID(id));
    std::ifstream in(png, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_NE(Doc().GetPictureData(id), nullptr);
    EXPECT_EQ(*Doc().GetPictureData(id), bytes);
    // One undo step takes the picture and the list away.
    area->SelectContextMenuItemByCommandID(VString("Undo"));
    EXPECT_EQ(Stored(*fDoc), before);
    sWriteMenuPictureFile.clear();
    SetLanguageFileDialogRunner(nullptr);
}

// The paragraph's tab stops from its menu: their distance (none is half an
// inch, a custom one at least a twip) and their kind, marked from the
// paragraph; exact HTML rendering has none.
TEST_F(WriteAreaMenu, TheParagraphMenuSetsTabStops)
{
    dialogtest::ScriptedUser user;
    VFormObject_Write* area = Area("a");
    VStyledTextEditView* view = area->GetVFrameTextEdit();
    const VDocNode& para = *Doc().GetParagraphs().at(0).fParagraph;
    area->Select(1, 1);
    view->ResetUndoRedo();
    Choose(area, "Paragraph:TabStopOffset:2cm");
    EXPECT_EQ(WriteMenuBox(para, "tab-stop-offset"), "tab-stop-offset:2cm");
    EXPECT_TRUE(view->CanUndo());
    Choose(area, "Paragraph:TabStopType:Right");
    EXPECT_EQ(WriteMenuBox(para, "tab-stop-type"), "tab-stop-type:1");
    VRefPtr<VMenu> menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    EXPECT_TRUE(Item(*menu, "Paragraph:TabStopOffset:2cm")->IsChecked());
    EXPECT_FALSE(Item(*menu, "Paragraph:TabStopOffset:1cm")->IsChecked());
    EXPECT_TRUE(Item(*menu, "Paragraph:TabStopType:Right")->IsChecked());
    Choose(area, "Paragraph:TabStopOffset:0cm");
    EXPECT_EQ(WriteMenuBox(para, "tab-stop-offset"), "tab-stop-offset:36pt");
    // A custom distance of 0 is refused: nothing changes.
    user.Then("REQUEST", [](V8ZDialog* d) {
        d->SetString(VString("response"), VString("0"), true);
        d->DoObjectAction(VString("bOK"));
    });
    view->ResetUndoRedo();
    Choose(area, "Paragraph:TabStopOffset:Custom");
    EXPECT_EQ(WriteMenuBox(para, "tab-stop-offset"), "tab-stop-offset:36pt");
    EXPECT_FALSE(view->CanUndo());
    VWriteDocumentStyle settings = area->GetViewSettings();
    settings.showHTMLWysiwyg = 1;
    area->SetViewSettings(settings);
    menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    EXPECT_EQ(Item(*menu, "Paragraph:TabStopOffset"), nullptr);
}

// Bold and italic are offered only where every font of the characters the
// menu examines has such a face (a caret examines the character before
// it); a disabled item chosen by simulation does nothing.
TEST_F(WriteAreaMenu, BoldAndItalicNeedAFaceOfTheFont)
{
    // The families the application knows all have both faces: the test
    // brings one that has neither, under a file name of its own.
    const std::filesystem::path source("/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf");
    if (!std::filesystem::exists(source))
        GTEST_SKIP() << "no font without bold and italic faces: " << source;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "write-menu-fonts";
    std::filesystem::create_directories(folder);
    const std::filesystem::path copy = folder / "PlainOnly.ttf";
    std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(VFontMgr::FamilyOffersFace(VString("DejaVu Sans"), kFontFaceBold));
    (void)VFontMgr::GetStdFontName();   // the application's configuration is the current one
    ASSERT_EQ(FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(copy.c_str())), FcTrue);
    ASSERT_FALSE(VFontMgr::FamilyOffersFace(VString("DejaVu Math TeX Gyre"), kFontFaceBold));
    ASSERT_FALSE(VFontMgr::FamilyOffersFace(VString("DejaVu Math TeX Gyre"), kFontFaceItalic));
    // A family the application does not know shows in one that has both.
    EXPECT_TRUE(VFontMgr::FamilyOffersFace(VString("No Such Family"), kFontFaceBold));
    VTextStyle math;
    math.fSet = VTextStyle::kFont;
    math.fFont = VString("DejaVu Math TeX Gyre");
    Doc().ApplyStyle(12, 18, math);   // "Second"
    VTextStyle serif;
    serif.fSet = VTextStyle::kFont;
    serif.fFont = VString("DejaVu Serif");
    Doc().ApplyStyle(19, 24, serif);   // "Third"
    fDoc->AnnounceChange();
    VFormObject_Write* area = Area("a");
    struct Case {
        int32_t fStart, fEnd;
        bool fOffered;
    } cases[] = {
        {13, 16, false},   // in the font without faces
        {16, 16, false},   // a caret after one of its characters
        {19, 19, true},    // a caret at the start of the next paragraph shows its first character
        {20, 23, true},    // another font with both faces
        {15, 21, false},   // over both fonts
        {0, 3, true},      // no font of its own
        {2, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fStart);
        area->Select(c.fStart, c.fEnd);
        VRefPtr<VMenu> menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
        for (const char* id : {"#fontBold", "#fontItalic"}) {
            ASSERT_NE(Item(*menu, id), nullptr) << id;
            EXPECT_EQ(Item(*menu, id)->IsEnabled(), c.fOffered) << id;
        }
        EXPECT_TRUE(Item(*menu, "#fontUnderline")->IsEnabled());
    }
    area->Select(13, 16);
    const std::string before = Stored(*fDoc);
    Choose(area, "#fontBold");
    EXPECT_EQ(Stored(*fDoc), before);
    std::filesystem::remove_all(folder);
}

// The section's header and footer submenus: present in the section menu
// before their removal items, enabled with their box items only once the
// section has one. Their items reach the header or footer (one undo step),
// are marked from its styles, and leave the body's section alone.
TEST_F(WriteAreaMenu, TheSectionsHeaderAndFooterHaveSubmenus)
{
    VFormObject_Write* area = Area("a");
    area->Select(2, 2);
    VRefPtr<VMenu> menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    ASSERT_NE(Item(*menu, "Section:Header"), nullptr);
    EXPECT_FALSE(Item(*menu, "Section:Header")->IsEnabled());
    EXPECT_EQ(Item(*menu, "#header/paddingLeft?value=1cm"), nullptr);
    {
        VRefPtr<VDocContainer> header = AdoptRef(Doc().RetainHeader(1, kPageSection_All, true));
        ASSERT_TRUE(header);
    }
    fDoc->AnnounceChange();
    menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    // In order: the header, its removal, the footer, its removal.
    VMenu& section = *Item(*menu, "Section")->GetSubMenu();
    std::vector<std::string> ids;
    for (size_t i = 0; i < section.GetCount(); ++i)
        ids.push_back(section.GetItem(i)->GetCommandID().ToStdString());
    const auto at = [&ids](const char* inID) { return std::find(ids.begin(), ids.end(), inID) - ids.begin(); };
    EXPECT_EQ(at("Section:Header") + 1, at("Section:RemoveHeader"));
    EXPECT_EQ(at("Section:RemoveHeader") + 1, at("Section:Footer"));
    EXPECT_EQ(at("Section:Footer") + 1, at("Section:RemoveFooter"));
    EXPECT_TRUE(Item(*menu, "Section:Header")->IsEnabled());
    EXPECT_FALSE(Item(*menu, "Section:Footer")->IsEnabled());
    EXPECT_EQ(Item(*menu, "#footer/paddingLeft?value=1cm"), nullptr);
    for (const char* id :
         {"Section:Header:Margin", "Section:Header:Padding", "Section:Header:Background", "Section:Header:Border"})
        EXPECT_NE(Item(*menu, id), nullptr) << id;
    VMenuItem* padding = Item(*menu, "#header/paddingLeft?value=1cm");
    ASSERT_NE(padding, nullptr);
    EXPECT_TRUE(padding->IsEnabled());
    EXPECT_FALSE(padding->IsChecked());
    const std::string before = Stored(*fDoc);
    Choose(area, "#header/paddingLeft?value=1cm");
    const std::string after = Stored(*fDoc);
    EXPECT_NE(after, before);
    {
        VRefPtr<VDocContainer> header = AdoptRef(Doc().RetainHeader(1, kPageSection_All, false));
        ASSERT_TRUE(header);
        VDimensionCSS length;
        ASSERT_TRUE(VDocBox::GetLength(*header, kDOC_PROP_PADDING, length, 0));
        EXPECT_EQ(length.GetIntegerAmount(96), VDimensionCSS(1, kCSSUNIT_CM).GetIntegerAmount(96));
        VRefPtr<VDocClassStyle> own = AdoptRef(Doc().RetainSection(1, kPageSection_All, false));
        EXPECT_FALSE(own && VDocBox::GetLength(*own, kDOC_PROP_PADDING, length, 0));
    }
    menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    EXPECT_TRUE(Item(*menu, "#header/paddingLeft?value=1cm")->IsChecked());
    EXPECT_FALSE(Item(*menu, "#header/paddingLeft?value=2cm")->IsChecked());
    Choose(area, "Undo");
    EXPECT_EQ(Stored(*fDoc), before);
    // Outside the menu the header's actions stay closed to the body.
    V8ZActionUIStateCollection states;
    (void)states.Insert(VString("header/paddingLeft?value=1cm"));
    area->GetActionController().IAH_GetActionsStatus(states);
    EXPECT_FALSE(states.Begin()->second.State().IsEnabled());
    // The read-only area's header item stays disabled, without items.
    menu = AdoptRef(Area("r")->GetContextMenu()->RetainMenu(true));
    ASSERT_NE(Item(*menu, "Section:Header"), nullptr);
    EXPECT_FALSE(Item(*menu, "Section:Header")->IsEnabled());
}

// The section item's title tells a page of the section's own kind: a
// section with a first page of its own, the caret on its first page.
TEST_F(WriteAreaMenu, TheSectionTitleTellsAFirstPage)
{
    VFormObject_Write* area = Area("a");
    area->Select(2, 2);
    VRefPtr<VMenu> menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    EXPECT_EQ(Item(*menu, "Section")->GetTitle().ToStdString(), "TE_Section 1");
    {
        VRefPtr<VDocClassStyle> first = AdoptRef(Doc().RetainSection(1, kPageSection_First, true));
        ASSERT_TRUE(first);
    }
    Doc().Touch();
    fDoc->AnnounceChange();
    menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    EXPECT_EQ(Item(*menu, "Section")->GetTitle().ToStdString(), "TE_Section 1 (TE_FirstPage)");
    // The draft view has no pages of their own kind.
    VWriteDocumentStyle settings = area->GetViewSettings();
    settings.layoutPageMode = 0;
    area->SetViewSettings(settings);
    menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    EXPECT_EQ(Item(*menu, "Section")->GetTitle().ToStdString(), "TE_Section 1");
}

// The font chooser opens on the selection's font; the choice it confirms
// goes to the selection as one undo step and the font first into the last
// used fonts; a cancelled chooser changes nothing, and a caret opens none.
TEST_F(WriteAreaMenu, TheFontChooserStylesTheSelection)
{
    VFormObject_Write* area = Area("a");
    area->Select(6, 11);   // "world"
    VRefPtr<VMenu> menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    ASSERT_NE(Item(*menu, "ShowFontDialog"), nullptr);
    const std::string before = Stored(*fDoc);
    VScriptedAnswers& answers = VScriptedAnswers::Get();
    answers.Push(VScriptedAnswer::Cancel(EQuestionKind::kFont));
    Choose(area, "ShowFontDialog");
    EXPECT_EQ(Stored(*fDoc), before);
    EXPECT_TRUE(VFontMgr::GetLastUsedFontNames().empty());
    answers.Push(VScriptedAnswer::Fields(
        EQuestionKind::kFont,
        {{"family", VString("DejaVu Serif")}, {"size", VString("18")}, {"style", VString("italic")}}));
    Choose(area, "ShowFontDialog");
    EXPECT_EQ(answers.GetPendingCount(), 0u);
    VRefPtr<VTreeTextStyle> styles = AdoptRef(Doc().RetainStyles(6, 11));
    EXPECT_EQ(styles->fUniform.fFont.ToStdString(), "DejaVu Serif");
    EXPECT_EQ(styles->fUniform.fSize, 18);
    EXPECT_TRUE(styles->fUniform.fItalic);
    EXPECT_FALSE(styles->fUniform.fBold);
    EXPECT_NE(StyleAt(0).fFont.ToStdString(), "DejaVu Serif");   // "Hello" keeps its font
    ASSERT_FALSE(VFontMgr::GetLastUsedFontNames().empty());
    EXPECT_EQ(VFontMgr::GetLastUsedFontNames().front().ToStdString(), "DejaVu Serif");
    // The chooser opened on the font of the selection.
    area->Select(7, 9);
    answers.Push(VScriptedAnswer::Cancel(EQuestionKind::kFont));
    Choose(area, "ShowFontDialog");
    VScriptedQuestion question;
    ASSERT_TRUE(answers.GetLastQuestion(question));
    EXPECT_EQ(question.fDetail.ToStdString(), "DejaVu Serif");
    Choose(area, "Undo");
    EXPECT_EQ(Stored(*fDoc), before);
    // A caret: nothing to style, the chooser does not open.
    area->Select(3, 3);
    answers.Push(VScriptedAnswer::Fields(EQuestionKind::kFont, {{"family", VString("DejaVu Sans Mono")}}));
    Choose(area, "ShowFontDialog");
    EXPECT_EQ(answers.GetPendingCount(), 1u);
    EXPECT_EQ(Stored(*fDoc), before);
    answers.Reset();
    // The read-only area has no such item.
    Area("r")->Select(0, 3);
    menu = AdoptRef(Area("r")->GetContextMenu()->RetainMenu(true));
    EXPECT_EQ(Item(*menu, "ShowFontDialog"), nullptr);
}

// The shared submenus are built again only when exact HTML rendering
// changes, under their lock, which every path lets go; a menu kept from
// before the rebuild still holds its own.
TEST_F(WriteAreaMenu, TheSharedMenusFollowExactHTMLRendering)
{
    VFormObject_Write* area = Area("a");
    VRefPtr<VMenu> kept = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    VMenu* keptDocument = Item(*kept, "Document")->GetSubMenu();
    ASSERT_NE(keptDocument, nullptr);
    const uint32_t builds = VFormObjectWrite_ContextMenu::GetSharedMenuBuilds();
    VFormObjectWrite_ContextMenu::_UpdateMenu(false);
    (void)AdoptRef(area->GetContextMenu()->RetainMenu(false));
    EXPECT_EQ(VFormObjectWrite_ContextMenu::GetSharedMenuBuilds(), builds);
    VWriteDocumentStyle settings = area->GetViewSettings();
    settings.showHTMLWysiwyg = 1;
    area->SetViewSettings(settings);
    VRefPtr<VMenu> wysiwyg = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    EXPECT_EQ(VFormObjectWrite_ContextMenu::GetSharedMenuBuilds(), builds + 1);
    EXPECT_NE(Item(*wysiwyg, "Document")->GetSubMenu(), keptDocument);
    EXPECT_NE(keptDocument->FindItemByCommandID(VString("#zoom?value=100%")), nullptr);
    // Another thread takes the lock at once: the rebuild let it go.
    uint32_t seen = 0;
    std::thread other([&seen] { seen = VFormObjectWrite_ContextMenu::GetSharedMenuBuilds(); });
    other.join();
    EXPECT_EQ(seen, builds + 1);
    (void)AdoptRef(area->GetContextMenu()->RetainMenu(false));
    EXPECT_EQ(VFormObjectWrite_ContextMenu::GetSharedMenuBuilds(), builds + 1);
    VFormObjectWrite_ContextMenu::_UpdateMenu(false);
    EXPECT_EQ(VFormObjectWrite_ContextMenu::GetSharedMenuBuilds(), builds + 2);
}

namespace {

// The menu form in a data entry of a window: an input first, the area, and
// an area that can take no focus.
const char* kEntryMenuForm = R"({"width":400,"height":300,"pages":[null,{"objects":{
 "i":{"type":"input","dataSource":"vText","left":0,"top":250,"width":100,"height":20},
 "a":{"type":"write","dataSource":"vDoc","left":0,"top":0,"width":300,"height":100},
 "n":{"type":"write","dataSource":"vLocked","enterable":false,"focusable":false,"left":0,"top":110,"width":300,"height":100},
 "b":{"type":"button","text":"Right","action":"textAlign?value=right","focusable":false,"left":150,"top":250,"width":80,"height":20}
}}]})";

class WriteAreaMenuInDataEntry : public ovak_test::WindowsTest {
protected:
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(true);
        (void)VI_Manager::Init();
    }
    void SetUp() override
    {
        WindowsTest::SetUp();
        VScriptedAnswers::Get().Reset();
        for (const char* name : {"vDoc", "vLocked"}) {
            VRefPtr<VDocText> doc(new VDocText(), false);
            doc->EnsureParagraph();
            doc->ReplaceText(0, doc->GetLength(), VString("Hello world\rSecond"));
            VRefPtr<IWriteIntf> intf = AdoptRef(IWriteIntf::CreateDocument(doc.Get(), nullptr));
            ASSERT_TRUE(writetest::BindDocument(h, name, intf.Get()));
            fDocs.push_back(intf);
        }
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kEntryMenuForm), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Doc"), nullptr, definition.GetObject()));
        fWindow = Open(kWindowLevel_Document, true, 0, VRect{100, 100, 400, 300});
        fEntry = std::make_unique<saisierec_runtime>(nullptr, nullptr, &h.Context(), fWindow);
        ASSERT_TRUE(fEntry->LoadForm(fForm.Get()));
        fEntry->Open();
    }
    void TearDown() override
    {
        if (fEntry)
            fEntry->Close();
        fEntry.reset();
        VScriptedAnswers::Get().Reset();
        WindowsTest::TearDown();
    }
    VFormObject_runtime* Object(const char* inName) { return fEntry->FindObjectByName(VString(inName)); }
    VFormObject_Write* Area(const char* inName) { return dynamic_cast<VFormObject_Write*>(Object(inName)); }
    // A right-click through the data entry's event road.
    void RightClick(const VPoint& inLocal)
    {
        for (const auto kind : {kEventSub_MouseDown, kEventSub_MouseUp}) {
            const VRefPtr<VEvent> owned = AdoptRef<VEvent>(new VMouseEvent(
                kind, fWindow, fTicks += 5, fWindow.LocalToGlobal(inLocal), 0, kind == kEventSub_MouseDown));
            V8ZApplicationEvent event(owned.Get());
            (void)fEntry->HandleEvent(&event);
        }
    }
    // The titles of the top level of the menu last shown.
    std::vector<std::string> LastMenu()
    {
        std::vector<std::string> titles;
        VScriptedQuestion question;
        if (VScriptedAnswers::Get().GetLastQuestion(question))
            for (const VString& title : question.fChoices)
                titles.push_back(title.ToStdString());
        return titles;
    }
    // The alignment of the first ("Hello world") or second ("Second")
    // paragraph.
    int32_t AlignOf(int32_t inParagraph)
    {
        VRefPtr<VTreeTextStyle> styles =
            AdoptRef(fDocs[0]->GetDocument()->RetainStyles(inParagraph == 1 ? 0 : 12, inParagraph == 1 ? 11 : 18));
        return styles->fUniform.Has(VTextStyle::kAlign) ? int32_t(styles->fUniform.fAlign) : -1;
    }

    interp_test::Harness h;
    std::vector<VRefPtr<IWriteIntf>> fDocs;
    VRefPtr<VJSONForm> fForm;
    VWindow fWindow;
    std::unique_ptr<saisierec_runtime> fEntry;
    uint32_t fTicks = 0;
};

}   // namespace

// A right-click on an area gives it the focus first: the menu shown is the
// focused area's, with its own items, and the choice goes to it. An area
// that cannot take the focus shows only the editing items it allows.
// Driving the menu by program moves the focus to the area too.
TEST_F(WriteAreaMenuInDataEntry, ARightClickFocusesTheAreaAndShowsItsMenu)
{
    VFormObject_Write* area = Area("a");
    ASSERT_NE(area, nullptr);
    ASSERT_NE(Area("n"), nullptr);
    ASSERT_TRUE(fEntry->MoveFocus(Object("i")));
    ASSERT_FALSE(area->HasMenuFocus());
    // Without the focus the area's menu is the editing items alone.
    {
        VRefPtr<VMenu> unfocused = AdoptRef(area->GetContextMenu()->RetainMenu(false));
        std::vector<std::string> ids;
        for (size_t i = 0; i < unfocused->GetCount(); ++i)
            ids.push_back(unfocused->GetItem(i)->GetCommandID().ToStdString());
        EXPECT_EQ(ids, (std::vector<std::string>{"Cut", "Copy", "Paste"}));
    }
    area->Select(1, 3);
    VScriptedAnswers& answers = VScriptedAnswers::Get();
    answers.Push(VScriptedAnswer::MenuItemTitled(VString("TE_ParagraphProperties")));
    answers.Push(VScriptedAnswer::MenuItemTitled(VString("TE_TextAlign")));
    answers.Push(VScriptedAnswer::MenuItemTitled(VString("TE_TokenRight")));
    RightClick({20, 20});
    EXPECT_EQ(fEntry->GetFocus(), area);
    EXPECT_EQ(answers.GetPendingCount(), 0u);
    EXPECT_EQ(AlignOf(1), int32_t(VTextStyle::kAlignRight));
    EXPECT_EQ(AlignOf(2), -1);
    // The area that takes no focus: Copy only, the focus stays.
    answers.Push(VScriptedAnswer::Cancel(EQuestionKind::kMenu));
    RightClick({20, 130});
    EXPECT_EQ(fEntry->GetFocus(), area);
    EXPECT_EQ(LastMenu(), (std::vector<std::string>{"Copy"}));
    // By program: the focus moves to the area, then the item is chosen for
    // the selection the area keeps.
    area->Select(13, 15);
    ASSERT_TRUE(fEntry->MoveFocus(Object("i")));
    area->SelectContextMenuItemByCommandID(VString("#textAlign?value=center"));
    EXPECT_EQ(fEntry->GetFocus(), area);
    EXPECT_EQ(AlignOf(2), int32_t(VTextStyle::kAlignCenter));
    EXPECT_EQ(AlignOf(1), int32_t(VTextStyle::kAlignRight));
}

// A button with an action shows the state the focused area gives it and,
// clicked, performs the action on the area's selection as one undo step.
TEST_F(WriteAreaMenuInDataEntry, AButtonsActionReachesTheFocusedArea)
{
    VFormObject_Write* area = Area("a");
    auto* button = dynamic_cast<VFormObject_Control*>(Object("b"));
    ASSERT_NE(area, nullptr);
    ASSERT_NE(button, nullptr);
    // The window the user works in: the one its actions go to.
    (void)SetKeyboardFocus8Z(fWindow, true);
    ASSERT_EQ(GetKeyboardFocus8Z(), fWindow);
    ASSERT_TRUE(fEntry->MoveFocus(area));
    area->Select(1, 3);
    auto state = [&] {
        V8ZActionUIStateCollection states;
        fEntry->IAH_GetExposedActions(states);
        V8ZActionManager::Get().GetActionsStatus(states, fEntry.get());
        const auto it = states.Find(VString("textAlign?value=right"));
        EXPECT_NE(it, states.End());
        return it != states.End() ? it->second.State() : V8ZUIState();
    };
    V8ZUIState before = state();
    EXPECT_TRUE(before.IsEnabled());
    EXPECT_FALSE(before.IsChecked());
    const VPoint inside{160, 260};
    ASSERT_TRUE(button->DoMouseDown(inside, false, false));
    button->DoMouseUp(inside);
    EXPECT_EQ(fEntry->GetFocus(), area);
    EXPECT_EQ(AlignOf(1), int32_t(VTextStyle::kAlignRight));
    EXPECT_EQ(AlignOf(2), -1);
    EXPECT_TRUE(area->IsEditedTextDirty());
    EXPECT_TRUE(state().IsChecked());
    ASSERT_TRUE(area->IAH_InvokeAction(VString("undo")));
    EXPECT_EQ(AlignOf(1), -1);
    EXPECT_FALSE(state().IsChecked());
}

// The document menu computes the document's expressions again in the
// language of the form, as one undo step.
TEST_F(WriteAreaMenu, TheDocumentMenuComputesTheExpressions)
{
    Doc().ReplaceByRef(0, 0, kSpanTextRef_Expression, VString("40+2"), VString("?"));
    fDoc->AnnounceChange();
    VFormObject_Write* area = Area("a");
    VRefPtr<VMenu> menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    ASSERT_NE(Item(*menu, "Document:SetDirtyRefs"), nullptr);
    EXPECT_EQ(Doc().GetPlainText(0, 2).ToStdString(), "?H");
    Choose(area, "Document:SetDirtyRefs");
    EXPECT_EQ(Doc().GetPlainText(0, 3).ToStdString(), "42H");
    Choose(area, "Undo");
    EXPECT_EQ(Doc().GetPlainText(0, 2).ToStdString(), "?H");
}

// On a page of the section's own kind the header submenu is that page's
// header: the menu marks and changes it, its colour panel colours it, its
// removal removes it; the header of all pages is left alone.
TEST_F(WriteAreaMenu, TheHeaderOfAFirstPageIsItsOwn)
{
    VFormObject_Write* area = Area("a");
    area->Select(2, 2);
    {
        VRefPtr<VDocContainer> first = AdoptRef(Doc().RetainHeader(1, kPageSection_First, true));
        ASSERT_TRUE(first);
    }
    fDoc->AnnounceChange();
    auto header = [this](ePageSection inKind) {
        return VRefPtr<VDocContainer>(Doc().RetainHeader(1, inKind, false), false);
    };
    ASSERT_FALSE(header(kPageSection_All));
    VRefPtr<VMenu> menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    EXPECT_EQ(Item(*menu, "Section")->GetTitle().ToStdString(), "TE_Section 1 (TE_FirstPage)");
    ASSERT_TRUE(Item(*menu, "Section:Header")->IsEnabled());
    Choose(area, "#header/paddingLeft?value=1cm");
    VDimensionCSS length;
    ASSERT_TRUE(VDocBox::GetLength(*header(kPageSection_First), kDOC_PROP_PADDING, length, 0));
    EXPECT_EQ(length.GetIntegerAmount(96), VDimensionCSS(1, kCSSUNIT_CM).GetIntegerAmount(96));
    EXPECT_FALSE(header(kPageSection_All));
    menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    EXPECT_TRUE(Item(*menu, "#header/paddingLeft?value=1cm")->IsChecked());
    // The background colour through the colour panel, chosen once it shows.
    VScriptedAnswers::Get().Push(VScriptedAnswer::Color(VColor(0x12, 0x34, 0x56)));
    Choose(area, "#header/backgroundColor?value=?");
    ASSERT_TRUE(VColorPanel::Get()->IsVisible());
    ASSERT_TRUE(area->ApplyChosenColor(VColor(0x12, 0x34, 0x56)));
    double color = 0;
    ASSERT_TRUE(VDocBox::GetNumber(*header(kPageSection_First), kDOC_PROP_BOX_BACKGROUND_COLOR, color));
    EXPECT_EQ(uint32_t(int64_t(color)) & 0xFFFFFFu, 0x123456u);
    if (VColorPanel::Get()->IsVisible())
        VColorPanel::Get()->Hide();
    Choose(area, "Section:RemoveHeader");
    EXPECT_FALSE(header(kPageSection_First));
}

namespace {

// The menu as "command path=title" lines, submenus indented, with the marks
// " +" checked, " *" mixed, " ~" disabled and " !" hidden.
void WriteMenuTree(VMenu& inMenu, const std::string& inIndent, std::string& ioOut)
{
    for (size_t i = 0; i < inMenu.GetCount(); ++i) {
        VMenuItem* item = inMenu.GetItem(i);
        if (item->IsSeparator()) {
            ioOut += inIndent + "-\n";
            continue;
        }
        ioOut += inIndent + item->GetCommandID().ToStdString() + "=" + item->GetTitle().ToStdString();
        ioOut += std::string(item->IsChecked() ? " +" : "") + (item->IsMixed() ? " *" : "") +
                 (item->IsEnabled() ? "" : " ~") + (item->IsVisible() ? "" : " !") + "\n";
        if (item->GetSubMenu() != nullptr)
            WriteMenuTree(*item->GetSubMenu(), inIndent + "  ", ioOut);
    }
}

}   // namespace

// The whole simulated menu where the selection is in a table cell (the
// table's row and column actions offered last, after a separator), on an
// inline picture (its menu ending with the three layouts) and on a floating
// picture selected with no text selected (its order, alignments, origin,
// section and pages too), compared with golden files.
TEST_F(WriteAreaMenu, TablesAndPicturesGiveTheirItemTrees)
{
    // "Intro", a table of one row of two cells, "End".
    Doc().ReplaceText(0, Doc().GetLength(), VString("Intro\rEnd"));
    VRefPtr<VDocTable> table = AdoptRef(Doc().InsertTable(6, 1, 2));
    ASSERT_TRUE(table);
    const VString bytes = Doc().AddPictureData(std::string("\x89PNG\r\n\x1a\n", 8));
    VRefPtr<VDocImage> picture = AdoptRef(Doc().InsertInlinePicture(2, 2, bytes));
    ASSERT_TRUE(picture);
    fDoc->AnnounceChange();
    VFormObject_Write* area = Area("a");
    struct Case {
        const char* fFile;
        int32_t fStart, fEnd;
        bool fFloating;   // the picture floats and is selected by its id
    };
    const Case cases[] = {
        {"write-menu-table.txt", 7, 7, false},
        {"write-menu-picture.txt", 2, 3, false},
        {"write-menu-floating.txt", 1, 1, true},
    };
    const char* update = std::getenv("OVAK_UPDATE_GOLDEN");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fFile);
        if (c.fFloating) {
            area->Select(2, 3);
            area->SelectContextMenuItemByCommandID(VString("#anchorLayout?value=front"));
            ASSERT_EQ(Doc().GetFloatingImages().size(), 1u);
            area->Select(c.fStart, c.fEnd);
            area->GetVFrameTextEdit()->SelectFixedNodeByID(Doc().GetFloatingImages().front()->GetID());
        } else {
            area->Select(c.fStart, c.fEnd);
        }
        VRefPtr<VMenu> menu = AdoptRef(area->GetContextMenu()->RetainMenu(false));
        std::string dump;
        WriteMenuTree(*menu, "", dump);
        const std::filesystem::path golden = std::filesystem::path(OVAK_TEST_DATA_DIR) / c.fFile;
        if (update != nullptr && std::string(update) == "1")
            std::ofstream(golden, std::ios::binary) << dump;
        ASSERT_TRUE(std::filesystem::exists(golden)) << golden << " is missing: run with OVAK_UPDATE_GOLDEN=1";
        std::ifstream in(golden, std::ios::binary);
        const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(dump, expected);
    }
}

// The commands that move the view's focus: to the header and the footer of
// the caret's page, and back to the body; without such a header nothing
// changes.
TEST_F(WriteAreaMenu, TheFocusCommandsMoveTheViewBetweenBodyHeaderAndFooter)
{
    VFormObject_Write* area = Area("a");
    area->Select(2, 2);
    Choose(area, "SetFocusToHeader");
    EXPECT_TRUE(area->IsEditingBody());
    {
        VRefPtr<VDocContainer> header = AdoptRef(Doc().RetainHeader(1, kPageSection_All, true));
        VRefPtr<VDocContainer> footer = AdoptRef(Doc().RetainFooter(1, kPageSection_All, true));
        ASSERT_TRUE(header && footer);
        header->ReplaceText(0, header->GetLength(), VString("Top"));
        footer->ReplaceText(0, footer->GetLength(), VString("Bottom line"));
    }
    fDoc->AnnounceChange();
    Choose(area, "SetFocusToHeader");
    ASSERT_FALSE(area->IsEditingBody());
    EXPECT_EQ(area->GetVFrameTextEdit()->GetText().ToStdString(), "Top");
    Choose(area, "SetFocusToFooter");
    ASSERT_FALSE(area->IsEditingBody());
    EXPECT_EQ(area->GetVFrameTextEdit()->GetText().ToStdString(), "Bottom line");
    Choose(area, "SetFocusToBody");
    EXPECT_TRUE(area->IsEditingBody());
    EXPECT_EQ(area->GetVFrameTextEdit()->GetText().ToStdString(), "Hello world\rSecond\rThird");
}
