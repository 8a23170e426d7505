// The localization-manager suite: the built-in dialogs base and the open
// host database exist and each holds a localization manager. It passes only
// while a database is open.
#include <gtest/gtest.h>

#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"

namespace ovak {

class Localization8ZTests : public testing::Test {
protected:
    void SetUp() override {}
    void TearDown() override {}
};

TEST_F(Localization8ZTests, testNullity)
{
    ASSERT_NE(nullptr, gDatabase_dial8z) << "The database of 8Z should not be NULL";
    ASSERT_NE(nullptr, gDatabase_dial8z->GetLocalizationManager())
        << "The localization manager of 8Z should not be NULL";
    ASSERT_NE(nullptr, gDatabase_application) << "The application database sould not be NULL";
    ASSERT_NE(nullptr, gDatabase_application->GetLocalizationManager())
        << "The localization manager of the application database sould not be NULL";
}

}   // namespace ovak
