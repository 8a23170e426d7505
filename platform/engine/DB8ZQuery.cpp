// Queries of the engine: criteria joined strictly left to right by and, or
// and except (with parentheses) become one SQL statement with bound values
// only, so SQLite's planner uses the table's indexes; criteria that the
// application evaluates (expressions) run through the db8z_expr function.
// Long chains stay shallow (balanced groups, long left parts run apart).
#include <algorithm>

#include "platform/core/VError.h"
#include "platform/core/VWildcard.h"
#include "platform/core/VXMLEscape.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/detail/DB8ZSql.h"

namespace ovak {

bool CDB8ZQuery::AddCriterion(CDB8ZField* inField, int16_t inComparison, const VValueSingle* inValue,
                              uint32_t inOptions)
{
    (void)inOptions;
    if (inField == nullptr || inField->GetOwner() == nullptr || inField->GetOwner()->GetNum() != fTable ||
        !db8z_IsValidComparison(inComparison))
        return false;
    Item item{Item::kCriterion};
    item.fField = inField;
    item.fCode = inComparison;
    if (inValue != nullptr)
        item.fValue.reset(inValue->Clone());
    fItems.push_back(std::move(item));
    return true;
}

bool CDB8ZQuery::AddExpression(DB8ZLanguageExpression* inExpression, int16_t inTableNum)
{
    if (inExpression == nullptr || inTableNum != fTable)
        return false;
    Item item{Item::kExpression};
    item.fExpression = inExpression;
    fItems.push_back(std::move(item));
    return true;
}

bool CDB8ZQuery::AddLogicalOperator(int16_t inConjunction)
{
    if (inConjunction < DB8Z_And || inConjunction > DB8Z_Except)
        return false;
    Item item{Item::kOperator};
    item.fCode = inConjunction;
    fItems.push_back(std::move(item));
    return true;
}

bool CDB8ZQuery::OpenParenthesis()
{
    fItems.push_back(Item{Item::kOpen});
    return true;
}

bool CDB8ZQuery::CloseParenthesis()
{
    fItems.push_back(Item{Item::kClose});
    return true;
}

bool CDB8ZSortingCriteria::AddCriterion(CDB8ZField* inField, bool inAscending)
{
    if (inField == nullptr || inField->GetOwner() == nullptr || inField->GetOwner()->GetNum() != fTable ||
        !inField->IsIndexable())
        return false;
    Level l;
    l.fField = inField;
    l.fAscending = inAscending;
    fLevels.push_back(std::move(l));
    return true;
}

bool CDB8ZSortingCriteria::AddExpression(DB8ZLanguageExpression* inExpression, bool inAscending)
{
    if (inExpression == nullptr)
        return false;
    Level l;
    l.fExpression = inExpression;
    l.fAscending = inAscending;
    fLevels.push_back(std::move(l));
    return true;
}

namespace db8z {

// The run of a query that the db8z_expr and db8z_inset functions call back
// into; one per task at a time (queries do not nest inside expressions of
// the same task).
struct ExprRun {
    CDB8ZTable* fTable = nullptr;
    CDB8ZBaseContext* fContext = nullptr;
    std::vector<DB8ZLanguageExpression*> fExpressions;
    const std::vector<std::vector<int32_t>>* fSets = nullptr;   // sorted record numbers
    VError fError = VE_OK;
};
thread_local ExprRun* tExprRun = nullptr;

void ExprFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    ExprRun* run = tExprRun;
    int64_t id = sqlite3_value_int64(argv[0]);
    int n = sqlite3_value_int(argv[1]);
    if (run == nullptr || n < 0 || size_t(n) >= run->fExpressions.size() || run->fError != VE_OK) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    VError err = VE_OK;
    VRefPtr<CDB8ZRecord> rec(run->fTable->LoadRecord(int32_t(id), DB8Z_ReadOnly, run->fContext, err), false);
    if (!rec) {
        run->fError = err;
        sqlite3_result_error(ctx, "record", -1);
        return;
    }
    bool ok = run->fExpressions[size_t(n)]->ExecuteForQuery(run->fContext, nullptr, rec.Get(), err);
    if (err != VE_OK) {
        run->fError = err;
        sqlite3_result_error(ctx, "expression", -1);
        return;
    }
    sqlite3_result_int(ctx, ok ? 1 : 0);
}

void InSetFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    ExprRun* run = tExprRun;
    int64_t id = sqlite3_value_int64(argv[0]);
    int n = sqlite3_value_int(argv[1]);
    if (run == nullptr || run->fSets == nullptr || n < 0 || size_t(n) >= run->fSets->size()) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const std::vector<int32_t>& ids = (*run->fSets)[size_t(n)];
    sqlite3_result_int(ctx, std::binary_search(ids.begin(), ids.end(), int32_t(id)) ? 1 : 0);
}

