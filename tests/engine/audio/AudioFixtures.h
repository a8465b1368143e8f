#pragma once
// Fixtures of the audio tests: sound files written byte by byte (WAV, and a
// tiny Ogg Vorbis stream of one repeated tone), sine clips, and a measure of
// the energy of a signal at one frequency.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace audiotest {

inline constexpr double kPi = 3.14159265358979323846;

inline std::vector<int16_t> sine(double hz, double seconds, int rate, int channels = 1,
                                 double amplitude = 0.5) {
    const size_t frames = static_cast<size_t>(seconds * rate);
    std::vector<int16_t> s(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = static_cast<int16_t>(
                std::lround(amplitude * 32767 * std::sin(2 * kPi * hz * i / rate)));
    return s;
}

inline std::unique_ptr<engine::AudioClip> sineClip(const std::string& name, double hz,
                                                   double seconds, int rate = 48000) {
    return engine::AudioClip::fromSamples(name, rate, 1, sine(hz, seconds, rate));
}

// ---- WAV
struct WavLayout {
    int format = 1;  // 1 PCM, 3 float
    int channels = 1;
    int rate = 22050;
    int bits = 16;
    bool extensible = false;  // WAVE_FORMAT_EXTENSIBLE with `format` as sub-format
    bool listChunkFirst = false;
    std::vector<int16_t> samples;
};

inline void put16(std::string& b, uint32_t v) {
    b += static_cast<char>(v & 0xff);
    b += static_cast<char>((v >> 8) & 0xff);
}
inline void put32(std::string& b, uint32_t v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

inline std::string wavBytes(const WavLayout& w) {
    std::string fmt;
    put16(fmt, w.extensible ? 0xFFFE : static_cast<uint32_t>(w.format));
    put16(fmt, static_cast<uint32_t>(w.channels));
    put32(fmt, static_cast<uint32_t>(w.rate));
    put32(fmt, static_cast<uint32_t>(w.rate * w.channels * w.bits / 8));
    put16(fmt, static_cast<uint32_t>(w.channels * w.bits / 8));
    put16(fmt, static_cast<uint32_t>(w.bits));
    if (w.extensible) {
        put16(fmt, 22);
        put16(fmt, static_cast<uint32_t>(w.bits));
        put32(fmt, w.channels == 1 ? 4 : 3);
        put16(fmt, static_cast<uint32_t>(w.format));
        fmt += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }
    std::string body = "WAVE";
    if (w.listChunkFirst) {  // an odd-sized chunk we skip, padded to even
        body += "LIST";
        put32(body, 3);
        body += std::string("abc\0", 4);
    }
    body += "fmt ";
    put32(body, static_cast<uint32_t>(fmt.size()));
    body += fmt;
    body += "data";
    put32(body, static_cast<uint32_t>(w.samples.size() * 2));
    for (int16_t s : w.samples) put16(body, static_cast<uint16_t>(s));
    std::string file = "RIFF";
    put32(file, static_cast<uint32_t>(body.size()));
    return file + body;
}

// ---- Ogg Vorbis: mono, 256-sample blocks, a flat floor and one residue
// book; every audio packet holds the same MDCT coefficients, so the stream
// decodes to a steady tone at (bin + 0.5) / 256 of the sample rate.
class BitWriter {
public:
    void put(uint32_t value, int bits) {
        for (int i = 0; i < bits; ++i) bit((value >> i) & 1);
    }
    // A Huffman codeword, first bit of the code first.
    void code(uint32_t codeword, int length) {
        for (int i = length - 1; i >= 0; --i) bit((codeword >> i) & 1);
    }
    void bytes(const std::string& s) {
        for (char c : s) put(static_cast<uint8_t>(c), 8);
    }
    std::string take() { return std::move(out_); }

private:
    void bit(uint32_t b) {
        if (used_ == 0) out_ += '\0';
        out_.back() = static_cast<char>(static_cast<uint8_t>(out_.back()) | (b << used_));
        used_ = (used_ + 1) & 7;
    }
    std::string out_;
    int used_ = 0;
};

inline uint32_t oggCrc(const std::string& data) {
    uint32_t crc = 0;
    for (char ch : data) {
        crc ^= static_cast<uint32_t>(static_cast<uint8_t>(ch)) << 24;
        for (int i = 0; i < 8; ++i) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

inline std::string oggPage(const std::vector<std::string>& packets, uint8_t flags, int64_t granule,
                           uint32_t sequence) {
    std::string page = "OggS";
    page += '\0';
    page += static_cast<char>(flags);
    put32(page, static_cast<uint32_t>(granule & 0xffffffff));
    put32(page, static_cast<uint32_t>(static_cast<uint64_t>(granule) >> 32));
    put32(page, 0x4c52);  // stream serial
    put32(page, sequence);
    put32(page, 0);  // CRC, filled below
    std::string lacing, data;
    for (const auto& p : packets) {
        size_t left = p.size();
        while (left >= 255) {
            lacing += static_cast<char>(255);
            left -= 255;
        }
        lacing += static_cast<char>(left);
        data += p;
    }
    page += static_cast<char>(lacing.size());
    page += lacing + data;
    const uint32_t crc = oggCrc(page);
    for (int i = 0; i < 4; ++i) page[22 + i] = static_cast<char>((crc >> (8 * i)) & 0xff);
    return page;
}

// `packets` audio packets at `rate`; bin `bin` of each carries `level` / 4
// (level -8..7; 1 makes a tone of about a quarter of full scale).
inline std::string vorbisTone(int rate, int packets, int bin, int level) {
    const uint32_t quarter = 786u << 21;  // Vorbis float: mantissa * 2^(exponent - 788)
    std::string out;

    BitWriter id;
    id.put(1, 8);
    id.bytes("vorbis");
    id.put(0, 32);  // version
    id.put(1, 8);   // channels
    id.put(static_cast<uint32_t>(rate), 32);
    id.put(0, 32), id.put(0, 32), id.put(0, 32);
    id.put(8 | (8 << 4), 8);  // both block sizes 256
    id.put(1, 1);
    out += oggPage({id.take()}, 0x02, 0, 0);

    BitWriter comment;
    comment.put(3, 8);
    comment.bytes("vorbis");
    comment.put(4, 32);
    comment.bytes("test");
    comment.put(0, 32);
    comment.put(1, 1);

    BitWriter setup;
    setup.put(5, 8);
    setup.bytes("vorbis");
    setup.put(1, 8);  // two codebooks
    // Book 0 (residue classes): 2 entries of length 1, no values.
    setup.put(0x564342, 24), setup.put(1, 16), setup.put(2, 24), setup.put(0, 1), setup.put(0, 1);
    setup.put(0, 5), setup.put(0, 5);
    setup.put(0, 4);
    // Book 1 (residue values): 16 entries of length 4, value = (entry - 8) / 4.
    setup.put(0x564342, 24), setup.put(1, 16), setup.put(16, 24), setup.put(0, 1), setup.put(0, 1);
    for (int i = 0; i < 16; ++i) setup.put(3, 5);
    setup.put(1, 4);                           // lookup type 1
    setup.put(0x80000000u | quarter | 8, 32);  // minimum -2
    setup.put(quarter | 1, 32);                // delta 0.25
    setup.put(3, 4);                           // 4-bit multiplicands
    setup.put(0, 1);
    for (int i = 0; i < 16; ++i) setup.put(static_cast<uint32_t>(i), 4);
    setup.put(0, 6), setup.put(0, 16);  // one time-domain placeholder
    // Floor 1: no partitions, the line from x 0 to 128 (range bits 7), multiplier 1.
    setup.put(0, 6), setup.put(1, 16), setup.put(0, 5), setup.put(0, 2), setup.put(7, 4);
    // Residue 1 over bins 0..127 in partitions of 16, one class using book 1.
    setup.put(0, 6), setup.put(1, 16), setup.put(0, 24), setup.put(128, 24), setup.put(15, 24);
    setup.put(0, 6), setup.put(0, 8);
    setup.put(1, 3), setup.put(0, 1);
    setup.put(1, 8);
    // Mapping 0: one submap, floor 0, residue 0.
    setup.put(0, 6), setup.put(0, 16), setup.put(0, 1), setup.put(0, 1), setup.put(0, 2);
    setup.put(0, 8), setup.put(0, 8), setup.put(0, 8);
    // Mode 0: short blocks, mapping 0.
    setup.put(0, 6), setup.put(0, 1), setup.put(0, 16), setup.put(0, 16), setup.put(0, 8);
    setup.put(1, 1);
    out += oggPage({comment.take(), setup.take()}, 0, 0, 1);

    for (int p = 0; p < packets; ++p) {
        BitWriter a;
        a.put(0, 1);                                // audio packet; one mode, so no mode bits
        a.put(1, 1), a.put(255, 8), a.put(255, 8);  // floor at its top value (gain 1)
        for (int part = 0; part < 8; ++part) {
            a.code(0, 1);  // class 0
            for (int i = 0; i < 16; ++i)
                a.code(static_cast<uint32_t>((part * 16 + i == bin ? level : 0) + 8), 4);
        }
        const bool last = p + 1 == packets;
        out += oggPage({a.take()}, last ? 0x04 : 0, static_cast<int64_t>(p) * 128,
                       static_cast<uint32_t>(p + 2));
    }
    return out;
}

// ---- measures
// Power of `x` (every `stride`-th value from `offset`) at `hz`, by correlation.
inline double powerAt(const std::vector<float>& x, size_t offset, size_t stride, double hz,
                      int rate) {
    double re = 0, im = 0;
    size_t n = 0;
    for (size_t i = offset; i < x.size(); i += stride, ++n) {
        const double t = 2 * kPi * hz * static_cast<double>(n) / rate;
        re += x[i] * std::cos(t);
        im += x[i] * std::sin(t);
    }
    return n ? (re * re + im * im) / (static_cast<double>(n) * n) : 0;
}

inline double rms(const std::vector<float>& x, size_t offset = 0, size_t stride = 1) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = offset; i < x.size(); i += stride, ++n) sum += static_cast<double>(x[i]) * x[i];
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0;
}

}  // namespace audiotest
