// Installs the menu manager's side of the custom menus (ICustomMenuItems):
// the items of the current process's menu bar, run against the host
// database.
#pragma once

namespace ovak {

void InstallTreeMenuCustomItems();

}   // namespace ovak
