// bench-libs: coreruntime interpreter language values database opening methods platform_mac platform_core platform_ipc toolbox GTest::gtest
// The interpreter against Lua 5.4 on the same work: 10 million iterations
// of integer arithmetic, a text concatenation loop, 1 million calls of a
// small function (in For and While loops, the callee's parameters
// declared or not), a recursive Fibonacci (fib 27), an array of 300,000
// elements filled and summed, one grown by 300,000 appends and summed, and
// a collection of 50,000 objects filtered and reduced through a method (in
// Lua a table and a closure), and the
// integer loop again in a cooperative process of its own, as methods run
// in the application (it offers its turn at every line). Each
// benchmark runs our method, then the Lua script in a child process
// (/usr/bin/lua5.4, started with posix_spawn and an argument vector), and
// reports both times and the ratio ours / Lua; a method whose result is
// wrong is reported as not run. The script runs inside a function, as our
// methods do, and is timed inside its process: it writes a mark to a pipe
// just before and just after its work, and the benchmark reads the
// monotonic clock as each mark arrives (Lua's start-up and exit are not
// counted, as our harness's are not). Fib's method with a one-line comment
// is timed against the same method without it. Without lua5.4 the
// benchmark is skipped.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

// OVAK_SOURCE_DIR (the source folder, for the resources the harness reads)
// comes from bench/CMakeLists.txt.
#include "../tests/interpreter/support/InterpreterHarness.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTaskManager.h"

extern char** environ;

namespace {

constexpr const char* kLua = "/usr/bin/lua5.4";

using Clock = std::chrono::steady_clock;

double bl_Seconds(Clock::time_point inStart) { return std::chrono::duration<double>(Clock::now() - inStart).count(); }

// Runs the script with lua5.4 -e, as the body of a function called between
// two marks written to a pipe; the seconds between the marks' arrivals, or
// -1 when it could not run or did not exit cleanly.
double bl_RunLua(const std::string& inScript)
{
    std::string program(kLua), flag("-e");
    std::string script = "local function bench_work() " + inScript +
                         " end io.stdout:setvbuf('no') io.write('s') bench_work() io.write('e')";
    char* argv[] = {program.data(), flag.data(), script.data(), nullptr};
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, kLua, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        return -1;
    }
    Clock::time_point start{}, end{};
    bool started = false, ended = false;
    char c = 0;
    while (!ended && ::read(fds[0], &c, 1) == 1) {
        if (c == 's' && !started) {
            start = Clock::now();
            started = true;
        } else if (c == 'e' && started) {
            end = Clock::now();
            ended = true;
        }
    }
    ::close(fds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !ended)
        return -1;
    return std::chrono::duration<double>(end - start).count();
}

// Runs method inName of the harness; the elapsed seconds, or -1 on an error.
double bl_RunOurs(interp_test::Harness& ioHarness, const char* inName)
{
    champvar_template<256> r{};
    r.fKind = CV_Undefined;
    const Clock::time_point start = Clock::now();
    const int32_t err = ioHarness.Context().ExecuteProjectMethod(ovak::VString(inName), 0, &r);
    const double seconds = bl_Seconds(start);
    DisposeCV(&r);
    return err == 0 ? seconds : -1;
}

