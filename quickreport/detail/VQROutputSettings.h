// Where a quick report goes and how: the settings of each output kind, kept
// by the document and stored in its file as the Outp chunk (the menu command
// of the kind, then the kind's own data). The printer and spreadsheet
// settings keep only their command and the no-print-dialog flag; the text and
// HTML file settings keep the file name, the delimiters and the template.
// Thread rule: owned by one document, used by its process.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/core/VString.h"
#include "quickreport/detail/CQR_ComputationField.h"

class CIFF_File;
class VDBLanguageContext;
class VQRDocument;
class VQRDocument_Column;
class VQRFontInfo;

// Menu commands of the output kinds, also their codes in the file.
enum : int32_t {
    kQROutputPrinter = 2500,
    kQROutputTextFile = 2501,
    kQROutputSpreadsheet = 2503,
    kQROutputHtmlFile = 2504,
};

// What a run produces: the generators drive an output through a fixed
// sequence of calls (document, pages, header, rows, cells) and the output
// decides what each call writes. Row kinds: -1 header cells, 1 detail rows,
// level + 2 the row of break level (the grand total is the highest).
class VQROutput {
public:
    class Settings;

    virtual ~VQROutput() = default;

    virtual bool IsEndOfPage(int16_t /*inHeight*/) { return false; }
    // The language context the report runs in, given before the document
    // starts.
    virtual void SetLanguageContext(VDBLanguageContext* /*inContext*/) {}
    // False aborts the run.
    virtual bool StartDocument() = 0;
    virtual void EndDocument() {}
    // False ends generation.
    virtual bool StartPage()
    {
        fPageStarted = true;
        return true;
    }
    virtual void EndPage() { fPageStarted = false; }
    virtual bool PageStarted() const { return fPageStarted; }
    virtual void StartHeader() {}
    // inValue may be null.
    virtual void AddHeaderCol(const ovak::VValueSingle* /*inValue*/, VQRDocument_Column* /*inColumn*/,
                              int16_t /*inRow*/, uint8_t /*inFirst*/, uint8_t /*inLast*/)
    {}
    virtual void GetHeaderCellDimensions(const ovak::VValueSingle* /*inValue*/, VQRDocument_Column* /*inColumn*/,
                                         int16_t /*inRow*/, int32_t& /*outWidth*/, int32_t& /*outHeight*/)
    {}
    virtual void EndHeader() {}
    virtual void StartRow(int16_t /*inRowKind*/) {}
    // The values may be empty or hold several lines; a repeat in a sorted
    // column comes with inHideRepeated set.
    virtual void AddRowCol(VQRValueList& /*inValues*/, VQRDocument_Column* /*inColumn*/, int16_t /*inRowKind*/,
                           uint8_t /*inHideRepeated*/)
    {}
    // Whether AddRowCol keeps the values it is given (a page laid out
    // later): such an output gets copies of the detail values, the others
    // are lent the columns' own values for the call and leave them in the
    // list as they are.
    virtual bool KeepsRowValues() const { return false; }
    virtual void GetCellDimensions(VQRValueList& /*inValues*/, VQRDocument_Column* /*inColumn*/, int16_t /*inRowKind*/,
                                   uint8_t /*inHideRepeated*/, int32_t& /*outWidth*/, int32_t& /*outHeight*/)
    {}
    virtual int16_t GetRowHeight() { return 0; }
    virtual void Advance(int32_t /*inSpace*/) {}
    virtual void EndRow() {}
    virtual int16_t RowHeight() { return 0; }
    virtual void GetTextBoxSize(const VQRFontInfo& /*inFont*/, const ovak::VString& /*inText*/, int32_t& /*ioWidth*/,
                                int32_t& /*outHeight*/)
    {}
    // The page setup dialog over the window; false when cancelled or when
    // the output has none.
    virtual bool DoPageSetup(void* /*inWindow*/) { return false; }
    virtual int16_t GetLast8ZPrintErr() { return 0; }
    virtual bool NeedsProgressBarDuringGeneration() { return true; }
    // Paper outputs measure automatic widths before the run.
    virtual bool IsPrinterOutput() const { return false; }

    class Settings {
    public:
        virtual ~Settings() = default;
        virtual int32_t GetMenuCommand() const = 0;
        virtual int32_t GetOutputType() const = 0;
        virtual int32_t GetPageWidth() const { return 0; }
        virtual bool CanDoPageSetup() const { return false; }
        virtual bool CanEditHeader() const { return false; }
        virtual bool CanRunOutput(VQRDocument* /*inDocument*/) { return true; }
        [[nodiscard]] virtual int32_t DoWrite(CIFF_File& /*ioFile*/) const { return 0; }
        [[nodiscard]] virtual int32_t DoRead(CIFF_File& /*ioFile*/) { return 0; }
        virtual Settings* Clone() const = 0;
        // A new output for one run of the document (owned by the caller), or
        // null when this build has none for the kind.
        virtual VQROutput* RetainNewOutputObject(VQRDocument* /*inDocument*/) { return nullptr; }

        // The Outp chunk: the menu command, then DoWrite's data.
        [[nodiscard]] int32_t Write(CIFF_File& ioFile) const;
    };

    // The settings of the menu command read from the current chunk, with
    // their data; null for an unknown command or a failed read.
    static Settings* BuildAndReadSettings(CIFF_File& ioFile);

private:
    bool fPageStarted = false;
};

namespace ovak {
struct VRect;
}
class CReportPrintSession;
class RectArray;
class VQRCellBuffer;

// A report on paper: rows laid out on pages in points, the cells of a row
// buffered until the row ends, then their backgrounds, texts and borders
// drawn into the print job of the print manager, with the page header and
// footer on every page. Columns keep frames open down the page so that the
// bottom line of a group of rows is drawn once, when the group (or the
// page) ends.
class VQROutput_Printer : public VQROutput {
public:
    class Settings : public VQROutput::Settings {
    public:
        int32_t GetMenuCommand() const override { return kQROutputPrinter; }
        int32_t GetOutputType() const override { return 0; }
        // The width of the current paper in points.
        int32_t GetPageWidth() const override;
        bool CanDoPageSetup() const override { return true; }
        bool CanEditHeader() const override { return true; }
        VQROutput::Settings* Clone() const override { return new Settings(*this); }
        VQROutput* RetainNewOutputObject(VQRDocument* inDocument) override;
        // The print dialog is left out of a run (set by the commands, not
        // stored).
        bool noPrintDialog = false;
    };

    // inSettings (may be null) is not owned.
    VQROutput_Printer(VQRDocument* inDocument, const Settings* inSettings);
    ~VQROutput_Printer() override;
    VQROutput_Printer(const VQROutput_Printer&) = delete;
    VQROutput_Printer& operator=(const VQROutput_Printer&) = delete;

    bool IsEndOfPage(int16_t inHeight) override;
    bool StartDocument() override;
    void EndDocument() override;
    bool StartPage() override;
    void EndPage() override;
    void StartHeader() override { fHeaderHeight = 0; }
    void AddHeaderCol(const ovak::VValueSingle* inValue, VQRDocument_Column* inColumn, int16_t inRow, uint8_t inFirst,
                      uint8_t inLast) override;
    void GetHeaderCellDimensions(const ovak::VValueSingle* inValue, VQRDocument_Column* inColumn, int16_t inRow,
                                 int32_t& outWidth, int32_t& outHeight) override;
    void EndHeader() override;
    void StartRow(int16_t inRowKind) override;
    void AddRowCol(VQRValueList& inValues, VQRDocument_Column* inColumn, int16_t inRowKind,
                   uint8_t inHideRepeated) override;
    bool KeepsRowValues() const override { return true; }
    void GetCellDimensions(VQRValueList& inValues, VQRDocument_Column* inColumn, int16_t inRowKind,
                           uint8_t inHideRepeated, int32_t& outWidth, int32_t& outHeight) override;
    int16_t GetRowHeight() override { return fRowHeight; }
    int16_t RowHeight() override { return fRowHeight; }
    void Advance(int32_t inSpace) override;
    void EndRow() override;
    void GetTextBoxSize(const VQRFontInfo& inFont, const ovak::VString& inText, int32_t& ioWidth,
                        int32_t& outHeight) override;
    bool DoPageSetup(void* inWindow) override;
    int16_t GetLast8ZPrintErr() override;
    bool NeedsProgressBarDuringGeneration() override { return false; }
    bool IsPrinterOutput() const override { return true; }

    virtual bool BuildPrintSession();
    virtual void ReloadPainter() {}

    // The run's layout, for callers that place things on the page.
    int16_t GetPageNumber() const { return fPageNumber; }
    int32_t GetCurrentLine() const { return fCurrentLine; }
    void GetPrintableRect(int32_t& outLeft, int32_t& outTop, int32_t& outWidth, int32_t& outHeight) const;

    // The 0-based index of the column in the document, searched from the
    // last; -1 when it is not there.
    int32_t GetColIndex(const VQRDocument_Column* inColumn) const;

protected:
    void _ReleasePrintSession();

    CReportPrintSession* fSession = nullptr;
    int32_t fSessionUse = 0;

private:
    struct Layout;
    void _ComputePrintableArea();
    void _PrintHeaderFooter(bool inHeader);
    // The text in the box, aligned 0 left, 1 centre, 2 right, top-aligned.
    void _DrawText(const VQRFontInfo& inFont, const ovak::VString& inText, const ovak::VRect& inBox,
                   int16_t inAlignment);
    // Measures (inPrint false: ioWidth and outHeight) or draws the cell.
    void _FormatOrPrintValue(VQRCellBuffer& inCell, int32_t inIndex, bool inPrint, int32_t& ioWidth,
                             int32_t& outHeight);

    VQRDocument* fDocument;
    const Settings* fSettings;
    std::unique_ptr<Layout> fLayout;
    int32_t fCurrentLine = 0;
    int32_t fRowsOnPage = 0;
    int32_t fExtraSpace = 0;
    int32_t fPreviousRowKind = -1000;
    int16_t fPageNumber = 0;
    int16_t fRowHeight = 0;
    int16_t fHeaderHeight = 0;
    VQRDocument_Column* fLastDrawnColumn = nullptr;
    bool fSameKind = false;
    bool fAfterHeader = false;
};

// The printer output run for a print preview: the process's preview setting
// is turned on while it lives (outside a printing job).
class VQROutput_PrinterPreview : public VQROutput_Printer {
public:
    class Settings : public VQROutput_Printer::Settings {
    public:
        int32_t GetOutputType() const override { return 1; }
        VQROutput::Settings* Clone() const override { return new Settings(*this); }
        VQROutput* RetainNewOutputObject(VQRDocument* inDocument) override;
    };

    VQROutput_PrinterPreview(VQRDocument* inDocument, const VQROutput_Printer::Settings* inSettings);
    ~VQROutput_PrinterPreview() override;

private:
    bool fSavedPreview = false;
    bool fChangedPreview = false;
};

// A report turned into a SYLK spreadsheet text, one cell per header and
// row cell, with a font and a format declared per document column; at the
// end the text goes to the caller's target text or to a new window of the
// spreadsheet plug-in.
class SylkReport;

class VQROutput_Gridora : public VQROutput {
public:
    class Settings : public VQROutput::Settings {
    public:
        int32_t GetMenuCommand() const override { return kQROutputSpreadsheet; }
        int32_t GetOutputType() const override { return 4; }
        VQROutput::Settings* Clone() const override { return new Settings(*this); }
        VQROutput* RetainNewOutputObject(VQRDocument* inDocument) override;
        // The caller's target text, not owned: the caller keeps it alive as
        // long as these settings hold it. None once read from a file.
        ovak::VString* target = nullptr;
    };

    VQROutput_Gridora(VQRDocument* inDocument, const Settings* inSettings);
    ~VQROutput_Gridora() override;

    void SetLanguageContext(VDBLanguageContext* inContext) override { fContext = inContext; }
    bool StartDocument() override;
    void EndDocument() override;
    void StartHeader() override;
    void AddHeaderCol(const ovak::VValueSingle* inValue, VQRDocument_Column* inColumn, int16_t inRow, uint8_t inFirst,
                      uint8_t inLast) override;
    void EndHeader() override;
    void StartRow(int16_t inRowKind) override;
    void AddRowCol(VQRValueList& inValues, VQRDocument_Column* inColumn, int16_t inRowKind,
                   uint8_t inHideRepeated) override;
    void EndRow() override {}

private:
    // The column's 1-based place among the document's columns, searched
    // from the last; 0 when it is not there (null: the first column).
    int32_t _ColumnNumber(const VQRDocument_Column* inColumn) const;

    VQRDocument* fDocument;
    ovak::VString* fTarget;
    VDBLanguageContext* fContext = nullptr;   // the plug-in's window opens in it
    std::unique_ptr<SylkReport> fWriter;
    int32_t fLine = 0;
    int32_t fCellCount = 0;
};

// A report written to a file: no pages, the file opened by StartDocument.
class VQROutput_File : public VQROutput {
public:
    class Settings : public VQROutput::Settings {
    public:
        // A relative path of the language is taken in the host database's
        // folder.
        void SetFileName(const ovak::VString& inName);
        const ovak::VString& GetFileName() const { return fileName; }
        // A save dialog of files of that kind proposing the name; true, the
        // chosen file then the file name, when the user accepted.
        bool RunSaveAsDialog(const ovak::VString& inDefaultName, const ovak::VString& inFileKind);
        // Without a file name the user is asked for one; the output runs
        // when there is a file name then.
        bool CanRunOutput(VQRDocument* inDocument) override;

    protected:
        // The default name and the file kind the save dialog proposes.
        virtual void GetSaveDialogProposal(ovak::VString& outName, ovak::VString& outKind) const = 0;

    protected:
        ovak::VString fileName;
    };

    VQROutput_File(VQRDocument* inDocument, const ovak::VString& inFileName)
        : fDocument(inDocument), fFileName(inFileName)
    {}
    ~VQROutput_File() override;
    VQROutput_File(const VQROutput_File&) = delete;
    VQROutput_File& operator=(const VQROutput_File&) = delete;

    bool NeedsProgressBarDuringGeneration() override { return false; }

protected:
    // Creates the file (replacing one already there); false, the document's
    // running mark cleared, when it cannot be opened.
    bool OpenOutputStream();
    void CloseOutputStream();
    void WriteBytes(const std::string& inBytes);

    VQRDocument* fDocument;
    ovak::VString fFileName;
    std::FILE* fStream = nullptr;
};

// One line per header or row, cells separated by the field delimiter,
// lines ended by the record delimiter, in UTF-8.
class VQROutput_TextFile : public VQROutput_File {
public:
    class Settings : public VQROutput_File::Settings {
    public:
        Settings(uint8_t inFieldDelimiter = 0, uint8_t inRecordDelimiter = 0)
            : fieldDelimiter(inFieldDelimiter), recordDelimiter(inRecordDelimiter)
        {}
        int32_t GetMenuCommand() const override { return kQROutputTextFile; }
        int32_t GetOutputType() const override { return 2; }
        // One byte record delimiter, then one byte field delimiter.
        [[nodiscard]] int32_t DoWrite(CIFF_File& ioFile) const override;
        [[nodiscard]] int32_t DoRead(CIFF_File& ioFile) override;
        VQROutput::Settings* Clone() const override { return new Settings(*this); }
        VQROutput* RetainNewOutputObject(VQRDocument* inDocument) override;
        void GetSaveDialogProposal(ovak::VString& outName, ovak::VString& outKind) const override;

