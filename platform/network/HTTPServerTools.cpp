/*
 * Helpers that an HTTP server needs around a request: header fields, target and file paths,
 * compression, cookies, Basic and Digest credentials, form bodies and the request log. Most are
 * free functions that take text, report failure by their result and keep nothing between calls.
 * VHTTPHeader holds the fields of a message and reuses their strings from one message to the next.
 * Digest nonces are not stored: a secret made once per process lets a nonce be recomputed and
 * checked when it comes back. VHTTPRequestLog must be given its settings by Configure before Write
 * does anything; Write then formats a line, rotates the file if due and appends, all under one
 * mutex.
 */
#include "platform/network/HTTPServerTools.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/core/VBase64Coder.h"
#include "platform/core/VPercentDecoding.h"
#include "platform/core/VURL.h"
#include "platform/core/VTimeFormats.h"

namespace fs = std::filesystem;

namespace ovak {

// ---------------------------------------------------------------- headers

bool HTTPEqualNoCase(std::string_view inA, std::string_view inB)
{
    // Texts of different length cannot match, and this test also lets the loop index both by one
    // counter.
    if (inA.size() != inB.size())
        return false;
    // Names and tokens of HTTP compare without case in ASCII only, whatever
    // the process's locale.
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? (unsigned char)(c + ('a' - 'A')) : c; };
    for (size_t i = 0; i < inA.size(); ++i) {
        const auto a = static_cast<unsigned char>(inA[i]), b = static_cast<unsigned char>(inB[i]);
        // Equal bytes are by far the usual case, so the folding is done only when they differ.
        // Bytes from 0x80 up are not folded and must match exactly.
        if (a != b && lower(a) != lower(b))
            return false;
    }
    return true;
}

namespace {

// Whether the eight bytes at inAt may hold a byte below 0x20: a word with
// such a byte has a high bit set in (w - 0x20...) & ~w, one without never.
bool MayHoldControl(const char* inAt)
{
    // Worked on single bytes: 0x0D - 0x20 gives 0xED, high bit set, and ~0x0D has it too, so CR is
    // reported. 0xC3 - 0x20 gives 0xA3, also with the high bit, but ~0xC3 lacks it, so UTF-8 text
    // is not reported. A borrow can mark the wrong byte, but only above one that really is below
    // 0x20.
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    uint64_t w;
    // Copied rather than read through a cast pointer, since inAt may have any alignment. The byte
    // order does not matter, as only the presence of a marked byte is used.
    std::memcpy(&w, inAt, 8);
    return ((w - kOnes * 0x20) & ~w & kHighs) != 0;
}

// NUL counts as a line break here, because code that handles the text as a C string would end the
// field there.
bool IsLineBreakByte(char inByte) { return inByte == '\r' || inByte == '\n' || inByte == 0; }

// The bytes a header name may hold (a token's): no control, space, colon or
// DEL, nothing of the upper half either.
constexpr std::array<bool, 256> kNameBytes = [] {
    // Entries start out false, so what the loops leave alone is refused: 0x00 to 0x20, and DEL at
    // 0x7F.
    std::array<bool, 256> table{};
    for (int c = 0x21; c < 0x7F; ++c)
        table[size_t(c)] = c != ':';
    for (int c = 0x80; c < 0x100; ++c)
        table[size_t(c)] = true;   // UTF-8 names are the caller's to refuse
    return table;
}();

}   // namespace

bool HTTPHeaderHasLineBreak(std::string_view inText)
{
    // Every field of every answer goes through here: eight bytes at a time,
    // the last word overlapping the one before, and byte by byte only in a
    // word that may hold a control.
    const char* const data = inText.data();
    const size_t size = inText.size();
    // Short texts cannot fill one word, and size - 8 below would wrap around for them.
    if (size < 8)
        return std::any_of(data, data + size, IsLineBreakByte);
    for (size_t at = 0;; at += 8) {
        // The last word is pulled back to end with the text. For 13 bytes the words start at 0 and
        // 5, so bytes 5 to 7 are looked at twice and nothing past the end is read.
        const size_t word = std::min(at, size - 8);
        // The word test alone is not enough: a tab is below 0x20 too, yet it is allowed in a
        // value. Only the byte test decides.
        if (MayHoldControl(data + word) && std::any_of(data + word, data + word + 8, IsLineBreakByte))
            return true;
        // Reached when the word just tested was the last one. For exactly 8 bytes that is the
        // first word, so the loop ends after one round.
        if (word == size - 8)
            return false;
    }
}

bool HTTPIsSafeHeaderField(std::string_view inName, std::string_view inValue)
{
    // A name must have at least one byte, while an empty value is accepted.
    if (inName.empty())
        return false;
    for (const char c : inName) {
        if (!kNameBytes[static_cast<unsigned char>(c)])
            return false;
    }
    // A value is refused only for CR, LF or NUL, since a line end inside it would start another
    // field in the text that ToText builds.
    return !HTTPHeaderHasLineBreak(inValue);
}

std::string_view GetCommonHeaderName(int inCode)
{
    // The views point at string literals, so they stay valid for the whole run. An unlisted code
    // gives an empty view, which callers must tell from a name.
    switch (inCode) {
        case HEADER_ACCEPT_ENCODING: return "Accept-Encoding";
        case HEADER_USER_AGENT: return "User-Agent";
        case HEADER_CONTENT_TYPE: return "Content-Type";
        case HEADER_EXPIRES: return "Expires";
        case HEADER_LAST_MODIFIED: return "Last-Modified";
        case HEADER_LOCATION: return "Location";
        case HEADER_PRAGMA: return "Pragma";
        case HEADER_WWW_AUTHENTICATE: return "WWW-Authenticate";
        default: return {};
    }
}

// Only the first fCount slots of fFields are live; those behind are spare strings kept for reuse.
// A copy takes the live ones alone, so stale text of an earlier message does not travel with it.
VHTTPHeader::VHTTPHeader(const VHTTPHeader& inOther)
    : fFields(inOther.fFields.begin(), inOther.fFields.begin() + std::ptrdiff_t(inOther.fCount)), fCount(inOther.fCount)
{}

// The source ends with no slots and a count of 0, so the two still agree and it can be filled
// again.
VHTTPHeader::VHTTPHeader(VHTTPHeader&& ioOther) noexcept
    : fFields(std::move(ioOther.fFields)), fCount(std::exchange(ioOther.fCount, 0))
{
    ioOther.fFields.clear();
}

VHTTPHeader& VHTTPHeader::operator=(const VHTTPHeader& inOther)
{
    if (this != &inOther) {
        // Assigning into the existing slots lets them reuse their room. The slot number becomes
        // equal to fCount, so the target has no spare slots afterwards.
        fFields.assign(inOther.fFields.begin(), inOther.fFields.begin() + std::ptrdiff_t(inOther.fCount));
        fCount = inOther.fCount;
    }
    return *this;
}

VHTTPHeader& VHTTPHeader::operator=(VHTTPHeader&& ioOther) noexcept
{
    // Without this test a self-move would reach the clear() below and lose the fields.
    if (this != &ioOther) {
        fFields = std::move(ioOther.fFields);
        fCount = std::exchange(ioOther.fCount, 0);
        ioOther.fFields.clear();
    }
    return *this;
}

bool VHTTPHeader::IsHeaderSet(std::string_view inName) const
{
    // GetFields is the view for readers; the other methods that walk fFields directly have to stop
    // at fCount, not at its size.
    for (const auto& f : GetFields())
        if (HTTPEqualNoCase(f.first, inName))
            return true;
    return false;
}

bool VHTTPHeader::GetHeaderValue(std::string_view inName, std::string& outValue) const
{
    // The first field of that name wins when several exist. Without a match outValue keeps what it
    // held before.
    for (const auto& f : GetFields())
        if (HTTPEqualNoCase(f.first, inName)) {
            outValue = f.second;
            return true;
        }
    return false;
}

bool VHTTPHeader::GetHeaderValue(const VString& inName, VString& outValue) const
{
    // Read into a local text first, so that outValue is written only when the field was found.
    std::string v;
    if (!GetHeaderValue(inName.ToStdString(), v))
        return false;
    outValue.FromStdString(v);
    return true;
}

