// Two single walks over the statement: comments out, references to "?".
#include "sql/detail/VStmtPreprocessor.h"

#include <algorithm>
#include <new>
#include <string>

#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBTableContext.h"
#include "language/formulas/FormulaTokenize.h"
#include "values/ChampVar.h"
#include "values/DataSourcesFromCalc8Z.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VTableParams.h"
#include "values/context/V8ZPointer.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"
#include "values/datasources/VDataSource.h"
#include "values/datasources/VDataSources.h"

using namespace ovak;

namespace {

// The characters that end a name: the digits, the point, the colon, then
// the operators, the quotes and the backslash.
const std::u16string& EndSet()
{
    // The order counts: Ends decides by position, with the digits at 0 to 9, the point at 10 and
    // the separators from 11 on. A new character that ends a name goes at the end.
    static const std::u16string sSet = u"0123456789.:<>+-/*=;,^()~|&!?%\"'\\";
    return sSet;
}

// At the first position every character of the set ends the name. Later on digits belong to it,
// separators end it, and the point ends it only when inPointEnds is set. So "a1" is read whole,
// while "1a" yields no name.
bool Ends(UniChar inChar, bool inFirst, bool inPointEnds)
{
    const size_t at = EndSet().find(char16_t(inChar));
    if (at == std::u16string::npos)
        return false;
    if (inFirst)
        return true;
    if (at == 10)
        return inPointEnds;
    return at >= 11;
}

}   // namespace

// Rewrites fInput in place, and Start reads fInput, so this has to run before Start for comments
// to be dropped.
void VStmtPreprocessor::SkipComments()
{
    const VIndex n = fInput.GetLength();
    std::u16string out;
    out.reserve(size_t(n));
    // Holds the character that opened the quoted part, or 0 outside one. Only that same character
    // closes it, so comment marks and other kinds of quote inside are copied untouched.
    UniChar quote = 0;
    // Indexes here count from 0 while GetUniChar counts from 1. Past the end the result is 0,
    // which matches no character tested below.
    auto at = [&](VIndex i) -> UniChar { return i < n ? fInput.GetUniChar(i + 1) : 0; };
    for (VIndex i = 0; i < n; ++i) {
        const UniChar c = at(i);
        if (quote != 0) {
            out.push_back(char16_t(c));
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '"' || c == '\'' || c == '`') {
            quote = c;
            out.push_back(char16_t(c));
        } else if (c == '/' && i + 1 < n && at(i + 1) == '*') {
            // The search for the end starts at the slash: "/*/" is a whole
            // comment; without an end the rest is dropped.
            VIndex j = i + 1;
            while (j + 1 < n && !(at(j) == '*' && at(j + 1) == '/'))
                ++j;
            i = j + 1 < n ? j + 1 : n;
        } else if (c == '/' && i + 1 < n && at(i + 1) == '/') {
            VIndex j = i + 2;
            while (j < n && at(j) != '\r' && at(j) != '\n')
                ++j;
            // With CR LF only the CR is swallowed; the LF is copied on the next turn.
            i = j;   // the ending CR or LF goes with the comment
        } else {
            out.push_back(char16_t(c));
        }
    }
    fInput.FromUniString(reinterpret_cast<const UniChar*>(out.data()), VIndex(out.size()));
}

namespace {

bool IsSpace(char16_t inChar) { return inChar == u' ' || inChar == u'\t' || inChar == 0x00A0; }

// inFrom may equal the length, which gives an empty string, but must not exceed it, since substr
// would throw.
std::u16string Trimmed(const std::u16string& inText, size_t inFrom = 0)
{
    size_t b = inFrom, e = inText.size();
    while (b < e && IsSpace(inText[b]))
        ++b;
    while (e > b && IsSpace(inText[e - 1]))
        --e;
    return inText.substr(b, e - b);
}

VString ToVString(const std::u16string& inText)
{
    VString s;
    s.FromUniString(reinterpret_cast<const UniChar*>(inText.data()), VIndex(inText.size()));
    return s;
}

// A field reference in the one form "[Table]Field": "[T].F", "[T].[F]",
// "T.[F]" and "T.F" are the same field.
std::u16string NormalizedField(std::u16string inName)
{
    // For "[T].[F]" the first "]" is at 2, so the result is "[T]" plus one character from position
    // 5: "[T]F". "[T].F" only loses its point. A name with neither bracket nor point comes back
    // unchanged, and ResolveField then refuses it.
    if (!inName.empty() && inName[0] == u'[') {
        const size_t close = inName.find(u']');
        if (close != std::u16string::npos && close + 1 < inName.size() && inName[close + 1] == u'.') {
            if (close + 2 < inName.size() && inName[close + 2] == u'[' && inName.back() == u']')
                return inName.substr(0, close + 1) + inName.substr(close + 3, inName.size() - close - 4);
            inName.erase(close + 1, 1);
        }
        return inName;
    }
    const size_t dot = inName.find(u'.');
    if (dot == std::u16string::npos)
        return inName;
    std::u16string field = inName.substr(dot + 1);
    if (field.size() >= 2 && field[0] == u'[' && field.back() == u']')
        field = field.substr(1, field.size() - 2);
    return u"[" + inName.substr(0, dot) + u"]" + field;
}

bool IsPointer(uint8_t inKind) { return inKind == CV_LegacyPtr || inKind == CV_Pointer; }

}   // namespace

