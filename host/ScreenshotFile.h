#pragma once

#include <cstdint>
#include <functional>
#include <string>

// A picture of what a window shows, as a PNG of opaque pixels: rgbAt gives
// the pixel at (x, y) as 0xRRGGBB. False with what went wrong in error.
bool writeScreenshotPng(int width, int height, const std::function<std::uint32_t(int x, int y)>& rgbAt,
                        const std::string& path, std::string& error);
