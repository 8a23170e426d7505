// The definition of the language: the commands by number (name, theme,
// compiled prototype, flags, handler) read from "gram.8zsyntax" and the
// registration tables, the sorted themes, the control-flow keywords, the
// member functions of collections, the smart constants and the cooperative
// and preemptive jump tables through which every command call goes.
// Thread rule: built once on the main task inside Init, then only read by
// every process without locks.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "language/definition/V8ZMemberFunction.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VSmartConstants.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VMemoryBuffer.h"
#include "platform/core/VRefPtr.h"
#include "toolbox/VStr.h"

namespace ovak {

class ILanguageLocalization;
class V8ZDatabase_application;

// Command flags.
enum : uint32_t {
    kCommandFlag_Hidden = 1,
    kCommandFlag_ThreadSafe = 2,
    kCommandFlag_Undefined = 4,
    kCommandFlag_NeedsUI = 8,        // intercepted headless, OK set to false
    kCommandFlag_NeedsUIKeepOK = 16, // with 8: intercepted headless, OK untouched
};

// What the definition asks of the application (headless mode, the log of
// intercepted dialogs, the OK variable, parameters, language errors, the
// resources folder, the application's localization manager, the
// application's database object that smart constants are looked up for). The
// application installs its own at start-up; each missing one has the least
// default noted below.
struct VLanguageHost {
    bool (*fIsHeadless)() = nullptr;                                        // default: false
    void (*fLogInterceptedDialog)(runtime8zLink*, const VString&) = nullptr; // default: nothing
    void (*fSetOKVariable)(runtime8zLink*, bool) = nullptr;                 // default: nothing
    bool (*fGetStringParam)(runtime8zLink*, int, VString&) = nullptr;       // default: text value cells
    void (*fRaiseSyntaxError)(runtime8zLink*, int) = nullptr;               // default: "8ZRT" error
    bool (*fGetResourcesFolder)(VFilePath&) = nullptr;                      // default: none
    ILanguageLocalization* (*fGetApplicationLocalizationManager)() = nullptr;   // default: none
    V8ZDatabase_application* (*fGetApplicationDatabase)() = nullptr;           // default: none
};
void VLanguage_SetHost(const VLanguageHost& inHost);
const VLanguageHost& VLanguage_GetHost();
// The language errors as toolbox error codes (component "8ZRT").
[[nodiscard]] VError VLanguage_SyntaxErrorCode(int inNumber);

class V8ZLanguageCommand : public VObject, public IRefCountable {
public:
    V8ZLanguageCommand(int32_t inNumber, const VString& inName, uint64_t inTheme, uint32_t inFlags,
                       V8ZCommandHandler inHandler);
    ~V8ZLanguageCommand() override;

    // A referenced command, or the shared undefined command (retained) when
    // the prototype has neither parameters nor a name.
    static V8ZLanguageCommand* Create(int inNumber, const VString& inPrototype, unsigned inFlags,
                                      V8ZCommandHandler inHandler, const std::vector<VString>* inLocalizedNames);
    static V8ZLanguageCommand* GetUndefined();

    bool IsHidden() const;

    int32_t fNumber;
    uint64_t fTheme;
    uint32_t fFlags;
    VString fName;
    VMemoryBuffer<> fSyntax;
    VMemoryBuffer<> fGrammar;
    V8ZCommandHandler fHandler;
};

class VLegacyLanguage : public VObject {
public:
    VLegacyLanguage();
    ~VLegacyLanguage() override;
    VLegacyLanguage(const VLegacyLanguage&) = delete;
    VLegacyLanguage& operator=(const VLegacyLanguage&) = delete;

    static VLegacyLanguage sInstance;

    // The language of the current dialect, the one that text forms of
    // values (the true and false names) are read and written in. The first
    // language whose Init succeeds becomes current; a language that is
    // destroyed stops being current. SetCurrent replaces it (null clears).
    static VLegacyLanguage* GetCurrent();
    static void SetCurrent(VLegacyLanguage* inLanguage);

    [[nodiscard]] bool Init(ILanguageLocalization* inManager, bool inEnglishUS);
    [[nodiscard]] bool LoadCommandPrototypesFromFile(ILanguageLocalization* inManager, bool inLocalize);
    // The same from the prototype file's text (each line ending ends a line).
    void LoadCommandPrototypesFromText(const std::string& inUTF8, const std::vector<VString>* inLocalizedNames);
    [[nodiscard]] bool BuildThemas();
    [[nodiscard]] bool SortThemas();
    void BuildJumpTables();
    bool LoadSmartConstants();
    [[nodiscard]] bool LoadKeywords(ILanguageLocalization* inManager);

    void DeclareCommand(int inNumber, V8ZCommandHandler inHandler, unsigned inFlags);
    void DeclarePrivateCommand(int inNumber, const VString& inPrototype, V8ZCommandHandler inHandler,
                               unsigned inFlags);
    bool RegisterArrayMemberFunction(V8ZMemberFunctionHandler inFunction, const VString& inName,
                                     const VString& inPrototype);
    const V8ZMemberFunction* GetArrayMemberFunction(const VString& inName) const;

