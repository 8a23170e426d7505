// The quick report document: a list report (one line per record, control
// breaks on its sorted columns with subtotal rows) or a cross table (row
// values, column values, cell values) over the selection of one table. The
// model holds the columns, the break rows of every column, the fonts and
// borders of the cells, the page header and footer, the sort entries and the
// output settings; the controller owns it, the serializers store it and the
// generators run it.
//
// Row numbers of the per-row operations: -1 column titles, -2 the detail
// row, -3 the grand total, 1..n break rows (row r is break r - 1). A list
// report has one break per sort entry plus the grand total (break 0 belongs
// to the innermost sort entry); a cross table always has three. Font rows: 0
// title, 1 detail, 2 + b break b, 1000 page header, 1001 page footer.
// Thread rule: owned by the language process of its controller and used
// only from it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "quickreport/detail/CQR_ComputationField.h"
#include "quickreport/detail/VQRFontInfo.h"
#include "quickreport/detail/VQROutputSettings.h"

class CIFF_File;
class VDBBaseContext;
class VQRDocument;
class VQRDocument_DataRef;
struct _GroupContext;

namespace ovak {
class VPicture;
class VValueSingle;
}   // namespace ovak

// Change notifications of a document (column numbers are 0-based).
class IQRDocumentListener {
public:
    virtual ~IQRDocumentListener() = default;
    virtual void DocumentUpdated() = 0;
    virtual void ColumnInserted(int32_t inColumn) = 0;
    virtual void ColumnDeleted(int32_t inColumn) = 0;
    virtual void ColumnSwaped(int32_t inFrom, int32_t inTo) = 0;
    virtual void ColumnMoved(int32_t inFrom, int32_t inTo) = 0;
    virtual void SortsChanged() = 0;
};

enum VQRReportKind : int32_t { kQRListReport = 0, kQRCrossTable = 1 };

class VQRDocument_Break : public ovak::VObject {
public:
    const ovak::VString& GetTitle() const { return title; }
    void SetTitle(const ovak::VString& inTitle) { title = inTitle; }
    void ResetValues() { accumulator.Reset(); }
    void AddValue(double inValue) { accumulator.AddValue(inValue); }
    bool HasData() const { return computations != 0 || !title.IsEmpty(); }

    [[nodiscard]] int32_t Write(CIFF_File& ioFile) const;
    // The chunks of a Brek group, the file's current context.
    [[nodiscard]] int32_t Read(CIFF_File& ioFile);

    ovak::VString title;
    VQRFontInfo font;
    uint8_t computations = 0;
    bool hidden = false;
    CQR_ComputationField accumulator;
    int16_t extraSpace = 0;
    VQRBorder border;
};

class VQRDocument_Column : public ovak::VObject {
public:
    explicit VQRDocument_Column(VQRDocument* inDocument);
    ~VQRDocument_Column() override;
    VQRDocument_Column(const VQRDocument_Column&) = delete;
    VQRDocument_Column& operator=(const VQRDocument_Column&) = delete;

    int32_t CountBreaks() const { return int32_t(breaks.size()); }
    VQRDocument_Break* GetBreak(int32_t inBreak) const;
    // A default break (or the spare inSpare when not null, taken over) at
    // inPosition, clamped to the breaks.
    void InsertBreak(int32_t inPosition, VQRDocument_Break* inSpare = nullptr);
    void DeleteBreak(int32_t inBreak);
    // Rows -1, -2 and 1 to CountBreaks() (the last the grand total), -3 the
    // grand total too.
    void HideRow(int32_t inRow, bool inHidden);
    bool IsRowHidden(int32_t inRow) const;
    void SetBreakExtraSpace(int32_t inBreak, int16_t inSpace);
    int16_t GetBreakExtraSpace(int32_t inBreak) const;
    void SetBreakComputation(int32_t inBreak, uint8_t inBits);
    uint8_t GetBreakComputation(int32_t inBreak) const;
    void SetBreakFont(int32_t inBreak, const VQRFontInfo& inFont);
    void GetBreakFont(int32_t inBreak, VQRFontInfo& outFont) const;
    void SetBreakTitle(int32_t inBreak, const ovak::VString& inTitle);
    void GetBreakTitle(int32_t inBreak, ovak::VString& outTitle) const;
    bool BreakHasData(int32_t inBreak) const;
    void ResetValueBreaks(int32_t inBreak);
    void AddBreakValue(int32_t inBreak, bool inSubrecordsOnly);
    // The values of break inBreak: the accumulator's results for its bits,
    // or its title expanded with inText (the break's value), its results and
    // the previous values of other columns.
    void GetBreakValues(const VQRDocument* inDocument, int32_t inBreak, const ovak::VString& inText,
                        VQRValueList& outValues) const;

