// Query by SQL (command 942): a search condition written in SQL selects
// records of one table; the statement is built from the table's engine name
// in brackets (every "]" doubled, so no name can end the bracket early), run
// on the SQL server component in a session of its own, and its records
// become the table's current selection in the process.
#include "sql/VSQLBlocks.h"
#include "sql/detail/VSQLCommandLinks.h"

#include "database/VDBBaseContext.h"
#include "database/VDBDatabaseContext.h"
#include "database/VDBTableContext.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/run/VSQLErrors.h"
#include "language/definition/VCommandRegistration.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZSQLServer.h"
#include "sql/detail/VBeginEndSQLSession.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"

using namespace ovak;

namespace {

using sqlcmd::Code;

// VString counts characters from 1, so b and e are the first and last positions kept, both
// inclusive. For " a=1 " (5 characters) the loops stop at b = 2 and e = 4, and the result is 3
// characters from pointer offset 1. Blanks inside the text stay.
VString TrimSpaces(const VString& inText)
{
    VIndex b = 1, e = inText.GetLength();
    auto space = [](UniChar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0x00A0; };
    while (b <= e && space(inText.GetUniChar(b)))
        ++b;
    // For text made of blanks alone, b already stands past e here, so this loop does not run and
    // the result is the empty string.
    while (e >= b && space(inText.GetUniChar(e)))
        --e;
    return e >= b ? VString(inText.GetCPointer() + b - 1, e - b + 1) : VString();
}

}  // namespace

// The statement of a query by SQL: "SELECT * FROM [name] WHERE condition".
VString sql_QueryBySQLStatement(const VString& inTableName, const VString& inCondition)
{
    VString s("SELECT * FROM [");
    // A table named A]B comes out as [A]]B], which SQL reads back as the one name A]B.
    for (VIndex i = 1; i <= inTableName.GetLength(); ++i) {
        const UniChar c = inTableName.GetUniChar(i);
        if (c == ']')
            s.AppendUniChar(']');
        s.AppendUniChar(c);
    }
    s += VString("] ");
    const VString condition = TrimSpaces(inCondition);
    // A missing or blank condition leaves out WHERE altogether, since the keyword alone would not
    // parse; the statement then selects the whole table.
    if (condition.GetLength() > 0) {
        s += VString("WHERE ");
        s += condition;
    }
    return s;
}

