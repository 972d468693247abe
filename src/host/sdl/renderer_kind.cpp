/*
 * Finds out whether drawing is done in software, at two moments. Before a renderer exists,
 * onlySoftwareRenderers goes by the driver hint and the X server's extensions; afterwards
 * rendererDrawsInSoftware goes by the renderer's flags and, for OpenGL, the rasterizer's name.
 * Whatever cannot be found out counts as not software.
 */
#include "host/sdl/renderer_kind.h"

#include <SDL2/SDL_hints.h>
#include <SDL2/SDL_syswm.h>
#include <SDL2/SDL_video.h>

#include <cstring>
#include <initializer_list>

namespace tarnwick {

namespace {

constexpr unsigned GlRenderer = 0x1F01;  // glGetString's name of the rasterizer

// The OpenGL context the renderer made current on this thread names its rasterizer.
bool glRasterizerIsSoftware() {
  // glGetString gives an answer only with a current context, so this must run on the thread that
  // holds it.
  if (SDL_GL_GetCurrentContext() == nullptr) return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return false;
  const char* name = reinterpret_cast<const char*>(getString(GlRenderer));
  if (name == nullptr) return false;
  // Searched for as a part, because the name usually carries more, such as versions.
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "SwiftShader"})
    if (std::strstr(name, software) != nullptr) return true;
  return false;
}

bool softwareAskedFor() {
  const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  return driver != nullptr && SDL_strcasecmp(driver, "software") == 0;
}

bool xServerRendersNothingDirectly(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  // A single extension present settles it as false; true needs all three missing.
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
    int opcode = 0, event = 0, error = 0;
    if (XQueryExtension(info.info.x11.display, extension, &opcode, &event, &error)) return false;
  }
  return true;
#else
  (void)window;
  return false;
#endif
}

}  // namespace

bool onlySoftwareRenderers(SDL_Window* window) { return softwareAskedFor() || xServerRendersNothingDirectly(window); }

bool rendererDrawsInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) return true;
  // Six characters match "opengl" as well as "opengles2".
  return std::strncmp(info.name, "opengl", 6) == 0 && glRasterizerIsSoftware();
}

}  // namespace tarnwick
