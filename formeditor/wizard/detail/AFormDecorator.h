// Form decorators: how a generated form looks. The sample's layout decides
// what goes on the form and in which order; its decorator makes each
// object (fields at their natural size, labels, group boxes, titles,
// lines, frames, variable displays, button bars), places the fields of a
// block or a list row, and gives the finished form its margins. Three
// styles: AFormXP (10) and AFormOSX (11, also every unknown type) for the
// screen, AFormPrint (5) for printing. Objects travel between operations
// as chains linked through their next and previous links.
// Thread rule: a decorator lives for one build of one sample.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "formeditor/wizard/detail/AFieldGroup.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/gui/MacLegacyTypes.h"

class LayoutObject;
class TextObject;
class VarObject;

namespace ovak {

class AFormSample;
class V8ZColor;

// Chain helpers: each walks from the chain's first object.
::LayoutObject* wFirstObj(::LayoutObject* inChain);
::LayoutObject* wLastObj(::LayoutObject* inChain);
void wDeleteObj(::LayoutObject* inChain);
void wMoveObj(::LayoutObject* inChain, int16_t inDH, int16_t inDV);
bool wCheckObjBounds(::LayoutObject* inChain, const Rect& inArea);
// The union of the chain's bounds; all zeros for an empty chain.
Rect wGetObjectsBounds(::LayoutObject* inChain);
// Appends the chain to the holder's chain; the holder points at the last
// object of the whole. Returns the chain given.
::LayoutObject* wPushObj(::LayoutObject*& ioHolder, ::LayoutObject* inChain);
// Links a chain after another; the first object of the whole.
::LayoutObject* wJoinObj(::LayoutObject* inFirst, ::LayoutObject* inSecond);

class AFormDecorator : public VObject {
public:
    enum EDecoratorType : int16_t { kPrint = 5, kXP = 10, kOSX = 11 };

    static std::unique_ptr<AFormDecorator> aNewDecorator(int16_t inType, AFormSample* inSample, bool inPreview);
    ~AFormDecorator() override = default;

    virtual int16_t aGetType() const = 0;

    // ---- Fields
    ::LayoutObject* _aBuildField(int16_t inTable, int16_t inField, bool inList, bool inEnterable, int16_t inStyle);
    // The natural height and widths (0: as much as the room allows).
    void _aGetFieldBounds(int16_t inTable, int16_t inField, bool inList, int16_t& outHeight, int16_t& outIdeal,
                          int16_t& outMin, int16_t& outMax, int16_t inStyle) const;
    ::LayoutObject* _aBuildTitle(int16_t inTable, int16_t inField, int16_t inWidth, int16_t inStyle);

    // ---- Blocks and lists
    // Places fields of one group in an area of a page, from ioIndex on;
    // true when the group is finished (ioIndex moves past the placed
    // fields). outObjects: the labels then the fields (null: none fit).
    virtual bool aCreateFieldsBlockForPage(const Rect& inArea, int32_t inGroup, int32_t& ioIndex,
                                           ::LayoutObject** outObjects, ::LayoutObject** outExtra);
    // One list column's field and label at the column's width.
    virtual bool aCreateFieldsBlockForList(const Rect& inColumn, int32_t inGroup, int32_t& ioIndex,
                                           ::LayoutObject** outField, ::LayoutObject** outLabel);
    ::LayoutObject* aCreateSubform(const Rect& inArea, bool& outDone);
    virtual void aCreatePageScreenBackground(const Rect& inMax, Rect& outInner, ::LayoutObject** outObjects) = 0;
    virtual int16_t aGetBorderSpaceForList(int32_t inColumns) const;
    void aGetMinMaxWidthForList(const AFieldGroup* inGroup, int32_t inIndex, int16_t& outIdeal, int16_t& outMin,
                                int16_t& outMax) const;
    virtual ::LayoutObject* aCreateListForm(int16_t inWidth, const VWordArray& inWidths) = 0;
    static void aGetGroupSpace(Rect& outSpace) { outSpace = Rect{20, 10, 10, 10}; }
    // Places a field and its label centred on the area's middle (the
    // aligned layout of the style that centres its fields).
    virtual void aPlaceCenteredFields(::LayoutObject* ioLabel, ::LayoutObject* ioField, Point inOrigin,
                                      int16_t inLabelWidth, int16_t inFieldWidth, int16_t inLabelHeight,
                                      int16_t inFieldHeight, int16_t inGap, bool inWithLabel, const Rect& inArea);
    virtual void aGetFormMargin(int16_t& outFirst, int16_t& outSecond) const;
    virtual void _aGetParmsFormPage(int16_t& outRowGap, int16_t& outLabelGap, int16_t& outFieldGap, int16_t& outInsetH,
                                    int16_t& outInsetV) const = 0;
    virtual void _aGetParmsFormList(int16_t& outP1, int16_t& outColumnGap, int16_t& outP3, int16_t& outP4,
                                    int16_t& outBorder, int16_t& outP6) const = 0;

    // ---- Buttons
    bool aIsWithButtons(int16_t* outPosition) const;
    ::LayoutObject* aBuildButtons(const Rect& inArea, bool inComputeMargins, int16_t* outPosition);
    void xComputeButtonsFreeMargin(const Rect& inArea, ::LayoutObject* inButtons, int16_t inPosition);
    virtual int16_t _aSizeMinForButtons() const;

