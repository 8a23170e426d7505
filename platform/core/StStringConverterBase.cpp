// The byte owner under StStringConverter<T>: conversion through the text
// converters, with the terminator that the typed converter needs.
#include "platform/core/StStringConverterBase.h"

#include <new>

#include "platform/core/VError.h"
#include "platform/core/VTextConverter.h"

namespace ovak {

bool StStringConverterBase::_ConvertString(const UniChar* inUnits, VIndex inCount, VSize inTerminatorSize)
{
    fOK = false;
    fSize = 0;
    try {
        std::string bytes;
        if (!VTextConverters::Encode(fCharSet, inUnits, inCount, bytes)) {
            fBytes.assign(inTerminatorSize < 2 ? 2 : inTerminatorSize, '\0');
            return false;
        }
        fSize = bytes.size();
        bytes.append(inTerminatorSize, '\0');
        fBytes.swap(bytes);
        fOK = true;
        return true;
    } catch (const std::bad_alloc&) {
        fBytes.assign(2, '\0');
        vThrowError(VE_MEMORY_FULL);
        return false;
    }
}

}  // namespace ovak
