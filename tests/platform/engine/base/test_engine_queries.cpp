// Queries, sorts, distinct values, statistics and set operations of the
// engine, each checked against a brute-force answer over the same rows.
#include <algorithm>
#include <functional>

#include "EngineFixture.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VStream.h"

namespace ovak::test {
namespace {

// One row as the tests remember it, next to the record the engine stores. SetUp writes each row to
// the table and keeps a copy; a test then has the engine answer a question, works out the same
// answer from the copies with plain C++ loops, and compares the two, usually as lists of record
// ids. The id field is what ties a copy to its record.
struct Row {
    int32_t id;
    int32_t num;
    double amount;
    std::string name;   // null when empty
};

// The first two entries differ only in case, so they test comparisons that ignore it. The last
// entry is empty and produces the rows whose name is null, so code drawing a name to search for
// takes an index below 6.
const char* kNames[] = {"Alice", "alice", "Bob", "Élodie", "bobby", "Carl Bob", ""};

// Fixture that gives each test a freshly filled table of 700 people, together with the helpers
// that query the engine (Run) and the in-memory copies (Brute).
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
        // The index on num is created while the table is still empty, so it has to be kept up to
        // date by the saves below. The amount and name fields get no index here.
        auto ix = Adopt(fBase->CreateIndex({fTable->GetField(kLong)}, false, VString("num"), err));
        ASSERT_TRUE(ix);
        fCtx = Adopt(fBase->NewContext());
        ASSERT_EQ(fCtx->StartTransaction(), VE_OK);
        // Since 37 and 50 share no factor, num takes each value from 0 to 49 exactly 14 times.
        // Amounts run from 0 to 5.5 in quarters, which a double holds exactly, and each name falls
        // on 100 rows. Row 3, for example, gets num 11, amount 0.75 and "Élodie".
        for (int i = 0; i < 700; ++i) {
            auto r = Adopt(fTable->NewRecord(fCtx.Get(), err));
            Row row{0, (i * 37) % 50, double(i % 23) / 4, kNames[i % 7]};
            ASSERT_EQ(r->SetFieldValue(kLong, VLong(row.num)), VE_OK);
            ASSERT_EQ(r->SetFieldValue(kReal, VReal(row.amount)), VE_OK);
            // An empty name is never written, which leaves the field null; elsewhere in the tests
            // an empty name in a Row means null.
            if (!row.name.empty()) {
                ASSERT_EQ(r->SetFieldValue(kString, VString(row.name.c_str())), VE_OK);
            }
            ASSERT_EQ(r->Save(), VE_OK);
            // The id is read only after Save; until then the row carries the placeholder 0.
            row.id = r->GetID();
            fRows.push_back(row);
        }
        ASSERT_EQ(fCtx->CommitTransaction(), VE_OK);
    }
    // Runs the query in the fixture's context and returns the ids in the order of the result's
    // selection. A failed query is recorded as a test failure and gives an empty list. EXPECT is
    // used because ASSERT macros only work in functions returning void.
    std::vector<int32_t> Run(CDB8ZQuery* q, const DB8ZQueryOptions& opts = {})
    {
        VError err;
        auto res = Adopt(fTable->ExecuteQuery(q, fCtx.Get(), opts, err));
        EXPECT_TRUE(res) << err;
        if (!res)
            return {};
        // The result's set holds the same records as its selection.
        std::vector<int32_t> ids = res->GetSelection()->GetIDs();
        // Equal counts plus every id being on means that the set holds nothing beyond the
        // selection, as long as no id is repeated.
        if (opts.fWantsSet) {
            EXPECT_EQ(res->GetSet()->CountRecords(), int32_t(ids.size()));
            EXPECT_TRUE(std::all_of(ids.begin(), ids.end(), [&](int32_t id) { return res->GetSet()->IsOn(id); }));
        }
        return ids;
    }
    // Returns matching ids in creation order. Comparing this list with Run's therefore checks the
    // order of the engine's result as well as its content.
    std::vector<int32_t> Brute(const std::function<bool(const Row&)>& pred)
    {
        std::vector<int32_t> out;
        for (auto& r : fRows)
            if (pred(r))
                out.push_back(r.id);
        return out;
    }
    // An empty first text matches nothing, just as a null name equals no value in a query.
    static bool Same(const std::string& a, const char* b)
    {
        return !a.empty() && VIntlMgr::GetDefaultMgr()->EqualString(VString(a.c_str()), VString(b), false);
    }
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZTable> fTable;
    VRefPtr<CDB8ZBaseContext> fCtx;
    // Kept in creation order, which the tests take to be the order of AllRecords too: fRows[k] is
    // the record at position k + 1 of that selection.
    std::vector<Row> fRows;
};

