// The scripted-answer queue: answers consumed in order, a missing or
// mismatched answer cancels without being lost, every question is
// recorded with its answer, and an installed provider replaces the script.
#include <gtest/gtest.h>

#include "platform/graphics/VScriptedAnswers.h"

using namespace ovak;

namespace {

// Drives the one shared VScriptedAnswers object through its queue, its record of questions and its
// optional provider. Answers are pushed first, then Ask is called with a question, and the test
// checks both the answer returned and what was recorded or left pending. The object outlives each
// test, so the fixture resets it on both sides to keep queued answers and recorded questions from
// reaching the next one. Providers are local objects passed by address, so they must stay alive
// for as long as questions may reach them.
class ScriptedAnswers : public ::testing::Test {
protected:
    void SetUp() override { VScriptedAnswers::Get().Reset(); }
    void TearDown() override { VScriptedAnswers::Get().Reset(); }

    // Fills in only the kind and title; a test that needs choices or a detail text sets them on
    // the returned copy.
    static VScriptedQuestion Question(EQuestionKind inKind, const char* inTitle)
    {
        VScriptedQuestion q;
        q.fKind = inKind;
        q.fTitle = VString(inTitle);
        return q;
    }
};

TEST_F(ScriptedAnswers, ConsumedInOrderAndRecorded)
{
    VScriptedAnswers& answers = VScriptedAnswers::Get();
    answers.Push(VScriptedAnswer::Button(1));
    answers.Push(VScriptedAnswer::Path(EQuestionKind::kFileSave, VString("/tmp/out.txt")));
    VScriptedQuestion alert = Question(EQuestionKind::kAlert, "Save changes?");
    alert.fChoices = {VString("Save"), VString("Don't Save"), VString("Cancel")};
    VScriptedAnswer a = answers.Ask(alert);
    EXPECT_FALSE(a.fCancel);
    EXPECT_EQ(a.fIndex, 1);
    VScriptedAnswer b = answers.Ask(Question(EQuestionKind::kFileSave, "Save as"));
    EXPECT_FALSE(b.fCancel);
    EXPECT_EQ(b.fText.ToStdString(), "/tmp/out.txt");
    // Nothing left: cancelled.
    VScriptedAnswer c = answers.Ask(Question(EQuestionKind::kColor, "Colour"));
    EXPECT_TRUE(c.fCancel);
    // The cancelling answer carries the kind of the question asked, although no answer was queued
    // to take it from.
    EXPECT_EQ(c.fKind, EQuestionKind::kColor);

    std::vector<VScriptedQuestion> asked = answers.GetQuestions();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].fTitle.ToStdString(), "Save changes?");
    ASSERT_EQ(asked[0].fChoices.size(), 3u);
    EXPECT_TRUE(asked[0].fScripted);
    EXPECT_EQ(asked[0].fAnswer.fIndex, 1);
    EXPECT_TRUE(asked[1].fScripted);
    EXPECT_FALSE(asked[2].fScripted);
    EXPECT_TRUE(asked[2].fAnswer.fCancel);
    // Running out of answers is recorded differently from meeting one of the wrong kind: both
    // cancel, but only the latter sets the mismatch flag.
    EXPECT_FALSE(asked[2].fKindMismatch);
}

TEST_F(ScriptedAnswers, AnswerOfAnotherKindCancelsAndStaysQueued)
{
    VScriptedAnswers& answers = VScriptedAnswers::Get();
    answers.Push(VScriptedAnswer::Color(VColor(255, 0, 0)));
    VScriptedAnswer a = answers.Ask(Question(EQuestionKind::kMenu, "Edit"));
    EXPECT_TRUE(a.fCancel);
    VScriptedQuestion last;
    ASSERT_TRUE(answers.GetLastQuestion(last));
    EXPECT_TRUE(last.fKindMismatch);
    // The colour answer blocked the menu question and stayed at the front, so the colour question
    // that follows can still use it.
    EXPECT_EQ(answers.GetPendingCount(), 1u);
    VScriptedAnswer b = answers.Ask(Question(EQuestionKind::kColor, "Colour"));
    EXPECT_FALSE(b.fCancel);
    EXPECT_EQ(b.fColor.GetRed(), 255);
    EXPECT_EQ(answers.GetPendingCount(), 0u);
}

