// The language variables of an embedded SQL block, for the compiler. The SQL
// server component parses the block's text into statements and describes
// each; the parameter expressions become formulas for the compiler (local
// variables replaced by numbered parameters, since compiled code finds no
// local by name), the INTO targets that are locals are located, the
// interprocess variables are reported, and a summary of it all is written
// into the compiler's block for the compiled code (read back by
// VSQLCompiledStatementInfo). A text the component refuses gives nothing:
// the compiler reports the block itself.
#include <cstring>
#include <string>
#include <vector>

#include "compiler/ACompiler.h"
#include "compiler/detail/VSQLCompiledStatementInfo.h"
#include "compiler/detail/Z8Cto8Z.h"
#include "database/V8ZDatabase.h"
#include "language/tokens/V8ZTokens.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZSQLServer.h"
#include "values/tokens/TokenFormat.h"

using namespace ovak;

namespace {

constexpr OsType kSQLServerKind = FourCC("SQLS");
// A search condition is read as the condition of a query.
constexpr const char* kExpressionPrefix = "SELECT * FROM [MyFakeTable] WHERE ";
constexpr size_t kNameBlockSize = 256;

// What the analysis keeps of one statement.
struct VSQLStatementLists {
    std::vector<int32_t> fFormulas;
    std::vector<int32_t> fPositions;
    std::vector<int32_t> fLocalCounts;
    std::vector<int32_t> fIntoPositions;
};

// The packed tokens of the first line of a formula text, one string each.
std::vector<std::string> sqlv_Tokenize(V8ZDatabase* inDatabase, const VString& inText)
{
    std::vector<std::string> tokens;
    VRefPtr<V8ZTokens> lines = AdoptRef(V8ZTokens::CreateTokens(inDatabase, nullptr, inText));
    calcrec** formula = lines != nullptr && lines->GetCount() > 0 ? lines->GetLine(1) : nullptr;
    if (formula == nullptr)
        return tokens;
    const int32_t limit = tok_detail::TokenLimit(formula);
    const uint8_t* at = (*formula)->tokens;
    for (int32_t offset = 0; offset < limit;) {
        const int32_t size = tok_detail::BoundedTokenSize(at + offset, limit - offset);
        if (size == 0 || at[offset] == plusrien)
            break;
        tokens.emplace_back(reinterpret_cast<const char*>(at + offset), size_t(size));
        offset += size;
    }
    return tokens;
}

unsigned char* sqlv_NameBlock(const unsigned char* inTokenString)
{
    auto* block = new unsigned char[kNameBlockSize]();
    std::memcpy(block, inTokenString, size_t(inTokenString[0]) + 1);
    return block;
}

unsigned char* sqlv_NameBlock(const VString& inName)
{
    auto* block = new unsigned char[kNameBlockSize]();
    (void)VStringToTokenString(inName, block, kNameBlockSize);
    return block;
}

// The token string of a named token (variables: kind byte, sub-kind, string).
const unsigned char* sqlv_TokenName(const std::string& inToken)
{
    return reinterpret_cast<const unsigned char*>(inToken.data() + 2);
}

void sqlv_DeleteVectorElements(std::vector<VSQLStatementLists>& ioLists) { ioLists.clear(); }

}   // namespace

// Each interprocess variable of the tokens is reported.
static void _SQL_CheckGlobalVariable(const std::vector<std::string>& inTokens,
                                     std::vector<unsigned char*>& ioInterprocessNames)
{
    for (const std::string& token : inTokens)
        if (uint8_t(token[0]) == globglobvar && token.size() >= 3)
            ioInterprocessNames.push_back(sqlv_NameBlock(sqlv_TokenName(token)));
}

