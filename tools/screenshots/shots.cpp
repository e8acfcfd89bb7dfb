// fotoviramo-shots: the help's screenshots, made by the program itself.
//
//   fotoviramo-shots OUT_FOLDER PHOTOGRAPH
//   fotoviramo-shots --docs DOCS_FOLDER PHOTOGRAPH   (the README's pictures)
//
// Opens the main window, loads the photograph and walks through the table of
// shots below. Each row brings the window to the state its picture shows
// (rows run in order, so a row starts where the one before left off), opens a
// dialog through its menu command when it shows one, and saves a PNG. Run it
// through scripts/screenshots.sh, which gives it a display (Xvfb).
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "core/document/Document.h"
#include "core/document/Locations.h"
#include "ui/app/HelpWindow.h"
#include "ui/app/MainUnit.h"
#include "ui/app/QtRussian.h"
#include "ui/text/TextUnit.h"
#include "ui/widgets/ColourButton.h"
#include "ui/widgets/ImgView.h"
#include "ui/widgets/ThumbStrip.h"

namespace {

// Wider pictures are scaled down to this: the help's column is about as wide.
constexpr int kMaxWidth = 760;

class Driver {
public:
    Driver(TMainForm& w, QString out, QString photo) : w_(w), out_(std::move(out)), photo_(std::move(photo)) {}

    TMainForm& window() { return w_; }
    const QString& photo() const { return photo_; }

    // Lets the window paint and the worker threads finish for a while.
    void settle(int ms = 300) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
    }

    // Waits until a thumbnail strip has its pictures.
    void waitForStrip(const char* name) {
        auto* strip = w_.findChild<TThumbStrip*>(QString::fromUtf8(name));
        QElapsedTimer t;
        t.start();
        while (strip && (strip->count() == 0 || strip->filling()) && t.elapsed() < 20000) settle(50);
        settle(200);
    }

