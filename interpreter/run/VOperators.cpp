// The operator table. Numbers of different kinds are widened first (longint
// with 64-bit integer to 64 bits, any integer with a real to a real); the
// left kind then selects the rules. Real comparisons use the language
// root's tolerance.
#include "interpreter/run/VOperators.h"

#include <cmath>
#include <cstring>
#include <cwctype>
#include <new>
#include <string>

#include "values/context/V8ZPointer.h"
#include "values/context/VDBLanguageContext.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "values/tokens/TokenFormat.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VPictureOperations.h"
#include "values/Conversions.h"
#include "values/DateTime8Z.h"
#include "values/VLocalizedStrings.h"
#include "values/context/VLanguageErrors.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "language/tokenizer/VTokensToText.h"

namespace {

using Cell = champvar_template<256>;

// Operator functions return 0 when the result cell is filled, one of these numbers when the
// operator does not apply to the operands, or -108 when memory runs out. RaiseOperatorError tests
// for these same six values, so a number added here must be added there too.
enum : int { kOpErrBool = 11, kOpErrNum = 12, kOpErrText = 13, kOpErrDate = 14, kOpErrKinds = 15, kOpErrPicture = 70 };

// Every text kind follows one set of rules: do_oper asks this question instead of comparing kinds,
// and the operands are converted to VString before use.
bool op_IsText(uint8_t k) { return k == CV_Text || k == CV_StrVar || k == CV_StrUnicode || k == CV_Alpha; }
// Times and words are not numbers here. A time has its own branches in do_oper, and a CV_Word cell
// on the left ends in kOpErrKinds unless the start-of-expression copy took it first.
bool op_IsNumber(uint8_t k) { return k == CV_Real || k == CV_Long || k == CV_Long8; }

// Widens a numeric cell to a real. CV_Time is accepted because op_TimeReal is fed through this
// function as well; any other kind silently reads as 0, so callers check the kinds first. A 64-bit
// integer beyond 2^53 may lose its low digits.
double op_Real(const Cell& c)
{
    switch (c.fKind) {
        case CV_Real:
            return cv_Get<double>(c, kCVOffPayload);
        case CV_Long:
        case CV_Time:
            return double(cv_Get<int32_t>(c, kCVOffPayload));
        case CV_Long8:
            return double(cv_Get<int64_t>(c, kCVOffPayload));
        default:
            return 0;
    }
}
// Any kind but CV_Long8 is read as a 32-bit payload, so a real must not get this far. do_oper
// ensures that by handling pairs with a real before pairs with a CV_Long8.
int64_t op_Long8(const Cell& c)
{
    return c.fKind == CV_Long8 ? cv_Get<int64_t>(c, kCVOffPayload) : int64_t(cv_Get<int32_t>(c, kCVOffPayload));
}

// Like the other setters below, this overwrites kind and payload without releasing anything, so
// the cell must not own a value when it is called.
void op_SetReal(Cell* c, double v)
{
    c->fKind = CV_Real;
    cv_Set(*c, kCVOffPayload, v);
}
void op_SetLong(Cell* c, int32_t v)
{
    c->fKind = CV_Long;
    cv_Set(*c, kCVOffPayload, v);
}
void op_SetTime(Cell* c, int32_t v)
{
    c->fKind = CV_Time;
    cv_Set(*c, kCVOffPayload, v);
}
void op_SetLong8(Cell* c, int64_t v)
{
    c->fKind = CV_Long8;
    cv_Set(*c, kCVOffPayload, v);
}
// Only the first payload byte is written, and that is also the only byte the Boolean rules in
// do_oper read back.
void op_SetBool(Cell* c, bool v)
{
    c->fKind = CV_Bool;
    c->fPayload[0] = v ? 1 : 0;
}

// Without a language root the default tolerance applies, so reals can be compared outside a
// running database context.
double op_Tolerance(VDBLanguageContext* inContext)
{
    VDBLanguageRoot* root = VDBLanguageRoot::GetRootOf(inContext);
    return root != nullptr ? root->GetEpsilon() : kDefaultRealTolerance;
}

// The context's own collator wins; without a context, or when it has no collator, the default
// manager is used, so op_Texts can call the result without a test.
const ovak::VIntlMgr* op_Intl(VDBLanguageContext* inContext)
{
    const ovak::VIntlMgr* m = inContext != nullptr ? inContext->GetCollator() : nullptr;
    return m != nullptr ? m : ovak::VIntlMgr::GetDefaultMgr();
}

// Comparison by the sign of l - r; false when the operation compares nothing.
bool op_Compare(int inSign, unsigned char inOp, Cell* outResult)
{
    // Only the sign matters, so each type computes its own order and shares this mapping: -1 with
    // stinfegal gives true, 0 with stdif gives false. For any other operator the result cell is
    // left untouched and false is returned, which callers turn into their own error number.
    switch (inOp) {
        case stinf:
            op_SetBool(outResult, inSign < 0);
            return true;
        case stsup:
            op_SetBool(outResult, inSign > 0);
            return true;
        case stegal:
            op_SetBool(outResult, inSign == 0);
            return true;
        case stdif:
            op_SetBool(outResult, inSign != 0);
            return true;
        case stinfegal:
            op_SetBool(outResult, inSign <= 0);
            return true;
        case stsupegal:
            op_SetBool(outResult, inSign >= 0);
            return true;
        default:
            return false;
    }
}

int op_RealSign(double l, double r, double eps)
{
    if (std::fabs(l - r) <= eps)
        return 0;
    return l < r ? -1 : 1;
}

// Arithmetic gives a real, even where the value is whole; comparisons give a Boolean through
// op_Compare. Operators found in neither group, such as the bit operators, return kOpErrNum.
int op_Reals(double l, double r, unsigned char inOp, Cell* outResult, double eps)
{
    switch (inOp) {
        case stplus:
            op_SetReal(outResult, l + r);
            return 0;
        case stmoins:
            op_SetReal(outResult, l - r);
            return 0;
        case stmultiplie:
            op_SetReal(outResult, l * r);
            return 0;
        case stdivise:
            // A zero divisor is not intercepted: floating-point division yields an infinity or a
            // NaN, and the operator still returns 0.
            op_SetReal(outResult, l / r);
            return 0;
        case stpower:
            op_SetReal(outResult, std::pow(l, r));
            return 0;
        case stdivent:
            // Rounds toward minus infinity, so -7.0 by 2.0 gives -4. The longint rule in op_Longs
            // truncates toward zero instead and gives -3 for the same values.
            op_SetReal(outResult, std::floor(l / r));
            return 0;
        case stmodulo: {
            // Both sides become longints before the remainder is taken. The remainder has the sign
            // of the left side (-7 and 3 give -1), and a right side that converts to 0 gives 0.
            // The 64-bit step keeps the smallest longint with -1 from overflowing.
            int32_t a = Num2Longint(l), b = Num2Longint(r);
            op_SetReal(outResult, b == 0 ? 0.0 : double(int64_t(a) % int64_t(b)));
            return 0;
        }
        default:
            return op_Compare(op_RealSign(l, r, eps), inOp, outResult) ? 0 : kOpErrNum;
    }
}

// Two longints stay a longint for sums, products, whole division and bit work; "/" and power
// switch to a real, so 7 / 2 gives 3.5 and not 3.
int op_Longs(int32_t l, int32_t r, unsigned char inOp, Cell* outResult)
{
    // Unsigned copies make overflow wrap instead of being undefined as it is for signed integers:
    // 2147483647 + 1 becomes -2147483648.
    const uint32_t ul = uint32_t(l), ur = uint32_t(r);
    // This masked count is used only when the right side is negative: its low five bits count, so
    // -1 shifts by 31. It also keeps the C++ shift within 0 to 31, where it is defined.
    const uint32_t shift = ur & 31u;
    switch (inOp) {
        case stplus:
            op_SetLong(outResult, int32_t(ul + ur));
            return 0;
        case stmoins:
            op_SetLong(outResult, int32_t(ul - ur));
            return 0;
        case stmultiplie:
            op_SetLong(outResult, int32_t(ul * ur));
            return 0;
        case stdivise:
            op_SetReal(outResult, double(l) / double(r));
            return 0;
        case stpower:
            op_SetReal(outResult, std::pow(double(l), double(r)));
            return 0;
        case stet:
            op_SetLong(outResult, int32_t(ul & ur));
            return 0;
        case stou:
            op_SetLong(outResult, int32_t(ul | ur));
            return 0;
        case stxor:
            op_SetLong(outResult, int32_t(ul ^ ur));
            return 0;
        // The smallest integer divided by -1 wraps (computed in 64 bits).
        case stdivent:
            // A zero divisor gives 0 rather than an error; the test comes first because integer
            // division by zero is undefined.
            op_SetLong(outResult, r == 0 ? 0 : int32_t(int64_t(l) / int64_t(r)));
            return 0;
        case stmodulo:
            op_SetLong(outResult, r == 0 ? 0 : int32_t(int64_t(l) % int64_t(r)));
            return 0;
        case stshiftright:
            // The shift is logical: zeros come in on the left, so -1 shifted right by 28 gives 15.
            // Counts of 32 or more would be undefined for a 32-bit value and give 0 instead.
            op_SetLong(outResult, r >= 32 ? 0 : int32_t(ul >> (r < 0 ? shift : ur)));
            return 0;
        case stshiftleft:
            op_SetLong(outResult, r >= 32 ? 0 : int32_t(ul << (r < 0 ? shift : ur)));
            return 0;
        case stbitset:
            // Bits are numbered 0 to 31 from the lowest. An index outside that range leaves the
            // left value unchanged, here and in stbitclear; setting bit 3 of 1 gives 9.
            op_SetLong(outResult, r < 0 || r >= 32 ? l : int32_t(ul | (1u << ur)));
            return 0;
        case stbitclear:
            op_SetLong(outResult, r < 0 || r >= 32 ? l : int32_t(ul & ~(1u << ur)));
            return 0;
        case stbittest:
            // An index of 32 or more tests as false, while a negative index reads the sign bit, so
            // -1 on the right gives true exactly when the left side is negative.
            op_SetBool(outResult, r >= 32 ? false : r < 0 ? l < 0 : ((ul >> ur) & 1u) != 0);
            return 0;
        default: {
            int sign = l < r ? -1 : l > r ? 1 : 0;
            return op_Compare(sign, inOp, outResult) ? 0 : kOpErrNum;
        }
    }
}

// Same wrapping arithmetic as op_Longs, in 64 bits and without the bit operators, which end in
// kOpErrNum. Integers are compared exactly, with no tolerance; "/" and power go through doubles,
// which are exact only up to 2^53.
int op_Long8s(int64_t l, int64_t r, unsigned char inOp, Cell* outResult)
{
    const uint64_t ul = uint64_t(l), ur = uint64_t(r);
    switch (inOp) {
        case stplus:
            op_SetLong8(outResult, int64_t(ul + ur));
            return 0;
        case stmoins:
            op_SetLong8(outResult, int64_t(ul - ur));
            return 0;
        case stmultiplie:
            op_SetLong8(outResult, int64_t(ul * ur));
            return 0;
        case stdivise:
            op_SetReal(outResult, double(l) / double(r));
            return 0;
        case stpower:
            op_SetReal(outResult, std::pow(double(l), double(r)));
            return 0;
        case stdivent:
            // Two divisions cannot be carried out directly: by zero, which gives 0, and INT64_MIN
            // by -1, whose true quotient does not fit and which gives INT64_MIN back, as wrapping
            // would.
            op_SetLong8(outResult, r == 0 || (r == -1 && l == INT64_MIN) ? (r == 0 ? 0 : l) : l / r);
            return 0;
        case stmodulo:
            // The remainder by -1 is 0 for every value, so it is answered directly; computing it
            // for INT64_MIN would overflow.
            op_SetLong8(outResult, r == 0 || r == -1 ? 0 : l % r);
            return 0;
        default: {
            int sign = l < r ? -1 : l > r ? 1 : 0;
            return op_Compare(sign, inOp, outResult) ? 0 : kOpErrNum;
        }
    }
}

// Sums, differences, whole quotients and remainders of two times stay times; "/", "*" and power
// give a real. The product is wrapped to 32 bits before it becomes a real.
int op_Times(int32_t l, int32_t r, unsigned char inOp, Cell* outResult)
{
    switch (inOp) {
        case stplus:
            op_SetTime(outResult, int32_t(uint32_t(l) + uint32_t(r)));
            return 0;
        case stmoins:
            op_SetTime(outResult, int32_t(uint32_t(l) - uint32_t(r)));
            return 0;
        case stdivise:
            op_SetReal(outResult, double(l) / double(r));
            return 0;
        case stmultiplie:
            op_SetReal(outResult, double(int32_t(uint32_t(l) * uint32_t(r))));
            return 0;
        case stpower:
            op_SetReal(outResult, std::pow(double(l), double(r)));
            return 0;
        case stdivent:
            op_SetTime(outResult, r == 0 ? 0 : int32_t(int64_t(l) / int64_t(r)));
            return 0;
        case stmodulo:
            op_SetTime(outResult, r == 0 ? 0 : int32_t(int64_t(l) % int64_t(r)));
            return 0;
        default: {
            int sign = l < r ? -1 : l > r ? 1 : 0;
            return op_Compare(sign, inOp, outResult) ? 0 : kOpErrNum;
        }
    }
}

// A time with a number: seconds as reals.
int op_TimeReal(double l, double r, unsigned char inOp, Cell* outResult, double eps)
{
    // The four order comparisons are exact here, while equality, inequality and arithmetic pass on
    // to op_Reals, where equality uses the tolerance. Adding a number to a time therefore gives a
    // real and not a time.
    switch (inOp) {
        case stinf:
        case stsup:
        case stinfegal:
        case stsupegal: {
            int sign = l < r ? -1 : l > r ? 1 : 0;
            (void)op_Compare(sign, inOp, outResult);
            return 0;
        }
        default:
            return op_Reals(l, r, inOp, outResult, eps);
    }
}

// Packs a date so that integer order is calendar order: 5 March 2024 becomes 20240305. This holds
// because month and day each stay below 100. The value is only for comparing; differences in days
// go through ConvertDateToDays.
int op_DateValue(const datum& d) { return d.year * 10000 + d.month * 100 + d.day; }

// Both operands are first turned into VString, so the different text kinds mix freely. Equality
// and order are decided by the collator from op_Intl, not by comparing character codes, and an
// operator without a text rule gives kOpErrText.
int op_Texts(const Cell& l, const Cell& r, unsigned char inOp, Cell* outResult, VDBLanguageContext* inContext)
{
    ovak::VString a, b;
    (void)CVToString(l, a);
    (void)CVToString(r, b);
    const ovak::VIntlMgr* intl = op_Intl(inContext);
    switch (inOp) {
        case stplus: {
            ovak::VString s(a);
            s.AppendString(b);
            (void)VStringToCV(s, outResult);
            return 0;
        }
        case stegal:
            op_SetBool(outResult, intl->EqualString(a, b));
            return 0;
        case stdif:
            op_SetBool(outResult, !intl->EqualString(a, b));
            return 0;
        case stinf:
        case stsup:
        case stinfegal:
        case stsupegal: {
            ovak::CompareResult c = intl->CompareString(a, b);
            int sign = c == ovak::CR_SMALLER ? -1 : c == ovak::CR_BIGGER ? 1 : 0;
            (void)op_Compare(sign, inOp, outResult);
            return 0;
        }
        case stmodulo: {
            // Keyword search: b is one of the words of a.
            const ovak::UniChar* p = a.GetCPointer();
            const ovak::VIndex n = a.GetLength();
            bool found = false;
            for (ovak::VIndex i = 0; i < n && !found;) {
                while (i < n && !std::iswalnum(wint_t(p[i])))
                    ++i;
                ovak::VIndex start = i;
                while (i < n && std::iswalnum(wint_t(p[i])))
                    ++i;
                // Text that ends in separators leaves an empty run at the very end; this test
                // keeps it from being compared as a word.
                if (i > start)
                    found = intl->EqualString(p + start, i - start, b.GetCPointer(), b.GetLength());
            }
            op_SetBool(outResult, found);
            return 0;
        }
        default:
            return kOpErrText;
    }
}

// Text times number (either order).
int op_Repeat(const Cell& inText, const Cell& inNumber, unsigned char inOp, Cell* outResult)
{
    // Multiplication is the only rule between a text and a number. do_oper swaps the operands when
    // the number is on the left, so "ab" * 3 and 3 * "ab" both give "ababab".
    if (inOp != stmultiplie)
        return kOpErrKinds;
    ovak::VString s;
    (void)CVToString(inText, s);
    // The count starts at 0 because the return value of CVToLong is not looked at; a count of zero
    // or less gives an empty text.
    int32_t count = 0;
    (void)CVToLong(inNumber, &count, false, nullptr);
    do_oper_mulunicode(outResult, count, reinterpret_cast<const unsigned short*>(s.GetCPointer()),
                       (unsigned long)s.GetLength());
    return 0;
}

// Reads the payload as a bare pointer without taking ownership. It is meaningful only for kinds
// whose payload is a reference, such as pointers, objects and collections.
void* op_Ref(const Cell& c) { return cv_Get<void*>(c, kCVOffPayload); }

// For comparison with null, a picture cell without a picture and one holding an empty picture
// count as the same. The picture operators differ: they look for a null pointer only.
bool op_NoPicture(const Cell& c)
{
    const auto* picture = cv_Get<const ovak::VPicture*>(c, kCVOffPayload);
    return picture == nullptr || picture->IsPictEmpty();
}

// The pointer still belongs to the cell and may be null, so the callers test it before they use
// the picture.
const ovak::VPicture* op_Picture(const Cell& c) { return cv_Get<const ovak::VPicture*>(c, kCVOffPayload); }

// A new picture into the result cell; an absent picture stays absent.
int op_SetPicture(Cell* outResult, const ovak::VPicture* inPicture)
{
    // The cell becomes a picture cell holding null before anything is allocated, so it is already
    // in a valid state if the allocation fails and -108 is returned. On success the cell holds the
    // newly allocated copy.
    outResult->fKind = CV_Picture;
    cv_Set<void*>(*outResult, kCVOffPayload, nullptr);
    if (inPicture == nullptr)
        return 0;
    auto* copy = new (std::nothrow) ovak::VPicture(*inPicture);
    if (copy == nullptr)
        return -108;
    cv_Set<void*>(*outResult, kCVOffPayload, copy);
    return 0;
}

// The result of a picture operation: the new picture, or, when the
// operands do not decode or the result would be too large, an empty
// picture (the toolbox error stays on the task's error stack).
int op_PictureResult(ovak::VError inError, const ovak::VPicture& inPicture, Cell* outResult)
{
    // Lack of memory is the only toolbox error that makes the operator itself fail. With any other
    // error the operator returns 0 and the expression goes on with an empty picture.
    if (inError == ovak::VE_MEMORY_FULL)
        return -108;
    if (inError != ovak::VE_OK) {
        ovak::VPicture empty;
        return op_SetPicture(outResult, &empty);
    }
    return op_SetPicture(outResult, &inPicture);
}

// Picture with picture: "+" side by side, "/" one under the other, "&"
// superimposed, "|" their difference. A null side gives a copy of the other.
int op_Pictures(const Cell& l, const Cell& r, unsigned char inOp, Cell* outResult)
{
    const ovak::VPicture* a = op_Picture(l);
    const ovak::VPicture* b = op_Picture(r);
    // The operator is checked before the null sides, so an unsupported one gives kOpErrPicture
    // even when a picture is absent.
    if (inOp != stplus && inOp != stdivise && inOp != stet && inOp != stou)
        return kOpErrPicture;
    // When both sides are absent, b is chosen and is itself null, so the result is an absent
    // picture.
    if (a == nullptr || b == nullptr)
        return op_SetPicture(outResult, a == nullptr ? b : a);
    ovak::VPicture result;
    ovak::VError err;
    if (inOp == stou) {
        err = ovak::PictureDifference(*a, *b, result);
    } else {
        const ovak::PictureCombination how = inOp == stplus     ? ovak::PictureCombination::kHorizontal
                                             : inOp == stdivise ? ovak::PictureCombination::kVertical
                                                                : ovak::PictureCombination::kSuperimposed;
        err = ovak::CombinePictures(*a, *b, how, result);
    }
    return op_PictureResult(err, result, outResult);
}

// Picture with number: "+" and "-" move it right and left, "/" down; "*"
// scales it ("*+" horizontally, "*|" vertically only).
int op_PictureNumber(const Cell& inPicture, double inNumber, unsigned char inOp, Cell* outResult)
{
    // do_oper also sends a number followed by a picture through here with the sides swapped, so 10
    // - picture does the same as picture - 10: it moves the picture by -10 horizontally.
    const ovak::VPicture* p = op_Picture(inPicture);
    // This first switch only filters the operators, so that an unsupported one is an error even
    // for an absent picture. The second switch, below the null test, does the work.
    switch (inOp) {
        case stplus:
        case stmoins:
        case stdivise:
        case stmultiplie:
        case sthomothoriz:
        case sthomotverti:
            break;
        default:
            return kOpErrKinds;
    }
    if (p == nullptr)
        return op_SetPicture(outResult, nullptr);
    ovak::VPicture result;
    ovak::VError err = ovak::VE_OK;
    switch (inOp) {
        case stplus:
            err = ovak::MovePicture(*p, inNumber, 0, result);
            break;
        case stmoins:
            err = ovak::MovePicture(*p, -inNumber, 0, result);
            break;
        case stdivise:
            err = ovak::MovePicture(*p, 0, inNumber, result);
            break;
        case stmultiplie:
            err = ovak::ScalePicture(*p, inNumber, inNumber, result);
            break;
        case sthomothoriz:
            err = ovak::ScalePicture(*p, inNumber, 1, result);
            break;
        // Only sthomotverti can arrive here, since the first switch let through no other operator
        // without a case above. An operator added to the first switch needs its own case here, or
        // it would scale vertically.
        default:
            err = ovak::ScalePicture(*p, 1, inNumber, result);
            break;
    }
    return op_PictureResult(err, result, outResult);
}

// For operands that have equality but no order and no arithmetic, chiefly comparisons with null.
// The caller works out whether they are equal; any operator but stegal and stdif gives
// kOpErrKinds.
int op_EqualityOnly(bool inEqual, unsigned char inOp, Cell* outResult)
{
    if (inOp == stegal) {
        op_SetBool(outResult, inEqual);
        return 0;
    }
    if (inOp == stdif) {
        op_SetBool(outResult, !inEqual);
        return 0;
    }
    return kOpErrKinds;
}

}   // namespace

