// The reduction of a formula to a data source. It walks a list of token
// start offsets backwards; each rule consumes the tokens it recognises and,
// where a part is nested (the target of a dereference, the array before a
// subscript), an unrecognised part makes the enclosing rule fail.
#include "values/DataSourcesFromCalc8Z.h"

#include <cstring>
#include <vector>

#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"
#include "values/context/VarDef.h"
#include "values/tokens/V8ZFormulaBuilder.h"
#include "values/DataSourceMember8Z.h"
#include "values/datasources/VDataSources.h"

namespace {

// Copies the bytes because the offset need not be aligned for a 16-bit read.
int16_t TokenShort(const champoper& inToken, int inOffset)
{
    int16_t v;
    std::memcpy(&v, inToken.payload + inOffset, 2);
    return v;
}

// Accepts a real or long constant, whose type is in payload byte 0 and whose value starts at byte
// 2. On false the output is left untouched.
bool NumericConstant(const champoper& inToken, int32_t& outValue)
{
    if (inToken.kind != constante)
        return false;
    const uint8_t* value = inToken.payload + 2;
    if (inToken.payload[0] == kConstReal) {
        double d;
        std::memcpy(&d, value, 8);
        // The conversion drops the fraction, so the limits are open and one beyond the 32-bit
        // range: 2147483647.9 becomes 2147483647, while 2147483648.0 is refused. Testing for "not
        // inside" also refuses a NaN, which fails both comparisons.
        if (!(d > -2147483649.0 && d < 2147483648.0))
            return false;
        outValue = int32_t(d);
        return true;
    }
    if (inToken.payload[0] == kConstLong) {
        std::memcpy(&outValue, value, 4);
        return true;
    }
    return false;
}

bool IsVariableKind(uint8_t inKind) { return inKind == variab || inKind == localvar || inKind == globglobvar; }

void Release(VDataSource* inSource)
{
    if (inSource != nullptr)
        inSource->Release();
}

// Binds one formula, from its last token to its first. The constructor records where each token
// starts, Run begins at the last one, and Reduce picks a rule by its kind and calls itself for the
// part to the left. For a variable a followed by members b and c, it reaches a at token 0, wraps
// it in a source for b, then wraps that in one for c.
class Reducer {
public:
    Reducer(VDBLanguageContext* inContext, calcrec** inFormula, bool inFlag, bool inInContext, int32_t inContextValue,
            uint32_t inOptions)
        : fContext(inContext), fFormula(inFormula), fFlag(inFlag), fInContext(inInContext),
          fContextValue(inContextValue), fOptions(inOptions)
    {
        champoper t;
        short position = 0;
        for (;;) {
            short start = position;
            getchamp(fFormula, &t, &position);
            // Stops at the end token, which is not recorded, or when reading no longer advances,
            // which would otherwise loop forever.
            if (t.kind == plusrien || position <= start)
                break;
            fOffsets.push_back(start);
        }
    }

    // Returns null for a formula without tokens; otherwise the caller owns the source returned.
    VDataSource* Run()
    {
        if (fOffsets.empty())
            return nullptr;
        int position = int(fOffsets.size()) - 1;
        return Reduce(position, false);
    }

private:
    // Reads the token again from the formula, which must therefore stay unchanged while the
    // reducer works. The offset is copied first because getchamp moves the position it is given.
    champoper Token(int inIndex) const
    {
        champoper t;
        short p = fOffsets[size_t(inIndex)];
        getchamp(fFormula, &t, &p);
        return t;
    }

    // A new formula of the tokens inFrom to inTo (inclusive).
    calcrec** Copy(int inFrom, int inTo) const
    {
        V8ZFormulaBuilder builder;
        for (int i = inFrom; i <= inTo; ++i)
            if (!builder.Put(Token(i)))
                return nullptr;
        return builder.Create();
    }

    // Makes a source that evaluates tokens inFrom to inTo as a whole; null if they cannot be
    // copied or memory runs out.
    VDataSource* Expression(int inFrom, int inTo, uint32_t inOptions) const
    {
        calcrec** formula = Copy(inFrom, inTo);
        if (formula == nullptr)
            return nullptr;
        VDataSource* source = new (std::nothrow) VDataSource_expression(fContext, formula, fFlag, inOptions);
        DisposeFormula(formula);   // the source keeps its own copy
        return source;
    }

