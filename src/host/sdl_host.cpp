// The SDL2 host: the window on the main thread, the program on a thread of its own.
#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "host/host.h"
#include "host/page_texture.h"
#include "host/retrace_pacing.h"
#include "host/screenshot.h"
#include "host/sdl_audio.h"
#include "host/sdl_input.h"
#include "host/sdl_settings.h"
#include "host/window_scaling.h"
#include "platform/machine.h"
#include "shell/startup.h"

namespace {

struct HostWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  PageTexture page;
  bool smooth = false;
  std::vector<uint16_t> pixels = std::vector<uint16_t>(PageWidth * PageHeight);
  bool showingPage = false;  // false: black (text mode, or nothing shown yet)
  int nextScreenshot = 1;
};

// The program's end, handed from its thread to the main thread.
std::atomic<bool> ProgramEnded{false};
std::atomic<int> ProgramStatus{0};
Uint32 WakeEvent = 0;

void programExiting(int status) {
  ProgramStatus = status;
  ProgramEnded = true;
  SDL_Event wake{};
  wake.type = WakeEvent;
  SDL_PushEvent(&wake);
  // The main thread closes the window and ends the process; this thread waits for that.
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

int windowScale(const SdlSettings& settings) {
  SDL_Rect usable{0, 0, PageWidth, PageHeight};
  if (settings.scale == 0 && SDL_GetDisplayUsableBounds(0, &usable) != 0)
    usable = {0, 0, PageWidth, PageHeight};
  return initialWindowScale(settings.scale, usable.w, usable.h);
}

bool openWindow(const SdlSettings& settings, HostWindow& host) {
  const int scale = windowScale(settings);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  host.window = SDL_CreateWindow("Tarnwick", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 PageWidth * scale, PageHeight * scale, flags);
  if (host.window == nullptr) return false;
  SDL_SetWindowMinimumSize(host.window, PageWidth, PageHeight);
  // Paced by the card's retraces, not by the host display's (no vsync). No flags, so that SDL's
  // own SDL_RENDER_DRIVER setting can choose the renderer; without it SDL prefers an accelerated one.
  host.renderer = SDL_CreateRenderer(host.window, -1, 0);
  if (host.renderer == nullptr || !createPageTexture(host.renderer, host.page)) return false;
  host.smooth = settings.smooth;
  SDL_SetTextureScaleMode(host.page.texture, host.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  return true;
}

void closeWindow(HostWindow& host) {
  if (host.page.texture != nullptr) SDL_DestroyTexture(host.page.texture);
  if (host.renderer != nullptr) SDL_DestroyRenderer(host.renderer);
  if (host.window != nullptr) SDL_DestroyWindow(host.window);
  host = HostWindow{};
}

PageRect pagePlace(const HostWindow& host) {
  int width = PageWidth, height = PageHeight;
  SDL_GetRendererOutputSize(host.renderer, &width, &height);
  return placePage(width, height, host.smooth);
}

double mouseUnitsPerPoint(const HostWindow& host) {
  int windowWidth = PageWidth, windowHeight = PageHeight, outputWidth = PageWidth, outputHeight = PageHeight;
  SDL_GetWindowSize(host.window, &windowWidth, &windowHeight);
  SDL_GetRendererOutputSize(host.renderer, &outputWidth, &outputHeight);
  return pageUnitsPerPoint(placePage(outputWidth, outputHeight, host.smooth), windowWidth, outputWidth);
}

// The page last taken (or black in text mode), letterboxed in black.
void draw(HostWindow& host) {
  SDL_SetRenderDrawColor(host.renderer, 0, 0, 0, 255);
  SDL_RenderClear(host.renderer);
  if (host.showingPage && uploadPage(host.page, host.pixels.data())) {
    const PageRect place = pagePlace(host);
    const SDL_Rect target{place.x, place.y, place.w, place.h};
    SDL_RenderCopy(host.renderer, host.page.texture, nullptr, &target);
  }
  SDL_RenderPresent(host.renderer);
}

// Takes the visible page at a new retrace; true when the window must show it. In text mode the
// window stays black and is not drawn again for every retrace.
bool takeVisiblePage(HostWindow& host) {
  const bool wasShowingPage = host.showingPage;
  host.showingPage = cardVisiblePage(host.pixels.data());
  return host.showingPage || wasShowingPage;
}

void toggleFullscreen(HostWindow& host) {
  const bool fullscreen = (SDL_GetWindowFlags(host.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(host.window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void takeScreenshot(HostWindow& host, const SdlSettings& settings) {
  if (!host.showingPage) std::fill(host.pixels.begin(), host.pixels.end(), 0);
  const int used = saveScreenshot(settings.screenshotFolder, host.pixels.data(), host.nextScreenshot);
  if (used != 0) host.nextScreenshot = used + 1;
}

// Handles one event; true when the window must be drawn again at once.
bool handleEvent(HostWindow& host, SdlInput& input, const SdlSettings& settings, const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      machineRequestClose();
      return false;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      switch (handleKeyEvent(input, event.key)) {
        case HostKey::ToggleFullscreen:
          toggleFullscreen(host);
          return true;
        case HostKey::Screenshot:
          takeScreenshot(host, settings);
          return false;
        case HostKey::None:
          return false;
      }
      return false;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      handleMouseButton(input, event.button);
      return false;
    case SDL_MOUSEMOTION:
      handleMouseMotion(input, event.motion, mouseUnitsPerPoint(host));
      return false;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          machineRequestClose();
          return false;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          releaseMouse(input);
          return false;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          return true;
        default:
          return false;
      }
    default:
      return false;
  }
}

// The window opens with the graphics mode: what the program prints before it (the help screen,
// the device line, a failure) stays on the terminal without a blank window coming and going.
// False when it can't be opened; the program is then asked to end.
bool openWindowWithGraphics(const SdlSettings& settings, HostWindow& host) {
  if (host.window != nullptr || !host.showingPage) return true;
  if (openWindow(settings, host)) {
    SDL_StopTextInput();
    return true;
  }
  std::fprintf(stderr, "tarnwick: cannot open the window (%s)\n", SDL_GetError());
  closeWindow(host);
  machineRequestClose();
  return false;
}

// Until the program has ended: events as they come, and each new retrace's page once.
bool runWindow(HostWindow& host, const SdlSettings& settings) {
  SdlInput input;
  RetracePacer pacer;
  bool redraw = true, windowOpened = true;
  while (!ProgramEnded) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, millisecondsToNextLook(pacer, machineNanoseconds()))) {
      do {
        redraw |= handleEvent(host, input, settings, event);
      } while (SDL_PollEvent(&event));
    }
    if (takeNewRetrace(pacer, machineRetraceCount(), machineNanoseconds())) {
      redraw |= takeVisiblePage(host);
      if (windowOpened) windowOpened = openWindowWithGraphics(settings, host);
    }
    if (redraw && host.window != nullptr) {
      draw(host);
      redraw = false;
    }
  }
  return windowOpened;
}

// SDL falls back on its offscreen driver when no window system answers; that shows nothing, so
// it counts as a display only when asked for by name.
bool openDisplay() {
  // Windows: window sizes in points and the output in pixels, as on the other systems.
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const bool invisible =
      driver != nullptr && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
  if (invisible && (asked == nullptr || SDL_strcasecmp(asked, driver) != 0)) {
    SDL_Quit();
    SDL_SetError("no window system found");
    return false;
  }
  return true;
}

}  // namespace

int runSdlHost(int argc, char** argv) {
  const SdlSettings settings = readSdlSettings();
  if (!openDisplay()) {
    std::fprintf(stderr,
                 "tarnwick: no display available (%s); run with TARNWICK_VIDEO=headless to run without a "
                 "window\n",
                 SDL_GetError());
    return 1;
  }
  HostWindow host;
  WakeEvent = SDL_RegisterEvents(1);

  machineBoot(MachineClock::Real);
  machineSetHooks({nullptr, nullptr, programExiting});
  // Without an audio device the kit plays on "Silence".
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) audioKitSetOutput(&sdlAudioOutput());
  std::thread([argc, argv] { viewerMain(argc, argv); }).detach();

  const bool windowOpened = runWindow(host, settings);
  sdlAudioOutput().close();
  closeWindow(host);
  SDL_Quit();
  std::fflush(stdout);
  std::exit(windowOpened ? int(ProgramStatus) : 1);
}