// Builds the whole repeated text in one buffer and then stores it in the result cell. A count of
// zero or less, or an empty text, gives an empty text and not an error.
void do_oper_mulunicode(Cell* outResult, int inCount, const unsigned short* inCharacters, unsigned long inLength)
{
    std::u16string s;
    if (inCount > 0 && inLength > 0) {
        uint64_t count = uint64_t(inCount);
        // Limits the result to 2147483647 characters by dropping whole copies, never cutting one
        // in the middle. With 3 characters and a count of 1000000000, the 3000000000 characters
        // asked for become 715827882 copies.
        if (count * inLength > 2147483647ull)
            count = 2147483647ull / inLength;
        s.reserve(size_t(count * inLength));
        for (uint64_t i = 0; i < count; ++i)
            s.append(reinterpret_cast<const char16_t*>(inCharacters), inLength);
    }
    ovak::VString text(reinterpret_cast<const ovak::UniChar*>(s.data()), ovak::VIndex(s.size()));
    (void)VStringToCV(text, outResult);
}

// Handles a real or longint on each side, and returns -1, with the result cell untouched, when the
// kinds or the operator fall outside that. -1 means "not handled here" and not an error, so a
// caller must take another path. The cells are only read; the result must be a separate cell.
int do_oper_numbers(const Cell* inLeft, const Cell* inRight, unsigned char inOp, Cell* outResult, double inTolerance)
{
    const uint8_t lk = inLeft->fKind, rk = inRight->fKind;
    if ((lk != CV_Real && lk != CV_Long) || (rk != CV_Real && rk != CV_Long))
        return -1;
    switch (inOp) {
        case stplus:
        case stmoins:
        case stmultiplie:
        case stdivise:
        case stpower:
        case stdivent:
        case stmodulo:
        case stinf:
        case stsup:
        case stegal:
        case stdif:
        case stinfegal:
        case stsupegal:
            outResult->fKind = CV_Undefined;
            outResult->fSpare = 0;
            // Two longints keep integer rules and ignore the tolerance; one real is enough to
            // widen both sides, so 1 + 2.5 is computed as 1.0 + 2.5.
            if (lk == CV_Long && rk == CV_Long)
                return op_Longs(cv_Get<int32_t>(*inLeft, kCVOffPayload), cv_Get<int32_t>(*inRight, kCVOffPayload), inOp,
                                outResult);
            return op_Reals(op_Real(*inLeft), op_Real(*inRight), inOp, outResult, inTolerance);
        default:
            return -1;
    }
}

