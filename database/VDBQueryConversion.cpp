// The query and sort conversion: query lines and formulas into engine
// queries (with the formula split at its logical operators, strictly left
// to right, each left operand in its own parentheses), query settings into
// options, sort lines into sorting criteria. Operands that are not of the
// shape field, comparison, value become language expressions.
#include "database/VDBQueryConversion.h"

#include <cstring>
#include <new>

#include "database/V8ZDatabaseAccess.h"
#include "database/VDBAttributePathCriterion.h"
#include "database/detail/VDB8ZLanguageExpression.h"
#include "database/VDB8ZTableProxy.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"
#include "values/tokens/V8ZFormulaBuilder.h"
#include "platform/core/VError.h"
#include "platform/core/VTime.h"
#include "platform/core/VValues.h"
#include "values/Conversions.h"

using namespace ovak;

namespace {

// Commands a value expression may call: they read no table and change
// nothing, so the value can be computed once, at conversion time.
constexpr int kValueCommands[] = {8,  9,  94, 95, 98, 99, 10, 11, 12, 13,  14,  15,  16,  17,  18,  19,  20,  21, 22,
                                  23, 24, 25, 114, 33, 34, 90, 91, 102, 179, 180, 182, 187, 188, 214, 215, 230};

// A command that is not listed is no error: the operand is then evaluated record by record
// instead. Listing a command whose result depends on the current record would freeze one value for
// the whole query.
bool dbconv_IsValueCommand(int inNumber)
{
    for (int n : kValueCommands)
        if (n == inNumber)
            return true;
    return false;
}

// Function tokens are absent here because they are judged by their command number. Field tokens
// and parameters are absent too, so an operand that adds 1 to a parameter is not computed in
// advance but becomes a language expression, which carries the parameter cells.
bool dbconv_IsValueTokenKind(uint8_t inKind)
{
    switch (inKind) {
        case operation: case constante: case pareng: case parend: case virgule: case variab:
        case leftbracket: case rightbracket: case localvar: case leftstring: case rightstring:
        case globglobvar: case xconstant:
            return true;
        default:
            return false;
    }
}

// The payload is a plain byte array, so the word is copied out and not read through a cast
// pointer, which could be misaligned.
int16_t dbconv_Word(const champoper& inToken, size_t inOffset)
{
    int16_t v = 0;
    std::memcpy(&v, inToken.payload + inOffset, sizeof v);
    return v;
}

// The token at a position, unpacked (reals as doubles), and the position
// after it (kind 8 at the end). The token lives in a rotating buffer, long
// enough for the few tokens a caller holds at once.
const champoper* dbconv_Read(calcrec** inFormula, short* ioPosition)
{
    // A token stays valid for three further reads; the fourth overwrites it. Use it or copy from
    // it before calling a function that reads tokens itself. The buffers are per thread, so
    // threads do not disturb each other.
    thread_local champoper sTokens[4];
    thread_local int sNext = 0;
    champoper* token = &sTokens[sNext];
    sNext = (sNext + 1) % 4;
    getchamp(inFormula, token, ioPosition);
    return token;
}

// The value of a single constant token (new, owned by the caller), or null.
VValueSingle* dbconv_ConstantValue(const champoper& inToken)
{
    // Byte 0 of the payload tells the type of the constant, and the value starts at byte 2.
    const uint8_t* data = inToken.payload + 2;
    switch (inToken.payload[0]) {
        case kConstText: {
            VString text;
            TokenStringToVString(data, text);
            return new (std::nothrow) VString(text);
        }
        case kConstReal: {
            double v = 0;
            std::memcpy(&v, data, 8);
            return new (std::nothrow) VReal(v);
        }
        case kConstDate: {
            datum d{};
            std::memcpy(&d, data, sizeof d);
            auto* t = new (std::nothrow) VTime;
            if (t != nullptr)
                t->FromUTCTime(d.year, d.month, d.day);   // the day at 00:00:00 UTC
            return t;
        }
        case kConstLong: {
            int32_t v = 0;
            std::memcpy(&v, data, 4);
            return new (std::nothrow) VLong(v);
        }
        case kConstTime: {
            int32_t seconds = 0;
            std::memcpy(&seconds, data, 4);
            // The token holds seconds and the duration gets a thousand times that. The widening
            // comes first because 3000000 seconds already give 3000000000, which does not fit in
            // 32 bits.
            return new (std::nothrow) VDuration(int64_t(seconds) * 1000);
        }
        case kConstLong8: {
            int64_t v = 0;
            std::memcpy(&v, data, 8);
            return new (std::nothrow) VLong8(v);
        }
        default:
            // An unlisted constant type is no failure of the query: AddQueryFormula takes null as
            // a sign to use a language expression.
            return nullptr;
    }
}

VDBLanguageServices* dbconv_Services(VDBLanguageContext* inContext)
{
    return inContext != nullptr ? inContext->GetServices() : nullptr;
}

// The identifier of the database the expressions run for.
VString dbconv_DatabaseID()
{
    // Without a host database the identifier stays empty.
    VString id;
    if (V8ZDatabase* db = db_GetHostDatabase())
        db_GetID(db, id);
    return id;
}

// Copies the tokens between two positions (comments left out) into a new formula.
calcrec** dbconv_CopyTokens(calcrec** inFormula, short inStart, short inEnd)
{
    // The end position is exclusive. The caller owns the new formula and must either dispose of it
    // or hand it to an expression; the source formula is only read.
    V8ZFormulaBuilder builder;
    short pos = inStart;
    while (pos < inEnd) {
        const champoper* t = dbconv_Read(inFormula, &pos);
        // The end token stops the copy even when inEnd lies further on.
        if (t->kind == plusrien)
            break;
        if (!builder.Put(*t))
            return nullptr;
    }
    return builder.Create();
}

// Evaluates the tokens of a value expression once, now; a new value or null.
VValueSingle* dbconv_EvaluateNow(VDBLanguageContext* inContext, calcrec** inFormula, short inStart, short inEnd)
{
    VDBLanguageServices* services = dbconv_Services(inContext);
    if (services == nullptr)
        return nullptr;
    // The range is copied so that it can run as a formula of its own, apart from the field and
    // comparison around it. The copy is needed only for the one run and is disposed of right
    // after.
    calcrec** formula = dbconv_CopyTokens(inFormula, inStart, inEnd);
    if (formula == nullptr)
        return nullptr;
    champvar_template<256> cell;
    // The cell must be a valid undefined value before the run, because effcv is called on it
    // whether the run succeeded or not.
    std::memset(&cell, 0, sizeof cell);
    cell.fKind = CV_Undefined;
    int error = VDBLanguageExpression::RunFormula(inContext, formula, &cell);
    DisposeFormula(formula);
    const VValueSingle* value = nullptr;
    // The value is taken out before effcv clears the cell; swapping the two would leave nothing to
    // convert.
    if (error == 0)
        (void)CVToVValue(cell, &value);
    effcv(&cell);
    if (error != 0)
        VErrorContext::Current().Clear();   // the fallback evaluates the operand instead
    return const_cast<VValueSingle*>(value);
}

// The right-hand side of an operand: a single constant, a single variable,
// a parameter, or an expression of value tokens and value commands.
VValueSingle* dbconv_RightValue(VDBLanguageContext* inContext, calcrec** inFormula, int32_t inCount,
                                champvar_template<256>* inCells, short inStart, short inEnd)
{
    short pos = inStart;
    const champoper* first = dbconv_Read(inFormula, &pos);
    // Being at the end after one read means that the operand is a single token. A single variable
    // is handled by neither case below and goes on to the general scan, which allows it.
    if (pos >= inEnd) {
        if (first->kind == constante)
            return dbconv_ConstantValue(*first);
        if (first->kind == parametre) {
            int16_t n = dbconv_Word(*first, 0);
            // Parameters count from 1 and inCells is indexed by that same number. A number outside
            // 1 to inCount gives null, and the operand ends up as a language expression.
            if (inCells == nullptr || n < 1 || n > inCount)
                return nullptr;
            const VValueSingle* value = nullptr;
            (void)CVToVValue(inCells[n], &value);
            return const_cast<VValueSingle*>(value);
        }
    }
    // An expression: only tokens that read no table and call no method.
    pos = inStart;
    // The scan starts over at the first token, since the read above has moved past it. One token
    // that is not allowed rejects the whole expression, before anything has been run.
    while (pos < inEnd) {
        const champoper* t = dbconv_Read(inFormula, &pos);
        if (t->kind == plusrien)
            break;
        bool allowed = dbconv_IsValueTokenKind(t->kind) || (t->kind == fonction && dbconv_IsValueCommand(dbconv_Word(*t, 0)));
        if (!allowed)
            return nullptr;
    }
    return dbconv_EvaluateNow(inContext, inFormula, inStart, inEnd);
}

bool dbconv_AddExpression(CDB8ZQuery* ioQuery, VDBLanguageContext* inContext, calcrec** inFormula, int32_t inCount,
                          champvar_template<256>* inCells, short inStart, short inEnd)
{
    // Without language services no expression can be evaluated later, so the conversion fails now
    // and not in the middle of a query.
    if (dbconv_Services(inContext) == nullptr)
        return false;
    calcrec** formula = dbconv_CopyTokens(inFormula, inStart, inEnd);
    if (formula == nullptr)
        return false;
    // The parameter cells are passed only when there are some, so that the formula can still reach
    // its parameters when it is evaluated for a record.
    VDBLanguageExpression* expression =
        inCells != nullptr ? new (std::nothrow) VDBLanguageExpression(dbconv_DatabaseID(), formula, inCount, inCells)
                           : new (std::nothrow) VDBLanguageExpression(dbconv_DatabaseID(), formula);
    if (expression == nullptr) {
        // No expression exists to take the formula over, so it is disposed of here. Once the
        // constructor has run, this function no longer disposes of it.
        DisposeFormula(formula);
        return false;
    }
    bool ok = ioQuery->AddExpression(expression, ioQuery->GetTableNum());
    // This gives up the function's own reference, whether or not the query accepted the
    // expression.
    expression->Release();
    return ok;
}

}  // namespace

