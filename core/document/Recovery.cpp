#include "core/document/Recovery.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "core/codecs/Picture.h"
#include "core/document/ProjectFile.h"
#include "core/gfx/Resample.h"
#include "core/util/Errors.h"
#include "core/util/FileIO.h"

namespace viramo {

namespace fs = std::filesystem;

namespace {

constexpr int kKeptDocuments = 3;
constexpr int kThumbnailSide = 160;

std::string infoPath(const std::string& folder, const std::string& id) { return folder + "/" + id + ".info"; }

// A process that still runs (and so may still write its recovery).
bool running(long pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

bool readEntry(const std::string& folder, const std::string& id, RecoveryEntry& e) {
    std::string text;
    try {
        const Bytes b = ReadFileBytes(infoPath(folder, id), 64 * 1024);
        text.assign(b.begin(), b.end());
    } catch (const Error&) {
        return false;
    }
    e = RecoveryEntry{};
    e.id = id;
    e.project = folder + "/" + id + ".zrt";
    e.thumbnail = folder + "/" + id + ".png";
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "name") e.name = value;
        else if (key == "path") e.originalPath = value;
        else if (key == "time") e.time = static_cast<std::time_t>(std::atoll(value.c_str()));
        else if (key == "pid") e.pid = std::atol(value.c_str());
    }
    std::error_code ec;
    return fs::is_regular_file(e.project, ec);
}

std::vector<RecoveryEntry> allEntries(const std::string& folder) {
    std::vector<RecoveryEntry> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path p = it->path();
        if (p.extension() != ".info") continue;
        RecoveryEntry e;
        if (readEntry(folder, p.stem().string(), e)) out.push_back(std::move(e));
    }
    std::sort(out.begin(), out.end(), [](const RecoveryEntry& a, const RecoveryEntry& b) { return a.time > b.time; });
    return out;
}

}  // namespace

std::string RecoveryFolder() {
    std::string base;
    if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x == '/') base = x;
    else if (const char* home = std::getenv("HOME"); home && *home == '/') base = std::string(home) + "/.local/state";
    else return {};
    const std::string folder = base + "/fotoviramo";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) return {};
    ::chmod(folder.c_str(), 0700);  // unsaved photographs are nobody else's business
    return folder;
}

std::string NewRecoveryId() {
    static std::atomic<int> counter{0};
    return "document-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

void WriteRecovery(const std::string& folder, const std::string& id, const DocumentSnapshot& snapshot,
                   const std::string& name, const std::string& originalPath) {
    Document doc;
    doc.RestoreSnapshot(snapshot);
    SaveProject(doc, folder + "/" + id + ".zrt");
    const Bitmap32 flat = doc.Flatten();
    if (!flat.empty()) {
        const double s = std::min(1.0, double(kThumbnailSide) / std::max(flat.width(), flat.height()));
        Bitmap32 small = Resampled(flat, std::max(1, int(flat.width() * s)), std::max(1, int(flat.height() * s)),
                                   StretchFilter::Linear);
        small.setAllAlpha(255);
        WriteFileAtomic(folder + "/" + id + ".png", EncodePicture(small, PictureFormat::Png));
    }
    // Written last: a recovery without its description is never offered.
    std::ostringstream info;
    info << "name=" << name << "\npath=" << originalPath << "\ntime=" << std::time(nullptr) << "\npid=" << ::getpid()
         << "\n";
    const std::string text = info.str();
    WriteFileAtomic(infoPath(folder, id), Bytes(text.begin(), text.end()));

    std::vector<RecoveryEntry> all = allEntries(folder);
    for (size_t i = kKeptDocuments; i < all.size(); ++i) RemoveRecovery(folder, all[i].id);
}

void RemoveRecovery(const std::string& folder, const std::string& id) {
    if (folder.empty() || id.empty()) return;
    // The description first: what is left without it is never offered.
    for (const char* ext : {".info", ".zrt", ".png"}) ::unlink((folder + "/" + id + ext).c_str());
}

std::vector<RecoveryEntry> FindRecoveries(const std::string& folder) {
    std::vector<RecoveryEntry> out;
    for (RecoveryEntry& e : allEntries(folder))
        if (!running(e.pid) || e.pid == ::getpid()) out.push_back(std::move(e));
    return out;
}

}  // namespace viramo
