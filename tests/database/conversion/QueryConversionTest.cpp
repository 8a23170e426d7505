// Query and sort conversion on engine selections of a real base, with the
// formulas tokenized by the language's line parser and the language
// expressions run through an interpreted context: the shape of the engine
// queries built from formulas and query lines, the fallbacks to expressions,
// queries and sorts that the engine runs record by record through the
// interpreter, and the stream form of expressions.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

#include "../support/EngineTestBase.h"
#include "InterpreterHarness.h"
#include "database/V8ZDatabase_engine.h"
#include "database/detail/VDB8ZLanguageExpression.h"
#include "database/VDBQueryConversion.h"
#include "language/tokenizer/VCommandFilter.h"
#include "language/tokenizer/VLineTokenizer.h"
#include "values/tokens/V8ZFormulaBuilder.h"
#include "values/context/VMethodInfo.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "values/Conversions.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VMethodInfo.h"
#include <algorithm>
#include <tuple>

namespace ovak {
namespace {

using enginetest::Def;

// Checks how formulas, query lines and sort lines turn into engine queries and sorting criteria,
// against a base holding six records. Formula text is parsed into tokens with the help of the
// project database, which tells the parser which method names exist, and is then converted to a
// query. A test compares the query's items in a compact printed form, runs it and compares record
// IDs, or both. Expressions reach the interpreter through the harness context attached to the
// engine context, so that attachment has to be made before anything containing an expression is
// run.
class Method : public VMethodInfo {
public:
    explicit Method(const VString& inName) : fName(inName) {}
    void GetName(VString& outName) const override { outName = fName; }
    bool IsVisible(bool) const override { return true; }
    bool Is8ZActionAllowed() const override { return false; }
    VString fName;
};

// The engine database, knowing the project methods the harness registers.
class ConvDatabase : public V8ZDatabase_engine {
public:
    using V8ZDatabase_engine::V8ZDatabase_engine;
    bool WithDotSyntax() const override { return true; }
    VMethodInfo* RetainRunnableMethodInfo(const VString& inName) const override
    {
        // The name is lowercased before the lookup, so the entries of fMethods must be lowercase
        // themselves: "Five" in a formula is found only under "five".
        std::string n = inName.ToStdString();
        for (char& c : n)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        // Each hit creates a new object carrying the name as spelled by the caller, with its first
        // reference left to that caller. Null means that no such method exists.
        return fMethods.count(n) != 0 ? new Method(inName) : nullptr;
    }
    void GetID(VString& outID) const override { outID = VString("conv-db"); }
    std::set<std::string> fMethods;
};

using Kind = CDB8ZQuery::Item::Kind;

// A copy of a formula, for expressions that take ownership of theirs.
calcrec** dbconv_test_Copy(calcrec** inFormula)
{
    // The original stays in fFormulas and is disposed of by TearDown. Handing that same handle to
    // an expression that owns its formula would free it twice.
    V8ZFormulaBuilder builder;
    EXPECT_TRUE(builder.PutFormula(inFormula));
    return builder.Create();
}

// People(1): Name (alpha), Age (long), Score (real). Other(2): X (long).
class QueryConversionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(enginetest::CreateEngineBase("conv", fDir, fBase));
        VError err = VE_OK;
        // The false argument makes the pointer take over the reference the call returns instead of
        // adding one, which would leak the table. People is created first because the tests
        // address it as table 1.
        fPeople = VRefPtr<CDB8ZTable>(
            fBase->CreateTable(VString("People"), {Def("Name", DB8Z_String, 40), Def("Age", DB8Z_Long),
                                                   Def("Score", DB8Z_Real)},
                               err),
            false);
        ASSERT_TRUE(fPeople);
        VRefPtr<CDB8ZTable> other(fBase->CreateTable(VString("Other"), {Def("X", DB8Z_Long)}, err), false);
        ASSERT_TRUE(other);
        fDatabase = VRefPtr<ConvDatabase>(new ConvDatabase(fBase.Get(), true), false);
        ASSERT_TRUE(fDatabase->_Init_CritHandles());
        db_SetHostDatabase(fDatabase.Get());
        fContext = VRefPtr<CDB8ZBaseContext>(fBase->NewContext(), false);
        // Expressions run with fContext find the interpreter through this pointer. A context of
        // the same base without it makes them fail with DB8Z_ERR_NO_LANGUAGE_CONTEXT.
        fContext->SetAttachedData(static_cast<VDBLanguageContext*>(&fHarness.Context()));
        // Six people: ages 1..6, scores age * 1.5, names "p1".."p6" (p3 is "smith").
        for (int i = 1; i <= 6; ++i) {
            VRefPtr<CDB8ZRecord> r(fPeople->NewRecord(fContext.Get(), err), false);
            ASSERT_TRUE(r);
            // The temporary string behind c_str() lives until the end of the full expression, so
            // the VString is built from valid memory.
            ASSERT_EQ(r->SetFieldValue(1, VString(i == 3 ? "smith" : ("p" + std::to_string(i)).c_str())), VE_OK);
            ASSERT_EQ(r->SetFieldValue(2, VLong(i)), VE_OK);
            ASSERT_EQ(r->SetFieldValue(3, VReal(i * 1.5)), VE_OK);
            ASSERT_EQ(r->Save(), VE_OK);
            // Record i lands at index i - 1. Tests name records by age and look the ID up here, so
            // they don't assume that IDs equal ages.
            fIDs.push_back(r->GetID());
        }
    }
    void TearDown() override
    {
        for (calcrec** f : fFormulas)
            DisposeFormula(f);
        fContext = nullptr;
        // The host is reset while fDatabase still holds the object, so the global host isn't left
        // referring to a database that is being released.
        db_SetHostDatabase(nullptr);
        fDatabase = nullptr;
        fPeople = nullptr;
        // The base is closed last, once the fixture has dropped its context and its table.
        enginetest::CloseEngineBase(fBase, fDir);
    }

