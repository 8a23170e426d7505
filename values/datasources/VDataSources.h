// The bound kinds of data source: a language variable or one of its
// elements, a parameter of a running method, a field of the current record,
// a part of another source's value (array element, BLOB byte, collection
// element, object property), the target of a pointer, and the result of an
// expression evaluated on demand.
// Thread rule: no locks; used by the process owning the bound values.
#pragma once

#include "values/context/VVariableEntry.h"
#include "values/context/VarDef.h"
#include "values/datasources/IFieldTable.h"
#include "values/datasources/VDataSource.h"

class calcblock;

class VDataSource_variable : public VDataSource {
public:
    VDataSource_variable(VDBLanguageContext* inContext, const vardef& inDef, uint32_t inOptions);
    VDataSource_variable(VDBLanguageContext* inContext, uint8_t inScope, const unsigned char* inPascalName,
                         uint32_t inOptions);
    // The whole variable of that name whose entry the caller found (a
    // command's parameter): read and changed in place through the entry
    // while it is still there, else by the name. Clones keep only the name.
    VDataSource_variable(VDBLanguageContext* inContext, uint8_t inScope, const unsigned char* inPascalName,
                         const VBoundVariable& inBound, uint32_t inOptions);
    VDataSource_variable(VDBLanguageContext* inContext, uint8_t inScope, const ovak::VString& inName,
                         uint32_t inOptions);
    // An element; index -2 binds the array's current element.
    VDataSource_variable(VDBLanguageContext* inContext, uint8_t inScope, const unsigned char* inPascalName,
                         int32_t inIndex, int32_t inIndex2, uint32_t inOptions);
    // The variable a pointer designates (a null pointer binds nothing).
    VDataSource_variable(VDBLanguageContext* inContext, const V8ZPointer* inPointer, uint32_t inOptions);
    ~VDataSource_variable() override;

    VDataSource* Clone() const override;
    EDataSourceError GetValue(VDSCell& outValue) override;
    EDataSourceError SetValue(VDSCell& ioValue, uint32_t inFlags) override;
    // The whole variable's number is read in its cell, and a Long variable
    // takes a Long in its cell: one look-up and no copy of the cell.
    [[nodiscard]] EDataSourceError GetLong(int32_t& outValue) override;
    [[nodiscard]] EDataSourceError SetLong(int32_t inValue) override;
    // The whole variable only: an element is read and stored.
    [[nodiscard]] bool ChangeValueInPlace(VDSCellChange inChange, void* inUserData,
                                          EDataSourceError& outError) override;
    bool IsDimmed() override;
    void SetDimmed(bool inDimmed) override;
    uint8_t GetValueKind(int16_t& outLength) override;
    uint8_t GetDefinedKind(int16_t& outLength) override;
    bool CanChangeKind() override;
    V8ZPointer* RetainSourcePointer() override;
    VDBLanguageContext* GetLanguageContext() override { return fContext; }
    uint32_t GetStamp() override;
    void TouchStamp() override;
    calcrec** CreateFormula() override;

    // The definition, the bytes after the name cleared.
    void GetVarDef(vardef& outDef) const;
    // Binds a local to the stack frame of that identifier (0: the running
    // one), as a pointer to a caller's local designates it.
    void SetOwner(uint32_t inOwnerID) { fOwnerID = inOwnerID; }
    // The kind of an element of an array value without reading it.
    static uint8_t GetArrayElementValueKind(const VDSCell& inArray, int32_t inIndex, int32_t inIndex2,
                                            int16_t& outLength);

private:
    VDataSource_variable(const VDataSource_variable& inOther);
    void Normalize();
    bool IsElement() const { return fDef.index1 != -1 || fCurrentElement; }
    bool Lookup(VDSCell& outValue, uint16_t* outAttributes, uint32_t* outStamp);
    int32_t ElementIndex(const VDSCell& inArray) const;
    void ForgetElementValue();