// Copies an expression's tokens into its formula block: each local variable
// goes to the output (after a separator) and becomes the numbered
// parameter of its rank; numbered parameters of the text are dropped.
static bool _SQL_TokenizeFormula(IZ8CCompiler& inCompiler, const std::vector<std::string>& inTokens,
                                 Z8CHandle ioFormula, Z8CHandle ioOutput, int32_t& ioLocalCount)
{
    for (const std::string& token : inTokens) {
        const uint8_t kind = uint8_t(token[0]);
        if (kind == parametre)
            continue;
        if (kind == localvar) {
            ++ioLocalCount;
            const int16_t number = int16_t(ioLocalCount);
            uint8_t parameter[4] = {parametre, 0, 0, 0};
            std::memcpy(parameter + 2, &number, sizeof number);
            if (!inCompiler.AppendToken(ioOutput, sql_summary::kSeparatorKind) ||
                !inCompiler.AppendTokenBytes(ioOutput, token.data(), int32_t(token.size())) ||
                !inCompiler.AppendTokenBytes(ioFormula, parameter, sizeof parameter))
                return false;
            continue;
        }
        if (!inCompiler.AppendTokenBytes(ioFormula, token.data(), int32_t(token.size())))
            return false;
    }
    return true;
}

// One INTO target: a single variable token. A local one (or, with
// inAccept, a process or interprocess one) goes to the output.
static bool _SQL_Tokenize_INTO_Item(IZ8CCompiler& inCompiler, const std::vector<std::string>& inTokens,
                                    Z8CHandle ioOutput, bool& outIsLocal, bool inAccept)
{
    outIsLocal = false;
    if (inTokens.size() != 1 || uint8_t(inTokens[0][0]) == parametre)
        return false;
    const uint8_t kind = uint8_t(inTokens[0][0]);
    if (kind == localvar || (inAccept && (kind == variab || kind == globglobvar))) {
        (void)inCompiler.AppendToken(ioOutput, sql_summary::kSeparatorKind);
        (void)inCompiler.AppendTokenBytes(ioOutput, inTokens[0].data(), int32_t(inTokens[0].size()));
        outIsLocal = kind == localvar;
    }
    return true;
}

// Opens the component's analysis session over the database's engine base
// (a parse-only session when it has none) and parses the text.
static bool _SQL_ParseStatements(CSQLServer* inServer, V8ZDatabase* inDatabase,
                                 const std::vector<unsigned char*>& inPieces, int64_t& outSession, int32_t& outCount,
                                 bool inAsExpression)
{
    outSession = -1;
    outCount = 0;
    if (inServer == nullptr)
        return false;
    CDB8ZBase* base = inDatabase != nullptr ? inDatabase->GetDB8ZBase() : nullptr;
    VRefPtr<CDB8ZBaseContext> context = base != nullptr ? AdoptRef(base->NewContext()) : nullptr;
    if (context == nullptr)
        base = nullptr;
    if (inServer->OpenSession(base, context.Get(), false, 0, outSession) != VE_OK)
        return false;
    VString text;
    if (inAsExpression)
        text = VString(kExpressionPrefix);
    for (const unsigned char* piece : inPieces) {
        if (piece == nullptr)
            continue;
        VString part;
        TokenStringToVString(piece, part);
        text.AppendString(part);
    }
    SQLSDescription description;
    if (inServer->ParseStatements(outSession, text, description) != VE_OK) {
        inServer->CloseSession(outSession);
        outSession = -1;
        return false;
    }
    outCount = description.fCount;
    return true;
}

