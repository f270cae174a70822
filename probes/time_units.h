// Seconds in a minute and an hour: for the time on line, the hourly rate and the zones' hours.
#pragma once

#include <cstdint>

inline constexpr std::int32_t SECONDS_PER_MINUTE = 60;
inline constexpr std::int32_t SECONDS_PER_HOUR = 3600;
