// Queries, sorts, distinct values, statistics and set operations of the
// engine, each checked against a brute-force answer over the same rows.
#include <algorithm>
#include <functional>

#include "EngineFixture.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VStream.h"

namespace ovak::test {
namespace {

struct Row {
    int32_t id;
    int32_t num;
    double amount;
    std::string name;   // null when empty
};

const char* kNames[] = {"Alice", "alice", "Bob", "Élodie", "bobby", "Carl Bob", ""};

class EngineQueryTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        VError err;
        fBase = Adopt(CDB8ZManager::Get()->CreateBase(Path("s.8zs"), nullptr, err));
        fTable = Adopt(fBase->CreateTable(VString("People"), PeopleFields(), err));
        ASSERT_TRUE(fTable);
        ASSERT_EQ(fBase->CreateDataFile(Path("d.8zd")), VE_OK);
        auto ix = Adopt(fBase->CreateIndex({fTable->GetField(kLong)}, false, VString("num"), err));
        ASSERT_TRUE(ix);
        fCtx = Adopt(fBase->NewContext());
        ASSERT_EQ(fCtx->StartTransaction(), VE_OK);
        for (int i = 0; i < 700; ++i) {
            auto r = Adopt(fTable->NewRecord(fCtx.Get(), err));
            Row row{0, (i * 37) % 50, double(i % 23) / 4, kNames[i % 7]};
            ASSERT_EQ(r->SetFieldValue(kLong, VLong(row.num)), VE_OK);
            ASSERT_EQ(r->SetFieldValue(kReal, VReal(row.amount)), VE_OK);
            if (!row.name.empty())
                ASSERT_EQ(r->SetFieldValue(kString, VString(row.name.c_str())), VE_OK);
            ASSERT_EQ(r->Save(), VE_OK);
            row.id = r->GetID();
            fRows.push_back(row);
        }
        ASSERT_EQ(fCtx->CommitTransaction(), VE_OK);
    }
    std::vector<int32_t> Run(CDB8ZQuery* q, const DB8ZQueryOptions& opts = {})
    {
        VError err;
        auto res = Adopt(fTable->ExecuteQuery(q, fCtx.Get(), opts, err));
        EXPECT_TRUE(res) << err;
        if (!res)
            return {};
        // The result's set holds the same records as its selection.
        std::vector<int32_t> ids = res->GetSelection()->GetIDs();
        if (opts.fWantsSet) {
            EXPECT_EQ(res->GetSet()->CountRecords(), int32_t(ids.size()));
            EXPECT_TRUE(std::all_of(ids.begin(), ids.end(), [&](int32_t id) { return res->GetSet()->IsOn(id); }));
        }
        return ids;
    }
    std::vector<int32_t> Brute(const std::function<bool(const Row&)>& pred)
    {
        std::vector<int32_t> out;
        for (auto& r : fRows)
            if (pred(r))
                out.push_back(r.id);
        return out;
    }
    static bool Same(const std::string& a, const char* b)
    {
        return !a.empty() && VIntlMgr::GetDefaultMgr()->EqualString(VString(a.c_str()), VString(b), false);
    }
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZTable> fTable;
    VRefPtr<CDB8ZBaseContext> fCtx;
    std::vector<Row> fRows;
};

TEST_F(EngineQueryTest, EachComparisonMatchesBruteForce)
{
    struct Case {
        int16_t field;
        int16_t code;
        const VValueSingle* value;
        std::function<bool(const Row&)> pred;
    };
    VLong n20(20);
    VReal a2(2.0);
    VString alice("ALICE"), bobStart("bob@"), bobAny("@bob@"), elo("elodie"), bobWord("bob");
    std::vector<Case> cases = {
        {kLong, DB8Z_Equal, &n20, [](const Row& r) { return r.num == 20; }},
        {kLong, DB8Z_EqualStrict, &n20, [](const Row& r) { return r.num == 20; }},
        {kLong, DB8Z_NotEqual, &n20, [](const Row& r) { return r.num != 20; }},
        {kLong, DB8Z_Greater, &n20, [](const Row& r) { return r.num > 20; }},
        {kLong, DB8Z_GreaterOrEqual, &n20, [](const Row& r) { return r.num >= 20; }},
        {kLong, DB8Z_Less, &n20, [](const Row& r) { return r.num < 20; }},
        {kLong, DB8Z_LessOrEqual, &n20, [](const Row& r) { return r.num <= 20; }},
        {kReal, DB8Z_Greater, &a2, [](const Row& r) { return r.amount > 2.0; }},
        // Texts compare without case or accents; '@' is the wildcard.
        {kString, DB8Z_Equal, &alice, [](const Row& r) { return Same(r.name, "alice"); }},
        {kString, DB8Z_Equal, &elo, [](const Row& r) { return r.name == "Élodie"; }},
        {kString, DB8Z_Equal, &bobStart, [](const Row& r) { return r.name == "Bob" || r.name == "bobby"; }},
        {kString, DB8Z_Equal, &bobAny,
         [](const Row& r) { return r.name == "Bob" || r.name == "bobby" || r.name == "Carl Bob"; }},
        {kString, DB8Z_NotEqual, &bobStart,
         [](const Row& r) { return !r.name.empty() && r.name != "Bob" && r.name != "bobby"; }},
        {kString, DB8Z_ContainsKeyword, &bobWord, [](const Row& r) { return r.name == "Bob" || r.name == "Carl Bob"; }},
        {kString, DB8Z_IsNull, nullptr, [](const Row& r) { return r.name.empty(); }},
        {kString, DB8Z_IsNotNull, nullptr, [](const Row& r) { return !r.name.empty(); }},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        auto q = Adopt(fTable->NewQuery());
        ASSERT_TRUE(q->AddCriterion(fTable->GetField(cases[i].field), cases[i].code, cases[i].value));
        auto expected = Brute(cases[i].pred);
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(Run(q.Get()), expected);
    }
}

