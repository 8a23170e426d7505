// Completion tips (see VCompletionTips.h): the tip and tip-array objects,
// their order and equality, the searches by category that fill an array,
// and the smart constants found by walking the tokens of the line up to
// the cursor with a stack of the command calls still open.
#include "language/tips/VCompletionTips.h"

#include <algorithm>
#include <cstring>

#include "language/definition/V8ZConstantsManager.h"
#include "platform/core/VWildcard.h"
#include "language/definition/V8ZPluginList.h"
#include "language/definition/VLanguageNames.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/definition/VSyntTable.h"
#include "language/definition/V8ZPluginList.h"
#include "language/tokenizer/VCommandFilter.h"
#include "values/VLocalizedStrings.h"

using namespace ovak;

namespace {

constexpr UniChar kTipsWildcard = kWildcardChar;
constexpr UniChar kNoBreakSpace = 0x00A0;
constexpr UniChar kGraveAccent = 0x0060;

VString tips_ToVString(const BGString& inText) { return VString(inText.GetText(), VIndex(inText.GetLength())); }

BGString tips_ToBGString(const VString& inText)
{
    BGString result;
    result.FromUniBlock(inText.GetCPointer(), int(inText.GetLength()));
    return result;
}

bool tips_Like(const VString& inName, const BGString& inPattern)
{
    return MatchWildcard(inName, tips_ToVString(inPattern));
}

// Without inAll a search stops once it holds three names: at size 2 it may still add one, at size
// 3 it is full. With inAll there is no limit.
bool tips_Full(const std::vector<VString>& inNames, bool inAll) { return !inAll && inNames.size() > 2; }

// The function-local static is created on first use, so a provider can be installed during
// start-up whatever the initialisation order of the source files. The reference lets the setter
// assign to the same variable that CTipInfo::GetStyle reads.
VTipStyleProvider& tips_StyleProvider()
{
    static VTipStyleProvider sProvider = nullptr;
    return sProvider;
}

VTipMethodProtoProvider& tips_MethodProtoProvider()
{
    static VTipMethodProtoProvider sProvider = nullptr;
    return sProvider;
}

// One open call of the smart-constant walk.
struct tips_OpenCall {
    // Parameter the walk has reached, counted from 1; 0 marks an entry for a comparison with the
    // command's result instead of an open parenthesis.
    int fParameter = 0;
    // Built-in command number or plug-in command code; 0 for a parenthesis with no command
    // pending.
    int fCommand = 0;
    // These two flags are set only while fParameter is 1. FindSmartConstants uses them at the end
    // to tell whether a leading "*" or table was written or left out.
    bool fStarGiven = false;
    bool fTableGiven = false;
};

int16_t tips_Short(const champoper& inToken)
{
    // The payload is a byte array, so the value is copied out rather than read through a cast
    // pointer, which could break alignment and aliasing rules.
    int16_t value = 0;
    std::memcpy(&value, inToken.payload, 2);
    return value;
}

// The plug-in command code (plug-in id * 65536 + index) of an extern8z
// token; 0 when the command is unknown.
int tips_PluginCode(const champoper& inToken, const V8ZDatabase* inDatabase)
{
    short id = 0, index = 0;
    if (tokz_detail::IsBinaryReference(inToken.payload, &id, &index))
        return int(id) * 65536 + int(index);
    const V8ZPluginList* plugins = inDatabase != nullptr ? GetLanguageNames().GetPluginList(*inDatabase) : nullptr;
    if (plugins == nullptr)
        return 0;
    VString name;
    calcexternname(name, inToken.payload);
    int command = plugins->FindPluginCommandByName(name);
    if (command == 0)
        return 0;
    // The list numbers its commands across the plug-ins, so the number is mapped back to the
    // plug-in whose range holds it. With an offset of 10 and 5 commands, a plug-in owns 11 to 15,
    // and command 12 becomes index 2 of that plug-in.
    for (int i = 0; i < plugins->GetPluginCount(); ++i) {
        const V8ZPluginInfo* info = plugins->GetPlugin(i);
        if (info != nullptr && command > info->fCommandOffset &&
            command <= info->fCommandOffset + info->fCommandCount)
            return info->fID * 65536 + (command - info->fCommandOffset);
    }
    return 0;
}

}  // namespace

