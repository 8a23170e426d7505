// The property slots of the form editor's JSON objects. A slot is the
// typed, cached view of one key of an object's JSON definition: it loads the
// key (or the type's default value when the key is absent), converts it to
// a native value (a flag, an integer, a number, a string, any JSON value, a
// set of event flags or an enumeration), writes a changed value back, and
// tells the property list whether the value is the default and whether it
// was of the wrong kind. Slots reach the JSON only through the object's
// props accessor; a wrong value never throws and never changes the JSON: it
// sets the slot's error (and the command's error mark).
// Thread rule: slots are members of an editor object and belong to the
// task of the form editor.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "formeditor/detail/VJSONFormPropsAccessor.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "platform/core/VBitField.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {

namespace formeditor {
// A number truncated toward zero into the 32-bit range (NaN gives 0).
int32_t ToLong(double inValue);

// The same text, unit for unit, compared where it lies: keys and titles
// are a few units long, shorter than a call to a block comparison, and
// are compared four units at a time.
inline bool SameKeyText(const VString& inA, const VString& inB)
{
    const VIndex length = inA.GetLength();
    if (length != inB.GetLength())
        return false;
    if (length <= 0)
        return true;
    const auto* a = reinterpret_cast<const unsigned char*>(inA.GetCPointer());
    const auto* b = reinterpret_cast<const unsigned char*>(inB.GetCPointer());
    size_t bytes = size_t(length) * sizeof(UniChar);
    for (; bytes >= sizeof(uint64_t); bytes -= sizeof(uint64_t), a += sizeof(uint64_t), b += sizeof(uint64_t)) {
        uint64_t wordA, wordB;
        std::memcpy(&wordA, a, sizeof wordA);
        std::memcpy(&wordB, b, sizeof wordB);
        if (wordA != wordB)
            return false;
    }
    for (; bytes >= sizeof(UniChar); bytes -= sizeof(UniChar), a += sizeof(UniChar), b += sizeof(UniChar)) {
        UniChar unitA, unitB;
        std::memcpy(&unitA, a, sizeof unitA);
        std::memcpy(&unitB, b, sizeof unitB);
        if (unitA != unitB)
            return false;
    }
    return true;
}
}   // namespace formeditor

class VJSONLayoutProp : public VObject {
public:
    VJSONLayoutProp();
    // Copies the error, the key, the JSON value and every flag but the
    // computed-default flag.
    VJSONLayoutProp(const VJSONLayoutProp& inOther);
    VJSONLayoutProp& operator=(const VJSONLayoutProp&) = delete;
    ~VJSONLayoutProp() override;
    void CopyFrom(const VJSONLayoutProp& inOther);

    // Binds the key (one of the shared key constants, never owned).
    void _Init(const VString* inKey, bool inUseInitialValue);

    const VString* GetKey() const { return fKey; }
    bool IsDefault() const { return fDefault; }
    // Neither the object nor its type gives a value.
    bool IsUndefined() const { return fDefault && fNoDefaultValue; }
    int GetError() const { return fError; }
    bool IsInitialised() const { return fInitialised; }
    bool IsLoaded() const { return fLoaded; }
    bool HasNoDefaultValue() const { return fNoDefaultValue; }
    bool UsesInitialValue() const { return fUseInitialValue; }
    // The slot's default is its initial value rather than the type's.
    bool IsComputedDefault() const { return fComputedDefault; }
    void SetComputedDefault(bool inOn) { fComputedDefault = inOn; }

    // Where the key lay in the object's JSON when the slot last wrote it or
    // an undo record last looked (-1 unknown): only a guess, checked
    // against the name at that place before it is trusted.
    int32_t GetPlaceHint() const { return fPlaceHint; }
    void SetPlaceHint(int32_t inPlace) const
    {
        fPlaceHint = int16_t(inPlace >= 0 && inPlace <= INT16_MAX ? inPlace : -1);
    }

    // Reads the key, from the defaults when the object lacks it.
    void Load(VJSONFormPropsAccessor& ioAccessor);
    void Reload(VJSONFormPropsAccessor& ioAccessor);
    // Reloads as Reload does, the object's own value being inOwn
    // (undefined: the object has none), known to the caller without a
    // search.
    void LoadOwn(VJSONFormPropsAccessor& ioAccessor, const VJSONValue& inOwn);
    // The slot shows what LoadOwn of inOwn would give it, so that a reload
    // can be left out: it is loaded, without error, from the same plain
    // value (a number, a boolean, null or a text: equal to the unit and to
    // the bit), or shows its default for an undefined inOwn.
    bool ShowsOwn(const VJSONValue& inOwn) const;
    // Removes the key from the object's JSON: the slot shows the default.
    void Default(VJSONFormPropsAccessor& ioAccessor);
    // Writes the JSON value under the key; an undefined value removes it
    // and the slot shows the default again (the command's default mark
    // says so).
    void _WriteValue(VJSONFormPropsAccessor& ioAccessor, VJSONLayoutCommand* ioCommand);

