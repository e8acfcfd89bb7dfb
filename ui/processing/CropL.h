#pragma once
// TCropLa: "Визуальная обрезка слоя". The layer's bitmap shown darkened, with a
// frame that lights up the region to keep; drag the frame to move it, its edges
// and corners to resize it.
#include <QDialog>
#include <QImage>

#include "core/gfx/Bitmap32.h"

class CropView;

class TCropLa : public QDialog {
    Q_OBJECT
public:
    explicit TCropLa(QWidget* parent);
    // What the dialog shows of a picture: its darkened and its lit copy, no
    // larger than a screen shows, made by Prepare off the window's thread.
    struct Shown {
        QImage dark, light;
        int width = 0, height = 0;  // of the picture itself, in bitmap pixels
    };
    static Shown Prepare(const viramo::Bitmap32& layerBitmap);
    // FormActivate: the picture to crop; the frame starts 64 x 64 in the middle.
    void setPicture(Shown shown);
    void setPicture(const viramo::Bitmap32& layerBitmap) { setPicture(Prepare(layerBitmap)); }
    viramo::FloatRect region() const;  // the frame in bitmap pixels
    void setRegion(const viramo::FloatRect& r);
    // After OK: the frame as it was when the dialog closed, in bitmap pixels.
    viramo::FloatRect params() const { return chosen_; }

protected:
    void done(int result) override;  // FormClose: the view emptied

private:
    CropView* cropos_;
    viramo::FloatRect chosen_;
};