    // Registers a method on both sides: the lowercase name in the database, so the parser accepts
    // it, and the source in the harness, so it can run. With the name alone a formula still
    // parses, but running it fails with -10508.
    void AddMethod(const std::string& inName, const std::string& inText)
    {
        std::string lower = inName;
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        fDatabase->fMethods.insert(lower);
        fHarness.AddMethod(inName, inText);
    }
    // The formula of one line, kept until the test ends.
    calcrec** Formula(const std::string& inText, bool inDefaultTable = true)
    {
        CParser parser(true, fDatabase.Get(), false, interp_test::EnglishLanguage(), CParser::kObjectSyntaxFromDatabase);
        // Table 1 serves as the default table unless the caller declines it, in which case the
        // parser gets none. A result of 0 means the line was parsed.
        EXPECT_EQ(parser.Parse(inDefaultTable ? GetCritHandle(short(1)) : nullptr, VString(inText.c_str()), false,
                               nullptr),
                  0)
            << inText;
        calcrec** f = parser.CreateFormula();
        EXPECT_NE(f, nullptr);
        // From here TearDown disposes of the formula. Callers must not dispose of it, and an
        // expression that takes ownership needs a copy.
        fFormulas.push_back(f);
        return f;
    }
    VRefPtr<CDB8ZQuery> Convert(const std::string& inText)
    {
        return VRefPtr<CDB8ZQuery>(
            ConvertFormulaToDB8ZQuery(&fHarness.Context(), Formula(inText), 0, nullptr, fPeople.Get()), false);
    }
    // The query's items in a compact form: "(" ")" "&" "|" "^", "f<field><code>=<value>" and "E".
    static std::string Shape(const CDB8ZQuery* inQuery)
    {
        // Items are printed in stored order with one space between them. A criterion on field 2
        // with comparison code 13 and value 5 gives "f2:13=5".
        std::string out;
        for (const CDB8ZQuery::Item& item : inQuery->_GetItems()) {
            if (!out.empty())
                out += " ";
            switch (item.fKind) {
                case Kind::kOpen: out += "("; break;
                case Kind::kClose: out += ")"; break;
                case Kind::kOperator: out += item.fCode == 1 ? "&" : item.fCode == 2 ? "|" : "^"; break;
                case Kind::kExpression: out += "E"; break;
                case Kind::kCriterion: {
                    VString v;
                    // A criterion without a value prints nothing after the equals sign.
                    if (item.fValue)
                        item.fValue->GetString(v);
                    out += "f" + std::to_string(item.fField->GetPosInRec()) + ":" + std::to_string(item.fCode) + "=" +
                           v.ToStdString();
                    break;
                }
            }
        }
        return out;
    }
    std::vector<int32_t> Run(CDB8ZQuery* inQuery)
    {
        VError err = VE_OK;
        DB8ZQueryOptions options = CreateStandardQueryOptions(true);
        VRefPtr<CDB8ZQueryResult> result(fPeople->ExecuteQuery(inQuery, fContext.Get(), options, err), false);
        EXPECT_TRUE(result) << err;
        // A failed query has already been reported by the expectation above, so the empty list
        // doesn't hide it. A result without a selection counts as no records.
        if (!result || result->GetSelection() == nullptr)
            return {};
        return result->GetSelection()->GetIDs();
    }
    // Ages must lie between 1 and 6, since age - 1 is used as an index without a check. The output
    // keeps the order of the arguments, which the sort test relies on.
    std::vector<int32_t> IDs(std::initializer_list<int> inAges)
    {
        std::vector<int32_t> out;
        for (int a : inAges)
            out.push_back(fIDs[size_t(a - 1)]);
        return out;
    }

