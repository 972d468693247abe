// The SDL host's per-frame cost of showing a page, as a ratio to one 614,400-byte memcpy measured
// in the same run: the widening of the page to 32 bits (alone, scaled by 2 into a window-sized
// image, and scaled smoothly to fill a 1920x1080 display, against scaling by 2), the renderer's
// way (upload into the texture, draw, present) and the window surface's way (widen and scale into
// the window's own image, hand it to the window system) at scale 1 and 2 and smoothly.
// The widening needs no display; the rest needs a window: run it on a desktop or under Xvfb.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/sdl/page_texture.h"
#include "host/sdl/pixel_widening.h"
#include "host/sdl/smooth_scaling.h"
#include "host/sdl/window_scaling.h"
#include "host/sdl/window_surface.h"
#include "ratio_reporter.h"

using namespace tarnwick;

namespace {

constexpr size_t PageBytes = PageWidth * PageHeight * 2;

std::vector<uint16_t> Page(PageWidth* PageHeight);
std::vector<uint16_t> Copy(PageWidth* PageHeight);
std::vector<uint32_t> Wide(PageWidth* PageHeight);
std::vector<uint32_t> WideScaled(PageWidth* PageHeight * 4);
constexpr int SmoothWidth = 1440, SmoothHeight = 1080;  // the page filling a 1920x1080 display
std::vector<uint32_t> WideSmooth(size_t(SmoothWidth) * SmoothHeight);
SmoothScaler Smooth;

SDL_Window* Window = nullptr;
SDL_Renderer* Renderer = nullptr;
PageTexture Native;                  // the format the host chooses
PageTexture ThroughSdl;              // RGB565 whatever the renderer takes: SDL converts when it must
SDL_Window* SurfaceWindows[3] = {};  // scale 1 and 2, and 2 smoothly, drawn on their own surfaces
WindowSurface Surfaces[3];

void fillPage() {
  for (int y = 0; y < PageHeight; ++y)
    for (int x = 0; x < PageWidth; ++x) Page[y * PageWidth + x] = uint16_t((x * 37) ^ (y * 1021));
}

void drawAndPresent(PageTexture& texture) {
  int width = PageWidth, height = PageHeight;
  SDL_GetRendererOutputSize(Renderer, &width, &height);
  const PageRect place = placePage(width, height, false);
  const SDL_Rect target{place.x, place.y, place.w, place.h};
  SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
  SDL_RenderClear(Renderer);
  SDL_RenderCopy(Renderer, texture.texture, nullptr, &target);
  SDL_RenderPresent(Renderer);
}

void Memcpy614400(benchmark::State& state) {
  for (auto _ : state) {
    std::memcpy(Copy.data(), Page.data(), PageBytes);
    benchmark::ClobberMemory();
  }
}

void WidenPage(benchmark::State& state) {
  for (auto _ : state) {
    widenRgb565(Page.data(), Wide.data(), PageWidth * PageHeight, SDL_PIXELFORMAT_RGB888);
    benchmark::ClobberMemory();
  }
}

void WidenPageScaledBy2(benchmark::State& state) {
  for (auto _ : state) {
    widenRgb565Scaled(Page.data(), PageWidth, PageHeight, 2, SDL_PIXELFORMAT_RGB888,
                      reinterpret_cast<uint8_t*>(WideScaled.data()), PageWidth * 2 * 4);
    benchmark::ClobberMemory();
  }
}

void SmoothScaleToFullHd(benchmark::State& state) {
  for (auto _ : state) {
    smoothScaleRgb565(Smooth, Page.data(), PageWidth, PageHeight, SDL_PIXELFORMAT_RGB888,
                      reinterpret_cast<uint8_t*>(WideSmooth.data()), SmoothWidth * 4, SmoothWidth, SmoothHeight);
    benchmark::ClobberMemory();
  }
}

// Argument 1, 2: that scale; 3: a window of scale 2 scaled smoothly.
void SurfacePresent(benchmark::State& state) {
  const int at = int(state.range(0)) - 1;
  for (auto _ : state) showOnWindowSurface(SurfaceWindows[at], Surfaces[at], Page.data(), at == 2);
}

void Upload(benchmark::State& state) {
  for (auto _ : state) uploadPage(Native, Page.data());
}

void DrawAndPresent(benchmark::State& state) {
  for (auto _ : state) drawAndPresent(Native);
}

void UploadAndPresent(benchmark::State& state) {
  for (auto _ : state) {
    uploadPage(Native, Page.data());
    drawAndPresent(Native);
  }
}

void UploadRgb565AndPresent(benchmark::State& state) {
  for (auto _ : state) {
    uploadPage(ThroughSdl, Page.data());
    drawAndPresent(ThroughSdl);
  }
}

bool openWindows() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "no display (%s): only the widening is measured\n", SDL_GetError());
    return false;
  }
  Window = SDL_CreateWindow("present bench", 0, 0, PageWidth, PageHeight, SDL_WINDOW_ALLOW_HIGHDPI);
  if (Window == nullptr) return false;
  Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_ACCELERATED);
  if (Renderer == nullptr) Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
  if (Renderer == nullptr || !createPageTexture(Renderer, Native)) return false;
  ThroughSdl.format = SDL_PIXELFORMAT_RGB565;
  ThroughSdl.texture =
      SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, PageWidth, PageHeight);
  if (ThroughSdl.texture == nullptr) return false;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // as the host: the window system's own image
  for (int at = 0; at < 3; ++at) {
    const int scale = std::min(at + 1, 2);
    SurfaceWindows[at] =
        SDL_CreateWindow("surface bench", 0, 0, PageWidth * scale, PageHeight * scale, SDL_WINDOW_ALLOW_HIGHDPI);
    if (SurfaceWindows[at] == nullptr) return false;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(Renderer, &info);
  std::printf("video driver %s, renderer %s, page texture %s\n", SDL_GetCurrentVideoDriver(), info.name,
              SDL_GetPixelFormatName(Native.format));
  return true;
}

