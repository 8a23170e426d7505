// The model behind the import and export dialogs: the settings bag itself
// ("settings-import-export"), read and written key by key, so that the
// dialog shows and hands back the same bag a settings document or the
// language holds. The DTD and XSL modes and the title are held as flags
// and written back into the bag by the setters that change them.
// Thread rule: the model belongs to the process that shows the dialog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

class VDBLanguageContext;

namespace ovak {
class VValueBag;
class VBagArray;
}   // namespace ovak

namespace ovak::ie {

// The dialog's kind of a field of the structure: 0 alpha, 1 real (floats
// too), 10 picture, 4 date, 6 boolean, 8, 9 and 25 integers, 11 time,
// 30 BLOB, 38 object, 33 text for everything else.
uint8_t DO_ConvertType(int32_t inType);

class VIEDialogSettings : public VObject {
public:
    VIEDialogSettings(VDBLanguageContext* inContext, bool inImporting, bool inUseVirtualStructure);
    ~VIEDialogSettings() override;

    bool Importing() const { return fImporting; }
    bool UseVirtualStructure() const { return fUseVirtualStructure; }
    VDBLanguageContext* GetLanguageContext() const { return fContext; }
    // The held bag (never null).
    VValueBag* GetBag() const { return fBag.Get(); }
    // Replaces the held bag's content with a copy of inSource and reloads
    // the flags. An import keeps a file that exists over a missing one.
    void FromBag(const VValueBag& inSource);

    // Main keys; an empty text or a number below 1 removes its key.
    int16_t GetTable() const;
    void SetTable(int16_t inTable);
    VString GetTableName() const;
    void SetTableName(const VString& inName);
    VString GetFilePath() const;
    void SetFilePath(const VString& inPath);
    VString GetFormName() const;
    void SetFormName(const VString& inName);
    bool CanUseForm() const { return true; }
    bool GetUseForm() const { return CanUseForm() && !GetFormName().IsEmpty(); }
    VString GetEncodeString() const;
    void SetEncodeString(const VString& inName);
    uint8_t GetFileFormat() const;
    void SetFileFormat(uint8_t inFormat);
    uint8_t GetFormChar() const;
    void SetFormChar(uint8_t inFormat);
    uint8_t GetPlatform() const;
    void SetPlatform(uint8_t inPlatform);
    int16_t GetModeRec() const;
    void SetModeRec(int16_t inMode);
    bool GetCreateMode() const;
    void SetCreateMode(bool inOn);
    bool GetAllRecordsMode() const;
    void SetAllRecordsMode(bool inOn);
    bool GetNeedRebuildIndex() const;
    void SetNeedRebuildIndex(bool inOn);

    // The "text_settings" element (created on the first write).
    bool GetUseColumnTitle() const;
    void SetUseColumnTitle(bool inOn);
    int32_t GetFirstLine() const;
    void SetFirstLine(int32_t inLine);   // below 2 removes the key
    bool GetUseTitle() const { return fUseTitle; }
    void SetUseTitle(bool inOn);
    const VString& GetTitleString() const { return fTitle; }
    void SetTitleString(const VString& inTitle);
    bool GetAddLineNumber() const;
    void SetAddLineNumber(bool inOn);
    bool GetGenerateBOM() const;
    void SetGenerateBOM(bool inOn);
    // Delimiters as bytes (up to four); an empty one removes its key.
    std::string GetEndField() const;
    void SetEndField(const std::string& inBytes);
    std::string GetEndRec() const;
    void SetEndRec(const std::string& inBytes);
    std::string GetEndFile() const;
    void SetEndFile(const std::string& inBytes);
    // The process's delimiters ("FldDelimit", "RecDelimit"), no end of file.
    void SetDefaultDelimit();
    // Paddings of fixed-width text (a character code; 0 when none is kept).
    // A setter given 0 keeps the padding as it was.
    uint8_t GetPadAlpha() const;
    void SetPadAlpha(uint8_t inChar);
    uint8_t GetPadNum() const;
    void SetPadNum(uint8_t inChar);
    uint8_t GetPadDate() const;
    void SetPadDate(uint8_t inChar);

