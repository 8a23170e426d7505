// What the files of the styled-document area's action states share: the
// words that stand for several values and no colour, the reading of an
// action's name and of the numbers and lengths it carries, and the records
// of a status pass (the styles it reads of a node, the ones it keeps for
// the pass, the computation under way). Inline, so that every file of the
// states uses one definition.
// Thread rule: as VFormObjectWriteActionController.
#pragma once

#include "forms/styleddoc/VFormObjectWriteActionController.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gui/VStyledTextEditView.h"
#include "platform/text/VWriteIntf.h"

namespace ovak {

// Several values in a range.
inline constexpr int32_t kWriteMixed = int32_t(0x80000000u);
// Colours the style queries give: several colours, and no colour set.
inline constexpr uint32_t kWriteMixedColor = 0x00BADBEEu;
inline constexpr uint32_t kWriteNoColor = 0x00BADBEFu;
// The list of a paragraph has no start number of its own.
inline constexpr int32_t kWriteAutoListStart = 0x7FFFFFFF;
// The whole number of a dimension that stands for several values.
inline constexpr double kWriteMixedDimension = -2147483648.0;

// A name equal to an ASCII word, case ignored (no text made: a pass asks
// this thousands of times).
inline bool WriteStatusIs(const VString& inName, const char* inWord)
{
    const UniChar* units = inName.GetCPointer();
    const VIndex length = inName.GetLength();
    VIndex i = 0;
    for (; i < length && inWord[i] != 0; ++i) {
        UniChar c = units[i];
        if (c >= 'A' && c <= 'Z')
            c = UniChar(c - 'A' + 'a');
        char w = inWord[i];
        if (w >= 'A' && w <= 'Z')
            w = char(w - 'A' + 'a');
        if (c != UniChar(static_cast<unsigned char>(w)))
            return false;
    }
    return i == length && inWord[i] == 0;
}

// The same for the beginning of a name.
inline bool WriteStatusBegins(const VString& inName, const char* inWord)
{
    const size_t size = std::strlen(inWord);
    if (size_t(inName.GetLength()) < size)
        return false;
    const UniChar* units = inName.GetCPointer();
    for (size_t i = 0; i < size; ++i) {
        UniChar c = units[i];
        if (c >= 'A' && c <= 'Z')
            c = UniChar(c - 'A' + 'a');
        char w = inWord[i];
        if (w >= 'A' && w <= 'Z')
            w = char(w - 'A' + 'a');
        if (c != UniChar(static_cast<unsigned char>(w)))
            return false;
    }
    return true;
}

// The action's name without a value, and with one.
inline bool WritePlainIs(const stCompositeAction& inAction, const char* inWord)
{
    return !inAction.fHasParameter && WriteStatusIs(inAction.fBaseName, inWord);
}
inline bool WriteValuedIs(const stCompositeAction& inAction, const char* inWord)
{
    return inAction.fHasParameter && WriteStatusIs(inAction.fName, inWord);
}

// A whole number with nothing around it.
inline bool WriteStatusNumber(const VString& inValue, int32_t& outNumber)
{
    const std::string text = inValue.ToStdString();
    if (text.empty())
        return false;
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != 0 || number < INT32_MIN || number > INT32_MAX)
        return false;
    outNumber = int32_t(number);
    return true;
}

// The lengths the actions take ("12pt", "1.5cm", "20px", "50%").
inline bool WriteStatusLength(const VString& inValue, VDimensionCSS& outDimension)
{
    return outDimension.FromStringCSS(inValue, 96,
                                      VDimensionCSS::kUnitMask_Absolute | VDimensionCSS::kUnitMask_Pixels |
                                          VDimensionCSS::kUnitMask_Percent | VDimensionCSS::kUnitMask_Relative,
                                      0);
}

// The whole number two dimensions of one length share (twips for lengths).
inline int32_t WriteStatusWhole(const VDimensionCSS& inDimension)
{
    if (inDimension.GetValue() == kWriteMixedDimension)
        return kWriteMixed;
    return inDimension.GetIntegerAmount(96);
}

inline VString WriteStatusCSS(const VDimensionCSS& inDimension)
{
    if (inDimension.GetUnit() == kCSSUNIT_NONE)
        return VDimensionCSS(inDimension.GetValue(), kCSSUNIT_PT).ToStringCSS(0);
    return inDimension.ToStringCSS(0);
}

inline bool WriteStatusSameDimension(const VDimensionCSS& inA, const VDimensionCSS& inB)
{
    return inA.GetUnit() == inB.GetUnit() && WriteStatusWhole(inA) == WriteStatusWhole(inB);
}

}   // namespace ovak

