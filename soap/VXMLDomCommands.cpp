// The DOM commands of the language: parsing (files and BLOBs, with
// validation and a safe resource resolver), closing, navigation and
// reading, creation, editing, export and information.
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <memory>

#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "opening/folders/V8ZFolders.h"
#include "platform/core/VBase64Coder.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VURL.h"
#include "platform/mac/MacHandles.h"
#include "platform/network/VHTTPClient.h"
#include "soap/VXMLMgr.h"
#include "soap/detail/VXMLSax.h"
#include "soap/detail/XMLCommandsSupport.h"
#include "platform/core/VMemoryBuffer.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParams.h"
#include "values/datasources/VDataSourceProxy.h"
#include "values/datasources/VDataSources.h"
#include "values/tokens/TokenFormat.h"

namespace ovak {

// Sets the language's OK variable. Without a language context, or when it is not an interpreted
// one, the call does nothing.
void xmlcmd_SetOK(runtime8zLink* inLink, bool inOK)
{
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    if (auto* interpreted = context != nullptr ? VDBLanguageContext_interpreted::From(context) : nullptr)
        interpreted->SetOKVariable(inOK);
}

// Whether parameter n is the "*" operator (its token, or the empty slot the
// evaluator leaves for an operator operand).
bool xmlcmd_IsStar(runtime8zLink* inLink, int inNumber) { return IsStarParam(inLink, inNumber); }

namespace {

// Makes the null element reference the result of the command; OK is not touched, which xmlcmd_Fail
// does in addition.
void xmlcmd_Null(runtime8zLink* inLink) { ReturnNodeRef(inLink, nullptr, nullptr); }

// A command that fails: OK 0 and the null element reference as its result.
void xmlcmd_Fail(runtime8zLink* inLink)
{
    xmlcmd_SetOK(inLink, false);
    xmlcmd_Null(inLink);
}

// The text of parameter n (empty when absent); false when it is there but
// could not be read (the read raised its error).
bool xmlcmd_Text(runtime8zLink* inLink, int inNumber, VString& outText)
{
    // Cleared first, so an absent parameter reads as empty text with the result true. On false the
    // callers mostly return at once without setting OK, since the read has raised its error.
    outText.Clear();
    return inLink->fParameterCount < inNumber || GetStringParam(inLink, inNumber, outText);
}

// The element path of parameter 2, for the element of parameter 1: false,
// with the command failed, when there is no element or the path is not a
// valid one (error of a bad name).
bool xmlcmd_ElementPath(runtime8zLink* inLink, const xc::DOMElement* inElement, VString& outPath, bool* outIsPath)
{
    // An absent element fails the command without raising an error here; only a path of the wrong
    // form raises one from this function.
    if (inElement == nullptr) {
        xmlcmd_Fail(inLink);
        return false;
    }
    if (!xmlcmd_Text(inLink, 2, outPath)) {
        xmlcmd_Fail(inLink);
        return false;
    }
    if (!VXMLMgr::IsValidPath(outPath, outIsPath)) {
        VXMLMgr::XML8ZError(inLink->fBlock, 2, kXMLErr_BadName);
        xmlcmd_Fail(inLink);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Resource resolution

bool xmlcmd_IsWebURL(const VString& inText)
{
    return inText.BeginsWith(VString("http://"), false) || inText.BeginsWith(VString("https://"), false);
}

// Downloads an http or https document with the HTTP client (certificates
// and host names checked, redirects followed); false with the reason when
// the answer is not a 200.
bool xmlcmd_Download(const VString& inURL, std::string& outBody, VString& outReason)
{
    // Emptied before anything can fail, so a false result comes with an empty body, whatever the
    // caller passed in.
    outBody.clear();
    VHTTPClient client;
    if (!client.Init(inURL.ToStdString())) {
        outReason = VString("the address cannot be requested");
        return false;
    }
    client.SetFollowRedirects(true);
    client.SetTimeouts(30, 300);
    const int result = client.Send(HTTP_CLIENT_GET);
    // Redirects have been followed by now, so the status is that of the last answer. Any code
    // other than 200 is a failure, also other success codes such as 204.
    if (result != 0 || client.GetHTTPStatusCode() != 200) {
        outReason = VString("the document could not be downloaded: ");
        // A failed transfer has no status line to quote, so the reason comes from the client's own
        // error text; otherwise the server's status line is used.
        if (result != 0)
            outReason.AppendString(VString(client.GetLastErrorText().c_str()));
        else
            outReason.AppendString(VString(client.GetResponseStatusLine().c_str()));
        return false;
    }
    outBody = client.GetResponseBody();
    return true;
}

// Serves external resources during one parse. While the process does not
// allow external entities, only the caller's replacement and DTD or schema
// files of the Resources folders are read; every other external entity or
// DTD gets an empty body, so no local file or network resource leaks in.
class DOMRedirectHandlers : public xc::XMLEntityResolver {
public:
    // fOverride is the object's own copy of the replacement, because resolveEntity uses it up. The
    // permission is copied too, so a change of the process option takes effect with the next
    // parse.
    DOMRedirectHandlers(runtime8zLink* inLink, const VString& inOverride, bool inAllowExternal)
        : fLink(inLink), fOverride(inOverride), fAllowExternal(inAllowExternal)
    {
    }

    // Decides what the parser reads for one external resource: first the caller's replacement,
    // then, if external entities are allowed, the resource itself, else a file of the Resources
    // folders. The parser deletes the source it gets. A null result would let it fetch the
    // resource by its own means, so each refusal returns an empty source instead.
    xc::InputSource* resolveEntity(xc::XMLResourceIdentifier* inResource) override
    {
        try {
            if (fOverride.GetLength() > 0) {
                // Positions count from 1 and 0 means absent, so this asks whether the replacement
                // contains an XML declaration and is therefore a document, not a path.
                if (fOverride.Find(VString("<?xml")) > 0)
                    return _TextSource(fOverride);   // kept: every request gets the text
                // Copied before fOverride is cleared, since the path is still needed below. Later
                // requests, for example for a file that the replacement itself includes, find
                // fOverride empty and take the rules further down.
                VString path = fOverride;
                fOverride.Clear();                   // a path serves the first request only
                if (xmlcmd_IsWebURL(path))
                    return _DownloadSource(path);   // the caller named it
                // A file URL is first turned into a plain path. After that an absolute path is
                // required; a relative one gets the empty source.
                if (path.BeginsWith(VString("file:"))) {
                    std::string local;
                    if (!VURL(path.ToStdString(), true).GetFilePath(local))
                        return _Empty();   // another machine's file, or a NUL escape
                    path = VString(local);
                }
                if (path.BeginsWith(VString("/")))
                    return _FileSource(path);
                return _Empty();
            }
            const VString system = XMLToVString(inResource->getSystemId());
            // Web addresses are fetched with the program's own HTTP client; other identifiers are
            // left to the parser two lines further on.
            if (fAllowExternal && xmlcmd_IsWebURL(system))
                return _DownloadSource(system);
            if (fAllowExternal)
                return nullptr;   // the parser's own resolution
            // Reached while external entities are not allowed. The extension decides whether the
            // Resources folders are searched at all.
            if (system.EndsWith(VString(".dtd")) || system.EndsWith(VString(".xsd"))) {
                VString found;
                if (_FindInResources(system, found))
                    return _FileSource(found);
            }
            return _Empty();
        } catch (...) {
            // An exception must not pass through the parser's callback, and a null result would
            // open the parser's own resolution, so a failure is answered with the empty source.
            return _Empty();
        }
    }

private:
    static xc::InputSource* _Empty()
    {
        // The source does not take over this array (last argument false) and keeps a pointer to
        // it, so it has to be static. The source object itself is new each time because the parser
        // deletes it.
        static const XMLByte kNothing[1] = {0};
        return new xc::MemBufInputSource(kNothing, 0, "empty", false);
    }
    static xc::InputSource* _TextSource(const VString& inText)
    {
        // A UTF-16 character unit takes two bytes, so 100 units give 200 bytes. The two extra
        // bytes of the allocation are not counted in the source's length.
        const XMLSize_t bytes = XMLSize_t(inText.GetLength()) * 2;
        auto* copy = new XMLByte[bytes + 2];
        std::memcpy(copy, inText.GetCPointer(), bytes);
        // The last argument hands the array over, so the source frees it; fOverride can then be
        // cleared or destroyed without harm to a running read.
        auto* source = new xc::MemBufInputSource(copy, bytes, "Blob", true);
        // Names the encoding of the bytes outright. The text's own declaration may say UTF-8,
        // which was true of some file but not of this UTF-16 copy.
        source->setEncoding(xc::XMLUni::fgUTF16EncodingString);
        return source;
    }
    // A failed download gives an empty body: the parse then reports what
    // it misses.
    static xc::InputSource* _DownloadSource(const VString& inURL)
    {
        std::string body;
        VString reason;
        // The reason is dropped here. An answer with status 200 but no content is treated like a
        // failed download.
        if (!xmlcmd_Download(inURL, body, reason) || body.empty())
            return _Empty();
        auto* copy = new XMLByte[body.size()];
        std::memcpy(copy, body.data(), body.size());
        return new xc::MemBufInputSource(copy, XMLSize_t(body.size()), "HTTPReply", true);
    }
    static xc::InputSource* _FileSource(const VString& inPath)
    {
        // Nothing is opened yet: the parser opens the file when it asks the source for its stream,
        // so a missing file shows up there.
        StXMLText path(inPath);
        return new xc::LocalFileInputSource(path);
    }
    // The last component of the system identifier, looked for in the
    // database's Resources folder, then the application's.
    bool _FindInResources(const VString& inSystemID, VString& outPath) const
    {
        // The directory part is cut off, so "../schemas/order.xsd" is looked for as "order.xsd"
        // directly in the folders. An identifier ending in a slash leaves an empty name and is
        // refused, as are the two directory names.
        std::string id = inSystemID.ToStdString();
        const size_t slash = id.find_last_of('/');
        std::string name = slash == std::string::npos ? id : id.substr(slash + 1);
        if (name.empty() || name == "." || name == "..")
            return false;
        // The order gives the database's file precedence over the application's file of the same
        // name.
        const Kind8ZFolder kinds[] = {eFolder_DatabaseResources, eFolder_ApplicationResources};
        for (Kind8ZFolder kind : kinds) {
            VRefPtr<VFolder> folder;
            // The folder comes retained, and Adopt takes over that reference, so it is given back
            // when this round of the loop ends.
            folder.Adopt(Retain8ZFolder(kind, false, Get8ZApplicationFolderDatabase()));
            if (folder.Get() == nullptr)
                continue;
            std::string candidate = folder->GetPath().GetPath().ToStdString();
            // The separator is added just when the folder's path does not end with one.
            if (!candidate.empty() && candidate.back() != '/')
                candidate += '/';
            candidate += name;
            VFile file{VFilePath(VString(candidate.c_str()))};
            if (file.Exists()) {
                outPath = VString(candidate.c_str());
                return true;
            }
        }
        return false;
    }

    runtime8zLink* fLink;
    // Replacement text or path still to be served; empty once a path has been used.
    VString fOverride;
    bool fAllowExternal;
};

// A DOMLSParser is given back through release, not deleted by its owner. A document that it built
// and still owns goes with it, which is how a failed parse is cleaned up.
struct ParserRelease {
    void operator()(xc::DOMLSParser* p) const { p->release(); }
};

// Parses from a prepared input and registers the document; the shared end
// of the two parse commands.
void xmlcmd_Parse(runtime8zLink* inLink, xc::DOMLSInput* inInput, const char* inURI, bool inValidate, bool inDTD,
                  bool inSchema, const VString& inOverride)
{
    VXMLMgr* manager = VXMLMgr::Get(inLink);
    std::unique_ptr<xc::DOMLSParser, ParserRelease> parser(
        XMLCreateLSParser(manager != nullptr && manager->fAllowExternalEntities));
    // Takes over inInput, so the early return below frees it too. It is null when the document is
    // read by its address.
    std::unique_ptr<xc::DOMLSInput> input(inInput);
    if (!parser || manager == nullptr) {
        xmlcmd_Fail(inLink);
        return;
    }
    // On the heap because a registered document keeps it: do_GetXMLError later reads the message,
    // line and column from it.
    auto handler = std::make_unique<DOM8ZImplErrorHandler>();
    // Lives on the stack of this call while the parser may live on with the document, so it has to
    // be detached from the parser before the function returns.
    DOMRedirectHandlers resolver(inLink, inOverride, manager->fAllowExternalEntities);
    xc::DOMDocument* document = nullptr;
    try {
        xc::DOMConfiguration* config = parser->getDomConfig();
        // With these two settings the first validation error counts as fatal, and a fatal error
        // ends the parse.
        config->setParameter(xc::XMLUni::fgXercesValidationErrorAsFatal, true);
        config->setParameter(xc::XMLUni::fgXercesContinueAfterFatalError, false);
        config->setParameter(xc::XMLUni::fgDOMValidate, inValidate);
        // The external DTD is loaded just for a validation against a DTD; a plain parse does not
        // ask for it.
        config->setParameter(xc::XMLUni::fgXercesLoadExternalDTD, inValidate && inDTD);
        if (inSchema) {
            config->setParameter(xc::XMLUni::fgXercesSchema, true);
            config->setParameter(xc::XMLUni::fgDOMValidateIfSchema, true);
            // Given a schema without a DTD, a DOCTYPE in the document should not cause DTD
            // validation. The parameter is tested first, because setting one that the parser does
            // not support raises an exception.
            if (!inDTD && config->canSetParameter(xc::XMLUni::fgXercesSkipDTDValidation, true))
                config->setParameter(xc::XMLUni::fgXercesSkipDTDValidation, true);
        }
        // The resolver answers every external resource, validating or not.
        config->setParameter(xc::XMLUni::fgXercesEntityResolver, static_cast<xc::XMLEntityResolver*>(&resolver));
        config->setParameter(xc::XMLUni::fgDOMErrorHandler, static_cast<xc::DOMErrorHandler*>(handler.get()));
        // Ties the handler to the running command for the length of the parse. It is untied right
        // after, since the handler outlives the command.
        handler->fBlock = inLink->fBlock;
        // Here 0 means that no XML declaration occurs in the replacement, so it is the path of a
        // schema, which is loaded ahead of the document. The last argument asks the parser to
        // cache the grammar.
        if (inSchema && inOverride.GetLength() > 0 && inOverride.Find(VString("<?xml")) == 0) {
            StXMLText path(inOverride);
            (void)parser->loadGrammar(path, xc::Grammar::SchemaGrammarType, true);
        }
        // An input in memory comes first, else the address is used. With neither, document stays
        // null and the check for a root element below reports it.
        if (input)
            document = parser->parse(input.get());
        else if (inURI != nullptr)
            document = parser->parseURI(inURI);
    } catch (...) {
        document = nullptr;
        // Raises an error just when the handler has recorded nothing above a warning, so one
        // failure gives one message. The severity then becomes 3, which keeps the check below from
        // raising a second.
        if (handler->fSeverity < 2) {
            VString detail("the XML parser failed");
            VXMLMgr::XML8ZError(inLink->fBlock, 1, kXMLErr_Parse, &detail);
            handler->fSeverity = 3;
        }
    }
    handler->fBlock = nullptr;
    try {
        // The resolver is about to go out of scope, and the parser would otherwise keep a pointer
        // to it. A failure of this step must not undo a good parse, hence the empty catch.
        parser->getDomConfig()->setParameter(xc::XMLUni::fgXercesEntityResolver,
                                             static_cast<xc::XMLEntityResolver*>(nullptr));
    } catch (...) {
    }
    xc::DOMElement* root = document != nullptr ? document->getDocumentElement() : nullptr;
    // A severity of exactly 2 does not reject the document as long as it has a root; above 2 it is
    // refused even if a tree was built.
    if (root == nullptr || handler->fSeverity > 2) {
        if (handler->fSeverity < 2) {
            VString detail("the document has no element");
            VXMLMgr::XML8ZError(inLink->fBlock, 1, kXMLErr_Parse, &detail);
        }
        xmlcmd_Fail(inLink);
        return;   // the parser goes with whatever it built
    }
    try {
        // The document owns the handler from here on, so the parser lets go of it. On the failure
        // path both are destroyed together and this is not needed.
        parser->getDomConfig()->setParameter(xc::XMLUni::fgDOMErrorHandler, static_cast<xc::DOMErrorHandler*>(nullptr));
    } catch (...) {
    }
    // Passes the parser and the handler to the registered document; both unique pointers are empty
    // afterwards. The parser must stay alive as long as the document, since it owns the DOM tree.
    XML8ZDoc* doc = manager->RegisterDOM(parser.release(), document, root, handler.release());
    xmlcmd_SetOK(inLink, true);
    ReturnNodeRef(inLink, doc, root);
}

bool xmlcmd_EndsWith(const VString& inText, const char* inExtension)
{
    return inText.EndsWith(VString(inExtension), false);
}

// Reads a document named by a path or address: parameter 2 asks for validation, parameter 3 names
// or contains what to validate against. A web document is downloaded first and parsed from memory;
// any other source goes to the parser as it is.
void do_ParseXMLDocument(runtime8zLink* inLink)
{
    VString source;
    if (!xmlcmd_Text(inLink, 1, source))
        return;
    if (source.GetLength() == 0) {
        xmlcmd_Fail(inLink);
        return;
    }
    std::string downloaded;
    const bool web = xmlcmd_IsWebURL(source);
    // Downloaded before the other parameters are read, so an address that cannot be reached ends
    // the command with the reason in the error text.
    if (web) {
        VString reason;
        if (!xmlcmd_Download(source, downloaded, reason)) {
            VXMLMgr::XML8ZError(inLink->fBlock, 1, kXMLErr_Parse, &reason);
            xmlcmd_Fail(inLink);
            return;
        }
    } else if (source.BeginsWith(VString("ftp://"), false)) {
        VString detail("ftp documents are not read");
        VXMLMgr::XML8ZError(inLink->fBlock, 1, kXMLErr_Parse, &detail);
        xmlcmd_Fail(inLink);
        return;
    }
    bool validate = false;
    if (inLink->fParameterCount >= 2)
        validate = GetBoolParam(inLink, 2);
    // Without a third parameter validation covers both kinds, DTD and schema.
    bool dtd = validate, schema = validate;
    VString replacement;
    if (validate && inLink->fParameterCount >= 3) {
        VString third;
        if (!xmlcmd_Text(inLink, 3, third))
            return;
        // The extension alone decides here, whether or not the file exists: "order.xsd" gives dtd
        // false and schema true and becomes the replacement. With neither extension both are off,
        // and the text is looked at once more below.
        dtd = xmlcmd_EndsWith(third, ".dtd");
        schema = xmlcmd_EndsWith(third, ".xsd");
        if (dtd || schema)
            replacement = third;
    }
    // Second look at parameter 3 when it was no .dtd or .xsd path: a text with an XML declaration
    // is itself the DTD and is served by the resolver's text source.
    if (validate && inLink->fParameterCount >= 3 && replacement.GetLength() == 0) {
        VString third;
        if (!xmlcmd_Text(inLink, 3, third))
            return;
        if (third.Find(VString("<?xml")) > 0) {
            replacement = third;
            dtd = true;
        }
    }
    if (web) {
        xmlcmd_Parse(inLink, XMLCreateBytesInput(downloaded.data(), downloaded.size(), "HTTPReply"), nullptr, validate,
                     dtd, schema, replacement);
        return;
    }
    // The temporary string lives until the whole call has returned, so the pointer stays valid
    // throughout the parse.
    xmlcmd_Parse(inLink, nullptr, source.ToStdString().c_str(), validate, dtd, schema, replacement);
}

// Parses a document held in a BLOB or a text. Parameters 2 and 3 resemble those of
// do_ParseXMLDocument, but a path in parameter 3 counts just when the file exists.
void do_ParseXMLBlob(runtime8zLink* inLink)
{
    bool validate = false;
    if (inLink->fParameterCount >= 2)
        validate = GetBoolParam(inLink, 2);
    bool dtd = validate, schema = validate;
    VString replacement;
    if (validate && inLink->fParameterCount >= 3) {
        VString third;
        if (!xmlcmd_Text(inLink, 3, third))
            return;
        const bool isFile = VFile(VFilePath(third)).Exists();
        dtd = isFile && xmlcmd_EndsWith(third, ".dtd");
        // Provisional: for an existing file that is no .dtd, schema is true here and is taken back
        // below unless the name ends in .xsd. An existing "notes.txt" thus ends with both kinds
        // off.
        schema = isFile && !dtd;
        if (dtd || (schema && xmlcmd_EndsWith(third, ".xsd")))
            replacement = third;
        else if (third.Find(VString("<?xml")) > 0) {
            replacement = third;
            dtd = true;
        } else
            schema = false;
    }
    // Declared outside the branch so that the bytes are still there while the parse reads the
    // input made from them.
    VMemoryBuffer<> bytes;
    xc::DOMLSInput* input = nullptr;
    // A BLOB is parsed as bytes, whose encoding the parser works out; a parameter of any other
    // kind is read as text.
    if (GetParamKind(inLink, 1) == CV_Blob) {
        if (!GetBlobParam(inLink, 1, bytes)) {
            xmlcmd_Fail(inLink);
            return;
        }
        input = XMLCreateBytesInput(bytes.GetDataPtr(), bytes.GetDataSize());
    } else {
        VString text;
        if (!xmlcmd_Text(inLink, 1, text))
            return;
        input = XMLCreateTextInput(text);
    }
    xmlcmd_Parse(inLink, input, nullptr, validate, dtd, schema, replacement);
}

// Closes a document given by a reference to its root element or to its document node. A reference
// to an inner element is refused with an error, and the document stays open.
void do_CloseXML(runtime8zLink* inLink)
{
    VXMLMgr* manager = VXMLMgr::Get(inLink);
    XML8ZDoc* doc = nullptr;
    xc::DOMNode* node = nullptr;
    VString reference;
    if (!xmlcmd_Text(inLink, 1, reference))
        return;
    ExtractNodeInfoFromReference(reference, doc, &node, false, manager);
    bool ok = false;
    // Registration is tested before anything is read from doc.
    if (doc != nullptr && node != nullptr && manager->IsRegistered(doc)) {
        // A document node is first replaced by the recorded root, so both forms meet in one
        // comparison. The last case admits a document node when no root is recorded, as such a
        // document could not be closed otherwise.
        xc::DOMNode* root = node->getNodeType() == xc::DOMNode::DOCUMENT_NODE ? doc->fRoot : node;
        const bool documentNode = node == doc->fDocument;
        ok = (root != nullptr && root == doc->fRoot) || (documentNode && doc->fRoot == nullptr);
    }
    if (ok)
        manager->UnRegisterDOM(doc);
    else
        VXMLMgr::XML8ZError(inLink->fBlock, 2, kXMLErr_BadReference);
    xmlcmd_SetOK(inLink, ok);
}

// ---------------------------------------------------------------------------
// Navigation and reading

// Appends the node's own character data (and CDATA into outCData when given).
bool GetNodeText(xc::DOMNode* inNode, VString& ioText, VString* ioCData)
{
    // No node means no text, which is not a failure. After an exception the result is false, and
    // ioText may hold what was appended before it.
    if (inNode == nullptr)
        return true;
    try {
        // The lambda gets itself as an argument because it cannot name itself, and it needs
        // recursion: the text of an entity lies in its children, possibly within further entities.
        auto one = [&](xc::DOMNode* n, auto& self) -> void {
            switch (n->getNodeType()) {
                case xc::DOMNode::TEXT_NODE: ioText.AppendString(XMLToVString(n->getNodeValue())); break;
                case xc::DOMNode::CDATA_SECTION_NODE:
                    // CDATA is kept apart from plain text; without a place for it, it is skipped
                    // and not mixed into ioText.
                    if (ioCData != nullptr)
                        ioCData->AppendString(XMLToVString(n->getNodeValue()));
                    break;
                case xc::DOMNode::ENTITY_REFERENCE_NODE:
                case xc::DOMNode::ENTITY_NODE:
                    for (xc::DOMNode* c = n->getFirstChild(); c != nullptr; c = c->getNextSibling())
                        self(c, self);
                    break;
                default: break;
            }
        };
        const auto type = inNode->getNodeType();
        if (type == xc::DOMNode::TEXT_NODE || type == xc::DOMNode::CDATA_SECTION_NODE) {
            one(inNode, one);
        } else if (type == xc::DOMNode::ATTRIBUTE_NODE) {
            ioText.AppendString(XMLToVString(inNode->getNodeValue()));
        } else {
            // Looks at direct children, and a child element adds nothing: an element holding the
            // text x, a child element with the text y and then the text z gives "xz".
            for (xc::DOMNode* c = inNode->getFirstChild(); c != nullptr; c = c->getNextSibling())
                one(c, one);
        }
        return true;
    } catch (...) {
        return false;
    }
}

// Writes the node's name into an output parameter. A parameter that was not passed is skipped, and
// a null node writes the empty text so that no old value remains.
void SetParameterName(runtime8zLink* inLink, xc::DOMNode* inNode, int inNumber)
{
    if (inLink->fParameterCount >= inNumber)
        VXMLMgr::SetTextParam(inNode != nullptr ? XMLToVString(inNode->getNodeName()) : VString(), inLink, inNumber);
}

bool SetParameterValue(runtime8zLink* inLink, xc::DOMNode* inNode, int inNumber, int inCDataNumber)
{
    VString text, cdata;
    // A CDATA number of 0 means that the caller does not want CDATA, and the null pointer makes
    // GetNodeText drop it.
    const bool ok = GetNodeText(inNode, text, inCDataNumber != 0 ? &cdata : nullptr);
    // The outputs are written even when the reading failed; the result then tells the caller that
    // they may be incomplete.
    if (inLink->fParameterCount >= inNumber)
        VXMLMgr::SetTextParam(text, inLink, inNumber);
    if (inCDataNumber != 0 && inLink->fParameterCount >= inCDataNumber)
        VXMLMgr::SetTextParam(cdata, inLink, inCDataNumber);
    return ok;
}

// Serves the commands for the first, last, next and previous element. The command number picks the
// starting node and the direction, and nodes such as text and comments are passed over until an
// element or the end is met.
void xmlcmd_Related(runtime8zLink* inLink)
{
    xc::DOMNode* node = nullptr;
    StUseXML8ZDoc use(inLink, node, 1, true);
    if (node == nullptr) {
        xmlcmd_Fail(inLink);
        return;
    }
    const int32_t command = inLink->fCommandNumber;
    xc::DOMNode* found = nullptr;
    try {
        xc::DOMNode* n = command == kCmd_GetFirstXmlElement  ? node->getFirstChild()
                         : command == kCmd_GetLastXmlElement ? node->getLastChild()
                         : command == kCmd_GetNextXmlElement ? node->getNextSibling()
                                                             : node->getPreviousSibling();
        const bool forward = command == kCmd_GetFirstXmlElement || command == kCmd_GetNextXmlElement;
        // From a first child or a next sibling the search goes forward, from the other two
        // backward, so "last" finds the last element even when text follows it.
        while (n != nullptr && n->getNodeType() != xc::DOMNode::ELEMENT_NODE)
            n = forward ? n->getNextSibling() : n->getPreviousSibling();
        found = n;
        // A walk asks next for the node after this one: start loading it
        // now, so that the next call does not wait for memory on it (over a
        // large document each node of a walk is a cache miss).
        if (found != nullptr) {
            xc::DOMNode* ahead = forward ? found->getNextSibling() : found->getPreviousSibling();
            if (ahead != nullptr) {
                // A prefetch is just a hint and does not fault on a bad address, so reaching 64
                // bytes past the start of the node is allowed even if the node is smaller. The two
                // hints cover two cache lines of 64 bytes.
                __builtin_prefetch(ahead);
                __builtin_prefetch(reinterpret_cast<const char*>(ahead) + 64);
            }
        }
    } catch (...) {
        found = nullptr;
    }
    if (found == nullptr) {
        xmlcmd_Fail(inLink);
        return;
    }
    bool ok = true;
    SetParameterName(inLink, found, 2);
    if (inLink->fParameterCount >= 3)
        ok = SetParameterValue(inLink, found, 3, 0);
    use.SetOK(ok);
    // The reference is answered also when the value could not be read; OK alone shows that.
    // do_GetParentXMLElement answers the null reference in that case.
    ReturnNodeRef(inLink, use.GetDoc(), found);
}

void do_GetParentXMLElement(runtime8zLink* inLink)
{
    xc::DOMNode* node = nullptr;
    StUseXML8ZDoc use(inLink, node, 1, false);
    // The node type is not tested: the parent of the root element is the document node, and that
    // is what the command answers for it.
    xc::DOMNode* parent = node != nullptr ? node->getParentNode() : nullptr;
    if (parent == nullptr) {
        xmlcmd_Fail(inLink);
        return;
    }
    SetParameterName(inLink, parent, 2);
    const bool ok = inLink->fParameterCount < 3 || SetParameterValue(inLink, parent, 3, 0);
    xmlcmd_SetOK(inLink, ok);
    if (ok)
        ReturnNodeRef(inLink, use.GetDoc(), parent);
    else
        xmlcmd_Null(inLink);
}

// Compares names by the document's fNameDiacritical setting, which option 8 of
// xmlcmd_EncodingOptions changes, so two documents may judge the same pair of names differently.
// inDoc must not be null.
bool xmlcmd_NameEquals(const XMLCh* inName, const VString& inWanted, const XML8ZDoc* inDoc)
{
    return XMLToVString(inName).EqualToString(inWanted, inDoc->fSettings.fNameDiacritical);
}

// Fills two lists that run in step, one name and one value for each attribute, up to 32767 of
// them. A node that can have no attributes adds nothing.
void do_BuildAttributeArray(xc::DOMNode* inNode, std::vector<VString>& outNames, std::vector<VString>& outValues)
{
    xc::DOMNamedNodeMap* attributes = inNode != nullptr ? inNode->getAttributes() : nullptr;
    const XMLSize_t count = attributes != nullptr ? std::min<XMLSize_t>(attributes->getLength(), 32767) : 0;
    for (XMLSize_t i = 0; i < count; ++i) {
        xc::DOMNode* a = attributes->item(i);
        outNames.push_back(XMLToVString(a->getNodeName()));
        VString value;
        (void)GetNodeText(a, value, nullptr);
        // Pushed whether or not the value could be read; leaving it out would shift the later
        // values against their names.
        outValues.push_back(value);
    }
}

// Finds the n-th child element of a given name. Among the children a, b, a, the name a with index
// 2 gives the third child, because just matching names are counted. Without an index the first
// match is taken.
void do_GetXMLElement(runtime8zLink* inLink)
{
    xc::DOMNode* node = nullptr;
    StUseXML8ZDoc use(inLink, node, 1, true);
    if (node == nullptr) {
        xmlcmd_Fail(inLink);
        return;
    }
    VString name;
    if (!xmlcmd_Text(inLink, 2, name))
        return;
    const int32_t index = inLink->fParameterCount >= 3 ? GetLongParam(inLink, 3) : 1;
    if (index < 1) {
        VXMLMgr::XML8ZError(inLink->fBlock, 2, kXMLErr_ChildIndex);
        xmlcmd_Fail(inLink);
        return;
    }
    int32_t count = 0;
    xc::DOMNode* found = nullptr;
    for (xc::DOMNode* c = node->getFirstChild(); c != nullptr && found == nullptr; c = c->getNextSibling()) {
        if (c->getNodeType() == xc::DOMNode::ELEMENT_NODE && xmlcmd_NameEquals(c->getNodeName(), name, use.GetDoc()))
            if (++count == index)
                found = c;
    }
    if (found == nullptr) {
        // The count tells the two failures apart: 0 means that no child has the name, more than 0
        // that the index is beyond the last match.
        VXMLMgr::XML8ZError(inLink->fBlock, 2, count == 0 ? kXMLErr_NoChildNamed : kXMLErr_ChildIndex);
        xmlcmd_Fail(inLink);
        return;
    }
    bool ok = true;
    if (inLink->fParameterCount >= 4)
        ok = SetParameterValue(inLink, found, 4, 0);
    if (inLink->fParameterCount >= 5) {
        std::vector<VString> names, values;
        do_BuildAttributeArray(found, names, values);
        // The call stands before "&& ok" so that the attribute arrays are filled even when the
        // element's value could not be read.
        ok = VXMLMgr::GetXMLAttributesParameters(names, values, 5, inLink) && ok;
    }
    xmlcmd_SetOK(inLink, ok);
    ReturnNodeRef(inLink, use.GetDoc(), found);
}

// Counts direct child elements with the given name, not deeper ones, by the comparison that
// do_GetXMLElement uses. The highest index valid there is therefore this count.
void do_CountXMLElement(runtime8zLink* inLink)
{
    xc::DOMNode* node = nullptr;
    StUseXML8ZDoc use(inLink, node, 1, true);
    int32_t count = 0;
    if (node != nullptr) {
        VString name;
        if (!xmlcmd_Text(inLink, 2, name))
            return;
        for (xc::DOMNode* c = node->getFirstChild(); c != nullptr; c = c->getNextSibling())
            if (c->getNodeType() == xc::DOMNode::ELEMENT_NODE &&
                xmlcmd_NameEquals(c->getNodeName(), name, use.GetDoc()))
                ++count;
    }
    xmlcmd_SetOK(inLink, node != nullptr);
    returnLong(inLink, count);
}

void do_CountXMLAttributes(runtime8zLink* inLink)
{
    xc::DOMNode* node = nullptr;
    StUseXML8ZDoc use(inLink, node, 1, true);
    // A node of a type without attributes has no map; the count is then 0 and OK is still 1,
    // because the reference itself was good.
    xc::DOMNamedNodeMap* attributes = node != nullptr ? node->getAttributes() : nullptr;
    xmlcmd_SetOK(inLink, node != nullptr);
    returnLong(inLink, attributes != nullptr ? int32_t(attributes->getLength()) : 0);
}

// Serves two commands. By name, parameter 2 is the name and 3 receives the value; by index,
// parameter 2 is a position from 1, 3 receives the name and 4 the value.
void xmlcmd_Attribute(runtime8zLink* inLink)
{
    xc::DOMNode* node = nullptr;
    StUseXML8ZDoc use(inLink, node, 1, true);
    xc::DOMNamedNodeMap* attributes = node != nullptr ? node->getAttributes() : nullptr;
    if (attributes == nullptr) {
        xmlcmd_SetOK(inLink, false);
        return;
    }
    const bool byName = inLink->fCommandNumber == kCmd_GetXmlAttributeByName;
    xc::DOMNode* found = nullptr;
    if (byName) {
        VString text;
        if (!xmlcmd_Text(inLink, 2, text))
            return;
        StXMLText name(text);
        // The DOM compares this name exactly; the fNameDiacritical setting used for elements has
        // no part in it.
        found = attributes->getNamedItem(name);
    } else {
        const int32_t index = GetLongParam(inLink, 2);
        // The language counts from 1, the DOM from 0. Index 0 has to be stopped here because it
        // would wrap to a huge unsigned number; an index beyond the end makes item answer null.
        found = index >= 1 ? attributes->item(XMLSize_t(index - 1)) : nullptr;
    }
    if (found == nullptr) {
        VXMLMgr::XML8ZError(inLink->fBlock, 2, byName ? kXMLErr_NoAttributeNamed : kXMLErr_NoAttributeAtIndex);
        xmlcmd_SetOK(inLink, false);
        return;
    }
    bool ok = true;
    if (byName) {
        ok = SetParameterValue(inLink, found, 3, 0);
    } else {
        SetParameterName(inLink, found, 3);
        ok = SetParameterValue(inLink, found, 4, 0);
    }
    xmlcmd_SetOK(inLink, ok);
}

void do_GetXMLElementName(runtime8zLink* inLink)
{
    xc::DOMNode* node = nullptr;
    StUseXML8ZDoc use(inLink, node, 1, true);
    if (node != nullptr)
        SetParameterName(inLink, node, 2);
    xmlcmd_SetOK(inLink, node != nullptr);
}

void do_GetXMLElementValue(runtime8zLink* inLink)
{
    xc::DOMNode* node = nullptr;
    StUseXML8ZDoc use(inLink, node, 1, true);
    // CDATA goes to parameter 3 when the caller passed one and is left out of the value in either
    // case.
    bool ok = node != nullptr && SetParameterValue(inLink, node, 2, inLink->fParameterCount >= 3 ? 3 : 0);
    xmlcmd_SetOK(inLink, ok);
}

// Looks for elements by a path from the element of parameter 1. With two parameters it answers one
// match; with a third, that array receives references to all the matches found, and the result is
// the first of them.
void do_FindXMLElement(runtime8zLink* inLink)
{
    xc::DOMElement* element = nullptr;
    StUseXML8ZDoc use(inLink, element, 1);
    VString path;
    if (!xmlcmd_ElementPath(inLink, element, path, nullptr))
        return;
    XML8ZDoc* doc = use.GetDoc();
    if (inLink->fParameterCount < 3) {
        xc::DOMElement* found = doc->fPrefs->FindNode(element, path, false, false);
        xmlcmd_SetOK(inLink, found != nullptr);
        ReturnNodeRef(inLink, found != nullptr ? doc : nullptr, found);
        return;
    }
    std::vector<xc::DOMElement*> found;
    doc->fPrefs->FindNodes(element, path, found);
    if (found.empty()) {
        xmlcmd_Fail(inLink);
        // This return comes before the array is touched, so when nothing matches, parameter 3
        // keeps its old content.
        return;
    }
    std::vector<VString> references;
    for (xc::DOMElement* e : found) {
        VString text;
        BuildNodeRef(doc, e, text);
        references.push_back(text);
    }
    // The empty second list means that one array is written, in parameter 3, and not pairs of
    // names and values.
    const bool ok = VXMLMgr::GetXMLAttributesParameters(references, {}, 3, inLink);
    xmlcmd_SetOK(inLink, ok);
    ReturnNodeRef(inLink, doc, found.front());
}

void do_FindXMLElementById(runtime8zLink* inLink)
{
    xc::DOMElement* element = nullptr;
    StUseXML8ZDoc use(inLink, element, 1);
    VString id;
    if (!xmlcmd_Text(inLink, 2, id))
        return;
    // The search takes just the id and covers the document; the element of parameter 1 serves to
    // name that document and does not limit the search.
    xc::DOMElement* found = element != nullptr ? use.GetDoc()->GetNodeElementById(id) : nullptr;
    xmlcmd_SetOK(inLink, found != nullptr);
    ReturnNodeRef(inLink, found != nullptr ? use.GetDoc() : nullptr, found);
}

void do_GetRootXMLElement(runtime8zLink* inLink)
{
    StUseXML8ZDoc use(inLink, false);
    XML8ZDoc* doc = use.GetNode() != nullptr ? use.GetDoc() : nullptr;
    // The root is read from the document's record, not asked of the DOM, so code that replaces the
    // root element has to keep fRoot up to date, as xmlcmd_AppendOrInsertElement does.
    if (doc == nullptr || doc->fRoot == nullptr) {
        VXMLMgr::XML8ZError(inLink->fBlock, 2, kXMLErr_BadReference);
        xmlcmd_Fail(inLink);
        return;
    }
    xmlcmd_SetOK(inLink, true);
    ReturnNodeRef(inLink, doc, doc->fRoot);
}

void do_GetXMLDocumentRef(runtime8zLink* inLink)
{
    xc::DOMNode* node = nullptr;
    StUseXML8ZDoc use(inLink, node, 1, true);
    if (node == nullptr) {
        xmlcmd_Fail(inLink);
        return;
    }
    xmlcmd_SetOK(inLink, true);
    // Answers a reference to the document node, which do_AppendXMLChildNode accepts for adding
    // comments or a DOCTYPE outside the root.
    ReturnNodeRef(inLink, use.GetDoc(), use.GetDoc()->fDocument);
}

// ---------------------------------------------------------------------------
// Creation

// Attribute pairs from parameter inFirst on; true when every pair was set.
bool SetDOMAttributes(XML8ZDoc* inDoc, xc::DOMElement* inElement, int inFirst, runtime8zLink* inLink)
{
    // Stays changed once a name with a path has led to another element: later pairs are set there,
    // and their paths start from it.
    xc::DOMElement* target = inElement;
    bool ok = true;
    for (int a = inFirst; ok && a <= inLink->fParameterCount; a += 2) {
        // A name in the last place has no value. With pairs from parameter 3 and five parameters,
        // 3 and 4 are set and 5 ends the command with an error. Attributes set before that remain.
        if (a == inLink->fParameterCount) {
            VString line;
            GetLineMethod(inLink, line);
            VXMLMgr::XML8ZError(inLink->fBlock, 2, kXMLErr_AttributeWithoutValue, &line);
            return false;
        }
        VString name, value;
        if (!VXMLMgr::GetXMLTextParam(inLink, a, name, true, inDoc->fSettings, false) ||
            !VXMLMgr::GetXMLTextParam(inLink, a + 1, value, true, inDoc->fSettings, false) ||
            name.GetLength() == 0) {
            VXMLMgr::XML8ZError(inLink->fBlock, 2, kXMLErr_BadAttributeName);
            return false;
        }
        std::string utf8 = name.ToStdString();
        const size_t slash = utf8.rfind('/');
        // The part before the last slash is a path to an element: "item/price/currency" sets
        // currency on item/price. When that element is not found, the name is passed on whole,
        // slash included.
        if (slash != std::string::npos) {
            VString sub(utf8.substr(0, slash).c_str());
            xc::DOMElement* found =
                VXMLMgr::IsValidPath(sub, nullptr) ? inDoc->fPrefs->FindNode(target, sub, false, false) : nullptr;
            if (found != nullptr) {
                target = found;
                name = VString(utf8.substr(slash + 1).c_str());
            }
        }
        bool isID = false;
        ok = IXMLDomWrapper::SetNodeElementAttribute(target, name, value, false, isID);
        // A new or changed id attribute makes the document's map of ids out of date, so it is
        // marked.
        if (ok && isID)
            inDoc->fIdMapDirty = true;
    }
    return ok;
}

void do_CreateXMLRef(runtime8zLink* inLink)
{
    VString name;
    if (!xmlcmd_Text(inLink, 1, name))
        return;
    VXMLMgr* manager = VXMLMgr::Get(inLink);
    // Three different failures share this one error: a name that is not valid, no manager, and an
    // XML library that did not start.
    if (!VXMLMgr::IsValidElementName(name) || manager == nullptr || !XMLEnsureStarted()) {
        VXMLMgr::XML8ZError(inLink->fBlock, 2, kXMLErr_BadName);
        xmlcmd_Fail(inLink);
        return;
    }
    XML8ZDoc* doc = nullptr;
    try {
        // Xerces takes its strings as 16-bit characters, so the feature name is spelled out as an
        // array and not written as a char literal.
        static const XMLCh kCore[] = {'C', 'o', 'r', 'e', 0};
        xc::DOMImplementation* impl = xc::DOMImplementationRegistry::getDOMImplementation(kCore);
        VString ns;
        if (!xmlcmd_Text(inLink, 2, ns))
            return;
        StXMLText qname(name), uri(ns);
        // An absent or empty namespace parameter is passed as null, which puts the root element in
        // no namespace.
        xc::DOMDocument* document =
            impl->createDocument(inLink->fParameterCount >= 2 && ns.GetLength() > 0 ? uri.Get() : nullptr, qname,
                                 nullptr);
        xc::DOMElement* root = document->getDocumentElement();
        if (root == nullptr) {
            // Nobody owns the document until it is registered, so it is released here by hand; the
            // throw leads to the common failure below.
            document->release();
            throw 0;
        }
        // No parser and no error handler belong to a document made this way, so do_GetXMLError has
        // to cope with a null handler.
        doc = manager->RegisterDOM(nullptr, document, root, nullptr);
        const VXMLSettings* process = VXMLMgr::GetProcessSettings(inLink);
        // The new document starts with the process's encodings. The text encoding is taken over
        // just when it is a supported one; otherwise the document keeps its own default. Later
        // changes of the process settings do not reach it from here.
        if (XML8ZUtils::isSupportedEncoding(process->fEncoding))
            doc->fSettings.fEncoding = process->fEncoding;
        doc->fSettings.fStringEncoding = process->fStringEncoding;
        doc->fSettings.fDateEncoding = process->fDateEncoding;
        doc->fSettings.fTimeEncoding = process->fTimeEncoding;
        if (inLink->fParameterCount >= 3 && !SetDOMAttributes(doc, root, 3, inLink)) {
            manager->UnRegisterDOM(doc);   // its reference is never answered
            xmlcmd_Fail(inLink);
            return;
        }
        xmlcmd_SetOK(inLink, true);
        ReturnNodeRef(inLink, doc, root);
    } catch (...) {
        xmlcmd_Fail(inLink);
    }
}

// Creates a child element by plain name or by path, then sets the attribute pairs from parameter 3
// on. When an attribute fails, the new element stays in the document although the command answers
// the null reference.
void do_CreateXMLElement(runtime8zLink* inLink)
{
    xc::DOMElement* element = nullptr;
    StUseXML8ZDoc use(inLink, element, 1);
    VString path;
    bool isPath = false;
    if (!xmlcmd_ElementPath(inLink, element, path, &isPath))
        return;
    XML8ZDoc* doc = use.GetDoc();
    xc::DOMElement* made = nullptr;
    try {
        if (isPath) {
            // A single step names a child of the element: the element's own
            // name goes in front.
            VString full = path;
            if (path.Find(VString("/")) == 0) {
                full = XMLToVString(element->getNodeName());
                full.AppendCString("/");
                full.AppendString(path);
            }
            made = doc->fPrefs->FindNode(element, full, true, true);
        } else {
            // A plain name makes a new element each time, even if one of that name is there
            // already, and puts it after the existing children.
            made = IXMLDomWrapper::CreateElement(doc->fDocument, element, path);
            if (made != nullptr)
                element->appendChild(made);
        }
    } catch (...) {
        made = nullptr;
    }
    if (made == nullptr) {
        xmlcmd_Fail(inLink);
        return;
    }
    if (inLink->fParameterCount >= 3 && !SetDOMAttributes(doc, made, 3, inLink)) {
        xmlcmd_Fail(inLink);
        return;
    }
    xmlcmd_SetOK(inLink, true);
    ReturnNodeRef(inLink, doc, made);
}

void do_SetXMLAttribute(runtime8zLink* inLink)
{
    xc::DOMElement* element = nullptr;
    StUseXML8ZDoc use(inLink, element, 1);
    // The element is tested first, because there is no document to ask for without it. Pairs start
    // at parameter 2, as this command has no path parameter.
    xmlcmd_SetOK(inLink, element != nullptr && SetDOMAttributes(use.GetDoc(), element, 2, inLink));
}

void do_RemoveXMLAttribute(runtime8zLink* inLink)
{
    xc::DOMElement* element = nullptr;
    StUseXML8ZDoc use(inLink, element, 1);
    if (element == nullptr) {
        xmlcmd_SetOK(inLink, false);
        return;
    }
    VString name;
    bool removed = false;
    if (VXMLMgr::GetXMLTextParam(inLink, 2, name, false, use.GetDoc()->fSettings, false)) {
        try {
            StXMLText xname(name);
            if (element->hasAttribute(xname)) {
                // The attribute node is unregistered before it is removed, because removal can
                // destroy it and a reference still held for it would then point to freed memory.
                if (xc::DOMAttr* a = element->getAttributeNode(xname))
                    use.GetDoc()->Unregister(a, false);
                element->removeAttribute(xname);
                removed = true;
            }
        } catch (...) {
        }
    }
    // An absent attribute, an unreadable name and a DOM exception all end in this one error.
    if (!removed)
        VXMLMgr::XML8ZError(inLink->fBlock, 2, kXMLErr_NoAttributeNamed);
    xmlcmd_SetOK(inLink, true);
}

void do_SetXMLElementName(runtime8zLink* inLink)
{
    xc::DOMNode* node = nullptr;
    StUseXML8ZDoc use(inLink, node, 1, true);
    bool ok = false;
    if (node != nullptr) {
        try {
            VString text;
            if (!xmlcmd_Text(inLink, 2, text))
                return;
            StXMLText name(text);
            // The null argument puts the renamed node in no namespace.
            xc::DOMNode* renamed = use.GetDoc()->fDocument->renameNode(node, nullptr, name);
            // The DOM may answer a new node in the old one's place: the
            // reference follows it, the old node is never reached again.
            use.GetDoc()->ReplaceNode(node, renamed);
            ok = renamed != nullptr;
        } catch (...) {
            ok = false;
        }
    }
    xmlcmd_SetOK(inLink, ok);
}

// ---------------------------------------------------------------------------
// Editing

// Parses XML text in the namespace context of inParent and inserts its
// top-level nodes before inBefore (at the end when null). False when the
// text is not a well-formed fragment; nothing is inserted then.
bool AppendOrInsertXMLDocumentFragment(runtime8zLink* inLink, const VString& inText, xc::DOMElement* inParent,
                                       xc::DOMNode* inBefore)
{
    // Empty text counts as failure, so the callers go on to their other way of using it.
    if (inText.GetLength() == 0 || inParent == nullptr)
        return false;
    VString wrapped = inText;
    int wrappers = 0;
    // Wraps the text in one element for each ancestor, from the parent outward, so that prefixes
    // bound there are known to the parser. For a parent b within a, the first round adds b and the
    // second a around it, and wrappers is 2.
    for (xc::DOMNode* n = inParent; n != nullptr && n->getNodeType() == xc::DOMNode::ELEMENT_NODE;
         n = n->getParentNode()) {
        const VString name = XMLToVString(n->getNodeName());
        VString open("<");
        open.AppendString(name);
        open.AppendCString(" xmlns");
        // Each wrapper declares the namespace of its own element, with that element's prefix or as
        // the default namespace.
        if (const XMLCh* prefix = n->getPrefix()) {
            open.AppendCString(":");
            open.AppendString(XMLToVString(prefix));
        }
        open.AppendCString("=\"");
        open.AppendString(XMLToVString(n->getNamespaceURI()));
        open.AppendCString("\">");
        open.AppendString(wrapped);
        open.AppendCString("</");
        open.AppendString(name);
        open.AppendCString(">");
        wrapped = open;
        ++wrappers;
    }
    VXMLMgr* manager = VXMLMgr::Get(inLink);
    std::unique_ptr<xc::DOMLSParser, ParserRelease> parser(
        XMLCreateLSParser(manager != nullptr && manager->fAllowExternalEntities));
    if (!parser)
        return false;
    try {
        // External resources are not allowed for a fragment, whatever the process option says: it
        // gets DTD and schema files of the Resources folders, or empty bodies.
        DOMRedirectHandlers resolver(inLink, VString(), false);
        xc::DOMConfiguration* config = parser->getDomConfig();
        config->setParameter(xc::XMLUni::fgXercesContinueAfterFatalError, false);
        config->setParameter(xc::XMLUni::fgXercesEntityResolver, static_cast<xc::XMLEntityResolver*>(&resolver));
        std::unique_ptr<xc::DOMLSInput> input(XMLCreateTextInput(wrapped));
        xc::DOMDocument* parsed = parser->parse(input.get());
        config->setParameter(xc::XMLUni::fgXercesEntityResolver, static_cast<xc::XMLEntityResolver*>(nullptr));
        xc::DOMNode* node = parsed != nullptr ? parsed->getDocumentElement() : nullptr;
        // Steps down through the wrappers to the inserted text. With wrappers 2 the document
        // element is a, the first step gives b and the second the first node of the text. A null
        // here means that there was nothing inside.
        for (int i = 0; i < wrappers && node != nullptr; ++i)
            node = node->getFirstChild();
        if (node == nullptr)
            return false;
        xc::DOMDocument* target = inParent->getOwnerDocument();
        // The parsed nodes belong to the temporary document, which goes with the parser, so deep
        // copies are inserted. Copying leaves the parsed siblings linked, so the walk can go on,
        // and a fixed inBefore keeps their order.
        for (; node != nullptr; node = node->getNextSibling())
            inParent->insertBefore(target->importNode(node, true), inBefore);
        return true;
    } catch (...) {
        return false;
    }
}

// Writes an element's text. The parameters are element, optional path, value and an optional "*"
// at the end that forces CDATA; the path is recognised by the count alone.
void do_SetXMLElementValue(runtime8zLink* inLink)
{
    xc::DOMElement* element = nullptr;
    StUseXML8ZDoc use(inLink, element, 1);
    if (element == nullptr) {
        xmlcmd_SetOK(inLink, false);
        return;
    }
    XML8ZDoc* doc = use.GetDoc();
    int count = inLink->fParameterCount;
    // The star is taken off the count first. Three parameters with a star leave 2, so the value is
    // parameter 2; four with a star leave 3, so parameter 2 is the path and 3 the value.
    const bool star = count >= 3 && xmlcmd_IsStar(inLink, count);
    if (star)
        --count;
    const int valueNumber = count < 3 ? 2 : 3;
    VString text;
    if (!VXMLMgr::GetXMLTextParam(inLink, valueNumber, text, true, doc->fSettings, false)) {
        xmlcmd_SetOK(inLink, false);
        return;
    }
    xc::DOMElement* target = element;
    if (count >= 3) {
        VString path;
        if (!xmlcmd_Text(inLink, 2, path))
            return;
        if (!VXMLMgr::IsValidPath(path, nullptr)) {
            VXMLMgr::XML8ZError(inLink->fBlock, 2, kXMLErr_BadName);
            xmlcmd_SetOK(inLink, false);
            return;
        }
        target = doc->fPrefs->FindNode(element, path, true, false);
        if (target == nullptr) {
            VXMLMgr::XML8ZError(inLink->fBlock, 2, kXMLErr_PathLeadsNowhere);
            xmlcmd_SetOK(inLink, false);
            return;
        }
    }
    const bool raw = doc->fSettings.fStringEncoding == eXMLEncoding_Raw;
    // In raw mode a text with both angle brackets is tried as markup and its nodes are added after
    // the existing children. If that fails, the text is written as CDATA below, so it is not lost.
    // A star skips this attempt.
    if (!star && raw && text.Find(VString("<")) > 0 && text.Find(VString(">")) > 0 &&
        AppendOrInsertXMLDocumentFragment(inLink, text, target, nullptr)) {
        xmlcmd_SetOK(inLink, true);
        return;
    }
    const bool cdata = star || raw;
    try {
        // The children of the kind written are replaced; the others stay.
        const auto kind = cdata ? xc::DOMNode::CDATA_SECTION_NODE : xc::DOMNode::TEXT_NODE;
        for (xc::DOMNode* c = target->getFirstChild(); c != nullptr;) {
            // The next sibling is read before the child is removed and released; afterwards the
            // child can no longer be asked.
            xc::DOMNode* next = c->getNextSibling();
            if (c->getNodeType() == kind) {
                // Unregistered first, so that no reference leads to the node once it is released.
                doc->Unregister(c, false);
                target->removeChild(c)->release();
            }
            c = next;
        }
        // An empty value has no node of its own: the old nodes of that kind are removed and
        // nothing is added.
        if (text.GetLength() > 0) {
            if (!cdata) {
                // Line ends become line feeds.
                std::u16string units(reinterpret_cast<const char16_t*>(text.GetCPointer()), size_t(text.GetLength()));
                std::u16string clean;
                // A CR followed by LF gives one LF, and a CR alone gives one too: a CR LF b CR c
                // becomes a LF b LF c. CDATA content is not changed this way.
                for (size_t i = 0; i < units.size(); ++i) {
                    if (units[i] == u'\r') {
                        clean += u'\n';
                        if (i + 1 < units.size() && units[i + 1] == u'\n')
                            ++i;
                    } else {
                        clean += units[i];
                    }
                }
                text = VString(reinterpret_cast<const UniChar*>(clean.data()), VIndex(clean.size()));
            }
            StXMLText value(text);
            xc::DOMNode* made = cdata ? static_cast<xc::DOMNode*>(doc->fDocument->createCDATASection(value))
                                      : static_cast<xc::DOMNode*>(doc->fDocument->createTextNode(value));
            target->appendChild(made);
        }
        xmlcmd_SetOK(inLink, true);
    } catch (...) {
        xmlcmd_SetOK(inLink, false);
    }
}

// Reads a name (letters, digits, "-", "_" and characters above U+007F).
void parseXMLName(const UniChar*& ioPos, const UniChar* inEnd, VString& ioName)
{
    // Stops at the first character that does not belong to a name and leaves ioPos there. When
    // that is the first one, ioName gets nothing, so callers test its length.
    const UniChar* start = ioPos;
    while (ioPos < inEnd) {
        const UniChar c = *ioPos;
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c > 0x7F;
        if (!ok)
            break;
        ++ioPos;
    }
    ioName.AppendUniChars(start, VIndex(ioPos - start));
}

void xmlcmd_SkipSpace(const UniChar*& ioPos, const UniChar* inEnd)
{
    // The end is tested before the character is read, so a position already at the end is allowed.
    while (ioPos < inEnd && (*ioPos == ' ' || *ioPos == '\t' || *ioPos == '\n' || *ioPos == '\f' || *ioPos == '\r'))
        ++ioPos;
}

// Adds a node of the kind given by a code: 2 comment, 3 processing instruction, 6 text, 7 CDATA,
// 10 DOCTYPE, 11 element. do_GetXMLChildNodes reports children with the same codes, so both lists
// have to stay alike.
void do_AppendXMLChildNode(runtime8zLink* inLink)
{
    xc::DOMNode* node = nullptr;
    StUseXML8ZDoc use(inLink, node, 1, false);
    // The notation type is just a stand-by for a missing node; it is neither of the two types
    // accepted.
    const auto type = node != nullptr ? node->getNodeType() : xc::DOMNode::NOTATION_NODE;
    if (node != nullptr && type != xc::DOMNode::ELEMENT_NODE && type != xc::DOMNode::DOCUMENT_NODE) {
        VXMLMgr::XML8ZError(inLink->fBlock, 2, kXMLErr_BadReference);
        // Cleared so that the wrong type joins the case of no node: its error has been raised, and
        // the common exit adds no second one.
        node = nullptr;
    }
    auto fail = [&] {
        VXMLMgr::XML8ZError(inLink->fBlock, 2, kXMLErr_DOM);
        xmlcmd_Fail(inLink);
    };
    if (node == nullptr) {
        xmlcmd_Fail(inLink);
        return;
    }
    XML8ZDoc* doc = use.GetDoc();
    const int32_t code = inLink->fParameterCount >= 2 ? GetLongParam(inLink, 2) : 0;
    VString text;
    // Content is required for each code; an empty text fails, also for a comment or a CDATA
    // section.
    if (!VXMLMgr::GetXMLTextParam(inLink, 3, text, true, doc->fSettings, code != 7) || text.GetLength() == 0) {
        fail();
        return;
    }
    const bool underElement = type == xc::DOMNode::ELEMENT_NODE;
    xc::DOMDocument* document = doc->fDocument;
    xc::DOMNode* made = nullptr;
    // Both pointers lead into the buffer of text, so text must not be changed while the parts are
    // being cut out.
    const UniChar* pos = text.GetCPointer();
    const UniChar* end = pos + text.GetLength();
    try {
        StXMLText value(text);
        switch (code) {
            case 2: made = document->createComment(value); break;
            // The first name is the target and the rest the data: "sort  up" gives the target
            // "sort" and the data "up". If either is empty, made stays null and the command fails
            // after the switch.
            case 3: {
                VString target, data;
                xmlcmd_SkipSpace(pos, end);
                parseXMLName(pos, end, target);
                xmlcmd_SkipSpace(pos, end);
                data.AppendUniChars(pos, VIndex(end - pos));
                if (target.GetLength() == 0 || data.GetLength() == 0)
                    break;
                made = document->createProcessingInstruction(StXMLText(target), StXMLText(data));
                break;
            }
            // Text and CDATA need an element around them; directly under a document the DOM does
            // not allow them, so they fail here.
            case 6:
                if (underElement)
                    made = document->createTextNode(value);
                break;
            case 7:
                if (underElement)
                    made = document->createCDATASection(value);
                break;
            // Expects a name, then SYSTEM with a quoted identifier or PUBLIC with one or two,
            // without the surrounding markup: note SYSTEM "note.dtd". The DOCTYPE goes to the
            // document even when the reference names an element.
            case 10: {
                VString name, keyword, publicID, systemID;
                xmlcmd_SkipSpace(pos, end);
                parseXMLName(pos, end, name);
                xmlcmd_SkipSpace(pos, end);
                parseXMLName(pos, end, keyword);
                xmlcmd_SkipSpace(pos, end);
                const bool isPublic = keyword.EqualToString(VString("PUBLIC"), false);
                if (name.GetLength() == 0 || (!isPublic && !keyword.EqualToString(VString("SYSTEM"), false)))
                    break;
                // Called with the position on an opening quote. It reads up to the closing quote
                // and steps over it; when that is missing, the rest of the text is taken.
                auto quoted = [&](VString& outText) {
                    ++pos;
                    const UniChar* start = pos;
                    while (pos < end && *pos != '"')
                        ++pos;
                    outText.AppendUniChars(start, VIndex(pos - start));
                    if (pos < end)
                        ++pos;
                };
                // PUBLIC requires its quoted identifier; the system identifier after it may be
                // left out and is then passed as null.
                if (isPublic) {
                    if (pos >= end || *pos != '"')
                        break;
                    quoted(publicID);
                    xmlcmd_SkipSpace(pos, end);
                }
                if (pos < end && *pos == '"')
                    quoted(systemID);
                static const XMLCh kCore[] = {'C', 'o', 'r', 'e', 0};
                xc::DOMImplementation* impl = xc::DOMImplementationRegistry::getDOMImplementation(kCore);
                StXMLText xName(name), xPublic(publicID), xSystem(systemID);
                xc::DOMDocumentType* doctype =
                    impl->createDocumentType(xName, publicID.GetLength() > 0 ? xPublic.Get() : nullptr,
                                             systemID.GetLength() > 0 ? xSystem.Get() : nullptr);
                // A document has at most one DOCTYPE, so an old one is unregistered, replaced and
                // released. A new one goes in front of everything, since it must precede the root
                // element.
                if (xc::DOMDocumentType* old = document->getDoctype()) {
                    doc->Unregister(old, false);
                    document->replaceChild(doctype, old)->release();
                } else {
                    document->insertBefore(doctype, document->getFirstChild());
                }
                // do_GetXMLInformation answers from these copies and not from the DOM, so they
                // have to follow the new DOCTYPE.
                doc->fDocTypeName = name;
                doc->fDocTypePublicID = publicID;
                doc->fDocTypeSystemID = systemID;
                xmlcmd_SetOK(inLink, true);
                ReturnNodeRef(inLink, doc, doctype);
                return;
            }
            case 11: {
                if (!underElement)
                    break;
                auto* element = static_cast<xc::DOMElement*>(node);
                // Markup is inserted as nodes; a text without both angle brackets, or one that
                // cannot be inserted, is used as the name of a new element.
                if (text.Find(VString("<")) > 0 && text.Find(VString(">")) > 0 &&
                    AppendOrInsertXMLDocumentFragment(inLink, text, element, nullptr)) {
                    xmlcmd_SetOK(inLink, true);
                    // The fragment went to the end, so the last child is the last node inserted,
                    // which may be text when the fragment ends with text.
                    ReturnNodeRef(inLink, doc, element->getLastChild());
                    return;
                }
                made = IXMLDomWrapper::CreateElement(document, element, text);
                break;
            }
            default: break;
        }
        if (made == nullptr) {
            fail();
            return;
        }
        // Under an element the node goes last. Under a document it goes just before the root
        // element, so comments added one after another keep their order there.
        if (underElement) {
            node->appendChild(made);
        } else {
            xc::DOMElement* root = document->getDocumentElement();
            if (root != nullptr)
                document->insertBefore(made, root);
            else
                document->appendChild(made);
        }
    } catch (...) {
        // A node that never reached the tree has no other owner and is released; one with a parent
        // belongs to the tree and is left alone.
        if (made != nullptr && made->getParentNode() == nullptr)
            made->release();
        fail();
        return;
    }
    xmlcmd_SetOK(inLink, true);
    ReturnNodeRef(inLink, doc, made);
}

// Lists a node's children in two arrays that run in step: type codes in parameter 2, contents in
// parameter 3. An element's content is its reference; the other kinds give text in the form that
// do_AppendXMLChildNode reads.
void do_GetXMLChildNodes(runtime8zLink* inLink)
{
    xc::DOMNode* node = nullptr;
    StUseXML8ZDoc use(inLink, node, 1, false);
    if (node == nullptr || (node->getNodeType() != xc::DOMNode::ELEMENT_NODE &&
                            node->getNodeType() != xc::DOMNode::DOCUMENT_NODE)) {
        if (node != nullptr)
            VXMLMgr::XML8ZError(inLink->fBlock, 2, kXMLErr_BadReference);
        xmlcmd_SetOK(inLink, false);
        return;
    }
    std::vector<int32_t> codes;
    std::vector<VString> values;
    for (xc::DOMNode* c = node->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        VString value;
        int32_t code = 0;
        switch (c->getNodeType()) {
            case xc::DOMNode::ELEMENT_NODE:
                code = 11;
                BuildNodeRef(use.GetDoc(), c, value);
                break;
            case xc::DOMNode::TEXT_NODE: code = 6; value = XMLToVString(c->getNodeValue()); break;
            case xc::DOMNode::CDATA_SECTION_NODE: code = 7; value = XMLToVString(c->getNodeValue()); break;
            case xc::DOMNode::PROCESSING_INSTRUCTION_NODE: {
                code = 3;
                auto* pi = static_cast<xc::DOMProcessingInstruction*>(c);
                value = XMLToVString(pi->getTarget());
                const VString data = XMLToVString(pi->getData());
                // The space stands just between target and data, so an instruction without data
                // gives the bare target.
                if (data.GetLength() > 0) {
                    value.AppendCString(" ");
                    value.AppendString(data);
                }
                break;
            }
            case xc::DOMNode::COMMENT_NODE: code = 2; value = XMLToVString(c->getNodeValue()); break;
            case xc::DOMNode::DOCUMENT_TYPE_NODE: {
                code = 10;
                auto* type = static_cast<xc::DOMDocumentType*>(c);
                value = XMLToVString(type->getName());
                const VString publicID = XMLToVString(type->getPublicId());
                const VString systemID = XMLToVString(type->getSystemId());
                // Builds name PUBLIC "p" "s" or name SYSTEM "s". The keyword SYSTEM is written
                // even when neither identifier exists, so a bare DOCTYPE note gives "note SYSTEM".
                if (publicID.GetLength() > 0) {
                    value.AppendCString(" PUBLIC \"");
                    value.AppendString(publicID);
                    value.AppendCString("\"");
                } else {
                    value.AppendCString(" SYSTEM");
                }
                if (systemID.GetLength() > 0) {
                    value.AppendCString(" \"");
                    value.AppendString(systemID);
                    value.AppendCString("\"");
                }
                break;
            }
            // Continues the loop, not just the switch, so a node of another type adds neither code
            // nor value and the arrays stay aligned.
            default: continue;
        }
        codes.push_back(code);
        values.push_back(value);
    }
    bool ok = true;
    {
        // The inner block ends the use of the first array before the second is written.
        VRefPtr<VDataSource> source;
        source.Adopt(CreateDataSource(inLink, 2, false));
        ok = source.Get() != nullptr;
        if (ok) {
            VDataSource_array array(source.Get());
            ok = array.ResizeForKind(int32_t(codes.size()), CV_LongArray, 0, true) == kDS_OK;
            // Array elements count from 1, the vector from 0. The first failure ends the loop.
            for (size_t i = 0; ok && i < codes.size(); ++i)
                ok = array.SetLong(int32_t(i + 1), codes[i]) == kDS_OK;
            // Flush stands first, so it is called even after a failed write.
            ok = array.Flush() == kDS_OK && ok;
        }
    }
    if (!ok) {
        VString line;
        GetLineMethod(inLink, line);
        VXMLMgr::XML8ZError(inLink->fBlock, 2, kXMLErr_BadArray, &line);
    }
    // The contents are written just when the codes were, so a failure there leaves parameter 3 as
    // it was.
    ok = ok && VXMLMgr::GetXMLAttributesParameters(values, {}, 3, inLink);
    xmlcmd_SetOK(inLink, ok);
}

void do_RemoveXMLElement(runtime8zLink* inLink)
{
    xc::DOMNode* node = nullptr;
    StUseXML8ZDoc use(inLink, node, 1, true);
    if (node == nullptr) {
        xmlcmd_SetOK(inLink, false);
        return;
    }
    XML8ZDoc* doc = use.GetDoc();
    try {
        // References are dropped while the node still exists. It must then leave its parent before
        // release, because the DOM refuses to release a node that still has one.
        doc->Unregister(node, true);
        if (xc::DOMNode* parent = node->getParentNode())
            parent->removeChild(node);
        node->release();
        // The removed part may have held id attributes, so the map of ids has to be renewed.
        doc->fIdMapDirty = true;
        xmlcmd_SetOK(inLink, true);
    } catch (...) {
        xmlcmd_SetOK(inLink, false);
    }
}

// Copies or moves an element under another (1082 appends, 1083 inserts
// before the index-th element child).
void xmlcmd_AppendOrInsertElement(runtime8zLink* inLink)
{
    const bool inserting = inLink->fCommandNumber == kCmd_InsertXmlElement;
    xc::DOMElement* target = nullptr;
    xc::DOMElement* source = nullptr;
    StUseXML8ZDoc useTarget(inLink, target, 1);
    StUseXML8ZDoc useSource(inLink, source, 2);
    if (target == nullptr || source == nullptr) {
        xmlcmd_Fail(inLink);
        return;
    }
    // Inserting has an index at parameter 3, which moves the mode to 4. A mode other than 0 moves
    // the element; without one it is copied.
    const int modeNumber = inserting ? 4 : 3;
    const bool move = inLink->fParameterCount >= modeNumber && GetLongParam(inLink, modeNumber) != 0;
    xc::DOMNode* before = nullptr;
    if (inserting) {
        const int32_t index = inLink->fParameterCount >= 3 ? GetLongParam(inLink, 3) : 1;
        xc::DOMNode* first = nullptr;
        int32_t count = 0;
        // Just elements count towards the index: with the children text, a, text, b, index 2 puts
        // the new element directly before b. An index below 1 counts as 1.
        for (xc::DOMNode* c = target->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
            if (c->getNodeType() != xc::DOMNode::ELEMENT_NODE)
                continue;
            if (first == nullptr)
                first = c;
            if (++count == std::max<int32_t>(index, 1)) {
                before = c;
                break;
            }
        }
        if (before == nullptr)
            before = first;   // fewer element children than the index: the first; none: the end
    }
    XML8ZDoc* targetDoc = useTarget.GetDoc();
    XML8ZDoc* sourceDoc = useSource.GetDoc();
    xc::DOMNode* placed = nullptr;
    xc::DOMNode* made = nullptr;
    try {
        xc::DOMNode* node = nullptr;
        // Within one document a move uses the node itself, as insertBefore takes it out of its old
        // place. A node cannot enter another document directly, so there it is imported as a copy
        // even for a move.
        if (targetDoc == sourceDoc) {
            node = move ? static_cast<xc::DOMNode*>(source) : (made = source->cloneNode(true));
        } else {
            node = made = targetDoc->fDocument->importNode(source, true);
        }
        if (node == nullptr)
            throw 0;
        // Moving an element to the place where it already stands would name the node as its own
        // reference point, so the next sibling takes that part.
        if (node == before)
            before = before->getNextSibling();
        placed = target->insertBefore(node, before);
        // The original is removed after the copy has been placed, so when the insertion throws,
        // the source document is still whole.
        if (move && targetDoc != sourceDoc) {
            sourceDoc->Unregister(source, true);
            if (xc::DOMNode* parent = source->getParentNode())
                parent->removeChild(source);
            source->release();
        } else if (move && sourceDoc->fDocument->getDocumentElement() != sourceDoc->fRoot) {
            sourceDoc->fRoot = sourceDoc->fDocument->getDocumentElement();   // the root moved below another element
        }
    } catch (...) {
        // Frees a clone or import that was not placed. A moved node is never in made, so the
        // caller's own element is not released here. Moving an element below its own descendant
        // also ends here, since the DOM throws.
        if (made != nullptr && made->getParentNode() == nullptr)
            made->release();
        placed = nullptr;
    }
    if (placed == nullptr) {
        VXMLMgr::XML8ZError(inLink->fBlock, 2, kXMLErr_DOM);
        xmlcmd_Fail(inLink);
        return;
    }
    xmlcmd_SetOK(inLink, true);
    ReturnNodeRef(inLink, targetDoc, placed);
}

void do_CreateXMLElementArrays(runtime8zLink* inLink)
{
    xc::DOMElement* element = nullptr;
    StUseXML8ZDoc use(inLink, element, 1);
    VString path;
    bool isPath = false;
    if (!xmlcmd_ElementPath(inLink, element, path, &isPath))
        return;
    XML8ZDoc* doc = use.GetDoc();
    // A path without a slash gets the element's name in front: "line" under order becomes
    // "order/line". A path that has a slash is used as given. Unlike do_CreateXMLElement, plain
    // names take this way too.
    VString full = XMLToVString(element->getNodeName());
    full.AppendCString("/");
    full.AppendString(path);
    if (path.Find(VString("/")) > 0)
        full = path;
    xc::DOMElement* made = doc->fPrefs->FindNode(element, full, true, true);
    if (made == nullptr) {
        xmlcmd_Fail(inLink);
        return;
    }
    bool ok = true;
    xc::DOMElement* target = made;
    // Parameters come in pairs, an array of names and an array of values. The last values array
    // may be missing, and its attributes are then set with empty text.
    for (int i = 3; ok && i <= inLink->fParameterCount; i += 2) {
        VRefPtr<VDataSource> namesSource, valuesSource;
        namesSource.Adopt(CreateDataSource(inLink, i, true));
        if (i + 1 <= inLink->fParameterCount)
            valuesSource.Adopt(CreateDataSource(inLink, i + 1, true));
        if (namesSource.Get() == nullptr) {
            zsyntax(52, inLink);
            ok = false;
            break;
        }
        VDataSource_array names(namesSource.Get());
        std::unique_ptr<VDataSource_array> values;
        if (valuesSource.Get() != nullptr)
            values = std::make_unique<VDataSource_array>(valuesSource.Get());
        if (!names._LoadArray() || !names.CompatibleKind(CV_Text) || (values && !values->_LoadArray())) {
            zsyntax(52, inLink);
            ok = false;
            break;
        }
        const int32_t count = names.GetCount();
        for (int32_t d = 1; ok && d <= count; ++d) {
            VString name, value;
            if (names.GetString(d, name) != kDS_OK)
                name.Clear();
            if (values) {
                // More names than values is an error at the first name without one: three names
                // and two values set two attributes, then fail. What was set remains.
                if (d > values->GetCount()) {
                    VString line;
                    GetLineMethod(inLink, line);
                    VXMLMgr::XML8ZError(inLink->fBlock, 2, kXMLErr_AttributeWithoutValue, &line);
                    ok = false;
                    break;
                }
                VDSCell cell;
                bool mustFree = false;
                // A value that cannot be read or converted becomes empty text and does not stop
                // the command.
                if (values->GetElementValue(d, cell, mustFree) != kDS_OK ||
                    !VXMLMgr::CvToText(cell, value, true, doc->fSettings, false))
                    value.Clear();
                // Freed after the conversion, since CvToText reads from the cell, and just when
                // the array said that the cell is the caller's.
                if (mustFree)
                    DisposeCV(&cell);
            }
            if (name.GetLength() == 0) {
                VXMLMgr::XML8ZError(inLink->fBlock, 2, kXMLErr_BadAttributeName);
                ok = false;
                break;
            }
            std::string utf8 = name.ToStdString();
            const size_t slash = utf8.rfind('/');
            if (slash != std::string::npos) {
                VString sub(utf8.substr(0, slash).c_str());
                xc::DOMElement* found =
                    VXMLMgr::IsValidPath(sub, nullptr) ? doc->fPrefs->FindNode(target, sub, false, false) : nullptr;
                // Same rule as in SetDOMAttributes: the element found stays the target for the
                // names that follow, also in later pairs of arrays.
                if (found != nullptr) {
                    target = found;
                    name = VString(utf8.substr(slash + 1).c_str());
                }
            }
            bool isID = false;
            ok = IXMLDomWrapper::SetNodeElementAttribute(target, name, value, false, isID);
            if (ok && isID)
                doc->fIdMapDirty = true;
        }
    }
    // On failure the null reference is answered, although the new element and the attributes set
    // so far stay in the document.
    xmlcmd_SetOK(inLink, ok);
    if (ok)
        ReturnNodeRef(inLink, doc, made);
    else
        xmlcmd_Null(inLink);
}

// ---------------------------------------------------------------------------
// Export and information

void do_ExportToFile(runtime8zLink* inLink)
{
    xc::DOMNode* node = nullptr;
    StUseXML8ZDoc use(inLink, node, 1, true);
    if (node == nullptr) {
        xmlcmd_SetOK(inLink, false);
        return;
    }
    VString path;
    if (!xmlcmd_Text(inLink, 2, path))
        return;
    if (path.GetLength() == 0) {
        xmlcmd_SetOK(inLink, false);   // no dialog answer: cancelled
        return;
    }
    XML8ZDoc* doc = use.GetDoc();
    // Set before the export is tried, so the language's document variable holds the path even when
    // writing fails.
    if (auto* interpreted = VDBLanguageContext_interpreted::From(runtime8zLink::LanguageContextOf(inLink)))
        interpreted->SetDocumentVariable(path);
    // Without a text to fill, the bytes stay in fPrefs and are read through GetOutput. This comes
    // before the file is opened, because opening empties an existing file and a failed export
    // should not cost its content.
    if (!doc->fPrefs->SerializeInXml(doc->fSettings.fIndent, node, nullptr, doc->fSettings.fEncoding)) {
        xmlcmd_SetOK(inLink, false);
        return;
    }
    const std::string& bytes = doc->fPrefs->GetOutput();
    // Binary mode keeps the bytes as they were encoded, without any change of line ends.
    FILE* file = std::fopen(path.ToStdString().c_str(), "wb");
    if (file == nullptr) {
        VXMLMgr::XML8ZError(inLink->fBlock, 2, kXMLErr_CannotWrite, &path);
        xmlcmd_SetOK(inLink, false);
        return;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed whether or not the write succeeded. The result counts, because buffered
    // data may reach the disk only now and a full disk shows up here.
    const bool closed = std::fclose(file) == 0;
    xmlcmd_SetOK(inLink, written && closed);
}

void do_ExportToVar(runtime8zLink* inLink)
{
    xc::DOMNode* node = nullptr;
    StUseXML8ZDoc use(inLink, node, 1, true);
    if (node == nullptr) {
        xmlcmd_SetOK(inLink, false);
        return;
    }
    XML8ZDoc* doc = use.GetDoc();
    // A BLOB receives bytes in the document's encoding. Any other variable receives text, which is
    // serialised as UTF-16 and then corrected.
    if (GetParamKind(inLink, 2) == CV_Blob) {
        const bool ok = doc->fPrefs->SerializeInXml(doc->fSettings.fIndent, node, nullptr, doc->fSettings.fEncoding);
        const std::string& bytes = doc->fPrefs->GetOutput();
        xmlcmd_SetOK(inLink, ok && SetBlobParam(inLink, 2, bytes.data(), int64_t(bytes.size())));
        return;
    }
    VString text;
    if (!doc->fPrefs->SerializeInXml(doc->fSettings.fIndent, node, &text, VString("UTF-16"))) {
        xmlcmd_SetOK(inLink, false);
        return;
    }
    VString encoding = doc->fSettings.fEncoding.GetLength() > 0 ? doc->fSettings.fEncoding : VString("UTF-8");
    const VString utf16("UTF-16");
    if (!encoding.EqualToString(utf16, false)) {
        // The text now declares UTF-16, but the declaration should name the document's encoding,
        // for when the text is saved later. The first occurrence is replaced, with "UTF-8" if the
        // document names none.
        const VIndex at = text.Find(utf16);
        if (at > 0)
            text.Replace(encoding, at, utf16.GetLength());
    }
    SetStringParam(inLink, 2, text);
    xmlcmd_SetOK(inLink, true);
}

void do_SetXMLOptions(runtime8zLink* inLink)
{
    StUseXML8ZDoc use(inLink, true);
    XML8ZDoc* doc = use.GetNode() != nullptr ? use.GetDoc() : nullptr;
    if (doc == nullptr) {
        xmlcmd_SetOK(inLink, false);
        return;
    }
    VString encoding;
    if (!xmlcmd_Text(inLink, 2, encoding))
        return;
    // An encoding that is not supported is ignored: the old one stays, and OK does not show it.
    if (XML8ZUtils::isSupportedEncoding(encoding))
        doc->fSettings.fEncoding = encoding;
    try {
        if (inLink->fParameterCount >= 3)
            doc->fDocument->setXmlStandalone(GetBoolParam(inLink, 3));
        if (inLink->fParameterCount >= 4)
            doc->fSettings.fIndent = GetBoolParam(inLink, 4);
        xmlcmd_SetOK(inLink, true);
    } catch (...) {
        xmlcmd_SetOK(inLink, false);
    }
}

// Answers one property chosen by parameter 2. An unknown selector, a missing one and an unknown
// document all give the empty text, and OK is not touched.
void do_GetXMLInformation(runtime8zLink* inLink)
{
    StUseXML8ZDoc use(inLink, true);
    XML8ZDoc* doc = use.GetNode() != nullptr ? use.GetDoc() : nullptr;
    VString answer;
    if (doc != nullptr) {
        switch (inLink->fParameterCount >= 2 ? GetLongParam(inLink, 2) : 0) {
            case 1: answer = doc->fDocTypePublicID; break;
            case 2: answer = doc->fDocTypeSystemID; break;
            case 3: answer = doc->fDocTypeName; break;
            case 4: answer = doc->fSettings.fEncoding; break;
            case 5: answer = doc->fXMLVersion; break;
            case 6: answer = doc->fDocumentURI; break;
            default: break;
        }
    }
    returnString(inLink, answer);
}

void do_GetXMLError(runtime8zLink* inLink)
{
    StUseXML8ZDoc use(inLink, true);
    XML8ZDoc* doc = use.GetNode() != nullptr ? use.GetDoc() : nullptr;
    if (doc == nullptr) {
        VXMLMgr::XML8ZError(inLink->fBlock, 2, kXMLErr_UnknownDocument);
        xmlcmd_SetOK(inLink, false);
        return;
    }
    const DOM8ZImplErrorHandler* handler = doc->fErrorHandler.get();
    bool ok = true;
    if (inLink->fParameterCount >= 2) {
        VXMLMgr::SetTextParam(handler != nullptr ? handler->fMessage : VString(), inLink, 2);
        // The kind is checked after writing: a variable that is not a text makes OK 0, and the
        // line and column are then not written.
        ok = IsAlphaKind(GetParamKind(inLink, 2));
    }
    if (ok && inLink->fParameterCount >= 3) {
        SetLongParam(inLink, 3, handler != nullptr ? handler->fLine : 0);
        ok = IsNumericalKind(GetParamKind(inLink, 3));
    }
    if (ok && inLink->fParameterCount >= 4) {
        SetLongParam(inLink, 4, handler != nullptr ? handler->fColumn : 0);
        ok = IsNumericalKind(GetParamKind(inLink, 4));
    }
    xmlcmd_SetOK(inLink, ok);
}

void do_XMLDecode(runtime8zLink* inLink)
{
    VString text;
    const bool ok = GetStringParam(inLink, 1, text);
    // The text is handed over as it was read; turning it into the kind of parameter 2 is left to
    // SetTextParam.
    if (ok)
        VXMLMgr::SetTextParam(text, inLink, 2);
    xmlcmd_SetOK(inLink, ok);
}

// The encoding options of a DOM document's settings or of a SAX document's
// writer (a document reference, a time value, names the writer, made with
// its prologue when there is none), and the process's external-entity
// option. Every pair is checked before any is applied.
void xmlcmd_EncodingOptions(runtime8zLink* inLink)
{
    const bool setting = inLink->fCommandNumber == kCmd_SetXmlEncodingOptions;
    VXMLMgr* manager = VXMLMgr::Get(inLink);
    XML8ZDoc* doc = nullptr;
    std::unique_ptr<StUseXML8ZDoc> use;
    const bool sax = GetParamKind(inLink, 1) == CV_Time;
    if (!sax) {
        // Made on the heap so that it exists just for a DOM document and still lasts to the end of
        // the command, as doc is used until then.
        use = std::make_unique<StUseXML8ZDoc>(inLink, true);
        doc = use->GetNode() != nullptr ? use->GetDoc() : nullptr;
    }
    struct Pair {
        int32_t fSelector;
        int32_t fValue;
        // Number of the parameter that receives the answer when options are read.
        int fNumber;
    };
    std::vector<Pair> pairs;
    // Takes complete pairs; a selector at the very end without a partner is ignored.
    for (int p = 2; p + 1 <= inLink->fParameterCount; p += 2) {
        const int32_t selector = GetLongParam(inLink, p);
        const int32_t value = setting ? GetLongParam(inLink, p + 1) : 0;
        // Options 2 and 3 accept values from 1 to 5, the others 1 or 2: the pair 2, 5 passes,
        // while 1, 3 is an error. When reading, the value is not checked.
        const int32_t highest = selector == 2 || selector == 3 ? 5 : 2;
        if (selector < 1 || selector > 8 || (sax && selector == 8) || (setting && (value < 1 || value > highest))) {
            VXMLMgr::XML8ZError(inLink->fBlock, 2, kXMLErr_BadOption);
            xmlcmd_SetOK(inLink, false);
            return;
        }
        // Option 7 belongs to the process and works without a document; each other option needs
        // one.
        if (!sax && selector != 7 && doc == nullptr) {
            VXMLMgr::XML8ZError(inLink->fBlock, 2, kXMLErr_NoDocument);
            xmlcmd_SetOK(inLink, false);
            return;
        }
        pairs.push_back({selector, value, p + 1});
    }
    // May stay null when just option 7 was asked for; the check above makes sure that no other
    // option reaches it then.
    VXMLSettings* s = doc != nullptr ? &doc->fSettings : nullptr;
    if (sax) {
        int32_t error = kXMLErr_NoDocument;
        // Asked for after all the pairs have passed, so a bad option does not leave behind a newly
        // made writer.
        XML8ZSaxWriter* writer =
            manager != nullptr ? manager->GetSaxWriter(inLink, VXMLMgr::GetProcessSettings(inLink)->fEncoding, error)
                               : nullptr;
        if (writer == nullptr) {
            VXMLMgr::XML8ZError(inLink->fBlock, 2, error);
            xmlcmd_SetOK(inLink, false);
            return;
        }
        s = &writer->fSettings;
    }
    for (const Pair& pair : pairs) {
        if (setting) {
            const bool first = pair.fValue == 1;
            switch (pair.fSelector) {
                case 1: s->fStringEncoding = pair.fValue; break;
                case 2: s->fDateEncoding = pair.fValue; break;
                case 3: s->fTimeEncoding = pair.fValue; break;
                case 4: s->fIndent = first; break;
                // Runs opposite to its neighbours: value 1 turns the data URI form off and 2 turns
                // it on. The reading branch mirrors this.
                case 5: s->fBinaryDataURI = !first; break;
                case 6: s->fPictureAsPNG = first; break;
                case 7:
                    if (manager != nullptr)
                        manager->fAllowExternalEntities = first;
                    break;
                // Just option 8 can arrive here, as the earlier check refused anything outside 1
                // to 8.
                default: s->fNameDiacritical = first; break;
            }
        } else {
            int32_t value = 0;
            switch (pair.fSelector) {
                case 1: value = s->fStringEncoding; break;
                case 2: value = s->fDateEncoding; break;
                case 3: value = s->fTimeEncoding; break;
                case 4: value = s->fIndent ? 1 : 2; break;
                case 5: value = s->fBinaryDataURI ? 2 : 1; break;
                case 6: value = s->fPictureAsPNG ? 1 : 2; break;
                case 7: value = manager != nullptr && manager->fAllowExternalEntities ? 1 : 2; break;
                default: value = s->fNameDiacritical ? 1 : 2; break;
            }
            SetLongParam(inLink, pair.fNumber, value);
        }
    }
    xmlcmd_SetOK(inLink, true);
}

// Base64 of BLOBs (895 encodes, 896 decodes): between a BLOB and a text, or
// in place in one BLOB.
void do_Encode(runtime8zLink* inLink)
{
    const bool encoding = inLink->fCommandNumber == kCmd_Base64Encoding;
    const int count = inLink->fParameterCount;
    // For the form with two parameters a picture is as good as a BLOB on the binary side.
    auto binary = [&](int n) {
        const uint8_t kind = GetParamKind(inLink, n);
        return kind == CV_Blob || kind == CV_Picture;
    };
    if (count == 2) {
        // Encoding reads the binary value from parameter 1 and writes text to 2; decoding goes the
        // other way, so the kinds are checked at swapped places.
        const int bytes = encoding ? 1 : 2;
        const int text = encoding ? 2 : 1;
        // A variable not yet given a value becomes a text.
        const uint8_t textKind = GetParamKind(inLink, text);
        if (!binary(bytes) || !(IsAlphaKind(textKind) || (encoding && textKind == CV_Undefined))) {
            zsyntax(54, inLink);
            xmlcmd_SetOK(inLink, false);
            return;
        }
        VString value;
        if (encoding) {
            // The coding itself is done by the general conversion of values to XML text, under the
            // process's settings and not those of a document.
            const bool ok = VXMLMgr::GetXMLTextParam(inLink, 1, value, false, *VXMLMgr::GetProcessSettings(inLink), false);
            if (ok)
                SetStringParam(inLink, 2, value);
            xmlcmd_SetOK(inLink, ok);
        } else {
            const bool ok = GetStringParam(inLink, 1, value);
            if (ok)
                VXMLMgr::SetTextParam(value, inLink, 2);
            xmlcmd_SetOK(inLink, ok);
        }
        return;
    }
    if (count != 1) {
        xmlcmd_SetOK(inLink, false);
        return;
    }
    VMemoryBuffer<> bytes;
    if (GetParamKind(inLink, 1) != CV_Blob || !GetBlobParam(inLink, 1, bytes)) {
        zsyntax(54, inLink);
        xmlcmd_SetOK(inLink, false);
        return;
    }
    // A second buffer, because the source bytes are read while the result is being written.
    VMemoryBuffer<> coded;
    const bool ok = encoding ? Base64Coder::Encode(bytes.GetDataPtr(), bytes.GetDataSize(), coded)
                             : Base64Coder::Decode(bytes.GetDataPtr(), bytes.GetDataSize(), coded);
    // The BLOB is replaced just after a successful coding, so input that cannot be decoded leaves
    // the variable as it was.
    xmlcmd_SetOK(inLink, ok && SetBlobParam(inLink, 1, coded.GetDataPtr(), int64_t(coded.GetDataSize())));
}

}   // namespace

// Connects the command numbers to their handlers. Some handlers appear in several rows and tell
// their commands apart by fCommandNumber, so a further row for one of them needs a matching case
// inside it.
void InstallXMLCommands()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_ParseXmlDocument, &do_ParseXMLDocument},
        {kCmd_ParseXmlBlob, &do_ParseXMLBlob},
        {kCmd_GetXmlInformation, &do_GetXMLInformation},
        {kCmd_CloseXml, &do_CloseXML},
        {kCmd_GetFirstXmlElement, &xmlcmd_Related},
        {kCmd_GetNextXmlElement, &xmlcmd_Related},
        {kCmd_GetPreviousXmlElement, &xmlcmd_Related},
        {kCmd_GetLastXmlElement, &xmlcmd_Related},
        {kCmd_GetParentXmlElement, &do_GetParentXMLElement},
        {kCmd_GetXmlElement, &do_GetXMLElement},
        {kCmd_CountXmlElement, &do_CountXMLElement},
        {kCmd_CountXmlAttributes, &do_CountXMLAttributes},
        {kCmd_GetXmlAttributeByName, &xmlcmd_Attribute},
        {kCmd_GetXmlAttributeByIndex, &xmlcmd_Attribute},
        {kCmd_GetXmlElementName, &do_GetXMLElementName},
        {kCmd_GetXmlElementValue, &do_GetXMLElementValue},
        {kCmd_GetXmlError, &do_GetXMLError},
        {kCmd_SetXmlOptions, &do_SetXMLOptions},
        {kCmd_CreateXmlRef, &do_CreateXMLRef},
        {kCmd_ExportToFile, &do_ExportToFile},
        {kCmd_ExportToVariable, &do_ExportToVar},
        {kCmd_FindXmlElement, &do_FindXMLElement},
        {kCmd_CreateXmlElement, &do_CreateXMLElement},
        {kCmd_SetXmlAttribute, &do_SetXMLAttribute},
        {kCmd_SetXmlElementName, &do_SetXMLElementName},
        {kCmd_SetXmlElementValue, &do_SetXMLElementValue},
        {kCmd_RemoveXmlElement, &do_RemoveXMLElement},
        {kCmd_FindXmlElementById, &do_FindXMLElementById},
        {kCmd_GetRootXmlElement, &do_GetRootXMLElement},
        {kCmd_AppendXmlElement, &xmlcmd_AppendOrInsertElement},
        {kCmd_InsertXmlElement, &xmlcmd_AppendOrInsertElement},
        {kCmd_AppendXmlChildNode, &do_AppendXMLChildNode},
        {kCmd_GetXmlChildNodes, &do_GetXMLChildNodes},
        {kCmd_CreateXmlElementArrays, &do_CreateXMLElementArrays},
        {kCmd_Base64Encoding, &do_Encode},
        {kCmd_Base64Decoding, &do_Encode},
        {kCmd_RemoveXmlAttribute, &do_RemoveXMLAttribute},
        {kCmd_GetXmlDocumentRef, &do_GetXMLDocumentRef},
        {kCmd_XmlDecode, &do_XMLDecode},
        {kCmd_SetXmlEncodingOptions, &xmlcmd_EncodingOptions},
        {kCmd_GetXmlEncodingOptions, &xmlcmd_EncodingOptions},
    };
    AddCommandHandlers(kHandlers);
    // The SAX commands have tables of their own and are installed from here, so one call to this
    // function brings in all three groups.
    InstallXMLSaxWriterCommands();
    InstallXMLSaxReaderCommands();
}

}  // namespace ovak
