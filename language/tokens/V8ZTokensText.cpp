// A tokenized method, or a bare array of lines, rendered as text: each line
// alone by the token renderer, the lines joined with carriage returns, and
// for a method optionally indented by its control-flow blocks.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>

#include "language/definition/VLegacyLanguage.h"
#include "language/tokenizer/VTokensToText.h"
#include "language/tokens/V8ZTokens.h"
#include "language/tokens/VBlockLevels.h"
#include "platform/mac/MacHandles.h"

using namespace ovak;

namespace {

enum : unsigned {
    kTokText_WithTokens = 1,
    kTokText_Indent = 2,
    kTokText_EnglishUS = 4,
};

// The English-US language definition: the shared one when it is English,
// otherwise one made once for the run over the application's strings (the
// shared one when that cannot be made).
VLegacyLanguage* tokEnglishUSLanguage()
{
    if (VLegacyLanguage::sInstance.IsEnglishUS())
        return &VLegacyLanguage::sInstance;
    static std::once_flag sOnce;
    static VLegacyLanguage* sEnglish = nullptr;
    std::call_once(sOnce, [] {
        const VLanguageHost& host = VLanguage_GetHost();
        sEnglish = VLegacyLanguage::CreateEnglishUS(
            host.fGetApplicationLocalizationManager != nullptr ? host.fGetApplicationLocalizationManager() : nullptr);
    });
    return sEnglish != nullptr ? sEnglish : &VLegacyLanguage::sInstance;
}

bool tokIsBlockComment(const champoper& inFirst)
{
    return inFirst.kind == comment && (inFirst.subKind == 0xF4 || inFirst.subKind == 0xF8 || inFirst.subKind == 0xFC);
}

void tokRenderLines(calcrec**** inLines, int inCount, VDB8ZTableProxy* inTable, short inVersion, unsigned inFlags,
                    VString& ioText)
{
    if (inLines == nullptr || *inLines == nullptr)
        return;
    // Never more lines than the array holds.
    const int held = int(GetHandleSize(reinterpret_cast<char**>(inLines)) / int32_t(sizeof(calcrec**)));
    const int64_t wanted = inCount < 0 ? -int64_t(inCount) : int64_t(inCount);
    const int count = int(std::min<int64_t>(wanted, held));
    const bool continuations = inVersion > 11;
    VLegacyLanguage* language = (inFlags & kTokText_EnglishUS) != 0 ? tokEnglishUSLanguage() : nullptr;
    int level = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            ioText.AppendUniChar(13);
        calcrec** line = (*inLines)[i];
        if (line == nullptr)
            continue;
        if ((inFlags & kTokText_Indent) != 0) {
            V8ZTokenIterator first(line);
            int lineLevel = 0;
            tok_BlockLevels(first.GetToken().kind, level, lineLevel);
            if (!tokIsBlockComment(first.GetToken()))
                for (int t = 0; t < lineLevel; ++t)
                    ioText.AppendUniChar(9);
        }
        CTokens2Text renderer(line, inTable, false, (inFlags & kTokText_WithTokens) != 0, continuations, language);
        VString text;
        renderer.GetText(text);
        ioText.AppendString(text);
    }
}

}  // namespace

void ovak::tok_BlockLevels(uint8_t inFirstKind, int& ioLevel, int& outLineLevel)
{
    switch (inFirstKind) {
        case tantque:
        case si:
        case pour:
        case repeter:
        case beginSQL:
        case tokenForEach:
        case tokenUse:
            outLineLevel = ioLevel++;
            break;
        case fintant:
        case finsi:
        case finpour:
        case jusqua:
        case endSQL:
        case tokenEndForEach:
        case tokenEndUse:
            ioLevel = std::max(0, ioLevel - 1);
            outLineLevel = ioLevel;
            break;
        case sinon:
        case deuxpoint:
            outLineLevel = std::max(0, ioLevel - 1);
            break;
        case caseof:
            outLineLevel = ioLevel;
            ioLevel += 2;
            break;
        case endcase:
            if (ioLevel >= 2)
                ioLevel -= 2;
            outLineLevel = ioLevel;
            break;
        default:
            outLineLevel = ioLevel;
            break;
    }
}

void tabcalchandleToText(calcrec**** inLines, int inCount, VDB8ZTableProxy* inTable, short inVersion, VString& ioText)
{
    tokRenderLines(inLines, inCount, inTable, inVersion, 0, ioText);
}

void V8ZTokens::GetText(VDB8ZTableProxy* inTable, unsigned inFlags, VString& outText) const
{
    outText.Clear();
    tokRenderLines(fLines, fCount, inTable, fVersion, inFlags, outText);
}
