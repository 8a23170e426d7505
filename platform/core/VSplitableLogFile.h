// A log file that grows in numbered pieces: "<base>_<n>.txt" in a folder,
// written with the C library's buffered output; once the current piece
// reaches its size limit the log moves on to the next number, and only the
// last pieces are kept when a number to keep is set.
// Thread rule: not locked; its owner serialises every call.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/core/VString.h"

namespace ovak {

class VSplitableLogFile {
public:
    VSplitableLogFile(const std::string& inFolder, const std::string& inBaseName, int32_t inNumber);
    ~VSplitableLogFile();
    VSplitableLogFile(const VSplitableLogFile&) = delete;
    VSplitableLogFile& operator=(const VSplitableLogFile&) = delete;

    // Opens the current piece for appending; false when it cannot be.
    [[nodiscard]] bool Open();
    void Close();
    bool IsOpen() const { return fFile != nullptr; }

    void Write(const char* inText, size_t inLength);
    void Write(const std::string& inText) { Write(inText.data(), inText.size()); }
    void Flush();

    // Moves to the next piece when the current one is full; true when it did.
    bool CheckSplit();
    void SetMaxSize(uint64_t inBytes) { fMaxSize = inBytes; }
    // How many pieces stay on disk (0: all of them).
    void SetMaxNumberToKeep(uint32_t inCount) { fMaxToKeep = inCount; }

    int32_t GetNumber() const { return fNumber; }
    // The name of the current piece, without its folder.
    std::string GetCurrentFileName() const { return BuildFileName(fBaseName, fNumber); }
    static std::string BuildFileName(const std::string& inBaseName, int32_t inNumber);

private:
    std::string _PathOf(int32_t inNumber) const;

    std::string fFolder;
    std::string fBaseName;
    int32_t fNumber;
    FILE* fFile = nullptr;
    uint64_t fSize = 0;
    uint64_t fMaxSize = 10u * 1024u * 1024u;
    uint32_t fMaxToKeep = 0;
};

}   // namespace ovak
