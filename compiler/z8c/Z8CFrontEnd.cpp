// The front end of the compiler library: a method's packed tokens read
// into lines (ReadPackedMethod), its signature and declarations scanned,
// and TypeMethod, which runs the typer over its lines; the helpers the
// themed sources share are defined here too.
#include "compiler/z8c/Z8CFrontEnd.h"

#include <cmath>
#include <cstring>
#include <set>

#include "compiler/z8c/detail/Z8CFrontEndPrivate.h"

namespace z8c {

namespace frontend {

// Copies the bytes because a token's number may lie at an odd address, where reading through an
// int16_t pointer is not allowed. The bytes are taken in the machine's order.
int16_t fe_I16(const uint8_t* p)
{
    int16_t v = 0;
    std::memcpy(&v, p, 2);
    return v;
}

// Makes a read of a local whose kind is known at run time. The kReal here is a placeholder:
// fAnyValue is what marks the kind as open, until fe_Taken settles it by the use made of the
// value.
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

// Gives the size in bytes of the token at p, or 0 when it is cut off or of a form not known here.
// Callers step through a line by this size and must stop at 0, else they would stay on the same
// token for ever. Each case checks that the bytes it reads are there, and the last line checks the
// whole token.
size_t fe_TokenSize(const uint8_t* p, size_t inAvailable)
{
    if (inAvailable < 2)
        return 0;
    // A string is a length byte and its characters, filled up to an even size. Length 0 takes 2
    // bytes, length 3 takes 4 and length 4 takes 6.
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
            // The count comes from the data, so it is limited before it enters the size. With a
            // count of 3 the token takes 8 + 6 = 14 bytes.
            if (count < 0 || count > 5)
                return 0;
            size = 8 + 2 * size_t(count);
            break;
        }
        case 9:
        case tk_Method:
        case tk_PluginCommand:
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

// Turns an 80-bit extended real into a double. Its 64-bit significand has an explicit leading bit,
// so the value is the significand times 2 to the power of exponent - 16383 - 63. For 1.0 the
// exponent is 16383 and the significand 2^63, which gives 2^63 * 2^-63 = 1. Values too large for a
// double become infinite and tiny ones zero.
double fe_Real10(const uint8_t* p)
{
    uint64_t significand = 0;
    uint16_t top = 0;
    std::memcpy(&significand, p, 8);
    std::memcpy(&top, p + 8, 2);
    const int exponent = top & 0x7FFF;
    double value = 0;
    // The top exponent means infinity or not a number. The shift drops the explicit leading bit,
    // so just the fraction bits decide between them.
    if (exponent == 0x7FFF)
        value = significand << 1 != 0 ? std::nan("") : HUGE_VAL;
    else if (exponent != 0 || significand != 0)
        value = std::ldexp(double(significand), exponent - 16383 - 63);
    return (top & 0x8000) != 0 ? -value : value;
}

// inName points to the length byte and not to the first character. Just a to z are raised; bytes
// of accented letters stay as they are. The result is the key under which TypeMethod collects
// locals, so every name put into those sets has to pass through here.
std::string fe_Upper(const uint8_t* inName)
{
    std::string name(reinterpret_cast<const char*>(inName + 1), inName[0]);
    for (char& c : name)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return name;
}

// Tells whether a command declares an array of a kind the code holds itself. A Boolean array is
// held as longints with outBoolean set, so a caller must look at both results. On false outType is
// left as it was.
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

// Gives the kind a declaration command declares, or 0 for a command that declares none. The
// scanners below use 0 as their test for a line that is no declaration. A collection counts as an
// object.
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

bool fe_IsObjectType(int16_t inType) { return inType == kObjectType || inType == kCollectionType; }

// Reads a command's parameter table into outTable and returns false when the command takes
// something this compiler cannot pass. The table has a 6-byte header, with the count and the
// result's type, and then entries of 8 bytes numbered from 1. Each entry gives its type, the next
// alternative, the next parameter, a link and flags, with -1 ending a chain. On false outTable may
// be partly filled.
bool fe_NumbersOnly(const std::vector<uint8_t>& inTable, fe_CommandTable& outTable)
{
    outTable = fe_CommandTable();
    if (inTable.size() < 6)
        return false;
    const int16_t count = fe_I16(inTable.data());
    outTable.fResult = fe_I16(inTable.data() + 2);
    // With a count of 3 the table needs 6 + 24 = 30 bytes. From here on, an entry number between 1
    // and count lies inside the table.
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
            // The hops are counted because alternatives that point at each other would never reach
            // -1. Ending in any other way than at -1 leaves the entry with alternatives, which
            // refuses it further down.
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
        // An entry repeats when all three bits of 0x13 are set, its link names the entry itself
        // and no parameter follows. Any other use of these bits is refused below.
        const bool repeatsItself = (flags & 0x13) == 0x13 && link == entry && int8_t(e[3]) == -1;
        const auto referenceOf = [](int16_t inType) -> uint8_t {
            return inType == 21 || inType == 32 ? 1 : inType == 23 ? 2 : inType == 37 ? 3 : inType == 38 ? 4 : 0;
        };
        uint8_t reference = referenceOf(type);
        // A table or field first among alternatives: a call giving one
        // hands it (a call giving another alternative is refused), unless
        // its alternatives are references too ("F | y"): then any of them.
        if (reference != 0 && alternatives) {
            // The kinds as a mask: 1 a field, 2 a table, 4 a variable.
            constexpr uint8_t kMasks[] = {0, 1, 3, 4, 5};
            // The reference number is the index into the masks: 1 takes a field, 2 a field or
            // table, 3 a variable and 4 a field or variable. An entry of kind 2 with an
            // alternative of kind 3 gives 3 | 4 = 7, so any reference will do. With a smaller
            // mask, or an alternative that is no reference, the first entry's own kind stays.
            uint8_t mask = kMasks[reference];
            int alternative = int8_t(e[2]);
            for (int16_t hops = 0; alternative != -1 && hops < count; ++hops) {
                if (alternative < 1 || alternative > count)
                    break;
                const uint8_t* a = inTable.data() + 6 + 8 * size_t(alternative - 1);
                const uint8_t other = referenceOf(fe_I16(a));
                if (other == 0)
                    break;
                mask |= kMasks[other];
                alternative = int8_t(a[2]);
            }
            if (alternative == -1 && mask == 7)
                reference = fe_CommandTable::kAnyReference;
        }
        // A reference is matched by its own kind from here on, so its alternatives no longer
        // refuse it.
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
        // Set anew by each entry, so the last one decides. That is enough, since a repeating entry
        // has nothing after it.
        outTable.fRepeatsLast = repeatsItself;
        // The count of required parameters runs up to the last required one. Required, optional,
        // required gives 3, so the optional one in the middle must be given.
        if (!optional)
            outTable.fRequired = outTable.fTotal;
        entry = int8_t(e[3]);
    }
    return true;
}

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

bool fe_IsBoolean(const Expr& inExpr) { return inExpr.fBoolean; }

// Settles the kind of a value whose kind was open, changing the expression in place and handing it
// back. Clearing fAnyValue matters: from then on fe_Number, fe_Text and the others check it by its
// type like any other expression. Dates are refused, and a 64-bit integer can become a real and
// nothing else.
std::unique_ptr<Expr> fe_Taken(std::unique_ptr<Expr> inExpr, Type inType, bool inBoolean)
{
    if (inExpr->fDate)
        throw fe_Refusal{"a date where another value is expected (this compiler passes dates on only)"};
    if (inExpr->fLong8 && (inType != Type::kReal || inBoolean))
        throw fe_Refusal{"a 64-bit integer where a value other than a number is expected"};
    // The constant's eight bytes are kept in fName. Integers beyond 2^53 may be rounded on
    // becoming a double.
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

// Notes on an expression what its reader wants done if the value is undefined at run time.
// Expressions that cannot be undefined, or whose kind is still open, are left alone. For a text
// parameter, the generator's TextValue tests this mark for kUndefinedOperand and then raises the
// operator's error if the caller did not pass it.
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

// These are the arrays for which fe_ArrayDeclaration returns false. TypeMethod leaves locals
// declared so to the interpreter's frame, so a kind the code learns to hold must move from this
// list to that one.
bool fe_DeclaresOtherKindOfArray(int16_t inCommand)
{
    switch (inCommand) {
        case 220:    // Declare integer array
        case 224:    // Declare date array
        case 279:    // Declare picture array
        case 280:    // Declare pointer array
        case 1221:   // Declare object array
        case 1222:   // Declare blob array
        case 1223:   // Declare time array
            return true;
        default:
            return false;
    }
}

// Finds the local a string array declaration names, which comes after the string length and not
// first. Gives null when the token at inAt is another command, when something else follows the
// length, or when a token cannot be read.
const uint8_t* fe_StringArrayLocal(const std::vector<uint8_t>& inTokens, size_t inAt)
{
    const uint8_t* command = inTokens.data() + inAt;
    if (command[0] != tk_Command || fe_I16(command + 2) != kStringArrayCommand)
        return nullptr;
    // Depth starts at -1 so that the command's own opening parenthesis brings it to 0. A comma
    // inside a call within the length is at depth 1 or more and does not end the length.
    int32_t depth = -1;
    bool afterLength = false;
    for (size_t at = inAt + fe_TokenSize(command, inTokens.size() - inAt); at < inTokens.size();) {
        const size_t size = fe_TokenSize(inTokens.data() + at, inTokens.size() - at);
        if (size == 0)
            return nullptr;
        const uint8_t kind = inTokens[at];
        if (afterLength)
            return kind == tk_Local ? inTokens.data() + at : nullptr;
        if (kind == tk_OpenParen || kind == tk_LeftBracket)
            ++depth;
        else if ((kind == tk_CloseParen || kind == tk_RightBracket) && depth-- == 0)
            return nullptr;
        else if (kind == tk_Comma && depth == 0)
            afterLength = true;
        at += size;
    }
    return nullptr;
}

// inAt is just after the array's name, inside the command's parentheses, so depth 0 is the level
// of its arguments. What follows the name in (name; 3; 4) has two commas and counts as two
// dimensions, while (name; 3) has one. Commas inside nested calls are not counted.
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
    // This test must come first. An open value carries kReal as a placeholder and would otherwise
    // pass as a number without being settled.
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

// Returns a text or throws. The refusals for a parameter or a local held as a real name it,
// because that may be just the default kind: TypeMethod types the method again with the local as a
// text, or reports the parameter to its caller. Other kinds are refused without such a hint.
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

// Decodes UTF-8 strictly and throws on anything malformed. The result counts UTF-16 units, and the
// generator's TextConstant uses that count as the text's length, so a character beyond U+FFFF
// takes two positions.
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
        // The value 9 marks a byte that cannot start a character. The second test catches a
        // character cut off by the end, before its missing bytes are read.
        if (extra == 9 || i + extra >= inCount)
            throw fe_Refusal{"a text constant that is not UTF-8"};
        // The mask keeps the data bits of the first byte: 5, 4 or 3 of them for 1, 2 or 3 bytes
        // more. For E2 82 AC it keeps 2, and the next bytes make 0x82 and then 0x20AC.
        uint32_t code = extra == 0 ? b : b & (0x3F >> extra);
        for (size_t k = 1; k <= extra; ++k) {
            if ((inBytes[i + k] & 0xC0) != 0x80)
                throw fe_Refusal{"a text constant that is not UTF-8"};
            code = (code << 6) | (inBytes[i + k] & 0x3F);
        }
        static constexpr uint32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
        // Refuses a code written in more bytes than it needs, one beyond the last code point, and
        // the surrogate range, which must not appear by itself. C0 80 gives 0, which is below
        // 0x80, and is refused.
        if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            throw fe_Refusal{"a text constant that is not UTF-8"};
        if (code >= 0x10000) {
            // For U+1F600 the rest is 0xF600. Its upper bits, 0x3D, give D83D and its lower ten,
            // 0x200, give DE00.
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

// Works as fe_Text does, except that the refusal of a parameter carries a flag that makes
// TypeMethod report kObject for it instead of kText.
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

// A Boolean has the type kLong and fBoolean set, so a plain longint is refused here: a number is
// not taken as a condition.
std::unique_ptr<Expr> fe_Boolean(std::unique_ptr<Expr> inExpr)
{
    if (inExpr->fAnyValue)
        return fe_Taken(std::move(inExpr), Type::kLong, true);
    if (!fe_IsBoolean(*inExpr))
        throw fe_Refusal{"a condition that is not a comparison"};
    return inExpr;
}

std::unique_ptr<Expr> fe_Condition(std::unique_ptr<Expr> inExpr, bool inLoop)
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

}   // namespace frontend

using namespace frontend;

// Looks at the first token and no further. fe_InterpretedStatement uses it to leave such lines
// alone, since the interpreter cannot run half a block as a statement.
bool frontend::OpensOrClosesBlock(const std::vector<uint8_t>& inTokens)
{
    fe_Line line(inTokens);
    switch (line.Peek()[0]) {
        case tk_If:
        case tk_Else:
        case tk_EndIf:
        case tk_While:
        case tk_EndWhile:
        case tk_Case:
        case tk_Colon:
        case tk_EndCase:
        case tk_For:
        case tk_EndFor:
        case tk_ForEach:
        case tk_EndForEach:
        case tk_Repeat:
        case tk_Until:
            return true;
        default:
            return false;
    }
}

// True when a token of the line calls a plug-in command (a line the
// interpreter runs for compiled code).
bool CallsPluginCommand(const std::vector<uint8_t>& inTokens)
{
    for (size_t at = 0; at < inTokens.size();) {
        const size_t size = fe_TokenSize(inTokens.data() + at, inTokens.size() - at);
        if (size == 0)
            return false;
        if (inTokens[at] == tk_PluginCommand)
            return true;
        at += size;
    }
    return false;
}

// Finds a parameter chosen by an expression, which is stored as a parameter token numbered -1 with
// a left bracket after it. A line that starts with a declaration returns false at once, and so
// does one with a token that cannot be read.
bool ReadsParameterByExpression(const std::vector<uint8_t>& inTokens)
{
    bool first = true;
    for (size_t at = 0; at < inTokens.size();) {
        const size_t size = fe_TokenSize(inTokens.data() + at, inTokens.size() - at);
        if (size == 0)
            return false;
        const uint8_t* t = inTokens.data() + at;
        // A declaration's ${k} names the parameters from k on.
        if (first && t[0] != tk_Comment) {
            if (t[0] == tk_Command && fe_DeclaredType(fe_I16(t + 2)) != 0)
                return false;
            first = false;
        }
        if (t[0] == tk_Parameter && fe_I16(t + 2) == -1 && at + size < inTokens.size() &&
            inTokens[at + size] == tk_LeftBracket)
            return true;
        at += size;
    }
    return false;
}

bool frontend::fe_InterpretedCondition(const std::vector<uint8_t>& inTokens)
{
    // Just the keywords that carry a condition count, so a For line is left to
    // fe_InterpretedBounds.
    fe_Line line(inTokens);
    const uint8_t first = line.Peek()[0];
    if (first != tk_If && first != tk_While && first != tk_Until && first != tk_Colon)
        return false;
    if (ReadsParameterByExpression(inTokens))
        return true;
    return CallsPluginCommand(inTokens);
}

bool frontend::fe_InterpretedBounds(const std::vector<uint8_t>& inTokens)
{
    fe_Line line(inTokens);
    if (line.Peek()[0] != tk_For)
        return false;
    for (size_t at = 0; at < inTokens.size();) {
        const size_t size = fe_TokenSize(inTokens.data() + at, inTokens.size() - at);
        if (size == 0)
            return false;
        if (inTokens[at] == tk_PluginCommand ||
            (inTokens[at] == tk_Parameter && fe_I16(inTokens.data() + at + 2) == -1))
            return true;
        at += size;
    }
    return false;
}

// Recognises a line of the form local := command, where the command makes an iterator or is a Use.
// The two Next calls run in order, as || evaluates its left side first, and the third then reads
// the token after the assignment.
bool frontend::fe_IteratorHeader(const std::vector<uint8_t>& inTokens)
{
    fe_Line line(inTokens);
    if (line.Next()[0] != tk_Local || line.Next()[0] != tk_Assign)
        return false;
    const uint8_t* t = line.Next();
    return t[0] == tk_Command && (fe_I16(t + 2) == kMakeIteratorCommand || fe_I16(t + 2) == kUseCommand);
}

// Walks one argument of a call. Without inPass it stops and returns true at the first token that
// needs the interpreter, a plug-in command or a computed parameter, leaving the line there. With
// inPass it moves past the argument and returns false. The comma or parenthesis that ends the
// argument is not consumed.
bool frontend::fe_ComputedArgument(fe_Line& ioLine, bool inPass)
{
    int depth = 0;
    for (;;) {
        const uint8_t* t = ioLine.Peek();
        if (t[0] == tk_End || (depth == 0 && (t[0] == tk_Comma || t[0] == tk_CloseParen)))
            return false;
        if (!inPass && (t[0] == tk_PluginCommand || (t[0] == tk_Parameter && fe_I16(t + 2) == -1)))
            return true;
        if (t[0] == tk_OpenParen || t[0] == tk_LeftBracket || t[0] == tk_LeftString || t[0] == 43)
            ++depth;
        else if (t[0] == tk_CloseParen || t[0] == tk_RightBracket || t[0] == tk_RightString || t[0] == 44)
            --depth;
        (void)ioLine.Next();
    }
}

bool frontend::fe_InterpretedStatement(const std::vector<uint8_t>& inTokens)
{
    // Tested first, because a block keyword must stay compiled even when its condition or bounds
    // are the interpreter's. TypeMethod asks fe_InterpretedCondition and fe_InterpretedBounds
    // about those lines separately.
    if (OpensOrClosesBlock(inTokens))
        return false;
    // A parameter read or assigned by an expression (${i}) is the
    // interpreter's: it reads the call's cells by the number it computes.
    if (ReadsParameterByExpression(inTokens))
        return true;
    fe_Line line(inTokens);
    const uint8_t* first = line.Peek();
    if (first[0] == tk_Command) {
        const int16_t number = fe_I16(first + 2);
        if (number == kQueryByFormulaCommand || number == kQuerySelectionByFormulaCommand ||
            number == kOrderSelectionByFormulaCommand)
            return true;
    }
    return CallsPluginCommand(inTokens);
}

// Cuts the packed tokens into statements. Each entry of fLines has its source line, counted from
// 1, at the same index of fNumbers, and a line holding several statements repeats its number.
// Sizes are checked before they are used. On false the lines read so far stay in outLines and must
// not be used.
bool ReadPackedMethod(const uint8_t* inData, size_t inSize, MethodLines& outLines, std::string& outError)
{
    outLines = MethodLines();
    if (inData == nullptr || inSize < kPackedHeader) {
        outError = "the method's tokens are too short";
        return false;
    }
    // The number of lines is stored negated: -3 means three lines and 0 an empty method. It is
    // widened before the sign is turned, because -(-32768) does not fit in 16 bits.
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
        // A line's size must equal its header plus its tokens, and two more bytes follow it. As a
        // line that passes the end is refused here, at never goes beyond inSize and the unsigned
        // inSize - at cannot wrap round.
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
            // A separator is 6 bytes long, 4 and an empty string filled up to 2. Two separators in
            // a line give three statements, some of them possibly empty.
            if (tokens[t] == tk_ErrorText && tokenSize == 6 && tokens[t + 4] == 0) {
                outLines.fLines.emplace_back(tokens + from, tokens + t);
                outLines.fNumbers.push_back(line + 1);
                from = t + tokenSize;
            }
            t += tokenSize;
        }
        // The last statement runs to the end of the line. After a token that cannot be read, this
        // keeps the remaining bytes, so the typer still gets to see them.
        outLines.fLines.emplace_back(tokens + from, tokens + length);
        outLines.fNumbers.push_back(line + 1);
        at += size_t(size) + 2;
    }
    return true;
}

