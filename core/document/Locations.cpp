/*
 * Finds where the program keeps its content, settings and caches on a POSIX system. The program
 * folder comes from SetProgramFolder, else VIRAMO_PROGRAM_DIR, else the folder of the running
 * executable. The program counts as installed when Mixes lies under ../share/fotoviramo and not
 * beside it. That decides whether settings are read and written beside the program or in the
 * user's XDG config folder, and whether writable folders go beside it or under the XDG cache.
 */
#include "core/document/Locations.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "core/util/Errors.h"

namespace viramo {

namespace {
// Empty until SetProgramFolder sets it; while it is empty, ProgramFolder looks further.
std::string& overrideFolder() {
    static std::string folder;
    return folder;
}

// For example "a/b" gives "a", "/x" gives "/", and "x" gives ".".
std::string parentOf(const std::string& path) {
    const size_t p = path.find_last_of('/');
    if (p == std::string::npos) return ".";
    return p == 0 ? "/" : path.substr(0, p);
}

// Creates the parents first, recursing until a path exists; an existing non-folder fails, and
// EEXIST counts as success so a folder made meanwhile by someone else is accepted.
bool makeFolders(const std::string& path) {
    if (path.empty()) return false;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    if (!makeFolders(parentOf(path))) return false;
    return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

long long modifiedTime(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -1;
    // Nanoseconds, and -1 for a missing file, so a missing file compares older than any present
    // one.
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// $VARIABLE/fotoviramo, else ~/under/fotoviramo; empty without either.
std::string userFolder(const char* variable, const char* under) {
    if (const char* x = std::getenv(variable); x && *x == '/') return std::string(x) + "/fotoviramo";
    const std::string home = UserHome();
    return home.empty() ? std::string() : home + "/" + under + "/fotoviramo";
}
}  // namespace

std::string ProgramFolder() {
    if (!overrideFolder().empty()) return overrideFolder();
    if (const char* env = std::getenv("VIRAMO_PROGRAM_DIR"); env && *env) return env;
    char buf[PATH_MAX];
    // readlink writes no terminating zero, so one byte is kept for it.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    buf[n] = 0;
    return parentOf(buf);
}

void SetProgramFolder(const std::string& folder) { overrideFolder() = folder; }

std::string ContentPath(const std::string& relative) {
    const std::string beside = ProgramFolder() + "/" + relative;
    struct stat st {};
    if (::stat(beside.c_str(), &st) == 0) return beside;
    const std::string shared = ProgramFolder() + "/../share/fotoviramo/" + relative;
    if (::stat(shared.c_str(), &st) == 0) return shared;
    // When neither exists, the path beside the program is returned, so a later error names that
    // path.
    return beside;
}

bool RunsInstalled() {
    const std::string program = ProgramFolder();
    return !isFolder(program + "/Mixes") && isFolder(program + "/../share/fotoviramo/Mixes");
}

std::string UserHome() {
    if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may give -1 for no limit; that, or a size of 1 MiB or more, uses 16384 bytes
    // instead.
    std::string buf(size > 0 && size < (1 << 20) ? static_cast<size_t>(size) : 16384, '\0');
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

std::string UserConfigFolder() { return userFolder("XDG_CONFIG_HOME", ".config"); }

std::string UserDataFolder() { return userFolder("XDG_DATA_HOME", ".local/share"); }

std::string ReadSettingsFile(const std::string& name) {
    const std::string folder = UserConfigFolder();
    const bool installed = RunsInstalled();
    if (folder.empty() && installed) return {};  // the defaults
    const std::string beside = ProgramFolder() + "/" + name;
    const std::string user = folder.empty() ? std::string() : folder + "/" + name;
    // When installed, the user's copy is always taken; otherwise the newer of the two, with a tie
    // or a missing user copy (-1) going to the file beside the program.
    const std::string& path = !user.empty() && (installed || modifiedTime(user) > modifiedTime(beside)) ? user : beside;
    try {
        const Bytes b = ReadFileBytes(path, kMaxSettingsFileBytes);
        return std::string(b.begin(), b.end());
    } catch (const Error&) {
        // Any Error from reading, such as a missing file, gives an empty string: the defaults.
        return {};
    }
}

std::string WriteSettingsFile(const std::string& name, const Bytes& data) {
    const std::string beside = ProgramFolder() + "/" + name;
    // When not installed, the program folder is tried first; a failed write falls through to the
    // user's config folder.
    if (!RunsInstalled()) {
        try {
            WriteFileAtomic(beside, data);
            return beside;
        } catch (const FileError&) {
        }
    }
    const std::string folder = UserConfigFolder();
    if (folder.empty())
        throw FileError(beside,
                        "no home folder to keep the settings in (HOME is not set, nor is one in the password database)",
                        ENOENT);
    if (!makeFolders(folder)) throw FileError(folder, "cannot create the settings folder", errno);
    const std::string user = folder + "/" + name;
    WriteFileAtomic(user, data);
    return user;
}

std::string WritableFolder(const std::string& name) {
    const std::string beside = ProgramFolder() + "/" + name;
    if (!RunsInstalled() && makeFolders(beside) && ::access(beside.c_str(), W_OK) == 0) return beside;
    const std::string cache = userFolder("XDG_CACHE_HOME", ".cache");
    if (cache.empty()) return {};
    const std::string user = cache + "/" + name;
    if (makeFolders(user) && ::access(user.c_str(), W_OK) == 0) return user;
    return {};
}

}  // namespace viramo
