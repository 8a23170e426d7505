// bench-libs: database interpreter language values platform_engine platform_mac platform_ipc platform_core toolbox PkgConfig::SQLITE3
// Legacy packed records decoded into engine records: 100,000 records of
// twelve fields (two each of alpha, text, real, date, longint and BLOB), in
// the machine's byte order and big-endian, against the same values
// unpacked from the current packed form (marker 2) in the same run. Goal:
// at most 1.3 times the current form's time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "database/VDBPackedRecord.h"
#include "database/conversion/Legacy8ZRecord.h"
#include "platform/core/VBlob.h"
#include "platform/core/VError.h"
#include "platform/core/VMemoryBuffer.h"
#include "platform/core/VTime.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "platform/mac/X80Real.h"

using namespace ovak;

namespace {

// Builds 100,000 deterministic records in memory as little-endian, big-endian and current blocks,
// then times unpacking each set into fresh engine records. ValuesOf derives the values from the
// index, LegacyBlock feeds them to a LegacyWriter, and the Fixture gets the current form by
// unpacking the little-endian block and packing the record again. The three benchmarks share that
// one Fixture and the same Decode loop, so they differ only in the blocks they read.
constexpr int kRecords = 100000;

// One legacy record written field by field in the asked byte order.
class LegacyWriter {
public:
    explicit LegacyWriter(bool inBig) : fBig(inBig) {}
    void Alpha(const std::string& inText)
    {
        // One length byte precedes the characters, so the text can have at most 255 of them.
        std::vector<uint8_t> v(1, uint8_t(inText.size()));
        v.insert(v.end(), inText.begin(), inText.end());
        Fixed(kLegacy_Alpha, v);
    }
    void Real(double inValue)
    {
        extended80 x;
        dtox80(&inValue, &x);
        std::vector<uint8_t> v(x.fBytes, x.fBytes + 10);
        // Big-endian reals are made by swapping the two bytes of each of the five 16-bit words;
        // the order of the words stays as dtox80 left it.
        if (fBig)
            for (size_t w = 0; w < 10; w += 2)
                std::swap(v[w], v[w + 1]);
        Fixed(kLegacy_Real, v);
    }
    void Date(int16_t inDay, int16_t inMonth, int16_t inYear)
    {
        std::vector<uint8_t> v = Int(inDay, 2);
        Append(v, Int(inMonth, 2));
        Append(v, Int(inYear, 2));
        Fixed(kLegacy_Date, v);
    }
    void Longint(int32_t inValue) { Fixed(kLegacy_Longint, Int(inValue, 4)); }
    void Variable(uint8_t inType, const std::string& inBytes)
    {
        // A variable value gets flag 1 and offset 0, and its bytes go to a separate area behind a
        // four-byte length. With no offset to go by, only the order of the entries tells which
        // bytes belong to which field.
        fEntries.push_back({inType, 1, 0});
        Append(fVar, Int(int32_t(inBytes.size()), 4));
        fVar.insert(fVar.end(), inBytes.begin(), inBytes.end());
    }
    std::vector<uint8_t> Build() const
    {
        // The header takes 8 bytes: the number 1, the size of the fixed part, the number of
        // entries, a byte telling whether variable data follows, and a zero. Each entry adds 4
        // bytes, so with twelve fields the fixed part starts at byte 56, and the variable part
        // follows it directly.
        std::vector<uint8_t> out = Int(1, 2);
        // The size is written as a signed 16-bit number, so the fixed part must stay within 32,767
        // bytes. The records here need at most 60.
        Append(out, Int(int16_t(fFixed.size()), 2));
        Append(out, Int(int16_t(fEntries.size()), 2));
        out.push_back(fVar.empty() ? 0 : 1);
        out.push_back(0);
        for (const auto& e : fEntries) {
            out.push_back(e.fType);
            out.push_back(e.fFlag);
            Append(out, Int(e.fOffset, 2));
        }
        Append(out, fFixed);
        Append(out, fVar);
        return out;
    }

private:
    struct E {
        uint8_t fType, fFlag;
        int16_t fOffset;
    };
    std::vector<uint8_t> Int(int64_t inValue, int inBytes) const
    {
        std::vector<uint8_t> v(static_cast<size_t>(inBytes));
        // The shift works on the unsigned 64-bit value, so negative numbers come out in two's
        // complement. For 0x0102 in two bytes, little-endian gives 02 01 and big-endian 01 02.
        for (int i = 0; i < inBytes; ++i)
            v[size_t(fBig ? inBytes - 1 - i : i)] = uint8_t(uint64_t(inValue) >> (8 * i));
        return v;
    }
    static void Append(std::vector<uint8_t>& ioOut, const std::vector<uint8_t>& inMore)
    {
        ioOut.insert(ioOut.end(), inMore.begin(), inMore.end());
    }
    void Fixed(uint8_t inType, const std::vector<uint8_t>& inValue)
    {
        // The offset is taken before the value is appended, so it points at the value's first
        // byte.
        fEntries.push_back({inType, 0, int16_t(fFixed.size())});
        Append(fFixed, inValue);
        // Padding keeps each fixed value at an even offset. "Name 0" takes 7 bytes with its length
        // byte, so one zero follows and the next value starts at 8.
        if (fFixed.size() % 2 != 0)
            fFixed.push_back(0);
    }
    bool fBig;
    std::vector<E> fEntries;
    std::vector<uint8_t> fFixed, fVar;
};

struct Values {
    std::string fAlpha1, fAlpha2, fText1, fText2, fBlob1, fBlob2;
    double fReal1, fReal2;
    int16_t fDay, fMonth, fYear;
    int32_t fLong1, fLong2;
};

// The same index gives the same values on every run, and the remainders vary the lengths between
// records. Index 100 gives "City 3", a second text of 80 letters "w", the reals 125 and -12.5, the
// date 17/5/2000, and the longints 100 and -300.
Values ValuesOf(int inIndex)
{
    Values v;
    v.fAlpha1 = "Name " + std::to_string(inIndex);
    v.fAlpha2 = "City " + std::to_string(inIndex % 97);
    v.fText1 = "A note about record " + std::to_string(inIndex) + "\rwith a second line";
    v.fText2 = std::string(40 + inIndex % 60, char('a' + inIndex % 26));
    v.fBlob1 = std::string(16, char(inIndex & 0xFF));
    v.fBlob2 = std::string(64 + inIndex % 32, '\x5A');
    v.fReal1 = inIndex * 1.25;
    v.fReal2 = -inIndex / 8.0;
    // Days stop at 28, so every combination with a month and year is a real date, also in the
    // following year that LegacyBlock uses for the second date.
    v.fDay = int16_t(1 + inIndex % 28);
    v.fMonth = int16_t(1 + inIndex % 12);
    v.fYear = int16_t(1990 + inIndex % 30);
    v.fLong1 = inIndex;
    v.fLong2 = -inIndex * 3;
    return v;
}

// Entries carry a type but no field name, so the calls follow the column order of the table that
// the Fixture creates. Adding or moving a field means changing both places.
std::vector<uint8_t> LegacyBlock(const Values& inValues, bool inBig)
{
    LegacyWriter w(inBig);
    w.Alpha(inValues.fAlpha1);
    w.Alpha(inValues.fAlpha2);
    w.Variable(kLegacy_Text, inValues.fText1);
    w.Variable(kLegacy_Text, inValues.fText2);
    w.Real(inValues.fReal1);
    w.Real(inValues.fReal2);
    w.Date(inValues.fDay, inValues.fMonth, inValues.fYear);
    w.Date(inValues.fDay, inValues.fMonth, int16_t(inValues.fYear + 1));
    w.Longint(inValues.fLong1);
    w.Longint(inValues.fLong2);
    w.Variable(kLegacy_Blob, inValues.fBlob1);
    w.Variable(kLegacy_Blob, inValues.fBlob2);
    return w.Build();
}

DB8ZFieldDef Def(const char* inName, int16_t inType, int32_t inLength = 0)
{
    DB8ZFieldDef d;
    d.fName = VString(inName);
    d.fType = inType;
    d.fLimitingLength = inLength;
    return d;
}

// An engine base with the table of twelve fields and the blocks of every
// record in the three forms.
class Fixture {
public:
    Fixture()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench_legacy_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        fDir = pattern;
        VError err = VE_OK;
        fBase = VRefPtr<CDB8ZBase>(CDB8ZManager::Get()->CreateBase(VString((fDir + "/s.8zb").c_str()), nullptr, err),
                                   false);
        if (!fBase || fBase->CreateDataFile(VString((fDir + "/d.8zd").c_str())) != VE_OK)
            std::abort();
        fTable = VRefPtr<CDB8ZTable>(
            fBase->CreateTable(VString("Old"),
                               {Def("A1", DB8Z_String, 40), Def("A2", DB8Z_String, 40), Def("X1", DB8Z_Text),
                                Def("X2", DB8Z_Text), Def("R1", DB8Z_Real), Def("R2", DB8Z_Real), Def("D1", DB8Z_Time),
                                Def("D2", DB8Z_Time), Def("L1", DB8Z_Long), Def("L2", DB8Z_Long), Def("B1", DB8Z_Blob),
                                Def("B2", DB8Z_Blob)},
                               err),
            false);
        fContext = VRefPtr<CDB8ZBaseContext>(fBase->NewContext(), false);
        if (!fTable || !fContext)
            std::abort();
        fLittle.reserve(kRecords);
        fBig.reserve(kRecords);
        fCurrent.reserve(kRecords);
        // No record made here is saved; each one only serves to convert a block, and the table
        // stays empty.
        for (int i = 0; i < kRecords; ++i) {
            const Values v = ValuesOf(i);
            fLittle.push_back(LegacyBlock(v, false));
            fBig.push_back(LegacyBlock(v, true));
            // The current form of the same values: the legacy block stored
            // into a record, packed again.
            VRefPtr<CDB8ZRecord> record = NewRecord();
            uint8_t kind = 0;
            // The current blocks come from the decoder being measured, so a refused legacy block
            // stops the program before any timing starts.
            if (db_UnpackIntoDB8ZRecord(record.Get(), fLittle.back().data(), fLittle.back().size(), &kind) != 0)
                std::abort();
            VMemoryBuffer<> packed;
            if (db_PackDB8ZRecord(record.Get(), packed) != 0)
                std::abort();
            const uint8_t* bytes = static_cast<const uint8_t*>(packed.GetDataPtr());
            // The bytes are copied out because the packed buffer lasts only for this turn of the
            // loop.
            fCurrent.emplace_back(bytes, bytes + packed.GetDataSize());
        }
    }
    ~Fixture()
    {
        // The context and the table are let go before their base is closed, and the directory is
        // removed last, when the files in it are no longer in use.
        fContext = nullptr;
        fTable = nullptr;
        if (fBase)
            fBase->Close();
        fBase = nullptr;
        std::error_code ec;
        std::filesystem::remove_all(fDir, ec);
    }
    VRefPtr<CDB8ZRecord> NewRecord()
    {
        VError err = VE_OK;
        return VRefPtr<CDB8ZRecord>(fTable->NewRecord(fContext.Get(), err), false);
    }

    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZTable> fTable;
    VRefPtr<CDB8ZBaseContext> fContext;
    std::vector<std::vector<uint8_t>> fLittle, fBig, fCurrent;
};

