// The communication channel commands through method lines: document
// channels checked byte by byte, the internal pseudo-terminal pair between
// two processes (channels 8 and 9), links made by socat that the serial
// port list finds through the application setting and that stty reads back,
// the receive time-out, and hostile messages that must not be allocated.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "../../../platform/network/support/NetTestSupport.h"
#include "../../../support/TestDaemon.h"
#include "InterpreterHarness.h"
#include "Sources/CoreRuntime/detail/VSerialPort.h"
#include "toolbox/tasks/VPreferences.h"
#include "values/context/VApplicationDatabases.h"

using interp_test::Harness;
namespace fs = std::filesystem;
using ovak::AdoptRef;
using ovak::VRefPtr;

namespace {

std::string Q(const std::string& inText) { return "\"" + inText + "\""; }

// Gives two upper-case digits per byte with a space between bytes, so an expected message can be
// read field by field. The loop variable is unsigned because a signed char above 0x7F would shift
// to a negative index. Byte E9 picks kDigits[14] and kDigits[9], "E9".
std::string Hex(const std::string& inBytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : inBytes) {
        // The space goes in front of each byte except the first, so an empty input gives "" and
        // nothing trails at the end.
        if (!out.empty())
            out.push_back(' ');
        out.push_back(kDigits[c >> 4]);
        out.push_back(kDigits[c & 15]);
    }
    return out;
}

// Each line runs in a fresh Harness, so a channel left open by one case cannot change the error of
// the next. Besides the error number, each case must leave OK at something other than 1.
TEST(Communication, ChannelNumbersAndTheirErrors)
{
    struct Case {
        const char* fLine;
        int fError;
    } cases[] = {
        {"Apply input filter(100;0)", 48},
        {"Apply input filter(14;0)", 48},
        {"Apply input filter(30)", 7},
        // Channel 11 after the pseudo-terminal closes the port: nothing to send on.
        {"Apply input filter(9;3082)\nApply input filter(11)\nSend packet(\"x\")", -28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fLine);
        Harness h;
        EXPECT_EQ(h.Run(c.fLine), c.fError);
        // OK is copied by a second run on the same Harness, because the line under test ended with
        // an error and could not do it itself.
        ASSERT_EQ(h.Run("vOK:=(OK=1)"), 0);
        EXPECT_FALSE(h.Bool("vOK"));
    }
}

// The settings word is a sum of independent fields: 10 alone decodes to 9600 with the other fields
// 0, and 3082, which is 10 + 3072, adds 8 data bits. From 100 up, the hundreds of the channel
// choose the flow control and the rest is the port: 105 is port 5 with none, 207 port 7 with
// XON/XOFF, 312 port 12 with RTS/CTS.
TEST(Communication, SettingsWordsAndChannelsDecode)
{
    struct Case {
        int32_t fChannel, fSettings;
        ovak::TParamPort fExpected;   // speed, parity, data bits, stop bits, port, XON/XOFF, RTS/CTS
    } cases[] = {
        {30, 3082, {9600, 0, 8, 0, -2, 0, 1}},
        {20, 0, {57600, 0, 0, 0, -2, 1, 0}},
        {41, 1022 + 1024 + 4096 + 16384, {115200, 1, 7, 0, -1, 0, 0}},
        {9, 14 + 2048 + 12288 + 32768, {7200, 2, 6, 1, 9, 0, 0}},
        {0, 500 + 8192 + 49152, {0, 0, 0, 2, -2, 0, 0}},   // no row for the speed bits, parity 8192 is none
        {105, 10, {9600, 0, 0, 0, 5, 0, 0}},
        {207, 10, {9600, 0, 0, 0, 7, 1, 0}},
        {312, 10, {9600, 0, 0, 0, 12, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fChannel) + "/" + std::to_string(c.fSettings));
        ovak::TParamPort p;
        ovak::VSerialPort::GetParamPort(c.fChannel, c.fSettings, &p);
        const ovak::TParamPort& e = c.fExpected;
        // Comparing the seven fields as one vector makes a failure print the whole decoded row.
        // Both lists must keep the same field order.
        EXPECT_EQ(std::vector<int32_t>(
                      {p.fSpeed, p.fParity, p.fDataBits, p.fStopBits, p.fPort, p.fSoftwareFlow, p.fHardwareFlow}),
                  std::vector<int32_t>(
                      {e.fSpeed, e.fParity, e.fDataBits, e.fStopBits, e.fPort, e.fSoftwareFlow, e.fHardwareFlow}));
    }
}

