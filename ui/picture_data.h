// The program's pictures as raw pixels, written at build time by resources/ui/draw_pictures.cpp
// into picture_data.cpp: shown without an image file to decode.
#pragma once

#include <cstdint>
#include <span>

namespace vorka::ui {

struct PictureData {
  const char* name;  // "ABOUT_BMP", "SMALL132_BMP", "ICON16"
  int width;
  int height;
  bool alpha;                   // ARGB32 with transparency; otherwise RGB32, opaque
  const std::uint32_t* pixels;  // width * height pixels, 0xAARRGGBB, row after row
};

std::span<const PictureData> pictureData();

}  // namespace vorka::ui
