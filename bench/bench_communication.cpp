// bench-libs: coreruntime interpreter language values database opening methods platform_network platform_mac platform_core platform_ipc toolbox GTest::gtest
// Mail, directory and serial transfers against their anchors, measured in
// the same run (the "ratio" counter is our time divided by the anchor's):
// - 1,000 mails over one kept transporter to aiosmtpd vs Python's smtplib
//   sending the same mails over one connection to the same server (goal: at
//   most 1);
// - "Ldap search all" of 10,000 entries vs ldapsearch -x to /dev/null (goal:
//   at most 2);
// - 1 MB of packets from channel 8 to channel 9 vs socat copying the same
//   bytes (goal: at most 2, that is at least half its speed).
// OVAK_BENCH_QUICK makes the counts ten times smaller.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "../tests/platform/network/support/NetTestSupport.h"
#include "../tests/support/TestDaemon.h"
#include "Sources/CoreRuntime/detail/VSerialPort.h"
#include "bench/BenchTiming.h"
#include "platform/network/VLDAPClient.h"
#include "platform/network/VMIMEMessage.h"
#include "platform/network/VSMTPTransporter.h"
#include "platform/network/VTCPEndPoint.h"
#include "toolbox/tasks/VPreferences.h"
#include "values/context/VApplicationDatabases.h"

