// StStringConverterBase: owns the bytes of one string converted into a
// character set, followed by a terminator of the size its user asks for
// (1 byte for char texts, 2 for 16-bit ones). The typed scope object
// StStringConverter<T> (toolbox/StStringConverter.h) is built on it.
#pragma once

#include <string>

#include "platform/core/VString.h"

namespace ovak {

class StStringConverterBase {
public:
    StStringConverterBase(CharSet inCharSet, ECarriageReturnMode inMode) : fCharSet(inCharSet), fMode(inMode) {}
    StStringConverterBase(const StStringConverterBase&) = delete;
    StStringConverterBase& operator=(const StStringConverterBase&) = delete;
    virtual ~StStringConverterBase() = default;

    CharSet GetCharSet() const { return fCharSet; }
    ECarriageReturnMode GetCarriageReturnMode() const { return fMode; }
    // True when the last conversion succeeded.
    bool IsOK() const { return fOK; }
    // The converted bytes (terminator included after GetSize bytes); an
    // empty terminated text when the conversion failed.
    const char* GetCPointer() const { return fBytes.data(); }
    // Bytes of the text, terminator excluded.
    VSize GetSize() const { return fSize; }

protected:
    // Converts the units and appends inTerminatorSize zero bytes. False when
    // the character set is unknown to the converters.
    [[nodiscard]] bool _ConvertString(const UniChar* inUnits, VIndex inCount, VSize inTerminatorSize);

private:
    CharSet fCharSet;
    ECarriageReturnMode fMode;
    std::string fBytes = std::string(2, '\0');
    VSize fSize = 0;
    bool fOK = false;
};

}  // namespace ovak
