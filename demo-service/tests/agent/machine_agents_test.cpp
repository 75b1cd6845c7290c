// Live sessions of the in-process agents, against a console made of a second webrtcbin.
#include "agent/frame_stamp.hpp"
#include "agent/machine_agents.hpp"
#include "console_peer.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace vt::demo {
namespace {

using namespace std::chrono_literals;
using agent_test::console_options;
using agent_test::console_peer;

// Because the agent lives for the whole suite, each case uses a session id of its own and closes
// that session itself, so records of earlier cases stay readable without clashing.
class live_sessions : public testing::Test {
protected:
  // One agent serves every case, as one serves every machine in the service.
  static void SetUpTestSuite() { agents = make_machine_agents(); }
  // Resetting the shared pointer releases the agent once the last case has run.
  static void TearDownTestSuite() { agents.reset(); }

  // The spec asks for a 1280x720 source capped at 640x360 at 20 fps, so uncapped cases expect
  // 640x360 frames. The machine id is derived from the session id, so "h264" gives "m-h264".
  static agent_session_spec spec_for(const std::string& id, bool audio = true, bool control = true) {
    agent_session_spec spec;
    spec.session_id = id;
    spec.machine_id = "m-" + id;
    spec.machine_name = "WS-ENG-001";
    spec.display_id = "d-1";
    spec.source_width = 1280;
    spec.source_height = 720;
    spec.max_width = 640;
    spec.max_height = 360;
    spec.target_fps = 20;
    spec.audio_permitted = audio;
    spec.remote_control_permitted = control;
    return spec;
  }

  // The console's outbox must reach open() before start() sends the offer, so the agent can pass
  // its answer and candidates back through it.
  static std::unique_ptr<console_peer> start(const agent_session_spec& spec, console_options options = {}) {
    auto console = std::make_unique<console_peer>(*agents, spec.session_id, options);
    agents->open(spec, console->outbox());
    console->start();
    return console;
  }

  // Polls last_frame, which is re-checked whenever something arrives, for up to 8 s. False means
  // no frame of that size came in time, not that no frame came at all.
  static bool frame_of_size(const console_peer& console, int w, int h) {
    return console.wait_until(
        [&] {
          auto f = console.last_frame();
          return f && f->width == w && f->height == h;
        },
        8s);
  }

  // Falls back to an empty string when the record has no "state" key.
  static std::string state_of(const std::string& id) { return agents->record(id).value("state", ""); }

