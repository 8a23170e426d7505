#include "compiler/z8c/Z8CFrontEnd.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <set>

#include "compiler/sdk/Z8CCodeBlock.h"

namespace z8c {

namespace {

// Token kinds and operator codes of the packed form.
enum : uint8_t {
    tk_Operation = 0,
    tk_Command = 1,
    tk_Constant = 2,
    tk_Criterion = 3,
    tk_OpenParen = 4,
    tk_CloseParen = 5,
    tk_Comma = 6,
    tk_Assign = 7,
    tk_End = 8,
    tk_Variable = 9,
    tk_Method = 11,
    tk_Parameter = 13,
    tk_While = 14,
    tk_EndWhile = 15,
    tk_If = 16,
    tk_Else = 17,
    tk_EndIf = 18,
    tk_Case = 19,
    tk_Colon = 20,
    tk_EndCase = 21,
    tk_Comment = 23,
    tk_LeftBracket = 24,
    tk_RightBracket = 25,
    tk_Local = 26,
    tk_ErrorText = 27,
    tk_Pointer = 28,
    tk_For = 29,
    tk_Member = 41,
    tk_EndFor = 30,
    tk_Repeat = 31,
    tk_Until = 32,
    tk_LeftString = 33,
    tk_RightString = 34,
    tk_Interprocess = 35,
    tk_NamedConstant = 36,
    tk_ForEach = 46,
    tk_EndForEach = 47,
};
enum : uint8_t {
    op_Plus = 0,
    op_Minus = 1,
    op_Divide = 2,
    op_Times = 3,
    op_Less = 4,
    op_Greater = 5,
    op_Equal = 6,
    op_NotEqual = 7,
    op_And = 8,
    op_Or = 9,
    op_Power = 10,
    op_LessEqual = 11,
    op_GreaterEqual = 12,
    op_IntDivide = 16,
    op_Modulo = 17,
    op_Xor = 18,
    op_ShiftRight = 20,
    op_ShiftLeft = 21,
    op_BitSet = 22,
    op_BitClear = 23,
    op_BitTest = 24,
};
constexpr uint8_t kConstLongint = 9;
constexpr uint8_t kConstReal = 1;
constexpr uint8_t kConstText = 0;
constexpr uint8_t kConstDate = 4;
constexpr uint8_t kConstTime = 11;
constexpr uint8_t kConstLong8 = 25;
// The value kind of a time.
constexpr int16_t kTimeValueKind = 11;
constexpr int16_t kDateValueKind = 4;
// Commands compiled code runs through the runtime's text routines.
constexpr int16_t kLengthOfTextCommand = 16;
constexpr int16_t kCodeOfCharacterCommand = 91;
constexpr size_t kPackedHeader = 10;
constexpr size_t kLineHeader = 18;

int16_t fe_I16(const uint8_t* p)
{
    int16_t v = 0;
    std::memcpy(&v, p, 2);
    return v;
}

// A local of any kind (a date, a time) read as it is, its slot's value
// taken as a real.
std::unique_ptr<z8c::Expr> fe_AnyLocal(int32_t inSlot, bool inDate, bool inTime)
{
    auto any = std::make_unique<z8c::Expr>();
    any->fKind = z8c::Expr::Kind::kAnyLocal;
    any->fAnyValue = true;
    any->fDate = inDate;
    any->fTime = inTime;
    any->fType = z8c::Type::kReal;
    any->fValue = inSlot;
    return any;
}

// The size of the packed token at p within inAvailable bytes; 0 when it
// does not fit or is not of a stored form.
size_t fe_TokenSize(const uint8_t* p, size_t inAvailable)
{
    if (inAvailable < 2)
        return 0;
    auto stringSize = [](uint8_t inLength) { return (size_t(inLength) + 2) & ~size_t(1); };
    size_t size = 2;
    switch (p[0]) {
        case 0:
        case 1:
        case tk_Parameter:
            size = 4;
            break;
        case tk_Constant:
            if (inAvailable < 5)
                return 0;
            switch (p[2]) {
                case 0:
                    size = 4 + stringSize(p[4]);
                    break;
                case 1:
                    size = 14;
                    break;
                case 4:
                    size = 10;
                    break;
                case 9:
                case 11:
                    size = 8;
                    break;
                case 25:
                    size = 12;
                    break;
                default:
                    return 0;
            }
            break;
        case 3: {
            if (inAvailable < 8)
                return 0;
            const int16_t count = fe_I16(p + 6);
            if (count < 0 || count > 5)
                return 0;
            size = 8 + 2 * size_t(count);
            break;
        }
        case 9:
        case tk_Method:
        case 22:
        case tk_Local:
        case 35:
        case 36:
        case 41:
            if (inAvailable < 3)
                return 0;
            size = 2 + stringSize(p[2]);
            break;
        case tk_Comment:
        case 27:
        case 39:
            if (inAvailable < 5)
                return 0;
            size = 4 + stringSize(p[4]);
            break;
        default:
            break;
    }
    return size <= inAvailable ? size : 0;
}

// A real constant: 10 bytes in the x87 layout (the 64-bit significand,
// then the sign and the 15-bit exponent), little-endian.
double fe_Real10(const uint8_t* p)
{
    uint64_t significand = 0;
    uint16_t top = 0;
    std::memcpy(&significand, p, 8);
    std::memcpy(&top, p + 8, 2);
    const int exponent = top & 0x7FFF;
    double value = 0;
    if (exponent == 0x7FFF)
        value = significand << 1 != 0 ? std::nan("") : HUGE_VAL;
    else if (exponent != 0 || significand != 0)
        value = std::ldexp(double(significand), exponent - 16383 - 63);
    return (top & 0x8000) != 0 ? -value : value;
}

std::string fe_Upper(const uint8_t* inName)
{
    std::string name(reinterpret_cast<const char*>(inName + 1), inName[0]);
    for (char& c : name)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return name;
}

struct fe_Refusal {
    std::string fText;
    // A parameter (typed a number by default) met where a text is
    // expected: the method may take a text there.
    int16_t fTextParameter = 0;
    // The same where an object is expected.
    bool fObjectParameter = false;
    // A local typed a number only by default (not declared, not assigned
    // a number) met where a value of fLocalType is expected: the method
    // may type it so.
    int32_t fLocal = -1;
    Type fLocalType = Type::kReal;
    // A parameter (typed a number by default) followed as a pointer.
    bool fPointerParameter = false;
    // One used as a date.
    bool fDateParameter = false;
    // The text parameter is wanted by a character assignment to it.
    bool fCharacterParameter = false;
    // A date handed to number parameter fCalleeParameter of method
    // fCallee, which may then hold values of any kind there.
    uint32_t fCallee = 0;
    int16_t fCalleeParameter = 0;
};

// "Parameter count", compiled inline.
constexpr int16_t kParameterCountCommand = 259;
// "Array length", read inline from the array's cell.
constexpr int16_t kArrayLengthCommand = 274;
// "Object new", whose names and values come in pairs.
constexpr int16_t kObjectNewCommand = 1471;
// The member read and set that the method files' tokens hold for $o.a.
constexpr int16_t kMemberGetCommand = 1496;
constexpr int16_t kMemberSetCommand = 1497;
// The iterator of a For each and its next-element step, as the method
// files keep the loop: iterator:=make(collection), then While (next
// element(iterator;$item)).
constexpr int16_t kMakeIteratorCommand = 1510;
constexpr int16_t kNextElementCommand = 1511;
// "New json array", whose values are its elements.
constexpr int16_t kNewCollectionCommand = 1472;
// The member function calls the method files' tokens hold for $o.f(...):
// with its result, and as a statement.
constexpr int16_t kMemberCallCommand = 1498;
constexpr int16_t kMemberCallStatementCommand = 1500;
// The member set the method files' tokens hold for $o.a:="text".
constexpr int16_t kMemberSetTextCommand = 1591;
// The interpreter's error for a character of something that is not a text.
constexpr int16_t kNotATextError = 8;

// The element type of an array declaration command; false when it is not
// one this compiler types (one dimension of reals, longints, texts or
// Booleans).
bool fe_ArrayDeclaration(int16_t inCommand, Type& outType, bool& outBoolean)
{
    outBoolean = false;
    switch (inCommand) {
        case 223:   // Declare boolean array
            outType = Type::kLong;
            outBoolean = true;
            return true;
        case 219:   // Declare real array
            outType = Type::kReal;
            return true;
        case 221:   // Declare longint array
            outType = Type::kLong;
            return true;
        case 222:   // Declare text array
            outType = Type::kText;
            return true;
        default:
            return false;
    }
}

// The declaration commands the compiler types by (0: not one).
constexpr uint8_t kDeclaredLongint = 1, kDeclaredReal = 2, kDeclaredBoolean = 3, kDeclaredText = 4, kDeclaredObject = 5,
                  kDeclaredPointer = 6, kDeclaredDate = 7, kDeclaredTime = 8;
uint8_t fe_DeclaredType(int16_t inCommand)
{
    switch (inCommand) {
        case 282:   // Declare longint
        case 283:   // Declare longint variable
        case 352:   // Declare longint parameter
            return kDeclaredLongint;
        case 285:   // Declare real
            return kDeclaredReal;
        case 305:   // Declare boolean
            return kDeclaredBoolean;
        case 284:   // Declare text
            return kDeclaredText;
        case 1216:   // Declare object
        case 1488:   // Declare collection
            return kDeclaredObject;
        case 301:   // Declare pointer
            return kDeclaredPointer;
        case 307:   // Declare date
            return kDeclaredDate;
        case 306:   // Declare time
            return kDeclaredTime;
        default:
            return 0;
    }
}

// A command's parameter table in the compiler's form: an int16 entry
// count, the int16 result type (2 none, 3 a real, 4 a longint) and an int16
// length, then 8 bytes an entry from entry 1: the int16 type, the int8
// alternative and next entries (-1 none), an int16 repetition link and the
// flags (0x03 the repetition role, 0x40 a separator follows, 0x80
// optional).
constexpr int16_t kAnyValueType = 36;
constexpr int16_t kTextType = 14;
// An object ("o") and a collection ("j"), both references.
constexpr int16_t kObjectType = 56;
constexpr int16_t kCollectionType = 57;
bool fe_IsObjectType(int16_t inType) { return inType == kObjectType || inType == kCollectionType; }
// A date ("D"): passed and given as a value of any kind, since the code
// holds no dates of its own.
constexpr int16_t kDateType = 15;
// A time ("T"), likewise.
constexpr int16_t kTimeType = 8;

struct fe_CommandTable {
    size_t fRequired = 0, fTotal = 0;
    int16_t fResult = 2;
    std::vector<bool> fBooleans;   // by parameter: a Boolean (type 10 "B")
    std::vector<bool> fAny;        // by parameter: any value (type 36 "E", "e")
    std::vector<bool> fTexts;      // by parameter: a text (type 14 "a")
    std::vector<bool> fObjects;    // by parameter: an object or a collection (56 "o", 57 "j")
    std::vector<bool> fDates;      // by parameter: a date (15 "D")
    std::vector<bool> fTimes;      // by parameter: a time (8 "T")
    // By parameter: a reference to a field (1: 21 "C", 32 "W"), to a table
    // or a field (2: 23 "F", "f"), to a variable (3: 37 "V", "$", "v") or
    // to a variable or a field (4: 38 "Y", "y"), 0 for a value.
    std::vector<uint8_t> fReferences;
    // The last parameter repeats: any number of further ones take its type.
    bool fRepeatsLast = false;
    // An optional table, field or variable: the parameters are matched by
    // what the call gives rather than in order.
    bool fOptionalReference = false;
    // The entry of parameter n (0-based), the last one for those it repeats.
    size_t EntryOf(size_t inParameter) const
    {
        return fRepeatsLast && inParameter >= fTotal && fTotal > 0 ? fTotal - 1 : inParameter;
    }
};

// Whether the table is a plain list of numbers or Booleans passed by value
// (types 3 "R", 4 "l", 6 "L", 10 "B", and 36 "E" or "e" for any value),
// texts (14 "a"), objects or collections (56 "o", 57 "j"); those up to the
// last required one are required.
bool fe_NumbersOnly(const std::vector<uint8_t>& inTable, fe_CommandTable& outTable)
{
    outTable = fe_CommandTable();
    if (inTable.size() < 6)
        return false;
    const int16_t count = fe_I16(inTable.data());
    outTable.fResult = fe_I16(inTable.data() + 2);
    if (count < 0 || inTable.size() < 6 + 8 * size_t(count))
        return false;
    int entry = count > 0 ? 1 : -1;
    while (entry != -1) {
        if (entry < 1 || entry > count || outTable.fTotal >= size_t(count))
            return false;   // outside the table, or a cycle
        const uint8_t* e = inTable.data() + 6 + 8 * size_t(entry - 1);
        const int16_t type = fe_I16(e);
        const uint8_t flags = e[6];
        // An optional one before a required one must be given too: the
        // parameters are matched in order, up to the last required one.
        const bool optional = (flags & 0x80) != 0;
        // An object whose alternatives are objects or collections is one.
        bool alternatives = int8_t(e[2]) != -1;
        if (alternatives && fe_IsObjectType(type)) {
            int alternative = int8_t(e[2]);
            for (int16_t hops = 0; alternative != -1 && hops < count; ++hops) {
                if (alternative < 1 || alternative > count)
                    break;
                const uint8_t* a = inTable.data() + 6 + 8 * size_t(alternative - 1);
                if (!fe_IsObjectType(fe_I16(a)))
                    break;
                alternative = int8_t(a[2]);
            }
            alternatives = alternative != -1;
        }
        // The last entry repeating itself: a list of values of its type.
        int16_t link = 0;
        std::memcpy(&link, e + 4, 2);
        const bool repeatsItself = (flags & 0x13) == 0x13 && link == entry && int8_t(e[3]) == -1;
        const uint8_t reference = type == 21 || type == 32 ? 1 : type == 23 ? 2 : type == 37 ? 3 : type == 38 ? 4 : 0;
        // A table or field first among alternatives: a call giving one
        // hands it (a call giving another alternative is refused).
        if (reference != 0)
            alternatives = false;
        if ((type != 3 && type != 4 && type != 6 && type != 10 && type != kTextType && type != kAnyValueType &&
             type != kDateType && type != kTimeType && !fe_IsObjectType(type) && reference == 0) ||
            alternatives || ((flags & 0x13) != 0 && !repeatsItself) || (flags & 0x40) == 0) {
            // An optional parameter of another kind, and what follows it,
            // is never passed: a call giving it is refused by its count.
            if (optional && outTable.fTotal >= outTable.fRequired)
                return true;
            return false;
        }
        ++outTable.fTotal;
        outTable.fBooleans.push_back(type == 10);
        outTable.fAny.push_back(type == kAnyValueType);
        outTable.fTexts.push_back(type == kTextType);
        outTable.fObjects.push_back(fe_IsObjectType(type));
        outTable.fDates.push_back(type == kDateType);
        outTable.fTimes.push_back(type == kTimeType);
        outTable.fReferences.push_back(reference);
        outTable.fOptionalReference = outTable.fOptionalReference || (reference != 0 && optional);
        outTable.fRepeatsLast = repeatsItself;
        if (!optional)
            outTable.fRequired = outTable.fTotal;
        entry = int8_t(e[3]);
    }
    return true;
}

// The operator code the operator entry of a parameter table takes ("*",
// ">", "<", ">=", "<=", "#", "&", "|", "=", "%"), or -1.
int fe_OperatorOf(int16_t inType)
{
    switch (inType) {
        case 39:
            return op_Times;
        case 40:
            return op_Greater;
        case 41:
            return op_Less;
        case 42:
            return op_GreaterEqual;
        case 43:
            return op_LessEqual;
        case 44:
            return op_NotEqual;
        case 45:
            return op_And;
        case 46:
            return op_Or;
        case 47:
            return op_Equal;
        case 54:
            return op_Modulo;
        default:
            return -1;
    }
}

// A comparison gives a Boolean, which the language keeps apart from
// numbers: arithmetic on it is an error there, so it is refused here.
bool fe_IsBoolean(const Expr& inExpr) { return inExpr.fBoolean; }

// A value of a kind known when the code runs, taken as a type: the code
// reads it so (another kind is runtime error 8).
std::unique_ptr<Expr> fe_Taken(std::unique_ptr<Expr> inExpr, Type inType, bool inBoolean = false)
{
    if (inExpr->fDate)
        throw fe_Refusal{"a date where another value is expected (this compiler passes dates on only)"};
    if (inExpr->fLong8 && (inType != Type::kReal || inBoolean))
        throw fe_Refusal{"a 64-bit integer where a value other than a number is expected"};
    if (inExpr->fLong8 && inExpr->fKind == Expr::Kind::kDateConst) {
        // A 64-bit constant read as a number: its real, as the runtime
        // would read it.
        int64_t value = 0;
        std::memcpy(&value, inExpr->fName.data(), 8);
        return Expr::RealConst(double(value));
    }
    inExpr->fType = inType;
    inExpr->fBoolean = inBoolean;
    inExpr->fAnyValue = false;
    return inExpr;
}

// What an undefined value gives where inExpr, a value the runtime reads
// as a type, stands (kUndefinedAsEmpty, kUndefinedOperand).
void fe_Undefined(Expr& ioExpr, uint8_t inGives)
{
    switch (ioExpr.fKind) {
        case Expr::Kind::kVariable:
        case Expr::Kind::kMember:
        case Expr::Kind::kDereference:
        case Expr::Kind::kAnyLocal:
            if (!ioExpr.fAnyValue && ioExpr.fMethod != kVariableCount)
                ioExpr.fUndefined = inGives;
            break;
        case Expr::Kind::kParam:
            // A number, Boolean or text parameter the caller did not pass
            // is undefined, as the interpreter holds it.
            if (!ioExpr.fAnyValue &&
                (ioExpr.fType == Type::kReal || ioExpr.fType == Type::kLong || ioExpr.fType == Type::kText))
                ioExpr.fUndefined = inGives;
            break;
        case Expr::Kind::kCall:
            // A number, Boolean or text result the callee never assigned
            // is undefined, as the interpreter gives it.
            if (!ioExpr.fAnyValue && inGives == kUndefinedOperand &&
                (ioExpr.fType == Type::kReal || ioExpr.fType == Type::kLong || ioExpr.fType == Type::kText))
                ioExpr.fUndefined = inGives;
            break;
        default:
            break;
    }
}

// Whether the array declaration command inCommand, whose array token ends
// at inAt of inTokens, gives two sizes (two more parameters at its depth).
bool fe_CountsTwoDimensions(const std::vector<uint8_t>& inTokens, size_t inAt, int16_t inCommand)
{
    Type element = Type::kReal;
    bool booleans = false;
    if (!fe_ArrayDeclaration(inCommand, element, booleans))
        return false;
    int32_t depth = 0, commas = 0;
    for (size_t at = inAt; at < inTokens.size();) {
        const size_t size = fe_TokenSize(inTokens.data() + at, inTokens.size() - at);
        if (size == 0)
            break;
        const uint8_t kind = inTokens[at];
        if (kind == tk_OpenParen || kind == tk_LeftBracket)
            ++depth;
        else if ((kind == tk_CloseParen || kind == tk_RightBracket) && depth-- == 0)
            break;
        else if (kind == tk_Comma && depth == 0)
            ++commas;
        at += size;
    }
    return commas >= 2;
}

std::unique_ptr<Expr> fe_Number(std::unique_ptr<Expr> inExpr)
{
    if (inExpr->fAnyValue)
        return fe_Taken(std::move(inExpr), Type::kReal);
    if (inExpr->fType == Type::kObject)
        throw fe_Refusal{"an object where a number is expected"};
    if (inExpr->fType == Type::kPointer)
        throw fe_Refusal{"a pointer where a number is expected"};
    if (fe_IsBoolean(*inExpr))
        throw fe_Refusal{"a Boolean where a number is expected"};
    if (inExpr->fType == Type::kText)
        throw fe_Refusal{"a text where a number is expected"};
    return inExpr;
}

std::unique_ptr<Expr> fe_Text(std::unique_ptr<Expr> inExpr)
{
    if (inExpr->fAnyValue)
        return fe_Taken(std::move(inExpr), Type::kText);
    if (inExpr->fKind == Expr::Kind::kParam && inExpr->fType == Type::kReal && !inExpr->fBoolean)
        throw fe_Refusal{"a number parameter where a text is expected", int16_t(inExpr->fValue)};
    if (inExpr->fKind == Expr::Kind::kLocal && inExpr->fType == Type::kReal && !inExpr->fBoolean)
        throw fe_Refusal{"a number local where a text is expected", 0, false, inExpr->fValue, Type::kText};
    if (inExpr->fType != Type::kText)
        throw fe_Refusal{"a number or a Boolean where a text is expected"};
    return inExpr;
}

// The UTF-8 bytes of a text constant as UTF-16 units; refused when they
// are not UTF-8.
std::u16string fe_Utf16(const uint8_t* inBytes, size_t inCount)
{
    std::u16string units;
    for (size_t i = 0; i < inCount;) {
        const uint8_t b = inBytes[i];
        const size_t extra = b < 0x80             ? 0
                             : (b & 0xE0) == 0xC0 ? 1
                             : (b & 0xF0) == 0xE0 ? 2
                             : (b & 0xF8) == 0xF0 ? 3
                                                  : 9;
        if (extra == 9 || i + extra >= inCount)
            throw fe_Refusal{"a text constant that is not UTF-8"};
        uint32_t code = extra == 0 ? b : b & (0x3F >> extra);
        for (size_t k = 1; k <= extra; ++k) {
            if ((inBytes[i + k] & 0xC0) != 0x80)
                throw fe_Refusal{"a text constant that is not UTF-8"};
            code = (code << 6) | (inBytes[i + k] & 0x3F);
        }
        static constexpr uint32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            throw fe_Refusal{"a text constant that is not UTF-8"};
        if (code >= 0x10000) {
            code -= 0x10000;
            units.push_back(char16_t(0xD800 + (code >> 10)));
            units.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            units.push_back(char16_t(code));
        }
        i += extra + 1;
    }
    return units;
}

std::unique_ptr<Expr> fe_Object(std::unique_ptr<Expr> inExpr)
{
    if (inExpr->fAnyValue)
        return fe_Taken(std::move(inExpr), Type::kObject);
    if (inExpr->fKind == Expr::Kind::kParam && inExpr->fType == Type::kReal && !inExpr->fBoolean)
        throw fe_Refusal{"a number parameter where an object is expected", int16_t(inExpr->fValue), true};
    if (inExpr->fKind == Expr::Kind::kLocal && inExpr->fType == Type::kReal && !inExpr->fBoolean)
        throw fe_Refusal{"a number local where an object is expected", 0, false, inExpr->fValue, Type::kObject};
    if (inExpr->fType != Type::kObject)
        throw fe_Refusal{"a value that is not an object where an object is expected"};
    return inExpr;
}

std::unique_ptr<Expr> fe_Boolean(std::unique_ptr<Expr> inExpr)
{
    if (inExpr->fAnyValue)
        return fe_Taken(std::move(inExpr), Type::kLong, true);
    if (!fe_IsBoolean(*inExpr))
        throw fe_Refusal{"a condition that is not a comparison"};
    return inExpr;
}

// The condition of an If or a case: a value the runtime reads that holds
// no Boolean is false when undefined, else the interpreter's error of a
// condition without a Boolean. That of a While or an Until (inLoop): an
// undefined value raises that error too.
std::unique_ptr<Expr> fe_Condition(std::unique_ptr<Expr> inExpr, bool inLoop = false)
{
    // A value the runtime reads, or a call's result (of any kind, or a
    // Boolean its callee may leave unset).
    const bool read =
        inExpr->fAnyValue ? !inExpr->fDate && !inExpr->fLong8 : inExpr->fKind == Expr::Kind::kCall && inExpr->fBoolean;
    auto condition = fe_Boolean(std::move(inExpr));
    if (read)
        condition->fUndefined = inLoop ? kUndefinedLoopCondition : kUndefinedCondition;
    return condition;
}

// The tokens of one line, read in order.
class fe_Line {
public:
    explicit fe_Line(const std::vector<uint8_t>& inTokens) : fTokens(inTokens) {}
    const uint8_t* Peek()
    {
        static const uint8_t kEnd[2] = {tk_End, 0};
        while (fAt < fTokens.size()) {
            const size_t size = fe_TokenSize(fTokens.data() + fAt, fTokens.size() - fAt);
            if (size == 0)
                return kEnd;
            if (fTokens[fAt] != tk_Comment)
                return fTokens.data() + fAt;
            fAt += size;
        }
        return kEnd;
    }
    const uint8_t* Next()
    {
        const uint8_t* t = Peek();
        if (t[0] != tk_End)
            fAt += fe_TokenSize(t, fTokens.size() - size_t(t - fTokens.data()));
        return t;
    }

private:
    const std::vector<uint8_t>& fTokens;
    size_t fAt = 0;
};

// What a typing made of a method's locals (by upper-case name) and of
// its result, to compare two typings.
struct fe_Shape {
    std::map<std::string, Type> fLocals;
    std::vector<bool> fResult;
    bool operator==(const fe_Shape&) const = default;
};

class fe_Typer {
public:
    fe_Typer(const MethodDirectory& inDirectory, Method& ioMethod) : fDirectory(inDirectory), fMethod(ioMethod) {}

