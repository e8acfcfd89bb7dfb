#pragma once
// The file types the file dialogs offer, made from the codec table: every
// pattern names a type the picture readers read (and, for "Открыть",
// projects), and "Сохранить как..." offers what the writers write.
#include <QString>
#include <QStringList>

namespace filters {

// "Открыть": every picture type and projects.
QString Open();
// "Добавить фотографию": every picture type.
QString AddPhoto();
// "Сохранить как...": entry 1 the project, then the written types by their
// entry numbers (2 "Bitmaps" … 7 "WebP Image").
QStringList Save();
// "Добавить шаблон...": the written types that may hold transparency first,
// then every photograph type.
QString Template();
// The template's mask: the types the program writes as well, in which masks are drawn.
QString TemplateMask();

}  // namespace filters