    // The "xml_settings" element.
    bool GetNoDTD() const { return fNoDTD; }
    void SetNoDTD(bool inOn);
    bool GetGenerateDTD() const { return fGenerateDTD; }
    void SetGenerateDTD(bool inOn);
    bool GetInsideDTD() const { return fInsideDTD; }
    void SetInsideDTD(bool inOn);
    bool GetReferExternalDTD() const { return fReferDTD; }
    void SetReferExternalDTD(bool inOn);
    VString GetExternalDTDString() const;
    void SetExternalDTDString(const VString& inName);
    bool GetReplaceSP() const;
    void SetReplaceSP(bool inOn);
    bool GetWithIndentation() const;
    void SetWithIndentation(bool inOn);
    bool GetValidation() const;
    void SetValidation(bool inOn);
    // The DTD an import validates against instead of the document's own.
    bool GetReferAlternalDTD() const { return fReferAlternalDTD; }
    void SetReferAlternalDTD(bool inOn) { fReferAlternalDTD = inOn; }
    VString GetAlternalDTDString() const;
    void SetAlternalDTDString(const VString& inPath);   // empty removes
    // BLOBs and pictures of XML exports (the default, true, removes the key).
    bool GetEncodeBinaryWithHeader() const;
    void SetEncodeBinaryWithHeader(bool inOn);
    bool GetEncodePictureAsPNG() const;
    void SetEncodePictureAsPNG(bool inOn);
    bool GetXSLInsert() const { return fXSLRefer; }
    bool GetXSLApply() const { return fXSLApply; }
    void SetXSLApply(bool inOn);

    // The "field" entries, numbered from 1: -1 without a bag.
    int32_t GetXMLFieldsCount() const;
    int16_t GetNthTableNo(int32_t inN) const;
    int16_t GetNthFieldNo(int32_t inN) const;
    void GetNthName(int32_t inN, VString& outName) const;
    uint8_t GetNthKind(int32_t inN) const;
    int16_t GetNthFixedLength(int32_t inN) const;   // "fixed_size", 0 when none
    void ClearXMLFields();
    // The entries of every field of the table the default lists take
    // (subtables never; on export no picture, BLOB or object either), in
    // field order; fields hidden from the virtual structure are left out.
    void InitToDefaultImportFields(int16_t inTable);
    void InitToDefaultExportFields(int16_t inTable);
    // Binds the entries to a form of the table: the table becomes the
    // model's; when it exists, the form's name is kept and each input object
    // adds an entry (its field, or an unbound "alpha" entry named by its
    // variable or expression). The caller clears the entries first.
    void BindForm(int16_t inTable, const VString& inFormName);
    // Keeps only the entries that have a kind, a table and a field.
    void HackUnbindableDefaultFromEngine();

    // The preview grid: one column per file column or export entry, each
    // with the texts of at most 50 records.
    using Preview = std::vector<std::vector<VString>>;
    // The first records of the import file; columns without an entry get
    // one. A missing file clears "file_path" and gives an empty grid. True
    // when the entries changed.
    bool BuildImportPreview(Preview& outPreview);
    // The first records the export would write (pictures and BLOBs show
    // "0xBINHEX"); outCount receives the number of records it would write.
    bool BuildExportPreview(Preview& outPreview, int32_t& outCount);

private:
    VValueBag* _Element(const char* inKey) const;
    VValueBag* _RetainOrCreateElement(const char* inKey);
    void _EatTheBag();
    void _UpdateReleaseTextSettings();
    void _UpdateReleaseDTDSettings();
    void _UpdateReleaseXSLSettings();
    void _InitDefaultFields(int16_t inTable, bool inExport);
    // The names and kinds of the import file's columns; false when the file
    // does not read.
    bool _ReadFileColumns(std::vector<VString>& outNames, std::vector<uint8_t>& outKinds,
                          std::vector<int16_t>* outWidths = nullptr) const;
    void _SetFixedWidthsFromFile();

    bool fImporting;
    bool fUseVirtualStructure;
    VDBLanguageContext* fContext;
    VRefPtr<VValueBag> fBag;
    bool fNoDTD = true;
    bool fGenerateDTD = false;
    bool fInsideDTD = false;
    bool fReferDTD = false;
    bool fReferAlternalDTD = false;
    bool fXSLRefer = false;
    bool fXSLApply = false;
    bool fXSLOn = false;
    VString fXSLApplyName;
    VString fXSLReferName;
    bool fUseTitle = false;
    VString fTitle;
};

}   // namespace ovak::ie