namespace {

// Levels of parentheses around the left part of a chain before it is run
// on its own: each change of operator nests it deeper, and SQLite's parser
// stack and expression depth are bounded.
constexpr int kMaxLeftDepth = 16;

// Builds the WHERE text of a query. Criteria joined by one operator are
// written as a balanced tree (depth log n), never as one level of
// parentheses per criterion, so that thousands of criteria parse. A NULL
// comparison counts as false everywhere: and/or are monotone and except
// reads its right side through coalesce(…, 0).
struct Builder {
    const std::vector<CDB8ZQuery::Item>& fItems;
    CDB8ZTable* fTable = nullptr;
    CDB8ZBaseContext* fContext = nullptr;
    Connection* fConn = nullptr;
    size_t fPos = 0;
    std::vector<std::pair<int16_t, const VValueSingle*>> fParams;
    std::vector<DB8ZLanguageExpression*> fExpressions;
    std::vector<std::vector<int32_t>> fSets;
    VError fError = VE_OK;   // a failure while running a part on its own

    bool Criterion(const CDB8ZQuery::Item& inItem, std::string& out)
    {
        CDB8ZField* f = inItem.fField.Get();
        std::string col = f->_GetColumn();
        int16_t type = f->GetTyp();
        int16_t code = inItem.fCode;
        if (code == DB8Z_IsNull) {
            out = "(" + col + " IS NULL)";
            return true;
        }
        if (code == DB8Z_IsNotNull) {
            out = "(" + col + " IS NOT NULL)";
            return true;
        }
        if (!f->IsIndexable())
            return false;   // no order or equality on binary kinds
        bool text = type == DB8Z_String || type == DB8Z_Text;
        if (code == DB8Z_ContainsKeyword) {
            if (!text)
                return false;
            out = "db8z_keyword(" + col + ", ?)";
            fParams.emplace_back(type, inItem.fValue.get());
            return true;
        }
        bool wild = false;
        if (text && (code == DB8Z_Equal || code == DB8Z_NotEqual) && inItem.fValue) {
            VString s;
            inItem.fValue->GetString(s);
            wild = HasWildcard(s);
        }
        if (wild) {
            out = std::string(code == DB8Z_NotEqual ? "(NOT " : "(") + "db8z_match(" + col + ", ?))";
            fParams.emplace_back(type, inItem.fValue.get());
            return true;
        }
        const char* op = nullptr;
        switch (code) {
            case DB8Z_EqualStrict: case DB8Z_Equal: op = " = "; break;
            case DB8Z_NotEqualStrict: case DB8Z_NotEqual: op = " <> "; break;
            case DB8Z_Greater: op = " > "; break;
            case DB8Z_GreaterOrEqual: op = " >= "; break;
            case DB8Z_Less: op = " < "; break;
            case DB8Z_LessOrEqual: op = " <= "; break;
            default: return false;
        }
        out = "(" + col + op + "?)";
        fParams.emplace_back(type, inItem.fValue.get());
        return true;
    }