VStmtPreprocessor::VStmtPreprocessor(const VString& inStatement, runtime8zLink* inLink)
    : fInput(inStatement), fLink(inLink)
{}

VStmtPreprocessor::~VStmtPreprocessor() = default;

// Succeeds once both the table and the field number are found. fSource may still be empty then,
// when there is no context, service or field table, so success does not promise a source.
bool VStmtPreprocessor::ResolveField(Placeholder& ioEntry)
{
    const std::u16string name(reinterpret_cast<const char16_t*>(ioEntry.fName.GetCPointer()),
                              size_t(ioEntry.fName.GetLength()));
    // The first "]" parts the two names: in "[T]F" the table is "T" and the rest, trimmed, is the
    // field.
    const size_t close = name.find(u']');
    if (fLink == nullptr || name.empty() || name[0] != u'[' || close == std::u16string::npos)
        return false;
    V8ZDatabase* database = tableparams::Database(fLink);
    if (database == nullptr)
        return false;
    const int16_t table = database->FindTableNoByVirtualName(ToVString(Trimmed(name.substr(1, close - 1))), true);
    VDB8ZTableProxy* proxy = table > 0 ? database->GetCritHandle(table) : nullptr;
    const int16_t field =
        proxy != nullptr ? proxy->FindFieldNoByVirtualName(ToVString(Trimmed(name, close + 1)), true) : 0;
    if (table <= 0 || field <= 0)
        return false;
    ioEntry.fTable = table;
    ioEntry.fField = field;
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(fLink);
    VDBLanguageServices* services = context != nullptr ? context->GetServices() : nullptr;
    if (IFieldTable* t = services != nullptr ? services->GetFieldTable(table) : nullptr)
        ioEntry.fSource = VRefPtr<VDataSource>(new (std::nothrow) VDataSource_field(t, field, 0), false);
    return true;
}

// A name that yields no data source still returns true and becomes a placeholder with an empty
// fSource. The one refusal is a pointer that leads to another pointer.
bool VStmtPreprocessor::ResolveVariable(Placeholder& ioEntry)
{
    if (fLink == nullptr)
        return true;
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(fLink);
    calcrec** formula = wTokenize(nullptr, ioEntry.fName, tableparams::Database(fLink), false, false);
    VDataSource* source = formula != nullptr ? CreateDataSourceFromCalc(context, formula, false, 0) : nullptr;
    // The formula serves only to build the source, so it is released here, ahead of all the
    // returns that follow.
    DisposeFormula(formula);
    ioEntry.fSource = VRefPtr<VDataSource>(source, false);
    if (source == nullptr)
        return true;
    int16_t length = 0;
    if (!IsPointer(source->GetValueKind(length)))
        return true;
    // A nil pointer is bound as itself; any other stands for its pointee.
    VRefPtr<V8ZPointer> pointer;
    VRefPtr<VDataSource> target;
    if (source->GetPointer(pointer) == kDS_OK && pointer)
        target = VRefPtr<VDataSource>(CreateDataSourceFromPointer(pointer.Get(), context, 0), false);
    if (!target)
        return true;
    if (IsPointer(target->GetValueKind(length)))
        return false;
    // A pointer to a field turns the entry into a field reference, kind 0, with the table's
    // number, or -1 when the field has no table context.
    if (auto* field = dynamic_cast<VDataSource_field*>(target.Get())) {
        ioEntry.fKind = 0;
        VDBTableContext* t = field->GetTableContext();
        ioEntry.fTable = t != nullptr ? t->GetTableNumber() : int16_t(-1);
    }
    ioEntry.fSource = target;
    return true;
}

