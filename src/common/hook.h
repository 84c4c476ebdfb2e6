#pragma once
#include <cassert>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

// A call from a lower layer into a window above it, which the layer above sets when the add-in wires
// its windows (host/window_hooks.cpp). While nothing is set a call does what its table declares: by
// default nothing, returning an empty value; a table may give another behaviour, to which setting
// nullptr returns. Callers never test a hook first.
template <typename Signature>
class Hook;

template <typename R, typename... Args>
class Hook<R(Args...)> {
public:
    using Function = std::function<R(Args...)>;

    Hook() = default;
    // What a call does while nothing is set.
    template <typename F>
        requires std::is_constructible_v<Function, F> && (!std::is_same_v<std::remove_cvref_t<F>, Hook>)
    explicit Hook(F whenUnset) : unset_(std::move(whenUnset))
    {
    }

    template <typename F>
        requires std::is_constructible_v<Function, F> && (!std::is_same_v<std::remove_cvref_t<F>, Hook>) &&
                 (!std::is_null_pointer_v<std::remove_cvref_t<F>>)
    Hook& operator=(F&& f)
    {
        set_ = std::forward<F>(f);
        return *this;
    }
    Hook& operator=(std::nullptr_t)
    {
        set_ = nullptr;
        return *this;
    }

    R operator()(Args... args) const
    {
        if (set_)
            return set_(std::forward<Args>(args)...);
        if (unset_)
            return unset_(std::forward<Args>(args)...);
        if constexpr (!std::is_void_v<R>)
            return R{};
    }

private:
    Function set_;
    Function unset_;
};

namespace hook_detail {
[[noreturn]] inline void calledUnset(const char* name)
{
    std::fprintf(stderr, "pellorin: %s is called but was never set\n", name);
    assert(!"a required hook was never set");
    throw std::logic_error(std::string(name) + " was never set");
}
}  // namespace hook_detail

// A hook the system cannot work without. A call while it is unset is a wiring fault: it is written
// to stderr, stops a debug build and throws std::logic_error.
template <typename Signature>
class RequiredHook;

template <typename R, typename... Args>
class RequiredHook<R(Args...)> {
public:
    using Function = std::function<R(Args...)>;

    // `name` says which hook it is in the fault's message.
    explicit RequiredHook(const char* name) : name_(name) {}

    template <typename F>
        requires std::is_constructible_v<Function, F> && (!std::is_same_v<std::remove_cvref_t<F>, RequiredHook>) &&
                 (!std::is_null_pointer_v<std::remove_cvref_t<F>>)
    RequiredHook& operator=(F&& f)
    {
        set_ = std::forward<F>(f);
        return *this;
    }
    RequiredHook& operator=(std::nullptr_t)
    {
        set_ = nullptr;
        return *this;
    }

    R operator()(Args... args) const
    {
        if (!set_)
            hook_detail::calledUnset(name_);
        return set_(std::forward<Args>(args)...);
    }

private:
    const char* name_;
    Function set_;
};
