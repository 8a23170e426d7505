// Adapters that give a callee the parameter shape it needs from any JSON
// function call context: the method shape (a handle of cells, the result
// first) or the command shape (addresses of parameter cells plus a result
// cell). A context of the other shape is viewed through copies or
// addresses of its cells; a pure JSON context through cells converted from
// its JSON parameters. The destructor hands the callee's result back.
// Thread rule: built on the callee's stack for one call.
#pragma once

#include <vector>

#include "platform/core/VJSONFunctionContext.h"
#include "platform/core/VObject.h"
#include "values/ChampVar.h"

class VDBLanguageContext;

class VJSONFunctionParameters_arrchhandle : public ovak::VObject {
public:
    // inLanguageContext gives the conversion options of a pure JSON context
    // (null: the contexts' own, or none).
    explicit VJSONFunctionParameters_arrchhandle(ovak::IJSONFunctionContext* inContext,
                                                 VDBLanguageContext* inLanguageContext = nullptr);
    ~VJSONFunctionParameters_arrchhandle() override;
    VJSONFunctionParameters_arrchhandle(const VJSONFunctionParameters_arrchhandle&) = delete;
    VJSONFunctionParameters_arrchhandle& operator=(const VJSONFunctionParameters_arrchhandle&) = delete;

    // Null when the context gave nothing.
    char** GetHandle() const { return fCells; }
    champvar_template<256>* GetCells() const;
    int GetCount() const { return fCount; }

private:
    ovak::IJSONFunctionContext* fContext;
    char** fCells = nullptr;
    int fCount = 0;
    champvar_template<256>* fCallerResult = nullptr;
    bool fOwnsCells = false;
    bool fFromJSON = false;
    unsigned int fJSONOptions = 0;
};

class VJSONFunctionParameters_arrptrchampvarptr : public ovak::VObject {
public:
    explicit VJSONFunctionParameters_arrptrchampvarptr(ovak::IJSONFunctionContext* inContext,
                                                       VDBLanguageContext* inLanguageContext = nullptr);
    ~VJSONFunctionParameters_arrptrchampvarptr() override;
    VJSONFunctionParameters_arrptrchampvarptr(const VJSONFunctionParameters_arrptrchampvarptr&) = delete;
    VJSONFunctionParameters_arrptrchampvarptr& operator=(const VJSONFunctionParameters_arrptrchampvarptr&) = delete;

    champvar_template<256>** GetParameters() const { return fParameters; }
    int GetCount() const { return fCount; }
    // Null when the context gave nothing.
    champvar_template<256>* GetResult() const { return fResult; }

private:
    ovak::IJSONFunctionContext* fContext;
    champvar_template<256>** fParameters = nullptr;
    int fCount = 0;
    champvar_template<256>* fResult = nullptr;
    std::vector<champvar_template<256>*> fArray;
    bool fOwnsArray = false;
    char** fJSONCells = nullptr;
    int fJSONCellCount = 0;
    unsigned int fJSONOptions = 0;
};
