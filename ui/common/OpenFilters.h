#pragma once
// The file types the open dialogs offer. Every pattern names a type the
// picture readers read (and, for "Открыть", projects).

namespace filters {

// "Открыть". TIFF opens as well: the program writes it, so it reads it back.
inline constexpr const char* kOpen =
    "All supported formats (*.zrt *.gif *.jpg *.jpeg *.bmp *.ico *.emf *.wmf *.png *.tif *.tiff *.heic *.heif *.avif "
    "*.webp);;"
    "GIF Image (*.gif);;JPEG Image File (*.jpg *.jpeg);;Bitmaps (*.bmp);;Icons (*.ico);;"
    "Enhanced Metafiles (*.emf);;Metafiles (*.wmf);;Проекты Фото ВИРАМО (*.zrt);;PNG Image (*.png);;"
    "TIFF Image (*.tif *.tiff);;HEIF Image (*.heic *.heif);;AVIF Image (*.avif);;WebP Image (*.webp)";

// "Добавить фотографию".
inline constexpr const char* kAddPhoto =
    "All supported formats (*.gif *.jpg *.jpeg *.bmp *.ico *.emf *.wmf *.png *.tif *.tiff *.heic *.heif *.avif "
    "*.webp);;"
    "GIF Image (*.gif);;JPEG Image File (*.jpg *.jpeg);;Bitmaps (*.bmp);;Icons (*.ico);;"
    "Enhanced Metafiles (*.emf);;Metafiles (*.wmf);;PNG Image (*.png);;HEIF Image (*.heic *.heif);;"
    "AVIF Image (*.avif);;WebP Image (*.webp)";

}  // namespace filters