// Derives the signature from use. The highest number named gives the count, so a method that names
// just $3 has three parameters. $0 makes a result when it starts a statement or stands in a
// longint or real declaration; reading it inside an expression does not.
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
            // A comment in front does not use up the first place, so an assignment to $0 after one
            // still counts.
            if (tokens[at] != tk_Comment)
                first = false;
            at += size;
        }
    }
}

namespace {

// Each parameter ($0 the result) a declaration line names, with the kind
// the line declares (fe_DeclaredType) and whether the line is among the
// method's leading declarations (no line before it does something else;
// empty and comment lines aside).
template <class Visit>
void fe_EachDeclaredParameter(const MethodLines& inLines, Visit&& inVisit)
{
    // Stays true until the first line that does something other than declare, and is never set
    // again.
    bool leading = true;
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
                if (kind == 0) {
                    leading = false;
                    break;
                }
            } else if (kind != 0 && t[0] == tk_Parameter) {
                // The number is passed on as stored, so it may be 0 for the result or negative for
                // a computed parameter. Visitors must check its range before using it as an index.
                inVisit(kind, fe_I16(t + 2), leading);
            }
            at += size;
        }
    }
}

// The parameters named by the declarations of one kind.
std::vector<bool> fe_ScanDeclared(const MethodLines& inLines, uint16_t inParameters, uint8_t inDeclared)
{
    std::vector<bool> declared(inParameters, false);
    fe_EachDeclaredParameter(inLines, [&](uint8_t inKind, int16_t inNumber, bool) {
        if (inKind == inDeclared && inNumber >= 1 && inNumber <= int32_t(inParameters))
            declared[size_t(inNumber - 1)] = true;
    });
    return declared;
}

}   // namespace

