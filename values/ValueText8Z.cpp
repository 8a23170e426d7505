// Display texts of value cells and elements, type names, sizes, ratios,
// hexadecimal dumps, the pasteboard copy and typed text stored back into
// cells. Nothing here reports an error: positions out of range give an
// empty text or change nothing, and so does text that does not parse.
#include "values/ValueText8Z.h"

#include <cmath>
#include <cstring>

#include "values/VLocalizedStrings.h"
#include "values/context/V8ZPointer.h"
#include "platform/core/VError.h"
#include "platform/core/VHexDigits.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VTime.h"
#include "platform/gui/VPasteboard.h"
#include "platform/mac/MacHandles.h"
#include "values/ArrayElements.h"
#include "values/VCommandNames.h"
#include "values/Conversions.h"
#include "values/DateTime8Z.h"
#include "values/NumberFormat8Z.h"
#include "values/detail/CellSlots.h"

using cvdetail::Cell;
using ovak::VString;

namespace {

// Fetches an entry with gs into a local string and returns it, so that callers can use it inside
// an expression. In this code entries 7 and 8 of list 50 stand for true and false, and entry 9 for
// an undefined value.
VString Word(int inList, int inIndex)
{
    VString s;
    gs(s, inList, inIndex);
    return s;
}

// "0x" and the upper-case digits of the value as an unsigned 32-bit word.
void HexLong(int32_t inValue, VString& outText)
{
    static const char kDigits[] = "0123456789ABCDEF";
    char buffer[16];
    int n = 0;
    uint32_t v = uint32_t(inValue);
    // Digits come out lowest first and are then appended backwards: 31 gives F, 1 and so "0x1F".
    // The loop runs at least once, so 0 gives "0x0", and a negative value takes all eight digits,
    // -1 giving "0xFFFFFFFF".
    do {
        buffer[n++] = kDigits[v & 0xF];
        v >>= 4;
    } while (v != 0);
    outText = "0x";
    while (n > 0)
        outText.AppendChar(buffer[--n]);
}

void Integer(int32_t inValue, uint32_t inFlags, VString& outText)
{
    if (inFlags & kCVText_Hexadecimal) {
        HexLong(inValue, outText);
        return;
    }
    outText.Clear();
    outText.AppendLong(inValue);
}

// Quotes inside the text are neither doubled nor escaped, so the result is for display and cannot
// be split again reliably.
void Quote(VString& ioText)
{
    ioText.Insert(VString(ovak::UniChar('"')), 1);
    ioText.AppendUniChar('"');
}

// Lists the one-dimensional arrays. CV_Array2D is left out on purpose: CellText and
// StringToChampVar handle it apart, because its slots hold rows and not values. An array kind
// missing here would be treated as a scalar by both.
bool IsElementArrayKind(uint8_t inKind)
{
    switch (inKind) {
        case CV_RealArray:
        case CV_ShortArray:
        case CV_LongArray:
        case CV_DateArray:
        case CV_StrArray:
        case CV_PictArray:
        case CV_LegacyPtrArray:
        case CV_StrFixArray:
        case CV_BoolArray:
        case CV_Long8Array:
        case CV_StrUnicodeArray:
        case CV_BlobArray:
        case CV_TimeArray:
        case CV_ObjectArray:
        case CV_PointerArray:
            return true;
        default:
            return false;
    }
}

ovak::VJSONObject* CellObject(const Cell& inCell) { return cvdetail::CellPtr<ovak::VJSONObject>(inCell); }
ovak::VJSONArray* CellCollection(const Cell& inCell) { return cvdetail::CellPtr<ovak::VJSONArray>(inCell); }

int64_t PictureSize(const Cell& inCell)
{
    const ovak::VPicture* p = cvdetail::CellPtr<ovak::VPicture>(inCell);
    return p != nullptr ? int64_t(p->GetDataSize()) : 0;
}

// A row of a two-dimensional array as a one-dimensional array cell that
// shares the row's storage (never disposed of).
bool RowCell(const Cell& inArray, int32_t inRow, Cell& outRow)
{
    // Row 0 is accepted, as arrays have an element zero. The limit is the room in the storage, not
    // the element count, so callers that want live rows only compare with cv_ArrayCount
    // themselves.
    if (inRow < 0 || inRow >= cvdetail::SlotRoom(inArray))
        return false;
    // The row's address is taken from the dereferenced handle, at inRow times kCVRowSize bytes
    // from its start. The resulting cell refers to the array's own storage, so calling DisposeCV
    // on it would destroy data the array still uses.
    cvdetail::RowToCell(reinterpret_cast<const uint8_t*>(*cv_ArrayHandle(inArray)) + size_t(inRow) * kCVRowSize,
                        outRow);
    return true;
}

// Builds the size of an array, followed by a word from the string lists. With kCVText_CurrentFirst
// the current element number goes in front and the size in brackets: 10 elements with number 3
// current start as "3 (10".
void ArraySummary(const Cell& inCell, uint32_t inFlags, VString& outText)
{
    outText.Clear();
    if (inCell.fKind == CV_Array2D) {
        outText.AppendLong(cv_ArrayCount(inCell));
        outText += " x ";
        Cell row0;
        // The column count is read from row 0, so it stands for the whole array even if other rows
        // differ in length. Without room for row 0 the count shown is 0.
        outText.AppendLong(RowCell(inCell, 0, row0) ? cv_ArrayCount(row0) : 0);
    } else {
        outText.AppendLong(cv_ArrayCount(inCell));
    }
    outText += Word(852, 4);
    if (inFlags & kCVText_CurrentFirst) {
        VString t;
        t.AppendLong(GetArrayCurrentIndex(inCell));
        t += " (";
        t += outText;
        t.AppendUniChar(')');
        outText = t;
    }
}

void CellText(const Cell& inCell, int32_t inPosition, VString& outText, uint32_t inFlags, VDBLanguageContext* inContext);

void ArrayElementText(const Cell& inCell, int32_t inPosition, VString& outText, uint32_t inFlags,
                      VDBLanguageContext* inContext)
{
    if (inCell.fKind == CV_Array2D) {
        Cell row;
        // The row number must pass both the element count and the room test of RowCell. The
        // current element flag is removed, so a row shows its size alone; a row out of range
        // leaves the text empty, as CellText has cleared it.
        if (inPosition <= cv_ArrayCount(inCell) && RowCell(inCell, inPosition, row))
            ArraySummary(row, inFlags & ~uint32_t(kCVText_CurrentFirst), outText);
        return;
    }
    if (inPosition > cv_ArrayCount(inCell) || !cvdetail::HasSlot(inCell, inPosition))
        return;
    // Booleans are answered before the general path, straight from the array through
    // GetBoolFromArray, so no element cell is built for them.
    if (inCell.fKind == CV_BoolArray) {
        outText = Word(50, GetBoolFromArray(inCell, inPosition) ? 7 : 8);
        return;
    }
    Cell element;
    std::memset(&element, 0, sizeof element);
    // GetArrayCVElem reports through this flag whether the element cell has to be disposed of
    // here. It starts as false, so an element that only refers to the array's data is not
    // released.
    bool ownsHandle = false;
    if (GetArrayCVElem(&inCell, inPosition, -1, &element, &ownsHandle, false) != kCV_OK)
        return;
    // A BLOB element shows its handle size as a bare number, without the unit that MemSizeToString
    // gives a BLOB variable. A null handle counts as 0.
    if (inCell.fKind == CV_BlobArray) {
        char** h = cv_Get<char**>(element, kCVOffBlobHandle);
        outText.AppendLong(h != nullptr ? GetHandleSize(h) : 0);
    } else {
        // The element is now a cell of its own, so it goes back through CellText with position -1,
        // meaning the whole value. Only the quoting and hexadecimal flags are passed on, as the
        // others concern the outer array or variable.
        CellText(element, -1, outText, inFlags & (kCVText_Quoted | kCVText_Hexadecimal), inContext);
    }
    if (ownsHandle)
        DisposeCV(&element);
}

// Chooses the text by kind and position. For arrays -2 is the current element number, -1 the
// summary and 0 or more an element; any other negative position leaves the text empty. Among the
// scalars only a BLOB looks at the position.
void CellText(const Cell& inCell, int32_t inPosition, VString& outText, uint32_t inFlags, VDBLanguageContext* inContext)
{
    outText.Clear();
    uint8_t kind = inCell.fKind;
    if (kind == CV_Array2D || IsElementArrayKind(kind)) {
        if (inPosition == -2)
            outText.AppendLong(GetArrayCurrentIndex(inCell));
        else if (inPosition == -1)
            ArraySummary(inCell, inFlags, outText);
        else if (inPosition >= 0)
            ArrayElementText(inCell, inPosition, outText, inFlags, inContext);
        return;
    }
    switch (kind) {
        case CV_Alpha:
        case CV_Text:
        case CV_StrVar:
        case CV_StrUnicode:
            CVToString(inCell, outText);
            if (inFlags & kCVText_Quoted)
                Quote(outText);
            return;
        case CV_Real:
            strreel(nullptr, cv_Get<double>(inCell, kCVOffPayload), outText, false);
            return;
        case CV_LegacyPicture:
        case CV_Picture:
            MemSizeToString(PictureSize(inCell), outText);
            return;
        case CV_Date:
            Format8ZDate(cv_Get<datum>(inCell, kCVOffPayload), 0, 4, outText);
            return;
        case CV_Undefined:
            outText = Word(50, 9);
            return;
        case CV_Bool:
            outText = Word(50, inCell.fPayload[0] != 0 ? 7 : 8);
            return;
        case CV_Word:
            Integer(cv_Get<int16_t>(inCell, kCVOffPayload), inFlags, outText);
            return;
        case CV_Long:
            Integer(cv_Get<int32_t>(inCell, kCVOffPayload), inFlags, outText);
            return;
        case CV_Time:
            // The seconds are widened to 64 bits before the change to milliseconds, since
            // 2,147,483 seconds is already the most that 32 bits could hold after multiplying by
            // 1000.
            FormatVDuration(ovak::VDuration(int64_t(cv_Get<int32_t>(inCell, kCVOffPayload)) * 1000), 1, outText);
            return;
        case CV_Long8:
            outText.AppendLong8(cv_Get<int64_t>(inCell, kCVOffPayload));
            return;
        case CV_Blob: {
            int32_t size = cv_Get<int32_t>(inCell, kCVOffBlobSize);
            char** h = cv_Get<char**>(inCell, kCVOffBlobHandle);
            // The recorded size is cut to what the handle really holds, and a null handle counts
            // as 0 bytes. The byte access below relies on this limit.
            if (h == nullptr || size > GetHandleSize(h))
                size = h == nullptr ? 0 : GetHandleSize(h);
            // A negative position asks for the size of the whole BLOB, any other for a single byte
            // counted from 0. At a size of 4 the positions 0 to 3 give a byte, and 4 leaves the
            // text empty.
            if (inPosition < 0) {
                MemSizeToString(size, outText);
            } else if (inPosition < size) {
                uint8_t b = uint8_t((*h)[inPosition]);
                if (inFlags & kCVText_Hexadecimal)
                    HexLong(int8_t(b), outText);
                else
                    outText.AppendLong(b);
            }
            return;
        }
        case CV_Object: {
            ovak::VJSONObject* o = CellObject(inCell);
            // The quoting flag selects the non-plain form of the JSON text, so its sense is
            // inverted for the inPlain parameter.
            GetJSONValueDescription(ovak::VJSONValue(o), (inFlags & kCVText_Quoted) == 0, outText);
            return;
        }
        case CV_Collection: {
            ovak::VJSONArray* a = CellCollection(inCell);
            GetJSONValueDescription(ovak::VJSONValue(a), (inFlags & kCVText_Quoted) == 0, outText);
            return;
        }
        case CV_Null:
            outText = ovak::VJSONValue::sNullString;
            return;
        case CV_LegacyPtr: {
            char** h = cvdetail::CellPtr<char*>(inCell);
            pointeurrec record;
            // The record is copied out only if the handle is large enough for all of it. A missing
            // or short handle is passed on as a null record, which wPointerToString accepts.
            const bool has = h != nullptr && GetHandleSize(h) >= int32_t(sizeof record);
            if (has)
                std::memcpy(&record, *h, sizeof record);
            wPointerToString(has ? &record : nullptr, outText, inContext);
            return;
        }
        case CV_Pointer:
            V8ZPointer::ToString(cvdetail::CellPtr<V8ZPointer>(inCell), inContext, outText);
            return;
        default:
            return;
    }
}

// Objects and collections are asked for their own class name first. Only if that leaves the name
// empty does the general name of the kind serve, completed with a length for the two fixed string
// kinds: 255 for CV_Alpha, the declared length for CV_StrVar.
void TypeNameOf(const Cell& inCell, VString& outName)
{
    outName.Clear();
    if (inCell.fKind == CV_Object && CellObject(inCell) != nullptr && CellObject(inCell)->GetImpl() != nullptr)
        (void)CellObject(inCell)->GetImpl()->IJSON_GetClassName(outName);
    else if (inCell.fKind == CV_Collection && CellCollection(inCell) != nullptr)
        CellCollection(inCell)->GetClassName(outName);
    if (!outName.IsEmpty())
        return;
    int32_t size = 0;
    if (inCell.fKind == CV_Alpha)
        size = 255;
    else if (inCell.fKind == CV_StrVar)
        size = cv_Get<int16_t>(inCell, kCVOffStrVarLength);
    TypeKindToString(inCell.fKind, size, outName);
}

// Stores a Pascal string of at most inRoom bytes in the legacy encoding.
void StoreLegacyString(const VString& inText, uint8_t* outPString, int inRoom)
{
    unsigned char buffer[256];
    Cell text;
    (void)VStringToCV(inText, &text);
    // The buffer has room for the length byte and 255 characters. A text that cannot be converted
    // is stored as an empty string, so the destination never receives unset bytes.
    if (!CVToMacPString(text, buffer, sizeof buffer, true))
        buffer[0] = 0;
    DisposeCV(&text);
    // Too long a text is cut, not refused: 30 bytes for a room of 20 store a length byte of 20 and
    // the first 20 bytes. The destination therefore needs inRoom + 1 bytes.
    int n = buffer[0] > inRoom ? inRoom : buffer[0];
    outPString[0] = uint8_t(n);
    std::memcpy(outPString + 1, buffer + 1, size_t(n));
}

// Empty text releases the collection and leaves a null pointer. Text that parses to an array
// replaces the instance, so other holders of the old array do not see the change; UpdateJSONObject
// in contrast keeps the same object.
void StoreCollection(Cell& ioCell, const VString& inText)
{
    ovak::VJSONArray* current = CellCollection(ioCell);
    if (inText.IsEmpty()) {
        if (current != nullptr)
            current->Release();
        cvdetail::SetCellPtr<ovak::VJSONArray>(ioCell, nullptr);
        return;
    }
    ovak::VJSONValue parsed;
    ovak::StErrorMark parseErrors;
    ovak::VError err = ovak::VJSONImporter::ParseString(inText, parsed, 0x81);
    // The mark is dropped before the result is looked at, so this happens on success and failure
    // alike. Text that is no array then leaves the cell as it was.
    parseErrors.Drop();
    if (err != ovak::VE_OK || !parsed.IsArray() || parsed.GetArray() == current)
        return;
    ovak::VJSONArray* a = parsed.GetArray();
    // The cell's reference to the new array is taken before the old one is given up, and while the
    // parsed value still exists. Storing the pointer without Retain would leave the cell without a
    // reference of its own.
    a->Retain();
    if (current != nullptr)
        current->Release();
    cvdetail::SetCellPtr(ioCell, a);
}

// Stores by the kind the cell already has, so typing never changes a variable's type. The position
// matters for BLOBs alone, and kinds without a case, such as pictures and pointers, stay
// unchanged.
void StoreScalar(const VString& inText, Cell& ioCell, int32_t inPosition)
{
    switch (ioCell.fKind) {
        case CV_Alpha:
            StoreLegacyString(inText, cv_Bytes(ioCell) + 2, 255);
            return;
        case CV_StrVar: {
            int16_t declared = cv_Get<int16_t>(ioCell, kCVOffStrVarLength);
            // The declared length comes from the cell and is held to 0 to 255, the range a Pascal
            // length byte can express: -1 becomes 0 and 300 becomes 255.
            StoreLegacyString(inText, cv_Bytes(ioCell) + kCVOffStrVarString,
                              declared < 0 ? 0 : declared > 255 ? 255 : declared);
            return;
        }
        case CV_Real:
            cv_Set(ioCell, kCVOffPayload, EvalReal(inText));
            return;
        case CV_Text:
        case CV_StrUnicode: {
            Cell text;
            (void)VStringToCV(inText, &text);
            // The new value is built in a separate cell of the same kind, and the old one is
            // disposed of only once the conversion has succeeded. On success the target's content
            // passes to the cell, so the target must not be disposed of as well.
            Cell target;
            BuildEmptyCV(ioCell.fKind, 0, &target);
            if (copycv_adjustetype(&text, &target, false, false)) {
                DisposeCV(&ioCell);
                ioCell = target;
            } else {
                DisposeCV(&target);
            }
            DisposeCV(&text);
            return;
        }
        case CV_Date: {
            datum d{0, 0, 0};
            EvalDate(inText, &d);
            cv_Set(ioCell, kCVOffPayload, d);
            return;
        }
        case CV_Bool:
            ioCell.fPayload[0] = inText.GetBoolean() ? 1 : 0;
            return;
        case CV_Time: {
            int32_t seconds = 0;
            // The time is written only if EvalTime accepts the text; otherwise the earlier value
            // remains.
            if (EvalTime(inText, &seconds))
                cv_Set(ioCell, kCVOffPayload, seconds);
            return;
        }
        case CV_Word:
            cv_Set(ioCell, kCVOffPayload, inText.GetWord());
            return;
        case CV_Long:
            cv_Set(ioCell, kCVOffPayload, EvalIntHexa(inText));
            return;
        case CV_Long8: {
            // The cut to 255 characters is made on a copy, because the text belongs to the caller.
            VString cut(inText);
            if (cut.GetLength() > 255)
                cut.Truncate(255);
            cv_Set(ioCell, kCVOffPayload, cut.GetLong8());
            return;
        }
        case CV_Blob: {
            int32_t size = cv_Get<int32_t>(ioCell, kCVOffBlobSize);
            char** h = cv_Get<char**>(ioCell, kCVOffBlobHandle);
            if (h == nullptr || size > GetHandleSize(h))
                size = h == nullptr ? 0 : GetHandleSize(h);
            int32_t v = EvalIntHexa(inText);
            // Writes one existing byte and never makes the BLOB longer. With 4 bytes, position 3
            // and the text "0xFF" the last byte becomes 255, while position 4 or the value 256
            // changes nothing.
            if (inPosition >= 0 && inPosition < size && v >= 0 && v <= 255)
                (*h)[inPosition] = char(uint8_t(v));
            return;
        }
        case CV_Object: {
            // The update may hand back the same object, a new one or null after empty text, so the
            // pointer is written to the cell again in each case.
            ovak::VJSONObject* o = CellObject(ioCell);
            UpdateJSONObject(o, inText);
            cvdetail::SetCellPtr(ioCell, o);
            return;
        }
        case CV_Collection:
            StoreCollection(ioCell, inText);
            return;
        default:
            return;
    }
}

// One element of a one-dimensional array from text.
void StoreElement(const VString& inText, Cell& ioArray, int32_t inPosition)
{
    // Position -2 addresses the current element number, matching what CellText shows for it. It
    // has to be caught before the range test, which refuses negative positions.
    if (inPosition == -2) {
        SetArrayCurrentIndex(ioArray, EvalIntHexa(inText));
        return;
    }
    // Element zero and the last element are both valid, so an array of 10 accepts 0 to 10. HasSlot
    // checks in addition that the storage reaches that far.
    if (inPosition < 0 || inPosition > cv_ArrayCount(ioArray) || !cvdetail::HasSlot(ioArray, inPosition))
        return;
    // Booleans are packed as bits and have no byte address of their own, so no slot is computed
    // for them; their case works from the start of the storage instead.
    uint8_t* slot = ioArray.fKind == CV_BoolArray ? nullptr : cvdetail::Slot(ioArray, inPosition);
    switch (ioArray.fKind) {
        case CV_RealArray:
            cvdetail::StoreAt(slot, EvalReal(inText));
            return;
        case CV_ShortArray:
            // Only the low 16 bits are kept: "0xFFFF" is read as 65535 and stored as -1.
            cvdetail::StoreAt(slot, int16_t(EvalIntHexa(inText)));
            return;
        case CV_LongArray:
            cvdetail::StoreAt(slot, EvalIntHexa(inText));
            return;
        case CV_DateArray: {
            datum d{0, 0, 0};
            EvalDate(inText, &d);
            cvdetail::StoreAt(slot, d);
            return;
        }
        case CV_StrArray:
        case CV_StrFixArray:
        case CV_StrUnicodeArray:
            (void)SetStringInArray(&ioArray, inPosition, inText);
            return;
        case CV_BoolArray: {
            uint8_t* bits = reinterpret_cast<uint8_t*>(*cv_ArrayHandle(ioArray));
            cvdetail::SetBit(bits, inPosition, inText.GetBoolean());
            return;
        }
        case CV_Long8Array:
            cvdetail::StoreAt(slot, inText.GetLong8());
            return;
        case CV_TimeArray: {
            int32_t seconds = 0;
            if (EvalTime(inText, &seconds))
                cvdetail::StoreAt(slot, seconds);
            return;
        }
        case CV_ObjectArray: {
            // The slot holds the object pointer itself. UpdateJSONObject settles the references of
            // the old and new object, so the pointer is only loaded, updated and stored back.
            ovak::VJSONObject* o = cvdetail::LoadAt<ovak::VJSONObject*>(slot);
            UpdateJSONObject(o, inText);
            cvdetail::StoreAt(slot, o);
            return;
        }
        default:
            return;   // pictures, pointers and BLOBs are not typed in
    }
}

}  // namespace

