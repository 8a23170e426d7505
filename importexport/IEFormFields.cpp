// The field lists of a run taken from the table's current input or output
// form: its objects in document order, each input object, check box and
// radio button giving the field or variable its data source names.
#include <algorithm>
#include <cstring>
#include <vector>

#include "database/VCurrentForm.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBBaseContext.h"
#include "database/VDBTableContext.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormLoader.h"
#include "forms/records/VFormInfo.h"
#include "importexport/detail/IE.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "language/formulas/FormulaTokenize.h"
#include "values/context/VDBLanguageContext.h"
#include "values/tokens/TokenFormat.h"

namespace ovak::ie {

namespace {

// What one form object binds: a table field, a variable (by its source
// text), or nothing the lists take.
struct FormSource {
    VDB8ZTableProxy* fTable = nullptr;
    int16_t fField = 0;
    VString fName;
    uint8_t fType = 0;   // the object's data type, for a variable
    // An input object's display format: a text, or the number of a date or
    // time format.
    VString fFormat;
    int16_t fFormatNumber = 0;
};

// The display format an input object gives a value of that kind (language
// type codes): dates and times by number, the others as their text.
void ReadDisplayFormat(const VJSONObject* inDefinition, uint8_t inKind, FormSource& ioSource)
{
    VString text;
    switch (inKind) {
        case 4: {
            int code = 0;
            bool blank = false;
            if (inDefinition->GetPropertyAsString(VString("dateFormat"), text) &&
                VJSONForm::ConvertDateFormatFromJSON(text, &code, &blank))
                ioSource.fFormatNumber = int16_t(code);
            return;
        }
        case 11: {
            int code = 0;
            bool blank = false;
            if (inDefinition->GetPropertyAsString(VString("timeFormat"), text) &&
                VJSONForm::ConvertTimeFormatFromJSON(text, &code, &blank))
                ioSource.fFormatNumber = int16_t(code);
            return;
        }
        case 1:
        case 8:
        case 9:
        case 25:
        case 35:
            (void)inDefinition->GetPropertyAsString(VString("numberFormat"), ioSource.fFormat);
            return;
        case 6:
            (void)inDefinition->GetPropertyAsString(VString("booleanFormat"), ioSource.fFormat);
            return;
        case 0:
        case 2:
            (void)inDefinition->GetPropertyAsString(VString("textFormat"), ioSource.fFormat);
            return;
        default:
            return;
    }
}

int16_t TokenShort(const champoper& inToken, int inOffset)
{
    int16_t v;
    std::memcpy(&v, inToken.payload + inOffset, 2);
    return v;
}

bool IsValidField(VDB8ZTableProxy* inTable, int16_t inField)
{
    if (inTable == nullptr || inField < 1)
        return false;
    std::vector<short> fields;
    inTable->GetValidFields(fields);
    return std::find(fields.begin(), fields.end(), inField) != fields.end();
}

// The table and field of a data source that is a lone field reference;
// false for any other formula. outReference tells a reference to a field
// that is not there (kept as text, skipped by the callers) from a variable
// or an expression.
bool FieldOfSource(const VString& inText, V8ZDatabase* inDatabase, VDB8ZTableProxy* inDefault,
                   VDB8ZTableProxy*& outTable, int16_t& outField, bool& outReference)
{
    outTable = nullptr;
    outField = 0;
    outReference = inText.GetLength() > 0 && inText.GetUniChar(1) == '[';
    calcrec** tokens = wTokenize(inDefault, inText, inDatabase, false, false);
    if (tokens == nullptr)
        return false;
    champoper first{}, next{};
    short position = 0;
    getchamp(tokens, &first, &position);
    getchamp(tokens, &next, &position);
    DisposeFormula(tokens);
    if (first.kind != xcritere || next.kind != plusrien || TokenShort(first, 4) != 0)
        return false;
    outTable = GetCritHandle(TokenShort(first, 2));
    outField = TokenShort(first, 0);
    if (!IsValidField(outTable, outField)) {
        outTable = nullptr;
        outField = 0;
        outReference = true;
        return false;
    }
    return true;
}

// The sources of a loaded form's objects in document order (only its
// input objects when inInputsOnly).
void CollectSourcesOfForm(const VJSONForm* form, V8ZDatabase* database, VDB8ZTableProxy* proxy, bool inInputsOnly,
                          std::vector<FormSource>& outSources)
{
    if (form == nullptr)
        return;
    std::vector<VRefPtr<VJSONObject>> pages;
    VJSONForm::GetPageObjects(form->GetFormObject(), pages);
    for (const auto& page : pages) {
        if (!page)
            continue;
        for (VJSONPropertyConstIterator it(page.Get()); it; ++it) {
            const VJSONObject* definition = it.GetValue().GetObject();
            VString type;
            if (definition == nullptr || !definition->GetPropertyAsString(VString("type"), type))
                continue;
            const bool input = type == VString("input");
            if (!input && (inInputsOnly || (type != VString("checkbox") && type != VString("radio"))))
                continue;
            VString text;
            unsigned char kind = 0;
            if (!form->GetDataSource(definition, 5, text, &kind) || text.IsEmpty())
                continue;
            FormSource source;
            bool reference = false;
            if (FieldOfSource(text, database, proxy, source.fTable, source.fField, reference)) {
                if (input) {
                    short length = 0;
                    ReadDisplayFormat(definition,
                                      VDB8ZTableProxy::GetFieldKind(source.fTable, source.fField, &length, false),
                                      source);
                }
                outSources.push_back(source);
                continue;
            }
            // A reference to a field that is gone, and check boxes and radio
            // buttons bound to anything but a field, add nothing.
            if (reference || !input)
                continue;
            source.fName = text;
            source.fType = kind == 5 ? 0 : kind;
            ReadDisplayFormat(definition, source.fType, source);
            outSources.push_back(source);
        }
    }
}

// The sources of the table's current input (or output) form in document
// order; false when the table has no such form. The form's name is given
// when it was found, even if it could not be read.
bool CollectFormSources(VDBLanguageContext* inContext, int16_t inTable, bool inOutput, VString& outFormName,
                        std::vector<FormSource>& outSources)
{
    outSources.clear();
    VDB8ZTableProxy* proxy = GetCritHandle(inTable);
    VDBBaseContext* base = inContext != nullptr ? inContext->GetAttachedBaseContext() : nullptr;
    if (base == nullptr && inContext != nullptr && inContext->GetParentOwner() != nullptr)
        base = inContext->GetParentOwner()->GetAttachedBaseContext();
    VDBTableContext* table = base != nullptr && proxy != nullptr ? base->GetTableContext(inTable, true) : nullptr;
    if (table == nullptr)
        return false;
    const VCurrentForm& current = inOutput ? table->GetOutputForm() : table->GetInputForm();
    VRefPtr<VFormInfo> info = AdoptRef(current.RetainFormInfo());
    outFormName = current.GetFormName();
    if (!info && outFormName.IsEmpty())
        return false;
    V8ZDatabase* database = current.GetDatabase() != nullptr ? current.GetDatabase() : proxy->GetDatabase();
    if (!info || info->GetJSONForm() == nullptr)
        info = AdoptRef(VJSONFormLoader::CreateFormInfo(database, proxy, nullptr, outFormName));
    CollectSourcesOfForm(info ? info->GetJSONForm() : nullptr, database, proxy, false, outSources);
    return true;
}

}   // namespace

bool GetFormBindings(int16_t inTable, const VString& inFormName, std::vector<IE_FormBinding>& outBindings)
{
    outBindings.clear();
    VDB8ZTableProxy* proxy = GetCritHandle(inTable);
    if (proxy == nullptr || inFormName.IsEmpty())
        return false;
    V8ZDatabase* database = proxy->GetDatabase();
    VRefPtr<VFormInfo> info = AdoptRef(VJSONFormLoader::CreateFormInfo(database, proxy, nullptr, inFormName));
    const VJSONForm* form = info ? info->GetJSONForm() : nullptr;
    if (form == nullptr)
        return false;
    std::vector<FormSource> sources;
    CollectSourcesOfForm(form, database, proxy, true, sources);
    for (const FormSource& source : sources) {
        IE_FormBinding binding;
        if (source.fTable != nullptr) {
            binding.fTable = GetTableNo(source.fTable);
            binding.fField = source.fField;
        } else {
            binding.fName = source.fName;
        }
        outBindings.push_back(binding);
    }
    return true;
}

bool IE_Settings::ImportFieldsFromForm(VDBLanguageContext* inContext)
{
    std::vector<FormSource> sources;
    if (!CollectFormSources(inContext, fTable, false, fFormName, sources) || sources.empty())
        return false;
    // Each source links the next column; columns left over keep their links.
    size_t column = 0;
    for (const FormSource& s : sources) {
        if (column >= fImport.size())
            break;
        VString name;
        if (s.fTable != nullptr)
            VDB8ZTableProxy::GetFieldName(s.fTable, s.fField, name);
        else
            name = s.fName;
        fImport[column++]->SetLinkItem(IE_Item(s.fTable, s.fField, name), false);
    }
    return true;
}

bool IE_Settings::ExportFieldsFromForm(VDBLanguageContext* inContext)
{
    std::vector<FormSource> sources;
    if (!CollectFormSources(inContext, fTable, true, fFormName, sources) || sources.empty())
        return false;
    fExport.clear();
    for (const FormSource& s : sources) {
        if (s.fTable != nullptr) {
            VString name;
            VDB8ZTableProxy::GetFieldName(s.fTable, s.fField, name);
            auto field = std::make_unique<IE_CritField>(IE_Item(s.fTable, s.fField, name), fEngine.get());
            field->SetFormat(s.fFormat, s.fFormatNumber);
            fExport.push_back(std::move(field));
            continue;
        }
        // A variable (an expression gives an empty column).
        auto field = std::make_unique<IE_VarField>(IE_Item(nullptr, 0, s.fName), fEngine.get());
        field->SetColumnName(s.fName);
        field->SetKind(s.fType);
        field->SetFormat(s.fFormat, s.fFormatNumber);
        fExport.push_back(std::move(field));
    }
    return true;
}

}   // namespace ovak::ie