    // Declared first and therefore destroyed last, after the engine context whose attached data
    // points into it.
    interp_test::Harness fHarness;
    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZTable> fPeople;
    VRefPtr<ConvDatabase> fDatabase;
    VRefPtr<CDB8ZBaseContext> fContext;
    std::vector<int32_t> fIDs;
    std::vector<calcrec**> fFormulas;
};

// The operand to the left of a logical operator comes back inside parentheses and the last one
// stays bare, so "A & B" has the shape "( A ) & B". Parentheses written in the formula are kept as
// well. In the "^|" case age 1 satisfies both sides and age 2 only the first, which leaves age 2.
TEST_F(QueryConversionTest, FormulasSplitAtTheirLogicalOperatorsIntoPlainCriteria)
{
    struct {
        const char* fFormula;
        const char* fShape;
        std::vector<int> fAges;
    } cases[] = {
        {"[People]Age=5 & [People]Score>2", "( f2:13=5 ) & f3:15=2", {5}},
        {"([People]Age=1 | [People]Age=2) & [People]Name#\"p1\"", "( ( f2:13=1 ) | f2:13=2 ) & f1:14=p1", {2}},
        {"[People]Age<=2 | [People]Age>=6", "( f2:18=2 ) | f2:16=6", {1, 2, 6}},
        {"[People]Age<3 ^| [People]Age<2", "( f2:17=3 ) ^ f2:17=2", {2}},
        {"[People]Name==\"smith\"", "f1:1=smith", {3}},
        {"([People]Age>4)", "( f2:15=4 )", {5, 6}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.fFormula);
        VRefPtr<CDB8ZQuery> q = Convert(c.fFormula);
        ASSERT_TRUE(q);
        EXPECT_EQ(Shape(q.Get()), c.fShape);
        std::vector<int32_t> ids = Run(q.Get());
        // The order in which the engine returns records is not under test. The expected list isn't
        // sorted, so the comparison needs ages listed upwards and IDs that rise in the order the
        // records were saved.
        std::sort(ids.begin(), ids.end());
        std::vector<int32_t> expected;
        for (int a : c.fAges)
            expected.push_back(fIDs[size_t(a - 1)]);
        EXPECT_EQ(ids, expected);
    }
}

