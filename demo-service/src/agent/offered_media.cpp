/*
 * Reads a WebRTC SDP offer with GStreamer's SDP parser into one offered_line per media section,
 * holding its kind, direction, mid and the codecs described by its rtpmap and fmtp attributes.
 * Codecs are listed in the order of the section's format list. chosen_video_codec and
 * chosen_audio_codec then pick from a single line: video by a fixed ranking of H.264 in
 * packetization mode 1 and then VP8, audio as the first Opus entry.
 */
#include "agent/offered_media.hpp"

#include <gst/sdp/sdp.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

namespace vt::demo::agent {
namespace {

std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "a=fmtp:PT k=v;k=v" into its parameters, keys in lower case.
std::map<std::string, std::string> fmtp_params(const std::string& text) {
  std::map<std::string, std::string> out;
  std::istringstream in(text);
  std::string item;
  while (std::getline(in, item, ';')) {
    auto eq = item.find('=');
    if (eq == std::string::npos) continue;
    // Each item is split at its first '=' only, so a value may itself contain '='. Leading spaces
    // are removed from the key; the value is kept as is.
    auto key = item.substr(0, eq), value = item.substr(eq + 1);
    key.erase(0, key.find_first_not_of(' '));
    out[lower(key)] = value;
  }
  return out;
}

offered_line read_line(const GstSDPMedia* media) {
  offered_line line;
  line.kind = gst_sdp_media_get_media(media) ? gst_sdp_media_get_media(media) : "";
  // When no direction attribute is present the line defaults to sendrecv; if several are present,
  // the last one wins.
  line.direction = "sendrecv";
  std::map<int, offered_codec> by_payload;
  for (guint i = 0; i < gst_sdp_media_attributes_len(media); ++i) {
    const GstSDPAttribute* a = gst_sdp_media_get_attribute(media, i);
    std::string key = a->key ? a->key : "", value = a->value ? a->value : "";
    if (key == "sendrecv" || key == "sendonly" || key == "recvonly" || key == "inactive")
      line.direction = key;
    if (key == "mid") line.mid = value;
    if (key != "rtpmap" && key != "fmtp") continue;
    std::istringstream in(value);
    int pt = -1;
    std::string rest;
    // Attributes whose value does not begin with an integer payload type are skipped.
    if (!(in >> pt)) continue;
    std::getline(in >> std::ws, rest);
    // rtpmap and fmtp entries for the same payload type merge into one codec, whichever comes
    // first.
    auto& codec = by_payload[pt];
    codec.payload = pt;
    if (key == "rtpmap") {
      // NAME/RATE[/PARAMS]
      auto s1 = rest.find('/');
      codec.name = upper(rest.substr(0, s1));
      if (s1 != std::string::npos) {
        auto s2 = rest.find('/', s1 + 1);
        // "H264/90000" gives name H264 and clock rate 90000. "opus/48000/2" also sets channels to
        // "2". With no second slash, s2 is npos and the substring runs to the end.
        codec.clock_rate = std::atoi(rest.substr(s1 + 1, s2 - s1 - 1).c_str());
        if (s2 != std::string::npos) codec.channels = rest.substr(s2 + 1);
      }
    } else {
      auto params = fmtp_params(rest);
      if (params.contains("profile-level-id")) codec.profile_level_id = lower(params["profile-level-id"]);
      if (params.contains("packetization-mode")) codec.packetization_mode = params["packetization-mode"];
    }
  }
  // Only payload types listed in the format list that also have an rtpmap name are kept. fmtp-only
  // payloads are dropped.
  for (guint i = 0; i < gst_sdp_media_formats_len(media); ++i) {
    int pt = std::atoi(gst_sdp_media_get_format(media, i));
    auto it = by_payload.find(pt);
    if (it != by_payload.end() && !it->second.name.empty()) line.codecs.push_back(it->second);
  }
  return line;
}

}  // namespace

std::optional<std::vector<offered_line>> read_offer(const std::string& sdp) {
  GstSDPMessage* msg = nullptr;
  if (gst_sdp_message_new_from_text(sdp.c_str(), &msg) != GST_SDP_OK || !msg) return std::nullopt;
  std::optional<std::vector<offered_line>> lines;
  // An offer with no media sections returns nullopt, the same as one that fails to parse.
  if (gst_sdp_message_medias_len(msg) > 0) {
    lines.emplace();
    for (guint i = 0; i < gst_sdp_message_medias_len(msg); ++i)
      lines->push_back(read_line(gst_sdp_message_get_media(msg, i)));
  }
  gst_sdp_message_free(msg);
  return lines;
}

std::optional<offered_codec> chosen_video_codec(const offered_line& line) {
  // Ranks: constrained baseline, then baseline, then any H.264 profile (all in mode 1), then VP8.
  auto rank = [](const offered_codec& c) {
    if (c.name == "H264" && c.packetization_mode == "1") {
      // The first four hex digits of profile-level-id, already lower case, decide the rank:
      // "42e01f" gives 0, "42001f" gives 1 and "640032" gives 2.
      auto profile = c.profile_level_id.substr(0, 4);
      if (profile == "42e0") return 0;
      if (profile.starts_with("42")) return 1;
      return 2;
    }
    if (c.name == "VP8") return 3;
    return 99;
  };
  const offered_codec* best = nullptr;
  for (const auto& c : line.codecs)
    if (rank(c) < 99 && (!best || rank(c) < rank(*best))) best = &c;
  if (!best) return std::nullopt;
  return *best;
}

std::optional<offered_codec> chosen_audio_codec(const offered_line& line) {
  // The name is compared in upper case because read_line stores codec names that way.
  for (const auto& c : line.codecs)
    if (c.name == "OPUS") return c;
  return std::nullopt;
}

}  // namespace vt::demo::agent
