// The lookups of localized strings over the installed source: a missing
// source or string gives the documented fallbacks (empty, the default, the
// ":xliff:" key itself, "STR# <list>,<index>").
#include "values/VLocalizedStrings.h"

#include <atomic>
#include <cstdio>

#include "platform/mac/MacRoman.h"

namespace ovak {

namespace {

// Lookups that call the source load this pointer once into a local, so the null test and the call
// use the same source even if another is installed in between.
std::atomic<const VLocalizedStringSource*> gSource{nullptr};

}  // namespace

void SetLocalizedStringSource(const VLocalizedStringSource* inSource)
{
    gSource.store(inSource);
}

const VLocalizedStringSource* GetLocalizedStringSource()
{
    return gSource.load();
}

}  // namespace ovak

void gs(ovak::VString& outText, int inList, int inIndex)
{
    outText.Clear();
    const ovak::VLocalizedStringSource* source = ovak::GetLocalizedStringSource();
    // A lookup that fails may already have written to outText, so it is cleared again; with no
    // source, the first Clear is enough.
    if (source != nullptr && !source->LocalizeStrSharpCode(inList, inIndex, outText))
        outText.Clear();
}

ovak::VString gs(const char* inKey, const char* inDefault)
{
    ovak::VString text;
    const ovak::VLocalizedStringSource* source = ovak::GetLocalizedStringSource();
    // A null key never reaches the source and goes straight to the default.
    if (inKey != nullptr && source != nullptr && source->LocalizeStringWithKey(ovak::VString(inKey), text))
        return text;
    text.Clear();
    if (inDefault != nullptr)
        text = ovak::VString(inDefault);
    return text;
}

void gs(unsigned char* outPString, int inList, int inIndex)
{
    if (outPString == nullptr)
        return;
    // The length byte is zeroed first, so returning without a source still leaves a valid empty
    // Pascal string. The buffer needs 256 bytes: the length and up to 255 characters.
    outPString[0] = 0;
    if (ovak::GetLocalizedStringSource() == nullptr)
        return;
    ovak::VString text;
    gs(text, inList, inIndex);
    (void)VStringToMacPString(text, outPString, 256);
}

void Localize8ZString(const ovak::VString& inKey, ovak::VString& outText)
{
    ovak::VString key(":xliff:");
    key += inKey;
    const ovak::VLocalizedStringSource* source = ovak::GetLocalizedStringSource();
    // The key is built before outText is written, so the caller may pass one string as both.
    if (source != nullptr && source->LocalizeStringWithKey(key, outText))
        return;
    outText = key;
}

void Localize8ZString(const char* inKey, ovak::VString& outText)
{
    Localize8ZString(ovak::VString(inKey != nullptr ? inKey : ""), outText);
}

void Localize8ZString(int inList, int inIndex, ovak::VString& outText)
{
    const ovak::VLocalizedStringSource* source = ovak::GetLocalizedStringSource();
    if (source != nullptr && source->LocalizeStrSharpCode(inList, inIndex, outText))
        return;
    // Text the caller put in beforehand survives a failed lookup and acts as its default; only an
    // empty text becomes, for list 12 and index 3, "STR# 12,3".
    if (outText.IsEmpty()) {
        // The longest result takes 29 bytes: 5 for the prefix, two 11-character numbers, the comma
        // and the terminator.
        char text[40];
        std::snprintf(text, sizeof text, "STR# %d,%d", inList, inIndex);
        outText = text;
    }
}

void FormatLocalizedParameter(ovak::VString& ioText, const ovak::VString& inName, const ovak::VString& inValue)
{
    if (inName.IsEmpty())
        return;
    // With the name "count" and the value "7", "{count} rows" becomes "7 rows".
    ovak::VString placeholder("{");
    (placeholder += inName) += "}";
    ioText.ExchangeAll(placeholder, inValue, true);
}

void FormatLocalizedParameter(ovak::VString& ioText, const ovak::VString& inName, int32_t inValue)
{
    ovak::VString value;
    value.AppendLong(inValue);
    FormatLocalizedParameter(ioText, inName, value);
}
