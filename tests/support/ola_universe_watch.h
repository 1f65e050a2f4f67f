// Following what olad announces for DMX universe 1, for tests and benchmarks that read back
// the values the program sent.
#pragma once

#include <ola/Callback.h>
#include <ola/client/ClientWrapper.h>
#include <ola/client/OlaClient.h>

namespace glimmora::testing {

// Registers `watcher` for universe 1 on the client of `wrapper`: its OnDmx gets every frame
// olad announces, its OnRegistered the registration's result (which sets its `registered`).
// Waits up to half a second for the registration; the select server to run for the frames.
template <typename Watcher>
ola::io::SelectServer* WatchUniverseOne(ola::client::OlaClientWrapper& wrapper, Watcher& watcher) {
  ola::client::OlaClient* client = wrapper.GetClient();
  client->SetDMXCallback(ola::NewCallback(&watcher, &Watcher::OnDmx));
  client->RegisterUniverse(1, ola::client::REGISTER, ola::NewSingleCallback(&watcher, &Watcher::OnRegistered));
  ola::io::SelectServer* server = wrapper.GetSelectServer();
  for (int i = 0; i < 50 && !watcher.registered; ++i) server->RunOnce(ola::TimeInterval(0, 10000));
  return server;
}

}  // namespace glimmora::testing