std::string VHTTPHeader::GetHeaderValue(std::string_view inName) const
{
    // An absent field and one with an empty value both give an empty text here; IsHeaderSet or the
    // bool forms tell them apart.
    std::string v;
    GetHeaderValue(inName, v);
    return v;
}

// Makes one more slot live, reusing a spare one if there is any. It does not look for a field of
// the same name; callers that want only one go through _FindOnly first.
VHTTPHeader::Field& VHTTPHeader::_Append(std::string_view inName)
{
    if (fCount == fFields.size())
        fFields.emplace_back();
    Field& field = fFields[fCount++];
    field.first.assign(inName);
    // A reused slot still holds the value of an older field, so it is emptied before the caller
    // sees it; clear() keeps its room.
    field.second.clear();
    return field;
}

void VHTTPHeader::_EraseAt(size_t inIndex)
{
    const auto at = fFields.begin() + std::ptrdiff_t(inIndex);
    // Rotating shifts the later fields down in order and puts the erased one just behind the live
    // range, where its strings become spare. With A B C and index 0 the slots end as B C A and the
    // count as 2.
    std::rotate(at, at + 1, fFields.begin() + std::ptrdiff_t(fCount));
    --fCount;
}

// Finds the first field of that name and erases later ones of the same name on the way, so that
// setting a value leaves a single field at its original place. Gives null when there is none.
VHTTPHeader::Field* VHTTPHeader::_FindOnly(std::string_view inName)
{
    // fCount stands for "not found yet". The erasures below lower fCount, but only after found
    // holds an index that is smaller than the one erased, so the test at the end still holds.
    size_t found = fCount;
    for (size_t i = 0; i < fCount;) {
        if (!HTTPEqualNoCase(fFields[i].first, inName)) {
            ++i;
        } else if (found == fCount) {
            found = i++;
        } else {
            // The index stays where it is, because the next field has just moved into this slot.
            // Stepping on would skip it.
            _EraseAt(i);
        }
    }
    return found < fCount ? &fFields[found] : nullptr;
}

void VHTTPHeader::SetHeaderValue(std::string_view inName, std::string_view inValue)
{
    SetHeaderSlot(inName).assign(inValue);
}

// Gives the value itself for writing in place. For an existing field it still holds the old text,
// for a new one it is empty, so the caller must assign rather than append. Use it at once: it
// names a slot, and removing an earlier field moves another field into that slot.
std::string& VHTTPHeader::SetHeaderSlot(std::string_view inName)
{
    if (Field* field = _FindOnly(inName))
        return field->second;
    return _Append(inName).second;
}

void VHTTPHeader::TakeHeaderValue(std::string_view inName, std::string&& inValue)
{
    // The caller's text is copied when it fits and moved when it does not, so its contents after
    // the call cannot be relied on either way.
    std::string& value = SetHeaderSlot(inName);
    // The room a field already has is kept when it holds the value.
    if (inValue.size() <= value.capacity())
        value.assign(inValue);
    else
        value = std::move(inValue);
}

// Adds a further field even if the name exists, as fields such as Set-Cookie need, which may be
// repeated. A later SetHeaderValue with the same name folds them back into one.
void VHTTPHeader::AddHeaderValue(std::string_view inName, std::string_view inValue)
{
    _Append(inName).second.assign(inValue);
}

void VHTTPHeader::RemoveHeader(std::string_view inName)
{
    // Removes all fields of the name. The index moves on only past a field that stays, since an
    // erasure brings the next one into the same slot.
    for (size_t i = 0; i < fCount;) {
        if (HTTPEqualNoCase(fFields[i].first, inName))
            _EraseAt(i);
        else
            ++i;
    }
}

// Empties the header for the next message but keeps slots and strings, so that filling it again
// needs few allocations. The two limits stop one unusually large message from holding its memory
// from then on.
void VHTTPHeader::ClearKeepingRoom(size_t inMaxFields, size_t inMaxBytes)
{
    fCount = 0;
    if (fFields.size() > inMaxFields)
        fFields.resize(inMaxFields);
    // Runs over spare slots as well, not just those that were live. Swapping with an empty string
    // gives the memory back, which clear() would not do.
    for (Field& field : fFields) {
        if (field.first.capacity() > inMaxBytes)
            std::string().swap(field.first);
        if (field.second.capacity() > inMaxBytes)
            std::string().swap(field.second);
    }
}

std::string VHTTPHeader::ToText() const
{
    std::string out;
    // Each field ends with its own line break, but the blank line that ends a header block is not
    // added. Names and values go out unchecked; HTTPIsSafeHeaderField is the check for them.
    for (const auto& f : GetFields())
        out += f.first + ": " + f.second + "\r\n";
    return out;
}

// ---------------------------------------------------------------- settings

void VHTTPServerProjectSettings::SetLogFormat(EHTTPServerLogFormat inFormat,
                                              const std::vector<EHTTPServerLogToken>* inTokens)
{
    std::lock_guard<std::mutex> g(fMutex);
    fLogFormat = inFormat;
    // A null pointer changes the format alone and keeps the tokens set before; a pointer to an
    // empty list clears them.
    if (inTokens != nullptr)
        fLogTokens = *inTokens;
}

EHTTPServerLogFormat VHTTPServerProjectSettings::GetLogFormat() const
{
    std::lock_guard<std::mutex> g(fMutex);
    return fLogFormat;
}

std::vector<EHTTPServerLogToken> VHTTPServerProjectSettings::GetLogTokens() const
{
    // A copy is returned, made under the lock, so the caller can go through it while another
    // thread changes the settings.
    std::lock_guard<std::mutex> g(fMutex);
    return fLogTokens;
}

void VHTTPServerProjectSettings::SetLogBackupDaysHours(std::map<int32_t, int32_t> inMap)
{
    std::lock_guard<std::mutex> g(fMutex);
    fLogBackupDaysHours = std::move(inMap);
}

std::map<int32_t, int32_t> VHTTPServerProjectSettings::GetLogBackupDaysHours() const
{
    std::lock_guard<std::mutex> g(fMutex);
    return fLogBackupDaysHours;
}

// ---------------------------------------------------------------- paths

bool HTTPDecodeURLPath(const std::string& inRawTarget, std::string& outPath, std::string& outQuery)
{
    // The split comes before any decoding, so an encoded question mark stays in the path:
    // "/a%3Fb?x=1" gives the raw path "/a%3Fb" and the query "x=1". The query is handed out still
    // encoded.
    size_t q = inRawTarget.find('?');
    std::string raw = inRawTarget.substr(0, q);
    outQuery = q == std::string::npos ? std::string() : inRawTarget.substr(q + 1);
    // An absolute-form target ("http://host/path") keeps its path only; the
    // usual origin form ("/path") is not read as a URL at all.
    if (!raw.empty() && raw.front() != '/') {
        // The whole target is parsed here, not just the part before the question mark. Other
        // forms, such as "*", fail the test below and go on as they are.
        const VURL url(inRawTarget, true);
        if ((url.GetScheme() == "http" || url.GetScheme() == "https") && url.HasAuthority())
            raw = url.GetPath().empty() ? std::string("/") : url.GetPath();
    }
    // A path that does not decode is refused. outQuery is already set by then, so only the result
    // tells whether the two outputs may be used.
    if (!vPercentDecode(raw, outPath, true))
        return false;
    // An encoded zero byte shows up only after decoding. Left in, it would cut the path short
    // wherever it is handled as a C string.
    return outPath.find('\0') == std::string::npos;
}

namespace {

// Compares the paths as plain bytes, so both have to be canonical already: links resolved and no
// dot segments left.
bool IsInsideRoot(const fs::path& inRoot, const fs::path& inPath)
{
    std::string root = inRoot.native();
    std::string path = inPath.native();
    if (path == root)
        return true;
    // The closing slash makes the match end at a segment. Without it the root "/srv/www" would
    // also accept "/srv/www2/x". A root of "/" already has one and is not given a second.
    if (!root.empty() && root.back() != '/')
        root += '/';
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0;
}

}  // namespace

