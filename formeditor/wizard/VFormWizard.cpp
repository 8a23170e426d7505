// The table form command of the language: a form of a table from a
// template and a list of fields, made by the form generator.
#include "formeditor/wizard/VFormWizard.h"

#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"
#include "values/context/V8ZPointer.h"
#include "values/datasources/VDataSourceProxy.h"
#include "formeditor/wizard/detail/AFormSample.h"

namespace ovak {

namespace {

void wizard_SetOK(runtime8zLink* ioLink, bool inOK)
{
    if (auto* context = VDBLanguageContext_interpreted::From(runtime8zLink::LanguageContextOf(ioLink)))
        context->SetOKVariable(inOK);
}

// 1361 (private): a form of a table from a template and a pointer array of
// fields; OK tells whether it was made. Only a database whose design may
// change gets forms: not a component, not running compiled.
void do_CreateTableForm(runtime8zLink* ioLink)
{
    wizard_SetOK(ioLink, false);
    V8ZDatabase* database = db_GetHostDatabase();
    if (database == nullptr || database->IsComponent() || database->IsCompiled() || !database->IsStructureWritable())
        return;
    int16_t table = 0;
    const int next = ParseFirstTableParam(ioLink, table, true);
    if (table == 0)
        return;
    VRefPtr<VDataSource> source(CreateDataSource(ioLink, next, true), false);
    VDataSource_array array(source.Get());
    int16_t length = 0;
    if (!source || !array._LoadArray() || array.GetValueKind(length) != CV_PointerArray) {
        (void)ReportDataSourceError(ioLink->fBlock, kDS_WrongKind, CV_PointerArray);
        return;
    }
    const int32_t type = GetLongParam(ioLink, next + 1);
    VString templateName;
    VString formName;
    if (!GetStringParam(ioLink, next + 2, templateName) || !GetStringParam(ioLink, next + 3, formName))
        return;   // the read raised its error
    AFieldDescArray fields;
    for (int32_t i = 1; i <= array.GetCount(); ++i) {
        VRefPtr<V8ZPointer> pointer;
        int16_t fieldTable = 0;
        int16_t field = 0;
        if (array.GetPointer(i, pointer) != kDS_OK || !pointer || !pointer->ResolveFieldPointer(fieldTable, field))
            return;   // a nil pointer or one to no field
        fields.emplace_back(fieldTable, field);
    }
    if (type < kFormSampleKind_First || type > kFormSampleKind_Last)
        return;
    const int16_t sample = GetFormTemplateID(int16_t(type), templateName);
    if (sample == -1)
        return;
    wizard_SetOK(ioLink, CreateForm(table, fields, int16_t(type), sample, formName) != 0);
}

}   // namespace

void InstallFormWizardCommands()
{
    static const VCommandHandlerEntry kPrivate[] = {{kPrivateCmd_CreateTableForm, &do_CreateTableForm}};
    AddPrivateCommandHandlers(kPrivate);
}

void wizard_Install()
{
    InstallFormWizardCommands();
    (void)AFGSampleManager::Install();
}

}   // namespace ovak
