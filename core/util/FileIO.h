#pragma once
// Whole-file reading and safe writing. A write goes to a temporary file of its
// own beside the target and is renamed over it only when complete, so a failed
// save never replaces a good file with a broken one, and two saves at once
// each leave a whole file.
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/util/LargeAlloc.h"

namespace viramo {

using Bytes = std::vector<std::uint8_t, LargeAllocator<std::uint8_t>>;

inline constexpr std::uint64_t kNoSizeLimit = std::numeric_limits<std::uint64_t>::max();

// A plain file open for reading. Anything else under the name (a device
// such as /dev/zero, a pipe nobody writes to, a socket) is refused before a
// byte is read: it has no size to bound a reader by, and a pipe could keep a
// reader waiting for ever. Closed on destruction.
class InputFile {
public:
    // FileError when it cannot be opened, is a folder (EISDIR) or is not a
    // plain file (EINVAL).
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const std::string& path() const { return path_; }
    std::uint64_t size() const { return size_; }  // when it was opened

    // Up to len bytes at offset at; fewer only where the file ends. FileError
    // when it cannot be read.
    std::size_t read(std::uint64_t at, std::uint8_t* out, std::size_t len) const;
    // Exactly len bytes at offset at. FileError when the file ends sooner (it
    // was cut short while read) or cannot be read.
    void readAt(std::uint64_t at, std::size_t len, std::uint8_t* out) const;
    // The whole file from its start in a buffer of its size, as it is now (it
    // may have grown or shrunk since opening). FileError when it holds more
    // than maxBytes.
    Bytes readAll(std::uint64_t maxBytes = kNoSizeLimit) const;

private:
    std::string path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// Reads the whole of a plain file into a buffer of its size; throws FileError
// when it cannot be opened or read, or is no plain file.
Bytes ReadFileBytes(const std::string& path);
// The same for a plain file of at most maxBytes: a larger one is refused with
// FileError (EFBIG) before it is read.
Bytes ReadFileBytes(const std::string& path, std::uint64_t maxBytes);

// Writes data to path atomically and throws FileError when it cannot.
// - The data goes to a new temporary ".NAME.XXXXXX.viramo-tmp", created
//   exclusively beside the file (never through a link planted there), is
//   synced, and is renamed over the file; the folder is then synced.
// - A file that is replaced keeps its permission bits and, where the system
//   permits, its owner and group.
// - A path that is a symbolic link replaces the file the link points to; the
//   link stays.
// - A replaced file's extended attributes are kept where the file system
//   keeps them.
// - Temporaries of this pattern left by a save that was killed (no running
//   save holds their lock) are removed from the folder when it is next written.
// Saves to one path at once each write a whole file; the last rename wins.
// With LinkAtPath::Refuse (files of a folder the program owns) a symbolic link
// at path is not followed: the save fails with FileError (ELOOP) and the link
// and what it points to stay as they were.
enum class LinkAtPath { Follow, Refuse };
void WriteFileAtomic(const std::string& path, const Bytes& data, LinkAtPath links = LinkAtPath::Follow);
// The same for a file made piece by piece: produce hands each piece to the
// sink it is given, in order, so a large file needs no copy of itself in
// memory. Whatever produce throws ends the save as a failed write does.
using ByteSink = std::function<void(const std::uint8_t* data, std::size_t size)>;
void WriteFileAtomic(const std::string& path, const std::function<void(const ByteSink&)>& produce,
                     LinkAtPath links = LinkAtPath::Follow);

// Removes from folder the temporaries of WriteFileAtomic that a save which was
// killed left there: those no running save holds and that are more than a few
// seconds old. Every save does this for its own folder.
void RemoveStaleTemporaries(const std::string& folder);

// Test hook: when set, called before each chunk written by WriteFileAtomic with
// the chunk index; returning false makes that write fail as a full disk would.
void SetWriteFaultHook(std::function<bool(int chunk)> hook);

// Lower-case extension including the dot ("photo.JPG" -> ".jpg"), empty if none.
std::string LowerExtension(const std::string& path);
// Extension as written, including the dot.
std::string Extension(const std::string& path);

}  // namespace viramo