// A null cell gives an empty text, even if the type name was asked for. The name is put in front
// only here, after CellText has finished, which is why elements and rows shown through CellText
// never carry it.
void wChampVarToString(const Cell* inCell, int32_t inPosition, VString& outText, uint32_t inFlags,
                       VDBLanguageContext* inContext)
{
    outText.Clear();
    if (inCell == nullptr)
        return;
    CellText(*inCell, inPosition, outText, inFlags, inContext);
    if (inFlags & kCVText_WithTypeName) {
        VString name;
        TypeNameOf(*inCell, name);
        name += Word(852, 10);
        name += outText;
        outText = name;
    }
}

// Turns the old record into a V8ZPointer for the duration of the call, so both pointer kinds get
// their text from the same ToString. The temporary is released here; a null record goes on as a
// null pointer.
void wPointerToString(const pointeurrec* inRecord, VString& outText, VDBLanguageContext* inContext)
{
    V8ZPointer* pointer = inRecord != nullptr ? V8ZPointer::CreateFromLegacy(*inRecord) : nullptr;
    V8ZPointer::ToString(pointer, inContext, outText);
    if (pointer != nullptr)
        pointer->Release();
}

// Looks the kind up in a table and takes its name from a string list or from the language's
// command names. An unknown kind leaves ioText untouched, so a caller who needs an empty result
// must clear it first, as TypeNameOf does.
void TypeKindToString(uint8_t inKind, int32_t inSize, VString& ioText)
{
    struct Row {
        uint8_t fKind;
        int16_t fList;   // 0: a command name
        int16_t fIndex;
    };
    // Scalar kinds take words of lists 22, 50 and 852; array kinds take the
    // name of the command that declares such an array.
    static const Row kRows[] = {
        {CV_Alpha, 22, 19},          {CV_StrVar, 22, 19},        {CV_Real, 22, 20},
        {28, 22, 20},                {CV_Text, 22, 22},          {CV_StrUnicode, 22, 22},
        {CV_LegacyPicture, 22, 23},  {CV_Picture, 22, 23},       {CV_Date, 22, 21},
        {CV_Undefined, 50, 9},       {CV_Bool, 22, 38},          {CV_Subtable, 22, 24},
        {CV_Word, 22, 33},           {CV_Long, 22, 34},          {CV_Time, 22, 37},
        {CV_LegacyPtr, 852, 11},     {CV_Pointer, 852, 11},      {CV_Long8, 22, 40},
        {CV_Blob, 22, 41},           {CV_Object, 22, 42},        {CV_Collection, 22, 43},
        {CV_RealArray, 0, 219},      {29, 0, 219},               {CV_ShortArray, 0, 220},
        {CV_LongArray, 0, 221},      {CV_Long8Array, 0, 221},    {CV_DateArray, 0, 224},
        {CV_StrArray, 0, 222},       {CV_StrUnicodeArray, 0, 222}, {CV_PictArray, 0, 279},
        {CV_LegacyPtrArray, 0, 280}, {CV_PointerArray, 0, 280},  {CV_StrFixArray, 0, 218},
        {CV_BoolArray, 0, 223},      {CV_BlobArray, 0, 1222},    {CV_TimeArray, 0, 1223},
        {CV_ObjectArray, 0, 1221},
    };
    // The null kind has no row in the table and always gives this fixed word, so it must be
    // answered before the search.
    if (inKind == CV_Null) {
        ioText = "null";
        return;
    }
    for (const Row& r : kRows) {
        if (r.fKind != inKind)
            continue;
        ioText.Clear();
        if (r.fList != 0) {
            gs(ioText, r.fList, r.fIndex);
        } else {
            ovak::GetLanguageCommandName(r.fIndex, ioText);
        }
        // Only kinds with a fixed length show the size in brackets; for the others inSize is
        // ignored, so callers may pass 0.
        if (inKind == CV_Alpha || inKind == CV_StrVar || inKind == CV_StrFixArray) {
            ioText.AppendUniChar('(');
            ioText.AppendLong(inSize);
            ioText.AppendUniChar(')');
        }
        return;
    }
}

