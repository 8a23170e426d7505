// The heads of the HTTP server's answers, written as one text: the status
// line, the fields, the length and the Connection tokens the version and
// keep-alive call for.
//
// The heads are written by hand, not by Beast's serializer, for speed: the
// serializer would first copy the answer's fields into a response object,
// and bench/bench_http_answers.cpp measures the head written here at less
// than half the serializer's time. The heads are the serializer's to the
// byte (tests/platform/network/tools), and every kind of answer reads back
// through Beast's parser (tests/platform/network/server).
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <charconv>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/network/detail/VHTTPServerShared.h"

namespace ovak {

namespace http_server_detail {

namespace {

// Calls inDo with each token of a Connection field, in their order.
template <class Do>
void ForEachConnectionToken(std::string_view inValue, Do&& inDo)
{
    for (size_t at = 0; at <= inValue.size();) {
        const size_t comma = std::min(inValue.find(',', at), inValue.size());
        if (std::string_view token = TrimmedFieldValue(inValue.substr(at, comma - at)); !token.empty())
            inDo(token);
        at = comma + 1;
    }
}

// The Connection tokens an answer of the version carries: a kept HTTP/1.1
// connection and a closed HTTP/1.0 one need neither "close" nor
// "keep-alive"; a closed HTTP/1.1 one says "close", a kept HTTP/1.0 one
// "keep-alive". The given tokens are kept otherwise, in their order.
std::string ConnectionTokens(std::string_view inValue, int inVersion, bool inKeep)
{
    const auto has = [inValue](std::string_view inToken) {
        bool found = false;
        ForEachConnectionToken(inValue, [&](std::string_view t) { found = found || HTTPEqualNoCase(t, inToken); });
        return found;
    };
    const bool dropClose = inVersion < 11 || inKeep;
    const bool dropKeepAlive = inVersion >= 11 || !inKeep;
    std::string out;
    ForEachConnectionToken(inValue, [&](std::string_view token) {
        if ((dropClose && HTTPEqualNoCase(token, "close")) || (dropKeepAlive && HTTPEqualNoCase(token, "keep-alive")))
            return;
        if (!out.empty())
            out += ", ";
        out += token;
    });
    if (inVersion < 11 && inKeep && !has("keep-alive"))
        out += out.empty() ? "keep-alive" : ", keep-alive";
    if (inVersion >= 11 && !inKeep && !has("close"))
        out += out.empty() ? "close" : ", close";
    return out;
}

// Writes the head; with inCheckFields, a field that fails the header check
// is left out whole. Returns the count of lines written (each ends in one
// CR LF).
size_t WriteAnswerHead(const VHTTPHeader& inFields, int inStatus, int inVersion, std::optional<uint64_t> inLength,
                       bool inKeep, bool inCheckFields, std::string& outHead)
{
    const auto code = static_cast<unsigned>(inStatus);
    if (code > 999)
        throw std::invalid_argument("invalid status-code");
    const auto reason = http::obsolete_reason(static_cast<http::status>(code));
    // The names left out or moved are compared only at their length and
    // first letter.
    enum class Kind { kWritten, kLeftOut, kConnection };
    const auto kindOf = [](std::string_view inName) {
        const char first = inName.empty() ? 0 : char(inName[0] | 0x20);
        if (first == 'c' && inName.size() == 14 && HTTPEqualNoCase(inName, "Content-Length"))
            return Kind::kLeftOut;
        if (first == 't' && inName.size() == 17 && HTTPEqualNoCase(inName, "Transfer-Encoding"))
            return Kind::kLeftOut;
        if (first == 'c' && inName.size() == 10 && HTTPEqualNoCase(inName, "Connection"))
            return Kind::kConnection;
        return Kind::kWritten;
    };
    const auto skipped = [inCheckFields](std::string_view inName, std::string_view inValue) {
        return inCheckFields && !HTTPIsSafeHeaderField(inName, inValue);
    };
    const auto& fields = inFields.GetFields();
    std::optional<std::string_view> connection;
    size_t size = 13 + reason.size() + 2 + 2;
    for (const auto& [name, value] : fields) {
        if (skipped(name, value))
            continue;
        const Kind kind = kindOf(name);
        if (kind == Kind::kLeftOut)
            continue;
        if (name.size() + 2 > 0xFFFF || value.size() + 2 > 0xFFFF)
            throw std::length_error("field name or value too large");
        if (kind == Kind::kConnection) {
            if (!connection)
                connection = TrimmedFieldValue(value);
            continue;
        }
        size += name.size() + 2 + TrimmedFieldValue(value).size() + 2;
    }
    char length[24];
    const size_t lengthSize =
        inLength ? size_t(std::to_chars(length, length + sizeof length, *inLength).ptr - length) : 0;
    const std::string tokens = ConnectionTokens(connection.value_or(""), inVersion, inKeep);
    size += (inLength ? 18 + lengthSize : 0) + (tokens.empty() ? 0 : 14 + tokens.size());
    // Every byte is written below: the buffer's old bytes do not matter.
    outHead.resize(size);
    char* at = outHead.data();
    const auto add = [&at](std::string_view inText) {
        // An empty view may have no data at all, which memcpy may not take.
        if (inText.empty())
            return;
        std::memcpy(at, inText.data(), inText.size());
        at += inText.size();
    };
    add(inVersion == 10 ? "HTTP/1.0 " : "HTTP/1.1 ");
    *at++ = char('0' + code / 100);
    *at++ = char('0' + code / 10 % 10);
    *at++ = char('0' + code % 10);
    *at++ = ' ';
    add(std::string_view(reason.data(), reason.size()));
    add("\r\n");
    size_t lines = 2;   // the status line and the blank line that ends the head
    for (const auto& [name, value] : fields) {
        if (kindOf(name) != Kind::kWritten || skipped(name, value))
            continue;
        ++lines;
        add(name);
        add(": ");
        add(TrimmedFieldValue(value));
        add("\r\n");
    }
    if (inLength) {
        ++lines;
        add("Content-Length: ");
        add(std::string_view(length, lengthSize));
        add("\r\n");
    }
    if (!tokens.empty()) {
        ++lines;
        add("Connection: ");
        add(tokens);
        add("\r\n");
    }
    add("\r\n");
    return lines;
}

// The CR, LF and NUL bytes of a text: sixteen bytes at a time where the
// processor has SSE2 (every x86_64 does), then byte by byte.
size_t LineBreakBytes(std::string_view inText)
{
    const char* at = inText.data();
    size_t left = inText.size(), count = 0;
#if defined(__SSE2__)
    // Each hit is a byte of -1, subtracted into byte counters that are
    // summed (and emptied) before any of them could pass 255.
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
    const auto sum = [&zero](__m128i inCounters) {
        const __m128i halves = _mm_sad_epu8(inCounters, zero);
        return size_t(_mm_cvtsi128_si32(halves)) + size_t(_mm_extract_epi16(halves, 4));
    };
    __m128i counters = zero;
    int rounds = 0;
    for (; left >= 16; at += 16, left -= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)), _mm_cmpeq_epi8(v, zero));
        counters = _mm_sub_epi8(counters, hits);
        if (++rounds == 255) {
            count += sum(counters);
            counters = zero;
            rounds = 0;
        }
    }
    count += sum(counters);
#endif
    for (; left > 0; ++at, --left)
        count += size_t(*at == '\r') + size_t(*at == '\n') + size_t(*at == '\0');
    return count;
}

}   // namespace

}   // namespace http_server_detail

// The Connection field comes from the first Connection field of the answer
// (ConnectionTokens).
std::string HTTPAnswerHead(const VHTTPHeader& inFields, int inStatus, int inVersion, std::optional<uint64_t> inLength,
                           bool inKeep)
{
    std::string head;
    HTTPAnswerHead(inFields, inStatus, inVersion, inLength, inKeep, head);
    return head;
}

// The last guard of an answer's head: a field that would end its line early
// (a line end or NUL in its name or value, whatever road set it) is left
// out whole, so that no field of another's choosing is sent. The head is
// written, then its line-end bytes are counted: a head whose lines are all
// its own holds exactly one CR LF per line, and only one that holds more is
// written again without the fields that fail the check.
void HTTPAnswerHead(const VHTTPHeader& inFields, int inStatus, int inVersion, std::optional<uint64_t> inLength,
                    bool inKeep, std::string& outHead)
{
    const size_t lines =
        http_server_detail::WriteAnswerHead(inFields, inStatus, inVersion, inLength, inKeep, false, outHead);
    if (http_server_detail::LineBreakBytes(outHead) != 2 * lines)
        (void)http_server_detail::WriteAnswerHead(inFields, inStatus, inVersion, inLength, inKeep, true, outHead);
}

}   // namespace ovak