void VTips_SetStyleProvider(VTipStyleProvider inProvider) { tips_StyleProvider() = inProvider; }

void VTips_SetMethodProtoProvider(VTipMethodProtoProvider inProvider) { tips_MethodProtoProvider() = inProvider; }

// ---------------------------------------------------------------------------
// Tips

CTipInfo::CTipInfo(short inStyle, const BGString& inText) : fContent(inText), fDisplay(inText), fStyle(inStyle) {}

// Clone depends on this constructor. A field added to the class must be added here too, because a
// hand-written copy constructor leaves unlisted members at their default.
CTipInfo::CTipInfo(const CTipInfo& inOther)
    : VObject(inOther),
      ITipInfo(inOther),
      fContent(inOther.fContent),
      fDisplay(inOther.fDisplay),
      fMacroID(inOther.fMacroID),
      fStyle(inOther.fStyle),
      fSeparator(inOther.fSeparator),
      fView(inOther.fView)
{
}

ITipInfo* CTipInfo::Clone() const { return new CTipInfo(*this); }

void CTipInfo::GetStyle(bool& outBold, bool& outItalic, bool& outUnderline, unsigned char& outRed,
                        unsigned char& outGreen, unsigned char& outBlue) const
{
    // The defaults, plain text in black, are set before the provider is asked, so they hold
    // without a provider and for whatever a provider leaves untouched.
    outBold = outItalic = outUnderline = false;
    outRed = outGreen = outBlue = 0;
    if (tips_StyleProvider() != nullptr)
        tips_StyleProvider()(fStyle, outBold, outItalic, outUnderline, outRed, outGreen, outBlue);
}

void CTipInfo::GetDisplayText(VString& outText) const { outText = tips_ToVString(fDisplay); }
void CTipInfo::GetContentText(VString& outText) const { outText = tips_ToVString(fContent); }
void CTipInfo::SetContentText(VString inText) { fContent = tips_ToBGString(inText); }
void CTipInfo::SetDisplayText(VString inText) { fDisplay = tips_ToBGString(inText); }

// ---------------------------------------------------------------------------
// Arrays of tips

CTipInfoArray::~CTipInfoArray() { Clear(); }

// A deep copy: each tip is cloned because both arrays delete their own tips, and a shared pointer
// would be deleted twice.
ITipInfoArray* CTipInfoArray::Clone() const
{
    auto* copy = new CTipInfoArray();
    for (const ITipInfo* tip : fTips)
        copy->AddTip(tip->Clone());
    return copy;
}

// The array takes over the tip and deletes it in RemoveTip or Clear. Null is dropped here, which
// is why the loops over fTips dereference without a check. Duplicates are accepted; Unique removes
// them.
void CTipInfoArray::AddTip(ITipInfo* inTip)
{
    if (inTip != nullptr)
        fTips.push_back(inTip);
}

void CTipInfoArray::RemoveTip(int inIndex)
{
    // Indexes count from 0, and one out of range is ignored.
    if (inIndex < 0 || inIndex >= GetCount())
        return;
    // The pointer leaves the vector before the tip is deleted, so the array does not hold a dead
    // tip at any moment. Clear keeps the same order.
    ITipInfo* tip = fTips[size_t(inIndex)];
    fTips.erase(fTips.begin() + inIndex);
    tip->SelfDelete();
}

void CTipInfoArray::Clear()
{
    while (!fTips.empty()) {
        ITipInfo* tip = fTips.back();
        fTips.pop_back();
        tip->SelfDelete();
    }
}

// Only the display text counts, not the content or the style. The two can differ, for instance
// when a table tip has lost its opening bracket on display.
bool CTipInfoArray::Contains(const VString& inText, bool inDiacritical) const
{
    VString display;
    for (const ITipInfo* tip : fTips) {
        tip->GetDisplayText(display);
        if (display.EqualToString(inText, inDiacritical))
            return true;
    }
    return false;
}

// Style comes first, so tips group by category, then the display text. Equal tips must give false
// both ways, as std::stable_sort requires a strict order. Keep the criteria in step with
// TipsEqualityPredicate, or equal tips may not end up side by side for Unique.
bool CTipInfoArray::TipsComparisonPredicate(const ITipInfo* inA, const ITipInfo* inB)
{
    if (inA->StyleID() != inB->StyleID())
        return inA->StyleID() < inB->StyleID();
    VString a, b;
    inA->GetDisplayText(a);
    inB->GetDisplayText(b);
    return a.CompareToString(b, false) == CR_SMALLER;
}

