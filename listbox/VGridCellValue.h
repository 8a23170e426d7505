// The value of one list box cell as it travels between column data, the row
// value cache, displayers, editors and frame messages: either a toolbox
// scalar the cell owns, or an object cell (a language object, shared by
// reference count, whose "value" property carries the value and whose other
// properties say how the cell is shown and edited). Also the list box value
// type codes and their mapping tables with the toolbox and language kinds.
// Thread rule: a plain value; an object cell shares its object with the
// language, so it belongs to the task that owns the list box.
#pragma once

#include <cstdint>

#include "platform/core/VJSONValue.h"
#include "platform/core/VString.h"
#include "platform/core/VValue.h"
#include "values/ChampVar.h"

namespace ovak {
class VTime;
class VDuration;
}   // namespace ovak
class VGridFormat;
class VGridCellDisplayer;
class VGridView;

// The list box value types (also the value type of a column's data and of
// a cell displayer).
using ELBValueType = int32_t;
enum : ELBValueType {
    kLBValue_None = 0,
    kLBValue_Text = 1,
    kLBValue_Boolean = 2,
    kLBValue_Word = 3,
    kLBValue_Long = 4,
    kLBValue_Long8 = 5,
    kLBValue_Real = 6,
    kLBValue_Date = 7,
    kLBValue_Time = 8,
    kLBValue_Picture = 9,
    kLBValue_Blob = 10,
    kLBValue_Color = 11,
    kLBValue_Event = 12,
    kLBValue_Object = 13,
    kLBValue_LineDash = 14,
};

// The mapping tables; an index outside a table gives its fallback.
ELBValueType ValueKindToValueType(int32_t inKind);
uint8_t ValueKindTotypKind(int32_t inKind);
uint8_t ValueTypeTotypKind(ELBValueType inType);
ELBValueType TypKindToValueType(int32_t inKind);

// The vocabulary of object cells.
struct VGridObjectKeys {
    static const ovak::VString sKey_ValueType;
    static const ovak::VString sKey_Value;
    static const ovak::VString sKey_Min;
    static const ovak::VString sKey_Max;
    static const ovak::VString sKey_Label;
    static const ovak::VString sKey_UnitRef;
    static const ovak::VString sKey_AltButton;
    static const ovak::VString sKey_Behaviour;
    static const ovak::VString sKey_ChoiceList;
    static const ovak::VString sKey_ChoiceListName;
    static const ovak::VString sKey_ChoiceListRef;
    static const ovak::VString sKey_RequiredList;
    static const ovak::VString sKey_RequiredListName;
    static const ovak::VString sKey_RequiredListRef;
    static const ovak::VString sKey_UnitsList;
    static const ovak::VString sKey_UnitsListName;
    static const ovak::VString sKey_UnitsListRef;
    static const ovak::VString sKey_SaveAs;
    static const ovak::VString sSaveAs_Value;
    static const ovak::VString sSaveAs_Ref;
    static const ovak::VString sBehaviour_ThreeState;
    static const ovak::VString sValueType_Integer;
    static const ovak::VString sValueType_Real;
    static const ovak::VString sValueType_Text;
    static const ovak::VString sValueType_Boolean;
    static const ovak::VString sValueType_Date;
    static const ovak::VString sValueType_Time;
    static const ovak::VString sValueType_Color;
    static const ovak::VString sValueType_Event;
    static const ovak::VString sValueType_LineDash;
};

class VGridCellValue {
public:
    // The form of a converting copy: keep the source's, an object cell, a
    // scalar.
    enum EGCVType : int32_t { kGCV_Keep = 0, kGCV_Object = 1, kGCV_Scalar = 2 };
    // Answer of the comparisons when the two cells cannot be compared.
    static constexpr int kNotComparable = -1000;

    VGridCellValue() = default;
    // A scalar holding its own clone of the value (empty for null).
    explicit VGridCellValue(const ovak::VValueSingle* inValue);
    // An object cell over that very object (retained); null gives an empty cell.
    explicit VGridCellValue(ovak::VJSONObject* inObject);
    VGridCellValue(const VGridCellValue& inSource, EGCVType inType);
    VGridCellValue(const VGridCellValue&) = delete;
    VGridCellValue& operator=(const VGridCellValue&) = delete;
    virtual ~VGridCellValue();

    // A scalar is cloned, an object is shared.
    [[nodiscard]] VGridCellValue* Clone() const;
    // Takes the pointer as it is (for empty cells, which then own it).
    void SetVValue(ovak::VValueSingle* inValue) { fScalar = inValue; }

    bool IsObject() const { return fObject != nullptr; }
    ovak::VJSONObject* GetJSONObject() const { return fObject; }
    ovak::VValueSingle* GetVValue() const { return fScalar; }
    bool IsVValueSingle() const { return fScalar != nullptr && fScalar->IsVValueSingle(); }
    bool CanBeEvaluated() const;

    void FromLong(int32_t inValue);
    void FromReal(double inValue);
    void FromBoolean(bool inValue);
    void FromString(const ovak::VString& inValue);
    void FromValue(const ovak::VValueSingle& inValue);

    int32_t GetLong() const;
    uint32_t GetULong() const;
    int64_t GetLong8() const;
    double GetReal() const;
    bool GetBoolean() const;
    void GetString(ovak::VString& outText) const;
    void GetStringStrict(ovak::VString& outText) const;
    void GetTime(ovak::VTime& outTime) const;
    void GetDuration(ovak::VDuration& outDuration) const;

    ELBValueType GetValueType() const;
    int32_t GetValueKind() const;
    bool IsNumeric() const;
    bool IsEditable() const;
    bool IsNull() const;

    bool GetMin(ovak::VValueSingle& outValue) const;
    bool GetMax(ovak::VValueSingle& outValue) const;
    bool GetLabel(ovak::VString& outLabel) const;
    int32_t GetUnit() const;
    void SetUnit(int32_t inUnit);

    bool IsValid() const;
    // The allowed range as a message for the editor's tip; false without bounds.
    bool GetValidityMsg(ovak::VString& outText) const;
    // The value as the cell shows it; untouched when it has no text.
    void GetFormatedString(ovak::VString& outText, const VGridFormat& inFormat) const;
    // Into a language value: 0, -4 for an empty cell, -2 for an object
    // cell without language kind (the output then is undefined).
    [[nodiscard]] int ToCV(champvar_template<256>& outCell) const;

    // -1, 0, 1, or kNotComparable.
    int CompareTo(const VGridCellValue& inOther, bool inStrict) const;
    int CompareToSameKind(const VGridCellValue& inOther, bool inStrict) const;

    // Configures the displayer of one row of an object column from this
    // object cell: lists, alternate button, entry filter, check box kind.
    void SetupCellDisplayer(VGridView* inView, VGridCellDisplayer* ioDisplayer) const;

private:
    bool GetBound(const ovak::VString& inKey, ovak::VValueSingle& outValue) const;
    ovak::VJSONValue GetObjectValue() const;
    void SetObjectValue(ovak::VJSONValue&& inValue);
    // One list of the displayer (0 choice, 1 required, 2 units) from the
    // object's inline, reference or name form; whether one was set.
    bool SetList(VGridView* inView, VGridCellDisplayer& ioDisplayer, int32_t inUsage) const;
    int CompareByKind(int32_t inKind, const VGridCellValue& inOther, bool inStrict, bool inSameKind) const;

    ovak::VValueSingle* fScalar = nullptr;   // owned
    ovak::VJSONObject* fObject = nullptr;    // counted
};
