// Default forms of a binary database: made for tables that lack them, as
// the answer and the preference say, saved as form resources with their
// records in the table's form list, read back by the binary form reader
// and loaded for running; forms with related fields get the form method
// that loads the related records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "database/VCurrentForm.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBTableContext.h"
#include "database/VFormList.h"
#include "database/VIFFLayoutDocument.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/wizard/ADefaultForms.h"
#include "formeditor/wizard/detail/AFormSample.h"
#include "formeditor/wizard/AWizardSupport.h"
#include "forms/model/VLegacyPrintRecord.h"
#include "platform/graphics/VPrintSettings.h"
#include "language/tokens/V8ZTokens.h"
#include "methods/GroupMgr.h"
#include "opening/V8ZDatabase_application.h"
#include "tests/formeditor/wizard/WizardFixture.h"

using namespace ovak;
using namespace wizard_test;

namespace {

int32_t sPreference = 2;
int32_t TestPreference() { return sPreference; }

void UsePreference(int32_t inValue)
{
    sPreference = inValue;
    wizard::VWizardHost host;
    host.fAutomaticFormCreation = &TestPreference;
    wizard::SetWizardHost(host);
}

// The objects of a stored form, page by page, as "page:type:name".
std::vector<std::string> Objects(const std::vector<uint8_t>& inForm)
{
    std::vector<std::string> out;
    VIFFLayoutContent document;
    if (document.ReadLayout(inForm.data(), inForm.size()) != 0)
        return {"(unreadable)"};
    for (int16_t page = 0; page <= document.GetLastPage(); ++page)
        for (::LayoutObject* o = document.GetFirstObject(page); o != nullptr; o = o->GetNextObject())
            out.push_back(std::to_string(page) + ":" + std::to_string(o->GetObjectType()) + ":" +
                          o->GetName().ToStdString());
    return out;
}

bool Has(const std::vector<std::string>& inObjects, const std::string& inEntry)
{
    return std::find(inObjects.begin(), inObjects.end(), inEntry) != inObjects.end();
}

class DefaultForms : public WizardDatabase {
protected:
    void SetUp() override
    {
        WizardDatabase::SetUp();
        UsePreference(2);
    }
    void TearDown() override
    {
        wizard::SetWizardHost(wizard::VWizardHost());
        WizardDatabase::TearDown();
    }
};

}   // namespace

// Answer 1 for every table: each gets an input and an output form, set as
// its default forms and as the process's current forms; the forms read
// back and load for running.
TEST_F(DefaultForms, EveryTableGetsItsFormsWhenTheAnswerIsYesForAll)
{
    for (int16_t table : {kPeople, kCompanies}) {
        SCOPED_TRACE(table);
        int16_t answer = kDefaultForms_YesForAll;
        EXPECT_TRUE(CheckDefaultForm(Table(table), nullptr, &answer, nullptr, nullptr));
        EXPECT_EQ(answer, kDefaultForms_YesForAll);
        VFormList_resource* list = FormList(table);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetCount(), 2);
        const int32_t input = list->GetDefaultInputFormID(), output = list->GetDefaultOutputFormID();
        ASSERT_NE(input, 0);
        ASSERT_NE(output, 0);
        EXPECT_NE(input, output);
        rform in, out;
        ASSERT_TRUE(Record(table, input, in));
        ASSERT_TRUE(Record(table, output, out));
        EXPECT_EQ(VFormList_resource::GetLegacyName(in).ToStdString(), "Input");
        EXPECT_EQ(VFormList_resource::GetLegacyName(out).ToStdString(), "Output");
        EXPECT_EQ(in.formKind, 1);
        EXPECT_EQ(out.formKind, 2);
        const auto* inBytes = reinterpret_cast<const uint8_t*>(&in);
        const auto* outBytes = reinterpret_cast<const uint8_t*>(&out);
        EXPECT_EQ(in.labelMargin, 100);
        EXPECT_EQ(in.hiliteMode, 1);
        EXPECT_EQ(inBytes[217], 1) << "page 1 holds objects";
        EXPECT_EQ(outBytes[215], 1);
        EXPECT_EQ(outBytes[217], 0) << "a list form";
        EXPECT_EQ(in.methodID, 0) << "no related field: no form method";
        EXPECT_EQ(in.breakCount, 1);
        EXPECT_LT(out.lineArray[1], out.lineArray[2]) << "the header marker is above the body marker";
        // Screen forms print with the default print settings.
        VRefPtr<VPrintSettings> settings(new VPrintSettings(), false);
        std::vector<uint8_t> print;
        TPrintFromVPrintSettings(settings.Get(), print);
        ASSERT_EQ(print.size(), sizeof(in.printRecord));
        EXPECT_EQ(std::memcmp(in.printRecord, print.data(), print.size()), 0);
        EXPECT_EQ(std::memcmp(out.printRecord, print.data(), print.size()), 0);
        for (int32_t id : {input, output}) {
            const std::vector<uint8_t> form = Resource(wizard::kTypeForm, id);
            ASSERT_FALSE(form.empty());
            obj** records =
                VIFFLayoutDocument::LoadForRuntime(fDatabase, Table(table), id, 0, form.data(), form.size());
            EXPECT_NE(records, nullptr) << "form " << id << " loads for running";
            VIFFLayoutDocument::DisposeRecords(records);
        }
        VDBTableContext* context = wizard::TableContext(table);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->GetInputForm().GetResourceID(), input);
        EXPECT_EQ(context->GetOutputForm().GetResourceID(), output);
    }
}

