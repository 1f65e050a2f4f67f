/*
 * Refreshes the tempo part of the tray icon's tooltip every 500 ms from the beat source.
 */
#include "app/tempo_tooltip.h"

#include <QTimer>
#include <cmath>

#include "ui/tray_icon.h"

namespace glimmora {
namespace {

constexpr int kTempoRefreshMs = 500;

}  // namespace

std::string TempoText(const BeatTempo& tempo) {
  // The negated comparison also rejects NaN, and an unconfident tempo gives empty text.
  if (!tempo.confident || !(tempo.bpm > 0)) return {};
  // A tempo of 127.6 shows as "128 BPM".
  return std::to_string(std::lround(tempo.bpm)) + " BPM";
}

void ShowTempoInTooltip(TrayIcon& tray, const BeatSource& beats) {
  auto* timer = new QTimer(&tray);  // owned by the tray icon
  QObject::connect(timer, &QTimer::timeout, &tray,
                   [&tray, &beats] { tray.SetTooltipPart(TooltipPart::Tempo, TempoText(beats.Tempo())); });
  timer->start(kTempoRefreshMs);
}

}  // namespace glimmora
