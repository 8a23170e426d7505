// Default forms, form creation from a sample, sample lookup by name and
// default form names.
#include "formeditor/wizard/ADefaultForms.h"

#include <cstring>
#include <memory>

#include "database/V8ZDatabase.h"
#include "database/VCurrentForm.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBTableContext.h"
#include "database/VFormList.h"
#include "database/dbdefinition.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/wizard/detail/ADialFormWizard.h"
#include "formeditor/wizard/detail/AFieldGroup.h"
#include "formeditor/wizard/detail/AFormSample.h"
#include "formeditor/wizard/AWizardSupport.h"
#include "formeditor/wizard/VFormWizard.h"
#include "opening/chain/V8ZOpeningHost.h"
#include "platform/core/VLog.h"
#include "forms/runtime/VDial8Z.h"
#include "values/calling/VDialogPresenter.h"
#include "values/VLocalizedStrings.h"
#include "values/VTree.h"

namespace ovak {

// The index is the sample kind, so a kind passed to dfl_SampleByName has to lie in 0 to 6.
// CreateDefaultForm uses 1 for input and 2 for output forms, so with these initial values an input
// form starts from sample 864 and an output form from 862.
int16_t ADialNewForm::fLastSampleIDs[7] = {862, 864, 862, 862, 862, 862, 862};

namespace {

VString dfl_String(int inList, int inIndex, const char* inDefault)
{
    VString text;
    gs(text, inList, inIndex);
    return text.IsEmpty() ? VString(inDefault) : text;
}

// The sample of the kind whose name equals the given one byte for byte.
int16_t dfl_SampleByName(int16_t inKind, const char* inName)
{
    // The fallback is read first because each miss below ends in it: no name given, no catalogue,
    // no sample of that name, or a match whose ID is 0.
    const int16_t fallback = ADialNewForm::fLastSampleIDs[inKind];
    AFGSampleManager* catalogue = AFGSampleManager::Get();
    if (inName == nullptr || catalogue == nullptr)
        return fallback;
    const std::string wanted(inName);
    int16_t id = 0;
    VString name;
    // Ordinals count from 1, and the first one the catalogue does not answer ends the search.
    for (int16_t ordinal = 1; catalogue->aGetSampleInfo(inKind, ordinal, id, name); ++ordinal) {
        // The name is compared as Mac OS ANSI bytes, so case counts: "input" does not find
        // "Input". The wanted name has to come in the same encoding.
        std::string bytes;
        (void)name.ToBlock(bytes, VTC_MacOSAnsi);
        if (bytes == wanted)
            return id != 0 ? id : fallback;
    }
    return fallback;
}

}   // namespace

// The table is kept as a plain pointer and read again by GetMessage, so it must outlive the
// dialog.
ADialCreateDefaultForms::ADialCreateDefaultForms(VDB8ZTableProxy* inTable)
    : ADial8Z("Create Default Forms", 5), fTable(inTable)
{}

VString ADialCreateDefaultForms::GetMessage() const
{
    VString table;
    GetDecoratedTableName(fTable, table);
    VString message = dfl_String(852, 49, "Do you want to create the default forms of the table ^1?");
    std::vector<VString> parts;
    message.GetSubStrings(VString("^1"), parts, true, false);
    VString text;
    // The table name goes in front of each part but the first, which is where the marker stood:
    // "... the table ^1?" splits into "... the table " and "?", and the name lands between them.
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            text.AppendString(table);
        text.AppendString(parts[i]);
    }
    return text;
}

void ADialCreateDefaultForms::_aInitBefore()
{
    // aInit calls this before it opens the window, so the question is in place when the form first
    // shows. The record is null when none could be made for the form.
    if (fRecord != nullptr)
        Dial8ZSetString(fRecord, VString("vMessage"), GetMessage());
}