    // The local of a token, made (a real unless declared otherwise, or a
    // Boolean held as a longint) when it is first met.
    // inLoose: the type is the default one, not one the method gives it.
    int32_t LocalIndex(const uint8_t* inToken, bool inBoolean = false, Type inType = Type::kReal, bool inLoose = false)
    {
        const std::string name = fe_Upper(inToken + 2);
        auto found = fLocals.find(name);
        if (found != fLocals.end())
            return found->second;
        if (fArrays.count(name) != 0)
            throw fe_Refusal{"the array " + name + " used as a value"};
        if (fBoxedLocals.count(name) != 0)
            throw fe_Refusal{"a local a pointer points to, where this compiler does not take one yet"};
        const auto index = int32_t(fMethod.fLocals.size());
        fLocals.emplace(name, index);
        // A local whose members the method reads or sets holds an object
        // unless its first value says otherwise; one its uses type.
        if (inType == Type::kReal && !inBoolean &&
            (inLoose || HintOf(name) == Type::kAny || HintOf(name) == Type::kLong) && HintOf(name) != Type::kReal)
            inType = HintOf(name);
        else if (inType == Type::kText && HintOf(name) == Type::kAny)
            inType = Type::kAny;
        else if (inType == Type::kReal && !inBoolean && fMemberLocals.count(name) != 0)
            inType = Type::kObject;
        if (inLoose && inType == Type::kReal && !inBoolean)
            fLooseLocals.insert(index);
        fMethod.fLocals.push_back(inBoolean ? Type::kLong : inType);
        if (inBoolean)
            fBooleanLocals.insert(index);
        return index;
    }

    bool IsBooleanArray(int32_t inArray) const
    {
        return size_t(inArray) < fMethod.fBooleanArrays.size() && fMethod.fBooleanArrays[size_t(inArray)];
    }

    // The local array a token names, or -1.
    int32_t ArrayIndex(const uint8_t* inToken) const
    {
        const auto found = fArrays.find(fe_Upper(inToken + 2));
        return found != fArrays.end() ? found->second : -1;
    }

    // The index between braces after an array's name.
    std::unique_ptr<Expr> ElementIndex(fe_Line& ioLine)
    {
        (void)ioLine.Next();
        auto index = fe_Number(Expression(ioLine));
        if (ioLine.Next()[0] != tk_RightBracket)
            throw fe_Refusal{"an element index that is not closed"};
        return index;
    }

    // After v[[ of an assignment: the text inText with the character at the
    // position replaced by the first one of the value, which the variable,
    // element or result then takes.
    std::unique_ptr<Expr> WithCharacter(std::unique_ptr<Expr> inText, fe_Line& ioLine)
    {
        (void)ioLine.Next();
        auto with = std::make_unique<Expr>();
        with->fKind = Expr::Kind::kWithCharacter;
        with->fType = Type::kText;
        with->fLeft = fe_Text(std::move(inText));
        with->fRight = fe_Number(Expression(ioLine));
        if (ioLine.Next()[0] != tk_RightString)
            throw fe_Refusal{"a character reference that is not closed"};
        if (ioLine.Next()[0] != tk_Assign)
            throw fe_Refusal{"a statement this compiler does not type yet"};
        with->fArgs.push_back(fe_Text(Expression(ioLine)));
        return with;
    }

    // The value inValue assigned to parameter inNumber, of the parameter's
    // type: the parameter, a number only by default, takes texts or objects
    // when assigned one; a parameter declared a longint takes any number,
    // a real rounded as the typed cell converts it; one of dates is refused.
    std::unique_ptr<Expr> ParameterValue(int16_t inNumber, std::unique_ptr<Expr> inValue)
    {
        const std::unique_ptr<Expr> parameter = ParameterOf(inNumber);
        if (parameter->fKind != Expr::Kind::kParam)
            throw fe_Refusal{"a value assigned to a parameter that holds dates or times"};
        const Type type = parameter->fType;
        if (inValue->fDate || inValue->fType == Type::kAny)
            throw fe_Refusal{"a date or a time assigned to a parameter"};
        if (parameter->fBoolean)
            return fe_Boolean(std::move(inValue));
        if (type == Type::kReal && !parameter->fBoolean && !inValue->fAnyValue) {
            if (inValue->fType == Type::kText)
                throw fe_Refusal{"a number parameter where a text is expected", inNumber};
            if (inValue->fType == Type::kObject)
                throw fe_Refusal{"a number parameter where an object is expected", inNumber, true};
        }
        switch (type) {
            case Type::kText:
                return fe_Text(std::move(inValue));
            case Type::kObject:
                return fe_Object(std::move(inValue));
            case Type::kPointer:
                if (inValue->fType != Type::kPointer || inValue->fAnyValue)
                    throw fe_Refusal{"a value that is not a pointer assigned to a pointer parameter"};
                return inValue;
            case Type::kLong:
            case Type::kReal:
                return fe_Number(std::move(inValue));
            default:
                throw fe_Refusal{"a value assigned to a parameter of another type"};
        }
    }

    // After a{i}[[ of an assignment: the position into *outPosition, then
    // the value, a text (or, inAnyValue, of whatever kind it holds), into
    // *outValue, as the interpreter reads them.
    void ElementCharacter(fe_Line& ioLine, std::unique_ptr<Expr>* outPosition, std::unique_ptr<Expr>* outValue,
                          bool inAnyValue = false)
    {
        (void)ioLine.Next();
        *outPosition = fe_Number(Expression(ioLine));
        if (ioLine.Next()[0] != tk_RightString)
            throw fe_Refusal{"a character reference that is not closed"};
        if (ioLine.Next()[0] != tk_Assign)
            throw fe_Refusal{"a statement this compiler does not type yet"};
        *outValue = inAnyValue ? Expression(ioLine) : fe_Text(Expression(ioLine));
    }

    // A real local of the compiler's own, without a name.
    int32_t HiddenLocal()
    {
        fMethod.fLocals.push_back(Type::kReal);
        return int32_t(fMethod.fLocals.size()) - 1;
    }

    // A 64-bit integer constant, passed on as it is.
    static std::unique_ptr<Expr> Long8Constant(int64_t inValue)
    {
        auto constant = std::make_unique<Expr>();
        constant->fKind = Expr::Kind::kDateConst;
        constant->fAnyValue = true;
        constant->fLong8 = true;
        constant->fType = Type::kReal;
        constant->fName.assign(reinterpret_cast<const char*>(&inValue), 8);
        return constant;
    }

    // A named constant of the database: the value the compile was told of,
    // held by the code as a constant of its kind. The token names it by its
    // group and index (a numbered group) or by its name.
    std::unique_ptr<Expr> NamedConstantValue(const uint8_t* inToken) const
    {
        const uint8_t* payload = inToken + 2;
        const NamedConstant* constant = nullptr;
        if (payload[0] == 5 && payload[1] == 2) {
            const auto found = fDirectory.fNumberedConstants.find((uint32_t(uint16_t(fe_I16(payload + 2))) << 16) |
                                                                  uint16_t(fe_I16(payload + 4)));
            if (found != fDirectory.fNumberedConstants.end())
                constant = &found->second;
        } else {
            const auto found = fDirectory.fNamedConstants.find(fe_Upper(payload));
            if (found != fDirectory.fNamedConstants.end())
                constant = &found->second;
        }
        if (constant == nullptr)
            throw fe_Refusal{"a constant the database does not declare"};
        switch (constant->fKind) {
            case NamedConstant::Kind::kReal:
                return Expr::RealConst(constant->fReal);
            case NamedConstant::Kind::kLong8:
                // The database's 64-bit integer, held as the interpreter
                // holds it.
                return Long8Constant(constant->fLong8);
            case NamedConstant::Kind::kText:
                return Expr::TextConst(constant->fText);
            case NamedConstant::Kind::kBoolean: {
                auto flag = Expr::Const(constant->fLongint);
                flag->fBoolean = true;
                return flag;
            }
            case NamedConstant::Kind::kLongint:
                break;
        }
        return Expr::Const(constant->fLongint);
    }

    // An operand with the members read after it ($o.a.b).
    std::unique_ptr<Expr> Operand(fe_Line& ioLine)
    {
        auto operand = PlainOperand(ioLine);
        for (;;) {
            if (ioLine.Peek()[0] == tk_Member) {
                operand = MemberOf(std::move(operand), ioLine.Next());
            } else if (ioLine.Peek()[0] == tk_Pointer) {
                (void)ioLine.Next();
                operand = Dereference(std::move(operand));
                // p->{i}: an element of the array the pointer points to.
                if (ioLine.Peek()[0] == tk_LeftBracket) {
                    operand->fRight = ElementIndex(ioLine);
                    // p->{i}{j}: of an array of two dimensions.
                    if (ioLine.Peek()[0] == tk_LeftBracket)
                        operand->fArgs.push_back(ElementIndex(ioLine));
                    if (ioLine.Peek()[0] == tk_LeftBracket)
                        throw fe_Refusal{"an element of an array of more than two dimensions"};
                }
            } else if (ioLine.Peek()[0] == tk_LeftString) {
                // t[[i]]: a character of the text, once (what follows it is
                // no operand of its own), of the operand alone: a call's
                // result too.
                const Expr::Kind base = operand->fKind;
                if (base != Expr::Kind::kLocal && base != Expr::Kind::kParam && base != Expr::Kind::kTextConst &&
                    base != Expr::Kind::kElement && base != Expr::Kind::kVariable && base != Expr::Kind::kCall &&
                    base != Expr::Kind::kCommand && base != Expr::Kind::kMember && base != Expr::Kind::kAnyLocal)
                    throw fe_Refusal{"a character of something other than a variable, a parameter, an element, a "
                                     "member, a call or a constant, which this compiler does not take"};
                (void)ioLine.Next();
                auto character = std::make_unique<Expr>();
                character->fKind = Expr::Kind::kCharacter;
                character->fType = Type::kText;
                character->fLeft = fe_Text(std::move(operand));
                character->fRight = fe_Number(Expression(ioLine));
                if (ioLine.Next()[0] != tk_RightString)
                    throw fe_Refusal{"a character reference that is not closed"};
                return character;
            } else {
                return operand;
            }
        }
    }

    // A member's key: a text (a name), or a number (an element of a
    // collection).
    static std::unique_ptr<Expr> MemberKey(std::unique_ptr<Expr> inKey)
    {
        // An operator the runtime applies (on a variable, say) gives a
        // number here.
        if (inKey->fKind == Expr::Kind::kAnyOperation && inKey->fAnyValue && !inKey->fLong8)
            return fe_Number(std::move(inKey));
        if (inKey->fAnyValue)
            throw fe_Refusal{"a member named by a member, which this compiler does not type yet"};
        if (inKey->fType == Type::kObject || inKey->fBoolean)
            throw fe_Refusal{"a member named by something other than a text or a number"};
        return inKey;
    }

    // Member inName (a member token) of an object.
    std::unique_ptr<Expr> MemberOf(std::unique_ptr<Expr> inObject, const uint8_t* inName)
    {
        auto member = std::make_unique<Expr>();
        member->fKind = Expr::Kind::kMember;
        member->fAnyValue = true;
        member->fType = Type::kReal;
        member->fLeft = fe_Object(std::move(inObject));
        member->fRight = Expr::TextConst(fe_Utf16(inName + 3, inName[2]));
        return member;
    }

    // An operand: a constant, local, parameter, call or parenthesised
    // expression, with the unary minus before it.
    std::unique_ptr<Expr> PlainOperand(fe_Line& ioLine)
    {
        const uint8_t* t = ioLine.Next();
        switch (t[0]) {
            case tk_Operation:
                if (t[2] == op_Minus) {
                    auto operand = Operand(ioLine);
                    if (operand->fLong8)
                        return Long8Operation(Expr::Op::kSub, op_Minus, Expr::Const(0), std::move(operand));
                    return Expr::Binary(Expr::Op::kSub, Expr::Const(0), std::move(operand));
                }
                throw fe_Refusal{"an operator where a value is expected"};
            case tk_Constant: {
                if (t[2] == kConstLongint) {
                    int32_t value = 0;
                    std::memcpy(&value, t + 4, 4);
                    return Expr::Const(value);
                }
                if (t[2] == kConstReal)
                    return Expr::RealConst(fe_Real10(t + 4));
                if (t[2] == kConstText)
                    return Expr::TextConst(fe_Utf16(t + 5, t[4]));
                if (t[2] == kConstDate) {
                    // A date, passed on as a value of its own kind.
                    auto date = std::make_unique<Expr>();
                    date->fKind = Expr::Kind::kDateConst;
                    date->fAnyValue = true;
                    date->fDate = true;
                    date->fType = Type::kReal;
                    date->fName.assign(reinterpret_cast<const char*>(t + 4), 6);
                    return date;
                }
                if (t[2] == kConstTime) {
                    // A time (seconds), passed on as a value of its own kind.
                    auto time = std::make_unique<Expr>();
                    time->fKind = Expr::Kind::kDateConst;
                    time->fAnyValue = true;
                    time->fDate = true;
                    time->fTime = true;
                    time->fType = Type::kReal;
                    time->fName.assign(reinterpret_cast<const char*>(t + 4), 4);
                    return time;
                }
                if (t[2] == kConstLong8) {
                    int64_t value = 0;
                    std::memcpy(&value, t + 4, 8);
                    return Long8Constant(value);
                }
                throw fe_Refusal{"a constant of a type this compiler does not type yet (only numbers)"};
            }
            case tk_NamedConstant:
                return NamedConstantValue(t);
            case tk_Local: {
                if (IsBoxed(t))
                    return VariableElements(BoxedLocal(t), ioLine);
                const int32_t array = ArrayIndex(t);
                if (ioLine.Peek()[0] == tk_LeftBracket) {
                    if (array < 0)
                        throw fe_Refusal{"an element of a local that is not an array declared before"};
                    auto element = std::make_unique<Expr>();
                    element->fKind = Expr::Kind::kElement;
                    element->fType = fMethod.fArrays[size_t(array)];
                    element->fBoolean = IsBooleanArray(array);
                    element->fValue = array;
                    element->fLeft = ElementIndex(ioLine);
                    return element;
                }
                if (array >= 0)
                    throw fe_Refusal{"a whole array where a value is expected"};
                const int32_t index = LocalIndex(t, false, Type::kReal, true);
                if (fMethod.fLocals[size_t(index)] == Type::kAny) {
                    auto any = fe_AnyLocal(index, fDateLocals.count(index) != 0, fTimeLocals.count(index) != 0);
                    return any;
                }
                auto local = Expr::Local(index, fMethod.fLocals[size_t(index)]);
                local->fBoolean = fBooleanLocals.count(index) != 0;
                return local;
            }
            case tk_Parameter: {
                const int16_t n = fe_I16(t + 2);
                if (n == 0 && fMethod.fResultLocal >= 0 && fMethod.fResult == Type::kAny) {
                    // The date assigned to $0 so far, or the value of any
                    // kind it holds.
                    const auto held = fDirectory.fAnyResults.find(fMethod.fNumber);
                    const bool date = held == fDirectory.fAnyResults.end() || !held->second;
                    auto any = fe_AnyLocal(fMethod.fResultLocal, date, date && TimeResult(fMethod.fNumber));
                    return any;
                }
                if (n == 0 && fMethod.fResultLocal >= 0) {
                    // What was assigned to $0 so far (nothing: 0, or the
                    // empty text).
                    auto kept = Expr::Local(fMethod.fResultLocal, fMethod.fLocals[size_t(fMethod.fResultLocal)]);
                    kept->fBoolean = fMethod.fBooleanResult;
                    return kept;
                }
                if (n <= 0)
                    throw fe_Refusal{"$0 read as a value"};
                return ParameterOf(n);
            }
            case tk_OpenParen: {
                auto inner = Expression(ioLine);
                if (ioLine.Next()[0] != tk_CloseParen)
                    throw fe_Refusal{"a parenthesis that is not closed"};
                return inner;
            }
            case tk_Method:
                return CallOf(t, ioLine);
            case tk_Command:
                return CommandOf(t, ioLine, false);
            case tk_Pointer: {
                // A pointer to a process or interprocess variable.
                const uint8_t* target = ioLine.Next();
                if (target[0] == tk_Criterion) {
                    // A pointer to a field (or a table), made as the
                    // interpreter makes one.
                    if (ioLine.Peek()[0] == tk_LeftBracket || ioLine.Peek()[0] == tk_Member)
                        throw fe_Refusal{"a pointer to an element or a member, which this compiler does not make yet"};
                    auto pointer = std::make_unique<Expr>();
                    pointer->fKind = Expr::Kind::kPointerTo;
                    pointer->fType = Type::kPointer;
                    pointer->fLeft = Criterion(target, Expr::Kind::kField);
                    return pointer;
                }
                // A pointer to a member (->o.a, which reaches the compiler
                // as the member read of o) is the language's error -10717,
                // the parser's and the interpreter's at the same line.
                if ((target[0] == tk_Command && fe_I16(target + 2) == kMemberGetCommand) ||
                    ioLine.Peek()[0] == tk_Member)
                    throw fe_Refusal{"a pointer to a member of an object, which the language does not make (error "
                                     "-10717)"};
                if (target[0] != tk_Variable && target[0] != tk_Interprocess && target[0] != tk_Local)
                    throw fe_Refusal{"a pointer to something other than a variable or a field, which this compiler "
                                     "does not make yet"};
                auto pointer = target[0] == tk_Local ? BoxedLocal(target) : Variable(target);
                pointer->fKind = Expr::Kind::kPointerTo;
                pointer->fAnyValue = false;
                pointer->fType = Type::kPointer;
                // ->v{i}: a pointer to an element of the array.
                if (ioLine.Peek()[0] == tk_LeftBracket) {
                    pointer->fRight = ElementIndex(ioLine);
                    // ->a{i}{j}: to an element of an array of two dimensions.
                    if (ioLine.Peek()[0] == tk_LeftBracket)
                        pointer->fArgs.push_back(ElementIndex(ioLine));
                    if (ioLine.Peek()[0] == tk_LeftBracket)
                        throw fe_Refusal{"a pointer to an element of an array of more than two dimensions"};
                }
                return pointer;
            }
            case tk_Criterion:
                // A field of the current record, of the kind it holds.
                if (fe_I16(t + 2) == 0)
                    throw fe_Refusal{"a table where a value is expected"};
                if (ioLine.Peek()[0] == tk_LeftBracket)
                    throw fe_Refusal{"an element of a field, which this compiler does not type yet"};
                return Criterion(t, Expr::Kind::kField);
            case tk_Variable:
            case tk_Interprocess: {
                // The interpreted code's own variable, of the kind it holds
                // when the code runs; an element of its array.
                if (ioLine.Peek()[0] == tk_OpenParen)
                    throw fe_Refusal{"a call of " + fe_Upper(t + 2) +
                                     ", which is neither a command nor a project method"};
                return VariableElements(Variable(t), ioLine);
            }
            default:
                throw fe_Refusal{"an expression this compiler does not type yet"};
        }
    }

    // A parameter typed a number by default met where a date is expected:
    // the method may take dates there.
    static void DateParameterMet(const Expr& inExpr)
    {
        if (inExpr.fKind == Expr::Kind::kParam && inExpr.fType == Type::kReal && !inExpr.fBoolean)
            throw fe_Refusal{"a number parameter where a date is expected",
                             int16_t(inExpr.fValue),
                             false,
                             -1,
                             Type::kReal,
                             false,
                             true};
    }

    // The locals of any kind that keep the date parameters (their copies
    // at the method's start), by parameter.
    std::map<int16_t, int32_t> fDateParameterLocals;

    // Parameter $n (1 or more) read (a date parameter: its copy, a date).
    std::unique_ptr<Expr> ParameterOf(int16_t inNumber)
    {
        if (inNumber > int32_t(fMethod.fParameters.size()))
            throw fe_Refusal{"parameter $" + std::to_string(inNumber) + " is not declared"};
        if (const auto found = fDateParameterLocals.find(inNumber); found != fDateParameterLocals.end()) {
            fParametersRead.insert(inNumber);
            // One holding what it is given as it is, of a kind only the
            // running code knows.
            if (HeldAnyParameter(fMethod.fNumber, inNumber))
                return fe_AnyLocal(found->second, false, false);
            auto any = fe_AnyLocal(found->second, true, TimeParameter(fMethod.fNumber, inNumber));
            return any;
        }
        fParametersRead.insert(inNumber);
        auto parameter = Expr::Param(inNumber, fMethod.fParameters[size_t(inNumber - 1)]);
        parameter->fBoolean =
            size_t(inNumber) <= fMethod.fBooleanParameters.size() && fMethod.fBooleanParameters[size_t(inNumber - 1)];
        return parameter;
    }

