// Watch items that show one language value: the expression item, which
// evaluates through a data source in the frame the pane shows, and the
// indexed family that reads a value cell directly and may address an
// element of an array (Self of the frame, a constant).
// Thread rule: as AWatch.h.
#pragma once

#include "design/debugger/watch/detail/AWatch.h"
#include "platform/core/VError.h"
#include "platform/core/VRefPtr.h"
#include "values/ChampVar.h"

class VDataSource;
class VDBLanguageContext_interpreted;

// Errors raised while a row reads or writes its value are not shown: the
// row shows what could be read.
class StSilentErrors {
public:
    StSilentErrors();
    ~StSilentErrors();
    StSilentErrors(const StSilentErrors&) = delete;
    StSilentErrors& operator=(const StSilentErrors&) = delete;

private:
    ovak::StErrorMark fMark;
    // The stopped process's language context and its error before the
    // value was read: a value shown (a tip, an expression) never leaves an
    // error that would fail the statement the process stands at.
    VDBLanguageContext_interpreted* fContext = nullptr;
    int32_t fError = 0;
};

// Text request options of the watch list (the outline control's) and the
// formatter options they give.
enum : uint32_t {
    kWatchText_Types = 0x04,
    kWatchText_Hexadecimal = 0x20,
    kWatchText_Quoted = 0x40,
    kWatchText_CurrentFirst = 0x80,
};
uint32_t AWatch_FormatterOptions(uint32_t inRequest);

// The value text of a cell at element inIndex; a pointer to a local of an
// outer frame names that frame's method after the value.
void wChampVarToString_DecoratedPointer(const champvar_template<256>& inCell, int32_t inIndex, ovak::VString& outText,
                                        uint32_t inOptions, AWatchContext& ioContext);

// An expression (type 66).
class AWatchDataSource : public AWatch {
public:
    // An expression around a formula (taken over).
    AWatchDataSource(calcrec** inFormula, bool inLabelEditable);
    // A row that a category or a parent made for a data source (retained).
    AWatchDataSource(VDataSource* inSource, bool inLabelEditable);
    // The same with the label its maker knows already (a variable's name),
    // shown while types are not.
    AWatchDataSource(VDataSource* inSource, const ovak::VString& inLabel);
    AWatchDataSource(const AWatchDataSource& inOther);
    ~AWatchDataSource() override;

    bool IsEqual(const AWatch& inOther, AWatchContext& ioContext) const override;
    AWatch* Clone() const override { return new AWatchDataSource(*this); }
    bool IsOKToEditLabel() override { return fLabelEditable; }
    void GetLabelString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
    bool IsOKToEditValue(AWatchContext& ioContext) override;
    void GetValueString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
    bool SetValueString(const ovak::VString& inText, AWatchContext& ioContext) override;
    void InitTVItem(TVItemInfo* ioInfo, AWatchContext& ioContext) override;
    void Collapsed(AWatchContext& ioContext, int32_t inRow) override;
    void Expanded(AWatchContext& ioContext, int32_t inRow) override;
    bool IsExpandable(AWatchContext& ioContext) const override;
    bool UpdateContents(AWatchContext& ioContext, int32_t inRow, bool inForce, const TVItemInfo& inInfo) override;
    int16_t GetIconID() const override;
    [[nodiscard]] ovak::VError ReadFromStream(ovak::VStream* ioStream, int32_t inParam) override;
    [[nodiscard]] ovak::VError WriteToStream(ovak::VStream* ioStream) const override;
    uint8_t GetVarKind(AWatchContext& ioContext, int16_t* outLength, ovak::VString* outClassName) const override;
    void CopyValueToScrap(AWatchContext& ioContext, ovak::VScrap& ioScrap) const override;
    void Reload(AWatchContext& ioContext, int32_t inRow) override;
    bool DoLoadFromJSON(AWatchContext& ioContext, const ovak::VJSONObject* inObject) override;
    bool DoSaveToJSON(AWatchContext& ioContext, ovak::VJSONObject* ioObject) const override;

    // The data source, made at the first use (an empty one when the
    // expression cannot be bound in the frame).
    VDataSource* GetSource(AWatchContext& ioContext) const;
    // A shallow read of the value (not to be disposed of); false without one.
    bool GetValue(AWatchContext& ioContext, champvar_template<256>& outValue) const;
    // The formula the row stands for (its data source's when it has one);
    // a new handle the caller disposes of, or null.
    calcrec** CreateFormula() const;
    // Adds one expression row per child of the source under inRow.
    static void FillWithChildren(AWatchContext& ioContext, int32_t inRow, VDataSource* inSource);

private:
    // The name of the event constant for the event command's number.
    void _ArrangeExpressionResult(champvar_template<256>& ioValue, uint32_t& ioOptions, AWatchContext& ioContext) const;

