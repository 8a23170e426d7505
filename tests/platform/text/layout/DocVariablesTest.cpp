// The document variables and the expression cache: variables by name in
// order, their language names cut on a character, read from the layout's
// current page; expressions that read them computed each time, the others
// once a pass; and footers that show "$dc_pageNumber".
#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/text/VCache8ZVariables.h"
#include "platform/text/VDocCache8ZExp.h"
#include "platform/text/VDocText.h"
#include "platform/text/VDocTextLayout.h"

using namespace ovak;

namespace docvariables_test {

std::string S(const VString& inText) { return inText.ToStdString(); }

// The result is a document of 200 lines, each closed by "\r", with a footer for all pages. The
// page test needs it to fill at least three pages, so shortening the text can break that test
// before it reaches its footer check.
VRefPtr<VDocText> MakeLongDocument()
{
    // Passing false adopts the count the new object starts with instead of adding one. The footer
    // below is taken the same way, since RetainFooter hands its caller a count.
    VRefPtr<VDocText> doc(new VDocText(), false);
    doc->EnsureParagraph();
    VString text;
    for (int i = 0; i < 200; ++i)
        text += "A line of the document that is long enough to take most of the width.\r";
    doc->ReplaceText(0, 0, text);
    VRefPtr<VDocContainer> footer(doc->RetainFooter(1, kPageSection_All, true), false);
    footer->ReplaceText(0, 0, VString("Folio "));
    // "Folio " is six characters long, so the empty range 6 to 6 puts the expression right behind
    // it. On page 3 the footer then reads "Folio 3".
    footer->ReplaceByRef(6, 6, kSpanTextRef_Expression, VString("$dc_pageNumber"), VString("#"));
    return doc;
}

TEST(DocVariables, KeptByNameAndNamedForTheLanguage)
{
    VRefPtr<VCache8ZVariables> variables(new VCache8ZVariables(), false);
    variables->SetVariable(VString("title"), VJSONValue(VString("Letter")));
    variables->SetVariable(VString("author"), VJSONValue(VString("Ann")));
    variables->SetVariable(VString("title"), VJSONValue(VString("Memo")));
    // The second "title" replaces the first one's value, so three calls leave two variables.
    ASSERT_EQ(variables->GetCount(), 2u);
    // The order comes from the names and not from the calls: "author" was set after "title" and
    // still comes first.
    EXPECT_EQ(S(variables->GetNthName(0)), "author");
    EXPECT_EQ(S(variables->GetNthName(1)), "title");
    VString value;
    variables->GetNthValue(1).GetString(value);
    EXPECT_EQ(S(value), "Memo");
    // Index 2 is one past the last variable; it gives an undefined value and, below, an empty name
    // instead of failing.
    EXPECT_TRUE(variables->GetNthValue(2).IsUndefined());
    EXPECT_EQ(S(variables->GetNthName(2)), "");

    EXPECT_EQ(S(VCache8ZVariables::GetLanguageName(VString("pageNumber"))), "dc_pageNumber");
    // 31 bytes at most, never half of a character ("é" is two bytes).
    const std::string longName = std::string(27, 'a') + "\xC3\xA9" + "xyz";
    VString name;
    name.FromStdString(longName);
    // The prefix takes 3 bytes and the letters 27, which makes 30. The two bytes of "é" would end
    // at 32, so it is dropped whole and the name stops at 30 bytes, not 31.
    const std::string cut = S(VCache8ZVariables::GetLanguageName(name));
    EXPECT_EQ(cut, "dc_" + std::string(27, 'a'));
    // With one letter less, 3 + 26 + 2 is exactly 31: "é" fits and only "xyz" is cut.
    name.FromStdString(std::string(26, 'a') + "\xC3\xA9" + "xyz");
    EXPECT_EQ(S(VCache8ZVariables::GetLanguageName(name)), "dc_" + std::string(26, 'a') + "\xC3\xA9");
}

TEST(DocVariables, FollowTheLayoutsPageAndFootersShowThem)
{
    VRefPtr<VDocText> doc = MakeLongDocument();
    VRefPtr<VDocTextLayout> layout(new VDocTextLayout(doc.Get()), false);
    const int32_t pages = layout->GetPageCount();
    ASSERT_GE(pages, 3);
    // Pages count from 1, and a footer can be asked for before any page is drawn.
    EXPECT_EQ(S(layout->GetFooterText(3)), "Folio 3");

    VRefPtr<VCache8ZVariables> variables(new VCache8ZVariables(), false);
    VRecordingGraphicContext gc;
    // Drawing page 2 makes it the layout's current page. The sync has to come after it, because
    // pageNumber is read from that state.
    layout->DrawPage(gc, 2, {0, 0});
    variables->SyncFromDocLayout(layout.Get());
    VJSONValue number, count;
    ASSERT_TRUE(variables->GetVariable(VString("pageNumber"), number));
    ASSERT_TRUE(variables->GetVariable(VString("pageCount"), count));
    EXPECT_EQ(number.GetNumber(), 2);
    EXPECT_EQ(count.GetNumber(), pages);
    variables->_setFromDocLayout(layout.Get(), VString("other"));
    // The sync made exactly pageNumber and pageCount; asking for a name the layout does not offer
    // adds no third variable.
    EXPECT_EQ(variables->GetCount(), 2u);
}

TEST(DocVariables, TheCacheComputesVariableExpressionsEachTime)
{
    int computed = 0;
    VRefPtr<VCache8ZVariables> variables(new VCache8ZVariables(), false);
    variables->SetVariable(VString("pageNumber"), VJSONValue(1.0));
    // The evaluator captures the counter and the variables by reference. Both are declared before
    // the cache and so outlive it.
    VRefPtr<VDocCache8ZExp> cache(new VDocCache8ZExp(nullptr,
                                                     [&](const VString& inSource, VString& outValue) {
                                                         ++computed;
                                                         VJSONValue page;
                                                         if (inSource == "$DC_pageNumber" &&
                                                             variables->GetVariable(VString("pageNumber"), page)) {
                                                             // AppendLong adds to what the string already holds,
                                                             // so it is emptied first; a leftover "1" would turn
                                                             // page 2 into "12".
                                                             outValue = VString();
                                                             outValue.AppendLong(int32_t(page.GetNumber()));
                                                             return true;
                                                         }
                                                         outValue = VString("v");
                                                         return true;
                                                     }),
                                  false);
    cache->SetVariables(variables.Get());
    EXPECT_EQ(cache->GetVariables(), variables.Get());
    VString value;
    EXPECT_TRUE(cache->Evaluate(VString("1+1"), value));
    EXPECT_TRUE(cache->Evaluate(VString("1+1"), value));
    // The second "1+1" is answered from the cache without a call to the evaluator.
    EXPECT_EQ(computed, 1);
    ASSERT_TRUE(cache->Evaluate(VString("$DC_pageNumber"), value));
    EXPECT_EQ(S(value), "1");
    // Nothing tells the cache of the new value. The next evaluation still gives "2", because an
    // expression that reads a variable is computed again each time.
    variables->SetVariable(VString("pageNumber"), VJSONValue(2.0));
    ASSERT_TRUE(cache->Evaluate(VString("$DC_pageNumber"), value));
    EXPECT_EQ(S(value), "2");
    // One call for "1+1" and two for the page number make three.
    EXPECT_EQ(computed, 3);
}

}   // namespace docvariables_test