TEST_F(QueryConversionTest, OperandsThatAreNotFieldComparisonValueBecomeExpressions)
{
    // The method returns a constant, yet it is not computed during conversion as the allowed
    // command in the next test is. The last case shows that the fallback works per operand: Age>1
    // stays a plain criterion beside the expression.
    AddMethod("Five", "$0:=5");
    struct {
        const char* fFormula;
        const char* fShape;
    } cases[] = {
        {"[People]Age=[People]Score", "E"},         // two fields of one table
        {"[People]Age % 2", "E"},                   // keyword search on a number
        {"[People]Age=Five", "E"},                  // a project method in the value
        {"[People]Age=Five & [People]Age>1", "( E ) & f2:15=1"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.fFormula);
        VRefPtr<CDB8ZQuery> q = Convert(c.fFormula);
        ASSERT_TRUE(q);
        EXPECT_EQ(Shape(q.Get()), c.fShape);
    }
}

TEST_F(QueryConversionTest, AValueExpressionOfAllowedCommandsIsComputedOnceAtConversion)
{
    ASSERT_EQ(fHarness.Run("vText:=\"abc\""), 0);
    VRefPtr<CDB8ZQuery> q = Convert("[People]Age=Length of a text(vText)+1");
    ASSERT_TRUE(q);
    EXPECT_EQ(Shape(q.Get()), "f2:13=4");
    // Changing the variable afterwards changes nothing: the value is in the query.
    ASSERT_EQ(fHarness.Run("vText:=\"abcde\""), 0);
    // "abc" has length 3, so the stored value is 4. Had the formula been evaluated at run time,
    // "abcde" would give 5 + 1 = 6 and select the sixth record instead.
    EXPECT_EQ(Run(q.Get()), IDs({4}));
}

TEST_F(QueryConversionTest, BrokenFormulasAreRefused)
{
    // A lone field and a lone constant hold no comparison, so neither can serve as a condition and
    // the conversion returns null.
    for (const char* text : {"[People]Age", "5"}) {
        VRefPtr<CDB8ZQuery> q = Convert(text);
        EXPECT_FALSE(q) << text;
    }
    // ")" before any "(", and an unbalanced "(", built token by token.
    V8ZFormulaBuilder b;
    ASSERT_TRUE(b.PutKeyword(parend));
    ASSERT_TRUE(b.PutField(1, 2));
    ASSERT_TRUE(b.PutOperation(stegal));
    b.PutConstant(5.0);
    calcrec** f = b.Create();
    // Conversion leaves the formula to the caller even when it refuses it, so it still has to be
    // disposed of in TearDown.
    fFormulas.push_back(f);
    EXPECT_EQ(ConvertFormulaToDB8ZQuery(&fHarness.Context(), f, 0, nullptr, fPeople.Get()), nullptr);
    V8ZFormulaBuilder b2;
    ASSERT_TRUE(b2.PutKeyword(pareng));
    ASSERT_TRUE(b2.PutField(1, 2));
    ASSERT_TRUE(b2.PutOperation(stegal));
    b2.PutConstant(5.0);
    calcrec** f2 = b2.Create();
    fFormulas.push_back(f2);
    EXPECT_EQ(ConvertFormulaToDB8ZQuery(&fHarness.Context(), f2, 0, nullptr, fPeople.Get()), nullptr);
    // An expression operand needs a language context.
    EXPECT_EQ(ConvertFormulaToDB8ZQuery(nullptr, Formula("[People]Age=[People]Score"), 0, nullptr, fPeople.Get()),
              nullptr);
}

TEST_F(QueryConversionTest, TheEngineRunsAFormulaQueryThroughTheInterpreterRecordByRecord)
{
    // Every other call answers true: the engine must call the interpreter once per record.
    AddMethod("Pick", "<>calls:=<>calls+1\n$0:=(<>calls%2)=1");
    // The counter outlives a run, so it is reset before each query. Otherwise the odd and even
    // calls and the final count would depend on earlier use.
    ASSERT_EQ(fHarness.Run("<>calls:=0"), 0);
    VRefPtr<CDB8ZQuery> q = Convert("Pick=(1=1)");
    ASSERT_TRUE(q);
    EXPECT_EQ(Shape(q.Get()), "E");
    // Six records mean calls 1 to 6, and the odd ones, 1, 3 and 5, answer true: three records. A
    // single evaluation for the whole query would select all six or none.
    std::vector<int32_t> ids = Run(q.Get());
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(fHarness.Real("<>calls"), 6);

    // Mixed with a plain criterion.
    ASSERT_EQ(fHarness.Run("<>calls:=0"), 0);
    VRefPtr<CDB8ZQuery> mixed = Convert("[People]Age>2 & Pick=(1=1)");
    ASSERT_TRUE(mixed);
    EXPECT_EQ(Shape(mixed.Get()), "( f2:15=2 ) & E");
    // Which records pass depends on the order and number of calls to Pick, so only a non-empty
    // result is required.
    EXPECT_FALSE(Run(mixed.Get()).empty());
}

