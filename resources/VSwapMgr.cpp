// The byte-order rules: the reader of the rules text (lines of words, one
// element a line, definitions closed by "."), the registry of definitions
// by number, and the engine that applies one to a block of memory. Every
// application is bounded by the data's length: a count, a length byte or a
// selector read from the data never moves the walk past it.
#include "resources/VSwapMgr.h"

#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

namespace ovak {

namespace {

std::atomic<bool> sErrSwap{false};

// Keywords in the order a word is compared with them.
constexpr const char* kKeywords[] = {
    "Rien",  "CHAR",        "WORD", "LONG",   "STRVAR", "STRFIX",    "TABVAR",  "TABFIX",  ".",
    "Title", "End of File", "REAL", "SWITCH", "CASE",   "ENDSWITCH", "ENDCASE", "PADWORD", "PADLONG",
};
constexpr size_t kMaxLine = 255;
constexpr size_t kMaxElements = 60;
constexpr int kMaxNesting = 32;
constexpr int32_t kMaxDefinitionNumber = 32767;
constexpr size_t kMaxRulesSize = size_t(4) << 20;

uint32_t KeywordOf(const std::string& inWord)
{
    for (uint32_t i = 0; i < std::size(kKeywords); ++i) {
        const size_t length = std::strlen(kKeywords[i]);
        if (inWord.size() <= length && std::memcmp(kKeywords[i], inWord.data(), inWord.size()) == 0)
            return i;
    }
    return kSwapKind_None;
}

// Digits accumulate in decimal; every '-' changes the sign; anything else
// is ignored (so "a12b" reads 12 and "1-0" reads -10).
int32_t EvalInt(const std::string& inWord)
{
    uint32_t value = 0;
    bool negative = false;
    for (char c : inWord) {
        if (c >= '0' && c <= '9')
            value = value * 10u + uint32_t(c - '0');
        else if (c == '-')
            negative = !negative;
    }
    return int32_t(negative ? 0u - value : value);
}

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '[' || c == ']'; }

// The words of one line.
class LineWords {
public:
    explicit LineWords(std::string inLine) : fLine(std::move(inLine)) {}
    // False at the end of the line; outBracketed tells whether a '[' came
    // before the word.
    bool Next(std::string& outWord, bool* outBracketed = nullptr)
    {
        bool bracketed = false;
        while (fPos < fLine.size() && IsSeparator(fLine[fPos])) {
            bracketed = bracketed || fLine[fPos] == '[';
            ++fPos;
        }
        if (fPos >= fLine.size())
            return false;
        size_t start = fPos;
        while (fPos < fLine.size() && !IsSeparator(fLine[fPos]))
            ++fPos;
        outWord.assign(fLine, start, fPos - start);
        if (outBracketed != nullptr)
            *outBracketed = bracketed;
        return true;
    }

private:
    std::string fLine;
    size_t fPos = 0;
};

// Reads the rules text line by line and builds elements.
class RulesReader {
public:
    RulesReader(const char* inText, size_t inSize, VSwapMgr& inMgr, std::function<TokenInv*()> inNew)
        : fText(inText), fSize(inSize), fMgr(inMgr), fNew(std::move(inNew))
    {}

