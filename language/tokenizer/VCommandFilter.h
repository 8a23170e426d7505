// The command filter of user formulas (which commands and project methods a
// formula typed by an end user may call), the structural check of stored
// tokenized lines, the plug-in command references inside tokens and the
// cutting of a call's first argument out of a formula. The tokenizer
// consults the filter and turns a refused name into an `errchar` token.
// Thread rule: the filter is made on first use and read without locks; its
// method lists change only from the process that publishes them.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "values/tokens/TokenFormat.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"

class V8ZTokens;

namespace ovak {
class V8ZDatabase;
class VDB8ZTableProxy;
class VPreferences;
class VLegacyLanguage;
}  // namespace ovak

// What the tokenizer asks of the application: the open host database and
// the current user. Each missing one answers "none" or false.
struct VTokenizerHost {
    ovak::V8ZDatabase* (*fGetApplicationDatabase)() = nullptr;
    bool (*fIsCurrentUserAdmin)() = nullptr;
    bool (*fIsCurrentUserDesigner)() = nullptr;
};
void VTokenizer_SetHost(const VTokenizerHost& inHost);
const VTokenizerHost& VTokenizer_GetHost();
ovak::V8ZDatabase* VTokenizer_GetApplicationDatabase();

class ACommandEnabler : public ovak::VObject {
public:
    ~ACommandEnabler() override = default;

    static ACommandEnabler* GetEnabler();
    static void UpdateFromSettings(const ovak::VPreferences* inSettings);
    static bool CanBypassCommandEnabler();

    bool IsCmdEnabled(int inNumber) const;
    bool IsMethodEnabled(const ovak::VString& inName) const;
    void SetAllowedMethods(const std::vector<ovak::VString>& inNames);
    void GetAllowedMethods(std::vector<ovak::VString>& outNames) const;

    static bool g_formulaEditorCompatibility2003;
    static bool g_formulaEditorAllowAllForSuperUser;
    static const int sCmdEnabled[];
    static const int sCmdEnabledCount;

protected:
    ACommandEnabler();

private:
    struct Less {
        bool operator()(const ovak::VString& a, const ovak::VString& b) const;
    };
    std::set<int32_t> fAllowedCommands;
    std::set<ovak::VString, Less> fAllowedMethods;
    std::vector<ovak::VString> fAllowedMethodPatterns;
};

// Check results of a stored line.
enum : int16_t {
    kCheckLineDamaged = 32700,
    kCheckLineBadCommand = 32701,
    kCheckLineBadKind = 32702,
    kCheckLineBadOperator = 32703,
    kCheckLineBadConstant = 32704,
    kCheckLineBadField = 32705,
    kCheckLineBadParameter = 32706,
    kCheckLineMissing = 32707,
};

// Variable names that clash with object notation, with the line of each.
struct VCheckNameLess {
    bool operator()(const ovak::VString& a, const ovak::VString& b) const;
};
typedef std::map<ovak::VString, int, VCheckNameLess> VCheckNames;

// Checks one stored line against the language and the database's structure;
// names (may be null) collects variable names that clash with object
// notation, with the line where each was first met.
int16_t checkoneline(ovak::V8ZDatabase* inDatabase, const ovak::VDB8ZTableProxy* inTable, calcrec** inLine,
                     VCheckNames* ioNames, int inLineNumber,
                     const ovak::VLegacyLanguage* inLanguage = nullptr);

// Checks every line of a method (all lines, so that names collects every
// clashing name); the code of the first line that failed, whose 1-based
// number goes to failedLine (0 when none). Null tokens give 32707.
int16_t checkmethodlines(ovak::V8ZDatabase* inDatabase, const ovak::VDB8ZTableProxy* inTable,
                         const V8ZTokens* inTokens, int* outFailedLine, VCheckNames* ioNames,
                         const ovak::VLegacyLanguage* inLanguage = nullptr);

// Plug-in references inside token strings (length 5, byte 2, id, index).
void calcexterntoken(uchar* outTokenString, short inCommand);
bool calctoeknextname(uchar* outTokenString, const ovak::VString& inText);
void calcexternname(ovak::VString& outName, const uchar* inTokenString);
int FindPluginCommandByTokenString(const uchar* inTokenString);

// The tokens of the first argument of the call starting at inPosition, as a
// new formula owned by the caller; null when there are none.
calcrec** ExtractFirstFunctionCallParameterFormula(calcrec** inFormula, short inPosition);

namespace tokz_detail {
// Whether a token string is a binary reference; its id and index.
bool IsBinaryReference(const uchar* inTokenString, short* outID, short* outIndex);
void MakeBinaryReference(uchar* outTokenString, short inID, short inIndex);
}  // namespace tokz_detail