int32_t ADialCreateDefaultForms::_aCycle(int32_t, const VString& inVariable, bool, bool& ioDone)
{
    // These results are the cases of the switch in CheckDefaultForm, not the kDefaultForms values:
    // yes for all is 2 here but 1 there, so the two sets must not be mixed.
    static const struct {
        const char* name;
        int32_t result;
    } kButtons[] = {{"bOK", 1}, {"bCancel", 0}, {"bYesForAll", 2}, {"bNoForAll", 3}};
    for (const auto& button : kButtons)
        if (inVariable.EqualToString(VString(button.name), true)) {
            ioDone = true;   // each of the four buttons answers the question
            return button.result;
        }
    // Another variable leaves ioDone as it came: the dialog goes on, or, if its loop had already
    // ended, it answers 0 like Cancel.
    return 0;
}

int16_t ADialCreateDefaultForms_Ask(VDB8ZTableProxy* inTable)
{
    // The dialog object is made even when headless, because its GetMessage supplies the text for
    // the log.
    ADialCreateDefaultForms dialog(inTable);
    I8ZDialogPresenter* presenter = I8ZDialogPresenter::Current();
    if (presenter == nullptr || presenter->IsHeadless()) {
        // Headless, nobody answers: the question goes to the log and counts
        // as Cancel.
        VString line("Create Default Forms: ");
        line.AppendString(dialog.GetMessage());
        line.AppendCString(" (cancelled)");
        if (presenter != nullptr)
            (void)presenter->InterceptDialog(line);
        opening_Log(kLOG_INFO, line);
        return 0;
    }
    // A dialog that cannot be opened counts as Cancel.
    if (!dialog.aInitModal("Create Default Forms"))
        return 0;
    const int32_t result = dialog.aRun();
    // The range test comes before the narrowing, so a result outside 0 to 3 turns into Cancel
    // instead of a cut-off number.
    return result >= 0 && result <= 3 ? int16_t(result) : 0;
}

int32_t CreateForm(int16_t inTable, const AFieldDescArray& inFields, int16_t inSampleKind, int16_t inSampleID,
                   const VString& inFormName)
{
    V8ZDatabase* database = wizard::HostDatabase();
    // A table number of 0 or less, or no host database, gives a null table, which is still passed
    // on to the group and the sample.
    VDB8ZTableProxy* table = database != nullptr && inTable > 0 ? database->GetCritHandle(inTable) : nullptr;
    VIFFLayoutContent document;
    document.SetDatabase(database);
    document.SetFormTable(inTable);
    document.SetDefaultTable(inTable);
    AFieldGroupArray groups;
    AFieldGroup* group = groups.Add(std::make_unique<AFieldGroup>(table));
    for (const auto& [fieldTable, field] : inFields)
        group->AddFileField(fieldTable, field);
    // The sample receives the addresses of the document and the groups. Both are declared before
    // it and so are destroyed after it; keep that order.
    std::unique_ptr<AFormSample> sample =
        AFormSample::aLoadSample(inSampleKind, inSampleID, table, &groups, &document, inFormName);
    if (!sample)
        return 0;
    return sample->aBuildForm(0);
}

int32_t RunFormWizard(VDB8ZTableProxy* inTable)
{
    V8ZDatabase* database = wizard::HostDatabase();
    // The wizard runs for binary, interpreted databases whose structure can be written. In the
    // other cases the answer is 0, the same as for a cancelled dialog.
    if (inTable == nullptr || database == nullptr || database->IsProject() || database->IsComponent() ||
        database->IsCompiled() || !database->IsStructureWritable())
        return 0;
    const int16_t table = inTable->GetTableNumber();
    VIFFLayoutContent document;
    document.SetDatabase(database);
    document.SetFormTable(table);
    document.SetDefaultTable(table);
    AFieldGroupArray groups;
    VRefPtr<VTree> available(new VTree(), false), chosen(new VTree(), false);
    // The page screen sample last chosen for new forms.
    std::unique_ptr<AFormSample> sample =
        AFormSample::aLoadSample(1, dfl_SampleByName(1, nullptr), inTable, &groups, &document, VString());
    if (!sample)
        return 0;
    {
        // The dialog writes every choice into the sample; it goes before
        // the form is built from it.
        std::unique_ptr<ADialFormWizard> dialog =
            sample->_aNewWizard(available.Get(), chosen.Get(), eFieldListKind_OneTable);
        // aRun answers 0 for a cancelled dialog or an ending process, so 1 is the one result that
        // goes on to build the form.
        if (!dialog || !dialog->aInitModal("LayoutWizard") || dialog->aRun() != 1)
            return 0;
    }
    return sample->aBuildForm(0);
}

