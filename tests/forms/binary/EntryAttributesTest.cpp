// The entry attributes chunk of binary forms: a chunk an older big-endian
// machine wrote reads to the record its writer meant (lists, a real and a
// date bound, the enterable byte, the old default value and filter, the
// choice list's settings), and the record written here reads back whole;
// lengths past the chunk are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "forms/binary/VIFFEntryAttributes.h"
#include "platform/mac/IFFChunks.h"
#include "platform/mac/MacHandles.h"
#include "tests/listbox/support/ChunkWriter.h"
#include "values/LegacyForms.h"

using gridtest::OpenChunk;
using gridtest::Writer;

namespace {

// The 80-bit form of a real, as its words stand in memory.
std::vector<uint8_t> SattExtended(double inValue)
{
    std::vector<uint8_t> out(10);
    Convert8To10(&inValue, out.data());
    return out;
}

// A "SATT" chunk as a machine of the given order writes it.
Writer SattChunk(bool inBig, const std::string& inDefault)
{
    Writer w{inBig, {}};
    w.N(7, 2);   // choice list
    w.N(1, 1);   // it is set
    w.N(1, 1);   // spell check
    w.N(3, 2);   // required list
    w.N(1, 1);
    w.N(0, 1);
    w.N(uint16_t(int16_t(-1)), 2);   // no excluded list
    // The maximum: a real as five words in the machine's order.
    w.N(1, 1);
    w.N(0, 1);
    const std::vector<uint8_t> extended = SattExtended(12.5);
    for (size_t i = 0; i < 10; i += 2)
        w.N(uint16_t(extended[i] | extended[i + 1] << 8), 2);
    // The minimum: a date, three words then four plain bytes.
    w.N(4, 1);
    w.N(0, 1);
    for (int v : {14, 7, 1989})
        w.N(uint16_t(v), 2);
    for (int i = 0; i < 4; ++i)
        w.N(0, 1);
    w.N(0, 1);   // not enterable
    w.N(0, 1);
    w.N(inDefault.size(), 1);
    for (char c : inDefault)
        w.N(uint8_t(c), 1);
    w.N(2, 1);
    w.N('#', 1);
    w.N('9', 1);
    w.N(1, 1);   // multiple selection, then its pad byte
    w.N(0, 1);
    w.N(2, 2);   // the choice list's save mode
    w.N(0, 4);   // an empty string
    w.N(1, 1);   // automatic insertion
    w.N(1, 1);   // deletion allowed
    return w;
}

double SattBoundReal(const borne& inBound)
{
    double value = 0;
    std::memcpy(&value, inBound.value, sizeof value);
    return value;
}

void SattExpectRecord(const saisieatt& a)
{
    EXPECT_EQ(a.choiceList, 7);
    EXPECT_EQ(a.hasChoiceList, 1);
    EXPECT_EQ(a.spellCheck, 1);
    EXPECT_EQ(a.requiredList, 3);
    EXPECT_EQ(a.editorFlag, 1);
    EXPECT_EQ(a.excludedList, -1);
    EXPECT_EQ(a.maximum.kind, 1);
    EXPECT_EQ(SattBoundReal(a.maximum), 12.5);
    EXPECT_EQ(a.minimum.kind, 4);
    int16_t date[3];
    std::memcpy(date, a.minimum.value, sizeof date);
    EXPECT_EQ(std::vector<int>({date[0], date[1], date[2]}), std::vector<int>({14, 7, 1989}));
    EXPECT_EQ(a.enterable, 0);
    EXPECT_EQ(a.multipleSelection, 1);
    EXPECT_EQ(a.choiceSaveMode & 0xFFFF, 2);
    EXPECT_EQ(a.automaticInsertion, 1);
    EXPECT_EQ(a.deletionAllowed, 1);
}

TEST(EntryAttributesChunk, BothByteOrdersReadToTheSameRecord)
{
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        // A default value of 40 characters: its first 31 are kept.
        OpenChunk chunk(big, "SATT", SattChunk(big, std::string(40, 'd')));
        ASSERT_EQ(chunk.FirstId(), IFF_MakeID("SATT"));
        saisieatt** record = nullptr;
        ovak::VString dflt, filter;
        ASSERT_EQ(ovak::binaryform::ReadSaisieAtt(chunk.Context(), record, dflt, filter), kIFFOkay);
        ASSERT_NE(record, nullptr);
        SattExpectRecord(**record);
        EXPECT_EQ(dflt.ToStdString(), std::string(31, 'd'));
        EXPECT_EQ(filter.ToStdString(), "#9");
        delsatt(&record);
    }
}

