// Standard action strings taken apart (see StdActionURL.h).
#include "forms/actions/StdActionURL.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace ovak {

VString StdActionURL::GetActionName(const VString& inURL)
{
    const std::string text = inURL.ToStdString();
    return VString(text.substr(0, text.find('?')).c_str());
}

int32_t StdActionURL::GetActionParams(const VString& inURL, std::map<std::string, VString>& ioParams)
{
    const std::string text = inURL.ToStdString();
    const size_t query = text.find('?');
    if (query == std::string::npos)
        return 0;
    size_t start = query + 1;
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string piece = text.substr(start, end - start);
        const size_t equal = piece.find('=');
        if (equal != std::string::npos)
            ioParams.emplace(piece.substr(0, equal), VString(piece.substr(equal + 1).c_str()));
        start = end + 1;
    }
    return int32_t(ioParams.size());
}

bool StdActionURL::GetValueParameter(const VString& inURL, VString& outValue)
{
    std::map<std::string, VString> params;
    if (GetActionParams(inURL, params) == 0)
        return false;
    for (const char* name : {"value", "index"}) {
        auto it = params.find(name);
        if (it != params.end()) {
            outValue = it->second;
            return true;
        }
    }
    return false;
}

bool StdActionURL::GetValueParameter(const VString& inURL, int& outValue)
{
    VString text;
    if (!GetValueParameter(inURL, text))
        return false;
    const std::string digits = text.ToStdString();
    if (digits.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(digits.c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != 0 || value < INT_MIN || value > INT_MAX)
        return false;
    outValue = int(value);
    return true;
}

}   // namespace ovak
