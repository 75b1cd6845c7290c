/*
 * Plays the console's side of a live session in-process, against a viewing_agent, on GStreamer's
 * webrtcbin. One state object is both the agent's outbox and the user data of every GStreamer
 * callback, and it is shared with the agent through outbox(). start builds a receive-only video
 * line, optional talk-back audio and an optional input channel, then makes one offer whose text
 * goes to the agent. Incoming video is decoded to RGB so each frame's stamp can be read, or
 * dropped, and every recorded change passes through note to wake wait_until.
 */
#include "console_peer.hpp"

#include "agent/frame_stamp.hpp"

#include <gst/app/gstappsink.h>
#include <gst/webrtc/webrtc.h>

namespace vt::demo::agent_test {

// The agent calls these overrides from its own threads, and GStreamer calls the static callbacks
// from its threads.
struct console_peer::state : agent_outbox {
  viewing_agent* agent = nullptr;
  std::string session_id;
  console_options options;
  GstElement* pipeline = nullptr;
  GstElement* webrtc = nullptr;
  GObject* channel = nullptr;

  // The mutex guards the recorded fields below it; pipeline, webrtc and channel are set in start
  // and read without it.
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::vector<std::string> calls;
  std::string answer_text;
  std::chrono::steady_clock::time_point offered, answered;
  std::vector<std::string> ended_reasons;
  std::optional<seen_frame> frame;
  int frames = 0;
  bool channel_open = false;

  // Notifies after the lock is released, so woken waiters do not block straight away on it.
  void note(const std::function<void()>& change) {
    {
      std::lock_guard lock(mutex);
      change();
    }
    changed.notify_all();
  }

  // The answer is recorded before it is applied, so a waiter can see it while webrtcbin is still
  // taking it.
  void answer(std::string sdp) override {
    note([&] {
      calls.push_back("answer");
      answer_text = sdp;
      answered = std::chrono::steady_clock::now();
    });
    GstSDPMessage* message = nullptr;
    gst_sdp_message_new_from_text(sdp.c_str(), &message);
    // The description takes ownership of the parsed message, so freeing the description frees
    // both.
    auto* desc = gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_ANSWER, message);
    g_signal_emit_by_name(webrtc, "set-remote-description", desc, nullptr);
    gst_webrtc_session_description_free(desc);
  }

  void ice_candidate(nlohmann::json candidate) override {
    note([&] { calls.push_back("candidate"); });
    std::string text = candidate.value("candidate", "");
    guint index = candidate.value("sdpMLineIndex", 0u);
    g_signal_emit_by_name(webrtc, "add-ice-candidate", index, text.c_str());
  }

  void ended(std::string reason) override {
    note([&] {
      calls.push_back("ended");
      ended_reasons.push_back(std::move(reason));
    });
  }

  // Runs when create-offer completes. The local description is set before the text is sent, and
  // offered is stamped before the agent sees the offer, so answered always comes after it.
  static void on_offer(GstPromise* promise, gpointer data) {
    auto* s = static_cast<state*>(data);
    GstWebRTCSessionDescription* offer = nullptr;
    gst_structure_get(gst_promise_get_reply(promise), "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &offer,
                      nullptr);
    gst_promise_unref(promise);
    if (!offer) return;
    g_signal_emit_by_name(s->webrtc, "set-local-description", offer, nullptr);
    gchar* text = gst_sdp_message_as_text(offer->sdp);
    s->note([&] { s->offered = std::chrono::steady_clock::now(); });
    s->agent->offer(s->session_id, text);
    g_free(text);
    gst_webrtc_session_description_free(offer);
  }

  // Local candidates go to the agent with the same field names that ice_candidate reads.
  static void on_ice_candidate(GstElement*, guint index, gchar* candidate, gpointer data) {
    auto* s = static_cast<state*>(data);
    s->agent->remote_candidate(s->session_id, {{"candidate", candidate}, {"sdpMLineIndex", index}});
  }

  static void on_channel_open(GObject*, gpointer data) {
    auto* s = static_cast<state*>(data);
    s->note([&] { s->channel_open = true; });
  }

