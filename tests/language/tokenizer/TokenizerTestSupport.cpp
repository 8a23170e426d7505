// Test support for the line tokenizer (see TokenizerTestSupport.h).
#include "TokenizerTestSupport.h"

#include <memory>

#include <gtest/gtest.h>

#include "database/V8ZDatabase.h"
#include "language/tokenizer/VTokensToText.h"
#include "values/tokens/V8ZFormulaBuilder.h"
#include "values/context/VMethodInfo.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VError.h"
#include "values/context/VMethodInfo.h"

using namespace ovak;

namespace tokz_test {

namespace {

// One object of this class feeds both language definitions and the host. It answers by list number
// alone and has no state of its own, so sharing it needs no setup or reset between tests.
class Localization : public V8ZLocalizationManager {
public:
    bool LocalizeGroupOfStringsWithAStrSharpID(int inList, std::vector<VString>& outStrings) const override
    {
        outStrings.clear();
        // A list number other than 4 leaves the vector empty, and the return value then reports
        // false.
        if (inList == 4)
            for (int i = 1; i <= 60; ++i)
                outStrings.push_back(VString("Theme"));
        return !outStrings.empty();
    }
    bool LocalizeStrSharpCode(int inList, int inIndex, VString& outText) const override
    {
        // This branch comes before the range check below, so an index of any size gets a text:
        // index 12 gives "line error 12", which lets a test tell the messages apart by number.
        if (inList == kLineErrorList) {
            outText = VString("line error ");
            outText.AppendLong(inIndex);
            return true;
        }
        // Indexes count from 1, so 1 reads element 0 and kKeywordCount reads the last one. The
        // check keeps 0 and larger values away from the array.
        if (inList != 34 || inIndex < 1 || inIndex > VLegacyLanguage::kKeywordCount)
            return false;
        outText = VLegacyLanguage::kEnglishKeywords[inIndex - 1];
        return true;
    }
};

Localization sLocalization;

bool ResourcesFolder(VFilePath& outPath)
{
    outPath = VFilePath(VString(OVAK_SOURCE_DIR "/app_resources/"));
    return true;
}

// Carries one entry of the fake database's method map. IsVisible ignores its argument and gives
// the stored flag.
class FakeMethod : public VMethodInfo {
public:
    FakeMethod(const VString& inName, bool inVisible) : fName(inName), fVisible(inVisible) {}
    void GetName(VString& outName) const override { outName = fName; }
    bool IsVisible(bool) const override { return fVisible; }
    bool Is8ZActionAllowed() const override { return false; }
    VString fName;
    bool fVisible;
};

}  // namespace

VLegacyLanguage* LocalLanguage()
{
    // The lambda runs on the first call alone; later calls get the same pointer, which is never
    // deleted. A failed Init records a test failure but still returns the object, so callers get
    // no null.
    static VLegacyLanguage* sLanguage = [] {
        (void)EnglishLanguage();   // installs the host
        auto* language = new VLegacyLanguage();
        if (!language->Init(&sLocalization, false))
            ADD_FAILURE() << "the language definition did not load";
        return language;
    }();
    return sLanguage;
}

VLegacyLanguage* EnglishLanguage()
{
    static VLegacyLanguage* sLanguage = [] {
        // The host must be set before Init runs.
        VLanguageHost host;
        host.fGetResourcesFolder = &ResourcesFolder;
        host.fGetApplicationLocalizationManager = [] { return static_cast<ILanguageLocalization*>(&sLocalization); };
        VLanguage_SetHost(host);
        auto* language = new VLegacyLanguage();
        if (!language->Init(&sLocalization, true))
            ADD_FAILURE() << "the language definition did not load";
        return language;
    }();
    return sLanguage;
}

class FakeDatabase::Object : public V8ZDatabase {
public:
    bool fDotSyntax = true;
    std::map<std::string, bool> fMethods;   // name -> visible
    bool WithDotSyntax() const override { return fDotSyntax; }
    // The map is scanned instead of searched by key, because EqualToString decides what matches,
    // not the byte order of std::string. A match gives the caller a new object that nothing here
    // keeps.
    VMethodInfo* RetainRunnableMethodInfo(const VString& inName) const override
    {
        for (const auto& [name, visible] : fMethods) {
            if (VString(name.c_str()).EqualToString(inName, false))
                return new FakeMethod(VString(name.c_str()), visible);
        }
        return nullptr;
    }
};

FakeDatabase::FakeDatabase() : fObject(std::make_unique<Object>()) {}
// Defined here, where Object is complete: the unique_ptr cannot delete a type that the header
// merely declares.
FakeDatabase::~FakeDatabase() = default;

V8ZDatabase* FakeDatabase::Get() const
{
    return fObject.get();
}

void FakeDatabase::SetDotSyntax(bool inDotSyntax)
{
    fObject->fDotSyntax = inDotSyntax;
}

void FakeDatabase::SetMethods(std::map<std::string, bool> inMethods)
{
    // Replaces the whole set; names from an earlier call are gone.
    fObject->fMethods = std::move(inMethods);
}

// Parses one line and reads the resulting formula back token by token. The formula is built and
// read whatever Parse returned, so a test can look at the tokens of a line with an error too.
std::vector<champoper> Tokenize(CParser& ioParser, const std::string& inLine, int32_t* outResult,
                                ACommandEnabler* inFilter)
{
    int32_t result = ioParser.Parse(nullptr, VString(inLine.c_str()), false, inFilter);
    if (outResult != nullptr)
        *outResult = result;
    calcrec** formula = ioParser.CreateFormula();
    std::vector<champoper> tokens;
    champoper token;
    short position = 0;
    while (true) {
        // Cleared each time: a token reads only its own bytes, and the
        // tests compare payloads.
        token = champoper{};
        getchampWithComment(formula, &token, &position);
        // The end token stops the loop and is not part of the result.
        if (token.kind == plusrien)
            break;
        tokens.push_back(token);
    }
    DisposeFormula(formula);
    return tokens;
}

// Goes the other way from Tokenize: packs the tokens into a new formula and renders that as text.
// The result of Put is dropped, so a refused token raises no failure here.
std::string Render(const std::vector<champoper>& inTokens, bool inWithTokens)
{
    V8ZFormulaBuilder builder;
    for (const champoper& token : inTokens)
        (void)builder.Put(token);
    calcrec** formula = builder.Create();
    CTokens2Text renderer(formula, nullptr, false, inWithTokens, false, EnglishLanguage());
    VString text;
    renderer.GetText(text);
    // Freed after GetText, since the renderer was built on this handle.
    DisposeFormula(formula);
    return text.ToStdString();
}

// The offset counts from the start of the token, not of its payload, and must point at the length
// byte: 2 for a stored variable, 4 for a text constant.
std::string TokenText(const champoper& inToken, int inOffset)
{
    VString text;
    TokenStringToVString(reinterpret_cast<const uchar*>(&inToken) + inOffset, text);
    return text.ToStdString();
}

}  // namespace tokz_test
