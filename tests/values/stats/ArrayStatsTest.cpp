// Array statistics: every function on numeric arrays, empty and one-element
// arrays, the result kinds of time, date and boolean arrays, counts of the
// other kinds, refusals, and element 0 never taking part.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/VTime.h"
#include "platform/core/VValues.h"
#include "platform/mac/MacHandles.h"
#include "values/ArrayElements.h"
#include "values/ArrayStats.h"
#include "values/ChampVar.h"

namespace {

using Cell = champvar_template<256>;

// Releases its array when the test body ends, which is before the fixture's TearDown counts the
// handles. It should not be copied: both copies would release the same handle.
struct Owned {
    Cell fCell;
    Owned() { std::memset(&fCell, 0, sizeof fCell); }
    ~Owned() { effcv(&fCell); }
};

// The statistic, with its code and a result kind check.
struct Outcome {
    // The code and the value are kept apart because either can be present without the other: a
    // refusal may carry a value, and code 0 may come without one.
    int fCode;
    std::unique_ptr<ovak::VValueSingle> fValue;
};

Outcome Compute(const Cell& inArray, EStatisticalFunction inFunction)
{
    // Starts as a pointer that is neither null nor valid, so the call has to set it in every case.
    // Were it left untouched, the null checks would fail and the unique_ptr would delete a bad
    // address.
    ovak::VValueSingle* v = reinterpret_cast<ovak::VValueSingle*>(1);
    int code = ComputeArrayStatistics(inArray, inFunction, nullptr, v);
    return Outcome{code, std::unique_ptr<ovak::VValueSingle>(v)};
}

double RealOf(const Outcome& inOutcome)
{
    auto* r = dynamic_cast<const ovak::VReal*>(inOutcome.fValue.get());
    EXPECT_NE(r, nullptr) << "a real result";
    // A missing or different result is recorded as a failure, and the odd number lets the test go
    // on without reading through a null pointer.
    return r != nullptr ? r->GetReal() : -12345;
}

class ArrayStatsTest : public ::testing::Test {
protected:
    void SetUp() override { fLive = MacHandle_GetLiveCount(); }
    void TearDown() override { EXPECT_EQ(MacHandle_GetLiveCount(), fLive) << "handles leaked"; }
    int64_t fLive = 0;
};

TEST_F(ArrayStatsTest, NumericArraysEveryFunction)
{
    Owned reals, shorts, longs;
    ASSERT_EQ(NewRealArray(&reals.fCell, 0), kCV_OK);
    ASSERT_EQ(NewShortArray(&shorts.fCell, 0), kCV_OK);
    ASSERT_EQ(NewLongArray(&longs.fCell, 0), kCV_OK);
    // The sum is 40 over 8 values, so the mean is 5. The squared distances from it, 9 + 1 + 1 + 1
    // + 0 + 0 + 4 + 16, add up to 32, and the variance divides by n - 1 = 7. The squares
    // themselves add up to 232.
    for (int v : {2, 4, 4, 4, 5, 5, 7, 9}) {
        ASSERT_EQ(AddRealToArray(&reals.fCell, v), kCV_OK);
        ASSERT_EQ(AddShortToArray(&shorts.fCell, short(v)), kCV_OK);
        ASSERT_EQ(AddLongToArray(&longs.fCell, v), kCV_OK);
    }
    // Element 0 holds a value that would change every figure.
    reinterpret_cast<double*>(*cv_ArrayHandle(reals.fCell))[0] = 1000;
    // Negative here, so that including it would also upset the minimum; the two large positive
    // values upset the maximum.
    reinterpret_cast<int16_t*>(*cv_ArrayHandle(shorts.fCell))[0] = -1000;
    reinterpret_cast<int32_t*>(*cv_ArrayHandle(longs.fCell))[0] = 1000;
    const struct {
        EStatisticalFunction fFunction;
        double fExpected;
    } table[] = {
        {eStatSum, 40},
        {eStatAverage, 5},
        {eStatMax, 9},
        {eStatMin, 2},
        {eStatSumSquares, 232},
        {eStatVariance, 32.0 / 7.0},
        {eStatStandardDeviation, std::sqrt(32.0 / 7.0)},
        {eStatCount, 8},
    };
    // All three kinds have to give the same reals, also for the integer arrays and for the count.
    for (const Cell* a : {&reals.fCell, &shorts.fCell, &longs.fCell}) {
        for (const auto& row : table) {
            SCOPED_TRACE(testing::Message() << "kind " << int(a->fKind) << " function " << row.fFunction);
            Outcome o = Compute(*a, row.fFunction);
            ASSERT_EQ(o.fCode, 0);
            EXPECT_DOUBLE_EQ(RealOf(o), row.fExpected);
        }
    }
    // A function number outside those in the table is refused and gives no value.
    Outcome bad = Compute(reals.fCell, EStatisticalFunction(9));
    EXPECT_EQ(bad.fCode, kCV_BadKind);
    EXPECT_EQ(bad.fValue, nullptr);
}

TEST_F(ArrayStatsTest, EmptyOneElementAndLargeValues)
{
    Owned empty;
    ASSERT_EQ(NewRealArray(&empty.fCell, 0), kCV_OK);
    EXPECT_EQ(RealOf(Compute(empty.fCell, eStatSum)), 0);
    // The mean of nothing is NaN, whereas the sum, the extremes and the count of an empty array
    // are 0.
    EXPECT_TRUE(std::isnan(RealOf(Compute(empty.fCell, eStatAverage))));
    EXPECT_EQ(RealOf(Compute(empty.fCell, eStatMax)), 0);
    EXPECT_EQ(RealOf(Compute(empty.fCell, eStatMin)), 0);
    EXPECT_EQ(RealOf(Compute(empty.fCell, eStatCount)), 0);

    Owned one;
    ASSERT_EQ(NewRealArray(&one.fCell, 0), kCV_OK);
    ASSERT_EQ(AddRealToArray(&one.fCell, 3.5), kCV_OK);
    // With one element n - 1 is 0, so variance and deviation have no value and are NaN, not 0.
    EXPECT_TRUE(std::isnan(RealOf(Compute(one.fCell, eStatVariance))));
    EXPECT_TRUE(std::isnan(RealOf(Compute(one.fCell, eStatStandardDeviation))));

    Owned big;
    ASSERT_EQ(NewLongArray(&big.fCell, 0), kCV_OK);
    // One square is already 10000000000, beyond 32 bits. The mean is 0 and n - 1 is 1, so the
    // variance equals the sum of squares.
    ASSERT_EQ(AddLongToArray(&big.fCell, 100000), kCV_OK);
    ASSERT_EQ(AddLongToArray(&big.fCell, -100000), kCV_OK);
    EXPECT_EQ(RealOf(Compute(big.fCell, eStatSumSquares)), 2e10) << "squares in double precision";
    EXPECT_EQ(RealOf(Compute(big.fCell, eStatVariance)), 2e10);

    Owned nan;
    ASSERT_EQ(NewRealArray(&nan.fCell, 0), kCV_OK);
    // The NaN stands in the middle, so the search for an extreme has to pass it and still take the
    // 3 behind it.
    for (double v : {1.0, double(NAN), 3.0})
        ASSERT_EQ(AddRealToArray(&nan.fCell, v), kCV_OK);
    EXPECT_EQ(RealOf(Compute(nan.fCell, eStatMax)), 3) << "an unordered element does not replace the result";
    EXPECT_EQ(RealOf(Compute(nan.fCell, eStatMin)), 1);
}

TEST_F(ArrayStatsTest, TimeArraysGiveDurationsAndReals)
{
    Owned times;
    ASSERT_EQ(NewTimeArray(&times.fCell, 0), kCV_OK);
    ASSERT_EQ(AddTimeToArray(&times.fCell, 3600), kCV_OK);
    ASSERT_EQ(AddTimeToArray(&times.fCell, 7200), kCV_OK);
    // Elements are seconds and durations are checked in milliseconds: 3600 + 7200 seconds give
    // 10800000. Each value lies 1800 from the mean of 5400, so the variance is 2 * 3240000 / 1 =
    // 6480000. Its root, about 2545.584 seconds, is cut to 2545584 milliseconds. Squares and
    // variance are not times, so they and the count come back as reals.
    const struct {
        EStatisticalFunction fFunction;
        bool fDuration;
        double fExpected;
    } table[] = {
        {eStatSum, true, 10800000},
        {eStatAverage, true, 5400000},
        {eStatMax, true, 7200000},
        {eStatMin, true, 3600000},
        {eStatStandardDeviation, true, std::trunc(std::sqrt(6480000.0) * 1000)},
        {eStatSumSquares, false, 3600.0 * 3600 + 7200.0 * 7200},
        {eStatVariance, false, 6480000},
        {eStatCount, false, 2},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.fFunction);
        Outcome o = Compute(times.fCell, row.fFunction);
        ASSERT_EQ(o.fCode, 0);
        if (row.fDuration) {
            auto* d = dynamic_cast<const ovak::VDuration*>(o.fValue.get());
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(double(d->ConvertToMilliseconds()), row.fExpected);
        } else {
            EXPECT_DOUBLE_EQ(RealOf(o), row.fExpected);
        }
    }
}

