// Value references, text formulas and default values.
#include "forms/runtime/VTextFormulas.h"

#include <algorithm>
#include <string>

#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBFieldAccess.h"
#include "database/VDBTableContext.h"
#include "database/VDBVirtualNames.h"
#include "forms/objects/VFormObject_runtime.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VTime.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/DateTime8Z.h"
#include "values/NumberFormat8Z.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"
#include "values/context/VDatabaseAccess.h"
#include "values/datasources/VDataSources.h"

using namespace ovak;

namespace {

// Compared with the first character of a reference name in ResolveReference, where it has the same
// effect as a leading "<>".
constexpr UniChar kLozenge = 0x25CA;

// The position (0-based) of the ">" that closes the "<" at inStart,
// counting nested brackets; npos when it is never closed.
size_t ClosingBracket(const std::u16string& inText, size_t inStart)
{
    // inStart has to be the index of a "<", so that the depth is 1 after the first step. For
    // "<a<b>>" from 0 the depth runs 1, 2, 1, 0 and the answer is 5, the outer bracket, not 4.
    int depth = 0;
    for (size_t i = inStart; i < inText.size(); ++i) {
        if (inText[i] == u'<')
            ++depth;
        else if (inText[i] == u'>' && --depth == 0)
            return i;
    }
    return std::u16string::npos;
}

std::u16string U16(const VString& inText)
{
    // Copied by length, not up to a terminator, so the result does not depend on inText staying
    // alive.
    return std::u16string(reinterpret_cast<const char16_t*>(inText.GetCPointer()), size_t(inText.GetLength()));
}

VString FromU16(const std::u16string& inText)
{
    VString text;
    // Works on 16-bit units: a surrogate pair is appended as its two halves, in order.
    for (char16_t c : inText)
        text.AppendUniChar(UniChar(c));
    return text;
}

// A positive integer written in plain decimal (it reads back the same).
int32_t PlainNumber(const std::u16string& inText)
{
    // 0 is the answer for "not a plain number", so "0", "007" and an empty text all give it. At
    // most nine digits keeps the value at 999999999 or below, which int32_t holds without
    // overflow.
    if (inText.empty() || inText.size() > 9 || inText[0] == u'0')
        return 0;
    int32_t n = 0;
    for (char16_t c : inText) {
        if (c < u'0' || c > u'9')
            return 0;
        n = n * 10 + (c - u'0');
    }
    return n;
}

// The text one reference stands for.
VString ResolveReference(VDBLanguageContext* inContext, const std::u16string& inContent, VDB8ZTableProxy* inDefault)
{
    // The content is taken apart from the outside in: the format after the first semicolon, then
    // "?", then "[table]", and what remains is a field or variable name. For "[3]5;##0" the format
    // is "##0", the table "3" and the name "5"; the two numbers count only when nothing bears
    // those names.
    std::u16string name = inContent, format;
    const size_t semicolon = inContent.find(u';');
    if (semicolon != std::u16string::npos) {
        name = inContent.substr(0, semicolon);
        format = inContent.substr(semicolon + 1);
    }
    bool virtualName = false;
    if (const size_t q = name.find(u'?'); q != std::u16string::npos) {
        // Whatever precedes the "?" is dropped; the reference then gives the name of the field or
        // table instead of a value.
        name = name.substr(q + 1);
        virtualName = true;
    }
    VDB8ZTableProxy* table = inDefault;
    bool bracketed = false;
    if (const size_t open = name.find(u'['); open != std::u16string::npos) {
        name = name.substr(open + 1);
        const size_t close = name.find(u']');
        if (close != std::u16string::npos) {
            const std::u16string tableName = name.substr(0, close);
            name = name.substr(close + 1);
            bracketed = true;
            V8ZDatabase* database = dbfield::DatabaseOf(inContext);
            const VDatabaseAccess& access = VDatabaseAccess::Get();
            VDB8ZTableProxy* found = nullptr;
            if (database != nullptr) {
                // A name wins over a number: a table called "3" is found before table number 3.
                // The bound of 32767 keeps the cast to int16_t exact.
                if (const short number = database->FindTableNoByName(FromU16(tableName)); number > 0)
                    found = access.GetTable(database, number);
                if (found == nullptr)
                    if (const int32_t number = PlainNumber(tableName); number > 0 && number <= 32767)
                        found = access.GetTable(database, int16_t(number));
            }
            // An unknown table leaves the caller's default table in force, and the field is then
            // looked up there.
            if (found != nullptr)
                table = found;
        }
    }
    // 0 means "no field". As for tables, the name is tried first, then a number within the table's
    // field count.
    short field = 0;
    if (table != nullptr && !name.empty()) {
        field = table->FindFieldNoByName(FromU16(name));
        if (field <= 0) {
            const int32_t number = PlainNumber(name);
            field = number > 0 && number <= table->GetFieldCount() ? short(number) : 0;
        }
    }
    if (virtualName) {
        // Names are answered before a value is read. A table without a resolved field gives the
        // table's name, and no table at all gives an empty text.
        VString text;
        if (table != nullptr && field > 0)
            GetVirtualFieldName(table, field, text, false);
        else if (table != nullptr)
            GetVirtualTableName(table, text, false);
        return text;
    }
    VDSCell value{};
    value.fKind = CV_Undefined;
    // A field's value is read into a cell of its own; a variable's is the
    // variable's own cell, never disposed of here.
    bool owned = false;
    if (table != nullptr && field > 0) {
        (void)movecrit(table, field, &value, inContext, false);
        // A field is tried before a variable, so a field of the table hides a variable of the same
        // name.
        owned = true;
    } else if (!(bracketed && name.empty()) && inContext != nullptr) {
        // A variable; the lozenge or "<>" names an interprocess one.
        uint8_t scope = 1;
        if (!name.empty() && name[0] == kLozenge) {
            name = name.substr(1);
            scope = 2;
        } else if (name.rfind(u"<>", 0) == 0) {
            name = name.substr(2);
            scope = 2;
        }
        VDataSource_variable source(inContext, scope, FromU16(name), 0);
        (void)source.GetValue(value);
    }
    VString shown = FromU16(format);
    transformat(inContext, shown, value.fKind);
    const uint8_t kind = value.fKind;
    // The whole format must be a plain number from 1 to 48 to count as predefined: "12" becomes
    // the single character of code 12, while "49" or "0.00" stays as written.
    if ((kind == 3 || kind == 4 || kind == 10 || kind == 11) && !shown.IsEmpty() && shown[0] >= '0' &&
        shown[0] <= '9') {
        // A predefined format by its number.
        const int32_t number = PlainNumber(U16(shown));
        if (number >= 1 && number <= 48)
            shown = VString(UniChar(number));
    }
    if (shown.GetLength() > 255)
        shown.Truncate(255);
    VString text;
    double real = 0;
    // The number path needs a numerical kind, a format and a successful conversion; when one of
    // them is missing the general display conversion below is used.
    if (IsNumericalKind(kind) && !shown.IsEmpty() && CVToReal(value, &real, false)) {
        // A number with a format: the number format language.
        strreel(nullptr, real, text, false);
        TransUsing(inContext, text, shown, &real);
    } else {
        (void)VFormObject_runtime::ConvertValueForDisplay(value, shown, text, nullptr);
    }
    // Done only once the text is built, because both conversions above read the cell.
    if (owned)
        DisposeCV(&value);
    return text;
}

// The references a text holds before any expansion.
int CountReferences(const std::u16string& inText)
{
    // Brackets are paired here without nesting: "<a<b>>" counts as one reference, since the search
    // resumes after the first ">".
    int count = 0;
    size_t at = 0;
    while ((at = inText.find(u'<', at)) != std::u16string::npos) {
        const size_t close = inText.find(u'>', at + 1);
        if (close == std::u16string::npos)
            break;
        ++count;
        at = close + 1;
    }
    return count;
}

}   // namespace

