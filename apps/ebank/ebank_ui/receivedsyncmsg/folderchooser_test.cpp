// The system's folder chooser answers once, without a nested event loop, for a choice and
// for a cancel.
#include "apps/ebank/ebank_ui/receivedsyncmsg/folderchooser.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Finds the dialog among the application's top-level windows, since ChooseFolder hands out no
// pointer to it. Hidden ones are skipped, so a closed dialog that still awaits deletion counts as
// gone.
QFileDialog *openDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QFileDialog *>(widget)) {
            if (dialog->isVisible())
                return dialog;
        }
    }
    return nullptr;
}

}  // namespace

TEST(FolderChooser, TheSystemsDialogAnswersOnceForAChoiceAndForACancel)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A name with a space and Chinese characters checks that the path arrives unaltered.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("银行 下载")));
    const QString chosen = dir.filePath(QStringLiteral("银行 下载"));

    QStringList answers;
    ebank_ui::ChooseFolder(QStringLiteral("选择目录"), dir.path(), [&](const QString &folder) { answers << folder; });
    QFileDialog *dialog = openDialog();  // open already: ChooseFolder did not wait for it
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("选择目录"));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(answers.isEmpty());
    // Qt's own dialog is needed for selectFile and accept to work without a user.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->selectFile(chosen);
    // The cast is needed because accept is protected in QFileDialog but public in QDialog; the
    // virtual call still runs QFileDialog's version.
    static_cast<QDialog *>(dialog)->accept();  // as the dialog's Choose button does
    ASSERT_TRUE(QTest::qWaitFor([&] { return !openDialog(); }, 2000));
    // Comparing the whole list also catches a second, empty answer from finished.
    EXPECT_EQ(answers, QStringList{chosen});

    answers.clear();
    ebank_ui::ChooseFolder(QStringLiteral("选择目录"), dir.path(), [&](const QString &folder) { answers << folder; });
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !openDialog(); }, 2000));
    // One empty text is expected, not an empty list: a cancel is answered too.
    EXPECT_EQ(answers, QStringList{QString()});
}