    VDBLanguageContext* fContext;
    vardef fDef;
    uint32_t fOwnerID = 0;
    VDSCell fElementValue;
    bool fHasElementValue = false;
    bool fCurrentElement = false;
    VBoundVariable fBound{};
};

// Reading and writing a method parameter's cell, shared by the parameter
// sources: a missing cell is no target, a declared parameter keeps its kind.
namespace ds_detail {
EDataSourceError ParameterCellGetValue(const VDSCell* inCell, VDSCell& outValue);
EDataSourceError ParameterCellSetValue(VDSCell* ioCell, VDSCell& ioValue, uint32_t inFlags);

// The in-place changes of a variable's GetLong and SetLong (for
// ChangeValueInPlace): the number read from the cell, and a number stored
// into a Long cell or converted into a Real one; kNotInPlace when the
// cell's kind needs the general store.
constexpr EDataSourceError kNotInPlace = -1000;
struct LongRead {
    int32_t fValue;
    bool fBoolsAsNumbers;
};
EDataSourceError ReadLongInCell(VDSCell& inCell, void* ioRead, bool& outChanged);
struct LongWrite {
    int32_t fValue;
    bool fConvert;
};
EDataSourceError WriteLongInCell(VDSCell& ioCell, void* inWrite, bool& outChanged);
}  // namespace ds_detail

class VDataSource_parameter : public VDataSource {
public:
    VDataSource_parameter(calcblock* inBlock, int32_t inNumber, uint32_t inOptions)
        : VDataSource(inOptions), fBlock(inBlock), fNumber(inNumber)
    {
    }
    VDataSource* Clone() const override;
    EDataSourceError GetValue(VDSCell& outValue) override;
    EDataSourceError SetValue(VDSCell& ioValue, uint32_t inFlags) override;
    uint8_t GetDefinedKind(int16_t& outLength) override;
    bool CanChangeKind() override;
    calcrec** CreateFormula() override;
    VDBLanguageContext* GetLanguageContext() override;
    // Declares the parameter's kind (12: no longer declared).
    [[nodiscard]] EDataSourceError Redefine(uint8_t inKind, int16_t inLength);

private:
    VDSCell* Cell() const;

    calcblock* fBlock;
    int32_t fNumber;
};

// The declaration of a parameter's cell as Redefine makes it: the value
// converted to inKind (its empty value when it does not convert) and the
// cell marked typed; CV_Variant only clears the mark. Array kinds are not
// allowed.
[[nodiscard]] EDataSourceError RedefineParameterCell(VDSCell& ioCell, uint8_t inKind, int16_t inLength);
// The kind a variable declaration command gives ("Declare longint" and the
// others, by command number); 0 for another command.
uint8_t DeclaredKindOfCommand(int32_t inCommand);

// A method parameter of a given stack frame of a language context: the
// cell is looked up at each access (context, its call stack, the frame with
// the stored ID, its execution block, parameter 0 to count); a missing link
// means no cell. Recompute moves the binding to another frame.
class VDataSource_contextParameter : public VDataSource {
public:
    VDataSource_contextParameter(VDBLanguageContext* inContext, uint32_t inStackFrameID, int32_t inNumber,
                                 uint32_t inOptions)
        : VDataSource(inOptions), fContext(inContext), fStackFrameID(inStackFrameID), fNumber(inNumber)
    {
    }
    VDataSource* Clone() const override;
    EDataSourceError GetValue(VDSCell& outValue) override;
    EDataSourceError SetValue(VDSCell& ioValue, uint32_t inFlags) override;
    bool CanChangeKind() override;
    VDBLanguageContext* GetLanguageContext() override { return fContext; }
    calcrec** CreateFormula() override;
    void Recompute(uint32_t inStackFrameID) override { fStackFrameID = inStackFrameID; }
    uint32_t GetStackFrameID() const { return fStackFrameID; }

private:
    VDSCell* Cell() const;

    VDBLanguageContext* fContext;
    uint32_t fStackFrameID;
    int32_t fNumber;
};

