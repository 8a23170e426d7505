// The picture metadata commands, registered with the other picture
// commands (VPictureCommands.cpp).
#pragma once

struct runtime8zLink;

namespace ovak::pictcmds {

// SET PICTURE METADATA: the picture (in and out), then pairs of a name (a
// block, "Metadatas" or "block/key") and a value.
void do_SetPictureMeta(runtime8zLink* inLink);
// GET PICTURE METADATA: the picture, then pairs of a name and a variable.
void do_GetPictureMeta(runtime8zLink* inLink);

}   // namespace ovak::pictcmds
