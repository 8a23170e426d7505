// The command filter of user formulas, the check of stored tokenized lines,
// plug-in references inside tokens and the cutting of a call's first
// argument. The filter's command table is the one list of commands that a
// formula typed by an end user may call.
#include "language/tokenizer/VCommandFilter.h"

#include <cstring>
#include <string_view>

#include "language/definition/V8ZPluginList.h"
#include "language/definition/VLanguageNames.h"
#include "platform/core/VWildcard.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/definition/V8ZPluginList.h"
#include "values/tokens/V8ZFormulaBuilder.h"

using namespace ovak;

namespace {
VTokenizerHost sHost;
constexpr UniChar kFilterWildcard = kWildcardChar;
}  // namespace

void VTokenizer_SetHost(const VTokenizerHost& inHost) { sHost = inHost; }
const VTokenizerHost& VTokenizer_GetHost() { return sHost; }
V8ZDatabase* VTokenizer_GetApplicationDatabase()
{
    return sHost.fGetApplicationDatabase != nullptr ? sHost.fGetApplicationDatabase() : nullptr;
}

// Commands that a user formula may call (numbers of the language definition).
const int ACommandEnabler::sCmdEnabled[] = {
    1, 2, 3, 4, 8, 9, 94, 95, 98, 99, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 114,
    26, 27, 28, 33, 34, 90, 91, 97, 100, 101, 102, 178, 179, 180, 214, 215, 231, 232, 233, 234, 243, 244,
    275, 356, 360, 393, 458, 459, 463, 464, 519, 520, 524, 539, 676, 955, 1217, 1218, 1224, 1230, 1231, 1297,
};
const int ACommandEnabler::sCmdEnabledCount = int(sizeof(sCmdEnabled) / sizeof(sCmdEnabled[0]));
static_assert(sizeof(ACommandEnabler::sCmdEnabled) / sizeof(int) == 69, "the filter allows 69 commands");

bool ACommandEnabler::g_formulaEditorCompatibility2003 = false;
bool ACommandEnabler::g_formulaEditorAllowAllForSuperUser = false;

bool ACommandEnabler::Less::operator()(const VString& a, const VString& b) const
{
    return a.CompareToString(b, false) == CR_SMALLER;
}

// Exact order over the code units, so that names differing only in case stay apart.
bool VCheckNameLess::operator()(const VString& a, const VString& b) const
{
    return std::u16string_view(reinterpret_cast<const char16_t*>(a.GetCPointer()), size_t(a.GetLength())) <
           std::u16string_view(reinterpret_cast<const char16_t*>(b.GetCPointer()), size_t(b.GetLength()));
}

ACommandEnabler::ACommandEnabler() : fAllowedCommands(sCmdEnabled, sCmdEnabled + sCmdEnabledCount) {}

ACommandEnabler* ACommandEnabler::GetEnabler()
{
    static ACommandEnabler* sEnabler = new ACommandEnabler();
    return sEnabler;
}

bool ACommandEnabler::CanBypassCommandEnabler()
{
    if (VTokenizer_GetApplicationDatabase() == nullptr)
        return true;
    if (g_formulaEditorCompatibility2003)
        return true;
    if (!g_formulaEditorAllowAllForSuperUser)
        return false;
    if (sHost.fIsCurrentUserAdmin != nullptr && sHost.fIsCurrentUserAdmin())
        return true;
    return sHost.fIsCurrentUserDesigner != nullptr && sHost.fIsCurrentUserDesigner();
}

bool ACommandEnabler::IsCmdEnabled(int inNumber) const
{
    return CanBypassCommandEnabler() || fAllowedCommands.count(inNumber) != 0;
}

bool ACommandEnabler::IsMethodEnabled(const VString& inName) const
{
    if (CanBypassCommandEnabler())
        return true;
    for (const VString& pattern : fAllowedMethodPatterns) {
        if (MatchWildcard(inName, pattern))
            return true;
    }
    return fAllowedMethods.count(inName) != 0;
}