// The position moves past the field token only on success; on null it is unchanged, so the caller
// can try another reading of the same tokens. The caller must release the field it gets.
CDB8ZField* _RetainFieldFromFormula(calcrec** inFormula, short* ioPosition, short inEnd, CDB8ZTable* inTable)
{
    if (inFormula == nullptr || ioPosition == nullptr || inTable == nullptr || *ioPosition >= inEnd)
        return nullptr;
    short pos = *ioPosition;
    const champoper* t = dbconv_Read(inFormula, &pos);
    if (t->kind != xcritere)
        return nullptr;
    VDB8ZTableProxy* proxy = nullptr;
    short field = 0;
    // The token is resolved relative to inTable, but the field may still belong to another table;
    // AddQueryFormula checks the owner itself. Numbers below 1 or above the field count of the
    // resolved table are refused.
    if (!GetCritHandle(*t, GetCritHandle(inTable->GetNum()), &proxy, &field) || proxy == nullptr || field < 1 ||
        field > proxy->GetFieldCount())
        return nullptr;
    CDB8ZField* result = proxy->RetainDB8ZField(field);
    if (result != nullptr)
        *ioPosition = pos;
    return result;
}

bool AddQueryFormula(CDB8ZQuery* ioQuery, VDBLanguageContext* inContext, calcrec** inFormula, int32_t inCount,
                     champvar_template<256>* inCells, short inStart, short inEnd, CDB8ZTable* inTable)
{
    short pos = inStart;
    // Every step from here to the criterion may fail without harm: comparison stays 0 or value
    // stays null, and the operand falls through to the expression at the end.
    VRefPtr<CDB8ZField> field(_RetainFieldFromFormula(inFormula, &pos, inEnd, inTable), false);
    int16_t comparison = 0;
    if (field && pos < inEnd) {
        const champoper* op = dbconv_Read(inFormula, &pos);
        if (op->kind == operation) {
            auto doubled = [&](uint8_t inCode) {
                // "==" and "##": the second operator is consumed when more follows.
                short next = pos;
                const champoper* t = dbconv_Read(inFormula, &next);
                if (t->kind == operation && t->payload[0] == inCode && next < inEnd) {
                    pos = next;
                    return true;
                }
                return false;
            };
            switch (op->payload[0]) {
                case stinf: comparison = DB8Z_Less; break;
                case stsup: comparison = DB8Z_Greater; break;
                case stinfegal: comparison = DB8Z_LessOrEqual; break;
                case stsupegal: comparison = DB8Z_GreaterOrEqual; break;
                case stegal: comparison = doubled(stegal) ? DB8Z_EqualStrict : DB8Z_Equal; break;
                case stdif: comparison = doubled(stdif) ? DB8Z_NotEqualStrict : DB8Z_NotEqual; break;
                // This operator means a keyword search only on string, text and image fields. On a
                // field of another type comparison stays 0, so the whole operand is left to the
                // language.
                case stmodulo: {
                    int16_t type = field->GetTyp();
                    if (type == DB8Z_String || type == DB8Z_Text || type == DB8Z_Image)
                        comparison = DB8Z_ContainsKeyword;
                    break;
                }
                default: break;
            }
        }
    }
    if (comparison != 0 && pos < inEnd) {
        short valueStart = pos;
        short afterField = pos;
        VRefPtr<CDB8ZField> second(_RetainFieldFromFormula(inFormula, &afterField, inEnd, inTable), false);
        // This holds only when a field is the entire right side. A field followed by more tokens
        // goes to dbconv_RightValue, which refuses field tokens, so both cases end in the
        // expression below.
        if (second && afterField >= inEnd) {
            // A comparison of two fields needs a join, which the engine does
            // not offer: the operand is evaluated record by record.
        } else {
            std::unique_ptr<VValueSingle> value(
                dbconv_RightValue(inContext, inFormula, inCount, inCells, valueStart, inEnd));
            // Fields of other tables would need joins as well.
            if (value && field->GetOwner() == inTable)
                return ioQuery->AddCriterion(field.Get(), comparison, value.get());
        }
    }
    // The range starts at inStart and not at pos, because the expression needs the field and the
    // comparison as well as the value.
    return dbconv_AddExpression(ioQuery, inContext, inFormula, inCount, inCells, inStart, inEnd);
}