    // What a pointer local or parameter points to.
    static std::unique_ptr<Expr> Dereference(std::unique_ptr<Expr> inPointer)
    {
        if (inPointer->fKind == Expr::Kind::kParam && inPointer->fType == Type::kReal && !inPointer->fBoolean)
            throw fe_Refusal{
                "a number parameter followed as a pointer", int16_t(inPointer->fValue), false, -1, Type::kReal, true};
        if (inPointer->fType != Type::kPointer ||
            (inPointer->fKind != Expr::Kind::kLocal && inPointer->fKind != Expr::Kind::kParam))
            throw fe_Refusal{"-> after something other than a local or parameter that holds a pointer"};
        auto target = std::make_unique<Expr>();
        target->fKind = Expr::Kind::kDereference;
        target->fAnyValue = true;
        target->fType = Type::kReal;
        target->fLeft = std::move(inPointer);
        return target;
    }

    // A local variable or local array handed to a command where it takes a
    // variable: the command reads and writes a cell holding the local's
    // value (an array: the array's own cell), which goes back into the
    // local after the command.
    std::unique_ptr<Expr> LocalHanded(const uint8_t* inToken)
    {
        auto handed = std::make_unique<Expr>();
        handed->fKind = Expr::Kind::kReference;
        if (IsBoxed(inToken)) {
            // The interpreter's local, by its name.
            handed->fValue = kHandedBoxed;
            handed->fName = BoxedLocal(inToken)->fName;
            return handed;
        }
        const int32_t array = ArrayIndex(inToken);
        if (array >= 0) {
            handed->fValue = kHandedArray;
            handed->fMethod = uint32_t(array);
            return handed;
        }
        const int32_t index = LocalIndex(inToken);
        handed->fValue = kHandedLocal;
        if (fMethod.fLocals[size_t(index)] == Type::kAny) {
            // A local of any kind (a date, a time): its value as it is,
            // and back as the command left it.
            auto any = fe_AnyLocal(index, fDateLocals.count(index) != 0, fTimeLocals.count(index) != 0);
            handed->fLeft = std::move(any);
            return handed;
        }
        handed->fLeft = Expr::Local(index, fMethod.fLocals[size_t(index)]);
        // A Boolean local goes as a Boolean cell and comes back from it.
        handed->fLeft->fBoolean = fBooleanLocals.count(index) != 0;
        return handed;
    }

    // A field token (its bytes kept) as a field read or a reference.
    static std::unique_ptr<Expr> Criterion(const uint8_t* inToken, Expr::Kind inKind)
    {
        int16_t path = fe_I16(inToken + 6);
        path = path < 0 ? 0 : path > 5 ? 5 : path;
        auto field = std::make_unique<Expr>();
        field->fKind = inKind;
        field->fAnyValue = inKind == Expr::Kind::kField;
        field->fType = Type::kReal;
        field->fName.assign(reinterpret_cast<const char*>(inToken), 8 + 2 * size_t(path));
        return field;
    }

    // What the forms' objects declare of the process or interprocess
    // variable of a token, or null.
    const MethodDirectory::FormVariable* FormVariableOf(const uint8_t* inToken) const
    {
        const auto found =
            fDirectory.fFormVariables.find({inToken[0] == tk_Interprocess ? 2 : 1, fe_Upper(inToken + 2)});
        return found != fDirectory.fFormVariables.end() ? &found->second : nullptr;
    }
    static std::string VariableName(const uint8_t* inToken)
    {
        return (inToken[0] == tk_Interprocess ? "<>" : "") +
               std::string(reinterpret_cast<const char*>(inToken + 3), inToken[2]);
    }

    // The process or interprocess variable of a token, read as a value.
    static std::unique_ptr<Expr> Variable(const uint8_t* inToken)
    {
        auto variable = std::make_unique<Expr>();
        variable->fKind = Expr::Kind::kVariable;
        variable->fAnyValue = true;
        variable->fType = Type::kReal;
        variable->fValue = inToken[0] == tk_Interprocess ? 2 : 1;
        variable->fMethod = kVariableValue;
        variable->fName.assign(reinterpret_cast<const char*>(inToken + 3), inToken[2]);
        return variable;
    }

    // A local that a pointer points to: it lives among the interpreter's
    // locals of the method's frame (where pointers, commands and
    // interpreted code reach it by name), read and assigned by the runtime
    // as a process variable is, of the kind it holds when the code runs.
    bool IsBoxed(const uint8_t* inToken) const { return fBoxedLocals.count(fe_Upper(inToken + 2)) != 0; }
    std::string BoxedName(const uint8_t* inToken) const
    {
        if (inToken[0] != tk_Local || !IsBoxed(inToken))
            throw fe_Refusal{"a pointer to a local this compiler did not see pointed to"};
        if (ArrayIndex(inToken) >= 0)
            throw fe_Refusal{"a pointer to a local array, which this compiler does not make yet"};
        if (inToken[2] == 0 || inToken[2] > 31)
            throw fe_Refusal{"a pointer to a local whose name is longer than a pointer holds"};
        return std::string(reinterpret_cast<const char*>(inToken + 3), inToken[2]);
    }
    std::unique_ptr<Expr> BoxedLocal(const uint8_t* inToken) const
    {
        (void)BoxedName(inToken);
        auto variable = std::make_unique<Expr>();
        variable->fKind = Expr::Kind::kVariable;
        variable->fAnyValue = true;
        variable->fType = Type::kReal;
        variable->fValue = 0;
        variable->fMethod = kVariableValue;
        variable->fName.assign(reinterpret_cast<const char*>(inToken + 3), inToken[2]);
        return variable;
    }

    // A variable's element after it ({i}, or {i}{j} of an array of two
    // dimensions), when there is one.
    std::unique_ptr<Expr> VariableElements(std::unique_ptr<Expr> inVariable, fe_Line& ioLine)
    {
        if (ioLine.Peek()[0] != tk_LeftBracket)
            return inVariable;
        inVariable->fMethod = kVariableElement;
        inVariable->fLeft = ElementIndex(ioLine);
        if (ioLine.Peek()[0] == tk_LeftBracket)
            inVariable->fRight = ElementIndex(ioLine);
        if (ioLine.Peek()[0] == tk_LeftBracket)
            throw fe_Refusal{"an element of an array of more than two dimensions"};
        return inVariable;
    }

    std::unique_ptr<Expr> CallOf(const uint8_t* inToken, fe_Line& ioLine)
    {
        const std::string name = fe_Upper(inToken + 2);
        auto found = fDirectory.fNumbers.find(name);
        if (found == fDirectory.fNumbers.end())
            throw fe_Refusal{"a call of " + name + ", which is not a compiled project method"};
        const uint32_t number = found->second;
        auto results = fDirectory.fResults.find(number);
        const bool hasResult = results != fDirectory.fResults.end() && results->second;
        std::vector<std::unique_ptr<Expr>> args;
        if (ioLine.Peek()[0] == tk_OpenParen) {
            (void)ioLine.Next();
            if (ioLine.Peek()[0] == tk_CloseParen) {
                (void)ioLine.Next();
            } else {
                const auto booleans = fDirectory.fBooleanParameters.find(number);
                const auto texts = fDirectory.fTextParameters.find(number);
                for (;;) {
                    auto arg = Expression(ioLine);
                    const bool boolean = booleans != fDirectory.fBooleanParameters.end() &&
                                         args.size() < booleans->second.size() && booleans->second[args.size()];
                    const bool text = texts != fDirectory.fTextParameters.end() && args.size() < texts->second.size() &&
                                      texts->second[args.size()];
                    const auto objects = fDirectory.fObjectParameters.find(number);
                    const bool object = objects != fDirectory.fObjectParameters.end() &&
                                        args.size() < objects->second.size() && objects->second[args.size()];
                    const auto pointers = fDirectory.fPointerParameters.find(number);
                    const bool pointer = pointers != fDirectory.fPointerParameters.end() &&
                                         args.size() < pointers->second.size() && pointers->second[args.size()];
                    const auto dates = fDirectory.fDateParameters.find(number);
                    const bool date = dates != fDirectory.fDateParameters.end() && args.size() < dates->second.size() &&
                                      dates->second[args.size()];
                    if (HeldAnyParameter(number, int16_t(args.size() + 1))) {
                        // Of any kind: passed on as it is.
                        if (arg->fType == Type::kObject || arg->fType == Type::kPointer)
                            throw fe_Refusal{"an object or a pointer where " + name + " takes a number"};
                        args.push_back(std::move(arg));
                    } else if (date && TimeParameter(number, int16_t(args.size() + 1))) {
                        // A time, passed on as it is.
                        if (!arg->fAnyValue || (arg->fDate && !arg->fTime))
                            throw fe_Refusal{"a value that is not a time where " + name + " takes a time"};
                        args.push_back(std::move(arg));
                    } else if (date) {
                        // Passed on as it is.
                        if (arg->fTime)
                            throw fe_Refusal{"a time where " + name + " takes a date"};
                        DateParameterMet(*arg);
                        if (!arg->fAnyValue)
                            throw fe_Refusal{"a value that is not a date where " + name + " takes a date"};
                        args.push_back(std::move(arg));
                    } else if (pointer) {
                        if (arg->fType != Type::kPointer)
                            throw fe_Refusal{"a value that is not a pointer where " + name + " takes a pointer"};
                        args.push_back(std::move(arg));
                    } else if (object)
                        args.push_back(fe_Object(std::move(arg)));
                    else if (text)
                        args.push_back(fe_Text(std::move(arg)));
                    else if (!boolean && arg->fDate && arg->fTime)
                        // A time given to a number parameter goes as it is,
                        // as the interpreter passes it: the callee reads it
                        // as its seconds, and hands it on as a time.
                        args.push_back(std::move(arg));
                    else if (!boolean && arg->fDate) {
                        // A date: the callee may take values of any kind
                        // there.
                        fe_Refusal refusal{"a date where " + name + " takes a number"};
                        refusal.fCallee = number;
                        refusal.fCalleeParameter = int16_t(args.size() + 1);
                        throw refusal;
                    } else
                        args.push_back(boolean ? fe_Boolean(std::move(arg)) : fe_Number(std::move(arg)));
                    const uint8_t* t = ioLine.Next();
                    if (t[0] == tk_CloseParen)
                        break;
                    if (t[0] != tk_Comma)
                        throw fe_Refusal{"the parameters of " + name + " are not closed"};
                }
            }
        }
        auto declared = fDirectory.fParameters.find(number);
        const uint16_t count = declared != fDirectory.fParameters.end() ? declared->second : 0;
        if (args.size() > count)
            throw fe_Refusal{"more parameters than " + name + " declares"};
        // Numbers default to reals: parameters and results are reals; a
        // method assigned a Boolean result gives a Boolean.
        (void)hasResult;
        const auto boolean = fDirectory.fBooleanResults.find(number);
        const bool booleanResult = boolean != fDirectory.fBooleanResults.end() && boolean->second;
        const auto text = fDirectory.fTextResults.find(number);
        const bool textResult = text != fDirectory.fTextResults.end() && text->second;
        const auto object = fDirectory.fObjectResults.find(number);
        const bool objectResult = object != fDirectory.fObjectResults.end() && object->second;
        const auto date = fDirectory.fDateResults.find(number);
        const bool dateResult = date != fDirectory.fDateResults.end() && date->second;
        const auto declaredLong = fDirectory.fLongResults.find(number);
        const bool longResult = declaredLong != fDirectory.fLongResults.end() && declaredLong->second;
        std::vector<Type> types(count, Type::kReal);
        const auto texts = fDirectory.fTextParameters.find(number);
        for (size_t p = 0; texts != fDirectory.fTextParameters.end() && p < texts->second.size() && p < types.size();
             ++p)
            if (texts->second[p])
                types[p] = Type::kText;
        const auto objects = fDirectory.fObjectParameters.find(number);
        for (size_t p = 0;
             objects != fDirectory.fObjectParameters.end() && p < objects->second.size() && p < types.size(); ++p)
            if (objects->second[p])
                types[p] = Type::kObject;
        const auto pointers = fDirectory.fPointerParameters.find(number);
        for (size_t p = 0;
             pointers != fDirectory.fPointerParameters.end() && p < pointers->second.size() && p < types.size(); ++p)
            if (pointers->second[p])
                types[p] = Type::kPointer;
        const auto dates = fDirectory.fDateParameters.find(number);
        for (size_t p = 0; dates != fDirectory.fDateParameters.end() && p < dates->second.size() && p < types.size();
             ++p)
            if (dates->second[p])
                types[p] = Type::kAny;
        for (size_t p = 0; p < types.size(); ++p)
            if (HeldAnyParameter(number, int16_t(p + 1)))
                types[p] = Type::kAny;
        auto call = Expr::Call(number, std::move(args),
                               dateResult      ? Type::kAny
                               : objectResult  ? Type::kObject
                               : textResult    ? Type::kText
                               : booleanResult ? Type::kLong
                               : longResult    ? Type::kLong
                                               : Type::kReal,
                               std::move(types));
        call->fBoolean = booleanResult;
        if (dateResult) {
            // A date (a value of any kind), passed on as it is and taken as
            // the type of its use.
            const auto any = fDirectory.fAnyResults.find(number);
            call->fAnyValue = true;
            call->fDate = any == fDirectory.fAnyResults.end() || !any->second;
            call->fTime = TimeResult(number);
            call->fType = Type::kReal;
        }
        return call;
    }

    // A call of a language command. Its parameter table must be a plain
    // list of numbers passed by value (the optional ones last); anything
    // else (references, alternatives, repetitions, other kinds) is refused,
    // since the arguments go to the command as value cells.
    std::unique_ptr<Expr> CommandOf(const uint8_t* inToken, fe_Line& ioLine, bool inStatement)
    {
        const int16_t number = fe_I16(inToken + 2);
        const std::string name = "command " + std::to_string(number);
        if (number == kLengthOfTextCommand || number == kCodeOfCharacterCommand) {
            // Of one text, through the runtime's routine.
            if (ioLine.Next()[0] != tk_OpenParen)
                throw fe_Refusal{"a call of " + name + " without its text"};
            auto text = fe_Text(Expression(ioLine));
            if (ioLine.Next()[0] != tk_CloseParen)
                throw fe_Refusal{"the parameters of " + name + " are not closed"};
            return Expr::TextRoutine(number == kLengthOfTextCommand ? z8c_block::kSlot_TextLength
                                                                    : z8c_block::kSlot_FirstCode,
                                     std::move(text));
        }
        if (number == kMemberGetCommand) {
            // (object; name)
            if (ioLine.Next()[0] != tk_OpenParen)
                throw fe_Refusal{"a member read without its object"};
            auto object = fe_Object(Expression(ioLine));
            if (ioLine.Next()[0] != tk_Comma)
                throw fe_Refusal{"a member read without its name"};
            auto key = MemberKey(Expression(ioLine));
            if (ioLine.Next()[0] != tk_CloseParen)
                throw fe_Refusal{"a member read that is not closed"};
            auto member = std::make_unique<Expr>();
            member->fKind = Expr::Kind::kMember;
            member->fAnyValue = true;
            member->fType = Type::kReal;
            member->fLeft = std::move(object);
            member->fRight = std::move(key);
            return member;
        }
        if (number == kNewCollectionCommand) {
            // Its elements, passed as value cells.
            std::vector<std::unique_ptr<Expr>> args;
            if (ioLine.Peek()[0] == tk_OpenParen) {
                (void)ioLine.Next();
                if (ioLine.Peek()[0] == tk_CloseParen) {
                    (void)ioLine.Next();
                } else {
                    for (;;) {
                        // Passed as it is, a member of whatever kind it holds.
                        args.push_back(Expression(ioLine));
                        const uint8_t* sep = ioLine.Next();
                        if (sep[0] == tk_CloseParen)
                            break;
                        if (sep[0] != tk_Comma)
                            throw fe_Refusal{"the parameters of " + name + " are not closed"};
                    }
                }
            }
            auto command = Expr::Command(number, std::move(args), false);
            command->fType = Type::kObject;
            return command;
        }
        if (number == kMemberCallCommand || number == kMemberCallStatementCommand) {
            // (object; function name; its parameters): the runtime runs
            // the object's function; its result is a value whose kind is
            // known when the code runs.
            if (ioLine.Next()[0] != tk_OpenParen)
                throw fe_Refusal{"a member function call without its object"};
            std::vector<std::unique_ptr<Expr>> args;
            for (;;) {
                auto arg = Expression(ioLine);
                if (args.empty())
                    arg = fe_Object(std::move(arg));
                else if (args.size() == 1)
                    arg = fe_Text(std::move(arg));
                args.push_back(std::move(arg));   // the others passed as they are
                const uint8_t* sep = ioLine.Next();
                if (sep[0] == tk_CloseParen)
                    break;
                if (sep[0] != tk_Comma)
                    throw fe_Refusal{"the parameters of a member function call are not closed"};
            }
            if (args.size() < 2)
                throw fe_Refusal{"a member function call without its name"};
            if (number == kMemberCallStatementCommand && !inStatement)
                throw fe_Refusal{"a member function call without result where a value is expected"};
            auto command = Expr::Command(number, std::move(args), false);
            command->fAnyValue = number == kMemberCallCommand;
            return command;
        }
        if (number == kObjectNewCommand) {
            // Its names and values in pairs, passed as value cells.
            std::vector<std::unique_ptr<Expr>> args;
            if (ioLine.Peek()[0] == tk_OpenParen) {
                (void)ioLine.Next();
                for (;;) {
                    auto arg = Expression(ioLine);
                    if (args.size() % 2 == 0)
                        arg = fe_Text(std::move(arg));
                    args.push_back(std::move(arg));
                    const uint8_t* sep = ioLine.Next();
                    if (sep[0] == tk_CloseParen)
                        break;
                    if (sep[0] != tk_Comma)
                        throw fe_Refusal{"the parameters of " + name + " are not closed"};
                }
            }
            if (args.size() % 2 != 0)
                throw fe_Refusal{"a call of " + name + " with a name without its value"};
            auto command = Expr::Command(number, std::move(args), false);
            command->fType = Type::kObject;
            return command;
        }
        if (number == kMakeIteratorCommand) {
            // The iterator of a For each: its collection, which the loop's
            // next-element steps read.
            if (ioLine.Next()[0] != tk_OpenParen)
                throw fe_Refusal{"a For each without its collection"};
            auto collection = Container(Expression(ioLine));
            fIteratorBounds[0].reset();
            fIteratorBounds[1].reset();
            const uint8_t* closing = ioLine.Next();
            for (auto& bound : fIteratorBounds) {
                if (closing[0] != tk_Comma)
                    break;
                bound = fe_Number(Expression(ioLine));
                closing = ioLine.Next();
            }
            if (closing[0] != tk_CloseParen)
                throw fe_Refusal{"the parameters of For each are not closed"};
            fMadeIterator = true;
            return collection;
        }
        if (number == kNextElementCommand) {
            // The step of a For each with Until, in its Until condition.
            if (!fUntilStep)
                throw fe_Refusal{"a For each step outside its loop"};
            int32_t any = 0;
            const uint8_t* item = nullptr;
            std::unique_ptr<Expr> keepFlag;
            const int32_t kept = NextElementCall(ioLine, any, item, keepFlag, true);
            if (kept != fUntilStep->fKept || !keepFlag || fe_Upper(item + 2) != fe_Upper(fUntilStep->fItem + 2))
                throw fe_Refusal{"a For each step of something other than its own iterator"};
            auto next = NextItem(kept, any);
            next->fLeft = std::move(keepFlag);
            next->fRight = BooleanOf(fUntilStep->fAgain);
            fUntilStep.reset();
            return next;
        }
        if (number == kArrayLengthCommand) {
            if (ioLine.Next()[0] != tk_OpenParen)
                throw fe_Refusal{"a call of " + name + " without its array"};
            const uint8_t* t = ioLine.Next();
            if (t[0] == tk_Variable || t[0] == tk_Interprocess || (t[0] == tk_Local && IsBoxed(t))) {
                // A process or interprocess array, or one of the
                // interpreter's locals: its count, read by the runtime.
                auto count = t[0] == tk_Local ? BoxedLocal(t) : Variable(t);
                count->fMethod = kVariableCount;
                count->fAnyValue = false;
                count->fType = Type::kLong;
                if (ioLine.Next()[0] != tk_CloseParen)
                    throw fe_Refusal{"the parameters of " + name + " are not closed"};
                return count;
            }
            const int32_t array = t[0] == tk_Local ? ArrayIndex(t) : -1;
            if (array < 0)
                throw fe_Refusal{"a call of " + name + " on something other than a local array declared before"};
            if (ioLine.Next()[0] != tk_CloseParen)
                throw fe_Refusal{"the parameters of " + name + " are not closed"};
            auto size = std::make_unique<Expr>();
            size->fKind = Expr::Kind::kArraySize;
            size->fType = Type::kLong;
            size->fValue = array;
            return size;
        }
        const auto found = fDirectory.fCommands.find(number);
        if (number <= 0 || found == fDirectory.fCommands.end())
            throw fe_Refusal{"a call of " + name + ", which compiled code cannot call"};
        fe_CommandTable table;
        if (!fe_NumbersOnly(found->second, table) || table.fOptionalReference)
            return GroupedCall(number, name, found->second, ioLine, inStatement);
        const bool booleanResult = table.fResult == 10;
        const bool textResult = table.fResult == kTextType;
        const bool objectResult = fe_IsObjectType(table.fResult);
        // A command giving any value gives one whose kind is known when the
        // code runs: its use decides the type it is read as (the runtime
        // refuses another kind, runtime error 8, rather than misread it).
        const bool anyResult =
            table.fResult == kAnyValueType || table.fResult == kDateType || table.fResult == kTimeType;
        const bool numberResult = table.fResult == 3 || table.fResult == 4;
        if (!numberResult && !booleanResult && !textResult && !objectResult && !anyResult &&
            (!inStatement || table.fResult != 2))
            throw fe_Refusal{"a call of " + name + ", whose result is not a number, a Boolean, a text or an object"};
        const size_t required = table.fRequired, total = table.fTotal;
        if (number == kParameterCountCommand) {
            // The count the method received, which the runtime's command
            // would read from the block of the outermost compiled call.
            if (ioLine.Peek()[0] == tk_OpenParen)
                throw fe_Refusal{"a call of " + name + " with parameters"};
            auto count = std::make_unique<Expr>();
            count->fKind = Expr::Kind::kParamCount;
            count->fType = Type::kLong;
            return count;
        }
        std::vector<std::unique_ptr<Expr>> args;
        if (ioLine.Peek()[0] == tk_OpenParen) {
            (void)ioLine.Next();
            if (ioLine.Peek()[0] == tk_CloseParen) {
                (void)ioLine.Next();
            } else {
                for (;;) {
                    const size_t at = table.EntryOf(args.size());
                    if (at < table.fReferences.size() && table.fReferences[at] != 0) {
                        // A table, a field or a process or interprocess
                        // variable itself, handed as the interpreter hands
                        // it (the command reaches the variable of the
                        // process by its name).
                        const uint8_t kind = table.fReferences[at];
                        const uint8_t* t = ioLine.Next();
                        const bool ends = ioLine.Peek()[0] == tk_Comma || ioLine.Peek()[0] == tk_CloseParen;
                        const bool variable = t[0] == tk_Variable || t[0] == tk_Interprocess;
                        if (kind >= 3 && variable && ends) {
                            auto reference = Variable(t);
                            reference->fKind = Expr::Kind::kReference;
                            reference->fAnyValue = false;
                            args.push_back(std::move(reference));
                        } else if (t[0] == tk_Local && ends && kind >= 3) {
                            args.push_back(LocalHanded(t));
                        } else {
                            if (t[0] != tk_Criterion || !ends || kind == 3)
                                throw fe_Refusal{"a call of " + name +
                                                 " without the variable, table or field it takes"};
                            if ((kind == 1 || kind == 4) && fe_I16(t + 2) == 0)
                                throw fe_Refusal{"a call of " + name + " with a table where a field is expected"};
                            args.push_back(Criterion(t, Expr::Kind::kReference));
                        }
                        const uint8_t* sep = ioLine.Next();
                        if (sep[0] == tk_CloseParen)
                            break;
                        continue;
                    }
                    auto arg = Expression(ioLine);
                    const bool boolean = at < table.fBooleans.size() && table.fBooleans[at];
                    const bool any = at < table.fAny.size() && table.fAny[at];
                    const bool text = at < table.fTexts.size() && table.fTexts[at];
                    const bool object = at < table.fObjects.size() && table.fObjects[at];
                    const bool date = at < table.fDates.size() && table.fDates[at];
                    const bool time = at < table.fTimes.size() && table.fTimes[at];
                    if (time) {
                        // A time, or a value whose kind the runtime knows.
                        if (!arg->fAnyValue || (arg->fDate && !arg->fTime))
                            throw fe_Refusal{"a value that is not a time where " + name + " takes a time"};
                        args.push_back(std::move(arg));
                    } else if (date) {
                        DateParameterMet(*arg);
                        if (!arg->fAnyValue)
                            throw fe_Refusal{"a value that is not a date where " + name + " takes a date"};
                        args.push_back(std::move(arg));
                    } else if (text)
                        args.push_back(fe_Text(std::move(arg)));
                    else if (object)
                        args.push_back(fe_Object(std::move(arg)));
                    else if (any)
                        args.push_back(fe_IsBoolean(*arg) || arg->fType == Type::kText || arg->fType == Type::kObject ||
                                               arg->fAnyValue
                                           ? std::move(arg)
                                           : fe_Number(std::move(arg)));   // passed as it is
                    else
                        args.push_back(boolean ? fe_Boolean(std::move(arg)) : fe_Number(std::move(arg)));
                    const uint8_t* t = ioLine.Next();
                    if (t[0] == tk_CloseParen)
                        break;
                    if (t[0] != tk_Comma)
                        throw fe_Refusal{"the parameters of " + name + " are not closed"};
                }
            }
        }
        if (args.size() < required || (args.size() > total && !table.fRepeatsLast))
            throw fe_Refusal{"a call of " + name + " with " + std::to_string(args.size()) + " parameters"};
        auto command = Expr::Command(number, std::move(args), booleanResult);
        if (textResult)
            command->fType = Type::kText;
        if (objectResult)
            command->fType = Type::kObject;
        command->fAnyValue = anyResult;
        command->fDate = table.fResult == kDateType || table.fResult == kTimeType;
        command->fTime = table.fResult == kTimeType;
        return command;
    }

