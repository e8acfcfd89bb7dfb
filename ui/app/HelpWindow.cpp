/*
 * Finds and shows the program's help pages. ShowHelpPage turns a path into a local file URL with
 * HelpPageUrl and reports a missing file in a message. Otherwise it hands the page to the system's
 * browser when the HelpBrowserAvailable check passes and openUrl succeeds. Failing that, the page
 * goes to a THelpWindow, which is the owner's direct child or, with no owner, one kept in a static
 * guarded pointer. The window links its back and forward buttons to the text browser's history
 * signals and retitles itself from each page's document title.
 */
#include "ui/app/HelpWindow.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/document/Locations.h"
#include "ui/widgets/PlainText.h"

namespace {

// Returns true at the first test that finds a handler: the BROWSER variable, a default HTML
// handler named by xdg-mime, or one of the listed programs on the path.
bool systemHasBrowser() {
    // Without xdg-open nothing would show the page, whatever else is installed.
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()) return false;
    if (!qEnvironmentVariableIsEmpty("BROWSER")) return true;
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")});
    // Waits at most three seconds; a query that hangs or prints nothing counts as no handler, and
    // the program list is tried next.
    if (query.waitForFinished(3000) && !query.readAllStandardOutput().trimmed().isEmpty()) return true;
    // xdg-open falls back on these when no desktop names a handler.
    for (const char* program : {"x-www-browser", "firefox", "firefox-esr", "chromium", "google-chrome", "epiphany",
                                "konqueror", "falkon"})
        if (!QStandardPaths::findExecutable(QString::fromUtf8(program)).isEmpty()) return true;
    return false;
}

// A flat tool button with its text beside a standard icon from the parent's style.
QToolButton* navButton(const QString& text, QStyle::StandardPixmap icon, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    return b;
}

}  // namespace

THelpWindow::THelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Справка — Фото ВИРАМО"));
    resize(960, 740);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(6, 4, 6, 4);
    back_ = navButton(QStringLiteral("Назад"), QStyle::SP_ArrowBack, this);
    forward_ = navButton(QStringLiteral("Вперёд"), QStyle::SP_ArrowForward, this);
    auto* contents = navButton(QStringLiteral("Содержание"), QStyle::SP_DirHomeIcon, this);
    back_->setObjectName(QStringLiteral("HelpBack"));
    forward_->setObjectName(QStringLiteral("HelpForward"));
    contents->setObjectName(QStringLiteral("HelpContents"));
    back_->setShortcut(QKeySequence::Back);
    forward_->setShortcut(QKeySequence::Forward);
    bar->addWidget(back_);
    bar->addWidget(forward_);
    bar->addWidget(contents);
    bar->addStretch(1);
    col->addLayout(bar);

    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    browser_->setOpenLinks(true);
    browser_->setOpenExternalLinks(true);  // the mail address goes to the mail program
    col->addWidget(browser_, 1);

    // Both start off; the browser's backwardAvailable and forwardAvailable signals turn them on
    // once there is history to walk.
    back_->setEnabled(false);
    forward_->setEnabled(false);
    connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    // contents_ is read when the button is clicked, so it follows whatever showPage last set.
    connect(contents, &QToolButton::clicked, this, [this] { showPage(contents_); });
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QToolButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QToolButton::setEnabled);
    connect(browser_, &QTextBrowser::sourceChanged, this, &THelpWindow::showTitle);
    // The contents page used until a page is shown.
    contents_ = HelpPageUrl(QStringLiteral("Help/index.html"));
}

void THelpWindow::showPage(const QUrl& page) {
    // A page of another copy of the help (tests, a moved program) has its own contents page.
    const QFileInfo file(page.toLocalFile());
    // Example: showing .../Help/support.html#mail makes .../Help/index.html the contents page,
    // since toLocalFile drops the fragment.
    contents_ = QUrl::fromLocalFile(file.absoluteDir().filePath(QStringLiteral("index.html")));
    browser_->setSource(page);
    showTitle();
}

QUrl THelpWindow::page() const { return browser_->source(); }

void THelpWindow::showTitle() {
    const QString title = browser_->documentTitle();
    // A page without a title falls back on the program's help title.
    setWindowTitle(title.isEmpty() ? QStringLiteral("Справка — Фото ВИРАМО") : title);
}

QUrl HelpPageUrl(const QString& path) {
    // Everything after the first '#' is the place: "Help/support.html#mail" gives "mail", and
    // "Help/support.html" goes to ContentPath and cleanPath. A path without '#' gets no fragment.
    const QString place = path.section(QLatin1Char('#'), 1);
    QUrl url = QUrl::fromLocalFile(QDir::cleanPath(QString::fromStdString(
        viramo::ContentPath(path.section(QLatin1Char('#'), 0, 0).toStdString()))));
    if (!place.isEmpty()) url.setFragment(place);
    return url;
}

std::function<bool()>& HelpBrowserAvailable() {
    // Static, so a check put in through the returned reference holds for every later call.
    static std::function<bool()> check = systemHasBrowser;
    return check;
}

void ShowHelpPage(QWidget* owner, const QString& path) {
    const QUrl url = HelpPageUrl(path);
    if (!QFileInfo::exists(url.toLocalFile())) {
        TMessageBox::ask(owner, QMessageBox::Information, QStringLiteral("Фото ВИРАМО"),
                         QStringLiteral("Не найдена страница справки:\n%1\n\nСправка устанавливается в папку "
                                        "«Help» рядом с программой.")
                             .arg(QDir::toNativeSeparators(url.toLocalFile())));
        return;
    }
    // When openUrl fails even though a browser seemed present, the page goes to the built-in
    // window instead.
    if (HelpBrowserAvailable()() && QDesktopServices::openUrl(url)) return;
    static QPointer<THelpWindow> ownerless;
    // One help window per owner: the existing direct child is reused, so repeated calls move it to
    // the new page rather than opening more.
    THelpWindow* window = owner ? owner->findChild<THelpWindow*>(QString(), Qt::FindDirectChildrenOnly) : ownerless.data();
    if (!window) {
        window = new THelpWindow(owner);
        // An ownerless window deletes itself on close, and the QPointer then goes null so the next
        // call makes a new one. A window with an owner stays alive after closing and is shown
        // again next time.
        window->setAttribute(Qt::WA_DeleteOnClose, owner == nullptr);
        if (!owner) ownerless = window;
    }
    window->showPage(url);
    window->show();
    window->raise();
    window->activateWindow();
}
