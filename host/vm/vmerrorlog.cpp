// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "vm/vmerrorlog_p.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace PantrelleHost {
namespace Internal {

namespace {

// XDG base directory rules ignore a relative XDG_STATE_HOME.
std::string stateHome()
{
    const char *stateHome = std::getenv("XDG_STATE_HOME");
    if (stateHome && stateHome[0] == '/')
        return stateHome;
    const char *home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.local/state";
    return std::string();
}

// Creates each missing directory of path, the last one with mode.
bool makeDirectories(const std::string &path, mode_t mode)
{
    for (std::string::size_type slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        if (::mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return ::mkdir(path.c_str(), mode) == 0 || errno == EEXIST;
}

// The directory itself, not a link to one, this user's, and closed to everyone else.
bool isPrivateDirectory(const std::string &path)
{
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        return false;
    return (status.st_mode & 0077) == 0 || ::chmod(path.c_str(), 0700) == 0;
}

// The VM creates its report with the process's umask, mostly 0644; the directory already keeps
// others out, and earlier reports get the file mode of the host's other private files.
void makeReportsPrivate(const std::string &directory)
{
    DIR *entries = ::opendir(directory.c_str());
    if (!entries)
        return;
    while (const dirent *entry = ::readdir(entries)) {
        struct stat status;
        if (::fstatat(::dirfd(entries), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode)
            && (status.st_mode & 0077) != 0)
            ::fchmodat(::dirfd(entries), entry->d_name, 0600, 0);
    }
    ::closedir(entries);
}

}

std::string vmErrorFileOption()
{
    const std::string base = stateHome();
    const std::string directory = base + "/pantrelle/vm-errors";
    if (base.empty() || !makeDirectories(directory, 0700) || !isPrivateDirectory(directory))
        return "-XX:ErrorFile=/dev/null";
    makeReportsPrivate(directory);
    return "-XX:ErrorFile=" + directory + "/hs_err_pid%p.log";
}

}
}
