// Preference layers: construction, the modified flag, the change signal and
// the XML preferences files of one layer (read whole, written atomically).
// The typed accessors are templates in the header.
#include "toolbox/tasks/VPreferences.h"

#include "platform/core/VError.h"
#include "platform/core/VFile.h"

namespace ovak {

VPreferences::VPreferences(VPreferences* inParent) : fBag(AdoptRef(new VValueBag())), fParent(inParent) {}

VPreferences::~VPreferences() = default;

bool VPreferences::IsModified() const
{
    StLocker lock(&fCriticalSection);
    return fModified;
}

void VPreferences::SetModified(bool inModified)
{
    StLocker lock(&fCriticalSection);
    fModified = inModified;
}

VValueBag* VPreferences::RetainBagCopy() const
{
    StLocker lock(&fCriticalSection);
    return fBag->Clone();
}

void VPreferences::SetBag(const VValueBag& inBag)
{
    VRefPtr<VValueBag> copy = AdoptRef(inBag.Clone());
    StLocker lock(&fCriticalSection);
    fBag = copy;
    fModified = true;
}

void VPreferences::TellPrefsHaveChanged() const
{
    VRefPtr<VPreferences const> self(this);
    fSignalChanged(self);
}

VError VPreferences::LoadFromXML(const void* inUTF8, size_t inLength)
{
    VRefPtr<VValueBag> bag = AdoptRef(new VValueBag());
    if (VError err = bag->LoadFromXML(inUTF8, inLength); err != VE_OK)
        return err;
    StLocker lock(&fCriticalSection);
    fBag = bag;
    fModified = false;
    return VE_OK;
}

void VPreferences::SaveToXML(std::string& outUTF8) const
{
    StLocker lock(&fCriticalSection);
    fBag->DumpXML(outUTF8, VString(kRootElementName));
}

VError VPreferences::LoadFromFile(const VFilePath& inPath)
{
    VFile file(inPath);
    if (!file.Exists())
        return vThrowError(VE_FILE_NOT_FOUND);
    VMemoryBuffer<> content;
    if (VError err = file.GetContent(content); err != VE_OK)
        return err;
    return LoadFromXML(content.GetDataPtr(), content.GetDataSize());
}

VError VPreferences::SaveToFile(const VFilePath& inPath)
{
    // Held across the write so that a value set meanwhile keeps the layer modified.
    StLocker lock(&fCriticalSection);
    std::string text;
    SaveToXML(text);
    VFile file(inPath);
    if (VError err = file.SetContent(text.data(), text.size()); err != VE_OK)
        return err;
    fModified = false;
    return VE_OK;
}

}  // namespace ovak