TEST_F(ArrayStatsTest, DatesBooleansTextsAndOtherKinds)
{
    Owned dates;
    ASSERT_EQ(NewDateArray(&dates.fCell, 0), kCV_OK);
    // The order of days differs from the order of dates, so the extremes have to compare whole
    // dates.
    for (datum d : {datum{15, 6, 2021}, datum{1, 1, 2020}, datum{31, 12, 2021}})
        ASSERT_EQ(AddDateToArray(&dates.fCell, d), kCV_OK);
    // Earlier than every element, so it would become the minimum if element 0 were included.
    reinterpret_cast<datum*>(*cv_ArrayHandle(dates.fCell))[0] = datum{1, 1, 1900};
    Outcome earliest = Compute(dates.fCell, eStatMin);
    Outcome latest = Compute(dates.fCell, eStatMax);
    auto* e = dynamic_cast<const ovak::VTime*>(earliest.fValue.get());
    auto* l = dynamic_cast<const ovak::VTime*>(latest.fValue.get());
    ASSERT_NE(e, nullptr);
    ASSERT_NE(l, nullptr);
    ovak::VTime expected;
    // Year, month, day here, the reverse of a datum.
    expected.FromUTCTime(2020, 1, 1);
    EXPECT_EQ(*e, expected) << "element 0 takes no part";
    expected.FromUTCTime(2021, 12, 31);
    EXPECT_EQ(*l, expected);
    EXPECT_EQ(RealOf(Compute(dates.fCell, eStatCount)), 3);
    Outcome sum = Compute(dates.fCell, eStatSum);
    // Dates can be counted and compared but not added, and the refusal leaves the value null.
    EXPECT_EQ(sum.fCode, kCV_BadKind);
    EXPECT_EQ(sum.fValue, nullptr);

    Owned bools;
    ASSERT_EQ(NewBoolArray(&bools.fCell, 0), kCV_OK);
    ASSERT_EQ(AddBoolToArray(&bools.fCell, true), kCV_OK);
    ASSERT_EQ(AddBoolToArray(&bools.fCell, false), kCV_OK);
    // A boolean counts as 1 or 0, so the sum is the number of true elements.
    EXPECT_EQ(RealOf(Compute(bools.fCell, eStatSum)), 1);
    EXPECT_EQ(RealOf(Compute(bools.fCell, eStatMax)), 1);
    EXPECT_EQ(RealOf(Compute(bools.fCell, eStatMin)), 0);
    EXPECT_EQ(RealOf(Compute(bools.fCell, eStatCount)), 2);
    Outcome average = Compute(bools.fCell, eStatAverage);
    // Unlike the refusal for dates, this one still comes with a value, a real 0.
    EXPECT_EQ(average.fCode, kCV_BadKind);
    EXPECT_EQ(RealOf(average), 0);
    Owned noBools;
    ASSERT_EQ(NewBoolArray(&noBools.fCell, 0), kCV_OK);
    EXPECT_EQ(RealOf(Compute(noBools.fCell, eStatMin)), 0);

    Owned texts;
    ASSERT_EQ(NewStrUnicodeArray(&texts.fCell, 3), kCV_OK);
    EXPECT_EQ(RealOf(Compute(texts.fCell, eStatCount)), 3);
    Outcome textSum = Compute(texts.fCell, eStatSum);
    // For texts a sum is no error, yet there is no value. Code 0 alone does not mean that a result
    // can be read.
    EXPECT_EQ(textSum.fCode, 0);
    EXPECT_EQ(textSum.fValue, nullptr);

    Owned long8;
    ASSERT_EQ(NewLong8Array(&long8.fCell, 4), kCV_OK);
    Outcome count = Compute(long8.fCell, eStatCount);
    ASSERT_EQ(count.fCode, 0);
    // The count of this kind is a VLong, not the real that the other arrays give, so RealOf cannot
    // be used on it.
    auto* n = dynamic_cast<const ovak::VLong*>(count.fValue.get());
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->GetLong(), 4);
    EXPECT_EQ(Compute(long8.fCell, eStatSum).fCode, kCV_BadKind);

    // A single value is not an array, and even counting is refused. The cell holds no handle, so
    // it needs no release.
    Cell scalar;
    std::memset(&scalar, 0, sizeof scalar);
    scalar.fKind = CV_Real;
    Outcome none = Compute(scalar, eStatCount);
    EXPECT_EQ(none.fCode, kCV_BadKind);
    EXPECT_EQ(none.fValue, nullptr);
}

}  // namespace