// Maps a decoded URL path to an existing regular file below inRoot. The path is first reduced as
// text, then the file system resolves it, and the result is compared with the root once more.
// outFilePath is filled only on success. The path must be decoded beforehand, since "%2e%2e" would
// be taken here as an ordinary name.
VError HTTPResolveFilePath(const std::string& inRoot, const std::string& inURLPath, const std::string& inIndexPage,
                           std::string& outFilePath)
{
    outFilePath.clear();
    if (inRoot.empty() || inURLPath.find('\0') != std::string::npos || inURLPath.find('\\') != std::string::npos)
        return MakeHTTPError(404);
    // Normalise the segments lexically first: ".." never climbs above the root.
    std::vector<std::string> segments;
    size_t pos = 0;
    // The "<=" lets an empty path through one round, which adds no segment and so means the root
    // itself. Since next is at least pos, pos grows each time and the loop ends.
    while (pos <= inURLPath.size()) {
        size_t next = inURLPath.find('/', pos);
        if (next == std::string::npos)
            next = inURLPath.size();
        std::string seg = inURLPath.substr(pos, next - pos);
        // "/a/../b" becomes the single segment "b", while "/../b" has nothing to drop and is
        // answered with 404 instead of being cut off at the root.
        if (seg == "..") {
            if (segments.empty())
                return MakeHTTPError(404);
            segments.pop_back();
        } else if (!seg.empty() && seg != ".") {
            segments.push_back(seg);
        }
        pos = next + 1;
    }
    std::error_code ec;
    // The root is made canonical as well; if it were itself a link, the comparison with the
    // resolved file could not match.
    fs::path root = fs::canonical(inRoot, ec);
    if (ec)
        return MakeHTTPError(404);
    fs::path candidate = root;
    for (const auto& seg : segments)
        candidate /= seg;
    // canonical fails for a missing file and follows symbolic links. A link below the root that
    // leads outside it gives a path that IsInsideRoot refuses, which the reduction of the text
    // above cannot notice.
    fs::path real = fs::canonical(candidate, ec);
    if (ec || !IsInsideRoot(root, real))
        return MakeHTTPError(404);
    if (fs::is_directory(real, ec)) {
        // A folder without a usable index page name gives 403, while a named page that does not
        // exist gives 404. A name with a slash is refused, so the page has to lie directly in the
        // folder.
        if (inIndexPage.empty() || inIndexPage.find('/') != std::string::npos)
            return MakeHTTPError(403);
        // The index page may be a link too, so it is resolved and checked against the root in the
        // same way as the folder was.
        fs::path index = fs::canonical(real / inIndexPage, ec);
        if (ec || !IsInsideRoot(root, index) || !fs::is_regular_file(index, ec))
            return MakeHTTPError(404);
        real = index;
    } else if (!fs::is_regular_file(real, ec)) {
        return MakeHTTPError(404);
    }
    outFilePath = real.native();
    return VE_OK;
}

// ---------------------------------------------------------------- compression

EHTTPCompressionKind HTTPChooseCompression(const std::string& inAcceptEncoding)
{
    // The weights are used only to drop a coding with q=0. Otherwise gzip wins over deflate
    // whatever their order or weights: "gzip;q=0.1, deflate" still gives gzip, and "gzip;q=0,
    // deflate" gives deflate.
    bool gzip = false, deflate = false;
    size_t pos = 0;
    while (pos < inAcceptEncoding.size()) {
        size_t comma = inAcceptEncoding.find(',', pos);
        if (comma == std::string::npos)
            comma = inAcceptEncoding.size();
        std::string item = inAcceptEncoding.substr(pos, comma - pos);
        pos = comma + 1;
        std::string name = item.substr(0, item.find(';'));
        // For a name of blanks only, the search gives npos and the whole name is erased. In the
        // next line npos + 1 wraps to 0, so the empty name is handled as well.
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t") + 1);
        bool zero = false;
        size_t qpos = item.find("q=");
        if (qpos != std::string::npos) {
            // atof stops at the first character that does not belong to the number, and gives 0 if
            // there is no number, so an empty weight also rules the coding out.
            double q = std::atof(item.c_str() + qpos + 2);
            zero = q <= 0.0;
        }
        if (zero)
            continue;
        if (HTTPEqualNoCase(name, "gzip") || HTTPEqualNoCase(name, "x-gzip"))
            gzip = true;
        else if (HTTPEqualNoCase(name, "deflate"))
            deflate = true;
    }
    return gzip ? COMPRESSION_GZIP : deflate ? COMPRESSION_DEFLATE : COMPRESSION_NONE;
}

bool HTTPIsCompressibleType(const std::string& inContentType)
{
    // Asked for each answer: compared in place, without a lowered copy.
    const std::string_view t = std::string_view(inContentType).substr(0, inContentType.find(';'));
    auto startsWith = [t](std::string_view inHead) {
        return t.size() >= inHead.size() && HTTPEqualNoCase(t.substr(0, inHead.size()), inHead);
    };
    auto endsWith = [t](std::string_view inTail) {
        return t.size() >= inTail.size() && HTTPEqualNoCase(t.substr(t.size() - inTail.size()), inTail);
    };
    // The endings take in types built on XML or JSON without listing them, for example
    // "image/svg+xml".
    return startsWith("text/") || HTTPEqualNoCase(t, "application/json") || HTTPEqualNoCase(t, "application/xml") ||
           HTTPEqualNoCase(t, "application/javascript") || HTTPEqualNoCase(t, "application/x-javascript") ||
           endsWith("+xml") || endsWith("+json");
}

