#pragma once

#include <cstdint>
#include <optional>

namespace kalorvis {

// The range the watched place must stay in, in tenths of a degree. Either
// limit may be absent.
struct Limits {
    std::optional<std::int32_t> lowerTenths;
    std::optional<std::int32_t> upperTenths;
    int delayMinutes = 10;              // how long outside before it counts
    std::int32_t hysteresisTenths = 5;  // how far back inside to end it

    bool any() const { return lowerTenths.has_value() || upperTenths.has_value(); }
    bool operator==(const Limits&) const = default;
};

}  // namespace kalorvis