// Applies the operator to the two cells, trying the cheap cases first: the start of an expression,
// then plain numbers, then the table by kinds. The result cell must be distinct from both
// operands, since it is reset before they are read, and must own nothing, since the reset releases
// nothing.
int do_oper(Cell* inLeft, Cell* inRight, unsigned char inOp, Cell* outResult, unsigned char inNegate,
            VDBLanguageContext* inContext)
{
    outResult->fKind = CV_Undefined;
    outResult->fSpare = 0;
    // The sign is applied in the caller's right cell, which stays changed after the call, and
    // before any rule is chosen. Kinds other than these three ignore the request. Unsigned
    // subtraction lets the smallest integer wrap to itself.
    if (inNegate != 0) {
        switch (inRight->fKind) {
            case CV_Real:
                cv_Set(*inRight, kCVOffPayload, -cv_Get<double>(*inRight, kCVOffPayload));
                break;
            case CV_Long:
                cv_Set(*inRight, kCVOffPayload, int32_t(0u - uint32_t(cv_Get<int32_t>(*inRight, kCVOffPayload))));
                break;
            case CV_Long8:
                cv_Set(*inRight, kCVOffPayload, int64_t(0ull - uint64_t(cv_Get<int64_t>(*inRight, kCVOffPayload))));
                break;
            default:
                break;
        }
    }
    // An undefined left side with "*" stands for no left operand. For a leading minus, undefined *
    // 5 with inNegate set has already turned the 5 into -5, which is then copied as the result.
    if (inLeft->fKind == CV_Undefined && inOp == stmultiplie) {
        // The start of an expression: the operand itself (numbers, dates,
        // times and booleans own nothing: their bytes are the copy).
        switch (inRight->fKind) {
            case CV_Real:
            case CV_Long:
            case CV_Long8:
            case CV_Bool:
            case CV_Word:
            case CV_Time:
            case CV_Date:
                outResult->fKind = inRight->fKind;
                std::memcpy(cv_Bytes(*outResult) + 2, cv_Bytes(*inRight) + 2, 14);
                return 0;
            default:
                // The remaining kinds may refer to storage of their own, so copying their bytes
                // would leave two cells with one reference; copycv makes the copy, and its failure
                // is reported as -108.
                return copycv(inRight, outResult) ? 0 : -108;
        }
    }
    // Reals and longints under the arithmetic and comparison operators: the
    // common case, computed without copying the cells. The tolerance is only
    // looked up for a comparison. Same results as the general path below.
    {
        const uint8_t lk0 = inLeft->fKind, rk0 = inRight->fKind;
        if ((lk0 == CV_Real || lk0 == CV_Long) && (rk0 == CV_Real || rk0 == CV_Long)) {
            const bool compares = inOp == stinf || inOp == stsup || inOp == stegal || inOp == stdif ||
                                  inOp == stinfegal || inOp == stsupegal;
            const int done = do_oper_numbers(inLeft, inRight, inOp, outResult,
                                             compares ? op_Tolerance(inContext) : kDefaultRealTolerance);
            // A negative value means the operator is not in the list of do_oper_numbers, as with
            // the bit operators; those continue to the general path.
            if (done >= 0)
                return done;
        }
    }
    // The operands are read where they lie. The bit operators take a real
    // as a longint: that longint is written into a cell of its own (its
    // kind and number only), so the caller's cells stay as they were, and
    // no operand is copied whole.
    const Cell* l = inLeft;
    const Cell* r = inRight;
    // Declared outside the switch because l and r may point to them until the function returns.
    Cell leftLong, rightLong;
    switch (inOp) {
        case stet:
        case stou:
        case stxor:
        case stshiftright:
        case stshiftleft:
        case stbitset:
        case stbitclear:
        case stbittest:
            if (l->fKind == CV_Real) {
                leftLong.fSpare = l->fSpare;
                op_SetLong(&leftLong, Num2Longint(cv_Get<double>(*l, kCVOffPayload)));
                l = &leftLong;
            }
            if (r->fKind == CV_Real) {
                rightLong.fSpare = r->fSpare;
                op_SetLong(&rightLong, Num2Longint(cv_Get<double>(*r, kCVOffPayload)));
                r = &rightLong;
            }
            break;
        default:
            break;
    }
    const double eps = op_Tolerance(inContext);
    // The kinds are read only now, after the replacement above, so that a real under a bit
    // operator is already seen as a longint and reaches op_Longs.
    const uint8_t lk = l->fKind, rk = r->fKind;

    // None of these kinds equals null, so stegal gives false, stdif gives true and any other
    // operator is an error. It stands before the branches by left kind, which would otherwise
    // refuse null on the right. The opposite order, null on the left, is handled under CV_Null.
    if (rk == CV_Null &&
        (op_IsText(lk) || lk == CV_Blob || lk == CV_Date || lk == CV_Time || op_IsNumber(lk) || lk == CV_Bool))
        return op_EqualityOnly(false, inOp, outResult);

    if (op_IsText(lk)) {
        if (op_IsText(rk))
            return op_Texts(*l, *r, inOp, outResult, inContext);
        if (op_IsNumber(rk))
            return op_Repeat(*l, *r, inOp, outResult);
        return kOpErrKinds;
    }
    if (op_IsNumber(lk)) {
        if (op_IsText(rk))
            return op_Repeat(*r, *l, inOp, outResult);
        if (rk == CV_Date) {
            if (inOp != stplus && inOp != stmoins)
                return kOpErrKinds;
            // The number counts days whichever side it stands on, and the sign comes from the
            // operator alone: 3 + date moves three days forward, and 3 - date moves three days
            // back, as date - 3 does.
            datum d = cv_Get<datum>(*r, kCVOffPayload), out{};
            AddDaysToDate(d, inOp == stplus ? op_Real(*l) : -op_Real(*l), &out);
            outResult->fKind = CV_Date;
            cv_Set(*outResult, kCVOffPayload, out);
            return 0;
        }
        // Unlike the picture case, the operands keep their order, so 100 minus a time of 40 gives
        // 60.
        if (rk == CV_Time)
            return op_TimeReal(op_Real(*l), op_Real(*r), inOp, outResult, eps);
        if (rk == CV_Picture)   // the picture is taken as the left side
            return op_PictureNumber(*r, op_Real(*l), inOp, outResult);
        if (!op_IsNumber(rk))
            return kOpErrKinds;
        // This test must come before the one for CV_Long8: a 64-bit integer with a real is
        // computed as reals, and op_Long8 could not read the real's payload.
        if (lk == CV_Real || rk == CV_Real)
            return op_Reals(op_Real(*l), op_Real(*r), inOp, outResult, eps);
        if (lk == CV_Long8 || rk == CV_Long8) {
            // The test by >= relies on the order of the operator values: everything from
            // stshiftright upward is refused for 64-bit integers. A new operator value in that
            // range would be refused too.
            if (inOp >= stshiftright || inOp == stxor || inOp == stet || inOp == stou)
                return kOpErrNum;
            return op_Long8s(op_Long8(*l), op_Long8(*r), inOp, outResult);
        }
        return op_Longs(cv_Get<int32_t>(*l, kCVOffPayload), cv_Get<int32_t>(*r, kCVOffPayload), inOp, outResult);
    }
    switch (lk) {
        case CV_Date: {
            datum a = cv_Get<datum>(*l, kCVOffPayload);
            if (rk == CV_Date) {
                datum b = cv_Get<datum>(*r, kCVOffPayload);
                if (inOp == stmoins) {
                    // The difference of two dates is a number of days, as a real. Every other
                    // operator between dates must be a comparison, or kOpErrDate is returned.
                    op_SetReal(outResult, ConvertDateToDays(a) - ConvertDateToDays(b));
                    return 0;
                }
                int x = op_DateValue(a), y = op_DateValue(b);
                return op_Compare(x < y ? -1 : x > y ? 1 : 0, inOp, outResult) ? 0 : kOpErrDate;
            }
            if (op_IsNumber(rk)) {
                if (inOp != stplus && inOp != stmoins)
                    return kOpErrKinds;
                datum out{};
                AddDaysToDate(a, inOp == stplus ? op_Real(*r) : -op_Real(*r), &out);
                outResult->fKind = CV_Date;
                cv_Set(*outResult, kCVOffPayload, out);
                return 0;
            }
            return kOpErrKinds;
        }
        case CV_Time:
            if (rk == CV_Time)
                return op_Times(cv_Get<int32_t>(*l, kCVOffPayload), cv_Get<int32_t>(*r, kCVOffPayload), inOp,
                                outResult);
            if (op_IsNumber(rk))
                return op_TimeReal(op_Real(*l), op_Real(*r), inOp, outResult, eps);
            return kOpErrKinds;
        case CV_Bool:
            if (rk == CV_Bool) {
                // Both operands are already evaluated, so "&" and "|" do not skip the right side.
                // Booleans have no order: stinf and its like give kOpErrBool.
                bool a = l->fPayload[0] != 0, b = r->fPayload[0] != 0;
                switch (inOp) {
                    case stegal:
                        op_SetBool(outResult, a == b);
                        return 0;
                    case stdif:
                        op_SetBool(outResult, a != b);
                        return 0;
                    case stet:
                        op_SetBool(outResult, a && b);
                        return 0;
                    case stou:
                        op_SetBool(outResult, a || b);
                        return 0;
                    default:
                        return kOpErrBool;
                }
            }
            return kOpErrKinds;
        // Undefined equals null but has no comparison with anything else, not even with another
        // undefined value. With "*" an undefined left side has already been answered as the start
        // of an expression.
        case CV_Undefined:
            return rk == CV_Null ? op_EqualityOnly(true, inOp, outResult) : kOpErrKinds;
        // Against null, only the reference in the cell is tested. Two pointers are compared by
        // V8ZPointer::Equal, which is given the context, rather than by the addresses in the
        // cells.
        case CV_Pointer:
            if (rk == CV_Null)
                return op_EqualityOnly(op_Ref(*l) == nullptr, inOp, outResult);
            if (rk == CV_Pointer)
                return op_EqualityOnly(V8ZPointer::Equal(inContext, static_cast<const V8ZPointer*>(op_Ref(*l)),
                                                         static_cast<const V8ZPointer*>(op_Ref(*r))),
                                       inOp, outResult);
            return kOpErrKinds;
        // Objects and collections can only be compared with null; comparing two of them gives
        // kOpErrKinds.
        case CV_Object:
        case CV_Collection:
            return rk == CV_Null ? op_EqualityOnly(op_Ref(*l) == nullptr, inOp, outResult) : kOpErrKinds;
        case CV_Picture:
            // A picture equals null when it is absent or empty.
            if (rk == CV_Null)
                return op_EqualityOnly(op_NoPicture(*l), inOp, outResult);
            if (rk == CV_Picture)
                return op_Pictures(*l, *r, inOp, outResult);
            if (op_IsNumber(rk))
                return op_PictureNumber(*l, op_Real(*r), inOp, outResult);
            // The only rule between a picture and a text is the keyword search with stmodulo, like
            // the one for texts. An absent picture has no keywords and gives false.
            if (op_IsText(rk)) {
                if (inOp != stmodulo)
                    return kOpErrNum;
                ovak::VString word;
                (void)CVToString(*r, word);
                const ovak::VPicture* p = op_Picture(*l);
                op_SetBool(outResult, p != nullptr && ovak::PictureHasKeyword(*p, word));
                return 0;
            }
            return kOpErrKinds;
        // Mirrors the comparisons with null on the right, so swapping the sides does not change
        // the answer. Null also equals undefined; against other kinds stegal gives false without
        // an error, while null + 3 gives kOpErrKinds.
        case CV_Null:
            if (rk == CV_Picture)
                return op_EqualityOnly(op_NoPicture(*r), inOp, outResult);
            if (rk == CV_Object || rk == CV_Pointer || rk == CV_Collection)
                return op_EqualityOnly(op_Ref(*r) == nullptr, inOp, outResult);
            return op_EqualityOnly(rk == CV_Null || rk == CV_Undefined, inOp, outResult);
        default:
            return kOpErrKinds;
    }
}

