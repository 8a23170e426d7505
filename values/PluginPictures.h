// The picture objects lent to plug-ins (made by the picture callbacks,
// read from fields, passed as command parameters) that are still alive,
// with the extra bytes a plug-in keeps with each. A picture a plug-in hands
// back is used only when it is one of them, so that a stale or made-up
// pointer is refused instead of followed.
// Thread rule: any task; one lock guards the list.
#pragma once

#include <cstdint>
#include <vector>

namespace ovak {
class VPicture;
}

// Adds a picture (null: nothing) and gives it back.
ovak::VPicture* LendPictureToPlugin(ovak::VPicture* inPicture);
// The picture a plug-in's pointer stands for, or null when it is none of
// the lent pictures.
ovak::VPicture* FindPluginPicture(const void* inPointer);
// Takes a picture off the list (before it is deleted), with its extra
// data; false when it was not on it.
bool ForgetPluginPicture(const void* inPointer);
// The extra data of a lent picture (empty for none), and a new one; false
// when the picture is not lent.
bool GetPluginPictureExtraData(const void* inPointer, std::vector<uint8_t>& outData);
[[nodiscard]] bool SetPluginPictureExtraData(const void* inPointer, std::vector<uint8_t> inData);
