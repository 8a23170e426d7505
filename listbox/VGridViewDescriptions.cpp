// The grid view's stored forms: the "view" element of the list box value
// bag, the copy of another grid's settings and the user's column geometry.
// Reading never fails: a missing key keeps its default, an element that
// must be alone and is repeated is ignored.
#include <memory>

#include "listbox/GridBagKeys.h"
#include "listbox/IGridViewController.h"
#include "listbox/VGridData.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridView.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VValueBag.h"

namespace G = GridBagKeys;
using ovak::VString;
using ovak::VValueBag;

namespace {

// The index ties each key to a slot of fDataStyles: saving writes slot i under key i and loading
// hands what it finds under key i to SetDataStyle(i). Slot 1, for example, travels as font_color.
// Reordering the table makes stored views load their styles into the wrong slots.
const ovak::StPackedDictionaryKey* const kDataStyleKeys[4] = {&G::font_face, &G::font_color, &G::back_color,
                                                              &G::meta_info_exp};

// Adds a child under inKey and lets the object write itself into it. A child that could not be
// added and an object that failed to write both give false, which the callers turn into
// VE_MEMORY_FULL. The kind the object reports is dropped, as the key already names the element.
template <class T>
[[nodiscard]] bool SaveChild(ovak::VDescriptionWriter& ioBag, const ovak::StPackedDictionaryKey& inKey,
                             const T& inObject)
{
    ovak::VDescriptionWriter* child = G::AddChildElement(ioBag, inKey);
    VString kind;
    return child != nullptr && inObject.SaveDescription(*child, kind) == ovak::VE_OK;
}

// Property names of the stored geometry, shared by CollectGeometry and ApplyGeometry. Renaming one
// means geometry stored earlier no longer matches, and that setting is silently skipped when it is
// applied.
const VString kGeoColumns("lb_columns");
const VString kGeoName("lb_colName");
const VString kGeoWidth("lb_colWidth");
const VString kGeoPos("lb_colPos");
const VString kGeoVisible("lb_colVisible");
const VString kGeoHeaderHidden("lb_headerhidden");
const VString kGeoFooterHidden("lb_footerhidden");

}   // namespace

// Reports no error to the caller. When a line's element cannot be added, the lines not yet written
// are left out and loading keeps the view's values for them.
void VGridView::_SaveGridSettingsToBag(ovak::VDescriptionWriter& ioBag, VString& outKind) const
{
    outKind = G::grid.GetKeyString();
    struct Line {
        const ovak::StPackedDictionaryKey* key;
        bool visible;
        const VGridDynamicColor* color;
    };
    for (Line line :
         {Line{&G::h_grid_ovak, fHGridVisible, &fHGridColor}, Line{&G::v_grid_ovak, fVGridVisible, &fVGridColor}}) {
        ovak::VDescriptionWriter* child = G::AddChildElement(ioBag, *line.key);
        if (child == nullptr)
            return;
        G::visible.Set(child, line.visible);
        VString kind;
        (void)line.color->SaveDescription(*child, kind);   // a colour that cannot be written leaves the line's default
    }
}

// For each line the current element wins, and the legacy one is consulted only when the current
// one is not there exactly once. The two store their colour differently, hence the separate colour
// readers. With neither present, flag and colour stay as they were.
void VGridView::_LoadGridSettingsFromBag(const ovak::VDescriptionReader& inBag)
{
    struct Line {
        const ovak::StPackedDictionaryKey* key;
        const ovak::StPackedDictionaryKey* legacy;
        // Pointers, so that writing through the loop's copy of the Line still reaches the view's
        // own fields.
        bool* visible;
        VGridDynamicColor* color;
    };
    for (Line line : {Line{&G::h_grid_ovak, &G::h_grid, &fHGridVisible, &fHGridColor},
                      Line{&G::v_grid_ovak, &G::v_grid, &fVGridVisible, &fVGridColor}}) {
        if (const ovak::VDescriptionReader* element = G::ExactlyOneElement(inBag, *line.key)) {
            *line.visible = G::visible.Get(element);
            (void)line.color->LoadDescription(*element);   // an unreadable colour keeps its value
        } else if (const ovak::VDescriptionReader* legacy = G::ExactlyOneElement(inBag, *line.legacy)) {
            *line.visible = G::visible.Get(legacy);
            (void)line.color->LoadLegacyFromBag(*legacy);   // as above
        }
    }
}