TEST_F(EngineQueryTest, CombinationsApplyLeftToRight)
{
    VLong n10(10), n40(40);
    VReal a3(3.0);
    VString bob("bob");
    // num < 10 OR num > 40 AND amount > 3  ==  (num < 10 OR num > 40) AND amount > 3
    auto q = Adopt(fTable->NewQuery());
    ASSERT_TRUE(q->AddCriterion(fTable->GetField(kLong), DB8Z_Less, &n10));
    ASSERT_TRUE(q->AddLogicalOperator(DB8Z_Or));
    ASSERT_TRUE(q->AddCriterion(fTable->GetField(kLong), DB8Z_Greater, &n40));
    ASSERT_TRUE(q->AddLogicalOperator(DB8Z_And));
    ASSERT_TRUE(q->AddCriterion(fTable->GetField(kReal), DB8Z_Greater, &a3));
    EXPECT_EQ(Run(q.Get()), Brute([](const Row& r) { return (r.num < 10 || r.num > 40) && r.amount > 3; }));
    // num < 10 OR (num > 40 AND amount > 3), then EXCEPT name = bob (null names stay)
    auto p = Adopt(fTable->NewQuery());
    ASSERT_TRUE(p->AddCriterion(fTable->GetField(kLong), DB8Z_Less, &n10));
    ASSERT_TRUE(p->AddLogicalOperator(DB8Z_Or));
    ASSERT_TRUE(p->OpenParenthesis());
    ASSERT_TRUE(p->AddCriterion(fTable->GetField(kLong), DB8Z_Greater, &n40));
    ASSERT_TRUE(p->AddLogicalOperator(DB8Z_And));
    ASSERT_TRUE(p->AddCriterion(fTable->GetField(kReal), DB8Z_Greater, &a3));
    ASSERT_TRUE(p->CloseParenthesis());
    ASSERT_TRUE(p->AddLogicalOperator(DB8Z_Except));
    ASSERT_TRUE(p->AddCriterion(fTable->GetField(kString), DB8Z_Equal, &bob));
    auto expected =
        Brute([](const Row& r) { return (r.num < 10 || (r.num > 40 && r.amount > 3)) && !Same(r.name, "bob"); });
    EXPECT_EQ(Run(p.Get()), expected);
    // Restricted to a filter selection, with a limit and the first record.
    auto filter = Adopt(fTable->NewSelection());
    for (size_t i = 0; i < fRows.size(); i += 2)
        ASSERT_TRUE(filter->AddRecordID(fRows[i].id));
    DB8ZQueryOptions opts;
    opts.fFilter = filter.Get();
    opts.fLimit = 5;
    opts.fWantsFirstRecord = true;
    VError err;
    auto res = Adopt(fTable->ExecuteQuery(p.Get(), fCtx.Get(), opts, err));
    ASSERT_TRUE(res);
    std::vector<int32_t> inFilter;
    auto fs = Adopt(filter->NewSet());
    for (int32_t id : expected)
        if (fs->IsOn(id) && inFilter.size() < 5)
            inFilter.push_back(id);
    EXPECT_EQ(res->GetSelection()->GetIDs(), inFilter);
    ASSERT_NE(res->GetFirstRecord(), nullptr);
    EXPECT_EQ(res->GetFirstRecord()->GetID(), inFilter.front());
    // Malformed queries are refused, not guessed.
    auto bad = Adopt(fTable->NewQuery());
    ASSERT_TRUE(bad->OpenParenthesis());
    ASSERT_TRUE(bad->AddCriterion(fTable->GetField(kLong), DB8Z_Less, &n10));
    EXPECT_FALSE(Adopt(fTable->ExecuteQuery(bad.Get(), fCtx.Get(), {}, err)));
    EXPECT_EQ(ErrorNumber(err), DB8Z_ERR_BAD_QUERY);
    auto blob = Adopt(fTable->NewQuery());
    ASSERT_TRUE(blob->AddCriterion(fTable->GetField(kBlob), DB8Z_Equal, &n10));
    EXPECT_FALSE(Adopt(fTable->ExecuteQuery(blob.Get(), fCtx.Get(), {}, err)));
}

