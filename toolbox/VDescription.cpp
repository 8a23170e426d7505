// Descriptions written to and read from value bags and from the bag stream
// form directly. The stream writer keeps, per element, its key bytes and
// packed values exactly as the bag's attribute dictionary packs them, and
// its child lists in the order of their first name; Finish lays them out
// as the bag stream does. Its elements come from a pool kept per thread,
// so writing one description after another reuses their buffers. The
// stream reader checks the bytes once, indexing every element, and then
// answers from the bytes.
#include "toolbox/VDescription.h"

#include <cstring>
#include <new>

namespace ovak {

namespace {

// The tag that begins every bag's stream (a child's too): 'VBAG' as a
// 32-bit integer in the stream's byte order.
constexpr uint32_t kDescriptionBagTag = 0x56424147;

// The lengths are compared first, so memcmp reads no further than either key's end. The match is
// byte for byte, so case and accents count.
bool desc_SameKey(const uint8_t* inBytes, size_t inLength, const StPackedDictionaryKey& inKey)
{
    return inLength == inKey.GetKeyLength() && std::memcmp(inBytes, inKey.GetKeyUTF8(), inLength) == 0;
}

// Rounds up to whole 16-bit units: 7 becomes 8, 6 stays 6. Everything placed in a value store goes
// through this, which keeps all value offsets even.
size_t desc_Padded(size_t inBytes) { return (inBytes + 1) & ~size_t(1); }

}   // namespace

// Copies the attributes first, then each list of child elements, through the virtual SetAttribute
// and AddBag, so it serves both kinds of writer. It stops at the first failure and leaves what was
// already written in place. Bag positions count from 1.
bool VDescriptionWriter::MergeBag(const VValueBag& inBag)
{
    for (VIndex i = 1; i <= inBag.GetAttributesCount(); ++i) {
        VString name;
        const VValueSingle* value = inBag.GetNthAttribute(i, &name);
        const std::string key = name.ToStdString();
        if (value == nullptr || !SetAttribute(StKey(key.data(), key.size()), *value))
            return false;
    }
    for (VIndex n = 1; n <= inBag.GetElementNamesCount(); ++n) {
        VString name;
        const VBagArray* list = inBag.GetNthElementNames(n, &name);
        const std::string key = name.ToStdString();
        // A missing list is passed over without failing the merge; children of one name are added
        // in their list order.
        for (VIndex i = 1; list != nullptr && i <= list->GetCount(); ++i)
            if (!AddBag(StKey(key.data(), key.size()), *list->GetNth(i)))
                return false;
    }
    return true;
}

// The typed getters read through a local value object of their own type and leave the output
// argument untouched when the attribute is absent. Conversion from another stored kind is left to
// GetAttribute.
bool VDescriptionReader::GetLong(const StKey& inKey, int32_t& outValue) const
{
    VLong v;
    if (!GetAttribute(inKey, v))
        return false;
    outValue = v.Get();
    return true;
}

bool VDescriptionReader::GetLong8(const StKey& inKey, int64_t& outValue) const
{
    VLong8 v;
    if (!GetAttribute(inKey, v))
        return false;
    outValue = v.Get();
    return true;
}

bool VDescriptionReader::GetBool(const StKey& inKey, bool& outValue) const
{
    VBoolean v;
    if (!GetAttribute(inKey, v))
        return false;
    outValue = v.Get();
    return true;
}

bool VDescriptionReader::GetReal(const StKey& inKey, double& outValue) const
{
    VReal v;
    if (!GetAttribute(inKey, v))
        return false;
    outValue = v.Get();
    return true;
}

// ---------------------------------------------------------------------------
// Value bags

using namespace description_impl;

// Wraps one bag of the tree being filled. The owner's fElements keeps the wrappers alive, so a
// pointer returned by AddElement lasts as long as the VBagDescriptionWriter, and the bag given to
// that writer must last as long too.
class description_impl::BagWriterElement final : public VDescriptionWriter {
public:
    BagWriterElement(VValueBag* inBag, VBagDescriptionWriter* inOwner) : fBag(inBag), fOwner(inOwner) {}

