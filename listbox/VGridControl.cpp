// The in-cell controls (see the header).
#include "listbox/VGridControl.h"

#include <cmath>

#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridCellUtils.h"
#include "listbox/VGridCellValue.h"
#include "platform/core/VValues.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VTextLayout.h"
#include "platform/gui/VMenu.h"

using namespace ovak;

namespace {

const IGridControlLook* sLook = nullptr;

}   // namespace

void Grid_SetControlLook(const IGridControlLook* inLook) { sLook = inLook; }

const IGridControlLook* Grid_GetControlLook() { return sLook; }

// ---------------------------------------------------------------------------
// VGridControl

VGridControl::VGridControl(VGridCellDisplayer* inDisplayer)
    : fDisplayer(inDisplayer), fFont(VGridFont::sDefaultColumnFont)
{}

VGridControl::~VGridControl() = default;

void VGridControl::GetControlSize(int32_t& outWidth, int32_t& outHeight) const
{
    outWidth = fWidth;
    outHeight = fHeight;
}

VRect VGridControl::GetCtrlRect(const VRect& inBounds) const
{
    int32_t w = 0, h = 0;
    GetControlSize(w, h);
    const VRect area = inBounds.Inset(1, 1);
    double x = area.x, y = area.y;
    if (fHPlacement == 1)
        x = area.x + (area.width - w) / 2;
    else if (fHPlacement == 2)
        x = area.x + area.width - w;
    if (fVPlacement == 1 || fVPlacement == 7)
        y = area.y + (area.height - h) / 2;
    else if (fVPlacement == 2)
        y = area.y + area.height - h;
    return VRect{std::trunc(x), std::trunc(y), double(w), double(h)};
}

bool VGridControl::HitTest(const VPoint& inWhere, const VRect& inBounds) const
{
    return GetCtrlRect(inBounds).Contains(inWhere);
}

bool VGridControl::HandleClic(const VPoint& inWhere, const VRect& inBounds, int32_t inRow)
{
    if (!fEnabled || !HitTest(inWhere, inBounds))
        return false;
    return DoClic(inWhere, inRow);
}

bool VGridControl::UpdateValue(VGridCellValue&) const { return false; }

void VGridControl::SetValue(const VGridCellValue*, bool) {}

// ---------------------------------------------------------------------------
// VGridCheckBox

VGridCheckBox::VGridCheckBox(VGridCellDisplayer* inDisplayer, bool inThreeStates, bool inAllowMixed)
    : VGridControl(inDisplayer), fThreeStates(inThreeStates), fAllowMixed(inAllowMixed)
{
    fWidth = 14;
    fHeight = 16;
    fMessageID = kMessage_CheckBox;
    if (fThreeStates)
        fPayload = std::make_unique<VLong>(0);
    else
        fPayload = std::make_unique<VBoolean>(false);
}

VRect VGridCheckBox::GetCtrlRect(const VRect& inBounds) const
{
    const double side = sLook != nullptr ? sLook->GetCheckBoxSize(std::trunc(inBounds.height)) : 11;
    const VRect area = inBounds.Inset(2, 2);
    double x = area.x, y = area.y;
    if (fHPlacement == 1)
        x = area.x + (area.width - side) / 2;
    else if (fHPlacement == 2)
        x = area.x + area.width - side;
    // A box placed at the top is centred on the title's first line.
    double titleHeight = side;
    if (HasTitle()) {
        VRefPtr<VFont> font = AdoptRef(GridCellUtils::RetainFont(fFont));
        titleHeight = VTextLayout(fTitle, font.Get()).GetBounds().height;
    }
    const double m = (titleHeight - side) / 2;
    if (fVPlacement == 0)
        y = area.y + m;
    else if (fVPlacement == 1 || fVPlacement == 7)
        y = area.y + (area.height - side) / 2;
    else if (fVPlacement == 2)
        y = area.y + area.height - side - m;
    return VRect{std::trunc(x), std::trunc(y), side, side};
}

