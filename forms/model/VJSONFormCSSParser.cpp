// Form style sheets: the property tables of the form keys, the sheets read
// in their order, and the matched declarations written into the document.
// Sheet paths of a form resolve through the database's named roots only.
#include "forms/model/VJSONFormCSSParser.h"
#include "forms/model/VJSONFormKeys.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "project/V8ZProject.h"
#include "database/V8ZDatabase.h"
#include "platform/core/VError.h"
#include "platform/core/VFileSystem.h"

namespace ovak {

namespace {

// Maps property names to value types for GetPropertyType, which the sheet parser is given as its
// callback. Many names are form keys, while the hyphenated ones are CSS spellings that
// css_PrepareWrite turns into form keys. A name added here also needs its type handled in both
// switches there, since a type without a case writes nothing.
const std::unordered_map<std::string, CSSProperty::eType>& PropertyTypes()
{
    // Filled by a lambda that runs once, at the first call. Initialisation of a local static is
    // thread-safe, and the map is const afterwards, so loads running at the same time can read it
    // without a lock.
    static const std::unordered_map<std::string, CSSProperty::eType> sTypes = [] {
        std::unordered_map<std::string, CSSProperty::eType> t;
        for (const char* n : {"top", "left", "right", "bottom"})
            t[n] = CSSProperty::AUTOLENGTH;
        for (const char* n : {"width", "height", "windowMinWidth", "windowMinHeight", "windowMaxWidth",
                              "windowMaxHeight", "minWidth", "maxWidth", "headerHeight", "footerHeight",
                              "rightMargin", "bottomMargin", "markerBody", "markerFooter", "markerHeader",
                              "markerBreak", "strokeWidth", "customBorderX", "customBorderY", "customOffset"})
            t[n] = CSSProperty::LENGTH;
        for (const char* n : {"textAngle", "borderRadius", "iconFrames", "rowCount", "columnCount", "frameDelay",
                              "lockedColumnCount", "staticColumnCount", "min", "max", "step", "graduationStep",
                              "zoom", "dpi"})
            t[n] = CSSProperty::NUMBER;
        for (const char* n :
             {"resizable", "focusable", "enterable", "enterableInList", "deletableInList", "showSelection",
              "spellcheck", "styledText", "storeDefaultStyle", "allowFontColorPicker", "defaultButton", "display",
              "threeState", "continuousExecution", "switchContinuously", "loopBackToFirstFrame",
              "switchWhenRollover", "switchBackWhenReleased", "useLastFrameAsDisabled", "automaticInsertion",
              "withFormulaBar", "showGraduations", "showHTMLWysiwyg", "showHiddenChars", "showPageFrames",
              "showHeaders", "showFooters", "showBackground", "showReferences", "showHorizontalRuler",
              "showVerticalRuler", "shortcutAccel", "shortcutControl", "shortcutCommand", "shortcutShift",
              "shortcutAlt", "memorizeValue", "hideFocusRing", "hideSystemHighlight", "hideExtraBlankRows",
              "movableRows", "singleClickEdit", "sortable", "rowHeightAuto"})
            t[n] = CSSProperty::BOOL;
        for (const char* n : {"stroke", "fill", "alternateFill", "horizontalLineStroke", "verticalLineStroke",
                              "color", "background-color"})
            t[n] = CSSProperty::COLOR;
        // Both spellings get the same type, and css_PrepareWrite then picks the form key from the
        // type, so text-align and textAlign write the same property.
        t["textAlign"] = t["text-align"] = CSSProperty::TEXTALIGN;
        t["verticalAlign"] = t["vertical-align"] = CSSProperty::VERTICALALIGN;
        // The two spellings keep separate types here, but css_PrepareWrite treats both as lengths
        // and writes both to the fontSize key.
        t["fontSize"] = CSSProperty::FONTSIZE;
        t["font-size"] = CSSProperty::FONTSIZE_CSS;
        t["fontFamily"] = t["font-family"] = CSSProperty::FONTFAMILY;
        t["fontStyle"] = t["font-style"] = CSSProperty::FONTSTYLE;
        t["fontWeight"] = t["font-weight"] = CSSProperty::FONTWEIGHT;
        t["textDecoration"] = t["text-decoration"] = CSSProperty::TEXTDECORATION;
        for (const char* n : {"icon", "picture", "customBackgroundPicture"})
            t[n] = CSSProperty::URL;
        // Only the hyphenated spelling is typed. borderStyle has no entry, so its type is UNTYPED,
        // and it appears in the allowed list below, which lets its text be written as it stands.
        t["border-style"] = CSSProperty::BORDERSTYLE;
        return t;
    }();
    return sTypes;
}

// The filter for untyped declarations only; typed ones are written without consulting it. Keys
// that carry the document's structure, such as type, class, name, columns, objects and pages, are
// absent, and ApplyToPageObject relies on a sheet being unable to change them.
const std::unordered_set<std::string>& AllowedProperties()
{
    static const std::unordered_set<std::string> sAllowed = {
        "action", "allowFontColorPicker", "alternateFill", "automaticInsertion", "booleanFormat",
        "borderRadius", "borderStyle", "bottom", "columnCount", "contextMenu", "continuousExecution",
        "controlType", "currentItemSource", "currentItemPositionSource", "customBackgroundPicture",
        "customBorderX", "customBorderY", "customOffset", "customProperties", "dataSource",
        "dataSourceTypeHint", "dateFormat", "defaultButton", "defaultValue", "deletableInList", "detailForm",
        "display", "doubleClickInEmptyAreaAction", "doubleClickInRowAction", "dpi", "dragging", "dropping",
        "enterable", "enterableInList", "entryFilter", "fill", "focusable", "fontFamily", "fontSize",
        "fontStyle", "fontTheme", "fontWeight", "footerHeight", "frameDelay", "graduationStep", "headerHeight",
        "height", "hideExtraBlankRows", "hideFocusRing", "hideSystemHighlight", "highlightSet",
        "horizontalLineStroke", "icon", "iconFrames", "iconPlacement", "keyboardDialect", "labelsPlacement",
        "layoutMode", "left", "listboxType", "listForm", "lockedColumnCount", "loopBackToFirstFrame", "max",
        "maxWidth", "memorizeValue", "metaSource", "methodsAccessibility", "min", "minWidth", "movableRows",
        "multiline", "numberFormat", "picture", "pictureFormat", "placeholder", "pluginAreaKind",
        "popupPlacement", "printFrame", "progressSource", "radioGroup", "resizable", "right",
        "rowControlSource", "rowCount", "rowFillSource", "rowHeight", "rowHeightAuto", "rowHeightAutoMax",
        "rowHeightAutoMin", "rowHeightSource", "rowStrokeSource", "rowStyleSource", "saveAs",
        "scrollbarHorizontal", "scrollbarVertical", "selectedItemsSource", "selectionMode", "selectionName",
        "shortcutAccel", "shortcutAlt", "shortcutCommand", "shortcutControl", "shortcutKey", "shortcutShift",
        "showBackground", "showFooters", "showGraduations", "showHeaders", "showHiddenChars",
        "showHorizontalRuler", "showHTMLWysiwyg", "showPageFrames", "showReferences", "showSelection",
        "showVerticalRuler", "singleClickEdit", "sizingX", "sizingY", "sortable", "spellcheck", "splitterMode",
        "startPoint", "staticColumnCount", "step", "storeDefaultStyle", "stroke", "strokeDashArray",
        "strokeWidth", "style", "styledText", "switchBackWhenReleased", "switchContinuously",
        "switchWhenRollover", "table", "text", "textAlign", "textAngle", "textDecoration", "textFormat",
        "textPlacement", "threeState", "timeFormat", "tooltip", "top", "truncateMode", "urlSource",
        "useLastFrameAsDisabled", "userInterface", "variableCalculation", "verticalAlign",
        "verticalLineStroke", "visibility", "webEngine", "width", "withFormulaBar", "wordwrap", "zoom",
    };
    return sAllowed;
}

// One element of the document as the matcher sees it: no parent, no
// sibling, an empty language.
class FormElement : public ICSSElement {
public:
    // Keeps the pointer and the three references without copying, so the object and the texts must
    // outlive the element. CSSApplier::ApplyTo meets this by making the element a local that
    // refers to its own arguments.
    FormElement(const VJSONObject* inObject, const VString& inName, const VString& inClass, const VString& inId)
        : fObject(inObject), fName(inName), fClass(inClass), fId(inId)
    {
    }
    VString GetElementName() const override { return fName; }
    VString GetElementClass() const override { return fClass; }
    bool GetElementAttributeValue(const VString& inName, VString& outValue) const override
    {
        // The id comes from the caller and not from the object: a page object goes by its key in
        // the page, and an unnamed column by an id taken from before it. An "id" property in the
        // object itself is therefore never looked at.
        if (inName.EqualToStringRaw(VJSONFormKeys::id)) {
            outValue = fId;
            return true;
        }
        // A missing property and an undefined one both count as an absent attribute.
        VJSONValue v;
        if (!fObject->GetProperty(inName, v) || v.IsUndefined())
            return false;
        if (v.IsNumber()) {
            // Whole numbers are given without decimals so that they compare with what a selector
            // would spell: 12 becomes "12", while 1.5 goes through std::to_string and becomes
            // "1.500000".
            double n = v.GetNumber();
            outValue = VString(n == double(int64_t(n)) ? std::to_string(int64_t(n)).c_str() : std::to_string(n).c_str());
        } else if (v.IsBool()) {
            outValue = VString(v.GetBool() ? "true" : "false");
        } else {
            // The result of the conversion is not examined: a value of another kind still counts
            // as a present attribute.
            v.GetString(outValue);
        }
        return true;
    }

private:
    const VJSONObject* fObject;
    const VString& fName;
    const VString& fClass;
    const VString& fId;
};

// The key's text (empty, and *outFound false, when it holds none).
VString StringProperty(const VJSONObject* inObject, const VString& inKey, bool* outFound = nullptr)
{
    // Returns a copy, which stays valid when the object is written afterwards. TextProperty below
    // is the variant that avoids the copy for plain objects.
    VString s;
    bool found = false;
    if (inObject->IsPlain()) {
        const VJSONValue* v = inObject->FindPlainProperty(inKey);
        if (const VString* text = v != nullptr ? v->GetStringPtr() : nullptr) {
            s = *text;
            found = true;
        }
    } else {
        found = inObject->GetPropertyAsString(inKey, s);
    }
    if (outFound != nullptr)
        *outFound = found;
    return s;
}

}  // namespace

CSSProperty::eType VJSONFormCSSParser::GetPropertyType(const VString& inProperty)
{
    // The lookup is exact and case-sensitive. A name without an entry is UNTYPED, not an error.
    auto it = PropertyTypes().find(inProperty.ToStdString());
    return it == PropertyTypes().end() ? CSSProperty::UNTYPED : it->second;
}

bool VJSONFormCSSParser::IsAllowedCSSAttribute(const VString& inProperty)
{
    return AllowedProperties().count(inProperty.ToStdString()) != 0;
}

namespace {

// What one declaration writes into an object that does not hold its key yet
// (or into any object, when important): worked out once per declaration,
// since a sheet's declarations are written into many objects.
struct CSSWrite {
    // kNothing is the default, so the many "return {}" in css_PrepareWrite mean that the
    // declaration has no effect. kRemove uses the key alone; fImportant and fValue matter to kSet
    // only.
    enum Action { kNothing, kRemove, kSet };
    Action fAction = kNothing;
    bool fImportant = false;
    VString fKey;
    VJSONValue fValue;
};

CSSWrite css_Set(const VCSSDeclaration& inDeclaration, const VString& inKey, VJSONValue&& inValue)
{
    CSSWrite w;
    w.fAction = CSSWrite::kSet;
    w.fImportant = inDeclaration.fImportant;
    w.fKey = inKey;
    w.fValue = std::move(inValue);
    return w;
}

// Works from the declaration alone and never looks at an object. That is what lets CSSApplier keep
// the result and use it for every object the declaration matches; a rule that depends on the
// object belongs in css_Write.
CSSWrite css_PrepareWrite(const VCSSDeclaration& inDeclaration)
{
    const VString& property = inDeclaration.fProperty;
    if (!inDeclaration.fTyped) {
        if (!VJSONFormCSSParser::IsAllowedCSSAttribute(property))
            return {};
        // Compared before the quotes are taken off, so the bare word initial removes the key,
        // while a quoted "initial" is written as ordinary text.
        if (inDeclaration.fText.EqualToStringRaw(VString("initial"))) {
            CSSWrite w;
            w.fAction = CSSWrite::kRemove;
            w.fKey = property;
            return w;
        }
        // Takes off one pair of matching quotes: "abc" with its quotes is 5 characters, and
        // substr(1, 3) leaves abc. The size test keeps a lone quote character from being taken for
        // both ends. Text with unlike quotes at its ends stays whole.
        std::string text = inDeclaration.fText.ToStdString();
        if (text.size() > 1 && (text[0] == '"' || text[0] == '\'') && text.back() == text[0])
            text = text.substr(1, text.size() - 2);
        return css_Set(inDeclaration, property, VJSONValue(VString(text.c_str())));
    }
    const VCSSValue& v = inDeclaration.fValue;
    // Unlike the untyped case above, a typed initial does not remove the key; it leaves the object
    // as it is, and so does inherit.
    if (v.fInherit || v.fInitial || v.fType == CSSProperty::UNTYPED)
        return {};
    std::string name = property.ToStdString();
    VString key = property;
    // This first switch chooses the key to write and the second one the value. Types not named
    // here keep the property's own name as the key.
    switch (v.fType) {
        case CSSProperty::COLOR:
            // The CSS names color and background-color become stroke and fill. The other colour
            // properties, such as alternateFill, are form keys already and pass through unchanged.
            key = VString(name == "color" ? "stroke" : name == "background-color" ? "fill" : name.c_str());
            break;
        case CSSProperty::FONTFAMILY:
            key = VJSONFormKeys::fontFamily;
            break;
        case CSSProperty::FONTSTYLE:
            key = VJSONFormKeys::fontStyle;
            break;
        case CSSProperty::FONTWEIGHT:
            key = VJSONFormKeys::fontWeight;
            break;
        case CSSProperty::TEXTDECORATION:
            key = VJSONFormKeys::textDecoration;
            break;
        case CSSProperty::TEXTALIGN:
            key = VJSONFormKeys::textAlign;
            break;
        case CSSProperty::VERTICALALIGN:
            key = VJSONFormKeys::verticalAlign;
            break;
        case CSSProperty::FONTSIZE_CSS:
            key = VJSONFormKeys::fontSize;
            break;
        case CSSProperty::BORDERSTYLE:
            key = VJSONFormKeys::borderStyle;
            break;
        default:
            break;
    }
    // Pixel-like units; a bare number counts as pixels.
    bool pixels = v.fUnit == CSSProperty::UNIT_PX || v.fUnit == CSSProperty::UNIT_PT || v.fUnit == CSSProperty::UNIT_NONE;
    switch (v.fType) {
        case CSSProperty::LENGTH:
        case CSSProperty::AUTOLENGTH:
        case CSSProperty::FONTSIZE:
        case CSSProperty::FONTSIZE_CSS:
            // An automatic length writes nothing, so a value the object already holds stays in
            // force.
            if (v.fAuto)
                return {};
            // These two heights keep their unit, so the declaration's text is written instead of a
            // number: 2em is stored as text. Only em and px are accepted, which means that a bare
            // 30, valid for the other lengths, writes nothing here.
            if (name == "headerHeight" || name == "footerHeight") {
                if (v.fUnit == CSSProperty::UNIT_EM || v.fUnit == CSSProperty::UNIT_PX)
                    return css_Set(inDeclaration, key, VJSONValue(inDeclaration.fText));
                return {};
            }
            if (pixels)
                return css_Set(inDeclaration, key, VJSONValue(v.fNumber));
            return {};
        case CSSProperty::NUMBER:
            // The unit is not consulted for plain numbers.
            return css_Set(inDeclaration, key, VJSONValue(v.fNumber));
        case CSSProperty::BOOL:
            return css_Set(inDeclaration, key, VJSONValue::Bool(v.fBool));
        case CSSProperty::URL:
        case CSSProperty::FONTFAMILY:
            // Only the first string is written, so later entries of a font family list have no
            // effect. The emptiness test guards the access to element 0.
            if (!v.fStrings.empty())
                return css_Set(inDeclaration, key, VJSONValue(v.fStrings[0]));
            return {};
        case CSSProperty::FONTSTYLE:
            if (v.fCode == 0 || v.fCode == 1)
                return css_Set(inDeclaration, key, VJSONValue(VString(v.fCode == 1 ? "italic" : "normal")));
            return {};
        case CSSProperty::FONTWEIGHT:
            // Only the two weights the form words cover are written: 400 gives normal and 700
            // gives bold. A weight such as 600 is not rounded to either and leaves the key alone.
            if (v.fCode == 400 || v.fCode == 700)
                return css_Set(inDeclaration, key, VJSONValue(VString(v.fCode == 700 ? "bold" : "normal")));
            return {};
        case CSSProperty::TEXTDECORATION:
            // Underline is the only decoration written. Another code leaves the key alone, so it
            // does not clear an underline the object already has.
            if (v.fCode == 1)
                return css_Set(inDeclaration, key, VJSONValue(VJSONFormKeys::underline));
            return {};
        case CSSProperty::TEXTALIGN:
        case CSSProperty::VERTICALALIGN:
        case CSSProperty::COLOR:
            // Written as the declaration's own text, not rebuilt from the parsed value.
            return css_Set(inDeclaration, key, VJSONValue(inDeclaration.fText));
        case CSSProperty::BORDERSTYLE: {
            // Indexed by the border style code, with several codes sharing a word: 2 and 3 both
            // give dotted, and 5, 6 and 7 all give double. The range test below must follow the
            // table's length of ten.
            static const char* const kWords[] = {"none", "none", "dotted", "dotted", "solid",
                                                 "double", "double", "double", "sunken", "raised"};
            if (v.fCode >= 0 && v.fCode <= 9)
                return css_Set(inDeclaration, key, VJSONValue(VString(kWords[v.fCode])));
            return {};
        }
        default:
            return {};
    }
}

// Writes a prepared declaration into an object, reading the object's
// properties where they lie when it is plain.
void css_Write(const CSSWrite& inWrite, VJSONObject* ioObject)
{
    switch (inWrite.fAction) {
        case CSSWrite::kNothing:
            return;
        // Removal takes no account of importance or of where the value came from: it drops a value
        // of the document as well as one written by an earlier declaration. A later normal
        // declaration can then fill the key again.
        case CSSWrite::kRemove:
            (void)ioObject->RemoveProperty(inWrite.fKey);
            return;
        case CSSWrite::kSet:
            break;
    }
    if (ioObject->IsPlain()) {
        // A key the object holds takes the value where it lies.
        if (VJSONValue* present = ioObject->FindPlainProperty(inWrite.fKey)) {
            // With width 100 in the document, a normal width of 50 changes nothing and an
            // important one replaces it. A key written by one declaration counts as held for the
            // next, so for the same key the first normal declaration in the matcher's order wins,
            // and the last important one.
            if (inWrite.fImportant || present->IsUndefined())
                *present = inWrite.fValue;
            return;
        }
    } else if (!inWrite.fImportant && !ioObject->GetProperty(inWrite.fKey).IsUndefined()) {
        return;
    }
    (void)ioObject->SetProperty(inWrite.fKey, inWrite.fValue);
}

}   // namespace

void VJSONFormCSSParser::SetElementAttribute(const VCSSDeclaration& inDeclaration, VJSONObject* ioObject)
{
    // Prepares and writes in one go, with nothing kept. CSSApplier does the same two steps but
    // remembers the first, which pays off when a declaration matches many objects.
    css_Write(css_PrepareWrite(inDeclaration), ioObject);
}

namespace {

// Writes the declarations the matcher gives into the elements, each
// declaration prepared at its first use.
class CSSApplier {
public:
    // The prepared writes are remembered by declaration address, so the declarations the matcher
    // hands out must stay where they are for as long as the applier lives.
    explicit CSSApplier(const VCSSRuleList& inRules) : fMatcher(inRules) {}
    void ApplyTo(VJSONObject* ioObject, const VString& inElement, const VString& inClass, const VString& inId)
    {
        FormElement element(ioObject, inElement, inClass, inId);
        // Matching has to come before Reserve and the writes. The type and class in the element
        // may be references into this very object, and growing its properties can move them; after
        // this call the element is not used again.
        const std::vector<const VCSSDeclaration*>& declarations = fMatcher.GetDeclarations(element);
        // Room for every key the declarations may add, taken at once: the
        // object's properties move once, into a block of their size.
        if (!declarations.empty() && ioObject->IsPlain())
            (void)ioObject->Reserve(ioObject->GetCount() + VIndex(declarations.size()));
        for (const VCSSDeclaration* d : declarations) {
            // A declaration that writes nothing is remembered too, so its preparation is not
            // repeated either.
            auto found = fWrites.find(d);
            if (found == fWrites.end())
                found = fWrites.emplace(d, css_PrepareWrite(*d)).first;
            css_Write(found->second, ioObject);
        }
    }

private:
    VCSSMatcher fMatcher;
    // Grows while forms are being styled, which is why an applier must not be used by two threads
    // at once.
    std::unordered_map<const VCSSDeclaration*, CSSWrite> fWrites;
};

// A sheet's text as the parser reads it: its rules, or where it fails.
struct ParsedSheet {
    // A failed parse is kept with its message and an empty rule list. The same faulty text is then
    // not parsed again, while ReadSheet still posts the error for every form that uses it.
    VError fResult = VE_OK;
    VString fMessage;
    VCSSRuleList fRules;
};
using SheetPtr = std::shared_ptr<const ParsedSheet>;

// The rules of a series of sheets, in their order, and an applier on them:
// what it learns (the declarations of each object type and class list,
// what each declaration writes) serves every form styled by the same
// texts. One form at a time uses the applier; a form that finds it busy
// makes its own on the same rules.
struct SheetStyle {
    // The members are initialised in the order of their declaration, whatever the order written
    // here. fRules must stay declared before fApplier, which is built on it.
    explicit SheetStyle(const std::vector<SheetPtr>& inSheets)
        : fSheets(inSheets), fRules(Joined(inSheets)), fApplier(fRules)
    {}
    static VCSSRuleList Joined(const std::vector<SheetPtr>& inSheets)
    {
        // Copies the rules one sheet after another, so the order of the sheets becomes the order
        // of the rules. The parsed sheets are left untouched and can be part of several styles.
        VCSSRuleList rules;
        for (const SheetPtr& sheet : inSheets)
            rules.insert(rules.end(), sheet->fRules.begin(), sheet->fRules.end());
        return rules;
    }