// Sizes below 10240 are shown as they are with entry 12, larger ones in whole units of 1024 with
// entry 13. So 10239 stays 10239, 10240 becomes 10, and 20000 becomes 19, as the division drops
// the rest.
void MemSizeToString(int64_t inSize, VString& outText)
{
    int entry = 12;
    int64_t shown = inSize;
    if (inSize >= 10240) {
        entry = 13;
        shown = inSize / 1024;
    }
    outText.Clear();
    outText.AppendLong8(shown);
    double real = double(shown);
    TransUsing(outText, Word(852, entry), &real);
}

// The ratio is cut toward zero, not rounded: 2 of 3 gives 66 and -2 of 3 gives -66. A total of 0
// gives 0. The text is optional, and a null outText leaves just the return value.
int32_t Percentage(double inPart, double inTotal, VString* outText)
{
    int32_t result = 0;
    if (inTotal != 0) {
        double r = std::trunc(inPart * 100.0 / inTotal);
        // The range is tested before the conversion, because turning an infinite, undefined or too
        // large double into int32_t has no defined result in C++. Such ratios count as 0.
        result = std::isfinite(r) && std::fabs(r) < 2147483647.0 ? int32_t(r) : 0;
    }
    if (outText != nullptr) {
        outText->Clear();
        outText->AppendLong(result);
    }
    return result;
}

