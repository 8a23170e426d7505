// Reading, updating and looking up the data path mapping file. A missing or
// unreadable file counts as an empty mapping; entries without paths never
// match and entries with an unreadable time are ignored by the latest rule.
#include "project/detail/V8ZDataPathMapping.h"

#include <string>

#include "platform/core/VError.h"
#include "platform/core/VTime.h"
#include "platform/core/VMemoryBuffer.h"

namespace ovak {

const VString kLastDataPathMatrixFile("lastDataPath.xml");
const VString kDataPathMappingRootElementKind("DataPathMapping");
const VString kLastValidServerLink("lastServer.xml");

namespace DataPathMapping {
const StPackedDictionaryKey DataPathEntry("DataPathEntry");
const StBagKeyNoDefault<VString, VString> executablePath("executablePath");
const StBagKeyNoDefault<VString, VString> dataFilePath("dataFilePath");
const StBagKeyNoDefault<VString, VString> lastOpened("lastOpened");
}  // namespace DataPathMapping

namespace {

// A stored path is used only as a full path.
bool sv8zReadPath(const VValueBag* inEntry, const StBagKeyNoDefault<VString, VString>& inKey, VFilePath& outPath)
{
    VString text;
    if (!inKey.Get(inEntry, text) || text.IsEmpty() || text[0] != '/')
        return false;
    outPath.FromPosix(text);
    return outPath.IsValid();
}

}  // namespace

VFile* RetainDataPathMappingFile(const VDataPathMappingContext& inContext)
{
    if (!inContext.IsActive())
        return nullptr;
    return new VFile(*inContext.fUserSystemFolder, kLastDataPathMatrixFile);
}

VValueBag* LoadDataPathMapping(const VDataPathMappingContext& inContext)
{
    VRefPtr<VFile> file = AdoptRef(RetainDataPathMappingFile(inContext));
    if (!file || !file->Exists())
        return nullptr;
    VMemoryBuffer<> content;
    if (file->GetContent(content) != VE_OK)
        return nullptr;
    VRefPtr<VValueBag> bag = AdoptRef(new VValueBag);
    VString rootName;
    if (bag->LoadFromXML(content.GetDataPtr(), content.GetDataSize(), &rootName) != VE_OK)
        return nullptr;
    if (!rootName.EqualToStringRaw(kDataPathMappingRootElementKind))
        return nullptr;
    return bag.Forget();
}

bool SaveDataFilePathMapping(const VDataPathMappingContext& inContext, const VFilePath& inExecutable,
                             const VFilePath& inDataFile)
{
    VRefPtr<VFile> file = AdoptRef(RetainDataPathMappingFile(inContext));
    if (!file)
        return false;
    VString now;
    VTime::Now().GetJSONString(now);

    // An unreadable file is replaced by a fresh mapping.
    StErrorMark errorMark;
    VRefPtr<VValueBag> mapping = AdoptRef(LoadDataPathMapping(inContext));
    errorMark.Drop();
    if (!mapping)
        mapping = AdoptRef(new VValueBag);

    VValueBag* entry = nullptr;
    if (VBagArray* entries = mapping->GetElements(DataPathMapping::DataPathEntry)) {
        for (VIndex i = entries->GetCount(); i >= 1 && entry == nullptr; --i) {
            VFilePath path;
            if (sv8zReadPath(entries->GetNth(i), DataPathMapping::executablePath, path) && path == inExecutable)
                entry = entries->GetNth(i);
        }
    }
    VRefPtr<VValueBag> added;
    if (entry == nullptr) {
        added = AdoptRef(new VValueBag);
        entry = added.Get();
    }
    if (!entry->SetString(DataPathMapping::executablePath, inExecutable.GetPath()) ||
        !entry->SetString(DataPathMapping::dataFilePath, inDataFile.GetPath()) ||
        !entry->SetString(DataPathMapping::lastOpened, now))
        return false;
    if (added && !mapping->AddElement(DataPathMapping::DataPathEntry, added.Get()))
        return false;

    std::string xml;
    mapping->DumpXML(xml, kDataPathMappingRootElementKind);
    return file->SetContent(xml.data(), xml.size()) == VE_OK;
}

bool FindDataFileInMapping(const VDataPathMappingContext& inContext, const VFilePath& inExecutable,
                           VFilePath& outDataFile)
{
    outDataFile.Clear();
    StErrorMark errorMark;
    VRefPtr<VValueBag> mapping = AdoptRef(LoadDataPathMapping(inContext));
    errorMark.Drop();
    const VBagArray* entries = mapping ? mapping->GetElements(DataPathMapping::DataPathEntry) : nullptr;
    if (entries == nullptr)
        return false;

    const VValueBag* chosen = nullptr;
    if (inContext.fLookupMode == kDataFileLookup_ByAppPath) {
        for (VIndex i = entries->GetCount(); i >= 1 && chosen == nullptr; --i) {
            VFilePath path;
            if (sv8zReadPath(entries->GetNth(i), DataPathMapping::executablePath, path) && path == inExecutable)
                chosen = entries->GetNth(i);
        }
    } else if (inContext.fLookupMode == kDataFileLookup_ByAppName) {
        // Seen from the end: on equal times the later entry stays chosen.
        int64_t latest = 0;
        for (VIndex i = entries->GetCount(); i >= 1; --i) {
            VString text;
            VTime when;
            if (!DataPathMapping::lastOpened.Get(entries->GetNth(i), text) || !when.FromJSONString(text))
                continue;
            if (chosen == nullptr || when.GetStamp() > latest) {
                chosen = entries->GetNth(i);
                latest = when.GetStamp();
            }
        }
    }
    VFilePath dataFile;
    if (chosen == nullptr || !sv8zReadPath(chosen, DataPathMapping::dataFilePath, dataFile))
        return false;
    if (!VFile(dataFile).Exists())
        return false;
    outDataFile = dataFile;
    return true;
}

}  // namespace ovak