    // A call of a command whose parameter table has groups (a field
    // followed by optional operators or values, repeated) or alternatives:
    // its parameters matched against the table entry by entry, each taken
    // by the shape of what the call gives (a field alone, a variable alone,
    // an operator alone, a value), as the interpreter binds them; a
    // parameter no entry takes, or a call stopping where the table does
    // not let it, is refused.
    std::unique_ptr<Expr> GroupedCall(int16_t inNumber, const std::string& inName, const std::vector<uint8_t>& inTable,
                                      fe_Line& ioLine, bool inStatement)
    {
        const std::string refused = "a call of " + inName + ", whose parameters this compiler does not take";
        if (inTable.size() < 6)
            throw fe_Refusal{refused};
        const int16_t count = fe_I16(inTable.data());
        const int16_t result = fe_I16(inTable.data() + 2);
        if (count < 0 || inTable.size() < 6 + 8 * size_t(count))
            throw fe_Refusal{refused};
        struct Entry {
            int16_t fType;
            int fAlt, fNext, fLink;
            uint8_t fFlags;
        };
        std::vector<Entry> entries(size_t(count) + 1, Entry{0, -1, -1, -1, 0});
        for (int16_t i = 1; i <= count; ++i) {
            const uint8_t* e = inTable.data() + 6 + 8 * size_t(i - 1);
            entries[size_t(i)] = Entry{fe_I16(e), int8_t(e[2]), int8_t(e[3]), fe_I16(e + 4), e[6]};
        }
        auto valid = [count](int inEntry) { return inEntry >= 1 && inEntry <= count; };
        auto role = [&entries](int inEntry) { return entries[size_t(inEntry)].fFlags & 0x03; };
        const bool booleanResult = result == 10, textResult = result == kTextType;
        const bool objectResult = fe_IsObjectType(result),
                   anyResult = result == kAnyValueType || result == kDateType || result == kTimeType;
        if (result != 3 && result != 4 && !booleanResult && !textResult && !objectResult && !anyResult &&
            (!inStatement || result != 2))
            throw fe_Refusal{"a call of " + inName + ", whose result is not a number, a Boolean, a text or an object"};
        // The states the call may be in: entries, 0 for the end.
        std::set<int> state = {count > 0 ? 1 : 0};
        std::vector<std::unique_ptr<Expr>> args;
        bool more = ioLine.Peek()[0] == tk_OpenParen;
        if (more) {
            (void)ioLine.Next();
            if (ioLine.Peek()[0] == tk_CloseParen) {
                (void)ioLine.Next();
                more = false;
            }
        }
        while (more) {
            // The entries this parameter may take.
            // An entry and its alternatives (a group's start and the rest
            // of the group, which may come without it); past an optional
            // entry, the entries after it too.
            std::vector<int> candidates;
            std::vector<int> pending(state.begin(), state.end());
            for (size_t p = 0; p < pending.size() && p <= size_t(4 * count); ++p) {
                const int at = pending[p];
                if (!valid(at))
                    continue;
                candidates.push_back(at);
                for (int alternative = entries[size_t(at)].fAlt, hops = 0; valid(alternative) && hops <= count;
                     alternative = entries[size_t(alternative)].fAlt, ++hops)
                    candidates.push_back(alternative);
                if (role(at) == 0 && (entries[size_t(at)].fFlags & 0x80) != 0 && valid(entries[size_t(at)].fNext))
                    pending.push_back(entries[size_t(at)].fNext);
            }
            fe_Line probe = ioLine;
            const uint8_t* t = probe.Next();
            const bool alone = probe.Peek()[0] == tk_Comma || probe.Peek()[0] == tk_CloseParen;
            int chosen = -1;
            std::unique_ptr<Expr> arg;
            for (const int c : candidates) {
                const int16_t type = entries[size_t(c)].fType;
                if (alone && t[0] == tk_Operation && fe_OperatorOf(type) == int(t[2])) {
                    (void)ioLine.Next();
                    arg = std::make_unique<Expr>();
                    arg->fKind = Expr::Kind::kReference;
                    arg->fValue = 3;
                    arg->fMethod = t[2];
                    chosen = c;
                    break;
                }
                const bool field = t[0] == tk_Criterion && fe_I16(t + 2) != 0;
                if (alone && t[0] == tk_Criterion &&
                    (type == 23 || ((type == 21 || type == 32 || type == 38) && field))) {
                    arg = Criterion(ioLine.Next(), Expr::Kind::kReference);
                    chosen = c;
                    break;
                }
                if (alone && (t[0] == tk_Variable || t[0] == tk_Interprocess) && (type == 37 || type == 38)) {
                    arg = Variable(ioLine.Next());
                    arg->fKind = Expr::Kind::kReference;
                    arg->fAnyValue = false;
                    chosen = c;
                    break;
                }
                if (alone && t[0] == tk_Local && (type == 37 || type == 38)) {
                    arg = LocalHanded(ioLine.Next());
                    chosen = c;
                    break;
                }
            }
            if (chosen < 0) {
                // A value, for the first entry that takes values.
                for (const int c : candidates) {
                    const int16_t type = entries[size_t(c)].fType;
                    if (type != 3 && type != 4 && type != 6 && type != 10 && type != kTextType &&
                        type != kAnyValueType && type != kDateType && type != kTimeType && !fe_IsObjectType(type))
                        continue;
                    auto value = Expression(ioLine);
                    if (type == kTimeType && (!value->fAnyValue || (value->fDate && !value->fTime)))
                        throw fe_Refusal{"a value that is not a time where " + inName + " takes a time"};
                    if (type == kDateType)
                        DateParameterMet(*value);
                    if (type == kDateType && !value->fAnyValue)
                        throw fe_Refusal{"a value that is not a date where " + inName + " takes a date"};
                    if (type == kDateType || type == kTimeType)
                        arg = std::move(value);
                    else if (type == 10)
                        arg = fe_Boolean(std::move(value));
                    else if (type == kTextType)
                        arg = fe_Text(std::move(value));
                    else if (fe_IsObjectType(type))
                        arg = fe_Object(std::move(value));
                    else if (type == kAnyValueType)
                        arg = fe_IsBoolean(*value) || value->fType == Type::kText || value->fType == Type::kObject ||
                                      value->fAnyValue
                                  ? std::move(value)
                                  : fe_Number(std::move(value));
                    else
                        arg = fe_Number(std::move(value));
                    chosen = c;
                    break;
                }
            }
            if (chosen < 0)
                throw fe_Refusal{refused};
            args.push_back(std::move(arg));
            // Where the call may go on.
            const Entry& e = entries[size_t(chosen)];
            state.clear();
            switch (role(chosen)) {
                case 0:
                    state.insert(valid(e.fNext) ? e.fNext : 0);
                    break;
                case 1:
                    // The rest of the group may follow, the group again, or
                    // nothing.
                    state.insert(valid(e.fAlt) ? e.fAlt : 0);
                    state.insert(chosen);
                    state.insert(0);
                    break;
                case 2:
                    // Another of the group's operators or values, the group
                    // again, or nothing.
                    if (valid(e.fLink) && role(e.fLink) == 1) {
                        state.insert(e.fLink);
                        if (valid(entries[size_t(e.fLink)].fAlt))
                            state.insert(entries[size_t(e.fLink)].fAlt);
                    }
                    state.insert(0);
                    break;
                default:
                    // A parameter repeating itself.
                    state.insert(chosen);
                    state.insert(valid(e.fNext) ? e.fNext : 0);
                    break;
            }
            const uint8_t* sep = ioLine.Next();
            if (sep[0] == tk_CloseParen)
                break;
            if (sep[0] != tk_Comma)
                throw fe_Refusal{"the parameters of " + inName + " are not closed"};
        }
        // The call may end before an optional entry or a group.
        bool ends = state.count(0) != 0;
        for (const int at : state)
            ends = ends || (valid(at) && ((entries[size_t(at)].fFlags & 0x80) != 0 || role(at) == 1));
        if (!ends)
            throw fe_Refusal{"a call of " + inName + " with " + std::to_string(args.size()) + " parameters"};
        auto command = Expr::Command(inNumber, std::move(args), booleanResult);
        if (textResult)
            command->fType = Type::kText;
        if (objectResult)
            command->fType = Type::kObject;
        command->fAnyValue = anyResult;
        command->fDate = result == kDateType || result == kTimeType;
        command->fTime = result == kTimeType;
        return command;
    }

    // An operator with a 64-bit integer on one side and a number on the
    // other, applied by the runtime as the interpreter applies it: a
    // comparison gives a Boolean, a division a real, the others a number
    // of the kind the runtime gives (a 64-bit integer, passed on so).
    static std::unique_ptr<Expr> Long8Operation(Expr::Op inOp, uint8_t inCode, std::unique_ptr<Expr> inLeft,
                                                std::unique_ptr<Expr> inRight)
    {
        if (inOp == Expr::Op::kAnd || inOp == Expr::Op::kOr)
            throw fe_Refusal{"a 64-bit integer with & or |"};
        auto number = [](std::unique_ptr<Expr> inSide) {
            if (!inSide->fLong8)
                inSide = fe_Number(std::move(inSide));
            fe_Undefined(*inSide, kUndefinedOperand);
            return inSide;
        };
        auto operation = std::make_unique<Expr>();
        operation->fKind = Expr::Kind::kAnyOperation;
        operation->fOp = inOp;
        operation->fValue = inCode;
        operation->fAnyValue = true;
        operation->fType = Type::kReal;
        operation->fLeft = number(std::move(inLeft));
        operation->fRight = number(std::move(inRight));
        if (inOp >= Expr::Op::kLess)
            return fe_Boolean(std::move(operation));
        if (inOp == Expr::Op::kDiv)
            return fe_Number(std::move(operation));
        operation->fLong8 = true;
        return operation;
    }

    // The operator of code inCode on two numbers, applied by the runtime:
    // a power is a real, a bit tested a Boolean, the others longints (read
    // as the longints the interpreter gives); with a 64-bit integer on a
    // side, a number of the kind the runtime gives.
    static std::unique_ptr<Expr> NumberOperation(uint8_t inCode, std::unique_ptr<Expr> inLeft,
                                                 std::unique_ptr<Expr> inRight)
    {
        const bool long8 = (inLeft->fLong8 || inRight->fLong8) && !inLeft->fDate && !inRight->fDate;
        auto left = inLeft->fLong8 ? std::move(inLeft) : fe_Number(std::move(inLeft));
        auto right = inRight->fLong8 ? std::move(inRight) : fe_Number(std::move(inRight));
        fe_Undefined(*left, kUndefinedOperand);
        fe_Undefined(*right, kUndefinedOperand);
        auto operation = std::make_unique<Expr>();
        operation->fKind = Expr::Kind::kAnyOperation;
        operation->fOp = Expr::Op::kMul;
        operation->fValue = inCode;
        operation->fAnyValue = true;
        operation->fType = Type::kReal;
        operation->fLeft = std::move(left);
        operation->fRight = std::move(right);
        if (inCode == op_BitTest)
            return fe_Boolean(std::move(operation));
        if (inCode == op_Power)
            return fe_Number(std::move(operation));
        if (long8) {
            operation->fLong8 = true;
            return operation;
        }
        return fe_Taken(std::move(operation), Type::kLong);
    }

    // A value of a method's result of any kind (the result read back, a
    // call's result), what a pointer points to, a variable, a field, a
    // member, or an operator on them: of a kind only the running code
    // knows.
    bool HeldAsIs(const Expr& inExpr) const
    {
        if (!inExpr.fAnyValue || inExpr.fDate || inExpr.fLong8)
            return false;
        return (inExpr.fKind == Expr::Kind::kAnyLocal &&
                (inExpr.fValue != fMethod.fResultLocal || fMethod.fResult == Type::kAny)) ||
               inExpr.fKind == Expr::Kind::kCall || inExpr.fKind == Expr::Kind::kDereference ||
               inExpr.fKind == Expr::Kind::kMember || inExpr.fKind == Expr::Kind::kField ||
               (inExpr.fKind == Expr::Kind::kVariable && inExpr.fMethod != kVariableCount) ||
               (inExpr.fKind == Expr::Kind::kAnyOperation && inExpr.fMethod == 1);
    }

    // Whether what the runtime gives for a value held as it is may be
    // other than a number: anything but a local held so only because it is
    // a longint or a real depending on the way taken, and an operator on
    // such locals and typed numbers.
    bool MayGiveOtherThanNumber(const Expr& inExpr) const
    {
        if (inExpr.fKind == Expr::Kind::kAnyOperation && inExpr.fMethod == 1)
            return (inExpr.fLeft && MayGiveOtherThanNumber(*inExpr.fLeft)) ||
                   (inExpr.fRight && MayGiveOtherThanNumber(*inExpr.fRight));
        if (inExpr.fKind == Expr::Kind::kAnyLocal && inExpr.fAnyValue && !inExpr.fDate)
            return fMixedLocals.count(LocalName(inExpr.fValue)) == 0;
        return HeldAsIs(inExpr);
    }

    // The operator of code inCode applied by the runtime to two sides
    // passed on as they are: a comparison gives a Boolean, the others a
    // value of any kind (marked so in fMethod).
    static std::unique_ptr<Expr> HeldOperation(Expr::Op inOp, uint8_t inCode, std::unique_ptr<Expr> inLeft,
                                               std::unique_ptr<Expr> inRight)
    {
        for (auto* side : {&inLeft, &inRight}) {
            Expr& e = **side;
            if (e.fType == Type::kObject || e.fType == Type::kPointer)
                throw fe_Refusal{"an object or a pointer with an operator, which this compiler does not type yet"};
            fe_Undefined(e, kUndefinedOperand);
        }
        auto operation = std::make_unique<Expr>();
        operation->fKind = Expr::Kind::kAnyOperation;
        operation->fOp = inOp;
        operation->fValue = inCode;
        operation->fMethod = 1;
        operation->fAnyValue = true;
        operation->fType = Type::kReal;
        operation->fLeft = std::move(inLeft);
        operation->fRight = std::move(inRight);
        if (inOp >= Expr::Op::kLess)
            return fe_Boolean(std::move(operation));
        return operation;
    }

    // Operands joined by operators, strictly left to right.
    std::unique_ptr<Expr> Expression(fe_Line& ioLine)
    {
        auto left = Operand(ioLine);
        for (;;) {
            const uint8_t* t = ioLine.Peek();
            if (t[0] != tk_Operation)
                return left;
            (void)ioLine.Next();
            Expr::Op op = Expr::Op::kAdd;
            if (t[2] == op_Power || t[2] == op_Xor || (t[2] >= op_ShiftRight && t[2] <= op_BitTest)) {
                // A number raised to a number (a real), and the bitwise
                // operators on numbers (longints; a bit tested, a Boolean):
                // the runtime applies them as the interpreter does.
                left = NumberOperation(t[2], std::move(left), Operand(ioLine));
                continue;
            }
            switch (t[2]) {
                case op_Plus:
                    op = Expr::Op::kAdd;
                    break;
                case op_Minus:
                    op = Expr::Op::kSub;
                    break;
                case op_Times:
                    op = Expr::Op::kMul;
                    break;
                case op_Less:
                    op = Expr::Op::kLess;
                    break;
                case op_Greater:
                    op = Expr::Op::kGreater;
                    break;
                case op_Equal:
                    op = Expr::Op::kEqual;
                    break;
                case op_NotEqual:
                    op = Expr::Op::kNotEqual;
                    break;
                case op_LessEqual:
                    op = Expr::Op::kLessEqual;
                    break;
                case op_GreaterEqual:
                    op = Expr::Op::kGreaterEqual;
                    break;
                case op_Divide:
                    op = Expr::Op::kDiv;
                    break;
                case op_Modulo:
                    op = Expr::Op::kMod;
                    break;
                case op_IntDivide:
                    op = Expr::Op::kIntDiv;
                    break;
                case op_And:
                    op = Expr::Op::kAnd;
                    break;
                case op_Or:
                    op = Expr::Op::kOr;
                    break;
                default:
                    throw fe_Refusal{"an operator this compiler does not type yet"};
            }
            auto right = Operand(ioLine);
            if ((left->fLong8 || right->fLong8) && !left->fDate && !right->fDate) {
                left = Long8Operation(op, t[2], std::move(left), std::move(right));
                continue;
            }
            // A value a method's result holds of whatever kind (read back
            // as $0, or given by a call), what a pointer points to, a
            // variable, a field or a member, with a comparison, or another
            // operator beside no text: the runtime applies the
            // operator to what the sides hold, as the interpreter does (a
            // text joined, a text repeated); its result is of whatever
            // kind it gives.
            if (op != Expr::Op::kAnd && op != Expr::Op::kOr && !left->fDate && !right->fDate &&
                (op >= Expr::Op::kLess || (left->fType != Type::kText && right->fType != Type::kText)) &&
                (HeldAsIs(*left) || HeldAsIs(*right))) {
                left = HeldOperation(op, t[2], std::move(left), std::move(right));
                continue;
            }
            // & and | of two numbers are bitwise.
            auto number = [](const Expr& inExpr) {
                return !inExpr.fAnyValue && !inExpr.fDate && !fe_IsBoolean(inExpr) &&
                       (inExpr.fType == Type::kReal || inExpr.fType == Type::kLong);
            };
            if ((op == Expr::Op::kAnd || op == Expr::Op::kOr) && number(*left) && number(*right)) {
                left = NumberOperation(t[2], std::move(left), std::move(right));
                continue;
            }
            const bool comparison = op >= Expr::Op::kLess;
            if (left->fDate || right->fDate) {
                left = DateOperation(op, t[2], std::move(left), std::move(right));
                continue;
            }
            // A member beside a text is read as a text; a parameter there
            // may take texts.
            auto mayBeText = [this](const Expr& inExpr) {
                return inExpr.fAnyValue ||
                       (inExpr.fKind == Expr::Kind::kParam && inExpr.fType == Type::kReal && !inExpr.fBoolean) ||
                       (inExpr.fKind == Expr::Kind::kLocal && fLooseLocals.count(inExpr.fValue) != 0);
            };
            if (left->fType == Type::kText && mayBeText(*right))
                right = fe_Text(std::move(right));
            if (right->fType == Type::kText && mayBeText(*left))
                left = fe_Text(std::move(left));
            if (left->fType == Type::kObject || right->fType == Type::kObject)
                throw fe_Refusal{"an object with an operator, which this compiler does not type yet"};
            if (left->fType == Type::kPointer || right->fType == Type::kPointer)
                throw fe_Refusal{"a pointer with an operator, which this compiler does not type yet"};
            if ((op == Expr::Op::kAdd || comparison) && left->fType == Type::kText && right->fType == Type::kText) {
                // Joined, or compared as the language compares texts.
                fe_Undefined(*left, kUndefinedOperand);
                fe_Undefined(*right, kUndefinedOperand);
                left = Expr::Binary(op, std::move(left), std::move(right));
                continue;
            }
            const bool booleans = fe_IsBoolean(*left) && fe_IsBoolean(*right);
            if (op == Expr::Op::kAnd || op == Expr::Op::kOr) {
                left = fe_Boolean(std::move(left));
                right = fe_Boolean(std::move(right));
            } else if (!(booleans && (op == Expr::Op::kEqual || op == Expr::Op::kNotEqual)) || !comparison) {
                left = fe_Number(std::move(left));
                right = fe_Number(std::move(right));
            }
            fe_Undefined(*left, kUndefinedOperand);
            fe_Undefined(*right, kUndefinedOperand);
            // An undefined value times a number is that number, as the
            // interpreter multiplies.
            if (op == Expr::Op::kMul && (left->fKind == Expr::Kind::kParam || left->fKind == Expr::Kind::kCall) &&
                left->fUndefined == kUndefinedOperand && !left->fBoolean)
                left->fUndefined = kUndefinedFactor;
            left = Expr::Binary(op, std::move(left), std::move(right));
        }
    }