bool CTipInfoArray::TipsEqualityPredicate(const ITipInfo* inA, const ITipInfo* inB)
{
    if (inA->StyleID() != inB->StyleID())
        return false;
    VString a, b;
    inA->GetDisplayText(a);
    inB->GetDisplayText(b);
    return a.EqualToString(b, false);
}

// Stability keeps equal tips in the order they were added, so a following Unique keeps the one
// added first.
void CTipInfoArray::Sort() { std::stable_sort(fTips.begin(), fTips.end(), &TipsComparisonPredicate); }

// Compares neighbours only, so the array has to be sorted first for every duplicate to go.
void CTipInfoArray::Unique()
{
    // The index stays put after a removal because the next tip has moved into its place: with A,
    // A, A, B both removals happen at index 1, then B is compared with the first A.
    for (int i = 1; i < GetCount();) {
        if (TipsEqualityPredicate(fTips[size_t(i - 1)], fTips[size_t(i)]))
            RemoveTip(i);
        else
            ++i;
    }
}

// ---------------------------------------------------------------------------
// Searches

CTipsParser::CTipsParser(bool inShowInvisibleMethods, V8ZDatabase* inDatabase, bool inVirtualStructure,
                         VLegacyLanguage* inLanguage, OverrideObjectSyntax inOverride)
    : CParser(inShowInvisibleMethods, inDatabase, inVirtualStructure, inLanguage, inOverride)
{
}

// Releases an array that was not handed out. FindAllIdentifiers clears fTipsArray when it returns
// the array, so after a finished search there is nothing left to release here.
CTipsParser::~CTipsParser()
{
    if (fTipsArray != nullptr)
        fTipsArray->Release();
}

// Works in two stages: constants that suit the place of the cursor in inLine, then names that
// match inTyped. The result belongs to the caller. It is null when neither stage made an array,
// and it can also be an array without tips.
CTipInfoArray* CTipsParser::FindAllTips(VLegacyLanguage* inLanguage, const BGString& inTyped, const BGString& inLine,
                                        VDB8ZTableProxy* inTable, bool& outSmartFound, bool inCommandsOnly,
                                        bool inAll, bool inWithParens)
{
    CTipsParser parser(true, VTokenizer_GetApplicationDatabase(), false, inLanguage, kObjectSyntaxFromDatabase);
    CTipInfoArray* result = nullptr;
    bool found = false;
    bool smartTips = false;

    // A "[" followed by at least one more character means a table or field name is being typed, so
    // the constants of the line are not looked up. A lone "[" still allows them.
    const bool typedBracket = inTyped.GetLength() >= 2 && inTyped[0] == u'[';
    if (inLine.GetLength() >= 3 && !typedBracket) {
        // Decides whether the typed text filters the list. Text that starts with another
        // character, such as an operator, is no beginning of a name, and then the whole list is
        // proposed.
        bool typedLetter = false;
        if (!inTyped.IsEmpty()) {
            UniChar c = inTyped[0];
            typedLetter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                          c == u'[' || c == u'$';
        }
        BGString list = FindSmartConstants(inLanguage, inLine, inTable, &found);
        if (found && !list.IsEmpty()) {
            // The list holds bracketed table names but the user typed no bracket. The prefix gets
            // one for the comparison, so "Cu" is looked up as "[Cu" and finds "[Customers]".
            const bool bracket = list[0] == u'[' && !inTyped.IsEmpty() && inTyped[0] != u'[';
            BGString prefix;
            if (bracket)
                prefix += u'[';
            prefix += inTyped;
            result = new CTipInfoArray();
            int start = 0;
            // Each item ends at a bar: "Red|Blue|" gives two tips. Text after the last bar is not
            // turned into a tip.
            for (int bar = list.Find(u'|', 0); bar >= 0; bar = list.Find(u'|', start)) {
                BGString item = list.Mid(start, bar - start);
                start = bar + 1;
                // The match has to be at position 0, so an item that merely contains the prefix
                // further on is skipped. Case is ignored.
                if (typedLetter && item.FindNoCase(prefix, 0) != 0)
                    continue;
                short style = !item.IsEmpty() && item[0] == u'[' ? kTipStyleTable : kTipStyleConstant;
                result->AddTip(new CTipInfo(style, item));
            }
            smartTips = result->GetCount() > 0;
            // A single table tip is displayed without its opening bracket, "Customers]", to
            // continue what was typed without one. The content text keeps the full "[Customers]".
            if (result->GetCount() == 1 && bracket) {
                VString display;
                (*result)[0]->GetDisplayText(display);
                // Remove counts positions from 1, while operator[] counts from 0.
                display.Remove(1, 1);
                (*result)[0]->SetDisplayText(display);
            }
        }
    }

    if (!inTyped.IsEmpty()) {
        BGString pattern = inTyped;
        // The wildcard goes in before the closing bracket, so it belongs to the table name: "[Cu"
        // becomes "[Cu", wildcard, "]". FindAllTableAndFields then sees a table pattern with no
        // field part.
        if (pattern[pattern.GetLength() - 1] != kTipsWildcard)
            pattern += kTipsWildcard;
        if (pattern.Find(u'[') >= 0 && pattern.Find(u']') < 0)
            pattern += u']';
        // The trim comes after the wildcard, so a blank typed at the end stays part of the pattern
        // while leading blanks go. A blank alone leaves just the wildcard, which the length test
        // below rejects.
        TrimSpace(pattern);
        const bool comment = pattern.GetLength() >= 2 && pattern[0] == u'/' && pattern[1] == u'/';
        // No names are searched inside a string, after a grave accent or in a comment, nor for a
        // bare wildcard, which would match everything. In these cases result keeps whatever the
        // first stage made.
        if (pattern.GetLength() >= 2 && pattern[0] != u'"' && pattern[0] != kGraveAccent && !comment) {
            // The smart tips stay in front of the names found: the search
            // adds to the parser's array.
            if (result != nullptr && smartTips) {
                // The parser takes over the array and FindAllIdentifiers returns the same one, so
                // it must not be released here. An array that the filter left empty is released
                // instead, and the search makes its own.
                parser.fTipsArray = result;
            } else if (result != nullptr) {
                result->Release();
            }
            // The last argument leaves out the general constants when constants chosen for this
            // place in the line are already there.
            result = parser.FindAllIdentifiers(pattern, inTable, inCommandsOnly, inAll, inWithParens, !smartTips);
        }
        outSmartFound = found;
    }
    return result;
}

