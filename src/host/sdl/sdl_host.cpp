// The SDL2 host: the window on the main thread, the program on a thread of its own.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "host/sdl/fullscreen.h"
#include "host/sdl/page_texture.h"
#include "host/sdl/renderer_kind.h"
#include "host/sdl/retrace_pacing.h"
#include "host/sdl/screenshot.h"
#include "host/sdl/sdl_audio.h"
#include "host/sdl/sdl_host.h"
#include "host/sdl/sdl_input.h"
#include "host/sdl/sdl_settings.h"
#include "host/sdl/window_memory.h"
#include "host/sdl/window_scaling.h"
#include "host/sdl/window_surface.h"
#include "platform/machine.h"

namespace tarnwick {

namespace {

constexpr const char* Title = "Tarnwick";
constexpr const char* CapturedTitle = "Tarnwick (Ctrl+F10 releases the mouse)";

// The page goes through a renderer where a graphics card scales it, and straight into the
// window's surface where a renderer would draw in software.
struct HostWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;  // null: the window surface is drawn on
  PageTexture page;
  WindowSurface surface;
  Fullscreen fullscreen;
  bool smooth = false;
  std::vector<uint16_t> pixels = std::vector<uint16_t>(PageWidth * PageHeight);
  bool showingPage = false;          // false: black (text mode, or nothing shown yet)
  bool startFullscreen = false;      // TARNWICK_FULLSCREEN or as remembered: once the window is shown
  std::optional<SDL_Point> startAt;  // the remembered place, until the window stands there
  int retracesPlacing = 0;
  int nextScreenshot = 1;
};

// Sent to the main thread when the program has ended.
struct SdlHostStateRecord {
  SdlSettings settings;
  Uint32 wakeEvent = 0;
};
SdlHostStateRecord SdlHostState;

void wakeWindow(int) {
  SDL_Event wake{};
  wake.type = SdlHostState.wakeEvent;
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

// True when at least a corner of `place` big enough to take hold of lies on a display.
bool onADisplay(const WindowPlace& place) {
  constexpr int Grip = 100;
  const SDL_Rect window{place.x, place.y, place.width, place.height};
  for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
    SDL_Rect bounds{}, shared{};
    if (SDL_GetDisplayBounds(display, &bounds) == 0 && SDL_IntersectRect(&window, &bounds, &shared) &&
        shared.w >= std::min(Grip, place.width) && shared.h >= std::min(Grip, place.height))
      return true;
  }
  return false;
}

// As the window was left, unless TARNWICK_SCALE or TARNWICK_FULLSCREEN says otherwise or it would
// be off every display; else centred at the first scale.
WindowPlace firstWindowPlace(const SdlSettings& settings) {
  const std::optional<WindowPlace> remembered = recallWindowPlace(settings.windowMemory);
  WindowPlace place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 0, 0, false};
  place.fullscreen = settings.fullscreen.value_or(remembered && remembered->fullscreen);
  if (remembered && settings.scale == 0 && onADisplay(*remembered)) {
    place.x = remembered->x;
    place.y = remembered->y;
    place.width = std::max(remembered->width, PageWidth);
    place.height = std::max(remembered->height, PageHeight);
    return place;
  }
  const int scale = windowScale(settings);
  place.width = PageWidth * scale;
  place.height = PageHeight * scale;
  return place;
}

// The window's place to remember: where it returns to from full screen while it covers the display
// (as it is, when something other than the host's own keys made it cover the display).
WindowPlace windowPlace(const HostWindow& host) {
  WindowPlace place;
  place.fullscreen = isFullscreen(host.window, host.fullscreen);
  if (place.fullscreen && host.fullscreen.windowed.w > 0) {
    const SDL_Rect& windowed = host.fullscreen.windowed;
    place.x = windowed.x, place.y = windowed.y, place.width = windowed.w, place.height = windowed.h;
  } else {
    SDL_GetWindowPosition(host.window, &place.x, &place.y);
    SDL_GetWindowSize(host.window, &place.width, &place.height);
  }
  return place;
}

// Where every renderer would draw in software, none is started: SDL's software scaling, or OpenGL
// on Mesa's rasterizer (its threads and tens of megabytes), costs several times more than widening
// and scaling the page in one pass of the host's own. One that turns out to draw in software once
// made is given up as well.
void chooseRenderer(HostWindow& host) {
  // In step with the host display where the renderer can; the card's own clock stays at its rate.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
  // The window's surface is the window system's own image (X11: shared memory), never a renderer
  // behind it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (onlySoftwareRenderers(host.window)) return;
  host.renderer = SDL_CreateRenderer(host.window, -1, 0);
  if (host.renderer != nullptr && !rendererDrawsInSoftware(host.renderer)) return;
  if (host.renderer != nullptr) SDL_DestroyRenderer(host.renderer);
  host.renderer = nullptr;
}

