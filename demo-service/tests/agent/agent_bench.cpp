// Measures the in-process agent: the time from offer to answer for the first session
// after start-up and for a later one, and the CPU one 720p30 session takes (from a
// 1080p desktop, and from a 720p one).
// The offer comes 100 ms after the session opens, as the live window's does after its ticket.
//   build/bin/agent_bench [seconds] [--cold]
// seconds: how long each session streams while its CPU is measured (default 10);
// --cold: start the agent without its warm-up, to see what the warm-up saves.
#include "agent/machine_agents.hpp"
#include "console_peer.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

using namespace std::chrono;
using vt::demo::agent_session_spec;
using vt::demo::agent_test::console_options;
using vt::demo::agent_test::console_peer;

namespace {

// User plus system CPU time of this process, in seconds.
double process_cpu_seconds() {
  std::ifstream in("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt
  double utime = 0, stime = 0;
  fields >> utime >> stime;
  return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

agent_session_spec spec(const std::string& id, int w, int h, int fps, int source_w = 1920,
                        int source_h = 1080) {
  agent_session_spec s;
  s.session_id = id;
  s.machine_id = "m-bench";
  s.machine_name = "WS-BENCH-001";
  s.source_width = source_w;
  s.source_height = source_h;
  s.max_width = w;
  s.max_height = h;
  s.target_fps = fps;
  s.audio_permitted = true;
  s.remote_control_permitted = true;
  return s;
}

constexpr auto ticket_to_offer = 100ms;

// Prints the time from the offer to the answer, and from the console's start (its
// offer included) to the answer: in one process the first DTLS element of either
// side makes the certificate, so without the warm-up the console's start pays for it.
void offer_to_answer(vt::demo::viewing_agent& agents, const std::string& id, const char* which) {
  console_options options;
  options.decode = false;
  console_peer console(agents, id, options);
  agents.open(spec(id, 1280, 720, 30), console.outbox());
  // The console's offer comes some time after the ticket: its window opens its viewing connection first.
  console.wait_until([] { return false; }, ticket_to_offer);
  auto started = steady_clock::now();
  console.start();
  console.wait_until([&] { return !console.answer_sdp().empty(); }, 10s);
  std::printf("offer to answer, %s session: %.0f ms (from the console's start: %.0f ms)\n", which,
              duration<double, std::milli>(console.answered_at() - console.offered_at()).count(),
              duration<double, std::milli>(console.answered_at() - started).count());
  agents.close(id);
}

struct picture_order {
  int width, height, fps;
};
constexpr picture_order balanced{1280, 720, 30};
constexpr picture_order tile{480, 270, 15};

void measure_cpu(vt::demo::viewing_agent& agents, const std::string& id, int source_w, int source_h,
                 int seconds, picture_order order = balanced) {
  console_options options;
  // The console only receives and drops the pictures, so nearly all the CPU measured is the sender's.
  options.decode = false;
  options.talk = false;
  console_peer console(agents, id, options);
  agents.open(spec(id, order.width, order.height, order.fps, source_w, source_h), console.outbox());
  console.start();
  console.wait_until([&] { return agents.record(id).value("state", "") == "connected"; }, 10s);
  console.wait_until([] { return false; }, 2s);  // past the first key frames
  double cpu0 = process_cpu_seconds();
  auto w0 = steady_clock::now();
  console.wait_until([] { return false; }, seconds * 1s);
  double cpu = process_cpu_seconds() - cpu0;
  double wall = duration<double>(steady_clock::now() - w0).count();
  auto r = agents.record(id);
  std::printf("one session %dx%d at %d fps from a %dx%d desktop (%s): %.1f %% of one core over %.0f s\n",
              r.value("width", 0), r.value("height", 0), r.value("fps", 0), source_w, source_h,
              r.value("state", "").c_str(), 100.0 * cpu / wall, wall);
  agents.close(id);
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 10;
  bool cold = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--cold")
      cold = true;
    else
      seconds = std::max(1, std::atoi(argv[i]));
  }
  auto t0 = steady_clock::now();
  auto agents = vt::demo::make_machine_agents({.warm_up = !cold});
  std::printf("start-up%s: %.0f ms\n", cold ? " without warm-up" : " (GStreamer, plugins, DTLS certificate)",
              duration<double, std::milli>(steady_clock::now() - t0).count());
  offer_to_answer(*agents, "first", "first");
  offer_to_answer(*agents, "second", "second");
  measure_cpu(*agents, "cpu-1080", 1920, 1080, seconds);
  measure_cpu(*agents, "cpu-720", 1280, 720, seconds);
  measure_cpu(*agents, "cpu-tile", 1920, 1080, seconds, tile);
  return 0;
}
