// XML documents: one element per record under "Root", one child element per
// field, with a generated (inside or outside) or referenced DTD and a style
// sheet reference; read back by a progressive SAX parse that never loads
// external entities or DTDs.
#include "importexport/formats/detail/XML_IE.h"

#include <cctype>
#include <filesystem>
#include <fstream>

#include "database/VDB8ZTableProxy.h"
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>

#include "platform/core/VXMLEscape.h"
#include "platform/core/VURL.h"
#include "platform/xml/VXMLDom.h"
#include "values/VLocalizedStrings.h"
#include "values/context/VLanguageErrors.h"

namespace ovak::ie {

// ---------------------------------------------------------------------------
// The parse handlers: a stack of element depths.

class XML_IE::Handlers : public xc::HandlerBase {
public:
    explicit Handlers(XML_IE& inEngine) : fEngine(inEngine) {}

    // Needed before a new parse because a pass may stop midway: BuildCurrentRecord leaves after
    // the first record, while the depth is still 1, and counting on from there would put the next
    // document's elements at the wrong levels.
    void Reset()
    {
        fDepth = 0;
        fFMP = false;
        fInRecord = false;
        fInField = false;
        fRecordDone = false;
        fText.clear();
    }

    void startElement(const XMLCh* const inName, xc::AttributeList&) override
    {
        // Counted ahead of the early return so that it pairs with the decrement in endElement,
        // which runs in that mode too. The root has depth 1, a record 2 and a field 3.
        ++fDepth;
        // The pass that only checks the document keeps nothing unless it
        // keeps the records' texts; names are converted only where they
        // are compared or kept.
        if (fEngine.fMode == 0 && !fEngine.fCapturing)
            return;
        if (fDepth == 1) {
            // Under this root name, a depth 2 element counts as a record only when it is named
            // ROW, so its siblings and their children are passed over. Under another root, each
            // depth 2 element is a record, whatever its name.
            fFMP = XMLToVString(inName).EqualToString(VString("FMPDSORESULT"), false);
        } else if (fDepth == 2) {
            fInRecord = !fFMP || XMLToVString(inName).EqualToString(VString("ROW"), false);
            if (fInRecord && fEngine.fMode != 0)
                fEngine.BeginRecord();
        } else if (fDepth == 3 && fInRecord) {
            fInField = true;
            // The name is converted just for mode 1, where FieldEnded creates the columns. In mode
            // 3 FieldEnded ignores it.
            if (fEngine.fMode == 1)
                fFieldName = XMLToVString(inName);
            fText.clear();
        }
    }
    void endElement(const XMLCh* const) override
    {
        // The depth is lowered after the tests, so inside this method it is still the depth of the
        // element being closed.
        if (fEngine.fMode == 0) {
            if (fEngine.fCapturing)
                Captured();
            --fDepth;
            return;
        }
        if (fDepth == 3 && fInField) {
            VString text;
            text.FromUniString(reinterpret_cast<const UniChar*>(fText.data()), VIndex(fText.size()));
            // The text is handed over here and not in characters, because a SAX parser may deliver
            // one element's text in several pieces. An element with no text reaches FieldEnded as
            // an empty string and still takes up a column.
            fEngine.FieldEnded(fFieldName, text);
            fInField = false;
        } else if (fDepth == 2 && fInRecord) {
            fInRecord = false;
            // Ends the loops in ReadOne and BuildCurrentRecord, which step the parse until this is
            // set. ReadOne clears it before it looks for the next record.
            fRecordDone = true;
            fEngine.RecordEnded();
        }
        --fDepth;
    }
    void characters(const XMLCh* const inChars, const XMLSize_t inLength) override
    {
        // Drops the white space between elements as well as text nested deeper than a field: in a
        // field holding "a", then a child element with "b", then "c", the kept text is "ac".
        if (fDepth != 3 || !fInField)
            return;
        if (fEngine.fMode == 0)
            fEngine.fCaptured.fChars.append(reinterpret_cast<const char16_t*>(inChars), size_t(inLength));
        else
            fText.append(reinterpret_cast<const char16_t*>(inChars), size_t(inLength));
    }
    void error(const xc::SAXParseException& inProblem) override { fEngine.ParseProblem(1, inProblem); }
    void fatalError(const xc::SAXParseException& inProblem) override { fEngine.ParseProblem(2, inProblem); }
    void warning(const xc::SAXParseException&) override {}

