// The tray menu's sub-menu "Источник звука" (ac58): what the computer plays (ac59), the
// default input (ac60), then every source of the sound server by its description. The
// current choice is checked; a chosen source that the server does not list (unplugged) still
// shows, by its name. The items are made afresh each time the sub-menu opens, so the list is
// always the server's current one.
//
// Thread: main (GUI) thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/language_keys.h"

class QMenu;

namespace glimmora {

class SoundSources;

// Language keys of the sub-menu's title and its two fixed items.
inline constexpr const char* kSoundSourceMenuKeys[] = {kTextSoundSource, kTextSourcePlayed, kTextSourceDefaultInput};

class SoundSourceMenu {
 public:
  // Builds the sub-menu into `menu` (which it does not own) with the built-in texts.
  explicit SoundSourceMenu(QMenu& menu);

  // Where the list and the current choice come from (nullptr: no capture yet), and what
  // choosing an item does.
  void Connect(std::function<SoundSources*()> sources, std::function<void(const std::string&)> chosen);
  // Texts of ac58..ac60 (Windows-1251); other keys do nothing.
  void SetText(std::string_view key, std::string_view text);
  // Makes the items anew (done each time the sub-menu opens).
  void Fill();

 private:
  QMenu& menu_;
  std::string playedText_;  // UTF-8
  std::string inputText_;   // UTF-8
  std::function<SoundSources*()> sources_;
  std::function<void(const std::string&)> chosen_;
};

}  // namespace glimmora
