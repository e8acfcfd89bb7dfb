#include "core/util/FileIO.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <vector>
#include <mutex>
#include <random>
#include <string_view>
#include <thread>

#include "core/util/Errors.h"

namespace viramo {

namespace {
std::function<bool(int)>& faultHook() {
    static std::function<bool(int)> hook;
    return hook;
}

std::string errnoText() { return std::strerror(errno); }

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Reads up to len bytes at offset; returns 0 at the end of the file; throws
// FileError on failure.
std::size_t readSome(int fd, std::uint64_t offset, std::uint8_t* out, std::size_t len, const std::string& path) {
    for (;;) {
        const ssize_t n = ::pread(fd, out, len, static_cast<off_t>(offset));
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) throw FileError(path, "cannot read: " + errnoText(), errno);
    }
}
}  // namespace

void SetWriteFaultHook(std::function<bool(int)> hook) { faultHook() = std::move(hook); }

// ---------------------------------------------------------------------------------------------
// Reading

InputFile::InputFile(const std::string& path) : path_(path) {
    // Opening a pipe that nobody writes to would wait for ever, and opening a
    // terminal could make it the program's own: neither happens with these
    // flags, so what the name is can be looked at before anything is read.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) throw FileError(path, "cannot open: " + errnoText(), errno);
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        const int code = errno;
        const std::string why = "cannot read: " + errnoText();
        ::close(fd_);
        throw FileError(path, why, code);
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd_);
        throw FileError(path, "is a folder, not a file", EISDIR);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd_);
        throw FileError(path, "is a device or a pipe, not a plain file", EINVAL);
    }
    size_ = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::size_t InputFile::read(std::uint64_t at, std::uint8_t* out, std::size_t len) const {
    std::size_t got = 0;
    while (got < len) {
        const std::size_t n = readSome(fd_, at + got, out + got, len - got, path_);
        if (n == 0) break;
        got += n;
    }
    return got;
}

void InputFile::readAt(std::uint64_t at, std::size_t len, std::uint8_t* out) const {
    if (read(at, out, len) < len) throw FileError(path_, "the file was cut short while it was read", EIO);
}

Bytes InputFile::readAll(std::uint64_t maxBytes) const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw FileError(path_, "cannot read: " + errnoText(), errno);
    const std::uint64_t now = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    auto tooLarge = [&] {
        return FileError(path_, "is larger than the limit of " + std::to_string(maxBytes) + " bytes", EFBIG);
    };
    if (now > maxBytes) throw tooLarge();
    if (now > static_cast<std::uint64_t>(PTRDIFF_MAX)) throw FileError(path_, "is too large to read", EFBIG);
    // A buffer of the file's size: growing one while reading would hold the
    // old and the new copy at once, twice the file.
    Bytes data(static_cast<std::size_t>(now));
    data.resize(read(0, data.data(), data.size()));  // shorter when cut short since it was measured
    if (data.size() < now) return data;
    // A file that grows while read has more than its size said.
    std::uint8_t more[1 << 16];
    for (std::uint64_t got = data.size();;) {
        const std::size_t n = read(got, more, sizeof more);
        if (n == 0) break;
        if (got + n > maxBytes) throw tooLarge();
        data.insert(data.end(), more, more + n);
        got += n;
    }
    return data;
}

Bytes ReadFileBytes(const std::string& path) { return InputFile(path).readAll(); }

Bytes ReadFileBytes(const std::string& path, std::uint64_t maxBytes) {
    const InputFile f(path);
    if (f.size() > maxBytes)
        throw FileError(path, "is larger than the limit of " + std::to_string(maxBytes) + " bytes", EFBIG);
    return f.readAll(maxBytes);
}

// ---------------------------------------------------------------------------------------------
// Writing

namespace {

constexpr std::string_view kTempSuffix = ".viramo-tmp";
constexpr int kMaxLinks = 40;                          // as the system's own limit on a path
constexpr std::size_t kTempStemBytes = 200;            // leaves room for the rest within a name's 255 bytes

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path of the file that path names once the symbolic links of its last
// part are followed: saving through a link replaces the file it points to and
// keeps the link. A link to nothing gives the path the file is to be made at.
std::string followLinks(const std::string& path) {
    std::string p = path;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(p.c_str(), buf, sizeof buf);
        if (n < 0) throw FileError(path, "cannot follow the link: " + errnoText(), errno);
        if (n == 0 || static_cast<size_t>(n) >= sizeof buf)
            throw FileError(path, "the link's target is not a usable path", ENAMETOOLONG);
        const std::string target(buf, static_cast<size_t>(n));
        p = target[0] == '/' ? target : folderOf(p) + "/" + target;
    }
    errno = ELOOP;
    throw FileError(path, "cannot follow the link: " + errnoText(), errno);
}

