// The short value services of the callback entries: texts converted
// between the legacy set, ANSI and UTF-16 in the plug-in's buffers or
// handles, and a variable given an empty value of another kind.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/mac/MacAnsi.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacScriptConverter.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/callbacks/ValueCallbacks.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "values/ChampVar.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"

namespace ovak::plugins_detail {

namespace {

constexpr int32_t kLongestHandleText = 32000;

// A text of the buffer forms: Pascal (length byte) or NUL-terminated.
std::vector<uint8_t> ReadBufferText(const uint8_t* inSource, bool inPascal)
{
    if (inPascal)
        return std::vector<uint8_t>(inSource + 1, inSource + 1 + inSource[0]);
    return std::vector<uint8_t>(inSource, inSource + std::strlen(reinterpret_cast<const char*>(inSource)));
}

void WriteBufferText(const std::vector<uint8_t>& inText, uint8_t* outTarget, bool inPascal)
{
    if (inPascal) {
        const size_t length = std::min<size_t>(inText.size(), 255);
        std::memmove(outTarget + 1, inText.data(), length);
        outTarget[0] = uint8_t(length);
        return;
    }
    std::memmove(outTarget, inText.data(), inText.size());
    outTarget[inText.size()] = 0;
}

// The buffer forms of 424 (value2 gives the forms of modes 2 to 4).
void ConvertBuffers(int64_t inMode, int64_t inForms, const uint8_t* inSource, uint8_t* outTarget)
{
    switch (inMode) {
        case 0: {
            // A UTF-16 string after its byte-length byte, to a legacy Pascal
            // string of at most 255 bytes.
            const size_t units = inSource[0] / 2;
            std::u16string text(units, u'\0');
            std::memcpy(text.data(), inSource + 1, units * 2);
            uint8_t bytes[255];
            const int32_t length = MacScript_FromUnicode(reinterpret_cast<const UniChar*>(text.data()),
                                                         int32_t(text.size()), bytes, sizeof bytes);
            outTarget[0] = uint8_t(length);
            std::memcpy(outTarget + 1, bytes, size_t(length));
            return;
        }
        case 1: {
            // A legacy Pascal string to its UTF-16 form after a byte-length
            // byte (cut to the 127 characters the byte can count).
            const std::u16string text = MacScript_ToUnicode(inSource + 1, inSource[0]);
            const size_t units = std::min<size_t>(text.size(), 127);
            outTarget[0] = uint8_t(units * 2);
            std::memcpy(outTarget + 1, text.data(), units * 2);
            return;
        }
        case 2:
        case 3:
        case 4: {
            if (inForms < 1 || inForms > 4)
                return;
            const bool pascalIn = inForms == 1 || inForms == 2;
            const bool pascalOut = inForms == 1 || inForms == 3;
            std::vector<uint8_t> text = ReadBufferText(inSource, pascalIn);
            std::vector<uint8_t> converted(text.size());
            int32_t length = int32_t(text.size());
            if (inMode == 2)
                length = fmMacToAnsi(text.data(), converted.data(), int32_t(text.size()));
            else if (inMode == 3)
                length = fmAnsiToMac(text.data(), converted.data(), int32_t(text.size()));
            else
                converted = text;
            converted.resize(size_t(length));
            WriteBufferText(converted, outTarget, pascalOut);
            return;
        }
        default:
            return;
    }
}

}   // namespace

// 424: texts converted between the legacy set, ANSI and UTF-16.
void val_ServeConvertText(int, parm& ioBlock)
{
    ioBlock.error = -1;
    const auto* source = reinterpret_cast<const uint8_t*>(intptr_t(ioBlock.value3));
    if (ioBlock.value2 != 0) {
        auto* target = reinterpret_cast<uint8_t*>(intptr_t(ioBlock.value4));
        if (source == nullptr || target == nullptr)
            return;
        ConvertBuffers(ioBlock.value1, ioBlock.value2, source, target);
        ioBlock.error = 0;
        return;
    }
    auto* handle = static_cast<char**>(ioBlock.handle);
    switch (ioBlock.value1) {
        case 0:
        case 1: {
            if (handle == nullptr)
                return;
            const int32_t size = GetHandleSize(handle);
            std::string result;
            if (ioBlock.value1 == 0) {
                std::u16string text(size_t(size / 2), u'\0');
                std::memcpy(text.data(), *handle, text.size() * 2);
                result.resize(text.size() * 2);
                result.resize(
                    size_t(MacScript_FromUnicode(reinterpret_cast<const UniChar*>(text.data()), int32_t(text.size()),
                                                 reinterpret_cast<uint8_t*>(result.data()), int32_t(result.size()))));
            } else {
                const std::u16string text = MacScript_ToUnicode(reinterpret_cast<const uint8_t*>(*handle), size);
                result.assign(reinterpret_cast<const char*>(text.data()), text.size() * 2);
            }
            if (sethsize(handle, int32_t(result.size())) != 0) {
                (void)sethsize(handle, 0);
                return;
            }
            std::memcpy(*handle, result.data(), result.size());
            return;
        }
        case 2: {
            if (handle == nullptr)
                return;
            const int32_t size = GetHandleSize(handle);
            std::vector<uint8_t> scratch(size_t(size) * 3 + 1);
            auto* target = reinterpret_cast<uint8_t*>(intptr_t(ioBlock.value3));
            const int32_t length = fmMacToAnsi(reinterpret_cast<const uint8_t*>(*handle),
                                               target != nullptr ? target : scratch.data(), size);
            ioBlock.value4 = length;
            return;
        }
        case 3: {
            const auto length = int32_t(std::clamp<int64_t>(ioBlock.value4, 0, kLongestHandleText));
            ioBlock.handle = nullptr;
            char** made = source != nullptr ? nouvhandle(length) : nullptr;
            if (made == nullptr) {
                ioBlock.value4 = 0;
                return;
            }
            const int32_t written = fmAnsiToMac(source, reinterpret_cast<uint8_t*>(*made), length);
            (void)sethsize(made, written);
            ioBlock.handle = made;
            ioBlock.value4 = written;
            return;
        }
        case 4: {
            if (handle == nullptr)
                return;
            const int32_t size = GetHandleSize(handle);
            if (auto* target = reinterpret_cast<uint8_t*>(intptr_t(ioBlock.value3)))
                std::memcpy(target, *handle, size_t(size));
            ioBlock.value4 = size;
            return;
        }
        case 5: {
            const auto size = int32_t(std::clamp<int64_t>(ioBlock.value4, 0, INT32_MAX));
            char** made = nouvhandle(size);
            if (made != nullptr && source != nullptr)
                std::memcpy(*made, source, size_t(size));
            ioBlock.handle = made;
            return;
        }
        default:
            return;
    }
}

// 514: a variable of the process (or an interprocess one, named with "<>"
// or the byte 215) given an empty value of kind value1.
void val_ServeSetVariableKind(int, parm& ioBlock)
{
    const V8ZPluginContext* context = V8ZPluginContext::GetCurrent();
    VDBLanguageServices* services =
        context != nullptr && context->fLanguageContext != nullptr ? context->fLanguageContext->GetServices() : nullptr;
    if (services == nullptr)
        return;
    unsigned char name[256];
    std::memcpy(name, ioBlock.name, sizeof name);
    uint8_t scope = 1;
    if (name[0] >= 2 && name[1] == '<' && name[2] == '>') {
        std::memmove(name + 1, name + 3, size_t(name[0] - 2));
        name[0] = uint8_t(name[0] - 2);
        scope = 2;
    } else if (name[0] >= 1 && name[1] == 215) {
        std::memmove(name + 1, name + 2, size_t(name[0] - 1));
        name[0] = uint8_t(name[0] - 1);
        scope = 2;
    }
    std::memcpy(ioBlock.name, name, sizeof name);
    champvar_template<256> current{};
    uint16_t attributes = 0;
    uint32_t stamp = 0;
    if (!services->GetVariable(scope, name, 0, &current, &attributes, &stamp))
        return;
    champvar_template<256> empty{};
    BuildEmptyCV(uint8_t(ioBlock.value1 & 0xFF), 0, &empty);
    // The empty value replaces the old one: a process variable is made anew
    // so that it takes the new kind.
    if (scope == 1)
        (void)services->RemoveVariable(scope, name);
    (void)services->SetVariable(scope, name, 0, &empty, 2, nullptr, nullptr);
}

}   // namespace ovak::plugins_detail
