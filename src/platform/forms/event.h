#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace forms {

// A VB event: handlers connect in the form's constructor; raising calls them in order, at once,
// nested in the caller. Arguments passed by reference (KeyAscii, Cancel) can be changed by a handler.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    void connect(Handler handler) { handlers_.push_back(std::move(handler)); }

    template <class Object>
    void connect(Object* object, void (Object::*member)(Args...))
    {
        handlers_.push_back([object, member](Args... args) { (object->*member)(std::forward<Args>(args)...); });
    }

    template <class Object>
    void connect(Object* object, void (Object::*member)())
        requires(sizeof...(Args) > 0)
    {
        handlers_.push_back([object, member](Args...) { (object->*member)(); });
    }

    void disconnectAll() { handlers_.clear(); }
    bool connected() const { return !handlers_.empty(); }

    // A copy is raised so that a handler may connect or disconnect without harm.
    void operator()(Args... args) const
    {
        if (handlers_.empty())
            return;
        const auto handlers = handlers_;
        for (const auto& handler : handlers)
            handler(args...);
    }

private:
    std::vector<Handler> handlers_;
};

}  // namespace forms
