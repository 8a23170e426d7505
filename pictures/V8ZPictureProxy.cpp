// Picture references, the kinds of picture URLs, and references to picture
// files loaded from a folder of resources or a full path.
#include "pictures/V8ZPictureProxy.h"

#include <cairo.h>

#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "database/V8ZDatabase.h"
#include "pictures/V8ZPictureManager.h"
#include "pictures/VPictureLibrary.h"
#include "platform/core/VFolder.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VPictureData.h"
#include "platform/graphics/VPictureOperations.h"
#include "values/datasources/VDataSources.h"

namespace {

struct Prefix {
    const char* text;
    int kind;
};

// The prefixes of picture URLs, long ones before the one-character forms
// so that ":" never shadows a longer prefix.
constexpr Prefix kPrefixes[] = {
    {"file:", V8ZPictureProxy::kKind_ResourceFile},  {"8Z:", V8ZPictureProxy::kKind_ResourceFile},
    {"path:", V8ZPictureProxy::kKind_Path},          {"var:", V8ZPictureProxy::kKind_Variable},
    {"PICT:", V8ZPictureProxy::kKind_PICTResource},  {"cicn:", V8ZPictureProxy::kKind_CICNResource},
    {"pictlib:", V8ZPictureProxy::kKind_PictureLibrary}, {"#", V8ZPictureProxy::kKind_ResourceFile},
    {"|", V8ZPictureProxy::kKind_ResourceFile},      {"!", V8ZPictureProxy::kKind_Variable},
    {":", V8ZPictureProxy::kKind_PICTResource},      {"*", V8ZPictureProxy::kKind_CICNResource},
    {"?", V8ZPictureProxy::kKind_PictureLibrary},
};

}  // namespace

V8ZPictureProxy::V8ZPictureProxy() = default;

V8ZPictureProxy::V8ZPictureProxy(const ovak::VPicture& inPicture, const ovak::VString* inURL, int)
    : fPicture(inPicture)
{
    if (inURL != nullptr)
        fURL = *inURL;
}

V8ZPictureProxy::V8ZPictureProxy(const V8ZPictureProxy& inOther)
    : ovak::VObject(inOther), ovak::IRefCountable(inOther), fKind(inOther.fKind), fPicture(inOther.fPicture),
      fURL(inOther.fURL), fDatabase(inOther.fDatabase), fFile(inOther.fFile), fFileTime(inOther.fFileTime),
      fLibraryID(inOther.fLibraryID), fContext(inOther.fContext), fVariable(inOther.fVariable), fScope(inOther.fScope),
      fVariableStamp(inOther.fVariableStamp), fVariableRead(inOther.fVariableRead), fData(inOther.fData),
      fDecoded(inOther.fDecoded)
{}

V8ZPictureProxy::~V8ZPictureProxy() = default;

V8ZPictureProxy* V8ZPictureProxy::NewOfKind(int inKind, const ovak::VString& inURL, ovak::V8ZDatabase* inDatabase)
{
    auto* proxy = new V8ZPictureProxy();
    proxy->fKind = inKind;
    proxy->fURL = inURL;
    proxy->fDatabase = inDatabase;
    return proxy;
}

V8ZPictureProxy* V8ZPictureProxy::CreateFromPictureURL(ovak::V8ZDatabase* inDatabase, VDBLanguageContext* inContext,
                                                       const ovak::VString& inURL)
{
    short length = 0;
    const int kind = GetProxyKindFromURL(inURL, length);
    if (kind == kKind_Variable) {
        ovak::VString name(inURL);
        (void)RemoveURLTag(name);
        name.TrimeSpaces();
        uint8_t scope = 1;
        if (name.BeginsWith(ovak::VString("<>"), true)) {
            name.Remove(1, 2);
            name.TrimeSpaces();
            scope = 2;
        }
        if (inContext == nullptr || name.IsEmpty())
            return nullptr;
        V8ZPictureProxy* proxy = NewOfKind(kKind_Variable, inURL, inDatabase);
        proxy->fContext = inContext;
        proxy->fVariable = name;
        proxy->fScope = scope;
        (void)proxy->LoadFromVariable();
        return proxy;
    }
    if (kind == kKind_Path) {
        ovak::VString path(inURL);
        (void)RemoveURLTag(path);
        ovak::VFilePath file(path);
        if (!file.IsFile())
            return nullptr;
        V8ZPictureProxy* proxy = NewOfKind(kKind_Path, inURL, inDatabase);
        proxy->fFile = file;
        if (!proxy->LoadFile()) {
            delete proxy;
            return nullptr;
        }
        return proxy;
    }
    if (kind != kKind_ResourceFile || inDatabase == nullptr)
        return nullptr;
    ovak::VFolder* folder = inDatabase->RetainResourcesFolder();
    if (folder == nullptr)
        return nullptr;
    V8ZPictureProxy* proxy = CreateFromResourcesFolder(folder->GetPath(), inURL);
    folder->Release();
    if (proxy != nullptr)
        proxy->fDatabase = inDatabase;
    return proxy;
}

