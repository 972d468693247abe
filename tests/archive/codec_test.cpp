// The member codec: known streams byte for byte, round trips of real files, the model's halving,
// crafted streams for the decoder alone, and streams cut short.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <zlib.h>

#include "archive/code_tree.h"
#include "archive/codec.h"
#include "common/codec_bytes.h"
#include "support/tool_run.h"

using namespace tarnwick;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The model's update after `symbol`, the way the encoder runs it: the symbol's path, then the
// update along it.
void updateAfter(CodeTree& tree, int symbol) {
  CodePath code;
  findCodePath(tree, symbol, code);
  updateCodeTree(tree, code);
}

Bytes fileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), {});
}

void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(Codec, KnownStreamsByteForByte) {
  struct Case {
    std::string input;
    Bytes stream;
  };
  const std::vector<Case> cases = {
      {"", {0xBA, 0x80}},
      {"a", {0x6B, 0x2E, 0xA0}},
      {"abc", {0x6B, 0x46, 0xC2, 0xEA}},
      {"abcabcabcabc", {0x6B, 0x46, 0xC2, 0xEC, 0x08, 0x90, 0x12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("input \"" + c.input + "\"");
    EXPECT_EQ(codecStream(bytesOf(c.input)), c.stream);
    Bytes decoded;
    EXPECT_TRUE(expandMember(c.stream, decoded));
    EXPECT_EQ(decoded, bytesOf(c.input));
  }
}

// Files nobody here wrote, each longer than the 21,903-byte window, through both the memory and
// the file forms of the codec.
TEST(Codec, RoundTripsOfRealFiles) {
  struct Case {
    std::string name;
    Bytes input;
    EncoderFlags flags;
  };
  std::vector<Case> cases = {
      {"/usr/share/dict/words", fileBytes("/usr/share/dict/words"), {false, true}},
      {"/usr/include/zlib.h", fileBytes("/usr/include/zlib.h"), {false, false}},
      {"/usr/bin/ninja", fileBytes("/usr/bin/ninja"), {true, false}},
      {"zeros", Bytes(100000, 0), {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(c.input.size(), 21903u) << "missing or small; scripts/setup installs it";
    EncoderFlags flags = encoderFlags(c.input);
    EXPECT_EQ(flags.rawData, c.flags.rawData);
    EXPECT_EQ(flags.wordList, c.flags.wordList);

    Bytes stream = codecStream(c.input);
    Bytes decoded;
    ASSERT_TRUE(expandMember(stream, decoded));
    EXPECT_TRUE(decoded == c.input);

    std::FILE* in = std::tmpfile();
    std::FILE* packed = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::fwrite(c.input.data(), 1, c.input.size(), in);
    std::rewind(in);
    ASSERT_EQ(compressStream(in, packed), CodecResult::Done);
    std::rewind(packed);
    ASSERT_EQ(expandStream(packed, out), CodecResult::Done);
    Bytes streamed(stream.size() + 1), unpacked(c.input.size() + 1);
    std::rewind(packed);
    std::rewind(out);
    streamed.resize(std::fread(streamed.data(), 1, streamed.size(), packed));
    unpacked.resize(std::fread(unpacked.data(), 1, unpacked.size(), out));
    EXPECT_TRUE(streamed == stream);
    EXPECT_TRUE(unpacked == c.input);
    for (std::FILE* file : {in, packed, out}) std::fclose(file);
  }
}

// Streams of real files as the encoder's rules make them, found by following those rules one
// step at a time (plain doubly linked chains, every candidate measured) before the chains and
// the search were made fast. A file that differs from the one pinned here is skipped.
TEST(Codec, RealFilesEncodeToThePinnedStreams) {
  struct Case {
    std::string path;
    size_t size;
    uint32_t crc;
    size_t streamSize;
    uint32_t streamCrc;
  };
  const std::vector<Case> cases = {
      {"/usr/include/zlib.h", 97323, 0x5b4dea2a, 26960, 0x40801b8e},
      {"/usr/share/dict/words", 985084, 0xfd1fb3b2, 232606, 0xf3387725},
      {"/usr/bin/ninja", 310664, 0xcf8d469b, 138272, 0xf99ab0f7},
  };
  auto crcOf = [](const Bytes& bytes) { return uint32_t(crc32(0, bytes.data(), uInt(bytes.size()))); };
  int compared = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Bytes input = fileBytes(c.path);
    if (input.size() != c.size || crcOf(input) != c.crc) continue;
    Bytes stream = codecStream(input);
    EXPECT_EQ(stream.size(), c.streamSize);
    EXPECT_EQ(crcOf(stream), c.streamCrc);
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "none of the pinned files is on this system";
}

// The root is 10 + freq[3] after the first update of symbol 0 in a fresh tree (its path sums
// come to 10 in the left half), and the exchanges that follow keep it.
TEST(CodeTree, HalvesOnlyWhenTheRootIsExactly2000) {
  struct Case {
    int16_t rightHalf;
    int16_t root;  // when not halved
    bool halved;
  };
  for (Case c : {Case{1989, 1999, false}, Case{1990, 0, true}, Case{1991, 2001, false}, Case{1995, 2005, false}}) {
    SCOPED_TRACE(c.rightHalf);
    CodeTree tree;
    initCodeTree(tree);
    tree.freq[3] = c.rightHalf;
    updateAfter(tree, 0);
    if (!c.halved) { EXPECT_EQ(tree.freq[CodeRoot], c.root); }
    EXPECT_EQ(tree.freq[3], c.halved ? c.rightHalf / 2 : c.rightHalf);
    EXPECT_EQ(tree.freq[CodeNodeCount], c.halved ? 0 : 1);  // a leaf the update never touched
  }
}

// The update written the plain way, with parent, left and right tables, against the codec's.
struct PlainTree {
  int16_t freq[CodeNodeCount + 1] = {};
  uint16_t parent[CodeNodeCount + 1] = {}, left[CodeFirstLeaf] = {}, right[CodeFirstLeaf] = {};
  int halvings = 0;

  PlainTree() {
    for (int i = 2; i <= CodeNodeCount; ++i) parent[i] = uint16_t(i / 2), freq[i] = 1;
    for (int i = 1; i < CodeFirstLeaf; ++i) left[i] = uint16_t(2 * i), right[i] = uint16_t(2 * i + 1);
  }
  int sibling(int node) const { return left[parent[node]] == node ? right[parent[node]] : left[parent[node]]; }
  void updateFrequencies(int a, int b) {
    for (;;) {
      freq[parent[a]] = int16_t(freq[a] + freq[b]);
      a = parent[a];
      if (a == CodeRoot) break;
      b = sibling(a);
    }
    if (freq[CodeRoot] != 2000) return;
    ++halvings;
    for (int i = 1; i <= CodeNodeCount; ++i) freq[i] = int16_t(freq[i] >> 1);
  }
  void update(int symbol) {
    int a = symbol + CodeFirstLeaf;
    freq[a] = int16_t(freq[a] + 1);
    if (parent[a] == CodeRoot) return;
    int ua = parent[a];
    updateFrequencies(a, sibling(a));
    do {
      int uua = parent[ua];
      int b = sibling(ua);
      if (freq[a] > freq[b]) {
        (left[uua] == ua ? right[uua] : left[uua]) = uint16_t(a);
        int c;
        if (left[ua] == a) {
          left[ua] = uint16_t(b);
          c = right[ua];
        } else {
          right[ua] = uint16_t(b);
          c = left[ua];
        }
        parent[b] = uint16_t(ua);
        parent[a] = uint16_t(uua);
        updateFrequencies(b, c);
        a = b;
      }
      a = parent[a];
      ua = parent[a];
    } while (ua != CodeRoot);
  }
};

TEST(CodeTree, MatchesThePlainUpdateThroughManyHalvings) {
  CodeTree tree;
  initCodeTree(tree);
  PlainTree plain;
  uint32_t state = 1;
  for (int step = 0; step < 60000; ++step) {
    state = state * 1103515245u + 12345u;
    uint32_t draw = state >> 8;
    // Mostly a few symbols (so the tree reshapes), sometimes any symbol (so it grows deep).
    int symbol = draw % 8 < 6 ? int(draw % 12) * 37 % CodeSymbolCount : int(draw % CodeSymbolCount);
    updateAfter(tree, symbol);
    plain.update(symbol);
    bool same = std::equal(tree.freq + 1, tree.freq + CodeNodeCount + 1, plain.freq + 1);
    for (int node = 1; node < CodeFirstLeaf && same; ++node)
      same = tree.child[2 * node] == plain.left[node] && tree.child[2 * node + 1] == plain.right[node];
    ASSERT_TRUE(same) << "after update " << step << " (symbol " << symbol << ")";
  }
  EXPECT_GT(plain.halvings, 3);
}

// Streams made symbol by symbol, to test the decoder apart from the encoder.
struct SymbolWriter {
  CodeTree tree;
  Bytes bytes;
  int pending = 0, count = 0;

  SymbolWriter() { initCodeTree(tree); }
  void bit(int value) {
    pending = pending << 1 | value;
    if (++count == 8) bytes.push_back(uint8_t(pending)), pending = 0, count = 0;
  }
  void symbol(int s) {
    std::vector<int> bits;
    for (int node = s + CodeFirstLeaf; node != CodeRoot; node = tree.slot[node] / 2)
      bits.push_back(tree.slot[node] & 1);
    for (auto b = bits.rbegin(); b != bits.rend(); ++b) bit(*b);
    updateAfter(tree, s);
  }
  void copy(int length, int range, int value) {
    static const int extraBits[] = {4, 6, 8, 10, 12, 14};
    symbol(257 + length - 3 + 62 * range);
    for (int i = 0; i < extraBits[range]; ++i) bit((value >> i) & 1);  // least significant first
  }
  Bytes finish() {
    symbol(256);
    while (count) bit(0);
    return bytes;
  }
};

// Every distance class at both of its ends, from a window filled once over, and copies that
// reach back before the first byte (the window starts as zeros).
TEST(Codec, DecodesEveryDistanceClassAtItsEnds) {
  const int firstDistance[] = {0, 16, 80, 336, 1360, 5456};
  const int extraBits[] = {4, 6, 8, 10, 12, 14};
  SymbolWriter writer;
  Bytes expected;
  writer.copy(5, 2, 20);  // from unwritten positions: five zeros
  expected.insert(expected.end(), 5, 0);
  uint32_t state = 7;
  while (expected.size() < 21903) {
    state = state * 1103515245u + 12345u;
    uint8_t byte = uint8_t(state >> 16);
    writer.symbol(byte);
    expected.push_back(byte);
  }
  for (int range = 0; range < 6; ++range)
    for (int value : {0, (1 << extraBits[range]) - 1})
      for (int length : {3, 64}) {
        writer.copy(length, range, value);
        size_t from = expected.size() - (firstDistance[range] + value + length);
        for (int i = 0; i < length; ++i) expected.push_back(expected[from + i]);
      }
  Bytes decoded;
  ASSERT_TRUE(expandMember(writer.finish(), decoded));
  EXPECT_TRUE(decoded == expected);
}

TEST(Codec, EveryCutBeforeTheEndSymbolIsReported) {
  Bytes text = fileBytes("/usr/include/zlib.h");
  text.resize(std::min<size_t>(text.size(), 8000));
  Bytes stream = codecStream(text);
  for (size_t cut = 0; cut < stream.size(); ++cut) {
    Bytes decoded;
    ASSERT_EQ(expandBytes({stream.data(), cut}, decoded), CodecResult::Truncated) << "cut at " << cut;
    ASSERT_LE(decoded.size(), text.size());
    ASSERT_TRUE(std::equal(decoded.begin(), decoded.end(), text.begin())) << "cut at " << cut;
  }
}

// The program's own path: the message, status 1, and no output file left behind. Every cut of
// a small stream, and a spread of cuts through a larger one.
TEST(Codec, ToolReportsEveryCutStreamAndLeavesNoOutput) {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("codec_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  Bytes small = codecStream(bytesOf("abcabcabcabc, and the rest of a short line of text"));
  Bytes large = codecStream(fileBytes("/usr/include/zlib.h"));
  std::vector<std::pair<const Bytes*, size_t>> cuts;
  for (size_t cut = 0; cut < small.size(); ++cut) cuts.push_back({&small, cut});
  for (size_t cut = 1; cut < large.size(); cut += large.size() / 16) cuts.push_back({&large, cut});
  cuts.push_back({&large, large.size() - 1});
  for (auto [stream, cut] : cuts) {
    SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(stream->size()));
    writeFile(folder / "cut", Bytes(stream->begin(), stream->begin() + long(cut)));
    ToolResult run = runCommand(std::string(TKMTOOL_BIN) + " expand " + (folder / "cut").string() + " " +
                                (folder / "out").string() + " 2>&1");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "tkmtool expand: " + (folder / "cut").string() +
                              ": the stream ends before its end symbol (UNEXPECTED END OF FILE)\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "output left behind";
  }
  // Into standard output only the decoded bytes go; the message goes to standard error.
  writeFile(folder / "cut", Bytes(small.begin(), small.end() - 1));
  ToolResult cut = runCommand(std::string(TKMTOOL_BIN) + " expand " + (folder / "cut").string() + " - 2>/dev/null");
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(std::string("abcabcabcabc, and the rest of a short line of text").find(cut.output), 0u) << cut.output;
  writeFile(folder / "whole", small);
  ToolResult whole = runCommand(std::string(TKMTOOL_BIN) + " expand " + (folder / "whole").string() + " -");
  EXPECT_EQ(whole.status, 0);
  EXPECT_EQ(whole.output, "abcabcabcabc, and the rest of a short line of text");
  std::filesystem::remove_all(folder);
}

// /dev/stdout names a pipe here: the stream goes into it, and /dev/stdout stays what it was.
TEST(Codec, ToolWritesIntoADeviceByItsName) {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("codec_device_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const Bytes text = bytesOf("written into a pipe by the name of standard output");
  writeFile(folder / "in", text);
  ToolResult run =
      runCommand(std::string(TKMTOOL_BIN) + " compress " + (folder / "in").string() + " /dev/stdout | cat");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Bytes(run.output.begin(), run.output.end()), codecStream(text));
  EXPECT_TRUE(std::filesystem::is_symlink("/dev/stdout"));
  std::filesystem::remove_all(folder);
}

// A signal while the output is being written: the half-written file goes, the old one stays,
// and the tool ends by the signal.
TEST(Codec, ToolStoppedBySignalLeavesTheOldOutput) {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("codec_signal_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string out = (folder / "out").string();
  writeFile(out, bytesOf("old"));
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      execl(TKMTOOL_BIN, TKMTOOL_BIN, "compress", "/dev/zero", out.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // The endless input keeps it writing until the new file beside the old one shows.
    int status = 0;
    while (std::distance(std::filesystem::directory_iterator(folder), {}) < 2) {
      ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "ended before it wrote";
      usleep(1000);
    }
    kill(child, signal);
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "output left behind";
    EXPECT_EQ(fileBytes(out), bytesOf("old"));
  }
  std::filesystem::remove_all(folder);
}

TEST(Codec, ToolUsageErrors) {
  for (const char* arguments : {"expand", "expand onlyone", "compress a b c"}) {
    SCOPED_TRACE(arguments);
    EXPECT_EQ(runCommand(std::string(TKMTOOL_BIN) + " " + arguments + " 2>/dev/null").status, 2);
  }
  EXPECT_EQ(runCommand(std::string(TKMTOOL_BIN) + " compress /nonexistent/in /tmp/x 2>/dev/null").status, 1);
  ToolResult help = runCommand(std::string(TKMTOOL_BIN) + " compress --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("usage: tkmtool compress IN OUT"), std::string::npos);
}

}  // namespace
