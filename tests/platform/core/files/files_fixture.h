// A fresh temporary folder per test (under mkdtemp, never the user's home),
// removed afterwards, with helpers to lay out small trees.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/VError.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VFolder.h"

namespace ovak::testing {

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ovak-files-XXXXXX").string();
        // mkdtemp replaces the X's in the text itself, so it needs a writable buffer, and tmpl
        // holds the real name afterwards.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        // The closing slash makes fRoot a folder path and lets P simply append a relative text.
        fRootText = std::string(tmpl) + "/";
        fRoot = VFilePath(VString(fRootText.c_str()));
        // The error context outlives a single test. Errors left in it would spoil tests that count
        // entries or look at the last one.
        VErrorContext::Current().Clear();
    }
    void TearDown() override
    {
        VFolder root(fRoot);
        (void)root.Delete(true);
        VErrorContext::Current().Clear();
    }
    std::string P(const std::string& inRelative) const { return fRootText + inRelative; }
    VFilePath Path(const std::string& inRelative) const { return VFilePath(VString(P(inRelative).c_str())); }
    void WriteFile(const std::string& inRelative, const std::string& inContent = "x") const
    {
        std::ofstream(P(inRelative), std::ios::binary) << inContent;
    }
    // Makes one level only, so parents must be made first. A failed assertion leaves just this
    // helper, and the calling test runs on.
    void MakeDir(const std::string& inRelative) const { ASSERT_EQ(::mkdir(P(inRelative).c_str(), 0755), 0); }
    static std::string Read(const std::string& inFullPath)
    {
        // A missing file reads as an empty string, the same as an empty file.
        std::ifstream in(inFullPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string fRootText;
    VFilePath fRoot;
};

inline std::string S(const VString& inText) { return inText.ToStdString(); }

}  // namespace ovak::testing