TEST_F(ScriptedAnswers, ProviderAnswersInsteadOfTheScript)
{
    struct Provider : IAnswerProvider {
        VScriptedAnswer Answer(const VScriptedQuestion& inQuestion) override
        {
            ++fAsked;
            // The kind is deliberately not that of the print question, so the check on a.fKind
            // below shows that Ask puts the question's own kind on whatever a provider returns.
            VScriptedAnswer answer = VScriptedAnswer::Fields(EQuestionKind::kAlert, {{"copies", VString("2")}});
            answer.fKind = EQuestionKind::kAlert;   // corrected to the question's kind
            (void)inQuestion;
            return answer;
        }
        int fAsked = 0;
    } provider;
    VScriptedAnswers& answers = VScriptedAnswers::Get();
    // This answer matches the question's kind and would cancel it. An uncancelled result and a
    // pending count still at 1 together show that the provider came first.
    answers.Push(VScriptedAnswer::Cancel(EQuestionKind::kPrint));
    answers.SetProvider(&provider);
    VScriptedAnswer a = answers.Ask(Question(EQuestionKind::kPrint, "Print"));
    EXPECT_EQ(provider.fAsked, 1);
    EXPECT_FALSE(a.fCancel);
    EXPECT_EQ(a.fKind, EQuestionKind::kPrint);
    EXPECT_EQ(a.fFields["copies"].ToStdString(), "2");
    EXPECT_EQ(answers.GetPendingCount(), 1u);   // the script was not touched
    EXPECT_EQ(answers.GetQuestionCount(), 1u);
}

// A provider that asks only alerts (the display's dialogs) leaves the
// other kinds to the script, as if it were not there.
TEST_F(ScriptedAnswers, AProviderLeavesTheKindsItDoesNotAskToTheScript)
{
    struct AlertsOnly : IAnswerProvider {
        // Decides per kind who answers. The provider in the test above has no such override and
        // still receives the print question, so declining a kind has to be stated.
        bool Asks(EQuestionKind inKind) const override { return inKind == EQuestionKind::kAlert; }
        VScriptedAnswer Answer(const VScriptedQuestion&) override
        {
            ++fAsked;
            return VScriptedAnswer::Button(1);
        }
        int fAsked = 0;
    } provider;
    VScriptedAnswers& answers = VScriptedAnswers::Get();
    answers.Push(VScriptedAnswer::Path(EQuestionKind::kFileOpen, VString("/tmp/a")));
    answers.Push(VScriptedAnswer::Button(0));
    answers.SetProvider(&provider);
    const VScriptedAnswer file = answers.Ask(Question(EQuestionKind::kFileOpen, "Open"));
    EXPECT_FALSE(file.fCancel);
    EXPECT_EQ(file.fText.ToStdString(), "/tmp/a");
    const VScriptedAnswer alert = answers.Ask(Question(EQuestionKind::kAlert, "Save?"));
    EXPECT_EQ(alert.fIndex, 1);   // the provider's, not the queued button 0
    EXPECT_EQ(provider.fAsked, 1);
    EXPECT_EQ(answers.GetPendingCount(), 1u);
    // The provider is a local of this test, so it is taken out before it goes out of scope.
    answers.SetProvider(nullptr);
}

TEST_F(ScriptedAnswers, RecordKeepsTheLatestQuestionsOnly)
{
    VScriptedAnswers& answers = VScriptedAnswers::Get();
    // Ten more than the record can hold, so the questions numbered 0 to 9 must fall out and the
    // oldest one left is "10". The queue is empty throughout, which shows that cancelled questions
    // are recorded too.
    const size_t total = VScriptedAnswers::kMaxRecordedQuestions + 10;
    for (size_t i = 0; i < total; ++i) {
        VScriptedQuestion q = Question(EQuestionKind::kAlert, "q");
        q.fDetail = VString(std::to_string(i));
        (void)answers.Ask(q);
    }
    std::vector<VScriptedQuestion> asked = answers.GetQuestions();
    ASSERT_EQ(asked.size(), VScriptedAnswers::kMaxRecordedQuestions);
    EXPECT_EQ(asked.front().fDetail.ToStdString(), "10");
    EXPECT_EQ(asked.back().fDetail.ToStdString(), std::to_string(total - 1));
}

TEST_F(ScriptedAnswers, StepsOfOneActionGoBeforeEarlierAnswers)
{
    VScriptedAnswers& answers = VScriptedAnswers::Get();
    answers.Push(VScriptedAnswer::Button(0));
    // The list goes in front as a block and keeps its own order: the queue is now menu item 1,
    // menu item 2, button 0.
    answers.PushFront({VScriptedAnswer::MenuItemAt(1), VScriptedAnswer::MenuItemAt(2)});
    EXPECT_EQ(answers.Ask(Question(EQuestionKind::kMenu, "m")).fIndex, 1);
    // Five is an upper limit. Item 1 has been used, so only item 2 is dropped before the alert's
    // answer ends the run, and the result is the number really removed.
    EXPECT_EQ(answers.DropFront(EQuestionKind::kMenu, 5), 1u);   // stops at the alert's answer
    EXPECT_EQ(answers.Ask(Question(EQuestionKind::kAlert, "a")).fIndex, 0);
}

}  // namespace
