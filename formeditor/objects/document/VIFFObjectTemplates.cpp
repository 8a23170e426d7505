// The object templates of binary forms, their "Tmpl" form and their place
// in the preferences.
#include "formeditor/objects/document/detail/VIFFObjectTemplates.h"

#include <array>
#include <memory>
#include <string>

#include "prefs/V8ZIUPrefsKeys.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/VLayoutWrite.h"
#include "formeditor/objects/VLayoutTabulon.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "platform/core/VBase64Coder.h"
#include "platform/mac/IFFChunks.h"
#include "toolbox/tasks/VPreferences.h"

namespace {

// Keeps one model object per class of form object and lays its settings over other objects of that
// class. SlotOf maps an object to an index in one process-wide array of owned objects, which the
// other methods fill, read or walk. UseAsTemplate and Read put objects there, and ApplyTemplate
// copies from them. Store takes the "Tmpl" bytes of Write to the preferences as Base64 text, and
// Load comes back the same way through Read. The slot also vouches for the class, so a template
// and its target must have the same one.
constexpr int kTmpl_FirstVariable = 9, kTmpl_LastSubtype = 32;

// The static is built on the first call and lives until the process ends. A null pointer means
// that the class has no template, and replacing a slot deletes the object it owned.
std::array<std::unique_ptr<LayoutObject>, VIFFObjectTemplates::kSlots>& tmpl_Slots()
{
    static std::array<std::unique_ptr<LayoutObject>, VIFFObjectTemplates::kSlots> sSlots;
    return sSlots;
}

// A clone and not a second reference, so that a later change to one object's description cannot
// reach the other's.
ovak::VRefPtr<ovak::VValueBag> tmpl_CopyBag(const ovak::VRefPtr<ovak::VValueBag>& inBag)
{
    return inBag ? ovak::AdoptRef(inBag->Clone()) : ovak::VRefPtr<ovak::VValueBag>();
}

// What an editable object takes of its class's template: the display
// format and the entry and display switches, never its data source,
// method or texts.
void tmpl_ApplyEditable(EditableObject& ioObject, const EditableObject& inTemplate)
{
    ioObject.fFormat = inTemplate.fFormat;
    ioObject.fSpellCheck = inTemplate.fSpellCheck;
    ioObject.fPrintFrameFixed = inTemplate.fPrintFrameFixed;
    ioObject.fFocusable = inTemplate.fFocusable;
    ioObject.fFlag248 = inTemplate.fFlag248;
    ioObject.fDraggable = inTemplate.fDraggable;
    ioObject.fDroppable = inTemplate.fDroppable;
    ioObject.fHideFocusRing = inTemplate.fHideFocusRing;
    ioObject.fVerticalScrollBar = inTemplate.fVerticalScrollBar;
    ioObject.fHorizontalScrollBar = inTemplate.fHorizontalScrollBar;
    ioObject.fTransparent = inTemplate.fTransparent;
    ioObject.fStyledText = inTemplate.fStyledText;
    ioObject.fContextMenu = inTemplate.fContextMenu;
    ioObject.fAutoDrop = inTemplate.fAutoDrop;
    ioObject.fAutoDrag = inTemplate.fAutoDrag;
    ioObject.fWordWrap = inTemplate.fWordWrap;
    ioObject.fMultiline = inTemplate.fMultiline;
    ioObject.fFocusableText = inTemplate.fFocusableText;
    ioObject.fShowSelection = inTemplate.fShowSelection;
    ioObject.fTextAngle = inTemplate.fTextAngle;
}

// The settings of the object's own class.
void tmpl_ApplyClass(LayoutObject& ioObject, const LayoutObject& inTemplate)
{
    // Only the object is tested here; the template is cast unchecked. That holds because
    // ApplyTemplate compares the slots first, and a new caller has to do the same. A class without
    // a branch gets the base settings only.
    if (auto* text = dynamic_cast<TextObject*>(&ioObject)) {
        const auto& t = static_cast<const TextObject&>(inTemplate);
        text->SetRotation(t.GetRotation());
        text->SetTransparent(t.IsTransparent());
    } else if (auto* matrix = dynamic_cast<MatrixObject*>(&ioObject)) {
        const auto& t = static_cast<const MatrixObject&>(inTemplate);
        (void)matrix->SetCount(353, t.GetColumns());
        (void)matrix->SetCount(354, t.GetRows());
    } else if (auto* image = dynamic_cast<ImageObject*>(&ioObject)) {
        const auto& t = static_cast<const ImageObject&>(inTemplate);
        image->SetTransparent(t.IsTransparent());
        image->SetDisplayFormat(t.GetDisplayFormat());
        image->SetMirror(t.GetMirror());
    } else if (auto* var = dynamic_cast<VarObject*>(&ioObject)) {
        const auto& t = static_cast<const VarObject&>(inTemplate);
        tmpl_ApplyEditable(*var, t);
        var->fNoScrollBars = t.fNoScrollBars;
        var->fThreeStates = t.fThreeStates;
        var->fMirrorPicture = t.fMirrorPicture;
        var->fMemorizeValue = t.fMemorizeValue;
    } else if (auto* field = dynamic_cast<FieldObject*>(&ioObject)) {
        const auto& t = static_cast<const FieldObject&>(inTemplate);
        tmpl_ApplyEditable(*field, t);
        field->fMirrorPicture = t.fMirrorPicture;
    } else if (auto* subform = dynamic_cast<SubformObject*>(&ioObject)) {
        const auto& t = static_cast<const SubformObject&>(inTemplate);
        subform->fSubformFlags = t.fSubformFlags;
        subform->fAutoSize = t.fAutoSize;
        subform->fSelectionMode = t.fSelectionMode;
        subform->fVertical = t.fVertical;
    } else if (auto* area = dynamic_cast<VLayoutTabulon*>(&ioObject)) {
        const auto& t = static_cast<const VLayoutTabulon&>(inTemplate);
        tmpl_ApplyEditable(*area, t);
        area->SetVarName(t.GetVarName());
        area->SetUserInterface(t.GetUserInterface());
        area->SetFormulaBar(t.HasFormulaBar());
    } else if (auto* write = dynamic_cast<VLayoutWrite*>(&ioObject)) {
        // The switches shared by editable objects go first, so where the two overlap the class's
        // own ApplyTemplate has the last word.
        tmpl_ApplyEditable(*write, static_cast<const VLayoutWrite&>(inTemplate));
        write->ApplyTemplate(static_cast<const VLayoutWrite&>(inTemplate));
    } else if (auto* web = dynamic_cast<VLayoutWebView*>(&ioObject)) {
        const auto& t = static_cast<const VLayoutWebView&>(inTemplate);
        web->fEngine = t.fEngine;
        web->fContextMenu = t.fContextMenu;
    }
}

}   // namespace