    calcrec** fFormula = nullptr;   // owned
    mutable ovak::VRefPtr<VDataSource> fSource;
    bool fLabelEditable = false;
    // The label and icon, worked out once (they follow the formula, which
    // does not change).
    mutable ovak::VString fLabel;
    mutable bool fHasLabel = false;
    mutable int16_t fIcon = -1;
};

// Values read straight from a cell; index -2 a plain value, -1 the whole
// value, 0 or more an element (index2 the element of a row of a
// two-dimensional array).
class AWatchIndexable : public AWatch {
public:
    explicit AWatchIndexable(eWatchType inType) : AWatch(inType) {}
    AWatchIndexable(const AWatchIndexable& inOther) = default;

    bool IsOKToEditLabel() override { return true; }
    void GetLabelString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
    bool IsOKToEditValue(AWatchContext& ioContext) override;
    void GetValueString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
    void InitTVItem(TVItemInfo* ioInfo, AWatchContext& ioContext) override;
    void Collapsed(AWatchContext& ioContext, int32_t inRow) override;
    void Expanded(AWatchContext& ioContext, int32_t inRow) override;
    bool IsExpandable(AWatchContext& ioContext) const override;
    bool UpdateContents(AWatchContext& ioContext, int32_t inRow, bool inForce, const TVItemInfo& inInfo) override;
    [[nodiscard]] ovak::VError ReadFromStream(ovak::VStream* ioStream, int32_t inParam) override;
    [[nodiscard]] ovak::VError WriteToStream(ovak::VStream* ioStream) const override;
    uint8_t GetVarKind(AWatchContext& ioContext, int16_t* outLength, ovak::VString* outClassName) const override;
    void CopyValueToScrap(AWatchContext& ioContext, ovak::VScrap& ioScrap) const override;
    void Reload(AWatchContext& ioContext, int32_t inRow) override;

    int32_t GetIndex() const { return fIndex; }
    int32_t GetIndex2() const { return fIndex2; }
    // A counted source whose children the row lists, or null.
    virtual VDataSource* RetainDataSourceForReload(AWatchContext& ioContext) const;
    // The current value into a cell that the caller disposes of.
    virtual void _aGetCV(champvar_template<256>* outValue, AWatchContext& ioContext) const = 0;
    virtual void _aGetVarName(ovak::VString& outName, AWatchContext& ioContext) const;
    void BuildIndexString(ovak::VString& outText, AWatchContext& ioContext, uint32_t inOptions) const;

private:
    int32_t fIndex = -1;
    int32_t fIndex2 = -1;
};

// Self of the shown frame (type 18).
class AWatchSelf : public AWatchIndexable {
public:
    AWatchSelf() : AWatchIndexable(eWatchType_Self) {}
    AWatch* Clone() const override { return new AWatchSelf(*this); }
    int16_t GetIconID() const override { return 866; }
    void _aGetCV(champvar_template<256>* outValue, AWatchContext& ioContext) const override;
    void _aGetVarName(ovak::VString& outName, AWatchContext& ioContext) const override;
};

// A constant of the language by name (type 19).
class AWatchConstant : public AWatchIndexable {
public:
    explicit AWatchConstant(const ovak::VString& inName) : AWatchIndexable(eWatchType_Constant), fName(inName) {}
    AWatch* Clone() const override { return new AWatchConstant(*this); }
    bool IsEqual(const AWatch& inOther, AWatchContext& ioContext) const override;
    bool IsOKToEditValue(AWatchContext&) override { return false; }
    int16_t GetIconID() const override { return 664; }
    [[nodiscard]] ovak::VError ReadFromStream(ovak::VStream* ioStream, int32_t inParam) override;
    [[nodiscard]] ovak::VError WriteToStream(ovak::VStream* ioStream) const override;
    bool DoLoadFromJSON(AWatchContext& ioContext, const ovak::VJSONObject* inObject) override;
    bool DoSaveToJSON(AWatchContext& ioContext, ovak::VJSONObject* ioObject) const override;
    void _aGetCV(champvar_template<256>* outValue, AWatchContext& ioContext) const override;
    void _aGetVarName(ovak::VString& outName, AWatchContext&) const override { outName = fName; }
    const ovak::VString& GetName() const { return fName; }

private:
    ovak::VString fName;
};