// Table-driven: each case pairs one criterion with a C++ predicate stating which rows it should
// find. To cover another comparison, add a case whose predicate matches at least one row.
TEST_F(EngineQueryTest, EachComparisonMatchesBruteForce)
{
    struct Case {
        int16_t field;
        int16_t code;
        // A plain pointer to one of the locals below, which must outlive the loop; null for the
        // two comparisons that take no value.
        const VValueSingle* value;
        std::function<bool(const Row&)> pred;
    };
    VLong n20(20);
    VReal a2(2.0);
    VString alice("ALICE"), bobStart("bob@"), bobAny("@bob@"), elo("elodie"), bobWord("bob");
    // Null names satisfy neither an equality nor an inequality. So "bob@" finds 200 rows, while
    // its NotEqual finds 400 and not 500, the 100 null names being left out. The keyword search
    // matches whole words, so "bobby" is not a hit for "bob".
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
        // Without this, a criterion that finds nothing could agree with a predicate that is wrong
        // in the same way.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(Run(q.Get()), expected);
    }
}

// Operators have no precedence among themselves; only parentheses change the grouping. A row with
// num 5 and amount 1 shows the difference: the first query drops it, because the AND applies to
// everything before it, while the second keeps it, because the AND is confined to the parentheses.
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
    // EXCEPT removes the rows for which the criterion is true. A null name does not equal "bob",
    // so it stays, whereas a NotEqual criterion would have dropped it.
    ASSERT_TRUE(p->AddCriterion(fTable->GetField(kString), DB8Z_Equal, &bob));
    auto expected =
        Brute([](const Row& r) { return (r.num < 10 || (r.num > 40 && r.amount > 3)) && !Same(r.name, "bob"); });
    EXPECT_EQ(Run(p.Get()), expected);
    // Restricted to a filter selection, with a limit and the first record.
    auto filter = Adopt(fTable->NewSelection());
    // Takes every other row, so the filter cuts across the query's matches.
    for (size_t i = 0; i < fRows.size(); i += 2)
        ASSERT_TRUE(filter->AddRecordID(fRows[i].id));
    DB8ZQueryOptions opts;
    opts.fFilter = filter.Get();
    // The limit has to count records that passed the filter. If it were applied first, some of the
    // five places would go to records that the filter then removes.
    opts.fLimit = 5;
    opts.fWantsFirstRecord = true;
    VError err;
    auto res = Adopt(fTable->ExecuteQuery(p.Get(), fCtx.Get(), opts, err));
    ASSERT_TRUE(res);
    std::vector<int32_t> inFilter;
    auto fs = Adopt(filter->NewSet());
    // Builds the expected answer in the same order: filter first, then the first five. Row 0 has
    // num 0 and the name "Alice", so it passes both and the list is not empty when front() is
    // called below.
    for (int32_t id : expected)
        if (fs->IsOn(id) && inFilter.size() < 5)
            inFilter.push_back(id);
    EXPECT_EQ(res->GetSelection()->GetIDs(), inFilter);
    ASSERT_NE(res->GetFirstRecord(), nullptr);
    EXPECT_EQ(res->GetFirstRecord()->GetID(), inFilter.front());
    // Malformed queries are refused, not guessed.
    auto bad = Adopt(fTable->NewQuery());
    // The unclosed parenthesis is accepted while the query is being built; the refusal comes from
    // ExecuteQuery, as a null result and an error.
    ASSERT_TRUE(bad->OpenParenthesis());
    ASSERT_TRUE(bad->AddCriterion(fTable->GetField(kLong), DB8Z_Less, &n10));
    EXPECT_FALSE(Adopt(fTable->ExecuteQuery(bad.Get(), fCtx.Get(), {}, err)));
    EXPECT_EQ(ErrorNumber(err), DB8Z_ERR_BAD_QUERY);
    auto blob = Adopt(fTable->NewQuery());
    // Comparing a blob field is also accepted at this stage and refused only on execution.
    ASSERT_TRUE(blob->AddCriterion(fTable->GetField(kBlob), DB8Z_Equal, &n10));
    EXPECT_FALSE(Adopt(fTable->ExecuteQuery(blob.Get(), fCtx.Get(), {}, err)));
}

