// The XML manager on its own: element paths, references and their
// resolution, and value cells to XML text.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <unordered_map>
#include <vector>

#include "soap/VXMLMgr.h"
#include "platform/core/VValueBag.h"
#include "values/ChampVar.h"

using namespace ovak;

TEST(XMLManager, PathSyntax)
{
    // The two results are independent. "1abc" is valid because it is no path, yet "Root/1a" is
    // refused since a step may not start with a digit. Indexes count from 1, so "Item[0]" fails. A
    // trailing slash is allowed, an empty step in the middle is not.
    struct Case {
        const char* fPath;
        bool fValid;
        bool fIsPath;
    } cases[] = {
        {"/Root/Item[2]/Price", true, true}, {"Root/Item", true, true},   {"Item[1]", true, true},
        {"Item", true, false},               {"1abc", true, false},       {"Root//Item", false, true},
        {"Root/Item[0]", false, true},       {"Root/Item[x]", false, true}, {"Root/Item[2", false, true},
        {"Root/1a", false, true},            {"a/1", false, true},        {"a/b", true, true},
        {"/Root/Item[3]", true, true},       {"a/b/", true, true},
    };
    for (const Case& c : cases) {
        // The flag starts as the opposite of what is expected, so the check passes only if the
        // call writes it, for refused paths too.
        bool isPath = !c.fIsPath;
        EXPECT_EQ(VXMLMgr::IsValidPath(VString(c.fPath), &isPath), c.fValid) << c.fPath;
        EXPECT_EQ(isPath, c.fIsPath) << c.fPath;
    }
}

TEST(XMLManager, ReferencesResolveOnlyToRecordedNodes)
{
    // Xerces has to be initialised before the DOM implementation registry is used.
    ASSERT_TRUE(XMLEnsureStarted());
    auto* manager = new VXMLMgr();
    // Xerces takes zero-terminated XMLCh strings, so the names are spelled out as arrays with a
    // closing 0.
    static const XMLCh kCore[] = {'C', 'o', 'r', 'e', 0};
    static const XMLCh kRoot[] = {'r', 0};
    static const XMLCh kChild[] = {'c', 0};
    xc::DOMDocument* document =
        xc::DOMImplementationRegistry::getDOMImplementation(kCore)->createDocument(nullptr, kRoot, nullptr);
    xc::DOMElement* child = document->createElement(kChild);
    document->getDocumentElement()->appendChild(child);
    // There is no parser behind this document, so a null one is registered with it.
    XML8ZDoc* doc = manager->RegisterDOM(nullptr, document, document->getDocumentElement(), nullptr);

    VString rootRef, docRef, childRef;
    BuildNodeRef(doc, doc->fRoot, rootRef);
    BuildNodeRef(doc, document, docRef);
    ASSERT_EQ(rootRef.GetLength(), kXMLReferenceLength);
    for (VIndex i = 0; i < rootRef.GetLength(); ++i) {
        // References use upper-case hexadecimal digits only. They are 32 characters long: the
        // first 16 stand for the document, the last 16 for the node.
        const UniChar c = rootRef.GetCPointer()[i];
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
    }
    XML8ZDoc* found = nullptr;
    xc::DOMNode* node = nullptr;
    // The flag decides what a reference to the document itself yields: true gives the root
    // element, false the document node.
    ExtractNodeInfoFromReference(docRef, found, &node, true, manager);
    EXPECT_EQ(node, doc->fRoot) << "a document reference stands for its root";
    ExtractNodeInfoFromReference(docRef, found, &node, false, manager);
    EXPECT_EQ(node, document);

    // A node that was never handed out is not reachable, even with the
    // document's half right.
    std::string forged = rootRef.ToStdString().substr(0, 16) + "7FFFFFFFFFFFFFFF";
    // The forged text keeps the document's 16 digits and replaces the node's. Both outputs still
    // hold the previous hit, so the null checks also show that a failed lookup clears them.
    ExtractNodeInfoFromReference(VString(forged.c_str()), found, &node, true, manager);
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(found, nullptr);

    BuildNodeRef(doc, child, childRef);
    EXPECT_TRUE(IsValidDOMNodeReference(childRef, manager));
    // Only the record of this node is dropped. The child stays in the tree, and rootRef goes on
    // working below.
    doc->Unregister(child, true);
    EXPECT_FALSE(IsValidDOMNodeReference(childRef, manager));
    VString nullRef;
    // A null node still gives a text of full length, all zeros, which must not be accepted as a
    // reference.
    BuildNodeRef(nullptr, nullptr, nullRef);
    EXPECT_EQ(nullRef.ToStdString(), std::string(32, '0'));
    EXPECT_FALSE(IsValidDOMNodeReference(nullRef, manager));

    // Bags go in and out of elements.
    VValueBag* bag = CreateBagFromDOMNode(rootRef, manager);
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(bag->GetElementNamesCount(), 1);
    // Writing a null bag empties the element. The bag read before is a separate object and is
    // released on its own.
    EXPECT_TRUE(WriteBagToDOMNode(rootRef, nullptr, manager));
    EXPECT_EQ(doc->fRoot->getFirstChild(), nullptr);
    bag->Release();

    // A manager leaves alone a document it does not hold.
    auto* other = new VXMLMgr();
    // This has to run while the first manager still holds the document, or the check after it
    // would prove nothing.
    other->UnRegisterDOM(doc);
    EXPECT_TRUE(manager->IsRegistered(doc));
    other->Release();
    manager->UnRegisterDOM(doc);   // the document is gone with its record
    EXPECT_FALSE(IsValidDOMNodeReference(rootRef, manager));
    EXPECT_EQ(manager->CountDocuments(), 0u);
    manager->Release();
}

