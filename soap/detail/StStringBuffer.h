// StStringBuffer: the bytes of a SOAP message, fault, WSDL or page built
// piece by piece in one character set (UTF-8 for the SOAP server) and sent
// as they are as an HTTP body. An append that cannot grow the storage is
// dropped and sets the failed flag, so that a writer answers an error
// instead of sending a truncated document.
// Thread rule: a buffer belongs to one task at a time.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"
#include "toolbox/StStringConverter.h"
#include "platform/core/VMemoryBuffer.h"

namespace ovak {

class VTime;

class StStringBuffer {
public:
    explicit StStringBuffer(CharSet inCharSet = VTC_UTF_8, detail::VMemBufferMgr* inMgr = nullptr);
    StStringBuffer(const StStringBuffer&) = delete;
    StStringBuffer& operator=(const StStringBuffer&) = delete;
    virtual ~StStringBuffer() = default;

    // Empties the buffer (its storage and the failed flag), then appends.
    StStringBuffer& FromCString(const char* inText, int32_t inLength = -1);
    // The bytes as they are; -1: up to the terminating NUL.
    StStringBuffer& AppendCString(const char* inText, int32_t inLength = -1);
    StStringBuffer& AppendString(const VString& inString);
    // The text with &, <, >, " and ' escaped, carriage returns as character
    // references and characters XML 1.0 cannot hold left out.
    StStringBuffer& AppendXMLString(const VString& inString);
    StStringBuffer& AppendLong(int32_t inNumber);
    StStringBuffer& AppendStringBuffer(const StStringBuffer& inOther);
    StStringBuffer& Base64EncodeAndAppendData(const void* inData, VSize inSize);
    StStringBuffer& AppendRawData(const void* inData, VSize inSize);
    // RFC 3339 ("2026-12-17T11:53:00.000Z") or RFC 822 (HTTP dates).
    StStringBuffer& AppendDateTime(const VTime& inTime, bool inRFC3339);

    const char* GetDataPtr() const { return static_cast<const char*>(fBytes.GetDataPtr()); }
    VSize GetDataSize() const { return fBytes.GetDataSize(); }
    CharSet GetCharSet() const { return fCharSet; }
    // True once an append could not grow the buffer (until FromCString).
    bool IsFailed() const { return fFailed; }

    // Escapes a text for XML element content and attribute values.
    static void EscapeXML(const VString& inText, VString& outEscaped);

private:
    void _Append(const void* inData, VSize inSize);

    CharSet fCharSet;
    VMemoryBuffer<1024, 2, 1048576> fBytes;
    StStringConverter<char> fConverter;
    bool fFailed = false;
};

}   // namespace ovak
