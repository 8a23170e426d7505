// VJSONForm: the definition of a project form read from its JSON form
// file, with the database, table, name and folder it belongs to. It makes
// the form descriptor (form record fields: destination, markers, shared)
// and owns the form events of JSON forms: the table of the 60 event names
// by code, and the reading and writing of "events" arrays as sets of event
// flags (flag n = the form event of code n).
// Thread rule: a definition never changes after construction and may be
// read by any task that holds it, but for its best-metrics cache, which
// only the task that builds the form's objects uses; the event table is
// built at start-up.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "forms/model/VLayoutObjectDrawingSpec.h"
#include "forms/model/VLayoutObjectFontSpec.h"
#include "forms/records/VDisplayFormat.h"
#include "platform/core/VBitField.h"
#include "platform/gui/MacLegacyTypes.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

struct obj;
struct borne;
class VGridDynamicColor;
class VGridFont;
enum EGridHeightUnit : int;
struct lienobj;
struct saisieatt;
class V8ZPictureProxy;

namespace ovak {

class VPaper;
class VPrinter;
class VPrintSettings;
struct TPrint8Z;

class V8ZDatabase;
class VDB8ZTableProxy;
class VDragDropSettings;
class VFormInfo;
class VFormList;
class VLookBestMetrics;
class VStyleSheetManager;
class VTipRef;
class VTree;
class VValueBag;

class VJSONForm : public VObject, public IRefCountable {
public:
    // Retains the object and the folder (either may be null).
    VJSONForm(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, const VString& inName, IFolder* inFolder,
              const VJSONObject* inForm);
    ~VJSONForm() override;

    const VJSONObject* GetFormObject() const { return fForm.Get(); }
    const VString& GetName() const { return fName; }
    V8ZDatabase* GetDatabase() const { return fDatabase; }
    VDB8ZTableProxy* GetTable() const { return fTable; }
    IFolder* GetFolder() const { return fFolder.Get(); }

    // The page format ("pageFormat") the form prints with: new print
    // settings owned by the caller, or null when the form gives none. A
    // binary form gives the page setup of its stored form instead.
    virtual VPrintSettings* CreatePrintSettings() const;
    // Reads a "pageFormat" object into the settings (nothing unless it is
    // an object and the settings are given).
    static void GetPrintPageFormatFromJSON(const VJSONValue& inPageFormat, VPrintSettings* ioSettings);
    // Writes the settings as a "pageFormat" object.
    static void ConvertPrintPageFormatToJSON(const VPrintSettings* inSettings, VJSONValue& outPageFormat);
    // Writes a legacy print record as a "pageFormat" object; the paper name
    // is sought among inPapers.
    static void ConvertPrintPageFormatToJSON(const TPrint8Z& inRecord, VPrinter* inPrinter,
                                             std::vector<VRefPtr<VPaper>>& inPapers, VJSONValue& outPageFormat);

    // The runtime object list: a header record (type 17) with one chain of
    // object records per page, freed with ClearForm; null when the form has
    // no page. A binary form loads its records from its stored form.
    virtual obj** CreateObjectList() const;
    // The "objects" object of each page (null for an empty page): page 0
    // first; a form with "pages" has at least two.
    static void GetPageObjects(const VJSONObject* inForm, std::vector<VRefPtr<VJSONObject>>& outPages);
    // The object record of one definition, null for one without a known "type".
    obj** CreateOneObject(const VString& inName, const VJSONObject* inDefinition) const;
    // Bits of obj::resizeFlags from "sizingX" and "sizingY".
    static uint8_t GetResizeAttributes(const VJSONObject* inDefinition);
    // Name, resize flags and visibility of a new record.
    static void GetCommonAttributes(obj** ioRecord, const VJSONObject* inDefinition, const VString& inName);

    // An object's edges as its JSON gives them; NaN for an edge left to be
    // computed (top, left, bottom, right).
    struct RawBounds {
        double top, left, bottom, right;
    };
    // The rectangle from "left", "top", "right", "bottom", "width" and
    // "height", each axis on its own; edges beyond the 16-bit range are
    // clamped. inRaw may be null.
    static void GetBounds(const VJSONObject* inDefinition, Rect& outRect, RawBounds* outRaw);

