#pragma once

// Hostile input for the readers of outside files, made here rather than kept
// in the repository: XML that nests deep by the framework parser's own rules
// while looking shallow to a naive count, a mutator that bends real files at
// random (seeded, so every run tries the same inputs), FIFOs in the place of
// files, names that are not UTF-8, a bound on the CPU time one call may take,
// and a child process for a call that may hang or crash.

#include "tests/Waiting.h"

#include "processor/XmlScan.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vell::testkit
{
struct XmlAttack
{
    const char* name;
    juce::String text;
};

// Every form that once slipped past a nesting count, and plain depth, each
// holding `depth` nested elements inside a root element called `root`.
inline std::vector<XmlAttack> xmlAttacks (const juce::String& root, int depth)
{
    const auto open = juce::String::repeatedString ("<a>", depth);
    const auto close = juce::String::repeatedString ("</a>", depth);
    const auto start = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">";
    const auto end = "</" + root + ">";
    return {
        { "plain nesting", start + open + close + end },
        { "quote in a closing tag", start + "<b></x \">" + open + "\">" + end },
        { "unquoted attribute value", start + "<b v=1 \">" + open + "\">" + end },
        { "quote where a name belongs", start + "<b '>" + open + "'>" + end },
        { "quote inside a comment in a tag", "<" + root + " <!-- \" -->>" + open + "\"" + end },
        { "closing tag inside a comment", start + "<!-- </" + root + "> -->" + open + close + end },
        { "quote inside a processing instruction", start + "<?pi \" ?>" + open + "\"" + end },
        { "CDATA end in a quoted value", start + "<b v=\"]]>\"/><![CDATA[x]]>" + open + end },
        { "entity read as markup", start + "&" + open + ";" + end },
        { "cut off", start + open },
        { "processing instruction before text", start + "<b><?pi?>text</b>" + open + close + end },
    };
}

// Changes a text the way damage and hand editing do: bytes flipped, markup
// inserted, pieces cut out, repeated or cut off.
class XmlMutator
{
public:
    explicit XmlMutator (juce::int64 seed) : random (seed) {}

    juce::MemoryBlock mutate (const juce::MemoryBlock& original)
    {
        std::vector<char> bytes (static_cast<const char*> (original.getData()),
                                 static_cast<const char*> (original.getData()) + original.getSize());
        const int steps = 1 + random.nextInt (4);
        for (int i = 0; i < steps; ++i)
            step (bytes);
        return { bytes.data(), bytes.size() };
    }

private:
    void step (std::vector<char>& bytes)
    {
        static const char* const tokens[] = {
            "<", ">", "/>", "</", "\"", "'", "=", " ", "\r\n", "<a>", "</a>", "<a b=1 ", "<!--", "-->",
            "<![CDATA[", "]]>", "<?", "?>", "&", ";", "&#x", "&#", "&lt;", "&amp;", "&<a>;", "<!DOCTYPE x>",
            "\xc3", "\xa9", "\xef\xbb\xbf",
        };
        const auto size = (int) bytes.size();
        const int at = size > 0 ? random.nextInt (size + 1) : 0;

        switch (random.nextInt (7))
        {
            case 0: // flip a byte
                if (at < size)
                    bytes[(size_t) at] = (char) (bytes[(size_t) at] ^ (1 << random.nextInt (8)));
                break;
            case 1: // insert markup
            case 2:
            {
                const char* token = tokens[random.nextInt ((int) std::size (tokens))];
                bytes.insert (bytes.begin() + at, token, token + std::strlen (token));
                break;
            }
            case 3: // cut a piece out
                bytes.erase (bytes.begin() + at, bytes.begin() + std::min (size, at + 1 + random.nextInt (16)));
                break;
            case 4: // repeat a piece
            {
                const int length = std::min (size - at, 1 + random.nextInt (64));
                const std::vector<char> piece (bytes.begin() + at, bytes.begin() + at + length);
                bytes.insert (bytes.begin() + at, piece.begin(), piece.end());
                break;
            }
            case 5: // cut off
                bytes.resize ((size_t) at);
                break;
            default: // a NUL
                bytes.insert (bytes.begin() + at, '\0');
                break;
        }
    }

    juce::Random random;
};

// How many mutated inputs a fuzz test tries: a fixed number, or as many as fit
// in VELL_FUZZ_SECONDS when that is set (a longer run by hand).
class FuzzBudget
{
public:
    explicit FuzzBudget (int fixedRuns) : runs (fixedRuns)
    {
        if (const char* seconds = std::getenv ("VELL_FUZZ_SECONDS"))
        {
            timed = true;
            until = std::chrono::steady_clock::now()
                    + std::chrono::duration_cast<std::chrono::steady_clock::duration> (std::chrono::duration<double> (std::atof (seconds)));
        }
    }

    bool more()
    {
        ++tried;
        if (timed)
            return std::chrono::steady_clock::now() < until;
        return tried <= runs;
    }

    int count() const { return tried - 1; }

private:
    int runs;
    int tried = 0;
    bool timed = false;
    std::chrono::steady_clock::time_point until {};
};

inline void reportFuzz (const char* kind, int inputs)
{
    ::testing::Test::RecordProperty (kind, inputs);
    std::printf ("[fuzz] %s: %d inputs\n", kind, inputs);
}

// Hostile input must never hold the message thread: one call must take under
// `hostileInputBound` CPU seconds of its thread (cpuSecondsFor), two seconds, or
// four minutes in a build with a sanitizer, which runs the framework's parsers
// tens of times slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr double hostileInputBound = 240.0;
#else
inline constexpr double hostileInputBound = 2.0;
#endif

inline bool makeFifo (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteRecursively();
    return ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
}

// Names that are not UTF-8, as old sample archives leave them: Windows-1252
// letters that read as overlong forms or a cut-off sequence, and stray bytes.
// Each is long enough to overflow a String sized by decoding it, and ends in
// `extension`.
inline std::vector<std::string> namesNotUtf8 (const std::string& extension)
{
    const struct
    {
        const char* start;
        size_t length;
    } shapes[] = { { "\xC0\x80", 60 }, { "\xC1\xBF", 90 }, { "\xE0\xA0", 120 }, { "\xE0\x80\x80", 75 }, { "\xFF\xFE", 100 } };

    std::vector<std::string> names;
    for (const auto& shape : shapes)
    {
        const std::string start = shape.start;
        names.push_back (start + std::string (shape.length - start.size() - extension.size(), 'a') + extension);
    }
    return names;
}

// The file (holding `bytes`) or the folder named by raw bytes in `folder`.
inline bool makeRawNamedFile (const juce::File& folder, const std::string& name, const juce::MemoryBlock& bytes)
{
    const auto path = folder.getFullPathName().toStdString() + "/" + name;
    const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write (fd, bytes.getData(), bytes.getSize()) == (ssize_t) bytes.getSize();
    return ::close (fd) == 0 && written;
}

inline bool makeRawNamedFolder (const juce::File& folder, const std::string& name)
{
    return ::mkdir ((folder.getFullPathName().toStdString() + "/" + name).c_str(), 0755) == 0;
}

// Runs `call` on this thread and says whether it returned by itself. A call
// stuck on a FIFO in `folder` is set free by a watchdog that, once the hang
// watchdog's time has passed, opens every FIFO there for writing, so a failing
// test ends instead of hanging.
template <typename Call>
bool returnsByItself (const juce::File& folder, Call&& call)
{
    std::atomic<bool> done { false };
    std::atomic<bool> late { false };
    std::thread watchdog ([&]
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (hangWatchdogSeconds);
        while (! done && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));

        while (! done)
        {
            late = true;
            for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            {
                struct stat info {};
                const auto path = entry.getFile().getFullPathName();
                if (::lstat (path.toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode))
                    if (const int fd = ::open (path.toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
                        ::close (fd);
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    });

    call();
    done = true;
    watchdog.join();
    return ! late;
}

// How a call made in a child process ended: it returned true or false, it
// crashed, or it was still running when its time ran out.
enum class ChildEnd
{
    returnedTrue,
    returnedFalse,
    crashed,
    hung
};

inline std::ostream& operator<< (std::ostream& out, ChildEnd end)
{
    const char* const names[] = { "returned true", "returned false", "crashed", "hung" };
    return out << names[(int) end];
}

// Runs `call` in a child process (a fork of this one) that the system ends
// once `seconds` have passed, so a reader that hangs or crashes on a hostile
// file fails one case instead of stopping the run. The call must only return
// its answer: what it checks with the test framework stays in the child.
template <typename Call>
ChildEnd inChild (Call&& call, unsigned seconds = (unsigned) hangWatchdogSeconds)
{
    constexpr int falseExit = 3;
    std::fflush (nullptr);
    const auto child = ::fork();

    if (child < 0)
    {
        ADD_FAILURE() << "no child process";
        return ChildEnd::crashed;
    }

    if (child == 0)
    {
        std::signal (SIGALRM, SIG_DFL);
        ::alarm (seconds);
        ::_exit (call() ? 0 : falseExit);
    }

    int status = 0;
    auto waited = ::waitpid (child, &status, 0);

    while (waited < 0 && errno == EINTR)
        waited = ::waitpid (child, &status, 0);

    if (waited != child)
    {
        ADD_FAILURE() << "the child process was lost";
        return ChildEnd::crashed;
    }

    // A sanitizer that stops the child at a fault exits with 1: that is a crash too.
    if (WIFEXITED (status) && (WEXITSTATUS (status) == 0 || WEXITSTATUS (status) == falseExit))
        return WEXITSTATUS (status) == 0 ? ChildEnd::returnedTrue : ChildEnd::returnedFalse;
    if (WIFEXITED (status))
        return ChildEnd::crashed;

    return WIFSIGNALED (status) && WTERMSIG (status) == SIGALRM ? ChildEnd::hung : ChildEnd::crashed;
}

// Changed files a fuzz test opens a batch of `perBatch` to a child process
// with a time limit, for as many batches as a FuzzBudget of `batches` gives:
// `makeFile (i)` writes the batch's file `i`, and `openAll` opens the files
// it is given and answers whether each was dealt with as it must be. A batch
// that fails is opened again a file to a child, to name the file: each file
// whose child fails is kept beside it and comes back, with how its child
// ended.
template <typename Make, typename Open>
std::vector<juce::String> failingBatchFiles (const char* kind, int batches, int perBatch, Make&& makeFile, Open&& openAll)
{
    FuzzBudget budget (batches);
    std::vector<juce::String> failing;
    int tried = 0;

    while (budget.more())
    {
        std::vector<juce::File> batch;

        for (int i = 0; i < perBatch; ++i, ++tried)
            batch.push_back (makeFile (i));

        if (inChild ([&] { return openAll (batch); }, 120) == ChildEnd::returnedTrue)
            continue;

        for (const auto& file : batch)
        {
            if (const auto end = inChild ([&] { return openAll (std::vector<juce::File> { file }); }, 30); end != ChildEnd::returnedTrue)
            {
                const auto kept = file.getSiblingFile ("ended " + juce::String (failing.size()) + " " + file.getFileName());
                file.copyFileTo (kept);
                const char* const ends[] = { "", "answered false", "ended by a signal", "hung" };
                failing.push_back (kept.getFileName() + ": " + ends[(int) end]);
            }
        }
    }

    reportFuzz (kind, tried);
    return failing;
}

inline bool isFifo (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode);
}

// The generations kept beside `file` under `word`, oldest first.
inline juce::Array<juce::File> keptGenerations (const juce::File& file, const juce::String& word)
{
    juce::Array<juce::File> kept;
    for (int n = 1; n <= 64; ++n)
    {
        const auto name = file.getFileName() + "." + word + (n > 1 ? " " + juce::String (n) : juce::String());
        const auto generation = file.getSiblingFile (name);
        if (generation.exists() || isFifo (generation))
            kept.add (generation);
    }
    return kept;
}

// True when one of the generations beside `file` holds exactly `bytes`.
// Whether two blocks hold the same bytes. (The framework's own comparison hands
// memcmp a null pointer when both are empty.)
inline bool sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    return a.getSize() == b.getSize() && (a.isEmpty() || std::memcmp (a.getData(), b.getData(), a.getSize()) == 0);
}

inline bool keptBeside (const juce::File& file, const juce::String& word, const juce::MemoryBlock& bytes)
{
    for (const auto& generation : keptGenerations (file, word))
    {
        juce::MemoryBlock kept;
        if (generation.existsAsFile() && generation.loadFileAsData (kept) && sameBytes (kept, bytes))
            return true;
    }
    return false;
}

inline juce::MemoryBlock bytesOf (const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }

// Bytes written out one by one, as a header or a binary form is laid down.
inline juce::MemoryBlock bytesOf (std::initializer_list<int> bytes)
{
    juce::MemoryBlock block;
    for (const int b : bytes)
    {
        const auto byte = (char) b;
        block.append (&byte, 1);
    }
    return block;
}
} // namespace vell::testkit

