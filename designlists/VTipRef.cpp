// The stored form of help tip references in the chunks of binary forms,
// read by the run-time reader and the form editor's document and written by
// the editor. Words go through the chunk layer's byte-order rule.
#include "designlists/VTipRef.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/mac/IFFChunks.h"

namespace ovak {

namespace {
// The tip number that says a name follows.
constexpr int16_t kTipRef_Named = -1;
// The first word of a legacy record that carries a tip number.
constexpr int16_t kTipRef_OldNumbered = -2;
const VValueBag::StKey kHelpTipElement("help_tip");
const VValueBag::StKey kHelpTipID("id");
const VValueBag::StKey kHelpTipName("name");
}   // namespace

VTipRef* VTipRef::CreateNamedTipRef(const VString& inName) { return new VTipRef(inName, 0, -1); }

bool VTipRef::AddToBag(VValueBag& ioBag) const
{
    ioBag.RemoveElements(kHelpTipElement);
    VBagDescriptionWriter writer(ioBag);
    return AddToDescription(writer.Root());
}

bool VTipRef::AddToDescription(VDescriptionWriter& ioElement) const
{
    if (IsEmpty())
        return false;
    VDescriptionWriter* element = ioElement.AddElement(kHelpTipElement);
    if (element == nullptr)
        return true;
    if (fNumber == -1)
        (void)element->SetString(kHelpTipName, fName);
    else
        (void)element->SetLong(kHelpTipID, fList != 0 ? 0 : fNumber);
    return true;
}

VTipRef* VTipRef::CreateFromBag(const VValueBag& inBag)
{
    VBagDescriptionReader reader(inBag);
    return CreateFromDescription(reader.Root());
}

VTipRef* VTipRef::CreateFromDescription(const VDescriptionReader& inElement)
{
    const VDescriptionReader* element = inElement.GetUniqueElement(kHelpTipElement);
    if (element == nullptr)
        return nullptr;
    VString name;
    if (element->GetString(kHelpTipName, name))
        return CreateNamedTipRef(name);
    int32_t number = 0;
    (void)element->GetLong(kHelpTipID, number);
    return number == 0 ? nullptr : new VTipRef(VString(), 0, number);
}

VTipRef* VTipRef::CreateFromOldFO8Z(const uint8_t*& ioCursor, const uint8_t* inEnd)
{
    if (ioCursor == nullptr || inEnd == nullptr || inEnd - ioCursor < 2) {
        ioCursor = inEnd;
        return nullptr;
    }
    int16_t first = 0;
    std::memcpy(&first, ioCursor, 2);
    if (first != kTipRef_OldNumbered) {
        ioCursor += 2;
        return nullptr;
    }
    if (inEnd - ioCursor < 6) {
        ioCursor = inEnd;
        return nullptr;
    }
    int16_t number = 0;
    std::memcpy(&number, ioCursor + 2, 2);
    ioCursor += 6;
    return CreateOldTipRef(number);
}

VTipRef* VTipRef::CreateFromIFF(_GroupContext* ioContext, int32_t& outError)
{
    int16_t number = 0;
    outError = IFF_ReadInt16(ioContext, number);
    if (outError != kIFFOkay)
        return nullptr;
    if (number != kTipRef_Named)
        return CreateOldTipRef(number);
    int16_t count = 0;
    if ((outError = IFF_ReadInt16(ioContext, count)) != kIFFOkay)
        return nullptr;
    // The units must lie in the chunk before anything is allocated.
    if (count < 0 || int32_t(count) * 2 > ioContext->Remaining()) {
        outError = kIFFShortChunk;
        return nullptr;
    }
    std::vector<UniChar> units(size_t(count), 0);
    if (count > 0 && (outError = IFFReadWords(ioContext, units.data(), count * 2)) != kIFFOkay)
        return nullptr;
    VString name;
    name.FromUniString(units.data(), VIndex(units.size()));
    return name.IsEmpty() ? nullptr : CreateNamedTipRef(name);
}

int32_t VTipRef::SaveToIFF(_GroupContext* ioContext, const VTipRef* inTip)
{
    int16_t number = 0;
    if (inTip != nullptr && !inTip->fName.IsEmpty())
        number = kTipRef_Named;
    else if (inTip != nullptr && inTip->fList == 0 && inTip->fNumber >= 1 && inTip->fNumber <= INT16_MAX)
        number = int16_t(inTip->fNumber);
    int32_t err = IFFWriteBytes(ioContext, &number, 2);
    if (err != kIFFOkay || number != kTipRef_Named)
        return err;
    // A name longer than a count can say keeps its first 32767 units.
    const int16_t count = int16_t(std::min<VIndex>(inTip->fName.GetLength(), INT16_MAX));
    err = IFFWriteBytes(ioContext, &count, 2);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, inTip->fName.GetCPointer(), int32_t(count) * 2);
    return err;
}

}   // namespace ovak