    bool fRecordDone = false;

private:
    // The end of an element in the pass that keeps the records' texts.
    void Captured()
    {
        // Texts lie end to end in fChars, with running end positions beside them. A record with
        // "ab" and "c" followed by one with an empty field and "def" gives the characters
        // "abcdef", field ends 2, 3, 3, 6 and record ends 2, 4, the latter counting fields.
        auto& kept = fEngine.fCaptured;
        if (fDepth == 3 && fInField) {
            fInField = false;
            kept.fFieldEnds.push_back(uint32_t(kept.fChars.size()));
            if (kept.fChars.size() > kCaptureLimit) {
                // Once the limit is passed, everything kept so far is given up, not just the
                // excess, since a replay needs the whole document. Clearing fCapturing lets the
                // parse go on purely as a check, and ReadHeader then leaves the kept texts marked
                // as not valid.
                fEngine.DropCaptured();
                fEngine.fCapturing = false;
            }
        } else if (fDepth == 2 && fInRecord) {
            fInRecord = false;
            kept.fRecordEnds.push_back(uint32_t(kept.fFieldEnds.size()));
        }
    }
    // The most characters kept (64 MB); larger documents are parsed again.
    static constexpr size_t kCaptureLimit = size_t(32) << 20;

    XML_IE& fEngine;
    int fDepth = 0;
    bool fFMP = false;
    bool fInRecord = false;
    bool fInField = false;
    VString fFieldName;
    std::u16string fText;
};

namespace {

// The system identifier of a document's external DTD, read from its
// document type declaration ("<!DOCTYPE name SYSTEM "id"" or "PUBLIC "p"
// "id""); empty when the prolog has none.
std::string DoctypeSystemId(const std::string& inPath)
{
    // Reads at most the first 64 KB as raw bytes, ahead of the parser, because the resolver has to
    // know the identifier before the parser asks for it.
    std::ifstream in(inPath, std::ios::binary);
    std::string head(65536, '\0');
    in.read(head.data(), std::streamsize(head.size()));
    head.resize(size_t(in.gcount()));
    const size_t doctype = head.find("<!DOCTYPE");
    if (doctype == std::string::npos)
        return std::string();
    size_t at = doctype + 9;
    const auto skipSpaces = [&]() {
        while (at < head.size() && std::isspace(uint8_t(head[at])))
            ++at;
    };
    // Stopping at a bracket or at the closing angle sign lets a declaration with just an internal
    // subset, such as one naming Root directly followed by "[", give an empty second word, which
    // ends in an empty result.
    const auto word = [&]() {
        skipSpaces();
        const size_t from = at;
        while (at < head.size() && !std::isspace(uint8_t(head[at])) && head[at] != '[' && head[at] != '>')
            ++at;
        return head.substr(from, at - from);
    };
    // Accepts either quote character and looks for the same one as the end. Without an opening or
    // a closing quote the result is empty, and the position stays in front of the text.
    const auto quoted = [&]() {
        skipSpaces();
        if (at >= head.size() || (head[at] != '"' && head[at] != '\''))
            return std::string();
        const size_t end = head.find(head[at], at + 1);
        if (end == std::string::npos)
            return std::string();
        std::string text = head.substr(at + 1, end - at - 1);
        at = end + 1;
        return text;
    };
    (void)word();   // the root's name
    const std::string kind = word();
    // A PUBLIC declaration carries two quoted strings. The first is the public identifier and is
    // stepped over, so that the final call returns the system identifier in both forms.
    if (kind == "PUBLIC")
        (void)quoted();
    else if (kind != "SYSTEM")
        return std::string();
    return quoted();
}

}   // namespace

// External entities: only the document's external DTD, and only while
// validating, is read, from a local file: the alternate DTD when the
// settings name one, else the DTD's own path taken from the document's
// folder. Addresses of any other scheme and every other entity read as
// nothing.
class XML_IE::Resolver : public xc::XMLEntityResolver {
public:
    explicit Resolver(XML_IE& inEngine) : fEngine(inEngine) {}

