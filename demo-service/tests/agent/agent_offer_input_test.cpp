// Reading the console's offer and its input messages.
#include "agent/offered_media.hpp"
#include "agent/remote_input.hpp"

#include <gtest/gtest.h>

namespace vt::demo::agent {
namespace {

// Builds a bundled offer with video, audio and application sections in that order. video_lines
// must start with the payload list and its line end, and the audio direction is the only audio
// part that changes.
std::string offer_with(const std::string& video_lines, const std::string& audio_direction = "sendrecv") {
  return "v=0\r\no=- 1 0 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\na=group:BUNDLE video0 audio1 application2\r\n"
         "m=video 9 UDP/TLS/RTP/SAVPF " +
         video_lines +
         "m=audio 9 UDP/TLS/RTP/SAVPF 111 0\r\nc=IN IP4 0.0.0.0\r\na=mid:audio1\r\na=" + audio_direction +
         "\r\na=rtpmap:111 opus/48000/2\r\na=fmtp:111 minptime=10;useinbandfec=1\r\na=rtpmap:0 PCMU/8000\r\n"
         "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\nc=IN IP4 0.0.0.0\r\na=mid:application2\r\n"
         "a=sctp-port:5000\r\n";
}

// When codec is nullopt no choice is expected, and payload and profile go unchecked.
struct video_case {
  const char* name;
  std::string lines;  // payload list, then the attributes
  std::optional<std::string> codec;
  int payload;
  std::string profile;
};

class offered_video : public testing::TestWithParam<video_case> {};

// Each case also checks that the sections keep their order and that the offered video direction is
// read as written.
TEST_P(offered_video, picks_the_codec_the_agent_sends) {
  const auto& p = GetParam();
  auto lines = read_offer(offer_with(p.lines));
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->size(), 3u);
  EXPECT_EQ((*lines)[0].kind, "video");
  EXPECT_EQ((*lines)[0].mid, "video0");
  EXPECT_EQ((*lines)[0].direction, "recvonly");
  EXPECT_EQ((*lines)[2].kind, "application");
  auto chosen = chosen_video_codec((*lines)[0]);
  ASSERT_EQ(chosen.has_value(), p.codec.has_value());
  if (!chosen) return;
  EXPECT_EQ(chosen->name, *p.codec);
  EXPECT_EQ(chosen->payload, p.payload);
  EXPECT_EQ(chosen->profile_level_id, p.profile);
}

// These are the connection, mid and direction lines, placed right after each case's payload list.
const std::string c = "c=IN IP4 0.0.0.0\r\na=mid:video0\r\na=recvonly\r\n";

// The cases expect the following. Payload 127 with profile 42e01f is picked over VP8 at 96 and
// 42001f at 102, even though both come first. An H264 line with no packetization-mode is passed
// over. An rtx line is never picked. Lower-case codec names and upper-case profiles with spaces
// are read and lower-cased. VP9 and AV1 alone give no choice.
INSTANTIATE_TEST_SUITE_P(
    offers, offered_video,
    testing::Values(
        video_case{
            "chromium_order",
            "96 102 127\r\n" + c +
                "a=rtpmap:96 VP8/90000\r\na=rtpmap:102 H264/90000\r\n"
                "a=fmtp:102 level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42001f\r\n"
                "a=rtpmap:127 H264/90000\r\n"
                "a=fmtp:127 level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42e01f\r\n",
            "H264", 127, "42e01f"},
        video_case{"mode_zero_is_passed_over",
                   "98 100\r\n" + c +
                       "a=rtpmap:98 H264/90000\r\na=fmtp:98 profile-level-id=42e01f\r\n"
                       "a=rtpmap:100 H264/90000\r\n"
                       "a=fmtp:100 packetization-mode=1;profile-level-id=640032\r\n",
                   "H264", 100, "640032"},
        video_case{"vp8_only",
                   "96 97\r\n" + c + "a=rtpmap:96 VP8/90000\r\na=rtpmap:97 rtx/90000\r\na=fmtp:97 apt=96\r\n",
                   "VP8", 96, ""},
        video_case{"upper_case_profile",
                   "109\r\n" + c +
                       "a=rtpmap:109 h264/90000\r\n"
                       "a=fmtp:109 packetization-mode=1; profile-level-id=42E01F\r\n",
                   "H264", 109, "42e01f"},
        video_case{"nothing_the_agent_sends",
                   "98 35\r\n" + c + "a=rtpmap:98 VP9/90000\r\na=rtpmap:35 AV1/90000\r\n", std::nullopt, 0,
                   ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Section 1 is the audio line. The channel count is compared as the text "2", and the direction is
// the one the offer gave, not one the agent chooses.
TEST(offered_audio, is_opus_with_the_offers_payload_and_direction) {
  auto lines = read_offer(offer_with("96\r\n" + c + "a=rtpmap:96 VP8/90000\r\n", "sendonly"));
  ASSERT_TRUE(lines);
  auto opus = chosen_audio_codec((*lines)[1]);
  ASSERT_TRUE(opus);
  EXPECT_EQ(opus->payload, 111);
  EXPECT_EQ(opus->clock_rate, 48000);
  EXPECT_EQ(opus->channels, "2");
  EXPECT_EQ((*lines)[1].direction, "sendonly");
}

// Neither empty text nor text without SDP lines gives any sections.
TEST(offered_media_text, that_is_not_a_session_description_is_refused) {
  EXPECT_FALSE(read_offer(""));
  EXPECT_FALSE(read_offer("hello"));
}

struct input_case {
  const char* text;
  bool accepted;
  const char* type;
};

class input_messages : public testing::TestWithParam<input_case> {};

// The receive time passed in, 12.5 ms, must come back unchanged on every accepted event.
TEST_P(input_messages, are_read_or_refused) {
  auto event = read_input_message(GetParam().text, 12.5);
  ASSERT_EQ(event.has_value(), GetParam().accepted) << GetParam().text;
  if (event) {
    EXPECT_EQ(event->type, GetParam().type);
    EXPECT_EQ(event->received_ms, 12.5);
  }
}

// Refused cases are coordinates sent as strings, a press with no button or a negative one, a wheel
// without deltaX, an empty or missing key, an unknown or missing type, an array, truncated JSON
// and empty text.
INSTANTIATE_TEST_SUITE_P(
    messages, input_messages,
    testing::Values(input_case{R"({"type":"move","x":0.25,"y":0.75})", true, "move"},
                    input_case{R"({"type":"down","x":0.5,"y":0.5,"button":0})", true, "down"},
                    input_case{R"({"type":"up","x":0.5,"y":0.5,"button":2})", true, "up"},
                    input_case{R"({"type":"wheel","deltaX":0,"deltaY":-120})", true, "wheel"},
                    input_case{R"({"type":"keydown","key":"a"})", true, "keydown"},
                    input_case{R"({"type":"keyup","key":"Shift"})", true, "keyup"},
                    input_case{R"({"type":"move","x":"0.2","y":0.1})", false, ""},
                    input_case{R"({"type":"down","x":0.5,"y":0.5})", false, ""},
                    input_case{R"({"type":"down","x":0.5,"y":0.5,"button":-1})", false, ""},
                    input_case{R"({"type":"wheel","deltaY":3})", false, ""},
                    input_case{R"({"type":"keydown","key":""})", false, ""},
                    input_case{R"({"type":"keydown"})", false, ""},
                    input_case{R"({"type":"teleport","x":0,"y":0})", false, ""},
                    input_case{R"({"x":0,"y":0})", false, ""}, input_case{R"(["move",0,0])", false, ""},
                    input_case{R"({"type":"move","x":0.1)", false, ""}, input_case{"", false, ""}));

// Only keydown types: keyup and Shift add nothing, Backspace removes the x, Enter adds a newline
// and é is appended, which gives "hi\né". The final press at 1.5, -0.1 checks that the pointer is
// held inside 0..1.
TEST(input_effect_of_events, moves_the_pointer_and_edits_the_typed_text) {
  input_effect effect;
  double t = 0;
  for (const char* text :
       {R"({"type":"move","x":0.2,"y":0.3})", R"({"type":"keydown","key":"h"})",
        R"({"type":"keyup","key":"h"})", R"({"type":"keydown","key":"i"})", R"({"type":"keydown","key":"x"})",
        R"({"type":"keydown","key":"Backspace"})", R"({"type":"keydown","key":"Enter"})",
        R"({"type":"keydown","key":"Shift"})", R"({"type":"keydown","key":"é"})",
        R"({"type":"down","x":1.5,"y":-0.1,"button":0})"}) {
    auto event = read_input_message(text, ++t);
    ASSERT_TRUE(event) << text;
    effect.apply(*event);
  }
  EXPECT_EQ(effect.typed_text, "hi\né");
  EXPECT_EQ(effect.pointer_x, 1.0);  // held at the picture's edge
  EXPECT_EQ(effect.pointer_y, 0.0);

  // A second Backspace after the sequence tests deletion of a multi-byte UTF-8 letter.
  auto backspace = read_input_message(R"({"type":"keydown","key":"Backspace"})", ++t);
  effect.apply(*backspace);
  EXPECT_EQ(effect.typed_text, "hi\n");  // the whole two-byte letter goes
}

}  // namespace
}  // namespace vt::demo::agent
