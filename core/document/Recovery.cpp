#include "core/document/Recovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "core/codecs/Picture.h"
#include "core/document/Locations.h"
#include "core/document/Options.h"
#include "core/document/ProjectFile.h"
#include "core/gfx/Resample.h"
#include "core/util/Errors.h"
#include "core/util/FileIO.h"

namespace viramo {

namespace {

constexpr int kKeptDocuments = 3;
constexpr int kThumbnailSide = 160;
constexpr std::uint64_t kMaxDescriptionBytes = 64 * 1024;

// The editors of this version are "editor-PID-TAG"; "document-PID" wrote the
// recoveries of an earlier version, which kept no lock.
constexpr const char* kEditorPrefix = "editor-";
constexpr const char* kEarlierPrefix = "document-";
constexpr const char* kPieces[] = {".info", ".zrt", ".png"};  // description, project, thumbnail

std::string infoPath(const std::string& folder, const std::string& id) { return folder + "/" + id + ".info"; }
std::string projectPath(const std::string& folder, const std::string& id) { return folder + "/" + id + ".zrt"; }
std::string thumbnailPath(const std::string& folder, const std::string& id) { return folder + "/" + id + ".png"; }
std::string lockPath(const std::string& folder, const std::string& editor) { return folder + "/" + editor + ".lock"; }

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() > suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The editor that wrote a recovery: its id up to the last '-'.
std::string editorOf(const std::string& id) {
    const size_t dash = id.rfind('-');
    return dash == std::string::npos ? id : id.substr(0, dash);
}

// A plain file, not a link to one.
bool plainFile(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string randomTag() {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::string tag(8, 'x');
    for (char& c : tag) c = kAlphabet[device() % (sizeof kAlphabet - 1)];
    return tag;
}

// Opens the lock file at path and takes its lock without waiting. Returns the
// descriptor, or -1 with errno (EWOULDBLOCK: another holds it). The file must
// still be the one at that name once locked: one that whoever let it go last
// removed meanwhile would guard nothing, so that case is tried again.
int takeLock(const std::string& path, int createFlags) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | createFlags, 0600);
        if (fd < 0) return -1;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int why = errno;
            ::close(fd);
            errno = why;
            return -1;
        }
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino)
            return fd;
        ::close(fd);
        if (createFlags & O_EXCL) break;  // a new editor takes a new name instead
    }
    errno = EAGAIN;
    return -1;
}

bool readEntry(const std::string& folder, const std::string& id, RecoveryEntry& e) {
    const std::string info = infoPath(folder, id);
    if (!plainFile(info) || !plainFile(projectPath(folder, id))) return false;
    std::string text;
    try {
        const Bytes b = ReadFileBytes(info, kMaxDescriptionBytes);
        text.assign(b.begin(), b.end());
    } catch (const Error&) {
        return false;
    }
    const KeyValues values(text);
    e = RecoveryEntry{};
    e.id = id;
    e.editor = editorOf(id);
    e.project = projectPath(folder, id);
    if (plainFile(thumbnailPath(folder, id))) e.thumbnail = thumbnailPath(folder, id);
    if (const std::string* v = values.find("name")) e.name = *v;
    if (const std::string* v = values.find("path")) e.originalPath = *v;
    if (const std::string* v = values.find("time")) e.time = static_cast<std::time_t>(std::atoll(v->c_str()));
    return true;
}

// The pieces of every recovery in the folder by id, and the editors with a lock file.
struct FolderListing {
    std::map<std::string, std::set<std::string>> pieces;  // id -> the extensions present (links included)
    std::set<std::string> locks;
};

FolderListing listFolder(const std::string& folder) {
    FolderListing out;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return out;
    while (const dirent* d = ::readdir(dir)) {
        const std::string name = d->d_name;
        if (!startsWith(name, kEditorPrefix) && !startsWith(name, kEarlierPrefix)) continue;
        if (endsWith(name, ".lock")) {
            out.locks.insert(name.substr(0, name.size() - 5));
            continue;
        }
        for (const char* piece : kPieces)
            if (endsWith(name, piece))
                out.pieces[name.substr(0, name.size() - std::string(piece).size())].insert(piece);
    }
    ::closedir(dir);
    return out;
}

std::vector<RecoveryEntry> allEntries(const std::string& folder) {
    std::vector<RecoveryEntry> out;
    for (const auto& [id, pieces] : listFolder(folder).pieces) {
        RecoveryEntry e;
        if (pieces.count(".info") && readEntry(folder, id, e)) out.push_back(std::move(e));
    }
    std::sort(out.begin(), out.end(), [](const RecoveryEntry& a, const RecoveryEntry& b) { return a.time > b.time; });
    return out;
}

// Keeps the newest three; only recoveries of editors that no longer run are removed.
void prune(const std::string& folder) {
    std::vector<RecoveryEntry> all = allEntries(folder);
    size_t count = all.size();
    for (auto it = all.rbegin(); it != all.rend() && count > static_cast<size_t>(kKeptDocuments); ++it) {
        if (EditorRunning(folder, it->editor)) continue;
        RemoveRecovery(folder, it->id);
        --count;
    }
}

}  // namespace

