// Mail messages (see VMIMEMessage.h): the JMAP form read and written, the
// MIME writer and the MIME parser. The parser works on string views of the
// bytes given and only ever narrows them, so no read can pass their end.
#include "platform/network/VMIMEMessage.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>

#include "platform/core/VBase64Coder.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VPercentDecoding.h"
#include "platform/core/VTextConverter.h"
#include "platform/core/VTimeFormats.h"
#include "platform/network/VHTTPHeader.h"

namespace ovak {

namespace {

using std::string;
using std::string_view;

// Holder of the functions that attachment objects offer besides their fields; IJSON_GetProperty
// asks it first. It is a plain pointer with no reference taken, so the holder has to stay alive
// until SetMemberFunctions replaces it. Null means that attachments have only their fields.
const VJSONObject* sAttachmentFunctions = nullptr;

// ---------------------------------------------------------------- small text helpers

string mime_Lower(string_view inText)
{
    string out(inText);
    // The cast is needed because tolower is undefined for negative values, which bytes from 0x80
    // up are where char is signed.
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Narrows the view from both ends and copies nothing, so the result points into the caller's bytes
// and must not outlive them. Text of white space alone gives an empty view. CR and LF count as
// white space.
string_view mime_Trim(string_view inText)
{
    while (!inText.empty() && std::isspace(static_cast<unsigned char>(inText.front())))
        inText.remove_prefix(1);
    while (!inText.empty() && std::isspace(static_cast<unsigned char>(inText.back())))
        inText.remove_suffix(1);
    return inText;
}

bool mime_IsASCII(string_view inText)
{
    return std::all_of(inText.begin(), inText.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Writes two digits for each byte, so the 12 bytes asked for by ToStream become 24 characters of a
// boundary.
string mime_RandomHex(size_t inBytes)
{
    std::vector<unsigned char> bytes(inBytes);
    if (RAND_bytes(bytes.data(), int(bytes.size())) != 1) {
        // A boundary only needs to differ from the content: the clock will do.
        const auto t = uint64_t(std::time(nullptr)) ^ uint64_t(reinterpret_cast<uintptr_t>(&bytes));
        for (size_t i = 0; i < inBytes; ++i)
            bytes[i] = uint8_t(t >> (8 * (i % 8)));
    }
    static const char kDigits[] = "0123456789abcdef";
    string out;
    for (unsigned char b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    return out;
}

// UTF-8 text into the bytes of a character set (UTF-8 stays as it is).
string mime_EncodeCharset(const string& inUTF8, const string& inCharset)
{
    const string lower = mime_Lower(inCharset);
    if (lower.empty() || lower == "utf-8" || lower == "utf8")
        return inUTF8;
    const CharSet set = VTextConverters::GetCharSetFromName(inCharset);
    const VString text{string_view(inUTF8)};
    string out;
    if (set == VTC_UNKNOWN || !VTextConverters::Encode(set, text.GetCPointer(), text.GetLength(), out))
        return inUTF8;
    return out;
}

// Bytes of a character set into UTF-8; false (and the bytes read as UTF-8)
// when the set is unknown.
bool mime_DecodeCharset(string_view inBytes, const string& inCharset, string& outUTF8)
{
    string lower = mime_Lower(inCharset);
    // An encoded word may name its set as "iso-8859-1*en". Cut at the star it is "iso-8859-1", the
    // name that the lookup below is given.
    const size_t star = lower.find('*');   // RFC 2231 language suffix
    if (star != string::npos)
        lower.resize(star);
    CharSet set = VTC_UTF_8;
    bool known = true;
    // An empty name and us-ascii are read as UTF-8, of which ASCII is a subset. A text without a
    // label that holds UTF-8 bytes therefore still decodes and counts as known.
    if (!lower.empty() && lower != "utf-8" && lower != "utf8" && lower != "us-ascii") {
        set = VTextConverters::GetCharSetFromName(lower);
        if (set == VTC_UNKNOWN) {
            set = VTC_UTF_8;
            known = false;
        }
    }
    std::u16string units;
    // Bytes the converter refuses are handed on unchanged with false, so outUTF8 need not be valid
    // UTF-8 then. Walk turns the false into the message's encoding-problem flag.
    if (!VTextConverters::Decode(set, inBytes.data(), VSize(inBytes.size()), units)) {
        outUTF8.assign(inBytes);
        return false;
    }
    outUTF8 = VString(reinterpret_cast<const UniChar*>(units.data()), VIndex(units.size())).ToStdString();
    return known;
}

// ---------------------------------------------------------------- transfer encodings

string mime_Unbase64(string_view inText)
{
    string out;
    (void)vBase64Decode(inText, out, EBase64Reading::kLenient);   // the lenient reading never fails
    return out;
}

// Quoted-printable body text with CR LF lines of at most 76 characters.
string mime_QuotedPrintable(string_view inBytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    string out;
    size_t column = 0;
    // Breaks the line before a piece that would pass column 75, which leaves the 76th place for
    // the "=" of the soft break. An escape is put as one piece and so is not torn apart: at column
    // 74, "=C3" would reach 77 and goes to the next line.
    auto put = [&](const string& inPiece) {
        if (column + inPiece.size() > 75) {
            out += "=\r\n";
            column = 0;
        }
        out += inPiece;
        column += inPiece.size();
    };
    for (size_t i = 0; i < inBytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(inBytes[i]);
        // The CR of a pair is dropped and the LF branch writes both, so CR LF and a bare LF each
        // become CR LF. A CR that stands alone goes on and is written as "=0D".
        if (c == '\r' && i + 1 < inBytes.size() && inBytes[i + 1] == '\n')
            continue;
        if (c == '\n') {
            // Trailing white space of a line is encoded so that it survives.
            if (!out.empty() && (out.back() == ' ' || out.back() == '\t')) {
                const char last = out.back();
                out.pop_back();
                --column;
                put(string("=") + kDigits[uint8_t(last) >> 4] + kDigits[uint8_t(last) & 15]);
            }
            out += "\r\n";
            column = 0;
            continue;
        }
        const bool literal = (c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\t';
        // A dot alone at a line start is encoded too: some relays mangle it.
        if (literal && !(c == '.' && column == 0))
            put(string(1, char(c)));
        else
            put(string("=") + kDigits[c >> 4] + kDigits[c & 15]);
    }
    if (!out.empty() && (out.back() == ' ' || out.back() == '\t')) {
        const char last = out.back();
        out.pop_back();
        out += string("=") + kDigits[uint8_t(last) >> 4] + kDigits[uint8_t(last) & 15];
    }
    return out;
}

// The two forms differ in the underscore: in an encoded word of a header it stands for a space, in
// a body it stands for itself. mime_DecodeWords asks for the header form, mime_DecodedBody for the
// other.
string mime_UnquotedPrintable(string_view inText, bool inHeaderForm)
{
    string out;
    out.reserve(inText.size());
    for (size_t i = 0; i < inText.size(); ++i) {
        const char c = inText[i];
        if (inHeaderForm && c == '_') {
            out.push_back(' ');
            continue;
        }
        if (c != '=') {
            out.push_back(c);
            continue;
        }
        // A "=" before a line end is a soft break and vanishes together with the line end. Both LF
        // and CR LF are accepted, as stored messages may have either.
        if (i + 1 < inText.size() && inText[i + 1] == '\n') {
            ++i;
            continue;
        }
        if (i + 2 < inText.size() && inText[i + 1] == '\r' && inText[i + 2] == '\n') {
            i += 2;
            continue;
        }
        // A digit missing at the end of the text counts as a bad one, so the reads stay in range.
        // "=C3" gives 12 * 16 + 3 = 195; for "=4" at the end the "=" is kept and the "4" is copied
        // on the next round.
        const int hi = i + 1 < inText.size() ? vHexDigitValue(inText[i + 1]) : -1;
        const int lo = i + 2 < inText.size() ? vHexDigitValue(inText[i + 2]) : -1;
        if (hi < 0 || lo < 0) {
            out.push_back('=');   // a broken escape is kept as it stands
            continue;
        }
        out.push_back(char(hi * 16 + lo));
        i += 2;
    }
    return out;
}

// ---------------------------------------------------------------- header texts

// Encoded words for a header text that is not plain ASCII (or always,
// when the mode asks for base64), each word at most 75 characters.
string mime_EncodeWords(const string& inUTF8, const VMIMECharsetMode& inMode)
{
    if (mime_IsASCII(inUTF8) && inMode.fForm != VMIMECharsetMode::kBase64)
        return inUTF8;
    // The 8-bit form puts the bytes of the character set into the header with no encoded word
    // around them, so the field itself does not name the set. GetEightBitCharset reports it to the
    // caller instead.
    if (inMode.fForm == VMIMECharsetMode::kEightBit)
        return mime_EncodeCharset(inUTF8, inMode.fCharset);
    const bool b = inMode.fForm == VMIMECharsetMode::kBase64;
    const string prefix = "=?" + inMode.fCharset + (b ? "?B?" : "?Q?");
    string out;
    // Cut between whole UTF-8 characters so that every word decodes alone.
    size_t i = 0;
    while (i < inUTF8.size()) {
        string chunk;
        size_t j = i;
        while (j < inUTF8.size()) {
            // The lead byte tells the length of the character: 0xC3 starts two bytes, 0xE2 three,
            // 0xF0 four. A stray continuation byte counts as one, so the loop still moves on, and
            // the min below holds a cut-off character within the text.
            size_t len = 1;
            const auto lead = static_cast<unsigned char>(inUTF8[j]);
            if (lead >= 0xF0)
                len = 4;
            else if (lead >= 0xE0)
                len = 3;
            else if (lead >= 0xC0)
                len = 2;
            len = std::min(len, inUTF8.size() - j);
            const string piece = inUTF8.substr(j, len);
            const string candidate = mime_EncodeCharset(chunk + piece, inMode.fCharset);
            // For base64 this is the exact length, for the Q form the worst case of three
            // characters a byte. With the prefix "=?utf-8?Q?" (10) and the closing "?=" (2), 63
            // characters remain: 21 bytes in the Q form, 45 in base64.
            const size_t encodedLength = b ? (candidate.size() + 2) / 3 * 4 : candidate.size() * 3;
            // The first character is taken whatever its length. Without this test a long character
            // set name could leave the chunk empty, and the outer loop would stay at the same
            // place for ever.
            if (!chunk.empty() && prefix.size() + encodedLength + 2 > 75)
                break;
            chunk += piece;
            j += len;
        }
        const string bytes = mime_EncodeCharset(chunk, inMode.fCharset);
        string word = prefix;
        if (b) {
            word += vBase64Encode(bytes, 0);
        } else {
            static const char kDigits[] = "0123456789ABCDEF";
            for (char ch : bytes) {
                const auto c = static_cast<unsigned char>(ch);
                // As "_" means a space here, a real underscore takes the last branch and becomes
                // "=5F". The few signs left as they are may also stand in the display name of an
                // address, where RFC 2047 allows fewer characters than in a subject.
                if (c == ' ')
                    word.push_back('_');
                else if (std::isalnum(c) || c == '!' || c == '*' || c == '+' || c == '-' || c == '/')
                    word.push_back(char(c));
                else
                    word += string("=") + kDigits[c >> 4] + kDigits[c & 15];
            }
        }
        word += "?=";
        // Further words go on folded lines. Readers drop the white space between two encoded
        // words, so the fold adds no blank to the text.
        if (!out.empty())
            out += "\r\n ";
        out += word;
        i = j;
    }
    return out;
}

// Encoded words decoded; white space between two encoded words dropped.
string mime_DecodeWords(string_view inText)
{
    string out;
    size_t i = 0;
    bool lastWasWord = false;
    // White space is held back until it is known what follows. An ordinary character writes it
    // out, a word straight after another word drops it: "=?utf-8?Q?a?= =?utf-8?Q?b?=" gives "ab",
    // but "=?utf-8?Q?a?= b" gives "a b".
    string pendingSpace;
    while (i < inText.size()) {
        if (inText.compare(i, 2, "=?") == 0) {
            const size_t q1 = inText.find('?', i + 2);
            const size_t q2 = q1 != string_view::npos ? inText.find('?', q1 + 1) : string_view::npos;
            // The search starts behind the third question mark. A Q payload may begin with an
            // escape, as in "?Q?=C3", and that mark with the "=" after it would otherwise be taken
            // for the end of the word.
            const size_t end = q2 != string_view::npos ? inText.find("?=", q2 + 1) : string_view::npos;
            // Exactly one character must stand between the question marks, the B or Q of the form.
            // Whatever fails this test or the next is copied as ordinary text, starting with its
            // "=".
            if (end != string_view::npos && q2 == q1 + 2) {
                const string charset(inText.substr(i + 2, q1 - i - 2));
                const char form = char(std::toupper(static_cast<unsigned char>(inText[q1 + 1])));
                const string_view payload = inText.substr(q2 + 1, end - q2 - 1);
                if (form == 'B' || form == 'Q') {
                    const string bytes = form == 'B' ? mime_Unbase64(payload) : mime_UnquotedPrintable(payload, true);
                    string decoded;
                    (void)mime_DecodeCharset(bytes, charset, decoded);   // an unknown set reads as UTF-8
                    if (!lastWasWord)
                        out += pendingSpace;
                    pendingSpace.clear();
                    out += decoded;
                    lastWasWord = true;
                    i = end + 2;
                    continue;
                }
            }
        }
        const char c = inText[i];
        if (c == ' ' || c == '\t') {
            pendingSpace.push_back(c);
            ++i;
            continue;
        }
        out += pendingSpace;
        pendingSpace.clear();
        out.push_back(c);
        lastWasWord = false;
        ++i;
    }
    out += pendingSpace;
    return out;
}

// These characters have a meaning in address lists. An unquoted name such as "Doe, Ann" would be
// split at its comma and read as two entries.
bool mime_NeedsQuotes(const string& inName) { return inName.find_first_of("()<>[]:;@\\,.\"") != string::npos; }

string mime_OneLine(const string& inText);

string mime_FormatAddress(const VMIMEAddress& inAddress, const VMIMECharsetMode& inMode)
{
    // Neither part may end the header line: a line end taken from a method's
    // text (a web form's name, an encoded word decoding into CR LF) would
    // start header lines of the sender's choosing. A display name keeps no
    // control character at all, not even encoded: readers refuse address
    // parts that decode into CR or LF.
    const string email = mime_OneLine(inAddress.fEmail);
    string shown = inAddress.fName;
    for (char& c : shown)
        if ((unsigned char)c < 0x20 || c == 0x7F)
            c = ' ';
    if (shown.empty())
        return email;
    string name;
    // Encoded words are written without quotes around them, because readers do not decode inside a
    // quoted string. This test therefore comes before the one for quotes.
    if (!mime_IsASCII(shown) || inMode.fForm == VMIMECharsetMode::kBase64) {
        name = mime_EncodeWords(shown, inMode);
    } else if (mime_NeedsQuotes(shown)) {
        name = "\"";
        for (char c : shown) {
            // A backslash goes before a quote or backslash of the name, so that the quoted string
            // does not end early; mime_Unquote takes it away again.
            if (c == '"' || c == '\\')
                name.push_back('\\');
            name.push_back(c);
        }
        name += "\"";
    } else {
        name = shown;
    }
    return name + " <" + email + ">";
}

// Splits at the commas that stand outside quotes, comments and brackets.
std::vector<string> mime_SplitAddresses(string_view inText)
{
    std::vector<string> out;
    string current;
    bool quoted = false;
    int comment = 0;
    bool angle = false;
    for (size_t i = 0; i < inText.size(); ++i) {
        const char c = inText[i];
        // Inside quotes only the closing quote counts, and a backslash carries the next character
        // along, so an escaped quote does not close. Text such as "Doe, Ann" in quotes keeps its
        // comma and stays one entry.
        if (quoted) {
            current.push_back(c);
            if (c == '\\' && i + 1 < inText.size())
                current.push_back(inText[++i]);
            else if (c == '"')
                quoted = false;
            continue;
        }
        if (c == '"')
            quoted = true;
        else if (c == '(')
            ++comment;
        else if (c == ')' && comment > 0)
            --comment;
        else if (c == '<')
            angle = true;
        else if (c == '>')
            angle = false;
        // The semicolon that ends a group separates entries like a comma. A comma between angle
        // brackets does not, since it belongs to the address there.
        if ((c == ',' || c == ';') && comment == 0 && !angle) {
            out.push_back(current);
            current.clear();
            continue;
        }
        current.push_back(c);
    }
    out.push_back(current);
    return out;
}

// Counts the depth, as comments may nest: "a (b (c) d) e" leaves "a  e" with both blanks. A
// closing bracket without an opening one is kept; an opening one that is not closed takes the rest
// of the text with it.
string mime_StripComments(string_view inText)
{
    string out;
    int depth = 0;
    for (char c : inText) {
        if (c == '(')
            ++depth;
        else if (c == ')' && depth > 0)
            --depth;
        else if (depth == 0)
            out.push_back(c);
    }
    return out;
}

string mime_Unquote(string_view inText)
{
    inText = mime_Trim(inText);
    if (inText.size() < 2 || inText.front() != '"' || inText.back() != '"')
        return string(inText);
    string out;
    for (size_t i = 1; i + 1 < inText.size(); ++i) {
        // The bound leaves out a backslash directly before the closing quote: the character after
        // it is that quote, which is not part of the value, so the backslash itself is kept.
        if (inText[i] == '\\' && i + 2 < inText.size())
            ++i;
        out.push_back(inText[i]);
    }
    return out;
}

std::vector<VMIMEAddress> mime_ParseAddresses(string_view inText)
{
    std::vector<VMIMEAddress> out;
    for (string item : mime_SplitAddresses(inText)) {
        // A group's name ("team: a@b, c@d;") is dropped: its members count.
        const size_t colon = item.find(':');
        // A character that is absent is found at npos, which is greater than the colon's place, so
        // a group without members matches too. "undisclosed:;" loses its name, has no address
        // left, and adds nothing to the list.
        if (colon != string::npos && item.find('"') > colon && item.find('<') > colon && item.find('@') > colon)
            item.erase(0, colon + 1);
        VMIMEAddress address;
        // The last "<" opens the address, so an earlier one stays in the display name. If the ">"
        // is missing, the address runs to the end of the entry.
        const size_t open = item.rfind('<');
        const size_t close = open != string::npos ? item.find('>', open) : string::npos;
        if (open != string::npos) {
            address.fEmail = string(mime_Trim(
                string_view(item).substr(open + 1, (close != string::npos ? close : item.size()) - open - 1)));
            const string name = mime_StripComments(string_view(item).substr(0, open));
            address.fName = mime_DecodeWords(mime_Unquote(name));
        } else {
            // The older form carries the name in a comment: "a@b (Ann)" gives the address "a@b"
            // and the name "Ann".
            const size_t paren = item.find('(');
            const size_t parenEnd = paren != string::npos ? item.find(')', paren) : string::npos;
            if (paren != string::npos && parenEnd != string::npos)
                address.fName = mime_DecodeWords(mime_Trim(string_view(item).substr(paren + 1, parenEnd - paren - 1)));
            address.fEmail = string(mime_Trim(mime_StripComments(item)));
        }
        address.fName = string(mime_Trim(address.fName));
        // Entries without an address are dropped, among them the empty one that
        // mime_SplitAddresses leaves behind a trailing comma or semicolon.
        if (!address.fEmail.empty())
            out.push_back(address);
    }
    return out;
}

// "<a@b> <c@d>" into their texts without brackets.
std::vector<string> mime_ParseIDs(string_view inText)
{
    std::vector<string> out;
    size_t i = 0;
    while (i < inText.size()) {
        const size_t open = inText.find('<', i);
        if (open == string_view::npos)
            break;
        const size_t close = inText.find('>', open);
        if (close == string_view::npos)
            break;
        out.emplace_back(inText.substr(open + 1, close - open - 1));
        i = close + 1;
    }
    // An ID written without brackets is accepted as it stands, but only when no bracketed one was
    // found. White space alone gives an empty list.
    const string_view trimmed = mime_Trim(inText);
    if (out.empty() && !trimmed.empty())
        out.emplace_back(trimmed);
    return out;
}

// ---------------------------------------------------------------- dates

// An RFC 3339 time (or the date part alone) into the RFC 5322 form; empty
// when it does not read. Unlike the toolbox's ISO reader (VTime), which
// it leaves a zoned text to, this one is lenient on purpose: what follows
// the seconds is ignored, the seconds or the whole time may be missing, and
// a time without a zone is taken as UTC (a mail's own sending time, which
// the mail form wrote in UTC), not as local time.
string mime_RFC3339ToMailDate(const string& inText)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
    // The %n does not count in the result, so a full time gives 6 and a date alone 3, with the
    // time left at 00:00:00. The value of "used" stays 0 unless the seconds were read, which the
    // zone test below relies on.
    const int n = std::sscanf(inText.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used);
    if (n < 3 || mo < 1 || mo > 12 || d < 1 || d > 31)
        return string();
    VTime time;
    // A zone after the seconds is applied: "11:53:00+02:00" is 09:53 UTC.
    if (n == 6 && used > 0 && inText.find_first_of("Zz+-", size_t(used)) != string::npos &&
        time.FromJSONString(VString(inText.c_str())))
        return FormatMailDate(time);
    time.FromUTCTime(y, mo, d, h, mi, s, 0);
    return FormatMailDate(time);
}

string mime_NowMailDate() { return FormatMailDate(VTime::Now()); }

// An RFC 5322 date into RFC 3339 in UTC; empty when it does not read. Not
// the HTTP reader (ParseRFC822), on purpose: a mail date may lack its day
// name, carry comments, a numeric zone of any offset and a two-digit year.
string mime_MailDateToRFC3339(string_view inText)
{
    // Comments go first and the day name with its comma next, so that the fields stand at fixed
    // places. "Mon, 3 Feb 2025 11:53:00 +0200 (EET)" is scanned from " 3 Feb 2025" on and comes
    // out as "2025-02-03T09:53:00Z".
    string text = mime_StripComments(inText);
    const size_t comma = text.find(',');
    if (comma != string::npos)
        text.erase(0, comma + 1);
    int d = 0, y = 0, h = 0, mi = 0, s = 0;
    char month[4] = {};
    char zone[8] = {};
    const int n = std::sscanf(text.c_str(), " %2d %3s %4d %2d:%2d:%2d %7s", &d, month, &y, &h, &mi, &s, zone);
    // Day, month, year, hours and minutes are the least that makes a date; the seconds stay 0 when
    // they are missing.
    if (n < 5)
        return string();
    const int mo = vMonthFromAbbreviation(month, true) - 1;
    if (mo < 0 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60)
        return string();
    // Short years are completed: 25 becomes 2025, 99 becomes 1999, and a three-digit 103, as
    // written by programs that count from 1900, becomes 2003.
    if (y < 50)
        y += 2000;
    else if (y < 1000)
        y += 1900;
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    // The fields are taken as UTC here and the zone is applied to the result. With mktime the time
    // zone of the machine would enter as well.
    std::time_t stamp = ::timegm(&t);
    if ((zone[0] == '+' || zone[0] == '-') && std::isdigit(static_cast<unsigned char>(zone[1]))) {
        const int value = std::atoi(zone + 1);
        // The four digits are read as one number: "+0230" gives 230, so 2 * 3600 + 30 * 60 = 9000
        // seconds. A zone ahead of UTC is subtracted to reach UTC, one behind it is added.
        const int offset = (value / 100) * 3600 + (value % 100) * 60;
        stamp += zone[0] == '+' ? -offset : offset;
    }
    std::tm utc{};
    (void)::gmtime_r(&stamp, &utc);
    char out[64];
    std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min, utc.tm_sec);
    return out;
}

// ---------------------------------------------------------------- header field parameters

struct mime_Field {
    string fValue;                                    // "text/plain", "attachment" ...
    std::vector<std::pair<string, string>> fParams;   // lower-case names, decoded values

    // Takes the first parameter of that name, which must be given in lower case, as
    // mime_ParseField stores it. A missing parameter and an empty one both give an empty text.
    string Param(const string& inName) const
    {
        for (const auto& p : fParams) {
            if (p.first == inName)
                return p.second;
        }
        return string();
    }
};

// A value whose escapes would decode to a NUL is kept as it was written: a
// NUL would cut the file name short where it is used.
string mime_PercentDecode(string_view inText)
{
    const string text(inText);
    string out;
    return vPercentDecode(text, out, false) ? out : text;
}

mime_Field mime_ParseField(string_view inText)
{
    mime_Field field;
    size_t i = 0;
    auto skipSpace = [&] {
        while (i < inText.size() && std::isspace(static_cast<unsigned char>(inText[i])))
            ++i;
    };
    const size_t semi = inText.find(';');
    // Only the value before the first semicolon is put in lower case. Parameter values keep their
    // case, since a boundary has to match the body byte for byte.
    field.fValue = mime_Lower(mime_Trim(mime_StripComments(inText.substr(0, semi))));
    if (semi == string_view::npos)
        return field;
    i = semi + 1;
    // RFC 2231 pieces: name*N or name*N* gathered in order, charset from the first.
    struct Piece {
        string fName;
        // Is -1 for a plain parameter and 0 or more for an RFC 2231 piece. The passes below tell
        // the two kinds apart by this alone.
        int fIndex;
        bool fEncoded;
        string fValue;
    };
    std::vector<Piece> pieces;
    while (i < inText.size()) {
        skipSpace();
        const size_t eq = inText.find('=', i);
        if (eq == string_view::npos)
            break;
        string name = mime_Lower(mime_Trim(inText.substr(i, eq - i)));
        i = eq + 1;
        skipSpace();
        string value;
        // A quoted value may itself hold a semicolon, so it is read to its closing quote, and only
        // then is the next separator looked for. Without a closing quote the value runs to the end
        // of the field.
        if (i < inText.size() && inText[i] == '"') {
            ++i;
            while (i < inText.size() && inText[i] != '"') {
                if (inText[i] == '\\' && i + 1 < inText.size())
                    ++i;
                value.push_back(inText[i++]);
            }
            if (i < inText.size())
                ++i;
            const size_t next = inText.find(';', i);
            i = next == string_view::npos ? inText.size() : next + 1;
        } else {
            const size_t next = inText.find(';', i);
            value = string(mime_Trim(inText.substr(i, next == string_view::npos ? string_view::npos : next - i)));
            i = next == string_view::npos ? inText.size() : next + 1;
        }
        Piece piece{name, -1, false, value};
        // The stars give number and form: "filename*1" is piece 1 as plain text, "filename*1*" is
        // piece 1 with percent escapes, and "filename*" is a whole escaped value, kept as piece 0.
        const size_t star = name.find('*');
        if (star != string::npos) {
            piece.fName = name.substr(0, star);
            string rest = name.substr(star + 1);
            if (!rest.empty() && rest.back() == '*') {
                piece.fEncoded = true;
                rest.pop_back();
            } else if (rest.empty()) {
                piece.fEncoded = true;
            }
            // No more than four digits are read, which keeps atoi within int. Any other text after
            // the star counts as piece 0.
            if (!rest.empty() && std::all_of(rest.begin(), rest.end(), ::isdigit) && rest.size() < 5)
                piece.fIndex = std::atoi(rest.c_str());
            else
                piece.fIndex = 0;
        }
        pieces.push_back(piece);
        // Bounds the work for a field with very many parameters: the loops below go through all
        // pieces again for each name.
        if (pieces.size() > 256)
            break;
    }
    // Plain parameters first, then RFC 2231 ones, which win.
    for (const Piece& p : pieces) {
        // Many mail programs put encoded words into a plain parameter although RFC 2047 does not
        // provide for it, so they are decoded here as well.
        if (p.fIndex < 0)
            field.fParams.emplace_back(p.fName, mime_DecodeWords(p.fValue));
    }
    std::vector<string> names;
    for (const Piece& p : pieces) {
        if (p.fIndex >= 0 && std::find(names.begin(), names.end(), p.fName) == names.end())
            names.push_back(p.fName);
    }
    for (const string& name : names) {
        std::vector<const Piece*> parts;
        for (const Piece& p : pieces) {
            if (p.fIndex >= 0 && p.fName == name)
                parts.push_back(&p);
        }
        // The pieces may stand in the field in any order. Those with the same number keep the
        // order in which they were written.
        std::stable_sort(parts.begin(), parts.end(),
                         [](const Piece* a, const Piece* b) { return a->fIndex < b->fIndex; });
        string charset;
        // The bytes of all pieces are joined before the character set is applied, because a
        // character of several bytes may be divided between two pieces.
        string bytes;
        for (size_t k = 0; k < parts.size(); ++k) {
            string value = parts[k]->fValue;
            if (parts[k]->fEncoded) {
                // Only the first piece carries the character set and language: "utf-8'en'a%20b"
                // sets the charset to "utf-8" and leaves "a%20b", which decodes to "a b".
                // Quotation marks in later pieces are plain text.
                if (k == 0) {
                    const size_t q1 = value.find('\'');
                    const size_t q2 = q1 != string::npos ? value.find('\'', q1 + 1) : string::npos;
                    if (q2 != string::npos) {
                        charset = value.substr(0, q1);
                        value.erase(0, q2 + 1);
                    }
                }
                bytes += mime_PercentDecode(value);
            } else {
                bytes += value;
            }
        }
        string decoded;
        (void)mime_DecodeCharset(bytes, charset, decoded);
        // Replaces a plain parameter of the same name. Writers often send both, the plain one
        // being a stand-by in ASCII for readers that do not know RFC 2231.
        auto it =
            std::find_if(field.fParams.begin(), field.fParams.end(), [&](const auto& p) { return p.first == name; });
        if (it != field.fParams.end())
            it->second = decoded;
        else
            field.fParams.emplace_back(name, decoded);
    }
    return field;
}

// A parameter value for writing: quoted, or RFC 2231 encoded when not ASCII.
string mime_FormatParam(const string& inName, const string& inValue)
{
    if (mime_IsASCII(inValue)) {
        string out = inName + "=\"";
        for (char c : inValue) {
            if (c == '"' || c == '\\')
                out.push_back('\\');
            // A quoted value must not break the header line, so line ends are left out here.
            if (c != '\r' && c != '\n')
                out.push_back(c);
        }
        return out + "\"";
    }
    static const char kDigits[] = "0123456789ABCDEF";
    string out = inName + "*=utf-8''";
    // Each byte that is not a letter, digit, dot, hyphen or underscore becomes an escape: a file
    // name starting with U+00E9 begins with "%C3%A9". The result needs no quotes.
    for (char ch : inValue) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_')
            out.push_back(char(c));
        else
            out += string("%") + kDigits[c >> 4] + kDigits[c & 15];
    }
    return out;
}

// A header value never carries a line end of its own: a mail field cannot
// add header lines of its choosing.
string mime_OneLine(const string& inText)
{
    string out;
    // Replaces one character by one, so the length stays the same and a CR LF pair becomes two
    // blanks.
    for (char c : inText)
        out.push_back(c == '\r' || c == '\n' ? ' ' : c);
    return out;
}

// ---------------------------------------------------------------- the parsed tree

struct mime_Node {
    std::vector<std::pair<string, string>> fHeaders;   // name as written, unfolded value
    mime_Field fType;
    mime_Field fDisposition;
    string fEncoding;
    // A view into the bytes given to the parser, still in its transfer encoding. The whole tree is
    // usable only while those bytes exist; FromStream drops it before it returns.
    string_view fBody;
    std::vector<mime_Node> fChildren;

    // Ignores the case of the name, as mail headers require, and takes the first when a header is
    // repeated. A missing header gives an empty text.
    string Header(const char* inName) const
    {
        for (const auto& h : fHeaders) {
            if (strcasecmp(h.first.c_str(), inName) == 0)
                return h.second;
        }
        return string();
    }
};

// Headers up to the first empty line; a line without a colon is skipped.
// The body is what follows (for a part whose first line is no header, the
// whole part).
void mime_ReadHeaders(string_view inText, mime_Node& outNode, size_t inMaxHeaders, bool inPart)
{
    size_t i = 0;
    string name, value;
    // A header is stored only when the next line shows that it does not continue, so this runs at
    // each new line, at the empty line and at the end. Headers past inMaxHeaders are dropped, but
    // reading goes on so that the body is still found.
    auto flush = [&] {
        if (!name.empty() && outNode.fHeaders.size() < inMaxHeaders)
            outNode.fHeaders.emplace_back(name, string(mime_Trim(value)));
        name.clear();
        value.clear();
    };
    while (i < inText.size()) {
        const size_t end = inText.find('\n', i);
        const size_t lineEnd = end == string_view::npos ? inText.size() : end;
        string_view line = inText.substr(i, lineEnd - i);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const size_t next = end == string_view::npos ? inText.size() : end + 1;
        if (line.empty()) {
            flush();
            outNode.fBody = inText.substr(next);
            return;
        }
        // A folded line is joined with a single blank, whatever its indent was. It counts only
        // while a header is open, so after a skipped line there is nothing to continue.
        if ((line[0] == ' ' || line[0] == '\t') && !name.empty()) {
            value += ' ';
            value.append(mime_Trim(line));
        } else {
            flush();
            const size_t colon = line.find(':');
            // A name with a blank in it is no header. This passes over the separator line of
            // mailbox files, such as "From a@b Mon Jan  6 10:20:30 2025", whose first colon stands
            // in the time.
            if (colon != string_view::npos && colon > 0 && line.substr(0, colon).find(' ') == string_view::npos) {
                name = string(line.substr(0, colon));
                value = string(line.substr(colon + 1));
            } else if (inPart && i == 0) {
                // A part that starts without a header: everything is body.
                outNode.fBody = inText;
                return;
            }
        }
        i = next;
    }
    flush();
    // No empty line was met, so the whole text was read as headers and there is no body.
    outNode.fBody = string_view();
}

struct mime_ParseState {
    // Nodes made so far in the whole tree, the root included. One counter is handed down by
    // reference, so kMaxParts bounds the message and not each level by itself.
    size_t fParts = 0;
};

void mime_ParseNode(string_view inText, mime_Node& outNode, int inDepth, mime_ParseState& ioState,
                    const char* inDefaultType)
{
    ++ioState.fParts;
    mime_ReadHeaders(inText, outNode, 1000, inDepth > 0);
    const string type = outNode.Header("Content-Type");
    outNode.fType = mime_ParseField(type.empty() ? string_view(inDefaultType) : string_view(type));
    // A type without a slash, such as "text" alone, names no subtype and is read as plain text
    // without parameters. Walk can so rely on a value of two parts.
    if (outNode.fType.fValue.find('/') == string::npos)
        outNode.fType = mime_ParseField("text/plain");
    outNode.fDisposition = mime_ParseField(outNode.Header("Content-Disposition"));
    outNode.fEncoding = mime_Lower(mime_Trim(outNode.Header("Content-Transfer-Encoding")));
    // Everything else is a leaf, message/rfc822 included: a forwarded mail is not opened, and Walk
    // keeps it whole as an attachment.
    if (outNode.fType.fValue.rfind("multipart/", 0) != 0)
        return;
    const string boundary = outNode.fType.Param("boundary");
    // The depth test ends the recursion. The new type matters to Walk, which looks for children
    // under each "multipart/" type: left as it was, the body would be lost, for no child holds it.
    if (boundary.empty() || boundary.size() > 200 || inDepth >= VMIMEMessage::kMaxDepth) {
        outNode.fType = mime_ParseField("text/plain");   // unreadable multipart: kept as text
        return;
    }
    const string delimiter = "--" + boundary;
    const string_view body = outNode.fBody;
    // The type for children that have no Content-Type of their own; RFC 2046 makes it a message
    // inside a digest and plain text elsewhere.
    const char* childType = outNode.fType.fValue == "multipart/digest" ? "message/rfc822" : "text/plain";
    size_t pos = 0;
    // Means that no part is open. Text before the first delimiter and after the closing one is
    // passed over because of it.
    size_t partStart = string_view::npos;
    while (pos <= body.size()) {
        const size_t found = body.find(delimiter, pos);
        if (found == string_view::npos)
            break;
        // A delimiter counts only at the start of a line. The same characters inside a line are
        // content, and the search goes on one place further.
        if (found != 0 && body[found - 1] != '\n') {
            pos = found + 1;
            continue;
        }
        const bool closing = body.compare(found + delimiter.size(), 2, "--") == 0;
        // Past the limit the delimiters are still followed, but no more nodes are made.
        if (partStart != string_view::npos && ioState.fParts < VMIMEMessage::kMaxParts) {
            // The line end before a delimiter belongs to the delimiter. In "--b\r\nHi\r\n--b--"
            // the part starts at 5 and the second delimiter is found at 9; the end moves to 8 and
            // then 7, which leaves the two bytes "Hi".
            size_t partEnd = found;
            if (partEnd > partStart && body[partEnd - 1] == '\n')
                --partEnd;
            if (partEnd > partStart && body[partEnd - 1] == '\r')
                --partEnd;
            // The node is added first and filled in place. The reference from back() holds during
            // the recursion, because that appends to the child's own list and not to this one.
            outNode.fChildren.emplace_back();
            mime_ParseNode(body.substr(partStart, partEnd - partStart), outNode.fChildren.back(), inDepth + 1, ioState,
                           childType);
        }
        const size_t lineEnd = body.find('\n', found);
        if (closing) {
            partStart = string_view::npos;
            break;
        }
        // The rest of the delimiter line is skipped. If no line follows, the part starts at the
        // end of the body, and neither the loop nor the step below it makes a node.
        partStart = lineEnd == string_view::npos ? body.size() : lineEnd + 1;
        pos = partStart;
    }
    // An unterminated multipart: its last part runs to the end.
    if (partStart != string_view::npos && partStart < body.size() && ioState.fParts < VMIMEMessage::kMaxParts) {
        outNode.fChildren.emplace_back();
        mime_ParseNode(body.substr(partStart), outNode.fChildren.back(), inDepth + 1, ioState, childType);
    }
}

// Removes the transfer encoding only; the character set is left to the caller. 7bit, 8bit, binary
// and any name not known here give the bytes as they are.
string mime_DecodedBody(const mime_Node& inNode)
{
    if (inNode.fEncoding == "base64")
        return mime_Unbase64(inNode.fBody);
    if (inNode.fEncoding == "quoted-printable")
        return mime_UnquotedPrintable(inNode.fBody, false);
    return string(inNode.fBody);
}

}   // namespace

// ---------------------------------------------------------------- the attachment object

VJSONValue VJSONMailAttachmentObject::BuildJSONValue(VMIMEMessagePart* inPart)
{
    if (inPart == nullptr)
        return VJSONValue(JSON_null);
    // The object is built in two steps, the implementation around the part and then the JSON
    // object around the implementation. With the non-throwing new, a failed allocation ends as a
    // null object pointer handed to the value.
    VRefPtr<VJSONMailAttachmentObject> impl = AdoptRef(new (std::nothrow) VJSONMailAttachmentObject(inPart));
    VRefPtr<VJSONObject> object = AdoptRef(impl != nullptr ? new (std::nothrow) VJSONObject(impl.Get()) : nullptr);
    return VJSONValue(object.Get());
}

// Tells an attachment from other objects by the type of its implementation, so a null pointer, a
// plain object or one with another implementation gives null. LoadFromJMAPDefinition uses this to
// pick out what it can attach.
VMIMEMessagePart* VJSONMailAttachmentObject::GetPart(const VJSONObject* inObject)
{
    auto* impl = inObject != nullptr ? dynamic_cast<VJSONMailAttachmentObject*>(inObject->GetImpl()) : nullptr;
    return impl != nullptr ? impl->GetPart() : nullptr;
}

void VJSONMailAttachmentObject::SetMemberFunctions(const VJSONObject* inHolder) { sAttachmentFunctions = inHolder; }

namespace {
struct mime_AttachmentField {
    const char* fName;
    string VMIMEMessagePart::*fMember;
};
// One row here makes a text field readable, listed and part of the JSON text, since the methods
// below go by this table. The size is no row because it is computed from the data.
const mime_AttachmentField kAttachmentFields[] = {
    {"name", &VMIMEMessagePart::fName},
    {"path", &VMIMEMessagePart::fPath},
    {"cid", &VMIMEMessagePart::fCID},
    {"type", &VMIMEMessagePart::fType},
    {"disposition", &VMIMEMessagePart::fDisposition},
    {"language", &VMIMEMessagePart::fLanguage},
    {"charset", &VMIMEMessagePart::fCharset},
};
}   // namespace

int VJSONMailAttachmentObject::IJSON_GetProperty(const VJSONObject*, const VString& inName, VJSONValue& outValue) const
{
    // The shared functions come before the fields, so a member of the holder with the name of a
    // field would hide that field.
    if (sAttachmentFunctions != nullptr && sAttachmentFunctions->GetProperty(inName, outValue))
        return kJSONImpl_Handled;
    const string name = inName.ToStdString();
    for (const mime_AttachmentField& f : kAttachmentFields) {
        if (name == f.fName) {
            const string& value = (*fPart).*f.fMember;
            outValue = value.empty() ? VJSONValue() : VJSONValue(VString(string_view(value)));
            return kJSONImpl_Handled;
        }
    }
    if (name == "size") {
        outValue = VJSONValue(double(fPart->fData.size()));
        return kJSONImpl_Handled;
    }
    return kJSONImpl_NotHandled;
}

int VJSONMailAttachmentObject::IJSON_SetProperty(VJSONObject*, const VString&, const VJSONValue&)
{
    return kJSONImpl_Error;   // an attachment is read-only
}

bool VJSONMailAttachmentObject::IJSON_GetPropertyNames(std::vector<VString>& outNames) const
{
    outNames.clear();
    for (const mime_AttachmentField& f : kAttachmentFields) {
        // Empty fields are not listed, although reading them by name is still answered. The size
        // is listed even when it is 0.
        if (!((*fPart).*f.fMember).empty())
            outNames.emplace_back(f.fName);
    }
    outNames.emplace_back("size");
    return true;
}

int VJSONMailAttachmentObject::IJSON_Stringify(const VJSONObject*, VJSONWriter& inWriter, VString& outText,
                                               VError& outError) const
{
    // The fields are copied into a plain object that has no implementation of its own. Writing
    // this object directly would call this method again without end. The content of the part is
    // not among the fields, only its size.
    VRefPtr<VJSONObject> plain = AdoptRef(new VJSONObject);
    std::vector<VString> names;
    (void)IJSON_GetPropertyNames(names);
    for (const VString& name : names) {
        VJSONValue value;
        if (IJSON_GetProperty(nullptr, name, value) == kJSONImpl_Handled)
            (void)plain->SetProperty(name, value);
    }
    // A writer of its own with the same options is used, so the state of the calling writer is not
    // touched. A failure goes into outError while the result still says handled.
    VJSONWriter writer(inWriter.GetOptions());
    outError = writer.StringifyObject(plain.Get(), outText);
    return kJSONImpl_Handled;
}

bool VJSONMailAttachmentObject::IJSON_GetClassName(VString& outName) const
{
    outName = VString("MailAttachment");
    return true;
}

// ---------------------------------------------------------------- charset settings

bool VMIMECharsetMode::Parse(const string& inSetting, VMIMECharsetMode& outMode)
{
    // Starts from the defaults, so an empty setting gives them with true. After false outMode may
    // be partly filled and should not be used.
    outMode = VMIMECharsetMode();
    const string_view setting = mime_Trim(inSetting);
    if (setting.empty())
        return true;
    const size_t semi = setting.find(';');
    // Either side of the semicolon may be empty: "iso-8859-1" keeps the form quoted-printable, and
    // ";base64" keeps the default character set. "iso-8859-1; B" sets both, as the form is
    // compared in lower case.
    const string charset(mime_Trim(setting.substr(0, semi)));
    const string form = semi == string_view::npos ? string() : mime_Lower(mime_Trim(setting.substr(semi + 1)));
    if (!charset.empty()) {
        const string lower = mime_Lower(charset);
        if (lower != "utf-8" && lower != "utf8" && VTextConverters::GetCharSetFromName(charset) == VTC_UNKNOWN)
            return false;
        // The name is written into the mail as it is given here, so the common short form "utf8"
        // becomes the registered "utf-8".
        outMode.fCharset = lower == "utf8" ? "utf-8" : charset;
    }
    if (form.empty() || form == "quoted-printable" || form == "q")
        outMode.fForm = kQuotedPrintable;
    else if (form == "base64" || form == "b")
        outMode.fForm = kBase64;
    else if (form == "8bit")
        outMode.fForm = kEightBit;
    else
        return false;
    return true;
}

// ---------------------------------------------------------------- the message: JMAP

namespace {

// Any value that is not a text, a missing property included, reads as empty. The callers need no
// test of their own for optional fields.
string mime_JSONText(const VJSONValue& inValue)
{
    const VString* text = inValue.GetStringPtr();
    return text != nullptr ? text->ToStdString() : string();
}

// Appends to the list, and takes a text in mail form, a single object, or an array that mixes
// both. Objects without an email are skipped.
void mime_AddressesFromJSON(const VJSONValue& inValue, std::vector<VMIMEAddress>& outList)
{
    if (inValue.IsString()) {
        const string text = mime_JSONText(inValue);
        for (VMIMEAddress& a : mime_ParseAddresses(text))
            outList.push_back(a);
        return;
    }
    if (const VJSONObject* object = inValue.GetObject()) {
        VMIMEAddress address;
        address.fEmail = mime_OneLine(mime_JSONText(object->GetProperty(VString("email"))));
        address.fName = mime_OneLine(mime_JSONText(object->GetProperty(VString("name"))));
        if (!address.fEmail.empty())
            outList.push_back(address);
        return;
    }
    if (const VJSONArray* array = inValue.GetArray()) {
        for (size_t i = 0; i < array->GetCount(); ++i) {
            const VJSONValue item = array->GetAt(i);
            // Since an inner array is skipped, the recursion goes no deeper than one level.
            if (!item.IsArray())   // no nesting of lists
                mime_AddressesFromJSON(item, outList);
        }
    }
}

VJSONValue mime_AddressesToJSON(const std::vector<VMIMEAddress>& inList)
{
    VRefPtr<VJSONArray> array = AdoptRef(new VJSONArray);
    for (const VMIMEAddress& a : inList) {
        VRefPtr<VJSONObject> object = AdoptRef(new VJSONObject);
        if (!a.fName.empty())
            (void)object->SetProperty(VString("name"), VJSONValue(VString(string_view(a.fName))));
        (void)object->SetProperty(VString("email"), VJSONValue(VString(string_view(a.fEmail))));
        (void)array->Push(VJSONValue(object.Get()));
    }
    return VJSONValue(array.Get());
}

// Accepts one text or an array of texts and ignores other items. Line ends are replaced here
// because ToStream writes message IDs into their header lines unchanged.
std::vector<string> mime_TextsFromJSON(const VJSONValue& inValue)
{
    std::vector<string> out;
    if (inValue.IsString()) {
        out.push_back(mime_OneLine(mime_JSONText(inValue)));
    } else if (const VJSONArray* array = inValue.GetArray()) {
        for (size_t i = 0; i < array->GetCount(); ++i) {
            const VJSONValue item = array->GetAt(i);
            if (item.IsString())
                out.push_back(mime_OneLine(mime_JSONText(item)));
        }
    }
    return out;
}

VJSONValue mime_TextsToJSON(const std::vector<string>& inTexts)
{
    VRefPtr<VJSONArray> array = AdoptRef(new VJSONArray);
    for (const string& t : inTexts)
        (void)array->Push(VJSONValue(VString(string_view(t))));
    return VJSONValue(array.Get());
}

// A body: a text, or JMAP body parts whose values come from "bodyValues".
void mime_BodiesFromJSON(const VJSONValue& inValue, const VJSONObject* inBodyValues, std::vector<string>& outTexts,
                         std::vector<string>& outCharsets)
{
    if (inValue.IsString()) {
        outTexts.push_back(mime_JSONText(inValue));
        // The two lists are filled in step, one character set for each text, empty when none is
        // given. SaveToJMAPDefinition pairs them by index.
        outCharsets.emplace_back();
        return;
    }
    const VJSONArray* parts = inValue.GetArray();
    if (parts == nullptr)
        return;
    for (size_t i = 0; i < parts->GetCount(); ++i) {
        const VJSONValue part = parts->GetAt(i);
        if (part.IsString()) {
            outTexts.push_back(mime_JSONText(part));
            outCharsets.emplace_back();
            continue;
        }
        const VJSONObject* object = part.GetObject();
        // A part given as an object has its text in bodyValues. If that object, the part's ID or
        // the entry for it is missing, the part is left out of both lists.
        if (object == nullptr || inBodyValues == nullptr)
            continue;
        const VJSONValue id = object->GetProperty(VString("partId"));
        VString key;
        // The keys of bodyValues are texts, so a numeric ID is converted: 2 looks up "2".
        if (id.IsString())
            key = *id.GetStringPtr();
        else if (id.IsNumber())
            key = VString(std::to_string(int64_t(id.GetNumber())));
        else
            continue;
        const VJSONObject* value = inBodyValues->GetProperty(key).GetObject();
        if (value == nullptr)
            continue;
        outTexts.push_back(mime_JSONText(value->GetProperty(VString("value"))));
        outCharsets.push_back(mime_JSONText(object->GetProperty(VString("charset"))));
    }
}

}   // namespace

VError VMIMEMessage::LoadFromJMAPDefinition(const VJSONObject& inMail)
{
    // The character set settings belong to the message object and not to the JSON form, so they
    // are saved over the reset of all other fields.
    const string body = fBodyCharset, header = fHeaderCharset;
    *this = VMIMEMessage{};
    fBodyCharset = body;
    fHeaderCharset = header;
    mime_AddressesFromJSON(inMail.GetProperty(VString("from")), fFrom);
    mime_AddressesFromJSON(inMail.GetProperty(VString("sender")), fSender);
    mime_AddressesFromJSON(inMail.GetProperty(VString("to")), fTo);
    mime_AddressesFromJSON(inMail.GetProperty(VString("cc")), fCC);
    mime_AddressesFromJSON(inMail.GetProperty(VString("bcc")), fBCC);
    mime_AddressesFromJSON(inMail.GetProperty(VString("replyTo")), fReplyTo);
    fSubject = mime_OneLine(mime_JSONText(inMail.GetProperty(VString("subject"))));
    const VJSONValue sentAt = inMail.GetProperty(VString("sentAt"));
    // A text is kept as it was given and is read only by ToStream, which takes the current time if
    // it makes no sense. A date value is written in UTC, with its milliseconds dropped.
    if (sentAt.IsString()) {
        fSentAt = mime_JSONText(sentAt);
    } else if (sentAt.IsDate()) {
        VTime t;
        sentAt.GetTime(t);
        int32_t y, mo, d, h, mi, s, ms;
        t.GetUTCTime(y, mo, d, h, mi, s, ms);
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", y, mo, d, h, mi, s);
        fSentAt = text;
    }
    const std::vector<string> ids = mime_TextsFromJSON(inMail.GetProperty(VString("messageId")));
    if (!ids.empty())
        fMessageID = ids.front();
    fInReplyTo = mime_TextsFromJSON(inMail.GetProperty(VString("inReplyTo")));
    fReferences = mime_TextsFromJSON(inMail.GetProperty(VString("references")));
    if (const VJSONArray* headers = inMail.GetProperty(VString("headers")).GetArray()) {
        for (size_t i = 0; i < headers->GetCount(); ++i) {
            const VJSONObject* h = headers->GetAt(i).GetObject();
            if (h == nullptr)
                continue;
            Header header{mime_OneLine(mime_JSONText(h->GetProperty(VString("name")))),
                          mime_OneLine(mime_JSONText(h->GetProperty(VString("value"))))};
            // A header name is a token: nothing that could end the field.
            if (!HTTPIsSafeHeaderField(header.fName, header.fValue))
                continue;
            fHeaders.push_back(header);
        }
    }
    const VJSONObject* bodyValues = inMail.GetProperty(VString("bodyValues")).GetObject();
    mime_BodiesFromJSON(inMail.GetProperty(VString("textBody")), bodyValues, fTextBody, fTextCharsets);
    mime_BodiesFromJSON(inMail.GetProperty(VString("htmlBody")), bodyValues, fHTMLBody, fHTMLCharsets);
    if (const VJSONArray* attachments = inMail.GetProperty(VString("attachments")).GetArray()) {
        for (size_t i = 0; i < attachments->GetCount(); ++i) {
            const VJSONValue item = attachments->GetAt(i);
            // The message holds a reference to the same part as the JSON object, not a copy of its
            // data. Items that are no attachment objects are passed over.
            if (VMIMEMessagePart* part = VJSONMailAttachmentObject::GetPart(item.GetObject()))
                fAttachments.emplace_back(part);
        }
    }
    return VE_OK;
}

VError VMIMEMessage::SaveToJMAPDefinition(VJSONObject& outMail) const
{
    auto put = [&](const char* inName, const VJSONValue& inValue) {
        (void)outMail.SetProperty(VString(inName), inValue);
    };
    if (!fFrom.empty())
        put("from", mime_AddressesToJSON(fFrom));
    if (!fSender.empty())
        put("sender", mime_AddressesToJSON(fSender));
    if (!fTo.empty())
        put("to", mime_AddressesToJSON(fTo));
    if (!fCC.empty())
        put("cc", mime_AddressesToJSON(fCC));
    if (!fBCC.empty())
        put("bcc", mime_AddressesToJSON(fBCC));
    if (!fReplyTo.empty())
        put("replyTo", mime_AddressesToJSON(fReplyTo));
    put("subject", VJSONValue(VString(string_view(fSubject))));
    if (!fSentAt.empty())
        put("sentAt", VJSONValue(VString(string_view(fSentAt))));
    if (!fMessageID.empty())
        put("messageId", mime_TextsToJSON({fMessageID}));
    if (!fInReplyTo.empty())
        put("inReplyTo", mime_TextsToJSON(fInReplyTo));
    if (!fReferences.empty())
        put("references", mime_TextsToJSON(fReferences));
    VRefPtr<VJSONArray> headers = AdoptRef(new VJSONArray);
    for (const Header& h : fHeaders) {
        VRefPtr<VJSONObject> object = AdoptRef(new VJSONObject);
        (void)object->SetProperty(VString("name"), VJSONValue(VString(string_view(h.fName))));
        (void)object->SetProperty(VString("value"), VJSONValue(VString(string_view(h.fValue))));
        (void)headers->Push(VJSONValue(object.Get()));
    }
    put("headers", VJSONValue(headers.Get()));
    VRefPtr<VJSONObject> bodyValues = AdoptRef(new VJSONObject);
    // Counts on through the text and the HTML bodies, because both share the one bodyValues
    // object: one text and two HTML bodies get the IDs "1", "2" and "3". Starting again for HTML
    // would overwrite the texts.
    int partNumber = 0;
    auto bodies = [&](const std::vector<string>& inTexts, const std::vector<string>& inCharsets,
                      const std::vector<bool>& inProblems, const char* inType) {
        VRefPtr<VJSONArray> parts = AdoptRef(new VJSONArray);
        for (size_t i = 0; i < inTexts.size(); ++i) {
            const string id = std::to_string(++partNumber);
            VRefPtr<VJSONObject> part = AdoptRef(new VJSONObject);
            (void)part->SetProperty(VString("partId"), VJSONValue(VString(string_view(id))));
            (void)part->SetProperty(VString("type"), VJSONValue(VString(inType)));
            // The lists of character sets and problems may be shorter than the texts; a message
            // loaded from JMAP has no problem list at all. Both are therefore tested before use.
            if (i < inCharsets.size() && !inCharsets[i].empty())
                (void)part->SetProperty(VString("charset"), VJSONValue(VString(string_view(inCharsets[i]))));
            (void)parts->Push(VJSONValue(part.Get()));
            VRefPtr<VJSONObject> value = AdoptRef(new VJSONObject);
            (void)value->SetProperty(VString("value"), VJSONValue(VString(string_view(inTexts[i]))));
            (void)value->SetProperty(VString("isEncodingProblem"),
                                     VJSONValue::Bool(i < inProblems.size() && inProblems[i]));
            (void)value->SetProperty(VString("isTruncated"), VJSONValue::Bool(false));
            (void)bodyValues->SetProperty(VString(string_view(id)), VJSONValue(value.Get()));
        }
        return VJSONValue(parts.Get());
    };
    put("textBody", bodies(fTextBody, fTextCharsets, fTextProblems, "text/plain"));
    put("htmlBody", bodies(fHTMLBody, fHTMLCharsets, fHTMLProblems, "text/html"));
    put("bodyValues", VJSONValue(bodyValues.Get()));
    VRefPtr<VJSONArray> attachments = AdoptRef(new VJSONArray);
    for (const VRefPtr<VMIMEMessagePart>& part : fAttachments)
        (void)attachments->Push(VJSONMailAttachmentObject::BuildJSONValue(part.Get()));
    put("attachments", VJSONValue(attachments.Get()));
    // One part that is not marked inline is enough. A part without a disposition counts as an
    // attachment too.
    bool hasAttachment = false;
    for (const VRefPtr<VMIMEMessagePart>& part : fAttachments)
        hasAttachment = hasAttachment || mime_Lower(part->fDisposition) != "inline";
    put("hasAttachment", VJSONValue::Bool(hasAttachment));
    return VE_OK;
}

// The first From address is the sender on the envelope, and Sender is used only when there is no
// From. With neither the result is empty.
std::string VMIMEMessage::GetEnvelopeFrom() const
{
    if (!fFrom.empty())
        return fFrom.front().fEmail;
    return fSender.empty() ? string() : fSender.front().fEmail;
}

std::vector<std::string> VMIMEMessage::GetEnvelopeRecipients() const
{
    std::vector<string> out;
    // Bcc addresses are part of this list although ToStream writes no header for them; this is how
    // those recipients are reached. An address that stands in several lists is returned several
    // times.
    for (const auto* list : {&fTo, &fCC, &fBCC}) {
        for (const VMIMEAddress& a : *list)
            out.push_back(a.fEmail);
    }
    return out;
}

std::string VMIMEMessage::GetEightBitCharset(int inStreamMode) const
{
    if (inStreamMode != kStreamMessageCharsets)
        return string();
    VMIMECharsetMode body, header;
    // When both settings ask for the 8-bit form, the one for the body decides. A setting that does
    // not parse is passed over here, while ToStream reports it as an error.
    if (VMIMECharsetMode::Parse(fBodyCharset, body) && body.fForm == VMIMECharsetMode::kEightBit)
        return body.fCharset;
    if (VMIMECharsetMode::Parse(fHeaderCharset, header) && header.fForm == VMIMECharsetMode::kEightBit)
        return header.fCharset;
    return string();
}

// ---------------------------------------------------------------- the message: writing

VError VMIMEMessage::ToStream(std::string& outBytes, int inStreamMode) const
{
    outBytes.clear();
    VMIMECharsetMode bodyMode, headerMode;
    // In other modes both settings keep their defaults and the message's own are not looked at.
    // Parsing comes before any writing, so an unknown setting leaves outBytes empty.
    if (inStreamMode == kStreamMessageCharsets) {
        if (!VMIMECharsetMode::Parse(fBodyCharset, bodyMode) || !VMIMECharsetMode::Parse(fHeaderCharset, headerMode))
            return vThrowError(VE_INVALID_PARAMETER, VString("Unknown mail character set setting"));
    }
    string& out = outBytes;
    // A field with an empty value is left out entirely, which is why the code below can pass empty
    // lists and texts without testing them.
    auto header = [&](const string& inName, const string& inValue) {
        if (!inValue.empty())
            out += inName + ": " + inValue + "\r\n";
    };
    auto addresses = [&](const char* inName, const std::vector<VMIMEAddress>& inList) {
        string value;
        for (const VMIMEAddress& a : inList) {
            // Each further address goes on a folded line of its own, which keeps long lists of
            // recipients from making one long line.
            if (!value.empty())
                value += ",\r\n ";
            value += mime_FormatAddress(a, headerMode);
        }
        header(inName, value);
    };
    addresses("From", fFrom);
    addresses("Sender", fSender);
    addresses("Reply-To", fReplyTo);
    addresses("To", fTo);
    addresses("Cc", fCC);   // Bcc is never written: it goes in the envelope only
    header("Subject", mime_EncodeWords(fSubject, headerMode));
    const string date = fSentAt.empty() ? string() : mime_RFC3339ToMailDate(fSentAt);
    header("Date", date.empty() ? mime_NowMailDate() : date);
    if (!fMessageID.empty())
        header("Message-ID", "<" + fMessageID + ">");
    auto ids = [](const std::vector<string>& inIDs) {
        string value;
        for (const string& id : inIDs)
            value += (value.empty() ? "<" : " <") + id + ">";
        return value;
    };
    header("In-Reply-To", ids(fInReplyTo));
    header("References", ids(fReferences));
    // Headers that come from the message's own fields or from the MIME writer. FromStream also
    // stores each parsed header in fHeaders, so without this test a message read and written again
    // would carry them twice, and a Bcc would appear in the text.
    static const char* const kWritten[] = {"from",
                                           "sender",
                                           "reply-to",
                                           "to",
                                           "cc",
                                           "bcc",
                                           "subject",
                                           "date",
                                           "message-id",
                                           "in-reply-to",
                                           "references",
                                           "mime-version",
                                           "content-type",
                                           "content-transfer-encoding",
                                           "content-disposition"};
    for (const Header& h : fHeaders) {
        const string lower = mime_Lower(h.fName);
        if (std::find(std::begin(kWritten), std::end(kWritten), lower) == std::end(kWritten))
            header(h.fName, mime_EncodeWords(h.fValue, headerMode));
    }
    out += "MIME-Version: 1.0\r\n";

    // The leaves, then the tree they make.
    auto textLeaf = [&](const string& inText, const char* inType) {
        const string bytes = mime_EncodeCharset(inText, bodyMode.fCharset);
        string leaf = string("Content-Type: ") + inType + "; charset=" + bodyMode.fCharset + "\r\n";
        if (bodyMode.fForm == VMIMECharsetMode::kBase64)
            leaf += "Content-Transfer-Encoding: base64\r\n\r\n" + vBase64Encode(bytes, 76) + "\r\n";
        else if (bodyMode.fForm == VMIMECharsetMode::kEightBit)
            leaf += "Content-Transfer-Encoding: 8bit\r\n\r\n" + bytes + "\r\n";
        else
            leaf += "Content-Transfer-Encoding: quoted-printable\r\n\r\n" + mime_QuotedPrintable(bytes) + "\r\n";
        return leaf;
    };
    auto partLeaf = [&](const VMIMEMessagePart& inPart) {
        const string type = inPart.fType.empty() ? "application/octet-stream" : mime_OneLine(inPart.fType);
        string leaf = "Content-Type: " + type;
        if (!inPart.fCharset.empty())
            leaf += "; charset=" + mime_OneLine(inPart.fCharset);
        if (!inPart.fName.empty())
            leaf += ";\r\n " + mime_FormatParam("name", inPart.fName);
        leaf += "\r\n";
        string disposition = mime_Lower(inPart.fDisposition);
        // Without a disposition the content ID decides: a part that the HTML can refer to is
        // inline, any other is an attachment. Unknown words are written as attachment.
        if (disposition.empty())
            disposition = inPart.fCID.empty() ? "attachment" : "inline";
        if (disposition != "inline" && disposition != "attachment")
            disposition = "attachment";
        leaf += "Content-Disposition: " + disposition;
        // The name is written here and in the Content-Type, because some readers look only at one
        // of them. Walk reads this one first.
        if (!inPart.fName.empty())
            leaf += ";\r\n " + mime_FormatParam("filename", inPart.fName);
        leaf += "\r\n";
        if (!inPart.fCID.empty())
            leaf += "Content-ID: <" + mime_OneLine(inPart.fCID) + ">\r\n";
        if (!inPart.fLanguage.empty())
            leaf += "Content-Language: " + mime_OneLine(inPart.fLanguage) + "\r\n";
        leaf += "Content-Transfer-Encoding: base64\r\n\r\n" + vBase64Encode(inPart.fData, 76) + "\r\n";
        return leaf;
    };
    auto multipart = [&](const char* inSubtype, const std::vector<string>& inLeaves) {
        // A container around a single child is not written. A mail with one text and no attachment
        // so becomes a plain text message without any boundary.
        if (inLeaves.size() == 1)
            return inLeaves.front();
        // The "=_" occurs in neither quoted-printable nor base64 text, so content in these
        // encodings cannot look like the boundary. The "=" makes the quotes around the parameter
        // necessary.
        const string boundary = "=_8Z_" + mime_RandomHex(12);
        string node = string("Content-Type: multipart/") + inSubtype + ";\r\n boundary=\"" + boundary + "\"\r\n\r\n";
        // The delimiter must begin a line. It does because leaves and nested containers both end
        // with CR LF.
        for (const string& leaf : inLeaves)
            node += "--" + boundary + "\r\n" + leaf;
        node += "--" + boundary + "--\r\n";
        return node;
    };
    std::vector<string> texts, htmls, inlines, attached;
    for (const string& t : fTextBody)
        texts.push_back(textLeaf(t, "text/plain"));
    for (const string& h : fHTMLBody)
        htmls.push_back(textLeaf(h, "text/html"));
    for (const VRefPtr<VMIMEMessagePart>& part : fAttachments) {
        // A part goes beside the HTML only if it has a content ID to refer to, is not marked as
        // attachment, and there is an HTML body. Otherwise it joins the attachments.
        const bool inlined = !part->fCID.empty() && mime_Lower(part->fDisposition) != "attachment";
        (inlined && !htmls.empty() ? inlines : attached).push_back(partLeaf(*part));
    }
    // The order matters, since readers show the last alternative they can: the text comes first,
    // the HTML after it. A mail with text, HTML, one inline picture and one file becomes
    // mixed(alternative(text, related(HTML, picture)), file).
    std::vector<string> alternatives;
    if (!texts.empty())
        alternatives.push_back(multipart("mixed", texts));
    if (!htmls.empty()) {
        // The HTML has to be the first child, because readers take the first part of a related
        // container as its root, and Walk treats the ones after it as attachments.
        std::vector<string> related{multipart("mixed", htmls)};
        related.insert(related.end(), inlines.begin(), inlines.end());
        alternatives.push_back(multipart("related", related));
    }
    // An empty text stands in when there is no body, so that a mail made of attachments alone
    // still has a first part to show.
    if (alternatives.empty())
        alternatives.push_back(textLeaf(string(), "text/plain"));
    std::vector<string> top{multipart("alternative", alternatives)};
    top.insert(top.end(), attached.begin(), attached.end());
    out += multipart("mixed", top);
    return VE_OK;
}

// ---------------------------------------------------------------- the message: parsing

struct VMIMEParser {
    // Goes through the tree in the order of the message and sorts each leaf into the text bodies,
    // the HTML bodies or the attachments. inRelatedRest is handed down, so everything below a
    // later child of a related container is known to belong to the first one.
    static void Walk(VMIMEMessage& ioMessage, const mime_Node& inNode, bool inAlternative, bool inRelatedRest)
    {
        const string& type = inNode.fType.fValue;
        if (type.rfind("multipart/", 0) == 0) {
            const bool alternative = type == "multipart/alternative";
            const bool related = type == "multipart/related";
            for (size_t i = 0; i < inNode.fChildren.size(); ++i)
                Walk(ioMessage, inNode.fChildren[i], inAlternative || alternative, inRelatedRest || (related && i > 0));
            return;
        }
        const string disposition = inNode.fDisposition.fValue;
        string name = inNode.fDisposition.Param("filename");
        if (name.empty())
            name = inNode.fType.Param("name");
        const bool isText = type == "text/plain" || type == "text/html";
        // A text is a body unless something speaks against it: marked as attachment, standing
        // beside a related root, or having a file name without being marked inline. A "notes.txt"
        // without a disposition therefore becomes an attachment.
        if (isText && disposition != "attachment" && !inRelatedRest && (name.empty() || disposition == "inline")) {
            const string charset = inNode.fType.Param("charset");
            string text;
            // Removes the transfer encoding first and then converts the character set. The three
            // lists below get one entry each, so that they stay in step by index.
            const bool known = mime_DecodeCharset(mime_DecodedBody(inNode), charset, text);
            const bool html = type == "text/html";
            (html ? ioMessage.fHTMLBody : ioMessage.fTextBody).push_back(text);
            (html ? ioMessage.fHTMLCharsets : ioMessage.fTextCharsets)
                .push_back(charset.empty() ? "us-ascii" : charset);
            (html ? ioMessage.fHTMLProblems : ioMessage.fTextProblems).push_back(!known);
            return;
        }
        VRefPtr<VMIMEMessagePart> part = AdoptRef(new VMIMEMessagePart);
        part->fName = name;
        part->fType = type;
        part->fCharset = inNode.fType.Param("charset");
        part->fDisposition = disposition;
        part->fLanguage = string(mime_Trim(inNode.Header("Content-Language")));
        // The ID is stored without its brackets, as ToStream puts them back. Only the first is
        // used if there are several.
        const std::vector<string> cid = mime_ParseIDs(inNode.Header("Content-ID"));
        if (!cid.empty())
            part->fCID = cid.front();
        if (part->fCID.empty())
            part->fFileName = name;
        // The data is stored decoded, so the size that scripts see is that of the content and not
        // of its base64 form. The part no longer depends on the message bytes.
        part->fData = mime_DecodedBody(inNode);
        ioMessage.fAttachments.push_back(part);
    }
};

VError VMIMEMessage::FromStream(const void* inBytes, size_t inCount)
{
    *this = VMIMEMessage{};
    if (inBytes == nullptr || inCount == 0)
        return vThrowError(VE_MIME_NOT_A_MESSAGE);
    const string_view text(static_cast<const char*>(inBytes), inCount);
    mime_Node root;
    mime_ParseState state;
    mime_ParseNode(text, root, 0, state, "text/plain");
    // A text in which no header line was found is refused, even if it could be read as a body. The
    // message is left empty then.
    if (root.fHeaders.empty())
        return vThrowError(VE_MIME_NOT_A_MESSAGE);
    for (const auto& h : root.fHeaders) {
        // Each header is kept as it was written, besides the field that is decoded from it below.
        // When a header such as To is repeated, both stay in this list and the later one sets the
        // field.
        fHeaders.push_back(Header{h.first, h.second});
        const string name = mime_Lower(h.first);
        if (name == "from")
            fFrom = mime_ParseAddresses(h.second);
        else if (name == "sender")
            fSender = mime_ParseAddresses(h.second);
        else if (name == "to")
            fTo = mime_ParseAddresses(h.second);
        else if (name == "cc")
            fCC = mime_ParseAddresses(h.second);
        else if (name == "bcc")
            fBCC = mime_ParseAddresses(h.second);
        else if (name == "reply-to")
            fReplyTo = mime_ParseAddresses(h.second);
        else if (name == "subject")
            fSubject = mime_DecodeWords(h.second);
        else if (name == "date")
            fSentAt = mime_MailDateToRFC3339(h.second);
        else if (name == "message-id") {
            const std::vector<string> ids = mime_ParseIDs(h.second);
            if (!ids.empty())
                fMessageID = ids.front();
        } else if (name == "in-reply-to")
            fInReplyTo = mime_ParseIDs(h.second);
        else if (name == "references")
            fReferences = mime_ParseIDs(h.second);
    }
    // Runs while the tree's views into inBytes are still valid. The root may itself be a leaf, so
    // a message without parts yields its single body here too.
    VMIMEParser::Walk(*this, root, false, false);
    return VE_OK;
}

}   // namespace ovak
