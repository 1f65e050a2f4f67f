/*
 * Steps through the current effect's lines, either one per timed step or one per beat. It picks a
 * random effect when the selection is on the last list item and the change counter has run out.
 * The line list is a shared snapshot, taken again only when its generation changes. stepCountdown_
 * holds steps back to the speed bar, pauseCounter_ carries out delay lines, and
 * effectChangeCounter_ counts passes or beats down to the next random change.
 */
#include "engine/effect_player.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/control_ids.h"
#include "core/effect_library.h"
#include "core/number_text.h"
#include "engine/effects.h"

namespace glimmora {
namespace {

constexpr std::string_view kDelayPrefix = "delay=";

}  // namespace

EffectPlayer::EffectPlayer(ProcessState& state, ControlStore& store, std::uint32_t randomSeed)
    : state_(state),
      store_(store),
      random_(randomSeed),
      // Empty until the first step takes the list in force, also one loaded before the engine
      // was made (start-up).
      lines_(std::make_shared<const EffectLineList::Lines>()) {}

void EffectPlayer::CountDown() {
  // While following the beat, counting happens per beat in FollowBeat instead.
  if (!following_ && effectChangeCounter_ > 0) --effectChangeCounter_;
}

void EffectPlayer::FollowBeat(bool following, bool beat) {
  // Switching to beat following shortens a longer countdown, so the next random change comes
  // within kRandomChangeBeats beats.
  if (following && !following_ && effectChangeCounter_ > kRandomChangeBeats) effectChangeCounter_ = kRandomChangeBeats;
  following_ = following;
  beat_ = following && beat;
  if (beat_ && effectChangeCounter_ > 0) --effectChangeCounter_;
}

void EffectPlayer::Select() {
  if (effectChangeCounter_ != 0) return;
  const std::shared_ptr<const EffectLibrary> library = state_.Effects.Current();
  const int count = library ? library->Count() : 0;
  if (store_.State(EffectCombo) != count - 1) return;
  // The draw takes items 1..count-2, leaving out the first and last items, so fewer than three
  // items leave nothing to draw.
  if (count < 3) return;
  std::uniform_int_distribution<int> item(1, count - 2);
  LoadEffectOf(*library, state_, store_, library->Names()[item(random_)]);
  effectChangeCounter_ = following_ ? kRandomChangeBeats : kRandomChangePasses;
}

void EffectPlayer::TakeReplacedList() {
  if (state_.EffectLines.Generation() == generation_) return;
  EffectLineList::Snapshot current = state_.EffectLines.Current();
  lines_ = std::move(current.lines);
  generation_ = current.generation;
  // With 4 lines, position_ becomes 3, and the next advance wraps it to 0.
  position_ = static_cast<int>(lines_->size()) - 1;  // the first step shows the first line
}

std::optional<EffectLine> EffectPlayer::Step() {
  if (pauseCounter_ >= 1) {
    --pauseCounter_;
    return std::nullopt;
  }
  if (stepCountdown_ != 0) {
    --stepCountdown_;
    return std::nullopt;
  }
  // The speed bar value is the number of calls skipped before the next step.
  stepCountdown_ = static_cast<std::int8_t>(store_.State(EffectSpeedBar));
  TakeReplacedList();
  const int count = static_cast<int>(lines_->size());
  // An empty list shows nothing, though the countdown has already been reloaded.
  if (count == 0) return std::nullopt;
  position_ = position_ >= count - 1 ? 0 : position_ + 1;
  const std::string& line = (*lines_)[position_];
  if (line.starts_with(kDelayPrefix)) {
    // The low word of the number after the prefix is the count of later calls that return nothing.
    pauseCounter_ = LowWord(TextToNumber(std::string_view(line).substr(kDelayPrefix.size())));
    return std::nullopt;
  }
  return LineOf(line);
}

std::optional<EffectLine> EffectPlayer::StepOnBeat() {
  // Beat stepping skips both the speed-bar countdown and any delay pause.
  if (!beat_) return std::nullopt;
  TakeReplacedList();
  const int count = static_cast<int>(lines_->size());
  // The next step line after the current position, passing over delay lines; a list of
  // delay lines only shows nothing.
  for (int passed = 0; passed < count; ++passed) {
    position_ = position_ >= count - 1 ? 0 : position_ + 1;
    const std::string& line = (*lines_)[position_];
    if (line.starts_with(kDelayPrefix)) continue;
    return LineOf(line);
  }
  return std::nullopt;
}

EffectLine EffectPlayer::LineOf(const std::string& line) {
  EffectLine shown;
  // A line shorter than 18 characters leaves its later channels off; only '1' switches a channel
  // on.
  for (int k = 1; k <= kChannelCount; ++k) shown.on[k - 1] = static_cast<int>(line.size()) >= k && line[k - 1] == '1';
  return shown;
}

}  // namespace glimmora