void ACommandEnabler::SetAllowedMethods(const std::vector<VString>& inNames)
{
    fAllowedMethods.clear();
    fAllowedMethodPatterns.clear();
    for (const VString& name : inNames) {
        if (name.FindUniChar(kFilterWildcard) > 0) {
            bool known = false;
            for (const VString& pattern : fAllowedMethodPatterns)
                known = known || pattern.EqualToStringRaw(name);
            if (!known)
                fAllowedMethodPatterns.push_back(name);
        } else {
            fAllowedMethods.insert(name);
        }
    }
}

void ACommandEnabler::GetAllowedMethods(std::vector<VString>& outNames) const
{
    outNames.assign(fAllowedMethods.begin(), fAllowedMethods.end());
    outNames.insert(outNames.end(), fAllowedMethodPatterns.begin(), fAllowedMethodPatterns.end());
}

namespace tokz_detail {

bool IsBinaryReference(const uchar* inTokenString, short* outID, short* outIndex)
{
    if (inTokenString == nullptr || inTokenString[0] != 5 || inTokenString[1] != 2)
        return false;
    short id, index;
    std::memcpy(&id, inTokenString + 2, 2);
    std::memcpy(&index, inTokenString + 4, 2);
    if (outID != nullptr)
        *outID = id;
    if (outIndex != nullptr)
        *outIndex = index;
    return true;
}

void MakeBinaryReference(uchar* outTokenString, short inID, short inIndex)
{
    outTokenString[0] = 5;
    outTokenString[1] = 2;
    std::memcpy(outTokenString + 2, &inID, 2);
    std::memcpy(outTokenString + 4, &inIndex, 2);
}

}  // namespace tokz_detail

namespace {

const V8ZPluginList* tokz_Plugins()
{
    V8ZDatabase* database = VTokenizer_GetApplicationDatabase();
    return database != nullptr ? GetLanguageNames().GetPluginList(*database) : nullptr;
}

// A 16-bit number read from digits (with an optional sign); false when the
// text holds anything else.
bool tokz_Short(const VString& inText, VIndex inFrom, VIndex inTo, short* outValue)
{
    int32_t value = 0;
    bool negative = false, digits = false;
    VIndex i = inFrom;
    if (i < inTo && (inText[i] == u'-' || inText[i] == u'+'))
        negative = inText[i++] == u'-';
    for (; i < inTo; ++i) {
        UniChar c = inText[i];
        if (c < u'0' || c > u'9')
            return false;
        digits = true;
        if (value < 100000)
            value = value * 10 + (c - u'0');
    }
    *outValue = short(negative ? -value : value);
    return digits;
}

}  // namespace

void calcexterntoken(uchar* outTokenString, short inCommand)
{
    outTokenString[0] = 0;
    const V8ZPluginList* plugins = tokz_Plugins();
    if (plugins == nullptr)
        return;
    for (int i = 0; i < plugins->GetPluginCount(); ++i) {
        const V8ZPluginInfo* info = plugins->GetPlugin(i);
        if (info == nullptr || inCommand <= info->fCommandOffset || inCommand > info->fCommandOffset + info->fCommandCount)
            continue;
        if (info->fID >= 10000 && info->fID <= 14999) {
            tokz_detail::MakeBinaryReference(outTokenString, short(info->fID), short(inCommand - info->fCommandOffset));
            return;
        }
        break;
    }
    VString name;
    plugins->GetPluginCommandName(inCommand, name);
    (void)VStringToTokenString(name, outTokenString, 32);
}