class VDataSource_field : public VDataSource {
public:
    VDataSource_field(IFieldTable* inTable, int16_t inField, uint32_t inOptions);
    ~VDataSource_field() override;

    VDataSource* Clone() const override;
    EDataSourceError GetValue(VDSCell& outValue) override;
    EDataSourceError SetValue(VDSCell& ioValue, uint32_t inFlags) override;
    EDataSourceError GetString(ovak::VString& outValue) override;
    EDataSourceError SetString(const ovak::VString& inValue) override;
    EDataSourceError SetBlobData(const void* inBytes, int64_t inCount) override;
    EDataSourceError SetBlob(char** inHandle) override;
    EDataSourceError GetBlobSize(int32_t& outSize) override;
    EDataSourceError SetBlobSize(int32_t inSize, bool inFill, uint8_t inFillByte) override;
    uint8_t GetValueKind(int16_t& outLength) override;
    VDBLanguageContext* GetLanguageContext() override;
    uint32_t GetStamp() override;
    void TouchStamp() override;
    V8ZPointer* RetainSourcePointer() override;
    calcrec** CreateFormula() override;
    // The table context whose current record the field is read from, and
    // the field.
    VDBTableContext* GetTableContext() const { return fTable != nullptr ? fTable->AsTableContext() : nullptr; }
    int16_t GetField() const { return fField; }

private:
    void ForgetLast();

    IFieldTable* fTable;
    int16_t fField;
    VDSCell fLast;
};

// What the user types for a field into a form run for a query by example:
// no record is read or written. A Boolean field (engine kind 6) takes a
// number, its three-state choice (0 no criterion, 1 true, 2 false); any
// other field takes the typed text as it stands, converted to the field's
// kind only when the query is built.
class VDataSource_field_qbe : public VDataSource {
public:
    VDataSource_field_qbe(int16_t inTable, int16_t inField, uint8_t inFieldKind);
    ~VDataSource_field_qbe() override;

    VDataSource* Clone() const override;
    EDataSourceError GetValue(VDSCell& outValue) override;
    // A Boolean field takes a number (booleans as numbers), -2 when the
    // value is none; any other its text, -2 when the value has none. The
    // entry before is kept on a refusal.
    EDataSourceError SetValue(VDSCell& ioValue, uint32_t inFlags) override;
    EDataSourceError GetString(ovak::VString& outValue) override;
    // Only for fields taking text (-2 for a Boolean field).
    EDataSourceError SetString(const ovak::VString& inValue) override;
    EDataSourceError GetLong(int32_t& outValue) override;
    uint8_t GetValueKind(int16_t& outLength) override;

    int16_t GetTable() const { return fTable; }
    int16_t GetField() const { return fField; }
    uint8_t GetFieldKind() const { return fFieldKind; }
    bool IsBooleanField() const { return fFieldKind == 6; }
    // The typed text of a text criterion, the choice of a Boolean one.
    const ovak::VString& GetText() const { return fText; }
    int32_t GetChoice() const { return fChoice; }

private:
    void ForgetBuilt();

    int16_t fTable;
    int16_t fField;
    uint8_t fFieldKind;
    ovak::VString fText;
    int32_t fChoice = 0;
    VDSCell fBuilt;
};

class VDataSource_element : public VDataSource {
public:
    enum EIndexingMode : int32_t { kIndexMode = 0, kCurrentIndexMode = -1, kCurrentElementMode = -2 };

    static VDataSource_element* CreateWithIndex(VDataSource* inParent, int32_t inIndex, bool inSubscript,
                                                uint32_t inOptions);
    static VDataSource_element* CreateWithSpecialIndex(VDataSource* inParent, EIndexingMode inMode,
                                                       uint32_t inOptions);
    static VDataSource_element* CreateWithIndexSource(VDataSource* inParent, VDataSource* inIndexSource,
                                                      bool inSubscript, uint32_t inOptions);
    ~VDataSource_element() override;

