#pragma once

#include <atomic>

namespace tq
{

// A value that one thread writes and another reads without a lock. Each access
// is whole and unordered: the readers only need a recent value, never one that
// is consistent with anything else.
template <typename T>
class RelaxedAtomic
{
public:
    constexpr RelaxedAtomic(T initial = T{}) noexcept
        : value(initial)
    {
    }

    T load() const noexcept { return value.load(std::memory_order_relaxed); }
    void store(T newValue) noexcept { value.store(newValue, std::memory_order_relaxed); }

private:
    std::atomic<T> value;
};

} // namespace tq
