// URLs: a text read as a URL (already percent-encoded or not), its parts,
// its absolute text in either form, whether it is well formed, and the file
// URL of a native path; the conversion of a path text between the path
// styles and the URL escapes of paths. The authority of a "scheme://" URL is
// read by libcurl's URL parser; every split of a URL text goes through here.
// Thread rule: a value; any task.
#pragma once

#include <string>

#include "platform/core/VFilePath.h"
#include "platform/core/VString.h"

namespace ovak {

class VURL {
public:
    VURL() = default;
    // Reads a URL text. With inEncoded the text is taken as already
    // percent-encoded ("%20" stays an escape); otherwise every byte that a
    // URL cannot hold as it stands ("%" included) is escaped.
    VURL(const std::string& inText, bool inEncoded);
    // The file URL of an absolute native path ("file:///a%20b"); an empty
    // URL for a relative path.
    static VURL FromFilePath(const std::string& inPath);
    // The native path of a file URL without a host (or "localhost"),
    // escapes decoded; false for any other URL, a relative path, or a path
    // whose escapes would hold a NUL.
    bool GetFilePath(std::string& outPath) const;

    // The text of a full path in another style ("Volume:a:b:" and "/a/b/"),
    // whether or not the item exists; empty when the text is not a full
    // path of inFrom. To the ':' style, a path that no volume holds keeps
    // its '/' form.
    static VString Convert(const VString& inPath, EFilePathStyle inFrom, EFilePathStyle inTo);
    // The URL escapes of a path: every byte but the unreserved ones and
    // '/' as "%hh".
    static VString Encode(const VString& inPath);
    // The escapes decoded; a '%' without two hexadecimal digits stays as
    // it is, and a text whose escapes would give a NUL is kept unchanged.
    static VString Decode(const VString& inText);
    // True for a text made only of the characters a URL may hold as they
    // stand: ASCII letters and digits, "-._~", the delimiters
    // ":/?#[]@!$&'()*+,;=" and "%"; false for an empty text.
    static bool ContainsOnlySafeCharacters(const VString& inText);

    // The absolute text, percent-encoded or decoded.
    std::string GetAbsoluteURL(bool inEncoded) const;
    // Well formed: a scheme (a letter, then letters, digits, "+", "-" or
    // "."), then for "//" an authority whose host is not empty (a file URL
    // may have none) and whose port, when given, is a number up to 65535;
    // every escape two hexadecimal digits.
    bool IsValid() const;
    // Lower case; empty for a text without a scheme (a relative reference).
    const std::string& GetScheme() const { return fScheme; }

    // The parts, percent-encoded as the text holds them. The authority
    // parts are read only from a "scheme://" URL well formed but for a
    // scheme that begins with a digit (as "8z://host"): the host
    // with an IPv6 literal in its brackets, the port as its digits, empty
    // when not given. Path, query and fragment are read from any text, a
    // relative reference or an opaque URL ("mailto:a@b") too, and from a
    // "scheme://" URL that is not well formed after its authority; the path
    // of "http://host" and of "http://host?q" is empty.
    bool HasAuthority() const { return fHasAuthority; }
    const std::string& GetUser() const { return fUser; }
    const std::string& GetPassword() const { return fPassword; }
    const std::string& GetHost() const { return fHost; }
    const std::string& GetPort() const { return fPort; }
    const std::string& GetPath() const { return fPath; }
    bool HasQuery() const { return fHasQuery; }
    const std::string& GetQuery() const { return fQuery; }
    const std::string& GetFragment() const { return fFragment; }

private:
    void _Parse();
    bool _ReadAuthority(const std::string& inAuthority);

    std::string fEncoded;   // the whole text, percent-encoded
    std::string fScheme;
    std::string fUser, fPassword, fHost, fPort;
    std::string fPath, fQuery, fFragment;
    bool fHasAuthority = false;
    bool fHasQuery = false;
    bool fWellFormed = false;
};

// Escapes every byte of inText but the unreserved ones (letters, digits,
// "-", ".", "_", "~") and those of inKeep as "%hh" (upper-case digits).
std::string vPercentEncode(const std::string& inText, const char* inKeep);

}   // namespace ovak
