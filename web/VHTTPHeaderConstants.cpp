/*
 * Holds the header names and values shared by the HTTP code, and a parser that moves a block of
 * raw header lines into a multimap. The parser walks the bytes once, one line at a time, and stops
 * at the blank line, at the end of the bytes or at the first line that is not a header. The small
 * byte tests before it decide what counts as a name, a blank or a line end.
 */
#include "web/detail/VHTTPHeaderConstants.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace ovak {

// HTTP field names are case-insensitive, so comparing a received name with these spellings has to
// ignore case.
const VString CONST_STRING_ACCEPT_ENCODING("Accept-Encoding");
const VString CONST_STRING_AUTHORIZATION("Authorization");
const VString CONST_STRING_CACHE_CONTROL("Cache-Control");
const VString CONST_STRING_CHUNKED("chunked");
const VString CONST_STRING_CONNECTION("Connection");
const VString CONST_STRING_CONTENT_ENCODING("Content-Encoding");
const VString CONST_STRING_CONTENT_LENGTH("Content-Length");
const VString CONST_STRING_CONTENT_TYPE("Content-Type");
const VString CONST_STRING_COOKIE("Cookie");
const VString CONST_STRING_DATE("Date");
const VString CONST_STRING_ETAG("ETag");
const VString CONST_STRING_EXPIRES("Expires");
const VString CONST_STRING_HOST("Host");
const VString CONST_STRING_IF_MODIFIED_SINCE("If-Modified-Since");
const VString CONST_STRING_LAST_MODIFIED("Last-Modified");
const VString CONST_STRING_LOCATION("Location");
const VString CONST_STRING_SET_COOKIE("Set-Cookie");
const VString CONST_STRING_PRAGMA("Pragma");
const VString CONST_STRING_PROXY_AUTHENTICATE("Proxy-Authenticate");
const VString CONST_STRING_PROXY_AUTHORIZATION("Proxy-Authorization");
const VString CONST_STRING_SERVER("Server");
const VString CONST_STRING_SOAP_ACTION("SoapAction");
const VString CONST_STRING_STATUS("Status");
const VString CONST_STRING_TRANSFER_ENCODING("Transfer-Encoding");
const VString CONST_STRING_USER_AGENT("User-Agent");
const VString CONST_STRING_VARY("Vary");
const VString CONST_STRING_WWW_AUTHENTICATE("WWW-Authenticate");
const VString CONST_STRING_X_STATUS("X-STATUS");
const VString CONST_STRING_X_VERSION("X-VERSION");
const VString CONST_STRING_APPLICATION_JSON("application/json");
const VString CONST_STRING_APPLICATION_OCTET_STREAM("application/octet-stream");
const VString CONST_STRING_APPLICATION_SOAP_XML("application/soap+xml");
const VString CONST_STRING_APPLICATION_XML("application/xml");
const VString CONST_STRING_CLOSE("Close");
const VString CONST_STRING_DEFLATE("deflate");
const VString CONST_STRING_GZIP("gzip");
const VString CONST_STRING_IMAGE_GIF("image/gif");
const VString CONST_STRING_IMAGE_JPEG("image/jpeg");
const VString CONST_STRING_KEEP_ALIVE("Keep-Alive");
const VString CONST_STRING_NO_CACHE("no-cache");
const VString CONST_STRING_TEXT_HTML("text/html");
const VString CONST_STRING_TEXT_PLAIN("text/plain");
const VString CONST_STRING_TEXT_XML("text/xml");
const VString CONST_STRING_HTTP_VERSION_0_9("HTTP/0.9");
const VString CONST_STRING_HTTP_VERSION_1_0("HTTP/1.0");
const VString CONST_STRING_HTTP_VERSION_1_1("HTTP/1.1");

namespace {
// A space, a dot or a byte above 127 is not accepted, so "Name : x" is not taken as a header.
bool IsNameByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == ',' || c == '~';
}
bool IsBlank(unsigned char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(unsigned char c) { return c == '\r' || c == '\n'; }
// The casts to unsigned char matter: std::tolower is undefined for the negative values a plain
// char can hold.
bool EqualsNoCaseASCII(const std::string& a, const char* b)
{
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
}  // namespace

// The result and outConsumed are read together. False with 0 means the bytes do not look like
// headers; false with a count means the closing blank line was found and is included. True means
// parsing stopped without one, and the count leads to the stopping point. "A: 1\r\n\r\nbody" gives
// false and 8, so the body starts at offset 8. Entries already in ioHeaders stay unless a parsed
// header replaces them.
bool WEB_PopulateArraysFromHttpHeaders(const char* inStart, const char* inEnd, VHTTPHeaderMultimap& ioHeaders,
                                       size_t* outConsumed)
{
    if (outConsumed != nullptr)
        *outConsumed = 0;
    if (inStart == nullptr || inEnd == nullptr || inEnd <= inStart)
        return false;
    const size_t size = size_t(inEnd - inStart);
    // A colon must appear within the first 150 bytes, which turns away most content that has no
    // headers before any entry is added.
    const char* probeEnd = inStart + std::min<size_t>(size, 150);
    if (std::find(inStart, probeEnd, ':') == probeEnd)
        return false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(inStart);
    const unsigned char* end = reinterpret_cast<const unsigned char*>(inEnd);
    for (;;) {
        // Two bytes are needed to see the blank line. With "A: 1\r\n\r" the last byte is left
        // over, and the result is true with 6 consumed.
        if (end - p >= 2 && IsLineEnd(p[0]) && IsLineEnd(p[1])) {
            if (outConsumed != nullptr)
                *outConsumed = size_t(p - reinterpret_cast<const unsigned char*>(inStart)) + 2;
            return false;
        }
        if (p >= end)
            break;
        const unsigned char* nameStart = p;
        while (p < end && IsNameByte(*p))
            ++p;
        if (p == nameStart || p >= end || *p != ':') {
            // Going back to the start of the line keeps the rejected text out of the consumed
            // count.
            p = nameStart;
            break;
        }
        std::string name(reinterpret_cast<const char*>(nameStart), size_t(p - nameStart));
        ++p;   // the ":"
        while (p < end && IsBlank(*p))
            ++p;
        const unsigned char* valueStart = p;
        // The value runs to the line end or the end of the bytes. Blanks before it were skipped,
        // those after it stay, and it may be empty.
        while (p < end && !IsLineEnd(*p))
            ++p;
        VString key, value;
        key.FromUTF8(name.data(), name.size());
        value.FromUTF8(reinterpret_cast<const char*>(valueStart), size_t(p - valueStart));
        auto it = ioHeaders.find(key);
        // Each Set-Cookie line keeps its own entry, because a response may set several cookies.
        // For other names the later value wins: "Accept: a" followed by "Accept: b" leaves "b".
        if (it == ioHeaders.end() || EqualsNoCaseASCII(name, "Set-Cookie"))
            ioHeaders.emplace(key, value);
        else
            it->second = value;
        // Takes the two bytes of a CR LF, so that the next pass starts on a name or on the blank
        // line.
        if (p < end && IsLineEnd(*p)) {
            ++p;
            if (p < end && IsLineEnd(*p))
                ++p;
        }
    }
    if (outConsumed != nullptr)
        *outConsumed = size_t(p - reinterpret_cast<const unsigned char*>(inStart));
    return true;
}

}  // namespace ovak
