// Output settings of quick reports and their Outp chunk.
#include "quickreport/detail/VQROutputSettings.h"

#include <memory>

#include "formeditor/iff/CIFF_File.h"
#include "values/VLocalizedStrings.h"
#include "quickreport/detail/QRChunkIO.h"

// Stores a report's output settings as one chunk and rebuilds them from it. Write puts the menu
// command first, then the virtual DoWrite adds the data of the kind; BuildAndReadSettings reads
// that command back to pick the class whose DoRead can parse the rest. Each DoRead must therefore
// take its fields in the order its DoWrite put them. File names are not written, so settings read
// back have none.
int32_t VQROutput::Settings::Write(CIFF_File& ioFile) const
{
    // The length of the data depends on the kind, so the size stays open until PutCkEnd closes the
    // chunk.
    int32_t err = ioFile.PutCkHdr(IFF_MakeID("Outp"), kIFFSizeUnknown);
    if (err == kIFFOkay)
        err = ioFile.IFFWriteLong(GetMenuCommand());
    if (err == kIFFOkay)
        err = DoWrite(ioFile);
    if (err == kIFFOkay)
        err = ioFile.PutCkEnd();
    return err;
}

// The caller must already be inside the chunk, and owns the returned object.
VQROutput::Settings* VQROutput::BuildAndReadSettings(CIFF_File& ioFile)
{
    int32_t command = 0;
    if (qr_detail::ReadLong(ioFile, command) != kIFFOkay)
        return nullptr;
    std::unique_ptr<Settings> settings;
    switch (command) {
        case kQROutputPrinter:
            settings = std::make_unique<VQROutput_Printer::Settings>();
            break;
        case kQROutputTextFile:
            settings = std::make_unique<VQROutput_TextFile::Settings>();
            break;
        case kQROutputSpreadsheet:
            settings = std::make_unique<VQROutput_Gridora::Settings>();
            break;
        case kQROutputHtmlFile:
            settings = std::make_unique<VQROutput_HtmlFile::Settings>();
            break;
        default:
            return nullptr;
    }
    // A failed read destroys the half-filled settings through the unique_ptr.
    if (settings->DoRead(ioFile) != kIFFOkay)
        return nullptr;
    return settings.release();
}

// The record delimiter goes first, the reverse of the constructor's parameters: Settings(9, 13)
// writes 13, then 9.
int32_t VQROutput_TextFile::Settings::DoWrite(CIFF_File& ioFile) const
{
    int32_t err = ioFile.IFFWriteByte(recordDelimiter);
    if (err == kIFFOkay)
        err = ioFile.IFFWriteByte(fieldDelimiter);
    return err;
}

int32_t VQROutput_TextFile::Settings::DoRead(CIFF_File& ioFile)
{
    int32_t err = qr_detail::ReadByte(ioFile, recordDelimiter);
    if (err == kIFFOkay)
        err = qr_detail::ReadByte(ioFile, fieldDelimiter);
    return err;
}

VQROutput_HtmlFile::Settings::Settings() { ReadTemplateResource(); }

void VQROutput_HtmlFile::Settings::ReadTemplateResource() { Localize8ZString("NQRDefaultHtml", htmlTemplate); }

void VQROutput_HtmlFile::Settings::SetHTMLTemplate(const ovak::VString& inTemplate)
{
    if (inTemplate.IsEmpty())
        ReadTemplateResource();
    else
        htmlTemplate = inTemplate;
}

int32_t VQROutput_HtmlFile::Settings::DoWrite(CIFF_File& ioFile) const { return ioFile.IFFWriteString(htmlTemplate); }

// Replaces the default template that the constructor loaded.
int32_t VQROutput_HtmlFile::Settings::DoRead(CIFF_File& ioFile) { return ioFile.IFFReadString(htmlTemplate); }
