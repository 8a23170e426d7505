// The standard actions of text entries: a status pass over the edit,
// style, size and colour actions (mixed selections, values for update,
// deferred mode answering from the cache), style actions invoked over
// partly styled selections, and the spell actions on the word at the
// selection with the system's Hunspell dictionary.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "InterpreterHarness.h"
#include "forms/model/VJSONForm.h"
#include "forms/objects/detail/VFormObjectTextActionController.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VJSONImporter.h"
#include "platform/gui/VHunSpellCheckerClient.h"
#include "platform/gui/VPasteboard.h"
#include "platform/gui/VSpellChecker.h"
#include "platform/gui/VStyledTextEditView.h"

using namespace ovak;

namespace {

const char* kTextActionsForm = R"({"width":300,"height":200,"pages":[{"objects":{
 "styled":{"type":"input","dataSource":"vStyled","styledText":true,"left":0,"top":0,"width":200,"height":20},
 "plain":{"type":"input","dataSource":"vPlain","left":0,"top":30,"width":200,"height":20}
}}]})";

// "abc" plain, "def" bold at 12pt in red, "ghi" at 14pt.
const char* kText = "<span>abc<span style=\"font-weight:bold;font-size:12pt;color:#FF0000\">def</span>"
                    "<span style=\"font-size:14pt\">ghi</span></span>";

struct Seen {
    bool fEnabled, fChecked, fMixed, fVisible;
    std::string fValue;
};

class TextActions : public ::testing::Test {
protected:
    static void SetUpTestSuite() { (void)VI_Manager::Init(); }
    void SetUp() override
    {
        ASSERT_EQ(fHarness.Run("vStyled:=\"\"\nvPlain:=\"\""), 0);
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kTextActionsForm), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Texts"), nullptr, definition.GetObject()));
        ASSERT_TRUE(fContext.LoadForm(fForm.Get()));
        fStyled = dynamic_cast<VFormObject_TextEdit*>(fContext.FindObjectByName(VString("styled")));
        ASSERT_NE(fStyled, nullptr);
        fStyled->CreateTEFrame();
        ASSERT_TRUE(fStyled->GetVFrameTextEdit()->SetSpanText(VString(kText)));
    }
    std::map<std::string, Seen> Pass(VFormObject_TextEdit& inObject, std::initializer_list<const char*> inActions)
    {
        V8ZActionUIStateCollection states;
        for (const char* action : inActions)
            (void)states.Insert(VString(action));
        inObject.GetActionController()->IAH_GetActionsStatus(states);
        std::map<std::string, Seen> seen;
        for (auto it = states.Begin(); it != states.End(); ++it) {
            const V8ZUIState& s = it->second.State();
            seen[it->second.Action().ToStdString()] = {s.IsEnabled(), s.IsChecked(), s.IsMixed(), s.IsVisible(),
                                                       it->second.GetValueForUpdate().ToStdString()};
        }
        return seen;
    }
    bool BoldAt(int32_t inStart, int32_t inEnd)
    {
        uint32_t mixed = 0;
        return fStyled->GetVFrameTextEdit()->GetAttributes(inStart, inEnd, mixed).fBold &&
               (mixed & VTextStyle::kBold) == 0;
    }

    interp_test::Harness fHarness;
    VRefPtr<VJSONForm> fForm;
    VFormContext_runtime fContext{nullptr, nullptr, &fHarness.Context()};
    VFormObject_TextEdit* fStyled = nullptr;
};

}   // namespace

TEST_F(TextActions, AStatusPassGivesStatesAndValuesForUpdate)
{
    VStyledTextEditView& view = *fStyled->GetVFrameTextEdit();
    // Inside the bold red run: checked bold, its size and colour for update.
    view.Select(3, 6, false);
    auto seen = Pass(*fStyled, {"fontBold", "fontItalic", "fontSize", "fontSize?value=12pt", "fontSize?value=13pt",
                                "fontSize?value=12", "color", "color?value=#FF0000", "cut", "copy", "selectAll"});
    EXPECT_TRUE(seen["fontBold"].fChecked);
    EXPECT_FALSE(seen["fontBold"].fMixed);
    EXPECT_FALSE(seen["fontItalic"].fChecked);
    EXPECT_EQ(seen["fontSize"].fValue, "fontSize?value=12pt");
    EXPECT_TRUE(seen["fontSize?value=12pt"].fChecked);
    EXPECT_FALSE(seen["fontSize?value=13pt"].fChecked);
    EXPECT_FALSE(seen["fontSize?value=12"].fVisible);   // no "pt": disabled and hidden
    EXPECT_EQ(seen["color"].fValue, "color?value=#FF0000");
    EXPECT_TRUE(seen["color?value=#FF0000"].fChecked);
    EXPECT_TRUE(seen["cut"].fEnabled);
    EXPECT_TRUE(seen["copy"].fEnabled);
    EXPECT_TRUE(seen["selectAll"].fEnabled);
    // Across three runs: bold mixed (and checked), the size mixed with no
    // value for update, so no size is checked.
    view.Select(0, 9, false);
    seen = Pass(*fStyled, {"fontBold", "fontSize", "fontSize?value=12pt", "color"});
    EXPECT_TRUE(seen["fontBold"].fMixed);
    EXPECT_TRUE(seen["fontBold"].fChecked);
    EXPECT_TRUE(seen["fontSize"].fMixed);
    EXPECT_EQ(seen["fontSize"].fValue, "");
    EXPECT_FALSE(seen["fontSize?value=12pt"].fChecked);
    // An empty selection: no cut or copy.
    view.Select(2, 2, false);
    seen = Pass(*fStyled, {"cut", "copy", "paste"});
    EXPECT_FALSE(seen["cut"].fEnabled);
    EXPECT_FALSE(seen["copy"].fEnabled);
}

