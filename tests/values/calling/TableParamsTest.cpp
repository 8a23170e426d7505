// Table, field, subtable and sort parameters over a real engine base (see
// TableParamsFixture.h for its tables).
#include <gtest/gtest.h>

#include "LinkBuilder.h"
#include "database/V8ZDatabase_engine.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VSortLines.h"
#include "tests/values/calling/TableParamsFixture.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"
#include "values/context/V8ZPointer.h"

using namespace dstest;
using namespace ovak;
using namespace tableparams_test;

namespace {

TEST_F(TableParams, OptionalTableInFirstPositionAndTheDefaultTable)
{
    ErrorWatch errors;
    int16_t table = -1;
    // Not a table, no default table: 0, nothing consumed, 5 only when required.
    fCall.Value(Long(4));
    // The return value is the number of the next parameter to read. Getting 1 back means that
    // parameter 1 was not taken as a table and is still there for the command.
    EXPECT_EQ(ParseFirstTableParam(fCall.Link(), table, false), 1);
    EXPECT_EQ(table, 0);
    EXPECT_TRUE(errors.Numbers().empty());
    EXPECT_EQ(ParseFirstTableParam(fCall.Link(), table, true), 1);
    EXPECT_EQ(errors.Numbers(), std::vector<int>{5});
    errors.Reset();

    // With a default table set, the same longint parameter is still left unread, but the table is
    // now Lines even though the argument is required.
    tableparams::SetDefaultTable(fCall.Link(), kLines);
    EXPECT_EQ(ParseFirstTableParam(fCall.Link(), table, true), 1);
    EXPECT_EQ(table, kLines);

    // A table argument is consumed; a table written as 0 takes the default.
    LinkBuilder& call = fCall;
    // The same call is used again with new parameters; the default table set above stays in force.
    call.fCells.clear();
    call.Field(kSpare, 0).Field(0, 0).Field(40, 0);
    // Parameter 1 names its table, so Spare wins over the default. The second, written as table 0,
    // falls back to Lines. In both cases the parameter is used up and the next number comes back.
    EXPECT_EQ(ParseTableParam(call.Link(), 1, table, true), 2);
    EXPECT_EQ(table, kSpare);
    EXPECT_EQ(ParseTableParam(call.Link(), 2, table, true), 3);
    EXPECT_EQ(table, kLines);
    // A table that does not exist: 0, still consumed, error 5 when required.
    EXPECT_EQ(ParseTableParam(call.Link(), 3, table, false), 4);
    EXPECT_EQ(table, 0);
    EXPECT_TRUE(errors.Numbers().empty());
    EXPECT_EQ(ParseTableParam(call.Link(), 3, table, true), 4);
    EXPECT_EQ(errors.Numbers(), std::vector<int>{5});
}

TEST_F(TableParams, TableParamUsesTheBlockTableNotTheDefault)
{
    ErrorWatch errors;
    // The default table and the block's table differ on purpose: a table written as 0 must give
    // Lines here, where the optional table readers would give Spare.
    tableparams::SetDefaultTable(fCall.Link(), kSpare);
    fCall.fBlock.fTable = kLines;
    fCall.Field(0, 0).Field(kInvoices, kNumber).Value(Long(1));
    int16_t table = -1;
    EXPECT_TRUE(GetTableParam(fCall.Link(), 1, table, true));
    EXPECT_EQ(table, kLines);
    // A field is not a table, but the output holds its table.
    EXPECT_FALSE(GetTableParam(fCall.Link(), 2, table, false));
    EXPECT_EQ(table, kInvoices);
    EXPECT_TRUE(errors.Numbers().empty());
    // A value that is no reference at all sets the table to 0, unlike the field before it. Error
    // 17 is recorded once, since the field was read with the required flag off.
    EXPECT_FALSE(GetTableParam(fCall.Link(), 3, table, true));
    EXPECT_EQ(table, 0);
    EXPECT_EQ(errors.Numbers(), std::vector<int>{17});
}

TEST_F(TableParams, FieldsResolveAgainstTheBlockTableAndFollowSubtablePaths)
{
    ErrorWatch errors;
    tableparams::SetDefaultTable(fCall.Link(), kSpare);
    fCall.fBlock.fTable = kInvoices;
    fCall.Field(0, kNumber)                 // 1: a field written without its table
        .Field(kInvoices, kLinesField)      // 2: a field of the subtable
        .Field(kInvoices, 0)                // 3: a table
        .Field(kInvoices, kNumber)          // 4: a path through a field that is no subtable
        .Value(Long(2));                    // 5: not a reference
    // Parameter 2 goes from the Lines field of Invoices to field 2 of the subtable, which is Qty.
    // Parameter 4 has the same path but starts at Number, so it cannot be followed.
    AddPath(2, {2});
    AddPath(4, {2});
    runtime8zLink* link = fCall.Link();

    VDB8ZTableProxy* proxy = nullptr;
    int16_t field = 0;
    // The table comes from the block, Invoices, and not from the default table Spare.
    EXPECT_TRUE(GetFieldParam(link, 1, proxy, field, true));
    EXPECT_EQ(proxy, GetCritHandle(kInvoices));
    EXPECT_EQ(field, kNumber);

    // After the path is followed, both outputs describe the end of it: the proxy is the subtable's
    // and the field number counts within the subtable.
    EXPECT_TRUE(GetFieldParam(link, 2, proxy, field, true));
    EXPECT_EQ(proxy, fSubProxy);
    EXPECT_EQ(field, 2);

    // This reader accepts a table as well, and field 0 is how the caller tells it from a field.
    EXPECT_TRUE(GetFieldOrTableParam(link, 3, proxy, field, true));
    EXPECT_EQ(proxy, GetCritHandle(kInvoices));
    EXPECT_EQ(field, 0);
    EXPECT_TRUE(errors.Numbers().empty());

    // Failures: a table where a field is required (2), a broken path and a
    // value where a field or table is required (5).
    EXPECT_FALSE(GetFieldParam(link, 3, proxy, field, true));
    EXPECT_FALSE(GetFieldOrTableParam(link, 4, proxy, field, true));
    EXPECT_EQ(proxy, GetCritHandle(kInvoices));   // what the resolution reached
    EXPECT_EQ(field, kNumber);
    // A plain value leaves no proxy, while the broken path above left the proxy and field it had
    // reached. The outputs of a failed call therefore mean different things and must not be used
    // without the return value.
    EXPECT_FALSE(GetFieldOrTableParam(link, 5, proxy, field, true));
    EXPECT_EQ(proxy, nullptr);
    // There is no parameter 6. As it is not required the answer is just false, and no fourth error
    // is added to the list checked below.
    EXPECT_FALSE(GetFieldParam(link, 6, proxy, field, false));
    EXPECT_EQ(errors.Numbers(), (std::vector<int>{2, 5, 5}));

    // The table-number forms of the data commands: the block's table for a
    // field without one; a field of a subtable has no table number of its
    // own and is refused like a table.
    errors.Reset();
    int16_t table = 0;
    EXPECT_TRUE(tableparams::IsFieldParam(link, 1, &table, &field));
    EXPECT_EQ(table, kInvoices);
    EXPECT_EQ(field, kNumber);
    EXPECT_FALSE(tableparams::IsFieldParam(link, 3, &table, &field));
    EXPECT_TRUE(tableparams::IsTableParam(link, 3, &table));
    EXPECT_EQ(table, kInvoices);
    EXPECT_FALSE(tableparams::IsTableParam(link, 1, &table));
    EXPECT_TRUE(tableparams::GetTableFieldParam(link, 1, true, &table, &field));
    EXPECT_EQ(table, kInvoices);
    EXPECT_EQ(field, kNumber);
    // On failure both numbers are set to 0, so the values from the successful call before do not
    // remain. This required call is the source of the single error 2; the last one is not required
    // and stays silent.
    EXPECT_FALSE(tableparams::GetTableFieldParam(link, 2, true, &table, &field));
    EXPECT_EQ(table, 0);
    EXPECT_EQ(field, 0);
    EXPECT_FALSE(tableparams::GetTableFieldParam(link, 3, false, &table, &field));
    EXPECT_EQ(errors.Numbers(), (std::vector<int>{2}));
}

TEST_F(TableParams, SubtableReaders)
{
    ErrorWatch errors;
    fCall.Field(kInvoices, kLinesField).Field(kInvoices, kNumber).Field(kLines, 0).Value(Long(1));
    runtime8zLink* link = fCall.Link();
    VDB8ZTableProxy* proxy = nullptr;
    // A field that holds a subtable gives the proxy of that subtable, and a plain table reference
    // gives the table's own proxy.
    EXPECT_TRUE(GetTableOrSubTableParam(link, 1, proxy, true));
    EXPECT_EQ(proxy, fSubProxy);
    EXPECT_TRUE(GetTableOrSubTableParam(link, 3, proxy, true));
    EXPECT_EQ(proxy, GetCritHandle(kLines));
    EXPECT_EQ(GetSubTableParam(link, 1), fSubProxy);
    EXPECT_TRUE(errors.Numbers().empty());

    // An ordinary field is neither a table nor a subtable. The proxy is cleared in any case; only
    // the required flag decides whether an error is recorded.
    EXPECT_FALSE(GetTableOrSubTableParam(link, 2, proxy, false));
    EXPECT_EQ(proxy, nullptr);
    EXPECT_TRUE(errors.Numbers().empty());
    EXPECT_FALSE(GetTableOrSubTableParam(link, 2, proxy, true));
    EXPECT_FALSE(GetTableOrSubTableParam(link, 4, proxy, true));
    EXPECT_EQ(GetSubTableParam(link, 2), nullptr);
    EXPECT_EQ(GetSubTableParam(link, 3), nullptr);
    // In call order: 6 for the ordinary field, 5 for the longint, then 6 twice from
    // GetSubTableParam, which takes neither an ordinary field nor a whole table. That reader has
    // no required flag and records the error itself.
    EXPECT_EQ(errors.Numbers(), (std::vector<int>{6, 5, 6, 6}));
    // Without a database context there is no subtable context.
    errors.Reset();
    EXPECT_EQ(GetSubTableContextParam(link, 1), nullptr);
    EXPECT_TRUE(errors.Numbers().empty());
}

TEST_F(TableParams, FieldsAndTablesByNumbersOrByPointer)
{
    ErrorWatch errors;
    fCall.Value(Long(kLines)).Value(Long(3))   // 1-2: numbers
        .Value(FieldPointer(kInvoices, 0))     // 3: a table pointer
        .Value(VariablePointer("v"))           // 4: a variable pointer
        .Value(FieldPointer(kInvoices, kRate)) // 5: a field pointer
        .Value(Long(99)).Value(Long(1));       // 6-7: no such table
    runtime8zLink* link = fCall.Link();
    VDB8ZTableProxy* proxy = nullptr;
    int16_t field = -1;
    // Two numbers, table and field, use up two parameters, so reading from 1 goes on at 3. A
    // pointer holds both in one parameter, so reading from 3 goes on at 4.
    EXPECT_EQ(ParseFieldByRefParam(link, 1, proxy, field), 3);
    EXPECT_EQ(proxy, GetCritHandle(kLines));
    EXPECT_EQ(field, 3);
    EXPECT_EQ(ParseFieldByRefParam(link, 3, proxy, field), 4);
    EXPECT_EQ(proxy, GetCritHandle(kInvoices));
    EXPECT_EQ(field, 0);
    // A variable pointer gives no table and field 0, but it still counts as read and records no
    // error. A caller has to test the proxy.
    EXPECT_EQ(ParseFieldByRefParam(link, 4, proxy, field), 5);
    EXPECT_EQ(proxy, nullptr);
    EXPECT_EQ(field, 0);
    EXPECT_EQ(ParseFieldByRefParam(link, 5, proxy, field), 6);
    EXPECT_EQ(proxy, GetCritHandle(kInvoices));
    EXPECT_EQ(field, kRate);
    // Table 99 does not exist, yet both numbers are used up, so the parameters after them keep
    // their places. The field is set to 0 and not to the 1 that was passed.
    EXPECT_EQ(ParseFieldByRefParam(link, 6, proxy, field), 8);
    EXPECT_EQ(proxy, nullptr);
    EXPECT_EQ(field, 0);

    // The table form takes one number only, so the next parameter is 2 and not 3. Given a field
    // pointer, it answers with the field's table.
    EXPECT_EQ(ParseTableByRefParam(link, 1, proxy), 2);
    EXPECT_EQ(proxy, GetCritHandle(kLines));
    EXPECT_EQ(ParseTableByRefParam(link, 5, proxy), 6);
    EXPECT_EQ(proxy, GetCritHandle(kInvoices));
    EXPECT_EQ(ParseTableByRefParam(link, 4, proxy), 5);
    EXPECT_EQ(proxy, nullptr);
    EXPECT_TRUE(errors.Numbers().empty());
}

// Table and field pointers returned as results read back as the same
// table and field; the link's host database is the block's, and without a
// database context there is no table context.
TEST_F(TableParams, TableAndFieldPointerResultsAndTheLinkAccessors)
{
    returnFieldPointer(fCall.Link(), GetCritHandle(kInvoices), kRate);
    LinkBuilder back;
    back.Value(fCall.fResult);
    // The result is emptied once its cell has been passed on, so the second return starts from an
    // undefined result and not from the field pointer.
    fCall.fResult = Undefined();
    returnTablePointer(fCall.Link(), GetCritHandle(kLines));
    back.Value(fCall.fResult);
    fCall.fResult = Undefined();
    VDB8ZTableProxy* proxy = nullptr;
    int16_t field = -1;
    EXPECT_EQ(ParseFieldByRefParam(back.Link(), 1, proxy, field), 2);
    EXPECT_EQ(proxy, GetCritHandle(kInvoices));
    EXPECT_EQ(field, kRate);
    EXPECT_EQ(ParseFieldByRefParam(back.Link(), 2, proxy, field), 3);
    EXPECT_EQ(proxy, GetCritHandle(kLines));
    // A table pointer reads back as field 0, the same mark for a whole table as in the parameter
    // readers.
    EXPECT_EQ(field, 0);

    runtime8zLink* link = fCall.Link();
    EXPECT_EQ(link->GetHostDatabase(), fDatabase.Get());
    EXPECT_FALSE(link->IsHostDatabaseRemote());
    EXPECT_FALSE(link->HostDatabaseClientNeedsByteSwap());
    EXPECT_FALSE(link->IsDial8Z());
    EXPECT_EQ(link->GetTableContext(kInvoices), nullptr);
    EXPECT_EQ(link->GetTableContext(GetCritHandle(kInvoices)), nullptr);
}

TEST_F(TableParams, LanguageKindOfFields)
{
    // The services are declared before the context that refers to them, so they are destroyed
    // after it.
    NonUnicodeServices legacy;
    VDBLanguageContext legacyContext;
    legacyContext.SetServices(&legacy);
    VDB8ZTableProxy* invoices = GetCritHandle(kInvoices);
    VDB8ZTableProxy* lines = GetCritHandle(kLines);
    // Text fields depend on the mode: with Unicode they all give CV_StrUnicode and length 0.
    // Without it, Label gives CV_StrVar with its length 20, while Code, which has no length, gives
    // CV_Text like Note. A field number that does not exist gives CV_Undefined.
    struct Case {
        VDB8ZTableProxy* fProxy;
        int16_t fField;
        bool fUnicode;
        uint8_t fKind;
        int16_t fLength;
    } cases[] = {
        {invoices, kCode, false, CV_Text, 0},      {invoices, kCode, true, CV_StrUnicode, 0},
        {lines, 3, false, CV_StrVar, 20},          {lines, 3, true, CV_StrUnicode, 0},
        {invoices, kNote, false, CV_Text, 0},      {invoices, kNote, true, CV_StrUnicode, 0},
        {invoices, kRate, false, CV_Real, 0},      {invoices, kNumber, true, CV_Long, 0},
        {invoices, kPhoto, true, CV_LegacyPicture, 0},   {invoices, 40, true, CV_Undefined, 0},
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that the length is written in each case, including those where it
        // must be 0.
        int16_t length = -1;
        VDBLanguageContext* context = c.fUnicode ? &fCall.fContext : &legacyContext;
        EXPECT_EQ(GetCVKindForField(context, c.fProxy, c.fField, length), c.fKind) << c.fField << c.fUnicode;
        EXPECT_EQ(length, c.fLength) << c.fField << c.fUnicode;
    }
}

TEST_F(TableParams, SortCriteriaWithDirectionsAndTheFinalAsterisk)
{
    ErrorWatch errors;
    // The operator after a field sets its direction: stsup makes Number ascending and stinf makes
    // Rate descending. The stmultiplie at the end belongs to no field and is reported through the
    // asterisk output.
    fCall.Field(kInvoices, kNumber).Operator(stsup).Field(kInvoices, kRate).Operator(stinf).Operator(stmultiplie);
    fCall.fLink.fCommandNumber = 49;
    VSortLines lines;
    bool asterisk = false;
    EXPECT_TRUE(ParseSortLines(fCall.Link(), 1, lines, &asterisk));
    EXPECT_TRUE(asterisk);
    ASSERT_EQ(lines.Count(), 2);
    bool ascending = false;
    ASSERT_TRUE(lines.GetNthAscending(1, &ascending));
    EXPECT_TRUE(ascending);
    ASSERT_TRUE(lines.GetNthAscending(2, &ascending));
    EXPECT_FALSE(ascending);
    EXPECT_TRUE(errors.Numbers().empty());

    // Without an asterisk output the '*' is a stray criterion; the levels
    // read before it stay.
    VSortLines again;
    // A false result does not mean an empty list: the two levels added before the error are still
    // there, so the return value has to be checked before sorting.
    EXPECT_FALSE(ParseSortLines(fCall.Link(), 1, again, nullptr));
    EXPECT_EQ(again.Count(), 2);
    EXPECT_EQ(errors.Numbers(), std::vector<int>{48});
}

TEST_F(TableParams, SortAttributePathsExceptForCommand49)
{
    ErrorWatch errors;
    // One criterion made of three parameters: the field, the attribute path within it, and the
    // direction. The direction after the path still applies to the field.
    fCall.Field(kInvoices, kNote).Value(Text("a.b")).Operator(stinf);
    fCall.fLink.fCommandNumber = 1407;
    VSortLines lines;
    EXPECT_TRUE(ParseSortLines(fCall.Link(), 1, lines, nullptr));
    ASSERT_EQ(lines.Count(), 1);
    VDB8ZTableProxy* proxy = nullptr;
    short field = 0;
    calcrec** formula = nullptr;
    // Starts as true so that the descending direction is seen to come from the call.
    bool ascending = true;
    VString id, path;
    (void)lines.GetNth(1, &proxy, &field, &formula, &ascending, id, &path);
    EXPECT_EQ(field, kNote);
    EXPECT_FALSE(ascending);
    EXPECT_EQ(path.ToStdString(), "a.b");
    EXPECT_TRUE(errors.Numbers().empty());

    // The same parameters under command 49: the text is not taken as a path but as a criterion of
    // its own, which gives error 48. The Note level read before it remains.
    fCall.fLink.fCommandNumber = 49;
    VSortLines plain;
    EXPECT_FALSE(ParseSortLines(fCall.Link(), 1, plain, nullptr));
    EXPECT_EQ(plain.Count(), 1);
    EXPECT_EQ(errors.Numbers(), std::vector<int>{48});
}

TEST_F(TableParams, SortLimitsAndUnsortableFields)
{
    ErrorWatch errors;
    // One criterion more than the limit. The first 30 are kept, and the 31st gives error 25 and
    // makes the whole parse fail. The fields carry no direction here, which is allowed.
    for (int i = 0; i < 31; ++i)
        fCall.Field(kInvoices, kNumber);
    VSortLines lines;
    EXPECT_FALSE(ParseSortLines(fCall.Link(), 1, lines, nullptr));
    EXPECT_EQ(lines.Count(), 30);
    EXPECT_EQ(errors.Numbers(), std::vector<int>{25});
    errors.Reset();

    // A picture and a subtable field are real fields that cannot be sorted and give 18. Field 0 is
    // a reference to the table itself, so it is no criterion at all and gives 48.
    struct Case {
        int16_t fField;
        int fError;
    } cases[] = {{kPhoto, 18}, {kLinesField, 18}, {0, 48}};
    for (const Case& c : cases) {
        // Each case has its own call and its own list, and the errors are reset at the end of the
        // loop, so a case sees only its own error.
        LinkBuilder call;
        call.Field(kInvoices, c.fField);
        VSortLines one;
        EXPECT_FALSE(ParseSortLines(call.Link(), 1, one, nullptr)) << c.fField;
        EXPECT_EQ(one.Count(), 0);
        EXPECT_EQ(errors.Numbers(), std::vector<int>{c.fError}) << c.fField;
        errors.Reset();
    }
}

}  // namespace