bool VGridCheckBox::GetTextRect(const VRect& inBounds, VRect& outRect) const
{
    const VRect box = GetCtrlRect(inBounds);
    VRect area = inBounds.Inset(2, 2);
    VRefPtr<VFont> font = AdoptRef(GridCellUtils::RetainFont(fFont));
    const VRect title = VTextLayout(fTitle, font.Get()).GetBounds();
    if (fHPlacement == 2) {
        if (area.x >= box.x - 3)
            return false;
        area.width = box.x - 3 - area.x;
        const double left = std::max(0.0, std::trunc(area.x + area.width - title.width));
        area.width -= left - area.x;
        area.x = left;
    } else {
        const double right = area.x + area.width;
        if (right <= box.x + box.width + 3)
            return false;
        area.x = box.x + box.width + 3;
        area.width = std::trunc(std::min(right, area.x + title.width)) - area.x;
    }
    if (fVPlacement == 0)
        area.height = title.height;
    else if (fVPlacement == 1 || fVPlacement == 7) {
        area.y += std::floor((area.height - title.height) / 2);
        area.height = title.height;
    } else if (fVPlacement == 2) {
        area.y += area.height - title.height;
        area.height = title.height;
    }
    outRect = area;
    return true;
}

bool VGridCheckBox::DoClic(const VPoint&, int32_t)
{
    if (fThreeStates) {
        auto* value = static_cast<VLong*>(fPayload.get());
        const int32_t now = value->GetLong();
        if (now < 0)
            return false;
        value->FromLong(now == 0 ? 1 : (now == 1 && fAllowMixed ? 2 : 0));
    } else {
        auto* value = static_cast<VBoolean*>(fPayload.get());
        value->FromBoolean(!value->GetBoolean());
    }
    return true;
}

bool VGridCheckBox::UpdateValue(VGridCellValue& ioValue) const
{
    if (fThreeStates) {
        const int32_t now = static_cast<const VLong&>(*fPayload).GetLong();
        if (!ioValue.IsNull() && ioValue.GetLong() == now)
            return false;
        ioValue.FromValue(VLong(now));
        return true;
    }
    const bool now = fPayload->GetBoolean();
    if (!ioValue.IsNull() && ioValue.GetBoolean() == now)
        return false;
    ioValue.FromBoolean(now);
    return true;
}

void VGridCheckBox::SetValue(const VGridCellValue* inValue, bool)
{
    if (fThreeStates)
        static_cast<VLong&>(*fPayload).FromLong(inValue != nullptr && !inValue->IsNull() ? inValue->GetLong() : 0);
    else
        static_cast<VBoolean&>(*fPayload).FromBoolean(inValue != nullptr && !inValue->IsNull() &&
                                                      inValue->GetBoolean());
}

int32_t VGridCheckBox::GetLookState() const
{
    int32_t value = fThreeStates ? fPayload->GetLong() : (fPayload->GetBoolean() ? 1 : 0);
    bool enabled = fEnabled;
    if (value == -1)
        return -1;
    if (value <= -2 && value >= -4) {
        // Drawn disabled whatever the cell.
        value = -value - 2;
        enabled = false;
    }
    switch (value) {
        case 0:
            return enabled ? (fHot ? 5 : 0) : 3;
        case 1:
            return enabled ? (fHot ? 10 : 6) : 8;
        case 2:
            return enabled ? (fHot ? 16 : 12) : 14;
        default:
            return enabled ? 12 : 14;
    }
}

