// The math commands of the language: integer and decimal parts, rounding and
// truncation to places, remainder, absolute value, trigonometry, square
// root, random numbers, negation and the real comparison tolerance. One
// handler serves several numbers and picks its variant from the link.
#include <cmath>
#include <random>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "values/ChampVar.h"
#include "values/NumberFormat8Z.h"
#include "values/calling/VCommandParams.h"

namespace ovak {

// Rounds half away from zero, a fractional part of 0.4999999 counting as
// one half; places -1 leaves the value unscaled.
void do_round(double& ioValue, int32_t inPlaces)
{
    // The default of -1 places skips scaling both here and on the way out, so a caller that has
    // already scaled its value can use the same rounding.
    double factor = 1;
    if (inPlaces != -1) {
        factor = std::pow(10.0, double(inPlaces));
        ioValue *= factor;
    }
    // The work is done on the magnitude and the sign is put back afterwards, which sends halves
    // away from zero: -2.5 gives m = 2.5, f = 0.5, floor(3.01) = 3 and then -3.
    const double m = std::fabs(ioValue);
    const double f = m - std::floor(m);
    // The threshold is read as written: 1.4999999 has a stored fraction a
    // hair below 0.4999999 and still counts as one half.
    double r = f < 0.4999999 - 1e-12 ? std::floor(m + 0.5) : std::floor(m + 0.51);
    ioValue = ioValue < 0 ? -r : r;
    if (inPlaces != -1)
        ioValue /= factor;
}

namespace {

// The real as the database's default text shows it, cut at the decimal
// separator and read back: the integer part of what the user sees.
double math_TextTruncate(double inValue)
{
    VString text;
    strreel(nullptr, inValue, text, true);
    VIndex dot = text.FindUniChar(UniChar('.'));
    // The position is 1-based: for "12.75" the separator is at 3 and two characters are kept. A
    // text without a separator is read back whole.
    if (dot > 0)
        text.Truncate(dot - 1);
    return EvalReal(text, UniChar('.'));
}

double math_DecimalPart(double inValue)
{
    // Magnitudes just short of 1 and below are their own decimal part and skip the text
    // conversion. The sign is dropped, as it is on the other paths.
    if (inValue > -0.9999999999999991 && inValue < 0.9999999999999991)
        return std::fabs(inValue);
    if (inValue < 1e18) {
        VString text;
        strreel(nullptr, inValue, text, true);
        VIndex dot = text.FindUniChar(UniChar('.'));
        if (dot <= 0)
            return 0;
        VString fraction("0");
        VString rest;
        // The substring starts at the separator and runs to the end, so "12.75" gives ".75", and
        // the "0" in front makes it "0.75" before it is read back. A leading minus sign stays
        // behind with the integer digits.
        text.GetSubString(dot, text.GetLength() - dot + 1, rest);
        fraction.AppendString(rest);
        return EvalReal(fraction, UniChar('.'));
    }
    // Doubles from 1e18 up are whole numbers, so the result for them is 0. NaN and infinity also
    // arrive here, since they fail both comparisons above, and come out as NaN.
    const double fl = std::floor(inValue);
    const double k = inValue - fl > 0.9999999999999991 ? fl + 1 : fl;
    double r = std::fabs(inValue - k);
    return r < 8.881784197001252e-16 ? 0 : r;
}

double math_RoundNearest(double inValue)
{
    do_round(inValue, -1);
    return inValue;
}

void do_arrondi(runtime8zLink* inLink)
{
    const int32_t command = inLink->GetCommandNumber();
    switch (command) {
        case kCmd_IntegerPart: {
            double v = GetRealParam(inLink, 1);
            // The text route hides tiny binary errors that the user does not see in the displayed
            // number. Zero, negative values and values from 1e13 up use floor, so -2.5 gives -3.
            returnReal(inLink, v > 0 && v < 1e13 ? math_TextTruncate(v) : std::floor(v));
            return;
        }
        case kCmd_DecimalPart:
            returnReal(inLink, math_DecimalPart(GetRealParam(inLink, 1)));
            return;
        case kCmd_RoundToPlaces: {
            double v = GetRealParam(inLink, 1);
            // Scaling is done here rather than in do_round because -1 means "unscaled" there,
            // while here it is a real request: 1234 to -1 places becomes 123.4, then 123, then
            // 1230.
            const double factor = std::pow(10.0, GetRealParam(inLink, 2));
            double product = v * factor;
            do_round(product, -1);
            returnReal(inLink, product / factor);
            return;
        }
        case kCmd_TruncateToPlaces: {
            double v = GetRealParam(inLink, 1);
            const double factor = std::pow(10.0, GetRealParam(inLink, 2));
            // The small addend makes up for products that land just under an integer: 2.3 * 100 is
            // stored as 229.99999999999997 and would otherwise be cut to 229 instead of 230.
            returnReal(inLink, std::floor(v * factor + 2e-08) / factor);
            return;
        }
        case kCmd_RemainderOfADivision: {
            // Two longints stay in integer arithmetic and give a longint. A zero divisor falls
            // through to the real path, where the quotient is infinite or NaN and the result is
            // NaN.
            if (GetParamKind(inLink, 1) == CV_Long && GetParamKind(inLink, 2) == CV_Long) {
                const int32_t divisor = GetLongParam(inLink, 2);
                if (divisor != 0) {
                    const int32_t dividend = GetLongParam(inLink, 1);
                    // The one overflowing quotient has remainder 0.
                    returnLong(inLink, divisor == -1 ? 0 : dividend % divisor);
                    return;
                }
            }
            // Real operands are rounded to whole numbers first, so 7.5 and 2 are treated as 8 and
            // 2 and leave 0.
            const double dividend = math_RoundNearest(GetRealParam(inLink, 1));
            const double divisor = math_RoundNearest(GetRealParam(inLink, 2));
            double q = dividend / divisor;
            if (std::isnan(q) || std::isinf(q)) {
                returnReal(inLink, std::nan(""));
                return;
            }
            // Cutting the text drops the fraction towards zero, so the remainder takes the
            // dividend's sign: -7 and 2 give q = -3.5, then -3, and a result of -1.
            q = q < 1e12 ? math_TextTruncate(q) : std::floor(q);
            returnReal(inLink, dividend - divisor * q);
            return;
        }
        case kCmd_AbsoluteValue:
            if (GetParamKind(inLink, 1) == CV_Long) {
                const int32_t v = GetLongParam(inLink, 1);
                // The smallest longint has no positive counterpart: it stays.
                returnLong(inLink, v < 0 && v != INT32_MIN ? -v : v);
                return;
            }
            returnReal(inLink, std::fabs(GetRealParam(inLink, 1)));
            return;
        default:
            return;
    }
}

void do_trigo(runtime8zLink* inLink)
{
    const double v = GetRealParam(inLink, 1);
    double r = 0;
    switch (inLink->GetCommandNumber()) {
        case kCmd_Sine:
            r = std::sin(v);
            break;
        case kCmd_Cosine:
            r = std::cos(v);
            break;
        case kCmd_Tangent:
            r = std::tan(v);
            break;
        case kCmd_ArcTangent:
            r = std::atan(v);
            break;
        case kCmd_Exponential:
            r = std::exp(v);
            break;
        case kCmd_NaturalLogarithm:
            r = std::log(v);
            break;
        default: return;
    }
    returnReal(inLink, r);
}

// A negative finite argument gives NaN, which is returned as it is.
void do_SquareRoot(runtime8zLink* inLink) { returnReal(inLink, std::pow(GetRealParam(inLink, 1), 0.5)); }

void do_hasard(runtime8zLink* inLink)
{
    // Each thread owns and seeds its own generator, so no lock is needed and threads do not share
    // a sequence.
    thread_local std::mt19937 generator{std::random_device{}()};
    // The mask keeps the low 15 bits, giving 0 to 32767.
    returnLong(inLink, int32_t(generator() & 0x7FFF));
}

void do_Non(runtime8zLink* inLink) { returnBool(inLink, !GetBoolParam(inLink, 1)); }

void do_SetEpsilon(runtime8zLink* inLink)
{
    const double epsilon = GetRealParam(inLink, 1);
    // Written as a negated range so that NaN, which fails both comparisons, is refused along with
    // values outside 0 to 0.001. The tolerance in force then stays as it was.
    if (!(epsilon >= 0 && epsilon <= 0.001))
        return;
    VDBLanguageRoot* root = VDBLanguageRoot::GetRootOf(runtime8zLink::LanguageContextOf(inLink));
    if (root != nullptr)
        root->SetEpsilon(epsilon);
}

}  // namespace

namespace coreruntime {

void InstallCommands_math()
{
    // The numbers listed for do_arrondi and do_trigo must match the cases in their switches: a
    // number without a case returns without setting a result.
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_IntegerPart, &do_arrondi},
        {kCmd_DecimalPart, &do_arrondi},
        {kCmd_RoundToPlaces, &do_arrondi},
        {kCmd_TruncateToPlaces, &do_arrondi},
        {kCmd_RemainderOfADivision, &do_arrondi},
        {kCmd_AbsoluteValue, &do_arrondi},
        {kCmd_Sine, &do_trigo},
        {kCmd_Cosine, &do_trigo},
        {kCmd_Tangent, &do_trigo},
        {kCmd_ArcTangent, &do_trigo},
        {kCmd_Exponential, &do_trigo},
        {kCmd_NaturalLogarithm, &do_trigo},
        {kCmd_SquareRoot, &do_SquareRoot},
        {kCmd_RandomNumber, &do_hasard},
        {kCmd_Not, &do_Non},
        {kCmd_SetEpsilon, &do_SetEpsilon},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace coreruntime

}  // namespace ovak
