// BLOB commands as method lines: the byte images of integers, reals and
// texts at an offset and byte order (compared as hex), the readers' range
// checks on truncated or lying lengths, copying, inserting and deleting,
// documents to and from BLOBs, and compression (the container and GZIP,
// read back by the real gzip tool).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "platform/core/VError.h"
#include "platform/zip/VZipComponent.h"
#include "values/ChampVar.h"
#include "values/context/VLanguageErrors.h"

using interp_test::Harness;
using namespace ovak;

namespace {

std::string Hex(Harness& h, const std::string& inName)
{
    const champvar_template<256>* cell = h.Cell(inName);
    if (cell == nullptr || cell->fKind != CV_Blob)
        return "?";
    char** handle = cv_Get<char**>(*cell, kCVOffBlobHandle);
    const int32_t size = cv_Get<int32_t>(*cell, kCVOffBlobSize);
    std::string out;
    char buf[4];
    for (int32_t i = 0; i < size; ++i) {
        std::snprintf(buf, sizeof buf, i == 0 ? "%02X" : " %02X", unsigned(uint8_t((*handle)[i])));
        out += buf;
    }
    return out;
}

std::vector<int> Errors(Harness& h)
{
    std::vector<int> out;
    for (const auto& e : h.Context().GetLastErrors())
        if (ErrorComponent(e->GetError()) == kLanguageRuntimeComponent)
            out.push_back(LanguageErrorNumber(e->GetError()));
    return out;
}

class Blobs : public ::testing::Test {
protected:
    void SetUp() override
    {
        VZipComponent::Retain();
        fDir = std::filesystem::temp_directory_path() / ("blob-cmds-" + std::to_string(::getpid()));
        std::filesystem::remove_all(fDir);
        std::filesystem::create_directories(fDir);
    }
    void TearDown() override
    {
        VZipComponent::Release();
        std::filesystem::remove_all(fDir);
    }
    std::string P(const std::string& inName) const { return (fDir / inName).string(); }
    std::filesystem::path fDir;
};

TEST_F(Blobs, ByteImagesOfNumbersAndTexts)
{
    const struct {
        const char* fLines;
        const char* fHex;
    } cases[] = {
        {"Long to blob(1;vB;1)", "00 00 00 01"},
        {"Long to blob(1;vB;0)", "01 00 00 00"},
        {"Long to blob(1;vB;2)", "01 00 00 00"},
        {"Int to blob(-2;vB;1)", "FF FE"},
        {"Int to blob(258;vB)", "02 01"},
        {"Real to blob(1;vB;1)", "FF 3F 00 80 00 00 00 00 00 00"},
        {"Real to blob(1;vB;0)", "00 00 00 00 00 00 F0 3F"},
        {"Real to blob(1;vB;2)", "3F F0 00 00 00 00 00 00"},
        {"Text to blob(\"abc\";vB;0)", "61 62 63 00"},
        {"Text to blob(\"abc\";vB;1)", "03 61 62 63"},
        {"Text to blob(\"abc\";vB;2)", "00 03 61 62 63"},
        {"Text to blob(\"abc\";vB;3)", "61 62 63"},
        {"Text to blob(\"é\";vB;3)", "8E"},   // the legacy character set
        {"Text to blob(\"é\";vB;4)", "C3 A9 00"},
        {"Text to blob(\"abc\";vB;5)", "00 00 00 03 61 62 63"},
        {"Text to blob(\"é\";vB;6)", "C3 A9"},
        // Appending with the star, writing past the end, replacing without offset.
        {"Long to blob(1;vB;1)\nInt to blob(2;vB;1;*)", "00 00 00 01 00 02"},
        {"Long to blob(1;vB;1)\nvO:=6\nInt to blob(2;vB;1;vO)", "00 00 00 01 00 00 00 02"},
        {"Set blob length(vB;100)\nInt to blob(2;vB;1)", "00 02"},
    };
    for (const auto& c : cases) {
        Harness h;
        ASSERT_EQ(h.Run(std::string("Declare blob(vB)\n") + c.fLines + "\nvOK:=OK"), 0) << c.fLines;
        EXPECT_EQ(Hex(h, "vB"), c.fHex) << c.fLines;
        EXPECT_EQ(h.Real("vOK"), 1) << c.fLines;
    }
}

TEST_F(Blobs, OffsetsMoveAndRangesAreChecked)
{
    Harness h;
    ASSERT_EQ(h.Run("Declare blob(vB)\nSet blob length(vB;100;7)\nvO:=98\nInt to blob(5;vB;1;vO)\n"
                    "vSize:=Blob length(vB)\nvAfter:=vO\nvR:=0\nvI:=Blob to int(vB;1;vR)\nvR2:=vR"),
              0);
    EXPECT_EQ(h.Real("vSize"), 100);
    EXPECT_EQ(h.Real("vAfter"), 100);
    EXPECT_EQ(h.Real("vI"), 0x0707);
    EXPECT_EQ(h.Real("vR2"), 2);

    // Readers past the end raise 53 and give 0.
    const char* readers[] = {"vX:=Blob to int(vB;1;vR)", "vX:=Blob to long(vB;1;vR)", "vX:=Blob to real(vB;0;vR)",
                             "vX:=Blob to real(vB;1;vR)"};
    for (const char* line : readers) {
        (void)h.Run(std::string("vR:=99\n") + line + "\nvOK:=OK");
        EXPECT_EQ(h.Real("vX"), 0) << line;
        EXPECT_EQ(h.Real("vOK"), 0) << line;
        EXPECT_EQ(Errors(h), std::vector<int>{53}) << line;
        EXPECT_EQ(h.Real("vR"), 99) << line;
    }
    // A negative offset raises 53 and writes nothing at all.
    (void)h.Run("vO:=-1\nLong to blob(-1;vB;1;vO)\nvOK:=OK");
    EXPECT_EQ(Errors(h), std::vector<int>{53});
    EXPECT_EQ(h.Real("vOK"), 0);
    EXPECT_EQ(h.Real("vO"), -1);
    ASSERT_EQ(h.Run("vFirst:=Blob to int(vB)"), 0);
    EXPECT_EQ(h.Real("vFirst"), 0x0707);
}

// Writes at an offset change the BLOB and the offset in their variables'
// own cells: every scope and declared kind must end as a store would leave
// it, including a BLOB the write creates.
TEST_F(Blobs, OffsetWritesInEveryScopeAndKind)
{
    const struct {
        const char* fLines;
        const char* fHex;
        double fOffset;
        uint8_t fOffsetKind;
    } cases[] = {
        {"Declare blob(vB)\nDeclare longint(vO)\nvO:=0", "02 00 00 00 03 00 00 00", 8, CV_Long},
        {"Declare blob(vB)\nvO:=0", "02 00 00 00 03 00 00 00", 8, CV_Real},
        {"Declare blob(vB)\nvO:=2", "00 00 02 00 00 00 03 00 00 00", 10, CV_Real},
        {"vO:=0", "02 00 00 00 03 00 00 00", 8, CV_Real},   // the first write creates the BLOB
        {"Declare blob(vB)\nSet blob length(vB;6;255)\nDeclare longint(vO)\nvO:=1", "FF 02 00 00 00 03 00 00 00", 9,
         CV_Long},
    };
    const char* const kWrites = "\nLong to blob(2;vB;0;vO)\nLong to blob(3;vB;0;vO)\nvOK:=OK";
    for (const auto& c : cases) {
        Harness h;
        ASSERT_EQ(h.Run(std::string(c.fLines) + kWrites), 0) << c.fLines;
        EXPECT_EQ(Hex(h, "vB"), c.fHex) << c.fLines;
        EXPECT_EQ(h.Real("vO"), c.fOffset) << c.fLines;
        EXPECT_EQ(h.Kind("vO"), c.fOffsetKind) << c.fLines;
        EXPECT_EQ(h.Real("vOK"), 1) << c.fLines;
    }
    // Locals and interprocess variables.
    Harness h;
    ASSERT_EQ(h.Run("Declare blob($b)\nDeclare longint($o)\n$o:=4\nLong to blob(7;$b;1;$o)\n"
                    "Long to blob(8;$b;1;$o)\nvB:=$b\nvO:=$o\nDeclare blob(<>vB)\n<>vO:=1\n"
                    "Long to blob(9;<>vB;0;<>vO)"),
              0);
    EXPECT_EQ(Hex(h, "vB"), "00 00 00 00 00 00 00 07 00 00 00 08");
    EXPECT_EQ(h.Real("vO"), 12);
    EXPECT_EQ(Hex(h, "<>vB"), "00 09 00 00 00");
    EXPECT_EQ(h.Real("<>vO"), 5);
}

// A line run again binds its call from what its first run found, the
// variables passed by reference going with their entries: every run writes
// as the first did, in every scope, also when an argument's method ended
// with locals of its own (their entries are freed, so the command finds its
// variables by name again), and each write moves the stamps.
TEST_F(Blobs, ALineRunAgainWritesAsItsFirstRun)
{
    const struct {
        const char* fLines;
        const char* fBlob;
        const char* fOffset;
    } cases[] = {
        {"Declare blob($b)\nDeclare longint($o)\n$o:=1\nFor ($i;1;3)\nLong to blob($i;$b;0;$o)\nEnd for\n"
         "vB:=$b\nvO:=$o",
         "vB", "vO"},
        {"Declare blob(vB)\nvO:=1\nFor ($i;1;3)\nLong to blob($i;vB;0;vO)\nEnd for", "vB", "vO"},
        {"Declare blob(vB)\nvO:=1\nFor ($i;1;3)\nLong to blob($i;vB;Order;vO)\nEnd for", "vB", "vO"},
        {"Declare blob(<>vB)\n<>vO:=1\nFor ($i;1;3)\nLong to blob($i;<>vB;0;<>vO)\nEnd for", "<>vB", "<>vO"},
    };
    for (const auto& c : cases) {
        Harness h;
        h.AddMethod("Order", "$local:=7\n$0:=0");
        ASSERT_EQ(h.Run("vB:=vB"), 0);
        ASSERT_EQ(h.Run(c.fLines), 0) << c.fLines;
        EXPECT_EQ(Hex(h, c.fBlob), "00 01 00 00 00 02 00 00 00 03 00 00 00") << c.fLines;
        EXPECT_EQ(h.Real(c.fOffset), 13) << c.fLines;
    }
    // Each run's write moves the stamps of the BLOB and its offset.
    Harness h;
    ASSERT_EQ(h.Run("Declare blob(vB)\nDeclare longint(vO)\nvO:=0"), 0);
    unsigned char blobName[] = "\x02vB";
    unsigned char offsetName[] = "\x02vO";
    const uint32_t blob = h.Context().FindVariable(1, blobName, false)->fStamp;
    const uint32_t offset = h.Context().FindVariable(1, offsetName, false)->fStamp;
    ASSERT_EQ(h.Run("For ($i;1;4)\nLong to blob($i;vB;0;vO)\nEnd for"), 0);
    EXPECT_GE(h.Context().FindVariable(1, blobName, false)->fStamp, blob + 4);
    EXPECT_GE(h.Context().FindVariable(1, offsetName, false)->fStamp, offset + 4);
    EXPECT_EQ(h.Real("vO"), 16);
}

// An offset variable is read and moved in its own cell only while it holds
// a whole number; anything else (a fraction, a number past the longint
// range, a boolean, a text, the BLOB itself) takes the general accessors,
// with their rounding, conversions and errors, on every run of a line. An
// offset that is no number raises its error once and nothing is written
// or read: the bytes at offset 0 stay as they were.
TEST_F(Blobs, OffsetsOfOtherContentsTakeTheGeneralAccessors)
{
    const auto outcome = [](Harness& h) {
        std::string out = Hex(h, "vB") + " | ";
        switch (h.Kind("vO")) {
            case CV_Real:
                out += "real " + std::to_string(h.Real("vO"));
                break;
            case CV_Long:
                out += "long " + std::to_string(int64_t(h.Real("vO")));
                break;
            case CV_Bool:
                out += h.Bool("vO") ? "true" : "false";
                break;
            case CV_Blob:
                out += "blob";
                break;
            default:
                out += "text " + h.Text("vO");
                break;
        }
        for (int e : Errors(h))
            out += " e" + std::to_string(e);
        return out + " x" + std::to_string(int64_t(h.Real("vX"))) + " ok" + std::to_string(int(h.Real("vOK")));
    };
    // The line runs twice: from the evaluator with a whole offset, then
    // from its site (the variables' entries handed) with the offset given.
    const struct {
        const char* fLine;
        const char* fOffset;
        const char* fOutcome;
    } cases[] = {
        {"Long to blob($i;vB;0;vO)", "1.5", "01 00 02 00 00 00 01 01 01 01 01 01 | real 6.000000 x0 ok1"},
        {"Long to blob($i;vB;0;vO)", "2.5", "01 00 02 00 00 00 01 01 01 01 01 01 | real 6.000000 x0 ok1"},
        {"Long to blob($i;vB;0;vO)", "-0.25", "02 00 00 00 01 01 01 01 01 01 01 01 | real 4.000000 x0 ok1"},
        {"Long to blob($i;vB;0;vO)", "4294967300", "01 00 00 00 02 00 00 00 01 01 01 01 | real 8.000000 x0 ok1"},
        {"Long to blob($i;vB;0;vO)", "-1", "01 00 00 00 01 01 01 01 01 01 01 01 | real -1.000000 e53 x0 ok0"},
        {"Long to blob($i;vB;0;vO)", "True", "01 00 00 00 01 01 01 01 01 01 01 01 | true e7 x0 ok0"},
        {"Long to blob($i;vB;0;vO)", "\"2\"", "01 00 00 00 01 01 01 01 01 01 01 01 | text 2 e7 x0 ok0"},
        {"Long to blob($i;vB;0;vO)", "vB", "01 00 00 00 01 01 01 01 01 01 01 01 | blob e7 x0 ok0"},
        {"vX:=Blob to long(vB;0;vO)", "1.5", "01 01 01 01 01 01 01 01 01 01 01 01 | real 6.000000 x16843009 ok1"},
        {"vX:=Blob to long(vB;0;vO)", "True", "01 01 01 01 01 01 01 01 01 01 01 01 | true e7 x16843009 ok0"},
        {"vX:=Blob to long(vB;0;vO)", "\"2\"", "01 01 01 01 01 01 01 01 01 01 01 01 | text 2 e7 x16843009 ok0"},
    };
    for (const auto& c : cases) {
        Harness h;
        const std::string lines = std::string("Declare blob(vB)\nSet blob length(vB;12;1)\nvO:=0\nvX:=0\n"
                                              "For ($i;1;2)\nIf ($i=2)\nvO:=") +
                                  c.fOffset + "\nEnd if\n" + c.fLine + "\nEnd for\nvOK:=OK";
        (void)h.Run(lines);
        EXPECT_EQ(outcome(h), c.fOutcome) << lines;
    }
}

// A write or a read run again from its line's site (the BLOB and the
// offset handed with the call) does what a first run does: every image, at
// every place against the BLOB's end (inside, across it, at it, past it,
// before it), in a BLOB with bytes or none, the bytes, the value read, the
// offset, the errors and OK alike.
TEST_F(Blobs, WritesAndReadsRunAgainDoAsFirstRuns)
{
    const auto outcome = [](Harness& h) {
        std::string out = Hex(h, "vB") + " | " + std::to_string(h.Real("vO")) + " " + std::to_string(h.Real("vX"));
        for (int e : Errors(h))
            out += " e" + std::to_string(e);
        return out + " ok" + std::to_string(int(h.Real("vOK")));
    };
    const char* const lines[] = {
        "Long to blob(258;vB;0;vO)",     "Long to blob(258;vB;1;vO)",  "Int to blob(-2;vB;1;vO)",
        "Real to blob(1.5;vB;0;vO)",     "Real to blob(1.5;vB;1;vO)",  "Real to blob(1.5;vB;2;vO)",
        "Text to blob(\"ab\";vB;1;vO)",  "vX:=Blob to long(vB;0;vO)",  "vX:=Blob to long(vB;1;vO)",
        "vX:=Blob to int(vB;1;vO)",      "vX:=Blob to real(vB;0;vO)",  "vX:=Blob to real(vB;1;vO)",
        "Long to blob(258.5;vB;0.6;vO)", "vX:=Blob to long(vB;1.4;vO)"};
    // Offsets and numbers that are not whole are rounded, halves to even.
    const char* const places[] = {"0",  "1",   "Blob length(vB)",    "Blob length(vB)-1", "Blob length(vB)+3",
                                  "-2", "2.5", "Blob length(vB)-0.5"};
    const char* const setups[] = {"Declare blob(vB)\nSet blob length(vB;12;1)", "Declare blob(vB)"};
    for (const char* setup : setups)
        for (const char* line : lines)
            for (const char* place : places) {
                const std::string second = std::string("vO:=") + place + "\n";
                const std::string start = std::string(setup) + "\nvX:=0\n";
                // Two first runs: each line runs once.
                Harness first;
                (void)first.Run(start + "vO:=2\n" + line + "\n" + second + line + "\nvOK:=OK");
                // The same line twice, the second time from its site.
                Harness again;
                (void)again.Run(start + "For ($i;1;2)\nIf ($i=1)\nvO:=2\nElse\n" + second + "End if\n" + line +
                                "\nEnd for\nvOK:=OK");
                EXPECT_EQ(outcome(again), outcome(first)) << setup << " | " << line << " | " << place;
            }
    // Cases written out, so that both runs cannot be wrong alike.
    Harness h;
    ASSERT_EQ(h.Run("Declare blob(vB)\nSet blob length(vB;6;255)\nFor ($i;1;2)\nIf ($i=1)\nvO:=2\nElse\n"
                    "vO:=Blob length(vB)-1\nEnd if\nInt to blob(-2;vB;1;vO)\nEnd for"),
              0);
    EXPECT_EQ(Hex(h, "vB"), "FF FF FF FE FF FF FE");
    EXPECT_EQ(h.Real("vO"), 7);
    ASSERT_EQ(h.Run("For ($i;1;2)\nIf ($i=1)\nvO:=0\nElse\nvO:=5\nEnd if\nvX:=Blob to int(vB;1;vO)\nEnd for"), 0);
    EXPECT_EQ(h.Real("vX"), -2);
    EXPECT_EQ(h.Real("vO"), 7);
}

// A write marks the BLOB and its offset changed (their stamps move, which
// forms showing them follow); a refused write moves neither.
TEST_F(Blobs, OffsetWritesMoveTheStampsOfWhatTheyChange)
{
    Harness h;
    ASSERT_EQ(h.Run("Declare blob(vB)\nDeclare longint(vO)\nvO:=0"), 0);
    const auto stamp = [&](const char* inName) {
        unsigned char name[32];
        name[0] = uint8_t(std::strlen(inName));
        std::memcpy(name + 1, inName, name[0]);
        V8ZVariables::Entry* e = h.Context().FindVariable(1, name, false);
        return e != nullptr ? e->fStamp : 0u;
    };
    const uint32_t blob = stamp("vB");
    const uint32_t offset = stamp("vO");
    ASSERT_EQ(h.Run("Long to blob(1;vB;0;vO)"), 0);
    EXPECT_GT(stamp("vB"), blob);
    EXPECT_GT(stamp("vO"), offset);
    EXPECT_EQ(h.Cell("vB")->fSpare, 0);
    const uint32_t blobAfter = stamp("vB");
    (void)h.Run("vO:=-4\nLong to blob(1;vB;0;vO)");
    EXPECT_EQ(Errors(h), std::vector<int>{53});
    EXPECT_EQ(stamp("vB"), blobAfter);
    EXPECT_EQ(Hex(h, "vB"), "01 00 00 00");
}

TEST_F(Blobs, RealsGoBackExactly)
{
    Harness h;
    const char* values[] = {"1", "-0.1", "3.141592653589793", "1e300", "-2.5e-310", "0"};
    for (const char* v : values) {
        for (int format : {0, 1, 2}) {
            const std::string f = std::to_string(format);
            ASSERT_EQ(h.Run("Declare blob(vB)\nvIn:=" + std::string(v) + "\nReal to blob(vIn;vB;" + f +
                            ")\nvOut:=Blob to real(vB;" + f + ")\nvSame:=(vOut=vIn)"),
                      0);
            EXPECT_TRUE(h.Bool("vSame")) << v << " format " << format;
        }
    }
}

TEST_F(Blobs, TextsReadBackWithLengthsCutToTheBlob)
{
    Harness h;
    const struct {
        const char* fBytes;   // written as format 3 from a text of legacy characters
        std::string fRead;
        const char* fText;
        double fOffset;
        double fOK;
    } cases[] = {
        {"Text to blob(\"abc\";vB;0)", "vT:=Blob to text(vB;0;vO)", "abc", 4, 1},
        // No 0 byte: the rest of the BLOB, the offset at the size.
        {"Text to blob(\"abc\";vB;3)", "vT:=Blob to text(vB;0;vO)", "abc", 3, 1},
        {"Text to blob(\"abc\";vB;2)", "vT:=Blob to text(vB;2;vO)", "abc", 5, 1},
        {"Text to blob(\"abc\";vB;5)", "vT:=Blob to text(vB;5;vO)", "abc", 7, 1},
        {"Text to blob(\"abcdef\";vB;3)", "vT:=Blob to text(vB;3;vO;2)", "ab", 2, 1},
        {"Text to blob(\"abcdef\";vB;3)", "vT:=Blob to text(vB;3;vO;0)", "", 0, 1},
        {"Text to blob(\"abcdef\";vB;6)", "vT:=Blob to text(vB;6;vO;0)", "abcdef", 6, 1},
        {"Text to blob(\"é\";vB;4)", "vT:=Blob to text(vB;4;vO)", "é", 3, 1},
        // Lengths that claim more than the BLOB holds are cut to it.
        {"Text to blob(\"ab\";vB;3)\nvO:=0\nInt to blob(30000;vB;1;vO)", "vT:=Blob to text(vB;2;vO)", "", 2, 1},
        {"Long to blob(1000000;vB;1)\nText to blob(\"xy\";vB;3;*)", "vT:=Blob to text(vB;5;vO)", "xy", 6, 1},
        {"Text to blob(\"abc\";vB;3)", "vT:=Blob to text(vB;1;vO)", "bc", 3, 1},
        // Fewer than four bytes for a 32-bit length, a negative one.
        {"Text to blob(\"ab\";vB;3)", "vT:=Blob to text(vB;5;vO)", "", 0, 0},
        {"Long to blob(-1;vB;1)\nText to blob(\"xy\";vB;3;*)", "vT:=Blob to text(vB;5;vO)", "", 0, 0},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(h.Run(std::string("Declare blob(vB)\n") + c.fBytes + "\nvO:=0\n" + c.fRead + "\nvOK:=OK"), 0)
            << c.fRead;
        EXPECT_EQ(h.Text("vT"), c.fText) << c.fBytes << " / " << c.fRead;
        EXPECT_EQ(h.Real("vO"), c.fOffset) << c.fBytes << " / " << c.fRead;
        EXPECT_EQ(h.Real("vOK"), c.fOK) << c.fBytes << " / " << c.fRead;
    }
    // A 300-character text in format 1 keeps 255 bytes; format 7 does nothing.
    ASSERT_EQ(h.Run("Declare blob(vB)\nvLong:=\"" + std::string(300, 'x') + "\"\n"
                    "Text to blob(vLong;vB;1)\nvS:=Blob length(vB)\nvBack:=Blob to text(vB;1)\nvN:=Length of a text(vBack)\n"
                    "OK:=5\nText to blob(\"a\";vB;7)\nvOK7:=OK\nvS7:=Blob length(vB)"),
              0);
    EXPECT_EQ(h.Real("vS"), 256);
    EXPECT_EQ(h.Real("vN"), 255);
    EXPECT_EQ(h.Real("vOK7"), 5);
    EXPECT_EQ(h.Real("vS7"), 256);
}

TEST_F(Blobs, CopyInsertDeleteAndSize)
{
    const struct {
        const char* fLines;
        const char* fHex;
        double fOK;
        std::vector<int> fErrors;
    } cases[] = {
        {"Copy blob(vA;vB;1;2;2)", "00 00 02 03", 1, {}},
        {"Copy blob(vA;vB;0;0;0)", "", 1, {}},
        {"Copy blob(vA;vB;3;0;2)", "", 0, {53}},
        {"Copy blob(vA;vB;-1;0;1)", "", 0, {53}},
        {"vB:=vA\nInsert in blob(vB;1;2;255)", "01 FF FF 02 03 04", 1, {}},
        {"vB:=vA\nInsert in blob(vB;-1;2)", "01 02 03 04", 0, {53}},
        {"vB:=vA\nDelete in blob(vB;1;2)", "01 04", 1, {}},
        {"vB:=vA\nDelete in blob(vB;2;99)", "01 02", 1, {}},
        {"vB:=vA\nDelete in blob(vB;5;1)", "01 02 03 04", 0, {53}},
        {"vB:=vA\nSet blob length(vB;6;171)", "01 02 03 04 AB AB", 1, {}},
        {"vB:=vA\nSet blob length(vB;-1)", "01 02 03 04", 0, {-108}},
    };
    for (const auto& c : cases) {
        Harness h;
        (void)h.Run(std::string("Declare blob(vA;vB)\nLong to blob(16909060;vA;1)\n") + c.fLines + "\nvOK:=OK");
        EXPECT_EQ(Hex(h, "vB"), c.fHex) << c.fLines;
        EXPECT_EQ(h.Real("vOK"), c.fOK) << c.fLines;
        EXPECT_EQ(Errors(h), c.fErrors) << c.fLines;
    }
}

// The commands that only read a BLOB take a variable, a local or a pointed
// variable where it is (no copy of its bytes) and any other BLOB
// expression as its value; a variable of another kind is refused as a
// value of the wrong kind (54), any other value as a wrong parameter (59).
TEST_F(Blobs, ReadersTakeTheBlobWhereItIsOrItsValue)
{
    const struct {
        const char* fLines;
        double fSize;
        std::vector<int> fErrors;
    } cases[] = {
        {"vS:=Blob length(vB)", 4, {}},
        {"$b:=vB\nvS:=Blob length($b)", 4, {}},
        {"$p:=->vB\nvS:=Blob length($p->)", 4, {}},
        {"vS:=Blob length((vB))", 4, {}},
        {"vT:=\"abc\"\nvS:=Blob length(vT)", -1, {54}},
        {"vS:=Blob length(12)", -1, {59}},
    };
    for (const auto& c : cases) {
        Harness h;
        (void)h.Run(std::string("Declare blob(vB)\nLong to blob(16909060;vB;1)\nvS:=-1\n") + c.fLines);
        EXPECT_EQ(h.Real("vS"), c.fSize) << c.fLines;
        EXPECT_EQ(Errors(h), c.fErrors) << c.fLines;
        EXPECT_EQ(Hex(h, "vB"), "01 02 03 04") << c.fLines;
    }
}

TEST_F(Blobs, DocumentsToAndFromBlobs)
{
    std::ofstream(P("in.bin"), std::ios::binary) << std::string("\x00\x01\x02zz", 5);
    Harness h;
    ASSERT_EQ(h.Run("Declare blob(vB)\nFile to blob(\"" + P("in.bin") + "\";vB)\nvOK:=OK\n"
                    "Blob to file(\"" + P("out.bin") + "\";vB)\nvOK2:=OK"),
              0);
    EXPECT_EQ(Hex(h, "vB"), "00 01 02 7A 7A");
    EXPECT_EQ(h.Real("vOK"), 1);
    EXPECT_EQ(h.Real("vOK2"), 1);
    std::ifstream out(P("out.bin"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(out), {}), std::string("\x00\x01\x02zz", 5));
    EXPECT_EQ(std::system(("cmp -s '" + P("in.bin") + "' '" + P("out.bin") + "'").c_str()), 0);

    (void)h.Run("File to blob(\"" + P("none.bin") + "\";vB)");
    EXPECT_EQ(h.Real("OK"), 0);
    EXPECT_EQ(Errors(h), std::vector<int>{-43});
    // A folder that does not exist: the derived error, the BLOB kept.
    (void)h.Run("Blob to file(\"" + P("no/such/out.bin") + "\";vB)");
    EXPECT_EQ(h.Real("OK"), 0);
    EXPECT_FALSE(Errors(h).empty());
}

TEST_F(Blobs, ContainerAndGzipCompression)
{
    Harness h;
    // Below the container's smallest size: unchanged and OK.
    ASSERT_EQ(h.Run("Declare blob(vB)\nSet blob length(vB;100;65)\nCompress blob(vB;1)\nvOK:=OK\nvS:=Blob length(vB)"),
              0);
    EXPECT_EQ(h.Real("vOK"), 1);
    EXPECT_EQ(h.Real("vS"), 100);
    // Twice: the second time says it is already compressed.
    ASSERT_EQ(h.Run("Set blob length(vB;1000;65)\nCompress blob(vB;1)\nvOK1:=OK\nvS1:=Blob length(vB)\n"
                    "Compress blob(vB;1)\nvOK2:=OK\nGet blob info(vB;vM;vE;vC)\nExpand blob(vB)\nvOK3:=OK\n"
                    "vS3:=Blob length(vB)"),
              0);
    EXPECT_EQ(h.Real("vOK1"), 1);
    EXPECT_LT(h.Real("vS1"), 1000);
    EXPECT_EQ(h.Real("vOK2"), 0);
    EXPECT_EQ(h.Real("vM"), 1);
    EXPECT_EQ(h.Real("vE"), 1000);
    EXPECT_EQ(h.Real("vC"), h.Real("vS1"));
    EXPECT_EQ(h.Real("vOK3"), 1);
    EXPECT_EQ(h.Real("vS3"), 1000);

    // A damaged container raises -10600 and leaves the BLOB as it was.
    {
        Harness d;
        ASSERT_EQ(d.Run("Declare blob(vB)\nSet blob length(vB;1000;65)\nCompress blob(vB;1)\nvS1:=Blob length(vB)\n"
                        "vO:=29\nInt to blob(4660;vB;0;vO)"),
                  0);
        (void)d.Run("Expand blob(vB)");
        EXPECT_EQ(Errors(d), std::vector<int>{-10600});
        EXPECT_EQ(d.Real("OK"), 0);
        ASSERT_EQ(d.Run("vS2:=Blob length(vB)\nGet blob info(vB;vM2)"), 0);
        EXPECT_EQ(d.Real("vS2"), d.Real("vS1"));
        EXPECT_EQ(d.Real("vM2"), 1);
    }

    // GZIP best and fastest: the XFL byte, the method reported, gzip reads it.
    for (int method : {-1, -2}) {
        ASSERT_EQ(h.Run("Declare blob(vB)\nText to blob(\"hello hello hello hello\";vB;3)\nCompress blob(vB;" +
                        std::to_string(method) + ")\nvOK:=OK\nGet blob info(vB;vM;vE;vC)\n"
                        "Blob to file(\"" + P("z.gz") + "\";vB)"),
                  0);
        EXPECT_EQ(h.Real("vOK"), 1);
        EXPECT_EQ(h.Real("vM"), method);
        EXPECT_EQ(h.Real("vE"), 23);
        FILE* p = ::popen(("gzip -dc '" + P("z.gz") + "'").c_str(), "r");
        ASSERT_NE(p, nullptr);
        char buf[64] = {};
        const size_t n = std::fread(buf, 1, sizeof buf, p);
        EXPECT_EQ(::pclose(p), 0);
        EXPECT_EQ(std::string(buf, n), "hello hello hello hello");
        ASSERT_EQ(h.Run("Expand blob(vB)\nvOK:=OK\nvT:=Blob to text(vB;3)"), 0);
        EXPECT_EQ(h.Real("vOK"), 1);
        EXPECT_EQ(h.Text("vT"), "hello hello hello hello");
    }
    // What gzip -9 writes expands; a GZIP stream with XFL 0 reports method 0.
    ASSERT_EQ(std::system(("printf 'abcabcabc' | gzip -9 > '" + P("g.gz") + "'").c_str()), 0);
    ASSERT_EQ(h.Run("File to blob(\"" + P("g.gz") + "\";vB)\nGet blob info(vB;vM;vE)\n"
                    "Set blob length(vB;Blob length(vB))\nExpand blob(vB)\nvT:=Blob to text(vB;3)"),
              0);
    EXPECT_EQ(h.Real("vM"), -1);
    EXPECT_EQ(h.Real("vE"), 9);
    EXPECT_EQ(h.Text("vT"), "abcabcabc");
    ASSERT_EQ(h.Run("File to blob(\"" + P("g.gz") + "\";vB)\nvO:=8\nInt to blob(0;vB;0;vO)\nGet blob info(vB;vM;vE)"), 0);
    EXPECT_EQ(h.Real("vM"), 0);
    EXPECT_EQ(h.Real("vE"), 9);

    // Neither a container nor GZIP; a truncated GZIP stream.
    (void)h.Run("Declare blob(vB)\nText to blob(\"plain\";vB;3)\nExpand blob(vB)");
    EXPECT_EQ(Errors(h), std::vector<int>{-10600});
    EXPECT_EQ(h.Real("OK"), 0);
    // (the error list of a run without errors is not emptied: a new process)
    Harness quiet;
    (void)quiet.Run("File to blob(\"" + P("g.gz") + "\";vB)\nSet blob length(vB;20)\nExpand blob(vB)\nvOK:=OK\n"
                "vS:=Blob length(vB)");
    EXPECT_TRUE(Errors(quiet).empty());
    EXPECT_EQ(quiet.Real("vOK"), 0);
    EXPECT_EQ(quiet.Real("vS"), 20);
    // An unknown GZIP method raises the component's error and leaves the BLOB.
    (void)h.Run("Declare blob(vB)\nText to blob(\"abc\";vB;3)\nCompress blob(vB;-3)");
    EXPECT_EQ(h.Real("OK"), 0);
    ASSERT_EQ(h.Run("vS:=Blob length(vB)"), 0);
    EXPECT_EQ(h.Real("vS"), 3);
}

}  // namespace

namespace {

// One byte of a BLOB variable is read and written by its index in braces.
TEST(BlobCommands, TheBytesOfABlobVariableAreReachedByIndex)
{
    interp_test::Harness h;
    ASSERT_EQ(h.Run("Declare blob(vB)\nSet blob length(vB;5;65)\nvX:=vB{3}\nvB{0}:=66\nvFirst:=vB{0}\n"
                    "vText:=Blob to text(vB;3)"),
              0);
    EXPECT_EQ(h.Real("vX"), 65);
    EXPECT_EQ(h.Real("vFirst"), 66);
    EXPECT_EQ(h.Text("vText"), "BAAAA");
    // In a method of its own (run line by line), and past the end.
    h.AddMethod("bytes", "Declare blob($b)\nSet blob length($b;2;7)\n$b{1}:=256+9\n$0:=$b{0}*100+$b{1}");
    ASSERT_EQ(h.Run("vY:=bytes"), 0);
    EXPECT_EQ(h.Real("vY"), 709);
    EXPECT_EQ(h.Run("vZ:=vB{5}"), 53);
    EXPECT_EQ(h.Run("vB{5}:=1"), 53);
}

}  // namespace
