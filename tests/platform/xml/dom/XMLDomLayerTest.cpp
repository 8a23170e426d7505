// The DOM layer over Xerces: names, encodings, the parser's safety
// settings, element paths with and without creation, and serialisation.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/xml/VXMLDom.h"

using namespace ovak;

namespace {

// The DOM load/save objects of Xerces are given back with release(), not delete, so unique_ptr
// needs this deleter. unique_ptr does not call it for a null pointer, hence no test here.
struct ParserRelease {
    void operator()(xc::DOMLSParser* p) const { p->release(); }
};

// Parses text with the layer's parser; the parser owns the document.
struct Parsed {
    // External entities are read only when a test asks for it; the flag goes straight to
    // XMLCreateLSParser.
    explicit Parsed(const std::string& inText, bool inAllowExternal = false)
        : fParser(XMLCreateLSParser(inAllowExternal))
    {
        std::unique_ptr<xc::DOMLSInput> input(XMLCreateBytesInput(inText.data(), inText.size()));
        try {
            fDocument = fParser->parse(input.get());
        } catch (...) {
            // A parse that throws counts as no document: Root() then answers null, and the test
            // can assert on that instead of being ended by the exception.
            fDocument = nullptr;
        }
    }
    // The element belongs to the parser's document, so it is valid only while this Parsed lives.
    xc::DOMElement* Root() const { return fDocument != nullptr ? fDocument->getDocumentElement() : nullptr; }
    std::unique_ptr<xc::DOMLSParser, ParserRelease> fParser;
    xc::DOMDocument* fDocument = nullptr;
};

// A failed serialisation is recorded but does not stop the test; the caller compares whatever
// bytes were produced.
std::string Serialized(xc::DOMNode* inNode)
{
    std::string bytes;
    EXPECT_TRUE(XMLSerializeToBytes(inNode, false, VString("UTF-8"), bytes));
    return bytes;
}

}  // namespace

TEST(XMLDomLayer, NamesAndEncodings)
{
    // A prefixed name counts as valid, and so does an accented letter at the start; a leading
    // digit, a blank, a slash and the empty text do not.
    struct Case {
        const char* fName;
        bool fValid;
    } names[] = {{"Item", true}, {"p:Item", true}, {"_x-1.2", true}, {"1abc", false}, {"", false},
                 {"a b", false}, {"é", true},      {"a/b", false}};
    for (const Case& c : names)
        EXPECT_EQ(XMLIsValidName(VString(c.fName)), c.fValid) << c.fName;
    // Case does not matter in encoding names. "UTF-9" has the form of a real name, so a check of
    // the form alone would not pass.
    for (const char* known : {"UTF-8", "utf-8", "ISO-8859-1", "UTF-16", "US-ASCII"})
        EXPECT_TRUE(XML8ZUtils::isSupportedEncoding(VString(known))) << known;
    for (const char* unknown : {"", "NO-SUCH-CODE", "UTF-9"})
        EXPECT_FALSE(XML8ZUtils::isSupportedEncoding(VString(unknown))) << unknown;
}

