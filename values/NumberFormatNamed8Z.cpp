// Resolving the display format attached to a value: named formats ("|name")
// from the database's formats and filters list, localized formats (":list,
// item", the database's string), and formats written with
// neutral separators ("." and ",") rewritten into the settings' ones when
// the database's setting asks for it. The number format engine calls this
// for "|" formats; form objects and the string conversion command call it
// before formatting.
#include <string>

#include "values/VFilterValues.h"
#include "values/context/VApplicationDatabases.h"
#include "platform/core/VIntlMgr.h"
#include "toolbox/tasks/VPreferences.h"
#include "platform/core/VValues.h"
#include "platform/mac/MacRoman.h"
#include "toolbox/VBagKey.h"
#include "values/ChampVar.h"
#include "values/NumberFormat8Z.h"
#include "values/VLocalizedReference8Z.h"

using ovak::UniChar;
using ovak::V8ZDatabase;
using ovak::VIndex;
using ovak::VString;

namespace {

constexpr int kRealKind = 5;

// The database setting that number formats are written with neutral
// separators (read here so that this layer does not need the settings
// key table of the application; the same path, name and default).
bool nf_NeutralSeparators(V8ZDatabase* inDatabase)
{
    static const ovak::StBagKeyWithDefault<bool, ovak::VBoolean> sKey("kestrune/database/misc",
                                                                       "period_and_commas_in_numerics", true);
    ovak::VPreferences* settings = ovak::GetApplicationDatabaseSettings(inDatabase);
    return settings != nullptr ? settings->GetValue(sKey) : sKey.GetDefault();
}

VString nf_Separator(bool inDecimal)
{
    const ovak::VIntlMgr* mgr = ovak::VIntlMgr::GetDefaultMgr();
    VString sep = mgr != nullptr ? (inDecimal ? mgr->GetDecimalSeparator() : mgr->GetThousandSeparator()) : VString();
    if (sep.IsEmpty())
        sep = VString(inDecimal ? "." : ",");
    return sep;
}

bool nf_OpensDigits(UniChar c)
{
    return c == ' ' || c == uni_section || c == uni_zeroforce || c == uni_diese || c == uni_space || c == uni_star;
}

// Rewrites "." and "," where they stand for the decimal point and the
// thousands mark; a fraction part and the literal text after it, up to the
// next section, are copied unchanged.
VString nf_LocalizeSeparators(const VString& inFormat)
{
    const VString decimal = nf_Separator(true);
    const VString thousands = nf_Separator(false);
    std::u16string out;
    const auto* units = reinterpret_cast<const char16_t*>(inFormat.GetCPointer());
    const size_t count = size_t(inFormat.GetLength());
    bool flag = true;
    for (size_t i = 0; i < count; ++i) {
        const UniChar c = units[i];
        if (flag && c == ',') {
            out.append(reinterpret_cast<const char16_t*>(thousands.GetCPointer()), size_t(thousands.GetLength()));
        } else if (flag && c == '.') {
            out.append(reinterpret_cast<const char16_t*>(decimal.GetCPointer()), size_t(decimal.GetLength()));
            while (i + 1 < count) {
                out.push_back(units[++i]);
                if (units[i] == uni_section)
                    break;
            }
            flag = true;
        } else {
            out.push_back(c);
            flag = nf_OpensDigits(c);
        }
    }
    return VString(reinterpret_cast<const UniChar*>(out.data()), VIndex(out.size()));
}

V8ZDatabase* nf_ContextDatabase(VDBLanguageContext* inContext)
{
    return inContext != nullptr ? ovak::GetApplicationDatabase() : nullptr;
}

}  // namespace

void transformat_sub(VDBLanguageContext* inContext, V8ZDatabase* inDatabase, VString& ioFormat, int inValueKind)
{
    if (inDatabase == nullptr || ioFormat.IsEmpty() || ioFormat[0] < 32)
        return;
    if (ioFormat[0] == '|' && ioFormat.GetLength() >= 2) {
        VString name(ioFormat.GetCPointer() + 1, ioFormat.GetLength() - 1);
        VString value;
        if (!ovak::vf_GetFilterValue(inDatabase, name, value))
            value.Clear();
        ioFormat = value;
        if (ioFormat.IsEmpty())
            return;
    }
    // ":" list "," item names a localized format of the database.
    if (inContext != nullptr)
        getstrstr(inDatabase, inContext, ioFormat);
    if ((inValueKind == kRealKind || IsNumericalKind(static_cast<unsigned char>(inValueKind))) &&
        nf_NeutralSeparators(inDatabase))
        ioFormat = nf_LocalizeSeparators(ioFormat);
}

void transformat(VDBLanguageContext* inContext, VString& ioFormat, int inValueKind)
{
    transformat_sub(inContext, nf_ContextDatabase(inContext), ioFormat, inValueKind);
}

void transformat(VDBLanguageContext* inContext, unsigned char* ioPFormat, int inValueKind)
{
    if (ioPFormat == nullptr || ioPFormat[0] == 0 || ioPFormat[1] < 32)
        return;
    VString format;
    if (!MacStringToVString(ioPFormat + 1, ioPFormat[0], format))
        return;
    transformat(inContext, format, inValueKind);
    (void)VStringToMacPString(format, ioPFormat, 81);
}

VString findstyle(const VString& inFormat)
{
    V8ZDatabase* database = ovak::GetApplicationDatabase();
    if (ovak::vf_CountFilters(database) == 0)
        return VString();
    VString format = inFormat;
    transformat_sub(nullptr, database, format, kRealKind);
    return format;
}

void findstyle(unsigned char* outPString, const unsigned char* inPFormat)
{
    if (outPString == nullptr)
        return;
    outPString[0] = 0;
    VString format;
    if (inPFormat == nullptr || !MacStringToVString(inPFormat + 1, inPFormat[0], format))
        return;
    (void)VStringToMacPString(findstyle(format), outPString, 256);
}

// The "|" formats of the number format engine: resolved through the
// database of the context, empty without a context or without formats.
VString nf_ResolveNamedFormat(VDBLanguageContext* inContext, const VString& inFormat)
{
    V8ZDatabase* database = nf_ContextDatabase(inContext);
    if (ovak::vf_CountFilters(database) == 0)
        return VString();
    VString format = inFormat;
    transformat_sub(inContext, database, format, kRealKind);
    return format;
}
