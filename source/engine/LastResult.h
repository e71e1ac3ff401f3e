#pragma once

#include <tuple>

namespace tq
{

// The result of a function for the arguments it was last called with. Block
// set-ups ask for the same powers and ratios block after block; get() only
// calls the function again when an argument changed (a NaN argument always
// counts as changed).
template <typename Result, typename... Args>
class LastResult
{
public:
    template <typename Function>
    Result get(Function&& function, Args... args)
    {
        const std::tuple<Args...> key(args...);
        if (!valid || !(key == lastArgs))
        {
            lastArgs = key;
            result = function(args...);
            valid = true;
        }
        return result;
    }

private:
    std::tuple<Args...> lastArgs{};
    Result result{};
    bool valid = false;
};

} // namespace tq
