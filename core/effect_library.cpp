#include "core/effect_library.h"

#include <utility>

#include "core/codepage.h"
#include "core/number_text.h"

namespace glimmora {
namespace {

constexpr std::string_view kSpeedPrefix = "speed=";
constexpr std::string_view kDelayPrefix = "delay=";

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

// The language's name as the effect file's lines hold it: a name taken from a UTF-8 file name
// (a Linux desktop) in its Windows-1251 form, when it has one; any other name as it is.
std::string LanguageLineOf(const std::string& languageName) {
  if (!IsValidUtf8(languageName)) return languageName;
  std::string cp1251 = Cp1251FromUtf8(languageName);
  return Utf8FromCp1251(cp1251) == languageName ? cp1251 : languageName;
}

}  // namespace

EffectLibrary::EffectLibrary(std::string bytes, const std::string& languageName)
    : bytes_(std::move(bytes)), lines_(SplitLines(bytes_)) {
  const std::string languageLine = LanguageLineOf(languageName);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i] != languageName && lines_[i] != languageLine) continue;
    // The next line is the name, whatever it holds; a language line at the end names "".
    ++i;
    names_.emplace_back(i < lines_.size() ? lines_[i] : std::string_view());
  }
}

EffectLibrary::EffectLibrary(std::vector<std::string> keptNames) : readable_(false), names_(std::move(keptNames)) {}

std::optional<Effect> EffectLibrary::Find(std::string_view name) const {
  if (!readable_) return std::nullopt;
  Effect effect;
  bool inEffect = false;
  bool tookLine = false;
  // Every test looks at the same line: the name line itself is taken when it begins with
  // "0" or "1", and a "speed=" line after the steps sets the speed before it ends the effect.
  for (std::string_view line : lines_) {
    if (line == name) {
      inEffect = true;
      tookLine = false;
    }
    if (!inEffect) continue;
    if (line.starts_with(kSpeedPrefix)) effect.speed = LowWord(TextToNumber(line.substr(kSpeedPrefix.size())));
    if (IsTakenLine(line)) {
      effect.lines.emplace_back(line);
      tookLine = true;
    } else if (tookLine) {
      inEffect = false;
    }
  }
  return effect;
}

void SharedEffectLibrary::Replace(std::shared_ptr<const EffectLibrary> library) {
  {
    std::lock_guard lock(mutex_);
    library_.swap(library);
  }
  // The library replaced is freed here, outside the lock, unless a reader still holds it.
}

std::shared_ptr<const EffectLibrary> SharedEffectLibrary::Current() const {
  std::lock_guard lock(mutex_);
  return library_;
}

}  // namespace glimmora
