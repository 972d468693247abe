// The member codec against zlib on the same inputs in the same run: decoding against inflate,
// encoding against deflate at level 9, and the compressed sizes against gzip -9. Prints the
// ratios after the benchmarks' own lines.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "archive/codec.h"
#include "ratio_reporter.h"

using namespace tarnwick;

namespace {

using Bytes = std::vector<uint8_t>;

// One file to measure. `ours` and `zlib9` hold its codec and zlib streams, made once before timing
// starts, so the decoding benchmarks time decoding alone; `gzip9` is just a size for the final
// table.
struct Input {
  std::string name;
  std::string path;
  Bytes bytes, ours, zlib9;
  size_t gzip9 = 0;
};

// A file that cannot be opened yields an empty vector rather than an error; main tests for that
// before registering its benchmarks.
Bytes fileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), {});
}

// `length` goes in as the room available and comes back as the bytes written, hence the resize
// that trims the worst-case buffer.
Bytes deflate9(const Bytes& input) {
  uLongf length = compressBound(uLong(input.size()));
  Bytes out(length);
  compress2(out.data(), &length, input.data(), uLong(input.size()), 9);
  out.resize(length);
  return out;
}

size_t gzip9Size(const Bytes& input) {
  z_stream stream{};
  // 15 is the largest window, and adding 16 asks zlib for a gzip header and trailer, which the
  // size then includes.
  deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);  // gzip wrapper
  // The bound depends on the stream's settings, so it is asked for only after deflateInit2. With
  // that much room a single deflate call with Z_FINISH completes the stream.
  Bytes out(deflateBound(&stream, uLong(input.size())));
  stream.next_in = const_cast<Bytef*>(input.data());
  stream.avail_in = uInt(input.size());
  stream.next_out = out.data();
  stream.avail_out = uInt(out.size());
  deflate(&stream, Z_FINISH);
  size_t size = stream.total_out;
  deflateEnd(&stream);
  return size;
}

std::vector<Input> loadInputs() {
  std::vector<Input> inputs = {
      {"text", "/usr/include/zlib.h", {}, {}, {}, 0},
      {"word list", "/usr/share/dict/words", {}, {}, {}, 0},
      {"binary", "/usr/bin/ninja", {}, {}, {}, 0},
  };
  for (Input& input : inputs) {
    input.bytes = fileBytes(input.path);
    if (compressBytes(input.bytes, input.ours) != CodecResult::Done) std::abort();
    input.zlib9 = deflate9(input.bytes);
    input.gzip9 = gzip9Size(input.bytes);
  }
  return inputs;
}

void benchDecode(benchmark::State& state, const Input* input) {
  Bytes out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(expandBytes(input->ours, out));
    benchmark::DoNotOptimize(out.data());
  }
  // Both directions count the uncompressed bytes, so codec and zlib rates for one input are
  // directly comparable.
  state.SetBytesProcessed(int64_t(state.iterations() * input->bytes.size()));
}

void benchInflate(benchmark::State& state, const Input* input) {
  // uncompress cannot grow its output and the stream does not tell its full size, so the buffer
  // takes the known original size.
  Bytes out(input->bytes.size());
  for (auto _ : state) {
    // Set afresh on each pass, because uncompress overwrites it with the size it produced.
    uLongf length = uLongf(out.size());
    uncompress(out.data(), &length, input->zlib9.data(), uLong(input->zlib9.size()));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations() * input->bytes.size()));
}

void benchEncode(benchmark::State& state, const Input* input) {
  Bytes stream;
  for (auto _ : state) {
    benchmark::DoNotOptimize(compressBytes(input->bytes, stream));
    benchmark::DoNotOptimize(stream.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations() * input->bytes.size()));
}

void benchDeflate9(benchmark::State& state, const Input* input) {
  Bytes out(compressBound(uLong(input->bytes.size())));
  for (auto _ : state) {
    // compress2 leaves the compressed size here; without the reset, the next pass would be offered
    // only that much room instead of the full bound.
    uLongf length = uLongf(out.size());
    compress2(out.data(), &length, input->bytes.data(), uLong(input->bytes.size()), 9);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations() * input->bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Input> inputs = loadInputs();
  for (const Input& input : inputs) {
    if (input.bytes.empty()) {
      std::fprintf(stderr, "codec_bench: cannot read %s (scripts/setup installs it)\n", input.path.c_str());
      return 1;
    }
    // The benchmarks keep pointers into `inputs`, so the vector must not be resized or destroyed
    // before they have run. The name before the slash is what the ratio lookup below uses, so both
    // must change together.
    benchmark::RegisterBenchmark(("decode/" + input.name).c_str(), benchDecode, &input);
    benchmark::RegisterBenchmark(("inflate/" + input.name).c_str(), benchInflate, &input);
    benchmark::RegisterBenchmark(("encode/" + input.name).c_str(), benchEncode, &input);
    benchmark::RegisterBenchmark(("deflate9/" + input.name).c_str(), benchDeflate9, &input);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\nratios (the codec over zlib, same input, same run; above 1 is faster or larger):\n");
  for (const Input& input : inputs) {
    // Zlib's time over the codec's: 2 s against zlib's 1 s gives 0.50. A codec time of zero gives
    // 0 instead of a division by zero.
    auto ratio = [&](const char* ours, const char* theirs) {
      double mine = reporter.seconds[std::string(ours) + "/" + input.name];
      double reference = reporter.seconds[std::string(theirs) + "/" + input.name];
      return mine > 0 ? reference / mine : 0.0;
    };
    // Unlike the two speed figures, the size ratio has the codec on top, so below 1 means a
    // smaller result than gzip's.
    std::printf(
        "  %-9s %-22s %8zu bytes: decode/inflate %.2f (goal >= 0.25), encode/deflate -9 %.2f (goal >= 1),"
        " size/gzip -9 %.3f (%zu vs %zu)\n",
        input.name.c_str(), input.path.c_str(), input.bytes.size(), ratio("decode", "inflate"),
        ratio("encode", "deflate9"), double(input.ours.size()) / double(input.gzip9), input.ours.size(), input.gzip9);
  }
  benchmark::Shutdown();
  return 0;
}
