// The conversion of an open binary database into a project folder, and of
// one binary form into a JSON form object. ConvertDatabase makes (or takes)
// the project, runs the steps in their fixed order, each under the filter
// of the options and a fresh error context, gathers every problem as a
// message record and answers a result object, written as a JSON log on
// request. The steps never stop at a problem: an error record makes the
// result's "success" false while the later steps still write their files.
// Thread rule: runs in the calling language process, from start to end.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VTime.h"
#include "platform/core/VRefPtr.h"

class FieldObject;
class ImageObject;
class SubformObject;
class VarObject;
class VGridData;
class VGridSubObjectColumn;
class VGridSubObjectFooter;
class VGridSubObjectHeader;
class VLayoutGrid;
class VLayoutTabulon;
class VLayoutWrite;
struct VIFFFormProperties;
class LayoutObject;
class MatrixObject;
class VCurrentForm;
class VIFFLayoutContent;

namespace ovak {

class V8ZDatabase;
class V8ZProject;
class VCodeDescriptor;
class VDB8ZTableProxy;
class VFormInfo;
class VPaper;
class VPicture;
class VPrinter;
class VProgressIndicator;
class VTipRef;
class VTipsManager;
class VFilterManager;
class VStyleSheetManager;
class VEnumManager;

// The keys of the options, of the filter and of the message records.
namespace V8ZProjectConvertKeys {
extern const VString makeProject, projectName, withLog, logFileName, filter;
extern const VString projectMethods, databaseMethods, triggerMethods, settings, dataPath, folders, catalog, resources,
    buildSettings, lists, filters, tips, directory, styleSheets, pictures, menus, forms, methodPreferences,
    windowPositions, trash, pageFormat;
extern const VString messages, success, message, severity, errors, method, table, tableName, form, object, menu,
    menuItem;
extern const VString info, warning, error;
}   // namespace V8ZProjectConvertKeys

class V8ZDatabaseToProjectConverter : public VObject {
public:
    // The local time the log file is named after; tests set their own.
    using VClock = std::function<VTime()>;
    static void SetClock(VClock inClock);
    // The progress indicator a conversion shows (retained for the
    // conversion); the standard one by default. Tests give their own.
    using VProgressFactory = std::function<VProgressIndicator*()>;
    static void SetProgressFactory(VProgressFactory inFactory);

    // Converts inDatabase into a project at inFolder. Options that are not
    // an object (null included) give "success" false and touch nothing.
    // Returns the success value; the project and the log file written are
    // handed over when asked.
    static bool ConvertDatabase(V8ZDatabase* inDatabase, VFolder* inFolder, const VJSONObject* inOptions,
                                VRefPtr<VJSONObject>& outResult, VRefPtr<V8ZProject>* outProject = nullptr,
                                VRefPtr<VFile>* outLogFile = nullptr);
    // One form into a JSON form object without a project: method
    // references, lists, filters and pictures are written inline and no
    // file is written. A form already in the JSON format gives its own
    // definition. False (and a null object) when the form cannot be read.
    static bool ConvertOneForm(const VFormInfo* inForm, VRefPtr<VJSONObject>& outForm);
    // The JSON form object of the form the language names (retained for
    // the caller): a form given by its description, a project's form file,
    // or a binary form converted as above. Null when the form is not
    // defined or cannot be read.
    static VJSONObject* RetainConvertedForm(const VCurrentForm& inForm);

    V8ZDatabaseToProjectConverter(V8ZDatabase* inDatabase, V8ZProject* inProject, const VJSONObject* inOptions);
    ~V8ZDatabaseToProjectConverter() override;

    // Runs every step; the success flag.
    bool Convert();
    bool ShouldConvert(const VString& inKey) const;
    void ConvertSomething(const VString& inKey, void (V8ZDatabaseToProjectConverter::*inStep)());

    // Message records. The conversion as a whole carries the task's
    // pending errors (then flushed); the others leave them.
    void PushMessage(const VString& inSeverity, const VString& inText);
    void PushMessage(const VString& inSeverity, VCodeDescriptor* inMethod, const VString& inText);
    void PushFormMessage(const VString& inSeverity, const VFormInfo* inForm, const VString& inObject,
                         const VString& inText);
    void PushMenuMessage(const VString& inSeverity, const VString& inMenu, int32_t inItem, const VString& inText);

    static void WriteLog(V8ZProject* inProject, V8ZDatabase* inDatabase, const VJSONObject* inResult,
                         const VJSONObject* inOptions, VRefPtr<VFile>* outLogFile);
    // Empties a target folder; false when it does not exist.
    bool DeleteFolderContents(VFolder* inFolder);
    // Removes the members equal to their default of the type (the object's
    // "type" when inTypeName is null).
    void TrimDefaultValues(VJSONObject* ioObject, const char* inTypeName) const;
    // The defaults the trimming compares with (tests set their own).
    void SetDefaultValues(const VJSONValue& inDefaults) { fDefaults = inDefaults; }

