// Calls one project method repeatedly for the collection members that run
// a callback per element (map, filter, find, reduce, orderByMethod...): the
// callback object goes in as $1, the member's extra parameters as $2...
// Thread rule: lives for one member call, in the calling process.
#pragma once

#include <cstdint>
#include <vector>

#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VString.h"
#include "values/ChampVar.h"
#include "values/calling/Runtime8zLink.h"

namespace ovak {

// The property names of the callback object.
extern const VString kValueParamProperty;         // "value"
extern const VString kValue2ParamProperty;        // "value2"
extern const VString kResultParamProperty;        // "result"
extern const VString kStopParamProperty;          // "stop"
extern const VString kAccumulatorParamProperty;   // "accumulator"

class V8ZMethodCaller {
public:
    // inLeadingCount cells are filled by the member (the callback object);
    // when inFirstExtra is not -1, the member's parameters from that 0-based
    // position on follow them as $2, $3...
    V8ZMethodCaller(const VString& inMethod, int32_t inLeadingCount, runtime8zLink* inLink, int inFirstExtra);
    ~V8ZMethodCaller();
    V8ZMethodCaller(const V8ZMethodCaller&) = delete;
    V8ZMethodCaller& operator=(const V8ZMethodCaller&) = delete;

    void SetParam(int32_t inNumber, const VJSONValue& inValue);
    // Parameter n as the object: the cell is rewritten only when it holds
    // something else (the method may have assigned the parameter).
    void SetObjectParam(int32_t inNumber, VJSONObject* inObject);
    // The error code of the run, 0 on success.
    int16_t Call();

private:
    VDBLanguageContext_interpreted* fContext;
    // The method, looked up by name once for all the calls.
    VDBLanguageContext_interpreted::ResolvedMethod fMethod;
    int32_t fCount;
    std::vector<champvar_template<256>> fCells;   // cell 0 is $0
    uint32_t fOptions;
};

// The method named by parameter n when the calling database has one; else
// false, with syntax error -10728 raised unless inSilent.
[[nodiscard]] bool RetainMethodInfoParam(runtime8zLink* inLink, int inNumber, bool inSilent, VString& outName);

// The error when not 0; otherwise -1 when "stop" of the object is true, 0 else.
int checkReturnStop(int16_t inError, const VJSONObject* inObject);

}  // namespace ovak
