// Localized-string references (see VLocalizedReference8Z.h): the parts read
// as numbers or variables, the string asked of the database through the
// database layer's answers.
#include "values/VLocalizedReference8Z.h"

#include "platform/core/VString.h"
#include "values/NumberFormat8Z.h"
#include "values/context/VDatabaseAccess.h"
#include "values/datasources/VDataSources.h"

using ovak::UniChar;
using ovak::VIndex;
using ovak::VString;

namespace {

constexpr UniChar kLocRefLozenge = 0x25CA;

// A part names a variable unless it starts as a number does.
bool locref_IsVariableName(const VString& inText)
{
    if (inText.IsEmpty())
        return false;
    const UniChar c = inText[0];
    return !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == ' ');
}

}   // namespace

// GetUniChar and GetSubString count from 1, whereas [] counts from 0. A "◊abc" of length 4 takes 3
// characters from position 2, and "<>abc" of length 5 takes 3 from position 3; both give "abc"
// with scope 2. A prefix with nothing after it is kept as the name, with scope 1.
void RemoveLozengeFromVariableName(const VString& inName, VString& outName, uint8_t& outScope)
{
    outName = inName;
    outScope = 1;
    const VIndex length = inName.GetLength();
    if (length >= 2 && inName.GetUniChar(1) == kLocRefLozenge) {
        inName.GetSubString(2, length - 1, outName);
        outScope = 2;
    } else if (length >= 3 && inName.GetUniChar(1) == '<' && inName.GetUniChar(2) == '>') {
        inName.GetSubString(3, length - 2, outName);
        outScope = 2;
    }
}

// Turns one part into a number, with 0 standing for every failure; getstrstr then treats 0 as no
// reference.
int16_t analstrstr(VDBLanguageContext* inContext, const VString& inText)
{
    VString name;
    uint8_t scope = 1;
    RemoveLozengeFromVariableName(inText, name, scope);
    // Numeric parts need no context, so they are handled before it is tested.
    if (!locref_IsVariableName(name))
        return int16_t(int32_t(EvalReal(inText, '.')));
    if (inContext == nullptr)
        return 0;
    VDataSource_variable variable(inContext, scope, name, 0);
    int16_t value = 0;
    if (variable.GetWord(value) != 0)
        return 0;
    return value;
}

void getstrstr(ovak::V8ZDatabase* inDatabase, VDBLanguageContext* inContext, VString& ioText)
{
    const VIndex length = ioText.GetLength();
    if (length < 3 || ioText[0] != ':')
        return;
    // The comma after the second character and before the end.
    VIndex comma = 0;
    // The bounds leave at least one character on each side of the comma. In ":15,3" the comma is
    // at index 3, so the parts are "15" and "3".
    for (VIndex i = 2; i < length - 1 && comma == 0; ++i)
        if (ioText[i] == ',')
            comma = i;
    if (comma == 0)
        return;
    const int16_t list = analstrstr(inContext, VString(ioText.GetCPointer() + 1, comma - 1));
    const int16_t item = analstrstr(inContext, VString(ioText.GetCPointer() + comma + 1, length - comma - 1));
    if (list == 0 || item == 0)
        return;
    // A separate result keeps ioText unchanged when the lookup fails.
    VString text;
    if (VDatabaseAccess::Get().LocalizeStrSharpCode(inDatabase, list, item, text))
        ioText = text;
}

void getstrstr(VDBLanguageContext* inContext, VString& ioText)
{
    // A null context leaves the text alone here, while the overload above still resolves numeric
    // parts without one.
    if (inContext == nullptr)
        return;
    getstrstr(VDatabaseAccess::Get().GetHostDatabase(), inContext, ioText);
}
