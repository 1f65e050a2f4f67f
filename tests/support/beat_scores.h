// Scores of a beat tracker's steps against reference beats, for the real-music benchmarks:
// times in seconds on one clock, steps and beats sorted.
#pragma once

#include <string>
#include <vector>

namespace glimmora {

// A step within this of a reference beat hits it, in seconds.
constexpr double kBeatTolerance = 0.070;
// Scores count from this many seconds into a recording, once a tracker could have settled.
constexpr double kBeatSettleSeconds = 5.0;

// The F-measure of the steps from `from` on: each reference beat from `from` on takes the
// nearest unmatched step within `tolerance`. A step counts from `from` - `tolerance`.
double BeatFMeasure(const std::vector<double>& steps, const std::vector<double>& beats, double from, double tolerance);

// The share of the steps from `from` on that fall within `tolerance` of the middle between
// two reference beats: a tracker locked half a beat off has most of them there.
double HalfBeatShare(const std::vector<double>& steps, const std::vector<double>& beats, double from, double tolerance);

// For each reference beat from `from` on, the signed distance in ms to the nearest step within
// half a beat of it (negative: the step came first); beats with no step give nothing.
std::vector<double> StepOffsetsMs(const std::vector<double>& steps, const std::vector<double>& beats, double from);

// The tracker's tempo against the reference's: "1" for the same tempo, "2" for twice it, "1/2"
// for half, and so on for 3, 1/3, 3/2 and 2/3 (within 4 %); "?" for none of them, "-" for no
// tempo.
std::string TempoRatioName(double bpm, double referenceBpm);

// The value below which share `p` of the values lie; NaN for none.
double Percentile(std::vector<double> values, double p);

}  // namespace glimmora
