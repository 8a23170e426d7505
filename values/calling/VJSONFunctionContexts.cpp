// The command-shape and method-shape JSON function call contexts:
// parameters and result converted between value cells and JSON with the
// language context's default conversion options.
#include "values/calling/VJSONFunctionContexts.h"

#include <cstring>
#include <new>

#include "values/context/VDBLanguageContext.h"
#include "platform/core/VError.h"
#include "values/JSONMapping.h"

// Gives JSON function calls access to parameters and a result held in value cells, converting in
// both directions with options taken from the language context. The first class works on an array
// of cell pointers with a separate result cell; the second on one handle of consecutive cells,
// where cell 0 is the result and the parameters follow. Both work on the caller's cells, which
// must outlive the context object. A failed conversion leaves an undefined value instead of an
// error code.
VJSONFunctionContext_arrptrchampvarptr::VJSONFunctionContext_arrptrchampvarptr(
    VDBLanguageContext* inContext, ovak::VJSONObject* inThisObject, ovak::VJSONArray* inThisArray,
    champvar_template<256>** inParameters, int inCount, champvar_template<256>* inResult)
    : fContext(inContext), fThisObject(inThisObject), fThisArray(inThisArray), fParameters(inParameters),
      fCount(inParameters != nullptr && inCount > 0 ? inCount : 0), fResult(inResult)
{
}

VJSONFunctionContext_arrptrchampvarptr::~VJSONFunctionContext_arrptrchampvarptr() = default;

unsigned int VJSONFunctionContext_arrptrchampvarptr::_Options() const
{
    // Without a language context the conversions run with no option bits set.
    return fContext != nullptr ? fContext->DefaultCVToJSONOptions() : 0;
}

void VJSONFunctionContext_arrptrchampvarptr::SetResult(const ovak::VJSONValue& inValue)
{
    if (fResult == nullptr)
        return;
    // The old value must be released first, because the conversion treats the cell as
    // uninitialized and writes over it.
    DisposeCV(fResult);
    if (VJSONValueToCV_uninitialized(inValue, *fResult, _Options()) != 0) {
        // After a failed conversion the cell's content can't be relied on, so it is reset to a
        // valid undefined cell that can be disposed of later.
        std::memset(fResult, 0, sizeof *fResult);
        fResult->fKind = CV_Undefined;
    }
}

void VJSONFunctionContext_arrptrchampvarptr::GetResult(ovak::VJSONValue& outValue) const
{
    outValue.SetUndefined();
    if (fResult != nullptr && CVToVJSONValue(*fResult, outValue, _Options()) != 0)
        outValue.SetUndefined();
}

void VJSONFunctionContext_arrptrchampvarptr::GetParametersAsJSONValues(std::vector<ovak::VJSONValue>& outValues) const
{
    outValues.clear();
    try {
        // Reserving first means the loop does not reallocate the vector. If memory is short, the
        // error is raised and the list stays empty.
        outValues.reserve(size_t(fCount));
    } catch (const std::bad_alloc&) {
        (void)ovak::vThrowError(ovak::VE_MEMORY_FULL);
        return;
    }
    for (int i = 0; i < fCount; ++i) {
        ovak::VJSONValue value;
        // A null pointer or failed conversion still adds an entry, so the later parameters keep
        // their positions.
        if (fParameters[i] == nullptr || CVToVJSONValue(*fParameters[i], value, _Options()) != 0)
            value.SetUndefined();
        outValues.push_back(std::move(value));
    }
}

// inCount counts cells, not parameters, so it includes the result. A null handle makes it 0, and
// _Cell then returns null for any index.
VJSONFunctionContext_arrchhandle::VJSONFunctionContext_arrchhandle(VDBLanguageContext* inContext,
                                                                   ovak::VJSONObject* inThisObject,
                                                                   ovak::VJSONArray* inThisArray, char** inCells,
                                                                   int inCount)
    : fContext(inContext), fThisObject(inThisObject), fThisArray(inThisArray), fCells(inCells),
      fCount(inCells != nullptr && inCount > 0 ? inCount : 0)
{
}

VJSONFunctionContext_arrchhandle::~VJSONFunctionContext_arrchhandle() = default;

champvar_template<256>* VJSONFunctionContext_arrchhandle::_Cell(int inIndex) const
{
    // The handle is dereferenced at each call, so the address stays right if the block has moved
    // between calls.
    return inIndex >= 0 && inIndex < fCount ? reinterpret_cast<champvar_template<256>*>(*fCells) + inIndex : nullptr;
}

unsigned int VJSONFunctionContext_arrchhandle::_Options() const
{
    return fContext != nullptr ? fContext->DefaultCVToJSONOptions() : 0;
}

void VJSONFunctionContext_arrchhandle::SetResult(const ovak::VJSONValue& inValue)
{
    champvar_template<256>* result = _Cell(0);
    if (result == nullptr)
        return;
    DisposeCV(result);
    if (VJSONValueToCV_uninitialized(inValue, *result, _Options()) != 0) {
        std::memset(result, 0, sizeof *result);
        result->fKind = CV_Undefined;
    }
}

void VJSONFunctionContext_arrchhandle::GetResult(ovak::VJSONValue& outValue) const
{
    outValue.SetUndefined();
    champvar_template<256>* result = _Cell(0);
    if (result != nullptr && CVToVJSONValue(*result, outValue, _Options()) != 0)
        outValue.SetUndefined();
}

void VJSONFunctionContext_arrchhandle::GetParametersAsJSONValues(std::vector<ovak::VJSONValue>& outValues) const
{
    outValues.clear();
    try {
        // The result cell is left out: 4 cells give 3 values, while 0 or 1 cell gives none.
        outValues.reserve(size_t(fCount > 1 ? fCount - 1 : 0));
    } catch (const std::bad_alloc&) {
        (void)ovak::vThrowError(ovak::VE_MEMORY_FULL);
        return;
    }
    // Cell i becomes entry i - 1 of the list. The bounds keep _Cell from returning null here.
    for (int i = 1; i < fCount; ++i) {
        ovak::VJSONValue value;
        if (CVToVJSONValue(*_Cell(i), value, _Options()) != 0)
            value.SetUndefined();
        outValues.push_back(std::move(value));
    }
}
