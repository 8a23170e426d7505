// The SAX writer and its commands: a document created with the document
// commands is written one piece at a time (declaration, DOCTYPE, elements
// with attributes, data, CDATA, comments, processing instructions), each
// command appending to the file at once, and ended when the document closes.
// What is written is always well formed: CDATA holding "]]>" is split into
// two sections, and comments or instructions that would end early, and
// attribute names that are no XML names, are refused.
#include <cstring>

#include "Sources/CoreRuntime/V8ZFileManager.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VFileDesc.h"
#include "platform/xml/VXMLDom.h"
#include "soap/VXMLMgr.h"
#include "soap/detail/VXMLSax.h"
#include "soap/detail/XMLCommandsSupport.h"
#include "platform/core/VRefPtr.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParams.h"
#include "values/datasources/VDataSourceProxy.h"
#include "values/datasources/VDataSources.h"

namespace ovak {

// Time is tested first because a document reference can come as a time or as a number, and both
// give the same 32-bit value. An absent parameter gives 0, for instance number 2 when the command
// got one parameter.
int32_t GetXMLDocumentReference(runtime8zLink* inLink, int inNumber)
{
    if (inLink == nullptr || inNumber < 1 || inNumber > inLink->fParameterCount)
        return 0;
    if (GetParamKind(inLink, inNumber) == CV_Time)
        return GetTimeParam(inLink, inNumber);
    return GetLongParam(inLink, inNumber);
}

// The number is looked up afresh in the calling process's table at each call, so callers get the
// document that stands under it now. Null means no link, no table or no such document.
VFileDesc* GetXMLOpenDocument(runtime8zLink* inLink, int32_t inReference)
{
    V8ZFileManager* manager = inLink != nullptr ? V8ZFileManager::Of(inLink) : nullptr;
    return manager != nullptr ? manager->GetFileByID(inReference) : nullptr;
}

// Holds only when the number still leads to the same descriptor with the same path. The remembered
// descriptor is compared by address and never dereferenced, as it may be gone by now; the path
// tells apart a later document whose descriptor landed at the same address.
bool IsSameXMLOpenDocument(const V8ZFileManager* inFiles, int32_t inReference, const VFileDesc* inFile,
                           const VString& inPath)
{
    const VFileDesc* now = inFiles != nullptr ? inFiles->GetFileByID(inReference) : nullptr;
    return now != nullptr && now == inFile && now->GetPath().GetPath().EqualToString(inPath, true);
}

// Only a yes is remembered, with the table and its change stamp. After a yes at stamp 7, a call at
// stamp 7 returns at once, while stamp 8 makes it compare again. Number, file and path are not
// part of what is remembered, so one check object must serve one document only.
bool XMLOpenDocumentCheck::IsSame(const V8ZFileManager* inFiles, int32_t inReference, const VFileDesc* inFile,
                                  const VString& inPath)
{
    if (inFiles != nullptr && inFiles == fFiles && inFiles->GetChangeStamp() == fStamp)
        return true;   // the table has not changed since the last yes
    if (!IsSameXMLOpenDocument(inFiles, inReference, inFile, inPath))
        return false;
    // A null table has already failed the comparison above, so it can be dereferenced here.
    fFiles = inFiles;
    fStamp = inFiles->GetChangeStamp();
    return true;
}

// ---------------------------------------------------------------------------
// The writer

void MyXMLFormatTarget::writeChars(const XMLByte* const inBytes, const XMLSize_t inCount, xc::XMLFormatter* const)
{
    // The formatter's encoded bytes arrive here. Text thus passes through Write, the formatter,
    // this target and RawWrite before it reaches the file.
    fWriter->RawWrite(inBytes, size_t(inCount));
}

// The target holds the writer's address and the formatter holds the target's, so a writer must
// stay where it was built as long as its formatter is in use.
XML8ZSaxWriter::XML8ZSaxWriter(int32_t inDocRef, const VXMLSettings& inSettings)
    : fSettings(inSettings), fDocRef(inDocRef), fTarget(this)
{
    fFormatter = XMLCreateFormatter(fSettings.fEncoding, &fTarget);
    // With no formatter for the encoding the writer still exists, but it starts out failed and
    // Write puts nothing in the file.
    fOK = fFormatter != nullptr;
}

XML8ZSaxWriter::~XML8ZSaxWriter() = default;

// Called with the link when a command begins and with null when it ends. Both drop the file found
// before, so a descriptor is never carried from one command to the next; the document the writer
// started on stays remembered.
void XML8ZSaxWriter::SetContext(runtime8zLink* inLink)
{
    fContext = inLink;
    fFile = nullptr;
    fFileLooked = false;
}

// Looks the document up once per binding, at first need, and keeps a null answer too. Without a
// bound command there is no process whose table could be asked, so the result is null.
VFileDesc* XML8ZSaxWriter::GetFileDesc()
{
    if (fContext == nullptr)
        return nullptr;
    if (!fFileLooked) {
        fFile = GetXMLOpenDocument(fContext, fDocRef);
        fFileLooked = true;
        // The first document found becomes the writer's own. In later commands the number must
        // still lead to that same document, or the output would go into another file.
        if (fStartedOn == nullptr && fFile != nullptr) {
            fStartedOn = fFile;
            fStartedPath = fFile->GetPath().GetPath();
        } else if (fFile != nullptr &&
                   !fStartedCheck.IsSame(V8ZFileManager::Of(fContext), fDocRef, fStartedOn, fStartedPath)) {
            fFile = nullptr;   // another document under the same number
        }
    }
    return fFile;
}

// A writer that has not found its document yet has nothing to compare with and is not stale. With
// a null link, a writer that has started counts as stale.
bool XML8ZSaxWriter::IsStale(runtime8zLink* inLink) const
{
    return fStartedOn != nullptr && !fStartedCheck.IsSame(inLink != nullptr ? V8ZFileManager::Of(inLink) : nullptr,
                                                          fDocRef, fStartedOn, fStartedPath);
}

// Everything the writer outputs passes here, both the formatter's bytes and the header of the
// prologue. A failed write clears fOK, and no step here sets it again, so later commands of this
// writer report the failure too.
void XML8ZSaxWriter::RawWrite(const void* inBytes, size_t inCount)
{
    VFileDesc* file = GetFileDesc();
    if (file == nullptr || inCount == 0)
        return;
    if (file->PutData(inBytes, VSize(inCount)) != VE_OK)
        fOK = false;
}

// inSize is the number of header bytes: 3, 2 or 4, and any other value writes nothing. They go
// straight to RawWrite because the formatter would take them for characters and encode them.
void XML8ZSaxWriter::WriteUNIHeader(int inSize)
{
    static const uint8_t kUTF8[] = {0xEF, 0xBB, 0xBF};
    static const uint8_t kUTF16[] = {0xFF, 0xFE};
    static const uint8_t kUTF32[] = {0xFF, 0xFE, 0x00, 0x00};
    switch (inSize) {
        case 3:
            RawWrite(kUTF8, sizeof kUTF8);
            break;
        case 2:
            RawWrite(kUTF16, sizeof kUTF16);
            break;
        case 4:
            RawWrite(kUTF32, sizeof kUTF32);
            break;
        default:
            break;
    }
}

// The header comes before any text, so this must run on a document that is still empty;
// do_SAX_XMLInitialize checks that. An encoding that matches none of the names below gets no
// header, only the declaration.
void XML8ZSaxWriter::WritePrologue()
{
    const VString& encoding = fSettings.fEncoding;
    if (encoding.EqualToString(VString("UTF-8"), false))
        WriteUNIHeader(3);
    else if (encoding.EqualToString(VString("UTF-16"), false))
        WriteUNIHeader(2);
    else if (encoding.EqualToString(VString("UTF-32"), false) || encoding.EqualToString(VString("UCS4"), false) ||
             encoding.EqualToString(VString("UCS-4"), false) || encoding.EqualToString(VString("UCS_4"), false))
        WriteUNIHeader(4);
    VString declaration("<?xml version=\"1.0\" encoding=\"");
    declaration.AppendString(encoding);
    declaration.AppendCString("\"");
    // The attribute is left out when the setting is off, not written as "no".
    if (fSettings.fStandalone)
        declaration.AppendCString(" standalone=\"yes\"");
    declaration.AppendCString("?>");
    Write(declaration);
    WriteEOL();
}

// All text goes through here to be encoded. Escaping is asked for only where the text is a value,
// since it would also turn the brackets and quotes of the markup itself into entities.
void XML8ZSaxWriter::Write(const VString& inText, bool inEscaped)
{
    // Cleared even for empty text or a failed write. WriteEOL therefore has to set it again after
    // its own call.
    fAtLineStart = false;
    if (fFormatter == nullptr) {
        fOK = false;
        return;
    }
    if (inText.GetLength() == 0)
        return;
    // An exception from the formatter ends here as a cleared fOK, so the command reports it
    // through OK.
    try {
        fFormatter->formatBuf(reinterpret_cast<const XMLCh*>(inText.GetCPointer()), XMLSize_t(inText.GetLength()),
                              inEscaped ? xc::XMLFormatter::StdEscapes : xc::XMLFormatter::NoEscapes);
    } catch (...) {
        fOK = false;
    }
}

// Without indentation this writes nothing and leaves fAtLineStart as it was, so callers need not
// test the setting first.
void XML8ZSaxWriter::WriteEOL()
{
    if (!fSettings.fIndent)
        return;
    Write(VString("\r\n"));
    fAtLineStart = true;
}

// Writes fDepth plus the extra levels of the indent unit: depth 2 with 1 extra gives three units.
// Commands may call it without indentation set, because the depth is raised only when that setting
// is on.
void XML8ZSaxWriter::WriteIndent(int32_t inExtraLevels)
{
    const bool lineStart = fAtLineStart;
    for (int32_t i = 0; i < fDepth + inExtraLevels; ++i)
        Write(fIndentUnit);
    // Still at the start of a line only if it was before and no unit was written; at depth 0 with
    // no extra level the flag is unchanged.
    fAtLineStart = lineStart && fDepth + inExtraLevels == 0;
}

// A start tag is left without its closing bracket until the next command, so that CloseElement can
// still make it an empty element. Whatever writes content must call this first, or the content
// would land inside the tag.
void XML8ZSaxWriter::CloseTag(bool inLineEnd)
{
    if (!fTagOpen)
        return;
    fTagOpen = false;
    Write(VString(">"));
    if (inLineEnd)
        WriteEOL();
}

// Returns 0 or an error code and raises nothing itself, so each caller decides what to report. The
// name is taken off the stack before writing, so the stack shrinks by one even when the write
// fails.
int16_t XML8ZSaxWriter::CloseElement()
{
    if (fElementStack.empty())
        return int16_t(kXMLErr_NoOpenElement);
    VString name = fElementStack.back();
    fElementStack.pop_back();
    // Lowered before the end tag is written, so that the tag lines up with its start tag: an
    // element opened at depth 1 raised the depth to 2, and its end tag is indented at 1 again.
    if (fSettings.fIndent && fDepth > 0)
        --fDepth;
    // Nothing was written since the start tag, so it is finished as an empty element and needs no
    // end tag.
    if (fTagOpen) {
        fTagOpen = false;
        Write(VString("/>"));
    } else {
        // The end tag is indented only on a fresh line, as after a child element. After character
        // data it follows directly, since added blanks would become part of the element's text.
        if (fAtLineStart)
            WriteIndent();
        VString end("</");
        end.AppendString(name);
        end.AppendCString(">");
        Write(end);
    }
    WriteEOL();
    return fOK ? 0 : int16_t(kXMLErr_WriteFailed);
}

// ---------------------------------------------------------------------------
// Closing a document

void do_SAX_CloseXMLDocument(runtime8zLink* inLink, int32_t inDocRef)
{
    VXMLMgr* manager = VXMLMgr::Get(inLink);
    if (manager == nullptr)
        return;
    XML8ZSaxWriter* writer = manager->FindSaxWriter(inDocRef);
    // A stale writer's number leads to another document or to none, so its open elements are not
    // written; it is still unregistered below.
    if (writer != nullptr && !writer->IsStale(inLink)) {
        writer->SetContext(inLink);
        // Ends the open elements from the innermost outwards. Each call takes one name off the
        // stack, so the loop ends, and it stops at the first failure because fOK stays false for
        // the rest.
        while (!writer->fElementStack.empty() && writer->CloseElement() == 0) {
        }
        writer->SetContext(nullptr);
    }
    // Done last, after the writer has been unbound, and also for a stale writer. The document's
    // reader goes with it.
    manager->UnRegisterSaxWriter(inDocRef);
    manager->UnRegisterSaxReader(inDocRef);
}

namespace {

// The writer of parameter 1's document for one command, made when there is
// none; unbound from the command at its end.
class StUseXML8ZSaxWriter {
public:
    StUseXML8ZSaxWriter(runtime8zLink* inLink, int32_t& outError)
    {
        // The error is preset for a process without a manager; GetSaxWriter gets the same variable
        // to give its own reason.
        VXMLMgr* manager = VXMLMgr::Get(inLink);
        outError = kXMLErr_NoDocument;
        if (manager == nullptr)
            return;
        XML8ZSaxWriter* writer =
            manager->GetSaxWriter(inLink, VXMLMgr::GetProcessSettings(inLink)->fEncoding, outError);
        if (writer == nullptr)
            return;
        writer->SetContext(inLink);
        // Forces the lookup now, so a command stops before writing when the document is gone or
        // replaced. RawWrite alone would drop the bytes without clearing fOK.
        if (writer->GetFileDesc() == nullptr) {
            writer->SetContext(nullptr);
            outError = kXMLErr_NoDocument;
            return;
        }
        // Set only once the writer is bound to a usable document, so the destructor has nothing to
        // undo on the failed paths above.
        fWriter = writer;
    }
    ~StUseXML8ZSaxWriter()
    {
        if (fWriter != nullptr)
            fWriter->SetContext(nullptr);
    }
    // A copy would unbind the writer at its own end, while the command is still using it.
    StUseXML8ZSaxWriter(const StUseXML8ZSaxWriter&) = delete;
    StUseXML8ZSaxWriter& operator=(const StUseXML8ZSaxWriter&) = delete;

