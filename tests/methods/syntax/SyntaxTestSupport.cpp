// Test support for the syntax service (see SyntaxTestSupport.h).
#include "SyntaxTestSupport.h"

#include <unistd.h>

#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "database/V8ZDatabase_engine.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/tips/VCompletionTips.h"
#include "language/tokenizer/VCommandFilter.h"
#include "methods/VFileMethodRepository.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VError.h"
#include "platform/engine/DB8Z.h"
#include "../../language/support/FakeMethodSource.h"

using namespace ovak;

namespace syntax_test {

namespace {

// Keys answer with themselves (without the ":xliff:" mark), so that tests
// read which message was chosen; the keyword and theme lists are English.
class Localization : public V8ZLocalizationManager {
public:
    bool LocalizeGroupOfStringsWithAStrSharpID(int inList, std::vector<VString>& outStrings) const override
    {
        // Only list 4 is filled, with 60 equal names; any other list stays empty and is reported
        // as not found.
        outStrings.assign(inList == 4 ? 60 : 0, VString("Theme"));
        return !outStrings.empty();
    }
    bool LocalizeStrSharpCode(int inList, int inIndex, VString& outText) const override
    {
        // The index counts from 1, so index 1 reads element 0 of the keyword table. Anything
        // outside 1 to kKeywordCount is refused before the array is touched.
        if (inList != 34 || inIndex < 1 || inIndex > VLegacyLanguage::kKeywordCount)
            return false;
        outText = VLegacyLanguage::kEnglishKeywords[inIndex - 1];
        return true;
    }
    bool LocalizeStringWithKey(const VString& inKey, VString& outText) const override
    {
        VString key = inKey;
        // The mark is 7 characters long and positions count from 1: ":xliff:foldingErrors7"
        // becomes "foldingErrors7". It is removed first so that the comparisons below see the bare
        // key.
        if (key.BeginsWith(VString(":xliff:"), true))
            key.Remove(1, 7);
        // The two known commands must be tested before the general "cmd" prefix, which would
        // refuse them; the same holds for desc47 and "desc".
        if (key.EqualToStringRaw(VString("cmd15"))) {
            outText = VString("Position in text(find ; text ; start) -> Integer");
            return true;
        }
        if (key.EqualToStringRaw(VString("cmd47"))) {
            outText = VString("Select all records({aTable})");
            return true;
        }
        if (key.BeginsWith(VString("cmd"), true))
            return false;
        if (key.EqualToStringRaw(VString("desc47"))) {
            outText = VString("Selects every record of the table.");
            return true;
        }
        if (key.BeginsWith(VString("desc"), true))
            return false;
        // Type names lose their 8-character prefix, so "typkind_text" gives "text", the form seen
        // in a prototype.
        if (key.BeginsWith(VString("typkind_"), true)) {
            key.Remove(1, 8);
            outText = key;
            return true;
        }
        outText = key;
        return true;
    }
};
// The hosts and the language are given its address once for the whole process, so it has static
// storage.
Localization sLocalization;

// Set by the TestDatabase constructor and cleared by its destructor; null while no test database
// exists.
V8ZDatabase* sApplicationDatabase = nullptr;

}   // namespace

void InitLanguage()
{
    // The initializer of a local static runs once, so the fixture, TestDatabase and MakeDocument
    // can all call this function without caring who comes first.
    static bool sDone = [] {
        VLanguageHost host;
        host.fGetResourcesFolder = [](VFilePath& outPath) {
            outPath = VFilePath(VString(OVAK_SOURCE_DIR "/app_resources/"));
            return true;
        };
        host.fGetApplicationLocalizationManager = [] { return static_cast<ILanguageLocalization*>(&sLocalization); };
        VLanguage_SetHost(host);
        SetApplicationLocalizationManager(&sLocalization);
        VTokenizerHost tokenizerHost;
        // The variable is read at each call, not when the host is set. That lets one host serve
        // the database of every later test.
        tokenizerHost.fGetApplicationDatabase = [] { return sApplicationDatabase; };
        VTokenizer_SetHost(tokenizerHost);
        auto* language = new VLegacyLanguage();
        // A failed load is recorded and the run goes on; since the static is then initialized,
        // later calls do not try again.
        if (!language->Init(&sLocalization, true))
            ADD_FAILURE() << "the language definition did not load";
        VLegacyLanguage::SetCurrent(language);
        VFileMethodRepository::SetTokenizeLanguage(language);
        return true;
    }();
    (void)sDone;
}

// The engine database with the method catalogue of the test.
class SyntaxDatabase : public V8ZDatabase_engine {
public:
    // The source may be null at first: FakeMethodSource needs the database to be constructed, so
    // the pointer is filled in afterwards. The lookups use it unchecked and must wait until then.
    SyntaxDatabase(CDB8ZBase* inBase, lang_test::FakeMethodSource* inSource)
        : V8ZDatabase_engine(inBase, true), fSource(inSource)
    {}
    VMethodInfo* RetainRunnableMethodInfo(const VString& inName) const override
    {
        return fSource->GetMethodList()->RetainMethodInfo(inName);
    }
    int32_t GetMethodIDFromName(const VString& inName) const override
    {
        return fSource->GetMethodList()->GetMethodIDFromName(inName);
    }
    VMethodInfo* RetainMethodInfo(int32_t inID) const override
    {
        return fSource->GetMethodList()->RetainMethodInfo(inID);
    }
    bool WithDotSyntax() const override { return true; }
    // Not owned; TestDatabase::Impl holds the source.
    lang_test::FakeMethodSource* fSource;
};

// The destructor of TestDatabase releases these by hand, because the source has to go before the
// database it was built with, which the member order alone would not give.
struct TestDatabase::Impl {
    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    std::vector<VRefPtr<CDB8ZTable>> fTables;
    std::unique_ptr<lang_test::FakeMethodSource> fSource;
    VRefPtr<SyntaxDatabase> fDatabase;
};

TestDatabase::TestDatabase(const std::vector<std::pair<std::string, std::string>>& inMethods)
    : fImpl(std::make_unique<Impl>())
{
    InitLanguage();
    // mkdtemp needs the six X at the end and writes the final name over them, hence a modifiable
    // string.
    std::string pattern = (std::filesystem::temp_directory_path() / "syntaxXXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "no temporary folder";
        return;
    }
    // Set only after the folder exists, so the destructor never removes a folder that was not
    // created here.
    fImpl->fDir = pattern;
    VError err = VE_OK;
    fImpl->fBase = VRefPtr<CDB8ZBase>(
        CDB8ZManager::Get()->CreateBase(VString((fImpl->fDir + "/s.8zb").c_str()), nullptr, err), false);
    if (!fImpl->fBase) {
        ADD_FAILURE() << "no base: " << err;
        // An early return leaves fDatabase null, and Get() then gives null to the test.
        return;
    }
    EXPECT_EQ(fImpl->fBase->CreateDataFile(VString((fImpl->fDir + "/d.8zd").c_str())), VE_OK);
    // The only table the tests can refer to; a new table or field needs just an entry here.
    const std::map<std::string, std::vector<const char*>> tables = {{"Employees", {"Name", "Number"}}};
    for (const auto& [name, fields] : tables) {
        std::vector<DB8ZFieldDef> defs;
        for (const char* field : fields) {
            DB8ZFieldDef d;
            d.fName = VString(field);
            d.fType = DB8Z_Long;
            defs.push_back(d);
        }
        VRefPtr<CDB8ZTable> table(fImpl->fBase->CreateTable(VString(name.c_str()), defs, err), false);
        EXPECT_TRUE(table) << err;
        fImpl->fTables.push_back(table);
    }
    fImpl->fDatabase = VRefPtr<SyntaxDatabase>(new SyntaxDatabase(fImpl->fBase.Get(), nullptr), false);
    fImpl->fSource = std::make_unique<lang_test::FakeMethodSource>(fImpl->fDatabase.Get());
    // This closes the circle between database and source and must come before any method lookup.
    fImpl->fDatabase->fSource = fImpl->fSource.get();
    EXPECT_TRUE(fImpl->fDatabase->_Init_CritHandles());
    // The tokenizer asks its host for this database, so it is set before the method texts are
    // tokenized below.
    sApplicationDatabase = fImpl->fDatabase.Get();
    // Methods first by name (so that calls between them resolve), then
    // their tokens.
    for (const auto& [name, text] : inMethods)
        fImpl->fSource->Add(name.c_str(), nullptr);
    for (size_t i = 0; i < inMethods.size(); ++i) {
        VString code(inMethods[i].second.c_str());
        // The test texts separate lines with "\n", while the code passed to TokenizeText uses
        // "\r".
        code.ExchangeAll(u'\n', u'\r');
        lang_test::FakeMethodList* list = static_cast<lang_test::FakeMethodList*>(fImpl->fSource->GetMethodList());
        // Entry i belongs to inMethods[i], because the loop above added the names in the same
        // order.
        list->fEntries[i].fTokens = VFileMethodRepository::TokenizeText(fImpl->fDatabase.Get(), code);
    }
}

TestDatabase::~TestDatabase()
{
    // If another TestDatabase has been made since, the pointer is no longer this one's and stays
    // as it is.
    if (sApplicationDatabase == fImpl->fDatabase.Get())
        sApplicationDatabase = nullptr;
    fImpl->fSource.reset();
    fImpl->fDatabase = nullptr;
    fImpl->fTables.clear();
    // The base is null when the constructor stopped early.
    if (fImpl->fBase)
        fImpl->fBase->Close();
    fImpl->fBase = nullptr;
    // Errors left on the current context would otherwise still be there for the next test.
    VErrorContext::Current().Clear();
    std::error_code ec;
    // The folder goes last, after the base in it is closed. The error_code form does not throw on
    // a file system error, which matters in a destructor.
    if (!fImpl->fDir.empty())
        std::filesystem::remove_all(fImpl->fDir, ec);
}

V8ZDatabase* TestDatabase::Get() const { return fImpl->fDatabase.Get(); }

std::unique_ptr<VCodeEditorDocument> MakeDocument(VLegacyLanguageSyntax& inSyntax, V8ZDatabase* inDatabase,
                                                  const std::string& inText)
{
    InitLanguage();
    auto* params = new VLegacyLanguageSyntaxParams(nullptr, nullptr, nullptr, inDatabase);
    auto document = std::make_unique<VCodeEditorDocument>(&inSyntax, params);
    VString text(inText.c_str());
    // The text is set once syntax and database are attached, so the document is already coloured
    // when the caller gets it. The caller keeps inSyntax alive as long as the document.
    document->SetText(text);
    return document;
}

std::string Text(const VString& inText) { return inText.ToStdString(); }

std::string LineText(const VCodeEditorDocument& inDocument, int inLine)
{
    VString text;
    inDocument.GetLineText(inLine, text);
    return text.ToStdString();
}

// Gives the style shared by all characters of the part, -1 if the part is empty or not in the
// line, and -2 if the styles differ or do not reach its end. For "$o.name", the part ".name" gives
// -2, since the "." is plain and the name is not.
int StyleOf(const VCodeEditorDocument& inDocument, int inLine, const std::string& inPart)
{
    const std::string text = LineText(inDocument, inLine);
    // The first occurrence counts, and its byte offset is used as an index into the styles, so the
    // text before it must have one byte per character.
    const size_t at = text.find(inPart);
    if (at == std::string::npos || inPart.empty())
        return -1;
    VStyleArray styles;
    inDocument.GetLineStyles(inLine, styles);
    const int style = at < styles.size() ? styles[at] : -1;
    for (size_t i = at; i < at + inPart.size(); ++i)
        if (i >= styles.size() || styles[i] != style)
            return -2;
    return style;
}

// It stands in the namespace of Proposal so that googletest finds it by argument-dependent lookup
// and prints readable values when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Proposal& inProposal)
{
    return out << "{" << inProposal.style << ", \"" << inProposal.display << "\", \"" << inProposal.content << "\"}";
}

// Copies the tips into plain values in their order, so that tests can compare whole lists or
// search them with std::find.
std::vector<Proposal> Proposals(const ITipInfoArray& inArray)
{
    std::vector<Proposal> result;
    for (int i = 0; i < inArray.GetCount(); ++i) {
        VString display, content;
        inArray[i]->GetDisplayText(display);
        inArray[i]->GetContentText(content);
        result.push_back({inArray[i]->StyleID(), display.ToStdString(), content.ToStdString()});
    }
    return result;
}

}   // namespace syntax_test
