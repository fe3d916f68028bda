#pragma once

// Files in the folders the instrument owns (Takes, Amalgamas, the user's
// product folder that MINE shows): where a file really lies once every
// symbolic link is resolved, and new files that never replace what holds
// their name and are never written through a link.

#include <juce_core/juce_core.h>

#include <memory>

namespace vell::brisanca
{
// The absolute path of `file` with every symbolic link resolved; empty when
// the file (or what a link names) does not exist, or when the resolved path is
// not UTF-8.
juce::String realPath (const juce::File& file);

// Whether `file` really lies inside `folder`, at any depth: the real path of
// the file is below the real path of the folder. Both must exist.
bool liesReallyInside (const juce::File& file, const juce::File& folder);

// A stream writing a file that was created for it, with its own buffer.
// Seekable, as the WAV writer needs to finish its header.
class NewFileStream final : public juce::OutputStream
{
public:
    NewFileStream (int descriptor, size_t bufferBytes);
    ~NewFileStream() override; // flushes and closes

    void flush() override;
    bool setPosition (juce::int64 newPosition) override;
    juce::int64 getPosition() override { return position; }
    bool write (const void* data, size_t numBytes) override;

    // A write, a flush or a seek has failed; what is on disk is not whole.
    bool failed() const { return error; }

private:
    bool writeOut (const char* data, size_t numBytes);

    int descriptor;
    juce::HeapBlock<char> buffer;
    size_t capacity, used = 0;
    juce::int64 position = 0;
    bool error = false;

    JUCE_DECLARE_NON_COPYABLE (NewFileStream)
};

// Creates `file` for writing, only when nothing at all holds its name: an
// existing file or folder, and a symbolic link (even one naming nothing),
// leave it untouched.
struct NewFile
{
    std::unique_ptr<NewFileStream> stream; // empty when the file was not created
    bool nameTaken = false;                // something holds the name: another name may do
};
NewFile createNewFile (const juce::File& file, size_t bufferBytes);
} // namespace vell::brisanca