    // Notes the document's DTD for a run.
    void Prepare()
    {
        // Read afresh for a validating run and emptied otherwise, so an identifier from an earlier
        // document cannot match in a later parse.
        fDTD = fEngine.fValidating ? DoctypeSystemId(fEngine.fSettings->GetFilePath().ToStdString()) : "";
    }

    xc::InputSource* resolveEntity(xc::XMLResourceIdentifier* inEntity) override
    {
        std::string path;
        // The identifier must equal the one found in the prolog, which singles out the DTD among
        // the external entities that the document may ask for.
        if (fEngine.fValidating && inEntity != nullptr && !fDTD.empty() &&
            inEntity->getResourceIdentifierType() == xc::XMLResourceIdentifier::ExternalEntity &&
            XMLToVString(inEntity->getSystemId()).ToStdString() == fDTD)
            path = LocalDTDPath(fDTD);
        if (!path.empty()) {
            StXMLText text{VString(path.c_str())};
            return new xc::LocalFileInputSource(text.Get());
        }
        // An empty source is returned rather than null, because on null Xerces would open the
        // system identifier by itself. The parser takes ownership of the source object, while the
        // final false keeps it from freeing this static buffer.
        static const XMLByte kNothing[1] = {0};
        return new xc::MemBufInputSource(kNothing, 0, "empty", false);
    }

private:
    std::string LocalDTDPath(std::string inSystemId) const
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        // An alternate DTD in the settings wins outright: if it is set but is not a regular file,
        // the result is empty and the document's own DTD is not tried instead.
        const std::string alternate = fEngine.fSettings->GetAlternateDTD().ToStdString();
        if (!alternate.empty())
            return fs::is_regular_file(alternate, ec) ? alternate : std::string();
        if (inSystemId.compare(0, 5, "file:") == 0) {
            // a file URL of this machine, its escapes decoded
            if (!VURL(inSystemId, true).GetFilePath(inSystemId))
                return std::string();
        } else if (inSystemId.find("://") != std::string::npos || inSystemId.empty())
            return std::string();   // never fetched
        fs::path path(inSystemId);
        // A relative identifier is taken from the document's folder, not from the working
        // directory: "a.dtd" in /data/in/list.xml becomes /data/in/a.dtd.
        if (path.is_relative())
            path = fs::path(fEngine.fSettings->GetFilePath().ToStdString()).parent_path() / path;
        return fs::is_regular_file(path, ec) ? path.string() : std::string();
    }

    XML_IE& fEngine;
    std::string fDTD;
};

XML_IE::XML_IE(IE_Settings* inSettings, VDBLanguageContext* inContext) : IE(inSettings, inContext) {}

bool XML_IE::DoImport()
{
    // Any parse still open from the recognition step is closed before the validation setting
    // changes. StartParse reads fValidating, so it has to be set before the base class runs the
    // import, and it is cleared afterwards so that later parses do not validate.
    EndParse();
    fValidating = fSettings->GetValidateXML();
    const bool result = IE::DoImport();
    EndParse();
    // The kept texts serve one run.
    DropCaptured();
    fValidating = false;
    return result;
}

