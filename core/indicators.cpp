/*
 * Draws the band indicators into one shared picture under a recursive mutex and, after each
 * redraw, copies the picture into the control store for the image concerned. Lamp redraws write
 * rows 0..19, bar redraws the level area and its grid, and the rest of the picture keeps what
 * earlier redraws left. Colours are read from the process state's atomics and turned into pixels
 * by PixelOf.
 */
#include "core/indicators.h"

#include <algorithm>
#include <cmath>

#include "core/control_ids.h"

namespace glimmora {
namespace {

constexpr int kLedFrameTop = 4;      // rows 0..4: frame above the lamp
constexpr int kLedLastRow = 14;      // rows 5..14: the lamp
constexpr int kLedFrameBottom = 19;  // rows 15..19: frame below the lamp
constexpr int kBarTop = 20;          // rows 20..79: the level bar area
constexpr int kPixelsPerUnit = 2;    // bar height per level unit
constexpr int kGridRows = 22;        // rows 80, 77, ..., 17 (80 lies below the picture)
constexpr int kGridSpacing = 3;

}  // namespace

Indicators::Indicators(ProcessState& state, ControlStore& store) : state_(state), store_(store) {}

std::unique_lock<std::recursive_mutex> Indicators::LockUnit() { return std::unique_lock(mutex_); }

// Callers hold mutex_. Rows are clamped to the picture, an empty range draws nothing, and each row
// spans all kWidth pixels.
void Indicators::FillRows(int first, int last, std::uint32_t colour) {
  first = std::max(first, 0);
  last = std::min(last, kHeight - 1);
  if (first > last) return;
  std::fill(picture_.begin() + first * kWidth, picture_.begin() + (last + 1) * kWidth, PixelOf(colour));
}

void Indicators::HandOver(int channel) { store_.SetPicture(BandImageId(channel), picture_, kWidth, kHeight); }

void Indicators::DrawChannelLed(int channel, int on) {
  if (channel < 0 || channel > kChannelCount) return;
  std::lock_guard lock(mutex_);
  const int colourIndex = on != 0 && channel != 0 ? channel : 0;
  const std::uint32_t frame = state_.BrLedColor.load(std::memory_order_relaxed);
  // The lamp rows 0..14 are filled first and the frame then overwrites 0..4 and adds 15..19, so
  // only rows 5..14 keep the lamp colour; colour index 0 is the off colour.
  FillRows(0, kLedLastRow, state_.ChannelColours[colourIndex].load(std::memory_order_relaxed));
  FillRows(0, kLedFrameTop, frame);
  FillRows(kLedLastRow + 1, kLedFrameBottom, frame);
  if (channel == 0) {
    // Channel 0 hands the same picture to all 18 images, so each shows the off lamp above the last
    // drawn bar.
    for (int k = 1; k <= kChannelCount; ++k) HandOver(k);
  } else {
    HandOver(channel);
  }
}

void Indicators::DrawBandBar(int band) {
  if (band < 0 || band >= kChannelCount) return;
  std::lock_guard lock(mutex_);
  FillRows(kBarTop, kHeight - 1, state_.BkSpectrColor.load(std::memory_order_relaxed));
  const float level = std::min(state_.BandLevels[band].load(std::memory_order_relaxed), kMaxLevel);
  // Nearest integer, ties to even (the default rounding mode). Not-a-number and negative
  // levels draw no bar.
  const int d = level > 0.0f ? static_cast<int>(std::nearbyint(level * kPixelsPerUnit)) : 0;
  // For example, level 12.3 gives 24.6, drawn as 25 rows (55..79); a level of 30 fills all 60
  // rows, 20..79.
  if (d > 0) FillRows(kHeight - d, kHeight - 1, state_.SpectrColor.load(std::memory_order_relaxed));
  const std::uint32_t grid = state_.GdSpectrColor.load(std::memory_order_relaxed);
  for (int i = 0; i < kGridRows; ++i) {
    // For i = 0 the row is 80, which FillRows clamps to an empty range; the grid lines drawn are
    // rows 77 down to 17, the last in the lamp's lower frame.
    const int row = kHeight - kGridSpacing * i;
    FillRows(row, row, grid);
  }
  HandOver(band + 1);
}

void Indicators::ClearBandLevels() {
  // The recursive mutex lets DrawBandBar lock again while this call holds it, so no other redraw
  // lands between the clearing and the 18 bars.
  std::lock_guard lock(mutex_);
  for (int b = 0; b < kChannelCount; ++b) state_.BandLevels[b].store(0.0f, std::memory_order_relaxed);
  for (int b = 0; b < kChannelCount; ++b) DrawBandBar(b);
}

}  // namespace glimmora