    // The method's line of statement inIndex.
    static int32_t LineNumber(const MethodLines& inLines, size_t inIndex)
    {
        return inIndex < inLines.fNumbers.size() ? inLines.fNumbers[inIndex] : int32_t(inIndex + 1);
    }

    // A character assigned into a value that holds no text: the position
    // and the value are read (their own errors come first), then the
    // interpreter's error. The line stands after the opening of the
    // character reference.
    void CharacterIntoNoText(Stmt& ioStmt, fe_Line& ioLine)
    {
        ioStmt.fKind = Stmt::Kind::kRaiseAfter;
        ioStmt.fCommand = kNotATextError;
        ioStmt.fBound = fe_Number(Expression(ioLine));
        if (ioLine.Next()[0] != tk_RightString)
            throw fe_Refusal{"a character reference that is not closed"};
        if (ioLine.Next()[0] != tk_Assign)
            throw fe_Refusal{"a statement this compiler does not type yet"};
        ioStmt.fValue = Expression(ioLine);
        ExpectEnd(ioLine);
    }

    void ExpectEnd(fe_Line& ioLine)
    {
        if (ioLine.Next()[0] != tk_End)
            throw fe_Refusal{"more after the end of the statement"};
    }

    // The statements up to a closing keyword; gives the keyword that ended
    // them (tk_End at the end of the method).
    uint8_t Block(const MethodLines& inLines, size_t& ioLine, std::vector<Stmt>& outBody)
    {
        while (ioLine < inLines.fLines.size()) {
            const size_t index = ioLine++;
            fLine = LineNumber(inLines, index);
            fe_Line line(inLines.fLines[index]);
            const uint8_t* first = line.Peek();
            Stmt s;
            s.fLine = fLine;
            switch (first[0]) {
                case tk_End:
                    continue;   // an empty or comment line
                case tk_Else:
                case tk_EndIf:
                case tk_EndWhile:
                case tk_EndCase:
                case tk_EndFor:
                case tk_EndForEach:
                    (void)line.Next();
                    ExpectEnd(line);
                    return first[0];
                case tk_Colon:
                case tk_Until:
                    // The caller reads the condition of this line.
                    fClosingLine = index;
                    return first[0];
                case tk_Case: {
                    (void)line.Next();
                    ExpectEnd(line);
                    const int32_t opened = fLine;
                    std::vector<Stmt> before;
                    uint8_t closing = Block(inLines, ioLine, before);
                    if (!before.empty()) {
                        fLine = opened;
                        throw fe_Refusal{"statements before the first case"};
                    }
                    // The branches, tested in order: nested Ifs.
                    std::vector<Stmt> branches;
                    while (closing == tk_Colon) {
                        Stmt branch;
                        branch.fKind = Stmt::Kind::kIf;
                        branch.fLine = fLine = LineNumber(inLines, fClosingLine);
                        fe_Line colon(inLines.fLines[fClosingLine]);
                        (void)colon.Next();
                        branch.fValue = fe_Condition(Expression(colon));
                        ExpectEnd(colon);
                        closing = Block(inLines, ioLine, branch.fThen);
                        branches.push_back(std::move(branch));
                    }
                    std::vector<Stmt> otherwise;
                    if (closing == tk_Else)
                        closing = Block(inLines, ioLine, otherwise);
                    if (closing != tk_EndCase) {
                        fLine = opened;
                        throw fe_Refusal{"a Case of without its End case"};
                    }
                    for (auto b = branches.rbegin(); b != branches.rend(); ++b) {
                        b->fElse = std::move(otherwise);
                        otherwise.clear();
                        otherwise.push_back(std::move(*b));
                    }
                    for (Stmt& st : otherwise)
                        outBody.push_back(std::move(st));
                    continue;
                }
                case tk_For: {
                    (void)line.Next();
                    if (line.Next()[0] != tk_OpenParen)
                        throw fe_Refusal{"a For without its parameters"};
                    const uint8_t* counter = line.Next();
                    if (counter[0] != tk_Local)
                        throw fe_Refusal{"a For counter that is not a local variable"};
                    s.fKind = Stmt::Kind::kFor;
                    s.fLocal = LocalIndex(counter);
                    if (fBooleanLocals.count(s.fLocal) != 0)
                        throw fe_Refusal{"a For counter that holds a Boolean"};
                    // A real counter, or one declared longint (stepped
                    // as a longint, compared as a real), or one that holds
                    // what it is given (stepped and read by the runtime as
                    // the interpreter steps the kind it holds).
                    if (fMethod.fLocals[size_t(s.fLocal)] != Type::kReal &&
                        fMethod.fLocals[size_t(s.fLocal)] != Type::kLong &&
                        (fMethod.fLocals[size_t(s.fLocal)] != Type::kAny || fDateLocals.count(s.fLocal) != 0))
                        throw fe_Refusal{"a For counter that holds neither a real nor a longint"};
                    if (line.Next()[0] != tk_Comma)
                        throw fe_Refusal{"a For without its start"};
                    s.fValue = fe_Number(Expression(line));
                    if (line.Next()[0] != tk_Comma)
                        throw fe_Refusal{"a For without its end"};
                    s.fBound = fe_Number(Expression(line));
                    const uint8_t* next = line.Next();
                    if (next[0] == tk_Comma) {
                        s.fStep = fe_Number(Expression(line));
                        next = line.Next();
                    }
                    if (next[0] != tk_CloseParen)
                        throw fe_Refusal{"the parameters of For are not closed"};
                    ExpectEnd(line);
                    s.fBoundSlot = HiddenLocal();
                    s.fStepSlot = HiddenLocal();
                    const int32_t opened = fLine;
                    if (Block(inLines, ioLine, s.fThen) != tk_EndFor) {
                        fLine = opened;
                        throw fe_Refusal{"a For without its End for"};
                    }
                    s.fEndLine = fLine;
                    break;
                }
                case tk_ForEach:
                    ForEach(inLines, ioLine, line, outBody);
                    continue;
                case tk_Criterion: {
                    const uint8_t* target = line.Next();
                    if (fe_I16(target + 2) == 0)
                        throw fe_Refusal{"an assignment to a table"};
                    if (line.Peek()[0] != tk_Assign)
                        throw fe_Refusal{"an assignment to a part of a field, which this compiler does not type yet"};
                    (void)line.Next();
                    s.fKind = Stmt::Kind::kAssignField;
                    s.fBound = Criterion(target, Expr::Kind::kField);
                    s.fValue = Expression(line);   // of whatever kind it holds
                    ExpectEnd(line);
                    break;
                }
                case tk_Variable:
                case tk_Interprocess: {
                    const uint8_t* target = line.Next();
                    // A variable alone is a statement that changes nothing,
                    // as the interpreter runs it.
                    if (line.Peek()[0] == tk_End)
                        continue;
                    const MethodDirectory::FormVariable* declared = FormVariableOf(target);
                    if (line.Peek()[0] == tk_LeftBracket) {
                        if (declared != nullptr && declared->fNumber && !declared->fArray)
                            throw fe_Refusal{"an element of " + VariableName(target) +
                                             ", which a form object declares a number, not an array"};
                        // v{i}:=value: the element of the variable's array
                        // takes the value as the interpreter assigns one.
                        s.fKind = Stmt::Kind::kAssignVariable;
                        s.fBound = VariableElements(Variable(target), line);
                        if (line.Peek()[0] == tk_LeftString) {
                            // v{i}[[j]]:=value: the runtime replaces the
                            // character of the element.
                            ElementCharacter(line, &s.fStep, &s.fValue);
                            ExpectEnd(line);
                            break;
                        }
                        if (line.Next()[0] != tk_Assign)
                            throw fe_Refusal{"a statement this compiler does not type yet"};
                        s.fValue = Expression(line);   // of whatever kind it holds
                        ExpectEnd(line);
                        break;
                    }
                    if (line.Peek()[0] == tk_Member) {
                        // v.a.b:=value: the variable's object, the members
                        // before the last read, the last one set.
                        std::unique_ptr<Expr> object = Variable(target);
                        const uint8_t* name = line.Next();
                        while (line.Peek()[0] == tk_Member) {
                            object = MemberOf(std::move(object), name);
                            name = line.Next();
                        }
                        s.fKind = Stmt::Kind::kAssignMember;
                        s.fBound = fe_Object(std::move(object));
                        s.fStep = Expr::TextConst(fe_Utf16(name + 3, name[2]));
                        if (line.Next()[0] != tk_Assign)
                            throw fe_Refusal{"a statement this compiler does not type yet"};
                        s.fValue = Expression(line);
                        ExpectEnd(line);
                        break;
                    }
                    if (line.Peek()[0] == tk_LeftString) {
                        // v[[i]]:=value: the variable takes its text with
                        // the character replaced.
                        s.fKind = Stmt::Kind::kAssignVariable;
                        s.fBound = Variable(target);
                        s.fValue = WithCharacter(Variable(target), line);
                        ExpectEnd(line);
                        break;
                    }
                    if (line.Next()[0] != tk_Assign)
                        throw fe_Refusal{"a statement this compiler does not type yet"};
                    // The value as it is: the variable takes it as the
                    // interpreter's assignment gives it.
                    s.fKind = Stmt::Kind::kAssignVariable;
                    s.fBound = Variable(target);
                    s.fValue = Expression(line);
                    ExpectEnd(line);
                    // A variable a form object declares a number or an
                    // array takes no text.
                    if (declared != nullptr && s.fValue->fType == Type::kText && !s.fValue->fAnyValue)
                        throw fe_Refusal{"a text assigned to " + VariableName(target) +
                                         ", which a form object declares " +
                                         (declared->fArray ? "an array" : "a number")};
                    break;
                }
                case tk_Repeat: {
                    (void)line.Next();
                    ExpectEnd(line);
                    s.fKind = Stmt::Kind::kRepeat;
                    const int32_t opened = fLine;
                    // The loop of a For each with Until as the method files
                    // keep it, right after its first item was taken.
                    std::optional<fe_UntilLoop> forEach;
                    forEach.swap(fUntilLoop);
                    if (Block(inLines, ioLine, s.fThen) != tk_Until) {
                        fLine = opened;
                        throw fe_Refusal{"a Repeat without its Until"};
                    }
                    s.fEndLine = fLine = LineNumber(inLines, fClosingLine);
                    fe_Line until(inLines.fLines[fClosingLine]);
                    (void)until.Next();
                    if (forEach) {
                        // Until (condition | Not(next element(it;$item;
                        // Not(condition)))): the next item taken at the top
                        // of the next pass when the loop goes on.
                        fUntilStep = forEach;
                        s.fValue = fe_Boolean(Expression(until));
                        const bool stepped = !fUntilStep;
                        fUntilStep.reset();
                        if (!stepped)
                            throw fe_Refusal{"a For each with Until whose step this compiler does not read"};
                        s.fThen.insert(s.fThen.begin(),
                                       TakeItem(BooleanOf(forEach->fAgain), forEach->fItem, forEach->fAny, opened));
                        // The method files end its If on the same line.
                        if (until.Peek()[0] == tk_EndIf) {
                            (void)until.Next();
                            fClosedIf = true;
                        }
                    } else {
                        s.fValue = fe_Condition(Expression(until), true);
                    }
                    ExpectEnd(until);
                    break;
                }
                case tk_If: {
                    fe_Line probe = line;
                    (void)probe.Next();
                    if (probe.Next()[0] == tk_OpenParen && probe.Peek()[0] == tk_Command &&
                        fe_I16(probe.Peek() + 2) == kNextElementCommand) {
                        // If (next element(it;$item)) Repeat ... Until ...
                        // End if: a For each with Until as the method files
                        // keep it.
                        fe_UntilLoop loop;
                        const uint8_t* item = nullptr;
                        std::unique_ptr<Expr> keepFlag;
                        const int32_t kept = NextElementCall(probe, loop.fAny, item, keepFlag);
                        if (keepFlag || probe.Next()[0] != tk_CloseParen)
                            throw fe_Refusal{"a For each whose first step this compiler does not read"};
                        ExpectEnd(probe);
                        loop.fKept = kept;
                        loop.fItem = item;
                        loop.fAgain = BooleanLocal();
                        const int32_t came = BooleanLocal();
                        outBody.push_back(AssignBoolean(came, NextItem(kept, loop.fAny), fLine));
                        s = TakeItem(BooleanOf(came), item, loop.fAny, fLine);
                        s.fThen.push_back(AssignBoolean(loop.fAgain, Expr::Const(0), fLine));
                        fUntilLoop = loop;
                        const int32_t opened = fLine;
                        const uint8_t closing = Block(inLines, ioLine, s.fThen);
                        fUntilLoop.reset();
                        if (closing != tk_EndIf) {
                            fLine = opened;
                            throw fe_Refusal{"a For each without its End for each"};
                        }
                        break;
                    }
                    (void)line.Next();
                    s.fKind = Stmt::Kind::kIf;
                    s.fValue = fe_Condition(Expression(line));
                    ExpectEnd(line);
                    const int32_t opened = fLine;
                    uint8_t closing = Block(inLines, ioLine, s.fThen);
                    if (closing == tk_Else)
                        closing = Block(inLines, ioLine, s.fElse);
                    if (closing != tk_EndIf) {
                        fLine = opened;
                        throw fe_Refusal{"an If without its End if"};
                    }
                    break;
                }
                case tk_While: {
                    fe_Line probe = line;
                    (void)probe.Next();
                    const bool nextElement = probe.Next()[0] == tk_OpenParen && probe.Peek()[0] == tk_Command &&
                                             fe_I16(probe.Peek() + 2) == kNextElementCommand;
                    if (nextElement) {
                        std::vector<Stmt> next;
                        NextElementLoop(probe, outBody, s, next);
                        const int32_t opened = fLine;
                        if (Block(inLines, ioLine, s.fThen) != tk_EndWhile) {
                            fLine = opened;
                            throw fe_Refusal{"a For each without its End for each"};
                        }
                        for (Stmt& step : next)
                            s.fThen.push_back(std::move(step));
                        break;
                    }
                    (void)line.Next();
                    s.fKind = Stmt::Kind::kWhile;
                    s.fValue = fe_Condition(Expression(line), true);
                    ExpectEnd(line);
                    const int32_t opened = fLine;
                    if (Block(inLines, ioLine, s.fThen) != tk_EndWhile) {
                        fLine = opened;
                        throw fe_Refusal{"a While without its End while"};
                    }
                    break;
                }
                case tk_Local: {
                    const uint8_t* target = line.Next();
                    if (IsBoxed(target)) {
                        // $x:=value or $a{i}{j}:=value for a local of the
                        // interpreter's.
                        if (line.Peek()[0] == tk_End)
                            continue;
                        s.fBound = VariableElements(BoxedLocal(target), line);
                        s.fKind = Stmt::Kind::kAssignVariable;
                        if (line.Peek()[0] == tk_LeftString) {
                            // $x[[i]]:=value or $a{i}[[j]]:=value.
                            if (s.fBound->fMethod == kVariableElement)
                                ElementCharacter(line, &s.fStep, &s.fValue);
                            else
                                s.fValue = WithCharacter(BoxedLocal(target), line);
                            ExpectEnd(line);
                            break;
                        }
                        if (line.Next()[0] != tk_Assign)
                            throw fe_Refusal{"a member or pointer of a local a pointer points to, which this "
                                             "compiler does not type yet"};
                        s.fValue = Expression(line);   // of whatever kind it holds
                        ExpectEnd(line);
                        break;
                    }
                    const int32_t array = ArrayIndex(target);
                    if (line.Peek()[0] == tk_LeftBracket) {
                        if (array < 0)
                            throw fe_Refusal{"an element of a local that is not an array declared before"};
                        s.fKind = Stmt::Kind::kAssignElement;
                        s.fLocal = array;
                        s.fBound = ElementIndex(line);
                        const Type type = fMethod.fArrays[size_t(array)];
                        if (line.Peek()[0] == tk_LeftString) {
                            // $a{i}[[j]]:=value: of an array of texts, a
                            // text; of another array, a value of any kind
                            // that the code reads before it raises the
                            // interpreter's error.
                            ElementCharacter(line, &s.fStep, &s.fValue, type != Type::kText);
                            ExpectEnd(line);
                            break;
                        }
                        if (line.Next()[0] != tk_Assign)
                            throw fe_Refusal{"a statement this compiler does not type yet"};
                        s.fValue = type == Type::kText     ? fe_Text(Expression(line))
                                   : IsBooleanArray(array) ? fe_Boolean(Expression(line))
                                                           : fe_Number(Expression(line));
                        ExpectEnd(line);
                        break;
                    }
                    if (array >= 0)
                        throw fe_Refusal{"an assignment to a whole array"};
                    if (line.Peek()[0] == tk_LeftString) {
                        // $t[[i]]:=value, of a local known to hold a text.
                        (void)line.Next();
                        const auto known = fLocals.find(fe_Upper(target + 2));
                        const Type held = known != fLocals.end() ? fMethod.fLocals[size_t(known->second)] : Type::kAny;
                        if (held == Type::kReal || held == Type::kLong || held == Type::kObject ||
                            held == Type::kPointer) {
                            // Of a local that holds a number, a Boolean, an
                            // object or a pointer.
                            CharacterIntoNoText(s, line);
                            break;
                        }
                        if (held == Type::kAny && known != fLocals.end()) {
                            // Of a local that holds a value of any kind: the
                            // runtime replaces the character when it holds a
                            // text, as the interpreter does, or raises its
                            // error.
                            s.fKind = Stmt::Kind::kAssignCellCharacter;
                            s.fLocal = 0;
                            s.fStep = fe_AnyLocal(known->second, false, false);
                            s.fBound = fe_Number(Expression(line));
                            if (line.Next()[0] != tk_RightString)
                                throw fe_Refusal{"a character reference that is not closed"};
                            if (line.Next()[0] != tk_Assign)
                                throw fe_Refusal{"a statement this compiler does not type yet"};
                            s.fValue = Expression(line);
                            ExpectEnd(line);
                            break;
                        }
                        if (held != Type::kText)
                            throw fe_Refusal{"a character of a local that holds no text"};
                        s.fKind = Stmt::Kind::kAssignCharacter;
                        s.fLocal = known->second;
                        s.fBound = fe_Number(Expression(line));
                        if (line.Next()[0] != tk_RightString)
                            throw fe_Refusal{"a character reference that is not closed"};
                        if (line.Next()[0] != tk_Assign)
                            throw fe_Refusal{"a statement this compiler does not type yet"};
                        s.fValue = fe_Text(Expression(line));
                        ExpectEnd(line);
                        break;
                    }
                    if (line.Peek()[0] == tk_Pointer) {
                        // $p->:=value
                        (void)line.Next();
                        const int32_t index = LocalIndex(target, false, Type::kReal, true);
                        if (fMethod.fLocals[size_t(index)] != Type::kPointer)
                            throw fe_Refusal{"-> after something other than a local that holds a pointer"};
                        // $p->{i}:=value
                        if (line.Peek()[0] == tk_LeftBracket) {
                            s.fStep = ElementIndex(line);
                            // $p->{i}{j}:=value
                            if (line.Peek()[0] == tk_LeftBracket)
                                s.fIndex2 = ElementIndex(line);
                            if (line.Peek()[0] == tk_LeftBracket)
                                throw fe_Refusal{"an element of an array of more than two dimensions"};
                        }
                        if (line.Next()[0] != tk_Assign)
                            throw fe_Refusal{"a statement this compiler does not type yet"};
                        s.fKind = Stmt::Kind::kAssignThrough;
                        s.fBound = Expr::Local(index, Type::kPointer);
                        s.fValue = Expression(line);   // of whatever kind it holds
                        ExpectEnd(line);
                        break;
                    }
                    if (line.Peek()[0] == tk_Member) {
                        // $o.a.b:=value: the members before the last read,
                        // the last one set.
                        const int32_t index = LocalIndex(target);
                        std::unique_ptr<Expr> object = Expr::Local(index, fMethod.fLocals[size_t(index)]);
                        const uint8_t* name = line.Next();
                        while (line.Peek()[0] == tk_Member) {
                            object = MemberOf(std::move(object), name);
                            name = line.Next();
                        }
                        s.fKind = Stmt::Kind::kAssignMember;
                        s.fBound = fe_Object(std::move(object));
                        s.fStep = Expr::TextConst(fe_Utf16(name + 3, name[2]));
                        if (line.Next()[0] != tk_Assign)
                            throw fe_Refusal{"a statement this compiler does not type yet"};
                        s.fValue = Expression(line);   // of whatever kind it holds
                        ExpectEnd(line);
                        break;
                    }
                    if (line.Next()[0] != tk_Assign)
                        throw fe_Refusal{"a statement this compiler does not type yet"};
                    s.fKind = Stmt::Kind::kAssignLocal;
                    // A local holds what its first assignment gives it: a
                    // Boolean, a text, an object, or a number (a real); a
                    // member read takes the type of the local it goes to.
                    fMadeIterator = false;
                    bool anyValue = false;
                    s.fValue = Expression(line);
                    ExpectEnd(line);
                    if (fMadeIterator) {
                        // The iterator of a For each, made over its
                        // collection between its bounds; each item comes
                        // into a local of any kind of the compiler's own.
                        fMadeIterator = false;
                        s.fLocal = LocalIndex(target, false, Type::kObject);
                        if (fMethod.fLocals[size_t(s.fLocal)] != Type::kObject)
                            throw fe_Refusal{"a For each iterator that holds no object"};
                        s.fKind = Stmt::Kind::kIterate;
                        s.fBound = std::move(fIteratorBounds[0]);
                        s.fStep = std::move(fIteratorBounds[1]);
                        fIteratorItems[fe_Upper(target + 2)] = AnyLocal();
                        break;
                    }
                    const auto knownLocal = fLocals.find(fe_Upper(target + 2));
                    const bool known = knownLocal != fLocals.end();
                    if (s.fValue->fDate) {
                        // A date: the local holds it as a value of its own
                        // kind (a local typed a number by default only is
                        // typed again so).
                        if (known && fMethod.fLocals[size_t(knownLocal->second)] != Type::kAny) {
                            if (fLooseLocals.count(knownLocal->second) != 0)
                                throw fe_Refusal{"a date assigned to a local that holds a number", 0, false,
                                                 knownLocal->second, Type::kAny};
                            throw fe_Refusal{"a date assigned to a local that holds a value of another type"};
                        }
                        s.fLocal = known ? knownLocal->second : LocalIndex(target, false, Type::kAny);
                        // A time, likewise; a local keeps dates or times.
                        if (fDateLocals.count(s.fLocal) != 0 && (fTimeLocals.count(s.fLocal) != 0) != s.fValue->fTime)
                            throw fe_Refusal{"a date and a time assigned to one local"};
                        fDateLocals.insert(s.fLocal);
                        if (s.fValue->fTime)
                            fTimeLocals.insert(s.fLocal);
                        break;
                    }
                    if (known && fMethod.fLocals[size_t(knownLocal->second)] == Type::kAny) {
                        // It takes the value as it is.
                        if (fMadeIterator)
                            throw fe_Refusal{"a For each iterator in a local that holds any value"};
                        s.fLocal = knownLocal->second;
                        break;
                    }
                    // A local typed a number only by default that is given
                    // what a pointer points to, a variable, an element of a
                    // variable's array, a field or a member holds it as it
                    // is (a text stays a text), as the interpreter's locals
                    // do, a For counter too. So is one given what an
                    // operator the runtime applies to such a value gives
                    // (a number plus a date is a date, a text times a
                    // number a text): locals only ever given typed values
                    // stay typed.
                    const Expr::Kind held = s.fValue->fKind;
                    if (HeldAsIs(*s.fValue) &&
                        (held == Expr::Kind::kDereference || held == Expr::Kind::kMember ||
                         held == Expr::Kind::kField || held == Expr::Kind::kVariable ||
                         (held == Expr::Kind::kAnyOperation && MayGiveOtherThanNumber(*s.fValue)))) {
                        // A text local too (its characters then read and
                        // set by the runtime).
                        if (known &&
                            (fMethod.fLocals[size_t(knownLocal->second)] == Type::kReal ||
                             fMethod.fLocals[size_t(knownLocal->second)] == Type::kText) &&
                            fBooleanLocals.count(knownLocal->second) == 0 &&
                            fDeclaredLocals.count(knownLocal->second) == 0)
                            throw fe_Refusal{"a value of any kind assigned to a local that holds a number or a text", 0,
                                             false, knownLocal->second, Type::kAny};
                        if (!known &&
                            (HintOf(fe_Upper(target + 2)) == Type::kReal ||
                             HintOf(fe_Upper(target + 2)) == Type::kAny) &&
                            fMemberLocals.count(fe_Upper(target + 2)) == 0) {
                            s.fLocal = LocalIndex(target, false, Type::kAny);
                            break;
                        }
                    }
                    // Likewise for the number result of a method that may
                    // leave it unassigned: the local is then undefined, as
                    // the interpreter's.
                    if (held == Expr::Kind::kCall && s.fValue->fType == Type::kReal && !s.fValue->fBoolean &&
                        !s.fValue->fAnyValue && UnsetResult(s.fValue->fMethod)) {
                        if (known && fMethod.fLocals[size_t(knownLocal->second)] == Type::kReal &&
                            fBooleanLocals.count(knownLocal->second) == 0 &&
                            fDeclaredLocals.count(knownLocal->second) == 0)
                            throw fe_Refusal{"a result that may stay unset assigned to a local that holds a number", 0,
                                             false, knownLocal->second, Type::kAny};
                        if (!known && HintOf(fe_Upper(target + 2)) == Type::kReal &&
                            fMemberLocals.count(fe_Upper(target + 2)) == 0) {
                            s.fLocal = LocalIndex(target, false, Type::kAny);
                            break;
                        }
                    }
                    if (s.fValue->fAnyValue) {
                        const std::string name = fe_Upper(target + 2);
                        const Type to = known                            ? fMethod.fLocals[size_t(knownLocal->second)]
                                        : HintOf(name) != Type::kReal    ? HintOf(name)
                                        : fMemberLocals.count(name) != 0 ? Type::kObject
                                                                         : Type::kReal;
                        anyValue = !known;
                        s.fValue = to == Type::kText     ? fe_Text(std::move(s.fValue))
                                   : to == Type::kObject ? fe_Object(std::move(s.fValue))
                                   : known && fBooleanLocals.count(knownLocal->second) != 0
                                       ? fe_Boolean(std::move(s.fValue))
                                       : fe_Number(std::move(s.fValue));
                        fe_Undefined(*s.fValue, kUndefinedAsEmpty);
                        // Into a declared number or text, a value of another
                        // kind is converted as the interpreter converts it,
                        // or is its error of such an assignment.
                        if (known && fDeclaredLocals.count(knownLocal->second) != 0 &&
                            fBooleanLocals.count(knownLocal->second) == 0 &&
                            (to == Type::kReal || to == Type::kLong || to == Type::kText) &&
                            (s.fValue->fUndefined == kUndefinedAsEmpty ||
                             (s.fValue->fKind == Expr::Kind::kField && !s.fValue->fAnyValue)))
                            s.fValue->fUndefined = kUndefinedDeclared;
                    }
                    const bool text = s.fValue->fType == Type::kText;
                    const bool object = s.fValue->fType == Type::kObject;
                    const bool pointer = s.fValue->fType == Type::kPointer;
                    s.fLocal = LocalIndex(target, !known && s.fValue->fBoolean,
                                          text      ? Type::kText
                                          : object  ? Type::kObject
                                          : pointer ? Type::kPointer
                                                    : Type::kReal,
                                          anyValue);
                    // A local a later assignment types of any kind takes its
                    // first value as it is.
                    if (!known && fMethod.fLocals[size_t(s.fLocal)] == Type::kAny && !pointer && !object)
                        break;
                    if ((fMethod.fLocals[size_t(s.fLocal)] == Type::kPointer) != pointer)
                        throw fe_Refusal{pointer ? "a pointer assigned to a local that holds no pointer"
                                                 : "a value assigned to a local that holds a pointer"};
                    if ((fMethod.fLocals[size_t(s.fLocal)] == Type::kObject) != object)
                        throw fe_Refusal{object ? "an object assigned to a local that holds no object"
                                                : "a value assigned to a local that holds an object"};
                    if ((fMethod.fLocals[size_t(s.fLocal)] == Type::kText) != text)
                        throw fe_Refusal{text ? "a text assigned to a local that holds a number"
                                              : "a number assigned to a local that holds a text"};
                    if (fBooleanLocals.count(s.fLocal) != 0) {
                        if (!s.fValue->fBoolean)
                            throw fe_Refusal{"a number assigned to a local that holds a Boolean"};
                    } else if (s.fValue->fBoolean)
                        throw fe_Refusal{"a Boolean assigned to a local that holds a number"};
                    break;
                }
                case tk_Parameter: {
                    const uint8_t* target = line.Next();
                    const int16_t n = fe_I16(target + 2);
                    if (n > 0 && line.Peek()[0] == tk_Pointer) {
                        // $1->:=value
                        (void)line.Next();
                        auto pointer = std::move(Dereference(ParameterOf(n))->fLeft);
                        if (line.Peek()[0] == tk_LeftBracket) {
                            s.fStep = ElementIndex(line);
                            // $p->{i}{j}:=value
                            if (line.Peek()[0] == tk_LeftBracket)
                                s.fIndex2 = ElementIndex(line);
                            if (line.Peek()[0] == tk_LeftBracket)
                                throw fe_Refusal{"an element of an array of more than two dimensions"};
                        }
                        if (line.Next()[0] != tk_Assign)
                            throw fe_Refusal{"a statement this compiler does not type yet"};
                        s.fKind = Stmt::Kind::kAssignThrough;
                        s.fBound = std::move(pointer);
                        s.fValue = Expression(line);   // of whatever kind it holds
                        ExpectEnd(line);
                        break;
                    }
                    if (n == 0 && line.Peek()[0] == tk_LeftString && fMethod.fResultLocal >= 0 &&
                        fMethod.fResult != Type::kText) {
                        // $0[[i]]:=value of a result that never holds a text
                        // (a number, a Boolean, an object, a date, or nothing
                        // yet).
                        (void)line.Next();
                        CharacterIntoNoText(s, line);
                        break;
                    }
                    if (n == 0 && line.Peek()[0] == tk_LeftString) {
                        // $0[[i]]:=value: the result takes its text with the
                        // character replaced.
                        if (fMethod.fResultLocal < 0)
                            throw fe_Refusal{"a character of a result that holds no text"};
                        s.fKind = Stmt::Kind::kAssignResult;
                        fResultAssigned = true;
                        s.fValue = WithCharacter(Expr::Local(fMethod.fResultLocal, Type::kText), line);
                        ExpectEnd(line);
                        break;
                    }
                    if (n > 0 && line.Peek()[0] == tk_LeftString) {
                        // $1[[i]]:=value: the character replaced in the
                        // parameter's own cell, of a parameter that holds
                        // a text.
                        std::unique_ptr<Expr> parameter = ParameterOf(n);
                        const bool number = parameter->fKind == Expr::Kind::kParam && parameter->fType == Type::kReal &&
                                            !parameter->fBoolean;
                        const auto numbers = fDirectory.fNumberCharacterParameters.find(fMethod.fNumber);
                        const bool staysNumber =
                            numbers != fDirectory.fNumberCharacterParameters.end() && numbers->second.count(n) != 0;
                        if (parameter->fType == Type::kText || (number && !IsDeclaredParameter(n) && !staysNumber)) {
                            // A text parameter, or one the method may take
                            // texts in.
                            if (parameter->fType != Type::kText) {
                                fe_Refusal refusal{"a number parameter where a text is expected", n};
                                refusal.fCharacterParameter = true;
                                throw refusal;
                            }
                            s.fKind = Stmt::Kind::kAssignCharacter;
                            s.fLocal = -1;
                            s.fStep = std::move(parameter);
                            ElementCharacter(line, &s.fBound, &s.fValue);
                            ExpectEnd(line);
                            break;
                        }
                        // Of a parameter declared a number or a Boolean, or
                        // holding an object, a pointer, a date or a time:
                        // the runtime replaces the character of the value
                        // the parameter holds when the code runs, as the
                        // interpreter does, or raises its error.
                        s.fKind = Stmt::Kind::kAssignCellCharacter;
                        s.fLocal = n;
                        s.fStep = std::move(parameter);
                        ElementCharacter(line, &s.fBound, &s.fValue, true);
                        ExpectEnd(line);
                        break;
                    }
                    if (n > 0 && line.Peek()[0] == tk_Assign) {
                        // $1:=value: the parameter's own cell takes the
                        // value, of the parameter's type.
                        (void)line.Next();
                        s.fKind = Stmt::Kind::kAssignParameter;
                        s.fLocal = n;
                        s.fValue = ParameterValue(n, Expression(line));
                        ExpectEnd(line);
                        break;
                    }
                    if (line.Next()[0] != tk_Assign || n != 0)
                        throw fe_Refusal{"an assignment to a parameter other than $0"};
                    s.fKind = Stmt::Kind::kAssignResult;
                    fResultAssigned = true;
                    s.fValue = Expression(line);
                    if (s.fValue->fDate || fMethod.fResult == Type::kAny) {
                        // A date (time) result, or one of any kind, kept as
                        // the value it is.
                        fAssignedDate = fAssignedDate || s.fValue->fDate;
                        fAssignedTime = fAssignedTime || s.fValue->fTime;
                        if (fMethod.fResult == Type::kAny && s.fValue->fDate &&
                            s.fValue->fTime != TimeResult(fMethod.fNumber))
                            throw fe_Refusal{s.fValue->fTime ? "a time assigned to a result that holds dates"
                                                             : "a date assigned to a result that holds times"};
                        if (fMethod.fResult != Type::kAny)
                            throw fe_Refusal{s.fValue->fTime ? "a time assigned to a result that holds another type"
                                                             : "a date assigned to a result that holds another type"};
                        // Another value goes in as it is, as the
                        // interpreter's result takes it.
                        ExpectEnd(line);
                        break;
                    }
                    // What a pointer points to, a variable, a member, a
                    // call's result or an operator on such results, of
                    // whatever kind it is: the result holds it as it is
                    // (the compile types the result so).
                    const Expr::Kind held = s.fValue->fKind;
                    if ((held == Expr::Kind::kDereference || held == Expr::Kind::kMember ||
                         (held == Expr::Kind::kVariable && s.fValue->fMethod == kVariableValue) ||
                         HeldAsIs(*s.fValue)) &&
                        s.fValue->fAnyValue && fMethod.fResult == Type::kReal && !fMethod.fBooleanResult &&
                        fMethod.fDeclaredResult == Type::kAny)
                        fAssignedAny = true;
                    if (s.fValue->fAnyValue)
                        s.fValue = fMethod.fResult == Type::kText     ? fe_Text(std::move(s.fValue))
                                   : fMethod.fResult == Type::kObject ? fe_Object(std::move(s.fValue))
                                   : fMethod.fBooleanResult           ? fe_Boolean(std::move(s.fValue))
                                                                      : fe_Number(std::move(s.fValue));
                    fe_Undefined(*s.fValue, kUndefinedAsEmpty);
                    if (s.fValue->fType == Type::kObject) {
                        fAssignedObject = true;
                        if (fMethod.fResult != Type::kObject)
                            throw fe_Refusal{"an object assigned to a result that holds no object"};
                        ExpectEnd(line);
                        break;
                    }
                    if (fMethod.fResult == Type::kObject)
                        throw fe_Refusal{"a value that is not an object assigned to an object result"};
                    if (s.fValue->fType == Type::kText) {
                        fAssignedText = true;
                        if (fMethod.fResult != Type::kText)
                            throw fe_Refusal{"a text assigned to a result that holds a number"};
                        ExpectEnd(line);
                        break;
                    }
                    if (fMethod.fResult == Type::kText)
                        throw fe_Refusal{"a number or a Boolean assigned to a text result"};
                    fAssignedBoolean = fAssignedBoolean || s.fValue->fBoolean;
                    if (s.fValue->fBoolean != fMethod.fBooleanResult)
                        throw fe_Refusal{fMethod.fBooleanResult ? "a number assigned to a Boolean result"
                                                                : "a Boolean where a number is expected"};
                    ExpectEnd(line);
                    break;
                }
                case tk_Method:
                    s.fKind = Stmt::Kind::kEvaluate;
                    s.fValue = CallOf(line.Next(), line);
                    ExpectEnd(line);
                    break;
                case tk_Command: {
                    Type element = Type::kReal;
                    bool booleans = false;
                    if (fe_DeclaredType(fe_I16(first + 2)) != 0) {
                        // A declaration makes no code, but for the locals
                        // pointers point to and dates.
                        Declare(line, outBody);
                        continue;
                    }
                    fe_Line probe = line;
                    (void)probe.Next();
                    const bool handed = probe.Next()[0] == tk_OpenParen &&
                                        (probe.Peek()[0] == tk_Variable || probe.Peek()[0] == tk_Interprocess);
                    if (fe_ArrayDeclaration(fe_I16(first + 2), element, booleans) && !handed) {
                        if (probe.Peek()[0] == tk_Local && IsBoxed(probe.Peek())) {
                            // An array of the interpreter's locals, made by its
                            // declaration command there, with its sizes.
                            const int16_t command = fe_I16(line.Next() + 2);
                            (void)line.Next();
                            std::vector<std::unique_ptr<Expr>> args;
                            auto handed = std::make_unique<Expr>();
                            handed->fKind = Expr::Kind::kReference;
                            handed->fValue = kHandedBoxed;
                            handed->fName = BoxedName(line.Next());
                            args.push_back(std::move(handed));
                            const uint8_t* next = line.Next();
                            while (next[0] == tk_Comma) {
                                args.push_back(fe_Number(Expression(line)));
                                next = line.Next();
                            }
                            if (next[0] != tk_CloseParen || args.size() > 3)
                                throw fe_Refusal{"an array declaration whose parameters are not closed"};
                            ExpectEnd(line);
                            s.fKind = Stmt::Kind::kEvaluate;
                            s.fValue = Expr::Command(command, std::move(args), false);
                            break;
                        }
                        DeclareArray(line, element, booleans, s);
                        break;
                    }
                    if (fe_I16(first + 2) == kMemberSetCommand) {
                        // (object; name; value)
                        (void)line.Next();
                        if (line.Next()[0] != tk_OpenParen)
                            throw fe_Refusal{"a member set without its object"};
                        s.fKind = Stmt::Kind::kAssignMember;
                        s.fBound = fe_Object(Expression(line));
                        if (line.Next()[0] != tk_Comma)
                            throw fe_Refusal{"a member set without its name"};
                        s.fStep = MemberKey(Expression(line));
                        if (line.Next()[0] != tk_Comma)
                            throw fe_Refusal{"a member set without its value"};
                        s.fValue = Expression(line);
                        if (line.Next()[0] != tk_CloseParen)
                            throw fe_Refusal{"a member set that is not closed"};
                        ExpectEnd(line);
                        break;
                    }
                    s.fKind = Stmt::Kind::kEvaluate;
                    s.fValue = CommandOf(line.Next(), line, true);
                    ExpectEnd(line);
                    break;
                }
                default:
                    throw fe_Refusal{"a statement this compiler does not type yet"};
            }
            outBody.push_back(std::move(s));
            if (fClosedIf) {
                fClosedIf = false;
                return tk_EndIf;
            }
        }
        return tk_End;
    }