    // One element with its enclosing definition (may be null). outKind is
    // the keyword that was read; outElement is null for the end markers.
    int16_t ReadNextToken(TokenInv* inEnclosing, TokenInv*& outElement, uint32_t& outKind, int inDepth)
    {
        outElement = nullptr;
        if (inDepth > kMaxNesting)
            return kSwap_BadRule;
        std::string line;
        int16_t err = _ReadLine(line);
        if (err != kSwap_OK)
            return err;
        LineWords words(line);
        std::string word;
        (void)words.Next(word);   // a line that is not empty holds a word
        outKind = KeywordOf(word);
        switch (outKind) {
            case kSwapKind_End:
            case kSwapKind_EndOfFile:
            case kSwapKind_EndSwitch:
            case kSwapKind_EndCase:
                return kSwap_OK;
            case kSwapKind_None:
                return _ReadDefinition(word, words, outElement, inDepth);
            case kSwapKind_Definition:
                outElement = fNew();
                outElement->fKind = kSwapKind_Definition;
                return kSwap_OK;
            default:
                break;
        }
        TokenInv* element = fNew();
        element->fKind = outKind;
        std::string next;
        bool bracketed = false;
        switch (outKind) {
            case kSwapKind_Char:
            case kSwapKind_Word:
            case kSwapKind_Long:
            case kSwapKind_Real:
                element->fValue = 1;
                if (words.Next(next, &bracketed)) {
                    if (bracketed)
                        element->fValue = EvalInt(next);
                    else
                        element->fName = next;
                }
                break;
            case kSwapKind_StrFix:
                if (!words.Next(next))
                    return kSwap_BadRule;
                element->fValue = EvalInt(next);
                break;
            case kSwapKind_TabVar: {
                std::string type;
                if (!words.Next(next) || !words.Next(type))
                    return kSwap_BadRule;
                element->fValue = _FieldPosition(inEnclosing, next);
                element->fElement = fMgr.FindToken(type);
                if (element->fValue < 0 || element->fElement == nullptr)
                    return kSwap_BadRule;
                break;
            }
            case kSwapKind_TabFix: {
                std::string type;
                if (!words.Next(next) || !words.Next(type))
                    return kSwap_BadRule;
                element->fValue = EvalInt(next);
                element->fElement = fMgr.FindToken(type);
                if (element->fElement == nullptr)
                    return kSwap_BadRule;
                break;
            }
            case kSwapKind_Switch:
                if (!words.Next(next))
                    return kSwap_BadRule;
                element->fValue = _FieldPosition(inEnclosing, next);
                if (element->fValue < 0)
                    return kSwap_BadRule;
                err = _ReadElements(nullptr, element, kSwapKind_EndSwitch, inDepth);
                if (err != kSwap_OK)
                    return err;
                for (TokenInv* oneCase : element->fElements) {
                    if (oneCase->fKind != kSwapKind_Case)
                        return kSwap_BadRule;
                }
                break;
            case kSwapKind_Case:
                if (!words.Next(next))
                    return kSwap_BadRule;
                element->fValue = EvalInt(next);
                err = _ReadElements(nullptr, element, kSwapKind_EndCase, inDepth);
                if (err != kSwap_OK)
                    return err;
                break;
            default:   // STRVAR, PADWORD, PADLONG: no parameter
                break;
        }
        outElement = element;
        return kSwap_OK;
    }

private:
    int16_t _ReadLine(std::string& outLine)
    {
        for (;;) {
            outLine.clear();
            bool ended = false;
            // The last byte of the text is never part of a line: a line
            // counts only when its end is there.
            while (fPos < fSize) {
                char c = fText[fPos++];
                if (c == '\r' || c == '\n') {
                    ended = true;
                    break;
                }
                if (outLine.size() >= kMaxLine)
                    return kSwap_BadRule;
                outLine.push_back(c);
            }
            if (!ended)
                return kSwap_EndOfText;
            LineWords words(outLine);
            std::string word;
            if (words.Next(word))
                return kSwap_OK;
        }
    }

    static int32_t _FieldPosition(const TokenInv* inEnclosing, const std::string& inName)
    {
        if (inEnclosing == nullptr)
            return -1;
        for (size_t i = 0; i < inEnclosing->fElements.size(); ++i) {
            if (inEnclosing->fElements[i]->fName == inName)
                return int32_t(i);
        }
        return -1;
    }

    int16_t _ReadDefinition(const std::string& inName, LineWords& ioWords, TokenInv*& outElement, int inDepth)
    {
        TokenInv* definition = fNew();
        definition->fKind = kSwapKind_Definition;
        definition->fName = inName;
        std::string number;
        if (ioWords.Next(number))
            definition->fValue = EvalInt(number);
        int16_t err = _ReadElements(definition, definition, kSwapKind_End, inDepth);
        if (err != kSwap_OK)
            return err;
        outElement = definition;
        return kSwap_OK;
    }

    // Reads elements into ioOwner until the closing keyword.
    int16_t _ReadElements(TokenInv* inEnclosing, TokenInv* ioOwner, uint32_t inClosing, int inDepth)
    {
        for (;;) {
            TokenInv* element = nullptr;
            uint32_t kind = kSwapKind_None;
            int16_t err = ReadNextToken(inEnclosing, element, kind, inDepth + 1);
            if (err != kSwap_OK)
                return err;
            if (kind == inClosing)
                return kSwap_OK;
            if (element == nullptr)   // another closing keyword: the nesting is wrong
                return kSwap_BadRule;
            if (ioOwner->fElements.size() >= kMaxElements)
                return kSwap_BadRule;
            ioOwner->fElements.push_back(element);
        }
    }

    const char* fText;
    size_t fSize;
    size_t fPos = 0;
    VSwapMgr& fMgr;
    std::function<TokenInv*()> fNew;
};

// One application of a description.
struct Walk {
    uint8_t* fBase;
    size_t fEnd;
    bool fToNative;
    bool fOverrun = false;

