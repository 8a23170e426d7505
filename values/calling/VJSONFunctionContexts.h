// The JSON function call context of the command shape: a call whose
// parameters are an array of addresses of value cells plus a result cell,
// as command handlers get them. Function implementations read it as JSON
// values; language member functions take its cells directly.
// Thread rule: a context belongs to the task of the call.
#pragma once

#include <vector>

#include "platform/core/VJSONFunctionContext.h"
#include "platform/core/VObject.h"
#include "toolbox/VRefPtr.h"
#include "values/ChampVar.h"

class VDBLanguageContext;

class VJSONFunctionContext_arrptrchampvarptr : public ovak::VObject, public ovak::IJSONFunctionContext {
public:
    VJSONFunctionContext_arrptrchampvarptr(VDBLanguageContext* inContext, ovak::VJSONObject* inThisObject,
                                           ovak::VJSONArray* inThisArray, champvar_template<256>** inParameters,
                                           int inCount, champvar_template<256>* inResult);
    ~VJSONFunctionContext_arrptrchampvarptr() override;

    VDBLanguageContext* GetLanguageContext() const { return fContext; }

    ovak::VJSONObject* GetThisObject() const override { return fThisObject.Get(); }
    ovak::VJSONArray* GetThisArray() const override { return fThisArray.Get(); }
    // The result cell receives the value converted with the context's
    // default options (its previous content is disposed of).
    void SetResult(const ovak::VJSONValue& inValue) override;
    void GetResult(ovak::VJSONValue& outValue) const override;
    void GetParametersAsJSONValues(std::vector<ovak::VJSONValue>& outValues) const override;

    // The command shape as it is: 0 (always available here).
    int GetParameterListForCommand(champvar_template<256>**& outParameters, int& outCount,
                                   champvar_template<256>*& outResult) const
    {
        outParameters = fParameters;
        outCount = fCount;
        outResult = fResult;
        return 0;
    }

private:
    unsigned int _Options() const;

    VDBLanguageContext* fContext;
    ovak::VRefPtr<ovak::VJSONObject> fThisObject;
    ovak::VRefPtr<ovak::VJSONArray> fThisArray;
    champvar_template<256>** fParameters;
    int fCount;
    champvar_template<256>* fResult;
};
