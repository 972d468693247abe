// The SDL2 host: the window on the main thread, the program on a thread of its own.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "host/fullscreen.h"
#include "host/page_texture.h"
#include "host/renderer_kind.h"
#include "host/retrace_pacing.h"
#include "host/screenshot.h"
#include "host/sdl_audio.h"
#include "host/sdl_host.h"
#include "host/sdl_input.h"
#include "host/sdl_settings.h"
#include "host/window_scaling.h"
#include "host/window_surface.h"
#include "platform/machine.h"

namespace {

constexpr const char* Title = "Tarnwick";
constexpr const char* CapturedTitle = "Tarnwick (Ctrl+F10 releases the mouse)";

// The page goes through a renderer where a graphics card scales it, and straight into the
// window's surface where the renderer would draw in software.
struct HostWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;  // null: the window surface is drawn on
  PageTexture page;
  WindowSurface surface;
  Fullscreen fullscreen;
  bool smooth = false;
  std::vector<uint16_t> pixels = std::vector<uint16_t>(PageWidth * PageHeight);
  bool showingPage = false;      // false: black (text mode, or nothing shown yet)
  bool startFullscreen = false;  // TARNWICK_FULLSCREEN: once the window is shown
  int nextScreenshot = 1;
};

SdlSettings Settings;
// Sent to the main thread when the program has ended.
Uint32 WakeEvent = 0;

void wakeWindow(int) {
  SDL_Event wake{};
  wake.type = WakeEvent;
  SDL_PushEvent(&wake);
}

int windowScale(const SdlSettings& settings) {
  SDL_Rect usable{0, 0, PageWidth, PageHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, PageWidth, PageHeight};
  const int scale = initialWindowScale(settings.scale, usable.w, usable.h);
  if (settings.scale > scale)
    std::fprintf(stderr, "tarnwick: TARNWICK_SCALE=%d does not fit the display (%dx%d); using %d\n", settings.scale,
                 usable.w, usable.h, scale);
  return scale;
}

// A renderer that would scale in software is given up for the window surface: SDL's software
// scaling costs several times more than widening and scaling the page in one pass. Smooth scaling
// needs the renderer.
void chooseRenderer(const SdlSettings& settings, HostWindow& host) {
  // In step with the host display where the renderer can; the card's own clock stays at its rate.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
  // The window's surface is the window system's own image (X11: shared memory), never a renderer
  // behind it; a software renderer draws on the same surface.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  host.renderer = SDL_CreateRenderer(host.window, -1, 0);
  if (host.renderer != nullptr && (settings.smooth || !rendererDrawsInSoftware(host.renderer))) return;
  if (host.renderer != nullptr) SDL_DestroyRenderer(host.renderer);
  host.renderer = nullptr;
}