    size_t Skip(size_t inPos, int64_t inCount)
    {
        if (inCount <= 0)
            return inPos;
        if (uint64_t(inCount) > fEnd - inPos) {
            fOverrun = true;
            return fEnd;
        }
        return inPos + size_t(inCount);
    }

    template <typename T>
    size_t Scalars(TokenInv* inElement, size_t inPos)
    {
        for (int32_t i = 0; i < inElement->fValue; ++i) {
            if (fEnd - inPos < sizeof(T)) {
                fOverrun = true;
                return inPos;
            }
            T value;
            std::memcpy(&value, fBase + inPos, sizeof(T));
            T swapped = T(sizeof(T) == 2 ? __builtin_bswap16(uint16_t(value)) : __builtin_bswap32(uint32_t(value)));
            std::memcpy(fBase + inPos, &swapped, sizeof(T));
            // The last value is always the platform's: after the swap when
            // reading storage, before it when writing.
            T native = fToNative ? swapped : value;
            inElement->fLastValue = sizeof(T) == 2 ? int32_t(int16_t(native)) : int32_t(native);
            inPos += sizeof(T);
        }
        return inPos;
    }

    static int32_t FieldValue(const TokenInv* inEnclosing, int32_t inPosition)
    {
        if (inEnclosing == nullptr || inPosition < 0 || size_t(inPosition) >= inEnclosing->fElements.size())
            return 0;
        return inEnclosing->fElements[size_t(inPosition)]->fLastValue;
    }

    size_t Repeat(TokenInv* inType, int32_t inCount, size_t inPos)
    {
        for (int32_t i = 0; i < inCount && !fOverrun; ++i) {
            size_t next = Invert(inType, inPos, nullptr);
            if (next == inPos)   // an element of no size: more turns change nothing
                break;
            inPos = next;
        }
        return inPos;
    }

    size_t Invert(TokenInv* inElement, size_t inPos, TokenInv* inEnclosing)
    {
        switch (inElement->fKind) {
            case kSwapKind_Char:
            case kSwapKind_StrFix:
                return Skip(inPos, inElement->fValue);
            case kSwapKind_Real:
                return Skip(inPos, int64_t(inElement->fValue) * 10);
            case kSwapKind_Word:
                return Scalars<uint16_t>(inElement, inPos);
            case kSwapKind_Long:
                return Scalars<uint32_t>(inElement, inPos);
            case kSwapKind_StrVar:
                if (inPos >= fEnd) {
                    fOverrun = true;
                    return inPos;
                }
                return Skip(inPos, 1 + int64_t(fBase[inPos]));
            case kSwapKind_TabVar:
                return Repeat(inElement->fElement, FieldValue(inEnclosing, inElement->fValue), inPos);
            case kSwapKind_TabFix:
                return Repeat(inElement->fElement, inElement->fValue, inPos);
            case kSwapKind_Definition:
            case kSwapKind_Case:
                for (TokenInv* element : inElement->fElements) {
                    if (fOverrun)
                        break;
                    inPos = Invert(element, inPos, inElement);
                }
                return inPos;
            case kSwapKind_Switch: {
                const int32_t selector = FieldValue(inEnclosing, inElement->fValue);
                for (TokenInv* oneCase : inElement->fElements) {
                    if (oneCase->fValue == selector)
                        return Invert(oneCase, inPos, inEnclosing);
                }
                return inPos;
            }
            case kSwapKind_PadWord:
                return (inPos & 1) != 0 ? Skip(inPos, 1) : inPos;
            case kSwapKind_PadLong:
                return Skip(inPos, int64_t((4 - (inPos & 3)) & 3));
            default:
                return inPos;
        }
    }
};

}   // namespace

VSwapMgr* VSwapMgr::Get()
{
    static VSwapMgr* sMgr = new VSwapMgr();   // lives as long as the process
    return sMgr;
}

TokenInv* VSwapMgr::_NewElement()
{
    fOwned.push_back(std::make_unique<TokenInv>());
    return fOwned.back().get();
}

void VSwapMgr::_Clear()
{
    fTable.clear();
    fOwned.clear();
}

int16_t VSwapMgr::LoadRules(const char* inText, size_t inSize)
{
    std::lock_guard<std::recursive_mutex> guard(fLock);
    _Clear();
    RulesReader reader(inText, inSize, *this, [this] { return _NewElement(); });
    for (;;) {
        TokenInv* element = nullptr;
        uint32_t kind = kSwapKind_None;
        int16_t err = reader.ReadNextToken(nullptr, element, kind, 0);
        if (err == kSwap_EndOfText || kind == kSwapKind_EndOfFile)
            return kSwap_OK;
        if (err != kSwap_OK)
            return err;
        if (element == nullptr)   // a closing keyword outside any definition
            return kSwap_BadRule;
        if (element->fKind == kSwapKind_Definition && element->fValue > kMaxDefinitionNumber)
            return kSwap_BadRule;
        RegisterToken(element);
    }
}