// Packs inData in a single call. Only a true result makes outData usable: after a failure it may
// be untouched, or already enlarged with unfinished contents.
bool HTTPCompress(const std::string& inData, EHTTPCompressionKind inKind, int inLevel, std::string& outData)
{
    if (inKind == COMPRESSION_NONE)
        return false;
    if (inLevel < -1 || inLevel > 9)
        inLevel = Z_DEFAULT_COMPRESSION;
    z_stream zs{};
    // 15 is the largest window. Adding 16 asks zlib for a gzip header and trailer; without it the
    // zlib wrapper is written, which is what the HTTP coding named deflate stands for.
    int windowBits = inKind == COMPRESSION_GZIP ? 15 + 16 : 15;
    if (deflateInit2(&zs, inLevel, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // deflateBound gives the most that one call with Z_FINISH can need, so the output does not
    // have to be grown in a loop.
    outData.resize(deflateBound(&zs, uLong(inData.size())) + 32);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(inData.data()));
    zs.avail_in = uInt(inData.size());
    zs.next_out = reinterpret_cast<Bytef*>(outData.data());
    zs.avail_out = uInt(outData.size());
    int rc = deflate(&zs, Z_FINISH);
    // Read before the stream is closed, and deflateEnd comes before the check of rc, so that the
    // memory of zlib is freed when packing fails too.
    size_t produced = outData.size() - zs.avail_out;
    deflateEnd(&zs);
    if (rc != Z_STREAM_END)
        return false;
    outData.resize(produced);
    return true;
}

// ---------------------------------------------------------------- cookies

bool HTTPFindCookie(const std::string& inCookieHeader, const std::string& inName, std::string& outValue)
{
    size_t pos = 0;
    while (pos < inCookieHeader.size()) {
        size_t semi = inCookieHeader.find(';', pos);
        if (semi == std::string::npos)
            semi = inCookieHeader.size();
        std::string item = inCookieHeader.substr(pos, semi - pos);
        pos = semi + 1;
        // Only the first equals sign separates, so a value may contain more of them: "a=b=c" is
        // the name "a" with the value "b=c". Items without one are skipped.
        size_t eq = item.find('=');
        if (eq == std::string::npos)
            continue;
        std::string name = item.substr(0, eq);
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t") + 1);
        // Cookie names are compared with case, unlike header names. The first match ends the
        // search, and without one outValue is left as it was.
        if (name == inName) {
            outValue = item.substr(eq + 1);
            outValue.erase(outValue.find_last_not_of(" \t") + 1);
            // One pair of surrounding quotes is taken off. The length test matters for a value of
            // a single quote, which is both first and last character.
            if (outValue.size() >= 2 && outValue.front() == '"' && outValue.back() == '"')
                outValue = outValue.substr(1, outValue.size() - 2);
            return true;
        }
    }
    return false;
}

namespace {
// Refuses what would end or split a cookie attribute: controls, blanks, DEL, semicolon, comma,
// quote and backslash. The equals sign is refused on request, since in a name it would move the
// border to the value. Bytes from 0x80 up pass.
bool IsCookieText(const std::string& inText, bool inAllowEquals)
{
    for (unsigned char c : inText)
        if (c < 0x21 || c == 0x7F || c == ';' || c == ',' || c == '"' || c == '\\' || (!inAllowEquals && c == '='))
            return false;
    return true;
}
}  // namespace

std::string HTTPFormatSetCookie(const VHTTPCookie& inCookie)
{
    // One unfit part makes the whole result empty instead of being dropped or escaped. Callers
    // have to test for an empty text before they add the field.
    if (inCookie.fName.empty() || !IsCookieText(inCookie.fName, false) || !IsCookieText(inCookie.fValue, true) ||
        !IsCookieText(inCookie.fPath, true) || !IsCookieText(inCookie.fDomain, true) ||
        !IsCookieText(inCookie.fSameSite, false))
        return {};
    std::string out;
    out.reserve(inCookie.fName.size() + inCookie.fValue.size() + inCookie.fPath.size() + inCookie.fDomain.size() +
                inCookie.fSameSite.size() + 128);
    out.append(inCookie.fName).append("=").append(inCookie.fValue);
    if (!inCookie.fPath.empty())
        out.append("; Path=").append(inCookie.fPath);
    if (!inCookie.fDomain.empty())
        out.append("; Domain=").append(inCookie.fDomain);
    // A negative age writes neither attribute, which leaves a cookie that lasts for the browser's
    // session. 0 writes both with the present moment, which tells the browser to delete it.
    if (inCookie.fMaxAge >= 0) {
        out.append("; Max-Age=").append(std::to_string(inCookie.fMaxAge));
        VTime expires = VTime::Now();
        // The stamp counts milliseconds and fMaxAge seconds, hence the factor of 1000.
        expires.FromStamp(expires.GetStamp() + inCookie.fMaxAge * 1000);
        static thread_local VRFC822Kept tExpires;   // formatted once a second on each thread
        out.append("; Expires=").append(tExpires.Format(expires));
    }
    if (inCookie.fSecure)
        out.append("; Secure");
    if (inCookie.fHTTPOnly)
        out.append("; HttpOnly");
    if (!inCookie.fSameSite.empty())
        out.append("; SameSite=").append(inCookie.fSameSite);
    return out;
}

// ---------------------------------------------------------------- credentials

bool HTTPParseAuthorization(const std::string& inValue, VHTTPCredentials& outCredentials)
{
    // Cleared first, so that nothing of an earlier request remains. fMethod is set only after the
    // checks have passed, but fDigest can be partly filled when false is returned, so the result
    // must be tested.
    outCredentials = {};
    size_t sp = inValue.find(' ');
    if (sp == std::string::npos)
        return false;
    std::string scheme = inValue.substr(0, sp);
    // Skips further blanks after the scheme. With nothing but blanks the start is the end of the
    // text, which gives an empty rest rather than an exception from substr.
    std::string rest = inValue.substr(inValue.find_first_not_of(' ', sp) == std::string::npos
                                          ? inValue.size()
                                          : inValue.find_first_not_of(' ', sp));
    if (HTTPEqualNoCase(scheme, "Basic")) {
        VMemoryBuffer<> decoded;
        if (rest.empty() || rest.size() > 8192 || !Base64Coder::Decode(rest.data(), rest.size(), decoded))
            return false;
        std::string text(static_cast<const char*>(decoded.GetDataPtr()), decoded.GetDataSize());
        // The first colon separates, so a password may contain colons: "ann:x:y" gives the user
        // "ann" and the password "x:y". An empty user name or password is accepted here.
        size_t colon = text.find(':');
        if (colon == std::string::npos || text.find('\0') != std::string::npos)
            return false;
        outCredentials.fMethod = AUTH_BASIC;
        outCredentials.fUserName = text.substr(0, colon);
        outCredentials.fPassword = text.substr(colon + 1);
        return true;
    }
    if (!HTTPEqualNoCase(scheme, "Digest") || rest.size() > 16384)
        return false;
    size_t i = 0;
    // Reads a list of name=value pairs, the value quoted or bare. Each round moves i past at least
    // one equals sign, so the loop ends for any input.
    while (i < rest.size()) {
        while (i < rest.size() && (rest[i] == ' ' || rest[i] == ',' || rest[i] == '\t'))
            ++i;
        if (i >= rest.size())
            break;
        size_t eq = rest.find('=', i);
        if (eq == std::string::npos)
            return false;
        std::string name = rest.substr(i, eq - i);
        name.erase(name.find_last_not_of(" \t") + 1);
        // Names are stored in lower case, which is why the lookups below and those through
        // GetDigestField use lower case. A name that comes twice keeps its last value.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        i = eq + 1;
        std::string value;
        if (i < rest.size() && rest[i] == '"') {
            ++i;
            while (i < rest.size() && rest[i] != '"') {
                // A backslash is dropped and the character after it kept, so an escaped quote
                // becomes part of the value and does not end it.
                if (rest[i] == '\\' && i + 1 < rest.size())
                    ++i;
                value += rest[i++];
            }
            if (i >= rest.size())
                return false;   // unterminated quoted text
            ++i;
        } else {
            size_t end = rest.find(',', i);
            if (end == std::string::npos)
                end = rest.size();
            value = rest.substr(i, end - i);
            value.erase(value.find_last_not_of(" \t") + 1);
            i = end;
        }
        if (name.empty())
            return false;
        outCredentials.fDigest[name] = value;
    }
    // Only the fields without which no answer can be checked are demanded here. The others are
    // left to HTTPCheckDigestFields.
    auto user = outCredentials.fDigest.find("username");
    if (user == outCredentials.fDigest.end() || outCredentials.fDigest.count("response") == 0 ||
        outCredentials.fDigest.count("nonce") == 0)
        return false;
    outCredentials.fMethod = AUTH_DIGEST;
    outCredentials.fUserName = user->second;
    return true;
}

namespace {

// The secret of the process's Digest nonces, made once from the system's
// random source.
const std::array<unsigned char, 32>& DigestNonceSecret()
{
    // A local static is initialised once even if several threads arrive together. The secret lives
    // as long as the process, so nonces given out before a restart do not match afterwards and are
    // refused, not called stale.
    static const std::array<unsigned char, 32> secret = [] {
        std::array<unsigned char, 32> bytes{};
        if (RAND_bytes(bytes.data(), int(bytes.size())) != 1) {
            std::random_device device;
            for (auto& b : bytes)
                b = static_cast<unsigned char>(device());
        }
        return bytes;
    }();
    return secret;
}

// Builds the 48 characters of a nonce: the time as 16 hex digits, then the first 16 bytes of an
// HMAC over time and realm as 32 more. The second 1000000000 starts it with 000000003b9aca00. The
// same time and realm give the same nonce within a process, which is what the check builds on.
std::string DigestNonceFor(uint64_t inSeconds, const std::string& inRealm)
{
    char stamp[17];
    std::snprintf(stamp, sizeof stamp, "%016llx", static_cast<unsigned long long>(inSeconds));
    const std::string message = std::string(stamp) + ":" + inRealm;
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macSize = 0;
    const auto& secret = DigestNonceSecret();
    // If the HMAC fails, the nonce stays at 16 characters and HTTPCheckDigestNonce refuses it for
    // its length.
    if (HMAC(EVP_sha256(), secret.data(), int(secret.size()), reinterpret_cast<const unsigned char*>(message.data()),
             message.size(), mac, &macSize) == nullptr)
        macSize = 0;
    std::string nonce = stamp;
    static const char kHex[] = "0123456789abcdef";
    for (unsigned int i = 0; i < macSize && i < 16; ++i) {
        nonce += kHex[mac[i] >> 4];
        nonce += kHex[mac[i] & 0xF];
    }
    return nonce;
}

int64_t NowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Realm texts go between quotes: quotes, backslashes and control bytes are dropped.
std::string ChallengeRealm(const std::string& inRealm)
{
    // Filtering a text twice changes nothing more. HTTPCheckDigestFields uses this to recognise a
    // realm that could not have come from one of our challenges.
    std::string realm;
    for (char c : inRealm)
        if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20)
            realm += c;
    return realm;
}

}   // namespace

std::string HTTPMakeDigestNonce(const std::string& inRealm)
{
    return DigestNonceFor(static_cast<uint64_t>(NowSeconds()), inRealm);
}