    VJSONArray* GetMessages() const { return fMessages.Get(); }
    bool GetSuccess() const { return fSuccess; }
    V8ZDatabase* GetDatabase() const { return fDatabase; }
    V8ZProject* GetProject() const { return fProject; }
    bool IsProjectMode() const { return fProject != nullptr; }

    // ---- methods
    void ConvertProjectMethods();
    void ConvertDatabaseMethods();
    void ConvertTriggerMethods();
    void ConvertMethodPreferences();
    void ConvertMethodWindowPositions();
    bool ConvertMethod(VFile* inFile, VCodeDescriptor* inMethod, const VJSONObject* inAttributes, bool inKeepEmpty);

    // ---- settings and design lists
    void ConvertSettings();
    void ConvertDataPath();
    void ConvertFoldersDefinition();
    void ConvertDatabaseCatalog();
    void ConvertResources();
    void ConvertBuildSettings();
    void ConvertLists();
    void ConvertFilters();
    void ConvertTips();
    void ConvertSecurityManager();
    void ConvertStyleSheets();
    void ConvertPictures();
    void ConvertMenus();

    // ---- forms
    void ConvertForms();
    void ConvertOneForm(const VFormInfo* inForm);
    bool _ConvertOneForm(const VFormInfo* inForm, VRefPtr<VJSONObject>& outForm);
    // The unique name of an object in the form being converted.
    VString GetFormObjectName(::LayoutObject* inObject);
    const VFormInfo* GetCurrentForm() const { return fCurrentForm; }
    // The picture library index: picture id to the exported file, relative
    // to the project folder.
    const std::map<int32_t, VString>& GetPictureIndex() const { return fPictureIndex; }

    // A JSON pointer token (RFC 6901): "~" as "~0", "/" as "~1".
    static VString EscapeJSONPointer(const VString& inToken);
    // A name as one file name of the project: characters that are not
    // allowed in a file name, a leading dot and "~" are written as "%XX".
    static VString EncodeFileName(const VString& inName);
    // A style sheet name as a CSS class name, and a font family as CSS
    // takes it (quoted unless it is letters and blanks).
    static VString EncodeStyleSheetName(const VString& inName);
    static VString QuoteFontFamilyNameIfNecessary(const VString& inFamily);
    // A picture's bytes as a file takes them, and the extension (with its
    // dot) of their format; false for an empty picture.
    static bool GetPictureDataForExport(const VPicture& inPicture, bool inForPrinting, std::vector<uint8_t>& outData,
                                        VString& outExtension);
    // A picture address of the binary database as a picture reference of
    // the project (library pictures through the picture index when there
    // is one), set as ioObject's inKey; false, with the member left out
    // and the reason reported, when it has none.
    using VReport = std::function<void(const VString& inText, bool inIsError)>;
    bool SetProxyURLProperty(VJSONObject* ioObject, const VString& inKey, const VString& inURL, VReport* inReport);