// The window is shown once its renderer is chosen: SDL makes it again for OpenGL, and that new
// window has lost the minimum size, which is therefore set afterwards. The host's arrow never
// shows over the window, where the program draws its own pointer.
bool openWindow(const SdlSettings& settings, HostWindow& host) {
  const WindowPlace place = firstWindowPlace(settings);
  host.window = SDL_CreateWindow(Title, place.x, place.y, place.width, place.height,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (host.window == nullptr) return false;
  host.smooth = settings.smooth;
  host.startFullscreen = place.fullscreen;
  if (place.x != SDL_WINDOWPOS_CENTERED && !place.fullscreen) host.startAt = SDL_Point{place.x, place.y};
  chooseRenderer(host);
  SDL_SetWindowMinimumSize(host.window, PageWidth, PageHeight);
  SDL_ShowCursor(SDL_DISABLE);
  SDL_ShowWindow(host.window);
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
    showOnWindowSurface(host.window, host.surface, page, host.smooth);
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
    case SDL_MOUSEWHEEL:
      handleMouseWheel(input, event.wheel);
      return false;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          machineRequestClose();
          return false;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_HIDDEN:  // a window that shows nothing takes nothing in, and holds nothing down
        case SDL_WINDOWEVENT_MINIMIZED:
          releaseEverything(input);
          return false;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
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

// A window manager puts its frame where a new window asked to be, and the window itself inside it;
// once the frame's size is known, a move puts the window where it was left. Without a frame in a
// second of retraces there is none, and the window stands where it was made.
void placeAsRemembered(HostWindow& host) {
  constexpr int RetracesToWait = 60;
  if (!host.startAt) return;
  int top = 0, left = 0, bottom = 0, right = 0;
  const bool framed = SDL_GetWindowBordersSize(host.window, &top, &left, &bottom, &right) == 0 && (top > 0 || left > 0);
  if (!framed && ++host.retracesPlacing < RetracesToWait) return;
  if (framed) SDL_SetWindowPosition(host.window, host.startAt->x, host.startAt->y);
  host.startAt.reset();
}

// A hidden or minimised window shows nothing: no page is taken or drawn, and the host sleeps
// until an event comes.
bool showsNothing(const HostWindow& host) {
  return host.window != nullptr && (SDL_GetWindowFlags(host.window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
}

// Until the program has ended: events as they come, and each new retrace's page once.
bool runWindow(HostWindow& host, const SdlSettings& settings, const ProgramEnd& end) {
  SdlInput input;
  RetracePacer pacer;
  bool redraw = true, windowOpened = true, shownTaken = false;
  while (!end.ended) {
    SDL_Event event;
    const int wait = showsNothing(host) ? -1 : millisecondsToNextLook(pacer, machineNanoseconds());
    if (SDL_WaitEventTimeout(&event, wait)) {
      do { redraw |= handleEvent(host, input, settings, event); } while (SDL_PollEvent(&event));
      showCapture(host, shownTaken, input);
    }
    if (showsNothing(host)) continue;
    if (takeNewRetrace(pacer, machineRetraceCount(), machineNanoseconds())) {
      advanceWheel(input, machineNanoseconds(), machineRetraceCount());
      redraw |= takeVisiblePage(host);
      if (windowOpened && host.window == nullptr && host.showingPage)
        windowOpened = openWindowWithGraphics(settings, host);
      if (host.window != nullptr) placeAsRemembered(host);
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
  SdlHostState.settings = readSdlSettings();
  if (SDL_Init(SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "tarnwick: %s\n", SDL_GetError());
    return 1;
  }
  SdlHostState.wakeEvent = SDL_RegisterEvents(1);
  return 0;
}

// Without an audio device the kit plays on "Silence".
const HostAudio* openAudio() {
  quietAudioLibraries();
  return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 ? &sdlAudioOutput() : nullptr;
}

int runWindowUntilTheEnd(const ProgramEnd& end) {
  HostWindow host;
  const bool windowOpened = runWindow(host, SdlHostState.settings, end);
  sdlAudioOutput().close();
  if (host.window != nullptr) rememberWindowPlace(SdlHostState.settings.windowMemory, windowPlace(host));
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

}  // namespace tarnwick