    // Looks of objects: colours ("automatic", "transparent" or a CSS colour),
    // the drawing settings with their defaults, the dash pattern and the
    // border style words.
    static bool GetColor(const VJSONObject* inJSON, const VString& inKey, bool inLine, V8ZColor& ioColor);
    static VLayoutObjectDrawingSpec CreateDrawingSpec(const VJSONObject* inJSON, const V8ZColor& inDefaultFill,
                                                      const V8ZColor& inDefaultStroke);
    static void GetDashArray(const VJSONObject* inJSON, VLayoutObjectDrawingSpec& ioSpec);
    static int GetBorderStyle(const VJSONObject* inJSON, int inDefault);
    static void ConvertAppearanceToJSON(int inStyle, VJSONObject* ioJSON);

    // Builders of the shapes: "rectangle" (type 2, or 3 with "borderRadius"),
    // "oval" (type 4) and "line" (type 6).
    obj** CreateObjRectangle(const VString& inName, const VJSONObject* inDefinition) const;
    obj** CreateObjOval(const VString& inName, const VJSONObject* inDefinition) const;
    obj** CreateObjLine(const VString& inName, const VJSONObject* inDefinition) const;

    // Builders of the other types, one per registered "type"
    // (CreateOneObject). Each gives a new record, or null when memory is
    // short.
    obj** CreateObjStaticText(const VString& inName, const VJSONObject* inDefinition) const;
    obj** CreateObjInput(const VString& inName, const VJSONObject* inDefinition) const;
    // inKind: 2 button, 3 radio button, 4 check box.
    obj** CreateObjControl(const VString& inName, const VJSONObject* inDefinition, unsigned char inKind) const;
    obj** CreateObjButton(const VString& inName, const VJSONObject* inDefinition) const;
    obj** CreateObjCheckbox(const VString& inName, const VJSONObject* inDefinition) const;
    obj** CreateObjRadio(const VString& inName, const VJSONObject* inDefinition) const;
    obj** CreateObjButtonGrid(const VString& inName, const VJSONObject* inDefinition) const;
    obj** CreateObjPicturePopup(const VString& inName, const VJSONObject* inDefinition) const;
    obj** CreateObjPictureButton(const VString& inName, const VJSONObject* inDefinition) const;
    obj** CreateObjDropdown(const VString& inName, const VJSONObject* inDefinition) const;
    obj** CreateObjCombo(const VString& inName, const VJSONObject* inDefinition) const;
    obj** CreateObjList(const VString& inName, const VJSONObject* inDefinition) const;
    obj** CreateObjTab(const VString& inName, const VJSONObject* inDefinition) const;
    obj** CreateObjGroupBox(const VString& inName, const VJSONObject* inDefinition) const;
    obj** CreateObjPicture(const VString& inName, const VJSONObject* inDefinition) const;
    obj** CreateObjSplitter(const VString& inName, const VJSONObject* inDefinition) const;
    enum EIndicatorKind : int { kIndicator_Progress = 0, kIndicator_Ruler = 1, kIndicator_Stepper = 2, kIndicator_Spinner = 3 };
    obj** CreateObjIndicator(const VString& inName, const VJSONObject* inDefinition, EIndicatorKind inKind) const;
    obj** CreateObjProgress(const VString& inName, const VJSONObject* inDefinition) const;
    obj** CreateObjRuler(const VString& inName, const VJSONObject* inDefinition) const;
    obj** CreateObjStepper(const VString& inName, const VJSONObject* inDefinition) const;
    obj** CreateObjSpinner(const VString& inName, const VJSONObject* inDefinition) const;
    obj** CreateObjWrite(const VString& inName, const VJSONObject* inDefinition) const;
    obj** CreateObjWebArea(const VString& inName, const VJSONObject* inDefinition) const;
    obj** CreateObjView(const VString& inName, const VJSONObject* inDefinition) const;
    obj** CreateObjSubform(const VString& inName, const VJSONObject* inDefinition) const;
    obj** CreateObjPlugin(const VString& inName, const VJSONObject* inDefinition) const;
    obj** CreateObjGrid(const VString& inName, const VJSONObject* inDefinition) const;

