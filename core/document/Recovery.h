#pragma once
// Unsaved work kept against a crash or a power cut: while a document has
// changes, a project of it is written now and then into the recovery folder,
// and the next start offers what an editor that did not close normally left.
//
// Every running editor holds a lock of its own in that folder (EditorLock) from
// its start to its end; the system lets it go however the editor ends. A
// recovery belongs to the editor whose id begins its name, and what an editor
// that still holds its lock has written is never offered, pruned nor cleared
// by another.
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "core/document/Document.h"

namespace viramo {

enum class RecoveryFolderProblem {
    None,
    NoHome,        // neither XDG_STATE_HOME nor a home folder says where it is
    CannotMake,    // it cannot be made or opened
    NotAFolder,    // a link or a file stands where it belongs
    NotOwn,        // it belongs to another user
    OpenToOthers,  // other users may write in it
};

struct RecoveryPlace {
    std::string folder;  // empty when it cannot be used
    RecoveryFolderProblem problem = RecoveryFolderProblem::None;
    std::string path;  // the folder looked at, for the message
};

// $XDG_STATE_HOME/fotoviramo, or ~/.local/state/fotoviramo (see UserHome), made
// 0700 when missing. It is the program's own: a folder that is a link, owned by
// another user or writable by others is refused, and nothing is written into
// it or read from it; one that others may only read is closed to them.
RecoveryPlace OpenRecoveryFolder();
// OpenRecoveryFolder's folder; empty when refused.
std::string RecoveryFolder();

// The lock of one editor in the recovery folder: a lock file held from the
// editor's start to its end.
class EditorLock {
public:
    // A new editor's lock under a new id. Throws FileError.
    explicit EditorLock(const std::string& folder);
    // Takes over the lock of an editor that no longer runs, so that no other
    // editor offers or clears its recoveries while this one restores them;
    // null while that editor (or another that took it over) holds it.
    static std::unique_ptr<EditorLock> TakeOver(const std::string& folder, const std::string& editor);
    // Lets go of the lock and removes the lock file.
    ~EditorLock();
    EditorLock(const EditorLock&) = delete;
    EditorLock& operator=(const EditorLock&) = delete;

    const std::string& id() const { return id_; }
    // An id for a recovery of this editor, new at each call.
    std::string NewDocumentId();

private:
    EditorLock(std::string folder, std::string id, int fd) : folder_(std::move(folder)), id_(std::move(id)), fd_(fd) {}
    std::string folder_, id_;
    int fd_ = -1;
    int documents_ = 0;
};

// Whether the editor of that id holds its lock (or another took it over).
bool EditorRunning(const std::string& folder, const std::string& editor);

// What the recovery of one document holds.
struct RecoveryEntry {
    std::string id;            // the document's: the editor's id, '-', a number
    std::string editor;        // the id of the editor that wrote it
    std::string project;       // the project file
    std::string thumbnail;     // a small PNG of what the document looked like; empty when there is none
    std::string name;          // the document's name as the window's title showed it
    std::string originalPath;  // its file; empty for a new project
    std::time_t time = 0;      // when it was written
};

// Writes the snapshot as a recovery of id: its description (a few key=value
// lines, see KeyValues) first, then the project and a thumbnail, each file
// whole or not at all and never through a link; then removes the oldest
// recoveries past the last three, of editors that no longer run only. A kill
// at any point leaves the last whole recovery, or leftovers that
// ClearRecoveryLeftovers removes. Throws FileError.
void WriteRecovery(const std::string& folder, const std::string& id, const DocumentSnapshot& snapshot,
                   const std::string& name, const std::string& originalPath);
// Removes the recovery of a document (after a save or a normal close).
void RemoveRecovery(const std::string& folder, const std::string& id);
// The whole recoveries of editors that no longer run, newest first.
std::vector<RecoveryEntry> FindRecoveries(const std::string& folder);
// Removes what writers that were killed left half-made, of editors that no
// longer run: a project or thumbnail without its description, a description
// without its project, temporaries of unfinished writes, and lock files with
// nothing left to guard.
void ClearRecoveryLeftovers(const std::string& folder);

}  // namespace viramo
