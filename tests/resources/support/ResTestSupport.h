// Shared by the pseudo-resource tests: a temporary folder (mkdtemp, never
// HOME), four-character codes, handles made from text, and a process table
// so that change notifications reach numbered listeners without running
// language processes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/mac/MacHandles.h"
#include "resources/CPseudoResManager.h"

namespace ovak::restest {

// Packs the first character into the highest byte, so "FORM" gives 0x464F524D. The parameter is an
// array of five, so a literal that is not four characters long does not compile. Each char goes
// through uint8_t first; otherwise one above 0x7F could sign-extend over the bytes beside it.
constexpr uint32_t Code(const char (&inText)[5])
{
    return (uint32_t(uint8_t(inText[0])) << 24) | (uint32_t(uint8_t(inText[1])) << 16) |
           (uint32_t(uint8_t(inText[2])) << 8) | uint32_t(uint8_t(inText[3]));
}

inline char** MakeHandle(const std::string& inBytes)
{
    char** h = nouvhandle(int32_t(inBytes.size()));
    if (h != nullptr && !inBytes.empty())
        std::memcpy(*h, inBytes.data(), inBytes.size());
    return h;
}

inline std::string HandleText(char** inHandle)
{
    if (inHandle == nullptr)
        return "<null>";
    // Takes the length from the handle rather than from a terminator, so zero bytes inside the
    // data are kept.
    return std::string(*inHandle, *inHandle + GetHandleSize(inHandle));
}

// Process numbers that "exist" for the notifications of a test.
inline std::set<int32_t>& LiveProcesses()
{
    static std::set<int32_t> sLive;
    return sLive;
}
inline bool TestProcessExists(int32_t inProcess) { return LiveProcesses().count(inProcess) != 0; }

class ResTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/resources_test_XXXXXX";
        // mkdtemp replaces the X characters in place, hence the writable buffer; the result points
        // into pattern and has to be copied before pattern goes.
        char* made = ::mkdtemp(pattern.data());
        ASSERT_NE(made, nullptr);
        fDir = made;
        resdetail::SetProcessExistsProc(&TestProcessExists);
    }
    void TearDown() override
    {
        // Runs before the set is cleared, since the set holds the process numbers to clean up
        // after.
        for (int32_t p : LiveProcesses())
            DeinitResMessages(nullptr, p);
        LiveProcesses().clear();
        resdetail::SetProcessExistsProc(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(fDir, ec);
        VErrorContext::Current().Clear();
    }
    std::string Path(const std::string& inName) const { return fDir + "/" + inName; }
    VRefPtr<VFile> File(const std::string& inName) const
    {
        return AdoptRef(new VFile(VFilePath(VString(Path(inName).c_str()))));
    }
    bool Exists(const std::string& inName) const { return std::filesystem::exists(Path(inName)); }

    std::string fDir;
};

}  // namespace ovak::restest
