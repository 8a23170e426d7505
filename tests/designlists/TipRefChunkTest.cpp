// Help tip references in the chunks of binary forms: a name or a number
// written here reads back as the same reference, a name a big-endian
// machine wrote reads alike, no tip reads as none, and a count the chunk
// cannot hold is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "designlists/VTipRef.h"
#include "platform/mac/IFFChunks.h"
#include "platform/mac/MacHandles.h"
#include "platform/core/VRefPtr.h"

namespace {

using TipBytes = std::vector<uint8_t>;

// A FORM holding one "TIPS" chunk of the given data bytes, in either order.
TipBytes TipForm(bool inBig, const TipBytes& inData)
{
    auto put32 = [inBig](TipBytes& ioOut, uint32_t inValue) {
        for (int i = 0; i < 4; ++i)
            ioOut.push_back(uint8_t(inValue >> (inBig ? 24 - 8 * i : 8 * i)));
    };
    TipBytes body;
    put32(body, uint32_t(IFF_MakeID("TEST")));
    put32(body, uint32_t(IFF_MakeID("TIPS")));
    put32(body, uint32_t(inData.size()));
    body.insert(body.end(), inData.begin(), inData.end());
    if (inData.size() & 1)
        body.push_back(0);
    TipBytes doc;
    put32(doc, uint32_t(kIFF_FORM));
    put32(doc, uint32_t(body.size()));
    doc.insert(doc.end(), body.begin(), body.end());
    return doc;
}

// Reads the reference from the chunk; outError gets the code.
ovak::VRefPtr<ovak::VTipRef> TipRead(const TipBytes& inDoc, int32_t& outError)
{
    char** handle = nouvhandle(int32_t(inDoc.size()));
    std::copy(inDoc.begin(), inDoc.end(), *handle);
    IOFile* file = MemoryOpen(handle, 0);
    _GroupContext whole, form;
    ovak::VRefPtr<ovak::VTipRef> tip;
    outError = OpenRIFF(file, &whole, nullptr);
    if (outError == kIFFOkay && GetChunkHdr(&whole) == kIFF_FORM && OpenRGroup(&whole, &form) == kIFFOkay &&
        GetChunkHdr(&form) == IFF_MakeID("TIPS"))
        tip = ovak::AdoptRef(ovak::VTipRef::CreateFromIFF(&form, outError));
    FClose(file);
    effhandle(handle);
    return tip;
}

// The chunk data SaveToIFF writes for the reference.
TipBytes TipWritten(const ovak::VTipRef* inTip)
{
    char** handle = nouvhandle(0);
    IOFile* file = MemoryOpen(handle, 0);
    _GroupContext whole, form;
    EXPECT_EQ(OpenWIFF(file, &whole, kIFFSizeUnknown), kIFFOkay);
    EXPECT_EQ(StartWGroup(&whole, kIFF_FORM, kIFFSizeUnknown, IFF_MakeID("TEST"), &form), kIFFOkay);
    EXPECT_EQ(PutCkHdr(&form, IFF_MakeID("TIPS"), kIFFSizeUnknown), kIFFOkay);
    EXPECT_EQ(ovak::VTipRef::SaveToIFF(&form, inTip), kIFFOkay);
    EXPECT_EQ(PutCkEnd(&form), kIFFOkay);
    EXPECT_EQ(EndWGroup(&form), kIFFOkay);
    const TipBytes doc(*handle, *handle + file->logicalEnd);
    FClose(file);
    effhandle(handle);
    return doc;
}

TEST(TipRefChunk, NamesAndNumbersReadBackAsWritten)
{
    const ovak::VRefPtr<ovak::VTipRef> named =
        ovak::AdoptRef(ovak::VTipRef::CreateNamedTipRef(ovak::VString("Aide \xC3\xA9")));
    const ovak::VRefPtr<ovak::VTipRef> numbered = ovak::AdoptRef(ovak::VTipRef::CreateOldTipRef(12));
    // A number 16 bits cannot hold is written as no tip.
    const ovak::VRefPtr<ovak::VTipRef> wide = ovak::AdoptRef(ovak::VTipRef::CreateOldTipRef(0x10005));
    struct Case {
        const char* label;
        const ovak::VTipRef* tip;
        size_t dataBytes;
        const char* name;
        int32_t number;   // 0: no tip read
    };
    const Case cases[] = {
        {"named", named.Get(), 2 + 2 + 6 * 2, "Aide \xC3\xA9", -1},
        {"numbered", numbered.Get(), 2, "", 12},
        {"too wide", wide.Get(), 2, "", 0},
        {"none", nullptr, 2, "", 0},
    };
    for (const Case& c : cases) {
        const TipBytes doc = TipWritten(c.tip);
        ASSERT_EQ(doc.size(), 8 + 4 + 8 + ((c.dataBytes + 1) & ~size_t(1))) << c.label;
        int32_t error = 1;
        const ovak::VRefPtr<ovak::VTipRef> back = TipRead(doc, error);
        EXPECT_EQ(error, kIFFOkay) << c.label;
        if (c.number == 0) {
            EXPECT_FALSE(back) << c.label;
            continue;
        }
        ASSERT_TRUE(back) << c.label;
        EXPECT_EQ(back->GetName().ToStdString(), c.name) << c.label;
        EXPECT_EQ(back->GetNumber(), c.number) << c.label;
    }
}

TEST(TipRefChunk, ABigEndianNameReadsAlikeAndLyingCountsAreRefused)
{
    // -1, a count of 3, then "Tip" as big-endian units.
    const TipBytes big = {0xFF, 0xFF, 0x00, 0x03, 0x00, 'T', 0x00, 'i', 0x00, 'p'};
    int32_t error = 1;
    const ovak::VRefPtr<ovak::VTipRef> tip = TipRead(TipForm(true, big), error);
    EXPECT_EQ(error, kIFFOkay);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->GetName().ToStdString(), "Tip");

    struct Case {
        const char* label;
        TipBytes data;
        int32_t expected;
    };
    const Case cases[] = {
        {"a count past the chunk", {0xFF, 0xFF, 0x7F, 0xFF, 0x00, 'T'}, kIFFShortChunk},
        {"a negative count", {0xFF, 0xFF, 0x80, 0x00}, kIFFShortChunk},
        {"no count", {0xFF, 0xFF}, kIFFShortChunk},
        {"an empty name", {0xFF, 0xFF, 0x00, 0x00}, kIFFOkay},
    };
    for (const Case& c : cases) {
        const ovak::VRefPtr<ovak::VTipRef> none = TipRead(TipForm(true, c.data), error);
        EXPECT_EQ(error, c.expected) << c.label;
        EXPECT_FALSE(none) << c.label;
    }
}

}   // namespace
