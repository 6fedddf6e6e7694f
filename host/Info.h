#pragma once

#include <string>

// lowtide-host info: a plug-in's identity, parameters and programs on stdout.
// Returns the exit status, having said what went wrong.
int info(const std::string& path);