// Runs in a fixed order: check the parameters, open a session, parse, bind, execute, hand over the
// selection, close. Before the session is open an error returns at once; afterwards it is carried
// in err and message down to the single exit.
void sql_DoQueryBySQL(runtime8zLink* inLink)
{
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    auto* interpreted = VDBLanguageContext_interpreted::From(context);
    auto setOK = [&](bool inOK) {
        if (interpreted != nullptr)
            interpreted->SetOKVariable(inOK);
    };
    auto raise = [&](VError inCode, const VString& inText) {
        (void)procerrQueryBySQL(inLink != nullptr ? inLink->fBlock : nullptr, inCode, inText);
        setOK(false);
    };
    setOK(true);
    CSQLServer* server = sql_GetSQLServer();
    if (server == nullptr) {
        raise(Code(SQLS_ERR_NOT_AVAILABLE), VString("SQL Server is not available."));
        return;
    }
    int16_t tableNumber = 0;
    // The returned number is the position of the condition, which follows the table parameter.
    // Fewer parameters than that mean no condition was passed.
    const int next = ParseFirstTableParam(inLink, tableNumber, false);
    if (tableNumber <= 0) {
        raise(Code(1419), VString("Failed to get table reference."));
        return;
    }
    VString condition;
    if (inLink->fParameterCount >= next && !GetStringParam(inLink, next, condition))
        return;
    VDBBaseContext* base = context != nullptr ? db_GetBaseContext(context->GetParentOwner()) : nullptr;
    VDBTableContext* table = base != nullptr ? base->GetTableContext(tableNumber, true) : nullptr;
    CDB8ZBaseContext* engineContext = base != nullptr ? base->GetDB8ZBaseContext() : nullptr;
    if (table == nullptr || engineContext == nullptr) {
        raise(Code(1420), VString("Failed to get table context."));
        return;
    }
    CDB8ZTable* engineTable = table->GetDB8ZTable();
    if (engineTable == nullptr) {
        raise(Code(SQLS_ERR_TABLE_NOT_FOUND), VString("Failed to get DB8Z table."));
        return;
    }
    const VString statement = sql_QueryBySQLStatement(engineTable->GetName(), condition);
    // The slot is emptied before the open, so a failed open leaves no session registered with the
    // context.
    sql_SetQueryBySQLSession(context, nullptr);
    int64_t id = -1;
    VError err = server->OpenSession(engineContext->GetBase(), engineContext, true, 0, id);
    if (err != VE_OK) {
        raise(err, VString("Failed to create SQL session."));
        return;
    }
    // From here on there is no early return: the session must be closed and the context's slot
    // cleared whatever fails. The false makes the pointer take over the reference that new
    // created.
    VRefPtr<VBeginEndSQLSession> session(new VBeginEndSQLSession(id), false);
    sql_SetQueryBySQLSession(context, session.Get());
    VString message;
    SQLSDescription d;
    err = server->ParseStatements(id, statement, d);
    // The condition is free text, so the parsed whole is checked before anything runs. A condition
    // that carries a second statement makes fCount 2 and ends as 1422; an INTO target ends as
    // 1423.
    if (err == VE_OK) {
        if (d.fParameterTable != -1)
            err = Code(1421);
        else if (d.fCount != 1)
            err = Code(1422);
        else if (!d.fIntoNames.empty() || d.fIntoTable != -1)
            err = Code(1423);
    }
    if (err != VE_OK) {
        message = d.fErrorText.GetLength() > 0 ? d.fErrorText : VString("Parsing failed.");
    }
    std::vector<std::unique_ptr<VValueSingle>> owned;
    // These are borrowed pointers into owned, which therefore has to outlive the execution below.
    std::vector<const VValueSingle*> values;
    if (err == VE_OK && !d.fParameterNames.empty()) {
        SQLBindingCheck check;
        VString ignored;
        err = sql_ValidateNames(inLink, d.fParameterNames, false, -1, check, ignored);
        // A single row of values is gathered for the statement, so names that resolve to arrays
        // are refused even though they validated.
        if (err == VE_OK && check.fArrays) {
            err = Code(1414);
            message = VString("Columns and arrays as parameters are not allowed.");
        } else if (err != VE_OK) {
            message = VString("Input parameter validation failed.");
        } else if ((err = sql_GatherRow(inLink, d.fParameterNames, owned)) != VE_OK) {
            message = VString("Failed to prepare query parameters.");
        }
        for (const auto& v : owned)
            values.push_back(v.get());
    }
    if (err == VE_OK) {
        SQLSExecution x;
        // Index 0 is the one statement that the count check let through.
        err = server->ExecuteStatement(id, 0, values, VString(), -1, -1, server->GetDefaultExecutionFlag(), true,
                                       nullptr, x);
        if (err != VE_OK)
            message = x.fErrorText.GetLength() > 0 ? x.fErrorText : VString("Failed to execute statement.");
    }
    if (err == VE_OK) {
        // The selection is retained while the session is still open, because the session is what
        // yields it. A statement that ran without leaving a selection becomes error 1428.
        VRefPtr<CDB8ZSelection> selection(server->RetainSessionSelection(id), false);
        if (!selection) {
            err = Code(1428);
            message = VString("Result is not a selection.");
        } else {
            // As after every query, the first record of the new selection
            // is the current one.
            table->SetDB8ZSelection(selection.Get());
            (void)table->FirstRecord(0);
        }
    }
    // The error is reported directly and not through raise, since the session still has to be
    // closed; OK follows from err at the very end.
    if (err != VE_OK)
        (void)procerrQueryBySQL(inLink != nullptr ? inLink->fBlock : nullptr, err, message);
    server->CloseSession(id);
    sql_SetQueryBySQLSession(context, nullptr);
    setOK(err == VE_OK);
}