    XML8ZSaxWriter* Get() const { return fWriter; }

private:
    XML8ZSaxWriter* fWriter = nullptr;
};

// The writer of the command, or null after raising why there is none.
#define SAX_WRITER_OR_RETURN(inLink, outWriter)                                                                        \
    int32_t saxError = 0;                                                                                              \
    StUseXML8ZSaxWriter saxUse(inLink, saxError);                                                                      \
    XML8ZSaxWriter* outWriter = saxUse.Get();                                                                          \
    if (outWriter == nullptr) {                                                                                        \
        VXMLMgr::XML8ZError(inLink->fBlock, 2, saxError);                                                              \
        xmlcmd_SetOK(inLink, false);                                                                                   \
        return;                                                                                                        \
    }

// The text of parameter n (empty when absent); false when it is there but
// could not be read (the read raised its error).
bool saxcmd_Text(runtime8zLink* inLink, int inNumber, VString& outText)
{
    // Cleared first, so an absent parameter counts as read and gives empty text.
    outText.Clear();
    return inLink->fParameterCount < inNumber || GetStringParam(inLink, inNumber, outText);
}

bool saxcmd_Contains(const VString& inText, const char* inPart) { return inText.Find(VString(inPart)) > 0; }

// Refuses text that would end the comment or instruction it goes into.
bool saxcmd_Refuse(runtime8zLink* inLink, bool inRefused)
{
    // Returns true when the text was refused, and the caller must then leave. Callers ask before
    // writing anything, so a refused text leaves the file and the pending start tag untouched.
    if (!inRefused)
        return false;
    VXMLMgr::XML8ZError(inLink->fBlock, 2, kXMLErr_BadName);
    xmlcmd_SetOK(inLink, false);
    return true;
}

void do_SAX_XMLInitialize(runtime8zLink* inLink)
{
    VXMLMgr* manager = VXMLMgr::Get(inLink);
    const VXMLSettings& process = *VXMLMgr::GetProcessSettings(inLink);
    const int32_t reference = GetXMLDocumentReference(inLink, 1);
    auto fail = [&](int32_t inError) {
        VXMLMgr::XML8ZError(inLink->fBlock, 2, inError);
        xmlcmd_SetOK(inLink, false);
    };
    VFileDesc* file = GetXMLOpenDocument(inLink, reference);
    if (manager == nullptr || file == nullptr)
        return fail(kXMLErr_NoDocument);
    // The header and declaration must be the first bytes of the file, so only an empty document
    // positioned at 0 is accepted.
    if (file->GetPos() != 0 || file->GetSize() != 0)
        return fail(kXMLErr_NotAtStart);
    // Encoding, standalone and indentation come from the process unless a parameter gives them;
    // the other settings keep the defaults of a new settings object, not the values of the
    // process.
    VXMLSettings settings;
    settings.fEncoding = process.fEncoding;
    VString encoding;
    if (!saxcmd_Text(inLink, 2, encoding))
        return;
    // Empty text counts as no choice and keeps the encoding of the process; any other must be
    // supported before a writer is made.
    if (encoding.GetLength() > 0) {
        if (!XML8ZUtils::isSupportedEncoding(encoding))
            return fail(kXMLErr_BadOption);
        settings.fEncoding = encoding;
    }
    settings.fStandalone = inLink->fParameterCount >= 3 ? GetBoolParam(inLink, 3) : process.fStandalone;
    settings.fIndent = inLink->fParameterCount >= 4 ? GetBoolParam(inLink, 4) : process.fIndent;
    int32_t error = 0;
    XML8ZSaxWriter* writer = manager->CreateSaxWriter(inLink, reference, settings, error);
    if (writer == nullptr)
        return fail(error);
    // Bound just for the prologue: GetFileDesc needs the link to find the file, and the link must
    // not outlive the command.
    writer->SetContext(inLink);
    writer->WritePrologue();
    writer->SetContext(nullptr);
    xmlcmd_SetOK(inLink, writer->fOK);
}

void do_SAX_AddXMLDocType(runtime8zLink* inLink)
{
    // The macro declares its holder in this scope, so the writer stays bound through the whole
    // command and is unbound at every return. It also returns by itself when there is no writer,
    // so it must come first.
    SAX_WRITER_OR_RETURN(inLink, writer);
    VString type;
    if (!saxcmd_Text(inLink, 2, type))
        return;
    writer->CloseTag(true);
    VString text("<!DOCTYPE ");
    text.AppendString(type);
    text.AppendCString(">");
    writer->Write(text);
    writer->WriteEOL();
    xmlcmd_SetOK(inLink, writer->fOK);
}

void do_SAX_AddXMLComment(runtime8zLink* inLink)
{
    SAX_WRITER_OR_RETURN(inLink, writer);
    VString comment;
    if (!saxcmd_Text(inLink, 2, comment))
        return;
    // "--" inside, or "-" before the closing "-->", ends a comment early.
    if (saxcmd_Refuse(inLink, saxcmd_Contains(comment, "--") || comment.EndsWith(VString("-"))))
        return;
    writer->CloseTag(true);
    // A comment that follows character data is moved to a line of its own, which happens only with
    // indentation on.
    if (!writer->fAtLineStart)
        writer->WriteEOL();
    // Comments stand one level deeper than an element opened at the same point: at depth 1 they
    // get two units.
    if (writer->fSettings.fIndent)
        writer->WriteIndent(1);
    VString text("<!--");
    text.AppendString(comment);
    text.AppendCString("-->");
    writer->Write(text);
    writer->WriteEOL();
    xmlcmd_SetOK(inLink, writer->fOK);
}

// One attribute into the pending start tag: false after raising why not.
bool saxcmd_Attribute(runtime8zLink* inLink, XML8ZSaxWriter* inWriter, VString& ioPending, const VString& inName,
                      const VString& inValue)
{
    // An empty name is raised without a detail, as there is no text to show; an invalid one is
    // passed along with the error.
    if (inName.GetLength() == 0) {
        VXMLMgr::XML8ZError(inLink->fBlock, 2, kXMLErr_BadAttributeName);
        return false;
    }
    if (!XMLIsValidName(inName)) {
        VString detail(inName);
        VXMLMgr::XML8ZError(inLink->fBlock, 2, kXMLErr_BadAttributeName, &detail);
        return false;
    }
    // ioPending is markup not yet written. For element a with x 1 and y 2, the first call writes
    // the tag's start up to the opening quote of x, then 1, and leaves a closing quote pending;
    // the second writes that quote with y and its opening quote. The value goes out in a call of
    // its own because it alone is escaped.
    ioPending.AppendCString(" ");
    ioPending.AppendString(inName);
    ioPending.AppendCString("=\"");
    inWriter->Write(ioPending);
    inWriter->Write(inValue, true);
    ioPending = VString("\"");
    return true;
}

// Gives the line text obtained for the running method as the detail of the error.
void saxcmd_RaiseWithLine(runtime8zLink* inLink, int32_t inCode)
{
    VString line;
    GetLineMethod(inLink, line);
    VXMLMgr::XML8ZError(inLink->fBlock, 2, inCode, &line);
}

// 921: a names array and a values array; false after raising why not (a
// wrong values array stops the command with a syntax error, outStop).
bool saxcmd_AttributeArrays(runtime8zLink* inLink, XML8ZSaxWriter* inWriter, VString& ioPending, int inNames,
                            bool& outStop)
{
    // Both sources are owned here and released at every return below.
    VRefPtr<VDataSource> namesSource, valuesSource;
    namesSource.Adopt(CreateDataSource(inLink, inNames, true));
    valuesSource.Adopt(CreateDataSource(inLink, inNames + 1, true));
    if (namesSource.Get() == nullptr || valuesSource.Get() == nullptr) {
        zsyntax(52, inLink);
        outStop = true;
        return false;
    }
    VDataSource_array names(namesSource.Get());
    VDataSource_array values(valuesSource.Get());
    if (!names._LoadArray() || !values._LoadArray()) {
        zsyntax(52, inLink);
        outStop = true;
        return false;
    }
    // The values array is accepted if it is compatible with at least one of these kinds.
    static const uint8_t kValueKinds[] = {CV_Text, CV_Real, CV_Bool, CV_Date, CV_Time, CV_Picture, CV_Blob};
    bool accepted = false;
    for (uint8_t kind : kValueKinds)
        accepted = accepted || values.CompatibleKind(kind);
    if (!accepted) {
        zsyntax(52, inLink);
        outStop = true;
        return false;
    }
    // Unlike the checks above, this one does not set outStop: the caller still finishes the start
    // tag and then sets OK to 0.
    if (!names.CompatibleKind(CV_Text)) {
        saxcmd_RaiseWithLine(inLink, kXMLErr_BadArray);
        return false;
    }
    // Elements count from 1 and the names set the number. Values beyond them are ignored, while 3
    // names with 2 values write two attributes and then raise the error for the third.
    const int32_t count = names.GetCount();
    for (int32_t i = 1; i <= count; ++i) {
        VString name, value;
        if (names.GetString(i, name) != kDS_OK) {
            saxcmd_RaiseWithLine(inLink, kXMLErr_BadArray);
            return false;
        }
        VDSCell cell;
        bool mustFree = false;
        // The bounds test comes first, so no element beyond the values array is asked for.
        const bool read = i <= values.GetCount() && values.GetElementValue(i, cell, mustFree) == kDS_OK;
        const bool converted = read && VXMLMgr::CvToText(cell, value, true, inWriter->fSettings, false);
        // Freed before the result is looked at, so a value that could not be converted does not
        // leak.
        if (mustFree)
            DisposeCV(&cell);
        if (!converted) {
            saxcmd_RaiseWithLine(inLink, kXMLErr_AttributeWithoutValue);
            return false;
        }
        if (!saxcmd_Attribute(inLink, inWriter, ioPending, name, value))
            return false;
    }
    return true;
}

void do_SAX_OpenXMLElement(runtime8zLink* inLink)
{
    SAX_WRITER_OR_RETURN(inLink, writer);
    VString name;
    if (!saxcmd_Text(inLink, 2, name))
        return;
    // Runs before the name is checked, so a refused name still ends the pending start tag, but
    // opens no element.
    writer->CloseTag(true);
    if (!VXMLMgr::IsValidElementName(name)) {
        VString detail(name);
        VXMLMgr::XML8ZError(inLink->fBlock, 2, kXMLErr_BadName, &detail);
        xmlcmd_SetOK(inLink, false);
        return;
    }
    writer->fTagOpen = true;
    // The name is kept here for the end tag, which CloseElement builds from it.
    writer->PushElementName(name);
    writer->WriteIndent();
    VString pending("<");
    pending.AppendString(name);
    bool attributesOK = true;
    const bool arrays = inLink->fCommandNumber == kCmd_OpenXmlElementArrays;
    // Pairs begin at parameter 3. With 6 parameters they are 3-4 and 5-6; with 5 the last one has
    // no value and is ignored. The first failed attribute ends the loop.
    for (int p = 3; attributesOK && p + 1 <= inLink->fParameterCount; p += 2) {
        const uint8_t nameKind = GetParamKind(inLink, p);
        // The array command also takes single names and values, so each pair is tested by itself
        // and both forms can be mixed in one call.
        if (arrays && IsArrayKind(nameKind) && IsArrayKind(GetParamKind(inLink, p + 1))) {
            bool stop = false;
            attributesOK = saxcmd_AttributeArrays(inLink, writer, pending, p, stop);
            if (stop) {
                xmlcmd_SetOK(inLink, false);
                return;
            }
            continue;
        }
        VString attributeName, value;
        if (!arrays) {
            if (nameKind != CV_Text && nameKind != CV_StrVar && nameKind != CV_StrUnicode)
                continue;   // not a name: the pair is skipped
            if (!GetStringParam(inLink, p, attributeName)) {
                attributesOK = false;   // the read raised its error
                break;
            }
        } else if (!GetStringParam(inLink, p, attributeName)) {
            saxcmd_RaiseWithLine(inLink, kXMLErr_BadArray);
            attributesOK = false;
            break;
        }
        if (!VXMLMgr::GetXMLTextParam(inLink, p + 1, value, true, writer->fSettings, false)) {
            saxcmd_RaiseWithLine(inLink, kXMLErr_AttributeWithoutValue);
            attributesOK = false;
            break;
        }
        attributesOK = saxcmd_Attribute(inLink, writer, pending, attributeName, value);
    }
    // Writes what is still pending: the whole start of the tag when there was no attribute, else
    // the last closing quote. It is needed after a failed attribute too, as the element is already
    // on the stack and will be closed later.
    writer->Write(pending);
    // Raised after the start tag is written, so that it counts for the children and not for the
    // element itself.
    if (writer->fSettings.fIndent)
        ++writer->fDepth;
    xmlcmd_SetOK(inLink, writer->fOK && attributesOK);
}

void do_SAX_CloseXMLElement(runtime8zLink* inLink)
{
    int32_t error = 0;
    StUseXML8ZSaxWriter use(inLink, error);
    // Neither a document without writer nor one without open element is
    // raised: OK says it.
    xmlcmd_SetOK(inLink, use.Get() != nullptr && use.Get()->CloseElement() == 0);
}

// Parameter 2 as XML text under the writer's settings, after closing the
// pending start tag; false (OK 0) for a value that has no XML text.
bool saxcmd_Data(runtime8zLink* inLink, XML8ZSaxWriter* inWriter, VString& outData)
{
    // No line end here, because it would become part of the element's text. The pending tag is
    // ended even if the value then turns out to have no XML text.
    inWriter->CloseTag(false);
    if (VXMLMgr::GetXMLTextParam(inLink, 2, outData, true, inWriter->fSettings, false))
        return true;
    xmlcmd_SetOK(inLink, false);
    return false;
}

void do_SAX_AddXMlData(runtime8zLink* inLink)
{
    SAX_WRITER_OR_RETURN(inLink, writer);
    VString data;
    if (!saxcmd_Data(inLink, writer, data))
        return;
    // Either the star in parameter 3 or the writer's string encoding setting is enough to have the
    // formatter escape the data.
    const bool escaped = xmlcmd_IsStar(inLink, 3) || writer->fSettings.fStringEncoding == eXMLEncoding_Escaped;
    writer->Write(data, escaped);
    xmlcmd_SetOK(inLink, writer->fOK);
}

void do_SAX_AddXMlCData(runtime8zLink* inLink)
{
    SAX_WRITER_OR_RETURN(inLink, writer);
    VString data;
    if (!saxcmd_Data(inLink, writer, data))
        return;
    // A "]]>" in the data would end the section: it is split across two.
    VString text("<![CDATA[");
    const UniChar* p = data.GetCPointer();
    const VIndex n = data.GetLength();
    VIndex start = 0;
    // The bound keeps p[i + 2] inside the text; data shorter than three characters skips the loop
    // and goes out as one section.
    for (VIndex i = 0; i + 2 < n; ++i) {
        if (p[i] == ']' && p[i + 1] == ']' && p[i + 2] == '>') {
            // The cut falls between the brackets and the ">". For "a]]>b" the match is at 1, the
            // first section gets "a]]", start becomes 3 and the second section gets ">b", so
            // neither holds the closing mark and a parser reads the data back unchanged.
            text.AppendString(VString(p + start, i + 2 - start));
            text.AppendCString("]]><![CDATA[");
            start = i + 2;
        }
    }
    text.AppendString(VString(p + start, n - start));
    text.AppendCString("]]>");
    // Written without escapes, since entities are not resolved inside a CDATA section and would be
    // read as plain text.
    writer->Write(text);
    xmlcmd_SetOK(inLink, writer->fOK);
}

void do_SAX_AddProcessingInstruction(runtime8zLink* inLink)
{
    SAX_WRITER_OR_RETURN(inLink, writer);
    VString instruction;
    if (!saxcmd_Text(inLink, 2, instruction))
        return;
    // The target must be a name; "?>" inside would end the instruction.
    VIndex targetEnd = 0;
    const UniChar* p = instruction.GetCPointer();
    // The target runs to the first blank, tab or line break, or to the end of the text: for "sort
    // by=1" targetEnd is 4 and only "sort" is checked as a name.
    while (targetEnd < instruction.GetLength() && p[targetEnd] != ' ' && p[targetEnd] != '\t' && p[targetEnd] != '\r' &&
           p[targetEnd] != '\n')
        ++targetEnd;
    if (saxcmd_Refuse(inLink, !XMLIsValidName(VString(p, targetEnd)) || saxcmd_Contains(instruction, "?>")))
        return;
    writer->CloseTag(true);
    VString text("<?");
    text.AppendString(instruction);
    text.AppendCString("?>");
    writer->Write(text);
    writer->WriteEOL();
    xmlcmd_SetOK(inLink, writer->fOK);
}

#undef SAX_WRITER_OR_RETURN

}   // namespace

// Both commands that open an element share one handler, which tells them apart by the command
// number.
void InstallXMLSaxWriterCommands()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_StartXmlDocument, &do_SAX_XMLInitialize},
        {kCmd_WriteXmlDoctype, &do_SAX_AddXMLDocType},
        {kCmd_WriteXmlComment, &do_SAX_AddXMLComment},
        {kCmd_OpenXmlElement, &do_SAX_OpenXMLElement},
        {kCmd_OpenXmlElementArrays, &do_SAX_OpenXMLElement},
        {kCmd_CloseXmlElement, &do_SAX_CloseXMLElement},
        {kCmd_WriteXmlData, &do_SAX_AddXMlData},
        {kCmd_WriteXmlCdata, &do_SAX_AddXMlCData},
        {kCmd_WriteXmlProcessingInstruction, &do_SAX_AddProcessingInstruction},
    };
    AddCommandHandlers(kHandlers);
    // Lets the closing of a document end its open elements and drop its writer and reader; no
    // command here calls that function itself.
    V8ZFileManager::SetClosingHook(&do_SAX_CloseXMLDocument);
}

}   // namespace ovak
