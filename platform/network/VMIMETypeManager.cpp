#include "platform/network/VMIMETypeManager.h"

#include <algorithm>
#include <cctype>

#include "platform/network/HTTPServerTools.h"

namespace ovak {

namespace {
struct MIMEEntry {
    const char* fExtension;
    const char* fType;
};
const MIMEEntry kTable[] = {
    {"html", "text/html"},          {"htm", "text/html"},           {"shtm", "text/html"},
    {"shtml", "text/html"},         {"css", "text/css"},            {"txt", "text/plain"},
    {"text", "text/plain"},         {"csv", "text/csv"},            {"xml", "text/xml"},
    {"xsl", "text/xml"},            {"js", "application/javascript"}, {"mjs", "application/javascript"},
    {"json", "application/json"},   {"png", "image/png"},           {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},         {"gif", "image/gif"},           {"bmp", "image/bmp"},
    {"ico", "image/x-icon"},        {"svg", "image/svg+xml"},       {"webp", "image/webp"},
    {"tif", "image/tiff"},          {"tiff", "image/tiff"},         {"pdf", "application/pdf"},
    {"zip", "application/zip"},     {"gz", "application/gzip"},     {"tar", "application/x-tar"},
    {"wasm", "application/wasm"},   {"woff", "font/woff"},          {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},            {"otf", "font/otf"},            {"mp3", "audio/mpeg"},
    {"wav", "audio/wav"},           {"ogg", "audio/ogg"},           {"mp4", "video/mp4"},
    {"webm", "video/webm"},         {"mov", "video/quicktime"},     {"wsdl", "application/wsdl+xml"},
    {"rtf", "application/rtf"},     {"doc", "application/msword"},  {"xls", "application/vnd.ms-excel"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"php", "text/html"},           {"md", "text/markdown"},
};
}  // namespace

VMIMETypeManager& VMIMETypeManager::Get()
{
    static VMIMETypeManager sManager;
    return sManager;
}

std::string VMIMETypeManager::FindContentType(const std::string& inExtension) const
{
    std::string ext = inExtension;
    if (!ext.empty() && ext.front() == '.')
        ext.erase(0, 1);
    for (const auto& e : kTable)
        if (HTTPEqualNoCase(e.fExtension, ext))
            return e.fType;
    return "application/octet-stream";
}

std::string VMIMETypeManager::FindContentTypeOfPath(const std::string& inPath) const
{
    size_t slash = inPath.find_last_of('/');
    size_t dot = inPath.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "application/octet-stream";
    return FindContentType(inPath.substr(dot + 1));
}

std::vector<std::string> VMIMETypeManager::FindExtensions(const std::string& inContentType) const
{
    std::vector<std::string> out;
    for (const auto& e : kTable)
        if (HTTPEqualNoCase(e.fType, inContentType))
            out.emplace_back(e.fExtension);
    return out;
}

bool VMIMETypeManager::IsTextType(const std::string& inContentType) const
{
    return HTTPIsCompressibleType(inContentType);
}

bool VMIMETypeManager::IsMimeTypeParsable(const std::string& inContentType) const
{
    std::string type = inContentType.substr(0, inContentType.find(';'));
    for (char& c : type)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    while (!type.empty() && type.back() == ' ')
        type.pop_back();
    return type == "text/html" || type == "application/xhtml+xml";
}

std::string HTTPMediaTypeOfPath(const std::string& inPath)
{
    return VMIMETypeManager::Get().FindContentTypeOfPath(inPath);
}

}  // namespace ovak
