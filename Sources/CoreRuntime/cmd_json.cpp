// The JSON commands of the language: language values to JSON text (values
// and arrays) and JSON text back into values of a requested kind or into
// arrays. The date-in-objects mode of the process adds its writer and
// reader options.
#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "database/V8ZDatabaseAccess.h"
#include "values/context/VDBLanguageContext.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONCloner.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValidator.h"
#include "values/VLocalizedStrings.h"
#include "values/ChampVar.h"
#include "values/JSONMapping.h"
#include "values/calling/VCommandParams.h"
#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "values/datasources/VDataSource.h"

namespace ovak {

namespace {

// Turns language values into JSON text and back, validates objects against a schema and resolves
// the references inside them. Each handler reads its parameters by number from the runtime8zLink
// and hands its result back through the same link or, for the array parse, into a variable. Text
// leaves through a writer and enters through an importer, whose option bits come from the date
// mode of the process and, where a command reads one, a star parameter. The two commands that
// resolve references share json_RootFolder. InstallCommands_json ties the handlers to their
// command numbers.
int32_t json_DateMode(runtime8zLink* inLink)
{
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    // Without a language context the mode is 0, for which the two option builders add no date bit.
    int32_t mode = context != nullptr ? context->GetParentOwner()->GetDatesInObjects() : 0;
    // Clamps to 0..2, the values the option builders test for: -1 gives 0 and 7 gives 2.
    return mode < 0 ? 0 : mode > 2 ? 2 : mode;
}

// Mode 2 with a star gives 1 + 8 + 512 = 521, mode 0 without one gives 1. The bits belong to the
// writer: 128 goes with mode 1 here but with mode 2 in json_ReaderOptions, so one mask cannot
// stand in for the other.
uint32_t json_WriterOptions(runtime8zLink* inLink, bool inStar)
{
    const int32_t mode = json_DateMode(inLink);
    return 1u | (inStar ? 8u : 0u) | (mode == 1 ? 128u : 0u) | (mode == 2 ? 512u : 0u);
}

// Mode 1 adds nothing on the reading side. Mode 2 with a star gives 3 + 8 + 128 = 139.
uint32_t json_ReaderOptions(runtime8zLink* inLink, bool inStar)
{
    return 3u | (inStar ? 8u : 0u) | (json_DateMode(inLink) == 2 ? 128u : 0u);
}

void do_JSONStringify(runtime8zLink* inLink)
{
    champvar_template<256> value{};
    // Gives the value a defined kind first, because DisposeCV below looks at it whatever
    // GetParamCV has stored.
    value.fKind = CV_Undefined;
    GetParamCV(inLink, 1, value);
    VJSONWriter8Z writer(runtime8zLink::LanguageContextOf(inLink),
                         json_WriterOptions(inLink, valuecmds::IsStarParam(inLink, 2)));
    VString text;
    (void)writer.StringifyCV(value, text);
    DisposeCV(&value);
    returnString(inLink, text);
}

// The result is an array text in all cases: what the writer produces is kept if it starts with a
// bracket, wrapped if it does not, and replaced by "[]" if there is none.
void do_JSONStringifyArray(runtime8zLink* inLink)
{
    VString text;
    VDataSource* source = CreateDataSource(inLink, 1, true);
    champvar_template<256> value{};
    value.fKind = CV_Undefined;
    bool read = false;
    // The variable's own cell comes as a shallow copy whose storage stays
    // the variable's: it is read, never disposed. A parameter without a
    // source comes as a copy of our own, disposed at the end.
    bool owned = false;
    if (source != nullptr) {
        EDataSourceError err = source->GetValue(value);
        // A value that cannot be read as an array is reported here; the text then stays empty and
        // the command still answers "[]".
        read = ReportDataSourceError(inLink->fBlock, err, CV_Array2D);
        source->Release();
    } else {
        GetParamCV(inLink, 1, value);
        read = true;
        owned = true;
    }
    if (read) {
        VJSONWriter8Z writer(runtime8zLink::LanguageContextOf(inLink),
                             json_WriterOptions(inLink, valuecmds::IsStarParam(inLink, 2)));
        (void)writer.StringifyCV(value, text);
    }
    if (owned)
        DisposeCV(&value);
    if (text.IsEmpty())
        text = VString("[]");
    else if (text[0] != UniChar('[')) {
        // A single value becomes an array of one element: 5 turns into [5].
        VString wrapped("[");
        wrapped.AppendString(text);
        wrapped.AppendUniChar(UniChar(']'));
        text = wrapped;
    }
    returnString(inLink, text);
}

void do_JSONParse(runtime8zLink* inLink)
{
    VString text;
    if (!GetStringParam(inLink, 1, text))
        return;
    // Without a kind parameter the text decides the kind of the result.
    int32_t kind = CV_Variant;
    int starAt = 2;
    // The second parameter is either the star or the kind. With a star there, the kind stays
    // variant and starAt stays 2; with a kind there, the star is looked for one place further on.
    if (inLink->fParameterCount >= 2 && !valuecmds::IsStarParam(inLink, 2)) {
        kind = GetLongParam(inLink, 2);
        starAt = 3;
    }
    const bool star = valuecmds::IsStarParam(inLink, starAt);
    VJSONImporter importer(text, json_ReaderOptions(inLink, star));
    VJSONValue value;
    if (VError err = importer.Parse(value); err != VE_OK)
        value.SetUndefined();   // the importer has reported the failure
    returnJSONValue(inLink, value, uint8_t(kind));
}

void do_JSONParseArray(runtime8zLink* inLink)
{
    VString text;
    if (!GetStringParam(inLink, 1, text))
        return;
    // From here on the source holds a count of ours, so each way out below has to release it.
    VDataSource* source = CreateDataSource(inLink, 2, false);
    int16_t length = 0;
    // The target is checked before the text is parsed, so a variable that is no array is refused
    // without any parsing.
    if (source == nullptr || !IsArrayKind(source->GetValueKind(length))) {
        if (source != nullptr)
            source->Release();
        (void)ReportDataSourceError(inLink->fBlock, EDataSourceError(-2), CV_Array2D);
        return;
    }
    VJSONImporter importer(text, json_ReaderOptions(inLink, false));
    VJSONValue value;
    // When the text does not parse, the array is left as it was.
    if (importer.Parse(value) == VE_OK) {
        EDataSourceError err = source->SetJSONValue(value, CV_Variant);
        (void)ReportDataSourceError(inLink->fBlock, err, CV_Array2D);
        source->TouchStamp();
    }
    source->Release();
}

// The folder of relative file references: the "rootFolder" option (a path
// in the language's syntax, relative ones from the database folder), else
// the host database's Resources folder. Without either, file references are
// refused and references inside the document still resolve.
VFilePath json_RootFolder(const VJSONObject* inOptions)
{
    VString root;
    VRefPtr<VFolder> folder;
    // An option that is given but leads to no folder yields the empty path; it does not fall back
    // to the Resources folder. A null options object goes straight to the host database.
    if (inOptions != nullptr && inOptions->GetPropertyAsString(VString("rootFolder"), root) && !root.IsEmpty())
        folder = AdoptRef(CreateVFolderFromLanguagePath(nullptr, root, false));
    else if (V8ZDatabase* host = db_GetHostDatabase())
        folder = AdoptRef(db_RetainResourcesFolder(host));
    return folder ? folder->GetPath() : VFilePath();
}

// Answers an object with "success" and "errors" once both parameters are objects; otherwise it
// pushes an error and answers a plain false. The references of the schema are resolved before the
// validator sees it, and a failure there becomes an entry of the errors array in the same form as
// the validator's own.
void do_JSONValidate(runtime8zLink* inLink)
{
    VJSONValue object, schema;
    GetParamJSONValue(inLink, 1, object);
    GetParamJSONValue(inLink, 2, schema);
    if (!object.IsObject() || !schema.IsObject()) {
        (void)ReportDataSourceError(inLink->fBlock, EDataSourceError(-5), CV_Object);
        returnBool(inLink, false);
        return;
    }
    VRefPtr<VJSONObject> result(new (std::nothrow) VJSONObject, false);
    VRefPtr<VJSONArray> errors(new (std::nothrow) VJSONArray, false);
    if (result.IsNull() || errors.IsNull()) {
        (void)vThrowError(VE_MEMORY_FULL);
        return;
    }
    // The schema is resolved on a copy: the caller's schema stays as given.
    VJSONCloner cloner;
    VJSONValue resolved;
    // Stays false unless the schema is cloned, its references resolve and the validator accepts
    // the object.
    bool success = false;
    if (cloner.CloneObject(schema.GetObject(), resolved) == VE_OK) {
        // Passing no options makes the host database's Resources folder the root for file
        // references.
        VJSONPointerResolver resolver(resolved.GetObject(), json_RootFolder(nullptr));
        if (!resolver.ResolvePointers(true, true)) {
            VRefPtr<VJSONObject> e(new (std::nothrow) VJSONObject, false);
            if (!e.IsNull()) {
                VString message;
                message = gs("VJSONValidatorValError_System3", "The schema holds a reference that cannot be resolved");
                (void)e->SetProperty(VJSONValidator::ErrorInfo_code, VJSONValue(1.0));
                (void)e->SetProperty(VJSONValidator::ErrorInfo_message, VJSONValue(message));
                (void)e->SetProperty(VJSONValidator::ErrorInfo_jsonPath, VJSONValue());
                (void)e->SetProperty(VJSONValidator::ErrorInfo_schemaPaths, VJSONValue());
                (void)errors->Push(VJSONValue(e.Get()));
            }
        } else {
            // The validator gets the resolved copy and appends what it finds to the same errors
            // array that goes into the result.
            VJSONValidator validator(resolved);
            success = validator.Validate(object, errors.Get());
        }
    }
    (void)result->SetProperty(VJSONValidator::ErrorInfo_success, VJSONValue::Bool(success));
    (void)result->SetProperty(VJSONValidator::ErrorInfo_errors, VJSONValue(errors.Get()));
    returnJSONObject(inLink, result.Get());
}

// Works on the object of the parameter without cloning it first, unlike do_JSONValidate, and gives
// the same object back under "value", also when some references could not be resolved.
void do_JSONResolvePointers(runtime8zLink* inLink)
{
    VJSONValue object, options;
    GetParamJSONValue(inLink, 1, object);
    if (inLink->fParameterCount >= 2)
        GetParamJSONValue(inLink, 2, options);
    VRefPtr<VJSONObject> result(new (std::nothrow) VJSONObject, false);
    if (result.IsNull()) {
        (void)vThrowError(VE_MEMORY_FULL);
        return;
    }
    // A first parameter that is no object gives a result with "success" false and neither "errors"
    // nor "value".
    if (!object.IsObject()) {
        (void)result->SetProperty(VString("success"), VJSONValue::Bool(false));
        returnJSONObject(inLink, result.Get());
        return;
    }
    // Stays false when there is no options object or it has no such property.
    bool merge = false;
    if (options.IsObject())
        (void)options.GetObject()->GetPropertyAsBool(VString("merge"), merge);
    VJSONPointerResolver resolver(object.GetObject(), json_RootFolder(options.GetObject()));
    const bool success = resolver.ResolvePointers(true, merge);
    (void)result->SetProperty(VString("success"), VJSONValue::Bool(success));
    // The "errors" property exists in the result only after a failure, so callers should test
    // "success" first.
    if (!success)
        (void)result->SetProperty(VString("errors"), VJSONValue(resolver.GetErrors()));
    (void)result->SetProperty(VString("value"), object);
    returnJSONObject(inLink, result.Get());
}

}  // namespace

namespace coreruntime {

void InstallCommands_json()
{
    // Pairs each command number with its handler; a new command of this group needs a row here to
    // be reachable.
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_JsonStringify, &do_JSONStringify}, {kCmd_JsonStringifyArray, &do_JSONStringifyArray},
        {kCmd_JsonParse, &do_JSONParse},         {kCmd_JsonParseArray, &do_JSONParseArray},
        {kCmd_JsonValidate, &do_JSONValidate},   {kCmd_JsonResolvePointers, &do_JSONResolvePointers},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace coreruntime

}  // namespace ovak
