#pragma once
// TAboutZRT: the About box: the program's name and version, the maker with a
// link that writes to the support address, and a few words on what it does.
#include <QDialog>

class TAboutZRT : public QDialog {
    Q_OBJECT
public:
    explicit TAboutZRT(QWidget* parent);
};
