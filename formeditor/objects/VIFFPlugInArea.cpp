// A variable object of subtype 11 is a plug-in area: what its link with the
// plug-in is told of it (the variable, the look, the custom properties of
// its "DfPr" chunk, the form's page and table), and the extended
// properties' question and edit.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "designlists/VDesignLists.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "forms/binary/VIFFDescriptionBags.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/model/VLayoutObjectDrawingSpec.h"
#include "forms/model/VLayoutObjectFontSpec.h"
#include "forms/records/VFormRecords.h"
#include "plugins/V8ZPlugins.h"

namespace {

// Gate for the plug-in calls below: CanExtendedProp and EditPlugInProps refuse any other subtype
// before they gather facts.
constexpr int32_t kLplg_PlugInSubtype = 11;

// A legacy interprocess variable is named with the "<>" prefix.
bool lplg_IsInterprocess(const ovak::VString& inName)
{
    // The length is tested before the characters are read, and a bare "<>" with no name after it
    // does not count: "<>x" passes, "<>" does not.
    return inName.GetLength() > 2 && inName[0] == '<' && inName[1] == '>';
}

}   // namespace

// Gathers what the link needs from the variable and its host. The result borrows from this object:
// customData points into fCustomProps and fillLink captures this, so the facts must not outlive
// the object or a change of its custom properties. With no host, page and table are 0 and no style
// sheets are looked up.
ovak::VPluginAreaFacts VarObject::PlugInFacts(const VIFFLayoutContent* inHost) const
{
    ovak::VPluginAreaFacts facts;
    facts.areaKind = GetVarTexte();
    facts.variable = fVariable;
    facts.objectName = GetName();
    facts.bounds = GetBounds();
    facts.interprocess = lplg_IsInterprocess(fVariable);
    facts.page = inHost != nullptr ? inHost->GetCurrentPage() : int16_t(0);
    facts.table = inHost != nullptr ? inHost->GetFormTable() : int16_t(0);
    ovak::VLayoutObjectFontSpec font;
    // A variable without a font description is read through an empty bag, so the specification is
    // filled by the same path either way.
    ovak::binaryform::FontSpecFromBag(fDescriptions.font ? *fDescriptions.font : ovak::VValueBag(), font);
    // The font of the form's style sheets.
    ovak::VRefPtr<ovak::VStyleSheetManager> sheets;
    if (inHost != nullptr && inHost->GetDatabase() != nullptr)
        sheets = ovak::AdoptRef(ovak::VStyleSheetManager::RetainManager(inHost->GetDatabase()));
    // Must come before the font number, justification, size and face are read below, since they
    // are taken from the specification once the style sheet has been applied.
    font.ApplyStyleSheet(nullptr, sheets.Get(), false);
    facts.fontNumber = VOldFontUtils::GetQuickDrawFontNum(font.GetFontName());
    facts.justification = int16_t(font.GetJustification());
    facts.fontSize = uint8_t(font.GetSize() & 0xFF);
    facts.fontFace = uint8_t(font.GetFace() & 0xFF);
    ovak::VLayoutObjectDrawingSpec drawing;
    ovak::binaryform::DrawingSpecFromBag(fDescriptions.drawing ? *fDescriptions.drawing : ovak::VValueBag(), drawing);
    facts.lineColor = drawing.GetLineColor().To8ZLongColor();
    facts.fillColor = drawing.GetFillColor().To8ZLongColor();
    facts.look = GetLook();
    // Look 0 stands for no look of its own and takes the screen handler.
    facts.drawingHandler = GetLook() != 0 ? VI_Manager::GetHandler(GetLook()) : VI_Manager::GetScreenHandler();
    facts.draggable = fDraggable;
    facts.droppable = fDroppable;
    if (!fCustomProps.empty()) {
        facts.customData = fCustomProps.data();
        facts.customSize = int32_t(fCustomProps.size());
    }
    // The two specifications are captured by copy because they are locals here, while the other
    // values are read from the object when the link is filled.
    facts.fillLink = [this, font, drawing](lienobj& ioLink) {
        ioLink.font = font;
        ioLink.drawing = drawing;
        ioLink.spellCheck = fSpellCheck;
        // A null or empty action leaves the link's own action as it was.
        if (!fAction.IsNull() && !fAction.IsEmpty())
            ioLink.action = fAction;
        ioLink.methodID = fNumProc;
        ioLink.fixedPrintFrame = fPrintFrameFixed;
        ioLink.shortcutKey = fShortcutKey;
        ioLink.shortcutModifiers = uint8_t(fShortcutModifiers);
        ioLink.shortcutText = fShortcutText;
        // The event flags are split into two 32-bit words, low half first: flag bit 33 ends up as
        // bit 1 of word 1.
        ioLink.events.SetWord(0, uint32_t(fScriptFlags));
        ioLink.events.SetWord(1, uint32_t(fScriptFlags >> 32));
        if (fHelpTip)
            ioLink.tooltip = fHelpTip;
        ioLink.borderStyle = GetAppearance();
        ioLink.focusable = fFocusable ? 1 : 0;
        ioLink.hideFocusRing = fHideFocusRing ? 1 : 0;
    };
    return facts;
}

bool VarObject::NamesPlugInCommand() const
{
    const ovak::VString name = GetVarTexte();
    return !name.IsEmpty() && ovak::FindPluginCommandByName(name) > 0;
}

bool VarObject::CanExtendedProp(const VIFFLayoutContent* inHost) const
{
    // A variable whose subtype is no longer a plug-in area may still hold a link from before, so
    // the link is ended here, even though the method is const.
    if (fSubType != kLplg_PlugInSubtype) {
        fPlugIn.Kill();
        return false;
    }
    return fPlugIn.CanExtendedProp(PlugInFacts(inHost));
}

bool VarObject::EditPlugInProps(const VIFFLayoutContent* inHost)
{
    if (fSubType != kLplg_PlugInSubtype) {
        fPlugIn.Kill();
        return false;
    }
    // The edit fills a separate vector because the facts still point into fCustomProps during the
    // call. A false answer therefore leaves the stored properties unchanged.
    std::vector<uint8_t> bytes;
    if (!fPlugIn.EditProps(PlugInFacts(inHost), bytes))
        return false;
    // No bytes: no custom properties, and no "DfPr" chunk when saved.
    fCustomProps = std::move(bytes);
    return true;
}
