// Picture references and the kinds of picture URLs.
#include "pictures/V8ZPictureProxy.h"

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

V8ZPictureProxy::V8ZPictureProxy(const ovak::VPicture& inPicture, const ovak::VString* inURL, int)
    : fPicture(inPicture)
{
    if (inURL != nullptr)
        fURL = *inURL;
}

V8ZPictureProxy* V8ZPictureProxy::CreatePictureLibProxy(ovak::V8ZDatabase* inDatabase, int inNumber)
{
    V8ZPictureProxy* proxy = new V8ZPictureProxy();
    proxy->fKind = kKind_PictureLibrary;
    proxy->fURL = ovak::VString("pictlib:");
    proxy->fURL.AppendLong(inNumber);
    proxy->fDatabase = inDatabase;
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
