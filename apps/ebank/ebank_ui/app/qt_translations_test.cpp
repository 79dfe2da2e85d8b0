/*
 * Installs the catalogue into the running test application and reads the label of a real dialog
 * button, skipping where the catalogue file is absent.
 */
#include "apps/ebank/ebank_ui/app/qt_translations.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLibraryInfo>
#include <QPushButton>
#include <QFileInfo>

#include <gtest/gtest.h>

// Qt's standard buttons speak the client's language once the translation is installed.
TEST(QtTranslations, StandardButtonsSpeakChinese)
{
    const QString catalogue = QLibraryInfo::location(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_CN.qm");
    if (!QFileInfo::exists(catalogue))
        GTEST_SKIP() << "Qt's Chinese translation is not installed (qttranslations5-l10n)";

    ASSERT_TRUE(ebank_ui::InstallQtTranslations(QCoreApplication::instance()));
    // Built after the install, so that its buttons take their texts from the translator.
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No);
    const QString yes = box.button(QDialogButtonBox::Yes)->text();
    EXPECT_FALSE(yes.contains(QStringLiteral("Yes"))) << yes.toStdString();
    // A substring is enough, as the label may also carry a shortcut such as (&Y).
    EXPECT_TRUE(yes.contains(QStringLiteral("是"))) << yes.toStdString();
}