EHTTPDigestCheck HTTPCheckDigestNonce(const std::string& inNonce, const std::string& inRealm, int64_t inNowSeconds)
{
    // Lower case only, as DigestNonceFor writes it. This test has to come first: it ensures that
    // stoull below gets 16 hex digits, which fit in 64 bits, so it cannot throw.
    if (inNonce.size() != 48 || !std::all_of(inNonce.begin(), inNonce.end(),
                                             [](unsigned char c) { return std::isdigit(c) || (c >= 'a' && c <= 'f'); }))
        return EHTTPDigestCheck::kRefused;
    const uint64_t issued = std::stoull(inNonce.substr(0, 16), nullptr, 16);
    // The time in the nonce is used only after the HMAC has matched. kStale is therefore given
    // only for a nonce made with this process's secret, and an altered time or realm ends in
    // kRefused.
    if (!HTTPEqualConstantTimeNoCase(DigestNonceFor(issued, inRealm), inNonce))
        return EHTTPDigestCheck::kRefused;
    // A negative time stands for the system clock; 0 and above is taken as the present moment,
    // which lets a caller fix it.
    const int64_t now = inNowSeconds >= 0 ? inNowSeconds : NowSeconds();
    // A nonce from the future (the clock went back) counts as expired too.
    if (issued > static_cast<uint64_t>(now) || static_cast<uint64_t>(now) - issued > kHTTPDigestNonceLifetimeSeconds)
        return EHTTPDigestCheck::kStale;
    return EHTTPDigestCheck::kValid;
}

// Checks all of a Digest answer except the password, so kValid from here does not mean that the
// user is known. HTTPCheckDigestCredentials adds the comparison of the response.
EHTTPDigestCheck HTTPCheckDigestFields(const IHTTPAuthenticationInfo& inCredentials, const std::string& inRequestTarget,
                                       const std::string& inUser)
{
    if (inCredentials.GetMethod() != AUTH_DIGEST)
        return EHTTPDigestCheck::kRefused;
    const std::string realm = inCredentials.GetDigestField("realm");
    const std::string algorithm = inCredentials.GetDigestField("algorithm");
    // Our challenges offer qop "auth" only: an answer without it (the older
    // form that no client nonce protects) or with another one is refused.
    if (inCredentials.GetDigestField("qop") != "auth" || inCredentials.GetDigestField("nc").size() != 8 ||
        inCredentials.GetDigestField("cnonce").empty() || inCredentials.GetDigestField("response").size() != 32)
        return EHTTPDigestCheck::kRefused;
    // A missing algorithm counts as MD5, which is the default of the scheme.
    if (!algorithm.empty() && !HTTPEqualNoCase(algorithm, "MD5") && !HTTPEqualNoCase(algorithm, "MD5-sess"))
        return EHTTPDigestCheck::kRefused;
    // The uri field must equal the request target byte for byte, so that an answer computed for
    // one target is not accepted for another. The user name is compared with case.
    if (inCredentials.GetDigestField("uri") != inRequestTarget || inCredentials.GetUserName() != inUser ||
        realm != ChallengeRealm(realm))
        return EHTTPDigestCheck::kRefused;
    // The realm sent by the client goes into the HMAC here, so it has to be the one for which the
    // nonce was made.
    return HTTPCheckDigestNonce(inCredentials.GetDigestField("nonce"), realm);
}

EHTTPDigestCheck HTTPCheckDigestCredentials(const IHTTPAuthenticationInfo& inCredentials, const std::string& inMethod,
                                            const std::string& inRequestTarget, const std::string& inUser,
                                            const std::string& inPassword)
{
    const EHTTPDigestCheck state = HTTPCheckDigestFields(inCredentials, inRequestTarget, inUser);
    // A stale state goes on to the password check. Returned here already, it would tell a client
    // with a wrong password that a new nonce is all it needs.
    if (state == EHTTPDigestCheck::kRefused)
        return state;
    const auto field = [&](const char* inName) { return inCredentials.GetDigestField(inName); };
    // Computes the response from the client's own fields; they have been checked above, and the
    // password is the one value that does not come from the answer.
    const std::string expected =
        CalcDigestPasswordChallenge(inUser, inPassword, field("realm"), field("nonce"), field("uri"), field("qop"),
                                    field("nc"), field("cnonce"), field("algorithm"), inMethod);
    if (!HTTPEqualConstantTimeNoCase(expected, field("response")))
        return EHTTPDigestCheck::kRefused;
    // The right password with an expired nonce: the client may retry at once.
    return state;
}

std::string HTTPMakeChallenge(EHTTPAuthenticationMethod inMethod, const std::string& inRealm, bool inStale)
{
    // The filtered realm is used both in the text and for the nonce. The client sends back what it
    // read, so a nonce made from the unfiltered realm would not match later.
    const std::string realm = ChallengeRealm(inRealm);
    if (inMethod == AUTH_DIGEST)
        return "Digest realm=\"" + realm + "\", qop=\"auth\", algorithm=MD5, nonce=\"" + HTTPMakeDigestNonce(realm) +
               "\"" + (inStale ? ", stale=true" : "");
    return "Basic realm=\"" + realm + "\"";
}

// ---------------------------------------------------------------- forms

void HTTPParseURLEncoded(const std::string& inText, std::vector<VHTTPFormPart>& outParts)
{
    size_t pos = 0;
    while (pos < inText.size()) {
        size_t amp = inText.find('&', pos);
        if (amp == std::string::npos)
            amp = inText.size();
        std::string item = inText.substr(pos, amp - pos);
        pos = amp + 1;
        if (item.empty())
            continue;
        // Plus signs become blanks before the decoding, so an encoded plus survives: "1%2B1+x"
        // gives "1+1 x". Splitting at "&" and "=" before decoding protects encoded separators in
        // the same way.
        std::replace(item.begin(), item.end(), '+', ' ');
        size_t eq = item.find('=');
        VHTTPFormPart part;
        // Without an equals sign eq is npos and the whole item is the name, with an empty value.
        std::string name = item.substr(0, eq);
        std::string value = eq == std::string::npos ? std::string() : item.substr(eq + 1);
        // Text with a broken escape is kept undecoded rather than dropped, so the pair still
        // reaches the caller.
        if (!vPercentDecode(name, part.fName, false))
            part.fName = name;
        if (!vPercentDecode(value, part.fData, false))
            part.fData = value;
        outParts.push_back(std::move(part));
    }
}

std::string HTTPMultipartBoundary(const std::string& inContentType)
{
    // The lowered copy serves only for searching. The boundary itself is taken from the original
    // text, because it is compared with case; both have the same length, so positions agree.
    std::string lower = inContentType;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (lower.rfind("multipart/", 0) != 0)
        return {};
    size_t b = lower.find("boundary=");
    if (b == std::string::npos)
        return {};
    // 9 is the length of "boundary=". A quoted value runs to its closing quote and becomes empty
    // if that is absent; a bare one ends at a semicolon or blank.
    std::string value = inContentType.substr(b + 9);
    if (!value.empty() && value.front() == '"') {
        size_t end = value.find('"', 1);
        value = end == std::string::npos ? std::string() : value.substr(1, end - 1);
    } else {
        value = value.substr(0, value.find_first_of("; \t"));
    }
    // More than 200 characters give an empty boundary, which HTTPParseMultipart refuses. The
    // result for a type that is not multipart is the same.
    return value.size() <= 200 ? value : std::string();
}

namespace {
// The value of a parameter of a Content-Disposition line ("name", "filename").
std::string DispositionParameter(const std::string& inLine, const std::string& inName)
{
    size_t pos = 0;
    while ((pos = inLine.find(inName + "=", pos)) != std::string::npos) {
        // The name must stand at the start or after a separator. Otherwise a search for "name"
        // would stop inside "filename=" and return the name of the file.
        if (pos > 0 && inLine[pos - 1] != ' ' && inLine[pos - 1] != ';' && inLine[pos - 1] != '\t') {
            pos += inName.size();
            continue;
        }
        pos += inName.size() + 1;
        if (pos < inLine.size() && inLine[pos] == '"') {
            size_t end = inLine.find('"', pos + 1);
            return end == std::string::npos ? std::string() : inLine.substr(pos + 1, end - pos - 1);
        }
        // With no semicolon left, the length computed from npos is far too large, and substr cuts
        // it to the end of the line.
        return inLine.substr(pos, inLine.find(';', pos) - pos);
    }
    return {};
}
}  // namespace