// An application expression: "num is even", or the key -num for sorts.
class EvenExpr : public DB8ZLanguageExpression {
public:
    VValueSingle* Execute(CDB8ZBaseContext*, void*, CDB8ZRecord* r, VError& e,
                          const std::vector<CachedRelatedRecord>*) override
    {
        e = VE_OK;
        return new VLong(-r->GetFieldValue(kLong)->GetLong());
    }
    bool ExecuteForQuery(CDB8ZBaseContext*, void*, CDB8ZRecord* r, VError& e) override
    {
        e = VE_OK;
        ++fCalls;
        return r->GetFieldValue(kLong)->GetLong() % 2 == 0;
    }
    VError GetDescription(VString& t) override { t = "even"; return VE_OK; }
    VError PutInto(VStream*) override { return VE_UNIMPLEMENTED; }
    void ResetSelectionsAndRecords(CDB8ZBaseContext*, void*, int16_t, VError& e,
                                   const std::vector<CachedRelatedRecord>*) override { e = VE_OK; }
    int fCalls = 0;
};

TEST_F(EngineQueryTest, QueryAndSortByExpression)
{
    auto expr = Adopt(new EvenExpr);
    VReal a3(3.0);
    auto q = Adopt(fTable->NewQuery());
    ASSERT_TRUE(q->AddCriterion(fTable->GetField(kReal), DB8Z_Greater, &a3));
    ASSERT_TRUE(q->AddLogicalOperator(DB8Z_And));
    ASSERT_TRUE(q->AddExpression(expr.Get(), fTable->GetNum()));
    EXPECT_EQ(Run(q.Get()), Brute([](const Row& r) { return r.amount > 3 && r.num % 2 == 0; }));
    EXPECT_GT(expr->fCalls, 0);

    VError err;
    auto sel = Adopt(fTable->AllRecords(fCtx.Get(), err));
    auto crit = Adopt(fTable->NewSortingCriteria());
    ASSERT_TRUE(crit->AddExpression(expr.Get(), true));   // -num ascending: num descending
    ASSERT_TRUE(sel->SortSelection(crit.Get(), fCtx.Get(), err));
    auto rows = fRows;
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.num > b.num; });
    std::vector<int32_t> expected;
    for (auto& r : rows)
        expected.push_back(r.id);
    EXPECT_EQ(sel->GetIDs(), expected);
}

TEST_F(EngineQueryTest, SortOnSeveralFieldsIsStable)
{
    VError err;
    auto sel = Adopt(fTable->AllRecords(fCtx.Get(), err));
    int32_t stamp = sel->GetStamp();
    auto crit = Adopt(fTable->NewSortingCriteria());
    ASSERT_TRUE(crit->AddCriterion(fTable->GetField(kString), true));
    ASSERT_TRUE(crit->AddCriterion(fTable->GetField(kReal), false));
    EXPECT_FALSE(crit->AddCriterion(fTable->GetField(kPicture), true));
    ASSERT_TRUE(sel->SortSelection(crit.Get(), fCtx.Get(), err));
    EXPECT_NE(sel->GetStamp(), stamp);
    auto rows = fRows;
    VIntlMgr* intl = VIntlMgr::GetDefaultMgr();
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        if (a.name.empty() != b.name.empty())
            return a.name.empty();   // null first
        CompareResult c = intl->CompareString(VString(a.name.c_str()), VString(b.name.c_str()), false);
        if (c != CR_EQUAL)
            return c == CR_SMALLER;
        return a.amount > b.amount;
    });
    std::vector<int32_t> expected;
    for (auto& r : rows)
        expected.push_back(r.id);
    EXPECT_EQ(sel->GetIDs(), expected);
}

