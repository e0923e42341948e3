// One long run of the program through a thousand matrices: memory must not grow from one display
// to the next, and every display must show exactly what a fresh run of the same matrix shows.
//
// Heap use is counted by replacing the global operator new and delete in this test's own binary,
// soak-tests (each only adds the block's usable size to a counter, so the sanitizers and valgrind
// still see every allocation). The script is fed one matrix at a time from the display wait, so
// that the script itself holds the same amount of memory at every display.
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "harness.h"

namespace {
std::atomic<long long> HeapBytes{0};
}

// Out of line, so that valgrind, which puts its own in their place, sees every call.
__attribute__((noinline)) void* operator new(std::size_t size) {
  void* block = std::malloc(size != 0 ? size : 1);
  if (block == nullptr) throw std::bad_alloc();
  HeapBytes.fetch_add(static_cast<long long>(malloc_usable_size(block)), std::memory_order_relaxed);
  return block;
}

__attribute__((noinline)) void operator delete(void* block) noexcept {
  if (block == nullptr) return;
  HeapBytes.fetch_sub(static_cast<long long>(malloc_usable_size(block)), std::memory_order_relaxed);
  std::free(block);
}

__attribute__((noinline)) void operator delete(void* block, std::size_t) noexcept {
  operator delete(block);
}

namespace {

constexpr int MatrixCount = 1000;

// Entries as typed: zeros of both signs, denormals, small whole numbers, and magnitudes from
// 1e-300 to 1e300 of either sign.
std::string RandomEntry(std::mt19937_64& random) {
  char text[40];
  const bool negative = (random() & 1) != 0;
  const char* sign = negative ? "-" : "";
  switch (random() % 6) {
    case 0:
      return negative ? "-0" : "0";
    case 1: {
      const double denormal = static_cast<double>(random() % (uint64_t{1} << 52)) * 0x1p-1074;
      std::snprintf(text, sizeof text, "%s%.17g", sign, denormal);
      break;
    }
    case 2:
      std::snprintf(text, sizeof text, "%d", static_cast<int>(random() % 41) - 20);
      break;
    case 3:
      std::snprintf(text, sizeof text, "%s%.6f", sign,
                    static_cast<double>(random() % 15000) / 1000);
      break;
    default: {
      const int exponent = static_cast<int>(random() % 601) - 300;
      const double mantissa = 1.0 + static_cast<double>(random() % 9000000) / 1000000;
      std::snprintf(text, sizeof text, "%s%.9fe%d", sign, mantissa, exponent);
    }
  }
  return text;
}

struct TypedMatrix {
  std::string FirstRow, SecondRow;
};

std::vector<TypedMatrix> RandomMatrices() {
  std::mt19937_64 random(20240613);
  // The first display draws everything a display can (both labels on the screen), so that later
  // ones have no reason to need more room than it did.
  std::vector<TypedMatrix> matrices{{"1 2\r", "3 4\r"}};
  while (matrices.size() < MatrixCount) {
    std::string e[4];
    for (std::string& entry : e) entry = RandomEntry(random);
    TypedMatrix m{e[0] + " " + e[1] + "\r", e[2] + " " + e[3] + "\r"};
    // All zeros would end the run. Valgrind computes long doubles with a 53-bit significand and
    // so reads the smallest numbers as zero; one entry of ordinary size keeps the run going there.
    bool ordinary = false;
    for (const std::string& entry : e)
      ordinary |= std::fabs(std::strtod(entry.c_str(), nullptr)) >= 1e-280;
    if (!ordinary) continue;
    matrices.push_back(m);
  }
  return matrices;
}

// FNV-1a over the pixels, the screen size and the drawn texts.
uint64_t Picture(const Screen& screen) {
  uint64_t hash = 14695981039346656037u;
  auto add = [&](uint8_t byte) { hash = (hash ^ byte) * 1099511628211u; };
  for (uint8_t pixel : screen.Pixels) add(pixel);
  for (int value : {screen.Width, screen.Height}) {
    for (int shift = 0; shift < 32; shift += 8) add(static_cast<uint8_t>(value >> shift));
  }
  for (const TextRun& run : screen.Texts) {
    for (char c : run.Text) add(static_cast<uint8_t>(c));
    add(0);
  }
  return hash;
}

TEST(SoakTest, AThousandDisplaysInOneRunKeepTheirMemoryAndTheirPictures) {
  const std::vector<TypedMatrix> matrices = RandomMatrices();
  std::vector<uint64_t> pictures;
  std::vector<long long> heap;
  pictures.reserve(MatrixCount);
  heap.reserve(MatrixCount);

  ScriptedDevice& device = InstallScriptedDevice();
  device.AddText(matrices[0].FirstRow);
  device.AddText(matrices[0].SecondRow);
  device.OnGraphicsWait = [&](const Screen& screen) {
    heap.push_back(HeapBytes.load());  // before this callback allocates anything itself
    pictures.push_back(Picture(screen));
    device.AddText("x");
    if (pictures.size() < matrices.size()) {
      device.AddText(matrices[pictures.size()].FirstRow);
      device.AddText(matrices[pictures.size()].SecondRow);
    } else {
      device.AddText("0 0\r0 0\r");
    }
  };
  int status = -1;
  try {
    status = RunProgram();
  } catch (const ScriptExhausted&) {
  }
  ASSERT_EQ(status, 0) << CapturedOutput();
  ASSERT_EQ(pictures.size(), matrices.size());

  for (std::size_t i = 1; i < heap.size(); ++i)
    ASSERT_LE(heap[i], heap[0]) << "the heap grew by " << heap[i] - heap[0] << " bytes by display "
                                << i + 1 << " (" << matrices[i].FirstRow << matrices[i].SecondRow
                                << ")";

  for (std::size_t i = 0; i < matrices.size(); ++i) {
    ProgramRun fresh = RunProgramWith([&](ScriptedDevice& d) {
      d.AddText(matrices[i].FirstRow);
      d.AddText(matrices[i].SecondRow);
      d.AddText("x");
      d.AddText("0 0\r0 0\r");
    });
    ASSERT_EQ(fresh.Status, 0);
    ASSERT_EQ(fresh.Displays.size(), 1u);
    ASSERT_EQ(Picture(fresh.Displays[0]), pictures[i])
        << "display " << i + 1 << " of the long run differs from a fresh run of "
        << matrices[i].FirstRow << matrices[i].SecondRow;
  }
}

}  // namespace
