// The two parameter-shape adapters over the JSON function call contexts.
// Cells copied from another shape are shallow: the adapter never disposes
// of them, and the result cell's content moves back to its owner once.
#include "values/calling/detail/VJSONFunctionParameters.h"

#include <cstring>
#include <new>

#include "values/context/VDBLanguageContext.h"
#include "platform/mac/MacHandles.h"
#include "values/JSONMapping.h"
#include "values/calling/VJSONFunctionContexts.h"

namespace {

using Cell = champvar_template<256>;

void jf_Undefined(Cell& outCell)
{
    std::memset(&outCell, 0, sizeof outCell);
    outCell.fKind = CV_Undefined;
}

Cell* jf_Cells(char** inHandle)
{
    return inHandle != nullptr ? reinterpret_cast<Cell*>(*inHandle) : nullptr;
}

char** jf_NewCells(int inCount)
{
    if (inCount <= 0 || size_t(inCount) > size_t(INT32_MAX) / sizeof(Cell))
        return nullptr;
    char** h = nouvhandle(int32_t(size_t(inCount) * sizeof(Cell)));
    if (h == nullptr)
        return nullptr;
    for (int i = 0; i < inCount; ++i)
        jf_Undefined(jf_Cells(h)[i]);
    return h;
}

unsigned int jf_Options(ovak::IJSONFunctionContext* inContext, VDBLanguageContext* inLanguageContext)
{
    VDBLanguageContext* language = inLanguageContext;
    if (language == nullptr) {
        if (auto* command = dynamic_cast<VJSONFunctionContext_arrptrchampvarptr*>(inContext))
            language = command->GetLanguageContext();
        else if (auto* method = dynamic_cast<VJSONFunctionContext_arrchhandle*>(inContext))
            language = method->GetLanguageContext();
    }
    return language != nullptr ? language->DefaultCVToJSONOptions() : 0;
}

// Cells 1..n converted from the context's JSON parameters (cell 0
// undefined); null when memory is short. A value without language form
// leaves its cell undefined.
char** jf_CellsFromJSON(ovak::IJSONFunctionContext* inContext, unsigned int inOptions, int& outCount)
{
    outCount = 0;
    std::vector<ovak::VJSONValue> values;
    inContext->GetParametersAsJSONValues(values);
    const int count = int(values.size()) + 1;
    char** h = jf_NewCells(count);
    if (h == nullptr)
        return nullptr;
    for (size_t i = 0; i < values.size(); ++i) {
        Cell& c = jf_Cells(h)[i + 1];
        if (VJSONValueToCV_uninitialized(values[i], c, inOptions) != 0)
            jf_Undefined(c);
    }
    outCount = count;
    return h;
}

void jf_DisposeCells(char**& ioHandle, int inCount)
{
    if (ioHandle == nullptr)
        return;
    for (int i = 0; i < inCount; ++i)
        DisposeCV(&jf_Cells(ioHandle)[i]);
    effhandle(ioHandle);
    ioHandle = nullptr;
}

}  // namespace

VJSONFunctionParameters_arrchhandle::VJSONFunctionParameters_arrchhandle(ovak::IJSONFunctionContext* inContext,
                                                                         VDBLanguageContext* inLanguageContext)
    : fContext(inContext)
{
    if (inContext == nullptr)
        return;
    if (auto* method = dynamic_cast<VJSONFunctionContext_arrchhandle*>(inContext)) {
        (void)method->GetParameterListForMethod(fCells, fCount);
        return;
    }
    if (auto* command = dynamic_cast<VJSONFunctionContext_arrptrchampvarptr*>(inContext)) {
        Cell** parameters = nullptr;
        int count = 0;
        Cell* result = nullptr;
        (void)command->GetParameterListForCommand(parameters, count, result);
        fCells = jf_NewCells(count + 1);
        if (fCells == nullptr)
            return;
        Cell* cells = jf_Cells(fCells);
        if (result != nullptr)
            std::memcpy(&cells[0], result, sizeof(Cell));
        for (int i = 0; i < count; ++i)
            if (parameters[i] != nullptr)
                std::memcpy(&cells[i + 1], parameters[i], sizeof(Cell));
        fCount = count + 1;
        fCallerResult = result;
        fOwnsCells = true;
        return;
    }
    fJSONOptions = jf_Options(inContext, inLanguageContext);
    fCells = jf_CellsFromJSON(inContext, fJSONOptions, fCount);
    fOwnsCells = fFromJSON = fCells != nullptr;
}

VJSONFunctionParameters_arrchhandle::~VJSONFunctionParameters_arrchhandle()
{
    if (fCells == nullptr)
        return;
    Cell* cells = jf_Cells(fCells);
    if (fCallerResult != nullptr) {
        // The caller's result cell takes over the result (its old content
        // is what cell 0 started as, or what the callee made of it).
        std::memcpy(fCallerResult, &cells[0], sizeof(Cell));
    } else if (fFromJSON) {
        ovak::VJSONValue result;
        if (CVToVJSONValue(cells[0], result, fJSONOptions) != 0)
            result.SetUndefined();
        fContext->SetResult(result);
    }
    if (fFromJSON)
        jf_DisposeCells(fCells, fCount);
    else if (fOwnsCells)
        effhandle(fCells);
    fCells = nullptr;
}

champvar_template<256>* VJSONFunctionParameters_arrchhandle::GetCells() const
{
    return jf_Cells(fCells);
}

VJSONFunctionParameters_arrptrchampvarptr::VJSONFunctionParameters_arrptrchampvarptr(
    ovak::IJSONFunctionContext* inContext, VDBLanguageContext* inLanguageContext)
    : fContext(inContext)
{
    if (inContext == nullptr)
        return;
    if (auto* command = dynamic_cast<VJSONFunctionContext_arrptrchampvarptr*>(inContext)) {
        (void)command->GetParameterListForCommand(fParameters, fCount, fResult);
        return;
    }
    try {
        if (auto* method = dynamic_cast<VJSONFunctionContext_arrchhandle*>(inContext)) {
            char** handle = nullptr;
            int count = 0;
            (void)method->GetParameterListForMethod(handle, count);
            if (handle == nullptr || count < 1)
                return;
            for (int i = 1; i < count; ++i)
                fArray.push_back(&jf_Cells(handle)[i]);
            fResult = &jf_Cells(handle)[0];
            fCount = count - 1;
            fParameters = fArray.data();
            fOwnsArray = true;
            return;
        }
        fJSONOptions = jf_Options(inContext, inLanguageContext);
        fJSONCells = jf_CellsFromJSON(inContext, fJSONOptions, fJSONCellCount);
        if (fJSONCells == nullptr)
            return;
        for (int i = 1; i < fJSONCellCount; ++i)
            fArray.push_back(&jf_Cells(fJSONCells)[i]);
        fResult = &jf_Cells(fJSONCells)[0];
        fCount = fJSONCellCount - 1;
        fParameters = fArray.data();
        fOwnsArray = true;
    } catch (const std::bad_alloc&) {
        fArray.clear();
        fParameters = nullptr;
        fCount = 0;
        fResult = nullptr;
        jf_DisposeCells(fJSONCells, fJSONCellCount);
    }
}

VJSONFunctionParameters_arrptrchampvarptr::~VJSONFunctionParameters_arrptrchampvarptr()
{
    if (fJSONCells == nullptr)
        return;
    ovak::VJSONValue result;
    if (CVToVJSONValue(jf_Cells(fJSONCells)[0], result, fJSONOptions) != 0)
        result.SetUndefined();
    fContext->SetResult(result);
    jf_DisposeCells(fJSONCells, fJSONCellCount);
}
