// A look at where a TIFF's directory or a DPX header places the image data,
// before OpenImageIO decodes it. On a file cut short, its TIFF reader
// crashes in zlib on deflate strips (8 and 16 bits) that run past the end,
// libtiff's JPEG decoder fills such strips in without an error, and its DPX
// reader fills the 10- and 12-bit rows past the end with copies of the last
// row read. This finds the end of the data the file must hold and compares
// it with the file's length, without decoding anything.
#pragma once
#include <string>

namespace lunsen::cli {

// Empty when the file (TIFF, classic or BigTIFF, or DPX, told by its first
// bytes; any other file) holds all the image data of its first picture;
// otherwise what is wrong, for a message after "lunsen: PATH: ", such as
// "truncated: 100000 of 315392 bytes" ("of at least" where the directory
// giving the full length is itself cut off), or "damaged TIFF file (...)"
// for a directory that lists a strip without data, which the TIFF reader
// crashes on too.
std::string TruncationProblem(const std::string& path);

}  // namespace lunsen::cli
