// The nodes of a styled document: VDocNode (a counted tree node with an
// identifier, a class name, properties and counted children), images and
// class styles (a named set of properties for the elements of one node
// type). The document, its paragraphs and tables are in VDocText.h.
// Thread rule: a document and its nodes belong to one task at a time;
// counting is atomic, and VDocNode::Init may run on any task (once).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/text/VDocProperty.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VDocText;
class VPicture;
struct VTextStyle;

enum eDocNodeType : uint32_t {
    kDOC_NODE_TYPE_DOCUMENT = 1,
    kDOC_NODE_TYPE_PARAGRAPH = 2,
    kDOC_NODE_TYPE_IMAGE = 3,
    kDOC_NODE_TYPE_CONTAINER = 4,   // a page header or footer
    kDOC_NODE_TYPE_TABLE = 5,
    kDOC_NODE_TYPE_TABLEROW = 6,
    kDOC_NODE_TYPE_TABLECELL = 7,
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
    kDOC_PROP_IMAGE_SOURCE,   // a picture's "#n" identifier or its URL
    kDOC_PROP_IMAGE_ANCHOR,   // a floating picture's anchor: "page" or "paragraph"
    kDOC_PROP_LEFT,
    kDOC_PROP_TOP,
    kDOC_PROP_PAGE_ORIENTATION,   // a section's pages: "landscape" or "portrait"
    kDOC_PROP_DATE_CREATION,      // the document's dates: XML date-time texts
    kDOC_PROP_DATE_MODIFICATION,
    kDOC_PROP_USER_UNIT,        // the document's measurement unit: 1 pt, 2 px, 3 cm, 4 mm, 5 in
    kDOC_PROP_VERTICAL_ALIGN,   // a cell's: 3 centred; none for the default
    kDOC_PROP_SECTION_NAME,     // the name a user gives a section (on its class style)
    // The box and paragraph properties (VDocBox.h says how each is kept).
    kDOC_PROP_PAGE_MARGIN,   // a section's page margins
    kDOC_PROP_BORDER_WIDTH,
    kDOC_PROP_BORDER_STYLE,
    kDOC_PROP_BORDER_COLOR,
    kDOC_PROP_BORDER_RADIUS,
    kDOC_PROP_BOX_BACKGROUND_COLOR,   // a node's box, not its characters
    kDOC_PROP_BACKGROUND_IMAGE,
    kDOC_PROP_BACKGROUND_POSITION,
    kDOC_PROP_BACKGROUND_REPEAT,
    kDOC_PROP_BACKGROUND_CLIP,
    kDOC_PROP_BACKGROUND_ORIGIN,
    kDOC_PROP_BACKGROUND_SIZE,
    kDOC_PROP_MIN_WIDTH,
    kDOC_PROP_MIN_HEIGHT,
    kDOC_PROP_LINE_HEIGHT,
    kDOC_PROP_TEXT_INDENT,
    kDOC_PROP_DIRECTION,
    kDOC_PROP_LIST_STYLE_TYPE,
    kDOC_PROP_LIST_STYLE_IMAGE,
    kDOC_PROP_LIST_START,
    kDOC_PROP_BOX_VERTICAL_ALIGN,   // a paragraph's or a picture's
    kDOC_PROP_PAGE_BREAK_INSIDE,
    kDOC_PROP_WIDOWS_ORPHANS,
    kDOC_PROP_BOX_WIDTH,         // a paragraph's width (a picture's is kDOC_PROP_WIDTH)
    kDOC_PROP_TEXT_EXTENSION,    // a style sheet's character style extension, as span text
    kDOC_PROP_TAB_STOP_OFFSET,   // the distance between a paragraph's tab stops
    kDOC_PROP_TAB_STOP_TYPE,     // 0 left, 1 right, 2 centred, 3 decimal, 4 bar
    // A section's columns: their number, the gap between them and the rule
    // drawn in it (a border style, a colour, a width).
    kDOC_PROP_COLUMN_COUNT,
    kDOC_PROP_COLUMN_GAP,
    kDOC_PROP_COLUMN_RULE_STYLE,
    kDOC_PROP_COLUMN_RULE_COLOR,
    kDOC_PROP_COLUMN_RULE_WIDTH,
    kDOC_PROP_IMAGE_ALT_TEXT,   // a picture's alternative text
    // The sheet a paragraph gives the paragraph a line break at its end
    // makes (empty or none: its own).
    kDOC_PROP_NEW_PARA_CLASS,
    // The page (1-based) a picture anchored to the page shows on (none: the
    // first), or the pages of its sections: -1 all, -2 the first page of
    // each, -3 the left (even) pages, -4 the right (odd) pages.
    kDOC_PROP_ANCHOR_PAGE,
    // Where a picture anchored to the page is placed: the box it is
    // aligned in (3 the paper, 0 the header, 1 the footer; none: the
    // paper), its horizontal and vertical alignment in it (1 left or top,
    // 2 right or bottom, 3 centred; none: at its left and top offsets from
    // the paper's corner) and the section whose pages show it (1-based;
    // none or -1: every section).
    kDOC_PROP_ANCHOR_ORIGIN,
    kDOC_PROP_ANCHOR_HALIGN,
    kDOC_PROP_ANCHOR_VALIGN,
    kDOC_PROP_ANCHOR_SECTION,
    // Whether a floating picture draws behind the text (0; none: behind)
    // or in front of it (1).
    kDOC_PROP_ANCHOR_LAYOUT,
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

