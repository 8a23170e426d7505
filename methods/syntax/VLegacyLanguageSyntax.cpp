// The syntax service's set-up: its parameters object, its completion
// proposals, the method editor preferences it reads (font, options,
// interface colours, the styles of each syntax element) and the style
// numbers it declares to each new document.
#include "methods/syntax/VLegacyLanguageSyntax.h"

#include <algorithm>

#include "prefs/V8ZPrefsKeys.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "language/definition/VLegacyLanguage.h"
#include "platform/core/VValueBag.h"
#include "toolbox/tasks/VPreferences.h"

namespace ovak {

namespace {

// Preferences flow one way here: LoadPreferences walks the layers of a preferences object into the
// service's options, fColors, fStyleColors and fStyleFlags, and Init then hands the styles to a
// document through GetStyle and DefineStyle. LoadPreferences touches no document, so load before
// Init if the new styles are to be declared. Break point and compiler error calls find the code
// descriptor and database in the document's parameters object, then forward to the sources
// registered in the file-wide pointers; without a source they do nothing or return false.
// Completion tips reach the service through sApplicationSyntax, which SetApplicationInstance sets
// together with the tip providers.
VLegacyLanguageSyntax* sApplicationSyntax = nullptr;
// The two sources are plain pointers that nothing in this file deletes. Whoever registers one must
// keep it alive, or register null before it goes. Null means no source, and the callers below test
// for it.
ICompilerErrorSource* sCompilerErrors = nullptr;
IBreakPointSource* sBreakPoints = nullptr;
VRefPtr<VPreferences> sApplicationPreferences;

// The font the value "default" stands for: the monospaced face of the
// bundled family.
constexpr const char* kDefaultFontName = "DejaVu Sans Mono";

// The initial interface colours, by interface element number (9 unused).
const VColor kInitialColors[13] = {
    VColor(232, 242, 254), VColor(242, 242, 242), VColor(255, 255, 0),  VColor(220, 230, 220), VColor(255, 236, 176),
    VColor(0, 0, 255),     VColor(255, 255, 255), VColor(255, 0, 0),    VColor(0, 0, 0),       VColor(0, 0, 0),
    VColor(240, 240, 250), VColor(171, 191, 254), VColor(64, 115, 244),
};

// The preference element of each interface colour, by element number.
const char* const kColorElements[13] = {
    "cursor_line_color",
    "cursor_line_back_color",
    "hilite_back_color",
    "same_word_back_color",
    "matching_parenthesis_back_color",
    "suggestion_color",
    "back_color",
    "matching_parenthesis_color",
    "protected_color",
    nullptr,
    "hilite_block_back_color",
    "execution_line_back_color",
    "execution_line_frame_color",
};

// Pairs a preference "kind" name with a style number. The same name may stand in both tables with
// different numbers, so a lookup has to choose its table first.
struct StyleKind {
    const char* fKind;
    int8_t fStyle;
};
// The "kind" names of the style preferences of the language and of SQL.
const StyleKind kLanguageStyles[] = {
    {"plain_text", 0},
    {"fields", 1},
    {"tables", 2},
    {"process_variables", 3},
    {"methods", 4},
    {"commands", 5},
    {"keywords", 6},
    {"plug_ins", 7},
    {"errors", 8},
    {"comments", 9},
    {"local_variables", 10},
    {"parameters", 11},
    {"interprocess_variables", 12},
    {"constants", 13},
    {"member", 15},
    {"memberFunc", 16},
};
// The SQL styles use 50 to 56, except the keywords at 14, which fill the gap the language table
// leaves between 13 and 15. InitColors therefore declares 14 in its first loop and the others in
// its second.
const StyleKind kSQLStyles[] = {
    {"keywords", 14}, {"normal", 50},      {"numbers", 51},           {"strings", 52},
    {"names", 53},    {"comparisons", 54}, {"function_keywords", 55}, {"debug", 56},
};

// Gives -1 for an unknown name, which cannot clash with a style since the tables hold no negative
// number. The match is exact, letter case included: "memberFunc" gives 16, "memberfunc" gives -1.
int StyleOfKind(const StyleKind* inTable, size_t inCount, const std::string& inKind)
{
    for (size_t i = 0; i < inCount; ++i)
        if (inKind == inTable[i].fKind)
            return inTable[i].fStyle;
    return -1;
}

// The layers of a preferences object, from the defaults to the user's.
std::vector<const VPreferences*> Layers(const VPreferences* inPreferences)
{
    // Each parent goes in front of what was found before it: a user object whose parent is P,
    // whose parent is D, gives D, P, user. The readers overwrite as they go, so the last layer,
    // the object passed in, wins. The list holds plain pointers and keeps no layer alive.
    std::vector<const VPreferences*> layers;
    for (const VPreferences* p = inPreferences; p != nullptr; p = p->GetParent())
        layers.insert(layers.begin(), p);
    return layers;
}

// Finds the element under which both the interface colours and the syntax styles are stored. A
// layer that says nothing about the method editor gives null, and the callers then leave the
// values of earlier layers alone.
const VValueBag* MethodEditorElement(const VValueBag& inRoot)
{
    VValueBag::StKeyPath path;
    VValueBag::GetKeysFromUTF8PathNoCopy("kestrune/method_editor", path);
    return inRoot.GetUniqueElementByPath(path);
}

// A colour read from the single "color" child of an element; false (the
// colour unchanged) with none or several.
bool ReadColorChild(const VValueBag& inElement, VColor& ioColor)
{
    const VBagArray* colors = inElement.GetElements(VValueBag::StKey("color"));
    if (colors == nullptr || colors->GetCount() != 1)
        return false;
    // Bag arrays count from 1, so GetNth(1) is the only child. A colour that fails to load also
    // gives false.
    return ioColor.LoadFromBag(*colors->GetNth(1)) == VE_OK;
}

// A bool attribute as preference files write it: "1" or "true".
bool BoolAttribute(const VValueBag& inBag, const char* inName)
{
    VString text;
    if (!inBag.GetString(VValueBag::StKey(inName), text))
        return false;
    // A non-zero number counts as true, so "2" does as well as "1". A missing attribute has
    // already returned false above.
    return text.EqualToString(VString("true"), false) || text.GetLong() != 0;
}

}   // namespace

// ------------------------------------------------------------ parameters

VLegacyLanguageSyntaxParams::VLegacyLanguageSyntaxParams(CCodeEditorDocumentArea* inArea, VCodeDescriptor* inCode,
                                                         VDB8ZTableProxy* inTable, V8ZDatabase* inDatabase)
    : ISyntaxParams(inArea), fCode(inCode), fDatabase(inDatabase), fTable(inTable),
      fOwnedMap(new std::map<int32_t, int32_t>)
{
    // The parameters hold their own reference on the code descriptor, given back in the destructor
    // or when SetCodeDescriptor replaces it. The table and the database are only pointed to and
    // are not released here.
    if (fCode != nullptr)
        fCode->Retain();
}

VLegacyLanguageSyntaxParams::~VLegacyLanguageSyntaxParams()
{
    if (fCode != nullptr)
        fCode->Release();
    delete fOwnedMap;
}

// Frees the object itself, so it must have been created with new and must not be used after this
// call. The map pointer is set to null because "delete this" runs the destructor, which deletes
// fOwnedMap too: deleting null does nothing, while the old pointer would be freed twice.
void VLegacyLanguageSyntaxParams::SelfDelete()
{
    delete fOwnedMap;
    fOwnedMap = nullptr;
    delete this;
}

// Retains the new descriptor before releasing the old one, so that the release cannot take away
// the last hold on something the new one depends on. Passing null just drops the current
// descriptor, and passing the same one leaves the count unchanged.
void VLegacyLanguageSyntaxParams::SetCodeDescriptor(VCodeDescriptor* inCode)
{
    if (inCode == fCode)
        return;
    if (inCode != nullptr)
        inCode->Retain();
    if (fCode != nullptr)
        fCode->Release();
    fCode = inCode;
}

// ------------------------------------------------------------ proposals

VCodeEditorTipInfo::VCodeEditorTipInfo(ICodeEditorDocument* inDocument, const VString& inText, int8_t inStyle)
    : fDisplay(inText), fContent(inText), fStyle(inStyle), fMacroID(-1), fDocument(inDocument)
{}

VCodeEditorTipInfo::VCodeEditorTipInfo(ICodeEditorDocument* inDocument, const VString& inDisplay,
                                       const VString& inContent, int8_t inStyle, int32_t inMacroID)
    : fDisplay(inDisplay), fContent(inContent), fStyle(inStyle), fMacroID(inMacroID), fDocument(inDocument)
{}

ITipInfo* VCodeEditorTipInfo::Clone() const
{
    auto* copy = new VCodeEditorTipInfo(fDocument, fDisplay, fContent, fStyle, fMacroID);
    // The constructor takes no view, so it is carried over by hand. A field added to the class
    // without a constructor argument needs the same here. The copy points to the same document as
    // the original.
    copy->fView = fView;
    return copy;
}

void VCodeEditorTipInfo::GetStyle(bool& outBold, bool& outItalic, bool& outUnderline, unsigned char& outRed,
                                  unsigned char& outGreen, unsigned char& outBlue) const
{
    // The results are set before the document is tested, so a tip without a document is drawn
    // plain and black rather than with uninitialised values.
    outBold = outItalic = outUnderline = false;
    outRed = outGreen = outBlue = 0;
    if (fDocument == nullptr)
        return;
    fDocument->GetStyleFlags(fStyle, outBold, outItalic, outUnderline);
    fDocument->GetStyleColor(fStyle, outRed, outGreen, outBlue);
}

// ------------------------------------------------------------ the service

VLegacyLanguageSyntax::VLegacyLanguageSyntax()
{
    // Gives a new service usable colours before any preferences are loaded. The 13 entries of
    // kInitialColors and kColorElements share their index with fColors, so the three must keep the
    // same size and order.
    std::copy(std::begin(kInitialColors), std::end(kInitialColors), fColors.begin());
}

VLegacyLanguageSyntax::~VLegacyLanguageSyntax()
{
    // Only the registered service clears the registration. Destroying another instance leaves the
    // application's one and its tip providers in place.
    if (sApplicationSyntax == this)
        SetApplicationInstance(nullptr);
}

namespace {

// The completion tips of the tokenizer take their look from the
// application's service.
void TipStyleOfService(int16_t inStyle, bool& outBold, bool& outItalic, bool& outUnderline, unsigned char& outRed,
                       unsigned char& outGreen, unsigned char& outBlue)
{
    outBold = outItalic = outUnderline = false;
    outRed = outGreen = outBlue = 0;
    if (sApplicationSyntax != nullptr)
        sApplicationSyntax->GetStyle(int8_t(inStyle), outBold, outItalic, outUnderline, outRed, outGreen, outBlue);
}

// The tokenizer's method proposals take their prototypes from it too.
void MethodProtoOfService(V8ZDatabase* inDatabase, const VString& inName, VString& outPrototype)
{
    outPrototype.Clear();
    if (sApplicationSyntax != nullptr)
        sApplicationSyntax->GetMethodProto(inDatabase, inName, outPrototype);
}

}   // namespace

VLegacyLanguageSyntax* VLegacyLanguageSyntax::Get() { return sApplicationSyntax; }

void VLegacyLanguageSyntax::SetCompilerErrorSource(ICompilerErrorSource* inSource) { sCompilerErrors = inSource; }

ICompilerErrorSource* VLegacyLanguageSyntax::GetCompilerErrorSource() { return sCompilerErrors; }

void SetBreakPointSource(IBreakPointSource* inSource) { sBreakPoints = inSource; }

IBreakPointSource* GetBreakPointSource() { return sBreakPoints; }

namespace {

// One null result covers three cases: no document, a document without parameters, and parameters
// of another class, for which the dynamic_cast fails. Callers need a single test before they use
// it.
VLegacyLanguageSyntaxParams* lls_Params(ICodeEditorDocument* inDocument)
{
    return inDocument != nullptr ? dynamic_cast<VLegacyLanguageSyntaxParams*>(inDocument->GetSyntaxParams()) : nullptr;
}

}   // namespace

bool VLegacyLanguageSyntax::AddBreakPoint(ICodeEditorDocument* inDocument, int32_t inLine, int32_t& outID,
                                          bool& outDisabled)
{
    // Both results are set before the checks, so a caller that ignores the return value still
    // reads 0 and false. An ID of 0 means that no break point was added, so a source must not use
    // 0 for a real one.
    outID = 0;
    outDisabled = false;
    VLegacyLanguageSyntaxParams* params = lls_Params(inDocument);
    if (params == nullptr || params->GetCodeDescriptor() == nullptr || sBreakPoints == nullptr)
        return false;
    outID = sBreakPoints->AddBreak(params->GetDatabase(), params->GetCodeDescriptor(), inLine, outDisabled);
    return outID != 0;
}

bool VLegacyLanguageSyntax::EditBreakPoint(ICodeEditorDocument* inDocument, int32_t inID, bool& outDisabled)
{
    outDisabled = false;
    VLegacyLanguageSyntaxParams* params = lls_Params(inDocument);
    // A break point is found by its ID within the database, so unlike AddBreakPoint this needs no
    // code descriptor.
    return params != nullptr && sBreakPoints != nullptr &&
           sBreakPoints->EditBreak(params->GetDatabase(), inID, outDisabled);
}

void VLegacyLanguageSyntax::RemoveBreakPoint(ICodeEditorDocument* inDocument, int32_t inLine)
{
    VLegacyLanguageSyntaxParams* params = lls_Params(inDocument);
    if (params != nullptr && params->GetCodeDescriptor() != nullptr && sBreakPoints != nullptr)
        sBreakPoints->RemoveBreak(params->GetDatabase(), params->GetCodeDescriptor(), int16_t(inLine));
}

bool VLegacyLanguageSyntax::GetBreakPoints(ICodeEditorDocument* inDocument, std::vector<int32_t>& outLines,
                                           std::vector<int32_t>& outIDs, std::vector<bool>& outDisabled)
{
    // The lists are emptied first, so that a failed check does not leave the break points of an
    // earlier call in them.
    outLines.clear();
    outIDs.clear();
    outDisabled.clear();
    VLegacyLanguageSyntaxParams* params = lls_Params(inDocument);
    return params != nullptr && params->GetCodeDescriptor() != nullptr && sBreakPoints != nullptr &&
           sBreakPoints->GetBreaks(params->GetDatabase(), params->GetCodeDescriptor(), outLines, outIDs, outDisabled);
}

void VLegacyLanguageSyntax::UpdateBreakPointsLineNumbers(ICodeEditorDocument* inDocument,
                                                         const std::vector<int32_t>& inIDs,
                                                         const std::vector<int32_t>& inLines)
{
    VLegacyLanguageSyntaxParams* params = lls_Params(inDocument);
    if (params != nullptr && sBreakPoints != nullptr)
        sBreakPoints->MoveBreaks(params->GetDatabase(), inIDs, inLines);
}

void VLegacyLanguageSyntax::UpdateCompilerErrors(ICodeEditorDocument* inDocument)
{
    auto* params =
        inDocument != nullptr ? dynamic_cast<VLegacyLanguageSyntaxParams*>(inDocument->GetSyntaxParams()) : nullptr;
    std::vector<VString> messages;
    std::vector<int32_t> lines;
    std::vector<bool> isError;
    if (params == nullptr || sCompilerErrors == nullptr ||
        !sCompilerErrors->GetMethodErrors(params->GetCodeDescriptor(), messages, lines, isError))
        return;
    // The old marks go only once the source has delivered a new list. If it returns false, the
    // marks already on the lines stay.
    const int32_t count = inDocument->GetLineCount();
    for (int32_t line = 0; line < count; ++line)
        inDocument->ClearLineError(line);
    for (size_t i = 0; i < messages.size() && i < lines.size() && i < isError.size(); ++i) {
        const int32_t line = inDocument->LineNumberToLine(lines[i]);
        if (line < 0 || line >= count)
            continue;
        if (isError[i])
            inDocument->SetLineError(line, messages[i], 1);
        else
            inDocument->SetLineWarning(line, messages[i]);
    }
}

// Asks the source for the next or previous error and selects its whole line if it lies in this
// document's method. When the error is in another method, the selection here does not change.
void VLegacyLanguageSyntax::GotoNextMethodError(ICodeEditorDocument* inDocument, bool inForward)
{
    auto* params =
        inDocument != nullptr ? dynamic_cast<VLegacyLanguageSyntaxParams*>(inDocument->GetSyntaxParams()) : nullptr;
    VCodeDescriptor* target = nullptr;
    int32_t number = 0;
    if (params == nullptr || sCompilerErrors == nullptr ||
        !sCompilerErrors->GotoMethodError(params->GetCodeDescriptor(), inForward, target, number))
        return;
    const VCodeDescriptor* own = params->GetCodeDescriptor();
    // The methods are compared by ID and not by pointer, since two descriptors may stand for the
    // same method.
    if (target != nullptr && own != nullptr && target->GetMethodID() == own->GetMethodID()) {
        const int32_t line = inDocument->LineNumberToLine(number);
        if (line >= 0 && line < inDocument->GetLineCount()) {
            VString text;
            inDocument->GetLineText(line, text);
            inDocument->SetSelection(0, int32_t(text.GetLength()), line, line, true);
        }
    }
    // The reference on the target that came with a successful call is given back here, whether or
    // not the line was selected. A return added above this point would leak it.
    if (target != nullptr)
        target->Release(nullptr);
}

// The pointer and the two tip providers change together. Passing null removes the providers as
// well, so the tokenizer does not keep calling for a service that is gone.
void VLegacyLanguageSyntax::SetApplicationInstance(VLegacyLanguageSyntax* inSyntax)
{
    sApplicationSyntax = inSyntax;
    VTips_SetStyleProvider(inSyntax != nullptr ? &TipStyleOfService : nullptr);
    VTips_SetMethodProtoProvider(inSyntax != nullptr ? &MethodProtoOfService : nullptr);
}

// Sets the fallback for UpdatePreferences and the object AdjustFontSize writes to. It loads
// nothing by itself: UpdatePreferences must follow for the values to take effect.
void VLegacyLanguageSyntax::SetApplicationPreferences(VPreferences* inPreferences)
{
    sApplicationPreferences = inPreferences;
}

VLegacyLanguageSyntaxParams* VLegacyLanguageSyntax::_Params(ICodeEditorDocument* inDocument)
{
    return inDocument != nullptr ? dynamic_cast<VLegacyLanguageSyntaxParams*>(inDocument->GetSyntaxParams()) : nullptr;
}

// Tells only whether A comes strictly before B, so equal strings give false both ways, as an
// ordered container requires. LessExact differs only in the comparison flag, so strings equal
// under this order may be distinct under that one.
bool VLegacyLanguageSyntax::LessDefault::operator()(const VString& inA, const VString& inB) const
{
    return inA.CompareToString(inB, false) == CR_SMALLER;
}

bool VLegacyLanguageSyntax::LessExact::operator()(const VString& inA, const VString& inB) const
{
    return inA.CompareToString(inB, true) == CR_SMALLER;
}

void VLegacyLanguageSyntax::UpdatePreferences(const VPreferences* inPreferences)
{
    // Null means the application's preferences. If there are none either, LoadPreferences returns
    // at once and the values stay, but the listeners are still signalled.
    LoadPreferences(inPreferences != nullptr ? inPreferences : sApplicationPreferences.Get());
    fSignalPrefs();
}

void VLegacyLanguageSyntax::AdjustFontSize(int32_t inStep)
{
    // The size stays within 5 and 255: at 6, a step of -3 gives 5. Without application preferences
    // the new size lives in this object only, and the method ends before the signal.
    fFontSize = std::clamp(fFontSize + inStep, int32_t(5), int32_t(255));
    VPreferences* preferences = sApplicationPreferences.Get();
    if (preferences == nullptr)
        return;
    // The size is stored before the reload because LoadPreferences reads fFontSize back from the
    // preferences. In the other order the old size would return.
    preferences->SetValue(PrefsMethodEditor::font_size, int(fFontSize));
    LoadPreferences(preferences);
    fSignalPrefs();
}

void VLegacyLanguageSyntax::GetFont(VString& outName, int32_t& outSize) const
{
    outName = fFontName;
    outSize = fFontSize;
}

void VLegacyLanguageSyntax::GetStyle(int8_t inStyle, bool& outBold, bool& outItalic, bool& outUnderline,
                                     uint8_t& outRed, uint8_t& outGreen, uint8_t& outBlue)
{
    // An unknown style becomes plain opaque black, and is remembered so.
    const uint32_t flags = fStyleFlags.try_emplace(inStyle, 0u).first->second;
    const VColor color = fStyleColors.try_emplace(inStyle, VColor()).first->second;
    // The bits are 1 for italic, 2 for bold and 4 for underline, as _ReadSyntaxStyles writes them:
    // a value of 6 is bold and underlined. Both places must change together.
    outItalic = (flags & 1) != 0;
    outBold = (flags & 2) != 0;
    outUnderline = (flags & 4) != 0;
    outRed = color.GetRed();
    outGreen = color.GetGreen();
    outBlue = color.GetBlue();
}

VColor VLegacyLanguageSyntax::GetColor(int32_t inElement) const
{
    // Valid elements run from 0 to 12, without 9, which has no preference. Anything else gives a
    // default colour rather than reading outside the array.
    if (inElement < 0 || inElement >= int32_t(fColors.size()) || inElement == 9)
        return VColor();
    return fColors[size_t(inElement)];
}

void VLegacyLanguageSyntax::InitColors(ICodeEditorDocument* inDocument)
{
    if (inDocument == nullptr)
        return;
    // Goes through GetStyle, so a style that no preference mentions is still declared, with its
    // default look, and gets an entry in the service's maps.
    auto define = [&](int8_t inStyle) {
        bool bold, italic, underline;
        uint8_t red, green, blue;
        GetStyle(inStyle, bold, italic, underline, red, green, blue);
        inDocument->DefineStyle(inStyle, bold, italic, underline, red, green, blue);
    };
    for (int8_t style = 0; style <= 16; ++style)
        define(style);
    for (int8_t style = 50; style <= 56; ++style)
        define(style);
}

void VLegacyLanguageSyntax::Init(ICodeEditorDocument* inDocument)
{
    InitColors(inDocument);
    // The SQL service of the code editor is not part of this application:
    // SQL lines keep the language's own styles.
    if (fSQLSyntax != nullptr)
        fSQLSyntax->Init(inDocument);
}

void VLegacyLanguageSyntax::Close(ICodeEditorDocument* inDocument)
{
    if (fSQLSyntax != nullptr)
        fSQLSyntax->Close(inDocument);
}

void VLegacyLanguageSyntax::PerformIdleProcessing(ICodeEditorDocument* inDocument)
{
    if (fSQLSyntax != nullptr)
        fSQLSyntax->PerformIdleProcessing(inDocument);
}

// False without a current language as well as for US English, so the localized separator is used
// only when another language is known to be current.
bool VLegacyLanguageSyntax::UseLocalizedKeypadDecimalSeparator()
{
    VLegacyLanguage* language = VLegacyLanguage::GetCurrent();
    return language != nullptr && !language->IsEnglishUS();
}

// Simple options are asked of the object passed in, while colours and styles are read from the bag
// of each layer, defaults first. Null changes nothing. No signal is sent from here:
// UpdatePreferences and AdjustFontSize do that after the load.
void VLegacyLanguageSyntax::LoadPreferences(const VPreferences* inPreferences)
{
    if (inPreferences == nullptr)
        return;
    using namespace PrefsMethodEditor;
    VString font;
    (void)inPreferences->GetValue(font_name, font);
    // The font string starts empty on each load, so a preference that yields no name ends up with
    // the default font, like the two values that ask for it.
    if (font.EqualToStringRaw(VString("default")) || font.EqualToStringRaw(kCHOOSE_DEFAULT_FONT) || font.IsEmpty())
        font = VString(kDefaultFontName);
    fFontName = font;
    fFontSize = inPreferences->GetValue(font_size);
    fIndentation = inPreferences->GetValue(indentation);
    fShowLineNumbers = inPreferences->GetValue(show_line_numbers);
    fShowLists = inPreferences->GetValue(show_lists);
    fSuggestConstants = inPreferences->GetValue(suggest_constants);
    fSuggestVariables = inPreferences->GetValue(suggest_variables);
    fSuggestTables = inPreferences->GetValue(suggest_tables);

    VString text;
    (void)inPreferences->GetValue(matching_parenthesis_style, text);
    // The position in the array is the number stored, so the order matters: "bold" gives 2. A text
    // that matches none leaves the number from before. The same holds for the same-word names
    // below.
    const char* const parenthesis[] = {"none", "box", "bold", "backColor"};
    for (int32_t i = 0; i < 4; ++i)
        if (text.EqualToStringRaw(VString(parenthesis[i])))
            fMatchingParenthesisStyle = i;
    (void)inPreferences->GetValue(hilite_same_word, text);
    const char* const sameWord[] = {"noHilite", "hiliteOnCursor", "hiliteOnFullySelected"};
    for (int32_t i = 0; i < 3; ++i)
        if (text.EqualToStringRaw(VString(sameWord[i])))
            fHiliteSameWord = i;
    fAutoQuote = inPreferences->GetValue(auto_quote);

    const std::vector<const VPreferences*> layers = Layers(inPreferences);
    for (const VPreferences* layer : layers) {
        // The name says the bag comes back retained, so AdoptRef takes over that reference without
        // adding one, and the copy is released at the end of each turn.
        VRefPtr<VValueBag> bag = AdoptRef(layer->RetainBagCopy());
        if (bag)
            _ReadColors(*bag);
    }

    (void)inPreferences->GetValue(character_suggestion_validation, text);
    // Any other text turns validation by delimiters off, and ShouldValidateTipWindow then refuses
    // every character.
    fValidateOnDelimiters = text.EqualToStringRaw(VString("tabAndDelimitors"));
    fShowTabulationLine = inPreferences->GetValue(show_tabulation_line);
    fShowBlocksLines = inPreferences->GetValue(show_blocks_lines);
    fAutoHideCollapseButton = inPreferences->GetValue(autohide_collapse_button);
    fShowBlocksHilite = inPreferences->GetValue(show_blocks_hilite);

    for (const VPreferences* layer : layers) {
        VRefPtr<VValueBag> bag = AdoptRef(layer->RetainBagCopy());
        if (bag)
            _ReadSyntaxStyles(*bag);
    }
}

void VLegacyLanguageSyntax::_ReadColors(const VValueBag& inRoot)
{
    const VValueBag* editor = MethodEditorElement(inRoot);
    if (editor == nullptr)
        return;
    for (size_t i = 0; i < fColors.size(); ++i) {
        if (kColorElements[i] == nullptr)
            continue;
        // An element that is missing, or has no single readable colour, leaves the value from the
        // layer before, or the initial colour if no layer sets it.
        if (const VValueBag* element = editor->GetUniqueElement(VValueBag::StKey(kColorElements[i])))
            (void)ReadColorChild(*element, fColors[i]);
    }
}

// Each entry replaces the colour and the flags of its style as a whole; nothing is merged with an
// earlier layer. If the defaults make commands bold and the user's layer gives them only a colour,
// they end up with that colour and not bold.
void VLegacyLanguageSyntax::_ReadSyntaxStyles(const VValueBag& inRoot)
{
    const VValueBag* editor = MethodEditorElement(inRoot);
    if (editor == nullptr)
        return;
    const VBagArray* styles = editor->GetElements(VValueBag::StKey("syntax_style"));
    if (styles == nullptr)
        return;
    for (VIndex i = 1; i <= styles->GetCount(); ++i) {
        const VValueBag* group = styles->GetNth(i);
        VString syntax;
        // The name "syntax" serves twice: as an attribute of the group, which says whether it is
        // for the language or for SQL, and as the name of the child elements, one for each kind.
        // Groups for another syntax are skipped.
        if (!group->GetString(VValueBag::StKey("syntax"), syntax))
            continue;
        const bool language = syntax.EqualToStringRaw(VString("8Z"));
        if (!language && !syntax.EqualToStringRaw(VString("SQL")))
            continue;
        const VBagArray* entries = group->GetElements(VValueBag::StKey("syntax"));
        if (entries == nullptr)
            continue;
        for (VIndex j = 1; j <= entries->GetCount(); ++j) {
            const VValueBag* entry = entries->GetNth(j);
            VString kind;
            if (!entry->GetString(VValueBag::StKey("kind"), kind))
                continue;
            const std::string name = kind.ToStdString();
            // "keywords" names style 6 for the language and 14 for SQL.
            const int style = language ? StyleOfKind(kLanguageStyles, std::size(kLanguageStyles), name)
                                       : StyleOfKind(kSQLStyles, std::size(kSQLStyles), name);
            if (style < 0)
                continue;
            VColor color;
            // The alpha is forced to 255, so syntax text is always opaque whatever the preference
            // says. Without a readable colour the entry falls back to the default one, unlike
            // _ReadColors, which keeps the earlier value.
            if (ReadColorChild(*entry, color))
                color = VColor(color.GetRed(), color.GetGreen(), color.GetBlue(), 255);
            else
                color = VColor();
            uint32_t flags = 0;
            const VBagArray* faces = entry->GetElements(VValueBag::StKey("style"));
            // As with colours, the face counts only when there is exactly one. With none or
            // several the style is plain.
            if (faces != nullptr && faces->GetCount() == 1) {
                const VValueBag& face = *faces->GetNth(1);
                flags = (BoolAttribute(face, "italic") ? 1u : 0u) | (BoolAttribute(face, "bold") ? 2u : 0u) |
                        (BoolAttribute(face, "underline") ? 4u : 0u);
            }
            fStyleColors[style] = color;
            fStyleFlags[style] = flags;
        }
    }
}

// Decides whether a typed character accepts the current proposal of the tip window. Only the
// characters listed do, and only when the preference allows delimiters: with it on, "(" accepts,
// while a letter, a comma or a space does not.
bool VLegacyLanguageSyntax::ShouldValidateTipWindow(UniChar inChar)
{
    if (!fValidateOnDelimiters)
        return false;
    switch (inChar) {
        case u'#':
        case u'(':
        case u')':
        case u'+':
        case u'-':
        case u'/':
        case u':':
        case u';':
        case u'=':
        case u'>':
        case u'{':
            return true;
        default:
            return false;
    }
}

}   // namespace ovak