ovak::VError VGridView::SaveToBag(VValueBag& ioBag, VString& outKind) const
{
    ovak::VBagDescriptionWriter writer(ioBag);
    return SaveDescription(writer.Root(), outKind);
}

// Stops at the first error it reports and rolls nothing back, so after a failure the bag holds a
// partial view and should not be used.
ovak::VError VGridView::SaveDescription(ovak::VDescriptionWriter& ioBag, VString& outKind) const
{
    outKind = G::view.GetKeyString();
    // A version of at least 1 keeps LoadDescription from asking the controller for a post-init.
    // The column count is not what loading relies on: it counts the column elements themselves.
    if (!ioBag.SetLong(G::bag_version, 1) || !ioBag.SetLong(G::columns, GetColumnCount()))
        return ovak::VE_MEMORY_FULL;
    G::fixed_columns.Set(&ioBag, fFixedColumnCount);
    G::locked_columns.Set(&ioBag, fLockedColumnCount);
    G::selection.Set(&ioBag, GetCellSelectionMode());
    G::sortable.Set(&ioBag, fColumnsSortable);
    G::moveable_rows.Set(&ioBag, fRowsMovable);
    G::focusable.Set(&ioBag, fFocusable);
    G::gotopage.Set(&ioBag, fGotoPage);
    G::memorize_value.Set(&ioBag, fMemorizeValue);
    G::enable_qr_features.Set(&ioBag, fQRFeaturesEnabled);
    if (!SaveChild(ioBag, G::rows_dynamic_height, fRowsHeight))
        return ovak::VE_MEMORY_FULL;

    ovak::VDescriptionWriter* display = G::AddChildElement(ioBag, G::display);
    if (display == nullptr)
        return ovak::VE_MEMORY_FULL;
    G::show_headers.Set(display, IsColHeadersShown());
    G::show_footers.Set(display, IsColFootersShown());
    G::has_headers.Set(display, HasColHeaders());
    G::has_footers.Set(display, HasColFooters());
    if (!SaveChild(*display, G::headers_dynamic_height, fHeadersHeight) ||
        !SaveChild(*display, G::footers_dynamic_height, fFootersHeight))
        return ovak::VE_MEMORY_FULL;
    // The panes do not exist yet: the shown flags are the pending ones.
    G::show_h_scrollbar.Set(display, HasPendingFlag(kCellPending_ShowHScrollBar));
    G::show_v_scrollbar.Set(display, HasPendingFlag(kCellPending_ShowVScrollBar));
    if (!display->SetLong(G::h_scrollbar_mode, fHScrollBarMode) ||
        !display->SetLong(G::v_scrollbar_mode, fVScrollBarMode))
        return ovak::VE_MEMORY_FULL;

    ovak::VDescriptionWriter* grid = G::AddChildElement(ioBag, G::grid);
    if (grid == nullptr)
        return ovak::VE_MEMORY_FULL;
    // A throwaway for the kinds reported by the grid and the columns; passing outKind instead
    // would overwrite the view's own kind.
    VString kind;
    _SaveGridSettingsToBag(*grid, kind);
    if (!SaveChild(ioBag, G::font, fGridFont) || !SaveChild(ioBag, G::back_color, fBackgroundColor))
        return ovak::VE_MEMORY_FULL;
    // Written only when true. Loading takes a missing key as false, so an opaque view needs no
    // entry.
    if (fTransparentBack && !ioBag.SetBool(G::transparent, true))
        return ovak::VE_MEMORY_FULL;
    G::hierarchical.Set(&ioBag, fHierarchical);

    // The data_style element is added only if a style or the extra properties are set, so a view
    // without them stores no empty element.
    bool hasStyles = fExtraProperties.Get() != nullptr;
    for (const auto& style : fDataStyles)
        hasStyles = hasStyles || style.Get() != nullptr;
    if (hasStyles) {
        ovak::VDescriptionWriter* styles = G::AddChildElement(ioBag, G::data_style);
        if (styles == nullptr)
            return ovak::VE_MEMORY_FULL;
        for (int32_t i = 0; i < 4; ++i) {
            // Unset slots are passed on as null, since one set slot is enough to get here;
            // SaveDataToBagElement has to accept that.
            ovak::VError err = VGridData::SaveDataToBagElement(fDataStyles[i].Get(), *kDataStyleKeys[i], *styles);
            if (err != ovak::VE_OK)
                return err;
        }
        ovak::VError err = VGridData::SaveDataToBagElement(fExtraProperties.Get(), G::extra_properties, *styles);
        if (err != ovak::VE_OK)
            return err;
    }
    // Column indexes start at 1. The order of the elements is the only record of the column order
    // here, as loading appends the columns in the order it reads them.
    for (int32_t i = 1; i <= GetColumnCount(); ++i) {
        ovak::VDescriptionWriter* column = G::AddChildElement(ioBag, G::column);
        if (column == nullptr)
            return ovak::VE_MEMORY_FULL;
        ovak::VError err = GetColumn(i)->SaveDescription(*column, kind);
        if (err != ovak::VE_OK)
            return err;
        // Has to follow the column's own SaveDescription so that this width is the one that
        // stands. If a column of width 80 is stretched to 200 to fill the view, 80 is stored;
        // otherwise the stretched width would become its real one on the next load. A negative
        // fExtendedColumnWidth means no such width is held.
        if (i == fExtendedColumn && fExtendedColumnWidth >= 0)
            G::width.Set(column, fExtendedColumnWidth);   // its own width, not the widening to the edge
    }
    G::column_resizing.Set(&ioBag, int32_t(fColumnResizing));
    return ovak::VE_OK;
}

