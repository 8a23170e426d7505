// The interpreter test harness (see InterpreterHarness.h).
#include "InterpreterHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>

#include "Sources/CoreRuntime/VCoreRuntime.h"
#include "database/V8ZDatabase.h"
#include "language/definition/V8ZConstantsManager.h"
#include "language/definition/V8ZMemberFunction.h"
#include "language/definition/VCommandRegistration.h"
#include "language/tokenizer/VCommandFilter.h"
#include "language/definition/V8ZPluginList.h"
#include "language/tokenizer/VLineTokenizer.h"
#include "values/context/VMethodInfo.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONImporter.h"
#include "values/Conversions.h"
#include "values/JSONMapping.h"
#include "values/ArrayElements.h"
#include "values/tokens/V8ZFormulaBuilder.h"

using namespace ovak;

namespace interp_test {

namespace {

// Answers the string-list requests with fixed texts. It holds no state, so one static object can
// serve the language for the whole test binary.
class Localization : public V8ZLocalizationManager {
public:
    // The output is emptied first, so a list other than 4 returns false and leaves no strings from
    // an earlier call.
    bool LocalizeGroupOfStringsWithAStrSharpID(int inList, std::vector<VString>& outStrings) const override
    {
        outStrings.clear();
        if (inList == 4)
            for (int i = 1; i <= 60; ++i)
                outStrings.push_back(VString("Theme"));
        return !outStrings.empty();
    }
    bool LocalizeStrSharpCode(int inList, int inIndex, VString& outText) const override
    {
        if (inList == 483 && inIndex >= 1) {
            // The form events' names: "Event 0" for item 1 and so on.
            outText = VString(("Event " + std::to_string(inIndex - 1)).c_str());
            return true;
        }
        // Indexes count from 1 while the keyword table counts from 0: index 1 reads entry 0, and
        // kKeywordCount reads the last entry. The range test must come before that read.
        if (inList != 34 || inIndex < 1 || inIndex > VLegacyLanguage::kKeywordCount)
            return false;
        outText = VLegacyLanguage::kEnglishKeywords[inIndex - 1];
        return true;
    }
};

Localization sLocalization;
// The harness now alive, set by its constructor and cleared by its destructor. The host callbacks
// are plain functions without captures and reach the harness through this pointer, so two
// harnesses must not live at the same time.
Harness* sCurrent = nullptr;
// Read by the host callback whenever it is asked, but a change reaches the language's jump tables
// only when the next harness is constructed.
bool sHeadless = true;
bool sLanguageHeadless = true;   // the choice the jump tables were built with

class FakeMethod : public VMethodInfo {
public:
    explicit FakeMethod(const VString& inName) : fName(inName) {}
    void GetName(VString& outName) const override { outName = fName; }
    bool IsVisible(bool) const override { return true; }
    bool Is8ZActionAllowed() const override { return false; }
    VString fName;
};

// The database given to the parser. Methods come from the names declared here; constants,
// plug-ins, localization and tables are borrowed pointers, which the tests keep alive and which
// are not deleted here.
class FakeDatabase : public V8ZDatabase {
public:
    std::set<std::string> fMethods;   // lower-case names
    // Method IDs (1 up) in the order the names were first declared, so that
    // code descriptors and the debugger name the methods by ID.
    std::vector<std::string> fMethodIDs;
    // The harness stands for a host database under development.
    bool IsDebuggerAllowed(int32_t) const override { return fDebuggerAllowed; }
    bool fDebuggerAllowed = true;
    // Compares in lower case and returns the position plus 1, or 0 for an unknown name. With "Foo"
    // and then "Bar" declared, "BAR" gives 2.
    int32_t GetMethodIDFromName(const VString& inName) const override
    {
        std::string n = inName.ToStdString();
        // The cast matters: tolower is undefined for negative values, which a plain char can hold
        // for bytes above 127.
        for (char& c : n)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        for (size_t i = 0; i < fMethodIDs.size(); ++i)
            if (fMethodIDs[i] == n)
                return int32_t(i + 1);
        return 0;
    }
    // The name handed back is the stored lower-case one, whereas RetainRunnableMethodInfo keeps
    // the caller's spelling. Both make a new object at each call, so pointers cannot be compared
    // to tell whether two methods are the same.
    VMethodInfo* RetainMethodInfo(int32_t inMethodID) const override
    {
        // Zero and negative IDs are refused before the conversion to size_t, where they would wrap
        // to huge values.
        if (inMethodID < 1 || size_t(inMethodID) > fMethodIDs.size())
            return nullptr;
        return new FakeMethod(VString(fMethodIDs[size_t(inMethodID - 1)].c_str()));
    }
    const V8ZConstantsManager* fConstants = nullptr;
    // While this is null, the table queries below answer null or 0, as for a database without
    // tables.
    const V8ZDatabase* fTables = nullptr;   // tables and fields, when set
    const V8ZPluginList* fPlugins = nullptr;
    V8ZLocalizationManager* fLocalization = nullptr;
    const V8ZPluginList* GetPluginList() const override { return fPlugins; }
    V8ZLocalizationManager* GetLocalizationManager() const override { return fLocalization; }
    bool WithDotSyntax() const override { return true; }
    VDB8ZTableProxy* GetCritHandle(short inTable) const override
    {
        return fTables != nullptr ? fTables->GetCritHandle(inTable) : nullptr;
    }
    short GetLastTableNo() const override { return fTables != nullptr ? fTables->GetLastTableNo() : 0; }
    short GetNextTableNo(short inTable) const override
    {
        return fTables != nullptr ? fTables->GetNextTableNo(inTable) : 0;
    }
    short FindTableNoByName(const VString& inName) const override
    {
        return fTables != nullptr ? fTables->FindTableNoByName(inName) : 0;
    }
    const V8ZConstantsManager* GetConstantsManager() const override { return fConstants; }
    VMethodInfo* RetainRunnableMethodInfo(const VString& inName) const override
    {
        std::string n = inName.ToStdString();
        for (char& c : n)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return fMethods.count(n) != 0 ? new FakeMethod(inName) : nullptr;
    }
};

bool ResourcesFolder(VFilePath& outPath)
{
    outPath = VFilePath(VString(OVAK_SOURCE_DIR "/app_resources/"));
    return true;
}

// Records the text of an intercepted dialog in the current harness, where a test can check it.
// With no harness alive the text is dropped.
void LogDialog(runtime8zLink*, const VString& inText)
{
    if (sCurrent != nullptr)
        sCurrent->fDialogs.push_back(inText.ToStdString());
}

}  // namespace

void SetHeadlessLanguage(bool inHeadless) { sHeadless = inHeadless; }

// Makes the language at the first call and returns the same object afterwards; it is not deleted.
// The host callbacks and the core commands are installed before Init, and handlers added later are
// brought in by BringLanguageUpToDate.
VLegacyLanguage* EnglishLanguage()
{
    static VLegacyLanguage* sLanguage = [] {
        VLanguageHost host;
        host.fGetResourcesFolder = &ResourcesFolder;
        host.fGetApplicationLocalizationManager = [] { return static_cast<ILanguageLocalization*>(&sLocalization); };
        host.fIsHeadless = [] { return sHeadless; };
        host.fLogInterceptedDialog = &LogDialog;
        host.fSetOKVariable = &SetCallOK;   // as the application does
        VLanguage_SetHost(host);
        InstallCoreRuntimeCommands();
        auto* language = new VLegacyLanguage();
        sLanguageHeadless = sHeadless;
        // A failed load is reported as a test failure, but the object is still returned, so
        // callers get a non-null pointer.
        if (!language->Init(&sLocalization, true))
            ADD_FAILURE() << "the language definition did not load";
        return language;
    }();
    return sLanguage;
}

namespace {

// The language is made once per test binary, at the first harness, but each
// suite installs its command themes and makes its headless choice in its own
// set-up, which may come after another suite made the language: the handlers
// added since, and a new choice, reach the language as if they had been
// there when it was made (the application installs everything first).
void BringLanguageUpToDate(VLegacyLanguage* inLanguage)
{
    // A different headless choice alone is enough to rebuild the jump tables, even if no handler
    // has changed.
    bool changed = sLanguageHeadless != sHeadless;
    // Leaves the command as it is when no handler was added, the number is unknown, the command is
    // flagged undefined, or the handler is already in place. The last case spares later harnesses
    // a needless rebuild.
    auto update = [&](int32_t inNumber, V8ZCommandHandler inAdded) {
        V8ZLanguageCommand* command = inLanguage->GetCommand(inNumber);
        if (inAdded == nullptr || command == nullptr || (command->fFlags & kCommandFlag_Undefined) != 0 ||
            command->fHandler == inAdded)
            return;
        command->fHandler = inAdded;
        changed = true;
    };
    for (const VCommandRow& row : GetCoreCommandRows())
        for (int32_t number = row.fFirst; number <= row.fLast; ++number)
            update(number, FindAddedCommandHandler(number));
    // This command is looked up among the private handlers first, then among the ordinary ones
    // under the same number.
    const VPrivateCommandRow& core = GetCoreRuntimePrivateCommandOfCoreTable();
    V8ZCommandHandler coreAdded = FindAddedPrivateCommandHandler(core.fNumber);
    update(core.fNumber, coreAdded != nullptr ? coreAdded : FindAddedCommandHandler(core.fNumber));
    for (const VPrivateCommandRow& row : GetPrivateCommandRows())
        update(row.fNumber, FindAddedPrivateCommandHandler(row.fNumber));
    // Member functions are registered by name if absent or if their function differs. This does
    // not set the changed flag, so it causes no rebuild by itself.
    for (const VMemberFunctionRow& row : GetMemberFunctionRows()) {
        V8ZMemberFunctionHandler added = FindAddedMemberFunction(row.fName);
        const V8ZMemberFunction* member = inLanguage->GetArrayMemberFunction(VString(row.fName));
        if (added != nullptr && (member == nullptr || member->GetFunction() != added))
            (void)inLanguage->RegisterArrayMemberFunction(added, VString(row.fName), VString(row.fPrototype));
    }
    if (changed) {
        inLanguage->BuildJumpTables();
        sLanguageHeadless = sHeadless;
    }
}

}   // namespace

// The order of members counts: the parser is built with the address of fDatabase, so the database
// must be constructed before it and destroyed after it.
struct Harness::Impl {
    FakeDatabase fDatabase;
    bool fHostSet = false;
    VTokenizerHost fSavedHost;
    CParser fParser{true, &fDatabase, false, EnglishLanguage(), CParser::kObjectSyntaxFromDatabase};
};

// The shared language is brought up to date before the parser, root and context are built on it.
// Clearing the error context keeps errors of an earlier test out of this one.
Harness::Harness()
{
    BringLanguageUpToDate(EnglishLanguage());
    fImpl = new Impl;
    fRoot = new VDBLanguageRoot(EnglishLanguage());
    fContext = new VDBLanguageContext_interpreted(fRoot);
    fContext->PushFrame(nullptr, VString("harness"));   // locals of code run outside methods
    sCurrent = this;
    VErrorContext::Current().Clear();
}

// Clearing sCurrent first makes callbacks during the teardown find no harness. The context goes
// before the root it was made from, and the tokenizer host is put back while fImpl still holds the
// saved copy.
Harness::~Harness()
{
    sCurrent = nullptr;
    if (fImpl->fHostSet)
        VTokenizer_SetHost(fImpl->fSavedHost);
    delete fContext;
    delete fRoot;
    delete fImpl;
    VErrorContext::Current().Clear();
}

// Set in two places: the database serves the parser, the root serves the running code.
void Harness::SetConstants(const V8ZConstantsManager* inConstants)
{
    fImpl->fDatabase.fConstants = inConstants;
    fRoot->SetConstantsManager(inConstants);
}

void Harness::SetPlugins(const V8ZPluginList* inPlugins)
{
    fImpl->fDatabase.fPlugins = inPlugins;
    // Only the first call saves and replaces the host. Saving again would store this harness's own
    // callback as the old host, and the destructor would then leave it installed.
    if (!fImpl->fHostSet) {
        // Plug-in commands are found in the application database, for the
        // tokenizer and the running code alike: this harness's database.
        fImpl->fSavedHost = VTokenizer_GetHost();
        fImpl->fHostSet = true;
        VTokenizerHost host = fImpl->fSavedHost;
        host.fGetApplicationDatabase = [] {
            return sCurrent != nullptr ? sCurrent->ApplicationDatabase() : static_cast<V8ZDatabase*>(nullptr);
        };
        VTokenizer_SetHost(host);
    }
}

V8ZDatabase* Harness::ApplicationDatabase() { return &fImpl->fDatabase; }

void Harness::SetDebuggerAllowed(bool inAllowed) { fImpl->fDatabase.fDebuggerAllowed = inAllowed; }

void Harness::SetLocalization(ovak::V8ZLocalizationManager* inLocalization)
{
    fImpl->fDatabase.fLocalization = inLocalization;
}

void Harness::SetTables(const V8ZDatabase* inTables)
{
    fImpl->fDatabase.fTables = inTables;
}

// Names differing only in case count as one method, and declaring a name again keeps its first ID.
void Harness::DeclareMethods(const std::vector<std::string>& inNames)
{
    for (const auto& name : inNames) {
        std::string n = name;
        for (char& c : n)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (fImpl->fDatabase.fMethods.insert(n).second)
            fImpl->fDatabase.fMethodIDs.push_back(n);
    }
}

// Turns each source line into one stored line and returns tokens that the caller must release.
// Methods named in the text should be declared beforehand, because the parser asks the database
// for them.
V8ZTokens* Harness::Tokenize(const std::string& inText)
{
    V8ZTokens* tokens = V8ZTokens::Create();
    std::istringstream in(inText);
    std::string line;
    bool inSQL = false;
    auto lower = [](std::string inText) {
        for (char& c : inText)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return inText;
    };
    while (std::getline(in, line)) {
        // Only leading spaces and tabs are removed. A block marker followed by a trailing space is
        // therefore not recognized below.
        size_t start = line.find_first_not_of(" \t");
        line = start == std::string::npos ? std::string() : line.substr(start);
        // The lines of a Begin SQL/End SQL block are SQL text, as the
        // method editor stores them: one SQL token a line.
        const std::string key = lower(line);
        // "End SQL" counts as a marker only inside a block; elsewhere the line goes to the parser
        // like any other.
        if (key == "begin sql" || (inSQL && key == "end sql")) {
            inSQL = key == "begin sql";
            V8ZFormulaBuilder b;
            EXPECT_TRUE(b.PutKeyword(inSQL ? beginSQL : endSQL));
            EXPECT_TRUE(tokens->AddLine(b.Create()));
            continue;
        }
        if (inSQL) {
            champoper t{};
            t.kind = codeSQL;
            EXPECT_TRUE(VStringToTokenString(VString(line.c_str()), t.payload + 2, 256)) << line;
            V8ZFormulaBuilder b;
            EXPECT_TRUE(b.Put(t));
            EXPECT_TRUE(tokens->AddLine(b.Create()));
            continue;
        }
        int32_t result = fImpl->fParser.Parse(nullptr, VString(line.c_str()), false, nullptr);
        // A line too long for one stored line tokenizes as a syntax error.
        EXPECT_TRUE(result == 0 || result == CParser::kParseLineTooLong) << "line: " << line.substr(0, 80);
        // The formula is added even after a too-long line, so stored lines keep the numbering of
        // the source text.
        calcrec** formula = fImpl->fParser.CreateFormula();
        EXPECT_TRUE(tokens->AddLine(formula));
    }
    return tokens;
}

void Harness::AddMethod(const std::string& inName, const std::string& inText)
{
    // Declared before tokenizing, so that the method's own text can call it by name.
    DeclareMethods({inName});
    V8ZTokens* tokens = Tokenize(inText);
    fRoot->AddMethod(VString(inName.c_str()), tokens);
    tokens->Release();
}

// Runs the text as a method called "main" and returns its error code, 0 for success. The context
// outlives the call, so a later Run sees the process variables an earlier one set.
int Harness::Run(const std::string& inText)
{
    V8ZTokens* tokens = Tokenize(inText);
    champvar_template<256> result;
    // Gives DisposeCV a valid kind to read even if the execution stores no result.
    result.fKind = CV_Undefined;
    fContext->SetError(0);
    int err = fContext->ExecuteTokens(tokens, VString("main"), 0, &result);
    DisposeCV(&result);
    tokens->Release();
    return err;
}

// Returns the variable's own cell, which still belongs to the context, or null if there is none.
// "<>vN" is looked up in scope 2 as the bytes 2, 'v', 'N'; "vN" in scope 1. A name may have at
// most 255 bytes, since its length takes one byte and the buffer holds 256.
const champvar_template<256>* Harness::Cell(const std::string& inName)
{
    bool inter = inName.rfind("<>", 0) == 0;
    std::string n = inter ? inName.substr(2) : inName;
    unsigned char pname[256];
    pname[0] = uint8_t(n.size());
    std::memcpy(pname + 1, n.data(), n.size());
    V8ZVariables::Entry* e = fContext->FindVariable(inter ? 2 : 1, pname, false);
    return e != nullptr ? &e->fValue : nullptr;
}

bool Harness::SetJSONValue(const std::string& inName, const VJSONValue& inValue)
{
    bool inter = inName.rfind("<>", 0) == 0;
    std::string n = inter ? inName.substr(2) : inName;
    unsigned char pname[256];
    pname[0] = uint8_t(n.size());
    std::memcpy(pname + 1, n.data(), n.size());
    champvar_template<256> cell{};
    cell.fKind = CV_Undefined;
    bool owns = false;
    if (VJSONValueToCV(inValue, cell, 0, &owns) != 0)
        return false;
    // On success the store takes over the cell's storage, so it must not be disposed here; on
    // failure it still belongs to this function.
    if (fContext->SetVariable(inter ? 2 : 1, pname, 0, &cell, kCVSetHandOver, nullptr, nullptr) != 0) {
        DisposeCV(&cell);
        return false;
    }
    return true;
}

bool Harness::SetJSON(const std::string& inName, const std::string& inJSON)
{
    VJSONValue value;
    if (VJSONImporter::ParseString(VString(inJSON.c_str()), value) != VE_OK)
        return false;
    return SetJSONValue(inName, value);
}

// A missing variable gives 0, so a test expecting 0 should also check Cell or Kind.
double Harness::Real(const std::string& inName)
{
    const champvar_template<256>* c = Cell(inName);
    double d = 0;
    if (c != nullptr)
        (void)CVToReal(*c, &d, true);
    return d;
}

std::string Harness::Text(const std::string& inName)
{
    const champvar_template<256>* c = Cell(inName);
    VString s;
    if (c != nullptr)
        (void)CVToString(*c, s);
    return s.ToStdString();
}

uint8_t Harness::Kind(const std::string& inName)
{
    const champvar_template<256>* c = Cell(inName);
    return c != nullptr ? c->fKind : 255;
}

// No conversion is made: a missing variable, or one of another kind such as a number, gives false.
bool Harness::Bool(const std::string& inName)
{
    const champvar_template<256>* c = Cell(inName);
    return c != nullptr && c->fKind == CV_Bool && c->fPayload[0] != 0;
}

}  // namespace interp_test