// The range is split at the logical operators outside parentheses. For A=1 & B=2 | C=3 the query
// receives (A=1) And (B=2) Or C=3: each left operand is parsed by a recursive call between its own
// parentheses, and the last one is added bare. A false return may leave ioQuery partly filled, so
// the caller must drop it.
bool ParseQueryFormula(CDB8ZQuery* ioQuery, VDBLanguageContext* inContext, calcrec** inFormula, int32_t inCount,
                       champvar_template<256>* inCells, short inStart, short inEnd, CDB8ZTable* inTable)
{
    if (ioQuery == nullptr || inFormula == nullptr || inStart >= inEnd)
        return false;
    int depth = 0;
    // The three positions describe the parentheses of the current operand, with -1 for not met:
    // the first token inside, the closing token, and the token after it.
    short operandStart = inStart, afterOpen = -1, closeAt = -1, afterClose = -1;
    short pos = inStart;
    while (pos < inEnd) {
        short at = pos;
        const champoper* t = dbconv_Read(inFormula, &pos);
        if (t->kind == plusrien) {
            pos = inEnd;
            break;
        }
        if (t->kind == pareng) {
            // Only an opening parenthesis that is the very first token of the operand can enclose
            // it whole. In A=(1) it comes later, so afterOpen stays -1.
            if (at == operandStart)
                afterOpen = pos;
            ++depth;
        } else if (t->kind == parend) {
            if (depth == 0)
                return false;
            // Only the first return to the outer level is kept. In (a)+(b) afterClose then points
            // at the plus and not at the end, which shows that the first pair does not enclose the
            // whole operand.
            if (depth == 1 && closeAt < 0) {
                closeAt = at;
                afterClose = pos;
            }
            --depth;
        } else if (t->kind == operation && depth == 0 &&
                   (t->payload[0] == stet || t->payload[0] == stou || t->payload[0] == stxor)) {
            // The conjunction is copied out now because the recursive call below reads tokens and
            // reuses the buffer t points to.
            int16_t conjunction = t->payload[0] == stet ? DB8Z_And : t->payload[0] == stou ? DB8Z_Or : DB8Z_Except;
            // A left operand in parentheses of its own gets no second pair.
            bool wrapped = afterOpen >= 0 && closeAt >= 0 && afterClose == at;
            short from = wrapped ? afterOpen : operandStart;
            short to = wrapped ? closeAt : at;
            // The order of the calls is the order in which the query is built. A missing left
            // operand, as in a formula that begins with an operator, makes from equal to to, and
            // the recursive call refuses the empty range.
            if (!ioQuery->OpenParenthesis() ||
                !ParseQueryFormula(ioQuery, inContext, inFormula, inCount, inCells, from, to, inTable) ||
                !ioQuery->CloseParenthesis() || !ioQuery->AddLogicalOperator(conjunction))
                return false;
            // The next operand starts after the operator and must not inherit the parentheses of
            // the one before it.
            operandStart = pos;
            afterOpen = closeAt = afterClose = -1;
        }
    }
    if (depth != 0)
        return false;
    // The last operand needs at least two tokens.
    int tokens = 0;
    // Counting stops at two, since no more needs to be known. Each left operand is the last
    // operand of its own recursive call, so the rule reaches it too. A formula that ends with an
    // operator has no tokens left here and is refused.
    for (short p = operandStart; p < inEnd && tokens < 2;) {
        if (dbconv_Read(inFormula, &p)->kind == plusrien)
            break;
        ++tokens;
    }
    if (tokens < 2)
        return false;
    // For (A=1 | B=2) the loop finds no operator at the outer level. The recursive call on the
    // inside then sees the Or at depth 0 and splits there.
    if (afterOpen >= 0 && closeAt >= 0 && afterClose >= inEnd)
        return ioQuery->OpenParenthesis() &&
               ParseQueryFormula(ioQuery, inContext, inFormula, inCount, inCells, afterOpen, closeAt, inTable) &&
               ioQuery->CloseParenthesis();
    // What is left has no logical operator outside parentheses, so it is handled as one comparison
    // or one expression.
    return AddQueryFormula(ioQuery, inContext, inFormula, inCount, inCells, operandStart, inEnd, inTable);
}

