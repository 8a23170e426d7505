// Reading and writing the boolean value as text through the command names
// of the current language (214 is the true value, 215 the false one).
#include "language/definition/detail/VBooleanText.h"

#include "language/definition/VLegacyLanguage.h"
#include "platform/mac/MacRoman.h"

using ovak::VLegacyLanguage;
using ovak::VString;

namespace {

constexpr int kTrueCommand = 214;
constexpr int kFalseCommand = 215;

// Gives false with an empty outName both when no language is current and when the command has no
// name.
bool boolText_Name(int inCommand, VString& outName)
{
    outName.Clear();
    const VLegacyLanguage* language = VLegacyLanguage::GetCurrent();
    if (language == nullptr)
        return false;
    language->GetCommandName(inCommand, outName);
    return !outName.IsEmpty();
}

}  // namespace

bool EvalBool(const VString& inText)
{
    VString name;
    if (!boolText_Name(kTrueCommand, name))
        return false;
    return inText.EqualToString(name, false);
}

void strbool(bool inFlag, unsigned char* outPString)
{
    if (outPString == nullptr)
        return;
    // Written before the look-up, so a missing language or name leaves a valid Pascal string of
    // length 0.
    outPString[0] = 0;
    VString name;
    if (boolText_Name(inFlag ? kTrueCommand : kFalseCommand, name))
        (void)VStringToMacPString(name, outPString, 81);
}

void evalbool(const unsigned char* inPString, char* outFlag)
{
    if (outFlag == nullptr)
        return;
    VString text;
    // Byte 0 is the length, the text follows. Null or unconvertible input becomes empty text,
    // which cannot match the non-empty name EvalBool compares with, so the flag is 0.
    if (inPString == nullptr || !MacStringToVString(inPString + 1, inPString[0], text))
        text.Clear();
    *outFlag = EvalBool(text) ? 1 : 0;
}
