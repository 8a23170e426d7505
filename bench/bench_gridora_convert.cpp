// bench-libs: areas_gridora plugins coreruntime opening database interpreter language values platform_gui platform_graphics platform_mac platform_core toolbox
// Converting a document of the older spreadsheet plug-in: a synthetic
// document of 100,000 cells (numbers, strings and 10,000 formulas of two
// references) through the converter, against a plain reader of the same
// fields with memcpy that builds the same tree with nlohmann-json, in the
// same run (goal: at most 2 times the anchor). Each side runs once untimed
// first, so that both are measured on a heap already grown. The counter
// "workOverBlob" is the converter's peak of live heap bytes beyond the
// output object it leaves, over the BLOB's size (goal: at most 3).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../tests/areas/gridora/GridoraDocWriter.h"
#include "areas/gridora/detail/VGridoraConverter.h"
#include "platform/gui/VCellView.h"
#include "platform/core/VRefPtr.h"

// Live heap bytes and their peak, counted by the program's allocation
// functions (malloc underneath: the compiler, seeing a free of what a
// new-expression made once these are inlined, would warn of a mismatch).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace heapcount {
// Both counters are initialized at compile time, so they are ready for allocations made by other
// static objects before main.
std::atomic<int64_t> sLive{0};
std::atomic<int64_t> sPeak{0};
}   // namespace heapcount

