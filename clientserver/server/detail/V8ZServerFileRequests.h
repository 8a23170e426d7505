// The serving side of the file requests (42, 43, 54–61) and of the plug-ins'
// server files (53, 44, 45): each request names a folder kind, which the
// server resolves to its own folder, and a path inside it. Only the kinds a
// client needs are served (shared folders and their caches for reading; the
// resources and settings folders for writing; the plug-ins' own folders
// beside the database, by plain file name); a path that is absolute, holds
// "." or ".." components or goes through a symbolic link is refused, so
// nothing outside the kind's folder is read or written. Listing a cache kind first brings its cache up to
// date (BuildCacheFile).
// Thread rule: handlers run on their session's thread; cache builds are
// serialised by one lock.
#pragma once

#include <cstdint>
#include <functional>

#include "clientserver/files/detail/VFilesDetail.h"

namespace ovak {

class VFolder;

// Where the server finds its folder of a kind (retained, created when
// asked); by default the folders of the application's database.
using V8ZServerFolderResolver = V8ZFolderResolver;
void clientserver_SetServerFolderResolver(V8ZServerFolderResolver inResolver);
VFolder* clientserver_RetainServerFolder(int32_t inKind, bool inCreate);

// Builds the cache of a shared kind (20, 22, 24, 30, 32, 40) from the
// server's folders. With inTryOnly, false without building when another
// build runs; otherwise true.
bool BuildCacheFile(int32_t inSharedKind, bool inWithEmptyFolders, bool inTryOnly = false);

void server_RegisterFileRequestHandlers();

}   // namespace ovak