// Splits a multipart body at its boundary. True comes only when the closing boundary is reached;
// on false, parts read up to that point are already in outParts, so the caller has to discard
// them.
bool HTTPParseMultipart(const std::string& inBody, const std::string& inBoundary, std::vector<VHTTPFormPart>& outParts)
{
    if (inBoundary.empty())
        return false;
    const std::string delimiter = "--" + inBoundary;
    size_t pos = inBody.find(delimiter);
    if (pos == std::string::npos)
        return false;
    pos += delimiter.size();
    // At the start of each round pos stands just behind a delimiter. Two hyphens there close the
    // body, a line break starts a part, and anything else, a cut-off body included, is an error.
    for (;;) {
        if (inBody.compare(pos, 2, "--") == 0)
            return true;   // closing boundary
        if (inBody.compare(pos, 2, "\r\n") != 0)
            return false;
        pos += 2;
        size_t headerEnd = inBody.find("\r\n\r\n", pos);
        if (headerEnd == std::string::npos)
            return false;
        VHTTPFormPart part;
        std::string headers = inBody.substr(pos, headerEnd - pos);
        size_t lineStart = 0;
        while (lineStart <= headers.size()) {
            size_t lineEnd = headers.find("\r\n", lineStart);
            if (lineEnd == std::string::npos)
                lineEnd = headers.size();
            std::string line = headers.substr(lineStart, lineEnd - lineStart);
            lineStart = lineEnd + 2;
            size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            std::string name = line.substr(0, colon);
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(" \t"));
            // Part headers other than these two are ignored. A part without a file name leaves
            // fFileName empty.
            if (HTTPEqualNoCase(name, "Content-Disposition")) {
                part.fName = DispositionParameter(value, "name");
                part.fFileName = DispositionParameter(value, "filename");
            } else if (HTTPEqualNoCase(name, "Content-Type")) {
                part.fContentType = value;
            }
        }
        size_t dataStart = headerEnd + 4;
        // The line break before the delimiter belongs to the delimiter, not to the data. In
        // "abc\r\n--b" with the boundary "b" the data is "abc". Data is cut by position, so zero
        // bytes in uploads are kept.
        size_t next = inBody.find("\r\n" + delimiter, dataStart);
        if (next == std::string::npos)
            return false;
        part.fData = inBody.substr(dataStart, next - dataStart);
        outParts.push_back(std::move(part));
        // Steps over the line break and the delimiter, which restores the position that the head
        // of the loop expects.
        pos = next + 2 + delimiter.size();
    }
}

// ---------------------------------------------------------------- log

namespace {
struct TokenName {
    const char* fName;
    int fToken;
};
// Several spellings lead to one number. That number is also the index in kGivenNames and has to
// equal the matching LOG_TOKEN constant, because TokenValue and HTTPLogTokenName receive the same
// value. A new token must be added in step in all three.
const TokenName kTokenNames[] = {
    {"date", 0},           {"time", 1},          {"host-name", 2},      {"url", 3},
    {"path_args", 4},      {"path-args", 4},     {"search_args", 5},    {"method", 6},
    {"cs-uri", 7},         {"bytes_sent", 8},    {"bytes-sent", 8},     {"time-taken", 9},
    {"transfer_time", 9},  {"transfer-time", 9}, {"agent", 10},         {"user", 11},
    {"referer", 12},       {"connection-id", 13}, {"CONNECTION_ID", 13}, {"sc-status", 14},
    {"status", 14},        {"c-ip", 15},         {"cs-cdns", 16},       {"c-dns", 16},
    {"cs-uri-stem", 17},   {"cs-uri-query", 18}, {"cs(host)", 19},      {"cs(referer)", 20},
    {"cs(user-agent)", 21}, {"cs(cookie)", 22},  {"cs-sip", 23},        {"bytes_received", 24},
    {"bytes-received", 24}, {"rfc-931", 25},     {"http-request", 26},
};
// One name per number, in the order of the numbers. These are the names written into the header of
// a log file.
const char* const kGivenNames[] = {"DATE",        "TIME",           "HOST-NAME",     "URL",          "PATH_ARGS",
                                   "SEARCH_ARGS", "METHOD",         "CS-URI",        "BYTES_SENT",   "TIME-TAKEN",
                                   "AGENT",       "USER",           "REFERER",       "CONNECTION_ID", "SC-STATUS",
                                   "C-IP",        "CS-CDNS",        "CS-URI-STEM",   "CS-URI-QUERY", "CS(HOST)",
                                   "CS(REFERER)", "CS(USER-AGENT)", "CS(COOKIE)",    "CS-SIP",       "BYTES_RECEIVED",
                                   "RFC-931",     "HTTP-REQUEST"};

// Log fields never carry a line end or a control byte, so one request is
// always one line; a "-" stands for an empty field.
std::string Clean(const std::string& inText, bool inQuoted)
{
    if (inText.empty())
        return "-";
    std::string out;
    out.reserve(inText.size());
    for (unsigned char c : inText) {
        if (c < 0x20 || c == 0x7F)
            out += '?';
        else if (inQuoted && c == '"')
            out += "\\\"";
        else if (!inQuoted && (c == ' ' || c == '\t'))
            out += '+';
        else
            out += char(c);
    }
    return out;
}

// An empty text gives a pair of quotes and not the "-" that Clean would put between them.
std::string Quoted(const std::string& inText) { return "\"" + (inText.empty() ? std::string() : Clean(inText, true)) + "\""; }

std::string CLFDate(const VTime& inTime)
{
    int32_t y, mo, d, h, mi, s, ms;
    inTime.GetUTCTime(y, mo, d, h, mi, s, ms);
    char buf[48];
    // The zone is fixed as +0000 because the parts come from GetUTCTime; a change to local time
    // would need both changed.
    std::snprintf(buf, sizeof buf, "[%02d/%s/%04d:%02d:%02d:%02d +0000]", d, vMonthAbbreviation(mo), y, h, mi, s);
    return buf;
}

// Gives one column of the token-based formats. Texts from the client pass through Clean or Quoted,
// while numbers are written as they are.
std::string TokenValue(int inToken, const VHTTPLogRecord& r, bool inELF)
{
    int32_t y, mo, d, h, mi, s, ms;
    r.fTime.GetUTCTime(y, mo, d, h, mi, s, ms);
    char buf[32];
    switch (inToken) {
        case LOG_TOKEN_DATE:
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, mo, d);
            return buf;
        case LOG_TOKEN_TIME:
            std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, mi, s);
            return buf;
        // No name lookup takes place: the tokens for a host name give the address of the peer as
        // well.
        case LOG_TOKEN_HOST_NAME:
        case LOG_TOKEN_CS_CDNS:
        case LOG_TOKEN_C_IP: return Clean(r.fPeerIP, false);
        case LOG_TOKEN_URL:
        case LOG_TOKEN_CS_URI: return Clean(r.fRawTarget, false);
        case LOG_TOKEN_CS_URI_STEM:
        case LOG_TOKEN_PATH_ARGS: return Clean(r.fPath, false);
        case LOG_TOKEN_CS_URI_QUERY:
        case LOG_TOKEN_SEARCH_ARGS: return Clean(r.fQuery, false);
        case LOG_TOKEN_METHOD: return Clean(r.fMethod, false);
        case LOG_TOKEN_BYTES_SENT: return std::to_string(r.fBytesSent);
        case LOG_TOKEN_BYTES_RECEIVED: return std::to_string(r.fBytesReceived);
        case LOG_TOKEN_TIME_TAKEN: return std::to_string(r.fMilliseconds);
        case LOG_TOKEN_AGENT:
        // Free text is quoted in the ELF format only. In the tab-separated one it stays bare, with
        // its blanks turned into "+".
        case LOG_TOKEN_CS_USER_AGENT: return inELF ? Quoted(r.fUserAgent) : Clean(r.fUserAgent, false);
        case LOG_TOKEN_USER:
        case LOG_TOKEN_RFC_931: return Clean(r.fUser, false);
        case LOG_TOKEN_REFERER:
        case LOG_TOKEN_CS_REFERER: return inELF ? Quoted(r.fReferer) : Clean(r.fReferer, false);
        case LOG_TOKEN_CONNECTION_ID: return std::to_string(r.fConnectionID);
        case LOG_TOKEN_SC_STATUS: return std::to_string(r.fStatus);
        case LOG_TOKEN_CS_HOST: return Clean(r.fHost, false);
        case LOG_TOKEN_CS_COOKIE: return inELF ? Quoted(r.fCookie) : Clean(r.fCookie, false);
        case LOG_TOKEN_CS_SIP: return Clean(r.fLocalIP, false);
        case LOG_TOKEN_HTTP_REQUEST: return Quoted(r.fMethod + " " + r.fRawTarget + " " + r.fVersion);
        // An unknown token still fills its column, so the columns after it keep matching the
        // header line.
        default: return "-";
    }
}
}  // namespace