RecoveryPlace OpenRecoveryFolder() {
    RecoveryPlace place;
    std::string base;
    if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x == '/') base = x;
    else if (const std::string home = UserHome(); !home.empty()) base = home + "/.local/state";
    else {
        place.problem = RecoveryFolderProblem::NoHome;
        return place;
    }
    place.path = base + "/fotoviramo";
    std::error_code ec;
    std::filesystem::create_directories(base, ec);
    if (::mkdir(place.path.c_str(), 0700) != 0 && errno != EEXIST) {
        place.problem = RecoveryFolderProblem::CannotMake;
        return place;
    }
    const int fd = ::open(place.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        place.problem =
            errno == ELOOP || errno == ENOTDIR ? RecoveryFolderProblem::NotAFolder : RecoveryFolderProblem::CannotMake;
        return place;
    }
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    if (!known) place.problem = RecoveryFolderProblem::CannotMake;
    else if (st.st_uid != ::geteuid()) place.problem = RecoveryFolderProblem::NotOwn;
    else if (st.st_mode & (S_IWGRP | S_IWOTH)) place.problem = RecoveryFolderProblem::OpenToOthers;
    // Unsaved photographs are nobody else's business.
    else if ((st.st_mode & 077) && ::fchmod(fd, 0700) != 0) place.problem = RecoveryFolderProblem::CannotMake;
    ::close(fd);
    if (place.problem == RecoveryFolderProblem::None) place.folder = place.path;
    return place;
}

std::string RecoveryFolder() { return OpenRecoveryFolder().folder; }

EditorLock::EditorLock(const std::string& folder) : folder_(folder) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        id_ = kEditorPrefix + std::to_string(::getpid()) + "-" + randomTag();
        fd_ = takeLock(lockPath(folder_, id_), O_CREAT | O_EXCL);
        if (fd_ >= 0) return;
        if (errno != EEXIST && errno != EAGAIN && errno != EWOULDBLOCK) break;
    }
    throw FileError(lockPath(folder_, id_), "cannot make the editor's lock file", errno);
}

std::unique_ptr<EditorLock> EditorLock::TakeOver(const std::string& folder, const std::string& editor) {
    if (startsWith(editor, kEarlierPrefix)) {  // no lock of its own: a lock file under its name does
        if (EditorRunning(folder, editor)) return nullptr;
    }
    const int fd = takeLock(lockPath(folder, editor), O_CREAT);
    if (fd < 0) return nullptr;
    return std::unique_ptr<EditorLock>(new EditorLock(folder, editor, fd));
}

EditorLock::~EditorLock() {
    // Removed while still held: whoever opens the name afterwards finds no lock to wait for.
    ::unlink(lockPath(folder_, id_).c_str());
    ::close(fd_);
}

std::string EditorLock::NewDocumentId() { return id_ + "-" + std::to_string(++documents_); }

bool EditorRunning(const std::string& folder, const std::string& editor) {
    if (startsWith(editor, kEarlierPrefix)) {
        const long pid = std::atol(editor.c_str() + std::string(kEarlierPrefix).size());
        if (pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM)) return true;
    }
    const int fd = ::open(lockPath(folder, editor).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return errno != ENOENT;  // what cannot be looked at is left alone
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

void WriteRecovery(const std::string& folder, const std::string& id, const DocumentSnapshot& snapshot,
                   const std::string& name, const std::string& originalPath) {
    Document doc;
    doc.RestoreSnapshot(snapshot);
    // The description first: a kill before the project is whole leaves a
    // description without a project (or with the last one), never a project
    // nothing describes, which would be neither offered nor cleared.
    const std::string text = KeyValueLine("name", name) + KeyValueLine("path", originalPath) +
                             KeyValueLine("time", std::to_string(std::time(nullptr)));
    const std::string info = infoPath(folder, id), project = projectPath(folder, id);
    WriteFileAtomic(info, Bytes(text.begin(), text.end()), LinkAtPath::Refuse);
    try {
        SaveProject(doc, project, LinkAtPath::Refuse);
    } catch (...) {
        if (!plainFile(project)) ::unlink(info.c_str());
        throw;
    }
    const Bitmap32 flat = doc.Flatten();
    if (!flat.empty()) {
        const double s = std::min(1.0, double(kThumbnailSide) / std::max(flat.width(), flat.height()));
        Bitmap32 small = Resampled(flat, std::max(1, int(flat.width() * s)), std::max(1, int(flat.height() * s)),
                                   StretchFilter::Linear);
        small.setAllAlpha(255);
        WriteFileAtomic(thumbnailPath(folder, id), EncodePicture(small, PictureFormat::Png), LinkAtPath::Refuse);
    }
    prune(folder);
}

void RemoveRecovery(const std::string& folder, const std::string& id) {
    if (folder.empty() || id.empty()) return;
    // The description first: what is left without it is never offered.
    for (const char* piece : kPieces) ::unlink((folder + "/" + id + piece).c_str());
}

std::vector<RecoveryEntry> FindRecoveries(const std::string& folder) {
    std::vector<RecoveryEntry> out;
    for (RecoveryEntry& e : allEntries(folder))
        if (!EditorRunning(folder, e.editor)) out.push_back(std::move(e));
    return out;
}

void ClearRecoveryLeftovers(const std::string& folder) {
    if (folder.empty()) return;
    RemoveStaleTemporaries(folder);
    const FolderListing listing = listFolder(folder);
    for (const auto& [id, pieces] : listing.pieces) {
        const bool whole = pieces.count(".info") && pieces.count(".zrt") && plainFile(infoPath(folder, id)) &&
                           plainFile(projectPath(folder, id));
        if (!whole && !EditorRunning(folder, editorOf(id))) RemoveRecovery(folder, id);
    }
    // A lock file that can be taken guards an editor that no longer runs.
    for (const std::string& editor : listing.locks) {
        const std::string path = lockPath(folder, editor);
        const int fd = takeLock(path, 0);
        if (fd < 0) continue;
        ::unlink(path.c_str());
        ::close(fd);
    }
}

}  // namespace viramo