// The first test that fits decides, so the order matters for an object that would pass several.
// The result is -1 for groups, kept chunks and whatever matches nothing, and it must be tested
// before it is used as an index. The numbers are not written with the templates: Read works them
// out again from the objects.
int VIFFObjectTemplates::SlotOf(const LayoutObject& inObject)
{
    if (inObject.IsGroup() || dynamic_cast<const VIFFKeptChunks*>(&inObject) != nullptr)
        return -1;
    if (dynamic_cast<const MatrixObject*>(&inObject) != nullptr)
        return 0;
    if (dynamic_cast<const ImageObject*>(&inObject) != nullptr)
        return 5;
    if (dynamic_cast<const GroupBoxObj*>(&inObject) != nullptr)
        return 7;
    if (dynamic_cast<const TextObject*>(&inObject) != nullptr)
        return 6;
    // Subtypes 0 to 32 fill slots 9 to 41: subtype 3 gives 9 + 3 = 12. Subtype 33 would give 42
    // and mix variables with fields, so anything out of range has no slot.
    if (const auto* var = dynamic_cast<const VarObject*>(&inObject))
        return var->fSubType >= 0 && var->fSubType <= kTmpl_LastSubtype ? kTmpl_FirstVariable + var->fSubType : -1;
    if (dynamic_cast<const VLayoutTabulon*>(&inObject) != nullptr)
        return 45;
    if (dynamic_cast<const VLayoutWrite*>(&inObject) != nullptr)
        return 44;
    if (dynamic_cast<const VLayoutWebView*>(&inObject) != nullptr)
        return 43;
    if (dynamic_cast<const FieldObject*>(&inObject) != nullptr)
        return 42;
    if (dynamic_cast<const SubformObject*>(&inObject) != nullptr)
        return 8;
    // Objects that no class test has caught are told apart by type number. Slots do not follow the
    // types: type 6 has slot 3 and type 4 has slot 4.
    switch (inObject.GetObjectType()) {
        case 2:
            return 1;
        case 3:
            return 2;
        case 6:
            return 3;
        case 4:
            return 4;
        default:
            return -1;
    }
}

