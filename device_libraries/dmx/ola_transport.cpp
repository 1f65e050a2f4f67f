/*
 * Sends DMX frames to olad through one OLA streaming client that Connect creates. Connected
 * reports whether that client is held.
 */
#include "ola_transport.h"

#include <ola/DmxBuffer.h>
#include <ola/client/StreamingClient.h>

namespace glimmora::dmx {

OlaTransport::OlaTransport() = default;
OlaTransport::~OlaTransport() = default;

bool OlaTransport::Connect() {
  if (client_) return true;
  ola::client::StreamingClient::Options options;
  options.auto_start = false;  // never start a daemon of our own
  auto client = std::make_unique<ola::client::StreamingClient>(options);
  if (!client->Setup()) return false;
  client_ = std::move(client);
  return true;
}

bool OlaTransport::Send(unsigned universe, const std::uint8_t* slots, int length) {
  if (!client_) return false;
  ola::DmxBuffer buffer;
  buffer.Set(slots, static_cast<unsigned>(length));
  // A failed send drops the client, so Connected turns false and each Send fails until Connect
  // builds a new client.
  if (client_->SendDmx(universe, buffer)) return true;
  client_.reset();
  return false;
}

void OlaTransport::Disconnect() { client_.reset(); }

}  // namespace glimmora::dmx
