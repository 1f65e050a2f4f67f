// What takes the captured sound as it arrives: the ring the engine's spectrum is made from,
// the beat tracker. The capture hands every delivery to one consumer; SoundConsumers hands it
// on to several, so that the capture neither knows nor owns what listens.
//
// Threads: every call on the capture's thread (or with the capture's lock held), one at a
// time.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace glimmora {

class SoundConsumer {
 public:
  virtual ~SoundConsumer() = default;
  // The next samples: mono, 16-bit signed, 22050 Hz, in the order captured. One delivery from
  // the sound server may come in several parts.
  virtual void Deliver(std::span<const std::int16_t> samples) = 0;
  // The end of one delivery from the sound server.
  virtual void Delivered() {}
  // What was delivered so far is not the sound of the moment any more (a gap, a pause, another
  // source): forget it.
  virtual void Clear() = 0;
};

// Several consumers as one, each called in the order given.
class SoundConsumers : public SoundConsumer {
 public:
  SoundConsumers(std::initializer_list<SoundConsumer*> consumers) : consumers_(consumers) {}

  void Deliver(std::span<const std::int16_t> samples) override {
    for (SoundConsumer* consumer : consumers_) consumer->Deliver(samples);
  }
  void Delivered() override {
    for (SoundConsumer* consumer : consumers_) consumer->Delivered();
  }
  void Clear() override {
    for (SoundConsumer* consumer : consumers_) consumer->Clear();
  }

 private:
  std::vector<SoundConsumer*> consumers_;
};

}  // namespace glimmora
