#pragma once

// The fifteen scale modes: the one list of scales in the system.

#include <string>
#include <vector>

namespace padgen
{
struct Mode
{
    std::string id;             // lower-case identifier used by styles and presets, e.g. "aeolian"
    std::string name;           // display name, e.g. "Minor (Aeolian)"
    std::vector<int> intervals; // semitones from the root, ascending, first 0
};

// The mode table in index order (the index is the SCALE parameter's value).
const std::vector<Mode>& modes();

// Index of the mode whose id equals `id` exactly, or -1.
int modeIndex (const std::string& id);
} // namespace padgen