namespace vell::testkit
{
// One reader of a user's file as the attack and fuzz tests drive it.
struct FileReader
{
    juce::File file;
    juce::String rootTag;             // the root element the reader expects
    juce::MemoryBlock seed;           // a file as the instrument writes it
    std::function<int()> read;        // reads the file; the entries it took
    std::function<void()> save;       // the next write over the file; empty when the instrument never writes it
};

// Writes `bytes` where the reader looks, then reads and saves as the
// instrument would. Afterwards the user's bytes must still be on disk: in the
// file itself when nothing was written, kept beside it, or carried into the
// new file (the reader took entries and the file now gives at least as many).
// A file whose root has no element children holds nothing to lose.
inline void expectNothingLost (FileReader& reader, const juce::MemoryBlock& bytes, const juce::String& what)
{
    SCOPED_TRACE (what.toStdString());
    for (const auto& generation : keptGenerations (reader.file, "bad"))
        generation.deleteFile();
    reader.file.getParentDirectory().createDirectory();
    reader.file.deleteRecursively();
    ASSERT_TRUE (bytes.isEmpty() ? reader.file.create().wasOk() // the framework deletes a file replaced by nothing
                                 : reader.file.replaceWithData (bytes.getData(), bytes.getSize()));

    int taken = 0;
    EXPECT_LT (cpuSecondsFor ([&] { taken = reader.read(); }), hostileInputBound) << "reading";
    if (! reader.save)
    {
        juce::MemoryBlock after;
        EXPECT_TRUE (reader.file.loadFileAsData (after) && sameBytes (after, bytes)) << "a read never changes the file";
        return;
    }

    EXPECT_LT (cpuSecondsFor (reader.save), hostileInputBound) << "saving";
    if (bytes.isEmpty() || keptBeside (reader.file, "bad", bytes))
        return;

    if (taken > 0)
    {
        EXPECT_GE (reader.read(), taken) << "the new file carries what the old one gave";
        return;
    }

    const auto text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
    const auto scan = scanXml (text, 64);
    EXPECT_TRUE (! scan.refused && scan.parses && scan.depth <= 1) << "lost: " << text.substring (0, 200);
}

// The attack corpus at a depth that would overflow a recursive parser's stack.
inline void expectAttacksHandled (FileReader& reader, int depth)
{
    for (const auto& attack : xmlAttacks (reader.rootTag, depth))
        expectNothingLost (reader, bytesOf (attack.text), attack.name);
}

// A FIFO where the file belongs neither holds a read nor a save, and it is
// moved aside, never written through.
inline void expectFifoHandled (FileReader& reader)
{
    const auto folder = reader.file.getParentDirectory();
    for (const auto& generation : keptGenerations (reader.file, "bad"))
        generation.deleteFile();
    ASSERT_TRUE (makeFifo (reader.file));

    int taken = -1;
    EXPECT_TRUE (returnsByItself (folder, [&] { taken = reader.read(); }));
    EXPECT_EQ (taken, 0);
    if (reader.save)
    {
        EXPECT_TRUE (returnsByItself (folder, reader.save));
        EXPECT_TRUE (isFifo (reader.file.getSiblingFile (reader.file.getFileName() + ".bad")));
        EXPECT_TRUE (reader.file.existsAsFile());
    }
    reader.file.deleteFile();
}

// Damaged versions of the reader's own file, each read and saved.
inline void fuzzReader (FileReader& reader, const char* kind, juce::int64 seed, int runs)
{
    XmlMutator mutator (seed);
    FuzzBudget budget (runs);
    juce::MemoryBlock input;
    while (budget.more())
    {
        if (budget.count() % 4 == 0)
            input = reader.seed;
        input = mutator.mutate (input);
        expectNothingLost (reader, input, "input " + juce::String (budget.count()));
        if (::testing::Test::HasFailure())
            break;
    }
    reportFuzz (kind, budget.count());
}
} // namespace vell::testkit