// The words of an operator's error --------------------------------------

namespace {

// A kind as the error's words name it (an entry of the error tables).
ovak::VString op_KindWords(uint8_t inKind)
{
    // The groups are wider than those of the operators: CV_Word and CV_Float are also called
    // numbers, though op_IsNumber refuses them. Array kinds are recognised by IsArrayKind, so they
    // are tested in the default case.
    switch (inKind) {
        case CV_Real:
        case CV_Long:
        case CV_Long8:
        case CV_Word:
        case CV_Float:
            return gs("LANG_KindNumber", "a number");
        case CV_Text:
        case CV_StrVar:
        case CV_StrUnicode:
        case CV_Alpha:
            return gs("LANG_KindText", "a text");
        case CV_Date:
            return gs("LANG_KindDate", "a date");
        case CV_Time:
            return gs("LANG_KindTime", "a time");
        case CV_Bool:
            return gs("LANG_KindBoolean", "a Boolean");
        case CV_Picture:
        case CV_LegacyPicture:
            return gs("LANG_KindPicture", "a picture");
        case CV_Blob:
            return gs("LANG_KindBlob", "a BLOB");
        case CV_Pointer:
        case CV_LegacyPtr:
            return gs("LANG_KindPointer", "a pointer");
        case CV_Object:
            return gs("LANG_KindObject", "an object");
        case CV_Collection:
            return gs("LANG_KindCollection", "a collection");
        case CV_Null:
            return gs("LANG_KindNull", "null");
        case CV_Undefined:
            return gs("LANG_KindUndefined", "an undefined value");
        default:
            return IsArrayKind(inKind) ? gs("LANG_KindArray", "an array")
                                       : gs("LANG_KindOther", "a value of another kind");
    }
}

}   // namespace

