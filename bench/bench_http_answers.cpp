// bench-libs: platform_network platform_core toolbox
// The answers of the HTTP server: the head of an answer written as one text
// by HTTPAnswerHead from the answer's own fields, against Beast's
// serializer writing the same head from a response object that the same
// fields are copied into (what the server would do for each answer without
// its own writer); and the framing of a streamed body's chunk written by
// hand against Beast's chunk encoder, which the server uses since the hand
// framing was no faster. Each writes into a reused text, as a connection
// does before its socket write.
#include <benchmark/benchmark.h>

#include <array>
#include <boost/asio/buffer.hpp>
#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/http.hpp>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/network/HTTPServerTools.h"
#include "platform/network/VHTTPHeader.h"

namespace {

namespace http = boost::beast::http;
namespace net = boost::asio;

// The fields of a typical dynamic page as the server finishes it.
ovak::VHTTPHeader TypicalFields()
{
    ovak::VHTTPHeader h;
    h.AddHeaderValue("Content-Type", "text/html; charset=UTF-8");
    h.AddHeaderValue("Server", "8Z/20.0");
    h.AddHeaderValue("Date", "Thu, 17 Dec 2026 11:53:00 GMT");
    h.AddHeaderValue("Cache-Control", "no-cache");
    h.AddHeaderValue("Set-Cookie", "8ZSID=0123456789ABCDEF0123456789ABCDEF; path=/; HttpOnly");
    h.AddHeaderValue("Vary", "Accept-Encoding");
    h.AddHeaderValue("Connection", "Keep-Alive");
    h.AddHeaderValue("Keep-Alive", "timeout=15, max=99");
    return h;
}

constexpr uint64_t kBodySize = 5120;

void BM_AnswerHead_Ours(benchmark::State& state)
{
    const ovak::VHTTPHeader fields = TypicalFields();
    std::string out;
    for (auto _ : state) {
        out = ovak::HTTPAnswerHead(fields, 200, 11, kBodySize, true);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(BM_AnswerHead_Ours);

void BM_AnswerHead_Beast(benchmark::State& state)
{
    const ovak::VHTTPHeader fields = TypicalFields();
    std::string out;
    for (auto _ : state) {
        http::response<http::empty_body> res;
        res.version(11);
        res.result(http::status::ok);
        for (const auto& [name, value] : fields.GetFields())
            res.insert(name, value);
        res.content_length(kBodySize);
        res.keep_alive(true);
        http::serializer<false, http::empty_body> sr{res};
        boost::beast::error_code ec;
        out.clear();
        sr.split(true);
        while (!sr.is_header_done()) {
            sr.next(ec, [&](boost::beast::error_code&, const auto& inBuffers) {
                for (const auto b : boost::beast::buffers_range_ref(inBuffers))
                    out.append(static_cast<const char*>(b.data()), b.size());
                sr.consume(boost::beast::buffer_bytes(inBuffers));
            });
            if (ec)
                break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(BM_AnswerHead_Beast);

const std::string& ChunkData()
{
    static const std::string data(4096, 'x');
    return data;
}

void BM_ChunkFraming_Ours(benchmark::State& state)
{
    const std::string& data = ChunkData();
    std::string out;
    for (auto _ : state) {
        char size[24];
        std::snprintf(size, sizeof size, "%zx\r\n", data.size());
        const std::array<net::const_buffer, 3> parts{net::buffer(size, std::strlen(size)), net::buffer(data),
                                                     net::buffer("\r\n", 2)};
        out.clear();
        for (const auto& b : parts)
            out.append(static_cast<const char*>(b.data()), b.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(BM_ChunkFraming_Ours);

void BM_ChunkFraming_Beast(benchmark::State& state)
{
    const std::string& data = ChunkData();
    std::string out;
    for (auto _ : state) {
        const auto chunk = http::make_chunk(net::buffer(data));
        out.clear();
        for (const auto b : boost::beast::buffers_range_ref(chunk))
            out.append(static_cast<const char*>(b.data()), b.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(BM_ChunkFraming_Beast);

}   // namespace