// Errors met while writing the JSON text become part of the text instead of reaching the caller.
// An undefined value gives an empty text in plain form and the word for undefined otherwise.
void GetJSONValueDescription(const ovak::VJSONValue& inValue, bool inPlain, VString& outText)
{
    outText.Clear();
    ovak::VErrorContext& errors = ovak::VErrorContext::Current();
    ovak::StErrorMark errorMark;
    if (inValue.IsUndefined()) {
        if (!inPlain)
            outText = ovak::VJSONValue::sUndefinedString;
    } else {
        ovak::VJSONWriter writer(inPlain ? 0 : 1);
        // If the writer fails without recording an error, one is raised here, so that the test
        // below sees the failure and does not show a partial text as if it were complete.
        if (writer.StringifyValue(inValue, outText) != ovak::VE_OK && !errorMark.HasErrors())
            ovak::vThrowError(ovak::VE_INVALID_PARAMETER);
    }
    // The description replaces whatever the writer had produced so far. It has to be read before
    // the mark is dropped at the end.
    if (errorMark.HasErrors()) {
        VString description;
        if (errors.GetLast() != nullptr)
            errors.GetLast()->GetErrorDescription(description);
        outText = Word(852, 2);
        outText += description;
    }
    errorMark.Drop();
}

// Writes each byte as two upper-case digits, 16 bytes to a line: the bytes 10 and 255 give "0A
// FF". The result is true in every case, so it tells nothing about success; null or empty input
// and a lack of memory leave the text empty.
bool EncodeAscii(const void* inBytes, int32_t inLength, VString& outText)
{
    static const char kDigits[] = "0123456789ABCDEF";
    outText.Clear();
    if (inBytes == nullptr || inLength <= 0)
        return true;
    const uint8_t* b = static_cast<const uint8_t*>(inBytes);
    std::u16string units;
    try {
        // A byte needs at most three units, two digits and a separator, so this reserve covers the
        // whole dump. The later push_back calls do not allocate, which matters because they stand
        // outside the try block.
        units.reserve(size_t(inLength) * 4);
    } catch (...) {
        return true;   // no room: the text stays empty
    }
    for (int32_t i = 0; i < inLength; ++i) {
        units.push_back(char16_t(kDigits[b[i] >> 4]));
        units.push_back(char16_t(kDigits[b[i] & 0xF]));
        // The separator depends on the number of bytes written so far: a line feed after the 16th,
        // 32nd and so on, a space otherwise. Nothing follows the last byte, so a dump of 16 bytes
        // has no line end.
        if (i + 1 < inLength)
            units.push_back((i + 1) % 16 == 0 ? u'\n' : u' ');
    }
    outText.FromUniString(reinterpret_cast<const ovak::UniChar*>(units.data()), ovak::VIndex(units.size()));
    return true;
}

