// Display formats of form objects: format texts and coded formats in the
// one 256-byte token string the records keep.
#include "forms/records/VDisplayFormat.h"

#include <cstring>

#include "platform/mac/MacRoman.h"

void ClearDisplayFormat(BinaryUnion& outFormat) { std::memset(outFormat.bytes, 0, sizeof outFormat.bytes); }

void CopyDisplayFormat(const BinaryUnion& inFrom, BinaryUnion& outTo)
{
    std::memcpy(outTo.bytes, inFrom.bytes, sizeof outTo.bytes);
}

bool DisplayFormatIsCoded(const BinaryUnion& inFormat)
{
    return inFormat.bytes[0] == kDisplayFormat_CodedTag && inFormat.bytes[1] == 0;
}

bool DisplayFormatIsString(const BinaryUnion& inFormat)
{
    if (DisplayFormatIsCoded(inFormat))
        return false;
    uint8_t code = inFormat.bytes[1];
    return !(inFormat.bytes[0] == 1 && (code < 32 || (code >= 101 && code <= 131)));
}

void DisplayFormatToVString(const BinaryUnion& inFormat, ovak::VString& outText)
{
    outText.Clear();
    if (inFormat.bytes[0] == 0 || DisplayFormatIsCoded(inFormat))
        return;
    // Mac Roman converts every byte; a failure leaves the text empty.
    (void)MacStringToVString(inFormat.bytes + 1, inFormat.bytes[0], outText);
}

void VStringToDisplayFormat(const ovak::VString& inText, BinaryUnion& outFormat)
{
    ClearDisplayFormat(outFormat);
    // The conversion cuts a longer text to what the Pascal string holds.
    (void)VStringToMacPString(inText, outFormat.bytes, sizeof outFormat.bytes);
}

void MakeCodedDisplayFormat(uint8_t inValueKind, uint8_t inCode, bool inBlankIfNull, BinaryUnion& outFormat)
{
    ClearDisplayFormat(outFormat);
    outFormat.bytes[0] = kDisplayFormat_CodedTag;
    outFormat.bytes[1] = 0;
    outFormat.bytes[2] = inBlankIfNull ? 1 : 0;
    outFormat.bytes[3] = inCode;
    outFormat.bytes[4] = inValueKind;
}
