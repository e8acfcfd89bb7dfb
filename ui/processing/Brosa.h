#pragma once
// TBrowser: "Каталог эффектов", nine ready-made effects shown on thumbnails of
// the target; the previews are written to its "Browser" folder each time.
#include <QDialog>

class QListWidget;

class TBrowser : public QDialog {
    Q_OBJECT
public:
    explicit TBrowser(QWidget* parent);
    // Shows the pictures of the folder, sorted by name, titled when there are nine.
    void loadFolder(const QString& folder);
    int selectedIndex() const;  // -1 when no thumbnail is selected
    int count() const;
    QString title(int index) const;
    // After OK or a double click: the entry chosen, -1 when none was selected.
    int chosen() const { return chosen_; }

protected:
    void showEvent(QShowEvent*) override;

private:
    void Button4Click();
    void FViewDblClick();
    QListWidget* FView;
    int chosen_ = -1;
};
