// The shared drawing steps of the editor's widgets.
#include "formeditor/widgets/detail/VJsonWidgetDrawing.h"

#include "formeditor/detail/VJSONFontSpec.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/VJsonLayoutObject.h"
#include "forms/drawing/VIObj.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VPictureData.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <fstream>
#include <iterator>
#include <vector>

#include "project/V8ZProductFolders.h"
#include "forms/model/VJSONForm.h"
#include "forms/objects/VFormObject_PictureControls.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/core/VFilePath.h"

namespace ovak {
namespace widgetdrawing {

// Small drawing and loading helpers shared by the form editor's widgets. The drawing ones work on
// a VGraphicContext, and those that clip or paint over an area save the context first and restore
// it last, so a clip never outlives the call. SetFont and DrawClipped form a pair around a VIObj,
// the first filling in its font and the second painting it. The rest read event flags, fit a
// picture's first grid cell to an object, and set a data source that must be a plain variable.
void SetFont(const VJsonLayoutObject& inObject, VIObj& ioObj)
{
    const VJSONFontSpec* spec = inObject.GetJSONFontSpec();
    if (spec == nullptr || !spec->HasFamily())
        return;
    ioObj.fFontName = spec->Get_FontFamilly();
    // A font that has a family but no size is drawn at 12.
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
    // With empty bounds the clip is skipped and the object is still drawn, limited only by the
    // clip already in force.
    if (bounds.width > 0 && bounds.height > 0)
        ioContext.ClipRect(bounds);
    ioObj.VIDraw(&ioContext, 1);
    (void)ioContext.RestoreContext();
}

void DrawHiddenFrame(VGraphicContext& ioContext, const VRect& inRect)
{
    // Nothing is saved here, so the black colour, the width of 1 and the dotted pattern stay set
    // in the context after the return.
    ioContext.SetLineColor(VColor(0, 0, 0));
    ioContext.SetLineWidth(1);
    (void)ioContext.SetLineStdPattern(VGraphicContext::kLineStdPatternDotted2);
    ioContext.FrameRect(inRect);
}

void DrawObjectWithPicture(VGraphicContext& ioContext, const VRect& inRect, const VString& inPicture,
                           const VString& inCaption)
{
    ioContext.SaveContext();
    ioContext.SetFillColor(VColor(255, 255, 255));
    ioContext.FillRect(inRect);
    VFilePath resources;
    if (!inPicture.IsEmpty() && GetToolboxFolderPath(FourCC("RSRC"), resources)) {
        const VFilePath file(resources, inPicture);
        std::ifstream in(file.GetPath().ToStdString(), std::ios::binary);
        // A file that can't be opened gives an empty vector, and the picture is then skipped while
        // the white ground and the caption are still drawn.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        VRefPtr<VPictureData> picture;
        if (!bytes.empty() && VPictureData::Create(bytes.data(), bytes.size(), VString("png"), picture) == VE_OK &&
            picture.Get() != nullptr) {
            // At its own size when it fits, else fitted; centred.
            const double w = picture->GetWidth(), h = picture->GetHeight();
            // The 1.0 in the minimum keeps a small picture from being enlarged. A 200 by 50
            // picture in a 100 by 50 box gives min(1, 0.5, 1) = 0.5, so it is drawn at 100 by 25
            // and starts 12.5 below the top. A picture without width or height gets 0 and is not
            // drawn, which also avoids the division.
            const double scale = w > 0 && h > 0 ? std::min({1.0, inRect.width / w, inRect.height / h}) : 0;
            if (scale > 0) {
                const VRect dest{inRect.x + (inRect.width - w * scale) / 2, inRect.y + (inRect.height - h * scale) / 2,
                                 w * scale, h * scale};
                picture->Draw(ioContext, dest, nullptr);
            }
        }
    }
    // Drawn after the picture, so the caption lies on top of it.
    if (!inCaption.IsEmpty()) {
        ioContext.SetTextColor(VColor(0, 0, 0));
        ioContext.DrawTextBox(inCaption, inRect, AL_CENTER, true, AL_RIGHT);
    }
    (void)ioContext.RestoreContext();
}

void LoadEvents(VJSONLayoutProp_ScriptFlags& ioSlot, VJSONFormPropsAccessor& ioAccessor)
{
    ioSlot.Load(ioAccessor);
    // The defaults of a type live as long as the application's defaults:
    // their flags are kept with a reference to them.
    static std::mutex sMutex;
    // The key is an address, so the reference in the entry matters: while it is held, no other
    // object can be created at that address and pick up these flags. Entries are never removed,
    // and flags read once are not read again if the defaults change.
    static std::map<const VJSONObject*, std::pair<VRefPtr<const VJSONObject>, VBitField<64>>> sFlags;
    const VJSONObject* defaults = ioAccessor.GetDefaults();
    VBitField<64> flags;
    if (defaults != nullptr) {
        std::lock_guard<std::mutex> guard(sMutex);
        auto it = sFlags.find(defaults);
        if (it == sFlags.end()) {
            (void)VJSONForm::GetScriptFlags(defaults, flags);
            sFlags.emplace(defaults, std::make_pair(VRefPtr<const VJSONObject>(defaults), flags));
        } else {
            flags = it->second.second;
        }
    }
    // Runs without defaults too; the slot then gets an empty flag set.
    ioSlot.SetDefaultFlags(flags);
}

void DrawFirstFrame(VGraphicContext& ioContext, const V8ZPictureProxy& inPicture, const VRect& inObject,
                    int32_t inColumns, int32_t inRows)
{
    const VRect picture{0, 0, double(inPicture.GetWidth()), double(inPicture.GetHeight())};
    VRect cell;
    if (picture.width <= 0 || picture.height <= 0 ||
        !FindRect4ItemInGrid(picture, 1, int16_t(std::clamp(inColumns, 0, 32767)),
                             int16_t(std::clamp(inRows, 0, 32767)), 0, 0, cell))
        return;
    const int cellHeight = int(cell.height), cellWidth = int(cell.width);
    // Sizes are cut to whole numbers before dividing, and a cell thinner than one pixel divides by
    // 1 instead of 0.
    const double sy = double(int(inObject.height)) / (cellHeight != 0 ? cellHeight : 1);
    const double sx = double(int(inObject.width)) / (cellWidth != 0 ? cellWidth : 1);
    // The whole picture is scaled so that the cell covers the object, and the clip hides the other
    // cells. With a 200 by 100 picture, a 50 by 50 cell at 0,0 and a 100 by 100 object, both
    // factors are 2 and the picture is laid out at 400 by 200 from the object's corner.
    const VRect dest{inObject.x - cell.x * sx, inObject.y - cell.y * sy, picture.width * sx, picture.height * sy};
    ioContext.SaveContext();
    ioContext.ClipRect(inObject);
    inPicture.Draw(ioContext, dest, false);
    (void)ioContext.RestoreContext();
}

void FrameBestSize(const V8ZPictureProxy& inPicture, int32_t inColumns, int32_t inRows, short& ioWidth, short& ioHeight)
{
    const int32_t width = inPicture.GetWidth(), height = inPicture.GetHeight();
    // On an empty picture or grid the caller's width and height keep the values they came in with.
    if (width == 0 || height == 0 || inColumns <= 0 || inRows <= 0)
        return;
    int32_t w = width / inColumns, h = height / inRows;
    if (w % inColumns == 1)
        ++w;
    if (h % inRows == 1)
        ++h;
    ioWidth = short(std::min(w, 32767));
    ioHeight = short(std::min(h, 32767));
}

bool SetVariableDataSource(_VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString>& ioSlot,
                           VJSONFormPropsAccessor& ioAccessor, VJSONLayoutCommand& ioCommand)
{
    using Formula = _VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString>;
    // Copied before Set, because the slot has to be put back if the new text is refused.
    const VString previous = ioSlot.Get();
    const bool wasDefault = ioSlot.IsDefault();
    ioSlot.Set(ioCommand, ioAccessor);
    if (ioCommand.GetError() == 0 && ioSlot.GetFormulaKind() == Formula::kFormula_Variable)
        return true;
    // A slot that was at its default goes back through Default, not through Set with the old text,
    // so it counts as default again.
    if (wasDefault)
        ioSlot.Default(ioAccessor);
    else if (!ioSlot.Get().EqualToStringRaw(previous))
        ioSlot.Set(previous, ioAccessor, nullptr);
    // The command carries the old text back to its sender, together with error 1.
    ioCommand.SetString(previous, true);
    ioCommand.SetError(1);
    return false;
}

}   // namespace widgetdrawing
}   // namespace ovak
