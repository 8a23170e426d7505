// URLs: reading, encoding and checking their text.
#include "platform/core/VURL.h"

#include <cctype>
#include <cstring>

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
    std::string rest = fEncoded.substr(5);
    if (rest.compare(0, 2, "//") == 0) {
        const size_t slash = rest.find('/', 2);
        const std::string host = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        if (!host.empty() && host != "localhost")
            return false;
        rest = slash == std::string::npos ? std::string() : rest.substr(slash);
    }
    // Query and fragment are no part of a path.
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (rest.empty() || rest.front() != '/')
        return false;
    return vPercentDecode(rest, outPath, false);
}

void VURL::_Parse()
{
    fScheme.clear();
    fWellFormed = false;
    const size_t colon = fEncoded.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(fEncoded[0])))
        return;
    for (size_t i = 1; i < colon; ++i)
        if (!url_IsSchemeChar(fEncoded[i]))
            return;
    for (size_t i = 0; i < fEncoded.size(); ++i)
        if (fEncoded[i] == '%' &&
            (i + 2 >= fEncoded.size() || vHexDigitValue(fEncoded[i + 1]) < 0 || vHexDigitValue(fEncoded[i + 2]) < 0))
            return;
    fScheme = fEncoded.substr(0, colon);
    for (char& c : fScheme)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    const std::string rest = fEncoded.substr(colon + 1);
    if (rest.compare(0, 2, "//") != 0) {
        fWellFormed = !rest.empty();
        return;
    }
    const size_t end = rest.find_first_of("/?#", 2);
    std::string authority = rest.substr(2, end == std::string::npos ? std::string::npos : end - 2);
    if (const size_t at = authority.rfind('@'); at != std::string::npos)
        authority.erase(0, at + 1);
    std::string host = authority, port;
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos)
            return;
        host = authority.substr(0, close + 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':')
                return;
            port = authority.substr(close + 2);
        }
    } else if (const size_t p = authority.find(':'); p != std::string::npos) {
        host = authority.substr(0, p);
        port = authority.substr(p + 1);
    }
    if (host.empty() && fScheme != "file")
        return;
    for (char c : host)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-._~%[]:!$&'()*+,;=", c) != nullptr))
            return;
    if (!port.empty()) {
        if (port.size() > 5)
            return;
        for (char c : port)
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return;
        if (std::stoi(port) > 65535)
            return;
    }
    fWellFormed = true;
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
