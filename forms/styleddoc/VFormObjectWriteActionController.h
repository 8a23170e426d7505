// The standard actions of a styled-document area ("textAlign?value=center",
// "fontBold", "section/differentFirstPage"...): each one that changes the
// document is one undo step of the area's view, marks the area's text as
// edited and runs its after-edit handling once; the actions that change
// only the view also work in an area that cannot be entered, and the
// others are then recognised and do nothing. Unknown or malformed actions
// answer false. Also: the words of the actions' values both ways, the
// printer papers the page-size actions list (VWritePrintInfo, read again
// once cleared), the texts of its localization keys (a key without an
// application text stands for itself) and the names of its context menu's
// list style entries.
// Thread rule: an instance on the process that runs the area's form; the
// static members from any task (no state).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "opening/menus/V8ZActionUIState.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "forms/actions/detail/StdActionURL.h"
#include "platform/graphics/VPaper.h"
#include "platform/text/VDocNode.h"
#include "platform/text/VStyledText.h"
#include "platform/core/VRefPtr.h"

class VFormObject_Write;
namespace ovak {
class IDocText;
class VDocClassStyle;
class VDocNode;
class VDocText;
class VStyledTextEditView;
class VTreeTextStyle;
}   // namespace ovak

// The papers of a printer, read once and kept until cleared.
class VWritePrintInfo : public ovak::VObject {
public:
    bool ArePapersValid() const { return fPapersValid; }
    const ovak::VString& GetPrinterName() const { return fPrinterName; }
    // The papers of the system's default printer, read when not valid.
    const std::vector<ovak::VRefPtr<ovak::VPaper>>& GetPapers();
    void Clear();

private:
    bool fPapersValid = false;
    ovak::VString fPrinterName;
    std::vector<ovak::VRefPtr<ovak::VPaper>> fPapers;
};

class VFormObjectWriteActionController {
public:
    explicit VFormObjectWriteActionController(VFormObject_Write* inArea);
    virtual ~VFormObjectWriteActionController();
    VFormObjectWriteActionController(const VFormObjectWriteActionController&) = delete;
    VFormObjectWriteActionController& operator=(const VFormObjectWriteActionController&) = delete;

    // The names of the actions whose values are dimensions, filled at the
    // application's start-up and emptied when it quits; an action is one of
    // them by its attribute name (case ignored), so that two of its values
    // compare as lengths.
    static void Init();
    static void DeInit();
    static bool _IsValueDimension(const ovak::stCompositeAction& inAction);

    // Performs an action text; true when the action is one of the area's
    // (also when it changed nothing).
    bool IAH_InvokeAction(const ovak::VString& inAction);
    virtual bool _InvokeAction(const ovak::stCompositeAction& inAction);

    // The words of the values. Parsers give the value of the first word
    // equal to the text (case ignored), else the kind's fallback;
    // serializers write the word of a value, else the kind's default word.
    int32_t _ParseTextDecorationStyle(const ovak::VString& inText) const;
    int32_t _ParseTextTransform(const ovak::VString& inText) const;
    int32_t _ParseUserUnit(const ovak::VString& inText) const;
    int32_t _ParseBorderStyle(const ovak::VString& inText) const;
    int32_t _ParseBackgroundPositionH(const ovak::VString& inText) const;
    int32_t _ParseBackgroundPositionV(const ovak::VString& inText) const;
    int32_t _ParseBackgroundRepeat(const ovak::VString& inText) const;
    int32_t _ParseBackgroundBox(const ovak::VString& inText) const;
    int32_t _ParseDirection(const ovak::VString& inText) const;
    int32_t _ParseTextAlign(const ovak::VString& inText) const;
    int32_t _ParseListStyleType(const ovak::VString& inText) const;
    int32_t _ParseAnchorLayout(const ovak::VString& inText) const;
    int32_t _ParseAnchorOrigin(const ovak::VString& inText) const;
    int32_t _ParseAnchorAlignH(const ovak::VString& inText) const;
    int32_t _ParseAnchorAlignV(const ovak::VString& inText) const;
    int32_t _ParseAnchorSection(const ovak::VString& inText) const;
    int32_t _ParseAnchorPage(const ovak::VString& inText) const;
    // Images know "baseline", "super" and "sub", and "top" is 1 for them.
    int32_t _ParseVerticalAlign(const ovak::VString& inText, bool inForImage) const;
    void _SerializeTextDecorationStyle(int32_t inValue, ovak::VString& outText) const;
    void _SerializeTextTransform(int32_t inValue, ovak::VString& outText) const;
    void _SerializeUserUnit(int32_t inValue, ovak::VString& outText) const;
    void _SerializeBorderStyle(int32_t inValue, ovak::VString& outText) const;
    void _SerializeBackgroundPositionH(int32_t inValue, ovak::VString& outText) const;
    void _SerializeBackgroundPositionV(int32_t inValue, ovak::VString& outText) const;
    void _SerializeBackgroundRepeat(int32_t inValue, ovak::VString& outText) const;
    void _SerializeBackgroundBox(int32_t inValue, ovak::VString& outText) const;
    void _SerializeTextAlign(int32_t inValue, ovak::VString& outText) const;
    void _SerializeListStyleType(int32_t inValue, ovak::VString& outText) const;
    void _SerializeAnchorLayout(int32_t inValue, ovak::VString& outText) const;
    void _SerializeAnchorOrigin(int32_t inValue, ovak::VString& outText) const;
    void _SerializeAnchorAlignH(int32_t inValue, ovak::VString& outText) const;
    void _SerializeAnchorAlignV(int32_t inValue, ovak::VString& outText) const;
    void _SerializeAnchorPage(int32_t inValue, ovak::VString& outText) const;
    void _SerializeVerticalAlign(int32_t inValue, ovak::VString& outText, bool inForImage) const;