void print(const RatioReporter& reporter, const char* name, const char* what, const char* goal = "",
           const char* against = "Memcpy614400", const char* referenceName = "memcpy of 614,400 bytes") {
  const auto reference = reporter.seconds.find(against), measured = reporter.seconds.find(name);
  if (reference == reporter.seconds.end() || measured == reporter.seconds.end() || reference->second <= 0) return;
  std::printf("%s / %s: %.2f%s\n", what, referenceName, measured->second / reference->second, goal);
}

}  // namespace

BENCHMARK(Memcpy614400);
BENCHMARK(WidenPage);
BENCHMARK(WidenPageScaledBy2);
BENCHMARK(SmoothScaleToFullHd);

int main(int argc, char** argv) {
  fillPage();
  if (openWindows()) {
    benchmark::RegisterBenchmark("Upload", Upload);
    benchmark::RegisterBenchmark("DrawAndPresent", DrawAndPresent);
    benchmark::RegisterBenchmark("UploadAndPresent", UploadAndPresent);
    benchmark::RegisterBenchmark("UploadRgb565AndPresent", UploadRgb565AndPresent);
    benchmark::RegisterBenchmark("SurfacePresent", SurfacePresent)->Arg(1)->Arg(2)->Arg(3);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print(reporter, "WidenPage", "widening RGB565 to 32 bits", " (goal at most 2)");
  print(reporter, "WidenPageScaledBy2", "widening and scaling by 2 into a 1280x960 image");
  print(reporter, "SmoothScaleToFullHd", "smooth scaling into a 1440x1080 image");
  print(reporter, "SmoothScaleToFullHd", "smooth scaling into 1440x1080", " (the whole viewer's: bench/window_cpu)",
        "WidenPageScaledBy2", "scaling by 2 into 1280x960");
  print(reporter, "Upload", "upload into the page texture");
  print(reporter, "DrawAndPresent", "draw and present (no upload)");
  print(reporter, "UploadAndPresent", "renderer: upload and present");
  print(reporter, "UploadRgb565AndPresent", "renderer: upload as RGB565 through SDL and present");
  print(reporter, "SurfacePresent/1", "window surface at scale 1: widen, scale and present");
  print(reporter, "SurfacePresent/2", "window surface at scale 2: widen, scale and present");
  print(reporter, "SurfacePresent/3", "window surface at scale 2 smoothly: widen, scale and present");
  print(reporter, "SurfacePresent/3", "window surface at scale 2, smooth", "", "SurfacePresent/2",
        "by whole multiples");
  for (WindowSurface& surface : Surfaces) closeWindowSurface(surface);
  SDL_Quit();
  return 0;
}