    // The "type" words of the registered kinds, in the order of their list.
    static size_t GetObjectTypeCount();
    static const char* GetObjectTypeName(size_t inIndex);

    // Entry attributes shared by inputs and the entry-like objects: the
    // record's "enterable" (default true), focusable (always when
    // enterable, else "focusable", default true), the scroll bar modes, and
    // each flag whose output is given.
    void GetInputCommonAttributes(const VJSONObject* inDefinition, saisieatt** ioAttributes, unsigned char* outFocusable,
                                  unsigned char* outShowSelection, unsigned char* outHideFocusRing,
                                  unsigned char* outSpellcheck, unsigned char* outContextMenu) const;
    // "multiline": "yes" 1, "no" 2, else 0; "wordwrap": "normal" 1, "none" 2, else 0.
    static uint8_t GetMultiLine(const VJSONObject* inDefinition);
    static uint8_t GetWordWrap(const VJSONObject* inDefinition);
    // A bound of an input from a key, by the input's value kind (1 and 9
    // numbers, 4 dates "y-m-d", 11 times "h:m:s"); others leave it as it is.
    void GetMinMaxValue(const VJSONObject* inDefinition, unsigned char inValueKind, const VString& inKey,
                        borne& ioBound) const;
    // The display format text of buttons, check boxes and radio buttons: the
    // title, or the 13 fields of the 3D kinds 18 to 20.
    static void SetDisplayFormat(const VJSONObject* inDefinition, unsigned char inControlKind, VString& outFormat);
    // A choice list from a key: a list name of the database's choice lists,
    // or an inline list; null when there is none (a new tree otherwise, one
    // count for the receiver).
    VTree* CreateTree(const VJSONObject* inDefinition, const VString& inKey) const;
    // Writes the choice list of that ID inline under the key; nothing for 0
    // or an unknown list.
    static void ConvertTreeToJSON(V8ZDatabase* inDatabase, int inListID, VJSONObject* ioJSON, const VString& inKey);
    // A table number given as a number (an existing table) or a table name;
    // 0 when none.
    int16_t GetTableAttribute(const VJSONObject* inDefinition, const VString& inKey) const;

    // List boxes: the value bag description of a "listbox" object (one
    // count for the caller). inoutVariant receives the record's variant
    // byte; ioTrees every choice list tree the columns made, by reference.
    VValueBag* CreateObjGridBag(const VString& inName, const VJSONObject* inListbox, unsigned char& outVariant,
                                std::map<intptr_t, VRefPtr<VTree>>& ioTrees) const;
    VValueBag* CreateObjGridViewBag(const VJSONObject* inListbox, int inKind,
                                    std::map<intptr_t, VRefPtr<VTree>>& ioTrees) const;
    int CreateObjGridColumns(const VJSONObject* inListbox, VValueBag* ioViewBag, int inKind,
                             std::map<intptr_t, VRefPtr<VTree>>& ioTrees) const;
    VValueBag* CreateObjGridColumn(const VJSONObject* inColumn, int inKind, std::map<intptr_t, VRefPtr<VTree>>& ioTrees,
                                   const VJSONObject* inListbox) const;
    VValueBag* CreateObjGridHeader(const VJSONObject* inHeader, const VJSONObject* inListbox) const;
    VValueBag* CreateObjGridFooter(const VJSONObject* inFooter, const VJSONObject* inListbox) const;
    VValueBag* CreateObjGridFontBag(const VJSONObject* inJSON, const VJSONObject* inFallback) const;
    VValueBag* CreateObjGridColorBag(const VJSONObject* inJSON, const VString& inKey, const V8ZColor& inDefault,
                                     const VJSONObject* inFallback) const;
    VValueBag* CreateObjGridHeightBag(const VJSONValue& inValue) const;
    VValueBag* CreateObjGridDataStyleBag(const VJSONObject* inJSON, int inKind) const;
    void GetObjGridFormats(const VJSONObject* inJSON, VValueBag* ioFormat, bool* outHasBooleanFormat) const;
    static int GetObjGridDataSource(const VJSONObject* inListbox);
    static int GetObjGridSelectionMode(const VJSONValue& inValue);
    static int GetObjGridVariableType(const VJSONValue& inValue);
    static int GetObjGridVariableCalculation(const VJSONValue& inValue);
    static int GetObjGridScrollbarMode(const VJSONValue& inValue, int inDefault);
    static int GetObjGridBorderLineStyle(const VJSONValue& inValue);
    static int GetObjGridAlignStyle(const VJSONValue& inValue);
    static int GetObjGridIconLocation(const VJSONValue& inValue);
    static int GetObjGridChoiceListSaveMode(const VJSONValue& inValue);
    static bool IsObjGridGotoPage(const VJSONValue& inValue);
    // The writers of list boxes: a height ("12px", "2em", the bare number
    // for another unit), a colour ("transparent" when asked, "automatic",
    // or "#rrggbb") and the font keys of a cell font.
    static VString ConvertListboxHeightToJSON(EGridHeightUnit inUnit, int inValue);
    static void ConvertListboxColorToJSON(VJSONObject* ioJSON, const VString& inKey, const VGridDynamicColor& inColor,
                                          bool inTransparent);
    static void ConvertListboxFontToJSON(VJSONObject* ioJSON, const VGridFont& inFont);

