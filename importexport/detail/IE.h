// The import/export engine: it moves the records of one table between the
// database and one file, in either direction. IE_Settings names the table,
// the format, the file, the character set, the delimiters, the options and
// the two field lists; IE runs the loops (windows of 200 records, 50 in
// preview) and the formats (importexport/formats/) supply only what is
// their own: the header, one record, the end of the file.
// An import runs inside one transaction of the process: it ends whole, or
// is rolled back and reports the record where it stopped.
// Thread rule: an engine belongs to the language process that runs it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/VString.h"
#include "values/ChampVar.h"

class VDBLanguageContext;
class VDBBaseContext;
class VDBTableContext;
class VFormContext_runtime;

namespace ovak {
class VDB8ZTableProxy;
class VProgressIndicator;
class VValueBag;
}   // namespace ovak

namespace ovak::ie {

// Format kinds, as stored in the settings.
enum : uint8_t {
    kIE_Text = 0,
    kIE_FixedText = 1,
    kIE_DIF = 2,
    kIE_SYLK = 3,
    kIE_DBF = 4,
    kIE_8Z = 5,
    kIE_XML = 6,
};

// Reader status codes.
enum : int16_t {
    kIE_OK = 0,
    kIE_EndOfData = -39,
    kIE_NotThisFormat = -1,
    kIE_BadValue = -2,   // a value of the file that cannot be stored (IE::RefuseValue)
};

// Window sizes: preview and run.
constexpr int32_t kIE_PreviewWindow = 50;
constexpr int32_t kIE_RunWindow = 200;
// Values are first read with this limit; longer ones are read again whole.
constexpr int32_t kIE_FirstValueLimit = 255;
// The scan limit of one line of a delimited text file.
constexpr int64_t kIE_ScanLimit = 0x7fffffff;

// One value of a window: the kind of the language (values/ChampVar.h codes)
// and its payload.
struct IE_Value {
    uint8_t fKind = CV_Undefined;
    bool fBool = false;
    double fReal = 0;
    int64_t fInteger = 0;
    datum fDate{0, 0, 0};
    int32_t fSeconds = 0;
    VString fText;
    std::string fBytes;   // BLOB and picture bytes (a picture's kind text in fText)
};

// The target of an entry: a field of a table (proxy and field number) or a
// process variable (no proxy, field 0, its name).
class IE_Item {
public:
    IE_Item() = default;
    IE_Item(VDB8ZTableProxy* inTable, int16_t inField, const VString& inName)
        : fTable(inTable), fField(inField), fName(inName)
    {}
    void Get(VDB8ZTableProxy** outTable, int16_t* outField, VString* outName) const;
    // The field's kind (field kinds of the structure: 0 alpha, 2 text, 1 real,
    // ...); 0 without a table or field.
    uint8_t GetType() const;
    // The field's name, " (n)" appended for an alpha field when asked; a
    // variable's stored name.
    void GetName(VString& outName, bool inWithLength) const;
    int16_t GetAlphaLength() const;
    VDB8ZTableProxy* GetTable() const { return fTable; }
    int16_t GetField() const { return fField; }
    std::unique_ptr<IE_Item> Clone() const { return std::make_unique<IE_Item>(*this); }

private:
    VDB8ZTableProxy* fTable = nullptr;
    int16_t fField = 0;
    VString fName;
};

class IE;

// One column of an import or export: its target, its kind, its fixed
// length, its format and the values of the current window.
class IE_Field {
public:
    explicit IE_Field(IE* inEngine) : fEngine(inEngine) {}
    IE_Field(uint8_t inKind, const VString& inName, IE* inEngine) : fEngine(inEngine), fKind(inKind), fName(inName) {}
    virtual ~IE_Field() = default;