TEST(XMLDomLayer, ParserRefusesBombsAndOutsideEntities)
{
    // Entity a is 10 characters and each later entity is ten references to the one before: e1
    // expands to 100 characters, e2 to 1,000 and e7 to 100 million, from a document of well under
    // a kilobyte.
    std::string bomb = "<!DOCTYPE r [<!ENTITY a 'aaaaaaaaaa'>";
    std::string previous = "a";
    for (int i = 1; i <= 7; ++i) {
        std::string name = "e" + std::to_string(i);
        bomb += "<!ENTITY " + name + " '";
        for (int k = 0; k < 10; ++k)
            bomb += "&" + previous + ";";
        bomb += "'>";
        // This moves on only after the entity's text is complete; set earlier, the entity would
        // refer to itself, which XML forbids, and the test would no longer measure expansion.
        previous = name;
    }
    bomb += "]><r>&" + previous + ";</r>";
    Parsed expanded(bomb);
    // A refused parse leaves no root and counts as length 0, so both a refusal and a shortened
    // text pass.
    const size_t length =
        expanded.Root() != nullptr ? size_t(XMLToVString(expanded.Root()->getTextContent()).GetLength()) : 0;
    // One expansion adds at most the 10 literal characters of a, so as many expansions as the
    // limit allows give at most 10 times the limit; the factor 20 leaves room.
    EXPECT_LT(length, size_t(kXMLEntityExpansionLimit) * 20) << "the expansion stops at the security manager's limit";

    // Without a resolver and with default resolution off, the parser does
    // not read the file an external entity names.
    const std::string secret = ::testing::TempDir() + "xmldom-secret.txt";
    // The file really exists, so its text can be absent below only because the parser did not read
    // it. The second parse, of the same text with external entities allowed, confirms that the
    // path works.
    FILE* file = std::fopen(secret.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("TOPSECRET", file);
    std::fclose(file);
    const std::string text = "<!DOCTYPE r [<!ENTITY s SYSTEM 'file://" + secret + "'>]><r>&s;</r>";
    Parsed outside(text);
    // The unread entity does not fail the parse: the root is still there, only without the file's
    // text.
    ASSERT_NE(outside.Root(), nullptr);
    EXPECT_EQ(XMLToVString(outside.Root()->getTextContent()).ToStdString().find("TOPSECRET"), std::string::npos);
    Parsed allowed(text, true);
    ASSERT_NE(allowed.Root(), nullptr);
    EXPECT_EQ(XMLToVString(allowed.Root()->getTextContent()).ToStdString(), "TOPSECRET") << "allowed, the entity is read";
    std::remove(secret.c_str());
}

TEST(XMLDomLayer, PathsFindAndCreate)
{
    Parsed doc("<Root><Item>1</Item><Item>2</Item><p:x xmlns:p='urn:p'/></Root>");
    ASSERT_NE(doc.Root(), nullptr);
    VXmlPrefs prefs;
    // doc is declared before prefs and so destroyed after it, which keeps the parser's document
    // alive as long as the store.
    prefs.InitFromXercesDoc(doc.fDocument);
    // The first step must name the root itself, so "Item" finds nothing. Indexes count from 1, a
    // step without one takes the first match, and "//" reads as "/". "Root/x" finds p:x although
    // the step has no prefix, and "Root" gives "12" because getTextContent joins the texts of all
    // descendants.
    struct Case {
        const char* fPath;
        const char* fText;   // the element's text; null: nothing found
    } finds[] = {
        {"Root/Item[2]", "2"},     {"/Root/Item", "1"}, {"Root", "12"}, {"Item", nullptr},
        {"Root/Item[3]", nullptr}, {"Root/p:x", ""},    {"Root/x", ""}, {"Root//Item", "1"},
    };
    for (const Case& c : finds) {
        // With both flags false a missing path creates nothing, so no case changes the tree for
        // the next.
        xc::DOMElement* found = prefs.FindNode(doc.Root(), VString(c.fPath), false, false);
        if (c.fText == nullptr) {
            EXPECT_EQ(found, nullptr) << c.fPath;
        } else {
            ASSERT_NE(found, nullptr) << c.fPath;
            EXPECT_EQ(XMLToVString(found->getTextContent()).ToStdString(), c.fText) << c.fPath;
        }
    }
    std::vector<xc::DOMElement*> all;
    prefs.FindNodes(doc.Root(), VString("Root/Item"), all);
    EXPECT_EQ(all.size(), 2u);
    // The list is replaced, not extended: it held two elements and now holds one.
    prefs.FindNodes(doc.Root(), VString("Root/Item[2]"), all);
    EXPECT_EQ(all.size(), 1u);

    // Creation reuses what exists, pads "[n]" and always appends the last step.
    ASSERT_NE(prefs.FindNode(doc.Root(), VString("Root/a/b"), true, true), nullptr);
    // The same path again reuses a but appends a second b, because the last flag asks for a new
    // last element.
    ASSERT_NE(prefs.FindNode(doc.Root(), VString("Root/a/b"), true, true), nullptr);
    // No c exists yet, so two empty ones are added before the third, which is the one returned.
    ASSERT_NE(prefs.FindNode(doc.Root(), VString("Root/c[3]"), true, true), nullptr);
    EXPECT_NE(Serialized(doc.Root()).find(
              "<Root><Item>1</Item><Item>2</Item><p:x xmlns:p=\"urn:p\"/><a><b/><b/></a><c/><c/><c/></Root>"),
              std::string::npos);
    xc::DOMElement* existing = prefs.FindNode(doc.Root(), VString("Root/a"), true, false);
    ASSERT_NE(existing, nullptr);
    EXPECT_EQ(Serialized(existing), "<a><b/><b/></a>") << "without inCreateLast an existing element is reused";
}

TEST(XMLDomLayer, ElementsAttributesAndSerialisation)
{
    Parsed doc("<?xml version='1.0' encoding='ISO-8859-1'?><r xmlns='urn:d' xmlns:q='urn:q'/>");
    ASSERT_NE(doc.Root(), nullptr);
    // The namespace is looked up from the parent given: no prefix takes the default urn:d, and q
    // takes urn:q.
    xc::DOMElement* plain = IXMLDomWrapper::CreateElement(doc.fDocument, doc.Root(), VString("e"));
    xc::DOMElement* prefixed = IXMLDomWrapper::CreateElement(doc.fDocument, doc.Root(), VString("q:f"));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(prefixed, nullptr);
    EXPECT_EQ(XMLToVString(plain->getNamespaceURI()).ToStdString(), "urn:d");
    EXPECT_EQ(XMLToVString(prefixed->getNamespaceURI()).ToStdString(), "urn:q");
    // An invalid name is answered with null, not with an exception.
    EXPECT_EQ(IXMLDomWrapper::CreateElement(doc.fDocument, doc.Root(), VString("1x")), nullptr);
    doc.Root()->appendChild(plain);
    bool isID = false;
    EXPECT_TRUE(IXMLDomWrapper::SetNodeElementAttribute(plain, VString("id"), VString("k"), false, isID));
    EXPECT_TRUE(isID);
    // isID is still true from the call before, so the false below shows that each call sets it
    // anew.
    EXPECT_TRUE(IXMLDomWrapper::SetNodeElementAttribute(plain, VString("v"), VString("a\"<é"), false, isID));
    EXPECT_FALSE(isID);
    EXPECT_FALSE(IXMLDomWrapper::SetNodeElementAttribute(plain, VString("bad name"), VString("x"), false, isID));

    std::string latin;
    ASSERT_TRUE(XMLSerializeToBytes(doc.fDocument, false, VString("ISO-8859-1"), latin));
    EXPECT_EQ(latin.rfind("<?xml", 0), 0u);
    EXPECT_NE(latin.find("encoding=\"ISO-8859-1\""), std::string::npos);
    // In UTF-8 the accent would be the two bytes C3 A9, and E9 would not be found.
    EXPECT_NE(latin.find("\xE9"), std::string::npos) << "the accent is one Latin-1 byte";
    VString text;
    ASSERT_TRUE(XMLSerializeToText(plain, true, text));
    EXPECT_EQ(text.ToStdString().find("<?xml"), std::string::npos);
    EXPECT_NE(text.ToStdString().find("v=\"a&quot;&lt;é\""), std::string::npos) << text.ToStdString();
}
