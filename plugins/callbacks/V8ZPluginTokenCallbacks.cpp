// The token, formula and method services of the callback entries: formula
// text to a token handle with its 32-byte header and back, the checks and
// byte-order conversion of token handles a plug-in stored, formulas and
// tokens run in the calling process with their result in the plug-in's
// cell, project methods called by number or name, and the method and
// command lookups.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "project/V8ZProductFolders.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VMethodList.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/formulas/FormulaTokenize.h"
#include "language/tokenizer/VCommandFilter.h"
#include "language/tokenizer/VTokensToText.h"
#include "language/tokens/TokenSwap.h"
#include "platform/ipc/VTask.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/callbacks/detail/TokenCallbacks.h"
#include "plugins/callbacks/detail/VariableCallbacks.h"
#include "plugins/detail/SystemCallbacks.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "toolbox/VInlineString.h"
#include "platform/core/VRefPtr.h"
#include "values/ChampVar.h"
#include "values/LegacyForms.h"
#include "values/context/VDBLanguageServices.h"
#include "values/context/VMethodInfo.h"
#include "values/tokens/TokenFormat.h"

namespace ovak::plugins_detail {

namespace {

using Cell = champvar_template<256>;

constexpr int16_t kTokErrNoHandle = -109;
constexpr int16_t kTokErrRefused = -50;
constexpr int16_t kTokErrNoMemory = -108;
constexpr uint32_t kTokenMark = 0x544F4B4E;   // "TOKN"
constexpr uint32_t kTokenMarkSwapped = 0x4E4B4F54;
constexpr uint32_t kExternalMark = 0x5854524E;   // "XTRN"
constexpr int32_t kTokenHeaderSize = 32;
constexpr uint16_t kLastRefusedVersion = 1615;
constexpr int32_t kLineHeaderSize = 16;

uint32_t Word(const char* inBytes, int inIndex)
{
    uint32_t word = 0;
    std::memcpy(&word, inBytes + 4 * inIndex, sizeof word);
    return word;
}

char** CopyBytes(const char* inBytes, int32_t inSize)
{
    char** copy = nouvhandle(inSize);
    if (copy != nullptr && inSize > 0)
        std::memcpy(*copy, inBytes, size_t(inSize));
    return copy;
}

// A line whose token area fits its bytes: the length word at offset 2 (in
// the given byte order) from offset 16 to the end at most.
bool LineFits(char** inLine, bool inSwapped)
{
    const int32_t size = GetHandleSize(inLine);
    if (size < kLineHeaderSize)
        return false;
    uint16_t length = 0;
    std::memcpy(&length, *inLine + 2, sizeof length);
    if (inSwapped)
        length = __builtin_bswap16(length);
    return int16_t(length) >= 0 && kLineHeaderSize + int32_t(int16_t(length)) <= size;
}

VDBLanguageContext* CallerContext()
{
    const V8ZPluginContext* context = V8ZPluginContext::GetCurrent();
    return context != nullptr ? context->fLanguageContext : nullptr;
}

// The language definition of the calling process (its names of commands),
// else the current one.
VLegacyLanguage* CallerLanguageDefinition()
{
    auto* interpreted = VDBLanguageContext_interpreted::From(CallerContext());
    VLegacyLanguage* language =
        interpreted != nullptr && interpreted->GetRoot() != nullptr ? interpreted->GetRoot()->GetLanguage() : nullptr;
    return language != nullptr ? language : VLegacyLanguage::GetCurrent();
}

VDBLanguageServices* CallerLanguageServices()
{
    VDBLanguageContext* context = CallerContext();
    return context != nullptr ? context->GetServices() : nullptr;
}

VString BlockText(const EightZInlineString& inText)
{
    return inText.fString != nullptr && inText.fLength > 0
               ? VString(reinterpret_cast<const UniChar*>(inText.fString), inText.fLength)
               : VString();
}

// The formula text of a run: uniText in the extended form, else the 8-bit
// text of the handle (its whole size).
VString FormulaText(const parmex& inBlock, bool inExtended)
{
    if (inExtended)
        return BlockText(inBlock.uniText);
    char** handle = static_cast<char**>(inBlock.shortBlock.handle);
    VString text;
    if (handle == nullptr ||
        !MacStringToVString(reinterpret_cast<const unsigned char*>(*handle), GetHandleSize(handle), text))
        text.Clear();
    return text;
}

// Direct update of the calling process is off while a plug-in's formula runs.
class StNoDirectUpdate {
public:
    StNoDirectUpdate() { VTaskMgr::SetDirectUpdate(false); }
    ~StNoDirectUpdate() { VTaskMgr::SetDirectUpdate(true); }
    StNoDirectUpdate(const StNoDirectUpdate&) = delete;
    StNoDirectUpdate& operator=(const StNoDirectUpdate&) = delete;
};

// Runs a formula in the calling process, its result in the plug-in's cell
// at value1 (or none); the process's error.
void RunFormula(calcrec** inFormula, parmex& ioBlock, bool inExtended, bool inWithResult)
{
    parm& block = ioBlock.shortBlock;
    VDBLanguageServices* services = CallerLanguageServices();
    auto* target = inWithResult ? reinterpret_cast<Cell*>(intptr_t(block.value1)) : nullptr;
    if (services == nullptr) {
        block.error = -1;
        return;
    }
    Cell result{};
    BuildEmptyCV(CV_Undefined, 0, &result);
    int error = 0;
    {
        const StNoDirectUpdate noDirectUpdate;
        error = services->ExecuteFormula(inFormula, target != nullptr ? &result : nullptr);
    }
    if (target != nullptr) {
        // The result is the plug-in's, in its own form.
        bool converted = false;
        Cell own = result;
        if (var_ConvertForPlugin(result, inExtended, block.nativeReals == 0, converted) == 0 && converted)
            effcv(&own);
        *target = result;
    }
    if (auto* interpreted = VDBLanguageContext_interpreted::From(CallerContext()))
        if (const int32_t pending = interpreted->CheckErrorStack(); pending != 0)
            error = pending;
    block.error = int16_t(error);
}

}   // namespace

// ------------------------------------------------------------ token handles

int16_t tok_GetTokenVersion(char** inHandle, uint16_t& outVersion, bool& outSwapped, bool& outUnicode, char**& outCopy)
{
    outVersion = 0;
    outSwapped = false;
    outUnicode = false;
    outCopy = nullptr;
    if (inHandle == nullptr)
        return kTokErrNoHandle;
    const int32_t size = GetHandleSize(inHandle);
    const uint32_t mark = size >= kTokenHeaderSize ? Word(*inHandle, 0) : 0;
    if (mark != kTokenMark && mark != kTokenMarkSwapped) {
        outCopy = CopyBytes(*inHandle, size);
        return outCopy != nullptr ? int16_t(0) : kTokErrNoMemory;
    }
    outSwapped = mark == kTokenMarkSwapped;
    const uint32_t version = outSwapped ? __builtin_bswap32(Word(*inHandle, 1)) : Word(*inHandle, 1);
    outVersion = uint16_t(version & 0xFFFF);
    if (outVersion <= kLastRefusedVersion)
        return kTokErrRefused;
    outUnicode = Word(*inHandle, 4) != 0;
    outCopy = CopyBytes(*inHandle + kTokenHeaderSize, size - kTokenHeaderSize);
    return outCopy != nullptr ? int16_t(0) : kTokErrNoMemory;
}

int16_t tok_checktheline(char** inHandle, calcrec**& outTokens)
{
    outTokens = nullptr;
    if (inHandle == nullptr)
        return kTokErrNoHandle;
    uint16_t version = 0;
    bool swapped = false, unicode = false;
    char** copy = nullptr;
    int16_t result = tok_GetTokenVersion(inHandle, version, swapped, unicode, copy);
    if (result != 0)
        return result;
    auto* tokens = reinterpret_cast<calcrec**>(copy);
    V8ZDatabase* database = db_GetHostDatabase();
    // Tokens in the other byte order are read only once they are swapped.
    if (swapped || !LineFits(copy, false)) {
        effhandle(copy);
        return kTokErrRefused;
    }
    if (version == 0) {
        result = checkoneline(database, nullptr, tokens, nullptr, 0, CallerLanguageDefinition());
        if (result != 0) {
            DisposeFormula(tokens);
            tokens = ConvertFormulaFrom55(reinterpret_cast<calcrec**>(inHandle));
            if (tokens == nullptr)
                return kTokErrNoMemory;
            result = checkoneline(database, nullptr, tokens, nullptr, 0, CallerLanguageDefinition());
        }
    } else if (!unicode) {
        ConvertAsciiFormulaToUnicode(tokens);
    }
    if (result == 0 && tokens == nullptr)
        result = kTokErrNoMemory;
    if (result != 0) {
        if (tokens != nullptr)
            DisposeFormula(tokens);
        return result;
    }
    outTokens = tokens;
    return 0;
}

int16_t tok_SwapLine55(bool inToNative, int32_t inLength, uint8_t* ioTokens)
{
    if (inLength < 0)
        return 1;
    auto swap16 = [](uint8_t* inAt) {
        uint16_t v;
        std::memcpy(&v, inAt, 2);
        v = __builtin_bswap16(v);
        std::memcpy(inAt, &v, 2);
    };
    auto read16 = [](const uint8_t* inAt) {
        uint16_t v;
        std::memcpy(&v, inAt, 2);
        return v;
    };
    int32_t at = 0;
    while (at < inLength) {
        uint8_t* token = ioTokens + at;
        const int32_t left = inLength - at;
        const uint8_t kind = token[0];
        int32_t size = 0;
        auto needs = [&](int32_t inBytes) { return inBytes <= left; };
        switch (kind) {
            case 0:
                size = 4;
                break;
            case 1:
            case 13:
                size = 4;
                if (!needs(size))
                    return 1;
                swap16(token + 2);
                break;
            case 2: {
                if (!needs(3))
                    return 1;
                switch (token[2]) {
                    case 0:
                        if (!needs(5))
                            return 1;
                        size = 4 + ((token[4] + 2 + 1) & ~1);
                        break;
                    case 1:
                        size = 14;
                        break;
                    case 4:
                        size = 10;
                        if (!needs(size))
                            return 1;
                        swap16(token + 4);
                        swap16(token + 6);
                        swap16(token + 8);
                        break;
                    case 11: {
                        size = 8;
                        if (!needs(size))
                            return 1;
                        uint32_t v;
                        std::memcpy(&v, token + 4, 4);
                        v = __builtin_bswap32(v);
                        std::memcpy(token + 4, &v, 4);
                        break;
                    }
                    case 25:
                        size = 12;
                        break;
                    default:
                        return 1;
                }
                break;
            }
            case 3: {
                if (!needs(8))
                    return 1;
                uint16_t count = read16(token + 6);
                if (inToNative)
                    count = __builtin_bswap16(count);
                size = 8 + 2 * int32_t(count);
                if (!needs(size))
                    return 1;
                for (int offset : {2, 4, 6})
                    swap16(token + offset);
                for (int32_t i = 0; i < count; ++i)
                    swap16(token + 8 + 2 * i);
                break;
            }
            case 9:
            case 26:
            case 35:
                if (!needs(3))
                    return 1;
                size = token[2] > 5 ? 14 : 8;
                break;
            case 11:
                size = 18;
                break;
            case 22:
                size = 18;
                if (!needs(size))
                    return 1;
                if ((token[2] == 5 || token[2] == 7) && token[3] == 2) {
                    swap16(token + 4);
                    swap16(token + 6);
                }
                break;
            case 23:
            case 27:
                if (!needs(5))
                    return 1;
                size = 4 + ((token[4] + 2 + 1) & ~1);
                break;
            default:
                // Kind 10 carries no length of its own in this layout: a walk
                // cannot go past it, so it is refused like an unknown kind.
                if ((kind >= 4 && kind <= 8) || kind == 12 || (kind >= 14 && kind <= 21) || kind == 24 || kind == 25 ||
                    (kind >= 28 && kind <= 34) || kind == 46 || kind == 47 || kind == 49 || kind == 50)
                    size = 2;
                else
                    return 1;
                break;
        }
        if (!needs(size))
            return 1;
        at += size;
    }
    return at == inLength ? 0 : 1;
}

int16_t tok_ExtSwapToken(char** ioHandle)
{
    uint16_t version = 0;
    bool swapped = false, unicode = false;
    char** copy = nullptr;
    const int16_t result = tok_GetTokenVersion(ioHandle, version, swapped, unicode, copy);
    if (result != 0)
        return result;
    // A swapped handle becomes native: its counts are read after swapping.
    const bool hasHeader = version != 0;
    const bool toNative = hasHeader ? swapped : true;
    uint32_t header[8] = {};
    if (hasHeader) {
        std::memcpy(header, *ioHandle, sizeof header);
        for (uint32_t& word : header)
            word = __builtin_bswap32(word);
    }
    bool swapError = !LineFits(copy, toNative);
    if (!swapError) {
        tok_detail::SwapCalcHeader(*copy);
        int16_t length = 0;
        std::memcpy(&length, *copy + 2, sizeof length);
        if (!toNative)
            length = int16_t(__builtin_bswap16(uint16_t(length)));
        swapError = SwapLine(toNative, length, *copy + kLineHeaderSize) != 0;
        if (swapError && !hasHeader) {
            // The old layout, from the original bytes.
            effhandle(copy);
            copy = CopyBytes(*ioHandle, GetHandleSize(ioHandle));
            if (copy == nullptr)
                return kTokErrNoMemory;
            tok_detail::SwapCalcHeader(*copy);
            swapError = tok_SwapLine55(toNative, length, reinterpret_cast<uint8_t*>(*copy + kLineHeaderSize)) != 0;
        }
    }
    if (swapError) {
        effhandle(copy);
        return kTokErrRefused;
    }
    const int32_t size = GetHandleSize(copy) + (hasHeader ? kTokenHeaderSize : 0);
    if (const int16_t error = sethsize(ioHandle, size); error != 0) {
        effhandle(copy);
        return error;
    }
    if (hasHeader)
        std::memcpy(*ioHandle, header, sizeof header);
    std::memcpy(*ioHandle + (hasHeader ? kTokenHeaderSize : 0), *copy, size_t(GetHandleSize(copy)));
    effhandle(copy);
    return 0;
}

// ------------------------------------------------------------ services

// 82 and 697: uniText to a token handle with its header, in value1.
void tok_ServeTokenize(int inSelector, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    V8ZDatabase* database = db_GetHostDatabase();
    VDBLanguageServices* services = CallerLanguageServices();
    const bool unicodeTokens = services == nullptr || services->IsUnicode();
    calcrec** tokens = wTokenize(CallerLanguageDefinition(), nullptr, BlockText(ioBlock.uniText), database, false,
                                 inSelector == cbTokenizeUnicode);
    block.value1 = 0;
    block.error = 0;
    if (tokens == nullptr)
        return;
    if (!unicodeTokens)
        ConvertUnicodeFormulaToAscii(tokens);
    char** handle = reinterpret_cast<char**>(tokens);
    const int32_t size = GetHandleSize(handle);
    if (sethsize(handle, size + kTokenHeaderSize) == 0) {
        std::memmove(*handle + kTokenHeaderSize, *handle, size_t(size));
        const uint32_t header[8] = {
            kTokenMark, uint32_t(uint16_t(k8ZProgramVersion)), kExternalMark, 0, unicodeTokens ? 1u : 0u, 0, 0, 0};
        std::memcpy(*handle, header, sizeof header);
    }
    block.value1 = int64_t(reinterpret_cast<intptr_t>(handle));
}

// 116, 185 and 698: the token handle in value1 as text: Unicode in uniText
// for the extended entry, else a new 8-bit text handle in handle.
void tok_ServeDetokenize(int inSelector, parmex& ioBlock, bool inExtended)
{
    parm& block = ioBlock.shortBlock;
    calcrec** tokens = nullptr;
    block.error = tok_checktheline(reinterpret_cast<char**>(intptr_t(block.value1)), tokens);
    if (block.error != 0) {
        block.handle = nullptr;
        return;
    }
    CTokens2Text render(tokens, nullptr, false, false, false, CallerLanguageDefinition());
    render.SetVirtualStructMode(inSelector == cbDetokenizeUnicode);
    VString text;
    render.GetText(text);
    DisposeFormula(tokens);
    if (inExtended) {
        sys_SetUniText(text, ioBlock.uniText);
        return;
    }
    std::string bytes;
    if (!VStringToMacBytes(text, bytes))
        bytes.clear();
    char** handle = nouvhandle(int32_t(bytes.size()));
    if (handle == nullptr) {
        block.error = kTokErrNoMemory;
        block.handle = nullptr;
        return;
    }
    if (!bytes.empty())
        std::memcpy(*handle, bytes.data(), bytes.size());
    block.handle = handle;
}

// 162: the token handle in handle byte-swapped in place.
void tok_ServeSwapTokens(int, parm& ioBlock) { ioBlock.error = tok_ExtSwapToken(static_cast<char**>(ioBlock.handle)); }

// 83: a token handle run without result.
void tok_ServeExecuteLine(int, parm& ioBlock)
{
    calcrec** tokens = nullptr;
    ioBlock.error = tok_checktheline(static_cast<char**>(ioBlock.handle), tokens);
    if (ioBlock.error != 0)
        return;
    auto work = std::make_unique<parmex>();
    work->shortBlock = ioBlock;
    RunFormula(tokens, *work, false, false);
    ioBlock.error = work->shortBlock.error;
    DisposeFormula(tokens);
}

// 84: the token handle in handle run, its result in the cell at value1.
void tok_ServeExecuteTokens(int, parmex& ioBlock, bool inExtended)
{
    parm& block = ioBlock.shortBlock;
    calcrec** tokens = nullptr;
    block.error = tok_checktheline(static_cast<char**>(block.handle), tokens);
    if (block.error != 0)
        return;
    RunFormula(tokens, ioBlock, inExtended, block.value1 != 0);
    DisposeFormula(tokens);
}

// 30 and 31: formula text run, 31 with its result in the cell at value1.
void tok_ServeExecute(int inSelector, parmex& ioBlock, bool inExtended)
{
    parm& block = ioBlock.shortBlock;
    if (CallerLanguageServices() == nullptr) {
        block.error = -1;
        return;
    }
    calcrec** tokens = wTokenize(CallerLanguageDefinition(), nullptr, FormulaText(ioBlock, inExtended),
                                 db_GetHostDatabase(), false, false);
    if (tokens == nullptr) {
        block.error = kTokErrNoMemory;
        return;
    }
    RunFormula(tokens, ioBlock, inExtended, inSelector == cbExecuteFunction && block.value1 != 0);
    DisposeFormula(tokens);
}

// 118 (by number) and 670 (by name): a project method called with the
// cells of the handle (element 0 the result, 1 to value2 the parameters).
void tok_ServeCallMethod(int inSelector, parmex& ioBlock, bool inExtended)
{
    parm& block = ioBlock.shortBlock;
    char** handle = static_cast<char**>(block.handle);
    const bool tenByteReals = block.nativeReals == 0;
    int32_t count = handle != nullptr ? int32_t(block.value2) : -1;
    if (handle == nullptr)
        block.value2 = -1;
    auto* cells = handle != nullptr ? reinterpret_cast<Cell*>(*handle) : nullptr;
    // Never past the handle's cells.
    if (cells != nullptr)
        count = std::min<int32_t>(count, GetHandleSize(handle) / int32_t(sizeof(Cell)) - 1);
    auto* language = VDBLanguageContext_interpreted::From(CallerContext());
    if (language == nullptr)
        return;
    VString name;
    if (inSelector == cbCallMethodNative) {
        name = sys_UniField(ioBlock.uniName, 256);
    } else {
        VRefPtr<VMethodInfo> method(db_RetainMethodInfo(db_GetHostDatabase(), int32_t(block.value1)), false);
        if (!method)
            return;
        method->GetName(name);
    }
    std::vector<Cell> originals;
    std::vector<bool> converted(size_t(std::max(count, 0) + 1), false);
    for (int32_t i = 1; i <= count; ++i) {
        cells[i].fSpare = 0;
        bool made = false;
        if (var_ConvertFromPlugin(cells[i], inExtended, tenByteReals, language->IsUnicode(), made, false) == 0)
            converted[size_t(i)] = made;
    }
    Cell none{};
    BuildEmptyCV(CV_Undefined, 0, &none);
    (void)language->ExecuteProjectMethod(name, std::max(count, 0), cells != nullptr ? cells : &none);
    if (cells != nullptr) {
        Cell own = cells[0];
        bool made = false;
        if (var_ConvertForPlugin(cells[0], inExtended, tenByteReals, made) == 0 && made)
            effcv(&own);
        for (int32_t i = 1; i <= count; ++i)
            if (converted[size_t(i)])
                effcv(&cells[i]);
    } else {
        DisposeCV(&none);
    }
    (void)language->CheckErrorStack();
}

// 117 and 508: the number of the method named uniName.
void tok_ServeMethodId(int, parmex& ioBlock, bool)
{
    ioBlock.shortBlock.value1 = db_GetMethodIDFromName(db_GetHostDatabase(), sys_UniField(ioBlock.uniName, 256));
    ioBlock.shortBlock.error = 0;
}

// 509: the name of the method numbered wordValue in uniName2.
void tok_ServeMethodName(int, parmex& ioBlock, bool)
{
    VString name;
    VRefPtr<VMethodInfo> method(db_RetainMethodInfo(db_GetHostDatabase(), ioBlock.shortBlock.wordValue), false);
    if (method)
        method->GetName(name);
    sys_SetUniField(name, ioBlock.uniName2, 256);
    ioBlock.shortBlock.error = 0;
}

// 506: the number of the command named name; 507: the name of command
// wordValue in shortString.
void tok_ServeCommandId(int, parm& ioBlock)
{
    const VLegacyLanguage* language = CallerLanguageDefinition();
    VString name;
    if (!MacStringToVString(ioBlock.name + 1, ioBlock.name[0], name))
        name.Clear();
    ioBlock.value1 = language != nullptr ? language->FindCommandByName(name) : 0;
}

void tok_ServeCommandName(int, parm& ioBlock)
{
    const VLegacyLanguage* language = CallerLanguageDefinition();
    VString name;
    if (language != nullptr)
        language->GetCommandName(ioBlock.wordValue, name);
    (void)VStringToMacPString(name, ioBlock.shortString, sizeof ioBlock.shortString);
}

// 442: the visible project methods in catalogue order after an empty first
// entry: their names (32-byte Pascal slots after the 16-bit slot size in
// the short form, inline UTF-16 strings in the extended one) in handle,
// their numbers in the handle of value1, their count in value2.
void tok_ExportMethods(parmex& ioBlock, bool inExtended)
{
    parm& block = ioBlock.shortBlock;
    V8ZDatabase* database = db_GetHostDatabase();
    std::vector<std::pair<int16_t, VString>> methods;
    if (VMethodList* list = database != nullptr ? database->GetProjectMethodList() : nullptr) {
        for (VMethodListIterator it(list); it.GetCurrent() != nullptr; it._Next()) {
            if (!it.GetCurrent()->IsVisible(false))
                continue;
            VString name;
            it.GetCurrent()->GetName(name);
            methods.emplace_back(int16_t(it.GetCurrent()->GetID()), name);
        }
    }
    const auto n = int32_t(methods.size());
    constexpr int32_t kSlot = 32;
    constexpr int32_t kInline = 20;
    char** names = nouvhandle(inExtended ? (n + 1) * kInline : 2 + kSlot * (n + 1), 0);
    char** numbers = nouvhandle((n + 1) * 2, 0);
    if (names == nullptr || numbers == nullptr) {
        if (names != nullptr)
            effhandle(names);
        if (numbers != nullptr)
            effhandle(numbers);
        block.handle = nullptr;
        block.value1 = block.value2 = 0;
        block.error = kTokErrNoMemory;
        return;
    }
    if (!inExtended) {
        const int16_t slot = kSlot;
        std::memcpy(*names, &slot, sizeof slot);
    }
    for (int32_t i = 0; i <= n; ++i) {
        if (i == 0)
            continue;   // the empty first entry
        const auto& [number, name] = methods[size_t(i - 1)];
        std::memcpy(*numbers + 2 * i, &number, sizeof number);
        if (inExtended) {
            VInlineString text{0, nullptr, 0, VInlineString::NextTag()};
            text.FromString(name);
            if (!text.PrepareForExport()) {
                text.ReleaseBuffer();
                text = VInlineString{0, nullptr, 0, VInlineString::NextTag()};
            }
            std::memcpy(*names + kInline * i, &text, sizeof text);
        } else {
            (void)VStringToMacPString(name, reinterpret_cast<unsigned char*>(*names + 2 + kSlot * i), kSlot);
        }
    }
    block.handle = names;
    block.value1 = int64_t(reinterpret_cast<intptr_t>(numbers));
    block.value2 = n;
    block.error = 0;
}

void tok_ServeExportMethods(int, parm& ioBlock)
{
    auto work = std::make_unique<parmex>();
    work->shortBlock = ioBlock;
    tok_ExportMethods(*work, false);
    ioBlock = work->shortBlock;
}

void tok_ServeExportMethodsEx(int, parmex& ioBlock, bool) { tok_ExportMethods(ioBlock, true); }

}   // namespace ovak::plugins_detail

namespace ovak {

bool plugins_DetokenizeBytes(const void* inTokens, size_t inLength, VString& outText)
{
    if (inTokens == nullptr || inLength == 0 || inLength > size_t(INT32_MAX))
        return false;
    char** handle = nouvhandle(int32_t(inLength));
    if (handle == nullptr)
        return false;
    std::memcpy(*handle, inTokens, inLength);
    calcrec** tokens = nullptr;
    const int16_t error = plugins_detail::tok_checktheline(handle, tokens);
    effhandle(handle);
    if (error != 0 || tokens == nullptr)
        return false;
    CTokens2Text render(tokens, nullptr, false, false, false, plugins_detail::CallerLanguageDefinition());
    render.GetText(outText);
    DisposeFormula(tokens);
    return true;
}

}   // namespace ovak
