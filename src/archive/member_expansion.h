#pragma once
// A codec member on its way through the working files, with the codec's answer worded as the
// viewer words it.
#include <cstdint>
#include <string>

#include "process/load_failure.h"

namespace tarnwick {

// Expands the working file "temp" into the working file "temp2". A stream that ends before its
// end symbol fails with " UNEXPECTED END OF FILE" (status 1); `item` names what was expanded.
[[nodiscard]] LoadFailure expandWorkingFile(const std::string& item);
// The same, but a stream that would expand to more than `limit` bytes stops before it passes
// them: `tooLong` is then set. A compressed member can expand to hundreds of times its size.
[[nodiscard]] LoadFailure expandWorkingFileWithin(const std::string& item, uint64_t limit, bool& tooLong);

}  // namespace tarnwick
