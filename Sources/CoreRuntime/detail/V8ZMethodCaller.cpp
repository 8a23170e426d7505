// The repeated calls of a project method by the collection members: cells
// built once, parameter 1 rewritten before each call, errors handed back.
#include "Sources/CoreRuntime/detail/V8ZMethodCaller.h"

#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "values/context/VCalcBlock.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "values/JSONMapping.h"
#include "values/calling/VCommandParams.h"

namespace ovak {

const VString kValueParamProperty("value");
const VString kValue2ParamProperty("value2");
const VString kResultParamProperty("result");
const VString kStopParamProperty("stop");
const VString kAccumulatorParamProperty("accumulator");

V8ZMethodCaller::V8ZMethodCaller(const VString& inMethod, int32_t inLeadingCount, runtime8zLink* inLink,
                                 int inFirstExtra)
    : fContext(valuecmds::Interpreted(inLink)), fMethod(inMethod), fCount(inLeadingCount)
{
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    fOptions = context != nullptr ? context->DefaultCVToJSONOptions() : 2;
    int extra = 0;
    // With inFirstExtra 1 and three parameters, extra is 2. One leading cell then gives an fCount
    // of 3 and four cells, and the loop below reads parameters 2 and 3 into cells 2 and 3.
    if (inFirstExtra != -1 && inLink != nullptr && inLink->fParameterCount > inFirstExtra)
        extra = inLink->fParameterCount - inFirstExtra;
    fCount = inLeadingCount + extra;
    fCells.resize(size_t(fCount) + 1);
    // Each cell gets a defined kind before anything else, because SetParam and the destructor
    // dispose cells that may never have been filled.
    for (auto& cell : fCells) {
        cell = champvar_template<256>{};
        cell.fKind = CV_Undefined;
    }
    for (int i = 0; i < extra; ++i)
        GetParamCV(inLink, inFirstExtra + i + 1, fCells[size_t(inLeadingCount + 1 + i)]);
}

V8ZMethodCaller::~V8ZMethodCaller()
{
    for (auto& cell : fCells)
        DisposeCV(&cell);
}

void V8ZMethodCaller::SetParam(int32_t inNumber, const VJSONValue& inValue)
{
    // Number 0 is refused too, so the result cell cannot be written through here.
    if (inNumber < 1 || inNumber > fCount)
        return;
    champvar_template<256>& cell = fCells[size_t(inNumber)];
    // The old value is released first, since the conversion treats the cell as uninitialized and
    // would write over it. When the conversion fails, the kind is set to undefined so that a later
    // dispose does not act on a partial value.
    DisposeCV(&cell);
    if (VJSONValueToCV_uninitialized(inValue, cell, fOptions) != 0)
        cell.fKind = CV_Undefined;
}

void V8ZMethodCaller::SetObjectParam(int32_t inNumber, VJSONObject* inObject)
{
    if (inNumber < 1 || inNumber > fCount)
        return;
    const champvar_template<256>& cell = fCells[size_t(inNumber)];
    // The kind is tested before the payload is read as an object pointer. Objects are compared by
    // identity, so changing properties of the same object does not cause a rewrite; a null object
    // goes through SetParam each time.
    if (inObject == nullptr || cell.fKind != CV_Object || cell.fSpare != 0 ||
        cv_Get<VJSONObject*>(cell, kCVOffPayload) != inObject)
        SetParam(inNumber, VJSONValue(inObject));
}

int16_t V8ZMethodCaller::Call()
{
    if (fContext == nullptr)
        return -10728;
    // The result of the previous run is released here, so the method starts with an undefined $0.
    if (fCells[0].fKind != CV_Undefined) {
        DisposeCV(&fCells[0]);
        fCells[0].fKind = CV_Undefined;
    }
    const int32_t err = fContext->ExecuteResolvedMethod(fMethod, fCount, fCells.data());
    return int16_t(err);
}

bool RetainMethodInfoParam(runtime8zLink* inLink, int inNumber, bool inSilent, VString& outName)
{
    // When the parameter was not passed, the name already in outName is the one looked up. A
    // parameter that cannot be read returns at once, without the syntax error raised further down.
    if (inLink->fParameterCount >= inNumber && !GetStringParam(inLink, inNumber, outName))
        return false;
    VDBLanguageContext_interpreted* context = valuecmds::Interpreted(inLink);
    VDBLanguageRoot* root = context != nullptr ? context->GetRoot() : nullptr;
    if (root != nullptr && !outName.IsEmpty() && root->HasMethod(outName))
        return true;
    if (!inSilent)
        zsyntax(-10728, inLink);
    return false;
}

int checkReturnStop(int16_t inError, const VJSONObject* inObject)
{
    // An error takes precedence over "stop", so a caller sees the code of the failed run even if
    // the object also asks to stop.
    if (inError != 0)
        return inError;
    if (inObject == nullptr)
        return 0;
    // On a plain object a missing "stop" comes back as a null pointer and counts as 0.
    if (inObject->IsPlain()) {
        const VJSONValue* stop = inObject->FindPlainProperty(kStopParamProperty);
        return stop != nullptr && stop->IsTrue() ? -1 : 0;
    }
    return inObject->GetProperty(kStopParamProperty).IsTrue() ? -1 : 0;
}

}  // namespace ovak
