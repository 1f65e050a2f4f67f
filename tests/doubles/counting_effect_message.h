// An effect-file error message that only counts how often it was asked for.
#pragma once

#include <atomic>

#include "engine/effect_file_message.h"

namespace glimmora {

class CountingEffectMessage : public EffectFileMessage {
 public:
  void Show() override { shown.fetch_add(1); }
  void WaitWhileShown(std::stop_token) override {}

  std::atomic<int> shown{0};
};

}  // namespace glimmora