bool NeedsInsertVal(const VString& inText)
{
    // Testing the first "<" is enough: a ">" that follows a later one follows the first one too.
    // "<>" passes, "a > b" does not.
    const std::u16string text = U16(inText);
    const size_t open = text.find(u'<');
    return open != std::u16string::npos && open + 1 < text.size() && text.find(u'>', open + 1) != std::u16string::npos;
}

void InsertVal(VDBLanguageContext* inContext, VString& ioText, VDB8ZTableProxy* inDefaultTable)
{
    std::u16string text = U16(ioText);
    // A value put in may hold references itself, and these are expanded too, so a variable whose
    // text names itself would never end. The limit bounds this: with one reference it is 5, and
    // the pass numbered 6 makes the last replacement before the clean-up.
    const int limit = 5 * CountReferences(text);
    for (int pass = 0;; ++pass) {
        bool replaced = false;
        // Each pass searches from the start again, which is how references inside a value just
        // inserted are found.
        const size_t open = text.find(u'<');
        if (open != std::u16string::npos) {
            const size_t close = ClosingBracket(text, open);
            if (close != std::u16string::npos) {
                const VString value =
                    ResolveReference(inContext, text.substr(open + 1, close - open - 1), inDefaultTable);
                text.replace(open, close - open + 1, U16(value));
                replaced = true;
            }
        }
        if (pass > limit) {
            // References that keep coming back are removed.
            size_t at = 0;
            while ((at = text.find(u'<', at)) != std::u16string::npos) {
                const size_t close = text.find(u'>', at);
                if (close == std::u16string::npos)
                    break;
                text.erase(at, close - at + 1);
            }
            break;
        }
        if (!replaced)
            break;
    }
    ioText = FromU16(text);
}

