// The shared drawing steps of the editor's widgets.
#include "formeditor/widgets/VJsonWidgetDrawing.h"

#include "formeditor/VJSONFontSpec.h"
#include "formeditor/VJSONLayoutCommand.h"
#include "formeditor/VJsonLayoutObject.h"
#include "forms/drawing/VIObj.h"
#include "platform/graphics/VGraphicContext.h"

namespace ovak {
namespace widgetdrawing {

void SetFont(const VJsonLayoutObject& inObject, VIObj& ioObj)
{
    const VJSONFontSpec* spec = inObject.GetJSONFontSpec();
    if (spec == nullptr || !spec->HasFamily())
        return;
    ioObj.fFontName = spec->Get_FontFamilly();
    ioObj.fFontSize = int16_t(spec->IsFontSizeDefined() ? spec->Get_FontSize() : 12);
    ioObj.fFontFace = int16_t(spec->GetVFontFace());
    ioObj.fAutomaticFont = false;
    ioObj.fHasFont = true;
}

void DrawClipped(VGraphicContext& ioContext, VIObj& ioObj)
{
    VRect bounds;
    ioObj.VIGetBackgroundBounds(&ioContext, bounds);
    ioContext.SaveContext();
    if (bounds.width > 0 && bounds.height > 0)
        ioContext.ClipRect(bounds);
    ioObj.VIDraw(&ioContext, 1);
    (void)ioContext.RestoreContext();
}

bool SetVariableDataSource(_VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString>& ioSlot,
                           VJSONFormPropsAccessor& ioAccessor, VJSONLayoutCommand& ioCommand)
{
    using Formula = _VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString>;
    const VString previous = ioSlot.Get();
    const bool wasDefault = ioSlot.IsDefault();
    ioSlot.Set(ioCommand, ioAccessor);
    if (ioCommand.GetError() == 0 && ioSlot.GetFormulaKind() == Formula::kFormula_Variable)
        return true;
    if (wasDefault)
        ioSlot.Default(ioAccessor);
    else if (!ioSlot.Get().EqualToStringRaw(previous))
        ioSlot.Set(previous, ioAccessor, nullptr);
    ioCommand.SetString(previous, true);
    ioCommand.SetError(1);
    return false;
}

}   // namespace widgetdrawing
}   // namespace ovak
