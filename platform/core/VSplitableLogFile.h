// A log file that grows in numbered pieces: "<base>_<n>.txt" in a folder,
// written with the C library's buffered output; once the current piece
// reaches its size limit the log moves on to the next number, and only the
// last pieces are kept when a number to keep is set (new files take the
// default number, which the database parameters set). A log that may hold
// what a user typed is made readable by its owner only.
// Thread rule: not locked; its owner serialises every call. The default
// number to keep is atomic.
#pragma once

#include <atomic>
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
    uint32_t GetMaxNumberToKeep() const { return fMaxToKeep; }
    // The number to keep that files made from now on start with.
    static void SetDefaultMaxNumberToKeep(uint32_t inCount) { sDefaultMaxToKeep.store(inCount); }
    static uint32_t GetDefaultMaxNumberToKeep() { return sDefaultMaxToKeep.load(); }
    // Pieces created from now on get mode 0600 (and an existing piece that
    // is opened again is set to it).
    void SetOwnerOnly(bool inOwnerOnly) { fOwnerOnly = inOwnerOnly; }
    // Starts again at piece inNumber (closed first).
    void SetNumber(int32_t inNumber)
    {
        Close();
        fNumber = inNumber;
    }

    int32_t GetNumber() const { return fNumber; }
    // The name of the current piece, without its folder.
    std::string GetCurrentFileName() const { return BuildFileName(fBaseName, fNumber); }
    std::string GetCurrentPath() const { return _PathOf(fNumber); }
    static std::string BuildFileName(const std::string& inBaseName, int32_t inNumber);

private:
    std::string _PathOf(int32_t inNumber) const;

    std::string fFolder;
    std::string fBaseName;
    int32_t fNumber;
    FILE* fFile = nullptr;
    uint64_t fSize = 0;
    uint64_t fMaxSize = 10u * 1024u * 1024u;
    uint32_t fMaxToKeep = sDefaultMaxToKeep.load();
    bool fOwnerOnly = false;
    static std::atomic<uint32_t> sDefaultMaxToKeep;
};

}   // namespace ovak