    void save(QWidget* widget, int maxWidth = kMaxWidth) {
        if (file_.isEmpty()) return;  // a row run only for the state it leaves
        QImage image = widget->grab().toImage();
        if (image.width() > maxWidth) image = image.scaledToWidth(maxWidth, Qt::SmoothTransformation);
        const QString path = out_ + QLatin1Char('/') + file_;
        QDir().mkpath(QFileInfo(path).path());
        // 0: the strongest compression of the PNG writer.
        if (!image.save(path, "PNG", 0)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        else std::printf("%s %dx%d\n", qPrintable(file_), image.width(), image.height());
    }

    void saveWindow() {
        settle();
        save(&w_);
    }

    void trigger(const char* action) {
        QAction* a = w_.action(QString::fromUtf8(action));
        if (!a) {
            std::fprintf(stderr, "no command %s\n", action);
            return;
        }
        a->setEnabled(true);
        a->trigger();
    }

    // Runs open(), which shows a modal dialog, shoots the dialog once it has
    // painted and closes it as Cancel (or Esc) would.
    // adjust fills the dialog in before the shot; finish closes it (Cancel when not given).
    void dialog(const std::function<void()>& open, int maxWidth = kMaxWidth,
                const std::function<void(QWidget*)>& adjust = {}, const std::function<void(QWidget*)>& finish = {}) {
        bool shot = false;
        int tries = 500;  // ten seconds
        poll_ = [=, this, &shot, &tries] {
            QWidget* m = QApplication::activeModalWidget();
            // A dialog shown before its exec() (the full-screen view) is not in Qt's list of modal windows.
            if (!m)
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (qobject_cast<QDialog*>(top) && top->isVisible()) m = top;
            if (!m || !m->isVisible()) {
                if (--tries > 0) QTimer::singleShot(20, poll_);
                return;
            }
            QTimer::singleShot(700, [=, this, &shot] {
                if (adjust) adjust(m);
                QApplication::processEvents();
                save(m, maxWidth);
                shot = true;
                if (finish) finish(m);
                else if (auto* d = qobject_cast<QDialog*>(m)) d->reject();
                else m->close();
            });
        };
        QTimer::singleShot(20, poll_);
        open();
        tries = 0;  // a poll still pending stops here, before the locals go
        settle(100);
        if (!shot && !file_.isEmpty()) std::fprintf(stderr, "%s: no dialog showed\n", qPrintable(file_));
    }
    void dialog(const char* action, int maxWidth = kMaxWidth) {
        dialog([=, this] { trigger(action); }, maxWidth);
    }

    // Opens a menu of the menu bar, or the layer pop-up, and shoots it.
    void menu(const QString& title) {
        for (QAction* a : w_.menuBar()->actions())
            if (a->text() == title && a->menu()) {
                QMenu* m = a->menu();
                m->popup(w_.mapToGlobal(QPoint(40, 40)));
                settle();
                save(m);
                m->hide();
                return;
            }
        std::fprintf(stderr, "no menu %s\n", qPrintable(title));
    }

    // The program's own help window (as on a system without a browser): the
    // contents through F1's command, or another page followed from there.
    void helpPage(const char* page) {
        HelpBrowserAvailable() = [] { return false; };
        trigger("actHelp");
        settle();
        auto* help = w_.findChild<THelpWindow*>();
        if (!help) return;
        if (page) {
            help->showPage(help->page().resolved(QUrl(QString::fromUtf8(page))));
            settle();
        }
        save(help);
        help->close();
    }

    // Scrolls the side panel to its end, where the panels of the moment (crop, layer) sit.
    void showSidePanelBottom() {
        for (QScrollArea* area : w_.findChildren<QScrollArea*>())
            if (area->widget() && area->widget()->findChild<QTabWidget*>(QStringLiteral("CompositionTabs"))) {
                settle(100);
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            }
    }

    void click(const char* button) {
        if (auto* b = w_.findChild<QPushButton*>(QString::fromUtf8(button))) b->click();
        else std::fprintf(stderr, "no button %s\n", button);
    }

    void selectInStrip(const char* name, int index) {
        if (auto* strip = w_.findChild<TThumbStrip*>(QString::fromUtf8(name))) {
            strip->setSelectedIndex(index);
            strip->scrollToIndex(index);
        }
    }

    void setFile(const QString& f) { file_ = f; }

private:
    TMainForm& w_;
    QString out_, photo_, file_;
    std::function<void()> poll_;
};

// The caption editor filled in as for a birthday card: three lines in the
// three alignments, a serif italic in gold on a dark ground.
void writeGreeting(QWidget* dialog) {
    auto* texter = qobject_cast<TTexter*>(dialog);
    if (!texter) return;
    auto* fonts = texter->findChild<QComboBox*>(QStringLiteral("Fontos"));
    if (const int i = fonts ? fonts->findText(QStringLiteral("Old Standard TT")) : -1; i >= 0) fonts->setCurrentIndex(i);
    if (auto* size = texter->findChild<QComboBox*>(QStringLiteral("FoSize"))) size->setCurrentText(QStringLiteral("40"));
    if (auto* ink = texter->findChild<ColourButton*>(QStringLiteral("FoColo"))) ink->setColour(QColor(255, 214, 90));
    if (auto* ground = texter->findChild<ColourButton*>(QStringLiteral("BcColo"))) ground->setColour(QColor(32, 44, 80));
    if (auto* italic = texter->findChild<QToolButton*>(QStringLiteral("ItBut")); italic && !italic->isChecked())
        italic->click();
    texter->SetParams();
    auto* text = texter->findChild<QTextEdit*>(QStringLiteral("Rtf"));
    if (!text) return;
    text->setPlainText(QStringLiteral("С днём рождения!\nСчастья, радости\nи тепла!"));
    const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    for (int i = 0; i < 3; ++i) {
        text->setTextCursor(QTextCursor(text->document()->findBlockByNumber(i)));
        text->setAlignment(alignments[i]);
    }
}

struct Shot {
    const char* file;
    std::function<void(Driver&)> take;
};

// The caption editor with one special font chosen and a greeting in it.
void writeInSpecialFont(QWidget* dialog, int entry, const QString& text, const QColor& ink, int points) {
    auto* texter = qobject_cast<TTexter*>(dialog);
    if (!texter) return;
    texter->resize(760, 440);
    if (auto* size = texter->findChild<QComboBox*>(QStringLiteral("FoSize")))
        size->setCurrentText(QString::number(points));
    if (auto* colour = texter->findChild<ColourButton*>(QStringLiteral("FoColo"))) colour->setColour(ink);
    if (auto* spec = texter->findChild<QComboBox*>(QStringLiteral("Spec"))) spec->setCurrentIndex(entry);
    texter->SetParams();
    if (auto* edit = texter->findChild<QTextEdit*>(QStringLiteral("Rtf"))) {
        edit->setPlainText(text);
        edit->selectAll();
        edit->setAlignment(Qt::AlignHCenter);
        edit->moveCursor(QTextCursor::Start);
    }
}

// The README's pictures: the first start, a card made from a photograph as a
// new user makes it (a template of the start page, a caption), and the
// caption editor writing in each special font.
const std::vector<Shot>& docsShots() {
    using D = Driver;
    static const std::vector<Shot> rows = [] {
        std::vector<Shot> r = {
            {"screenshots/first-start.png",
             [](D& d) {
                 d.settle(700);  // the deferred start fills the strips
                 d.save(&d.window(), 2000);
             }},
            {"screenshot.png",
             [](D& d) {
                 d.window().openNameProvider = [p = d.photo()] { return p; };
                 if (auto* b = d.window().findChild<QToolButton*>(QStringLiteral("StartTemplate0"))) b->click();
                 d.waitForStrip("MATVIEW");
                 // Letters about a fourteenth of the card high, whatever size the card is made at.
                 const int points = std::max(24, d.window().document().canvas().height() * 72 / 96 / 14);
                 d.dialog([&d] { d.trigger("actAddCaption"); }, kMaxWidth,
                          [points](QWidget* m) {
                              writeInSpecialFont(m, 2, QStringLiteral("С днём рождения!"), QColor(255, 236, 170), points);
                          },
                          [](QWidget* m) { m->findChild<QPushButton*>(QStringLiteral("Button1"))->click(); });
                 // The greeting over the grass of the photograph, low in the card.
                 viramo::Document& doc = d.window().document();
                 if (const viramo::Layer* caption = doc.selection()) {
                     const float w = caption->location.width(), h = caption->location.height();
                     const float cx = static_cast<float>(doc.canvas().width()) / 2, y = static_cast<float>(doc.canvas().height()) * 0.7f - h / 2;
                     doc.SetLayerLocation(*caption, viramo::FloatRect{cx - w / 2, y, cx + w / 2, y + h});
                     doc.SetSelection(nullptr);
                 }
                 d.settle();
                 d.save(&d.window(), 2000);
             }},
        };
        // The editor once per special font, each closed as Cancel.
        static const char* const files[] = {
            "screenshots/special-font-pushkinsky.png", "screenshots/special-font-pismenny.png",
            "screenshots/special-font-originalny.png", "screenshots/special-font-zaglavny.png",
            "screenshots/special-font-ognenny.png"};
        for (int i = 1; i <= 5; ++i)
            r.push_back({files[i - 1], [i](D& d) {
                             d.dialog([&d] { d.trigger("actAddCaption"); }, kMaxWidth, [i](QWidget* m) {
                                 writeInSpecialFont(m, i, QStringLiteral("С днём рождения!"), QColor(120, 30, 40), 44);
                             });
                         }});
        // A font without Russian letters: marked in the list, and the dialog says so.
        r.push_back({"screenshots/caption-font-without-cyrillic.png", [](D& d) {
                         d.dialog([&d] { d.trigger("actAddCaption"); }, kMaxWidth, [](QWidget* m) {
                             writeInSpecialFont(m, 0, QStringLiteral("С днём рождения!"), QColor(120, 30, 40), 44);
                             auto* fonts = m->findChild<QComboBox*>(QStringLiteral("Fontos"));
                             // Lobster, a script a card maker would reach for, when it is there.
                             int chosen = -1;
                             for (int i = 0; fonts && i < fonts->count(); ++i)
                                 if (fonts->itemText(i) != fonts->itemData(i).toString() &&
                                     (chosen < 0 || fonts->itemText(i).startsWith(QStringLiteral("Lobster"))))
                                     chosen = i;
                             if (chosen >= 0) fonts->setCurrentIndex(chosen);
                         });
                     }});
        return r;
    }();
    return rows;
}

// The shots, in the order they are taken. The card is built step by step as
// the help's walkthrough tells it, then the dialogs are opened on it.
const std::vector<Shot>& shots() {
    using D = Driver;
    static const std::vector<Shot> rows = {
        {"start-page.png", [](D& d) { d.saveWindow(); }},
        {"new-project.png", [](D& d) { d.dialog("actNew"); }},
        {"main-window.png",
         [](D& d) {
             d.window().openNameProvider = [p = d.photo()] { return p; };
             d.trigger("actOpen");
             d.waitForStrip("MATVIEW");
             d.saveWindow();
         }},
        {"toolbar.png",
         [](D& d) {
             if (auto* bar = d.window().findChild<QToolBar*>(QStringLiteral("ToolBar5"))) d.save(bar);
         }},
        {"menu-file.png", [](D& d) { d.menu(QStringLiteral("Файл")); }},
        {"menu-edit.png", [](D& d) { d.menu(QStringLiteral("Правка")); }},
        {"menu-image.png", [](D& d) { d.menu(QStringLiteral("Изображение")); }},
        {"menu-processing.png", [](D& d) { d.menu(QStringLiteral("Обработка")); }},
        {"menu-view.png", [](D& d) { d.menu(QStringLiteral("Вид")); }},
        {"menu-help.png", [](D& d) { d.menu(QStringLiteral("Справка")); }},
        {"template-catalogue.png", [](D& d) { d.dialog([&d] { d.click("Button10"); }); }},
        {"card-step.png",
         [](D& d) {
             d.waitForStrip("MATVIEW");
             d.selectInStrip("MATVIEW", 1);
             d.click("Button3");
             d.saveWindow();
         }},
        {"caption-editor.png",
         [](D& d) {
             d.dialog([&d] { d.trigger("actAddCaption"); }, kMaxWidth, writeGreeting,
                      [](QWidget* m) { m->findChild<QPushButton*>(QStringLiteral("Button1"))->click(); });
         }},
        {"card-caption.png",
         [](D& d) {
             // The caption moved down over the lake and drawn larger by its
             // handles, as a user would on a card of print size.
             viramo::Document& doc = d.window().document();
             if (const viramo::Layer* caption = doc.selection()) {
                 const float w = caption->location.width() * 2.2f, h = caption->location.height() * 2.2f;
                 const float cx = doc.canvas().width() / 2.f, top = doc.canvas().height() * 0.6f;
                 doc.SetLayerLocation(*caption, viramo::FloatRect{cx - w / 2, top, cx + w / 2, top + h});
                 doc.SetSelection(nullptr);
                 doc.SetSelection(caption);
             }
             d.saveWindow();
         }},
        {"card-decoration.png",
         [](D& d) {
             d.window().findChild<QTabWidget*>(QStringLiteral("CompositionTabs"))->setCurrentIndex(1);
             d.waitForStrip("DAVIS");
             d.selectInStrip("DAVIS", 12);
             d.click("Button9");
             d.saveWindow();
         }},
        {"card-done.png",
         [](D& d) {
             d.window().findChild<QTabWidget*>(QStringLiteral("CompositionTabs"))->setCurrentIndex(0);
             d.click("Button6");
             d.saveWindow();
         }},
        {"print-dialog.png",
         [](D& d) {
             // The card as large as the page takes it, as most cards are printed.
             d.dialog([&d] { d.trigger("actPrint"); }, kMaxWidth, [](QWidget* m) {
                 if (auto* fit = m->findChild<QRadioButton*>(QStringLiteral("Fit"))) fit->click();
             });
         }},
        {"full-screen.png", [](D& d) { d.dialog("actFullScreen", 640); }},
        {"brightness.png", [](D& d) { d.dialog("actBrightness"); }},
        {"colour-balance.png", [](D& d) { d.dialog("actColourBalance"); }},
        {"image-size.png", [](D& d) { d.dialog("actImageSize"); }},
        {"button-effect.png", [](D& d) { d.dialog("actButtonEffect"); }},
        {"borders.png", [](D& d) { d.dialog("actBorders"); }},
        {"spray.png", [](D& d) { d.dialog("actSpray"); }},
        {"posterize.png", [](D& d) { d.dialog("actPosterize"); }},
        {"waves.png", [](D& d) { d.dialog("actWaves"); }},
        {"raindrops.png", [](D& d) { d.dialog("actRaindrops"); }},
        {"sharpen.png", [](D& d) { d.dialog("actSharpen"); }},
        {"blur.png", [](D& d) { d.dialog("actBlur"); }},
        {"effect-catalogue.png", [](D& d) { d.dialog("actEffectCatalogue"); }},
        {"perspective-correction.png", [](D& d) { d.dialog("actPerspective"); }},
        {"jpeg-quality.png",
         [](D& d) {
             d.window().saveNameProvider = [](QString& name, int& entry) {
                 name = QDir::temp().filePath(QStringLiteral("fotoviramo-shot"));
                 entry = 3;
                 return true;
             };
             d.dialog("actExportJpeg");
         }},
        {"gif-colours.png",
         [](D& d) {
             d.window().saveNameProvider = [](QString& name, int& entry) {
                 name = QDir::temp().filePath(QStringLiteral("fotoviramo-shot"));
                 entry = 4;
                 return true;
             };
             d.dialog("actExportGif");
             d.window().saveNameProvider = nullptr;
         }},
        {"crop-canvas.png",
         [](D& d) {
             d.trigger("actCropCanvas");
             // The frame as a user would drag it: round the photograph in the card's window.
             viramo::Document& doc = d.window().document();
             if (const viramo::Layer* frame = doc.selection()) {
                 doc.SetLayerLocation(*frame, viramo::FloatRect{150, 200, 750, 1000});
                 doc.SetSelection(nullptr);
                 doc.SetSelection(frame);
             }
             d.showSidePanelBottom();
             d.saveWindow();
             for (QPushButton* b : d.window().findChildren<QPushButton*>())
                 if (b->text() == QStringLiteral("Отмена") && b->objectName().isEmpty()) b->click();
         }},
        {"perspective-tab.png",
         [](D& d) {
             d.window().findChild<QTabWidget*>(QStringLiteral("CompositionTabs"))->setCurrentIndex(2);
             d.waitForStrip("CPVIS");
             d.saveWindow();
             d.window().findChild<QTabWidget*>(QStringLiteral("CompositionTabs"))->setCurrentIndex(0);
         }},
        {"layer-selected.png",
         [](D& d) {
             // A smaller print of the photograph, so the card still shows around the new layer.
             const QString small = QFileInfo(d.photo()).dir().filePath(QStringLiteral("Озеро, маленькое.jpg"));
             QImage(d.photo()).scaledToWidth(420, Qt::SmoothTransformation).save(small, "JPEG", 90);
             d.window().openNameProvider = [small] { return small; };
             d.trigger("actAddPhoto");
             // Up in the sky of the card's photograph, clear of the greeting.
             viramo::Document& doc = d.window().document();
             if (const viramo::Layer* layer = doc.selection()) {
                 const float w = layer->location.width(), h = layer->location.height();
                 doc.SetLayerLocation(*layer, viramo::FloatRect{450 - w / 2, 210, 450 + w / 2, 210 + h});
                 doc.SetSelection(nullptr);
                 doc.SetSelection(layer);
             }
             d.showSidePanelBottom();  // the layer's panel in view
             d.saveWindow();
         }},
        {"layer-popup.png",
         [](D& d) {
             ImgView* view = d.window().view();
             emit view->contextMenuWanted(view->mapToGlobal(QPoint(view->width() / 2, view->height() / 2)));
             d.settle();
             if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                 d.save(popup);
                 popup->hide();
             }
         }},
        {"rotate.png", [](D& d) { d.dialog("actRotateFree"); }},
        {"relief.png", [](D& d) { d.dialog("actRelief"); }},
        {"crop-layer.png", [](D& d) { d.dialog("actCropLayer"); }},
        {"transparent-colour.png",
         [](D& d) {
             d.trigger("actTransparentColour");
             d.settle();
             for (QWidget* top : QApplication::topLevelWidgets())
                 if (top->inherits("TSTC") && top->isVisible()) {
                     d.save(top);
                     top->close();
                 }
         }},
        {"about.png", [](D& d) { d.dialog("actAbout"); }},
        {"help-window.png", [](D& d) { d.helpPage(nullptr); }},
        {"help-card.png", [](D& d) { d.helpPage("card.html"); }},
    };
    return rows;
}