bool isOurTemporary(std::string_view name) {
    return name.size() > kTempSuffix.size() && name.substr(name.size() - kTempSuffix.size()) == kTempSuffix;
}

constexpr std::time_t kFreshSeconds = 10;

}  // namespace

// A save holds a lock on its temporary while it writes, which the system lets
// go when the process ends however it ends: a temporary whose lock can be
// taken belongs to no running save.
void RemoveStaleTemporaries(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const int dfd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        if (!isOurTemporary(e->d_name)) continue;
        struct stat st {};
        if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // A save locks its temporary a moment after making it: one only
        // seconds old may be in that moment still.
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || std::time(nullptr) - st.st_mtime < kFreshSeconds) continue;
        const int fd = ::openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat opened {};
        // Still the same file, and no save holds it.
        if (::fstat(fd, &opened) == 0 && opened.st_ino == st.st_ino && opened.st_dev == st.st_dev &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dfd, e->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

namespace {

// The extended attributes of the replaced file (a desktop's tags, a comment,
// where it was downloaded from) go with its new contents, where the file
// system keeps them; the security ones only a privileged process may set are
// skipped quietly.
void copyExtendedAttributes(const std::string& from, int to) {
    const ssize_t listLen = ::listxattr(from.c_str(), nullptr, 0);
    if (listLen <= 0 || listLen > 64 * 1024) return;
    std::string names(static_cast<size_t>(listLen), '\0');
    const ssize_t got = ::listxattr(from.c_str(), names.data(), names.size());
    if (got <= 0) return;
    names.resize(static_cast<size_t>(got));
    std::vector<char> value;
    for (size_t at = 0; at < names.size();) {
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        if (name.empty()) continue;
        const ssize_t len = ::getxattr(from.c_str(), name.c_str(), nullptr, 0);
        if (len < 0 || len > 64 * 1024) continue;
        value.resize(static_cast<size_t>(len) + 1);
        const ssize_t read = ::getxattr(from.c_str(), name.c_str(), value.data(), static_cast<size_t>(len));
        if (read < 0) continue;
        (void)::fsetxattr(to, name.c_str(), value.data(), static_cast<size_t>(read), 0);
    }
}

std::string randomTag() {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random([] {
        std::random_device device;
        const auto clock = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        return (static_cast<std::uint64_t>(device()) << 32) ^ device() ^ clock ^
               (static_cast<std::uint64_t>(::getpid()) << 16) ^ std::hash<std::thread::id>{}(std::this_thread::get_id());
    }());
    std::string tag(6, 'x');
    for (char& c : tag) c = kAlphabet[random() % (sizeof kAlphabet - 1)];
    return tag;
}

// Creates a new temporary beside the file; never opens one that exists, nor
// follows a link planted at its name. Returns -1 with errno on failure.
int createTemporary(const std::string& folder, const std::string& name, mode_t mode, std::string& tmp) {
    const std::string stem = folder + "/." + name.substr(0, kTempStemBytes) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp = stem + randomTag() + std::string(kTempSuffix);
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Makes the rename durable: without it a crash may bring back the old file,
// or no file at all where there was none.
void syncFolder(const std::string& folder, const std::string& path) {
    Fd d;
    d.fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d.fd < 0) return;  // a folder we may write but not read cannot be synced; the data is
    if (::fsync(d.fd) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
        throw FileError(path, "the file was written but its folder could not be synced: " + errnoText(), errno);
}

}  // namespace

void WriteFileAtomic(const std::string& path, const Bytes& data, LinkAtPath links) {
    WriteFileAtomic(
        path, [&](const ByteSink& sink) { sink(data.data(), data.size()); }, links);
}

void WriteFileAtomic(const std::string& path, const std::function<void(const ByteSink&)>& produce, LinkAtPath links) {
    const std::string real = links == LinkAtPath::Follow ? followLinks(path) : path;
    const std::string folder = folderOf(real);
    RemoveStaleTemporaries(folder);

    struct stat old {};
    const bool replacing =
        (links == LinkAtPath::Follow ? ::stat(real.c_str(), &old) : ::lstat(real.c_str(), &old)) == 0;
    // The rename below replaces a link planted later by the link itself, never what it points to.
    if (replacing && S_ISLNK(old.st_mode))
        throw FileError(path, "is a symbolic link, which is not followed here", ELOOP);
    if (replacing && S_ISDIR(old.st_mode)) throw FileError(path, "is a folder, not a file", EISDIR);
    if (replacing && !S_ISREG(old.st_mode)) throw FileError(path, "is not a plain file", EINVAL);

    // A new file gets the usual permissions (the process's umask applies); a
    // replaced one starts private and takes the old file's before any data.
    std::string tmp;
    Fd f;
    f.fd = createTemporary(folder, nameOf(real), replacing ? 0600 : 0666, tmp);
    if (f.fd < 0) throw FileError(path, "cannot create: " + errnoText(), errno);
    // Held until the temporary is renamed or removed: see RemoveStaleTemporaries.
    (void)::flock(f.fd, LOCK_EX | LOCK_NB);
    auto fail = [&](const std::string& why) {
        ::close(f.fd);
        f.fd = -1;
        ::unlink(tmp.c_str());
        throw FileError(path, why, errno);
    };
    if (replacing) {
        struct stat mine {};
        if (::fstat(f.fd, &mine) != 0) fail("cannot create: " + errnoText());
        // Only a privileged process may give a file away; a group of one's own is allowed.
        if ((mine.st_uid != old.st_uid || mine.st_gid != old.st_gid) &&
            ::fchown(f.fd, old.st_uid, old.st_gid) != 0 && mine.st_gid != old.st_gid)
            (void)::fchown(f.fd, static_cast<uid_t>(-1), old.st_gid);
        // After fchown, which clears the set-user-ID bits.
        if (::fchmod(f.fd, old.st_mode & 07777) != 0) fail("cannot set the permissions: " + errnoText());
        copyExtendedAttributes(real, f.fd);
    }

    // Written in chunks of 1 MiB, gathered from the pieces as they come.
    const size_t chunk = 1 << 20;
    int index = 0;
    auto writeOut = [&](const std::uint8_t* p, size_t size) {
        size_t done = 0;
        while (done < size) {
            if (faultHook() && !faultHook()(index)) {
                errno = ENOSPC;
                fail("cannot write: " + errnoText());
            }
            const ssize_t n = ::write(f.fd, p + done, size - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                fail("cannot write: " + errnoText());
            }
            if (n == 0) {
                errno = ENOSPC;
                fail("cannot write: " + errnoText());
            }
            done += static_cast<size_t>(n);
        }
        ++index;
    };
    std::vector<std::uint8_t> gathered;
    gathered.reserve(chunk);
    const ByteSink sink = [&](const std::uint8_t* p, size_t size) {
        while (size > 0) {
            if (gathered.empty() && size >= chunk) {  // a whole chunk straight from the piece
                writeOut(p, chunk);
                p += chunk;
                size -= chunk;
                continue;
            }
            const size_t take = std::min(size, chunk - gathered.size());
            gathered.insert(gathered.end(), p, p + take);
            p += take;
            size -= take;
            if (gathered.size() == chunk) {
                writeOut(gathered.data(), chunk);
                gathered.clear();
            }
        }
    };
    try {
        produce(sink);
    } catch (...) {
        // A failed write has removed the temporary already; whatever the
        // maker of the pieces threw must not leave it behind either.
        if (f.fd >= 0) {
            ::close(f.fd);
            f.fd = -1;
            ::unlink(tmp.c_str());
        }
        throw;
    }
    if (!gathered.empty()) writeOut(gathered.data(), gathered.size());
    if (::fsync(f.fd) != 0) fail("cannot write: " + errnoText());
    const int closed = ::close(f.fd);
    f.fd = -1;
    if (closed != 0) {
        const std::string why = "cannot write: " + errnoText();
        ::unlink(tmp.c_str());
        throw FileError(path, why, errno);
    }
    if (::rename(tmp.c_str(), real.c_str()) != 0) {
        const std::string why = "cannot replace: " + errnoText();
        ::unlink(tmp.c_str());
        throw FileError(path, why, errno);
    }
    syncFolder(folder, path);
}

std::string Extension(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot);
}

std::string LowerExtension(const std::string& path) {
    std::string e = Extension(path);
    for (char& c : e)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return e;
}

}  // namespace viramo
