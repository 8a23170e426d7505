// A collection of HTTP header fields: names compared without regard to ASCII
// case, kept in the order they were added; one name may occur several times
// (Set-Cookie). Values are UTF-8 texts.
// Thread rule: a collection belongs to one task at a time.
#pragma once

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

class VHTTPHeader {
public:
    using Field = std::pair<std::string, std::string>;

    bool IsHeaderSet(std::string_view inName) const;
    // The first value of the name; false when absent.
    bool GetHeaderValue(std::string_view inName, std::string& outValue) const;
    bool GetHeaderValue(const VString& inName, VString& outValue) const;
    std::string GetHeaderValue(std::string_view inName) const;
    // Replaces every field of the name by one field (appended when absent).
    void SetHeaderValue(std::string_view inName, std::string_view inValue);
    // The same, keeping the value given instead of a copy of it.
    void TakeHeaderValue(std::string_view inName, std::string&& inValue);
    // Adds one more field of the name.
    void AddHeaderValue(std::string_view inName, std::string_view inValue);
    void RemoveHeader(std::string_view inName);
    void Clear() { fFields.clear(); }
    // Room for this many fields, so that adding them moves none.
    void Reserve(size_t inCount) { fFields.reserve(inCount); }

    const std::vector<Field>& GetFields() const { return fFields; }
    size_t GetCount() const { return fFields.size(); }

    // The fields as "Name: value" lines ending with CR LF each.
    std::string ToText() const;

private:
    std::vector<Field> fFields;
};

}  // namespace ovak
