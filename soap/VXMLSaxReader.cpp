// The SAX reader and its commands: an open document is parsed progressively,
// one parser step at a time, and the events met are queued; command 860
// gives out the kind of the next event, and commands 873 to 879 read the
// values of the first event of the kind they expect.
#include <xercesc/framework/XMLAttr.hpp>
#include <xercesc/framework/XMLElementDecl.hpp>
#include <xercesc/framework/XMLEntityDecl.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

#include "Sources/CoreRuntime/V8ZFileManager.h"
#include "interpreter/context/V8ZFileManagerHold.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VFileDesc.h"
#include "platform/xml/VXMLDom.h"
#include "soap/VXMLMgr.h"
#include "soap/detail/VXMLSax.h"
#include "soap/detail/XMLCommandsSupport.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"

namespace ovak {

namespace {

VString saxread_Text(const XMLCh* inText) { return inText != nullptr ? XMLToVString(inText) : VString(); }

// A string of an event node emptied; a buffer shared with a variable is
// let go, a buffer of its own kept.
void saxread_Empty(VString& ioString)
{
    if (!ioString.IsEmpty())
        ioString.FromCString(nullptr);
}

// The parser's text put in a string of an event node, into the buffer the
// string kept from an earlier event when it has room: a reading loop then
// allocates nothing for the names and texts of its events.
void saxread_Put(VString& ioString, const XMLCh* inText, XMLSize_t inLength)
{
    if (inText == nullptr || inLength == 0)
        saxread_Empty(ioString);
    else
        ioString.FromUniString(reinterpret_cast<const UniChar*>(inText), VIndex(inLength));
}

void saxread_Put(VString& ioString, const XMLCh* inText)
{
    if (inText == nullptr)
        saxread_Empty(ioString);
    else
        ioString.FromUniCString(reinterpret_cast<const UniChar*>(inText));
}

// A list of texts of at least as many strings as the attributes, each
// string kept from an earlier element where there was one.
void saxread_Reserve(std::vector<VString>& ioList, XMLSize_t inCount)
{
    if (ioList.size() < inCount)
        ioList.resize(inCount);
}

}   // namespace

// ---------------------------------------------------------------------------
// Events

SAX8ZNode& SAX8ZDocumentHandler::_Append(int16_t inKind)
{
    if (fSpareNodes.empty()) {
        fNodes.push_back(std::make_unique<SAX8ZNode>(inKind));
        return *fNodes.back();
    }
    // A node of an event read before, emptied: as a new one.
    std::unique_ptr<SAX8ZNode> node = std::move(fSpareNodes.back());
    fSpareNodes.pop_back();
    // The strings keep their buffers for the texts of this event, and a
    // start element sets its own number of attributes. Every event but the
    // end of the document writes its first text over the old one.
    node->fKind = inKind;
    if (inKind == kSAXEvent_EndDocument)
        saxread_Empty(node->fText);
    saxread_Empty(node->fText2);
    saxread_Empty(node->fText3);
    node->fConsumed = false;
    node->fAttrCount = 0;
    fNodes.push_back(std::move(node));
    return *fNodes.back();
}

void SAX8ZDocumentHandler::PopFront()
{
    Recycle(std::move(fNodes.front()));
    fNodes.pop_front();
}

void SAX8ZDocumentHandler::Recycle(std::unique_ptr<SAX8ZNode> inNode)
{
    if (inNode != nullptr && fSpareNodes.size() < 16)
        fSpareNodes.push_back(std::move(inNode));
}

void SAX8ZDocumentHandler::XMLDecl(const XMLCh* const inVersion, const XMLCh* const inEncoding,
                                   const XMLCh* const inStandalone, const XMLCh* const)
{
    SAX8ZNode& node = _Append(kSAXEvent_Declaration);
    saxread_Put(node.fText, inEncoding);
    saxread_Put(node.fText2, inVersion);
    saxread_Put(node.fText3, inStandalone);
}

void SAX8ZDocumentHandler::docComment(const XMLCh* const inComment)
{
    saxread_Put(_Append(kSAXEvent_Comment).fText, inComment);
}

void SAX8ZDocumentHandler::docPI(const XMLCh* const inTarget, const XMLCh* const inData)
{
    SAX8ZNode& node = _Append(kSAXEvent_Instruction);
    saxread_Put(node.fText, inTarget);
    saxread_Put(node.fText2, inData);
}

void SAX8ZDocumentHandler::startElement(const xc::XMLElementDecl& inDecl, const unsigned int,
                                        const XMLCh* const inPrefix, const xc::RefVectorOf<xc::XMLAttr>& inAttributes,
                                        const XMLSize_t inCount, const bool inEmpty, const bool)
{
    SAX8ZNode& node = _Append(kSAXEvent_StartElement);
    saxread_Put(node.fText, inDecl.getBaseName());
    saxread_Put(node.fText2, inPrefix);
    saxread_Reserve(node.fAttrNames, inCount);
    saxread_Reserve(node.fAttrValues, inCount);
    node.fAttrCount = inCount;
    for (XMLSize_t i = 0; i < inCount; ++i) {
        const xc::XMLAttr* attribute = inAttributes.elementAt(i);
        saxread_Put(node.fAttrNames[i], attribute->getName());
        saxread_Put(node.fAttrValues[i], attribute->getValue());
    }
    if (inEmpty) {
        SAX8ZNode& end = _Append(kSAXEvent_EndElement);
        const SAX8ZNode& start = *fNodes[fNodes.size() - 2];
        saxread_Put(end.fText, reinterpret_cast<const XMLCh*>(start.fText.GetCPointer()),
                    XMLSize_t(start.fText.GetLength()));
        saxread_Put(end.fText2, reinterpret_cast<const XMLCh*>(start.fText2.GetCPointer()),
                    XMLSize_t(start.fText2.GetLength()));
    }
}

void SAX8ZDocumentHandler::endElement(const xc::XMLElementDecl& inDecl, const unsigned int, const bool,
                                      const XMLCh* const inPrefix)
{
    SAX8ZNode& node = _Append(kSAXEvent_EndElement);
    saxread_Put(node.fText, inDecl.getBaseName());
    saxread_Put(node.fText2, inPrefix);
}

void SAX8ZDocumentHandler::docCharacters(const XMLCh* const inChars, const XMLSize_t inLength, const bool inCDATA)
{
    // The parser hands long text over in pieces: they make one event.
    if (!inCDATA && !fNodes.empty() && fNodes.back()->fKind == kSAXEvent_Characters && !fNodes.back()->fConsumed) {
        fNodes.back()->fText.AppendUniChars(reinterpret_cast<const UniChar*>(inChars), VIndex(inLength));
        return;
    }
    saxread_Put(_Append(inCDATA ? kSAXEvent_CData : kSAXEvent_Characters).fText, inChars, inLength);
}

void SAX8ZDocumentHandler::endEntityReference(const xc::XMLEntityDecl& inDecl)
{
    SAX8ZNode& node = _Append(kSAXEvent_Entity);
    saxread_Put(node.fText, inDecl.getName());
    saxread_Put(node.fText2, inDecl.getValue());
    saxread_Put(node.fText3, inDecl.getNotationName());
}

void SAX8ZDocumentHandler::endDocument() { _Append(kSAXEvent_EndDocument); }

void SAX8ZHandlers::_Raise(const xc::SAXParseException& inError, int32_t inCode)
{
    if (fContext == nullptr)
        return;
    const VString detail = XMLParserMessage(saxread_Text(inError.getMessage()), int64_t(inError.getLineNumber()),
                                            int64_t(inError.getColumnNumber()));
    VXMLMgr::XML8ZError(fContext, 1, inCode, &detail);
}

void SAX8ZHandlers::error(const xc::SAXParseException& inError) { _Raise(inError, kXMLErr_SAXError); }
void SAX8ZHandlers::fatalError(const xc::SAXParseException& inError) { _Raise(inError, kXMLErr_SAXFatal); }
void SAX8ZHandlers::warning(const xc::SAXParseException& inError) { _Raise(inError, kXMLErr_Parse); }

// ---------------------------------------------------------------------------
// Input

XML8ZBinInputStream::XML8ZBinInputStream(VFileDesc* inFile) : fFile(inFile), fSize(inFile->GetSize()) {}

XMLFilePos XML8ZBinInputStream::curPos() const { return XMLFilePos(fFile->GetPos()); }

XMLSize_t XML8ZBinInputStream::readBytes(XMLByte* const outBuffer, const XMLSize_t inMax)
{
    const int64_t left = fSize - fFile->GetPos();
    if (left <= 0 || inMax == 0)
        return 0;
    const VSize wanted = VSize(int64_t(inMax) < left ? int64_t(inMax) : left);
    VSize read = 0;
    if (fFile->GetData(outBuffer, wanted, read) != VE_OK)
        ThrowXML(xc::XMLPlatformUtilsException, xc::XMLExcepts::File_CouldNotReadFromFile);
    return XMLSize_t(read);
}

XML8ZURLInputSource::XML8ZURLInputSource(VFileDesc* inFile, const VString& inURL) : fFile(inFile)
{
    StXMLText url(inURL);
    setSystemId(url.Get());
}

xc::BinInputStream* XML8ZURLInputSource::makeStream() const { return new XML8ZBinInputStream(fFile); }

// ---------------------------------------------------------------------------
// The reader

XML8ZSaxReader::XML8ZSaxReader(int32_t inDocRef) : fDocRef(inDocRef) {}

XML8ZSaxReader::~XML8ZSaxReader()
{
    try {
        if (fParser && fScanToken)
            fParser->parseReset(*fScanToken);
    } catch (...) {
    }
    fParser.reset();
}

int32_t XML8ZSaxReader::XMLReaderInit(runtime8zLink* inLink)
{
    VFileDesc* file = GetXMLOpenDocument(inLink, fDocRef);
    if (file == nullptr || file->GetPath().GetPath().GetLength() == 0)
        return kXMLErr_NoDocument;
    VXMLMgr* manager = VXMLMgr::Get(inLink);
    fFile = file;
    fPath = file->GetPath().GetPath();
    try {
        VString url("file://");
        url.AppendString(file->GetPath().GetPath());
        fInputSource = std::make_unique<XML8ZURLInputSource>(file, url);
        fParser.reset(XMLCreateProgressiveSAXParser(manager != nullptr && manager->fAllowExternalEntities));
        if (!fParser)
            return -1;
        fDocHandler = std::make_unique<SAX8ZDocumentHandler>();
        fHandlers = std::make_unique<SAX8ZHandlers>();
        fParser->installAdvDocHandler(fDocHandler.get());
        fParser->setErrorHandler(fHandlers.get());
    } catch (...) {
        fParser.reset();
        return -1;
    }
    return 0;
}

bool XML8ZSaxReader::IsStale(runtime8zLink* inLink) const
{
    return IsStale(inLink != nullptr ? V8ZFileManager::Of(inLink) : nullptr);
}

bool XML8ZSaxReader::IsStale(const V8ZFileManager* inFiles) const
{
    return !fCheck.IsSame(inFiles, fDocRef, fFile, fPath);
}

void XML8ZSaxReader::SetContext(runtime8zLink* inLink)
{
    fContext = inLink;
    if (fHandlers)
        fHandlers->fContext = inLink != nullptr ? inLink->fBlock : nullptr;
}

bool XML8ZSaxReader::ParseStep()
{
    if (fFailed || !fParser)
        return false;
    try {
        if (!fScanToken) {
            fScanToken = std::make_unique<xc::XMLPScanToken>();
            if (!fParser->parseFirst(*fInputSource, *fScanToken))
                fFailed = true;
        } else if (!fParser->parseNext(*fScanToken)) {
            fFailed = true;
        }
    } catch (const xc::XMLException& inError) {
        if (fContext != nullptr) {
            const VString detail = saxread_Text(inError.getMessage());
            VXMLMgr::XML8ZError(fContext->fBlock, 2, kXMLErr_SAXException, &detail);
        }
        fFailed = true;
    } catch (...) {
        // A parse exception has been reported by the error handler.
        fFailed = true;
    }
    return !fFailed;
}

namespace {

// The reader of parameter 1's document for one command, made when there is
// none; unbound from the command at its end. The calling process is looked
// up once for the command: its XML manager, its document table and its OK.
class StUseXML8ZSaxReader {
public:
    explicit StUseXML8ZSaxReader(runtime8zLink* inLink)
        : fProcess(VDBLanguageContext_interpreted::From(runtime8zLink::LanguageContextOf(inLink)))
    {
        VXMLMgr* manager = VXMLMgr::Get(fProcess);
        if (manager == nullptr)
            return;
        const int32_t reference = GetXMLDocumentReference(inLink, 1);
        fReader = manager->GetSaxReader(reference);
        // A reader whose document was closed by another process sharing the
        // table must not touch it again.
        if (fReader != nullptr && fReader->IsStale(Get8ZFileManager(fProcess))) {
            manager->UnRegisterSaxReader(reference);
            fReader = nullptr;
        }
        if (fReader == nullptr)
            fReader = manager->RegisterSaxReader(inLink, reference);
        if (fReader != nullptr)
            fReader->SetContext(inLink);
    }
    ~StUseXML8ZSaxReader()
    {
        if (fReader != nullptr)
            fReader->SetContext(nullptr);
    }
    StUseXML8ZSaxReader(const StUseXML8ZSaxReader&) = delete;
    StUseXML8ZSaxReader& operator=(const StUseXML8ZSaxReader&) = delete;

