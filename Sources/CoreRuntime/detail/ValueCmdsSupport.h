// Helpers shared by the value command themes (collections, JSON, objects,
// math, strings, dates): the language context of a call, the "*" operator
// parameter, the OK variable, and the JSON comparisons with their options.
// Thread rule: everything runs in the language process of the call.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/VJSONValue.h"
#include "platform/core/VString.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"

class VDBLanguageContext;
class VDataSource;
class VDBLanguageContext_interpreted;
namespace ovak {
class VIntlMgr;
}

namespace ovak::valuecmds {

VDBLanguageContext_interpreted* Interpreted(runtime8zLink* inLink);
// The collator of the call's database (the process's current one when none).
const VIntlMgr* Collator(runtime8zLink* inLink);

// The "*" operator parameter of the calling convention.
using ovak::IsStarParam;
// The number of the last parameter that is not "*" (so a trailing "*"
// does not count as a value).
int CountWithoutTrailingStar(runtime8zLink* inLink);

// Writes the OK system variable of the process.
void SetOK(runtime8zLink* inLink, bool inOK);

// The encoded bytes of the picture a data source holds: empty for no
// picture, or for one too big for the 31-bit lengths of the stored forms.
// Answers the source's error (an absent value is no error).
int32_t ReadPictureBytes(VDataSource& inSource, std::string& outBytes);

// Comparison options of JSON values.
struct CompareOptions {
    const VIntlMgr* fCollator = nullptr;
    double fTolerance = 1e-6;
    bool fWildcard = false;      // text equality with "@" matching any run
    bool fDiacritical = false;   // exact text comparison (case and accents count)
};

// -1, 0 or 1. Values of different types order by their type number (null
// first); numbers with the tolerance; texts by the collator; dates by time;
// objects and collections by identity when not deeply compared.
int CompareJSON(const VJSONValue& inA, const VJSONValue& inB, const CompareOptions& inOptions);
// Deep equality: collections element by element, objects property by
// property (order ignored), the rest by CompareJSON.
bool DeepEqualJSON(const VJSONValue& inA, const VJSONValue& inB, const CompareOptions& inOptions);

// The property at a dotted path of an object (undefined when any step is
// missing or not an object).
VJSONValue GetPropertyAtPath(const VJSONObject* inObject, const VString& inPath);
// Writes at a dotted path, creating the intermediate objects.
[[nodiscard]] bool SetPropertyAtPath(VJSONObject* inObject, const VString& inPath, const VJSONValue& inValue);

// A text of the language as a standard string and back, for messages.
VJSONValue Text(const char* inText);

}  // namespace ovak::valuecmds
