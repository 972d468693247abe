// The light-grey particles that drift down over the main menu and the contents list.
#include <cstring>

#include "display/effects.h"

namespace tarnwick {

ParticleStateRecord ParticleState;

static uint16_t randomByte(uint32_t& state) { return nextRandom(state) & 255; }
static uint16_t randomByte() { return randomByte(RandomState); }

void initParticles() {
  for (Particle& particle : ParticleState.ParticleField) {
    particle.x = randomByte() * 3;
    particle.speed = randomByte() / 64 + 1;
    particle.y = randomByte() * 2;
    uint8_t grey = uint8_t(randomByte() / 8 + 200);
    particle.colour = rgb565(grey, grey, grey);
  }
}

void stepParticles(int page) {
  uint8_t* base = pageAddress(page);
  uint32_t random = RandomState;
  for (Particle& particle : ParticleState.ParticleField) {
    particle.x = uint16_t(particle.x + 1 - randomByte(random) / 64);
    particle.y = uint16_t(particle.y + particle.speed);
    // Columns 640..765 land on the next line, a column wrapped below 0 far along the page; an
    // offset past the page's 512 lines (large y, or a wrapped column) is left out.
    uint32_t offset = uint32_t(particle.y) * BytesPerLine + uint32_t(particle.x) * 2;
    if (offset < PageStride) {
      Rgb565 colour = particle.colour;
      std::memcpy(base + offset, &colour, sizeof colour);
    }
    if (particle.y > PageHeight) particle.y = 0;
    if (particle.x > PageWidth) particle.x = randomByte(random) * 3;
  }
  RandomState = random;
}

}  // namespace tarnwick
