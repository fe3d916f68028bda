#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>

namespace vell::brisanca
{
// A reader for the sound `stream` holds, or null.
//
// The file's own structure names the registered format that reads it (RIFF or
// RF64 WAVE: WAV, or MP3 when its format is MPEG audio; FORM AIFF or AIFC:
// AIFF; fLaC: FLAC; OggS: Ogg Vorbis; an ID3 tag: MP3, or FLAC or Ogg Vorbis
// behind it; anything else: MP3 when two MPEG frames follow each other
// within its first 64 KB). Before a reader sees the file, its chunks, metadata
// blocks, tags or pages are walked by their headers alone, and the reader is
// shown only what it needs to find the sound: a WAV or AIFF reader the format
// chunks and the sound's chunk, a FLAC reader the stream info and the frames,
// an MP3 reader what follows the tags, an Ogg reader the pages up to where
// they stop, and of a chain of Ogg streams the streams before the first whose
// rate differs from the first's (where the decoder meets such a stream all
// the same, the sound ends there) or whose header pages are cut short or
// fail their checksum (its first page among them, whichever byte is
// damaged) or whose headers hold a value the decoder cannot use
// (a first stream so refused refuses the file), and none past those that
// hold the first 60 s of sound or whose identification and setup headers
// make 4 MB (a thousand tiny streams; comments and cover pictures count for
// nothing). Every stream that begins after another's pages plays as a
// stream of its own, whatever its serial number. A stream of another channel
// count plays in the first's channels: its first channels where it has more,
// its channels again in turn where it has fewer (a mono stream in each). A
// single stream is shown whole, as ever, up to where its pages stop. Each
// stream's sound is counted by its packets, as the decoder counts it, and a
// page whose granule position claims more than they give, or a stream's
// first page of sound that claims less than they give by more than the
// decoder trims, is shown claiming what they give, so it costs no sound.
// The reader's length is the whole file's however many bytes of tags or junk
// follow its last page: the pages past those walked are read by their headers
// alone, and a chain's streams past those shown count in the length (they
// read as silence, in order or by position). So metadata of any size costs
// nothing, and a file of zeros is refused after
// its first bytes. The walk through Ogg pages looks through no more than a
// sixteenth of the file (and 1 MB) between them in all, and the pages stop
// where that is spent.
//
// A WAV's or an AIFF's sound is its last sound chunk, as far as the
// framework's own walk of its chunks goes, as that reader has always taken
// it. A WAV or AIFF whose frame is wider than what that reader reads at a
// time is refused. Integer samples of a width that is not a whole number of
// bytes (12 bits, 20, 4) stand, in both formats, in the top bits of the whole
// bytes that hold them, and are read as samples of those bytes (12 bits as
// 16, 20 as 24); a file of samples the reader cannot decode is refused rather
// than loaded as silence. Float samples are read at 32 bits, and in a WAV at
// 16 bits (half floats) too; a file of floats that says any other width is
// refused rather than loaded as noise, whatever its byte rate says.
//
// While it opens, a reader may take what the structure justifies (for a chain
// of Ogg streams, what finding each stream costs) and 2 MB more; a reader cut
// short there is refused, and one that keeps reading where nothing comes runs
// out as well. A compressed stream that runs
// into 4 MB of zeros in a row (an unfinished download, a preallocated file)
// ends there, and the reader refuses every read from then on, so the sound
// is refused rather than loaded as silence.
//
// Where the system's decoder (SystemDecoderFormat) is registered too, it
// reads what the framework's readers misread or refuse: an MP3 whose first
// frames are MPEG-2 or 2.5 layer III (what follows its tags; the framework's
// MP3 reader counts their 576 samples as 1,152), an Ogg Opus stream, and a
// file of no structure named above (M4A, CAF and the rest), whole. An MPEG-1
// MP3 stays the framework reader's. The decoder bounds its own reading.
//
// `stopped`, when given, is asked before each read of the file for as long
// as the reader lives, on the thread reading: once it answers true, every
// read fails and the file counts as ended, so the opening (then refused) or
// reading in hand ends at its next read of the file.
std::unique_ptr<juce::AudioFormatReader> createReaderByContent (std::unique_ptr<juce::InputStream> stream,
                                                                juce::AudioFormatManager& formats,
                                                                std::function<bool()> stopped = {});
} // namespace vell::brisanca
