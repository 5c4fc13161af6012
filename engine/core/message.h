#pragma once
// Messages and named operations carry at most one argument of any type.

#include <any>
#include <functional>
#include <string>

namespace engine {

using MessageArg = std::any;
using MessageHandler = std::function<void(const MessageArg&)>;

enum class SendOptions { DontRequireReceiver, RequireReceiver };

/// Reads a message argument as T, or `fallback` when it holds something else.
template <class T>
T arg_as(const MessageArg& a, T fallback = T{}) {
    if (auto p = std::any_cast<T>(&a)) return *p;
    if constexpr (std::is_same_v<T, float>) {
        if (auto d = std::any_cast<double>(&a)) return static_cast<float>(*d);
        if (auto i = std::any_cast<int>(&a)) return static_cast<float>(*i);
    }
    if constexpr (std::is_same_v<T, int>) {
        if (auto f = std::any_cast<float>(&a)) return static_cast<int>(*f);
    }
    return fallback;
}

}  // namespace engine