CDB8ZQuery* ConvertFormulaToDB8ZQuery(VDBLanguageContext* inContext, calcrec** inFormula, int32_t inCount,
                                      champvar_template<256>* inCells, CDB8ZTable* inTable)
{
    if (inTable == nullptr || inFormula == nullptr || *inFormula == nullptr)
        return nullptr;
    CDB8ZQuery* query = inTable->NewQuery();
    if (query == nullptr)
        return nullptr;
    short end = short(tok_detail::TokenLimit(inFormula));
    // Failure can come after some criteria were added, so the half-built query is released and
    // never returned. On success the caller owns the query.
    if (!ParseQueryFormula(query, inContext, inFormula, inCount, inCells, 0, end, inTable)) {
        query->Release();
        return nullptr;
    }
    return query;
}

// Lines are added in order, each preceded by its conjunction, without parentheses. The query is
// held by a VRefPtr, so each early return drops what was built so far, and only the Forget at the
// end hands it to the caller.
CDB8ZQuery* ConvertQueryLinesToDB8ZQuery(VDBLanguageContext* inContext, const std::vector<VDBQueryLine>& inLines,
                                         CDB8ZTable* inTable)
{
    if (inTable == nullptr)
        return nullptr;
    VRefPtr<CDB8ZQuery> query(inTable->NewQuery(), false);
    if (!query)
        return nullptr;
    for (size_t i = 0; i < inLines.size(); ++i) {
        const VDBQueryLine& line = inLines[i];
        switch (line.fConjunction) {
            case 0: break;
            case 1:
                // An And on the first line has nothing on its left and is dropped.
                if (i > 0 && !query->AddLogicalOperator(DB8Z_And))
                    return nullptr;
                break;
            case 2:
            case 3:
                if (!query->AddLogicalOperator(line.fConjunction == 2 ? DB8Z_Or : DB8Z_Except))
                    return nullptr;
                break;
            default:
                return nullptr;
        }
        const bool isNull = !line.fValue || line.fValue->IsNull();
        // A value made here must live until AddCriterion has been called, while value may point
        // either to it or into the line.
        std::unique_ptr<VValueSingle> replaced;
        const VValueSingle* value = line.fValue.get();
        int16_t comparison = 0;
        switch (line.fComparison) {
            case kQueryLine_Equal:
            case kQueryLine_NotEqual:
                if (isNull) {
                    // Equality with null is a test of its own in the engine. The VLong of 0 only
                    // fills the value argument, because a null pointer is refused further down.
                    comparison = line.fComparison == kQueryLine_Equal ? DB8Z_IsNull : DB8Z_IsNotNull;
                    replaced.reset(new (std::nothrow) VLong(0));
                    value = replaced.get();
                } else {
                    comparison = line.fComparison == kQueryLine_Equal ? DB8Z_Equal : DB8Z_NotEqual;
                }
                break;
            case kQueryLine_Greater: comparison = DB8Z_Greater; break;
            case kQueryLine_GreaterOrEqual: comparison = DB8Z_GreaterOrEqual; break;
            case kQueryLine_Less: comparison = DB8Z_Less; break;
            case kQueryLine_LessOrEqual: comparison = DB8Z_LessOrEqual; break;
            case kQueryLine_Keyword: comparison = DB8Z_ContainsKeyword; break;
            case kQueryLine_Contains:
            case kQueryLine_NotContains:
                comparison = line.fComparison == kQueryLine_Contains ? DB8Z_Equal : DB8Z_NotEqual;
                // Contains is built from equality with a wild character on both sides: for the
                // text an, the engine gets the wild character, an, and the wild character again. A
                // value that is not a string keeps plain equality.
                if (!isNull && value->GetValueKind() == VK_STRING) {
                    VString wrapped(kDB8ZWildChar);
                    VString text;
                    value->GetString(text);
                    wrapped.AppendString(text);
                    wrapped.AppendUniChar(kDB8ZWildChar);
                    replaced.reset(new (std::nothrow) VString(wrapped));
                    value = replaced.get();
                }
                break;
            default:
                return nullptr;
        }
        // A line without a value passes only for equal and not equal, which put a placeholder in
        // its place. The ordering, keyword and contains comparisons need a value.
        if (line.fTable == nullptr || value == nullptr)
            return nullptr;
        VRefPtr<CDB8ZField> field(line.fTable->RetainDB8ZField(line.fField), false);
        if (!field)
            continue;   // a field that no longer exists adds nothing
        // The engine cannot look inside objects: a criterion on an attribute
        // path is asked record by record.
        if (!line.fPath.empty()) {
            if (field->GetTyp() != DB8Z_Object)
                return nullptr;
            // The criterion takes the comparison and value of the line itself and not the
            // translated ones, so the null and wild character handling above does not apply to
            // paths.
            VRefPtr<VDBAttributePathCriterion> criterion(
                new (std::nothrow) VDBAttributePathCriterion(line.fField, line.fPath, line.fComparison,
                                                             line.fValue.get()),
                false);
            if (!criterion || !query->AddExpression(criterion.Get(), inTable->GetNum()))
                return nullptr;
            continue;
        }
        if (!query->AddCriterion(field.Get(), comparison, value))
            return nullptr;
    }
    return query.Forget();
}

