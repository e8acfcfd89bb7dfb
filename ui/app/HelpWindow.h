#pragma once
// The help: HTML pages in the folder "Help" beside the program. A page opens
// in the system's browser; where the system has none, it opens in the
// program's own help window (THelpWindow), one per owner window.
#include <QUrl>
#include <QWidget>
#include <functional>

class QTextBrowser;
class QToolButton;

class THelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget* owner = nullptr);

    // Shows a page (a local file, maybe with a "#place"), remembering the way back.
    void showPage(const QUrl& page);
    QUrl page() const;
    QTextBrowser* browser() const { return browser_; }

private:
    void showTitle();

    QTextBrowser* browser_;
    QToolButton* back_;
    QToolButton* forward_;
    QUrl contents_;
};

// The help's file for a path under the program's folder ("Help/index.html",
// "Help/support.html#mail"), as a local URL.
QUrl HelpPageUrl(const QString& path);

// Shows that page: in the system's browser when HelpBrowserAvailable() says
// there is one and it takes the page, else in owner's help window. A page
// missing from the program's folder is reported in a message.
void ShowHelpPage(QWidget* owner, const QString& path);

// Whether the system has a browser for the help: xdg-open, and behind it a
// handler for HTML files or a browser program. Replaceable, so that tests can
// stand for a system without one.
std::function<bool()>& HelpBrowserAvailable();
