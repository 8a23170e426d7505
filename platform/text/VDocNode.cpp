// The document nodes: identifiers from one counter, the shared property
// tables built once, the counted children and the document's search of its
// nodes by identifier; the property values and dimensions.
#include "platform/text/VDocNode.h"

#include <cctype>
#include <string>

#include "platform/text/VDocText.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace ovak {

namespace {

std::atomic<uint32_t> sNextNodeNumber{1};

struct PropertyTables {
    std::map<eDocProperty, VString> fNames;
    // CSS names are matched without regard to case.
    std::vector<std::pair<VString, eDocProperty>> fByName;
};

std::once_flag sTablesOnce;
PropertyTables* sTables = nullptr;

VString MakeNodeID()
{
    VString id("Z8ID_");
    id.AppendLong(int32_t(sNextNodeNumber.fetch_add(1, std::memory_order_relaxed)));
    return id;
}

}  // namespace

void VDocNode::Init()
{
    std::call_once(sTablesOnce, [] {
        static PropertyTables tables;
        static const std::pair<eDocProperty, const char*> kNames[] = {
            {kDOC_PROP_FONT_FAMILY, "font-family"},
            {kDOC_PROP_FONT_SIZE, "font-size"},
            {kDOC_PROP_FONT_WEIGHT, "font-weight"},
            {kDOC_PROP_FONT_STYLE, "font-style"},
            {kDOC_PROP_TEXT_DECORATION, "text-decoration"},
            {kDOC_PROP_COLOR, "color"},
            {kDOC_PROP_BACKGROUND_COLOR, "background-color"},
            {kDOC_PROP_TEXT_ALIGN, "text-align"},
            {kDOC_PROP_MARGIN, "margin"},
            {kDOC_PROP_PADDING, "padding"},
            {kDOC_PROP_WIDTH, "width"},
            {kDOC_PROP_HEIGHT, "height"},
            {kDOC_PROP_IMAGE_SOURCE, "src"},
            {kDOC_PROP_IMAGE_ANCHOR, "8z-anchor"},
            {kDOC_PROP_LEFT, "left"},
            {kDOC_PROP_TOP, "top"},
            {kDOC_PROP_PAGE_ORIENTATION, "8z-page-orientation"},
            {kDOC_PROP_DATE_CREATION, "8z-date-creation"},
            {kDOC_PROP_DATE_MODIFICATION, "8z-date-modification"},
            {kDOC_PROP_USER_UNIT, "8z-user-unit"},
            {kDOC_PROP_VERTICAL_ALIGN, "vertical-align"},
            {kDOC_PROP_SECTION_NAME, "8z-section-name"},
            {kDOC_PROP_PAGE_MARGIN, "8z-page-margin"},
            {kDOC_PROP_BORDER_WIDTH, "border-width"},
            {kDOC_PROP_BORDER_STYLE, "border-style"},
            {kDOC_PROP_BORDER_COLOR, "border-color"},
            {kDOC_PROP_BORDER_RADIUS, "border-radius"},
            {kDOC_PROP_BOX_BACKGROUND_COLOR, "8z-box-background-color"},
            {kDOC_PROP_BACKGROUND_IMAGE, "background-image"},
            {kDOC_PROP_BACKGROUND_POSITION, "background-position"},
            {kDOC_PROP_BACKGROUND_REPEAT, "background-repeat"},
            {kDOC_PROP_BACKGROUND_CLIP, "background-clip"},
            {kDOC_PROP_BACKGROUND_ORIGIN, "background-origin"},
            {kDOC_PROP_BACKGROUND_SIZE, "background-size"},
            {kDOC_PROP_MIN_WIDTH, "min-width"},
            {kDOC_PROP_MIN_HEIGHT, "min-height"},
            {kDOC_PROP_LINE_HEIGHT, "line-height"},
            {kDOC_PROP_TEXT_INDENT, "text-indent"},
            {kDOC_PROP_DIRECTION, "direction"},
            {kDOC_PROP_LIST_STYLE_TYPE, "list-style-type"},
            {kDOC_PROP_LIST_STYLE_IMAGE, "list-style-image"},
            {kDOC_PROP_LIST_START, "8z-list-start"},
            {kDOC_PROP_BOX_VERTICAL_ALIGN, "8z-vertical-align"},
            {kDOC_PROP_PAGE_BREAK_INSIDE, "page-break-inside"},
            {kDOC_PROP_WIDOWS_ORPHANS, "8z-widows-orphans"},
            {kDOC_PROP_BOX_WIDTH, "8z-box-width"},
            {kDOC_PROP_TEXT_EXTENSION, "8z-text-extension"},
            {kDOC_PROP_TAB_STOP_OFFSET, "8z-tab-stop-offset"},
            {kDOC_PROP_TAB_STOP_TYPE, "8z-tab-stop-type"},
            {kDOC_PROP_COLUMN_COUNT, "column-count"},
            {kDOC_PROP_COLUMN_GAP, "column-gap"},
            {kDOC_PROP_COLUMN_RULE_STYLE, "column-rule-style"},
            {kDOC_PROP_COLUMN_RULE_COLOR, "column-rule-color"},
            {kDOC_PROP_COLUMN_RULE_WIDTH, "column-rule-width"},
            {kDOC_PROP_IMAGE_ALT_TEXT, "8z-alt-text"},
            {kDOC_PROP_NEW_PARA_CLASS, "8z-new-para-class"},
            {kDOC_PROP_ANCHOR_PAGE, "8z-anchor-page"},
            {kDOC_PROP_ANCHOR_ORIGIN, "8z-anchor-origin"},
            {kDOC_PROP_ANCHOR_HALIGN, "8z-anchor-halign"},
            {kDOC_PROP_ANCHOR_VALIGN, "8z-anchor-valign"},
            {kDOC_PROP_ANCHOR_SECTION, "8z-anchor-section"},
            {kDOC_PROP_ANCHOR_LAYOUT, "8z-anchor-layout"},
        };
        for (const auto& [prop, name] : kNames) {
            tables.fNames[prop] = VString(name);
            tables.fByName.emplace_back(VString(name), prop);
        }
        sTables = &tables;
    });
}

