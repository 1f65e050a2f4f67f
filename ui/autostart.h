// Start at logon through an XDG autostart entry: <config>/autostart/<name>.desktop, where
// <config> is $XDG_CONFIG_HOME when it is an absolute path, otherwise ~/.config. Enabling
// writes the entry (replacing the file in one rename, so a reader never sees half of it);
// its Exec names the program file (or the launcher that sets up the user's folder) and its
// Path is that file's directory. Disabling removes the entry. Every failure
// is silent and changes nothing; nothing is ever read back.
//
// Thread: main thread (the event loop's autostart buttons).
#pragma once

#include <string>

namespace glimmora {

// The entry in the user's configuration directory for `program`: the launcher when the
// program was started through it, else (empty) the running program (/proc/self/exe).
// enable 1 writes it, 0 removes it; name (Windows-1251) names the entry and its file.
void SetAutostart(int enable, const std::string& name, const std::string& program = {});

// The same for a given configuration directory and program file.
void SetAutostartEntry(const std::string& configDirectory, int enable, const std::string& name,
                       const std::string& programPath);

// The desktop entry's text for a program file: Exec quoted and escaped so that any path
// (spaces, quotes, '$', '%', backslashes) runs that very file.
std::string AutostartDesktopEntry(const std::string& name, const std::string& programPath);

}  // namespace glimmora