Fixture& Shared()
{
    // Built on the first call and then reused, so the costly preparation of 100,000 records in
    // three forms happens once.
    static Fixture* sFixture = new Fixture;
    return *sFixture;
}

// Creating the engine record is part of the measured time, equally for all three forms, so the
// difference between two results comes from unpacking alone. That fixed share also pulls their
// ratio towards 1.
void Decode(benchmark::State& ioState, const std::vector<std::vector<uint8_t>>& inBlocks)
{
    Fixture& f = Shared();
    for (auto _ : ioState) {
        for (const std::vector<uint8_t>& block : inBlocks) {
            VRefPtr<CDB8ZRecord> record = f.NewRecord();
            uint8_t kind = 0;
            if (db_UnpackIntoDB8ZRecord(record.Get(), block.data(), block.size(), &kind) != 0)
                ioState.SkipWithError("a block was refused");
            benchmark::DoNotOptimize(record.Get());
        }
    }
    // Counts blocks rather than passes, so the framework reports records per second.
    ioState.SetItemsProcessed(int64_t(ioState.iterations()) * int64_t(inBlocks.size()));
}

// The argument calls Shared before Decode enters its timed loop, which keeps the building of the
// Fixture out of the measurement.
void BM_CurrentPacked_Unpack(benchmark::State& ioState) { Decode(ioState, Shared().fCurrent); }
void BM_LegacyRecords_LittleEndian(benchmark::State& ioState) { Decode(ioState, Shared().fLittle); }
void BM_LegacyRecords_BigEndian(benchmark::State& ioState) { Decode(ioState, Shared().fBig); }

}   // namespace

BENCHMARK(BM_CurrentPacked_Unpack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LegacyRecords_LittleEndian)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LegacyRecords_BigEndian)->Unit(benchmark::kMillisecond);