TEST_F(QueryConversionTest, ExpressionsReportTheirErrorsAndNeedAProcess)
{
    calcrec** number = Formula("3+4");
    VRefPtr<VDBLanguageExpression> e(new VDBLanguageExpression(VString("id"), dbconv_test_Copy(number)), false);
    // Starts as an error so that the VE_OK expected below proves that the call sets it on success.
    VError err = 1;
    VError loadErr = VE_OK;
    VRefPtr<CDB8ZRecord> rec(fPeople->LoadRecord(fIDs[0], DB8Z_ReadOnly, fContext.Get(), loadErr), false);
    ASSERT_TRUE(rec);
    EXPECT_FALSE(e->ExecuteForQuery(fContext.Get(), nullptr, rec.Get(), err));   // a number is not true
    EXPECT_EQ(err, VE_OK);
    std::unique_ptr<VValueSingle> v(e->Execute(fContext.Get(), nullptr, rec.Get(), err, nullptr));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->GetReal(), 7);
    // The caller's parameter cells reach the formula as $1..$n.
    champvar_template<256> cells[2];
    // The array holds one cell more than the count passed: cell 0 stays undefined and $1 reads
    // cells[1]. With 3 stored there, "$1+4" gives 7.
    BuildEmptyCV(CV_Undefined, 0, &cells[0]);
    BuildEmptyCV(CV_Long, 0, &cells[1]);
    const int32_t three = 3;
    std::memcpy(cells[1].fPayload, &three, sizeof three);
    VRefPtr<VDBLanguageExpression> withParameter(
        new VDBLanguageExpression(VString("p"), dbconv_test_Copy(Formula("$1+4")), 1, cells), false);
    std::unique_ptr<VValueSingle> p(withParameter->Execute(fContext.Get(), nullptr, rec.Get(), err, nullptr));
    ASSERT_TRUE(p);
    EXPECT_EQ(err, VE_OK);
    EXPECT_EQ(p->GetReal(), 7);

    VRefPtr<CDB8ZBaseContext> orphan(fBase->NewContext(), false);   // no process attached
    // The same expression and record worked with fContext, so the failure comes from the context
    // alone.
    EXPECT_FALSE(e->ExecuteForQuery(orphan.Get(), nullptr, rec.Get(), err));
    EXPECT_EQ(err, MakeDB8ZError(DB8Z_ERR_NO_LANGUAGE_CONTEXT));
    // The error was provoked on purpose. It is cleared so that it doesn't stay in the current
    // error context for later code.
    VErrorContext::Current().Clear();

    // A method name the tokenizer knows but no method runs under: -10508.
    fDatabase->fMethods.insert("fails");
    calcrec** failing = Formula("Fails");
    VRefPtr<VDBLanguageExpression> f(new VDBLanguageExpression(VString("id"), dbconv_test_Copy(failing)), false);
    std::unique_ptr<VValueSingle> none(f->Execute(fContext.Get(), nullptr, rec.Get(), err, nullptr));
    EXPECT_FALSE(none);
    EXPECT_EQ(err, LanguageErrorCode(-10508));
    VErrorContext::Current().Clear();
}