    bool SetAttribute(const StKey& inKey, const VValueSingle& inValue) override
    {
        return fBag->SetAttribute(inKey, inValue);
    }
    void RemoveAttribute(const StKey& inKey) override { fBag->RemoveAttribute(inKey); }
    VDescriptionWriter* AddElement(const StKey& inKey) override
    {
        auto child = AdoptRef(new (std::nothrow) VValueBag());
        // The local reference to the child ends with this method while the new wrapper keeps a
        // bare pointer, so the wrapper relies on the parent bag holding the child.
        if (!child || !fBag->AddElement(inKey, child.Get()))
            return nullptr;
        fOwner->fElements.push_back(std::make_unique<BagWriterElement>(child.Get(), fOwner));
        return fOwner->fElements.back().get();
    }
    bool AddBag(const StKey& inKey, const VValueBag& inBag) override
    {
        // The parent receives a copy, so the caller's const bag is not itself linked into the
        // tree.
        auto copy = AdoptRef(new (std::nothrow) VValueBag(inBag));
        return copy && fBag->AddElement(inKey, copy.Get());
    }

private:
    VValueBag* fBag;
    VBagDescriptionWriter* fOwner;
};

VBagDescriptionWriter::VBagDescriptionWriter(VValueBag& ioBag)
{
    // The root wrapper must be the first entry, because Root returns the front; wrappers for
    // children are appended behind it.
    fElements.push_back(std::make_unique<BagWriterElement>(&ioBag, this));
}

// Defined here rather than in the class, because destroying the held wrappers needs the complete
// BagWriterElement type.
VBagDescriptionWriter::~VBagDescriptionWriter() = default;

VDescriptionWriter& VBagDescriptionWriter::Root() { return *fElements.front(); }

class description_impl::BagReaderElement final : public VDescriptionReader {
public:
    BagReaderElement(const VValueBag* inBag, const VBagDescriptionReader* inOwner) : fBag(inBag), fOwner(inOwner) {}

    bool GetAttribute(const StKey& inKey, VValueSingle& ioValue) const override
    {
        return fBag->GetAttribute(inKey, ioValue);
    }
    bool AttributeExists(const StKey& inKey) const override { return fBag->AttributeExists(inKey); }
    bool GetAttributeKind(const StKey& inKey, ValueKind& outKind) const override
    {
        const VValueSingle* value = fBag->GetAttribute(inKey);
        if (value == nullptr)
            return false;
        outKind = value->GetValueKind();
        return true;
    }
    VIndex GetAttributesCount() const override { return fBag->GetAttributesCount(); }
    VIndex GetElementsCount(const StKey& inKey) const override { return fBag->GetElementsCount(inKey); }
    // Positions count from 1, and an unknown name or a position out of range gives null. Each
    // successful call adds a new wrapper to the owner, even for a child asked for before; all of
    // them live until the VBagDescriptionReader is destroyed.
    const VDescriptionReader* GetNthElement(const StKey& inKey, VIndex inN) const override
    {
        const VBagArray* list = fBag->GetElements(inKey);
        if (list == nullptr || inN < 1 || inN > list->GetCount())
            return nullptr;
        fOwner->fElements.push_back(std::make_unique<BagReaderElement>(list->GetNth(inN), fOwner));
        return fOwner->fElements.back().get();
    }
    // The caller receives the new bag with its initial reference and must release it. Null means
    // that memory ran out.
    VValueBag* CloneBag() const override { return new (std::nothrow) VValueBag(*fBag); }

private:
    const VValueBag* fBag;
    const VBagDescriptionReader* fOwner;
};

VBagDescriptionReader::VBagDescriptionReader(const VValueBag& inBag)
{
    fElements.push_back(std::make_unique<BagReaderElement>(&inBag, this));
}

VBagDescriptionReader::~VBagDescriptionReader() = default;

const VDescriptionReader& VBagDescriptionReader::Root() const { return *fElements.front(); }

// ---------------------------------------------------------------------------
// Bag stream: writing

struct description_impl::StreamWriterPool {
    // Holds every element ever made for this pool. The first "used" entries belong to the open
    // description, with its root at 0; the rest wait for reuse. Because the vector holds pointers,
    // elements stay where they are when it grows.
    std::vector<std::unique_ptr<StreamWriterElement>> elements;
    size_t used = 0;
    bool busy = false;
    bool failed = false;   // memory ran out somewhere: Finish refuses
    // Holds a repacked value while SetAttribute replaces an old one, so a replacement needs no new
    // buffer once this one is large enough.
    std::string scratch;

    StreamWriterElement* NewElement();
};

// One element under construction. fKeys holds each key as a length byte and its text, fStore holds
// the packed values, and fSlots records where both begin. All three keep the same order, since the
// stream stores no offsets and a reader pairs keys with values by position.
class description_impl::StreamWriterElement final : public VDescriptionWriter {
public:
    explicit StreamWriterElement(StreamWriterPool* inPool) : fPool(inPool) {}

