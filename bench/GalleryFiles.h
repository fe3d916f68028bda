#pragma once

// What every gallery program shares: its folder, a temporary HOME and
// writing one picture as a PNG file.

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <iostream>

// Writes `image` to `file` as PNG, replacing what was there; false when it can't.
inline bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

// The folder a gallery program writes into: its one argument, made if it is
// missing. Prints why and returns an empty File when there is none.
inline juce::File galleryFolder (int argc, char** argv, const char* program)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << program << " FOLDER\n";
        return {};
    }
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    if (! folder.createDirectory())
    {
        std::cerr << "cannot make " << folder.getFullPathName() << "\n";
        return {};
    }
    return folder;
}

// A fresh temporary HOME, so a gallery never reads or writes the user's files.
inline juce::File useTempHome (const char* name)
{
    const auto home = juce::File::createTempFile (name);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    return home;
}