Type ScanDeclaredResult(const MethodLines& inLines)
{
    // kAny stands both for no declaration of $0 and for one that is neither longint nor real. If
    // several lines declare it, the last one counts.
    Type declared = Type::kAny;
    fe_EachDeclaredParameter(inLines, [&](uint8_t inKind, int16_t inNumber, bool) {
        if (inNumber == 0)
            declared = inKind == kDeclaredLongint ? Type::kLong : inKind == kDeclaredReal ? Type::kReal : Type::kAny;
    });
    return declared;
}

namespace {

// Tells whether a body gives the result a value on every way through it, leaning towards no. An If
// counts when both of its branches do, and a Repeat when its body does, as that runs at least
// once. Assignments nested in other statements are not looked at.
bool fe_AssignsResult(const std::vector<Stmt>& inBody, const MethodDirectory& inDirectory)
{
    for (const Stmt& s : inBody) {
        // A local of any kind given may be undefined (assigned on a way
        // not taken, or by an assignment that failed), which leaves the
        // result so too.
        if (s.fKind == Stmt::Kind::kAssignResult &&
            !(s.fValue && (ValueMayFail(*s.fValue, inDirectory) || s.fValue->fKind == Expr::Kind::kAnyLocal)))
            return true;
        if (s.fKind == Stmt::Kind::kIf && fe_AssignsResult(s.fThen, inDirectory) &&
            fe_AssignsResult(s.fElse, inDirectory))
            return true;
        if (s.fKind == Stmt::Kind::kRepeat && fe_AssignsResult(s.fThen, inDirectory))
            return true;
    }
    return false;
}

}   // namespace

