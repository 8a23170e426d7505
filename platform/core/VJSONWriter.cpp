// The JSON text writer and the array writer, with the number text helper
// that the model shares (detail/VJSONDetail.h).
#include "platform/core/VJSONWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <new>

#include "platform/core/VError.h"
#include "platform/core/detail/VJSONDetail.h"

namespace ovak {

namespace detail {

namespace {

void AppendASCII(const char* inText, size_t inLength, std::vector<UniChar>& ioText)
{
    for (size_t i = 0; i < inLength; ++i)
        ioText.push_back(UniChar(uint8_t(inText[i])));
}

}  // namespace

void JSONAppendNumber(double inNumber, std::vector<UniChar>& ioText)
{
    if (!std::isfinite(inNumber)) {
        AppendASCII("null", 4, ioText);
        return;
    }
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, inNumber);
    AppendASCII(buf, size_t(r.ptr - buf), ioText);
}

}  // namespace detail

namespace {

void AppendVString(const VString& inText, std::vector<UniChar>& ioOut)
{
    ioOut.insert(ioOut.end(), inText.GetCPointer(), inText.GetCPointer() + inText.GetLength());
}

bool IsHighSurrogate(UniChar c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(UniChar c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Keeps the open-container list in step with the recursion.
struct StOpenNode {
    std::vector<const void*>& fOpen;
    ~StOpenNode() { fOpen.pop_back(); }
};

}  // namespace

// ---------------------------------------------------------------------------
// VJSONWriter

VJSONWriter::VJSONWriter(uint32_t inOptions) : fOptions(inOptions), fIndent("\t"), fLineEnd("\n") {}

VJSONWriter::~VJSONWriter() = default;

void VJSONWriter::AppendJSONString(const UniChar* inText, VIndex inLength, uint32_t inOptions,
                                   std::vector<UniChar>& ioOut)
{
    static const char kHex[] = "0123456789ABCDEF";
    auto escapeUnit = [&ioOut](UniChar c) {
        ioOut.push_back(u'\\');
        ioOut.push_back(u'u');
        for (int shift = 12; shift >= 0; shift -= 4)
            ioOut.push_back(UniChar(kHex[(c >> shift) & 0xF]));
    };
    ioOut.push_back(u'"');
    for (VIndex i = 0; i < inLength; ++i) {
        UniChar c = inText[i];
        switch (c) {
            case u'"': ioOut.push_back(u'\\'); ioOut.push_back(u'"'); continue;
            case u'\\': ioOut.push_back(u'\\'); ioOut.push_back(u'\\'); continue;
            case u'\b': ioOut.push_back(u'\\'); ioOut.push_back(u'b'); continue;
            case u'\f': ioOut.push_back(u'\\'); ioOut.push_back(u'f'); continue;
            case u'\n': ioOut.push_back(u'\\'); ioOut.push_back(u'n'); continue;
            case u'\r': ioOut.push_back(u'\\'); ioOut.push_back(u'r'); continue;
            case u'\t': ioOut.push_back(u'\\'); ioOut.push_back(u't'); continue;
            default: break;
        }
        if (c < 0x20) {
            escapeUnit(c);
        } else if (c == u'/' && (inOptions & kJSONWriter_EscapeSlash) != 0) {
            ioOut.push_back(u'\\');
            ioOut.push_back(u'/');
        } else if ((inOptions & kJSONWriter_EscapeControls) != 0 && (c == 0x7F || c == 0x2028 || c == 0x2029)) {
            escapeUnit(c);
        } else if (IsHighSurrogate(c) && i + 1 < inLength && IsLowSurrogate(inText[i + 1])) {
            ioOut.push_back(c);
            ioOut.push_back(inText[++i]);
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            ioOut.push_back(0xFFFD);
        } else {
            ioOut.push_back(c);
        }
    }
    ioOut.push_back(u'"');
}

void VJSONWriter::_AppendIndent(std::vector<UniChar>& ioOut) const
{
    if ((fOptions & kJSONWriter_Pretty) == 0)
        return;
    AppendVString(fLineEnd, ioOut);
    for (int i = 0; i < fLevel; ++i)
        AppendVString(fIndent, ioOut);
}

void VJSONWriter::GetIndentString(VString& outText) const
{
    std::vector<UniChar> text;
    _AppendIndent(text);
    outText = VString(text.data(), VIndex(text.size()));
}

VError VJSONWriter::_Enter(const void* inNode)
{
    if (std::find(fOpen.begin(), fOpen.end(), inNode) != fOpen.end())
        return vThrowError(VE_INVALID_PARAMETER, VString("JSON structure contains itself"));
    if (fOpen.size() >= size_t(detail::kJSONMaxDepth))
        return vThrowError(VE_INVALID_PARAMETER, VString("JSON structure nested too deeply"));
    fOpen.push_back(inNode);
    return VE_OK;
}

VError VJSONWriter::_WriteValue(const VJSONValue& inValue, std::vector<UniChar>& ioOut)
{
    switch (inValue.GetType()) {
        case JSON_null:
        case JSON_undefined:
            AppendVString(VJSONValue::sNullString, ioOut);
            return VE_OK;
        case JSON_true:
            AppendVString(VJSONValue::sTrueString, ioOut);
            return VE_OK;
        case JSON_false:
            AppendVString(VJSONValue::sFalseString, ioOut);
            return VE_OK;
        case JSON_number:
            detail::JSONAppendNumber(inValue.GetNumber(), ioOut);
            return VE_OK;
        case JSON_date: {
            VTime time;
            VString text;
            inValue.GetTime(time);
            time.GetJSONString(text);
            AppendJSONString(text.GetCPointer(), text.GetLength(), fOptions, ioOut);
            return VE_OK;
        }
        case JSON_string: {
            const VString* s = inValue.GetStringPtr();
            AppendJSONString(s->GetCPointer(), s->GetLength(), fOptions, ioOut);
            return VE_OK;
        }
        case JSON_object:
            return _WriteObject(inValue.GetObject(), ioOut);
        case JSON_array:
            return _WriteArray(inValue.GetArray(), ioOut);
    }
    return vThrowError(VE_STREAM_BAD_DATA);
}

VError VJSONWriter::_WriteObject(const VJSONObject* inObject, std::vector<UniChar>& ioOut)
{
    if (inObject == nullptr) {
        AppendVString(VJSONValue::sNullString, ioOut);
        return VE_OK;
    }
    if (IJSONObject* impl = inObject->GetImpl()) {
        VString text;
        VError err = VE_OK;
        int answer = impl->IJSON_Stringify(inObject, *this, text, err);
        if (answer == kJSONImpl_Handled) {
            AppendVString(text, ioOut);
            return VE_OK;
        }
        if (answer == kJSONImpl_Error)
            return err != VE_OK ? err : vThrowError(VE_UNKNOWN_ERROR);
    }
    if (VError err = _Enter(inObject); err != VE_OK)
        return err;
    StOpenNode open{fOpen};
    StStorageLockerUse use(inObject->GetStorage());
    const bool pretty = (fOptions & kJSONWriter_Pretty) != 0;
    ioOut.push_back(u'{');
    ++fLevel;
    bool first = true;
    for (VIndex i = 0; i < inObject->GetCount(); ++i) {
        const VJSONValue* value = inObject->GetNthValue(i);
        if (value->IsUndefined())
            continue;
        if (!first)
            ioOut.push_back(u',');
        first = false;
        _AppendIndent(ioOut);
        const VString* name = inObject->GetNthName(i);
        AppendJSONString(name->GetCPointer(), name->GetLength(), fOptions, ioOut);
        ioOut.push_back(u':');
        if (pretty)
            ioOut.push_back(u' ');
        if (VError err = _WriteValue(*value, ioOut); err != VE_OK) {
            --fLevel;
            return err;
        }
    }
    --fLevel;
    if (!first)
        _AppendIndent(ioOut);
    ioOut.push_back(u'}');
    return VE_OK;
}

VError VJSONWriter::_WriteArray(const VJSONArray* inArray, std::vector<UniChar>& ioOut)
{
    if (inArray == nullptr) {
        AppendVString(VJSONValue::sNullString, ioOut);
        return VE_OK;
    }
    if (VError err = _Enter(inArray); err != VE_OK)
        return err;
    StOpenNode open{fOpen};
    StStorageLockerUse use(inArray->GetStorage());
    ioOut.push_back(u'[');
    ++fLevel;
    for (size_t i = 0; i < inArray->GetCount(); ++i) {
        if (i > 0)
            ioOut.push_back(u',');
        _AppendIndent(ioOut);
        if (VError err = _WriteValue(*inArray->GetAtPtr(i), ioOut); err != VE_OK) {
            --fLevel;
            return err;
        }
    }
    --fLevel;
    if (inArray->GetCount() > 0)
        _AppendIndent(ioOut);
    ioOut.push_back(u']');
    return VE_OK;
}

VError VJSONWriter::_Finish(VError inError, VString& outText)
{
    if (inError == VE_OK) {
        if (fBuffer.size() > size_t(std::numeric_limits<VIndex>::max() / 2))
            inError = vThrowError(VE_MEMORY_FULL);
        else
            outText = VString(fBuffer.data(), VIndex(fBuffer.size()));
    }
    if (inError != VE_OK)
        outText.Clear();
    fBuffer.clear();
    fOpen.clear();
    return inError;
}

VError VJSONWriter::StringifyValue(const VJSONValue& inValue, VString& outText)
{
    fBuffer.clear();
    fOpen.clear();
    VError err;
    try {
        err = _WriteValue(inValue, fBuffer);
    } catch (const std::bad_alloc&) {
        err = vThrowError(VE_MEMORY_FULL);
    }
    return _Finish(err, outText);
}

VError VJSONWriter::StringifyObject(const VJSONObject* inObject, VString& outText)
{
    fBuffer.clear();
    fOpen.clear();
    VError err;
    try {
        err = _WriteObject(inObject, fBuffer);
    } catch (const std::bad_alloc&) {
        err = vThrowError(VE_MEMORY_FULL);
    }
    return _Finish(err, outText);
}

VError VJSONWriter::StringifyArray(const VJSONArray* inArray, VString& outText)
{
    fBuffer.clear();
    fOpen.clear();
    VError err;
    try {
        err = _WriteArray(inArray, fBuffer);
    } catch (const std::bad_alloc&) {
        err = vThrowError(VE_MEMORY_FULL);
    }
    return _Finish(err, outText);
}

void VJSONWriter::DebugDump(VString& ioDump) const
{
    ioDump.AppendCString("VJSONWriter(options ");
    ioDump.AppendLong8(fOptions);
    ioDump.AppendCString(")");
}

// ---------------------------------------------------------------------------
// VJSONArrayWriter

VJSONArrayWriter::VJSONArrayWriter(uint32_t inOptions) : fWriter(inOptions), fText("[") {}

VJSONArrayWriter::~VJSONArrayWriter() = default;

VError VJSONArrayWriter::AddValue(const VJSONValue& inValue)
{
    VString element;
    if (VError err = fWriter.StringifyValue(inValue, element); err != VE_OK)
        return err;
    if (fCount > 0)
        fText.AppendUniChar(u',');
    fText.AppendString(element);
    ++fCount;
    return VE_OK;
}

void VJSONArrayWriter::GetArray(VString& outText) const
{
    outText = fText;
    outText.AppendUniChar(u']');
}

}  // namespace ovak
