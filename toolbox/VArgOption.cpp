// Value checks of the command-line options: the boolean words and what
// counts as a valid file or folder path.
#include "toolbox/VArgOption.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace ovak {

namespace Private::CommandLineParser {
const char* const kErrorExpectedBoolean = "expected 0, 1, true or false";
const char* const kErrorExpectedPath = "expected a valid filename or pathname";
}  // namespace Private::CommandLineParser

namespace Extension::CommandLineParser {

bool Argument<bool>::Append(bool& outTarget, const VString& inText)
{
    if (inText.GetLength() == 1) {
        if (inText[0] == '1') {
            outTarget = true;
            return true;
        }
        if (inText[0] == '0') {
            outTarget = false;
            return true;
        }
    }
    if (inText.EqualToString(VString("true"), false)) {
        outTarget = true;
        return true;
    }
    if (inText.EqualToString(VString("false"), false)) {
        outTarget = false;
        return true;
    }
    return false;
}

bool Argument<VFilePath>::Append(VFilePath& outTarget, const VString& inText)
{
    if (inText.IsEmpty() || inText.FindUniChar(0) > 0)
        return false;
    VFilePath path;
    if (inText[0] == '/') {
        path.FromFullPath(inText, FPS_POSIX).Normalize();
    } else {
        std::string cwd(4096, '\0');
        if (::getcwd(cwd.data(), cwd.size()) == nullptr)
            return false;
        cwd.resize(std::char_traits<char>::length(cwd.c_str()));
        if (cwd.empty() || cwd.back() != '/')
            cwd += '/';
        VFilePath base(VString(cwd.c_str()), FPS_POSIX);
        if (!path.FromRelativePath(base, inText, FPS_POSIX))
            return false;
    }
    if (path.IsEmpty())
        return false;
    if (!path.IsFolder()) {
        struct stat info {};
        std::string text = path.GetPath().ToStdString();
        if (::stat(text.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            path.ToFolder();
    }
    outTarget = path;
    return true;
}

}  // namespace Extension::CommandLineParser

}  // namespace ovak
