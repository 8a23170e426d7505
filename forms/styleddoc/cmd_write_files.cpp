// The commands that make styled documents and move them in and out of
// files and variables: new (1317: empty, from a text or a BLOB, or a copy
// of a range), open (1318: a native file or an older document), save
// (1337) and export (1319) in the formats 1 (MIME web archive), 2 (HTML
// page), 3 (the text form), 4 (native) and 7 (DOCX with field codes).
// Files are written whole through a temporary file, so a failed write
// leaves the old file as it was; nothing is written into a folder that
// does not exist.
#include <cstdint>
#include <cstdio>
#include <string>

#include "Sources/CoreRuntime/VStyledTextServices.h"
#include "Sources/CoreRuntime/params/VFormParams.h"
#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "database/V8ZDatabase.h"
#include "forms/styleddoc/detail/CTokens2WordField.h"
#include "forms/styleddoc/detail/cmd_write.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONValue.h"
#include "platform/gui/VWriteComponent.h"
#include "platform/text/VDocExport.h"
#include "platform/text/VDocNativeFormat.h"
#include "platform/text/VDocText.h"
#include "platform/core/VMemoryBuffer.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"
#include "values/context/VFormContext.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace {

// The export formats.
enum eWriteFormat : int32_t {
    kWriteFormat_MHTML = 1,
    kWriteFormat_HTML = 2,
    kWriteFormat_Text = 3,
    kWriteFormat_Native = 4,
    // This format and the next pass the range check and are found by extension, yet
    // WriteExportInternal refuses both before it touches the target or writes anything.
    kWriteFormat_PDF = 5,
    kWriteFormat_XPS = 6,
    kWriteFormat_DOCX = 7,
    // Lies outside the 1 to 7 that a format parameter may hold, so it can only come from an
    // extension that the table lacks.
    kWriteFormat_Unknown = 100,
};

constexpr VError VE_WRITE_FILE_NAMES_NOTHING = MakeError(kCOMPONENT_TOOLBOX, 614);
constexpr VError VE_WRITE_FOLDER_MISSING = MakeError(kCOMPONENT_TOOLBOX, 650);
// What a document file read into memory may weigh at most.
constexpr int64_t kWriteMaxImportBytes =
    int64_t(VDocNativeFormat::kMaxTotalBytes + VDocNativeFormat::kMaxDocumentBytes);

// Pushes one error with two named strings attached. Forget gives up the local reference, so the
// pushed error is not released when the pointer goes out of scope.
void wrfiles_Raise(VError inCode, const char* inKey1, const VString& inValue1, const char* inKey2,
                   const VString& inValue2)
{
    VRefPtr<VErrorBase> error(new VErrorBase(inCode), false);
    error->SetString(inKey1, inValue1);
    error->SetString(inKey2, inValue2);
    _PushRetainedError(error.Forget());
}

// The text form has no entry here, so a path alone never selects it. The older extensions "dc7"
// and "dct" are missing too: opening tests them separately, and a save without a format parameter
// refuses them.
int32_t WriteGetFormatFromFileExtension(const VString& inExtension)
{
    struct Known {
        const char* fExtension;
        int32_t fFormat;
    };
    static constexpr Known kKnown[] = {
        {"mhtml", kWriteFormat_MHTML}, {"mht", kWriteFormat_MHTML},  {"html", kWriteFormat_HTML},
        {"htm", kWriteFormat_HTML},    {"dcx", kWriteFormat_Native}, {"pdf", kWriteFormat_PDF},
        {"xps", kWriteFormat_XPS},     {"docx", kWriteFormat_DOCX},
    };
    for (const Known& known : kKnown)
        if (inExtension.EqualToString(VString(known.fExtension), false))
            return known.fFormat;
    return kWriteFormat_Unknown;
}

bool wrfiles_IsOlderExtension(const VString& inExtension)
{
    return inExtension.EqualToString(VString("dc7"), false) || inExtension.EqualToString(VString("dct"), false);
}

