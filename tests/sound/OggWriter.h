// Encodes samples as an Ogg Vorbis file in memory with libvorbisenc, so
// the OGG decoding is tested on a file the test makes itself.
#pragma once

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace kwo::test {

// Mono samples in -1..1; empty on failure.
inline std::vector<uint8_t> EncodeOggMono(std::span<const float> samples, int frequency)
{
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // One channel at variable bit rate. Even when this fails, the info struct has been initialised
    // and must be cleared before the empty result is returned.
    if (vorbis_encode_init_vbr(&info, 1, frequency, 0.4f) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // The serial number only tells streams within one file apart; there is just one here.
    ogg_stream_init(&stream, 1);
    ogg_page page;
    ogg_packet packet;
    // Pageout hands over a page only when enough data has gathered, flush also takes a part-filled
    // one. The page points into the stream's own memory, so its bytes are copied before the next
    // call.
    const auto flushPages = [&](bool force) {
        while (force ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
            out.insert(out.end(), page.header, page.header + page.header_len);
            out.insert(out.end(), page.body, page.body + page.body_len);
        }
    };
    ogg_packet header, headerComment, headerCode;
    // A decoder needs these three packets first and in this order. The forced flush after them
    // makes the audio start on a new page, as Vorbis requires.
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    flushPages(true);

    size_t done = 0;
    while (true) {
        // Cannot wrap below zero, since done grows only by chunk. 22050 samples give five chunks
        // of 4096, one of 1570 and then 0.
        const size_t chunk = std::min<size_t>(4096, samples.size() - done);
        if (chunk > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
            for (size_t i = 0; i < chunk; ++i)
                buffer[0][i] = samples[done + i];
        }
        // A count of 0 marks the end of the input, so the loop needs this last round; it breaks
        // only after the blocks still held back have been drained.
        vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));
        done += chunk;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            // No packet is taken here, because the bitrate calls below deliver it.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                flushPages(false);
            }
        }
        if (chunk == 0)
            break;
    }
    flushPages(true);
    // Cleared in the reverse order of set-up: block and dsp state refer to the info, which
    // therefore goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace kwo::test
