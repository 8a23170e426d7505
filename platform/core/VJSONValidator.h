// JSON Schema services of the toolbox: the pointer resolver replaces "$ref"
// objects by what their JSON pointer designates (in the same document, or
// in a file below a root folder or inside the named roots of a file-system
// namespace), and the validator checks a value against
// a schema (types, enumerations, numbers, texts with patterns, arrays,
// objects, combinations), collecting error objects.
// Thread rule: one resolver or validator per task and call.
#pragma once

#include <vector>

#include "platform/core/VFilePath.h"
#include "platform/core/VFileSystem.h"
#include "platform/core/VJSONValue.h"

namespace ovak {

class VJSONPointerResolver {
public:
    // The key of a reference object: "$ref".
    static const VString sRefPropertyName;

    // inRoot: the folder of relative file references; an empty path refuses
    // every file reference (pointers inside the document still resolve).
    VJSONPointerResolver(VJSONObject* inDocument, const VFilePath& inRoot);
    // File references resolve through the namespace: "/NAME/..." inside the
    // root NAME, a relative text against inBaseFolder. A file that is not
    // inside one of the namespace's roots is refused (code 2).
    VJSONPointerResolver(VJSONObject* inDocument, const VFilePath& inBaseFolder, VFileSystemNamespace* inNamespace);

    // Resolves every "$ref" of the document in place. With merge, the other
    // properties of a "$ref" object are added to (and win over) what it
    // designates. True when no error was collected.
    bool ResolvePointers(bool inRecursive, bool inMerge);
    // Error objects: "code", "message", "$ref".
    VJSONArray* GetErrors() const { return fErrors.Get(); }

    // The value a pointer ("#/a/0/b", "/a", "#") designates in the document.
    static bool ResolvePointer(const VJSONValue& inDocument, const VString& inPointer, VJSONValue& outValue);

private:
    VJSONValue Resolve(const VJSONValue& inValue, bool inMerge, int inDepth);
    void AddError(int inCode, const char* inMessage, const VString& inRef);

    bool LocateFile(const VString& inFile, VFilePath& outPath) const;

    VRefPtr<VJSONObject> fDocument;
    VFilePath fRoot;
    VRefPtr<VFileSystemNamespace> fNamespace;
    VRefPtr<VJSONArray> fErrors;
    // The references being resolved, outermost first: one met again is a cycle.
    std::vector<VString> fActive;
    // References resolved so far; a document that asks for more is refused.
    size_t fResolved = 0;
};

class VJSONValidator {
public:
    static const VString ErrorInfo_success;       // "success"
    static const VString ErrorInfo_errors;        // "errors"
    static const VString ErrorInfo_jsonPath;      // "jsonPath"
    static const VString ErrorInfo_code;          // "code"
    static const VString ErrorInfo_message;       // "message"
    static const VString ErrorInfo_schemaPaths;   // "schemaPaths"

    explicit VJSONValidator(const VJSONValue& inSchema);

    // True when the value satisfies the schema; errors go to outErrors.
    bool Validate(const VJSONValue& inValue, VJSONArray* outErrors);

private:
    bool Check(const VJSONValue& inValue, const VJSONValue& inSchema, const VString& inPath,
               const VString& inSchemaPath, VJSONArray* outErrors, int inDepth);
    void AddError(VJSONArray* outErrors, int inCode, const VString& inMessage, const VString& inPath,
                  const VString& inSchemaPath);

    VJSONValue fSchema;
};

}  // namespace ovak