// A document handed over to another owner: the parser gives it up, so it
// outlives the record, and no reference handed out before reaches it.
TEST(XMLManager, AForgottenDocumentBelongsToTheCallerAndNoReferenceReachesIt)
{
    ASSERT_TRUE(XMLEnsureStarted());
    static const char kText[] = "<r><c/></r>";
    struct Case {
        const char* fWhat;
        bool fParsed;
    };
    // With a parser, the document is the parser's until it gives it up; a created one has no
    // parser. Both hold the same tree, r with one child c, so the checks below serve both.
    for (const Case& c : {Case{"parsed", true}, Case{"created", false}}) {
        SCOPED_TRACE(c.fWhat);
        auto* manager = new VXMLMgr();
        xc::DOMLSParser* parser = nullptr;
        xc::DOMDocument* document = nullptr;
        if (c.fParsed) {
            parser = XMLCreateLSParser(false);
            ASSERT_NE(parser, nullptr);
            xc::DOMLSInput* input = XMLCreateTextInput(VString(kText));
            document = parser->parse(input);
            input->release();
        } else {
            static const XMLCh kCore[] = {'C', 'o', 'r', 'e', 0};
            static const XMLCh kRoot[] = {'r', 0};
            static const XMLCh kChild[] = {'c', 0};
            document =
                xc::DOMImplementationRegistry::getDOMImplementation(kCore)->createDocument(nullptr, kRoot, nullptr);
            document->getDocumentElement()->appendChild(document->createElement(kChild));
        }
        ASSERT_NE(document, nullptr);
        XML8ZDoc* doc = manager->RegisterDOM(parser, document, document->getDocumentElement(), nullptr);
        VString rootRef, childRef, docRef;
        BuildNodeRef(doc, doc->fRoot, rootRef);
        BuildNodeRef(doc, doc->fRoot->getFirstChild(), childRef);
        BuildNodeRef(doc, document, docRef);
        // The reference must resolve before the handover; otherwise its failure afterwards would
        // say nothing about ForgetDocument.
        ASSERT_TRUE(IsValidDOMNodeReference(childRef, manager));

        // The call returns the document and clears the three pointers of the record. The record
        // itself stays registered until UnRegisterDOM.
        EXPECT_EQ(doc->ForgetDocument(), document);
        EXPECT_EQ(doc->fParser, nullptr);
        EXPECT_EQ(doc->fDocument, nullptr);
        EXPECT_EQ(doc->fRoot, nullptr);
        for (const VString* reference : {&rootRef, &childRef, &docRef})
            EXPECT_FALSE(IsValidDOMNodeReference(*reference, manager)) << reference->ToStdString();
        EXPECT_EQ(doc->ForgetDocument(), nullptr) << "nothing is handed over twice";
        manager->UnRegisterDOM(doc);
        manager->Release();
        // The parser and the record are gone; the document is the caller's.
        static const XMLCh kC[] = {'c', 0};
        // Reading the tree after the manager has been released shows that neither the record nor
        // the parser took the document with it.
        EXPECT_EQ(xc::XMLString::equals(document->getDocumentElement()->getFirstChild()->getNodeName(), kC), true);
        // The caller is now the owner, so this release is what frees the document.
        document->release();
    }
}

