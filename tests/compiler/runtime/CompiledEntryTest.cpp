// Entering compiled methods from the runtime: each value is adapted to the
// kind its parameter declares, as the table of adaptations says, and a
// value that cannot be adapted stops the call with runtime error 8 before
// any code runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "compiler/runtime/detail/VCompiledEntry.h"
#include "compiler/runtime/detail/VCompiledRuntime.h"
#include "compiler/z8c/Z8CBlocks.h"
#include "compiler/z8c/Z8CCodeGen.h"

namespace {

using Cell = champvar_template<256>;

Cell RealCell(double inValue)
{
    Cell c{};
    c.fKind = CV_Real;
    std::memcpy(c.fPayload, &inValue, 8);
    return c;
}

Cell LongCell(int32_t inValue, uint8_t inKind = CV_Long)
{
    Cell c{};
    c.fKind = inKind;
    std::memcpy(c.fPayload, &inValue, 4);
    return c;
}

Cell KindCell(uint8_t inKind)
{
    Cell c{};
    c.fKind = inKind;
    return c;
}

double RealOf(const Cell& inCell)
{
    double v = 0;
    std::memcpy(&v, inCell.fPayload, 8);
    return v;
}

int32_t LongOf(const Cell& inCell)
{
    int32_t v = 0;
    std::memcpy(&v, inCell.fPayload, 4);
    return v;
}

TEST(CompiledEntry, ValuesAreAdaptedToTheirDeclaredKinds)
{
    struct Case {
        const char* fWhat;
        Cell fCell;
        uint8_t fDeclared;
        bool fPasses;
        uint8_t fKindAfter;
        double fValueAfter;   // real or longint payload, as the kind after says
        int16_t fExtent = 0;
    };
    const Case cases[] = {
        {"a real to a longint, half to even", RealCell(2.5), CV_Long, true, CV_Long, 2},
        {"a real to a time", RealCell(3.5), CV_Time, true, CV_Time, 4},
        {"a longint to a real", LongCell(7), CV_Real, true, CV_Real, 7},
        {"a longint to a time", LongCell(7), CV_Time, true, CV_Time, 7},
        {"a time to a longint", LongCell(9, CV_Time), CV_Long, true, CV_Long, 9},
        {"undefined to a real", KindCell(CV_Undefined), CV_Real, true, CV_Real, 0},
        {"a real as it is to any kind", RealCell(1.25), 12, true, CV_Real, 1.25},
        {"the same kind", RealCell(4), CV_Real, true, CV_Real, 4},
        {"a Boolean to a real", KindCell(CV_Bool), CV_Real, false, CV_Bool, 0},
        {"a Boolean to any kind", KindCell(CV_Bool), 12, true, CV_Bool, 0},
        {"an array to any kind", KindCell(14), 12, false, 14, 0},
        {"null to an object", KindCell(CV_Null), 38, true, 38, 0},
        {"null to a real", KindCell(CV_Null), CV_Real, false, CV_Null, 0},
        {"a real to a Boolean", RealCell(1), CV_Bool, false, CV_Real, 1},
        // A real parameter that holds what it is given keeps a longint or a
        // time, as the interpreter's parameter no declaration types does.
        {"a longint to a held real", LongCell(7), CV_Real, true, CV_Long, 7, 1},
        {"a real to a held real", RealCell(2.5), CV_Real, true, CV_Real, 2.5, 1},
        {"a time to a held real", LongCell(9, CV_Time), CV_Real, true, CV_Time, 9, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fWhat);
        Cell cell = c.fCell;
        Cell* passed = nullptr;
        bool owned = true;
        EXPECT_EQ(ovak::MajParam(&cell, c.fDeclared, c.fExtent, passed, owned), c.fPasses);
        EXPECT_EQ(passed, &cell);
        EXPECT_FALSE(owned);
        EXPECT_EQ(cell.fKind, c.fKindAfter);
        if (c.fKindAfter == CV_Real) {
            EXPECT_EQ(RealOf(cell), c.fValueAfter);
        } else if (c.fKindAfter == CV_Long || c.fKindAfter == CV_Time) {
            EXPECT_EQ(LongOf(cell), int32_t(c.fValueAfter));
        }
        DisposeCV(&cell);
    }
}

// A method of one longint parameter and a longint result: $0:=$1*2.
std::unique_ptr<ovak::VCompiledRuntime> Doubler()
{
    z8c::Method m;
    m.fNumber = 1;
    m.fParameters = {z8c::Type::kLong};
    m.fHasResult = true;
    z8c::Stmt s;
    s.fKind = z8c::Stmt::Kind::kAssignResult;
    s.fLine = 1;
    s.fValue = z8c::Expr::Binary(z8c::Expr::Op::kMul, z8c::Expr::Param(1), z8c::Expr::Const(2));
    m.fBody.push_back(std::move(s));
    z8c::CompiledMethod compiled;
    compiled.fID = 7;
    std::string error;
    EXPECT_TRUE(z8c::GenerateMethod(m, 72, compiled.fCode, error)) << error;
    const z8c::DatabaseBlocks blocks = z8c::DatabaseBlocksOf({compiled}, 72, true);
    ovak::VCompiledBlockSource_memory source;
    for (const auto& [number, bytes] : blocks.fTables)
        source.SetBlock(z8c_block::kTablesKind, number, bytes);
    for (const auto& [id, bytes] : blocks.fMethods)
        source.SetBlock(z8c_block::kMethodKind, id, bytes);
    ovak::VCompiledCodeRefusal refusal;
    return ovak::VCompiledRuntime::Create(ovak::VCompiledCodeImage::Load(source, refusal), {}, error);
}

TEST(CompiledEntry, AMethodRunsOnAdaptedValuesOrNotAtAll)
{
    auto runtime = Doubler();
    ASSERT_TRUE(runtime);
    auto process = runtime->NewProcess();

    // A real parameter and an undefined result take the declared kinds.
    Cell values[2] = {KindCell(CV_Undefined), RealCell(20.5)};
    EXPECT_TRUE(ovak::ExecPCodeWithParams(*process, 1, 1, values));
    EXPECT_EQ(values[0].fKind, CV_Long);
    EXPECT_EQ(LongOf(values[0]), 40);
    EXPECT_EQ(values[1].fKind, CV_Long);

    // No result wanted: the method still gets a cell to fill.
    Cell none[1] = {KindCell(CV_Undefined)};
    EXPECT_TRUE(ovak::ExecPCodeWithParams(*process, 1, -1, none));
    EXPECT_TRUE(process->GetFaults().empty());

    // A Boolean given to a longint parameter is redefined 0, as the
    // interpreter's declaration redefines it; the caller's cell stays.
    Cell flag[2] = {KindCell(CV_Undefined), KindCell(CV_Bool)};
    EXPECT_TRUE(ovak::ExecPCodeWithParams(*process, 1, 1, flag));
    EXPECT_EQ(flag[0].fKind, CV_Long);
    EXPECT_EQ(LongOf(flag[0]), 0);
    EXPECT_EQ(flag[1].fKind, CV_Bool);

    // An array cannot be a longint parameter: error 8, the method not run.
    auto fresh = Doubler();
    ASSERT_TRUE(fresh);
    auto other = fresh->NewProcess();
    Cell wrong[2] = {KindCell(CV_Undefined), KindCell(14)};
    EXPECT_FALSE(ovak::ExecPCodeWithParams(*other, 1, 1, wrong));
    ASSERT_EQ(other->GetFaults().size(), 1u);
    EXPECT_EQ(other->GetFaults()[0].fError, -20008);
    EXPECT_EQ(fresh->CountLoadedSegments(), 0u);
    EXPECT_FALSE(ovak::ExecPCodeWithParams(*other, 2, 0, wrong));   // no such method
}

}   // namespace
