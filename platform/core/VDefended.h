// Defended branches: a test for a case that cannot happen but is still
// handled. In debug builds the case stops the program with the condition
// and its place; in release builds the test stays and the caller takes the
// safe answer.
//   if (OVAK_NEVER(inLink == nullptr)) return nullptr;
//   if (OVAK_ALWAYS(kind < kKindCount) && ...)
#pragma once

#include <cstdio>
#include <cstdlib>

namespace ovak::detail {

[[noreturn]] inline void DefendedBranchReached(const char* inCondition, const char* inFile, int inLine)
{
    std::fprintf(stderr, "%s:%d: defended branch reached: %s\n", inFile, inLine, inCondition);
    std::abort();
}

}   // namespace ovak::detail

#ifndef NDEBUG
// True when X holds; in debug builds a false X stops the program.
#define OVAK_ALWAYS(X) ((X) ? true : (::ovak::detail::DefendedBranchReached("not (" #X ")", __FILE__, __LINE__), false))
// True when X holds; in debug builds a true X stops the program.
#define OVAK_NEVER(X) ((X) ? (::ovak::detail::DefendedBranchReached(#X, __FILE__, __LINE__), true) : false)
#else
#define OVAK_ALWAYS(X) (static_cast<bool>(X))
#define OVAK_NEVER(X) (static_cast<bool>(X))
#endif
