// Form parameters over the engine base of the table parameter tests: a
// form by table, name and user form, and a name alone falling back from
// the default table's forms to the project forms.
#include <gtest/gtest.h>

#include <vector>

#include "Sources/CoreRuntime/params/VFormParams.h"
#include "database/VCurrentForm.h"
#include "tests/values/calling/TableParamsFixture.h"
#include "values/calling/VCommandParams.h"

using namespace dstest;
using namespace ovak;
using namespace tableparams_test;

namespace {

using FormParams = TableParams;

TEST_F(FormParams, FormsByTableNameAndUserForm)
{
    ErrorWatch errors;
    // A table, one of its forms and a user form name: three positions.
    fCall.Field(kInvoices, 0).Value(Text("Entry")).Value(Text("Mine"));
    VCurrentForm form(fDatabase.Get());
    EXPECT_EQ(ParseFormParam(fCall.Link(), 1, true, true, form, true), 4);
    EXPECT_TRUE(form.IsDefined());
    EXPECT_EQ(form.GetResourceID(), 11);
    EXPECT_EQ(form.GetCritRoot(), GetCritHandle(kInvoices));
    EXPECT_EQ(form.GetUserFormName().ToStdString(), "Mine");
    // Without user forms the third position is left.
    VCurrentForm plain(fDatabase.Get());
    EXPECT_EQ(ParseFormParam(fCall.Link(), 1, true, false, plain, true), 3);
    EXPECT_TRUE(plain.GetUserFormName().IsEmpty());
    EXPECT_TRUE(errors.Numbers().empty());
    EXPECT_EQ(GetLanguageContextForFormContext(fCall.Link(), form), &fCall.fContext);
}

TEST_F(FormParams, FormNameAloneFallsBackToTheProjectForms)
{
    ErrorWatch errors;
    tableparams::SetDefaultTable(fCall.Link(), kInvoices);
    struct Case {
        const char* fName;
        bool fTableRequired;
        int32_t fID;
        bool fProjectForm;
        std::vector<int> fErrors;
    } cases[] = {
        {"Entry", false, 11, false, {}},    // a form of the default table
        {"Both", false, 12, false, {}},     // the table's form comes first
        {"Home", false, 21, true, {}},      // only a project form of that name
        {"Home", true, 0, false, {81}},     // a required table: no fallback
        {"Nothing", false, 0, false, {81}},
    };
    for (const Case& c : cases) {
        LinkBuilder& call = fCall;
        for (auto& cell : call.fCells)
            effcv(cell.get());
        call.fCells.clear();
        call.Value(Text(c.fName));
        VCurrentForm form(fDatabase.Get());
        EXPECT_EQ(ParseFormParam(call.Link(), 1, c.fTableRequired, false, form, true), 2) << c.fName;
        EXPECT_EQ(form.GetResourceID(), c.fID) << c.fName;
        if (c.fID != 0) {
            EXPECT_EQ(form.GetCritRoot(), c.fProjectForm ? nullptr : GetCritHandle(kInvoices)) << c.fName;
        }
        EXPECT_EQ(errors.Numbers(), c.fErrors) << c.fName;
        errors.Reset();
    }
    // A required table that is missing: error 5 and nothing else read.
    tableparams::SetDefaultTable(fCall.Link(), 0);
    VCurrentForm form(fDatabase.Get());
    EXPECT_EQ(ParseFormParam(fCall.Link(), 1, true, false, form, true), 1);
    EXPECT_EQ(errors.Numbers(), std::vector<int>{5});
}

}  // namespace