    const std::vector<SheetPtr> fSheets;   // keeps the key's sheets alive
    const VCSSRuleList fRules;
    // Guards fApplier only. The sheets and the rules are const and may be read by a form that did
    // not get the lock.
    std::mutex fMutex;
    CSSApplier fApplier;   // on fRules
};

// The sheets the process has parsed, by text, and the styles of the series
// of sheets forms used, by the parsed sheets. A sheet changed on disk has
// another text, so it is parsed again. Emptied past a number of sheets or
// of text units, so that memory stays bounded.
class SheetCache {
public:
    static SheetCache& Shared()
    {
        static SheetCache* sCache = new SheetCache;   // never destroyed: forms may load during exit
        return *sCache;
    }

    SheetPtr Sheet(const VString& inText)
    {
        // The whole text is the key, not a path or a hash, so two files with equal contents share
        // one parse.
        std::u16string key(reinterpret_cast<const char16_t*>(inText.GetCPointer()), size_t(inText.GetLength()));
        {
            // The lock covers the lookup only and is released for the parse, so a long sheet does
            // not hold up other loads. Two threads may therefore parse the same new text at the
            // same time; the emplace at the end settles which result is kept.
            std::lock_guard<std::mutex> lock(fMutex);
            auto found = fSheets.find(key);
            if (found != fSheets.end())
                return found->second;
        }
        auto sheet = std::make_shared<ParsedSheet>();
        VCSSParser parser(&VJSONFormCSSParser::GetPropertyType);
        sheet->fResult = parser.Parse(inText, sheet->fRules, &sheet->fMessage);
        // Rules read before the error are discarded, so a faulty sheet never takes effect in part.
        if (sheet->fResult != VE_OK)
            sheet->fRules.clear();
        std::lock_guard<std::mutex> lock(fMutex);
        // Checked before the new sheet goes in, so a single text above the limit empties the cache
        // and is then stored all the same. Emptying drops only the cache's own references: a form
        // in the middle of loading holds its sheets and style by shared pointer. The styles go
        // together with the sheets because each one keeps its sheets alive.
        if (fSheets.size() >= kSheetLimit || fUnits + key.size() > kUnitLimit) {
            fSheets.clear();
            fStyles.clear();
            fUnits = 0;
        }
        // The size has to be added before the key is moved into the map on the next line.
        fUnits += key.size();
        // If another thread stored the same text meanwhile, emplace keeps that entry and this
        // returns it. Both callers then hold the same sheet, and their keys in Style agree.
        return fSheets.emplace(std::move(key), std::move(sheet)).first->second;
    }