    int32_t fLine = 0;
    size_t fClosingLine = 0;   // the line of the last ":" or Until met
    // The locals whose members the method reads or sets (upper case).
    std::set<std::string> fMemberLocals;
    // The types that uses of locals typed by default call for (upper
    // case), found by typing the method again.
    std::map<std::string, Type> fHints;
    // The locals held as values of any kind only because their kind (a
    // longint or a real) depends on the way taken (upper case).
    std::set<std::string> fMixedLocals;
    Type HintOf(const std::string& inName) const
    {
        const auto found = fHints.find(inName);
        return found != fHints.end() ? found->second : Type::kReal;
    }
    // The locals typed a number only by default.
    std::set<int32_t> fLooseLocals;
    // The locals a declaration types.
    std::set<int32_t> fDeclaredLocals;
    // The locals that are For counters (upper case), found before the
    // typing.
    std::set<std::string> fCounterLocals;
    // The locals whose characters are read or assigned ($t[[i]]), found
    // before the typing: they stay texts.
    std::set<std::string> fCharacterLocals;
    // The locals that pointers point to (upper case), found before the
    // typing.
    std::set<std::string> fBoxedLocals;
    // The locals of any kind that hold dates.
    std::set<int32_t> fDateLocals;
    // Those of them that hold times.
    std::set<int32_t> fTimeLocals;
    // The name of local inIndex (upper case), empty when none.
    // The locals no declaration types that hold numbers and that every
    // assignment gives a longint, nothing else writing them (no For counts
    // with them, no command is handed them): typed longints, they hold
    // longints as the interpreter's locals would (upper-case names).
    // *outMixed (when given): those of them typed reals that some
    // assignments give longints and others not: the kind they hold depends
    // on the way the code takes, as the interpreter's locals do.
    std::set<std::string> LongintLocals(std::set<std::string>* outMixed = nullptr) const
    {
        std::map<int32_t, bool> assigned;   // by local: only longints so far
        std::set<int32_t> written, someLongint;
        struct Walker {
            std::map<int32_t, bool>& fAssigned;
            std::set<int32_t>& fWritten;
            std::set<int32_t>& fSomeLongint;
            void Of(const Expr& inExpr)
            {
                if (inExpr.fKind == Expr::Kind::kReference && inExpr.fValue == kHandedLocal && inExpr.fLeft &&
                    inExpr.fLeft->fKind == Expr::Kind::kLocal)
                    fWritten.insert(inExpr.fLeft->fValue);
                if (inExpr.fLeft)
                    Of(*inExpr.fLeft);
                if (inExpr.fRight)
                    Of(*inExpr.fRight);
                for (const auto& arg : inExpr.fArgs)
                    if (arg)
                        Of(*arg);
            }
            void Of(const std::vector<Stmt>& inBody)
            {
                for (const Stmt& s : inBody) {
                    if (s.fKind == Stmt::Kind::kAssignLocal && s.fValue) {
                        const Expr& v = *s.fValue;
                        const bool longint = v.fType == Type::kLong && !v.fBoolean && !v.fAnyValue && !v.fLong8;
                        const auto [at, fresh] = fAssigned.emplace(s.fLocal, longint);
                        if (!fresh)
                            at->second = at->second && longint;
                        if (longint)
                            fSomeLongint.insert(s.fLocal);
                    } else if (s.fKind == Stmt::Kind::kFor) {
                        fWritten.insert(s.fLocal);
                    }
                    for (const Expr* e : {s.fValue.get(), s.fBound.get(), s.fStep.get(), s.fIndex2.get()})
                        if (e != nullptr)
                            Of(*e);
                    Of(s.fThen);
                    Of(s.fElse);
                }
            }
        } walker{assigned, written, someLongint};
        walker.Of(fMethod.fBody);
        std::set<std::string> out;
        for (const auto& [name, index] : fLocals) {
            const Type type = fMethod.fLocals[size_t(index)];
            const auto found = assigned.find(index);
            const bool free = written.count(index) == 0 && fBooleanLocals.count(index) == 0 &&
                              fDeclaredLocals.count(index) == 0 && fCounterLocals.count(name) == 0 &&
                              index != fMethod.fResultLocal;
            if ((type == Type::kReal || type == Type::kLong) && found != assigned.end() && found->second && free)
                out.insert(name);
            else if (outMixed != nullptr && type == Type::kReal && found != assigned.end() && !found->second &&
                     someLongint.count(index) != 0 && free && fLooseLocals.count(index) == 0)
                outMixed->insert(name);
        }
        return out;
    }

    // The shape of this typing, less the locals inLeftOut; with inOnly,
    // only of the locals inOnly holds.
    fe_Shape Shape(const std::set<std::string>& inLeftOut, const fe_Shape* inOnly = nullptr) const
    {
        fe_Shape out;
        for (const auto& [name, index] : fLocals)
            if (inLeftOut.count(name) == 0 && (inOnly == nullptr || inOnly->fLocals.count(name) != 0))
                out.fLocals.emplace(name, fMethod.fLocals[size_t(index)]);
        out.fResult = {fAssignedBoolean, fAssignedText, fAssignedObject, fAssignedDate, fAssignedTime, fAssignedAny};
        return out;
    }

