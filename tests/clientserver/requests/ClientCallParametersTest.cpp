// The parameter block of a client-to-client call as the registered client
// decodes it: the values written by the asking client come back in cells 1
// to n (in either byte order); a count the block cannot hold, a cut block
// or a size out of bounds decodes nothing and defines no cell.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "clientserver/VClientToClientRemote.h"
#include "platform/core/VError.h"
#include "platform/core/VString.h"
#include "platform/core/VValues.h"
#include "values/Conversions.h"
#include "values/VariableBuffer.h"

using namespace ovak;

namespace {

// A text and a long integer, as the language command writes them.
std::vector<char> Block(bool inSwap)
{
    CBufferTemp values(inSwap ? 1 : 0, 1);
    for (int i = 0; i < 2; ++i) {
        champvar_template<256> cell;
        std::memset(&cell, 0, sizeof cell);
        if (i == 0)
            EXPECT_EQ(VStringToCV(VString("hello"), &cell), 0);
        else
            EXPECT_EQ(VValueToCV(VLong(42), &cell), 0);
        vardef anonymous;
        std::memset(&anonymous, 0, sizeof anonymous);
        anonymous.index1 = -1;
        anonymous.index2 = -1;
        anonymous.scope = 3;
        EXPECT_EQ(AddVarToBuff(values.GetBuffer(), &anonymous, &cell, nullptr), 0);
        DisposeCV(&cell);
    }
    buffertemp* b = values.GetBuffer();
    return std::vector<char>(*b->handle, *b->handle + b->length);
}

}   // namespace

TEST(ClientCallParameters, TheValuesComeBackInCellsOneToNInEitherByteOrder)
{
    for (bool swap : {false, true}) {
        const std::vector<char> block = Block(swap);
        std::vector<champvar_template<256>> cells;
        ASSERT_TRUE(c2c_DecodeParameters(block.data(), int32_t(block.size()), 2, swap, cells)) << swap;
        ASSERT_EQ(cells.size(), 3u);
        EXPECT_EQ(cells[0].fKind, CV_Undefined) << "cell 0 is the result";
        VString text;
        EXPECT_TRUE(CVToString(cells[1], text));
        EXPECT_EQ(text.ToStdString(), "hello");
        double number = 0;
        EXPECT_TRUE(CVToReal(cells[2], &number, false));
        EXPECT_EQ(number, 42);
        c2c_DisposeCells(cells);
        EXPECT_TRUE(cells.empty());
    }
    std::vector<champvar_template<256>> none;
    EXPECT_TRUE(c2c_DecodeParameters(nullptr, 0, 0, false, none));
    EXPECT_EQ(none.size(), 1u) << "a call without parameters still has its result cell";
}

TEST(ClientCallParameters, BlocksThatDoNotDecodeDefineNoCell)
{
    StErrorDrop drop;
    const std::vector<char> block = Block(false);
    const int32_t size = int32_t(block.size());
    struct Case {
        const char* fWhat;
        int32_t fSize;
        int32_t fCount;
    };
    const Case kCases[] = {
        {"one variable more than the block holds", size, 3},
        {"the block cut short", size - 1, 2},
        {"a negative count", size, -1},
        {"a count larger than the block's bytes", size, size + 1},
        {"a negative size", -1, 0},
        {"a size beyond the largest block", kClientCallMaxBlockSize + 1, 1},
    };
    for (const Case& c : kCases) {
        std::vector<champvar_template<256>> cells;
        EXPECT_FALSE(c2c_DecodeParameters(block.data(), c.fSize, c.fCount, false, cells)) << c.fWhat;
        EXPECT_TRUE(cells.empty()) << c.fWhat;
    }
}