bool openWindow(const SdlSettings& settings, HostWindow& host) {
  const int scale = windowScale(settings);
  host.window = SDL_CreateWindow(Title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, PageWidth * scale,
                                 PageHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (host.window == nullptr) return false;
  SDL_SetWindowMinimumSize(host.window, PageWidth, PageHeight);
  host.smooth = settings.smooth;
  host.startFullscreen = settings.fullscreen;
  chooseRenderer(settings, host);
  if (host.renderer == nullptr) return SDL_GetWindowSurface(host.window) != nullptr;
  if (!createPageTexture(host.renderer, host.page)) return false;
  SDL_SetTextureScaleMode(host.page.texture, host.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  return true;
}

void closeWindow(HostWindow& host) {
  closeWindowSurface(host.surface);
  if (host.page.texture != nullptr) SDL_DestroyTexture(host.page.texture);
  if (host.renderer != nullptr) SDL_DestroyRenderer(host.renderer);
  if (host.window != nullptr) SDL_DestroyWindow(host.window);
  host = HostWindow{};
}

// The window's size in pixels (more than its size in points on a high-DPI display).
void outputSize(const HostWindow& host, int& width, int& height) {
  width = PageWidth;
  height = PageHeight;
  if (host.renderer != nullptr)
    SDL_GetRendererOutputSize(host.renderer, &width, &height);
  else if (SDL_Surface* surface = SDL_GetWindowSurface(host.window))
    width = surface->w, height = surface->h;
}

double mouseUnitsPerPoint(const HostWindow& host) {
  int windowWidth = PageWidth, windowHeight = PageHeight, outputWidth = PageWidth, outputHeight = PageHeight;
  SDL_GetWindowSize(host.window, &windowWidth, &windowHeight);
  outputSize(host, outputWidth, outputHeight);
  return pageUnitsPerPoint(placePage(outputWidth, outputHeight, host.smooth), windowWidth, outputWidth);
}

// The page last taken (or black in text mode), letterboxed in black.
void draw(HostWindow& host) {
  const uint16_t* page = host.showingPage ? host.pixels.data() : nullptr;
  if (host.renderer == nullptr) {
    showOnWindowSurface(host.window, host.surface, page);
    return;
  }
  SDL_SetRenderDrawColor(host.renderer, 0, 0, 0, 255);
  SDL_RenderClear(host.renderer);
  if (page != nullptr && uploadPage(host.page, page)) {
    int width = PageWidth, height = PageHeight;
    outputSize(host, width, height);
    const PageRect place = placePage(width, height, host.smooth);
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
          toggleFullscreen(host.window, host.fullscreen);
          return true;
        case HostKey::Screenshot:
          takeScreenshot(host, settings);
          return false;
        case HostKey::ReleaseMouse:
          releaseMouse(input);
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
          releaseEverything(input);
          return false;
        case SDL_WINDOWEVENT_EXPOSED:
          repaintWholeSurface(host.surface);
          return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          return true;
        default:
          return false;
      }
    default:
      return false;
  }
}

// SDL falls back on its offscreen driver when no window system answers; that shows nothing, so
// it counts as a display only when asked for by name.
bool openDisplay() {
  // Windows: window sizes in points and the output in pixels, as on the other systems.
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "1");
#ifdef __linux__
  // Without its runtime folder no Wayland compositor can answer, and asking prints a line of the
  // Wayland library's own.
  if (SDL_getenv("WAYLAND_DISPLAY") == nullptr && SDL_getenv("XDG_RUNTIME_DIR") == nullptr)
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    SDL_SetError("no window system found");  // SDL's own words name its drivers, not the cause
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const bool invisible =
      driver != nullptr && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
  if (invisible && (asked == nullptr || SDL_strcasecmp(asked, driver) != 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_SetError("no window system found");
    return false;
  }
  return true;
}

// The display and the window open with the graphics mode: the help screen, the device line and
// every start-up failure before it need neither, so they work over ssh or in a bare terminal too.
// False when either can't be opened; the program is then asked to end.
bool openWindowWithGraphics(const SdlSettings& settings, HostWindow& host) {
  if (!openDisplay()) {
    std::fprintf(stderr, "tarnwick: no display available (%s); TARNWICK_VIDEO=headless runs without a window\n",
                 SDL_GetError());
  } else if (openWindow(settings, host)) {
    SDL_StopTextInput();
    return true;
  } else {
    std::fprintf(stderr, "tarnwick: cannot open the window (%s)\n", SDL_GetError());
  }
  closeWindow(host);
  machineRequestClose();
  return false;
}

void showCapture(HostWindow& host, bool& shownTaken, const SdlInput& input) {
  if (host.window == nullptr || shownTaken == input.mouseTaken) return;
  shownTaken = input.mouseTaken;
  SDL_SetWindowTitle(host.window, shownTaken ? CapturedTitle : Title);
}

// Until the program has ended: events as they come, and each new retrace's page once.
bool runWindow(HostWindow& host, const SdlSettings& settings, const ProgramEnd& end) {
  SdlInput input;
  RetracePacer pacer;
  bool redraw = true, windowOpened = true, shownTaken = false;
  while (!end.ended) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, millisecondsToNextLook(pacer, machineNanoseconds()))) {
      do { redraw |= handleEvent(host, input, settings, event); } while (SDL_PollEvent(&event));
      showCapture(host, shownTaken, input);
    }
    if (takeNewRetrace(pacer, machineRetraceCount(), machineNanoseconds())) {
      redraw |= takeVisiblePage(host);
      if (windowOpened && host.window == nullptr && host.showingPage)
        windowOpened = openWindowWithGraphics(settings, host);
    }
    if (redraw && host.window != nullptr) {
      draw(host);
      redraw = false;
      // After the first frame: on a bare X server a move made right at creation is lost.
      if (std::exchange(host.startFullscreen, false)) toggleFullscreen(host.window, host.fullscreen);
    }
  }
  return windowOpened;
}

int openEvents() {
  Settings = readSdlSettings();
  if (SDL_Init(SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "tarnwick: %s\n", SDL_GetError());
    return 1;
  }
  WakeEvent = SDL_RegisterEvents(1);
  return 0;
}

// Without an audio device the kit plays on "Silence".
const HostAudio* openAudio() {
  quietAudioLibraries();
  return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 ? &sdlAudioOutput() : nullptr;
}

int runWindowUntilTheEnd(const ProgramEnd& end) {
  HostWindow host;
  const bool windowOpened = runWindow(host, Settings, end);
  sdlAudioOutput().close();
  closeWindow(host);
  SDL_Quit();
  return windowOpened ? int(end.status) : 1;
}

}  // namespace

const Host SdlHost = {
    .clock = MachineClock::Real,
    .open = openEvents,
    .audioOutput = openAudio,
    .run = runWindowUntilTheEnd,
    .ended = wakeWindow,
};
