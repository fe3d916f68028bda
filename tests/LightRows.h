#pragma once

// Which rows of a light buffer received any light.

#include "ui/views/Light.h"

#include <utility>
#include <vector>

namespace vell::testkit
{
inline std::vector<int> litRows (const vell::anima::Light& light)
{
    std::vector<int> rows;
    for (int y = 0; y < light.height; ++y)
        for (int x = 0; x < light.width; ++x)
            if (light.pixels[((size_t) y * (size_t) light.width + (size_t) x) * 4 + 3] != 0.0f)
            {
                rows.push_back (y);
                break;
            }
    return rows;
}

// The first and last of them; the height and -1 when there are none.
inline std::pair<int, int> litRowRange (const vell::anima::Light& light)
{
    const auto rows = litRows (light);
    return rows.empty() ? std::make_pair (light.height, -1) : std::make_pair (rows.front(), rows.back());
}
} // namespace vell::testkit
