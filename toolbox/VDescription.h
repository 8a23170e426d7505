// Descriptions: an object writes and reads its settings once, through a
// writer and a reader of elements with named attributes and named child
// elements, and the targets decide where the description lives:
// - a value bag (VBagDescriptionWriter, VBagDescriptionReader);
// - the bag's binary stream form, written byte for byte as
//   VValueBag::WriteToStream would write the same bag, and read straight
//   from those bytes, without building the bag (VBagStreamDescriptionWriter,
//   VBagStreamDescriptionReader).
// An element handle belongs to its target and lives as long as it.
// Thread rule: a target and its handles are used by one thread at a time.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/VString.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VValues.h"
#include "platform/core/VPackedDictionary.h"

namespace ovak {

// One element being written.
class VDescriptionWriter {
public:
    using StKey = StPackedDictionaryKey;
    virtual ~VDescriptionWriter() = default;

    // Stores the value; a key stored again keeps its place and takes the
    // new value. False when nothing could be stored (a name longer than 255
    // bytes, memory).
    [[nodiscard]] virtual bool SetAttribute(const StKey& inKey, const VValueSingle& inValue) = 0;
    virtual void RemoveAttribute(const StKey& inKey) = 0;
    // A new empty child element after the others of its name, or null.
    virtual VDescriptionWriter* AddElement(const StKey& inKey) = 0;
    // A copy of a whole bag as a child element.
    [[nodiscard]] virtual bool AddBag(const StKey& inKey, const VValueBag& inBag) = 0;
    // The bag's attributes and elements added to this element's.
    [[nodiscard]] bool MergeBag(const VValueBag& inBag);

    bool SetString(const StKey& inKey, const VString& inValue) { return SetAttribute(inKey, inValue); }
    bool SetLong(const StKey& inKey, int32_t inValue) { return SetAttribute(inKey, VLong(inValue)); }
    bool SetLong8(const StKey& inKey, int64_t inValue) { return SetAttribute(inKey, VLong8(inValue)); }
    bool SetBool(const StKey& inKey, bool inValue) { return SetAttribute(inKey, VBoolean(inValue)); }
    bool SetReal(const StKey& inKey, double inValue) { return SetAttribute(inKey, VReal(inValue)); }
};

// One element being read.
class VDescriptionReader {
public:
    using StKey = StPackedDictionaryKey;
    virtual ~VDescriptionReader() = default;

    // Fills ioValue (converted to its kind); false when absent.
    virtual bool GetAttribute(const StKey& inKey, VValueSingle& ioValue) const = 0;
    virtual bool AttributeExists(const StKey& inKey) const = 0;
    // The kind of value stored; false when absent.
    virtual bool GetAttributeKind(const StKey& inKey, ValueKind& outKind) const = 0;
    virtual VIndex GetAttributesCount() const = 0;
    // The number of child elements of that name, and the one at inN (from 1).
    virtual VIndex GetElementsCount(const StKey& inKey) const = 0;
    virtual const VDescriptionReader* GetNthElement(const StKey& inKey, VIndex inN) const = 0;
    // The element as a new value bag (held once by the caller), or null.
    virtual VValueBag* CloneBag() const = 0;

    // The one element of that name, or null when there is none or several.
    const VDescriptionReader* GetUniqueElement(const StKey& inKey) const
    {
        return GetElementsCount(inKey) == 1 ? GetNthElement(inKey, 1) : nullptr;
    }
    bool GetString(const StKey& inKey, VString& outValue) const { return GetAttribute(inKey, outValue); }
    bool GetLong(const StKey& inKey, int32_t& outValue) const;
    bool GetLong8(const StKey& inKey, int64_t& outValue) const;
    bool GetBool(const StKey& inKey, bool& outValue) const;
    bool GetReal(const StKey& inKey, double& outValue) const;
};

// ---------------------------------------------------------------------------
// The value bag target

// The targets' elements, private to their implementation.
namespace description_impl {
class BagWriterElement;
class BagReaderElement;
class StreamWriterElement;
struct StreamWriterPool;
class StreamReaderElement;
struct StreamReaderIndex;
}   // namespace description_impl

class VBagDescriptionWriter {
public:
    explicit VBagDescriptionWriter(VValueBag& ioBag);
    VBagDescriptionWriter(const VBagDescriptionWriter&) = delete;
    VBagDescriptionWriter& operator=(const VBagDescriptionWriter&) = delete;
    ~VBagDescriptionWriter();
    VDescriptionWriter& Root();

private:
    friend class description_impl::BagWriterElement;
    std::deque<std::unique_ptr<description_impl::BagWriterElement>> fElements;
};

class VBagDescriptionReader {
public:
    explicit VBagDescriptionReader(const VValueBag& inBag);
    VBagDescriptionReader(const VBagDescriptionReader&) = delete;
    VBagDescriptionReader& operator=(const VBagDescriptionReader&) = delete;
    ~VBagDescriptionReader();
    const VDescriptionReader& Root() const;

private:
    friend class description_impl::BagReaderElement;
    mutable std::deque<std::unique_ptr<description_impl::BagReaderElement>> fElements;
};

// ---------------------------------------------------------------------------
// The bag stream target

class VBagStreamDescriptionWriter {
public:
    VBagStreamDescriptionWriter();
    VBagStreamDescriptionWriter(const VBagStreamDescriptionWriter&) = delete;
    VBagStreamDescriptionWriter& operator=(const VBagStreamDescriptionWriter&) = delete;
    ~VBagStreamDescriptionWriter();

    VDescriptionWriter& Root();
    // The stream form of everything written (in this machine's byte order):
    // the bytes VValueBag::WriteToStream writes for the same bag. False
    // when memory ran out.
    [[nodiscard]] bool Finish(std::vector<uint8_t>& outBytes);

private:
    description_impl::StreamWriterPool* fPool;
    bool fOwnsPool;
};

class VBagStreamDescriptionReader {
public:
    VBagStreamDescriptionReader();
    VBagStreamDescriptionReader(const VBagStreamDescriptionReader&) = delete;
    VBagStreamDescriptionReader& operator=(const VBagStreamDescriptionReader&) = delete;
    ~VBagStreamDescriptionReader();

    // Takes the bytes of a bag stream (written in the other byte order when
    // inSwapped; those bytes are turned into this machine's order in place)
    // and checks them whole: every count and length against what remains,
    // every value of a known kind. The bytes stay the caller's and must
    // outlive the reader. False when they do not form a bag stream.
    [[nodiscard]] bool Parse(uint8_t* ioBytes, size_t inSize, bool inSwapped);
    // The root element; only after Parse succeeded.
    const VDescriptionReader& Root() const;

private:
    description_impl::StreamReaderIndex* fIndex;
};

}   // namespace ovak