    // Empties the element but keeps the buffers' capacity, which is the gain of pooling. List
    // entries also stay allocated; lowering fListsUsed to 0 is what retires them, and _List gives
    // them a new name later.
    void Reset()
    {
        fKeys.clear();
        fStore.clear();
        fSlots.clear();
        for (size_t i = 0; i < fListsUsed; ++i)
            fLists[i].children.clear();
        fListsUsed = 0;
        fRaw.clear();
        fIsRaw = false;
    }

    bool SetAttribute(const StKey& inKey, const VValueSingle& inValue) override
    {
        // A key's length is stored in a single byte. The refusal comes before anything changes, so
        // the rest of the description remains usable.
        if (inKey.GetKeyLength() > 255)
            return false;
        try {
            const size_t space = inValue.GetSpace(0);
            // The 2 extra bytes are the kind unit in front of the value. A 4-byte value takes 6
            // bytes; a 5-byte one needs 7 and is padded to 8.
            const size_t padded = desc_Padded(space + 2);
            if (Slot* slot = _Find(inKey)) {
                // The value keeps its place; the later ones move.
                std::string& bytes = fPool->scratch;
                // Filling with zeros first gives the padding byte a fixed value, so equal
                // descriptions produce equal bytes.
                bytes.assign(padded, '\0');
                _Pack(bytes.data(), inValue, space);
                fStore.replace(slot->valueOffset, slot->valueBytes, bytes);
                // Signed, because the new value may be shorter. If the first value grows from 4 to
                // 8 bytes, delta is 4 and a second value at offset 4 moves to 8.
                const ptrdiff_t delta = ptrdiff_t(padded) - ptrdiff_t(slot->valueBytes);
                slot->valueBytes = uint32_t(padded);
                for (Slot* later = slot + 1; later != fSlots.data() + fSlots.size(); ++later)
                    later->valueOffset = uint32_t(ptrdiff_t(later->valueOffset) + delta);
                return true;
            }
            const size_t at = fStore.size();
            fStore.resize(at + padded, '\0');
            _Pack(fStore.data() + at, inValue, space);
            // The slot takes fKeys.size() before the key is appended, so keyOffset points at the
            // length byte rather than at the text.
            fSlots.push_back(Slot{uint32_t(fKeys.size()), uint32_t(at), uint32_t(padded)});
            fKeys.push_back(char(inKey.GetKeyLength()));
            fKeys.append(inKey.GetKeyUTF8(), inKey.GetKeyLength());
        } catch (...) {
            // An exception can leave keys, values and slots out of step with each other. Marking
            // the whole pool as failed makes Finish refuse the description, even if the caller
            // ignores the false returned here.
            fPool->failed = true;
            return false;
        }
        return true;
    }

    void RemoveAttribute(const StKey& inKey) override
    {
        Slot* slot = _Find(inKey);
        if (slot == nullptr)
            return;
        // The length byte adds 1 to the text length. It must be read before the erase below
        // removes it; the uint8_t cast keeps lengths above 127 from turning negative.
        const size_t keyBytes = size_t(uint8_t(fKeys[slot->keyOffset])) + 1;
        fKeys.erase(slot->keyOffset, keyBytes);
        fStore.erase(slot->valueOffset, slot->valueBytes);
        for (Slot* later = slot + 1; later != fSlots.data() + fSlots.size(); ++later) {
            later->keyOffset -= uint32_t(keyBytes);
            later->valueOffset -= slot->valueBytes;
        }
        // The slot goes last, because the loop above still reads its valueBytes and walks on from
        // its position.
        fSlots.erase(fSlots.begin() + (slot - fSlots.data()));
    }

    // The child comes from the same pool, so its pointer stays good while the writer is open. Once
    // the writer is gone, the next one on this thread may reset and reuse the element.
    VDescriptionWriter* AddElement(const StKey& inKey) override
    {
        if (inKey.GetKeyLength() > 255)
            return nullptr;
        try {
            StreamWriterElement* child = fPool->NewElement();
            _List(inKey).children.push_back(child);
            return child;
        } catch (...) {
            fPool->failed = true;
            return nullptr;
        }
    }

