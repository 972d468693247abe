// The SDL host's per-frame cost of showing a page (upload into the texture, draw, present), as a
// ratio to one 614,400-byte memcpy measured in the same run. It needs a window: run it on a
// desktop or under Xvfb (SDL_VIDEODRIVER=offscreen runs too, but its present reaches no screen,
// so its figures say little).
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/page_texture.h"
#include "host/pixel_widening.h"
#include "host/window_scaling.h"
#include "ratio_reporter.h"

namespace {

constexpr size_t PageBytes = PageWidth * PageHeight * 2;

std::vector<uint16_t> Page(PageWidth * PageHeight);
std::vector<uint16_t> Copy(PageWidth * PageHeight);
std::vector<uint32_t> Wide(PageWidth * PageHeight);

SDL_Window* Window = nullptr;
SDL_Renderer* Renderer = nullptr;
PageTexture Native;     // the format the host chooses
PageTexture ThroughSdl; // RGB565 whatever the renderer takes: SDL converts when it must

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

bool openWindow() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "no display (%s): run under Xvfb or with SDL_VIDEODRIVER=offscreen\n", SDL_GetError());
    return false;
  }
  Window = SDL_CreateWindow("present bench", 0, 0, PageWidth, PageHeight, SDL_WINDOW_ALLOW_HIGHDPI);
  if (Window == nullptr) return false;
  Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_ACCELERATED);
  if (Renderer == nullptr) Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
  if (Renderer == nullptr || !createPageTexture(Renderer, Native)) return false;
  ThroughSdl.format = SDL_PIXELFORMAT_RGB565;
  ThroughSdl.texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                                         PageWidth, PageHeight);
  if (ThroughSdl.texture == nullptr) return false;
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(Renderer, &info);
  std::printf("video driver %s, renderer %s, page texture %s\n", SDL_GetCurrentVideoDriver(), info.name,
              SDL_GetPixelFormatName(Native.format));
  return true;
}

}  // namespace

BENCHMARK(Memcpy614400);
BENCHMARK(WidenPage);
BENCHMARK(Upload);
BENCHMARK(DrawAndPresent);
BENCHMARK(UploadAndPresent);
BENCHMARK(UploadRgb565AndPresent);

int main(int argc, char** argv) {
  fillPage();
  if (!openWindow()) {
    std::fprintf(stderr, "cannot open a window: %s\n", SDL_GetError());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double reference = reporter.seconds["Memcpy614400"];
  if (reference > 0) {
    std::printf("widening RGB565 to 32 bits / memcpy of 614,400 bytes: %.2f\n",
                reporter.seconds["WidenPage"] / reference);
    std::printf("upload into the page texture / memcpy of 614,400 bytes: %.2f\n",
                reporter.seconds["Upload"] / reference);
    std::printf("draw and present (no upload) / memcpy of 614,400 bytes: %.2f\n",
                reporter.seconds["DrawAndPresent"] / reference);
    std::printf("upload and present / memcpy of 614,400 bytes: %.2f (goal at most 10)\n",
                reporter.seconds["UploadAndPresent"] / reference);
    std::printf("upload as RGB565 through SDL and present / memcpy of 614,400 bytes: %.2f\n",
                reporter.seconds["UploadRgb565AndPresent"] / reference);
  }
  SDL_Quit();
  return 0;
}