// The objects of the generated forms: a field object for every usable
// field (the list leaves the picture out), labels named after the fields,
// the title, and the buttons the configuration names.
TEST_F(DefaultForms, TheFormsHoldTheFieldsLabelsTitleAndButtons)
{
    int16_t answer = kDefaultForms_YesForAll;
    ASSERT_TRUE(CheckDefaultForm(Table(kPeople), nullptr, &answer, nullptr, nullptr));
    VFormList_resource* list = FormList(kPeople);
    const std::vector<std::string> input = Objects(Resource(wizard::kTypeForm, list->GetDefaultInputFormID()));
    const std::vector<std::string> output = Objects(Resource(wizard::kTypeForm, list->GetDefaultOutputFormID()));
    for (const char* field : {"ID", "Name", "Notes", "Photo", "Born", "Active", "Score", "Rank", "Start", "Company"})
        EXPECT_TRUE(Has(input, std::string("1:1:") + field)) << field;
    EXPECT_FALSE(Has(input, "1:1:Data")) << "a BLOB is never placed";
    EXPECT_TRUE(Has(input, "1:9:bValidate"));
    EXPECT_TRUE(Has(input, "1:9:bCancel"));
    EXPECT_FALSE(Has(input, "1:9:bNextPage")) << "a form of one page has no page buttons";
    const size_t fields = size_t(std::count_if(
        output.begin(), output.end(), [](const std::string& inEntry) { return inEntry.rfind("1:1:", 0) == 0; }));
    EXPECT_EQ(fields, 9u) << "the output form leaves the picture out";
    EXPECT_TRUE(Has(output, "1:9:bDone"));
    EXPECT_TRUE(Has(output, "1:9:bNewRecord"));
    // The stored field objects name their table and field.
    VIFFLayoutContent document;
    const std::vector<uint8_t> bytes = Resource(wizard::kTypeForm, list->GetDefaultInputFormID());
    ASSERT_EQ(document.ReadLayout(bytes.data(), bytes.size()), 0);
    std::set<int16_t> numbers;
    for (::LayoutObject* o = document.GetFirstObject(1); o != nullptr; o = o->GetNextObject())
        if (auto* field = dynamic_cast<FieldObject*>(o)) {
            EXPECT_EQ(field->fTableNumber, kPeople);
            numbers.insert(field->fFieldNumber);
            EXPECT_GT(field->GetWidth(), 0);
            EXPECT_GT(field->GetHeight(), 0);
        }
    EXPECT_EQ(numbers, (std::set<int16_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

// The preference decides when the answer is 0: 1 never (answer 2, later
// tables are not asked), 3 always (answer 1).
TEST_F(DefaultForms, ThePreferenceSettlesAnUnansweredQuestion)
{
    WizardUser user;
    user.Click("bOK");   // would be taken if the question were asked
    UsePreference(1);
    int16_t answer = kDefaultForms_Ask;
    EXPECT_FALSE(CheckDefaultForm(Table(kPeople), nullptr, &answer, nullptr, nullptr));
    EXPECT_EQ(answer, kDefaultForms_NoForAll);
    EXPECT_FALSE(CheckDefaultForm(Table(kCompanies), nullptr, &answer, nullptr, nullptr));
    EXPECT_EQ(FormList(kPeople)->GetCount(), 0);
    EXPECT_EQ(FormList(kCompanies)->GetCount(), 0);

    UsePreference(3);
    answer = kDefaultForms_Ask;
    EXPECT_TRUE(CheckDefaultForm(Table(kPeople), nullptr, &answer, nullptr, nullptr));
    EXPECT_EQ(answer, kDefaultForms_YesForAll);
    EXPECT_EQ(FormList(kPeople)->GetCount(), 2);
    EXPECT_TRUE(user.fMessages.empty() && user.fIntercepted.empty()) << "nothing was asked";
    EXPECT_EQ(user.fPlayed, 0);
}

// Preference 2 asks with the dialog "Create Default Forms", whose message
// names the table. Headless nobody answers: the question is logged and
// counts as Cancel. A scripted "bYesForAll" creates this table's forms and
// every later table's without asking; "bNoForAll" and "bCancel" create
// nothing, "bOK" only this table's.
TEST_F(DefaultForms, TheQuestionIsAskedAndAnsweredByScript)
{
    {
        WizardUser user;
        user.fHeadless = true;
        int16_t answer = kDefaultForms_Ask;
        EXPECT_FALSE(CheckDefaultForm(Table(kPeople), nullptr, &answer, nullptr, nullptr));
        EXPECT_EQ(answer, kDefaultForms_Ask);
        ASSERT_EQ(user.fIntercepted.size(), 1u);
        EXPECT_NE(user.fIntercepted[0].find("Create Default Forms"), std::string::npos);
        EXPECT_NE(user.fIntercepted[0].find("People"), std::string::npos) << user.fIntercepted[0];
        EXPECT_TRUE(user.fMessages.empty()) << "never shown";
        EXPECT_EQ(FormList(kPeople)->GetCount(), 0);
    }
    {
        WizardUser user;
        user.Click("bYesForAll");
        int16_t answer = kDefaultForms_Ask;
        EXPECT_TRUE(CheckDefaultForm(Table(kPeople), nullptr, &answer, nullptr, nullptr));
        EXPECT_EQ(answer, kDefaultForms_YesForAll);
        ASSERT_EQ(user.fMessages.size(), 1u);
        EXPECT_EQ(user.fMessages[0].rfind("Create Default Forms: ", 0), 0u) << user.fMessages[0];
        EXPECT_NE(user.fMessages[0].find("People"), std::string::npos) << user.fMessages[0];
        EXPECT_EQ(FormList(kPeople)->GetCount(), 2);
        EXPECT_TRUE(CheckDefaultForm(Table(kCompanies), nullptr, &answer, nullptr, nullptr));
        EXPECT_EQ(user.fMessages.size(), 1u) << "the later table was not asked";
        EXPECT_EQ(FormList(kCompanies)->GetCount(), 2);
    }
    struct Case {
        const char* button;   // null: nobody answers
        int16_t answer;
        bool created;
    };
    for (const Case& c : {Case{"bNoForAll", kDefaultForms_NoForAll, false}, Case{"bCancel", kDefaultForms_Ask, false},
                          Case{nullptr, kDefaultForms_Ask, false}, Case{"bOK", kDefaultForms_Ask, true}}) {
        SCOPED_TRACE(c.button != nullptr ? c.button : "nobody");
        WizardUser user;
        if (c.button != nullptr)
            user.Click(c.button);
        int16_t answer = kDefaultForms_Ask;
        EXPECT_EQ(CheckDefaultForm(Table(kBlobs), nullptr, &answer, nullptr, nullptr), c.created);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(user.fMessages.size(), 1u);
        EXPECT_EQ(FormList(kBlobs)->GetCount() > 0, c.created);
    }
}

// Edge cases of the tables themselves: a table whose only usable field is
// a picture gets an input form and takes it as its output form; a table of
// BLOBs only gets none; a table that has both forms keeps them and only
// sets the process's current forms.
TEST_F(DefaultForms, TablesWithFewUsableFields)
{
    int16_t answer = kDefaultForms_YesForAll;
    EXPECT_TRUE(CheckDefaultForm(Table(kBlobs), nullptr, &answer, nullptr, nullptr));
    VFormList_resource* blobs = FormList(kBlobs);
    ASSERT_EQ(blobs->GetCount(), 1);
    EXPECT_NE(blobs->GetDefaultInputFormID(), 0);
    EXPECT_EQ(blobs->GetDefaultOutputFormID(), blobs->GetDefaultInputFormID());

    EXPECT_EQ(CreateDefaultForm(Table(kHidden), false, nullptr), 0);
    EXPECT_EQ(CreateDefaultForm(Table(kHidden), true, nullptr), 0);
    EXPECT_EQ(FormList(kHidden)->GetCount(), 0) << "nothing half-saved";

    EXPECT_FALSE(CheckDefaultForm(nullptr, nullptr, &answer, nullptr, nullptr));
    // Forms already there: nothing made, current forms set.
    VDBTableContext* context = wizard::TableContext(kBlobs);
    ASSERT_NE(context, nullptr);
    context->GetInputForm().UseFormByResourceID(0, nullptr);
    context->GetOutputForm().UseFormByResourceID(0, nullptr);
    EXPECT_FALSE(CheckDefaultForm(Table(kBlobs), nullptr, &answer, nullptr, nullptr));
    EXPECT_EQ(blobs->GetCount(), 1);
    EXPECT_EQ(context->GetInputForm().GetResourceID(), blobs->GetDefaultInputFormID());
}

// A form with fields of a related table gets a form method of one line per
// linking field, loading the related record; the sample's later builds
// rewrite the same resource.
TEST_F(DefaultForms, RelatedFieldsMakeTheFormMethod)
{
    const AFieldDescArray fields = {{0, 2}, {kCompanies, 2}, {0, 1}};
    const int32_t id = CreateForm(kPeople, fields, 1, 864, VString("  With employer  "));
    ASSERT_NE(id, 0);
    rform record;
    ASSERT_TRUE(Record(kPeople, id, record));
    EXPECT_EQ(VFormList_resource::GetLegacyName(record).ToStdString(), "With employer") << "the name is trimmed";
    ASSERT_NE(record.methodID, 0);
    const std::vector<uint8_t> method = Resource(wizard::kTypeMethod, record.methodID);
    ASSERT_FALSE(method.empty());
    short error = 0;
    V8ZTokens* tokens = V8ZTokens::CreateTokens(method.data(), method.size(), &error);
    ASSERT_NE(tokens, nullptr);
    EXPECT_EQ(tokens->GetCount(), 1) << "one linking field: People's Company";
    tokens->Release();
    EXPECT_EQ(FormList(kPeople)->GetDefaultInputFormID(), id) << "the first page form becomes the default input";

    // Without related fields: no method.
    const int32_t plain = CreateForm(kPeople, {{0, 1}}, 2, 862, VString("Plain"));
    ASSERT_NE(plain, 0);
    ASSERT_TRUE(Record(kPeople, plain, record));
    EXPECT_EQ(record.methodID, 0);
    EXPECT_EQ(record.formKind, 2);
    // Printed samples never change the default forms.
    const int32_t printed = CreateForm(kCompanies, {{0, 1}, {0, 2}}, 3, 866, VString("Printed"));
    ASSERT_NE(printed, 0);
    EXPECT_EQ(FormList(kCompanies)->GetDefaultInputFormID(), 0);
    ASSERT_TRUE(Record(kCompanies, printed, record));
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&record)[218], 1);
}

// Samples that give no form: kinds without a sample class, unknown IDs,
// user samples that do not exist.
TEST_F(DefaultForms, SamplesThatGiveNoForm)
{
    struct Case {
        int16_t kind, id;
    };
    for (const Case& c : {Case{5, 864}, Case{6, 864}, Case{1, 999}, Case{2, -3}, Case{0, 864}}) {
        EXPECT_EQ(CreateForm(kPeople, {{0, 1}}, c.kind, c.id, VString("X")), 0) << c.kind << "/" << c.id;
    }
    EXPECT_EQ(FormList(kPeople)->GetCount(), 0);
}

// Form names: the base followed by the first number no form has; a sample
// found by its name through the catalogue.
TEST_F(DefaultForms, NamesAndTemplates)
{
    VFormList_resource* list = FormList(kCompanies);
    rform record;
    std::memset(&record, 0, sizeof record);
    for (const char* name : {"Form1", "Form2"}) {
        VFormList_resource::SetLegacyName(record, VString(name));
        ASSERT_TRUE(list->AddFormWithLegacyInfo(list->GetCount() + 500, record, nullptr));
    }
    VString name;
    BuildDefaultFormName(Table(kCompanies), 19, 14, name);
    EXPECT_EQ(name.ToStdString(), "Form3");
    EXPECT_EQ(GetFormTemplateID(1, VString("Screen@")), 864);
    EXPECT_EQ(GetFormTemplateID(2, VString("Screen list")), 862);
    EXPECT_EQ(GetFormTemplateID(2, VString("Nothing")), -1);
    AFGSampleManager::Uninstall();
    EXPECT_EQ(GetFormTemplateID(1, VString("Screen@")), -1) << "no catalogue";
}

// The design-object groups of the database list each new form under its
// table (the manager filed the tables and forms it found when it was made).
TEST_F(DefaultForms, NewFormsJoinTheDesignObjectGroups)
{
    GroupMgr* groups = GroupMgr::InitGroupMgr(fDatabase, true, nullptr);
    ASSERT_NE(groups, nullptr);
    int16_t answer = kDefaultForms_YesForAll;
    ASSERT_TRUE(CheckDefaultForm(Table(kCompanies), nullptr, &answer, nullptr, nullptr));
    VFormList_resource* list = FormList(kCompanies);
    for (int32_t id : {list->GetDefaultInputFormID(), list->GetDefaultOutputFormID()}) {
        SCOPED_TRACE(id);
        Object8Z* form = groups->GetObjFromObjType(eGroupObj_Form, id);
        ASSERT_NE(form, nullptr);
    }
    GroupMgr::DestroyGroupMgr(fDatabase);
}