V8ZPictureProxy* V8ZPictureProxy::CreateFromResourcesFolder(const ovak::VFilePath& inFolder, const ovak::VString& inURL)
{
    ovak::VString relative(inURL);
    short length = 0;
    const int kind = GetProxyKindFromURL(relative, length);
    if (kind != 0 && kind != kKind_ResourceFile)
        return nullptr;
    (void)RemoveURLTag(relative);
    if (!inFolder.IsFolder() || relative.IsEmpty() || relative.GetUniChar(1) == '/')
        return nullptr;
    // The file must stay inside the folder, links followed.
    ovak::VFilePath file(inFolder, relative);
    file.Normalize();
    if (!file.IsFile() || !file.IsInside(inFolder, true))
        return nullptr;
    auto* proxy = new V8ZPictureProxy();
    proxy->fKind = kKind_ResourceFile;
    proxy->fURL = inURL;
    if (kind == 0) {
        proxy->fURL = ovak::VString("file:");
        proxy->fURL += inURL;
    }
    proxy->fFile = file;
    if (!proxy->LoadFile()) {
        delete proxy;
        return nullptr;
    }
    return proxy;
}

bool V8ZPictureProxy::LoadFile()
{
    const std::filesystem::path path(fFile.GetPath().ToStdString());
    std::error_code error;
    const auto time = std::filesystem::last_write_time(path, error);
    if (error)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ovak::VPicture picture;
    const std::string extension = path.extension().string();
    if (picture.FromPtr(bytes.data(), bytes.size(), ovak::VString(extension.c_str())) != ovak::VE_OK)
        return false;
    fPicture = picture;
    fFileTime = time;
    fData = nullptr;
    fDecoded = false;
    return true;
}

bool V8ZPictureProxy::CheckTimeStamp() const
{
    if (fKind == kKind_Variable)
        return fVariableRead && VariableStamp() == fVariableStamp;
    if (fFile.IsEmpty())
        return true;
    std::error_code error;
    const auto time = std::filesystem::last_write_time(std::filesystem::path(fFile.GetPath().ToStdString()), error);
    return !error && time == fFileTime;
}

bool V8ZPictureProxy::LoadFromLibrary()
{
    ovak::VRefPtr<ovak::V8ZPictureManager> manager = ovak::AdoptRef(ovak::V8ZPictureManager::RetainManager(fDatabase));
    ovak::VPictureLibrary* library = manager ? manager->GetPictureLibrary() : nullptr;
    ovak::VPicture picture;
    if (library == nullptr || !library->GetPicture(fLibraryID, picture))
        picture.Clear();
    return TakePicture(picture);
}

bool V8ZPictureProxy::TakePicture(const ovak::VPicture& inPicture)
{
    if (inPicture.SharesDataWith(fPicture) || (inPicture.IsPictEmpty() && fPicture.IsPictEmpty()))
        return false;
    fPicture = inPicture;
    fData = nullptr;
    fDecoded = false;
    return true;
}

namespace {

// The variable of a variable reference, looked up by name only.
ovak::VRefPtr<VDataSource> VariableSource(VDBLanguageContext* inContext, uint8_t inScope, const ovak::VString& inName)
{
    return ovak::AdoptRef<VDataSource>(new VDataSource_variable(inContext, inScope, inName, 0));
}

}   // namespace

