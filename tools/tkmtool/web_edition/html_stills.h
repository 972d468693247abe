#pragma once
// The still screens of the web edition, drawn by the viewer's own drawing into its page 0 from the
// loaded issue: the menu (with each section's highlight, or none) and the contents list's window
// at rest, so that a damaged or foreign archive looks in the edition as it does in the viewer.
#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick {

constexpr int NoSection = -1;

// screens/menu.png, screens/menu-N.png (N from 1), screens/list.png
std::string menuStillFile(int section);
constexpr const char* ListStillFile = "screens/list.png";

// 640x480 pixels, each the bytes red, green, blue, alpha in memory (encodePngRgba's form).
std::vector<uint32_t> menuStill(int section);
std::vector<uint32_t> listStill();

}  // namespace tarnwick
