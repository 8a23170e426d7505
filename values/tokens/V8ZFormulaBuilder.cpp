// Packing tokens into a builder's buffer and making formula handles of it.
#include "values/tokens/V8ZFormulaBuilder.h"

#include <cstring>
#include <string>

#include "values/context/VarDef.h"
#include "platform/mac/MacHandles.h"
#include "values/Conversions.h"
#include "values/tokens/TokenFormat.h"

namespace {

// The largest count a signed 16-bit tokenLength can hold. _Append keeps the buffer within it and
// Create checks it once more before narrowing the length.
constexpr int32_t kMaxTokenBytes = 32767;

// Zeroes the whole struct first, so bytes that a Put method does not set are stored as zeros and
// not as stack leftovers.
champoper Blank(uint8_t inKind)
{
    champoper t;
    std::memset(&t, 0, sizeof t);
    t.kind = inKind;
    return t;
}

// UTF-8 of a string cut to at most inMax bytes on a code point boundary.
void CutUTF8(const ovak::VString& inText, size_t inMax, uchar* outTokenString)
{
    (void)VStringToTokenString(inText, outTokenString, inMax + 1);
}

}  // namespace

bool V8ZFormulaBuilder::_Append(const void* inBytes, int32_t inLength)
{
    // The sum is made in 64 bits so that it cannot wrap. With 32760 bytes in the buffer, 7 more
    // are accepted (32767) and 8 more are refused (32768), and a refused append leaves the buffer
    // as it was.
    if (int64_t(fBuffer.GetDataSize()) + inLength > kMaxTokenBytes)
        return false;   // the header's tokenLength could not count it
    return fBuffer.AddData(inBytes, ovak::VSize(inLength));
}

bool V8ZFormulaBuilder::Put(const champoper& inToken)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&inToken);
    if (TokenKindIsNeverStored(inToken.kind))
        return true;
    // A real is 8 bytes in memory but 10 in a formula. The packed token is the 4 leading bytes
    // copied as they are, then the converted number: 4 + 10 = 14 bytes.
    if (inToken.kind == constante && inToken.payload[0] == kConstReal) {
        uint8_t packed[14];
        std::memcpy(packed, p, 4);
        TokenReal8To10(p + 4, packed + 4);
        return _Append(packed, 14);
    }
    // Block marks have a fixed stored size of 6 bytes: the 4 leading bytes, then two zeros
    // whatever the token held there.
    if (inToken.kind == comment && (inToken.subKind == kCommentBlockOpen || inToken.subKind == kCommentBlockClose)) {
        uint8_t packed[6] = {p[0], p[1], p[2], p[3], 0, 0};
        return _Append(packed, 6);
    }
    // The other kinds are stored as a prefix of the struct, so only the bytes the token really
    // uses reach the buffer. The struct size bounds the measure.
    int32_t size = tok_detail::BoundedTokenSize(p, int32_t(sizeof(champoper)));
    if (size == 0)
        return true;   // a constant with no stored form
    return _Append(p, size);
}

bool V8ZFormulaBuilder::PutFormula(calcrec** inFormula)
{
    int32_t limit = tok_detail::TokenLimit(inFormula);
    // Only the tokens behind the header are copied, because Create writes a single header for the
    // whole result. A formula without tokens adds nothing and still succeeds.
    if (limit > 0)
        return _Append(reinterpret_cast<uint8_t*>(*inFormula) + kCalcHeaderSize, limit);
    return true;
}

bool V8ZFormulaBuilder::PutKeyword(unsigned char inKind)
{
    // Only kinds whose whole stored form is the kind byte and a zero sub-kind may pass here. Any
    // other kind returns false and appends nothing, since a kind with a payload would be stored
    // without it.
    switch (inKind) {
        case pareng: case parend: case virgule: case assigne: case spec1:
        case tantque: case fintant: case si: case sinon: case finsi: case caseof: case deuxpoint: case endcase:
        case leftbracket: case rightbracket:
        case pointeur: case pour: case finpour: case repeter: case jusqua: case leftstring: case rightstring:
        case beginSQL: case endSQL: case tokenLeftSubscript: case tokenRightSubscript:
        case tokenForEach: case tokenEndForEach: case tokenUse: case tokenEndUse: {
            uint8_t packed[2] = {inKind, 0};
            return _Append(packed, 2);
        }
        default:
            return false;
    }
}

bool V8ZFormulaBuilder::PutOperation(unsigned char inOpCode)
{
    // The operator code sits in the third byte, where the payload starts.
    uint8_t packed[4] = {operation, 0, inOpCode, 0};
    return _Append(packed, 4);
}

bool V8ZFormulaBuilder::PutCommand(int inNumber)
{
    champoper t = Blank(fonction);
    // The payload holds 16 bits, so the number must lie between -32768 and 32767. PutParameter has
    // the same limit.
    int16_t n = int16_t(inNumber);
    std::memcpy(t.payload, &n, 2);
    return Put(t);
}

bool V8ZFormulaBuilder::PutParameter(int inNumber)
{
    champoper t = Blank(parametre);
    int16_t n = int16_t(inNumber);
    std::memcpy(t.payload, &n, 2);
    return Put(t);
}

bool V8ZFormulaBuilder::PutField(short inTable, short inField)
{
    champoper t = Blank(xcritere);
    // The field number comes first and the table number second, the reverse of the argument order.
    std::memcpy(t.payload, &inField, 2);
    std::memcpy(t.payload + 2, &inTable, 2);
    return Put(t);
}

