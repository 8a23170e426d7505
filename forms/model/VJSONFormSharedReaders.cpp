// The method ID of a definition's "method" key and the picture references
// of picture paths, shared by the builders.
#include <memory>
#include <string>

#include "database/V8ZDatabase.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormBuild.h"
#include "forms/model/VJSONFormKeys.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/core/VFile.h"
#include "platform/core/VFileSystem.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VPictureCodec.h"
#include "platform/core/VMemoryBuffer.h"
#include "values/VTree.h"

namespace ovak {

namespace {

// Turns picture paths into picture proxies and the "method" key into a method ID. A path that
// begins with "pictlib:" names a numbered picture of the database's library; other paths are
// resolved to a file through the database's file system namespace, read whole and decoded.
// InstallTreeIconSources hands the same route to the tree icons, with PictureOf reducing each
// proxy to a shared picture. Failures along the way end in null, or in 0 for a method ID.
bool StartsWith(const std::string& inText, const char* inPrefix)
{
    return inText.compare(0, std::char_traits<char>::length(inPrefix), inPrefix) == 0;
}

}  // namespace

int32_t VJSONForm::GetMethodID(const VJSONObject* inJSON) const
{
    VString text;
    if (inJSON == nullptr || !jsonform::String(inJSON, VJSONFormKeys::method, text) || text.IsEmpty())
        return 0;
    // The longer overload needs a place for a name; only the ID is used here.
    VString name;
    return GetMethodID(fDatabase, fFolder.Get(), text, name, nullptr);
}

namespace {

// Takes over the caller's reference, so the proxy is released on return. The picture is copied
// into the shared pointer first and outlives it.
std::shared_ptr<const VPicture> PictureOf(V8ZPictureProxy* inProxy)
{
    VRefPtr<V8ZPictureProxy> proxy = AdoptRef(inProxy);
    if (!proxy || proxy->GetPicture().IsPictEmpty())
        return nullptr;
    return std::make_shared<const VPicture>(proxy->GetPicture());
}

}   // namespace

void VJSONForm::InstallTreeIconSources()
{
    VTree::IconSources& sources = VTree::GetIconSources();
    sources.fPictureOfPath = [](const VString& inPath, V8ZDatabase* inDatabase) {
        // Tree icons belong to no form folder, so null is passed for it.
        return PictureOf(CreatePictureProxyFromJSON(inPath, nullptr, inDatabase));
    };
    sources.fLibraryPicture = [](int32_t inNumber, V8ZDatabase* inDatabase) {
        return inDatabase != nullptr ? PictureOf(V8ZPictureProxy::CreatePictureLibProxy(inDatabase, inNumber))
                                     : std::shared_ptr<const VPicture>();
    };
}

V8ZPictureProxy* VJSONForm::CreatePictureProxyFromJSON(const VString& inPath, IFolder* inFormFolder,
                                                       V8ZDatabase* inDatabase)
{
    std::string path = inPath.ToStdString();
    if (path.empty())
        return nullptr;
    if (StartsWith(path, "pictlib:")) {
        std::string digits = path.substr(8);
        // At most nine digits means at most 999999999, which fits 32 bits, so std::stoi below
        // cannot throw. "pictlib:12" gives 12; signs and blanks are refused.
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            return nullptr;
        return V8ZPictureProxy::CreatePictureLibProxy(inDatabase, std::stoi(digits));
    }
    // Only files inside the project's named roots are read.
    VRefPtr<VFileSystemNamespace> names;
    if (inDatabase != nullptr)
        names = VRefPtr<VFileSystemNamespace>(inDatabase->GetFileSystemNamespace());
    if (!names)
        return nullptr;
    VRefPtr<IFile> file;
    // The retained file arrives with a reference of its own, so it is adopted and not retained
    // again.
    file.Adopt(names->RetainFileInsideRoots(inPath, inFormFolder));
    if (!file || !file->Exists())
        return nullptr;
    VMemoryBuffer<> bytes;
    if (file->GetContent(bytes) != VE_OK || bytes.GetDataSize() == 0)
        return nullptr;
    const uint8_t* data = static_cast<const uint8_t*>(bytes.GetDataPtr());
    // The codec is chosen by the bytes of the file; its name extension plays no part.
    const VPictureCodec* codec = VPictureCodecFactory::Get().FindByData(data, size_t(bytes.GetDataSize()));
    VPicture picture;
    if (codec == nullptr || picture.FromPtr(data, bytes.GetDataSize(), codec->GetIdentifier()) != VE_OK)
        return nullptr;
    return new V8ZPictureProxy(picture, &inPath, 0);
}

}  // namespace ovak