ovak::VString OperatorErrorDetail(uint8_t inLeftKind, uint8_t inRightKind, const ovak::VString& inUndefinedName)
{
    ovak::VString detail = gs("LANG_OperatorMet", "the operator met {left} and {right}");
    FormatLocalizedParameter(detail, ovak::VString("left"), op_KindWords(inLeftKind));
    FormatLocalizedParameter(detail, ovak::VString("right"), op_KindWords(inRightKind));
    // The name is put in front only when one side really is undefined. With the name total and a
    // text on the right, the English words read "total is undefined; the operator met an undefined
    // value and a text".
    if (!inUndefinedName.IsEmpty() && (inLeftKind == CV_Undefined || inRightKind == CV_Undefined)) {
        ovak::VString undefined = gs("LANG_UndefinedVariable", "{name} is undefined");
        FormatLocalizedParameter(undefined, ovak::VString("name"), inUndefinedName);
        undefined += "; ";
        undefined += detail;
        return undefined;
    }
    return detail;
}

void RaiseOperatorError(int inNumber, uint8_t inLeftKind, uint8_t inRightKind, const ovak::VString& inUndefinedName)
{
    // Other numbers, such as -108 for lack of memory, have nothing to do with the operands' kinds,
    // so they are raised without the detail about them.
    if (inNumber != kOpErrBool && inNumber != kOpErrNum && inNumber != kOpErrText && inNumber != kOpErrDate &&
        inNumber != kOpErrKinds && inNumber != kOpErrPicture) {
        ovak::RaiseLanguageError(inNumber);
        return;
    }
    (void)ThrowErrorAndRelease(
        nullptr,
        new VError8Z_generic(inNumber, ovak::VString(), OperatorErrorDetail(inLeftKind, inRightKind, inUndefinedName)));
}

