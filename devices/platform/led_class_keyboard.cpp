#include "devices/platform/led_class_keyboard.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace glimmora {
namespace {

constexpr std::array<const char*, 3> kSuffixes = {"::numlock", "::capslock", "::scrolllock"};

// The text a brightness file holds, "" when it cannot be read.
std::string ReadValue(int fd) {
  char buffer[16];
  const ssize_t n = pread(fd, buffer, sizeof buffer - 1, 0);
  if (n <= 0) return {};
  return std::string(buffer, static_cast<std::size_t>(n));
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
  for (const std::string& name : names) {
    if (!name.starts_with("input")) continue;
    for (std::size_t k = 0; k < kSuffixes.size(); ++k) {
      if (!name.ends_with(kSuffixes[k])) continue;
      Led led;
      led.path = leds + "/" + name + "/brightness";
      led.fd = open(led.path.c_str(), O_RDWR | O_CLOEXEC);
      led.writable = led.fd >= 0;
      const int openError = errno;
      if (led.fd < 0) led.fd = open(led.path.c_str(), O_RDONLY | O_CLOEXEC);
      if (led.fd < 0) continue;
      std::ifstream max(leds + "/" + name + "/max_brightness");
      int maxBrightness = 0;
      led.lit = max >> maxBrightness && maxBrightness > 0 ? std::to_string(maxBrightness) : "1";
      if (!led.writable) ReportUnwritable(led, openError);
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
  return std::any_of(leds_.begin(), leds_.end(), [](const auto& key) { return !key.empty(); });
}

std::vector<LedClassKeyboard::Led>* LedClassKeyboard::LedsOf(char key) {
  switch (key) {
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
  const std::vector<Led>* leds = LedsOf(key);
  if (leds == nullptr || leds->empty()) return 0;
  return std::atoi(ReadValue(leds->front().fd).c_str()) > 0 ? 1 : 0;
}

void LedClassKeyboard::PressAndRelease(char key) {
  std::lock_guard lock(mutex_);
  std::vector<Led>* leds = LedsOf(key);
  if (leds == nullptr || leds->empty()) return;
  const bool on = std::atoi(ReadValue(leds->front().fd).c_str()) > 0;
  for (Led& led : *leds) {
    if (!led.writable) continue;
    const std::string value = on ? "0" : led.lit;
    if (pwrite(led.fd, value.data(), value.size(), 0) < 0) {
      led.writable = false;
      ReportUnwritable(led, errno);
    }
  }
}

void LedClassKeyboard::ReportUnwritable(const Led& led, int error) {
  if (reported_ || messages_ == nullptr) return;
  reported_ = true;
  std::fprintf(messages_,
               "glimmora: cannot write the keyboard LED %s (%s); the lock-key LEDs stay as they are. "
               "To allow it: sudo scripts/install-udev-rule.sh --keyboard-leds\n",
               led.path.c_str(), std::strerror(error));
  std::fflush(messages_);
}

}  // namespace glimmora