TEST(EntryAttributesChunk, WrittenRecordsReadBackWhole)
{
    // Read the big-endian chunk, write it here, read it again.
    OpenChunk source(true, "SATT", SattChunk(true, ""));
    saisieatt** record = nullptr;
    ovak::VString dflt, filter;
    ASSERT_EQ(ovak::binaryform::ReadSaisieAtt(source.Context(), record, dflt, filter), kIFFOkay);
    // A time bound is an 80-bit real too.
    (*record)->minimum.kind = 11;
    const double seconds = 3723.0;
    std::memcpy((*record)->minimum.value, &seconds, sizeof seconds);

    char** handle = nouvhandle(0);
    IOFile* file = MemoryOpen(handle, 0);
    _GroupContext whole, form;
    ASSERT_EQ(OpenWIFF(file, &whole, kIFFSizeUnknown), kIFFOkay);
    ASSERT_EQ(StartWGroup(&whole, kIFF_FORM, kIFFSizeUnknown, IFF_MakeID("LBOX"), &form), kIFFOkay);
    ASSERT_EQ(ovak::binaryform::WriteSaisieAtt(&form, **record), kIFFOkay);
    ASSERT_EQ(EndWGroup(&form), kIFFOkay);
    const std::vector<uint8_t> bytes(*handle, *handle + file->logicalEnd);
    FClose(file);
    effhandle(handle);

    OpenChunk written(bytes);
    ASSERT_EQ(written.FirstId(), IFF_MakeID("SATT"));
    // The stored layout: 36 bytes, two empty old texts, two words, an empty
    // string and two bytes.
    EXPECT_EQ(written.Context()->chunkSize, 36 + 2 + 2 + 2 + 4 + 2);
    saisieatt** again = nullptr;
    ASSERT_EQ(ovak::binaryform::ReadSaisieAtt(written.Context(), again, dflt, filter), kIFFOkay);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(std::memcmp(*again, *record, 46), 0) << "the stored part of the record differs";
    EXPECT_EQ(SattBoundReal((*again)->minimum), seconds);
    EXPECT_TRUE(dflt.IsEmpty() && filter.IsEmpty());
    delsatt(&again);
    delsatt(&record);
}

TEST(EntryAttributesChunk, LengthsPastTheChunkAreRefused)
{
    struct Case {
        const char* label;
        size_t cut;   // bytes of the chunk kept
        int defaultLength;
    };
    const Case cases[] = {
        {"cut in the lists", 5, 0},
        {"cut in the maximum", 16, 0},
        {"cut before the old texts", 36, 0},
        {"a default value longer than the chunk", 0, 200},
    };
    for (const Case& c : cases) {
        Writer data = SattChunk(false, "abc");
        if (c.cut > 0)
            data.b.resize(c.cut);
        if (c.defaultLength > 0)
            data.b[36] = uint8_t(c.defaultLength);
        OpenChunk chunk(false, "SATT", data);
        saisieatt** record = reinterpret_cast<saisieatt**>(1);
        ovak::VString dflt, filter;
        EXPECT_EQ(ovak::binaryform::ReadSaisieAtt(chunk.Context(), record, dflt, filter), kIFFShortChunk) << c.label;
        EXPECT_EQ(record, nullptr) << c.label;
    }
}

}   // namespace
