// The SOAP envelope parser on small envelopes: versions, faults, arguments
// and their types, arrays direct and by reference, the argument limit, the
// refusals (DOCTYPE, broken XML, structures) and the XML pass.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/xml/VXMLDom.h"
#include "soap/detail/VSOAPContext.h"
#include "soap/detail/VSOAPTypes.h"
#include "soap/VXMLMgr.h"
#include "values/VHandleAdapters.h"

using namespace ovak;

namespace {

// The context is given up through Release, so a smart pointer with the default delete would bypass
// that call. unique_ptr skips the deleter for a null pointer, which is why there is no null check
// here.
struct ContextDeleter {
    void operator()(VSOAPContext* inContext) const { inContext->Release(); }
};
using ContextPtr = std::unique_ptr<VSOAPContext, ContextDeleter>;

ContextPtr Parse(const std::string& inXML)
{
    // One reader is created on the first call and shared by the later ones, so a parse also has to
    // work on a reader that has just refused another message.
    static std::unique_ptr<xc::SAX2XMLReader> sReader(XMLCreateSAX2Reader());
    // The ASSERT macros need a function that returns void, so this check can only record the
    // failure and go on.
    EXPECT_TRUE(sReader != nullptr);
    return ContextPtr(SOAP_ParseXMLIntoContext(inXML.data(), inXML.size(), sReader.get()));
}

std::string Value(const VSOAPArgument* inArg)
{
    if (inArg->fValue == nullptr)
        return "<none>";
    VString text;
    inArg->fValue->GetString(text);
    return text.ToStdString();
}

std::string Env11(const std::string& inBody)
{
    return "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
           "<SOAP-ENV:Header><h:x xmlns:h=\"urn:h\">ignored</h:x></SOAP-ENV:Header><SOAP-ENV:Body>" +
           inBody + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// Unlike Env11 this has no XML declaration and no header, and it binds the prefix env, so the
// version cannot be told from a fixed SOAP-ENV prefix.
std::string Env12(const std::string& inBody)
{
    return "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:enc=\"http://www.w3.org/2003/05/soap-encoding\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
           "<env:Body>" +
           inBody + "</env:Body></env:Envelope>";
}

}   // namespace

TEST(SOAPEnvelope, VersionsAndFaults)
{
    auto unknown = Parse("<e:Envelope xmlns:e=\"urn:other\"><e:Body><m:Call xmlns:m=\"urn:m\"><a>1</a></m:Call>"
                         "</e:Body></e:Envelope>");
    // The local names Envelope and Body are right here and only the namespace is foreign. That
    // alone must keep the method and its argument from being read.
    EXPECT_EQ(unknown->fState, 0);
    EXPECT_TRUE(unknown->fMethodName.IsEmpty());
    EXPECT_EQ(unknown->fArgCount, 0);
    EXPECT_EQ(unknown->fResult.fFaultKind, 0);

    auto v12 = Parse(Env12("<m:Call xmlns:m=\"urn:m\"/>"));
    // Version 1 stands for the 2003 envelope namespace. The same number is passed to
    // getFaultKindString below, where 0 selects the older names.
    EXPECT_EQ(v12->fSoapVersion, 1);
    EXPECT_EQ(v12->fMethodName.ToStdString(), "Call");
    EXPECT_EQ(v12->fMethodNamespace.ToStdString(), "urn:m");

    // Sender in the newer envelope and Client in the older one share a kind. An unrecognised code
    // such as x:Whatever gives kind 0, the same as a message without a fault, but its text is
    // still kept with the entity decoded: "a &amp; b" becomes "a & b".
    struct Case {
        std::string fXML;
        int32_t fKind;
        const char* fText;
    } cases[] = {
        {Env11("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>Boom</faultstring>"
               "</SOAP-ENV:Fault>"),
         kSOAPFault_Server, "Boom"},
        {Env12("<env:Fault><env:Code><env:Value>env:Sender</env:Value></env:Code>"
               "<env:Reason><env:Text xml:lang=\"en\">Boom</env:Text></env:Reason></env:Fault>"),
         kSOAPFault_Client, "Boom"},
        {Env11("<SOAP-ENV:Fault><faultcode>x:Whatever</faultcode><faultstring>a &amp; b</faultstring>"
               "</SOAP-ENV:Fault>"),
         0, "a & b"},
        {Env11("<SOAP-ENV:Fault><faultcode>SOAP-ENV:VersionMismatch</faultcode><faultstring/></SOAP-ENV:Fault>"),
         kSOAPFault_VersionMismatch, ""},
    };
    for (const Case& c : cases) {
        auto ctx = Parse(c.fXML);
        // A fault is a well-formed message, so reading one must not count as a parse error.
        EXPECT_EQ(ctx->fParseError, 0) << c.fXML;
        EXPECT_EQ(ctx->fResult.fFaultKind, c.fKind) << c.fXML;
        EXPECT_EQ(ctx->fResult.fFaultText.ToStdString(), c.fText) << c.fXML;
    }

    VString code;
    // The kind is the same in both calls and only the version changes the name: Sender for 1,
    // Client for 0. The prefix stays SOAP-ENV in either case.
    VSOAPContext::getFaultKindString(kSOAPFault_Client, 1, code);
    EXPECT_EQ(code.ToStdString(), "SOAP-ENV:Sender");
    VSOAPContext::getFaultKindString(kSOAPFault_Client, 0, code);
    EXPECT_EQ(code.ToStdString(), "SOAP-ENV:Client");
    // The plain number 7, passed instead of a named kind, comes out as the Server code rather than
    // as an empty text.
    VSOAPContext::getFaultKindString(7, 0, code);
    EXPECT_EQ(code.ToStdString(), "SOAP-ENV:Server");
    // The empty text has to be tried first, because the next call fills fReplyFaultCode. This
    // context was parsed as version 1, so the Server kind is then written as Receiver.
    v12->setFault(kSOAPFault_Server, VString());
    EXPECT_TRUE(v12->fReplyFaultCode.IsEmpty()) << "an empty text sets no fault";
    v12->setFault(kSOAPFault_Server, VString("bad"));
    EXPECT_EQ(v12->fReplyFaultCode.ToStdString(), "SOAP-ENV:Receiver");
}

TEST(SOAPEnvelope, ArgumentsAndTheirTypes)
{
    // Four ways to give a type: a and c use the schema instance namespace, b uses an attribute
    // named type from a foreign one, and d uses an attribute without a prefix, which is accepted
    // and makes it an XML argument.
    auto ctx = Parse(Env11("<m:Add xmlns:m=\"urn:m\"><a xsi:type=\"xsd:int\">12</a>"
                           "<b xmlns:o=\"urn:not-schema\" o:type=\"xsd:int\">7</b>"
                           "<c xsi:type=\"xsd:string\">x &lt; y</c><d type=\"anyType\"/></m:Add>"));
    EXPECT_EQ(ctx->fArgCount, 4);
    EXPECT_EQ(ctx->getArg(0)->fName.ToStdString(), "a");
    EXPECT_EQ(ctx->getArg(0)->fKind, CV_Long);
    EXPECT_EQ(Value(ctx->getArg(0)), "12");
    EXPECT_EQ(ctx->getArg(1)->fKind, CV_Undefined) << "a type of another namespace is ignored";
    EXPECT_EQ(ctx->getArg(2)->fKind, CV_StrUnicode);
    EXPECT_EQ(Value(ctx->getArg(2)), "x < y");
    EXPECT_EQ(ctx->getArg(3)->fKind, kSOAPKind_XMLText);
}

TEST(SOAPEnvelope, ArraysByAttributesAndReferences)
{
    const std::string items = "<i>a</i><i>b</i><i>c</i>";
    // The first two pairs differ only in attribute order, and the expected kind follows it. With
    // arrayType ahead of xsi:type the result is CV_Text, the other way round CV_Undefined;
    // arraySize ahead of itemType gives CV_LongArray, the reverse CV_Undefined. The items are
    // collected in either order.
    struct Case {
        std::string fXML;
        uint8_t fKind;
        size_t fCount;
    } cases[] = {
        {Env11("<m:F xmlns:m=\"urn:m\"><t xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:string[3]\">" + items +
               "</t></m:F>"),
         CV_Undefined, 3},
        {Env11("<m:F xmlns:m=\"urn:m\"><t SOAP-ENC:arrayType=\"xsd:string[3]\" xsi:type=\"SOAP-ENC:Array\">" + items +
               "</t></m:F>"),
         CV_Text, 3},
        {Env12("<m:F xmlns:m=\"urn:m\"><t enc:arraySize=\"2\" enc:itemType=\"xsd:int\"><i>1</i><i>2</i></t></m:F>"),
         CV_LongArray, 2},
        {Env12("<m:F xmlns:m=\"urn:m\"><t enc:itemType=\"xsd:int\" enc:arraySize=\"2\"><i>1</i><i>2</i></t></m:F>"),
         CV_Undefined, 2},
        // Document style: items without array attributes.
        {Env11("<m:F xmlns:m=\"urn:m\"><t>" + items + "</t></m:F>"), CV_Undefined, 3},
        // More items than the size said are added at the end.
        {Env11("<m:F xmlns:m=\"urn:m\"><t SOAP-ENC:arrayType=\"xsd:string[1]\">" + items + "</t></m:F>"), CV_Undefined,
         3},
    };
    for (const Case& c : cases) {
        auto ctx = Parse(c.fXML);
        const VSOAPArgument* t = ctx->getArg(0);
        // A failed ASSERT leaves the whole test, which protects the dereference of fItems below.
        ASSERT_TRUE(t->fIsArray) << c.fXML;
        EXPECT_EQ(t->fKind, c.fKind) << c.fXML;
        ASSERT_TRUE(t->fItems != nullptr);
        EXPECT_EQ(t->fItems->size(), c.fCount) << c.fXML;
        // The count picks the expected first item: the cases with two items hold numbers, those
        // with three hold letters. A new case with two text items would need its own expected
        // value.
        EXPECT_EQ((*t->fItems)[0].ToStdString(), c.fCount == 2 ? "1" : "a");
    }

    auto ref = Parse(Env11("<m:F xmlns:m=\"urn:m\"><n xsi:type=\"xsd:int\">1</n><t href=\"#a1\"/></m:F>"
                           "<SOAP-ENC:Array id=\"a1\" SOAP-ENC:arrayType=\"xsd:int[2]\"><i>4</i><i>5</i>"
                           "</SOAP-ENC:Array>"));
    // The argument keeps its own name t, while its kind and items come from the element with the
    // id a1 that follows the method in the body.
    const VSOAPArgument* t = ref->getArg(1);
    EXPECT_EQ(t->fName.ToStdString(), "t");
    ASSERT_TRUE(t->fIsArray);
    EXPECT_EQ(t->fKind, CV_LongArray);
    ASSERT_TRUE(t->fItems != nullptr);
    ASSERT_EQ(t->fItems->size(), 2u);
    EXPECT_EQ((*t->fItems)[1].ToStdString(), "5");
    EXPECT_EQ(Value(ref->getArg(0)), "1") << "the referenced element does not touch other arguments";

    // A size that the message cannot hold makes no items up front.
    auto huge = Parse(Env11("<m:F xmlns:m=\"urn:m\"><t SOAP-ENC:arrayType=\"xsd:int[2000000000]\"><i>1</i></t></m:F>"));
    ASSERT_TRUE(huge->getArg(0)->fItems != nullptr);
    // Only an upper bound is checked: the message declares 2000000000 items and carries one, so
    // the list must follow the content and not the declared size.
    EXPECT_LT(huge->getArg(0)->fItems->size(), 1000u);
}

TEST(SOAPEnvelope, RefusalsAndLimits)
{
    // A structure inside an item, with and without array attributes.
    for (const std::string& body :
         {std::string("<m:F xmlns:m=\"urn:m\"><t SOAP-ENC:arrayType=\"xsd:string[1]\"><i><x>1</x></i></t></m:F>"),
          std::string("<m:F xmlns:m=\"urn:m\"><s><x><y>1</y></x></s></m:F>")}) {
        auto ctx = Parse(Env11(body));
        EXPECT_EQ(ctx->fParseError, kSOAPParse_Unsupported) << body;
        // The error text is a block of bytes with a size, so the string is built from both and
        // does not depend on a terminator.
        const std::string error(ctx->fErrorText.GetDataPtr(), ctx->fErrorText.GetDataSize());
        EXPECT_TRUE(error.find("not supported") != std::string::npos || error.find("not parsed") != std::string::npos)
            << error;
    }

    // The arguments run from a0 to a104, five over the limit. Each has an href to an id that the
    // message does not contain, so its own text has to remain its value.
    std::string many;
    for (int i = 0; i < 105; ++i)
        many += "<a" + std::to_string(i) + " href=\"#x\">" + std::to_string(i) + "</a" + std::to_string(i) + ">";
    auto ctx = Parse(Env11("<m:F xmlns:m=\"urn:m\">" + many + "</m:F>"));
    EXPECT_EQ(ctx->fArgCount, 100);
    EXPECT_TRUE(ctx->fTooManyArguments);
    EXPECT_EQ(ctx->getArg(99)->fName.ToStdString(), "a99");
    EXPECT_EQ(Value(ctx->getArg(99)), "99") << "later arguments leave the hundredth alone";
    // Since each argument here has an href, the reference list runs in step with the arguments and
    // entry 99 belongs to a99.
    EXPECT_EQ(ctx->fRefs[99]->fArgumentName.ToStdString(), "a99");

    auto broken = Parse(Env11("<m:F xmlns:m=\"urn:m\"><a>1</b></m:F>"));
    EXPECT_EQ(broken->fParseError, kSOAPParse_Fatal);
    const std::string error(broken->fErrorText.GetDataPtr(), broken->fErrorText.GetDataSize());
    // rfind with position 0 tests for a prefix. The column is left open.
    EXPECT_EQ(error.rfind("error at line 1, column ", 0), 0u) << error;
}

TEST(SOAPEnvelope, ADoctypeIsRefusedAndNothingIsFetched)
{
    // A listener that would see the parser fetch the external DTD or entity.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // The port stays zero, so the system picks a free one at bind, and getsockname has to read it
    // back before the URL can be built.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Once the socket listens, a connection completes without accept and waits in the queue, so a
    // fetch during the parses would still be found at the end.
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/x.dtd";

    // The first case names an external DTD. The second declares an external entity x and a nested
    // one, where b expands to five times ten characters.
    const std::string cases[] = {
        "<!DOCTYPE e SYSTEM \"" + url + "\">" + Env11("<m:F xmlns:m=\"urn:m\"><a>1</a></m:F>"),
        "<!DOCTYPE e [<!ENTITY x SYSTEM \"" + url + "\"><!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>" +
            Env11("<m:F xmlns:m=\"urn:m\"><a>&x;&b;</a></m:F>"),
    };
    for (const std::string& xml : cases) {
        auto ctx = Parse(xml);
        EXPECT_TRUE(ctx->fHadDoctype);
        // Mismatched tags give the same error code, so the flag above and the word DOCTYPE in the
        // text are what show the cause.
        EXPECT_EQ(ctx->fParseError, kSOAPParse_Fatal);
        EXPECT_TRUE(ctx->fMethodName.IsEmpty()) << "the parse stopped at the DOCTYPE";
        const std::string error(ctx->fErrorText.GetDataPtr(), ctx->fErrorText.GetDataSize());
        EXPECT_NE(error.find("DOCTYPE"), std::string::npos) << error;
    }
    ::fcntl(listener, F_SETFL, O_NONBLOCK);
    // The listener is non-blocking by now, so an empty queue makes accept fail at once. A blocking
    // accept would hang exactly when nothing was fetched.
    EXPECT_LT(::accept(listener, nullptr, nullptr), 0) << "nothing was fetched";
    ::close(listener);
}

TEST(SOAPEnvelope, XMLArgumentsGetTheirElement)
{
    // The text is kept in a variable because it is read twice: Parse finds the arguments, and
    // SOAP_ParseXML goes over the same bytes to fill in the XML ones.
    const std::string xml =
        Env11("<m:F xmlns:m=\"urn:m\"><x type=\"anyType\"><doc a=\"1\"><doc>inner</doc><p>t</p></doc></x>"
              "<y xsi:type=\"xsd:int\">3</y></m:F>");
    auto ctx = Parse(xml);
    EXPECT_EQ(ctx->fParseError, 0);
    EXPECT_EQ(ctx->fArgCount, 2) << "a nested element of the same name does not end the XML argument";
    ASSERT_EQ(ctx->fXMLArguments.size(), 1u);
    EXPECT_EQ(ctx->getArg(1)->fName.ToStdString(), "y");
    EXPECT_EQ(Value(ctx->getArg(1)), "3");
    auto* manager = new VXMLMgr();
    ASSERT_TRUE(SOAP_ParseXML(ctx.get(), xml.data(), xml.size(), manager));
    // The value is the content of x without the x element itself.
    EXPECT_EQ(Value(ctx->getArg(0)), "<doc a=\"1\"><doc>inner</doc><p>t</p></doc>");
    EXPECT_EQ(manager->CountDocuments(), 0u) << "an XML text keeps no document";

    // A reference argument: the document stays registered for the method.
    auto ref = Parse(xml);
    // The first pass made this an XML text. Changing the kind between the passes makes the second
    // one store a node reference and keep the document.
    ref->getArg(0)->fKind = kSOAPKind_DOMRef;
    ASSERT_TRUE(SOAP_ParseXML(ref.get(), xml.data(), xml.size(), manager));
    EXPECT_EQ(manager->CountDocuments(), 1u);
    const VString reference = [&] {
        VString t;
        ref->getArg(0)->fValue->GetString(t);
        return t;
    }();
    // The reference is looked up in the manager, so this check has to come before the manager is
    // deleted.
    EXPECT_TRUE(IsValidDOMNodeReference(reference, manager));
    delete manager;
}
