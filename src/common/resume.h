#pragma once
#include <exception>

// A step whose runtime error is passed over; the next step runs.
template <typename Step>
void resume(Step&& step) noexcept
{
    try {
        step();
    } catch (const std::exception&) {
    }
}
