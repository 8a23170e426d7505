// The XML form of value bags: read through the XML layer's reader (depth
// and name lengths checked) and written through its writer.
#include <cstring>

#include "platform/core/VError.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VValues.h"
#include "platform/xml/VXMLReader.h"

namespace ovak {

namespace {

// A key over bytes that the caller keeps alive for the call.
inline StPackedDictionaryKey vbag_Key(const std::string& inName)
{
    return StPackedDictionaryKey(inName.data(), inName.size());
}

}  // namespace

// Builds a bag tree from the events of the XML reader.
class VValueBagXMLReader : public VXMLEventHandler {
public:
    explicit VValueBagXMLReader(VValueBag* inRoot) : fRoot(inRoot) {}

    void StartElement(const VString& inName, const Attributes& inAttributes) override
    {
        // The first failure sticks: once fError is set, later start and end events change nothing,
        // so the bag tree and the stack stay as they were until the parse ends.
        if (fError != VE_OK)
            return;
        VRefPtr<VValueBag> bag;
        if (fStack.empty()) {
            // An empty stack with fRootSeen set means the first root element has already closed,
            // so a second top-level element is refused and does not merge into the same bag.
            if (fRootSeen) {
                fError = vThrowError(VE_XML_PARSE);
                return;
            }
            fRootSeen = true;
            fRootName = inName;
            bag = fRoot;
        } else {
            // The stack size is the number of open ancestors. The root has none, so an element may
            // sit at most kMaxReadDepth levels below it.
            if (int(fStack.size()) > VValueBag::kMaxReadDepth) {
                fError = vThrowError(VE_XML_PARSE, VString("elements nested too deeply"));
                return;
            }
            bag = AdoptRef(new VValueBag());
            std::string name = inName.ToStdString();
            if (!fStack.back()->AddElement(vbag_Key(name), bag.Get())) {
                fError = vThrowError(VE_XML_PARSE, VString("element name too long"));
                return;
            }
        }
        for (const auto& [attrName, attrValue] : inAttributes) {
            std::string name = attrName.ToStdString();
            if (!bag->SetString(vbag_Key(name), attrValue)) {
                fError = vThrowError(VE_XML_PARSE, VString("attribute name too long"));
                return;
            }
        }
        // The stack holds bare pointers. A child outlives the local reference only through its
        // parent's element list, so it must be added there before it is pushed here.
        fStack.push_back(bag.Get());
    }
    void EndElement(const VString&) override
    {
        if (fError == VE_OK && !fStack.empty())
            fStack.pop_back();
    }
    VError GetHandlerError() const override { return fError; }

    VString fRootName;

private:
    VValueBag* fRoot;
    std::vector<VValueBag*> fStack;
    bool fRootSeen = false;
    VError fError = VE_OK;
};

VError VValueBag::LoadFromXML(const void* inUTF8, size_t inLength, VString* outRootName)
{
    // Earlier content goes first, so a load replaces the bag's content and does not add to it.
    Destroy();
    VError err = VE_OK;
    VValueBagXMLReader reader(this);
    try {
        err = VXMLReader::Parse(inUTF8, inLength, reader);
    } catch (...) {
        err = vThrowError(VE_MEMORY_FULL);
    }
    if (err != VE_OK) {
        // The reader fills this bag directly, so a failed parse can leave half a tree. It is
        // dropped here, and outRootName is left unwritten.
        Destroy();
        return err;
    }
    if (outRootName != nullptr)
        *outRootName = reader.fRootName;
    return VE_OK;
}

// Writes this bag as one element and its child bags inside it by recursion. Attributes must come
// before the children, while the start tag can still take them. A null value gives an empty
// attribute.
void VValueBag::_DumpXML(VXMLWriter& ioWriter, const VString& inName) const
{
    ioWriter.StartElement(inName);
    VString name, text;
    for (VIndex i = 1; i <= GetAttributesCount(); ++i) {
        const VValueSingle* value = GetNthAttribute(i, &name);
        text.Clear();
        if (value != nullptr)
            value->GetString(text);
        ioWriter.AddAttribute(name, text);
    }
    // Children are written name by name: all elements of one name, then those of the next.
    for (const auto& list : fElements) {
        name.FromUTF8(list.fName.data(), list.fName.size());
        for (VIndex i = 1; i <= list.fArray->GetCount(); ++i)
            list.fArray->GetNth(i)->_DumpXML(ioWriter, name);
    }
    ioWriter.EndElement();
}

void VValueBag::DumpXML(std::string& outUTF8, const VString& inRootName, bool inWithDeclaration) const
{
    VXMLWriter writer(inWithDeclaration);
    _DumpXML(writer, inRootName);
    outUTF8 = writer.GetText();
}

void VValueBag::DumpXML(VString& outText, const VString& inElementName, bool inIndented) const
{
    VXMLWriter writer(false);
    _DumpXML(writer, inElementName);
    const std::string& text = writer.GetText();
    // Line ends inside values are escaped: every raw one, with the tabs
    // after it, is the writer's layout.
    std::string flat;
    flat.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // With inIndented false, "<a>\n\t<b/>\n</a>\n" becomes "<a><b/></a>": each line end is
        // dropped with the tabs that follow it. With inIndented true the text is kept up to its
        // last line end.
        if (text[i] != '\n' || inIndented) {
            flat += text[i];
            continue;
        }
        while (i + 1 < text.size() && text[i + 1] == '\t')
            ++i;
    }
    if (!flat.empty() && flat.back() == '\n')
        flat.pop_back();
    outText.FromUTF8(flat.data(), flat.size());
}

}  // namespace ovak