void bl_Compare(benchmark::State& state, interp_test::Harness& ioHarness, const char* inMethod,
                const std::string& inLua)
{
    if (access(kLua, X_OK) != 0) {
        state.SkipWithError("lua5.4 is not installed");
        return;
    }
    double ours = 0, lua = 0;
    for (auto _ : state) {
        const double o = bl_RunOurs(ioHarness, inMethod);
        const double l = bl_RunLua(inLua);
        if (o < 0 || l < 0) {
            state.SkipWithError(o < 0 ? "the method failed" : "lua5.4 failed");
            return;
        }
        state.SetIterationTime(o);
        ours += o;
        lua += l;
    }
    state.counters["ours_ms"] = benchmark::Counter(1000 * ours / double(state.iterations()));
    state.counters["lua_ms"] = benchmark::Counter(1000 * lua / double(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(lua > 0 ? ours / lua : 0);
}

// A run whose result is not the expected one is no measure.
void bl_Expect(benchmark::State& state, interp_test::Harness& ioHarness, const char* inVariable, double inExpected)
{
    if (ioHarness.Real(inVariable) != inExpected)
        state.SkipWithError("the method computed a wrong result");
}

void BM_VsLua_IntegerLoop(benchmark::State& state)
{
    interp_test::Harness h;
    h.AddMethod("loop", "vS:=0\nFor (vI;1;10000000)\nvS:=vS+(vI%7)*3\nEnd for");
    bl_Compare(state, h, "loop", "local s=0 for i=1,10000000 do s=s+(i%7)*3 end");
}
BENCHMARK(BM_VsLua_IntegerLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_VsLua_IntegerLoopInAProcess(benchmark::State& state)
{
    static const bool sTasks = [] {
        if (ovak::V8ZTaskManager::Get() != nullptr)
            return true;
        if (!ovak::VTaskMgr::Init())
            return false;
        new ovak::V8ZTaskManager;
        ovak::initprocesses();
        return true;
    }();
    if (!sTasks) {
        state.SkipWithError("the process layer did not start");
        return;
    }
    interp_test::Harness h;
    h.AddMethod("loop", "vS:=0\nFor (vI;1;10000000)\nvS:=vS+(vI%7)*3\nEnd for\n<>vLoopDone:=True");
    // The waiting process sleeps a tick at a time: the loop runs alone.
    h.AddMethod("inprocess", "<>vLoopDone:=False\nvP:=Start new process(\"loop\";0;\"loop\")\n"
                             "Repeat\nDelay process(Current process number;1)\nUntil (<>vLoopDone)");
    bl_Compare(state, h, "inprocess", "local s=0 for i=1,10000000 do s=s+(i%7)*3 end");
}
BENCHMARK(BM_VsLua_IntegerLoopInAProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_VsLua_TextConcatenation(benchmark::State& state)
{
    interp_test::Harness h;
    h.AddMethod("concat", "vT:=\"\"\nFor (vI;1;20000)\nvT:=vT+\"ab\"\nEnd for");
    bl_Compare(state, h, "concat", "local t='' for i=1,20000 do t=t..'ab' end");
}
BENCHMARK(BM_VsLua_TextConcatenation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VsLua_MethodCalls(benchmark::State& state)
{
    interp_test::Harness h;
    h.DeclareMethods({"inc"});
    h.AddMethod("inc", "$0:=$1+1");
    h.AddMethod("calls", "vN:=0\nFor (vI;1;1000000)\nvN:=inc(vN)\nEnd for");
    bl_Compare(state, h, "calls",
               "local function inc(x) return x+1 end local n=0 for i=1,1000000 do n=inc(n) end");
}
BENCHMARK(BM_VsLua_MethodCalls)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_VsLua_RecursiveFibonacci(benchmark::State& state)
{
    interp_test::Harness h;
    h.DeclareMethods({"fib"});
    h.AddMethod("fib", "If ($1<2)\n$0:=$1\nElse\n$0:=fib($1-1)+fib($1-2)\nEnd if");
    h.AddMethod("fibmain", "vF:=fib(27)");
    bl_Compare(state, h, "fibmain",
               "local function fib(n) if n<2 then return n else return fib(n-1)+fib(n-2) end end local f=fib(27)");
    bl_Expect(state, h, "vF", 196418);
}
BENCHMARK(BM_VsLua_RecursiveFibonacci)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Fib 27 ten times with a one-line comment in fib's method, against the
// same runs without it in the same process: "ratio" is with / without
// (Lua's time of one fib beside them). A comment costs nothing at run time.
void BM_VsLua_FibonacciWithAComment(benchmark::State& state)
{
    if (access(kLua, X_OK) != 0) {
        state.SkipWithError("lua5.4 is not installed");
        return;
    }
    interp_test::Harness h;
    h.DeclareMethods({"fib", "fibc"});
    h.AddMethod("fib", "If ($1<2)\n$0:=$1\nElse\n$0:=fib($1-1)+fib($1-2)\nEnd if");
    h.AddMethod("fibc", "// the Fibonacci number of $1\nIf ($1<2)\n$0:=$1\nElse\n$0:=fibc($1-1)+fibc($1-2)\nEnd if");
    h.AddMethod("plain", "For (vK;1;10)\nvF:=fib(27)\nEnd for");
    h.AddMethod("commented", "For (vK;1;10)\nvC:=fibc(27)\nEnd for");
    double with = 0, without = 0, lua = 0;
    for (auto _ : state) {
        const double w = bl_RunOurs(h, "commented");
        const double o = bl_RunOurs(h, "plain");
        const double l = bl_RunLua("local function fib(n) if n<2 then return n else return fib(n-1)+fib(n-2) end end "
                                   "local f=fib(27)");
        if (w < 0 || o < 0 || l < 0) {
            state.SkipWithError(l < 0 ? "lua5.4 failed" : "the method failed");
            return;
        }
        state.SetIterationTime(w);
        with += w;
        without += o;
        lua += l;
    }
    const double n = double(state.iterations());
    state.counters["with_ms"] = benchmark::Counter(1000 * with / n);
    state.counters["without_ms"] = benchmark::Counter(1000 * without / n);
    state.counters["lua_ms"] = benchmark::Counter(1000 * lua / n);
    state.counters["ratio"] = benchmark::Counter(without > 0 ? with / without : 0);
    bl_Expect(state, h, "vF", 196418);
    bl_Expect(state, h, "vC", 196418);
}
BENCHMARK(BM_VsLua_FibonacciWithAComment)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_VsLua_ArrayFillAndSum(benchmark::State& state)
{
    interp_test::Harness h;
    h.AddMethod("arrays", "Declare longint array(aL;300000)\nFor ($i;1;300000)\naL{$i}:=$i\nEnd for\n$s:=0\n"
                          "For ($i;1;300000)\n$s:=$s+aL{$i}\nEnd for\nvS:=$s");
    bl_Compare(state, h, "arrays",
               "local a={} for i=1,300000 do a[i]=i end local s=0 for i=1,300000 do s=s+a[i] end");
    bl_Expect(state, h, "vS", 45000150000.0);
}
BENCHMARK(BM_VsLua_ArrayFillAndSum)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Appending grows the array one element at a time, as methods that collect
// values do: 300,000 "Append to array" lines into an empty array, then a sum.
void BM_VsLua_AppendAndSum(benchmark::State& state)
{
    interp_test::Harness h;
    h.AddMethod("appends", "Declare longint array(aA;0)\nFor ($i;1;300000)\nAppend to array(aA;$i)\nEnd for\n$s:=0\n"
                           "For ($i;1;300000)\n$s:=$s+aA{$i}\nEnd for\nvS:=$s");
    bl_Compare(state, h, "appends",
               "local a={} for i=1,300000 do a[#a+1]=i end local s=0 for i=1,300000 do s=s+a[i] end");
    bl_Expect(state, h, "vS", 45000150000.0);
}
BENCHMARK(BM_VsLua_AppendAndSum)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_VsLua_FilterReduceThroughMethod(benchmark::State& state)
{
    interp_test::Harness h;
    h.DeclareMethods({"keepBig", "addUp"});
    h.AddMethod("keepBig", "$1.result:=($1.value.value>500)");
    h.AddMethod("addUp", "$1.accumulator:=$1.accumulator+$1.value.value");
    h.AddMethod("filterReduce", "$c:=New json array()\nFor ($i;1;50000)\n$c.push(Object new(\"value\";$i%1000))\n"
                                "End for\n$k:=$c.filter(\"keepBig\")\nvR:=$k.reduce(\"addUp\";0)");
    bl_Compare(state, h, "filterReduce",
               "local c={} for i=1,50000 do c[i]={value=i%1000} end "
               "local function filter(t,f) local r={} for _,v in ipairs(t) do if f(v) then r[#r+1]=v end end return r end "
               "local function reduce(t,f,a) for _,v in ipairs(t) do a=f(a,v) end return a end "
               "local k=filter(c,function(o) return o.value>500 end) "
               "local r=reduce(k,function(a,o) return a+o.value end,0)");
    bl_Expect(state, h, "vR", 18712500);
}
BENCHMARK(BM_VsLua_FilterReduceThroughMethod)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The rows of bench_compiled that run in While loops, interpreted here on
// their locals: the loop itself, and a project method called at each turn.
void BM_VsLua_WhileLoop(benchmark::State& state)
{
    interp_test::Harness h;
    h.DeclareMethods({"whileLoop"});
    h.AddMethod("whileLoop", "$s:=0\n$i:=1\nWhile ($i<=$1)\n$s:=$s+($i*3)\n$i:=$i+1\nEnd while\n$0:=$s");
    h.AddMethod("main", "vS:=whileLoop(10000000)");
    bl_Compare(state, h, "main", "local s=0 local i=1 while i<=10000000 do s=s+i*3 i=i+1 end");
    bl_Expect(state, h, "vS", 150000015000000.0);
}
BENCHMARK(BM_VsLua_WhileLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_VsLua_WhileMethodCalls(benchmark::State& state)
{
    interp_test::Harness h;
    h.DeclareMethods({"calls", "inc"});
    h.AddMethod("inc", "$0:=$1+1");
    h.AddMethod("calls", "$n:=0\n$i:=1\nWhile ($i<=$1)\n$n:=inc($n)\n$i:=$i+1\nEnd while\n$0:=$n");
    h.AddMethod("main", "vN:=calls(1000000)");
    bl_Compare(state, h, "main",
               "local function inc(x) return x+1 end local n=0 local i=1 while i<=1000000 do n=inc(n) i=i+1 end");
    bl_Expect(state, h, "vN", 1000000);
}
BENCHMARK(BM_VsLua_WhileMethodCalls)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The same calls with the callee's parameter and result declared longints
// and the loop's locals declared too, as bench_compiled's row has them.
void BM_VsLua_WhileDeclaredCalls(benchmark::State& state)
{
    interp_test::Harness h;
    h.DeclareMethods({"whileCalls", "next"});
    h.AddMethod("next", "Declare longint($0;$1)\n$0:=$1+1");
    h.AddMethod("whileCalls", "Declare longint($n;$i)\n$n:=0\n$i:=1\nWhile ($i<=$1)\n$n:=next($n)\n$i:=$i+1\n"
                              "End while\n$0:=$n");
    h.AddMethod("main", "vN:=whileCalls(1000000)");
    bl_Compare(state, h, "main",
               "local function nx(x) return x+1 end local n=0 local i=1 while i<=1000000 do n=nx(n) i=i+1 end");
    bl_Expect(state, h, "vN", 1000000);
}
BENCHMARK(BM_VsLua_WhileDeclaredCalls)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The integer loop of bench_compiled with its locals declared longints,
// against the same loop undeclared in the same run: "ratio" is declared /
// undeclared (Lua's time beside them).
void BM_VsLua_DeclaredLoop(benchmark::State& state)
{
    if (access(kLua, X_OK) != 0) {
        state.SkipWithError("lua5.4 is not installed");
        return;
    }
    interp_test::Harness h;
    h.DeclareMethods({"declared", "undeclared"});
    const std::string loop = "$s:=0\nFor ($i;1;$1)\n$s:=$s+(($i%7)*3)\nEnd for\n$0:=$s";
    h.AddMethod("declared", "Declare longint($1;$0;$s;$i)\n" + loop);
    h.AddMethod("undeclared", loop);
    h.AddMethod("runDeclared", "vD:=declared(10000000)");
    h.AddMethod("runUndeclared", "vU:=undeclared(10000000)");
    double declared = 0, undeclared = 0, lua = 0;
    for (auto _ : state) {
        const double d = bl_RunOurs(h, "runDeclared");
        const double u = bl_RunOurs(h, "runUndeclared");
        const double l = bl_RunLua("local s=0 for i=1,10000000 do s=s+(i%7)*3 end");
        if (d < 0 || u < 0 || l < 0) {
            state.SkipWithError(l < 0 ? "lua5.4 failed" : "the method failed");
            return;
        }
        state.SetIterationTime(d);
        declared += d;
        undeclared += u;
        lua += l;
    }
    const double n = double(state.iterations());
    state.counters["declared_ms"] = benchmark::Counter(1000 * declared / n);
    state.counters["undeclared_ms"] = benchmark::Counter(1000 * undeclared / n);
    state.counters["lua_ms"] = benchmark::Counter(1000 * lua / n);
    state.counters["ratio"] = benchmark::Counter(undeclared > 0 ? declared / undeclared : 0);
    bl_Expect(state, h, "vD", 89999991);
    bl_Expect(state, h, "vU", 89999991);
}
BENCHMARK(BM_VsLua_DeclaredLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