TEST_F(EngineQueryTest, DistinctValuesAndStatistics)
{
    VError err;
    auto sel = Adopt(fTable->AllRecords(fCtx.Get(), err));
    auto part = Adopt(sel->NewRange(100, 399));
    ASSERT_EQ(part->CountRecords(), 300);
    std::vector<std::unique_ptr<VValueSingle>> values;
    ASSERT_EQ(part->GetDistinctValues(fTable->GetField(kLong), fCtx.Get(), values), VE_OK);
    std::set<int32_t> nums;
    for (size_t i = 99; i < 399; ++i)
        nums.insert(fRows[i].num);
    ASSERT_EQ(values.size(), nums.size());
    size_t k = 0;
    for (int32_t n : nums)
        EXPECT_EQ(values[k++]->GetLong(), n);
    // "Alice" and "alice" are one value; nulls are left out.
    ASSERT_EQ(sel->GetDistinctValues(fTable->GetField(kString), fCtx.Get(), values), VE_OK);
    EXPECT_EQ(values.size(), 5u);   // alice, bob, bobby, carl bob, élodie
}

TEST_F(EngineQueryTest, StatisticsAndSetOperations)
{
    VError err;
    auto sel = Adopt(fTable->AllRecords(fCtx.Get(), err));
    DB8ZStatistics st;
    ASSERT_EQ(sel->ComputeStatistics(fTable->GetField(kReal), fCtx.Get(), st), VE_OK);
    double sum = 0, mn = 1e9, mx = -1e9;
    for (auto& r : fRows) {
        sum += r.amount;
        mn = std::min(mn, r.amount);
        mx = std::max(mx, r.amount);
    }
    double mean = sum / double(fRows.size()), acc = 0;
    for (auto& r : fRows)
        acc += (r.amount - mean) * (r.amount - mean);
    EXPECT_EQ(st.fCount, int64_t(fRows.size()));
    EXPECT_DOUBLE_EQ(st.fSum, sum);
    EXPECT_DOUBLE_EQ(st.fMin, mn);
    EXPECT_DOUBLE_EQ(st.fMax, mx);
    EXPECT_DOUBLE_EQ(st.fAverage, mean);
    EXPECT_NEAR(st.fVariance, acc / double(fRows.size() - 1), 1e-9);
    EXPECT_EQ(ErrorNumber(sel->ComputeStatistics(fTable->GetField(kString), fCtx.Get(), st)), DB8Z_ERR_VALUE_KIND);

    auto low = Adopt(fTable->NewSet()), even = Adopt(fTable->NewSet());
    std::set<int32_t> lowB, evenB;
    for (auto& r : fRows) {
        if (r.num < 25) { ASSERT_TRUE(low->Set(r.id)); lowB.insert(r.id); }
        if (r.id % 2 == 0) { ASSERT_TRUE(even->Set(r.id)); evenB.insert(r.id); }
    }
    auto check = [&](CDB8ZSet* s, const std::function<bool(int32_t)>& in) {
        int32_t count = 0;
        for (auto& r : fRows) {
            EXPECT_EQ(s->IsOn(r.id), in(r.id)) << r.id;
            count += in(r.id);
        }
        EXPECT_EQ(s->CountRecords(), count);
    };
    auto a = Adopt(low->Clone());
    ASSERT_TRUE(a->And(*even));
    check(a.Get(), [&](int32_t id) { return lowB.count(id) && evenB.count(id); });
    auto o = Adopt(low->Clone());
    ASSERT_TRUE(o->Or(*even));
    check(o.Get(), [&](int32_t id) { return lowB.count(id) || evenB.count(id); });
    auto m = Adopt(low->Clone());
    ASSERT_TRUE(m->Minus(*even));
    check(m.Get(), [&](int32_t id) { return lowB.count(id) && !evenB.count(id); });
    auto x = Adopt(low->Clone());
    ASSERT_TRUE(x->Xor(*even));
    check(x.Get(), [&](int32_t id) { return bool(lowB.count(id)) != bool(evenB.count(id)); });
    auto other = Adopt(new CDB8ZSet(2));
    EXPECT_FALSE(a->And(*other));
    // Set to selection and back keeps the members, ascending.
    auto asSel = Adopt(m->NewSelection());
    EXPECT_EQ(asSel->CountRecords(), m->CountRecords());
    EXPECT_TRUE(std::is_sorted(asSel->GetIDs().begin(), asSel->GetIDs().end()));
    // Stream forms refuse counts larger than the bytes behind them.
    VPtrStream out;
    ASSERT_EQ(out.OpenWriting(), VE_OK);
    ASSERT_EQ(out.PutLong(1000000), VE_OK);
    ASSERT_EQ(out.CloseWriting(), VE_OK);
    VConstPtrStream in(out.GetDataPtr(), out.GetDataSize());
    ASSERT_EQ(in.OpenReading(), VE_OK);
    EXPECT_NE(asSel->ReadFromStream(&in), VE_OK);
    EXPECT_EQ(asSel->CountRecords(), m->CountRecords());
}

}  // namespace
}  // namespace ovak::test