// An application expression: "num is even", or the key -num for sorts.
class EvenExpr : public DB8ZLanguageExpression {
public:
    // Gives the sort key as a newly allocated value to which the expression keeps no pointer.
    // Negating num turns an ascending sort into a descending one: 49 becomes -49 and comes first.
    VValueSingle* Execute(CDB8ZBaseContext*, void*, CDB8ZRecord* r, VError& e,
                          const std::vector<CachedRelatedRecord>*) override
    {
        e = VE_OK;
        return new VLong(-r->GetFieldValue(kLong)->GetLong());
    }
    // Answers for one record and counts the call, so that tests can tell whether, and how often,
    // the engine asked.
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
    // Counts calls of ExecuteForQuery only; computing sort keys through Execute leaves it alone.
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
    // Shows that the engine really called the expression to get its answer.
    EXPECT_GT(expr->fCalls, 0);

    VError err;
    auto sel = Adopt(fTable->AllRecords(fCtx.Get(), err));
    auto crit = Adopt(fTable->NewSortingCriteria());
    ASSERT_TRUE(crit->AddExpression(expr.Get(), true));   // -num ascending: num descending
    ASSERT_TRUE(sel->SortSelection(crit.Get(), fCtx.Get(), err));
    auto rows = fRows;
    // Each num is shared by 14 rows, so the stable sort fixes the order of ties: the engine must
    // leave them in creation order.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.num > b.num; });
    std::vector<int32_t> expected;
    for (auto& r : rows)
        expected.push_back(r.id);
    EXPECT_EQ(sel->GetIDs(), expected);
}

// Long chains of criteria: a thousand ORs, and hundreds of criteria whose
// operators change often (with except, null names and an expression), each
// against a left-to-right brute force.
TEST_F(EngineQueryTest, LongChainsOfCriteriaMatchBruteForce)
{
    auto expr = Adopt(new EvenExpr);
    // Each value is allocated separately, so the pointers given to the queries stay valid when
    // this vector grows, and until the test ends.
    std::vector<std::unique_ptr<VValueSingle>> values;
    // One criterion of a generated kind, added to the query; its truth for a row.
    auto addCriterion = [&](CDB8ZQuery* q, int k, uint32_t draw) -> std::function<bool(const Row&)> {
        switch (k) {
            case 0: {
                int v = int(draw % 90);   // 50..89 never match
                values.emplace_back(new VLong(v));
                EXPECT_TRUE(q->AddCriterion(fTable->GetField(kLong), DB8Z_Equal, values.back().get()));
                return [v](const Row& r) { return r.num == v; };
            }
            case 1: {
                // The largest draw gives 5.5, the highest amount there is, so that criterion is
                // true for no row.
                double a = double(draw % 23) / 4;
                values.emplace_back(new VReal(a));
                EXPECT_TRUE(q->AddCriterion(fTable->GetField(kReal), DB8Z_Greater, values.back().get()));
                return [a](const Row& r) { return r.amount > a; };
            }
            case 2: {
                // The modulus 6 skips the empty last name.
                const char* name = kNames[draw % 6];
                values.emplace_back(new VString(name));
                EXPECT_TRUE(q->AddCriterion(fTable->GetField(kString), DB8Z_Equal, values.back().get()));
                return [name](const Row& r) { return Same(r.name, name); };
            }
            case 3: {
                values.emplace_back(new VString("bob"));
                EXPECT_TRUE(q->AddCriterion(fTable->GetField(kString), DB8Z_NotEqual, values.back().get()));
                return [](const Row& r) { return !r.name.empty() && !Same(r.name, "bob"); };   // null: false
            }
            default:
                EXPECT_TRUE(q->AddExpression(expr.Get(), fTable->GetNum()));
                return [](const Row& r) { return r.num % 2 == 0; };
        }
    };
    // The fixed seed makes every run build the same chains. Adding, removing or reordering calls
    // of next() changes all chains built after that point.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // Drops the low bits, which repeat after short periods in a generator of this kind and
        // would show up in the small remainders taken below.
        return seed >> 8;
    };
    struct Case {
        const char* what;
        int count;
        bool orOnly;
    };
    for (const Case& c : {Case{"a thousand ORs", 1000, true}, Case{"mixed operators", 400, false},
                          Case{"mixed, short runs", 120, false}}) {
        SCOPED_TRACE(c.what);
        auto q = Adopt(fTable->NewQuery());
        std::vector<std::pair<int16_t, std::function<bool(const Row&)>>> chain;
        for (int i = 0; i < c.count; ++i) {
            int16_t op = DB8Z_Or;
            if (!c.orOnly) {
                uint32_t d = next();
                // Relies on the codes for and, or and except being consecutive, starting at
                // DB8Z_And.
                op = int16_t(DB8Z_And + d % 3);
            }
            // An operator stands between two criteria, so none precedes the first. The one drawn
            // for it is stored in the chain but never read.
            if (i > 0) {
                ASSERT_TRUE(q->AddLogicalOperator(op));
            }
            uint32_t draw = next();
            int kind = int(draw % 5);
            uint32_t value = next();
            if (c.orOnly) {
                // Even numbers, numbers no row has, and one name: some rows stay out.
                kind = draw % 7 == 0 ? 2 : 0;
                // Value 3 selects "Élodie". Otherwise an even draw such as 106 becomes 12, a num
                // that 14 rows have, and an odd one such as 107 becomes 77, which none has. Both
                // results stay below 90, so the remainder taken in addCriterion leaves them
                // unchanged.
                value = kind == 2 ? 3 : value % 2 == 0 ? 2 * (value % 25) : 50 + value % 40;
            }
            chain.emplace_back(op, addCriterion(q.Get(), kind, value));
        }
        // Folds the chain strictly from left to right. With truths true, false, true joined by AND
        // then OR, v goes from true to false and back to true.
        auto expected = Brute([&](const Row& r) {
            bool v = chain[0].second(r);
            for (size_t i = 1; i < chain.size(); ++i) {
                bool t = chain[i].second(r);
                v = chain[i].first == DB8Z_Or ? v || t : chain[i].first == DB8Z_And ? v && t : v && !t;
            }
            return v;
        });
        EXPECT_EQ(Run(q.Get()), expected);
        // A chain matching no row or all rows would prove little, so both extremes fail the test.
        EXPECT_GT(expected.size(), 0u);
        EXPECT_LT(expected.size(), fRows.size());
    }
}