    // The raw JSON value, whatever its kind.
    virtual void GetKeyValue(VJSONValue& outValue) const;
    // The raw JSON value is that number, read where it lies.
    bool HoldsNumber(double inValue) const { return fJSONValue.IsNumber() && fJSONValue.GetNumber() == inValue; }
    // Loaded without error from the object's own value, that very number
    // (equal to the bit).
    bool HoldsOwnNumber(double inValue) const
    {
        return fLoaded && fError == 0 && !fDefault && fJSONValue.IsNumber() &&
               std::bit_cast<uint64_t>(fJSONValue.GetNumber()) == std::bit_cast<uint64_t>(inValue);
    }
    void Dump() const {}

    virtual void DoValueLoaded() = 0;
    // A new slot (owned by the caller) holding this one's value.
    virtual VJSONLayoutProp* Clone() const = 0;
    // The native value as JSON.
    virtual void Get(VJSONValue& outValue) const = 0;
    // The command's value through the command's own conversion.
    virtual void Set(VJSONLayoutCommand& ioCommand, VJSONFormPropsAccessor& ioAccessor) = 0;
    // A JSON value of the kinds the slot accepts; another kind sets the
    // error and the command's error mark, and writes nothing.
    virtual void Set(const VJSONValue& inValue, VJSONFormPropsAccessor& ioAccessor, VJSONLayoutCommand* ioCommand) = 0;

protected:
    // The initial value stands for a key that neither the object nor its
    // type gives, when the slot was bound to use it.
    bool TakesInitialValue() const { return fJSONValue.IsUndefined() && fNoDefaultValue && fUseInitialValue; }
    void RefuseValue(VJSONLayoutCommand* ioCommand);
    // Writes a plain value over the key at the place it had: false (nothing
    // written) when the key is not there.
    bool WriteAtPlace(VJSONFormPropsAccessor& ioAccessor);
    // The rest of a load, fJSONValue holding the object's own value
    // (inOwn) or not: the default's part, then the slot's conversion.
    void Loaded(VJSONFormPropsAccessor& ioAccessor, bool inOwn);

    int32_t fError = 0;
    const VString* fKey;
    VJSONValue fJSONValue;
    bool fDefault : 1;
    bool fInitialised : 1;
    bool fLoaded : 1;
    bool fNoDefaultValue : 1;
    bool fUseInitialValue : 1;
    bool fComputedDefault : 1;
    // fNoDefaultValue answers for the key in the defaults the slot loads
    // from: an accessor's defaults never change, so a reload asks them
    // only for the default's value, and only when the key is absent and
    // has one.
    bool fDefaultKnown : 1;
    mutable int16_t fPlaceHint = -1;
};

// The native value and the initial value of the typed slots.
template <class T>
class VJSONLayoutPropTyped : public VJSONLayoutProp {
public:
    void Init(const T& inInitialValue, const VString* inKey, bool inUseInitialValue)
    {
        fValue = inInitialValue;
        fInitValue = inInitialValue;
        _Init(inKey, inUseInitialValue);
    }
    const T& Get() const { return fValue; }
    const T& GetInitValue() const { return fInitValue; }
    using VJSONLayoutProp::Get;
    using VJSONLayoutProp::Set;

protected:
    // Takes the initial value (without error) for a key that neither the
    // object nor its type gives, when the slot was bound to use it.
    bool LoadInitialValue()
    {
        if (!TakesInitialValue())
            return false;
        fValue = fInitValue;
        fError = 0;
        return true;
    }
    // A clone holds the source's native value as both its values.
    template <class Slot>
    static Slot* CloneOf(const Slot& inSource)
    {
        auto* clone = new Slot(inSource);
        clone->fInitValue = inSource.fValue;
        return clone;
    }

    T fValue{};
    T fInitValue{};
};

class VJSONLayoutProp_bool : public VJSONLayoutPropTyped<bool> {
public:
    using VJSONLayoutPropTyped<bool>::Get;
    using VJSONLayoutPropTyped<bool>::Set;
    operator const bool&() const { return fValue; }
    bool operator==(const bool& inValue) const { return fValue == inValue; }
    void Set(bool inValue, VJSONFormPropsAccessor& ioAccessor, VJSONLayoutCommand* ioCommand);
    void DoValueLoaded() override;
    VJSONLayoutProp* Clone() const override { return CloneOf(*this); }
    void Get(VJSONValue& outValue) const override { outValue = VJSONValue::Bool(fValue); }
    void Set(VJSONLayoutCommand& ioCommand, VJSONFormPropsAccessor& ioAccessor) override;
    void Set(const VJSONValue& inValue, VJSONFormPropsAccessor& ioAccessor, VJSONLayoutCommand* ioCommand) override;
};