// inStart is the index just after ":" or "<<". Returns the index of the last character taken, or
// -100 when the text is no reference; in that case neither fOutput nor fPlaceholders has changed,
// so the caller can copy the text as it stands.
int32_t VStmtPreprocessor::_AddPlaceHolder(int32_t inStart)
{
    const int32_t n = fInput.GetLength();
    auto at = [&](int32_t i) -> UniChar { return i >= 0 && i < n ? fInput.GetUniChar(i + 1) : 0; };
    int32_t i = inStart;
    const bool bracketForm = at(i) == '[';
    if (bracketForm)
        ++i;
    // A leading "->" is skipped and leaves no trace in the name; a "-" without ">" is refused.
    if (at(i) == '-') {
        if (at(i + 1) != '>')
            return -100;
        i += 2;
    }
    Placeholder p;
    std::u16string name;
    if (at(i) == '$') {
        p.fScope = 0;
        name.push_back(u'$');
        ++i;
    } else if (at(i) == '<' && at(i + 1) == '>') {
        p.fScope = 2;
        name.append(u"<>");
        i += 2;
    } else if (at(i) == 0x00D7) {
        p.fScope = 2;
        name.push_back(char16_t(0x00D7));
        ++i;
    } else if (at(i) == '[') {
        p.fKind = 0;
    }
    // The scope mark stays at the front of the name; the bracket edits and the trimming below work
    // only after it.
    const size_t prefix = name.size();
    // Brackets open: the one the bracket form starts with counts.
    int32_t depth = bracketForm ? 1 : 0;
    int32_t maxDepth = depth;
    // Where, in the name, the bracket form's opening bracket was closed.
    size_t openingClosed = std::u16string::npos;
    bool point = false;
    int32_t last = i - 1;
    for (bool first = true; i < n; ++i, first = false) {
        const UniChar c = at(i);
        // Inside brackets spaces belong to the name: ":[My Table]F" is read up to the F, while ":v
        // = 1" stops after the v.
        if ((c < 0x20 || c == ' ') && depth == 0)
            break;
        if (c == ']' && depth == 0)
            break;
        if (Ends(c, first, point))
            break;
        // The first point makes the name a field reference. The flag is set after Ends was asked,
        // so that point is kept and a second one ends the name: of "T.F.x" only "T.F" is taken.
        if (c == '.') {
            point = true;
            p.fKind = 0;
        } else if (c == '[') {
            maxDepth = std::max(maxDepth, ++depth);
        } else if (c == ']') {
            // Noted before the bracket is appended, so it is the bracket's own index in the name.
            if (--depth == 0 && bracketForm && openingClosed == std::u16string::npos)
                openingClosed = name.size();
        }
        name.push_back(char16_t(c));
        last = i;
    }
    if (bracketForm) {
        if (openingClosed != std::u16string::npos && openingClosed + 1 == name.size() && p.fKind != 0) {
            // ":[name]" is the variable name.
            name.pop_back();
        } else {
            // ":[T]F" was collected as "T]F" and gets its "[" back. ":[[T]F]" was collected as
            // "[T]F]" and loses the outer "]". Both end as "[T]F".
            p.fKind = 0;
            if (maxDepth <= 1)
                name.insert(name.begin() + ptrdiff_t(prefix), u'[');
            else if (openingClosed != std::u16string::npos)
                name.erase(openingClosed, 1);
        }
    }
    name = name.substr(0, prefix) + Trimmed(name, prefix);
    // Nothing is left after the mark, as with ":30", where the first digit already ends the name.
    if (name.size() == prefix)
        return -100;
    if (p.fKind == 0) {
        p.fName = ToVString(NormalizedField(name.substr(prefix)));
        if (!ResolveField(p))
            return -100;
    } else {
        p.fName = ToVString(name);
        if (!ResolveVariable(p))
            return -100;
    }
    // Entry and "?" are added together, once nothing can fail any more, so the entries keep the
    // order of the marks they stand for.
    fPlaceholders.push_back(std::move(p));
    fOutput += VString("?");
    return last;
}

// Copies fInput to fOutput, replacing each reference that resolves. Both fOutput and fPlaceholders
// are only appended to, so a second call would add to the first result.
int16_t VStmtPreprocessor::Start()
{
    const int32_t n = fInput.GetLength();
    auto at = [&](int32_t i) -> UniChar { return i >= 0 && i < n ? fInput.GetUniChar(i + 1) : 0; };
    auto append = [&](UniChar c) { fOutput.AppendUniChar(c); };
    UniChar quote = 0;
    for (int32_t i = 0; i < n; ++i) {
        const UniChar c = at(i);
        // Tested before the quotes, so an escaped quote neither opens nor closes a quoted part,
        // and an escaped colon starts no reference.
        if (c == '\\') {
            append(c);
            if (i + 1 < n)
                append(at(++i));
            continue;
        }
        if (quote != 0) {
            append(c);
            if (c == quote)
                quote = 0;
            continue;
        }
        // Reached only outside quotes; a no-break space within a quoted part is kept.
        if (c == 0x00A0) {
            append(' ');
        } else if (c == '"' || c == '\'') {
            quote = c;
            append(c);
        } else if (c == ':' && at(i + 1) == ':') {
            // "::" is a cast ("'7'::int", ":v::text"), never a reference:
            // the colons go through as written.
            while (at(i) == ':' && i < n)
                append(at(i++));
            // The inner loop stops one past the last colon, and the outer loop will step forward
            // again.
            --i;
        } else if (c == ':' && i + 2 < n) {
            const int32_t last = _AddPlaceHolder(i + 1);
            // The colon alone is copied and the scan goes on behind it, so "12:30" comes out
            // unchanged.
            if (last == -100)
                append(c);
            else
                i = last;
        } else if (c == '<' && at(i + 1) == '<') {
            // A ">>" at least three characters further on closes it.
            int32_t close = -1;
            for (int32_t j = i + 3; j + 1 < n && close < 0; ++j)
                if (at(j) == '>' && at(j + 1) == '>')
                    close = j;
            const int32_t last = close >= 0 ? _AddPlaceHolder(i + 2) : -100;
            if (last == -100)
                append(c);
            else
                i = last + 2;
        } else {
            append(c);
        }
    }
    return 0;
}