    // Export entries copy the bound field of the current record into
    // element inIndex; import columns have nothing to read.
    virtual void SetValue(int32_t inIndex) { (void)inIndex; }
    // Converts text read from a file to the target's kind and stores it.
    void SetValue(const VString& inText, int32_t inIndex, bool inAsText);
    // Stores a value read by a format that keeps kinds (the own binary format).
    void StoreValue(const IE_Value& inValue, int32_t inIndex);
    void StoreValue(IE_Value&& inValue, int32_t inIndex);
    // The text a file format writes for element inIndex; pictures, BLOBs
    // and objects only with inFull.
    void GetFormattedValue(VString& outText, int32_t inIndex, bool inAsText, bool inFull) const;
    // The formatted value fitted to the fixed length.
    void GetFxValue(VString& outText, int32_t inIndex, bool inAsText) const;
    bool GetBoolFromString(const VString& inText) const;
    int16_t GetDfltLen(int16_t inMaximum) const;
    int16_t GetDecimal() const;

    void SetLinkItem(const IE_Item& inItem, bool inClear);
    const IE_Item* GetItem() const { return fItem.get(); }
    void GetName(VString& outName, bool inWithLength) const;
    uint8_t GetKind() const { return fKind; }
    void SetKind(uint8_t inKind) { fKind = inKind; }
    int16_t GetFxLen() const { return fFixedLength; }
    void SetFxLen(int16_t inLength) { fFixedLength = inLength; }
    const VString& GetFormat() const { return fFormat; }
    int16_t GetFormatNumber() const { return fFormatNumber; }
    void SetFormat(const VString& inFormat, int16_t inNumber)
    {
        fFormat = inFormat;
        fFormatNumber = inNumber;
    }
    const VString& GetColumnName() const { return fName; }
    void SetColumnName(const VString& inName) { fName = inName; }

    // The values of the window.
    void ClearValues() { fValues.clear(); }
    void SetArraySize(int32_t inCount)
    {
        if (inCount >= 0 && size_t(inCount) < fValues.size())
            fValues.resize(size_t(inCount));
    }
    int32_t GetValueCount() const { return int32_t(fValues.size()); }
    const IE_Value* GetValue(int32_t inIndex) const
    {
        return inIndex >= 0 && size_t(inIndex) < fValues.size() ? &fValues[size_t(inIndex)] : nullptr;
    }
    bool GetBoolValue(int32_t inIndex) const;
    int32_t GetLongValue(int32_t inIndex) const;
    double GetRealValue(int32_t inIndex) const;

protected:
    IE_Value& Slot(int32_t inIndex);

    IE* fEngine;
    std::unique_ptr<IE_Item> fItem;
    uint8_t fKind = CV_Undefined;
    int16_t fFixedLength = 0;
    VString fFormat;
    int16_t fFormatNumber = 0;
    VString fName;
    std::vector<IE_Value> fValues;
};

// An import column read from the file: keeps its own kind when bound.
class IE_StreamField : public IE_Field {
public:
    IE_StreamField(uint8_t inKind, const VString& inName, int16_t inLength, IE* inEngine)
        : IE_Field(inKind, inName, inEngine)
    {
        fFixedLength = inLength;
    }
    void ReLoadField() { fValues.clear(); }
};

// An export entry bound to a field of a table: reads the current record.
class IE_CritField : public IE_Field {
public:
    IE_CritField(const IE_Item& inItem, IE* inEngine);
    void SetValue(int32_t inIndex) override;
};

// An export entry bound to a process variable: reads its value (an
// undefined variable stores nothing).
class IE_VarField : public IE_Field {
public:
    IE_VarField(const IE_Item& inItem, IE* inEngine) : IE_Field(inEngine) { fItem = inItem.Clone(); }
    void SetValue(int32_t inIndex) override;
};

// Line-ending platform codes.
enum : uint8_t {
    kIE_PlatformAuto = 0,
    kIE_PlatformCR = 1,
    kIE_PlatformCRLF = 2,
    kIE_PlatformLF = 3,
    kIE_PlatformCustom = 4,
};

// Import modes.
enum : uint8_t {
    kIE_ModeCreate = 0,
    kIE_ModeReplace = 1,
    kIE_ModeUpdate = 2,
};

// What one run moves: the table, the format, the file, the character set
// name, the delimiters, the options and the field lists.
class IE_Settings {
public:
    IE_Settings(int16_t inTable, bool inForImport) : fTable(inTable), fForImport(inForImport) {}
    ~IE_Settings();

