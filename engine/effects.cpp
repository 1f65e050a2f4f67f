#include "engine/effects.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/codepage.h"
#include "core/control_ids.h"
#include "core/control_store.h"
#include "core/number_text.h"
#include "core/process_state.h"
#include "core/regular_file.h"
#include "engine/effect_file_message.h"

namespace glimmora {
namespace {

constexpr std::string_view kSpeedPrefix = "speed=";
constexpr std::string_view kDelayPrefix = "delay=";

// The whole file, or nothing when it cannot be opened or read or is not a regular file (a
// missing file, a directory, a FIFO that would block, a device that never ends).
std::optional<std::string> ReadEffectFile(const std::string& fileName) {
  RegularFileRead read = ReadRegularFile(fileName);
  if (!read.opened || read.readFailed) return std::nullopt;
  return std::move(read.bytes);
}

// Lines end at CR, LF, CR LF or a zero byte; text after the last end is a line of its own.
std::vector<std::string_view> SplitLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n' && c != '\0') continue;
    lines.push_back(bytes.substr(start, i - start));
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

bool IsTakenLine(std::string_view line) {
  return line.starts_with('0') || line.starts_with('1') || line.starts_with(kDelayPrefix);
}

struct EffectNames {
  std::string fileName;
  std::string languageName;
};

EffectNames NamesOf(const ProcessState& state) {
  std::lock_guard lock(state.namesMutex);
  return {state.EffectFileName, state.LanguageName};
}

// The language's name as the effect file's lines hold it: a name taken from a UTF-8 file name
// (a Linux desktop) in its Windows-1251 form, when it has one; any other name as it is.
std::string LanguageLineOf(const std::string& languageName) {
  if (!IsValidUtf8(languageName)) return languageName;
  std::string cp1251 = Cp1251FromUtf8(languageName);
  return Utf8FromCp1251(cp1251) == languageName ? cp1251 : languageName;
}

}  // namespace

int CountEffects(const std::string& fileName, const std::string& languageName) {
  const std::optional<std::string> bytes = ReadEffectFile(fileName);
  if (!bytes) return -1;
  const std::vector<std::string_view> lines = SplitLines(*bytes);
  const std::string languageLine = LanguageLineOf(languageName);
  int count = 0;
  // A language line names the line after it; two in a row are one name and its language line.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != languageName && lines[i] != languageLine) continue;
    ++count;
    ++i;
  }
  return count;
}

void ListEffects(ProcessState& state, ControlStore& store) {
  const EffectNames names = NamesOf(state);
  const std::optional<std::string> bytes = ReadEffectFile(names.fileName);
  if (!bytes) return;
  const std::vector<std::string_view> lines = SplitLines(*bytes);
  const std::string languageLine = LanguageLineOf(names.languageName);
  std::vector<std::string_view> items;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != names.languageName && lines[i] != languageLine) continue;
    // The next line is the name, whatever it holds; a language line at the end names "".
    ++i;
    items.push_back(i < lines.size() ? lines[i] : std::string_view());
  }
  store.ReplaceItems(EffectCombo, items);
}

void LoadEffect(ProcessState& state, ControlStore& store, const std::string& name) {
  const std::optional<std::string> bytes = ReadEffectFile(NamesOf(state).fileName);
  if (!bytes) {
    state.EffectLines.Replace({});
    if (EffectFileMessage* message = state.EffectFileError.load()) message->Show();
    return;
  }
  EffectLineList::Lines taken;
  bool inEffect = false;
  bool tookLine = false;
  // Every test looks at the same line: the name line itself is taken when it begins with
  // "0" or "1", and a "speed=" line after the steps sets the speed before it ends the effect.
  for (std::string_view line : SplitLines(*bytes)) {
    if (line == name) {
      inEffect = true;
      tookLine = false;
    }
    if (!inEffect) continue;
    if (line.starts_with(kSpeedPrefix))
      store.SetState(EffectSpeedBar, LowWord(TextToNumber(line.substr(kSpeedPrefix.size()))));
    if (IsTakenLine(line)) {
      taken.emplace_back(line);
      tookLine = true;
    } else if (tookLine) {
      inEffect = false;
    }
  }
  state.EffectLines.Replace(std::move(taken));
}

}  // namespace glimmora