    bool Term(std::string& out)
    {
        if (fPos >= fItems.size())
            return false;
        const auto& item = fItems[fPos++];
        switch (item.fKind) {
            case CDB8ZQuery::Item::kCriterion: return Criterion(item, out);
            case CDB8ZQuery::Item::kExpression:
                out = "db8z_expr(rowid, " + std::to_string(fExpressions.size()) + ")";
                fExpressions.push_back(item.fExpression.Get());
                return true;
            case CDB8ZQuery::Item::kOpen: {
                if (!Sequence(out))
                    return false;
                if (fPos >= fItems.size() || fItems[fPos].fKind != CDB8ZQuery::Item::kClose)
                    return false;
                ++fPos;
                return true;
            }
            default: return false;
        }
    }

    // The parts [inFrom, inTo) joined by one operator, as a balanced tree;
    // the parts keep their order, and so do their bound values.
    static void Balanced(std::vector<std::string>& ioParts, size_t inFrom, size_t inTo, const char* inOp,
                         std::string& out)
    {
        if (inTo - inFrom == 1) {
            out.append(ioParts[inFrom]);
            return;
        }
        size_t mid = inFrom + (inTo - inFrom) / 2;
        out.push_back('(');
        Balanced(ioParts, inFrom, mid, inOp, out);
        out.append(inOp);
        Balanced(ioParts, mid, inTo, inOp, out);
        out.push_back(')');
    }

    // Runs the left part of a chain on its own (its bound values are the
    // last ones collected from inFirstParam on) and puts its records in a
    // set that the rest of the chain reads through db8z_inset.
    bool RunApart(std::string& ioLeft, size_t inFirstParam)
    {
        std::string sql = "SELECT rowid FROM " + fTable->_GetSQLName() + " WHERE " + ioLeft;
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(fConn->Get(), sql.c_str(), int(sql.size()), &st, nullptr);
        if (rc != SQLITE_OK) {
            fError = fConn->ThrowLast(rc);
            return false;
        }
        VError err = VE_OK;
        for (size_t i = inFirstParam; i < fParams.size() && err == VE_OK; ++i)
            err = BindValue(st, int(i - inFirstParam) + 1, fParams[i].first, fParams[i].second);
        std::vector<int32_t> ids;
        ExprRun run;
        run.fTable = fTable;
        run.fContext = fContext;
        run.fExpressions = fExpressions;
        run.fSets = &fSets;
        ExprRun* saved = tExprRun;
        tExprRun = &run;
        if (err == VE_OK) {
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                ids.push_back(int32_t(sqlite3_column_int64(st, 0)));
            if (rc != SQLITE_DONE && run.fError == VE_OK)
                err = fConn->ThrowLast(rc);
        }
        tExprRun = saved;
        sqlite3_finalize(st);
        if (run.fError != VE_OK)
            err = run.fError;
        if (err != VE_OK) {
            fError = err;
            return false;
        }
        std::sort(ids.begin(), ids.end());
        fParams.resize(inFirstParam);
        ioLeft = "db8z_inset(rowid, " + std::to_string(fSets.size()) + ")";
        fSets.push_back(std::move(ids));
        return true;
    }

    // term (operator term)*, applied strictly from left to right: each run
    // of one operator (and with except) is one balanced group whose first
    // part is everything on its left.
    bool Sequence(std::string& out)
    {
        size_t firstParam = fParams.size();
        if (!Term(out))
            return false;
        int leftDepth = 0;
        std::vector<std::string> parts;
        while (fPos < fItems.size() && fItems[fPos].fKind == CDB8ZQuery::Item::kOperator) {
            bool orRun = fItems[fPos].fCode == DB8Z_Or;
            if (leftDepth >= kMaxLeftDepth) {
                if (!RunApart(out, firstParam))
                    return false;
                leftDepth = 0;
            }
            parts.clear();
            parts.push_back(std::move(out));
            while (fPos < fItems.size() && fItems[fPos].fKind == CDB8ZQuery::Item::kOperator &&
                   (fItems[fPos].fCode == DB8Z_Or) == orRun) {
                int16_t op = fItems[fPos++].fCode;
                std::string right;
                if (!Term(right))
                    return false;
                parts.push_back(op == DB8Z_Except ? "NOT coalesce(" + right + ", 0)" : std::move(right));
            }
            out.clear();
            Balanced(parts, 0, parts.size(), orRun ? " OR " : " AND ", out);
            for (size_t m = parts.size(); m > 1; m /= 2)
                ++leftDepth;   // the first part's depth in the balanced group
        }
        return true;
    }
};

}  // namespace
}  // namespace db8z

