// Drops on the application: posted to the utility process, which runs the
// On Drop database method.
#include "forms/runtime/VApplicationDropEventHandler.h"

#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "forms/runtime/VFormDragDrop.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/events/V8ZUtilityTask.h"
#include "platform/gui/VScrap.h"

using namespace ovak;

// True means the drop was posted, not that the method ran or succeeded.
bool VApplicationDropEventHandler::HandleDropEvent(const VScrap* inScrap)
{
    if (inScrap == nullptr || inScrap->GetKinds().empty() || db_GetHostDatabase() == nullptr)
        return false;
    const int32_t process = LaunchUtilityTask();
    if (process == -1)
        return false;
    // The callback gets these values back in the utility process: action 4, no target and the
    // point (0, 0), as the drop has no position in a form.
    VDragAndDropEvent::ProcessPostEvent(process, kApplicationDropAction, &_Callback, nullptr, VPoint{0, 0}, *inScrap,
                                        0);
    return true;
}

void VApplicationDropEventHandler::_Callback(uint32_t inAction, VFormObject_runtime*, const VPoint& inGlobal,
                                             const VScrap& inScrap, uint32_t)
{
    // The target and the last value are dropped, since the method needs neither.
    _CallDropDatabaseMethod(inGlobal, inScrap, inAction);
}

void VApplicationDropEventHandler::_CallDropDatabaseMethod(const VPoint& inGlobal, const VScrap& inScrap,
                                                           uint32_t inAction)
{
    // Looked up again because this runs later and in another process than the test in
    // HandleDropEvent; the database may have closed in between. Without a database or a language
    // context the drop ends here, before a drag context is installed.
    V8ZDatabase* database = db_GetHostDatabase();
    V8ZTaskConcrete* process = GetCurrent8ZTask();
    VDBLanguageContext* context = process != nullptr ? process->GetLanguageContext() : nullptr;
    if (database == nullptr || context == nullptr)
        return;
    // The method reads the drop's pasteboard through the drag context.
    StDragContextInstaller installer(inGlobal, &inScrap, inAction, nullptr);
    (void)database->ExecuteDatabaseMethod(context, kOnDropDatabaseMethod, 0, nullptr);
}