ovak::VError VGridView::LoadFromBag(const VValueBag& inBag)
{
    ovak::VBagDescriptionReader reader(inBag);
    return LoadDescription(reader.Root());
}

// Always returns VE_OK. Columns are appended to those already present, so this expects a view that
// has none yet. Some steps depend on earlier ones: the pending scroll bar flags feed the default
// modes, and the hierarchical flag must be set before the columns are read.
ovak::VError VGridView::LoadDescription(const ovak::VDescriptionReader& inBag)
{
    int32_t version = 0;
    if ((!inBag.GetLong(G::bag_version, version) || version < 1) && fController != nullptr)
        (void)fController->SetNeedsPostInit();   // whether a controller handles it is its own affair

    SetFixedColumnCount(G::fixed_columns.Get(&inBag));
    SetLockedColumnCount(G::locked_columns.Get(&inBag));
    // Tests the field rather than the stored number, so whatever SetLockedColumnCount settled on
    // decides. Locked columns bring row headers with them, both as state and as a pending flag.
    if (fLockedColumnCount > 0) {
        SetHasRowHeaders(true);
        SetPendingFlag(kCellPending_HasRowHeaders, true);
    }
    SetCellSelectionMode(G::selection.Get(&inBag));
    fColumnsSortable = G::sortable.Get(&inBag);
    fFocusable = G::focusable.Get(&inBag);
    fGotoPage = G::gotopage.Get(&inBag);
    fRowsMovable = G::moveable_rows.Get(&inBag);

    int32_t legacyHeight = 0;
    // The dynamic height takes precedence; the plain row_height is read only without it and is
    // taken as pixels, so 18 becomes a height of 18 pixels. With neither, the row height is left
    // alone.
    if (const ovak::VDescriptionReader* rows = G::ExactlyOneElement(inBag, G::rows_dynamic_height)) {
        (void)fRowsHeight.LoadDescription(*rows);   // a partial element keeps the keys it had
        SetDefaultRowHeight(fRowsHeight.GetValue(kGridHeight_Pixels));
    } else if (inBag.GetLong(G::row_height, legacyHeight)) {
        SetRowsDynamicHeight(legacyHeight, kGridHeight_Pixels);
    }

    if (const ovak::VDescriptionReader* display = G::ExactlyOneElement(inBag, G::display)) {
        SetHasColHeaders(G::has_headers.Get(display));
        SetHasColFooters(G::has_footers.Get(display));
        if (HasColHeaders())
            SetPendingFlag(kCellPending_HasColHeaders, true);
        if (HasColFooters())
            SetPendingFlag(kCellPending_HasColFooters, true);
        ShowColHeaders(G::show_headers.Get(display));
        ShowColFooters(G::show_footers.Get(display));
        if (G::show_v_scrollbar.Get(display))
            SetPendingFlag(kCellPending_ShowVScrollBar, true);
        if (G::show_h_scrollbar.Get(display))
            SetPendingFlag(kCellPending_ShowHScrollBar, true);
        int32_t mode = 0;
        // Without a stored mode, the pending flag set just above decides: 1 if the bar is to be
        // shown, 0 if not. The flags therefore have to be set before the modes are worked out.
        if (!display->GetLong(G::h_scrollbar_mode, mode))
            mode = HasPendingFlag(kCellPending_ShowHScrollBar) ? 1 : 0;
        SetHScrollBarsMode(mode, true, true);
        // mode still holds the horizontal value here. Both outcomes of the fallback assign it, so
        // a missing vertical mode does not inherit the horizontal one.
        if (!display->GetLong(G::v_scrollbar_mode, mode))
            mode = HasPendingFlag(kCellPending_ShowVScrollBar) ? 1 : 0;
        SetVScrollBarsMode(mode, true, true);
        if (const ovak::VDescriptionReader* headers = G::ExactlyOneElement(*display, G::headers_dynamic_height)) {
            (void)fHeadersHeight.LoadDescription(*headers);   // as for the rows
            SetColHeadersHeight(fHeadersHeight.GetValue(kGridHeight_Pixels));
        } else {
            // Headers without a stored height become one line of text high, and so do those of a
            // bag with no display element. Footers get no such fallback and keep the height they
            // have.
            SetHeadersDynamicHeight(1, kGridHeight_Lines);
        }
        if (const ovak::VDescriptionReader* footers = G::FirstElement(*display, G::footers_dynamic_height)) {
            (void)fFootersHeight.LoadDescription(*footers);   // as for the rows
            SetColFootersHeight(fFootersHeight.GetValue(kGridHeight_Pixels));
        }
    } else {
        SetHeadersDynamicHeight(1, kGridHeight_Lines);
    }

    if (const ovak::VDescriptionReader* grid = G::ExactlyOneElement(inBag, G::grid))
        _LoadGridSettingsFromBag(*grid);
    // Reset first, so a bag without a font element ends with the default column font and not with
    // whatever the view had before.
    fGridFont = VGridFont::sDefaultColumnFont;
    if (const ovak::VDescriptionReader* font = G::ExactlyOneElement(inBag, G::font))
        (void)fGridFont.LoadDescription(*font);   // font reading never fails
    if (const ovak::VDescriptionReader* back = G::ExactlyOneElement(inBag, G::back_color))
        (void)fBackgroundColor.LoadDescription(*back);   // as above

    bool transparent = false;
    SetTransparentBack(inBag.GetBool(G::transparent, transparent) && transparent);
    SetHierarchical(G::hierarchical.Get(&inBag), false);
    fMemorizeValue = G::memorize_value.Get(&inBag);
    fQRFeaturesEnabled = G::enable_qr_features.Get(&inBag);

    if (const ovak::VDescriptionReader* styles = G::ExactlyOneElement(inBag, G::data_style)) {
        for (int32_t i = 0; i < 4; ++i) {
            // Creation hands over a reference, which is released once the slot has been set; from
            // then on the view's own reference keeps the data alive. A null result leaves the slot
            // untouched.
            if (VGridData* data = VGridData::CreateDataFromBagElement(*kDataStyleKeys[i], *styles)) {
                SetDataStyle(i, data);
                data->Release();
            }
        }
        if (VGridData* data = VGridData::CreateDataFromBagElement(G::extra_properties, *styles)) {
            SetExtraProperties(data);
            data->Release();
        }
    }

    if (const ovak::VIndex columns = inBag.GetElementsCount(G::column); columns > 0) {
        for (ovak::VIndex i = 1; i <= columns; ++i) {
            VGridColumnModel* model = fModel != nullptr ? fModel->AddColumnModel() : nullptr;
            auto column = std::make_unique<VGridColumn>(model, this);
            (void)column->LoadDescription(*inBag.GetNthElement(G::column, i));   // column reading never fails
            // The count is 0 only before the first column is appended, so just the first column's
            // data source is made hierarchical. Moving this below AppendColumn would make the test
            // fail for that column too.
            if (fHierarchical && GetColumnCount() == 0) {
                if (VGridData* data = column->GetDataSource()) {
                    data->SetHierarchical(true);
                    data->Touch();
                }
            }
            AppendColumn(std::move(column), false);
        }
        // Runs once after the loop, when all columns are in place, and not at all for a bag
        // without columns.
        SynchronizeHeaders(true);
    }
    SetColumnResizing(G::column_resizing.Get(&inBag));
    return ovak::VE_OK;
}