    // The field and record delimiters of the process ("FldDelimit" and
    // "RecDelimit", 9 and 13 when they cannot be read); no end-of-file mark.
    void SetDefaultDelimit(VDBLanguageContext* inContext);

    int16_t GetTable() const { return fTable; }
    void SetTable(int16_t inTable) { fTable = inTable; }
    bool IsForImport() const { return fForImport; }
    uint8_t GetFormat() const { return fFormat; }
    void SetFormat(uint8_t inFormat) { fFormat = inFormat; }
    const VString& GetFilePath() const { return fPath; }
    void SetFilePath(const VString& inPath) { fPath = inPath; }
    const VString& GetEncoding() const { return fEncoding; }
    void SetEncoding(const VString& inName) { fEncoding = inName; }

    // Delimiters as bytes (a delimiter may be longer than one byte).
    const std::string& GetFieldDelimiter() const { return fFieldDelimiter; }
    void SetFieldDelimiter(std::string inBytes) { fFieldDelimiter = std::move(inBytes); }
    const std::string& GetRecordDelimiter() const { return fRecordDelimiter; }
    void SetRecordDelimiter(std::string inBytes) { fRecordDelimiter = std::move(inBytes); }
    const std::string& GetEOFMarker() const { return fEOF; }
    void SetEOFMarker(std::string inBytes) { fEOF = std::move(inBytes); }
    uint8_t GetPlatform() const { return fPlatform; }
    void SetPlatform(uint8_t inPlatform) { fPlatform = inPlatform; }
    // The platform of a line-ending byte: 10 LF, 13 CR; anything else custom.
    static uint8_t PlatformOfLineEnding(uint8_t inByte);
    static const char* LineEndingOfPlatform(uint8_t inPlatform);

    // Options.
    bool GetAllRecords() const { return fAllRecords; }
    void SetAllRecords(bool inOn) { fAllRecords = inOn; }
    bool GetFirstLineIsNames() const { return fTitles; }
    void SetFirstLineIsNames(bool inOn) { fTitles = inOn; }
    uint8_t GetMode() const { return fMode; }
    void SetMode(uint8_t inMode) { fMode = inMode; }
    UniChar GetAlphaPadding() const { return fAlphaPadding; }
    UniChar GetNumericPadding() const { return fNumericPadding; }
    UniChar GetDatePadding() const { return fDatePadding; }
    void SetPaddings(UniChar inAlpha, UniChar inNumeric, UniChar inDate)
    {
        fAlphaPadding = inAlpha;
        fNumericPadding = inNumeric;
        fDatePadding = inDate;
    }
    // The padding of fixed-width values by kind: the numeric one for
    // numbers, the date one for dates and times, the alpha one for texts and
    // booleans; 0 for the kinds that have no text form.
    UniChar PaddingOfKind(uint8_t inKind) const;
    bool GetWithBOM() const { return fWithBOM; }
    void SetWithBOM(bool inOn) { fWithBOM = inOn; }
    // The first line of data (1-based); with column titles the line before it holds them.
    int32_t GetFirstImportedLine() const { return fFirstLine; }
    void SetFirstImportedLine(int32_t inLine) { fFirstLine = inLine < 1 ? 1 : inLine; }
    // XML: line ends and tabs, names made valid, the DTD and the style sheet.
    enum DTDMode : uint8_t { kDTD_None = 0, kDTD_Inside = 1, kDTD_Outside = 2, kDTD_Reference = 3 };
    bool GetXMLIndentation() const { return fXMLIndent; }
    void SetXMLIndentation(bool inOn) { fXMLIndent = inOn; }
    bool GetXMLReplaceSpaces() const { return fXMLReplaceSpaces; }
    void SetXMLReplaceSpaces(bool inOn) { fXMLReplaceSpaces = inOn; }
    uint8_t GetDTDMode() const { return fDTDMode; }
    const VString& GetDTDName() const { return fDTDName; }
    void SetDTD(uint8_t inMode, const VString& inName)
    {
        fDTDMode = inMode;
        fDTDName = inName;
    }
    const VString& GetStyleSheet() const { return fStyleSheet; }
    void SetStyleSheet(const VString& inName) { fStyleSheet = inName; }
    bool GetBraces() const { return fBraces; }
    void SetBraces(bool inOn) { fBraces = inOn; }