class VJSONLayoutProp_sLONG : public VJSONLayoutPropTyped<int32_t> {
public:
    using VJSONLayoutPropTyped<int32_t>::Get;
    using VJSONLayoutPropTyped<int32_t>::Set;
    operator const int32_t&() const { return fValue; }
    void Set(int32_t inValue, VJSONFormPropsAccessor& ioAccessor, VJSONLayoutCommand* ioCommand);
    // The initial value; a slot that shows its default shows it too.
    void SetInitValue(int32_t inValue);
    // The computed default (the initial value) or the type's default number.
    bool GetDefaultValue(VJSONFormPropsAccessor& inAccessor, int32_t& outValue) const;
    void DoValueLoaded() override;
    VJSONLayoutProp* Clone() const override { return CloneOf(*this); }
    void Get(VJSONValue& outValue) const override { outValue = VJSONValue(double(fValue)); }
    void Set(VJSONLayoutCommand& ioCommand, VJSONFormPropsAccessor& ioAccessor) override;
    void Set(const VJSONValue& inValue, VJSONFormPropsAccessor& ioAccessor, VJSONLayoutCommand* ioCommand) override;
};

// A number: a fraction set is kept, one loaded is dropped.
class VJSONLayoutProp_Number : public VJSONLayoutPropTyped<double> {
public:
    using VJSONLayoutPropTyped<double>::Get;
    using VJSONLayoutPropTyped<double>::Set;
    void Set(double inValue, VJSONFormPropsAccessor& ioAccessor, VJSONLayoutCommand* ioCommand);
    void DoValueLoaded() override;
    VJSONLayoutProp* Clone() const override { return CloneOf(*this); }
    void Get(VJSONValue& outValue) const override { outValue = VJSONValue(fValue); }
    void Set(VJSONLayoutCommand& ioCommand, VJSONFormPropsAccessor& ioAccessor) override;
    void Set(const VJSONValue& inValue, VJSONFormPropsAccessor& ioAccessor, VJSONLayoutCommand* ioCommand) override;
};

class VJSONLayoutProp_VString : public VJSONLayoutPropTyped<VString> {
public:
    using VJSONLayoutPropTyped<VString>::Get;
    using VJSONLayoutPropTyped<VString>::Set;
    operator const VString&() const { return fValue; }
    void Set(const VString& inValue, VJSONFormPropsAccessor& ioAccessor, VJSONLayoutCommand* ioCommand);
    void DoValueLoaded() override;
    VJSONLayoutProp* Clone() const override { return CloneOf(*this); }
    void Get(VJSONValue& outValue) const override { outValue = VJSONValue(fValue); }
    void Set(VJSONLayoutCommand& ioCommand, VJSONFormPropsAccessor& ioAccessor) override;
    void Set(const VJSONValue& inValue, VJSONFormPropsAccessor& ioAccessor, VJSONLayoutCommand* ioCommand) override;
};

class VJSONLayoutProp_VJSONValue : public VJSONLayoutPropTyped<VJSONValue> {
public:
    using VJSONLayoutPropTyped<VJSONValue>::Get;
    using VJSONLayoutPropTyped<VJSONValue>::Set;
    operator const VJSONValue&() const { return fValue; }
    void SetInitValue(const VJSONValue& inValue);
    bool GetDefaultValue(VJSONFormPropsAccessor& inAccessor, VJSONValue& outValue) const;
    void DoValueLoaded() override;
    VJSONLayoutProp* Clone() const override { return CloneOf(*this); }
    void Get(VJSONValue& outValue) const override { outValue = fValue; }
    void Set(VJSONLayoutCommand& ioCommand, VJSONFormPropsAccessor& ioAccessor) override;
    // Any value; an undefined one removes the key.
    void Set(const VJSONValue& inValue, VJSONFormPropsAccessor& ioAccessor, VJSONLayoutCommand* ioCommand) override;
};

// The "events" array of an object as event flags (flag n = the form event
// of code n), with the events of the object's type as defaults and a mask
// of the flags set or cleared explicitly.
class VJSONLayoutProp_ScriptFlags : public VJSONLayoutProp_VJSONValue {
public:
    ~VJSONLayoutProp_ScriptFlags() override;

    bool TestFlag(int inFlag) const;
    bool IsDefaultFlag(int inFlag) const;
    void SetFlag(VJSONFormPropsAccessor& ioAccessor, int inFlag);
    void ClearFlag(VJSONFormPropsAccessor& ioAccessor, int inFlag);
    void ResetFlag(VJSONFormPropsAccessor& ioAccessor, int inFlag);
    const VBitField<64>& GetFlags() const { return fFlags; }
    const VBitField<64>& GetDefaultFlags() const { return fDefaultFlags; }
    void SetDefaultFlags(const VBitField<64>& inFlags) { fDefaultFlags = inFlags; }
    const VBitField<64>& GetExplicitMask() const { return fExplicit; }