TEST_F(QueryConversionTest, SortsByFormulaRunThroughTheInterpreter)
{
    // Each call gives a smaller key: an ascending sort reverses the order the
    // engine reads the records in.
    AddMethod("Rank", "<>k:=<>k+1\n$0:=-<>k");
    ASSERT_EQ(fHarness.Run("<>k:=0"), 0);
    VDBSortLine line;
    line.fTable = GetCritHandle(short(1));
    line.fFormula = Formula("Rank");
    bool allTokenized = false;
    VRefPtr<CDB8ZSortingCriteria> criteria(
        ConvertSortLinesToDB8ZSortingCriteria(&fHarness.Context(), {line}, GetCritHandle(short(1)), &allTokenized),
        false);
    ASSERT_TRUE(criteria);
    EXPECT_TRUE(allTokenized);
    ASSERT_EQ(criteria->_GetLevels().size(), 1u);
    EXPECT_TRUE(criteria->_GetLevels()[0].fExpression);

    VError err = VE_OK;
    VRefPtr<CDB8ZSelection> all(fPeople->AllRecords(fContext.Get(), err), false);
    ASSERT_TRUE(all);
    // Taken before sorting because SortSelection reorders the selection in place. Keys run from -1
    // for the first record read to -6 for the last, so ascending order puts the last one first.
    std::vector<int32_t> before = all->GetIDs();
    ASSERT_TRUE(all->SortSelection(criteria.Get(), fContext.Get(), err)) << err;
    std::vector<int32_t> after = all->GetIDs();
    std::reverse(before.begin(), before.end());
    EXPECT_EQ(after, before);
    // Six calls for six records: the key is computed once per record, not again at each
    // comparison.
    EXPECT_EQ(fHarness.Real("<>k"), 6);

    // A field line of the table is a plain field criterion.
    VDBSortLine byScore;
    byScore.fTable = GetCritHandle(short(1));
    byScore.fField = 3;
    byScore.fAscending = false;
    VRefPtr<CDB8ZSortingCriteria> plain(
        ConvertSortLinesToDB8ZSortingCriteria(&fHarness.Context(), {byScore}, GetCritHandle(short(1)), nullptr), false);
    ASSERT_TRUE(plain);
    ASSERT_TRUE(plain->_GetLevels()[0].fField);
    ASSERT_TRUE(all->SortSelection(plain.Get(), fContext.Get(), err));
    // Scores are age * 1.5, so descending from 9 to 1.5 means ages 6 down to 1.
    EXPECT_EQ(all->GetIDs(), IDs({6, 5, 4, 3, 2, 1}));
    // A field that does not exist fails the conversion.
    byScore.fField = 9;
    // Sort lines are stricter than query lines here: a query line on a missing field is merely
    // left out, and its query is still created.
    EXPECT_EQ(ConvertSortLinesToDB8ZSortingCriteria(&fHarness.Context(), {byScore}, GetCritHandle(short(1)), nullptr),
              nullptr);
}