    // Serialises the bag at once and keeps the bytes as a raw child, which Write later copies
    // unchanged. Later changes to inBag therefore have no effect. The raw child is not handed out,
    // so nothing can set attributes on it.
    bool AddBag(const StKey& inKey, const VValueBag& inBag) override
    {
        if (inKey.GetKeyLength() > 255)
            return false;
        try {
            std::vector<uint8_t> bytes;
            if (!inBag.WriteToBytes(bytes))
                return false;
            StreamWriterElement* child = fPool->NewElement();
            child->fIsRaw = true;
            child->fRaw.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            _List(inKey).children.push_back(child);
        } catch (...) {
            fPool->failed = true;
            return false;
        }
        return true;
    }

    // Appends this element and, depth first, its children. An element with one 2-letter key, a
    // 4-byte value and no children takes 30 bytes: tag 4, count 4, key length 4, keys 3, flag 1,
    // units 4, store 6, list count 4.
    void Write(std::vector<uint8_t>& ioBytes) const
    {
        if (fIsRaw) {
            ioBytes.insert(ioBytes.end(), fRaw.begin(), fRaw.end());
            return;
        }
        _Put32(ioBytes, kDescriptionBagTag);
        _Put32(ioBytes, uint32_t(fSlots.size()));
        _Put32(ioBytes, uint32_t(fKeys.size()));
        ioBytes.insert(ioBytes.end(), fKeys.begin(), fKeys.end());
        ioBytes.push_back(0);   // no hash map
        // The store is counted in 16-bit units, so 12 bytes are written as 6. Padding every value
        // keeps this division exact.
        _Put32(ioBytes, uint32_t(fStore.size() / 2));
        ioBytes.insert(ioBytes.end(), fStore.begin(), fStore.end());
        _Put32(ioBytes, uint32_t(fListsUsed));
        // Entries from fListsUsed on are leftovers of earlier descriptions and must not be
        // written.
        for (size_t i = 0; i < fListsUsed; ++i) {
            const List& list = fLists[i];
            // One byte is enough, since AddElement and AddBag turn away names longer than 255
            // bytes.
            ioBytes.push_back(uint8_t(list.name.size()));
            ioBytes.insert(ioBytes.end(), list.name.begin(), list.name.end());
            _Put32(ioBytes, uint32_t(list.children.size()));
            for (const StreamWriterElement* child : list.children)
                child->Write(ioBytes);
        }
    }

private:
    struct Slot {
        uint32_t keyOffset;
        uint32_t valueOffset;
        uint32_t valueBytes;   // with the padding to whole 16-bit units
    };
    struct List {
        std::string name;
        std::vector<StreamWriterElement*> children;
    };

    // A linear scan. The returned pointer is good only until fSlots changes, and callers also use
    // it to reach the slots that follow.
    Slot* _Find(const StKey& inKey)
    {
        for (Slot& slot : fSlots) {
            const auto* key = reinterpret_cast<const uint8_t*>(fKeys.data()) + slot.keyOffset;
            if (desc_SameKey(key + 1, key[0], inKey))
                return &slot;
        }
        return nullptr;
    }

    // Finds the list for a name or opens one at the end, so lists keep the order in which their
    // names first appeared. A later call that opens a list may move them all, so the reference is
    // for immediate use.
    List& _List(const StKey& inKey)
    {
        for (size_t i = 0; i < fListsUsed; ++i)
            if (desc_SameKey(reinterpret_cast<const uint8_t*>(fLists[i].name.data()), fLists[i].name.size(), inKey))
                return fLists[i];
        if (fListsUsed == fLists.size())
            fLists.emplace_back();
        List& list = fLists[fListsUsed];
        list.name.assign(inKey.GetKeyUTF8(), inKey.GetKeyLength());
        list.children.clear();
        // Counted only after the name is stored, so an exception in the assignment leaves no
        // half-made list in use.
        ++fListsUsed;
        return list;
    }

    // The kind unit, then the value's memory form, as the dictionary packs it.
    static void _Pack(char* ioPacked, const VValueSingle& inValue, size_t inSpace)
    {
        const auto kind = uint16_t(inValue.GetValueKind());
        // Copied bytewise, since ioPacked points into a character buffer with no promised
        // alignment for a 16-bit write.
        std::memcpy(ioPacked, &kind, 2);
        if (inSpace > 0)
            inValue.WriteToPtr(ioPacked + 2, false, VSize(inSpace));
    }

    // Writes the integer in the machine's own byte order. A reader on a machine of the other order
    // has to be told through Parse's inSwapped.
    static void _Put32(std::vector<uint8_t>& ioBytes, uint32_t inValue)
    {
        uint8_t bytes[4];
        std::memcpy(bytes, &inValue, 4);
        ioBytes.insert(ioBytes.end(), bytes, bytes + 4);
    }

