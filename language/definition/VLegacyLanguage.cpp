// The language definition: reading the prototype file, the command table
// with its registrations, themes, keywords, look-ups by number and name, the
// substitute handlers and the two jump tables.
#include "language/definition/VLegacyLanguage.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <map>
#include <new>
#include <string>

#include "language/definition/V8ZMemberFunction.h"
#include "language/definition/detail/VListSyntaxAnalyser.h"
#include "language/definition/VSmartConstants.h"
#include "language/definition/VSyntTable.h"
#include "language/definition/ILanguageLocalization.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VWildcard.h"
#include <cstring>
#include "values/Conversions.h"
#include "values/VCommandNames.h"

namespace ovak {

namespace {

// A local static, so the host exists at its first use even when that use comes from another unit's
// static initializer. Each hook may be null, so callers test it before the call.
VLanguageHost& lang_Host()
{
    static VLanguageHost sHost;
    return sHost;
}

constexpr OsType kRuntimeComponent = FourCC("8ZRT");
constexpr int kNoImplementationError = 33;
constexpr int kNotThreadSafeError = -10530;
constexpr UniChar kWildcard = kWildcardChar;

// The host's hook receives the link and the plain number. Without a hook the number is wrapped
// into an error code and thrown, and the link is not used.
void lang_RaiseSyntaxError(runtime8zLink* inLink, int inNumber)
{
    if (lang_Host().fRaiseSyntaxError != nullptr) {
        lang_Host().fRaiseSyntaxError(inLink, inNumber);
        return;
    }
    (void)vThrowError(VLanguage_SyntaxErrorCode(inNumber));
}

bool lang_GetStringParam(runtime8zLink* inLink, int inIndex, VString& outText)
{
    if (lang_Host().fGetStringParam != nullptr)
        return lang_Host().fGetStringParam(inLink, inIndex, outText);
    // Parameters count from 1, so index 1 reads fParameters[0]. A null link, an index out of range
    // or a missing parameter array gives false with outText untouched.
    if (inLink == nullptr || inIndex < 1 || inIndex > inLink->fParameterCount || inLink->fParameters == nullptr)
        return false;
    const champvar_template<256>* cell = inLink->fParameters[inIndex - 1];
    if (cell == nullptr || cell->fSpare == 1)   // a reference: only the host can read it
        return false;
    return CVToString(*cell, outText);
}

bool lang_Like(const VString& inText, const UniChar* inPattern, unsigned long inLength)
{
    return MatchWildcard(inText.GetCPointer(), inText.GetLength(), inPattern, VIndex(inLength));
}

// The text is the command's name as the shared sInstance spells it, even when another definition
// is current. A null link counts as number 0, which has no name. The log is written before the OK
// variable is changed.
void lang_LogIntercepted(runtime8zLink* inLink, bool inSetOK)
{
    VLegacyLanguage& language = VLegacyLanguage::sInstance;
    int number = inLink != nullptr ? inLink->fCommandNumber : 0;
    VString message;
    language.GetCommandName(number, message);
    // For these four commands the line also carries the first parameter, as "name: text". If it
    // can't be read the failure is ignored and the line is logged all the same.
    if (number == 41 || number == 88 || number == 162 || number == 163) {
        VString first;
        (void)lang_GetStringParam(inLink, 1, first);
        message.AppendCString(": ");
        message.AppendString(first);
    }
    // Only the application knows its log of intercepted dialogs.
    if (lang_Host().fLogInterceptedDialog != nullptr)
        lang_Host().fLogInterceptedDialog(inLink, message);
    if (inSetOK && lang_Host().fSetOKVariable != nullptr)
        lang_Host().fSetOKVariable(inLink, false);
}

// Stands in for a missing prototype, so GetCommandPrototype can give its caller a readable address
// instead of null.
const uint8_t kNullPrototype[16] = {};

}  // namespace

// Replaces the whole set of hooks: one left null in inHost is dropped even if an earlier host had
// set it.
void VLanguage_SetHost(const VLanguageHost& inHost) { lang_Host() = inHost; }
const VLanguageHost& VLanguage_GetHost() { return lang_Host(); }
// The casts keep the bit pattern of a negative number: -10530 becomes 0xFFFFD6DE.
VError VLanguage_SyntaxErrorCode(int inNumber) { return MakeError(kRuntimeComponent, uint32_t(int32_t(inNumber))); }

// ---------------------------------------------------------------------------

V8ZLanguageCommand::V8ZLanguageCommand(int32_t inNumber, const VString& inName, uint64_t inTheme, uint32_t inFlags,
                                       V8ZCommandHandler inHandler)
    : fNumber(inNumber), fTheme(inTheme), fFlags(inFlags), fName(inName), fHandler(inHandler)
{
}

V8ZLanguageCommand::~V8ZLanguageCommand() = default;

// The reference made by new stays with the static pointer, so each slot that stores this object
// must retain it first and may then release it like an ordinary command. As it is shared, changing
// it for one slot would change it for all of them.
V8ZLanguageCommand* V8ZLanguageCommand::GetUndefined()
{
    // Shared by every slot without a definition; never destroyed.
    static V8ZLanguageCommand* sUndefined = new V8ZLanguageCommand(0, VString(), 0, kCommandFlag_Undefined, nullptr);
    return sUndefined;
}

// Does not return null: the caller gets one reference to release, either to a new command or to
// the shared undefined one. A line that yields neither a name nor a syntax entry gives the
// undefined one, and so does a failed allocation of the command.
V8ZLanguageCommand* V8ZLanguageCommand::Create(int inNumber, const VString& inPrototype, unsigned inFlags,
                                               V8ZCommandHandler inHandler,
                                               const std::vector<VString>* inLocalizedNames)
{
    VMemoryBuffer<> synt;
    VString name;
    unsigned long theme = 0;
    VMakeSYNT().CompilePrototype(inPrototype, synt, name, &theme);
    // The size is tested first, so that a table is not read from a buffer shorter than its header.
    const bool noEntries =
        synt.GetDataSize() < VSyntTable::kHeaderSize || VSyntTable(synt.GetDataPtr()).GetCount() == 0;
    if (noEntries && name.IsEmpty()) {
        V8ZLanguageCommand* undefined = GetUndefined();
        undefined->Retain();
        return undefined;
    }
    VMemoryBuffer<> gram;
    VMakeGRAM().CompilePrototype(inPrototype, gram);
    // Command n takes element n - 1, so command 214 reads element 213. A list that is too short or
    // an empty translation keeps the prototype's own name, and a command without a name stays
    // without one.
    if (inLocalizedNames != nullptr && !name.IsEmpty() && inNumber >= 1 &&
        inLocalizedNames->size() >= size_t(inNumber) && !(*inLocalizedNames)[size_t(inNumber - 1)].IsEmpty())
        name = (*inLocalizedNames)[size_t(inNumber - 1)];
    V8ZLanguageCommand* command = new (std::nothrow) V8ZLanguageCommand(inNumber, name, theme, inFlags, inHandler);
    if (command == nullptr) {
        V8ZLanguageCommand* undefined = GetUndefined();
        undefined->Retain();
        return undefined;
    }
    // The compiled bytes are moved, not copied; synt and gram are not used after this.
    command->fSyntax = std::move(synt);
    command->fGrammar = std::move(gram);
    return command;
}

bool V8ZLanguageCommand::IsHidden() const
{
    // The test for an empty name must come before fName[0] is read.
    return (fFlags & kCommandFlag_Hidden) != 0 || fName.IsEmpty() || fName[0] == u'_';
}

// ---------------------------------------------------------------------------

const unsigned char VLegacyLanguage::kKeywordKinds[kKeywordCount] = {16, 17, 18, 14, 15, 19, 20, 21,
                                                                      29, 30, 31, 32, 46, 47, 49, 50};
// Runs parallel to kKeywordKinds: index 0 "If" is kind 16, index 6 ":" is kind 20, index 13 "End
// for each" is kind 47. The localized keywords follow the same order, and FindAllKeywords picks by
// these positions, so the lists must change together.
const char* const VLegacyLanguage::kEnglishKeywords[kKeywordCount] = {
    "If",  "Else",    "End if", "While", "End while", "Case of",      "\x3a", "End case",
    "For", "End for", "Repeat", "Until", "For each",  "End for each", "Use",  "End Use"};

const VStr<4> VLegacyLanguage::stseparateur(";"), VLegacyLanguage::stfileleft("["),
    VLegacyLanguage::stfileright("]"), VLegacyLanguage::stdate("!"), VLegacyLanguage::stguill("\""),
    VLegacyLanguage::stsousfile("'"), VLegacyLanguage::stleftpar("("), VLegacyLanguage::strightpar(")"),
    VLegacyLanguage::starrayleft("{"), VLegacyLanguage::starrayright("}"), VLegacyLanguage::stcomment("//"),
    VLegacyLanguage::stlocalvar("$"), VLegacyLanguage::sterror("\u2022"), VLegacyLanguage::starray("\u00A7"),
    VLegacyLanguage::stassigne(":="), VLegacyLanguage::stplus("+"), VLegacyLanguage::stmoins("-"),
    VLegacyLanguage::stmultiplie("*"), VLegacyLanguage::stdivise("/"), VLegacyLanguage::stpower("^"),
    VLegacyLanguage::stinf("<"), VLegacyLanguage::stsup(">"), VLegacyLanguage::stegal("="),
    VLegacyLanguage::stfourche("\u00B1"), VLegacyLanguage::stdif("#"), VLegacyLanguage::stet("&"),
    VLegacyLanguage::stou("|"), VLegacyLanguage::stinfegal("<="), VLegacyLanguage::stsupegal(">="),
    VLegacyLanguage::sthomothoriz("*+"), VLegacyLanguage::sthomotverti("*|"), VLegacyLanguage::stpointeur("->"),
    VLegacyLanguage::ststringleft("[["), VLegacyLanguage::ststringright("]]"), VLegacyLanguage::stdivent("\\"),
    VLegacyLanguage::stmodulo("%"), VLegacyLanguage::sttime("?"), VLegacyLanguage::sttokenext("\u2018"),
    VLegacyLanguage::stglobglob("<>"), VLegacyLanguage::stxor("^|"), VLegacyLanguage::stnot("~"),
    VLegacyLanguage::stshiftright(">>"), VLegacyLanguage::stshiftleft("<<"), VLegacyLanguage::stbitset("?+"),
    VLegacyLanguage::stbitclear("?-"), VLegacyLanguage::stbittest("??"), VLegacyLanguage::stbegincomment("/*"),
    VLegacyLanguage::stendcomment("*/");

// Its constructor draws a number from sLanguageGenerations, which is defined further down. This
// works because an atomic with a constant initial value is initialized before any constructor runs
// at start-up.
VLegacyLanguage VLegacyLanguage::sInstance;

namespace {
std::atomic<VLegacyLanguage*> sCurrentLanguage{nullptr};

// The command names that the value texts of lower layers show.
void ll_FindCommandName(int inNumber, VString& outName)
{
    // With no current language outName keeps what it held before the call.
    if (VLegacyLanguage* language = VLegacyLanguage::GetCurrent())
        language->GetCommandName(inNumber, outName);
}
}  // namespace

// The acquire pairs with the release in SetCurrent and Init, so a thread that sees the pointer
// also sees the definition filled before it was published. Null until one of them has set it.
VLegacyLanguage* VLegacyLanguage::GetCurrent() { return sCurrentLanguage.load(std::memory_order_acquire); }

// The definition is not owned: it must outlive its use as the current one. Null is accepted and
// leaves no current language.
void VLegacyLanguage::SetCurrent(VLegacyLanguage* inLanguage)
{
    sCurrentLanguage.store(inLanguage, std::memory_order_release);
    // The finder asks for the current language at each call, so it needs no new installation when
    // the language changes.
    SetCommandNameFinder(&ll_FindCommandName);
}

namespace {
// Generations are drawn from one count for every language.
std::atomic<uint64_t> sLanguageGenerations{0};
}   // namespace

VLegacyLanguage::VLegacyLanguage() { _Changed(); }

// Since the count is shared, two definitions can't show the same generation, and a result
// remembered with one isn't mistaken for a result of another. Relaxed order is enough, because the
// number only has to be unique and orders no other data.
void VLegacyLanguage::_Changed() { fGeneration = sLanguageGenerations.fetch_add(1, std::memory_order_relaxed) + 1; }

VLegacyLanguage::~VLegacyLanguage()
{
    VLegacyLanguage* self = this;
    // Clears the current language only if it is this object, so deleting a second definition
    // leaves the current one in place. The local copy is needed because a failed exchange
    // overwrites its first argument.
    sCurrentLanguage.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    _ReleaseCommands();
}

void VLegacyLanguage::_ReleaseCommands()
{
    // Undefined slots are released too: each took its own reference when it was stored.
    for (V8ZLanguageCommand* command : fCommands)
        command->Release();
    fCommands.clear();
    _Changed();
}

// The order of steps matters. Theme names must exist before BuildThemas, prototypes before the
// handlers are declared, since DeclareCommand ignores numbers without a definition, and the
// handlers before BuildJumpTables copies them. A failure returns false but keeps what was loaded
// so far.
bool VLegacyLanguage::Init(ILanguageLocalization* inManager, bool inEnglishUS)
{
    fDialect = inManager != nullptr ? inManager->GetDialect() : 1033;
    fEnglishUS = inEnglishUS;
    bool result = false;
    // The loop runs once; a break skips the remaining steps but still reaches _SetSQLNames below.
    do {
        ILanguageLocalization* application = lang_Host().fGetApplicationLocalizationManager != nullptr
                                                 ? lang_Host().fGetApplicationLocalizationManager()
                                                 : nullptr;
        fThemeNames.clear();
        // Theme names are required: no application manager, a failed read or an empty list ends
        // the initialization. They come from the application's manager, not from inManager.
        if (application == nullptr || !application->LocalizeGroupOfStringsWithAStrSharpID(4, fThemeNames) ||
            fThemeNames.empty())
            break;
        // An English definition keeps the names of the prototype file; the others ask for
        // localized ones.
        if (!LoadCommandPrototypesFromFile(inManager, !inEnglishUS))
            break;
        DeclareCoreRuntimeCommands(this);
        DeclareCoreRuntimePrivateCommands(this);
        DeclareCoreRuntimeArrayMemberFunctions(this);
        if (!BuildThemas())
            break;
        BuildJumpTables();
        (void)LoadSmartConstants();
        // Keywords decide the final result, so a definition without them doesn't become current.
        result = LoadKeywords(inManager);
    } while (false);
    _SetSQLNames();
    if (result) {
        // The exchange succeeds only while no language is current. With sInstance already current,
        // a definition made by CreateEnglishUS initializes fully but does not take its place.
        VLegacyLanguage* none = nullptr;
        sCurrentLanguage.compare_exchange_strong(none, this, std::memory_order_acq_rel);
        SetCommandNameFinder(&ll_FindCommandName);
    }
    return result;
}

// Runs after a failed load too. Command 948 sits at index 947 and each name has its own size test,
// so a table of exactly 948 commands sets fSQLBegin and leaves fSQLEnd empty.
void VLegacyLanguage::_SetSQLNames()
{
    fSQLBegin.Clear();
    fSQLEnd.Clear();
    if (fCommands.size() >= 948)
        fSQLBegin = fCommands[947]->fName;
    if (fCommands.size() >= 949)
        fSQLEnd = fCommands[948]->fName;
}

// Fails when the resources folder or the file can't be had or read. Missing localized names are no
// failure: the prototypes' own names are used then.
bool VLegacyLanguage::LoadCommandPrototypesFromFile(ILanguageLocalization* inManager, bool inLocalize)
{
    std::vector<VString> localized;
    bool withLocalized = false;
    if (inLocalize && inManager != nullptr)
        withLocalized = inManager->LocalizeGroupOfStringsWithAStrSharpID(8, localized);
    VFilePath folderPath;
    if (lang_Host().fGetResourcesFolder == nullptr || !lang_Host().fGetResourcesFolder(folderPath))
        return false;
    VFolder folder(folderPath);
    VFile file(folder, VString("gram.8zsyntax"));
    if (!file.Exists())
        return false;
    VMemoryBuffer<> content;
    if (file.GetContent(content) != VE_OK)
        return false;
    // Built with an explicit size, because the file's bytes carry no terminating null.
    std::string text(static_cast<const char*>(content.GetDataPtr()), content.GetDataSize());
    LoadCommandPrototypesFromText(text, withLocalized ? &localized : nullptr);
    return true;
}

// Line n defines command n, so a blank line counts and becomes an undefined slot. Name index,
// themes and jump tables are not refreshed here; Init does that in its later steps.
void VLegacyLanguage::LoadCommandPrototypesFromText(const std::string& inUTF8,
                                                    const std::vector<VString>* inLocalizedNames)
{
    std::vector<V8ZLanguageCommand*> table;
    size_t pos = 0;
    int number = 0;
    while (pos < inUTF8.size() || (pos == inUTF8.size() && number == 0 && !inUTF8.empty())) {
        size_t end = inUTF8.find_first_of("\r\n", pos);
        // For "a\r\nb" the first pass finds end 1, steps over CR to 2 and over LF to 3; the second
        // reads "b" with end 4, the size, and leaves the loop. That gives two commands, with no
        // empty one between them.
        if (end == std::string::npos)
            end = inUTF8.size();
        std::string line = inUTF8.substr(pos, end - pos);
        // One line ending: CR, LF, or CR followed by LF.
        pos = end;
        if (pos < inUTF8.size() && inUTF8[pos] == '\r')
            ++pos;
        if (end < inUTF8.size() && inUTF8[end] == '\r' && pos < inUTF8.size() && inUTF8[pos] == '\n')
            ++pos;
        else if (end < inUTF8.size() && inUTF8[end] == '\n')
            ++pos;
        ++number;
        // A line of blanks alone has no first character and becomes an empty string, hence an
        // undefined command.
        size_t first = line.find_first_not_of(" \t");
        size_t last = line.find_last_not_of(" \t");
        line = first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
        // Created without flags and handler; DeclareCommand adds both later.
        table.push_back(V8ZLanguageCommand::Create(number, VString(std::string_view(line)), 0, nullptr,
                                                   inLocalizedNames));
        if (end == inUTF8.size())
            break;
    }
    // The new table is complete before the old commands are released. The release already changes
    // the generation, and the second change marks the filled table.
    _ReleaseCommands();
    fCommands = std::move(table);
    _Changed();
}

void VLegacyLanguage::DeclareCommand(int inNumber, V8ZCommandHandler inHandler, unsigned inFlags)
{
    if (inNumber < 1 || inNumber > int(fCommands.size()))
        return;
    V8ZLanguageCommand* command = fCommands[size_t(inNumber - 1)];
    // An undefined slot holds the shared object, so a handler set here would appear in every other
    // empty slot.
    if ((command->fFlags & kCommandFlag_Undefined) != 0)
        return;
    command->fHandler = inHandler;
    // Flags are added to those already set, so declaring a command again can't clear one.
    command->fFlags |= inFlags;
    _Changed();
}

// Unlike DeclareCommand this makes the command itself and may lengthen the table. With 10 commands
// and number 13, slots 11 to 13 are filled with the undefined command, then 13 is replaced. A
// number below 1 is ignored.
void VLegacyLanguage::DeclarePrivateCommand(int inNumber, const VString& inPrototype, V8ZCommandHandler inHandler,
                                            unsigned inFlags)
{
    if (inNumber < 1)
        return;
    while (int(fCommands.size()) < inNumber) {
        V8ZLanguageCommand* undefined = V8ZLanguageCommand::GetUndefined();
        undefined->Retain();
        fCommands.push_back(undefined);
    }
    // The hidden flag is added for every private command, which keeps it out of themes and name
    // lists while its name can still be looked up.
    V8ZLanguageCommand* command =
        V8ZLanguageCommand::Create(inNumber, inPrototype, inFlags | kCommandFlag_Hidden, inHandler, nullptr);
    // The old reference is given back before the slot is overwritten; the new command's first
    // reference passes to the table.
    fCommands[size_t(inNumber - 1)]->Release();
    fCommands[size_t(inNumber - 1)] = command;
    _Changed();
    if (!command->fName.IsEmpty())
        fNameIndex[command->fName] = inNumber;
}

// Registering a name again replaces the earlier function and ends the life of pointers obtained
// for it.
bool VLegacyLanguage::RegisterArrayMemberFunction(V8ZMemberFunctionHandler inFunction, const VString& inName,
                                                  const VString& inPrototype)
{
    fMemberFunctions[inName] = std::make_unique<V8ZMemberFunction>(inFunction, inName, inPrototype);
    return true;
}

// The definition keeps ownership of the result. Null means no function has that name.
const V8ZMemberFunction* VLegacyLanguage::GetArrayMemberFunction(const VString& inName) const
{
    auto it = fMemberFunctions.find(inName);
    return it != fMemberFunctions.end() ? it->second.get() : nullptr;
}

// Sorts commands into themes and fills the name index in one pass. Hidden commands enter the index
// but no theme. An exception is caught and reported as false.
bool VLegacyLanguage::BuildThemas()
{
    try {
        fThemes.clear();
        std::vector<Theme> themes;
        // Position t holds theme t + 1, so a command of theme 3 goes to themes[2].
        for (size_t t = 0; t < fThemeNames.size(); ++t)
            themes.push_back({int32_t(t + 1), {}});
        std::vector<int32_t> noTheme;
        for (const V8ZLanguageCommand* command : fCommands) {
            // Number 0 marks the shared undefined command, which has no place in the index.
            if (command->fName.IsEmpty() || command->fNumber == 0)
                continue;
            // When two commands share a name, the one later in the table wins.
            fNameIndex[command->fName] = command->fNumber;
            if (command->IsHidden())
                continue;
            // Theme 0 and numbers beyond the known names go to the group without a theme instead
            // of being lost.
            if (command->fTheme >= 1 && command->fTheme <= fThemeNames.size())
                themes[size_t(command->fTheme - 1)].fCommands.push_back(command->fNumber);
            else
                noTheme.push_back(command->fNumber);
        }
        // The names after the first build keep one trailing no-theme name.
        if (fThemeNames.empty() || !(fThemeNames.back() == VString(kNoThemeName)))
            fThemeNames.push_back(VString(kNoThemeName));
        // The group's number is the position of the last name: with 20 themes loaded the added
        // name is the 21st and the group gets number 21.
        themes.insert(themes.begin(), Theme{int32_t(fThemeNames.size()), std::move(noTheme)});
        fThemes = std::move(themes);
    } catch (...) {
        return false;
    }
    return SortThemas();
}

// Being static it has no definition at hand and reads names from sInstance. Equal names give false
// both ways, as a sort requires.
bool VLegacyLanguage::_CommandNameComparator(int inA, int inB)
{
    VString a, b;
    sInstance.GetCommandName(inA, a);
    sInstance.GetCommandName(inB, b);
    return a.CompareToString(b, true) == CR_SMALLER;
}

bool VLegacyLanguage::SortThemas()
{
    try {
        // Empty themes go, so the positions that GetNthThemaCommands accepts all lead to at least
        // one command.
        std::erase_if(fThemes, [](const Theme& t) { return t.fCommands.empty(); });
        // Names are read from this definition: it holds the same numbers as
        // the shared one, whose comparator the sort would otherwise use.
        auto byName = [this](int a, int b) {
            VString na, nb;
            GetCommandName(a, na);
            GetCommandName(b, nb);
            return na.CompareToString(nb, true) == CR_SMALLER;
        };
        // The stable sort keeps commands with equal names in their earlier order.
        for (Theme& theme : fThemes)
            std::stable_sort(theme.fCommands.begin(), theme.fCommands.end(), byName);
        // Relies on the no-theme name being last in fThemeNames, as BuildThemas leaves it.
        const int32_t noTheme = int32_t(fThemeNames.size());
        // Named themes by name; the group of commands without a theme last.
        std::stable_sort(fThemes.begin(), fThemes.end(), [this, noTheme](const Theme& a, const Theme& b) {
            // If exactly one of the two is the group without a theme, a comes first when b is that
            // group.
            if ((a.fNumber == noTheme) != (b.fNumber == noTheme))
                return b.fNumber == noTheme;
            return fThemeNames[size_t(a.fNumber - 1)].CompareToString(fThemeNames[size_t(b.fNumber - 1)], false) ==
                   CR_SMALLER;
        });
    } catch (...) {
        return false;
    }
    return true;
}

// Entry i of both tables serves command i + 1. The tables copy handlers and flags, so they must be
// built again after a declaration to show its effect.
void VLegacyLanguage::BuildJumpTables()
{
    bool headless = lang_Host().fIsHeadless != nullptr && lang_Host().fIsHeadless();
    _Changed();
    fCooperative.assign(fCommands.size(), nullptr);
    fPreemptive.assign(fCommands.size(), nullptr);
    for (size_t i = 0; i < fCommands.size(); ++i) {
        const V8ZLanguageCommand* command = fCommands[i];
        uint32_t flags = command->fFlags;
        V8ZCommandHandler headlessSubstitute = nullptr;
        // The keep-OK flag is tested first, so a command with both flags leaves the OK variable
        // alone.
        if (headless && (flags & kCommandFlag_NeedsUIKeepOK) != 0)
            headlessSubstitute = &KitchenSink_noHeadLess_noOK;
        else if (headless && (flags & kCommandFlag_NeedsUI) != 0)
            headlessSubstitute = &KitchenSink_noHeadLess;
        // Without a handler both tables raise the missing-implementation error, and neither the
        // headless nor the thread-safety flag is regarded.
        if (command->fHandler == nullptr) {
            fCooperative[i] = &KitchenSink;
            fPreemptive[i] = &KitchenSink;
            continue;
        }
        fCooperative[i] = headlessSubstitute != nullptr ? headlessSubstitute : command->fHandler;
        // Thread safety outranks the headless substitute here. A headless command that needs the
        // UI and isn't thread-safe is logged in a cooperative process but raises error -10530 in a
        // preemptive one.
        if ((flags & kCommandFlag_ThreadSafe) == 0)
            fPreemptive[i] = &KitchenSink_unsafe;
        else
            fPreemptive[i] = headlessSubstitute != nullptr ? headlessSubstitute : command->fHandler;
    }
}

// Hands out the table itself, not a copy: the pointer holds until BuildJumpTables runs again. An
// empty table gives null and 0, and either output may be null.
void VLegacyLanguage::GetJumpTable(bool inPreemptive, const V8ZCommandHandler** outTable,
                                   unsigned long* outCount) const
{
    const std::vector<V8ZCommandHandler>& table = inPreemptive ? fPreemptive : fCooperative;
    if (outTable != nullptr)
        *outTable = table.empty() ? nullptr : table.data();
    if (outCount != nullptr)
        *outCount = table.size();
}

// Reports true even without a resources folder. The old constants are dropped first, so
// GetConstants then adds nothing.
bool VLegacyLanguage::LoadSmartConstants()
{
    fSmartConstants.reset();
    VFilePath folderPath;
    if (lang_Host().fGetResourcesFolder == nullptr || !lang_Host().fGetResourcesFolder(folderPath))
        return true;
    VFolder folder(folderPath);
    VFile file(folder, VString("smart constants.xml"));
    fSmartConstants.reset(VSmartConstants::CreateFromFile(&file));
    return true;
}

bool VLegacyLanguage::LoadKeywords(ILanguageLocalization* inManager)
{
    fKeywords.assign(kKeywordCount, VString());
    fKeywordIndex.clear();
    for (int k = 0; k < kKeywordCount; ++k) {
        // Strings count from 1, so keyword index 6 asks for string 7. One missing keyword empties
        // the whole list, so a mixed set is not kept, and the index stays empty.
        if (inManager == nullptr || !inManager->LocalizeStrSharpCode(34, k + 1, fKeywords[size_t(k)])) {
            fKeywords.assign(kKeywordCount, VString());
            return false;
        }
    }
    _RebuildKeywordIndex();
    return true;
}

// Must follow every change of fKeywords, or FindKeyword would go on matching the old texts.
void VLegacyLanguage::_RebuildKeywordIndex()
{
    fKeywordIndex.clear();
    for (int k = 0; k < kKeywordCount && k < int(fKeywords.size()); ++k)
        fKeywordIndex[fKeywords[size_t(k)]] = kKeywordKinds[k];
}

// Kind 23 has no row in the keyword table and answers with the end-of-comment mark. An unknown
// kind gives a static empty text, so the reference is valid in that case too.
const VString& VLegacyLanguage::GetKeyword(unsigned char inKind) const
{
    static const VString sEmpty;
    if (inKind == 23)
        return stendcomment;
    for (int k = 0; k < kKeywordCount && k < int(fKeywords.size()); ++k) {
        if (kKeywordKinds[k] == inKind)
            return fKeywords[size_t(k)];
    }
    return sEmpty;
}

bool VLegacyLanguage::FindKeyword(const VString& inText, unsigned char* outKind) const
{
    // Matched as command names are, through the index's ordering: a
    // keyword is read whatever the case of its letters ("End use", "end if").
    auto it = fKeywordIndex.find(inText);
    // An unknown text leaves outKind unchanged.
    if (it == fKeywordIndex.end())
        return false;
    if (outKind != nullptr)
        *outKind = it->second;
    return true;
}

void VLegacyLanguage::FindAllKeywords(const UniChar* inPattern, unsigned long inLength,
                                      std::vector<VString>& outNames, bool inAll) const
{
    // Positions in the keyword table: If, While, Case of, the colon, For, Repeat, For each and
    // Use. The others, such as Else, Until and the End forms, are not offered.
    static const int kOpening[] = {0, 3, 5, 6, 8, 10, 12, 14};
    for (int k : kOpening) {
        if (k >= int(fKeywords.size()))
            break;
        if (lang_Like(fKeywords[size_t(k)], inPattern, inLength)) {
            outNames.push_back(fKeywords[size_t(k)]);
            // Counts the names already in outNames too: called with two present, it stops at the
            // first match.
            if (!inAll && outNames.size() > 2)
                return;
        }
    }
}

// The pointer is not retained and holds while the table keeps the command. An undefined slot gives
// the shared undefined command, not null, so callers that care must test its flag.
V8ZLanguageCommand* VLegacyLanguage::GetCommand(int inNumber) const
{
    if (inNumber < 1 || inNumber > int(fCommands.size()))
        return nullptr;
    return fCommands[size_t(inNumber - 1)];
}

void VLegacyLanguage::GetCommandName(int inNumber, VString& outName) const
{
    const V8ZLanguageCommand* command = GetCommand(inNumber);
    if (command == nullptr)
        outName.Clear();
    else
        outName = command->fName;
}

// Writes a Pascal string. With inSize 16 at most 15 bytes follow the length byte, and a longer
// name is cut. A failed conversion leaves length 0.
void VLegacyLanguage::GetCommandName(int inNumber, unsigned char* outName, unsigned long inSize) const
{
    if (outName == nullptr || inSize == 0)
        return;
    outName[0] = 0;
    VString name;
    GetCommandName(inNumber, name);
    std::string bytes;
    if (!name.ToBlock(bytes, VTC_MacOSAnsi))
        return;
    // One byte of the buffer goes to the length, and a length byte can count no further than 255.
    size_t length = std::min<size_t>({bytes.size(), size_t(inSize - 1), 255});
    outName[0] = static_cast<unsigned char>(length);
    std::copy_n(bytes.data(), length, outName + 1);
}

// A name with the wildcard character is matched against the index one by one, and the first hit in
// index order is returned. Other names are looked up directly. 0 means none, as commands count
// from 1.
int VLegacyLanguage::FindCommandByName(const VString& inName) const
{
    bool wildcard = false;
    for (VIndex i = 0; i < inName.GetLength(); ++i)
        wildcard = wildcard || inName[i] == kWildcard;
    if (wildcard) {
        for (const auto& [name, number] : fNameIndex) {
            if (lang_Like(name, inName.GetCPointer(), inName.GetLength()))
                return number;
        }
        return 0;
    }
    auto it = fNameIndex.find(inName);
    return it != fNameIndex.end() ? it->second : 0;
}

// Goes through the table by command number, not by name. Names are appended, and without inAll the
// search ends once outNames holds more than two, those of earlier calls included.
void VLegacyLanguage::FindAllCommand(const UniChar* inPattern, unsigned long inLength, bool inSQLBlock,
                                     std::vector<VString>& outNames, bool inAll, bool inWithParentheses,
                                     int inThreadSafety) const
{
    for (const V8ZLanguageCommand* command : fCommands) {
        // Inside an SQL block only command 949 is offered, the one whose name is kept in fSQLEnd.
        if (inSQLBlock && command->fNumber != 949)
            continue;
        if (command->IsHidden() || (command->fFlags & kCommandFlag_Undefined) != 0)
            continue;
        bool safe = (command->fFlags & kCommandFlag_ThreadSafe) != 0;
        // 0 accepts all commands, 1 only thread-safe ones and 2 only the others; another value
        // accepts none.
        if ((inThreadSafety == 1 && !safe) || (inThreadSafety == 2 && safe) || inThreadSafety < 0 ||
            inThreadSafety > 2)
            continue;
        if (!lang_Like(command->fName, inPattern, inLength))
            continue;
        VString name = command->fName;
        if (inWithParentheses) {
            // "()" unless the command takes nothing or one optional argument.
            const VSyntTable synt(
                command->fSyntax.GetDataSize() >= VSyntTable::kHeaderSize ? command->fSyntax.GetDataPtr() : nullptr);
            VSyntEntry first;
            // Two or more entries get parentheses even if all are optional. A single entry gets
            // them only when it is a real, required parameter; no entry gets none.
            bool takesParameters = synt.GetCount() >= 2;
            if (synt.GetCount() == 1 && synt.GetEntry(1, first))
                takesParameters = first.fKind != kSynt_Nothing && first.fOptional == 0;
            if (takesParameters)
                name.AppendCString("()");
        }
        outNames.push_back(name);
        if (!inAll && outNames.size() > 2)
            return;
    }
}

// The address points into the command's own bytes, so it must not be kept after the command table
// is replaced.
const void* VLegacyLanguage::GetCommandPrototype(int inNumber) const
{
    const V8ZLanguageCommand* command = GetCommand(inNumber);
    if (command == nullptr || (command->fFlags & kCommandFlag_Undefined) != 0 || command->fSyntax.IsEmpty())
        return kNullPrototype;
    return command->fSyntax.GetDataPtr();
}

void VLegacyLanguage::GetCommandPrototypeHelp(int inNumber, VString& outText) const
{
    outText.Clear();
    ILanguageLocalization* manager = lang_Host().fGetApplicationLocalizationManager != nullptr
                                         ? lang_Host().fGetApplicationLocalizationManager()
                                         : nullptr;
    if (manager == nullptr)
        return;
    VString key("cmd");
    key.AppendLong(inNumber);
    // Command 214 uses the key "cmd214". Only an English definition goes on: the help text comes
    // from the application's language, so its leading name is exchanged for this definition's own.
    if (!manager->LocalizeStringWithKey(key, outText) || !fEnglishUS)
        return;
    std::u16string text = outText.ToU16String();
    // The name ends at the first "(" or "{", whichever comes earlier. In "Nom{(a)}" the brace is
    // at 3 and the parenthesis at 4, so the cut is at 3 and "{(a)}" is kept behind the new name.
    size_t end = text.find(u'(');
    size_t brace = text.find(u'{');
    if (brace != std::u16string::npos && (end == std::u16string::npos || brace < end))
        end = brace;
    // Without parameters the name ends before the result arrow, whose leading space is kept. With
    // no arrow either, the whole text is replaced.
    if (end == std::u16string::npos)
        end = text.find(u" -> ");
    if (end == std::u16string::npos)
        end = text.size();
    VString name;
    GetCommandName(inNumber, name);
    std::u16string replaced = name.ToU16String() + text.substr(end);
    outText = VString(replaced.c_str());
}

// inN is the position after sorting, from 1, not the theme number a command carries. A position
// out of range gives an empty list.
void VLegacyLanguage::GetNthThemaCommands(int inN, std::vector<int>& outCommands) const
{
    outCommands.clear();
    if (inN < 1 || inN > int(fThemes.size()))
        return;
    outCommands.assign(fThemes[size_t(inN - 1)].fCommands.begin(), fThemes[size_t(inN - 1)].fCommands.end());
}

void VLegacyLanguage::GetNthThemaName(int inN, VString& outName) const
{
    outName.Clear();
    if (inN < 1 || inN > int(fThemes.size()))
        return;
    // Translates the sorted position into the theme's number, by which the names are stored.
    GetThemaNameByID(fThemes[size_t(inN - 1)].fNumber, outName);
}

// The highest valid number is that of the group without a theme, whose name BuildThemas adds at
// the end.
void VLegacyLanguage::GetThemaNameByID(int inID, VString& outName) const
{
    outName.Clear();
    if (inID >= 1 && inID <= int(fThemeNames.size()))
        outName = fThemeNames[size_t(inID - 1)];
}

bool VLegacyLanguage::IsCommandThreadSafe(int inNumber) const
{
    const V8ZLanguageCommand* command = GetCommand(inNumber);
    return command != nullptr && (command->fFlags & kCommandFlag_ThreadSafe) != 0;
}

// Only French (1036) is told apart, and not for an English definition; a dialect such as 1031 is
// answered as 1033.
uint32_t VLegacyLanguage::GetLanguageDialect() const { return !fEnglishUS && fDialect == 1036 ? 1036 : 1033; }

void VLegacyLanguage::GetConstants(V8ZDatabase_application* inDatabase, int inCommand, int inPosition,
                                   int inPreviousTheme, int inPreviousConstant, VString& ioNames) const
{
    // Plug-in commands (0x10000 and above) are answered by the plug-in's own
    // file; without loaded plug-ins they get no answer.
    if (inCommand >= 0x10000 || fSmartConstants == nullptr)
        return;
    fSmartConstants->GetConstants(inDatabase, inCommand, inPosition, inPreviousTheme, inPreviousConstant, ioNames);
}

// The caller owns the result and deletes it. On failure the half-filled object is deleted here and
// null returned.
VLegacyLanguage* VLegacyLanguage::CreateEnglishUS(ILanguageLocalization* inManager)
{
    auto* language = new VLegacyLanguage();
    if (!language->InitEnglishUS(inManager)) {
        delete language;
        return nullptr;
    }
    return language;
}

// Tries the resources of dialect 1033 first, then falls back on the given manager with the
// built-in English keywords.
bool VLegacyLanguage::InitEnglishUS(ILanguageLocalization* inManager)
{
    if (inManager != nullptr) {
        ILanguageLocalization* english = inManager->RetainLocalizationManagerForDialect(1033);
        if (english != nullptr) {
            bool ok = Init(english, true);
            // Can be released at once, because Init uses the manager during the call and keeps
            // only its dialect number.
            english->Release();
            if (ok)
                return true;
        }
    }
    // Starts again from the beginning, replacing what a failed first try left. The manager must
    // still supply all keywords, though they are overwritten below, so a null manager fails here.
    if (!Init(inManager, true))
        return false;
    for (int k = 0; k < kKeywordCount; ++k)
        fKeywords[size_t(k)] = VString(kEnglishKeywords[k]);
    // LoadKeywords indexed the localized texts, so the index is made anew for the English ones.
    _RebuildKeywordIndex();
    return true;
}

void VLegacyLanguage::KitchenSink(runtime8zLink* inLink) { lang_RaiseSyntaxError(inLink, kNoImplementationError); }

// The negative number takes the same path as a syntax error number; a host's hook gets it
// unchanged.
void VLegacyLanguage::KitchenSink_unsafe(runtime8zLink* inLink) { lang_RaiseSyntaxError(inLink, kNotThreadSafeError); }

// Returns without an error, so the method goes on, but the OK variable is set to false if the host
// can set it.
void VLegacyLanguage::KitchenSink_noHeadLess(runtime8zLink* inLink) { lang_LogIntercepted(inLink, true); }

void VLegacyLanguage::KitchenSink_noHeadLess_noOK(runtime8zLink* inLink) { lang_LogIntercepted(inLink, false); }

// ---------------------------------------------------------------------------

void do_nop(runtime8zLink*) {}

// Raises the same error as KitchenSink, but is a handler in its own right, so BuildJumpTables
// still applies the flags: in a preemptive process a row without the thread-safe flag raises
// -10530 instead of 33.
void VLanguage_NotYetAvailable(runtime8zLink* inLink) { lang_RaiseSyntaxError(inLink, kNoImplementationError); }

void VLanguage_MemberNotYetAvailable(VJSONArray*, runtime8zLink* inLink)
{
    lang_RaiseSyntaxError(inLink, kNoImplementationError);
}

namespace {

struct AddedHandlers {
    std::map<int32_t, V8ZCommandHandler> fCommands;
    std::map<int32_t, V8ZCommandHandler> fPrivateCommands;
    std::map<std::string, V8ZMemberFunctionHandler> fMembers;
};

// A local static, so other units can add handlers from their static initializers, whatever the
// order in which units are initialized.
AddedHandlers& Added()
{
    static AddedHandlers sAdded;
    return sAdded;
}

// An added handler comes before the one in the row, and the result is not null, so a declared
// command doesn't fall under the null case of BuildJumpTables.
V8ZCommandHandler HandlerOr(V8ZCommandHandler inAdded, V8ZCommandHandler inRow)
{
    if (inAdded != nullptr)
        return inAdded;
    return inRow != nullptr ? inRow : &VLanguage_NotYetAvailable;
}

}  // namespace

// For a repeated number the last entry wins. The map is read when the commands are declared, so an
// entry added later has no effect until they are declared again. A null handler counts as none.
void AddCommandHandlers(std::span<const VCommandHandlerEntry> inHandlers)
{
    for (const VCommandHandlerEntry& entry : inHandlers)
        Added().fCommands[entry.fNumber] = entry.fHandler;
}

void AddPrivateCommandHandlers(std::span<const VCommandHandlerEntry> inHandlers)
{
    for (const VCommandHandlerEntry& entry : inHandlers)
        Added().fPrivateCommands[entry.fNumber] = entry.fHandler;
}

void AddMemberFunctions(std::span<const VMemberFunctionEntry> inFunctions)
{
    // The name is copied into the key, so it need not outlive the call, but it must not be null.
    for (const VMemberFunctionEntry& entry : inFunctions)
        Added().fMembers[entry.fName] = entry.fFunction;
}

V8ZCommandHandler FindAddedCommandHandler(int32_t inNumber)
{
    auto found = Added().fCommands.find(inNumber);
    return found != Added().fCommands.end() ? found->second : nullptr;
}

V8ZCommandHandler FindAddedPrivateCommandHandler(int32_t inNumber)
{
    auto found = Added().fPrivateCommands.find(inNumber);
    return found != Added().fPrivateCommands.end() ? found->second : nullptr;
}

// Names are compared byte for byte, so the case of the letters counts.
V8ZMemberFunctionHandler FindAddedMemberFunction(const char* inName)
{
    auto found = Added().fMembers.find(inName);
    return found != Added().fMembers.end() ? found->second : nullptr;
}

void DeclareCoreRuntimeCommands(VLegacyLanguage* inLanguage)
{
    for (const VCommandRow& row : GetCoreCommandRows()) {
        // Both ends are included: a row from 10 to 12 declares three commands, and each number
        // looks for its own added handler, so one command of a run can be replaced alone.
        for (int32_t number = row.fFirst; number <= row.fLast; ++number)
            inLanguage->DeclareCommand(number, HandlerOr(FindAddedCommandHandler(number), row.fHandler), row.fFlags);
    }
    // The private command of the core table: its theme may install the
    // handler either way, as a command or as a private command.
    const VPrivateCommandRow& row = GetCoreRuntimePrivateCommandOfCoreTable();
    V8ZCommandHandler added = FindAddedPrivateCommandHandler(row.fNumber);
    // The private map is asked first, so it wins when both hold the number.
    if (added == nullptr)
        added = FindAddedCommandHandler(row.fNumber);
    inLanguage->DeclarePrivateCommand(row.fNumber, VString(row.fPrototype), HandlerOr(added, row.fHandler),
                                      row.fFlags);
}

void DeclareCoreRuntimePrivateCommands(VLegacyLanguage* inLanguage)
{
    // Each row compiles its prototype and may lengthen the command table, so this must come before
    // the themes and jump tables are built.
    for (const VPrivateCommandRow& row : GetPrivateCommandRows())
        inLanguage->DeclarePrivateCommand(row.fNumber, VString(row.fPrototype),
                                          HandlerOr(FindAddedPrivateCommandHandler(row.fNumber), row.fHandler),
                                          row.fFlags);
}

void DeclareCoreRuntimeArrayMemberFunctions(VLegacyLanguage* inLanguage)
{
    for (const VMemberFunctionRow& row : GetMemberFunctionRows()) {
        // The added function is preferred, then the row's own, then the one that raises the
        // missing-implementation error, so the member is registered with code in each case.
        V8ZMemberFunctionHandler function = FindAddedMemberFunction(row.fName);
        if (function == nullptr)
            function = row.fFunction != nullptr ? row.fFunction : &VLanguage_MemberNotYetAvailable;
        (void)inLanguage->RegisterArrayMemberFunction(function, VString(row.fName), VString(row.fPrototype));
    }
}

}  // namespace ovak