    VFormObject_Write* GetArea() const { return fArea; }
    VWritePrintInfo& GetPrintInfo() { return fPrintInfo; }
    // Forgets what was read for the actions (the papers among them).
    void ClearCaches() { _SetActionsStatusDirty(); }

    // States. A status pass fills the state, the value for update and the
    // display name of every action of the collection that is the area's;
    // the styles of the selection are computed once for the whole pass and
    // every state is kept in the controller's own collection. After an
    // invocation, until the text or the selection changes, a pass answers
    // from that collection without computing again (deferred mode).
    void IAH_GetActionsStatus(ovak::V8ZActionUIStateCollection& ioStates);
    // The state of one action (the value for update in its
    // fValueForUpdate); false, nothing changed, when it is not the area's.
    // Without a view every action of the area is disabled.
    bool _GetActionStatus(const ovak::stCompositeAction& inAction, ovak::V8ZUIState& ioState,
                          ovak::VStyledTextEditView* inView, int32_t inStart, int32_t inEnd, bool inEnterable);
    // The title of an item that only the document knows (a section's
    // name, a paper, a style sheet, an anchored picture's section or page);
    // true with an empty title hides the item. False: the item keeps its own.
    bool _GetActionDynamicDisplayName(const ovak::VString& inAction, ovak::VString& outName);
    // The kept state of an action; false when it is not kept.
    bool _GetDeferredActionStatus(const ovak::VString& inAction, ovak::V8ZUIState& outState,
                                  ovak::VString* outDisplayName = nullptr,
                                  ovak::VString* outValueForUpdate = nullptr) const;
    // Forgets the kept states and the styles of the selection.
    void _SetActionsStatusDirty();
    // The next passes answer from the kept states until the view's text or
    // selection changes.
    void DeferUpdateActionsStatus();
    bool IsDeferredUpdateActionsStatus() const;
    const ovak::V8ZActionUIStateCollection& GetStatusCollection() const { return fActionStates; }
    // While on, the header and footer of the selection's section, for the
    // kind of page inPageKind (ePageSection: all, first, left or right
    // pages), are open to their actions from outside them, as the
    // section's context menu offers them: such an action is enabled where
    // the section has that header (footer), reads its values there and
    // changes it. Those states are asked afresh and never kept. Off, the
    // actions address the header and footer of all pages.
    void SetHeaderAndFooterOpen(bool inOpen, int32_t inPageKind = 0)
    {
        fHeaderAndFooterOpen = inOpen;
        fHeaderAndFooterKind = inOpen ? inPageKind : 0;
    }
    int32_t GetHeaderAndFooterKind() const { return _HeaderAndFooterKind(); }
    // Open from outside, or while the area's view edits a header or footer:
    // then the actions address that one and the other of its section and
    // kind of page.
    bool _HeaderAndFooterOpen() const;
    int32_t _HeaderAndFooterKind() const;
    // How many times each style of the selection was computed (for tests
    // of the caches): document, paragraph, image, section, characters.
    struct StyleComputations {
        int32_t fDocument = 0, fParagraph = 0, fImage = 0, fSection = 0, fCharacters = 0;
    };
    const StyleComputations& GetStyleComputations() const { return fComputations; }

    // What the styles of the selection hold, as the status rules read them
    // (0x80000000 for several values, "###" for several classes).
    struct NodeStyle;

