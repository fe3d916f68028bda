// Sounds dropped on the window or chosen in the root chooser, and the take
// dragged out of the window as a file.

#include "engine/Capitals.h"
#include "ui/editor/VellBrisancaEditor.h"
#include "ui/kit/ChooserStarts.h"
#include "ui/kit/ShowDialog.h"

namespace
{
// Lower case and without dots, as isSoundFile compares them. The chooser's wildcard list in
// openRootChooser names the same types and has to change along with this one.
const juce::StringArray soundExtensions { "wav", "aif", "aiff", "flac", "ogg", "mp3", "m4a", "caf" };

bool isSoundFile (const juce::String& path)
{
    // "Kick.WAV" gives ".WAV", then "WAV", which matches "wav" because case is ignored. A path
    // without an extension gives an empty text, which is not in the list.
    return soundExtensions.contains (juce::File (path).getFileExtension().fromFirstOccurrenceOf (".", false, false), true);
}
} // namespace

bool VellBrisancaEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One sound among the files is enough; filesDropped skips the others.
    for (const auto& path : files)
        if (isSoundFile (path))
            return true;
    return false;
}

void VellBrisancaEditor::fileDragEnter (const juce::StringArray&, int, int)
{
    fileDragOver = true;
    repaint();
}

void VellBrisancaEditor::fileDragExit (const juce::StringArray&)
{
    fileDragOver = false;
    repaint();
}

void VellBrisancaEditor::filesDropped (const juce::StringArray& files, int, int)
{
    // The drop ends the drag, so the overlay is taken down here too, before loading starts.
    fileDragOver = false;
    content.repaint();

    for (const auto& path : files)
    {
        if (! isSoundFile (path))
            continue;
        const juce::File file (path);
        if (processor.loadRootFile (file, true))
            setStatus ("SOUND  |  " + inCapitals (file.getFileNameWithoutExtension()));
        else
            setStatus ("CAN'T READ  |  " + file.getFileName());
        // The first sound file settles it, even when it can't be read: of notes.txt, a.wav and
        // b.wav only a.wav is tried.
        return;
    }
}

void VellBrisancaEditor::openRootChooser()
{
    // Held in a member because the chooser must outlive this call while its dialog is open.
    chooser = std::make_unique<juce::FileChooser> ("Lay a sound into the wall", ui::wallChooserStart(),
                                                   "*.wav;*.aif;*.aiff;*.flac;*.ogg;*.mp3;*.m4a;*.caf");
    ui::launchChooser (*chooser, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, *this,
                       [safe = juce::Component::SafePointer<VellBrisancaEditor> (this)] (const juce::FileChooser& fc) {
                              // The dialog can finish after the editor has closed; the safe
                              // pointer is null by then.
                              if (safe != nullptr)
                                  safe->rootChosen (fc.getResult());
                          });
}

void VellBrisancaEditor::rootChosen (const juce::File& file)
{
    // A cancelled dialog gives an empty file, which stops here. A real one takes the same path as
    // a drop, with its extension check and status line.
    if (! file.existsAsFile())
        return;
    filesDropped (juce::StringArray { file.getFullPathName() }, 0, 0);
}

bool VellBrisancaEditor::shouldDropFilesWhenDraggedExternally (const juce::DragAndDropTarget::SourceDetails& source,
                                                              juce::StringArray& files, bool& canMoveFiles)
{
    if (source.description.toString() != "take")
        return false;
    const auto take = processor.lastTake;
    if (take == nullptr || ! take->file.existsAsFile())
        return false;
    files.add (take->file.getFullPathName());
    // The receiver may only copy, so the take's file stays where lastTake points.
    canMoveFiles = false;
    return true;
}

void VellBrisancaEditor::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&)
{
    // Put off until the drag callback has returned; the editor and its left view are looked up
    // then, as either may have changed.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<VellBrisancaEditor> (this)] {
        if (safe != nullptr)
            safe->takeBar.setVisible (safe->left != LeftView::amalgama);
    });
}