// The node table against a map through inserts and erases, on addresses as
// close together as nodes are: erasing inside a run of collisions must keep
// every later entry of the run findable.
TEST(XMLManager, NodeSlotTableAgreesWithAMap)
{
    // The bytes are never read; the arena only supplies distinct addresses.
    std::vector<char> arena(1 << 16);
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    // The stride sets how many addresses compete: 65536 / 1 gives 65536, mostly touched once or
    // not at all, while 65536 / 4096 gives 16, which are inserted and erased over and over.
    for (size_t stride : {size_t(1), size_t(8), size_t(64), size_t(4096)}) {
        XMLNodeSlotTable table;
        std::unordered_map<const void*, uint32_t> expected;
        // Slots start at 1 because Find and Erase return 0 for an address that is not in the
        // table.
        uint32_t nextSlot = 1;
        const size_t count = arena.size() / stride;
        for (int step = 0; step < 20000; ++step) {
            const void* node = arena.data() + (random() % count) * stride;
            // About two steps in three try to insert, so the table stays well filled. An address
            // already present is skipped, so Insert is not tested with duplicates.
            if (random() % 3 != 0) {
                if (expected.count(node) == 0) {
                    table.Insert(node, nextSlot);
                    expected[node] = nextSlot++;
                }
            } else {
                auto found = expected.find(node);
                // Erase returns the slot it removed. Absent addresses are tried as well and must
                // give 0.
                EXPECT_EQ(table.Erase(node), found != expected.end() ? found->second : 0u) << stride;
                if (found != expected.end())
                    expected.erase(found);
            }
        }
        // The sweep covers absent addresses as well as present ones, so it finds both lost entries
        // and leftovers.
        for (size_t i = 0; i < count; ++i) {
            const void* node = arena.data() + i * stride;
            auto found = expected.find(node);
            ASSERT_EQ(table.Find(node), found != expected.end() ? found->second : 0u) << stride << " " << i;
        }
        table.Clear();
        EXPECT_EQ(table.Find(arena.data()), 0u);
    }
}

TEST(XMLManager, CellsAsXMLText)
{
    VXMLSettings settings;
    champvar_template<256> cell;
    auto make = [&](uint8_t inKind) {
        // The whole cell is cleared so that no payload of the previous kind remains. The kind is
        // set afterwards, as the clearing would wipe it.
        std::memset(&cell, 0, sizeof cell);
        cell.fKind = inKind;
    };
    VString text;
    make(CV_Long);
    cv_Set<int32_t>(cell, kCVOffPayload, -42);
    ASSERT_TRUE(VXMLMgr::CvToText(cell, text, false, settings, false));
    EXPECT_EQ(text.ToStdString(), "-42");
    make(CV_Bool);
    cell.fPayload[0] = 1;
    ASSERT_TRUE(VXMLMgr::CvToText(cell, text, false, settings, false));
    EXPECT_EQ(text.ToStdString(), "true");
    make(CV_Undefined);
    // The text still holds "true" from the cell before, so the empty result shows that it is
    // replaced and not merely left alone.
    ASSERT_TRUE(VXMLMgr::CvToText(cell, text, false, settings, false));
    EXPECT_EQ(text.ToStdString(), "");
    make(CV_Real);
    // 0.1 has no exact binary form; the text must be the short one and not a long row of digits.
    cv_Set<double>(cell, kCVOffPayload, 0.1);
    ASSERT_TRUE(VXMLMgr::CvToText(cell, text, false, settings, false));
    EXPECT_EQ(text.ToStdString(), "0.1");
    make(CV_Date);
    // The fields are day, month and year, so {5, 11, 2009} is written as 2009-11-05.
    cv_Set<datum>(cell, kCVOffPayload, datum{5, 11, 2009});
    // Modes 0 and 6 give the all-zero text although the cell holds a real date.
    for (int32_t mode : {0, 6}) {
        settings.fDateEncoding = mode;
        ASSERT_TRUE(VXMLMgr::CvToText(cell, text, false, settings, false));
        EXPECT_EQ(text.ToStdString(), "0000-00-00T00:00:00Z") << mode;
    }
    struct DateCase {
        int32_t fMode;
        const char* fText;
    } dates[] = {{2, "2009-11-05"}, {3, "2009-11-05T00:00:00"}, {4, "2009-11-05Z"}, {5, "2009-11-05T00:00:00Z"}};
    for (const DateCase& c : dates) {
        settings.fDateEncoding = c.fMode;
        ASSERT_TRUE(VXMLMgr::CvToText(cell, text, false, settings, false));
        EXPECT_EQ(text.ToStdString(), c.fText) << c.fMode;
    }
    make(CV_Time);
    // 3723 seconds are 1 * 3600 + 2 * 60 + 3, hence 01:02:03. Mode 4 writes the seconds undivided,
    // and mode 7 gives the all-zero text whatever the time.
    cv_Set<int32_t>(cell, kCVOffPayload, 3723);
    struct TimeCase {
        int32_t fMode;
        const char* fText;
    } times[] = {{2, "PT1H2M3S"}, {3, "01:02:03"}, {4, "PT3723S"}, {7, "0000-00-00T00:00:00Z"}};
    for (const TimeCase& c : times) {
        settings.fTimeEncoding = c.fMode;
        ASSERT_TRUE(VXMLMgr::CvToText(cell, text, false, settings, false));
        EXPECT_EQ(text.ToStdString(), c.fText) << c.fMode;
    }
    make(CV_Pointer);
    // A kind without an XML form must return false and leave the caller's text untouched, so the
    // text is given a known content first.
    text = VString("kept");
    EXPECT_FALSE(VXMLMgr::CvToText(cell, text, false, settings, false));
    EXPECT_EQ(text.ToStdString(), "kept");
}
