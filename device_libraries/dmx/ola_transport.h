// The DMX transport over OLA's streaming client, to a running olad; it never starts a daemon
// of its own.
#pragma once

#include <memory>

#include "dmx_transport.h"

namespace ola::client {
class StreamingClient;
}

namespace glimmora::dmx {

class OlaTransport : public DmxTransport {
 public:
  OlaTransport();
  ~OlaTransport() override;

  bool Connect() override;
  bool Connected() const override { return client_ != nullptr; }
  bool Send(unsigned universe, const std::uint8_t* slots, int length) override;
  void Disconnect() override;

 private:
  std::unique_ptr<ola::client::StreamingClient> client_;
};

}  // namespace glimmora::dmx