    // ---- Object makers (null when nothing could be made)
    TextObject* aNewText(const VString& inText, int16_t inStyle, int16_t inWidth);
    TextObject* aNewText(const VString& inText, int16_t inStyle, const Rect& inRect);
    ::LayoutObject* aNewFrameRect(const Rect& inRect, int16_t inAppearance);
    ::LayoutObject* aNewPlainRect(const Rect& inRect, const V8ZColor& inColor, bool inFramed);
    ::LayoutObject* aNewLine(int16_t inTop, int16_t inLeft, int16_t inWidth, int16_t inHeight, const V8ZColor& inColor);
    ::LayoutObject* aNewGroupBox(const Rect& inRect, const VString& inText);
    ::LayoutObject* aNewVarDisp(const Rect& inRect, int16_t inAction, bool inRight);
    ::LayoutObject* aNewTitle(const Rect& inRect);
    ::LayoutObject* aNewRecordNumber(const Rect& inRect, bool inRight);
    ::LayoutObject* aNewPrintingPageNumber(const Rect& inRect, bool inRight);
    ::LayoutObject* aNewDate(const Rect& inRect, bool inRight);
    ::LayoutObject* aNewFormPageNumber(const Rect& inRect, bool inRight);
    ::LayoutObject* aNewSlider(const Rect& inRect, int32_t inNumber, bool inSplitter);
    // A picture of the application's built-in dialogs' Resources folder (a
    // relative path), scaled to its rectangle; empty when the file is not
    // there.
    ::LayoutObject* aNewImage(const VString& inPath, const Rect& inRect);
    void xDefaultObject(::LayoutObject* ioObject);
    void aSetStyle(::LayoutObject* ioObject, int16_t inStyle);
    void xVerticalCenter(TextObject* ioObject, const Rect& inRect);
    // A text's best size; equal texts in equal fonts are measured once.
    void BestTextSize(TextObject& inText, int16_t& outWidth, int16_t& outHeight);

    AFormSample* GetSample() const { return fSample; }
    int16_t SampleKind() const;
    uint16_t Flags() const;
    bool LabelsOn() const;
    bool LabelsInFront() const;

    bool fPreview = false;
    bool fSeveralPages = false;
    bool fCentered = false;
    int16_t fMissingButtons = 0;
    int16_t fButtonsFreeWidth = 0, fButtonsFreeHeight = 0;
    int16_t fObjectCounter = 0;

protected:
    AFormDecorator(AFormSample* inSample, bool inPreview) : fPreview(inPreview), fSample(inSample) {}
    ::LayoutObject* xCreateFieldsBlockForPage(const Rect& inArea, int32_t inGroup, int32_t& ioIndex, bool& outComplete);
    // The row of list fields and labels over the column widths.
    void aBuildListFields(const VWordArray& inWidths, VWordArray& outRights, int16_t& ioX, ::LayoutObject** outFields,
                          ::LayoutObject** outLabels);

    AFormSample* fSample;
    // The measures of each style asked so far.
    mutable std::map<int16_t, std::shared_ptr<void>> fMetrics;
};

// The two screen styles: one algorithm, their values in tables.
class AFormScreen : public AFormDecorator {
public:
    void aCreatePageScreenBackground(const Rect& inMax, Rect& outInner, ::LayoutObject** outObjects) override;
    int16_t aGetBorderSpaceForList(int32_t inColumns) const override;
    ::LayoutObject* aCreateListForm(int16_t inWidth, const VWordArray& inWidths) override;
    void aGetFormMargin(int16_t& outFirst, int16_t& outSecond) const override;
    int16_t _aSizeMinForButtons() const override;

    int16_t fSideBand = 78;

protected:
    using AFormDecorator::AFormDecorator;
    bool IsOSX() const { return aGetType() == kOSX; }
    // The header (title, record number) and the rectangle for the fields.
    ::LayoutObject* xBuildBackground(const Rect& inMax, int16_t inPosition, int16_t inBand, Rect& outInner);
};

class AFormXP : public AFormScreen {
public:
    AFormXP(AFormSample* inSample, bool inPreview) : AFormScreen(inSample, inPreview) {}
    int16_t aGetType() const override { return kXP; }
    void _aGetParmsFormPage(int16_t& outRowGap, int16_t& outLabelGap, int16_t& outFieldGap, int16_t& outInsetH,
                            int16_t& outInsetV) const override;
    void _aGetParmsFormList(int16_t& outP1, int16_t& outColumnGap, int16_t& outP3, int16_t& outP4, int16_t& outBorder,
                            int16_t& outP6) const override;
};

class AFormOSX : public AFormScreen {
public:
    AFormOSX(AFormSample* inSample, bool inPreview) : AFormScreen(inSample, inPreview) {}
    int16_t aGetType() const override { return kOSX; }
    void _aGetParmsFormPage(int16_t& outRowGap, int16_t& outLabelGap, int16_t& outFieldGap, int16_t& outInsetH,
                            int16_t& outInsetV) const override;
    void _aGetParmsFormList(int16_t& outP1, int16_t& outColumnGap, int16_t& outP3, int16_t& outP4, int16_t& outBorder,
                            int16_t& outP6) const override;
};

class AFormPrint : public AFormDecorator {
public:
    AFormPrint(AFormSample* inSample, bool inPreview) : AFormDecorator(inSample, inPreview) {}
    int16_t aGetType() const override { return kPrint; }
    void aCreatePageScreenBackground(const Rect& inMax, Rect& outInner, ::LayoutObject** outObjects) override;
    ::LayoutObject* aCreateListForm(int16_t inWidth, const VWordArray& inWidths) override;
    void aGetFormMargin(int16_t& outFirst, int16_t& outSecond) const override;
    void _aGetParmsFormPage(int16_t& outRowGap, int16_t& outLabelGap, int16_t& outFieldGap, int16_t& outInsetH,
                            int16_t& outInsetV) const override;
    void _aGetParmsFormList(int16_t& outP1, int16_t& outColumnGap, int16_t& outP3, int16_t& outP4, int16_t& outBorder,
                            int16_t& outP6) const override;
};

}   // namespace ovak