// The database a new document belongs to: the command's form's, else the
// calling code's.
VObject* wrfiles_Database(runtime8zLink* inLink)
{
    if (VFormContext* form = GetCommandFormContext(inLink))
        if (form->GetDatabase() != nullptr)
            return form->GetDatabase();
    // Reached without a form and also with a form that has no database.
    return tableparams::Database(inLink);
}

// A new document object (count 1) of the component, empty or holding a
// copy of inContent; null without the component.
VJSONObject* wrfiles_NewDocumentObject(runtime8zLink* inLink, const VDocText* inContent)
{
    VRefPtr<VWriteComponent> component(VWriteComponent::RetainComponent(VWriteComponent::kKind), false);
    if (!component)
        return nullptr;
    return component->NewDocumentObject(inContent, wrfiles_Database(inLink));
}

// The content of a read document goes into the target document.
void wrfiles_Fill(IWriteIntf& ioTarget, VDocText* inRead)
{
    // A failed read arrives here as null and leaves the target as it was, so callers can pass on
    // the result of a read unchecked.
    if (inRead == nullptr || ioTarget.GetDocument() == nullptr)
        return;
    // A swap, not a copy: inRead holds the target's former content afterwards. Pass only a
    // document that nothing else uses, as the callers here do with the one they have just read.
    ioTarget.GetDocument()->SwapContents(*inRead);
}

// An older document or template: the text form in UTF-8. Anything else is
// not a document ("wri1" 106).
bool wrfiles_ImportOlder(IWriteIntf& ioTarget, const void* inBytes, size_t inSize)
{
    VRefPtr<VDocText> read;
    // This limit is lower than the one ImportFromParam puts on a file, which adds the archive
    // total to it. A file between the two is loaded and then refused here, with the same error as
    // empty or unreadable bytes.
    if (inSize > 0 && inSize <= size_t(VDocNativeFormat::kMaxDocumentBytes)) {
        // Hides what the parser raises, so that the caller sees just the one error below. That
        // error must stay outside this block or it would be dropped as well.
        StErrorDrop drop;
        // The copy supplies the terminating zero that c_str() needs; the incoming bytes need not
        // end with one.
        const std::string text(static_cast<const char*>(inBytes), inSize);
        read.Adopt(VDocExport::FromText(VString(text.c_str())));
    }
    if (!read) {
        (void)vThrowError(VE_WRITE_CANNOT_OPEN);
        return false;
    }
    wrfiles_Fill(ioTarget, read.Get());
    return true;
}

// A text: the text form of a document, else span text, else plain text.
void wrfiles_ImportText(IWriteIntf& ioTarget, const VString& inText)
{
    VRefPtr<VDocText> read;
    {
        // Most texts are no document form, and that is not an error here: the attempt's errors are
        // dropped and the text goes on to the fallbacks.
        StErrorDrop drop;
        read.Adopt(VDocExport::FromText(inText));
    }
    if (!read) {
        read.Adopt(new VDocText());
        read->EnsureParagraph();
        VStyledText styled;
        // Only one parser is tried. A text that looks like RTF but fails to parse is not tried as
        // span text; it goes in literally as plain text, markup included.
        if (VStyledText::IsRTF(inText) ? VStyledText::ParseRTF(inText, styled) : VStyledText::ParseSpan(inText, styled))
            read->ReplaceStyledText(0, read->GetLength(), styled);
        else
            read->ReplaceText(0, read->GetLength(), inText);
    }
    wrfiles_Fill(ioTarget, read.Get());
}

// The file a path parameter names (it need not exist); null with "ovak"
// 614 raised when the text names none.
VFile* wrfiles_FileParam(runtime8zLink* inLink, int inNumber, bool inRaiseTwice)
{
    VFile* file = nullptr;
    (void)RetainVFileParam(inLink, inNumber, false, file);
    // The file goes out with its reference, which the caller must take over; both callers do so
    // with an adopting VRefPtr.
    if (file != nullptr && !file->GetPath().GetPath().IsEmpty())
        return file;
    // A file object with an empty path counts as no file. It is not returned, so its reference has
    // to be given back here.
    if (file != nullptr)
        file->Release();
    VString text;
    (void)GetStringParam(inLink, inNumber, text);
    // The error carries both the last part of the text as a file name and the whole text, since
    // there is no usable file to take them from.
    VString name;
    VFilePath(text).GetFileName(name, true);
    // Save asks for the plain error first and then the detailed one; open gets the detailed one
    // alone.
    if (inRaiseTwice)
        (void)vThrowError(VE_WRITE_FILE_NAMES_NOTHING);
    wrfiles_Raise(VE_WRITE_FILE_NAMES_NOTHING, "newname", name, "path", text);
    return nullptr;
}

