#include "web_edition/html_page.h"