    // What the settings bag keeps beyond the engine's options.
    const VString& GetFormName() const { return fFormName; }
    void SetFormName(const VString& inName) { fFormName = inName; }
    uint8_t GetCharDisplayFormat() const { return fCharDisplay; }
    void SetCharDisplayFormat(uint8_t inFormat) { fCharDisplay = inFormat; }
    bool GetCreateTable() const { return fCreateTable; }
    void SetCreateTable(bool inOn) { fCreateTable = inOn; }
    const VString& GetTableName() const { return fTableName; }
    void SetTableName(const VString& inName) { fTableName = inName; }
    bool GetUseTitle() const { return fUseTitle; }
    const VString& GetTitle() const { return fTitle; }
    void SetTitle(bool inOn, const VString& inTitle)
    {
        fUseTitle = inOn;
        fTitle = inOn ? inTitle : VString();
    }
    bool GetWithLineNumber() const { return fWithLineNumber; }
    void SetWithLineNumber(bool inOn) { fWithLineNumber = inOn; }
    bool GetRebuildIndexes() const { return fRebuildIndexes; }
    void SetRebuildIndexes(bool inOn) { fRebuildIndexes = inOn; }
    // XML style sheets: none, applied (kept, not run) or referred to.
    enum XSLMode : uint8_t { kXSL_None = 0, kXSL_Apply = 1, kXSL_Reference = 2 };
    uint8_t GetXSLMode() const { return fXSLMode; }
    const VString& GetXSLApplyName() const { return fXSLApply; }
    void SetXSL(uint8_t inMode, const VString& inName);
    bool GetEncodeBinaryAsBase64() const { return fBinaryBase64; }
    bool GetEncodePictureAsPNG() const { return fPicturePNG; }
    void SetBinaryEncodings(bool inBase64, bool inPNG)
    {
        fBinaryBase64 = inBase64;
        fPicturePNG = inPNG;
    }
    bool GetValidateXML() const { return fValidateXML; }
    void SetValidateXML(bool inOn) { fValidateXML = inOn; }
    const VString& GetAlternateDTD() const { return fAlternateDTD; }
    void SetAlternateDTD(const VString& inPath) { fAlternateDTD = inPath; }
    // XML parse problems raised as language errors (on by default; off
    // while a file of another kind is only tried as XML).
    bool GetReportXMLErrors() const { return fReportXMLErrors; }
    void SetReportXMLErrors(bool inOn) { fReportXMLErrors = inOn; }

