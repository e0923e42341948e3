// The cost of one present of a 640x480 picture in an SDL2 window, by presenting path; run by
// tools/bench_window.sh, which builds it on the fly. It is how the window device's path was chosen.
//
//   bench-window-present MODE SCALE
//     MODE  opengl    streaming texture, SDL's OpenGL renderer
//           software  streaming texture, SDL's software renderer (window surface without GL)
//           surface   window surface without GL, the whole picture blitted and sent
//           changed   window surface without GL, only the changed pixel written and sent
//     SCALE the window is SCALE times 640x480, the picture scaled up to fill it
//
// Each present changes one pixel, as a trace step does. Prints the process CPU time and the wall
// time per present (CPU includes the GL stack's own threads).
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr int Width = 640, Height = 480, Warmup = 10, Presents = 300;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench-window-present opengl|software|surface|changed SCALE\n");
    return 2;
  }
  const std::string mode = argv[1];
  const int scale = std::atoi(argv[2]);
  if (mode != "opengl") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window =
      SDL_CreateWindow("bench", 0, 0, Width * scale, Height * scale, SDL_WINDOW_SHOWN);
  if (!window) {
    std::fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
    return 1;
  }
  double cpu = 0, wall = 0;
  auto step = [&](int i, auto&& present) {
    if (i == 0) {
      cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
      wall = Seconds(CLOCK_MONOTONIC);
    }
    present(static_cast<std::size_t>((i + Warmup) * 7919 % (Width * Height)));
    SDL_PumpEvents();
  };

  if (mode == "opengl" || mode == "software") {
    SDL_Renderer* renderer = SDL_CreateRenderer(
        window, -1, mode == "opengl" ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE);
    SDL_RendererInfo info{};
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) {
      std::fprintf(stderr, "SDL_CreateRenderer: %s\n", SDL_GetError());
      return 1;
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, Width, Height);
    std::vector<uint32_t> picture(Width * Height);
    for (int i = -Warmup; i < Presents; ++i) {
      step(i, [&](std::size_t p) {
        picture[p] = 0xFFFFFF;
        SDL_UpdateTexture(texture, nullptr, picture.data(), Width * 4);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
      });
    }
  } else {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) {
      std::fprintf(stderr, "SDL_GetWindowSurface: %s\n", SDL_GetError());
      return 1;
    }
    SDL_Surface* picture =
        SDL_CreateRGBSurfaceWithFormat(0, Width, Height, 32, surface->format->format);
    for (int i = -Warmup; i < Presents; ++i) {
      step(i, [&](std::size_t p) {
        static_cast<uint32_t*>(picture->pixels)[p] = 0xFFFFFF;
        const int x = static_cast<int>(p) % Width, y = static_cast<int>(p) / Width;
        if (mode == "changed") {
          SDL_Rect from{x, y, 1, 1}, to{x * scale, y * scale, scale, scale};
          SDL_BlitScaled(picture, &from, surface, &to);
          SDL_UpdateWindowSurfaceRects(window, &to, 1);
        } else {
          SDL_Rect to{0, 0, Width * scale, Height * scale};
          SDL_BlitScaled(picture, nullptr, surface, &to);
          SDL_UpdateWindowSurface(window);
        }
      });
    }
  }
  cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu;
  wall = Seconds(CLOCK_MONOTONIC) - wall;
  std::printf("%s %d %.3f %.3f\n", mode.c_str(), scale, cpu / Presents * 1e3,
              wall / Presents * 1e3);
  SDL_Quit();
  return 0;
}