uint32_t V8ZPictureProxy::VariableStamp() const { return VariableSource(fContext, fScope, fVariable)->GetStamp(); }

bool V8ZPictureProxy::LoadFromVariable()
{
    ovak::VRefPtr<VDataSource> source = VariableSource(fContext, fScope, fVariable);
    const uint32_t stamp = source->GetStamp();
    if (fVariableRead && stamp == fVariableStamp)
        return false;
    fVariableRead = true;
    fVariableStamp = stamp;
    ovak::VPicture picture;
    ovak::VValueSingle* value = nullptr;
    if (source->GetVValue(value) == kDS_OK)
        if (const auto* held = dynamic_cast<const ovak::VPicture*>(value))
            picture = *held;
    delete value;
    return TakePicture(picture);
}

bool V8ZPictureProxy::Synchronize()
{
    if (fKind == kKind_PictureLibrary)
        return LoadFromLibrary();
    if (fKind == kKind_Variable)
        return LoadFromVariable();
    if (fFile.IsEmpty() || CheckTimeStamp())
        return false;
    return LoadFile();
}

ovak::VPictureData* V8ZPictureProxy::GetPictureData() const
{
    if (!fDecoded) {
        fDecoded = true;
        ovak::VRefPtr<ovak::VPictureData> data;
        if (!fPicture.IsPictEmpty() && ovak::VPictureData::CreateFromPicture(fPicture, data) == ovak::VE_OK)
            fData = data;
    }
    return fData.Get();
}

int32_t V8ZPictureProxy::GetWidth() const
{
    const ovak::VPictureData* data = GetPictureData();
    return data != nullptr ? data->GetWidth() : 0;
}

int32_t V8ZPictureProxy::GetHeight() const
{
    const ovak::VPictureData* data = GetPictureData();
    return data != nullptr ? data->GetHeight() : 0;
}

void V8ZPictureProxy::Draw(ovak::VGraphicContext& ioContext, const ovak::VRect& inDest, bool inGrey,
                           const ovak::VRect* inSource) const
{
    const ovak::VPictureData* data = GetPictureData();
    if (data == nullptr || inDest.IsEmpty())
        return;
    cairo_surface_t* surface = data->RetainSurface();
    if (surface == nullptr)
        return;
    if (inGrey) {
        cairo_surface_t* grey = ovak::CreateGreyImage(surface);
        cairo_surface_destroy(surface);
        surface = grey;
        if (surface == nullptr)
            return;
    }
    const ovak::VRect source = inSource != nullptr && !inSource->IsEmpty() ? *inSource : data->GetBounds();
    ioContext.DrawSurface(surface, source, inDest);
    cairo_surface_destroy(surface);
}

V8ZPictureProxy* V8ZPictureProxy::CreatePictureLibProxy(ovak::V8ZDatabase* inDatabase, int inNumber)
{
    V8ZPictureProxy* proxy = new V8ZPictureProxy();
    proxy->fKind = kKind_PictureLibrary;
    proxy->fURL = ovak::VString("pictlib:");
    proxy->fURL.AppendLong(inNumber);
    proxy->fDatabase = inDatabase;
    proxy->fLibraryID = inNumber;
    (void)proxy->LoadFromLibrary();
    return proxy;
}

int V8ZPictureProxy::GetProxyKindFromURL(const ovak::VString& inURL, short& outPrefixLength)
{
    std::string text = inURL.ToStdString();
    for (const Prefix& p : kPrefixes) {
        std::string prefix(p.text);
        if (text.compare(0, prefix.size(), prefix) == 0) {
            outPrefixLength = short(prefix.size());
            return p.kind;
        }
    }
    outPrefixLength = 0;
    return 0;
}

bool V8ZPictureProxy::IsProxyURL(const ovak::VString& inURL)
{
    short length = 0;
    return GetProxyKindFromURL(inURL, length) != 0;
}

bool V8ZPictureProxy::RemoveURLTag(ovak::VString& ioURL)
{
    short length = 0;
    if (GetProxyKindFromURL(ioURL, length) == 0)
        return false;
    ioURL = ovak::VString(ioURL.ToStdString().substr(size_t(length)).c_str());
    return true;
}
