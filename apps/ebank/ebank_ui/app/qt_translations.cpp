/*
 * Looks up Qt's base catalogue for Chinese in Qt's own translations folder and hands it to the
 * application.
 */
#include "apps/ebank/ebank_ui/app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ebank_ui {

bool InstallQtTranslations(QCoreApplication *application)
{
    auto *translator = new QTranslator(application);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::location(QLibraryInfo::TranslationsPath))) {
        // Deleted at once; as a child of the application it would otherwise linger until exit.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace ebank_ui
