#include "sound/onset_envelope.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>

namespace glimmora {
namespace {

// The bands span this range; below it there is rumble, above it little rhythm at this rate.
constexpr double kLowestHz = 40.0;
constexpr double kHighestHz = 8000.0;
// log(1 + kCompression * magnitude): a rise counts by its ratio in loud bands and by its size
// in quiet ones, so that a ghost note after silence does not count as much as a loud hit.
constexpr float kCompression = 0.3f;
// The low band, where a kick drum is heard also under a bed of noise.
constexpr double kLowHz = 200.0;

double Mel(double hz) { return 2595.0 * std::log10(1.0 + hz / 700.0); }
double Hz(double mel) { return 700.0 * (std::pow(10.0, mel / 2595.0) - 1.0); }

}  // namespace

struct OnsetEnvelope::Aubio {
  Aubio()
      : pvoc(new_aubio_pvoc(kWindowSamples, kHopSamples)),
        input(new_fvec(kHopSamples)),
        spectrum(new_cvec(kWindowSamples)) {}
  ~Aubio() {
    if (pvoc != nullptr) del_aubio_pvoc(pvoc);
    if (input != nullptr) del_fvec(input);
    if (spectrum != nullptr) del_cvec(spectrum);
  }
  Aubio(const Aubio&) = delete;
  Aubio& operator=(const Aubio&) = delete;
  bool Ready() const { return pvoc != nullptr && input != nullptr && spectrum != nullptr; }

  aubio_pvoc_t* pvoc;
  fvec_t* input;
  cvec_t* spectrum;
};

OnsetEnvelope::OnsetEnvelope() : aubio_(std::make_unique<Aubio>()) {
  constexpr double kBinHz = static_cast<double>(kSampleRate) / kWindowSamples;
  const double low = Mel(kLowestHz);
  const double high = Mel(kHighestHz);
  for (int band = 0; band <= kBands; ++band) {
    const double hz = Hz(low + (high - low) * band / kBands);
    edges_[band] = static_cast<int>(std::lround(hz / kBinHz));
    // Every band holds at least one bin.
    if (band > 0) edges_[band] = std::max(edges_[band], edges_[band - 1] + 1);
  }
  for (int band = 0; band < kBands; ++band) low_[band] = edges_[band + 1] * kBinHz <= kLowHz;
}

OnsetEnvelope::~OnsetEnvelope() = default;

OnsetEnvelope::Onset OnsetEnvelope::Run(const float* samples) {
  if (!aubio_->Ready()) return {};
  std::copy(samples, samples + kHopSamples, fvec_get_data(aubio_->input));
  aubio_pvoc_do(aubio_->pvoc, aubio_->input, aubio_->spectrum);
  const smpl_t* norm = cvec_norm_get_data(aubio_->spectrum);
  Onset onset;
  for (int band = 0; band < kBands; ++band) {
    float sum = 0.0f;
    for (int bin = edges_[band]; bin < edges_[band + 1]; ++bin) sum += norm[bin];
    const float level = std::log1p(kCompression * sum / static_cast<float>(edges_[band + 1] - edges_[band]));
    const float rise = std::max(0.0f, level - previous_[band]);
    onset.whole += rise;
    if (low_[band]) onset.low += rise;
    previous_[band] = level;
  }
  return onset;
}

}  // namespace glimmora