// Fills ioTarget from a file or from a value and tells whether that worked. On false the target
// keeps its content, which is why WriteImportInternal can ignore the result and still return an
// empty document.
bool ImportFromParam(runtime8zLink* inLink, int inNumber, IWriteIntf& ioTarget, bool inFromFile)
{
    if (inFromFile) {
        VRefPtr<VFile> file(wrfiles_FileParam(inLink, inNumber, false), false);
        if (!file)
            return false;
        VString extension;
        (void)file->GetPath().GetExtension(extension);
        // For a file the extension alone picks the reader; the content is not probed as it is for
        // a BLOB. A native document under another extension is therefore not opened as native.
        if (WriteGetFormatFromFileExtension(extension) == kWriteFormat_Native) {
            VError error = VE_OK;
            VRefPtr<VDocText> read(VDocNativeFormat::ReadFile(file->GetPath(), error), false);
            wrfiles_Fill(ioTarget, read.Get());
            return read.Get() != nullptr;
        }
        if (wrfiles_IsOlderExtension(extension)) {
            // The size is asked for before the content is loaded, so an oversized file is refused
            // without taking memory for it.
            int64_t size = 0;
            if (file->GetSize(size) != VE_OK)
                return false;
            if (size > kWriteMaxImportBytes) {
                (void)vThrowError(VE_WRITE_CANNOT_OPEN);
                return false;
            }
            VMemoryBuffer<> bytes;
            if (file->GetContent(bytes) != VE_OK)
                return false;
            return wrfiles_ImportOlder(ioTarget, bytes.GetDataPtr(), size_t(bytes.GetDataSize()));
        }
        (void)vThrowError(VE_WRITE_CANNOT_OPEN);
        return false;
    }
    // A value is told apart by its declared kind: the text kinds can fall back to plain text,
    // while a BLOB must be a native or an older document.
    const uint8_t kind = GetParamKind(inLink, inNumber);
    if (kind == CV_Alpha || kind == CV_Text || kind == CV_StrUnicode || kind == CV_StrVar) {
        VString text;
        if (!GetStringParam(inLink, inNumber, text))
            return false;
        wrfiles_ImportText(ioTarget, text);
        return true;
    }
    if (kind == CV_Blob) {
        VMemoryBuffer<> bytes;
        // An empty BLOB ends here without an error being raised by this function, and the new
        // document stays empty.
        if (!GetBlobParam(inLink, inNumber, bytes) || bytes.GetDataSize() == 0)
            return false;
        VError error = VE_DOC_NOT_NATIVE_FORMAT;
        VRefPtr<VDocText> read;
        {
            // The native attempt's own errors give way to what follows.
            StErrorDrop drop;
            read.Adopt(VDocNativeFormat::Read(bytes.GetDataPtr(), size_t(bytes.GetDataSize()), error));
        }
        if (read) {
            wrfiles_Fill(ioTarget, read.Get());
            return true;
        }
        // Both tests must agree that the bytes are not native before they are read as text. If the
        // reader fails for another reason, or the bytes look native, the error below is raised
        // instead of importing an archive as text.
        if (error == VE_DOC_NOT_NATIVE_FORMAT &&
            !VDocNativeFormat::LooksNative(bytes.GetDataPtr(), bytes.GetDataSize()))
            return wrfiles_ImportOlder(ioTarget, bytes.GetDataPtr(), size_t(bytes.GetDataSize()));
        // A damaged archive is no older document either.
        (void)vThrowError(VE_WRITE_CANNOT_OPEN);
        return false;
    }
    RaiseLanguageError(59);
    return false;
}

