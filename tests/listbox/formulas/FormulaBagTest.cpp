// A tokenized formula kept in a list box value bag: the round trip with its
// number, the absent cases that do nothing, and damaged BLOBs (too short
// for the number, a record announcing more bytes than the BLOB holds) that
// give an error and no formula.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "listbox/GridFormulaBag.h"
#include "platform/core/VBlob.h"
#include "platform/core/VError.h"
#include "platform/core/VValueBag.h"
#include "platform/mac/MacHandles.h"
#include "values/tokens/TokenFormat.h"

using namespace ovak;
using Bytes = std::vector<uint8_t>;

namespace {

// A small native-order formula: header, a long constant, the end.
const Bytes kFormula = {
    0x00, 0x00, 0x0A, 0x00, 0x01, 0x02, 0x03, 0x04, 0x45, 0x56, 0x53, 0x52, 0x4F,
    0x49, 0x0D, 0x00, 0x02, 0x00, 0x09, 0x00, 0x04, 0x03, 0x02, 0x01, 0x08, 0x00,
};

calcrec** MakeFormula(const Bytes& inBytes)
{
    char** h = nouvhandle(int32_t(inBytes.size()));
    std::memcpy(*h, inBytes.data(), inBytes.size());
    return reinterpret_cast<calcrec**>(h);
}

Bytes HandleBytes(calcrec** inFormula)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(*inFormula);
    return Bytes(p, p + GetHandleSize(reinterpret_cast<char**>(inFormula)));
}

Bytes BlobBytes(const VValueBag& inBag)
{
    const auto* blob = dynamic_cast<const VBlobWithPtr*>(inBag.GetAttribute(VValueBag::CDataAttributeName));
    if (blob == nullptr)
        return {};
    const uint8_t* p = static_cast<const uint8_t*>(blob->GetDataPtr());
    return Bytes(p, p + blob->GetSize());
}

void SetBlob(VValueBag& ioBag, const Bytes& inBytes)
{
    ASSERT_TRUE(ioBag.SetAttribute(VValueBag::CDataAttributeName, new VBlobWithPtr(inBytes.data(), inBytes.size())));
}

}   // namespace

TEST(GridFormulaBag, RoundTripKeepsTheFormulaAndItsNumber)
{
    calcrec** formula = MakeFormula(kFormula);
    VValueBag bag;
    ASSERT_EQ(SaveCalcHandleToBag(bag, formula, 25), VE_OK);
    const Bytes blob = BlobBytes(bag);
    ASSERT_GE(blob.size(), 4u + kFormula.size());
    calcrec** read = nullptr;
    int32_t number = 0;
    ASSERT_EQ(LoadCalcHandleFromBag(bag, &read, &number), VE_OK);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(number, 25);
    EXPECT_EQ(HandleBytes(read), kFormula);
    DisposeFormula(read);
    DisposeFormula(formula);
}

TEST(GridFormulaBag, AbsentFormulasDoNothing)
{
    VValueBag bag;
    EXPECT_EQ(SaveCalcHandleToBag(bag, nullptr, 25), VE_OK);
    EXPECT_EQ(bag.GetAttribute(VValueBag::CDataAttributeName), nullptr);
    calcrec** read = reinterpret_cast<calcrec**>(1);
    EXPECT_EQ(LoadCalcHandleFromBag(bag, &read, nullptr), VE_OK);
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(LoadCalcHandleFromBag(bag, nullptr, nullptr), VE_OK);
    // Character data that is not a BLOB holds no formula either.
    ASSERT_TRUE(bag.SetString(VValueBag::CDataAttributeName, VString("text")));
    EXPECT_EQ(LoadCalcHandleFromBag(bag, &read, nullptr), VE_OK);
    EXPECT_EQ(read, nullptr);
}

TEST(GridFormulaBag, DamagedBlobsGiveAnErrorAndNoFormula)
{
    calcrec** formula = MakeFormula(kFormula);
    VValueBag good;
    ASSERT_EQ(SaveCalcHandleToBag(good, formula, 25), VE_OK);
    DisposeFormula(formula);
    const Bytes whole = BlobBytes(good);
    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases = {
        {"shorter than the number", {0x19, 0x00}},
        {"the number alone", Bytes(whole.begin(), whole.begin() + 4)},
        {"cut inside the formula", Bytes(whole.begin(), whole.end() - 3)},
    };
    // A record announcing far more bytes than follow.
    Bytes oversized = whole;
    oversized[4] = 0xFF;
    oversized[5] = 0xFF;
    oversized[6] = 0xFF;
    oversized[7] = 0x0F;
    cases.push_back({"a size past the end", oversized});
    for (const Case& c : cases) {
        VValueBag bag;
        SetBlob(bag, c.bytes);
        calcrec** read = nullptr;
        int32_t number = -1;
        EXPECT_NE(LoadCalcHandleFromBag(bag, &read, &number), VE_OK) << c.what;
        EXPECT_EQ(read, nullptr) << c.what;
        EXPECT_EQ(number, -1) << c.what;
    }
}
