// Column data computed from an expression (a field reference is the
// expression of one field): the text, its tokens and the data source that
// evaluates it for the record or element the list box makes current. The
// values of the rows the list box reads are kept in the row value cache,
// so painting and scrolling within the window evaluate nothing again.
// Thread rule: main task only (the data source belongs to the process that
// owns the list box).
#pragma once

#include <cstdint>

#include "listbox/VGridData.h"
#include "toolbox/VDescription.h"
#include "values/tokens/TokenFormat.h"

class VGridDataExpression : public VGridData, public IGridDataCache {
public:
    VGridDataExpression() = default;
    explicit VGridDataExpression(const ovak::VString& inText, uint8_t inDesignKind = 1);
    // The text, its tokens and kind; an empty cache and no data source.
    VGridDataExpression(const VGridDataExpression& inOther);
    ~VGridDataExpression() override;

    int32_t GetDataKind() const override { return kGridData_Expression; }
    VDataSource* GetDataSource(int32_t) const override { return fSource.Get(); }
    void SetDataSource(VDataSource* inSource, int32_t inIndex) override;
    using VGridData::SetRowValue;
    // Writes through the data source (the list box has made the row's
    // record current) and keeps the value in the cache.
    int32_t SetRowValue(int32_t inRow, const VGridCellValue& inValue, int32_t inSource,
                        VGridSelectionContext* inContext) override;
    // The cached value of the row, or null when the row is not in the cache.
    [[nodiscard]] VGridCellValue* GetRowValue(int32_t inRow, int32_t inSource) const override;
    [[nodiscard]] bool InsertRows(int32_t, int32_t, std::vector<VDataSource*>*) override { return false; }
    [[nodiscard]] bool RemoveRows(int32_t, int32_t, std::vector<VDataSource*>*) override { return false; }
    uint8_t GetTypeKind(int16_t* outExtra) const override;
    bool IsReadOnly() const override;
    void SetDesignKind(uint8_t inKind) override { fDesignKind = inKind; }
    uint8_t GetDesignKind() const override { return fDesignKind; }
    // Tokenizes the text (unless the bag gave tokens) and asks the list box
    // for a data source over it.
    void DoCreateDataSource(VFormGrid* inGrid) override;
    // The source's stamp moved since the last call.
    bool DoSynchronize() override;
    void GetPointer(ovak::VRefPtr<V8ZPointer>& outPointer) const override;
    void GetExpression(ovak::VString& outText) const override { outText = fText; }
    VGridData* Clone() const override { return new VGridDataExpression(*this); }
    void Touch() override;

    // "string" (the text), "value_kind", and the tokens when there are any.
    [[nodiscard]] ovak::VError SaveToBag(ovak::VValueBag& ioBag, ovak::VString& outKind) const override;
    [[nodiscard]] ovak::VError SaveDescription(ovak::VDescriptionWriter& ioElement,
                                               ovak::VString& outKind) const override;
    [[nodiscard]] ovak::VError LoadDescription(const ovak::VDescriptionReader& inElement) override;
    [[nodiscard]] ovak::VError LoadFromBag(const ovak::VValueBag& inBag) override;

    const ovak::VString& GetText() const { return fText; }
    // The tokens (kept here; the caller neither frees nor changes them).
    calcrec** GetFormula() const { return fFormula; }
    // Evaluates the expression for the current record or element and keeps
    // the value as the row's; false when there is no source or it fails.
    bool ReadCurrentValue(int32_t inRow);
    // The same value, new and owned by the caller, not kept; null on failure.
    [[nodiscard]] VGridCellValue* ComputeCurrentValue();

private:
    ovak::VString fText;
    calcrec** fFormula = nullptr;   // owned
    ovak::VRefPtr<VDataSource> fSource;
    uint8_t fDesignKind = 1;
    uint32_t fStamp = 0;
};
