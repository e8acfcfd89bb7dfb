#include "core/output/PdfWriter.h"

#include <zlib.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "core/util/Errors.h"

namespace viramo {

namespace {

// Numbers are written without the user's locale (a Russian one would write a decimal comma).
std::string num(double v) {
    if (!std::isfinite(v)) v = 0;
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
    std::string s(buf, r.ptr);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

void append(Bytes& out, const std::string& s) { out.insert(out.end(), s.begin(), s.end()); }

// The picture's RGB rows deflated, a band of rows at a time so a large picture
// never needs a second full-size copy.
Bytes deflateRgb(const Bitmap32& picture) {
    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK)
        throw PictureError("", "cannot start deflate", PictureProblem::NoMemory);
    Bytes out;
    std::vector<unsigned char> row(static_cast<size_t>(picture.width()) * 3);
    std::vector<unsigned char> buf(1 << 16);
    const int h = picture.height();
    for (int y = 0; y < h; ++y) {
        const Color32* s = picture.scanLine(y);
        for (int x = 0; x < picture.width(); ++x) {
            row[static_cast<size_t>(x) * 3] = RedOf(s[x]);
            row[static_cast<size_t>(x) * 3 + 1] = GreenOf(s[x]);
            row[static_cast<size_t>(x) * 3 + 2] = BlueOf(s[x]);
        }
        z.next_in = row.data();
        z.avail_in = static_cast<uInt>(row.size());
        const int flush = y + 1 == h ? Z_FINISH : Z_NO_FLUSH;
        int rc = Z_OK;
        do {
            z.next_out = buf.data();
            z.avail_out = static_cast<uInt>(buf.size());
            rc = deflate(&z, flush);
            if (rc == Z_STREAM_ERROR) {
                deflateEnd(&z);
                throw PictureError("", "deflate failed", PictureProblem::CannotEncode);
            }
            out.insert(out.end(), buf.data(), buf.data() + (buf.size() - z.avail_out));
        } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    }
    deflateEnd(&z);
    return out;
}

}  // namespace

Bytes MakePdf(const PdfPage& page, const Bitmap32& picture) {
    const bool image = !picture.empty() && page.imageWidth > 0 && page.imageHeight > 0;
    Bytes out;
    std::vector<size_t> offsets;
    auto object = [&](const std::string& body) {
        offsets.push_back(out.size());
        append(out, std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n");
    };
    append(out, "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + num(page.width) + " " + num(page.height) +
           "] /Resources << " + (image ? "/XObject << /Im1 4 0 R >> " : "") + ">> /Contents 5 0 R >>");
    // Object 4: the picture (an empty placeholder when there is none, so the numbering stays).
    if (image) {
        const Bytes data = deflateRgb(picture);
        offsets.push_back(out.size());
        append(out, "4 0 obj\n<< /Type /XObject /Subtype /Image /Width " + std::to_string(picture.width()) +
                        " /Height " + std::to_string(picture.height()) +
                        " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length " +
                        std::to_string(data.size()) + " >>\nstream\n");
        out.insert(out.end(), data.begin(), data.end());
        append(out, "\nendstream\nendobj\n");
    } else {
        object("null");
    }
    // PDF measures from the bottom-left corner.
    const std::string content =
        image ? "q " + num(page.imageWidth) + " 0 0 " + num(page.imageHeight) + " " + num(page.imageLeft) + " " +
                    num(page.height - page.imageTop - page.imageHeight) + " cm /Im1 Do Q\n"
              : std::string();
    object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
    const size_t xref = out.size();
    append(out, "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n");
    for (size_t o : offsets) {
        std::string n = std::to_string(o);
        append(out, std::string(10 - n.size(), '0') + n + " 00000 n \n");
    }
    append(out, "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
                    std::to_string(xref) + "\n%%EOF\n");
    return out;
}

void WritePdf(const std::string& path, const PdfPage& page, const Bitmap32& picture) {
    WriteFileAtomic(path, MakePdf(page, picture));
}

}  // namespace viramo