    VDataSource* Clone() const override;
    EDataSourceError GetValue(VDSCell& outValue) override;
    EDataSourceError SetValue(VDSCell& ioValue, uint32_t inFlags) override;
    VDBLanguageContext* GetLanguageContext() override { return fParent->GetLanguageContext(); }
    uint32_t GetStamp() override;
    void TouchStamp() override { fParent->TouchStamp(); }
    void Recompute(uint32_t inStackFrameID) override;
    calcrec** CreateFormula() override;
    VDataSource* RetainParentSource() override { return ovak::RetainRefCountable(fParent); }
    // An element at a fixed index of an array reached through a pointer:
    // the pointer to that element; null otherwise (an index read from a
    // source, the current element or index, a subscript of an object or
    // collection, which no pointer can name).
    V8ZPointer* RetainSourcePointer() override;

    // The index and, for objects, the property name (null when none).
    int32_t GetIndex(ovak::VString* outName, bool* outHasName);

private:
    VDataSource_element(VDataSource* inParent, EIndexingMode inMode, int32_t inIndex, VDataSource* inIndexSource,
                        bool inSubscript, uint32_t inOptions);
    void KeepBuilt(const VDSCell& inValue);
    EDataSourceError ConvertJSON(const ovak::VJSONValue& inValue, VDSCell& outValue);

    VDataSource* fParent;
    EIndexingMode fMode;
    int32_t fIndex;
    VDataSource* fIndexSource;
    bool fSubscript;
    VDSCell fBuilt;
    bool fHasBuilt = false;
};

class VDataSource_pointer : public VDataSource {
public:
    VDataSource_pointer(VDataSource* inPointerSource, uint32_t inOptions);
    ~VDataSource_pointer() override;

    VDataSource* Clone() const override;
    EDataSourceError GetValue(VDSCell& outValue) override { return Target()->GetValue(outValue); }
    EDataSourceError SetValue(VDSCell& ioValue, uint32_t inFlags) override
    {
        return Target()->SetValue(ioValue, inFlags);
    }
    VDBLanguageContext* GetLanguageContext() override { return fPointerSource->GetLanguageContext(); }
    uint32_t GetStamp() override { return Target()->GetStamp(); }
    void TouchStamp() override { Target()->TouchStamp(); }
    void Recompute(uint32_t inStackFrameID) override;
    calcrec** CreateFormula() override;
    V8ZPointer* RetainSourcePointer() override;

private:
    VDataSource* Target();

    VDataSource* fPointerSource;
    VDataSource* fTarget = nullptr;
};

class VDataSource_expression : public VDataSource {
public:
    // The formula is copied; the caller keeps its own.
    VDataSource_expression(VDBLanguageContext* inContext, calcrec** inFormula, bool inErrorsAsText,
                           uint32_t inOptions);
    ~VDataSource_expression() override;

    VDataSource* Clone() const override;
    EDataSourceError GetValue(VDSCell& outValue) override;
    EDataSourceError SetValue(VDSCell& ioValue, uint32_t inFlags) override;
    bool CanChangeValue() override { return false; }
    VDBLanguageContext* GetLanguageContext() override { return fContext; }
    uint32_t GetStamp() override { return fStamp; }
    void TouchStamp() override { Execute(); }
    void Recompute(uint32_t inStackFrameID) override;
    calcrec** CreateFormula() override;

    void Execute();
    // The last evaluation error; with a text, its message.
    int16_t GetLastExecutionError(ovak::VString* outText = nullptr) const;

private:
    VDBLanguageContext* fContext;
    calcrec** fFormula;
    bool fComputed = false;
    bool fErrorsAsText;
    bool fInContext = false;
    uint32_t fStackFrameID = 0;
    VDSCell fResult;
    int16_t fLastError = 0;
    uint32_t fStamp = 0;
};

// The data source for what a pointer designates in a language context: a
// variable or element, a field, or null (a table, a nil pointer).
VDataSource* CreateDataSourceFromPointer(const V8ZPointer* inPointer, VDBLanguageContext* inContext,
                                         uint32_t inOptions);
