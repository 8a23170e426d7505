// VGridModel: what ties a list box grid together: the controller that
// answers for it, the grid view, the row heights, the properties access and
// one column model per column. It also answers whether a data row is
// visible. The model owns the row heights, the properties list and the
// column models.
// Thread rule: main task only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/IBaggable.h"
#include "platform/core/VObject.h"

class IGridViewController;
class VDataSource;
class VGridDataArray;
class VGridPropertiesList;
class VGridRowsHeights;
class VGridView;

// The column settings that belong to the model: the automatic row height.
class VGridColumnModel : public ovak::VObject, public ovak::IBaggable {
public:
    static const char* const sElementKind;   // "column_model"

    bool GetAutomaticRowHeight() const { return fAutomaticRowHeight; }
    void SetAutomaticRowHeight(bool inOn) { fAutomaticRowHeight = inOn; }

    [[nodiscard]] ovak::VError SaveToBag(ovak::VValueBag& ioBag, ovak::VString& outKind) const override;
    [[nodiscard]] ovak::VError LoadFromBag(const ovak::VValueBag& inBag) override;

private:
    bool fAutomaticRowHeight = false;
};

class VGridModel : public ovak::VObject {
public:
    static const char* const sDefaultFooterName;   // "Footer"

    explicit VGridModel(IGridViewController* inController);
    VGridModel(IGridViewController* inController, VGridView* inView);
    ~VGridModel() override;
    VGridModel(const VGridModel&) = delete;
    VGridModel& operator=(const VGridModel&) = delete;

    IGridViewController* GetController() const { return fController; }
    VGridRowsHeights* GetRowsHeights() const { return fRowsHeights.get(); }
    VGridView* GetGridView() const { return fView; }
    VGridPropertiesList* GetPropertiesList() const { return fProperties.get(); }
    void SetGridView(VGridView* inView);

    VGridColumnModel* AddColumnModel();
    int32_t GetColumnModelCount() const { return int32_t(fColumnModels.size()); }
    VGridColumnModel* GetColumnModel(int32_t inIndex) const
    {
        return inIndex >= 0 && size_t(inIndex) < fColumnModels.size() ? fColumnModels[size_t(inIndex)].get()
                                                                       : nullptr;
    }

    // Null unbinds the heights array.
    void SetRowsHeightsArray(VDataSource* inSource);
    void SetRowsHeightsArray(VGridDataArray* inArray);

    void TouchDataCache();
    // The row is a 1-based data row; hidden when bit 0 of its extra
    // properties value is set.
    bool IsRowVisible(int32_t inRow) const;

    // The list box's automatic row height (property 31).
    bool IsAutomaticRowHeight() const;
    // The controller is a list box on arrays.
    bool HasArrayController() const;

private:
    IGridViewController* fController;
    std::unique_ptr<VGridRowsHeights> fRowsHeights;
    VGridView* fView = nullptr;
    std::unique_ptr<VGridPropertiesList> fProperties;
    std::vector<std::unique_ptr<VGridColumnModel>> fColumnModels;
};
