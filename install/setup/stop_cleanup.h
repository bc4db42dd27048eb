#pragma once

#include <signal.h>

#include <string>

// What a stopped set-up leaves as it was: the terminal's echo, switched off while a password is
// typed, comes back, and the files of a database still being built are removed. The handlers
// of the stop signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT) do both and then end the process as
// the signal would have.
namespace stop_cleanup {

// Installs the handlers; the signals wait meanwhile.
void install();

// Holds the stop signals back for its lifetime, so that a file made and named for removal in
// that time is never left behind by a stop between the two.
class Held
{
public:
    Held();
    ~Held();
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;

private:
    sigset_t m_before;
};

// The terminal's settings to bring back at a stop, taken before echo is switched off; and the
// end of that time.
void keepTerminal(int fd);
void releaseTerminal();

// Files (or empty folders, named after the files in them) removed at a stop, up to six at a
// time: the database being built and its journal, the set-up's own driver list. The paths are
// copied; the signals wait while they change.
void removeAtStop(const std::string &path);
void keepAtStop(const std::string &path);

// Removes what removeAtStop() names now, as a stop would.
void removeNow();

} // namespace stop_cleanup