    void SetTitle(const ovak::VString& inTitle) { title = inTitle; }
    const ovak::VString& GetTitle() const { return title; }
    // Deletes the old reference; the column owns the new one.
    void SetDataRef(VQRDocument_DataRef* inRef);
    VQRDocument_DataRef* GetDataRef() const { return dataRef.get(); }
    // Width 0 or less means automatic.
    void SetWidth(int16_t inWidth);
    int16_t GetWidth() const { return width; }
    void ResetWidth();
    // Numbered formats only for the kinds that have them (see the .cpp).
    void SetFormat(const ovak::VString& inFormat);
    void GetFormat(ovak::VString& outFormat) const;
    const ovak::VString& GetRawFormat() const { return format; }
    // Row -1 the title border, -2 the detail border, -3 and CountBreaks() the
    // grand total's, r >= 1 the border of break r - 1.
    void SetBorder(int32_t inRow, const VQRBorder& inBorder);
    bool GetBorder(int32_t inRow, VQRBorder& outBorder) const;
    int16_t GetKind() const;
    void GetRefString(ovak::VString& outText, int16_t inTable, bool inUserNames) const;
    void GetRefShortString(ovak::VString& outText, int16_t inTable) const;
    bool IsSubfield() const;

    // Report file.
    [[nodiscard]] int32_t Save(CIFF_File& ioFile) const;
    // The chunks of a Col group (breaks come as their own groups).
    [[nodiscard]] int32_t Read(CIFF_File& ioFile);
    [[nodiscard]] int32_t ReadBreak(CIFF_File& ioFile);

    VQRBorder titleBorder;
    VQRBorder detailBorder;
    ovak::VString title;
    std::unique_ptr<VQRDocument_DataRef> dataRef;
    VQRFontInfo titleFont;
    VQRFontInfo detailFont;
    int32_t left = 0;
    int16_t headerHeight = 0;
    int16_t width = 0;
    int16_t workWidth = -1;
    ovak::VString format;
    std::unique_ptr<ovak::VValueSingle> value;
    std::unique_ptr<ovak::VValueSingle> previousValue;
    bool autoWidth = true;
    uint8_t reserved = 0;
    bool repeatValues = true;
    bool hidden = false;
    bool changed = false;
    // Named by a sort entry, set for a run.
    bool sorted = false;
    bool titleRowHidden = false;
    bool detailRowHidden = false;
    std::vector<std::unique_ptr<VQRDocument_Break>> breaks;
    std::vector<std::unique_ptr<VQRDocument_Break>> spareBreaks;
    VQRDocument* document;
};

class VQRDocument : public ovak::VObject {
public:
    VQRDocument();
    ~VQRDocument() override;
    VQRDocument(const VQRDocument&) = delete;
    VQRDocument& operator=(const VQRDocument&) = delete;

    // Structure.
    void SetReportKind(int32_t inKind);
    int32_t GetReportKind() const { return fKind; }
    // List reports only; false (nothing inserted) when the source does not
    // make a reference.
    bool InsertColumn(int32_t inPosition, const ovak::VString& inSource);
    // The same with a reference already built (owned by the document then).
    void InsertColumn(int32_t inPosition, VQRDocument_DataRef* inRef);
    void DeleteColumn(int32_t inColumn);
    void MoveColumn(int32_t inFrom, int32_t inTo);
    void SetSorts(const std::vector<int16_t>& inEntries);
    const std::vector<int16_t>& GetSorts() const { return fSorts; }
    int16_t GetSort(int32_t inIndex) const;
    // Only an existing table.
    bool SetCurrentTable(int16_t inTable);
    int16_t GetCurrentTable() const { return fTable; }
    void Reset();

    int32_t CountColumns() const { return int32_t(fColumns.size()); }
    VQRDocument_Column* GetColumn(int32_t inColumn) const;
    int16_t GetBreakCount() const { return fBreakCount; }

