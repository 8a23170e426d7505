// Value bags: named attributes (kept in a packed attribute dictionary) and
// named lists of child bags (VBagArray, positions from 1). Settings,
// preferences, error parameters and client/server messages travel in bags,
// in a binary stream form or as an XML element tree (attributes become XML
// attributes, child bags child elements named after their list).
#pragma once

#include <string>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VPackedDictionary.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VBagArray;
class VStream;

// Thread rule: a bag takes no lock. Even reads may attach live values to its
// attributes, so every access to one bag is serialized by its owner.
class VValueBag : public VObject, public IRefCountable {
public:
    using StKey = StPackedDictionaryKey;
    using StKeyPath = std::vector<StPackedDictionaryKey>;
    using Dictionary = VPackedDictionary_with_backstore<VPackedValue_VValueSingle>;

    // Deepest nesting of child bags that the readers accept.
    static constexpr int kMaxReadDepth = 200;

    VValueBag() = default;
    VValueBag(const VValueBag& inOther);   // deep copy (child bags copied too)
    VValueBag& operator=(const VValueBag& inOther);
    ~VValueBag() override;

    // A deep copy, held once by the caller.
    VValueBag* Clone() const { return new VValueBag(*this); }
    void Destroy();   // removes every attribute and element
    bool IsEmpty() const { return fAttributes.IsEmpty() && fElements.empty(); }

    // Attributes
    VIndex GetAttributesCount() const { return fAttributes.GetCount(); }
    // Attribute number inN from 1 with its name; null outside 1..count.
    const VValueSingle* GetNthAttribute(VIndex inN, VString* outName) const;
    bool AttributeExists(const StKey& inKey) const { return fAttributes.HasKey(inKey); }
    // The attribute as a live value, or null when absent.
    const VValueSingle* GetAttribute(const StKey& inKey) const;
    // Fills ioValue (converted to its kind); false when absent.
    bool GetAttribute(const StKey& inKey, VValueSingle& ioValue) const { return fAttributes.GetValue(inKey, ioValue); }
    [[nodiscard]] bool SetAttribute(const StKey& inKey, const VValueSingle& inValue)
    {
        return fAttributes.SetValue(inKey, inValue);
    }
    [[nodiscard]] bool SetAttribute(const StKey& inKey, VValueSingle* inAdoptedValue)
    {
        return fAttributes.SetValue(inKey, inAdoptedValue);
    }
    void RemoveAttribute(const StKey& inKey) { fAttributes.Clear(inKey); }
    // The dictionary itself, for the typed keys.
    Dictionary& GetAttributes() const { return fAttributes; }

    // Typed shortcuts: the getters convert whatever kind is stored and give
    // false (value untouched) when the attribute is absent.
    bool SetString(const StKey& inKey, const VString& inValue);
    bool GetString(const StKey& inKey, VString& outValue) const;
    bool SetLong(const StKey& inKey, int32_t inValue);
    bool GetLong(const StKey& inKey, int32_t& outValue) const;
    bool SetLong8(const StKey& inKey, int64_t inValue);
    bool GetLong8(const StKey& inKey, int64_t& outValue) const;
    bool SetBool(const StKey& inKey, bool inValue);
    bool GetBool(const StKey& inKey, bool& outValue) const;
    bool SetReal(const StKey& inKey, double inValue);
    bool GetReal(const StKey& inKey, double& outValue) const;

    // Elements
    VIndex GetElementNamesCount() const { return VIndex(fElements.size()); }
    // The list number inN from 1 and its name; null outside 1..count.
    const VBagArray* GetNthElementNames(VIndex inN, VString* outName) const;
    // The list of children of that name, or null when there is none.
    const VBagArray* GetElements(const StKey& inKey) const;
    VBagArray* GetElements(const StKey& inKey);
    // The only child of that name (not retained); null for none or several.
    VValueBag* GetUniqueElement(const StKey& inKey) const;
    // Same, retained for the caller.
    VValueBag* RetainUniqueElement(const StKey& inKey) const;
    // The children of that name, retained; a new empty array when there are
    // none. Never null (except when memory runs out).
    VBagArray* RetainElements(const StKey& inKey) const;
    // Appends a child (retained by the bag); false when the name is longer
    // than 255 bytes or memory runs out.
    [[nodiscard]] bool AddElement(const StKey& inKey, VValueBag* inElement);
    // Replaces the list of that name (null or empty removes it).
    [[nodiscard]] bool SetElements(const StKey& inKey, VBagArray* inElements);
    void RemoveElements(const StKey& inKey);
    // The number of children of that name (0 when there is none).
    VIndex GetElementsCount(const StKey& inKey) const;

