/*
 * Plays a module through libxmp and encodes the sound as it comes, appending Ogg pages to the
 * caller's vector. renderModuleToOgg drives the encoder in a fixed order: start once, write for
 * each piece of sound the player yields, then one empty write to close the stream. Player and
 * encoder run at the same sample rate, so samples pass from one to the other without resampling.
 */
#include "web_edition/music_render.h"

#include <vorbis/vorbisenc.h>
#include <xmp.h>

#include <cstring>

namespace tarnwick {

namespace {

constexpr int SampleRate = 44100;  // what the viewer asks of the sound card
constexpr float VorbisQuality = 0.4f;

// Holds the libvorbis and libogg state for one stream. The structures point at one another (dsp at
// info, block at dsp), so an object must not be copied or moved once started, and `out` has to
// outlive it. Call write only after start has returned true.
struct VorbisStream {
  vorbis_info info;
  vorbis_comment comment;
  vorbis_dsp_state dsp;
  vorbis_block block;
  ogg_stream_state ogg;
  std::vector<uint8_t>& out;
  bool started = false;

  explicit VorbisStream(std::vector<uint8_t>& out) : out(out) {}

  void append(const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  }

  bool start() {
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, SampleRate, VorbisQuality) != 0) {
      // Cleared here because the destructor does nothing until `started` is set.
      vorbis_info_clear(&info);
      return false;
    }
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "tkmtool html");
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_init(&ogg, 1);
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    // Vorbis requires the three headers in this order: identification, comment, codebooks.
    ogg_stream_packetin(&ogg, &header);
    ogg_stream_packetin(&ogg, &commentHeader);
    ogg_stream_packetin(&ogg, &codeHeader);
    ogg_page page;
    while (ogg_stream_flush(&ogg, &page) != 0) append(page);  // audio starts on a page of its own
    started = true;
    return true;
  }

  // Interleaved 16-bit stereo; no frames at all ends the stream.
  void write(const int16_t* samples, int frames) {
    if (frames > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, frames);
      for (int i = 0; i < frames; ++i) {
        // Scales -32768..32767 to -1 up to just under 1; 16384 becomes 0.5.
        buffer[0][i] = samples[2 * i] / 32768.f;
        buffer[1][i] = samples[2 * i + 1] / 32768.f;
      }
    }
    // A count of 0 marks the end of the stream, upon which the loop below drains the blocks
    // libvorbis still holds back. Nothing may be written after that.
    vorbis_analysis_wrote(&dsp, frames);
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&ogg, &packet);
        // A page comes out only when enough packets have gathered or the stream ends, so many
        // writes may append nothing.
        ogg_page page;
        while (ogg_stream_pageout(&ogg, &page) != 0) append(page);
      }
    }
  }

  // Clears in the reverse order of setup; info goes last because dsp refers to it.
  ~VorbisStream() {
    if (!started) return;
    ogg_stream_clear(&ogg);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
  }
};

}  // namespace

bool renderModuleToOgg(const std::string& modulePath, int maxSeconds, ModuleFacts& facts, std::vector<uint8_t>& ogg,
                       std::string& error) {
  xmp_context context = xmp_create_context();
  if (xmp_load_module(context, const_cast<char*>(modulePath.c_str())) != 0) {
    xmp_free_context(context);
    error = modulePath + ": not a module libxmp can play";
    return false;
  }
  xmp_module_info info{};
  xmp_get_module_info(context, &info);
  const xmp_module& module = *info.mod;
  // Filled before playback starts, so the facts are set even if encoding then fails. libxmp owns
  // `info.mod` until the module is released.
  facts = {module.type, module.name, module.chn, module.pat, module.ins, module.smp, module.len};
  bool done = false;
  if (xmp_start_player(context, SampleRate, 0) == 0) {
    VorbisStream stream(ogg);
    if (stream.start()) {
      // Widened first, since an int product would overflow from 48696 seconds on. The limit is
      // tested before each player frame, so the last one may run slightly past it.
      const long long maxFrames = (long long)maxSeconds * SampleRate;
      long long frames = 0;
      xmp_frame_info frame{};
      while (frames < maxFrames && xmp_play_frame(context) == 0) {
        xmp_get_frame_info(context, &frame);
        // Tested before the write, so no sound from the second pass gets into the file.
        if (frame.loop_count > 0) break;  // back at the restart position: played once through
        // Format 0 of xmp_start_player is 16-bit stereo, 4 bytes for each pair of samples: 3528
        // bytes hold 882 pairs.
        const int count = frame.buffer_size / 4;
        stream.write(static_cast<const int16_t*>(frame.buffer), count);
        frames += count;
      }
      stream.write(nullptr, 0);
      done = true;
    }
    xmp_end_player(context);
  }
  xmp_release_module(context);
  xmp_free_context(context);
  if (!done) error = modulePath + ": the music could not be encoded";
  return done;
}

}  // namespace tarnwick
