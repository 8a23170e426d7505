// Tests of the conversions of toolbox errors into language error numbers
// (the system error beneath a toolbox error, the legacy file errors, the
// language error an error stack stands for) and of the text of an error
// number when no application strings are installed.
#include <gtest/gtest.h>

#include "values/context/VLanguageErrors.h"
#include "platform/core/VError.h"
#include "platform/core/VFileError.h"

namespace ovak {
namespace {

struct ClearedStack {
    ClearedStack() { VErrorContext::Current().Clear(); }
    ~ClearedStack() { VErrorContext::Current().Clear(); }
};

TEST(LanguageErrorConversion, SystemErrorBeneathTheToolboxError)
{
    ClearedStack stack;
    const VError fileNotFound = MakeError(FourCC("ovak"), 600);
    (void)vThrowError(MakeError(FourCC("POSX"), 2));
    (void)vThrowError(fileNotFound);
    EXPECT_EQ(CurrentTaskErrorToError8Z(fileNotFound), -43);

    // An errno without a legacy form is skipped: the toolbox number decides.
    VErrorContext::Current().Clear();
    (void)vThrowError(MakeError(FourCC("POSX"), 99));
    (void)vThrowError(MakeError(FourCC("ovak"), 100));
    EXPECT_EQ(CurrentTaskErrorToError8Z(MakeError(FourCC("ovak"), 100)), -108);

    // Errors pushed after the one asked about do not count.
    VErrorContext::Current().Clear();
    (void)vThrowError(MakeError(FourCC("ovak"), 650));
    (void)vThrowError(MakeError(FourCC("POSX"), 13));
    EXPECT_EQ(CurrentTaskErrorToError8Z(MakeError(FourCC("ovak"), 650)), -120);
    EXPECT_EQ(CurrentTaskErrorToError8Z(MakeError(FourCC("CARB"), 7)), -1);

    VErrorContext::Current().Clear();
    EXPECT_EQ(CurrentTaskErrorToError8Z(MakeError(FourCC("ovak"), 12345)), -1);
    EXPECT_EQ(CurrentTaskErrorToError8Z(VE_OK), 0);
}

TEST(LanguageErrorConversion, LegacyFileErrorsOfToolboxNumbers)
{
    const std::pair<uint32_t, int> cases[] = {{3, -50},   {5, -45},    {6, -128},   {100, -108},
                                              {200, -39}, {401, -192}, {600, -43},  {614, -37},
                                              {650, -120}, {651, -47}, {658, -34},  {7, 0}};
    for (auto [number, mac] : cases)
        EXPECT_EQ(GenericVFileErrorToMacErr(MakeError(FourCC("ovak"), number)), mac) << number;
    // Only the toolbox's own component has them.
    EXPECT_EQ(GenericVFileErrorToMacErr(MakeError(FourCC("8ZRT"), 600)), 0);
}

TEST(LanguageErrorConversion, FileErrorsOfThisToolboxCore)
{
    // A file error of the core carries the system's errno: that decides,
    // else the core's own code.
    ClearedStack stack;
    const struct {
        VError fCode;
        int fErrno;
        int fNumber;
    } cases[] = {
        {VE_FILE_NOT_FOUND, 2, -43},       {VE_FILE_CANNOT_OPEN, 13, -45},  {VE_FILE_CANNOT_WRITE, 28, -34},
        {VE_FILE_CANNOT_WRITE, 9, -61},    {VE_FILE_CANNOT_CREATE, 30, -44}, {VE_FILE_ALREADY_EXISTS, 17, -48},
        {VE_FILE_CANNOT_DELETE, 39, -47},  {VE_FILE_NOT_FOUND, 0, -43},     {VE_FILE_ALREADY_EXISTS, 0, -48},
        {VE_FOLDER_NOT_FOUND, 0, -120},    {VE_MEMORY_FULL, 0, -108},       {VE_FILE_CANNOT_OPEN, 20, -120},
    };
    for (const auto& c : cases) {
        VErrorContext::Current().Clear();
        (void)vThrowFileError(VFilePath(VString("/tmp/x")), c.fCode, c.fErrno);
        EXPECT_EQ(CurrentTaskErrorToError8Z(c.fCode), c.fNumber) << ErrorNumber(c.fCode) << " errno " << c.fErrno;
    }
    // An error code not on the stack still has its own number.
    VErrorContext::Current().Clear();
    EXPECT_EQ(CurrentTaskErrorToError8Z(VE_FILE_NOT_FOUND), -43);
}

TEST(LanguageErrorConversion, LanguageErrorOfAStack)
{
    ClearedStack stack;
    EXPECT_EQ(GetError8ZFromErrorContext(nullptr), 0);
    EXPECT_EQ(GetError8ZFromErrorContext(&VErrorContext::Current()), 0);
    (void)vThrowError(MakeError(FourCC("8ZRT"), 53));
    (void)vThrowError(MakeError(FourCC("ovak"), 600));
    EXPECT_EQ(GetError8ZFromErrorContext(&VErrorContext::Current()), 53);
    (void)vThrowError(LanguageErrorCode(-9996));
    EXPECT_EQ(GetError8ZFromErrorContext(&VErrorContext::Current()), -9996);
    VErrorContext::Current().Clear();
    (void)vThrowError(MakeError(FourCC("ovak"), 600));
    EXPECT_EQ(GetError8ZFromErrorContext(&VErrorContext::Current()), -1);
}

TEST(LanguageErrorConversion, TextOfAnErrorNumberWithoutStrings)
{
    VString text;
    // Beyond the lists: "Error" and the signed number.
    EXPECT_FALSE(errorStringLookup(9999, text));
    EXPECT_EQ(text.ToStdString(), "Error 9999");
    EXPECT_FALSE(errorStringLookup(-9999, text));
    EXPECT_EQ(text.ToStdString(), "Error -9999");
    // A listed number gives the localization's text for a missing entry;
    // -108 and 108 share it.
    VString minus;
    EXPECT_FALSE(errorStringLookup(108, text));
    EXPECT_FALSE(errorStringLookup(-108, minus));
    EXPECT_FALSE(text.IsEmpty());
    EXPECT_EQ(text.ToStdString(), minus.ToStdString());
    // Any other number ends with the number, after the list's prefix
    // (found once the application's strings are loaded).
    (void)errorStringLookup(-12, text);
    EXPECT_NE(text.ToStdString().find("-12"), std::string::npos) << text.ToStdString();
}

}  // namespace
}  // namespace ovak