int16_t GetFormTemplateID(int16_t inSampleKind, const VString& inTemplateName)
{
    // Unlike dfl_SampleByName, this compares with EqualToString_Like and answers -1 for a miss
    // instead of a fallback sample, so the caller can tell that the name is unknown.
    AFGSampleManager* catalogue = AFGSampleManager::Get();
    if (catalogue == nullptr)
        return -1;
    int16_t id = 0;
    VString name;
    for (int16_t ordinal = 1; catalogue->aGetSampleInfo(inSampleKind, ordinal, id, name); ++ordinal)
        if (name.EqualToString_Like(inTemplateName))
            return id;
    return -1;
}

int32_t CreateDefaultForm(VDB8ZTableProxy* inTable, bool inOutput, const char* inSampleName)
{
    if (inTable == nullptr)
        return 0;
    const int16_t kind = inOutput ? 2 : 1;
    const VString name = inOutput ? dfl_String(168, 2, "Output") : dfl_String(168, 1, "Input");
    AFieldDescArray fields;
    for (int16_t field = 1; field <= inTable->GetFieldCount(); ++field) {
        if (!inTable->FieldExists(field) || !IsFieldVisible(inTable, field))
            continue;
        short length = 0;
        const uint8_t fieldKind = VDB8ZTableProxy::GetFieldKind(inTable, field, &length, false);
        // Kinds 7 and 30 are left out of both forms, kind 3 of the output form only. A table with
        // one field of each of these kinds therefore gets an input form with a single field, while
        // the output call finds no field and returns 0.
        if (fieldKind == 7 || fieldKind == 30 || (inOutput && fieldKind == 3))
            continue;
        // Table 0 stands for the form's own table, as in the pairs
        // ADialFieldSelect::xRebuildGroups makes.
        fields.emplace_back(int16_t(0), field);
    }
    if (fields.empty())
        return 0;
    return CreateForm(inTable->GetTableNumber(), fields, kind, dfl_SampleByName(kind, inSampleName), name);
}

