// Reading the pictures the program writes back, independently of how they were written: GIF with
// giflib's decoder, and the PNG form the program writes (8-bit palette, no filter) with zlib.
#pragma once

#include <gif_lib.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "device/screen.h"

// Pixels holds Width * Height indices into Palette, so the pixel at (x, y) is Pixels[y * Width +
// x]. A default Picture, with Width 0, is what ReadPng returns when it fails.
struct Picture {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;  // colour indices, row by row
  std::vector<Rgb> Palette;
};

// Compares indices and palette entries position by position, so two pictures that look alike
// through differently ordered palettes still differ. The sizes are checked first because the loop
// below indexes b's palette by the size of a's.
inline bool SamePicture(const Picture& a, const Picture& b) {
  if (a.Width != b.Width || a.Height != b.Height || a.Pixels != b.Pixels ||
      a.Palette.size() != b.Palette.size())
    return false;
  for (std::size_t i = 0; i < a.Palette.size(); ++i)
    if (a.Palette[i].R != b.Palette[i].R || a.Palette[i].G != b.Palette[i].G ||
        a.Palette[i].B != b.Palette[i].B)
      return false;
  return true;
}

// A file that cannot be opened gives an empty vector rather than an error; ReadPng then answers
// with Width 0 and DecodeGif with its Error set.
inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each pixel as scale x scale pixels.
inline Picture ScaledPicture(const Picture& picture, int scale) {
  Picture out{picture.Width * scale, picture.Height * scale, {}, picture.Palette};
  out.Pixels.resize(static_cast<std::size_t>(out.Width) * static_cast<std::size_t>(out.Height));
  // Integer division picks the source pixel: at scale 2, output pixel (3, 1) comes from source
  // pixel (1, 0).
  for (int y = 0; y < out.Height; ++y)
    for (int x = 0; x < out.Width; ++x)
      out.Pixels[static_cast<std::size_t>(y * out.Width + x)] =
          picture.Pixels[static_cast<std::size_t>((y / scale) * picture.Width + x / scale)];
  return out;
}

// A PNG as the program writes it; Width 0 when it is not one.
inline Picture ReadPng(const std::string& path) {
  const std::vector<uint8_t> png = ReadBytes(path);
  Picture picture;
  // PNG numbers are big-endian: the bytes 00 00 02 80 give 640. There is no bounds check here, so
  // the caller must know that four bytes follow.
  auto big32 = [&](std::size_t at) {
    return static_cast<uint32_t>(png[at]) << 24 | static_cast<uint32_t>(png[at + 1]) << 16 |
           static_cast<uint32_t>(png[at + 2]) << 8 | static_cast<uint32_t>(png[at + 3]);
  };
  std::vector<uint8_t> packed;
  int width = 0, height = 0;
  // Chunks start after the 8-byte signature. Each is a 4-byte length, a 4-byte type, the data and
  // a 4-byte checksum, hence 12 bytes besides the data.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::size_t length = big32(at);
    // Checked before the data is touched, so a length that runs past the end of the file ends the
    // reading.
    if (at + 12 + length > png.size()) return {};
    const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                           png.begin() + static_cast<std::ptrdiff_t>(at + 8));
    const uint8_t* data = png.data() + at + 8;
    if (type == "IHDR") {
      width = static_cast<int>(big32(at + 8));
      height = static_cast<int>(big32(at + 12));
      // Bit depth 8, colour type 3 (palette) and no interlacing: the one layout for which a byte
      // of a row is a pixel's index.
      if (data[8] != 8 || data[9] != 3 || data[12] != 0) return {};
    } else if (type == "PLTE") {
      for (std::size_t i = 0; i + 2 < length; i += 3)
        picture.Palette.push_back({data[i], data[i + 1], data[i + 2]});
    } else if (type == "IDAT") {
      // The IDAT chunks together carry a single zlib stream, so they are joined before anything is
      // unpacked.
      packed.insert(packed.end(), data, data + length);
    }
    at += 12 + length;
  }
  // Each row has a filter byte in front of its pixels: a width of 640 makes rows of 641 bytes.
  const auto rowBytes = static_cast<std::size_t>(width) + 1;
  std::vector<uint8_t> raw(rowBytes * static_cast<std::size_t>(height));
  uLongf size = static_cast<uLongf>(raw.size());
  // Without an IHDR chunk the width is still 0 and is refused here. uncompress lowers size to what
  // it really wrote, so a stream with too few rows is caught by the second comparison.
  if (width <= 0 || uncompress(raw.data(), &size, packed.data(), packed.size()) != Z_OK ||
      size != raw.size())
    return {};
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = raw.data() + static_cast<std::size_t>(y) * rowBytes;
    if (row[0] != 0) return {};  // the program writes no filtered rows
    picture.Pixels.insert(picture.Pixels.end(), row + 1, row + rowBytes);
  }
  picture.Width = width;
  picture.Height = height;
  return picture;
}

