// The SAX2 state machine of SOAP envelopes, its reference slots, and the
// DOM pass over arguments typed as XML.
#include "soap/detail/VSOAPContext.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <cctype>
#include <cstdio>
#include <string>

#include "platform/core/VDefended.h"
#include "platform/xml/VXMLDom.h"
#include "soap/VProcInfoManager.h"
#include "soap/detail/VSOAPTypes.h"
#include "soap/VXMLMgr.h"
#include "values/VHandleAdapters.h"

namespace ovak {

// EqualsWord compares names against these two constants to choose the SOAP version. Version 0
// stands for the 1.1 namespace and version 1 for the 1.2 namespace in the rest of the code.
const char kSOAPEnvelope11[] = "http://schemas.xmlsoap.org/soap/envelope/";
const char kSOAPEnvelope12[] = "http://www.w3.org/2003/05/soap-envelope";

namespace {

const char kStructMessage[] = "Struct and bidimensionnals Arrays are not supported in this version.\r\n";
const char kComplexMessage[] = "Complex types are not parsed in this version.\r\n";

// Thrown from the DTD callback to stop the parse; caught where it started.
struct DoctypeRefused {};

// Characters outside ASCII become zero. The loops below only compare against letters of a word,
// which are not zero, so such a character can never match.
char Lower(XMLCh c) { return c < 128 ? char(std::tolower(int(c))) : '\0'; }

// The whole name is the word, ignoring ASCII case.
bool EqualsWord(const XMLCh* inName, const char* inWord)
{
    if (inName == nullptr)
        return false;
    size_t i = 0;
    for (; inWord[i] != '\0'; ++i) {
        // The test for the terminator comes first, so a name shorter than the word stops here and
        // nothing is read past its end.
        if (inName[i] == 0 || Lower(inName[i]) != char(std::tolower(static_cast<unsigned char>(inWord[i]))))
            return false;
    }
    // Reaching the end of the word is not enough: "header" must not accept "headers", so the name
    // has to end at the same place.
    return inName[i] == 0;
}

// The word appears in the name, ignoring ASCII case.
bool ContainsWord(const XMLCh* inName, size_t inLength, const char* inWord)
{
    if (inName == nullptr)
        return false;
    const size_t n = std::char_traits<char>::length(inWord);
    // Adding n to i, rather than subtracting n from the length, keeps the unsigned arithmetic from
    // wrapping when the name is shorter than the word. With 3 characters and a word of 5 the loop
    // does not run at all.
    for (size_t i = 0; i + n <= inLength; ++i) {
        size_t k = 0;
        while (k < n && Lower(inName[i + k]) == char(std::tolower(static_cast<unsigned char>(inWord[k]))))
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

bool ContainsWord(const XMLCh* inName, const char* inWord)
{
    // For terminated names. Text chunks from the parser go to the overload with a length, because
    // a chunk counts only up to the length that comes with it.
    return inName != nullptr && ContainsWord(inName, xc::XMLString::stringLen(inName), inWord);
}

VString Text(const XMLCh* inText) { return inText != nullptr ? XMLToVString(inText) : VString(); }

bool IsSchemaInstance(const XMLCh* inURI)
{
    // Both schema years are accepted. The lower-case spelling is enough, since EqualsWord ignores
    // case and so "XMLSchema-instance" matches as well.
    return EqualsWord(inURI, "http://www.w3.org/1999/xmlschema-instance") ||
           EqualsWord(inURI, "http://www.w3.org/2001/xmlschema-instance");
}

// The XML of an element without an XML declaration in front.
VString ElementXML(xc::DOMElement* inElement)
{
    VString text;
    // A failed serialization gives an empty text, so the caller stores an empty argument and not
    // half an element.
    if (!XMLSerializeToText(inElement, false, text))
        return VString();
    if (text.BeginsWith(VString("<?xml"), true)) {
        const VIndex end = text.Find(VString("?>"), 1, true);
        if (end > 0) {
            // Positions in the string count from 1 and the pointer counts from 0, so index cut is
            // the character just after the ">". For "<?xml?>\n<a/>" Find gives 6, cut starts at 7,
            // the line break moves it to 8, and removing 8 characters leaves "<a/>".
            VIndex cut = end + 1;
            while (cut < text.GetLength() && (text.GetCPointer()[cut] == '\n' || text.GetCPointer()[cut] == '\r' ||
                                              text.GetCPointer()[cut] == ' '))
                ++cut;
            text.Remove(1, cut);
        }
    }
    return text;
}

}   // namespace

// ---------------------------------------------------------------------------
// Arguments and results

VSOAPArgument::~VSOAPArgument() { ReleaseRefCountable(&fValue); }

void VSOAPArgument::Clear()
{
    // Returns the argument to a plain, unnamed value without items or text. The name goes too, so
    // a caller still working on the same element has to put it back, as startElement does.
    fKind = 5;
    fName.Clear();
    fIsArray = false;
    fItems.reset();
    ReleaseRefCountable(&fValue);
}

// The value is made on first use. An argument that never received text keeps a null fValue, and
// callers passing false can tell that case from an empty text.
VStringOrBlob* VSOAPArgument::GetStringOrBlob(bool inCreate)
{
    if (fValue == nullptr && inCreate)
        fValue = new VStringOrBlob();
    return fValue;
}

void VSOAPArgument::NewArrayOfStrings(uint8_t inKind, int32_t inCount)
{
    fIsArray = true;
    fKind = inKind;
    // The item list is made even for a count of zero, because characters() needs an existing list
    // to append to. Earlier items are dropped, a negative count is taken as zero, and the
    // argument's name is left alone.
    fItems = std::make_unique<std::vector<VString>>(size_t(inCount < 0 ? 0 : inCount));
}

VSOAPParsingResult::VSOAPParsingResult()
{
    fArguments.reserve(kSOAPMaxArguments);
    // All slots are made up front, so getArg can hand out any index in range without growing the
    // list during a parse. The list owns one reference to each, given back in the destructor.
    for (int32_t i = 0; i < kSOAPMaxArguments; ++i)
        fArguments.push_back(new VSOAPArgument());
}

VSOAPParsingResult::~VSOAPParsingResult()
{
    for (VSOAPArgument* a : fArguments)
        a->Release();
}

// ---------------------------------------------------------------------------
// The context

VSOAPContext::VSOAPContext()
{
    fRefs.reserve(kSOAPMaxArguments);
    // One slot per argument position: startElement stores the href of argument i in slot i. The
    // destructor releases them.
    for (int32_t i = 0; i < kSOAPMaxArguments; ++i)
        fRefs.push_back(new VRefHandling());
}

VSOAPContext::~VSOAPContext()
{
    for (VRefHandling* r : fRefs)
        r->Release();
}

VSOAPArgument* VSOAPContext::getArg(int32_t inIndex) const
{
    // Callers inside the state machine use the result without a null test. That holds because
    // _NextArgument never lets fArgIndex leave the range.
    if (OVAK_NEVER(inIndex < 0 || inIndex >= kSOAPMaxArguments))
        return nullptr;
    return fResult.fArguments[size_t(inIndex)];
}

// SOAP 1.2 renamed two of the codes, so a Client fault is "SOAP-ENV:Client" for version 0 and
// "SOAP-ENV:Sender" for version 1. Kinds without a case of their own, the unknown encoding among
// them, are reported as the server's.
void VSOAPContext::getFaultKindString(int32_t inKind, int32_t inVersion, VString& outText)
{
    outText = VString("SOAP-ENV:");
    switch (inKind) {
        case kSOAPFault_VersionMismatch:
            outText.AppendCString("VersionMismatch");
            break;
        case kSOAPFault_MustUnderstand:
            outText.AppendCString("MustUnderstand");
            break;
        case kSOAPFault_Client:
            outText.AppendCString(inVersion == 1 ? "Sender" : "Client");
            break;
        default:
            outText.AppendCString(inVersion == 1 ? "Receiver" : "Server");
            break;
    }
}

void VSOAPContext::setFault(int32_t inKind, const VString& inText)
{
    // An empty text sets nothing and leaves an earlier fault in place. Once a code is stored,
    // Call8ZMethod answers with this fault instead of the method's result, provided the run itself
    // raised no error.
    if (inText.IsEmpty())
        return;
    getFaultKindString(inKind, fSoapVersion, fReplyFaultCode);
    fReplyFaultString = inText;
}

void VSOAPContext::setFault(const VString& inCode, const VString& inText)
{
    // A fault needs both parts; with either one missing the call has no effect. The code is stored
    // as given, without a prefix or a translation between SOAP versions.
    if (inCode.IsEmpty() || inText.IsEmpty())
        return;
    fReplyFaultCode = inCode;
    fReplyFaultString = inText;
}

bool VSOAPContext::_InEnvelopeNamespace(const XMLCh* inURI) const
{
    // The version was fixed by the Envelope element, so a Body of the other SOAP version inside it
    // is not recognised.
    return EqualsWord(inURI, fSoapVersion == 0 ? kSOAPEnvelope11 : kSOAPEnvelope12);
}

void VSOAPContext::_NextArgument()
{
    if (fTooManyArguments)
        return;   // arguments after the hundredth are not counted
    // Count and index move together until the last slot is used. Then the flag is raised and the
    // index stays on that last slot, because one step further getArg would return null. From then
    // on the flag, not the index, tells the callbacks to record nothing.
    ++fArgCount;
    if (fArgCount >= kSOAPMaxArguments) {
        fTooManyArguments = true;
        fArgIndex = kSOAPMaxArguments - 1;
        return;
    }
    ++fArgIndex;
}

void VSOAPContext::_Unsupported(const char* inMessage)
{
    // Only the first problem is written to the text: a struct with ten members would otherwise
    // repeat the same message ten times.
    if (fParseError == kSOAPParse_OK)
        fErrorText.AppendCString(inMessage);
    fParseError = kSOAPParse_Unsupported;
}

// The states: 0 outside the envelope, 1 in it, 2 in the Header, 3 in the Body, 4 in a fault, 5 in
// its code, 6 in the code's value, 7 in its reason, 8 in the method element, 9 in an argument, 10
// in an element with an id, 11 in an item of that element, 12 in an item of an argument, 15 in an
// XML argument. Each element moves the state one step in, and endElement takes it back, so a new
// state needs its counterpart there.
void VSOAPContext::startElement(const XMLCh* inURI, const XMLCh* inLocalName, const XMLCh* inQName,
                                const xc::Attributes& inAttributes)
{
    switch (fState) {
        case 0:
            // With another root element, or an Envelope of an unknown namespace, the state stays 0
            // and everything below is skipped. The parse reports no error then, but the method
            // name is never set, which Call8ZMethod answers as a bad request.
            if (!EqualsWord(inLocalName, "envelope"))
                return;
            if (EqualsWord(inURI, kSOAPEnvelope11)) {
                fSoapVersion = 0;
                fState = 1;
            } else if (EqualsWord(inURI, kSOAPEnvelope12)) {
                fSoapVersion = 1;
                fState = 1;
            }
            return;
        case 1:
            if (!_InEnvelopeNamespace(inURI))
                return;
            if (EqualsWord(inLocalName, "header"))
                fState = 2;
            else if (EqualsWord(inLocalName, "body"))
                fState = 3;
            return;
        case 3: {
            // Tested before the id search, because a Fault is a child of the Body just as the
            // method element is and would otherwise be taken for a method name.
            if (EqualsWord(inLocalName, "fault") && _InEnvelopeNamespace(inURI)) {
                fState = 4;
                return;
            }
            const XMLSize_t count = inAttributes.getLength();
            // An index equal to the count means that no id attribute was found.
            XMLSize_t idIndex = count;
            for (XMLSize_t i = 0; i < count; ++i) {
                if (EqualsWord(inAttributes.getLocalName(i), "id")) {
                    idIndex = i;
                    break;
                }
            }
            // A Body child without an id is the call itself. Its local name is the method to run,
            // and its namespace is written back on the response element.
            if (idIndex == count) {
                fState = 8;
                fMethodName = Text(inLocalName);
                fMethodNamespace = Text(inURI);
                return;
            }
            // A referenced element: the slot that named its id leads back to
            // the first argument of the slot's name.
            fArgIndex = 0;
            fState = 10;
            const VString id = Text(inAttributes.getValue(idIndex));
            bool found = false;
            for (const VRefHandling* slot : fRefs) {
                if (found)
                    break;
                // Slots without an argument name were never given an href. The ids compare
                // exactly: an argument with href "#ref-1" stored "ref-1", which matches the
                // element whose id is "ref-1".
                if (slot->fArgumentName.IsEmpty() || !slot->fRefId.EqualToStringRaw(id))
                    continue;
                for (int32_t a = 0; a < kSOAPMaxArguments; ++a) {
                    const VString& name = fResult.fArguments[size_t(a)]->fName;
                    if (!name.IsEmpty() && name.EqualToStringRaw(slot->fArgumentName)) {
                        fArgIndex = a;
                        found = true;
                        break;
                    }
                }
            }
            for (XMLSize_t i = 0; i < count; ++i) {
                if (!ContainsWord(inAttributes.getLocalName(i), "arrayType"))
                    continue;
                const VString value = Text(inAttributes.getValue(i));
                // This one attribute carries both the item type and the count, as in
                // "xsd:string[3]", so both calls read the same text.
                getArg(fArgIndex)->NewArrayOfStrings(SOAP_LookupNameType(value, true), _BoundedCount(value));
            }
            return;
        }
        case 4:
            // Parts of words are matched so that both versions fit: "faultcode" and "Code" lead to
            // state 5, "faultstring" and "Reason" to state 7. In SOAP 1.2 the code sits one level
            // deeper, in a Value element, which is state 6.
            if (ContainsWord(inLocalName, "code"))
                fState = 5;
            else if (ContainsWord(inLocalName, "reason") || ContainsWord(inLocalName, "string"))
                fState = 7;
            return;
        case 5:
            if (ContainsWord(inLocalName, "value"))
                fState = 6;
            return;
        case 8: {
            // The state moves even when there are too many arguments, since the end tag of this
            // element will take it back from 9 to 8 in either case.
            fState = 9;
            if (fTooManyArguments)
                return;   // a later argument leaves the recorded ones untouched
            VSOAPArgument* arg = getArg(fArgIndex);
            arg->fName = Text(inLocalName);
            const XMLSize_t count = inAttributes.getLength();
            for (XMLSize_t i = 0; i < count; ++i) {
                const XMLCh* name = inAttributes.getLocalName(i);
                const XMLCh* value = inAttributes.getValue(i);
                if (fSoapVersion == 1 && ContainsWord(name, "arraySize")) {
                    arg->NewArrayOfStrings(5, _BoundedCount(Text(value)));
                } else if (fSoapVersion == 1 && ContainsWord(name, "itemType")) {
                    arg->fKind = SOAP_LookupNameType(Text(value), true);
                } else if (ContainsWord(name, "arrayType")) {
                    arg->NewArrayOfStrings(5, _BoundedCount(Text(value)));
                } else if (EqualsWord(name, "href")) {
                    // The argument's own text is empty here; its content follows later in the
                    // Body, in an element with the matching id. The slot keeps the name and the id
                    // until case 3 meets that element.
                    VRefHandling* slot = fRefs[size_t(fArgIndex)];
                    slot->fArgumentName = arg->fName;
                    VString ref = Text(value);
                    if (!ref.IsEmpty())
                        ref.Remove(1, 1);
                    // The leading "#" is cut off, so that the stored id equals the value of the id
                    // attribute.
                    slot->fRefId = ref;
                } else if (EqualsWord(name, "type") && IsSchemaInstance(inAttributes.getURI(i))) {
                    const VString type = Text(value);
                    if (ContainsWord(value, "array")) {
                        arg->fIsArray = true;
                        arg->fKind = SOAP_LookupNameType(type, true);
                    } else {
                        // An attribute read earlier may have made this an array already. Clear
                        // throws away those items before the argument is treated as a single
                        // value.
                        if (arg->fIsArray) {
                            const VString keep = arg->fName;
                            arg->Clear();
                            arg->fName = keep;   // the element is still this argument
                        }
                        arg->fIsArray = false;
                        arg->fKind = SOAP_LookupNameType(type, false);
                    }
                } else if (EqualsWord(name, "type") && EqualsWord(value, "anyType")) {
                    arg->fIsArray = false;
                    // This kind is what sends the first child element to state 15, where its
                    // markup is skipped over and left to the DOM pass.
                    arg->fKind = kSOAPKind_XMLText;
                }
            }
            return;
        }
        case 9:
            if (!fTooManyArguments && getArg(fArgIndex)->fKind == kSOAPKind_XMLText) {
                // Only the qualified name of the child is kept here. SOAP_ParseXML uses it later
                // to find the element in the DOM tree and take its whole content.
                fXMLElementName = Text(inQName);
                fXMLDepth = 0;
                fState = 15;
                return;
            }
            // Document/literal arrays carry no array attributes: elements
            // inside an argument are its items.
            if (!fTooManyArguments && !getArg(fArgIndex)->fIsArray) {
                VSOAPArgument* arg = getArg(fArgIndex);
                arg->NewArrayOfStrings(arg->fKind, 0);
                fItemIndex = 0;
            }
            fState = 12;
            return;
        case 10:
            fState = 11;
            return;
        case 11:
        // An element inside an item would be a struct or a second dimension. The parse goes on,
        // but the recorded error makes characters() ignore all further text.
        case 12:
            _Unsupported(kStructMessage);
            return;
        case 15:
            ++fXMLDepth;
            return;
        default:
            return;   // the Header, fault values and strings: nothing
    }
}

void VSOAPContext::endElement(const XMLCh* inURI, const XMLCh* inLocalName, const XMLCh* inQName)
{
    // The envelope, Header and Body are left only by their own end tags, since their states also
    // see the end tags of elements that were skipped. The states in the switch need no such name
    // test for every element, because each start tag there moved the state.
    if (fState == 1 && EqualsWord(inLocalName, "envelope") && _InEnvelopeNamespace(inURI)) {
        fState = 0;
        return;
    }
    if ((fState == 2 && EqualsWord(inLocalName, "header") && _InEnvelopeNamespace(inURI)) ||
        (fState == 3 && EqualsWord(inLocalName, "body") && _InEnvelopeNamespace(inURI))) {
        fState = 1;
        return;
    }
    switch (fState) {
        case 4:
            fState = 8;
            return;
        case 5:
            fState = 4;
            return;
        case 6:
            fState = 5;
            return;
        case 7:
            fState = 4;
            return;
        case 8:
            fState = 3;
            return;
        case 9:
            fState = 8;
            // The next argument gets its own slot only when this one has closed, so everything
            // between the two tags goes to the same slot.
            _NextArgument();
            fItemIndex = 0;
            return;
        case 10:
            fState = 3;
            fArgIndex = 0;
            fItemIndex = 0;
            return;
        case 11:
            fState = 10;
            ++fItemIndex;
            return;
        case 12:
            fState = 9;
            ++fItemIndex;
            return;
        case 15:
            // The XML of the argument is its first child element, whole: the
            // nested elements of the same name inside it do not end it, and
            // the argument's own end tag still closes the argument.
            if (fXMLDepth > 0) {
                // For a child <b> holding another <b>, the inner start raises the depth to 1 and
                // its end lowers it to 0. Only the end of the outer <b> then reaches the name test
                // below.
                --fXMLDepth;
                return;
            }
            if (Text(inQName).EqualToStringRaw(fXMLElementName)) {
                // Recorded at the end tag, so the map holds only XML arguments whose element was
                // closed. An empty map lets SOAP_ParseXML return without building a DOM.
                fXMLArguments[fArgIndex] = fXMLElementName;
                fState = 9;
                fXMLElementName.Clear();
            }
            return;
        default:
            return;
    }
}

void VSOAPContext::characters(const XMLCh* inChars, const XMLSize_t inLength)
{
    // After an error the message will be refused anyway, so no more text is collected for it.
    if (fParseError != kSOAPParse_OK)
        return;
    switch (fState) {
        case 5:
        case 6: {
            struct Word {
                const char* fWord;
                int32_t fKind;
            } static const kWords[] = {
                {"versionmismatch", kSOAPFault_VersionMismatch},
                {"understand", kSOAPFault_MustUnderstand},
                {"client", kSOAPFault_Client},
                {"sender", kSOAPFault_Client},
                {"server", kSOAPFault_Server},
                {"receiver", kSOAPFault_Server},
                {"encoding", kSOAPFault_UnknownEncoding},
            };
            for (const Word& w : kWords) {
                // The word may stand anywhere in the chunk, so "SOAP-ENV:Client" is found whatever
                // the prefix is. Chunks of white space match nothing and leave the kind as it was,
                // and the first matching row of the table wins.
                if (ContainsWord(inChars, inLength, w.fWord)) {
                    fResult.fFaultKind = w.fKind;
                    return;
                }
            }
            return;
        }
        case 7:
            fResult.fFaultText.AppendUniChars(reinterpret_cast<const UniChar*>(inChars), VIndex(inLength));
            return;
        case 9: {
            if (fTooManyArguments)
                return;
            VSOAPArgument* arg = getArg(fArgIndex);
            // White space between the items of an array arrives in this state and must not become
            // a value.
            if (arg->fIsArray)
                return;
            // The parser may deliver one text in several calls, so each chunk is appended and
            // never replaces what came before.
            arg->GetStringOrBlob(true)->AppendString(
                VString(reinterpret_cast<const UniChar*>(inChars), VIndex(inLength)));
            return;
        }
        case 11:
        case 12: {
            if (fTooManyArguments)
                return;
            VSOAPArgument* arg = getArg(fArgIndex);
            // Text inside a child of an argument without an item list belongs to a struct, which
            // has no place to be stored.
            if (!arg->fIsArray || !arg->fItems) {
                _Unsupported(kComplexMessage);
                return;
            }
            const VString chunk(reinterpret_cast<const UniChar*>(inChars), VIndex(inLength));
            std::vector<VString>& items = *arg->fItems;
            // The item at the current index takes further chunks of the same text. When the index
            // is past the end, because the sender gave no count or too small a one, the chunk
            // starts a new item.
            if (fItemIndex >= 0 && size_t(fItemIndex) < items.size())
                items[size_t(fItemIndex)].AppendString(chunk);
            else
                items.push_back(chunk);
            return;
        }
        default:
            return;
    }
}

void VSOAPContext::resetDocument() { fParseError = kSOAPParse_OK; }

void VSOAPContext::warning(const xc::SAXParseException&) {}

// Warnings and recoverable errors do not refuse a message; only fatal ones are recorded.
void VSOAPContext::error(const xc::SAXParseException&) {}

void VSOAPContext::fatalError(const xc::SAXParseException& inException)
{
    fParseError = kSOAPParse_Fatal;
    char prefix[96];
    std::snprintf(prefix, sizeof prefix, "error at line %ld, column %ld: ", long(inException.getLineNumber()),
                  long(inException.getColumnNumber()));
    fErrorText.AppendCString(prefix).AppendString(Text(inException.getMessage())).AppendCString("\r\n");
}

// Called through the lexical handler when the parser meets a DOCTYPE. The error is recorded first
// and the exception then leaves the parse at once, so the rest of the message is not read. Without
// a locator the position is given as 0.
void VSOAPContext::startDTD(const XMLCh*, const XMLCh*, const XMLCh*)
{
    fHadDoctype = true;
    fParseError = kSOAPParse_Fatal;
    char prefix[128];
    std::snprintf(prefix, sizeof prefix, "error at line %ld, column %ld: a SOAP message must not contain a DOCTYPE\r\n",
                  long(fLocator != nullptr ? fLocator->getLineNumber() : 0),
                  long(fLocator != nullptr ? fLocator->getColumnNumber() : 0));
    fErrorText.AppendCString(prefix);
    throw DoctypeRefused();
}

int32_t VSOAPContext::_BoundedCount(const VString& inArrayType) const
{
    // The count is the sender's claim: items are made up front only as far
    // as the message could hold them (an item takes at least a few bytes);
    // further items are added as they arrive.
    const int32_t claimed = GetArraySizeFromArrayType(inArrayType);
    // For a message of 4000 bytes the room is 1001 items: a claim of 10 gives 10, and a claim of
    // 5000000 gives 1001. The extra 1 keeps the room above zero for very short messages.
    const size_t room = fMessageLength / 4 + 1;
    return size_t(claimed) > room ? int32_t(room) : claimed;
}

// ---------------------------------------------------------------------------
// Entry points

VSOAPContext* SOAP_ParseXMLIntoContext(const void* inBuffer, size_t inLength, xc::SAX2XMLReader* inReader)
{
    auto* context = new VSOAPContext();
    // Set before the parse, since _BoundedCount reads it from within the callbacks.
    context->fMessageLength = inLength;
    if (inReader == nullptr)
        return context;
    try {
        // The state machine compares namespace URIs and local names, which the reader reports only
        // with this feature on.
        inReader->setFeature(xc::XMLUni::fgSAX2CoreNameSpaces, true);
        inReader->setFeature(xc::XMLUni::fgXercesSchema, false);
        inReader->setFeature(xc::XMLUni::fgXercesSchemaFullChecking, false);
        inReader->setFeature(xc::XMLUni::fgSAX2CoreNameSpacePrefixes, true);
        inReader->setFeature(xc::XMLUni::fgSAX2CoreValidation, false);
        inReader->setContentHandler(context);
        inReader->setErrorHandler(context);
        // The lexical handler is what brings the startDTD call; without it a DOCTYPE would go
        // unnoticed.
        inReader->setLexicalHandler(context);
        // The last argument tells the source not to adopt the bytes, so the caller's buffer must
        // stay in place until parse returns.
        xc::MemBufInputSource source(static_cast<const XMLByte*>(inBuffer), XMLSize_t(inLength), "SoapXmlBuf", false);
        inReader->parse(source);
    } catch (const DoctypeRefused&) {
        // recorded by startDTD
    } catch (const xc::SAXParseException& e) {
        // The handler may have recorded this error already; a second call would write the same
        // line into the text twice.
        if (context->fParseError != kSOAPParse_Fatal)
            context->fatalError(e);
    } catch (...) {
        // An error that a callback recorded before the exception says more than this general text,
        // so it is kept.
        if (context->fParseError == kSOAPParse_OK) {
            context->fParseError = kSOAPParse_Fatal;
            context->fErrorText.AppendCString("the XML parser failed\r\n");
        }
    }
    try {
        // The reader holds plain pointers to the context. They are cleared on every path,
        // including after an exception, so that a reader used again cannot call a context that has
        // been released.
        inReader->setContentHandler(nullptr);
        inReader->setErrorHandler(nullptr);
        inReader->setLexicalHandler(nullptr);
    } catch (...) {
    }
    return context;
}

// A second pass that builds a DOM, made only when the first pass met XML arguments. It returns
// false if no parser could be made or an exception ended the work. A document that cannot be used
// returns true and leaves the arguments as they were.
bool SOAP_ParseXML(VSOAPContext* ioContext, const void* inBuffer, size_t inLength, VXMLMgr* inManager)
{
    if (ioContext == nullptr || ioContext->fXMLArguments.empty())
        return true;
    if (VProcInfoManager* manager = Soap_GetHostProcInfoManager())
        ioContext->fPrototype = AdoptRef(manager->findPrototypeByName(ioContext->fMethodName));
    xc::DOMLSParser* parser = XMLCreateLSParser(false);
    if (parser == nullptr)
        return false;
    DOM8ZImplErrorHandler* handler = new DOM8ZImplErrorHandler();   // no block: its reports raise nothing
    XML8ZDoc* registered = nullptr;
    bool ok = true;
    try {
        xc::DOMConfiguration* config = parser->getDomConfig();
        config->setParameter(xc::XMLUni::fgDOMNamespaces, true);
        config->setParameter(xc::XMLUni::fgDOMEntities, true);
        config->setParameter(xc::XMLUni::fgXercesValidationErrorAsFatal, true);
        config->setParameter(xc::XMLUni::fgXercesContinueAfterFatalError, false);
        config->setParameter(xc::XMLUni::fgDOMValidate, false);
        config->setParameter(xc::XMLUni::fgXercesLoadExternalDTD, false);
        config->setParameter(xc::XMLUni::fgDOMErrorHandler, static_cast<xc::DOMErrorHandler*>(handler));
        // The input wraps the caller's bytes and is freed at the end of the try block, which is
        // after the parse has finished with it.
        std::unique_ptr<xc::DOMLSInput> input(XMLCreateBytesInput(inBuffer, inLength, "Blob"));
        xc::DOMDocument* document = parser->parse(input.get());
        if (document == nullptr || document->getDocumentElement() == nullptr || handler->fSeverity > 1) {
            // The document belongs to the parser, so releasing the parser frees both. The handler
            // is deleted after it, because the parser still points to it.
            parser->release();
            delete handler;
            return true;
        }
        for (const auto& [index, name] : ioContext->fXMLArguments) {
            if (index < 0 || index >= kSOAPMaxArguments)
                continue;
            StXMLText qname(name);
            xc::DOMNodeList* found = document->getElementsByTagName(qname);
            xc::DOMNode* node = found != nullptr && found->getLength() > 0 ? found->item(0) : nullptr;
            if (node == nullptr || node->getNodeType() != xc::DOMNode::ELEMENT_NODE)
                continue;
            auto* element = static_cast<xc::DOMElement*>(node);
            VSOAPArgument* arg = ioContext->getArg(index);
            // The method's declaration decides over the type written in the message: an argument
            // sent as XML but declared as a DOM reference is handled as a reference.
            if (ioContext->fPrototype) {
                const VProcInfoArgument* declared = ioContext->fPrototype->GetArgumentByName(arg->fName);
                if (declared != nullptr && declared->fType != arg->fKind)
                    arg->fKind = declared->fType;
            }
            if (arg->fKind == kSOAPKind_XMLText) {
                arg->GetStringOrBlob(true)->SetString(ElementXML(element));
            } else if (arg->fKind == kSOAPKind_DOMRef) {
                // Without a manager no reference can be made, and the argument keeps what the
                // first pass gave it.
                if (inManager == nullptr)
                    continue;
                // One registration owns the parser and its document; every
                // reference of this message names a node of it.
                if (registered == nullptr) {
                    config->setParameter(xc::XMLUni::fgDOMErrorHandler, static_cast<xc::DOMErrorHandler*>(nullptr));
                    registered = inManager->RegisterDOM(parser, document, document->getDocumentElement(), handler);
                }
                VString ref;
                BuildNodeRef(registered, element, ref);
                arg->GetStringOrBlob(true)->SetString(ref);
            } else if (VStringOrBlob* value = arg->GetStringOrBlob(false)) {
                // The argument is declared as neither XML kind. What the first pass collected
                // around the child element, such as line breaks, is emptied so that it does not
                // pass for a value.
                value->SetString(VString());
            }
        }
    } catch (...) {
        ok = false;
    }
    // Only a parser that was never registered is released here. After a registration the
    // references handed out depend on its document, even when a later argument raised an
    // exception.
    if (registered == nullptr) {
        try {
            parser->release();
        } catch (...) {
        }
        delete handler;
    }
    return ok;
}

}   // namespace ovak
