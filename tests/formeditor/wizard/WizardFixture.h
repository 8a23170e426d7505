// A binary database of a temporary folder for the form generator's tests:
// three tables (People with a field of every kind, a subtable and a
// relation to Companies; Companies; Blobs, whose only usable field is a
// picture; and Hidden, holding only a BLOB), opened as the host database,
// with the wizard's catalogue installed from the application's resources.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "database/rform.h"
#include "tests/interpreter/support/InterpreterHarness.h"

namespace ovak {
class V8ZDatabase_application;
class V8ZTaskConcrete;
class VDB8ZTableProxy;
class VFormList_resource;
}   // namespace ovak

namespace wizard_test {

constexpr int16_t kPeople = 1, kCompanies = 2, kBlobs = 3, kHidden = 4;

class WizardDatabase : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ovak::VDB8ZTableProxy* Table(int16_t inTable) const;
    ovak::VFormList_resource* FormList(int16_t inTable) const;
    // The stored form record of a form of the table (false when absent).
    bool Record(int16_t inTable, int32_t inFormID, rform& outRecord) const;
    // The stored bytes of a resource (empty when absent).
    std::vector<uint8_t> Resource(uint32_t inType, int32_t inID) const;

    std::filesystem::path fRoot;
    ovak::V8ZDatabase_application* fDatabase = nullptr;
    std::unique_ptr<interp_test::Harness> fProcess;
    ovak::V8ZTaskConcrete* fTask = nullptr;
};

}   // namespace wizard_test