    std::string LocalName(int32_t inIndex) const
    {
        for (const auto& [name, index] : fLocals)
            if (index == inIndex)
                return name;
        return std::string();
    }
    // The iterators of the method files' For each: the local (upper case)
    // and the local of any kind each item comes into.
    std::map<std::string, int32_t> fIteratorItems;
    // The statement being typed assigns an iterator its collection, with
    // these bounds (null where not given).
    bool fMadeIterator = false;
    std::unique_ptr<Expr> fIteratorBounds[2];
    // A For each with Until as the method files keep it: its iterator's
    // object local, the local of any kind its items come into, its item's
    // token and the Boolean local saying that the Until's step took an item
    // for the next pass. fUntilLoop: from its first step to its Repeat;
    // fUntilStep: while its Until condition is typed, until its step.
    struct fe_UntilLoop {
        int32_t fKept = 0, fAny = 0, fAgain = 0;
        const uint8_t* fItem = nullptr;
    };
    std::optional<fe_UntilLoop> fUntilLoop, fUntilStep;
    // The statement just typed ended the If around it.
    bool fClosedIf = false;

private:
    const MethodDirectory& fDirectory;
    Method& fMethod;
    std::map<std::string, int32_t> fLocals;
    std::set<int32_t> fBooleanLocals;
    std::set<int16_t> fParametersRead;

public:
    // A Boolean was assigned to $0 (in a method typed with a number result:
    // the typing fails, and the compile types it again Boolean).
    bool fAssignedBoolean = false;
    // A text was assigned to $0 (the compile then types it with a text
    // result).
    bool fAssignedText = false;
    // Likewise for an object.
    bool fAssignedObject = false;
    // A date was.
    bool fAssignedDate = false;
    bool fAssignedTime = false;
    // A value of any kind (what a pointer points to) was.
    bool fAssignedAny = false;
    // Some statement before assigns $0.
    bool fResultAssigned = false;
    // Whether parameter $n (1 or more) of a method, or its result, holds
    // times rather than dates.
    bool HeldAnyParameter(uint32_t inMethod, int16_t inNumber) const
    {
        const auto found = fDirectory.fHeldAnyParameters.find(inMethod);
        return found != fDirectory.fHeldAnyParameters.end() && found->second.count(inNumber) != 0;
    }
    bool TimeParameter(uint32_t inMethod, int16_t inNumber) const
    {
        const auto found = fDirectory.fTimeParameters.find(inMethod);
        return inNumber > 0 && found != fDirectory.fTimeParameters.end() && size_t(inNumber) <= found->second.size() &&
               found->second[size_t(inNumber - 1)];
    }
    bool TimeResult(uint32_t inMethod) const
    {
        const auto found = fDirectory.fTimeResults.find(inMethod);
        return found != fDirectory.fTimeResults.end() && found->second;
    }
    bool IsDeclaredParameter(int16_t inNumber) const { return fDeclaredParameters.count(inNumber) != 0; }
    bool UnsetResult(uint32_t inMethod) const
    {
        const auto found = fDirectory.fUnsetResults.find(inMethod);
        return found != fDirectory.fUnsetResults.end() && found->second;
    }

private:
    std::map<std::string, int32_t> fArrays;
    std::set<int16_t> fDeclaredParameters;

    // An array declaration of one dimension: the local array it names
    // (made when first declared; declared again, with the same element
    // type) and its element count.
    void DeclareArray(fe_Line& ioLine, Type inElement, bool inBooleans, Stmt& outStmt)
    {
        outStmt.fKind = Stmt::Kind::kDeclareArray;
        outStmt.fCommand = fe_I16(ioLine.Next() + 2);
        if (ioLine.Next()[0] != tk_OpenParen)
            throw fe_Refusal{"an array declaration without its array"};
        const uint8_t* t = ioLine.Next();
        if (t[0] != tk_Local)
            throw fe_Refusal{"an array declaration of something other than a local array"};
        const std::string name = fe_Upper(t + 2);
        if (fLocals.count(name) != 0)
            throw fe_Refusal{"an array declaration of " + name + ", which holds a value"};
        const auto found = fArrays.find(name);
        if (found == fArrays.end()) {
            outStmt.fLocal = int32_t(fMethod.fArrays.size());
            fArrays.emplace(name, outStmt.fLocal);
            fMethod.fArrays.push_back(inElement);
            fMethod.fBooleanArrays.resize(fMethod.fArrays.size(), false);
            fMethod.fBooleanArrays.back() = inBooleans;
        } else if (fMethod.fArrays[size_t(found->second)] != inElement || IsBooleanArray(found->second) != inBooleans) {
            throw fe_Refusal{"an array declaration of " + name + " with another element type"};
        } else {
            outStmt.fLocal = found->second;
        }
        if (ioLine.Next()[0] != tk_Comma)
            throw fe_Refusal{"an array declaration without its size"};
        outStmt.fValue = fe_Number(Expression(ioLine));
        const uint8_t* closing = ioLine.Next();
        if (closing[0] == tk_Comma)
            throw fe_Refusal{"an array of two dimensions, which this compiler does not type yet"};
        if (closing[0] != tk_CloseParen)
            throw fe_Refusal{"an array declaration whose parameters are not closed"};
        ExpectEnd(ioLine);
    }

    // For each ($item;container{;start{;end}}) {Until|While (condition)}
    // ... End for each, as the interpreter runs it: an iterator over the
    // collection's elements or the object's property names made between
    // the bounds by the runtime (kept in an object local of the compiler's
    // own), each item coming into a local of any kind and then into the
    // item taken as its type:
    //   kept:=iterator(container;start;end)
    //   came:=next(kept;any)  If (came) $item:=any
    //   While (came {& condition})
    //     ...
    //     came:=next(kept;any)  If (came) $item:=any   (on End for each)
    // With Until, the condition is tested after each pass (twice, as the
    // interpreter tests it: once to stop, once to keep the item):
    //   came:=next(kept;any)
    //   If (came)  $item:=any
    //     Repeat
    //       ...
    //       stop:=condition  keep:=Not(condition)
    //       came:=next(kept;any)  If (came & keep) $item:=any
    //     Until (stop | Not(came))
    void ForEach(const MethodLines& inLines, size_t& ioLine, fe_Line& ioFirst, std::vector<Stmt>& outBody)
    {
        (void)ioFirst.Next();
        if (ioFirst.Next()[0] != tk_OpenParen)
            throw fe_Refusal{"a For each without its parameters"};
        const uint8_t* item = ioFirst.Next();
        if (item[0] != tk_Local)
            throw fe_Refusal{"a For each whose item is not a local variable"};
        if (ArrayIndex(item) >= 0)
            throw fe_Refusal{"a For each whose item is an array"};
        if (ioFirst.Next()[0] != tk_Comma)
            throw fe_Refusal{"a For each without its collection"};
        const int32_t opened = fLine;
        Stmt keep;
        keep.fKind = Stmt::Kind::kIterate;
        keep.fLine = opened;
        keep.fLocal = int32_t(fMethod.fLocals.size());
        fMethod.fLocals.push_back(Type::kObject);
        keep.fValue = Container(Expression(ioFirst));
        const uint8_t* next = ioFirst.Next();
        for (std::unique_ptr<Expr>* bound : {&keep.fBound, &keep.fStep}) {
            if (next[0] != tk_Comma)
                break;
            *bound = fe_Number(Expression(ioFirst));
            next = ioFirst.Next();
        }
        if (next[0] != tk_CloseParen)
            throw fe_Refusal{"the parameters of For each are not closed"};
        const uint8_t form = ioFirst.Peek()[0];
        if (form == tk_Until || form == tk_While)
            (void)ioFirst.Next();
        const fe_Line condition = ioFirst;
        if (form == tk_Until || form == tk_While)
            (void)fe_Boolean(Expression(ioFirst));   // typed here, built where it is tested
        ExpectEnd(ioFirst);
        const int32_t kept = keep.fLocal, any = AnyLocal();
        outBody.push_back(std::move(keep));
        if (form == tk_Until) {
            // The item is typed before the statements that use it.
            const int32_t came = BooleanLocal(), stop = BooleanLocal(), keepItem = BooleanLocal();
            outBody.push_back(AssignBoolean(came, NextItem(kept, any), opened));
            Stmt first_ = TakeItem(BooleanOf(came), item, any, opened);
            Stmt repeat;
            repeat.fKind = Stmt::Kind::kRepeat;
            repeat.fLine = opened;
            if (Block(inLines, ioLine, repeat.fThen) != tk_EndForEach) {
                fLine = opened;
                throw fe_Refusal{"a For each without its End for each"};
            }
            const int32_t closed = fLine;
            fLine = opened;
            fe_Line first = condition, second = condition;
            repeat.fThen.push_back(AssignBoolean(stop, fe_Boolean(Expression(first)), closed));
            repeat.fThen.push_back(AssignBoolean(
                keepItem, Expr::Binary(Expr::Op::kEqual, fe_Boolean(Expression(second)), Expr::Const(0)), closed));
            repeat.fThen.push_back(AssignBoolean(came, NextItem(kept, any), closed));
            repeat.fThen.push_back(
                TakeItem(Expr::Binary(Expr::Op::kAnd, BooleanOf(came), BooleanOf(keepItem)), item, any, closed));
            repeat.fEndLine = closed;
            repeat.fValue = Expr::Binary(Expr::Op::kOr, BooleanOf(stop),
                                         Expr::Binary(Expr::Op::kEqual, BooleanOf(came), Expr::Const(0)));
            first_.fThen.push_back(std::move(repeat));
            outBody.push_back(std::move(first_));
            fLine = closed;
            return;
        }
        Stmt loop;
        const int32_t came = BooleanLocal();
        outBody.push_back(AssignBoolean(came, NextItem(kept, any), opened));
        outBody.push_back(TakeItem(BooleanOf(came), item, any, opened));
        loop.fKind = Stmt::Kind::kWhile;
        loop.fLine = opened;
        if (Block(inLines, ioLine, loop.fThen) != tk_EndForEach) {
            fLine = opened;
            throw fe_Refusal{"a For each without its End for each"};
        }
        const int32_t closed = fLine;
        fLine = opened;
        if (form == tk_While) {
            fe_Line tested = condition;
            loop.fValue = Expr::Binary(Expr::Op::kAnd, BooleanOf(came), fe_Boolean(Expression(tested)));
        } else {
            loop.fValue = BooleanOf(came);
        }
        fLine = closed;
        loop.fThen.push_back(AssignBoolean(came, NextItem(kept, any), closed));
        loop.fThen.push_back(TakeItem(BooleanOf(came), item, any, closed));
        outBody.push_back(std::move(loop));
    }

    // An operator with a date on one side (inOp, of the token's operator
    // code inCode): applied by the runtime as the interpreter applies it. A
    // date plus or minus a number is a date, the difference of two dates a
    // number, a comparison a Boolean; the other side is a date, a number or
    // a value of any kind.
    static std::unique_ptr<Expr> DateOperation(Expr::Op inOp, uint8_t inCode, std::unique_ptr<Expr> inLeft,
                                               std::unique_ptr<Expr> inRight)
    {
        const bool comparison = inOp >= Expr::Op::kLess;
        if (!comparison && inOp != Expr::Op::kAdd && inOp != Expr::Op::kSub)
            throw fe_Refusal{"a date or a time with an operator other than +, - and the comparisons"};
        if ((inLeft->fDate && inRight->fDate && inLeft->fTime != inRight->fTime))
            throw fe_Refusal{"a date with a time"};
        // Times: two of them added or subtracted give a time, a time and a
        // number a number (seconds), as the interpreter's operators give.
        const bool times = inLeft->fTime || inRight->fTime;
        for (const auto* side : {&inLeft, &inRight}) {
            const Expr& e = **side;
            if (!e.fDate && !e.fAnyValue && (e.fBoolean || (e.fType != Type::kReal && e.fType != Type::kLong)))
                throw fe_Refusal{inLeft->fTime || inRight->fTime
                                     ? "a time with a value that is neither a time nor a number"
                                     : "a date with a value that is neither a date nor a number"};
        }
        const bool dates = inLeft->fDate && inRight->fDate;
        if (inOp == Expr::Op::kAdd && dates && !times)
            throw fe_Refusal{"two dates added"};
        auto operation = std::make_unique<Expr>();
        operation->fKind = Expr::Kind::kAnyOperation;
        operation->fOp = inOp;
        operation->fValue = inCode;
        operation->fAnyValue = true;
        operation->fType = Type::kReal;
        operation->fLeft = std::move(inLeft);
        operation->fRight = std::move(inRight);
        if (comparison)
            return fe_Boolean(std::move(operation));
        if (times && dates) {
            operation->fDate = true;
            operation->fTime = true;
            return operation;
        }
        if (dates || times)
            return fe_Number(std::move(operation));
        operation->fDate = true;
        return operation;
    }

    // What a For each goes over: an object or collection, or a value whose
    // kind is known only when the code runs, which the runtime's iterator
    // takes or refuses as the interpreter's does.
    static std::unique_ptr<Expr> Container(std::unique_ptr<Expr> inExpr)
    {
        return inExpr->fAnyValue ? std::move(inExpr) : fe_Object(std::move(inExpr));
    }

    // A local of any kind of the compiler's own.
    int32_t AnyLocal()
    {
        fMethod.fLocals.push_back(Type::kAny);
        return int32_t(fMethod.fLocals.size()) - 1;
    }
    // A Boolean local of the compiler's own.
    int32_t BooleanLocal()
    {
        fMethod.fLocals.push_back(Type::kLong);
        const auto index = int32_t(fMethod.fLocals.size()) - 1;
        fBooleanLocals.insert(index);
        return index;
    }
    static std::unique_ptr<Expr> BooleanOf(int32_t inLocal)
    {
        auto local = Expr::Local(inLocal, Type::kLong);
        local->fBoolean = true;
        return local;
    }
    static Stmt AssignBoolean(int32_t inLocal, std::unique_ptr<Expr> inValue, int32_t inLine)
    {
        Stmt s;
        s.fKind = Stmt::Kind::kAssignLocal;
        s.fLine = inLine;
        s.fLocal = inLocal;
        s.fValue = std::move(inValue);
        return s;
    }
    // Whether the iterator in the object local inKept gave its next item
    // (into the local of any kind inAny), as a Boolean.
    static std::unique_ptr<Expr> NextItem(int32_t inKept, int32_t inAny)
    {
        auto next = std::make_unique<Expr>();
        next->fKind = Expr::Kind::kNextItem;
        next->fType = Type::kLong;
        next->fBoolean = true;
        next->fValue = inKept;
        next->fMethod = uint32_t(inAny);
        return next;
    }

    // If (inWhen) $item:=any, the item taken as the type of its uses (one
    // that nothing types holds it as it is).
    Stmt TakeItem(std::unique_ptr<Expr> inWhen, const uint8_t* inItem, int32_t inAny, int32_t inLine)
    {
        if (inItem[0] != tk_Local)
            throw fe_Refusal{"a For each whose item is not a local variable"};
        if (ArrayIndex(inItem) >= 0)
            throw fe_Refusal{"a For each whose item is an array"};
        const int32_t itemLocal = LocalIndex(inItem, false, Type::kReal, true);
        if (fLooseLocals.count(itemLocal) != 0 && fMethod.fLocals[size_t(itemLocal)] == Type::kReal) {
            // Nothing types the item: it holds each element as it is.
            fLooseLocals.erase(itemLocal);
            fMethod.fLocals[size_t(itemLocal)] = Type::kAny;
        }
        const Type itemType = fMethod.fLocals[size_t(itemLocal)];
        const bool itemBoolean = fBooleanLocals.count(itemLocal) != 0;
        auto element = fe_AnyLocal(inAny, false, false);
        Stmt take;
        take.fKind = Stmt::Kind::kAssignLocal;
        take.fLine = inLine;
        take.fLocal = itemLocal;
        take.fValue = itemType == Type::kAny      ? std::move(element)
                      : itemType == Type::kText   ? fe_Text(std::move(element))
                      : itemType == Type::kObject ? fe_Object(std::move(element))
                      : itemBoolean               ? fe_Boolean(std::move(element))
                                                  : fe_Number(std::move(element));
        Stmt when;
        when.fKind = Stmt::Kind::kIf;
        when.fLine = inLine;
        when.fValue = std::move(inWhen);
        when.fThen.push_back(std::move(take));
        return when;
    }

    // next element(iterator;$item{;flag}) from its command token (read
    // already when inRead): the iterator's object local (its items' local
    // of any kind in outAny), the item's token and the flag (null when not
    // given).
    int32_t NextElementCall(fe_Line& ioLine, int32_t& outAny, const uint8_t*& outItem, std::unique_ptr<Expr>& outFlag,
                            bool inRead = false)
    {
        if (!inRead)
            (void)ioLine.Next();
        if (ioLine.Next()[0] != tk_OpenParen)
            throw fe_Refusal{"a For each without its parameters"};
        const uint8_t* iterator = ioLine.Next();
        const auto found = iterator[0] == tk_Local ? fIteratorItems.find(fe_Upper(iterator + 2)) : fIteratorItems.end();
        if (found == fIteratorItems.end())
            throw fe_Refusal{"a For each step of something other than its own iterator"};
        if (ioLine.Next()[0] != tk_Comma)
            throw fe_Refusal{"a For each without its item"};
        outItem = ioLine.Next();
        if (outItem[0] != tk_Local)
            throw fe_Refusal{"a For each whose item is not a local variable"};
        const uint8_t* closing = ioLine.Next();
        if (closing[0] == tk_Comma) {
            outFlag = fe_Boolean(Expression(ioLine));
            closing = ioLine.Next();
        }
        if (closing[0] != tk_CloseParen)
            throw fe_Refusal{"the parameters of For each are not closed"};
        outAny = found->second;
        return fLocals.at(found->first);
    }

    // While (next element(iterator;$item){ & condition}): the loop the
    // method files keep a For each as (the iterator a local made on the
    // line before), over its items as For each goes: the first item taken
    // into outBody before the loop, each next one into outNext at the end
    // of its passes.
    void NextElementLoop(fe_Line& ioLine, std::vector<Stmt>& outBody, Stmt& outLoop, std::vector<Stmt>& outNext)
    {
        int32_t any = 0;
        const uint8_t* item = nullptr;
        std::unique_ptr<Expr> flag;
        const int32_t kept = NextElementCall(ioLine, any, item, flag);
        if (flag)
            throw fe_Refusal{"a For each step whose flag this compiler does not read"};
        const int32_t came = BooleanLocal();
        outBody.push_back(AssignBoolean(came, NextItem(kept, any), fLine));
        outBody.push_back(TakeItem(BooleanOf(came), item, any, fLine));
        outLoop.fKind = Stmt::Kind::kWhile;
        outLoop.fLine = fLine;
        const uint8_t* after = ioLine.Peek();
        if (after[0] == tk_Operation && after[2] == op_And) {
            // The While condition of a For each, tested with each item.
            (void)ioLine.Next();
            outLoop.fValue = Expr::Binary(Expr::Op::kAnd, BooleanOf(came), fe_Boolean(Expression(ioLine)));
        } else {
            outLoop.fValue = BooleanOf(came);
        }
        if (ioLine.Next()[0] != tk_CloseParen)
            throw fe_Refusal{"the parameters of For each are not closed"};
        ExpectEnd(ioLine);
        outNext.push_back(AssignBoolean(came, NextItem(kept, any), fLine));
        outNext.push_back(TakeItem(BooleanOf(came), item, any, fLine));
    }

    // The declaration of a date or time local, held as a value of any kind:
    // the empty date or time unless it holds one already, as the
    // declaration leaves it. A local used before with another type (a time
    // for a date, a date for a time) is refused.
    Stmt DeclareDateOrTimeLocal(const uint8_t* inToken, int32_t inLine, bool inTime)
    {
        const std::string name = fe_Upper(inToken + 2);
        const auto found = fLocals.find(name);
        if (found != fLocals.end()) {
            const bool isDate = fDateLocals.count(found->second) != 0;
            const bool isTime = fTimeLocals.count(found->second) != 0;
            if (fMethod.fLocals[size_t(found->second)] != Type::kAny || (inTime ? isDate && !isTime : isTime))
                throw fe_Refusal{"a declaration of " + name + " after a use of another type"};
        }
        Stmt empty;
        empty.fKind = Stmt::Kind::kAssignLocal;
        empty.fLine = inLine;
        empty.fLocal = found != fLocals.end() ? found->second : LocalIndex(inToken, false, Type::kAny);
        empty.fCommand = inTime ? kUnlessTime : kUnlessDate;
        auto value = std::make_unique<Expr>();
        value->fKind = Expr::Kind::kDateConst;
        value->fAnyValue = true;
        value->fDate = true;
        value->fTime = inTime;
        value->fType = Type::kReal;
        value->fName.assign(inTime ? 4 : 6, '\0');
        empty.fValue = std::move(value);
        fDateLocals.insert(empty.fLocal);
        if (inTime)
            fTimeLocals.insert(empty.fLocal);
        return empty;
    }

