// The reader driven through the real viewer, headless: colours, scrolling, the options dialogs,
// pictures, the fire and the export, read back from frame captures and the files written.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/test_issue.h"
#include "support/viewer_run.h"

namespace {

constexpr Rgb565Value MenuText = 5678, MenuHighlight = 45678;
}  // namespace
