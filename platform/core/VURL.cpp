// URLs: reading, encoding and checking their text.
#include "platform/core/VURL.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/core/VHexDigits.h"
#include "platform/core/VPercentDecoding.h"

namespace ovak {

namespace {

// The delimiters and sub-delimiters a URL holds as they stand.
constexpr const char* kURLKeep = ":/?#[]@!$&'()*+,;=";

bool url_IsSchemeChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

}   // namespace

std::string vPercentEncode(const std::string& inText, const char* inKeep)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(inText.size());
    for (unsigned char c : inText) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' ||
            (c != 0 && inKeep != nullptr && std::strchr(inKeep, c) != nullptr)) {
            out.push_back(char(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

VURL::VURL(const std::string& inText, bool inEncoded)
{
    if (inEncoded) {
        // Escapes stay; bytes no URL holds as they stand are escaped.
        static const std::string kKeepEncoded = std::string(kURLKeep).append(1, '%');
        fEncoded = vPercentEncode(inText, kKeepEncoded.c_str());
    } else {
        fEncoded = vPercentEncode(inText, kURLKeep);
    }
    _Parse();
}

VString VURL::Convert(const VString& inPath, EFilePathStyle inFrom, EFilePathStyle inTo)
{
    VString out;
    const VFilePath path(inPath, inFrom);
    if (path.IsValid())
        path.GetPath(out, inTo);
    return out;
}

VString VURL::Encode(const VString& inPath) { return VString(vPercentEncode(inPath.ToStdString(), "/")); }

bool VURL::ContainsOnlySafeCharacters(const VString& inText)
{
    static constexpr std::string_view kSafePunctuation = "-._~:/?#[]@!$&'()*+,;=%";
    if (inText.IsEmpty())
        return false;
    for (VIndex i = 0; i < inText.GetLength(); ++i) {
        const UniChar c = inText[i];
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum && (c >= 0x80 || kSafePunctuation.find(char(c)) == std::string_view::npos))
            return false;
    }
    return true;
}

VString VURL::Decode(const VString& inText)
{
    std::string out;
    return vPercentDecode(inText.ToStdString(), out, false) ? VString(out) : inText;
}

VURL VURL::FromFilePath(const std::string& inPath)
{
    VURL url;
    if (inPath.empty() || inPath.front() != '/')
        return url;
    url.fEncoded = "file://" + vPercentEncode(inPath, "/");
    url._Parse();
    return url;
}

bool VURL::GetFilePath(std::string& outPath) const
{
    outPath.clear();
    if (!fWellFormed || fScheme != "file")
        return false;
    if (!fHost.empty() && fHost != "localhost")
        return false;
    if (fPath.empty() || fPath.front() != '/')
        return false;
    return vPercentDecode(fPath, outPath, false);
}

void VURL::_Parse()
{
    fScheme.clear();
    fUser.clear();
    fPassword.clear();
    fHost.clear();
    fPort.clear();
    fPath.clear();
    fQuery.clear();
    fFragment.clear();
    fHasAuthority = fHasQuery = fWellFormed = false;

    // [scheme ":"] ["//" authority] path ["?" query] ["#" fragment]; a
    // scheme is letters, digits, "+", "-" or ".", before the first ':', '/',
    // '?' or '#'. A well-formed one begins with a letter; one that begins
    // with a digit, as this system's own "8z", still has its parts read.
    size_t pos = 0;
    const size_t colon = fEncoded.find_first_of(":/?#");
    bool schemed = colon != std::string::npos && fEncoded[colon] == ':' && colon > 0;
    for (size_t i = 0; schemed && i < colon; ++i)
        schemed = url_IsSchemeChar(fEncoded[i]);
    if (schemed) {
        fScheme = fEncoded.substr(0, colon);
        for (char& c : fScheme)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        pos = colon + 1;
    }
    // "//" opens an authority only after a scheme: without one, the whole
    // text up to the query is a path.
    size_t pathBegin = pos;
    if (schemed && fEncoded.compare(pos, 2, "//") == 0) {
        fHasAuthority = true;
        pathBegin = std::min(fEncoded.find_first_of("/?#", pos + 2), fEncoded.size());
    }
    const size_t pathEnd = std::min(fEncoded.find_first_of("?#", pathBegin), fEncoded.size());
    fPath = fEncoded.substr(pathBegin, pathEnd - pathBegin);
    const size_t hash = std::min(fEncoded.find('#', pathEnd), fEncoded.size());
    if (pathEnd < fEncoded.size() && fEncoded[pathEnd] == '?') {
        fHasQuery = true;
        fQuery = fEncoded.substr(pathEnd + 1, hash - pathEnd - 1);
    }
    if (hash < fEncoded.size())
        fFragment = fEncoded.substr(hash + 1);

    if (!schemed)
        return;
    for (size_t i = 0; i < fEncoded.size(); ++i)
        if (fEncoded[i] == '%' &&
            (i + 2 >= fEncoded.size() || vHexDigitValue(fEncoded[i + 1]) < 0 || vHexDigitValue(fEncoded[i + 2]) < 0))
            return;
    const bool letterFirst = std::isalpha(static_cast<unsigned char>(fEncoded[0])) != 0;
    if (!fHasAuthority) {
        fWellFormed = letterFirst && pos < fEncoded.size();
        return;
    }
    fWellFormed = _ReadAuthority(fEncoded.substr(pos + 2, pathBegin - pos - 2)) && letterFirst;
}

bool VURL::_ReadAuthority(const std::string& inAuthority)
{
    if (fScheme == "file") {
        // libcurl reads only local file URLs ("file:///", "file://localhost/"):
        // the host of a network file URL is taken as written, so that it can
        // be refused by its user rather than by the reader.
        const std::string host = inAuthority.substr(inAuthority.rfind('@') + 1);
        for (char c : host)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-._~%[]:!$&'()*+,;=", c) != nullptr))
                return false;
        fHost = host;
        return true;
    }
    // libcurl takes "http:///x" as the host "x": an empty authority is no
    // host here.
    if (inAuthority.empty())
        return false;
    std::unique_ptr<CURLU, void (*)(CURLU*)> url(curl_url(), curl_url_cleanup);
    if (url == nullptr)
        return false;
    // Any scheme, and the path as written (no "." or ".." removed).
    if (curl_url_set(url.get(), CURLUPART_URL, fEncoded.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS) !=
        CURLUE_OK)
        return false;
    const auto part = [&url](CURLUPart inPart, std::string& outText) {
        char* text = nullptr;
        if (curl_url_get(url.get(), inPart, &text, 0) == CURLUE_OK && text != nullptr)
            outText = text;
        curl_free(text);
    };
    part(CURLUPART_USER, fUser);
    part(CURLUPART_PASSWORD, fPassword);
    part(CURLUPART_HOST, fHost);
    part(CURLUPART_PORT, fPort);
    return !fHost.empty();
}

std::string VURL::GetAbsoluteURL(bool inEncoded) const
{
    if (inEncoded)
        return fEncoded;
    std::string decoded;
    return vPercentDecode(fEncoded, decoded, false) ? decoded : fEncoded;
}

bool VURL::IsValid() const { return fWellFormed; }

}   // namespace ovak
