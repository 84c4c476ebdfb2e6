#pragma once
#include <exception>

// A handler step that fails is skipped and the next one runs.
template <typename Step>
void resume(Step&& step) noexcept
{
    try {
        step();
    } catch (const std::exception&) {
    }
}
