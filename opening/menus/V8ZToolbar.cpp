// The one application toolbar instance.
#include "opening/menus/V8ZToolbar.h"

#include <memory>

namespace ovak {

namespace {
std::unique_ptr<V8ZToolbar>& Instance()
{
    static std::unique_ptr<V8ZToolbar> sToolbar;
    return sToolbar;
}
}   // namespace

V8ZToolbar* V8ZToolbar::Get()
{
    std::unique_ptr<V8ZToolbar>& instance = Instance();
    if (!instance)
        instance = std::make_unique<V8ZToolbar>();
    return instance.get();
}

void V8ZToolbar::Set(V8ZToolbar* inToolbar)
{
    std::unique_ptr<V8ZToolbar>& instance = Instance();
    if (instance.get() != inToolbar)
        instance.reset(inToolbar);
}

}   // namespace ovak