// Fills the line from one end while the other end drains it into its own buffer, then checks both
// limits: what one Write accepts and what the reading port holds before it stops taking bytes from
// the device.
TEST(Communication, APortWritesAtMost1024BytesAndBuffers10240)
{
    Harness keep;   // the pair stays open for the program
    VRefPtr<ovak::VSerialPort> master = AdoptRef(ovak::VSerialPort::Create(8, 3082));
    VRefPtr<ovak::VSerialPort> slave = AdoptRef(ovak::VSerialPort::Create(9, 3082));
    ASSERT_TRUE(master != nullptr && slave != nullptr);
    // The total has to exceed kBufferRoom, otherwise nothing would be left in the device for the
    // last check.
    const std::string bytes(12000, 'z');
    EXPECT_EQ(master->Write(bytes.data(), 3000), 1024);
    // Starts at 1024 because the write just above already sent that much of the 12000.
    int32_t sent = 1024;
    // A Write that returns 0 means the line is full. Asking the slave for its count moves bytes
    // from the device to its buffer and makes room, so without that call the loop would make no
    // progress. The limit of 10000 turns keeps a stuck line from hanging the test.
    for (int i = 0; i < 10000 && sent < 12000; ++i) {
        const int32_t n = master->Write(bytes.data() + sent, 12000 - sent);
        ASSERT_GE(n, 0);
        sent += n;
        if (n == 0)
            (void)slave->CountAvailableBytes();   // room for the rest
    }
    int32_t count = 0;
    // Bytes may reach the slave in several pieces, so the count is asked again until the buffer is
    // full.
    for (int i = 0; i < 10000 && count < ovak::VSerialPort::kBufferRoom; ++i)
        count = slave->CountAvailableBytes();
    EXPECT_EQ(count, ovak::VSerialPort::kBufferRoom);
    EXPECT_EQ(slave->CountAvailableBytes(), ovak::VSerialPort::kBufferRoom) << "a full buffer reads nothing more";
    std::string got(20000, '\0');
    // The request for 20000 is cut to what the buffer holds. That empties it, so the next count
    // can fetch the bytes that had to wait.
    EXPECT_EQ(slave->Read(got.data(), 20000), ovak::VSerialPort::kBufferRoom);
    EXPECT_EQ(slave->CountAvailableBytes() > 0, true) << "the rest waited in the device";
}