int HTTPLogTokenFromName(const std::string& inName)
{
    // The table is searched without case, so one entry covers both "url" and "URL". -1 means that
    // no token has this name.
    for (const auto& t : kTokenNames)
        if (HTTPEqualNoCase(t.fName, inName))
            return t.fToken;
    return -1;
}

std::string HTTPLogTokenName(int inToken)
{
    // The range is tested first, as the number comes from the caller and is used as an index.
    if (inToken >= 0 && inToken < int(std::size(kGivenNames)))
        return kGivenNames[inToken];
    return "UNKNWON";
}

std::string HTTPFormatLogLine(EHTTPServerLogFormat inFormat, const std::vector<EHTTPServerLogToken>& inTokens,
                              const VHTTPLogRecord& r)
{
    switch (inFormat) {
        case LOG_FORMAT_CLF:
        case LOG_FORMAT_DLF: {
            // Address, a fixed "-", user, time, quoted request line, status and bytes sent. DLF
            // adds referer and user agent; inTokens plays no part in either format.
            std::string line = Clean(r.fPeerIP, false) + " - " + Clean(r.fUser, false) + " " + CLFDate(r.fTime) +
                               " " + Quoted(r.fMethod + " " + r.fRawTarget + " " + r.fVersion) + " " +
                               std::to_string(r.fStatus) + " " + std::to_string(r.fBytesSent);
            if (inFormat == LOG_FORMAT_DLF)
                line += " " + Quoted(r.fReferer) + " " + Quoted(r.fUserAgent);
            return line;
        }
        case LOG_FORMAT_ELF:
        case LOG_FORMAT_WLF: {
            std::string line;
            // ELF separates columns by a blank and WLF by a tab. HTTPLogFileHeader makes the same
            // choice, and the two must agree.
            const char* sep = inFormat == LOG_FORMAT_ELF ? " " : "\t";
            for (size_t i = 0; i < inTokens.size(); ++i) {
                if (i > 0)
                    line += sep;
                line += TokenValue(inTokens[i], r, inFormat == LOG_FORMAT_ELF);
            }
            // No line end is added here; Write appends it.
            return line;
        }
        default: return {};
    }
}

std::string HTTPLogFileHeader(EHTTPServerLogFormat inFormat, const std::vector<EHTTPServerLogToken>& inTokens,
                              const VTime& inNow)
{
    // Only the two formats with chosen columns describe them at the top of the file. For the
    // others the text is empty, and Write then adds nothing to a new file.
    if (inFormat != LOG_FORMAT_ELF && inFormat != LOG_FORMAT_WLF)
        return {};
    std::string fields;
    for (size_t i = 0; i < inTokens.size(); ++i)
        fields += (i > 0 ? (inFormat == LOG_FORMAT_ELF ? " " : "\t") : "") + HTTPLogTokenName(inTokens[i]);
    if (inFormat == LOG_FORMAT_ELF)
        return "#Version: 1.0\n#Date: " + FormatRFC3339(inNow) + "\n#Fields: " + fields + "\n";
    return "!!LOG_FORMAT " + fields + "\n";
}

// Copies the settings in one go, so that later changes to them have no effect until the next call.
// Unusable names are replaced by defaults instead of being reported.
void VHTTPRequestLog::Configure(const VHTTPServerProjectSettings& inSettings)
{
    std::lock_guard<std::mutex> g(fMutex);
    fFormat = inSettings.GetLogFormat();
    fTokens = inSettings.GetLogTokens();
    fFolder = inSettings.GetLogFolderPath();
    fFileName = inSettings.GetLogFileName();
    if (fFileName.empty())
        fFileName = "HTTPDebugLog.txt";
    // A log file name is a name, never a path.
    if (fFileName.find('/') != std::string::npos || fFileName == "." || fFileName == "..")
        fFileName = "HTTPDebugLog.txt";
    fBackupFolderName = inSettings.GetLogBackupFolderName();
    if (fBackupFolderName.empty() || fBackupFolderName.find('/') != std::string::npos || fBackupFolderName == "..")
        fBackupFolderName = "Logs Archives";
    fMode = inSettings.GetLogBackupMode();
    int64_t kb = inSettings.GetLogMaxSizeKB();
    // For example 10 KB gives 10240 bytes; 0 or a negative number gives the default of 1 MiB.
    fMaxSize = kb > 0 ? uint64_t(kb) * 1024 : 1048576;
    fFrequency = inSettings.GetLogBackupFrequency();
    fStartingHour = inSettings.GetLogBackupStartingTime();
    fKeep = inSettings.GetLogMaxNumberToKeep();
    fDaysHours = inSettings.GetLogBackupDaysHours();
    VTime now = fHaveNow ? fNow : VTime::Now();
    // Must come after the mode, frequency, hour and day map are set, because the schedule is
    // computed from them.
    fNextRotationStamp = _NextScheduledRotation(now);
    // The flag can be read without the mutex as a quick hint. Write repeats the test under the
    // lock, so the relaxed order is enough.
    fWriting.store(_HasWhereAndWhatToWrite(), std::memory_order_relaxed);
}

std::string VHTTPRequestLog::GetFilePath() const
{
    std::lock_guard<std::mutex> g(fMutex);
    return fFolder.empty() ? std::string() : (fs::path(fFolder) / fFileName).native();
}

void VHTTPRequestLog::SetNowForTest(const VTime* inNow)
{
    std::lock_guard<std::mutex> g(fMutex);
    // Copies the given time, or goes back to the clock for null. The planned rotation is not
    // computed anew, so Configure has to follow if the schedule should start from this time.
    fHaveNow = inNow != nullptr;
    if (inNow != nullptr)
        fNow = *inNow;
}

// The first planned rotation strictly after inFrom, as a stamp in milliseconds, or 0 when the mode
// has none. Days are cut at multiples of 24 hours of the stamp, with no time zone applied. The
// caller holds fMutex.
int64_t VHTTPRequestLog::_NextScheduledRotation(const VTime& inFrom) const
{
    const int64_t hour = 3600 * 1000;
    const int64_t day = 24 * hour;
    int64_t now = inFrom.GetStamp();
    int64_t startOfDay = now - (now % day);
    if (fMode == LRC_ROTATE_EVERY_N_HOURS && fFrequency > 0) {
        // Counts from the starting hour of the current day. With hour 2 and a frequency of 6, at
        // 15:00 the steps are 2, 8, 14 and 20, so 20:00 is returned; at 01:00 it is 02:00 of the
        // same day. Hours outside 0 to 23 are pulled to the nearer end.
        int64_t t = startOfDay + int64_t(std::clamp(fStartingHour, 0, 23)) * hour;
        while (t <= now)
            t += int64_t(fFrequency) * hour;
        return t;
    }
    if (fMode == LRC_ROTATE_EVERY_N_DAYS && fFrequency > 0) {
        // As above but in steps of whole days: with hour 3 and a frequency of 2, at 10:00 the
        // result is 03:00 two days later, at 01:00 it is still today.
        int64_t t = startOfDay + int64_t(std::clamp(fStartingHour, 0, 23)) * hour;
        while (t <= now)
            t += int64_t(fFrequency) * day;
        return t;
    }
    if (fMode == LRC_ROTATE_EVERY_N_WEEKS && !fDaysHours.empty()) {
        // The next listed week day and hour after now.
        for (int i = 0; i <= 7; ++i) {
            int64_t dayStart = startOfDay + i * day;
            int wd = VTime(dayStart).GetWeekDay();
            auto it = fDaysHours.find(wd);
            if (it != fDaysHours.end()) {
                int64_t t = dayStart + int64_t(std::clamp(it->second, 0, 23)) * hour;
                if (t > now)
                    return t;
            }
        }
    }
    if (fMode == LRC_ROTATE_EVERY_N_MONTHS && !fDaysHours.empty()) {
        // Uses the first entry of the map, the one with the smallest day of the month.
        auto it = fDaysHours.begin();
        // 62 days are enough for a day that some months lack: from 31 March the next 31st is on 31
        // May, 61 days on. A day that no month has gives 0.
        for (int i = 0; i <= 62; ++i) {
            int64_t dayStart = startOfDay + i * day;
            if (VTime(dayStart).GetDay() == it->first) {
                int64_t t = dayStart + int64_t(std::clamp(it->second, 0, 23)) * hour;
                if (t > now)
                    return t;
            }
        }
    }
    return 0;
}