// The first switch settles whole texts, pictures and BLOBs and refuses kinds that are not copied.
// Array elements with a form of their own come next, and everything left is copied as its display
// text. The scrap is cleared only once there is something to put on it.
void CopyChampVarToScrap(const Cell* inCell, int32_t inPosition, uint32_t inFlags, ovak::VPasteboard& ioScrap)
{
    if (inCell == nullptr)
        return;
    uint8_t kind = inCell->fKind;
    auto putText = [&](const VString& inText) {
        // Text goes to the scrap with line feeds as line ends.
        VString lines(inText);
        lines.ConvertCarriageReturns(ovak::eCRM_LF);
        ioScrap.Clear();
        ioScrap.SetText(lines);
    };
    // A missing or empty picture returns before the clearing, so the earlier content of the scrap
    // survives. A picture without a kind text goes out under the general image type.
    auto putPicture = [&](const ovak::VPicture* inPicture) {
        if (inPicture == nullptr || inPicture->IsPictEmpty())
            return;
        ioScrap.Clear();
        VString kindText = inPicture->GetKindText().IsEmpty() ? VString("public.image") : inPicture->GetKindText();
        ioScrap.SetData(kindText, std::vector<uint8_t>(inPicture->GetDataPtr(),
                                                        inPicture->GetDataPtr() + inPicture->GetDataSize()));
    };
    VString text;
    switch (kind) {
        case CV_Alpha:
        case CV_Text:
        case CV_StrVar:
        case CV_StrUnicode:
            // Texts are always copied whole and in quotes, whatever position and flags the caller
            // passed.
            wChampVarToString(inCell, -1, text, kCVText_Quoted, nullptr);
            putText(text);
            return;
        case CV_LegacyPicture:
        case CV_Picture:
            putPicture(cvdetail::CellPtr<ovak::VPicture>(*inCell));
            return;
        case CV_Blob:
            // Without a position the whole BLOB goes out as a hexadecimal dump, with its size
            // limited to the handle as in CellText. With a position it falls through to the end,
            // where the text of that one byte is copied.
            if (inPosition < 0) {
                char** h = cv_Get<char**>(*inCell, kCVOffBlobHandle);
                int32_t size = cv_Get<int32_t>(*inCell, kCVOffBlobSize);
                if (h == nullptr || size > GetHandleSize(h))
                    size = h == nullptr ? 0 : GetHandleSize(h);
                (void)EncodeAscii(h != nullptr ? *h : nullptr, size, text);
                putText(text);
                return;
            }
            break;
        case CV_Subtable:
        case CV_Word:
        case CV_Variant:
        case 27:
        case 28:
        case 29:
        case CV_Float:
        case 36:
        case 37:
        case CV_Object:
        case CV_ObjectArray:
            return;
        default:
            // This compares the numbers of the kinds: those from CV_Collection upward without a
            // case above are not copied. A kind added later is therefore refused or let through
            // according to its number, unless it gets its own case.
            if (kind >= CV_Collection)
                return;
            break;
    }
    // Only a valid element number enters this block. Position -1 passes it by, so even a BLOB
    // array, whose elements are not copied, still puts its summary on the scrap.
    if (inPosition >= 0 && inPosition <= cv_ArrayCount(*inCell) && cvdetail::HasSlot(*inCell, inPosition)) {
        switch (kind) {
            case CV_StrArray:
            case CV_StrFixArray:
            case CV_StrUnicodeArray:
                if (GetStringFromArray(inCell, inPosition, text) == kCV_OK)
                    putText(text);
                return;
            case CV_PictArray: {
                Cell element;
                bool owns = false;
                if (GetArrayCVElem(inCell, inPosition, -1, &element, &owns, false) == kCV_OK)
                    putPicture(cvdetail::CellPtr<ovak::VPicture>(element));
                return;
            }
            case CV_BlobArray:
                return;
            default:
                break;
        }
    }
    wChampVarToString(inCell, inPosition, text, inFlags, nullptr);
    putText(text);
}