void RaiseUnknownName(calcblock* inBlock, const unsigned char* inName, int inNumber)
{
    // The words name the word that is neither ("Strng is not a command, a
    // method or a variable") instead of the number's general ones.
    ovak::VString name;
    CTokens2Text::InsertString(inName, name);
    ovak::VString detail = gs("LANG_NotACommandOrMethod", "{name} is not a command, a method or a variable");
    FormatLocalizedParameter(detail, ovak::VString("name"), name);
    auto* error = new VError8Z_generic(inNumber, ovak::VString(), detail);
    error->SetDetailIsTheWords(true);
    (void)ThrowErrorAndRelease(inBlock, error);
}

void RaiseOperatorErrorFor(VDBLanguageContext_interpreted* ioContext, int inNumber, uint8_t inLeftKind,
                           uint8_t inRightKind, const unsigned char* inName, uint8_t inScope)
{
    // The name belongs to the right operand, so an undefined left side does not count. Testing
    // inName here also lets the code below use it without another null test.
    const bool undefined = inName != nullptr && inRightKind == CV_Undefined;
    // Calling the word unknown takes stricter proof than an undefined value: scope 1, no such
    // variable in the context, and a root stating that it may not give a process variable of that
    // name. If any of this is missing, the ordinary operator error is raised.
    if (undefined && inScope == 1 && ioContext != nullptr &&
        ioContext->FindVariable(inScope, inName, false) == nullptr) {
        const VDBLanguageRoot* root = ioContext->GetRoot();
        if (root != nullptr && !root->MayGiveProcessVariable(inName)) {
            RaiseUnknownName(nullptr, inName, inNumber);
            return;
        }
    }
    ovak::VString name;
    // The name stays empty unless the right side is undefined, and an empty name makes
    // OperatorErrorDetail leave out the "is undefined" part.
    if (undefined)
        CTokens2Text::InsertString(inName, name);
    RaiseOperatorError(inNumber, inLeftKind, inRightKind, name);
}
