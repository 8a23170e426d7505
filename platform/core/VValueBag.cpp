// Value bags and their element arrays: attributes, named child lists, paths,
// and the binary stream form (read with depth and size checks). The XML
// form is the XML layer's (platform/xml/VValueBagXML.cpp).
#include "platform/core/VValueBag.h"

#include <cstring>

#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/core/VValues.h"

namespace ovak {

namespace {

// A key over bytes that the caller keeps alive for the call.
inline StPackedDictionaryKey vbag_Key(const std::string& inName)
{
    return StPackedDictionaryKey(inName.data(), inName.size());
}

}  // namespace

// ---------------------------------------------------------------------------
// VValueBag

VValueBag::VValueBag(const VValueBag& inOther) : VObject(inOther), IRefCountable(), fAttributes(inOther.fAttributes)
{
    _CopyElementsFrom(inOther);
}

VValueBag& VValueBag::operator=(const VValueBag& inOther)
{
    if (this == &inOther)
        return *this;
    Destroy();
    fAttributes = inOther.fAttributes;
    _CopyElementsFrom(inOther);
    return *this;
}

VValueBag::~VValueBag() { Destroy(); }

void VValueBag::_CopyElementsFrom(const VValueBag& inOther)
{
    for (const auto& list : inOther.fElements) {
        VBagArray* copy = nullptr;
        try {
            copy = new VBagArray(*list.fArray);
            fElements.push_back({list.fName, copy});
        } catch (...) {
            if (copy != nullptr)
                copy->Release();
            vThrowError(VE_MEMORY_FULL);
            return;
        }
    }
}

void VValueBag::Destroy()
{
    fAttributes.Clear();
    std::vector<ElementList> lists;
    lists.swap(fElements);
    for (auto& list : lists)
        list.fArray->Release();
}

const VValueSingle* VValueBag::GetNthAttribute(VIndex inN, VString* outName) const
{
    return fAttributes.GetNthValue(inN, outName);
}

const VValueSingle* VValueBag::GetAttribute(const StKey& inKey) const { return fAttributes.GetValue(inKey); }

bool VValueBag::SetString(const StKey& inKey, const VString& inValue) { return fAttributes.SetValue(inKey, inValue); }
bool VValueBag::GetString(const StKey& inKey, VString& outValue) const { return fAttributes.GetValue(inKey, outValue); }
bool VValueBag::SetLong(const StKey& inKey, int32_t inValue) { return fAttributes.SetValue(inKey, VLong(inValue)); }
bool VValueBag::SetLong8(const StKey& inKey, int64_t inValue) { return fAttributes.SetValue(inKey, VLong8(inValue)); }
bool VValueBag::SetBool(const StKey& inKey, bool inValue) { return fAttributes.SetValue(inKey, VBoolean(inValue)); }
bool VValueBag::SetReal(const StKey& inKey, double inValue) { return fAttributes.SetValue(inKey, VReal(inValue)); }

bool VValueBag::GetLong(const StKey& inKey, int32_t& outValue) const
{
    VLong v;
    if (!fAttributes.GetValue(inKey, v))
        return false;
    outValue = v.Get();
    return true;
}

bool VValueBag::GetLong8(const StKey& inKey, int64_t& outValue) const
{
    VLong8 v;
    if (!fAttributes.GetValue(inKey, v))
        return false;
    outValue = v.Get();
    return true;
}

bool VValueBag::GetBool(const StKey& inKey, bool& outValue) const
{
    VBoolean v;
    if (!fAttributes.GetValue(inKey, v))
        return false;
    outValue = v.Get();
    return true;
}

bool VValueBag::GetReal(const StKey& inKey, double& outValue) const
{
    VReal v;
    if (!fAttributes.GetValue(inKey, v))
        return false;
    outValue = v.Get();
    return true;
}

VValueBag::ElementList* VValueBag::_FindList(const StKey& inKey) const
{
    for (const auto& list : fElements)
        if (inKey.EqualToBytes(list.fName.data(), list.fName.size()))
            return const_cast<ElementList*>(&list);
    return nullptr;
}

const VBagArray* VValueBag::GetNthElementNames(VIndex inN, VString* outName) const
{
    if (inN < 1 || inN > GetElementNamesCount()) {
        if (outName != nullptr)
            outName->Clear();
        return nullptr;
    }
    const ElementList& list = fElements[size_t(inN - 1)];
    if (outName != nullptr)
        outName->FromUTF8(list.fName.data(), list.fName.size());
    return list.fArray;
}

const VBagArray* VValueBag::GetElements(const StKey& inKey) const
{
    ElementList* list = _FindList(inKey);
    return list == nullptr ? nullptr : list->fArray;
}

VBagArray* VValueBag::GetElements(const StKey& inKey)
{
    ElementList* list = _FindList(inKey);
    return list == nullptr ? nullptr : list->fArray;
}

VValueBag* VValueBag::GetUniqueElement(const StKey& inKey) const
{
    ElementList* list = _FindList(inKey);
    if (list == nullptr || list->fArray->GetCount() != 1)
        return nullptr;
    return list->fArray->GetNth(1);
}

VValueBag* VValueBag::RetainUniqueElement(const StKey& inKey) const
{
    return RetainRefCountable(GetUniqueElement(inKey));
}

VBagArray* VValueBag::RetainElements(const StKey& inKey) const
{
    ElementList* list = _FindList(inKey);
    if (list != nullptr)
        return RetainRefCountable(list->fArray);
    try {
        return new VBagArray();
    } catch (...) {
        vThrowError(VE_MEMORY_FULL);
        return nullptr;
    }
}

bool VValueBag::AddElement(const StKey& inKey, VValueBag* inElement)
{
    if (inElement == nullptr || inKey.GetKeyLength() > 255)
        return false;
    if (ElementList* list = _FindList(inKey))
        return list->fArray->AddTail(inElement);
    VBagArray* array = nullptr;
    try {
        array = new VBagArray();
        if (!array->AddTail(inElement)) {
            array->Release();
            return false;
        }
        fElements.push_back({std::string(inKey.GetKeyUTF8(), inKey.GetKeyLength()), array});
    } catch (...) {
        if (array != nullptr)
            array->Release();
        vThrowError(VE_MEMORY_FULL);
        return false;
    }
    return true;
}

bool VValueBag::SetElements(const StKey& inKey, VBagArray* inElements)
{
    if (inKey.GetKeyLength() > 255)
        return false;
    if (inElements == nullptr || inElements->IsEmpty()) {
        RemoveElements(inKey);
        return true;
    }
    if (ElementList* list = _FindList(inKey)) {
        CopyRefCountable(&list->fArray, inElements);
        return true;
    }
    try {
        fElements.push_back({std::string(inKey.GetKeyUTF8(), inKey.GetKeyLength()), inElements});
    } catch (...) {
        vThrowError(VE_MEMORY_FULL);
        return false;
    }
    inElements->Retain();
    return true;
}

void VValueBag::RemoveElements(const StKey& inKey)
{
    for (auto it = fElements.begin(); it != fElements.end(); ++it) {
        if (inKey.EqualToBytes(it->fName.data(), it->fName.size())) {
            VBagArray* array = it->fArray;
            fElements.erase(it);
            array->Release();
            return;
        }
    }
}

VIndex VValueBag::GetElementsCount(const StKey& inKey) const
{
    const VBagArray* elements = GetElements(inKey);
    return elements != nullptr ? elements->GetCount() : 0;
}

void VValueBag::GetKeysFromUTF8PathNoCopy(const char* inPath, StKeyPath& outKeys)
{
    outKeys.clear();
    if (inPath == nullptr)
        return;
    const char* p = inPath;
    while (*p != 0) {
        const char* start = p;
        while (*p != 0 && *p != '/')
            ++p;
        if (p > start)
            outKeys.emplace_back(start, size_t(p - start));
        if (*p == '/')
            ++p;
    }
}

const VValueBag* VValueBag::GetUniqueElementByPath(const StKeyPath& inPath) const
{
    const VValueBag* bag = this;
    for (const auto& key : inPath) {
        bag = bag->GetUniqueElement(key);
        if (bag == nullptr)
            return nullptr;
    }
    return bag;
}

VValueBag* VValueBag::GetUniqueElementByPath(const StKeyPath& inPath)
{
    return const_cast<VValueBag*>(static_cast<const VValueBag*>(this)->GetUniqueElementByPath(inPath));
}

VValueBag* VValueBag::GetElementByPathAndCreateIfDontExists(const StKeyPath& inPath)
{
    VValueBag* bag = this;
    for (const auto& key : inPath) {
        ElementList* list = bag->_FindList(key);
        if (list != nullptr) {
            if (list->fArray->GetCount() != 1)
                return nullptr;   // ambiguous: which of the children?
            bag = list->fArray->GetNth(1);
            continue;
        }
        VValueBag* child = nullptr;
        try {
            child = new VValueBag();
        } catch (...) {
            vThrowError(VE_MEMORY_FULL);
            return nullptr;
        }
        bool added = bag->AddElement(key, child);
        child->Release();
        if (!added)
            return nullptr;
        bag = child;
    }
    return bag;
}

// ---------------------------------------------------------------------------
// Binary form

namespace {

// Every bag's stream (a child's too) begins with the tag 'VBAG' as a 32-bit
// integer in the stream's byte order. Streams written before the tag
// existed begin with the attribute count, which never equals the tag (it
// would need billions of attributes): those are read from where they start.
constexpr uint32_t kBagStreamTag = 0x56424147;   // 'VBAG'

VError SkipBagStreamTag(VStream* ioStream)
{
    const int64_t start = ioStream->GetPos();
    if (ioStream->GetRemaining() >= 4 && ioStream->GetULong() != kBagStreamTag && ioStream->GetLastError() == VE_OK)
        (void)ioStream->SetPos(start);
    return ioStream->GetLastError();
}

}   // namespace

VError VValueBag::WriteToStream(VStream* ioStream) const
{
    ioStream->Put<uint32_t>(kBagStreamTag);
    if (VError err = fAttributes.WriteToStream(ioStream, false); err != VE_OK)
        return err;
    ioStream->Put<uint32_t>(uint32_t(fElements.size()));
    for (const auto& list : fElements) {
        ioStream->Put<uint8_t>(uint8_t(list.fName.size()));
        if (!list.fName.empty())
            ioStream->PutData(list.fName.data(), list.fName.size());
        ioStream->Put<uint32_t>(uint32_t(list.fArray->GetCount()));
        for (VIndex i = 1; i <= list.fArray->GetCount(); ++i)
            if (VError err = list.fArray->GetNth(i)->WriteToStream(ioStream); err != VE_OK)
                return err;
    }
    return ioStream->GetLastError();
}

bool VValueBag::WriteToBytes(std::vector<uint8_t>& outBytes) const
{
    VPtrStream stream;
    VError err = stream.OpenWriting();
    if (err == VE_OK)
        err = WriteToStream(&stream);
    if (stream.CloseWriting() != VE_OK || err != VE_OK)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(stream.GetDataPtr());
    outBytes.assign(bytes, bytes + stream.GetDataSize());
    return true;
}

bool VValueBag::ReadFromBytes(const void* inData, size_t inSize)
{
    Destroy();
    if (inData == nullptr)
        return false;
    uint32_t tag = 0;
    if (inSize >= 4)
        std::memcpy(&tag, inData, 4);
    VConstPtrStream stream(inData, VSize(inSize));
    stream.SetNeedSwap(tag == __builtin_bswap32(kBagStreamTag));
    const bool read = stream.OpenReading() == VE_OK && ReadFromStream(&stream) == VE_OK;
    (void)stream.CloseReading();
    return read;
}

VError VValueBag::ReadFromStream(VStream* ioStream)
{
    Destroy();
    VError err = VE_OK;
    try {
        err = _ReadFromStream(ioStream, 0);
    } catch (...) {
        err = ioStream->SetError(VE_MEMORY_FULL);
    }
    if (err != VE_OK)
        Destroy();
    return err;
}

VError VValueBag::_ReadFromStream(VStream* ioStream, int inDepth)
{
    if (inDepth > kMaxReadDepth)
        return ioStream->SetError(VE_STREAM_BAD_DATA);
    if (VError err = SkipBagStreamTag(ioStream); err != VE_OK)
        return err;
    if (VError err = fAttributes.ReadFromStream(ioStream); err != VE_OK)
        return err;
    uint32_t lists = ioStream->GetULong();
    if (ioStream->GetLastError() != VE_OK)
        return ioStream->GetLastError();
    // Counts are not trusted: children are made one at a time, and a count
    // larger than the bytes hold ends at the end of the stream.
    for (uint32_t l = 0; l < lists; ++l) {
        uint8_t nameLength = ioStream->GetByte();
        char name[256];
        VSize got = 0;
        if (nameLength > 0)
            ioStream->GetData(name, nameLength, &got);
        uint32_t children = ioStream->GetULong();
        if (ioStream->GetLastError() != VE_OK)
            return ioStream->GetLastError();
        if (got != nameLength)
            return ioStream->SetError(VE_STREAM_BAD_DATA);
        StPackedDictionaryKey key(name, nameLength);
        for (uint32_t c = 0; c < children; ++c) {
            VRefPtr<VValueBag> child = AdoptRef(new VValueBag());
            if (VError err = child->_ReadFromStream(ioStream, inDepth + 1); err != VE_OK)
                return err;
            if (!AddElement(key, child.Get()))
                return ioStream->SetError(VE_MEMORY_FULL);
        }
    }
    return VE_OK;
}


// ---------------------------------------------------------------------------
// VBagArray

VBagArray::VBagArray(const VBagArray& inOther) : VObject(inOther), IRefCountable()
{
    fBags.reserve(inOther.fBags.size());
    for (VValueBag* bag : inOther.fBags)
        fBags.push_back(bag->Clone());
}

VBagArray::~VBagArray() { Destroy(); }

bool VBagArray::AddTail(VValueBag* inBag) { return Insert(inBag, GetCount() + 1); }

bool VBagArray::Insert(VValueBag* inBag, VIndex inPos)
{
    if (inBag == nullptr || inPos < 1 || inPos > GetCount() + 1)
        return false;
    try {
        fBags.insert(fBags.begin() + (inPos - 1), inBag);
    } catch (...) {
        vThrowError(VE_MEMORY_FULL);
        return false;
    }
    inBag->Retain();
    return true;
}

bool VBagArray::SetNth(VValueBag* inBag, VIndex inN)
{
    if (inBag == nullptr || inN < 1 || inN > GetCount())
        return false;
    CopyRefCountable(&fBags[size_t(inN - 1)], inBag);
    return true;
}

void VBagArray::DeleteNth(VIndex inN)
{
    if (inN < 1 || inN > GetCount())
        return;
    VValueBag* bag = fBags[size_t(inN - 1)];
    fBags.erase(fBags.begin() + (inN - 1));
    bag->Release();
}

void VBagArray::Destroy()
{
    std::vector<VValueBag*> bags;
    bags.swap(fBags);
    for (VValueBag* bag : bags)
        bag->Release();
}

VIndex VBagArray::Find(const VValueBag* inBag) const
{
    for (size_t i = 0; i < fBags.size(); ++i)
        if (fBags[i] == inBag)
            return VIndex(i + 1);
    return -1;
}

}  // namespace ovak
