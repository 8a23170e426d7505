// Installs the byte-order conversion of legacy resources at start-up, before
// any database opens its resource store (see V8ZStartupByteOrder.h).
#include "app/startup/detail/V8ZStartupByteOrder.h"

#include "database/VFormList.h"
#include "designlists/VDesignLists.h"
#include "forms/model/VLegacyPrintRecord.h"
#include "methods/VMethodList_resource.h"
#include "platform/core/VTypes.h"
#include "resources/VSwapResource.h"
#include "security/VSecurityLegacy.h"

namespace ovak {

namespace {

// Adapts the method list's own swapper to the callback form that the resource types register: the
// direction is passed on, and the answer is true whatever the data.
bool SwapMethodList(bool inToNative, int32_t inSize, void* ioData)
{
    VMethodList_resource::ByteSwapResource(ioData, inSize, inToNative);
    return true;
}

// The direction is ignored, so the same call serves both ways. The size is tested before the cast
// because a size of -1 would turn into the largest size_t; zero or less answers false with the
// data untouched.
bool SwapPrintRecord(bool, int32_t inSize, void* ioData)
{
    return inSize > 0 && SwapMyResPrintRecord(static_cast<uint8_t*>(ioData), size_t(inSize));
}

// Handed to both form list swappers as their print record callback; it drops the direction flag,
// which SwapTPrintRecord does not take.
void SwapFormPrintRecord(uint8_t* ioRecord, bool) { SwapTPrintRecord(ioRecord); }

bool SwapFormList(bool inToNative, int32_t inSize, void* ioData)
{
    VFormList_resource::ByteSwapResource(ioData, inSize, inToNative, &SwapFormPrintRecord);
    return true;
}

bool SwapFormListV6(bool inToNative, int32_t inSize, void* ioData)
{
    VFormList_resource::ByteSwapV6Resource(ioData, inSize, inToNative, &SwapFormPrintRecord);
    return true;
}

}   // namespace

int16_t InstallLegacyByteOrder(const VFilePath& inResourcesFolder)
{
    SetResourceTypeSwapper(FourCC("TP8Z"), &SwapMethodList);
    SetResourceTypeSwapper(FourCC("PS8Z"), &SwapPrintRecord);
    SetResourceTypeSwapper(FourCC("TF8Z"), &SwapFormList);
    // The same type is registered a second time, through the legacy call, so the V6 layout gets
    // its own swapper beside the current one.
    SetLegacyResourceTypeSwapper(FourCC("TF8Z"), &SwapFormListV6);
    SetResourceTypeSwapper(FourCC("PA8Z"), &SwapPA8ZResource);
    SetResourceTypeSwapper(FourCC("Stlx"), &VStyleSheetManager::SwapStyleSheets);
    SetResourceTypeSwapper(FourCC("Styl"), &VStyleSheetManager::SwapStyleSheets);
    // Runs once the swappers are registered, and its result code is the only one the caller gets.
    return InstallResourceByteOrder(inResourcesFolder);
}

}   // namespace ovak
