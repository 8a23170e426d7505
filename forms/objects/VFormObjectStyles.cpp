// Colours and fonts of running form objects, each kind its own way.
#include "forms/objects/detail/VFormObjectStyles.h"

#include <algorithm>
#include <vector>

#include "forms/model/V8ZColor.h"
#include "forms/model/VLayoutObjectDrawingSpec.h"
#include "forms/model/VLayoutObjectFontSpec.h"
#include "forms/objects/VFormObject_Shape.h"
#include "forms/objects/detail/VFormObject_StaticText.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/objects/framed/VFormObject_Tree.h"
#include "forms/records/VFormRecords.h"
#include "platform/graphics/VFont.h"

using namespace ovak;

VLayoutObjectDrawingSpec* GetObjectDrawingSpec(VFormObject_runtime& inObject)
{
    obj* record = inObject.GetRecord() != nullptr ? *inObject.GetRecord() : nullptr;
    if (auto* r = dynamic_cast<lienobj*>(record))
        return &r->drawing;
    if (auto* r = dynamic_cast<texte*>(record))
        return &r->drawing;
    if (auto* r = dynamic_cast<groupobj*>(record))
        return &r->drawing;
    if (auto* r = dynamic_cast<rectobj*>(record))
        return &r->drawing;
    if (auto* r = dynamic_cast<pcplugin*>(record))
        return &r->drawing;
    return nullptr;
}

VLayoutObjectFontSpec* GetObjectFontSpec(VFormObject_runtime& inObject)
{
    obj* record = inObject.GetRecord() != nullptr ? *inObject.GetRecord() : nullptr;
    if (auto* r = dynamic_cast<lienobj*>(record))
        return &r->font;
    if (auto* r = dynamic_cast<texte*>(record))
        return &r->font;
    if (auto* r = dynamic_cast<groupobj*>(record))
        return &r->font;
    return nullptr;
}

// Shapes, labels and group boxes apply the colours their own way (a
// transparent fill stops filling).
void SetObjectColors(VFormObject_runtime& ioObject, const V8ZColor& inFore, const V8ZColor& inBack)
{
    if (auto* shape = dynamic_cast<VFormObject_Shape*>(&ioObject)) {
        shape->SetColors(inFore, inBack);
        return;
    }
    if (auto* label = dynamic_cast<VFormObject_StaticText*>(&ioObject)) {
        label->SetColors(inFore, inBack);
        return;
    }
    if (auto* group = dynamic_cast<VFormObject_GroupBox*>(&ioObject)) {
        group->SetColors(inFore, inBack);
        return;
    }
    VLayoutObjectDrawingSpec* spec = GetObjectDrawingSpec(ioObject);
    if (spec == nullptr)
        return;
    const auto store = [&] {
        if (inFore.GetKind() != V8ZColor::kKind_NotGiven)
            spec->SetLineColor(inFore);
        if (inBack.GetKind() != V8ZColor::kKind_NotGiven)
            spec->SetFillColor(inBack);
    };
    // A styled text takes the new colours over its whole text.
    if (auto* styled = dynamic_cast<VFormObject_TextEdit_MultiStyle*>(&ioObject))
        styled->ChangeDefaultStyle(store, true);
    else
        store();
    // A hierarchical list passes its colours on to its rows.
    if (auto* tree = dynamic_cast<VFormObject_Tree*>(&ioObject))
        tree->SetPropertiesToControl();
    // A text entry's view shows the new colours at once.
    if (auto* text = dynamic_cast<VFormObject_TextEdit*>(&ioObject))
        text->DoColorsChanged();
    ioObject.RequestInval();
}

void ChangeObjectFont(VFormObject_runtime& ioObject, const std::function<void(VLayoutObjectFontSpec&)>& inChange)
{
    VLayoutObjectFontSpec* font = GetObjectFontSpec(ioObject);
    if (font == nullptr)
        return;
    // A styled text follows the new default where it has no style of its
    // own.
    if (auto* styled = dynamic_cast<VFormObject_TextEdit_MultiStyle*>(&ioObject))
        styled->ChangeDefaultStyle([&] { inChange(*font); }, false);
    else
        inChange(*font);
    // A hierarchical list draws its rows in the new font.
    if (auto* tree = dynamic_cast<VFormObject_Tree*>(&ioObject))
        tree->SetPropertiesToControl();
    // A text entry's views take the font (and its line height).
    if (auto* text = dynamic_cast<VFormObject_TextEdit*>(&ioObject))
        text->DoFontChanged();
    ioObject.RequestInval();
}

bool IsKnownFontName(const VString& inName)
{
    if (inName.EqualToStringRaw(VString("%password")) || inName.EqualToString(VFontMgr::GetStdFontName(), false))
        return true;
    std::vector<VString> names;
    VFontMgr::GetFontNameList(names);
    return std::any_of(names.begin(), names.end(), [&](const VString& n) { return n.EqualToString(inName, false); });
}

void SetObjectFont(VFormObject_runtime& ioObject, const VString& inName, int16_t inSize, int16_t inStyle)
{
    const bool withName = !inName.IsEmpty() && IsKnownFontName(inName);
    if (!withName && inSize <= 0 && inStyle < 0)
        return;
    ChangeObjectFont(ioObject, [&](VLayoutObjectFontSpec& f) {
        if (withName)
            f.SetFontName(inName);
        if (inSize > 0)
            f.SetSize(inSize);
        if (inStyle >= 0)
            f.SetFace(int16_t(inStyle & 0xFF));
    });
}
