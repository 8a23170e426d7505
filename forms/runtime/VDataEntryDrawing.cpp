// The drawing of a data entry's form in its window: the window background,
// then the shown objects of the current chain that meet the region, each
// through its drawing description (buttons, shapes) or as an entry box
// with its text.
#include <algorithm>

#include "forms/drawing/VIObj.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/objects/VI_Manager.h"
#include "forms/runtime/VDataEntry.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VGraphicContext.h"

using namespace ovak;

namespace {

const VColor kWindowBackground(236, 236, 236);
const VColor kEntryBackground(255, 255, 255);
const VColor kEntryFrame(128, 128, 128);
const VColor kText(0, 0, 0);

VString DefinitionText(const VFormObject_runtime& inObject)
{
    VString text;
    if (const VJSONObject* definition = inObject.GetDefinition())
        (void)definition->GetPropertyAsString(VString("text"), text);
    return text;
}

}   // namespace

void saisierec_runtime::DrawRegion(VGraphicContext& ioContext, const VRegion& inRegion)
{
    if (inRegion.IsEmpty())
        return;
    const VRect bounds = inRegion.GetBounds();
    ioContext.SaveContext();
    ioContext.ClipRegion(inRegion);
    ioContext.SetFillColor(kWindowBackground);
    for (const VRect& r : inRegion.GetRects())
        ioContext.FillRect(r);
    VRefPtr<VFont> font = AdoptRef(VFontMgr::RetainStdFont(7));
    const VI_ActivateState state = IsWindowHilited() ? 1 : 2;
    for (VFormObject_runtime* object : GetChain()) {
        if (object == nullptr || !object->IsVisible())
            continue;
        VRect rect;
        object->GetViewRect(rect, -1);
        if (!rect.Overlaps(bounds))
            continue;
        const lienobj* active = object->GetActiveRecord();
        const uint8_t type = object->GetType();
        if (object->IsEntry()) {
            ioContext.SetFillColor(kEntryBackground);
            ioContext.FillRect(rect);
            ioContext.SetLineColor(kEntryFrame);
            ioContext.FrameRect(rect);
            VString text = object == GetFocus() ? object->GetEditText() : GetObjectValueText(object);
            if (font)
                ioContext.SetFont(font.Get());
            ioContext.SetTextColor(kText);
            ioContext.DrawTextBox(text, rect.Inset(3, 1), AL_LEFT, false);
            continue;
        }
        // Controls draw themselves, with their tracked look.
        if (auto* control = dynamic_cast<VFormObject_Control*>(object); control != nullptr && active != nullptr &&
                                                                        object->IsButton() &&
                                                                        VI_Manager::GetScreenHandler() != nullptr) {
            control->DoPaint(&ioContext, IsPrinting());
            continue;
        }
        VIObj description;
        description.SetVRect(rect);
        description.SetFormObject(object);
        if (active != nullptr && object->IsButton()) {
            static constexpr uint16_t kKinds[] = {kVI_PushButton, kVI_CheckBox, kVI_Radio};
            static constexpr int8_t kTypes[] = {2, 4, 3};
            const int index = std::clamp(int(active->controlKind) - 2, 0, 2);
            description.fKind = kKinds[index];
            description.fObjectType = kTypes[index];
            description.fTitle = DefinitionText(*object);
        } else if (type == kObjType_Rect || type == kObjType_Oval || type == kObjType_RoundRect) {
            description.fKind = type == kObjType_Rect ? kVI_Rect : type == kObjType_Oval ? kVI_Oval : kVI_RoundRect;
            description.fObjectType = 2;
            description.fStyle = 1;
        } else if (type == kObjType_Text) {
            if (font)
                ioContext.SetFont(font.Get());
            ioContext.SetTextColor(kText);
            ioContext.DrawTextBox(DefinitionText(*object), rect, AL_LEFT, true);
            continue;
        } else {
            continue;
        }
        description.fFlags |= kVI_FlagEnabled;
        description.VIDraw(&ioContext, state);
    }
    (void)ioContext.RestoreContext();
}