CTipInfoArray* CTipsParser::FindAllIdentifiers(const BGString& inText, VDB8ZTableProxy* inTable, bool inCommandsOnly,
                                               bool inAll, bool inWithParens, bool inWithConstants)
{
    if (fTipsArray == nullptr)
        fTipsArray = new CTipInfoArray();
    fTable = inTable;
    const bool shortText = inText.GetLength() <= 255;
    // Without inAll the categories stop once three tips are there, counting those handed in by
    // FindAllTips. The test runs between categories, and each search limits only its own names, so
    // the total can pass three: two tables may be followed by three fields. The order of the calls
    // is therefore the priority of the categories.
    auto enough = [&] { return !inAll && fTipsArray->GetCount() > 2; };
    if (inCommandsOnly) {
        if (shortText)
            FindAllFonc(inText, true, inAll, inWithParens);
    } else {
        if (!enough())
            FindAllTableAndFields(inText, inAll);
        if (shortText) {
            if (!enough())
                FindAllFonc(inText, false, inAll, inWithParens);
            if (!enough())
                FindAllProc(inText, inAll, inWithParens);
            if (!enough())
                FindAllExt(inText, inAll, inWithParens);
            if (!enough())
                FindAllCont(inText, inAll);
            if (inWithConstants && !enough())
                FindAll8ZConst(inText, inAll);
        }
    }
    if (fTipsArray->GetCount() == 1 && !inText.IsEmpty() && inText[0] != u'[' &&
        (*fTipsArray)[0]->StyleID() == kTipStyleTable) {
        // A smart tip handed in may have lost its bracket already.
        VString display;
        (*fTipsArray)[0]->GetDisplayText(display);
        // Without this test, a display text already shortened by FindAllTips would lose its first
        // letter.
        if (!display.IsEmpty() && display[0] == u'[') {
            display.Remove(1, 1);
            (*fTipsArray)[0]->SetDisplayText(display);
        }
    }
    // Ownership passes to the caller. Clearing the member keeps the destructor from releasing the
    // array and lets a later search start with a new one.
    CTipInfoArray* result = fTipsArray;
    fTipsArray = nullptr;
    return result;
}