// A true answer may be cautious: the result could still be set on every way. ValueMayFail finds
// such answers in fUnsetResults for the methods a value calls.
bool ResultMayStayUnset(const Method& inMethod, const MethodDirectory& inDirectory)
{
    return inMethod.fHasResult && !fe_AssignsResult(inMethod.fBody, inDirectory);
}

// Tells whether computing a value may leave it undefined, judged by its shape. Reads that can fail
// at run time answer yes at once. Otherwise one operand or argument that may fail is enough for
// the whole expression.
bool ValueMayFail(const Expr& inExpr, const MethodDirectory& inDirectory)
{
    switch (inExpr.fKind) {
        case Expr::Kind::kElement:
        case Expr::Kind::kCharacter:
        case Expr::Kind::kMember:
        case Expr::Kind::kField:
        case Expr::Kind::kDereference:
        case Expr::Kind::kVariable:
        case Expr::Kind::kWithCharacter:
            return true;
        case Expr::Kind::kCall: {
            // A method that is not in the directory's list counts as setting its result, so that
            // list must be filled for the callees before the answer can be relied on.
            const auto unset = inDirectory.fUnsetResults.find(inExpr.fMethod);
            if (unset != inDirectory.fUnsetResults.end() && unset->second)
                return true;
            break;
        }
        default:
            break;
    }
    if ((inExpr.fLeft && ValueMayFail(*inExpr.fLeft, inDirectory)) ||
        (inExpr.fRight && ValueMayFail(*inExpr.fRight, inDirectory)))
        return true;
    for (const auto& arg : inExpr.fArgs)
        if (arg && ValueMayFail(*arg, inDirectory))
            return true;
    return false;
}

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
    fe_EachDeclaredParameter(inLines, [&](uint8_t, int16_t inNumber, bool) {
        if (inNumber >= 1 && inNumber <= int32_t(inParameters))
            declared[size_t(inNumber - 1)] = true;
    });
    return declared;
}

