#include "archive/archive.h"
#include "common/edition_text.h"
