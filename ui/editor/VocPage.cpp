// The VOC page: the vocoder, and the audio input with its gain, channels,
// level meter and the take settings.

#include "ui/editor/AudioInMenu.h"
#include "ui/editor/InputMeter.h"
#include "ui/editor/StandalonePorts.h"
#include "ui/editor/VellBrisancaEditor.h"
#include "ui/kit/Chip.h"
#include "ui/kit/ShowMenu.h"
#include "ui/kit/Stack.h"
#include "ui/views/FxScope.h"

using namespace vell::brisanca;
using namespace vell::brisanca::ui;

// Lays out the vocoder and input controls, nearly all of them tied straight to a processor
// parameter, and carries a click on AUDIO IN through to a changed device setup. showAudioInputMenu
// lists the devices and channels, or shows help when there is no device manager. The closed menu's
// id returns through audioInResult to audioInChosen with the names that were listed, and the
// outcome ends up in the status line.
void VellBrisancaEditor::buildVoc()
{
    auto& p = processor;
    auto& vocPage = pages[3];

    auto& vocoder = vocPage.addSection ("VOCODER", 326);
    // Five columns fit both knob groups: group 0 is a stack spanning 2 plus three knobs, and group
    // 1 is five knobs.
    vocoder.minColumns = 5;
    addOnKey (vocoder, p, P::voc_on, "VOCODER: ON / OFF (every setting stays; OFF fades it out)");
    auto& sources = vocoder.add<Stack> (0);
    sources.getProperties().set ("span", 2);
    sources.add<Chip> (p, P::voc_modulator)
        .setTooltip ("Who speaks: your INPUT (mic / sidechain) or the SOUND in the wall");
    sources.add<Chip> (p, P::voc_carrier)
        .setTooltip ("What it speaks through: the GRAINS, a SYNTH you play, or a WHISPER");
    vocoder.add<Knob> (0, p, P::voc_mix, "MIX");
    vocoder.add<Knob> (0, p, P::voc_bands, "BANDS");
    vocoder.add<Knob> (0, p, P::voc_formant, "FORMANT");
    vocoder.add<Knob> (1, p, P::voc_detune, "DETUNE");
    vocoder.add<Knob> (1, p, P::voc_attack, "ATTACK");
    vocoder.add<Knob> (1, p, P::voc_release, "RELEASE");
    vocoder.add<Knob> (1, p, P::voc_sibilance, "SIBILANCE");
    vocoder.add<Knob> (1, p, P::voc_emphasis, "EMPHASIS");
    vocoder.add<FxScope> (2, p, FxScope::Kind::vocoder);

    auto& input = vocPage.addSection ("INPUT  /  TAKE", 136);
    input.add<Knob> (0, p, P::input_gain, "INPUT GAIN");
    auto& inputStack = input.add<Stack> (0);
    auto& audioIn = inputStack.add<juce::TextButton> ("AUDIO IN");
    audioIn.getProperties().set ("style", "pill");
    audioIn.setTooltip ("AUDIO IN: which interface and which inputs (standalone); in a DAW, how to send a track here");
    audioIn.onClick = [this, &audioIn] { showAudioInputMenu (audioIn); };
    inputStack.add<Chip> (p, P::input_channels, "IN")
        .setTooltip ("IN: both inputs (1 + 2), only 1, only 2, or both summed to mono");
    inputStack.add<InputMeter> (p);
    auto& takeStack = input.add<Stack> (0);
    takeStack.getProperties().set ("span", 2);
    takeStack.add<Chip> (p, P::take_sync, "SYNC")
        .setTooltip ("SYNC: FREE (as it comes; INPUT waits for sound) or BARS: INPUT and OUT takes start on the DAW's "
                     "next bar line and stop by themselves after exactly so many bars, a loop in time");
    takeStack.add<Chip> (p, P::take_bars, "BARS").setTooltip ("BARS: how long a SYNC take is");
    takeStack.add<Chip> (p, P::capture_length, "FREE LENGTH")
        .setTooltip ("FREE LENGTH: a FREE INPUT take stops at this length (or at TAKE)");
}

void VellBrisancaEditor::showAudioInputMenu (juce::Component& target)
{
    const auto options = juce::PopupMenu::Options().withTargetComponent (&target);
    // The manager is asked for only in the standalone application; in a host the null pointer
    // leads to the help menu.
    auto* manager = processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone ? audioDevices() : nullptr;
    if (manager == nullptr)
    {
        ui::showMenu (audioInHelpMenu(), options, target);
        return;
    }

    const auto setup = manager->getAudioDeviceSetup();
    juce::StringArray devices, channels;
    const auto& types = manager->getAvailableDeviceTypes();
    // The first type is the fallback when no type name matches the current one, so type is null
    // only when the list is empty.
    juce::AudioIODeviceType* type = types.isEmpty() ? nullptr : types.getFirst();
    for (auto* candidate : types)
        if (candidate->getTypeName() == manager->getCurrentAudioDeviceType())
            type = candidate;
    if (type != nullptr)
        devices = type->getDeviceNames (true);
    // With no device open, channels stays empty and the menu is still built.
    if (auto* device = manager->getCurrentAudioDevice())
        channels = device->getInputChannelNames();

    // The handler gets the same two lists as the menu, so an id is read against what was shown
    // even if the devices change meanwhile.
    ui::showMenu (audioInMenu (devices, channels, setup), options, target, audioInResult (devices, channels));
}

// Both lists are captured by value: they are locals of showAudioInputMenu, which has returned by
// the time the menu closes.
std::function<void (int)> VellBrisancaEditor::audioInResult (const juce::StringArray& devices,
                                                             const juce::StringArray& channels)
{
    // The menu may outlive the editor, and closes with 0 when its window goes.
    return [safe = juce::Component::SafePointer<VellBrisancaEditor> (this), devices, channels] (int id) {
        if (id != 0 && safe != nullptr)
            safe->audioInChosen (id, devices, channels);
    };
}

void VellBrisancaEditor::audioInChosen (int id, const juce::StringArray& devices, const juce::StringArray& channels)
{
    // Handled before the manager is fetched, because opening the ports window needs neither a
    // manager nor a setup.
    if (id == AudioInIds::settings)
    {
        showStandalonePorts (*this);
        return;
    }
    auto* manager = audioDevices();
    if (manager == nullptr)
        return;
    // This is a copy, so the device is untouched until setAudioDeviceSetup; a false result from
    // chooseAudioIn leaves everything as it was, status line included.
    auto setup = manager->getAudioDeviceSetup();
    if (! chooseAudioIn (id, devices, channels, setup))
        return;
    // Passing true makes the manager treat this as the user's explicit choice, which it includes
    // when it saves its state. The returned text is empty on success.
    const auto error = manager->setAudioDeviceSetup (setup, true);
    setStatus (audioInStatus (id, channels, setup, error));
}
