// The short value services of the callback entries: texts converted
// between the legacy set, ANSI and UTF-16 in the plug-in's buffers or
// handles, and a variable given an empty value of another kind.
#include <algorithm>
#include <mutex>
#include <map>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "language/definition/VLegacyLanguage.h"
#include "platform/core/VTextConverter.h"
#include "platform/mac/MacAnsi.h"
#include "platform/mac/MacRoman.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacScriptConverter.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/callbacks/detail/ValueCallbacks.h"
#include "plugins/detail/SystemCallbacks.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "values/DateTime8Z.h"
#include "values/IntegerText8Z.h"
#include "values/NumberFormat8Z.h"
#include "values/TextCollation.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"

namespace ovak::plugins_detail {

namespace {

// Serves plug-in calls that arrive as a parameter block: a service reads its inputs from the
// block's fields, often as addresses held in integers, and writes its answer into the same block
// or the memory it points to. Text goes through local UTF-16 or byte copies before it reaches the
// plug-in's memory, so lengths can change on the way. Formatting and evaluating pick the field to
// use from the value kind in the low byte of value1. Services that need variables or the language
// context take them from the current plug-in context, which may be null. The converter cache for
// character set data is the one state here that lasts between calls.
constexpr int32_t kLongestHandleText = 32000;

// A text of the buffer forms: Pascal (length byte) or NUL-terminated.
std::vector<uint8_t> ReadBufferText(const uint8_t* inSource, bool inPascal)
{
    // The first byte counts the text and is not part of it: the bytes 3, 'a', 'b', 'c' give the
    // three bytes "abc".
    if (inPascal)
        return std::vector<uint8_t>(inSource + 1, inSource + 1 + inSource[0]);
    // The terminating NUL is left out of the result, so both forms give the bare text and can be
    // converted alike.
    return std::vector<uint8_t>(inSource, inSource + std::strlen(reinterpret_cast<const char*>(inSource)));
}

// The Pascal form cuts the text at 255 bytes, the most its length byte can count. The other form
// does not cut: the target needs room for the text and one more byte for the NUL.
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
            // The units are copied out rather than read in place: they begin one byte after the
            // length byte, so their address need not suit 16-bit access. An odd byte count loses
            // its last byte, for example 7 gives 3 units.
            std::u16string text(units, u'\0');
            std::memcpy(text.data(), inSource + 1, units * 2);
            uint8_t bytes[255];
            const int32_t length = MacScript_FromUnicode(reinterpret_cast<const UniChar*>(text.data()),
                                                         int32_t(text.size()), bytes, sizeof bytes);
            // Both the source and the result are held in locals by now, so the source and target
            // buffers may be the same one.
            outTarget[0] = uint8_t(length);
            std::memcpy(outTarget + 1, bytes, size_t(length));
            return;
        }
        case 1: {
            // A legacy Pascal string to its UTF-16 form after a byte-length
            // byte (cut to the 127 characters the byte can count).
            const std::u16string text = MacScript_ToUnicode(inSource + 1, inSource[0]);
            // 127 units take 254 bytes. One more would make 256, which wraps to 0 in the length
            // byte and would read as an empty string.
            const size_t units = std::min<size_t>(text.size(), 127);
            outTarget[0] = uint8_t(units * 2);
            std::memcpy(outTarget + 1, text.data(), units * 2);
            return;
        }
        case 2:
        case 3:
        case 4: {
            // Forms 1 to 4 pair the two sides: 1 is Pascal to Pascal, 2 Pascal to NUL-terminated,
            // 3 NUL-terminated to Pascal, 4 NUL-terminated to NUL-terminated. Another value leaves
            // the target as it was.
            if (inForms < 1 || inForms > 4)
                return;
            const bool pascalIn = inForms == 1 || inForms == 2;
            const bool pascalOut = inForms == 1 || inForms == 3;
            std::vector<uint8_t> text = ReadBufferText(inSource, pascalIn);
            std::vector<uint8_t> converted(text.size());
            // Mode 4 keeps this length, since it changes only how the text is delimited. Modes 2
            // and 3 replace it with the count their conversion returns.
            int32_t length = int32_t(text.size());
            if (inMode == 2)
                length = fmMacToAnsi(text.data(), converted.data(), int32_t(text.size()));
            else if (inMode == 3)
                length = fmAnsiToMac(text.data(), converted.data(), int32_t(text.size()));
            else
                converted = text;
            // The converted text is trimmed to its real length first, because WriteBufferText
            // takes the length byte or the place of the NUL from the vector's size.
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
    // value3 has two roles in the handle forms: modes 3 and 5 read from this address, while modes
    // 2 and 4 take the same field as the place to write to.
    const auto* source = reinterpret_cast<const uint8_t*>(intptr_t(ioBlock.value3));
    // A nonzero value2 selects the buffer forms, with the source at value3 and the target at
    // value4. With 0, value1 selects a handle form instead, and value4 is a length rather than an
    // address.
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
            // Modes 0 and 1 convert the handle in place. The result is built in a separate string,
            // because resizing the handle first could cut off text not yet read.
            const int32_t size = GetHandleSize(handle);
            std::string result;
            if (ioBlock.value1 == 0) {
                std::u16string text(size_t(size / 2), u'\0');
                std::memcpy(text.data(), *handle, text.size() * 2);
                // Two bytes are reserved for each UTF-16 unit, then the string is cut to the count
                // the converter returns.
                result.resize(text.size() * 2);
                result.resize(
                    size_t(MacScript_FromUnicode(reinterpret_cast<const UniChar*>(text.data()), int32_t(text.size()),
                                                 reinterpret_cast<uint8_t*>(result.data()), int32_t(result.size()))));
            } else {
                const std::u16string text = MacScript_ToUnicode(reinterpret_cast<const uint8_t*>(*handle), size);
                result.assign(reinterpret_cast<const char*>(text.data()), text.size() * 2);
            }
            // The size can go either way: 10 legacy characters that become 10 units need 20 bytes.
            // If the handle cannot be resized it is emptied, so that it does not keep text in the
            // old encoding.
            if (sethsize(handle, int32_t(result.size())) != 0) {
                (void)sethsize(handle, 0);
                return;
            }
            // The handle is dereferenced again here because resizing may have moved its block.
            std::memcpy(*handle, result.data(), result.size());
            return;
        }
        case 2: {
            if (handle == nullptr)
                return;
            const int32_t size = GetHandleSize(handle);
            // With no target address the conversion runs into this scratch buffer and only the
            // length is reported. A plug-in can thus ask for the length first and call again with
            // a buffer that holds the whole text.
            std::vector<uint8_t> scratch(size_t(size) * 3 + 1);
            auto* target = reinterpret_cast<uint8_t*>(intptr_t(ioBlock.value3));
            const int32_t length = fmMacToAnsi(reinterpret_cast<const uint8_t*>(*handle),
                                               target != nullptr ? target : scratch.data(), size);
            ioBlock.value4 = length;
            return;
        }
        case 3: {
            // The length is brought into 0 to 32000 before it is narrowed: 40000 converts only the
            // first 32000 bytes, and a negative length gives an empty text.
            const auto length = int32_t(std::clamp<int64_t>(int64_t(ioBlock.value4), 0, kLongestHandleText));
            // Cleared first, so that a null source or a failed allocation leaves the plug-in a
            // null handle and a zero length, not a stale handle.
            ioBlock.handle = nullptr;
            char** made = source != nullptr ? nouvhandle(length) : nullptr;
            if (made == nullptr) {
                ioBlock.value4 = 0;
                return;
            }
            // The handle is allocated for the source length and then set to the count actually
            // written, which is also what value4 reports.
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
            // The copy is optional but the size is not: with value3 at 0 the call just tells the
            // plug-in how large a buffer it needs.
            if (auto* target = reinterpret_cast<uint8_t*>(intptr_t(ioBlock.value3)))
                std::memcpy(target, *handle, size_t(size));
            ioBlock.value4 = size;
            return;
        }
        case 5: {
            const auto size = int32_t(std::clamp<int64_t>(int64_t(ioBlock.value4), 0, INT32_MAX));
            char** made = nouvhandle(size);
            // A null source still yields a handle of the requested size, with nothing copied into
            // it. If the allocation fails, the block receives a null handle.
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
    // Without a plug-in context, a language context or its services, the block is left exactly as
    // it came.
    if (services == nullptr)
        return;
    unsigned char name[256];
    // The name is edited in a copy of the whole 256-byte field, and the mark at its front decides
    // the scope: 1 for a process variable, 2 for an interprocess one.
    std::memcpy(name, ioBlock.name, sizeof name);
    uint8_t scope = 1;
    if (name[0] >= 2 && name[1] == '<' && name[2] == '>') {
        // The regions overlap, hence memmove. "<>abc" has length 5: three bytes move down by two
        // and the length becomes 3.
        std::memmove(name + 1, name + 3, size_t(name[0] - 2));
        name[0] = uint8_t(name[0] - 2);
        scope = 2;
    } else if (name[0] >= 1 && name[1] == 215) {
        std::memmove(name + 1, name + 2, size_t(name[0] - 1));
        name[0] = uint8_t(name[0] - 1);
        scope = 2;
    }
    // The name goes back without its mark, so the plug-in finds "abc" in the block where it passed
    // "<>abc", even when the variable does not exist.
    std::memcpy(ioBlock.name, name, sizeof name);
    champvar_template<256> current{};
    uint16_t attributes = 0;
    uint32_t stamp = 0;
    // The value read is not used; the call tests that the variable exists. An unknown name ends
    // here, so this service does not create variables.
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

// ------------------------------------------------------------ formats

namespace {

constexpr size_t kFormatMost = 80;

// Gives the calling plug-in's language context, or null when no plug-in context is current. The
// callers pass it on to the format functions without testing it.
VDBLanguageContext* FormatCaller()
{
    const V8ZPluginContext* context = V8ZPluginContext::GetCurrent();
    return context != nullptr ? context->fLanguageContext : nullptr;
}

// A Pascal string cut to the 80 bytes of the format fields.
void CutTo80(unsigned char* ioPascal)
{
    // Only the length byte changes. The bytes after the 80th stay in the buffer but no longer
    // belong to the string.
    if (ioPascal[0] > kFormatMost)
        ioPascal[0] = uint8_t(kFormatMost);
}

// Converts a legacy Pascal string to a VString. A failed conversion gives an empty text rather
// than a partial one, so callers need no error path.
VString PascalText(const unsigned char* inPascal)
{
    VString text;
    if (!MacStringToVString(inPascal + 1, inPascal[0], text))
        text.Clear();
    return text;
}

// The replacement is also stored in the block, so a plug-in that passed 4 finds 7 in value2 after
// the call.
int DateFormatOf(parm& ioBlock)
{
    if (ioBlock.value2 == 4)
        ioBlock.value2 = 7;   // the short form of 4 is 7
    return int(ioBlock.value2);
}

}   // namespace

// Formats a Pascal text in place. A format that starts with '|' is first looked up as a style, and
// the style's own format is then applied. The result is limited to 81 bytes with its length byte,
// so ioText needs that much room even when the text passed in is shorter.
void sstransusing(unsigned char* ioText, const unsigned char* inFormat)
{
    VString format = PascalText(inFormat);
    if (format.GetLength() > 0 && format.GetUniChar(1) == '|')
        format = findstyle(format);
    VString text = PascalText(ioText);
    TextTransUsing(text, format);
    (void)VStringToMacPString(text, ioText, kFormatMost + 1);
}

// 47, short form: the value of kind value1 as text in shortString.
void val_ServeFormatNumber(int, parm& ioBlock)
{
    const int kind = int(ioBlock.value1 & 0xFF);
    switch (kind) {
        case 0: {
            // Texts place their fields differently from the other kinds: the format comes in name
            // and the text in shortString, because the text is itself the input.
            unsigned char format[256];
            std::memcpy(format, ioBlock.name, sizeof format);
            CutTo80(format);
            sstransusing(ioBlock.shortString, format);
            return;
        }
        case 1:
        case 8:
        case 9: {
            unsigned char number[256] = {};
            double real = 0;
            // Reals and integers are turned into text by different routes: kind 1 reads realValue,
            // kind 8 the 16-bit wordValue and kind 9 the 32-bit longValue.
            if (kind == 1) {
                std::memcpy(&real, ioBlock.realValue, sizeof real);
                strreel2(&real, number, false);
            } else {
                const int32_t value = kind == 8 ? int32_t(ioBlock.wordValue) : ioBlock.longValue;
                (void)VStringToMacPString(VString(std::to_string(value).c_str()), number, sizeof number);
            }
            // For numbers shortString brings the format in and carries the result out, so the
            // format is copied away before the result is written over it.
            unsigned char format[256] = {};
            std::memcpy(format, ioBlock.shortString, sizeof ioBlock.shortString);
            CutTo80(format);
            transformat(FormatCaller(), format, kind);
            // The number's text is formatted in place: number holds the plain digits before this
            // call and the formatted text after it.
            transusing(number, format);
            CutTo80(number);
            // The extra byte is the length byte. After the cut to 80, no more than 81 bytes are
            // written.
            std::memcpy(ioBlock.shortString, number, size_t(number[0]) + 1);
            return;
        }
        case 4:
            mystrdate(datum{ioBlock.dateValue[0], ioBlock.dateValue[1], ioBlock.dateValue[2]}, ioBlock.shortString,
                      DateFormatOf(ioBlock));
            return;
        case 11:
            strtime(ioBlock.longValue, ioBlock.shortString, int(ioBlock.value2));
            return;
        default:
            return;
    }
}

// 47, extended form: the format in uniName2 is replaced by the result.
void val_ServeFormatNumberEx(int, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    const int kind = int(block.value1 & 0xFF);
    // The format is taken out of uniName2 before anything else, since the result is written to
    // that same field at the end.
    VString format = sys_UniField(ioBlock.uniName2, 256);
    VString text;
    switch (kind) {
        case 0:
            // The extended block carries no text to format: an empty one.
            if (format.GetLength() > 0 && format.GetUniChar(1) == '|')
                format = findstyle(format);
            TextTransUsing(text, format);
            break;
        case 1:
        case 8:
        case 9: {
            double real = 0;
            if (kind == 1) {
                std::memcpy(&real, block.realValue, sizeof real);
                strreel(nullptr, real, text, false);
            } else {
                real = block.longValue;
                text = VString(std::to_string(block.longValue).c_str());
            }
            transformat(FormatCaller(), format, kind);
            // The number is passed both as text and as a real, so the real must hold the same
            // value that the text was made from.
            TransUsing(FormatCaller(), text, format, &real);
            break;
        }
        case 4:
            Format8ZDate(datum{block.dateValue[0], block.dateValue[1], block.dateValue[2]}, 0, DateFormatOf(block),
                         text);
            break;
        case 11: {
            // strtime writes a Pascal string, so the time is made in a local buffer and then
            // converted for the Unicode field.
            unsigned char time[256] = {};
            strtime(block.longValue, time, int(block.value2));
            text = PascalText(time);
            break;
        }
        default:
            // Returning here skips the write at the end: for an unknown kind uniName2 still holds
            // the format, not an empty result.
            return;
    }
    sys_SetUniField(text, ioBlock.uniName2, 256);
}

// 61: shortString read as a value of kind value1.
void val_ServeEvaluateNumber(int, parm& ioBlock)
{
    switch (int(ioBlock.value1 & 0xFF)) {
        case 1: {
            // The real starts at 0 and is stored after evaluation whatever the text was;
            // evalreel's outcome is not reported in the block.
            double real = 0;
            evalreel(ioBlock.shortString, &real, false);
            std::memcpy(ioBlock.realValue, &real, sizeof real);
            return;
        }
        case 4: {
            datum date{};
            evaldate(ioBlock.shortString, &date);
            // The parts are stored as day, month, year: 14 March 2024 gives 14, 3, 2024.
            ioBlock.dateValue[0] = date.day;
            ioBlock.dateValue[1] = date.month;
            ioBlock.dateValue[2] = date.year;
            return;
        }
        case 8:
            // Only the low 16 bits are kept, so a text of 70000 arrives as 4464. Kind 9 keeps the
            // full 32 bits.
            ioBlock.wordValue = int16_t(evalint(ioBlock.shortString));
            return;
        case 9:
            ioBlock.longValue = evalint(ioBlock.shortString);
            return;
        case 11: {
            // Starts at 0, which is the answer whenever evaltime writes nothing.
            int32_t seconds = 0;
            (void)evaltime(ioBlock.shortString, &seconds);
            ioBlock.longValue = seconds;
            return;
        }
        default:
            return;
    }
}

// 401: the six date, time and format functions at the address in value1.
void val_ServeDateTimeFunctions(int, parm& ioBlock)
{
    auto* table = reinterpret_cast<uint8_t*>(intptr_t(ioBlock.value1));
    if (table == nullptr)
        return;
    // The typed pointers select the right overload and tie each function to the signature plug-ins
    // call it with. A changed signature then fails to compile here instead of breaking a plug-in
    // at run time.
    void (*const evalDate)(const unsigned char*, datum*) = &evaldate;
    void (*const strDate)(const datum&, unsigned char*, int) = &mystrdate;
    void (*const strTime)(int32_t, unsigned char*, int) = &strtime;
    bool (*const evalTime)(const unsigned char*, int32_t*) = &evaltime;
    void (*const numberFormat)(unsigned char*, const unsigned char*) = &transusing;
    void (*const textFormat)(unsigned char*, const unsigned char*) = &sstransusing;
    // The plug-in finds the functions by position, so their order is part of the interface and
    // must not change.
    const void* functions[6] = {reinterpret_cast<const void*>(evalDate),     reinterpret_cast<const void*>(strDate),
                                reinterpret_cast<const void*>(strTime),      reinterpret_cast<const void*>(evalTime),
                                reinterpret_cast<const void*>(numberFormat), reinterpret_cast<const void*>(textFormat)};
    // The table must have room for six pointers, 48 bytes on a 64-bit system.
    std::memcpy(table, functions, sizeof functions);
}

// ------------------------------------------------------------ language and sets

// 505: the text of a language symbol (1 to 47) in name.
void val_ServeLanguageSymbol(int, parm& ioBlock)
{
    using L = VLegacyLanguage;
    // The position is the symbol's number less one: 1 is stseparateur and 46 is stbittest.
    // Inserting or moving an entry would renumber symbols for plug-ins. Pointers are kept, so the
    // text is read at the time of the call.
    static const VString* const kSymbols[] = {
        &L::stseparateur, &L::stfileleft, &L::stfileright,  &L::stdate,        &L::stguill,   &L::stsousfile,
        &L::stleftpar,    &L::strightpar, &L::starrayleft,  &L::starrayright,  &L::stcomment, &L::stlocalvar,
        &L::sterror,      &L::starray,    &L::stassigne,    &L::stplus,        &L::stmoins,   &L::stmultiplie,
        &L::stdivise,     &L::stpower,    &L::stinf,        &L::stsup,         &L::stegal,    &L::stfourche,
        &L::stdif,        &L::stet,       &L::stou,         &L::stinfegal,     &L::stsupegal, &L::sthomothoriz,
        &L::sthomotverti, &L::stpointeur, &L::ststringleft, &L::ststringright, &L::stdivent,  &L::stmodulo,
        &L::sttime,       &L::sttokenext, &L::stglobglob,   &L::stxor,         &L::stnot,     &L::stshiftright,
        &L::stshiftleft,  &L::stbitset,   &L::stbitclear,   &L::stbittest,
    };
    const int64_t n = ioBlock.value1;
    if (n < 1 || n > 47)
        return;
    // 47 has no entry among the 46 of the table and is answered with a comma. It is tested before
    // indexing, so the table is not read past its end.
    const VString text = n == 47 ? VString(",") : *kSymbols[n - 1];
    (void)VStringToMacPString(text, ioBlock.name, sizeof ioBlock.name);
}

// 531: the default century and pivot year.
void val_ServeCenturyPivot(int, parm& ioBlock)
{
    // One 32-bit setting holds both numbers, the century in the high half and the pivot year in
    // the low half. 0x00140032 gives century 20 and pivot 50. A zero high half counts as not set
    // and gives 19 and 30, whatever the low half holds.
    const auto setting = uint32_t(DefaultCenturyAndPivotYear);
    const uint32_t high = setting >> 16;
    ioBlock.value1 = high == 0 ? 30 : int64_t(setting & 0xFFFF);
    ioBlock.value2 = high == 0 ? 19 : int64_t(high);
}

// 595: the converter of the language dialect in value1 (low 32 bits)
// describes its code page tables into the buffer at handle; error 1 when
// no converter has tables for it. The converters described stay loaded, so
// that the table addresses the plug-in keeps remain valid.
void val_ServeLegacyCharsetData(int, parm& ioBlock)
{
    // Guards the map below, which all calling threads share. Creation also happens under the lock,
    // so two calls for the same script cannot both make a converter.
    static std::mutex sMutex;
    static std::map<int, VUniToMacConverter*> sConverters;
    const int script = VUniToMacConverter::GetScriptFromDialect(int32_t(ioBlock.value1 & 0xFFFFFFFF));
    VUniToMacConverter* converter = nullptr;
    {
        std::lock_guard<std::mutex> lock(sMutex);
        // The key is the script, not the dialect, so dialects that map to the same script share
        // one converter.
        auto found = sConverters.find(script);
        if (found == sConverters.end()) {
            VUniToMacConverter* made = VUniToMacConverter::CreateWithScript(script);
            // The current converter serves its own script without a file.
            VUniToMacConverter* current = MacScript_GetCurrentConverter();
            if (made == nullptr && current != nullptr && current->GetScript() == script) {
                // The map keeps this pointer for good, so it takes a reference of its own on a
                // converter it did not create.
                current->Retain();
                made = current;
            }
            // A null result is stored too: a script without a converter is remembered, and later
            // calls answer error 1 without trying to create it again.
            found = sConverters.emplace(script, made).first;
        }
        // The pointer may be used after the lock is released because entries are neither removed
        // nor replaced.
        converter = found->second;
    }
    if (converter == nullptr || ioBlock.handle == nullptr) {
        ioBlock.error = 1;
        return;
    }
    // Here handle is the plain address of an OLDBOXData record, not a handle to be dereferenced
    // twice.
    converter->GetOLDBOXData(*static_cast<OLDBOXData*>(ioBlock.handle));
    ioBlock.error = 0;
}

// 60: the legacy strings at the addresses in value1 and value2 compared
// over value3 bytes under the current collation; the result (0 equal, 1
// after, 2 before) goes to value1. A negative length is made positive and
// compares without the wildcard, a positive one with it. The collation has
// one mode: value4 chooses none.
void val_ServeCompareStrings(int, parm& ioBlock)
{
    const auto* a = reinterpret_cast<const unsigned char*>(intptr_t(ioBlock.value1));
    const auto* b = reinterpret_cast<const unsigned char*>(intptr_t(ioBlock.value2));
    // The sign has to be read before it is dropped: -5 compares 5 bytes without the wildcard and
    // leaves 5 in value3. Zero counts as positive.
    const bool like = ioBlock.value3 >= 0;
    if (ioBlock.value3 < 0)
        ioBlock.value3 = -ioBlock.value3;
    const int length = int(std::min<int64_t>(int64_t(ioBlock.value3), INT32_MAX));
    // Null addresses are refused only when there are bytes to compare; with length 0 they are
    // passed on.
    if ((a == nullptr || b == nullptr) && length > 0) {
        ioBlock.error = -1;
        return;
    }
    // The result overwrites the first string's address, so a plug-in must set value1 again before
    // reusing the block.
    ioBlock.value1 = CompareString8Z(a, b, length, length, like);
}

// 438: the array at the cell address in value1 resized to value3 elements
// of kind value2.
void val_ServeResizeArray(int, parm& ioBlock)
{
    auto* cell = reinterpret_cast<champvar_template<256>*>(intptr_t(ioBlock.value1));
    if (cell == nullptr) {
        ioBlock.error = -1;
        return;
    }
    // The count is passed as a 16-bit number, so value3 must not exceed 32767. The result of the
    // resizing becomes the block's error.
    ioBlock.error =
        int16_t(ResizeArrayCV(cell, uint8_t(ioBlock.value2 & 0xFF), 0, int16_t(ioBlock.value3), ioBlock.value4 != 0));
}

// 673 and 674: text into or out of a character set of the toolbox, in the
// plug-in's buffer at handle of longValue bytes; nothing is written past it.
namespace {
constexpr int64_t kUTF16Mark = 0x55543136;   // "UT16"
}   // namespace

// Converts through UTF-16 in both directions: one selector encodes the plug-in's text into the
// character set, the other decodes it from there. value3 tells whether the plug-in's side is
// UTF-16 or the legacy set.
void val_ServeConvertCharSet(int inSelector, parm& ioBlock)
{
    // The error stands until the last line clears it, so every early return reports failure, with
    // the target buffer and longValue untouched.
    ioBlock.error = -1;
    const auto* source = reinterpret_cast<const uint8_t*>(intptr_t(ioBlock.value1));
    auto* target = static_cast<uint8_t*>(ioBlock.handle);
    const int64_t length = ioBlock.value2;
    const int64_t room = ioBlock.longValue;
    if (source == nullptr || target == nullptr || length < 0 || room < 0)
        return;
    const auto set = CharSet(ioBlock.wordValue);
    const bool utf16 = ioBlock.value3 == kUTF16Mark;
    std::string result;
    if (inSelector == cbConvertToCharSet) {
        std::u16string units;
        if (utf16) {
            // An odd byte at the end of UTF-16 input is dropped: 7 bytes give 3 units.
            units.assign(size_t(length / 2), u'\0');
            std::memcpy(units.data(), source, units.size() * 2);
        } else {
            units = MacScript_ToUnicode(source, int32_t(length));
        }
        if (!VTextConverters::Encode(set, reinterpret_cast<const UniChar*>(units.data()), VIndex(units.size()), result))
            return;
    } else {
        std::u16string units;
        if (!VTextConverters::Decode(set, source, VSize(length), units))
            return;
        // A letter and its combining accent come out as one character.
        VTextConverters::Compose(units);
        if (utf16) {
            result.assign(reinterpret_cast<const char*>(units.data()), units.size() * 2);
        } else {
            result.resize(units.size() * 2);
            result.resize(
                size_t(MacScript_FromUnicode(reinterpret_cast<const UniChar*>(units.data()), int32_t(units.size()),
                                             reinterpret_cast<uint8_t*>(result.data()), int32_t(result.size()))));
        }
    }
    // A result that does not fit is refused whole, not cut: 12 bytes for a room of 10 leave the
    // error at -1.
    if (int64_t(result.size()) > room)
        return;
    std::memcpy(target, result.data(), result.size());
    // longValue changes from the buffer's room to the length written, so it must be set again
    // before the block is reused.
    ioBlock.longValue = int32_t(result.size());
    ioBlock.error = 0;
}

}   // namespace ovak::plugins_detail
