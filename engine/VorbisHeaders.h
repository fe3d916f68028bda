#pragma once

#include <cstdint>
#include <span>

namespace vell::brisanca
{
// Whether the three header packets of one Vorbis stream (identification,
// comment, setup; each a whole packet, type byte and "vorbis" included) hold
// only what the decoder can use: they are read as the decoder reads them, and
// every count, dimension and reference it would divide by, index with or
// allocate from is checked, so a stream whose headers lie under right page
// checksums is refused before any decoder sees it.
bool vorbisHeadersDecodable (std::span<const std::uint8_t> identification,
                             std::span<const std::uint8_t> comment,
                             std::span<const std::uint8_t> setup);
} // namespace vell::brisanca