void XML_IE::ParseProblem(int16_t inLevel, const xc::SAXParseException& inProblem)
{
    // Set before the reporting test, so a problem that is not shown to the user still stops the
    // parse: StartParse and Step both look at this level.
    fErrorLevel = inLevel;
    // While a file is only being recognised, problems of its first line
    // just say it is no document of ours.
    if (!fSettings->GetReportXMLErrors() || (fMode == 0 && inProblem.getLineNumber() <= 1))
        return;
    VString line, column;
    gs(line, 440, 9);
    gs(column, 440, 14);
    VString text = XMLToVString(inProblem.getMessage());
    text.AppendString(VString(" : "));
    text.AppendString(line);
    text.AppendString(VString((" " + std::to_string(inProblem.getLineNumber()) + ",").c_str()));
    text.AppendString(column);
    text.AppendString(VString((" " + std::to_string(inProblem.getColumnNumber()) + ".").c_str()));
    (void)procerrXML(nullptr, 1, fValidating ? 9933 : 9934, text);
}

XML_IE::~XML_IE() { EndParse(); }

void XML_IE::EndParse()
{
    // The token is handed back just while a parse is open. Exceptions are swallowed because the
    // destructor also calls this method, and one leaving it there would end the program.
    if (fParser != nullptr && fParsing) {
        try {
            fParser->parseReset(fToken);
        } catch (...) {
        }
    }
    fParsing = false;
}

bool XML_IE::StartParse()
{
    // A parser runs one progressive parse at a time, so the previous one is closed first. The
    // parser, its handlers and its resolver are created once and reused; the parser keeps plain
    // pointers to the other two, which must therefore stay alive as long as it is used.
    EndParse();
    if (fParser == nullptr) {
        fParser.reset(XMLCreateProgressiveSAXParser(false));
        if (fParser == nullptr)
            return false;
        fHandlers = std::make_unique<Handlers>(*this);
        fResolver = std::make_unique<Resolver>(*this);
        // Without namespace processing, a prefixed element name is passed on as it is written.
        fParser->setDoNamespaces(false);
        fParser->setDocumentHandler(fHandlers.get());
        fParser->setErrorHandler(fHandlers.get());
        fParser->setXMLEntityResolver(fResolver.get());
    }
    // A validating run reads the document's DTD (through the resolver).
    fResolver->Prepare();
    // Val_Auto validates a document only if it has a grammar, so one without a DTD still gets
    // through a validating run.
    fParser->setValidationScheme(fValidating ? xc::SAXParser::Val_Auto : xc::SAXParser::Val_Never);
    fParser->setLoadExternalDTD(fValidating);
    fHandlers->Reset();
    fErrorLevel = 0;
    try {
        StXMLText path(fSettings->GetFilePath());
        fParsing = fParser->parseFirst(path.Get(), fToken);
    } catch (...) {
        fParsing = false;
    }
    // parseFirst handles the prolog, so a problem reported there makes the start fail even when
    // the parser would be willing to go on.
    return fParsing && fErrorLevel == 0;
}

// Advances the parse by one piece of the document, firing the handlers on the way. False means the
// end or a problem, and callers tell the two apart by fErrorLevel.
bool XML_IE::Step()
{
    if (!fParsing)
        return false;
    try {
        fParsing = fParser->parseNext(fToken);
    } catch (...) {
        fParsing = false;
    }
    if (fErrorLevel != 0)
        fParsing = false;
    return fParsing;
}

void XML_IE::BeginRecord() { fColumn = 0; }

void XML_IE::FieldEnded(const VString& inName, const VString& inText)
{
    auto& columns = fSettings->ImportFields();
    // Mode 1 builds the column list from the first record. A text of 256 or more characters gets
    // kind 2 without being examined, while a shorter one is classified by its content.
    if (fMode == 1) {
        const uint8_t kind = inText.GetLength() >= 256 ? uint8_t(2) : GetFieldType(inText);
        (void)fSettings->AddStreamField(kind, inName, 0);
        return;
    }
    // Values go to columns by position, not by name. Elements beyond the last column are ignored
    // but still counted, and fNextIndex is the current record's index because RecordEnded raises
    // it after the last field.
    if (fMode == 3 && fStore && fColumn < columns.size())
        columns[fColumn]->SetValue(inText, fNextIndex - fWindowStart, fPreview);
    ++fColumn;
}

void XML_IE::RecordEnded()
{
    if (fMode == 1 || fMode == 3)
        ++fNextIndex;
}