    // Column settings.
    void SetColumnTitle(int32_t inColumn, const ovak::VString& inTitle);
    void GetColumnTitle(int32_t inColumn, ovak::VString& outTitle) const;
    void SetColumnWidth(int32_t inColumn, int16_t inWidth);
    int16_t GetColumnWidth(int32_t inColumn) const;
    bool GetAutoWidth(int32_t inColumn) const;
    void SetColumnFormat(int32_t inColumn, const ovak::VString& inFormat);
    void GetColumnFormat(int32_t inColumn, ovak::VString& outFormat) const;
    void SetColHidden(int32_t inColumn, bool inHidden);
    bool GetColHidden(int32_t inColumn) const;
    void SetColRepeat(int32_t inColumn, bool inRepeat);
    bool GetColRepeat(int32_t inColumn) const;
    // False (column unchanged) when the text does not make a reference.
    bool SetDataSource(int32_t inColumn, const ovak::VString& inSource);
    void GetDataSource(int32_t inColumn, ovak::VString& outSource, bool inUserNames) const;
    void SetColumnSrcField(int32_t inColumn, int16_t inTable, int16_t inField, int16_t inSubfield);
    VQRDocument_DataRef* GetDataRef(int32_t inColumn) const;
    // 5 when the column has no reference.
    int16_t GetColumnKind(int32_t inColumn) const;

    // Rows and breaks.
    void SetRowHidden(int32_t inRow, bool inHidden);
    bool GetRowHidden(int32_t inRow) const;
    void SetBreakExtraSpace(int32_t inRow, int16_t inSpace);
    int16_t GetBreakExtraSpace(int32_t inRow) const;
    void SetBreakComputation(int32_t inColumn, int32_t inBreak, uint8_t inBits);
    uint8_t GetBreakComputation(int32_t inColumn, int32_t inBreak) const;
    void SetBreakTitle(int32_t inColumn, int32_t inBreak, const ovak::VString& inTitle);
    void GetBreakTitle(int32_t inColumn, int32_t inBreak, ovak::VString& outTitle) const;
    void SetBorder(int32_t inColumn, int32_t inRow, const VQRBorder& inBorder);
    bool GetBorder(int32_t inColumn, int32_t inRow, VQRBorder& outBorder) const;
    void SetFontInfo(int32_t inColumn, int32_t inFontRow, const VQRFontInfo& inFont);
    void GetFontInfo(int32_t inColumn, int32_t inFontRow, VQRFontInfo& outFont) const;
    // The break index of sort entry inSort, and back.
    int32_t Sort2Break(int32_t inSort) const { return int32_t(fSorts.size()) - 1 - inSort; }
    int32_t Break2Sort(int32_t inBreak) const { return int32_t(fSorts.size()) - 1 - inBreak; }
    int32_t GrandTotalBreak() const { return fBreakCount - 1; }
    bool CanPrintBreak(int32_t inBreak) const;

    // Page.
    void SetFooterHeaderString(bool inHeader, int32_t inIndex, const ovak::VString& inText);
    void GetFooterHeaderString(bool inHeader, int32_t inIndex, ovak::VString& outText) const;
    // Keeps a copy; null removes the logo.
    void SetFooterHeaderLogo(bool inHeader, int32_t inAlign, const ovak::VPicture* inPicture);
    const ovak::VPicture* GetFooterHeaderLogo(bool inHeader, int32_t* outAlign) const;
    void SetFooterHeaderFont(bool inHeader, const VQRFontInfo& inFont);
    void GetFooterHeaderFont(bool inHeader, VQRFontInfo& outFont) const;
    int16_t GetHeaderHeight(bool inHeader) const { return inHeader ? fHeaderHeight : fFooterHeight; }
    void SetHeaderHeight(bool inHeader, int16_t inHeight);
    // Left, top, right, bottom.
    void GetMargins(int16_t outMargins[4]) const;
    void SetMargins(const int16_t inMargins[4]);

    // Output.
    // Takes the settings; text file settings also set the delimiters.
    void SetOutputSettings(VQROutput::Settings* inSettings);
    VQROutput::Settings* GetOutputSettings() const { return fOutputSettings.get(); }
    uint16_t GetFieldDelimiter() const { return fFieldDelimiter; }
    uint16_t GetRecordDelimiter() const { return fRecordDelimiter; }
    void SetDelimiters(uint16_t inField, uint16_t inRecord);
    bool GetShowPrintingDialogs() const { return fShowPrintingDialogs; }
    void SetShowPrintingDialogs(bool inShow);
    uint8_t GetDisplayUnit() const { return fDisplayUnit; }
    void SetDisplayUnit(uint8_t inUnit);

