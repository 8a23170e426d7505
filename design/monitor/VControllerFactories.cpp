// The factories of the monitor data stream: a type code read from the
// stream names the class of the value controller or row that follows.
// A code that no class answers gives null, and the reader stops there:
// records carry no length, so they cannot be skipped.
#include "design/monitor/detail/VObjectController.h"
#include "design/monitor/detail/VValueController.h"
#include "design/monitor/detail/VValueController_Console.h"
#include "design/monitor/detail/VValueController_Database.h"
#include "design/monitor/detail/VValueController_Machine.h"
#include "design/monitor/detail/VValueController_Maintenance.h"
#include "design/monitor/detail/VValueController_Web.h"
#include "design/monitor/detail/VObjectController_Process.h"
#include "design/monitor/detail/VObjectController_User.h"

namespace ovak {

VValueController* VValueController::Factory(EValueControllerType inType)
{
    switch (inType) {
        case 0:
            return new VValueController_LocalTime;
        case 1:
            return new VValueController_ProgressIndicator;
        case 2:
        case 3:
        case 4:
        case 5:
        case 13:
        case 15:
        case 16:
            return new VValueController_MachineInfoProxy(inType);
        case 17:
            return new VValueController_HardDrive;
        case 18:
        case 19:
            return new VValueController_Memory(inType);
        case 20:
            return new VValueController_Processors;
        case 21:
            return new VValueController_Network;
        case 22:
        case 23:
        case 24:
        case 25:
        case 26:
        case 27:
        case 28:
        case 29:
            return new VValueController_ProcessProxy(inType, nullptr);
        case 30:
        case 31:
        case 32:
        case 33:
        case 34:
        case 35:
        case 38:
        case 39:
        case 40:
            return new VValueController_UserProxy(inType, nullptr);
        case 41:
        case 42:
        case 43:
        case 44:
        case 45:
        case 46:
        case 47:
        case 48:
        case 49:
        case 50:
        case 53:
        case 54:
        case 55:
            return new VValueController_DatabaseInfoProxy(inType);
        case 56:
        case 57:
        case 58:
        case 59:
        case 61:
        case 62:
        case 63:
        case 64:
            return new VValueController_SQLInfoProxy(inType);
        case 65:
        case 66:
        case 67:
        case 70:
        case 71:
        case 72:
        case 73:
        case 74:
        case 75:
        case 76:
        case 77:
        case 78:
        case 79:
        case 80:
        case 81:
            return new VValueController_WebServerProxy(inType);
        case 82:
            return new VValueController_WebServicesServerProxy(inType);
        case 83:
        case 84:
        case 85:
            return new VValueController_ConsoleProxy(inType);
        case 86:
        case 87:
        case 88:
        case 89:
        case 90:
        case 91:
        case 92:
        case 93:
        case 94:
        case 95:
        case 96:
        case 97:
        case 98:
            return new VValueController_MaintenanceInfoProxy(inType);
        default:
            return nullptr;
    }
}

VObjectController* VObjectController::Factory(EObjectControllerType inType)
{
    switch (inType) {
        case kObjectType_User:
            return new VObjectController_User;
        case kObjectType_Process:
            return new VObjectController_Process;
        case kObjectType_Console:
            return new VObjectController_Console;
        default:
            return nullptr;
    }
}

}   // namespace ovak
