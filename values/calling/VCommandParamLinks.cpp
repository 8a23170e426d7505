// Array and BLOB parameters bound through the proxy accessors, and the
// legacy string readers and result of the calling convention.
#include "values/calling/VCommandParamLinks.h"

#include <cstring>
#include <new>

#include "values/context/VCalcBlock.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"
#include "platform/core/VDefended.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "values/ArrayElements.h"
#include "values/Conversions.h"

namespace ovak {

namespace {

using Cell = champvar_template<256>;

calcblock* cpl_Block(runtime8zLink* inLink) { return inLink != nullptr ? inLink->fBlock : nullptr; }

// Decides between Unicode and legacy text for the call. Without a block, a language context or
// services it answers true, so Unicode text is the fallback rather than the legacy set.
bool cpl_IsUnicode(calcblock* inBlock)
{
    VDBLanguageContext* c = inBlock != nullptr ? inBlock->GetLanguageContext() : nullptr;
    VDBLanguageServices* s = c != nullptr ? c->GetServices() : nullptr;
    return s == nullptr || s->IsUnicode();
}

// The data source of the parameter handed to an accessor, which keeps its own count.
VDataSource* cpl_Bind(runtime8zLink* inLink, int inNumber, bool inReadOnlyAllowed)
{
    return CreateDataSource(inLink, inNumber, inReadOnlyAllowed);
}

// Holds the creation count of a source for the length of one full expression. In the constructors
// below, the accessor's base class takes its own count from fSource while this temporary still
// lives, and the destructor drops the first count at the end of that initializer. Dropping it
// earlier would hand the base a source that is already gone.
struct cpl_Released {
    VDataSource* fSource;
    ~cpl_Released()
    {
        if (fSource != nullptr)
            fSource->Release();
    }
};

// Parameter 1 is element 0. With three parameters, numbers 0 and 4 both answer null, which the
// text readers below treat as a failed read without raising an error.
Cell* cpl_Cell(runtime8zLink* inLink, int inNumber)
{
    if (OVAK_NEVER(inLink == nullptr))
        return nullptr;
    if (inLink->fParameters == nullptr || inNumber < 1 || inNumber > inLink->fParameterCount)
        return nullptr;
    return inLink->fParameters[inNumber - 1];
}

bool cpl_IsTextKind(uint8_t inKind)
{
    return inKind == CV_Alpha || inKind == CV_Text || inKind == CV_StrVar || inKind == CV_StrUnicode;
}

}  // namespace

// ---------------------------------------------------------------- array link

VDataSource_array_link::VDataSource_array_link(runtime8zLink* inLink, int inNumber, bool inReadOnlyAllowed)
    : VDataSource_array(cpl_Released{cpl_Bind(inLink, inNumber, inReadOnlyAllowed)}.fSource), fLink(inLink)
{
}

bool VDataSource_array_link::ResizeForKindAndReport(int32_t inSize, uint8_t inKind, int16_t inLength, bool inForce)
{
    return ResizeArrayForKindAndReport(*this, cpl_Block(fLink), inSize, inKind, inLength, inForce);
}

bool VDataSource_array_link::CompatibleKindAndReport(uint8_t inKind)
{
    if (CompatibleKind(inKind))
        return true;
    // The error follows the element kind asked for: 73 for the three number kinds, 72 for the two
    // pointer arrays and 52 for the rest. A failed check for CV_Long raises 73, one for CV_Bool
    // 52.
    int16_t error = 52;
    if (inKind == CV_Real || inKind == CV_Word || inKind == CV_Long)
        error = 73;
    else if (inKind == CV_LegacyPtrArray || inKind == CV_PointerArray)
        error = 72;
    SyntaxError(cpl_Block(fLink), error);
    return false;
}

bool ResizeArrayForKindAndReport(VDataSource_array& ioArray, calcblock* inBlock, int32_t inSize, uint8_t inKind,
                                 int16_t inLength, bool inForce)
{
    // Text arrays come in two kinds, so a request for text or for either string array is turned
    // into the one of the database's mode. In Unicode mode CV_StrArray becomes CV_StrUnicodeArray
    // before the resize.
    if (inKind == CV_Text || inKind == CV_StrArray || inKind == CV_StrUnicode || inKind == CV_StrUnicodeArray)
        inKind = cpl_IsUnicode(inBlock) ? CV_StrUnicodeArray : CV_StrArray;
    EDataSourceError err = ioArray.ResizeForKind(inSize, inKind, inLength, inForce);
    if (err == kDS_OK)
        return true;
    // The resize has failed, and the kind to name in the report is worked out from the element
    // kind. When no array kind is found for it, the requested kind is reported as it stands.
    unsigned char kind = IsArrayKind(inKind) ? GuessBestArrayElementKind(inKind) : inKind;
    short length = inLength;
    if (!GuessBestArrayKind(kind, length))
        kind = inKind;
    (void)ReportDataSourceError(inBlock, err, kind, false, 62);
    return false;
}

bool SetParam_ArrayLong(runtime8zLink* inLink, int inNumber, const std::vector<int32_t>& inValues)
{
    VDataSource_array_link array(inLink, inNumber, false);
    if (array.GetTarget() == nullptr) {
        SyntaxError(cpl_Block(inLink), 45);
        return false;
    }
    EDataSourceError err = array.SetLongs(inValues.data(), int32_t(inValues.size()), 1, false);
    // Flush runs after a successful store alone, so err keeps the first failure and one report
    // covers both steps.
    if (err == kDS_OK)
        err = array.Flush();
    return ReportDataSourceError(cpl_Block(inLink), err, CV_LongArray, false, 62);
}

// ---------------------------------------------------------------- BLOB link

VDataSource_blob_link::VDataSource_blob_link(runtime8zLink* inLink, int inNumber, bool inReadOnlyAllowed)
    : VParamVariableHold(inLink, inNumber),
      VDataSource_blob(HeldSource() != nullptr ? HeldSource()
                                               : cpl_Released{cpl_Bind(inLink, inNumber, inReadOnlyAllowed)}.fSource),
      fLink(inLink)
{
}

char** VDataSource_blob_link::GetBlobAndReport()
{
    char** h = nullptr;
    EDataSourceError err = GetBlob(h);
    if (err != kDS_OK) {
        (void)ReportDataSourceError(cpl_Block(fLink), err, CV_Blob);
        return nullptr;
    }
    return h;
}

bool VDataSource_blob_link::SetBlobAndReport(char** inHandle, bool inHandOver)
{
    return ReportDataSourceError(cpl_Block(fLink), SetBlob(inHandle, inHandOver), CV_Blob);
}

bool VDataSource_blob_link::IsValidAndReport(bool inClear)
{
    int16_t length = 0;
    if (GetValueKind(length) == CV_Blob)
        return true;
    // With inClear, a value of another kind is cleared and its kind read again, since clearing may
    // still leave something other than a BLOB. That case ends as kDS_WrongKind, while a failed
    // Clear is reported with its own code.
    EDataSourceError err = kDS_WrongKind;
    if (inClear) {
        err = Clear();
        if (err == kDS_OK) {
            if (GetValueKind(length) == CV_Blob)
                return true;
            err = kDS_WrongKind;
        }
    }
    (void)ReportDataSourceError(cpl_Block(fLink), err, CV_Blob);
    return false;
}

char** GetBlobParam(runtime8zLink* inLink, int inNumber)
{
    VDataSource_blob_link blob(inLink, inNumber, true);
    if (blob.GetTarget() == nullptr)
        return nullptr;
    // This handle still belongs to the bound value, so it is copied and not freed here. Null
    // covers both an empty BLOB and a failure that GetBlobAndReport has already raised.
    char** own = blob.GetBlobAndReport();
    if (own == nullptr)
        return nullptr;
    const int32_t size = GetHandleSize(own);
    char** copy = nouvhandle(size);
    if (copy == nullptr) {
        procerr7(cpl_Block(inLink), 110, -108);
        return nullptr;
    }
    std::memcpy(*copy, *own, size_t(size));
    return copy;
}

// ---------------------------------------------------------------- legacy text

bool GetMacPStringParam(runtime8zLink* inLink, int inNumber, unsigned char* outBuffer, int32_t inCapacity)
{
    if (outBuffer == nullptr || inCapacity < 1)
        return false;
    // Set before the parameter is looked up, so a missing one leaves an empty Pascal string in the
    // buffer.
    outBuffer[0] = 0;
    Cell* cell = cpl_Cell(inLink, inNumber);
    if (cell == nullptr)
        return false;
    if (cell->fSpare != kParamMode_Reference) {
        if (!cpl_IsTextKind(cell->fKind)) {
            SyntaxError(cpl_Block(inLink), 8);
            return false;
        }
        return CVToMacPString(*cell, outBuffer, unsigned(inCapacity), true);
    }
    VString s;
    if (!GetStringParam(inLink, inNumber, s))
        return false;
    (void)VStringToMacPString(s, outBuffer, unsigned(inCapacity));
    return true;
}

char** GetTextParam(runtime8zLink* inLink, int inNumber)
{
    Cell* cell = cpl_Cell(inLink, inNumber);
    if (cell == nullptr)
        return nullptr;
    char** h = nullptr;
    if (cell->fSpare != kParamMode_Reference) {
        if (!cpl_IsTextKind(cell->fKind)) {
            SyntaxError(cpl_Block(inLink), 8);
            return nullptr;
        }
        // A conversion that fails without giving a handle is answered with a new handle of size 0,
        // not with null.
        if (!CVToMacTextHandle(*cell, &h) && h == nullptr)
            h = nouvhandle(0);
        return h;
    }
    VString s;
    if (!GetStringParam(inLink, inNumber, s))
        return nullptr;
    if (VStringTo8ZTextHandle(s, &h) != 0) {
        effhandle(h);
        procerr7(cpl_Block(inLink), 110, -108);
        return nullptr;
    }
    return h;
}

void returnMacPString(runtime8zLink* inLink, const unsigned char* inPString)
{
    Cell* r = inLink != nullptr ? inLink->fResult : nullptr;
    if (r == nullptr)
        return;
    static const unsigned char kEmpty[1] = {0};
    // kEmpty holds the length byte 0 alone, so a null string goes on as a text of no characters.
    if (inPString == nullptr)
        inPString = kEmpty;
    calcblock* block = cpl_Block(inLink);
    if (r->fKind == CV_Undefined && cpl_IsUnicode(block)) {
        VString s;
        if (!MacStringToVString(inPString + 1, inPString[0], s)) {
            procerr7(block, 110, -108);
            return;
        }
        returnString(inLink, s);
        return;
    }
    if (r->fKind == CV_Undefined) {
        std::memset(r, 0, sizeof *r);
        r->fKind = CV_StrVar;
        cv_Set<int16_t>(*r, kCVOffStrVarLength, 255);
    }
    if (r->fKind == CV_StrVar) {
        // The cell carries its own maximum length; a value outside 0 to 255 cannot belong to a
        // Pascal string and counts as 255. With a maximum of 10 and a text of 12 bytes, 10 bytes
        // are copied and the length byte becomes 10.
        int16_t maxLength = cv_Get<int16_t>(*r, kCVOffStrVarLength);
        if (maxLength < 0 || maxLength > 255)
            maxLength = 255;
        unsigned char* stored = cv_Bytes(*r) + kCVOffStrVarString;
        const int length = inPString[0] <= maxLength ? inPString[0] : maxLength;
        std::memcpy(stored + 1, inPString + 1, size_t(length));
        stored[0] = uint8_t(length);
        if (inPString[0] >= maxLength)
            _truncate(stored, maxLength);
        return;
    }
    VString s;
    if (!MacStringToVString(inPString + 1, inPString[0], s)) {
        procerr7(block, 110, -108);
        return;
    }
    // The result already has a kind other than CV_StrVar, so the text is stored through a source
    // that is asked to convert.
    VDataSource_value ds(r, false, kDSOpt_Convert);
    (void)ReportDataSourceError(block, ds.SetString(s), CV_Text);
}

}  // namespace ovak
