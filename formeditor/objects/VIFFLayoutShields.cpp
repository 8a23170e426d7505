// The shields of binary form objects in the editor: which ones an object
// shows for the kinds the editor asks, in their order, drawn as the editor
// draws every badge; the knob under a point.
#include "formeditor/objects/detail/VIFFLayoutShields.h"

#include <iterator>
#include <string>

#include "formeditor/VJsonLayoutObject.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VGraphicContext.h"

namespace {

// Picks the shields an object shows and draws them as one horizontal row near its top left corner.
// VIFFDrawShields takes the shown kinds from the editor, has VIFFShieldsOf turn them into an
// ordered list of codes and numbers, then draws each code and moves right by its width. A code is
// also an index into this picture table, offset by 428, so table order and the codes used below
// must change together. Hit testing of the resize knob is separate and shares nothing with the
// row.
constexpr const char* kShld_Pictures[] = {
    "menuDynamic.png",     "menuLocalized.png",  "menuTip.png",         "badgemoveh.png",     "badgemovev.png",
    "badgegrowh.png",      "badgegrowv.png",     "badgemovevmoveh.png", "menuGrow.png",       "badgegrowvmoveh.png",
    "badgegrowhmovev.png", "menuStyleSheet.png", "menuMethod.png",      "menuAutoAction.png", "menuFilter.png",
    "badgeslayers.png",    "badgesorder1.png",   "badgesorder2.png",    "badgesorder3.png",   "badgesinvisible.png"};
// Pins the table to the 20 codes 428 to 447 that VIFFShieldPicture accepts; a changed size needs
// that range changed too.
static_assert(std::size(kShld_Pictures) == 20);

// The style sheet of an object's font description, -1 for none.
int16_t shld_StyleSheet(const LayoutObject& inObject)
{
    // The cast only satisfies the lookup's parameter type; the descriptions are just read here.
    const VIFFDescriptions* d = VIFFDescriptionsOf(const_cast<LayoutObject*>(&inObject));
    int32_t sheet = -1;
    if (d == nullptr || !d->font || !d->font->GetLong(ovak::VValueBag::StKey("font_stylesheet"), sheet))
        return -1;
    return int16_t(sheet);
}

int shld_Digits(int inNumber)
{
    // Starts at 1 so that 0 to 9 count as one digit; 120 is divided twice and gives 3.
    int digits = 1;
    while (inNumber >= 10) {
        inNumber /= 10;
        ++digits;
    }
    return digits;
}

}   // namespace

const char* VIFFShieldPicture(int16_t inCode)
{
    return inCode >= 428 && inCode <= 447 ? kShld_Pictures[inCode - 428] : nullptr;
}

// Bits 1 and 2 move and grow horizontally, 4 and 8 do so vertically. Move wins over grow on the
// same axis. For example, 9 is horizontal move with vertical grow and gives 437,
// "badgegrowvmoveh.png"; no bits set gives 0, which the caller drops.
int16_t VIFFResizingShield(uint8_t inResizing)
{
    const bool moveH = (inResizing & 1) != 0, growH = (inResizing & 2) != 0;
    const bool moveV = (inResizing & 4) != 0, growV = (inResizing & 8) != 0;
    if (moveH)
        return moveV ? 435 : growV ? 437 : 431;
    if (growH)
        return moveV ? 438 : growV ? 436 : 433;
    return moveV ? 432 : growV ? 434 : 0;
}