    // The settings bag ("settings-import-export"). Loading reads every key
    // (missing ones give their defaults) but leaves the direction, the field
    // lists, the engine and the file alone; it always succeeds. Saving adds
    // the keys of the run's direction to an empty bag, then the field list.
    bool LoadSettingsFromBag(const VValueBag* inBag);
    void SaveSettingsToBag(VValueBag* ioBag) const;
    // One "field" element per entry of the direction's list; nothing
    // without a table or an engine.
    void SaveFieldsToBag(VValueBag* ioBag) const;
    // Links the file's columns, in order, to the bag's "field" targets
    // (columns are added when the bag names more); no element: no change.
    bool LoadImportFieldsFromBag(const VValueBag* inBag);
    // Replaces the export list with one entry per "field" element; a target
    // that is no field of an existing table writes an empty column.
    bool LoadExportFieldsFromBag(const VValueBag* inBag);
    // A delimiter as the bag writes it: the decimal codes of its bytes up to
    // the first zero, separated by spaces ("13 10"); empty for none.
    static VString DelimiterToBagString(const std::string& inBytes);
    // The reverse: up to four numbers; a number outside 0-255 or a piece
    // that is no number gives a zero byte, which ends the delimiter.
    static std::string BagStringToDelimiter(const VString& inText);
    // A settings bag from a settings document (UTF-8, or UTF-16 after its
    // byte-order mark), or null when the buffer holds no readable document
    // (the reader's error is left on the task's stack).
    static VValueBag* CreateBagFromSettingsBuffer(const void* inBuffer, size_t inLength);
    // Fills the bag from a settings block of older versions (numbers in the
    // byte order its seventh byte names, legacy strings, the field records);
    // false for a refused version (alert 14, the bag unchanged) and for a
    // block that ends early or claims more than it holds. The text
    // formats' byte-order mark follows the database's Unicode mode.
    static bool ConvertOldStreamSettingsToBag(const void* inBlock, size_t inLength, VValueBag* ioBag,
                                              bool inUnicodeMode);

    // The field lists (owned).
    std::vector<std::unique_ptr<IE_Field>>& ImportFields() { return fImport; }
    std::vector<std::unique_ptr<IE_Field>>& ExportFields() { return fExport; }
    // Adds an import column read from the file.
    IE_Field* AddStreamField(uint8_t inKind, const VString& inName, int16_t inLength);
    // The export list: the table's fields in field order, but for its
    // pictures, subtables, BLOBs and objects.
    void ExportFieldsFromDefaults(IE* inEngine, VDB8ZTableProxy* inTable);
    // Binds the import columns to the table's fields: by name when the file
    // named its columns and a field has that name (not a subtable), else in
    // column order to the fields a default export writes; columns beyond
    // them stay unbound.
    // With inEveryField, each record of a file without titles must give a
    // value to every field a default export writes.
    void ImportFieldsFromDefaults(VDB8ZTableProxy* inTable, bool inEveryField = false);
    // The lists from the table's current input (import) or output (export)
    // form in the process: its input objects, check boxes and radio buttons
    // in document order, each bound to a field or, for an input object, to a
    // variable; a reference to a missing field adds nothing. False, with
    // the lists unchanged, when the table has no such form or the form binds
    // nothing; a form found gives the settings its name.
    bool ImportFieldsFromForm(VDBLanguageContext* inContext);
    bool ExportFieldsFromForm(VDBLanguageContext* inContext);

    // The engine of the settings' format on the settings' file (owned).
    IE* NewIEForFormat(uint8_t inFormat, VDBLanguageContext* inContext);
    // Tries every format in the order text-like formats are told apart (the
    // own binary format, dBASE, XML, DIF, SYLK, then delimited text) and keeps
    // the first whose ReadHeader answers 0; null when none does.
    IE* NewIEForFile(VDBLanguageContext* inContext);
    IE* GetEngine() const { return fEngine.get(); }
    void DropEngine();

private:
    int16_t fTable;
    bool fForImport;
    uint8_t fFormat = kIE_Text;
    VString fPath;
    VString fEncoding;
    std::string fFieldDelimiter{"\t"};
    std::string fRecordDelimiter{"\r"};
    std::string fEOF;
    uint8_t fPlatform = kIE_PlatformAuto;
    bool fAllRecords = false;
    bool fTitles = false;
    uint8_t fMode = kIE_ModeCreate;
    UniChar fAlphaPadding = ' ';
    UniChar fNumericPadding = ' ';
    UniChar fDatePadding = ' ';
    bool fBraces = false;
    bool fWithBOM = false;
    bool fXMLIndent = true;
    bool fXMLReplaceSpaces = true;
    uint8_t fDTDMode = kDTD_None;
    VString fDTDName;
    VString fStyleSheet;
    VString fFormName;
    uint8_t fCharDisplay = 2;
    bool fCreateTable = false;
    VString fTableName;
    bool fUseTitle = false;
    VString fTitle;
    bool fWithLineNumber = false;
    bool fRebuildIndexes = true;
    uint8_t fXSLMode = kXSL_None;
    VString fXSLApply;
    bool fBinaryBase64 = true;
    bool fPicturePNG = true;
    bool fValidateXML = false;
    VString fAlternateDTD;
    bool fReportXMLErrors = true;
    int32_t fFirstLine = 1;
    std::vector<std::unique_ptr<IE_Field>> fImport;
    std::vector<std::unique_ptr<IE_Field>> fExport;
    std::unique_ptr<IE> fEngine;
};

// The engine base. The formats override the virtual operations.
class IE {
public:
    IE(IE_Settings* inSettings, VDBLanguageContext* inContext);
    virtual ~IE();
    IE(const IE&) = delete;
    IE& operator=(const IE&) = delete;

