// Where the DMX writer's frames go: one real implementation over OLA's streaming client
// (ola_transport.h); tests use a recording double.
//
// Thread: the writer's thread only.
#pragma once

#include <cstdint>
#include <memory>

namespace glimmora::dmx {

class DmxTransport {
 public:
  virtual ~DmxTransport() = default;
  // Connects when not connected; false when the daemon cannot be reached.
  virtual bool Connect() = 0;
  virtual bool Connected() const = 0;
  // Sends one frame of `length` slots; false (and disconnected) when the daemon is lost.
  virtual bool Send(unsigned universe, const std::uint8_t* slots, int length) = 0;
  virtual void Disconnect() = 0;
};

}  // namespace glimmora::dmx
