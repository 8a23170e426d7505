// Tests of the raisers of language errors: what each pushes on the task's
// error stack (number, action, detail, parameters), which ones record the
// number as the context's error, and the text the generic error describes
// itself with.
#include <gtest/gtest.h>

#include "platform/core/VError.h"
#include "platform/core/VValueBag.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"
#include "values/context/VLanguageErrors.h"

namespace {

using ovak::VErrorContext;
using ovak::VString;

// A context whose services only note the error they are told of.
struct NotingServices : VDBLanguageServices {
    // Answers false and leaves the output arguments unwritten, so a raiser gets no variable from
    // this context.
    bool GetVariable(uint8_t, const unsigned char*, uint32_t, champvar_template<256>*, uint16_t*,
                     uint32_t*) override
    {
        return false;
    }
    int SetVariable(uint8_t, const unsigned char*, uint32_t, champvar_template<256>*, uint32_t, const bool*,
                    const uint32_t*) override
    {
        return -1;
    }
    // Keeps the latest number alone. Since no raised number in these tests is 0, a 0 here means
    // that the context was told of no error since the last reset.
    void SetError(int32_t inError) override { fError = inError; }
    int32_t fError = 0;
};

// The error stack is reached through VErrorContext::Current() and outlives a test, so it is
// cleared on both sides: errors left by an earlier test can't be taken for this one's, and none
// are passed on.
struct Raising : ::testing::Test {
    void SetUp() override
    {
        VErrorContext::Current().Clear();
        fContext.SetServices(&fServices);
    }
    void TearDown() override { VErrorContext::Current().Clear(); }

    // Looks at the newest error at the time of the call, so it has to be asked again after each
    // raise.
    const ovak::VErrorBase* Last() const { return VErrorContext::Current().GetLast(); }

    NotingServices fServices;
    VDBLanguageContext fContext;
    // Holds the address of fContext, which is therefore declared before it; members are built in
    // the order of their declaration.
    calcblock fBlock{&fContext};
};

TEST_F(Raising, EachRaiserPushesItsNumberAndOnlySomeSetTheContextError)
{
    const VString path("/tmp/x.txt");
    struct Case {
        const char* fName;
        // One signature for raisers that take different arguments: lambdas without captures
        // convert to a plain function pointer, and those with no use for the path leave it
        // unnamed.
        int32_t (*fRaise)(calcblock*, const VString&);
        int32_t fNumber;
        bool fSetsContextError;
    } cases[] = {
        {"ThrowError8Z", [](calcblock* b, const VString&) { return ThrowError8Z(b, -9909); }, -9909, false},
        {"ThrowError8ZWithPath", [](calcblock* b, const VString& p) { return ThrowError8ZWithPath(b, -43, p); },
         -43, false},
        {"procerr", [](calcblock* b, const VString&) { return procerr(b, 3, 54); }, 54, false},
        {"procerr5", [](calcblock* b, const VString& p) { return procerr5(b, 3, -43, p); }, -43, true},
        {"procerr7", [](calcblock* b, const VString&) { return procerr7(b, 2, 53); }, 53, true},
        {"procerr10", [](calcblock* b, const VString& p) { return procerr10(b, 2, 17, p); }, 17, true},
        {"procerrXML", [](calcblock* b, const VString& p) { return procerrXML(b, 2, -9999, p); }, -9999, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        // Without this, a raiser that pushed nothing would still find the error of the row before
        // and pass the null check below.
        VErrorContext::Current().Clear();
        fServices.fError = 0;
        EXPECT_EQ(c.fRaise(&fBlock, path), c.fNumber);
        ASSERT_NE(Last(), nullptr);
        EXPECT_EQ(Last()->GetError(), LanguageErrorCode(c.fNumber));
        // Read before the call with a null block. For instance, procerr with 54 leaves 0 here,
        // while procerr5 with -43 leaves -43.
        EXPECT_EQ(fServices.fError, c.fSetsContextError ? c.fNumber : 0);
        // A null block raises the same error and touches no context.
        EXPECT_EQ(c.fRaise(nullptr, path), c.fNumber);
    }
}

TEST_F(Raising, GenericErrorCarriesActionDetailAndParameters)
{
    (void)ThrowError8Z(&fBlock, 54, VString("reading the document"));
    // The raises of this test pile up on one stack, so each error is read before the next is
    // pushed.
    VString action;
    ASSERT_TRUE(Last()->GetString("action_description", action));
    EXPECT_EQ(action, VString("reading the document"));

    (void)ThrowError8ZWithPath(&fBlock, -43, VString("/a/b"));
    VString path;
    ASSERT_TRUE(Last()->GetString("path", path));
    EXPECT_EQ(path, VString("/a/b"));

    ovak::VValueBag parameters;
    (void)parameters.SetString(ovak::VValueBag::StKey("name"), VString("Orders"));
    (void)parameters.SetLong(ovak::VValueBag::StKey("line"), 12);
    (void)ThrowError8Z(&fBlock, -10740, parameters);
    VString name;
    ASSERT_TRUE(Last()->GetString("name", name));
    EXPECT_EQ(name, VString("Orders"));

    // The detail follows the text of the number in parentheses.
    (void)procerr10(&fBlock, 1, 53, VString("item 7"));
    VString description;
    Last()->GetErrorDescription(description);
    // Find is compared with 0, its answer for no match. The words before the parenthesis are left
    // open, as they depend on the strings installed.
    EXPECT_NE(description.Find(VString(" (item 7)")), 0);
}

TEST_F(Raising, FileErrorsRaiseOnlyWhenTheToolboxErrorStandsForOne)
{
    // A toolbox error of 0 stands for no failure: the result is 0, nothing is pushed and the
    // context isn't told.
    EXPECT_EQ(ThrowFileError8ZIfNecessary(&fBlock, 4, 0, VString("/nowhere")), 0);
    EXPECT_TRUE(VErrorContext::Current().IsEmpty());
    EXPECT_EQ(fServices.fError, 0);

    // The system error goes on the stack first, so that it lies beneath the toolbox error asked
    // about; both 2 and 600 lead to -43.
    const ovak::VError fileNotFound = ovak::MakeError(ovak::FourCC("ovak"), 600);
    (void)ovak::vThrowError(ovak::MakeError(ovak::FourCC("POSX"), 2));
    (void)ovak::vThrowError(fileNotFound);
    EXPECT_EQ(ThrowFileError8ZIfNecessary(&fBlock, 4, fileNotFound, VString("/nowhere")), -43);
    // The language error is pushed on top of the two already there.
    EXPECT_EQ(Last()->GetError(), LanguageErrorCode(-43));
    EXPECT_EQ(fServices.fError, -43);
}

}  // namespace