    virtual bool DoExport();
    virtual bool DoImport();
    virtual int16_t GetBaseRecord();
    virtual int16_t ReadHeader();
    virtual int16_t BuildCurrentRecord();
    virtual int16_t InitBaseRecord();
    virtual uint8_t GetKind() const { return kIE_Text; }
    virtual bool WriteHeader() { return true; }
    virtual bool WriteRecord(int32_t inIndex)
    {
        (void)inIndex;
        return true;
    }
    virtual bool WriteEOF() { return true; }
    virtual int16_t SkipStreamRecord() { return kIE_EndOfData; }
    virtual int16_t GetStreamRecord() { return kIE_EndOfData; }
    virtual int16_t PosStreamRecord(int32_t inIndex);

    CharSet GetSettingsCharSet() const;
    CharSet GetActualCharSet();
    void LoadActualCharSet();

    // Windows.
    int32_t ArraySize() const { return fPreview ? kIE_PreviewWindow : kIE_RunWindow; }
    int16_t LoadStreamRecords(int32_t inFirst, int32_t inCount);
    int16_t LoadBaseRecords(int32_t inFirst, int32_t inCount);
    int32_t GetRecordCount() const { return fRecordCount; }
    int32_t GetAbsRecordCount() const { return fRecordCount < 0 ? -fRecordCount : fRecordCount; }
    int32_t GetWindowStart() const { return fWindowStart; }
    bool IsPreview() const { return fPreview; }
    IE_Settings* GetSettings() const { return fSettings; }
    VDBLanguageContext* GetContext() const { return fContext; }
    // The record where the last import stopped (0-based) and the records it
    // had created before it was rolled back.
    int32_t GetFailedRecord() const { return fFailedRecord; }
    // A value of the file that cannot be stored in its field (a date that no
    // reading makes a real day of), at index inIndex of the window being
    // read: the first one of a run is kept, and the import stops on it,
    // storing nothing and naming the record and the field.
    void RefuseValue(int32_t inIndex, const VString& inField, const VString& inText);
    // A record of the file that does not fit the columns (a row with more or
    // fewer values): refused as a value is, with the reason.
    // A refusal for the record's number of values (inShape) replaces one of
    // a value of the same record: the values were read into the wrong fields.
    void RefuseRecord(int32_t inIndex, const VString& inField, const VString& inReason, bool inShape = false);
    bool HasRefusedValue() const { return fRefusedRecord >= 0; }
    // The number of values every record of the file must have, when the
    // columns go to the table's fields in order (0: the file's own columns).
    void SetExpectedColumns(size_t inCount) { fExpectedColumns = inCount; }
    size_t GetExpectedColumns(size_t inColumns) const { return fExpectedColumns > 0 ? fExpectedColumns : inColumns; }
    // The scope of a variable's name ("<>" interprocess 2, "$" local 0,
    // else process 1), the prefix taken off; false for a name that is no
    // variable (an expression of a form).
    static bool VariableOfName(VString& ioName, uint8_t& outScope);
    // True when the settings name a form for the run.
    bool UseForm() const;
    // Array mode: whole windows move between the file and the table through
    // language arrays. Off with a form, or when an entry of the run's list
    // is bound to a field of another table than the settings' one.
    void SetUseArray();
    bool GetUseArray() const { return fUseArray; }
    // Makes the settings' new table for an import: one field per entry with
    // a target, named and typed by the entry; the entries are then bound to
    // its fields in list order. False, with nothing changed, when the engine
    // refuses the table (its error is left on the task's stack).
    bool IE_8Z_CreateTableAndFields();
    // Drops the table an import made when the import did not end.
    void DropCreatedTable();

