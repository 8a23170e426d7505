// StStringConverter<T>: a scope object that converts a toolbox string into
// bytes of a character set at construction and owns them until it goes
// (T = char: a 1-byte terminator; T = unsigned short: a 2-byte one). Line
// ends are converted first in a copy unless the mode is eCRM_NONE.
#pragma once

#include "platform/core/StStringConverterBase.h"
#include "platform/core/VString.h"
#include "toolbox/VInlineString.h"

namespace ovak {

template <class T>
class StStringConverter : public StStringConverterBase {
    static_assert(sizeof(T) == 1 || sizeof(T) == 2, "converters exist for char and unsigned short");

public:
    StStringConverter(CharSet inCharSet, ECarriageReturnMode inMode = eCRM_NONE)
        : StStringConverterBase(inCharSet, inMode)
    {
    }
    StStringConverter(const VString& inString, CharSet inCharSet, ECarriageReturnMode inMode = eCRM_NONE)
        : StStringConverterBase(inCharSet, inMode)
    {
        (void)ConvertString(inString);
    }
    StStringConverter(const VInlineString& inString, CharSet inCharSet, ECarriageReturnMode inMode = eCRM_NONE)
        requires(sizeof(T) == 1)
        : StStringConverterBase(inCharSet, inMode)
    {
        (void)ConvertUniChars(inString.GetCPointer(), inString.GetLength());
    }

    // Converts the text (replacing what the converter held).
    [[nodiscard]] bool ConvertString(const VString& inString)
    {
        if (GetCarriageReturnMode() == eCRM_NONE)
            return _ConvertString(inString.GetCPointer(), inString.GetLength(), sizeof(T));
        VString copy(inString);
        copy.ConvertCarriageReturns(GetCarriageReturnMode());
        return _ConvertString(copy.GetCPointer(), copy.GetLength(), sizeof(T));
    }

    const T* GetCPointer() const { return reinterpret_cast<const T*>(StStringConverterBase::GetCPointer()); }
    operator const T*() const { return GetCPointer(); }

private:
    [[nodiscard]] bool ConvertUniChars(const UniChar* inUnits, VIndex inCount)
    {
        if (inUnits == nullptr || inCount <= 0)
            return _ConvertString(nullptr, 0, sizeof(T));
        if (GetCarriageReturnMode() == eCRM_NONE)
            return _ConvertString(inUnits, inCount, sizeof(T));
        VString copy(inUnits, inCount);
        copy.ConvertCarriageReturns(GetCarriageReturnMode());
        return _ConvertString(copy.GetCPointer(), copy.GetLength(), sizeof(T));
    }
};

extern template class StStringConverter<char>;
extern template class StStringConverter<unsigned short>;

}  // namespace ovak
