#pragma once

#include <algorithm>
#include <array>

namespace tq::test
{

// A copy of the table an LFO or wavetable currently publishes.
template <typename Owner>
auto snapshotTable(const Owner& owner)
{
    std::array<float, Owner::Table::size> copy{};
    const auto view = owner.readTable();
    std::copy(view.data(), view.data() + copy.size(), copy.begin());
    return copy;
}

} // namespace tq::test
