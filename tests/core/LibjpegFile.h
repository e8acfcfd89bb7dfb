#pragma once
// JPEG files written by libjpeg itself in the tests, with settings our own
// writer never uses: other samplings, restart intervals, progressive scans,
// profiles on grey pictures.
#include <jpeglib.h>

#include <cstdlib>
#include <functional>

#include "core/codecs/ColourProfile.h"
#include "core/util/FileIO.h"

namespace viramo::test {

// A w x h JPEG of components samples a pixel in colour space `in`; settings
// adjusts the defaults before the start, row(y) gives row y's samples, and a
// profile, if any, goes in APP2.
inline Bytes LibjpegFile(int w, int h, int components, J_COLOR_SPACE in,
                         const std::function<void(jpeg_compress_struct&)>& settings,
                         const std::function<const JSAMPLE*(int y)>& row, const ColourProfile* profile = nullptr) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = components;
    c.in_color_space = in;
    jpeg_set_defaults(&c);
    settings(c);
    jpeg_start_compress(&c, TRUE);
    if (profile) jpeg_write_icc_profile(&c, profile->data(), static_cast<unsigned>(profile->size()));
    while (c.next_scanline < c.image_height) {
        JSAMPROW p = const_cast<JSAMPROW>(row(static_cast<int>(c.next_scanline)));
        jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes out(mem, mem + size);
    std::free(mem);
    return out;
}

}  // namespace viramo::test