int16_t XML_IE::ReadHeader()
{
    // Only documents with an XML declaration are taken.
    if (!OpenInputStream())
        return kIE_NotThisFormat;
    std::string head(64, '\0');
    size_t got = 0;
    uint8_t b = 0;
    while (got < head.size() && GetByte(b))
        head[got++] = char(b);
    head.resize(got);
    size_t start = 0;
    if (head.compare(0, 3, "\xEF\xBB\xBF") == 0)
        start = 3;
    // The declaration test looks at the low byte of each UTF-16 unit. After FF FE the "<" is at
    // offset 2 and "?" at 4; after FE FF they are at 3 and 5. The length test keeps these offsets
    // inside the buffer.
    const bool utf16 = head.compare(0, 2, "\xFF\xFE") == 0 || head.compare(0, 2, "\xFE\xFF") == 0;
    const bool declared = utf16 ? head.size() >= 12 && head[2 + (head[0] == '\xFF' ? 0 : 1)] == '<' &&
                                      head[4 + (head[0] == '\xFF' ? 0 : 1)] == '?'
                                : head.compare(start, 5, "<?xml") == 0;
    (void)SetPos(0);
    if (!declared)
        return kIE_NotThisFormat;
    // The whole document must parse. For an import the parse also keeps
    // the records' texts, noting the file it read them from first.
    fMode = 0;
    DropCaptured();
    if (fSettings->IsForImport()) {
        std::error_code ec;
        fCaptured.fPath = fSettings->GetFilePath().ToStdString();
        const std::filesystem::path path(fCaptured.fPath);
        // Size and time are taken before the parse, so a file changed while it is being read no
        // longer matches in FileUnchanged, and the texts are not replayed. If either cannot be
        // read, nothing is kept.
        fCaptured.fSize = std::filesystem::file_size(path, ec);
        if (!ec)
            fCaptured.fTime = std::filesystem::last_write_time(path, ec);
        fCapturing = !ec;
    }
    const bool started = StartParse();
    while (started && Step()) {
    }
    // Read after the loop because the handlers clear the flag when the document is too large to
    // keep.
    const bool kept = fCapturing;
    fCapturing = false;
    if (!started || fErrorLevel != 0) {
        DropCaptured();
        return kIE_NotThisFormat;
    }
    fCaptured.fValid = kept;
    // The number of records is not known yet. This largest value stands until ReadOne meets the
    // end and puts in the real count.
    fRecordCount = 0x7fffffff;
    return kIE_OK;
}

int16_t XML_IE::BuildCurrentRecord()
{
    IE::BuildCurrentRecord();
    fSettings->ImportFields().clear();
    fMode = 1;
    if (!StartParse())
        return kIE_NotThisFormat;
    // Stops after the first record, so the columns are those of its fields; elements that appear
    // only in later records add none.
    while (!fHandlers->fRecordDone && Step()) {
    }
    EndParse();
    fMode = 3;
    // The pass over the first record has already raised the index to 1, so it goes back to 0
    // before the real reading starts.
    fNextIndex = 0;
    fRecordCount = 0x7fffffff;
    return kIE_OK;
}

int16_t XML_IE::InitBaseRecord()
{
    if (!fSettings->IsForImport())
        return IE::InitBaseRecord();
    fNextIndex = 0;
    fWindowStart = 0x7fffffff;
    fMode = 3;
    // A run that does not validate reads the texts the recognition parse
    // kept, when it kept them from this very file.
    fReplaying = !fValidating && fCaptured.fValid && FileUnchanged();
    // Replaying needs no parser. The error level is cleared by hand since StartParse, which
    // normally does so, is not called, and a leftover level would make ReadOne reject the first
    // record.
    if (fReplaying) {
        EndParse();
        fReplayRecord = 0;
        fErrorLevel = 0;
        return kIE_OK;
    }
    DropCaptured();
    return StartParse() ? kIE_OK : kIE_NotThisFormat;
}