// For a two-dimensional array inPosition is the row and inSecondIndex the element within it;
// otherwise the second index is unused. In a row, too, -2 sets the current element number.
void StringToChampVar(const VString& inText, Cell* ioCell, int32_t inPosition, int32_t inSecondIndex)
{
    if (ioCell == nullptr)
        return;
    if (ioCell->fKind == CV_Array2D) {
        if (inPosition < 0)
            return;
        Cell row;
        if (inPosition > cv_ArrayCount(*ioCell) || !RowCell(*ioCell, inPosition, row))
            return;
        // The element is stored through a cell that shares the row's data. That cell is a copy of
        // the row's header, so it has to be written back afterwards, at an address taken afresh
        // from the handle.
        StoreElement(inText, row, inSecondIndex);
        // The row's header may hold a new current element number.
        cvdetail::CellToRow(row, reinterpret_cast<uint8_t*>(*cv_ArrayHandle(*ioCell)) + size_t(inPosition) * kCVRowSize);
        return;
    }
    if (IsElementArrayKind(ioCell->fKind)) {
        // Position -1 is the summary of the array, which is shown but cannot be typed in.
        if (inPosition != -1)
            StoreElement(inText, *ioCell, inPosition);
        return;
    }
    StoreScalar(inText, *ioCell, inPosition);
}