    std::shared_ptr<SheetStyle> Style(const std::vector<SheetPtr>& inSheets)
    {
        // The key is the list of sheet addresses in their order, so the same sheets in another
        // order make another style.
        std::vector<const ParsedSheet*> key;
        key.reserve(inSheets.size());
        for (const SheetPtr& sheet : inSheets)
            key.push_back(sheet.get());
        std::lock_guard<std::mutex> lock(fMutex);
        auto found = fStyles.find(key);
        if (found != fStyles.end())
            return found->second;
        if (fStyles.size() >= kSheetLimit)
            fStyles.clear();
        // Built with the cache locked, so two forms with the same sheets cannot each make a style;
        // other lookups wait for the joining of the rules.
        auto style = std::make_shared<SheetStyle>(inSheets);
        fStyles.emplace(std::move(key), style);
        return style;
    }

private:
    static constexpr size_t kSheetLimit = 64;
    // Four times 2 to the 20th, that is 4,194,304 UTF-16 units, or 8 MB of key text.
    static constexpr size_t kUnitLimit = size_t(4) << 20;

    std::mutex fMutex;
    std::unordered_map<std::u16string, SheetPtr> fSheets;
    size_t fUnits = 0;   // of the texts of fSheets
    // A key's sheets stay alive as long as its style, so their addresses
    // are never those of other sheets.
    std::map<std::vector<const ParsedSheet*>, std::shared_ptr<SheetStyle>> fStyles;
};

// Reads one sheet: its parse, or null when the file is missing or cannot
// be read. A syntax error is posted and the file is not listed.
SheetPtr ReadSheet(IFile* inFile, std::vector<VRefPtr<IFile>>* ioFiles)
{
    // A null file is accepted here, so callers can pass on an unresolved path without testing it.
    if (inFile == nullptr || !inFile->Exists())
        return nullptr;
    VString text;
    VErrorContext& errors = VErrorContext::Current();
    // Set before the read, since Drop below is meant for what the failed read has posted.
    StErrorMark errorMark;
    if (inFile->GetContentAsString(text, VTC_UTF_8, eCRM_CR) != VE_OK) {
        errorMark.Drop();   // a file that cannot be read is skipped
        return nullptr;
    }
    SheetPtr sheet = SheetCache::Shared().Sheet(text);
    if (sheet->fResult != VE_OK) {
        // If the error object cannot be allocated, the sheet is skipped all the same, only without
        // a message.
        VErrorBase* error = new (std::nothrow) VErrorBase(VE_CSS_SYNTAX);
        if (error != nullptr) {
            VString description("CSS parsing error ");
            description.AppendString(sheet->fMessage);
            error->SetString("error_description", description);
            error->SetString("path", inFile->GetPath().GetPath());
            error->SetMessage(description);
            errors.Push(error);
        }
        return nullptr;
    }
    // Reached only by a sheet that was read and parsed, so the list holds the files whose rules
    // take part in the styling.
    if (ioFiles != nullptr)
        ioFiles->emplace_back(inFile);
    return sheet;
}

// The text of a plain object's key where it lies, or a copy into ioRoom
// from another object; an empty text when the key holds none, *outFound
// saying whether it held one.
const VString& TextProperty(const VJSONObject* inObject, const VString& inKey, VString& ioRoom,
                            bool* outFound = nullptr)
{
    // A static empty text, because the function returns a reference that must outlive the call.
    // For a plain object that reference points into the object and holds only until its properties
    // change; otherwise it lives as long as ioRoom.
    static const VString sEmpty;
    if (inObject->IsPlain()) {
        const VJSONValue* v = inObject->FindPlainProperty(inKey);
        const VString* text = v != nullptr ? v->GetStringPtr() : nullptr;
        if (outFound != nullptr)
            *outFound = text != nullptr;
        return text != nullptr ? *text : sEmpty;
    }
    ioRoom = StringProperty(inObject, inKey, outFound);
    return ioRoom;
}

// Styles one object of a page and, for a list box, its columns with their
// headers and footers.
void ApplyToPageObject(CSSApplier& ioApplier, VJSONObject* ioObject, const VString& inName)
{
    static const VString sColumn("column");
    bool found = false;
    // Two separate rooms, because the type and the class are both in use in the same ApplyTo call
    // and one room would be overwritten by the second read.
    VString typeRoom, classRoom;
    const VString& type = TextProperty(ioObject, VJSONFormKeys::type, typeRoom, &found);
    // An entry without a text type is left unstyled, and its columns with it.
    if (!found)
        return;
    // The type is read before the writes: a sheet never writes "type".
    const bool listbox = type.EqualToStringRaw(VJSONFormKeys::listbox);
    ioApplier.ApplyTo(ioObject, type, TextProperty(ioObject, VJSONFormKeys::_class, classRoom), inName);
    if (!listbox)
        return;
    VJSONValue columns;
    const VJSONArray* list =
        ioObject->GetProperty(VJSONFormKeys::Listbox::columns, columns) ? columns.GetArray() : nullptr;
    // Starts as the list box's own name. For a list box LB whose columns are unnamed, c1 and
    // unnamed, the ids matched are LB, c1 and c1.
    VString lastId = inName;
    for (size_t c = 0; list != nullptr && c < list->GetCount(); ++c) {
        VJSONObject* column = list->GetAtPtr(c)->GetObject();
        // An entry that is not an object is passed over and leaves lastId as it was.
        if (column == nullptr)
            continue;
        // A column without a name goes by the id matched before it.
        VString id;
        if (column->GetPropertyAsString(VJSONFormKeys::name, id))
            lastId = id;
        ioApplier.ApplyTo(column, sColumn, StringProperty(column, VJSONFormKeys::_class), lastId);
        // The key, header or footer, serves as the element name. Unlike a column, a part without a
        // name does not borrow one; it is matched with an empty id.
        for (const VString* part : {&VJSONFormKeys::Listbox::header, &VJSONFormKeys::Listbox::footer}) {
            VJSONValue pv;
            VJSONObject* sub = column->GetProperty(*part, pv) ? pv.GetObject() : nullptr;
            if (sub != nullptr)
                ioApplier.ApplyTo(sub, *part, StringProperty(sub, VJSONFormKeys::_class),
                                  StringProperty(sub, VJSONFormKeys::name));
        }
    }
}

// Styles the form, its objects and its list boxes' parts.
void ApplyWith(CSSApplier& ioApplier, VJSONObject* ioForm)
{
    const VString none;
    // The form itself is matched under the fixed element name form, without class or id, so rules
    // that need either cannot reach it.
    ioApplier.ApplyTo(ioForm, VString("form"), none, none);
    // Holds borrowed pointers to the objects maps of the pages, so the form must keep those maps
    // in place until the loop below is done.
    std::vector<VJSONObject*> pages;
    VJSONValue pagesValue, objects;
    // Once the form has a pages property, its top-level objects are not looked at, even if pages
    // is not an array.
    if (ioForm->GetProperty(VJSONFormKeys::pages, pagesValue)) {
        if (const VJSONArray* a = pagesValue.GetArray())
            for (size_t i = 0; i < a->GetCount(); ++i) {
                VJSONObject* page = a->GetAtPtr(i)->GetObject();
                VJSONValue o;
                // Null pages and pages without an objects map are passed over.
                if (page != nullptr && page->GetProperty(VJSONFormKeys::objects, o) && o.IsObject())
                    pages.push_back(o.GetObject());
            }
    } else if (ioForm->GetProperty(VJSONFormKeys::objects, objects) && objects.IsObject()) {
        // A form without pages keeps its objects at the top level and is treated as having a
        // single page.
        pages.push_back(objects.GetObject());
    }
    for (VJSONObject* page : pages) {
        if (page->IsPlain()) {
            // The objects where they lie: styling one changes its own
            // properties, never the page's.
            (void)page->ForEachProperty([&ioApplier](const VString& inName, const VJSONValue& inValue) {
                if (VJSONObject* object = inValue.GetObject())
                    ApplyToPageObject(ioApplier, object, inName);
                return true;
            });
            continue;
        }
        for (VJSONPropertyConstIterator it(page); it; ++it)
            if (VJSONObject* object = it.GetValue().GetObject())
                ApplyToPageObject(ioApplier, object, it.GetName());
    }
}

}   // namespace

void VJSONFormCSSParser::ApplyCSS(const VCSSRuleList& inRules, VJSONObject* ioForm)
{
    // Nothing is matched without rules, so building a matcher is spared.
    if (ioForm == nullptr || inRules.empty())
        return;
    // The objects of a form share a few types and classes: each pair is
    // matched once.
    CSSApplier applier(inRules);
    // This applier is local to the call and shares nothing with the cached styles, so no lock is
    // needed; inRules only has to last for the call.
    ApplyWith(applier, ioForm);
}

void VJSONFormCSSParser::Parse(const std::vector<VRefPtr<IFile>>& inProjectSheets, VFileSystemNamespace* inNamespace,
                               IFolder* inFormFolder, VJSONObject* inForm, std::vector<VRefPtr<IFile>>* ioFiles)
{
    if (inForm == nullptr)
        return;
    // The project's sheets come first and the form's own after them, each group in its given
    // order. That order passes into the joined rules, so it must be kept.
    std::vector<SheetPtr> sheets;
    for (const VRefPtr<IFile>& file : inProjectSheets)
        if (SheetPtr sheet = ReadSheet(file.Get(), ioFiles))
            sheets.push_back(std::move(sheet));
    VJSONValue css;
    if (inForm->GetProperty(VJSONFormKeys::css, css)) {
        std::vector<VString> paths;
        // The css property may be one path or an array whose entries are paths or objects with a
        // path and an optional media. Entries of another kind are ignored.
        if (const VString* one = css.GetStringPtr()) {
            paths.push_back(*one);
        } else if (const VJSONArray* a = css.GetArray()) {
            for (size_t i = 0; i < a->GetCount(); ++i) {
                const VJSONValue* entry = a->GetAtPtr(i);
                if (const VString* s = entry->GetStringPtr()) {
                    paths.push_back(*s);
                } else if (const VJSONObject* o = entry->GetObject()) {
                    VString path, media;
                    (void)o->GetPropertyAsString(VJSONFormKeys::media, media);
                    // Only the media value for Windows excludes a sheet; an entry with another
                    // media, or with none, is used.
                    if (media.EqualToStringRaw(VJSONFormKeys::windows))
                        continue;
                    if (o->GetPropertyAsString(VJSONFormKeys::path, path))
                        paths.push_back(path);
                }
            }
        }
        for (const VString& path : paths) {
            VRefPtr<VFile> file;
            // Without a namespace the file stays null and ReadSheet skips it, so the form's own
            // sheets are left out while the project's still apply.
            if (inNamespace != nullptr)
                file.Adopt(inNamespace->RetainFileInsideRoots(path, inFormFolder));
            if (SheetPtr sheet = ReadSheet(file.Get(), ioFiles))
                sheets.push_back(std::move(sheet));
        }
    }
    if (sheets.empty())
        return;
    std::shared_ptr<SheetStyle> style = SheetCache::Shared().Style(sheets);
    // Sheets may parse well and yet hold no rule, in which case the form needs no pass.
    if (style->fRules.empty())
        return;
    // Tried, never waited for, so one long form does not hold up another. The style is declared
    // before the lock, so the mutex is released before this reference to it goes, even if the
    // cache has dropped the style meanwhile.
    std::unique_lock<std::mutex> lock(style->fMutex, std::try_to_lock);
    if (lock.owns_lock()) {
        ApplyWith(style->fApplier, inForm);
    } else {
        // The lock was taken by another form. The rules are const and can be shared, but what the
        // applier learns cannot, so this form works with its own and drops it at the end.
        CSSApplier own(style->fRules);
        ApplyWith(own, inForm);
    }
}

void VJSONFormCSSParser::Parse(V8ZDatabase* inDatabase, IFolder* inFormFolder, VJSONObject* inForm,
                               std::vector<VRefPtr<IFile>>* ioFiles)
{
    std::vector<VRefPtr<IFile>> projectSheets;
    // Stays null without a database. No project sheet is found then and no path of the form can be
    // resolved, so the form is left unstyled. A database without a project still resolves the
    // form's own sheets.
    VFileSystemNamespace* ns = nullptr;
    if (inDatabase != nullptr) {
        ns = inDatabase->GetFileSystemNamespace();
        if (V8ZProject* project = inDatabase->GetProject()) {
            // All platforms first, then this one (Linux answers as machine type 2).
            for (int32_t machine : {0, 2}) {
                VRefPtr<IFile> file;
                file.Adopt(project->RetainStyleSheetsFile(machine, eCheckExists));
                // A style sheet the project does not have gives a null file, which is simply not
                // added.
                if (file)
                    projectSheets.push_back(file);
            }
        }
    }
    Parse(projectSheets, ns, inFormFolder, inForm, ioFiles);
}

}  // namespace ovak
