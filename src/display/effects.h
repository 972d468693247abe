#pragma once
// Falling particles, the fire of one article and the trembling of dialog headings, all fed by one
// pseudo-random source.
#include <cstdint>

#include "display/display.h"

namespace tarnwick {

uint16_t nextRandom();        // state x 1103515245 + 12345, bits 16..30; state 1 at start
extern uint32_t RandomState;  // the program never sets it; tests start sequences from known states
// The same step on a copy of the state, for a loop that keeps it in a register and puts it back
// after: through RandomState every step would wait for the last one's store.
inline uint16_t nextRandom(uint32_t& state) {
  state = state * 1103515245u + 12345u;
  return uint16_t((state >> 16) & 0x7FFF);
}

struct Particle {
  uint16_t x, y, colour, speed;
};
constexpr int ParticleCount = 600;
struct ParticleStateRecord {
  Particle ParticleField[ParticleCount];
};
extern ParticleStateRecord ParticleState;

constexpr int FireColumns = 160;
struct FireStateRecord {
  uint16_t* FireHeat = nullptr;  // 700,000-byte block; rows -1..101 of 160 cells
  Rgb565* FireImage = nullptr;   // 700,000-byte block; rows -1..99 of 160 pixels
  Rgb565 FirePalette[128]{};
};
extern FireStateRecord FireState;
constexpr uint16_t FireArticle = 13;

void initParticles();
void stepParticles(int page);
void buildFirePalette();
// `scrollOffset`: the text's scroll in pixels, which the fire follows.
void stepFire(int page, int scrollOffset);
uint8_t nextHeadingJitter();

}  // namespace tarnwick