// Copies settings of the view as a whole; columns, data styles and extra properties stay this
// view's own. A null or identical source changes nothing.
void VGridView::ApplyTemplate(const VGridView* inOther)
{
    if (inOther == nullptr || inOther == this)
        return;
    fFixedColumnCount = inOther->fFixedColumnCount;
    fLockedColumnCount = inOther->fLockedColumnCount;
    // Row headers follow the template's shown state here, whereas loading derives them from the
    // locked column count.
    ShowRowHeaders(inOther->IsRowHeadersShown());
    SetCellSelectionMode(inOther->GetCellSelectionMode());
    fColumnsSortable = inOther->fColumnsSortable;
    fFocusable = inOther->fFocusable;
    fGotoPage = inOther->fGotoPage;
    fRowsMovable = inOther->fRowsMovable;
    fRowsHeight.FromDynamicHeight(inOther->fRowsHeight);
    SetDefaultRowHeight(fRowsHeight.GetValue(kGridHeight_Pixels));
    SetHasColHeaders(inOther->HasColHeaders());
    SetHasColFooters(inOther->HasColFooters());
    ShowColHeaders(inOther->IsColHeadersShown());
    ShowColFooters(inOther->IsColFootersShown());
    SetVScrollBarsMode(inOther->fVScrollBarMode, true, false);
    SetHScrollBarsMode(inOther->fHScrollBarMode, true, false);
    fHeadersHeight.FromDynamicHeight(inOther->fHeadersHeight);
    fFootersHeight.FromDynamicHeight(inOther->fFootersHeight);
    // The dynamic heights and the pixel heights are held separately, so the pixel values are
    // pushed again after the copy, as for the rows above.
    SetColHeadersHeight(fHeadersHeight.GetValue(kGridHeight_Pixels));
    SetColFootersHeight(fFootersHeight.GetValue(kGridHeight_Pixels));
    fHGridVisible = inOther->fHGridVisible;
    fVGridVisible = inOther->fVGridVisible;
    fHGridColor = inOther->fHGridColor;
    fVGridColor = inOther->fVGridColor;
    fGridFont.FromFont(inOther->fGridFont, -1);
    fBackgroundColor = inOther->fBackgroundColor;
    SetTransparentBack(inOther->fTransparentBack);
    SetHierarchical(inOther->fHierarchical, false);
}