// The example cards of the help: pictures the command-line tool made, as
// small JPEG copies for the examples page.
int scalePictures(int argc, char** argv) {
    if (argc < 5) return 2;
    const int width = QString::fromLocal8Bit(argv[2]).toInt();
    const QDir out(QString::fromLocal8Bit(argv[3]));
    int failures = 0;
    for (int i = 4; i < argc; ++i) {
        const QString in = QString::fromLocal8Bit(argv[i]);
        QImage image(in);
        if (image.isNull() || width <= 0) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(in));
            ++failures;
            continue;
        }
        if (image.width() > width) image = image.scaledToWidth(width, Qt::SmoothTransformation);
        const QString path = out.filePath(QFileInfo(in).completeBaseName() + QStringLiteral(".jpg"));
        if (!image.convertToFormat(QImage::Format_RGB32).save(path, "JPEG", 88)) ++failures;
        else std::printf("%s %dx%d\n", qPrintable(QFileInfo(path).fileName()), image.width(), image.height());
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // progress shows as it happens
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Фото ВИРАМО"));
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: fotoviramo-shots OUT_FOLDER PHOTOGRAPH [SHOT.png...]\n"
                     "       fotoviramo-shots --docs DOCS_FOLDER PHOTOGRAPH [SHOT.png...]   (the README's pictures)\n"
                     "       fotoviramo-shots --scale WIDTH OUT_FOLDER PICTURE...   (JPEG copies WIDTH wide)\n");
        return 2;
    }
    if (QString::fromLocal8Bit(argv[1]) == QStringLiteral("--scale")) return scalePictures(argc, argv);
    // --docs DOCS_FOLDER PHOTOGRAPH: the README's pictures instead of the help's.
    const bool docs = QString::fromLocal8Bit(argv[1]) == QStringLiteral("--docs");
    if (docs) {
        if (argc < 4) return 2;
        ++argv;
        --argc;
    }
    InstallQtRussian(app);
    const QString out = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    QDir().mkpath(out);
    QStringList only;
    for (int i = 3; i < argc; ++i) only << QString::fromLocal8Bit(argv[i]);

    // A program folder of its own: the content of the real one without the
    // settings files a developer's runs left there (window place, recent files).
    QTemporaryDir folder;
    const QDir real(QString::fromStdString(viramo::ProgramFolder()));
    for (const QFileInfo& entry : real.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString name = entry.fileName();
        if (name.endsWith(QStringLiteral(".atp")) || name == QStringLiteral("Dirs.lst")) continue;
        QFile::link(entry.absoluteFilePath(), folder.filePath(name));
    }
    viramo::SetProgramFolder(folder.path().toStdString());

    TMainForm w;
    w.questionHandler = [](const QString&) { return QMessageBox::No; };
    w.messageHandler = [](const QString& text) { std::fprintf(stderr, "message: %s\n", qPrintable(text)); };
    w.setGeometry(40, 40, 900, 640);
    w.show();
    Driver d(w, out, QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath());
    d.settle(500);
    for (const Shot& s : docs ? docsShots() : shots()) {
        d.setFile(QString::fromUtf8(s.file));
        // Every row runs, so the window reaches each state; only the chosen ones are written.
        if (!only.isEmpty() && !only.contains(QString::fromUtf8(s.file))) d.setFile(QString());
        std::fprintf(stderr, "- %s\n", s.file);
        s.take(d);
    }
    w.document().MarkUnchanged();  // nothing to ask on closing
    w.hide();
    return 0;
}