TEST_F(TextActions, PlainTextsHaveEditActionsOnly)
{
    auto* plain = dynamic_cast<VFormObject_TextEdit*>(fContext.FindObjectByName(VString("plain")));
    ASSERT_NE(plain, nullptr);
    plain->CreateTEFrame();
    plain->GetVFrameTextEdit()->SetText(VString("hello"));
    plain->GetVFrameTextEdit()->Select(0, 5, false);
    auto seen = Pass(*plain, {"fontBold", "fontSize", "copy"});
    EXPECT_FALSE(seen["fontBold"].fVisible);
    EXPECT_FALSE(seen["fontBold"].fEnabled);
    EXPECT_FALSE(seen["fontSize"].fVisible);
    EXPECT_TRUE(seen["copy"].fEnabled);
    EXPECT_TRUE(plain->IAH_InvokeAction(VString("fontBold")));   // handled, nothing changed
    EXPECT_EQ(plain->GetVFrameTextEdit()->GetText().ToStdString(), "hello");
}

TEST_F(TextActions, InvokingStylesTogglesThemOverTheWholeSelection)
{
    VStyledTextEditView& view = *fStyled->GetVFrameTextEdit();
    // Partly bold: bold is removed from the whole selection.
    view.Select(0, 6, false);
    ASSERT_TRUE(fStyled->IAH_InvokeAction(VString("fontBold")));
    EXPECT_FALSE(BoldAt(0, 6));
    uint32_t mixed = 0;
    EXPECT_FALSE(view.GetAttributes(0, 6, mixed).fBold);
    // Not bold: made bold; "doc/" aims at the same text.
    ASSERT_TRUE(fStyled->IAH_InvokeAction(VString("doc/fontBold")));
    EXPECT_TRUE(BoldAt(0, 6));
    EXPECT_TRUE(fStyled->IsEditedTextDirty());
    // A size in points rounded, a colour, and values that change nothing
    // but are still handled.
    ASSERT_TRUE(fStyled->IAH_InvokeAction(VString("fontSize?value=10.5pt")));
    EXPECT_EQ(view.GetAttributes(0, 6, mixed).fSize, 11);
    ASSERT_TRUE(fStyled->IAH_InvokeAction(VString("color?value=#00FF00")));
    EXPECT_EQ(view.GetAttributes(0, 6, mixed).fColor & 0xFFFFFF, 0x00FF00u);
    const std::string before = view.GetSpanText().ToStdString();
    for (const char* action : {"fontSize?value=10", "color?value=notacolour", "font/showDialog"})
        EXPECT_TRUE(fStyled->IAH_InvokeAction(VString(action))) << action;
    EXPECT_EQ(view.GetSpanText().ToStdString(), before);
    EXPECT_FALSE(fStyled->IAH_InvokeAction(VString("doc/backgroundColor?value=red")));
    EXPECT_FALSE(fStyled->IAH_InvokeAction(VString("noSuchAction")));
}

