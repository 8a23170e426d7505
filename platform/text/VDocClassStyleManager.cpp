// The class styles of a document by target type and class name, and the
// default paragraph class a new manager starts with.
#include "platform/text/detail/VDocClassStyleManager.h"

namespace ovak {

// Keeps class styles in three lists, one for paragraphs, one for images and one shared by the
// other target types, and searches them in order by type and class name. StylesOf picks the list
// for lookup, replacement and removal alike. A pair of type and name occurs at most once, because
// styles are added through AddOrReplaceClassStyle. Changes to the lists move fStamp on.
VDocClassStyleManager::VDocClassStyleManager(VDocText* inDoc) : fDoc(inDoc)
{
    InitParaClassNormal();
}

void VDocClassStyleManager::InitParaClassNormal()
{
    // With false the pointer takes over the reference that new gives instead of adding one.
    VRefPtr<VDocClassStyle> normal(new VDocClassStyle(), false);
    normal->SetElementName(VString(kParaElementName));
    normal->SetTargetType(kDOC_NODE_TYPE_PARAGRAPH);
    normal->SetClass(VString(kParaClassNormal));
    AddOrReplaceClassStyle(normal.Get());
}

VDocClassStyleManager::Styles& VDocClassStyleManager::StylesOf(eDocNodeType inTarget)
{
    // Goes through the const overload to keep the choice in one place; casting back is sound
    // because this object is not const.
    return const_cast<Styles&>(static_cast<const VDocClassStyleManager*>(this)->StylesOf(inTarget));
}

const VDocClassStyleManager::Styles& VDocClassStyleManager::StylesOf(eDocNodeType inTarget) const
{
    if (inTarget == kDOC_NODE_TYPE_PARAGRAPH)
        return fParagraphStyles;
    if (inTarget == kDOC_NODE_TYPE_IMAGE)
        return fImageStyles;
    return fOtherStyles;
}

size_t VDocClassStyleManager::GetClassStyleCount(eDocNodeType inTarget) const
{
    if (inTarget == kDOC_NODE_TYPE_PARAGRAPH || inTarget == kDOC_NODE_TYPE_IMAGE)
        return StylesOf(inTarget).size();
    // The shared list mixes target types, so its size is no answer and the matches are counted.
    size_t count = 0;
    for (const auto& style : fOtherStyles) {
        if (style->GetTargetType() == inTarget)
            ++count;
    }
    return count;
}

VDocClassStyle* VDocClassStyleManager::RetainClassStyle(eDocNodeType inTarget, const VString& inClass) const
{
    for (const auto& style : StylesOf(inTarget)) {
        if (style->GetTargetType() == inTarget && style->GetClass().EqualToStringRaw(inClass))
            return style.Retain();
    }
    return nullptr;
}

VDocClassStyle* VDocClassStyleManager::RetainClassStyle(eDocNodeType inTarget, size_t inIndex) const
{
    size_t seen = 0;
    for (const auto& style : StylesOf(inTarget)) {
        // seen moves on only at styles of the asked type, so inIndex counts within that type.
        if (style->GetTargetType() == inTarget && seen++ == inIndex)
            return style.Retain();
    }
    return nullptr;
}

bool VDocClassStyleManager::AddOrReplaceClassStyle(VDocClassStyle* inStyle)
{
    if (inStyle == nullptr || inStyle->GetClass().IsEmpty())
        return false;
    Styles& styles = StylesOf(inStyle->GetTargetType());
    ++fStamp;
    for (auto& style : styles) {
        if (style->GetTargetType() == inStyle->GetTargetType() &&
            style->GetClass().EqualToStringRaw(inStyle->GetClass())) {
            // Replacing in place keeps the style's index.
            style = inStyle;
            return true;
        }
    }
    styles.emplace_back(inStyle);
    return true;
}

bool VDocClassStyleManager::RemoveClassStyle(eDocNodeType inTarget, const VString& inClass)
{
    Styles& styles = StylesOf(inTarget);
    for (auto it = styles.begin(); it != styles.end(); ++it) {
        if ((*it)->GetTargetType() == inTarget && (*it)->GetClass().EqualToStringRaw(inClass)) {
            styles.erase(it);
            ++fStamp;
            return true;
        }
    }
    return false;
}

}  // namespace ovak
