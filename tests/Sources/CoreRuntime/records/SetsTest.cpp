// Sets and named selections from method text on a real engine base: sets
// made, filled, combined and used, their error numbers, set files written
// byte-exactly and read back (and refused when damaged), named selections
// kept and used.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "../support/DataFixture.h"

namespace {

// The tests drive set and named selection commands through method text, and compare set files byte
// by byte with what the commands write and accept. Sets, selections and variables stay in the
// process between two Runs, so a set made by one script can be used by the next.
class SetsInMethods : public datatest::DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        AddClient("Ann", 1, 10);
        AddClient("Bob", 2, 20);
        AddClient("Cid", 3, 30);
    }
    int Run(const std::string& inText) { return fHarness->Run(inText); }
    double Real(const char* inName) { return fHarness->Real(inName); }
    std::string Path(const char* inName) { return fDir + "/" + inName; }
    // A file that cannot be opened gives an empty vector, which the test of a set that does not
    // exist relies on.
    std::vector<uint8_t> Bytes(const std::string& inPath)
    {
        std::ifstream in(inPath, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Truncating matters because the damaged cases reuse one file name: a short case must not keep
    // the tail of a longer one.
    void Write(const std::string& inPath, const std::vector<uint8_t>& inBytes)
    {
        std::ofstream out(inPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(inBytes.data()), std::streamsize(inBytes.size()));
    }
    // Reads a file into the set named back and returns the error number. Counting a missing set
    // raises nothing, so a non-zero result comes from the read itself.
    int LoadSet(const std::string& inPath)
    {
        return Run("Read set file([Clients];\"back\";\"" + inPath + "\")\nvOK:=OK\nvCount:=Records in set(\"back\")\n");
    }
};

TEST_F(SetsInMethods, MakeFillCombineAndUse)
{
    // The first record, Ann, goes into one, so rest is Bob and Cid; their union has 3 records and
    // their intersection none. Using rest as the selection makes Bob current, and this is the
    // record removed from the copy, which leaves 1. Moving that removal before the Use line would
    // aim it at Ann, who is not in the copy.
    ASSERT_EQ(Run("Select all records([Clients])\n"
                  "Make set([Clients];\"all\")\n"
                  "Go to first record([Clients])\n"
                  "Make empty set([Clients];\"one\")\n"
                  "Add record to set([Clients];\"one\")\n"
                  "vIn:=Is in set(\"one\")\n"
                  "Set difference(\"all\";\"one\";\"rest\")\n"
                  "Set union(\"one\";\"rest\";\"u\")\n"
                  "Set intersection(\"one\";\"rest\";\"i\")\n"
                  "vAll:=Records in set(\"all\")\n"
                  "vRest:=Records in set(\"rest\")\n"
                  "vU:=Records in set(\"u\")\n"
                  "vI:=Records in set(\"i\")\n"
                  "Use set as selection(\"rest\")\n"
                  "vSel:=Records in selection([Clients])\n"
                  "vFirst:=[Clients]Name\n"
                  "Duplicate set(\"rest\";\"copy\")\n"
                  "Remove record from set([Clients];\"copy\")\n"
                  "vCopy:=Records in set(\"copy\")\n"
                  "vMissing:=Records in set(\"nothing\")\n"),
              0);
    EXPECT_TRUE(fHarness->Bool("vIn"));
    EXPECT_EQ(Real("vAll"), 3);
    EXPECT_EQ(Real("vRest"), 2);
    EXPECT_EQ(Real("vU"), 3);
    EXPECT_EQ(Real("vI"), 0);
    EXPECT_EQ(Real("vSel"), 2);
    EXPECT_EQ(fHarness->Text("vFirst"), "Bob");
    EXPECT_EQ(Real("vCopy"), 1);
    EXPECT_EQ(Real("vMissing"), 0);   // counting a set that does not exist raises nothing
}

TEST_F(SetsInMethods, ErrorNumbers)
{
    ASSERT_EQ(Run("Make empty set([Clients];\"c\")\nMake empty set([Orders];\"o\")\n"), 0);
    // Error 39 means that a set does not exist, 35 that the two sets belong to different tables.
    // Both existing sets are empty, so the 35 depends on their tables and not on their contents.
    const struct {
        const char* fLine;
        int fError;
    } kCases[] = {
        {"vIn:=Is in set(\"nope\")", 39},
        {"Set union(\"c\";\"nope\";\"r\")", 39},
        {"Set union(\"c\";\"o\";\"r\")", 35},
        {"Use set as selection(\"nope\")", 39},
        {"Drop set(\"nope\")", 0},   // deleting what does not exist is no error
        {"Drop set", 0},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(Run(std::string(c.fLine) + "\n"), c.fError) << c.fLine;
}

TEST_F(SetsInMethods, SetFileIsWrittenByteExactlyAndReadBack)
{
    const std::string path = Path("s.set");
    // Moving on to the second record makes the record number in the file that of Bob, not merely
    // that of the first record.
    ASSERT_EQ(Run("Select all records([Clients])\nGo to first record([Clients])\nGo to next record([Clients])\n"
                  "Make set([Clients];\"all\")\n"
                  "Write set file(\"all\";\"" + path + "\")\nvOK:=OK\n"),
              0);
    EXPECT_EQ(Real("vOK"), 1);
    const std::vector<uint8_t> bytes = Bytes(path);
    // The fixed part is 16 bytes of header and 4 of bit count. The slices and the copy below read
    // that far, so a shorter file must stop the test here.
    ASSERT_GE(bytes.size(), 20u);
    // The current record (big-endian), a zero bit count, the tag of a
    // little-endian writer, version 1 and a reserved word, then the set.
    int32_t current = -1;
    // The current record has not moved since the file was written, so its number can still be
    // compared with the header.
    ASSERT_EQ(Run("vRec:=Record number([Clients])\n"), 0);
    current = int32_t(Real("vRec"));
    const std::vector<uint8_t> head = {uint8_t(current >> 24), uint8_t(current >> 16), uint8_t(current >> 8),
                                       uint8_t(current), 0, 0, 0, 0, '7', '0', 'Z', '8', 1, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16), head);
    ASSERT_EQ(LoadSet(path), 0);
    EXPECT_EQ(Real("vOK"), 1);
    EXPECT_EQ(Real("vCount"), 3);

    // The same set written big-endian is read swapped.
    std::vector<uint8_t> big(bytes.begin(), bytes.begin() + 8);
    // The first 8 bytes are taken over unchanged, since the record number is big-endian in both
    // forms and the other four are zero. From the tag on, each value has its bytes reversed.
    big.insert(big.end(), {'8', 'Z', '0', '7', 0, 1, 0, 0});
    const uint8_t* body = bytes.data() + 16;
    for (size_t i = 0; i < 4; ++i)
        big.push_back(body[3 - i]);   // the bit count
    // The count is copied in the machine's own byte order, which matches the file only on a
    // little-endian machine.
    int32_t bitCount = 0;
    std::memcpy(&bitCount, body, 4);
    // With a bit count of 64, for example, the file has 16 + 4 + 8 + 2 = 30 bytes. The check also
    // keeps the word loop and the table number within the data.
    ASSERT_EQ(bytes.size(), 16 + 4 + size_t(bitCount / 8) + 2);   // the words, then the table number
    // The bits are stored in 64-bit words, so they are reversed 8 bytes at a time: for word 0,
    // body[11] comes first and body[4] last.
    for (size_t w = 0; w < size_t(bitCount / 64); ++w)
        for (size_t i = 0; i < 8; ++i)
            big.push_back(body[4 + 8 * w + 7 - i]);
    // The table number is the last item, directly after the words: at body + 12 when there are 64
    // bits.
    const uint8_t* table = body + 4 + bitCount / 8;
    EXPECT_EQ(table[0] | (table[1] << 8), kClients);
    big.push_back(table[1]);
    big.push_back(table[0]);
    Write(Path("big.set"), big);
    ASSERT_EQ(LoadSet(Path("big.set")), 0);
    EXPECT_EQ(Real("vCount"), 3);
    // A file of an older writer, without the table number, is still read.
    Write(Path("older.set"), std::vector<uint8_t>(bytes.begin(), bytes.end() - 2));
    ASSERT_EQ(LoadSet(Path("older.set")), 0);
    EXPECT_EQ(Real("vOK"), 1);
    EXPECT_EQ(Real("vCount"), 3);

    // A 10-byte file whose bit count is 0 is an empty set.
    Write(Path("ten.set"), {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(LoadSet(Path("ten.set")), 0);
    EXPECT_EQ(Real("vOK"), 1);
    // The set named back held 3 records from the load before, so a count of 0 also shows that
    // reading replaces an existing set.
    EXPECT_EQ(Real("vCount"), 0);
}

TEST_F(SetsInMethods, DamagedSetFilesAreRefused)
{
    const std::string path = Path("s.set");
    ASSERT_EQ(Run("Select all records([Clients])\nMake set([Clients];\"all\")\n"
                  "Write set file(\"all\";\"" + path + "\")\n"),
              0);
    const std::vector<uint8_t> good = Bytes(path);
    std::vector<uint8_t> version = good;
    // Byte 12 is the low byte of the little-endian version number, so the file now claims version
    // 2. It gets an error number of its own.
    version[12] = 2;
    std::vector<uint8_t> tag = good;
    // Byte 9 lies inside the four-byte tag, so the tag matches neither byte order.
    tag[9] = 'X';
    // The first cut removes 3 bytes because removing just the 2 of the table number gives the
    // older form, which is accepted; the third byte belongs to the set's words. The last case
    // claims 64 bits, which need 8 bytes, and has only one.
    const struct {
        const char* fName;
        std::vector<uint8_t> fBytes;
        int fError;
    } kCases[] = {
        {"cut in the set", std::vector<uint8_t>(good.begin(), good.end() - 3), -1},
        {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 6), -1},
        {"version 2", version, -2},
        {"unknown tag", tag, -1},
        {"legacy table shorter than its count", {0, 0, 0, 1, 0, 0, 0, 64, 0xFF}, -1},
    };
    for (const auto& c : kCases) {
        Write(Path("bad.set"), c.fBytes);
        EXPECT_EQ(LoadSet(Path("bad.set")), c.fError) << c.fName;
        EXPECT_EQ(Real("vOK"), 0) << c.fName;
    }
    // A set file of another table is refused, and no set is made.
    ASSERT_EQ(Run("Select all records([Orders])\nMake set([Orders];\"orders\")\n"
                  "Write set file(\"orders\";\"" + Path("orders.set") + "\")\n"),
              0);
    EXPECT_EQ(LoadSet(Path("orders.set")), -1);
    EXPECT_EQ(Real("vOK"), 0);
    // No load in this test has succeeded so far, so a set named back must not exist, not even a
    // partly filled one.
    EXPECT_EQ(Run("vIn:=Is in set(\"back\")\n"), 39);
    // Nothing written for a set that does not exist, and OK 1; a missing
    // file reads as OK 0 without error.
    ASSERT_EQ(Run("Write set file(\"nope\";\"" + Path("none.set") + "\")\nvOK:=OK\n"), 0);
    EXPECT_EQ(Real("vOK"), 1);
    // This holds for a missing file and for an empty one alike, so it checks that no bytes were
    // written.
    EXPECT_TRUE(Bytes(Path("none.set")).empty());
    EXPECT_EQ(LoadSet(Path("none.set")), 0);
    EXPECT_EQ(Real("vOK"), 0);
}

TEST_F(SetsInMethods, EachNewProcessStartsWithoutTheSetsOfEndedOnes)
{
    // The sets and named selections of a process end with it: a process
    // started after it (whose contexts may take the same memory) has none.
    for (int round = 0; round < 8; ++round) {
        // Both checks come before the sets are made, so from the second round on they look for
        // what the previous process left. Repeating the round gives memory several chances to be
        // reused.
        EXPECT_EQ(Run("vIn:=Is in set(\"mine\")\n"), 39) << round;
        EXPECT_NE(Run("Use named selection(\"picked\")\n"), 0) << round;
        ASSERT_EQ(Run("Select all records([Clients])\nMake set([Clients];\"mine\")\n"
                      "Copy named selection([Clients];\"picked\")\n"),
                  0);
        // The order matters: the context is detached while the process object still exists, then
        // the object is released and the harness replaced. The new harness needs the tables again
        // before method text can refer to them. The database and the engine stay the same, so the
        // client records remain and only the state of the process is new.
        db_AttachBaseContext(&fHarness->Context(), nullptr);
        fProcess = nullptr;
        fHarness = std::make_unique<interp_test::Harness>();
        fHarness->SetTables(fDatabase.Get());
        fProcess = ovak::VRefPtr<VDBBaseContext_db8z>(new VDBBaseContext_db8z(fDatabase.Get(), fEngine.Get()), false);
        db_AttachBaseContext(&fHarness->Context(), fProcess.Get());
    }
}

TEST_F(SetsInMethods, NamedSelectionsAndReduce)
{
    // Copying keeps the current selection, while moving empties it. Reducing to 1 keeps the first
    // record, Ann, and using ns brings back all 3, so the stored copy is independent of the
    // reduction. Clearing ns at the end leaves moved alone and prepares the last check.
    ASSERT_EQ(Run("Select all records([Clients])\n"
                  "Copy named selection([Clients];\"ns\")\n"
                  "Reduce selection([Clients];1)\n"
                  "vReduced:=Records in selection([Clients])\n"
                  "vName:=[Clients]Name\n"
                  "Use named selection(\"ns\")\n"
                  "vBack:=Records in selection([Clients])\n"
                  "Move to named selection([Clients];\"moved\")\n"
                  "vEmptied:=Records in selection([Clients])\n"
                  "Use named selection(\"moved\")\n"
                  "vMoved:=Records in selection([Clients])\n"
                  "Clear named selection(\"ns\")\n"),
              0);
    EXPECT_EQ(Real("vReduced"), 1);
    EXPECT_EQ(fHarness->Text("vName"), "Ann");
    EXPECT_EQ(Real("vBack"), 3);
    EXPECT_EQ(Real("vEmptied"), 0);
    EXPECT_EQ(Real("vMoved"), 3);
    // A cleared name must raise an error; the test leaves open which number it is.
    EXPECT_NE(Run("Use named selection(\"ns\")\n"), 0);
}

}  // namespace