    // Writing primitives.
    void Write_CR();
    void Write_TAB() { Write_File("\t", 1); }
    bool Write_StringFile(const VString& inText);
    bool Write_File(const void* inBytes, size_t inLength);
    bool IsOutputOK() const { return fOutput != nullptr && !fOutputFailed; }

    // Reading primitives.
    bool OpenInputStream();
    int64_t GetPos() const { return fInputPos; }
    bool SetPos(int64_t inPosition);
    int64_t GetFileSize() const { return fFileSize; }
    // One unit of the actual character set; false at the end of the stream.
    bool GetChar(uint32_t& outUnit, int& outSize);
    bool GetByte(uint8_t& outByte);
    void SkipNL();
    // Reads up to a stop sequence (stop code 0 or 1), or the limit (2);
    // false at the end of the stream with nothing more to read.
    bool Read_Stop(VString& outText, int& outStop, int64_t inMax, const std::string& inFirst,
                   const std::string& inSecond, bool inBraces);
    // The same over the file's bytes: the stop code, or 3 at the end of the
    // stream; the bytes read are appended.
    int ReadStopBytes(std::string& ioBytes, int64_t inMax, const std::string& inFirst, const std::string& inSecond,
                      bool inBraces);
    // One value of delimited text. A value that begins with a double quote
    // runs to the quote that closes it: inside, two quotes stand for one and
    // delimiters and line ends are the value's own; whatever follows the
    // closing quote up to the delimiter is kept too. Any other value is read
    // as ReadStopBytes reads it, without a limit. The stop code is that of
    // ReadStopBytes (never 2); outQuoted tells that the value was quoted.
    int ReadDelimitedValue(std::string& ioBytes, const std::string& inFirst, const std::string& inSecond, bool inBraces,
                           bool& outQuoted);
    // Fixed-width pieces: stops on the field delimiter or on two padding
    // characters (0), on the record end (1), at the limit (2); 3 at the end.
    int ReadFxBytes(std::string& ioBytes, int64_t inMax);
    bool Read_Fx(VString& outText, int& outStop, int64_t inMax);
    bool Read_Line(VString& outText);
    bool Read_Buff(int64_t inLength, VString& outText);
    // Raw bytes.
    bool ReadBytes(void* outBytes, size_t inLength);
    void GuessLineEnding();
    const std::string& GetActualEndRec() const { return fEndRec; }
    void CalcEndLen();
    // The kind of a value from its text (0 alpha, 1 real, 4 date, 6 boolean,
    // 11 time, 38 object).
    uint8_t GetFieldType(const VString& inText) const;
    // Text from the bytes of the file, in the actual character set.
    void DecodeBytes(const std::string& inBytes, VString& outText);
    void EncodeText(const VString& inText, std::string& outBytes);
    // Records the file's record count: exact (>= 0) or estimated (< 0).
    void SetRecordCount(int32_t inCount) { fRecordCount = inCount; }
    void SetDataStart(int64_t inPosition) { fDataStart = inPosition; }
    int64_t GetDataStart() const { return fDataStart; }
    int32_t& NextIndex() { return fNextIndex; }

