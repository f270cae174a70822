// What a settings file must be to be read or written over: a regular file, of a size that a
// settings file can have. Anything else reads as a missing file and is never written over.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

namespace platform::profile {

// The most a settings file may hold; far above any real one, whose values are a few hundred
// bytes, and small enough to read at once.
constexpr std::size_t LARGEST_PROFILE_BYTES = std::size_t{4} << 20;

// Why the file that `info` describes cannot be a settings file (a pipe, a device, a folder, a
// file beyond the bound); empty when it can.
std::string WhyNotASettingsFile(const struct stat& info);

// Why a text of that size cannot be saved; empty when it can.
std::string WhyNotToSave(std::size_t size);

// The system's words for an errno.
std::string SystemReason(int error);

}  // namespace platform::profile