    // A declaration ("Declare longint", "Declare real", "Declare boolean"):
    // the locals and parameters it names take its type. A local or
    // parameter used before with another type is refused, since its uses
    // so far were typed otherwise.
    void Declare(fe_Line& ioLine, std::vector<Stmt>& outBody)
    {
        const int16_t command = fe_I16(ioLine.Next() + 2);
        std::vector<std::unique_ptr<Expr>> boxed;
        const uint8_t declared = fe_DeclaredType(command);
        const int32_t line = fLine;
        const bool boolean = declared == kDeclaredBoolean;
        const Type type = declared == kDeclaredReal      ? Type::kReal
                          : declared == kDeclaredText    ? Type::kText
                          : declared == kDeclaredObject  ? Type::kObject
                          : declared == kDeclaredPointer ? Type::kPointer
                                                         : Type::kLong;
        if (ioLine.Next()[0] != tk_OpenParen)
            throw fe_Refusal{"a declaration without its variables"};
        for (;;) {
            const uint8_t* t = ioLine.Next();
            if (t[0] == tk_Local && IsBoxed(t)) {
                // Declared by the declaration's own command, run by the
                // runtime on the interpreter's local.
                auto handed = std::make_unique<Expr>();
                handed->fKind = Expr::Kind::kReference;
                handed->fValue = kHandedBoxed;
                handed->fName = BoxedLocal(t)->fName;
                boxed.push_back(std::move(handed));
            } else if (t[0] == tk_Local && declared == kDeclaredTime) {
                outBody.push_back(DeclareDateOrTimeLocal(t, line, true));
            } else if (declared == kDeclaredTime && t[0] == tk_Parameter) {
                // Time parameters are known before the typing
                // (ScanDeclaredTimes), their callers' too.
                const int16_t n = fe_I16(t + 2);
                if (n <= 0 || n > int32_t(fMethod.fParameters.size()))
                    throw fe_Refusal{"a time declaration of a parameter the method does not use, or of its result"};
                if (fMethod.fParameters[size_t(n - 1)] != Type::kAny || !TimeParameter(fMethod.fNumber, n))
                    throw fe_Refusal{"a time parameter its callers do not know of"};
                const auto copy = fDateParameterLocals.find(n);
                if (copy == fDateParameterLocals.end())
                    throw fe_Refusal{"a time parameter without its copy"};
                fDeclaredParameters.insert(n);
                // What the caller passed becomes a time, as the interpreter
                // redefines the parameter.
                Stmt redefine;
                redefine.fKind = Stmt::Kind::kRedefineLocal;
                redefine.fLine = line;
                redefine.fLocal = copy->second;
                redefine.fCommand = kTimeValueKind;
                outBody.push_back(std::move(redefine));
            } else if (declared == kDeclaredTime) {
                throw fe_Refusal{"a time declaration of something other than locals and parameters"};
            } else if (t[0] == tk_Local && declared == kDeclaredDate) {
                outBody.push_back(DeclareDateOrTimeLocal(t, line, false));
            } else if (declared == kDeclaredDate && t[0] == tk_Parameter) {
                // Its callers pass dates once the method is typed so.
                const int16_t n = fe_I16(t + 2);
                if (n <= 0 || n > int32_t(fMethod.fParameters.size()))
                    throw fe_Refusal{"a declaration of a parameter the method does not use"};
                if (TimeParameter(fMethod.fNumber, n))
                    throw fe_Refusal{"a date declaration of a parameter declared a time"};
                if (fMethod.fParameters[size_t(n - 1)] != Type::kAny)
                    throw fe_Refusal{
                        "a date parameter its callers do not know of", n, false, -1, Type::kReal, false, true};
                fDeclaredParameters.insert(n);
                // What an interpreted caller passed (a text, a number)
                // becomes a date, as the interpreter redefines the
                // parameter; a date stays as it is.
                if (const auto copy = fDateParameterLocals.find(n); copy != fDateParameterLocals.end()) {
                    Stmt redefine;
                    redefine.fKind = Stmt::Kind::kRedefineLocal;
                    redefine.fLine = line;
                    redefine.fLocal = copy->second;
                    redefine.fCommand = kDateValueKind;
                    outBody.push_back(std::move(redefine));
                }
            } else if (declared == kDeclaredDate) {
                throw fe_Refusal{"a date declaration of something other than locals and parameters"};
            } else if (t[0] == tk_Local) {
                const std::string name = fe_Upper(t + 2);
                const auto found = fLocals.find(name);
                if (found == fLocals.end()) {
                    fDeclaredLocals.insert(LocalIndex(t, boolean, type));
                } else if (fMethod.fLocals[size_t(found->second)] != type ||
                           (fBooleanLocals.count(found->second) != 0) != boolean) {
                    throw fe_Refusal{"a declaration of " + name + " after a use of another type"};
                }
            } else if (t[0] == tk_Parameter) {
                const int16_t n = fe_I16(t + 2);
                if (n < 0 || n > int32_t(fMethod.fParameters.size()))
                    throw fe_Refusal{"a declaration of a parameter the method does not use"};
                if (n > 0 &&
                    ((type != Type::kPointer && type != Type::kObject) || fMethod.fParameters[size_t(n - 1)] == type))
                    fDeclaredParameters.insert(n);
                if (n == 0) {
                    // The result declared a number is that number's empty
                    // value from here on, unless something was assigned to
                    // it before (converted then, as every assignment is).
                    if (!boolean && (type == Type::kLong || type == Type::kReal) && !fResultAssigned &&
                        fMethod.fHasResult) {
                        Stmt empty;
                        empty.fKind = Stmt::Kind::kAssignResult;
                        empty.fLine = line;
                        empty.fValue = Expr::Const(0);
                        outBody.push_back(std::move(empty));
                    }
                } else if (type == Type::kPointer) {
                    // Its callers pass pointers once the method is typed so.
                    if (fMethod.fParameters[size_t(n - 1)] != Type::kPointer)
                        throw fe_Refusal{
                            "a pointer parameter its callers do not know of", n, false, -1, Type::kReal, true};
                } else if (type == Type::kObject) {
                    // Its callers pass objects once the method is typed so.
                    if (fMethod.fParameters[size_t(n - 1)] != Type::kObject)
                        throw fe_Refusal{"an object parameter its callers do not know of", n, true};
                } else if (type == Type::kText) {
                    // Text parameters are known before the typing
                    // (ScanDeclaredTexts), their callers' too.
                    if (fMethod.fParameters[size_t(n - 1)] != Type::kText)
                        throw fe_Refusal{"a text parameter its callers do not know of"};
                } else if (boolean) {
                    // Boolean parameters are known before the typing
                    // (ScanDeclaredBooleans), their callers' too.
                    if (size_t(n) > fMethod.fBooleanParameters.size() || !fMethod.fBooleanParameters[size_t(n - 1)])
                        throw fe_Refusal{"a Boolean parameter its callers do not know of"};
                    fMethod.fParameters[size_t(n - 1)] = Type::kLong;
                } else {
                    const bool wasBoolean =
                        size_t(n) <= fMethod.fBooleanParameters.size() && fMethod.fBooleanParameters[size_t(n - 1)];
                    if (wasBoolean || fMethod.fParameters[size_t(n - 1)] == Type::kText ||
                        (fParametersRead.count(n) != 0 && fMethod.fParameters[size_t(n - 1)] != type))
                        throw fe_Refusal{"a declaration of $" + std::to_string(n) + " after a use of another type"};
                    fMethod.fParameters[size_t(n - 1)] = type;
                }
            } else {
                throw fe_Refusal{"a declaration of something other than locals and parameters"};
            }
            const uint8_t* separator = ioLine.Next();
            if (separator[0] == tk_CloseParen)
                break;
            if (separator[0] != tk_Comma)
                throw fe_Refusal{"a declaration whose variables are not closed"};
        }
        ExpectEnd(ioLine);
        if (boxed.empty())
            return;
        Stmt run;
        run.fKind = Stmt::Kind::kEvaluate;
        run.fLine = line;
        run.fValue = Expr::Command(command, std::move(boxed), false);
        outBody.push_back(std::move(run));
    }
};

}   // namespace

bool ReadPackedMethod(const uint8_t* inData, size_t inSize, MethodLines& outLines, std::string& outError)
{
    outLines = MethodLines();
    if (inData == nullptr || inSize < kPackedHeader) {
        outError = "the method's tokens are too short";
        return false;
    }
    const int16_t negativeCount = fe_I16(inData + 8);
    if (negativeCount > 0) {
        outError = "the method's tokens are in a form this compiler does not read";
        return false;
    }
    size_t at = kPackedHeader;
    for (int32_t line = 0; line < -int32_t(negativeCount); ++line) {
        if (inSize - at < kLineHeader + 2) {
            outError = "line " + std::to_string(line + 1) + " passes the method's tokens";
            return false;
        }
        const int16_t size = fe_I16(inData + at);
        const int16_t length = fe_I16(inData + at + 4);
        if (size < int16_t(kLineHeader) || length < 0 || size_t(length) + kLineHeader != size_t(size) ||
            size_t(size) + 2 > inSize - at) {
            outError = "line " + std::to_string(line + 1) + " passes the method's tokens";
            return false;
        }
        const uint8_t* tokens = inData + at + kLineHeader;
        // Statements of one line are apart by an empty error-text token.
        size_t from = 0, t = 0;
        while (t < size_t(length)) {
            const size_t tokenSize = fe_TokenSize(tokens + t, size_t(length) - t);
            if (tokenSize == 0)
                break;
            if (tokens[t] == tk_ErrorText && tokenSize == 6 && tokens[t + 4] == 0) {
                outLines.fLines.emplace_back(tokens + from, tokens + t);
                outLines.fNumbers.push_back(line + 1);
                from = t + tokenSize;
            }
            t += tokenSize;
        }
        outLines.fLines.emplace_back(tokens + from, tokens + length);
        outLines.fNumbers.push_back(line + 1);
        at += size_t(size) + 2;
    }
    return true;
}

void ScanSignature(const MethodLines& inLines, uint16_t& outParameters, bool& outResult)
{
    outParameters = 0;
    outResult = false;
    for (const std::vector<uint8_t>& tokens : inLines.fLines) {
        size_t at = 0;
        bool first = true, numberDeclaration = false;
        while (at < tokens.size()) {
            const size_t size = fe_TokenSize(tokens.data() + at, tokens.size() - at);
            if (size == 0)
                break;
            if (first && tokens[at] == tk_Command) {
                const uint8_t kind = fe_DeclaredType(fe_I16(tokens.data() + at + 2));
                numberDeclaration = kind == kDeclaredLongint || kind == kDeclaredReal;
            }
            if (tokens[at] == tk_Parameter) {
                const int16_t n = fe_I16(tokens.data() + at + 2);
                if (n == 0 && (first || numberDeclaration))
                    outResult = true;
                else if (n > 0 && uint16_t(n) > outParameters)
                    outParameters = uint16_t(n);
            }
            if (tokens[at] != tk_Comment)
                first = false;
            at += size;
        }
    }
}

namespace {

// The parameters named by the declarations of one kind.
std::vector<bool> fe_ScanDeclared(const MethodLines& inLines, uint16_t inParameters, uint8_t inDeclared)
{
    std::vector<bool> booleans(inParameters, false);
    for (const std::vector<uint8_t>& tokens : inLines.fLines) {
        size_t at = 0;
        bool declaration = false, first = true;
        while (at < tokens.size()) {
            const size_t size = fe_TokenSize(tokens.data() + at, tokens.size() - at);
            if (size == 0)
                break;
            const uint8_t* t = tokens.data() + at;
            if (first && t[0] != tk_Comment) {
                declaration = t[0] == tk_Command && fe_DeclaredType(fe_I16(t + 2)) == inDeclared;
                first = false;
            } else if (declaration && t[0] == tk_Parameter) {
                const int16_t n = fe_I16(t + 2);
                if (n >= 1 && n <= int32_t(inParameters))
                    booleans[size_t(n - 1)] = true;
            }
            at += size;
        }
    }
    return booleans;
}

}   // namespace

Type ScanDeclaredResult(const MethodLines& inLines)
{
    Type declared = Type::kAny;
    for (const std::vector<uint8_t>& tokens : inLines.fLines) {
        size_t at = 0;
        uint8_t kind = 0;
        bool first = true;
        while (at < tokens.size()) {
            const size_t size = fe_TokenSize(tokens.data() + at, tokens.size() - at);
            if (size == 0)
                break;
            const uint8_t* t = tokens.data() + at;
            if (first && t[0] != tk_Comment) {
                kind = t[0] == tk_Command ? fe_DeclaredType(fe_I16(t + 2)) : 0;
                first = false;
            } else if (kind != 0 && t[0] == tk_Parameter && fe_I16(t + 2) == 0) {
                declared = kind == kDeclaredLongint ? Type::kLong : kind == kDeclaredReal ? Type::kReal : Type::kAny;
            }
            at += size;
        }
    }
    return declared;
}

namespace {

bool fe_AssignsResult(const std::vector<Stmt>& inBody)
{
    for (const Stmt& s : inBody) {
        if (s.fKind == Stmt::Kind::kAssignResult)
            return true;
        if (s.fKind == Stmt::Kind::kIf && fe_AssignsResult(s.fThen) && fe_AssignsResult(s.fElse))
            return true;
        if (s.fKind == Stmt::Kind::kRepeat && fe_AssignsResult(s.fThen))
            return true;
    }
    return false;
}

}   // namespace

bool ResultMayStayUnset(const Method& inMethod) { return inMethod.fHasResult && !fe_AssignsResult(inMethod.fBody); }

std::vector<bool> ScanDeclaredBooleans(const MethodLines& inLines, uint16_t inParameters)
{
    return fe_ScanDeclared(inLines, inParameters, kDeclaredBoolean);
}

std::vector<bool> ScanDeclaredTexts(const MethodLines& inLines, uint16_t inParameters)
{
    return fe_ScanDeclared(inLines, inParameters, kDeclaredText);
}

std::vector<bool> ScanDeclaredTimes(const MethodLines& inLines, uint16_t inParameters)
{
    return fe_ScanDeclared(inLines, inParameters, kDeclaredTime);
}

std::vector<bool> ScanDeclaredParameters(const MethodLines& inLines, uint16_t inParameters)
{
    std::vector<bool> declared(inParameters, false);
    for (uint8_t kind = kDeclaredLongint; kind <= kDeclaredTime; ++kind) {
        const std::vector<bool> ofKind = fe_ScanDeclared(inLines, inParameters, kind);
        for (size_t p = 0; p < declared.size(); ++p)
            declared[p] = declared[p] || ofKind[p];
    }
    return declared;
}

bool TypeMethod(const MethodLines& inLines, const MethodDirectory& inDirectory, Method& ioMethod, int32_t& outLine,
                std::string& outError, bool* outAssignedBoolean, bool* outAssignedText, int16_t* outTextParameter,
                Type* outParameterType, bool* outAssignedObject, bool* outAssignedDate, bool* outAssignedTime,
                bool* outCharacterParameter, bool* outAssignedAny, std::pair<uint32_t, int16_t>* outDateArgument)
{
    if (outTextParameter != nullptr)
        *outTextParameter = 0;
    if (outDateArgument != nullptr)
        *outDateArgument = {0, 0};
    if (outCharacterParameter != nullptr)
        *outCharacterParameter = false;
    // A local that a use types otherwise than its default makes the
    // method typed again with that local so typed, from what it was given.
    const std::vector<Type> parameters = ioMethod.fParameters, locals = ioMethod.fLocals, arrays = ioMethod.fArrays;
    const std::vector<bool> booleanParameters = ioMethod.fBooleanParameters, booleanArrays = ioMethod.fBooleanArrays;
    const int32_t resultLocal = ioMethod.fResultLocal;
    ioMethod.fDeclaredResult = ioMethod.fHasResult ? ScanDeclaredResult(inLines) : Type::kAny;
    std::map<std::string, Type> hints;
    // The locals typed longints since every assignment gives them one
    // (fe_Typer::LongintLocals), found by typing again until no more come;
    // dropped all together if typing them so fails.
    std::set<std::string> longints, notLongints;
    bool withLongints = true;
    // The locals whose kind depends on the way taken (LongintLocals'
    // outMixed), held as values of any kind; dropped all together if
    // typing them so fails.
    std::set<std::string> mixed;
    bool withMixed = true;
    fe_Shape plainShape;
    for (size_t attempt = 0;; ++attempt) {
        ioMethod.fParameters = parameters;
        ioMethod.fLocals = locals;
        ioMethod.fArrays = arrays;
        ioMethod.fBooleanParameters = booleanParameters;
        ioMethod.fBooleanArrays = booleanArrays;
        ioMethod.fResultLocal = resultLocal;
        ioMethod.fBody.clear();
        fe_Typer typer(inDirectory, ioMethod);
        typer.fHints = hints;
        for (const std::string& name : longints)
            typer.fHints.emplace(name, Type::kLong);
        for (const std::string& name : mixed)
            typer.fHints.emplace(name, Type::kAny);
        typer.fMixedLocals = mixed;
        for (const std::vector<uint8_t>& tokens : inLines.fLines) {
            // The locals followed by a member, or first in a member's read,
            // set or function call.
            size_t at = 0;
            const uint8_t* previous = nullptr;
            const uint8_t* beforePrevious = nullptr;
            while (at < tokens.size()) {
                const size_t size = fe_TokenSize(tokens.data() + at, tokens.size() - at);
                if (size == 0)
                    break;
                const uint8_t* t = tokens.data() + at;
                if (t[0] == tk_Member && previous != nullptr && previous[0] == tk_Local)
                    typer.fMemberLocals.insert(fe_Upper(previous + 2));
                if (t[0] == tk_Local && previous != nullptr && previous[0] == tk_Pointer)
                    typer.fBoxedLocals.insert(fe_Upper(t + 2));
                if (t[0] == tk_Local && previous != nullptr && previous[0] == tk_OpenParen &&
                    beforePrevious != nullptr && beforePrevious[0] == tk_For)
                    typer.fCounterLocals.insert(fe_Upper(t + 2));
                if (t[0] == tk_LeftString && previous != nullptr && previous[0] == tk_Local)
                    typer.fCharacterLocals.insert(fe_Upper(previous + 2));
                // A local array of two dimensions lives among the
                // interpreter's locals too.
                if (t[0] == tk_Local && previous != nullptr && previous[0] == tk_OpenParen &&
                    beforePrevious != nullptr && beforePrevious[0] == tk_Command &&
                    fe_CountsTwoDimensions(tokens, at + size, fe_I16(beforePrevious + 2)))
                    typer.fBoxedLocals.insert(fe_Upper(t + 2));
                if (t[0] == tk_Local && previous != nullptr && previous[0] == tk_OpenParen &&
                    beforePrevious != nullptr && beforePrevious[0] == tk_Command) {
                    const int16_t command = fe_I16(beforePrevious + 2);
                    if (command == kMemberGetCommand || command == kMemberSetCommand || command == kMemberCallCommand ||
                        command == kMemberCallStatementCommand || command == kMemberSetTextCommand)
                        typer.fMemberLocals.insert(fe_Upper(t + 2));
                }
                if (t[0] != tk_Comment) {
                    beforePrevious = previous;
                    previous = t;
                }
                at += size;
            }
        }
        // The locals pointers point to live in the interpreter's frame of
        // the method, which the code opens at entry, as it does for the
        // debug log.
        ioMethod.fPointedLocals = !typer.fBoxedLocals.empty();
        ioMethod.fOpensFrame = true;
        // A date parameter is copied at the start into a local of any kind,
        // which its reads read.
        for (size_t p = 0; p < ioMethod.fParameters.size(); ++p) {
            if (ioMethod.fParameters[p] != Type::kAny)
                continue;
            const auto local = int32_t(ioMethod.fLocals.size());
            ioMethod.fLocals.push_back(Type::kAny);
            typer.fDateParameterLocals[int16_t(p + 1)] = local;
            Stmt copy;
            copy.fKind = Stmt::Kind::kAssignLocal;
            copy.fLine = 1;
            copy.fLocal = local;
            copy.fValue = Expr::Param(int32_t(p + 1), Type::kAny);
            copy.fValue->fAnyValue = true;
            copy.fValue->fDate = true;
            ioMethod.fBody.push_back(std::move(copy));
        }
        if (ioMethod.fHasResult) {
            // $0 read back reads a local of the result's type.
            ioMethod.fResultLocal = int32_t(ioMethod.fLocals.size());
            ioMethod.fLocals.push_back(ioMethod.fResult);
        }
        size_t line = 0;
        bool typed = true;
        try {
            const uint8_t closing = typer.Block(inLines, line, ioMethod.fBody);
            if (closing != tk_End) {
                outLine = typer.fLine;
                outError = "a closing keyword without its opening one";
                typed = false;
            }
        } catch (const fe_Refusal& refusal) {
            if (getenv("Z8CDBG"))
                fprintf(stderr, "attempt %zu refusal %s line %d mixed %zu\n", attempt, refusal.fText.c_str(),
                        typer.fLine, mixed.size());
            if (!mixed.empty()) {
                mixed.clear();
                withMixed = false;
                continue;
            }
            if (!longints.empty()) {
                longints.clear();
                withLongints = false;
                continue;
            }
            if (refusal.fLocal >= 0 &&
                (typer.fLooseLocals.count(refusal.fLocal) != 0 ||
                 (refusal.fLocalType == Type::kAny && typer.fDeclaredLocals.count(refusal.fLocal) == 0)) &&
                attempt < inLines.fLines.size()) {
                const std::string name = typer.LocalName(refusal.fLocal);
                if (!name.empty() && hints.count(name) == 0) {
                    hints[name] = refusal.fLocalType;
                    continue;
                }
            }
            outLine = typer.fLine;
            outError = refusal.fText;
            typed = false;
            if (outDateArgument != nullptr && refusal.fCallee != 0)
                *outDateArgument = {refusal.fCallee, refusal.fCalleeParameter};
            // A parameter declared a number stays one.
            if (refusal.fTextParameter > 0 && outTextParameter != nullptr &&
                !typer.IsDeclaredParameter(refusal.fTextParameter)) {
                *outTextParameter = refusal.fTextParameter;
                if (outCharacterParameter != nullptr)
                    *outCharacterParameter = refusal.fCharacterParameter;
                if (outParameterType != nullptr)
                    *outParameterType = refusal.fPointerParameter  ? Type::kPointer
                                        : refusal.fDateParameter   ? Type::kAny
                                        : refusal.fObjectParameter ? Type::kObject
                                                                   : Type::kText;
            }
        }
        if (typed && withLongints) {
            // A local typed a longint that another such local's assignment
            // now gives a real is a real after all; those newly found are
            // typed longints.
            std::set<std::string> foundMixed;
            const std::set<std::string> found = typer.LongintLocals(withMixed ? &foundMixed : nullptr);
            bool changed = false;
            for (auto name = longints.begin(); name != longints.end();) {
                if (found.count(*name) != 0) {
                    ++name;
                    continue;
                }
                notLongints.insert(*name);
                name = longints.erase(name);
                changed = true;
            }
            for (const std::string& name : found)
                if (longints.count(name) == 0 && notLongints.count(name) == 0 && hints.count(name) == 0) {
                    longints.insert(name);
                    changed = true;
                }
            if (changed)
                continue;
            if (withMixed) {
                // Locals held as values of any kind must leave the rest of
                // the method typed as it was (what their operators give
                // goes on as a number), else they stay reals.
                if (mixed.empty()) {
                    plainShape = typer.Shape(mixed);
                } else {
                    fe_Shape expected = plainShape;
                    for (const std::string& name : mixed)
                        expected.fLocals.erase(name);
                    if (getenv("Z8CDBG")) {
                        fprintf(stderr, "mixed attempt %zu:", attempt);
                        for (auto& n : mixed)
                            fprintf(stderr, " %s", n.c_str());
                        fprintf(stderr, " same %d\n", int(typer.Shape(mixed, &plainShape) == expected));
                        for (auto& [n, t] : typer.Shape(mixed).fLocals)
                            fprintf(stderr, "  %s %d\n", n.c_str(), int(t));
                    }
                    if (!(typer.Shape(mixed, &plainShape) == expected)) {
                        mixed.clear();
                        withMixed = false;
                        continue;
                    }
                }
                for (const std::string& name : foundMixed)
                    if (mixed.count(name) == 0 && hints.count(name) == 0 && longints.count(name) == 0) {
                        mixed.insert(name);
                        changed = true;
                    }
                if (changed)
                    continue;
            }
        }
        ioMethod.fHeldParameters.assign(ioMethod.fParameters.size(), false);
        for (size_t p = 0; p < ioMethod.fParameters.size(); ++p)
            ioMethod.fHeldParameters[p] = ioMethod.fParameters[p] == Type::kReal &&
                                          !typer.IsDeclaredParameter(int16_t(p + 1)) &&
                                          (p >= ioMethod.fBooleanParameters.size() || !ioMethod.fBooleanParameters[p]);
        if (outAssignedBoolean != nullptr)
            *outAssignedBoolean = typer.fAssignedBoolean;
        if (outAssignedText != nullptr)
            *outAssignedText = typer.fAssignedText;
        if (outAssignedObject != nullptr)
            *outAssignedObject = typer.fAssignedObject;
        if (outAssignedDate != nullptr)
            *outAssignedDate = typer.fAssignedDate || typer.fAssignedAny;
        if (outAssignedTime != nullptr)
            *outAssignedTime = typer.fAssignedTime;
        if (outAssignedAny != nullptr)
            *outAssignedAny = typer.fAssignedAny && !typer.fAssignedDate;
        return typed;
    }
}

}   // namespace z8c
