// The world mapping, DrawColumnVector and PlotWorldPoint on arbitrary matrices, on a 640x480
// graphics screen of the scripted device.
//
// Input: four doubles (a11, a12, a21, a22), then any number of 2-byte step numbers of the trace.
// WorldToScreenX and WorldToScreenY give the nearest pixel, or the nearer 16-bit limit beyond it.
// For finite entries:
// - every pixel a column vector lights, apart from its label, lies within one pixel (in each
//   direction) of the true segment between the exact screen images of its ends, so nothing far
//   away wraps onto the screen;
// - wherever the true segment crosses the screen, the drawing is there too (within 1.5 pixels),
//   so no visible part goes missing;
// - the label, when drawn, stands 10 pixels right of and below the end point;
// - each trace point lights at most the pixel nearest its exact image, and that pixel whenever the
//   image is on the screen.
// Non-finite entries (which typing cannot make) must only not crash.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "device/device.h"
#include "device/screen.h"
#include "runtime/console.h"
#include "runtime/driver_file.h"
#include "runtime/graph.h"
#include "runtime/the_screen.h"
#include "scripted/scripted.h"
#include "visual/visual.h"

namespace {

constexpr long double Slack = 1e-9L;

struct Exact {
  long double X, Y;
};

Exact ToScreen(long double x, long double y) {
  return {(x + 10.0L) * ScreenMaxX() / 20.0L, (10.0L - y) * ScreenMaxY() / 20.0L};
}

// The parameter range [t0, t1] within [0, 1] for which from + t * (to - from) lies within the box
// [x0, x1] x [y0, y1]; false when there is none.
bool Within(Exact from, Exact to, long double x0, long double x1, long double y0, long double y1,
            long double& t0, long double& t1) {
  t0 = 0.0L;
  t1 = 1.0L;
  auto axis = [&](long double start, long double delta, long double low, long double high) {
    if (delta == 0.0L) return start >= low && start <= high;
    long double a = (low - start) / delta, b = (high - start) / delta;
    if (a > b) std::swap(a, b);
    t0 = std::fmax(t0, a);
    t1 = std::fmin(t1, b);
    return t0 <= t1;
  };
  return axis(from.X, to.X - from.X, x0, x1) && axis(from.Y, to.Y - from.Y, y0, y1);
}

bool Lit(long x, long y) {
  if (x < 0 || y < 0 || x >= TheScreen.Width || y >= TheScreen.Height) return false;
  return TheScreen.Pixels[static_cast<std::size_t>(y * TheScreen.Width + x)] != 0;
}

// The first pixel from `from` on that is not background, or `size`: a word-wise search, neither
// instrumented nor traced (the fuzzer learns nothing from it), so that the whole screen is searched
// for a stray pixel at a small cost per input.
__attribute__((no_sanitize("address", "undefined", "coverage"))) std::size_t NextLit(
    const uint8_t* pixels, std::size_t from, std::size_t size) {
  for (; from < size && from % 8 != 0; ++from)
    if (pixels[from] != 0) return from;
  for (uint64_t word = 0; from + 8 <= size; from += 8) {
    std::memcpy(&word, pixels + from, 8);
    if (word != 0) break;
  }
  for (; from < size; ++from)
    if (pixels[from] != 0) return from;
  return size;
}

// Calls visit(x, y) for every pixel that is not background.
template <typename Visit>
void ForEachLit(Visit visit) {
  const std::vector<uint8_t>& pixels = TheScreen.Pixels;
  const auto width = static_cast<std::size_t>(TheScreen.Width);
  for (std::size_t i = NextLit(pixels.data(), 0, pixels.size()); i < pixels.size();
       i = NextLit(pixels.data(), i + 1, pixels.size()))
    visit(static_cast<long>(i % width), static_cast<long>(i / width));
}

void FreshScreen() {
  int16_t driver = 0, mode = 0;
  InitGraph(driver, mode, ".");
  if (GraphStatus() != GrOk) std::abort();
}

// The saturating mapping: the nearest pixel while it fits in 16 bits, the nearer limit beyond.
void CheckMapping(double x, double y) {
  const int16_t sx = WorldToScreenX(x), sy = WorldToScreenY(y);
  if (std::isnan(x) || std::isnan(y)) return;
  const Exact exact = ToScreen(x, y);
  auto fits = [](int16_t got, long double want) {
    if (want < -32768.5L) return got == INT16_MIN;
    if (want > 32767.5L) return got == INT16_MAX;
    return std::fabs(got - want) <= 0.5L + Slack;
  };
  if (!fits(sx, exact.X) || !fits(sy, exact.Y)) std::abort();
}

void CheckColumn(const char* label, double x2, double y2) {
  FreshScreen();
  DrawColumnVector(label, 0.0, 0.0, x2, y2);
  if (!std::isfinite(x2) || !std::isfinite(y2)) return;

  const Exact from = ToScreen(0.0L, 0.0L), to = ToScreen(x2, y2);
  long labelX = -1000000, labelY = -1000000;
  if (!TheScreen.Texts.empty()) {
    labelX = TheScreen.Texts.back().X;
    labelY = TheScreen.Texts.back().Y;
    if (TheScreen.Texts.size() != 1 || std::fabs(labelX - (to.X + 10.0L)) > 0.5L + Slack ||
        std::fabs(labelY - (to.Y + 10.0L)) > 0.5L + Slack)
      std::abort();
  }
  // A label that starts on the screen must be there.
  if (TheScreen.Texts.empty() && to.X + 10.0L >= 0.5L && to.X + 10.0L <= ScreenMaxX() &&
      to.Y + 10.0L >= -8.0L && to.Y + 10.0L <= ScreenMaxY())
    std::abort();
  auto inLabel = [&](long x, long y) {
    return x >= labelX && x < labelX + 32 && y >= labelY && y < labelY + 8;
  };

  ForEachLit([&](long x, long y) {
    if (inLabel(x, y)) return;
    const long double r = 1.0L + Slack;
    long double t0, t1;
    if (!Within(from, to, x - r, x + r, y - r, y + r, t0, t1)) {
      std::fprintf(stderr, "%s to (%a, %a): pixel (%ld, %ld) is off the segment\n", label, x2, y2,
                   x, y);
      std::abort();
    }
  });

  // Samples of the segment's visible part, kept two pixels clear of the edges.
  long double t0, t1;
  if (!Within(from, to, 2.0L, ScreenMaxX() - 2.0L, 2.0L, ScreenMaxY() - 2.0L, t0, t1)) return;
  for (int i = 0; i <= 64; ++i) {
    const long double t = t0 + (t1 - t0) * i / 64.0L;
    const long double qx = from.X + t * (to.X - from.X), qy = from.Y + t * (to.Y - from.Y);
    bool found = false;
    const long top = std::lround(std::floor(qy - 1.5L)), bottom = std::lround(std::ceil(qy + 1.5L));
    const long left = std::lround(std::floor(qx - 1.5L)), right = std::lround(std::ceil(qx + 1.5L));
    for (long y = top; y <= bottom; ++y)
      for (long x = left; x <= right; ++x)
        found |= Lit(x, y) && std::fabs(x - qx) <= 1.5L && std::fabs(y - qy) <= 1.5L;
    if (!found) {
      std::fprintf(stderr, "%s to (%a, %a): nothing drawn near (%Lf, %Lf)\n", label, x2, y2, qx,
                   qy);
      std::abort();
    }
  }
}

// The angles of the trace's 629 steps, accumulated as the trace does.
std::vector<double> TraceAngles() {
  std::vector<double> angles;
  double theta = 0.0;
  do {
    angles.push_back(theta);
    theta = static_cast<double>(0.01L + theta);
  } while (!(theta > 6.283L));
  return angles;
}

void CheckTrace(const double a[4], const uint8_t* steps, std::size_t count) {
  static const std::vector<double> angles = TraceAngles();
  FreshScreen();
  std::vector<Exact> images;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t step = steps[2 * i] | std::size_t{steps[2 * i + 1]} << 8;
    const double theta = angles[step % angles.size()];
    const auto c = static_cast<double>(std::cos(static_cast<long double>(theta)));
    const auto s = static_cast<double>(std::sin(static_cast<long double>(theta)));
    const auto u = static_cast<double>(static_cast<long double>(a[0]) * c +
                                       static_cast<long double>(a[1]) * s);
    const auto v = static_cast<double>(static_cast<long double>(a[2]) * c +
                                       static_cast<long double>(a[3]) * s);
    PlotWorldPoint(u, v);
    if (!std::isfinite(u) || !std::isfinite(v)) continue;
    const Exact image = ToScreen(u, v);
    images.push_back(image);
    const long double half = 0.5L - Slack;
    if (image.X >= -half && image.X <= ScreenMaxX() + half && image.Y >= -half &&
        image.Y <= ScreenMaxY() + half &&
        !Lit(std::lround(std::floor(image.X)), std::lround(std::floor(image.Y))) &&
        !Lit(std::lround(std::ceil(image.X)), std::lround(std::ceil(image.Y))) &&
        !Lit(std::lround(std::floor(image.X)), std::lround(std::ceil(image.Y))) &&
        !Lit(std::lround(std::ceil(image.X)), std::lround(std::floor(image.Y))))
      std::abort();  // an image on the screen that lit nothing near it
  }
  ForEachLit([&](long x, long y) {
    bool near = false;
    for (const Exact& image : images)
      near |= std::fabs(x - image.X) <= 0.5L + Slack && std::fabs(y - image.Y) <= 0.5L + Slack;
    if (!near) std::abort();  // a pixel no point accounts for
  });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char directory[] = "/tmp/fuzz-world-XXXXXX";
  if (!mkdtemp(directory)) std::abort();
  const std::vector<uint8_t> file = BuildDriverFile(VgaDriverInfo());
  const std::filesystem::path path = std::filesystem::path(directory) / "EGAVGA.BGI";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size()) std::abort();
  std::fclose(out);

  SetDriverBaseDirectory(directory);
  UseDevice(std::make_unique<ScriptedDevice>());
  StartConsole();
  StartGraphics();
  FreshScreen();  // reads the driver file once; later starts reuse it
  std::filesystem::remove_all(directory);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 4 * sizeof(double)) return 0;
  double a[4];
  std::memcpy(a, data, sizeof a);
  CheckMapping(a[0], a[2]);
  CheckMapping(a[1], a[3]);
  CheckColumn("col1", a[0], a[2]);
  CheckColumn("col2", a[1], a[3]);
  const std::size_t steps = std::min<std::size_t>((size - sizeof a) / 2, 64);
  CheckTrace(a, data + sizeof a, steps);
  return 0;
}