// An expression that runs a query of a new shape each time it is asked
// (as a formula calling a method may), then answers "num is even".
class QueryingExpr : public EvenExpr {
public:
    // Keeps a plain pointer to the table, which the fixture holds for the whole test.
    QueryingExpr(CDB8ZTable* inTable) : fTable(inTable) {}
    // The nested query ORs together 1 + fCalls copies of the same criterion, so the first call
    // uses one and the 300th uses 300. fCalls grows only in the base method, called after the
    // nested query has succeeded; a failed one returns false and leaves its error in e. The nested
    // query does not contain the expression, so there is no recursion.
    bool ExecuteForQuery(CDB8ZBaseContext* c, void* p, CDB8ZRecord* r, VError& e) override
    {
        if (fCalls >= 300)
            return EvenExpr::ExecuteForQuery(c, p, r, e);
        auto q = Adopt(fTable->NewQuery());
        int n = 1 + fCalls;   // a new statement text for each of the first 300 calls
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                (void)q->AddLogicalOperator(DB8Z_Or);
            (void)q->AddCriterion(fTable->GetField(kLong), DB8Z_Equal, &fValue);
        }
        VRefPtr<CDB8ZQueryResult> res(fTable->ExecuteQuery(q.Get(), c, {}, e), false);
        if (!res)
            return false;
        return EvenExpr::ExecuteForQuery(c, p, r, e);
    }
    CDB8ZTable* fTable;
    VLong fValue{7};
};

// The outer query is still being evaluated while its expression runs 300 differently shaped
// queries in the same context, and its answer must not suffer.
TEST_F(EngineQueryTest, StatementsOfNestedQueriesDoNotEvictTheRunningOne)
{
    auto expr = Adopt(new QueryingExpr(fTable.Get()));
    auto q = Adopt(fTable->NewQuery());
    ASSERT_TRUE(q->AddExpression(expr.Get(), fTable->GetNum()));
    EXPECT_EQ(Run(q.Get()), Brute([](const Row& r) { return r.num % 2 == 0; }));
    // Exactly one call per row: 300 that run a nested query and 400 that do not. A restarted or
    // shortened outer query would give another count.
    EXPECT_EQ(expr->fCalls, int(fRows.size()));
}

