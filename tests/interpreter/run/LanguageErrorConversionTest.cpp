// Tests of the conversions of toolbox errors into language error numbers
// (the system error beneath a toolbox error, the legacy file errors, the
// language error an error stack stands for) and of the text of an error
// number when no application strings are installed; the words of a
// number from the strings' lists and the report of a method's error.
#include <gtest/gtest.h>

#include "values/context/VLanguageErrors.h"
#include "values/VLocalizedStrings.h"
#include "platform/core/VError.h"
#include "platform/core/VFileError.h"

#include <map>
#include <utility>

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

// No application strings while it lives (another test of the same program
// may have left its own installed); the previous source comes back after.
struct NoStrings {
    const VLocalizedStringSource* fPrevious = GetLocalizedStringSource();
    NoStrings() { SetLocalizedStringSource(nullptr); }
    ~NoStrings() { SetLocalizedStringSource(fPrevious); }
};

TEST(LanguageErrorConversion, TextOfAnErrorNumberWithoutStrings)
{
    NoStrings none;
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

// String lists and keys of a test's own, installed while it lives.
struct ListedStrings : VLocalizedStringSource {
    std::map<std::pair<int, int>, std::string> fItems;
    std::map<std::string, std::string> fKeys;
    ListedStrings() { SetLocalizedStringSource(this); }
    ~ListedStrings() override { SetLocalizedStringSource(nullptr); }
    bool LocalizeStrSharpCode(int inList, int inIndex, VString& outText) const override
    {
        auto it = fItems.find({inList, inIndex});
        if (it == fItems.end())
            return false;
        outText = VString(it->second.c_str());
        return true;
    }
    bool LocalizeStringWithKey(const VString& inKey, VString& outText) const override
    {
        auto it = fKeys.find(inKey.ToStdString());
        if (it == fKeys.end())
            return false;
        outText = VString(it->second.c_str());
        return true;
    }
};

TEST(LanguageErrorConversion, WordsOfANumberComeFromTheListOfItsKind)
{
    ListedStrings strings;
    strings.fItems = {{{29, 53}, "Index out of range."}, {{29, 43}, "Language forty-three."},
                      {{90, 9}, "File not found."},      {{90, 2}, "Folder full."},
                      {{35, 5}, "Database five."},       {{90, 1}, "Error "}};
    strings.fKeys = {{":xliff:Error9853", "Keyed words."}};
    const struct {
        int32_t fNumber;
        const char* fWords;   // empty: none
    } cases[] = {
        {53, "Index out of range."},
        // A language error and a system error of one magnitude keep their
        // own words.
        {43, "Language forty-three."},
        {-43, "File not found."},
        // The system list's entry of 33 is a system error's, not the
        // language's 33.
        {33, ""},
        {-33, "Folder full."},
        {1005, "Database five."},
        {9853, "Keyed words."},
        {50, ""},
    };
    for (const auto& c : cases) {
        VString words;
        EXPECT_EQ(LanguageErrorWords(c.fNumber, words), *c.fWords != 0) << c.fNumber;
        EXPECT_EQ(words.ToStdString(), c.fWords) << c.fNumber;
    }
    // A generic error of the language describes itself with them.
    VString description;
    VError8Z_generic(53, VString(), VString("item 7")).GetErrorDescription(description);
    EXPECT_EQ(description.ToStdString(), "Index out of range. (item 7)");
}

TEST(LanguageErrorConversion, ReportOfAMethodsError)
{
    ListedStrings strings;
    strings.fItems = {{{29, 50}, "An operator is expected."}};
    std::vector<VRefPtr<VErrorBase>> errors;
    errors.push_back(AdoptRef<VErrorBase>(new VError8Z_generic(50, VString(), VString("Frobnicate is unknown"))));
    const VString words = MethodErrorWords(50, errors);
    EXPECT_EQ(words.ToStdString(), "An operator is expected (Frobnicate is unknown)");
    EXPECT_EQ(MethodErrorReport(50, VString("onStartup"), 3, VString("Frobnicate($i)"), words).ToStdString(),
              "Error 50 in the method \"onStartup\" at line 3: Frobnicate($i): An operator is expected "
              "(Frobnicate is unknown).");
    // Without a place, the method alone; without words, the number alone.
    EXPECT_EQ(MethodErrorReport(-10722, VString("Fail"), 0, VString(), VString()).ToStdString(),
              "Error -10722 in the method \"Fail\".");
    // An error of another number adds nothing.
    EXPECT_EQ(MethodErrorWords(53, errors).ToStdString(), "");

    // An engine error describes itself whole: the words of its number are
    // the language's error of the same number.
    strings.fItems[{35, 3}] = "Printing is under way.";
    auto* engine = new VErrorBase(MakeError(FourCC("dbmg"), 1003));
    engine->SetMessage(VString("The name is not valid."));
    errors.push_back(AdoptRef(engine));
    EXPECT_EQ(MethodErrorWords(1003, errors).ToStdString(), "The name is not valid.");
    errors.push_back(AdoptRef<VErrorBase>(new VError8Z_generic(1003)));
    EXPECT_EQ(MethodErrorWords(1003, errors).ToStdString(), "Printing is under way.");
}

}  // namespace
}  // namespace ovak