    // The attribute that holds an element's character data (the text between
    // its tags, such as a comment's text).
    static inline const StKey CDataAttributeName{"__cdata"};

    // The order in which the child lists of an element are written: one
    // entry per element name, its child names in order (unused slots null);
    // a table of entries ends with an entry whose element name is null.
    struct StBagElementsOrdering {
        const char* fElementName;
        const char* fChildren[10];
    };
    // Puts this bag's child lists in the order of the entry named inName and
    // does the same, recursively, in every child by its own list name. Lists
    // that the entry does not name follow the listed ones in their order.
    void SortElements(const StKey& inName, const StBagElementsOrdering* inOrdering);

    // Paths: element names separated by '/', outermost first. The keys
    // point into inPath, which must outlive them. Empty names are skipped.
    static void GetKeysFromUTF8PathNoCopy(const char* inPath, StKeyPath& outKeys);
    // The element named by the path, each step through a unique child; the
    // bag itself for an empty path; null when a step has none or several.
    const VValueBag* GetUniqueElementByPath(const StKeyPath& inPath) const;
    VValueBag* GetUniqueElementByPath(const StKeyPath& inPath);
    // Same, creating the missing steps; null when a step is ambiguous
    // (several children of that name) or memory runs out.
    VValueBag* GetElementByPathAndCreateIfDontExists(const StKeyPath& inPath);

    // Binary form: the attribute dictionary's stream form, then a 32-bit
    // count of element lists, each as a length byte, the name's UTF-8
    // bytes, a 32-bit count of children and the children's own forms.
    [[nodiscard]] VError WriteToStream(VStream* ioStream) const;
    // On failure the bag is left empty and the stream's error returned.
    [[nodiscard]] VError ReadFromStream(VStream* ioStream);
    // The binary form in memory, and back. Reading takes the byte order
    // from the leading tag, so a bag written on a machine of the other byte
    // order reads as well; false (and the bag left empty) when it does not.
    [[nodiscard]] bool WriteToBytes(std::vector<uint8_t>& outBytes) const;
    [[nodiscard]] bool ReadFromBytes(const void* inData, size_t inSize);

    // XML form. Loading replaces the content of the bag with the document's
    // root element (its name in outRootName when given); text content of
    // elements is ignored. On failure the bag is left empty. The XML layer
    // (platform_xml) defines these: a user of the XML form links it.
    [[nodiscard]] VError LoadFromXML(const void* inUTF8, size_t inLength, VString* outRootName = nullptr);
    void DumpXML(std::string& outUTF8, const VString& inRootName, bool inWithDeclaration = true) const;
    // The bag as one element of that name, without a declaration; indented
    // puts each element on a line of its own, a tab a level; otherwise the
    // text has no line ends.
    void DumpXML(VString& outText, const VString& inElementName, bool inIndented) const;

private:
    struct ElementList {
        std::string fName;
        VBagArray* fArray;   // retained; never empty while listed
    };
    ElementList* _FindList(const StKey& inKey) const;
    void _CopyElementsFrom(const VValueBag& inOther);
    [[nodiscard]] VError _ReadFromStream(VStream* ioStream, int inDepth);
    void _DumpXML(class VXMLWriter& ioWriter, const VString& inName) const;

    mutable Dictionary fAttributes;
    std::vector<ElementList> fElements;

    friend class VValueBagXMLReader;
};

// A counted list of child bags; positions from 1.
// Thread rule: as the bag that holds it.
class VBagArray : public VObject, public IRefCountable {
public:
    VBagArray() = default;
    VBagArray(const VBagArray& inOther);   // deep copy
    ~VBagArray() override;

    VIndex GetCount() const { return VIndex(fBags.size()); }
    bool IsEmpty() const { return fBags.empty(); }
    // Not retained; null outside 1..count.
    VValueBag* GetNth(VIndex inN) const
    {
        return (inN < 1 || inN > GetCount()) ? nullptr : fBags[size_t(inN - 1)];
    }
    VValueBag* RetainNth(VIndex inN) const { return RetainRefCountable(GetNth(inN)); }
    // Each adds a count of its own on the bag; false for a null bag or when
    // memory runs out.
    [[nodiscard]] bool AddTail(VValueBag* inBag);
    [[nodiscard]] bool Insert(VValueBag* inBag, VIndex inPos);   // before inPos, 1..count+1
    [[nodiscard]] bool SetNth(VValueBag* inBag, VIndex inN);
    void DeleteNth(VIndex inN);
    void Destroy();
    // The position of the bag (by identity), or -1.
    VIndex Find(const VValueBag* inBag) const;

private:
    std::vector<VValueBag*> fBags;   // each retained
};

}  // namespace ovak