// Path, size and modification time must all agree with what ReadHeader noted. A file system error
// counts as a change, which merely leads to a new parse.
bool XML_IE::FileUnchanged() const
{
    std::error_code ec;
    const std::filesystem::path path(fSettings->GetFilePath().ToStdString());
    if (path.string() != fCaptured.fPath)
        return false;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size != fCaptured.fSize)
        return false;
    const auto time = std::filesystem::last_write_time(path, ec);
    return !ec && time == fCaptured.fTime;
}

void XML_IE::DropCaptured()
{
    fCaptured = Captured();
    fReplaying = false;
}

int16_t XML_IE::ReadOne(bool inStore)
{
    fStore = inStore;
    fColumn = 0;
    // Comparing the index with this value afterwards shows whether a record was completed, both
    // for a replay and for a parse.
    const int32_t before = fNextIndex;
    if (fReplaying) {
        const auto& kept = fCaptured;
        if (fReplayRecord < kept.fRecordEnds.size()) {
            // Each range starts where the previous one ended. With field ends 2, 3, 3, 6 and
            // record ends 2, 4, the second record covers fields 2 and 3: the first is empty (3 to
            // 3) and the next holds characters 3 to 6.
            const size_t first = fReplayRecord == 0 ? 0 : kept.fRecordEnds[fReplayRecord - 1];
            for (size_t f = first; f < kept.fRecordEnds[fReplayRecord]; ++f) {
                if (inStore) {
                    const uint32_t from = f == 0 ? 0 : kept.fFieldEnds[f - 1];
                    fReplayText.FromUniString(reinterpret_cast<const UniChar*>(kept.fChars.data() + from),
                                              VIndex(kept.fFieldEnds[f] - from));
                    // The text also fills the name argument, which FieldEnded does not read in
                    // mode 3.
                    FieldEnded(fReplayText, fReplayText);
                } else {
                    ++fColumn;
                }
            }
            ++fReplayRecord;
            RecordEnded();
        }
    } else {
        fHandlers->fRecordDone = false;
        while (!fHandlers->fRecordDone && Step()) {
        }
    }
    // Tested before the end of data, so that a document broken halfway is reported as a failure
    // and not taken for a short one.
    if (fErrorLevel != 0)
        return kIE_NotThisFormat;
    if (fNextIndex == before) {
        fRecordCount = fNextIndex;
        return kIE_EndOfData;
    }
    // Columns the record had no element for are left empty.
    auto& columns = fSettings->ImportFields();
    // Uses the index saved at the start, because RecordEnded has already moved fNextIndex to the
    // next record. Without this step a short record would leave its remaining columns unset.
    for (size_t c = fColumn; inStore && c < columns.size(); ++c)
        columns[c]->SetValue(VString(), before - fWindowStart, fPreview);
    return kIE_OK;
}

int16_t XML_IE::GetStreamRecord()
{
    if (fSettings->ImportFields().empty())
        return kIE_EndOfData;
    return ReadOne(true);
}

int16_t XML_IE::SkipStreamRecord() { return ReadOne(false); }

// PosStreamRecord restarts the parse to go back.
int16_t XML_IE::Reposition()
{
    fNextIndex = 0;
    if (fReplaying) {
        fReplayRecord = 0;
        return kIE_OK;
    }
    return StartParse() ? kIE_OK : kIE_NotThisFormat;
}

// ---------------------------------------------------------------------------
// Writing

void XML_IE::WriteText(const VString& inText)
{
    // The result of the write is dropped here; WriteHeader, WriteRecord and WriteEOF ask
    // IsOutputOK once at their end.
    std::string bytes;
    EncodeText(inText, bytes);
    (void)Write_File(bytes.data(), bytes.size());
}