TEST_F(EngineQueryTest, SortOnSeveralFieldsIsStable)
{
    VError err;
    auto sel = Adopt(fTable->AllRecords(fCtx.Get(), err));
    // Taken before the sort, to check below that reordering a selection changes its stamp even
    // though its members stay the same.
    int32_t stamp = sel->GetStamp();
    auto crit = Adopt(fTable->NewSortingCriteria());
    ASSERT_TRUE(crit->AddCriterion(fTable->GetField(kString), true));
    ASSERT_TRUE(crit->AddCriterion(fTable->GetField(kReal), false));
    // A picture field cannot be a sort key. The refusal must leave the two accepted criteria
    // usable, since the same object is used for the sort that follows.
    EXPECT_FALSE(crit->AddCriterion(fTable->GetField(kPicture), true));
    ASSERT_TRUE(sel->SortSelection(crit.Get(), fCtx.Get(), err));
    EXPECT_NE(sel->GetStamp(), stamp);
    auto rows = fRows;
    VIntlMgr* intl = VIntlMgr::GetDefaultMgr();
    // Mirrors the two criteria: name ascending, then amount descending, with creation order
    // deciding what is left. "Alice" and "alice" count as equal here, so their rows mix and are
    // ordered by amount.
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
    // Positions start at 1 and both ends are included, so 100 to 399 is 300 records, matching
    // indexes 99 to 398 of fRows.
    auto part = Adopt(sel->NewRange(100, 399));
    ASSERT_EQ(part->CountRecords(), 300);
    std::vector<std::unique_ptr<VValueSingle>> values;
    ASSERT_EQ(part->GetDistinctValues(fTable->GetField(kLong), fCtx.Get(), values), VE_OK);
    // A std::set is sorted and free of duplicates, so the comparison below also requires the
    // engine to return its values in ascending order.
    std::set<int32_t> nums;
    for (size_t i = 99; i < 399; ++i)
        nums.insert(fRows[i].num);
    // Must be an ASSERT, since the loop below indexes values by the size of nums.
    ASSERT_EQ(values.size(), nums.size());
    size_t k = 0;
    for (int32_t n : nums)
        EXPECT_EQ(values[k++]->GetLong(), n);
    // "Alice" and "alice" are one value; nulls are left out.
    ASSERT_EQ(sel->GetDistinctValues(fTable->GetField(kString), fCtx.Get(), values), VE_OK);
    // The vector still held the nums from the previous call, so a size of 5 also shows that the
    // call replaces its content instead of appending to it.
    EXPECT_EQ(values.size(), 5u);   // alice, bob, bobby, carl bob, élodie
}