    // Style sheet names: the language's display name is the class name as
    // it stands. False (the name unchanged) for a name that cannot be one:
    // more than 255 characters, characters other than letters, digits,
    // spaces, "-" and "_", a first character that is a digit, space or
    // "-", a last one that is a space, or the class of a page section. The
    // empty name (the default style) is accepted.
    static bool DisplayNameToClassName(VString& ioName);
    static void ClassNameToDisplayName(VString& ioName) { (void)ioName; }

    eDocNodeType GetType() const { return fType; }
    const VString& GetID() const { return fID; }
    // A reader of a stored document gives its nodes back the identifiers
    // they were stored with, so that references to them still hold.
    void SetID(const VString& inID) { fID = inID; }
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
    // The same, not retained: valid while this node holds the child.
    VDocNode* GetChild(size_t inIndex) const { return inIndex < fChildren.size() ? fChildren[inIndex].Get() : nullptr; }
    // Appends a node as the last child: the node takes a count of its own
    // (the caller keeps its own one), and it and its descendants join this
    // node's document. A null node, a node that has a parent, a document,
    // and this node itself or an ancestor are refused (false).
    bool AddChild(VDocNode* inChild);
    // As AddChild, at inIndex (clamped into [0, count]).
    bool InsertChild(int32_t inIndex, VDocNode* inChild);
    // The index of a child (-1 when it is not one).
    int32_t IndexOfChild(const VDocNode* inChild) const;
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
    // The document keeps its headers, footers and pictures outside its
    // children and gives them their document itself.
    friend class VDocText;
    // Gives the node and its descendants a document (null: none).
    void SetDocumentOfTree(VDocText* inDoc);
    // Tells the flows this node lies in that child inIndex came or went, so
    // that they keep their paragraph index in step.
    void NoteChildAdded(size_t inIndex);
    void NoteChildRemoved(size_t inIndex, const VDocNode* inChild);

    VString fID;
    VString fClass;
    VString fLang;
    PropertyMap fProperties;
    VDocNode* fParent = nullptr;
    std::vector<VRefPtr<VDocNode>> fChildren;
    uint32_t fChangeStamp = 0;
    // Where this node last was among its parent's children: IndexOfChild
    // looks there first, so that finding a child appended at the end, or
    // left in its place since, does not walk the children before it.
    mutable uint32_t fPlaceInParent = 0;
};

// An image of the document.
class VDocImage : public VDocNode {
public:
    VDocImage() { fType = kDOC_NODE_TYPE_IMAGE; }
    // The text that stands for the picture where it cannot be shown (empty:
    // none).
    VString GetAltText() const;
    void SetAltText(const VString& inText);
};

// A class of style: the properties that elements of one node type (the
// target, paragraphs by default) of one class take.
class VDocClassStyle : public VDocNode {
public:
    VDocClassStyle() { fType = kDOC_NODE_TYPE_CLASS_STYLE; }
    // How a style is given to the nodes of a range (VDocText::ApplyBoxStyle):
    // the border scope in the low bits, the box flags above them.
    enum : uint32_t {
        kOptions_Inside = 1,    // between the paragraphs of the range: top and bottom only
        kOptions_Outside = 2,   // around them
        kOptions_Border = 4,    // a border colour, width or radius
        kOptions_Collapse = 0x1001,
        kOptions_Anchored = 0x2000,   // the properties of a floating picture
        kOptions_SheetOfAnchored = 0x10000,
    };
    // The element names of paragraph style sheets and of character style
    // sheets (whose target type is kDOC_NODE_TYPE_UNKNOWN).
    static constexpr const char* kElementParagraph = "p";
    static constexpr const char* kElementSpan = "span";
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

    // The character attributes of the style (its font, size, weight, style,
    // decoration, colours and alignment properties) as a plain style, and
    // back: attributes not given in inStyle are removed.
    VTextStyle GetTextStyle() const;
    void SetTextStyle(const VTextStyle& inStyle);

    // What the style's appliers read (0 for a new style; copies keep it).
    uint32_t GetOptions() const { return fOptions; }
    void SetOptions(uint32_t inOptions) { fOptions = inOptions; }

private:
    VString fElementName;
    eDocNodeType fTargetType = kDOC_NODE_TYPE_PARAGRAPH;
    uint32_t fOptions = 0;
};

// The pictures a document keeps itself are named by identifiers that begin
// with "#"; any other picture reference is a URL.
class VDocImagePictureDataManager {
public:
    static bool IsUrlID(const VString& inID) { return !inID.IsEmpty() && inID[0] == UniChar('#'); }
    // The picture a reference names: bytes the document keeps ("#n") or a
    // data URI. False, the picture empty, for any other reference (no file
    // or network is read for a URL).
    static bool Retain(const VDocText& inDoc, const VString& inReference, VPicture& outPicture);
    // A data URI of the picture's bytes, typed by its kind text or, without
    // one, by its first bytes; the transparent image's for an empty picture.
    static VString EncodeToDataURI(const VPicture& inPicture);
    // A one-pixel transparent PNG.
    static VString GetTransparentDataURI();
    // The MIME type of encoded picture bytes by their first bytes
    // ("application/octet-stream" for none known).
    static const char* SniffMIMEType(const void* inBytes, size_t inSize);
};

}  // namespace ovak
