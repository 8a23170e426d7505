// fuzz-libs: platform_network platform_core
// Reads arbitrary bytes as one HTTP request with the server's parser and
// limits (request line, headers, chunked body), then takes the parsed
// request through what a handler reads of it: the decoded path, the
// credentials, the cookies and the form parts of a multipart or URL-encoded
// body. A refusal is one of the statuses the server answers with; nothing
// read may lie outside the bytes given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/network/HTTPServerTools.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ovak::VHTTPParsedRequest request;
    int status = ovak::HTTPReadRequestFromBytes(bytes, 65536, request);
    if (status != 0 && status != 1 && status != 400 && status != 413 && status != 414 && status != 431 &&
        status != 505)
        std::abort();
    if (status != 0)
        return 0;
    if (request.fBody.size() > 65536 || request.fTarget.size() > bytes.size())
        std::abort();
    std::string path, query;
    if (ovak::HTTPDecodeURLPath(request.fTarget, path, query) && path.find('\0') != std::string::npos)
        std::abort();
    ovak::VHTTPCredentials credentials;
    (void)ovak::HTTPParseAuthorization(request.fHeaders.GetHeaderValue("Authorization"), credentials);
    std::string cookie;
    (void)ovak::HTTPFindCookie(request.fHeaders.GetHeaderValue("Cookie"), "a", cookie);
    std::vector<ovak::VHTTPFormPart> parts;
    std::string boundary = ovak::HTTPMultipartBoundary(request.fHeaders.GetHeaderValue("Content-Type"));
    if (!boundary.empty() && ovak::HTTPParseMultipart(request.fBody, boundary, parts)) {
        for (const auto& part : parts)
            if (part.fData.size() > request.fBody.size())
                std::abort();
    }
    ovak::HTTPParseURLEncoded(request.fBody, parts);
    return 0;
}
