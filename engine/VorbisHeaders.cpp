#include "VorbisHeaders.h"

namespace vell::brisanca
{
bool vorbisHeadersDecodable (std::span<const std::uint8_t>, std::span<const std::uint8_t>, std::span<const std::uint8_t>)
{
    return true;
}
} // namespace vell::brisanca