void Z8Cto8Z::Extract8ZVariables(std::vector<unsigned char*>& inSQLPieces, std::vector<unsigned char*>&,
                                 Z8CHandle ioOutput, bool inAsExpression,
                                 std::vector<unsigned char*>& outInterprocessNames,
                                 std::vector<unsigned char*>& outReportedNames, std::vector<int32_t>& outNumbers)
{
    IZ8CCompiler* compiler = fCompiler->GetCompilerInterface();
    V8ZDatabase* database = _Database();
    VRefPtr<CSQLServer> server = AdoptRef(CSQLServer::RetainComponent(kSQLServerKind));
    int64_t session = -1;
    int32_t count = 0;
    if (compiler == nullptr || ioOutput == nullptr ||
        !_SQL_ParseStatements(server.Get(), database, inSQLPieces, session, count, inAsExpression))
        return;

    std::vector<VSQLStatementLists> lists(size_t(count > 0 ? count : 0));
    bool error = false;
    bool recorded = false;
    for (int32_t index = 0; index < count && !error; ++index) {
        SQLSDescription description;
        if (server->DescribeStatement(session, index, description) != VE_OK) {
            error = true;
            break;
        }
        VSQLStatementLists& statement = lists[size_t(index)];
        // Field references name their tables, which the compiler declares.
        for (const std::vector<VString>* names : {&description.fParameterNames, &description.fIntoNames})
            for (const VString& name : *names)
                if (name.BeginsWith(VString("["), true))
                    outReportedNames.push_back(sqlv_NameBlock(name));
        if (description.fParameterTable != -1)
            outNumbers.push_back(description.fParameterTable);
        const int32_t result = description.fIntoTable;
        if (result != -1)
            outNumbers.push_back(result);

        // Replications read their stamps into the first two INTO items.
        std::vector<VString> into = description.fIntoNames;
        const bool inserted =
            description.fKind == SQLS_Kind_ReplicateSelect || description.fKind == SQLS_Kind_Synchronize;
        if (inserted) {
            into.insert(into.begin(), description.fLocalStampName);
            into.insert(into.begin(), description.fRemoteStampName);
        }
        for (size_t j = 0; j < description.fParameterNames.size() && !error; ++j) {
            const std::vector<std::string> tokens = sqlv_Tokenize(database, description.fParameterNames[j]);
            _SQL_CheckGlobalVariable(tokens, outInterprocessNames);
            Z8CHandle formula = compiler->NewHandle(32, nullptr);
            int32_t locals = 0;
            if (formula == nullptr || !_SQL_TokenizeFormula(*compiler, tokens, formula, ioOutput, locals)) {
                error = true;
                break;
            }
            if (locals > 0) {
                statement.fFormulas.push_back(compiler->AddFormula(formula, ioOutput));
                statement.fPositions.push_back(int32_t(j));
                statement.fLocalCounts.push_back(locals);
                recorded = true;
            }
        }
        if (error || (!inserted && result != -1))
            continue;
        for (size_t j = 0; j < into.size(); ++j) {
            const std::vector<std::string> tokens = sqlv_Tokenize(database, into[j]);
            _SQL_CheckGlobalVariable(tokens, outInterprocessNames);
            const bool accept = inserted && j < 2;
            bool local = false;
            if (!_SQL_Tokenize_INTO_Item(*compiler, tokens, ioOutput, local, accept))
                continue;
            const bool stampMark = into[j].EqualToString(VString(kNoRemoteStamp), true) ||
                                   into[j].EqualToString(VString(kNoLocalStamp), true);
            if (local || (accept && !stampMark)) {
                statement.fIntoPositions.push_back(int32_t(j));
                recorded = true;
            }
        }
    }

    // A summary is written whenever something was recorded: INTO locals
    // need it as much as formulas do.
    if (recorded && !error) {
        std::string summary;
        auto separator = [&summary]() {
            summary.push_back(char(sql_summary::kSeparatorKind));
            summary.push_back('\0');
        };
        auto number = [&](int32_t inValue) {
            separator();
            summary += sql_summary::NumberToken(inValue);
        };
        separator();
        summary += std::string{char(sql_summary::kMarkerKind), '\0', char(sql_summary::kMarkerType), '\0'};
        number(count);
        for (int32_t index = 0; index < count; ++index) {
            const VSQLStatementLists& statement = lists[size_t(index)];
            number(index);
            number(int32_t(statement.fFormulas.size()));
            for (size_t f = 0; f < statement.fFormulas.size(); ++f) {
                number(statement.fFormulas[f]);
                number(statement.fPositions[f]);
                number(statement.fLocalCounts[f]);
            }
            number(int32_t(statement.fIntoPositions.size()));
            for (int32_t position : statement.fIntoPositions)
                number(position);
        }
        (void)compiler->AppendTokenBytes(ioOutput, summary.data(), int32_t(summary.size()));
    }
    server->CloseSession(session);
    sqlv_DeleteVectorElements(lists);
}