// These match what ConvertQuerySettingsToQueryOptions gives for destination 0 with no scope and no
// lock. The limit is not set here and keeps the default of the structure.
DB8ZQueryOptions CreateStandardQueryOptions(bool inTableIsReadOnly)
{
    DB8ZQueryOptions options;
    options.fFilter = nullptr;
    options.fFirstRecordMode = inTableIsReadOnly ? DB8Z_ReadOnly : DB8Z_Lock;
    options.fWantsLockedSet = false;
    options.fWantsFirstRecord = true;
    options.fWantsSelection = true;
    options.fWantsSet = false;
    return options;
}

DB8ZQueryOptions ConvertQuerySettingsToQueryOptions(const VDBQuerySettings& inSettings,
                                                    const CDB8ZSelection* inCurrentSelection, bool inTableIsReadOnly)
{
    DB8ZQueryOptions options;
    // Only scopes 1 and 2 restrict the query to the current selection; with other values there is
    // no filter and inCurrentSelection is ignored.
    options.fFilter = inSettings.fScope == 1 || inSettings.fScope == 2 ? inCurrentSelection : nullptr;
    options.fLimit = inSettings.fLimit;
    options.fWantsLockedSet = inSettings.fLock;
    // The first record is loaded for writing unless the table is read-only,
    // whatever the lock flag: a method changes and saves it right after the
    // query. The lock flag only asks for the set of records others hold.
    options.fFirstRecordMode = inTableIsReadOnly ? DB8Z_ReadOnly : DB8Z_Lock;
    // Destinations 2 and 3 ask the engine for the same thing, so the caller must tell them apart
    // by the setting when it uses the result. An unknown destination keeps the defaults of the
    // structure.
    switch (inSettings.fDestination) {
        case 0:   // the current selection, with its first record
            options.fWantsSelection = true;
            options.fWantsSet = false;
            options.fWantsFirstRecord = true;
            break;
        case 1:   // a set
            options.fWantsSelection = false;
            options.fWantsSet = true;
            options.fWantsFirstRecord = false;
            break;
        case 2:   // a named selection
            options.fWantsSelection = true;
            options.fWantsSet = false;
            options.fWantsFirstRecord = false;
            break;
        case 3:   // a count: the selection is what is counted
            options.fWantsSelection = true;
            options.fWantsSet = false;
            options.fWantsFirstRecord = false;
            break;
        default:
            break;
    }
    return options;
}

