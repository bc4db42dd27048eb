/*
 * Keeps a fixed table of paths and one saved terminal state for a signal handler to act on.
 * Functions that change either hold a Held meanwhile, so a stop waits until the change is
 * complete. At a stop the handler restores the terminal, removes the listed paths and raises the
 * signal again.
 */
#include "stop_cleanup.h"

#include <array>
#include <csignal>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace stop_cleanup {

namespace {

constexpr int Stops[] = { SIGINT, SIGTERM, SIGHUP, SIGQUIT };
constexpr std::size_t MaxFiles = 6;
constexpr std::size_t MaxPath = 4096;

// Read by the handler only; written with the signals blocked.
termios g_terminal {};
int g_terminalFd = -1;
std::array<std::array<char, MaxPath>, MaxFiles> g_files {};

void removeFiles()
{
    for (auto &file : g_files) {
        // unlink() fails on a folder, which rmdir() then removes only if it is empty, so the slots
        // of its files must come earlier.
        if (file[0] && ::unlink(file.data()) != 0)
            ::rmdir(file.data());
    }
}

extern "C" void onStop(int sig)
{
    if (g_terminalFd >= 0)
        tcsetattr(g_terminalFd, TCSANOW, &g_terminal);
    removeFiles();
    std::signal(sig, SIG_DFL);
    // With the default action back in place, this ends the process by the signal itself instead of
    // entering onStop() again.
    std::raise(sig);
}

} // namespace

Held::Held()
{
    sigset_t stops;
    sigemptyset(&stops);
    for (int sig : Stops)
        sigaddset(&stops, sig);
    sigprocmask(SIG_BLOCK, &stops, &m_before);
}

Held::~Held()
{
    // Restoring the saved mask, rather than unblocking, keeps the signals blocked when an outer
    // Held is still alive.
    sigprocmask(SIG_SETMASK, &m_before, nullptr);
}

void install()
{
    Held held;
    for (int sig : Stops)
        std::signal(sig, onStop);
}

void keepTerminal(int fd)
{
    Held held;
    if (tcgetattr(fd, &g_terminal) == 0)
        g_terminalFd = fd;
}

void releaseTerminal()
{
    Held held;
    g_terminalFd = -1;
}

void removeAtStop(const std::string &path)
{
    Held held;
    // The terminator needs a byte too: 4095 characters fit, 4096 do not.
    if (path.size() >= MaxPath)
        return;
    for (auto &file : g_files) {
        if (!file[0]) {
            std::memcpy(file.data(), path.c_str(), path.size() + 1);
            return;
        }
    }
}

void keepAtStop(const std::string &path)
{
    Held held;
    for (auto &file : g_files) {
        if (path == file.data())
            file[0] = '\0';
    }
}

void removeNow()
{
    Held held;
    removeFiles();
    for (auto &file : g_files)
        file[0] = '\0';
}

} // namespace stop_cleanup