// Text starting with "0x" or "0X" is read as hexadecimal, any other as a decimal number. Reading
// stops at the first character that is no digit: "0x1Fz" gives 31, and "0x" alone gives 0.
int32_t EvalIntHexa(const VString& inText)
{
    if (inText.GetLength() >= 2 && inText[0] == '0' && (inText[1] == 'x' || inText[1] == 'X')) {
        uint32_t v = 0;
        for (ovak::VIndex i = 2; i < inText.GetLength(); ++i) {
            ovak::UniChar c = inText[i];
            const int digit = ovak::vHexDigitValue(uint32_t(c));
            if (digit < 0)
                break;
            // Each digit moves the earlier ones up by four bits. Beyond eight digits the highest
            // are lost, so "0x123456789" keeps 0x23456789. The unsigned type keeps the shift
            // defined, and "0xFFFFFFFF" comes back as -1.
            v = (v << 4) | uint32_t(digit);
        }
        return int32_t(v);
    }
    return inText.GetLong();
}

// Changes the object in place, so everyone who holds it sees the typed properties. Empty text
// gives up the reference and sets null, text that is no JSON object changes nothing, and a null
// object is created only after the text has parsed.
void UpdateJSONObject(ovak::VJSONObject*& ioObject, const VString& inText)
{
    if (inText.IsEmpty()) {
        if (ioObject != nullptr)
            ioObject->Release();
        ioObject = nullptr;
        return;
    }
    ovak::VJSONValue parsed;
    ovak::StErrorMark parseErrors;
    ovak::VError err = ovak::VJSONImporter::ParseString(inText, parsed, 0x81);
    parseErrors.Drop();
    if (err != ovak::VE_OK || !parsed.IsObject())
        return;
    if (ioObject == nullptr) {
        ioObject = new (std::nothrow) ovak::VJSONObject();
        if (ioObject == nullptr)
            return;
    }
    ovak::VJSONObject* source = parsed.GetObject();
    // Properties the typed text no longer has go first, then every typed
    // property in its order; the object itself stays the same instance.
    for (ovak::VIndex i = ioObject->GetCount(); i > 0; --i) {
        // The name is copied before the removal, so it does not rest on storage of the property
        // being removed. Counting down keeps the positions still to be visited valid: from a, b, c
        // with only b typed, c goes first, b stays, then a goes.
        VString name = *ioObject->GetNthName(i - 1);
        if (!source->HasProperty(name))
            (void)ioObject->RemoveProperty(name);
    }
    for (ovak::VIndex i = 0; i < source->GetCount(); ++i)
        (void)ioObject->SetProperty(*source->GetNthName(i), *source->GetNthValue(i));
}

void EscapeControlChars(VString& ioText)
{
    // Backslashes must be doubled before the others are replaced. Done later, this step would also
    // double the backslash just added for a line feed, and the text would no longer show a single
    // escape.
    ioText.ExchangeAll(VString("\\"), VString("\\\\"));
    ioText.ExchangeAll(VString("\n"), VString("\\n"));
    ioText.ExchangeAll(VString("\r"), VString("\\r"));
    ioText.ExchangeAll(VString("\t"), VString("\\t"));
    ioText.ExchangeAll(VString("\f"), VString("\\f"));
    ioText.ExchangeAll(VString("\v"), VString("\\v"));
}