// Serves element text and attribute values alike, which is why double quotes are escaped too. A
// control character that XML does not admit becomes a space, so neighbouring words stay apart.
void XML_IE::WriteEscaped(const VString& inText)
{
    VString out;
    for (VIndex i = 1; i <= inText.GetLength(); ++i) {
        const UniChar c = inText.GetUniChar(i);
        // Control characters have no place in XML 1.0 text.
        if (c < 32 && !vIsXMLChar(c))
            out.AppendUniChar(' ');
        else if (const char* reference = vXMLReference(c, EXMLEscaping::kDoubleQuoted))
            out.AppendCString(reference);
        else
            out.AppendUniChar(c);
    }
    WriteText(out);
}

void XML_IE::WriteCR()
{
    if (fSettings->GetXMLIndentation())
        Write_CR();
}

void XML_IE::WriteTabs(int inCount)
{
    if (fSettings->GetXMLIndentation())
        for (int i = 0; i < inCount; ++i)
            WriteText(VString("\t"));
}

void XML_IE::CleanXMLName(VString& ioName, int inPosition, const char* inFallback) const
{
    // Without this setting names are written as they are. With it, "First Name" becomes
    // "First_Name", "1st" becomes "_1st" and "xmlData" becomes "_xmlData", as XML reserves that
    // beginning. A name still not valid, such as "a&b" at position 3, is replaced by the fallback
    // and its position, "Field_3".
    if (!fSettings->GetXMLReplaceSpaces() || ioName.IsEmpty())
        return;
    VString name;
    for (VIndex i = 1; i <= ioName.GetLength(); ++i) {
        const UniChar c = ioName.GetUniChar(i);
        name.AppendUniChar(c == ' ' ? UniChar('_') : c);
    }
    VString first;
    name.GetSubString(1, 1, first);
    VString head;
    name.GetSubString(1, std::min<VIndex>(3, name.GetLength()), head);
    if (!XMLIsValidName(first) || head.EqualToString(VString("xml"), false)) {
        VString prefixed("_");
        prefixed.AppendString(name);
        name = prefixed;
    }
    if (!XMLIsValidName(name)) {
        name = VString(inFallback);
        if (inPosition != 0)
            name.AppendString(VString(std::to_string(inPosition).c_str()));
    }
    ioName = name;
}

VString XML_IE::TableName() const
{
    VString name;
    VDB8ZTableProxy* proxy = GetCritHandle(fSettings->GetTable());
    if (proxy != nullptr)
        VDB8ZTableProxy::GetName(proxy, name);
    if (name.IsEmpty())
        name = VString("Table_1");
    CleanXMLName(name, 1, "Table_");
    return name;
}

VString XML_IE::EncodingName()
{
    return fSettings->GetEncoding().IsEmpty() ? VString("UTF-8") : fSettings->GetEncoding();
}

// Returns one name per export field, in their order, so that WriteRecord can pair the two lists by
// index.
std::vector<VString> XML_IE::FieldNames() const
{
    std::vector<VString> names;
    int position = 1;
    for (auto& f : fSettings->ExportFields()) {
        VString name;
        f->GetName(name, false);
        if (name.IsEmpty())
            name = VString(("Field_" + std::to_string(position)).c_str());
        CleanXMLName(name, position, "Field_");
        names.push_back(name);
        ++position;
    }
    return names;
}

void XML_IE::WriteDTDBody()
{
    const std::vector<VString> names = FieldNames();
    const VString table = TableName();
    VString list;
    for (size_t i = 0; i < names.size(); ++i) {
        WriteText(VString("<!ELEMENT "));
        WriteText(names[i]);
        WriteText(VString(" (#PCDATA)>"));
        Write_CR();
        if (i > 0)
            list.AppendString(VString(", "));
        list.AppendString(names[i]);
        // The question mark makes the element optional, since WriteRecord leaves out fields
        // without a name. Fields A and B of table T give the content model (A?, B?).
        list.AppendUniChar('?');
    }
    WriteText(VString("<!ELEMENT "));
    WriteText(table);
    WriteText(VString(" ("));
    WriteText(list);
    WriteText(VString(")>"));
    Write_CR();
    WriteText(VString("<!ELEMENT Root ("));
    WriteText(table);
    WriteText(VString("*)>"));
    Write_CR();
}