TEST_F(QueryConversionTest, QueryLinesBecomeCriteriaWithNullAndContainsRules)
{
    // The line takes ownership of inValue, so callers pass a new object. A null pointer asks for a
    // comparison with null.
    auto line = [&](int16_t inField, uint8_t inComparison, uint8_t inConjunction, VValueSingle* inValue) {
        VDBQueryLine l;
        l.fTable = GetCritHandle(short(1));
        l.fField = inField;
        l.fComparison = inComparison;
        l.fConjunction = inConjunction;
        l.fValue.reset(inValue);
        return l;
    };
    std::vector<VDBQueryLine> lines;
    lines.push_back(line(1, kQueryLine_Contains, 0, new VString("mit")));
    lines.push_back(line(2, kQueryLine_Less, 2, new VLong(2)));
    VRefPtr<CDB8ZQuery> q(ConvertQueryLinesToDB8ZQuery(&fHarness.Context(), lines, fPeople.Get()), false);
    ASSERT_TRUE(q);
    // "Contains" becomes an ordinary equality, code 13, with "@" on both sides of the text, so
    // "mit" finds "smith" at age 3. Conjunction 2 is "or", which adds age 1.
    EXPECT_EQ(Shape(q.Get()), "f1:13=@mit@ | f2:17=2");
    std::vector<int32_t> ids = Run(q.Get());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, IDs({1, 3}));

    std::vector<VDBQueryLine> nulls;
    nulls.push_back(line(1, kQueryLine_Equal, 1, nullptr));   // "and" on line 1 adds nothing
    nulls.push_back(line(2, kQueryLine_NotEqual, 1, nullptr));
    VRefPtr<CDB8ZQuery> n(ConvertQueryLinesToDB8ZQuery(&fHarness.Context(), nulls, fPeople.Get()), false);
    ASSERT_TRUE(n);
    // Comparing with a missing value switches to separate codes, 23 for equal and 24 for not
    // equal. All six records were saved with a name, so the first criterion rules them all out.
    EXPECT_EQ(Shape(n.Get()), "f1:23=0 & f2:24=0");
    EXPECT_TRUE(Run(n.Get()).empty());

    // Refused: comparison 0 or 9, an unknown conjunction, no table.
    for (auto [comparison, conjunction, withTable] :
         {std::tuple{uint8_t(0), uint8_t(0), true}, {uint8_t(9), uint8_t(0), true}, {uint8_t(1), uint8_t(7), true},
          {uint8_t(1), uint8_t(0), false}}) {
        std::vector<VDBQueryLine> bad;
        // Field and value are valid in every case, so each refusal comes from the one element that
        // the case changes.
        bad.push_back(line(2, comparison, conjunction, new VLong(1)));
        if (!withTable)
            bad.back().fTable = nullptr;
        EXPECT_EQ(ConvertQueryLinesToDB8ZQuery(&fHarness.Context(), bad, fPeople.Get()), nullptr);
    }
    // A field that no longer exists adds no criterion.
    std::vector<VDBQueryLine> gone;
    gone.push_back(line(9, kQueryLine_Equal, 0, new VLong(1)));
    VRefPtr<CDB8ZQuery> g(ConvertQueryLinesToDB8ZQuery(&fHarness.Context(), gone, fPeople.Get()), false);
    ASSERT_TRUE(g);
    EXPECT_EQ(Shape(g.Get()), "");
}

TEST_F(QueryConversionTest, ExpressionsTravelThroughStreams)
{
    champvar_template<256> cells[3];
    for (auto& c : cells) {
        // Gives the cells a defined content before the conversions below write to them, instead of
        // whatever was on the stack.
        std::memset(&c, 0, sizeof c);
        c.fKind = CV_Undefined;
    }
    ASSERT_EQ(VStringToCV(VString("kept"), &cells[1]), 0);
    ASSERT_EQ(VValueToCV(VReal(2.5), &cells[2]), 0);
    VPtrStream stream;
    ASSERT_EQ(stream.OpenWriting(), VE_OK);
    {
        // The inner block destroys the expression before the cells are examined, so the check
        // after it also covers the destructor.
        VRefPtr<VDBLanguageExpression> e(
            new VDBLanguageExpression(VString("db"), dbconv_test_Copy(Formula("[People]Age+1", false)), 2, cells), false);
        EXPECT_FALSE(e->OwnsParameters());
        ASSERT_EQ(e->PutInto(&stream), VE_OK);
    }
    // The caller's cells survive the expression built over them.
    VString kept;
    ASSERT_TRUE(CVToString(cells[1], kept));
    EXPECT_EQ(kept.ToStdString(), "kept");
    ASSERT_EQ(stream.CloseWriting(), VE_OK);

    // Reads directly from the memory of the first stream, which must stay alive meanwhile and have
    // been closed for writing.
    VConstPtrStream in(stream.GetDataPtr(), stream.GetDataSize());
    ASSERT_EQ(in.OpenReading(), VE_OK);
    VError err = VE_OK;
    IRefCountable* made = VDBLanguageExpression::Creator(&in, err);
    ASSERT_NE(made, nullptr);
    // The cast goes down through the engine's interface in two steps. It is unchecked and holds
    // only because Creator builds this very type.
    auto* back = static_cast<VDBLanguageExpression*>(static_cast<DB8ZLanguageExpression*>(made));
    // Cells read from a stream belong to the new expression, whereas those passed to the
    // constructor above were only borrowed.
    EXPECT_TRUE(back->OwnsParameters());
    EXPECT_EQ(back->CountParameters(), 2);
    EXPECT_EQ(back->GetText().ToStdString(), "db");
    // Field names come from the application's database, as the tokenizer sees it.
    VTokenizerHost saved = VTokenizer_GetHost();
    VTokenizerHost host = saved;
    host.fGetApplicationDatabase = [] { return db_GetHostDatabase(); };
    VTokenizer_SetHost(host);
    VString description;
    EXPECT_EQ(back->GetDescription(description), VE_OK);
    // The host is a global setting, so it is restored before the result is examined. The checks in
    // between are expectations, not assertions, so a failure can't leave the test early and skip
    // this.
    VTokenizer_SetHost(saved);
    EXPECT_NE(description.ToStdString().find("Age"), std::string::npos) << description.ToStdString();
    made->Release();

    // A stream cut anywhere gives nothing.
    for (size_t cut : {size_t(2), stream.GetDataSize() / 2, stream.GetDataSize() - 1}) {
        VConstPtrStream part(stream.GetDataPtr(), cut);
        ASSERT_EQ(part.OpenReading(), VE_OK);
        EXPECT_EQ(VDBLanguageExpression::Creator(&part, err), nullptr) << cut;
    }
    VErrorContext::Current().Clear();
    // The test still owns these contents, since the expression only borrowed the cells. Cell 0 is
    // undefined and holds nothing to release.
    effcv(&cells[1]);
    effcv(&cells[2]);
}