    // The method ID of the "method" key of a form or object definition
    // (a path relative to the form's folder, a reference or a name), 0 when
    // none.
    int32_t GetMethodID(const VJSONObject* inJSON) const;
    // A picture reference for a path inside the project's roots, null for
    // an empty path, a path leaving the roots or no readable file.
    static V8ZPictureProxy* CreatePictureProxyFromJSON(const VString& inPath, IFolder* inFormFolder,
                                                       V8ZDatabase* inDatabase);
    // Gives hierarchical lists their item icons: a picture path read this
    // way, and the pictures of the picture library.
    static void InstallTreeIconSources();

    // A new descriptor owned by the caller, of the list that made it (null
    // for a form outside the lists).
    VFormInfo* CreateFormInfo(int inFormID, bool inTrashed, const VFormList* inList = nullptr) const;
    // The number of the database's menu bar that "menuBar" names; 0 when
    // none or unknown.
    int32_t GetMenuBarNumber() const;

    // "destination": 1 "detailScreen", 2 "listScreen", 3 "detailPrinter",
    // 4 "listPrinter"; 0 for anything else or a null object.
    static int16_t GetFormDestination(const VJSONObject* inForm);
    static void ConvertFormDestinationToJSON(VJSONObject* ioForm, short inDestination);
    // The marker positions of the form (slots of rform::markers), made
    // non-decreasing: first header, extra headers, body, breaks, footer.
    void GetMarkers(const VJSONObject* inForm, int* outBreakCount, int* outExtraHeaderCount,
                    short (&outMarkers)[23]) const;

    static constexpr int kLastFormEvent = 60;

    // The table is built once at start-up, before any task runs; this call
    // is kept for the callers that make sure of it and does nothing.
    static void InitMapEvents() {}
    // For a code from 1 to 60, the event's name (empty for 55) and true;
    // otherwise the name is cleared and the result is false.
    static bool GetFormEventName(int inCode, ovak::VString& outName);
    // The code of an event name (exact, case-sensitive), 0 when unknown.
    static int GetFormEventCode(const ovak::VString& inName);
    // Sets the flags of the json's "events" array (names and whole numbers
    // 1..60; anything else is ignored); flags already set stay set. False,
    // with the flags untouched, when "events" is absent or not an array.
    static bool GetScriptFlags(const ovak::VJSONObject* inJSON, ovak::VBitField<64>& ioFlags);
    // Writes "events" with the names of the set flags 1..60 in code order;
    // an empty set (or one with only nameless flags) writes nothing.
    static void ConvertScriptFlagsToJSON(const ovak::VBitField<64>& inFlags, ovak::VJSONObject* ioJSON);

    // ---- Shared readers and writers of object keys

    using ReportFunction = std::function<void(const VString&, bool)>;

