// Copying one token: the bytes each kind carries in the stored form, the
// change of stored variables into runtime variable operands, the cut of a
// long runtime variable name, and damaged lengths that must stay in bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "values/context/VarDef.h"
#include "language/tokens/TokenCopy.h"

namespace {

template <class T>
T Filled(uint8_t inByte)
{
    T t;
    std::memset(&t, inByte, sizeof t);
    return t;
}

void SetPString(uint8_t* at, const std::string& inText)
{
    at[0] = uint8_t(inText.size());
    std::memcpy(at + 1, inText.data(), inText.size());
}

std::string PString(const uint8_t* at) { return std::string(reinterpret_cast<const char*>(at + 1), at[0]); }

int32_t Get32(const uint8_t* at)
{
    int32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

}  // namespace

TEST(TokenCopy, StoredTokensCarryTheBytesOfTheirKind)
{
    // kind, sub-kind, the bytes that must follow, and the first byte that
    // must stay untouched in the target.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t untouchedFrom;
    };
    const Case cases[] = {
        {"operator", {operation, 0, stmultiplie}, 3},
        {"command number", {fonction, 2, 0x34, 0x12}, 4},
        {"parameter", {parametre, 0, 3, 0}, 4},
        {"long constant", {constante, 0, kConstLong, 0, 1, 2, 3, 4}, 8},
        {"text constant", {constante, 0, kConstText, 0, 2, 'h', 'i'}, 7},
        {"field with a path", {xcritere, 0, 5, 0, 2, 0, 2, 0, 7, 0, 9, 0}, 12},
        {"variable", {variab, 0, 3, 'a', 'b', 'c'}, 6},
        {"project method", {xproc, 0, 1, 'm'}, 4},
        {"block comment end", {comment, kCommentBlockClose}, 2},
        {"line comment", {comment, 0, 7, 8, 2, '/', '/'}, 7},
        {"SQL text", {codeSQL, 0, 1, 2, 3, 'S', 'E', 'L'}, 8},
        {"bracket", {leftbracket, 0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        champoper in = Filled<champoper>(0x00);
        std::memcpy(&in, c.bytes.data(), c.bytes.size());
        champoper out = Filled<champoper>(0xEE);
        CopyChampOper(&in, &out);
        const uint8_t* o = reinterpret_cast<const uint8_t*>(&out);
        EXPECT_EQ(0, std::memcmp(o, c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(o[c.untouchedFrom], 0xEE);
    }
}

TEST(TokenCopy, DamagedLengthsStayInsideTheRecords)
{
    // A path count far beyond the record and a name of 255 bytes that ends
    // on the record's last byte: the copies stop at the record's end.
    champoper field = Filled<champoper>(0x01);
    field.kind = xcritere;
    int16_t count = 30000;
    std::memcpy(field.payload + 4, &count, 2);
    champoper out{};
    CopyChampOper(&field, &out);
    EXPECT_EQ(out.kind, xcritere);

    // The count is cut to the 127 entries the record holds: the copy ends
    // exactly at its last byte (run under the address sanitizer to see it).
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&out)[sizeof out - 1], 0x01);

    champoper_runtime runtime = Filled<champoper_runtime>(0x41);
    runtime.kind = tokenVariable;
    reinterpret_cast<uint8_t*>(&runtime)[16] = 255;   // the longest name ends at the last byte
    champoper_runtime copy{};
    CopyChampOper(&runtime, &copy);
    const uint8_t* c = reinterpret_cast<const uint8_t*>(&copy);
    EXPECT_EQ(c[16], 255);
    EXPECT_EQ(c[271], 0x41);
}

TEST(TokenCopy, StoredVariablesBecomeRuntimeOperands)
{
    for (uint8_t kind : {variab, localvar, globglobvar}) {
        SCOPED_TRACE(int(kind));
        champoper in{};
        in.kind = kind;
        SetPString(in.payload, "vName");
        vardef def{};
        def.index1 = 7;
        def.index2 = -1;
        def.scope = 2;
        champoper_runtime out = Filled<champoper_runtime>(0xEE);
        CopyChampOper(&in, &out, &def, 99);
        const uint8_t* o = reinterpret_cast<const uint8_t*>(&out);
        EXPECT_EQ(out.kind, tokenVariable);
        EXPECT_EQ(o[2], 2);
        EXPECT_EQ(Get32(o + 4), 7);
        EXPECT_EQ(Get32(o + 8), -1);
        EXPECT_EQ(Get32(o + 12), 99);
        EXPECT_EQ(PString(o + 16), "vName");
    }

    // A field keeps its stored layout; a constant keeps only its kind.
    champoper field{};
    const uint8_t bytes[] = {xcritere, 0, 4, 0, 1, 0, 1, 0, 6, 0};
    std::memcpy(&field, bytes, sizeof bytes);
    champoper_runtime f = Filled<champoper_runtime>(0xEE);
    CopyChampOper(&field, &f, nullptr, 0);
    EXPECT_EQ(0, std::memcmp(&f, bytes, sizeof bytes));

    champoper constant{};
    constant.kind = constante;
    constant.payload[0] = kConstLong;
    champoper_runtime k = Filled<champoper_runtime>(0xEE);
    CopyChampOper(&constant, &k, nullptr, 0);
    EXPECT_EQ(k.kind, constante);
    EXPECT_EQ(k.flag, 0xEE);
}

TEST(TokenCopy, RuntimeVariableNamesAreCutTo31Bytes)
{
    champoper_runtime in{};
    in.kind = variab;
    uint8_t* p = reinterpret_cast<uint8_t*>(&in);
    p[2] = 40;   // a 40-byte name runs over the fields after it
    for (int i = 0; i < 40; ++i)
        p[3 + i] = uint8_t('a' + i % 26);
    int32_t index = 5, context = 77;
    std::memcpy(p + 34, &index, 4);
    p[38] = 3;
    std::memcpy(p + 40, &context, 4);

    champoper_runtime out = Filled<champoper_runtime>(0xEE);
    CopyChampOper(&in, &out);
    const uint8_t* o = reinterpret_cast<const uint8_t*>(&out);
    EXPECT_EQ(o[2], 31);
    EXPECT_EQ(0, std::memcmp(o + 3, p + 3, 31));
    EXPECT_EQ(Get32(o + 34), 5);
    EXPECT_EQ(o[38], 3);
    EXPECT_EQ(Get32(o + 40), 77);
    EXPECT_EQ(o[44], 0xEE);
}
