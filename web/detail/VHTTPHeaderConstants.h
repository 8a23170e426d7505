// Named texts of HTTP header names, values, media types and versions, shared
// by the web server, the SOAP server and the web commands; and the reader of
// raw header lines that a CGI-style program writes ahead of its body.
// Thread rule: the constants are read-only after start; the parser is
// stateless.
#pragma once

#include <cstddef>
#include <map>

#include "platform/core/VString.h"

namespace ovak {

extern const VString CONST_STRING_ACCEPT_ENCODING;
extern const VString CONST_STRING_AUTHORIZATION;
extern const VString CONST_STRING_CACHE_CONTROL;
extern const VString CONST_STRING_CHUNKED;
extern const VString CONST_STRING_CONNECTION;
extern const VString CONST_STRING_CONTENT_ENCODING;
extern const VString CONST_STRING_CONTENT_LENGTH;
extern const VString CONST_STRING_CONTENT_TYPE;
extern const VString CONST_STRING_COOKIE;
extern const VString CONST_STRING_DATE;
extern const VString CONST_STRING_ETAG;
extern const VString CONST_STRING_EXPIRES;
extern const VString CONST_STRING_HOST;
extern const VString CONST_STRING_IF_MODIFIED_SINCE;
extern const VString CONST_STRING_LAST_MODIFIED;
extern const VString CONST_STRING_LOCATION;
extern const VString CONST_STRING_SET_COOKIE;
extern const VString CONST_STRING_PRAGMA;
extern const VString CONST_STRING_PROXY_AUTHENTICATE;
extern const VString CONST_STRING_PROXY_AUTHORIZATION;
extern const VString CONST_STRING_SERVER;
extern const VString CONST_STRING_SOAP_ACTION;
extern const VString CONST_STRING_STATUS;
extern const VString CONST_STRING_TRANSFER_ENCODING;
extern const VString CONST_STRING_USER_AGENT;
extern const VString CONST_STRING_VARY;
extern const VString CONST_STRING_WWW_AUTHENTICATE;
extern const VString CONST_STRING_X_STATUS;
extern const VString CONST_STRING_X_VERSION;
extern const VString CONST_STRING_APPLICATION_JSON;
extern const VString CONST_STRING_APPLICATION_OCTET_STREAM;
extern const VString CONST_STRING_APPLICATION_SOAP_XML;
extern const VString CONST_STRING_APPLICATION_XML;
extern const VString CONST_STRING_CLOSE;
extern const VString CONST_STRING_DEFLATE;
extern const VString CONST_STRING_GZIP;
extern const VString CONST_STRING_IMAGE_GIF;
extern const VString CONST_STRING_IMAGE_JPEG;
extern const VString CONST_STRING_KEEP_ALIVE;
extern const VString CONST_STRING_NO_CACHE;
extern const VString CONST_STRING_TEXT_HTML;
extern const VString CONST_STRING_TEXT_PLAIN;
extern const VString CONST_STRING_TEXT_XML;
extern const VString CONST_STRING_HTTP_VERSION_0_9;
extern const VString CONST_STRING_HTTP_VERSION_1_0;
extern const VString CONST_STRING_HTTP_VERSION_1_1;

// Header names ordered by the string type's own comparison.
struct VHTTPHeaderNameLess {
    bool operator()(const VString& inA, const VString& inB) const { return inA.CompareToString(inB) == CR_SMALLER; }
};
using VHTTPHeaderMultimap = std::multimap<VString, VString, VHTTPHeaderNameLess>;

// Reads "Name: value" lines from [inStart, inEnd) into ioHeaders. A repeated
// name replaces the earlier value, except "Set-Cookie" (every one kept).
// True when the lines stopped at something that is not a header line (or at
// the end); false for empty input, for input without ":" in its first 150
// bytes, and when a blank line ended the block. *outConsumed (may be null)
// gets the bytes the header block takes (0 when nothing was read).
bool WEB_PopulateArraysFromHttpHeaders(const char* inStart, const char* inEnd, VHTTPHeaderMultimap& ioHeaders,
                                       size_t* outConsumed);

}   // namespace ovak
