// Opens web links with the desktop's URL opener (xdg-open), started directly
// with an argument vector: no shell ever sees the link.
#pragma once

#include <string>

namespace desktop_host {

// True for an absolute http or https link without spaces or control bytes
// that is not unreasonably long.
bool isWebLink(const std::string& link);

// Starts "xdg-open link" and waits for it; false when the link is not a web
// link or the opener cannot be started or fails.
bool openWebLink(const std::string& link);

}  // namespace desktop_host
