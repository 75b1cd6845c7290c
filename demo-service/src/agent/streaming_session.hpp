#pragma once
// One viewing session on the machine's side: the pipeline that draws the desktop,
// encodes it (and a test sound) and sends it through webrtcbin, answering the
// console's offer; and what the console sent back (input, talk audio).
//
// GStreamer calls back on its own threads; the session's record is guarded by its
// mutex, and building and tearing down the pipeline happen on the loop's thread.
#include "agent/gstreamer_loop.hpp"
#include "agent/live_desktop.hpp"
#include "agent/offered_media.hpp"
#include "agent/picture_size.hpp"
#include "agent/remote_input.hpp"
#include "agent/viewing_agent.hpp"

#include <gst/gst.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vt::demo::agent {

class streaming_session : public std::enable_shared_from_this<streaming_session> {
public:
  streaming_session(agent_session_spec spec, std::shared_ptr<agent_outbox> outbox, gstreamer_loop& loop);
  ~streaming_session();
  streaming_session(const streaming_session&) = delete;
  streaming_session& operator=(const streaming_session&) = delete;

  // At the ticket: builds what does not depend on the offer, so the offer only links and answers.
  void prepare();
  void offer(std::string sdp);
  void remote_candidate(nlohmann::json candidate);
  void change_quality(int max_width, int max_height, int target_fps);
  void close();
  nlohmann::json record() const;
  bool closed() const;

private:
  struct callbacks;
  friend struct callbacks;

  // One source-to-payloader chain in the pipeline, its payload type not yet set.
  struct media_branch {
    std::string codec;  // "H264", "VP8", "OPUS"; empty: none
    std::vector<GstElement*> elements;
    GstElement* pay = nullptr;
  };

  // On the loop's thread.
  void build_ahead();
  void answer_offer(const std::string& sdp);
  bool link_offered_lines(const std::vector<offered_line>& lines, std::string& why);
  media_branch add_video_branch(const std::string& codec);
  media_branch add_audio_branch();
  media_branch take_branch(media_branch& ahead, const std::string& codec, bool video);
  void drop_branch(media_branch& branch);
  void apply_quality();
  void add_pending_candidates();
  void end(std::string reason);
  void teardown();

  // On GStreamer's threads.
  void on_answer(GstPromise* promise);
  void on_input_message(const char* text);
  void on_level(const GstStructure* s);
  void link_incoming(GstPad* pad);

  void start_producing();
  void produce_frames();
  // The drawn desktop's caps at a frame rate.

  const agent_session_spec m_spec;
  const std::shared_ptr<agent_outbox> m_outbox;
  gstreamer_loop& m_loop;

  mutable std::mutex m_mutex;  // guards everything below up to the pipeline
  std::string m_state = "open";
  bool m_closed = false, m_ended = false, m_offered = false, m_remote_set = false;
  std::vector<nlohmann::json> m_pending_candidates;
  std::vector<std::string> m_mids;
  picture_size m_size;
  int m_fps;
  std::vector<nlohmann::json> m_events;
  int m_malformed = 0;
  input_effect m_input;
  bool m_talk_detected = false;
  double m_talk_level_db = -100;
  double m_talk_loud_ms = 0;
  std::string m_video_codec;

  // Owned by the loop's thread once built.
  GstElement* m_pipeline = nullptr;
  GstElement* m_webrtc = nullptr;
  GstElement* m_appsrc = nullptr;
  GstElement* m_sizer = nullptr;  // the capsfilter that sets size and rate
  GstElement* m_encoder = nullptr;
  std::string m_encoder_codec;
  GSource* m_bus_watch = nullptr;
  media_branch m_ahead_video, m_ahead_audio;  // built at prepare(), taken or dropped at the offer

  std::thread m_producer;
  std::mutex m_producer_mutex;
  std::condition_variable m_producer_wake;
  bool m_producer_stop = false;
  std::atomic<int> m_producer_fps;
};

}  // namespace vt::demo::agent
