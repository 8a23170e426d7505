// The formatter walks the format itself so that "%S" can take a VString;
// every other conversion is handed, with its flags, to vsnprintf.
#include "platform/core/VStringFormat.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace ovak {

namespace {

// Walks a printf format from left to right and appends each literal stretch and each converted
// argument to a VString. Both variadic functions only start an argument list and hand it to
// VAppendPrintf, which does the parsing. Literal bytes and C library results enter the text as
// UTF-8 through AppendUTF8, while "%S" and "%%" are appended directly. The type read from the
// argument list follows from the conversion letter and length modifiers, so the arguments must
// match the format in order and type.
void AppendUTF8(VString& ioText, const char* inBytes, size_t inLength)
{
    if (inLength == 0)
        return;
    VString part;
    part.FromUTF8(inBytes, inLength);
    ioText.AppendString(part);
}

// One conversion of the C library, given its whole conversion text (flags, width, precision, length and kind).
template <class T>
void AppendOne(VString& ioText, const std::string& inSpec, T inValue)
{
    char buffer[128];
    // snprintf returns the length the full result needs, without the terminator. Up to 127 bytes
    // fit here; "%200d" returns 200 and is formatted again into a string of 201 bytes.
    const int written = std::snprintf(buffer, sizeof buffer, inSpec.c_str(), inValue);
    if (written < 0)
        return;
    if (size_t(written) < sizeof buffer) {
        AppendUTF8(ioText, buffer, size_t(written));
        return;
    }
    std::string large(size_t(written) + 1, '\0');
    (void)std::snprintf(large.data(), large.size(), inSpec.c_str(), inValue);
    AppendUTF8(ioText, large.data(), size_t(written));
}

}   // namespace

void VAppendPrintf(VString& ioText, const char* inFormat, va_list inArgs)
{
    if (inFormat == nullptr)
        return;
    va_list args;
    // Arguments are read from a copy, so the caller's list keeps its position and the caller still
    // ends it.
    va_copy(args, inArgs);
    const char* p = inFormat;
    while (*p != 0) {
        const char* percent = std::strchr(p, '%');
        if (percent == nullptr) {
            AppendUTF8(ioText, p, std::strlen(p));
            break;
        }
        // "%" is ASCII and never occurs inside a UTF-8 sequence, so cutting the format here cannot
        // split a character.
        AppendUTF8(ioText, p, size_t(percent - p));
        const char* q = percent + 1;
        if (*q == '%') {
            ioText.AppendUniChar('%');
            p = q + 1;
            continue;
        }
        // Flags, width, precision and length modifiers; a "*" width or
        // precision is not accepted (it is written as is).
        while (*q != 0 && std::strchr("-+ #0", *q) != nullptr)
            ++q;
        while (*q >= '0' && *q <= '9')
            ++q;
        if (*q == '.') {
            ++q;
            while (*q >= '0' && *q <= '9')
                ++q;
        }
        int longs = 0;
        while (*q == 'l' || *q == 'h' || *q == 'z') {
            // "h" is skipped without counting, because a short argument reaches a variadic call as
            // an int.
            if (*q == 'l' || *q == 'z')
                ++longs;
            ++q;
        }
        const char conversion = *q;
        // The format ended inside a conversion: everything from the "%" is kept as text, so "50%"
        // stays "50%".
        if (conversion == 0) {
            AppendUTF8(ioText, percent, std::strlen(percent));
            break;
        }
        // Spans the "%" up to and including the conversion letter: for "%-5ld", q is 4 past
        // percent and 5 characters are copied.
        const std::string spec(percent, size_t(q - percent) + 1);
        switch (conversion) {
            case 'S': {
                const VString* text = va_arg(args, const VString*);
                if (text != nullptr)
                    ioText.AppendString(*text);
                break;
            }
            case 'd':
            case 'i':
            case 'c':
                if (longs >= 1)
                    AppendOne(ioText, spec, va_arg(args, long long));
                else
                    AppendOne(ioText, spec, va_arg(args, int));
                break;
            case 'u':
            case 'x':
            case 'X':
            case 'o':
                if (longs >= 1)
                    AppendOne(ioText, spec, va_arg(args, unsigned long long));
                else
                    AppendOne(ioText, spec, va_arg(args, unsigned int));
                break;
            case 'f':
            case 'g':
            case 'e':
            case 'G':
            case 'E':
                AppendOne(ioText, spec, va_arg(args, double));
                break;
            case 's': {
                const char* text = va_arg(args, const char*);
                // The C library does not define "%s" with a null pointer, so null is replaced
                // before the call.
                AppendOne(ioText, spec, text != nullptr ? text : "");
                break;
            }
            default:
                // An unknown letter takes no argument. "%*d" comes out unchanged: "%*" here, then
                // "d" as literal text.
                AppendUTF8(ioText, spec.data(), spec.size());
                break;
        }
        p = q + 1;
    }
    va_end(args);
}

void VAppendPrintfArgs(VString& ioText, const char* inFormat, ...)
{
    va_list args;
    va_start(args, inFormat);
    VAppendPrintf(ioText, inFormat, args);
    va_end(args);
}

VString VPrintfString(const char* inFormat, ...)
{
    VString text;
    va_list args;
    va_start(args, inFormat);
    VAppendPrintf(text, inFormat, args);
    va_end(args);
    return text;
}

}   // namespace ovak
