#pragma once
// What a console's offer asks for, read from its SDP: each m-line's kind,
// direction and codecs, and the codec the agent answers with on each.
#include <optional>
#include <string>
#include <vector>

namespace vt::demo::agent {

struct offered_codec {
  int payload = 0;
  std::string name;  // upper case: "H264", "VP8", "OPUS"
  int clock_rate = 0;
  std::string channels;            // the rtpmap's encoding parameters, often empty
  std::string profile_level_id;    // H.264 only
  std::string packetization_mode;  // H.264 only; absent means "0"
};

struct offered_line {
  std::string kind;       // "video", "audio", "application"
  std::string direction;  // "sendrecv", "sendonly", "recvonly", "inactive"
  std::string mid;
  std::vector<offered_codec> codecs;  // in the offer's order of preference
};

// Null when the text is not a session description.
std::optional<std::vector<offered_line>> read_offer(const std::string& sdp);

// The codec the agent sends on a video line: H.264 in packetization mode 1
// (constrained baseline first), else VP8; none when neither is offered.
std::optional<offered_codec> chosen_video_codec(const offered_line& line);
std::optional<offered_codec> chosen_audio_codec(const offered_line& line);

}  // namespace vt::demo::agent