// The output is touched only after the whole column list has been built, so a failure inside the
// loop leaves it unchanged.
void VGridView::CollectGeometry(ovak::VJSONObject& outGeometry) const
{
    ovak::VRefPtr<ovak::VJSONArray> columns(new ovak::VJSONArray, false);
    for (int32_t i = 1; i <= GetColumnCount(); ++i) {
        const VGridColumn* column = GetColumn(i);
        ovak::VRefPtr<ovak::VJSONObject> entry(new ovak::VJSONObject, false);
        // The chain stops at the first property that cannot be set. The width follows the same
        // rule as in SaveDescription: the extended column reports its own width, not the stretched
        // one. Positions count from 1, so the first entry carries position 1.
        bool ok =
            entry->SetProperty(kGeoName, ovak::VJSONValue(column->GetName())) &&
            entry->SetProperty(kGeoWidth, ovak::VJSONValue(double(i == fExtendedColumn && fExtendedColumnWidth >= 0
                                                                      ? fExtendedColumnWidth
                                                                      : column->GetWidth()))) &&
            entry->SetProperty(kGeoPos, ovak::VJSONValue(double(i))) &&
            entry->SetProperty(kGeoVisible, ovak::VJSONValue::Bool(column->IsLayoutVisible())) &&
            columns->Push(ovak::VJSONValue(entry.Get()));
        if (!ok)
            return;   // memory is short: no geometry rather than half of one
    }
    (void)(outGeometry.SetProperty(kGeoColumns, ovak::VJSONValue(columns.Get())) &&
           outGeometry.SetProperty(kGeoHeaderHidden, ovak::VJSONValue::Bool(!IsColHeadersShown())) &&
           outGeometry.SetProperty(kGeoFooterHidden, ovak::VJSONValue::Bool(!IsColFootersShown())));
}