void XML_IE::WriteDeclaration()
{
    WriteText(VString("<?xml version=\"1.0\" encoding=\""));
    WriteText(EncodingName());
    WriteText(VString("\"?>"));
    WriteCR();
}

bool XML_IE::WriteHeader()
{
    // The byte order mark is written raw, ahead of any encoded text. Plain UTF-16 gets the
    // little-endian mark.
    if (GetActualCharSet() == VTC_UTF_16 || GetActualCharSet() == VTC_UTF_16_SmallEndian)
        (void)Write_File("\xFF\xFE", 2);
    else if (GetActualCharSet() == VTC_UTF_16_BigEndian)
        (void)Write_File("\xFE\xFF", 2);
    WriteDeclaration();
    const uint8_t mode = fSettings->GetDTDMode();
    if (mode == IE_Settings::kDTD_Inside) {
        WriteText(VString("<!DOCTYPE Root ["));
        Write_CR();
        WriteDTDBody();
        WriteText(VString("]>"));
        Write_CR();
    } else if (mode == IE_Settings::kDTD_Outside) {
        // The DTD goes to a file beside the document, named after it.
        std::filesystem::path dtd(fSettings->GetFilePath().ToStdString());
        dtd.replace_extension(".dtd");
        std::FILE* file = std::fopen(dtd.string().c_str(), "wb");
        if (file != nullptr) {
            // The text writers send their output to fOutput, so it is pointed at the DTD file for
            // a moment and put back before the document goes on.
            std::FILE* document = fOutput;
            fOutput = file;
            WriteDeclaration();
            WriteDTDBody();
            fOutput = document;
            // Closing flushes what is still buffered, so a full disk may show up only here.
            if (std::fclose(file) != 0)
                fOutputFailed = true;
        }
        WriteText(VString("<!DOCTYPE Root SYSTEM \""));
        // Just the file name is referenced, so the pair can be moved together: out/list.xml refers
        // to "list.dtd".
        WriteEscaped(VString(dtd.filename().string().c_str()));
        WriteText(VString("\">"));
        Write_CR();
    } else if (mode == IE_Settings::kDTD_Reference && !fSettings->GetDTDName().IsEmpty()) {
        WriteText(VString("<!DOCTYPE Root SYSTEM \""));
        WriteEscaped(fSettings->GetDTDName());
        WriteText(VString("\">"));
        Write_CR();
    }
    if (!fSettings->GetStyleSheet().IsEmpty()) {
        WriteText(VString("<?xml-stylesheet type=\"text/xsl\" href=\""));
        WriteEscaped(fSettings->GetStyleSheet());
        WriteText(VString("\"?>"));
        WriteCR();
    }
    WriteText(VString("<Root>"));
    WriteCR();
    return IsOutputOK();
}

bool XML_IE::WriteRecord(int32_t inIndex)
{
    const VString table = TableName();
    const std::vector<VString> names = FieldNames();
    WriteText(VString("<"));
    WriteText(table);
    WriteText(VString(">"));
    WriteCR();
    size_t position = 0;
    for (auto& f : fSettings->ExportFields()) {
        VString name;
        f->GetName(name, false);
        // The position advances before a nameless field is skipped. Otherwise the fields after it
        // would be written under the wrong names.
        const VString& element = names[position++];
        if (name.IsEmpty())
            continue;
        WriteTabs(2);
        WriteText(VString("<"));
        WriteText(element);
        WriteText(VString(">"));
        VString value;
        f->GetFormattedValue(value, inIndex, false, true);
        WriteEscaped(value);
        WriteText(VString("</"));
        WriteText(element);
        WriteText(VString(">"));
        WriteCR();
    }
    WriteTabs(1);
    WriteText(VString("</"));
    WriteText(table);
    WriteText(VString(">"));
    WriteCR();
    return IsOutputOK();
}

bool XML_IE::WriteEOF()
{
    WriteText(VString("</Root>"));
    WriteCR();
    return IsOutputOK();
}

}   // namespace ovak::ie