    // The picture the selection addresses: the view's selected floating
    // picture, else the first inline one of [inStart, inEnd) (at a caret:
    // the one after it); null when there is none.
    static ovak::VRefPtr<ovak::VDocNode> RetainSelectedPicture(ovak::VDocText& ioDoc, ovak::VStyledTextEditView& inView,
                                                               int32_t inStart, int32_t inEnd);
    // A colour the colour panel chose for a node: a border colour of the
    // sides given (inForeground, with the border scope) or a background
    // colour, for the node type and target the chooser was opened with.
    // One undo step; false when nothing changed.
    bool ApplyNodeColor(uint32_t inARGB, bool inForeground, const int32_t* inSides, int32_t inNodeType,
                        int32_t inTarget, int32_t inScope);
    // A colour the colour panel chose for a decoration of the selection's
    // characters (code 13 the underline, 14 the strike-through, 133 the
    // shadow), one undo step; false when nothing changed.
    bool ApplyDecorationColor(uint32_t inARGB, int32_t inCode);
    // Whether some of a range's styles have a face (a bit of kBold,
    // kItalic, kUnderline, kStrike) and whether some have it and some not;
    // a face a piece does not state is off there.
    static void _FaceOfRange(const ovak::VTreeTextStyle* inStyles, uint32_t inBit, bool& outSome, bool& outMixed);
    // The node type an action's context names: 0 the document, 1 a section,
    // header or footer, 2 paragraphs, 3 a picture, inDefault without a
    // context, 9 for the spelling context.
    static int32_t _GetNodeTypeFromActionContext(const ovak::stCompositeAction& inAction, int32_t inDefault);
    // The sides (left, top, right, bottom; 1 addressed) that the end of the
    // action's name names ("LeftRight", "TopBottom", "Left", "Right",
    // "Top", "Bottom"; all four for none); false when the border scope is
    // inside and neither top nor bottom is addressed.
    static bool _GetRectFilterFromAction(const ovak::stCompositeAction& inAction, int32_t outSides[4]);

    // The application's text of the key; the key itself when there is none.
    static void LocalizeString(const ovak::VString& inKey, ovak::VString& outText);
    // The title of a context menu item (see
    // VFormObjectWrite_ContextMenu::__GetMenuItemName): for the list style
    // items 222 to 241 a sample of the bullet or the numbering.
    static void GetMenuItemName(uint32_t inEntry, ovak::VString& outName);

private:
    // What one invocation works on.
    struct Invocation {
        ovak::VStyledTextEditView* fView = nullptr;
        bool fEnterable = false;
        int32_t fStart = 0, fEnd = 0;
        // The view's edit stamp the invocation compares with at its end
        // (moved on by what is no edit, as opening the colour panel).
        mutable uint32_t fStamp = 0;
    };
    // Opens the colour panel for the characters' colour or back colour, or
    // closes it when it shows for just that.
    void _ToggleCharacterColorChooser(const Invocation& inCall, bool inForeground);
    // The actions the area shares with text entries (editing, the
    // character styles); false for another name.
    bool _InvokeTextAction(const ovak::stCompositeAction& inAction, const Invocation& inCall);
    bool _InvokeValueAction(const ovak::stCompositeAction& inAction, const Invocation& inCall);
    bool _InvokePlainAction(const ovak::stCompositeAction& inAction, const Invocation& inCall);
    bool _InvokeContextAction(const ovak::stCompositeAction& inAction, const Invocation& inCall, bool& outHandled);
    // The actions on the characters' decoration styles and colours, shadow,
    // transform and vertical position (false: not one of theirs).
    bool _InvokeCharacterExtAction(const ovak::stCompositeAction& inAction, const Invocation& inCall);
    // Opens the colour panel for a decoration (its code), or closes it.
    void _ToggleDecorationColorChooser(const Invocation& inCall, int32_t inCode);
    double _ShadowOffsetOfSelection(int32_t inStart, int32_t inEnd) const;
    // The bytes of a picture file the user chooses; false when the dialog
    // is cancelled or the file is no picture the program reads.
    static bool _ChoosePictureFile(std::string& outBytes);
    // The picture actions without a value: insertion, refresh and the
    // stacking of floating pictures (false: not one of theirs).
    bool _InvokePictureAction(const ovak::stCompositeAction& inAction, const Invocation& inCall);
    // The placing of the selected floating picture (false: not one of
    // those actions).
    bool _InvokeAnchorAction(const ovak::stCompositeAction& inAction, const Invocation& inCall);
    // Where a floating picture shows in the pages: the caret's page when it
    // shows there, else the first that shows it; that page's section and
    // kind of page (an ePageSection). False when no page shows it.
    bool _FloatingPicturePlace(const ovak::VString& inID, int32_t inCaret, int32_t& outPage, int32_t& outSection,
                               int32_t& outKind);
    // The style-sheet actions (false: not one of theirs).
    bool _InvokeSheetAction(const ovak::stCompositeAction& inAction, const Invocation& inCall);
    // The box and paragraph actions (false: not one of theirs).
    bool _InvokeBoxAction(const ovak::stCompositeAction& inAction, const Invocation& inCall);
    bool _InvokeBoxPlainAction(const ovak::stCompositeAction& inAction, const Invocation& inCall);
    // The colour chooser's target code of a context: 2 the section, 3 the
    // header, 4 the footer, 0 the node of the selection.
    static int32_t _TargetOfContext(const ovak::stCompositeAction& inAction);
    // Gives the node of a node type (and target) the box properties of a
    // style as one undo step: the document, the section of inStart (or its
    // header or footer), the paragraphs of the range, the selected picture.
    // With inPicture the document keeps those bytes and the style's
    // inPictureProperty (a background or list image) names them. True when
    // the document changed.
    bool _ApplyBoxStyle(int32_t inStart, int32_t inEnd, int32_t inNodeType, int32_t inTarget,
                        ovak::VDocClassStyle& ioStyle, const std::string* inPicture = nullptr,
                        ovak::eDocProperty inPictureProperty = ovak::eDocProperty(0));
    // Opens the colour panel for a node's border sides or background, or
    // closes it when it shows for just that.
    void _ToggleNodeColorChooser(const ovak::stCompositeAction& inAction, const Invocation& inCall, bool inForeground,
                                 const int32_t* inSides, int32_t inNodeType);
    // A character style given to the selection (a toggle turns the
    // attribute off when the whole selection has it).
    void _ApplyCharacterStyle(const Invocation& inCall, const ovak::VTextStyle& inStyle);
    void _ToggleCharacterStyle(const Invocation& inCall, uint32_t inBit);

