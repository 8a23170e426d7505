// The vocabulary of a design search ("find in design"): the keys and values
// of the JSON parameters object that describes a request and of the JSON
// results object that answers it, and the registries that name the form
// properties a reference was found in and list the open result windows.
// Thread rule: the tables are constants; the registries belong to the
// Design process.
#pragma once

#include <cstdint>
#include <map>

#include "platform/core/VString.h"

class V8ZDialog;

namespace VSRParams_json {
inline constexpr const char* type = "type";
inline constexpr const char* what = "what";
inline constexpr const char* caseSensitive = "caseSensitive";
inline constexpr const char* op = "operator";
inline constexpr const char* dateOperator = "dateOperator";
inline constexpr const char* dateValue = "dateValue";
inline constexpr const char* folder = "folder";
inline constexpr const char* searchInForms = "searchInForms";
inline constexpr const char* searchInMethods = "searchInMethods";

// The values of "type", in the vocabulary's order (the two special
// searches last).
inline constexpr const char* kTypes[] = {
    "formula", "formulaPro", "variable", "member", "structure",     "formObject",
    "comment", "method",     "text",     "object", "form",          "constant",
    "string",  "command",    "plugin",   "any",    "unusedObjects", "dependencies",
};
// The values of "operator".
inline constexpr const char* kOperators[] = {"indifferent", "isExactly",  "containsWholeWord",
                                             "contains",    "startsWith", "endsWith"};
// The values of "dateOperator".
inline constexpr const char* kDateOperators[] = {"indifferent", "isBefore", "isAfter", "isNot"};
}   // namespace VSRParams_json

namespace VSRObject_json {
inline constexpr const char* results = "results";
inline constexpr const char* parameters = "parameters";
// The keys of each found reference.
inline constexpr const char* type = "type";
inline constexpr const char* location = "location";
inline constexpr const char* line = "line";
inline constexpr const char* property = "property";
inline constexpr const char* value = "value";
inline constexpr const char* content = "content";
inline constexpr const char* page = "page";
}   // namespace VSRObject_json

// The names of the form properties a reference was found in: the property
// list's name and the JSON form key of each property. Both start empty.
class VSRReferenceInForm {
public:
    using ObjectProperty = int32_t;
    static std::map<ObjectProperty, ovak::VString> sPropertyNames;
    static std::map<ObjectProperty, ovak::VString> sPropertyNames_JSON;
};

// The open search result windows by window number.
class SearchList_Delegate {
public:
    static std::map<int32_t, V8ZDialog*> sRunningDialogs;
};
