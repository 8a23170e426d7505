// The nodes of a styled document: VDocNode (a counted tree node with an
// identifier, a class name, properties and counted children), and its kinds:
// the document itself (VDocText, which finds its nodes by identifier),
// paragraphs, images and class styles (a named set of properties for the
// elements of one node type).
// Thread rule: a document and its nodes belong to one task at a time;
// counting is atomic, and VDocNode::Init may run on any task (once).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/text/VDocProperty.h"
#include "toolbox/VRefPtr.h"

namespace ovak {

class VDocText;

enum eDocNodeType : uint32_t {
    kDOC_NODE_TYPE_DOCUMENT = 1,
    kDOC_NODE_TYPE_PARAGRAPH = 2,
    kDOC_NODE_TYPE_IMAGE = 3,
    kDOC_NODE_TYPE_TABLE = 4,
    kDOC_NODE_TYPE_TABLEROW = 5,
    kDOC_NODE_TYPE_TABLECELL = 6,
    kDOC_NODE_TYPE_CLASS_STYLE = 8,
    kDOC_NODE_TYPE_UNKNOWN = 9,
};

// The properties a node may hold, with their CSS names in the shared table.
enum eDocProperty : uint32_t {
    kDOC_PROP_FONT_FAMILY = 1,
    kDOC_PROP_FONT_SIZE,
    kDOC_PROP_FONT_WEIGHT,
    kDOC_PROP_FONT_STYLE,
    kDOC_PROP_TEXT_DECORATION,
    kDOC_PROP_COLOR,
    kDOC_PROP_BACKGROUND_COLOR,
    kDOC_PROP_TEXT_ALIGN,
    kDOC_PROP_MARGIN,
    kDOC_PROP_PADDING,
    kDOC_PROP_WIDTH,
    kDOC_PROP_HEIGHT,
    kDOC_PROP_COUNT_PLUS_ONE,
};

class VDocNode : public VObject, public IRefCountable {
public:
    using PropertyMap = std::map<eDocProperty, VDocProperty>;

    VDocNode();
    ~VDocNode() override;
    VDocNode(const VDocNode&) = delete;
    VDocNode& operator=(const VDocNode&) = delete;

    // Builds the shared property tables; the first node created calls it.
    // Any number of calls from any tasks build them once.
    static void Init();
    // The CSS name of a property ("" for an unknown one) and the property of a
    // CSS name (0 for an unknown one), from the shared tables.
    static const VString& GetPropertyName(eDocProperty inProperty);
    static eDocProperty GetPropertyFromName(const VString& inName);

    eDocNodeType GetType() const { return fType; }
    const VString& GetID() const { return fID; }
    const VString& GetClass() const { return fClass; }
    // Sets the class name; every call increases the change stamp.
    void SetClass(const VString& inClass);
    uint32_t GetChangeStamp() const { return fChangeStamp; }

    const PropertyMap& GetProperties() const { return fProperties; }
    PropertyMap& GetProperties() { return fProperties; }

    VDocNode* GetParent() const { return fParent; }
    VDocText* GetDocument() const { return fDoc; }

    // The node of this node's document with that identifier, retained; null
    // when there is none or when this node belongs to no document.
    [[nodiscard]] VDocNode* RetainNode(const VString& inID) const;

    uint32_t GetTextLength() const { return fTextLength; }

    size_t GetChildCount() const { return fChildren.size(); }
    // Child inIndex, retained; null for an index outside [0, count) or an
    // empty slot (no count changes then).
    [[nodiscard]] VDocNode* RetainChild(int32_t inIndex) const;
    // Appends a node as the last child: the node takes a count of its own
    // (the caller keeps its own one), and it and its descendants join this
    // node's document. A null node, a node that has a parent, a document,
    // and this node itself or an ancestor are refused (false).
    bool AddChild(VDocNode* inChild);
    // Detaches child inIndex (it loses its parent and document and the count
    // this node held); an index outside [0, count) changes nothing.
    void RemoveNthChild(int32_t inIndex);

protected:
    // A node copied from another one: its class name and properties, with an
    // identifier of its own, no parent, document or children.
    explicit VDocNode(const VDocNode* inSource);

    eDocNodeType fType = kDOC_NODE_TYPE_UNKNOWN;
    uint32_t fTextLength = 0;
    VDocText* fDoc = nullptr;

private:
    void SetDocumentOfTree(VDocText* inDoc);

    VString fID;
    VString fClass;
    VString fLang;
    PropertyMap fProperties;
    VDocNode* fParent = nullptr;
    std::vector<VRefPtr<VDocNode>> fChildren;
    uint32_t fChangeStamp = 0;
};

// A paragraph: a node of type 2 whose text length starts at 0.
class VDocParagraph : public VDocNode {
public:
    VDocParagraph() { fType = kDOC_NODE_TYPE_PARAGRAPH; }
};

// An image of the document.
class VDocImage : public VDocNode {
public:
    VDocImage() { fType = kDOC_NODE_TYPE_IMAGE; }
};

// A class of style: the properties that elements of one node type (the
// target, paragraphs by default) of one class take.
class VDocClassStyle : public VDocNode {
public:
    VDocClassStyle() { fType = kDOC_NODE_TYPE_CLASS_STYLE; }
    // A copy of the source: element name, target type, class name and
    // properties (with an identifier of its own). A null source gives an
    // empty class style.
    explicit VDocClassStyle(const VDocClassStyle* inSource);

    // A new copy (count 1, the caller's).
    [[nodiscard]] VDocClassStyle* Clone() const { return new VDocClassStyle(this); }

    const VString& GetElementName() const { return fElementName; }
    void SetElementName(const VString& inName) { fElementName = inName; }
    eDocNodeType GetTargetType() const { return fTargetType; }
    void SetTargetType(eDocNodeType inType) { fTargetType = inType; }

private:
    VString fElementName;
    eDocNodeType fTargetType = kDOC_NODE_TYPE_PARAGRAPH;
};

// The document: the root of its nodes, which finds them by identifier.
class VDocText : public VDocNode {
public:
    VDocText();

    // The node of this document (itself included) with that identifier,
    // retained; null when there is none.
    [[nodiscard]] VDocNode* RetainNodeByID(const VString& inID) const;
};

// The pictures a document keeps itself are named by identifiers that begin
// with "#"; any other picture reference is a URL.
class VDocImagePictureDataManager {
public:
    static bool IsUrlID(const VString& inID) { return !inID.IsEmpty() && inID[0] == UniChar('#'); }
};

}  // namespace ovak