TEST_F(EngineQueryTest, StatisticsAndSetOperations)
{
    VError err;
    auto sel = Adopt(fTable->AllRecords(fCtx.Get(), err));
    DB8ZStatistics st;
    ASSERT_EQ(sel->ComputeStatistics(fTable->GetField(kReal), fCtx.Get(), st), VE_OK);
    // The starting bounds lie far outside the amounts, which run from 0 to 5.5, so the first row
    // replaces both.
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
    // This is the sample variance, divided by the count less one, here 699. It gets a tolerance
    // because squared deviations round differently depending on how they are summed.
    EXPECT_NEAR(st.fVariance, acc / double(fRows.size() - 1), 1e-9);
    EXPECT_EQ(ErrorNumber(sel->ComputeStatistics(fTable->GetField(kString), fCtx.Get(), st)), DB8Z_ERR_VALUE_KIND);

    auto low = Adopt(fTable->NewSet()), even = Adopt(fTable->NewSet());
    std::set<int32_t> lowB, evenB;
    for (auto& r : fRows) {
        if (r.num < 25) { ASSERT_TRUE(low->Set(r.id)); lowB.insert(r.id); }
        if (r.id % 2 == 0) { ASSERT_TRUE(even->Set(r.id)); evenB.insert(r.id); }
    }
    // Checks membership row by row, then the total, which would reveal members that belong to no
    // row.
    auto check = [&](CDB8ZSet* s, const std::function<bool(int32_t)>& in) {
        int32_t count = 0;
        for (auto& r : fRows) {
            EXPECT_EQ(s->IsOn(r.id), in(r.id)) << r.id;
            count += in(r.id);
        }
        EXPECT_EQ(s->CountRecords(), count);
    };
    // And, Or, Minus and Xor change the set they are called on, so each one starts from a new
    // clone and low stays intact for the next.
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
    // This set is created directly with 2 and not by the table; And must refuse to combine with it
    // and return false.
    auto other = Adopt(new CDB8ZSet(2));
    EXPECT_FALSE(a->And(*other));
    // Set to selection and back keeps the members, ascending.
    auto asSel = Adopt(m->NewSelection());
    EXPECT_EQ(asSel->CountRecords(), m->CountRecords());
    EXPECT_TRUE(std::is_sorted(asSel->GetIDs().begin(), asSel->GetIDs().end()));
    // Stream forms refuse counts larger than the bytes behind them.
    VPtrStream out;
    ASSERT_EQ(out.OpenWriting(), VE_OK);
    // The stream announces a million entries and then ends.
    ASSERT_EQ(out.PutLong(1000000), VE_OK);
    ASSERT_EQ(out.CloseWriting(), VE_OK);
    VConstPtrStream in(out.GetDataPtr(), out.GetDataSize());
    ASSERT_EQ(in.OpenReading(), VE_OK);
    EXPECT_NE(asSel->ReadFromStream(&in), VE_OK);
    // The failed read must leave the selection as it was.
    EXPECT_EQ(asSel->CountRecords(), m->CountRecords());
}

// A selection covering most of its table is counted in one scan of the
// column, a sparse one record by record: both count a record held twice
// twice, and give the same figures.
TEST_F(EngineQueryTest, StatisticsByScanAndByRecordAgree)
{
    VError err;
    auto all = Adopt(fTable->AllRecords(fCtx.Get(), err));
    ASSERT_GT(all->CountRecords(), 30);
    const int32_t n = all->CountRecords();
    auto dense = Adopt(all->Clone());
    // Adds the first record a second time, making 701 entries for 700 records.
    ASSERT_TRUE(dense->AddRecordID(all->GetRecordID(1)));
    DB8ZStatistics st;
    ASSERT_EQ(dense->ComputeStatistics(fTable->GetField(kReal), fCtx.Get(), st), VE_OK);
    // Starting from row 0 counts it twice once the loop has run. Its amount is 0, so the duplicate
    // shows in the count, the mean and the variance, not in the sum.
    double sum = fRows[0].amount, mean = 0;
    for (auto& r : fRows)
        sum += r.amount;
    mean = sum / double(fRows.size() + 1);
    double acc = (fRows[0].amount - mean) * (fRows[0].amount - mean);
    for (auto& r : fRows)
        acc += (r.amount - mean) * (r.amount - mean);
    EXPECT_EQ(st.fCount, int64_t(fRows.size()) + 1);
    EXPECT_DOUBLE_EQ(st.fSum, sum);
    EXPECT_DOUBLE_EQ(st.fAverage, mean);
    // With 701 entries, the count less one is 700, which is the number of rows.
    EXPECT_NEAR(st.fVariance, acc / double(fRows.size()), 1e-9);
    // The first record twice and the last one: too few for a scan.
    auto sparse = Adopt(all->NewRange(1, 1));
    ASSERT_TRUE(sparse->AddRecordID(all->GetRecordID(1)));
    ASSERT_TRUE(sparse->AddRecordID(all->GetRecordID(n)));
    DB8ZStatistics few;
    ASSERT_EQ(sparse->ComputeStatistics(fTable->GetField(kReal), fCtx.Get(), few), VE_OK);
    EXPECT_EQ(few.fCount, 3);
    // Row 0 has amount 0 and the last row, index 699, has 2.25, so the three entries give a sum of
    // 2.25, a minimum of 0 and a maximum of 2.25.
    EXPECT_DOUBLE_EQ(few.fSum, 2 * fRows[0].amount + fRows[size_t(n - 1)].amount);
    EXPECT_DOUBLE_EQ(few.fMin, std::min(fRows[0].amount, fRows[size_t(n - 1)].amount));
    EXPECT_DOUBLE_EQ(few.fMax, std::max(fRows[0].amount, fRows[size_t(n - 1)].amount));
}

}  // namespace
}  // namespace ovak::test