// First checks the exact bytes of two messages, then sends eight kinds of value to a document and
// reads them back into other variables.
TEST(Communication, DocumentChannelsCarryTaggedVariables)
{
    nettest::TempFolder folder;
    const std::string path = (folder.fPath / "vars").string();
    Harness h;
    ASSERT_EQ(h.Run("Apply input filter(12;" + Q(path) +
                    ")\nvOK:=(OK=1)\nDeclare longint(vL)\nvL:=258\nSend variable on channel(vL)\n"
                    "Declare blob($b)\nSend variable on channel($b)\nApply input filter(11)"),
              0);
    EXPECT_TRUE(h.Bool("vOK"));
    EXPECT_EQ(h.Text("Document"), path + ".txt");
    // 07 tags the Longint, 00 04 is its length and 00 00 01 02 is 258, high byte first. 10 tags
    // the BLOB, whose length takes four bytes, here all zero, so no data follows.
    EXPECT_EQ(Hex(nettest::ReadFile(path + ".txt")), "07 00 04 00 00 01 02 10 00 00 00 00");

    // Every kind of the table goes and comes back equal.
    ASSERT_EQ(h.Run("Apply input filter(12;" + Q(path) +
                    ")\nvR:=2.5\nvD:=!2026-12-17!\nvB:=True\nvT:=?10:20:30?\n"
                    "vText:=\"Grüße, line\\rtwo\"\nText to blob(\"bytes\";vBlob;3)\n"
                    "vO:=Object new(\"a\";1;\"b\";New json array(\"x\";2))\nvC:=New json array(1;\"two\";Object new)\n"
                    "Send variable on channel(vR;vD;vB;vT;vText;vBlob;vO;vC)\nvSent:=(OK=1)\nApply input filter(11)\n"
                    "Apply input filter(10;" +
                    Q(path + ".txt") +
                    ")\n"
                    "Declare real(vR2)\nDeclare date(vD2)\nDeclare boolean(vB2)\nDeclare time(vT2)\nDeclare "
                    "text(vText2)\nDeclare blob(vBlob2)\n"
                    // vO2 and vC2 stay undeclared: the object and the collection make them.
                    "Receive variable from channel(vR2;vD2;vB2;vT2;vText2;vBlob2;vO2;vC2)\nvGot:=(OK=1)\n"
                    "vSame:=(vR2=vR) & (vD2=vD) & (vB2=vB) & (vT2=vT) & (vText2=vText)\n"
                    "vBlobText:=Blob to text(vBlob2;3)\nvO2J:=Json stringify(vO2)\nvC2J:=Json stringify(vC2)\n"
                    "vOJ:=Json stringify(vO)\nvCJ:=Json stringify(vC)\nApply input filter(11)"),
              0);
    EXPECT_TRUE(h.Bool("vSent"));
    EXPECT_TRUE(h.Bool("vGot"));
    EXPECT_TRUE(h.Bool("vSame"));
    EXPECT_EQ(h.Text("vBlobText"), "bytes");
    // The object and the collection are compared through their JSON text, and the BLOB through its
    // text. vSame covers just the five plain values.
    EXPECT_EQ(h.Text("vO2J"), h.Text("vOJ"));
    EXPECT_EQ(h.Text("vC2J"), h.Text("vCJ"));
}

