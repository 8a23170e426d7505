// The call context of a JSON function call: what a function implementation
// (IJSONObject::IJSON_CallAsFunction) sees of the call: the object or
// collection it is called on, its parameters as JSON values and its result.
// The language fills it from its own parameter shapes.
// Thread rule: a context belongs to the task of the call.
#pragma once

#include <vector>

#include "platform/core/VJSONValue.h"

namespace ovak {

class IJSONFunctionContext {
public:
    virtual ~IJSONFunctionContext() = default;

    // The object ("this") or the collection the function is called on, or null.
    virtual VJSONObject* GetThisObject() const = 0;
    virtual VJSONArray* GetThisArray() const = 0;
    // The call's result.
    virtual void SetResult(const VJSONValue& inValue) = 0;
    virtual void GetResult(VJSONValue& outValue) const = 0;
    // The parameters, first one first.
    virtual void GetParametersAsJSONValues(std::vector<VJSONValue>& outValues) const = 0;
};

}  // namespace ovak