void InsertValLocalized(VDBLanguageContext* inContext, VString& ioText, VDB8ZTableProxy* inDefaultTable)
{
    // Our texts are localized when the form is loaded; what is left are
    // the references.
    InsertVal(inContext, ioText, inDefaultTable);
}

void SetupTextFormula(VFormObject* inObject, const VString* inSource, VTextFormula& ioFormula)
{
    (void)inObject;
    // The source is read once per formula; later calls ignore inSource until the entry is replaced
    // by a fresh one, as TitleChanged brings about.
    if (ioFormula.fSetUp)
        return;
    ioFormula.fSetUp = true;
    const VString source = inSource != nullptr ? *inSource : VString();
    if (NeedsInsertVal(source)) {
        ioFormula.fFormula = source;
        ioFormula.fHasFormula = true;
        // Cleared so that the first ComputeTextFormula reports a change as soon as the expansion
        // gives a text that is not empty.
        ioFormula.fText.Clear();
    } else {
        ioFormula.fFormula.Clear();
        ioFormula.fHasFormula = false;
        // Without references the source is already the shown text, and ComputeTextFormula leaves
        // it alone.
        ioFormula.fText = source;
    }
}

bool ComputeTextFormula(VFormObject* inObject, VTextFormula& ioFormula, bool* outChanged)
{
    bool changed = false;
    if (ioFormula.fHasFormula) {
        VFormContext* form = inObject != nullptr ? inObject->GetFormContext() : nullptr;
        VFormContext_runtime* runtime = VFormContext_runtime::From(form);
        // Expansion starts from the stored formula, never from fText, where the references have
        // already been replaced.
        VString text = ioFormula.fFormula;
        InsertVal(form != nullptr ? form->GetLanguageContext() : nullptr, text,
                  runtime != nullptr ? runtime->GetTable() : nullptr);
        if (!text.EqualToStringRaw(ioFormula.fText)) {
            ioFormula.fText = text;
            changed = true;
        }
    }
    if (outChanged != nullptr)
        *outChanged = changed;
    return changed;
}