void WriteImportInternal(runtime8zLink* inLink, bool inFromFile)
{
    VRefPtr<VJSONObject> object(wrfiles_NewDocumentObject(inLink, nullptr), false);
    // The interface is not retained here, so object must stay alive for as long as intf is used.
    IWriteIntf* intf = IWriteIntf::FromObject(object.Get());
    if (intf == nullptr) {
        returnJSONObject(inLink, nullptr);
        return;
    }
    // Without a parameter nothing is imported and nothing is raised: the command simply gives an
    // empty document.
    if (inLink->fParameterCount >= 1)
        (void)ImportFromParam(inLink, 1, *intf, inFromFile);
    // The new document, whatever the import gave.
    returnJSONObject(inLink, object.Get());
}

void do_WriteNew(runtime8zLink* inLink)
{
    // Only an object as first parameter means a copy of a range; no parameter, a text, a BLOB or
    // any other kind goes through the import, which raises 59 for kinds it can't read.
    if (inLink->fParameterCount < 1 || GetParamKind(inLink, 1) != CV_Object) {
        WriteImportInternal(inLink, false);
        return;
    }
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    if (!target) {
        returnJSONObject(inLink, nullptr);
        return;
    }
    if (target->IsRefusedTarget()) {
        RaiseLanguageError(59);
        returnJSONObject(inLink, nullptr);
        return;
    }
    int32_t start = 0;
    int32_t end = 0;
    // The bounds are those of the target itself, so the new document gets just the part that the
    // target covers.
    target->GetBounds(start, end);
    VRefPtr<VDocText> copy;
    {
        // The block ends the scope on the source as soon as the copy exists; the new document is
        // then built from the copy alone.
        IDocText* text = nullptr;
        stWriteGetDocumentInterface scope(target.Get(), text, true, true);
        if (text == nullptr) {
            (void)vThrowError(VE_WRITE_NOT_A_DOCUMENT);
            returnJSONObject(inLink, nullptr);
            return;
        }
        text->RangeToInternal(start, end);
        copy.Adopt(text->CopyRange(start, end));
    }
    VRefPtr<VJSONObject> object;
    // Without a copy no object is made, and the command returns null, not an empty document.
    if (copy)
        object.Adopt(wrfiles_NewDocumentObject(inLink, copy.Get()));
    returnJSONObject(inLink, object.Get());
}

void do_WriteOpen(runtime8zLink* inLink) { WriteImportInternal(inLink, true); }

// The title the exports give their page and package: none kept yet.
VString wrfiles_Title(const VDocText&) { return VString(); }

// A path with a text appended.
VFilePath wrfiles_Appended(const VFilePath& inPath, const char* inText)
{
    // Appends to the whole path and replaces nothing: "report.txt" with ".htm" becomes
    // "report.txt.htm".
    VString text = inPath.GetPath();
    text += inText;
    return VFilePath(text);
}

// Writes bytes into a file whole: through a temporary file beside it,
// renamed over the target, so a failure leaves the old file.
bool wrfiles_WriteFile(const VFilePath& inPath, const std::string& inBytes)
{
    // The temporary name extends the target's own path, so both lie in the same folder and the
    // rename does not have to cross file systems, where it would fail.
    const VFilePath temporary = wrfiles_Appended(inPath, ".tmp-8z-write");
    VFile file(temporary);
    // A write that breaks off may leave part of a file, so the temporary is deleted; the target
    // has not been touched yet.
    if (file.SetContent(inBytes.data(), VSize(inBytes.size())) != VE_OK) {
        (void)file.Delete();
        return false;
    }
    if (std::rename(temporary.GetPath().ToStdString().c_str(), inPath.GetPath().ToStdString().c_str()) != 0) {
        (void)file.Delete();
        (void)vThrowError(VE_WRITE_BAD_EXPORT);
        return false;
    }
    return true;
}

