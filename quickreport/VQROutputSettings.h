// Where a quick report goes and how: the settings of each output kind, kept
// by the document and stored in its file as the Outp chunk (the menu command
// of the kind, then the kind's own data). The printer and spreadsheet
// settings keep only their command and the no-print-dialog flag; the text and
// HTML file settings keep the file name, the delimiters and the template.
// Thread rule: owned by one document, used by its process.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"

class CIFF_File;
class VQRDocument;

// Menu commands of the output kinds, also their codes in the file.
enum : int32_t {
    kQROutputPrinter = 2500,
    kQROutputTextFile = 2501,
    kQROutputSpreadsheet = 2503,
    kQROutputHtmlFile = 2504,
};

class VQROutput {
public:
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

        // The Outp chunk: the menu command, then DoWrite's data.
        [[nodiscard]] int32_t Write(CIFF_File& ioFile) const;
    };

    // The settings of the menu command read from the current chunk, with
    // their data; null for an unknown command or a failed read.
    static Settings* BuildAndReadSettings(CIFF_File& ioFile);
};

class VQROutput_Printer {
public:
    class Settings : public VQROutput::Settings {
    public:
        int32_t GetMenuCommand() const override { return kQROutputPrinter; }
        int32_t GetOutputType() const override { return 0; }
        bool CanDoPageSetup() const override { return true; }
        bool CanEditHeader() const override { return true; }
        VQROutput::Settings* Clone() const override { return new Settings(*this); }
        // The print dialog is left out of a run (set by the commands, not
        // stored).
        bool noPrintDialog = false;
    };
};

class VQROutput_Gridora {
public:
    class Settings : public VQROutput::Settings {
    public:
        int32_t GetMenuCommand() const override { return kQROutputSpreadsheet; }
        int32_t GetOutputType() const override { return 4; }
        VQROutput::Settings* Clone() const override { return new Settings(*this); }
        // The caller's target text, not owned; none once read from a file.
        const ovak::VString* target = nullptr;
    };
};

class VQROutput_File {
public:
    class Settings : public VQROutput::Settings {
    public:
        void SetFileName(const ovak::VString& inName) { fileName = inName; }
        const ovak::VString& GetFileName() const { return fileName; }

    protected:
        ovak::VString fileName;
    };
};

class VQROutput_TextFile {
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

        uint8_t fieldDelimiter;
        uint8_t recordDelimiter;
    };
};

class VQROutput_HtmlFile {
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

    private:
        ovak::VString htmlTemplate;
    };
};
