#pragma once
// Unsaved work kept against a crash or a power cut: while a document has
// changes, a project of it is written now and then into the user's state
// folder, and the next start offers what a program that did not close
// normally left there.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "core/document/Document.h"

namespace viramo {

// $XDG_STATE_HOME/fotoviramo, or ~/.local/state/fotoviramo; made when missing.
// Empty when it cannot be made.
std::string RecoveryFolder();

// What the recovery of one document holds.
struct RecoveryEntry {
    std::string id;            // the document's, unique to one run of one program
    std::string project;       // the project file
    std::string thumbnail;     // a small PNG of what the document looked like
    std::string name;          // the document's name as the window's title showed it
    std::string originalPath;  // its file; empty for a new project
    std::time_t time = 0;      // when it was written
    long pid = 0;              // of the program that wrote it
};

// Writes the snapshot as a project, a thumbnail and what describes them, each
// file whole or not at all; then removes the oldest documents past the last
// three. Throws FileError.
void WriteRecovery(const std::string& folder, const std::string& id, const DocumentSnapshot& snapshot,
                   const std::string& name, const std::string& originalPath);
// Removes the recovery of a document (after a save or a normal close).
void RemoveRecovery(const std::string& folder, const std::string& id);
// The recoveries left by programs that are no longer running, newest first.
std::vector<RecoveryEntry> FindRecoveries(const std::string& folder);

// A document id for this run: the process and a counter.
std::string NewRecoveryId();

}  // namespace viramo
