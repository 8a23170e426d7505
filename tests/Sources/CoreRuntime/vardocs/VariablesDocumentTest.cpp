// Variables documents as method lines: the bytes written for each kind
// (compared as hex), reading them back in order up to the end entry, and
// documents that are cut short or claim more bytes than they hold.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "platform/core/VError.h"
#include "values/context/VLanguageErrors.h"

using interp_test::Harness;
using namespace ovak;

namespace {

// Gives each test an empty directory and the means to look at documents from outside the language.
// P makes the path for C++ code and Q the same path in quotes for a method line; Hex and WriteHex
// go round the commands, so a mistake made alike in writing and reading cannot hide.
class VariablesDocuments : public ::testing::Test {
protected:
    void SetUp() override
    {
        fDir = std::filesystem::temp_directory_path() / ("vardocs-" + std::to_string(::getpid()));
        // Removes what an interrupted run with the same process number may have left, so that no
        // test reads an old document.
        std::filesystem::remove_all(fDir);
        std::filesystem::create_directories(fDir);
    }
    void TearDown() override { std::filesystem::remove_all(fDir); }
    std::string P(const std::string& inName) const { return (fDir / inName).string(); }
    std::string Q(const std::string& inName) const { return "\"" + P(inName) + "\""; }
    std::string Hex(const std::string& inName) const
    {
        std::ifstream in(P(inName), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::string out;
        // Room for exactly a space, two digits and the closing zero.
        char buf[4];
        for (size_t i = 0; i < bytes.size(); ++i) {
            // The cast to uint8_t comes first because char may be signed: 0x89 would otherwise
            // widen to a negative number and print as FFFFFF89, cut by the buffer.
            std::snprintf(buf, sizeof buf, i == 0 ? "%02X" : " %02X", unsigned(uint8_t(bytes[i])));
            out += buf;
        }
        return out;
    }
    void WriteHex(const std::string& inName, const std::vector<uint8_t>& inBytes) const
    {
        // The temporary stream closes the file at the end of the statement. An empty list still
        // creates the document, with no bytes, which the "empty" case needs.
        std::ofstream(P(inName), std::ios::binary).write(reinterpret_cast<const char*>(inBytes.data()),
                                                          std::streamsize(inBytes.size()));
    }
    static std::vector<int> Errors(Harness& h)
    {
        std::vector<int> out;
        for (const auto& e : h.Context().GetLastErrors())
            if (ErrorComponent(e->GetError()) == kLanguageRuntimeComponent)
                out.push_back(LanguageErrorNumber(e->GetError()));
        return out;
    }
    std::filesystem::path fDir;
};

TEST_F(VariablesDocuments, BytesOfEachKind)
{
    // An entry is a two-byte kind and then the value; 05 00 ends the document. Numbers have the
    // high byte first: 258 is 00 00 01 02, the time 01:00:01 is 3601 seconds or 0E 11, and the
    // year 2024 is 07 E8. Texts and BLOBs carry a four-byte length, which for a text counts UTF-16
    // units; the units themselves have the low byte first.
    const struct {
        const char* fSetUp;
        const char* fHex;
    } cases[] = {
        {"Declare longint(vA)\nvA:=258\nvB:=True", "09 00 00 00 01 02 06 00 01 00 05 00"},
        {"vA:=\"abc\"", "21 00 00 00 00 03 00 61 00 62 00 63 05 00"},
        {"vA:=1", "01 00 FF 3F 00 80 00 00 00 00 00 00 05 00"},
        {"Declare time(vA)\nvA:=?01:00:01?", "0B 00 00 00 0E 11 05 00"},
        {"Declare blob(vA)\nLong to blob(16909060;vA;1)", "1E 00 00 00 00 04 01 02 03 04 05 00"},
        {"Declare date(vA)\nvA:=!2024-03-05!", "04 00 00 05 00 03 07 E8 05 00"},
    };
    for (const auto& c : cases) {
        Harness h;
        // A case that sets vB sends it as the second variable, which shows that entries follow
        // each other without padding.
        const bool two = std::string(c.fSetUp).find("vB") != std::string::npos;
        ASSERT_EQ(h.Run(std::string(c.fSetUp) + "\nSend variables to document(" + Q("v.var") + ";vA" + (two ? ";vB" : "") +
                        ")\nvOK:=OK"),
                  0)
            << c.fSetUp;
        EXPECT_EQ(h.Real("vOK"), 1) << c.fSetUp;
        EXPECT_EQ(Hex("v.var"), c.fHex) << c.fSetUp;
    }
    Harness h;
    // With no variable to send, the document is still made and holds the end entry alone.
    ASSERT_EQ(h.Run("Send variables to document(" + Q("none.var") + ")"), 0);
    EXPECT_EQ(Hex("none.var"), "05 00");
}

TEST_F(VariablesDocuments, ReadBackInOrderUpToTheEnd)
{
    Harness h;
    ASSERT_EQ(h.Run("Declare longint(vL)\nvL:=258\nvB:=True\nvT:=\"héllo\"\nDeclare blob(vX)\n"
                    "Text to blob(\"zz\";vX;3)\nvO:=Json parse(\"{\\\"a\\\":1,\\\"b\\\":\\\"two\\\"}\")\nvC:=Json parse(\"[1,2,3]\")\n"
                    "vR:=-0.1\nSend variables to document(" + Q("all.var") + ";vL;vB;vT;vX;vO;vC;vR)"),
              0);
    // The receiving variables start with values other than the sent ones, so a variable that was
    // not read cannot pass the checks.
    ASSERT_EQ(h.Run("vL2:=0\nvB2:=False\nvT2:=\"\"\nDeclare blob(vX2)\nvKeep:=\"keep\"\nvO2:=Null\nvC2:=Null\nvR2:=0"), 0);
    // Eight variables are given for seven stored values, so the reading meets the end entry when
    // it comes to vKeep.
    ASSERT_EQ(h.Run("Receive variables from document(" + Q("all.var") + ";vL2;vB2;vT2;vX2;vO2;vC2;vR2;vKeep)"), 0);
    // OK is copied first, before the other commands of this method can change it.
    ASSERT_EQ(h.Run("vOK:=OK\nvA:=Json stringify(vO2)\nvN:=Json stringify(vC2)\nvXT:=Blob to text(vX2;3)\nvSame:=(vR2=vR)"),
              0);
    // Running out of values before running out of variables is no failure.
    EXPECT_EQ(h.Real("vOK"), 1);
    EXPECT_EQ(h.Real("vL2"), 258);
    EXPECT_TRUE(h.Bool("vB2"));
    EXPECT_EQ(h.Text("vT2"), "héllo");
    EXPECT_EQ(h.Text("vXT"), "zz");
    EXPECT_EQ(h.Text("vA"), "{\"a\":1,\"b\":\"two\"}");
    EXPECT_EQ(h.Text("vN"), "[1,2,3]");
    EXPECT_TRUE(h.Bool("vSame"));
    EXPECT_EQ(h.Text("vKeep"), "keep");   // the end entry came first
}

TEST_F(VariablesDocuments, CutOrLyingDocumentsRaiseMinusOne)
{
    // The first cases stop within an entry or before any; the others claim more than follows. The
    // BLOB claims 0x7FFFFFF0 bytes and has one; the text claims 0x1000 units, which is 8192 bytes,
    // and has two. Twice 0xFFFFFFFF no longer fits in 32 bits, so the last case checks that the
    // size is not worked out in a way that wraps to a smaller one.
    const struct {
        const char* fWhat;
        std::vector<uint8_t> fBytes;
    } cases[] = {
        {"cut in a longint", {0x09, 0x00, 0x00, 0x01}},
        {"cut in a header", {0x09}},
        {"empty", {}},
        {"a BLOB claiming 2 GB", {0x1E, 0x00, 0x7F, 0xFF, 0xFF, 0xF0, 0x01}},
        {"a text claiming more units than bytes", {0x21, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x61}},
        {"an object claiming more than the document", {0x26, 0x00, 0x00, 0x00, 0x01, 0x00, 0x05, 0x00}},
        {"a text of 0xFFFFFFFF units", {0x21, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) {
        WriteHex("bad.var", c.fBytes);
        Harness h;
        (void)h.Run("vA:=0\nReceive variables from document(" + Q("bad.var") + ";vA)");
        EXPECT_EQ(h.Real("OK"), 0) << c.fWhat;
        // Exactly one error is expected, so a document that is cut short must not be reported
        // twice.
        EXPECT_EQ(Errors(h), std::vector<int>{-1}) << c.fWhat;
    }
    // A missing document: OK false without an error.
    Harness h;
    // The run itself must return 0 here, unlike the damaged documents, whose return value is not
    // looked at.
    ASSERT_EQ(h.Run("Receive variables from document(" + Q("missing.var") + ";vA)\nvOK:=OK"), 0);
    EXPECT_EQ(h.Real("vOK"), 0);
}

// A picture keeps its bytes through a document: read into a picture
// variable and sent again, the document is the same; an empty picture is
// written with length 0.
TEST_F(VariablesDocuments, PicturesKeepTheirBytes)
{
    // One picture entry with the length 00 00 00 04, its four bytes and the end entry.
    WriteHex("pic.var", {0x0A, 0x00, 0x00, 0x00, 0x00, 0x04, 0x89, 0x50, 0x4E, 0x47, 0x05, 0x00});
    Harness h;
    // The picture is sent to a second document, so the comparison below cannot be met by the input
    // file. vOK keeps the result of the reading before the sending sets OK again.
    ASSERT_EQ(h.Run("Declare picture(vP)\nReceive variables from document(" + Q("pic.var") +
                    ";vP)\nvOK:=OK\nSend variables to document(" + Q("again.var") + ";vP)\nvOK2:=OK"),
              0);
    EXPECT_EQ(h.Real("vOK"), 1);
    EXPECT_EQ(h.Real("vOK2"), 1);
    EXPECT_EQ(h.Kind("vP"), uint8_t(CV_Picture));
    EXPECT_EQ(Hex("again.var"), "0A 00 00 00 00 04 89 50 4E 47 05 00");

    Harness empty;
    ASSERT_EQ(empty.Run("Declare picture(vE)\nSend variables to document(" + Q("empty.var") + ";vE)"), 0);
    EXPECT_EQ(Hex("empty.var"), "0A 00 00 00 00 00 05 00");
}

}  // namespace
