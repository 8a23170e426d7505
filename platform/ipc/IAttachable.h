// IAttachable: the interface of objects that other objects (menus, views,
// windows) can be attached to. It carries no state of its own here.
#pragma once

namespace ovak {

class IAttachable {
public:
    virtual ~IAttachable() = default;
};

}  // namespace ovak
