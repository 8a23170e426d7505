// The conversions between the short and the extended callback block: the
// 8-bit strings and text of the short block in the legacy character set,
// the UTF-16 strings and inline text of the extended one, by the bits of a
// conversion mask.
#include <algorithm>
#include <cstring>

#include "platform/core/VString.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "plugins/detail/CallbackSelectors.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "toolbox/VInlineString.h"

namespace ovak {

static_assert(sizeof(VInlineString) == sizeof(EightZInlineString), "one layout of the inline text");

namespace {

constexpr size_t kUniNameUnits = 256;      // uniName, with its NUL
constexpr size_t kUniName2Units = 82;      // what uniName2 takes from shortString, with its NUL
constexpr size_t kNameBytes = 256;         // name: length byte and 255 bytes
constexpr size_t kShortStringBytes = 82;   // shortString: length byte and 81 bytes

// A Pascal string of the legacy set into a UTF-16 field, NUL-terminated,
// cut to the field.
void PascalToUni(const unsigned char* inPascal, uint16_t* outUnits, size_t inCapacity)
{
    VString text;
    if (!MacStringToVString(inPascal + 1, inPascal[0], text))
        text.Clear();
    const size_t length = std::min(size_t(text.GetLength()), inCapacity - 1);
    if (length > 0)
        std::memcpy(outUnits, text.GetCPointer(), length * sizeof(uint16_t));
    outUnits[length] = 0;
}

// A UTF-16 field up to its NUL, or to its end when it has none.
VString UniText(const uint16_t* inUnits, size_t inCapacity)
{
    size_t length = 0;
    while (length < inCapacity && inUnits[length] != 0)
        ++length;
    return VString(reinterpret_cast<const UniChar*>(inUnits), VIndex(length));
}

// A text into a NUL-terminated field of the legacy set of inBytes bytes
// (cut to inBytes - 1).
void ToCString(const VString& inText, unsigned char* outBytes, size_t inBytes)
{
    unsigned char pascal[256] = {};
    (void)VStringToMacPString(inText, pascal, std::min(inBytes, sizeof pascal));
    std::memcpy(outBytes, pascal + 1, pascal[0]);
    outBytes[pascal[0]] = 0;
}

void EmptyInline(EightZInlineString& outText)
{
    outText.fLength = 0;
    outText.fString = nullptr;
    outText.fMaxLength = 0;
    outText.fTag = VInlineString::NextTag();
}

// The legacy text of a handle (its whole size) as an inline text.
void HandleToInline(char** inHandle, EightZInlineString& outText)
{
    EmptyInline(outText);
    VString text;
    if (inHandle == nullptr ||
        !MacStringToVString(reinterpret_cast<const unsigned char*>(*inHandle), GetHandleSize(inHandle), text))
        return;
    // The plug-in's record and the toolbox's have one layout; they are
    // copied, not aliased.
    VInlineString record;
    std::memcpy(&record, &outText, sizeof record);
    record.FromString(text);
    (void)record.PrepareForExport();
    std::memcpy(&outText, &record, sizeof record);
}

VString InlineText(const EightZInlineString& inText)
{
    return inText.fString != nullptr && inText.fLength > 0
               ? VString(reinterpret_cast<const UniChar*>(inText.fString), inText.fLength)
               : VString();
}

}   // namespace

void parmtoparmex(parm* inShort, parmex* ioExtended, unsigned inMask)
{
    std::memmove(&ioExtended->shortBlock, inShort, sizeof(parm));   // the same bytes when in place
    if ((inMask & convName) != 0)
        PascalToUni(inShort->name, ioExtended->uniName, kUniNameUnits);
    else
        ioExtended->uniName[0] = 0;
    if ((inMask & convName2) != 0)
        PascalToUni(inShort->shortString, ioExtended->uniName2, kUniName2Units);
    else
        ioExtended->uniName2[0] = 0;
    if ((inMask & convHandleText) != 0)
        HandleToInline(static_cast<char**>(inShort->handle), ioExtended->uniText);
    else if ((inMask & convText) != 0)
        HandleToInline(inShort->textHandle, ioExtended->uniText);
    else
        EmptyInline(ioExtended->uniText);
    if ((inMask & convDisposeHandle) != 0 && ioExtended->shortBlock.handle != nullptr) {
        effhandle(static_cast<char**>(ioExtended->shortBlock.handle));
        ioExtended->shortBlock.handle = nullptr;
    }
}

void convertparmextoparm(parm* ioShort, parmex* ioExtended, unsigned inMask)
{
    if ((inMask & convName) != 0)
        (void)VStringToMacPString(UniText(ioExtended->uniName, kUniNameUnits), ioShort->name, kNameBytes);
    if ((inMask & convName2) != 0)
        (void)VStringToMacPString(UniText(ioExtended->uniName2, kUniNameUnits), ioShort->shortString,
                                  kShortStringBytes);
    if ((inMask & convName2C) != 0)
        ToCString(UniText(ioExtended->uniName2, kUniNameUnits), ioShort->shortString, kShortStringBytes);
    if ((inMask & convNameC) != 0)
        ToCString(UniText(ioExtended->uniName, kUniNameUnits), ioShort->name, kNameBytes);
    const VString text = InlineText(ioExtended->uniText);
    if ((inMask & convText) != 0) {
        char** handle = nullptr;
        const int16_t error = VStringTo8ZTextHandle(text, &handle);
        if (error != 0) {
            ioShort->error = error;
            handle = nullptr;
        }
        if ((inMask & convNewText) != 0 || ioShort->textHandle == nullptr || error != 0)
            ioShort->textHandle = handle;
        else {
            // The text goes into the handle the plug-in gave.
            if (VStringTo8ZTextHandle(text, ioShort->textHandle) != 0)
                ioShort->error = -108;
            if (handle != nullptr)
                effhandle(handle);
        }
        ioShort->textLength = -1;
    }
    if ((inMask & convHandleText) != 0) {
        char** handle = nullptr;
        if (VStringTo8ZTextHandle(text, &handle) != 0)
            handle = nullptr;
        ioShort->handle = handle;
    }
    if ((inMask & convReleaseText) != 0 && (inMask & (convText | convHandleText)) != 0) {
        VInlineString record;
        std::memcpy(&record, &ioExtended->uniText, sizeof record);
        record.ReleaseBuffer();
        EmptyInline(ioExtended->uniText);
    }
}

void parmextoparm(parm* ioShort, parmex* inExtended, unsigned inMask)
{
    std::memmove(ioShort, &inExtended->shortBlock, sizeof(parm));
    convertparmextoparm(ioShort, inExtended, inMask);
}

void linktolinkex(entreeexterneLink& inLink, entreeexterneLinkex& ioLinkex, unsigned inMask)
{
    ioLinkex.selector = inLink.selector;
    ioLinkex.pluginNumber = inLink.pluginNumber;
    ioLinkex.execBlock = inLink.execBlock;
    parmtoparmex(inLink.params, ioLinkex.params, inMask);
}

void linkextolink(entreeexterneLink& ioLink, entreeexterneLinkex& inLinkex, unsigned inMask)
{
    ioLink.selector = inLinkex.selector;
    ioLink.pluginNumber = inLinkex.pluginNumber;
    ioLink.execBlock = inLinkex.execBlock;
    if ((inMask & convInPlace) != 0)
        ioLink.params = &inLinkex.params->shortBlock;
    else
        std::memmove(ioLink.params, &inLinkex.params->shortBlock, sizeof(parm));
    convertparmextoparm(ioLink.params, inLinkex.params, inMask);
}

}   // namespace ovak