// Replaces the allocation of the whole program, and both benchmarks pay the same extra cost for
// the counting. Memory that a library takes directly from malloc is not seen.
void* operator new(size_t inSize)
{
    // malloc may answer a size of 0 with null, which would look like a failure here; operator new
    // has to return a real pointer.
    void* p = std::malloc(inSize == 0 ? 1 : inSize);
    if (p == nullptr)
        throw std::bad_alloc();
    // Counts the block's usable size, which may be above the size asked for. Operator delete can
    // ask for the same number again, so the sum balances without a header of its own.
    const int64_t live = heapcount::sLive += int64_t(malloc_usable_size(p));
    int64_t peak = heapcount::sPeak.load();
    // A failed exchange loads the current peak into the variable peak, so the loop ends once the
    // new value is stored or another thread has stored one at least as high.
    while (live > peak && !heapcount::sPeak.compare_exchange_weak(peak, live)) {
    }
    return p;
}
// The array and nothrow forms all lead to the one function above, so a block is counted once.
void* operator new[](size_t inSize) { return operator new(inSize); }
void* operator new(size_t inSize, const std::nothrow_t&) noexcept
{
    try {
        return operator new(inSize);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t inSize, const std::nothrow_t&) noexcept { return operator new(inSize, std::nothrow); }
void operator delete(void* inPtr) noexcept
{
    if (inPtr == nullptr)
        return;
    // The size has to be read before the block is freed.
    heapcount::sLive -= int64_t(malloc_usable_size(inPtr));
    std::free(inPtr);
}
void operator delete[](void* inPtr) noexcept { operator delete(inPtr); }
// The size passed in is ignored, since the usable size is what was counted.
void operator delete(void* inPtr, size_t) noexcept { operator delete(inPtr); }
void operator delete[](void* inPtr, size_t) noexcept { operator delete(inPtr); }

using namespace ovak;
using gridora_test::DocWriter;
using gridora_test::TokenWriter;

namespace {

// 100 columns by 1000 rows make the 100,000 cells; the ten columns divisible by 10 give the 10,000
// formulas.
constexpr int kColumns = 100;
constexpr int kRows = 1000;

// Built at the first call and then shared by both benchmarks, which call it ahead of their timed
// loops.
const std::vector<uint8_t>& Document()
{
    static const std::vector<uint8_t> sBytes = [] {
        // The document is written in the machine's own byte order, which the plain reader needs
        // because it copies numbers without swapping.
        const bool big = std::endian::native == std::endian::big;
        DocWriter d(big);
        d.Long(3).Word(0);
        for (int i = 0; i < 5; ++i)
            d.Text("text");
        d.Date(2009, 3, 7).Long(0).Date(2009, 3, 7).Long(0).Long(kColumns).Long(kRows);
        d.Word(18).Word(40).Long(80).Long(17).Long(0);
        d.Long(0).Long(0).Long(0).Long(0).Long(0);
        d.Long(kColumns * kRows);
        for (int row = 1; row <= kRows; ++row) {
            for (int column = 1; column <= kColumns; ++column) {
                // The cell's length is not known yet, so a 0 holds its place and is patched after
                // the last field. The length counts from this position and includes its own four
                // bytes.
                const int32_t start = d.Pos();
                d.Long(0).Long(column).Long(row);
                if (column % 10 == 0) {
                    TokenWriter t(big);
                    // References are relative to the cell: the formula in column 10 adds columns 9
                    // and 8 of its row. The first formula column is 10, so no reference leaves the
                    // sheet.
                    const int a = t.Ref(-1, 0), plus = t.Op(520), b = t.Ref(-2, 0);
                    t.Operand(a).Operand(b).Operator(plus, 2);
                    const std::vector<uint8_t> block = t.Block();
                    d.Code("FORM").Word(2).Long(0).Long(1).Long(5).Real(column * 1.5);
                    d.Long(int64_t(block.size())).Raw(block);
                } else if (column % 2 == 0) {
                    d.Code("VVAL").Word(1).Long(5).Real(row * 0.25 + column);
                } else {
                    d.Code("VVAL").Word(1).Long(8).Long(0).Text("cell " + std::to_string(row * kColumns + column));
                }
                d.PatchLong(start, d.Pos() - start);
            }
        }
        // Empty sections after the cells, every version word right.
        auto style = [&d] {
            // The style record, written at three places after the cells. The plain reader stops
            // after the last cell, so this and all the empty sections are read by the converter's
            // side alone.
            d.Word(1);
            for (int i = 0; i < 6; ++i)
                d.Byte(2);
            d.Word(0xFFFF).Word(0xFFFF).Long(-1).Long(-1).Word(0xFFFF).Word(255).Word(0xAAA8);
            for (int i = 0; i < 6; ++i)
                d.Long(-1);
            d.Byte(0xFF).Byte(0xFF).Byte(0xFF).Byte(0xA0);
            for (int i = 0; i < 5; ++i)
                d.Word(0xFFFF);
        };
        d.Word(1).Long(0).Word(1).Word(0).Long(0).Word(1).Long(0).Long(0);
        style();
        d.Word(1).Long(0).Word(1).Word(0).Long(0).Word(1).Word(0).Long(0).Word(1).Long(0).Long(0);
        d.Word(1).Word(0).Word(0).Word(0).Word(0).Byte(0).Byte(0).Byte(0).Byte(0).Byte(0);
        d.Long(0).Long(0).Long(0).Long(0).Word(1).Long(0);
        style();
        for (int i = 0; i < 6; ++i)
            d.Long(0);
        d.Word(1).Long(0).Word(1).Word(0).Long(0);
        for (int i = 0; i < 6; ++i)
            d.Byte(0);
        d.Long(0).Long(0);
        for (int i = 0; i < 6; ++i)
            d.Byte(0);
        style();
        d.Long(0).Long(0).Long(0).Long(0);
        return d.Bytes();
    }();
    return sBytes;
}

// The anchor: the same fields read with memcpy into nlohmann-json.
class PlainReader {
public:
    // Keeps only a pointer, so the bytes must outlive the reader.
    PlainReader(const uint8_t* inData, size_t inSize) : fData(inData), fSize(inSize) {}

    template <class T>
    T Get()
    {
        T value{};
        // A read beyond the end gives 0 but still moves the position on. memcpy is used because
        // the fields need not be aligned for their type.
        if (fPos + sizeof(T) <= fSize)
            std::memcpy(&value, fData + fPos, sizeof(T));
        fPos += sizeof(T);
        return value;
    }
    std::string Text()
    {
        // A text is its length, four bytes that are passed over, the characters of 16 bits and two
        // closing bytes; four characters take 4 + 4 + 8 + 2 = 18 bytes. Only the low byte of a
        // character is kept, enough for this document's ASCII texts.
        const int32_t length = Get<int32_t>();
        (void)Get<int32_t>();
        std::string out;
        out.reserve(size_t(length));
        for (int32_t i = 0; i < length; ++i)
            out += char(Get<uint16_t>());
        fPos += 2;
        return out;
    }
    size_t fPos = 0;

    const uint8_t* fData;
    size_t fSize;
};

std::string PlainRef(const uint8_t* inRef, int32_t inColumn, int32_t inRow)
{
    // Reads a column and a row offset and adds the cell's own position: offset -1 seen from column
    // 10 is column 9.
    int32_t c, r;
    std::memcpy(&c, inRef, 4);
    std::memcpy(&r, inRef + 4, 4);
    return VCellView::ColumnNumberToString(inColumn + c).ToStdString() + std::to_string(inRow + r);
}

nlohmann::json PlainConvert(const std::vector<uint8_t>& inBytes)
{
    // Reading starts four bytes into the document, so positions in the reader are four lower than
    // in inBytes; the token pointer below adds them back.
    PlainReader in(inBytes.data() + 4, inBytes.size() - 4);
    nlohmann::json out;
    out["version"] = in.Get<int32_t>();
    (void)in.Get<int16_t>();
    for (const char* key : {"title", "subject", "author", "company", "note"})
        out[key] = in.Text();
    // The two dates of 6 bytes, each with the Long after it.
    in.fPos += 6 + 4 + 6 + 4;
    const int32_t columns = in.Get<int32_t>(), rows = in.Get<int32_t>();
    out["columnCount"] = columns;
    out["rowCount"] = rows;
    // Two words, three longs and then the five zero longs, all passed over.
    in.fPos += 2 + 2 + 4 + 4 + 4 + 20;
    nlohmann::json& cells = out["cells"] = nlohmann::json::array();
    const int32_t count = in.Get<int32_t>();
    for (int32_t i = 0; i < count; ++i) {
        const size_t start = in.fPos;
        const int32_t size = in.Get<int32_t>(), column = in.Get<int32_t>(), row = in.Get<int32_t>();
        const uint32_t kind = in.Get<uint32_t>();
        nlohmann::json cell;
        (void)in.Get<int16_t>();
        if (kind == 0x464F524D) {   // FORM
            cell["kind"] = "formula";
            // The two longs ahead of the value's type, written as 0 and 1.
            in.fPos += 8;
            (void)in.Get<int32_t>();
            cell["value"] = in.Get<double>();
            cell["valueType"] = "real";
            const int32_t length = in.Get<int32_t>();
            const uint8_t* tokens = inBytes.data() + 4 + in.fPos;
            // The fixed offsets 6 and 20 hold only because all formulas of this document have the
            // same tokens in the same order. Another formula shape in Document needs a real token
            // loop here.
            const std::string text = PlainRef(tokens + 6, column, row) + "+" + PlainRef(tokens + 20, column, row);
            cell["formula"] = text;
            cell["formulaPro"] = "=" + text;
            in.fPos += size_t(length);
        } else {
            cell["kind"] = "value";
            const int32_t type = in.Get<int32_t>();
            if (type == 5) {
                cell["value"] = in.Get<double>();
                cell["valueType"] = "real";
            } else {
                (void)in.Get<int32_t>();
                cell["value"] = in.Text();
                cell["valueType"] = "string";
            }
        }
        cell["column"] = column;
        cell["row"] = row;
        cells.push_back(std::move(cell));
        // Moves on by the stored length, so the next cell starts right whatever was read of this
        // one.
        in.fPos = start + size_t(size);
    }
    return out;
}

void BM_Ours_ConvertDocument(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = Document();
    {
        // The untimed first run also checks the result: null or an object with an error property
        // skips the benchmark.
        VRefPtr<VJSONObject> warm = AdoptRef(VGridoraConverter::CreateJSONDocument(bytes.data(), bytes.size()));
        if (!warm || warm->HasProperty(VString("error")))
            state.SkipWithError("the synthetic document does not convert");
    }
    for (auto _ : state) {
        // The document is released at the end of each step, so freeing the tree is timed here as
        // it is in the other benchmark.
        VRefPtr<VJSONObject> doc = AdoptRef(VGridoraConverter::CreateJSONDocument(bytes.data(), bytes.size()));
        benchmark::DoNotOptimize(doc.Get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    // The working memory of one conversion: its peak beyond the output.
    const int64_t before = heapcount::sLive.load();
    // Sets the peak down to the present level, so that earlier conversions do not count.
    heapcount::sPeak = before;
    // Has to stay alive until the next line has read the live bytes, or the output would be
    // counted as 0.
    VRefPtr<VJSONObject> kept = AdoptRef(VGridoraConverter::CreateJSONDocument(bytes.data(), bytes.size()));
    const int64_t output = heapcount::sLive.load() - before;
    // With 10 MB live before, a peak of 40 and 22 afterwards, the output is 12 MB and the work 40
    // - 10 - 12 = 18.
    const int64_t work = heapcount::sPeak.load() - before - output;
    state.counters["workOverBlob"] = double(work) / double(bytes.size());
    state.counters["outputOverBlob"] = double(output) / double(bytes.size());
}
BENCHMARK(BM_Ours_ConvertDocument)->Unit(benchmark::kMillisecond);

void BM_Nlohmann_ConvertDocument(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = Document();
    {
        nlohmann::json warm = PlainConvert(bytes);
        benchmark::DoNotOptimize(warm);
    }
    for (auto _ : state) {
        nlohmann::json doc = PlainConvert(bytes);
        benchmark::DoNotOptimize(doc);
    }
    // Both sides count the document's size as the bytes processed, so their rates compare
    // directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_Nlohmann_ConvertDocument)->Unit(benchmark::kMillisecond);

}   // namespace