// What a status rule reads of a node: its alignment and sheet, its box
// and paragraph properties (each as stated, else as a node without it has
// it: no border, no margin, no background, a line height of 100 %, no
// list), its pages and columns, a picture's size and anchoring.
struct VFormObjectWriteActionController::NodeStyle {
    bool fExists = false;
    ovak::VString fClass;   // "###": several
    // Paragraphs.
    int32_t fDirection = 0;
    int32_t fTextAlign = 0;   // 4: several
    ovak::VDimensionCSS fLineHeight{100, ovak::kCSSUNIT_PERCENT};
    int32_t fListStyleType = 0;
    ovak::VDimensionCSS fTextIndent{0, ovak::kCSSUNIT_PT};
    int32_t fVerticalAlign = 0;
    int32_t fPageBreakInside = 1;
    int32_t fWidowAndOrphan = 0;
    int32_t fListStart = ovak::kWriteAutoListStart;
    ovak::VString fNewParaClass;
    // Boxes, sides in the order left, top, right, bottom.
    ovak::VDimensionCSS fMargin[4], fPageMargin[4], fPadding[4], fBorderWidth[4];
    int32_t fBorderStyle[4] = {0, 0, 0, 0};
    uint32_t fBorderColor[4] = {0, 0, 0, 0};
    ovak::VDimensionCSS fBorderRadius{0, ovak::kCSSUNIT_PT};
    ovak::VDimensionCSS fWidth{0, ovak::kCSSUNIT_PT}, fHeight{0, ovak::kCSSUNIT_PT}, fMinWidth{0, ovak::kCSSUNIT_PT},
        fMinHeight{0, ovak::kCSSUNIT_PT};
    uint32_t fBackgroundColor = 0;
    ovak::VString fBackgroundImage;
    int32_t fBackgroundPositionH = 0, fBackgroundPositionV = 0, fBackgroundRepeat = 0, fBackgroundClip = 0,
            fBackgroundOrigin = 0;
    ovak::VDimensionCSS fBackgroundWidth{0, ovak::kCSSUNIT_PT}, fBackgroundHeight{0, ovak::kCSSUNIT_PT};
    // Pages: width and height in twips (0: none stated), orientation.
    int32_t fPageWidth = 0, fPageHeight = 0, fOrientation = 0;
    int32_t fColumnCount = 1;
    // Unstated, the layout's: a gap of 12 points, a rule of 1.
    ovak::VDimensionCSS fColumnSpacing{12, ovak::kCSSUNIT_PT}, fColumnRuleWidth{1, ovak::kCSSUNIT_PT};
    int32_t fColumnRuleStyle = 0;
    uint32_t fColumnRuleColor = 0;
    // Pictures.
    int32_t fAnchorLayout = -1, fAnchorHAlign = 3, fAnchorVAlign = 3, fAnchorOrigin = 1, fAnchorSection = -1,
            fAnchorPage = -1;
};

struct VFormObjectWriteActionController::Caches {
    bool fDocumentValid = false;
    NodeStyle fDocument;
    bool fParagraphValid[3] = {false, false, false};
    NodeStyle fParagraph[3];
    bool fImageValid = false;
    bool fHasImage = false;
    NodeStyle fImage;
    int32_t fImagePos = -1;   // the inline picture's position; -10000 for a floating one
    ovak::VString fImageID;   // the selected floating picture
    bool fSectionValid = false;
    NodeStyle fSection;
    bool fFlowValid[2] = {false, false};   // the header, the footer
    bool fHasFlow[2] = {false, false};
    NodeStyle fFlow[2];
    int32_t fSectionIndex = 1;
    bool fHasFirstPage = false, fHasLeftRight = false;
    int32_t fPageNumber = 0;   // 0: not laid out yet
    bool fTableValid = false, fHasRows = false, fHasColumns = false, fHasTableRange = false;
    int32_t fRowsFrom = 0, fRowsTo = 0, fColumnsFrom = 0, fColumnsTo = 0, fTableEnd = 0;
    bool fTextStylesValid = false;
    ovak::VRefPtr<ovak::VTreeTextStyle> fTextStyles;
    // The document's paragraphs, listed once a pass.
    bool fParagraphsValid = false;
    std::vector<ovak::VDocFlow::ParaAt> fParagraphs;
    // What the pass computes for: the view's selection.
    int32_t fStart = 0, fEnd = 0;
};

// One computation: the selection and the state being made.
struct VFormObjectWriteActionController::StatusCall {
    ovak::VStyledTextEditView* fView = nullptr;
    int32_t fStart = 0, fEnd = 0;
    bool fEnterable = false;
    bool fGate = false;   // enterable, with a view
    ovak::V8ZUIState fState;
    void Enable(bool inOn)
    {
        fState.SetEnabled(inOn);
        fState.SetVisible(inOn);
    }
};
