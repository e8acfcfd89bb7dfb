#pragma once
// Where the program finds its content and keeps its settings: beside the
// executable when that folder is writable, else in the user's XDG folders.
#include <cstdint>
#include <string>

#include "core/util/FileIO.h"

namespace viramo {

// The folder of the running executable; tests may point it elsewhere.
std::string ProgramFolder();
void SetProgramFolder(const std::string& folder);

// The shipped content file or folder at relative ("Patterns/pat1.bmp"):
// beside the program, else in ../share/fotoviramo beside it, where an
// installation puts it. The path beside the program when neither has it.
std::string ContentPath(const std::string& relative);

// True when the program runs installed: its content lies in
// ../share/fotoviramo and not beside it. An installed program keeps its
// settings and previews in the user's folders only, even when it could write
// into its own folder (run by root), so that removing it leaves nothing of
// ours there.
bool RunsInstalled();

// The user's home folder: HOME when it is an absolute path, else the one the
// password database gives the user. Empty when neither does: then nothing is
// kept per user (a shared folder such as /tmp is never taken in its place,
// where anyone could plant settings or read what is written).
std::string UserHome();

// The user's folder for settings ($XDG_CONFIG_HOME/fotoviramo or
// ~/.config/fotoviramo); empty without either.
std::string UserConfigFolder();

// The user's folder for content of their own, such as templates
// ($XDG_DATA_HOME/fotoviramo or ~/.local/share/fotoviramo); empty without either.
std::string UserDataFolder();

// The largest settings file read; a larger one reads as empty (the defaults):
// the real ones are a few hundred bytes.
inline constexpr std::uint64_t kMaxSettingsFileBytes = 64 * 1024;

// The text of a settings file: the newer of the copy beside the program and
// the copy in the user's folder (the one beside the program only when there is
// no user's folder); empty when that one cannot be read, is not a plain file or
// is larger than kMaxSettingsFileBytes.
std::string ReadSettingsFile(const std::string& name);
// Writes beside the program, or into the user's folder when that fails or the
// program runs installed.
// Returns the path written; throws FileError when neither can be written (or
// there is no user's folder).
std::string WriteSettingsFile(const std::string& name, const Bytes& data);

// A folder the program writes content into (the effect catalogue's previews):
// name beside the program when it can be made and written there, else in the
// user's cache folder ($XDG_CACHE_HOME/fotoviramo or ~/.cache/fotoviramo).
// Empty when neither can be made (or there is no user's folder).
std::string WritableFolder(const std::string& name);

}  // namespace viramo
