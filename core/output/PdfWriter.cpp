/*
 * Streams a PDF into a byte sink and counts every byte written, so each object's offset is known
 * for the cross-reference table. The constructor writes the header and the catalog as object 1,
 * and reserves object 2 for the page list. AddPage writes an optional image, a content stream and
 * a page object. Finish then writes the page list, the table and the trailer, so it comes after
 * the last page. MakePdf collects the output in memory, and WritePdf passes it to WriteFileAtomic.
 */
#include "core/output/PdfWriter.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/codecs/Jpeg.h"
#include "core/output/PrintLayout.h"
#include "core/util/Errors.h"

namespace viramo {

namespace {

// Numbers are written without the user's locale (a Russian one would write a decimal comma).
std::string num(double v) {
    // Fixed notation with four decimals, then trailing zeros and a bare point are removed: 12.5
    // becomes "12.5000" and then "12.5", and -0.00001 goes to "-0.0000", then "-0", then "0".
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

// The picture's RGB rows deflated, a band of rows at a time so a large picture
// never needs a second full-size copy.
Bytes deflateRgb(const Bitmap32& picture) {
    // Alpha is dropped, and only one RGB row and one 64 KiB output buffer are held at a time.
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
        // The last row finishes the stream; earlier rows let zlib buffer the data.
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

bool HasFlatColour(const Bitmap32& picture) {
    // Counts distinct RGB colours, with alpha masked off, in an open-addressed table with linear
    // probing, and stops as soon as there are more than kPdfFlatColours. A table at most a quarter
    // full always has a free slot, so probing ends.
    constexpr std::size_t kSlots = 4 * kPdfFlatColours;  // a power of two, a quarter full at most
    std::vector<Color32> slots(kSlots);
    std::vector<bool> used(kSlots);
    int found = 0;
    Color32 last = 0;
    bool any = false;
    const Color32* p = picture.bits();
    for (std::size_t i = 0, n = picture.pixelCount(); i < n; ++i) {
        const Color32 c = p[i] & 0xFFFFFFu;
        if (any && c == last) continue;  // runs of one colour are the common case
        any = true;
        last = c;
        // A multiplicative hash whose high bits choose the starting slot.
        for (std::size_t s = (c * 2654435761u) >> 22 & (kSlots - 1);; s = (s + 1) & (kSlots - 1)) {
            if (!used[s]) {
                if (++found > kPdfFlatColours) return false;
                used[s] = true;
                slots[s] = c;
                break;
            }
            if (slots[s] == c) break;
        }
    }
    return true;
}

PdfWriter::PdfWriter(ByteSink sink) : sink_(std::move(sink)) {
    // The header, followed by a comment line of high bytes that marks the file as binary.
    put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    object();
    put("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    // A placeholder offset for object 2, filled in by Finish. object() numbers objects by
    // offsets_.size(), so the next object becomes 3.
    offsets_.push_back(0);  // the page list comes last, when every page is known
}

void PdfWriter::put(const std::string& text) {
    sink_(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    // written_ is the running file offset that object() records.
    written_ += text.size();
}

void PdfWriter::put(const Bytes& data) {
    sink_(data.data(), data.size());
    written_ += data.size();
}

int PdfWriter::object() {
    offsets_.push_back(written_);
    const int n = static_cast<int>(offsets_.size());
    put(std::to_string(n) + " 0 obj\n");
    return n;
}

void PdfWriter::AddPage(const PdfPage& page, const Bitmap32& picture, PdfStorage storage) {
    // A page with no usable picture still gets an empty content stream.
    const bool image = !picture.empty() && page.imageWidth > 0 && page.imageHeight > 0;
    int imageObject = 0;
    if (image) {
        // Paper shows through where the picture is not opaque; the copy is made only then.
        Bitmap32 blended;
        // The image is written as RGB without alpha, so any transparency is first composed over
        // white.
        if (!IsOpaque(picture)) blended = OverWhitePaper(picture);
        const Bitmap32& onPaper = blended.empty() ? picture : blended;
        // JPEG holds at most 65500 pixels a side; a longer picture keeps every pixel instead.
        const bool fitsJpeg = onPaper.width() <= 65500 && onPaper.height() <= 65500;
        // JPEG is used only under Auto, within its size limit, and for pictures with more than
        // kPdfFlatColours colours; flat pictures are deflated losslessly.
        const bool jpeg = storage == PdfStorage::Auto && fitsJpeg && !HasFlatColour(onPaper);
        const Bytes data = jpeg ? EncodeJpeg(onPaper, kPdfJpegQuality) : deflateRgb(onPaper);
        imageObject = object();
        put("<< /Type /XObject /Subtype /Image /Width " + std::to_string(onPaper.width()) + " /Height " +
            std::to_string(onPaper.height()) + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter " +
            (jpeg ? "/DCTDecode" : "/FlateDecode") + " /Length " + std::to_string(data.size()) + " >>\nstream\n");
        put(data);
        put("\nendstream\nendobj\n");
    }
    // PDF measures from the bottom-left corner.
    const std::string content =
        image ? "q " + num(page.imageWidth) + " 0 0 " + num(page.imageHeight) + " " + num(page.imageLeft) + " " +
                    num(page.height - page.imageTop - page.imageHeight) + " cm /Im1 Do Q\n"
              : std::string();
    const int contents = object();
    put("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream\nendobj\n");
    pages_.push_back(object());
    put("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + num(page.width) + " " + num(page.height) + "] /Resources << " +
        (image ? "/XObject << /Im1 " + std::to_string(imageObject) + " 0 R >> " : "") + ">> /Contents " +
        std::to_string(contents) + " 0 R >>\nendobj\n");
}

void PdfWriter::Finish() {
    // Fills the offset reserved by the constructor for the page list.
    offsets_[1] = written_;
    std::string kids;
    for (int p : pages_) {
        if (!kids.empty()) kids += ' ';
        kids += std::to_string(p);
        kids += " 0 R";
    }
    put("2 0 obj\n<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages_.size()) + " >>\nendobj\n");
    const std::size_t xref = written_;
    // Entries count offsets_ plus the free object 0. Each offset is zero-padded to ten digits.
    std::string table = "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t o : offsets_) {
        const std::string n = std::to_string(o);
        table += std::string(10 - std::min<std::size_t>(n.size(), 10), '0') + n + " 00000 n \n";
    }
    put(table);
    put("trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
        std::to_string(xref) + "\n%%EOF\n");
}

Bytes MakePdf(const PdfPage& page, const Bitmap32& picture, PdfStorage storage) {
    Bytes out;
    PdfWriter pdf([&](const std::uint8_t* data, std::size_t size) { out.insert(out.end(), data, data + size); });
    pdf.AddPage(page, picture, storage);
    pdf.Finish();
    return out;
}

void WritePdf(const std::string& path, const PdfPage& page, const Bitmap32& picture, PdfStorage storage) {
    WriteFileAtomic(path, [&](const ByteSink& sink) {
        PdfWriter pdf(sink);
        pdf.AddPage(page, picture, storage);
        pdf.Finish();
    });
}

}  // namespace viramo
