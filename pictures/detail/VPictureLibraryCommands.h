// The language commands of the picture library: listing it, getting,
// storing and removing its pictures, on the library of the calling code's
// database (the host's for the built-in dialogs and for a component with
// unrestricted access to its host).
#pragma once

namespace ovak {

void InstallPictureLibraryCommands();

}   // namespace ovak
