// A collection of HTTP header fields: names compared without regard to ASCII
// case, kept in the order they were added; one name may occur several times
// (Set-Cookie). Values are UTF-8 texts.
// Thread rule: a collection belongs to one task at a time.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/VString.h"

namespace ovak {

// Codes of common header names, for callers that name a header by number.
enum EHTTPCommonHeaderCode : int {
    HEADER_ACCEPT_ENCODING = 2,
    HEADER_USER_AGENT = 23,
    HEADER_CONTENT_TYPE = 44,
    HEADER_EXPIRES = 45,
    HEADER_LAST_MODIFIED = 46,
    HEADER_LOCATION = 47,
    HEADER_PRAGMA = 48,   // takes "no-cache"
    HEADER_WWW_AUTHENTICATE = 55,
};

// The header name of a common-header code, or empty for an unknown code.
std::string_view GetCommonHeaderName(int inCode);

bool HTTPEqualNoCase(std::string_view inA, std::string_view inB);

// Whether a text holds a line end (CR or LF) or a NUL. Such a text in a
// header field would end the field and start lines of its sender's
// choosing: every writer of fields (HTTP answers and requests, mail headers,
// SMTP commands) asks this one check.
bool HTTPHeaderHasLineBreak(std::string_view inText);
// Whether a field can be written as it stands: its name a token (not
// empty; no colon, white space or control character) and its value without
// a line end.
bool HTTPIsSafeHeaderField(std::string_view inName, std::string_view inValue);

class VHTTPHeader {
public:
    using Field = std::pair<std::string, std::string>;

    VHTTPHeader() = default;
    VHTTPHeader(const VHTTPHeader& inOther);
    VHTTPHeader(VHTTPHeader&& ioOther) noexcept;
    VHTTPHeader& operator=(const VHTTPHeader& inOther);
    VHTTPHeader& operator=(VHTTPHeader&& ioOther) noexcept;

    bool IsHeaderSet(std::string_view inName) const;
    // The first value of the name; false when absent.
    bool GetHeaderValue(std::string_view inName, std::string& outValue) const;
    bool GetHeaderValue(const VString& inName, VString& outValue) const;
    std::string GetHeaderValue(std::string_view inName) const;
    // Replaces every field of the name by one field (appended when absent).
    void SetHeaderValue(std::string_view inName, std::string_view inValue);
    // The same, keeping the value given instead of a copy of it.
    void TakeHeaderValue(std::string_view inName, std::string&& inValue);
    // The same, the caller writing the value in the text returned (it holds
    // the field's old value, if any); valid until the next change.
    std::string& SetHeaderSlot(std::string_view inName);
    // Adds one more field of the name.
    void AddHeaderValue(std::string_view inName, std::string_view inValue);
    void RemoveHeader(std::string_view inName);
    void Clear()
    {
        fFields.clear();
        fCount = 0;
    }
    // Empties the collection and keeps up to inMaxFields fields' texts of at
    // most inMaxBytes each, whose room the fields added next reuse: a
    // collection refilled for each message allocates nothing once it has
    // held fields as long as the next message's.
    void ClearKeepingRoom(size_t inMaxFields, size_t inMaxBytes);
    // Room for this many fields, so that adding them moves none.
    void Reserve(size_t inCount) { fFields.reserve(inCount); }

    std::span<const Field> GetFields() const { return {fFields.data(), fCount}; }
    size_t GetCount() const { return fCount; }

    // The fields as "Name: value" lines ending with CR LF each.
    std::string ToText() const;

private:
    // A new last field of the name, its value empty.
    Field& _Append(std::string_view inName);
    // Removes the field at inIndex, its texts kept as room.
    void _EraseAt(size_t inIndex);
    // The first field of the name, the later ones removed; null when none.
    Field* _FindOnly(std::string_view inName);

    std::vector<Field> fFields;   // the fields in their order, then room for more
    size_t fCount = 0;            // the fields in use
};

}  // namespace ovak
