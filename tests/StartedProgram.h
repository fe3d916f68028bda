#pragma once

// Programs a test starts and ends: other programs it needs, or the test
// program itself run once more with a test that may take its process down.

#include "tests/Waiting.h"

#include <csignal>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vell::testkit
{
// The test program's own file, wherever a test has moved the working folder
// since it started (the framework names it relative to that folder).
inline std::string thisProgram()
{
    std::vector<char> path (4096);
    const auto length = ::readlink ("/proc/self/exe", path.data(), path.size() - 1);
    return length > 0 ? std::string (path.data(), (size_t) length) : std::string();
}

// A program this test started: ended (asked, then made to) when the test is
// done with it, and at the latest when the test's process ends.
class Started
{
public:
    // Runs `argv` with this process's environment and `extra` (NAME=value
    // lines, which win); its output goes to `output` unless that is -1, and the
    // descriptor `keep` stays open in it. It starts in this process's working
    // folder, or in / when that folder is gone.
    Started (const std::vector<std::string>& argv, const std::vector<std::string>& extra, int output = -1, int keep = -1)
    {
        std::vector<std::string> environment;
        for (auto** e = environ; *e != nullptr; ++e)
        {
            const std::string line (*e);
            bool replaced = false;
            for (const auto& x : extra)
                replaced = replaced || line.substr (0, line.find ('=') + 1) == x.substr (0, x.find ('=') + 1);
            if (! replaced)
                environment.push_back (line);
        }
        environment.insert (environment.end(), extra.begin(), extra.end());
        std::vector<char*> args, envs;
        for (const auto& a : argv)
            args.push_back (const_cast<char*> (a.c_str()));
        for (const auto& e : environment)
            envs.push_back (const_cast<char*> (e.c_str()));
        args.push_back (nullptr);
        envs.push_back (nullptr);

        pid = fork();
        if (pid == 0)
        {
            prctl (PR_SET_PDEATHSIG, SIGKILL);
            if (output >= 0)
            {
                dup2 (output, 1);
                dup2 (output, 2);
            }
            for (int fd = 3; fd < 1024; ++fd)
                if (fd != keep)
                    close (fd);
            // A test may have left the working folder it made and removed.
            char here[4096];
            if (getcwd (here, sizeof (here)) == nullptr && chdir ("/") != 0)
                _exit (126);
            execve (args[0], args.data(), envs.data());
            _exit (127);
        }
    }
    ~Started() { stop(); }

    bool running()
    {
        if (pid > 0 && waitpid (pid, nullptr, WNOHANG) == pid)
            pid = -1;
        return pid > 0;
    }

    // Waits up to `seconds` for the program to end by itself; its exit code, or -1.
    int wait (double seconds)
    {
        int status = 0;
        if (pid <= 0 || ! waitUntil ([&] { return waitpid (pid, &status, WNOHANG) == pid; }, seconds, 20))
            return -1;
        pid = -1;
        return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }

    void stop()
    {
        if (pid <= 0)
            return;
        kill (pid, SIGTERM);
        if (wait (30.0) == -1 && pid > 0)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
        pid = -1;
    }

private:
    pid_t pid = -1;
};
} // namespace vell::testkit
