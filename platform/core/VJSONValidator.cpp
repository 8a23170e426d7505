// The JSON Schema services: pointer resolution with file references kept
// inside their root folder, and validation by the usual schema keywords.
// Error codes: 1 a reference that cannot be resolved, 2 a file reference
// outside the root or unreadable, 3 references nested too deep; validation
// codes follow the keyword order below (10 type ... 31 not).
#include "platform/core/VJSONValidator.h"

#include <unicode/uregex.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFileSystem.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONCloner.h"
#include "platform/core/VJSONImporter.h"

namespace ovak {

namespace {

// Shared nesting limit of Resolve, vjv_Equal and Check. It ends recursion on structures or schemas
// that contain themselves.
constexpr int kMaxDepth = 100;
// Limits the references followed in total, because the depth limit does not bound their number. If
// each definition refers twice to the next, 17 levels already take 131071 resolutions.
constexpr size_t kMaxResolutions = 100000;

// Turns "~0" into "~" and "~1" into "/" in one pass from left to right, so "~01" gives "~1" and is
// not decoded a second time. A "~" before anything else is copied as it is.
VString vjv_Unescape(const VString& inToken)
{
    VString out;
    for (VIndex i = 0; i < inToken.GetLength(); ++i) {
        UniChar c = inToken[i];
        if (c == '~' && i + 1 < inToken.GetLength() && (inToken[i + 1] == '0' || inToken[i + 1] == '1')) {
            out.AppendUniChar(inToken[i + 1] == '0' ? UniChar('~') : UniChar('/'));
            ++i;
        } else {
            out.AppendUniChar(c);
        }
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------- resolver

VJSONPointerResolver::VJSONPointerResolver(VJSONObject* inDocument, const VFilePath& inRoot)
    : fDocument(inDocument), fRoot(inRoot), fErrors(new VJSONArray, false)
{
}

// With a namespace set, LocateFile asks it for the file instead of testing the path against the
// root folder itself. The base folder's path may be empty; no base is then passed on.
VJSONPointerResolver::VJSONPointerResolver(VJSONObject* inDocument, const VFilePath& inBaseFolder,
                                           VFileSystemNamespace* inNamespace)
    : fDocument(inDocument), fRoot(inBaseFolder), fNamespace(inNamespace), fErrors(new VJSONArray, false)
{
}

// Turns the file part of a reference into a path, or returns false when the reference may not be
// followed. Resolve opens the file only after this has succeeded.
bool VJSONPointerResolver::LocateFile(const VString& inFile, VFilePath& outPath) const
{
    if (inFile.IsEmpty())
        return false;
    if (!fNamespace) {
        // Without a root folder no file reference is accepted, and an absolute path is refused
        // before it is joined to the root.
        if (fRoot.GetPath().IsEmpty() || inFile[0] == '/')
            return false;
        outPath = VFilePath(fRoot, inFile);
        // Normalised before the test below, so that the comparison with the root sees the path's
        // final form rather than steps such as "..".
        outPath.Normalize();
        return outPath.IsInside(fRoot, true);
    }
    VFolder base(fRoot);
    VRefPtr<VFile> file;
    file.Adopt(fNamespace->RetainFileInsideRoots(inFile, fRoot.GetPath().IsEmpty() ? nullptr : &base));
    if (!file)
        return false;
    outPath = file->GetPath();
    return true;
}

// Walks from inDocument one token at a time. An empty pointer or a lone "#" gives the whole
// document. outValue is set only on success, so a caller's value survives a failed lookup.
bool VJSONPointerResolver::ResolvePointer(const VJSONValue& inDocument, const VString& inPointer, VJSONValue& outValue)
{
    VString pointer = inPointer;
    // Remove and GetSubString count positions from 1, while the index operator counts from 0.
    if (!pointer.IsEmpty() && pointer[0] == '#')
        pointer.Remove(1, 1);
    VJSONValue current = inDocument;
    if (pointer.IsEmpty()) {
        outValue = current;
        return true;
    }
    if (pointer[0] != '/')
        return false;
    std::vector<VString> tokens;
    VString rest;
    pointer.GetSubString(2, pointer.GetLength() - 1, rest);
    // Split before unescaping, so that an escaped slash stays inside its token: "/a~1b/0" gives
    // the property "a/b" and then element 0.
    rest.GetSubStrings(UniChar('/'), tokens, true);
    for (const VString& raw : tokens) {
        VString token = vjv_Unescape(raw);
        if (const VJSONObject* o = current.GetObject()) {
            if (!o->GetProperty(token, current))
                return false;
        } else if (const VJSONArray* a = current.GetArray()) {
            std::string digits = token.ToStdString();
            // Only plain digits are an array index. At most nine of them keeps the number below a
            // thousand million, so stoul cannot overflow and throw.
            if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
                return false;
            size_t index = size_t(std::stoul(digits));
            if (index >= a->GetCount())
                return false;
            current = a->GetAt(index);
        } else {
            // A string, number or other plain value has nothing below it, so a pointer with tokens
            // left over fails.
            return false;
        }
    }
    outValue = current;
    return true;
}

void VJSONPointerResolver::AddError(int inCode, const char* inMessage, const VString& inRef)
{
    VRefPtr<VJSONObject> e(new VJSONObject, false);
    (void)e->SetProperty(VString("code"), VJSONValue(double(inCode)));
    (void)e->SetProperty(VString("message"), VJSONValue(VString(inMessage)));
    (void)e->SetProperty(VJSONPointerResolver::sRefPropertyName, VJSONValue(inRef));
    (void)fErrors->Push(VJSONValue(e.Get()));
}

// Returns the value to put in the place of inValue. Arrays and plain objects are rewritten in
// place and returned themselves; an object with a "$ref" string gives way to a resolved copy of
// its target. On an error the reference is returned as it stands and the walk goes on, so one call
// can collect several errors.
VJSONValue VJSONPointerResolver::Resolve(const VJSONValue& inValue, bool inMerge, int inDepth)
{
    if (inDepth > kMaxDepth) {
        AddError(3, "references nested too deep", VString());
        return inValue;
    }
    if (VJSONArray* a = inValue.GetArray()) {
        for (size_t i = 0; i < a->GetCount(); ++i)
            (void)a->SetAt(i, Resolve(a->GetAt(i), inMerge, inDepth + 1));
        return inValue;
    }
    VJSONObject* o = inValue.GetObject();
    if (o == nullptr)
        return inValue;
    VString ref;
    if (!o->GetPropertyAsString(VJSONPointerResolver::sRefPropertyName, ref)) {
        for (VJSONPropertyIterator it(o); it; ++it)
            (void)it.SetValue(Resolve(it.GetValue(), inMerge, inDepth + 1));
        return inValue;
    }
    // fActive holds the references being expanded around this value. Meeting one of them again
    // would never end, as with a definition that refers to itself.
    for (const VString& active : fActive)
        if (active.EqualToStringRaw(ref)) {
            AddError(3, "circular reference", ref);
            return inValue;
        }
    if (++fResolved > kMaxResolutions) {
        AddError(3, "too many references", ref);
        return inValue;
    }
    VJSONValue document(fDocument.Get());
    VString pointer = ref;
    VIndex hash = ref.FindUniChar(UniChar('#'));
    // hash is the position of "#" counted from 1, so 1 means a pointer into fDocument and anything
    // else names a file.
    if (hash != 1) {
        // A file reference: below the root folder only.
        VString file = ref, fragment;
        // For "defs.json#/a" hash is 10, which gives the file "defs.json" and the fragment "#/a".
        // Without a "#" the fragment stays empty and the whole file is the target.
        if (hash > 1) {
            ref.GetSubString(1, hash - 1, file);
            ref.GetSubString(hash, ref.GetLength() - hash + 1, fragment);
        }
        pointer = fragment;
        VFilePath path;
        if (!LocateFile(file, path)) {
            AddError(2, "file reference outside the root folder", ref);
            return inValue;
        }
        std::ifstream in(path.ToPosix().ToStdString(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        // Reading through rdbuf leaves the state of the stream itself alone, so testing it here
        // tells whether the file could be opened.
        if (!in || VJSONImporter::ParseUTF8(bytes.str().data(), bytes.str().size(), document) != VE_OK) {
            AddError(2, "unreadable file reference", ref);
            return inValue;
        }
    }
    VJSONValue target;
    if (!ResolvePointer(document, pointer, target)) {
        AddError(1, "unresolvable reference", ref);
        return inValue;
    }
    // The target is copied because Resolve rewrites in place: without a copy, expanding one
    // reference would change the definition itself, and two references to it would share one
    // object.
    VJSONCloner cloner;
    VJSONValue copy;
    if (cloner.CloneValue(target, copy) != VE_OK)
        return inValue;
    // Listed only while its own copy is expanded. The same reference used twice side by side is
    // therefore not taken for a circular one.
    fActive.push_back(ref);
    copy = Resolve(copy, inMerge, inDepth + 1);
    fActive.pop_back();
    // When merging, properties beside "$ref" are laid over the copy and win: {"$ref":"#/d","b":2}
    // with d as {"a":1,"b":1} gives {"a":1,"b":2}. Without merging they are dropped.
    if (inMerge && copy.IsObject()) {
        for (VJSONPropertyConstIterator it(o); it; ++it)
            if (!it.GetName().EqualToStringRaw(VJSONPointerResolver::sRefPropertyName))
                (void)copy.GetObject()->SetProperty(it.GetName(), Resolve(it.GetValue(), inMerge, inDepth + 1));
    }
    return copy;
}

// Replaces each property of the document by its resolved value, so the document passed to the
// constructor is itself changed. The result is true only when no error has been collected.
bool VJSONPointerResolver::ResolvePointers(bool inRecursive, bool inMerge)
{
    (void)inRecursive;   // nested references are always followed, up to the depth limit
    for (VJSONPropertyIterator it(fDocument.Get()); it; ++it)
        (void)it.SetValue(Resolve(it.GetValue(), inMerge, 0));
    return fErrors->IsEmpty();
}

// ---------------------------------------------------------------- validator

const VString VJSONPointerResolver::sRefPropertyName("$ref");
const VString VJSONValidator::ErrorInfo_success("success");
const VString VJSONValidator::ErrorInfo_errors("errors");
// This key and the next three are the properties of each entry that VJSONValidator::AddError
// builds.
const VString VJSONValidator::ErrorInfo_jsonPath("jsonPath");
const VString VJSONValidator::ErrorInfo_code("code");
const VString VJSONValidator::ErrorInfo_message("message");
const VString VJSONValidator::ErrorInfo_schemaPaths("schemaPaths");

// The schema is kept whole because Check also uses it as the document in which "$ref" pointers are
// looked up.
VJSONValidator::VJSONValidator(const VJSONValue& inSchema) : fSchema(inSchema) {}

// Starts both paths at their roots: "$" for the value and "#" for the schema. outErrors may be
// null when only the verdict matters.
bool VJSONValidator::Validate(const VJSONValue& inValue, VJSONArray* outErrors)
{
    return Check(inValue, fSchema, VString("$"), VString("#"), outErrors, 0);
}

// With no list to fill this does nothing. Check relies on that to try a schema silently, so the
// verdict must be kept apart from the reporting.
void VJSONValidator::AddError(VJSONArray* outErrors, int inCode, const VString& inMessage, const VString& inPath,
                              const VString& inSchemaPath)
{
    if (outErrors == nullptr)
        return;
    VRefPtr<VJSONObject> e(new VJSONObject, false);
    (void)e->SetProperty(ErrorInfo_jsonPath, VJSONValue(inPath));
    (void)e->SetProperty(ErrorInfo_code, VJSONValue(double(inCode)));
    (void)e->SetProperty(ErrorInfo_message, VJSONValue(inMessage));
    (void)e->SetProperty(ErrorInfo_schemaPaths, VJSONValue(inSchemaPath));
    (void)outErrors->Push(VJSONValue(e.Get()));
}

namespace {

bool vjv_HasType(const VJSONValue& inValue, const VString& inType)
{
    const std::string t = inType.ToStdString();
    if (t == "null") return inValue.IsNull();
    if (t == "boolean") return inValue.IsBool();
    if (t == "string") return inValue.IsString();
    if (t == "number") return inValue.IsNumber();
    // Decided by the number's value and not by how it was written: 3.0 is an integer, 3.5 is not.
    if (t == "integer") return inValue.IsNumber() && std::floor(inValue.GetNumber()) == inValue.GetNumber();
    if (t == "object") return inValue.IsObject();
    if (t == "array") return inValue.IsArray();
    // An unknown type name matches no value, so a schema that names only such a type refuses
    // everything.
    return false;
}

// Deep comparison for "enum", "const" and "uniqueItems". Values of different types are never
// equal, so 1 and "1" differ. Nesting beyond kMaxDepth counts as different, which also ends the
// comparison of structures containing themselves.
bool vjv_Equal(const VJSONValue& inA, const VJSONValue& inB, int inDepth = 0)
{
    if (inDepth > kMaxDepth || inA.GetType() != inB.GetType())
        return false;
    switch (inA.GetType()) {
        case JSON_number: return inA.GetNumber() == inB.GetNumber();
        case JSON_string: return inA.GetStringPtr()->EqualToStringRaw(*inB.GetStringPtr());
        case JSON_array: {
            const VJSONArray* a = inA.GetArray();
            const VJSONArray* b = inB.GetArray();
            if (a->GetCount() != b->GetCount())
                return false;
            for (size_t i = 0; i < a->GetCount(); ++i)
                if (!vjv_Equal(a->GetAt(i), b->GetAt(i), inDepth + 1))
                    return false;
            return true;
        }
        case JSON_object: {
            const VJSONObject* a = inA.GetObject();
            const VJSONObject* b = inB.GetObject();
            if (a->GetCount() != b->GetCount())
                return false;
            // With equal counts, looking up each name of one object in the other is enough. The
            // order of the properties plays no part.
            for (VJSONPropertyConstIterator it(a); it; ++it)
                if (!vjv_Equal(it.GetValue(), b->GetProperty(it.GetName()), inDepth + 1))
                    return false;
            return true;
        }
        case JSON_date: {
            VTime x, y;
            inA.GetTime(x);
            inB.GetTime(y);
            return x.GetStamp() == y.GetStamp();
        }
        // For the remaining types nothing more is compared: having the same type makes them equal.
        default: return true;
    }
}

// Searches for the pattern anywhere in the text, so "b" matches "abc" unless the pattern is
// anchored. A pattern that does not compile counts as no match.
bool vjv_Matches(const VString& inPattern, const VString& inText)
{
    UErrorCode status = U_ZERO_ERROR;
    URegularExpression* regex = uregex_open(reinterpret_cast<const UChar*>(inPattern.GetCPointer()),
                                            inPattern.GetLength(), 0, nullptr, &status);
    if (U_FAILURE(status))
        return false;
    // ICU does not copy the text but keeps the pointer, so inText must stay alive and unchanged
    // until uregex_close.
    uregex_setText(regex, reinterpret_cast<const UChar*>(inText.GetCPointer()), inText.GetLength(), &status);
    const bool found = U_SUCCESS(status) && uregex_find(regex, 0, &status);
    uregex_close(regex);
    // The status is tested again because the search itself can fail, and its result then means
    // nothing.
    return found && U_SUCCESS(status);
}

VString vjv_Join(const VString& inBase, const char* inKey)
{
    VString s(inBase);
    s.AppendUniChar(UniChar('/'));
    s.AppendCString(inKey);
    return s;
}

}  // namespace

// Applies one schema to one value and calls itself for each subschema. A keyword that fails does
// not end the check, so that outErrors receives the other failures too. A schema that is neither a
// boolean nor an object sets no condition.
bool VJSONValidator::Check(const VJSONValue& inValue, const VJSONValue& inSchema, const VString& inPath,
                           const VString& inSchemaPath, VJSONArray* outErrors, int inDepth)
{
    // A boolean schema decides by itself: true admits any value, false none. This is how
    // "additionalProperties": false refuses a property.
    if (inSchema.IsBool()) {
        if (!inSchema.IsTrue())
            AddError(outErrors, 11, VString("no value is allowed here"), inPath, inSchemaPath);
        return inSchema.IsTrue();
    }
    const VJSONObject* s = inSchema.GetObject();
    if (s == nullptr)
        return true;
    // A reference can lead back to its own schema without moving on in the value, as {"$ref":"#"}
    // does. The limit turns that into a failure instead of endless recursion.
    if (inDepth > kMaxDepth) {
        AddError(outErrors, 3, VString("schema nested too deep"), inPath, inSchemaPath);
        return false;
    }
    bool ok = true;
    // Records a failure and lets the checks continue. It sets ok itself, so the result is right
    // even when there is no error list.
    auto fail = [&](int inCode, const char* inMessage, const char* inKey) {
        AddError(outErrors, inCode, VString(inMessage), inPath, vjv_Join(inSchemaPath, inKey));
        ok = false;
    };
    // One variable reused by the keywords below. It is read only after GetProperty has returned
    // true, since it may otherwise still hold the value of an earlier keyword.
    VJSONValue v;
    VString ref;
    // Looked up in the whole schema, not in the current part, and only within it: a reference that
    // names a file fails as unresolvable. The keywords beside "$ref" are still checked, and errors
    // from the target carry the reference as their schema path.
    if (s->GetPropertyAsString(VJSONPointerResolver::sRefPropertyName, ref)) {
        VJSONValue target;
        if (!VJSONPointerResolver::ResolvePointer(fSchema, ref, target))
            fail(1, "unresolvable reference", "$ref");
        else if (!Check(inValue, target, inPath, VString(ref), outErrors, inDepth + 1))
            ok = false;
    }
    if (s->GetProperty(VString("type"), v)) {
        bool typed = false;
        // Either one type name or a list of which one must fit. Entries that are not strings are
        // passed over, so an empty list refuses every value.
        if (v.IsString())
            typed = vjv_HasType(inValue, *v.GetStringPtr());
        else if (const VJSONArray* types = v.GetArray())
            for (size_t i = 0; i < types->GetCount() && !typed; ++i)
                typed = types->GetAt(i).IsString() && vjv_HasType(inValue, *types->GetAt(i).GetStringPtr());
        if (!typed)
            fail(10, "the value does not have the expected type", "type");
    }
    if (s->GetProperty(VString("enum"), v) && v.IsArray()) {
        bool found = false;
        for (size_t i = 0; i < v.GetArray()->GetCount() && !found; ++i)
            found = vjv_Equal(inValue, v.GetArray()->GetAt(i));
        if (!found)
            fail(12, "the value is not one of the allowed values", "enum");
    }
    if (s->GetProperty(VString("const"), v) && !vjv_Equal(inValue, v))
        fail(13, "the value is not the expected constant", "const");
    // Each group of keywords applies only to its own type of value: a string passes "minimum"
    // untouched unless "type" refuses it.
    if (inValue.IsNumber()) {
        const double n = inValue.GetNumber();
        if (s->GetProperty(VString("minimum"), v) && v.IsNumber() && n < v.GetNumber())
            fail(14, "the number is below the minimum", "minimum");
        if (s->GetProperty(VString("maximum"), v) && v.IsNumber() && n > v.GetNumber())
            fail(15, "the number is above the maximum", "maximum");
        if (s->GetProperty(VString("exclusiveMinimum"), v) && v.IsNumber() && n <= v.GetNumber())
            fail(16, "the number is not above the exclusive minimum", "exclusiveMinimum");
        if (s->GetProperty(VString("exclusiveMaximum"), v) && v.IsNumber() && n >= v.GetNumber())
            fail(17, "the number is not below the exclusive maximum", "exclusiveMaximum");
        if (s->GetProperty(VString("multipleOf"), v) && v.IsNumber() && v.GetNumber() > 0) {
            // The quotient is compared with the nearest whole number because decimal fractions are
            // inexact in binary: 0.3 / 0.1 falls just short of 3 and must pass, while 0.35 / 0.1
            // is about 3.5 and fails. A divisor of zero or less is ignored.
            const double q = n / v.GetNumber();
            if (std::fabs(q - std::round(q)) > 1e-9)
                fail(18, "the number is not a multiple of the divisor", "multipleOf");
        }
    }
    if (const VString* text = inValue.GetStringPtr()) {
        if (s->GetProperty(VString("minLength"), v) && v.IsNumber() && text->GetLength() < v.GetNumber())
            fail(19, "the text is too short", "minLength");
        if (s->GetProperty(VString("maxLength"), v) && v.IsNumber() && text->GetLength() > v.GetNumber())
            fail(20, "the text is too long", "maxLength");
        if (s->GetProperty(VString("pattern"), v) && v.IsString() && !vjv_Matches(*v.GetStringPtr(), *text))
            fail(21, "the text does not match the pattern", "pattern");
    }
    if (const VJSONArray* a = inValue.GetArray()) {
        if (s->GetProperty(VString("minItems"), v) && v.IsNumber() && double(a->GetCount()) < v.GetNumber())
            fail(22, "the array has too few items", "minItems");
        if (s->GetProperty(VString("maxItems"), v) && v.IsNumber() && double(a->GetCount()) > v.GetNumber())
            fail(23, "the array has too many items", "maxItems");
        if (s->GetProperty(VString("uniqueItems"), v) && v.IsTrue()) {
            for (size_t i = 0; i < a->GetCount(); ++i)
                for (size_t j = i + 1; j < a->GetCount(); ++j)
                    if (vjv_Equal(a->GetAt(i), a->GetAt(j))) {
                        fail(24, "the array items are not unique", "uniqueItems");
                        // Ends both loops, so an array with several duplicates reports a single
                        // error.
                        i = j = a->GetCount();
                    }
        }
        if (s->GetProperty(VString("items"), v)) {
            for (size_t i = 0; i < a->GetCount(); ++i) {
                VString path(inPath);
                path.AppendUniChar(UniChar('['));
                path.AppendLong(int32_t(i));
                path.AppendUniChar(UniChar(']'));
                // A list of schemas is applied by position, a single schema to each item. A
                // position whose schema is undefined is not checked.
                const VJSONValue itemSchema = v.IsArray() ? v.GetArray()->GetAt(i) : v;
                if (!itemSchema.IsUndefined() &&
                    !Check(a->GetAt(i), itemSchema, path, vjv_Join(inSchemaPath, "items"), outErrors, inDepth + 1))
                    ok = false;
            }
        }
    }
    if (const VJSONObject* o = inValue.GetObject()) {
        if (s->GetProperty(VString("required"), v) && v.IsArray()) {
            for (size_t i = 0; i < v.GetArray()->GetCount(); ++i) {
                const VJSONValue name = v.GetArray()->GetAt(i);
                // Each missing name adds its own error, with the path of the object that lacks it.
                if (name.IsString() && !o->HasProperty(*name.GetStringPtr()))
                    fail(25, "a required property is missing", "required");
            }
        }
        if (s->GetProperty(VString("minProperties"), v) && v.IsNumber() && double(o->GetCount()) < v.GetNumber())
            fail(26, "the object has too few properties", "minProperties");
        if (s->GetProperty(VString("maxProperties"), v) && v.IsNumber() && double(o->GetCount()) > v.GetNumber())
            fail(27, "the object has too many properties", "maxProperties");
        VJSONValue properties, additional;
        (void)s->GetProperty(VString("properties"), properties);
        const bool hasAdditional = s->GetProperty(VString("additionalProperties"), additional);
        // A property listed under "properties" is checked by that schema alone;
        // "additionalProperties" covers only the names not listed there. Paths grow with the
        // nesting, as in "$.lines[2].name".
        for (VJSONPropertyConstIterator it(o); it; ++it) {
            VString path(inPath);
            path.AppendUniChar(UniChar('.'));
            path.AppendString(it.GetName());
            VJSONValue propertySchema;
            if (properties.IsObject() && properties.GetObject()->GetProperty(it.GetName(), propertySchema)) {
                VString schemaPath = vjv_Join(inSchemaPath, "properties");
                schemaPath.AppendUniChar(UniChar('/'));
                schemaPath.AppendString(it.GetName());
                if (!Check(it.GetValue(), propertySchema, path, schemaPath, outErrors, inDepth + 1))
                    ok = false;
            } else if (hasAdditional &&
                       !Check(it.GetValue(), additional, path, vjv_Join(inSchemaPath, "additionalProperties"),
                              outErrors, inDepth + 1)) {
                ok = false;
            }
        }
    }
    // Counts how many schemas of a list accept the value and leaves the verdict to inDecide. The
    // trials get no error list, because one refusing schema is no error by itself under "anyOf" or
    // "oneOf". The list stays in v, where the "allOf" callback reads it again.
    auto each = [&](const char* inKey, auto inDecide) {
        if (!s->GetProperty(VString(inKey), v) || !v.IsArray())
            return;
        int passed = 0;
        const size_t count = v.GetArray()->GetCount();
        for (size_t i = 0; i < count; ++i)
            if (Check(inValue, v.GetArray()->GetAt(i), inPath, vjv_Join(inSchemaPath, inKey), nullptr, inDepth + 1))
                ++passed;
        inDecide(passed, int(count));
    };
    each("allOf", [&](int p, int n) {
        // The first pass was silent, so the parts run again with the error list. Those that accept
        // the value add nothing to it.
        if (p != n) {
            // Report the failing parts themselves.
            for (size_t i = 0; i < v.GetArray()->GetCount(); ++i)
                (void)Check(inValue, v.GetArray()->GetAt(i), inPath, vjv_Join(inSchemaPath, "allOf"), outErrors,
                            inDepth + 1);
            ok = false;
        }
    });
    each("anyOf", [&](int p, int) {
        // An empty list counts no match and so fails, whereas an empty "allOf" passes with 0 of 0.
        if (p == 0)
            fail(28, "the value matches none of the schemas", "anyOf");
    });
    each("oneOf", [&](int p, int) {
        // Two matches fail just as none does.
        if (p != 1)
            fail(29, "the value does not match exactly one schema", "oneOf");
    });
    // Runs without an error list, since a refusal by the inner schema is the wanted outcome and
    // must not be reported.
    if (s->GetProperty(VString("not"), v) &&
        Check(inValue, v, inPath, vjv_Join(inSchemaPath, "not"), nullptr, inDepth + 1))
        fail(31, "the value matches a schema it must not match", "not");
    return ok;
}

}  // namespace ovak