    void DoValueLoaded() override;
    VJSONLayoutProp* Clone() const override;

    void _Load();
    void _Save(VJSONFormPropsAccessor& ioAccessor);

private:
    VBitField<64> fFlags, fDefaultFlags, fExplicit;
};

// An enumeration stored as its word. Owner gives the two conversions:
// Owner::Prop2Enum(word, value, error) and Owner::Enum2Prop(value, error).
template <class E, class Owner>
class VJSONLayoutProp_StringEnum : public VJSONLayoutPropTyped<E> {
    using Base = VJSONLayoutPropTyped<E>;

public:
    operator const E&() const { return this->fValue; }

    void Set(const E& inValue, VJSONFormPropsAccessor& ioAccessor, VJSONLayoutCommand* ioCommand)
    {
        int error = 0;
        const char* word = Owner::Enum2Prop(inValue, error);
        this->fError = error;
        if (error == 0) {
            this->fValue = inValue;
            this->fJSONValue = VJSONValue(VString(word));
            this->_WriteValue(ioAccessor, ioCommand);
        }
        if (ioCommand != nullptr)
            ioCommand->SetError(error);
    }
    void Set(const VString& inWord, VJSONFormPropsAccessor& ioAccessor, VJSONLayoutCommand* ioCommand)
    {
        int error = 0;
        E value{};
        (void)Owner::Prop2Enum(inWord, value, error);
        this->fError = error;
        if (error == 0) {
            this->fValue = value;
            this->fJSONValue = VJSONValue(inWord);
            this->_WriteValue(ioAccessor, ioCommand);
        }
        if (ioCommand != nullptr)
            ioCommand->SetError(error);
    }

    void DoValueLoaded() override
    {
        if (this->TakesInitialValue()) {
            int error = 0;
            const char* word = Owner::Enum2Prop(this->fInitValue, error);
            this->fValue = this->fInitValue;
            this->fJSONValue = VJSONValue(VString(word));
            this->fError = error;
            return;
        }
        const VString* word = this->fJSONValue.GetStringPtr();
        if (word == nullptr) {
            // Nothing given stands for the initial value; a value of
            // another kind leaves the previous one.
            if (this->fJSONValue.IsUndefined())
                this->fValue = this->fInitValue;
            this->fError = 1;
            return;
        }
        int error = 0;
        (void)Owner::Prop2Enum(*word, this->fValue, error);
        this->fError = error;
    }
    // A clone keeps both values of its source.
    VJSONLayoutProp* Clone() const override { return new VJSONLayoutProp_StringEnum(*this); }
    void Get(VJSONValue& outValue) const override { outValue = VJSONValue(double(this->fValue)); }
    void Set(VJSONLayoutCommand& ioCommand, VJSONFormPropsAccessor& ioAccessor) override
    {
        switch (ioCommand.GetValueKind()) {
            case 1:
            case 4:
                Set(E(ioCommand.GetLong()), ioAccessor, &ioCommand);
                return;
            case 10:
                Set(ioCommand.GetString(), ioAccessor, &ioCommand);
                return;
            default:
                this->RefuseValue(&ioCommand);
        }
    }
    void Set(const VJSONValue& inValue, VJSONFormPropsAccessor& ioAccessor, VJSONLayoutCommand* ioCommand) override
    {
        if (inValue.IsNumber()) {
            Set(E(formeditor::ToLong(inValue.GetNumber())), ioAccessor, ioCommand);
            return;
        }
        if (const VString* word = inValue.GetStringPtr()) {
            Set(*word, ioAccessor, ioCommand);
            return;
        }
        this->RefuseValue(ioCommand);
    }
    using Base::Get;
};

// A word slot that also takes the enumeration's number as its value when
// read from the JSON (a number naming no value is an error, the first value
// read).
template <class E, class Owner>
class VJSONLayoutProp_NumberedEnum : public VJSONLayoutProp_StringEnum<E, Owner> {
public:
    void DoValueLoaded() override
    {
        if (!this->TakesInitialValue() && this->fJSONValue.IsNumber()) {
            int error = 0;
            const E value = E(formeditor::ToLong(this->fJSONValue.GetNumber()));
            (void)Owner::Enum2Prop(value, error);
            this->fValue = error == 0 ? value : E{};
            this->fError = error;
            return;
        }
        VJSONLayoutProp_StringEnum<E, Owner>::DoValueLoaded();
    }
    VJSONLayoutProp* Clone() const override { return new VJSONLayoutProp_NumberedEnum(*this); }
};

}   // namespace ovak
