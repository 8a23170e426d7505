// Binary structures written for the runs of the built executable: a
// structure file with project methods (and database methods) tokenized in
// the harness's language, written by the application's own opening and
// method repository.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace apptest {

struct BinaryMethod {
    std::string fName;   // a project method's name; empty for a database method or a trigger
    bool fShared = false;
    std::string fText;
    int16_t fDatabaseMethod = 0;   // the database method's index (1: on startup)
    bool fTrigger = false;         // the trigger of the table, run when a new record is saved
    bool fInvisible = false;       // a project method left out of the method lists
};

// A resource of the structure's own store, written as it is.
struct BinaryResource {
    uint32_t fType = 0;
    int32_t fID = 0;
    std::vector<uint8_t> fBytes;
};

// Writes inStructure (a ".8ZB" file with one table [T] of one long integer
// field ID) holding the methods, the resources and empty project forms of
// the names inForms, the form at each position of inFormMethods with a form
// method of that text (none for an empty text); the application's
// preferences go under inHome. Fails the test (with ASSERT) on any error:
// call it through ASSERT_NO_FATAL_FAILURE.
void WriteBinaryStructure(const std::filesystem::path& inStructure, const std::filesystem::path& inHome,
                          const std::vector<BinaryMethod>& inMethods,
                          const std::vector<BinaryResource>& inResources = {},
                          const std::vector<std::string>& inForms = {},
                          const std::vector<std::string>& inFormMethods = {});

}   // namespace apptest