// Adds names of one category behind the tips already there. Table names arrive bare and get their
// brackets here; field names come with any "[Table]" prefix already in place.
void CTipsParser::AddVArray(short inStyle, std::vector<VString>& ioNames)
{
    if (fTipsArray == nullptr)
        fTipsArray = new CTipInfoArray();
    for (const VString& name : ioNames) {
        BGString text;
        if (inStyle == kTipStyleTable) {
            text += u'[';
            text += tips_ToBGString(name);
            text += u']';
        } else {
            text = tips_ToBGString(name);
        }
        fTipsArray->AddTip(new CTipInfo(inStyle, text));
    }
}

void CTipsParser::FindAllFonc(const BGString& inText, bool inSQLBlock, bool inAll, bool inWithParens)
{
    std::vector<VString> names;
    // The language does the matching and receives inAll to apply its own limit, so tips_Full is
    // not used here.
    fLanguage->FindAllCommand(inText.GetText(), (unsigned long)inText.GetLength(), inSQLBlock, names, inAll,
                              inWithParens, 0);
    AddVArray(kTipStyleCommand, names);
}

// The project methods whose names match: the database's own methods in its
// catalogue's order, then, for the host database, the methods each of its
// components shares, and for a component, the methods the host shares.
void CTipsParser::FindAllProc(const BGString& inText, bool inAll, bool inWithParens)
{
    if (fDatabase == nullptr)
        return;
    std::vector<VString> names;
    const bool listed = WalkMethodCatalogue(*fDatabase, [&](const VString& inName) {
        if (tips_Full(names, inAll))
            return false;
        if (!inName.IsEmpty() && tips_Like(inName, inText))
            names.push_back(inName);
        return true;
    });
    if (!listed) {
        // Without a catalogue a method is proposed only when its full name
        // was typed.
        if (inText.GetLength() < 2)
            return;
        // The pattern must be a whole name plus the final wildcard that FindAllTips adds. A
        // wildcard further in cannot be looked up as a name, so it ends the search.
        VString name = tips_ToVString(inText.Left(inText.GetLength() - 1));
        if (inText[inText.GetLength() - 1] != kTipsWildcard || name.FindUniChar(kTipsWildcard) > 0)
            return;
        VLanguageMethod method;
        if (!GetLanguageNames().FindRunnableMethod(*fDatabase, name, &method))
            return;
        // A method can be runnable and still hidden; hidden ones are not proposed.
        if (method.fVisible)
            names.push_back(method.fName);
    }
    // A method that takes parameters is proposed with " ()".
    if (inWithParens && tips_MethodProtoProvider() != nullptr) {
        for (VString& name : names) {
            VString prototype;
            tips_MethodProtoProvider()(fDatabase, name, prototype);
            // The position counts from 1, so greater than 0 means a parenthesis anywhere in the
            // prototype. The addition is made before the tips are created, so both the display and
            // the content text carry it.
            if (prototype.FindUniChar(u'(') > 0)
                name.AppendCString(" ()");
        }
    }
    AddVArray(kTipStyleMethod, names);
}

void CTipsParser::FindAllExt(const BGString& inText, bool inAll, bool inWithParens)
{
    (void)inWithParens;   // the plug-in list tells nothing of parameters yet
    if (!inText.IsEmpty() && (inText[0] == u'%' || inText[0] == u'_'))
        return;
    const V8ZPluginList* plugins = fDatabase != nullptr ? GetLanguageNames().GetPluginList(*fDatabase) : nullptr;
    if (plugins == nullptr)
        return;
    std::vector<VString> names;
    VString name;
    // Command numbers start at 1 and run across all plug-ins of the list.
    for (int c = 1; c <= plugins->GetPluginCommandCount() && !tips_Full(names, inAll); ++c) {
        plugins->GetPluginCommandName(c, name);
        if (!name.IsEmpty() && tips_Like(name, inText))
            names.push_back(name);
    }
    AddVArray(kTipStylePluginCommand, names);
}

void CTipsParser::FindAllCont(const BGString& inText, bool inAll)
{
    std::vector<VString> names;
    fLanguage->FindAllKeywords(inText.GetText(), (unsigned long)inText.GetLength(), names, inAll);
    AddVArray(kTipStyleKeyword, names);
}

