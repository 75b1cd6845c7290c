#pragma once
// The stand-in's agents of every workstation, in-process: each viewing session is
// answered by a GStreamer pipeline that streams the machine's drawn desktop.
#include "agent/viewing_agent.hpp"

#include <memory>

namespace vt::demo {

struct machine_agents_options {
  // Load the plugins and make the DTLS certificate at creation, so the first
  // session answers as fast as the later ones.
  bool warm_up = true;
};

std::shared_ptr<viewing_agent> make_machine_agents(machine_agents_options options = {});

}  // namespace vt::demo