TEST(QueryConversionSmall, SettingsOptionsAndStates)
{
    CDB8ZSelection current(1, 3);
    VDBQuerySettings s;
    s.fDestination = 1;
    s.fScope = 1;
    s.fLimit = 7;
    s.fLock = true;
    DB8ZQueryOptions o = ConvertQuerySettingsToQueryOptions(s, &current, false);
    // The filter refers to the very selection passed in, not to a copy.
    EXPECT_EQ(o.fFilter, &current);
    EXPECT_EQ(o.fLimit, 7);
    EXPECT_TRUE(o.fWantsLockedSet);
    EXPECT_EQ(o.fFirstRecordMode, DB8Z_Lock);
    EXPECT_TRUE(o.fWantsSet);
    EXPECT_FALSE(o.fWantsSelection);
    EXPECT_FALSE(o.fWantsFirstRecord);
    s.fScope = 3;
    s.fDestination = 0;
    // fLock is still true here, but the last argument prevails and the first record is loaded
    // read-only.
    o = ConvertQuerySettingsToQueryOptions(s, &current, true);
    EXPECT_EQ(o.fFilter, nullptr);
    EXPECT_EQ(o.fFirstRecordMode, DB8Z_ReadOnly);
    EXPECT_TRUE(o.fWantsFirstRecord);
    // Without the lock flag the first record is still loaded for writing.
    s.fLock = false;
    o = ConvertQuerySettingsToQueryOptions(s, &current, false);
    EXPECT_EQ(o.fFirstRecordMode, DB8Z_Lock);
    EXPECT_FALSE(o.fWantsLockedSet);

    // The two scales run in opposite directions, each state being 4 minus the other: 3 becomes 1
    // and 1 becomes 3. The value 0 falls back to engine state 3, as language state 1 does.
    for (auto [language, engine] : {std::pair{3, 1}, {2, 2}, {1, 3}, {0, 3}})
        EXPECT_EQ(ConvertAutoLoadStateToEngine(int16_t(language)), engine);
    for (auto [engine, language] : {std::pair{1, 3}, {2, 2}, {3, 1}, {0, 1}})
        EXPECT_EQ(ConvertAutoLoadStateFromEngine(int16_t(engine)), language);
    // Only the low 32 bits are kept: 0x100000005 becomes 5. In the other direction a negative
    // number keeps its sign when widened.
    EXPECT_EQ(RecordIDToRecordNumber(0x100000005LL), 5);
    EXPECT_EQ(RecordNumberToRecordID(-3), -3);
}

}  // namespace
}  // namespace ovak
