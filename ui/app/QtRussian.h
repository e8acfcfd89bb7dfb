#pragma once
// Qt's own words (file dialogs, message box buttons, colour and print dialogs)
// in Russian: Qt's catalogue from the system's translations folder, and the
// few words that catalogue leaves in English.
class QCoreApplication;

// Installs both into the application; they live as long as it does.
void InstallQtRussian(QCoreApplication& app);
