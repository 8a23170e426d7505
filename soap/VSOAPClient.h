// The SOAP client of the language: the value conversions between language
// values and SOAP texts that the client, the envelope parser and the SOAP
// server share.
// Thread rule: the conversions run in the calling process; the GMT offset
// of times is read once and kept for the life of the process.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"
#include "toolbox/VMemoryBuffer.h"
#include "values/ChampVar.h"

class VStringOrBlob;
class VDBLanguageContext;

namespace ovak {

class VSOAPClient {
public:
    // The SOAP text of a value (or a BLOB for kind 30); kinds that SOAP does
    // not carry leave outValue unchanged.
    static void CVtoText(const champvar_template<256>& inValue, VStringOrBlob& outValue);
    // Reads SOAP text into a value, keeping the kind the value already has.
    static void TextToCv(VDBLanguageContext* inContext, const VString& inText, champvar_template<256>& ioValue);
    // "2024-03-07T10:00:00": year, month and day; always true.
    static bool ExtractDate(const VString& inText, datum& ioDate);
    static bool ExtractTime(const VString& inText, int32_t& outSeconds);
    // Copies the bytes into a BLOB value (other kinds are left unchanged).
    static void BufferToCv(const VMemoryBuffer<>& inBuffer, champvar_template<256>& ioValue);
};

}   // namespace ovak
