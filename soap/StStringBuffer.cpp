// The growable text buffer of the SOAP writers: appends of bytes, toolbox
// strings converted into the buffer's character set, escaped XML, numbers,
// Base64 and dates.
#include "soap/detail/StStringBuffer.h"

#include <cstring>
#include <string>

#include "platform/core/VBase64Coder.h"
#include "platform/core/VTime.h"
#include "platform/core/VTimeFormats.h"
#include "platform/core/VXMLEscape.h"

namespace ovak {

// The converter is set up once for inCharSet, and AppendString relies on it to match fCharSet.
StStringBuffer::StStringBuffer(CharSet inCharSet, detail::VMemBufferMgr* inMgr)
    : fCharSet(inCharSet), fBytes(inMgr), fConverter(inCharSet, eCRM_NONE)
{}

// A failure is remembered in fFailed and later successful appends do not clear it, so a caller can
// chain calls and test once at the end. A size of 0 returns before the data pointer is used.
void StStringBuffer::_Append(const void* inData, VSize inSize)
{
    if (inSize == 0)
        return;
    if (!fBytes.AddData(inData, inSize))
        fFailed = true;   // the piece is dropped and the content stays as it was
}

// Starting over also clears fFailed, which the append methods leave set.
StStringBuffer& StStringBuffer::FromCString(const char* inText, int32_t inLength)
{
    fBytes.Clear();
    fFailed = false;
    return AppendCString(inText, inLength);
}

// The bytes are added as they are, without conversion, so they must already be in the buffer's
// character set. A negative length means that the text ends at its null byte.
StStringBuffer& StStringBuffer::AppendCString(const char* inText, int32_t inLength)
{
    if (inText == nullptr)
        return *this;
    const VSize length = inLength < 0 ? VSize(std::strlen(inText)) : VSize(inLength);
    _Append(inText, length);
    return *this;
}

StStringBuffer& StStringBuffer::AppendString(const VString& inString)
{
    if (inString.GetLength() == 0)
        return *this;
    if (fCharSet == VTC_UTF_8) {
        const std::string utf8 = inString.ToStdString();
        _Append(utf8.data(), utf8.size());
        return *this;
    }
    if (!fConverter.ConvertString(inString)) {
        fFailed = true;
        return *this;
    }
    _Append(fConverter.GetCPointer(), fConverter.GetSize());
    return *this;
}

// The output is cleared before the input is read, so inText and outEscaped must be two different
// objects.
void StStringBuffer::EscapeXML(const VString& inText, VString& outEscaped)
{
    outEscaped.Clear();
    const UniChar* p = inText.GetCPointer();
    const VIndex n = inText.GetLength();
    for (VIndex i = 0; i < n; ++i) {
        const UniChar c = p[i];
        // Characters an XML 1.0 document cannot hold at all are left out.
        if (!vIsXMLChar(c))
            continue;
        if (const char* reference = vXMLReference(c, EXMLEscaping::kQuotedText))
            outEscaped.AppendCString(reference);
        else
            outEscaped.AppendUniChar(c);
    }
}

// Escaping works on UniChar values and therefore comes before the conversion into the buffer's
// character set.
StStringBuffer& StStringBuffer::AppendXMLString(const VString& inString)
{
    VString escaped;
    EscapeXML(inString, escaped);
    return AppendString(escaped);
}

StStringBuffer& StStringBuffer::AppendLong(int32_t inNumber)
{
    const std::string text = std::to_string(inNumber);
    _Append(text.data(), text.size());
    return *this;
}

StStringBuffer& StStringBuffer::AppendStringBuffer(const StStringBuffer& inOther)
{
    // With equal character sets the bytes are copied directly. Otherwise they are decoded to a
    // VString and encoded again, and an undecodable content sets fFailed and adds nothing.
    if (inOther.fCharSet == fCharSet) {
        _Append(inOther.GetDataPtr(), inOther.GetDataSize());
        return *this;
    }
    VString text;
    if (inOther.GetDataSize() > 0 && !text.FromBlock(inOther.GetDataPtr(), inOther.GetDataSize(), inOther.fCharSet)) {
        fFailed = true;
        return *this;
    }
    return AppendString(text);
}

StStringBuffer& StStringBuffer::Base64EncodeAndAppendData(const void* inData, VSize inSize)
{
    VMemoryBuffer<> encoded;
    if (!Base64Coder::Encode(inData, inSize, encoded))
        return *this;
    _Append(encoded.GetDataPtr(), encoded.GetDataSize());
    return *this;
}

StStringBuffer& StStringBuffer::AppendRawData(const void* inData, VSize inSize)
{
    // A null pointer is ignored whatever size comes with it.
    if (inData != nullptr)
        _Append(inData, inSize);
    return *this;
}

StStringBuffer& StStringBuffer::AppendDateTime(const VTime& inTime, bool inRFC3339)
{
    const std::string text = inRFC3339 ? FormatRFC3339(inTime) : FormatRFC822(inTime);
    // Going through AppendString converts the date's text into the buffer's character set.
    return AppendString(VString(text.c_str()));
}

}   // namespace ovak