    // Reduces the part that ends at ioPosition and moves ioPosition to the left of what was
    // consumed. Simple operands are bound only at token 0: in 1+x the x is token 2, so the
    // outermost call evaluates the entire formula instead. A nested call returns null in such a
    // case, which makes the enclosing rule fail.
    VDataSource* Reduce(int& ioPosition, bool inNested)
    {
        const int start = ioPosition;
        const champoper t = Token(start);
        uint32_t options = fOptions;
        // Set for a call that begins at token 0. Such a call may be evaluated even when nested,
        // because tokens 0 to start are then exactly that call.
        bool bare = false;
        VDataSource* built = nullptr;
        switch (t.kind) {
            case fonction:
            case xproc:
                --ioPosition;
                bare = start == 0;
                break;
            case xcritere: {
                --ioPosition;
                // A field of a root table; subtable paths are not bound here.
                if (start != 0 || TokenShort(t, 4) != 0)
                    break;
                // Without services or a matching table nothing is built: the outermost call falls
                // back to an expression, a nested one fails.
                VDBLanguageServices* services = fContext->GetServices();
                IFieldTable* table = services != nullptr ? services->GetFieldTable(TokenShort(t, 2)) : nullptr;
                if (table == nullptr)
                    break;
                options |= fContext->DefaultDataSourceOptions();
                built = new (std::nothrow) VDataSource_field(table, TokenShort(t, 0), options);
                break;
            }
            case parend: {
                // At the outermost level a closing parenthesis means evaluating everything, so its
                // partner is not looked for.
                if (!inNested)
                    break;
                int depth = 0;
                int i = start;
                for (; i >= 0; --i) {
                    uint8_t k = Token(i).kind;
                    depth += k == parend ? 1 : k == pareng ? -1 : 0;
                    if (depth == 0)
                        break;
                }
                // In f(x) followed by a member, the scan runs from token 3 back to the parenthesis
                // at token 1, and token 0 is the function, so tokens 0 to 3 become the member's
                // parent. In 1+f(x) the parenthesis is at token 3 and the nested part is refused.
                if (i == 1) {
                    uint8_t k = Token(0).kind;
                    bare = k == fonction || k == xproc;
                }
                ioPosition = i - 1;
                break;
            }
            case variab:
            case globglobvar:
                if (start == 0) {
                    ovak::VString name;
                    TokenStringToVString(t.payload, name);
                    built = new (std::nothrow) VDataSource_variable(fContext, t.kind == variab ? 1 : 2, name, options);
                }
                break;
            case localvar:
                if (start == 0) {
                    vardef def;
                    std::memset(&def, 0, sizeof def);
                    def.index1 = -1;
                    def.index2 = -1;
                    def.scope = 0;
                    // The name is a length byte followed by its characters, so a name of 3
                    // characters copies 4 bytes.
                    std::memcpy(def.name, t.payload, size_t(t.payload[0]) + 1);
                    built = new (std::nothrow) VDataSource_variable(fContext, def, options);
                }
                break;
            // The dereference follows its target, so the target is reduced first, as a nested part
            // ending one token to the left.
            case pointeur: {
                --ioPosition;
                VDataSource* inner = ioPosition >= 0 ? Reduce(ioPosition, true) : nullptr;
                if (inner != nullptr) {
                    built = new (std::nothrow) VDataSource_pointer(inner, options | fContext->DefaultDataSourceOptions());
                    inner->Release();
                }
                break;
            }
            case rightbracket:
                built = Subscript(ioPosition, leftbracket, rightbracket);
                break;
            case tokenRightSubscript:
                built = Subscript(ioPosition, tokenLeftSubscript, tokenRightSubscript);
                break;
            case tokenMember: {
                ovak::VString name;
                TokenStringToVString(t.payload, name);
                --ioPosition;
                VDataSource* inner = ioPosition >= 0 ? Reduce(ioPosition, true) : nullptr;
                if (inner != nullptr) {
                    built = new (std::nothrow) VDataSource_ds(inner, name, options);
                    // The member source retained its parent when constructed, so this drops only
                    // the local reference. If the allocation failed, it lets go of the parent that
                    // is no longer needed.
                    inner->Release();
                }
                break;
            }
            case parametre: {
                // A numbered parameter is bound only in the frame the caller
                // names; elsewhere it is evaluated.
                const int16_t number = TokenShort(t, 0);
                if (start == 0 && fInContext && number >= 0)
                    built = new (std::nothrow)
                        VDataSource_contextParameter(fContext, uint32_t(fContextValue), number, options);
                break;
            }
            default:
                break;
        }
        if (built != nullptr)
            return built;
        // Uses start, not ioPosition, which the rules above may already have moved; the expression
        // must still include the last token.
        if (!inNested || bare)
            return Expression(0, start, options);
        return nullptr;
    }

