// SPDX-License-Identifier: MIT
#include "frontends/png_writer.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>

// Packs one-bit rows into a grey PNG on disk through libpng. write_one_bit_png checks the sizes,
// takes a descriptor from open_picture_file, wraps it in a stdio stream and gives that to libpng.
// From then on each failure closes the file and unlinks its name before returning false.
int open_picture_file(const std::string& file, bool exclusive) {
    // Not truncated at open: a FIFO must neither block the open nor be taken for a file.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (exclusive ? O_EXCL : 0);
    int descriptor = open(file.c_str(), flags, 0666);
    if (descriptor < 0) return -1;
    struct stat info;
    bool regular = fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
    if (!regular || ftruncate(descriptor, 0) != 0 ||
        fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0) {
        // close may change errno, so it is saved first; a successful fstat on a non-regular file
        // sets none, hence EINVAL.
        int saved = regular ? errno : EINVAL;
        close(descriptor);
        errno = saved;
        return -1;
    }
    return descriptor;
}

bool write_one_bit_png(const std::string& file, int width, int height,
                       std::span<const std::uint8_t> rows, bool exclusive) {
    // Rounds up to whole bytes: width 9 gives (9 + 7) / 8 = 2.
    const std::size_t row_bytes = (static_cast<std::size_t>(width) + 7) / 8;
    if (width <= 0 || height <= 0 || rows.size() < row_bytes * height) return false;
    int descriptor = open_picture_file(file, exclusive);
    if (descriptor < 0) return false;
    std::FILE* out = fdopen(descriptor, "wb");
    if (out == nullptr) {
        close(descriptor);
        unlink(file.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool written = false;
    // A libpng error jumps back here with a nonzero value, skipping the block with written still
    // false.
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, out);
        // One bit a pixel, grey: 1 is white, which is how the picture marks lit pixels.
        png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y)
            png_write_row(png, const_cast<png_bytep>(rows.data() + y * row_bytes));
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    // Buffered data is flushed here, so a full disk may only show now; this also closes the
    // descriptor.
    bool closed = std::fclose(out) == 0;
    if (written && closed) return true;
    int saved = errno;
    unlink(file.c_str());
    errno = saved;
    return false;
}