    // The fields of the run's direction.
    std::vector<std::unique_ptr<IE_Field>>& Fields()
    {
        return fSettings->IsForImport() ? fSettings->ImportFields() : fSettings->ExportFields();
    }
    VDBTableContext* TableContext() const;

    // The subsystem's failure reports: a language error with list 441.
    static void IE_Alert(int inKind, int inToolboxError, const VString& inText);
    static void IE_Message(int inKind);

protected:
    // Record operations on the settings' table.
    bool New8ZRecord(int32_t inIndex);
    // The run's form context: the settings' form of the table loaded, so
    // that its methods run for each record (load cycle before a record is
    // written to the file, validation cycle before an imported one is
    // saved); none without a form or when it does not load.
    void InitFormContext();
    // Assigns a value to the process variable of that name (a local one for
    // "$name", an interprocess one for "<>name").
    void IE_8Z_SetVar(const VString& inName, const IE_Value& inValue);

    // The records of the current import window in one call (array mode).
    bool New8ZArrayRecord();
    // The export window from the selected records inFirst... in one call.
    int16_t GetBaseArrayRecords(int32_t inFirst, int32_t inCount);

    IE_Settings* fSettings;
    VDBLanguageContext* fContext;
    std::FILE* fInput = nullptr;
    std::FILE* fOutput = nullptr;
    bool fOutputFailed = false;
    int64_t fDataStart = 0;
    int64_t fFileSize = 0;
    int64_t fInputPos = 0;
    int32_t fNextIndex = 0;
    int32_t fWindowStart = 0x7fffffff;
    int32_t fRecordCount = 0;
    int32_t fTotal = 0;
    uint8_t fPlatformCode = kIE_PlatformCR;
    std::string fLineEnding{"\r"};
    std::string fEndRec;
    bool fPreview = true;
    CharSet fActualCharSet = VTC_UNKNOWN;
    CharSet fDetectedCharSet = VTC_UNKNOWN;   // from a byte-order mark
    int32_t fFailedRecord = -1;
    int32_t fRefusedRecord = -1;   // 0-based, -1 for none
    VString fRefusedField, fRefusedText, fRefusedReason;
    size_t fExpectedColumns = 0;
    int32_t fWindowCount = 0;   // records held in the import window
    bool fUseArray = false;
    std::unique_ptr<VFormContext_runtime> fFormContext;

private:
    // Buffered input.
    bool Fill();
    std::vector<uint8_t> fBuffer;
    size_t fBufferPos = 0;
    size_t fBufferEnd = 0;
};

// Line endings of the platforms: automatic and Mac give CR, Windows CR LF,
// Unix LF; the custom platform (or an unknown code) keeps the delimiter.
void PlatformToLineEnding(uint8_t inPlatform, std::string& ioDelimiter);
// The platform of a record delimiter: CR 1, CR LF 2, LF 3, anything else 4.
uint8_t LineEndingToPlatform(const std::string& inDelimiter);
// Whether a format offers a platform in that direction.
bool IsPlatformValidForFormat(bool inExporting, uint8_t inFormat, uint8_t inPlatform);
// What an input object of a form binds: a table's field, or (table 0) the
// variable or expression its source text names.
struct IE_FormBinding {
    int16_t fTable = 0;
    int16_t fField = 0;
    VString fName;
};
// The input objects of a table's form, by name, in document order; a
// reference to a missing field gives nothing. False when the form does not
// read.
bool GetFormBindings(int16_t inTable, const VString& inFormName, std::vector<IE_FormBinding>& outBindings);

// Whether a format shows its character set and lets the user change it
// (either pointer may be null).
void GetSettingsEncodingInfo(bool inExporting, uint8_t inFormat, bool* outSelectable, bool* outShown);

// The number shown by the progress of a run, and the message.
void IE_ProgressMessage(uint8_t inFormat, VString& outMessage);

}   // namespace ovak::ie