    XML8ZSaxReader* Get() const { return fReader; }
    void SetOK(bool inOK) const
    {
        if (fProcess != nullptr)
            fProcess->SetOKVariable(inOK);
    }

private:
    VDBLanguageContext_interpreted* fProcess;
    XML8ZSaxReader* fReader = nullptr;
};

void do_SAX_GetXMLNode(runtime8zLink* inLink)
{
    StUseXML8ZSaxReader use(inLink);
    XML8ZSaxReader* reader = use.Get();
    if (reader == nullptr) {
        VXMLMgr::XML8ZError(inLink->fBlock, 2, kXMLErr_NoDocument);
        returnLong(inLink, -1);
        use.SetOK(false);
        return;
    }
    auto& nodes = reader->Nodes();
    while (!nodes.empty() && nodes.front()->fConsumed)
        reader->Events().PopFront();
    if (nodes.empty() && !reader->fAtEnd) {
        while (nodes.empty() && reader->ParseStep()) {
        }
        // Text the parser hands over across steps is given out whole.
        while (nodes.size() == 1 && nodes.front()->fKind == kSAXEvent_Characters && reader->ParseStep()) {
        }
        if (nodes.empty()) {
            reader->fAtEnd = true;
            returnLong(inLink, kSAXEvent_EndDocument);
            use.SetOK(false);
            return;
        }
    }
    if (nodes.empty()) {
        returnLong(inLink, kSAXEvent_EndDocument);
        use.SetOK(true);
        return;
    }
    SAX8ZNode& node = *nodes.front();
    node.fConsumed = true;
    if (node.fKind == kSAXEvent_EndDocument)
        reader->fAtEnd = true;
    returnLong(inLink, node.fKind);
    use.SetOK(true);
}

// A parameter of this kind can take text: a text kind, or a variable without
// a kind yet.
bool saxread_TakesText(uint8_t inKind) { return IsAlphaKind(inKind) || inKind == CV_Undefined || inKind == CV_Variant; }

void do_SAX_GetXMLNodeValues(runtime8zLink* inLink)
{
    static const int16_t kExpected[] = {kSAXEvent_Declaration,  kSAXEvent_Comment,    kSAXEvent_Instruction,
                                        kSAXEvent_StartElement, kSAXEvent_Characters, kSAXEvent_CData,
                                        kSAXEvent_Entity};
    const int index = int(inLink->fCommandNumber) - 873;
    if (index < 0 || index >= int(sizeof kExpected / sizeof kExpected[0]))
        return;
    const int16_t expected = kExpected[index];
    StUseXML8ZSaxReader use(inLink);
    XML8ZSaxReader* reader = use.Get();
    if (reader == nullptr) {
        VXMLMgr::XML8ZError(inLink->fBlock, 2, kXMLErr_NoDocument);
        use.SetOK(false);
        return;
    }
    auto& nodes = reader->Nodes();
    auto matches = [expected](int16_t inKind) {
        return inKind == expected || (expected == kSAXEvent_StartElement && inKind == kSAXEvent_EndElement);
    };
    while (!nodes.empty() && !matches(nodes.front()->fKind))
        reader->Events().PopFront();
    if (nodes.empty()) {
        VXMLMgr::XML8ZError(inLink->fBlock, 2, kXMLErr_NoEvent);
        use.SetOK(false);
        return;
    }
    std::unique_ptr<SAX8ZNode> node = std::move(nodes.front());
    nodes.pop_front();
    // The node serves a later event once its values are given out.
    struct Recycle {
        SAX8ZDocumentHandler& fEvents;
        std::unique_ptr<SAX8ZNode>& fNode;
        ~Recycle() { fEvents.Recycle(std::move(fNode)); }
    } recycle{reader->Events(), node};
    const int count = inLink->fParameterCount;
    if (count >= 2)
        VXMLMgr::SetTextParam(node->fText, inLink, 2);
    const int16_t kind = node->fKind;
    // Comments, text and CDATA have one value; the others a second text
    // (the prefix of an element), then the attributes or a third value.
    if (kind == kSAXEvent_Comment || kind == kSAXEvent_Characters || kind == kSAXEvent_CData || count < 3) {
        use.SetOK(true);
        return;
    }
    // One data source of parameter 3 answers its kind and takes the text
    // (a variable's held here, without an allocation).
    VParamVariableHold heldThird(inLink, 3);
    // A text variable takes the text in place; any other target has its
    // kind checked first.
    if (!VXMLMgr::StoreTextInPlace(node->fText2, heldThird)) {
        VRefPtr<VDataSource> third;
        if (heldThird.HeldSource() == nullptr)
            third.Adopt(CreateDataSource(inLink, 3, false));
        VDataSource* thirdSource = heldThird.HeldSource() != nullptr ? heldThird.HeldSource() : third.Get();
        int16_t length = 0;
        const uint8_t thirdKind = thirdSource != nullptr ? thirdSource->GetValueKind(length) : GetParamKind(inLink, 3);
        if (!saxread_TakesText(thirdKind)) {
            zsyntax(54, inLink);
            use.SetOK(false);
            return;
        }
        VXMLMgr::SetTextParam(node->fText2, thirdSource, thirdKind);
    }
    bool ok = true;
    if (count >= 4 && (kind == kSAXEvent_StartElement || kind == kSAXEvent_EndElement)) {
        ok = VXMLMgr::GetXMLAttributesParameters(std::span(node->fAttrNames.data(), node->fAttrCount),
                                                 std::span(node->fAttrValues.data(), node->fAttrCount), 4, inLink);
    } else if (count >= 4 && kind == kSAXEvent_Declaration) {
        SetBoolParam(inLink, 4, node->fText3.EqualToString(VString("yes"), true));
    } else if (count >= 4) {
        VXMLMgr::SetTextParam(node->fText3, inLink, 4);
    }
    use.SetOK(ok);
}

}   // namespace

void InstallXMLSaxReaderCommands()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_NextXmlEvent, &do_SAX_GetXMLNode},         {kCmd_ReadXmlDeclaration, &do_SAX_GetXMLNodeValues},
        {kCmd_ReadXmlComment, &do_SAX_GetXMLNodeValues}, {kCmd_ReadXmlProcessingInstruction, &do_SAX_GetXMLNodeValues},
        {kCmd_ReadXmlElement, &do_SAX_GetXMLNodeValues}, {kCmd_ReadXmlCharacters, &do_SAX_GetXMLNodeValues},
        {kCmd_ReadXmlCdata, &do_SAX_GetXMLNodeValues},   {kCmd_ReadXmlEntity, &do_SAX_GetXMLNodeValues},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak
