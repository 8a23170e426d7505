// The compilation's error list: duplicates dropped in the queue and in the
// tree, errors and warnings counted apart, the display filters, groups per
// method, the code editor's per-method arrays and the walk from one
// method's errors to the next or previous method's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/ACompilerErrorList.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VJSONWriter.h"
#include "values/VTree.h"

using ovak::VString;

namespace {

class ErrorList : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int32_t id : {7, 8, 9, -1})
            fMethods.push_back(ovak::AdoptRef<ovak::VCodeDescriptor>(new ovak::VProjectMethodDesc(nullptr, id)));
    }
    ovak::VCodeDescriptor* Method(int32_t inID) const
    {
        for (const auto& method : fMethods)
            if (method->GetMethodID() == inID)
                return method.Get();
        return nullptr;
    }
    void Add(int32_t inID, int inLine, const char* inMessage, bool inIsError = true)
    {
        fList.AddError(new ACompilerError(inID == 0 ? nullptr : Method(inID), inLine, VString("M"), VString(inMessage),
                                          inIsError));
    }
    // The shown errors as "id:line:message" texts, in tree order.
    std::vector<std::string> Shown()
    {
        ovak::VRefPtr<ovak::VJSONArray> array = ovak::AdoptRef(new ovak::VJSONArray);
        fList.GetJSONErrors(array.Get());
        std::vector<std::string> texts;
        for (size_t i = 0; i < array->GetCount(); ++i) {
            const ovak::VJSONObject* object = array->GetAtPtr(i)->GetObject();
            VString message;
            (void)object->GetPropertyAsString(VString("message"), message);
            texts.push_back(std::to_string(int(object->GetProperty(VString("id")).GetNumber())) + ":" +
                            std::to_string(int(object->GetProperty(VString("line")).GetNumber())) + ":" +
                            message.ToStdString());
        }
        return texts;
    }

    std::vector<ovak::VRefPtr<ovak::VCodeDescriptor>> fMethods;
    ACompilerErrorList fList;
};

TEST_F(ErrorList, DuplicatesAreDroppedAndCountedOnce)
{
    Add(7, 1, "a");
    Add(7, 1, "a");   // the same pending error: released at once
    EXPECT_EQ(fList.GetPendingCount(), 1u);
    Add(7, 1, "a", false);   // a warning of the same text is another error
    Add(7, 2, "a");
    Add(0, 0, "general");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"7:1:a", "7:1:a", "7:2:a", "0:0:general"}));
    EXPECT_EQ(fList.GetErrorCount(), 3);
    EXPECT_EQ(fList.GetWarningCount(), 1);
    // The same error after processing is accepted by the queue, then dropped
    // and not counted again.
    Add(7, 1, "a");
    EXPECT_EQ(fList.GetPendingCount(), 1u);
    EXPECT_EQ(Shown().size(), 4u);
    EXPECT_EQ(fList.GetErrorCount(), 3);
    EXPECT_EQ(fList.GetPendingCount(), 0u);

    const int32_t stamp = fList.GetStamp();
    fList.DisposeErrors();
    EXPECT_GT(fList.GetStamp(), stamp);
    EXPECT_EQ(fList.GetErrorCount(), 0);
    EXPECT_EQ(fList.GetCurrentError(), nullptr);
    EXPECT_TRUE(Shown().empty());
    // The errors hold their descriptors until they go.
    EXPECT_EQ(Method(7)->GetRefCount(), 1);
}

TEST_F(ErrorList, HiddenKindsStayPendingAndComeBackAtTheEndOfTheirGroup)
{
    fList.SetShowWarnings(false);
    Add(7, 1, "w", false);
    Add(7, 2, "e");
    Add(8, 3, "w8", false);
    // Warnings are counted but not shown; the group of method 8 does not exist.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"7:2:e"}));
    EXPECT_EQ(fList.GetWarningCount(), 2);
    EXPECT_EQ(fList.GetPendingCount(), 2u);
    fList.SetShowWarnings(true);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"7:2:e", "7:1:w", "8:3:w8"}));
    EXPECT_EQ(fList.GetWarningCount(), 2);

    // Styles: an error item plain, a warning italic; a group holding an
    // error bold, one of warnings only italic.
    const ovak::VTree* tree = fList.GetTree();
    ASSERT_EQ(tree->GetChildCount(), 2u);
    EXPECT_EQ(tree->GetChildAt(0)->GetFontStyle(), 1);
    EXPECT_EQ(tree->GetChildAt(1)->GetFontStyle(), 2);
    EXPECT_EQ(tree->GetChildAt(0)->GetChildren()->GetChildAt(0)->GetFontStyle(), 0);
    EXPECT_EQ(tree->GetChildAt(0)->GetChildren()->GetChildAt(0)->GetText().ToStdString(), "2: e");
    EXPECT_EQ(tree->GetChildAt(0)->GetChildren()->GetChildAt(1)->GetFontStyle(), 2);

    // Hiding warnings again removes the group left empty, and the other
    // group's style follows what stays.
    fList.SetShowWarnings(false);
    ASSERT_EQ(tree->GetChildCount(), 1u);
    EXPECT_EQ(tree->GetChildAt(0)->GetIdentifier(), 7);
    fList.SetShowErrors(false);
    EXPECT_EQ(tree->GetChildCount(), 0u);
    EXPECT_TRUE(Shown().empty());
    fList.SetShowErrors(true);
    fList.SetShowWarnings(true);
    EXPECT_EQ(Shown().size(), 3u);
}

TEST_F(ErrorList, PerMethodArraysAndTheWalkBetweenMethods)
{
    Add(7, 1, "a");
    Add(8, 2, "b", false);
    Add(8, 5, "c");
    Add(-1, 0, "nowhere");   // a method that cannot be opened
    Add(9, 4, "d");

    std::vector<VString> messages;
    std::vector<int32_t> lines;
    std::vector<bool> isError;
    fList.GetCompilerErrors(Method(8), messages, lines, isError);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].ToStdString(), "c");
    EXPECT_EQ(lines, (std::vector<int32_t>{2, 5}));
    EXPECT_EQ(isError, (std::vector<bool>{false, true}));

    auto message = [](const ACompilerError* inError) {
        return inError != nullptr ? inError->GetMessage().ToStdString() : std::string("none");
    };
    const struct {
        int32_t fFrom;
        const char* fNext;
        const char* fPrevious;
    } cases[] = {
        {7, "b", "d"},   // previous wraps to the last group
        {8, "d", "a"},   // next skips the group of identifier -1; previous is the group's last error
        {9, "a", "c"},   // next wraps to the first group
        {-1, "d", "c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fFrom);
        EXPECT_EQ(message(fList.GetNextMethodError(Method(c.fFrom))), c.fNext);
        EXPECT_EQ(message(fList.GetPreviousMethodError(Method(c.fFrom))), c.fPrevious);
    }
    EXPECT_EQ(fList.GetNextMethodError(nullptr), nullptr);   // no group of identifier 0

    // The first error added is the current one until another is chosen.
    EXPECT_EQ(message(fList.GetCurrentError()), "a");
    ACompilerError* d = fList.GetNextMethodError(Method(8));
    fList.SetCurrentError(d, true);
    EXPECT_EQ(fList.GetCurrentError(), d);
    fList.SetCurrentError(nullptr, true);
    EXPECT_EQ(fList.GetCurrentError(), d);
}

}   // namespace