// Works in three steps: decide whether to create, fill in the missing IDs, then store them and
// hand them to the process's current forms. The last step also runs when nothing was created, so
// existing defaults still reach a process that has no current form yet.
bool CheckDefaultForm(VDB8ZTableProxy* inTable, void*, int16_t* ioAnswer, const char* inOutputSample,
                      const char* inInputSample)
{
    if (inTable == nullptr)
        return false;
    V8ZDatabase* database = wizard::HostDatabase();
    if (database == nullptr || database->IsProject() || database->GetProject() != nullptr ||
        !database->IsStructureWritable())
        return false;
    auto* list = dynamic_cast<VFormList_resource*>(database->GetTableFormList(inTable));
    if (list == nullptr)
        return false;
    int32_t output = list->GetDefaultOutputFormID(), input = list->GetDefaultInputFormID();
    bool created = false;
    const wizard::VWizardHost& host = wizard::GetWizardHost();
    // While the host is closing, no question is asked and no form is made.
    const bool closing = host.fIsClosing != nullptr && host.fIsClosing();
    if ((output == 0 || input == 0) && !closing && GetFirstVisibleFieldNo(inTable) != 0) {
        bool create = false;
        // The caller's earlier answer comes first, then the host's preference, and the dialog
        // last. A host without a preference function counts as 2, which leads to the question.
        if (ioAnswer == nullptr || *ioAnswer == kDefaultForms_YesForAll) {
            create = true;
        } else if (*ioAnswer != kDefaultForms_NoForAll) {
            const int32_t preference = host.fAutomaticFormCreation != nullptr ? host.fAutomaticFormCreation() : 2;
            if (preference == 1) {
                *ioAnswer = kDefaultForms_NoForAll;
            } else if (preference == 3) {
                *ioAnswer = kDefaultForms_YesForAll;
                create = true;
            } else {
                // Yes and Cancel both write Ask back, so the next table is asked about again; the
                // two "for all" answers settle the later calls that share the variable.
                switch (ADialCreateDefaultForms_Ask(inTable)) {
                    case 1:
                        *ioAnswer = kDefaultForms_Ask;
                        create = true;
                        break;
                    case 2:
                        *ioAnswer = kDefaultForms_YesForAll;
                        create = true;
                        break;
                    case 3:
                        *ioAnswer = kDefaultForms_NoForAll;
                        break;
                    default:
                        *ioAnswer = kDefaultForms_Ask;
                        break;
                }
            }
        }
        if (create) {
            if (input == 0)
                input = CreateDefaultForm(inTable, false, inInputSample);
            // The input form has to be made first, because its ID stands in when no output form
            // could be made: input 12 and output 0 store 12 for both.
            if (output == 0) {
                output = CreateDefaultForm(inTable, true, inOutputSample);
                if (output == 0)
                    output = input;
            }
            created = true;
        }
    }
    (void)list->SetDefaultForms(&output, &input);   // a list that cannot be locked keeps its defaults
    if (VDBTableContext* context = wizard::TableContext(inTable->GetTableNumber())) {
        for (bool isInput : {true, false}) {
            VCurrentForm& form = isInput ? context->GetInputForm() : context->GetOutputForm();
            const int32_t id = isInput ? input : output;
            // A current form the process has already defined is kept, and an ID of 0 has nothing
            // to set.
            if (form.IsDefined() || id == 0)
                continue;
            if (form.GetDatabase() == nullptr)
                form.SetDatabase(database);
            if (form.GetCritRoot() == nullptr)
                form.SetCritRoot(inTable);
            form.UseFormByResourceID(id, nullptr);
            VString name;
            if (list->GetFormNameFromID(id, name))
                form.SetFormName(name);
        }
    }
    return created;
}

void BuildDefaultFormName(VDB8ZTableProxy* inTable, int inList, int inIndex, VString& outName)
{
    const VString base = dfl_String(inList, inIndex, "Form");
    V8ZDatabase* database = wizard::HostDatabase();
    VFormList* list = database == nullptr  ? nullptr
                      : inTable != nullptr ? database->GetTableFormList(inTable)
                                           : database->GetProjectFormList();
    // Without a form list no name counts as taken, so the first candidate, the base followed by 1,
    // is the result.
    for (int32_t n = 1; n <= 32767; ++n) {
        outName = base;
        outName.AppendLong(n);
        if (list == nullptr || !list->FormExists(outName))
            return;
    }
}

void CheckDefaultFormsAtApplicationStart(int16_t inFirstTable)
{
    V8ZDatabase* database = wizard::HostDatabase();
    if (database == nullptr || database->GetProject() != nullptr || inFirstTable <= 0)
        return;
    int16_t answer = kDefaultForms_Ask;
    (void)CheckDefaultForm(database->GetCritHandle(inFirstTable), nullptr, &answer, nullptr, nullptr);
    // The answer becomes YesForAll through the preference or the dialog. If the first table
    // already has both forms, nothing is asked, the answer stays Ask and the other tables are left
    // alone.
    if (answer != kDefaultForms_YesForAll)
        return;
    for (int16_t table = 1; table <= database->GetLastTableNo(); ++table) {
        VDB8ZTableProxy* proxy = database->GetCritHandle(table);
        // The first table was handled above; hidden and trashed tables get no forms.
        if (table != inFirstTable && proxy != nullptr && proxy->IsVisible() && !proxy->IsTrashed())
            (void)CheckDefaultForm(proxy, nullptr, &answer, nullptr, nullptr);
    }
}

}   // namespace ovak