// Moves the current file into the backup folder under a name with the time, then removes the
// oldest backups. The caller holds fMutex and has no file open. Errors are not reported: if the
// move fails, the file stays and the log goes on in it.
void VHTTPRequestLog::_Rotate(const VTime& inNow)
{
    fs::path file = fs::path(fFolder) / fFileName;
    std::error_code ec;
    if (!fs::exists(file, ec))
        return;
    fs::path backupFolder = fs::path(fFolder) / fBackupFolderName;
    fs::create_directories(backupFolder, ec);
    int32_t y, mo, d, h, mi, s, ms;
    inNow.GetUTCTime(y, mo, d, h, mi, s, ms);
    char stamp[48];
    // All numbers have a fixed width from the year down to the milliseconds, so sorting the names
    // as text below also sorts them by time.
    std::snprintf(stamp, sizeof stamp, "_%04d-%02d-%02d_%02d-%02d-%02d-%03d", y, mo, d, h, mi, s, ms);
    fs::path name = fs::path(fFileName);
    std::string base = name.stem().native() + stamp;
    fs::path target = backupFolder / (base + name.extension().native());
    // Two rotations with the same time would collide, and a rename would replace the earlier
    // backup. A counter from 2 is added instead until a free name is found.
    for (int n = 2; fs::exists(target, ec) && n < 1000; ++n)
        target = backupFolder / (base + "_" + std::to_string(n) + name.extension().native());
    fs::rename(file, target, ec);
    // 0 or less keeps all backups. The file just moved counts too: with a limit of 3 and four
    // files, the oldest one goes.
    if (fKeep > 0) {
        std::vector<fs::path> backups;
        for (const auto& entry : fs::directory_iterator(backupFolder, ec))
            if (entry.path().filename().native().rfind(name.stem().native() + "_", 0) == 0)
                backups.push_back(entry.path());
        std::sort(backups.begin(), backups.end());
        while (backups.size() > size_t(fKeep)) {
            fs::remove(backups.front(), ec);
            backups.erase(backups.begin());
        }
    }
}

void VHTTPRequestLog::_RotateIfNeeded(size_t inNextLineSize, const VTime& inNow)
{
    std::error_code ec;
    fs::path file = fs::path(fFolder) / fFileName;
    if (fMode == LRC_ROTATE_ON_FILE_SIZE) {
        auto size = fs::file_size(file, ec);
        // A missing file sets ec and needs no rotation. An empty one is not rotated either, so a
        // line longer than the limit is still written. With a limit of 1024 and 1000 bytes
        // present, a line of 24 fits and one of 25 rotates.
        if (!ec && size > 0 && size + inNextLineSize > fMaxSize)
            _Rotate(inNow);
    } else if (fNextRotationStamp != 0 && inNow.GetStamp() >= fNextRotationStamp) {
        _Rotate(inNow);
        fNextRotationStamp = _NextScheduledRotation(inNow);
    }
}

bool VHTTPRequestLog::_HasWhereAndWhatToWrite() const
{
    // A format and a folder; the extended formats also need their tokens.
    if (fFormat == LOG_FORMAT_NONE || fFolder.empty())
        return false;
    // Without tokens the extended formats would give empty lines, so nothing is written at all.
    // CLF and DLF need none.
    return !((fFormat == LOG_FORMAT_ELF || fFormat == LOG_FORMAT_WLF) && fTokens.empty());
}

void VHTTPRequestLog::Write(const VHTTPLogRecord& inRecord)
{
    // Held until the line is written, so lines of parallel requests do not mix and a rotation
    // cannot fall between the header and the line.
    std::lock_guard<std::mutex> g(fMutex);
    if (!_HasWhereAndWhatToWrite())
        return;
    std::string line = HTTPFormatLogLine(fFormat, fTokens, inRecord) + "\n";
    VTime now = fHaveNow ? fNow : VTime::Now();
    std::error_code ec;
    fs::create_directories(fFolder, ec);
    // Has to come before the test for a new file below: after a rotation the file is gone, and the
    // one created next needs its header. The size passed includes the line end.
    _RotateIfNeeded(line.size(), now);
    fs::path file = fs::path(fFolder) / fFileName;
    bool fresh = !fs::exists(file, ec);
    // Opened and closed for each line, so no handle is open when _Rotate moves the file. If
    // opening fails the line is dropped without notice, and the request is not affected.
    std::FILE* f = std::fopen(file.c_str(), "ab");
    if (f == nullptr)
        return;
    if (fresh) {
        std::string header = HTTPLogFileHeader(fFormat, fTokens, now);
        std::fwrite(header.data(), 1, header.size(), f);
    }
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
}

// ---------------------------------------------------------------- misc

const char* HTTPReasonPhrase(int inStatus)
{
    // The result is a literal and not null for any status, so callers can use it without a test or
    // a release.
    switch (inStatus) {
        case 100: return "Continue";
        case 200: return "OK";
        case 201: return "Created";
        case 204: return "No Content";
        case 206: return "Partial Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 411: return "Length Required";
        case 413: return "Payload Too Large";
        case 414: return "URI Too Long";
        case 415: return "Unsupported Media Type";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 505: return "HTTP Version Not Supported";
        default: return "Unknown";
    }
}

namespace {

// The MD5 of a text as 32 lower-case hex characters, or an empty text if the digest cannot be
// computed.
std::string MD5Hex(const std::string& inText)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(inText.data(), inText.size(), digest, &length, EVP_md5(), nullptr) != 1)
        return {};
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

}   // namespace

std::string CalcDigestPasswordChallenge(const std::string& inUser, const std::string& inPassword,
                                        const std::string& inRealm, const std::string& inNonce,
                                        const std::string& inURI, const std::string& inQop,
                                        const std::string& inNonceCount, const std::string& inClientNonce,
                                        const std::string& inAlgorithm, const std::string& inMethod)
{
    // The first hash covers user, realm and password. The MD5-sess variant hashes it once more
    // with both nonces, which binds it to one session.
    std::string ha1 = MD5Hex(inUser + ":" + inRealm + ":" + inPassword);
    if (HTTPEqualNoCase(inAlgorithm, "MD5-sess"))
        ha1 = MD5Hex(ha1 + ":" + inNonce + ":" + inClientNonce);
    const std::string ha2 = MD5Hex(inMethod + ":" + inURI);
    // The older form, without count and client nonce. HTTPCheckDigestFields demands a qop of
    // "auth", so credentials checked there take the longer form below.
    if (inQop.empty())
        return MD5Hex(ha1 + ":" + inNonce + ":" + ha2);
    return MD5Hex(ha1 + ":" + inNonce + ":" + inNonceCount + ":" + inClientNonce + ":" + inQop + ":" + ha2);
}

// Compares without stopping at the first difference, so the time taken does not tell how many
// characters of a guess were right. Lengths are not hidden; the nonces and responses compared here
// have fixed ones.
bool HTTPEqualConstantTimeNoCase(const std::string& inA, const std::string& inB)
{
    if (inA.size() != inB.size())
        return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < inA.size(); ++i)
        difference |= static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(inA[i])) ^
                                                 std::tolower(static_cast<unsigned char>(inB[i])));
    return difference == 0;
}

}  // namespace ovak