// Each document is read into vA and vB, which start at 5 and 7 so that an untouched variable can
// be told from a received one. A refused message is no runtime error: the run still returns 0 and
// only OK tells. It also ends the command, so in the "short Longint" case the valid message after
// it, holding 9, never reaches vB.
TEST(Communication, HostileOrUnknownMessagesAreSkippedOrRefused)
{
    nettest::TempFolder folder;
    struct Case {
        const char* fName;
        // The strings are built with an explicit length because they contain zero bytes, where a
        // plain C string would end.
        std::string fBytes;
        bool fOK;
        double fB;   // what vB holds after the receive (it starts at 7)
    } cases[] = {
        // An unknown tag leaves its variable as it was and the next one reads on.
        {"unknown tag", std::string("\x0C\x07\x00\x04\x00\x00\x01\x02", 8), true, 258},
        // A length beyond what the document holds is not allocated.
        {"huge BLOB length", std::string("\x10\x7F\xFF\xFF\xFF\x01", 6), false, 7},
        {"negative length", std::string("\x07\xFF\xFF\x00", 4), false, 7},
        {"short Longint", std::string("\x07\x00\x02\x00\x01\x07\x00\x04\x00\x00\x00\x09", 12), false, 7},
        {"nothing left", std::string(), false, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        const fs::path doc = folder.Write(std::string(c.fName) + ".txt", c.fBytes);
        Harness h;
        ASSERT_EQ(h.Run("vA:=5\nvB:=7\nApply input filter(10;" + Q(doc.string()) +
                        ")\n"
                        "Receive variable from channel(vA;vB)\nvOK:=(OK=1)\nApply input filter(11)"),
                  0);
        EXPECT_EQ(h.Bool("vOK"), c.fOK);
        // vA keeps 5 in each case, even when OK is 1: the unknown tag uses up the turn of vA, and
        // the Longint behind it goes to vB.
        EXPECT_EQ(h.Real("vA"), 5);
        EXPECT_EQ(h.Real("vB"), c.fB);
    }
}

// The nine bytes are used up in order. The first packet stops at the carriage return, which is
// consumed but not returned, the second takes exactly two bytes, and the third gets the four that
// remain. A short packet still sets OK to 1; only a packet that finds nothing clears it.
TEST(Communication, PacketsStopAtTheirTextOrCount)
{
    nettest::TempFolder folder;
    const fs::path doc = folder.Write("packets.txt", "ab\rcdefgh");
    Harness h;
    // The doubled backslash leaves the escape for the method text to interpret, whereas the
    // document above holds a real carriage return.
    ASSERT_EQ(h.Run("Apply input filter(10;" + Q(doc.string()) +
                    ")\nReceive packet(vA;\"\\r\")\nvOK1:=(OK=1)\n"
                    "Receive packet(vB;2)\nReceive packet(vC;10)\nvOK2:=(OK=1)\nReceive packet(vD;10)\nvOK3:=(OK=1)\n"
                    "Apply input filter(11)"),
              0);
    EXPECT_EQ(h.Text("vA"), "ab");
    EXPECT_TRUE(h.Bool("vOK1"));
    EXPECT_EQ(h.Text("vB"), "cd");
    EXPECT_EQ(h.Text("vC"), "efgh");   // the last 4 bytes of 10 asked
    EXPECT_TRUE(h.Bool("vOK2"));
    EXPECT_EQ(h.Text("vD"), "");
    EXPECT_FALSE(h.Bool("vOK3"));
    // A packet sent to a document by its reference, in Latin-1.
    const std::string out = (folder.fPath / "out.txt").string();
    ASSERT_EQ(h.Run("vRef:=Create document file(" + Q(out) +
                    ")\nApply filter(\"iso-8859-1\")\n"
                    "Send packet(vRef;\"café\")\nApply filter(*)\nSend packet(vRef;\"é\")\n"
                    "Close document file(vRef)"),
              0);
    // The é of the first packet is the single Latin-1 byte E9. After the filter is reset with *,
    // the second é goes out in UTF-8 as C3 A9.
    EXPECT_EQ(Hex(nettest::ReadFile(out)), "63 61 66 E9 C3 A9");
    EXPECT_EQ(h.Run("Apply filter(\"no-such-set\")"), -10512);
}

// Two processes on the two ends of the internal pseudo-terminal pair: the
// receiving end opens first (opening drops what waits on the line).
struct PTYPair {
    Harness fReceiver;
    Harness fSender;
    // Uses EXPECT because the fatal ASSERT macros contain a return statement that a constructor
    // does not accept. A failed opening is therefore reported, but the test body still runs.
    PTYPair()
    {
        EXPECT_EQ(fReceiver.Run("Apply input filter(9;3082)\nvOK:=(OK=1)"), 0);
        EXPECT_TRUE(fReceiver.Bool("vOK"));
        EXPECT_EQ(fSender.Run("Apply input filter(8;3082)\nvOK:=(OK=1)"), 0);
        EXPECT_TRUE(fSender.Bool("vOK"));
    }
    // Closes both ends even when a failed ASSERT leaves the test early, so the next test can open
    // the pair anew. Errors are ignored since a channel may not have been opened.
    ~PTYPair()
    {
        (void)fReceiver.Run("Apply input filter(11)");
        (void)fSender.Run("Apply input filter(11)");
    }
};

// On a serial line everything after the tag travels as half bytes, each sent as 40 plus its value.
// The raw bytes of one message are checked first, then a round trip of several kinds between the
// two processes.
TEST(Communication, SerialLinesTranscodeLengthsAndVariables)
{
    PTYPair pty;
    ASSERT_EQ(pty.fSender.Run("Declare longint(vL)\nvL:=258\nSend variable on channel(vL)"), 0);
    // The message is 13 bytes long: 1 for the tag, 4 for the length and 8 for the value. Asking
    // for exactly that leaves nothing on the line to disturb the next receive.
    ASSERT_EQ(pty.fReceiver.Run(
                  "Declare blob(vBytes)\nReceive packet(vBytes;13)\nvOK:=(OK=1)\nvText:=Blob to text(vBytes;3)"),
              0);
    EXPECT_TRUE(pty.fReceiver.Bool("vOK"));
    // The length 40 40 40 48 reads 00 08, the size after encoding and not the 4 bytes of the
    // Longint. The value 40 40 40 40 40 41 40 42 reads 00 00 01 02, which is 258.
    EXPECT_EQ(Hex(pty.fReceiver.Text("vText")), "07 40 40 40 48 40 40 40 40 40 41 40 42");

    // -70000 does not fit in 16 bits, so both the sign and the upper half of the Longint have to
    // survive the encoding. The ü checks a character that takes more than one byte in UTF-8.
    ASSERT_EQ(
        pty.fSender.Run("Declare longint(vL)\nvL:=-70000\nvText:=\"über\"\nText to blob(\"blob\";vBlob;3)\n"
                        "vO:=Object new(\"k\";New json array(1;2))\nvC:=New json array(\"a\";Object new(\"b\";True))\n"
                        "Send variable on channel(vL;vText;vBlob;vO;vC)\nvOK:=(OK=1)"),
        0);
    EXPECT_TRUE(pty.fSender.Bool("vOK"));
    ASSERT_EQ(pty.fReceiver.Run("Declare longint(vL)\nDeclare text(vText)\nDeclare blob(vBlob)\nDeclare "
                                "object(vO)\nDeclare collection(vC)\n"
                                "Receive variable from channel(vL;vText;vBlob;vO;vC)\nvOK:=(OK=1)\n"
                                "vB:=Blob to text(vBlob;3)\nvOJ:=Json stringify(vO)\nvCJ:=Json stringify(vC)"),
              0);
    EXPECT_TRUE(pty.fReceiver.Bool("vOK"));
    EXPECT_EQ(pty.fReceiver.Real("vL"), -70000);
    EXPECT_EQ(pty.fReceiver.Text("vText"), "über");
    EXPECT_EQ(pty.fReceiver.Text("vB"), "blob");
    EXPECT_EQ(pty.fReceiver.Text("vOJ"), "{\"k\":[1,2]}");
    EXPECT_EQ(pty.fReceiver.Text("vCJ"), "[\"a\",{\"b\":true}]");

    // A buffer takes what has arrived.
    ASSERT_EQ(pty.fSender.Run("Send packet(\"hello\")"), 0);
    // Receiving one byte first makes sure that the packet has begun to arrive before the buffer is
    // flushed. The check joins both parts, "h" and "ello".
    ASSERT_EQ(pty.fReceiver.Run("Receive packet(vFirst;1)\nFlush record buffer(vRest)\nvOK:=(OK=1)"), 0);
    EXPECT_EQ(pty.fReceiver.Text("vFirst") + pty.fReceiver.Text("vRest"), "hello");
}

// Nobody sends, so the receive has to give up by itself after the two seconds set. The lower bound
// leaves a little for rounding. The upper one is wide enough for a loaded machine, yet still
// catches a wait that ignores the setting.
TEST(Communication, ASerialReceiveTimesOut)
{
    PTYPair pty;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(pty.fReceiver.Run("Set connection timeout(2)\nReceive variable from channel(vX)"), -9990);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(seconds, 1.9);
    EXPECT_LT(seconds, 60.0);
}

// The application settings the serial port list reads.
ovak::VPreferences* sSettings = nullptr;

TEST(Communication, SocatLinksAreListedAfterTheRealDevicesAndConfigured)
{
    nettest::TempFolder folder;
    const std::string a = (folder.fPath / "ttyA").string(), b = (folder.fPath / "ttyB").string();
    testdaemon::Daemon socat({"socat", "pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b});
    // Waits up to 30 seconds, 600 turns of 50 ms, because socat makes its links some time after it
    // has started.
    for (int i = 0; i < 600 && !(fs::exists(a) && fs::exists(b)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(a) && fs::exists(b)) << "socat made no links";

    // Static, so that the object sSettings points at outlives this test body.
    static ovak::VPreferences settings;
    sSettings = &settings;
    const ovak::StBagKeyWithDefault<ovak::VString, ovak::VString> key("kestrune/general/communication",
                                                                      "serial_extra_devices", ovak::VString());
    ovak::VApplicationDatabaseHooks hooks;
    // The returned pointer is only a token that is not null. The settings hook below ignores its
    // argument, and nothing may use the token as a real database.
    hooks.fApplicationDatabase = [] { return reinterpret_cast<ovak::V8ZDatabase*>(&sSettings); };
    hooks.fApplicationSettings = [](ovak::V8ZDatabase*) { return sSettings; };
    ovak::SetApplicationDatabaseHooks(hooks);

    Harness h;
    // The extra devices come after the machine's own, whose number varies;
    // positions 8 and 9 name the internal pair, so when the first link
    // would land there, placeholders ahead of it move it past them.
    auto map = [&](const std::string& inPadding) {
        // The setting is one text with the devices separated by semicolons. As both links come
        // last, the mapping must end with them: vBefore and vNumber describe the first link, vLast
        // the second.
        settings.SetValue(key, ovak::VString(inPadding + a + ";" + b));
        ASSERT_EQ(h.Run("Declare longint array($n;3)\nDeclare text array($p;1)\nGet serial port mapping($n;$p)\n"
                        "vOK:=(OK=1)\nvCount:=Array length($p)\nvLast:=$p{vCount}\nvBefore:=$p{vCount-1}\n"
                        "vNumber:=$n{vCount-1}"),
                  0);
    };
    map("");
    // Two placeholders are needed, not one: a link at 8 moves to 10 and one at 9 to 11, while a
    // single step would take 8 to 9, which is also reserved.
    if (int(h.Real("vNumber")) == 8 || int(h.Real("vNumber")) == 9)
        map("/dev/null;/dev/null;");
    EXPECT_TRUE(h.Bool("vOK"));
    ASSERT_GE(h.Real("vCount"), 2);
    EXPECT_EQ(h.Text("vBefore"), a);
    EXPECT_EQ(h.Text("vLast"), b);
    const int index = int(h.Real("vNumber"));
    ASSERT_TRUE(index != 8 && index != 9) << index;
    // Device n is channel 300 + n with RTS/CTS (the first device: 30).
    const std::string channel = index == 0 ? "30" : std::to_string(300 + index);
    // 9600 bits, 8 data bits, two stop bits (a pseudo-terminal keeps no
    // parity or size of its own: those are checked on the decoded word).
    ASSERT_EQ(h.Run("Apply input filter(" + channel + ";" + std::to_string(10 + 3072 + 49152) + ")\nvOK:=(OK=1)"), 0);
    EXPECT_TRUE(h.Bool("vOK"));
    // stty opens the link itself, so it reports what the terminal was really set to and not what
    // the port object believes.
    const std::string stty = nettest::Run({"stty", "-F", a, "-a"}).fOut;
    // The space in front of a name such as " crtscts" matters: a flag that is off is printed as
    // "-crtscts" and must not match. With min 0 and time 10, counted in tenths of a second, a read
    // returns after at most one second even if nothing came.
    for (const char* flag : {"speed 9600", " cs8", " cstopb", " crtscts", " -ixon", "-opost", " -echo", " -icanon",
                             "min = 0", "time = 10"})
        EXPECT_NE(stty.find(flag), std::string::npos) << flag << "\n" << stty;
    // What goes out on the link arrives at socat's other end.
    const int other = ::open(b.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(h.Run("Send packet(\"ping\")\nApply input filter(11)"), 0);
    std::string got;
    // The four bytes may come in several reads, so they are collected until all are there. Each
    // poll waits at most 600 ms, and a time-out or an interruption only uses up one of the 100
    // turns.
    for (int i = 0; i < 100 && got.size() < 4; ++i) {
        pollfd p{other, POLLIN, 0};
        if (::poll(&p, 1, 600) <= 0)
            continue;
        char chunk[16];
        const ssize_t n = ::read(other, chunk, sizeof chunk);
        if (n > 0)
            got.append(chunk, size_t(n));
    }
    ::close(other);
    EXPECT_EQ(got, "ping");
    // The hooks are shared by the whole program, so empty ones are put back for the tests that
    // follow.
    ovak::SetApplicationDatabaseHooks(ovak::VApplicationDatabaseHooks());
}

}   // namespace
