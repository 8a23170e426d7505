// The readers of object keys that every builder shares: data sources and
// their type hints, method IDs, context menus, automatic actions and
// picture paths.
#include <string>

#include "database/V8ZDatabase.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormKeys.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/core/VFile.h"
#include "platform/core/VFileSystem.h"
#include "platform/graphics/VPictureCodec.h"
#include "toolbox/VMemoryBuffer.h"

namespace ovak {

namespace {

struct TypeHint {
    const char* word;
    unsigned char code;
};

constexpr TypeHint kTypeHints[] = {
    {"string", 33}, {"text", 33},     {"number", 1},        {"integer", 9},     {"boolean", 6},
    {"picture", 10}, {"date", 4},     {"time", 11},         {"object", 38},     {"collection", 42},
    {"undefined", 5}, {"arrayText", 34}, {"arrayNumber", 14}, {"arrayDate", 17}, {"arrayTime", 32},
};

bool StartsWith(const std::string& inText, const char* inPrefix)
{
    return inText.compare(0, std::char_traits<char>::length(inPrefix), inPrefix) == 0;
}

}  // namespace

bool VJSONForm::ConvertDataSourceToTypKind(const VString& inWord, unsigned char* outType)
{
    if (outType == nullptr)
        return false;
    for (const TypeHint& hint : kTypeHints)
        if (inWord.EqualToStringRaw(VString(hint.word))) {
            *outType = hint.code;
            return true;
        }
    return false;
}

bool VJSONForm::GetDataSource(const VJSONObject* inJSON, unsigned char inDefaultType, VString& outSource,
                              unsigned char* outType) const
{
    bool found = inJSON != nullptr && inJSON->GetPropertyAsString(VJSONFormKeys::dataSource, outSource);
    if (outType != nullptr) {
        VString word;
        if (inJSON == nullptr || !inJSON->GetPropertyAsString(VJSONFormKeys::dataSourceTypeHint, word) ||
            !ConvertDataSourceToTypKind(word, outType))
            *outType = inDefaultType;
    }
    return found;
}

int32_t VJSONForm::GetMethodID(const VJSONObject* inJSON) const
{
    // Object and form methods are found by the method repository of the
    // running database when the form runs; the record keeps no ID of its own.
    (void)inJSON;
    return 0;
}

bool VJSONForm::GetContextMenu(const VJSONObject* inJSON, bool inDefault)
{
    VJSONValue value;
    if (inJSON == nullptr || !inJSON->GetProperty(VJSONFormKeys::contextMenu, value))
        return inDefault;
    const VString* word = value.GetStringPtr();
    return word != nullptr && word->EqualToStringRaw(VJSONFormKeys::automatic);
}

void VJSONForm::GetAutomaticAction(const VJSONObject* inJSON, const VString& inKey, VString** ioAction) const
{
    if (ioAction == nullptr)
        return;
    if (*ioAction == nullptr)
        *ioAction = new VString;
    if (inJSON == nullptr || !inJSON->GetPropertyAsString(inKey, **ioAction))
        (*ioAction)->Clear();
}

bool VJSONForm::GetPictureProxyURL(const VJSONObject* inJSON, const VString& inKey, VString& outURL)
{
    outURL.Clear();
    VString text;
    if (inJSON == nullptr || !inJSON->GetPropertyAsString(inKey, text))
        return false;
    std::string path = text.ToStdString();
    size_t first = path.find_first_not_of(' ');
    size_t last = path.find_last_not_of(' ');
    path = first == std::string::npos ? std::string() : path.substr(first, last - first + 1);
    if (path.empty())
        return false;
    if (path[0] == '/')
        path = "path:" + path;
    else if (!StartsWith(path, "var:") && !StartsWith(path, "pictlib:"))
        path = "path:/FORM/" + path;
    outURL = VString(path.c_str());
    return true;
}

V8ZPictureProxy* VJSONForm::CreatePictureProxyFromJSON(const VString& inPath, IFolder* inFormFolder,
                                                       V8ZDatabase* inDatabase)
{
    std::string path = inPath.ToStdString();
    if (path.empty())
        return nullptr;
    if (StartsWith(path, "pictlib:")) {
        std::string digits = path.substr(8);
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
    file.Adopt(names->RetainFileInsideRoots(inPath, inFormFolder));
    if (!file || !file->Exists())
        return nullptr;
    VMemoryBuffer<> bytes;
    if (file->GetContent(bytes) != VE_OK || bytes.GetDataSize() == 0)
        return nullptr;
    const uint8_t* data = static_cast<const uint8_t*>(bytes.GetDataPtr());
    const VPictureCodec* codec = VPictureCodecFactory::Get().FindByData(data, size_t(bytes.GetDataSize()));
    VPicture picture;
    if (codec == nullptr || picture.FromPtr(data, bytes.GetDataSize(), codec->GetIdentifier()) != VE_OK)
        return nullptr;
    return new V8ZPictureProxy(picture, &inPath, 0);
}

}  // namespace ovak