std::vector<VIFFShield> VIFFShieldsOf(const LayoutObject& inObject, uint32_t inShown, int inEntryOrder)
{
    std::vector<VIFFShield> row;
    auto add = [&row](int16_t inCode, int inNumber = 0) {
        if (inCode != 0)
            row.push_back({inCode, inNumber});
    };
    // Every object: resizing, layer, localized and dynamic texts.
    if ((inShown & ILayoutEditor::kExtra_Resizing) != 0)
        add(VIFFResizingShield(inObject.GetResizing()));
    // The layer is stored from zero and shown from one.
    if ((inShown & ILayoutEditor::kExtra_Layer) != 0)
        add(443, inObject.GetLayer() + 1);
    if ((inShown & ILayoutEditor::kExtra_Localization) != 0 && inObject.IsLocalized())
        add(429);
    if ((inShown & ILayoutEditor::kExtra_DynamicField) != 0 && inObject.IsDynamicField())
        add(428);
    // Data-entry objects go on: method, help tip, entry order, entry
    // filter, style sheet.
    const auto* editable = dynamic_cast<const EditableObject*>(&inObject);
    // Other objects end their row here, since the fields read below belong to EditableObject.
    if (editable == nullptr)
        return row;
    if ((inShown & ILayoutEditor::kExtra_Method) != 0 && editable->fNumProc != 0)
        add(440);
    if ((inShown & ILayoutEditor::kExtra_HelpTip) != 0 && editable->fHelpTip && !editable->fHelpTip->IsEmpty())
        add(430);
    // The code follows the digit count, so the picture suits the number: order 12 has two digits
    // and gives 445, "badgesorder2.png".
    if ((inShown & ILayoutEditor::kExtra_EntryOrder) != 0 && inEntryOrder > 0)
        add(int16_t(443 + std::min(shld_Digits(inEntryOrder), 4)), inEntryOrder);
    if ((inShown & ILayoutEditor::kExtra_EntryFilter) != 0 && !editable->fEntryFilter.IsEmpty())
        add(442);
    if ((inShown & ILayoutEditor::kExtra_StyleSheet) != 0 && shld_StyleSheet(inObject) != -1)
        add(439);
    return row;
}

// Returns the size of the last shield drawn, width in the high 16 bits and height in the low 16,
// or 0 if none was drawn. A given origin is an offset that comes back moved past the row, so a
// later call can continue it.
uint32_t VIFFDrawShields(ovak::VGraphicContext& ioContext, const LayoutObject& inObject, const ILayoutEditor* inEditor,
                         const Rect& inBounds, Point* ioOrigin, int inEntryOrder)
{
    if (inEditor == nullptr)
        return 0;
    Point at = ioOrigin != nullptr ? *ioOrigin : Point{0, 0};
    uint32_t last = 0;
    for (const VIFFShield& shield : VIFFShieldsOf(inObject, inEditor->ExtraDescription(), inEntryOrder)) {
        // The row starts 12 pixels left of and above the object's corner.
        const Point corner{int16_t(inBounds.top + at.v - 12), int16_t(inBounds.left + at.h - 12)};
        last = ovak::VJsonLayoutObject::DrawExtraIcon(ioContext, shield.code, inBounds, corner, true);
        if (shield.number > 0) {
            // The layer or entry order number, white on its shield.
            const ovak::VRect box{double(corner.h), double(corner.v), double(last >> 16), double(last & 0xFFFF)};
            // Saving and restoring keeps the white text colour from leaking into later drawing.
            ioContext.SaveContext();
            ioContext.SetTextColor(ovak::VColor(255, 255, 255));
            ioContext.DrawTextBox(ovak::VString(std::to_string(shield.number).c_str()), box, ovak::AL_CENTER, false);
            (void)ioContext.RestoreContext();
        }
        at.h = int16_t(at.h + (last >> 16));
    }
    if (ioOrigin != nullptr)
        *ioOrigin = at;
    return last;
}

int VIFFPtInPoignee(const LayoutObject& inObject, const ILayoutEditor* inEditor, Point inPoint)
{
    if (inEditor == nullptr)
        return 0;
    // The conversion works in place on this local rectangle, so knob and point are compared in
    // screen coordinates.
    Rect onScreen = inObject.GetBounds();
    inEditor->FormToScreen(onScreen);
    return LayoutObject::sResizeKnob.HitTest(onScreen, inPoint);
}
