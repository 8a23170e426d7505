// bench-libs: web coreruntime interpreter language values database opening methods platform_mac platform_core platform_ipc toolbox GTest::gtest
// The tags parser against Lua 5.4's string.gsub on the same work: a page of
// about 4 KB with 50 value tags and one loop over a 20-element array. Ours
// parses the page with a new parser each time (as its callers do); the Lua
// script (/usr/bin/lua5.4 in a child process, started with posix_spawn and
// an argument vector) substitutes the same 50 values with gsub and expands
// the 20 rows, timing itself with os.clock and writing the seconds per page.
// Both repeat the page 2,000 times; the counters give the milliseconds per
// page and the ratio ours / Lua. Without lua5.4 the benchmark is skipped.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "web/V8ZTagsParser.h"

extern char** environ;

namespace {

constexpr const char* kLua = "/usr/bin/lua5.4";
constexpr int kPages = 2000;

// The page: 50 value tags among filler text, one 20-row loop.
std::string TagPage()
{
    std::string page = "<html><head><title>Report</title></head><body><table>\n";
    for (int i = 1; i <= 50; ++i)
        page += "<tr><td class=\"label\">Field number " + std::to_string(i) + " of the report</td><td><!--8ZVAR v" +
                std::to_string(i) + "--></td></tr>\n";
    page += "</table><table><!--8ZLOOP aRows--><tr><td>row <!--8ZVAR aRows--></td></tr><!--8ZENDLOOP--></table>\n";
    while (page.size() < 4000)
        page += "<p>Text of the page that holds no tag at all, as pages mostly do.</p>\n";
    return page + "</body></html>\n";
}

// The seconds per page the Lua script reports, or -1.
double LuaSecondsPerPage(const std::string& inPage)
{
    std::string script =
        "local page=[==[" + inPage +
        "]==]\n"
        "local v={} for i=1,50 do v['v'..i]='value '..i end\n"
        "local n=" +
        std::to_string(kPages) +
        "\n"
        "local t=os.clock()\n"
        "local out\n"
        "for k=1,n do\n"
        "  out=page:gsub('<!%-%-8ZLOOP aRows%-%->(.-)<!%-%-8ZENDLOOP%-%->', function(body)\n"
        "    local rows={} for r=1,20 do rows[r]=body:gsub('<!%-%-8ZVAR aRows%-%->', tostring(r)) end\n"
        "    return table.concat(rows) end)\n"
        "  out=out:gsub('<!%-%-8ZVAR (%w+)%-%->', v)\n"
        "end\n"
        "io.write(string.format('%.9f', (os.clock()-t)/n))\n";
    const std::string outPath = "/tmp/bench_tags_parser_lua_" + std::to_string(getpid());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string program(kLua), flag("-e");
    char* argv[] = {program.data(), flag.data(), script.data(), nullptr};
    pid_t pid = 0;
    const bool spawned = posix_spawn(&pid, kLua, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (!spawned || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    std::ifstream in(outPath);
    double seconds = -1;
    in >> seconds;
    unlink(outPath.c_str());
    return seconds;
}

void BM_TagsParser_VsLuaGsub(benchmark::State& state)
{
    if (access(kLua, X_OK) != 0) {
        state.SkipWithError("lua5.4 is not installed");
        return;
    }
    interp_test::Harness h;
    std::string setup = "Declare longint array(aRows;20)\n";
    for (int i = 1; i <= 50; ++i)
        setup += "v" + std::to_string(i) + ":=\"value " + std::to_string(i) + "\"\n";
    if (h.Run(setup) != 0) {
        state.SkipWithError("the variables could not be set");
        return;
    }
    const std::string page = TagPage();
    ovak::VString text;
    text.FromStdString(page);
    double ours = 0, lua = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        size_t length = 0;
        for (int k = 0; k < kPages; ++k) {
            ovak::V8ZTagsParser parser(&h.Context(), std::string(), false, nullptr);
            ovak::VString result;
            if (parser.Parse(text, result) != ovak::VE_OK) {
                state.SkipWithError("the parse failed");
                return;
            }
            length = size_t(result.GetLength());
        }
        const double o = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kPages;
        const double l = LuaSecondsPerPage(page);
        if (l < 0 || length == 0) {
            state.SkipWithError("lua5.4 failed");
            return;
        }
        state.SetIterationTime(o);
        ours += o;
        lua += l;
    }
    state.counters["page_bytes"] = benchmark::Counter(double(page.size()));
    state.counters["ours_ms"] = benchmark::Counter(1000 * ours / double(state.iterations()));
    state.counters["lua_ms"] = benchmark::Counter(1000 * lua / double(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(lua > 0 ? ours / lua : 0);
}
BENCHMARK(BM_TagsParser_VsLuaGsub)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}   // namespace
