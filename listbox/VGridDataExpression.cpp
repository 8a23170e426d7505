// Column data computed from an expression (see the header).
#include "listbox/VGridDataExpression.h"

#include <memory>

#include "listbox/GridBagKeys.h"
#include "listbox/GridFormulaBag.h"
#include "listbox/VFormGrid.h"
#include "listbox/VGridCellValue.h"
#include "platform/core/VValueBag.h"
#include "values/context/V8ZPointer.h"
#include "values/datasources/VDataSource.h"

// Evaluates one expression through a data source and keeps the results per row in the inherited
// row value cache. DoCreateDataSource must run first: it turns the text into a formula and binds a
// source, and until then reads compute nothing and writes return -1. ReadCurrentValue fills the
// cache for whatever record or element is current, and GetRowValue later answers from that cache
// without evaluating. Writes go through the source first and reach the cache only on success. A
// saved stamp lets DoSynchronize tell whether the source changed in between.
VGridDataExpression::VGridDataExpression(const ovak::VString& inText, uint8_t inDesignKind)
    : fText(inText), fDesignKind(inDesignKind)
{}

VGridDataExpression::VGridDataExpression(const VGridDataExpression& inOther)
    : VGridData(inOther), IGridDataCache(), fText(inOther.fText), fDesignKind(inOther.fDesignKind)
{}

VGridDataExpression::~VGridDataExpression()
{
    if (fFormula != nullptr)
        DisposeFormula(fFormula);
}

// Taking the new source's stamp as the baseline means that binding alone is not reported as a
// change by DoSynchronize.
void VGridDataExpression::SetDataSource(VDataSource* inSource, int32_t inIndex)
{
    (void)inIndex;
    fSource = inSource;
    fStamp = inSource != nullptr ? inSource->GetStamp() : 0;
}

void VGridDataExpression::DoCreateDataSource(VFormGrid* inGrid)
{
    if (inGrid == nullptr)
        return;
    // A formula already held, loaded or from an earlier call, is reused, so the text is tokenized
    // only when there is none.
    if (fFormula == nullptr && !fText.IsEmpty())
        fFormula = inGrid->TokenizeExpression(fText);
    if (fFormula == nullptr)
        return;
    // The false adopts the reference the call returned instead of adding one; SetDataSource then
    // takes its own before this one is released.
    ovak::VRefPtr<VDataSource> source(inGrid->CreateDataSourceFromExpression(fFormula), false);
    SetDataSource(source.Get(), 0);
}

VGridCellValue* VGridDataExpression::ComputeCurrentValue()
{
    if (!fSource)
        return nullptr;
    // An expression keeps its last result until it is computed again.
    fSource->Recompute(0);
    ovak::VValueSingle* value = nullptr;
    // A failed read may still have produced a value, so it is deleted here; deleting null is
    // harmless.
    if (fSource->GetVValue(value) != kDS_OK || value == nullptr) {
        delete value;
        return nullptr;
    }
    auto* cell = new VGridCellValue;
    cell->SetVValue(value);   // the cell owns it from here
    return cell;
}

// On failure the cache is not touched, so a value stored earlier for the row stays.
bool VGridDataExpression::ReadCurrentValue(int32_t inRow)
{
    std::unique_ptr<VGridCellValue> cell(ComputeCurrentValue());
    if (!cell)
        return false;
    SetNthRowValue(inRow, *cell);
    return true;
}

int32_t VGridDataExpression::SetRowValue(int32_t inRow, const VGridCellValue& inValue, int32_t inSource,
                                         VGridSelectionContext* inContext)
{
    (void)inSource;
    (void)inContext;
    if (!fSource || inValue.GetVValue() == nullptr)
        return -1;
    // The write goes where the expression leads now (an object member of
    // the row's This), not where its last result came from.
    fSource->Recompute(0);
    // Not handed over: the source reads the copy, which stays ours.
    const std::unique_ptr<ovak::VValueSingle> copy(inValue.GetVValue()->Clone());
    // A refused write returns before the cache is updated, so the row keeps showing its former
    // value.
    if (fSource->SetVValue(copy.get(), 0) != kDS_OK)
        return -1;
    SetNthRowValue(inRow, inValue);
    return 0;
}

VGridCellValue* VGridDataExpression::GetRowValue(int32_t inRow, int32_t inSource) const
{
    (void)inSource;
    VGridCellValue* value = nullptr;
    GetNthRowValue(inRow, value);
    return value;
}

// Before binding, the answer comes from the design kind with an extra of 0; afterwards the source
// gives both the kind and the length.
uint8_t VGridDataExpression::GetTypeKind(int16_t* outExtra) const
{
    if (outExtra != nullptr)
        *outExtra = 0;
    if (!fSource)
        return GetTypeKindFromDesignKind(fDesignKind);
    int16_t length = 0;
    const uint8_t kind = fSource->GetValueKind(length);
    if (outExtra != nullptr)
        *outExtra = length;
    return kind;
}

// An unbound column counts as read-only, which matches SetRowValue refusing to write without a
// source.
bool VGridDataExpression::IsReadOnly() const { return !fSource || !fSource->CanChangeValue(); }

bool VGridDataExpression::DoSynchronize()
{
    if (!fSource)
        return false;
    const uint32_t stamp = fSource->GetStamp();
    const bool changed = stamp != fStamp;
    // Storing the stamp makes each change count once: with 5 saved and the source at 7, this call
    // answers true and the next one false, unless the stamp moves again.
    fStamp = stamp;
    return changed;
}

void VGridDataExpression::GetPointer(ovak::VRefPtr<V8ZPointer>& outPointer) const
{
    outPointer = ovak::VRefPtr<V8ZPointer>(fSource ? fSource->RetainSourcePointer() : nullptr, false);
}

// fStamp is left alone, so a stamp moved here is seen as a change by the next DoSynchronize.
void VGridDataExpression::Touch()
{
    if (fSource)
        fSource->TouchStamp();
}

ovak::VError VGridDataExpression::SaveToBag(ovak::VValueBag& ioBag, ovak::VString& outKind) const
{
    ovak::VBagDescriptionWriter writer(ioBag);
    return SaveDescription(writer.Root(), outKind);
}

ovak::VError VGridDataExpression::SaveDescription(ovak::VDescriptionWriter& ioBag, ovak::VString& outKind) const
{
    (void)ioBag.SetString(GridBagKeys::string, fText);
    GridBagKeys::value_kind.Set(&ioBag, fDesignKind);
    // Set before the tokens are written, so the caller gets the kind even when saving them returns
    // an error.
    outKind = ovak::VString("expression");
    return SaveCalcHandleToBag(ioBag, fFormula, 1);
}

ovak::VError VGridDataExpression::LoadFromBag(const ovak::VValueBag& inBag)
{
    ovak::VBagDescriptionReader reader(inBag);
    return LoadDescription(reader.Root());
}

ovak::VError VGridDataExpression::LoadDescription(const ovak::VDescriptionReader& inBag)
{
    (void)inBag.GetString(GridBagKeys::string, fText);
    fDesignKind = GridBagKeys::value_kind.Get(&inBag);
    if (fFormula != nullptr)
        DisposeFormula(fFormula);
    // Stored tokens are used when they read; damaged ones are dropped and
    // the text is tokenized again when the data source is made.
    calcrec** formula = nullptr;
    // Failing to read tokens is not an error for the caller; a partly built handle is freed rather
    // than kept.
    if (LoadCalcHandleFromBag(inBag, &formula, nullptr) == ovak::VE_OK)
        fFormula = formula;
    else if (formula != nullptr)
        DisposeFormula(formula);
    return ovak::VE_OK;
}