  // The appsink keeps only the newest buffer and drops the rest, so a slow reader sees the latest
  // frame and frames counts only the samples pulled.
  static GstFlowReturn on_sample(GstAppSink* sink, gpointer data) {
    auto* s = static_cast<state*>(data);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample) return GST_FLOW_OK;
    const GstStructure* st = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
    seen_frame f;
    gst_structure_get_int(st, "width", &f.width);
    gst_structure_get_int(st, "height", &f.height);
    f.at = std::chrono::system_clock::now();
    GstMapInfo map;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
      // RGB rows are padded to four bytes.
      int stride = (f.width * 3 + 3) & ~3;
      // At 854 wide, 2562 bytes a row round up to a stride of 2564.
      f.stamp = agent::read_frame_stamp(map.data, f.width, f.height, stride);
      gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    s->note([&] {
      s->frame = f;
      ++s->frames;
    });
    return GST_FLOW_OK;
  }

  // Video from decodebin is converted to RGB for on_sample; any other stream is dropped
  // unsynchronised.
  static void on_decoded_pad(GstElement*, GstPad* pad, gpointer data) {
    auto* s = static_cast<state*>(data);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    bool video = caps && g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "video/");
    if (caps) gst_caps_unref(caps);
    GstElement* sink;
    if (video) {
      GstElement* bin = gst_parse_bin_from_description(
          "videoconvert ! video/x-raw,format=RGB ! appsink name=frames sync=false max-buffers=1 drop=true "
          "emit-signals=true",
          TRUE, nullptr);
      GstElement* appsink = gst_bin_get_by_name(GST_BIN(bin), "frames");
      g_signal_connect(appsink, "new-sample", G_CALLBACK(&state::on_sample), s);
      gst_object_unref(appsink);
      sink = bin;
    } else {
      sink = gst_element_factory_make("fakesink", nullptr);
      g_object_set(sink, "sync", FALSE, nullptr);
    }
    s->attach(pad, sink);
  }

  // webrtcbin also adds sink pads, and those are skipped. Video is decoded only when
  // options.decode is set; everything else flows into a fakesink so the stream still runs.
  static void on_incoming(GstElement*, GstPad* pad, gpointer data) {
    auto* s = static_cast<state*>(data);
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
    GstCaps* caps = gst_pad_get_current_caps(pad);
    const gchar* media = caps ? gst_structure_get_string(gst_caps_get_structure(caps, 0), "media") : nullptr;
    bool video = media && g_str_equal(media, "video");
    if (caps) gst_caps_unref(caps);
    GstElement* next;
    if (video && s->options.decode) {
      next = gst_element_factory_make("decodebin", nullptr);
      g_signal_connect(next, "pad-added", G_CALLBACK(&state::on_decoded_pad), s);
    } else {
      next = gst_element_factory_make("fakesink", nullptr);
      g_object_set(next, "sync", FALSE, nullptr);
    }
    s->attach(pad, next);
  }

  // Adds `next` to the running pipeline and feeds it from `pad`.
  void attach(GstPad* pad, GstElement* next) {
    // The element is brought to the running pipeline's state before linking, so data can flow as
    // soon as the link is made.
    gst_bin_add(GST_BIN(pipeline), next);
    gst_element_sync_state_with_parent(next);
    GstPad* sinkpad = gst_element_get_static_pad(next, "sink");
    gst_pad_link(pad, sinkpad);
    gst_object_unref(sinkpad);
  }
};

// Nothing GStreamer is made here; the pipeline exists only after start.
console_peer::console_peer(viewing_agent& agent, std::string session_id, console_options options)
    : m(std::make_shared<state>()) {
  m->agent = &agent;
  m->session_id = std::move(session_id);
  m->options = std::move(options);
}

// Without start there is nothing to tear down. The pipeline is stopped before the channel and
// pipeline references are released.
console_peer::~console_peer() {
  if (m->pipeline) {
    gst_element_set_state(m->pipeline, GST_STATE_NULL);
    if (m->channel) g_object_unref(m->channel);
    gst_object_unref(m->pipeline);
  }
}

std::shared_ptr<agent_outbox> console_peer::outbox() { return m; }

void console_peer::start() {
  auto* s = m.get();
  s->pipeline = gst_pipeline_new("console");
  s->webrtc = gst_element_factory_make("webrtcbin", "console-webrtc");
  gst_bin_add(GST_BIN(s->pipeline), s->webrtc);
  gst_util_set_object_arg(G_OBJECT(s->webrtc), "bundle-policy", "max-bundle");
  g_signal_connect(s->webrtc, "on-ice-candidate", G_CALLBACK(&state::on_ice_candidate), s);
  g_signal_connect(s->webrtc, "pad-added", G_CALLBACK(&state::on_incoming), s);

  // Any codec other than "VP8" gives H264 at payload 102 with profile 42e01f.
  std::string video = s->options.video_codec == "VP8"
                          ? "application/x-rtp,media=video,encoding-name=VP8,payload=96,clock-rate=90000"
                          : "application/x-rtp,media=video,encoding-name=H264,payload=102,clock-rate=90000,"
                            "packetization-mode=(string)1,profile-level-id=(string)42e01f";
  GstCaps* caps = gst_caps_from_string(video.c_str());
  GstWebRTCRTPTransceiver* trans = nullptr;
  g_signal_emit_by_name(s->webrtc, "add-transceiver", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY, caps,
                        &trans);
  gst_caps_unref(caps);
  if (trans) gst_object_unref(trans);

  // A 440 Hz tone is encoded to Opus at payload 111. The requested sink pad brings its own
  // transceiver, which is set to send and receive.
  if (s->options.talk) {
    GstElement* talk = gst_parse_bin_from_description(
        "audiotestsrc is-live=true wave=sine freq=440 volume=0.4 ! audioconvert ! audioresample ! opusenc ! "
        "rtpopuspay pt=111",
        TRUE, nullptr);
    gst_bin_add(GST_BIN(s->pipeline), talk);
    GstPad* sink = gst_element_request_pad_simple(s->webrtc, "sink_%u");
    GstWebRTCRTPTransceiver* audio = nullptr;
    g_object_get(sink, "transceiver", &audio, nullptr);
    GstCaps* opus = gst_caps_from_string(
        "application/"
        "x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000,encoding-params=(string)2");
    g_object_set(audio, "codec-preferences", opus, "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV,
                 nullptr);
    gst_caps_unref(opus);
    gst_object_unref(audio);
    GstPad* src = gst_element_get_static_pad(talk, "src");
    gst_pad_link(src, sink);
    gst_object_unref(src);
    gst_object_unref(sink);
  }

  gst_element_set_state(s->pipeline, GST_STATE_READY);
  if (s->options.input_channel) {
    // The reference create-data-channel returns is kept in channel and released in the destructor.
    g_signal_emit_by_name(s->webrtc, "create-data-channel", "input", nullptr, &s->channel);
    if (s->channel) g_signal_connect(s->channel, "on-open", G_CALLBACK(&state::on_channel_open), s);
  }
  gst_element_set_state(s->pipeline, GST_STATE_PLAYING);
  // One offer once every line and the channel exist, as the console page makes it (webrtcbin's
  // negotiation-needed would fire for each addition and could offer before the channel).
  auto* promise = gst_promise_new_with_change_func(&state::on_offer, s, nullptr);
  // The offer's reply goes to on_offer with the raw state pointer.
  g_signal_emit_by_name(s->webrtc, "create-offer", nullptr, promise);
}

// Each accessor copies its field under the lock, so callers get a snapshot.
std::vector<std::string> console_peer::outbox_calls() const {
  std::lock_guard lock(m->mutex);
  return m->calls;
}

std::string console_peer::answer_sdp() const {
  std::lock_guard lock(m->mutex);
  return m->answer_text;
}

std::chrono::steady_clock::time_point console_peer::offered_at() const {
  std::lock_guard lock(m->mutex);
  return m->offered;
}

std::chrono::steady_clock::time_point console_peer::answered_at() const {
  std::lock_guard lock(m->mutex);
  return m->answered;
}

std::vector<std::string> console_peer::ended_reasons() const {
  std::lock_guard lock(m->mutex);
  return m->ended_reasons;
}

std::optional<seen_frame> console_peer::last_frame() const {
  std::lock_guard lock(m->mutex);
  return m->frame;
}

int console_peer::frames_seen() const {
  std::lock_guard lock(m->mutex);
  return m->frames;
}

bool console_peer::input_open() const {
  std::lock_guard lock(m->mutex);
  return m->channel_open;
}

// Does nothing when no input channel was asked for, and it does not check that the channel has
// opened.
void console_peer::send_input(const std::string& text) {
  if (m->channel) g_signal_emit_by_name(m->channel, "send-string", text.c_str());
}

// ready is evaluated without the lock. A predicate that is always false turns this into a sleep of
// the whole limit, which returns false. Each pass waits at most 50 ms, so a 100 ms limit takes
// about two waits.
bool console_peer::wait_until(const std::function<bool()>& ready, std::chrono::milliseconds limit) const {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::unique_lock lock(m->mutex);
    // Records change without a signal here (the agent's side), so look again every 50 ms.
    m->changed.wait_for(lock, std::chrono::milliseconds(50));
  }
  return true;
}

}  // namespace vt::demo::agent_test