  // Declared inline static, so the pointer shared by the suite needs no definition outside the
  // class.
  static inline std::shared_ptr<viewing_agent> agents;
};

TEST_F(live_sessions, an_h264_session_answers_first_and_streams_stamped_frames_at_each_quality) {
  auto spec = spec_for("h264");
  auto console = start(spec);
  // Waiting for "connected" first means the outbox already holds the answer and candidates checked
  // below.
  ASSERT_TRUE(console->wait_until([&] { return state_of("h264") == "connected"; }, 8s));

  auto calls = console->outbox_calls();
  ASSERT_FALSE(calls.empty());
  // The answer must come before any trickled candidate.
  EXPECT_EQ(calls.front(), "answer");
  EXPECT_GT(std::count(calls.begin(), calls.end(), "candidate"), 0);
  // The default console offers only H264, so the answer must carry H264 and not VP8.
  EXPECT_NE(console->answer_sdp().find("H264/90000"), std::string::npos);
  EXPECT_EQ(console->answer_sdp().find("VP8/90000"), std::string::npos);
  // No loopback host address may appear in the answer's candidates.
  EXPECT_EQ(console->answer_sdp().find(" 127.0.0.1 "), std::string::npos);

  ASSERT_TRUE(frame_of_size(*console, 640, 360));
  auto frame = console->last_frame();
  // Compares the stamp carried in the picture with the time it was received; it must lie between 0
  // and 3 s old.
  auto age = agent::stamp_age_ms(frame->stamp, frame->at);
  EXPECT_GE(age, 0);
  EXPECT_LT(age, 3000);
  auto record = agents->record("h264");
  EXPECT_EQ(record["width"], 640);
  EXPECT_EQ(record["height"], 360);
  EXPECT_EQ(record["fps"], 20);

  // The 320x240 box gets 320x180 frames: the 16:9 source keeps its shape, so 320 wide gives 180
  // high, which fits under 240.
  agents->change_quality("h264", 320, 240, 10);
  ASSERT_TRUE(frame_of_size(*console, 320, 180));
  record = agents->record("h264");
  EXPECT_EQ(record["width"], 320);
  EXPECT_EQ(record["height"], 180);
  EXPECT_EQ(record["fps"], 10);

  // close sets "closed" at once, and a close from the agent's side sends the console no "ended".
  agents->close("h264");
  EXPECT_EQ(state_of("h264"), "closed");
  EXPECT_TRUE(console->ended_reasons().empty());
}

TEST_F(live_sessions, input_messages_land_in_the_record_and_talk_is_heard) {
  auto spec = spec_for("input");
  auto console = start(spec);
  // On failure, the record's dump and the number of frames seen show how far the session got.
  ASSERT_TRUE(console->wait_until([&] { return console->input_open(); }, 8s))
      << agents->record("input").dump() << " frames " << console->frames_seen();

  struct message {
    const char* text;
    bool valid;
  };
  // The table mixes good and bad messages. "move" without y, text that is not JSON, and a numeric
  // key are all counted as malformed.
  const message messages[] = {
      {R"({"type":"move","x":0.25,"y":0.5})", true},
      {R"({"type":"down","x":0.25,"y":0.5,"button":0})", true},
      {R"({"type":"up","x":0.25,"y":0.5,"button":0})", true},
      {R"({"type":"keydown","key":"O"})", true},
      {R"({"type":"keyup","key":"O"})", true},
      {R"({"type":"keydown","key":"k"})", true},
      {R"({"type":"keydown","key":"x"})", true},
      {R"({"type":"keydown","key":"Backspace"})", true},
      {R"({"type":"keydown","key":"Enter"})", true},
      {R"({"type":"keydown","key":"1"})", true},
      {R"({"type":"wheel","deltaX":0,"deltaY":120})", true},
      {R"({"type":"move","x":0.75})", false},
      {R"(not json)", false},
      {R"({"type":"keydown","key":7})", false},
      {R"({"type":"move","x":0.9,"y":0.1})", true},
  };
  std::size_t valid = 0, malformed = 0;
  // The stamp taken before sending bounds each event's receivedMs from below.
  auto before = agent::stamp_millis(std::chrono::system_clock::now());
  // Each message is counted as valid or malformed, so the record can be checked against the same
  // counts.
  for (const auto& m : messages) {
    console->send_input(m.text);
    (m.valid ? valid : malformed)++;
  }
  // Waits until every valid message is in inputEvents and every bad one is counted.
  ASSERT_TRUE(console->wait_until(
      [&] {
        auto r = agents->record("input");
        return r["inputEvents"].size() == valid && r["malformedInputs"] == malformed;
      },
      5s));
  auto record = agents->record("input");
  // Only keydowns type: "O", "k", "x", then Backspace removes "x", Enter adds a newline, and "1"
  // ends it, giving "Ok\n1".
  EXPECT_EQ(record["typedText"], "Ok\n1");
  // The pointer sits at the last valid move; the malformed move to x 0.75 left it untouched.
  EXPECT_DOUBLE_EQ(record["pointer"]["x"].get<double>(), 0.9);
  EXPECT_DOUBLE_EQ(record["pointer"]["y"].get<double>(), 0.1);
  const auto& events = record["inputEvents"];
  // Indexes count valid messages only: 0 move, 1 down, 3 keydown "O", 10 wheel.
  EXPECT_EQ(events[0]["type"], "move");
  EXPECT_EQ(events[1]["button"], 0);
  EXPECT_EQ(events[10]["deltaY"], 120);
  EXPECT_EQ(events[3]["key"], "O");
  for (const auto& e : events) {
    // receivedMs is narrowed to 32 bits before the difference is taken, and it must fall within 5
    // s of the stamp taken before sending.
    auto received = static_cast<std::uint32_t>(static_cast<std::uint64_t>(e["receivedMs"].get<double>()));
    EXPECT_LE(received - before, 5000u) << e.dump();
  }

  // The console's test tone, sent on its talk line, must be detected at a level above -45 dB.
  ASSERT_TRUE(console->wait_until([&] { return agents->record("input")["talkDetected"] == true; }, 8s));
  EXPECT_GT(agents->record("input")["talkLevelDb"].get<double>(), -45.0);
  agents->close("input");
}

TEST_F(live_sessions, without_permissions_input_is_unheard_and_sound_is_not_sent) {
  auto spec = spec_for("denied", /*audio=*/false, /*control=*/false);
  auto console = start(spec);
  // The data channel opens even when control is not permitted; only its messages go unheard.
  ASSERT_TRUE(console->wait_until([&] { return console->input_open(); }, 8s)) << console->answer_sdp();
  ASSERT_TRUE(frame_of_size(*console, 640, 360));
  console->send_input(R"({"type":"keydown","key":"a"})");
  console->send_input(R"({"type":"move","x":0.5,"y":0.5})");
  // Talk, had it been heard, is detected within half a second; input within milliseconds.
  console->wait_until([] { return false; }, 1500ms);
  auto record = agents->record("denied");
  EXPECT_TRUE(record["inputEvents"].empty());
  EXPECT_EQ(record["typedText"], "");
  EXPECT_EQ(record["talkDetected"], false);
  auto answer = console->answer_sdp();
  // Cuts the audio section from "m=audio" to the next "m=", or to the end when none follows.
  auto audio = answer.find("m=audio");
  ASSERT_NE(audio, std::string::npos);
  auto next = answer.find("m=", audio + 1);
  auto audio_section = answer.substr(audio, next - audio);
  // Neither sendonly nor sendrecv may appear, so no sound goes from the agent to the console.
  EXPECT_EQ(audio_section.find("a=sendonly"), std::string::npos) << audio_section;
  EXPECT_EQ(audio_section.find("a=sendrecv"), std::string::npos) << audio_section;
  agents->close("denied");
}

// 1366 pixels of RGB make rows of 4098 bytes, which GStreamer pads to 4100: unpadded rows
// skew every line of the picture, and the stamp with them.
TEST_F(live_sessions, an_odd_width_desktop_streams_whole_frames) {
  auto spec = spec_for("odd");
  spec.source_width = 1366;
  spec.source_height = 768;
  // With both caps at 0 frames come at the source size, which is why 1366x768 is expected.
  spec.max_width = 0;
  spec.max_height = 0;
  auto console = start(spec);
  ASSERT_TRUE(frame_of_size(*console, 1366, 768));
  auto frame = console->last_frame();
  auto age = agent::stamp_age_ms(frame->stamp, frame->at);
  EXPECT_GE(age, 0);
  EXPECT_LT(age, 3000);
  agents->close("odd");
}

TEST_F(live_sessions, an_offer_without_h264_is_answered_with_vp8) {
  auto spec = spec_for("vp8");
  console_options options;
  // A VP8-only console with no talk line must get VP8, with no H264 anywhere in the answer.
  options.video_codec = "VP8";
  options.talk = false;
  auto console = start(spec, options);
  ASSERT_TRUE(frame_of_size(*console, 640, 360));
  EXPECT_NE(console->answer_sdp().find("VP8/90000"), std::string::npos);
  EXPECT_EQ(console->answer_sdp().find("H264"), std::string::npos);
  EXPECT_EQ(agents->record("vp8")["videoCodec"], "VP8");
  agents->close("vp8");
}

// The agent builds an H.264 chain with sound when the ticket is issued: an offer that
// asks for something else, or a quality changed before the offer, must still be met.
struct prepared_case {
  // Used as both the session id and the test's printed name.
  const char* name;
  std::string console_codec;
  bool console_talk;
  bool audio_permitted;
  bool quality_before_offer;
};

// gtest prints a case by its name alone instead of its bytes.
void PrintTo(const prepared_case& c, std::ostream* os) { *os << c.name; }

// Reuses the suite's shared agent, with one prepared_case per instance.
class prepared_sessions : public live_sessions, public testing::WithParamInterface<prepared_case> {};

TEST_P(prepared_sessions, the_offer_is_met_whatever_was_built_ahead) {
  const auto& p = GetParam();
  auto spec = spec_for(p.name, p.audio_permitted, true);
  console_options options;
  options.video_codec = p.console_codec;
  options.talk = p.console_talk;
  // Built by hand rather than with start(), so a quality change can fall between open() and the
  // offer.
  console_peer console(*agents, spec.session_id, options);
  agents->open(spec, console.outbox());
  if (p.quality_before_offer) agents->change_quality(spec.session_id, 320, 240, 10);
  // Let the chain built ahead be in place before the offer comes.
  console.wait_until([] { return false; }, 200ms);
  console.start();
  // A quality set ahead gives 320x180, the 16:9 fit inside 320x240; otherwise the 640x360 cap
  // applies.
  const int width = p.quality_before_offer ? 320 : 640, height = p.quality_before_offer ? 180 : 360;
  ASSERT_TRUE(frame_of_size(console, width, height))
      << agents->record(spec.session_id).dump() << ", frames seen: " << console.frames_seen();
  EXPECT_NE(console.answer_sdp().find(p.console_codec + "/90000"), std::string::npos);
  EXPECT_EQ(agents->record(spec.session_id)["videoCodec"], p.console_codec);
  // sendrecv is expected only when the console talks and the ticket permits audio. In
  // "h264_at_a_quality_set_before" the console talks, but audio is denied, so sendrecv must be
  // absent.
  EXPECT_EQ(console.answer_sdp().find("a=sendrecv") != std::string::npos, p.console_talk && p.audio_permitted)
      << console.answer_sdp();
  EXPECT_TRUE(console.ended_reasons().empty());
  agents->close(spec.session_id);
}

INSTANTIATE_TEST_SUITE_P(
    offers, prepared_sessions,
    testing::Values(prepared_case{"vp8_after_h264", "VP8", true, true, false},
                    prepared_case{"no_audio_line", "H264", false, true, false},
                    prepared_case{"vp8_at_a_quality_set_before", "VP8", false, true, true},
                    prepared_case{"h264_at_a_quality_set_before", "H264", true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(live_sessions, close_is_idempotent_and_unknown_sessions_are_ignored) {
  // Calls naming an unknown session do nothing, and its record stays null.
  agents->close("nobody");
  agents->offer("nobody", "v=0");
  agents->remote_candidate("nobody", {{"candidate", "candidate:1 1 UDP 1 10.0.0.1 9 typ host"}});
  agents->change_quality("nobody", 640, 360, 15);
  EXPECT_TRUE(agents->record("nobody").is_null());

  auto spec = spec_for("twice");
  auto console = start(spec);
  // Waits for the first outbox call, so the session has taken its offer before it is closed.
  ASSERT_TRUE(console->wait_until([&] { return !console->outbox_calls().empty(); }, 8s));
  agents->close("twice");
  // A second close changes nothing.
  agents->close("twice");
  EXPECT_EQ(state_of("twice"), "closed");
  agents->change_quality("twice", 320, 180, 5);
  EXPECT_EQ(agents->record("twice")["width"], 640);  // a closed session no longer changes
  EXPECT_TRUE(console->ended_reasons().empty());
}

TEST_F(live_sessions, an_offer_that_is_not_sdp_ends_the_session_once) {
  auto spec = spec_for("garbage");
  // The console never calls start(); the test sends the bad offer to the agent itself.
  console_peer console(*agents, "garbage");
  agents->open(spec, console.outbox());
  agents->offer("garbage", "this is not a session description");
  ASSERT_TRUE(console.wait_until([&] { return !console.ended_reasons().empty(); }, 5s));
  agents->close("garbage");
  // The failure and the later close together produce exactly one "ended".
  EXPECT_EQ(console.ended_reasons().size(), 1u);
  EXPECT_EQ(state_of("garbage"), "closed");
}

}  // namespace
}  // namespace vt::demo
