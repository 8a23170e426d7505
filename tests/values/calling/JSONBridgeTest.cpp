// The JSON function bridge: the method-shape context and the two adapters
// over contexts of the other shape and over a pure JSON context, with the
// callee's result handed back to the caller.
#include <gtest/gtest.h>

#include "LinkBuilder.h"
#include "platform/mac/MacHandles.h"
#include "values/calling/VJSONFunctionContexts.h"
#include "values/calling/detail/VJSONFunctionParameters.h"

using namespace dstest;
using namespace ovak;

namespace {

// A context with neither cell pointers nor a cell handle, so the adapters have to convert its
// values in both directions. It counts the SetResult calls to show when and how often a result is
// handed over.
class JSONContext : public IJSONFunctionContext {
public:
    explicit JSONContext(std::vector<VJSONValue> inParameters) : fParameters(std::move(inParameters)) {}
    VJSONObject* GetThisObject() const override { return nullptr; }
    VJSONArray* GetThisArray() const override { return nullptr; }
    void SetResult(const VJSONValue& inValue) override
    {
        fResult = inValue;
        ++fResultCalls;
    }
    void GetResult(VJSONValue& outValue) const override { outValue = fResult; }
    void GetParametersAsJSONValues(std::vector<VJSONValue>& outValues) const override { outValues = fParameters; }

    std::vector<VJSONValue> fParameters;
    VJSONValue fResult;
    int fResultCalls = 0;
};

// What a callee does with its result cell: replaces it by a longint.
void Answer(Cell* ioResult, int32_t inValue)
{
    // The old content is released first, since a result cell may own a handle that a plain
    // overwrite would lose.
    DisposeCV(ioResult);
    *ioResult = Long(inValue);
}

}  // namespace

TEST(JSONBridge, CommandShapeOverPureJSONContext)
{
    JSONContext json({VJSONValue(2.0), VJSONValue(VString("a"))});
    {
        // The inner block matters: the adapter delivers the result when it is destroyed. Before
        // the closing brace fResultCalls is still 0, afterwards it is exactly 1.
        VJSONFunctionParameters_arrptrchampvarptr params(&json);
        // In the command shape the result is held apart from the parameters: the count is 2 and
        // the indexes start at 0.
        ASSERT_EQ(params.GetCount(), 2);
        ASSERT_NE(params.GetResult(), nullptr);
        EXPECT_EQ(params.GetResult()->fKind, CV_Undefined);
        EXPECT_EQ(AsText(*params.GetParameters()[1]), "a");
        Answer(params.GetResult(), 5);
        EXPECT_EQ(json.fResultCalls, 0);
    }
    EXPECT_EQ(json.fResultCalls, 1);
    EXPECT_EQ(json.fResult.GetNumber(), 5.0);

    JSONContext none({});
    {
        VJSONFunctionParameters_arrptrchampvarptr params(&none);
        EXPECT_EQ(params.GetCount(), 0);
        // A result cell is provided even when there are no parameters, so a callee can answer
        // without a special case.
        ASSERT_NE(params.GetResult(), nullptr);
        Answer(params.GetResult(), 3);
    }
    EXPECT_EQ(none.fResult.GetNumber(), 3.0);
}

TEST(JSONBridge, MethodShapeOverCommandContextHandsTheResultBack)
{
    Cell a = Long(1);
    Cell b = Text("two");
    Cell result = Undefined();
    Cell* cells[] = {&a, &b};
    VJSONFunctionContext_arrptrchampvarptr command(nullptr, nullptr, nullptr, cells, 2, &result);
    {
        VJSONFunctionParameters_arrchhandle params(&command);
        // In the method shape cell 0 is the result and the parameters follow, so two command
        // parameters give three cells, and parameter 0 of the command is found in cell 1.
        ASSERT_EQ(params.GetCount(), 3);
        EXPECT_EQ(cv_Get<int32_t>(params.GetCells()[1], kCVOffPayload), 1);
        EXPECT_EQ(AsText(params.GetCells()[2]), "two");
        Answer(&params.GetCells()[0], 9);
    }
    // The answer written to cell 0 reached the caller's own result cell when the adapter was
    // destroyed.
    EXPECT_EQ(result.fKind, CV_Long);
    EXPECT_EQ(cv_Get<int32_t>(result, kCVOffPayload), 9);
    // The parameters are still the caller's (shallow copies were never freed).
    EXPECT_EQ(AsText(b), "two");
    effcv(&b);
}

TEST(JSONBridge, MethodContextAndCommandShapeOverIt)
{
    // One block holds the result in cell 0 and the parameters in cells 1 and 2. The raw pointer
    // taken from the handle holds as long as the block is not moved.
    char** handle = nouvhandle(int32_t(3 * sizeof(Cell)));
    Cell* cells = reinterpret_cast<Cell*>(*handle);
    cells[0] = Undefined();
    cells[1] = Long(4);
    cells[2] = Text("x");
    VJSONFunctionContext_arrchhandle method(nullptr, nullptr, nullptr, handle, 3);
    std::vector<VJSONValue> values;
    method.GetParametersAsJSONValues(values);
    // Cell 0 is left out: the three cells give two parameter values.
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].GetNumber(), 4.0);
    method.SetResult(VJSONValue(VString("done")));
    VJSONValue back;
    method.GetResult(back);
    EXPECT_TRUE(back.IsString());
    {
        VJSONFunctionParameters_arrptrchampvarptr params(&method);
        ASSERT_EQ(params.GetCount(), 2);
        // The command shape points straight into the method's block. Nothing is converted here,
        // and a callee's writes land in the original cells.
        EXPECT_EQ(params.GetParameters()[0], &cells[1]);
        EXPECT_EQ(params.GetResult(), &cells[0]);
    }
    {
        VJSONFunctionParameters_arrchhandle same(&method);
        // When the shapes already agree the adapter uses the context's handle itself.
        EXPECT_EQ(same.GetHandle(), handle);
        EXPECT_EQ(same.GetCount(), 3);
    }
    // Neither the context nor the adapters freed the cells, so the test does, and the handle goes
    // last because it holds them.
    for (int i = 0; i < 3; ++i)
        DisposeCV(&cells[i]);
    effhandle(handle);

    // Method shape over a pure JSON context: converted cells, the result
    // reaches the context.
    JSONContext json({VJSONValue(1.5)});
    {
        VJSONFunctionParameters_arrchhandle params(&json);
        ASSERT_EQ(params.GetCount(), 2);
        EXPECT_EQ(params.GetCells()[0].fKind, CV_Undefined);
        Answer(&params.GetCells()[0], 8);
    }
    EXPECT_EQ(json.fResult.GetNumber(), 8.0);
}