    // Display formats: "numberFormat", "textFormat", "dateFormat",
    // "timeFormat", "pictureFormat", "booleanFormat" by value kind; format
    // texts are kept as written, date, time and picture names become coded
    // formats.
    static void GetFormat(const VJSONObject* inJSON, unsigned char inValueKind, BinaryUnion& outFormat);
    [[nodiscard]] static bool ConvertFormatFromJSON(const VString& inText, unsigned char inValueKind,
                                                    BinaryUnion& outFormat);
    // A date or time name, with "blankIfNull" anywhere in the text; true for
    // a known name.
    static bool ConvertDateFormatFromJSON(const VString& inText, int* outCode, bool* outBlankIfNull);
    static bool ConvertTimeFormatFromJSON(const VString& inText, int* outCode, bool* outBlankIfNull);
    static bool ConvertPictureFormatFromJSON(const VString& inText, PictureDrawingMode_8Z* outMode);
    // The JSON name of a code (" blankIfNull" appended when set); empty for
    // an unknown code.
    static VString ConvertDateFormatToJSON(int inCode, bool inBlankIfNull);
    static VString ConvertTimeFormatToJSON(int inCode, bool inBlankIfNull);
    static VString ConvertPictureFormatToJSON(PictureDrawingMode_8Z inMode);
    // The key and value that write a format; true when the value is not
    // empty.
    static bool ConvertFormatToJSON(unsigned char inValueKind, const BinaryUnion& inFormat, VString& outKey,
                                    VString& outValue);

    // Control formats of binary forms (fields separated by ";") written as
    // the keys of JSON forms, and the small display settings beside them.
    static void Convert3DControlFormatToJSON(const VString& inFormat, VJSONObject* ioJSON,
                                             const std::map<int, VString>* inPictureNames, ReportFunction* inReport);
    static void ConvertPictureControlFormatToJSON(unsigned char inControlKind, const VString& inFormat,
                                                  VJSONObject* ioJSON, const std::map<int, VString>* inPictureNames,
                                                  ReportFunction* inReport);
    // The variant written: 0 progress, 1 ruler, 2 stepper, 3 spinner.
    static unsigned char ConvertProgressControlFormatToJSON(unsigned char inControlKind, const VString& inFormat,
                                                            VJSONObject* ioJSON);
    static void ConvertScrollersToJSON(char inHorizontal, char inVertical, VJSONObject* ioJSON);
    static void ConvertMultiLineToJSON(unsigned char inMultiLine, unsigned char inWordWrap, VJSONObject* ioJSON);
    static void ConvertPictureModeToJSON(short inMode, VJSONObject* ioJSON);

    // Picture paths: "/..." from a named root, "var:" and "pictlib:" as
    // they are, anything else relative to the form's folder.
    static bool GetPictureProxyURL(const VJSONObject* inJSON, const VString& inKey, VString& outURL);
    // The JSON path of a picture URL of a binary form; ioOK (when given)
    // false and a report for a URL that has no JSON form.
    static VString ConvertProxyURLToJSON(const VString& inURL, const std::map<int, VString>* inLibraryPictureNames,
                                         ReportFunction* inReport, bool* outOK);

    // Shortcuts, context menus and drag and drop.
    void GetShortcut(const VJSONObject* inJSON, lienobj& ioRecord) const;
    static void ConvertShortcutToJSON(const VString* inText, uint32_t inKeyCode, uint8_t inModifiers,
                                      VJSONObject* ioJSON);
    static bool GetContextMenu(const VJSONObject* inJSON, bool inDefault);
    // New settings owned by the caller.
    VDragDropSettings* CreateDragDropSettings(const VJSONObject* inJSON, bool inDragDefault, bool inDropDefault) const;
    // A new tip reference for a present "tooltip" (even an empty one),
    // null without one.
    VTipRef* CreateTooltip(const VJSONObject* inJSON) const;
    // Makes the action string when there is none, then reads the key into it.
    void GetAutomaticAction(const VJSONObject* inJSON, const VString& inKey, VString** ioAction) const;

