#pragma once
// A moment's link: its record (input/moment_record.h) deflated without a zlib header, as the
// page's CompressionStream("deflate-raw") makes it, in URL-safe base64, after viewer.html#moment=.
#include <string>

#include "input/moment_record.h"

namespace tarnwick {

// The value of #moment= for `moment`.
std::string momentLinkValue(const Moment& moment);

// A moment from a whole address, its fragment ("#moment=..." or "moment=...&...") or the value
// alone. False with what is wrong in `error`: no moment in it, or one that is damaged or oversized.
bool readMomentLink(const std::string& link, Moment& moment, std::string& error);

}  // namespace tarnwick
