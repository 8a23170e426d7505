// The settings store over a DOM document: paths that create the document,
// refused roots, indexes, typed values, repeated texts, parse errors and the
// file that is written only when its bytes change.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/xml/VXMLDom.h"

using namespace ovak;

namespace {

// Two results can be compared to show that a refused call left the document as it was.
std::string Serialized(VXmlPrefs& inPrefs)
{
    VString text;
    EXPECT_TRUE(inPrefs.SerializeInXml(false, nullptr, &text, VString()));
    return text.ToStdString();
}

TEST(XmlPrefsStore, PathsCreateTheDocumentAndRefuseAnotherRoot)
{
    VXmlPrefs prefs;
    // The store has no document yet: the first step of the path becomes the root, and the missing
    // elements below it are created.
    ASSERT_TRUE(prefs.SetNodeText(VString("/Root/A/B"), VString("x")));
    VString text;
    ASSERT_TRUE(prefs.GetNodeText(VString("Root/A/B"), text));   // leading "/" optional
    EXPECT_EQ(text.ToStdString(), "x");
    // Doubled and trailing slashes are ignored.
    ASSERT_TRUE(prefs.GetNodeText(VString("/Root//A/B/"), text));
    EXPECT_EQ(text.ToStdString(), "x");
    const std::string before = Serialized(prefs);
    // A document has a single root, so a path that starts with another name is refused before
    // anything is changed.
    EXPECT_FALSE(prefs.SetNodeText(VString("/Other/A"), VString("y")));
    EXPECT_EQ(Serialized(prefs), before);
    // text still holds "x" from the read above, so the empty text shows that a failed read clears
    // it.
    EXPECT_FALSE(prefs.GetNodeText(VString("/Root/Missing"), text));
    EXPECT_TRUE(text.IsEmpty());

    // An index appends as many elements as it needs.
    ASSERT_TRUE(prefs.SetNodeText(VString("/Root/Item"), VString("first")));
    // One Item exists, so two are added: the second stays empty and the third gets the text.
    ASSERT_TRUE(prefs.SetNodeText(VString("/Root/Item[3]"), VString("third")));
    std::vector<xc::DOMElement*> items;
    prefs.FindNodes(prefs.GetDocument()->getDocumentElement(), VString("Root/Item"), items);
    ASSERT_EQ(items.size(), 3u);
    // An element that exists but is empty answers true with an empty text, while a missing one
    // answers false.
    ASSERT_TRUE(prefs.GetNodeText(VString("/Root/Item[2]"), text));
    EXPECT_TRUE(text.IsEmpty());
    ASSERT_TRUE(prefs.GetNodeText(VString("/Root/Item[3]"), text));
    EXPECT_EQ(text.ToStdString(), "third");
}

TEST(XmlPrefsStore, TypedValuesReadBackAndRefuseOtherTexts)
{
    VXmlPrefs prefs;
    ASSERT_TRUE(prefs.SetNodeLong(VString("/P/N"), -42));
    ASSERT_TRUE(prefs.SetNodeBool(VString("/P/B"), true));
    // The value is 30,615 seconds and 999 milliseconds. It reads back as 30,615,000 ms, so the
    // fraction is cut off, not rounded up.
    ASSERT_TRUE(prefs.SetNodeHour(VString("/P/H"), VDuration(int64_t(8 * 3600 + 30 * 60 + 15) * 1000 + 999)));
    int32_t n = 0;
    bool b = false;
    VDuration h;
    ASSERT_TRUE(prefs.GetNodeLong(VString("/P/N"), n));
    EXPECT_EQ(n, -42);
    VString text;
    ASSERT_TRUE(prefs.GetNodeText(VString("/P/B"), text));
    EXPECT_EQ(text.ToStdString(), "True");
    ASSERT_TRUE(prefs.GetNodeHour(VString("/P/H"), h));
    EXPECT_EQ(h.ConvertToMilliseconds(), int64_t(8 * 3600 + 30 * 60 + 15) * 1000);   // seconds kept only

    struct Case {
        const char* fText;
        bool fAnswer;
        bool fValue;
    };
    // Only the words true and false are accepted, in any case; "1" and the empty text are refused.
    // For a refused text fValue is true because that is what b held before the call: a refusal
    // leaves it alone.
    for (const Case& c : {Case{"TRUE", true, true}, Case{"fAlSe", true, false}, Case{"yes", false, true},
                          Case{"1", false, true}, Case{"", false, true}}) {
        ASSERT_TRUE(prefs.SetNodeText(VString("/P/B"), VString(c.fText)));
        // Set again for each case, since "fAlSe" leaves false behind and the next case expects
        // true.
        b = true;
        EXPECT_EQ(prefs.GetNodeBool(VString("/P/B"), b), c.fAnswer) << c.fText;
        EXPECT_EQ(b, c.fValue) << c.fText;
    }
    ASSERT_TRUE(prefs.SetNodeText(VString("/P/H"), VString("not a time")));
    EXPECT_FALSE(prefs.GetNodeHour(VString("/P/H"), h));
}

TEST(XmlPrefsStore, ShorterListRemovesItemsWithTheirIndentation)
{
    VXmlPrefs prefs;
    // The line breaks and blanks matter here: the parser keeps them as text nodes between the
    // items, and the test checks that they go with the removed items.
    ASSERT_TRUE(prefs.InitFromXml("<R>\n  <L>\n    <ItemsCount>5</ItemsCount>\n    <Item1>a</Item1>\n"
                                  "    <Item2>b</Item2>\n    <Item3>c</Item3>\n    <Item4>d</Item4>\n"
                                  "    <Item5>e</Item5>\n  </L>\n</R>\n"));
    std::vector<VString> texts;
    ASSERT_TRUE(prefs.GetNodeArrayText(VString("/R/L"), texts));
    ASSERT_EQ(texts.size(), 5u);
    // Going from five items to two rewrites Item1 and Item2, removes Item3 to Item5 and sets
    // ItemsCount to 2.
    ASSERT_TRUE(prefs.SetNodeArrayText(VString("/R/L"), {VString("x"), VString("7")}));
    const std::string xml = Serialized(prefs);
    EXPECT_EQ(xml.find("Item3"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("Item5"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<ItemsCount>2</ItemsCount>"), std::string::npos) << xml;
    // The indentation before each removed item went with it.
    EXPECT_NE(xml.find("<Item2>7</Item2>\n  </L>"), std::string::npos) << xml;
    std::vector<int32_t> values;
    ASSERT_TRUE(prefs.GetNodeArrayLong(VString("/R/L"), values));
    // "x" is not a number and reads as 0, yet the call still answers true.
    EXPECT_EQ(values, (std::vector<int32_t>{0, 7}));

    // A missing item stops the reading with what was read.
    ASSERT_TRUE(prefs.SetNodeLong(VString("/R/L/ItemsCount"), 4));
    // ItemsCount now promises four but only Item1 and Item2 exist, so the reading fails at Item3
    // and keeps two texts. The vector held five before, so it is refilled, not extended.
    EXPECT_FALSE(prefs.GetNodeArrayText(VString("/R/L"), texts));
    EXPECT_EQ(texts.size(), 2u);
    EXPECT_FALSE(prefs.GetNodeArrayText(VString("/R/None"), texts));
}

TEST(XmlPrefsStore, ParseErrorsGiveAnEmptyStoreAndThePlace)
{
    VXmlPrefs prefs;
    // The end tag of R arrives while A is still open, on the second line, and lines are counted
    // from 1.
    EXPECT_FALSE(prefs.InitFromXml("<R>\n<A>unclosed</R>"));
    // Nothing of the part that was parsed is kept.
    EXPECT_EQ(prefs.GetDocument(), nullptr);
    const std::string message = prefs.GetLastError().ToStdString();
    EXPECT_NE(message.find("[line: 2, column"), std::string::npos) << message;
    // The order of the conditions matters: the store is serialised only once the parse has
    // succeeded and left a document.
    EXPECT_FALSE(prefs.InitFromXml("<!DOCTYPE R [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><R>&e;</R>") &&
                 prefs.GetDocument() != nullptr && Serialized(prefs).find("root:") != std::string::npos);
    EXPECT_TRUE(prefs.InitFromXml(nullptr));   // empty text: an empty store
    EXPECT_EQ(prefs.GetDocument(), nullptr);

    // A comment before the root: values below the root are still found.
    ASSERT_TRUE(prefs.InitFromXml("<!-- note --><R><A>v</A></R>"));
    VString text;
    ASSERT_TRUE(prefs.GetNodeText(VString("/R/A"), text));
    EXPECT_EQ(text.ToStdString(), "v");
}

TEST(XmlPrefsStore, FileIsWrittenOnlyWhenItChanges)
{
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ovak-xmlprefs-" + std::to_string(::getpid()));
    // Leftovers of an earlier run with the same id would break the missing-file case below.
    std::filesystem::remove_all(folder);
    // The test never creates "sub"; SaveOnDisk has to make the folders on the way.
    const std::filesystem::path file = folder / "sub" / "backup.8ZSettings";
    VXmlPrefs prefs;
    prefs.SetFile(VFilePath(VString(file.string().c_str())));
    ASSERT_TRUE(prefs.InitFromXmlFile());   // missing: an empty store
    EXPECT_EQ(prefs.GetDocument(), nullptr);
    // Set before the first value, because that value creates the document; the reloaded file is
    // searched for this namespace below.
    prefs.SetGlobalCreationNamespace("urn:test:prefs");
    ASSERT_TRUE(prefs.SetNodeLong(VString("/Preferences/Count"), 3));
    ASSERT_TRUE(prefs.SaveOnDisk());
    ASSERT_TRUE(std::filesystem::exists(file));
    struct stat first {};
    ASSERT_EQ(::stat(file.c_str(), &first), 0);
    // A second save without a change leaves the same file (same inode).
    ASSERT_TRUE(prefs.SaveOnDisk());
    struct stat second {};
    ASSERT_EQ(::stat(file.c_str(), &second), 0);
    EXPECT_EQ(first.st_ino, second.st_ino);

    // A second store has only the file to go by, so what it reads was really written. Its path
    // carries no prefix and still finds the element in the namespace.
    VXmlPrefs again;
    again.SetFile(VFilePath(VString(file.string().c_str())));
    ASSERT_TRUE(again.InitFromXmlFile());
    int32_t count = 0;
    ASSERT_TRUE(again.GetNodeLong(VString("Preferences/Count"), count));
    EXPECT_EQ(count, 3);
    EXPECT_NE(Serialized(again).find("urn:test:prefs"), std::string::npos);
    ASSERT_TRUE(again.SetNodeLong(VString("Preferences/Count"), 4));
    ASSERT_TRUE(again.SaveOnDisk());
    struct stat third {};
    ASSERT_EQ(::stat(file.c_str(), &third), 0);
    // A changed document ends up in a new file that takes the old one's place, not in the old one
    // rewritten, so the inode differs.
    EXPECT_NE(third.st_ino, first.st_ino);
    again.Clear();
    ASSERT_TRUE(again.SaveOnDisk());   // no document: the file goes
    EXPECT_FALSE(std::filesystem::exists(file));
    std::filesystem::remove_all(folder);
}

}   // namespace

namespace {

// A cache record of two fields, as the client's cache keeps them.
class CacheEntry : public VXmlComplexNode {
public:
    // The 2 is the number of fields; they are numbered from 1.
    CacheEntry() : VXmlComplexNode(VString("entry"), 2) {}
    // The object passed to GetNodeArrayComplexNode serves as a pattern, and each item read needs
    // an object of its own. The new one belongs to the caller.
    VXmlComplexNode* CreateInstance() const override { return new CacheEntry(); }
    void GetFieldName(uint32_t inIndex, VString& outName) const override
    {
        outName = VString(inIndex == 1 ? "name" : "stamp");
    }
    // inIndex must be 1 or 2: field 1 is fValues[0] and field 2 is fValues[1]. Both accessors and
    // GetFieldName have to agree on this order.
    void GetFieldValue(uint32_t inIndex, VString& outValue) const override { outValue = fValues[inIndex - 1]; }
    void SetFieldValue(uint32_t inIndex, const VString& inValue) override { fValues[inIndex - 1] = inValue; }
    VString fValues[2];
};

// Returned as the base type so that it can go straight into the vector SetNodeArrayComplexNode
// takes.
std::unique_ptr<VXmlComplexNode> Entry(const char* inName, const char* inStamp)
{
    auto entry = std::make_unique<CacheEntry>();
    entry->fValues[0] = VString(inName);
    entry->fValues[1] = VString(inStamp);
    return entry;
}

}   // namespace

TEST(XmlPrefsStore, ComplexNodesAloneAndRepeated)
{
    VXmlPrefs prefs;
    CacheEntry one;
    one.fValues[0] = VString("forms");
    // A node written alone takes its element name from the path, here Last, and not the "entry"
    // given to the constructor. The unset stamp is still written, as an empty element.
    ASSERT_TRUE(prefs.SetComplexNode(VString("/Cache/Last"), one));
    EXPECT_NE(Serialized(prefs).find("<Last><name>forms</name><stamp></stamp></Last>"), std::string::npos)
        << Serialized(prefs);
    CacheEntry read;
    ASSERT_TRUE(prefs.GetComplexNode(VString("/Cache/Last"), read));
    EXPECT_EQ(read.fValues[0].ToStdString(), "forms");
    EXPECT_FALSE(prefs.GetComplexNode(VString("/Cache/Missing"), read));
    EXPECT_FALSE(prefs.SetComplexNode(VString("/Other/Last"), one));

    // Written items with a gap for an empty entry; items beyond stay.
    ASSERT_TRUE(prefs.SetNodeText(VString("/Cache/Items/entry[4]/name"), VString("kept")));
    std::vector<std::unique_ptr<VXmlComplexNode>> nodes;
    nodes.push_back(Entry("a", "1"));
    nodes.push_back(nullptr);
    nodes.push_back(Entry("c", "3"));
    ASSERT_TRUE(prefs.SetNodeArrayComplexNode(VString("/Cache/Items"), nodes));
    std::vector<std::unique_ptr<VXmlComplexNode>> back;
    // The empty second item ends the reading.
    ASSERT_TRUE(prefs.GetNodeArrayComplexNode(VString("/Cache/Items"), VString("entry"), CacheEntry(), back));
    ASSERT_EQ(back.size(), 1u);
    // The cast holds because the items are made by CacheEntry's own CreateInstance.
    EXPECT_EQ(static_cast<CacheEntry&>(*back[0]).fValues[1].ToStdString(), "1");
    VString text;
    ASSERT_TRUE(prefs.GetNodeText(VString("/Cache/Items/entry[3]/name"), text));
    EXPECT_EQ(text.ToStdString(), "c");
    ASSERT_TRUE(prefs.GetNodeText(VString("/Cache/Items/entry[4]/name"), text));
    EXPECT_EQ(text.ToStdString(), "kept");
    // back still held one entry; a missing list answers false and also empties it.
    EXPECT_FALSE(prefs.GetNodeArrayComplexNode(VString("/Cache/None"), VString("entry"), CacheEntry(), back));
    EXPECT_TRUE(back.empty());
}
