#pragma once

#include <sndfile.h>

#include <string>

// libsndfile's last error for `file` (or for the last failed open, when null)
// as the end of one of our messages: without its "Error : " or "System error : "
// prefix and its closing full stop.
std::string sndfileReason(SNDFILE* file);