    V8ZLanguageCommand* GetCommand(int inNumber) const;
    int GetCommandCount() const { return int(fCommands.size()); }
    void GetCommandName(int inNumber, VString& outName) const;
    void GetCommandName(int inNumber, unsigned char* outName, unsigned long inSize) const;
    int FindCommandByName(const VString& inName) const;
    void FindAllCommand(const UniChar* inPattern, unsigned long inLength, bool inSQLBlock,
                        std::vector<VString>& outNames, bool inAll, bool inWithParentheses,
                        int inThreadSafety) const;
    const void* GetCommandPrototype(int inNumber) const;
    void GetCommandPrototypeHelp(int inNumber, VString& outText) const;

    int GetThemaCount() const { return int(fThemes.size()); }
    void GetNthThemaCommands(int inN, std::vector<int>& outCommands) const;
    void GetNthThemaName(int inN, VString& outName) const;
    void GetThemaNameByID(int inID, VString& outName) const;

    const VString& GetKeyword(unsigned char inKind) const;
    bool FindKeyword(const VString& inText, unsigned char* outKind) const;
    void FindAllKeywords(const UniChar* inPattern, unsigned long inLength, std::vector<VString>& outNames,
                         bool inAll) const;

    bool IsCommandThreadSafe(int inNumber) const;
    void GetJumpTable(bool inPreemptive, const V8ZCommandHandler** outTable, unsigned long* outCount) const;
    // The handler the cooperative jump table holds for command inNumber,
    // or null (outside the table or none).
    V8ZCommandHandler GetCooperativeHandler(int inNumber) const
    {
        // (One unsigned compare bounds the number on both sides.)
        const size_t index = size_t(uint32_t(inNumber) - 1u);
        return index < fCooperative.size() ? fCooperative[index] : nullptr;
    }
    // A number that changes whenever a command, its prototype or the jump
    // tables change; no two languages ever share one, so a caller that
    // checked a prototype under a generation can trust it while the
    // language it runs under still has that generation.
    uint64_t GetGeneration() const { return fGeneration; }
    uint32_t GetLanguageDialect() const;
    bool IsEnglishUS() const { return fEnglishUS; }
    const VString& GetSQLBlockOpeningName() const { return fSQLBegin; }
    const VString& GetSQLBlockClosingName() const { return fSQLEnd; }

    void GetConstants(V8ZDatabase_application* inDatabase, int inCommand, int inPosition, int inPreviousTheme,
                      int inPreviousConstant, VString& ioNames) const;
    const VSmartConstants* GetSmartConstants() const { return fSmartConstants.get(); }

    static VLegacyLanguage* CreateEnglishUS(ILanguageLocalization* inManager);
    // Initializes this language as the English (US) one, the command names
    // and keywords that code is written in; false when the definition
    // cannot be loaded. The application initializes sInstance so, which
    // then serves every caller that takes no language of its own.
    [[nodiscard]] bool InitEnglishUS(ILanguageLocalization* inManager);

    static void KitchenSink(runtime8zLink* inLink);
    static void KitchenSink_unsafe(runtime8zLink* inLink);
    static void KitchenSink_noHeadLess(runtime8zLink* inLink);
    static void KitchenSink_noHeadLess_noOK(runtime8zLink* inLink);
    static bool _CommandNameComparator(int inA, int inB);

    // The operator and punctuation texts.
    static const VStr<4> stseparateur, stfileleft, stfileright, stdate, stguill, stsousfile, stleftpar, strightpar,
        starrayleft, starrayright, stcomment, stlocalvar, sterror, starray, stassigne, stplus, stmoins, stmultiplie,
        stdivise, stpower, stinf, stsup, stegal, stfourche, stdif, stet, stou, stinfegal, stsupegal, sthomothoriz,
        sthomotverti, stpointeur, ststringleft, ststringright, stdivent, stmodulo, sttime, sttokenext, stglobglob,
        stxor, stnot, stshiftright, stshiftleft, stbitset, stbitclear, stbittest, stbegincomment, stendcomment;

    // The sixteen keywords in list order, with their token kinds.
    static constexpr int kKeywordCount = 16;
    static const unsigned char kKeywordKinds[kKeywordCount];
    static const char* const kEnglishKeywords[kKeywordCount];
    static constexpr const char* kNoThemeName = "!! COMMANDS WITH NO THEME !!";

private:
    struct NameLess {
        bool operator()(const VString& a, const VString& b) const { return a.CompareToString(b, false) == CR_SMALLER; }
    };
    struct Theme {
        int32_t fNumber;
        std::vector<int32_t> fCommands;
    };
    void _ReleaseCommands();
    // Gives the language a new generation (GetGeneration).
    void _Changed();
    void _SetSQLNames();
    void _RebuildKeywordIndex();

    std::vector<V8ZLanguageCommand*> fCommands;
    uint64_t fGeneration = 0;
    std::vector<V8ZCommandHandler> fCooperative;
    std::vector<V8ZCommandHandler> fPreemptive;
    std::map<VString, int32_t, NameLess> fNameIndex;
    std::vector<VString> fThemeNames;
    std::vector<Theme> fThemes;
    std::unique_ptr<VSmartConstants> fSmartConstants;
    std::vector<VString> fKeywords;
    std::map<VString, unsigned char, NameLess> fKeywordIndex;
    uint32_t fDialect = 1033;
    bool fEnglishUS = false;
    std::unordered_map<VString, std::unique_ptr<V8ZMemberFunction>, hash_VString, hash_VString::equal_to> fMemberFunctions{10};
    VString fSQLBegin;
    VString fSQLEnd;
};

}  // namespace ovak
