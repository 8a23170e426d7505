// The error scope: StThrowError<E> builds an error object when it is
// declared, lets the caller fill its parameters while it lives, and pushes
// it on the current task's error stack exactly once, when the scope ends
// (whatever the exit path).
#pragma once

#include <cassert>
#include <new>
#include <utility>

#include "platform/core/VError.h"

namespace ovak {

template <class E>
class StThrowError {
public:
    // Builds the error with any constructor arguments of E. When memory is
    // out the scope holds nothing and pushes nothing.
    template <class... Args>
    explicit StThrowError(Args&&... inArgs) : fError(new (std::nothrow) E(std::forward<Args>(inArgs)...))
    {}
    StThrowError(const StThrowError&) = delete;
    StThrowError& operator=(const StThrowError&) = delete;
    // Hands the error and the scope's count over to the error stack.
    ~StThrowError() { _PushRetainedError(fError, fWord); }

    // The error being built (null only after an allocation failure).
    E* GetError() const { return fError; }
    E* operator->() const
    {
        assert(fError != nullptr && "error scope without an error object");
        return fError;
    }
    E& operator*() const { return *fError; }
    uint64_t GetWord() const { return fWord; }
    void SetWord(uint64_t inWord) { fWord = inWord; }

private:
    E* fError;
    uint64_t fWord = 0;
};

}   // namespace ovak