// Stores a copy, so the object itself stays with its form. When the result is false, the former
// template is still in place.
bool VIFFObjectTemplates::UseAsTemplate(const LayoutObject& inObject)
{
    const int slot = SlotOf(inObject);
    if (slot < 0)
        return false;
    LayoutObject* copy = VIFFLayoutContent::CopyObjects({const_cast<LayoutObject*>(&inObject)});
    if (copy == nullptr)
        return false;
    // A slot owns a single object. Whatever follows the first copy is deleted before the link is
    // cut, since nothing would point to it afterwards.
    VIFFDeleteChain(copy->GetNextObject());
    copy->SetNextObject(nullptr);
    copy->DeselectObject();
    // A template runs no method.
    if (auto* editable = dynamic_cast<EditableObject*>(copy))
        editable->fNumProc = 0;
    tmpl_Slots()[size_t(slot)].reset(copy);
    return true;
}

// The pointer is borrowed: it ends when the slot is filled again or cleared. It is null for an
// object without a slot and for an empty slot.
const LayoutObject* VIFFObjectTemplates::GetTemplate(const LayoutObject& inObject)
{
    const int slot = SlotOf(inObject);
    return slot < 0 ? nullptr : tmpl_Slots()[size_t(slot)].get();
}

void VIFFObjectTemplates::ApplyTemplate(LayoutObject& ioObject, const LayoutObject* inTemplate,
                                        VIFFLayoutContent* ioDocument)
{
    const LayoutObject* t = inTemplate != nullptr ? inTemplate : GetTemplate(ioObject);
    // Different slots must stop here, because tmpl_ApplyClass casts the template without a test.
    // The last condition catches two objects without a slot, which would compare equal at -1.
    if (t == nullptr || SlotOf(*t) != SlotOf(ioObject) || SlotOf(ioObject) < 0)
        return;
    // The base settings: the template's size at the object's own corner.
    const Rect& own = ioObject.GetBounds();
    // An object at top 100, left 20 with a template 30 high and 80 wide gets bottom 130 and right
    // 100.
    ioObject.SetBounds(Rect{own.top, own.left, int16_t(own.top + t->GetHeight()), int16_t(own.left + t->GetWidth())});
    ioObject.SetLook(t->GetLook());
    ioObject.SetAppearance(t->GetAppearance());
    ioObject.SetResizing(t->GetResizing());
    ioObject.SetListRowVisibility(t->GetListRowVisibility());
    ioObject.SetInvisible(t->IsInvisible());
    // An object can be its own template. Taking its themes away first would then leave the second
    // loop nothing to allow.
    if (t != &ioObject) {
        CThemesEditable& themes = ioObject.GetThemes();
        // The loop runs over a copy of the list, since AllowEdition may change the list itself.
        for (int32_t id : std::vector<int32_t>(themes.GetEditableThemes()))
            themes.AllowEdition(id, false);
        for (int32_t id : const_cast<LayoutObject*>(t)->GetThemes().GetEditableThemes())
            themes.AllowEdition(id, true);
    }
    // The drawing and font descriptions, as copies of the template's.
    const VIFFDescriptions* from = VIFFDescriptionsOf(const_cast<LayoutObject*>(t));
    if (VIFFDescriptions* to = VIFFDescriptionsOf(&ioObject); to != nullptr && from != nullptr && to != from) {
        // A description that the template lacks leaves the object's own in force.
        if (from->drawing)
            to->drawing = tmpl_CopyBag(from->drawing);
        if (from->font)
            to->font = tmpl_CopyBag(from->font);
    }
    tmpl_ApplyClass(ioObject, *t);
    if (ioDocument != nullptr) {
        ovak::VString name = ioObject.GetName();
        ioDocument->AcceptObjectName(name, &ioObject);
    }
}

