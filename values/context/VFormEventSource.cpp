// The installed source of form event objects (see the header).
#include "values/context/VFormEventSource.h"

#include <atomic>

namespace {
std::atomic<IFormEventSource*> sSource{nullptr};
}

IFormEventSource* SetFormEventSource(IFormEventSource* inSource) { return sSource.exchange(inSource); }

IFormEventSource* GetFormEventSource() { return sSource.load(); }