namespace {

namespace fs = std::filesystem;
using benchtiming::Clock;
using benchtiming::Quick;
using benchtiming::Seconds;
using benchtiming::Timed;

void BM_MailsOverOneTransporter(benchmark::State& state)
{
    const int count = Quick() ? 100 : 1000;
    const int port = nettest::PickFreePort();
    // The Sink handler accepts each message and drops it, so storing mail weighs on neither side.
    // Both senders use this one server.
    testdaemon::Daemon server({"/usr/bin/python3", "-m", "aiosmtpd", "-n", "-l", "127.0.0.1:" + std::to_string(port),
                               "-c", "aiosmtpd.handlers.Sink"});
    // The port has to be listening before the first connection, and the server needs a moment to
    // start.
    if (!testdaemon::WaitForPort(port)) {
        state.SkipWithError("aiosmtpd did not start");
        return;
    }
    // The message is composed and turned into bytes once, before the loop. The timing thus covers
    // sending alone, and both sides send the same bytes.
    ovak::VMIMEMessage message;
    ovak::VRefPtr<ovak::VJSONObject> mail = ovak::AdoptRef(new ovak::VJSONObject);
    (void)mail->SetProperty(ovak::VString("from"), ovak::VJSONValue(ovak::VString("a@example.com")));
    (void)mail->SetProperty(ovak::VString("to"), ovak::VJSONValue(ovak::VString("b@example.com")));
    (void)mail->SetProperty(ovak::VString("subject"), ovak::VJSONValue(ovak::VString("Bench")));
    (void)mail->SetProperty(ovak::VString("textBody"), ovak::VJSONValue(ovak::VString(std::string(2000, 'x'))));
    (void)message.LoadFromJMAPDefinition(*mail);
    std::string bytes;
    (void)message.ToStream(bytes, ovak::VMIMEMessage::kStreamDefault);
    nettest::TempFolder folder;
    const fs::path body = folder.Write("mail.eml", bytes);
    // The script takes the port, the number of mails and the path of the message, in that order;
    // the command line built in the loop must match. It keeps one SMTP object for all the mails.
    const fs::path script = folder.Write(
        "send.py", "import smtplib, sys\nmsg = open(sys.argv[3], 'rb').read()\n"
                   "s = smtplib.SMTP('127.0.0.1', int(sys.argv[1]))\n"
                   "for i in range(int(sys.argv[2])):\n    s.sendmail('a@example.com', ['b@example.com'], msg)\n"
                   "s.quit()\n");
    for (auto _ : state) {
        ovak::VRefPtr<ovak::VSMTPTransporter> t =
            ovak::AdoptRef(new ovak::VSMTPTransporter("127.0.0.1", port, ovak::VTCPSelectIOPool::GetShared()));
        // The server is started without any TLS option, so the transporter must accept a plain
        // connection before the first Send.
        t->SetAcceptUnsecureConnection(true);
        const auto start = Clock::now();
        for (int i = 0; i < count; ++i) {
            if (!t->Send("a@example.com", {"b@example.com"}, bytes))
                state.SkipWithError("a send failed");
        }
        // Closing the connection is inside our time, just as the script ends with its own quit().
        t->Disconnect();
        const double ours = Seconds(start);
        const double anchor = Timed("/usr/bin/python3 " + script.string() + " " + std::to_string(port) + " " +
                                    std::to_string(count) + " " + body.string());
        // With UseManualTime the reported time is the one set here, so the anchor's run does not
        // count in it.
        state.SetIterationTime(ours);
        // For example 0.5 s against an anchor of 1 s gives 0.5. A ratio of 0 means that the anchor
        // gave no usable time, not that we were infinitely fast.
        state.counters["ratio"] = anchor > 0 ? ours / anchor : 0;
        state.counters["smtplib_ms"] = anchor * 1e3;
    }
}
BENCHMARK(BM_MailsOverOneTransporter)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// Held at namespace scope because the hooks are lambdas without captures. Its address also serves
// as the database pointer that the first hook hands out; the second hook ignores its argument, and
// that pointer must never be used as a real database.
ovak::VPreferences* sSettings = nullptr;

void BM_LdapSearchAll(benchmark::State& state)
{
    const int count = Quick() ? 1000 : 10000;
    nettest::TempFolder folder;
    const std::string dir = folder.fPath.string();
    // Both folders must exist before slapadd runs: slapd.d receives the configuration and data
    // holds the mdb files.
    fs::create_directories(folder.fPath / "slapd.d");
    fs::create_directories(folder.fPath / "data");
    // The size limit is lifted because slapd's default of 500 entries would cut the search short.
    // The access rule lets everyone read, so ldapsearch -x needs no account.
    folder.Write("config.ldif",
                 "dn: cn=config\nobjectClass: olcGlobal\ncn: config\n\n"
                 "dn: cn=module{0},cn=config\nobjectClass: olcModuleList\ncn: module{0}\n"
                 "olcModulePath: /usr/lib/ldap\nolcModuleLoad: back_mdb\n\n"
                 "dn: cn=schema,cn=config\nobjectClass: olcSchemaConfig\ncn: schema\n\n"
                 "include: file:///etc/ldap/schema/core.ldif\n\ninclude: file:///etc/ldap/schema/cosine.ldif\n\n"
                 "include: file:///etc/ldap/schema/inetorgperson.ldif\n\n"
                 "dn: olcDatabase={1}mdb,cn=config\nobjectClass: olcDatabaseConfig\nobjectClass: olcMdbConfig\n"
                 "olcDatabase: {1}mdb\nolcSuffix: dc=example,dc=com\nolcDbDirectory: " +
                     dir +
                     "/data\n"
                     "olcDbMaxSize: 1073741824\nolcSizeLimit: unlimited\nolcAccess: {0}to * by * read\n");
    // The suffix entry comes first, since slapadd wants parents before their children. It is not
    // an inetOrgPerson, so the search filter leaves it out and exactly count entries match.
    std::string people =
        "dn: dc=example,dc=com\nobjectClass: dcObject\nobjectClass: organization\ndc: example\no: E\n\n";
    for (int i = 0; i < count; ++i) {
        const std::string uid = "u" + std::to_string(i);
        people += "dn: uid=" + uid + ",dc=example,dc=com\nobjectClass: inetOrgPerson\nuid: " + uid + "\ncn: User " +
                  uid + "\nsn: S\nmail: " + uid + "@example.com\n\n";
    }
    folder.Write("people.ldif", people);
    // Database 0 is the configuration and must be loaded first, because it defines database 1,
    // which takes the people. The && stops at the first failure.
    if (std::system(("/usr/sbin/slapadd -q -n0 -F " + dir + "/slapd.d -l " + dir +
                     "/config.ldif && /usr/sbin/slapadd -q -n1 -F " + dir + "/slapd.d -l " + dir + "/people.ldif")
                        .c_str()) != 0) {
        state.SkipWithError("slapadd failed");
        return;
    }
    const int port = nettest::PickFreePort();
    const std::string url = "ldap://127.0.0.1:" + std::to_string(port);
    // Given -d, even at level 0, slapd stays in the foreground instead of detaching, so the
    // process started here is the server itself.
    testdaemon::Daemon slapd({"/usr/sbin/slapd", "-d", "0", "-h", url + "/", "-F", dir + "/slapd.d"});
    if (!testdaemon::WaitForPort(port)) {
        state.SkipWithError("slapd did not start");
        return;
    }
    // Static, because sSettings and the hooks refer to it by address and sSettings still points to
    // it after this function returns.
    static ovak::VPreferences settings;
    sSettings = &settings;
    settings.SetValue(
        ovak::StBagKeyWithDefault<bool, ovak::VBoolean>("kestrune/database/ldap", "ldap_allow_plain_bind", false),
        true);
    ovak::VApplicationDatabaseHooks hooks;
    hooks.fApplicationDatabase = [] { return reinterpret_cast<ovak::V8ZDatabase*>(&sSettings); };
    hooks.fApplicationSettings = [](ovak::V8ZDatabase*) { return sSettings; };
    ovak::SetApplicationDatabaseHooks(hooks);
    ovak::VLDAPComponent::Retain();
    interp_test::Harness h;
    if (h.Run("Ldap login(\"" + url + "\";\"\";\"\";1)") != 0) {
        state.SkipWithError("login failed");
        return;
    }
    for (auto _ : state) {
        const auto start = Clock::now();
        // The time covers both statements: the search that fills $all and the reading of its
        // length into vCount.
        const int err = h.Run("Ldap search all(\"dc=example,dc=com\";$all;\"(objectClass=inetOrgPerson)\";\"sub\")\n"
                              "vCount:=$all.length");
        const double ours = Seconds(start);
        // Comparing the count keeps a partial result from passing as a fast one: a full run must
        // give exactly 10000.
        if (err != 0 || h.Real("vCount") != count)
            state.SkipWithError("the search did not give every entry");
        // Same base and filter as ours; ldapsearch searches the whole subtree by default, which
        // matches "sub".
        const double anchor =
            Timed("ldapsearch -x -LLL -H " + url + " -b dc=example,dc=com '(objectClass=inetOrgPerson)' > /dev/null");
        state.SetIterationTime(ours);
        state.counters["ratio"] = anchor > 0 ? ours / anchor : 0;
        state.counters["ldapsearch_ms"] = anchor * 1e3;
    }
    (void)h.Run("Ldap logout");
    ovak::VLDAPComponent::Release();
    // Puts empty hooks back so that later code in this process no longer gets these settings.
    ovak::SetApplicationDatabaseHooks(ovak::VApplicationDatabaseHooks());
}
BENCHMARK(BM_LdapSearchAll)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_PacketsOverThePseudoTerminal(benchmark::State& state)
{
    const size_t size = Quick() ? 100'000 : 1'000'000;
    const std::string bytes(size, 'p');
    nettest::TempFolder folder;
    const fs::path in = folder.Write("in.bin", bytes);
    for (auto _ : state) {
        // Both ports are opened anew in each iteration, before the clock starts, and with the same
        // settings value.
        ovak::VRefPtr<ovak::VSerialPort> receiver = ovak::AdoptRef(ovak::VSerialPort::Create(9, 1022 + 3072));
        ovak::VRefPtr<ovak::VSerialPort> sender = ovak::AdoptRef(ovak::VSerialPort::Create(8, 1022 + 3072));
        if (receiver == nullptr || sender == nullptr) {
            state.SkipWithError("no pseudo-terminal");
            return;
        }
        const auto start = Clock::now();
        // Writing needs its own thread: Write may take only part of the bytes or none, so one
        // thread that wrote everything before reading could wait forever for room.
        std::thread writer([&] {
            for (size_t sent = 0; sent < size;) {
                // Offers at most 1024 bytes at a time. If each packet is taken whole, 1,000,000
                // bytes make 976 full packets and a last one of 576.
                const int32_t n = sender->Write(bytes.data() + sent, int32_t(std::min<size_t>(size - sent, 1024)));
                if (n < 0)
                    return;
                // Nothing was taken, so sent stays where it is and the same bytes are offered
                // again after the yield.
                if (n == 0)
                    std::this_thread::yield();
                sent += size_t(n);
            }
        });
        std::string chunk(ovak::VSerialPort::kBufferRoom, '\0');
        size_t got = 0;
        while (got < size) {
            // Reads only when bytes are waiting, and otherwise gives the processor to the writer.
            if (receiver->CountAvailableBytes() <= 0) {
                std::this_thread::yield();
                continue;
            }
            got += size_t(receiver->Read(chunk.data(), int32_t(chunk.size())));
        }
        // The thread uses sender and other locals by reference, so it must end before they go out
        // of scope; destroying a thread not yet joined would also end the program.
        writer.join();
        const double ours = Seconds(start);
        // With -u socat copies one way, from the first file to the second, and trunc empties the
        // output left by an earlier run.
        const double anchor = Timed("socat -u OPEN:" + in.string() +
                                    ",rdonly OPEN:" + (folder.fPath / "out.bin").string() + ",creat,trunc");
        state.SetIterationTime(ours);
        state.counters["ratio"] = anchor > 0 ? ours / anchor : 0;
        state.counters["socat_ms"] = anchor * 1e3;
    }
}
BENCHMARK(BM_PacketsOverThePseudoTerminal)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}   // namespace