void CTipsParser::FindAll8ZConst(const BGString& inText, bool inAll)
{
    const V8ZConstantsManager* constants = fDatabase != nullptr ? GetLanguageNames().GetConstantsManager(*fDatabase) : nullptr;
    if (constants == nullptr)
        return;
    BGString text = inText;
    // FindBeginsWith takes a plain beginning, not a pattern, so the final wildcard has to come
    // off.
    if (!text.IsEmpty() && text[text.GetLength() - 1] == kTipsWildcard)
        text = text.Left(text.GetLength() - 1);
    std::vector<VString> names;
    constants->FindBeginsWith(tips_ToVString(text), names, inAll);
    AddVArray(kTipStyleConstant, names);
}

// Without a leading "[", the text is matched with the table names and with the fields of the
// current table, fTable. With one, the part in brackets selects tables, and text after the "]"
// selects fields of the matching table, in which case no table is proposed.
void CTipsParser::FindAllTableAndFields(const BGString& inText, bool inAll)
{
    if (fDatabase == nullptr)
        return;
    const VLanguageNames& lookup = GetLanguageNames();
    std::vector<VString> tables;
    std::vector<VString> fields;
    VString name;
    const VDB8ZTableProxy* fieldTable = nullptr;
    BGString fieldPattern;
    VString fieldPrefix;

    if (inText.IsEmpty() || inText[0] != u'[') {
        for (short t = 1; t <= lookup.GetLastTableNo(*fDatabase) && !tips_Full(tables, inAll); ++t) {
            const VDB8ZTableProxy* proxy = lookup.GetTable(*fDatabase, t);
            // Table numbers can have gaps, and tables in the trash are not proposed.
            if (proxy == nullptr || lookup.IsTrashed(*proxy))
                continue;
            lookup.GetTableName(proxy, name);
            if (!name.IsEmpty() && tips_Like(name, inText))
                tables.push_back(name);
        }
        if (inText.GetLength() <= 254) {
            fieldTable = fTable;
            fieldPattern = inText;
        }
    } else {
        // Typing "[Customers]Na" arrives with the wildcard at its end: close is 10, the table
        // pattern is the nine letters "Customers", and after is "Na" plus the wildcard. Typing
        // just "[Customers]" leaves the wildcard alone in after, so every field matches. With
        // "[Cu", after is empty and tables are listed.
        int close = inText.Find(u']', 1);
        BGString tablePattern = close < 0 ? inText.Mid(1) : inText.Mid(1, close - 1);
        BGString after = close < 0 ? BGString() : inText.Mid(close + 1);
        for (short t = 1; t <= lookup.GetLastTableNo(*fDatabase); ++t) {
            const VDB8ZTableProxy* proxy = lookup.GetTable(*fDatabase, t);
            if (proxy == nullptr || lookup.IsTrashed(*proxy))
                continue;
            lookup.GetTableName(proxy, name);
            if (name.IsEmpty() || !tips_Like(name, tablePattern))
                continue;
            if (!after.IsEmpty()) {
                fieldTable = proxy;   // the last matching table wins
                // Field tips found this way show their table, as in "[Customers]Name". In the
                // other branch the prefix stays empty and the bare field name is shown.
                fieldPrefix = VString("[");
                fieldPrefix.AppendString(name);
                fieldPrefix.AppendUniChar(u']');
            } else if (!tips_Full(tables, inAll)) {
                tables.push_back(name);
            }
        }
        if (inText.GetLength() > 254)
            fieldTable = nullptr;
        fieldPattern = after;
    }
    AddVArray(kTipStyleTable, tables);

    // Null when there is no current table, no field part after the bracket, or a text longer than
    // 254 characters; then no fields are searched.
    if (fieldTable != nullptr) {
        for (short f = 1; f <= lookup.GetFieldCount(*fieldTable) && !tips_Full(fields, inAll); ++f) {
            if (!lookup.FieldExists(*fieldTable, f))
                continue;
            lookup.GetFieldName(fieldTable, f, name);
            if (!name.IsEmpty() && tips_Like(name, fieldPattern)) {
                VString shown = fieldPrefix;
                shown.AppendString(name);
                fields.push_back(shown);
            }
        }
        AddVArray(kTipStyleField, fields);
    }
}

