// The tags parser over HTTP answers, and what the system puts in the page
// cache for its answers: its style sheets and the pictures of tag pages.
#include <cctype>
#include <filesystem>

#include "interpreter/processes/V8ZTask.h"
#include "project/V8ZProductFolders.h"
#include "platform/core/VChecksum.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VTextConverter.h"
#include "platform/core/VTime.h"
#include "platform/core/VTimeFormats.h"
#include "platform/graphics/VPictureCodec.h"
#include "platform/graphics/VPictureData.h"
#include "platform/network/IHTTPServer.h"
#include "platform/network/VMIMETypeManager.h"
#include "web/V8ZTagsParser.h"
#include "web/VWebMessage.h"
#include "web/VWebServer.h"

namespace fs = std::filesystem;

namespace ovak {

namespace {

// Gives null when there is no host web server or it has no HTTP component; both callers then
// return false.
IHTTPCacheManager* HostCache()
{
    VWebServer* server = GetHostWebServer();
    IHTTPServerComponent* component = server != nullptr ? server->GetHTTPServerComponent() : nullptr;
    return component != nullptr ? component->GetCacheManager() : nullptr;
}

std::string BareType(const std::string& inContentType)
{
    // "text/html; charset=UTF-8" gives "text/html". Without a semicolon find returns npos and the
    // whole text is taken.
    std::string type = inContentType.substr(0, inContentType.find(';'));
    while (!type.empty() && type.back() == ' ')
        type.pop_back();
    return type;
}

}   // namespace

std::string WebCacheEntryKey(const std::string& inCacheKey, const std::string& inURL)
{
    // The host's cache key comes first, so the same URL under two different cache keys has two
    // entries.
    return inCacheKey + "|" + inURL;
}

VError CallV8ZTagsParser(VDBLanguageContext* inContext, IHTTPResponse* ioResponse, const std::string& inPagePath,
                         bool inFullPath, bool inDollarTags)
{
    // A missing response is an error, while a type that is not parsable or a body without text is
    // left as it is and counts as success. Without a language context the tags are not run, but
    // the headers below are still set.
    if (ioResponse == nullptr)
        return MakeError(kCOMPONENT_TOOLBOX, 3);
    const std::string page = inPagePath.empty() ? ioResponse->GetRequest().GetURLPath() : inPagePath;
    const std::string contentType = ioResponse->GetContentType();
    const std::string type = BareType(contentType);
    if (!VMIMETypeManager::Get().IsMimeTypeParsable(type))
        return VE_OK;
    CharSet typeSet = WebCharSetOfContentType(contentType);
    if (typeSet == VTC_UNKNOWN)
        typeSet = VTC_UTF_8;
    const std::string& body = ioResponse->GetBody();
    CharSet set = VTC_UNKNOWN;
    // The character set is chosen in this order: a declaration inside the body, a byte order mark
    // for a set other than the server's default, then the set named by the content type, which is
    // UTF-8 when that names none.
    if (!V8ZTagsParser::GuessFileCharset(body.data(), body.size(), set)) {
        VWebServer* server = GetHostWebServer();
        const CharSet defaultSet = server != nullptr ? CharSet(server->GetSettings().GetDefaultCharSet()) : VTC_UTF_8;
        CharSet bom = VTC_UNKNOWN;
        set = VTextConverters::ParseBOM(body.data(), VSize(body.size()), bom) > 0 && bom != defaultSet ? bom : typeSet;
    }
    const VString text = WebDecodeText(body, set);
    if (text.IsEmpty())
        return VE_OK;
    std::string file;
    if (inFullPath)
        file = page;
    else if (IVirtualHost* host = ioResponse->GetVirtualHost();
             host == nullptr || host->ResolveURLToFilePath(page, file) != VE_OK)
        file.clear();
    VError error = VE_OK;
    if (inContext != nullptr) {
        V8ZTagsParser parser(inContext, file, false, GetCurrent8ZTask());
        parser.SetDollarSyntax(inDollarTags);
        VString output;
        error = parser.Parse(text, output);
        if (error == VE_OK) {
            // The set used to decode the body also encodes the result and is named in the content
            // type, so the three agree. On a parse error the old body and type stay.
            ioResponse->SetBody(WebEncodeText(output, set));
            const char* name = set == VTC_UTF_8 ? "UTF-8" : VTextConverters::GetNameFromCharSet(set);
            ioResponse->SetContentType(type, name != nullptr ? name : "");
        }
    }
    ioResponse->SetStaticResponse(false);
    ioResponse->SetCompression(true, -1, -1);
    // One value serves both headers, so by default Expires equals Last-Modified and the answer is
    // out of date as soon as it is sent. Headers set earlier are kept.
    const std::string now = FormatRFC822(VTime::Now());
    if (!ioResponse->IsHeaderSet(HEADER_EXPIRES))
        ioResponse->SetHeader(HEADER_EXPIRES, now);
    if (!ioResponse->IsHeaderSet(HEADER_LAST_MODIFIED))
        ioResponse->SetHeader(HEADER_LAST_MODIFIED, now);
    // Internet Explorer clients get an entity tag that follows the expiry.
    std::string agent = ioResponse->GetRequest().GetHeaders().GetHeaderValue("User-Agent");
    for (char& c : agent)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (agent.find("MSIE") != std::string::npos && !ioResponse->IsHeaderSetByName("ETag")) {
        // Must come after the Expires header is set above, since the tag is the MD5 of that
        // header's text.
        const std::string expires = ioResponse->GetResponseHeaders().GetHeaderValue("Expires");
        ioResponse->SetHeaderByName(
            "ETag", VChecksumMD5::GetChecksumFromBytesHexa(expires.data(), expires.size()).ToStdString());
    }
    return error;
}

bool PushXSLFileInCache(const std::string& inFileName, const std::string& inCacheKey, const std::string& inWebFolder)
{
    IHTTPCacheManager* cache = HostCache();
    // A slash or ".." in the name is refused, so the name cannot lead out of the folders searched
    // below.
    if (cache == nullptr || inFileName.empty() || inFileName.find('/') != std::string::npos ||
        inFileName.find("..") != std::string::npos)
        return false;
    // The same "/8z/" URL is written by AppendXSLReferenceInXMLString; the two must change
    // together or the reference would miss the cache entry.
    const std::string key = WebCacheEntryKey(inCacheKey, "/8z/" + inFileName);
    if (cache->IsInCache(key))
        return true;
    std::error_code ec;
    // The web folder's own copy wins, then the resources folder, with en.lproj before its root.
    // The error code keeps a missing or unreadable folder from throwing.
    std::string path = (fs::path(inWebFolder) / "8z" / inFileName).string();
    if (inWebFolder.empty() || !fs::is_regular_file(path, ec)) {
        path.clear();
        VFilePath resources;
        if (GetToolboxFolderPath(FourCC("RSRC"), resources)) {
            const fs::path folder = resources.GetPath().ToStdString();
            for (const fs::path& candidate : {folder / "en.lproj" / inFileName, folder / inFileName})
                if (fs::is_regular_file(candidate, ec)) {
                    path = candidate.string();
                    break;
                }
        }
    }
    return !path.empty() && cache->AddFile(key, path);
}

void AppendXSLReferenceInXMLString(std::string& ioXML, const std::string& inFileName)
{
    // Line ends become CR LF.
    std::string normal;
    normal.reserve(ioXML.size() + 64);
    for (size_t i = 0; i < ioXML.size(); ++i) {
        const char c = ioXML[i];
        if (c == '\r') {
            normal += "\r\n";
            // A CR LF pair counts as one line end, so the LF is skipped; without this, "a\r\nb"
            // would get two line ends.
            if (i + 1 < ioXML.size() && ioXML[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            normal += "\r\n";
        } else {
            normal += c;
        }
    }
    const std::string reference = "\r\n<?xml-stylesheet type=\"text/xsl\" href=\"/8z/" + inFileName + "\"?>\r\n";
    const size_t declaration = normal.find("<?xml");
    const size_t end = declaration != std::string::npos ? normal.find("?>", declaration) : std::string::npos;
    // Without a complete declaration the reference goes to the very start. With one it must
    // follow, since XML allows nothing before its declaration.
    if (end == std::string::npos) {
        normal.insert(0, reference);
    } else {
        // At most the size of the text, because "?>" was found there; compare then sees an empty
        // rest and does not throw.
        size_t after = end + 2;
        // The declaration's own line end gives way to the reference's.
        if (normal.compare(after, 2, "\r\n") == 0)
            normal.erase(after, 2);
        normal.insert(after, reference);
    }
    ioXML.swap(normal);
}

bool PushPictureContentInCache(const std::string& inURL, const std::string& inCacheKey, const VPicture* inPicture)
{
    IHTTPCacheManager* cache = HostCache();
    if (inPicture == nullptr || cache == nullptr)
        return false;
    const std::string url = !inURL.empty() && inURL.front() == '/' ? inURL : "/" + inURL;
    const std::string key = WebCacheEntryKey(inCacheKey, url);
    // An existing entry is kept without comparing the pictures, so a caller must use a new URL for
    // a new picture. The tags parser builds one from a fresh UUID.
    if (cache->IsInCache(key))
        return true;
    // An empty picture gets an entry with no bytes and no type; when that is added the call
    // succeeds, so the parser still writes its img tag.
    if (inPicture->IsPictEmpty())
        return cache->AddData(key, std::string(), std::string());
    // Browsers show JPEG, PNG and GIF: those keep their bytes, anything else
    // (or bytes no codec knows) is encoded as JPEG.
    VRefPtr<VPictureData> data;
    if (VPictureData::CreateFromPicture(*inPicture, data) != VE_OK || !data)
        return false;
    const VPictureCodec* codec = data->GetCodec();
    for (const char* type : {"image/jpeg", "image/png", "image/gif"}) {
        if (codec != nullptr && codec->MatchMimeType(VString(type))) {
            VString mime;
            codec->GetNthMimeType(0, mime);
            return cache->AddData(key,
                                  std::string(reinterpret_cast<const char*>(data->GetDataPtr()), data->GetDataSize()),
                                  mime.ToStdString());
        }
    }
    VRefPtr<VPictureData> jpeg;
    if (data->Encode(VString("image/jpeg"), nullptr, jpeg) != VE_OK || !jpeg)
        return false;
    // Stands when the encoded data names no codec; otherwise the codec's first type replaces it.
    VString mime("image/jpeg");
    if (const VPictureCodec* encoder = jpeg->GetCodec())
        encoder->GetNthMimeType(0, mime);
    return cache->AddData(key, std::string(reinterpret_cast<const char*>(jpeg->GetDataPtr()), jpeg->GetDataSize()),
                          mime.ToStdString());
}

}   // namespace ovak
