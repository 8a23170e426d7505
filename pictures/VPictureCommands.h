// The picture commands of the language: reading and writing picture files
// and BLOBs, converting, transforming, combining and comparing pictures,
// thumbnails, the formats a picture or the platform knows, and sounds.
#pragma once

namespace ovak {

// Adds the handlers to the command table (once per process is enough;
// again changes nothing).
void InstallPictureCommands();

}   // namespace ovak