void VIFFObjectTemplates::Clear()
{
    for (auto& slot : tmpl_Slots())
        slot.reset();
}

bool VIFFObjectTemplates::IsEmpty()
{
    for (const auto& slot : tmpl_Slots())
        if (slot)
            return false;
    return true;
}

int32_t VIFFObjectTemplates::Write(std::vector<uint8_t>& outBytes)
{
    // Borrowed pointers in slot order; the slots go on owning the objects.
    std::vector<LayoutObject*> objects;
    for (const auto& slot : tmpl_Slots())
        if (slot)
            objects.push_back(slot.get());
    return VIFFPackObjectForm(objects, IFF_MakeID("Tmpl"), outBytes);
}

int32_t VIFFObjectTemplates::Read(const uint8_t* inData, size_t inSize)
{
    // Objects are gathered here first, so data that fails halfway leaves the present templates
    // alone and what was read is freed.
    std::vector<std::unique_ptr<LayoutObject>> read;
    const int32_t err = VIFFReadObjectForm(inData, inSize, IFF_MakeID("Tmpl"), [&read](LayoutObject* inObject) {
        if (SlotOf(*inObject) < 0)
            VIFFDeleteChain(inObject);   // chunks of other classes are skipped
        else
            read.emplace_back(inObject);
    });
    if (err != kIFFOkay)
        return err;
    // The last of a class read is its template.
    Clear();
    // No test for -1 is needed, as the callback kept only objects with a slot. A class that the
    // data lacks ends without a template, because all slots have just been emptied.
    for (auto& object : read) {
        const int slot = SlotOf(*object);
        tmpl_Slots()[size_t(slot)] = std::move(object);
    }
    return kIFFOkay;
}

bool VIFFObjectTemplates::Store(ovak::VPreferences& ioPreferences)
{
    std::vector<uint8_t> bytes;
    if (Write(bytes) != kIFFOkay)
        return false;
    const std::string text =
        ovak::vBase64Encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // Base64 text has no zero byte, so it passes whole through a C string, which the packed bytes
    // might not.
    ioPreferences.SetValue(ovak::IUPrefs::LayoutEditor::objects_template, ovak::VString(text.c_str()));
    ioPreferences.TellPrefsHaveChanged();
    return true;
}

// The templates in memory change only when the preference is there, decodes and is read to the end
// without error; otherwise they stay and the result is false.
bool VIFFObjectTemplates::Load(const ovak::VPreferences& inPreferences)
{
    ovak::VString text;
    if (!inPreferences.GetValue(ovak::IUPrefs::LayoutEditor::objects_template, text) || text.IsEmpty())
        return false;
    std::string bytes;
    if (!ovak::vBase64Decode(text.ToStdString(), bytes))
        return false;
    return Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) == kIFFOkay;
}