        uint8_t fieldDelimiter;
        uint8_t recordDelimiter;
    };

    VQROutput_TextFile(VQRDocument* inDocument, Settings* inSettings);

    bool StartDocument() override;
    void EndDocument() override;
    void StartHeader() override { fCellWritten = false; }
    void AddHeaderCol(const ovak::VValueSingle* inValue, VQRDocument_Column* inColumn, int16_t inRow, uint8_t inFirst,
                      uint8_t inLast) override;
    void EndHeader() override;
    void StartRow(int16_t /*inRowKind*/) override { fCellWritten = false; }
    void AddRowCol(VQRValueList& inValues, VQRDocument_Column* inColumn, int16_t inRowKind,
                   uint8_t inHideRepeated) override;
    void EndRow() override;

private:
    void _WriteCell(const ovak::VString& inText);

    Settings* fSettings;
    int32_t fRowsWritten = 0;
    bool fCellWritten = false;
};

// An HTML page made from a template whose comment tags mark the header
// row, the rows, the cells of each and what goes into a cell; written in
// UTF-8 when the document ends.
class VQROutput_HtmlFile : public VQROutput_File {
public:
    class Settings : public VQROutput_File::Settings {
    public:
        // The template starts as the default page of the resources.
        Settings();
        int32_t GetMenuCommand() const override { return kQROutputHtmlFile; }
        int32_t GetOutputType() const override { return 3; }
        [[nodiscard]] int32_t DoWrite(CIFF_File& ioFile) const override;
        [[nodiscard]] int32_t DoRead(CIFF_File& ioFile) override;
        VQROutput::Settings* Clone() const override { return new Settings(*this); }

        // An empty text brings the default page back.
        void SetHTMLTemplate(const ovak::VString& inTemplate);
        const ovak::VString& GetHTMLTemplate() const { return htmlTemplate; }
        void ReadTemplateResource();
        VQROutput* RetainNewOutputObject(VQRDocument* inDocument) override;
        void GetSaveDialogProposal(ovak::VString& outName, ovak::VString& outKind) const override;

    private:
        ovak::VString htmlTemplate;
    };

    VQROutput_HtmlFile(VQRDocument* inDocument, const Settings* inSettings);
    ~VQROutput_HtmlFile() override;

    bool StartDocument() override;
    void EndDocument() override;
    void StartHeader() override { fLine.Clear(); }
    void AddHeaderCol(const ovak::VValueSingle* inValue, VQRDocument_Column* inColumn, int16_t inRow, uint8_t inFirst,
                      uint8_t inLast) override;
    void EndHeader() override;
    void StartRow(int16_t inRowKind) override;
    void AddRowCol(VQRValueList& inValues, VQRDocument_Column* inColumn, int16_t inRowKind,
                   uint8_t inHideRepeated) override;
    void EndRow() override;

    // The text with its markup characters, controls and non-ASCII units
    // written as entities, a carriage return as a line break.
    static void OutputHTMLString(const ovak::VString& inText, ovak::VString& outText);
    // The template of a cell with the text, colours, face and font put in.
    ovak::VString SetDataField(const ovak::VString& inText, const ovak::VString& inCell,
                               const VQRFontInfo& inFont) const;

private:
    // The page with its header and footer texts, split where the rows go
    // (false, and the whole page before, when it has no row block).
    bool _ComposePage(std::string& outBefore, std::string& outAfter) const;
    // Writes the rows kept so far once they are many, or with inLast.
    void _FlushRows(bool inLast);

    ovak::VString fTemplate;
    ovak::VString fRowTemplate;
    ovak::VString fHeaderTemplate;
    struct RowPlan;

    ovak::VString fLine;
    ovak::VString fHeaderText;
    std::unique_ptr<RowPlan> fRowPlan;
    int32_t fRowsStarted = 0;
    bool fRowHasContent = false;
};