CDB8ZQueryResult* CDB8ZTable::ExecuteQuery(CDB8ZQuery* inQuery, CDB8ZBaseContext* inContext,
                                           const DB8ZQueryOptions& inOptions, VError& outError)
{
    outError = VE_OK;
    if (inQuery == nullptr || inQuery->GetTableNum() != fNum || inQuery->_GetItems().empty()) {
        outError = db8z_ThrowError(DB8Z_ERR_BAD_QUERY);
        return nullptr;
    }
    // A remote base's server answers the query on its records; criteria
    // only this process evaluates run on the copy.
    if (fBase->IsRemote() && inContext != nullptr) {
        std::vector<int32_t> ids;
        std::vector<int32_t> locked;
        bool answered = false;
        outError =
            inContext->_RemoteQuery(*inQuery, inOptions, ids, inOptions.fWantsLockedSet ? &locked : nullptr, answered);
        if (outError != VE_OK)
            return nullptr;
        if (answered)
            return _MakeQueryResult(inContext, inOptions, std::move(ids), inOptions.fWantsLockedSet ? &locked : nullptr,
                                    outError);
    }
    db8z::Connection* c = inContext != nullptr ? inContext->_GetConnection() : nullptr;
    if (c == nullptr) {
        outError = db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
        return nullptr;
    }
    db8z::Builder b{inQuery->_GetItems(), this, inContext, c};
    std::string where;
    if (!b.Sequence(where) || b.fPos != b.fItems.size()) {
        outError = b.fError != VE_OK ? b.fError : db8z_ThrowError(DB8Z_ERR_BAD_QUERY);
        return nullptr;
    }
    std::string sql = "SELECT rowid FROM " + _GetSQLName() + " WHERE " + where + " ORDER BY rowid";
    bool limitInSQL = inOptions.fLimit > 0 && inOptions.fFilter == nullptr;
    if (limitInSQL)
        sql += " LIMIT " + std::to_string(inOptions.fLimit);
    sqlite3_stmt* st = c->Prepare(sql, outError);
    if (st == nullptr)
        return nullptr;
    for (size_t i = 0; i < b.fParams.size() && outError == VE_OK; ++i)
        outError = db8z::BindValue(st, int(i) + 1, b.fParams[i].first, b.fParams[i].second);
    if (outError != VE_OK) {
        sqlite3_reset(st);
        return nullptr;
    }
    if (inContext->IsDescribingQueries())
        inContext->_DescribeQuery(sql, st);
    VRefPtr<CDB8ZSet> filter(inOptions.fFilter != nullptr ? inOptions.fFilter->NewSet() : nullptr, false);
    db8z::ExprRun run;
    run.fTable = this;
    run.fContext = inContext;
    run.fExpressions = b.fExpressions;
    run.fSets = &b.fSets;
    db8z::ExprRun* saved = db8z::tExprRun;
    db8z::tExprRun = &run;
    std::vector<int32_t> ids;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        int32_t id = int32_t(sqlite3_column_int64(st, 0));
        if (filter && !filter->IsOn(id))
            continue;
        ids.push_back(id);
        if (inOptions.fLimit > 0 && int32_t(ids.size()) >= inOptions.fLimit)
            break;
    }
    sqlite3_reset(st);
    db8z::tExprRun = saved;
    if (run.fError != VE_OK) {
        outError = run.fError;
        return nullptr;
    }
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        outError = c->ThrowLast(rc);
        return nullptr;
    }
    return _MakeQueryResult(inContext, inOptions, std::move(ids), nullptr, outError);
}

