// The JSON function call contexts of the language's two parameter shapes:
// the command shape (an array of addresses of value cells plus a result
// cell, as command handlers get them) and the method shape (a handle of
// value cells, the result first). Function implementations read them as
// JSON values; language code takes their cells directly.
// Thread rule: a context belongs to the task of the call.
#pragma once

#include <vector>

#include "platform/core/VJSONFunctionContext.h"
#include "platform/core/VObject.h"
#include "platform/core/VRefPtr.h"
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

// The method shape: cell 0 of the handle is the result, cells 1 to
// count - 1 the parameters (the handle stays the caller's).
class VJSONFunctionContext_arrchhandle : public ovak::VObject, public ovak::IJSONFunctionContext {
public:
    VJSONFunctionContext_arrchhandle(VDBLanguageContext* inContext, ovak::VJSONObject* inThisObject,
                                     ovak::VJSONArray* inThisArray, char** inCells, int inCount);
    ~VJSONFunctionContext_arrchhandle() override;

    VDBLanguageContext* GetLanguageContext() const { return fContext; }

    ovak::VJSONObject* GetThisObject() const override { return fThisObject.Get(); }
    ovak::VJSONArray* GetThisArray() const override { return fThisArray.Get(); }
    void SetResult(const ovak::VJSONValue& inValue) override;
    void GetResult(ovak::VJSONValue& outValue) const override;
    void GetParametersAsJSONValues(std::vector<ovak::VJSONValue>& outValues) const override;

    // The method shape as it is: 0 (always available here).
    int GetParameterListForMethod(char**& outCells, int& outCount) const
    {
        outCells = fCells;
        outCount = fCount;
        return 0;
    }

private:
    champvar_template<256>* _Cell(int inIndex) const;
    unsigned int _Options() const;

    VDBLanguageContext* fContext;
    ovak::VRefPtr<ovak::VJSONObject> fThisObject;
    ovak::VRefPtr<ovak::VJSONArray> fThisArray;
    char** fCells;
    int fCount;
};