    // Fonts: the font description of the font keys, the same with its
    // style sheet or automatic font applied, and the writer of a spec.
    static VLayoutObjectFontSpec* CreateFontSpec(const VJSONObject* inJSON, bool inAlignment);
    VLayoutObjectFontSpec* CreateFontSpecAndApply(obj** ioRecord, const VJSONObject* inJSON, bool inAlignment,
                                                  const RawBounds* inRaw) const;
    static void ConvertFontSpecToJSON(const VLayoutObjectFontSpec* inSpec, bool inFull, VJSONObject* ioJSON,
                                      bool inResolve, VStyleSheetManager* inManager, ReportFunction* inReport);
    // "fill", "stroke" and "strokeDashArray" of drawing settings.
    static void ConvertDrawSpecFillToJSON(const VLayoutObjectDrawingSpec* inSpec, VJSONObject* ioJSON,
                                          const char* inAutomaticName);
    static void ConvertDrawSpecStrokeToJSON(const VLayoutObjectDrawingSpec* inSpec, VJSONObject* ioJSON,
                                            const char* inAutomaticName);
    static VString ConvertDrawSpecDashToString(const VLayoutObjectDrawingSpec* inSpec, bool inCommaForm);
    static void ConvertDrawSpecDashToJSON(const VLayoutObjectDrawingSpec* inSpec, VJSONObject* ioJSON);

    // Fitting to the font: the open bottom (or top) from the height the
    // object needs, a control grown to its font's line height plus the
    // margin (none for a negative margin), the open right (or left) from the
    // width it needs.
    void AdjustHeight(const VJSONObject* inJSON, const VLayoutObjectFontSpec* inFont, double inMargin,
                      const RawBounds& inRaw, Rect& ioRect) const;
    void AdjustWidth(const VJSONObject* inJSON, const VLayoutObjectFontSpec* inFont, const RawBounds& inRaw,
                     Rect& ioRect) const;
    VLookBestMetrics* GetBestMetrics() const { return fBestMetrics.get(); }

    // Methods and data sources. A "method" text: a method file path (inside
    // the roots, relative to inFolder), a compiled method reference of a
    // binary database, or a method name; 0 when it names nothing.
    static int GetMethodID(V8ZDatabase* inDatabase, IFolder* inFolder, const VString& inText, VString& outName,
                           bool* outIsName);
    // True when the text begins with "/CC8Z/"; *outID is 0 unless the
    // reference matches the current resource.
    static bool GetCC8ZIDFromJSON(V8ZDatabase* inDatabase, const VString& inText, int* outID);
    // The digest of a compiled method resource, empty when there is none.
    static VString GetCC8ZIDDigest(V8ZDatabase* inDatabase, int inID);
    static void ConvertCC8ZIDToJSON(V8ZDatabase* inDatabase, VJSONObject* ioJSON, const VString& inKey, int inID);
    // "dataSource" (true when it is a string) and the value kind of
    // "dataSourceTypeHint", else inDefaultType.
    bool GetDataSource(const VJSONObject* inJSON, unsigned char inDefaultType, VString& outSource,
                       unsigned char* outType) const;
    // The same into a string made when *ioSource is null (owned by the record).
    bool GetDataSource(const VJSONObject* inJSON, unsigned char inDefaultType, VString** ioSource,
                       unsigned char* outType) const;
    static bool ConvertDataSourceToTypKind(const VString& inWord, unsigned char* outType);
    static void ConvertDataSourceToJSON(V8ZDatabase* inDatabase, const VString* inFormula, unsigned char inType,
                                        VJSONObject* ioJSON);
    // The formula in the language's canonical spelling.
    static void ConvertFormulaToJSON(V8ZDatabase* inDatabase, const VString& inFormula, VJSONObject* ioJSON,
                                     const VString& inKey);

private:
    void FillHeader(obj** ioHeader) const;
    void CollectEntryOrders(obj** ioHeader) const;

    VRefPtr<const VJSONObject> fForm;
    VString fName;
    V8ZDatabase* fDatabase;
    VDB8ZTableProxy* fTable;
    VRefPtr<IFolder> fFolder;
    std::unique_ptr<VLookBestMetrics> fBestMetrics;
};

}  // namespace ovak
