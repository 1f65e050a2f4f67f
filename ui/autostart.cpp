/*
 * Writes or removes an XDG autostart desktop entry. SetAutostart takes the given program file, or
 * RunningProgramFile() when none is given, and the directory from ConfigDirectory.
 * SetAutostartEntry then works on <dir>/autostart/<name>.desktop: it removes the file when enable
 * is 0, and otherwise creates the directory and writes AutostartDesktopEntry's text through
 * WriteFileAtomically. Every failure returns quietly and leaves any earlier entry as it was.
 */
#include "ui/autostart.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/codepage.h"
#include "core/program_file.h"

namespace glimmora {
namespace {

// mkstemp creates files readable only by their owner, so this mode is set on the temporary file
// before it is renamed into place.
constexpr mode_t kEntryMode = 0644;

// A string value of a desktop entry: backslash and the control characters escaped.
std::string EscapeValue(std::string_view text) {
  // For example, a value a<TAB>b becomes a\tb. Every other byte, including multi-byte UTF-8,
  // passes through unchanged.
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// One Exec argument in double quotes: '"', '`', '$' and '\' get a backslash, '%' is doubled
// (field codes start with it).
std::string QuoteExecArgument(std::string_view argument) {
  // For example, /opt/a b/100%$x becomes "/opt/a b/100%%\$x". The caller then runs EscapeValue
  // over this result, which doubles that backslash, because string escapes are undone before the
  // Exec quoting is read.
  std::string out = "\"";
  for (const char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

std::string ConfigDirectory() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored. The home directory then comes from HOME, or else from
  // the password database. An empty result makes SetAutostartEntry do nothing.
  if (config && config[0] == '/') return config;
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') {
    const passwd* user = getpwuid(getuid());
    home = user ? user->pw_dir : nullptr;
  }
  if (!home || home[0] != '/') return {};
  return std::string(home) + "/.config";
}

// Writes the whole text to a temporary file beside `path` and renames it over `path`.
void WriteFileAtomically(const std::string& path, const std::string& text) {
  std::string temporary = path + ".XXXXXX";
  // mkstemp replaces the trailing XXXXXX in place, so the temporary file sits beside the entry and
  // the rename stays within one directory.
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return;
  bool written = fchmod(fd, kEntryMode) == 0;
  // write may accept fewer bytes than asked, so the loop resumes at done; it stops on an error or
  // a zero return.
  for (std::size_t done = 0; written && done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) written = false;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  // fsync and close still run after a failed write, so the descriptor is always closed, and the
  // data is flushed before the rename makes it visible.
  written = fsync(fd) == 0 && written;
  written = close(fd) == 0 && written;
  // On any failure the temporary file is removed and an existing entry keeps its old content.
  if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) unlink(temporary.c_str());
}

}  // namespace

std::string AutostartDesktopEntry(const std::string& name, const std::string& programPath) {
  // A bare file name has no parent, which gives an empty Path value.
  const std::string directory = std::filesystem::path(programPath).parent_path().string();
  // Name is converted from Windows-1251 to UTF-8. Exec is quoted and then escaped, while TryExec
  // and Path are only escaped.
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" +
         EscapeValue(Utf8FromCp1251(name)) + "\nExec=" + EscapeValue(QuoteExecArgument(programPath)) +
         "\nTryExec=" + EscapeValue(programPath) + "\nPath=" + EscapeValue(directory) + "\nTerminal=false\n";
}

void SetAutostartEntry(const std::string& configDirectory, int enable, const std::string& name,
                       const std::string& programPath) {
  // Without a directory or a name there is no file to address, so both writing and removing are
  // skipped.
  if (configDirectory.empty() || name.empty()) return;
  const std::string directory = configDirectory + "/autostart";
  const std::string path = directory + "/" + name + ".desktop";
  // Any nonzero enable writes the entry; 0 removes it, and a file that is already missing is
  // ignored.
  if (enable == 0) {
    unlink(path.c_str());
    return;
  }
  if (programPath.empty()) return;
  std::error_code error;
  // The error_code overload does not throw; on a failure the function returns before anything is
  // written.
  std::filesystem::create_directories(directory, error);
  if (error) return;
  WriteFileAtomically(path, AutostartDesktopEntry(name, programPath));
}

void SetAutostart(int enable, const std::string& name, const std::string& program) {
  if (!program.empty()) {
    SetAutostartEntry(ConfigDirectory(), enable, name, program);
    return;
  }
  SetAutostartEntry(ConfigDirectory(), enable, name, RunningProgramFile());
}

}  // namespace glimmora