    // ---- list boxes and spreadsheet areas
    void ConvertFormListbox(VJSONObject* ioObject, VLayoutGrid* inGrid);
    void ConvertFormListboxColumn(VJSONObject* ioObject, VGridSubObjectColumn* inColumn);
    void ConvertFormListboxHeader(VJSONObject* ioObject, VGridSubObjectHeader* inHeader);
    void ConvertFormListboxFooter(VJSONObject* ioObject, VGridSubObjectFooter* inFooter);
    // The expression of a grid data as a formula text under inKey (the
    // empty text for an empty one); nothing for a null data.
    void SetListboxSourceProperty(VJSONObject* ioObject, const VString& inKey, VGridData* inData);
    void ConvertFormView(VJSONObject* ioObject, VLayoutTabulon* inArea);

private:
    void _ResetProgress(const char* inKey, const char* inDefault, int64_t inMax);
    bool _Stopped() const;
    VString _Localized(const char* inKey, const char* inDefault) const;
    [[nodiscard]] bool _WriteJSON(VFile* inFile, const VJSONValue& inValue);
    void _ConvertFormsOf(VDB8ZTableProxy* inTable, bool inTrash);
    void _ConvertFormObjects(VIFFLayoutContent& inDocument, VJSONObject& ioForm);
    void _ConvertSizeAnchorGroup(VIFFLayoutContent& inDocument, const VString& inAnchor, VJSONObject& ioForm);
    void _ConvertMenuBar(const VFormInfo* inForm, VJSONObject& ioForm);
    // The picture and item icons of a menu or bar as picture references.
    void _ConvertMenuPictures(VJSONObject& ioMenu, const VString& inMenu);
    // The form's print record as its "pageFormat", on the system's default
    // printer (kept for the conversion with its papers).
    void _ConvertPageFormat(const VIFFFormProperties& inProperties, VJSONObject& ioForm);
    void _ConvertObject(::LayoutObject* inObject, VJSONObject& ioObject);
    // "dataSource" as the formula text, then its "dataSourceTypeHint" from
    // a value kind of the language (none for kind 5 and kinds without a
    // word); nothing for an empty source.
    void _ConvertDataSource(const VString& inSource, uint8_t inValueKind, VJSONObject& ioObject);
    // A message record for an object of the form being converted; the
    // callback the picture references report through.
    VReport _ObjectReporter(const VString& inObjectName);
    void _ConvertSubform(SubformObject* inSubform, const VString& inObjectName, VJSONObject& ioObject);
    void _ConvertPlugin(VarObject* inPlugin, VJSONObject& ioObject);
    // The entry settings and the document view settings of a styled-document
    // area.
    void _ConvertWrite(VLayoutWrite* inArea, VJSONObject& ioObject);
    void _ConvertCommonAttributes(::LayoutObject* inObject, VJSONObject& ioObject);
    // The font of an object with text, or the class of its style sheet.
    void _ConvertFont(::LayoutObject* inObject, VJSONObject& ioObject);
    // "fill", "stroke", "strokeWidth" and the corner radius of shapes and
    // texts, from their drawing description.
    void _ConvertDrawing(::LayoutObject* inObject, const VString& inType, VJSONObject& ioObject);
    // Whether the object is a field of the boolean kind; its display
    // format's strings (split at ";").
    bool _IsBooleanField(::LayoutObject* inObject, std::vector<VString>& outStrings);
    void _ConvertBooleanRadio(FieldObject* inField, const std::vector<VString>& inStrings, int inWhich,
                              VJSONObject& ioObject);
    // "picture" = "Images/" + the object's name + the extension, and the
    // file beside the form that holds it (retained; null without one).
    VFile* _RetainPictureFile(const VString& inObjectName, const VString& inExtension, VJSONObject& ioObject);
    void _ConvertPicture(ImageObject* inImage, const VString& inObjectName, VJSONObject& ioObject);
    void _ConvertMatrix(MatrixObject* inMatrix, const VString& inObjectName, VJSONObject& ioObject);
    // A member holding {"$ref": prefix + the name escaped as a JSON pointer}.
    static void _SetPointer(VJSONObject& ioObject, const char* inKey, const char* inPrefix, const VString& inName);
    void _ConvertFilter(const VString& inFilter, VJSONObject& ioObject);
    // A filter or format value: a shared one ("|" and its name) becomes a
    // reference in a project and its value for one form.
    void _ConvertFilterFormat(const VString& inKey, const VString& inValue, VJSONObject& ioObject);
    void _ConvertTip(const VTipRef& inTip, VJSONObject& ioObject);
    // A choice list by its number: a reference in a project, its name for
    // one form.
    void _ConvertList(const char* inKey, int32_t inNumber, VJSONObject& ioObject);
    // The object's events (bits 1 to 60 of the flags), less those its kind
    // cannot handle when an object is given.
    static void _ConvertEvents(uint64_t inFlags, VJSONObject& ioObject, const ::LayoutObject* inObject = nullptr);
    void _ConvertObjectMethod(int32_t inMethodID, const VString& inObjectName, VJSONObject& ioObject);
    // The binary database's own tips and filters, read from its store once
    // per conversion (the ones registered for the database without store).
    VTipsManager* _Tips();
    VFilterManager* _Filters();
    VStyleSheetManager* _StyleSheets();

    V8ZDatabase* fDatabase;
    V8ZProject* fProject;
    VRefPtr<VJSONObject> fOptions;
    VRefPtr<VJSONArray> fMessages;
    VRefPtr<VProgressIndicator> fProgress;
    VRefPtr<VTipsManager> fTips;
    VRefPtr<VFilterManager> fFilters;
    VRefPtr<VStyleSheetManager> fStyleSheets;
    VRefPtr<VEnumManager> fLists;
    bool fListsRead = false;
    VRefPtr<VPrinter> fPrinter;
    std::vector<VRefPtr<VPaper>> fPapers;
    bool fTipsRead = false, fFiltersRead = false, fStyleSheetsRead = false;
    VJSONValue fDefaults;
    VJSONValue fMethodPreferences, fWindowPositions;
    std::map<int32_t, VString> fPictureIndex;
    bool fHasPictureIndex = false;                         // made by the picture step
    std::map<std::string, ::LayoutObject*> fObjectNames;   // by UTF-8 name
    const VFormInfo* fCurrentForm = nullptr;
    VIFFLayoutContent* fCurrentDocument = nullptr;
    size_t fErrorDepth;   // the task's error depth the current step began at
    bool fSuccess = true;
};

// The language commands that convert the host database to a project and
// one form to JSON.
void conversion_InstallCommands();
// The folder's install at start-up.
void conversion_Install();

}   // namespace ovak
