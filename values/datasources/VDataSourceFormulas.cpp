// The formulas of data sources: what each kind is bound to, written back as
// tokens (a constant, a variable, a method parameter, a field, an element
// of its parent, a pointer's target, a copy of an expression), so that a
// watch list or a form can show and re-evaluate the binding.
#include "values/tokens/TokenFormat.h"
#include "values/tokens/V8ZFormulaBuilder.h"
#include "values/datasources/VDataSource.h"
#include "values/datasources/VDataSources.h"

namespace {

// Appends a formula and disposes of it; false when it is null or cannot be put.
bool dsf_PutAndDispose(V8ZFormulaBuilder& ioBuilder, calcrec** inFormula)
{
    if (inFormula == nullptr)
        return false;
    const bool put = ioBuilder.PutFormula(inFormula);
    DisposeFormula(inFormula);
    return put;
}

}  // namespace

calcrec** VDataSource_value::CreateFormula()
{
    V8ZFormulaBuilder builder;
    return fCell != nullptr && builder.PutConstant(*fCell) ? builder.Create() : nullptr;
}

calcrec** VDataSource_const_value::CreateFormula()
{
    V8ZFormulaBuilder builder;
    return fCell != nullptr && builder.PutConstant(*fCell) ? builder.Create() : nullptr;
}

calcrec** VDataSource_variable::CreateFormula()
{
    V8ZFormulaBuilder builder;
    return builder.PutVariable(fDef) ? builder.Create() : nullptr;
}

calcrec** VDataSource_parameter::CreateFormula()
{
    V8ZFormulaBuilder builder;
    return builder.PutParameter(fNumber) ? builder.Create() : nullptr;
}

calcrec** VDataSource_contextParameter::CreateFormula()
{
    V8ZFormulaBuilder builder;
    return builder.PutParameter(fNumber) ? builder.Create() : nullptr;
}

calcrec** VDataSource_field::CreateFormula()
{
    if (fTable == nullptr)
        return nullptr;
    V8ZFormulaBuilder builder;
    return builder.PutField(fTable->GetTableNumber(), fField) ? builder.Create() : nullptr;
}

calcrec** VDataSource_element::CreateFormula()
{
    V8ZFormulaBuilder builder;
    if (!dsf_PutAndDispose(builder, fParent->CreateFormula()))
        return nullptr;
    const unsigned char open = fSubscript ? tokenLeftSubscript : leftbracket;
    const unsigned char close = fSubscript ? tokenRightSubscript : rightbracket;
    switch (fMode) {
        case kIndexMode: {
            if (!builder.PutKeyword(open))
                return nullptr;
            const bool index = fIndexSource != nullptr ? dsf_PutAndDispose(builder, fIndexSource->CreateFormula())
                                                       : builder.PutConstant(double(fIndex));
            if (!index || !builder.PutKeyword(close))
                return nullptr;
            break;
        }
        case kCurrentElementMode:
            // The array indexed by its own current element.
            if (!builder.PutKeyword(leftbracket) || !dsf_PutAndDispose(builder, fParent->CreateFormula()) ||
                !builder.PutKeyword(rightbracket))
                return nullptr;
            break;
        case kCurrentIndexMode: break;
    }
    return builder.Create();
}

calcrec** VDataSource_pointer::CreateFormula()
{
    V8ZFormulaBuilder builder;
    if (!dsf_PutAndDispose(builder, fPointerSource->CreateFormula()) || !builder.PutKeyword(pointeur))
        return nullptr;
    return builder.Create();
}

calcrec** VDataSource_expression::CreateFormula()
{
    V8ZFormulaBuilder builder;
    return fFormula != nullptr && builder.PutFormula(fFormula) ? builder.Create() : nullptr;
}