// Finds the parameters declared longint before the method does anything else. The lines of other
// kinds count wherever they stand: with $1 declared longint at the top and real further down, the
// answer for $1 is no.
std::vector<bool> ScanLeadingLongints(const MethodLines& inLines, uint16_t inParameters)
{
    // A parameter that some declaration gives another kind keeps its
    // default.
    std::vector<bool> longints(inParameters, false), other(inParameters, false);
    fe_EachDeclaredParameter(inLines, [&](uint8_t inKind, int16_t inNumber, bool inLeading) {
        if (inNumber < 1 || inNumber > int32_t(inParameters))
            return;
        if (inKind != kDeclaredLongint)
            other[size_t(inNumber - 1)] = true;
        else if (inLeading)
            longints[size_t(inNumber - 1)] = true;
    });
    for (size_t p = 0; p < longints.size(); ++p)
        longints[p] = longints[p] && !other[p];
    return longints;
}

// Types the method's lines into ioMethod.fBody, as often as needed. Each attempt starts from the
// same input and from what earlier ones learned about the locals: types asked for by refusals,
// longints, mixed kinds and locals read unassigned. It ends when an attempt brings nothing new, or
// fails for a reason no retyping of a local can mend. The out parameters then tell the caller what
// to change in the signature before trying again.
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
    // Types for locals that a refusal asked for. Unlike the sets below they are kept for good, and
    // a local gets one at most.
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
    // The locals the code may read before they were assigned
    // (fe_Typer::MaybeUnassignedLocals), held as values of any kind, which
    // are undefined until assigned; dropped all together if typing them so
    // fails.
    std::set<std::string> unassigned;
    bool withUnassigned = true;
    fe_Shape plainShape;
    for (size_t attempt = 0;; ++attempt) {
        // An attempt appends locals, arrays and statements to ioMethod, so each one must begin
        // with the values saved above. Otherwise the numbers of the locals would shift from one
        // attempt to the next.
        ioMethod.fParameters = parameters;
        ioMethod.fLocals = locals;
        ioMethod.fArrays = arrays;
        ioMethod.fBooleanParameters = booleanParameters;
        ioMethod.fBooleanArrays = booleanArrays;
        ioMethod.fResultLocal = resultLocal;
        ioMethod.fBody.clear();
        fe_Typer typer(inDirectory, ioMethod);
        typer.fHints = hints;
        // The order decides which type wins. emplace leaves a name alone that already has a hint,
        // so a refusal's hint outranks a longint or mixed one. The unassigned names are written
        // over whatever is there.
        for (const std::string& name : longints)
            typer.fHints.emplace(name, Type::kLong);
        for (const std::string& name : mixed)
            typer.fHints.emplace(name, Type::kAny);
        for (const std::string& name : unassigned)
            typer.fHints[name] = Type::kAny;
        typer.fMixedLocals = mixed;
        // A pass over the tokens before typing, as the typer must know from a local's first use
        // how its later uses need it held. A local in fBoxedLocals lives in the interpreter's
        // frame; the other sets note members, loop counters and single characters.
        for (const std::vector<uint8_t>& tokens : inLines.fLines) {
            // The locals followed by a member, or first in a member's read,
            // set or function call.
            size_t at = 0;
            const uint8_t* previous = nullptr;
            const uint8_t* beforePrevious = nullptr;
            // A statement the interpreter runs (a query or sort by formula, a
            // plug-in command's call) reads and sets the locals it names in
            // the interpreter's frame of the method.
            const bool interpreted =
                fe_InterpretedStatement(tokens) || fe_InterpretedCondition(tokens) || fe_InterpretedBounds(tokens);
            while (at < tokens.size()) {
                const size_t size = fe_TokenSize(tokens.data() + at, tokens.size() - at);
                if (size == 0)
                    break;
                const uint8_t* t = tokens.data() + at;
                // The iterator a For each's header makes, and the lock of a
                // Use, stay the code's; so does the iterator its steps take
                // the next item of (a While or Until condition the
                // interpreter computes names it).
                const bool iterator = t[0] == tk_Local && previous != nullptr && previous[0] == tk_OpenParen &&
                                      beforePrevious != nullptr && beforePrevious[0] == tk_Command &&
                                      fe_I16(beforePrevious + 2) == kNextElementCommand;
                if (interpreted && t[0] == tk_Local && !iterator && !(at == 0 && fe_IteratorHeader(tokens)))
                    typer.fBoxedLocals.insert(fe_Upper(t + 2));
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
                // So does a local array of a kind the code holds none of,
                // and a string array (its length first).
                if (const uint8_t* declared = fe_StringArrayLocal(tokens, at))
                    typer.fBoxedLocals.insert(fe_Upper(declared + 2));
                if (t[0] == tk_Local && previous != nullptr && previous[0] == tk_OpenParen &&
                    beforePrevious != nullptr && beforePrevious[0] == tk_Command &&
                    fe_DeclaresOtherKindOfArray(fe_I16(beforePrevious + 2)))
                    typer.fBoxedLocals.insert(fe_Upper(t + 2));
                if (t[0] == tk_Local && previous != nullptr && previous[0] == tk_OpenParen &&
                    beforePrevious != nullptr && beforePrevious[0] == tk_Command) {
                    const int16_t command = fe_I16(beforePrevious + 2);
                    if (command == kMemberGetCommand || command == kMemberSetCommand || command == kMemberCallCommand ||
                        command == kMemberCallStatementCommand || command == kMemberSetTextCommand)
                        typer.fMemberLocals.insert(fe_Upper(t + 2));
                }
                // Comments are not remembered, so one between two tokens does not hide that they
                // belong together.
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
            // These copies follow the given locals directly and come before the result's local and
            // those the typer adds. Their statements enter the body first, so the copies are
            // filled before any line of the method reads them. The map is keyed by the parameter
            // number counted from 1.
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
            // Block stops at a closing keyword it has no opening one for and returns it. At the
            // outermost level that should be the end of the lines; any other keyword is an error
            // of the source.
            const uint8_t closing = typer.Block(inLines, line, ioMethod.fBody);
            if (closing != tk_End) {
                outLine = typer.fLine;
                outError = "a closing keyword without its opening one";
                typed = false;
            }
        } catch (const fe_Refusal& refusal) {
            // With the environment variable Z8CDBG set, each refusal is traced to the standard
            // error output.
            if (getenv("Z8CDBG"))
                fprintf(stderr, "attempt %zu refusal %s line %d mixed %zu\n", attempt, refusal.fText.c_str(),
                        typer.fLine, mixed.size());
            // A refusal may come from a type that was merely tried. The attempts are withdrawn one
            // group at a time, unassigned locals first, then mixed ones, then longints. The flag
            // keeps a withdrawn group from being collected again, which would repeat the same
            // failure for ever.
            if (!unassigned.empty()) {
                unassigned.clear();
                withUnassigned = false;
                continue;
            }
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
            // With no trial types left, the refusal may ask for another type for a local. If $x
            // was held as a real by default and is used as a text, fe_Text names it with kText,
            // and the next attempt starts with that hint. Attempts spent on the groups above count
            // towards the limit as well.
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
                // Remembering the name stops it from going back and forth: once it has left the
                // longints it is not taken in again, so the search comes to an end.
                notLongints.insert(*name);
                name = longints.erase(name);
                changed = true;
            }
            for (const std::string& name : found)
                if (longints.count(name) == 0 && notLongints.count(name) == 0 && hints.count(name) == 0) {
                    longints.insert(name);
                    changed = true;
                }
            // Mixed locals are looked at just when the longints have settled, since their kinds
            // depend on them.
            if (changed)
                continue;
            if (withMixed) {
                // Locals held as values of any kind must leave the rest of
                // the method typed as it was (what their operators give
                // goes on as a number), else they stay reals.
                std::set<std::string> leftOut = mixed;
                leftOut.insert(unassigned.begin(), unassigned.end());
                if (mixed.empty()) {
                    // The types of everything else are recorded while no local is held as mixed.
                    // Later attempts are compared with this picture.
                    plainShape = typer.Shape(leftOut);
                } else {
                    fe_Shape expected = plainShape;
                    for (const std::string& name : leftOut)
                        expected.fLocals.erase(name);
                    if (getenv("Z8CDBG")) {
                        fprintf(stderr, "mixed attempt %zu:", attempt);
                        for (auto& n : mixed)
                            fprintf(stderr, " %s", n.c_str());
                        fprintf(stderr, " same %d\n", int(typer.Shape(mixed, &plainShape) == expected));
                        for (auto& [n, t] : typer.Shape(mixed).fLocals)
                            fprintf(stderr, "  %s %d\n", n.c_str(), int(t));
                    }
                    // Both sides leave out the mixed and the unassigned locals, which are meant to
                    // change. If anything else in the method changed its type as well, the mixed
                    // locals are given up together.
                    if (!(typer.Shape(leftOut, &plainShape) == expected)) {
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
        if (typed && withUnassigned) {
            // Locals the code may read unassigned, typed again as values of
            // any kind (longints no longer).
            bool changed = false;
            // Looked for last, on a typing where the longints and mixed locals no longer change. A
            // name found here leaves both groups and is barred from the longints, so that the next
            // attempt cannot claim it for them again.
            for (const std::string& name : typer.MaybeUnassignedLocals())
                if (unassigned.insert(name).second) {
                    longints.erase(name);
                    notLongints.insert(name);
                    mixed.erase(name);
                    changed = true;
                }
            if (changed)
                continue;
        }
        // Marks the parameters that are reals by default and by no declaration, Booleans excepted.
        // fBooleanParameters may be shorter than fParameters, so its size is checked first.
        ioMethod.fHeldParameters.assign(ioMethod.fParameters.size(), false);
        for (size_t p = 0; p < ioMethod.fParameters.size(); ++p)
            ioMethod.fHeldParameters[p] = ioMethod.fParameters[p] == Type::kReal &&
                                          !typer.IsDeclaredParameter(int16_t(p + 1)) &&
                                          (p >= ioMethod.fBooleanParameters.size() || !ioMethod.fBooleanParameters[p]);
        if (typed && typer.ResultMayBeReadUnassigned())
            typer.fAssignedAny = true;
        // These results are filled after a failure too, and then cover just what the typer had
        // seen up to the refusal.
        if (outAssignedBoolean != nullptr)
            *outAssignedBoolean = typer.fAssignedBoolean;
        if (outAssignedText != nullptr)
            *outAssignedText = typer.fAssignedText;
        if (outAssignedObject != nullptr)
            *outAssignedObject = typer.fAssignedObject;
        // A result of any kind without a date sets both this flag and outAssignedAny. Once a date
        // is assigned, this one alone is set, so a caller can tell the two cases apart by reading
        // both.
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
