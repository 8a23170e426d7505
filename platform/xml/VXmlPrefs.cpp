// The settings store of VXmlPrefs: parsing into an owned document, typed
// values by element path, repeated texts, and the file the store is bound to.
#include <cstdio>
#include <memory>

#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/xml/VXMLDom.h"

namespace ovak {

namespace {

// Keeps the first report with its place; any report fails the parse.
class PrefsErrorHandler : public xc::DOMErrorHandler {
public:
    bool handleError(const xc::DOMError& inError) override
    {
        fFailed = true;
        if (fMessage.IsEmpty()) {
            fMessage = XMLToVString(inError.getMessage());
            const xc::DOMLocator* where = inError.getLocation();
            char place[64];
            std::snprintf(place, sizeof place, " [line: %d, column %d]",
                          where != nullptr ? int(where->getLineNumber()) : 0,
                          where != nullptr ? int(where->getColumnNumber()) : 0);
            fMessage.AppendCString(place);
        }
        return false;
    }
    bool fFailed = false;
    VString fMessage;
};

// A zero-terminated XMLCh array, because the DOM registry takes XMLCh strings and not char
// literals.
const XMLCh kCoreFeature[] = {'C', 'o', 'r', 'e', 0};

// The first step of a path, without index.
VString FirstStep(const VString& inPath)
{
    // Leading slashes are skipped and the step ends at the next slash or bracket:
    // "/prefs[1]/window" gives "prefs". An empty path, or one made of slashes alone, gives an
    // empty string.
    const UniChar* p = inPath.GetCPointer();
    VIndex n = inPath.GetLength(), i = 0;
    while (i < n && p[i] == '/')
        ++i;
    VIndex end = i;
    while (end < n && p[end] != '/' && p[end] != '[')
        ++end;
    return VString(p + i, end - i);
}

VString FirstChildText(const xc::DOMElement* inElement)
{
    // Looks at the first child only: "ab<x/>cd" gives "ab", while an element whose first child is
    // a comment or another element gives an empty string.
    const xc::DOMNode* child = inElement->getFirstChild();
    if (child == nullptr || child->getNodeType() != xc::DOMNode::TEXT_NODE)
        return VString();
    return XMLToVString(child->getNodeValue());
}

// Joins with exactly one added slash when needed: "/a" and "/a/" with "b" both give "/a/b", and an
// empty path gives "/b". ItemPath passes an empty name to get just the closing slash.
VString Child(const VString& inPath, const char* inName)
{
    VString path(inPath);
    if (path.IsEmpty() || path.GetCPointer()[path.GetLength() - 1] != '/')
        path.AppendCString("/");
    path.AppendCString(inName);
    return path;
}

}   // namespace

VXmlPrefs::~VXmlPrefs() { Clear(); }

// Two ownership cases: a parsed document belongs to fParser and goes with it, a document made by
// _FindFromRoot is released directly. Pointers are reset, so a second call does nothing more.
// Elements found earlier are invalid afterwards.
void VXmlPrefs::Clear()
{
    if (fParser != nullptr) {
        fParser->release();   // frees its document
        fParser = nullptr;
        fDocument = nullptr;
    } else if (fOwnsDocument && fDocument != nullptr) {
        fDocument->release();
        fDocument = nullptr;
    }
    // Deleted only after the parser is released, because the parser's configuration holds a plain
    // pointer to it.
    delete fErrorHandler;
    fErrorHandler = nullptr;
    fOwnsDocument = false;
    fOutput.clear();
}

// Applies to documents that _FindFromRoot creates later. A null argument keeps the current
// namespace.
void VXmlPrefs::SetGlobalCreationNamespace(const char* inNamespace)
{
    if (inNamespace != nullptr)
        fCreationNamespace = VString(inNamespace);
}

bool VXmlPrefs::InitFromXml(const char* inText, bool inValidate)
{
    // A null text becomes length 0, which the other overload accepts as an empty store.
    return InitFromXml(inText, inText != nullptr ? std::char_traits<char>::length(inText) : 0, inValidate);
}

// The old content goes first, so a failed parse leaves the store empty. Empty input succeeds
// without a document; the first write then creates one.
bool VXmlPrefs::InitFromXml(const void* inBytes, size_t inLength, bool inValidate)
{
    Clear();
    fLastError.Clear();
    if (inBytes == nullptr || inLength == 0)
        return true;
    xc::DOMLSParser* parser = XMLCreateLSParser(false);
    if (parser == nullptr)
        return false;
    // Held by a plain pointer until the outcome is known: fErrorHandler takes it on success, the
    // failure branch deletes it.
    auto* handler = new PrefsErrorHandler();
    xc::DOMDocument* document = nullptr;
    try {
        xc::DOMConfiguration* config = parser->getDomConfig();
        config->setParameter(xc::XMLUni::fgDOMErrorHandler, static_cast<xc::DOMErrorHandler*>(handler));
        // Setting an unsupported parameter throws, which would end in the catch below and fail the
        // parse. Asking first lets the text be read without validation instead.
        if (inValidate && config->canSetParameter(xc::XMLUni::fgDOMValidate, true))
            config->setParameter(xc::XMLUni::fgDOMValidate, true);
        std::unique_ptr<xc::DOMLSInput> input(XMLCreateBytesInput(inBytes, inLength, "XmlPrefs"));
        document = parser->parse(input.get());
    } catch (...) {
        // A null document sends exceptions through the same cleanup as reported errors.
        document = nullptr;
    }
    // A document that came with any report is refused too. The fixed message also serves when
    // parsing threw before the handler got a report.
    if (handler->fFailed || document == nullptr || document->getDocumentElement() == nullptr) {
        fLastError = handler->fFailed ? handler->fMessage : VString("The XML text holds no document element.");
        parser->release();
        delete handler;
        return false;
    }
    // The parser is kept because it owns the document; releasing it here would leave fDocument
    // dangling.
    fParser = parser;
    fErrorHandler = handler;
    fDocument = document;
    return true;
}

// Entry point of the writers. Without a root element and with inCreate set, it builds a document
// whose root is the path's first step, then lets FindNode resolve the path: "/prefs/size" starts a
// document with root "prefs".
xc::DOMElement* VXmlPrefs::_FindFromRoot(const VString& inPath, bool inCreate)
{
    if (fDocument == nullptr || fDocument->getDocumentElement() == nullptr) {
        if (!inCreate)
            return nullptr;
        const VString root = FirstStep(inPath);
        // Checked before Clear, so an unusable root name changes nothing in the store.
        if (!XMLIsValidName(root) || !XMLEnsureStarted())
            return nullptr;
        try {
            xc::DOMImplementation* impl = xc::DOMImplementationRegistry::getDOMImplementation(kCoreFeature);
            if (impl == nullptr)
                return nullptr;
            // fDocument may be non-null here but lack a root element; it must be released before
            // the pointer is overwritten.
            Clear();
            StXMLText name(root);
            StXMLText ns(fCreationNamespace);
            fDocument = impl->createDocument(fCreationNamespace.IsEmpty() ? nullptr : ns.Get(), name, nullptr);
            // Set only once createDocument has returned, so an exception leaves nothing marked for
            // release.
            fOwnsDocument = true;
        } catch (...) {
            return nullptr;
        }
    }
    return FindNode(fDocument->getDocumentElement(), inPath, inCreate, false);
}

// True means the element exists, even if its text is empty. False means no document or no such
// element, with outText cleared.
bool VXmlPrefs::GetNodeText(const VString& inPath, VString& outText) const
{
    outText.Clear();
    if (fDocument == nullptr)
        return false;
    xc::DOMElement* element = FindNode(fDocument->getDocumentElement(), inPath, false, false);
    if (element == nullptr)
        return false;
    outText = FirstChildText(element);
    return true;
}

// Replaces the first child, whatever its type, and leaves later children alone, matching
// FirstChildText, which reads that same child.
bool VXmlPrefs::SetNodeText(const VString& inPath, const VString& inText)
{
    xc::DOMElement* element = _FindFromRoot(inPath, true);
    if (element == nullptr)
        return false;
    try {
        StXMLText text(inText);
        xc::DOMText* node = fDocument->createTextNode(text);
        // replaceChild hands back the detached node, which is released at once instead of staying
        // allocated until the document goes.
        if (xc::DOMNode* first = element->getFirstChild())
            element->replaceChild(node, first)->release();
        else
            element->appendChild(node);
        return true;
    } catch (...) {
        return false;
    }
}

// True tells that the element exists, not that its text is a number. On false outValue is
// untouched.
bool VXmlPrefs::GetNodeLong(const VString& inPath, int32_t& outValue) const
{
    VString text;
    if (!GetNodeText(inPath, text))
        return false;
    outValue = int32_t(text.GetLong());
    return true;
}

bool VXmlPrefs::SetNodeLong(const VString& inPath, int32_t inValue)
{
    VString text;
    text.AppendLong8(inValue);
    return SetNodeText(inPath, text);
}

// Text that is neither of the two words, such as "1", returns false like a missing element and
// leaves outValue as it was, so a caller's default survives.
bool VXmlPrefs::GetNodeBool(const VString& inPath, bool& outValue) const
{
    VString text;
    if (!GetNodeText(inPath, text))
        return false;
    if (text.EqualToString(VString("true"), false)) {
        outValue = true;
        return true;
    }
    if (text.EqualToString(VString("false"), false)) {
        outValue = false;
        return true;
    }
    return false;
}

bool VXmlPrefs::SetNodeBool(const VString& inPath, bool inValue)
{
    return SetNodeText(inPath, VString(inValue ? "True" : "False"));
}

bool VXmlPrefs::GetNodeHour(const VString& inPath, VDuration& outTimeOfDay) const
{
    VString text;
    if (!GetNodeText(inPath, text))
        return false;
    // The time part follows the "T": HH:MM:SS, anything after is ignored.
    std::string s = text.ToStdString();
    // The date before the "T" is not looked at.
    const size_t t = s.find('T');
    if (t == std::string::npos)
        return false;
    int h = 0, m = 0, sec = 0;
    // All three fields must convert, so "T07:05" is refused. The tests for negatives are needed
    // because %2d accepts a sign. "T07:05:09" gives 25200 + 300 + 9 = 25509 seconds.
    if (std::sscanf(s.c_str() + t + 1, "%2d:%2d:%2d", &h, &m, &sec) != 3 || h < 0 || h > 23 || m < 0 || m > 59 ||
        sec < 0 || sec > 59)
        return false;
    outTimeOfDay.FromNbSeconds(int64_t(h) * 3600 + m * 60 + sec);
    return true;
}

bool VXmlPrefs::SetNodeHour(const VString& inPath, const VDuration& inTimeOfDay)
{
    // Whole days are dropped: 90061 seconds leaves 3661, written as 01:01:01. The remainder of a
    // negative value is negative, so a day is added: -60 becomes 86340, or 23:59:00.
    int64_t seconds = inTimeOfDay.ConvertToSeconds() % 86400;
    if (seconds < 0)
        seconds += 86400;
    char text[32];
    std::snprintf(text, sizeof text, "0000-00-00T%02d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60),
                  int(seconds % 60));
    return SetNodeText(inPath, VString(text));
}

// An array is stored as an ItemsCount element beside Item1, Item2 and so on. A missing item stops
// the read with false, and outTexts keeps the items before the gap. A count of zero or less gives
// an empty list and true.
bool VXmlPrefs::GetNodeArrayText(const VString& inPath, std::vector<VString>& outTexts) const
{
    outTexts.clear();
    int32_t count = 0;
    if (!GetNodeLong(Child(inPath, "ItemsCount"), count))
        return false;
    for (int32_t i = 1; i <= count; ++i) {
        VString text;
        std::string item = "Item" + std::to_string(i);
        if (!GetNodeText(Child(inPath, item.c_str()), text))
            return false;
        outTexts.push_back(text);
    }
    return true;
}

bool VXmlPrefs::GetNodeArrayLong(const VString& inPath, std::vector<int32_t>& outValues) const
{
    outValues.clear();
    std::vector<VString> texts;
    // Texts read before a gap are still converted; the result then tells that the list is
    // incomplete.
    const bool all = GetNodeArrayText(inPath, texts);
    for (const VString& text : texts)
        outValues.push_back(int32_t(text.GetLong()));
    return all;
}

bool VXmlPrefs::SetNodeArrayText(const VString& inPath, const std::vector<VString>& inTexts)
{
    // Looked up without creating, before any write, so null means the array is new. The pointer
    // survives the writes below, since _FindFromRoot rebuilds only a document without a root.
    xc::DOMElement* holder =
        fDocument != nullptr ? FindNode(fDocument->getDocumentElement(), inPath, false, false) : nullptr;
    // Read before ItemsCount is overwritten; it is the only record of how many old items may be
    // left over.
    int32_t oldCount = 0;
    if (holder != nullptr && !GetNodeLong(Child(inPath, "ItemsCount"), oldCount))
        oldCount = 0;
    if (!SetNodeLong(Child(inPath, "ItemsCount"), int32_t(inTexts.size())))
        return false;
    for (size_t i = 0; i < inTexts.size(); ++i) {
        std::string item = "Item" + std::to_string(i + 1);
        if (!SetNodeText(Child(inPath, item.c_str()), inTexts[i]))
            return false;
    }
    if (holder == nullptr)
        return true;
    try {
        // Removes the surplus from the end: going from 5 items to 3 removes Item5, then Item4. A
        // list that did not shrink skips the loop.
        for (int32_t k = oldCount; k > int32_t(inTexts.size()); --k) {
            std::string name = "Item" + std::to_string(k);
            xc::DOMElement* item = nullptr;
            StXMLText wanted(VString(name.c_str()));
            for (xc::DOMNode* c = holder->getFirstChild(); c != nullptr && item == nullptr; c = c->getNextSibling())
                if (c->getNodeType() == xc::DOMNode::ELEMENT_NODE &&
                    xc::XMLString::equals(c->getNodeName(), wanted.Get()))
                    item = static_cast<xc::DOMElement*>(c);
            if (item == nullptr)
                return false;
            // Fetched while the item is still attached, as a detached node has no siblings.
            // Removing the text before it keeps the item's indentation from staying behind.
            xc::DOMNode* before = item->getPreviousSibling();
            if (before != nullptr && before->getNodeType() == xc::DOMNode::TEXT_NODE)
                holder->removeChild(before)->release();
            holder->removeChild(item)->release();
        }
    } catch (...) {
        return false;
    }
    return true;
}

namespace {

// The child element of that name (local name, or qualified with a prefix).
xc::DOMElement* ChildElement(xc::DOMElement* inParent, const VString& inName)
{
    for (xc::DOMElement* child = inParent->getFirstElementChild(); child != nullptr;
         child = child->getNextElementSibling()) {
        // A name without a colon matches the local part, so "size" also finds "x:size". Elements
        // made by createElement, as in SetComplexNode, have a null local name, hence the fallback
        // to the tag name.
        const XMLCh* local = child->getLocalName();
        const VString name =
            XMLToVString(local != nullptr && inName.FindUniChar(':') == 0 ? local : child->getTagName());
        if (name == inName)
            return child;
    }
    return nullptr;
}

// Builds an indexed step, counted from 1: "/list", "row" and 2 give "/list/row[2]".
VString ItemPath(const VString& inPath, const VString& inItem, size_t inNumber)
{
    VString path = Child(inPath, "");
    path.AppendString(inItem);
    char index[32];
    std::snprintf(index, sizeof index, "[%zu]", inNumber);
    path.AppendCString(index);
    return path;
}

}   // namespace

// Fields are numbered from 1. True needs at least one field with text, so an element that exists
// but holds none of them gives false.
bool VXmlPrefs::GetComplexNode(const VString& inPath, VXmlComplexNode& ioNode) const
{
    if (fDocument == nullptr)
        return false;
    xc::DOMElement* element = FindNode(fDocument->getDocumentElement(), inPath, false, false);
    if (element == nullptr)
        return false;
    bool found = false;
    for (uint32_t i = 1; i <= ioNode.GetFieldCount(); ++i) {
        VString name;
        ioNode.GetFieldName(i, name);
        xc::DOMElement* field = ChildElement(element, name);
        const xc::DOMNode* first = field != nullptr ? field->getFirstChild() : nullptr;
        // The field keeps the value ioNode came with, so defaults set by the caller survive.
        if (first == nullptr || first->getNodeType() != xc::DOMNode::TEXT_NODE)
            continue;
        ioNode.SetFieldValue(i, XMLToVString(first->getNodeValue()));
        found = true;
    }
    return found;
}

bool VXmlPrefs::SetComplexNode(const VString& inPath, const VXmlComplexNode& inNode)
{
    xc::DOMElement* element = _FindFromRoot(inPath, true);
    if (element == nullptr)
        return false;
    try {
        for (uint32_t i = 1; i <= inNode.GetFieldCount(); ++i) {
            VString name, value;
            inNode.GetFieldName(i, name);
            inNode.GetFieldValue(i, value);
            xc::DOMElement* field = ChildElement(element, name);
            if (field == nullptr) {
                // Only names of new fields are checked, as createElement throws on an invalid one.
                // Fields written before a failure stay written.
                if (!XMLIsValidName(name))
                    return false;
                StXMLText tag(name);
                field = fDocument->createElement(tag);
                element->appendChild(field);
            }
            StXMLText text(value);
            xc::DOMText* node = fDocument->createTextNode(text);
            if (xc::DOMNode* first = field->getFirstChild())
                field->replaceChild(node, first)->release();
            else
                field->appendChild(node);
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool VXmlPrefs::GetNodeArrayComplexNode(const VString& inPath, const VString& inItemName,
                                        const VXmlComplexNode& inPrototype,
                                        std::vector<std::unique_ptr<VXmlComplexNode>>& outNodes) const
{
    outNodes.clear();
    // No count is stored: the list ends at the first number for which GetComplexNode finds
    // nothing, so an item whose fields are all without text ends it too.
    for (size_t k = 1;; ++k) {
        std::unique_ptr<VXmlComplexNode> node(inPrototype.CreateInstance());
        if (!node || !GetComplexNode(ItemPath(inPath, inItemName, k), *node))
            break;
        outNodes.push_back(std::move(node));
    }
    return !outNodes.empty();
}

bool VXmlPrefs::SetNodeArrayComplexNode(const VString& inPath,
                                        const std::vector<std::unique_ptr<VXmlComplexNode>>& inNodes)
{
    if (inNodes.empty() || !inNodes.front())
        return true;
    // The first node names the elements for the whole list, so the nodes should share one node
    // name.
    const VString item = inNodes.front()->GetNodeName();
    for (size_t k = 0; k < inNodes.size(); ++k)
        if (inNodes[k])
            (void)SetComplexNode(ItemPath(inPath, item, k + 1), *inNodes[k]);
    return true;
}

bool VXmlPrefs::InitFromXmlFile(bool inValidate)
{
    // A store bound to no file fails, while a file that doesn't exist yet is a valid empty store.
    // An unreadable file returns false before anything is cleared.
    if (fFile.IsEmpty())
        return false;
    VFile file(fFile);
    if (!file.Exists()) {
        Clear();
        return true;
    }
    VMemoryBuffer<> content;
    if (file.GetContent(content) != VE_OK)
        return false;
    // The text ends at its first zero byte.
    const char* bytes = static_cast<const char*>(content.GetDataPtr());
    // The size bound is needed because the buffer need not hold a zero byte. A file that starts
    // with one counts as empty.
    size_t length = 0;
    while (length < content.GetDataSize() && bytes[length] != 0)
        ++length;
    return InitFromXml(bytes, length, inValidate);
}

bool VXmlPrefs::SaveOnDisk()
{
    fOutput.clear();
    if (fDocument != nullptr)
        (void)SerializeInXml(true, nullptr, nullptr, VString());
    // Without a file the text still ends up in fOutput, and that counts as success.
    if (fFile.IsEmpty())
        return true;
    VFile file(fFile);
    // Nothing to store means no file, which InitFromXmlFile reads back as an empty store.
    if (fOutput.empty()) {
        if (file.Exists())
            (void)file.Delete();
        return true;
    }
    // Identical bytes are not written again, which leaves the file and its modification time
    // alone. Sizes are compared first, so the byte comparison stays within both buffers.
    if (file.Exists()) {
        VMemoryBuffer<> old;
        if (file.GetContent(old) == VE_OK && old.GetDataSize() == fOutput.size() &&
            std::char_traits<char>::compare(static_cast<const char*>(old.GetDataPtr()), fOutput.data(),
                                            fOutput.size()) == 0)
            return true;
    }
    return file.SetContent(fOutput.data(), fOutput.size(), true, FCR_CreateFolders | FCR_Overwrite) == VE_OK;
}

}   // namespace ovak