    // The status families (false: not one of theirs).
    struct StatusCall;
    bool _GetTextStatus(const ovak::stCompositeAction& inAction, StatusCall& ioCall);
    bool _GetContextGateStatus(const ovak::stCompositeAction& inAction, StatusCall& ioCall, bool& outDone);
    bool _GetValueStatus(const ovak::stCompositeAction& inAction, StatusCall& ioCall);
    bool _GetPlainStatus(const ovak::stCompositeAction& inAction, StatusCall& ioCall);
    // The family of the chain entry that names the action (false: none).
    bool _GetChainStatus(const ovak::VString& inName, uint8_t inChain, const ovak::stCompositeAction& inAction,
                         StatusCall& ioCall);
    bool _GetCharacterStatus(const ovak::stCompositeAction& inAction, StatusCall& ioCall);
    bool _GetParagraphStatus(const ovak::stCompositeAction& inAction, StatusCall& ioCall);
    bool _GetBoxStatus(const ovak::stCompositeAction& inAction, StatusCall& ioCall);
    bool _GetDocumentStatus(const ovak::stCompositeAction& inAction, StatusCall& ioCall);
    bool _GetSheetImageTableStatus(const ovak::stCompositeAction& inAction, StatusCall& ioCall);
    // The caches of one pass, each filled when first read.
    const NodeStyle& _DocumentStyle();
    const NodeStyle& _ParagraphStyle(int32_t inMode);
    const NodeStyle* _ImageStyle();
    const NodeStyle& _SectionStyle();
    // The header (footer) of the selection's section; null when it has none.
    const NodeStyle* _HeaderOrFooterStyle(bool inFooter);
    static bool _IsHeaderOrFooterAction(const ovak::VString& inAction);
    const ovak::VTreeTextStyle* _TextStyles();
    // The style an action addresses by its context: 0 the document, 1 the
    // section, 2 a paragraph, 3 an image (null: none).
    const NodeStyle* _StyleOfContext(const ovak::stCompositeAction& inAction, int32_t inParagraphMode,
                                     int32_t& outNodeType);
    const ovak::VDocText* _ShownDocument() const;
    bool _DynamicDisplayName(const ovak::stCompositeAction& inAction, ovak::VString& outName);
    void _StoreState(const ovak::stCompositeAction& inAction, const ovak::V8ZUIState& inState);

    VFormObject_Write* fArea;
    VWritePrintInfo fPrintInfo;
    ovak::V8ZActionUIStateCollection fActionStates;
    struct Caches;
    std::unique_ptr<Caches> fCaches;
    StyleComputations fComputations;
    // The view's stamp and selection a deferred pass answers for.
    bool fHeaderAndFooterOpen = false;
    int32_t fHeaderAndFooterKind = 0;
    bool fDeferred = false;
    // While a pass that starts from no kept state runs.
    bool fFreshPass = false;
    uint32_t fDeferredStamp = 0;
    int32_t fDeferredStart = 0, fDeferredEnd = 0;
};
