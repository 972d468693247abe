#include "display/display.h"