// One frame of a decoded GIF: the whole picture after it was drawn, and how it was written.
struct GifFrame {
  // Points at the one canvas that ForEachFrame goes on drawing over, so it is good only during the
  // visit; copy it to keep it, as AllFrames does.
  const Picture* Canvas;
  int DelayCs;
  int Left, Top, Width, Height;
};

// Valid turns true only after every check has passed; until then Error tells what stopped the
// decoding. Delays has an entry per frame in hundredths of a second, and TotalCs is their sum.
struct DecodedGif {
  bool Valid = false;
  std::string Error;
  int Width = 0, Height = 0;
  int ColourBits = 0;
  std::vector<Rgb> Palette;
  int Repeats = -1;  // the loop block's count; -1 without one
  std::vector<int> Delays;
  int Frames = 0;
  int TotalCs = 0;
  // Walks the frames in order, drawing each over the one before as the file says.
  std::function<bool(const std::function<void(const GifFrame&)>&)> ForEachFrame;
};

namespace GifReading {
// Bytes is borrowed and At is the next byte to hand out. The vector is needed only while DecodeGif
// runs, since ForEachFrame works on the images giflib has already unpacked.
struct Input {
  const std::vector<uint8_t>* Bytes;
  std::size_t At = 0;
};
// giflib's read callback. At the end of the data it returns fewer bytes than asked for, which is
// how giflib notices a truncated file.
inline int Read(GifFileType* gif, GifByteType* out, int length) {
  auto* input = static_cast<Input*>(gif->UserData);
  const std::size_t left = input->Bytes->size() - input->At;
  const std::size_t n = std::min(left, static_cast<std::size_t>(length));
  std::copy_n(input->Bytes->data() + input->At, n, out);
  input->At += n;
  return static_cast<int>(n);
}
// The loop count sits in the block after the application block: bytes 1, 2, 0 give 2, low byte
// first. Without such a pair repeats keeps its value, so calls can be chained over several block
// lists.
inline void FindLoop(const ExtensionBlock* blocks, int count, int& repeats) {
  for (int i = 0; i + 1 < count; ++i)
    if (blocks[i].Function == APPLICATION_EXT_FUNC_CODE && blocks[i].ByteCount == 11 &&
        std::string(reinterpret_cast<const char*>(blocks[i].Bytes), 11) == "NETSCAPE2.0" &&
        blocks[i + 1].ByteCount == 3 && blocks[i + 1].Bytes[0] == 1)
      repeats = blocks[i + 1].Bytes[1] | blocks[i + 1].Bytes[2] << 8;
}
}  // namespace GifReading