// The two ends differ: the end loses returns, spaces and no-break spaces, while the start loses
// every code up to 0x20 and no-break spaces. A tab at the end therefore stays. The end is cut
// first and bounds the start, so a text of blanks becomes empty.
void CTipsParser::TrimSpace(BGString& ioText)
{
    int end = ioText.GetLength();
    while (end > 0 && (ioText[end - 1] == 0x0D || ioText[end - 1] == u' ' || ioText[end - 1] == kNoBreakSpace))
        --end;
    int start = 0;
    while (start < end && (ioText[start] <= 0x20 || ioText[start] == kNoBreakSpace))
        ++start;
    if (start != 0 || end != ioText.GetLength())
        ioText = ioText.Mid(start, end - start);
}

// Tokenizes the line and follows its calls to learn which command and parameter the cursor stands
// in, then asks the language for the matching names as a list split by bars. outFound tells
// whether a value can start at the cursor; the list may be filled even when it is false, so
// FindAllTips tests both.
BGString CTipsParser::FindSmartConstants(VLegacyLanguage* inLanguage, const BGString& inLine,
                                         VDB8ZTableProxy* inTable, bool* outFound)
{
    bool found = false;
    BGString result;
    if (inLine.GetLength() < 3) {
        if (outFound != nullptr)
            *outFound = false;
        return result;
    }
    V8ZDatabase* database = VTokenizer_GetApplicationDatabase();
    CParser parser(true, database, false, inLanguage, kObjectSyntaxFromDatabase);
    (void)parser.Parse(inTable, inLine, false, nullptr);
    const CTokenArray& tokens = parser.GetTokenArray();
    const int count = tokens.GetCount();

    std::vector<tips_OpenCall> stack;
    // Command or plug-in code that a following parenthesis would open, or whose result a following
    // comparison would test; 0 when there is none.
    int pending = 0;
    // Group and index of a constant that is the very last token. Any other token resets them at
    // the end of its turn.
    int group = 0;
    int index = 0;

    auto tokenAt = [&](int i) -> const champoper& { return tokens.Get(i)->fToken; };
    // A line ending in command 1606, the member "code" and a comparison is answered as a
    // comparison with the result of command 388. The entry is pushed by hand and the normal walk
    // is skipped, since its default case would forget the command at the member token.
    bool special = false;
    if (count >= 3) {
        const champoper& call = tokenAt(count - 3);
        const champoper& member = tokenAt(count - 2);
        const champoper& op = tokenAt(count - 1);
        if (call.kind == fonction && tips_Short(call) == 1606 && member.kind == tokenMember &&
            op.kind == operation && (op.payload[0] == stegal || op.payload[0] == stdif)) {
            VString name;
            TokenStringToVString(member.payload, name);
            if (name.EqualToStringRaw(VString("code"))) {
                tips_OpenCall entry;
                entry.fParameter = 0;
                entry.fCommand = 388;
                stack.push_back(entry);
                found = true;
                special = true;
            }
        }
    }

    for (int i = 0; i < count && !special; ++i) {
        const champoper& token = tokenAt(i);
        bool keepConstant = false;
        switch (token.kind) {
            case operation: {
                const uint8_t code = token.payload[0];
                if (code == stegal || code == stdif) {
                    // In "Cmd(x)=" the closing parenthesis has put Cmd back into pending, so the
                    // comparison pushes it with parameter 0, which asks for the constants its
                    // result can have.
                    if (pending != 0) {
                        tips_OpenCall entry;
                        entry.fParameter = 0;
                        entry.fCommand = pending;
                        stack.push_back(entry);
                        found = true;
                    } else {
                        found = false;
                    }
                } else if (code == stmultiplie) {
                    // A "*" in the first parameter counts as the leading star argument of the
                    // call.
                    if (!stack.empty() && stack.back().fParameter == 1)
                        stack.back().fStarGiven = true;
                    found = false;
                } else {
                    // After "+" another constant may follow, as in a sum of constants; after the
                    // other operators none is proposed.
                    found = code == stplus;
                }
                break;
            }
            case fonction:
                pending = tips_Short(token);
                found = false;
                break;
            case xcritere:
                if (!stack.empty() && stack.back().fParameter == 1)
                    stack.back().fTableGiven = true;
                pending = 0;
                found = false;
                break;
            case pareng: {
                // An entry is pushed even when pending is 0, so that the closing parenthesis finds
                // an entry of its own to pop instead of one of an outer call.
                tips_OpenCall entry;
                entry.fParameter = 1;
                entry.fCommand = pending;
                stack.push_back(entry);
                found = true;
                break;
            }
            case parend:
                if (!stack.empty()) {
                    // The closed call becomes pending again, because a comparison with its result
                    // may follow.
                    pending = stack.back().fCommand;
                    stack.pop_back();
                } else {
                    pending = 0;
                }
                found = false;
                break;
            case virgule:
                // Only the innermost open call advances, so separators inside a nested call do not
                // disturb the count of the outer one.
                if (!stack.empty())
                    ++stack.back().fParameter;
                found = true;
                break;
            case assigne:
                pending = 0;
                found = true;
                break;
            case extern8z: {
                int code = tips_PluginCode(token, database);
                if (code != 0)
                    pending = code;
                found = false;
                break;
            }
            case xconstant: {
                pending = 0;
                short id = 0, constant = 0;
                // Only a binary reference carries the two numbers; for a constant held in another
                // form, group and index are reset below.
                if (tokz_detail::IsBinaryReference(token.payload, &id, &constant)) {
                    group = id;
                    index = constant;
                    keepConstant = true;
                }
                found = false;
                break;
            }
            default:
                pending = 0;
                found = false;
                break;
        }
        if (!keepConstant)
            group = index = 0;
    }

    if (!stack.empty()) {
        // The top entry is the innermost call or comparison still open at the cursor.
        const tips_OpenCall& call = stack.back();
        int parameter = call.fParameter;
        VLegacyLanguage& language = inLanguage != nullptr ? *inLanguage : VLegacyLanguage::sInstance;
        // Plug-in codes, from 65536 up for positive ids, and comparisons with parameter 0 keep
        // their number, since the shift below relies on the prototype of a built-in command.
        if (call.fCommand >= 1 && call.fCommand <= 65535 && parameter > 0) {
            const VSyntTable synt(language.GetCommandPrototype(call.fCommand));
            if (synt.GetCount() >= 2) {
                // An optional leading table or "*" not written shifts the parameters.
                const uint8_t firstKind = synt.GetKind(1);
                // If the prototype starts with a table and the line reads "Cmd(" so far, the
                // cursor is at written parameter 1, which is parameter 2 of the prototype. Once
                // the table is written, the numbers agree and nothing is added.
                if ((firstKind == kSynt_TableOrField && !call.fTableGiven) ||
                    (firstKind == kSynt_Star && !call.fStarGiven))
                    ++parameter;
                // Command 675 moves one more place when no table was written, on top of the step
                // above: if both apply, parameter 1 becomes 3.
                if (call.fCommand == 675 && !call.fTableGiven)
                    ++parameter;
            }
        }
        VString names;
        // The host may not have installed this callback, so it is tested before the call and a
        // null application is passed on.
        V8ZDatabase_application* application =
            VLanguage_GetHost().fGetApplicationDatabase != nullptr ? VLanguage_GetHost().fGetApplicationDatabase() : nullptr;
        language.GetConstants(application, call.fCommand, parameter, group, index, names);
        result = tips_ToBGString(names);
    }
    if (outFound != nullptr)
        *outFound = found;
    return result;
}

void CTipsParser::GetCommandDescription(int inCommand, VString& outText)
{
    // The text is looked up under "desc" and the command number, so command 12 uses the key
    // "desc12".
    VString key("desc");
    key.AppendLong(inCommand);
    Localize8ZString(key, outText);
}

void CTipsParser::GetCommandProto(VLegacyLanguage* inLanguage, int inCommand, VString* outText, bool inWithNumber)
{
    if (outText == nullptr)
        return;
    VLegacyLanguage& language = inLanguage != nullptr ? *inLanguage : VLegacyLanguage::sInstance;
    VString help;
    language.GetCommandPrototypeHelp(inCommand, help);
    outText->Clear();
    // With the number, the text for command 12 starts with "(12) " in front of the prototype.
    if (inWithNumber) {
        outText->AppendUniChar(u'(');
        outText->AppendLong(inCommand);
        outText->AppendCString(") ");
    }
    outText->AppendString(help);
}