    // Tries a constant index, then a variable subscripted by itself, then any index expression.
    // The short forms work on a local position, so when they give no element the general form
    // starts again from the same closing bracket. Null means that no element source could be made.
    VDataSource* Subscript(int& ioPosition, uint8_t inOpen, uint8_t inClose)
    {
        const int close = ioPosition;
        const bool objectBracket = inOpen == tokenLeftSubscript;
        // Holds when exactly one token lies between the brackets. For a{3} the closing bracket is
        // token 3, the opening one token 1, the index token 2, and the array ends at token 0.
        if (close >= 2 && Token(close - 2).kind == inOpen) {
            champoper index = Token(close - 1);
            int32_t value = 0;
            if (NumericConstant(index, value)) {
                int p = close - 3;
                VDataSource* inner = p >= 0 ? Reduce(p, true) : nullptr;
                VDataSource* e = VDataSource_element::CreateWithIndex(inner, value, objectBracket, fOptions);
                Release(inner);
                if (e != nullptr) {
                    ioPosition = p;
                    return e;
                }
            } else if (!objectBracket && close == 3 && IsVariableKind(index.kind)) {
                champoper array = Token(0);
                ovak::VString a, b;
                TokenStringToVString(array.payload, a);
                TokenStringToVString(index.payload, b);
                // A variable indexed by itself, as in a{a}, stands for the array's current
                // element. Both kind and name must match, so a local variable indexed by a process
                // one of the same name takes the general form.
                if (array.kind == index.kind && a.EqualToString(b, false)) {
                    int p = 0;
                    VDataSource* inner = Reduce(p, true);
                    VDataSource* e =
                        VDataSource_element::CreateWithSpecialIndex(inner, VDataSource_element::kCurrentElementMode, fOptions);
                    Release(inner);
                    if (e != nullptr) {
                        ioPosition = p;
                        return e;
                    }
                }
            }
        }
        // Walks left to the matching bracket, counting only this kind of bracket. For a{b{2}} the
        // depth goes 1, 2, 2, 1, 1, 0 from token 6 to token 1, so the index is tokens 2 to 5.
        int depth = 0;
        int open = close;
        for (; open >= 0; --open) {
            uint8_t k = Token(open).kind;
            depth += k == inClose ? 1 : k == inOpen ? -1 : 0;
            if (depth == 0)
                break;
        }
        // Refuses a bracket without a partner and an empty subscript: in a{} the index would run
        // from token 2 to token 1.
        if (open < 0 || open + 1 > close - 1)
            return nullptr;
        VDataSource* indexSource = Expression(open + 1, close - 1, 4);
        if (indexSource == nullptr)
            return nullptr;
        int p = open - 1;
        VDataSource* inner = p >= 0 ? Reduce(p, true) : nullptr;
        VDataSource* e = inner != nullptr
                             ? VDataSource_element::CreateWithIndexSource(inner, indexSource, objectBracket, fOptions)
                             : nullptr;
        // Both local references are dropped whether or not an element was created; inner may be
        // null here, indexSource may not.
        Release(inner);
        indexSource->Release();
        ioPosition = p;
        return e;
    }

    // Neither the context nor the formula is retained or disposed of here; both must outlive the
    // reducer, and the entry functions make sure neither is null.
    VDBLanguageContext* fContext;
    calcrec** fFormula;
    bool fFlag;
    bool fInContext;
    // Has a meaning only when fInContext is true; otherwise it is 0 and is not used.
    int32_t fContextValue;
    uint32_t fOptions;
    // Start positions in ascending order, so that an index into this list is the token's number.
    std::vector<short> fOffsets;
};

}  // namespace

// The formula stays the caller's, and so does the returned source, to be released. With no frame
// named, a formula made of a single numbered parameter gives an expression source.
VDataSource* CreateDataSourceFromCalc(VDBLanguageContext* inContext, calcrec** inFormula, bool inFlag,
                                      uint32_t inOptions)
{
    if (inContext == nullptr || inFormula == nullptr)
        return nullptr;
    return Reducer(inContext, inFormula, inFlag, false, 0, inOptions).Run();
}

// Differs only in naming the frame: a formula made of a single parameter numbered 0 or more is
// bound to that parameter in frame inContextValue instead of being evaluated.
VDataSource* CreateDataSourceFromCalcInContext(VDBLanguageContext* inContext, calcrec** inFormula, bool inFlag,
                                               int32_t inContextValue, uint32_t inOptions)
{
    if (inContext == nullptr || inFormula == nullptr)
        return nullptr;
    return Reducer(inContext, inFormula, inFlag, true, inContextValue, inOptions).Run();
}
