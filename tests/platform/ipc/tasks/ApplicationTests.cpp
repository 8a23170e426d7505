// Defaults of the toolbox application class.
#include <gtest/gtest.h>

#include "platform/ipc/VApplication.h"
#include "tests/toolbox/ipc/IPCTestSupport.h"

namespace ovak {
namespace {

// Builds an application in the shared task fixture and reads its answers with nothing set on it.
class ApplicationTest : public testing_ipc::TaskTest {};

TEST_F(ApplicationTest, ParentListenerIsItselfAndNoDialogIsLogged)
{
    VApplication app;
    EXPECT_EQ(app.DoGetParentListener(), static_cast<ICommandListener*>(&app));
    EXPECT_FALSE(app.IsDialogLogged(VString("any")));
    // Its messages go to the main task.
    EXPECT_EQ(app.GetMessagingTask(), VTask::GetMain()->GetID());
}

}  // namespace
}  // namespace ovak
