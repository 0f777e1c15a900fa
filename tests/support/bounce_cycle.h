// The ball's bounce as the scene shows it: the rows its top edge takes, call by call of the
// bounce from its first row, 48. A low hop up two rows a call to 24 and down three to 49,
// then a high hop to 4 and down to 47, and back to 48: 59 calls in all.
#pragma once

#include <cstddef>
#include <vector>

namespace test_support {

inline const std::vector<int>& bounce_cycle() {
    static const std::vector<int> cycle = [] {
        std::vector<int> rows;
        for (int y = 46; y >= 24; y -= 2) rows.push_back(y);
        for (int y = 25; y <= 49; y += 3) rows.push_back(y);
        for (int y = 46; y >= 4; y -= 2) rows.push_back(y);
        for (int y = 5; y <= 47; y += 3) rows.push_back(y);
        rows.push_back(48);
        return rows;
    }();
    return cycle;
}

// The row after the bounce's `call`th call (from 1).
inline int ball_y_after(std::size_t call) {
    return bounce_cycle()[(call - 1) % bounce_cycle().size()];
}

}  // namespace test_support