    StreamWriterPool* fPool;
    std::string fKeys;
    std::string fStore;
    std::vector<Slot> fSlots;
    std::vector<List> fLists;
    size_t fListsUsed = 0;
    std::string fRaw;   // a copied bag: its stream bytes
    bool fIsRaw = false;
};

// Hands out the next free element, making one only when all are in use. Reset happens here and not
// on release, so an idle pool still holds its old contents until they are reused.
description_impl::StreamWriterElement* description_impl::StreamWriterPool::NewElement()
{
    if (used == elements.size())
        elements.push_back(std::make_unique<StreamWriterElement>(this));
    StreamWriterElement* element = elements[used++].get();
    element->Reset();
    return element;
}

namespace {

// One pool per thread needs no locking. A writer that borrows it keeps a bare pointer, so it must
// not outlive the thread that made it.
thread_local std::unique_ptr<description_impl::StreamWriterPool> tDescriptionPool;

}   // namespace

VBagStreamDescriptionWriter::VBagStreamDescriptionWriter() : fPool(nullptr), fOwnsPool(false)
{
    // A writer made while another one of this thread is open gets its own pool.
    if (!tDescriptionPool)
        tDescriptionPool = std::make_unique<StreamWriterPool>();
    if (tDescriptionPool->busy) {
        fPool = new StreamWriterPool();
        fOwnsPool = true;
    } else {
        fPool = tDescriptionPool.get();
    }
    fPool->busy = true;
    fPool->used = 0;
    fPool->failed = false;
    // With used at 0 this resets and takes element 0, which is the root that Root and Finish
    // expect.
    fPool->NewElement();
}

// Releasing the borrowed pool only marks it free, so its buffers serve the next writer. A pool
// made for a nested writer is deleted with all its elements.
VBagStreamDescriptionWriter::~VBagStreamDescriptionWriter()
{
    fPool->busy = false;
    fPool->used = 0;
    if (fOwnsPool)
        delete fPool;
}

VDescriptionWriter& VBagStreamDescriptionWriter::Root() { return *fPool->elements.front(); }

// Success or not, the old contents of outBytes are dropped; on failure it is left empty. Writing
// does not change the elements, so the description can be extended and finished again.
bool VBagStreamDescriptionWriter::Finish(std::vector<uint8_t>& outBytes)
{
    outBytes.clear();
    if (fPool->failed)
        return false;
    try {
        fPool->elements.front()->Write(outBytes);
    } catch (...) {
        outBytes.clear();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Bag stream: reading

namespace {

// Marks the end of a chain and the failure of ReadElement. It shares its range with real element
// and list numbers, so a number must never reach it.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Points into the caller's buffer and owns nothing. The value begins with its kind unit, and
// valueBytes counts that unit and any padding.
struct ReadSlot {
    const uint8_t* key;
    const uint8_t* value;
    uint32_t keyLength;
    uint32_t valueBytes;   // up to the next value, or the end of the store
};

// Children are linked from firstChild through each element's fNextSibling, and the lists of one
// element through nextList. Links are needed because reading is depth first: a child's own
// descendants and lists land in the shared vectors before its next sibling does.
struct ReadList {
    const uint8_t* name;
    uint32_t nameLength;
    uint32_t count;
    uint32_t firstChild;
    uint32_t nextList;
};

}   // namespace

// An element is a view on the index. Its slots are one unbroken run from fFirstSlot, because
// ReadElement adds them all before it reads any child.
class description_impl::StreamReaderElement final : public VDescriptionReader {
public:
    StreamReaderElement(const StreamReaderIndex* inIndex, uint32_t inFirstSlot, uint32_t inSlotCount)
        : fIndex(inIndex), fFirstSlot(inFirstSlot), fSlotCount(inSlotCount)
    {}

    bool GetAttribute(const StKey& inKey, VValueSingle& ioValue) const override;
    bool AttributeExists(const StKey& inKey) const override { return _Find(inKey) != nullptr; }
    bool GetAttributeKind(const StKey& inKey, ValueKind& outKind) const override
    {
        const ReadSlot* slot = _Find(inKey);
        if (slot == nullptr)
            return false;
        outKind = VPackedValue_VValueSingle::GetKind(slot->value);
        return true;
    }
    VIndex GetAttributesCount() const override { return VIndex(fSlotCount); }
    VIndex GetElementsCount(const StKey& inKey) const override;
    const VDescriptionReader* GetNthElement(const StKey& inKey, VIndex inN) const override;
    VValueBag* CloneBag() const override;

    const StreamReaderIndex* fIndex;
    uint32_t fFirstSlot;
    uint32_t fSlotCount;
    uint32_t fFirstList = kNone;
    uint32_t fLastList = kNone;
    uint32_t fNextSibling = kNone;

private:
    const ReadSlot* _Find(const StKey& inKey) const;
    bool _Fill(VValueBag& ioBag) const;
};

// The index of a whole stream in three flat vectors. Entries refer to one another by number, since
// the vectors move their contents as they grow. Each element also points back to this object, so
// it must stay at one address.
struct description_impl::StreamReaderIndex {
    uint8_t* bytes = nullptr;
    size_t size = 0;
    bool swapped = false;
    std::vector<StreamReaderElement> elements;
    std::vector<ReadSlot> slots;
    std::vector<ReadList> lists;

    // Reads one element at ioPos; its number, or kNone when the bytes are wrong.
    uint32_t ReadElement(size_t& ioPos, int inDepth);

private:
    bool _Get32(size_t& ioPos, uint32_t& outValue) const
    {
        // ioPos never passes size, so the subtraction cannot wrap. When fewer than 4 bytes remain,
        // the position is left unchanged.
        if (size - ioPos < 4)
            return false;
        std::memcpy(&outValue, bytes + ioPos, 4);
        if (swapped)
            outValue = __builtin_bswap32(outValue);
        ioPos += 4;
        return true;
    }
};

// Checks and indexes one element, then calls itself for its children. A failure leaves partial
// entries behind, which Parse deals with by emptying the element list.
uint32_t description_impl::StreamReaderIndex::ReadElement(size_t& ioPos, int inDepth)
{
    // The depth comes from the bytes, so without this limit deeply nested input could exhaust the
    // stack.
    if (inDepth > VValueBag::kMaxReadDepth)
        return kNone;
    // Streams written before the tag begin with the attribute count.
    size_t pos = ioPos;
    uint32_t tag = 0;
    // The tag is read through a copy of the position. Without a tag ioPos stays put, and the same
    // 4 bytes are read again below as the count.
    if (_Get32(pos, tag) && tag == kDescriptionBagTag)
        ioPos = pos;
    uint32_t count = 0;
    uint32_t keysLength = 0;
    if (!_Get32(ioPos, count) || !_Get32(ioPos, keysLength))
        return kNone;
    // Every key takes at least its length byte, so there cannot be more keys than key bytes. This
    // also limits how many slots the loop below can add.
    if (count > keysLength || keysLength > size - ioPos)
        return kNone;
    const uint8_t* keys = bytes + ioPos;
    const auto firstSlot = uint32_t(slots.size());
    size_t offset = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // Both the length byte and the text must lie within the key block. For one 2-letter key
        // keysLength is 3: 0 + 1 + 2 fits, and the next offset is 3, which the check after the
        // loop requires to match exactly.
        if (offset >= keysLength || offset + 1 + keys[offset] > keysLength)
            return kNone;
        slots.push_back(ReadSlot{keys + offset + 1, nullptr, keys[offset], 0});
        offset += size_t(keys[offset]) + 1;
    }
    if (offset != keysLength)
        return kNone;
    ioPos += keysLength;
    if (ioPos >= size)
        return kNone;
    const uint8_t flag = bytes[ioPos++];
    // A stored hash map is checked and skipped, since _Find scans the slots instead. The stream
    // writer here always puts 0.
    if (flag == 1) {
        uint32_t buckets = 0;
        uint32_t used = 0;
        if (!_Get32(ioPos, buckets) || !_Get32(ioPos, used))
            return kNone;
        // The multiplications use size_t so that they do not wrap at 32 bits where size_t is
        // wider. With 3 attributes at most 3 * 4 + 16 = 28 buckets are accepted.
        if (buckets == 0 || buckets > size_t(count) * 4 + 16 || used > count || size_t(buckets) * 4 > size - ioPos)
            return kNone;
        for (uint32_t b = 0; b < buckets; ++b) {
            uint32_t bucket = 0;
            (void)_Get32(ioPos, bucket);
            if (bucket != _VHashKeyMap::tag_empty && bucket >= count)
                return kNone;
        }
    } else if (flag != 0) {
        return kNone;
    }
    uint32_t units = 0;
    if (!_Get32(ioPos, units) || size_t(units) * 2 > size - ioPos)
        return kNone;
    uint8_t* store = bytes + ioPos;
    const size_t storeBytes = size_t(units) * 2;
    ioPos += storeBytes;
    size_t at = 0;
    // The store carries no offsets, so each value's size must be worked out to find the next one.
    // Both storeBytes and at are even, so a size that fits still fits after padding and remaining
    // cannot wrap.
    for (uint32_t i = 0; i < count; ++i) {
        const size_t remaining = storeBytes - at;
        if (remaining < 2)
            return kNone;
        uint8_t* p = store + at;
        // The value is swapped in place before its kind is read. The caller's buffer then holds
        // native values among counts still in the other order, so the same buffer cannot be parsed
        // a second time as swapped.
        if (swapped)
            VPackedValue_VValueSingle::ByteSwap(p, remaining, false);
        const ValueKind kind = VPackedValue_VValueSingle::GetKind(p);
        if (VValueInfo::Get(kind) == nullptr)
            return kNone;   // a kind nobody can read: the bytes after it cannot be placed
        const size_t allocated = VPackedValue_VValueSingle::GetAllocatedBytes(p, remaining);
        if (allocated < 2 || allocated > remaining || (kind != VK_EMPTY && allocated == 2))
            return kNone;
        slots[firstSlot + i].value = p;
        // A value's extent is known once the next one is placed: with values at 0 and 6 the first
        // gets 6 bytes. The last one, set after the loop, runs to the end of the store.
        if (i > 0)
            slots[firstSlot + i - 1].valueBytes = uint32_t(p - slots[firstSlot + i - 1].value);
        at += desc_Padded(allocated);
    }
    if (count > 0)
        slots[firstSlot + count - 1].valueBytes = uint32_t(store + storeBytes - slots[firstSlot + count - 1].value);

    // The number is taken before any child is read, so the root is always 0. From here on the
    // element is reached as elements[self], because reading children can move the vector and break
    // a reference.
    const auto self = uint32_t(elements.size());
    elements.emplace_back(this, firstSlot, count);
    uint32_t lists = 0;
    if (!_Get32(ioPos, lists))
        return kNone;
    // Counts are not trusted: each child must be there in the bytes.
    for (uint32_t l = 0; l < lists; ++l) {
        if (ioPos >= size)
            return kNone;
        const uint8_t nameLength = bytes[ioPos++];
        if (nameLength > size - ioPos)
            return kNone;
        const uint8_t* name = bytes + ioPos;
        ioPos += nameLength;
        uint32_t children = 0;
        if (!_Get32(ioPos, children))
            return kNone;
        // The member is written as this->lists because the local count of the same name hides it.
        const auto list = uint32_t(this->lists.size());
        this->lists.push_back(ReadList{name, nameLength, 0, kNone, kNone});
        if (elements[self].fLastList == kNone)
            elements[self].fFirstList = list;
        else
            this->lists[elements[self].fLastList].nextList = list;
        elements[self].fLastList = list;
        uint32_t previous = kNone;
        // Even an untagged, empty element takes 17 bytes (4 + 4 + 1 + 4 + 4), so an inflated count
        // soon runs out of bytes instead of filling the index.
        for (uint32_t c = 0; c < children; ++c) {
            const uint32_t child = ReadElement(ioPos, inDepth + 1);
            if (child == kNone)
                return kNone;
            if (previous == kNone)
                this->lists[list].firstChild = child;
            else
                elements[previous].fNextSibling = child;
            previous = child;
            ++this->lists[list].count;
        }
    }
    return self;
}

const ReadSlot* description_impl::StreamReaderElement::_Find(const StKey& inKey) const
{
    const ReadSlot* slot = fIndex->slots.data() + fFirstSlot;
    for (const ReadSlot* end = slot + fSlotCount; slot != end; ++slot)
        if (desc_SameKey(slot->key, slot->keyLength, inKey))
            return slot;
    return nullptr;
}

bool description_impl::StreamReaderElement::GetAttribute(const StKey& inKey, VValueSingle& ioValue) const
{
    const ReadSlot* slot = _Find(inKey);
    if (slot == nullptr)
        return false;
    const ValueKind kind = VPackedValue_VValueSingle::GetKind(slot->value);
    // When the kinds agree, the caller's object loads straight from the bytes behind the kind
    // unit. Otherwise a temporary value of the stored kind is built and converts itself into
    // ioValue.
    if (ioValue.GetValueKind() == kind) {
        if (slot->valueBytes > 2)
            ioValue.LoadFromPtr(slot->value + 2, false, slot->valueBytes - 2);
        return true;
    }
    std::unique_ptr<VValueSingle> live(VPackedValue_VValueSingle::CreateValue(slot->value, slot->valueBytes));
    if (live)
        live->GetValue(ioValue);
    return true;
}

// Adds up all lists of the name, because a stream may hold more than one with the same name.
VIndex description_impl::StreamReaderElement::GetElementsCount(const StKey& inKey) const
{
    VIndex count = 0;
    for (uint32_t l = fFirstList; l != kNone; l = fIndex->lists[l].nextList)
        if (desc_SameKey(fIndex->lists[l].name, fIndex->lists[l].nameLength, inKey))
            count += VIndex(fIndex->lists[l].count);
    return count;
}

// Counts from 1 across all lists of the name. With lists of 2 and 3 children, position 4 skips the
// first list, becomes 2, and one sibling step reaches the second list's second child. The pointer
// is good until the next Parse.
const VDescriptionReader* description_impl::StreamReaderElement::GetNthElement(const StKey& inKey, VIndex inN) const
{
    if (inN < 1)
        return nullptr;
    auto n = uint32_t(inN);
    for (uint32_t l = fFirstList; l != kNone; l = fIndex->lists[l].nextList) {
        const ReadList& list = fIndex->lists[l];
        if (!desc_SameKey(list.name, list.nameLength, inKey))
            continue;
        if (n > list.count) {
            n -= list.count;
            continue;
        }
        uint32_t child = list.firstChild;
        while (--n > 0)
            child = fIndex->elements[child].fNextSibling;
        return &fIndex->elements[child];
    }
    return nullptr;
}

// Rebuilds the element in an empty bag, attributes first and then children by recursion. False may
// leave the bag partly filled, and CloneBag then discards it.
bool description_impl::StreamReaderElement::_Fill(VValueBag& ioBag) const
{
    const ReadSlot* slot = fIndex->slots.data() + fFirstSlot;
    for (const ReadSlot* end = slot + fSlotCount; slot != end; ++slot) {
        VValueSingle* value = VPackedValue_VValueSingle::CreateValue(slot->value, slot->valueBytes);
        if (value == nullptr ||
            !ioBag.SetAttribute(StKey(reinterpret_cast<const char*>(slot->key), slot->keyLength), value))
            return false;
    }
    for (uint32_t l = fFirstList; l != kNone; l = fIndex->lists[l].nextList) {
        const ReadList& list = fIndex->lists[l];
        const StKey name(reinterpret_cast<const char*>(list.name), list.nameLength);
        // The count ends the loop, not the chain: after the last child c becomes kNone, and the
        // test on i stops before it is used as an index. An empty list never touches firstChild.
        for (uint32_t c = list.firstChild, i = 0; i < list.count; c = fIndex->elements[c].fNextSibling, ++i) {
            auto child = AdoptRef(new (std::nothrow) VValueBag());
            if (!child || !fIndex->elements[c]._Fill(*child) || !ioBag.AddElement(name, child.Get()))
                return false;
        }
    }
    return true;
}

VValueBag* description_impl::StreamReaderElement::CloneBag() const
{
    auto bag = AdoptRef(new (std::nothrow) VValueBag());
    if (!bag || !_Fill(*bag))
        return nullptr;
    // Gives up the local reference without releasing it, so the caller owns the bag and must
    // release it.
    return bag.Forget();
}

VBagStreamDescriptionReader::VBagStreamDescriptionReader() : fIndex(new StreamReaderIndex()) {}

VBagStreamDescriptionReader::~VBagStreamDescriptionReader() { delete fIndex; }

// The index points into ioBytes instead of copying it, so the buffer must stay in place and
// unchanged while the elements are used. A new call invalidates elements handed out earlier.
bool VBagStreamDescriptionReader::Parse(uint8_t* ioBytes, size_t inSize, bool inSwapped)
{
    fIndex->bytes = ioBytes;
    fIndex->size = inSize;
    fIndex->swapped = inSwapped;
    fIndex->elements.clear();
    fIndex->slots.clear();
    fIndex->lists.clear();
    if (ioBytes == nullptr)
        return false;
    size_t pos = 0;
    bool read = false;
    try {
        // The root is the first element added, so success is number 0; kNone and an exception both
        // count as failure.
        read = fIndex->ReadElement(pos, 0) == 0;
    } catch (...) {
        read = false;
    }
    if (!read)
        fIndex->elements.clear();
    return read;
}

// Only valid after Parse has returned true; otherwise the element list is empty and has no front.
const VDescriptionReader& VBagStreamDescriptionReader::Root() const { return fIndex->elements.front(); }

}   // namespace ovak