int16_t VSwapMgr::InitTokens(const VFilePath& inResourcesFolder)
{
    VFilePath path(inResourcesFolder, VString("ByteSwap.TXT"));
    std::ifstream in(path.GetPath().ToStdString(), std::ios::binary);
    if (!in)
        return kSwap_NoRules;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || text.size() > kMaxRulesSize)
        return kSwap_NoRules;
    return LoadRules(text.data(), text.size());
}

TokenInv* VSwapMgr::FindToken(const std::string& inName) const
{
    for (TokenInv* definition : fTable) {
        if (definition != nullptr && definition->fName == inName)
            return definition;
    }
    return nullptr;
}

TokenInv* VSwapMgr::GetDefinition(int32_t inNumber) const
{
    if (inNumber < 1 || size_t(inNumber) > fTable.size())
        return nullptr;
    return fTable[size_t(inNumber) - 1];
}

void VSwapMgr::RegisterToken(TokenInv* inDefinition)
{
    // Elements without a number (a title line) are kept but not registered.
    if (inDefinition == nullptr || inDefinition->fValue < 1 || inDefinition->fValue > kMaxDefinitionNumber)
        return;
    if (size_t(inDefinition->fValue) > fTable.size())
        fTable.resize(size_t(inDefinition->fValue), nullptr);
    fTable[size_t(inDefinition->fValue) - 1] = inDefinition;
}

int32_t VSwapMgr::CountDefinitions() const
{
    int32_t count = 0;
    for (TokenInv* definition : fTable)
        count += definition != nullptr ? 1 : 0;
    return count;
}

int32_t VSwapMgr::Apply(bool inToNative, int32_t inNumber, void* ioData, int32_t inSwitch, int32_t* outConsumed,
                        size_t inLength)
{
    std::lock_guard<std::recursive_mutex> guard(fLock);
    if (outConsumed != nullptr)
        *outConsumed = 0;
    SetErrSwap(false);
    TokenInv* definition = GetDefinition(inNumber);
    if (definition == nullptr || inSwitch == -1 || ioData == nullptr)
        return kSwap_OK;
    Walk walk{static_cast<uint8_t*>(ioData), inLength, inToNative};
    size_t end = walk.Invert(definition, 0, nullptr);
    if (outConsumed != nullptr)
        *outConsumed = int32_t(end);
    if (walk.fOverrun) {
        SetErrSwap(true);
        return kSwap_Overrun;
    }
    return kSwap_OK;
}

bool VSwapMgr::GetErrSwap() { return sErrSwap.load(); }
void VSwapMgr::SetErrSwap(bool inSet) { sErrSwap.store(inSet); }

int32_t SwapBytes2(int32_t inNumber, void* ioData, int32_t inSwitch, int32_t* outConsumed, size_t inLength)
{
    return VSwapMgr::Get()->Apply(true, inNumber, ioData, inSwitch, outConsumed, inLength);
}

int32_t SwapBytesEnvoi2(int32_t inNumber, void* ioData, int32_t inSwitch, int32_t* outConsumed, size_t inLength)
{
    return VSwapMgr::Get()->Apply(false, inNumber, ioData, inSwitch, outConsumed, inLength);
}

void ASI_ByteSwapWORD(void* ioValue)
{
    uint16_t v;
    std::memcpy(&v, ioValue, 2);
    v = __builtin_bswap16(v);
    std::memcpy(ioValue, &v, 2);
}

void ASI_ByteSwapLONG(void* ioValue)
{
    uint32_t v;
    std::memcpy(&v, ioValue, 4);
    v = __builtin_bswap32(v);
    std::memcpy(ioValue, &v, 4);
}

void ASI_ByteSwapDOUBLE(void* ioValue)
{
    uint64_t v;
    std::memcpy(&v, ioValue, 8);
    v = __builtin_bswap64(v);
    std::memcpy(ioValue, &v, 8);
}

void ASI_ByteSwapWORDS(void* ioData, size_t inBytes)
{
    auto* p = static_cast<uint8_t*>(ioData);
    for (size_t i = 0; i + 2 <= inBytes; i += 2)
        ASI_ByteSwapWORD(p + i);
}

void ASI_ByteSwapLONGS(void* ioData, size_t inBytes)
{
    auto* p = static_cast<uint8_t*>(ioData);
    for (size_t i = 0; i + 4 <= inBytes; i += 4)
        ASI_ByteSwapLONG(p + i);
}

}   // namespace ovak