void VGridCheckBox::Draw(VGraphicContext& ioContext, const VRect& inBounds)
{
    const int32_t state = GetLookState();
    if (state < 0)
        return;
    if (sLook != nullptr)
        sLook->DrawCheckBox(ioContext, state, GetCtrlRect(inBounds), fFocusRing);
    VRect title;
    if (!HasTitle() || !GetTextRect(inBounds, title))
        return;
    VRefPtr<VFont> font = AdoptRef(GridCellUtils::RetainFont(fFont));
    const VColor color = fDisplayer != nullptr
                             ? (fSelected ? fDisplayer->GetDrawnTextColor() : fDisplayer->GetTextColor())
                             : VColor(0, 0, 0);
    VTextLayout layout(fTitle, font.Get(), color);
    layout.SetMaxWidth(title.width, false);
    layout.SetTruncation(VTextLayout::ETruncation::kEnd);
    ioContext.SaveContext();
    ioContext.ClipRect(inBounds);
    ioContext.DrawTextLayout(layout, VPoint{title.x, title.y});
    (void)ioContext.RestoreContext();
}

// ---------------------------------------------------------------------------
// VGridDropDown

VGridDropDown::VGridDropDown(VGridCellDisplayer* inDisplayer, std::vector<VString> inItems)
    : VGridControl(inDisplayer), fItems(std::move(inItems))
{
    fMessageID = kMessage_DropDown;
    fPayload = std::make_unique<VLong>(-1);
}

int32_t VGridDropDown::GetChosenIndex() const { return fPayload->GetLong(); }

void VGridDropDown::SetValue(const VGridCellValue* inValue, bool inForClick)
{
    fShown = VString();
    if (inValue != nullptr && !inValue->IsNull()) {
        if (inValue->GetValueType() == kLBValue_Boolean && fItems.size() == 2)
            fShown = fItems[inValue->GetBoolean() ? 0 : 1];
        else
            inValue->GetString(fShown);
    }
    if (inForClick)
        fPayload->FromLong(-1);
}

bool VGridDropDown::DoClic(const VPoint&, int32_t)
{
    // The items, the shown one marked; headless the script chooses.
    VRefPtr<VMenu> menu = AdoptRef(new VMenu(VString()));
    int32_t current = -1;
    for (size_t i = 0; i < fItems.size(); ++i) {
        VMenuItem& item = menu->Append(VMenuItem(fItems[i], 0, VString()));
        if (fItems[i].EqualToString(fShown, false)) {
            item.SetChecked(true);
            current = int32_t(i);
        }
    }
    VMenu* holder = nullptr;
    VMenuItem* chosen = menu->TrackPopUp(VPoint(), VWindow(), current, &holder);
    if (chosen == nullptr || holder != menu.Get())
        return false;
    for (size_t i = 0; i < menu->GetCount(); ++i)
        if (menu->GetItem(i) == chosen)
            fPayload->FromLong(int32_t(i));
    return GetChosenIndex() >= 0;
}

bool VGridDropDown::UpdateValue(VGridCellValue& ioValue) const
{
    const int32_t index = GetChosenIndex();
    if (index < 0 || size_t(index) >= fItems.size())
        return false;
    if (ioValue.GetValueType() == kLBValue_Boolean) {
        const bool now = index == 0;
        if (!ioValue.IsNull() && ioValue.GetBoolean() == now)
            return false;
        ioValue.FromBoolean(now);
        return true;
    }
    VString text;
    ioValue.GetString(text);
    if (!ioValue.IsNull() && text.EqualToString(fItems[size_t(index)], true))
        return false;
    ioValue.FromString(fItems[size_t(index)]);
    return true;
}

void VGridDropDown::Draw(VGraphicContext& ioContext, const VRect& inBounds)
{
    if (sLook == nullptr)
        return;
    const int32_t state = !fEnabled ? 3 : (fHot ? 5 : 0);
    const VColor color = fDisplayer != nullptr
                             ? (fSelected ? fDisplayer->GetDrawnTextColor() : fDisplayer->GetTextColor())
                             : VColor(0, 0, 0);
    sLook->DrawPopUpButton(ioContext, state, GetCtrlRect(inBounds), fShown, fFont, color);
}