bool calctoeknextname(uchar* outTokenString, const VString& inText)
{
    VIndex semicolon = inText.FindUniChar(u';');
    short id = 0, index = 0;
    bool constant = false;
    if (semicolon <= 0) {
        (void)tokz_Short(inText, 0, inText.GetLength(), &id);
    } else {
        VIndex k = inText.FindUniChar(u'k');
        if (k <= 0)
            k = inText.FindUniChar(u'K');
        if (k > 0 && k < semicolon) {
            constant = true;
            (void)tokz_Short(inText, k, semicolon - 1, &id);
        } else {
            (void)tokz_Short(inText, 0, semicolon - 1, &id);
        }
        (void)tokz_Short(inText, semicolon, inText.GetLength(), &index);
    }
    tokz_detail::MakeBinaryReference(outTokenString, id, index);
    return constant;
}

int FindPluginCommandByTokenString(const uchar* inTokenString)
{
    const V8ZPluginList* plugins = tokz_Plugins();
    if (plugins == nullptr || inTokenString == nullptr)
        return 0;
    short id = 0, index = 0;
    if (!tokz_detail::IsBinaryReference(inTokenString, &id, &index)) {
        VString name;
        TokenStringToVString(inTokenString, name);
        return plugins->FindPluginCommandByName(name);
    }
    const V8ZPluginInfo* found = nullptr;
    for (int i = 0; i < plugins->GetPluginCount(); ++i) {
        const V8ZPluginInfo* info = plugins->GetPlugin(i);
        if (info != nullptr && info->fID == id)
            found = info;   // the last plug-in with that id wins
    }
    if (found == nullptr || found->fCommandOffset < 0 || index < 1 || index > found->fCommandCount)
        return 0;
    int command = found->fCommandOffset + index;
    return command <= plugins->GetPluginCommandCount() ? command : 0;
}

void calcexternname(VString& outName, const uchar* inTokenString)
{
    outName.Clear();
    if (inTokenString == nullptr)
        return;
    short id = 0, index = 0;
    if (!tokz_detail::IsBinaryReference(inTokenString, &id, &index)) {
        TokenStringToVString(inTokenString, outName);
        return;
    }
    int command = FindPluginCommandByTokenString(inTokenString);
    const V8ZPluginList* plugins = tokz_Plugins();
    if (command > 0 && plugins != nullptr) {
        plugins->GetPluginCommandName(command, outName);
        if (!outName.IsEmpty())
            return;
    }
    outName.AppendString(VLegacyLanguage::sttokenext);
    outName.AppendLong(id);
    outName.AppendString(VLegacyLanguage::stseparateur);
    outName.AppendLong(index);
    outName.AppendString(VLegacyLanguage::sttokenext);
}

namespace {

bool tokz_FieldExists(const VDB8ZTableProxy* inTable, short inField)
{
    const VLanguageNames& names = GetLanguageNames();
    return inTable != nullptr && inField >= 1 && inField <= names.GetFieldCount(*inTable) &&
           names.FieldExists(*inTable, inField);
}

int16_t tokz_CheckField(V8ZDatabase* inDatabase, const VDB8ZTableProxy* inTable, const champoper& inToken)
{
    short field, table, count;
    std::memcpy(&field, inToken.payload, 2);
    std::memcpy(&table, inToken.payload + 2, 2);
    std::memcpy(&count, inToken.payload + 4, 2);
    if (table < 0 || field < 0)
        return kCheckLineBadField;
    const VLanguageNames& names = GetLanguageNames();
    const VDB8ZTableProxy* base = inTable;
    if (table != 0) {
        base = inDatabase != nullptr && table <= names.GetLastTableNo(*inDatabase) ? names.GetTable(*inDatabase, table)
                                                                                   : nullptr;
        if (base == nullptr)
            return kCheckLineBadField;
        if (field != 0 && !tokz_FieldExists(base, field))
            return kCheckLineBadField;
    } else if (inTable != nullptr && field != 0 && !tokz_FieldExists(inTable, field)) {
        return kCheckLineBadField;
    }
    if (count <= 0 || base == nullptr)
        return 0;
    if (!tokz_FieldExists(base, field) || !names.IsFieldSubTable(base, field))
        return kCheckLineBadField;
    const VDB8ZTableProxy* sub = names.GetSubTable(*base, field);
    for (short i = 0; i < count && i < 5; ++i) {
        short step;
        std::memcpy(&step, inToken.payload + 6 + 2 * i, 2);
        if (sub == nullptr || step < 1 || step > names.GetFieldCount(*sub))
            return kCheckLineBadField;
        if (i + 1 < count)
            sub = names.IsFieldSubTable(sub, step) ? names.GetSubTable(*sub, step) : nullptr;
    }
    return 0;
}

}  // namespace