CDB8ZSortingCriteria* ConvertSortLinesToDB8ZSortingCriteria(VDBLanguageContext* inContext,
                                                            const std::vector<VDBSortLine>& inLines,
                                                            VDB8ZTableProxy* inTable, bool* outAllTokenized)
{
    // The flag starts as true and can only be turned off, so one untokenized formula among many is
    // enough to clear it. On a null return it covers only the lines reached so far.
    if (outAllTokenized != nullptr)
        *outAllTokenized = true;
    if (inTable == nullptr)
        return nullptr;
    VRefPtr<CDB8ZTable> table(inTable->RetainDB8ZTable(), false);
    if (!table)
        return nullptr;
    VRefPtr<CDB8ZSortingCriteria> criteria(table->NewSortingCriteria(), false);
    if (!criteria)
        return nullptr;
    for (const VDBSortLine& line : inLines) {
        // Criteria on fields work only for fields of inTable here. A formula, or a field of
        // another table, is turned into an expression evaluated for each record.
        if (line.fFormula != nullptr || line.fTable != inTable) {
            calcrec** formula = nullptr;
            if (line.fFormula != nullptr) {
                // The expression gets a copy, so the formula of the line stays with the caller.
                formula = dbconv_CopyTokens(line.fFormula, 0, short(tok_detail::TokenLimit(line.fFormula)));
                // A tokenLength of -1 only clears the flag; the line itself is still converted.
                if (outAllTokenized != nullptr && (*line.fFormula)->tokenLength == -1)
                    *outAllTokenized = false;
            } else if (line.fTable != nullptr) {
                // The foreign field becomes a formula of a single field token. A line with neither
                // formula nor table leaves formula null and is refused just below.
                V8ZFormulaBuilder builder;
                if (builder.PutField(line.fTable->GetTableNumber(), line.fField))
                    formula = builder.Create();
            }
            if (formula == nullptr || dbconv_Services(inContext) == nullptr) {
                // The formula belongs to no expression yet, so this exit has to dispose of it.
                if (formula != nullptr)
                    DisposeFormula(formula);
                return nullptr;
            }
            auto* expression = line.fCells != nullptr
                                   ? new (std::nothrow)
                                         VDBLanguageExpression(dbconv_DatabaseID(), formula, line.fCount, line.fCells)
                                   : new (std::nothrow) VDBLanguageExpression(dbconv_DatabaseID(), formula);
            if (expression == nullptr) {
                DisposeFormula(formula);
                return nullptr;
            }
            bool ok = criteria->AddExpression(expression, line.fAscending);
            // The local reference is given up before the result is tested, so neither outcome
            // leaks the expression.
            expression->Release();
            if (!ok)
                return nullptr;
            continue;
        }
        if (!line.fPath.empty()) {
            // The value at the path is read per record, like a formula's.
            VRefPtr<CDB8ZField> field(inTable->RetainDB8ZField(line.fField), false);
            // The field is fetched only to make sure that it exists, as the value object works
            // from the number. In contrast to a query line, a missing field here fails the whole
            // sort.
            if (!field)
                return nullptr;
            auto* value = new (std::nothrow) VDBAttributePathValue(line.fField, line.fPath);
            if (value == nullptr)
                return nullptr;
            const bool ok = criteria->AddExpression(value, line.fAscending);
            value->Release();
            if (!ok)
                return nullptr;
            continue;
        }
        VRefPtr<CDB8ZField> field(inTable->RetainDB8ZField(line.fField), false);
        // The criteria are added in the order of the lines, so the first line sorts first and
        // later ones decide between equal values.
        if (!field || !criteria->AddCriterion(field.Get(), line.fAscending))
            return nullptr;
    }
    return criteria.Forget();
}

// States 1 and 3 trade places and 2 stays. Any other number counts as language state 1 and gives
// 3.
int16_t ConvertAutoLoadStateToEngine(int16_t inLanguageState)
{
    return inLanguageState == 3 ? 1 : inLanguageState == 2 ? 2 : 3;
}

// This undoes ConvertAutoLoadStateToEngine for the states 1 to 3: 3 becomes 1 there and 3 again
// here. Other numbers do not survive the round trip: 0 becomes 3 and comes back as 1.
int16_t ConvertAutoLoadStateFromEngine(int16_t inEngineState)
{
    return inEngineState == 1 ? 3 : inEngineState == 2 ? 2 : 1;
}
