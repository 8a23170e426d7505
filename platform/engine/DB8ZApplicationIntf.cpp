// The engine's slots for the application's callbacks: one application
// interface and one graphics interface per process, swapped atomically so
// that engine threads always read a whole pointer.
#include "platform/engine/DB8ZApplicationIntf.h"

#include <atomic>

namespace ovak {

namespace {
std::atomic<IDB8Z_ApplicationIntf*> sApplicationIntf{nullptr};
std::atomic<IDB8Z_GraphicsIntf*> sGraphicsIntf{nullptr};
}  // namespace

IDB8Z_ApplicationIntf* DB8ZSetApplicationIntf(IDB8Z_ApplicationIntf* inIntf) { return sApplicationIntf.exchange(inIntf); }
IDB8Z_ApplicationIntf* DB8ZGetApplicationIntf() { return sApplicationIntf.load(); }
IDB8Z_GraphicsIntf* DB8ZSetGraphicsIntf(IDB8Z_GraphicsIntf* inIntf) { return sGraphicsIntf.exchange(inIntf); }
IDB8Z_GraphicsIntf* DB8ZGetGraphicsIntf() { return sGraphicsIntf.load(); }

}  // namespace ovak
