#pragma once
#include "platform/vb/error.h"

// The number of the VB runtime error a call raises, or 0 when it raises none.
template <typename F>
long raisedError(F&& call)
{
    try {
        call();
    } catch (const vb::RuntimeError& e) {
        return e.number();
    }
    return 0;
}