void VGridView::ApplyGeometry(const ovak::VJSONObject& inGeometry)
{
    ovak::VJSONValue list = inGeometry.GetProperty(kGeoColumns);
    const ovak::VJSONArray* columns = list.GetArray();
    bool widthsChanged = false;
    // The column part is applied only if the stored list has as many entries as the view has
    // columns. Five stored entries against six columns leave widths, order and visibility alone,
    // while the header and footer flags below still apply.
    if (columns != nullptr && columns->GetCount() > 0 && columns->GetCount() == size_t(GetColumnCount())) {
        for (size_t i = 0; i < columns->GetCount(); ++i) {
            const ovak::VJSONObject* entry = columns->GetAtPtr(i)->GetObject();
            VString name;
            if (entry == nullptr || !entry->GetPropertyAsString(kGeoName, name))
                continue;
            // Columns are matched by name, as their order may differ from the stored one. An index
            // of 0 means there is no such column, and the entry is skipped.
            int32_t at = GetColumnByName(name);
            if (at == 0)
                continue;
            ovak::VJSONValue width = entry->GetProperty(kGeoWidth);
            if (width.IsNumber()) {
                GetColumn(at)->SetWidth(int16_t(width.GetNumber()));
                widthsChanged = true;
            }
            ovak::VJSONValue pos = entry->GetProperty(kGeoPos);
            if (pos.IsNumber()) {
                // CollectGeometry lists entries in column order, so positions are settled from
                // left to right and a later move goes to a higher position than the ones already
                // done.
                MoveColumn(at, int32_t(pos.GetNumber()));
                // The move changes indexes, so the column is looked up again. If the column at 3
                // moves to 1, index 3 then belongs to another column, and the visibility below
                // would hit that one.
                at = GetColumnByName(name);
            }
            ovak::VJSONValue visible = entry->GetProperty(kGeoVisible);
            if (visible.IsBool())
                GetColumn(at)->SetLayoutVisible(visible.GetBool());
        }
    }
    // The stored flags say hidden while the view's methods take shown, hence the negation. A
    // missing flag leaves the current state.
    bool hidden = false;
    if (inGeometry.GetPropertyAsBool(kGeoHeaderHidden, hidden))
        ShowColHeaders(!hidden);
    if (inGeometry.GetPropertyAsBool(kGeoFooterHidden, hidden))
        ShowColFooters(!hidden);
    // One notification after all widths and moves are done, instead of one per column, and none if
    // no entry carried a numeric width.
    if (widthsChanged)
        DoColsWidthChanged(1);
}
