// Standard action strings taken apart (see StdActionURL.h).
#include "forms/actions/StdActionURL.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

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

namespace ovak {

namespace {

std::vector<std::string> SplitPath(const std::string& inText)
{
    std::vector<std::string> segments;
    size_t start = 0;
    for (;;) {
        const size_t slash = inText.find('/', start);
        segments.push_back(inText.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            return segments;
        start = slash + 1;
    }
}

bool SameName(const std::string& inA, const char* inB)
{
    return VString(inA.c_str()).EqualToString(VString(inB), false);
}

std::string Trim(const std::string& inText)
{
    const size_t first = inText.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    const size_t last = inText.find_last_not_of(" \t");
    return inText.substr(first, last - first + 1);
}

}   // namespace

stCompositeAction::stCompositeAction(const VString& inAction)
{
    const std::string text = inAction.ToStdString();
    const size_t query = text.find('?');
    const std::string path = text.substr(0, query);
    std::vector<std::string> segments = SplitPath(path);
    static const char* const kTargets[] = {"spell", "doc", "paragraph", "image", "section", "header", "footer"};
    size_t first = 0;
    for (int32_t i = 0; i < 7; ++i)
        if (segments.size() > 1 && SameName(segments[0], kTargets[i])) {
            fTarget = ETarget(i);
            first = 1;
            break;
        }
    size_t sideAt = std::string::npos;
    for (size_t i = first; i < segments.size(); ++i) {
        if (SameName(segments[i], "inside") || SameName(segments[i], "outside")) {
            fSide = SameName(segments[i], "inside") ? kSide_Inside : kSide_Outside;
            sideAt = i;
            break;
        }
    }
    // The attribute: the segments without the target, the side and a last
    // "showDialog".
    bool showDialog = segments.size() > 1 && SameName(segments.back(), "showDialog");
    std::string name;
    for (size_t i = first; i < segments.size() - (showDialog ? 1 : 0); ++i) {
        if (i == sideAt)
            continue;
        if (!name.empty())
            name += '/';
        name += segments[i];
    }
    if (query != std::string::npos) {
        const size_t equal = text.find('=', query + 1);
        if (equal != std::string::npos) {
            fHasParameter = true;
            fValue = VString(Trim(text.substr(equal + 1)).c_str());
        }
    }
    if (!fHasParameter && showDialog) {
        fHasParameter = true;
        fValue = VString("?");
    }
    fName = VString(name.c_str());
    if (sideAt != std::string::npos && sideAt + 1 < segments.size())
        fBaseName = VString(segments[sideAt + 1].c_str());
    else if (segments.size() == 2)
        fBaseName = VString(segments[1].c_str());
    else
        fBaseName = VString(path.c_str());
}

}   // namespace ovak
