#pragma once

// The editor's settings file ("skin", "recent", "random", "reset"), held in
// the framework's properties file. The framework reads that file whole and
// unguarded, and writes its values out again through its XML parser on every
// save, so the file is checked first by the instrument's own reader.

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <optional>

namespace vell::brisanca::ui
{
// The largest settings file read; the instrument's own stays far below it.
constexpr juce::int64 maxSettingsFileBytes = 1 << 20;

// The most sounds "recent" holds, newest first.
constexpr int maxRecentSounds = 12;

// True when the bytes are a settings file the framework reads back as written
// and can save again without harm: whole XML with the properties root, values
// safe to parse again, and entries (or no children at all, as an empty file
// of ours has).
bool settingsFileUsable (const juce::MemoryBlock& bytes);

// The bytes the framework writes for `settings` when it saves them as XML.
juce::MemoryBlock settingsFileBytes (juce::PropertySet& settings);

// Sets `key` to `value` when the file the framework then writes is one
// settingsFileUsable takes, so that the next opening does not put it aside;
// otherwise leaves the settings as they were and returns false. The framework
// spells every letter beyond ASCII in a value as a character reference, which
// the reader's check charges for: long paths in such letters can be too many.
bool setUsableSetting (juce::PropertySet& settings, const juce::String& key, const juce::var& value);

// The bytes of a settings file the framework wrote, with its "recent" sounds
// cut to the newest that leave a file settingsFileUsable takes (none, at
// worst); nothing when the file holds no such list or stays unusable without
// it.
std::optional<juce::MemoryBlock> withNewestRecentSounds (const juce::MemoryBlock& bytes);

// Opens the properties file for `options`. A file that only its recent
// sounds make unusable (paths long in letters the framework spells as
// references, as builds before wrote them) is written again without its
// oldest sounds, and opens with its values. Whatever else lies at its place
// and is not usable (unreadable, not XML, another root, nothing but unnamed
// entries, a FIFO or a device) is first moved aside to the next free
// "<name>.bad", "<name>.bad 2", ..., so the editor opens with its defaults and
// the next save loses nothing. When that cannot be done the settings live in
// memory only.
std::unique_ptr<juce::PropertiesFile> openSettingsFile (const juce::PropertiesFile::Options& options);
} // namespace vell::brisanca::ui
