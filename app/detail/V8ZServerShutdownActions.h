// Installs the application's answers to its server's shutdown notices.
#pragma once

namespace ovak {

void app_InstallServerShutdownActions();

}   // namespace ovak