// Serves both save and export. Parameter 1 is the target, 2 the file or the variable, 3 the format
// and 4 the option. Format, path and option are checked before the document is fetched, and the
// output is built whole in memory before the file or variable changes, so an early return leaves
// both as they were.
void WriteExportInternal(runtime8zLink* inLink, bool inToFile)
{
    const int count = inLink->fParameterCount;
    // Holds for an export to a variable without a format parameter. A save without one replaces it
    // by what the extension says.
    int32_t format = kWriteFormat_Native;
    if (count >= 3) {
        format = GetLongParam(inLink, 3);
        if (format < kWriteFormat_MHTML || format > kWriteFormat_DOCX) {
            RaiseLanguageError(59);
            return;
        }
        // The text form goes to a variable only; HTML is the reverse and is refused below when
        // there is no file.
        if (inToFile && format == kWriteFormat_Text) {
            (void)vThrowError(VE_WRITE_BAD_EXPORT);
            return;
        }
    }
    VFilePath path;
    if (inToFile) {
        VRefPtr<VFile> file(wrfiles_FileParam(inLink, 2, true), false);
        if (!file)
            return;
        path = file->GetPath();
        VFilePath folderPath;
        // Checked before any conversion work. The folder is not created, and the error names it by
        // its last part and by its full path.
        if (!path.GetParent(folderPath) || !VFolder(folderPath).Exists()) {
            VString folderName;
            folderPath.GetFolderName(folderName);
            (void)vThrowError(VE_WRITE_FOLDER_MISSING);
            wrfiles_Raise(VE_WRITE_FOLDER_MISSING, "name", folderName, "path", folderPath.GetPath());
            return;
        }
        VString extension;
        (void)path.GetExtension(extension);
        if (count > 2) {
            // The format's extension is added when the path has another.
            const char* wanted = nullptr;
            // Both extensions of the format are accepted as they stand, so "a.mhtml" stays, while
            // "a.html" saved as a web archive becomes "a.html.mht".
            if (format == kWriteFormat_MHTML && WriteGetFormatFromFileExtension(extension) != kWriteFormat_MHTML)
                wanted = "mht";
            else if (format == kWriteFormat_HTML && WriteGetFormatFromFileExtension(extension) != kWriteFormat_HTML)
                wanted = "htm";
            else if (format == kWriteFormat_Native && !extension.EqualToString(VString("dcx"), false))
                wanted = "dcx";
            else if (format == kWriteFormat_DOCX && !extension.EqualToString(VString("docx"), false))
                wanted = "docx";
            if (wanted != nullptr)
                path = wrfiles_Appended(path, (std::string(".") + wanted).c_str());
        } else {
            // Without a format parameter the extension decides: "a.docx" gives DOCX, "a" becomes
            // "a.dcx" in the native format, "a.txt" is refused, and "a.pdf" is recognised here but
            // refused further down.
            format = WriteGetFormatFromFileExtension(extension);
            if (format == kWriteFormat_Unknown) {
                if (!extension.IsEmpty()) {
                    (void)vThrowError(VE_WRITE_BAD_EXPORT);
                    return;
                }
                path = wrfiles_Appended(path, ".dcx");
                format = kWriteFormat_Native;
            }
        }
    } else if (format == kWriteFormat_HTML) {
        (void)vThrowError(VE_WRITE_BAD_EXPORT);
        return;
    }
    // Placed after the extension has been looked at, so it catches these formats whether they came
    // from the parameter or from the path.
    if (format == kWriteFormat_PDF || format == kWriteFormat_XPS) {
        (void)vThrowError(VE_WRITE_BAD_EXPORT);
        return;
    }
    uint32_t flags = 0;
    VString optionText;
    if (count == 4) {
        const uint8_t kind = GetParamKind(inLink, 4);
        const bool text = kind == CV_Alpha || kind == CV_Text || kind == CV_StrUnicode || kind == CV_StrVar;
        // A text as option is valid for the web archive alone. For the other formats it is
        // reported as a wrong kind, where a number is expected.
        if (format == kWriteFormat_MHTML && text) {
            (void)GetStringParam(inLink, 4, optionText);
        } else if (text) {
            (void)ReportDataSourceError(inLink->fBlock, kDS_WrongKind, CV_Long);
            return;
        } else {
            const int32_t option = GetLongParam(inLink, 4);
            if (option != 0 && option != 1) {
                (void)vThrowError(VE_WRITE_BAD_EXPORT);
                return;
            }
            flags = option == 1 ? 4 : 0;
        }
    }
    VRefPtr<IWriteIntf> intf(_WRRetainObjectInterface(inLink, 1), false);
    if (!intf)
        return;
    // Declared outside the block because the conversion below still needs the document after the
    // scope has ended.
    VRefPtr<VDocText> doc;
    {
        IDocText* text = nullptr;
        stWriteGetDocumentInterface scope(intf.Get(), text, true, true);
        if (text == nullptr) {
            (void)vThrowError(VE_WRITE_NOT_A_DOCUMENT);
            return;
        }
        // A range exports what it covers.
        if (intf->IsRange()) {
            int32_t start = 0;
            int32_t end = 0;
            intf->GetBounds(start, end);
            doc.Adopt(text->CopyRange(start, end));
        } else {
            doc = text->GetDocument();
        }
    }
    if (!doc)
        return;
    VDBLanguageContext* context = WriteGetDBLanguageContext(inLink, intf.Get());
    // Expressions are computed only through the formula command filter.
    const VRefEvaluator evaluator = WriteMakeEvaluator(context);
    const VDocExport::FieldConverter fields = [context](const VString& inSource, VString& outInstruction) {
        // The conversion rewrites its argument in place, so the source is copied first and
        // inSource stays unchanged.
        outInstruction = inSource;
        return IDSTR_Convert8ZExpStringToWordFieldString(outInstruction, context);
    };
    // Without a language context the exporters get null in place of an evaluator. The pointer
    // refers to the local above, which must outlive the switch.
    const VRefEvaluator* evaluate = context != nullptr ? &evaluator : nullptr;
    const VString title = wrfiles_Title(*doc);
    std::string bytes;
    VString text;
    // Only the native and DOCX writers report a failure; the other formats leave this true.
    bool done = true;
    switch (format) {
        case kWriteFormat_MHTML:
            bytes = VDocExport::ToMHTML(*doc, evaluate, title);
            break;
        case kWriteFormat_HTML:
            bytes = VDocExport::ToHTML(*doc, evaluate, title);
            break;
        case kWriteFormat_Text:
            text = VDocExport::ToText(*doc);
            break;
        case kWriteFormat_Native:
            done = VDocNativeFormat::Write(*doc, bytes) == VE_OK;
            break;
        // Only DOCX arrives here: PDF and XPS were refused above, and an unknown extension has
        // either been refused or turned into the native format.
        default:
            done = VDocExport::ToDOCX(*doc, evaluate, &fields, title, bytes) == VE_OK;
            break;
    }
    // The option (a text for the web archive, else 0 or 1) is checked
    // above; none of the exports here changes with it.
    (void)flags;
    (void)optionText;
    // Must come before any output, so that a failed conversion replaces neither the old file nor
    // the variable's value.
    if (!done)
        return;
    if (inToFile) {
        (void)wrfiles_WriteFile(path, bytes);
        return;
    }
    // Each format has its own kind of result: the text form and the web archive are returned as
    // text, native and DOCX as a BLOB. If those bytes are empty, the variable is not set.
    if (format == kWriteFormat_Text) {
        SetStringParam(inLink, 2, text);
    } else if (format == kWriteFormat_MHTML) {
        SetStringParam(inLink, 2, VString(bytes.c_str()));
    } else if (!bytes.empty()) {
        (void)SetBlobParam(inLink, 2, bytes.data(), int64_t(bytes.size()));
    }
}

void do_WriteSave(runtime8zLink* inLink) { WriteExportInternal(inLink, true); }

void do_WriteExport(runtime8zLink* inLink) { WriteExportInternal(inLink, false); }

}   // namespace

// The handlers are local to this source file, so this table is the only way the language reaches
// them. Open and save are the file variants of new and export, sharing their code through a flag.
void wrcmd_InstallFileCommands()
{
    // Each number here has its line in gram.8zsyntax.
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_DocumentAreaNew, &do_WriteNew},
        {kCmd_DocumentAreaOpen, &do_WriteOpen},
        {kCmd_DocumentAreaExport, &do_WriteExport},
        {kCmd_DocumentAreaSave, &do_WriteSave},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak
