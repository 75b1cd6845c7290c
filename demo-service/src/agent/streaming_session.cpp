/*
 * Runs one viewing session: a GStreamer pipeline whose webrtcbin answers a console's SDP offer and
 * sends a drawn desktop as H.264 or VP8, plus an optional beeping Opus track, while it reads the
 * console's input channel and measures its audio. The public calls take m_mutex to update shared
 * state and post the pipeline work to the gstreamer_loop. The steps run in order: build_ahead,
 * then answer_offer links the offered lines and sets the remote description, remote_set requests
 * an answer, on_answer sends it and sets it locally, and start_producing starts a thread that
 * pushes frames into appsrc. GLib callbacks reach the session through weak references held by the
 * nested callbacks struct. end and teardown stop the producer, the bus watch and the pipeline.
 */
#include "agent/streaming_session.hpp"

#include <gst/app/gstappsrc.h>
#include <gst/webrtc/webrtc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>

namespace vt::demo::agent {
namespace {

using weak_session = std::weak_ptr<streaming_session>;

// Milliseconds since the epoch, with fractions, for the receivedMs stamp of each input event.
double wall_clock_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// On a missing factory this returns null and adds nothing; the branch builders detect that by
// counting the elements they got. The bin takes the new element's floating reference.
GstElement* make(const char* factory, GstElement* bin) {
  GstElement* e = gst_element_factory_make(factory, nullptr);
  if (e) gst_bin_add(GST_BIN(bin), e);
  return e;
}

// The pictures the producer draws: already at the size sent, so nothing is scaled per frame.
GstCaps* drawn_caps(picture_size size, int fps) {
  // RGB at 3 bytes a pixel, as the producer writes it.
  return gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "RGB", "width", G_TYPE_INT, size.width,
                             "height", G_TYPE_INT, size.height, "framerate", GST_TYPE_FRACTION, fps, 1,
                             nullptr);
}

// I420 at the size sent; the sizer capsfilter forces it after conversion, so the encoder gets
// 4:2:0 pictures.
GstCaps* raw_video_caps(picture_size size, int fps) {
  return gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", "width", G_TYPE_INT, size.width,
                             "height", G_TYPE_INT, size.height, "framerate", GST_TYPE_FRACTION, fps, 1,
                             nullptr);
}

// An RMS above -45 dB in a level message counts as loud.
constexpr double talk_threshold_db = -45.0;
// Loud time, summed over the session, needed before talk is reported.
constexpr double talk_hold_ms = 200.0;
// The level element reports every 50 ms. Each loud report adds 50 ms, so four loud reports reach
// the 200 ms hold.
constexpr guint64 level_interval_ns = 50'000'000;

}  // namespace

// The C callbacks: each holds a weak reference, so a late call after the session is
// gone does nothing.
struct streaming_session::callbacks {
  // Each hold allocates a weak_ptr on the heap, which the matching drop or drop_plain deletes when
  // GLib releases the user data.
  static gpointer hold(streaming_session& s) { return new weak_session(s.weak_from_this()); }
  static void drop(gpointer data, GClosure*) { delete static_cast<weak_session*>(data); }
  static void drop_plain(gpointer data) { delete static_cast<weak_session*>(data); }
  // Null once the session is destroyed; each callback then returns without touching it.
  static std::shared_ptr<streaming_session> lock(gpointer data) {
    return static_cast<weak_session*>(data)->lock();
  }

  static void connect(streaming_session& s, gpointer instance, const char* signal, GCallback fn) {
    // drop is the destroy notify of the user data, so the weak reference is freed along with the
    // signal handler.
    g_signal_connect_data(instance, signal, fn, hold(s), &callbacks::drop, GConnectFlags(0));
  }

  static void remote_set(GstPromise* promise, gpointer data) {
    gst_promise_unref(promise);
    auto s = lock(data);
    if (!s) return;
    // The rest runs on the loop thread. Setting m_remote_set lets queued candidates be added, then
    // create-answer is emitted with a fresh weak reference for answer_created.
    s->m_loop.post([s] {
      {
        std::lock_guard lock(s->m_mutex);
        s->m_remote_set = true;
      }
      s->add_pending_candidates();
      // webrtcbin is null if teardown ran before this task.
      if (!s->m_webrtc) return;
      GstPromise* answer =
          gst_promise_new_with_change_func(&callbacks::answer_created, hold(*s), &drop_plain);
      g_signal_emit_by_name(s->m_webrtc, "create-answer", nullptr, answer);
    });
  }

  static void answer_created(GstPromise* promise, gpointer data) {
    if (auto s = lock(data)) s->on_answer(promise);
    gst_promise_unref(promise);
  }

  static void ice_candidate(GstElement*, guint mline, gchar* candidate, gpointer data) {
    auto s = lock(data);
    // An empty or missing candidate string is not forwarded.
    if (!s || !candidate || !*candidate) return;
    std::string mid;
    {
      std::lock_guard lock(s->m_mutex);
      if (s->m_closed) return;
      // m_mids is filled by link_offered_lines in offer order. An index beyond it is sent with an
      // empty sdpMid.
      if (mline < s->m_mids.size()) mid = s->m_mids[mline];
    }
    s->m_outbox->ice_candidate({{"candidate", candidate}, {"sdpMid", mid}, {"sdpMLineIndex", mline}});
  }

  static void connection_state(GstElement* webrtc, GParamSpec*, gpointer data) {
    auto s = lock(data);
    if (!s) return;
    GstWebRTCPeerConnectionState state{};
    g_object_get(webrtc, "connection-state", &state, nullptr);
    // Connected only marks the state. Failed and closed end the session through a posted task
    // rather than inside this notification.
    if (state == GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED) {
      std::lock_guard lock(s->m_mutex);
      if (!s->m_closed) s->m_state = "connected";
    } else if (state == GST_WEBRTC_PEER_CONNECTION_STATE_FAILED) {
      s->m_loop.post([s] { s->end("the connection to the console failed"); });
    } else if (state == GST_WEBRTC_PEER_CONNECTION_STATE_CLOSED) {
      s->m_loop.post([s] { s->end("the console closed the session"); });
    }
  }

  static void data_channel(GstElement*, GObject* channel, gpointer data) {
    auto s = lock(data);
    if (!s) return;
    gchar* label = nullptr;
    g_object_get(channel, "label", &label, nullptr);
    // Only a channel labelled "input" is listened to; any other label is ignored.
    bool input = label && std::strcmp(label, "input") == 0;
    g_free(label);
    // Without the control permission the channel is left unheard.
    if (!input || !s->m_spec.remote_control_permitted) return;
    connect(*s, channel, "on-message-string", G_CALLBACK(&callbacks::input_message));
  }

  static void input_message(GObject*, gchar* text, gpointer data) {
    if (auto s = lock(data)) s->on_input_message(text ? text : "");
  }

  static void pad_added(GstElement*, GstPad* pad, gpointer data) {
    // Requesting the sink pads in link_offered_lines also fires pad-added; only source pads carry
    // the console's incoming media.
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
    if (auto s = lock(data)) s->link_incoming(pad);
  }

  static gboolean bus_message(GstBus*, GstMessage* msg, gpointer data) {
    auto s = lock(data);
    // G_SOURCE_REMOVE removes the watch once the session is gone.
    if (!s) return G_SOURCE_REMOVE;
    switch (GST_MESSAGE_TYPE(msg)) {
    case GST_MESSAGE_ELEMENT:
      // Level reports come from the level element that link_incoming adds for the console's Opus
      // audio.
      if (const GstStructure* st = gst_message_get_structure(msg); st && gst_structure_has_name(st, "level"))
        s->on_level(st);
      break;
    case GST_MESSAGE_ERROR: {
      GError* err = nullptr;
      gchar* debug = nullptr;
      gst_message_parse_error(msg, &err, &debug);
      // The element's name is what tells an SCTP encoder failure from other failures below.
      std::string source = GST_OBJECT_NAME(GST_MESSAGE_SRC(msg));
      std::string text = err ? err->message : "unknown error";
      g_clear_error(&err);
      g_free(debug);
      // The SCTP association fails to write once the console has gone: the session
      // ended on the other side, it did not break here.
      if (source.starts_with("sctpenc"))
        s->end("the console closed the session");
      else
        s->end("the stream failed: " + text);
      break;
    }
    case GST_MESSAGE_EOS:
      // End of stream on the bus also ends the session.
      s->end("the stream ended");
      break;
    default:
      break;
    }
    // Any other message keeps the watch running.
    return G_SOURCE_CONTINUE;
  }
};

streaming_session::streaming_session(agent_session_spec spec, std::shared_ptr<agent_outbox> outbox,
                                     gstreamer_loop& loop)
    : m_spec(std::move(spec)), m_outbox(std::move(outbox)), m_loop(loop) {
  // m_producer_fps is read by the producer thread without the mutex, for pacing; the others are
  // read under m_mutex.
  m_fps = std::clamp(m_spec.target_fps, 1, 60);
  // Fitted from the source's size; bounds of 0 leave a side free. For example, a 2560x1440 source
  // with 1280x0 scales by 0.5 to 1280x720.
  m_size = fitted_picture(m_spec.source_width, m_spec.source_height, m_spec.max_width, m_spec.max_height);
  m_producer_fps = m_fps;
}

streaming_session::~streaming_session() {
  // The owner closes sessions before letting go of them; this is the last guard.
  teardown();
}

void streaming_session::prepare() {
  // The captured shared_ptr keeps the session alive until the task runs on the loop.
  m_loop.post([self = shared_from_this()] { self->build_ahead(); });
}

void streaming_session::offer(std::string sdp) {
  {
    std::lock_guard lock(m_mutex);
    // Only the first offer is answered; later offers, and any offer after close, are ignored.
    if (m_closed || m_offered) return;
    m_offered = true;
  }
  m_loop.post([self = shared_from_this(), sdp = std::move(sdp)] { self->answer_offer(sdp); });
}

void streaming_session::remote_candidate(nlohmann::json candidate) {
  // A message without a string "candidate" is dropped silently.
  if (!candidate.is_object() || !candidate.contains("candidate") || !candidate["candidate"].is_string())
    return;
  {
    std::lock_guard lock(m_mutex);
    if (m_closed) return;
    // Queued because the remote description may not be set yet. add_pending_candidates drains the
    // queue once it is, and again after every later candidate.
    m_pending_candidates.push_back(std::move(candidate));
  }
  m_loop.post([self = shared_from_this()] { self->add_pending_candidates(); });
}

void streaming_session::add_pending_candidates() {
  std::vector<nlohmann::json> ready;
  {
    std::lock_guard lock(m_mutex);
    // Candidates may only be added once the offer is the remote description.
    if (!m_remote_set || m_closed) return;
    // The swap empties the queue under the lock; the emissions then happen outside it.
    ready.swap(m_pending_candidates);
  }
  if (!m_webrtc) return;
  for (const auto& c : ready) {
    std::string text = c["candidate"].get<std::string>();
    // The empty candidate text is skipped, not passed to webrtcbin.
    if (text.empty()) continue;  // the end of the console's candidates
    guint index = 0;
    // A missing or non-unsigned sdpMLineIndex falls back to 0.
    if (auto it = c.find("sdpMLineIndex"); it != c.end() && it->is_number_unsigned())
      index = it->get<guint>();
    g_signal_emit_by_name(m_webrtc, "add-ice-candidate", index, text.c_str());
  }
}

void streaming_session::change_quality(int max_width, int max_height, int target_fps) {
  {
    std::lock_guard lock(m_mutex);
    if (m_closed) return;
    // Refitted from the source, not from the current size, so lowering and then raising quality
    // returns to the same size.
    m_size = fitted_picture(m_spec.source_width, m_spec.source_height, max_width, max_height);
    m_fps = std::clamp(target_fps, 1, 60);
  }
  m_loop.post([self = shared_from_this()] { self->apply_quality(); });
}

void streaming_session::apply_quality() {
  picture_size size;
  int fps;
  {
    std::lock_guard lock(m_mutex);
    size = m_size;
    fps = m_fps;
  }
  // The producer changes the drawn size and the source's caps itself, between two frames.
  m_producer_fps = fps;
  // m_sizer and m_encoder are null when no video branch is built or after teardown.
  if (m_sizer) {
    GstCaps* caps = raw_video_caps(size, fps);
    g_object_set(m_sizer, "caps", caps, nullptr);
    gst_caps_unref(caps);
  }
  if (m_encoder) {
    int kbps = picture_bitrate_kbps(size, fps);
    // vp8enc's target-bitrate is in bit/s and x264enc's bitrate in kbit/s, hence the factor 1000.
    if (m_encoder_codec == "VP8")
      g_object_set(m_encoder, "target-bitrate", kbps * 1000, nullptr);
    else
      g_object_set(m_encoder, "bitrate", static_cast<guint>(kbps), nullptr);
  }
}

void streaming_session::close() {
  {
    std::lock_guard lock(m_mutex);
    // A second close does nothing; the first posts teardown to the loop.
    if (m_closed) return;
    m_closed = true;
    m_state = "closed";
  }
  m_loop.post([self = shared_from_this()] { self->teardown(); });
}

bool streaming_session::closed() const {
  std::lock_guard lock(m_mutex);
  return m_closed;
}

nlohmann::json streaming_session::record() const {
  std::lock_guard lock(m_mutex);
  // A snapshot taken under the mutex. state becomes "answered" in on_answer, "connected" on the
  // connection notification, and "closed" on close or end.
  return {{"sessionId", m_spec.session_id},
          {"state", m_state},
          {"width", m_size.width},
          {"height", m_size.height},
          {"fps", m_fps},
          {"videoCodec", m_video_codec},
          {"inputEvents", m_events},
          {"malformedInputs", m_malformed},
          {"typedText", m_input.typed_text},
          {"pointer", {{"x", m_input.pointer_x}, {"y", m_input.pointer_y}}},
          {"talkDetected", m_talk_detected},
          {"talkLevelDb", m_talk_level_db}};
}

void streaming_session::answer_offer(const std::string& sdp) {
  // A session closed while this task waited does nothing.
  if (closed()) return;
  auto lines = read_offer(sdp);
  // An offer that read_offer cannot parse ends the session and reports the reason.
  if (!lines) return end("the offer is not a session description");
  // Builds now if nothing was built ahead.
  if (!m_pipeline) build_ahead();
  std::string why;
  if (!link_offered_lines(*lines, why)) return end(why);

  GstSDPMessage* message = nullptr;
  gst_sdp_message_new_from_text(sdp.c_str(), &message);
  // The description takes ownership of the parsed message, so freeing the description after the
  // emission frees both.
  GstWebRTCSessionDescription* offer = gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_OFFER, message);
  GstPromise* promise = gst_promise_new_with_change_func(&callbacks::remote_set, callbacks::hold(*this),
                                                         &callbacks::drop_plain);
  g_signal_emit_by_name(m_webrtc, "set-remote-description", offer, promise);
  gst_webrtc_session_description_free(offer);
}

void streaming_session::start_producing() {
  // At most one producer thread, and only once a video branch's appsrc exists.
  if (closed() || !m_appsrc || m_producer.joinable()) return;
  m_producer = std::thread([this] { produce_frames(); });
}

void streaming_session::build_ahead() {
  // Runs once; an existing pipeline or a closed session stops it.
  if (closed() || m_pipeline) return;
  {
    std::lock_guard lock(m_mutex);
    // Assigned under the mutex because link_incoming and on_answer read them from other threads.
    m_pipeline = gst_pipeline_new(("viewing-" + m_spec.session_id).c_str());
    m_webrtc = make("webrtcbin", m_pipeline);
  }
  // Without webrtcbin the pipeline stays empty, and link_offered_lines later ends the session.
  if (!m_webrtc) return;
  // max-bundle carries all media over one transport.
  gst_util_set_object_arg(G_OBJECT(m_webrtc), "bundle-policy", "max-bundle");
  // webrtcbin's jitterbuffer latency in milliseconds, for the incoming audio.
  g_object_set(m_webrtc, "latency", 100u, nullptr);
  callbacks::connect(*this, m_webrtc, "on-ice-candidate", G_CALLBACK(&callbacks::ice_candidate));
  callbacks::connect(*this, m_webrtc, "notify::connection-state", G_CALLBACK(&callbacks::connection_state));
  callbacks::connect(*this, m_webrtc, "on-data-channel", G_CALLBACK(&callbacks::data_channel));
  callbacks::connect(*this, m_webrtc, "pad-added", G_CALLBACK(&callbacks::pad_added));

  GstBus* bus = gst_element_get_bus(m_pipeline);
  // Attached to the loop's context, so bus_message runs on the loop's thread.
  m_bus_watch = gst_bus_create_watch(bus);
  g_source_set_callback(m_bus_watch, G_SOURCE_FUNC(&callbacks::bus_message), callbacks::hold(*this),
                        &callbacks::drop_plain);
  g_source_attach(m_bus_watch, m_loop.context());
  gst_object_unref(bus);

  // H.264 is what consoles offer first; an offer of VP8 only has this chain rebuilt.
  m_ahead_video = add_video_branch("H264");
  // The audio branch is built only with the audio permission.
  if (m_spec.audio_permitted) m_ahead_audio = add_audio_branch();
}

void streaming_session::drop_branch(media_branch& branch) {
  // When the dropped branch holds the current video chain, the members pointing into it are
  // cleared so apply_quality and start_producing stop using them.
  if (std::ranges::find(branch.elements, m_appsrc) != branch.elements.end()) {
    m_appsrc = m_sizer = m_encoder = nullptr;
    m_encoder_codec.clear();
  }
  for (auto* e : branch.elements) {
    // Each element is stopped before it is removed; removing it from the bin releases it.
    gst_element_set_state(e, GST_STATE_NULL);
    gst_bin_remove(GST_BIN(m_pipeline), e);
  }
  // The branch is emptied, so dropping it again does nothing.
  branch = {};
}

streaming_session::media_branch streaming_session::take_branch(media_branch& ahead, const std::string& codec,
                                                               bool video) {
  // The ahead slot is emptied either way. The branch is reused when the codec matches and it was
  // fully built and linked (pay set); otherwise it is dropped and rebuilt. For example, a VP8-only
  // offer drops the H.264 chain built ahead and builds a VP8 one.
  media_branch taken = std::exchange(ahead, {});
  if (taken.codec == codec && taken.pay) return taken;
  drop_branch(taken);
  return video ? add_video_branch(codec) : add_audio_branch();
}

namespace {

GstCaps* rtp_caps(const char* media, const offered_codec& codec, int clock_rate) {
  GstCaps* caps = gst_caps_new_simple("application/x-rtp", "media", G_TYPE_STRING, media, "encoding-name",
                                      G_TYPE_STRING, codec.name.c_str(), "payload", G_TYPE_INT, codec.payload,
                                      "clock-rate", G_TYPE_INT, clock_rate, nullptr);
  // Always mode 1, the only H.264 mode that chosen_video_codec picks.
  if (codec.name == "H264") gst_caps_set_simple(caps, "packetization-mode", G_TYPE_STRING, "1", nullptr);
  return caps;
}

}  // namespace

// Only the first video line gets the video branch and only the first audio line (with permission)
// the Opus branch; every other line gets no sink pad. Each pad's caps become its transceiver's
// codec preferences, so the answer names the offered payload type. The method fails with a reason
// when webrtcbin is missing, a pad is refused or cannot be linked, no video can be sent or the
// pipeline does not start.
bool streaming_session::link_offered_lines(const std::vector<offered_line>& lines, std::string& why) {
  if (!m_webrtc) {
    why = "webrtcbin is not available";
    return false;
  }
  std::vector<std::string> mids;
  bool sends_video = false, sends_audio = false;
  // Sink pads are requested in the offer's m-line order so each meets its line.
  for (const auto& line : lines) {
    // Every line's mid is kept, including skipped lines, so an m-line index in ice_candidate maps
    // to the right mid.
    mids.push_back(line.mid);
    media_branch branch;
    GstCaps* pad_caps = nullptr;
    if (line.kind == "video" && !sends_video) {
      if (auto codec = chosen_video_codec(line)) {
        branch = take_branch(m_ahead_video, codec->name, true);
        if (branch.pay) {
          sends_video = true;
          {
            std::lock_guard lock(m_mutex);
            m_video_codec = codec->name;
          }
          // RTP video runs on a 90 kHz clock; Opus uses 48 kHz.
          pad_caps = rtp_caps("video", *codec, 90000);
          // The payloader stamps the offered payload number so the packets match the answer.
          g_object_set(branch.pay, "pt", static_cast<guint>(codec->payload), nullptr);
        }
      }
    } else if (line.kind == "audio" && m_spec.audio_permitted && !sends_audio) {
      if (auto codec = chosen_audio_codec(line)) {
        branch = take_branch(m_ahead_audio, "OPUS", false);
        if (branch.pay) {
          sends_audio = true;
          pad_caps = rtp_caps("audio", *codec, 48000);
          g_object_set(branch.pay, "pt", static_cast<guint>(codec->payload), nullptr);
        }
      }
    }
    // Without the permission nothing is sent on the audio line: webrtcbin answers it
    // receive-only and link_incoming drops what the console sends. (An inactive line of
    // our own kept the data channel from opening.)
    if (!branch.pay) continue;
    // Each request creates the next sink pad in order, pairing it with the next m-line that gets
    // one.
    GstPad* sink = gst_element_request_pad_simple(m_webrtc, "sink_%u");
    if (!sink) {
      gst_caps_unref(pad_caps);
      why = "webrtcbin refused a media line";
      return false;
    }
    // The picture and the sound as one media stream, for consoles that name streams by it.
    g_object_set(sink, "msid", m_spec.session_id.c_str(), nullptr);
    GstWebRTCRTPTransceiver* trans = nullptr;
    g_object_get(sink, "transceiver", &trans, nullptr);
    if (trans) {
      // The preference limits this transceiver to the one codec and payload type chosen.
      g_object_set(trans, "codec-preferences", pad_caps, nullptr);
      gst_object_unref(trans);
    }
    gst_caps_unref(pad_caps);
    GstPad* src = gst_element_get_static_pad(branch.pay, "src");
    // The payloader's output is linked into webrtcbin's new sink pad.
    bool linked = gst_pad_link(src, sink) == GST_PAD_LINK_OK;
    gst_object_unref(src);
    gst_object_unref(sink);
    if (!linked) {
      why = "could not link the media to webrtcbin";
      return false;
    }
  }
  // What was built ahead and not asked for would run unlinked and fail the pipeline.
  drop_branch(m_ahead_video);
  drop_branch(m_ahead_audio);
  {
    std::lock_guard lock(m_mutex);
    // Published for ice_candidate, which reads it from webrtcbin's signal.
    m_mids = std::move(mids);
  }
  // Video is required; audio is optional.
  if (!sends_video) {
    why = "the offer asks for no video the agent can send (H.264 or VP8)";
    return false;
  }
  // The pipeline goes to PLAYING only after every branch is linked.
  if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    why = "the pipeline did not start";
    return false;
  }
  return true;
}

streaming_session::media_branch streaming_session::add_video_branch(const std::string& codec) {
  picture_size size;
  int fps;
  {
    // Size and rate are read under the mutex because change_quality may update them concurrently.
    std::lock_guard lock(m_mutex);
    size = m_size;
    fps = m_fps;
  }
  const bool h264 = codec == "H264";
  GstElement* appsrc = make("appsrc", m_pipeline);
  GstElement* convert = make("videoconvertscale", m_pipeline);
  GstElement* sizer = make("capsfilter", m_pipeline);
  GstElement* queue = make("queue", m_pipeline);
  GstElement* encoder = make(h264 ? "x264enc" : "vp8enc", m_pipeline);
  GstElement* profile = make("capsfilter", m_pipeline);
  GstElement* pay = make(h264 ? "rtph264pay" : "rtpvp8pay", m_pipeline);
  media_branch branch{codec, {}, nullptr};
  for (auto* e : {appsrc, convert, sizer, queue, encoder, profile, pay})
    if (e) branch.elements.push_back(e);
  // If any factory is missing, the branch has no pay and is treated as unusable; the elements made
  // are still listed so drop_branch removes them.
  if (branch.elements.size() != 7) return branch;

  // No videorate: the frame producer paces itself, and a videorate would hold every
  // picture until the next arrived, a whole frame of delay.
  GstCaps* src_caps = drawn_caps(size, fps);
  // max-bytes holds two full-size RGB source frames, for example 1920*1080*3*2 = 12,441,600 bytes
  // for 1080p. block FALSE keeps a push from waiting, and do-timestamp stamps each buffer when it
  // is pushed.
  g_object_set(appsrc, "caps", src_caps, "is-live", TRUE, "do-timestamp", TRUE, "block", FALSE, "max-bytes",
               static_cast<guint64>(m_spec.source_width) * m_spec.source_height * 3 * 2, nullptr);
  gst_util_set_object_arg(G_OBJECT(appsrc), "format", "time");
  gst_caps_unref(src_caps);

  GstCaps* caps = raw_video_caps(size, fps);
  g_object_set(sizer, "caps", caps, nullptr);
  gst_caps_unref(caps);
  // Under load the oldest picture is dropped before the encoder, so delay cannot build up.
  g_object_set(queue, "max-size-buffers", 2u, "max-size-bytes", 0u, "max-size-time", guint64{0}, nullptr);
  gst_util_set_object_arg(G_OBJECT(queue), "leaky", "downstream");

  const int kbps = picture_bitrate_kbps(size, fps);
  if (h264) {
    gst_util_set_object_arg(G_OBJECT(encoder), "tune", "zerolatency");
    gst_util_set_object_arg(G_OBJECT(encoder), "speed-preset", "ultrafast");
    // The element's own trellis default outlives the preset and costs a third of the encoding.
    g_object_set(encoder, "key-int-max", static_cast<guint>(fps * 2), "bitrate", static_cast<guint>(kbps),
                 "trellis", FALSE, nullptr);
    // Caps after the encoder make x264enc negotiate the constrained-baseline profile.
    GstCaps* p = gst_caps_from_string("video/x-h264,profile=constrained-baseline");
    g_object_set(profile, "caps", p, nullptr);
    gst_caps_unref(p);
    // -1 sends SPS and PPS with every keyframe, so a console that joins late can decode.
    g_object_set(pay, "config-interval", -1, nullptr);
    gst_util_set_object_arg(G_OBJECT(pay), "aggregate-mode", "zero-latency");
  } else {
    // A deadline of 1 puts vp8enc in its realtime mode; the keyframe distance follows the H.264
    // rule.
    g_object_set(encoder, "deadline", gint64{1}, "cpu-used", 8, "keyframe-max-dist", fps * 2,
                 "target-bitrate", kbps * 1000, nullptr);
    gst_util_set_object_arg(G_OBJECT(encoder), "end-usage", "cbr");
    GstCaps* p = gst_caps_from_string("video/x-vp8");
    g_object_set(profile, "caps", p, nullptr);
    gst_caps_unref(p);
  }
  // A link failure leaves pay null. The members below are set only after a successful link.
  if (!gst_element_link_many(appsrc, convert, sizer, queue, encoder, profile, pay, nullptr)) return branch;
  m_appsrc = appsrc;
  m_sizer = sizer;
  m_encoder = encoder;
  m_encoder_codec = codec;
  branch.pay = pay;
  return branch;
}

streaming_session::media_branch streaming_session::add_audio_branch() {
  GstElement* src = make("audiotestsrc", m_pipeline);
  GstElement* convert = make("audioconvert", m_pipeline);
  GstElement* resample = make("audioresample", m_pipeline);
  GstElement* encoder = make("opusenc", m_pipeline);
  GstElement* pay = make("rtpopuspay", m_pipeline);
  media_branch branch{"OPUS", {}, nullptr};
  for (auto* e : {src, convert, resample, encoder, pay})
    if (e) branch.elements.push_back(e);
  if (branch.elements.size() != 5) return branch;
  // A soft beep a second: audible, never loud.
  g_object_set(src, "is-live", TRUE, "freq", 660.0, "volume", 0.08, "tick-interval", guint64{1'000'000'000},
               "sine-periods-per-tick", 132u, nullptr);
  gst_util_set_object_arg(G_OBJECT(src), "wave", "ticks");
  if (gst_element_link_many(src, convert, resample, encoder, pay, nullptr)) branch.pay = pay;
  return branch;
}

void streaming_session::on_answer(GstPromise* promise) {
  // With no reply or no answer in it, the session is ended through the loop.
  const GstStructure* reply = gst_promise_get_reply(promise);
  GstWebRTCSessionDescription* answer = nullptr;
  if (reply) gst_structure_get(reply, "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &answer, nullptr);
  if (!answer) {
    m_loop.post([self = shared_from_this()] { self->end("webrtcbin could not answer the offer"); });
    return;
  }
  gchar* text = gst_sdp_message_as_text(answer->sdp);
  GstElement* webrtc = nullptr;
  {
    std::lock_guard lock(m_mutex);
    if (!m_closed && m_webrtc) {
      // The extra reference keeps the element alive through both emissions, even if teardown
      // unrefs the pipeline meanwhile.
      webrtc = GST_ELEMENT(gst_object_ref(m_webrtc));
      // A state already past "open" is left as it is.
      if (m_state == "open") m_state = "answered";
    }
  }
  // The answer goes out before it becomes the local description: setting it starts the
  // candidates, and the console must have the answer first.
  if (webrtc) {
    m_outbox->answer(text);
    g_signal_emit_by_name(webrtc, "set-local-description", answer, nullptr);
    gst_object_unref(webrtc);
    // Frames wait for the answer: encoded caps reaching webrtcbin before it answers narrow
    // the codec it offers back, and an H.264 level unlike the console's leaves video inactive.
    m_loop.post([self = shared_from_this()] { self->start_producing(); });
  }
  g_free(text);
  gst_webrtc_session_description_free(answer);
}

void streaming_session::on_input_message(const char* text) {
  // Stamped on arrival, before the lock is taken.
  auto event = read_input_message(text, wall_clock_ms());
  std::lock_guard lock(m_mutex);
  if (!event) {
    // Malformed messages are only counted.
    ++m_malformed;
    return;
  }
  m_input.apply(*event);
  // Every valid event is recorded, including keyup and wheel, which leave m_input unchanged.
  m_events.push_back(event->to_json());
}

void streaming_session::on_level(const GstStructure* s) {
  // The loudest channel wins; these starting values stand when a field is missing.
  double loudest_rms = -200, peak = -200;
  // The level element posts its per-channel values as GValueArray, a deprecated type.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  auto read_max = [&](const char* field, double& out) {
    const GValue* v = gst_structure_get_value(s, field);
    if (!v || !G_VALUE_HOLDS_BOXED(v)) return;
    auto* arr = static_cast<GValueArray*>(g_value_get_boxed(v));
    for (guint i = 0; arr && i < arr->n_values; ++i)
      out = std::max(out, g_value_get_double(g_value_array_get_nth(arr, i)));
  };
  read_max("rms", loudest_rms);
  read_max("peak", peak);
  G_GNUC_END_IGNORE_DEPRECATIONS
  std::lock_guard lock(m_mutex);
  // A non-finite peak is recorded as -200.
  m_talk_level_db = std::isfinite(peak) ? peak : -200;
  // Counted over the session, not in one run: speech (and a test's beeping microphone)
  // comes in bursts shorter than the hold.
  if (loudest_rms > talk_threshold_db) m_talk_loud_ms += level_interval_ns / 1e6;
  // Once set, talk detection stays true. For example, four loud reports of 50 ms each reach the
  // 200 ms hold.
  if (m_talk_loud_ms >= talk_hold_ms) m_talk_detected = true;
}

void streaming_session::link_incoming(GstPad* pad) {
  // Current caps may not be set yet when the pad appears; the queried caps are the fallback.
  GstCaps* caps = gst_pad_get_current_caps(pad);
  if (!caps) caps = gst_pad_query_caps(pad, nullptr);
  const GstStructure* s = caps ? gst_caps_get_structure(caps, 0) : nullptr;
  const gchar* encoding = s ? gst_structure_get_string(s, "encoding-name") : nullptr;
  // Opus from the console, with the audio permission, is decoded and measured. Anything else, such
  // as video or audio without permission, goes straight to a fakesink.
  bool talk = m_spec.audio_permitted && encoding && g_ascii_strcasecmp(encoding, "OPUS") == 0;
  if (caps) gst_caps_unref(caps);

  GstElement* bin = nullptr;
  {
    std::lock_guard lock(m_mutex);
    // Nothing is linked once the session is closed or torn down.
    if (m_closed || !m_pipeline) return;
    bin = GST_ELEMENT(gst_object_ref(m_pipeline));
  }
  std::vector<GstElement*> chain;
  if (talk) {
    for (const char* f : {"rtpopusdepay", "opusdec", "audioconvert", "level", "fakesink"})
      chain.push_back(make(f, bin));
    // chain[3] is the level element, which posts a report every level_interval_ns.
    g_object_set(chain[3], "interval", level_interval_ns, "post-messages", TRUE, nullptr);
  } else {
    chain.push_back(make("fakesink", bin));
  }
  // sync FALSE keeps the sink from waiting on the clock, and async FALSE keeps it from holding up
  // the running pipeline's state change.
  g_object_set(chain.back(), "sync", FALSE, "async", FALSE, nullptr);
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) gst_element_link(chain[i], chain[i + 1]);
  // The new elements are brought up to the state of the pipeline, which is already playing.
  for (auto* e : chain) gst_element_sync_state_with_parent(e);
  GstPad* sink = gst_element_get_static_pad(chain.front(), "sink");
  gst_pad_link(pad, sink);
  gst_object_unref(sink);
  gst_object_unref(bin);
}

// Runs on its own thread. Each pass reads the wanted size and rate, draws the desktop with the
// latest input, pushes one RGB buffer and waits for the next frame time. The wait wakes early when
// teardown sets m_producer_stop.
void streaming_session::produce_frames() {
  // The desktop is drawn at the size sent: scaling a full-size picture down for every frame
  // cost more than drawing and encoding it.
  auto drawn_at = [this] {
    std::lock_guard lock(m_mutex);
    return std::pair{m_size, m_fps};
  };
  auto make_desktop = [this](picture_size at) {
    return std::make_unique<live_desktop>(desktop_identity{m_spec.machine_id, m_spec.machine_name,
                                                           m_spec.display_id, m_spec.display_index, at.width,
                                                           at.height});
  };
  // None yet: the first frame sets the source's caps, which a quality chosen while the
  // pipeline was being built ahead may already have outdated.
  picture_size size{};
  int fps = 0;
  std::unique_ptr<live_desktop> desktop;
  // The deadline of the next frame.
  auto next = std::chrono::steady_clock::now();
  // Guards only m_producer_stop. It is held while checking and waiting, and released while
  // drawing.
  std::unique_lock wait_lock(m_producer_mutex);
  while (!m_producer_stop) {
    wait_lock.unlock();
    if (auto [now_size, now_fps] = drawn_at(); now_size != size || now_fps != fps) {
      // New caps go in order with the buffers, so the next frame is already read at its size.
      size = now_size;
      fps = now_fps;
      GstCaps* caps = drawn_caps(size, fps);
      g_object_set(m_appsrc, "caps", caps, nullptr);
      gst_caps_unref(caps);
      // A new desktop is made only when the size changes; a new rate alone keeps it.
      if (!desktop || desktop->size() != size) desktop = make_desktop(size);
    }
    input_effect input;
    {
      std::lock_guard lock(m_mutex);
      // Copied under the lock so drawing does not hold m_mutex.
      input = m_input;
    }
    const auto& canvas = desktop->frame(std::chrono::system_clock::now(), input);
    const auto& pixels = canvas.pixels();
    // Raw RGB rows in GStreamer start on 4-byte boundaries: a width such as 1366 needs padding.
    const std::size_t row = static_cast<std::size_t>(canvas.width()) * 3;
    // Rounds the row up to a multiple of 4, for example 1366*3 = 4098 bytes becomes a stride of
    // 4100.
    const std::size_t stride = (row + 3) & ~std::size_t{3};
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, stride * canvas.height(), nullptr);
    if (stride == row) {
      // Without padding the pixels are copied in one block.
      gst_buffer_fill(buffer, 0, pixels.data(), pixels.size());
    } else {
      GstMapInfo map;
      gst_buffer_map(buffer, &map, GST_MAP_WRITE);
      for (int y = 0; y < canvas.height(); ++y)
        std::memcpy(map.data + y * stride, pixels.data() + y * row, row);
      gst_buffer_unmap(buffer, &map);
    }
    // The appsrc takes ownership of the buffer.
    gst_app_src_push_buffer(GST_APP_SRC(m_appsrc), buffer);

    const auto now = std::chrono::steady_clock::now();
    // One frame period, for example 33,333 µs at 30 fps.
    next += std::chrono::microseconds(1'000'000 / std::max(1, m_producer_fps.load()));
    if (next < now) next = now;  // after a stall, resume the pace instead of catching up
    wait_lock.lock();
    // Returns at the deadline, or as soon as teardown sets m_producer_stop and notifies.
    m_producer_wake.wait_until(wait_lock, next, [this] { return m_producer_stop; });
  }
}

void streaming_session::end(std::string reason) {
  bool tell = false;
  {
    std::lock_guard lock(m_mutex);
    // Only the first end reports, and only if close() was not called before it.
    tell = !m_closed && !m_ended;
    m_ended = true;
    m_closed = true;
    m_state = "closed";
  }
  if (tell) m_outbox->ended(std::move(reason));
  // Teardown runs directly in the caller, not through a posted task.
  teardown();
}

void streaming_session::teardown() {
  // The producer is stopped and joined first because it pushes into m_appsrc, which the pipeline
  // teardown below releases.
  if (m_producer.joinable()) {
    {
      std::lock_guard lock(m_producer_mutex);
      m_producer_stop = true;
    }
    m_producer_wake.notify_all();
    m_producer.join();
  }
  if (m_bus_watch) {
    // Destroying the source removes it from the loop's context; the unref drops this reference.
    g_source_destroy(m_bus_watch);
    g_source_unref(m_bus_watch);
    m_bus_watch = nullptr;
  }
  GstElement* pipeline = nullptr;
  {
    std::lock_guard lock(m_mutex);
    // Swapped under the lock so other threads see null pointers from here on.
    std::swap(pipeline, m_pipeline);
    m_webrtc = m_appsrc = m_sizer = m_encoder = nullptr;
  }
  // The ahead branches are cleared without drop_branch, since their elements go with the pipeline.
  m_ahead_video = {};
  m_ahead_audio = {};
  if (pipeline) {
    // The pipeline is stopped before its last reference is dropped.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
  }
}

}  // namespace vt::demo::agent
