// The object view of the database: entity selections made from a table's
// current selection and installed back as one, and the REST helpers (the
// marker object that asks the REST layer to return a table's selection, and
// the splitting of a URL into its path segments and query parameters).
#include <string>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "language/definition/VCommandRegistration.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VURL.h"
#include "platform/engine/DB8ZEntity.h"
#include "database/VDBTableContext.h"
#include "toolbox/VRefPtr.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"

namespace ovak {

namespace coreruntime {

namespace {

constexpr int ds_kNotATable = 17;

// Table: {"__$SELECTION": true, "__$TABLE": its number}.
void do_RestReturnSelection(runtime8zLink* inLink)
{
    int16_t table = 0;
    if (inLink->fParameterCount < 1 || !tableparams::IsTableParam(inLink, 1, &table) || table <= 0) {
        zsyntax(ds_kNotATable, inLink);
        return;
    }
    VRefPtr<VJSONObject> marker = AdoptRef(new VJSONObject);
    if (!marker->SetProperty(VString("__$SELECTION"), VJSONValue::Bool(true)) ||
        !marker->SetProperty(VString("__$TABLE"), VJSONValue(double(table))))
        return;
    returnJSONObject(inLink, marker.Get());
}

// {table}; {model object}; {options object}: an entity selection of the
// table's current selection (an empty one without a selection). The
// engine's tables have no other model than their own, so the model and
// options objects change nothing.
void do_BuildEntitySelection(runtime8zLink* inLink)
{
    int16_t table = 0;
    (void)ParseFirstTableParam(inLink, table, true);
    VDBTableContext* context = table > 0 ? inLink->GetTableContext(table) : nullptr;
    CDB8ZTable* engineTable = context != nullptr ? context->GetDB8ZTable() : nullptr;
    if (engineTable == nullptr)
        return;
    VRefPtr<CDB8ZEntityCollection> entities =
        AdoptRef(new CDB8ZEntityCollection(engineTable, context->GetDB8ZSelection()));
    VRefPtr<VJSONObject> object = AdoptRef(CDB8ZManager::Get()->NewEntityCollectionObject(entities.Get()));
    returnJSONObject(inLink, object.Get());
}

// Entity selection object: becomes the current selection of its table,
// whose first record is loaded as the other selection commands do (none
// when it is empty). Any other value does nothing.
void do_UseEntitySelection(runtime8zLink* inLink)
{
    VJSONValue value;
    if (inLink->fParameterCount >= 1)
        GetParamJSONValue(inLink, 1, value);
    VRefPtr<CDB8ZEntityCollection> entities = AdoptRef(CDB8ZManager::Get()->RetainEntityCollection(value));
    VDBTableContext* context = entities ? inLink->GetTableContext(entities->GetTableNum()) : nullptr;
    if (context == nullptr || context->GetDB8ZTable() != entities->GetTable())
        return;
    VRefPtr<CDB8ZSelection> selection = AdoptRef(entities->NewSelection());
    context->SetDB8ZSelection(selection.Get());
    (void)context->FirstRecord(0);
}

// The escapes of a URL part decoded.
VString ds_Decoded(const std::string& inPart) { return VURL::Decode(VString(inPart.c_str())); }

// URL text: {"path": [segments], "queryPart": {parameter: text}}. The
// scheme and authority, and the fragment, are not part of either.
void do_ParseURL(runtime8zLink* inLink)
{
    VString text;
    if (inLink->fParameterCount < 1 || !GetStringParam(inLink, 1, text))
        return;
    std::string url = text.ToStdString();
    if (const size_t hash = url.find('#'); hash != std::string::npos)
        url.erase(hash);
    std::string query;
    if (const size_t mark = url.find('?'); mark != std::string::npos) {
        query = url.substr(mark + 1);
        url.erase(mark);
    }
    if (const size_t scheme = url.find("://"); scheme != std::string::npos) {
        const size_t path = url.find('/', scheme + 3);
        url = path == std::string::npos ? std::string() : url.substr(path);
    }
    VRefPtr<VJSONArray> path = AdoptRef(new VJSONArray);
    VRefPtr<VJSONObject> parameters = AdoptRef(new VJSONObject);
    size_t start = 0;
    while (start <= url.size()) {
        size_t end = url.find('/', start);
        if (end == std::string::npos)
            end = url.size();
        if (end > start && !path->Push(VJSONValue(ds_Decoded(url.substr(start, end - start)))))
            return;
        start = end + 1;
    }
    start = 0;
    while (start < query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(start, end - start);
        if (!pair.empty()) {
            const size_t equal = pair.find('=');
            const std::string name = pair.substr(0, equal);
            const std::string value = equal == std::string::npos ? std::string() : pair.substr(equal + 1);
            if (!name.empty() && !parameters->SetPropertyAsString(ds_Decoded(name), ds_Decoded(value)))
                return;
        }
        start = end + 1;
    }
    VRefPtr<VJSONObject> result = AdoptRef(new VJSONObject);
    if (!result->SetProperty(VString("path"), VJSONValue(path.Get())) ||
        !result->SetProperty(VString("queryPart"), VJSONValue(parameters.Get())))
        return;
    returnJSONObject(inLink, result.Get());
}

}   // namespace

void InstallCommands_datastore()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {1315, &do_RestReturnSelection},
        {1512, &do_BuildEntitySelection},
        {1513, &do_UseEntitySelection},
    };
    AddCommandHandlers(kHandlers);
    static const VCommandHandlerEntry kPrivate[] = {
        {1672, &do_ParseURL},
    };
    AddPrivateCommandHandlers(kPrivate);
}

}   // namespace coreruntime

}   // namespace ovak
