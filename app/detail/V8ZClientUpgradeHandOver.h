// Installs what the application does when its client replaces itself: the
// updater tool brought up to date, started on the unpacked client, and the
// quit once it is ready; and the built client's signature that the
// handshake compares with the server's.
#pragma once

namespace ovak {

void app_InstallClientUpgradeHandOver();

}   // namespace ovak