CDB8ZQueryResult* CDB8ZTable::_MakeQueryResult(CDB8ZBaseContext* inContext, const DB8ZQueryOptions& inOptions,
                                               std::vector<int32_t> ids, const std::vector<int32_t>* inLocked,
                                               VError& outError)
{
    outError = VE_OK;
    VRefPtr<CDB8ZQueryResult> result(new CDB8ZQueryResult, false);
    result->fCount = int32_t(ids.size());
    if (inOptions.fWantsSet || inOptions.fWantsLockedSet) {
        result->fSet = VRefPtr<CDB8ZSet>(NewSet(), false);
        result->fSet->_SetIDs(ids);
    }
    if (inOptions.fWantsLockedSet) {
        result->fLocked = VRefPtr<CDB8ZSet>(NewSet(), false);
        if (inLocked != nullptr) {
            result->fLocked->_SetIDs(*inLocked);
        } else {
            for (int32_t id : ids) {
                CDB8ZBaseContext* owner = fBase->_GetLockOwner(fNum, id);
                if (owner != nullptr && owner != inContext)
                    (void)result->fLocked->Set(id);
            }
        }
    }
    if (inOptions.fWantsFirstRecord && !ids.empty()) {
        result->fFirst = VRefPtr<CDB8ZRecord>(LoadRecord(ids.front(), inOptions.fFirstRecordMode, inContext,
                                                         outError),
                                              false);
        if (!result->fFirst)
            return nullptr;
    }
    if (inOptions.fWantsSelection) {
        result->fSelection = VRefPtr<CDB8ZSelection>(NewSelection(), false);
        result->fSelection->SetIDs(std::move(ids));
    }
    if (!inOptions.fWantsSet)
        result->fSet = nullptr;
    return RetainRefCountable(result.Get());
}

// ---------------------------------------------------------------------------
// Descriptions of queries

namespace {

std::string EscapeXML(const std::string& inText)
{
    std::string out;
    AppendXMLEscaped(inText, out, true);
    return out;
}

}   // namespace

void CDB8ZBaseContext::_DescribeQuery(const std::string& inSQL, sqlite3_stmt* inPrepared)
{
    // The path with the values the query was given, as SQLite runs it.
    char* expanded = sqlite3_expanded_sql(inPrepared);
    fLastQueryPath = expanded != nullptr ? expanded : inSQL;
    sqlite3_free(expanded);
    fLastQueryPlan.clear();
    db8z::Connection* c = _GetConnection();
    sqlite3_stmt* st = nullptr;
    const std::string explain = "EXPLAIN QUERY PLAN " + fLastQueryPath;
    if (c == nullptr || sqlite3_prepare_v2(c->Get(), explain.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return;
    }
    // Each step names its parent: its depth is one more.
    std::vector<std::pair<int, int32_t>> depths;   // step id, depth
    while (sqlite3_step(st) == SQLITE_ROW) {
        const int id = sqlite3_column_int(st, 0), parent = sqlite3_column_int(st, 1);
        int32_t depth = 0;
        for (const auto& [known, d] : depths)
            if (known == parent)
                depth = d + 1;
        depths.emplace_back(id, depth);
        const unsigned char* detail = sqlite3_column_text(st, 3);
        fLastQueryPlan.emplace_back(depth, detail != nullptr ? reinterpret_cast<const char*>(detail) : "");
    }
    sqlite3_finalize(st);
}

VString CDB8ZBaseContext::GetLastQueryPath(int32_t inFormat) const
{
    if (inFormat != 1)
        return VString(fLastQueryPath.c_str());
    return VString(("<query_path><statement>" + EscapeXML(fLastQueryPath) + "</statement></query_path>").c_str());
}

VString CDB8ZBaseContext::GetLastQueryPlan(int32_t inFormat) const
{
    std::string text;
    if (inFormat != 1) {
        for (const auto& [depth, step] : fLastQueryPlan)
            text += std::string(size_t(depth) * 2, ' ') + step + "\n";
        return VString(text.c_str());
    }
    // Steps nest as their depths say.
    text = "<query_plan>";
    int32_t open = -1;
    for (const auto& [depth, step] : fLastQueryPlan) {
        for (; open >= depth; --open)
            text += "</step>";
        text += "<step detail=\"" + EscapeXML(step) + "\">";
        open = depth;
    }
    for (; open >= 0; --open)
        text += "</step>";
    text += "</query_plan>";
    return VString(text.c_str());
}

}  // namespace ovak