bool V8ZFormulaBuilder::PutMember(const ovak::VString& inName)
{
    champoper t = Blank(tokenMember);
    // The name is a length byte followed by at most 255 bytes of UTF-8. A longer name is cut and
    // the call still succeeds.
    CutUTF8(inName, 255, t.payload);
    return Put(t);
}

bool V8ZFormulaBuilder::PutConstant(double inValue)
{
    champoper t = Blank(constante);
    t.payload[0] = kConstReal;
    std::memcpy(t.payload + 2, &inValue, 8);
    return Put(t);
}

bool V8ZFormulaBuilder::PutConstant(const ovak::VString& inText)
{
    champoper t = Blank(constante);
    t.payload[0] = kConstText;
    // Text past 255 bytes is cut silently here, while the overload that takes a cell refuses it.
    CutUTF8(inText, 255, t.payload + 2);
    return Put(t);
}

bool V8ZFormulaBuilder::PutConstant(const champvar_template<256>& inValue)
{
    champoper t = Blank(constante);
    const uint8_t kind = inValue.fKind;
    // Picks the stored form by the cell's kind. Text, numbers, dates and times have one; other
    // kinds return false with nothing appended.
    if (IsAlphaKind(kind)) {
        ovak::VString text;
        if (!CVToString(inValue, text))
            return false;
        t.payload[0] = kConstText;
        if (!VStringToTokenString(text, t.payload + 2, 256))
            return false;   // more than 255 bytes of UTF-8
        return Put(t);
    }
    if (IsNumericalKind(kind)) {
        double v = 0;
        if (!CVToReal(inValue, &v, false))
            return false;
        // Each numerical kind ends up as a real constant, so an integer cell does not keep its own
        // kind in the formula.
        return PutConstant(v);
    }
    if (kind == CV_Date) {
        t.payload[0] = kConstDate;
        std::memcpy(t.payload + 2, cv_Bytes(inValue) + kCVOffPayload, sizeof(datum));
        return Put(t);
    }
    if (kind == CV_Time) {
        t.payload[0] = kConstTime;
        int32_t seconds = cv_Get<int32_t>(inValue, kCVOffPayload);
        std::memcpy(t.payload + 2, &seconds, 4);
        return Put(t);
    }
    return false;
}

bool V8ZFormulaBuilder::PutComment(const ovak::VString& inText)
{
    // Long text becomes several comment tokens in a row: 600 ASCII bytes give tokens of 251, 251
    // and 98. The loop body runs once even for empty text, which yields one comment of length 0.
    std::string utf8 = inText.ToStdString();
    size_t at = 0;
    do {
        // At most 251 bytes a token, never splitting a UTF-8 sequence.
        size_t n = utf8.size() - at > 251 ? 251 : utf8.size() - at;
        if (at + n < utf8.size()) {
            // Bytes of the form 10xxxxxx continue a character. The cut moves back until the next
            // token would start on a first byte.
            while (n > 0 && (uint8_t(utf8[at + n]) & 0xC0) == 0x80)
                --n;
        }
        champoper t = Blank(comment);
        t.payload[2] = uint8_t(n);
        std::memcpy(t.payload + 3, utf8.data() + at, n);
        if (!Put(t))
            return false;
        at += n;
        if (n == 0)
            break;
    } while (at < utf8.size());
    return true;
}

bool V8ZFormulaBuilder::PutVariable(const vardef& inVariable)
{
    // The scope selects the token kind, and an unknown scope fails before anything is appended.
    uint8_t kind;
    switch (inVariable.scope) {
        case 0: kind = localvar; break;
        case 1: kind = variab; break;
        case 2: kind = globglobvar; break;
        default: return false;
    }
    champoper t = Blank(kind);
    // The name is a Pascal string, so its length byte is copied along with the characters.
    std::memcpy(t.payload, inVariable.name, size_t(inVariable.name[0]) + 1);
    if (!Put(t))
        return false;
    // An index of -1 means none and ends the loop, so index2 counts only when index1 is set. With
    // 3 and -1 the variable is followed by [3]; with 3 and 5 by [3][5].
    for (int32_t index : {inVariable.index1, inVariable.index2}) {
        if (index == -1)
            return true;
        if (!PutKeyword(leftbracket) || !PutConstant(double(index)) || !PutKeyword(rightbracket))
            return false;
    }
    return true;
}

calcrec** V8ZFormulaBuilder::Create() const
{
    const int32_t length = int32_t(fBuffer.GetDataSize());
    if (length > kMaxTokenBytes)
        return nullptr;
    // The handle is at least 32 bytes, even when header and tokens need less. tokenLength still
    // records the true count.
    int32_t size = kCalcHeaderSize + length;
    if (size < 32)
        size = 32;
    calcrec** f = reinterpret_cast<calcrec**>(nouvhandle(size, 0));
    if (f == nullptr)
        return nullptr;
    std::memcpy((*f)->stamp, kTokenStamp, sizeof kTokenStamp);
    (*f)->version = kTokenVersion;
    (*f)->tokenLength = int16_t(length);
    // With no tokens the copy is skipped, so the data pointer of an empty buffer is not used.
    if (length > 0)
        std::memcpy(reinterpret_cast<uint8_t*>(*f) + kCalcHeaderSize, fBuffer.GetDataPtr(), size_t(length));
    return f;
}