int16_t checkoneline(V8ZDatabase* inDatabase, const VDB8ZTableProxy* inTable, calcrec** inLine,
                     VCheckNames* ioNames, int inLineNumber, const VLegacyLanguage* inLanguage)
{
    if (inLanguage == nullptr)
        inLanguage = VLegacyLanguage::GetCurrent();
    const VLegacyLanguage& language = inLanguage != nullptr ? *inLanguage : VLegacyLanguage::sInstance;
    const int commandCount = language.GetCommandCount();
    short position = 0;
    champoper token;
    while (true) {
        getchamp(inLine, &token, &position);
        if (position < 0)
            return kCheckLineDamaged;
        if (token.kind == plusrien)
            return 0;
        if (token.kind > 51)
            return kCheckLineBadKind;
        switch (token.kind) {
            case operation:
                if (token.payload[0] > 24)
                    return kCheckLineBadOperator;
                break;
            case fonction: {
                short number;
                std::memcpy(&number, token.payload, 2);
                if (number > commandCount)
                    return kCheckLineBadCommand;
                break;
            }
            case constante: {
                uint8_t type = token.payload[0];
                if (type != 0 && type != 1 && type != 4 && type != 9 && type != 11 && type != 25)
                    return kCheckLineBadConstant;
                break;
            }
            case xcritere: {
                short count;
                std::memcpy(&count, token.payload + 4, 2);
                if (count > 5)
                    return 0;   // an unreadable path ends the check of the line
                int16_t result = tokz_CheckField(inDatabase, inTable, token);
                if (result != 0)
                    return result;
                break;
            }
            case variab: case localvar: case globglobvar: {
                if (ioNames == nullptr)
                    break;
                VString name;
                TokenStringToVString(token.payload, name);
                if (name.FindUniChar(u'.') > 0 || name.FindUniChar(u'[') > 0 || name.FindUniChar(u']') > 0) {
                    VString key = token.kind == localvar ? VString("$") : token.kind == globglobvar ? VString("<>") : VString();
                    key.AppendString(name);
                    bool known = false;
                    for (const auto& entry : *ioNames)
                        known = known || entry.first.EqualToStringRaw(key);
                    if (!known)
                        (*ioNames)[key] = inLineNumber;
                }
                break;
            }
            case parametre: {
                short number;
                std::memcpy(&number, token.payload, 2);
                if (number < -1)
                    return kCheckLineBadParameter;
                break;
            }
            default:
                break;
        }
    }
}

calcrec** ExtractFirstFunctionCallParameterFormula(calcrec** inFormula, short inPosition)
{
    V8ZFormulaBuilder builder;
    short position = inPosition;
    int depth = 0;
    bool copied = false;
    champoper token;
    while (true) {
        getchampWithComment(inFormula, &token, &position);
        if (token.kind == plusrien)
            break;
        if (depth == 0) {
            if (token.kind == pareng)
                depth = 1;
            continue;
        }
        if (depth == 1 && (token.kind == virgule || token.kind == parend))
            break;
        if (token.kind == pareng)
            ++depth;
        else if (token.kind == parend)
            --depth;
        if (!builder.Put(token))
            return nullptr;
        copied = true;
    }
    return copied ? builder.Create() : nullptr;
}