void calcdefault(const VString& inDefault, VDataSource* ioTarget, VDB8ZTableProxy* inTable,
                 VDBLanguageContext* inContext)
{
    if (ioTarget == nullptr)
        return;
    std::u16string text = U16(inDefault);
    uint8_t tokenKind = CV_Text;
    // Only the first "#" is looked at, and only when a character follows it.
    const size_t hash = text.find(u'#');
    if (hash != std::u16string::npos && hash + 1 < text.size()) {
        VString value;
        switch (text[hash + 1]) {
            case u'D':
            case u'd':
                FormatVTime(VTime::Now(), 4, value, true);
                tokenKind = CV_Date;
                break;
            case u'H':
            case u'h': {
                int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
                VTime::Now().GetLocalTime(year, month, day, hour, minute, second, ms);
                unsigned char pascal[81] = {0};
                // The time is passed as seconds since midnight: 14:05:09 gives 50400 + 300 + 9 =
                // 50709. The result is a Pascal string, its length in byte 0 and its characters
                // from byte 1.
                strtime(hour * 3600 + minute * 60 + second, pascal, 1);
                value = VString(std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]).c_str());
                tokenKind = CV_Time;
                break;
            }
            case u'N':
            case u'n': {
                // Stays 0 without a context, services, a table or a table context.
                int32_t next = 0;
                VDBLanguageServices* services = inContext != nullptr ? inContext->GetServices() : nullptr;
                if (services != nullptr && inTable != nullptr)
                    if (VDBTableContext* table = services->GetTableContext(inTable->GetTableNumber()))
                        next = table->GetSequenceNumber();
                value = VString(std::to_string(next).c_str());
                tokenKind = CV_Long;
                break;
            }
            default:
                break;
        }
        // The two characters of the token are replaced and the text around them is kept: "No #N"
        // with 42 gives "No 42". An unknown letter leaves the value empty, so "a#xb" becomes "ab".
        text.replace(hash, 2, U16(value));
    }
    const VString result = FromU16(text);
    int16_t length = 0;
    uint8_t kind = ioTarget->GetValueKind(length);
    // A target without a kind of its own takes the token's, or text when no token was recognized.
    if (kind == CV_Undefined)
        kind = tokenKind;
    if (IsAlphaKind(kind)) {
        (void)ioTarget->SetString(result);
        return;
    }
    if (IsNumericalKind(kind)) {
        (void)ioTarget->SetReal(EvalReal(result));
        return;
    }
    switch (kind) {
        case CV_Time: {
            int32_t seconds = 0;
            (void)EvalTime(result, &seconds);
            (void)ioTarget->SetTime(seconds);
            break;
        }
        case CV_Bool: {
            // Besides "true", a text that evaluates to a number other than 0 counts as true.
            const bool truth = result.EqualToString(VString("true"), false) || EvalReal(result) != 0;
            (void)ioTarget->SetBool(truth);
            break;
        }
        case CV_Date: {
            datum date{};
            EvalDate(result, &date);
            (void)ioTarget->SetDate(date);
            break;
        }
        default:
            // Other kinds leave the target unchanged.
            break;
    }
}

namespace {

// The title as the record gives it (references not computed): the text of
// a label, the title of a group box.
VString TitleSource(const VFormObject_runtime& inObject)
{
    // An object without a record makes both casts give null, and the title is then empty.
    if (const texte* text =
            dynamic_cast<const texte*>(inObject.GetRecord() != nullptr ? *inObject.GetRecord() : nullptr))
        return text->text;
    if (const groupobj* group =
            dynamic_cast<const groupobj*>(inObject.GetRecord() != nullptr ? *inObject.GetRecord() : nullptr))
        return group->title;
    return VString();
}

}   // namespace

bool VFormContext_runtime::ComputeTextFormulas()
{
    bool any = false;
    for (const auto& object : fObjects) {
        if (object->GetType() != kObjType_Text && object->GetType() != kObjType_Group)
            continue;
        // The lookup creates the entry the first time an object is met; the set-up below then
        // fills it from the title.
        VTextFormula& formula = fTextFormulas[object.get()];
        if (!formula.fSetUp) {
            const VString source = TitleSource(*object);
            SetupTextFormula(object.get(), &source, formula);
        }
        if (ComputeTextFormula(object.get(), formula)) {
            // Redraw is asked for only when the expanded text differs from the last one, so
            // repeated calls with steady values cost no drawing.
            object->RequestInval();
            any = true;
        }
    }
    return any;
}

VString VFormContext_runtime::GetShownText(const VFormObject_runtime& inObject) const
{
    // Looks up without creating an entry. Until the formulas have been set up, the title is shown
    // as the record holds it, references included.
    const auto found = fTextFormulas.find(&inObject);
    if (found != fTextFormulas.end() && found->second.fSetUp)
        return found->second.fText;
    return TitleSource(inObject);
}

void VFormContext_runtime::TitleChanged(const VFormObject_runtime& inObject)
{
    // Dropping the entry is what makes the new title be read, since a formula that is set up is
    // not set up again. It has to come before the recomputation, which goes over all objects of
    // the form.
    fTextFormulas.erase(&inObject);
    (void)ComputeTextFormulas();
}
