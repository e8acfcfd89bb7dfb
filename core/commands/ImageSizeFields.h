#pragma once
// The fields of the image-size dialog, kept consistent as its handlers do:
// width and height follow each other when the proportions are kept, and the
// size in kilobytes (four bytes per pixel) follows both.
namespace viramo {

class ImageSizeFields {
public:
    void FormActivate(int canvasWidth, int canvasHeight);
    void Edit1Change(int width, bool keepProportions);
    void Edit2Change(int height, bool keepProportions);
    void Edit3Change(int kilobytes);
    int width() const { return width_; }
    int height() const { return height_; }
    int kilobytes() const { return kilobytes_; }

private:
    void refreshSize();
    int canvasWidth_ = 0, canvasHeight_ = 0;
    double ratio_ = 0;
    int width_ = 1, height_ = 1, kilobytes_ = 1;
};

}  // namespace viramo