    // Run support.
    bool CanExecute() const;
    // A new reference for a source text (owned by the caller), or null.
    VQRDocument_DataRef* BuildDataRef(const ovak::VString& inText, int16_t inID);
    void LoadRecordData(bool inFirst);
    int32_t CountSubRecords() const;
    // Makes subrecord n (1-based) current for every subfield column and
    // loads its value (none past that column's subrecords).
    void GotoSubRecord(int32_t inSubRecord);
    void AddSubFieldBreak(bool inFirst);
    const ovak::VValueSingle* GetPreviousValue(int32_t inColumn) const;
    int32_t GetRecordCount() const { return fRecordCount; }
    void SetRecordCount(int32_t inCount) { fRecordCount = inCount; }
    bool IsInRun() const { return fInRun; }
    void SetInRun(bool inRun) { fInRun = inRun; }
    int16_t GetLastFormulaID() const { return fLastFormulaID; }
    // Numbers formulas without one and raises the highest number, from the
    // last column to the first.
    void RenumberFormulas();
    // Adds default breaks (or columns for a cross table) until the document
    // has what its sorts and kind ask for.
    void CompleteBreaks();

    // File.
    int32_t GetVersion() const { return fVersion; }
    void SetVersion(int32_t inVersion) { fVersion = inVersion; }
    [[nodiscard]] int32_t WriteHeaderOrFooter(CIFF_File& ioFile, bool inHeader) const;
    [[nodiscard]] int32_t ReadHeaderOrFooter(CIFF_File& ioFile, bool inHeader);
    // Every FORM group of the report file, at any depth.
    [[nodiscard]] int32_t GetIFF_Form(CIFF_File& ioFile, _GroupContext* ioContext);
    [[nodiscard]] int32_t SaveToIFF(CIFF_File& ioFile) const;
    // The legacy loader fills the model directly.
    void AppendColumn(VQRDocument_Column* inColumn);
    void SetBreakCountForLoad(int16_t inCount) { fBreakCount = inCount; }
    void AppendSortForLoad(int16_t inEntry) { fSorts.push_back(inEntry); }
    void SetKindForLoad(int32_t inKind) { fKind = inKind; }

    // Notification.
    void SetListener(IQRDocumentListener* inListener) { fListener = inListener; }
    void NotifyListener();
    void IncrementAspectTimeStamp();
    void IncrementStructTimeStamp();
    int32_t GetAspectStamp() const { return fAspectStamp; }
    int32_t GetStructStamp() const { return fStructStamp; }
    bool IsModified() const { return fModified; }
    void SetModified(bool inModified) { fModified = inModified; }

private:
    void _Touch();
    void _CreateCrossColumns();

    std::vector<std::unique_ptr<VQRDocument_Column>> fColumns;
    std::unique_ptr<VQROutput::Settings> fOutputSettings;
    int32_t fStructStamp = 0;
    int32_t fAspectStamp = 0;
    int32_t fRunStarted = 0;
    int32_t fCurrentRecord = 0;
    int32_t fRecordCount = 0;
    int16_t fMarginLeft = 0;
    int16_t fMarginRight = 0;
    int16_t fMarginTop = 0;
    int16_t fMarginBottom = 0;
    int16_t fHeaderHeight = 25;
    int16_t fFooterHeight = 25;
    int16_t fTable = 1;
    int16_t fBreakCount = 1;
    uint8_t fDisplayUnit = 0;
    uint16_t fFieldDelimiter = 9;
    uint16_t fRecordDelimiter = 13;
    int16_t fLastFormulaID = 0;
    int32_t fKind = kQRListReport;
    VQRFontInfo fHeaderFont;
    VQRFontInfo fFooterFont;
    std::vector<int16_t> fSorts;
    bool fModified = false;
    bool fShowPrintingDialogs = true;
    bool fInRun = false;
    ovak::VString fHeaderTexts[3];
    ovak::VString fFooterTexts[3];
    std::unique_ptr<ovak::VPicture> fHeaderLogo;
    std::unique_ptr<ovak::VPicture> fFooterLogo;
    int32_t fVersion = 20;
    int32_t fHeaderLogoAlign = 1;
    int32_t fFooterLogoAlign = 1;
    IQRDocumentListener* fListener = nullptr;
};
