#include "devices/platform/led_class_keyboard.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/process_state.h"

namespace glimmora {
namespace {

constexpr std::array<const char*, 3> kSuffixes = {"::numlock", "::capslock", "::scrolllock"};

// A trigger file lists every trigger; it is longer than a page only on unusual systems.
constexpr std::size_t kTriggerFileMax = 64 * 1024;

// The errors of a file whose LED has gone: ENODEV through a descriptor opened before, ENOENT
// when opening it by name.
bool WentAway(int error) { return error == ENODEV || error == ENOENT; }

// The active trigger in a trigger file's text ("none [kbd-capslock] kbd-numlock ..."): the
// name in brackets; empty for "none" or none marked.
std::string ActiveTriggerIn(const std::string& text) {
  const std::size_t open = text.find('[');
  const std::size_t close = text.find(']', open);
  if (open == std::string::npos || close == std::string::npos) return {};
  const std::string name = text.substr(open + 1, close - open - 1);
  return name == "none" ? std::string() : name;
}

}  // namespace

std::string LedClassKeyboard::SystemLedFolder() {
  const char* sysfs = std::getenv("SYSFS_PATH");
  return std::string(sysfs != nullptr && sysfs[0] != '\0' ? sysfs : "/sys") + "/class/leds";
}

LedClassKeyboard::LedClassKeyboard(const std::string& leds, std::FILE* messages) : messages_(messages) {
  std::error_code error;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(leds, error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::lock_guard lock(mutex_);
  for (const std::string& name : names) {
    if (!name.starts_with("input")) continue;
    for (std::size_t k = 0; k < kSuffixes.size(); ++k) {
      if (!name.ends_with(kSuffixes[k])) continue;
      Led led;
      led.folder = leds + "/" + name;
      led.keyboard = name.substr(0, name.find("::"));
      const std::string brightness = led.folder + "/brightness";
      led.fd = open(brightness.c_str(), O_RDONLY | O_CLOEXEC);
      if (led.fd < 0) continue;
      const int probe = open(brightness.c_str(), O_WRONLY | O_CLOEXEC);
      led.writable = probe >= 0;
      if (probe >= 0) {
        close(probe);
      } else {
        ReportUnwritable(brightness, errno);
      }
      std::ifstream max(led.folder + "/max_brightness");
      int maxBrightness = 0;
      led.lit = max >> maxBrightness && maxBrightness > 0 ? std::to_string(maxBrightness) : "1";
      led.trigger = ActiveTrigger(led).value_or("");
      led.saved = Lit(led).value_or(0);
      leds_[k].push_back(std::move(led));
    }
  }
}

LedClassKeyboard::~LedClassKeyboard() {
  for (auto& key : leds_) {
    for (Led& led : key) close(led.fd);
  }
}

bool LedClassKeyboard::HasLeds() const {
  std::lock_guard lock(mutex_);
  return std::any_of(leds_.begin(), leds_.end(), [](const auto& key) { return !key.empty(); });
}

std::vector<LedClassKeyboard::Led>* LedClassKeyboard::LedsOf(char key) {
  switch (std::tolower(static_cast<unsigned char>(key))) {
    case 'n':
      return &leds_[0];
    case 'c':
      return &leds_[1];
    case 's':
      return &leds_[2];
    default:
      return nullptr;
  }
}

int LedClassKeyboard::KeyState(char key) {
  std::lock_guard lock(mutex_);
  std::vector<Led>* leds = LedsOf(key);
  if (leds == nullptr) return 0;
  int state = 0;
  for (Led& led : *leds) {
    if (const std::optional<int> lit = Lit(led)) {
      state = *lit;
      break;
    }
  }
  DropGone();
  return state;
}

void LedClassKeyboard::PressAndRelease(char key) {
  std::lock_guard lock(mutex_);
  std::vector<Led>* leds = LedsOf(key);
  if (leds == nullptr) return;
  for (Led& led : *leds) {
    if (!led.writable) continue;
    if (const std::optional<int> lit = Lit(led)) WriteBrightness(led, 1 - *lit);
  }
  DropGone();
}

void LedClassKeyboard::SetKeyboardLed(char key, int on) {
  std::lock_guard lock(mutex_);
  std::vector<Led>* leds = LedsOf(key);
  if (leds == nullptr) return;
  const int wanted = on != 0 ? 1 : 0;
  for (Led& led : *leds) {
    if (!led.writable) continue;
    const std::optional<int> lit = Lit(led);
    if (lit && *lit != wanted) WriteBrightness(led, wanted);
  }
  DropGone();
}

void LedClassKeyboard::SampleLockKeys(ProcessState& state) {
  std::lock_guard lock(mutex_);
  std::array<int, 3> keys{};  // Num, Caps, Scroll Lock: the first LED that can be read
  for (std::size_t k = 0; k < leds_.size(); ++k) {
    bool first = true;
    for (Led& led : leds_[k]) {
      const std::optional<int> lit = Lit(led);
      if (!lit) continue;
      led.saved = *lit;
      if (first) keys[k] = *lit;
      first = false;
    }
  }
  DropGone();
  state.SavedCapsLock.store(keys[1]);
  state.SavedNumLock.store(keys[0]);
  state.SavedScrollLock.store(keys[2]);
}

void LedClassKeyboard::RestoreLockKeys(const ProcessState&) {
  std::lock_guard lock(mutex_);
  for (auto& key : leds_) {
    for (Led& led : key) Restore(led);
  }
  DropGone();
}

// The brightness first, then the trigger: a 0 written to brightness removes the trigger,
// while activating the trigger sets the brightness from the console's lock state and keeps
// the trigger.
void LedClassKeyboard::Restore(Led& led) {
  if (!led.writable) return;
  const std::optional<int> lit = Lit(led);
  if (!lit) return;
  const bool darkened = *lit != led.saved && WriteBrightness(led, led.saved) && led.saved == 0;
  if (led.gone || led.trigger.empty()) return;
  if (darkened || ActiveTrigger(led) != led.trigger) Write(led, "trigger", led.trigger, O_TRUNC);
}

std::optional<int> LedClassKeyboard::Lit(Led& led) {
  if (led.gone) return std::nullopt;
  char buffer[16];
  const ssize_t n = pread(led.fd, buffer, sizeof buffer - 1, 0);
  if (n < 0) {
    if (WentAway(errno)) Gone(led);
    return std::nullopt;
  }
  buffer[n] = '\0';
  return std::atoi(buffer) > 0 ? 1 : 0;
}

bool LedClassKeyboard::WriteBrightness(Led& led, int on) {
  if (Write(led, "brightness", on != 0 ? led.lit : "0", 0)) return true;
  led.writable = false;
  return false;
}

bool LedClassKeyboard::Write(Led& led, const char* file, const std::string& value, int flags) {
  const std::string path = led.folder + "/" + file;
  int error = 0;
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | flags);
  if (fd < 0) {
    error = errno;
  } else {
    const ssize_t n = write(fd, value.data(), value.size());
    error = n < 0 ? errno : n != static_cast<ssize_t>(value.size()) ? EIO : 0;
    close(fd);
  }
  if (error == 0) return true;
  if (WentAway(error)) {
    Gone(led);
  } else {
    ReportUnwritable(path, error);
  }
  return false;
}

// A trigger file that cannot be read is not taken as a sign that the LED went away: an LED
// may have no triggers at all.
std::optional<std::string> LedClassKeyboard::ActiveTrigger(const Led& led) {
  const int fd = open((led.folder + "/trigger").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[4096];
  ssize_t n = 0;
  while (text.size() < kTriggerFileMax && (n = read(fd, buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  if (n < 0) return std::nullopt;
  return ActiveTriggerIn(text);
}

void LedClassKeyboard::Gone(Led& led) {
  led.gone = true;
  if (std::find(goneKeyboards_.begin(), goneKeyboards_.end(), led.keyboard) != goneKeyboards_.end()) return;
  goneKeyboards_.push_back(led.keyboard);
  if (messages_ == nullptr) return;
  std::fprintf(messages_,
               "glimmora: the keyboard %s went away (unplugged); its lock-key LEDs are no longer driven, "
               "those of the other keyboards are.\n",
               led.keyboard.c_str());
  std::fflush(messages_);
}

void LedClassKeyboard::DropGone() {
  for (auto& key : leds_) {
    std::erase_if(key, [](const Led& led) {
      if (led.gone) close(led.fd);
      return led.gone;
    });
  }
}

void LedClassKeyboard::ReportUnwritable(const std::string& path, int error) {
  if (reported_ || messages_ == nullptr) return;
  reported_ = true;
  std::fprintf(messages_,
               "glimmora: cannot write the keyboard LED %s (%s); the lock-key LEDs stay as they are. "
               "To allow it: sudo scripts/install-udev-rule.sh --keyboard-leds\n",
               path.c_str(), std::strerror(error));
  std::fflush(messages_);
}

}  // namespace glimmora
