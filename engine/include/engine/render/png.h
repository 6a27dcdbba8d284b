// engine/render/png.h — PNG images as textures, for authors who would rather draw than describe.
//
// Any PNG colour type and bit depth is read (through stb_image) and expanded to RGBA8; rows are
// turned over so that the image's bottom row is the texture's row 0 (v = 0), as texture.h lays
// pixels out. Used while content loads (the "png" file loader, render/content_types.h), never
// per frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/texture.h"

namespace engine {

/// A texture named `name` decoded from PNG bytes; nullptr (and `error` set, if given) when they
/// are not a PNG image.
std::shared_ptr<Texture2D> DecodePng(const std::uint8_t* data, std::size_t size, std::string name,
                                     std::string* error = nullptr);
/// Reads and decodes the file at `path`; the texture is named after the file, without folder and
/// extension.
std::shared_ptr<Texture2D> LoadPng(const std::string& path, std::string* error = nullptr);

}  // namespace engine