// Decodes the whole file with giflib's DGifSlurp (keeping giflib's structure until the result
// is gone).
inline DecodedGif DecodeGif(const std::vector<uint8_t>& bytes) {
  DecodedGif result;
  auto input = std::make_shared<GifReading::Input>(GifReading::Input{&bytes, 0});
  int error = 0;
  GifFileType* opened = DGifOpen(input.get(), GifReading::Read, &error);
  if (!opened) {
    result.Error = GifErrorString(error);
    return result;
  }
  // Shared because the ForEachFrame closure keeps a copy: giflib's structure is closed when the
  // last DecodedGif holding that closure goes.
  std::shared_ptr<GifFileType> gif(opened, [](GifFileType* g) {
    int e = 0;
    DGifCloseFile(g, &e);
  });
  if (DGifSlurp(gif.get()) != GIF_OK) {
    result.Error = GifErrorString(gif->Error);
    return result;
  }
  result.Width = gif->SWidth;
  result.Height = gif->SHeight;
  if (!gif->SColorMap) {
    result.Error = "no global colour table";
    return result;
  }
  result.ColourBits = gif->SColorMap->BitsPerPixel;
  for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
    const GifColorType& c = gif->SColorMap->Colors[i];
    result.Palette.push_back({c.Red, c.Green, c.Blue});
  }
  // giflib attaches extensions to the image that follows them and keeps only those after the last
  // image here, so the images' own lists are searched too.
  GifReading::FindLoop(gif->ExtensionBlocks, gif->ExtensionBlockCount, result.Repeats);
  result.Frames = gif->ImageCount;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GifReading::FindLoop(image.ExtensionBlocks, image.ExtensionBlockCount, result.Repeats);
    GraphicsControlBlock control{};
    control.DelayTime = 0;
    DGifSavedExtensionToGCB(gif.get(), i, &control);
    result.Delays.push_back(control.DelayTime);
    result.TotalCs += control.DelayTime;
    const GifImageDesc& d = image.ImageDesc;
    // ForEachFrame writes to its canvas without bounds checks and relies on this one.
    if (d.Left < 0 || d.Top < 0 || d.Width <= 0 || d.Height <= 0 ||
        d.Left + d.Width > result.Width || d.Top + d.Height > result.Height) {
      result.Error = "frame " + std::to_string(i) + " is outside the screen";
      return result;
    }
  }
  // Copied out so that the closure holds its own values and not references to result, which leaves
  // this function.
  const int width = result.Width, height = result.Height;
  const std::vector<Rgb> palette = result.Palette;
  result.ForEachFrame = [gif, input, width, height,
                         palette](const std::function<void(const GifFrame&)>& visit) {
    Picture canvas{width, height, {}, palette};
    canvas.Pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                         static_cast<uint8_t>(gif->SBackGroundColor));
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& image = gif->SavedImages[i];
      const GifImageDesc& d = image.ImageDesc;
      if (d.ColorMap || d.Interlace) return false;  // the program writes neither
      GraphicsControlBlock control{};
      // Stays in place for a frame without a graphics control block; no pixel index equals it, so
      // every pixel of such a frame is drawn.
      control.TransparentColor = NO_TRANSPARENT_COLOR;
      control.DisposalMode = DISPOSAL_UNSPECIFIED;
      DGifSavedExtensionToGCB(gif.get(), i, &control);
      // With these two disposal modes the next frame is drawn over this one as it stands; the
      // others would need earlier pixels put back.
      if (control.DisposalMode != DISPOSAL_UNSPECIFIED && control.DisposalMode != DISPOSE_DO_NOT)
        return false;
      for (int y = 0; y < d.Height; ++y)
        for (int x = 0; x < d.Width; ++x) {
          const GifByteType index = image.RasterBits[y * d.Width + x];
          if (index == control.TransparentColor) continue;
          // Frame pixels are placed relative to the frame's corner: with Left 10, Top 5 and width
          // 640, frame pixel (2, 1) lands at 6 * 640 + 12 = 3852.
          canvas.Pixels[static_cast<std::size_t>((d.Top + y) * width + d.Left + x)] = index;
        }
      visit({&canvas, control.DelayTime, d.Left, d.Top, d.Width, d.Height});
    }
    return true;
  };
  result.Valid = true;
  return result;
}

// The pictures of every frame (for small files).
inline std::vector<Picture> AllFrames(const DecodedGif& gif) {
  std::vector<Picture> frames;
  if (gif.Valid) gif.ForEachFrame([&](const GifFrame& frame) { frames.push_back(*frame.Canvas); });
  return frames;
}