bool VDocNode::DisplayNameToClassName(VString& ioName)
{
    const VIndex length = ioName.GetLength();
    if (length == 0)
        return true;
    if (length > 255)
        return false;
    const UniChar first = ioName[0];
    if ((first >= '0' && first <= '9') || first == ' ' || first == '-' || ioName[length - 1] == ' ')
        return false;
    for (VIndex i = 0; i < length; ++i) {
        const UniChar c = ioName[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0xC0;
        if (!letter && !(c >= '0' && c <= '9') && c != ' ' && c != '-' && c != '_')
            return false;
    }
    // "section<n>..." names the page sections.
    std::string lower = ioName.ToStdString();
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return !(lower.starts_with("section") && lower.size() > 7 && lower[7] >= '0' && lower[7] <= '9');
}

const VString& VDocNode::GetPropertyName(eDocProperty inProperty)
{
    static const VString kEmpty;
    Init();
    auto it = sTables->fNames.find(inProperty);
    return it == sTables->fNames.end() ? kEmpty : it->second;
}

eDocProperty VDocNode::GetPropertyFromName(const VString& inName)
{
    Init();
    for (const auto& [name, prop] : sTables->fByName) {
        if (name.EqualToString(inName, false))
            return prop;
    }
    return eDocProperty(0);
}

VDocNode::VDocNode() : fID(MakeNodeID())
{
    Init();
}

VDocNode::VDocNode(const VDocNode* inSource) : VDocNode()
{
    if (inSource != nullptr) {
        fClass = inSource->fClass;
        fLang = inSource->fLang;
        fProperties = inSource->fProperties;
    }
}

VDocNode::~VDocNode()
{
    for (auto& child : fChildren) {
        if (child) {
            child->fParent = nullptr;
            child->SetDocumentOfTree(nullptr);
        }
    }
}

void VDocNode::SetClass(const VString& inClass)
{
    fClass = inClass;
    ++fChangeStamp;
}

VDocNode* VDocNode::RetainNode(const VString& inID) const
{
    return fDoc == nullptr ? nullptr : fDoc->RetainNodeByID(inID);
}

VDocNode* VDocNode::RetainChild(int32_t inIndex) const
{
    if (inIndex < 0 || size_t(inIndex) >= fChildren.size())
        return nullptr;
    return fChildren[size_t(inIndex)].Retain();
}

bool VDocNode::AddChild(VDocNode* inChild) { return InsertChild(int32_t(fChildren.size()), inChild); }

bool VDocNode::InsertChild(int32_t inIndex, VDocNode* inChild)
{
    // A document is always a root.
    if (inChild == nullptr || inChild->fParent != nullptr || inChild->fType == kDOC_NODE_TYPE_DOCUMENT)
        return false;
    for (const VDocNode* node = this; node != nullptr; node = node->fParent) {
        if (node == inChild)
            return false;
    }
    const size_t at = inIndex < 0 ? 0 : std::min(size_t(inIndex), fChildren.size());
    fChildren.emplace(fChildren.begin() + ptrdiff_t(at), inChild);
    inChild->fParent = this;
    inChild->fPlaceInParent = uint32_t(at);
    inChild->SetDocumentOfTree(fDoc);
    NoteChildAdded(at);
    return true;
}

int32_t VDocNode::IndexOfChild(const VDocNode* inChild) const
{
    if (inChild != nullptr && inChild->fParent == this) {
        const size_t hint = inChild->fPlaceInParent;
        if (hint < fChildren.size() && fChildren[hint].Get() == inChild)
            return int32_t(hint);
    }
    for (size_t i = 0; i < fChildren.size(); ++i) {
        if (fChildren[i].Get() == inChild) {
            if (inChild != nullptr)
                inChild->fPlaceInParent = uint32_t(i);
            return int32_t(i);
        }
    }
    return -1;
}

void VDocNode::RemoveNthChild(int32_t inIndex)
{
    if (inIndex < 0 || size_t(inIndex) >= fChildren.size())
        return;
    // The slot's count keeps the child alive until it is fully detached.
    VRefPtr<VDocNode> child = std::move(fChildren[size_t(inIndex)]);
    fChildren.erase(fChildren.begin() + inIndex);
    NoteChildRemoved(size_t(inIndex), child.Get());
    if (child) {
        child->fParent = nullptr;
        child->SetDocumentOfTree(nullptr);
    }
}

void VDocNode::NoteChildAdded(size_t inIndex)
{
    // Flows do not nest as children, but a flow met on the way up is told
    // all the same: each keeps its own index.
    for (VDocNode* node = this; node != nullptr; node = node->fParent)
        if (node->fType == kDOC_NODE_TYPE_DOCUMENT || node->fType == kDOC_NODE_TYPE_CONTAINER)
            static_cast<VDocFlow*>(node)->ChildAdded(this, inIndex);
}

void VDocNode::NoteChildRemoved(size_t inIndex, const VDocNode* inChild)
{
    for (VDocNode* node = this; node != nullptr; node = node->fParent)
        if (node->fType == kDOC_NODE_TYPE_DOCUMENT || node->fType == kDOC_NODE_TYPE_CONTAINER)
            static_cast<VDocFlow*>(node)->ChildRemoved(this, inIndex, inChild);
}

void VDocNode::SetDocumentOfTree(VDocText* inDoc)
{
    // A document stays its own document.
    if (fType != kDOC_NODE_TYPE_DOCUMENT)
        fDoc = inDoc;
    for (auto& child : fChildren) {
        if (child)
            child->SetDocumentOfTree(inDoc);
    }
}

VDocClassStyle::VDocClassStyle(const VDocClassStyle* inSource) : VDocNode(inSource)
{
    fType = kDOC_NODE_TYPE_CLASS_STYLE;
    if (inSource != nullptr) {
        fElementName = inSource->fElementName;
        fTargetType = inSource->fTargetType;
        fOptions = inSource->fOptions;
    }
}

void sRectDimensionCSS::FromRectTWIPS(const sRectTWIPS& inRect)
{
    left.Set(inRect.left / 20.0, kCSSUNIT_PT);
    top.Set(inRect.top / 20.0, kCSSUNIT_PT);
    right.Set(inRect.right / 20.0, kCSSUNIT_PT);
    bottom.Set(inRect.bottom / 20.0, kCSSUNIT_PT);
}

VDocProperty::VDocProperty(const VDocProperty& inSource)
    : fString(inSource.fString),
      fValue(inSource.fValue ? inSource.fValue->Clone() : nullptr),
      fStrings(inSource.fStrings),
      fDimensions(inSource.fDimensions),
      fNumbers(inSource.fNumbers)
{
}

VDocProperty& VDocProperty::operator=(const VDocProperty& inSource)
{
    if (this != &inSource) {
        VDocProperty copy(inSource);
        *this = std::move(copy);
    }
    return *this;
}

VString VDocImage::GetAltText() const
{
    auto it = GetProperties().find(kDOC_PROP_IMAGE_ALT_TEXT);
    return it == GetProperties().end() ? VString() : it->second.GetString();
}

void VDocImage::SetAltText(const VString& inText)
{
    if (inText.IsEmpty()) {
        GetProperties().erase(kDOC_PROP_IMAGE_ALT_TEXT);
        return;
    }
    GetProperties()[kDOC_PROP_IMAGE_ALT_TEXT].SetString(inText);
}

}  // namespace ovak