TEST_F(TextActions, InDeferredModeAStatusPassAnswersFromTheCache)
{
    VStyledTextEditView& view = *fStyled->GetVFrameTextEdit();
    view.Select(3, 6, false);
    ASSERT_TRUE(fStyled->IAH_InvokeAction(VString("fontItalic")));
    EXPECT_TRUE(fStyled->VSTEV_IsDeferredUpdateActionsStatus());
    VFormObjectTextActionController& controller = *fStyled->GetActionController();
    auto seen = Pass(*fStyled, {"fontItalic", "fontSize"});
    EXPECT_TRUE(seen["fontItalic"].fChecked);
    const int32_t gathered = controller.GetFontStyleUpdateCount();
    // The next pass in deferred mode gathers nothing again.
    seen = Pass(*fStyled, {"fontItalic", "fontSize"});
    EXPECT_EQ(controller.GetFontStyleUpdateCount(), gathered);
    EXPECT_TRUE(seen["fontItalic"].fChecked);
    EXPECT_EQ(seen["fontSize"].fValue, "fontSize?value=12pt");
    // A new selection ends deferred mode: the style is gathered again.
    view.Select(6, 9, false);
    EXPECT_FALSE(fStyled->VSTEV_IsDeferredUpdateActionsStatus());
    seen = Pass(*fStyled, {"fontItalic", "fontSize"});
    EXPECT_GT(controller.GetFontStyleUpdateCount(), gathered);
    EXPECT_FALSE(seen["fontItalic"].fChecked);
    EXPECT_EQ(seen["fontSize"].fValue, "fontSize?value=14pt");
}

TEST_F(TextActions, SpellActionsLearnIgnoreAndReplaceTheWordAtTheSelection)
{
    VHunSpellCheckerClient engine(VString("/usr/share/hunspell"), VString("en_US"));
    ASSERT_TRUE(engine.IsLoaded()) << "the en_US dictionary of hunspell-en-us is missing";
    VSpellChecker::Get().Reset();
    VSpellChecker::Get().SetClient(&engine);
    VSpellChecker::Get().SetActive(true);
    auto* plain = dynamic_cast<VFormObject_TextEdit*>(fContext.FindObjectByName(VString("plain")));
    ASSERT_NE(plain, nullptr);
    plain->CreateTEFrame();
    VStyledTextEditView& view = *plain->GetVFrameTextEdit();
    view.SetText(VString("helo wrld teh"));
    // Not the checker's text yet: the spell actions are not the object's.
    plain->SetSpellCheck(true);
    view.Select(1, 1, false);
    EXPECT_FALSE(plain->IAH_InvokeAction(VString("spell/learn")));
    view._SetAsSpellCheckDelegate();
    // A status pass on "helo": learn and the first suggestion, named by it;
    // a suggestion the finding does not have is hidden; no unlearn.
    V8ZActionUIStateCollection states;
    for (const char* action :
         {"spell/learn", "spell/ignore", "spell/unLearn", "spell/suggestion?index=1", "spell/suggestion?index=99"})
        (void)states.Insert(VString(action));
    plain->GetActionController()->IAH_GetActionsStatus(states);
    std::map<std::string, std::pair<bool, std::string>> seen;
    for (auto it = states.Begin(); it != states.End(); ++it)
        seen[it->second.Action().ToStdString()] = {it->second.State().IsEnabled() && it->second.State().IsVisible(),
                                                   it->second.GetDisplayName().ToStdString()};
    EXPECT_TRUE(seen["spell/learn"].first);
    EXPECT_TRUE(seen["spell/ignore"].first);
    EXPECT_FALSE(seen["spell/unLearn"].first);
    EXPECT_TRUE(seen["spell/suggestion?index=1"].first);
    EXPECT_FALSE(seen["spell/suggestion?index=1"].second.empty());
    EXPECT_FALSE(seen["spell/suggestion?index=99"].first);
    // Learned into the personal words; then offered for unlearning.
    ASSERT_TRUE(plain->IAH_InvokeAction(VString("spell/learn")));
    EXPECT_TRUE(engine.HasLearnedWord(VString("helo")));
    V8ZActionUIStateCollection after;
    (void)after.Insert(VString("spell/unLearn"));
    plain->GetActionController()->IAH_GetActionsStatus(after);
    EXPECT_TRUE(after.Begin()->second.State().IsEnabled());
    // "wrld" ignored: correct, not learned.
    view.Select(6, 6, false);
    ASSERT_TRUE(plain->IAH_InvokeAction(VString("spell/ignore")));
    EXPECT_TRUE(engine.IsWordCorrect(VString("wrld")));
    EXPECT_FALSE(engine.HasLearnedWord(VString("wrld")));
    // "teh" replaced by its first suggestion; an index beyond them does nothing.
    view.Select(11, 11, false);
    ASSERT_TRUE(plain->IAH_InvokeAction(VString("spell/suggestion?index=99")));
    EXPECT_EQ(view.GetText().ToStdString(), "helo wrld teh");
    std::vector<VString> suggestions;
    engine.GetSuggestions(VString("teh"), suggestions);
    ASSERT_FALSE(suggestions.empty());
    view.Select(11, 11, false);
    ASSERT_TRUE(plain->IAH_InvokeAction(VString("spell/suggestion?index=1")));
    EXPECT_EQ(view.GetText().ToStdString(), "helo wrld " + suggestions[0].ToStdString());
    EXPECT_TRUE(plain->IsEditedTextDirty());
    VSpellChecker::Get().Reset();
}
