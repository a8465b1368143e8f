/*
 * Keeps linked programs as files named by a hash of the driver's strings and the sources, so a
 * change in either leads to another file instead of a stale program. A caller first asks usable(),
 * then takes a key from keyOf() and tries load(); on 0 it compiles and hands the result to store()
 * under the same key. All but the file lookups need a current GL context. Failures here never
 * throw a GL error upward: load() answers 0, and store() gives up and, after a failed write, stays
 * off for this object.
 */
#include "engine/render/GlProgramCache.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Shaders.h"

namespace engine {
namespace {

// A program file: the magic, the driver's binary format and the binary's
// length (little-endian 32-bit words), then the binary.
constexpr std::array<char, 8> kMagic = {'L', 'R', 'G', 'L', 'P', 'R', 'G', '1'};
constexpr size_t kHeaderBytes = kMagic.size() + 8;
// 16 MiB. store() writes nothing larger and load() refuses a header that claims more.
constexpr uint32_t kMostBinaryBytes = 16u << 20;

// Lowest byte first, whatever the machine's own order: bytes 01 02 00 00 give 0x0201, or 513. The
// cast to uint8_t keeps a negative char from spreading its sign over the higher bits.
uint32_t readWord(const char* p) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(p[i]);
    return v;
}
void writeWord(char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

// FNV-1a, 64-bit: stable across runs and builds, unlike std::hash.
void mix(uint64_t& h, const char* text) {
    // A null part hashes like an empty one.
    for (const char* c = text ? text : ""; *c; ++c) {
        h ^= static_cast<uint8_t>(*c);
        h *= 1099511628211ull;
    }
    h ^= 0xff;  // ends each part, so "ab"+"c" differs from "a"+"bc"
    h *= 1099511628211ull;
}

const char* glText(GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? reinterpret_cast<const char*>(s) : "";
}

}  // namespace

uint64_t GlProgramCache::keyOf(bool es, const char* defines, const char* vertex,
                               const char* fragment) {
    uint64_t h = 14695981039346656037ull;
    // The order of the parts is part of the key: changing it, or the shared header, leaves the
    // existing files unmatched.
    for (const char* part : {glText(GL_VENDOR), glText(GL_RENDERER), glText(GL_VERSION),
                             shaders::header(es), defines, vertex, fragment})
        mix(h, part);
    return h;
}

std::filesystem::path GlProgramCache::fileOf(uint64_t key) const {
    char name[32];
    // 16 hex digits, 7 characters of suffix and the NUL take 24 of the 32 bytes.
    std::snprintf(name, sizeof name, "%016llx.glprog", static_cast<unsigned long long>(key));
    return dir_ / name;
}

bool GlProgramCache::has(uint64_t key) const {
    std::error_code ec;
    return std::filesystem::is_regular_file(fileOf(key), ec);
}

bool GlProgramCache::usable() {
    if (usable_ < 0) {
        const bool api =
            epoxy_is_desktop_gl()
                ? epoxy_gl_version() >= 41 || epoxy_has_gl_extension("GL_ARB_get_program_binary")
                : epoxy_gl_version() >= 30;
        // Stays 0 when the API is absent, so the query is not made and the answer is no. A driver
        // may also have the API yet offer no formats.
        GLint formats = 0;
        if (api) glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
        usable_ = formats > 0 ? 1 : 0;
    }
    return usable_ == 1;
}

unsigned GlProgramCache::load(uint64_t key, const char* what) {
    const std::filesystem::path file = fileOf(key);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return 0;
    auto refuse = [&](const std::string& why) -> unsigned {
        appLog().write("renderer: the " + std::string(what) + " program's file " + file.string() +
                       " " + why + "; compiled again");
        return 0;
    };
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < kHeaderBytes || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin()))
        return refuse("is not a program file");
    const uint32_t format = readWord(bytes.data() + kMagic.size());
    const uint32_t length = readWord(bytes.data() + kMagic.size() + 4);
    // The size must match exactly: a 1000-byte binary needs a file of 1016 bytes, header included.
    if (length == 0 || length > kMostBinaryBytes || bytes.size() != kHeaderBytes + length)
        return refuse("is cut short or too long");
    // Empties errors left by earlier calls, so that the loop after glProgramBinary sees only those
    // raised here.
    while (glGetError() != GL_NO_ERROR) {
    }
    const GLuint program = glCreateProgram();
    glProgramBinary(program, format, bytes.data() + kHeaderBytes, static_cast<GLsizei>(length));
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    while (glGetError() != GL_NO_ERROR) {
        ok = 0;  // an unknown format is an error, not a failed link
    }
    if (!ok) {
        glDeleteProgram(program);
        return refuse("is refused by the driver");
    }
    ++loaded_;
    return program;
}

void GlProgramCache::store(uint64_t key, unsigned program) {
    if (unwritable_) return;
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0 || static_cast<uint32_t>(length) > kMostBinaryBytes) return;
    std::vector<char> bytes(kHeaderBytes + static_cast<size_t>(length));
    GLsizei got = 0;
    GLenum format = 0;
    glGetProgramBinary(program, length, &got, &format, bytes.data() + kHeaderBytes);
    if (got <= 0 || glGetError() != GL_NO_ERROR) return;
    // The driver may write fewer bytes than it announced; the header and the file carry the real
    // count.
    bytes.resize(kHeaderBytes + static_cast<size_t>(got));
    std::copy(kMagic.begin(), kMagic.end(), bytes.begin());
    writeWord(bytes.data() + kMagic.size(), format);
    writeWord(bytes.data() + kMagic.size() + 4, static_cast<uint32_t>(got));
    // Written beside and renamed, so a file is whole or absent.
    const std::filesystem::path file = fileOf(key);
    std::filesystem::path part = file;
    part += ".part";
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closed before the test so that a failure to flush the last bytes is caught too, ahead of
        // the rename.
        out.close();
        if (!out) ec = std::make_error_code(std::errc::io_error);
    }
    if (!ec) std::filesystem::rename(part, file, ec);
    if (ec) {
        // Reuses ec, whose earlier error has already done its work; a failed removal is ignored.
        std::filesystem::remove(part, ec);
        unwritable_ = true;
        appLog().write("renderer: programs are not kept: cannot write " + file.string());
        return;
    }
    ++stored_;
}

}  // namespace engine
